/*
 * Keeps the links of a property graph in which a property may have several parents. Each link is
 * stored at both ends, and adding, removing and destruction update both. Values are not held here:
 * the accessors pass the property to its manager, which looks them up.
 */
#include "zovovover/propertybrowser/qtproperty.h"

#include "zovovover/propertybrowser/qtvariantpropertymanager.h"

QtProperty::QtProperty(QtVariantPropertyManager *manager, const QString &name) : m_manager(manager), m_name(name) {}

// Only unlinks the neighbours: children are not deleted, as the manager owns them.
QtProperty::~QtProperty()
{
    for (QtProperty *parent : qAsConst(m_parents))
        parent->m_children.removeAll(this);
    for (QtProperty *child : qAsConst(m_children))
        child->m_parents.removeAll(this);
}

// Searches depth first through all levels below this property, not just its direct children.
bool QtProperty::isAncestorOf(const QtProperty *property) const
{
    for (const QtProperty *child : m_children) {
        if (child == property || child->isAncestorOf(property))
            return true;
    }
    return false;
}

void QtProperty::addSubProperty(QtProperty *property)
{
    // A cycle would make every walk over the tree endless.
    if (!property || property == this || m_children.contains(property) || property->isAncestorOf(this))
        return;
    // Taken before the append, so it names the sibling that precedes the new one: adding C to A, B
    // gives B, and the first child gets null.
    QtProperty *after = m_children.isEmpty() ? nullptr : m_children.last();
    m_children.append(property);
    property->m_parents.append(this);
    // The manager is told last, when both links are in place, so whoever reacts sees the finished
    // tree.
    if (m_manager)
        m_manager->notifyInserted(property, this, after);
}

void QtProperty::removeSubProperty(QtProperty *property)
{
    // Anything that is not a direct child stops here, so no removal is reported for it.
    if (!m_children.removeOne(property))
        return;
    property->m_parents.removeAll(this);
    if (m_manager)
        m_manager->notifyRemoved(property, this);
}

QString QtProperty::valueText() const { return m_manager ? m_manager->valueText(this) : QString(); }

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
