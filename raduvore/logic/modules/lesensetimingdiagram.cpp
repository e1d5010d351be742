// The timing diagram of the selected scan channel.

#include "raduvore/logic/modules/lesenselogic.h"

#include <QFont>
#include <QGraphicsScene>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace chip_config {

namespace {

// A decimal number, 0 when the text is none, kept within the editor's range so that a stored
// value can neither empty the picture nor make it unbounded.
int number(const Parameter *p, int min, int max)
{
    // Text that is no number becomes 0 before clamping, so with a minimum of 1 it ends as 1.
    bool ok = false;
    const int value = p->value().toInt(&ok, 10);
    return std::clamp(ok ? value : 0, min, max);
}

void addMarker(QPainterPath &path, double x, double fromY, double toY)
{
    // Moving first starts a separate subpath, so successive markers in one path are not joined by
    // a line.
    path.moveTo(x, fromY);
    path.lineTo(x, toY);
}

} // namespace

void LesenseLogic::drawTimingDiagram()
{
    if (!m_timingScene)
        return;
    // Clearing comes before the range check, so an index outside the channels leaves an empty
    // picture rather than that of the previous channel.
    m_timingScene->clear();
    if (m_currentChannel < 0 || m_currentChannel >= channelCount)
        return;
    const ChannelRecord &r = m_channelParams[size_t(m_currentChannel)];

    const int D = number(m_startDelay, 0, 3);
    const int E = number(r[ExTime], 1, 64);
    const int S = number(r[SampleDelay], 1, 128);
    const int M = number(r[MeasDelay], 0, 127);
    const bool exLF = r[ExClk]->value() == QLatin1String("lesenseClkLF");
    const bool sLF = r[SampleClk]->value() == QLatin1String("lesenseClkLF");

    // L counts LF periods and K HF periods after the start; one LF period is drawn as six HF ones.
    int L = exLF ? std::max(E, M) : 0;
    // Excitation and measurement delay share the excitation clock, so the longer one decides how
    // many of its periods are needed; the sample delay then raises the count of its own clock.
    int K = exLF ? 0 : std::max(E, M);
    if (sLF)
        L = std::max(L, S);
    else
        K = std::max(K, S);
    // With D = 0 and K = 10, all on the HF clock, this gives 3 + 2 = 5 LF periods. Since S is at
    // least 1, L or K is positive and N is at least 4, so the division by N below is never by
    // zero.
    const int N = L > 0 ? D + 3 + L : D + 3 + int(std::ceil(K / 6.0));

    const double W = diagramSize.width();
    const double H = diagramSize.height();
    const double u = H / 5;
    // From here l is half an LF period and h half an HF period. N whole LF periods fill the width
    // exactly, so the time scale changes with the settings.
    const double l = W / N / 2;
    const double h = l / 6;
    const double hfStart = 2 * l + h;
    // An odd multiple of l is a rising LF edge: the second one for D = 0, and one period later for
    // each step of D.
    const double startX = (2 * D + 3) * l;
    const double exHalf = exLF ? l : h;
    // HF excitation waits for the next rising HF edge. For D = 0, startX is 18h and hfStart 13h;
    // 2.5 periods round up to 3, giving 19h.
    const double exStart = exLF ? startX : hfStart + 2 * h * std::ceil((startX - hfStart) / (2 * h));
    const double exEnd = exStart + 2 * E * exHalf;
    const double measX = exStart + 2 * M * exHalf;
    // Unlike excitation and measurement, the sample delay counts from startX and uses its own
    // clock.
    const double sampleX = startX + 2 * S * (sLF ? l : h);
    const double endX = 2 * N * l;

    const QBrush idle(QColor(250, 250, 250, 255));
    m_timingScene->addRect(0, 0, startX, H, QPen(Qt::NoPen), idle);
    m_timingScene->addRect(sampleX, 0, W - sampleX, H, QPen(Qt::NoPen), idle);

    // Scene y grows downwards, so the smaller y of each row is the high level. The rows are the LF
    // clock, the excitation and the HF clock.
    QPainterPath waves;
    waves.moveTo(0, 2 * u);
    for (int period = 0; period < N; ++period) {
        const double x = 2 * l * period;
        waves.lineTo(x + l, 2 * u);
        waves.lineTo(x + l, 1.5 * u);
        waves.lineTo(x + 2 * l, 1.5 * u);
        waves.lineTo(x + 2 * l, 2 * u);
    }
    waves.moveTo(0, 3 * u);
    waves.lineTo(std::trunc(exStart), 3 * u);
    waves.lineTo(std::trunc(exStart), 2.5 * u);
    waves.lineTo(exEnd, 2.5 * u);
    waves.lineTo(exEnd, 3 * u);
    waves.lineTo(endX, 3 * u);
    waves.moveTo(0, 4 * u);
    if (K > 0) {
        waves.lineTo(std::trunc(hfStart), 4 * u);
        int counted = 0;
        // Pulses before startX are drawn but not counted; the loop ends after K more. With D = 0
        // and K = 10 that makes 3 + 10 = 13 pulses.
        for (int pulse = 0;; ++pulse) {
            const double x = hfStart + 2 * h * pulse;
            if (x >= startX) {
                if (counted == K)
                    break;
                ++counted;
            }
            waves.lineTo(x, 3.5 * u);
            waves.lineTo(x + h, 3.5 * u);
            waves.lineTo(x + h, 4 * u);
            waves.lineTo(x + 2 * h, 4 * u);
        }
    }
    waves.lineTo(endX, 4 * u);
    m_timingScene->addPath(waves, QPen(Qt::black, 0));

    QPainterPath markers;
    // Without a start delay, 3 * l equals startX and the two markers would coincide.
    if (D != 0)
        addMarker(markers, std::trunc(3 * l), u / 2, 1.5 * u);
    addMarker(markers, std::trunc(startX), u / 2, 1.5 * u);
    addMarker(markers, std::trunc(exStart), 1.5 * u, 4.5 * u);
    addMarker(markers, std::trunc(exEnd), 1.5 * u, 4.5 * u);
    addMarker(markers, std::trunc(measX), u / 2, 4.5 * u);
    addMarker(markers, std::trunc(sampleX), 1.5 * u, 4.5 * u);
    m_timingScene->addPath(markers, QPen(Qt::black, 0, Qt::DashLine));

    const QFont font(QStringLiteral("Arial"), 8);
    // Measure and excite labels sit on different heights because they share the same x when M is
    // 0.
    QPainterPath labels;
    labels.addText(std::trunc(l), u / 2, font, QStringLiteral("Init"));
    labels.addText(startX, u / 2, font, QStringLiteral("Start"));
    labels.addText(sampleX, u / 2, font, QStringLiteral("Sample"));
    if (D != 0)
        labels.addText(3 * l, u, font, QStringLiteral("Start delay"));
    labels.addText(std::trunc(l), 4.5 * u, font, QStringLiteral("Idle phase"));
    labels.addText(measX, 4.5 * u, font, QStringLiteral("Measure phase"));
    labels.addText(exStart, 5 * u, font, QStringLiteral("Excite phase"));
    labels.addText(sampleX, 5 * u, font, QStringLiteral("Idle phase"));
    m_timingScene->addPath(labels, QPen(Qt::black, 0), QBrush(Qt::black));
}

} // namespace chip_config
