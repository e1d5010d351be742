/*
 * Fills an item model with states and other rows, gives its selection model to a SequencePlotter
 * and checks the histogram, axes and colours that come out. refresh() walks the rows and lays one
 * column per state end to end: a column starts where the durations before it add up to, is as wide
 * as its own duration and as high as its current. Rows that are not states are passed over. After
 * a change to the list the tests call refresh() before they look at the plot again.
 */
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QStandardItemModel>

#include <qwt_plot_histogram.h>
#include <qwt_scale_div.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>

#include "glucosedemo.h"
#include "messagecapture.h"
#include "pictures.h"
#include "zovovover/model/state.h"
#include "zovovover/widgets/sequenceplotter.h"

namespace {

// A state list as the session widget builds it: states, then the "Add state" row.
class StateList
{
public:
    // The model takes ownership of the state. The returned pointer is for reading and changing it
    // and stays valid as long as the list does.
    State *add(const char *mode, double seconds)
    {
        auto *state = new State(QString::fromLatin1(mode), QStringLiteral("Pellow"), QString(), seconds, false, 0.0);
        m_model.appendRow(state);
        return state;
    }
    // A plain item that is not a State, for rows which must not become columns.
    void addOther(const char *text) { m_model.appendRow(new QStandardItem(QString::fromLatin1(text))); }

