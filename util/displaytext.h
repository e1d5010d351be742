#pragma once

#include <QString>

#include <string>

namespace util {

// The longest text a message quotes from a file or a command line before it is cut.
constexpr int maxQuotedCharacters = 200;

// Text from outside (a file, the command line, a kit) as a message shows it on a terminal or in a box:
// control characters (C0, DEL, C1) and the Unicode bidirectional controls (U+202A to U+202E, U+2066 to
// U+2069) become escapes (\t, \n, \r, \xHH, \uHHHH), so nothing quoted can act on a terminal or reorder
// what follows it; a text longer than `maxCharacters` keeps its first `maxCharacters` characters and
// gains "... (N characters)" with its whole length. The work is linear in what is kept.
QString displayText(const QString &text, int maxCharacters = maxQuotedCharacters);

// displayText for 8-bit Latin-1 text (the configurator's names and stored values), as 8-bit text; only what is
// kept is converted, so the work does not grow with the length of a long text.
std::string displayLatin1Text(const std::string &text, int maxCharacters = maxQuotedCharacters);

// A message as it stands (line breaks kept, nothing escaped), cut like displayText when longer than
// `maxCharacters`: for boxes and streams that must not take a text of any length.
QString cutText(const QString &text, int maxCharacters);

// A count with its digits in groups of three: 5000000 as "5,000,000".
QString groupedNumber(qint64 n);

// True for a character displayText writes as an escape.
bool isEscapedForDisplay(char32_t c);

} // namespace util
