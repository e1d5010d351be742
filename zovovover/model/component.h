#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

class QLayoutItem;
class XmlElement;
struct Period;

// One clock or peripheral of a state: its currents from its definition and its settings by name
// (among them the on/off value "enabled"). Also the base of State and Part.
class Component : public QObject
{
    Q_OBJECT

public:
    Component();
    explicit Component(XmlElement *definition);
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
    bool hasConfiguration() const { return m_configured; }
    double baseCurrentValue() const { return m_baseCurrent; }
    double frequencyCoefficientValue() const { return m_frequencyCoefficient; }
    XmlElement *definitionElement() const { return m_definition; }

    QDomElement toXml(QDomDocument &document) const;
    void loadConfiguration(const QDomElement &element);

signals:
    void valueChanged();

protected:
    QHash<QString, QString> m_texts;
    QHash<QString, QVariant> m_configuration;
    XmlElement *m_definition = nullptr;
    double m_baseCurrent = 0.0;
    double m_frequencyCoefficient = 0.0;
    bool m_configured = false;
};
