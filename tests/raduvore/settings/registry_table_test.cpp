// Which module of the built-in parts gets which logic: one row per module that has one.

#include "application.h"
#include "settings_support.h"

#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/logic/framework/logicadaptor.h"
#include "raduvore/logic/modules/acmplogic.h"
#include "raduvore/logic/modules/adclogic.h"
#include "raduvore/logic/modules/customlogiclcd.h"
#include "raduvore/logic/modules/daclogic.h"
#include "raduvore/logic/modules/opamplogic.h"
#include "raduvore/logic/modules/rtclogic.h"
#include "raduvore/logic/modules/usartlogic.h"
#include "raduvore/logic/modules/vcmplogic.h"
#include "raduvore/logic/modules/wdoglogic.h"
#include "raduvore/model/module.h"
#include "raduvore/model/part.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/storage.h"
#include "raduvore/xo/customlogicxo.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

using namespace chip_config;

namespace {

// An application for the editors; the built-in catalogue is the global one.
const testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

// Fetched on each call from within a test, by which time googletest has set up the global
// environments.
Storage *catalogue() { return Storage::getGlobal(); }

// One built-in part per series.
const char *const partNames[] = {"UVK32KP840F32", "UVK32CP840F16", "UVK32MP840F64", "UVK32BP940F512", "UVK32FP940F64"};

// The expectation for one module name: a logic class, plus the parts that are exceptions to it.
struct LogicRow
{
    // Refers to the result of typeid, which lives until the program ends, so the row owns nothing.
    const std::type_info *logic;
    // Parts whose module of this name gets no logic.
    std::set<std::string> withoutLogicOn;
};

// Module name -> the class of its logic (the wrapped one for an adaptor). A module not named here
// has none.
const std::map<std::string, LogicRow> &expectedLogics()
{
    // Built on the first call and then shared. The key is the module's name, so modules with the
    // same logic need a row each, as OPAMP0 to OPAMP2 do. A part listed in the braces turns its
    // row off for that part.
    static const std::map<std::string, LogicRow> rows = {
        {"LCD", {&typeid(CustomLogicLCD), {"UVK32CP840F16", "UVK32MP840F64", "UVK32BP940F512"}}},
        {"OPAMP0", {&typeid(OpampLogic), {}}},
        {"OPAMP1", {&typeid(OpampLogic), {}}},
        {"OPAMP2", {&typeid(OpampLogic), {}}},
        {"DAC0", {&typeid(DacLogic), {}}},
        {"ADC0", {&typeid(AdcLogic), {}}},
        {"ACMP0", {&typeid(AcmpLogic), {}}},
        {"ACMP1", {&typeid(AcmpLogic), {}}},
        {"WDOG", {&typeid(WdogLogic), {}}},
        {"USART0", {&typeid(UsartLogic), {}}},
        {"USART1", {&typeid(UsartLogic), {}}},
        {"USART2", {&typeid(UsartLogic), {}}},
        {"VCMP", {&typeid(VcmpLogic), {}}},
        {"RTC", {&typeid(RtcLogic), {}}},
        {"LFXO", {&typeid(CustomLogicXO), {}}},
        {"HFXO", {&typeid(CustomLogicXO), {}}},
    };
    return rows;
}

const std::type_info *expectedLogic(const std::string &partName, const std::string &moduleName)
{
    const auto row = expectedLogics().find(moduleName);
    // Null stands for two cases: a module without a row, and a part among the row's exceptions.
    // LCD on UVK32CP840F16 gives null, while LCD on UVK32KP840F32 gives CustomLogicLCD.
    if (row == expectedLogics().end() || row->second.withoutLogicOn.count(partName))
        return nullptr;
    return row->second.logic;
}

// The logics of the older family, which the registry hands out without an adaptor.
bool handedOutUnwrapped(const std::type_info *logic)
{
    // The type_info objects are compared, not their addresses, because the language does not
    // promise a single object per type.
    return *logic == typeid(CustomLogicLCD) || *logic == typeid(CustomLogicXO);
}

// The class of the logic, looking through an adaptor; null for no logic.
const std::type_info *logicClass(CustomLogic *logic)
{
    if (!logic)
        return nullptr;
    // Has to come before the plain typeid below, which would report LogicAdaptor for a wrapped
    // logic and hide the class the table names.
    if (auto *adaptor = dynamic_cast<LogicAdaptor *>(logic))
        return &typeid(*adaptor->getLogic());
    // On a dereferenced polymorphic pointer typeid gives the dynamic class. It would throw
    // std::bad_typeid for null, hence the check at the top.
    return &typeid(*logic);
}

// Comparing names rather than pointers makes a failed check print both classes, and lets a missing
// logic be compared like any other result.
std::string className(const std::type_info *type) { return type ? type->name() : "no logic"; }

class BuiltInParts : public testing::TestWithParam<const char *>
{};

TEST_P(BuiltInParts, EveryModuleGetsTheLogicOfItsRow)
{
    Part *part = catalogue()->getPart(GetParam());
    ASSERT_NE(part, nullptr);
    std::unique_ptr<ChipConfig> project(new ChipConfig("table", part));
    for (ModuleConfig *config : project->getModuleConfigs()) {
        const std::string name = config->getModule()->getName();
        SCOPED_TRACE(name);
        const std::type_info *expected = expectedLogic(part->getName(), name);
        settings_support::RecordingDelegate delegate;

        // createCustomLogic() makes a new object that the caller owns. customLogicFor() below
        // returns the one kept for the configuration, which must not be deleted here.
        std::unique_ptr<CustomLogic> created(createCustomLogic(&delegate, config));
        EXPECT_EQ(className(logicClass(created.get())), className(expected));
        if (created) {
            EXPECT_EQ(created->getDelegate(), &delegate);
        }
        // Ends the separate logic before the registry is asked, so the two do not exist side by
        // side for one configuration.
        created.reset();

        CustomLogic *cached = customLogicFor(&delegate, config);
        EXPECT_EQ(className(logicClass(cached)), className(expected));
        if (cached && expected) {
            // The cast yields null for a bare logic, so both sides must agree: LCD and XO logics
            // come without an adaptor, the others inside one.
            EXPECT_EQ(dynamic_cast<LogicAdaptor *>(cached) == nullptr, handedOutUnwrapped(expected));
        }
        // A repeated request has to give the same pointer, or null again for a module without
        // logic.
        EXPECT_EQ(customLogicFor(nullptr, config), cached);
    }
}

// Runs the test once for each name in partNames; without an instantiation a TEST_P body does not
// run.
INSTANTIATE_TEST_SUITE_P(OnePerSeries, BuiltInParts, testing::ValuesIn(partNames));

TEST(BuiltInCatalogue, EveryPartsDacAndOpampsGetTheirLogic)
{
    int met = 0;
    for (Part *part : catalogue()->getParts()) {
        std::unique_ptr<ChipConfig> project(new ChipConfig("every part", part));
        for (ModuleConfig *config : project->getModuleConfigs()) {
            const std::string name = config->getModule()->getName();
            // Comparing the first five characters lets OPAMP0, OPAMP1 and so on through. The rows
            // of these modules have no exceptions, so expectedLogic() also holds for parts outside
            // partNames; the LCD row lists its exceptions by full part name.
            if (name != "DAC0" && name.compare(0, 5, "OPAMP") != 0)
                continue;
            SCOPED_TRACE(part->getName() + " " + name);
            ++met;
            std::unique_ptr<CustomLogic> created(createCustomLogic(nullptr, config));
            EXPECT_EQ(className(logicClass(created.get())), className(expectedLogic(part->getName(), name)));
        }
    }
    // Without this check the test would pass having compared nothing, for instance with an empty
    // catalogue.
    EXPECT_GT(met, 0);
}

} // namespace
