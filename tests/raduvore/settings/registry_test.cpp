/*
 * Checks how the registry creates, shares and ends the logic of a ModuleConfig. customLogicFor()
 * asks the installed factory once, keeps a logic it gets and returns that same object to later
 * callers, be it a dialog or the code generator. The fixture installs sampleFactory and resets the
 * counters for factory calls and for SampleLogic objects made and destroyed, so sharing and
 * lifetime show up as numbers. A logic lives as long as its configuration, while a delegate is
 * dropped when the dialog behind it dies. Two tests carry a stored value through
 * InitCodeGenerator, and the last suite checks by part name where the LCD logic is offered.
 */
#include "settings_support.h"

#include "raduvore/codegen/initcodegenerator.h"
#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/logic/framework/customsettingenum.h"
#include "raduvore/logic/framework/logicadaptor.h"
#include "raduvore/logic/framework/parameterwidget.h"
#include "raduvore/model/module.h"
#include "raduvore/model/part.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "util/exceptions.h"

#include <QPointer>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

using namespace chip_config;
using settings_support::RecordingDelegate;
using settings_support::SampleLogic;

namespace {

// Global because the factory is a plain function without state of its own; SetUp() sets it back to
// zero.
int factoryCalls = 0;
// Works once: the factory clears it before throwing, so the request after the failed one succeeds.
bool failNextConstruction = false;

// An older-style logic with one choice, restored at once.
class ChoiceLogic : public CustomLogic
{
public:
    // The setting gets its values and combo box and is put into m_settings before loadValues(),
    // which can only restore a choice that is already registered.
    ChoiceLogic(CustomLogicDelegate *delegate, ModuleConfig *config) : CustomLogic(delegate, config)
    {
        auto *choice = new CustomSettingEnum("mux", "Multiplexing");
        choice->m_values.push_back(new EnumValue("static", "Static"));
        choice->createComboBox();
        m_settings.push_back(choice);
        loadValues();
    }
};

// USART and RTC modules get a wrapped sample logic, LCD an older-style one; everything else none.
CustomLogic *sampleFactory(CustomLogicDelegate *delegate, ModuleConfig *config)
{
    // Counted before the type is looked at, so requests that end in null count too; the TIMER0
    // test relies on that.
    ++factoryCalls;
    const std::string type = config->getModule()->getType();
    if (type == "LCD")
        return new ChoiceLogic(delegate, config);
    if (type != "USART" && type != "RTC")
        return nullptr;
    // Stands after the type checks, so a request for a module without logic does not use up the
    // flag.
    if (failNextConstruction) {
        failNextConstruction = false;
        throw util::IllegalArgumentException("No signal by name X");
    }
    return new LogicAdaptor(delegate, new SampleLogic(config));
}

class RegistryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_project.reset(settings_support::newProject());
        // Returns the factory in place so far, which TearDown() puts back so that later tests do
        // not meet the sample one.
        m_previous = setCustomLogicFactory(&sampleFactory);
        factoryCalls = 0;
        SampleLogic::constructed = 0;
        SampleLogic::destroyed = 0;
    }
    void TearDown() override
    {
        // Destroys the configurations, and the logics with them, while the sample factory is still
        // installed.
        m_project.reset();
        setCustomLogicFactory(m_previous);
    }

    std::unique_ptr<ChipConfig> m_project;
    CustomLogicFactory m_previous = nullptr;
};

TEST_F(RegistryTest, SameLogicForEveryRequestAndTheDialogBecomesTheDelegate)
{
    ModuleConfig *usart = m_project->getModuleConfig("USART1");
    // A null delegate stands for a request by the generator, which wants the logic but no
    // notifications.
    CustomLogic *fromGenerator = customLogicFor(nullptr, usart);
    ASSERT_NE(fromGenerator, nullptr);
    EXPECT_EQ(fromGenerator->getDelegate(), nullptr);

    RecordingDelegate dialog;
    CustomLogic *fromDialog = customLogicFor(&dialog, usart);
    EXPECT_EQ(fromDialog, fromGenerator);
    EXPECT_EQ(SampleLogic::constructed, 1);
    EXPECT_EQ(fromDialog->getDelegate(), &dialog);

    // A later request of the generator leaves the dialog in place.
    EXPECT_EQ(customLogicFor(nullptr, usart), fromGenerator);
    EXPECT_EQ(fromGenerator->getDelegate(), &dialog);

    // An edit in the dialog reaches it.
    std::unique_ptr<QWidget> editor(fromDialog->createWidget());
    // Both casts rest on sampleFactory, which gives a USART module a SampleLogic inside a
    // LogicAdaptor.
    auto *logic = static_cast<SampleLogic *>(static_cast<LogicAdaptor *>(fromDialog)->getLogic());
    // widget() is null until createWidget() has built the editors, so the editor above must exist
    // first. Setting 12 passes through the parameter and the logic to the delegate, which counts
    // one change.
    logic->m_count->widget()->findChild<QSpinBox *>()->setValue(12);
    EXPECT_EQ(dialog.m_valueChanges, 1);

    // A new dialog replaces the old one.
    RecordingDelegate second;
    customLogicFor(&second, usart);
    EXPECT_EQ(fromGenerator->getDelegate(), &second);
    // Five requests and two dialogs later the factory has still been called only once.
    EXPECT_EQ(factoryCalls, 1);
}

