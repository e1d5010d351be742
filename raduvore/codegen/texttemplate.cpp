#include "raduvore/codegen/texttemplate.h"

namespace chip_config {

void TextTemplate::add(const char *key, const QString &value)
{
    placeholders.append(QLatin1Char('$') + QString::fromLatin1(key) + QLatin1Char('$'));
    values.append(value);
}

void TextTemplate::add(const char *key, int value) { add(key, QString::number(value)); }

void TextTemplate::add(const char *key, const std::string &value)
{
    add(key, QString::fromLatin1(value.data(), int(value.size())));
}

void TextTemplate::add(const char *key, const char *value) { add(key, QString::fromLatin1(value)); }

std::string TextTemplate::apply(const char *text) const
{
    QString result = QString::fromLatin1(text);
    for (int i = 0; i < placeholders.size(); ++i)
        result.replace(placeholders.at(i), values.at(i), Qt::CaseSensitive);
    return result.toLatin1().toStdString();
}

} // namespace chip_config
