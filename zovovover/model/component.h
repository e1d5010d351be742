#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QObject>
#include <QSharedData>
#include <QString>
#include <QVariant>

class QLayoutItem;
class SessionElement;
class XmlElement;
struct Period;

// What a component takes from its definition element: the same for every component made from it.
struct ComponentDefinition : QSharedData
{
    QHash<QString, QString> texts;
    XmlElement *element = nullptr;
    double baseCurrent = 0.0;
    double frequencyCoefficient = 0.0;
    bool configured = false;
};

// What a component is, without its QObject: its definition's texts and currents and its settings by
// name (among them the on/off value "enabled"). Copies share their definition and their settings
// until the settings change, so that the many components of one definition in a large session
// cost little.
struct ComponentValues
{
    ComponentValues();

    const QHash<QString, QString> &texts() const { return m_definition->texts; }
    XmlElement *definition() const { return m_definition->element; }
    double baseCurrent() const { return m_definition->baseCurrent; }
    double frequencyCoefficient() const { return m_definition->frequencyCoefficient; }
    bool configured() const { return m_definition->configured; }
    // The same for the components that share what they take from one definition.
    const void *definitionIdentity() const { return m_definition.data(); }

    // Reads a definition element: its texts, currents and default settings; drops every setting.
    void setUp(XmlElement *definitionElement);
    bool isEnabled() const;
    // Adds the component's current at the period's frequency to the period.
    void addCurrent(Period &period) const;
    QDomElement toXml(QDomDocument &document) const;
    // Stores the settings of a session file's "Component" element that the component holds.
    void loadSettings(const SessionElement &element);
    // Lets the settings share one map with equal settings of other components.
    void shareConfiguration();

    QHash<QString, QVariant> configuration;

private:
    void readDefinition(XmlElement *definitionElement);

    QExplicitlySharedDataPointer<const ComponentDefinition> m_definition;
};

// One clock or peripheral of a state: its currents from its definition and its settings by name
// (among them the on/off value "enabled"). Also the base of State and Part.
class Component : public QObject
{
    Q_OBJECT

public:
    Component();
    explicit Component(XmlElement *definition);
    explicit Component(const ComponentValues &values);
    Component(const Component &other);
    Component &operator=(const Component &) = delete;
    ~Component() override;

    virtual void setUp(XmlElement *definition);
    // A copy without parent and connections; the caller owns it.
    virtual Component *clone();
    // Adds this component's current at the period's frequency to the period.
    virtual void fillPeriod(Period &period);
    // A settings panel made by the installed SettingsPanelBuilder; the receiver needs a slot
    // refresh(). The caller owns the item and panel. Null when no builder is installed.
    virtual QLayoutItem *configurationWidget(QObject *receiver);

    QString text(const QString &tag) const;
    QVariant configurationValue(const QString &name) const;
    void setEnabled(bool enabled);
    bool isEnabled() const;
    bool hasConfiguration() const { return m_values.configured(); }
    double baseCurrentValue() const { return m_values.baseCurrent(); }
    double frequencyCoefficientValue() const { return m_values.frequencyCoefficient(); }
    XmlElement *definitionElement() const { return m_values.definition(); }
    const ComponentValues &values() const { return m_values; }

    QDomElement toXml(QDomDocument &document) const;
    void loadConfiguration(const QDomElement &element);

signals:
    void valueChanged();

protected:
    ComponentValues m_values;
};
