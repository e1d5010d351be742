// The routing snapshot of a project and the unconnected signal names of a module configuration.

#include "project_catalogue.h"

#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/projectfileaccess_p.h"
#include "util/exceptions.h"

#include <gc/gc.h>
#include <gc/gc_cpp.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace chip_config;
using project_catalogue::names;
using project_catalogue::pinNamed;

namespace {

// Each case gets a new project on the shared catalogue part, so changes to module configurations
// do not carry over from one case to the next.
class AllConnectionsTest : public ::testing::Test
{
protected:
    // CMU and DBG are switched off because they start enabled in a new project. After this no
    // module is enabled, which the first case depends on, and each case enables just what it
    // needs.
    void SetUp() override
    {
        m_part = project_catalogue::part();
        m_project = std::make_unique<ChipConfig>("Routing", m_part);
        config("CMU")->setEnabled(false);
        config("DBG")->setEnabled(false);
    }

    ModuleConfig *config(const char *moduleName) { return m_project->getModuleConfig(std::string(moduleName)); }
    Signal *signal(const char *moduleName, const char *signalName)
    {
        return m_part->getModule(moduleName)->getSignal(signalName);
    }
    // Fills the collected heap with garbage after a collection, so that freed lists get reused.
    static void collectAndChurn()
    {
        GC_gcollect();
        for (int i = 0; i < 2000; ++i) {
            // Each list holds 16 null pointers. If a list of a snapshot had been freed too early,
            // its memory could be handed out here, and names() would meet nulls instead of the
            // expected signals.
            auto *garbage = new (GC) util::GcList<Signal>(16, nullptr);
            (void)garbage;
        }
        GC_gcollect();
    }

