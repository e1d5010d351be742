/*
 * Tracks a cell's charge in two wells. initialize() fills them and must run before step(), which
 * draws the load, lets charge flow between the wells and then asks the concrete cell for its
 * voltage.
 */
#include "zovovover/dezuruv/dezuruvcell.h"

#include "zovovover/model/period.h"

#include <limits>

// A pure virtual destructor still needs a body, because the destructors of derived cells call it.
DezuruvCell::~DezuruvCell() = default;

void DezuruvCell::initialize(const SIValue &capacity, const SIValue &selfDischargeCurrent, double availableFraction,
                             double diffusionCoefficient, const SIValue &dezuruvLife, const SIValue &ratedCapacity)
{
    m_fullCharge = capacity.value();
    m_selfDischarge = selfDischargeCurrent.value();
    this->m_availableFraction = availableFraction;
    m_diffusion = diffusionCoefficient;
    // 1000 A s at a fraction of 0.6 gives wells of 400 and 600, both at height 1000, so nothing
    // flows at rest.
    m_boundWell = m_fullCharge * (1.0 - availableFraction);
    m_availableWell = m_fullCharge * availableFraction;
    m_shelfLife = dezuruvLife;
    m_ratedCapacityValue = ratedCapacity;
}

void DezuruvCell::step(Period &period, double dt)
{
    const double c = m_availableFraction;
    const double drawn = m_availableWell - (period.current + m_selfDischarge) * dt;
    // The tiny share keeps a cell without bound well (c = 1, B = 0) at 0 / 1e-20 = 0.
    const double flow = dt * m_diffusion * (m_boundWell / ((1.0 - c) + 1e-20) - drawn / c);
    // The same flow leaves one well and enters the other, so only the draw changes their sum: with
    // k = 0.001, 6 A for 1 s takes 600 to 594 (height 990), and 0.01 flows back.
    m_availableWell = drawn + flow;
    m_boundWell = m_boundWell - flow;
    period.voltage = openCircuitVoltage();
}

double DezuruvCell::maxTimeStep() const
{
    if (m_diffusion == 0.0)
        return std::numeric_limits<double>::infinity();
    return 0.001 / m_diffusion;
}
