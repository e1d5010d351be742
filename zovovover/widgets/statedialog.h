#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class ComponentBox;
class LogarithmicDoubleScale;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QScrollArea;
class State;

// The modal editor of one state: description, energy mode, duration, external current and the
// clocks and peripherals of the mode. Every edit goes into the state at once; there is no Cancel.
class StateDialog : public QDialog
{
    Q_OBJECT

public:
    // The state must outlive the dialog.
    explicit StateDialog(State *state, QWidget *parent = nullptr);

protected:
    // Enter and Return end no editing: they neither press Close nor close the dialog.
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void updateStateDuration();
    void updateEnableExternalCurrent();
    void updateExternalCurrent();
    void updateEnergyMode(const QString &mode);
    void updateEnergyModeBox();

private:
    void fillEnergyModeList();
    void buildClockPanel();
    void buildPeripheralPanel();
    // Sizes the dialog to its contents, tall enough for the boxes to wrap at its width, within the screen;
    // what the screen cannot hold scrolls.
    void fitContents();

    State *m_state;
    QGroupBox *m_energyModeBox;
    QScrollArea *m_scrollArea;
    QGroupBox *m_highFrequencyClockBox = nullptr;
    QGroupBox *m_lowFrequencyClockBox = nullptr;
    QGroupBox *m_peripheralBox = nullptr;
    QGroupBox *m_externalCurrentBox;
    QWidget *m_clockPanel = nullptr;
    QWidget *m_peripheralPanel = nullptr;
    LogarithmicDoubleScale *m_externalCurrentScale;
    QCheckBox *m_externalCurrentCheck;
    double m_externalCurrent;
    double m_stateDuration;
    QLineEdit *m_descriptionEdit;
    QComboBox *m_energyModeCombo;
    QList<ComponentBox *> m_componentBoxes;
    QGridLayout *m_energyModeLayout;
};
