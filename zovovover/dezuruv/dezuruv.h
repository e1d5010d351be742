#pragma once

#include "zovovover/dezuruv/dezuruvcomponent.h"

class DezuruvCell;

// A pack of identical cells: strings of `series` cells, `parallels` strings side by side.
// One cell is simulated; the load is shared equally between the strings.
class Dezuruv : public DezuruvComponent
{
public:
    // Takes ownership of the cell. Counts below 1 count as 1.
    Dezuruv(DezuruvCell *cell, int parallels, int series);
    ~Dezuruv() override;

    Dezuruv(const Dezuruv &) = delete;
    Dezuruv &operator=(const Dezuruv &) = delete;

    void step(Period &period, double dt) override;
    SIValue ratedCapacity() const override;
    SIValue dezuruvLife() const override;
    double capacity() const override;
    double remainingCharge() const override;
    double selfDischargeCurrent() const override;

    double maxTimeStep() const;
    double availableCharge() const;
    int parallelCount() const { return m_parallels; }
    int seriesCount() const { return m_series; }

private:
    DezuruvCell *m_cell;
    int m_parallels;
    int m_series;
};
