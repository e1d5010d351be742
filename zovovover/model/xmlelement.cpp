#include "zovovover/model/xmlelement.h"

std::atomic<quint64> XmlElement::visits{0};

XmlElement::XmlElement(const QDomElement &element) : QDomElement(element) { wrapChildren(); }

XmlElement::XmlElement(const QDomNode &node) : QDomElement(node.toElement()) { wrapChildren(); }

XmlElement::~XmlElement() { qDeleteAll(byPosition); }

void XmlElement::wrapChildren()
{
    textElement = !isNull() && firstChild().nodeType() == QDomNode::TextNode;
    if (textElement)
        ownText = QDomElement::text();
    // One walk along the siblings: once the document that parsed the tree is gone, every
    // access to a child list by index walks the whole list again.
    for (QDomNode node = firstChild(); !node.isNull(); node = node.nextSibling()) {
        ++visits;
        auto *child = new XmlElement(node);
        byPosition.append(child);
        byTag[child->tagName()].prepend(child);
        if (child->isTextElement())
            texts.insert(child->tagName(), child->ownText);
    }
}

QList<XmlElement *> XmlElement::children(const QString &tag) const { return byTag.value(tag); }

XmlElement *XmlElement::child(const QString &tag) const
{
    const auto it = byTag.constFind(tag);
    return it == byTag.constEnd() || it->isEmpty() ? nullptr : it->first();
}

XmlElement *XmlElement::childAt(int position) const
{
    return position >= 0 && position < byPosition.size() ? byPosition.at(position) : nullptr;
}

bool XmlElement::isTextElement() const { return textElement; }

QString XmlElement::text() const
{
    if (textElement)
        return ownText;
    return QStringLiteral("%1 not a text node").arg(tagName());
}

QStringList XmlElement::numberList() const
{
    if (!textElement)
        return QStringList();
    return ownText.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

QString XmlElement::tagName() const { return isNull() ? QStringLiteral("Not an element") : QDomElement::tagName(); }

QString childText(const XmlElement *element, const QString &tag)
{
    const XmlElement *child = element ? element->child(tag) : nullptr;
    return child ? child->text() : QString();
}
