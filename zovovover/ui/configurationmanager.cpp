#include "zovovover/ui/configurationmanager.h"

#include <QDebug>

#include "zovovover/propertybrowser/qtvarianteditorfactory.h"
#include "zovovover/propertybrowser/qtvariantpropertymanager.h"

ConfigurationManager::ConfigurationManager(QHash<QString, QVariant> *values, QWidget *parent) :
    QtGroupBoxPropertyBrowser(parent), values(values), ownsValues(false)
{
    setUp();
}

ConfigurationManager::ConfigurationManager(QWidget *parent) :
    QtGroupBoxPropertyBrowser(parent), values(new QHash<QString, QVariant>), ownsValues(true)
{
    setUp();
}

void ConfigurationManager::setUp()
{
    propertyManager = new QtVariantPropertyManager;
    editorFactory = new QtVariantEditorFactory;
    setFactoryForManager(propertyManager, editorFactory);
    connect(propertyManager, &QtVariantPropertyManager::valueChanged, this, &ConfigurationManager::updateProperty);
}

ConfigurationManager::~ConfigurationManager()
{
    delete editorFactory;
    delete propertyManager;
    if (ownsValues)
        delete values;
}

void ConfigurationManager::addGroup(const QString &name)
{
    currentGroup = propertyManager->addProperty(QtVariantPropertyManager::groupTypeId(), name);
    if (!groupStack.empty())
        groupStack.back()->addSubProperty(currentGroup);
}

void ConfigurationManager::addSubGroup(const QString &name)
{
    if (!currentGroup) {
        qWarning() << "Tried to add subGroup to configurationManager without groups";
        return;
    }
    groupStack.push_back(currentGroup);
    currentGroup = propertyManager->addProperty(QtVariantPropertyManager::groupTypeId(), name);
    groupStack.back()->addSubProperty(currentGroup);
}

void ConfigurationManager::endGroup()
{
    if (!currentGroup)
        return;
    if (groupStack.empty()) {
        addProperty(currentGroup);
        currentGroup = nullptr;
        return;
    }
    currentGroup = groupStack.back();
    groupStack.pop_back();
}

void ConfigurationManager::finalise()
{
    while (currentGroup)
        endGroup();
}

void ConfigurationManager::placeProperty(QtProperty *property)
{
    if (currentGroup)
        currentGroup->addSubProperty(property);
    else
        addProperty(property);
}

void ConfigurationManager::addEnum(const QString &name, const QString &defaultText, const QStringList &options)
{
    QtVariantProperty *property = propertyManager->addProperty(QtVariantPropertyManager::enumTypeId(), name);
    values->insert(name, defaultText);
    // Setting the names moves the choice to option 0, which is reported and stored.
    property->setAttribute(QStringLiteral("enumNames"), options);
    property->setValue(options.indexOf(defaultText));
    placeProperty(property);
}

void ConfigurationManager::addValue(const QString &name, int propertyType, const QVariant &value,
                                    const QHash<QString, QVariant> &attributes)
{
    QtVariantProperty *property = propertyManager->addProperty(propertyType, name);
    if (!property) {
        qWarning() << "Unsupported configuration type" << propertyType << "for" << name;
        return;
    }
    values->insert(name, value);
    property->setValue(value);
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        property->setAttribute(it.key(), it.value());
    placeProperty(property);
}

QVariant ConfigurationManager::value(const QString &name)
{
    if (currentGroup) {
        qWarning() << "Value retrieved with unfinalised configuration";
        finalise();
    }
    return values->value(name);
}

void ConfigurationManager::updateProperty(QtProperty *property, const QVariant &)
{
    values->insert(property->propertyName(), property->valueText());
    emit configurationUpdate(this);
}
