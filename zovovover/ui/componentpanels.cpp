/*
 * Turns a list of choices into a ready settings panel whose changes reach both the component and
 * an optional receiver.
 */
#include "zovovover/ui/componentpanels.h"

#include <QWidgetItem>

#include "zovovover/model/component.h"
#include "zovovover/ui/configurationmanager.h"

QLayoutItem *ComponentPanelBuilder::buildPanel(Component *component, QHash<QString, QVariant> *settings,
                                               const QList<ChoiceSetting> &choices, QObject *receiver)
{
    auto *manager = new ConfigurationManager(settings);
    // Connected before the choices are added: setting a choice up already reports a change.
    if (receiver)
        QObject::connect(manager, SIGNAL(configurationUpdate(ConfigurationManager *)), receiver, SLOT(refresh()));
    // Slots run in connection order, so the receiver refreshes before the component announces the
    // change.
    QObject::connect(manager, &ConfigurationManager::configurationUpdate, component, &Component::valueChanged);
    for (const ChoiceSetting &choice : choices)
        manager->addEnum(choice.name, choice.startText, choice.options);
    manager->finalise();
    // The layout item only wraps the panel and does not own it; deleting the item leaves the
    // manager alive.
    return new QWidgetItem(manager);
}

void installComponentPanels()
{
    // Static, so the registered pointer stays valid after this function returns.
    static ComponentPanelBuilder builder;
    installSettingsPanelBuilder(&builder);
}
