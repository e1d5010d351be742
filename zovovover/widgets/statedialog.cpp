/*
 * Builds the editor's widgets around one state and keeps the two in step. The dialog's own
 * controls pass their values to the state's setters, and the state's valueChanged signal comes
 * back to renew the title with mode and current. Duration and external current travel through two
 * double members that the scales receive by address. Choosing another energy mode removes the
 * component boxes and both panels, switches the state and builds them anew, in that order, and
 * then the window is sized again.
 */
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
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "util/screenfit.h"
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
    QDialog(parent), m_state(state), m_externalCurrent(state->externalCurrent()), m_stateDuration(state->duration())
{
    m_energyModeBox = new QGroupBox(this);
    connect(state, &State::valueChanged, this, &StateDialog::updateEnergyModeBox);
    // The signal reports only later changes, so the first title is set by hand; the box must exist
    // by then.
    updateEnergyModeBox();

    m_energyModeLayout = new QGridLayout(m_energyModeBox);
    auto *headLayout = new QGridLayout;
    headLayout->setColumnStretch(1, 1);
    auto *nameLayout = new QGridLayout;
    nameLayout->setColumnStretch(1, 1);
    m_descriptionEdit = new QLineEdit(this);
    // Room for a description of a few words beside the wide duration scale.
    m_descriptionEdit->setMinimumWidth(180);
    // The edit holds the whole description, however long: a line edit's own limit (32767 characters)
    // would cut the rest unseen at the first keystroke.
    m_descriptionEdit->setMaxLength(std::numeric_limits<int>::max());
    m_descriptionEdit->setText(state->description());
    // Connected after setText(), so filling the edit does not write the description back into the
    // state.
    connect(m_descriptionEdit, &QLineEdit::textChanged, state, &State::setDescription);

    m_energyModeCombo = new QComboBox(this);
    fillEnergyModeList();
    // textActivated comes from a choice by the user, not from setCurrentIndex(), so filling the
    // list does not rebuild the panels. It also comes when the user picks the mode already shown.
    connect(m_energyModeCombo, &QComboBox::textActivated, this, &StateDialog::updateEnergyMode);

    // The scale gets the address of m_stateDuration, and updateStateDuration() reads that member
    // instead of a signal argument. The external current scale works the same way with
    // m_externalCurrent.
    auto *durationScale = new LogarithmicDoubleScale(SIValue(QStringLiteral("1.0us")).value(),
                                                     SIValue(QStringLiteral("15.0 years")).value(), m_stateDuration,
                                                     &m_stateDuration, QStringLiteral("s"), this);
    durationScale->setScalePrecision(1);
    connect(durationScale, &LogarithmicDoubleScale::valueChanged, this, &StateDialog::updateStateDuration);

    m_externalCurrentScale =
        new LogarithmicDoubleScale(SIValue(QStringLiteral("1.0 nA")).value(), SIValue(QStringLiteral("100 mA")).value(),
                                   m_externalCurrent, &m_externalCurrent, QStringLiteral("A"), this);
    m_externalCurrentScale->setControlsEnabled(state->useExternalCurrent());
    connect(m_externalCurrentScale, &LogarithmicDoubleScale::valueChanged, this, &StateDialog::updateExternalCurrent);

    m_externalCurrentBox = new QGroupBox(tr("External Current"), this);
    m_externalCurrentCheck = new QCheckBox(tr("Enable external component current"), this);
    m_externalCurrentCheck->setChecked(state->useExternalCurrent());
    connect(m_externalCurrentCheck, &QCheckBox::clicked, this, &StateDialog::updateEnableExternalCurrent);
    auto *externalLayout = new QGridLayout(m_externalCurrentBox);
    externalLayout->addWidget(m_externalCurrentCheck, 0, 0);
    externalLayout->addWidget(m_externalCurrentScale, 1, 0);

    auto *closeButton = new QPushButton(tr("Close"), this);
    connect(closeButton, &QPushButton::clicked, this, &StateDialog::close);

    // Both calls create their panel even for a mode without components, so the pointers are valid
    // when the panels go into the layout below.
    buildClockPanel();
    buildPeripheralPanel();

    nameLayout->addWidget(new QLabel(tr("Description"), this), 0, 0);
    nameLayout->addWidget(m_descriptionEdit, 0, 1);
    nameLayout->addWidget(new QLabel(tr("Energy Mode"), this), 1, 0);
    nameLayout->addWidget(m_energyModeCombo, 1, 1);
    headLayout->addLayout(nameLayout, 0, 0);
    headLayout->addWidget(durationScale, 0, 1);
    m_energyModeLayout->addLayout(headLayout, 0, 0);
    // Rows 2 and 3 are used again by updateEnergyMode() for the new panels; the numbers must
    // agree.
    m_energyModeLayout->addWidget(m_clockPanel, 2, 0);
    m_energyModeLayout->addWidget(m_peripheralPanel, 3, 0);
    m_energyModeLayout->addWidget(m_externalCurrentBox, 4, 0);

    auto *buttonLayout = new QGridLayout;
    buttonLayout->setColumnStretch(0, 1);
    buttonLayout->addWidget(closeButton, 0, 1);

    // On a screen lower than the editor the state's settings scroll; Close stays below them.
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    // The scroll area takes over the box as its child, so the box is no longer a direct child of
    // the dialog.
    m_scrollArea->setWidget(m_energyModeBox);

    auto *dialogLayout = new QVBoxLayout(this);
    dialogLayout->addWidget(m_scrollArea);
    dialogLayout->addLayout(buttonLayout);
    // Comes last because it reads the dialog's layout and the scroll area, which must both be
    // complete.
    fitContents();
}

void StateDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would answer these keys by clicking a default button, and Close is the push button
    // here. Other keys, Escape among them, keep the behaviour of QDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void StateDialog::updateStateDuration() { m_state->setDuration(m_stateDuration); }

void StateDialog::updateExternalCurrent() { m_state->setExternalCurrent(m_externalCurrent); }

void StateDialog::updateEnableExternalCurrent()
{
    const bool on = m_externalCurrentCheck->isChecked();
    m_externalCurrentScale->setControlsEnabled(on);
    m_state->setUseExternalCurrent(on);
    // The value held by the dialog is handed over with the switch, so the state has the current
    // that the scale stands at.
    m_state->setExternalCurrent(m_externalCurrent);
}

void StateDialog::updateEnergyMode(const QString &mode)
{
    // The boxes point at the state's components, which a new mode deletes.
    qDeleteAll(m_componentBoxes);
    m_componentBoxes.clear();
    if (m_clockPanel)
        m_clockPanel->deleteLater();
    if (m_peripheralPanel)
        m_peripheralPanel->deleteLater();
    // The build methods return early for a mode without clocks or peripherals and then leave the
    // group box members untouched. Without the reset these would still point into the panels being
    // deleted.
    m_clockPanel = nullptr;
    m_peripheralPanel = nullptr;
    m_highFrequencyClockBox = nullptr;
    m_lowFrequencyClockBox = nullptr;
    m_peripheralBox = nullptr;

    m_state->setEnergyMode(mode);

    buildClockPanel();
    buildPeripheralPanel();
    m_energyModeLayout->addWidget(m_clockPanel, 2, 0);
    m_energyModeLayout->addWidget(m_peripheralPanel, 3, 0);
    // A child created under a visible parent starts hidden, and layouts leave hidden widgets out
    // of their size. Both panels are therefore shown before fitContents() measures.
    m_clockPanel->show();
    m_peripheralPanel->show();
    fitContents();
}

void StateDialog::fitContents()
{
    // The settings at their preferred width, as high as their boxes wrap there, with the room the dialog's
    // layout takes around the scroll area; within the screen, where a scroll bar may take its width.
    m_energyModeBox->adjustSize();
    const int contentWidth = std::max(m_energyModeBox->sizeHint().width(), m_energyModeBox->minimumSizeHint().width());
    // The component boxes wrap in flow layouts, so the height depends on the width and the plain
    // size hint may not match it.
    const int contentHeight = m_energyModeBox->hasHeightForWidth() ? m_energyModeBox->heightForWidth(contentWidth)
                                                                   : m_energyModeBox->sizeHint().height();
    // Subtracting the scroll area's hint leaves the margins, the spacing and the Close row: a
    // layout hint of 300 x 250 and an area hint of 280 x 200 give 20 x 50.
    const QSize around = layout()->sizeHint() - m_scrollArea->sizeHint();
    QSize wanted = around + QSize(contentWidth, contentHeight) + QSize(2, 2);
    const QSize room = util::screenRoom(this);
    // For a wanted size of 900 x 1200, a room of 1600 x 1000 and a bar 16 wide, the width becomes
    // 916. The vertical bar then covers no content, and the horizontal bar stays off because 916
    // fits into 1600.
    if (wanted.height() > room.height())
        wanted.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scrollArea->verticalScrollBar());
    m_scrollArea->setHorizontalScrollBarPolicy(wanted.width() > room.width() ? Qt::ScrollBarAsNeeded
                                                                             : Qt::ScrollBarAlwaysOff);
    util::fitToScreen(this, wanted);
    util::keepOnScreen(this);
}

