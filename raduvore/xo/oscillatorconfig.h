#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class Oscillator;
class OscillatorLoader;
class OscillatorMapper;
class OscillatorMapping;

// The calculation driver of one LFXO or HFXO module: the crystal and circuit values (Hz, ohms,
// picofarads), the oscillator data of the part's family and the chosen revision, and the result of
// the last calculation: the panel's conclusion and the code for the clock section.
class OscillatorConfig : public QObject
{
    Q_OBJECT

public:
    // Reads both built-in data files and calculates; throws util::IOException when one of them
    // cannot be read.
    OscillatorConfig(const QString &type, const QString &partName);
    ~OscillatorConfig() override;

    // The revision of each mapping row of the module's family and type, in file order.
    QStringList revisions() const;
    // The highest revision; empty when there is none.
    QString defaultRevision() const;
    const QString &revision() const { return m_revision; }
    const QString &type() const { return m_type; }
    double frequency() const { return m_frequency; }
    double esr() const { return m_esr; }
    double c1() const { return m_c1; }
    double c2() const { return m_c2; }
    double c0() const { return m_c0; }
    // Null when no mapping row of the selected revision names an oscillator of the data file.
    const Oscillator *oscillator() const { return m_oscillator; }
    const QString &conclusion() const { return m_conclusion; }
    const QString &code() const { return m_code; }

    // Recalculates when an oscillator is selected; code and conclusion stay as they are otherwise.
    void calculate();

Q_SIGNALS:
    void calculationComplete();

public Q_SLOTS:
    void setRevision(const QString &revision);
    void setFrequency(double frequency);
    void setESR(double esr);
    void setC1(double c1);
    void setC2(double c2);
    void setC0(double c0);

private:
    void storeAndCalculate(double &field, double value);

    Oscillator *m_oscillator = nullptr;
    double m_frequency = 0;
    double m_esr = 0;
    double m_c1 = 0;
    double m_c2 = 0;
    double m_c0 = 0;
    QString m_type;
    std::unique_ptr<OscillatorLoader> m_loader;
    std::unique_ptr<OscillatorMapper> m_mapper;
    QList<OscillatorMapping *> m_mappings;
    QString m_conclusion;
    QString m_code;
    QString m_revision;
};
