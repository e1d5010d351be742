#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "modaldriver.h"
#include "zovovover/model/component.h"
#include "zovovover/model/definitionnames.h"
#include "zovovover/model/period.h"
#include "zovovover/model/state.h"
#include "zovovover/widgets/componentbox.h"
#include "zovovover/widgets/statedialog.h"

// A state as the session makes a new one: 1 s, external current off at 1 mA.
inline std::unique_ptr<State> newState(const QString &mode, const QString &family = QStringLiteral("Pellow"))
{
    return std::make_unique<State>(mode, family, QStringLiteral("State 1"), 1.0, false, 0.001);
}

inline Component *componentNamed(State &state, const QString &name)
{
    for (Component *c : state.clocks() + state.peripherals()) {
        if (c->text(componentName) == name)
            return c;
    }
    ADD_FAILURE() << "no component " << name.toStdString();
    return nullptr;
}

// The component box of the named component among the widget's children; null when there is none.
inline ComponentBox *boxNamed(QWidget *parent, const QString &name)
{
    const QList<ComponentBox *> boxes = parent->findChildren<ComponentBox *>();
    for (ComponentBox *box : boxes) {
        if (box->checkBox()->text() == name)
            return box;
    }
    return nullptr;
}

inline QString currentText(ComponentBox *box)
{
    auto *label = box ? box->findChild<QLabel *>() : nullptr;
    return label ? label->text() : QString();
}

inline double stateCurrent(State &state)
{
    Period period;
    state.fillPeriod(period);
    return period.current;
}

// A current as the component boxes and the editor write it: "122.500µA".
inline QString amperes(const char *number, const char *prefix)
{
    QString text = QString::fromLatin1(number);
    if (QByteArray(prefix) == "u")
        text += QChar(0xB5);
    else
        text += QString::fromLatin1(prefix);
    return text + QLatin1Char('A');
}

// Runs the state editor modally for the state, calls `act` with it while it is open and then
// presses its Close button.
inline void runEditor(State *state, const std::function<void(StateDialog *)> &act)
{
    StateDialog dialog(state);
    bool ran = false;
    zktest::whenModal([&](QWidget *modal) {
        auto *editor = qobject_cast<StateDialog *>(modal);
        if (!editor) {
            ADD_FAILURE() << "the active modal widget is no state editor";
            modal->close();
            return;
        }
        ran = true;
        act(editor);
        if (editor->isVisible()) {
            const QList<QPushButton *> buttons = editor->findChildren<QPushButton *>();
            for (QPushButton *button : buttons) {
                if (button->text() == QLatin1String("Close"))
                    button->click();
            }
        }
        if (editor->isVisible())
            editor->reject();
    });
    dialog.exec();
    EXPECT_TRUE(ran);
}
