/*
 * Builds the C text that starts the clocks, as a container of fixed text blocks chosen by which
 * modules are enabled. The high-frequency part comes first, then one of three low-frequency
 * outcomes: LFXO, LFRCO or just a note. In the first two, the LFA and LFB selections are added
 * only when an enabled module names that branch as its clock source. Custom logic code of an
 * oscillator goes ahead of the block that starts it.
 */
#include "raduvore/codegen/clockcodegenerator.h"

#include "raduvore/ccode/ccodecontainer.h"
#include "raduvore/ccode/chardcode.h"
#include "raduvore/logic/framework/customlogic.h"
#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/model/module.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"

namespace chip_config {

namespace {

// The wait loop stands between the enable and the select command, so that HFCLK moves to HFXO only
// once that oscillator reports ready.
const char hfxoSwitchOver[] =
    "/* Enable HFXO as high frequency clock, HFCLK (depending on external oscillator this will probably be 32MHz) */\n"
    "CMU->OSCENCMD = CMU_OSCENCMD_HFXOEN;\n"
    "while (!(CMU->STATUS & CMU_STATUS_HFXORDY)) ;\n"
    "CMU->CMD = CMU_CMD_HFCLKSEL_HFXO;\n";

const char hfrcoNote[] = "/* Using HFRCO at 14MHz as high frequency clock, HFCLK */\n";

const char lfxoEnable[] = "/* Enable LE clock and LFXO oscillator */\n"
                          "CMU->HFCORECLKEN0 |= CMU_HFCORECLKEN0_LE;\n"
                          "CMU->OSCENCMD |= CMU_OSCENCMD_LFXOEN;\n"
                          "/* Wait until LFXO ready */\n"
                          "/* Note that this could be done more energy friendly with an interrupt in EM1 */\n"
                          "while (!(CMU->STATUS & CMU_STATUS_LFXORDY)) ;\n";

// The mask clears only the LFA field before the new source is set, so a selection already made for
// LFB in the same register survives.
const char lfxoForLfa[] = "/* Select LFXO as clock source for LFACLK */\n"
                          "CMU->LFCLKSEL = (CMU->LFCLKSEL & ~_CMU_LFCLKSEL_LFA_MASK) | CMU_LFCLKSEL_LFA_LFXO;\n";

const char lfxoForLfb[] = "/* Select LFXO as clock source for LFBCLK */\n"
                          "CMU->LFCLKSEL = (CMU->LFCLKSEL & ~_CMU_LFCLKSEL_LFB_MASK) | CMU_LFCLKSEL_LFB_LFXO;\n";

const char lfrcoEnable[] = "/* Enable LE clock and LFRCO oscillator */\n"
                           "CMU->HFCORECLKEN0 |= CMU_HFCORECLKEN0_LE;\n"
                           "CMU->OSCENCMD |= CMU_OSCENCMD_LFRCOEN;\n"
                           "/* Wait until LFRCO ready */\n"
                           "/* Note that this could be done more energy friendly with an interrupt in EM1 */\n"
                           "while (!(CMU->STATUS & CMU_STATUS_LFRCORDY)) ;\n";

const char lfrcoForLfa[] = "/* Select LFRCO as clock source for LFACLK */\n"
                           "CMU->LFCLKSEL = (CMU->LFCLKSEL & ~_CMU_LFCLKSEL_LFA_MASK) | CMU_LFCLKSEL_LFA_LFRCO;\n";

const char lfrcoForLfb[] = "/* Select LFRCO as clock source for LFBCLK */\n"
                           "CMU->LFCLKSEL = (CMU->LFCLKSEL & ~_CMU_LFCLKSEL_LFB_MASK) | CMU_LFCLKSEL_LFB_LFRCO;\n";

const char noLowEnergyClock[] = "/* No LE clock source selected */\n";

} // namespace

CCodeContainer *ClockCodeGenerator::generate(const ChipConfig *chipConfig) const
{
    auto *section = new CCodeContainer;

    if (isModuleEnabled(chipConfig, "HFXO")) {
        addLogicCode(section, chipConfig, "HFXO");
        section->add(new CHardCode(hfxoSwitchOver));
    } else {
        section->add(new CHardCode(hfrcoNote));
    }

    // An enabled LFXO is started even if no module uses LFA or LFB, whereas the LFRCO in the next
    // branch is started only on demand.
    if (isModuleEnabled(chipConfig, "LFXO")) {
        addLogicCode(section, chipConfig, "LFXO");
        section->add(new CHardCode(lfxoEnable));
        if (usesClockSource("LFA", chipConfig))
            section->add(new CHardCode(lfxoForLfa));
        if (usesClockSource("LFB", chipConfig))
            section->add(new CHardCode(lfxoForLfb));
    } else if (usesLowEnergyClock(chipConfig)) {
        // Reached with LFXO off and at least one enabled low-energy module. If no enabled module
        // names LFA or LFB, the oscillator is started but neither branch is selected.
        section->add(new CHardCode(lfrcoEnable));
        if (usesClockSource("LFA", chipConfig))
            section->add(new CHardCode(lfrcoForLfa));
        if (usesClockSource("LFB", chipConfig))
            section->add(new CHardCode(lfrcoForLfb));
    } else {
        section->add(new CHardCode(noLowEnergyClock));
    }
    return section;
}

void ClockCodeGenerator::addLogicCode(CCodeContainer *section, const ChipConfig *chipConfig, const char *moduleName)
{
    // A module without logic adds nothing, so the section gets no null child from a missing logic
    // object.
    if (CustomLogic *logic = customLogicFor(nullptr, chipConfig->getModuleConfig(moduleName)))
        section->add(logic->generateCode());
}

bool ClockCodeGenerator::isModuleEnabled(const ChipConfig *chipConfig, const char *moduleName)
{
    // The name must be one for which getModuleConfig yields a config, because the result is used
    // directly.
    return chipConfig->getModuleConfig(moduleName)->isEnabled();
}

bool ClockCodeGenerator::usesClockSource(const char *clockSource, const ChipConfig *chipConfig)
{
    // Only enabled modules count: a disabled module that names LFA does not cause the LFA
    // selection to be emitted.
    for (const ModuleConfig *config : chipConfig->getEnabledModuleConfigs()) {
        if (config->getModule()->getClockSource() == clockSource)
            return true;
    }
    return false;
}

bool ClockCodeGenerator::usesLowEnergyClock(const ChipConfig *chipConfig)
{
    for (const ModuleConfig *config : chipConfig->getEnabledModuleConfigs()) {
        if (config->getModule()->isLowEnergy())
            return true;
    }
    return false;
}

} // namespace chip_config
