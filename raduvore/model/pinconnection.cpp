#include "raduvore/model/pinconnection.h"

#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"

#include "part.pb.h"

namespace chip_config {

PinConnection::PinConnection(Module *module, const PinConnectionDto &dto) :
    signal(module->getSignal(dto.signal_name())), partPin(nullptr)
{
    if (dto.has_pin_number()) {
        Part *part = module->getPart();
        partPin = part->getPartPin(part->getPackage()->getPin(dto.pin_number()));
    }
}

PinConnection::PinConnection(Signal *signal, PartPin *partPin) : signal(signal), partPin(partPin) {}

PinConnection::~PinConnection() = default;

std::string PinConnection::toString() const
{
    return signal->getName() + "@" + (partPin ? partPin->getName() : std::string("NC"));
}

} // namespace chip_config