void StateDialog::updateEnergyModeBox()
{
    // The state fills a fresh Period, from which only the current is taken, shown with two
    // decimals.
    Period period;
    m_state->fillPeriod(period);
    m_energyModeBox->setTitle(
        QStringLiteral("%1 - %2").arg(m_state->energyMode(), SIValue(period.current, QStringLiteral("A")).toString(2)));
}

void StateDialog::fillEnergyModeList()
{
    m_energyModeCombo->clear();
    QStringList names;
    const QList<XmlElement *> modes = DefinitionManager::energyModes(m_state->family());
    for (const XmlElement *mode : modes) {
        const XmlElement *name = mode->child(energyModeName);
        // A mode without a name element still gets an entry, an empty one, instead of a null
        // access.
        names.append(name ? name->text() : QString());
    }
    names.sort();
    m_energyModeCombo->addItems(names);
    // The index is looked up by text after sorting, as the order of the definitions no longer
    // applies. A mode that is not in the list gives -1 and selects nothing here.
    const int shown = m_energyModeCombo->findText(m_state->energyMode(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (shown >= 0)
        m_energyModeCombo->setCurrentIndex(shown);
}

void StateDialog::buildClockPanel()
{
    m_clockPanel = new QWidget(this);
    auto *panelLayout = new QVBoxLayout(m_clockPanel);
    // Leaves an empty panel and null group boxes, which the callers can lay out like a filled one.
    if (m_state->clocks().isEmpty())
        return;

    auto *highFrequencyGroup = new QButtonGroup(m_clockPanel);
    highFrequencyGroup->setExclusive(true);
    auto *lowFrequencyGroup = new QButtonGroup(m_clockPanel);
    // Low frequency clocks may be checked side by side, while the exclusive group above allows one
    // high frequency clock at a time.
    lowFrequencyGroup->setExclusive(false);
    m_highFrequencyClockBox = new QGroupBox(tr("High Frequency Clocks"), m_clockPanel);
    auto *highFrequencyLayout = new FlowLayout(m_highFrequencyClockBox);
    m_lowFrequencyClockBox = new QGroupBox(tr("Low Frequency Clocks"), m_clockPanel);
    auto *lowFrequencyLayout = new FlowLayout(m_lowFrequencyClockBox);

    for (Component *clock : m_state->clocks()) {
        auto *box = new ComponentBox(clock, m_state, m_clockPanel);
        // The list lets updateEnergyMode() delete the boxes at once, before the state drops the
        // components they refer to; the panels themselves go later.
        m_componentBoxes.append(box);
        // Adding a checked box to the exclusive group unchecks the one before, which then
        // disables its clock.
        if (clock->text(componentName).startsWith(QLatin1String("HF"))) {
            // The prefix test is case-sensitive, and a name with any other beginning counts as low
            // frequency.
            highFrequencyGroup->addButton(box->checkBox());
            highFrequencyLayout->addWidget(box);
        } else {
            lowFrequencyGroup->addButton(box->checkBox());
            lowFrequencyLayout->addWidget(box);
        }
    }

    // The loop runs over the addresses of the members, so dropping an empty box also clears the
    // member itself. A mode whose clocks all start with HF shows no low frequency box.
    for (QGroupBox **group : {&m_highFrequencyClockBox, &m_lowFrequencyClockBox}) {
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
    m_peripheralPanel = new QWidget(this);
    auto *panelLayout = new QVBoxLayout(m_peripheralPanel);
    // As with the clocks, the panel exists but stays empty, and m_peripheralBox stays null.
    if (m_state->peripherals().isEmpty())
        return;

    m_peripheralBox = new QGroupBox(tr("Peripherals"), m_peripheralPanel);
    auto *layout = new FlowLayout(m_peripheralBox);
    for (Component *peripheral : m_state->peripherals()) {
        // The box is the receiver of the connection below, so Qt ends that connection when
        // updateEnergyMode() deletes the box, and a later clock change cannot reach it.
        auto *box = new ComponentBox(peripheral, m_state, m_peripheralPanel);
        m_componentBoxes.append(box);
        layout->addWidget(box);
        // A peripheral's current depends on the clock frequency.
        connect(m_state, &State::clockChanged, box, &ComponentBox::refresh);
    }
    panelLayout->addWidget(m_peripheralBox);
}
