#pragma once
// Readable GoogleTest output for Qt values: texts and byte strings print as quoted text, and
// byteDifference() names where two byte strings (flash contents, files) first differ.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    constexpr int shown = 4096;
    *os << '"';
    for (int i = 0; i < std::min(int(bytes.size()), shown); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes.at(i));
        if (c == '\n')
            *os << "\\n";
        else if (c == '"' || c == '\\')
            *os << '\\' << c;
        else if (c >= 0x20 && c < 0x7F)
            *os << c;
        else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            *os << escape;
        }
    }
    *os << '"';
    if (bytes.size() > shown)
        *os << "... (" << bytes.size() << " bytes)";
}

inline void PrintTo(const QString &text, std::ostream *os) { PrintTo(text.toUtf8(), os); }

namespace zktest {

// Empty when the two are equal; otherwise their sizes, the first differing offset and the bytes from there.
inline std::string byteDifference(const QByteArray &actual, const QByteArray &expected)
{
    if (actual == expected)
        return {};
    int at = 0;
    while (at < actual.size() && at < expected.size() && actual.at(at) == expected.at(at))
        ++at;
    auto hex = [at](const QByteArray &bytes) { return bytes.mid(at, 16).toHex(' ').toStdString(); };
    char offset[16];
    std::snprintf(offset, sizeof offset, "0x%x", unsigned(at));
    return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size()) +
           "; first difference at offset " + offset + ": actual [" + hex(actual) + "], expected [" + hex(expected) +
           "]";
}

} // namespace zktest
