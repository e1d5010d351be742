// The estimator program without a display.
#include <gtest/gtest.h>

#include "programrun.h"

TEST(EstimatorProgramTest, WithoutDisplayPrintsOneLineAndFails)
{
    const zktest::ProgramRun run = zktest::runProgram(QStringLiteral(ZKDEZURUVZOVOVOVER), {});
    // Fatal on failure: the exit code and error output below are checked only when the run
    // finished.
    ASSERT_TRUE(run.finished) << run;
    // Exactly 1, so ending with another nonzero status fails too.
    EXPECT_EQ(run.exitCode, 1) << run;
    EXPECT_TRUE(
        run.errHasLine("zKDezuruvZovovover: no display to show the window on; set DISPLAY to a running X display"))
        << run;
    EXPECT_TRUE(run.err.contains("DISPLAY"));
}
