// Prints the time the SWO page's console takes to append one poll's worth of text at the full SWO rate
// (875000 Hz, 10 bits per character: 87500 characters a second, 8750 per 100 ms poll, half of them
// packet headers: 4375 characters) while it already holds 1 MiB, and the repaint that follows.

#include "benchtiming.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/pages/swotab.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <cstdio>
#include <vector>

namespace {

constexpr int CharactersPerPoll = 4375;
constexpr int ConsoleBytes = 1 << 20;
constexpr int Rounds = 30;

// What a target typically prints: lines of varying length, some longer than the console's 60 columns.
QString pollText(int round)
{
    QString text;
    text.reserve(CharactersPerPoll);
    int line = 0;
    while (text.size() < CharactersPerPoll) {
        const QString piece =
            QStringLiteral("t=%1 ms adc=%2 state=RUNNING ").arg(round * 100 + line).arg((line * 37) % 4096);
        text += piece.repeated(1 + line % 3);
        text += QLatin1Char('\n');
        ++line;
    }
    text.truncate(CharactersPerPoll);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ConnectionManager connection;
    SWOTab page(&connection);
    page.resize(640, 480);
    page.show();
    auto *console = page.findChild<QPlainTextEdit *>();

    int round = 0;
    while (console->document()->characterCount() < ConsoleBytes)
        page.insertText(pollText(round++));
    QApplication::processEvents();

    std::vector<double> insert;
    std::vector<double> repaint;
    for (int i = 0; i < Rounds; ++i) {
        const QString text = pollText(round++);
        auto start = bench::Clock::now();
        page.insertText(text);
        insert.push_back(bench::millisecondsSince(start));
        start = bench::Clock::now();
        QApplication::processEvents();
        repaint.push_back(bench::millisecondsSince(start));
    }
    std::printf("SWO console: %d characters appended to a console of %d characters (%d rounds)\n", CharactersPerPoll,
                console->document()->characterCount(), Rounds);
    std::printf("  insertText: median %.2f ms, worst %.2f ms (poll period 100 ms)\n", bench::median(insert),
                *std::max_element(insert.begin(), insert.end()));
    std::printf("  repaint:    median %.2f ms, worst %.2f ms\n", bench::median(repaint),
                *std::max_element(repaint.begin(), repaint.end()));
    return 0;
}
