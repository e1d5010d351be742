#pragma once

// What the session file tests compare: a state as its file gives it back.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <vector>

#include "zovovover/model/sessionfile.h"
#include "zovovover/model/state.h"

// A state's contents that a session file keeps; reals to 16 significant digits.
struct StateContents
{
    QString energyMode;
    QString description;
    QString duration;
    bool useExternalCurrent = false;
    QString externalCurrent;
    // Enabled components, clocks first, each with its configuration texts by name.
    QMap<QString, QMap<QString, QString>> components;
    QStringList componentOrder;

    bool operator==(const StateContents &other) const
    {
        return energyMode == other.energyMode && description == other.description && duration == other.duration &&
               useExternalCurrent == other.useExternalCurrent && externalCurrent == other.externalCurrent &&
               components == other.components && componentOrder == other.componentOrder;
    }
};

inline QString sixteenDigits(double x) { return QString::number(x, 'g', 16); }

inline StateContents contentsOf(State &state)
{
    StateContents c;
    c.energyMode = state.energyMode();
    c.description = state.description();
    c.duration = sixteenDigits(state.duration());
    c.useExternalCurrent = state.useExternalCurrent();
    c.externalCurrent = sixteenDigits(state.externalCurrent());
    for (QList<Component *> *list : {&state.clocks(), &state.peripherals()}) {
        for (const Component *component : qAsConst(*list)) {
            if (!component->isEnabled())
                continue;
            const QString name = component->text(QStringLiteral("name"));
            QMap<QString, QString> settings;
            // The one setting the definitions declare; "enabled" is compared through isEnabled().
            for (const QString &setting : {QStringLiteral("Frequency")}) {
                const QVariant value = component->configurationValue(setting);
                if (value.isValid())
                    settings.insert(setting, value.toString());
            }
            c.components.insert(name, settings);
            c.componentOrder.append(name);
        }
    }
    return c;
}

inline void PrintTo(const StateContents &c, std::ostream *os)
{
    *os << qPrintable(c.energyMode) << " \"" << qPrintable(c.description) << "\" " << qPrintable(c.duration) << " s"
        << (c.useExternalCurrent ? " +" : " (") << qPrintable(c.externalCurrent) << (c.useExternalCurrent ? "" : ")")
        << " A";
    for (const QString &name : c.componentOrder) {
        *os << ' ' << qPrintable(name);
        const auto settings = c.components.value(name);
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            *os << '[' << qPrintable(it.key()) << '=' << qPrintable(it.value()) << ']';
    }
}

// Reads a session from bytes: 0, or the code of the refusal. The device is closed in every case.
inline int readSession(const QByteArray &bytes, SessionFile *session = nullptr, QString *reason = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    int code = 0;
    try {
        SessionFile read = SessionFile::read(&buffer, reason);
        if (session)
            *session = read;
    } catch (int refusal) {
        code = refusal;
    }
    EXPECT_FALSE(buffer.isOpen());
    return code;
}

// One state per element; null where the element is refused.
inline std::vector<std::unique_ptr<State>> buildStates(const SessionFile &session)
{
    std::vector<std::unique_ptr<State>> states;
    for (const SessionElement &element : session.states) {
        try {
            states.push_back(std::make_unique<State>(element, session.familyName));
        } catch (int code) {
            if (code != -1)
                ADD_FAILURE() << "a state failed with " << code;
            states.push_back(nullptr);
        }
    }
    return states;
}
