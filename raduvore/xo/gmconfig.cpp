/*
 * Reads one transconductance programme from its XML element and looks up its output resistance by
 * frequency. routMin() and routMax() both go through routFor(), so for one frequency they take
 * their corners from the same row.
 */
#include "raduvore/xo/gmconfig.h"

#include "raduvore/xo/routconfig.h"
#include "raduvore/xo/xmlreading_p.h"
#include "raduvore/xo/xolog.h"

#include <QDebug>

GmConfig::GmConfig(const QDomElement &element)
{
    // Other tags are skipped. A repeated code, gmmin or gmmax replaces the earlier one, while each
    // rout adds a row.
    xo_reading::forEachChildElement(element, [this](const QString &tag, const QDomElement &child) {
        if (tag == QLatin1String("code"))
            m_code = xo_reading::codeText(child);
        if (tag == QLatin1String("gmmin"))
            m_gmMin = xo_reading::number(child);
        if (tag == QLatin1String("gmmax"))
            m_gmMax = xo_reading::number(child);
        if (tag == QLatin1String("rout"))
            xo_reading::appendOwned(m_routs, child);
    });
}

GmConfig::~GmConfig() { qDeleteAll(m_routs); }

const RoutConfig *GmConfig::routFor(double frequency) const
{
    // The rows run from the highest frequency down; the LFXO's single row stands at 1e9 Hz.
    double bound = 1e9;
    const RoutConfig *chosen = nullptr;
    for (const RoutConfig *row : m_routs) {
        // The first match lowers the bound to the frequency itself, so no later row can pass: with
        // rows at 32e6 and 16e6, a request for 8e6 takes the first.
        if (row->frequency() >= frequency && bound > frequency) {
            chosen = row;
            bound = frequency;
        }
    }
    return chosen;
}

double GmConfig::routMin(double frequency) const
{
    const RoutConfig *row = routFor(frequency);
    // A result of 0 makes Z2 zero in Oscillator::rLossMax().
    return row ? row->min() : 0.0;
}

double GmConfig::routMax(double frequency) const
{
    const RoutConfig *row = routFor(frequency);
    return row ? row->max() : 0.0;
}

void GmConfig::dump() const
{
    qCDebug(zkXo).nospace() << "GmConfig: " << m_code << ":";
    qCDebug(zkXo).nospace() << "gm = " << m_gmMin << " and " << m_gmMax;
    for (const RoutConfig *row : m_routs)
        row->dump();
}
