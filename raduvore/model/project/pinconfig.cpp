/*
 * Ties a part pin to a configuration that starts without a state.
 */
#include "raduvore/model/project/pinconfig.h"

#include "raduvore/model/partpin.h"

namespace chip_config {

PinConfig::PinConfig(PartPin *partPin, QObject *parent) : QObject(parent), m_partPin(partPin) {}

PinConfig::~PinConfig() = default;

bool pinConfigLessThan(const PinConfig *a, const PinConfig *b)
{
    // Neither argument may be null; chosen states don't affect the order.
    return partPinLessThan(a->getPartPin(), b->getPartPin());
}

} // namespace chip_config
