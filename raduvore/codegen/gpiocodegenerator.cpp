/*
 * Turns pin configurations into register writes that set the mode of GPIO pins and, where needed,
 * their output level. generate sorts the pins, asks generatePin for the code of each and keeps the
 * non-empty results; if there are some, the GPIO clock enable goes in front of them. The state of
 * a pin is its own setting or, without one, is derived from the signals routed to it.
 */
#include "raduvore/codegen/gpiocodegenerator.h"

#include "raduvore/ccode/cassignment.h"
#include "raduvore/ccode/cbitfieldliteral.h"
#include "raduvore/ccode/ccodecontainer.h"
#include "raduvore/ccode/chardcode.h"
#include "raduvore/ccode/cregister.h"
#include "raduvore/ccode/cstruct.h"
#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfigstate.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/pinconfig.h"

#include <algorithm>
#include <string>

namespace chip_config {

namespace {

CAssignment *gpioClockEnable()
{
    const std::string name = "CMU_HFPERCLKEN0_GPIO";
    // The register has no parent here, so its name carries the full access text. The shift and
    // mask names become _CMU_HFPERCLKEN0_GPIO_SHIFT and _CMU_HFPERCLKEN0_GPIO_MASK.
    auto *field = new CBitFieldLiteral(name, new CRegister("CMU->HFPERCLKEN0"), CValue("_" + name + "_SHIFT"),
                                       CValue("_" + name + "_MASK"), true);
    return new CAssignment(field, CValue("CMU_HFPERCLKEN0_GPIO"), true, "Enable GPIO clock");
}

// A routed output that must start high: any "TX", or the "CS" of a USART.
bool avoidsFalseStart(const Signal *signal)
{
    const std::string &name = signal->getName();
    return name == "TX" || (name == "CS" && signal->getModule()->getType() == "USART");
}

} // namespace

CCodeContainer *GpioCodeGenerator::generate(const ChipConfig *chipConfig, const AllConnections *connections) const
{
    // Sorts a copy, which leaves the order inside the configuration alone; the stable sort keeps
    // pins that compare equal in their original order.
    util::GcList<PinConfig> pinConfigs(chipConfig->getPinConfigs().begin(), chipConfig->getPinConfigs().end());
    std::stable_sort(pinConfigs.begin(), pinConfigs.end(), pinConfigLessThan);

    auto *pins = new CCodeContainer;
    for (const PinConfig *pinConfig : pinConfigs) {
        CCodeContainer *pinCode = generatePin(pinConfig, connections);
        if (!pinCode->m_children.empty())
            pins->add(pinCode);
    }
    // Without pin code the empty container is returned as it is, so neither the clock enable nor
    // blank lines are printed.
    if (pins->m_children.empty())
        return pins;

    auto *section = new CCodeContainer;
    // The clock enable must precede the pin writes, because a peripheral without its clock does
    // not take register writes.
    section->add(gpioClockEnable());
    section->add(CHardCode::NEWLINE);
    section->add(pins);
    section->add(CHardCode::NEWLINE);
    return section;
}

CCodeContainer *GpioCodeGenerator::generatePin(const PinConfig *pinConfig, const AllConnections *connections) const
{
    auto *code = new CCodeContainer;
    const PartPin *pin = pinConfig->getPartPin();
    if (!pin->isGpio())
        return code;

    const AllConnections::SignalList &pinSignals = connections->getSignals(pin);
    const PinConfigState *state = pinConfig->getPinConfigState();
    if (!state)
        state = PinConfigState::getDefaultForSignals(pinSignals);
    // States are compared by address, so this test relies on the default being one shared object.
    if (state == PinConfigState::getDefault())
        return code;

    auto *block = new CStruct("GPIO");
    const std::string port = std::to_string(pin->getPort());
    const int index = pin->getPinIndex();
    const std::string prefix = "P[" + port + "].";

    const Signal *falseStartSignal = nullptr;
    for (const Signal *signal : pinSignals) {
        // With several such signals the last one is named in the comment; the write itself is the
        // same for each.
        if (avoidsFalseStart(signal))
            falseStartSignal = signal;
    }

    std::string pinComment = "Pin " + pin->getName() + " is configured to " + state->getDescription();

    // The output level is written before the mode, so the pin is already high when it becomes an
    // output and no low pulse looks like a start bit or a chip select.
    if (falseStartSignal || state->getDout() == 1) {
        auto *dout = new CRegister(prefix + "DOUT");
        dout->setParent(block);
        auto *doutField = new CBitFieldLiteral("dout", dout, CValue(index), CValue(1 << index), true);
        std::string doutComment;
        if (falseStartSignal) {
            doutComment = "To avoid false start, configure output " + falseStartSignal->getFullName() + " as high on " +
                          pin->getName();
        } else {
            // The pin comment moves to this write and is then cleared, so that the mode write
            // below does not repeat it.
            doutComment = pinComment;
            pinComment.clear();
        }
        code->add(new CAssignment(doutField, CValue(1), false, doutComment));
    }

    // Each mode register covers eight pins: pin 7 uses MODEL and the prefix GPIO_P_MODEL_MODE7_,
    // pin 8 uses MODEH and GPIO_P_MODEH_MODE8_.
    const std::string half = index <= 7 ? "MODEL" : "MODEH";
    auto *mode = new CRegister(prefix + half);
    mode->setParent(block);
    const std::string p = "GPIO_P_" + half + "_MODE" + std::to_string(index) + "_";
    auto *modeField = new CBitFieldLiteral("foo", mode, CValue("_" + p + "SHIFT"), CValue("_" + p + "MASK"), false);
    code->add(new CAssignment(modeField, CValue(p + state->getId()), true, pinComment));
    return code;
}

} // namespace chip_config
