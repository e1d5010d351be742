/*
 * Works out the ANSI and OEM code pages that match the locale named in the environment.
 * currentCodePages picks the locale name, gets its charset from the C library or, failing that,
 * from the name itself, and looks it up in a fixed table under a normalised key. The name goes
 * along to the lookup because Western charsets leave the console page to the territory.
 */
#include "platform/codepages.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

namespace platform {

namespace {

// Upper case, letters and digits only: "ISO_8859-15", "iso885915" and "ISO8859-15" all become
// "ISO885915".
std::string charsetKey(const std::string &charset)
{
    // Plain ASCII ranges are used, so the key does not depend on the current locale.
    std::string key;
    for (char c : charset) {
        if (c >= 'a' && c <= 'z')
            key.push_back(char(c - 'a' + 'A'));
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            key.push_back(c);
    }
    return key;
}

// The key must be written in charsetKey's form, or no lookup can match it.
struct CharsetEntry
{
    const char *key;
    unsigned int ansi;
    unsigned int oem;
};

constexpr unsigned int western = 1252;

// Western sets carry 0 as their console code page: it depends on the territory.
constexpr CharsetEntry charsets[] = {
    {"UTF8", utf8CodePage, utf8CodePage},
    {"ANSIX341968", 1252, 437},
    {"ASCII", 1252, 437},
    {"USASCII", 1252, 437},
    {"ISO88591", western, 0},
    {"ISO885915", western, 0},
    {"ISO885914", western, 0},
    {"LATIN1", western, 0},
    {"CP1252", western, 0},
    {"WINDOWS1252", western, 0},
    {"ISO88592", 1250, 852},
    {"ISO885916", 1250, 852},
    {"CP1250", 1250, 852},
    {"WINDOWS1250", 1250, 852},
    {"ISO88595", 1251, 866},
    {"KOI8R", 1251, 866},
    {"KOI8U", 1251, 866},
    {"CP1251", 1251, 866},
    {"WINDOWS1251", 1251, 866},
    {"ISO88597", 1253, 737},
    {"CP1253", 1253, 737},
    {"WINDOWS1253", 1253, 737},
    {"ISO88599", 1254, 857},
    {"CP1254", 1254, 857},
    {"WINDOWS1254", 1254, 857},
    {"ISO88598", 1255, 862},
    {"CP1255", 1255, 862},
    {"WINDOWS1255", 1255, 862},
    {"ISO88596", 1256, 720},
    {"CP1256", 1256, 720},
    {"WINDOWS1256", 1256, 720},
    {"ISO88594", 1257, 775},
    {"ISO885913", 1257, 775},
    {"CP1257", 1257, 775},
    {"WINDOWS1257", 1257, 775},
    {"CP1258", 1258, 1258},
    {"WINDOWS1258", 1258, 1258},
    {"TCVN57121", 1258, 1258},
    {"TIS620", 874, 874},
    {"ISO885911", 874, 874},
    {"CP874", 874, 874},
    {"EUCJP", 932, 932},
    {"EUCJPMS", 932, 932},
    {"SHIFTJIS", 932, 932},
    {"SJIS", 932, 932},
    {"CP932", 932, 932},
    {"GB2312", 936, 936},
    {"GBK", 936, 936},
    {"GB18030", 936, 936},
    {"EUCCN", 936, 936},
    {"CP936", 936, 936},
    {"BIG5", 950, 950},
    {"BIG5HKSCS", 950, 950},
    {"EUCTW", 950, 950},
    {"CP950", 950, 950},
    {"EUCKR", 949, 949},
    {"UHC", 949, 949},
    {"CP949", 949, 949},
};

// "en_US.ISO-8859-1@euro" -> "en_US".
std::string languageAndTerritory(const std::string &localeName)
{
    // Without either character the search gives npos and the whole name is kept.
    return localeName.substr(0, localeName.find_first_of(".@"));
}

// "en_US.ISO-8859-1" gives 437, "de_DE@euro" gives 850.
unsigned int westernConsoleCodePage(const std::string &localeName)
{
    const std::string lt = languageAndTerritory(localeName);
    return (lt.empty() || lt == "C" || lt == "POSIX" || lt == "en_US") ? 437 : 850;
}

std::string textOf(const char *value) { return value ? std::string(value) : std::string(); }

} // namespace

// The first value that is set and not empty wins, so LC_ALL overrides LC_CTYPE, which overrides
// LANG.
std::string ctypeLocaleName(const char *lcAll, const char *lcCtype, const char *lang)
{
    for (const char *value : {lcAll, lcCtype, lang}) {
        if (value && *value)
            return value;
    }
    return "C";
}

// "en_US.ISO-8859-1@euro" gives "ISO-8859-1"; a name without a dot gives an empty string.
std::string codesetOfName(const std::string &localeName)
{
    const auto dot = localeName.find('.');
    if (dot == std::string::npos)
        return std::string();
    const auto at = localeName.find('@', dot);
    return localeName.substr(dot + 1, at == std::string::npos ? std::string::npos : at - dot - 1);
}

std::string localeCharset(const std::string &localeName)
{
    // A locale object of our own, so the process's current locale stays as it is. An empty name
    // would make the C library read the environment again: it stands for the C locale here.
    const char *name = localeName.empty() ? "C" : localeName.c_str();
    if (locale_t loc = newlocale(LC_CTYPE_MASK, name, locale_t(0))) {
        // The text belongs to the locale object, so it is copied before that is freed.
        const std::string charset = textOf(nl_langinfo_l(CODESET, loc));
        freelocale(loc);
        if (!charset.empty())
            return charset;
    }
    // Reached when the C library cannot make the locale or names no charset for it; the name may
    // still spell one.
    return codesetOfName(localeName);
}

// For "de_DE" and "ISO-8859-15" the key "ISO885915" gives 1252, and its console entry of 0 is
// replaced by 850. A charset that is not in the table gets the C locale's pair.
CodePages codePagesFor(const std::string &localeName, const std::string &charset)
{
    const std::string key = charsetKey(charset);
    for (const CharsetEntry &entry : charsets) {
        if (key == entry.key)
            return {entry.ansi, entry.oem ? entry.oem : westernConsoleCodePage(localeName)};
    }
    return cLocaleCodePages;
}

CodePages currentCodePages()
{
    const std::string name = ctypeLocaleName(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    return codePagesFor(name, localeCharset(name));
}

} // namespace platform
