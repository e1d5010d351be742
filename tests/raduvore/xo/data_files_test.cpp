// The built-in oscillator data and mapping files, field by field against their published tables.

#include "xo_messages.h"

#include "raduvore/xo/gmconfig.h"
#include "raduvore/xo/gmprog.h"
#include "raduvore/xo/oscillator.h"
#include "raduvore/xo/oscillatorloader.h"
#include "raduvore/xo/oscillatormapper.h"
#include "raduvore/xo/oscillatormapping.h"
#include "raduvore/xo/r1config.h"
#include "raduvore/xo/r1val.h"
#include "raduvore/xo/routconfig.h"
#include "util/fileutil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// Tests of the data file hand this path to the loader. The mapper tests mostly use the default
// constructor instead, so the mapping path below serves just the line-end test, which needs the
// file's bytes.
const QString dataResource = QStringLiteral(":/configuration/xodata.xml");
const QString mappingResource = QStringLiteral(":/configuration/xomapping.xml");

// These statements are compared character for character, including the run of blanks before the
// first equals sign. Each clears the boost field through its mask and then ORs in the wanted
// level.
const char *const lfxo70 = "CMU->CTRL    = (CMU->CTRL & ~_CMU_CTRL_LFXOBOOST_MASK) | CMU_CTRL_LFXOBOOST_70PCENT;";
const char *const lfxo100 = "CMU->CTRL    = (CMU->CTRL & ~_CMU_CTRL_LFXOBOOST_MASK) | CMU_CTRL_LFXOBOOST_100PCENT;";
const char *const hfxo50 = "CMU->CTRL    = (CMU->CTRL & ~_CMU_CTRL_HFXOBOOST_MASK) | CMU_CTRL_HFXOBOOST_50PCENT;";
const char *const hfxo70 = "CMU->CTRL    = (CMU->CTRL & ~_CMU_CTRL_HFXOBOOST_MASK) | CMU_CTRL_HFXOBOOST_70PCENT;";
const char *const hfxo80 = "CMU->CTRL    = (CMU->CTRL & ~_CMU_CTRL_HFXOBOOST_MASK) | CMU_CTRL_HFXOBOOST_80PCENT;";
const char *const hfxo100 = "CMU->CTRL    = (CMU->CTRL & ~_CMU_CTRL_HFXOBOOST_MASK) | CMU_CTRL_HFXOBOOST_100PCENT;";
// Switching the reduced boost off is a pure clear: nothing is ORed in afterwards, unlike the
// statement that switches it on.
const char *const reducedOff = "EMU->AUXCTRL = (EMU->AUXCTRL & ~_EMU_AUXCTRL_REDLFXOBOOST_MASK);";
const char *const reducedOn =
    "EMU->AUXCTRL = (EMU->AUXCTRL & ~_EMU_AUXCTRL_REDLFXOBOOST_MASK) | EMU_AUXCTRL_REDLFXOBOOST;";
// Passed as the EMU statement where a setting has none; gmCode then leaves out that whole line,
// line break included.
const char *const none = nullptr;

// How the text ends after its last line break. The first two settings of LFXO-BP-C stop at the
// line break and the others in the table carry the blanks, so the difference has to be spelled out
// per setting.
enum class End { LineBreak, EightBlanks };

// A line break, the CMU statement and a line break, the EMU statement and a line break where there
// is one, then nothing or the eight blanks that indent the closing tag.
QString gmCode(const char *cmu, const char *emu, End end)
{
    // For example lfxo70 with none and EightBlanks gives a line break, the CMU statement, a line
    // break and eight blanks, with no EMU line between.
    QString code = QLatin1Char('\n') + QLatin1String(cmu) + QLatin1Char('\n');
    if (emu)
        code += QLatin1String(emu) + QLatin1Char('\n');
    if (end == End::EightBlanks)
        code += QString(8, QLatin1Char(' '));
    return code;
}

struct Row
{
    double frequency;
    double min;
    double max;
};

// What one GmConfig must hold. The rows are matched by position, so their order is part of the
// expectation.
struct Setting
{
    QString code;
    double gmMin;
    double gmMax;
    std::vector<Row> rows;
};

// What one oscillator must hold. The r1 value is compared with the single entry of the
// oscillator's R1 list, not with a value per setting.
struct ExpectedOscillator
{
    const char *name;
    std::vector<Setting> settings;
    double r1;
};

// LFXO settings have one row each, and its frequency reads as 1e9. HFXO settings have four or five
// rows with real frequencies instead, such as 32E6 down to 4E6.
constexpr double noFrequency = 1e9;
constexpr End lb = End::LineBreak;
constexpr End eb = End::EightBlanks;

