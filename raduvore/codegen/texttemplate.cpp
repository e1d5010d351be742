/*
 * Fills a text with one replacement pass per key, each over the result of the passes before it. An
 * inserted value may therefore contain the placeholder of a later key and have it replaced, but
 * not that of an earlier one. The two lists run in parallel and must grow together.
 */
#include "raduvore/codegen/texttemplate.h"

namespace chip_config {

void TextTemplate::add(const char *key, const QString &value)
{
    m_placeholders.append(QLatin1Char('$') + QString::fromLatin1(key) + QLatin1Char('$'));
    m_values.append(value);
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
    for (int i = 0; i < m_placeholders.size(); ++i)
        result.replace(m_placeholders.at(i), m_values.at(i), Qt::CaseSensitive);
    return result.toLatin1().toStdString();
}

} // namespace chip_config
