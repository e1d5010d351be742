// Opening a large session in the estimator's window, offscreen: the time from the open call until the
// window shows the session with its 20000 states, each with every clock and peripheral of its energy
// mode enabled, and until the error box shows for a file whose one element carries 100000 attributes.
// The first open runs in a fresh process of its own, which also reports its peak resident memory;
// the later rounds run in this process. Then the save of that session, and the open of the worst files
// within the reader's bounds, each in a fresh process: 64 MiB holding one description, 64 MiB that are
// almost all one comment, 50000 states of 39 components each (as many elements and attributes as
// a file may hold), and one state of almost two million components named with texts of one Qt hash.
// Then the refusal of Version values of up to 60 million digits: when the box shows, and its size.
// Last, 50000 states whose HFRCO frequencies are texts of 1100 characters that share one Qt hash (words,
// then numbers), against the same file with texts of distinct hashes: the open, and the refresh after one
// state is deleted, each file in a fresh process.
//   zovovover_open_bench [rounds] [states]
//   zovovover_open_bench --frequencies          (the frequency rows alone)
//   zovovover_open_bench --versions             (the rows of long Version values alone)

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <vector>

#include "bench/benchtiming.h"
#include "collidingnames.h"
#include "zovovover/model/sessionfile.h"
#include "zovovover/ui/componentpanels.h"
#include "zovovover/widgets/mainwindow.h"
#include "zovovover/widgets/simulationmanager.h"
#include "zovovover/widgets/statestrip.h"

