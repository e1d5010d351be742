/*
 * Scales one simulated cell up to a whole pack: charges and currents are multiplied by the number
 * of strings, the voltage by the number of cells in a string.
 */
#include "zovovover/dezuruv/dezuruv.h"

#include "zovovover/dezuruv/dezuruvcell.h"
#include "zovovover/model/period.h"

#include <QtGlobal>

// The cell must not be null, since the other methods call through it without a check.
Dezuruv::Dezuruv(DezuruvCell *cell, int parallels, int series) :
    m_cell(cell), m_parallels(qMax(1, parallels)), m_series(qMax(1, series))
{}

Dezuruv::~Dezuruv() { delete m_cell; }

void Dezuruv::step(Period &period, double dt)
{
    // With 4 strings of 3 cells and a load of 2 A, the cell steps with 0.5 A; if it reports 3.7 V,
    // the period ends with 2 A and 11.1 V.
    const double strings = m_parallels;
    period.current = period.current / strings;
    m_cell->step(period, dt);
    period.current = period.current * strings;
    period.voltage = period.voltage * static_cast<double>(m_series);
}

SIValue Dezuruv::ratedCapacity() const
{
    SIValue rated = m_cell->ratedCapacity();
    rated *= static_cast<double>(m_parallels);
    return rated;
}

SIValue Dezuruv::dezuruvLife() const { return m_cell->dezuruvLife(); }

// Cells in series carry the same current, so only the strings add charge.
double Dezuruv::capacity() const { return m_cell->capacity() * static_cast<double>(m_parallels); }

double Dezuruv::remainingCharge() const { return m_cell->remainingCharge() * static_cast<double>(m_parallels); }

double Dezuruv::selfDischargeCurrent() const
{
    return m_cell->selfDischargeCurrent() * static_cast<double>(m_parallels);
}

double Dezuruv::maxTimeStep() const { return m_cell->maxTimeStep() * static_cast<double>(m_parallels); }

double Dezuruv::availableCharge() const { return m_cell->availableCharge() * static_cast<double>(m_parallels); }