    QStandardItemModel m_model;
    // Built from the address of m_model, so it has to be declared after it. It is also destroyed
    // first, while the model still exists.
    QItemSelectionModel m_selection{&m_model};
};

// Gives nullptr unless exactly one histogram is attached. The filter on the item type is what
// makes the static_cast valid.
QwtPlotHistogram *histogramOf(const SequencePlotter &plotter)
{
    const QwtPlotItemList items = plotter.itemList(QwtPlotItem::Rtti_PlotHistogram);
    return items.size() == 1 ? static_cast<QwtPlotHistogram *>(items.first()) : nullptr;
}

// Expected heights are read from the state itself, so the tests hold for whatever current a mode
// has.
double currentOf(State *state) { return state->data(State::currentRole).toDouble(); }

void expectColumn(const QwtPlotHistogram &histogram, int i, double from, double to, double value)
{
    // Stops this helper before sample() reads past the end. A negative index becomes a huge size_t
    // and fails here as well.
    ASSERT_LT(static_cast<size_t>(i), histogram.dataSize());
    const QwtIntervalSample sample = histogram.sample(i);
    EXPECT_DOUBLE_EQ(sample.interval.minValue(), from) << "column " << i;
    EXPECT_DOUBLE_EQ(sample.interval.maxValue(), to) << "column " << i;
    // With both borders included, an interval from 1.0 to 1.0 is still valid in Qwt, which a state
    // without duration relies on.
    EXPECT_EQ(sample.interval.borderFlags(), QwtInterval::IncludeBorders) << "column " << i;
    EXPECT_DOUBLE_EQ(sample.value, value) << "column " << i;
}

TEST(SequencePlotter, OneColumnPerStateInListOrder)
{
    StateList list;
    State *run = list.add("EM0", 1.0);
    State *sleep = list.add("EM2", 2.0);
    State *stop = list.add("EM3", 0.5);
    list.addOther("Add state");
    SequencePlotter plotter(&list.m_selection);
    plotter.refresh();

    QwtPlotHistogram *histogram = histogramOf(plotter);
    ASSERT_NE(histogram, nullptr);
    ASSERT_EQ(histogram->dataSize(), 3u);
    // Durations 1, 2 and 0.5 s put the starts at 0, 1 and 3 s and the end at 3.5 s.
    expectColumn(*histogram, 0, 0.0, 1.0, currentOf(run));
    expectColumn(*histogram, 1, 1.0, 3.0, currentOf(sleep));
    expectColumn(*histogram, 2, 3.0, 3.5, currentOf(stop));
    // Different modes draw clearly different currents, all above the 10 nA baseline.
    EXPECT_GT(currentOf(run), currentOf(sleep));
    EXPECT_GT(currentOf(sleep), histogram->baseline());

    // A refresh rebuilds the columns from the list as it is now.
    sleep->setDuration(4.0);
    plotter.refresh();
    // The histogram pointer from before the second refresh is used again, so refresh() has to
    // refill the same plot item and not replace it.
    ASSERT_EQ(histogram->dataSize(), 3u);
    // The second state now lasts 4 s, so the third starts at 1 + 4 = 5 s.
    expectColumn(*histogram, 2, 5.0, 5.5, currentOf(stop));
}

TEST(SequencePlotter, OnlyTheAddRowGivesNoColumns)
{
    StateList list;
    list.addOther("Add state");
    SequencePlotter plotter(&list.m_selection);
    plotter.refresh();
    // Without states the histogram stays attached and is merely empty.
    ASSERT_NE(histogramOf(plotter), nullptr);
    EXPECT_EQ(histogramOf(plotter)->dataSize(), 0u);
}

// Every label the axis draws with its present scale.
QStringList axisLabels(const SequencePlotter &plotter, int axis)
{
    QStringList labels;
    const QwtScaleDraw *draw = plotter.axisScaleDraw(axis);
    // The scale division keeps its major ticks even when labels are switched off. Without this
    // check they would be reported as drawn.
    if (!draw->hasComponent(QwtAbstractScaleDraw::Labels))
        return labels;
    for (double tick : plotter.axisScaleDiv(axis).ticks(QwtScaleDiv::MajorTick))
        labels << draw->label(tick).text();
    return labels;
}

TEST(SequencePlotter, EmptyListShowsNoScaleUntilAStateComes)
{
    StateList list;
    list.addOther("Add state");
    SequencePlotter plotter(&list.m_selection);
    plotter.resize(600, 300);
    plotter.refresh();
    // Both axes lose labels and ticks, since without columns there is no range to show.
    for (int axis : {QwtPlot::yLeft, QwtPlot::xBottom}) {
        EXPECT_FALSE(plotter.axisScaleDraw(axis)->hasComponent(QwtAbstractScaleDraw::Labels)) << axis;
        EXPECT_FALSE(plotter.axisScaleDraw(axis)->hasComponent(QwtAbstractScaleDraw::Ticks)) << axis;
    }
    EXPECT_FALSE(zktest::savePicture(&plotter, QStringLiteral("estimator/sequenceplotter-empty")).isEmpty());

    list.m_model.insertRow(0, new State(QStringLiteral("EM0"), QStringLiteral("Pellow"), QString(), 2.0, false, 0.0));
    // This refresh has to switch the labels back on that the one for the empty list switched off.
    plotter.refresh();
    EXPECT_FALSE(axisLabels(plotter, QwtPlot::yLeft).isEmpty());
    EXPECT_FALSE(axisLabels(plotter, QwtPlot::xBottom).isEmpty());
}

// With only zero durations the columns span no time at all. Qwt's automatic scaling widens such a
// range to both sides of 0, which would put negative times on the axis.
TEST(SequencePlotter, StatesWithoutTimeGetATimeAxisFromZero)
{
    StateList list;
    list.add("EM0", 0.0);
    list.add("EM2", 0.0);
    list.addOther("Add state");
    SequencePlotter plotter(&list.m_selection);
    plotter.resize(600, 300);
    plotter.refresh();
    EXPECT_GE(plotter.axisScaleDiv(QwtPlot::xBottom).lowerBound(), 0.0);
    const QStringList labels = axisLabels(plotter, QwtPlot::xBottom);
    // An empty list would let the loop below pass without checking a single label.
    ASSERT_FALSE(labels.isEmpty());
    for (const QString &label : labels)
        EXPECT_FALSE(label.startsWith(QLatin1Char('-'))) << label.toStdString();
    EXPECT_FALSE(zktest::savePicture(&plotter, QStringLiteral("estimator/sequenceplotter-timeless")).isEmpty());

    // Once the states take time, the axis scales itself again.
    list.m_model.insertRow(0, new State(QStringLiteral("EM0"), QStringLiteral("Pellow"), QString(), 3.0, false, 0.0));
    plotter.refresh();
    // A time range fixed for the timeless list must not remain, or longer sequences would be cut
    // off.
    EXPECT_TRUE(plotter.axisAutoScale(QwtPlot::xBottom));
    EXPECT_GE(plotter.axisScaleDiv(QwtPlot::xBottom).upperBound(), 3.0);
}

TEST(SequencePlotter, ListWithoutItemModelIsLoggedNotFollowed)
{
    // A null selection model leads to no item model. refresh() must report this once as critical
    // and leave the histogram empty.
    SequencePlotter plotter(nullptr);
    MessageCapture capture;
    plotter.refresh();
    EXPECT_EQ(capture.count(QtCriticalMsg), 1);
    EXPECT_EQ(histogramOf(plotter)->dataSize(), 0u);
}

TEST(SequencePlotter, TimelessStatesAndOtherRowsTakeNoRoom)
{
    StateList list;
    State *first = list.add("EM0", 1.0);
    State *instant = list.add("EM1", 0.0);
    list.addOther("a note");
    State *last = list.add("EM2", 2.0);
    list.addOther("Add state");
    SequencePlotter plotter(&list.m_selection);
    plotter.refresh();

    QwtPlotHistogram *histogram = histogramOf(plotter);
    // Five rows, three of them states: the note in the middle gives no column and leaves no gap.
    ASSERT_EQ(histogram->dataSize(), 3u);
    expectColumn(*histogram, 0, 0.0, 1.0, currentOf(first));
    // A state of 0 s keeps its column with zero width, so column numbers still follow the order of
    // the states. The next one starts at the same 1.0 s.
    expectColumn(*histogram, 1, 1.0, 1.0, currentOf(instant));
    expectColumn(*histogram, 2, 1.0, 3.0, currentOf(last));
}

// refresh() is not called here, so everything checked is already set up by the constructor.
TEST(SequencePlotter, LogarithmicCurrentAxisAndColumnLook)
{
    StateList list;
    SequencePlotter plotter(&list.m_selection);
    EXPECT_EQ(plotter.title().text(), QStringLiteral("Current consumption profile"));
    EXPECT_EQ(plotter.canvasBackground().color(), QColor(QStringLiteral("#B2B4B3")));
    // The cast gives nullptr for any other kind of engine, so it tells a logarithmic axis from a
    // linear one.
    const auto *engine = dynamic_cast<const QwtLogScaleEngine *>(plotter.axisScaleEngine(QwtPlot::yLeft));
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->base(), 10.0);
    EXPECT_NE(dynamic_cast<const QwtLinearScaleEngine *>(plotter.axisScaleEngine(QwtPlot::xBottom)), nullptr);
    EXPECT_TRUE(plotter.axisAutoScale(QwtPlot::yLeft));
    EXPECT_TRUE(plotter.axisAutoScale(QwtPlot::xBottom));
    // Axis labels are SI texts: amperes with one decimal, seconds with one decimal.
    EXPECT_EQ(plotter.axisScaleDraw(QwtPlot::yLeft)->label(1e-8).text(), QStringLiteral("10.0nA"));
    EXPECT_EQ(plotter.axisScaleDraw(QwtPlot::xBottom)->label(0.5).text(), QStringLiteral("500.0ms"));