// The table is built on the first call and then shared by the tests, so the returned reference
// stays valid for the whole run. Its order must match the loader's list, because the check below
// pairs the two by index.
const std::vector<ExpectedOscillator> &shippedOscillators()
{
    static const std::vector<ExpectedOscillator> table = {
        {"LFXO-BP-C",
         {{gmCode(lfxo70, reducedOff, lb), 11.63E-6, 24.37E-6, {{noFrequency, 3.01E6, 3.06E6}}},
          {gmCode(lfxo70, reducedOn, lb), 34.01E-6, 71.66E-6, {{noFrequency, 0.74E6, 1.52E6}}},
          {gmCode(lfxo100, reducedOff, eb), 23.02E-6, 48.16E-6, {{noFrequency, 1.34E6, 2.04E6}}},
          {gmCode(lfxo100, reducedOn, eb), 44.64E-6, 94.91E-6, {{noFrequency, 0.51E6, 1.22E6}}}},
         5.6E6},
        {"LFXO-KP-C",
         {{gmCode(lfxo70, none, eb), 23.38E-6, 51.36E-6, {{noFrequency, 1.21E6, 1.86E6}}},
          {gmCode(lfxo100, none, eb), 45.69E-6, 101.30E-6, {{noFrequency, 0.42E6, 1.12E6}}}},
         6.4E6},
        {"LFXO-KP-D",
         {{gmCode(lfxo70, none, eb), 17.95E-6, 28.9E-6, {{noFrequency, 2.05E6, 3.7E6}}},
          {gmCode(lfxo100, none, eb), 51.7E-6, 81.2E-6, {{noFrequency, 1.04E6, 2.3E6}}}},
         17.564E6},
        {"LFXO-BP-D",
         {{gmCode(lfxo70, reducedOff, eb), 15.73E-6, 25.05E-6, {{noFrequency, 5.60E6, 4.56E6}}},
          {gmCode(lfxo70, reducedOn, eb), 31.33E-6, 49.47E-6, {{noFrequency, 3.19E6, 2.57E6}}},
          {gmCode(lfxo100, reducedOff, eb), 46.73E-6, 73.58E-6, {{noFrequency, 2.14E6, 1.78E6}}},
          {gmCode(lfxo100, reducedOn, eb), 61.99E-6, 97.4E-6, {{noFrequency, 1.56E6, 1.36E6}}}},
         23.82E6},
        {"HFXO-KP-C",
         {{gmCode(hfxo50, none, eb),
           3.56E-3,
           7.65E-3,
           {{32E6, 4.39E3, 7.63E3}, {16E6, 8.03E3, 11.27E3}, {8E6, 14.70E3, 13.52E3}, {4E6, 23.66E3, 14.38E3}}},
          {gmCode(hfxo70, none, eb),
           9.72E-3,
           20.49E-3,
           {{32E6, 2.05E3, 4.24E3}, {16E6, 3.72E3, 5.23E3}, {8E6, 6.70E3, 5.64E3}, {4E6, 10.10E3, 5.77E3}}},
          {gmCode(hfxo80, none, eb),
           13.38E-3,
           27.78E-3,
           {{32E6, 1.62E3, 3.32E3}, {16E6, 2.93E3, 3.97E3}, {8E6, 5.23E3, 4.19E3}, {4E6, 7.67E3, 4.28E3}}},
          {gmCode(hfxo100, none, eb),
           21.07E-3,
           41.73E-3,
           {{32E6, 1.17E3, 2.32E3}, {16E6, 2.14E3, 2.66E3}, {8E6, 3.72E3, 2.76E3}, {4E6, 5.26E3, 2.82E3}}}},
         498E3},
        {"HFXO-BP-C",
         {{gmCode(hfxo50, none, eb),
           9.94E-3,
           16.48E-3,
           {{48E6, 2.36E3, 2.64E3},
            {32E6, 3.48E3, 3.67E3},
            {16E6, 6.44E3, 5.70E3},
            {8E6, 10.59E3, 7.16E3},
            {4E6, 13.81E3, 7.73E3}}},
          {gmCode(hfxo70, none, eb),
           26.84E-3,
           43.79E-3,
           {{48E6, 1.73E3, 2.02E3},
            {32E6, 2.45E3, 2.45E3},
            {16E6, 4.07E3, 2.92E3},
            {8E6, 5.40E3, 3.10E3},
            {4E6, 5.99E3, 3.15E3}}},
          {gmCode(hfxo80, none, eb),
           36.74E-3,
           59.68E-3,
           {{48E6, 1.50E3, 1.71E3},
            {32E6, 2.11E3, 1.98E3},
            {16E6, 3.30E3, 2.24E3},
            {8E6, 4.12E3, 2.32E3},
            {4E6, 4.46E3, 2.36E3}}},
          {gmCode(hfxo100, none, eb),
           56.77E-3,
           90.69E-3,
           {{48E6, 1.24E3, 1.30E3},
            {32E6, 1.67E3, 1.42E3},
            {16E6, 2.42E3, 1.52E3},
            {8E6, 2.81E3, 1.55E3},
            {4E6, 2.98E3, 1.58E3}}}},
         498E3},
    };
    return table;
}

