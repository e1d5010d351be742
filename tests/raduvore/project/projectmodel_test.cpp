// The project model: ChipConfig, ModuleConfig, PinConfig and the version-0 upgrade steps.

#include "project_catalogue.h"

#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfigstate.h"
#include "raduvore/model/pinconfiguration.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/chipconfigupgrader.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/pinconfig.h"
#include "raduvore/model/project/projectfileaccess_p.h"
#include "util/exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace chip_config;
using project_catalogue::names;
using project_catalogue::pinNamed;

namespace {

// Each test starts with a new project for the catalogue's part, so changes to enables, locations
// or settings do not leak from one test to the next.
class ProjectModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The part has to be set first: the project is built from it, and signal() reads its
        // modules.
        m_part = project_catalogue::part();
        m_project = std::make_unique<ChipConfig>("Test", m_part);
    }

    // An unknown name raises IllegalArgumentException instead of giving null, so the tests use the
    // result unchecked. The explicit std::string selects the lookup by name; another overload
    // takes a Module pointer.
    ModuleConfig *config(const char *moduleName) { return m_project->getModuleConfig(std::string(moduleName)); }
    // The signal comes from the part and not from the project. A ModuleConfig accepts only signals
    // of its own module, so the module name has to match the configuration it is passed to.
    Signal *signal(const char *moduleName, const char *signalName)
    {
        return m_part->getModule(moduleName)->getSignal(signalName);
    }
    // Switches off the modules that run from reset, so that nothing is enabled.
    void disableStartupModules()
    {
        // A new project has exactly these two modules enabled. The test that calls this helper
        // checks straight afterwards that no enabled module is left, which would reveal a third
        // one in the catalogue.
        config("CMU")->setEnabled(false);
        config("DBG")->setEnabled(false);
    }

    // Borrowed from the catalogue and not deleted here.
    Part *m_part = nullptr;
    // Owns the configurations through their QObject parent, so pointers returned by config() end
    // with the project.
    std::unique_ptr<ChipConfig> m_project;
};

using Names = std::vector<std::string>;
using NameSet = ModuleConfig::NameSet;

// The sizes are asserted before each loop because the loop uses one index for two lists.
// Configuration i has to belong to module i or pin i of the part; other results, such as the order
// of connected signals, rest on this order.
TEST_F(ProjectModelTest, NewProjectHoldsOneDefaultConfigurationPerModuleAndPinInPartOrder)
{
    EXPECT_EQ(m_project->getName(), "Test");
    EXPECT_EQ(m_project->getPart(), m_part);
    ASSERT_EQ(m_project->getModuleConfigs().size(), int(m_part->getModules().size()));
    for (int i = 0; i < m_project->getModuleConfigs().size(); ++i) {
        ModuleConfig *moduleConfig = m_project->getModuleConfigs()[i];
        EXPECT_EQ(moduleConfig->getModule(), m_part->getModules()[size_t(i)]);
        EXPECT_EQ(moduleConfig->parent(), m_project.get());
        EXPECT_EQ(moduleConfig->getChipConfig(), m_project.get());
        // These collections hold only what departs from the catalogue, so a new configuration has
        // nothing in them even when some of its signals are enabled by default.
        EXPECT_TRUE(moduleConfig->getSignalsWithEnableInvertedFromDefault().empty());
        EXPECT_TRUE(moduleConfig->getSignalsControlledByLogic().empty());
        EXPECT_TRUE(moduleConfig->getCustomKeyValueStore().empty());
    }
    ASSERT_EQ(m_project->getPinConfigs().size(), int(m_part->getPartPins().size()));
    for (int i = 0; i < m_project->getPinConfigs().size(); ++i) {
        PinConfig *pinConfig = m_project->getPinConfigs()[i];
        EXPECT_EQ(pinConfig->getPartPin(), m_part->getPartPins()[size_t(i)]);
        // Null means that no state was chosen for the pin, which differs from a chosen state that
        // happens to be a disabled one.
        EXPECT_EQ(pinConfig->getPinConfigState(), nullptr);
        EXPECT_EQ(pinConfig->parent(), m_project.get());
    }
}

