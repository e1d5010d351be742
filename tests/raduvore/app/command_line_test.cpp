// Reading the command line: the options record and the warnings, for the switches and their edge cases.

#include "raduvore/app/commandline.h"
#include "util/filename.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

using chip_config::CommandLineOptions;
using chip_config::parseCommandLine;

namespace {

// A Qt message handler is a plain function without user data, so what it collects has to go into a
// variable at file level.
QStringList warnings;

// Messages of other types are swallowed while this handler is installed.
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        warnings.append(message);
}

// One command line with the whole record it should give. The warnings are compared as exact texts
// in their order, so an extra or missing one fails the row.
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
        // Kept so that TearDown can put it back; otherwise the messages of later tests would end
        // up in the list here.
        m_previous = qInstallMessageHandler(collectWarnings);
    }
    void TearDown() override { qInstallMessageHandler(m_previous); }

    QtMessageHandler m_previous = nullptr;
};

TEST_P(ParseCommandLine, FillsTheRecordAndWarns)
{
    const Case &c = GetParam();
    // The first entry stands for the program name, which the parser must not report as an unknown
    // parameter.
    std::vector<std::string> storage{"zKRaduvore"};
    for (const char *argument : c.arguments)
        storage.emplace_back(argument);
    // The pointers are collected only once storage is complete, because a growing vector moves its
    // strings and would leave earlier pointers dangling.
    std::vector<char *> argv;
    for (std::string &s : storage)
        argv.push_back(s.data());
    // The closing null pointer is not part of the count: for "--load" and "a.zdc" the parser gets
    // a count of 3 and an array of 4.
    argv.push_back(nullptr);

    CommandLineOptions options;
    parseCommandLine(options, int(storage.size()), argv.data());

    EXPECT_EQ(options.partName, QString::fromUtf8(c.partName));
    // The file name gives back the very bytes it was given as.
    EXPECT_EQ(util::fileNameBytes(options.fileName), QByteArray(c.fileName));
    EXPECT_EQ(options.enableAll, c.enableAll);
    EXPECT_EQ(options.generateCode, c.generateCode);
    EXPECT_EQ(options.showStressTest, c.showStressTest);
    // None of the switches in the table may set this one.
    EXPECT_FALSE(options.quitAfterRun);
    QStringList expected;
    for (const char *w : c.warnings)
        expected.append(QString::fromUtf8(w));
    EXPECT_EQ(warnings, expected);
}

// A switch that needs a value takes the next argument whatever it looks like. In "--load --part
// P1" the file name becomes "--part", and P1 is left over as unknown. Switches match as a whole
// and by case, so "--Part" and "--generateCode=1" are only warned about. An unknown argument does
// not stop the parsing: the --enableAll after it still counts. The last rows hold file names
// outside ASCII, one of them not valid UTF-8, which must survive the way through QString.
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
        Case{"NonAsciiFileName", {"--load", "pl\xc3\xa4ne.zdc"}, "", "pl\xc3\xa4ne.zdc", false, false, false, {}},
        Case{"FileNameThatIsNotUtf8",
             {"--load", "pl\xe4ne \xff.zdc", "--generateCode"},
             "",
             "pl\xe4ne \xff.zdc",
             false,
             true,
             false,
             {}}),
    [](const testing::TestParamInfo<Case> &paramInfo) { return std::string(paramInfo.param.name); });

// parseArguments takes the list without a program name, unlike parseCommandLine. The first
// argument is unknown and the last lacks its value, so both kinds of warning would arise;
// --generateCode between them shows that the parsing still does its work.
TEST(ParseArguments, WithoutASinkStaysSilent)
{
    // There is no fixture here, so the list may still hold warnings from a table row.
    warnings.clear();
    QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    CommandLineOptions options;
    chip_config::parseArguments(
        options, {QStringLiteral("-x"), QStringLiteral("--generateCode"), QStringLiteral("--part")}, nullptr);
    // Put back before the checks, so that the handler is no longer in place whatever they find.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(options.generateCode);
    EXPECT_TRUE(warnings.isEmpty());
}

} // namespace
