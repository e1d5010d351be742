#pragma once

// Natural ("alphanumeric") order of 8-bit texts: runs of decimal digits compare by their value, every
// other character by its code, so "x64" sorts before "x128".

#include <cassert>
#include <cstdint>
#include <string>

namespace util {

// Negative when `l` sorts before `r`, 0 when both are equal in natural order, positive otherwise.
// Digit runs are read modulo 2^32 (leading zeros do not count); characters compare as signed 8-bit
// values; a digit sorts before any other character; a prefix sorts first.
inline int alphanumCompare(const char *l, const char *r)
{
    assert(l && r);
    enum Mode { Text, Number } mode = Text;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    while (*l && *r) {
        if (mode == Text) {
            while (*l && *r) {
                const signed char a = static_cast<signed char>(*l);
                const signed char b = static_cast<signed char>(*r);
                const bool aDigit = isDigit(a);
                const bool bDigit = isDigit(b);
                if (aDigit && bDigit) {
                    mode = Number;
                    break;
                }
                if (aDigit)
                    return -1;
                if (bDigit)
                    return +1;
                if (a != b)
                    return int(a) - int(b);
                ++l;
                ++r;
            }
        } else {
            auto readNumber = [&isDigit](const char *&p) {
                std::uint32_t value = 0;
                for (; isDigit(*p); ++p)
                    value = value * 10u + std::uint32_t(*p - '0');
                return value;
            };
            const std::uint32_t a = readNumber(l);
            const std::uint32_t b = readNumber(r);
            // The sign comes from the unsigned comparison: a 32-bit difference of values 2^31 or more
            // apart has the wrong sign and would make the order circular.
            if (a != b)
                return a < b ? -1 : +1;
            mode = Text;
        }
    }
    if (*r)
        return -1;
    if (*l)
        return +1;
    return 0;
}

// The other pairings of read-only and writable pointers and strings; pointers must not be null.
inline int alphanumCompare(char *l, char *r) { return alphanumCompare(static_cast<const char *>(l), r); }
inline int alphanumCompare(const char *l, char *r) { return alphanumCompare(l, static_cast<const char *>(r)); }
inline int alphanumCompare(char *l, const char *r) { return alphanumCompare(static_cast<const char *>(l), r); }
inline int alphanumCompare(const std::string &l, const char *r) { return alphanumCompare(l.c_str(), r); }
inline int alphanumCompare(const std::string &l, char *r) { return alphanumCompare(l.c_str(), r); }
inline int alphanumCompare(const char *l, const std::string &r) { return alphanumCompare(l, r.c_str()); }
inline int alphanumCompare(char *l, const std::string &r) { return alphanumCompare(l, r.c_str()); }
inline int alphanumCompare(const std::string &l, const std::string &r) { return alphanumCompare(l.c_str(), r.c_str()); }

// Sort predicate: true when `l` sorts before `r` in natural order.
inline bool alphanumLess(const std::string &l, const std::string &r) { return alphanumCompare(l, r) < 0; }

} // namespace util