namespace {

using bench::Clock;

const char firstOpenSwitch[] = "--first-open";
const char worstOpenSwitch[] = "--worst-open";
const char refreshSwitch[] = "--open-and-delete";
// Run the frequency rows, or the version rows, alone.
const char frequenciesSwitch[] = "--frequencies";
const char versionsSwitch[] = "--versions";

const QByteArray head = "<!DOCTYPE zKDezuruvML>\n<SaveData>\n <Version version=\"1\"/>\n"
                        " <SessionInfo familyName=\"Pellow\" sessionName=\"large\"/>\n"
                        " <Dezuruv parallel=\"1\" series=\"1\" type=\"CR2016\"/>\n";

// The clocks and peripherals of the Pellow energy mode EM0, as the program writes them.
QByteArray everyComponent()
{
    QByteArray text;
    for (const char *clock : {"LFRCO", "LFXO"})
        text +=
            QByteArray("  <Component name=\"") + clock + "\">\n   <Configuration enabled=\"true\"/>\n  </Component>\n";
    text += "  <Component name=\"HFRCO\">\n   <Configuration Frequency=\"14MHz\" enabled=\"true\"/>\n"
            "  </Component>\n";
    text += "  <Component name=\"HFXO\">\n   <Configuration Frequency=\"32MHz\" enabled=\"true\"/>\n"
            "  </Component>\n";
    for (const char *peripheral : {"I2C0",     "TIMER0", "TIMER1", "TIMER2", "USART0", "USART1", "USART2",  "UART0",
                                   "DMA",      "ADC",    "DAC",    "AES",    "RTC",    "LCD",    "LEUART0", "LEUART1",
                                   "LETIMER0", "PCNT0",  "PCNT1",  "PCNT2",  "ACMP0",  "ACMP1",  "VCMP"})
        text += QByteArray("  <Component name=\"") + peripheral +
                "\">\n   <Configuration enabled=\"true\"/>\n  </Component>\n";
    return text;
}

QByteArray manyStates(int count)
{
    const QByteArray components = everyComponent();
    QByteArray text = head;
    for (int i = 0; i < count; ++i) {
        text += QStringLiteral(" <State energyMode=\"EM0\" useExternalCurrent=\"%1\" externalCurrent=\"0.0005\" "
                               "stateDuration=\"%2\" description=\"State %3\">\n")
                    .arg(i % 3 == 0 ? 1 : 0)
                    .arg(0.01 * (i % 7 + 1))
                    .arg(i + 1)
                    .toUtf8();
        text += components + " </State>\n";
    }
    return text + "</SaveData>\n";
}

const QByteArray smallHead = "<!DOCTYPE zKDezuruvML>\n<SaveData>\n <Version/>\n"
                             " <SessionInfo familyName=\"Pellow\" sessionName=\"worst\"/>\n <Dezuruv/>\n";
const QByteArray tail = "</SaveData>\n";

// A file of exactly the size bound: the head, `before`, as many `filler` bytes as fit, `after`, the tail.
QByteArray filledFile(const QByteArray &before, char filler, const QByteArray &after)
{
    QByteArray text = smallHead + before;
    text.append(int(SessionFile::maxFileSize) - text.size() - after.size() - tail.size(), filler);
    return text + after + tail;
}

// 50000 states of 39 components each, four of them with 38: two million elements, and as many attributes
// as the bound allows.
QByteArray manyComponents()
{
    const QList<QByteArray> names = QByteArray("HFXO HFRCO LFXO LFRCO I2C0 TIMER0 TIMER1 TIMER2 USART0 USART1 USART2 "
                                               "UART0 DMA ADC DAC AES RTC LCD LEUART0 LEUART1 LETIMER0 PCNT0 PCNT1 "
                                               "PCNT2 ACMP0 ACMP1 VCMP")
                                        .split(' ');
    QByteArray text = smallHead;
    for (int state = 0; state < SessionFile::maxStates; ++state) {
        text += " <State>\n";
        for (int component = state < 4 ? 1 : 0; component < 39; ++component)
            text += "  <Component name=\"" + names[component % names.size()] + "\"/>\n";
        text += " </State>\n";
    }
    return text + tail;
}

// One state of 1999990 components named by turns with 4097 texts of 11 characters that Qt's string hash
// maps to one value: the reader's tables hash them under a key of their own. Empty where the processor
// gives Qt's hash no such texts.
QByteArray collidingComponents()
{
    const QStringList names = colliding::names(4097);
    if (names.isEmpty())
        return QByteArray();
    return smallHead + " <State>\n" + colliding::components(names, 1999990) + " </State>\n" + tail;
}

// The length of each frequency text, and where the texts differ: near their end, so that telling two apart
// reads them almost whole. The last 22 characters of a word, the 22 digits before the unit of a number.
const int frequencyLength = 1100;
const int varyingCharacters = 22;

// 50000 texts of 1100 characters: words out of "@A-Z[\]^_", which read as no number, or numbers of about
// 14 MHz, all of one Qt hash when `colliding`, else of distinct hashes. Empty where the processor gives
// Qt's hash no such texts.
QStringList frequencyTexts(bool numbers, bool colliding)
{
    const int count = SessionFile::maxStates;
    QString base(frequencyLength, QLatin1Char('@'));
    int first = frequencyLength - varyingCharacters;
    if (numbers) {
        const QString unit = QStringLiteral("Hz");
        base = QStringLiteral("14000000.");
        base += QString(frequencyLength - base.size() - unit.size(), QLatin1Char('0')) + unit;
        first = frequencyLength - unit.size() - varyingCharacters;
    }
    if (colliding) {
        QVector<int> positions;
        for (int i = 0; i < varyingCharacters; ++i)
            positions.append(first + i);
        // The low five bits of a word's character keep it within "@A-Z[\]^_"; the low three of a digit
        // keep it a digit from '0' to '7'.
        return colliding::texts(base, positions, numbers ? 3 : 5, count);
    }
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        QString varying = QString::number(i).rightJustified(varyingCharacters, QLatin1Char('0'));
        if (!numbers) {
            for (QChar &c : varying)
                c = QChar(c.unicode() - '0' + 'A');
        }
        texts.append(QString(base).replace(first, varyingCharacters, varying));
    }
    return texts;
}

// A session of one state for each text, whose enabled HFRCO has that text as its frequency.
QByteArray frequencyStates(const QStringList &texts)
{
    QByteArray text = smallHead;
    text.reserve(texts.size() * (frequencyLength + 100));
    for (const QString &frequency : texts)
        text += "<State><Component name=\"HFRCO\"><Configuration Frequency=\"" + frequency.toLatin1() +
                "\" enabled=\"true\"/></Component></State>\n";
    return text + tail;
}

