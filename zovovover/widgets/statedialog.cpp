#include "zovovover/widgets/statedialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "zovovover/model/definitionmanager.h"
#include "zovovover/model/definitionnames.h"
#include "zovovover/model/period.h"
#include "zovovover/model/sivalue.h"
#include "zovovover/model/state.h"
#include "zovovover/model/xmlelement.h"
#include "zovovover/ui/flowlayout.h"
#include "zovovover/widgets/componentbox.h"
#include "zovovover/widgets/logarithmicdoublescale.h"

StateDialog::StateDialog(State *state, QWidget *parent) :
    QDialog(parent), state(state), externalCurrent(state->externalCurrent()), stateDuration(state->duration())
{
    energyModeBox = new QGroupBox(this);
    connect(state, &State::valueChanged, this, &StateDialog::updateEnergyModeBox);
    updateEnergyModeBox();

    energyModeLayout = new QGridLayout(energyModeBox);
    auto *headLayout = new QGridLayout;
    headLayout->setColumnStretch(1, 1);
    auto *nameLayout = new QGridLayout;
    nameLayout->setColumnStretch(1, 1);
    descriptionEdit = new QLineEdit(this);
    // Room for a description of a few words beside the wide duration scale.
    descriptionEdit->setMinimumWidth(180);
    connect(descriptionEdit, &QLineEdit::textChanged, state, &State::setDescription);

    energyModeCombo = new QComboBox(this);
    fillEnergyModeList();
    connect(energyModeCombo, &QComboBox::textActivated, this, &StateDialog::updateEnergyMode);

    descriptionEdit->setText(state->description());

    auto *durationScale = new LogarithmicDoubleScale(SIValue(QStringLiteral("1.0us")).value(),
                                                     SIValue(QStringLiteral("15.0 years")).value(), stateDuration,
                                                     &stateDuration, QStringLiteral("s"), this);
    durationScale->setScalePrecision(1);
    connect(durationScale, &LogarithmicDoubleScale::valueChanged, this, &StateDialog::updateStateDuration);

    externalCurrentScale =
        new LogarithmicDoubleScale(SIValue(QStringLiteral("1.0 nA")).value(), SIValue(QStringLiteral("100 mA")).value(),
                                   externalCurrent, &externalCurrent, QStringLiteral("A"), this);
    externalCurrentScale->setControlsEnabled(state->useExternalCurrent());
    connect(externalCurrentScale, &LogarithmicDoubleScale::valueChanged, this, &StateDialog::updateExternalCurrent);

    externalCurrentBox = new QGroupBox(tr("External Current"), this);
    externalCurrentCheck = new QCheckBox(tr("Enable external component current"), this);
    externalCurrentCheck->setChecked(state->useExternalCurrent());
    connect(externalCurrentCheck, &QCheckBox::clicked, this, &StateDialog::updateEnableExternalCurrent);
    auto *externalLayout = new QGridLayout(externalCurrentBox);
    externalLayout->addWidget(externalCurrentCheck, 0, 0);
    externalLayout->addWidget(externalCurrentScale, 1, 0);

    auto *closeButton = new QPushButton(tr("Close"), this);
    connect(closeButton, &QPushButton::clicked, this, &StateDialog::close);

    buildClockPanel();
    buildPeripheralPanel();

    nameLayout->addWidget(new QLabel(tr("Description"), this), 0, 0);
    nameLayout->addWidget(descriptionEdit, 0, 1);
    nameLayout->addWidget(new QLabel(tr("Energy Mode"), this), 1, 0);
    nameLayout->addWidget(energyModeCombo, 1, 1);
    headLayout->addLayout(nameLayout, 0, 0);
    headLayout->addWidget(durationScale, 0, 1);
    energyModeLayout->addLayout(headLayout, 0, 0);
    energyModeLayout->addWidget(clockPanel, 2, 0);
    energyModeLayout->addWidget(peripheralPanel, 3, 0);
    energyModeLayout->addWidget(externalCurrentBox, 4, 0);

    auto *buttonLayout = new QGridLayout;
    buttonLayout->setColumnStretch(0, 1);
    buttonLayout->addWidget(closeButton, 0, 1);

    auto *dialogLayout = new QVBoxLayout(this);
    dialogLayout->addWidget(energyModeBox);
    dialogLayout->addLayout(buttonLayout);
    fitContents();
}

void StateDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void StateDialog::updateStateDuration() { state->setDuration(stateDuration); }

void StateDialog::updateExternalCurrent() { state->setExternalCurrent(externalCurrent); }

