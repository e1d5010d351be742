#include "raduvore/model/modulesignal.h"

#include "raduvore/model/module.h"
#include "raduvore/model/pinconfigstate.h"
#include "util/exceptions.h"

#include "part.pb.h"

namespace chip_config {

namespace {

Signal::IOType ioType(int number)
{
    if (number < Signal::DIGITAL || number > Signal::SPECIAL)
        throw util::IllegalArgumentException("Did not recognize SignalDto_IOType " + std::to_string(number));
    return Signal::IOType(number);
}

} // namespace

Signal::Signal(Module *module, const SignalDto &dto) :
    util::HasName(dto.name()), module(module), type(ioType(int(dto.type()))),
    enabledByDefault(dto.enabled_by_default()), alwaysEnabled(dto.always_enabled()),
    defaultPinConfigState(PinConfigState::getById(dto.default_pin_config_state()))
{}

Signal::Signal(Module *module, const std::string &name, IOType type) :
    util::HasName(name), module(module), type(type), enabledByDefault(false), alwaysEnabled(false),
    defaultPinConfigState(PinConfigState::getDefault())
{}

Signal::~Signal() = default;

std::string Signal::getFullName() const { return module->getShortName() + "_" + getName(); }

} // namespace chip_config
