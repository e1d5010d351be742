/*
 * Builds a small catalogue in memory and hands out projects on its two parts, so that generator
 * tests do not depend on the real catalogue files. The catalogue is made on first use and shared
 * by all projects, while what a test switches on is set through the project's own module
 * configurations. A test makes a project, calls enable() for the modules it wants, runs a
 * generator and turns the resulting tree into text with printed(). installFakeLogics() swaps in
 * module logics with short, fixed output.
 */
#include "codegen_fixture.h"

#include "catalogue_fixture.h"
#include "raduvore/ccode/cfunctioncall.h"
#include "raduvore/ccode/chardcode.h"
#include "raduvore/logic/framework/customlogic.h"
#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/part.h"
#include "raduvore/model/pinconfiguration.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/storage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

using namespace chip_config;
using namespace catalogue_fixture;

namespace codegen_fixture {

namespace {

StorageDto catalogue()
{
    std::vector<std::string> pinNames = qfn32PinNames();
    pinNames[17] = "PD8"; // pin 18
    PartDto dto = catalogue_fixture::part("UVK32KP890F128", "QFN32", pinNames);
    // Adds a copy, so a module must be complete before it is passed in, and the caller can go on
    // using its own; cmu is used again for the second part.
    auto add = [&dto](const ModuleDto &m) { *dto.add_module() = m; };

    ModuleDto cmu = module("CMU", {signal("CLK0", 0, false), signal("CLK1", 0, false)},
                           {location(0, {{"CLK0", 1}, {"CLK1", 2}}), location(1, {{"CLK0", 27}, {"CLK1", 28}})});
    // The CMU has no enable of its own and counts as enabled from the start.
    cmu.set_has_enable(false);
    cmu.set_enabled_at_startup(true);
    add(cmu);

    // Only SWO moves between the two locations, from pin 26 to pin 13; SWCLK and SWDIO stay on 24
    // and 25. The module is on at startup, so a test has to disable it explicitly to see that
    // case.
    ModuleDto dbg =
        module("DBG", {signal("SWCLK", 0, true, true), signal("SWDIO", 0, true, true), signal("SWO", 0, false)},
               {location(0, {{"SWCLK", 24}, {"SWDIO", 25}, {"SWO", 26}}),
                location(1, {{"SWCLK", 24}, {"SWDIO", 25}, {"SWO", 13}})});
    dbg.set_enabled_at_startup(true);
    add(dbg);

    add(module("HFXO", {signal("N", 1), signal("P", 1)}, {location(0, {{"N", 27}, {"P", 28}})}));
    add(module("LFXO", {signal("N", 1), signal("P", 1)}, {location(0, {{"N", 22}, {"P", 23}})}));

    add(clocked(module("TIMER0", {signal("CC0", 0, false)}, {location(0, {{"CC0", 1}}), location(1, {{"CC0", 2}})}),
                "HFPER", "HFPERCLKEN0", "TIMER0"));

    // USART10 is there for its two-digit number, which sorts before USART2 when names are compared
    // as plain text.
    for (const char *name : {"USART1", "USART2", "USART10"}) {
        // TX and RX are on by default, CLK and CS are off. Location 2 puts both TX and CS on pin
        // 18, so enabling the two together makes them share a pin.
        ModuleDto usart =
            clocked(module(name,
                           {signal("TX", 0, true, false, "PUSHPULL"), signal("RX", 0, true, false, "INPUT"),
                            signal("CLK", 0, false), signal("CS", 0, false)},
                           {location(0, {{"TX", 5}, {"RX", 6}, {"CLK", 7}, {"CS", 8}}),
                            location(1, {{"TX", 2}, {"RX", 3}, {"CLK", 9}, {"CS", 10}}),
                            location(2, {{"TX", 18}, {"RX", 19}, {"CLK", 20}, {"CS", 18}})}),
                    "HFPER", "HFPERCLKEN0", name);
        // Adding 5 to the pointer skips the letters "USART", so "USART10" becomes "US10".
        usart.set_short_name(std::string("US") + (name + 5));
        add(usart);
    }

    // The channels keep pins 9 and 10 at both locations; only OUT moves, from 21 to 22.
    add(clocked(module("ACMP0", {signal("OUT", 0, false), signal("CH0", 1), signal("CH1", 1)},
                       {location(0, {{"OUT", 21}, {"CH0", 9}, {"CH1", 10}}),
                        location(1, {{"OUT", 22}, {"CH0", 9}, {"CH1", 10}})}),
                "HFPER", "HFPERCLKEN0", "ACMP0"));

    // The external bus: every signal on some pin at location 0, all off by default.
    ModuleDto ebi = clocked(module("EBI", {}), "HFCORE", "HFCORECLKEN0", "EBI");
    // The pointer stays owned by ebi and remains valid while signals are added, since those go
    // into a different field.
    PinConfigurationDto *ebiLocation = ebi.add_configuration();
    ebiLocation->set_location_value(0);
    std::vector<std::string> ebiSignals;
    for (int i = 0; i <= 27; ++i) {
        // Room for "A", two digits and the terminator, which is enough as long as the index stays
        // below 100.
        char name[4];
        std::snprintf(name, sizeof name, "A%02d", i);
        ebiSignals.push_back(name);
    }
    for (const char *name : {"CSTFT", "DTEN", "HSNC", "VSNC", "DCLK", "NANDREn", "NANDWEn", "BL0", "BL1", "ARDY", "ALE",
                             "CS0", "CS1", "CS2", "CS3", "AD00", "WEn", "REn"})
        ebiSignals.push_back(name);
    // There are 46 signals for 32 pins, so the count wraps: after pin 32 comes 32 % 32 + 1 = 1.
    // A00 and DCLK therefore share pin 1, and pins 1 to 14 carry two signals each.
    int pin = 1;
    for (const std::string &name : ebiSignals) {
        *ebi.add_signal() = signal(name, 0, false);
        PinConnectionDto *connection = ebiLocation->add_connection();
        connection->set_signal_name(name);
        connection->set_pin_number(pin);
        pin = pin % 32 + 1;
    }
    add(ebi);

    // The locations are 0 and 2 with no 1 between them, so a location value cannot be used as an
    // index into the list.
    add(module("ETM", {signal("TCLK", 0, false), signal("TD0", 0, false)},
               {location(0, {{"TCLK", 1}, {"TD0", 2}}), location(2, {{"TCLK", 27}, {"TD0", 28}})}));
    add(clocked(module("PCNT0", {signal("S0IN", 0, false)}, {location(0, {{"S0IN", 1}}), location(1, {{"S0IN", 2}})}),
                "LFA", "PCNTCTRL", "PCNT0"));
    add(clocked(module("LCD", {signal("COM0", 2, false)}, {location(0, {{"COM0", 1}}), location(1, {{"COM0", 2}})}),
                "LFA", "LFACLKEN0", "LCD"));
    add(clocked(module("LETIMER0", {signal("OUT0", 0, false)}, {location(0, {{"OUT0", 1}})}), "LFA", "LFACLKEN0",
                "LETIMER0"));
    add(clocked(module("LEUART0", {signal("TX", 0, false)}, {location(0, {{"TX", 1}})}), "LFB", "LFBCLKEN0",
                "LEUART0"));

    // Both parts name QFN32, so the one package added below serves them both.
    StorageDto storage;
    *storage.add_part() = dto;
    // A part of an override file that lacks the oscillator and debug modules.
    PartDto bare = catalogue_fixture::part("UVK32KP100F8", "QFN32", pinNames);
    *bare.add_module() = cmu;
    *storage.add_part() = bare;
    *storage.add_package() = package("QFN32", 32);
    return storage;
}

// Stands in for a module's logic with output that depends only on the module's name and type, so
// expected texts stay short.
class FakeLogic : public CustomLogic
{
public:
    FakeLogic(CustomLogicDelegate *delegate, ModuleConfig *config, bool setupFunction) :
        CustomLogic(delegate, config), m_setupFunction(setupFunction)
    {}

