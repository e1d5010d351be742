/*
 * Checks the cell model and the pack built on it against voltages and charges worked out by hand
 * or by an independent formula. A probe subclass opens the two charge wells, so a test can set a
 * depth of discharge directly instead of discharging to it. Cells come either from the built-in
 * definitions, looked up by name, or from XML written in the test. Load enters through a Period,
 * and step() then moves charge out of the wells and writes the voltage back into that Period. The
 * pack tests run a bare reference cell beside a pack and compare the two after equal loads per
 * string.
 */
#include <gtest/gtest.h>

#include <QDomDocument>

#include <cmath>
#include <limits>
#include <vector>

#include "messagecapture.h"
#include "zovovover/dezuruv/dezuruv.h"
#include "zovovover/dezuruv/rationalcell.h"
#include "zovovover/model/definitionmanager.h"
#include "zovovover/model/period.h"
#include "zovovover/model/xmlelement.h"

namespace {

// A rational cell whose available well can be set to a chosen depth of discharge.
class ProbeCell : public RationalCell
{
public:
    using RationalCell::RationalCell;

    // Sets the available well so that the cell computes exactly the depth x.
    void setDepth(double x)
    {
        // Rounding can make 1 - a / full miss x by a few units in the last place, so the loop
        // moves a by one representable value at a time. A larger a means a smaller depth, hence a
        // goes down while the depth is below x. After 64 moves the closest a reached is stored,
        // matched or not.
        const double full = m_availableFraction * m_fullCharge;
        double a = full * (1.0 - x);
        for (int i = 0; i < 64 && 1.0 - a / full != x; ++i)
            a = std::nextafter(a, 1.0 - a / full < x ? -HUGE_VAL : HUGE_VAL);
        m_availableWell = a;
    }
    void setAvailable(double a) { m_availableWell = a; }
    double bound() const { return m_boundWell; }
};

// A name without a definition is recorded as a failure but the null pointer is still returned,
// because the ASSERT macros cannot be used in a function that returns a value.
const XmlElement *cellDefinition(const char *name)
{
    const XmlElement *definition = DefinitionManager::dezuruvCell(QString::fromLatin1(name));
    EXPECT_NE(definition, nullptr) << name;
    return definition;
}

// The voltage curve of the definitions written out here, evaluated independently.
double rational(const std::vector<double> &numerator, const std::vector<double> &denominator, double x)
{
    // Coefficient i belongs to x to the power i, lowest power first. Each one passes through float
    // because the segments store float coefficients; with plain doubles the strict comparisons
    // below would differ. As pow(0, 0) is 1, x = 0 leaves the ratio of the first two coefficients.
    double n = 0.0, d = 0.0;
    for (size_t i = 0; i < numerator.size(); ++i)
        n += static_cast<double>(static_cast<float>(numerator[i])) * std::pow(x, double(i));
    for (size_t i = 0; i < denominator.size(); ++i)
        d += static_cast<double>(static_cast<float>(denominator[i])) * std::pow(x, double(i));
    return n / d;
}

// Both coin cell curves are shared by the three CR types: r1 covers depths below 0.526f, r2 covers
// that bound and everything deeper.
const std::vector<double> r1Num{3.476E9, 1.167E12, -1.713E12, -1.216E11};
const std::vector<double> r1Den{1.086E9, 3.796E11, -5.722E11, 1};
const std::vector<double> r2Num{-5.164, 17.79, -15.48, 2.936};
const std::vector<double> r2Den{-1.75, 6.008, -5.21, 1};

// Expected values for one definition. Charges are in mAh, the life is in years and the
// self-discharge in amperes; the test converts the first two to seconds-based units before
// comparing.
struct CellCase
{
    const char *name;
    double capacityMAh;
    double ratedMAh;
    double lifeYears;
    double selfDischarge;
    double diffusion;
    double fraction;
    double fullVoltage;
    double emptyVoltage;
};

// GoogleTest finds this overload by the argument type and prints the name for a failed case
// instead of the raw bytes of the struct.
void PrintTo(const CellCase &c, std::ostream *os) { *os << c.name; }

class BuiltInCell : public ::testing::TestWithParam<CellCase>
{};

TEST_P(BuiltInCell, ParametersAndVoltageAtBothEnds)
{
    const CellCase &c = GetParam();
    ProbeCell cell(cellDefinition(c.name));
    // One mAh is 3.6 A s, so 3000 mAh must read as 10800. The tolerance is relative, one part in
    // ten million, to suit small and large cells alike.
    EXPECT_NEAR(cell.capacity(), c.capacityMAh * 3.6, c.capacityMAh * 3.6 * 1e-7);
    EXPECT_NEAR(cell.ratedCapacity().value(), c.ratedMAh * 3.6, c.ratedMAh * 3.6 * 1e-7);
    // The unit name stays AH although value() is in ampere seconds.
    EXPECT_EQ(cell.ratedCapacity().unitName(), QStringLiteral("AH"));
    // A year counts as 365 days, which is 31536000 s; 7 years give 220752000 s.
    EXPECT_DOUBLE_EQ(cell.dezuruvLife().value(), c.lifeYears * 31536000.0);
    EXPECT_TRUE(cell.dezuruvLife().timeValue());
    EXPECT_NEAR(cell.selfDischargeCurrent(), c.selfDischarge, c.selfDischarge * 1e-6);
    EXPECT_DOUBLE_EQ(cell.diffusionRate(), c.diffusion);
    EXPECT_DOUBLE_EQ(cell.availableFractionValue(), c.fraction);

    // Full: the depth is exactly 0.
    EXPECT_NEAR(cell.openCircuitVoltage(), c.fullVoltage, 1e-6);
    // An exactly empty well is depth 1 and still lies on the curve. Only a charge below zero,
    // however slightly, switches the voltage to 0.
    cell.setAvailable(0.0);
    EXPECT_NEAR(cell.openCircuitVoltage(), c.emptyVoltage, 1e-6);
    cell.setAvailable(-1e-9);
    EXPECT_EQ(cell.openCircuitVoltage(), 0.0);
}

// At depth 0 the expected voltage is the ratio of the constant terms, at depth 1 the ratio of the
// coefficient sums. For Alkaline AA the latter is 153.0 / 183.71, about 0.8328 V. A fraction of
// 1.0 puts the whole charge into the available well, while the CR types split it.
INSTANTIATE_TEST_SUITE_P(
    Definitions, BuiltInCell,
    ::testing::Values(CellCase{"Alkaline AA", 3000, 3000, 7, 9.8e-6, 0.0, 1.0, 489.4f / 322.5f,
                               rational({489.4, -248.2, 484.8, -573}, {322.5, 110.6, -75.39, -175, 1}, 1.0)},
                      CellCase{"Alkaline AAA", 1200, 1200, 7, 3.9e-6, 0.0, 1.0, 197.0 / double(126.2f),
                               rational({197, 2067, -4405, 2299, 659.9, -631.2}, {126.2, 1640, -3189, 1651, 1}, 1.0)},
                      CellCase{"CR2016", 96.7267553733650, 90, 15, 0.274e-6, 10.7240986584761E-6, 0.454035705664335,
                               rational(r1Num, r1Den, 0.0), rational(r2Num, r2Den, 1.0)},
                      CellCase{"CR2025", 177.792499791824, 165, 15, 0.274e-6, 5.23702229582754E-006, 0.380453861819262,
                               rational(r1Num, r1Den, 0.0), rational(r2Num, r2Den, 1.0)},
                      CellCase{"CR2032", 220.847757750758, 225, 15, 0.274e-6, 1.78767675133431e-006, 0.584276508532412,
                               rational(r1Num, r1Den, 0.0), rational(r2Num, r2Den, 1.0)},
                      CellCase{"Lithium AA", 3000, 3000, 15, 2.05e-6, 0.0, 1.0,
                               rational({179.1, -140.5, 16.8, -97.63, 46.7, -2.648}, {114.4, -62.39, -50.74, 1}, 0.0),
                               rational({179.1, -140.5, 16.8, -97.63, 46.7, -2.648}, {114.4, -62.39, -50.74, 1}, 1.0)},
                      CellCase{"Lithium AAA", 1250, 1250, 15, 0.86e-6, 0.0, 1.0,
                               rational({0.00785, 1.579, -3.079, 1.497}, {0.004757, 1.078, -2.078, 1}, 0.0),
                               rational({0.00785, 1.579, -3.079, 1.497}, {0.004757, 1.078, -2.078, 1}, 1.0)}));

// Literal voltages guard against an error that rational() and the cell might share, since the
// parameterized test takes most of its expected values from that helper.
TEST(RationalCell, RoughVoltagesOfTheCurves)
{
    ProbeCell alkaline(cellDefinition("Alkaline AA"));
    EXPECT_NEAR(alkaline.openCircuitVoltage(), 1.5175, 1e-4);
    alkaline.setAvailable(0.0);
    EXPECT_NEAR(alkaline.openCircuitVoltage(), 0.8328, 1e-4);
    ProbeCell coin(cellDefinition("CR2016"));
    EXPECT_NEAR(coin.openCircuitVoltage(), 3.2007, 1e-4);
    coin.setAvailable(0.0);
    EXPECT_NEAR(coin.openCircuitVoltage(), 1.7084, 1e-3);
}

// The bound is stored as float, and 0.526f is slightly larger than the double 0.526. A depth of
// 0.526 is therefore still in the shallower segment and gives 2.9611 V, while the float value
// itself belongs to both segments and must give the 2.9572 V of the deeper one. The two results
// differ by only 4 mV, so the depth has to be hit exactly.
TEST(RationalCell, SharedBoundGoesToTheSegmentDefinedLast)
{
    for (const char *name : {"CR2016", "CR2025", "CR2032"}) {
        ProbeCell cell(cellDefinition(name));
        ASSERT_EQ(cell.voltageSegments().size(), 2);
        // The deeper segment comes first in the list.
        EXPECT_EQ(cell.voltageSegments().first().lower, 0.526f);
        const double bound = static_cast<double>(0.526f);
        EXPECT_EQ(bound, 0.5260000228881836);
        cell.setDepth(bound);
        EXPECT_DOUBLE_EQ(cell.openCircuitVoltage(), rational(r2Num, r2Den, bound)) << name;
        EXPECT_NEAR(cell.openCircuitVoltage(), 2.9572, 1e-3);
        cell.setDepth(0.526);
        EXPECT_DOUBLE_EQ(cell.openCircuitVoltage(), rational(r1Num, r1Den, 0.526)) << name;
        EXPECT_NEAR(cell.openCircuitVoltage(), 2.9611, 1e-3);
    }
}

class CellDefinition : public ::testing::Test
{
protected:
    // Wraps the given curve in a cell of 1 AH without self-discharge or diffusion and with
    // fraction 1.0, so a full available well holds all 3600 A s. The fixture owns the returned
    // element, and another call replaces it, which ends the life of the earlier pointer.
    const XmlElement *make(const QString &segments)
    {
        const QString xml =
            QStringLiteral("<batterycell><name>T</name><capacity>1 AH</capacity><rated_capacity>1 AH</rated_capacity>"
                           "<dezuruv_life>1 years</dezuruv_life><self_discharge_current>0 A</self_discharge_current>"
                           "<diffusion_coefficient>0.0</diffusion_coefficient>"
                           "<available_charge_fraction>1.0</available_charge_fraction>%1</batterycell>")
                .arg(segments);
        EXPECT_TRUE(m_document.setContent(xml));
        m_element = std::make_unique<XmlElement>(m_document.documentElement());
        return m_element.get();
    }