// A delegate that is a QObject, as the module dialog is.
class DialogDelegate : public QObject, public RecordingDelegate
{};

TEST_F(RegistryTest, DialogThatDiesLeavesNoDelegateBehind)
{
    ModuleConfig *rtc = m_project->getModuleConfig("RTC");
    auto dialog = std::make_unique<DialogDelegate>();
    CustomLogic *logic = customLogicFor(dialog.get(), rtc);
    // With two base classes the CustomLogicDelegate part has its own address within the object, so
    // the cast names the base to compare.
    EXPECT_EQ(logic->getDelegate(), static_cast<CustomLogicDelegate *>(dialog.get()));

    // A dialog replaced before it died no longer matters.
    auto later = std::make_unique<DialogDelegate>();
    customLogicFor(later.get(), rtc);
    // The first dialog is no longer the delegate, so its end must not clear the pointer to the
    // later one.
    dialog.reset();
    EXPECT_EQ(logic->getDelegate(), static_cast<CustomLogicDelegate *>(later.get()));

    later.reset();
    EXPECT_EQ(logic->getDelegate(), nullptr);
    // Storing has to work without a delegate: the value still reaches the configuration, and
    // nobody is notified.
    logic->storeValue("count", "3");
    EXPECT_EQ(rtc->getCustomValue("count"), "3");
}

TEST_F(RegistryTest, ConfigurationsWithoutLogicAskTheFactoryEachTime)
{
    ModuleConfig *timer = m_project->getModuleConfig("TIMER0");
    EXPECT_EQ(customLogicFor(nullptr, timer), nullptr);
    EXPECT_EQ(customLogicFor(nullptr, timer), nullptr);
    // A null result is not remembered, so both requests reach the factory.
    EXPECT_EQ(factoryCalls, 2);
}

TEST_F(RegistryTest, EachConfigurationHasItsOwnLogic)
{
    CustomLogic *usart = customLogicFor(nullptr, m_project->getModuleConfig("USART1"));
    CustomLogic *rtc = customLogicFor(nullptr, m_project->getModuleConfig("RTC"));
    EXPECT_NE(usart, rtc);
    EXPECT_EQ(rtc->getModuleConfig(), m_project->getModuleConfig("RTC"));
}

TEST_F(RegistryTest, FailedConstructionPassesAndIsTriedAgain)
{
    ModuleConfig *rtc = m_project->getModuleConfig("RTC");
    failNextConstruction = true;
    // The exception reaches the caller and leaves nothing cached, so the next request calls the
    // factory again and gets a logic: two calls in all.
    EXPECT_THROW(customLogicFor(nullptr, rtc), util::IllegalArgumentException);
    EXPECT_NE(customLogicFor(nullptr, rtc), nullptr);
    EXPECT_EQ(factoryCalls, 2);
}

