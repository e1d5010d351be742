// Text from outside as messages quote it: escapes for what acts on a terminal or reorders text, and a cut
// that names the whole length.

#include "util/displaytext.h"

#include <gtest/gtest.h>

namespace {

struct DisplayCase
{
    // Only printed, through PrintTo: the table passes no name generator, so the tests are numbered
    // and these names may hold spaces.
    const char *name;
    QString text;
    // Counts UTF-16 units of the text before escaping, so the shown text can be longer than this
    // even without the length note.
    int maxCharacters;
    QString shown;
};

void PrintTo(const DisplayCase &c, std::ostream *out) { *out << c.name; }

class DisplayTextTest : public ::testing::TestWithParam<DisplayCase>
{
};

TEST_P(DisplayTextTest, ShowsTheTextSafely)
{
    const DisplayCase &c = GetParam();
    EXPECT_EQ(util::displayText(c.text, c.maxCharacters), c.shown);
}

// Starts terminal control sequences: with it "]0;" sets a window title and "[2J" clears the
// screen.
const QString esc(QChar(0x1B));

// The limit is inclusive, so 5 characters at limit 5 get no note. The emoji takes two units: at
// limit 3 the cut would fall between them, so only "ab" is kept, while the note counts 2 + 2 + 2 =
// 6. 0x2029 and 0x206A lie just outside the escaped ranges 0x202A to 0x202E and 0x2066 to 0x2069,
// and guard their ends. Codes up to 0xFF are shown with two hex digits, higher ones with four.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayTextTest,
    ::testing::Values(
        DisplayCase{"plain", QStringLiteral("USART1 baudrate"), 200, QStringLiteral("USART1 baudrate")},
        DisplayCase{"terminal title and clear",
                    esc + QStringLiteral("]0;PWNED") + QChar(0x07) + esc + QStringLiteral("[2J"), 200,
                    QStringLiteral("\\x1b]0;PWNED\\x07\\x1b[2J")},
        DisplayCase{"tab, line ends, NUL and DEL",
                    QStringLiteral("a\tb\nc\rd") + QChar(0) + QChar(0x7F), 200,
                    QStringLiteral("a\\tb\\nc\\rd\\x00\\x7f")},
        DisplayCase{"C1 control", QStringLiteral("x") + QChar(0x9B) + QStringLiteral("y"), 200,
                    QStringLiteral("x\\x9by")},
        DisplayCase{"bidirectional overrides and isolates",
                    QChar(0x202A) + QStringLiteral("a") + QChar(0x202E) + QStringLiteral("b") + QChar(0x2066) +
                        QChar(0x2069),
                    200, QStringLiteral("\\u202aa\\u202eb\\u2066\\u2069")},
        DisplayCase{"marks next to the controls stay", QString(QChar(0x2029)) + QChar(0x200F) + QChar(0x206A) +
                                                           QStringLiteral("µ"),
                    200, QString(QChar(0x2029)) + QChar(0x200F) + QChar(0x206A) + QStringLiteral("µ")},
        DisplayCase{"exactly at the limit", QString(5, QLatin1Char('k')), 5, QStringLiteral("kkkkk")},
        DisplayCase{"long value cut with its length", QString(5000000, QLatin1Char('k')), 3,
                    QStringLiteral("kkk... (5,000,000 characters)")},
        DisplayCase{"a pair is not split at the cut",
                    QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("cd"), 3,
                    QStringLiteral("ab... (6 characters)")},
        DisplayCase{"only the kept part is escaped", QString(3, QChar(0x1B)) + QString(997, QLatin1Char('x')), 2,
                    QStringLiteral("\\x1b\\x1b... (1,000 characters)")}));

TEST(OneLine, LineBreaksBecomeMarks)
{
    const QString mark(QChar(0x21B5));
    // CR followed by LF gives one mark, but two LFs give two. The literals are split after \x0b
    // and \x0c because a hex escape takes in every hex digit that follows, and would swallow the
    // "f" of the next word.
    const struct
    {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("one line"), QStringLiteral("one line")},
        {QStringLiteral("a\nb\rc\r\nd"), "a" + mark + "b" + mark + "c" + mark + "d"},
        {QStringLiteral("\n\n"), mark + mark},
        {QStringLiteral("v\x0b" "f\x0c" "n") + QChar(0x85) + QStringLiteral("l") + QChar(0x2028) + QStringLiteral("p") +
             QChar(0x2029),
         "v" + mark + "f" + mark + "n" + mark + "l" + mark + "p" + mark},
        {QStringLiteral("tab\tstays"), QStringLiteral("tab\tstays")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(util::oneLine(c.text), c.shown) << qPrintable(c.text);
}

TEST(BreakableText, PlacesToBreakWithinLongRuns)
{
    // The zero-width space is invisible but lets a line wrap at its place.
    const QString zw(QChar(0x200B));
    const QString pair = QString::fromUcs4(U"\U0001F600");
    // A run ends at a space and counting starts anew: "abc" fills the limit of 3 without a break,
    // and "defg" gets one after "def". No break is added where a run ends exactly at the limit, as
    // with "short" at 5. In the last row the third unit is the first half of the pair, so the
    // break comes after four units.
    const struct
    {
        QString text;
        int maxRun;
        QString shown;
    } cases[] = {
        {QStringLiteral("short words stay"), 5, QStringLiteral("short words stay")},
        {QStringLiteral("abcdefgh"), 3, "abc" + zw + "def" + zw + "gh"},
        {QStringLiteral("abc defg"), 3, "abc def" + zw + "g"},
        // A pair is not split: the place moves after it.
        {"ab" + pair + "c", 3, "ab" + pair + zw + "c"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(util::breakableText(c.text, c.maxRun), c.shown) << qPrintable(c.text);
}

TEST(DisplayLatin1Text, EscapesAndCutsEightBitText)
{
    EXPECT_EQ(util::displayLatin1("115200; }\nvoid evil(void)"), "115200; }\\nvoid evil(void)");
    // The printable byte 0xb5 passes through unchanged, while 0x9b is a C1 control and is escaped.
    EXPECT_EQ(util::displayLatin1("\xb5s\x9b", 200), "\xb5s\\x9b");
    EXPECT_EQ(util::displayLatin1(std::string(1000000, 'P'), 4), "PPPP... (1,000,000 characters)");
}

TEST(CutText, KeepsLineBreaksAndCutsWithTheLength)
{
    EXPECT_EQ(util::cutText(QStringLiteral("one\ntwo"), 10), QStringLiteral("one\ntwo"));
    // Unlike in displayText the line break stays as it is, and it counts as one character: "one",
    // the break and "t" make 5 of the 7.
    EXPECT_EQ(util::cutText(QStringLiteral("one\ntwo"), 5), QStringLiteral("one\nt... (7 characters)"));
}

TEST(GroupedNumber, GroupsDigitsInThrees)
{
    EXPECT_EQ(util::groupedNumber(0), QStringLiteral("0"));
    EXPECT_EQ(util::groupedNumber(999), QStringLiteral("999"));
    EXPECT_EQ(util::groupedNumber(1000), QStringLiteral("1,000"));
    EXPECT_EQ(util::groupedNumber(60000000), QStringLiteral("60,000,000"));
    // The sign is not part of a group, so no comma may follow it.
    EXPECT_EQ(util::groupedNumber(-1234567), QStringLiteral("-1,234,567"));
}

} // namespace
