#pragma once

#include "zovovover/dezuruv/dezuruvcomponent.h"
#include "zovovover/model/sivalue.h"

// A cell with two wells of charge: the available well feeds the load and the self-discharge,
// the bound well refills it by diffusion in proportion to the difference of their heights.
// The voltage for the present charge comes from the concrete cell.
class DezuruvCell : public DezuruvComponent
{
public:
    ~DezuruvCell() override = 0;

    void step(Period &period, double dt) override;
    SIValue ratedCapacity() const override { return ratedCapacityValue; }
    SIValue dezuruvLife() const override { return shelfLife; }
    double capacity() const override { return fullCharge; }
    double remainingCharge() const override { return boundWell + availableWell; }
    double selfDischargeCurrent() const override { return selfDischarge; }

    virtual double openCircuitVoltage() const = 0;

    void initialize(const SIValue &capacity, const SIValue &selfDischargeCurrent, double availableFraction,
                    double diffusionCoefficient, const SIValue &dezuruvLife, const SIValue &ratedCapacity);
    // The longest step the diffusion allows: 0.001 / k, infinite without diffusion.
    double maxTimeStep() const;
    double availableCharge() const { return availableWell; }
    double availableFractionValue() const { return availableFraction; }
    double diffusionRate() const { return diffusion; }

protected:
    DezuruvCell() = default;

    double fullCharge = 0.0;
    double selfDischarge = 0.0;
    double availableFraction = 0.0;
    double diffusion = 0.0;
    double boundWell = 0.0;
    double availableWell = 0.0;
    SIValue shelfLife;
    SIValue ratedCapacityValue;
};
