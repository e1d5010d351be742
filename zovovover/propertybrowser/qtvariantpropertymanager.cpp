/*
 * Keeps one Data record per property, keyed by the property's address, beside a list that holds
 * the properties in creation order. addProperty fills a record with the defaults of its type, and
 * these also decide which attributes setAttribute accepts later. Both setters convert and bound
 * their input, store it, and emit afterwards, so listeners read the finished state. A property
 * without a record is tolerated: reads give empty results and writes do nothing.
 */
#include "zovovover/propertybrowser/qtvariantpropertymanager.h"

#include <QLocale>
#include <QStringList>

#include <cfloat>
#include <climits>

namespace {

const QString minimumAttribute = QStringLiteral("minimum");
const QString maximumAttribute = QStringLiteral("maximum");
const QString singleStepAttribute = QStringLiteral("singleStep");
const QString decimalsAttribute = QStringLiteral("decimals");
const QString enumNamesAttribute = QStringLiteral("enumNames");

// The keys put in here are the complete set for the type. Bool, text and group get an empty map
// and so accept no attribute at all.
QMap<QString, QVariant> defaultAttributes(int type)
{
    QMap<QString, QVariant> attributes;
    if (type == QVariant::Int) {
        // The range is symmetric, so INT_MIN itself lies outside it: setting -2147483648 stores
        // -2147483647.
        attributes.insert(minimumAttribute, -INT_MAX);
        attributes.insert(maximumAttribute, INT_MAX);
        attributes.insert(singleStepAttribute, 1);
    } else if (type == QVariant::Double) {
        attributes.insert(minimumAttribute, -DBL_MAX);
        attributes.insert(maximumAttribute, DBL_MAX);
        attributes.insert(singleStepAttribute, 1.0);
        attributes.insert(decimalsAttribute, 2);
    } else if (type == QtVariantPropertyManager::enumTypeId()) {
        attributes.insert(enumNamesAttribute, QStringList());
    }
    return attributes;
}

// Each start value already has the type that setValue stores later, so the comparison there is
// between like types.
QVariant initialValue(int type)
{
    if (type == QVariant::Int)
        return 0;
    if (type == QVariant::Double)
        return 0.0;
    if (type == QVariant::Bool)
        return false;
    if (type == QVariant::String)
        return QString();
    if (type == QtVariantPropertyManager::enumTypeId())
        return -1;
    return QVariant();
}

} // namespace

QtVariantPropertyManager::QtVariantPropertyManager(QObject *parent) : QObject(parent) {}

// Clearing in the destructor body lets propertyDestroyed go out while this is still a complete
// manager with its records.
QtVariantPropertyManager::~QtVariantPropertyManager() { clear(); }

int QtVariantPropertyManager::enumTypeId() { return qMetaTypeId<QtEnumPropertyType>(); }

int QtVariantPropertyManager::groupTypeId() { return qMetaTypeId<QtGroupPropertyType>(); }

bool QtVariantPropertyManager::isPropertyTypeSupported(int propertyType)
{
    return propertyType == QVariant::Int || propertyType == QVariant::Double || propertyType == QVariant::Bool ||
           propertyType == QVariant::String || propertyType == enumTypeId() || propertyType == groupTypeId();
}

QtVariantProperty *QtVariantPropertyManager::addProperty(int propertyType, const QString &name)
{
    if (!isPropertyTypeSupported(propertyType))
        return nullptr;
    auto *property = new QtVariantProperty(this, name);
    Data d;
    d.type = propertyType;
    d.value = initialValue(propertyType);
    d.attributes = defaultAttributes(propertyType);
    m_data.insert(property, d);
    m_ordered.append(property);
    return property;
}

// Compares addresses without following the argument, so a foreign or stale pointer just gives
// null. The search is linear in the number of properties.
QtVariantProperty *QtVariantPropertyManager::variantProperty(const QtProperty *property) const
{
    for (QtVariantProperty *p : m_ordered) {
        if (p == property)
            return p;
    }
    return nullptr;
}