    QwtPlotHistogram *histogram = histogramOf(plotter);
    ASSERT_NE(histogram, nullptr);
    // The number lies slightly below 1e-8 and EXPECT_EQ compares exactly, so a baseline of 1e-8
    // itself would fail.
    EXPECT_EQ(histogram->baseline(), 9.999999717180685e-09);
    EXPECT_EQ(histogram->style(), QwtPlotHistogram::Columns);
    EXPECT_TRUE(histogram->title().isEmpty());
    EXPECT_EQ(histogram->pen().color(), QColor(QStringLiteral("#BD8A5E")));
    const QGradient *gradient = histogram->brush().gradient();
    // gradient() returns nullptr for a brush with a plain colour.
    ASSERT_NE(gradient, nullptr);
    // In logical mode the colours follow the position in the plot and are not stretched anew over
    // each column.
    EXPECT_EQ(gradient->coordinateMode(), QGradient::LogicalMode);
    EXPECT_EQ(gradient->stops(),
              (QGradientStops{{0.0, QColor(QStringLiteral("#007EA3"))}, {1.0, QColor(QStringLiteral("#BED600"))}}));
}

// Runs the states of a whole device cycle through the plotter. The end of the fifth column is the
// sum of all five durations, so a lost or doubled state would shift it.
TEST(SequencePlotter, GlucoseMeterProfile)
{
    StateList list;
    for (State *state : glucoseDemoStates())
        list.m_model.appendRow(state);
    list.addOther("Add state");
    SequencePlotter plotter(&list.m_selection);
    plotter.refresh();
    ASSERT_EQ(histogramOf(plotter)->dataSize(), 5u);
    // One cycle lasts a day: standby, wake-up, measurement, logging and display.
    EXPECT_NEAR(histogramOf(plotter)->sample(4).interval.maxValue(), 86295.005, 1e-6);
    plotter.resize(600, 300);
    // An empty result means that no picture was saved and fails the test.
    EXPECT_FALSE(zktest::savePicture(&plotter, QStringLiteral("estimator/sequenceplotter")).isEmpty());
}

} // namespace