    // Declared before m_element, so the document is destroyed after the element made from it.
    QDomDocument m_document;
    std::unique_ptr<XmlElement> m_element;
};

TEST_F(CellDefinition, GapsAreReportedWithMinusOneVolt)
{
    ProbeCell cell(make(QStringLiteral(
        "<open_circuit_voltage>"
        "<rational><lower>0.0</lower><upper>0.4</upper><numerator>1</numerator><denominator>1</denominator></rational>"
        "<rational><lower>0.5</lower><upper>1.0</upper><numerator>2</numerator><denominator>1</denominator></rational>"
        "</open_circuit_voltage>")));
    // Has to exist before the voltage is asked for, so that the message about the gap ends up in
    // it.
    MessageCapture capture;
    cell.setDepth(0.45);
    EXPECT_EQ(cell.openCircuitVoltage(), -1.0);
    EXPECT_TRUE(capture.contains(QtCriticalMsg, QStringLiteral("There are gaps in the discharge specification")));
    // Bounds are inclusive. The double 0.4 lies below 0.4f, about 0.400000006, and so inside the
    // first segment; adding 1e-12 to the float value steps just past it. 0.5 is exact in both
    // types and opens the second segment.
    cell.setDepth(0.4);
    EXPECT_EQ(cell.openCircuitVoltage(), 1.0);
    cell.setDepth(static_cast<double>(0.4f) + 1e-12);
    EXPECT_EQ(cell.openCircuitVoltage(), -1.0);
    cell.setDepth(0.5);
    EXPECT_EQ(cell.openCircuitVoltage(), 2.0);
    // Above a full well (A > c C) no segment holds the depth either.
    cell.setAvailable(cell.capacity() * 1.5);
    // The depth here is 1 - 1.5 = -0.5, below the first lower bound.
    EXPECT_EQ(cell.openCircuitVoltage(), -1.0);
}

TEST_F(CellDefinition, EmptyCoefficientIsZero)
{
    ProbeCell cell(make(
        QStringLiteral("<open_circuit_voltage><rational><lower>0.0</lower><upper>1.0</upper>"
                       "<numerator>1,,2</numerator><denominator>2</denominator></rational></open_circuit_voltage>")));
    ASSERT_EQ(cell.voltageSegments().size(), 1);
    EXPECT_EQ(cell.voltageSegments().first().numerator, (QList<float>{1.0f, 0.0f, 2.0f}));
    cell.setDepth(0.5);
    // The empty entry must keep its place as the linear term: (1 + 0 + 2 x 0.25) / 2 = 0.75. Were
    // it dropped, 2 would become the linear coefficient and the result 1.0.
    EXPECT_DOUBLE_EQ(cell.openCircuitVoltage(), (1.0 + 2.0 * 0.25) / 2.0);
}

TEST_F(CellDefinition, MissingCurveOrSegmentPartsAreNotRead)
{
    ProbeCell noCurve(make(QString()));
    EXPECT_TRUE(noCurve.voltageSegments().isEmpty());
    MessageCapture capture;
    EXPECT_EQ(noCurve.openCircuitVoltage(), -1.0);

    // A segment without a denominator is left out as a whole, even though its bounds and numerator
    // are present.
    ProbeCell partial(make(QStringLiteral("<open_circuit_voltage><rational><lower>0.0</lower><upper>1.0</upper>"
                                          "<numerator>1</numerator></rational></open_circuit_voltage>")));
    EXPECT_TRUE(partial.voltageSegments().isEmpty());
}

// A step of 0 s must not touch the wells or the current even with a load of 0.5 A set, so a caller
// can read the starting voltage this way.
TEST(DezuruvCell, ZeroStepOnlyWritesTheVoltage)
{
    ProbeCell cell(cellDefinition("CR2032"));
    const double available = cell.availableCharge();
    const double bound = cell.bound();
    Period period;
    period.current = 0.5;
    cell.step(period, 0.0);
    EXPECT_EQ(cell.availableCharge(), available);
    EXPECT_EQ(cell.bound(), bound);
    EXPECT_EQ(period.voltage, cell.openCircuitVoltage());
    EXPECT_EQ(period.current, 0.5);
    // The charge is split over two wells here, and their sum may differ from the capacity by
    // rounding. With fraction 1.0 the next test can compare exactly.
    EXPECT_NEAR(cell.remainingCharge(), cell.capacity(), cell.capacity() * 1e-15);
}

TEST(DezuruvCell, WithoutDiffusionACellCountsCharge)
{
    ProbeCell cell(cellDefinition("Alkaline AA"));
    EXPECT_EQ(cell.maxTimeStep(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(cell.remainingCharge(), cell.capacity());
    Period period;
    period.current = 0.001;
    const double before = cell.availableCharge();
    cell.step(period, 10.0);
    EXPECT_EQ(cell.bound(), 0.0);
    // Load and self-discharge add up: (0.001 + 9.8e-6) x 10 s takes 0.010098 A s from the only
    // filled well.
    EXPECT_DOUBLE_EQ(cell.availableCharge(), before - (0.001 + cell.selfDischargeCurrent()) * 10.0);
}

TEST(DezuruvCell, BoundWellRefillsTheAvailableWellAfterALoad)
{
    ProbeCell cell(cellDefinition("CR2016"));
    // The longest step is 0.001 divided by the diffusion rate, about 93.2 s for this cell; the 90
    // s steps further down stay under it.
    EXPECT_NEAR(cell.maxTimeStep(), 0.001 / 10.7240986584761E-6, 1e-9);
    const double c = cell.availableFractionValue();
    Period period;
    period.current = 0.01;
    for (int i = 0; i < 100; ++i)
        cell.step(period, 10.0);
    // A well's charge divided by its share of the capacity is its level. The load draws on the
    // available well, so its level falls below that of the bound well, and this difference drives
    // the refill.
    EXPECT_LT(cell.availableCharge() / c, cell.bound() / (1.0 - c));

    period.current = 0.0;
    const double loadedAvailable = cell.availableCharge();
    double remaining = cell.remainingCharge();
    for (int i = 0; i < 2000; ++i) {
        cell.step(period, 90.0);
        // Diffusion only moves charge from one well to the other. The total may drop by nothing
        // but the self-discharge, 0.274e-6 x 90, about 2.5e-5 A s per step.
        EXPECT_NEAR(cell.remainingCharge(), remaining - cell.selfDischargeCurrent() * 90.0, 1e-9);
        remaining = cell.remainingCharge();
    }
    EXPECT_GT(cell.availableCharge(), loadedAvailable);
    // What is left is the gap the self-discharge keeps open: Isd (1 - c) / k, about 0.014 A s.
    EXPECT_NEAR(cell.availableCharge() / c, cell.bound() / (1.0 - c), 0.05);
}

TEST(DezuruvCell, OverdrawnWellGivesZeroVolts)
{
    ProbeCell cell(cellDefinition("CR2032"));
    Period period;
    // Held for 1 s, this current takes 1 A s more than the available well contains. The bound well
    // still has charge afterwards, yet the voltage must be 0.
    period.current = cell.availableCharge() + 1.0;
    cell.step(period, 1.0);
    EXPECT_LT(cell.availableCharge(), 0.0);
    EXPECT_LT(cell.remainingCharge(), cell.bound());
    EXPECT_EQ(period.voltage, 0.0);
}

// With one string of one cell the pack has nothing to scale, so exact equality is expected.
TEST(Dezuruv, SinglePackReportsTheCell)
{
    ProbeCell reference(cellDefinition("CR2016"));
    Dezuruv pack(new ProbeCell(cellDefinition("CR2016")), 1, 1);
    Period a, b;
    a.current = b.current = 0.002;
    reference.step(a, 50.0);
    pack.step(b, 50.0);
    EXPECT_EQ(a.voltage, b.voltage);
    EXPECT_EQ(pack.capacity(), reference.capacity());
    EXPECT_EQ(pack.remainingCharge(), reference.remainingCharge());
    EXPECT_EQ(pack.availableCharge(), reference.availableCharge());
    EXPECT_EQ(pack.maxTimeStep(), reference.maxTimeStep());
}

TEST(Dezuruv, ParallelStringsShareTheLoad)
{
    ProbeCell reference(cellDefinition("CR2032"));
    Dezuruv pack(new ProbeCell(cellDefinition("CR2032")), 2, 1);
    EXPECT_DOUBLE_EQ(pack.capacity(), 2.0 * reference.capacity());
    EXPECT_DOUBLE_EQ(pack.selfDischargeCurrent(), 2.0 * reference.selfDischargeCurrent());
    EXPECT_DOUBLE_EQ(pack.maxTimeStep(), 2.0 * reference.maxTimeStep());
    EXPECT_DOUBLE_EQ(pack.capacity() - pack.remainingCharge(), 0.0);
    Period a, b;
    a.current = 0.001;
    // Two strings share 0.002 A, so each cell sees the 0.001 A given to the reference.
    b.current = 0.002;
    reference.step(a, 100.0);
    pack.step(b, 100.0);
    EXPECT_DOUBLE_EQ(b.voltage, a.voltage);
    // After the step the Period must again hold the current of the whole pack, not the share of
    // one string.
    EXPECT_NEAR(b.current, 0.002, 1e-18);
    EXPECT_DOUBLE_EQ(pack.availableCharge(), 2.0 * reference.availableCharge());
    EXPECT_NEAR(pack.capacity() - pack.remainingCharge(), 2.0 * (0.001 + reference.selfDischargeCurrent()) * 100.0,
                1e-9);
    // The rated capacity scales with the strings as well: 2 x 225 mAH.
    EXPECT_EQ(pack.ratedCapacity().toString(1), QStringLiteral("450.0mAH"));
    EXPECT_TRUE(pack.dezuruvLife().timeValue());
}

// The same current flows through all cells of a string, so three in series give 3 x 3.2007, about
// 9.60 V, at the capacity of one cell.
TEST(Dezuruv, SeriesCellsMultiplyTheVoltageOnly)
{
    Dezuruv pack(new ProbeCell(cellDefinition("CR2032")), 1, 3);
    ProbeCell reference(cellDefinition("CR2032"));
    Period period;
    pack.step(period, 0.0);
    EXPECT_DOUBLE_EQ(period.voltage, 3.0 * reference.openCircuitVoltage());
    EXPECT_NEAR(period.voltage, 9.6, 0.01);
    EXPECT_EQ(pack.capacity(), reference.capacity());
}

TEST(Dezuruv, NoDiffusionPutsNoBoundOnTheStep)
{
    Dezuruv pack(new ProbeCell(cellDefinition("Lithium AA")), 2, 2);
    // Scaling by the two strings must leave infinity as it is.
    EXPECT_EQ(pack.maxTimeStep(), std::numeric_limits<double>::infinity());
}

TEST(Dezuruv, CountsBelowOneCountAsOne)
{
    Dezuruv pack(new ProbeCell(cellDefinition("CR2032")), 0, -2);
    EXPECT_EQ(pack.parallelCount(), 1);
    EXPECT_EQ(pack.seriesCount(), 1);
    Period period;
    period.current = 0.001;
    pack.step(period, 1.0);
    // A string count of 0 used as a divisor for the load would make the current infinite, which
    // would show up here in the voltage.
    EXPECT_TRUE(std::isfinite(period.voltage));
    EXPECT_GT(period.voltage, 3.0);
}

} // namespace
