/*
 * Shows one component as a check box, a label with its current and a drop-down button for its
 * settings. Toggling the box runs setEnabled(), which switches the component, while refresh() has
 * the component fill a new Period and prints the current found there. Both finish with
 * configurationChanged(), which tells listeners that the load may differ.
 */
#include "zovovover/widgets/componentbox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLayoutItem>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <memory>

#include "zovovover/model/component.h"
#include "zovovover/model/definitionnames.h"
#include "zovovover/model/period.h"
#include "zovovover/model/sivalue.h"
#include "zovovover/model/state.h"

ComponentBox::ComponentBox(Component *component, State *state, QWidget *parent) :
    QFrame(parent), m_component(component), m_state(state)
{
    m_boxLayout = new QVBoxLayout;
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    m_currentLabel = new QLabel(this);
    m_currentLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);

    m_enableCheck = new QCheckBox(component->text(componentName), this);
    m_enableCheck->setChecked(component->isEnabled());

    m_configurationButton = new QToolButton(this);
    m_configurationButton->setIcon(QIcon(QStringLiteral(":/graphics/arrows.png")));
    m_configurationButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_configurationButton);
    m_configurationButton->setMenu(menu);
    auto *action = new QWidgetAction(menu);
    // The pointer frees only the wrapping item; the action takes ownership of the panel inside it.
    std::unique_ptr<QLayoutItem> item(component->configurationWidget(this));
    if (item && item->widget())
        action->setDefaultWidget(item->widget());
    menu->addAction(action);

    texts->addWidget(m_enableCheck);
    texts->addWidget(m_currentLabel);
    row->addLayout(texts);
    if (component->hasConfiguration())
        row->addWidget(m_configurationButton);
    else
        m_configurationButton->hide();
    m_boxLayout->addLayout(row);
    m_boxLayout->setSizeConstraint(QLayout::SetFixedSize);
    setObjectName(QStringLiteral("component_box"));
    setLayout(m_boxLayout);

    // Applies the initial state by hand, as the check box is connected only below.
    setEnabled(component->isEnabled() ? Qt::Checked : Qt::Unchecked);
    refresh();
    connect(m_enableCheck, &QCheckBox::stateChanged, this, &ComponentBox::setEnabled);
}

void ComponentBox::setEnabled(int checkState)
{
    const bool on = checkState != Qt::Unchecked;
    m_component->setEnabled(on);
    // Only the label and button are greyed, so the check box can still switch the component on
    // again. The label's text is not recomputed here.
    m_currentLabel->setEnabled(on);
    m_configurationButton->setEnabled(on);
    emit configurationChanged();
}

void ComponentBox::refresh()
{
    Period period;
    // Voltage and clock are handled before the component fills the period, and the current is read
    // last.
    period.voltage = supplyVoltage.value();
    m_state->findClockFrequency(period);
    m_component->fillPeriod(period);
    m_currentLabel->setText(SIValue(period.current, QStringLiteral("A")).toString(3));
    emit configurationChanged();
}
