#pragma once

#include <QString>

#include <string>

namespace util {

// The longest text a message quotes from a file or a command line before it is cut.
constexpr int maxQuotedCharacters = 200;
// A file name is quoted whole up to the longest path the system takes.
constexpr int maxQuotedPathCharacters = 4096;

// Text from outside (a file, the command line, a kit) as a message shows it on a terminal or in a box:
// control characters (C0, DEL, C1) and the Unicode bidirectional controls (U+202A to U+202E, U+2066 to
// U+2069) become escapes (\t, \n, \r, \xHH, \uHHHH), so nothing quoted can act on a terminal or reorder
// what follows it; a text longer than `maxCharacters` keeps its first `maxCharacters` characters and
// gains "... (N characters)" with its whole length. The work is linear in what is kept.
QString displayText(const QString &text, int maxCharacters = maxQuotedCharacters);

// The text as displayText shows it, between double quotes.
QString quotedText(const QString &text, int maxCharacters = maxQuotedCharacters);

// 8-bit text from outside (a project or catalogue file's bytes, taken as Latin-1) as displayText shows it,
// in 8-bit again: what the configurator's messages quote. Only what is kept is converted, so the work does
// not grow with the length of a long text.
std::string displayLatin1(const std::string &text, int maxCharacters = maxQuotedCharacters);

// A message as it stands (line breaks kept, nothing escaped), cut like displayText when longer than
// `maxCharacters`: for boxes and streams that must not take a text of any length.
QString cutText(const QString &text, int maxCharacters);

// A count with its digits in groups of three: 5000000 as "5,000,000".
QString groupedNumber(qint64 n);

// True for a character displayText writes as an escape.
bool isEscapedForDisplay(char32_t c);

// The mark that stands for a line break in a text shown on one line.
constexpr char16_t lineBreakMark = 0x21B5;

// A name as a title, a tool tip or a list cell shows it on one line: each line break (CR LF, CR, LF,
// VT, FF, NEL, U+2028, U+2029) becomes lineBreakMark.
QString oneLine(const QString &text);

// The text with a place to break (a zero-width space) after every `maxRun` characters that stand without
// a blank between them: a word longer than a line would widen its cell or run past its box.
QString breakableText(const QString &text, int maxRun);

// The longest run of characters without a place to break that a message box shows: a box that lays out
// a longer one widens past its parent, or cuts the text at its edge.
constexpr int maxRunInMessageBox = 30;

} // namespace util