void StateDialog::updateEnableExternalCurrent()
{
    const bool on = externalCurrentCheck->isChecked();
    externalCurrentScale->setControlsEnabled(on);
    state->setUseExternalCurrent(on);
    state->setExternalCurrent(externalCurrent);
}

void StateDialog::updateEnergyMode(const QString &mode)
{
    // The boxes point at the state's components, which a new mode deletes.
    qDeleteAll(componentBoxes);
    componentBoxes.clear();
    if (clockPanel)
        clockPanel->deleteLater();
    if (peripheralPanel)
        peripheralPanel->deleteLater();
    clockPanel = nullptr;
    peripheralPanel = nullptr;
    highFrequencyClockBox = nullptr;
    lowFrequencyClockBox = nullptr;
    peripheralBox = nullptr;

    state->setEnergyMode(mode);

    buildClockPanel();
    buildPeripheralPanel();
    energyModeLayout->addWidget(clockPanel, 2, 0);
    energyModeLayout->addWidget(peripheralPanel, 3, 0);
    clockPanel->show();
    peripheralPanel->show();
    fitContents();
}

void StateDialog::fitContents()
{
    // adjustSize keeps a window within two thirds of the screen and leaves out the height the
    // wrapped boxes need, so the rows would be squeezed: grow to what the width asks for.
    adjustSize();
    QLayout *dialogLayout = layout();
    dialogLayout->activate();
    if (dialogLayout->hasHeightForWidth())
        resize(width(), std::max(height(), dialogLayout->totalHeightForWidth(width())));
}

void StateDialog::updateEnergyModeBox()
{
    Period period;
    state->fillPeriod(period);
    energyModeBox->setTitle(
        QStringLiteral("%1 - %2").arg(state->energyMode(), SIValue(period.current, QStringLiteral("A")).toString(2)));
}

void StateDialog::fillEnergyModeList()
{
    energyModeCombo->clear();
    QStringList names;
    const QList<XmlElement *> modes = DefinitionManager::energyModes(state->family());
    for (const XmlElement *mode : modes) {
        const XmlElement *name = mode->child(energyModeName);
        names.append(name ? name->text() : QString());
    }
    names.sort();
    energyModeCombo->addItems(names);
    const int shown = energyModeCombo->findText(state->energyMode(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (shown >= 0)
        energyModeCombo->setCurrentIndex(shown);
}

void StateDialog::buildClockPanel()
{
    clockPanel = new QWidget(this);
    auto *panelLayout = new QVBoxLayout(clockPanel);
    if (state->clocks().isEmpty())
        return;

    auto *highFrequencyGroup = new QButtonGroup(clockPanel);
    highFrequencyGroup->setExclusive(true);
    auto *lowFrequencyGroup = new QButtonGroup(clockPanel);
    lowFrequencyGroup->setExclusive(false);
    highFrequencyClockBox = new QGroupBox(tr("High Frequency Clocks"), clockPanel);
    auto *highFrequencyLayout = new FlowLayout(highFrequencyClockBox);
    lowFrequencyClockBox = new QGroupBox(tr("Low Frequency Clocks"), clockPanel);
    auto *lowFrequencyLayout = new FlowLayout(lowFrequencyClockBox);

    for (Component *clock : state->clocks()) {
        auto *box = new ComponentBox(clock, state, clockPanel);
        componentBoxes.append(box);
        // Adding a checked box to the exclusive group unchecks the one before, which then
        // disables its clock.
        if (clock->text(componentName).startsWith(QLatin1String("HF"))) {
            highFrequencyGroup->addButton(box->checkBox());
            highFrequencyLayout->addWidget(box);
        } else {
            lowFrequencyGroup->addButton(box->checkBox());
            lowFrequencyLayout->addWidget(box);
        }
    }

    for (QGroupBox **group : {&highFrequencyClockBox, &lowFrequencyClockBox}) {
        if ((*group)->layout()->count() == 0) {
            delete *group;
            *group = nullptr;
        } else {
            panelLayout->addWidget(*group);
        }
    }
}

void StateDialog::buildPeripheralPanel()
{
    peripheralPanel = new QWidget(this);
    auto *panelLayout = new QVBoxLayout(peripheralPanel);
    if (state->peripherals().isEmpty())
        return;

    peripheralBox = new QGroupBox(tr("Peripherals"), peripheralPanel);
    auto *layout = new FlowLayout(peripheralBox);
    for (Component *peripheral : state->peripherals()) {
        auto *box = new ComponentBox(peripheral, state, peripheralPanel);
        componentBoxes.append(box);
        layout->addWidget(box);
        // A peripheral's current depends on the clock frequency.
        connect(state, &State::clockChanged, box, &ComponentBox::refresh);
    }
    panelLayout->addWidget(peripheralBox);
}
