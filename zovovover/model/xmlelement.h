#pragma once

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <atomic>

// A DOM element with wrappers of all its child nodes, found by position and by tag.
// Children of one tag are listed in reverse document order: the last in the file first.
// Non-element children (comments) get a wrapper of a null element, tagged "Not an element".
class XmlElement : public QDomElement
{
public:
    explicit XmlElement(const QDomElement &element);
    explicit XmlElement(const QDomNode &node);
    ~XmlElement();

    XmlElement(const XmlElement &) = delete;
    XmlElement &operator=(const XmlElement &) = delete;

    QList<XmlElement *> children(const QString &tag) const;
    XmlElement *child(const QString &tag) const;
    XmlElement *childAt(int position) const;

    // The untrimmed text of a text element; "<tag> not a text node" for any other element.
    QString text() const;
    // The text split at every ",", empty and untrimmed parts kept; empty for a non-text element.
    QStringList numberList() const;
    QString tagName() const;
    bool isTextElement() const;
    QDomElement element() const { return *this; }
    // The texts of the child elements that are text elements, by tag; of several children of one
    // tag the last one's.
    const QHash<QString, QString> &textTable() const { return m_texts; }

    // Child nodes taken from the DOM by all wrappers built so far in this process: one per
    // child node of every wrapped element.
    static quint64 childNodeVisits() { return visits; }

private:
    void wrapChildren();

    static std::atomic<quint64> visits;

    QVector<XmlElement *> m_byPosition;
    QHash<QString, QList<XmlElement *>> m_byTag;
    QHash<QString, QString> m_texts;
    // A text element's own text, read once: the definitions are looked at many times.
    bool m_textElement = false;
    QString m_ownText;
};

// The text of the last child with that tag; empty when the element or the child is missing.
QString childText(const XmlElement *element, const QString &tag);
