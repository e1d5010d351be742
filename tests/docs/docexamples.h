#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The command-line examples of the suite's Markdown documents, as a reader would type them.
namespace docexamples {

// What the docs test does with an example.
enum class Kind {
    Run,      // runs in the scratch folder and is checked
    Synopsis, // holds a placeholder such as <file> or [arguments]: a pattern, not a command
    Window,   // opens a window: needs a display (the walks drive the windows)
    Build,    // builds or runs the tests: the docs test itself runs inside these
};

struct Example
{
    int line = 0;    // first line of the example in its document
    QString command; // continuation lines joined, the trailing comment left on
    QString comment; // the trailing comment without "#"
    Kind kind = Kind::Run;
    int expectedExit = 0;        // "exits N" in the comment, else 0
    QStringList expectedOutputs; // each `prints "text"` (or prints `text`) of the comment
};

// The examples of a Markdown text, in order. Commands are the lines of code blocks: blocks indented
// four columns deeper than the text around them, and fenced blocks without a language or marked sh,
// bash, shell or console. A line ending in a backslash continues on the next; lines that hold only a
// comment are no examples. Inline code in the text is no example.
QVector<Example> extract(const QString &markdown);

// The kind of one command, from its first simple command after leading VAR=value assignments:
// - a placeholder <word> or [word] anywhere makes it a synopsis;
// - xvfb-run anywhere, zKDezuruvZovovover, zKCommander without arguments and zKRaduvore without
//   --generateCode (./run.sh with no program is zKRaduvore) open a window;
// - ./test.sh, cmake, ctest and scripts/... build or test.
Kind classify(const QString &command);

// The paths into the build that a command names as build/release/{bin,tests,bench}/<name>.
QStringList buildPaths(const QString &command);

} // namespace docexamples
