/*
 * Feeds a Report widget with prepared data and reads the result back from its child labels, bars,
 * plot curve and timer. Data takes two paths. updateCurrentReportData() only hands over live data,
 * which the next updateReport() draws, while saveReport() puts the final data into the plot, stops
 * the timer and emits dataSaved. showReportData() fills in the texts without a tick. No event loop
 * runs here, so the tests call tick() where the timer would fire, and the order of hand-over, tick
 * and save is fixed.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <qwt_plot_curve.h>
#include <qwt_point_data.h>
#include <qwt_scale_draw.h>
#include <qwt_thermo.h>

#include "groupbox.h"
#include "reportfixtures.h"
#include "zovovover/widgets/plot.h"
#include "zovovover/widgets/report.h"

namespace {

// The whole text for the 15-year life that packData() uses by default. It is compared exactly, so
// the six decimals and the trailing blank count.
const QString warningText =
    QStringLiteral("The simulation ran for more than 15.000000 years which is the expiration date as provided by the "
                   "manufacturer.Be advised that battery might stop to operate earlier than quoted. ");

// Matches by prefix because the value follows the caption in the same label. With several matches
// the first child wins, and without one the result is nullptr.
QLabel *labelStartingWith(const Report &report, const QString &start)
{
    for (QLabel *label : report.findChildren<QLabel *>()) {
        if (label->text().startsWith(start))
            return label;
    }
    return nullptr;
}

// Hidden and empty labels are listed too, in child order, so a comparison checks both the number
// of labels and their sequence.
QStringList labelTexts(const QGroupBox &box)
{
    QStringList texts;
    for (const QLabel *label : box.findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

QGroupBox *box(const Report &report, const char *title)
{
    return zktest::groupBox(&report, QString::fromLatin1(title));
}

// Gives nullptr for a missing plot and also for no curve or more than one, so a second curve would
// not go unnoticed.
QwtPlotCurve *curveOf(const Report &report)
{
    const Plot *plot = report.findChild<Plot *>();
    if (!plot)
        return nullptr;
    const QwtPlotItemList items = plot->itemList(QwtPlotItem::Rtti_PlotCurve);
    return items.size() == 1 ? static_cast<QwtPlotCurve *>(items.first()) : nullptr;
}

// True when the curve points into a report data's series instead of a copy of its own.
bool showsLiveData(const Report &report) { return dynamic_cast<QwtCPointerData *>(curveOf(report)->data()); }

// Runs updateReport() by name. The report lives in the calling thread, so the slot has finished
// when this returns. A failed ASSERT leaves only this helper, and the calling test goes on.
void tick(Report &report) { ASSERT_TRUE(QMetaObject::invokeMethod(&report, "updateReport")); }

QString warningShown(const Report &report)
{
    const auto *warning = report.findChild<QLabel *>(QStringLiteral("warning"));
    // isHidden() looks at the label's own state. isVisible() would also be false whenever the
    // report itself is not on screen.
    return warning && !warning->isHidden() ? warning->text() : QString();
}

TEST(Report, TextsAtConstruction)
{
    Report report(packData(), 3.0);
    EXPECT_EQ(report.windowTitle(), QStringLiteral("Glucose meter - 1 x 1 CR2032"));
    EXPECT_NE(labelStartingWith(report, QStringLiteral("Rated capacity:  3.000000AH")), nullptr);

    const auto *warning = report.findChild<QLabel *>(QStringLiteral("warning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(), warningText);
    EXPECT_TRUE(warning->isHidden());
    EXPECT_TRUE(warning->wordWrap());
    EXPECT_EQ(warning->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(warning->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);

    const QGroupBox *mcu = box(report, "MCU");
    const QGroupBox *dezuruv = box(report, "Dezuruv");
    ASSERT_NE(mcu, nullptr);
    ASSERT_NE(dezuruv, nullptr);
    // Two empty strings mean that both labels exist and wait for data. A missing label would make
    // the list shorter.
    EXPECT_EQ(labelTexts(*mcu), (QStringList{QString(), QString()}));
    // Rated capacity, used and utilized capacity with their bars, then the warning.
    EXPECT_EQ(labelTexts(*dezuruv),
              (QStringList{QStringLiteral("Rated capacity:  3.000000AH"), QString(), QString(), warningText}));
    const QList<QwtThermo *> bars = dezuruv->findChildren<QwtThermo *>();
    ASSERT_EQ(bars.size(), 2);
    for (const QwtThermo *bar : bars) {
        EXPECT_EQ(bar->lowerBound(), 0.0);
        // The bars count in ampere-seconds: 3 Ah * 3600 s = 10800.
        EXPECT_EQ(bar->upperBound(), 10800.0);
        EXPECT_EQ(bar->value(), 0.0);
        EXPECT_EQ(bar->scaleMaxMajor(), 6);
        EXPECT_EQ(bar->scaleMaxMinor(), 5);
        EXPECT_EQ(bar->orientation(), Qt::Horizontal);
        EXPECT_EQ(bar->scalePosition(), QwtThermo::LeadingScale);
        EXPECT_EQ(bar->fillBrush().color(), QColor(QStringLiteral("#BED600")));
        EXPECT_EQ(bar->fillBrush().style(), Qt::SolidPattern);
        // The scale is divided at round ampere-hours: 0.5 Ah steps up to 3 Ah.
        EXPECT_EQ(bar->scaleDiv().ticks(QwtScaleDiv::MajorTick),
                  (QList<double>{0.0, 1800.0, 3600.0, 5400.0, 7200.0, 9000.0, 10800.0}));
        // Labels turn ampere-seconds into ampere-hours: 1800 / 3600 = 0.5 Ah, written as 500.0mAh,
        // and 5400 / 3600 = 1.5 Ah.
        EXPECT_EQ(bar->scaleDraw()->label(1800.0).text(), QStringLiteral("500.0mAh"));
        EXPECT_EQ(bar->scaleDraw()->label(5400.0).text(), QStringLiteral("1.5Ah"));
    }

    // Ticks without data draw nothing.
    tick(report);
    EXPECT_EQ(labelTexts(*mcu), (QStringList{QString(), QString()}));
    EXPECT_EQ(curveOf(report)->dataSize(), 0u);
}

TEST(Report, LiveTextsAndChargeBars)
{
    Report report(packData(0.0001), 3.0);
    report.updateCurrentReportData(withPoints(packData(0.0001), {{0.0, 3.0}, {1000.0, 2.9}}, 10800.0 - 792.0));
    tick(report);
    // The average leaves out self-discharge: (792 - 0.0001 * 1000) / 1000 s = 0.7919 A.
    EXPECT_EQ(labelTexts(*box(report, "MCU")),
              (QStringList{QStringLiteral("Average current: 791.900mA"),
                           QStringLiteral("Estimated system operating time: 1,000.000s")}));
    const QLabel *used = labelStartingWith(report, QStringLiteral("Used capacity: "));
    const QLabel *utilized = labelStartingWith(report, QStringLiteral("Utilized capacity: "));
    ASSERT_NE(used, nullptr);
    ASSERT_NE(utilized, nullptr);
    // Capacity 10800 less the remaining 10008 gives 792 A s, and 792 / 3600 = 0.22 Ah.
    EXPECT_EQ(used->text(), QStringLiteral("Used capacity: 220.000mAh"));
    EXPECT_EQ(used->toolTip(),
              QStringLiteral("Charge which has been drawn from the battery including self discharge."));
    // 792 A s less 0.0001 A of self-discharge over 1000 s.
    EXPECT_EQ(utilized->text(), QStringLiteral("Utilized capacity: 219.972mAh"));
    EXPECT_EQ(utilized->toolTip(), QStringLiteral("Charge used by MCU and peripherals"));
    const QList<QwtThermo *> bars = box(report, "Dezuruv")->findChildren<QwtThermo *>();
    ASSERT_EQ(bars.size(), 2);
    EXPECT_DOUBLE_EQ(bars[0]->value(), 792.0);
    EXPECT_DOUBLE_EQ(bars[1]->value(), 791.9);
    // The data handed over was a temporary, so the curve must point into a series that the report
    // keeps alive.
    EXPECT_TRUE(showsLiveData(report));
    // The test never calls show(), so the report has made itself visible by now.
    EXPECT_TRUE(report.isVisible());
}

TEST(Report, OnlyTheNewestUpdateBetweenTwoTicksIsShown)
{
    Report report(packData(), 3.0);
    tick(report);
    // The first would show the warning for good, were it ever written.
    report.updateCurrentReportData(withPoints(packData(), {{0.0, 3.0}, {5e8, 2.9}}));
    report.updateCurrentReportData(withPoints(packData(), {{0.0, 3.0}, {10.0, 2.9}, {20.0, 2.8}}));
    report.updateCurrentReportData(withPoints(packData(), {{0.0, 3.0}, {10.0, 2.9}, {20.0, 2.8}, {30.0, 2.7}}));
    // Handing over data leaves the curve alone until the next tick.
    EXPECT_EQ(curveOf(report)->dataSize(), 0u);
    tick(report);
    // withPoints() adds a spare slot behind the points, so the vectors hold five entries. Four
    // samples show that the count is used and not the vector size.
    EXPECT_EQ(curveOf(report)->dataSize(), 4u);
    EXPECT_EQ(curveOf(report)->sample(3), QPointF(30.0, 2.7));
    EXPECT_EQ(labelStartingWith(report, QStringLiteral("Estimated"))->text(),
              QStringLiteral("Estimated system operating time: 30.000s"));
    // 15 years are 15 * 31536000 = 473040000 s, so the first update with 5e8 s lay beyond the
    // limit. No warning means that it was replaced before a tick could write it.
    EXPECT_TRUE(warningShown(report).isEmpty());
}

TEST(Report, RunEndingBeforeTheFirstTick)
{
    Report report(packData(), 3.0);
    auto *timer = report.findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 50);

    // -1 tells a signal that never came from one that came with an empty curve.
    int pointsWhenSaved = -1;
    QObject::connect(&report, &Report::dataSaved,
                     [&] { pointsWhenSaved = static_cast<int>(curveOf(report)->dataSize()); });
    // The last two points share the time 120 s, which makes the curve fall straight down to 0 V
    // while the operating time stays 120 s.
    report.saveReport(withPoints(packData(), {{0.0, 3.0}, {60.0, 2.5}, {120.0, 1.8}, {120.0, 0.0}}));
    EXPECT_EQ(pointsWhenSaved, 4);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(curveOf(report)->dataSize(), 4u);
    EXPECT_FALSE(showsLiveData(report));
    EXPECT_EQ(labelStartingWith(report, QStringLiteral("Estimated"))->text(),
              QStringLiteral("Estimated system operating time: 120.000s"));
    // A late tick changes nothing: the live view is never drawn.
    tick(report);
    EXPECT_FALSE(showsLiveData(report));
}

TEST(Report, FinalDataReachesThePlotBeforeDataSaved)
{
    Report report(packData(), 3.0);
    report.updateCurrentReportData(withPoints(packData(), {{0.0, 3.0}, {60.0, 2.5}}));
    tick(report);
    // The curve must start out on live data, or the switch to a copy checked below would prove
    // nothing.
    ASSERT_TRUE(showsLiveData(report));
    int pointsWhenSaved = -1;
    bool copiedWhenSaved = false;
    // The slot runs inside saveReport(), so it sees the plot as it is at the moment of the signal
    // and not after the call.
    QObject::connect(&report, &Report::dataSaved, [&] {
        pointsWhenSaved = static_cast<int>(curveOf(report)->dataSize());
        copiedWhenSaved = !showsLiveData(report);
    });
    report.saveReport(withPoints(packData(), {{0.0, 3.0}, {60.0, 2.5}, {120.0, 1.8}, {120.0, 0.0}}));
    EXPECT_EQ(pointsWhenSaved, 4);
    EXPECT_TRUE(copiedWhenSaved);
}

TEST(Report, WarningBeyondTheShelfLifeStays)
{
    // A battery life of one year: 31536000 s.
    const ReportData oneYear = packData(0.0, "1 years");
    Report report(oneYear, 3.0);
    // A run of exactly the battery life gives no warning, since the limit itself is still allowed.
    // One millisecond more, in the next call, brings it up.
    report.showReportData(withPoints(oneYear, {{0.0, 3.0}, {31536000.0, 2.0}}));
    EXPECT_TRUE(warningShown(report).isEmpty());
    report.showReportData(withPoints(oneYear, {{0.0, 3.0}, {31536000.001, 2.0}}));
    EXPECT_TRUE(warningShown(report).startsWith(QStringLiteral("The simulation ran for more than 1.000000 years ")));
    // 1000 s is far below the limit, yet the warning stays: later data never takes it back.
    report.showReportData(withPoints(oneYear, {{0.0, 3.0}, {1000.0, 2.0}}));
    EXPECT_FALSE(warningShown(report).isEmpty());
}

TEST(Report, ClosingTheTabFromDataSavedIsSafe)
{
    // Made with new because the slot below deletes it, which a report on the stack would not
    // survive.
    auto *report = new Report(packData(), 3.0);
    // The report is gone when the emit returns. Whatever saveReport() does after the signal must
    // first check that the object still exists.
    QObject::connect(report, &Report::dataSaved, [report] { delete report; });
    QPointer<Report> watch(report);
    report->saveReport(withPoints(packData(), {{0.0, 3.0}, {60.0, 2.5}}));
    // QPointer turns null when its object is destroyed, so this also proves that the signal was
    // sent.
    EXPECT_TRUE(watch.isNull());
}

} // namespace
