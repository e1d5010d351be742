#include "zovovover/model/component.h"

#include <QDebug>
#include <QStringList>

#include "zovovover/model/definitionnames.h"
#include "zovovover/model/period.h"
#include "zovovover/model/settingspanel.h"
#include "zovovover/model/sivalue.h"
#include "zovovover/model/xmlelement.h"

namespace {

const QString missingAttribute = QStringLiteral("NONE");

} // namespace

Component::Component() = default;

Component::Component(XmlElement *definitionElement) { Component::setUp(definitionElement); }

Component::Component(const Component &other) :
    QObject(nullptr), m_texts(other.m_texts), m_configuration(other.m_configuration), m_definition(other.m_definition),
    m_baseCurrent(other.m_baseCurrent), m_frequencyCoefficient(other.m_frequencyCoefficient),
    m_configured(other.m_configured)
{}

Component::~Component() = default;

void Component::setUp(XmlElement *definitionElement)
{
    m_definition = definitionElement;
    // The definition's texts are shared, not copied: a session of many states makes many components.
    m_texts = m_definition ? m_definition->textTable() : QHash<QString, QString>();
    m_baseCurrent = SIValue(m_texts.value(fieldBaseCurrent)).value();
    m_frequencyCoefficient = m_texts.value(fieldFrequencyCoefficient).toDouble();
    m_configuration.clear();
    m_configured = false;
    if (!m_definition)
        return;
    const QList<XmlElement *> settings = m_definition->children(fieldConfiguration);
    for (const XmlElement *setting : settings) {
        m_configured = true;
        m_configuration.insert(childText(setting, fieldName).trimmed(), childText(setting, fieldDefault));
    }
}

Component *Component::clone() { return new Component(*this); }

void Component::fillPeriod(Period &period)
{
    period.current = (period.current + m_baseCurrent) + m_frequencyCoefficient * period.frequency;
}

QLayoutItem *Component::configurationWidget(QObject *receiver)
{
    SettingsPanelBuilder *builder = settingsPanelBuilder();
    if (!builder) {
        qCritical() << "No settings panel builder installed: the program must call installComponentPanels() "
                       "before a settings panel is opened";
        return nullptr;
    }
    QList<ChoiceSetting> choices;
    const QList<XmlElement *> settings =
        m_definition ? m_definition->children(fieldConfiguration) : QList<XmlElement *>();
    for (const XmlElement *setting : settings) {
        if (childText(setting, fieldType).trimmed() != QLatin1String("enum"))
            continue;
        ChoiceSetting choice{childText(setting, fieldName), childText(setting, fieldDefault), QStringList()};
        const QList<XmlElement *> optionElements = setting->children(fieldOption);
        for (const XmlElement *option : optionElements)
            choice.options.append(option->text());
        choices.append(choice);
    }
    return builder->buildPanel(this, &m_configuration, choices, receiver);
}

QString Component::text(const QString &tag) const { return m_texts.value(tag); }

QVariant Component::configurationValue(const QString &name) const { return m_configuration.value(name); }

void Component::setEnabled(bool enabled)
{
    m_configuration.insert(fieldEnabled, enabled);
    emit valueChanged();
}

bool Component::isEnabled() const
{
    const auto it = m_configuration.constFind(fieldEnabled);
    return it != m_configuration.constEnd() && it->toBool();
}

QDomElement Component::toXml(QDomDocument &document) const
{
    QDomElement element = document.createElement(QStringLiteral("Component"));
    element.setAttribute(QStringLiteral("name"), m_texts.value(componentName));
    if (m_configuration.isEmpty())
        return element;
    QDomElement settings = document.createElement(QStringLiteral("Configuration"));
    for (auto it = m_configuration.constBegin(); it != m_configuration.constEnd(); ++it)
        settings.setAttribute(it.key(), it.value().toString());
    element.appendChild(settings);
    return element;
}

void Component::loadConfiguration(const QDomElement &element)
{
    setEnabled(true);
    const QDomElement settings = element.firstChildElement(QStringLiteral("Configuration"));
    const QStringList names = m_configuration.keys();
    for (const QString &name : names) {
        const QString text = settings.attribute(name, missingAttribute);
        if (text != missingAttribute)
            m_configuration.insert(name, text);
    }
}
