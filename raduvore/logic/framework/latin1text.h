#pragma once

#include <QByteArray>
#include <QString>

#include <string>

namespace chip_config {

// Store keys and values and code text are 8-bit Latin-1; characters outside it become '?'.
inline QString fromLatin1Text(const std::string &text) { return QString::fromLatin1(text.data(), int(text.size())); }

inline std::string toLatin1Text(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

} // namespace chip_config
