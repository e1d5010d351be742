/*
 * Turns Markdown text into a list of shell commands, each with what its trailing comment promises
 * and a kind that says how a test should treat it. The line scanner tracks fences and indentation
 * and hands each code line to a lambda that joins continuations; a finished command is then split
 * by a small shell-like tokenizer, which also feeds the classification. Scanner state lives in
 * locals of one call, and the only shared objects are constant patterns and names, so calls don't
 * affect one another.
 */
#include "docexamples.h"

#include <QRegularExpression>

namespace docexamples {

namespace {

// Counts blanks only: a tab ends the count, so a line indented by a tab measures 0.
int indentation(const QString &line)
{
    int n = 0;
    while (n < line.size() && line.at(n) == QLatin1Char(' '))
        ++n;
    return n;
}

// Where the text of a prose line starts: list items count their marker.
int textIndentation(const QString &line)
{
    // The match covers indent, marker and the blanks after it: "- a list item" gives 2, so code
    // below it must start at column 6 or deeper.
    static const QRegularExpression marker(QStringLiteral("^( *)([-*+]|[0-9]+[.)]) +"));
    const QRegularExpressionMatch m = marker.match(line);
    return m.hasMatch() ? m.capturedLength(0) : indentation(line);
}

bool isFence(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1String("```")) || trimmed.startsWith(QLatin1String("~~~"));
}

bool isShellFence(const QString &trimmed)
{
    const QString info = trimmed.mid(3).trimmed().toLower();
    return info.isEmpty() || info == QLatin1String("sh") || info == QLatin1String("bash") ||
           info == QLatin1String("shell") || info == QLatin1String("console");
}

// Splits a command line into its words as the shell would (quotes and backslashes), up to an unquoted
// comment, which goes to `comment`; `code` gets the text before it.
QStringList words(const QString &command, QString *comment = nullptr, QString *code = nullptr)
{
    QStringList result;
    QString word;
    // Kept apart from `word` because a quoted empty argument is a word too: `a '' b` gives three
    // words, the middle one empty.
    bool inWord = false;
    QChar quote;
    for (int i = 0; i < command.size(); ++i) {
        const QChar c = command.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else if (c == QLatin1Char('\\') && quote == QLatin1Char('"') && i + 1 < command.size())
                word += command.at(++i);
            else
                word += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            inWord = true;
        } else if (c == QLatin1Char('\\') && i + 1 < command.size()) {
            word += command.at(++i);
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                result << word;
            word.clear();
            inWord = false;
        } else if (c == QLatin1Char('#') && !inWord) {
            if (comment)
                *comment = command.mid(i + 1).trimmed();
            if (code)
                *code = command.left(i);
            return result;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        result << word;
    if (code)
        *code = command;
    return result;
}

// The words of the first simple command, without leading VAR=value assignments and `env`.
QStringList firstCommand(const QString &command)
{
    static const QRegularExpression assignment(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*="));
    QStringList result;
    for (const QString &word : words(command)) {
        // Operators are recognized only as words of their own; a semicolon stuck to a word is
        // handled below, so `cd x; ls` gives `cd` and `x`.
        if (word == QLatin1String("&&") || word == QLatin1String("||") || word == QLatin1String("|") ||
            word == QLatin1String(";"))
            break;
        // Only words before the program are skipped; once `result` holds the program, `A=1` is an
        // ordinary argument.
        if (result.isEmpty() && (assignment.match(word).hasMatch() || word == QLatin1String("env")))
            continue;
        if (word.endsWith(QLatin1Char(';'))) {
            result << word.chopped(1);
            break;
        }
        result << word;
    }
    return result;
}

Example makeExample(int line, const QString &command)
{
    Example example;
    example.line = line;
    example.command = command;
    words(command, &example.comment);
    example.kind = classify(command);
    static const QRegularExpression exits(QStringLiteral("\\bexits (\\d+)"));
    const QRegularExpressionMatch exit = exits.match(example.comment);
    if (exit.hasMatch())
        example.expectedExit = exit.captured(1).toInt();
    static const QRegularExpression prints(QStringLiteral("\\bprints (?:\"([^\"]*)\"|`([^`]*)`)"));
    for (auto it = prints.globalMatch(example.comment); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Group 1 starts at -1 when the backtick form matched. Testing the start rather than the
        // text keeps `prints ""` an empty expectation of the quoted form.
        example.expectedOutputs << (m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2));
    }
    return example;
}

} // namespace

QVector<Example> extract(const QString &markdown)
{
    QVector<Example> examples;
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    int textIndent = 0;
    // Starts true so that an indented block may open the document.
    bool previousBlank = true;
    bool inIndentedBlock = false;
    bool inFence = false;
    bool fenceHoldsCommands = false;
    QString pending; // a command continued with a backslash
    int pendingLine = 0;

    auto take = [&](int lineNumber, QString code) {
        code = code.trimmed();
        // Blank and comment lines are dropped only between commands; after a backslash they still
        // complete the pending one.
        if (pending.isEmpty() && (code.isEmpty() || code.startsWith(QLatin1Char('#'))))
            return;
        if (pending.isEmpty())
            pendingLine = lineNumber;
        if (code.endsWith(QLatin1Char('\\'))) {
            pending += code.chopped(1) + QLatin1Char(' ');
            return;
        }
        examples << makeExample(pendingLine, pending + code);
        pending.clear();
    };

    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (inFence) {
            if (isFence(trimmed))
                inFence = false;
            else if (fenceHoldsCommands)
                take(i + 1, line);
            continue;
        }
        if (isFence(trimmed)) {
            inFence = true;
            fenceHoldsCommands = isShellFence(trimmed);
            inIndentedBlock = false;
            continue;
        }
        if (trimmed.isEmpty()) {
            // `inIndentedBlock` stays as it is, so a blank line doesn't end a block.
            previousBlank = true;
            continue;
        }
        // Deep indentation right after prose is a wrapped line, not code, hence the need for a
        // blank line or an open block.
        const bool code = indentation(line) >= textIndent + 4 && (previousBlank || inIndentedBlock);
        if (code) {
            inIndentedBlock = true;
            take(i + 1, line);
        } else {
            inIndentedBlock = false;
            // Only prose moves the reference column; code lines leave it, so the whole block is
            // measured against the same text.
            textIndent = textIndentation(line);
        }
        previousBlank = false;
    }
    // Text that ends right after a backslash still yields its last command.
    if (!pending.isEmpty())
        examples << makeExample(pendingLine, pending);
    return examples;
}

