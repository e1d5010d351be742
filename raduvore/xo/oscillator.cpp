/*
 * Works out the negative resistance an oscillator circuit offers a crystal and searches for the
 * settings that give the most. The constructor reads the circuit's name and options from XML; the
 * working values start at 0 and must be set before simulate(). For each pair of R1 and gm options
 * simulate() calls rLossMax() at two corners, keeps the weaker result and remembers the pair with
 * the largest one. The chosen code stays readable until the next run replaces it.
 */
#include "raduvore/xo/oscillator.h"

#include "raduvore/xo/gmconfig.h"
#include "raduvore/xo/gmprog.h"
#include "raduvore/xo/r1config.h"
#include "raduvore/xo/r1val.h"
#include "raduvore/xo/xmlreading_p.h"
#include "raduvore/xo/xolog.h"

#include <QDebug>

#include <complex>

namespace {

using Complex = std::complex<double>;

constexpr double twoPi = 6.283185307179586;
// In farads, so 10 pF.
constexpr double smallLoad = 1e-11;

QString complexText(const QString &label, const Complex &value)
{
    return QStringLiteral("%1 = (%2, %3i)").arg(label, xoNumber(value.real()), xoNumber(value.imag()));
}

// A resistance in parallel with a capacitance.
Complex parallelRc(double r, double c, double w)
{
    // The divisor is at least 1, so a resistance of 0 simply gives 0. With r * w * c = 1 it is 2,
    // and the result is r/2 - (r/2)i.
    const double d = (r * w * c) * (r * w * c) + 1;
    return Complex(r / d, -(c * r * r * w) / d);
}

} // namespace

Oscillator::Oscillator(const QDomElement &element)
{
    // A repeated tag replaces what the earlier one gave. A tag that is absent leaves its pointer
    // null, which simulate() and dump() allow for.
    xo_reading::forEachChildElement(element, [this](const QString &tag, const QDomElement &child) {
        if (tag == QLatin1String("name"))
            m_name = child.text();
        if (tag == QLatin1String("gm_prog"))
            xo_reading::replaceOwned(m_gmProg, child);
        if (tag == QLatin1String("r1val"))
            xo_reading::replaceOwned(m_r1Val, child);
    });
}

Oscillator::~Oscillator()
{
    delete m_gmProg;
    delete m_r1Val;
}

// 20 pF and 20 pF give 10 pF. Two zeros give not-a-number, which isConfigAllowed() treats like a
// small load.
double Oscillator::loadCapacitance() const { return m_c1 * m_c2 / (m_c1 + m_c2); }

double Oscillator::rLossMax(double gm, double rout, double r1) const
{
    debugOut(
        QStringLiteral("Current params: gm = %1, Rout = %2, R1 = %3").arg(xoNumber(gm), xoNumber(rout), xoNumber(r1)));
    // Angular frequency; the impedances below need it together with capacitances in farads.
    const double w = twoPi * m_frequency;
    debugOut(QStringLiteral("w = %1").arg(xoNumber(w)));

    // Z1: C1 alone at the amplifier input.
    const double x1 = -1.0 / (w * m_c1);
    const Complex z1(0.0, x1);
    debugOut(complexText(QStringLiteral("Z1"), z1));
    // Z3: R1 in parallel with the crystal's C0; Z2: Rout in parallel with C2.
    const Complex z3 = parallelRc(r1, m_c0, w);
    debugOut(complexText(QStringLiteral("Z3"), z3));
    const Complex z2 = parallelRc(rout, m_c2, w);
    debugOut(complexText(QStringLiteral("Z2"), z2));

    // With Z1 purely imaginary, p is gm * Z1 * Z2 and q is gm * Z1 * Z2 * Z3. The product Z1 * Z3
    // is written out by parts for the same reason.
    const Complex p = z2 * Complex(0.0, gm * x1);
    const Complex q = z3 * p;
    const Complex s = z2 * z3;
    const Complex z1z3(-x1 * z3.imag(), x1 * z3.real());
    const Complex zc = ((z1z3 + s) + q) / (((z1 + z2) + z3) + p);
    debugOut(complexText(QStringLiteral("ZC"), zc));

    // The sign is turned so that a real part of -300 ohms counts as a loss of 300; a circuit that
    // merely damps the crystal comes out at 0 or below.
    const double loss = -zc.real();
    debugOut(QStringLiteral("Rlossmax = %1").arg(xoNumber(loss)));
    return loss;
}

bool Oscillator::isConfigAllowed(const QString &name, const GmConfig *gmConfig, double loadCapacitance)
{
    if (!name.startsWith(QLatin1String("LFXO")))
        return true;
    // Two capacitors of 25 pF give 12.5 pF and pass; two of 12 pF give 6 pF and need the boost
    // code.
    if (loadCapacitance >= smallLoad)
        return true;
    // Also a load that is not a number.
    return gmConfig->code().contains(QLatin1String("CMU_CTRL_LFXOBOOST_70PCENT"));
}

double Oscillator::simulate()
{
    debugOut(QStringLiteral("Running simulation for %1").arg(m_name));
    debugOut(QStringLiteral("f = %1, C1 = %2, C2 = %3, C0 = %4")
                 .arg(xoNumber(m_frequency), xoNumber(m_c1), xoNumber(m_c2), xoNumber(m_c0)));
    // The load does not depend on the pair, so one value serves the whole search.
    const double load = loadCapacitance();

    // A missing list counts as an empty one: no pairs.
    const QList<R1Config *> noR1;
    // Named lists, because the references below may be bound to them until the loops end.
    const QList<GmConfig *> noGm;
    const QList<R1Config *> &r1Configs = m_r1Val ? m_r1Val->configs() : noR1;
    const QList<GmConfig *> &gmConfigs = m_gmProg ? m_gmProg->configs() : noGm;

    double best = 0;
    QString bestR1Code;
    QString bestGmCode;
    for (const R1Config *r : r1Configs) {
        for (const GmConfig *g : gmConfigs) {
            // The corners pair the lowest gm with the highest Rout and the highest gm with the
            // lowest Rout. Losses of 300 and 250 count as 250.
            const double l1 = rLossMax(g->gmMin(), g->routMax(m_frequency), r->r1());
            const double l2 = rLossMax(g->gmMax(), g->routMin(m_frequency), r->r1());
            // The weaker corner; l2 when they are equal or cannot be compared.
            const double loss = l2 > l1 ? l1 : l2;
            debugOut(QStringLiteral("For this configuration, loss = %1").arg(xoNumber(loss)));
            // Strictly larger: an equal later pair, a NaN or a loss of 0 or less is never chosen.
            if (loss > best && isConfigAllowed(m_name, g, load)) {
                best = loss;
                bestR1Code = r->code();
                bestGmCode = g->code();
            }
        }
    }
    // Assigned even when no pair was chosen, so the code of an earlier run does not survive.
    m_code = bestR1Code + bestGmCode;

    debugOut(QStringLiteral("The best configuration gives RLossMax = %1").arg(xoNumber(best)));
    debugOut(QStringLiteral("Config is: R1: %1, Gm : %2").arg(bestR1Code, bestGmCode));
    // Without a chosen pair this is 0, which OscillatorConfig turns into a ratio of 0 and a red
    // verdict for any positive ESR.
    return best;
}

void Oscillator::dump() const
{
    qCDebug(zkXo) << m_name;
    if (m_gmProg)
        m_gmProg->dump();
    if (m_r1Val)
        m_r1Val->dump();
}
