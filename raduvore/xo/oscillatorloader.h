#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class Oscillator;

// The oscillator data file (root "xodata"): every oscillator it describes, in document order.
class OscillatorLoader : public QObject
{
    Q_OBJECT

public:
    // Reads the whole file (a resource path is allowed); throws util::IOException when it cannot
    // be read or is not well-formed XML.
    explicit OscillatorLoader(const QString &path);
    ~OscillatorLoader() override;

    const QList<Oscillator *> &oscillators() const { return m_oscillators; }
    QStringList names() const;
    // The first oscillator of exactly that name, or null; it lives as long as the loader.
    Oscillator *find(const QString &name) const;

private:
    QList<Oscillator *> m_oscillators;
};
