/*
 * Checks how SIValue reads a number with prefix and unit from text, keeps it in base units and
 * writes it back under a prefix or time unit picked by size. A table of texts runs the reading
 * constructor and toString together, and the tests after it take single rules: the number-and-unit
 * constructor, scaling, the static prefix and threshold functions, and locales. The locale tests
 * change the process-wide default QLocale, so they share a fixture that puts the C locale back.
 * The last test is about Period and its zeroed members.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "zovovover/model/period.h"
#include "zovovover/model/sivalue.h"

#include <cstring>
#include <new>

namespace {

struct TextCase
{
    const char *text;
    // Value after the prefix and any hour or year factor: "3000 mAH" is 3000 × 0.001 × 3600, about
    // 10800.
    double baseValue;
    // Unit left once the prefix is taken off, in UTF-8. A unitless value reports a single space,
    // while "5 m" reports an empty unit: its m counts as the prefix, and the value is not
    // unitless.
    const char *unit;
    bool unitless;
    bool time;
    int precision;
    const char *written;
};

// GoogleTest finds this by argument-dependent lookup and shows the text in failure messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const TextCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class SIValueFromText : public ::testing::TestWithParam<TextCase>
{};

TEST_P(SIValueFromText, ReadsAndWrites)
{
    const TextCase &c = GetParam();
    const SIValue value(QString::fromUtf8(c.text));
    // Compares within a few units in the last place, since the products in the table may round
    // differently from the parser's own arithmetic.
    EXPECT_DOUBLE_EQ(value.value(), c.baseValue);
    EXPECT_EQ(value.unitless(), c.unitless);
    EXPECT_EQ(value.timeValue(), c.time);
    EXPECT_EQ(value.unitName(), QString::fromUtf8(c.unit));
    EXPECT_EQ(value.toString(c.precision), QString::fromUtf8(c.written));
}

// Small prefixes are single-precision factors widened to double, hence 0.10000000474974513 for 100
// mA. Time units are converted for output: 12Ms is 1.2e7 s, and 1.2e7 / 86400 gives 138.89 days.
// Only some unit names count as time: "years" and "s" do, "hour" and "day" stay plain units with
// factor 1. A unitless value writes "NaN" even when its number was read, as for " 0.526 ". The
// micro literals are split before the next letter because a hex escape would otherwise take in a
// following A as one more digit.
INSTANTIATE_TEST_SUITE_P(
    Examples, SIValueFromText,
    ::testing::Values(
        TextCase{"1.85V", 1.85, "V", false, false, 2, "1.85V"},
        TextCase{"100 mA", 0.10000000474974513, "A", false, false, 3, "100.000mA"},
        TextCase{"100nA", 9.999999717180685e-08, "A", false, false, 3, "100.000nA"},
        TextCase{"3000 mAH", 10800.000512972474, "AH", false, false, 1, "3.0AH"},
        TextCase{"220 mAH", 220.0 * 0.0010000000474974513 * 3600.0, "AH", false, false, 1, "220.0mAH"},
        TextCase{"32MHz", 3.2e7, "Hz", false, false, 1, "32.0MHz"},
        TextCase{"15 years", 4.7304e8, "years", false, true, 2, "15.00 years"},
        TextCase{"12Ms", 1.2e7, "s", false, true, 2, "138.89 days"},
        TextCase{" 0.526 ", 0.526, " ", true, false, 2, "NaN"}, TextCase{"no digits", 0.0, " ", true, false, 2, "NaN"},
        TextCase{"1 hour", 1.0, "hour", false, false, 3, "1.000hour"},
        TextCase{"1 year", 31536000.0, "year", false, true, 2, "1.00 years"},
        // The micro sign that the text form writes reads back, and so does the Greek mu.
        TextCase{"5 \xC2\xB5"
                 "A",
                 5.0 * 9.999999974752427e-07, "A", false, false, 3,
                 "5.000\xC2\xB5"
                 "A"},
        TextCase{"1.5\xCE\xBC"
                 "A",
                 1.5 * 9.999999974752427e-07, "A", false, false, 2,
                 "1.50\xC2\xB5"
                 "A"},
        TextCase{"500.00\xC2\xB5"
                 "s",
                 500.0 * 9.999999974752427e-07, "s", false, true, 2,
                 "500.00\xC2\xB5"
                 "s"},
        TextCase{"5 \xC2\xB5\xC2\xB5"
                 "A",
                 0.0, " ", true, false, 1, "NaN"},
        TextCase{"5 uA", 5.0 * 9.999999974752427e-07, "A", false, false, 3,
                 "5.000\xC2\xB5"
                 "A"},
        TextCase{"5 m", 0.0050000002374872565, "", false, false, 3, "5.000m"},
        TextCase{"1000 A", 1000.0, "A", false, false, 3, "1.000kA"},
        TextCase{"86400 s", 86400.0, "s", false, true, 2, "1.00 days"},
        TextCase{"3600 s", 3600.0, "s", false, true, 2, "1.00 hours"},
        TextCase{"1.85V", 1.85, "V", false, false, -1, "1.850000V"},
        TextCase{"2.5E-12", 2.5e-12, " ", true, false, 2, "NaN"}, TextCase{"+3 mA", 0.0, " ", true, false, 1, "NaN"},
        TextCase{".5 V", 0.0, " ", true, false, 1, "NaN"}, TextCase{"1e+3 V", 0.0, " ", true, false, 1, "NaN"},
        TextCase{"mmA", 0.0, " ", true, false, 1, "NaN"}, TextCase{"1 Ah", 3600.0, "Ah", false, false, 1, "1.0Ah"},
        TextCase{"1 day", 1.0, "day", false, false, 1, "1.0day"}));

TEST(SIValue, DefaultValueWritesZeroWithoutUnit)
{
    const SIValue value;
    EXPECT_EQ(value.value(), 0.0);
    // Not unitless although the unit name is empty, which is why toString gives "0.000" here and
    // not "NaN".
    EXPECT_FALSE(value.unitless());
    EXPECT_FALSE(value.timeValue());
    EXPECT_TRUE(value.unitName().isEmpty());
    EXPECT_EQ(value.toString(3), QStringLiteral("0.000"));
}

TEST(SIValue, NumberAndUnitConstructor)
{
    EXPECT_EQ(SIValue(0.5, QStringLiteral("s")).toString(2), QStringLiteral("500.00ms"));
    EXPECT_TRUE(SIValue(0.5, QStringLiteral("s")).timeValue());
    EXPECT_DOUBLE_EQ(SIValue(0.01, QStringLiteral("V")).value(), 0.01);
    // The unit argument goes through the same prefix and hour handling as text: 2 mAH becomes 2 ×
    // 0.001 × 3600, about 7.2.
    EXPECT_DOUBLE_EQ(SIValue(2.0, QStringLiteral("mAH")).value(), 2.0 * 0.0010000000474974513 * 3600.0);
    EXPECT_EQ(SIValue(0.0, QStringLiteral("s")).toString(2), QStringLiteral("0.00s"));
    // An empty unit given explicitly does make the value unitless, unlike the default constructor.
    EXPECT_TRUE(SIValue(7.0, QString()).unitless());
}

TEST(SIValue, OnlyOnePrefixCharacterIsRemoved)
{
    // The first m is the prefix and the second stays in the unit, so the value is about 0.002 with
    // unit "mA".
    const SIValue value(QStringLiteral("2 mmA"));
    EXPECT_DOUBLE_EQ(value.value(), 2.0 * 0.0010000000474974513);
    EXPECT_EQ(value.unitName(), QStringLiteral("mA"));
}

TEST(SIValue, ScalingKeepsUnitAndTimeFlag)
{
    SIValue life(QStringLiteral("7 years"));
    life *= 2.0;
    EXPECT_EQ(life.toString(2), QStringLiteral("14.00 years"));
    EXPECT_TRUE(life.timeValue());
}

TEST(SIValue, WritingDoesNotChangeTheText)
{
    const SIValue value(QStringLiteral("12Ms"));
    EXPECT_EQ(value.toString(2), QStringLiteral("138.89 days"));
    // Writing again, and writing a copy made after the first writing, gives the same text.
    EXPECT_EQ(value.toString(2), QStringLiteral("138.89 days"));
    const SIValue copy = value;
    EXPECT_EQ(copy.toString(2), QStringLiteral("138.89 days"));
    EXPECT_EQ(value.toString(1), QStringLiteral("138.9 days"));
    // The stored value stays in seconds; days exist only in the written text.
    EXPECT_EQ(value.value(), 1.2e7);
    EXPECT_TRUE(value.timeValue());
}

TEST(SIValue, PrefixTable)
{
    EXPECT_EQ(SIValue::prefixFactor(QLatin1Char(' ')), 1.0);
    EXPECT_EQ(SIValue::prefixFactor(QLatin1Char('M')), 1e6);
    EXPECT_EQ(SIValue::prefixFactor(QLatin1Char('k')), 1e3);
    // Exact comparison with 0.001f widened to double; a factor of plain 0.001 would fail here.
    EXPECT_EQ(SIValue::prefixFactor(QLatin1Char('m')), 0.0010000000474974513);
    EXPECT_EQ(SIValue::prefixFactor(QLatin1Char('u')), 9.999999974752427e-07);
    EXPECT_EQ(SIValue::prefixFactor(QChar(0xB5)), 9.999999974752427e-07);
    EXPECT_EQ(SIValue::prefixFactor(QLatin1Char('n')), 9.999999717180685e-10);
    // Prefixes are case-sensitive: k, u and n are accepted, K, U and N are not. A factor of -1.0
    // marks a character that is no prefix.
    for (char c : {'K', 'U', 'N', 'A', '1', '.', '-'}) {
        EXPECT_EQ(SIValue::prefixFactor(QLatin1Char(c)), -1.0) << c;
        EXPECT_FALSE(SIValue::isPrefix(QLatin1Char(c))) << c;
    }
    EXPECT_TRUE(SIValue::isPrefix(QLatin1Char(' ')));
}

TEST(SIValue, OutputPrefixAndTimeUnitThresholds)
{
    EXPECT_EQ(SIValue::prefixFor(1e6), QStringLiteral("M"));
    EXPECT_EQ(SIValue::prefixFor(999999.0), QStringLiteral("k"));
    EXPECT_EQ(SIValue::prefixFor(1e3), QStringLiteral("k"));
    EXPECT_EQ(SIValue::prefixFor(1.0), QString());
    EXPECT_EQ(SIValue::prefixFor(0.0), QString());
    // The limits are inclusive and are not the factors of the prefix table: 0.001 lies just below
    // the widened factor 0.0010000000474974513 and must still give "m".
    EXPECT_EQ(SIValue::prefixFor(0.001), QStringLiteral("m"));
    EXPECT_EQ(SIValue::prefixFor(0.000001), QString(QChar(0xB5)));
    EXPECT_EQ(SIValue::prefixFor(9e-7), QStringLiteral("n"));

    EXPECT_EQ(SIValue::timeUnitText(31536000.0), QStringLiteral(" years"));
    EXPECT_EQ(SIValue::timeUnitText(86400.0), QStringLiteral(" days"));
    EXPECT_EQ(SIValue::timeUnitText(3600.0), QStringLiteral(" hours"));
    // From one second up to an hour the text stays in plain seconds, with no k prefix; below one
    // second the usual small prefixes apply.
    EXPECT_EQ(SIValue::timeUnitText(3599.0), QStringLiteral("s"));
    EXPECT_EQ(SIValue::timeUnitText(0.0), QStringLiteral("s"));
    EXPECT_EQ(SIValue::timeUnitText(0.5), QStringLiteral("ms"));
    EXPECT_EQ(SIValue::timeUnitText(2e-6), QString(QChar(0xB5)) + QLatin1Char('s'));
}

class SIValueLocale : public ::testing::Test
{
protected:
    // Runs after a failed assertion too, so a German or US default cannot leak into later tests of
    // the same process.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(SIValueLocale, DecimalCommaOnlyUnderALocaleThatUsesIt)
{
    EXPECT_EQ(SIValue(QStringLiteral("1,5 mA")).value(), 0.0);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_DOUBLE_EQ(SIValue(QStringLiteral("1,5 mA")).value(), 1.5 * 0.0010000000474974513);
    // The neutral form still reads under that locale.
    EXPECT_DOUBLE_EQ(SIValue(QStringLiteral("1.85V")).value(), 1.85);
    // Here the comma is a grouping sign, but "1,5" has no three-digit group after it, so it is
    // still refused.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(SIValue(QStringLiteral("1,5 mA")).value(), 0.0);
}

TEST_F(SIValueLocale, WritesWithTheLocalesGrouping)
{
    // Just under an hour, so it is written in seconds with four integer digits, enough to need a
    // grouping sign. It is built before the locale changes: toString takes the locale in force
    // when it writes.
    const SIValue time(3599.9, QStringLiteral("s"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(time.toString(2), QStringLiteral("3.599,90s"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(time.toString(2), QStringLiteral("3,599.90s"));
}

// Every text the program writes into a field reads back as the value it shows, under a locale with digit
// grouping as well; grouping outside that form is no number, as before.
TEST_F(SIValueLocale, WrittenTextsReadBack)
{
    // Chosen to reach the different output forms: n, µ, m, no prefix, k, M, days and years, with
    // 1234 years for a grouped number before a time unit.
    const double values[] = {2.5e-7,           1.23456789e-4,       0.0123, 1.23456789, 1234.5678, 2.5 * 86400.0,
                             3.0 * 31536000.0, 1234.0 * 31536000.0, 4.5e6};
    for (const QLocale &locale :
         {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (const double v : values) {
            for (const char *unit : {"s", "A", "Hz"}) {
                const QString written = SIValue(v, QString::fromLatin1(unit)).toString(2);
                const SIValue read(written);
                EXPECT_FALSE(read.unitless()) << written.toStdString();
                EXPECT_EQ(read.toString(2), written) << locale.name().toStdString();
                // Two decimals lose precision: 1.23456789 is written as 1.23, off by about 0.4 %,
                // so 1 % is allowed.
                EXPECT_NEAR(read.value(), v, v * 1e-2) << written.toStdString();
            }
        }
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_DOUBLE_EQ(SIValue(QStringLiteral("1,234.50s")).value(), 1234.5);
    EXPECT_DOUBLE_EQ(SIValue(QStringLiteral("-1,234,567.5 A")).value(), -1234567.5);
    // Refused in turn for having no decimals, a group of two digits and a group of four.
    for (const char *notGrouped : {"1,234s", "12,34.5s", "1,2345.0s"})
        EXPECT_EQ(SIValue(QString::fromLatin1(notGrouped)).value(), 0.0) << notGrouped;
}

// A default period is all zero: not left uninitialised, which a value-initialised copy would hide.
TEST(Period, DefaultIsZero)
{
    alignas(Period) unsigned char storage[sizeof(Period)];
    // A non-zero fill, so a member the constructor leaves alone would not read as 0.0.
    std::memset(storage, 0xA5, sizeof storage);
    // Written without parentheses on purpose: Period() could zero the members by itself.
    const Period *period = new (storage) Period;
    EXPECT_EQ(period->duration, 0.0);
    EXPECT_EQ(period->voltage, 0.0);
    EXPECT_EQ(period->current, 0.0);
    EXPECT_EQ(period->frequency, 0.0);
    // Placement new has no matching delete, so the destructor is called by hand.
    period->~Period();
}

} // namespace
