#pragma once

#include <QList>
#include <QObject>
#include <QString>

class OscillatorMapping;

// The oscillator mapping file (root "xomapping"): its rows in document order.
class OscillatorMapper : public QObject
{
    Q_OBJECT

public:
    // The built-in mapping ":/configuration/xomapping.xml".
    OscillatorMapper();
    // A mapping file of that path. Both throw util::IOException when the file cannot be read or
    // is not well-formed XML.
    explicit OscillatorMapper(const QString &path);
    ~OscillatorMapper() override;

    const QList<OscillatorMapping *> &mappings() const { return m_mappings; }
    // The rows of that family and type, compared ignoring case, in file order. The rows belong to
    // the mapper.
    QList<OscillatorMapping *> find(const QString &family, const QString &type) const;

private:
    QList<OscillatorMapping *> m_mappings;
};
