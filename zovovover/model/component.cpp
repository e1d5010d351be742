/*
 * Holds what components take from their definitions and keeps many equal ones cheap.
 * ComponentValues::setUp() looks in a cache by the definition's address; on a miss it reads the
 * element, pools the settings map and stores the result. Copies then share definition and settings
 * until a setting changes. Component wraps these values in a QObject for signals, session loading
 * and settings panels. The cache and the pool serve the whole process, each behind its own mutex.
 */
#include "zovovover/model/component.h"

#include <QDebug>
#include <QMutex>
#include <QStringList>

#include "util/keyedhash.h"
#include "zovovover/model/definitionnames.h"
#include "zovovover/model/period.h"
#include "zovovover/model/sessionelement.h"
#include "zovovover/model/settingspanel.h"
#include "zovovover/model/sivalue.h"
#include "zovovover/model/xmlelement.h"

namespace {

// Stands for an absent attribute in loadSettings(), so a setting saved with this very text also
// counts as absent.
const QString missingAttribute = QStringLiteral("NONE");

// Settings maps held by many components alike, found by their content. Bounded: a map that finds
// no room stays its component's own.
class ConfigurationPool
{
public:
    // Replaces the caller's map by an equal one from the pool, or adds it to the pool. QHash
    // copies on write, so a later change to one component's settings leaves the pooled map and its
    // other holders alone.
    void share(QHash<QString, QVariant> &configuration)
    {
        if (configuration.isEmpty())
            return;
        // A sum, since equal maps may list their entries in different orders, of hashes under the
        // process's key: the values come from session files, which must not find maps of one hash.
        quint64 sum = 0;
        for (auto it = configuration.constBegin(); it != configuration.constEnd(); ++it)
            sum +=
                util::KeyedHash().add(it.key()).add(it.value().toString()).add(quint64(it.value().userType())).result();
        // The hash is finished before the lock is taken, so other threads wait only for the
        // lookup.
        const uint hash = util::foldHash(sum);
        QMutexLocker lock(&m_mutex);
        // QMultiHash keeps entries of one key next to each other, so the loop may stop at the
        // first other key. Different maps can fold to the same hash, hence the full comparison.
        for (auto it = m_maps.constFind(hash); it != m_maps.constEnd() && it.key() == hash; ++it) {
            if (sameTypesAndValues(*it, configuration)) {
                configuration = *it;
                return;
            }
        }
        if (m_maps.size() < maxMaps)
            m_maps.insert(hash, configuration);
    }

private:
    // Equal names, types and values: a bool true and the text "true" differ here.
    static bool sameTypesAndValues(const QHash<QString, QVariant> &a, const QHash<QString, QVariant> &b)
    {
        // With equal sizes, finding each name of a in b is enough; b cannot hold a further one.
        if (a.size() != b.size())
            return false;
        for (auto it = a.constBegin(); it != a.constEnd(); ++it) {
            const auto other = b.constFind(it.key());
            if (other == b.constEnd() || other->userType() != it->userType() || *other != *it)
                return false;
        }
        return true;
    }

    static constexpr int maxMaps = 4096;
    QMutex m_mutex;
    QMultiHash<uint, QHash<QString, QVariant>> m_maps;
};

ConfigurationPool &configurationPool()
{
    static ConfigurationPool pool;
    return pool;
}

// The values a definition sets up, read once: a large session sets up many components of each
// definition. An entry counts only while it shares the definition's texts, which it keeps alive,
// so that a new definition at the address of a destroyed one is read afresh.
class DefinitionValues
{
public:
    bool find(const XmlElement *definition, ComponentValues &values)
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_values.constFind(definition);
        // isSharedWith() compares the data block, not the contents. The cached copy holds on to
        // its block, so a definition whose table has changed since has moved to another block; it
        // fails here, is read again and replaces its entry.
        if (found == m_values.constEnd() || !found->texts().isSharedWith(definition->textTable()))
            return false;
        values = *found;
        return true;
    }

    void insert(const XmlElement *definition, const ComponentValues &values)
    {
        // Empty tables can share Qt's one null block, so the test in find() could not tell two
        // such definitions apart.
        if (values.texts().isEmpty())
            return;
        QMutexLocker lock(&m_mutex);
        // Dropping all entries costs only fresh reads, since components hold their own copies of
        // the values.
        if (m_values.size() >= maxDefinitions)
            m_values.clear();
        m_values.insert(definition, values);
    }

private:
    static constexpr int maxDefinitions = 1024;
    QMutex m_mutex;
    QHash<const XmlElement *, ComponentValues> m_values;
};

DefinitionValues &definitionValues()
{
    static DefinitionValues cache;
    return cache;
}

} // namespace

ComponentValues::ComponentValues()
{
    // One empty definition serves all default values, so the accessors can use m_definition
    // without a null check.
    static const QExplicitlySharedDataPointer<const ComponentDefinition> none(new ComponentDefinition);
    m_definition = none;
}

void ComponentValues::setUp(XmlElement *definitionElement)
{
    if (definitionElement && definitionValues().find(definitionElement, *this))
        return;
    readDefinition(definitionElement);
    // Pooling comes before the insert, so that the cached copy, and each component later set up
    // from it, holds the pooled map.
    shareConfiguration();
    if (definitionElement)
        definitionValues().insert(definitionElement, *this);
}

