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
    // Sizes the dialog to its contents, tall enough for the boxes to wrap at its width.
    void fitContents();

    State *state;
    QGroupBox *energyModeBox;
    QGroupBox *highFrequencyClockBox = nullptr;
    QGroupBox *lowFrequencyClockBox = nullptr;
    QGroupBox *peripheralBox = nullptr;
    QGroupBox *externalCurrentBox;
    QWidget *clockPanel = nullptr;
    QWidget *peripheralPanel = nullptr;
    LogarithmicDoubleScale *externalCurrentScale;
    QCheckBox *externalCurrentCheck;
    double externalCurrent;
    double stateDuration;
    QLineEdit *descriptionEdit;
    QComboBox *energyModeCombo;
    QList<ComponentBox *> componentBoxes;
    QGridLayout *energyModeLayout;
};
