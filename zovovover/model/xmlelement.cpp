/*
 * Wraps a DOM element and, as the constructors recurse through wrapChildren(), its whole subtree,
 * so that child lookups read tables and not the DOM. The tables are filled during construction
 * only. Each wrapper owns its children, so a pointer from a lookup lives no longer than the
 * wrapper that gave it.
 */
#include "zovovover/model/xmlelement.h"

std::atomic<quint64> XmlElement::visits{0};

XmlElement::XmlElement(const QDomElement &element) : QDomElement(element) { wrapChildren(); }

XmlElement::XmlElement(const QDomNode &node) : QDomElement(node.toElement()) { wrapChildren(); }

XmlElement::~XmlElement() { qDeleteAll(m_byPosition); }

void XmlElement::wrapChildren()
{
    // The first child alone decides: an element that starts with text and then holds other
    // elements still counts as text.
    m_textElement = !isNull() && firstChild().nodeType() == QDomNode::TextNode;
    if (m_textElement)
        m_ownText = QDomElement::text();
    // One walk along the siblings: once the document that parsed the tree is gone, every
    // access to a child list by index walks the whole list again.
    for (QDomNode node = firstChild(); !node.isNull(); node = node.nextSibling()) {
        ++visits;
        auto *child = new XmlElement(node);
        m_byPosition.append(child);
        // Prepending puts the file's last child first, where child() takes it. The text insert
        // below overwrites in the same sense: texts 1 then 2 under one tag give 2 both ways.
        m_byTag[child->tagName()].prepend(child);
        if (child->isTextElement())
            m_texts.insert(child->tagName(), child->m_ownText);
    }
}

QList<XmlElement *> XmlElement::children(const QString &tag) const { return m_byTag.value(tag); }

XmlElement *XmlElement::child(const QString &tag) const
{
    const auto it = m_byTag.constFind(tag);
    return it == m_byTag.constEnd() || it->isEmpty() ? nullptr : it->first();
}

XmlElement *XmlElement::childAt(int position) const
{
    return position >= 0 && position < m_byPosition.size() ? m_byPosition.at(position) : nullptr;
}

bool XmlElement::isTextElement() const { return m_textElement; }

QString XmlElement::text() const
{
    if (m_textElement)
        return m_ownText;
    return QStringLiteral("%1 not a text node").arg(tagName());
}

QStringList XmlElement::numberList() const
{
    if (!m_textElement)
        return QStringList();
    // Keeping empty parts preserves positions: "1,,3" gives three parts, the second one empty.
    return m_ownText.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

QString XmlElement::tagName() const { return isNull() ? QStringLiteral("Not an element") : QDomElement::tagName(); }

QString childText(const XmlElement *element, const QString &tag)
{
    const XmlElement *child = element ? element->child(tag) : nullptr;
    return child ? child->text() : QString();
}
