/*
 * Creates the signals of a module, from a catalogue record or, for the GPIO module, from a bare
 * pin name. Either way the signal ends up with a type, two enable flags and a default pin state,
 * and keeps a pointer to its module for building the full name.
 */
#include "raduvore/model/modulesignal.h"

#include "raduvore/model/module.h"
#include "raduvore/model/pinconfigstate.h"
#include "util/exceptions.h"

#include "part.pb.h"

namespace chip_config {

namespace {

// The range is checked before the cast: 0 to 2 pass, while -1 or 3 throws. This relies on the
// IOType values being contiguous and numbered as in the catalogue.
Signal::IOType ioType(int number)
{
    if (number < Signal::DIGITAL || number > Signal::SPECIAL)
        throw util::IllegalArgumentException("Did not recognize SignalDto_IOType " + std::to_string(number));
    return Signal::IOType(number);
}

} // namespace

Signal::Signal(Module *module, const SignalDto &dto) :
    util::HasName(dto.name()), m_module(module), m_type(ioType(int(dto.type()))),
    m_enabledByDefault(dto.enabled_by_default()), m_alwaysEnabled(dto.always_enabled()),
    m_defaultPinConfigState(PinConfigState::getById(dto.default_pin_config_state()))
{}

Signal::Signal(Module *module, const std::string &name, IOType type) :
    util::HasName(name), m_module(module), m_type(type), m_enabledByDefault(false), m_alwaysEnabled(false),
    m_defaultPinConfigState(PinConfigState::getDefault())
{}

Signal::~Signal() = default;

std::string Signal::getFullName() const { return m_module->getShortName() + "_" + getName(); }

} // namespace chip_config
