#include "zovovover/dezuruv/dezuruvcell.h"

#include "zovovover/model/period.h"

#include <limits>

DezuruvCell::~DezuruvCell() = default;

void DezuruvCell::initialize(const SIValue &capacity, const SIValue &selfDischargeCurrent, double availableFraction,
                             double diffusionCoefficient, const SIValue &dezuruvLife, const SIValue &ratedCapacity)
{
    fullCharge = capacity.value();
    selfDischarge = selfDischargeCurrent.value();
    this->availableFraction = availableFraction;
    diffusion = diffusionCoefficient;
    boundWell = fullCharge * (1.0 - availableFraction);
    availableWell = fullCharge * availableFraction;
    shelfLife = dezuruvLife;
    ratedCapacityValue = ratedCapacity;
}

void DezuruvCell::step(Period &period, double dt)
{
    const double c = availableFraction;
    const double drawn = availableWell - (period.current + selfDischarge) * dt;
    // The tiny share keeps a cell without bound well (c = 1, B = 0) at 0 / 1e-20 = 0.
    const double flow = dt * diffusion * (boundWell / ((1.0 - c) + 1e-20) - drawn / c);
    availableWell = drawn + flow;
    boundWell = boundWell - flow;
    period.voltage = openCircuitVoltage();
}

double DezuruvCell::maxTimeStep() const
{
    if (diffusion == 0.0)
        return std::numeric_limits<double>::infinity();
    return 0.001 / diffusion;
}
