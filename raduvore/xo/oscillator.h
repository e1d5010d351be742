#pragma once

#include <QObject>
#include <QString>

class GmConfig;
class GmProg;
class QDomElement;
class R1Val;

// One oscillator circuit of the oscillator data: its drive settings and feedback-resistor options,
// the working values of a calculation (Hz and farads) and the code the last calculation chose.
class Oscillator : public QObject
{
    Q_OBJECT

public:
    explicit Oscillator(const QDomElement &element);
    ~Oscillator() override;

    const QString &name() const { return m_name; }
    // The R1 code and gm code of the pair the last simulate() chose; empty when it chose none.
    const QString &code() const { return m_code; }
    // Null when the oscillator's element has no gm_prog or r1val.
    const GmProg *gmProg() const { return m_gmProg; }
    const R1Val *r1Val() const { return m_r1Val; }

    double frequency() const { return m_frequency; }
    double c1() const { return m_c1; }
    double c2() const { return m_c2; }
    double c0() const { return m_c0; }
    void setFrequency(double frequency) { m_frequency = frequency; }
    void setC1(double c1) { m_c1 = c1; }
    void setC2(double c2) { m_c2 = c2; }
    void setC0(double c0) { m_c0 = c0; }

    // C1 and C2 in series.
    double loadCapacitance() const;
    // The negative resistance the circuit offers the crystal at the working values, in ohms.
    double rLossMax(double gm, double rout, double r1) const;
    // Below 10 pF of load an LFXO may only run with the 70 percent boost.
    static bool isConfigAllowed(const QString &name, const GmConfig *gmConfig, double loadCapacitance);
    // The largest worst-corner loss over the allowed pairs of R1 and gm settings (RLossMax); stores
    // the chosen pair's code.
    double simulate();

    void dump() const;

private:
    QString m_code;
    QString m_name;
    GmProg *m_gmProg = nullptr;
    R1Val *m_r1Val = nullptr;
    double m_frequency = 0;
    double m_c1 = 0;
    double m_c2 = 0;
    double m_c0 = 0;
};
