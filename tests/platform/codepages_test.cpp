/*
 * Checks how a locale name and its charset become the pair of Windows code pages, ANSI and OEM.
 * Three steps are tested on their own with plain strings: picking the name from the values of the
 * environment variables, cutting the codeset out of it, and mapping name and charset to the two
 * numbers. The WindowsCodePages fixture then goes through GetACP and GetOEMCP, which start from
 * the real environment. Its tests change LC_ALL, which the whole process shares, so they rely on
 * the fixture to put it back.
 */
#include "platform/codepages.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>

using platform::CodePages;

namespace platform {
// gtest finds a printer by argument-dependent lookup, so this one has to live in the namespace of
// CodePages. In the unnamed namespace below, a failed comparison would show raw bytes instead of
// the two numbers.
void PrintTo(const CodePages &p, std::ostream *os) { *os << "{" << p.ansi << ", " << p.oem << "}"; }
} // namespace platform

namespace {

// Locale names with the pair Windows uses for them. The names with a codeset give the same answer
// whether or not the locale is installed on the machine.
struct LocaleCase
{
    // Used twice: as the input of the test and, through rowName, as part of the test's name.
    const char *locale;
    CodePages expected;
};

// The quotes keep the empty locale name visible in a failure message.
void PrintTo(const LocaleCase &c, std::ostream *os) { *os << '"' << c.locale << '"'; }

// Test names from the locale names: letters and digits kept, everything else an underscore.
std::string rowName(const char *text, size_t index)
{
    // gtest wants unique, non-empty names. The index gives both, even for the empty locale name;
    // "C.UTF-8" at index 2 becomes row2_C_UTF_8.
    std::string name = "row" + std::to_string(index) + "_";
    // The cast in the loop matters: isalnum is defined for unsigned char values and EOF, and a
    // plain char may be negative.
    for (const char *p = text; *p; ++p)
        name.push_back(std::isalnum((unsigned char)*p) ? *p : '_');
    return name;
}

class LocaleCodePages : public testing::TestWithParam<LocaleCase>
{};

// codePagesFor gets the name as well as the charset, because the charset alone does not settle the
// second number: ISO-8859-1 pairs with 437 for en_US and with 850 for de_DE.
TEST_P(LocaleCodePages, PairsAsWindowsDoes)
{
    const std::string name = GetParam().locale;
    EXPECT_EQ(platform::codePagesFor(name, platform::localeCharset(name)), GetParam().expected) << name;
}

// The US territory brings in 437 only alongside 1252: en_US.UTF-8 still expects 65001 twice, and
// yi_US.CP1255 expects 862.
INSTANTIATE_TEST_SUITE_P(
    Table, LocaleCodePages,
    testing::Values(LocaleCase{"C", {1252, 437}}, LocaleCase{"POSIX", {1252, 437}},
                    LocaleCase{"C.UTF-8", {65001, 65001}}, LocaleCase{"C.utf8", {65001, 65001}},
                    LocaleCase{"en_US.UTF-8", {65001, 65001}}, LocaleCase{"de_DE.utf8", {65001, 65001}},
                    LocaleCase{"ja_JP.UTF-8", {65001, 65001}},
                    // Western: the console code page follows the territory.
                    LocaleCase{"en_US.ISO-8859-1", {1252, 437}}, LocaleCase{"en_US.ISO-8859-15", {1252, 437}},
                    LocaleCase{"de_DE.ISO-8859-1", {1252, 850}}, LocaleCase{"en_GB.ISO-8859-1", {1252, 850}},
                    LocaleCase{"fr_FR.ISO-8859-15@euro", {1252, 850}}, LocaleCase{"nl_NL.CP1252", {1252, 850}},
                    LocaleCase{"pl_PL.ISO-8859-2", {1250, 852}}, LocaleCase{"cs_CZ.ISO-8859-2", {1250, 852}},
                    LocaleCase{"ro_RO.ISO-8859-16", {1250, 852}}, LocaleCase{"hu_HU.CP1250", {1250, 852}},
                    LocaleCase{"ru_RU.KOI8-R", {1251, 866}}, LocaleCase{"uk_UA.KOI8-U", {1251, 866}},
                    LocaleCase{"ru_RU.ISO-8859-5", {1251, 866}}, LocaleCase{"bg_BG.CP1251", {1251, 866}},
                    LocaleCase{"el_GR.ISO-8859-7", {1253, 737}}, LocaleCase{"tr_TR.ISO-8859-9", {1254, 857}},
                    LocaleCase{"he_IL.ISO-8859-8", {1255, 862}}, LocaleCase{"yi_US.CP1255", {1255, 862}},
                    LocaleCase{"ar_SA.ISO-8859-6", {1256, 720}}, LocaleCase{"lt_LT.ISO-8859-13", {1257, 775}},
                    LocaleCase{"vi_VN.TCVN5712-1", {1258, 1258}}, LocaleCase{"vi_VN.CP1258", {1258, 1258}},
                    LocaleCase{"th_TH.TIS-620", {874, 874}}, LocaleCase{"zh_CN.GB2312", {936, 936}},
                    LocaleCase{"zh_CN.GBK", {936, 936}}, LocaleCase{"zh_CN.GB18030", {936, 936}},
                    LocaleCase{"zh_TW.BIG5", {950, 950}}, LocaleCase{"zh_HK.BIG5-HKSCS", {950, 950}},
                    LocaleCase{"zh_TW.EUC-TW", {950, 950}}, LocaleCase{"ja_JP.EUC-JP", {932, 932}},
                    LocaleCase{"ja_JP.eucJP", {932, 932}}, LocaleCase{"ja_JP.SJIS", {932, 932}},
                    LocaleCase{"ja_JP.Shift_JIS", {932, 932}}, LocaleCase{"ko_KR.EUC-KR", {949, 949}},
                    LocaleCase{"ko_KR.eucKR", {949, 949}},
                    // No Windows counterpart, or nothing to tell: the C locale's pair.
                    LocaleCase{"hy_AM.ARMSCII-8", {1252, 437}}, LocaleCase{"xx_XX", {1252, 437}},
                    LocaleCase{"", {1252, 437}}),
    [](const testing::TestParamInfo<LocaleCase> &paramInfo) {
        return rowName(paramInfo.param.locale, paramInfo.index);
    });

TEST(CharsetNames, SpellingsOfOneSetAgree)
{
    // The plain C locale expects 1252 and 437, so a spelling that is not recognised cannot pass by
    // accident.
    for (const char *spelling : {"UTF-8", "utf8", "Utf-8", "UTF_8"})
        EXPECT_EQ(platform::codePagesFor("C", spelling), (CodePages{65001, 65001})) << spelling;
    for (const char *spelling : {"ISO-8859-1", "ISO_8859-1", "iso88591", "ISO8859-1", "LATIN1"})
        EXPECT_EQ(platform::codePagesFor("de_DE", spelling), (CodePages{1252, 850})) << spelling;
    // Latin-1 and the sets whose number only begins the same stay apart.
    EXPECT_EQ(platform::codePagesFor("th_TH", "ISO-8859-11"), (CodePages{874, 874}));
    EXPECT_EQ(platform::codePagesFor("lv_LV", "ISO-8859-13"), (CodePages{1257, 775}));
    EXPECT_EQ(platform::codePagesFor("C", "ANSI_X3.4-1968"), (CodePages{1252, 437}));
    EXPECT_EQ(platform::codePagesFor("C", ""), (CodePages{1252, 437}));
}

// A null pointer stands for a variable that is not set, which is a different input from an empty
// one.
struct NameCase
{
    const char *lcAll;
    const char *lcCtype;
    const char *lang;
    const char *expected;
};

// Unset and empty values are both passed over. With "", "C" and "de_DE.UTF-8" the empty first
// value is skipped and "C" wins, although the last one names a fuller locale. When nothing is left
// the answer is "C".
TEST(LocaleName, FirstNonEmptyOfLcAllLcCtypeLang)
{
    const NameCase cases[] = {
        {nullptr, nullptr, nullptr, "C"},
        {"", "", "", "C"},
        {nullptr, nullptr, "de_DE.UTF-8", "de_DE.UTF-8"},
        {nullptr, "C", "de_DE.UTF-8", "C"},
        {"", "C", "de_DE.UTF-8", "C"},
        {"", "", "de_DE.UTF-8", "de_DE.UTF-8"},
        {"POSIX", "C.UTF-8", "de_DE.UTF-8", "POSIX"},
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(platform::ctypeLocaleName(c.lcAll, c.lcCtype, c.lang), c.expected)
            << (c.lcAll ? c.lcAll : "(unset)") << " / " << (c.lcCtype ? c.lcCtype : "(unset)") << " / "
            << (c.lang ? c.lang : "(unset)");
}

// The codeset comes back as it is spelled in the name, eucJP and not EUC-JP; evening out the
// spellings is left to codePagesFor. Without a dot, or with nothing after it, the result is empty,
// and a modifier alone is not taken for a codeset.
TEST(LocaleName, CodesetSitsBetweenTheDotAndTheModifier)
{
    EXPECT_EQ(platform::codesetOfName("ja_JP.eucJP"), "eucJP");
    EXPECT_EQ(platform::codesetOfName("de_DE.ISO-8859-15@euro"), "ISO-8859-15");
    EXPECT_EQ(platform::codesetOfName("de_DE@euro"), "");
    EXPECT_EQ(platform::codesetOfName("de_DE"), "");
    EXPECT_EQ(platform::codesetOfName("C."), "");
    EXPECT_EQ(platform::codesetOfName(""), "");
}

// The Windows calls read the environment each time; LC_ALL is restored after each test.
class WindowsCodePages : public testing::Test
{
protected:
    void SetUp() override
    {
        // The text is copied at once, since the pointer from getenv need not survive the setenv
        // calls of the test.
        if (const char *value = std::getenv("LC_ALL")) {
            m_hadLcAll = true;
            m_savedLcAll = value;
        }
    }
    void TearDown() override
    {
        if (m_hadLcAll)
            setenv("LC_ALL", m_savedLcAll.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    // Tells an unset LC_ALL from an empty one, so that TearDown removes a variable that was not
    // there before instead of leaving it empty.
    bool m_hadLcAll = false;
    std::string m_savedLcAll;
};

// Three locales in a row within one process: an answer remembered from the first call would fail
// the later checks.
TEST_F(WindowsCodePages, AnswerFromTheEnvironmentsLocale)
{
    setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(GetACP(), 65001u);
    EXPECT_EQ(GetOEMCP(), 65001u);
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
    setenv("LC_ALL", "ja_JP.eucJP", 1);
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_EQ(GetOEMCP(), 932u);
}

TEST_F(WindowsCodePages, LeaveTheProcessLocaleAlone)
{
    // With a null locale setlocale only reports. The result is copied into a string because a
    // later setlocale call may overwrite the buffer it points to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    setenv("LC_ALL", "C.UTF-8", 1);
    GetACP();
    GetOEMCP();
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

} // namespace
