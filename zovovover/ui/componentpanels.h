#pragma once

#include "zovovover/model/settingspanel.h"

// Builds a component's settings panel as a ConfigurationManager over its settings table.
class ComponentPanelBuilder : public SettingsPanelBuilder
{
public:
    QLayoutItem *buildPanel(Component *component, QHash<QString, QVariant> *settings,
                            const QList<ChoiceSetting> &choices, QObject *receiver) override;
};

// Makes components build their settings panels with ComponentPanelBuilder. Call once before the
// first panel is opened.
void installComponentPanels();
