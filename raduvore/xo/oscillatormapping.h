#pragma once

#include <QObject>
#include <QString>

class QDomElement;

// One row of the oscillator mapping: which oscillator serves a module type of a series family
// at a chip revision. Texts as the file gives them.
class OscillatorMapping : public QObject
{
    Q_OBJECT

public:
    explicit OscillatorMapping(const QDomElement &element);
    ~OscillatorMapping() override;

    const QString &type() const { return m_type; }
    const QString &family() const { return m_family; }
    const QString &revision() const { return m_revision; }
    const QString &name() const { return m_name; }

    void dump() const;

private:
    QString m_type;
    QString m_family;
    QString m_revision;
    QString m_name;
};