TEST_F(ProjectModelTest, NewModuleConfigurationTakesTheCatalogueDefaults)
{
    EXPECT_TRUE(config("CMU")->isEnabled());
    EXPECT_TRUE(config("DBG")->isEnabled());
    EXPECT_FALSE(config("USART1")->isEnabled());
    // The first location in catalogue order, whatever its value.
    EXPECT_EQ(config("PCNT0")->getLocation(), 2);
    EXPECT_EQ(config("USART1")->getLocation(), 0);
    // WDOG has no locations, yet it answers 0 here. The value 0 therefore does not prove that a
    // location exists; getPinConfiguration() raises for such a module.
    EXPECT_EQ(config("WDOG")->getLocation(), 0);
    EXPECT_EQ(config("GPIO")->getName(), "Config for GPIO");
    EXPECT_EQ(config("USART1")->toString(), "Config for USART1");
}

TEST_F(ProjectModelTest, ModuleConfigAnswersQtCastsByClassName)
{
    ModuleConfig *moduleConfig = config("USART1");
    EXPECT_EQ(moduleConfig->qt_metacast("chip_config::ModuleConfig"), static_cast<void *>(moduleConfig));
    // The inner cast to HasName comes first because that base may sit at another address than the
    // object itself. A direct cast to void pointer would compare the wrong address.
    EXPECT_EQ(moduleConfig->qt_metacast("HasName"), static_cast<void *>(static_cast<util::HasName *>(moduleConfig)));
}

TEST_F(ProjectModelTest, LookupsFindTheConfigurationOrRaise)
{
    EXPECT_EQ(config("GPIO")->getModule()->getName(), "GPIO");
    EXPECT_EQ(m_project->getModuleConfig(m_part->getModule("I2C0")), config("I2C0"));
    EXPECT_EQ(m_project->getPinConfig(pinNamed("PC0"))->getPartPin(), pinNamed("PC0"));
    try {
        // Names are compared with their case: GPIO exists, gpio does not.
        m_project->getModuleConfig(std::string("gpio"));
        // FAIL() records the failure and returns from the test without throwing, so the catch
        // below does not swallow it.
        FAIL() << "no error";
    } catch (const util::IllegalArgumentException &e) {
        EXPECT_STREQ(e.what(),
                     "IllegalArgumentException: There is no ModuleConfig for a module of name gpio in this ChipConfig");
    }
    // The other part also has a USART1. A lookup that compared only the names would wrongly
    // succeed, so the object has to be the one of this part.
    Part *other = project_catalogue::otherPart();
    try {
        m_project->getModuleConfig(other->getModule("USART1"));
        FAIL() << "no error";
    } catch (const util::IllegalArgumentException &e) {
        EXPECT_STREQ(e.what(), "IllegalArgumentException: The module (UVK32KP890F128@USART1) does not have a "
                               "ModuleConfig in this ChipConfig");
    }
    try {
        // Index 4 is package pin 5, as the number at the end of the expected message shows.
        m_project->getPinConfig(other->getPartPins()[4]);
        FAIL() << "no error";
    } catch (const util::IllegalArgumentException &e) {
        EXPECT_STREQ(e.what(), "IllegalArgumentException: The PartPin (UVK32KP890F128@QFN32@5) does not have a "
                               "PinConfig in this ChipConfig");
    }
}

// A configuration does not store whether a signal is on, but the names of the signals switched
// away from their default. TX is on by default, so switching it off records TX and switching it on
// again removes the name. CLK is off by default, so it is recorded while it is on.
TEST_F(ProjectModelTest, SwitchingASignalRecordsOnlyDeparturesFromItsDefault)
{
    ModuleConfig *usart = config("USART1");
    Signal *tx = signal("USART1", "TX");
    Signal *clk = signal("USART1", "CLK");
    EXPECT_TRUE(usart->isSignalEnabled(tx));
    usart->setSignalEnabled(tx, false);
    EXPECT_FALSE(usart->isSignalEnabled(tx));
    EXPECT_EQ(usart->getSignalsWithEnableInvertedFromDefault(), NameSet({"TX"}));
    usart->setSignalEnabled(tx, true);
    EXPECT_TRUE(usart->isSignalEnabled(tx));
    EXPECT_TRUE(usart->getSignalsWithEnableInvertedFromDefault().empty());

    EXPECT_FALSE(usart->isSignalEnabled(clk));
    usart->setSignalEnabled(clk, true);
    // The repeated call must leave the name in the set. An implementation that toggled the entry
    // on every call would switch CLK off again here.
    usart->setSignalEnabled(clk, true);
    EXPECT_TRUE(usart->isSignalEnabled(clk));
    EXPECT_EQ(usart->getSignalsWithEnableInvertedFromDefault(), NameSet({"CLK"}));
    // The list follows the catalogue order of the signals and not the order of switching. CS stays
    // off and is left out.
    EXPECT_EQ(names(usart->getEnabledSignals()), Names({"TX", "RX", "CLK"}));
}