QList<QtProperty *> QtVariantPropertyManager::properties() const
{
    QList<QtProperty *> result;
    for (QtVariantProperty *p : m_ordered)
        result.append(p);
    return result;
}

// The order matters: listeners are told first, while the properties and their records can still be
// read. Both containers are emptied before the deletion, so a lookup made during it finds no
// record rather than a stale one.
void QtVariantPropertyManager::clear()
{
    const QList<QtVariantProperty *> all = m_ordered;
    for (QtVariantProperty *property : all)
        emit propertyDestroyed(property);
    m_ordered.clear();
    m_data.clear();
    qDeleteAll(all);
}

QVariant QtVariantPropertyManager::value(const QtProperty *property) const { return m_data.value(property).value; }

int QtVariantPropertyManager::propertyType(const QtProperty *property) const
{
    // 0 is QVariant::Invalid, which no supported type uses, so it marks an unknown property.
    return m_data.contains(property) ? m_data.value(property).type : 0;
}

QVariant QtVariantPropertyManager::attributeValue(const QtProperty *property, const QString &attribute) const
{
    return m_data.value(property).attributes.value(attribute);
}

QString QtVariantPropertyManager::valueText(const QtProperty *property) const
{
    auto it = m_data.constFind(property);
    if (it == m_data.constEnd())
        return QString();
    const Data &d = it.value();
    if (d.type == QVariant::Int)
        return QString::number(d.value.toInt());
    // Doubles follow the default locale, integers do not: 1234.5 with 2 decimals reads 1,234.50 in
    // US English and 1.234,50 in German.
    if (d.type == QVariant::Double)
        return QLocale().toString(d.value.toDouble(), 'f', d.attributes.value(decimalsAttribute).toInt());
    if (d.type == QVariant::Bool)
        return d.value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (d.type == QVariant::String)
        return d.value.toString();
    if (d.type == enumTypeId()) {
        const QStringList names = d.attributes.value(enumNamesAttribute).toStringList();
        const int position = d.value.toInt();
        return position >= 0 && position < names.size() ? names.at(position) : QString();
    }
    return QString();
}

// Emits nothing itself; the caller reports the move. With a value of 50 and a maximum lowered to
// 10 it stores 10 and returns true. qBound needs the minimum not to exceed the maximum, so
// setAttribute sorts out crossed bounds before calling.
bool QtVariantPropertyManager::clampValue(Data &d)
{
    if (d.type == QVariant::Int) {
        const int v = d.value.toInt();
        const int clamped =
            qBound(d.attributes.value(minimumAttribute).toInt(), v, d.attributes.value(maximumAttribute).toInt());
        d.value = clamped;
        return clamped != v;
    }
    if (d.type == QVariant::Double) {
        const double v = d.value.toDouble();
        const double clamped =
            qBound(d.attributes.value(minimumAttribute).toDouble(), v, d.attributes.value(maximumAttribute).toDouble());
        d.value = clamped;
        return clamped != v;
    }
    return false;
}

