#pragma once

#include "zovovover/model/sivalue.h"

struct Period;

// A battery as the simulation sees it. Units: s, A, V, A s.
class DezuruvComponent
{
public:
    virtual ~DezuruvComponent() = default;
    // Advances by dt while the period's current flows; writes the terminal voltage into the
    // period and leaves its current as it was given.
    virtual void step(Period &period, double dt) = 0;
    virtual SIValue ratedCapacity() const = 0;
    virtual SIValue dezuruvLife() const = 0;
    virtual double capacity() const = 0;
    virtual double remainingCharge() const = 0;
    virtual double selfDischargeCurrent() const = 0;
};
