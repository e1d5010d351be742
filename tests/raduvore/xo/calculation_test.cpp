// The negative-resistance calculation against figures computed outside the code under test.

#include "xo_messages.h"

#include "raduvore/xo/gmconfig.h"
#include "raduvore/xo/gmprog.h"
#include "raduvore/xo/oscillator.h"
#include "raduvore/xo/oscillatorloader.h"
#include "raduvore/xo/r1config.h"
#include "raduvore/xo/r1val.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// Checks, piece by piece and then as a whole, how an oscillator picks its gm setting: the loss at
// the two extremes of a setting, the output-resistance row taken for a frequency, the rule for
// small loads, and the run that combines them into one loss and one code. Tests on the shipped
// data load it from this resource, set the working values on an Oscillator and then call
// rLossMax() or simulate(). The FixtureCalculation tests write a small xodata file instead, for
// ties, barred settings and missing lists. An Oscillator keeps its working values between runs, so
// a value that is not set again carries over into the next one.
const QString dataResource = QStringLiteral(":/configuration/xodata.xml");
// Used as an input only. NaN compares unequal even to itself, so an EXPECT_EQ against it could not
// pass.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Compares with a relative tolerance, because the figures run from about 0.05 to several million.
// A NaN result fails in both branches, as no comparison with NaN holds.
void expectClose(double actual, double expected, const char *what)
{
    // With an expected 0 the relative tolerance would be 0 as well. The exact check says openly
    // that "nothing chosen" must give 0 and not merely a small loss.
    if (expected == 0.0) {
        EXPECT_EQ(actual, 0.0) << what;
    } else {
        // The figures are written with 12 significant digits, so their own rounding stays far
        // below this bound: for 173184.161908 the allowed difference is about 0.00017.
        EXPECT_NEAR(actual, expected, std::fabs(expected) * 1e-9) << what;
    }
}

// Working values as the configuration sets them: capacitances given in pF.
void setWorkingValues(Oscillator &oscillator, double f, double c1, double c2, double c0)
{
    // The frequency goes in as it is, in Hz; only the capacitances are scaled. The product with
    // 1e-12 matters for exact comparisons: a test that expects the same double back has to write
    // the same product, since a literal such as 2.5e-11 may differ from 25 * 1e-12 in the last
    // bit.
    oscillator.setFrequency(f);
    oscillator.setC1(c1 * 1e-12);
    oscillator.setC2(c2 * 1e-12);
    oscillator.setC0(c0 * 1e-12);
}

// The losses of one gm setting at the two ends of its range. The smaller one counts for the
// setting, because it is what remains in the worse case; which of the two is smaller changes with
// the circuit.
struct Corners
{
    // Taken with gmMin() and routMax().
    double l1;
    // Taken with gmMax() and routMin().
    double l2;
};

