/*
 * Turns text of unknown content and length into strings that messages, titles and cells can show.
 * Cutting rests on one shared rule for how much is kept, and the mark added after a cut gives the
 * length of the source text, not of the shortened or escaped result. The 8-bit form widens its
 * input, reuses the escaping for QString and narrows the result again. Nothing here keeps state
 * between calls.
 */
#include "util/displaytext.h"

#include <algorithm>

namespace util {

QString groupedNumber(qint64 n)
{
    // Digits in groups of three by a fixed rule, whatever the machine's locale.
    QString digits = QString::number(n < 0 ? -n : n);
    // Runs from the right, so an inserted comma never shifts a position still to come: 1234567
    // gets commas at 4, then 1, giving "1,234,567".
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

bool isEscapedForDisplay(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

namespace {

QString cutMark(qint64 length) { return QStringLiteral("... (%1 characters)").arg(groupedNumber(length)); }

// How many characters of the text a cut at maxCharacters keeps; a surrogate pair stays whole.
int keptLength(const QString &text, int maxCharacters)
{
    // A negative limit counts as 0, which leaves only the mark of a non-empty text.
    int kept = qMin(text.size(), qMax(0, maxCharacters));
    if (kept < text.size() && kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    return kept;
}

} // namespace

QString cutText(const QString &text, int maxCharacters)
{
    const int kept = keptLength(text, maxCharacters);
    return kept < text.size() ? text.left(kept) + cutMark(text.size()) : text;
}

QString displayText(const QString &text, int maxCharacters)
{
    // The limit counts source characters, so escapes can make the result longer: 200 characters of
    // U+0001 become 800.
    const int kept = keptLength(text, maxCharacters);
    QString out;
    out.reserve(kept + 16);
    for (int i = 0; i < kept; ++i) {
        const ushort u = text.at(i).unicode();
        if (!isEscapedForDisplay(u))
            out += text.at(i);
        else if (u == '\t')
            out += QLatin1String("\\t");
        else if (u == '\n')
            out += QLatin1String("\\n");
        else if (u == '\r')
            out += QLatin1String("\\r");
        else if (u < 0x100)
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
    }
    if (kept < text.size())
        out += cutMark(text.size());
    return out;
}

QString quotedText(const QString &text, int maxCharacters)
{
    return QLatin1Char('"') + displayText(text, maxCharacters) + QLatin1Char('"');
}

QString oneLine(const QString &text)
{
    const auto isBreak = [](ushort u) {
        return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
    };
    int i = 0;
    while (i < text.size() && !isBreak(text.at(i).unicode()))
        ++i;
    if (i == text.size())
        return text;
    QString out = text.left(i);
    out.reserve(text.size());
    for (; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        if (!isBreak(u)) {
            out += text.at(i);
            continue;
        }
        out += QChar(lineBreakMark);
        // CR LF yields one mark, but LF CR yields two.
        if (u == '\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
    }
    return out;
}

QString breakableText(const QString &text, int maxRun)
{
    QString out;
    out.reserve(text.size() + text.size() / std::max(1, maxRun));
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        // The break goes in before the character that exceeds the run, so nothing trails the text:
        // with maxRun 3, "abcdefg" splits as abc, def, g. A low surrogate waits, keeping its pair
        // whole.
        if (run > maxRun && !c.isLowSurrogate()) {
            out += QChar(0x200B);
            run = 1;
        }
        out += c;
    }
    return out;
}

std::string displayLatin1(const std::string &text, int maxCharacters)
{
    const std::size_t kept = std::min(text.size(), std::size_t(qMax(0, maxCharacters)));
    // Passing the kept length as the limit stops displayText from adding a mark with the shortened
    // length.
    QString shown = displayText(QString::fromLatin1(text.data(), int(kept)), int(kept));
    if (kept < text.size())
        shown += cutMark(qint64(text.size()));
    const QByteArray bytes = shown.toLatin1();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace util
