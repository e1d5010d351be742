// The timing diagram of the selected LESENSE channel.

#include "lesense_fixture.h"

#include "pictures.h"

#include "raduvore/logic/modules/mytabwidget.h"

#include <QApplication>
#include <QFont>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPen>
#include <QScrollBar>

#include <cmath>
#include <memory>
#include <vector>

using namespace chip_config;
using lesense_fixture::LesenseTest;

namespace {

// The expected diagram is computed from four cycle counts and two clock choices, then compared
// shape by shape with the scene the module logic has drawn. A test stores settings, builds the
// editor and hands expectDrawing a Geometry of the same values together with its markers. D, E, S
// and M are start delay, excitation time, sample delay and measure delay; exLF sets the clock that
// counts E and M, sLF the one that counts S, true meaning LF and false HF. Geometry turns these
// into x positions on a picture 640 wide. Several marker lists are literal numbers, so they also
// check Geometry itself.
struct Timing
{
    int D, E, S, M;
    bool exLF, sLF;
};

// The picture's geometry from its inputs, as the diagram is defined.
struct Geometry
{
    // L becomes the largest count on the LF clock and K the largest on the HF clock. E and M share
    // a clock, so both go to one side, while S joins the side chosen by sLF. Either may stay 0,
    // which later means that this clock does not set the width (L) or has no pulses drawn (K).
    explicit Geometry(const Timing &timing) : t(timing)
    {
        int L = timing.exLF ? std::max(timing.E, timing.M) : 0;
        K = timing.exLF ? 0 : std::max(timing.E, timing.M);
        if (timing.sLF)
            L = std::max(L, timing.S);
        else
            K = std::max(K, timing.S);
        // N is the number of LF periods across the picture. Any LF count decides it alone: D = 2,
        // L = 6, K = 10 gives 11, whatever K is. With HF counts only, six HF periods fit into one
        // LF period and the result is rounded up: D = 0, K = 10 gives 3 + 2 = 5.
        N = L > 0 ? timing.D + 3 + L : timing.D + 3 + int(std::ceil(K / 6.0));
        // l is half an LF period and h half an HF period, so a full cycle is 2 * l or 2 * h wide.
        // With N = 5, l is 64 and h about 10.67.
        l = 640.0 / N / 2;
        h = l / 6;
        hfStart = 2 * l + h;
        startX = (2 * timing.D + 3) * l;
        const double exHalf = timing.exLF ? l : h;
        // An HF excitation waits for the next rising HF edge after the start. For N = 5 and D = 0
        // the start is 192 and the HF clock begins at 138.67, which is 2.5 periods earlier;
        // rounding up to 3 gives 202.67. The distance is 6 * D + 2.5 periods in general, so
        // rounding errors cannot tip the ceil.
        exStart = timing.exLF ? startX : hfStart + 2 * h * std::ceil((startX - hfStart) / (2 * h));
        exEnd = exStart + 2 * timing.E * exHalf;
        measX = exStart + 2 * timing.M * exHalf;
        // Sampling is measured from the start and not from exStart, unlike measX, so with HF
        // clocks the two delays have different origins.
        sampleX = startX + 2 * timing.S * (timing.sLF ? l : h);
    }

    // Vertices of the waveform path, a move starting each of the three rows.
    std::vector<std::pair<bool, QPointF>> waveform() const
    {
        // The LF row runs between y 80 and 60 and is low for the first half of each period. N
        // periods of 2 * l end exactly at the right border, so this row needs no closing line.
        std::vector<std::pair<bool, QPointF>> v{{true, {0, 80}}};
        for (int i = 0; i < N; ++i) {
            const double x = 2 * l * i;
            v.insert(v.end(),
                     {{false, {x + l, 80}}, {false, {x + l, 60}}, {false, {x + 2 * l, 60}}, {false, {x + 2 * l, 80}}});
        }
        // The excitation row has its rising edge truncated to a whole pixel but its falling edge
        // left fractional. The vertices must repeat this, since a difference of up to one pixel is
        // far above the tolerance used in the comparison.
        v.insert(v.end(), {{true, {0, 120}},
                           {false, {std::trunc(exStart), 120}},
                           {false, {std::trunc(exStart), 100}},
                           {false, {exEnd, 100}},
                           {false, {exEnd, 120}},
                           {false, {640, 120}},
                           {true, {0, 160}}});
        // Without an HF count the third row is a single flat line from 0 to 640.
        if (K > 0) {
            v.push_back({false, {std::trunc(hfStart), 160}});
            int counted = 0;
            for (double x = hfStart;; x += 2 * h) {
                // Pulses before the start are drawn but not counted, because && skips the
                // increment there. From the start on, K pulses pass and the next one ends the
                // loop. With K = 10 and N = 5 the pulses at 138.67, 160 and 181.33 come free, so
                // 13 are drawn.
                if (x >= startX - 1e-9 && counted++ == K)
                    break;
                v.insert(v.end(),
                         {{false, {x, 140}}, {false, {x + h, 140}}, {false, {x + h, 160}}, {false, {x + 2 * h, 160}}});
            }
        }
        v.push_back({false, {640, 160}});
        return v;
    }

