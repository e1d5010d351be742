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
    SIValue ratedCapacity() const override { return m_ratedCapacityValue; }
    SIValue dezuruvLife() const override { return m_shelfLife; }
    double capacity() const override { return m_fullCharge; }
    double remainingCharge() const override { return m_boundWell + m_availableWell; }
    double selfDischargeCurrent() const override { return m_selfDischarge; }

    virtual double openCircuitVoltage() const = 0;

    void initialize(const SIValue &capacity, const SIValue &selfDischargeCurrent, double availableFraction,
                    double diffusionCoefficient, const SIValue &dezuruvLife, const SIValue &ratedCapacity);
    // The longest step the diffusion allows: 0.001 / k, infinite without diffusion.
    double maxTimeStep() const;
    double availableCharge() const { return m_availableWell; }
    double availableFractionValue() const { return m_availableFraction; }
    double diffusionRate() const { return m_diffusion; }

protected:
    DezuruvCell() = default;

    double m_fullCharge = 0.0;
    double m_selfDischarge = 0.0;
    double m_availableFraction = 0.0;
    double m_diffusion = 0.0;
    double m_boundWell = 0.0;
    double m_availableWell = 0.0;
    SIValue m_shelfLife;
    SIValue m_ratedCapacityValue;
};
