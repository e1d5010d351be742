// The RTC, WDOG and VCMP logics: settings, panels and setup bodies.

#include "modules_fixture.h"

#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/logic/framework/parameterwidget.h"
#include "raduvore/logic/modules/vcmplogic.h"
#include "raduvore/model/project/moduleconfig.h"

#include <QComboBox>

#include <gtest/gtest.h>

using namespace chip_config;
using namespace modules_fixture;

namespace {

// Checks three peripheral logics, RTC, WDOG and VCMP, on one part: which settings they offer, in
// what order the panel shows them, and what setup code they generate. A fixture opens the module
// in SetUp, then a test reads the generated text through body(), builds the panel, changes
// settings by name and compares the text again. The settings tests pin names, labels, defaults and
// options, while the body tests pin the exact text, including blank lines and the padding before
// the equals signs. State lives in the fixture's project and module config, so edits add up within
// a test but do not reach the next one.
const char bp[] = "UVK32BP100F32";

class Rtc : public ModuleTest, public testing::Test
{
protected:
    void SetUp() override { open(bp, "RTC"); }
};

TEST_F(Rtc, TwoSwitchesInOneBox)
{
    // A row starts with the setting's name, label, type and default; the braces at the end hold
    // the options and stay empty for a bool.
    expectSettings(logic(), {{"debugRun", "RTC runs while core is halted", "bool", "0", nullptr, false, {}},
                             {"comp0Top", "Use compare register 0 as max value", "bool", "1", nullptr, false, {}}});
    EXPECT_EQ(editorOrder(panel(), QStringLiteral("Settings")), QStringList({"debugRun", "comp0Top"}));
}

TEST_F(Rtc, BodyFollowsTheSwitches)
{
    // Both names have eight characters, so no padding precedes the equals signs here, unlike in
    // the WDOG and VCMP texts.
    const QString defaults = "  RTC_Init_TypeDef init = RTC_INIT_DEFAULT;\n"
                             "\n"
                             "  init.debugRun = 0;\n"
                             "  init.comp0Top = 1;\n"
                             "\n"
                             "  RTC_Init(&init);\n";
    EXPECT_EQ(body(), defaults);
    // The body is compared before and after the panel is built, because creating the editors must
    // not change a stored value or the generated text.
    panel();
    EXPECT_EQ(body(), defaults);
    edit("debugRun", "1");
    edit("comp0Top", "0");
    // replace() changes a string in place, so it runs on a copy and the defaults stay intact. The
    // search texts include the old value, so a changed default would leave the text unreplaced and
    // fail the comparison.
    const QString edited =
        QString(defaults).replace("debugRun = 0", "debugRun = 1").replace("comp0Top = 1", "comp0Top = 0");
    EXPECT_EQ(body(), edited);
    // The edits must also be in what the project keeps, not just in the open logic, so the text is
    // taken once more through a reload.
    EXPECT_EQ(reloadedBody(m_project.get(), "RTC"), edited);
}

class Wdog : public ModuleTest, public testing::Test
{
protected:
    void SetUp() override { open(bp, "WDOG"); }
};

TEST_F(Wdog, EightSettingsWithSixteenPeriods)
{
    // Options alternate between the stored value, which is also the enumerator written into the
    // generated code, and the text shown to the user. The period labels are a power of two plus
    // one: wdogPeriod_1k is 1025 cycles and wdogPeriod_256k is 262145.
    expectSettings(
        logic(),
        {{"debugRun", "Enable watchdog during debug", "bool", "0", nullptr, false, {}},
         {"em2Run", "Enable watchdog in EM2", "bool", "0", nullptr, false, {}},
         {"em3Run", "Enable watchdog in EM3", "bool", "0", nullptr, false, {}},
         {"em4Block", "Block UVK from going into EM4", "bool", "0", nullptr, false, {}},
         {"swoscBlock", "Block disabling LFRCO/LFXO", "bool", "0", nullptr, false, {}},
         {"lock", "Lock configuration after setup", "bool", "0", nullptr, false, {}},
         {"clkSel",
          "Clock Source",
          "enum",
          "wdogClkSelULFRCO",
          nullptr,
          false,
          {"wdogClkSelULFRCO", "ULFRCO (1kHz)", "wdogClkSelLFRCO", "LFRCO (32KHz)", "wdogClkSelLFXO", "LFXO (32KHz)"}},
         {"perSel",
          "Watchdog timeout period",
          "enum",
          "wdogPeriod_256k",
          nullptr,
          false,
          {"wdogPeriod_9",    "9 cycles",     "wdogPeriod_17",  "17 cycles",    "wdogPeriod_33",   "33 cycles",
           "wdogPeriod_65",   "65 cycles",    "wdogPeriod_129", "129 cycles",   "wdogPeriod_257",  "257 cycles",
           "wdogPeriod_513",  "513 cycles",   "wdogPeriod_1k",  "1025 cycles",  "wdogPeriod_2k",   "2049 cycles",
           "wdogPeriod_4k",   "4097 cycles",  "wdogPeriod_8k",  "8193 cycles",  "wdogPeriod_16k",  "16385 cycles",
           "wdogPeriod_32k",  "32769 cycles", "wdogPeriod_64k", "65537 cycles", "wdogPeriod_128k", "131073 cycles",
           "wdogPeriod_256k", "262145 cycles"}}});
    // The panel puts the two enums first, although they are declared last. The generated body
    // keeps the declaration order, so the two orders have to be checked separately.
    EXPECT_EQ(editorOrder(panel(), QStringLiteral("Settings")),
              QStringList({"clkSel", "perSel", "debugRun", "em2Run", "em3Run", "em4Block", "swoscBlock", "lock"}));
    // isHidden() reports only an explicit hide, so this works although the panel is never shown on
    // screen; isVisible() would be false for all of them.
    for (Parameter *p : logic()->parameters())
        EXPECT_FALSE(p->widget()->isHidden()) << p->name().toStdString();
}

TEST_F(Wdog, BodyInDeclarationOrder)
{
    // Names are padded to the longest one, swoscBlock with ten characters, so a longer new field
    // would shift all the equals signs.
    const QString defaults = "  WDOG_Init_TypeDef init = WDOG_INIT_DEFAULT;\n"
                             "\n"
                             "  init.debugRun   = 0;\n"
                             "  init.em2Run     = 0;\n"
                             "  init.em3Run     = 0;\n"
                             "  init.em4Block   = 0;\n"
                             "  init.swoscBlock = 0;\n"
                             "  init.lock       = 0;\n"
                             "  init.clkSel     = wdogClkSelULFRCO;\n"
                             "  init.perSel     = wdogPeriod_256k;\n"
                             "\n"
                             "  WDOG_Init(&init);\n";
    EXPECT_EQ(body(), defaults);
    panel();
    EXPECT_EQ(body(), defaults);
    // The period is changed twice and the lock is switched on and off again, so the final text may
    // differ from the defaults in the period alone. That shows that a later edit replaces the
    // earlier one and that returning to a default leaves no trace.
    edit("perSel", "wdogPeriod_1k");
    EXPECT_TRUE(body().contains("  init.perSel     = wdogPeriod_1k;\n"));
    edit("perSel", "wdogPeriod_513");
    edit("lock", "1");
    EXPECT_TRUE(body().contains("  init.lock       = 1;\n"));
    edit("lock", "0");
    EXPECT_EQ(m_config->getCustomValue("lock"), "0");
    const QString edited = QString(defaults).replace("wdogPeriod_256k", "wdogPeriod_513");
    EXPECT_EQ(body(), edited);
    EXPECT_EQ(reloadedBody(m_project.get(), "WDOG"), edited);
}

class Vcmp : public ModuleTest, public testing::Test
{
protected:
    void SetUp() override { open(bp, "VCMP"); }
};

// Voltage texts indexed by trigger level, rising by about 0.034 V a step: level 0 is 1.67, the
// default level 39 is 2.99 and level 63 is 3.81. Both the option test and the test of the static
// texts read this table, so its order matters.
const char *const triggerTexts[64] = {
    "1.67", "1.70", "1.74", "1.77", "1.80", "1.84", "1.87", "1.91", "1.94", "1.97", "2.01", "2.04", "2.08",
    "2.11", "2.14", "2.18", "2.21", "2.25", "2.28", "2.31", "2.35", "2.38", "2.42", "2.45", "2.48", "2.52",
    "2.55", "2.58", "2.62", "2.65", "2.69", "2.72", "2.75", "2.79", "2.82", "2.86", "2.89", "2.93", "2.96",
    "2.99", "3.03", "3.06", "3.10", "3.13", "3.16", "3.20", "3.23", "3.27", "3.30", "3.33", "3.37", "3.40",
    "3.44", "3.47", "3.50", "3.54", "3.57", "3.60", "3.64", "3.67", "3.71", "3.74", "3.78", "3.81"};

TEST_F(Vcmp, EightSettings)
{
    std::vector<const char *> levels;
    // The levels list keeps raw pointers into these strings. The vector therefore gets its full
    // size up front and must outlive the list; growing it in the loop could move the strings and
    // leave the pointers dangling.
    std::vector<std::string> numbers(64);
    for (int i = 0; i < 64; ++i) {
        numbers[i] = std::to_string(i);
        levels.push_back(numbers[i].c_str());
        levels.push_back(triggerTexts[i]);
    }
    const char *const biases[] = {"0.05", "0.10", "0.20", "0.30", "0.40", "0.50", "0.60", "0.70", "0.80",
                                  "1.00", "1.10", "1.20", "1.30", "1.40", "1.50", "1.60", "1.70", "2.00",
                                  "2.20", "2.40", "2.60", "2.80", "3.00", "3.20", "3.40"};
    std::vector<const char *> biasOptions;
    for (const char *b : biases)
        biasOptions.insert(biasOptions.end(), {b, b});
    // The stored trigger level is the index, such as 39, while the user sees the voltage. The
    // micro sign in the bias label is written as UTF-8 bytes, and the literal is split after it
    // because the A would otherwise be read as another hex digit of the escape.
    expectSettings(logic(), {{"triggerLevel", "Trigger level (V)", "enum", "39", nullptr, false, levels},
                             {"warmup",
                              "Warmup time",
                              "enum",
                              "vcmpWarmTime4Cycles",
                              nullptr,
                              false,
                              {"vcmpWarmTime4Cycles", "4 cycles", "vcmpWarmTime8Cycles", "8 cycles",
                               "vcmpWarmTime16Cycles", "16 cycles", "vcmpWarmTime32Cycles", "32 cycles",
                               "vcmpWarmTime64Cycles", "64 cycles", "vcmpWarmTime128Cycles", "128 cycles",
                               "vcmpWarmTime256Cycles", "256 cycles", "vcmpWarmTime512Cycles", "512 cycles"}},
                             {"bias",
                              "Bias current (\xC2\xB5"
                              "A)",
                              "enum", "0.70", nullptr, false, biasOptions},
                             {"irqFalling", "Interrupt on falling edge", "bool", "0", nullptr, false, {}},
                             {"irqRising", "Interrupt on rising edge", "bool", "0", nullptr, false, {}},
                             {"inactive", "Output when inactive", "enum", "0", nullptr, false, {"0", "0", "1", "1"}},
                             {"lowPowerRef", "Enable low power reference and bandgap", "bool", "1", nullptr, false, {}},
                             {"hyst",
                              "Hysteresis",
                              "enum",
                              "vcmpHystNone",
                              nullptr,
                              false,
                              {"vcmpHystNone", "No hysteresis", "vcmpHyst20mV", "20mV hysteresis"}}});
    EXPECT_EQ(
        editorOrder(panel(), QStringLiteral("Settings")),
        QStringList({"triggerLevel", "bias", "irqFalling", "irqRising", "inactive", "lowPowerRef", "warmup", "hyst"}));
}

// Eight settings give eight assignments, but not one to one: bias turns into halfBias and
// biasProg, and inactive produces no line. Tests that need a variation copy this shared text
// first.
const QString vcmpDefaults = "  VCMP_Init_TypeDef init = VCMP_INIT_DEFAULT;\n"
                             "\n"
                             "  init.halfBias     = 1;\n"
                             "  init.biasProg     = 7;\n"
                             "  init.irqFalling   = 0;\n"
                             "  init.irqRising    = 0;\n"
                             "  init.warmup       = vcmpWarmTime4Cycles;\n"
                             "  init.hyst         = vcmpHystNone;\n"
                             "  init.lowPowerRef  = 1;\n"
                             "  init.triggerLevel = 39;\n"
                             "\n"
                             "  VCMP_Init(&init);\n";

TEST_F(Vcmp, DefaultBodyIsTwelveLinesWithOrWithoutPanel)
{
    EXPECT_EQ(body(), vcmpDefaults);
    panel();
    EXPECT_EQ(body(), vcmpDefaults);
    // Changing inactive must leave the text untouched, as the setting has no field in the init
    // struct.
    edit("inactive", "1");
    EXPECT_EQ(body(), vcmpDefaults);
    edit("triggerLevel", "37");
    edit("hyst", "vcmpHyst20mV");
    // The pattern with the equals sign and semicolon matches the trigger level line alone.
    const QString edited = QString(vcmpDefaults).replace("= 39;", "= 37;").replace("vcmpHystNone", "vcmpHyst20mV");
    EXPECT_EQ(body(), edited);
    EXPECT_EQ(reloadedBody(m_project.get(), "VCMP"), edited);
}

// One stored bias text and the two field values expected from it, kept as text because they are
// inserted into the expected lines.
struct BiasCase
{
    const char *bias;
    const char *halfBias;
    const char *biasProg;
};

TEST_F(Vcmp, BiasBecomesHalfBiasAndBiasProg)
{
    // With the same biasProg, halfBias 0 gives twice the current of halfBias 1: biasProg 8 stands
    // for 1.00 or 2.00. That is why 0.80 sits between half-bias entries as halfBias 0 with
    // biasProg 4, twice the 0.40 entry.
    const BiasCase cases[] = {
        {"0.05", "1", "0"},
        {"0.10", "1", "1"},
        {"0.20", "1", "2"},
        {"0.30", "1", "3"},
        {"0.40", "1", "4"},
        {"0.50", "1", "5"},
        {"0.60", "1", "6"},
        {"0.70", "1", "7"},
        {"0.80", "0", "4"},
        {"1.00", "1", "8"},
        {"1.10", "1", "9"},
        {"1.20", "1", "10"},
        {"1.30", "1", "11"},
        {"1.40", "1", "12"},
        {"1.50", "1", "13"},
        {"1.60", "1", "14"},
        {"1.70", "1", "15"},
        {"2.00", "0", "8"},
        {"2.20", "0", "9"},
        {"2.40", "0", "10"},
        {"2.60", "0", "11"},
        {"2.80", "0", "12"},
        {"3.00", "0", "13"},
        {"3.20", "0", "14"},
        {"3.40", "0", "15"},
        // Stored by hand: the same current written otherwise, no current of the table, no number.
        {"0.7", "1", "7"},
        {"0.700", "1", "7"},
        {"0.75", "0", "0"},
        {"5", "0", "0"},
        {"abc", "0", "0"},
    };
    for (const BiasCase &c : cases) {
        SCOPED_TRACE(c.bias);
        // The value is set on the parameter directly, since texts such as abc are not among the
        // options a user could pick.
        parameter("bias")->setValue(QLatin1String(c.bias));
        const QString text = body();
        EXPECT_TRUE(text.contains(QStringLiteral("  init.halfBias     = %1;\n").arg(c.halfBias))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("  init.biasProg     = %1;\n").arg(c.biasProg))) << text.toStdString();
    }
    // The cast is unchecked and relies on SetUp having opened VCMP. The size equals the number of
    // offered currents, so the hand-written cases must not have added entries to the map.
    EXPECT_EQ(static_cast<VcmpLogic *>(logic())->getBiasMap().size(), 25);
}