// One mapping row: module type, chip family and chip revision lead to an oscillator name.
struct ExpectedMapping
{
    const char *type;
    const char *family;
    const char *revision;
    const char *name;
};

// Several families can share one oscillator, and the revision asked for need not be the one in the
// name: LFXO for CP revision B leads to LFXO-KP-C, and for CP revision C to LFXO-KP-D.
const std::vector<ExpectedMapping> shippedMappings = {
    {"LFXO", "BP", "C", "LFXO-BP-C"}, {"LFXO", "MP", "C", "LFXO-BP-C"}, {"LFXO", "KP", "C", "LFXO-KP-C"},
    {"LFXO", "CP", "B", "LFXO-KP-C"}, {"LFXO", "KP", "D", "LFXO-KP-D"}, {"LFXO", "CP", "C", "LFXO-KP-D"},
    {"LFXO", "BP", "D", "LFXO-BP-D"}, {"LFXO", "MP", "D", "LFXO-BP-D"}, {"HFXO", "KP", "C", "HFXO-KP-C"},
    {"HFXO", "CP", "B", "HFXO-KP-C"}, {"HFXO", "BP", "C", "HFXO-BP-C"}, {"HFXO", "MP", "C", "HFXO-BP-C"},
};

// Compares a loader's whole content with the table. The ASSERT macros need a function returning
// void, and a failed one leaves this function but not the calling test.
void expectShippedOscillators(const OscillatorLoader &loader)
{
    const auto &expected = shippedOscillators();
    // The sizes must agree before the loop, since indexing the expected vector is not range
    // checked.
    ASSERT_EQ(loader.oscillators().size(), int(expected.size()));
    for (int i = 0; i < loader.oscillators().size(); ++i) {
        const Oscillator *oscillator = loader.oscillators().at(i);
        const ExpectedOscillator &want = expected[size_t(i)];
        // Adds the oscillator's name to each failure message raised within this pass of the loop.
        SCOPED_TRACE(want.name);
        EXPECT_EQ(oscillator->name(), QLatin1String(want.name));
        // Code, frequency and the three capacitances stay empty or zero on the oscillator itself;
        // its data sits in the Gm settings and the R1 list. An empty and a null QString compare
        // equal here.
        EXPECT_EQ(oscillator->code(), QString());
        EXPECT_EQ(oscillator->frequency(), 0.0);
        EXPECT_EQ(oscillator->c1(), 0.0);
        EXPECT_EQ(oscillator->c2(), 0.0);
        EXPECT_EQ(oscillator->c0(), 0.0);

        ASSERT_NE(oscillator->gmProg(), nullptr);
        const QList<GmConfig *> &settings = oscillator->gmProg()->configs();
        ASSERT_EQ(settings.size(), int(want.settings.size()));
        for (int s = 0; s < settings.size(); ++s) {
            // Settings are counted from one in failure messages, while the row numbers further
            // down start at zero.
            SCOPED_TRACE("setting " + std::to_string(s + 1));
            const GmConfig *setting = settings.at(s);
            const Setting &wantSetting = want.settings[size_t(s)];
            EXPECT_EQ(setting->code(), wantSetting.code);
            // The comparison above would also fail on a carriage return, but this line names the
            // cause when a file with CR LF line ends is read.
            EXPECT_FALSE(setting->code().contains(QLatin1Char('\r')));
            // The double comparison allows a few units in the last place, so a number parsed from
            // text need not match the compiler's literal bit for bit.
            EXPECT_DOUBLE_EQ(setting->gmMin(), wantSetting.gmMin);
            EXPECT_DOUBLE_EQ(setting->gmMax(), wantSetting.gmMax);
            ASSERT_EQ(setting->routs().size(), int(wantSetting.rows.size()));
            for (int r = 0; r < setting->routs().size(); ++r) {
                const RoutConfig *row = setting->routs().at(r);
                EXPECT_DOUBLE_EQ(row->frequency(), wantSetting.rows[size_t(r)].frequency) << "row " << r;
                EXPECT_DOUBLE_EQ(row->min(), wantSetting.rows[size_t(r)].min) << "row " << r;
                EXPECT_DOUBLE_EQ(row->max(), wantSetting.rows[size_t(r)].max) << "row " << r;
            }
        }

        ASSERT_NE(oscillator->r1Val(), nullptr);
        // Exactly one entry is expected, and first() below needs a list that is not empty.
        ASSERT_EQ(oscillator->r1Val()->configs().size(), 1);
        const R1Config *r1 = oscillator->r1Val()->configs().first();
        EXPECT_EQ(r1->code(), QString());
        EXPECT_DOUBLE_EQ(r1->r1(), want.r1);
    }
}

