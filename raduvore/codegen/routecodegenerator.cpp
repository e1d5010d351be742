/*
 * Generates the code that connects enabled modules to pins. generate sorts these modules by name,
 * appends the block generateModule makes for each and ends with the debug switch-off. Within a
 * block the clock enable comes first, because the register writes after it need a clocked module;
 * custom logic, the location write and the pin enables follow. EBI differs in that one statement
 * is built from the whole set of its enabled signals.
 */
#include "raduvore/codegen/routecodegenerator.h"

#include "raduvore/ccode/cassignment.h"
#include "raduvore/ccode/cbitfieldliteral.h"
#include "raduvore/ccode/ccodecontainer.h"
#include "raduvore/ccode/chardcode.h"
#include "raduvore/ccode/cregister.h"
#include "raduvore/ccode/cstruct.h"
#include "raduvore/logic/framework/customlogic.h"
#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "util/hasname.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

namespace chip_config {

namespace {

// These two modules are routed through the ROUTE register of GPIO, so both the register block and
// the constant prefix change for them.
bool isGpioRouted(const std::string &moduleName) { return moduleName == "DBG" || moduleName == "ETM"; }

std::string typeWord(const Module *module)
{
    // Constants are named after the type, registers after the instance: a module USART1 of type
    // USART writes USART_ROUTE_ constants to USART1->ROUTE.
    return isGpioRouted(module->getName()) ? std::string("GPIO") : module->getType();
}

std::string locationPrefix(const std::string &moduleName, const std::string &type)
{
    if (moduleName == "DBG")
        return type + "_ROUTE_SWLOCATION_";
    if (moduleName == "ETM")
        return type + "_ROUTE_ETMLOCATION_";
    return type + "_ROUTE_LOCATION_";
}

bool hasNoPinEnable(const std::string &moduleName)
{
    // The compare call is a prefix test, so PCNT0 and PCNT1 both match; a name shorter than four
    // characters just compares unequal.
    return moduleName == "LCD" || moduleName.compare(0, 4, "PCNT") == 0;
}

std::string joined(const std::vector<std::string> &parts, const char *separator)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += separator;
        text += parts[i];
    }
    return text;
}

// The pin-enable statement of a module's enabled signals, or null when no signal needs one.
CCode *pinEnableStatement(const ModuleConfig *config, CRegister *route, const std::string &type)
{
    const Module *module = config->getModule();
    std::vector<std::string> bits;
    std::vector<std::string> names;
    for (const Signal *signal : config->getEnabledSignals()) {
        if (signal->getType() == Signal::ANALOG)
            continue;
        std::string name = signal->getName();
        // The serial wire pins are already enabled after reset, so no set is emitted for them;
        // generateDebugDisable clears them when DBG is off.
        if (module->isDebug() && (name == "SWDIO" || name == "SWCLK"))
            continue;
        // The constants use other names than the signals here: CLK0 becomes CMU_ROUTE_CLKOUT0PEN,
        // and the statement's comment shows CLKOUT0 as well.
        if (module->getName() == "CMU") {
            if (name == "CLK0")
                name = "CLKOUT0";
            else if (name == "CLK1")
                name = "CLKOUT1";
        }
        std::string bit = type + "_ROUTE_" + name + "PEN";
        // The general pattern does not fit this one constant. Only the bit is replaced, so the
        // comment still lists the signal as OUT.
        if (bit == "ACMP_ROUTE_OUTPEN")
            bit = "ACMP_ROUTE_ACMPPEN";
        bits.push_back(bit);
        names.push_back(name);
    }
    if (bits.empty())
        return nullptr;
    // For TX and RX of USART1 this gives "USART1->ROUTE |= USART_ROUTE_TXPEN |
    // USART_ROUTE_RXPEN;".
    auto *statement = new CHardCode(route->getPathText() + " |= " + joined(bits, " | ") + ";");
    statement->m_comment = (names.size() == 1 ? "Enable signal " : "Enable signals ") + joined(names, ", ");
    return statement;
}

} // namespace

CCode *RouteCodeGenerator::generate(const ChipConfig *chipConfig) const
{
    auto *routing = new CCodeContainer;
    util::GcList<ModuleConfig> enabled = chipConfig->getEnabledModuleConfigs();
    // Sorting by name makes the output independent of the order in which the configuration lists
    // its modules.
    std::stable_sort(enabled.begin(), enabled.end(),
                     [](const ModuleConfig *a, const ModuleConfig *b) { return util::hasNameLessThan(a, b); });
    for (ModuleConfig *config : enabled)
        routing->add(generateModule(config));
    routing->add(generateDebugDisable(chipConfig));
    return routing;
}