TEST_F(Vcmp, StoredBiasWithoutItsOptionShowsTheFirst)
{
    // The project from SetUp is replaced, so the config and the logic have to be fetched again.
    // The bias is stored before the logic is created, which makes it a value found in the config
    // rather than an edit.
    m_project.reset(newProject(bp));
    m_config = m_project->getModuleConfig("VCMP");
    m_config->setCustomValue("bias", "0.7");
    m_adaptor = static_cast<LogicAdaptor *>(customLogicFor(nullptr, m_config));
    panel();
    // No option is spelled 0.7, so the box falls back to its first entry, 0.05. That is display
    // only: the parameter keeps 0.7, and the body still yields biasProg 7 instead of the 0 that
    // belongs to 0.05.
    EXPECT_EQ(parameter("bias")->value(), "0.7");
    EXPECT_EQ(parameter("bias")->widget()->findChild<QComboBox *>()->currentText(), "0.05");
    EXPECT_TRUE(body().contains("  init.halfBias     = 1;\n  init.biasProg     = 7;\n"));
}

TEST(VcmpTriggerTexts, AllSixtyFour)
{
    // The size check is an ASSERT because the loop indexes up to 63; a shorter list has to end the
    // test before it is read out of range.
    ASSERT_EQ(VcmpLogic::triggerLevelTexts().size(), 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(VcmpLogic::triggerLevelTexts()[i], QLatin1String(triggerTexts[i])) << i;
}

} // namespace