    // Belongs to the global Storage, not to the fixture.
    Part *m_part = nullptr;
    std::unique_ptr<ChipConfig> m_project;
};

using Names = std::vector<std::string>;

TEST_F(AllConnectionsTest, NothingEnabledGivesNoPinsAndTheSharedEmptyList)
{
    const AllConnections connections(m_project.get());
    for (Module *module : m_part->getModules()) {
        for (Signal *s : module->getSignals())
            EXPECT_EQ(connections.getPartPin(s), nullptr) << s->getFullName();
    }
    for (PartPin *partPin : m_part->getPartPins()) {
        // The address is compared, not just emptiness: a pin without signals must give the one
        // shared list instead of a new empty one.
        EXPECT_EQ(&connections.getSignals(partPin), &AllConnections::NO_SIGNALS);
    }
    EXPECT_TRUE(AllConnections::NO_SIGNALS.empty());
    // Null is a valid argument for both lookups and is answered like something unconnected.
    EXPECT_EQ(connections.getPartPin(nullptr), nullptr);
    EXPECT_EQ(&connections.getSignals(nullptr), &AllConnections::NO_SIGNALS);
}

TEST_F(AllConnectionsTest, SignalsOfEnabledModulesLandOnTheirPinsInProjectOrder)
{
    config("TIMER0")->setEnabled(true);
    config("I2C0")->setEnabled(true);
    config("USART1")->setEnabled(true);
    config("USART1")->setSignalEnabled(signal("USART1", "RX"), false);
    // WDOG has no pin configuration at all. An enabled module of that kind must be passed over,
    // unlike a selected location that the module lacks, which makes the constructor throw.
    config("WDOG")->setEnabled(true);
    config("DMA")->setEnabled(true);

    const AllConnections connections(m_project.get());
    // PA0 carries SDA of I2C0 and CC0 of TIMER0; I2C0 comes first in the project's list.
    EXPECT_EQ(names(connections.getSignals(pinNamed("PA0"))), Names({"SDA", "CC0"}));
    EXPECT_EQ(connections.getPartPin(signal("I2C0", "SDA")), pinNamed("PA0"));
    EXPECT_EQ(connections.getPartPin(signal("TIMER0", "CC2")), pinNamed("PA2"));
    EXPECT_EQ(connections.getPartPin(signal("USART1", "TX")), pinNamed("PC0"));
    // A disabled signal of an enabled module and any signal of a disabled module are not in use.
    EXPECT_EQ(connections.getPartPin(signal("USART1", "RX")), nullptr);
    EXPECT_EQ(&connections.getSignals(pinNamed("PC1")), &AllConnections::NO_SIGNALS);
    EXPECT_EQ(connections.getPartPin(signal("LETIMER0", "OUT0")), nullptr);
    EXPECT_EQ(&connections.getSignals(pinNamed("PD6")), &AllConnections::NO_SIGNALS);
}

TEST_F(AllConnectionsTest, EnabledGpioModulePutsItsSignalsOnPinsOfTheSameName)
{
    ModuleConfig *gpio = config("GPIO");
    gpio->setEnabled(true);
    // Enabling the GPIO module is not enough: its signals are enabled one by one, and PA0, left
    // alone here, stays without a pin.
    gpio->setSignalEnabled(signal("GPIO", "PB7"), true);
    gpio->setSignalEnabled(signal("GPIO", "PF2"), true);
    const AllConnections connections(m_project.get());
    EXPECT_EQ(connections.getPartPin(signal("GPIO", "PB7")), pinNamed("PB7"));
    EXPECT_EQ(names(connections.getSignals(pinNamed("PF2"))), Names({"PF2"}));
    EXPECT_EQ(connections.getPartPin(signal("GPIO", "PA0")), nullptr);
}

TEST_F(AllConnectionsTest, ListsStayIntactAcrossCollectionsAndOutliveTheSnapshot)
{
    config("TIMER0")->setEnabled(true);
    config("I2C0")->setEnabled(true);
    const util::GcList<Signal> *kept = nullptr;
    {
        const AllConnections connections(m_project.get());
        collectAndChurn();
        EXPECT_EQ(names(connections.getSignals(pinNamed("PA0"))), Names({"SDA", "CC0"}));
        EXPECT_EQ(names(connections.getSignals(pinNamed("PA1"))), Names({"SCL", "CC1"}));
        EXPECT_EQ(names(connections.getSignals(pinNamed("PA2"))), Names({"CC2"}));
        // Keeps the address of the list itself, not a copy. After the block the snapshot is
        // destroyed and this local pointer, which the collector finds on the stack, is what still
        // holds the list.
        kept = &connections.getSignals(pinNamed("PA0"));
    }
    collectAndChurn();
    EXPECT_EQ(names(*kept), Names({"SDA", "CC0"}));
}

TEST_F(AllConnectionsTest, SnapshotOnTheHeapKeepsItsListsAcrossCollections)
{
    config("I2C0")->setEnabled(true);
    std::optional<AllConnections> connections;
    // The snapshot is built directly in the optional's own storage, and its lists must survive the
    // collections from there as well.
    connections.emplace(m_project.get());
    collectAndChurn();
    EXPECT_EQ(names(connections->getSignals(pinNamed("PA1"))), Names({"SCL"}));
    // The snapshot does not follow later changes of the project.
    config("I2C0")->setEnabled(false);
    EXPECT_EQ(connections->getPartPin(signal("I2C0", "SCL")), pinNamed("PA1"));
}

TEST_F(AllConnectionsTest, SelectedLocationMissingFromTheModuleRaises)
{
    config("USART1")->setEnabled(true);
    // The location number is written directly because setPinConfiguration() takes a
    // PinConfiguration object and so cannot express a value the module lacks. The number is
    // resolved, and refused, only when the snapshot is built.
    ProjectFileAccess::setLocationValue(*config("USART1"), 7);
    try {
        const AllConnections connections(m_project.get());
        FAIL() << "no error";
    } catch (const util::IllegalArgumentException &e) {
        EXPECT_STREQ(e.what(), "IllegalArgumentException: No PinConfiguration with location value 7 for module USART1");
    }
}

TEST_F(AllConnectionsTest, UnconnectedSignalNamesAreTheListedSignalsWithoutPin)
{
    ModuleConfig *usart = config("USART1");
    // At its default location every signal that USART1 lists has a pin, so the set is empty.
    EXPECT_TRUE(unconnectedSignalNames(usart).isEmpty());
    // Location 2 lists CLK without a pin and does not list CS.
    usart->setPinConfiguration(m_part->getModule("USART1")->getPinConfiguration(2));
    EXPECT_EQ(unconnectedSignalNames(usart), QSet<QString>({QStringLiteral("CLK")}));
    // I2C0 location 1 lists nothing.
    config("I2C0")->setPinConfiguration(m_part->getModule("I2C0")->getPinConfiguration(1));
    EXPECT_TRUE(unconnectedSignalNames(config("I2C0")).isEmpty());
    // A location that lists nothing gives an empty set, but a module without any location is an
    // error of the caller and throws.
    try {
        unconnectedSignalNames(config("WDOG"));
        FAIL() << "no error";
    } catch (const util::IllegalStateException &e) {
        EXPECT_STREQ(e.what(), "IllegalStateException: There are no pin configurations for module WDOG");
    }
}

} // namespace