    CCode *generateCode() override
    {
        const std::string name = m_moduleConfig->getModule()->getName();
        if (!m_setupFunction)
            return new CHardCode("/* " + name + " setup */");
        auto *definition =
            new CHardCode("/**************************************************************************//**\n"
                          " * @brief Initializes " +
                          name +
                          ".\n * @note This function was autogenerated by quillon Tools.\n"
                          " *****************************************************************************/\n"
                          "void " +
                          name + "_setup(void)\n{\n}\n");
        // The call's text goes where the node stands, while the definition is printed ahead of the
        // body in whole-file output. The comment is part of the call's text, so it is split at the
        // line feed and indented with it.
        auto *call =
            new CFunctionCall("/* Custom initialization for " + name + " */\n" + name + "_setup();", definition);
        std::string type = m_moduleConfig->getModule()->getType();
        // tolower is undefined for negative values other than EOF, so the character is taken as
        // unsigned first.
        std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        // The include has to sit on the call, because includes set on a definition do not reach
        // the output.
        call->m_includes.push_back("qx_" + type + ".h");
        return call;
    }

private:
    bool m_setupFunction;
};

// USART and ACMP types are matched by prefix and the oscillators by their full name. Types shorter
// than the prefix are fine, as compare() cuts the length to what is there. The null result means
// that the module has no logic.
CustomLogic *fakeFactory(CustomLogicDelegate *delegate, ModuleConfig *config)
{
    const std::string type = config->getModule()->getType();
    if (type.compare(0, 5, "USART") == 0 || type.compare(0, 4, "ACMP") == 0)
        return new FakeLogic(delegate, config, true);
    if (type == "HFXO" || type == "LFXO")
        return new FakeLogic(delegate, config, false);
    return nullptr;
}

} // namespace

// Built on the first call and never deleted, so parts taken from it stay valid for the rest of the
// process. Tests share it and should not change it.
Storage *storage()
{
    static Storage *catalogueStorage = new Storage(catalogue());
    return catalogueStorage;
}

Part *part() { return storage()->getPart("UVK32KP890F128"); }

ChipConfig *newProject() { return new ChipConfig("test", part()); }

ChipConfig *newBareProject() { return new ChipConfig("bare", storage()->getPart("UVK32KP100F8")); }

void installFakeLogics() { setCustomLogicFactory(&fakeFactory); }

// Level -1 gives the whole file, with includes and function definitions in front. From 0 upwards
// the text is the body alone, indented by two spaces for each level.
std::string printed(const CCode *code, int level)
{
    std::ostringstream out;
    code->print(out, level);
    return out.str();
}

// The listed signals replace the defaults and do not add to them: USART1 with only "TX" turns RX
// off, and an empty list turns everything off. A name that matches no signal is ignored without an
// error, so a misspelt one just leaves the signal off.
void enable(ChipConfig *project, const std::string &moduleName, int location,
            std::initializer_list<const char *> signalNames)
{
    ModuleConfig *config = project->getModuleConfig(moduleName);
    Module *module = config->getModule();
    config->setEnabled(true);
    // A module may have no pin configurations at all, in which case the location argument is not
    // used.
    if (!module->getPinConfigurations().empty())
        config->setPinConfiguration(module->getPinConfiguration(location));
    for (Signal *signal : module->getSignals()) {
        const bool on = std::find_if(signalNames.begin(), signalNames.end(),
                                     [signal](const char *n) { return signal->getName() == n; }) != signalNames.end();
        config->setSignalEnabled(signal, on);
    }
}

} // namespace codegen_fixture
