/*
 * Keeps a property browser and a table of values by name in step. Properties are created by the
 * property manager and put into the open group, or at the top level when none is open; their
 * changes come back through updateProperty(), which writes the table and emits the signal. A
 * top-level group enters the browser only when it is closed, so finalise() has to follow the last
 * addition.
 */
#include "zovovover/ui/configurationmanager.h"

#include <QDebug>

#include "zovovover/propertybrowser/qtvarianteditorfactory.h"
#include "zovovover/propertybrowser/qtvariantpropertymanager.h"

ConfigurationManager::ConfigurationManager(QHash<QString, QVariant> *values, QWidget *parent) :
    QtGroupBoxPropertyBrowser(parent), m_values(values), m_ownsValues(false)
{
    setUp();
}

ConfigurationManager::ConfigurationManager(QWidget *parent) :
    QtGroupBoxPropertyBrowser(parent), m_values(new QHash<QString, QVariant>), m_ownsValues(true)
{
    setUp();
}

void ConfigurationManager::setUp()
{
    m_propertyManager = new QtVariantPropertyManager;
    m_editorFactory = new QtVariantEditorFactory;
    setFactoryForManager(m_propertyManager, m_editorFactory);
    connect(m_propertyManager, &QtVariantPropertyManager::valueChanged, this, &ConfigurationManager::updateProperty);
}

ConfigurationManager::~ConfigurationManager()
{
    delete m_editorFactory;
    delete m_propertyManager;
    if (m_ownsValues)
        delete m_values;
}

// Replaces the current group, so an earlier top-level group must be closed with endGroup() first.
void ConfigurationManager::addGroup(const QString &name)
{
    m_currentGroup = m_propertyManager->addProperty(QtVariantPropertyManager::groupTypeId(), name);
    if (!m_groupStack.empty())
        m_groupStack.back()->addSubProperty(m_currentGroup);
}

void ConfigurationManager::addSubGroup(const QString &name)
{
    if (!m_currentGroup) {
        qWarning() << "Tried to add subGroup to configurationManager without groups";
        return;
    }
    m_groupStack.push_back(m_currentGroup);
    m_currentGroup = m_propertyManager->addProperty(QtVariantPropertyManager::groupTypeId(), name);
    m_groupStack.back()->addSubProperty(m_currentGroup);
}

// Closes one level. With B inside A, the first call makes A current again and the second puts A
// into the browser and leaves no group open.
void ConfigurationManager::endGroup()
{
    if (!m_currentGroup)
        return;
    if (m_groupStack.empty()) {
        addProperty(m_currentGroup);
        m_currentGroup = nullptr;
        return;
    }
    m_currentGroup = m_groupStack.back();
    m_groupStack.pop_back();
}

void ConfigurationManager::finalise()
{
    while (m_currentGroup)
        endGroup();
}

void ConfigurationManager::placeProperty(QtProperty *property)
{
    if (m_currentGroup)
        m_currentGroup->addSubProperty(property);
    else
        addProperty(property);
}

void ConfigurationManager::addEnum(const QString &name, const QString &defaultText, const QStringList &options)
{
    QtVariantProperty *property = m_propertyManager->addProperty(QtVariantPropertyManager::enumTypeId(), name);
    // For the options A, B, C with default B the table holds B, then A, then B again, and two
    // updates are announced.
    m_values->insert(name, defaultText);
    // Setting the names moves the choice to option 0, which is reported and stored.
    property->setAttribute(QStringLiteral("enumNames"), options);
    property->setValue(options.indexOf(defaultText));
    placeProperty(property);
}

void ConfigurationManager::addValue(const QString &name, int propertyType, const QVariant &value,
                                    const QHash<QString, QVariant> &attributes)
{
    QtVariantProperty *property = m_propertyManager->addProperty(propertyType, name);
    if (!property) {
        qWarning() << "Unsupported configuration type" << propertyType << "for" << name;
        return;
    }
    // Stored here because setValue() reports nothing when the value equals the property's initial
    // one. An integer 0 therefore stays an integer in the table, while 5 is replaced by the text
    // "5".
    m_values->insert(name, value);
    property->setValue(value);
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        property->setAttribute(it.key(), it.value());
    placeProperty(property);
}

// Reading ends the building of groups; an unknown name gives an invalid QVariant.
QVariant ConfigurationManager::value(const QString &name)
{
    if (m_currentGroup) {
        qWarning() << "Value retrieved with unfinalised configuration";
        finalise();
    }
    return m_values->value(name);
}

void ConfigurationManager::updateProperty(QtProperty *property, const QVariant &)
{
    // The name alone is the key, so properties of the same name share one entry even in different
    // groups.
    m_values->insert(property->propertyName(), property->valueText());
    emit configurationUpdate(this);
}