// Pairs the rows by index, so a reordered mapping file fails even if it holds the same rows.
void expectShippedMappings(const OscillatorMapper &mapper)
{
    ASSERT_EQ(mapper.mappings().size(), int(shippedMappings.size()));
    for (int i = 0; i < mapper.mappings().size(); ++i) {
        const OscillatorMapping *row = mapper.mappings().at(i);
        const ExpectedMapping &want = shippedMappings[size_t(i)];
        SCOPED_TRACE("row " + std::to_string(i + 1));
        EXPECT_EQ(row->type(), QLatin1String(want.type));
        EXPECT_EQ(row->family(), QLatin1String(want.family));
        EXPECT_EQ(row->revision(), QLatin1String(want.revision));
        EXPECT_EQ(row->name(), QLatin1String(want.name));
    }
}

// The shipped file with every line feed turned into CR LF, written into the folder.
QString crLfCopy(const QString &resource, const QString &folder, const QString &name)
{
    // The text must start out without carriage returns, or the replacement would turn an existing
    // CR LF into CR CR LF. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value.
    QByteArray text = QByteArray::fromStdString(util::readFile(resource));
    EXPECT_FALSE(text.contains('\r'));
    text.replace("\n", "\r\n");
    // The result is handed straight to a loader or mapper as the path to read.
    return writeFixture(folder, name, text);
}

TEST(ShippedDataFile, HoldsTheSixOscillatorsFieldByField)
{
    const OscillatorLoader loader(dataResource);
    EXPECT_EQ(loader.names(),
              QStringList({"LFXO-BP-C", "LFXO-KP-C", "LFXO-KP-D", "LFXO-BP-D", "HFXO-KP-C", "HFXO-BP-C"}));
    expectShippedOscillators(loader);
}

// Looks up by name what the test above reads by position. A missing name ends the test, because
// the pointer is used on the next line.
TEST(ShippedDataFile, FindsEachOscillatorByItsName)
{
    const OscillatorLoader loader(dataResource);
    for (const ExpectedOscillator &want : shippedOscillators()) {
        const Oscillator *found = loader.find(QLatin1String(want.name));
        ASSERT_NE(found, nullptr) << want.name;
        EXPECT_EQ(found->name(), QLatin1String(want.name));
    }
}

TEST(ShippedMappingFile, HoldsTheTwelveRowsInOrder)
{
    const OscillatorMapper mapper;
    expectShippedMappings(mapper);
}

// Checks both directions: a mapping row must lead to an existing oscillator, and an oscillator
// must be reachable from at least one row.
TEST(ShippedMappingFile, NamesOnlyOscillatorsOfTheDataFile)
{
    const OscillatorMapper mapper;
    const OscillatorLoader loader(dataResource);
    QStringList named;
    for (const OscillatorMapping *row : mapper.mappings()) {
        EXPECT_NE(loader.find(row->name()), nullptr) << row->name().toStdString();
        named.append(row->name());
    }
    // Without this half, an oscillator that no chip is mapped to would go unnoticed.
    for (const QString &name : loader.names())
        EXPECT_TRUE(named.contains(name)) << name.toStdString();
}

// Runs both full comparisons on the converted copies, so the multi-line code texts have to come
// out with plain line feeds, exactly as from the resources.
TEST(ShippedFiles, ReadTheSameWithCrLfLineEnds)
{
    // Declared ahead of the loader and the mapper, so the folder is removed after both are gone.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const OscillatorLoader loader(crLfCopy(dataResource, dir.path(), QStringLiteral("xodata.xml")));
    expectShippedOscillators(loader);
    const OscillatorMapper mapper(crLfCopy(mappingResource, dir.path(), QStringLiteral("xomapping.xml")));
    expectShippedMappings(mapper);
}

} // namespace
