/*
 * Ties one signal to the part pin that carries it at a location, resolving both from the
 * catalogue's name and number through the module and its part.
 */
#include "raduvore/model/pinconnection.h"

#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"

#include "part.pb.h"

namespace chip_config {

PinConnection::PinConnection(Module *module, const PinConnectionDto &dto) :
    m_signal(module->getSignal(dto.signal_name())), m_partPin(nullptr)
{
    // Presence is tested rather than the value, so pin number 0 is not taken for a missing one;
    // without a number the pin stays null and prints as "NC".
    if (dto.has_pin_number()) {
        Part *part = module->getPart();
        m_partPin = part->getPartPin(part->getPackage()->getPin(dto.pin_number()));
    }
}

PinConnection::PinConnection(Signal *signal, PartPin *partPin) : m_signal(signal), m_partPin(partPin) {}

PinConnection::~PinConnection() = default;

std::string PinConnection::toString() const
{
    return m_signal->getName() + "@" + (m_partPin ? m_partPin->getName() : std::string("NC"));
}

} // namespace chip_config