Kind classify(const QString &command)
{
    // A placeholder stands alone between blanks, unquoted.
    static const QRegularExpression placeholder(
        QStringLiteral("(?:^|\\s)(?:<[A-Za-z][^<>]*>|\\[[A-Za-z][^\\[\\]]*\\])(?=\\s|$)"));
    // Placeholders are sought in the raw text before the comment. Quotes are still there, so
    // `'[probe]...'` doesn't match: a quote, not a blank, precedes the bracket.
    QString code;
    const QStringList all = words(command, nullptr, &code);
    if (placeholder.match(code).hasMatch())
        return Kind::Synopsis;
    // Looks at all words, since a wrapper can come first, as in `timeout 10 xvfb-run ...`.
    if (all.contains(QLatin1String("xvfb-run")))
        return Kind::Window;

    const QStringList first = firstCommand(command);
    if (first.isEmpty())
        return Kind::Run;
    const QString program = first.first();
    if (program == QLatin1String("./test.sh") || program == QLatin1String("cmake") ||
        program == QLatin1String("ctest") || program.startsWith(QLatin1String("scripts/")) ||
        program.startsWith(QLatin1String("./scripts/")))
        return Kind::Build;

    QString name;
    QStringList arguments = first.mid(1);
    if (program == QLatin1String("./run.sh")) {
        name = QStringLiteral("zKRaduvore");
        static const QStringList programs = {QStringLiteral("zKRaduvore"), QStringLiteral("zKCommander"),
                                             QStringLiteral("zKDezuruvZovovover"), QStringLiteral("cpquery")};
        // Taking the program name out leaves only its own arguments: `./run.sh zKCommander` ends
        // with none and opens a window, while `--kitinfo` after it makes a run.
        if (!arguments.isEmpty() && programs.contains(arguments.first()))
            name = arguments.takeFirst();
    } else {
        name = program.section(QLatin1Char('/'), -1);
    }
    if (name == QLatin1String("zKDezuruvZovovover"))
        return Kind::Window;
    if (name == QLatin1String("zKCommander") && arguments.isEmpty())
        return Kind::Window;
    if (name == QLatin1String("zKRaduvore") && !arguments.contains(QLatin1String("--generateCode")))
        return Kind::Window;
    return Kind::Run;
}

QStringList buildPaths(const QString &command)
{
    static const QRegularExpression path(
        QStringLiteral("(?:^|[\\s=])(build/release/(?:bin|tests|bench)/[A-Za-z0-9_.-]+)"));
    QStringList result;
    // Scans the whole command, comment included; group 1 drops the blank or "=" before the path.
    for (auto it = path.globalMatch(command); it.hasNext();)
        result << it.next().captured(1);
    return result;
}

} // namespace docexamples
