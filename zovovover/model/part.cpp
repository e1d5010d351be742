/*
 * Steps through a list of states in a circle and lets the one under the cursor fill each period.
 */
#include "zovovover/model/part.h"

#include <QDebug>

#include "zovovover/model/period.h"
#include "zovovover/model/state.h"

Part::Part(double cutoffVoltage) : m_cutoff(cutoffVoltage) {}

Part::~Part() { qDeleteAll(m_states); }

void Part::appendState(State *state)
{
    m_states.append(state);
    // Every append returns to the first state.
    m_cursor = 0;
}

void Part::nextState()
{
    if (m_states.isEmpty())
        return;
    // With three states the cursor goes 0, 1, 2, 0.
    m_cursor = (m_cursor + 1) % m_states.size();
}

void Part::fillPeriod(Period &period)
{
    period.current = 0.0;
    if (m_states.isEmpty()) {
        qCritical() << "No states to simulate";
        return;
    }
    m_states.at(m_cursor)->fillPeriod(period);
}
