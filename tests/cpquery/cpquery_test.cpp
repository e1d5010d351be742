/*
 * Tests the tool's logic inside the test process, with both code page lookups replaced by
 * functions that return fixed numbers. The helper builds an argument vector, lets cpquery::run()
 * write into a temporary file and reads the text back. A table of argument lists checks which of
 * the two lookups is chosen, and the remaining tests cover an argument count of zero and the
 * number format.
 */
#include "cpquery/cpquery.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The two fakes return different numbers, so the printed text alone tells which lookup was used.
unsigned int fakeAnsi() { return 1111; }
unsigned int fakeOem() { return 2222; }

// Runs the tool's logic with the given arguments after the program name and returns what it printed.
std::string printed(const std::vector<const char *> &arguments, cpquery::CodePageQuery ansi = fakeAnsi,
                    cpquery::CodePageQuery oem = fakeOem, int *exitCode = nullptr)
{
    std::vector<const char *> argv{"cpquery"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // C ends argv with a null pointer that argc does not count, hence the size less one below: for
    // {"-oem"} the vector holds three entries and argc is 2.
    argv.push_back(nullptr);

    std::FILE *out = std::tmpfile();
    // The ASSERT macros return without a value and so cannot be used in a function that returns a
    // string; the check is followed by a plain return instead.
    EXPECT_NE(out, nullptr);
    if (!out)
        return std::string();
    const int code = cpquery::run(int(argv.size() - 1), argv.data(), ansi, oem, out);
    if (exitCode)
        *exitCode = code;
    // A stream must be repositioned between writing and reading, and the text starts at the
    // beginning.
    std::rewind(out);
    std::string text;
    for (int c; (c = std::fgetc(out)) != EOF;)
        text.push_back(char(c));
    std::fclose(out);
    return text;
}

struct ArgumentCase
{
    const char *what;
    std::vector<const char *> arguments;
    const char *expected;
};

// googletest finds this by argument-dependent lookup and names a failing row by its description.
void PrintTo(const ArgumentCase &c, std::ostream *os) { *os << c.what; }

class CpqueryArguments : public testing::TestWithParam<ArgumentCase>
{};

TEST_P(CpqueryArguments, PrintsTheAskedCodePage)
{
    // Starts at a value other than the expected 0, so an exit code that was never stored fails the
    // test.
    int exitCode = -1;
    EXPECT_EQ(printed(GetParam().arguments, fakeAnsi, fakeOem, &exitCode), GetParam().expected);
    EXPECT_EQ(exitCode, 0);
}

const char ansi[] = "1111\n";
const char oem[] = "2222\n";

// The OEM page is chosen when the first argument begins with exactly "-oem": "-oemcp" counts,
// while "-oe", "-OEM" and a later "-oem" do not. Test names may not contain blanks or dashes, so
// the rows are named by index, as in row0.
INSTANTIATE_TEST_SUITE_P(
    Table, CpqueryArguments,
    testing::Values(ArgumentCase{"no argument", {}, ansi}, ArgumentCase{"-oem", {"-oem"}, oem},
                    ArgumentCase{"-oem with letters after it", {"-oemcp"}, oem},
                    ArgumentCase{"-oem with a sign after it", {"-oem="}, oem},
                    ArgumentCase{"-oem with further arguments", {"-oem", "x", "--help"}, oem},
                    ArgumentCase{"-oem twice", {"-oem", "-oem"}, oem}, ArgumentCase{"upper case", {"-OEM"}, ansi},
                    ArgumentCase{"mixed case", {"-Oem"}, ansi},
                    ArgumentCase{"first three characters only", {"-oe"}, ansi},
                    ArgumentCase{"without the dash", {"oem"}, ansi}, ArgumentCase{"behind a slash", {"/oem"}, ansi},
                    ArgumentCase{"two dashes", {"--oem"}, ansi}, ArgumentCase{"leading blank", {" -oem"}, ansi},
                    ArgumentCase{"empty first argument", {""}, ansi}, ArgumentCase{"-oem second", {"x", "-oem"}, ansi},
                    ArgumentCase{"no help text", {"--help"}, ansi}, ArgumentCase{"a dash alone", {"-"}, ansi}),
    [](const testing::TestParamInfo<ArgumentCase> &paramInfo) { return "row" + std::to_string(paramInfo.index); });

TEST(Cpquery, WithoutEvenAProgramNameAsksForTheAnsiCodePage)
{
    // With a count of 0 the array holds just the null pointer, so reading argv[1] would go past
    // its end.
    const char *argv[] = {nullptr};
    std::FILE *out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(cpquery::run(0, argv, fakeAnsi, fakeOem, out), 0);
    std::rewind(out);
    char text[16] = {};
    EXPECT_NE(std::fgets(text, sizeof text, out), nullptr);
    std::fclose(out);
    EXPECT_STREQ(text, "1111\n");
}

unsigned int zero() { return 0; }
// Printed as a signed number this would come out as -1.
unsigned int largest() { return UINT_MAX; }
unsigned int utf8() { return 65001; }

TEST(Cpquery, PrintsTheNumberUnsignedAndInDecimal)
{
    EXPECT_EQ(printed({}, zero, fakeOem), "0\n");
    EXPECT_EQ(printed({"-oem"}, fakeAnsi, largest), "4294967295\n");
    EXPECT_EQ(printed({}, utf8, fakeOem), "65001\n");
}

} // namespace
