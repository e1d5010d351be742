#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class QtVariantPropertyManager;

// One node of a property tree: a name, a value held by its manager, and sub-properties.
// Properties are created and owned by their manager.
class QtProperty
{
public:
    virtual ~QtProperty();

    QString propertyName() const { return m_name; }
    QtVariantPropertyManager *propertyManager() const { return m_manager; }

    QList<QtProperty *> subProperties() const { return m_children; }
    // Appends a sub-property; a property that is already a child, or the property itself, is ignored.
    void addSubProperty(QtProperty *property);
    void removeSubProperty(QtProperty *property);

    QString valueText() const;

protected:
    QtProperty(QtVariantPropertyManager *manager, const QString &name);

private:
    friend class QtVariantPropertyManager;
    bool isAncestorOf(const QtProperty *property) const;

    QtVariantPropertyManager *m_manager;
    QString m_name;
    QList<QtProperty *> m_children;
    QList<QtProperty *> m_parents;
};

// A property whose value and attributes are QVariants of one property type.
class QtVariantProperty : public QtProperty
{
public:
    QVariant value() const;
    void setValue(const QVariant &value);
    QVariant attributeValue(const QString &attribute) const;
    void setAttribute(const QString &attribute, const QVariant &value);
    int propertyType() const;

private:
    friend class QtVariantPropertyManager;
    QtVariantProperty(QtVariantPropertyManager *manager, const QString &name);
};
