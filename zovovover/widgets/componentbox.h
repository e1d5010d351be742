#pragma once

#include <QFrame>

class Component;
class QCheckBox;
class QLabel;
class QToolButton;
class QVBoxLayout;
class State;

// A small tile for one clock or peripheral of a state: a check box that enables it, the current
// it draws at the state's clock frequency and, for a component with settings, a button that opens
// them as a pop-up. Works on the state's own component; both must outlive the box.
class ComponentBox : public QFrame
{
    Q_OBJECT

public:
    ComponentBox(Component *component, State *state, QWidget *parent = nullptr);

    QCheckBox *checkBox() const { return m_enableCheck; }

signals:
    void configurationChanged();

public slots:
    // Enables the component when checkState is not Qt::Unchecked.
    void setEnabled(int checkState);
    // Recomputes the current text.
    void refresh();

private:
    QCheckBox *m_enableCheck;
    QVBoxLayout *m_boxLayout;
    Component *m_component;
    QLabel *m_currentLabel;
    QToolButton *m_configurationButton;
    State *m_state;
};