    // Text outlines are compared as path elements, so the order of the addText calls matters as
    // much as the positions. The two labels at l are truncated, the others keep their fractions.
    // Both sides resolve the font on the same machine, so a substitute for Arial does not disturb
    // the comparison.
    QPainterPath labels() const
    {
        const QFont font(QStringLiteral("Arial"), 8);
        QPainterPath path;
        path.addText(std::trunc(l), 20, font, QStringLiteral("Init"));
        path.addText(startX, 20, font, QStringLiteral("Start"));
        path.addText(sampleX, 20, font, QStringLiteral("Sample"));
        if (t.D != 0)
            path.addText(3 * l, 40, font, QStringLiteral("Start delay"));
        path.addText(std::trunc(l), 180, font, QStringLiteral("Idle phase"));
        path.addText(measX, 180, font, QStringLiteral("Measure phase"));
        path.addText(exStart, 200, font, QStringLiteral("Excite phase"));
        path.addText(sampleX, 200, font, QStringLiteral("Idle phase"));
        return path;
    }

    Timing t;
    int N, K;
    double l, h, hfStart, startX, exStart, exEnd, measX, sampleX;
};

// A vertical dashed line at x, from fromY down to toY.
struct Marker
{
    double x, fromY, toY;
};

// Absolute tolerance for coordinates that went through floating point arithmetic and may differ in
// the last digits.
bool near(double a, double b) { return std::abs(a - b) < 1e-6; }

// Checks the five items of a drawing against the geometry and the expected markers.
void expectDrawing(QGraphicsScene *scene, const Geometry &g, const std::vector<Marker> &markers)
{
    // Stacking order identifies the items: two shaded rectangles, then the waveforms, the markers
    // and the labels. The shading covers the idle time before the start and after the sample.
    const QList<QGraphicsItem *> items = scene->items(Qt::AscendingOrder);
    ASSERT_EQ(items.size(), 5);
    const double rects[2][4] = {{0, 0, g.startX, 200}, {g.sampleX, 0, 640 - g.sampleX, 200}};
    for (int i = 0; i < 2; ++i) {
        auto *rect = qgraphicsitem_cast<QGraphicsRectItem *>(items[i]);
        ASSERT_NE(rect, nullptr) << i;
        EXPECT_TRUE(near(rect->rect().x(), rects[i][0]) && near(rect->rect().y(), rects[i][1]) &&
                    near(rect->rect().width(), rects[i][2]) && near(rect->rect().height(), rects[i][3]))
            << i;
        EXPECT_EQ(rect->brush().color(), QColor(250, 250, 250, 255));
        EXPECT_EQ(rect->brush().style(), Qt::SolidPattern);
        EXPECT_EQ(rect->pen().style(), Qt::NoPen);
    }
    QGraphicsPathItem *paths[3];
    for (int i = 0; i < 3; ++i) {
        paths[i] = qgraphicsitem_cast<QGraphicsPathItem *>(items[2 + i]);
        ASSERT_NE(paths[i], nullptr) << i;
        EXPECT_EQ(paths[i]->pen().color(), QColor(Qt::black));
        // A width of 0 is Qt's cosmetic pen, one pixel wide at any zoom.
        EXPECT_EQ(paths[i]->pen().widthF(), 0.0);
    }

    EXPECT_EQ(paths[0]->pen().style(), Qt::SolidLine);
    EXPECT_EQ(paths[0]->brush().style(), Qt::NoBrush);
    const QPainterPath waves = paths[0]->path();
    const auto expected = g.waveform();
    ASSERT_EQ(size_t(waves.elementCount()), expected.size());
    for (int i = 0; i < waves.elementCount(); ++i) {
        const QPainterPath::Element e = waves.elementAt(i);
        EXPECT_EQ(e.isMoveTo(), expected[size_t(i)].first) << i;
        EXPECT_TRUE(near(e.x, expected[size_t(i)].second.x()) && near(e.y, expected[size_t(i)].second.y()))
            << i << ": " << e.x << "," << e.y << " against " << expected[size_t(i)].second.x() << ","
            << expected[size_t(i)].second.y();
    }

    EXPECT_EQ(paths[1]->pen().style(), Qt::DashLine);
    EXPECT_EQ(paths[1]->brush().style(), Qt::NoBrush);
    const QPainterPath marks = paths[1]->path();
    // A marker is one move and one line, hence two elements each.
    ASSERT_EQ(size_t(marks.elementCount()), 2 * markers.size());
    for (size_t i = 0; i < markers.size(); ++i) {
        const QPainterPath::Element from = marks.elementAt(int(2 * i));
        const QPainterPath::Element to = marks.elementAt(int(2 * i + 1));
        EXPECT_TRUE(from.isMoveTo() && to.isLineTo()) << i;
        // Exact equality works for markers because their positions are truncated to whole numbers,
        // which a double holds without error.
        EXPECT_EQ(from.x, markers[i].x) << i;
        EXPECT_EQ(to.x, markers[i].x) << i;
        EXPECT_EQ(from.y, markers[i].fromY) << i;
        EXPECT_EQ(to.y, markers[i].toY) << i;
    }

    EXPECT_EQ(paths[2]->brush().color(), QColor(Qt::black));
    EXPECT_EQ(paths[2]->brush().style(), Qt::SolidPattern);
    EXPECT_EQ(paths[2]->path(), g.labels());
}

class LesenseTiming : public LesenseTest
{
protected:
    QGraphicsScene *scene() { return logic()->getTimingScene(); }
    // The tests store their settings first and build afterwards. The fixture keeps the editor for
    // the rest of the test, and as a member of the derived class it is destroyed before the
    // LesenseTest part.
    void build() { m_editor.reset(buildEditor()); }
    std::unique_ptr<QWidget> m_editor;
};

TEST_F(LesenseTiming, DefaultsDrawLfTimingOverThirteenPeriods)
{
    build();
    // L = 10 from the sample delay gives 3 + 10 = 13 periods.
    const Geometry g({0, 4, 10, 6, true, true});
    ASSERT_EQ(g.N, 13);
    EXPECT_NEAR(g.l, 24.615, 1e-3);
    EXPECT_NEAR(g.exEnd, 270.77, 1e-2);
    EXPECT_NEAR(g.measX, 369.23, 1e-2);
    EXPECT_NEAR(g.sampleX, 566.15, 1e-2);
    // No start-delay marker.
    expectDrawing(scene(), g, {{73, 20, 60}, {73, 60, 180}, {270, 60, 180}, {369, 20, 180}, {566, 60, 180}});
}

TEST_F(LesenseTiming, HfClocksDrawPulsesCountedFromTheExcitation)
{
    store("ch0.exClk", "lesenseClkHF");
    store("ch0.sampleClk", "lesenseClkHF");
    build();
    const Geometry g({0, 4, 10, 6, false, false});
    ASSERT_EQ(g.N, 5);
    EXPECT_NEAR(g.hfStart, 416.0 / 3, 1e-9);
    EXPECT_NEAR(g.exStart, 608.0 / 3, 1e-9);
    EXPECT_NEAR(g.sampleX, 1216.0 / 3, 1e-9);
    expectDrawing(scene(), g, {{192, 20, 60}, {202, 60, 180}, {288, 60, 180}, {330, 20, 180}, {405, 60, 180}});
    // Pulses from x = 138 on: 3 before the start, then 10 counted.
    const QPainterPath waves = qgraphicsitem_cast<QGraphicsPathItem *>(scene()->items(Qt::AscendingOrder)[2])->path();
    int pulses = 0;
    // A pulse is counted at its rising edge, a step from y 160 to 140; i > 0 keeps the look back
    // inside the path.
    for (int i = 0; i < waves.elementCount(); ++i)
        pulses += waves.elementAt(i).y == 140 && i > 0 && waves.elementAt(i - 1).y == 160 ? 1 : 0;
    EXPECT_EQ(pulses, 13);
}

TEST_F(LesenseTiming, StartDelayWithHfSamplingWidensByTheLfCountOnly)
{
    store("startDelay", "2");
    store("ch0.sampleClk", "lesenseClkHF");
    build();
    const Geometry g({2, 4, 10, 6, true, false});
    ASSERT_EQ(g.N, 11);
    // Ten HF cycles are shorter than six LF cycles, so here the sample comes before the
    // measurement, and the last marker (300) lies left of the one before it (552).
    EXPECT_LT(g.sampleX, g.measX);
    expectDrawing(scene(), g,
                  {{87, 20, 60},
                   {std::trunc(g.startX), 20, 60},
                   {std::trunc(g.exStart), 60, 180},
                   {std::trunc(g.exEnd), 60, 180},
                   {552, 20, 180},
                   {300, 60, 180}});
}

TEST_F(LesenseTiming, ADisabledChannelShowsItsOwnValues)
{
    store("ch5.exTime", "12");
    build();
    // Ensures that channel 5 really is disabled, since the test would otherwise prove nothing
    // about disabled channels.
    ASSERT_EQ(channel(5, LesenseLogic::EnaScanCh)->value(), QStringLiteral("0"));
    m_editor->findChild<MyTabWidget *>()->setCurrentIndex(5);
    // The excitation of 12 is now the largest LF count, so N becomes 15; the other counts equal
    // those of channel 0.
    const Geometry g({0, 12, 10, 6, true, true});
    expectDrawing(scene(), g,
                  {{std::trunc(g.startX), 20, 60},
                   {std::trunc(g.exStart), 60, 180},
                   {std::trunc(g.exEnd), 60, 180},
                   {std::trunc(g.measX), 20, 180},
                   {std::trunc(g.sampleX), 60, 180}});
}

struct OutOfRange
{
    const char *name;
    const char *key;
    const char *value;
    int channelIndex;
    // The values drawn; D < 0 for an empty scene.
    Timing drawn;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const OutOfRange &c, std::ostream *out) { *out << c.name; }

class LesenseTimingOutOfRange : public LesenseTiming, public testing::WithParamInterface<OutOfRange>
{};

TEST_P(LesenseTimingOutOfRange, IsClampedOrNotDrawn)
{
    const OutOfRange &c = GetParam();
    // The channel cases have no key and run on the default settings.
    if (c.key)
        store(c.key, c.value);
    build();
    // Called by name with an index that no tab could deliver. In the same thread the call is
    // direct, so the scene can be inspected right after it.
    if (c.channelIndex != 0)
        QMetaObject::invokeMethod(logic(), "currentChannelChanged", Q_ARG(int, c.channelIndex));
    ASSERT_LE(scene()->items().size(), 5);
    // Must return before Geometry is built, because a negative D is a mark for an empty scene and
    // not a delay.
    if (c.drawn.D < 0) {
        EXPECT_TRUE(scene()->items().isEmpty());
        return;
    }
    const Geometry g(c.drawn);
    std::vector<Marker> markers;
    // The start delay marker comes first when there is one, as the comparison goes by index.
    if (g.t.D != 0)
        markers.push_back({std::trunc(3 * g.l), 20, 60});
    markers.insert(markers.end(), {{std::trunc(g.startX), 20, 60},
                                   {std::trunc(g.exStart), 60, 180},
                                   {std::trunc(g.exEnd), 60, 180},
                                   {std::trunc(g.measX), 20, 180},
                                   {std::trunc(g.sampleX), 60, 180}});
    expectDrawing(scene(), g, markers);
}

// Limits show in the drawn values: -9 becomes 0, 100000 becomes 64 and 99999999 becomes 127, while
// text that is no number gives a sample delay of 1. The names become part of the test names, so
// they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, LesenseTimingOutOfRange,
    testing::Values(OutOfRange{"NegativeStartDelay", "startDelay", "-9", 0, {0, 4, 10, 6, true, true}},
                    OutOfRange{"HugeExcitationTime", "ch0.exTime", "100000", 0, {0, 64, 10, 6, true, true}},
                    OutOfRange{"SampleDelayNoNumber", "ch0.sampleDelay", "abc", 0, {0, 4, 1, 6, true, true}},
                    OutOfRange{"HugeMeasureDelay", "ch0.measDelay", "99999999", 0, {0, 4, 10, 127, true, true}},
                    OutOfRange{"ChannelMinusOne", nullptr, nullptr, -1, {-1, 0, 0, 0, true, true}},
                    OutOfRange{"ChannelSixteen", nullptr, nullptr, 16, {-1, 0, 0, 0, true, true}}),
    [](const testing::TestParamInfo<OutOfRange> &paramInfo) { return paramInfo.param.name; });

TEST_F(LesenseTiming, EditorPictureWithChannelZero)
{
    build();
    m_editor->show();
    // Layout and visibility of the scroll bars are settled only once the show events have been
    // handled.
    QApplication::processEvents();
    // The whole diagram is visible, without scroll bars.
    auto *view = m_editor->findChild<QGraphicsView *>();
    EXPECT_EQ(view->viewport()->size(), QSize(640, 200));
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible() || view->verticalScrollBar()->isVisible());
    EXPECT_FALSE(zktest::savePicture(m_editor.get(), QStringLiteral("lesense-editor")).isEmpty());
}

} // namespace
