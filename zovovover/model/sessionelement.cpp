/*
 * Builds element trees whose copies share one block of data, and compares and hashes them by
 * content. A default-constructed element has no block and reads as an empty tag with no attributes
 * or children, so callers can chain lookups without testing for null. Equality and hash both go
 * down through the children, which lets a hash set find an equal element it already holds.
 */
#include "zovovover/model/sessionelement.h"

#include <QDomNamedNodeMap>
#include <QHash>

#include "util/keyedhash.h"

namespace {

// Returned by reference for null elements, so they must outlive the call; a local would dangle.
const QVector<SessionElement::Attribute> noAttributes;
const QVector<SessionElement> noChildren;

} // namespace

SessionElement::SessionElement(const QString &tag, const QVector<Attribute> &attributes,
                               const QVector<SessionElement> &children)
{
    // Filled through a non-const pointer first, since m_data gives only const access afterwards.
    auto *data = new Data;
    data->tag = tag;
    data->attributes = attributes;
    data->children = children;
    m_data = data;
}

SessionElement SessionElement::fromDom(const QDomElement &element)
{
    if (element.isNull())
        return SessionElement();
    QVector<Attribute> attributes;
    const QDomNamedNodeMap map = element.attributes();
    attributes.reserve(map.count());
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        attributes.append({attribute.name(), attribute.value()});
    }
    QVector<SessionElement> children;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children.append(fromDom(child));
    return SessionElement(element.tagName(), attributes, children);
}

QString SessionElement::tagName() const { return m_data ? m_data->tag : QString(); }

QString SessionElement::attribute(const QString &name, const QString &defaultValue) const
{
    for (const Attribute &attribute : attributes()) {
        if (attribute.first == name)
            return attribute.second;
    }
    // Reached only when the name is absent: an attribute present with an empty value returns that
    // empty value.
    return defaultValue;
}

bool SessionElement::hasAttribute(const QString &name) const
{
    for (const Attribute &attribute : attributes()) {
        if (attribute.first == name)
            return true;
    }
    return false;
}

const QVector<SessionElement::Attribute> &SessionElement::attributes() const
{
    return m_data ? m_data->attributes : noAttributes;
}

const QVector<SessionElement> &SessionElement::children() const { return m_data ? m_data->children : noChildren; }

SessionElement SessionElement::firstChildElement(const QString &tag) const
{
    for (const SessionElement &child : children()) {
        if (child.tagName() == tag)
            return child;
    }
    return SessionElement();
}

bool SessionElement::operator==(const SessionElement &other) const
{
    // True for two null elements too, and spares the walk down the children when copies are
    // compared.
    if (m_data == other.m_data)
        return true;
    if (!m_data || !other.m_data)
        return false;
    // Attributes compare in order: a, b differs from b, a.
    return m_data->tag == other.m_data->tag && m_data->attributes == other.m_data->attributes &&
           m_data->children == other.m_data->children;
}

quint64 SessionElement::keyedHash() const
{
    // Under the process's key, as the reader's texts: equal elements share one without a file being
    // able to give all of its elements one hash.
    util::KeyedHash hash;
    hash.add(tagName());
    // The counts mark where each list ends: one attribute and no children adds 1, name, value, 0.
    hash.add(quint64(attributes().size()));
    for (const Attribute &attribute : attributes())
        hash.add(attribute.first).add(attribute.second);
    hash.add(quint64(children().size()));
    for (const SessionElement &child : children())
        hash.add(child.keyedHash());
    return hash.result();
}

uint qHash(const SessionElement &element, uint seed) { return util::foldHash(element.keyedHash(), seed); }