void ComponentValues::readDefinition(XmlElement *definitionElement)
{
    // A new object is filled instead of the present one, which other copies may still share.
    auto *read = new ComponentDefinition;
    m_definition = read;
    read->element = definitionElement;
    // The definition's texts are shared, not copied: a session of many states makes many components.
    read->texts = definitionElement ? definitionElement->textTable() : QHash<QString, QString>();
    read->baseCurrent = SIValue(read->texts.value(fieldBaseCurrent)).value();
    read->frequencyCoefficient = read->texts.value(fieldFrequencyCoefficient).toDouble();
    configuration.clear();
    if (!definitionElement)
        return;
    const QList<XmlElement *> settings = definitionElement->children(fieldConfiguration);
    for (const XmlElement *setting : settings) {
        read->configured = true;
        // Names are trimmed but defaults are kept as written, as text. Of two settings with one
        // name, the later in the list wins.
        configuration.insert(childText(setting, fieldName).trimmed(), childText(setting, fieldDefault));
    }
}

bool ComponentValues::isEnabled() const
{
    // The value may be a bool or text; as text, an empty string, "0" and "false" mean off. A
    // component without this setting counts as off.
    const auto it = configuration.constFind(fieldEnabled);
    return it != configuration.constEnd() && it->toBool();
}

void ComponentValues::addCurrent(Period &period) const
{
    // A base current of 0.001 and a coefficient of 1e-9 at frequency 1000000 add 0.001 + 0.001 =
    // 0.002. The enabled setting plays no part here.
    period.current = (period.current + baseCurrent()) + frequencyCoefficient() * period.frequency;
}

QDomElement ComponentValues::toXml(QDomDocument &document) const
{
    QDomElement element = document.createElement(QStringLiteral("Component"));
    element.setAttribute(QStringLiteral("name"), texts().value(componentName));
    if (configuration.isEmpty())
        return element;
    QDomElement settings = document.createElement(QStringLiteral("Configuration"));
    // Types are lost on the way out: a bool true is written as "true" and comes back as text,
    // which isEnabled() still reads as on.
    for (auto it = configuration.constBegin(); it != configuration.constEnd(); ++it)
        settings.setAttribute(it.key(), it.value().toString());
    element.appendChild(settings);
    return element;
}

void ComponentValues::loadSettings(const SessionElement &element)
{
    const SessionElement settings = element.firstChildElement(QStringLiteral("Configuration"));
    // The names are a copy, so the loop may write to the map. Only names already held are asked
    // for; other attributes in the file are ignored.
    const QStringList names = configuration.keys();
    for (const QString &name : names) {
        const QString text = settings.attribute(name, missingAttribute);
        if (text != missingAttribute)
            configuration.insert(name, text);
    }
}

void ComponentValues::shareConfiguration() { configurationPool().share(configuration); }

Component::Component() = default;

// Virtual dispatch does not reach a derived class from a base constructor, so a class that
// overrides setUp() has to call its own version itself.
Component::Component(XmlElement *definitionElement) { Component::setUp(definitionElement); }

Component::Component(const ComponentValues &values) : m_values(values) {}

Component::Component(const Component &other) : QObject(nullptr), m_values(other.m_values) {}

Component::~Component() = default;

void Component::setUp(XmlElement *definitionElement) { m_values.setUp(definitionElement); }

// Makes a plain Component, so a derived class must override this to keep its own type and fields.
Component *Component::clone() { return new Component(*this); }

void Component::fillPeriod(Period &period) { m_values.addCurrent(period); }

QLayoutItem *Component::configurationWidget(QObject *receiver)
{
    SettingsPanelBuilder *builder = settingsPanelBuilder();
    if (!builder) {
        qCritical() << "No settings panel builder installed: the program must call installComponentPanels() "
                       "before a settings panel is opened";
        return nullptr;
    }
    QList<ChoiceSetting> choices;
    // Only settings of type "enum" become choices; without a definition the builder gets an empty
    // list.
    const QList<XmlElement *> settings =
        m_values.definition() ? m_values.definition()->children(fieldConfiguration) : QList<XmlElement *>();
    for (const XmlElement *setting : settings) {
        if (childText(setting, fieldType).trimmed() != QLatin1String("enum"))
            continue;
        ChoiceSetting choice{childText(setting, fieldName), childText(setting, fieldDefault), QStringList()};
        const QList<XmlElement *> optionElements = setting->children(fieldOption);
        for (const XmlElement *option : optionElements)
            choice.options.append(option->text());
        // Opening the panel changes nothing: it starts on the stored value, which a session file may
        // hold outside the options; the definition's default only where nothing is stored.
        QVariant stored = m_values.configuration.value(choice.name);
        // readDefinition() stores names trimmed while choice.name stays as written, so a name with
        // spaces around it is found only by this second lookup.
        if (!stored.isValid())
            stored = m_values.configuration.value(choice.name.trimmed());
        if (stored.isValid()) {
            // With options 8 and 16 and a stored 12, the list becomes 8, 16, 12 and starts on 12.
            choice.startText = stored.toString();
            if (!choice.options.contains(choice.startText))
                choice.options.append(choice.startText);
        }
        choices.append(choice);
    }
    // The builder receives the address of the live map, which is valid only while this component
    // exists.
    return builder->buildPanel(this, &m_values.configuration, choices, receiver);
}

QString Component::text(const QString &tag) const { return m_values.texts().value(tag); }

// An unknown name gives an invalid QVariant.
QVariant Component::configurationValue(const QString &name) const { return m_values.configuration.value(name); }

void Component::setEnabled(bool enabled)
{
    // Adds the setting if the definition had none. The signal follows on each call, even when the
    // value stays the same.
    m_values.configuration.insert(fieldEnabled, enabled);
    emit valueChanged();
}

bool Component::isEnabled() const { return m_values.isEnabled(); }

QDomElement Component::toXml(QDomDocument &document) const { return m_values.toXml(document); }

void Component::loadConfiguration(const QDomElement &element)
{
    // This comes first because loadSettings() fills only names already held: now the file's own
    // on/off value is read too, and a file without one leaves the component on.
    setEnabled(true);
    m_values.loadSettings(SessionElement::fromDom(element));
}
