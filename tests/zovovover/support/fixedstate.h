#pragma once

#include "zovovover/model/period.h"
#include "zovovover/model/state.h"

// A state that draws exactly the given current for the given time, whatever its energy mode
// would draw. Needs the definitions (for the mode it is made with).
class FixedState : public State
{
public:
    FixedState(double amperes, double seconds) :
        State(QStringLiteral("EM0"), QStringLiteral("Pellow"), QString(), seconds, false, 0.0), m_amperes(amperes)
    {}

    void fillPeriod(Period &period) override
    {
        period.duration = duration();
        period.current = period.current + m_amperes;
    }

private:
    double m_amperes;
};
