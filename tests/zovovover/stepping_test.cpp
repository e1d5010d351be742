// The run's stepping, followed step by step on short runs of a scripted cell.
//
// The cell holds C = 1e6 A s with an available share c = 1e-4, so the load period table merges at
// Q = 0.01 x c x C = 1 A s, and a step draws at most 1e-6 x C = 1 A s: a state of 1 A steps by
// 1 s. Its voltage does not follow its charge but a script, so that the record tests can be met
// exactly: 0.01 - 0.0 and 0.0 - (-0.01) are exactly the resolution in double arithmetic. The
// expected values are derived in the comments; stepping_expected.py beside this file computes
// them the same way.
#include <gtest/gtest.h>

#include <QPointer>
#include <vector>

#include "application.h"
#include "definitionsenvironment.h"
#include "fakereport.h"
#include "fixedstate.h"
#include "zovovover/dezuruv/dezuruv.h"
#include "zovovover/dezuruv/dezuruvcell.h"
#include "zovovover/model/part.h"
#include "zovovover/simulation/simulationrun.h"

namespace {

::testing::Environment *const application = ::testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);
::testing::Environment *const definitions = ::testing::AddGlobalTestEnvironment(new DefinitionsEnvironment);

struct CellStep
{
    double current;
    double dt;
    bool operator==(const CellStep &other) const { return current == other.current && dt == other.dt; }
};

void PrintTo(const CellStep &s, std::ostream *os) { *os << "(" << s.current << " A, " << s.dt << " s)"; }

struct Point
{
    double time;
    double voltage;
    bool operator==(const Point &other) const { return time == other.time && voltage == other.voltage; }
};

void PrintTo(const Point &p, std::ostream *os) { *os << "(" << p.time << " s, " << p.voltage << " V)"; }

// Shows `start` before its first step longer than 0 s and the n-th voltage of the script after
// the n-th such step (the last one once the script is used up). Logs every step it is given.
class ScriptedCell : public DezuruvCell
{
public:
    ScriptedCell(double selfDischarge, double diffusion, double start, std::vector<double> script,
                 std::vector<CellStep> *log) :
        m_start(start),
        m_script(std::move(script)), m_log(log)
    {
        initialize(SIValue(1e6, QStringLiteral("A")), SIValue(selfDischarge, QStringLiteral("A")), 1e-4, diffusion,
                   SIValue(QStringLiteral("1 years")), SIValue(QStringLiteral("1 AH")));
    }

    void step(Period &period, double dt) override
    {
        m_log->push_back({period.current, dt});
        if (dt > 0.0) {
            m_availableWell -= (period.current + m_selfDischarge) * dt;
            ++m_taken;
        }
        period.voltage = openCircuitVoltage();
    }

    double openCircuitVoltage() const override
    {
        if (m_taken == 0)
            return m_start;
        return m_script.at(std::min(m_taken, m_script.size()) - 1);
    }

private:
    double m_start;
    std::vector<double> m_script;
    std::vector<CellStep> *m_log;
    size_t m_taken = 0;
};

struct Case
{
    const char *title;
    double selfDischarge;
    double diffusion;
    std::vector<double> script;
    std::vector<std::pair<double, double>> states; // amperes, seconds
    std::vector<Point> points;
    std::vector<CellStep> steps;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.title; }

class Stepping : public ::testing::TestWithParam<Case>
{};

TEST_P(Stepping, FollowsTheStepsByHand)
{
    const Case &c = GetParam();
    std::vector<CellStep> log;
    auto *part = new Part(-0.1);
    for (const auto &state : c.states)
        part->appendState(new FixedState(state.first, state.second));
    auto *pack = new Dezuruv(new ScriptedCell(c.selfDischarge, c.diffusion, 0.01, c.script, &log), 1, 1);
    auto *data = new ReportData(QStringLiteral("stepping"), pack->dezuruvLife(), pack->ratedCapacity(),
                                pack->capacity(), pack->selfDischargeCurrent());
    FakeReport report;
    QPointer<SimulationRun> run = new SimulationRun(part, pack, data, &report);
    run->start();
    ASSERT_TRUE(waitFor([&] { return run.isNull(); }, 60000));
    ASSERT_EQ(report.m_dones, 1);

    std::vector<Point> points;
    for (int i = 0; i < report.m_done.count(); ++i)
        points.push_back({report.m_done.times()[i], report.m_done.voltages()[i]});
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(log, c.steps);
}