QByteArray manyAttributes(int count)
{
    QByteArray text = head + " <State";
    for (int i = 0; i < count; ++i)
        text += " a" + QByteArray::number(i) + "=\"1\"";
    return text + "/>\n</SaveData>\n";
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A figure of this process's /proc status in MiB ("VmRSS", "VmHWM"); -1 when unknown.
double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1.0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1.0;
}

// The main window at the size the figures are taken at, shown.
std::unique_ptr<MainWindow> shownWindow()
{
    auto window = std::make_unique<MainWindow>();
    window->resize(1000, 800);
    window->show();
    QApplication::processEvents();
    return window;
}

// Milliseconds from the open call until the window has painted the opened session; -1 when it did not open.
double openSession(MainWindow &window, const QString &path, int states)
{
    const Clock::time_point start = Clock::now();
    if (!window.openSessionFile(path))
        return -1.0;
    QApplication::processEvents();
    window.repaint();
    const double milliseconds = bench::millisecondsSince(start);
    auto *session = window.findChild<SimulationManager *>();
    if (!session || session->m_stateModel->rowCount() != states + 1)
        return -1.0;
    return milliseconds;
}

// Milliseconds from the open call until the error box shows; -1 when none showed. A question about
// the open session is answered Discard.
double refuseSession(MainWindow &window, const QString &path, QSize *boxSize = nullptr)
{
    double shownAfter = -1.0;
    const Clock::time_point start = Clock::now();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (QAbstractButton *discard = box->button(QMessageBox::Discard)) {
            discard->click();
            return;
        }
        if (shownAfter < 0.0)
            shownAfter = bench::millisecondsSince(start);
        if (boxSize)
            *boxSize = box->size();
        box->close();
    });
    watch.start(0);
    window.openSessionFile(path);
    return shownAfter;
}

// The child's part: one open in this fresh process; prints the milliseconds, the peak resident
// memory, the resident memory just before the open and the resident memory once it is open.
int firstOpen(const QString &path, int states)
{
    const std::unique_ptr<MainWindow> shown = shownWindow();
    MainWindow &window = *shown;
    const double before = statusMiB("VmRSS");
    const double open = openSession(window, path, states);
    if (open < 0.0) {
        std::fprintf(stderr, "the large session did not open\n");
        return 1;
    }
    // What the open keeps, without the memory that the reading freed and the allocator still holds.
    malloc_trim(0);
    std::printf("%.1f %.1f %.1f %.1f\n", open, statusMiB("VmHWM"), before, statusMiB("VmRSS"));
    return 0;
}

// The child's part for a worst-case file: opens it in this fresh process and prints the milliseconds and
// the peak resident memory in MiB.
int worstOpen(const QString &path, int states)
{
    const std::unique_ptr<MainWindow> shown = shownWindow();
    MainWindow &window = *shown;
    const double open = openSession(window, path, states);
    if (open < 0.0) {
        std::fprintf(stderr, "%s did not open\n", qPrintable(path));
        return 1;
    }
    std::printf("%.1f %.1f\n", open, statusMiB("VmHWM"));
    return 0;
}

// The child's part for the frequency files: opens the file in this fresh process, then deletes the first
// state with the Delete key as a user would; prints the milliseconds of each.
int openAndDelete(const QString &path, int states)
{
    const std::unique_ptr<MainWindow> shown = shownWindow();
    MainWindow &window = *shown;
    const double open = openSession(window, path, states);
    auto *session = window.findChild<SimulationManager *>();
    if (open < 0.0 || !session) {
        std::fprintf(stderr, "%s did not open\n", qPrintable(path));
        return 1;
    }
    QApplication::processEvents();
    session->m_stateView->setCurrentIndex(session->m_stateModel->index(0, 0));
    const Clock::time_point start = Clock::now();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(session->m_stateView, &press);
    QApplication::processEvents();
    window.repaint();
    const double refresh = bench::millisecondsSince(start);
    if (session->m_stateModel->rowCount() != states) {
        std::fprintf(stderr, "no state was deleted\n");
        return 1;
    }
    std::printf("%.1f %.1f\n", open, refresh);
    return 0;
}

