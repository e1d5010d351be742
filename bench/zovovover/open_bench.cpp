// Opening a large session in the estimator's window, offscreen: the time from the open call until the
// window shows the session with its 20000 states, and until the error box shows for a file whose one
// element carries 100000 attributes.
//   zovovover_open_bench [rounds] [states]

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/benchtiming.h"
#include "zovovover/ui/componentpanels.h"
#include "zovovover/widgets/mainwindow.h"
#include "zovovover/widgets/simulationmanager.h"

namespace {

using bench::Clock;

const QByteArray head = "<!DOCTYPE zKDezuruvML>\n<SaveData>\n <Version version=\"1\"/>\n"
                        " <SessionInfo familyName=\"Pellow\" sessionName=\"large\"/>\n"
                        " <Dezuruv parallel=\"1\" series=\"1\" type=\"CR2016\"/>\n";

// States as "Add state" makes them, in the energy mode with the most components, each with its
// high-frequency clock and a peripheral enabled.
QByteArray manyStates(int count)
{
    QByteArray text = head;
    for (int i = 0; i < count; ++i) {
        text += QStringLiteral(" <State energyMode=\"EM0\" useExternalCurrent=\"%1\" externalCurrent=\"0.0005\" "
                               "stateDuration=\"%2\" description=\"State %3\">\n"
                               "  <Component name=\"HFRCO\">\n   <Configuration enabled=\"true\"/>\n  </Component>\n"
                               "  <Component name=\"RTC\">\n   <Configuration enabled=\"true\"/>\n  </Component>\n"
                               " </State>\n")
                    .arg(i % 3 == 0 ? 1 : 0)
                    .arg(0.01 * (i % 7 + 1))
                    .arg(i + 1)
                    .toUtf8();
    }
    return text + "</SaveData>\n";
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
double refuseSession(MainWindow &window, const QString &path)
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
        box->close();
    });
    watch.start(0);
    window.openSessionFile(path);
    return shownAfter;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_PLATFORMTHEME", "");
    qInstallMessageHandler(bench::dropDebugMessages);
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    QTemporaryDir folder;
    const QString large = QDir(folder.path()).filePath(QStringLiteral("large.zkb"));
    const QString flood = QDir(folder.path()).filePath(QStringLiteral("flood.zkb"));
    const int states = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20000;
    if (!folder.isValid() || !writeFile(large, manyStates(states)) || !writeFile(flood, manyAttributes(100000))) {
        std::fprintf(stderr, "cannot write the session files\n");
        return 1;
    }

    installComponentPanels();
    MainWindow window;
    window.resize(1000, 800);
    window.show();
    QApplication::processEvents();

    std::vector<double> opened, refused;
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
    }
    std::printf("open %d states: %.0f ms\n", states, bench::median(opened));
    std::printf("open 100000 attributes: %.0f ms\n", bench::median(refused));
    return 0;
}
