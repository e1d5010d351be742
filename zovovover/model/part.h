#pragma once

#include <QList>

#include "zovovover/model/component.h"

class State;

// The simulated system: a cutoff voltage and the cyclic sequence of state copies it runs
// through. Owns its states.
class Part : public Component
{
    Q_OBJECT

public:
    explicit Part(double cutoffVoltage);
    ~Part() override;

    void appendState(State *state);
    void nextState();
    double cutoffVoltage() const { return m_cutoff; }
    int stateCount() const { return m_states.size(); }

    // Clears the current, then lets the current state fill the period.
    void fillPeriod(Period &period) override;
    // A Part is never copied.
    Component *clone() override { return nullptr; }
    // A Part has no settings.
    QLayoutItem *configurationWidget(QObject *) override { return nullptr; }

private:
    double m_cutoff;
    QList<State *> m_states;
    int m_cursor = -1;
};
