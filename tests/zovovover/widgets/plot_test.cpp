/*
 * Creates Plot widgets from fixture data and checks the time axis, the markers, the curve, the
 * tick labels and the title through the Qwt interface. Items are looked up by their runtime type,
 * since the tests see a plot only from outside. The plot does not replot by itself, so the axis
 * tests call updateAxes before they read a scale. The layout tests show the plot and process
 * events first, because label and title sizes depend on the real width. One test frees the
 * caller's data to prove that the curve still has valid points.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_marker.h>
#include <qwt_point_data.h>
#include <qwt_scale_div.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>
#include <qwt_text_label.h>

#include <QApplication>
#include <QFontMetricsF>

#include "pictures.h"
#include "reportfixtures.h"
#include "zovovover/widgets/plot.h"
#include "zovovover/widgets/siscaledraw.h"

namespace {

// Gives null unless there is exactly one curve, so a second one attached by mistake fails too. The
// cast is valid because the list holds only items of the curve type.
QwtPlotCurve *curveOf(const Plot &plot)
{
    const QwtPlotItemList items = plot.itemList(QwtPlotItem::Rtti_PlotCurve);
    return items.size() == 1 ? static_cast<QwtPlotCurve *>(items.first()) : nullptr;
}

// The plot has one vertical and one horizontal marker, so the line style is enough to tell them
// apart. Null when no marker has the style.
QwtPlotMarker *markerOf(const Plot &plot, QwtPlotMarker::LineStyle style)
{
    for (QwtPlotItem *item : plot.itemList(QwtPlotItem::Rtti_PlotMarker)) {
        auto *marker = static_cast<QwtPlotMarker *>(item);
        if (marker->lineStyle() == style)
            return marker;
    }
    return nullptr;
}

struct AxisCase
{
    double operatingTime;
    double step; // 0: the axis stays in automatic scaling
};

// Without std::fixed, 2592000 and 2592001 would both print as 2.592e+06 and the cases at a limit
// could not be told apart.
void PrintTo(const AxisCase &c, std::ostream *os) { *os << "T = " << std::fixed << c.operatingTime << " s"; }

class PlotTimeAxis : public ::testing::TestWithParam<AxisCase>
{};

// The steps grow with the time: automatic up to one day, then one day up to 30 days, 30 days up to
// 180, 90 days up to 365, a quarter of a year (7884000 s) up to three years, one year up to 20
// years and five years beyond.
TEST_P(PlotTimeAxis, RangeAndStepFromTheOperatingTime)
{
    const AxisCase &c = GetParam();
    Plot plot(packData(), 3.0);
    // A new plot scales automatically, so finding that mode again for a short time means the axis
    // was left alone.
    ASSERT_TRUE(plot.axisAutoScale(QwtPlot::xBottom));
    plot.updateTimeAxis(endingAt(c.operatingTime));
    // A scale that has been set reaches axisScaleDiv only when the axes are updated.
    plot.updateAxes();
    // An automatic range depends on the data, so there are no fixed bounds to compare.
    if (c.step == 0.0) {
        EXPECT_TRUE(plot.axisAutoScale(QwtPlot::xBottom));
        return;
    }
    EXPECT_FALSE(plot.axisAutoScale(QwtPlot::xBottom));
    const QwtScaleDiv &div = plot.axisScaleDiv(QwtPlot::xBottom);
    EXPECT_EQ(div.lowerBound(), 0.0);
    // The axis runs 20 percent past the end: 86401 s gives 103681.2 s.
    EXPECT_EQ(div.upperBound(), 1.2 * c.operatingTime);
    EXPECT_EQ(plot.axisStepSize(QwtPlot::xBottom), c.step);
}

// Each limit is strict: the limit itself takes the row below, one second more the row above.
INSTANTIATE_TEST_SUITE_P(Limits, PlotTimeAxis,
                         ::testing::Values(AxisCase{86400.0, 0.0}, AxisCase{86401.0, 86400.0},
                                           AxisCase{2592000.0, 86400.0}, AxisCase{2592001.0, 2592000.0},
                                           AxisCase{15552000.0, 2592000.0}, AxisCase{15552001.0, 7776000.0},
                                           AxisCase{31536000.0, 7776000.0}, AxisCase{31536001.0, 7884000.0},
                                           AxisCase{63072000.0, 7884000.0}, AxisCase{94608000.0, 7884000.0},
                                           AxisCase{94608001.0, 31536000.0}, AxisCase{630720000.0, 31536000.0},
                                           AxisCase{630720001.0, 157680000.0}));

TEST(Plot, TwoYearsRunToTwoPointFourYears)
{
    Plot plot(packData(), 3.0);
    plot.updateTimeAxis(endingAt(63072000.0));
    plot.updateAxes();
    // 1.2 * 63072000, written out as a number. At a step of 7884000 the range holds 9.6 steps, so
    // it does not end on a tick.
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::xBottom).upperBound(), 75686400.0);
    EXPECT_EQ(plot.axisStepSize(QwtPlot::xBottom), 7884000.0);
}

TEST(Plot, OnceSetTheTimeAxisStaysForShortTimes)
{
    Plot plot(packData(), 3.0);
    plot.updateTimeAxis(endingAt(2592001.0));
    // 1000 s is below the first limit and sets no range, so the bounds and the step of the longer
    // run stay. It does not bring back automatic scaling either.
    plot.updateTimeAxis(endingAt(1000.0));
    plot.updateAxes();
    EXPECT_FALSE(plot.axisAutoScale(QwtPlot::xBottom));
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::xBottom).upperBound(), 1.2 * 2592001.0);
    EXPECT_EQ(plot.axisStepSize(QwtPlot::xBottom), 2592000.0);
}

TEST(Plot, MarkersAndCurveBeforeAnyPoint)
{
    Plot plot(packData(), 3.2);
    EXPECT_EQ(plot.title().text(), QStringLiteral("Glucose meter - 1 x 1 CR2032"));
    EXPECT_EQ(plot.canvasBackground().color(), QColor(0, 0, 0));
    EXPECT_EQ(plot.minimumSize(), QSize(350, 200));
    // Changes are not drawn until replot is called.
    EXPECT_FALSE(plot.autoReplot());

    const QwtPlotMarker *shelfLife = markerOf(plot, QwtPlotMarker::VLine);
    ASSERT_NE(shelfLife, nullptr);
    // 15 years of 365 days, in seconds.
    EXPECT_EQ(shelfLife->xValue(), 15.0 * 31536000.0);
    EXPECT_EQ(shelfLife->yValue(), 1.85);
    EXPECT_EQ(shelfLife->label().text(), QStringLiteral("Dezuruv shelf life"));
    EXPECT_EQ(shelfLife->labelAlignment(), Qt::AlignLeft | Qt::AlignBottom);

    const QwtPlotMarker *minimum = markerOf(plot, QwtPlotMarker::HLine);
    ASSERT_NE(minimum, nullptr);
    EXPECT_EQ(minimum->yValue(), 1.85);
    EXPECT_EQ(minimum->label().text(), QStringLiteral("Minimum operating voltage"));
    EXPECT_EQ(minimum->labelAlignment(), Qt::AlignLeft | Qt::AlignTop);

    for (const QwtPlotMarker *marker : {shelfLife, minimum}) {
        EXPECT_EQ(marker->linePen().color(), QColor(QStringLiteral("#C84E00")));
        EXPECT_EQ(marker->linePen().widthF(), 1.0);
        EXPECT_EQ(marker->linePen().style(), Qt::DashLine);
    }

    const QwtPlotCurve *curve = curveOf(plot);
    ASSERT_NE(curve, nullptr);
    // The curve is attached from the start but holds no samples until data is set.
    EXPECT_EQ(curve->dataSize(), 0u);
    EXPECT_EQ(curve->pen().color(), QColor(QStringLiteral("#BED600")));
    EXPECT_EQ(curve->pen().widthF(), 1.5);
    EXPECT_EQ(curve->pen().style(), Qt::SolidLine);
    EXPECT_TRUE(curve->testRenderHint(QwtPlotItem::RenderAntialiased));
    EXPECT_EQ(curve->yAxis(), QwtPlot::yLeft);
    EXPECT_TRUE(curve->title().isEmpty());

    EXPECT_EQ(plot.axisTitle(QwtPlot::yLeft).text(), QStringLiteral("Voltage"));
    plot.updateAxes();
    EXPECT_FALSE(plot.axisAutoScale(QwtPlot::yLeft));
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::yLeft).lowerBound(), 0.0);
    // The second constructor argument is the top of the voltage axis.
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::yLeft).upperBound(), 3.2);
    EXPECT_EQ(plot.axisMaxMajor(QwtPlot::xBottom), 5);
    // 7776000 / 86400 = 90: the axis values are seconds, and the label turns them into days.
    EXPECT_EQ(plot.axisScaleDraw(QwtPlot::xBottom)->label(7776000.0).text(), QStringLiteral("90.00 days"));

    const QwtPlotItemList grids = plot.itemList(QwtPlotItem::Rtti_PlotGrid);
    ASSERT_EQ(grids.size(), 1);
    const auto *grid = static_cast<const QwtPlotGrid *>(grids.first());
    EXPECT_EQ(grid->majorPen().color(), QColor(Qt::darkGray));
    // In Qt a pen of width 0 is one pixel wide at any scale.
    EXPECT_EQ(grid->majorPen().width(), 0);
    EXPECT_TRUE(grid->xMinEnabled());
}

// The last two points share the time 25, which draws a vertical drop to 0. Neither may be merged
// or reordered.
const std::vector<std::pair<double, double>> curvePoints = {{0.0, 3.0}, {10.0, 2.9}, {25.0, 2.8}, {25.0, 0.0}};

// Held by pointer so that a test can free the data at a chosen moment.
std::unique_ptr<ReportData> curveData()
{
    return std::make_unique<ReportData>(withPoints(packData(), curvePoints, 9000.0));
}

void expectCurve(const QwtPlotCurve &curve)
{
    // Has to hold before the loop, which reads the raw arrays without a bounds check.
    ASSERT_EQ(curve.dataSize(), curvePoints.size());
    // Points the curve does not own are read here, in code the sanitizers watch (Qwt is not).
    const auto *raw = dynamic_cast<const QwtCPointerData *>(curve.data());
    for (size_t i = 0; i < curvePoints.size(); ++i) {
        const QPointF point = raw ? QPointF(raw->xData()[i], raw->yData()[i]) : curve.sample(i);
        EXPECT_EQ(point, QPointF(curvePoints[i].first, curvePoints[i].second)) << "point " << i;
    }
}

// The final view copies the points, the live view keeps a copy of the data that holds them:
// either way the curve outlives every copy of the caller.
TEST(Plot, CurveOutlivesTheCallersCopies)
{
    // Both methods have the same signature, so one loop runs the same checks on each through a
    // member pointer.
    for (auto show : {&Plot::setData, &Plot::setRawData}) {
        SCOPED_TRACE(show == &Plot::setData ? "setData" : "setRawData");
        Plot plot(packData(), 3.0);
        auto data = curveData();
        // A second copy of the caller, released as well, so that it cannot keep the points alive
        // unnoticed.
        auto other = std::make_unique<ReportData>(*data);
        (plot.*show)(*data);
        data.reset();
        other.reset();
        // New series may take the freed memory.
        auto next = curveData();
        // The arrays are filled with 1 and 7, values that do not occur in curvePoints, so a curve
        // pointing at reused memory would show a mismatch.
        next->setSeries(QVector<double>(64, 1.0), QVector<double>(64, 7.0), 64, 0.0);
        expectCurve(*curveOf(plot));
        // Draws once more with the caller's data gone, which makes Qwt read the points as well.
        plot.replot();
    }
}

// Narrow report tabs: the 91.25-day step of a run of one to three years labels every tick of a wide
// plot, and in a narrow one only every n-th, so that no two labels overlap; the step stays.
TEST(Plot, TimeLabelsNeverOverlap)
{
    for (const int width : {420, 650, 2400}) {
        SCOPED_TRACE(width);
        Plot plot(packData(), 3.0);
        plot.resize(width, 400);
        plot.show();
        plot.setData(endingAt(2.9 * 31536000.0));
        // The scale map has its final width only after the pending layout events have run.
        QApplication::processEvents();
        EXPECT_EQ(plot.axisStepSize(QwtPlot::xBottom), 7884000.0);
        const auto *draw = static_cast<const SIScaleDraw *>(plot.axisScaleDraw(QwtPlot::xBottom));
        const QFont font = plot.axisWidget(QwtPlot::xBottom)->font();
        const QList<double> ticks = draw->scaleDiv().ticks(QwtScaleDiv::MajorTick);
        const QList<double> labelled = draw->labelledTicks(font);
        // 2.9 years * 1.2 = 3.48 years, and at four ticks a year these are the ticks 0 to 13.
        ASSERT_GE(ticks.size(), 13);
        ASSERT_FALSE(labelled.isEmpty());
        EXPECT_EQ(labelled.first(), 0.0);
        for (int i = 1; i < labelled.size(); ++i) {
            const double apart =
                draw->scaleMap().transform(labelled.at(i)) - draw->scaleMap().transform(labelled.at(i - 1));
            // Labels are centred on their ticks, so two neighbours stay apart when the distance
            // exceeds half of each width: labels of 40 and 60 need more than 50.
            const double halfWidths =
                (draw->labelSize(font, labelled.at(i)).width() + draw->labelSize(font, labelled.at(i - 1)).width()) /
                2.0;
            EXPECT_GT(apart, halfWidths) << labelled.at(i - 1) << " and " << labelled.at(i);
        }
        // Guards both directions: a wide plot must not drop labels without need, and the narrow
        // ones must drop some.
        if (width == 2400)
            EXPECT_EQ(labelled, ticks);
        else
            EXPECT_LT(labelled.size(), ticks.size());
        zktest::savePicture(&plot, QStringLiteral("estimator/plot_%1").arg(width));
    }
}

// The title shows the session's name on one line, as written: line breaks as marks, markup as text.
TEST(Plot, TitleShowsTheNameAsWrittenOnOneLine)
{
    // Holds both a line break and a tag, the two things a title could interpret instead of show.
    ReportData data(QStringLiteral("two\nlines <b>bold</b> - CR2032"), SIValue(QStringLiteral("15 years")),
                    SIValue(QStringLiteral("90 mAH")), 324.0, 0.0);
    Plot plot(data, 3.0);
    const QString shown = QStringLiteral("two") + QChar(0x21B5) + QStringLiteral("lines <b>bold</b> - CR2032");
    EXPECT_EQ(plot.title().text(), shown);
    // Laid out as plain text: as wide as its tags written out.
    const QFont font = plot.titleLabel()->font();
    // As rich text the tags would vanish and the title would be narrower. The second comparison
    // shows that the two sizes do differ, so the first one proves something.
    EXPECT_EQ(plot.title().textSize(font), QwtText(shown, QwtText::PlainText).textSize(font));
    EXPECT_NE(plot.title().textSize(font), QwtText(shown, QwtText::RichText).textSize(font));
}

// A session name wider than a narrow plot: the title's font shrinks until its longest word fits the
// canvas, and a wide plot keeps the full size.
TEST(Plot, TitleFitsANarrowPlot)
{
    // The underscores leave no place to break the long word, so only a smaller font can make it
    // fit.
    const QString name = QStringLiteral("glucose_meter_energy_profile_with_a_long_name - 2x3 CR2016");
    ReportData data(name, SIValue(QStringLiteral("15 years")), SIValue(QStringLiteral("90 mAH")), 324.0, 0.0);
    for (const int width : {380, 1600}) {
        SCOPED_TRACE(width);
        Plot plot(data, 3.0);
        // Taken before the plot is resized, as the full size to compare with.
        const QFont original = plot.titleLabel()->font();
        plot.resize(width, 400);
        plot.show();
        QApplication::processEvents();
        // Gives the font set on the title text if there is one, otherwise the label's font, and so
        // the one really drawn.
        const QFont used = plot.title().usedFont(plot.titleLabel()->font());
        const double longest =
            QFontMetricsF(used).horizontalAdvance(QStringLiteral("glucose_meter_energy_profile_with_a_long_name"));
        if (width == 1600) {
            EXPECT_EQ(used.pointSizeF(), original.pointSizeF());
        } else {
            EXPECT_LT(used.pointSizeF(), original.pointSizeF());
            EXPECT_LE(longest, plot.canvas()->width());
        }
        // The name itself must stay complete, not be shortened to fit.
        EXPECT_EQ(plot.title().text(), name);
    }
}

} // namespace