// Whether a signal counts as enabled depends on two things: the recorded switch and a pin at the
// current location. Changing the location alters only the second.
TEST_F(ProjectModelTest, ASignalWithoutPinAtTheLocationIsNotEnabledUntilALocationGivesItOne)
{
    ModuleConfig *usart = config("USART1");
    Signal *clk = signal("USART1", "CLK");
    Signal *cs = signal("USART1", "CS");
    usart->setSignalEnabled(clk, true);
    usart->setSignalEnabled(cs, true);
    // Location 2 lists CLK without a pin and does not list CS.
    usart->setPinConfiguration(m_part->getModule("USART1")->getPinConfiguration(2));
    EXPECT_EQ(usart->getLocation(), 2);
    EXPECT_FALSE(usart->isSignalEnabled(clk));
    EXPECT_FALSE(usart->isSignalEnabled(cs));
    // The switches outlive a location that cannot serve them. Were they dropped here, going back
    // to location 0 below would not bring CLK and CS back.
    EXPECT_EQ(usart->getSignalsWithEnableInvertedFromDefault(), NameSet({"CLK", "CS"}));
    EXPECT_EQ(names(usart->getEnabledSignals()), Names({"TX", "RX"}));
    usart->setPinConfiguration(m_part->getModule("USART1")->getPinConfiguration(0));
    EXPECT_TRUE(usart->isSignalEnabled(clk));
    EXPECT_TRUE(usart->isSignalEnabled(cs));
}

TEST_F(ProjectModelTest, SignalOfAnotherModuleOrBadLocationPassesTheCatalogueError)
{
    ModuleConfig *usart = config("USART1");
    EXPECT_THROW(usart->isSignalEnabled(signal("I2C0", "SDA")), util::IllegalArgumentException);
    // The access helper writes the number without looking for a matching location. The error
    // appears only later, when the enabled signals need the pins of location 7.
    ProjectFileAccess::setLocationValue(*usart, 7);
    try {
        usart->getEnabledSignals();
        FAIL() << "no error";
    } catch (const util::IllegalArgumentException &e) {
        EXPECT_STREQ(e.what(), "IllegalArgumentException: No PinConfiguration with location value 7 for module USART1");
    }
    // A module without signals consults no location.
    EXPECT_TRUE(config("WDOG")->getEnabledSignals().empty());
    // Having no locations at all is an IllegalStateException, whereas an unknown location value is
    // an IllegalArgumentException. Callers that catch only one of them miss the other.
    EXPECT_THROW(config("WDOG")->getPinConfiguration(), util::IllegalStateException);
}

TEST_F(ProjectModelTest, LogicControlledSignalsAreASetOfNames)
{
    ModuleConfig *usart = config("USART1");
    Signal *tx = signal("USART1", "TX");
    EXPECT_FALSE(usart->isSignalControlledByLogic(tx));
    usart->setSignalControlledByLogic(tx, true);
    // Repeating a call changes nothing in either direction: the second true adds no second entry,
    // and the second false finds nothing to remove.
    usart->setSignalControlledByLogic(tx, true);
    EXPECT_TRUE(usart->isSignalControlledByLogic(tx));
    EXPECT_EQ(usart->getSignalsControlledByLogic(), NameSet({"TX"}));
    usart->setSignalControlledByLogic(tx, false);
    usart->setSignalControlledByLogic(tx, false);
    EXPECT_FALSE(usart->isSignalControlledByLogic(tx));
}

