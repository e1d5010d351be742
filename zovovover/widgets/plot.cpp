/*
 * Draws a report's voltage curve over a fixed voltage range and a time axis that grows with the
 * simulated time. The constructor sets up what stays the same; setData() or setRawData() then
 * swaps the curve's points, rescales the time axis and redraws once. They differ in who holds the
 * points: the curve after setData(), m_shownData after setRawData(). Separately, a resize refits
 * the title's font to the canvas width.
 */
#include "zovovover/widgets/plot.h"

#include <QFontMetricsF>
#include <QPen>
#include <QResizeEvent>

#include <algorithm>

#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_engine.h>
#include <qwt_text_label.h>

#include "util/displaytext.h"
#include "zovovover/model/definitionnames.h"
#include "zovovover/widgets/siscaledraw.h"

namespace {

const double day = 86400.0;
const double year = 31536000.0;

// Above an operating time (exclusive), the major step of the time axis.
struct TimeStep
{
    double above;
    double step;
};

// The first matching row wins, so the rows must run from the longest time to the shortest. Both
// columns are in seconds.
const TimeStep timeSteps[] = {
    {20.0 * year, 5.0 * year}, {3.0 * year, year},       {year, year / 4.0},
    {180.0 * day, 90.0 * day}, {30.0 * day, 30.0 * day}, {day, day},
};

QPen markerPen() { return QPen(QColor(QStringLiteral("#C84E00")), 1.0, Qt::DashLine); }

} // namespace

Plot::Plot(const ReportData &reportData, double startVoltage, QWidget *parent) :
    QwtPlot(parent), m_curve(new QwtPlotCurve), m_shelfLifeMarker(new QwtPlotMarker),
    m_minimumVoltageMarker(new QwtPlotMarker)
{
    // Changes to axes and items show only after an explicit replot(), so a caller of
    // updateTimeAxis() alone must redraw as well.
    setAutoReplot(false);
    // The session's name as written, on one line: no markup of a name acts.
    setTitle(QwtText(util::oneLine(reportData.name()), QwtText::PlainText));
    m_titleFont = titleLabel()->font();
    setCanvasBackground(QBrush(QColor(0, 0, 0)));

    auto *grid = new QwtPlotGrid;
    grid->setMajorPen(QPen(QColor(Qt::darkGray), 0, Qt::SolidLine));
    grid->enableXMin(true);
    grid->attach(this);

    setAxisTitle(QwtPlot::yLeft, tr("Voltage"));
    setAxisScale(QwtPlot::yLeft, 0.0, startVoltage);

    setAxisMaxMajor(QwtPlot::xBottom, 5);
    setAxisScaleDraw(QwtPlot::xBottom, new SIScaleDraw(QStringLiteral("s"), 2));
    setAxisScaleEngine(QwtPlot::xBottom, new QwtLinearScaleEngine);
    setAxisAutoScale(QwtPlot::xBottom, true);

    m_shelfLifeMarker->setLineStyle(QwtPlotMarker::VLine);
    m_shelfLifeMarker->setValue(reportData.dezuruvLife().value(), cutoffVoltage.value());
    m_shelfLifeMarker->setLabel(QwtText(tr("Dezuruv shelf life")));
    m_shelfLifeMarker->setLabelAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_shelfLifeMarker->setLinePen(markerPen());
    m_shelfLifeMarker->attach(this);

    m_minimumVoltageMarker->setLineStyle(QwtPlotMarker::HLine);
    m_minimumVoltageMarker->setYValue(cutoffVoltage.value());
    m_minimumVoltageMarker->setLabel(QwtText(tr("Minimum operating voltage")));
    m_minimumVoltageMarker->setLabelAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_minimumVoltageMarker->setLinePen(markerPen());
    m_minimumVoltageMarker->attach(this);

    m_curve->setRenderHint(QwtPlotItem::RenderAntialiased, true);
    m_curve->setPen(QPen(QColor(QStringLiteral("#BED600")), 1.5, Qt::SolidLine));
    m_curve->setYAxis(QwtPlot::yLeft);
    m_curve->attach(this);

    setMinimumSize(350, 200);
}

void Plot::setData(const ReportData &reportData)
{
    m_curve->setSamples(reportData.times(), reportData.voltages(), reportData.count());
    updateTimeAxis(reportData);
    replot();
}

void Plot::setRawData(const ReportData &reportData)
{
    // The copy shares the data's series and keeps them alive while the curve points into them.
    m_shownData = reportData;
    // The pointers come from the member, not from the argument, so they stay valid for later
    // repaints. Giving m_shownData other data means making this call again.
    m_curve->setRawSamples(m_shownData.times(), m_shownData.voltages(), m_shownData.count());
    updateTimeAxis(reportData);
    replot();
}

void Plot::updateTimeAxis(const ReportData &reportData)
{
    const double operatingTime = reportData.operatingTime();
    for (const TimeStep &row : timeSteps) {
        if (operatingTime > row.above) {
            // A fifth of the operating time stays free to the right of the curve. 200 days exceed
            // the 180-day row, so the axis ends at 240 days with steps of 90. At one day or less
            // no row matches and the axis keeps its present scaling.
            setAxisScale(QwtPlot::xBottom, 0.0, 1.2 * operatingTime, row.step);
            return;
        }
    }
}

void Plot::fitTitle(int width)
{
    QwtText text = title();
    const QStringList words = text.text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto widestWord = [&words](const QFont &font) {
        const QFontMetricsF metrics(font);
        qreal widest = 0.0;
        for (const QString &word : words)
            widest = std::max(widest, metrics.horizontalAdvance(word));
        return widest;
    };
    const int margins = titleLabel()->margin() * 2 + titleLabel()->indent() * 2 + 4;
    // Starting from the full size each time lets the title grow back when the plot widens.
    QFont font = m_titleFont;
    // The inner maximum makes 7.3 points end at 7.0 instead of 6.8. A font sized in pixels reports
    // -1 points and is left as it is.
    while (font.pointSizeF() > 7.0 && widestWord(font) > width - margins)
        font.setPointSizeF(std::max(7.0, font.pointSizeF() - 0.5));
    // Setting a title lays the plot out again, so an unchanged font ends here.
    if (text.usedFont(titleLabel()->font()) == font)
        return;
    text.setFont(font);
    setTitle(text);
}

void Plot::resizeEvent(QResizeEvent *event)
{
    // The base class lays out the canvas first; the width read below would otherwise be the old
    // one.
    QwtPlot::resizeEvent(event);
    // The title is centred over the canvas and as wide as it; the canvas does not depend on the title's font.
    fitTitle(canvas()->width());
}
