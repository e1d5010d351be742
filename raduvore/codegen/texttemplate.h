#pragma once

#include <QString>
#include <QStringList>

#include <string>

namespace chip_config {

// Replaces placeholders "$key$" in a text, in the order the keys were added.
class TextTemplate
{
public:
    void add(const char *key, const QString &value);
    void add(const char *key, int value);
    void add(const char *key, const std::string &value);
    void add(const char *key, const char *value);

    std::string apply(const char *text) const;

private:
    QStringList m_placeholders;
    QStringList m_values;
};

} // namespace chip_config