TEST_F(ProjectModelTest, ReadingASettingAddsItsKeyWithAnEmptyValue)
{
    ModuleConfig *usart = config("USART1");
    // Reading is not free of side effects: asking for an unknown key inserts it with an empty
    // value. The order matters here, since the next line expects the entry that this read created.
    EXPECT_EQ(usart->getCustomValue("k"), "");
    EXPECT_EQ(usart->getCustomKeyValueStore(), ModuleConfig::KeyValueStore({{"k", ""}}));
    usart->setCustomValue("k", "1");
    EXPECT_EQ(usart->getCustomValue("k"), "1");
    EXPECT_EQ(usart->getCustomKeyValueStore(), ModuleConfig::KeyValueStore({{"k", "1"}}));
}

// The setter does not compare with the present value, so enabledChanged is emitted even when
// nothing changes. A receiver that calls setEnabled() on the same module from its slot would
// therefore recurse.
TEST_F(ProjectModelTest, SetEnabledEmitsEveryTime)
{
    ModuleConfig *usart = config("USART1");
    std::vector<bool> received;
    QObject::connect(usart, &ModuleConfig::enabledChanged, [&received](bool on) { received.push_back(on); });
    usart->setEnabled(true);
    usart->setEnabled(true);
    EXPECT_EQ(received, std::vector<bool>({true, true}));
    EXPECT_TRUE(usart->isEnabled());
}

TEST_F(ProjectModelTest, ConnectedSignalsAreTheEnabledSignalsOfEnabledModulesOnThePin)
{
    disableStartupModules();
    EXPECT_TRUE(m_project->getEnabledModuleConfigs().empty());
    // PA0 carries SDA of I2C0 and CC0 of TIMER0 at their first locations.
    EXPECT_TRUE(m_project->getConnectedSignals(pinNamed("PA0")).empty());
    config("TIMER0")->setEnabled(true);
    config("I2C0")->setEnabled(true);
    // I2C0 comes first although TIMER0 was enabled first, because the modules are visited in the
    // order of the project's list.
    EXPECT_EQ(names(m_project->getConnectedSignals(pinNamed("PA0"))), Names({"SDA", "CC0"}));
    config("I2C0")->setSignalEnabled(signal("I2C0", "SDA"), false);
    EXPECT_EQ(names(m_project->getConnectedSignals(pinNamed("PA0"))), Names({"CC0"}));
    EXPECT_TRUE(m_project->getConnectedSignals(pinNamed("PB7")).empty());
    // An enabled module without locations contributes nothing and raises nothing.
    config("WDOG")->setEnabled(true);
    EXPECT_EQ(names(m_project->getConnectedSignals(pinNamed("PA1"))), Names({"SCL", "CC1"}));
    // I2C0, TIMER0 and WDOG are on by now, so WDOG is the third entry.
    ASSERT_EQ(m_project->getEnabledModuleConfigs().size(), 3u);
    EXPECT_EQ(m_project->getEnabledModuleConfigs()[0], config("I2C0"));
    EXPECT_EQ(m_project->getEnabledModuleConfigs()[2], config("WDOG"));
    // SDA is missing because its switch was turned off above; SCL of the same module stays.
    EXPECT_EQ(names(m_project->getEnabledSignals()), Names({"SCL", "CC0", "CC1", "CC2"}));
}

TEST_F(ProjectModelTest, AddingAConfigurationOfAnotherPartRaises)
{
    Part *other = project_catalogue::otherPart();
    // The project is expected to refuse this configuration and so does not take it over. The
    // unique_ptr keeps the ownership here.
    auto moduleConfig = std::make_unique<ModuleConfig>(other->getModule("USART1"));
    try {
        m_project->addModuleConfig(moduleConfig.get());
        FAIL() << "no error";
    } catch (const util::IllegalArgumentException &e) {
        EXPECT_STREQ(e.what(), "IllegalArgumentException: The module (UVK32KP890F128@USART1) has to belong to the "
                               "chip being configured (UVK32CP210F32");
    }
    auto pinConfig = std::make_unique<PinConfig>(other->getPartPins()[4]);
    try {
        m_project->addPinConfig(pinConfig.get());
        FAIL() << "no error";
    } catch (const util::IllegalArgumentException &e) {
        EXPECT_STREQ(e.what(), "IllegalArgumentException: The pin (PC0) has to belong to the part of the chip being "
                               "configured (UVK32CP210F32");
    }
    // A refused configuration leaves no trace: both lists keep their length, and the configuration
    // is not linked to the project.
    EXPECT_EQ(m_project->getModuleConfigs().size(), int(m_part->getModules().size()));
    EXPECT_EQ(m_project->getPinConfigs().size(), int(m_part->getPartPins().size()));
    EXPECT_EQ(moduleConfig->getChipConfig(), nullptr);
}

