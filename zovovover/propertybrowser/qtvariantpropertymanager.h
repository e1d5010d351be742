#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QVariant>

#include "zovovover/propertybrowser/qtproperty.h"

// Marker types that name the two property types that have no QVariant type of their own.
struct QtEnumPropertyType
{};
struct QtGroupPropertyType
{};
Q_DECLARE_METATYPE(QtEnumPropertyType)
Q_DECLARE_METATYPE(QtGroupPropertyType)

// Creates and owns variant properties and keeps their values and attributes.
// Supported types: int ("minimum", "maximum", "singleStep"), double ("minimum", "maximum",
// "singleStep", "decimals"), bool, QString, enum (value: position in "enumNames", -1 for none)
// and group (no value). Every change of a value is reported through valueChanged().
class QtVariantPropertyManager : public QObject
{
    Q_OBJECT

public:
    explicit QtVariantPropertyManager(QObject *parent = nullptr);
    ~QtVariantPropertyManager() override;

    static int enumTypeId();
    static int groupTypeId();
    static bool isPropertyTypeSupported(int propertyType);

    // A new property of a supported type, or null for any other type.
    QtVariantProperty *addProperty(int propertyType, const QString &name = QString());
    QtVariantProperty *variantProperty(const QtProperty *property) const;
    QList<QtProperty *> properties() const;
    void clear();

    QVariant value(const QtProperty *property) const;
    int propertyType(const QtProperty *property) const;
    QVariant attributeValue(const QtProperty *property, const QString &attribute) const;
    QString valueText(const QtProperty *property) const;

public slots:
    void setValue(QtProperty *property, const QVariant &value);
    void setAttribute(QtProperty *property, const QString &attribute, const QVariant &value);

signals:
    void valueChanged(QtProperty *property, const QVariant &value);
    void attributeChanged(QtProperty *property, const QString &attribute, const QVariant &value);
    void propertyInserted(QtProperty *property, QtProperty *parent, QtProperty *after);
    void propertyRemoved(QtProperty *property, QtProperty *parent);
    void propertyDestroyed(QtProperty *property);

private:
    friend class QtProperty;
    struct Data
    {
        int type = 0;
        QVariant value;
        QMap<QString, QVariant> attributes;
    };

    void notifyInserted(QtProperty *property, QtProperty *parent, QtProperty *after);
    void notifyRemoved(QtProperty *property, QtProperty *parent);
    // Brings the value into the range of the attributes; true when it changed.
    bool clampValue(Data &data);

    QHash<const QtProperty *, Data> m_data;
    QList<QtVariantProperty *> m_ordered;
};
