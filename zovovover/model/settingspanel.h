#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Component;
class QLayoutItem;
class QObject;

// One choice setting of a component's panel: its name, the option it starts on (the stored value, or the
// definition's default where nothing is stored) and the options in the order they are offered.
struct ChoiceSetting
{
    QString name;
    QString startText;
    QStringList options;
};

// Builds the settings panel of a component. The model holds no widgets: the widget library
// installs the implementation, and Component::configurationWidget goes through it.
class SettingsPanelBuilder
{
public:
    virtual ~SettingsPanelBuilder() = default;

    // A panel over the component's settings table that stores every edit there. Each change it
    // reports reaches the receiver's slot refresh() (when there is a receiver) and the
    // component's valueChanged(), already while the choices are set up. The caller owns the
    // returned item and the panel in it.
    virtual QLayoutItem *buildPanel(Component *component, QHash<QString, QVariant> *settings,
                                    const QList<ChoiceSetting> &choices, QObject *receiver) = 0;
};

// Installs the builder that settings panels are made with; null removes it. Not owned.
void installSettingsPanelBuilder(SettingsPanelBuilder *builder);
SettingsPanelBuilder *settingsPanelBuilder();
