/*
 * Checks the result record of a run: the values derived from its voltage and time series, and the
 * independence of its copies. setSeries() takes both series with a count of valid points and the
 * remaining charge; entries past the count are spare room.
 */
#include <gtest/gtest.h>

#include "zovovover/simulation/reportdata.h"

#include <QMetaType>

namespace {

// What the meta-type system makes when it has nothing to copy: a run without points whose derived
// values are zero, not a division by a run that never started.
TEST(ReportData, MetaTypeDefaultIsARunWithoutPoints)
{
    const int type = qRegisterMetaType<ReportData>("ReportData");
    // Without an object to copy, create() uses the default constructor. The memory belongs to the
    // test until destroy() is called with the same type id, and the reference below is valid only
    // up to then.
    void *made = QMetaType::create(type);
    ASSERT_NE(made, nullptr);
    const ReportData &data = *static_cast<const ReportData *>(made);
    EXPECT_EQ(data.count(), 0);
    EXPECT_EQ(data.operatingTime(), 0.0);
    EXPECT_EQ(data.usedCharge(), 0.0);
    EXPECT_EQ(data.utilizedCharge(), 0.0);
    EXPECT_EQ(data.averageCurrent(), 0.0);
    // The battery life is a time, so the report shows it in years.
    EXPECT_TRUE(data.dezuruvLife().timeValue());
    QMetaType::destroy(type, made);
}

TEST(ReportData, DerivedValues)
{
    ReportData data(QStringLiteral("demo - CR2016"), SIValue(QStringLiteral("15 years")),
                    SIValue(QStringLiteral("90 mAH")), 100.0, 0.001);
    data.setSeries({3.0, 2.9, 2.8, 2.7, 2.6}, {0.0, 10.0, 200.0, 600.0, 1000.0}, 5, 40.0);
    EXPECT_EQ(data.count(), 5);
    EXPECT_EQ(data.operatingTime(), 1000.0);
    // Used is 100 - 40 = 60. Self-discharge takes 0.001 x 1000 = 1 of it, which leaves 59
    // utilized, and 59 / 1000 s is the average current.
    EXPECT_DOUBLE_EQ(data.usedCharge(), 60.0);
    EXPECT_DOUBLE_EQ(data.utilizedCharge(), 59.0);
    EXPECT_DOUBLE_EQ(data.averageCurrent(), 0.059);
    EXPECT_EQ(data.name(), QStringLiteral("demo - CR2016"));
    EXPECT_EQ(data.voltages()[1], 2.9);
    EXPECT_EQ(data.times()[4], 1000.0);
}

TEST(ReportData, CopiesKeepTheirPoints)
{
    QVector<double> voltages{3.0, 2.9, 0.0, 0.0};
    QVector<double> times{0.0, 5.0, 0.0, 0.0};
    ReportData master;
    master.setSeries(voltages, times, 2, 1.0);
    const ReportData copy = master;
    // The vectors share their data with the record until they are written to. This write and the
    // new series must reach the master only, while the copy keeps its two points.
    voltages[2] = 2.8;
    times[2] = 9.0;
    voltages.resize(100);
    master.setSeries(voltages, times, 3, 0.5);
    EXPECT_EQ(copy.count(), 2);
    EXPECT_EQ(copy.voltages()[1], 2.9);
    EXPECT_EQ(copy.voltages()[2], 0.0);
    EXPECT_EQ(copy.remainingCharge(), 1.0);
    EXPECT_EQ(master.count(), 3);
    EXPECT_EQ(master.voltages()[2], 2.8);
}

TEST(ReportData, CountNeverExceedsTheSeries)
{
    ReportData data;
    data.setSeries({1.0, 2.0}, {0.0, 1.0, 2.0}, 7, 0.0);
    // The count of 7 is cut to the shorter series, two voltages, so the operating time is times[1]
    // and not times[2].
    EXPECT_EQ(data.count(), 2);
    EXPECT_EQ(data.operatingTime(), 1.0);
}

TEST(ReportData, NoTimeGivesNoAverageCurrent)
{
    ReportData data(QString(), SIValue(QStringLiteral("1 years")), SIValue(QStringLiteral("1 AH")), 10.0, 0.001);
    data.setSeries({3.0, 0.0}, {0.0, 0.0}, 2, 10.0);
    // Charge and time are both 0 here, and a plain division would give NaN.
    EXPECT_EQ(data.averageCurrent(), 0.0);
}

} // namespace