TEST_F(ProjectModelTest, CompleteAfterLoadAdoptsAndAddsMissingModulesOnly)
{
    // A project read with a configuration of USART1 only and one pin.
    auto *usart = new ModuleConfig(m_part->getModule("USART1"));
    usart->setEnabled(true);
    auto *pin = new PinConfig(pinNamed("PC0"));
    ProjectFileAccess::replaceConfigs(*m_project, {usart}, {pin});
    // Works on the lists as they were read: it adopts the entries present and then appends a
    // default configuration for each module that has none.
    m_project->completeAfterLoad();

    const QList<ModuleConfig *> &modules = m_project->getModuleConfigs();
    ASSERT_EQ(modules.size(), int(m_part->getModules().size()));
    // The configuration that was read keeps its place at the front, with the missing modules
    // behind it in part order. After loading, an index into this list need not match the index in
    // the part's modules.
    EXPECT_EQ(modules[0], usart);
    EXPECT_TRUE(usart->isEnabled());
    std::vector<Module *> rest;
    for (int i = 1; i < modules.size(); ++i) {
        rest.push_back(modules[i]->getModule());
        EXPECT_EQ(modules[i]->parent(), m_project.get());
    }
    std::vector<Module *> expected;
    for (Module *module : m_part->getModules()) {
        if (module->getName() != "USART1")
            expected.push_back(module);
    }
    EXPECT_EQ(rest, expected);
    // An added configuration takes the catalogue defaults, so DBG is enabled although the project
    // that was read did not mention it.
    EXPECT_TRUE(m_project->getModuleConfig(std::string("DBG"))->isEnabled());
    EXPECT_EQ(usart->getChipConfig(), m_project.get());
    // Pins are not completed as modules are. Code that walks the pin configurations of a loaded
    // project must cope with a shorter list than the part has pins.
    ASSERT_EQ(m_project->getPinConfigs().size(), 1);
    EXPECT_EQ(pin->parent(), m_project.get());
    // The children are counted as well as the list, so a pin configuration of the new project that
    // stayed behind as a child would be noticed.
    EXPECT_EQ(m_project->findChildren<PinConfig *>().size(), 1);
}

TEST_F(ProjectModelTest, PinConfigLessThanPutsGpioPinsFirstByPortAndIndex)
{
    PinConfig pa2(pinNamed("PA2"));
    PinConfig pa10(pinNamed("PA10"));
    PinConfig vdd(pinNamed("VDD_0"));
    // The index is compared as a number: 2 is before 10, while as text PA10 would come before PA2.
    // VDD_0 has no port and index and goes behind the GPIO pins.
    EXPECT_TRUE(pinConfigLessThan(&pa2, &pa10));
    EXPECT_FALSE(pinConfigLessThan(&pa10, &pa2));
    EXPECT_TRUE(pinConfigLessThan(&pa10, &vdd));
    EXPECT_FALSE(pinConfigLessThan(&vdd, &pa2));
}

