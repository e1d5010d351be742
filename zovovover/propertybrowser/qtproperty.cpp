#include "zovovover/propertybrowser/qtproperty.h"

#include "zovovover/propertybrowser/qtvariantpropertymanager.h"

QtProperty::QtProperty(QtVariantPropertyManager *manager, const QString &name) : manager(manager), name(name) {}

QtProperty::~QtProperty()
{
    for (QtProperty *parent : qAsConst(parents))
        parent->children.removeAll(this);
    for (QtProperty *child : qAsConst(children))
        child->parents.removeAll(this);
}

bool QtProperty::isAncestorOf(const QtProperty *property) const
{
    for (const QtProperty *child : children) {
        if (child == property || child->isAncestorOf(property))
            return true;
    }
    return false;
}

void QtProperty::addSubProperty(QtProperty *property)
{
    // A cycle would make every walk over the tree endless.
    if (!property || property == this || children.contains(property) || property->isAncestorOf(this))
        return;
    QtProperty *after = children.isEmpty() ? nullptr : children.last();
    children.append(property);
    property->parents.append(this);
    if (manager)
        manager->notifyInserted(property, this, after);
}

void QtProperty::removeSubProperty(QtProperty *property)
{
    if (!children.removeOne(property))
        return;
    property->parents.removeAll(this);
    if (manager)
        manager->notifyRemoved(property, this);
}

QString QtProperty::valueText() const { return manager ? manager->valueText(this) : QString(); }

QtVariantProperty::QtVariantProperty(QtVariantPropertyManager *manager, const QString &name) : QtProperty(manager, name)
{}

QVariant QtVariantProperty::value() const { return propertyManager()->value(this); }

void QtVariantProperty::setValue(const QVariant &value) { propertyManager()->setValue(this, value); }

QVariant QtVariantProperty::attributeValue(const QString &attribute) const
{
    return propertyManager()->attributeValue(this, attribute);
}

void QtVariantProperty::setAttribute(const QString &attribute, const QVariant &value)
{
    propertyManager()->setAttribute(this, attribute, value);
}

int QtVariantProperty::propertyType() const { return propertyManager()->propertyType(this); }