// One row of the table: the working values to set, the loss of every gm setting, and what a whole
// run must make of them. rLossMax is the largest of the settings' smaller corners, barred settings
// left out, and 0 when none of these is positive.
struct Figure
{
    const char *oscillator;
    double f;
    double c1;
    double c2;
    double c0;
    double rLossMax;
    // Numbered from 1 in file order; 0 when none is chosen.
    int chosen;
    // One entry for each gm setting of the oscillator, barred ones included, since rLossMax()
    // itself knows nothing of the drive rule.
    std::vector<Corners> corners;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Figure. Without it a failing case would be reported as raw bytes.
void PrintTo(const Figure &c, std::ostream *os)
{
    *os << c.oscillator << " f=" << c.f << " C1=" << c.c1 << " C2=" << c.c2 << " C0=" << c.c0;
}

// Computed by tests/raduvore/xo/xo_figures.py (python3 xo_figures.py --cpp), which evaluates the
// circuit model with Python's double-precision complex numbers on the published data tables.
// Capacitances in pF; corners {l1, l2} of each gm setting in file order.
const Figure figures[] = {
    // Every oscillator with its module's default values.
    {"LFXO-BP-C",
     32768,
     25,
     25,
     5,
     205458.036176,
     3,
     {{173184.161908, 266794.094481},
      {247298.195514, 116940.591571},
      {252537.238022, 205458.036176},
      {212764.902441, 59722.5036349}}},
    {"LFXO-KP-C", 32768, 25, 25, 5, 204370.202295, 1, {{255580.320705, 204370.202295}, {217488.383041, 61716.2011296}}},
    {"LFXO-KP-D", 32768, 25, 25, 5, 256374.059959, 1, {{256374.059959, 294737.678396}, {274896.181146, 189221.540498}}},
    {"LFXO-BP-D",
     32768,
     25,
     25,
     5,
     293657.945686,
     2,
     {{239912.870009, 307002.549453},
      {308001.224414, 293657.945686},
      {285688.927528, 229865.462636},
      {245511.002398, 179017.059304}}},
    {"HFXO-KP-C",
     32000000,
     20,
     20,
     1,
     945.836386331,
     4,
     {{173.988144876, 371.757694358},
      {471.626665012, 912.673777878},
      {636.94844853, 1146.02752847},
      {945.836386331, 1435.79501797}}},
    {"HFXO-BP-C",
     32000000,
     20,
     20,
     1,
     1703.03520895,
     4,
     {{469.294032729, 758.471158652},
      {1144.69019382, 1578.62913253},
      {1414.6980267, 1779.62511767},
      {1703.03520895, 1844.39416045}}},
    // The drive rule: below 10 pF of load only the 70 percent boost; exactly 10 pF is not below.
    {"LFXO-KP-D",
     32768,
     10,
     30,
     0.5,
     1235927.36216,
     1,
     {{1235927.36216, 1932748.08055}, {3153803.22456, 3235168.61308}}},
    {"LFXO-KP-D",
     32768,
     20,
     20,
     0.5,
     2553971.52392,
     2,
     {{945234.158003, 1475938.90078}, {2553971.52392, 2873747.01102}}},
    {"LFXO-KP-D", 32768, 10, 25, 5, 198494.884157, 1, {{246903.149879, 198494.884157}, {119537.197778, 60598.9831451}}},
    {"LFXO-KP-D", 32768, 8, 8, 1, 519484.864255, 1, {{1148822.05475, 519484.864255}, {-120114.273588, -476739.16927}}},
    {"LFXO-BP-D",
     32768,
     8,
     8,
     1,
     1086280.89727,
     1,
     {{1424700.90143, 1086280.89727},
      {715178.760827, 239272.477234},
      {260513.902343, -123711.960607},
      {2694.65420369, -309177.839996}}},
    {"LFXO-BP-C",
     32768,
     12,
     12,
     1,
     625119.936983,
     1,
     {{928925.516446, 625119.936983},
      {-163933.723069, -1299252.50895},
      {608615.648685, -854102.395207},
      {-699187.850132, -1459111.45701}}},
    // An HFXO at a small load is never barred.
    {"HFXO-KP-C",
     32000000,
     5,
     5,
     1,
     1246.44846,
     1,
     {{1246.44846, 1401.17727451},
      {1344.26252036, 802.132057666},
      {1138.38275675, 615.366536689},
      {811.728532643, 415.655094074}}},
    // Without C0, and without C2 (every loss negative).
    {"LFXO-KP-D", 32768, 25, 25, 0, 2132857.48277, 2, {{680236.897084, 1114913.17073}, {2132857.48277, 3425881.44094}}},
    {"LFXO-KP-D", 32768, 25, 0, 5, 0, 0, {{-63235.7418717, -57512.9647298}, {-53028.4218911, -50978.9706078}}},
    // HFXO frequencies between and below the rows use the first row in file order that reaches them.
    {"HFXO-KP-C",
     24000000,
     20,
     20,
     1,
     1556.21044663,
     4,
     {{308.146011858, 651.297199253},
      {821.667990594, 1497.44984674},
      {1092.68232019, 1792.80133807},
      {1556.21044663, 2049.32255745}}},
    {"HFXO-KP-C",
     16000000,
     20,
     20,
     1,
     2882.59065256,
     4,
     {{685.927457004, 1406.81089702},
      {1748.37762044, 2756.91098753},
      {2233.71460401, 2994.89632569},
      {2882.59065256, 2931.58293272}}},
    {"HFXO-KP-C",
     4000000,
     20,
     20,
     1,
     8454.98219093,
     1,
     {{8454.98219093, 10432.4740155},
      {10760.1284836, 6359.90593321},
      {9440.66398104, 4758.75855894},
      {6786.74759351, 2915.32503228}}},
    {"HFXO-KP-C",
     2000000,
     20,
     20,
     1,
     12449.0454236,
     1,
     {{18312.3364082, 12449.0454236},
      {10850.8615495, 2516.88369246},
      {7073.64824403, 364.37778808},
      {2589.97452094, -1878.94299991}}},
    {"HFXO-BP-C",
     24000000,
     20,
     20,
     1,
     2222.53098189,
     4,
     {{809.784988901, 1273.5395496},
      {1821.69713843, 2292.85054217},
      {2124.590083, 2390.94145371},
      {2295.18894581, 2222.53098189}}},
    {"HFXO-BP-C",
     16000000,
     20,
     20,
     1,
     3146.29833313,
     2,
     {{1680.33882361, 2470.88367906},
      {3146.29833313, 3367.30747992},
      {3296.52701247, 3137.48067573},
      {3025.28372851, 2558.94840094}}},
    {"HFXO-BP-C",
     4000000,
     20,
     20,
     1,
     7423.30129661,
     1,
     {{8140.57230119, 7423.30129661},
      {5545.83627172, 3451.93330443},
      {4050.69414256, 2194.56461638},
      {2210.27433271, 803.890956898}}},
    {"HFXO-BP-C",
     2000000,
     20,
     20,
     1,
     4245.85264395,
     1,
     {{7296.41993904, 4245.85264395},
      {741.323405042, -2468.64421463},
      {-1350.55396563, -4160.5132271},
      {-3687.52610886, -6034.57998989}}},
    // Above every row: no output resistance, every loss negative, nothing chosen.
    {"HFXO-KP-C",
     40000000,
     20,
     20,
     1,
     0,
     0,
     {{-0.0720862254118, -0.0720862254118},
      {-0.0720862254118, -0.0720862254118},
      {-0.0720862254118, -0.0720862254118},
      {-0.0720862254118, -0.0720862254118}}},
    {"HFXO-BP-C",
     50000000,
     20,
     20,
     1,
     0,
     0,
     {{-0.0461351866677, -0.0461351866677},
      {-0.0461351866677, -0.0461351866677},
      {-0.0461351866677, -0.0461351866677},
      {-0.0461351866677, -0.0461351866677}}},
    // An HFXO with the LFXO's default values.
    {"HFXO-KP-C",
     32768,
     25,
     25,
     5,
     0,
     0,
     {{-365550.075104, -370734.881648},
      {-375021.857282, -375258.72328},
      {-376347.617356, -376487.153308},
      {-377917.693844, -377841.310405}}},
};

// Runs the table on one loader that all cases share, so that the shipped data is parsed once. The
// cases therefore work on the same Oscillator objects, and each has to set all four working values
// to be independent of the one before.
class CalculationFigures : public ::testing::TestWithParam<Figure>
{
protected:
    // Loading happens here and not in a static initializer, so the resource is read only when the
    // tests run.
    static void SetUpTestSuite() { loader = std::make_unique<OscillatorLoader>(dataResource); }
    // Frees the data when the last case is done, instead of leaving it to the destruction of
    // statics at exit.
    static void TearDownTestSuite() { loader.reset(); }

