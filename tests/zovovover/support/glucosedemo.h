/*
 * Builds the demo's load as real State objects from XML text, so that a simulation can draw the
 * currents the states work out themselves. The text is parsed into a DOM document, and each child
 * element of its root becomes one heap-allocated State. The states come in the order of the
 * periods of closedform::glucoseLoad(), with the same durations, so the two can be compared entry
 * by entry and have to be changed together.
 */
#pragma once

#include <QDomDocument>
#include <QList>

#include "zovovover/model/state.h"

// The five states of the glucose meter demo session (family Pellow); the caller owns them.
inline QList<State *> glucoseDemoStates()
{
    // Each state lists the components it has enabled, and these are the summands of the same entry
    // in glucoseLoad(): the fourth state names LFXO and HFXO, which there is em0 + lfxo + hfxo.
    // The 32MHz of the HFXO matches the factor 32e6 in em0. Adjacent literals are joined without a
    // separator, so the space in "Data " is needed for "Data logging".
    const QString xml = QStringLiteral(
        "<States>"
        "<State energyMode=\"EM2\" useExternalCurrent=\"0\" stateDuration=\"85320.00000000003\" "
        "description=\"Standby\">"
        "<Component name=\"LFXO\"><Configuration enabled=\"true\"/></Component>"
        "<Component name=\"ACMP0\"><Configuration enabled=\"true\"/></Component>"
        "<Component name=\"LETIMER0\"><Configuration enabled=\"true\"/></Component>"
        "<Component name=\"RTC\"><Configuration enabled=\"true\"/></Component></State>"
        "<State energyMode=\"EM2\" useExternalCurrent=\"0\" stateDuration=\"899.9999999999998\" "
        "description=\"Wakeup on button, wait for blood and blink LCD display\">"
        "<Component name=\"LFXO\"><Configuration enabled=\"true\"/></Component>"
        "<Component name=\"ACMP0\"><Configuration enabled=\"true\"/></Component>"
        "<Component name=\"LETIMER0\"><Configuration enabled=\"true\"/></Component>"
        "<Component name=\"LCD\"><Configuration enabled=\"true\"/></Component>"
        "<Component name=\"RTC\"><Configuration enabled=\"true\"/></Component></State>"
        "<State energyMode=\"EM0\" useExternalCurrent=\"0\" stateDuration=\"25.00000000000001\" "
        "description=\"Measurement\">"
        "<Component name=\"LFXO\"><Configuration enabled=\"true\"/></Component>"
        "<Component name=\"HFXO\"><Configuration enabled=\"true\" Frequency=\"32MHz\"/></Component>"
        "<Component name=\"ACMP0\"><Configuration enabled=\"true\"/></Component>"
        "<Component name=\"LETIMER0\"><Configuration enabled=\"true\"/></Component>"
        "<Component name=\"LCD\"><Configuration enabled=\"true\"/></Component>"
        "<Component name=\"RTC\"><Configuration enabled=\"true\"/></Component>"
        "<Component name=\"ADC\"><Configuration enabled=\"true\"/></Component></State>"
        "<State energyMode=\"EM0\" useExternalCurrent=\"0\" stateDuration=\"0.005000000237487258\" description=\"Data "
        "logging\">"
        "<Component name=\"LFXO\"><Configuration enabled=\"true\"/></Component>"
        "<Component name=\"HFXO\"><Configuration enabled=\"true\" Frequency=\"32MHz\"/></Component></State>"
        "<State energyMode=\"EM2\" useExternalCurrent=\"0\" stateDuration=\"49.99999999999999\" description=\"Display "
        "and blink data\">"
        "<Component name=\"LFXO\"><Configuration enabled=\"true\"/></Component>"
        "<Component name=\"LCD\"><Configuration enabled=\"true\"/></Component>"
        "<Component name=\"RTC\"><Configuration enabled=\"true\"/></Component></State>"
        "</States>");
    QDomDocument document;
    document.setContent(xml);
    QList<State *> states;
    // The XML does not name the family, so it is passed beside each element. The loop keeps the
    // document's order, which gives the long standby state index 0.
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        states.append(new State(e, QStringLiteral("Pellow")));
    return states;
}
