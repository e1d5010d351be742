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
    QFrame(parent), component(component), state(state)
{
    boxLayout = new QVBoxLayout;
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    currentLabel = new QLabel(this);
    currentLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);

    enableCheck = new QCheckBox(component->text(componentName), this);
    enableCheck->setChecked(component->isEnabled());

    configurationButton = new QToolButton(this);
    configurationButton->setIcon(QIcon(QStringLiteral(":/graphics/arrows.png")));
    configurationButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(configurationButton);
    configurationButton->setMenu(menu);
    auto *action = new QWidgetAction(menu);
    std::unique_ptr<QLayoutItem> item(component->configurationWidget(this));
    if (item && item->widget())
        action->setDefaultWidget(item->widget());
    menu->addAction(action);

    texts->addWidget(enableCheck);
    texts->addWidget(currentLabel);
    row->addLayout(texts);
    if (component->hasConfiguration())
        row->addWidget(configurationButton);
    else
        configurationButton->hide();
    boxLayout->addLayout(row);
    boxLayout->setSizeConstraint(QLayout::SetFixedSize);
    setObjectName(QStringLiteral("component_box"));
    setLayout(boxLayout);

    setEnabled(component->isEnabled() ? Qt::Checked : Qt::Unchecked);
    refresh();
    connect(enableCheck, &QCheckBox::stateChanged, this, &ComponentBox::setEnabled);
}

void ComponentBox::setEnabled(int checkState)
{
    const bool on = checkState != Qt::Unchecked;
    component->setEnabled(on);
    currentLabel->setEnabled(on);
    configurationButton->setEnabled(on);
    emit configurationChanged();
}

void ComponentBox::refresh()
{
    Period period;
    period.voltage = supplyVoltage.value();
    state->findClockFrequency(period);
    component->fillPeriod(period);
    currentLabel->setText(SIValue(period.current, QStringLiteral("A")).toString(3));
    emit configurationChanged();
}