    static std::unique_ptr<OscillatorLoader> loader;
};

// A static member that is not inline needs this definition outside the class.
std::unique_ptr<OscillatorLoader> CalculationFigures::loader;

// Checks the parts before the whole: each corner of each setting first, then the run that chooses
// among them. When only the last checks fail, the formula and the data are right and the choice is
// wrong.
TEST_P(CalculationFigures, MatchTheIndependentFigures)
{
    const Figure &figure = GetParam();
    Oscillator *oscillator = loader->find(QLatin1String(figure.oscillator));
    ASSERT_NE(oscillator, nullptr);
    setWorkingValues(*oscillator, figure.f, figure.c1, figure.c2, figure.c0);
    // The table has no column for R1, so the figures hold for the first R1 option.
    const double r1 = oscillator->r1Val()->configs().first()->r1();
    const QList<GmConfig *> &settings = oscillator->gmProg()->configs();
    // Has to stop the test, because the loop below indexes both lists with the same i. A setting
    // added to the data without a figure is noticed here too.
    ASSERT_EQ(settings.size(), int(figure.corners.size()));

    for (int i = 0; i < settings.size(); ++i) {
        const GmConfig *g = settings.at(i);
        SCOPED_TRACE("setting " + std::to_string(i + 1));
        // The pairing is crosswise: the smallest gm goes with routMax() and the largest with
        // routMin(). For the first setting of LFXO-KP-D at the defaults, 17.95E-6 with 3.7E6 gives
        // 256374.06 and 28.9E-6 with 2.05E6 gives 294737.68. Swapping the rout calls would give
        // other losses.
        expectClose(oscillator->rLossMax(g->gmMin(), g->routMax(figure.f), r1), figure.corners[size_t(i)].l1, "l1");
        expectClose(oscillator->rLossMax(g->gmMax(), g->routMin(figure.f), r1), figure.corners[size_t(i)].l2, "l2");
    }

    // Example, HFXO-BP-C at 24 MHz: the smaller corners are 809.78, 1821.70, 2124.59 and 2222.53,
    // so setting 4 wins with 2222.53, which is its l2. Comparing l1 alone would name the same
    // setting but return 2295.19.
    expectClose(oscillator->simulate(), figure.rLossMax, "RLossMax");
    // The only R1 option has an empty code, so the chosen code is the gm setting's.
    const QString expectedCode = figure.chosen ? settings.at(figure.chosen - 1)->code() : QString();
    // When nothing is chosen the expected code is a null QString, which Qt treats as equal to an
    // empty one, so either passes.
    EXPECT_EQ(oscillator->code(), expectedCode);
    // A run leaves the working values as they were.
    EXPECT_EQ(oscillator->frequency(), figure.f);
    // Exact equality is right here, as both sides come from the same product.
    EXPECT_EQ(oscillator->c1(), figure.c1 * 1e-12);
}

// The figures array is defined above in this same file, so it is initialized before this
// registration uses it.
INSTANTIATE_TEST_SUITE_P(Table, CalculationFigures, ::testing::ValuesIn(figures));

// Passes gm, rout and R1 as plain numbers, so only the formula and the working values are tested,
// not the reading of the gm settings. The expected loss is the first corner of LFXO-BP-C in the
// table: if this passes and the table row fails, look at the data or its parsing.
TEST(Calculation, FirstCornerOfTheFirstLfxoSetting)
{
    const OscillatorLoader loader(dataResource);
    Oscillator *oscillator = loader.find(QStringLiteral("LFXO-BP-C"));
    ASSERT_NE(oscillator, nullptr);
    oscillator->setFrequency(32768);
    oscillator->setC1(2.5e-11);
    oscillator->setC2(2.5e-11);
    oscillator->setC0(5e-12);
    // Also from xo_figures.py.
    expectClose(oscillator->rLossMax(11.63e-6, 3.06e6, 5.6e6), 173184.161908, "loss");
}

// C1 * C2 / (C1 + C2): 10 and 30 pF give 300 / 40 = 7.5 pF, 20 and 20 pF give 400 / 40 = 10 pF.
TEST(Calculation, LoadCapacitanceIsC1AndC2InSeries)
{
    const OscillatorLoader loader(dataResource);
    Oscillator *oscillator = loader.find(QStringLiteral("LFXO-KP-D"));
    setWorkingValues(*oscillator, 32768, 10, 30, 0.5);
    EXPECT_DOUBLE_EQ(oscillator->loadCapacitance(), 7.5e-12);
    setWorkingValues(*oscillator, 32768, 20, 20, 0.5);
    // Compared exactly, unlike the value above, because the drive rule has its limit at this very
    // number. A result one bit lower would bar the 100 percent boost for two 20 pF capacitors.
    EXPECT_EQ(oscillator->loadCapacitance(), 1e-11);
}

// The first run chooses setting 4 of HFXO-KP-C. At 40 MHz no row applies and no loss is positive,
// so the second run has to clear the code; otherwise the old code would stand beside a loss of 0.
TEST(Calculation, EveryRunReplacesTheChosenCode)
{
    const OscillatorLoader loader(dataResource);
    Oscillator *oscillator = loader.find(QStringLiteral("HFXO-KP-C"));
    setWorkingValues(*oscillator, 32e6, 20, 20, 1);
    oscillator->simulate();
    EXPECT_TRUE(oscillator->code().contains(QLatin1String("CMU_CTRL_HFXOBOOST_100PCENT")));
    oscillator->setFrequency(40e6);
    EXPECT_EQ(oscillator->simulate(), 0.0);
    EXPECT_EQ(oscillator->code(), QString());
}

// ---- Output-resistance rows ----

struct RoutCase
{
    const char *oscillator;
    double f;
    double min;
    double max;
};

// Needed in this namespace for the same lookup as the one for Figure.
void PrintTo(const RoutCase &c, std::ostream *os) { *os << c.oscillator << " at " << c.f << " Hz"; }

class RoutRows : public ::testing::TestWithParam<RoutCase>
{};

// The rows are searched from the top, and the first whose frequency is not below the given one is
// used. HFXO-KP-C lists 32 MHz first, so 4 MHz and even 0 Hz get that row, although lower rows
// follow. One hertz above 32 MHz no row is left and both values are 0. NaN reaches no row either.
// At 1e9 Hz and above the cases expect 0 even from LFXO-BP-D, whose row stands at 1e9, while
// 999999999 Hz still gets that row.
TEST_P(RoutRows, ChooseTheFirstRowThatReachesTheFrequency)
{
    const OscillatorLoader loader(dataResource);
    const Oscillator *oscillator = loader.find(QLatin1String(GetParam().oscillator));
    ASSERT_NE(oscillator, nullptr);
    const GmConfig *first = oscillator->gmProg()->configs().first();
    // min and max are the names in the data, not an order: LFXO-BP-D has 5.6e6 as min and 4.56e6
    // as max. Sorting them would break the pairing with gm.
    EXPECT_EQ(first->routMin(GetParam().f), GetParam().min);
    EXPECT_EQ(first->routMax(GetParam().f), GetParam().max);
}

// The first setting's rows: HFXO-KP-C 32E6: 4.39E3 / 7.63E3 ... 4E6; HFXO-BP-C 48E6: 2.36E3 / 2.64E3,
// 32E6: 3.48E3 / 3.67E3 ...; LFXO-BP-D one row 5.60E6 / 4.56E6 at 1e9.
INSTANTIATE_TEST_SUITE_P(
    Table, RoutRows,
    ::testing::Values(RoutCase{"HFXO-KP-C", 32e6, 4.39e3, 7.63e3}, RoutCase{"HFXO-KP-C", 32e6 + 1, 0, 0},
                      RoutCase{"HFXO-KP-C", 24e6, 4.39e3, 7.63e3}, RoutCase{"HFXO-KP-C", 16e6, 4.39e3, 7.63e3},
                      RoutCase{"HFXO-KP-C", 4e6, 4.39e3, 7.63e3}, RoutCase{"HFXO-KP-C", 1e6, 4.39e3, 7.63e3},
                      RoutCase{"HFXO-KP-C", 0, 4.39e3, 7.63e3}, RoutCase{"HFXO-KP-C", 40e6, 0, 0},
                      RoutCase{"HFXO-BP-C", 48e6, 2.36e3, 2.64e3}, RoutCase{"HFXO-BP-C", 40e6, 2.36e3, 2.64e3},
                      RoutCase{"HFXO-BP-C", 32e6, 2.36e3, 2.64e3}, RoutCase{"HFXO-BP-C", 50e6, 0, 0},
                      RoutCase{"LFXO-BP-D", 32768, 5.6e6, 4.56e6}, RoutCase{"LFXO-BP-D", 999999999, 5.6e6, 4.56e6},
                      RoutCase{"LFXO-BP-D", 1e9, 0, 0}, RoutCase{"LFXO-BP-D", 2e9, 0, 0},
                      RoutCase{"HFXO-KP-C", 1e9, 0, 0}, RoutCase{"LFXO-BP-D", nan, 0, 0}));

// ---- Settings from small fixture files ----

class FixtureCalculation : public ::testing::Test
{
protected:
    // A fatal failure in SetUp() keeps the test body from running, so no test goes on without a
    // folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // The caller owns the loader. One fixed file name is enough, because GoogleTest makes a new
    // fixture object, and with it a new folder, for each test.
    std::unique_ptr<OscillatorLoader> load(const char *xml)
    {
        return std::make_unique<OscillatorLoader>(writeFixture(m_dir.path(), QStringLiteral("xodata.xml"), xml));
    }

