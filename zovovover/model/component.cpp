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
    QObject(nullptr), texts(other.texts), configuration(other.configuration), definition(other.definition),
    baseCurrent(other.baseCurrent), frequencyCoefficient(other.frequencyCoefficient), configured(other.configured)
{}

Component::~Component() = default;

void Component::setUp(XmlElement *definitionElement)
{
    definition = definitionElement;
    // The definition's texts are shared, not copied: a session of many states makes many components.
    texts = definition ? definition->textTable() : QHash<QString, QString>();
    baseCurrent = SIValue(texts.value(fieldBaseCurrent)).value();
    frequencyCoefficient = texts.value(fieldFrequencyCoefficient).toDouble();
    configuration.clear();
    configured = false;
    if (!definition)
        return;
    const QList<XmlElement *> settings = definition->children(fieldConfiguration);
    for (const XmlElement *setting : settings) {
        configured = true;
        configuration.insert(childText(setting, fieldName).trimmed(), childText(setting, fieldDefault));
    }
}

Component *Component::clone() { return new Component(*this); }

void Component::fillPeriod(Period &period)
{
    period.current = (period.current + baseCurrent) + frequencyCoefficient * period.frequency;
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
    const QList<XmlElement *> settings = definition ? definition->children(fieldConfiguration) : QList<XmlElement *>();
    for (const XmlElement *setting : settings) {
        if (childText(setting, fieldType).trimmed() != QLatin1String("enum"))
            continue;
        ChoiceSetting choice{childText(setting, fieldName), childText(setting, fieldDefault), QStringList()};
        const QList<XmlElement *> optionElements = setting->children(fieldOption);
        for (const XmlElement *option : optionElements)
            choice.options.append(option->text());
        choices.append(choice);
    }
    return builder->buildPanel(this, &configuration, choices, receiver);
}

QString Component::text(const QString &tag) const { return texts.value(tag); }

QVariant Component::configurationValue(const QString &name) const { return configuration.value(name); }

void Component::setEnabled(bool enabled)
{
    configuration.insert(fieldEnabled, enabled);
    emit valueChanged();
}

bool Component::isEnabled() const
{
    const auto it = configuration.constFind(fieldEnabled);
    return it != configuration.constEnd() && it->toBool();
}

QDomElement Component::toXml(QDomDocument &document) const
{
    QDomElement element = document.createElement(QStringLiteral("Component"));
    element.setAttribute(QStringLiteral("name"), texts.value(componentName));
    if (configuration.isEmpty())
        return element;
    QDomElement settings = document.createElement(QStringLiteral("Configuration"));
    for (auto it = configuration.constBegin(); it != configuration.constEnd(); ++it)
        settings.setAttribute(it.key(), it.value().toString());
    element.appendChild(settings);
    return element;
}

void Component::loadConfiguration(const QDomElement &element)
{
    setEnabled(true);
    const QDomElement settings = element.firstChildElement(QStringLiteral("Configuration"));
    const QStringList names = configuration.keys();
    for (const QString &name : names) {
        const QString text = settings.attribute(name, missingAttribute);
        if (text != missingAttribute)
            configuration.insert(name, text);
    }
}