void QtVariantPropertyManager::setValue(QtProperty *property, const QVariant &value)
{
    auto it = m_data.find(property);
    if (it == m_data.end())
        return;
    Data &d = it.value();
    QVariant next;
    if (d.type == QVariant::Int || d.type == enumTypeId()) {
        bool ok = false;
        // Input that does not convert, such as the text "abc", leaves the value as it was and
        // sends no signal.
        const int n = value.toInt(&ok);
        if (!ok)
            return;
        if (d.type == enumTypeId()) {
            // A position outside the names is refused, as is -1.
            const int count = d.attributes.value(enumNamesAttribute).toStringList().size();
            if (n < 0 || n >= count)
                return;
            next = n;
        } else {
            // Numbers outside the range are moved to the nearest bound, not refused as enum
            // positions are: 150 in a range of 0 to 100 becomes 100.
            next =
                qBound(d.attributes.value(minimumAttribute).toInt(), n, d.attributes.value(maximumAttribute).toInt());
        }
    } else if (d.type == QVariant::Double) {
        bool ok = false;
        const double x = value.toDouble(&ok);
        // The second test catches NaN, the one number unequal to itself, which cannot be placed in
        // a range.
        if (!ok || x != x)
            return;
        next =
            qBound(d.attributes.value(minimumAttribute).toDouble(), x, d.attributes.value(maximumAttribute).toDouble());
    } else if (d.type == QVariant::Bool) {
        next = value.toBool();
    } else if (d.type == QVariant::String) {
        next = value.toString();
    } else {
        return; // groups hold no value
    }
    // Stopping on an equal value keeps an editor and the manager from answering each other without
    // end.
    if (next == d.value)
        return;
    d.value = next;
    // Nothing touches d after this point, as a listener may add properties and so move the records
    // in the hash.
    emit valueChanged(property, next);
}

void QtVariantPropertyManager::setAttribute(QtProperty *property, const QString &attribute, const QVariant &value)
{
    auto it = m_data.find(property);
    if (it == m_data.end())
        return;
    Data &d = it.value();
    if (!d.attributes.contains(attribute))
        return;
    bool valueMoved = false;
    if (attribute == enumNamesAttribute) {
        const QStringList names = value.toStringList();
        d.attributes[attribute] = names;
        // New names send the position back to the first one even where the old position would
        // still fit: 2 in a list of three becomes 0. An empty list gives -1, which setValue would
        // refuse.
        const QVariant next = names.isEmpty() ? -1 : 0;
        valueMoved = next != d.value;
        d.value = next;
    } else if (d.type == QVariant::Int || d.type == QVariant::Double) {
        bool ok = false;
        if (d.type == QVariant::Int)
            value.toInt(&ok);
        else
            value.toDouble(&ok);
        if (!ok)
            return;
        // Every attribute of a double property is stored as a double, "decimals" too: 3 is kept as
        // 3.0 and turned back by toInt when read.
        d.attributes[attribute] = d.type == QVariant::Int ? QVariant(value.toInt()) : QVariant(value.toDouble());
        // A minimum above the maximum moves the maximum along, and the other way round.
        auto &attrs = d.attributes;
        const bool isInt = d.type == QVariant::Int;
        auto less = [isInt](const QVariant &a, const QVariant &b) {
            return isInt ? a.toInt() < b.toInt() : a.toDouble() < b.toDouble();
        };
        // With a range of 0 to 10 and a value of 5, a minimum of 20 raises the maximum to 20, and
        // clampValue then moves the value to 20.
        if (attribute == minimumAttribute && less(attrs[maximumAttribute], attrs[minimumAttribute]))
            attrs[maximumAttribute] = attrs[minimumAttribute];
        if (attribute == maximumAttribute && less(attrs[maximumAttribute], attrs[minimumAttribute]))
            attrs[minimumAttribute] = attrs[maximumAttribute];
        valueMoved = clampValue(d);
    } else {
        d.attributes[attribute] = value;
    }
    // Copied before the first signal, because a listener may change the record or move it within
    // the hash.
    const QVariant newValue = d.value;
    emit attributeChanged(property, attribute, d.attributes.value(attribute));
    if (valueMoved)
        emit valueChanged(property, newValue);
}

// Like notifyRemoved, this passes a change in the property tree on as a signal; the records and
// the creation order stay untouched.
void QtVariantPropertyManager::notifyInserted(QtProperty *property, QtProperty *parent, QtProperty *after)
{
    emit propertyInserted(property, parent, after);
}

void QtVariantPropertyManager::notifyRemoved(QtProperty *property, QtProperty *parent)
{
    emit propertyRemoved(property, parent);
}