    // Removes the folder with the fixture object, which happens after the test body has destroyed
    // its own loader.
    QTemporaryDir m_dir;
};

// Here the rows rise, unlike the shipped HFXO rows. 16 MHz is nearer to 8E6 than to 32E6, yet it
// gets the 32E6 row, because the 8E6 row does not reach it.
TEST_F(FixtureCalculation, RowsAreTakenInFileOrderNotByNearestFrequency)
{
    const auto loader = load("<xodata><oscillator><name>HFXO-T</name><gm_prog><config>"
                             "<rout><frequency>8E6</frequency><min>1</min><max>2</max></rout>"
                             "<rout><frequency>32E6</frequency><min>3</min><max>4</max></rout>"
                             "<rout><min>5</min><max>6</max></rout>"
                             "</config></gm_prog></oscillator></xodata>");
    const GmConfig *setting = loader->oscillators().first()->gmProg()->configs().first();
    EXPECT_EQ(setting->routMin(4e6), 1.0);
    EXPECT_EQ(setting->routMax(4e6), 2.0);
    EXPECT_EQ(setting->routMin(16e6), 3.0);
    EXPECT_EQ(setting->routMax(16e6), 4.0);
    // The last row has no frequency and still serves 100 MHz, which the two rows before it do not
    // reach. Such a row works as a catch-all and belongs at the end of the list, since the rows
    // after it would be hidden from this frequency.
    EXPECT_EQ(setting->routMin(100e6), 5.0);
    EXPECT_EQ(setting->routMax(100e6), 6.0);
}

// An empty setting gives the same 0 as a frequency above every row, so callers of routMin() and
// routMax() see no difference between the two.
TEST_F(FixtureCalculation, RoutRowsOfASettingWithoutRowsAreZero)
{
    const auto loader = load("<xodata><oscillator><gm_prog><config/></gm_prog></oscillator></xodata>");
    const GmConfig *setting = loader->oscillators().first()->gmProg()->configs().first();
    EXPECT_EQ(setting->routMin(32768), 0.0);
    EXPECT_EQ(setting->routMax(32768), 0.0);
}

// All four pairs of R1 option and gm setting give the same loss, so only a strictly larger loss
// may replace the best one. If equal ones replaced it, the last pair would win and the code would
// be "r1b;second;".
TEST_F(FixtureCalculation, EqualLossesChooseTheEarlierPair)
{
    // Two identical gm settings under two identical R1 options, told apart only by their code.
    const char *setting = "<gmmin>17.95E-6</gmmin><gmmax>28.9E-6</gmmax><rout><min>2.05E6</min><max>3.7E6</max></rout>";
    const QByteArray xml = QByteArray("<xodata><oscillator><name>LFXO-T</name><gm_prog><config><code>first;</code>") +
                           setting + "</config><config><code>second;</code>" + setting +
                           "</config></gm_prog><r1val><config><code>r1a;</code><r1>17.564E6</r1></config>"
                           "<config><code>r1b;</code><r1>17.564E6</r1></config></r1val></oscillator></xodata>";
    const auto loader = load(xml.constData());
    Oscillator *oscillator = loader->oscillators().first();
    setWorkingValues(*oscillator, 32768, 25, 25, 5);
    // The first setting of LFXO-KP-D at its defaults.
    expectClose(oscillator->simulate(), 256374.059959, "RLossMax");
    // Also fixes the order of the two parts: the code of the R1 option comes before that of the gm
    // setting.
    EXPECT_EQ(oscillator->code(), QStringLiteral("r1a;first;"));
}

// A barred setting has to be skipped before its loss is compared. If its 3153803 were kept as the
// best so far, the allowed setting with 1235927 could never replace it.
TEST_F(FixtureCalculation, ABarredSettingLeavesTheBestForALaterSmallerLoss)
{
    // LFXO-KP-D's two settings in reverse order.
    const auto loader = load("<xodata><oscillator><name>LFXO-T</name><gm_prog>"
                             "<config><code>CMU_CTRL_LFXOBOOST_100PCENT;</code><gmmin>51.7E-6</gmmin>"
                             "<gmmax>81.2E-6</gmmax><rout><min>1.04E6</min><max>2.3E6</max></rout></config>"
                             "<config><code>CMU_CTRL_LFXOBOOST_70PCENT;</code><gmmin>17.95E-6</gmmin>"
                             "<gmmax>28.9E-6</gmmax><rout><min>2.05E6</min><max>3.7E6</max></rout></config>"
                             "</gm_prog><r1val><config><code>r1;</code><r1>17.564E6</r1></config></r1val>"
                             "</oscillator></xodata>");
    Oscillator *oscillator = loader->oscillators().first();
    // 7.5 pF of load: the 100 percent setting (3153803.22456) is barred, the 70 percent one chosen.
    setWorkingValues(*oscillator, 32768, 10, 30, 0.5);
    expectClose(oscillator->simulate(), 1235927.36216, "RLossMax");
    EXPECT_EQ(oscillator->code(), QStringLiteral("r1;CMU_CTRL_LFXOBOOST_70PCENT;"));
}

// A run tries pairs of an R1 option and a gm setting, so one missing list leaves no pair to try.
// The second oscillator has a complete gm setting and still gives 0: a missing R1 list is not
// replaced by a default resistance.
TEST_F(FixtureCalculation, MissingListsCalculateAsEmptyOnes)
{
    const auto loader = load("<xodata>"
                             "<oscillator><name>no gm</name><r1val><config><r1>1E6</r1></config></r1val></oscillator>"
                             "<oscillator><name>no r1</name><gm_prog><config><code>c;</code><gmmin>1E-3</gmmin>"
                             "<gmmax>2E-3</gmmax><rout><min>1E3</min><max>2E3</max></rout></config></gm_prog>"
                             "</oscillator><oscillator><name>none</name></oscillator></xodata>");
    for (Oscillator *oscillator : loader->oscillators()) {
        SCOPED_TRACE(oscillator->name().toStdString());
        setWorkingValues(*oscillator, 32768, 25, 25, 5);
        EXPECT_EQ(oscillator->simulate(), 0.0);
        EXPECT_EQ(oscillator->code(), QString());
    }
}

// The result is later divided by the ESR and shown to the user, so it has to be a number of at
// least 0 for whatever was typed in. With C1 and C2 both 0 the series formula is 0 / 0; with -25
// and 25 pF its divisor is 0. The NaN rows check that a bad input does not pass through to the
// result.
TEST(Calculation, DegenerateWorkingValuesNeverGiveNaN)
{
    const OscillatorLoader loader(dataResource);
    struct Degenerate
    {
        double f;
        double c1;
        double c2;
        double c0;
    };
    const Degenerate cases[] = {{0, 25, 25, 5},   {32768, 0, 25, 5},   {0, 0, 0, 0},        {32e6, 0, 0, 1},
                                {nan, 25, 25, 5}, {32768, nan, 25, 5}, {-32768, 25, 25, 5}, {32768, -25, 25, 5}};
    for (Oscillator *oscillator : loader.oscillators()) {
        for (const Degenerate &d : cases) {
            setWorkingValues(*oscillator, d.f, d.c1, d.c2, d.c0);
            const double result = oscillator->simulate();
            // EXPECT_GE below would fail on NaN as well; this check makes the reason plain in the
            // report.
            EXPECT_FALSE(std::isnan(result)) << oscillator->name().toStdString() << " f=" << d.f << " C1=" << d.c1;
            EXPECT_GE(result, 0.0) << oscillator->name().toStdString() << " f=" << d.f << " C1=" << d.c1;
        }
    }
}

// ---- Drive rule ----

struct RuleCase
{
    const char *name;
    const char *code;
    // In farads, unlike the pF of the figures table.
    double load;
    bool allowed;
};

void PrintTo(const RuleCase &c, std::ostream *os) { *os << c.name << " \"" << c.code << "\" at " << c.load << " F"; }

class DriveRule : public ::testing::TestWithParam<RuleCase>
{};

// Calls the static rule directly, without an oscillator or a data file. The GmConfig is built from
// an element that holds nothing but a code, as the rule is given only a name, a setting and a
// load.
TEST_P(DriveRule, BarsAllButThe70PercentBoostOfAnLfxoBelow10pF)
{
    QDomDocument document;
    QDomElement config = document.createElement(QStringLiteral("config"));
    QDomElement code = document.createElement(QStringLiteral("code"));
    code.appendChild(document.createTextNode(QLatin1String(GetParam().code)));
    config.appendChild(code);
    const GmConfig setting(config);
    EXPECT_EQ(Oscillator::isConfigAllowed(QLatin1String(GetParam().name), &setting, GetParam().load),
              GetParam().allowed);
}

// Both codes contain CMU_CTRL_LFXOBOOST, so the rule has to look for the whole name with 70PCENT.
// A search for the shorter part would let the 100 percent boost through as well.
const char *const boost70 = "\nCMU->CTRL    = (CMU->CTRL & ~_CMU_CTRL_LFXOBOOST_MASK) | CMU_CTRL_LFXOBOOST_70PCENT;\n";
const char *const boost100 =
    "\nCMU->CTRL    = (CMU->CTRL & ~_CMU_CTRL_LFXOBOOST_MASK) | CMU_CTRL_LFXOBOOST_100PCENT;\n";

// The name counts only when it begins with "LFXO" in capitals: "XLFXO" and "lfxo-kp-d" are not
// restricted. The 70 percent name may stand anywhere in the code but must match in case, and an
// empty code is barred. 9.999e-12 F is below the limit and 1e-11 F is not. A NaN load is barred
// like a small one, so the condition has to ask for "at least 10 pF"; a test for "below 10 pF"
// would be false for NaN and allow it.
INSTANTIATE_TEST_SUITE_P(
    Table, DriveRule,
    ::testing::Values(RuleCase{"LFXO-KP-D", boost100, 9.999e-12, false}, RuleCase{"LFXO-KP-D", boost100, 1e-11, true},
                      RuleCase{"LFXO-KP-D", boost100, 1.25e-11, true}, RuleCase{"LFXO-KP-D", boost100, 0, false},
                      RuleCase{"LFXO-KP-D", boost100, nan, false}, RuleCase{"LFXO-KP-D", boost70, 1e-12, true},
                      RuleCase{"LFXO-KP-D", boost70, nan, true}, RuleCase{"LFXO", "", 1e-12, false},
                      RuleCase{"LFXO-X", "xCMU_CTRL_LFXOBOOST_70PCENTx", 1e-12, true},
                      RuleCase{"LFXO-X", "cmu_ctrl_lfxoboost_70pcent", 1e-12, false},
                      RuleCase{"HFXO-KP-C", boost100, 1e-12, true}, RuleCase{"HFXO-KP-C", "", nan, true},
                      RuleCase{"lfxo-kp-d", boost100, 1e-12, true}, RuleCase{"XLFXO", boost100, 1e-12, true},
                      RuleCase{"", boost100, 1e-12, true}));

} // namespace