// The two steps of the version-0 upgrade on a project in memory.
TEST_F(ProjectModelTest, OpampUpgradeMovesTheAlternativeOutputIntoItsSignalName)
{
    // The old location number moves into the signal name, and the location becomes 0. OUT1ALT at
    // location 3 becomes OUT1ALT_3 and OUT2 at location 1 becomes OUT2_1, while OUT1ALT at
    // location 4 keeps its name. The unrelated name X passes through.
    ModuleConfig *opamp0 = config("OPAMP0");
    ModuleConfig *opamp1 = config("OPAMP1");
    ModuleConfig *opamp2 = config("OPAMP2");
    ProjectFileAccess::setLocationValue(*opamp0, 4);
    ProjectFileAccess::invertedSignals(*opamp0) = {"OUT1ALT"};
    ProjectFileAccess::setLocationValue(*opamp1, 3);
    ProjectFileAccess::invertedSignals(*opamp1) = {"OUT1ALT", "X"};
    ProjectFileAccess::setLocationValue(*opamp2, 1);
    ProjectFileAccess::invertedSignals(*opamp2) = {"OUT2"};
    // USART1 gets a location and a signal name that would be rewritten on an OPAMP, which shows
    // that the step selects by module and not by signal name.
    ProjectFileAccess::setLocationValue(*config("USART1"), 2);
    ProjectFileAccess::invertedSignals(*config("USART1")) = {"OUT1ALT"};

    ChipConfigUpgrader().upgradeOpampOutputs(*m_project);

    EXPECT_EQ(opamp0->getLocation(), 0);
    EXPECT_EQ(opamp0->getSignalsWithEnableInvertedFromDefault(), NameSet({"OUT1ALT"}));
    EXPECT_EQ(opamp1->getLocation(), 0);
    EXPECT_EQ(opamp1->getSignalsWithEnableInvertedFromDefault(), NameSet({"OUT1ALT_3", "X"}));
    EXPECT_EQ(opamp2->getLocation(), 0);
    EXPECT_EQ(opamp2->getSignalsWithEnableInvertedFromDefault(), NameSet({"OUT2_1"}));
    // Other modules are left alone.
    EXPECT_EQ(config("USART1")->getLocation(), 2);
    EXPECT_EQ(config("USART1")->getSignalsWithEnableInvertedFromDefault(), NameSet({"OUT1ALT"}));
}

TEST_F(ProjectModelTest, GpioUpgradeSwitchesOnTheGpioSignalOfConfiguredPinsWithoutSignal)
{
    // Only enabled modules count as using a pin. With USART1 off, PC0 would look unused and would
    // get its GPIO signal too.
    config("USART1")->setEnabled(true);
    PinConfigState *pushPull = PinConfigState::getByKey("4-2");
    m_project->getPinConfig(pinNamed("PC0"))->setPinConfigState(pushPull); // carries TX of USART1
    m_project->getPinConfig(pinNamed("PB7"))->setPinConfigState(pushPull);

    // A project of version 1 is past these steps, so GPIO stays off although two pins have a
    // state.
    ChipConfigUpgrader().upgrade(*m_project, 1);
    EXPECT_FALSE(config("GPIO")->isEnabled());

    ChipConfigUpgrader().enableGpioForConfiguredPins(*m_project);
    ModuleConfig *gpio = config("GPIO");
    EXPECT_TRUE(gpio->isEnabled());
    // PB7 has a state but no signal, so its GPIO signal is switched on and recorded as a departure
    // from the default. PC0 already carries TX and is left out.
    EXPECT_EQ(gpio->getSignalsWithEnableInvertedFromDefault(), NameSet({"PB7"}));
    EXPECT_EQ(names(m_project->getConnectedSignals(pinNamed("PB7"))), Names({"PB7"}));
    EXPECT_EQ(names(m_project->getConnectedSignals(pinNamed("PC0"))), Names({"TX"}));
}

TEST_F(ProjectModelTest, GpioUpgradeOfAPinWithoutGpioSignalRaisesTheCatalogueError)
{
    // No signal reaches VDD_0, so the step looks for a GPIO signal of that name. There is none,
    // and the lookup's error passes through the upgrade unchanged.
    m_project->getPinConfig(pinNamed("VDD_0"))->setPinConfigState(PinConfigState::getByKey("4-2"));
    try {
        ChipConfigUpgrader().upgrade(*m_project, 0);
        FAIL() << "no error";
    } catch (const util::IllegalArgumentException &e) {
        EXPECT_STREQ(e.what(), "IllegalArgumentException: No signal by name VDD_0 in module GPIO part UVK32CP210F32");
    }
}

} // namespace