// Runs a switch of this program in a fresh process; its figures, or none when it failed.
QList<QByteArray> inFreshProcess(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    return child.readAllStandardOutput().trimmed().split(' ');
}

// The refusal of a Version value of 100000, a million and 60 million digits: milliseconds from the open
// call until the box shows, and the box's size; false when no box showed.
bool versionRows(const QString &folder)
{
    const std::unique_ptr<MainWindow> window = shownWindow();
    const QString path = QDir(folder).filePath(QStringLiteral("version.zkb"));
    for (const int digits : {100000, 1000000, 60000000}) {
        if (!writeFile(path, QByteArray(head).replace("version=\"1\"", "version=\"" + QByteArray(digits, '9') + '"') +
                                 tail)) {
            std::fprintf(stderr, "cannot write the file of %d digits\n", digits);
            return false;
        }
        QSize size;
        const double shown = refuseSession(*window, path, &size);
        if (shown < 0.0) {
            std::fprintf(stderr, "the Version of %d digits showed no box\n", digits);
            return false;
        }
        std::printf("refuse a Version of %d digits: box after %.0f ms, %d x %d pixels\n", digits, shown, size.width(),
                    size.height());
    }
    return true;
}

// Frequency texts of one Qt hash against the same file with texts of distinct hashes, words and numbers,
// each file opened in a fresh process; false when one did not open.
bool frequencyRows(const QString &folder)
{
    for (const bool numbers : {false, true}) {
        for (const bool colliding : {true, false}) {
            const QString name = QStringLiteral("%1 frequency texts of %2 characters %3")
                                     .arg(numbers ? QStringLiteral("number") : QStringLiteral("word"))
                                     .arg(frequencyLength)
                                     .arg(colliding ? QStringLiteral("of one Qt hash") : QStringLiteral("of distinct hashes"));
            const QStringList texts = frequencyTexts(numbers, colliding);
            if (texts.isEmpty()) {
                std::printf("%s: no such texts on this processor\n", qPrintable(name));
                continue;
            }
            const QByteArray text = frequencyStates(texts);
            const QString path = QDir(folder).filePath(QStringLiteral("frequencies.zkb"));
            if (text.size() > SessionFile::maxFileSize || !writeFile(path, text)) {
                std::fprintf(stderr, "cannot write the file of %s\n", qPrintable(name));
                return false;
            }
            const QList<QByteArray> figures =
                inFreshProcess({QString::fromLatin1(refreshSwitch), path, QString::number(texts.size())});
            if (figures.size() != 2) {
                std::fprintf(stderr, "the file of %s did not open\n", qPrintable(name));
                return false;
            }
            std::printf("%d states, %s: open %.0f ms, refresh after a delete %.0f ms\n", int(texts.size()),
                        qPrintable(name), figures[0].toDouble(), figures[1].toDouble());
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_PLATFORMTHEME", "");
    qInstallMessageHandler(bench::dropDebugMessages);
    QApplication application(argc, argv);
    installComponentPanels();
    if (argc == 4 && std::strcmp(argv[1], firstOpenSwitch) == 0)
        return firstOpen(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], worstOpenSwitch) == 0)
        return worstOpen(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], refreshSwitch) == 0)
        return openAndDelete(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));

    if (argc == 2 && std::strcmp(argv[1], frequenciesSwitch) == 0) {
        QTemporaryDir folder;
        return folder.isValid() && frequencyRows(folder.path()) ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], versionsSwitch) == 0) {
        QTemporaryDir folder;
        return folder.isValid() && versionRows(folder.path()) ? 0 : 1;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int states = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20000;
    QTemporaryDir folder;
    const QString large = QDir(folder.path()).filePath(QStringLiteral("large.zkb"));
    const QString flood = QDir(folder.path()).filePath(QStringLiteral("flood.zkb"));
    if (!folder.isValid() || !writeFile(large, manyStates(states)) || !writeFile(flood, manyAttributes(100000))) {
        std::fprintf(stderr, "cannot write the session files\n");
        return 1;
    }

    const QList<QByteArray> first =
        inFreshProcess({QString::fromLatin1(firstOpenSwitch), large, QString::number(states)});
    if (first.size() != 4) {
        std::fprintf(stderr, "the first open in a fresh process failed\n");
        return 1;
    }

    const std::unique_ptr<MainWindow> shown = shownWindow();
    MainWindow &window = *shown;

    std::vector<double> opened, refused, saved;
    for (int round = 0; round < rounds; ++round) {
        // Each figure starts from an empty window: the refused file drops the session of the round
        // before (after the question, answered Discard), and is then timed with no session open.
        if (round > 0)
            refuseSession(window, flood);
        const double refuse = refuseSession(window, flood);
        if (refuse < 0.0) {
            std::fprintf(stderr, "the attribute flood showed no error\n");
            return 1;
        }
        refused.push_back(refuse);
        const double open = openSession(window, large, states);
        if (open < 0.0) {
            std::fprintf(stderr, "the large session did not open\n");
            return 1;
        }
        opened.push_back(open);
        auto *session = window.findChild<SimulationManager *>();
        const QString copy = QDir(folder.path()).filePath(QStringLiteral("saved.zkb"));
        const Clock::time_point start = Clock::now();
        if (!session || !session->saveToFile(copy)) {
            std::fprintf(stderr, "the large session was not saved\n");
            return 1;
        }
        saved.push_back(bench::millisecondsSince(start));
    }
    const double peak = first[1].toDouble();
    const double before = first[2].toDouble();
    std::printf("first open %d states: %.0f ms\n", states, first[0].toDouble());
    std::printf("open %d states: %.0f ms (median of %d later rounds)\n", states, bench::median(opened), rounds);
    std::printf("peak memory %d states: %.0f MiB\n", states, peak);
    std::printf("memory per state: %.1f KiB at the peak, %.1f KiB once open (less the window's before the open)\n",
                (peak - before) * 1024.0 / states, (first[3].toDouble() - before) * 1024.0 / states);
    std::printf("open 100000 attributes: %.0f ms\n", bench::median(refused));
    std::printf("save %d states: %.0f ms\n", states, bench::median(saved));

    // The worst files within the bounds, each opened in a fresh process.
    const struct
    {
        const char *name;
        QByteArray text;
        int states;
    } worst[] = {
        {"one description", filledFile(" <State description=\"", 'A', "\"/>\n"), 1},
        {"one comment", filledFile("<!--", 'c', "-->\n"), 0},
        {"50000 states of 39 components", manyComponents(), SessionFile::maxStates},
        {"1999990 components of 4097 names of one Qt hash", collidingComponents(), 1},
    };
    double worstMs = 0.0;
    double worstMiB = 0.0;
    for (const auto &file : worst) {
        const QString path = QDir(folder.path()).filePath(QStringLiteral("worst.zkb"));
        if (file.text.isEmpty()) {
            std::printf("open %s: no such names on this processor\n", file.name);
            continue;
        }
        if (file.text.size() > SessionFile::maxFileSize || !writeFile(path, file.text)) {
            std::fprintf(stderr, "cannot write the file of %s\n", file.name);
            return 1;
        }
        const QList<QByteArray> figures =
            inFreshProcess({QString::fromLatin1(worstOpenSwitch), path, QString::number(file.states)});
        if (figures.size() != 2) {
            std::fprintf(stderr, "the file of %s did not open\n", file.name);
            return 1;
        }
        std::printf("open %s (%.1f MiB): %.0f ms, %.0f MiB\n", file.name, file.text.size() / 1048576.0,
                    figures[0].toDouble(), figures[1].toDouble());
        worstMs = std::max(worstMs, figures[0].toDouble());
        worstMiB = std::max(worstMiB, figures[1].toDouble());
    }
    std::printf("worst case open: %.0f ms, %.0f MiB\n", worstMs, worstMiB);

    return versionRows(folder.path()) && frequencyRows(folder.path()) ? 0 : 1;
}
