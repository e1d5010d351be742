#include "zovovover/dezuruv/dezuruv.h"

#include "zovovover/dezuruv/dezuruvcell.h"
#include "zovovover/model/period.h"

#include <QtGlobal>

Dezuruv::Dezuruv(DezuruvCell *cell, int parallels, int series) :
    cell(cell), parallels(qMax(1, parallels)), series(qMax(1, series))
{}

Dezuruv::~Dezuruv() { delete cell; }

void Dezuruv::step(Period &period, double dt)
{
    const double strings = parallels;
    period.current = period.current / strings;
    cell->step(period, dt);
    period.current = period.current * strings;
    period.voltage = period.voltage * static_cast<double>(series);
}

SIValue Dezuruv::ratedCapacity() const
{
    SIValue rated = cell->ratedCapacity();
    rated *= static_cast<double>(parallels);
    return rated;
}

SIValue Dezuruv::dezuruvLife() const { return cell->dezuruvLife(); }

double Dezuruv::capacity() const { return cell->capacity() * static_cast<double>(parallels); }

double Dezuruv::remainingCharge() const { return cell->remainingCharge() * static_cast<double>(parallels); }

double Dezuruv::selfDischargeCurrent() const { return cell->selfDischargeCurrent() * static_cast<double>(parallels); }

double Dezuruv::maxTimeStep() const { return cell->maxTimeStep() * static_cast<double>(parallels); }

double Dezuruv::availableCharge() const { return cell->availableCharge() * static_cast<double>(parallels); }