INSTANTIATE_TEST_SUITE_P(
    ShortRuns, Stepping,
    ::testing::Values(
        // Table: (1 A, 4.5 s) draws 4.5 A s > Q and stays; (0.5 A, 1 s) draws 0.5 A s <= Q and,
        // alone after a large period, stays as it is.
        // Entry 0, dt = 1 s: 4.5 s = 4 whole steps and 0.5 x 1 s. After step 2 the voltage is
        // 0.01 V from the last point: exactly the resolution inside a period records (2 s, 0 V),
        // on the step grid. Steps 3 and 4 reach -0.01 V; the remainder (0.5 s) keeps it; at the
        // period's end the same 0.01 V records nothing.
        // Entry 1, dt = 1e-6 x C / 0.5 A = 2 s: 1 s is shorter, N = 0, one step of 0.5 x 2 s. It
        // ends 0.015 V from the last point: a point at the period's end, 5.5 s.
        // Entry 0 again from 5.5 s: one step to -0.2 V records (6.5 s, -0.2 V); -0.2 V is below
        // the cutoff of -0.1 V, so the run ends: that point once more and the closing point.
        Case{"record tests, step grid, remainder and a short period",
             0.0,
             0.0,
             {0.005, 0.0, -0.005, -0.01, -0.01, -0.015, -0.2},
             {{1.0, 4.5}, {0.5, 1.0}},
             {{0.0, 0.01}, {2.0, 0.0}, {5.5, -0.015}, {6.5, -0.2}, {6.5, -0.2}, {6.5, 0.0}},
             {{0.0, 0.0}, {1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}, {1.0, 0.5}, {0.5, 1.0}, {1.0, 1.0}}},
        // A self-discharge of 1 A and a diffusion of 0.0005 / s: the longest step is
        // 0.001 / 0.0005 = 2 s. Entry 0 (1 A, 1.25 s): dt = 1e-6 x C / (1 A + 1 A) = 0.5 s, two
        // whole steps and 0.5 x 0.5 s; the voltage moves by 0.006 V, no point.
        // Entry 1 (0 A, 5 s), alone between large periods: without current dt is the longest
        // step, 2 s, though the self-discharge alone would allow 1 s. The first step moves the
        // voltage by 0.06 V: a point at 1.25 s + 2 s. The remainder (1 s) reaches -0.2 V: a
        // point at the period's end, 6.25 s, and the run ends before the next period.
        Case{"self-discharge, diffusion bound and a period without current",
             1.0,
             0.0005,
             {0.008, 0.006, 0.004, -0.05, -0.05, -0.2},
             {{1.0, 1.25}, {0.0, 5.0}},
             {{0.0, 0.01}, {3.25, -0.05}, {6.25, -0.2}, {6.25, -0.2}, {6.25, 0.0}},
             {{0.0, 0.0}, {1.0, 0.5}, {1.0, 0.5}, {1.0, 0.25}, {0.0, 2.0}, {0.0, 2.0}, {0.0, 1.0}}},
        // (2 A, 0.25 s) and (0 A, 0.25 s) draw 0.5 A s together: merged into (1 A, 0.5 s), before
        // the large (1 A, 4.5 s). The first period keeps the step of the first state,
        // 1e-6 x C / 2 A = 0.5 s: one whole step and a remainder of 0 s. Its end, 0.5 s, carries
        // the point; the run ends there.
        Case{"a merged first entry under the first state's step",
             0.0,
             0.0,
             {-0.2},
             {{2.0, 0.25}, {0.0, 0.25}, {1.0, 4.5}},
             {{0.0, 0.01}, {0.5, -0.2}, {0.5, -0.2}, {0.5, 0.0}},
             {{0.0, 0.0}, {1.0, 0.5}, {1.0, 0.0}}}));

} // namespace