TEST_F(RegistryTest, LogicDiesWithItsConfigurationAndANewProjectGetsFreshLogics)
{
    // QPointer turns null when its QObject is destroyed, so the end of the logic can be checked
    // without touching freed memory.
    QPointer<CustomLogic> old = customLogicFor(nullptr, m_project->getModuleConfig("RTC"));
    ASSERT_FALSE(old.isNull());
    // The new project is built before reset() deletes the old one, so its configurations cannot
    // land on the old addresses. The next test covers reused addresses.
    m_project.reset(settings_support::newProject());
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(SampleLogic::destroyed, 1);

    CustomLogic *fresh = customLogicFor(nullptr, m_project->getModuleConfig("RTC"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getModuleConfig(), m_project->getModuleConfig("RTC"));
    EXPECT_EQ(SampleLogic::constructed, 2);
}

TEST_F(RegistryTest, ConfigurationAtTheAddressOfADestroyedOneGetsAFreshLogic)
{
    Module *rtcModule = m_project->getModuleConfig("RTC")->getModule();
    // Repeated allocations of the same size commonly reuse the freed address.
    for (int round = 0; round < 4; ++round) {
        // Dies at the end of the round, and its logic with it. If an entry for the old address
        // survived, round 1 could get the logic holding 10 where 11 is expected.
        auto config = std::make_unique<ModuleConfig>(rtcModule);
        config->setCustomValue("count", std::to_string(10 + round));
        auto *adaptor = static_cast<LogicAdaptor *>(customLogicFor(nullptr, config.get()));
        ASSERT_NE(adaptor, nullptr);
        EXPECT_EQ(adaptor->getModuleConfig(), config.get());
        EXPECT_EQ(static_cast<SampleLogic *>(adaptor->getLogic())->m_count->value(), QString::number(10 + round));
    }
    // One logic per round made and destroyed, which shows that none was carried over to the next.
    EXPECT_EQ(SampleLogic::constructed, 4);
    EXPECT_EQ(SampleLogic::destroyed, 4);
}

TEST_F(RegistryTest, GeneratorWritesTheWrappedLogicsFunctionCallAndInclude)
{
    ModuleConfig *rtc = m_project->getModuleConfig("RTC");
    rtc->setEnabled(true);
    rtc->setCustomValue("count", "77");
    const std::string text = settings_support::printed(InitCodeGenerator().generate(m_project.get()), -1);
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the include is the first line of the output.
    EXPECT_EQ(text.rfind("#include \"qx_rtc.h\"\n", 0), 0u) << text;
    // The stored 77 has to arrive as the second argument, which shows that the wrapped logic read
    // the configuration.
    EXPECT_NE(text.find("void RTC_setup(void)\n{\n  SETUP(rtcModeB, 77);\n}\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  /* Custom initialization for RTC */\n  RTC_setup();\n"), std::string::npos) << text;
    // Modules without a logic, and switched-off ones, add nothing.
    EXPECT_EQ(text.find("USART1_setup"), std::string::npos);
}

TEST_F(RegistryTest, StoredChoiceThisBuildLacksFailsTheGeneration)
{
    ModuleConfig *lcd = m_project->getModuleConfig("LCD");
    lcd->setEnabled(true);
    lcd->setCustomValue("mux", "octaplex");
    // Caught by hand rather than with EXPECT_THROW because the text matters too: it must name both
    // the unknown id and the setting.
    try {
        InitCodeGenerator().generate(m_project.get());
        FAIL() << "generation went through";
    } catch (const util::IllegalStateException &e) {
        EXPECT_STREQ(e.what(), "IllegalStateException: Did not find an enum value with id octaplex in enum mux");
    }
    // The failed run must not replace the stored text with a known choice, or the user's setting
    // would be lost.
    EXPECT_EQ(lcd->getCustomValue("mux"), "octaplex");
}

struct LcdPartCase
{
    const char *partName;
    bool offered;
};

// googletest finds this through the argument's namespace and prints the part name in place of the
// raw bytes of the struct.
void PrintTo(const LcdPartCase &c, std::ostream *out) { *out << c.partName; }

class LcdParts : public testing::TestWithParam<LcdPartCase>
{};

TEST_P(LcdParts, OnlyThreeSeriesLackTheLcdLogic)
{
    EXPECT_EQ(partOffersLcdLogic(GetParam().partName), GetParam().offered);
}

// The first three differ in memory size but share the CP, BP or MP after UVK32 that rules the
// logic out. UVK32C is too short to match and uvk32cp200 differs in case, so both count as
// offered: a name that is not recognised keeps the logic.
INSTANTIATE_TEST_SUITE_P(Names, LcdParts,
                         testing::Values(LcdPartCase{"UVK32CP200F16", false}, LcdPartCase{"UVK32BP890F128", false},
                                         LcdPartCase{"UVK32MP100F8", false}, LcdPartCase{"UVK32KP200F16", true},
                                         LcdPartCase{"UVK32FP256", true}, LcdPartCase{"UVK32C", true},
                                         LcdPartCase{"uvk32cp200", true}));

} // namespace
