#pragma once

#include <atomic>

#include "zovovover/dezuruv/dezuruvcell.h"

// A two-well cell whose voltage falls linearly with the depth of discharge, from `full` volts
// to `empty` volts; sets a flag when it is deleted.
class LinearCell : public DezuruvCell
{
public:
    LinearCell(double capacityAs, double selfDischargeA, double fraction, double diffusion, double full, double empty,
               std::atomic<bool> *deleted = nullptr) :
        m_full(full),
        m_empty(empty), m_deleted(deleted)
    {
        initialize(SIValue(capacityAs, QStringLiteral("A")), SIValue(selfDischargeA, QStringLiteral("A")), fraction,
                   diffusion, SIValue(QStringLiteral("1 years")), SIValue(QStringLiteral("1 AH")));
    }
    ~LinearCell() override
    {
        if (m_deleted)
            *m_deleted = true;
    }

    double openCircuitVoltage() const override
    {
        const double x = 1.0 - m_availableWell / (m_availableFraction * m_fullCharge);
        if (x > 1.0)
            return 0.0;
        return m_full + (m_empty - m_full) * x;
    }

private:
    double m_full;
    double m_empty;
    std::atomic<bool> *m_deleted;
};
