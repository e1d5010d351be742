#include "zovovover/model/part.h"

#include <QDebug>

#include "zovovover/model/period.h"
#include "zovovover/model/state.h"

Part::Part(double cutoffVoltage) : cutoff(cutoffVoltage) {}

Part::~Part() { qDeleteAll(states); }

void Part::appendState(State *state)
{
    states.append(state);
    cursor = 0;
}

void Part::nextState()
{
    if (states.isEmpty())
        return;
    cursor = (cursor + 1) % states.size();
}

void Part::fillPeriod(Period &period)
{
    period.current = 0.0;
    if (states.isEmpty()) {
        qCritical() << "No states to simulate";
        return;
    }
    states.at(cursor)->fillPeriod(period);
}
