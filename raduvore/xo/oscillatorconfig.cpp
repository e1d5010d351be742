/*
 * Keeps the crystal and circuit values in Hz, ohms and picofarads and turns each change into a
 * verdict and setup code. The part's family and the type select mapping rows, and the revision
 * selects the oscillator among them. Every setter ends in calculate(), which hands the values to
 * that oscillator, compares its result with the ESR and signals completion. While no oscillator is
 * selected, calculate() returns early, so the verdict and code stay as they were and listeners
 * hear nothing.
 */
#include "raduvore/xo/oscillatorconfig.h"

#include "raduvore/xo/oscillator.h"
#include "raduvore/xo/oscillatorloader.h"
#include "raduvore/xo/oscillatormapper.h"
#include "raduvore/xo/oscillatormapping.h"
#include "raduvore/xo/xolog.h"

#include <QDebug>

#include <algorithm>

namespace {

// The series family whose mapping rows apply; the MP series uses the BP rows, any other series
// the KP rows.
QString familyOf(const QString &partName)
{
    // The tests run on after a match, so the last one that fits decides: a name containing both CP
    // and MP ends up with the BP rows.
    QString family = QStringLiteral("KP");
    if (partName.contains(QLatin1String("CP")))
        family = QStringLiteral("CP");
    if (partName.contains(QLatin1String("BP")))
        family = QStringLiteral("BP");
    if (partName.contains(QLatin1String("MP")))
        family = QStringLiteral("BP");
    return family;
}

// A crystal is judged safe when the circuit offers more than twice its maximum series resistance.
constexpr double safetyFactor = 2.0;

} // namespace

OscillatorConfig::OscillatorConfig(const QString &type, const QString &partName) :
    m_type(type), m_loader(std::make_unique<OscillatorLoader>(QStringLiteral(":/configuration/xodata.xml"))),
    m_mapper(std::make_unique<OscillatorMapper>())
{
    const QString family = familyOf(partName);
    // Any type other than HFXO gets the low-frequency starting values.
    if (type == QLatin1String("HFXO")) {
        m_frequency = 32000000;
        m_esr = 50;
        m_c1 = 20;
        m_c2 = 20;
        m_c0 = 1;
    } else {
        m_frequency = 32768;
        m_esr = 50000;
        m_c1 = 25;
        m_c2 = 25;
        m_c0 = 5;
    }
    // Must come before setRevision(), since both the default revision and the oscillator are
    // looked up in these rows.
    m_mappings = m_mapper->find(family, type);
    setRevision(defaultRevision());
    calculate();
}

OscillatorConfig::~OscillatorConfig() = default;

QStringList OscillatorConfig::revisions() const
{
    // One entry per mapping row, in the rows' order and with duplicates kept; callers take the
    // number of entries as the number of choices.
    QStringList result;
    for (const OscillatorMapping *mapping : m_mappings)
        result.append(mapping->revision());
    return result;
}

QString OscillatorConfig::defaultRevision() const
{
    // The highest revision in text order, so "B" comes after "A" but "10" before "9". Without rows
    // it is empty, and setRevision() then finds no oscillator.
    QStringList sorted = revisions();
    std::sort(sorted.begin(), sorted.end());
    return sorted.isEmpty() ? QString() : sorted.last();
}

void OscillatorConfig::setRevision(const QString &revision)
{
    // Cleared before the search, so an unknown revision leaves no oscillator selected, while
    // m_revision keeps its former value.
    m_oscillator = nullptr;
    // The last matching row decides, also when its oscillator is missing from the data file.
    for (const OscillatorMapping *mapping : qAsConst(m_mappings)) {
        if (mapping->revision() == revision) {
            m_revision = revision;
            m_oscillator = m_loader->find(mapping->name());
        }
    }
    if (!m_oscillator)
        qCDebug(zkXo) << "Fail to find an applicable oscillator.";
    calculate();
}

// No range check and no comparison with the old value: every call recalculates.
void OscillatorConfig::storeAndCalculate(double &field, double value)
{
    field = value;
    calculate();
}

void OscillatorConfig::setFrequency(double frequency) { storeAndCalculate(m_frequency, frequency); }

void OscillatorConfig::setESR(double esr) { storeAndCalculate(m_esr, esr); }

void OscillatorConfig::setC1(double c1) { storeAndCalculate(m_c1, c1); }

void OscillatorConfig::setC2(double c2) { storeAndCalculate(m_c2, c2); }

void OscillatorConfig::setC0(double c0) { storeAndCalculate(m_c0, c0); }

void OscillatorConfig::calculate()
{
    qCDebug(zkXo) << "Calculation started.\n";
    if (!m_oscillator) {
        qCDebug(zkXo) << "Oscillator not found!";
        return;
    }
    // Passed on at each run, because setRevision() may have switched to an oscillator whose
    // working values are still 0 or left from earlier. The capacitances change from picofarads to
    // farads here.
    m_oscillator->setFrequency(m_frequency);
    m_oscillator->setC1(m_c1 * 1e-12);
    m_oscillator->setC2(m_c2 * 1e-12);
    m_oscillator->setC0(m_c0 * 1e-12);
    const double rLossMax = m_oscillator->simulate();

    QString code = QStringLiteral("/* ") + m_type + QStringLiteral(" setup */\n");
    // With an ESR of 50, a result of 150 gives 3 and the green text; 100 gives exactly 2 and the
    // red one.
    const double ratio = rLossMax / m_esr;
    const QString ratioText = xoNumber(ratio);
    // Not a number counts as unsafe.
    if (ratio > safetyFactor) {
        m_conclusion = QStringLiteral("<font color=\"green\">Your oscillator should work safely. "
                                      "Your -R<sub>neg</sub>/ESR<sub>Max</sub> ratio is %1.</font>")
                           .arg(ratioText);
    } else {
        code += QStringLiteral("/* Note: This configuration is potentially unsafe. */\n"
                               "/* Examine your crystal settings. */\n");
        m_conclusion = QStringLiteral("<font color=\"red\">This configuration is not safe. "
                                      "Your -R<sub>neg</sub>/ESR<sub>Max</sub> ratio is %1.</font>")
                           .arg(ratioText);
    }
    // The comments come first, then the chosen pair's code. If no pair was chosen, the comments
    // are all there is.
    m_code = code + m_oscillator->code();
    // Sent last, so a slot that reads the conclusion or the code gets the new texts.
    Q_EMIT calculationComplete();
}
