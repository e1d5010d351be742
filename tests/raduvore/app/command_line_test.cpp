// Reading the command line: the options record and the warnings, for the switches and their edge cases.

#include "raduvore/app/commandline.h"
#include "raduvore/app/startup.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

using chip_config::CommandLineOptions;
using chip_config::parseCommandLine;

namespace {

QStringList warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        warnings.append(message);
}

struct Case
{
    const char *name;
    std::vector<const char *> arguments; // after the program name
    const char *partName;
    const char *fileName;
    bool enableAll;
    bool generateCode;
    bool showStressTest;
    std::vector<const char *> warnings;
};

void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

class ParseCommandLine : public testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        warnings.clear();
        previous = qInstallMessageHandler(collectWarnings);
    }
    void TearDown() override { qInstallMessageHandler(previous); }

    QtMessageHandler previous = nullptr;
};

TEST_P(ParseCommandLine, FillsTheRecordAndWarns)
{
    const Case &c = GetParam();
    std::vector<std::string> storage{"zKRaduvore"};
    for (const char *argument : c.arguments)
        storage.emplace_back(argument);
    std::vector<char *> argv;
    for (std::string &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    CommandLineOptions options;
    parseCommandLine(options, int(storage.size()), argv.data());

    EXPECT_EQ(options.partName, QString::fromUtf8(c.partName));
    EXPECT_EQ(options.fileName, QString::fromUtf8(c.fileName));
    EXPECT_EQ(options.enableAll, c.enableAll);
    EXPECT_EQ(options.generateCode, c.generateCode);
    EXPECT_EQ(options.showStressTest, c.showStressTest);
    EXPECT_FALSE(options.quitAfterRun);
    QStringList expected;
    for (const char *w : c.warnings)
        expected.append(QString::fromUtf8(w));
    EXPECT_EQ(warnings, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseCommandLine,
    testing::Values(
        Case{"NoArguments", {}, "", "", false, false, false, {}},
        Case{"EveryFlag", {"--generateCode", "--showStressTest", "--enableAll"}, "", "", true, true, true, {}},
        Case{"BatchForPart",
             {"--part", "UVK32KP200F16", "--enableAll", "--generateCode"},
             "UVK32KP200F16",
             "",
             true,
             true,
             false,
             {}},
        Case{"BatchForFile", {"--load", "board.zdc", "--generateCode"}, "", "board.zdc", false, true, false, {}},
        Case{"PartAndFileBothKept", {"--load", "a.zdc", "--part", "P1"}, "P1", "a.zdc", false, false, false, {}},
        Case{"PartAsLastArgument",
             {"--generateCode", "--part"},
             "",
             "",
             false,
             true,
             false,
             {"Part name expected after --part"}},
        Case{"LoadAsLastArgument", {"--load"}, "", "", false, false, false, {"File name expected after --load"}},
        // Parsing ends at the missing value; nothing after it exists to be read.
        Case{"MissingValueEndsParsing",
             {"-x", "--part"},
             "",
             "",
             false,
             false,
             false,
             {"Unknown command line parameter: \"-x\"", "Part name expected after --part"}},
        Case{"LoadTakesTheNextSwitchAsItsValue",
             {"--load", "--part", "P1"},
             "",
             "--part",
             false,
             false,
             false,
             {"Unknown command line parameter: \"P1\""}},
        Case{"PartTakesADashedValue", {"--part", "--generateCode"}, "--generateCode", "", false, false, false, {}},
        Case{"UnknownArgumentsAreSkipped",
             {"-part", "P1", "--Part", "--enableAll", "", "--generateCode=1"},
             "",
             "",
             true,
             false,
             false,
             {"Unknown command line parameter: \"-part\"", "Unknown command line parameter: \"P1\"",
              "Unknown command line parameter: \"--Part\"", "Unknown command line parameter: \"\"",
              "Unknown command line parameter: \"--generateCode=1\""}},
        Case{"RepeatedValueReplaces",
             {"--part", "P1", "--load", "f1", "--part", "P2", "--load", "f2"},
             "P2",
             "f2",
             false,
             false,
             false,
             {}},
        Case{"RepeatedFlagStaysSet",
             {"--enableAll", "--enableAll", "--generateCode", "--generateCode"},
             "",
             "",
             true,
             true,
             false,
             {}},
        Case{"NonAsciiFileName", {"--load", "pl\xc3\xa4ne.zdc"}, "", "pl\xc3\xa4ne.zdc", false, false, false, {}}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(ParseArguments, WithoutASinkStaysSilent)
{
    warnings.clear();
    QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    CommandLineOptions options;
    chip_config::parseArguments(
        options, {QStringLiteral("-x"), QStringLiteral("--generateCode"), QStringLiteral("--part")}, nullptr);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(options.generateCode);
    EXPECT_TRUE(warnings.isEmpty());
}

} // namespace

namespace {

using chip_config::DisplayChoice;

// The environment variables the display check reads, saved and restored around each case.
class ChooseDisplay : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : names) {
            saved.push_back(qgetenv(name));
            wasSet.push_back(qEnvironmentVariableIsSet(name));
            qunsetenv(name);
        }
    }
    void TearDown() override
    {
        for (size_t i = 0; i < names.size(); ++i) {
            if (wasSet[i])
                qputenv(names[i], saved[i]);
            else
                qunsetenv(names[i]);
        }
    }

    static DisplayChoice choose(std::vector<const char *> arguments)
    {
        std::vector<std::string> storage{"zKRaduvore"};
        for (const char *argument : arguments)
            storage.emplace_back(argument);
        std::vector<char *> argv;
        for (std::string &s : storage)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        return chip_config::chooseDisplay(int(storage.size()), argv.data());
    }

    const std::vector<const char *> names{"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<QByteArray> saved;
    std::vector<bool> wasSet;
};

TEST_F(ChooseDisplay, BatchRunWithoutDisplayGetsOffscreen)
{
    EXPECT_EQ(choose({"--part", "P1", "--enableAll", "--generateCode"}), DisplayChoice::Offscreen);
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));
}

TEST_F(ChooseDisplay, WindowedRunWithoutDisplayHasNone)
{
    EXPECT_EQ(choose({}), DisplayChoice::Missing);
    EXPECT_EQ(choose({"--part", "P1"}), DisplayChoice::Missing);
    // Taken as the part name, so no batch run is asked for.
    EXPECT_EQ(choose({"--part", "--generateCode"}), DisplayChoice::Missing);
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
}

TEST_F(ChooseDisplay, ADisplayOrAChosenPlatformIsKept)
{
    qputenv("DISPLAY", ":7");
    EXPECT_EQ(choose({"--generateCode"}), DisplayChoice::Display);
    qunsetenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", "minimal");
    EXPECT_EQ(choose({}), DisplayChoice::Display);
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("minimal"));
    qunsetenv("QT_QPA_PLATFORM");
    EXPECT_EQ(choose({"-platform", "offscreen"}), DisplayChoice::Display);
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
}

} // namespace
