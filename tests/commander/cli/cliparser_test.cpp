// The parser ends every run with exactly one done(), whatever the switches do.

#include "commander/cli/cliparser.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct Outcome
{
    int exitCode;
    int doneSignals;
};

Outcome parse(const QStringList &arguments)
{
    CliParser parser(arguments);
    int done = 0;
    QObject::connect(&parser, &CliParser::done, [&done] { ++done; });
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    parser.parseAll();
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return {parser.exitCode(), done};
}

TEST(CliParser, EmptyArgumentListFinishesOnce)
{
    const Outcome o = parse({});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.doneSignals, 1);
}

TEST(CliParser, FirstFailureEndsTheRunWithOneSignal)
{
    const Outcome o =
        parse({QStringLiteral("--usb"), QStringLiteral("9"), QStringLiteral("--bogus"), QStringLiteral("--verify")});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.doneSignals, 1);
}

TEST(CliParser, WorkerErrorFailsTheRunOnce)
{
    CliParser parser({QStringLiteral("--verify")});
    int done = 0;
    QObject::connect(&parser, &CliParser::done, [&done] { ++done; });
    testing::internal::CaptureStderr();
    parser.showError(QStringLiteral("Flash failed."));
    parser.showError(QStringLiteral("Flash failed again."));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Flash failed.\nFlash failed again.\n");
    EXPECT_EQ(parser.exitCode(), 1);
    EXPECT_EQ(done, 1);
}

TEST(CliParser, SettingsOnlyRunSucceeds)
{
    const Outcome o = parse({QStringLiteral("--verify"), QStringLiteral("--address"), QStringLiteral("4096"),
                             QStringLiteral("--resettype"), QStringLiteral("2")});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.doneSignals, 1);
}

} // namespace