CCode *RouteCodeGenerator::generateModule(ModuleConfig *config) const
{
    auto *block = new CCodeContainer;
    const Module *module = config->getModule();
    const std::string &name = module->getName();
    if (isSkippedModule(name))
        return block;

    if (config->isEnabled() && !module->isEnabledAtStartup() && module->getClockEnableBit()) {
        auto *clock = new CHardCode("CMU_ClockEnable(cmuClock_" + name + ", true);");
        // The header name travels with the node, so it is recorded only where the clock call is
        // really emitted.
        clock->m_includes.push_back("qx_cmu.h");
        clock->m_comment = "Enable clock for " + name;
        block->add(clock);
    }

    if (CustomLogic *logic = customLogicFor(nullptr, config))
        block->add(logic->generateCode());

    const std::string type = typeWord(module);
    auto *route = new CRegister("ROUTE");
    route->setParent(new CStruct(isGpioRouted(name) ? std::string("GPIO") : name));

    const int location = config->getLocation();
    // Location 0 produces no write. Location 2 of USART1 stores USART_ROUTE_LOCATION_LOC2 in the
    // location field.
    if (location > 0) {
        const std::string p = locationPrefix(name, type);
        auto *field =
            new CBitFieldLiteral("Route Location", route, CValue("_" + p + "SHIFT"), CValue("_" + p + "MASK"), false);
        block->add(new CAssignment(field, CValue(p + "LOC" + std::to_string(location)), true,
                                   "Module " + name + " is configured to location " + std::to_string(location)));
    }

    if (name == "EBI") {
        block->add(generateEbiRoute(config));
    } else if (!hasNoPinEnable(name)) {
        if (CCode *statement = pinEnableStatement(config, route, type))
            block->add(statement);
    }

    // Counts children, not printed lines: a logic container that prints nothing still brings the
    // blank line.
    if (!block->m_children.empty())
        block->add(CHardCode::NEWLINE);
    return block;
}

bool RouteCodeGenerator::isSkippedModule(const std::string &moduleName)
{
    // The oscillators and GPIO are handled by the clock and GPIO sections, so a block for them
    // here would repeat that work.
    return moduleName == "BOOTLOADER" || moduleName == "LFXO" || moduleName == "HFXO" || moduleName == "GPIO";
}

CCode *RouteCodeGenerator::generateEbiRoute(const ModuleConfig *ebiConfig) const
{
    std::set<std::string> on;
    for (const Signal *signal : ebiConfig->getEnabledSignals())
        on.insert(signal->getName());
    auto has = [&on](const char *name) { return on.count(name) > 0; };

    int low = -1;
    int high = -1;
    // Finds the lowest and highest enabled address line; both stay -1 if there is none. Names are
    // zero-padded, so index 5 is looked up as "A05", which with its terminator just fills the
    // buffer.
    for (int index = 0; index <= 27; ++index) {
        char address[4];
        std::snprintf(address, sizeof address, "A%02d", index);
        if (has(address)) {
            if (low < 0)
                low = index;
            high = index;
        }
    }

    std::vector<std::string> bits;
    if (has("CSTFT"))
        bits.push_back("EBI_ROUTE_CSTFTPEN");
    if (has("DTEN"))
        bits.push_back("EBI_ROUTE_DATAENPEN");
    if (has("HSNC") || has("VSNC") || has("DCLK"))
        bits.push_back("EBI_ROUTE_TFTPEN");
    // The constant names a count of lines, one more than the highest index and at least 5: A09 as
    // highest gives APEN_A10, A02 gives APEN_A5.
    if (high >= 0)
        bits.push_back("EBI_ROUTE_APEN_A" + std::to_string(std::max(high + 1, 5)));
    // The lower bound is rounded down to a multiple of eight so that the lowest used line stays
    // included: 13 & ~7 is 8, giving ALB_A8. Below 8 the result would be 0, and no bound is
    // written.
    if (low > 7)
        bits.push_back("EBI_ROUTE_ALB_A" + std::to_string(low & ~7));
    if (has("NANDREn") || has("NANDWEn"))
        bits.push_back("EBI_ROUTE_NANDPEN");
    if (has("BL0") || has("BL1"))
        bits.push_back("EBI_ROUTE_BLPEN");
    if (has("ARDY"))
        bits.push_back("EBI_ROUTE_ARDYPEN");
    if (has("ALE"))
        bits.push_back("EBI_ROUTE_ALEPEN");
    for (const char *cs : {"CS3", "CS2", "CS1", "CS0"}) {
        if (has(cs))
            bits.push_back(std::string("EBI_ROUTE_") + cs + "PEN");
    }
    // Added without a condition, so the joined list cannot be empty and the statement stays valid
    // C even with no signal enabled.
    bits.push_back("EBI_ROUTE_EBIPEN");

    auto *statement = new CHardCode("EBI->ROUTE |= " + joined(bits, " | ") + ";");
    statement->m_comment = "EBI I/O routing";
    return statement;
}

CCode *RouteCodeGenerator::generateDebugDisable(const ChipConfig *chipConfig) const
{
    auto *container = new CCodeContainer;
    // An enabled DBG yields an empty container instead of null, which lets generate add the result
    // unconditionally.
    if (chipConfig->getModuleConfig("DBG")->isEnabled())
        return container;
    // Clears just these two bits, so what an ETM block wrote to GPIO->ROUTE earlier is kept.
    auto *statement = new CHardCode("GPIO->ROUTE &= ~(GPIO_ROUTE_SWDIOPEN | GPIO_ROUTE_SWCLKPEN);");
    statement->m_comment =
        "Disabling DBG interface. Warning: The chip may be hard to get in touch with.\n"
        "It may be necessary to use the \"unlock\" feature in quillon Zirodiriz to access the debug interface again.";
    container->add(statement);
    return container;
}

} // namespace chip_config
