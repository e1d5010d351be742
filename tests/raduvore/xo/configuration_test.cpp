// The calculation driver of an oscillator module: family and revision choice, the verdict, the code
// and when it recalculates.

#include "xo_messages.h"

#include "raduvore/xo/gmconfig.h"
#include "raduvore/xo/gmprog.h"
#include "raduvore/xo/oscillator.h"
#include "raduvore/xo/oscillatorconfig.h"
#include "raduvore/xo/oscillatorloader.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <limits>
#include <memory>
#include <ostream>

namespace {

// Checks the object that turns a type, a part name and the user's values into a verdict and a
// piece of code. Constructing an OscillatorConfig already chooses the revision and oscillator and
// calculates, so a test can read the results at once; after that each setter stores its value and
// calculates again. The expected texts are put together here from the shipped data, the chosen
// setting's number and the formatted ratio. When no oscillator applies, values are still stored,
// but the results stay as they were and no signal is sent.
const QString safeText = QStringLiteral("<font color=\"green\">Your oscillator should work safely. Your "
                                        "-R<sub>neg</sub>/ESR<sub>Max</sub> ratio is %1.</font>");
const QString unsafeText = QStringLiteral("<font color=\"red\">This configuration is not safe. Your "
                                          "-R<sub>neg</sub>/ESR<sub>Max</sub> ratio is %1.</font>");
// Goes between the header line and the setting's code when the verdict is unsafe.
const QString notes = QStringLiteral("/* Note: This configuration is potentially unsafe. */\n"
                                     "/* Examine your crystal settings. */\n");

// The code of a gm setting of the shipped data, numbered from 1.
QString settingCode(const char *oscillator, int setting)
{
    // Static, so the data is parsed on the first call only and kept for the later ones.
    static const OscillatorLoader loader(QStringLiteral(":/configuration/xodata.xml"));
    // Settings are counted from 1 in the tables, hence the - 1. A 0 must not get here;
    // expectedCode() filters it out.
    return loader.find(QLatin1String(oscillator))->gmProg()->configs().at(setting - 1)->code();
}

// Builds the code in the order header, warning, setting. An unsafe result still carries the
// setting's code when one was chosen; with setting 0 only the header and the warning remain.
QString expectedCode(const QString &type, bool safe, const char *oscillator, int setting)
{
    QString code = QStringLiteral("/* ") + type + QStringLiteral(" setup */\n");
    if (!safe)
        code += notes;
    if (setting > 0)
        code += settingCode(oscillator, setting);
    return code;
}

// One part and type with everything expected straight after construction. setting counts from 1,
// and 0 means that no setting was chosen.
struct ConfigCase
{
    const char *part;
    const char *type;
    QStringList revisions;
    const char *defaultRevision;
    const char *oscillator;
    int setting;
    // Kept as text, because it is compared inside the finished sentence. 256374.059959 / 50000
    // appears there as "5.12748".
    const char *ratio;
    bool safe;
};

// Has to stay in the namespace of ConfigCase for GoogleTest to find it.
void PrintTo(const ConfigCase &c, std::ostream *os) { *os << c.type << " of " << c.part; }

class ConfigurationTable : public ::testing::TestWithParam<ConfigCase>
{};

// Nothing is set or calculated here, so the test also shows that the constructor alone leaves a
// complete result. In every row the default revision is the last one of the list.
TEST_P(ConfigurationTable, SelectsTheOscillatorAndJudgesIt)
{
    const ConfigCase &c = GetParam();
    const OscillatorConfig config(QLatin1String(c.type), QLatin1String(c.part));
    EXPECT_EQ(config.revisions(), c.revisions);
    EXPECT_EQ(config.defaultRevision(), QLatin1String(c.defaultRevision));
    EXPECT_EQ(config.revision(), QLatin1String(c.defaultRevision));
    // The next line uses the pointer, and an unmatched type or revision leaves it null.
    ASSERT_NE(config.oscillator(), nullptr);
    EXPECT_EQ(config.oscillator()->name(), QLatin1String(c.oscillator));
    EXPECT_EQ(config.conclusion(), (c.safe ? safeText : unsafeText).arg(QLatin1String(c.ratio)));
    EXPECT_EQ(config.code(), expectedCode(QLatin1String(c.type), c.safe, c.oscillator, c.setting));
}

// Ratios: RLossMax of the calculation figures divided by the default ESR max (50000 ohm for LFXO,
// 50 ohm for HFXO), to six significant digits.
INSTANTIATE_TEST_SUITE_P(
    Table, ConfigurationTable,
    ::testing::Values(ConfigCase{"UVK32KP200F16", "LFXO", {"C", "D"}, "D", "LFXO-KP-D", 1, "5.12748", true},
                      ConfigCase{"UVK32KP200F16", "HFXO", {"C"}, "C", "HFXO-KP-C", 4, "18.9167", true},
                      ConfigCase{"UVK32BP890F512", "LFXO", {"C", "D"}, "D", "LFXO-BP-D", 2, "5.87316", true},
                      ConfigCase{"UVK32BP890F512", "HFXO", {"C"}, "C", "HFXO-BP-C", 4, "34.0607", true},
                      // The MP series uses the BP rows.
                      ConfigCase{"UVK32MP230F64", "LFXO", {"C", "D"}, "D", "LFXO-BP-D", 2, "5.87316", true},
                      ConfigCase{"UVK32MP230F64", "HFXO", {"C"}, "C", "HFXO-BP-C", 4, "34.0607", true},
                      // The CP series names the KP oscillators under other revision letters.
                      ConfigCase{"UVK32CP210F16", "LFXO", {"B", "C"}, "C", "LFXO-KP-D", 1, "5.12748", true},
                      ConfigCase{"UVK32CP210F16", "HFXO", {"B"}, "B", "HFXO-KP-C", 4, "18.9167", true},
                      // Any other series uses the KP rows.
                      ConfigCase{"UVK32FP230F64", "LFXO", {"C", "D"}, "D", "LFXO-KP-D", 1, "5.12748", true},
                      ConfigCase{"part", "LFXO", {"C", "D"}, "D", "LFXO-KP-D", 1, "5.12748", true},
                      // The later test wins: BP over CP, MP over both.
                      ConfigCase{"UVK32CPBP1", "LFXO", {"C", "D"}, "D", "LFXO-BP-D", 2, "5.87316", true},
                      ConfigCase{"MPCP", "LFXO", {"C", "D"}, "D", "LFXO-BP-D", 2, "5.87316", true},
                      // A lower-case type: the LFXO defaults (32768 Hz), the HFXO rows; no HFXO row gives that
                      // frequency a positive loss.
                      ConfigCase{"UVK32KP200F16", "hfxo", {"C"}, "C", "HFXO-KP-C", 0, "0", false}));

// Only the exact text "HFXO" gets the crystal values for high frequency; any other type,
// lower-case "hfxo" included, falls back to those of the LFXO. The capacitances are in pF here,
// while Oscillator takes farads.
TEST(Configuration, DefaultsByType)
{
    const OscillatorConfig hfxo(QStringLiteral("HFXO"), QStringLiteral("UVK32KP200F16"));
    EXPECT_EQ(hfxo.type(), QStringLiteral("HFXO"));
    EXPECT_EQ(hfxo.frequency(), 32000000.0);
    EXPECT_EQ(hfxo.esr(), 50.0);
    EXPECT_EQ(hfxo.c1(), 20.0);
    EXPECT_EQ(hfxo.c2(), 20.0);
    EXPECT_EQ(hfxo.c0(), 1.0);
    for (const char *type : {"LFXO", "hfxo", "USART"}) {
        const OscillatorConfig other(QLatin1String(type), QStringLiteral("UVK32KP200F16"));
        EXPECT_EQ(other.frequency(), 32768.0) << type;
        EXPECT_EQ(other.esr(), 50000.0) << type;
        EXPECT_EQ(other.c1(), 25.0) << type;
        EXPECT_EQ(other.c2(), 25.0) << type;
        EXPECT_EQ(other.c0(), 5.0) << type;
    }
}

// Spells out the whole text instead of taking it from the data as expectedCode() does, so a change
// in the shipped code shows up here. The line break after the header and the eight spaces at the
// end belong to the setting's code and are kept unchanged.
TEST(Configuration, CodeOfAnLfxoOfAKpPartAtTheDefaults)
{
    const OscillatorConfig config(QStringLiteral("LFXO"), QStringLiteral("UVK32KP200F16"));
    EXPECT_EQ(config.code(), QStringLiteral("/* LFXO setup */\n"
                                            "\n"
                                            "CMU->CTRL    = (CMU->CTRL & ~_CMU_CTRL_LFXOBOOST_MASK) | "
                                            "CMU_CTRL_LFXOBOOST_70PCENT;\n") +
                                 QString(8, QLatin1Char(' ')));
    EXPECT_EQ(config.conclusion(), QStringLiteral("<font color=\"green\">Your oscillator should work safely. Your "
                                                  "-R<sub>neg</sub>/ESR<sub>Max</sub> ratio is 5.12748.</font>"));
}

// One pair of frequency and ESR for the LFXO or HFXO of a KP part; the other values stay at their
// defaults.
struct VerdictCase
{
    const char *label;
    const char *type;
    double frequency;
    double esr;
    const char *oscillator;
    int setting;
    const char *ratio;
    bool safe;
};

void PrintTo(const VerdictCase &c, std::ostream *os) { *os << c.label; }

class Verdicts : public ::testing::TestWithParam<VerdictCase>
{};

// The ratio is the loss divided by the ESR, and only a ratio above 2 counts as safe. Each setter
// calculates on its own, so the result read here is that of the second one.
TEST_P(Verdicts, FollowTheRatioToEsrMax)
{
    const VerdictCase &c = GetParam();
    OscillatorConfig config(QLatin1String(c.type), QStringLiteral("UVK32KP200F16"));
    config.setFrequency(c.frequency);
    config.setESR(c.esr);
    EXPECT_EQ(config.conclusion(), (c.safe ? safeText : unsafeText).arg(QLatin1String(c.ratio)));
    EXPECT_EQ(config.code(), expectedCode(QLatin1String(c.type), c.safe, c.oscillator, c.setting));
}

// 256374.06 / 200000 gives 1.28187: unsafe, though setting 1 is still chosen and its code written.
// At 40 MHz the loss is 0, so an ESR of 0 makes the ratio 0 / 0. NaN is not above 2, so the
// verdict is unsafe; a condition turned round to "unsafe when 2 or less" would call it safe.
INSTANTIATE_TEST_SUITE_P(
    Table, Verdicts,
    ::testing::Values(VerdictCase{"LFXO, four times the ESR", "LFXO", 32768, 200000, "LFXO-KP-D", 1, "1.28187", false},
                      VerdictCase{"LFXO, no ESR", "LFXO", 32768, 0, "LFXO-KP-D", 1, "inf", true},
                      VerdictCase{"LFXO, negative ESR", "LFXO", 32768, -50000, "LFXO-KP-D", 1, "-5.12748", false},
                      VerdictCase{"HFXO at 40 MHz", "HFXO", 40e6, 50, "HFXO-KP-C", 0, "0", false},
                      VerdictCase{"HFXO at 40 MHz, no ESR", "HFXO", 40e6, 0, "HFXO-KP-C", 0, "nan", false},
                      VerdictCase{"HFXO at 16 MHz", "HFXO", 16e6, 50, "HFXO-KP-C", 4, "57.6518", true}));

// Fixes the limit itself: the ratio has to be above 2, not equal to it.
TEST(Configuration, ARatioOfExactlyTwoIsUnsafe)
{
    OscillatorLoader loader(QStringLiteral(":/configuration/xodata.xml"));
    Oscillator *oscillator = loader.find(QStringLiteral("LFXO-KP-D"));
    oscillator->setFrequency(32768);
    // Written as a product so that it gives the same double as a value of 25 pF scaled by 1e-12.
    // With another last bit the loss could differ slightly and the ratio would no longer be
    // exactly 2.
    oscillator->setC1(25 * 1e-12);
    oscillator->setC2(25 * 1e-12);
    oscillator->setC0(5 * 1e-12);
    const double rLossMax = oscillator->simulate();

    OscillatorConfig config(QStringLiteral("LFXO"), QStringLiteral("UVK32KP200F16"));
    // Halving a double is exact, so the division gives exactly 2 with no rounding error. The
    // figure 256374.059959 from the table would not do here, as it is rounded.
    config.setESR(rLossMax / 2);
    EXPECT_EQ(config.conclusion(), unsafeText.arg(QLatin1String("2")));
    EXPECT_EQ(config.code(), expectedCode(QStringLiteral("LFXO"), false, "LFXO-KP-D", 1));
}

// The setters do not compare the new value with the old one. Whoever listens to
// calculationComplete gets one signal for each call, even when nothing changed.
TEST(Configuration, EverySetterRecalculatesOnceAlsoForAnUnchangedValue)
{
    OscillatorConfig config(QStringLiteral("LFXO"), QStringLiteral("UVK32KP200F16"));
    // Connected after construction, so the constructor's own calculation is not counted.
    QSignalSpy spy(&config, &OscillatorConfig::calculationComplete);
    config.setC1(25);
    EXPECT_EQ(spy.count(), 1);
    config.setC1(25);
    EXPECT_EQ(spy.count(), 2);
    config.setC2(25);
    config.setC0(5);
    config.setESR(50000);
    config.setFrequency(32768);
    config.setRevision(QStringLiteral("D"));
    // Two calls of setC1() and one each of the five other setters, setRevision() with the current
    // revision among them.
    EXPECT_EQ(spy.count(), 7);
    config.calculate();
    EXPECT_EQ(spy.count(), 8);

    // A stored value is used at once: 198494.884157 / 50000 with C1 = 10 pF.
    config.setC1(10);
    EXPECT_EQ(config.c1(), 10.0);
    // The quotient is 3.96989..., which six digits round to 3.96990; the closing zero is dropped
    // in the text. The load is 10 * 25 / 35, about 7.1 pF, so only the 70 percent boost is
    // allowed.
    EXPECT_EQ(config.conclusion(), safeText.arg(QLatin1String("3.9699")));
}

// The revision can be changed on a living object: the setter looks up the other oscillator and
// calculates with it at once, using the values already stored.
TEST(Configuration, ChoosingAnotherRevisionSelectsItsOscillator)
{
    OscillatorConfig config(QStringLiteral("LFXO"), QStringLiteral("UVK32KP200F16"));
    config.setRevision(QStringLiteral("C"));
    EXPECT_EQ(config.revision(), QStringLiteral("C"));
    ASSERT_NE(config.oscillator(), nullptr);
    EXPECT_EQ(config.oscillator()->name(), QStringLiteral("LFXO-KP-C"));
    // 204370.202295 / 50000.
    EXPECT_EQ(config.conclusion(), safeText.arg(QLatin1String("4.0874")));
    EXPECT_EQ(config.code(), expectedCode(QStringLiteral("LFXO"), true, "LFXO-KP-C", 1));
}

// A failed choice leaves the object half set: oscillator() is null while revision() still names
// the last valid revision. Code that needs to know whether results are current has to look at
// oscillator(), not at revision().
TEST(Configuration, AnUnknownRevisionStopsTheCalculationUntilAKnownOne)
{
    OscillatorConfig config(QStringLiteral("LFXO"), QStringLiteral("UVK32KP200F16"));
    // Copies of the last good results, to compare with after the failed choice.
    const QString code = config.code();
    const QString conclusion = config.conclusion();
    QSignalSpy spy(&config, &OscillatorConfig::calculationComplete);
    {
        XoMessages log;
        config.setRevision(QStringLiteral("X"));
        // The order shows the path: the search fails, the calculation is started all the same, and
        // it ends at the missing oscillator before it changes a result or sends the signal.
        EXPECT_EQ(log.messages(),
                  QStringList({QStringLiteral("Fail to find an applicable oscillator."),
                               QStringLiteral("Calculation started.\n"), QStringLiteral("Oscillator not found!")}));
    }
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(config.oscillator(), nullptr);
    EXPECT_EQ(config.revision(), QStringLiteral("D"));
    EXPECT_EQ(config.code(), code);
    EXPECT_EQ(config.conclusion(), conclusion);

    // Values are stored but not calculated with.
    config.setESR(200000);
    config.setFrequency(32768);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(config.esr(), 200000.0);
    EXPECT_EQ(config.code(), code);
    EXPECT_EQ(config.conclusion(), conclusion);

    // revision() already says "D", so the setter must not return early for an equal name, or the
    // object could not recover. The ESR of 200000 stored in the meantime now takes effect:
    // 256374.06 / 200000 is 1.28187.
    config.setRevision(QStringLiteral("D"));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(config.revision(), QStringLiteral("D"));
    EXPECT_EQ(config.conclusion(), unsafeText.arg(QLatin1String("1.28187")));
    EXPECT_EQ(config.code(), expectedCode(QStringLiteral("LFXO"), false, "LFXO-KP-D", 1));
}

// No oscillator fits this type, so the list of revisions is empty, there is no default to choose,
// and no setter leads to a calculation.
TEST(Configuration, ATypeWithoutRowsNeverCalculates)
{
    // Has to exist before the configuration, because the messages come from its constructor.
    XoMessages log;
    OscillatorConfig config(QStringLiteral("USART"), QStringLiteral("UVK32KP200F16"));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Fail to find an applicable oscillator.")));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Oscillator not found!")));
    EXPECT_TRUE(config.revisions().isEmpty());
    EXPECT_EQ(config.defaultRevision(), QString());
    EXPECT_EQ(config.revision(), QString());
    EXPECT_EQ(config.oscillator(), nullptr);
    QSignalSpy spy(&config, &OscillatorConfig::calculationComplete);
    config.setC1(10);
    config.setRevision(QStringLiteral("C"));
    EXPECT_EQ(spy.count(), 0);
    // Empty because no run was ever completed; even the header line with the type is missing.
    EXPECT_EQ(config.code(), QString());
    EXPECT_EQ(config.conclusion(), QString());
}

} // namespace
