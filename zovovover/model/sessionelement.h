#pragma once

#include <QDomElement>
#include <QPair>
#include <QSharedData>
#include <QString>
#include <QVector>

// An element of a session file as the reader keeps it: its tag, its attributes and its child
// elements, without text or comments. A few words where a DOM element takes a node per attribute:
// a session of many states is held whole between reading and building. Copies share their content,
// and the reader lets equal elements share one.
class SessionElement
{
public:
    using Attribute = QPair<QString, QString>;

    SessionElement() = default;
    SessionElement(const QString &tag, const QVector<Attribute> &attributes, const QVector<SessionElement> &children);
    // The element with its attributes and child elements, at every depth.
    static SessionElement fromDom(const QDomElement &element);

    bool isNull() const { return !m_data; }
    QString tagName() const;
    QString attribute(const QString &name, const QString &defaultValue = QString()) const;
    bool hasAttribute(const QString &name) const;
    const QVector<Attribute> &attributes() const;
    const QVector<SessionElement> &children() const;
    // The first child element of that tag; a null element when there is none.
    SessionElement firstChildElement(const QString &tag) const;

    // The same for copies, and for the equal elements that the reader lets share one.
    const void *identity() const { return m_data.data(); }
    // A hash of the tag, the attributes and the children under the process's random key.
    quint64 keyedHash() const;

    bool operator==(const SessionElement &other) const;
    bool operator!=(const SessionElement &other) const { return !(*this == other); }

private:
    struct Data : QSharedData
    {
        QString tag;
        QVector<Attribute> attributes;
        QVector<SessionElement> children;
    };
    QExplicitlySharedDataPointer<const Data> m_data;
};

uint qHash(const SessionElement &element, uint seed = 0);
