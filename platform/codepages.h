#pragma once

#include <string>

namespace platform {

// The Windows code-page pair that stands for a locale.
struct CodePages
{
    unsigned int ansi;
    unsigned int oem;
};

inline bool operator==(const CodePages &a, const CodePages &b) { return a.ansi == b.ansi && a.oem == b.oem; }

constexpr CodePages cLocaleCodePages{1252, 437};
constexpr unsigned int utf8CodePage = 65001;

// Name of the locale that decides the character set: the first non-empty of LC_ALL, LC_CTYPE
// and LANG; "C" when all are empty or unset. Null pointers stand for unset variables.
std::string ctypeLocaleName(const char *lcAll, const char *lcCtype, const char *lang);

// The codeset a locale name spells out ("ja_JP.eucJP@x" gives "eucJP"), or "" when it has none.
std::string codesetOfName(const std::string &localeName);

// Character set of a locale: asked from the C library when the locale is installed, else read
// from its name; "" when neither tells. An empty name is the C locale.
std::string localeCharset(const std::string &localeName);

// The code pages for a character set as Windows pairs them. The locale name only matters for the
// Western set, whose console code page is 437 in the US (and in the C locale) and 850 elsewhere.
// Character sets without a Windows counterpart get the C locale's pair.
CodePages codePagesFor(const std::string &localeName, const std::string &charset);

// The pair for the locale this process was started under.
CodePages currentCodePages();

} // namespace platform
