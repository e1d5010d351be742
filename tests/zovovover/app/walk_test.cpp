// The estimator as a new user meets it, under Xvfb: the empty workspace, the demo, a state's editor
// with its pop-up, a simulation to its end, saving, closing, reopening, a damaged file, the wheel over
// the battery setup and the state editor, and quitting with the session open (Cancel, then Discard).
// The screenshots go to <pictures>/walks/estimator/.
#include <gtest/gtest.h>

#include "application.h"
#include "walk.h"
#include "zovovover/model/sessionfile.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

const testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

// A window without a title of its own (the main window, the state editor, a pop-up) shows the program's name.
const QString programTitle = QStringLiteral("^zKDezuruvZovovover$");

// Places in the windows, in their own coordinates, as the fonts of the walk's display lay them out.
const QPoint startSimulationButton(129, 42); // the play button of the second tool bar
const QPoint demoEntry(113, 112);            // "GlucoseMeter" in the demo chooser
const QPoint measurementIcon(274, 157);      // the third state of the demo's strip
const QPoint hfxoPopupButton(292, 217);      // the pop-up button of the HFXO box in the state editor
const QPoint discardButton(230, 69);         // "Discard" in the close question
const QPoint cellType(232, 567);             // "Cell type" of the demo session's battery setup
const QPoint numberOfParallels(225, 598);    // "Number of parallels" below it
const QPoint energyMode(204, 114);           // "Energy Mode" in the state editor
const QPoint durationSlider(577, 91);        // the handle of the state editor's duration slider
// The "Cells in series" editor of the demo session scrolled to its end, in a main window 574 pixels high.
const QPoint cellsInSeries(223, 522);

// Pixels of `area` whose colour differs by more than a gradient could from the pixel `step` to the right.
int sharpEdges(const QImage &screen, const QRect &area, int step = 4)
{
    int edges = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x + step <= area.right(); ++x) {
            const QColor a = screen.pixelColor(x, y);
            const QColor b = screen.pixelColor(x + step, y);
            const int difference =
                std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
            if (difference > 40)
                ++edges;
        }
    }
    return edges;
}

class EstimatorWalk : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(zktest::walkUnavailableReason(), QString());
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(QDir().mkpath(folder()));
    }

    QString folder() const { return m_home.filePath(QStringLiteral("sessions")); }

    // A home of the program's own, its settings in it.
    QMap<QString, QString> environment() const
    {
        return {{QStringLiteral("HOME"), m_home.path()},
                {QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config"))},
                {QStringLiteral("XDG_RUNTIME_DIR"), QString()}};
    }
    QString shot(const QString &name) { return zktest::saveScreenshot(QStringLiteral("walks/estimator/") + name); }

    // Opens a menu by its mnemonic and picks an entry by its own key (or the keys given).
    void menu(WId window, const QString &menuKey, const QStringList &entryKeys)
    {
        m_program.focus(window);
        m_program.key(QStringLiteral("alt+") + menuKey);
        for (const QString &key : entryKeys)
            m_program.key(key);
    }

    // File > Open, with the path typed into Qt's own file dialog and Return.
    void openFile(WId window, const QString &path)
    {
        menu(window, QStringLiteral("f"), {QStringLiteral("o")});
        const WId dialog = m_program.waitForWindow(QStringLiteral("^Open Session$"));
        ASSERT_NE(dialog, WId(0)) << m_program.log();
        m_program.type(path);
        m_program.key(QStringLiteral("Return"));
    }

    // Help > Demo mode: the glucose meter, started. Checks the chooser's frame against `area` when given.
    void startDemo(WId main, const QRect &area = QRect())
    {
        menu(main, QStringLiteral("h"), {QStringLiteral("d")});
        const WId demos = m_program.waitForWindow(QStringLiteral("^quillon Dezuruv Zovovover Demo Mode$"));
        ASSERT_NE(demos, WId(0)) << m_program.log();
        if (!area.isEmpty()) {
            ASSERT_TRUE(zktest::waitForStillScreen(500, 20000));
            EXPECT_TRUE(area.contains(m_program.frameGeometry(demos)));
        }
        const QSize demoSize = m_program.geometry(demos).size();
        m_program.click(demos, demoEntry);
        m_program.click(demos, QPoint(demoSize.width() - 51, demoSize.height() - 24)); // "Start"
        ASSERT_TRUE(m_program.waitForNoWindow(QStringLiteral("Demo Mode")));
        ASSERT_TRUE(zktest::waitForStillScreen(500, 20000));
    }

    // Waits until the program's windows without a title of their own are `expected` (in any order).
    bool windowsBecome(QList<WId> expected)
    {
        std::sort(expected.begin(), expected.end());
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            QList<WId> shown = m_program.windows(programTitle);
            std::sort(shown.begin(), shown.end());
            if (shown == expected)
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    QTemporaryDir m_home;
    zktest::WalkProgram m_program{QStringLiteral(ZKDEZURUVZOVOVOVER)};
};

TEST_F(EstimatorWalk, DemoSimulateSaveCloseReopenDamagedQuit)
{
    ASSERT_TRUE(m_program.start(environment())) << m_program.log();

    // 1. The empty workspace: the logo over the gradient.
    const WId main = m_program.waitForWindow(programTitle);
    ASSERT_NE(main, WId(0)) << m_program.log();
    const QRect frame = m_program.geometry(main);
    EXPECT_GE(frame.width(), 550);
    EXPECT_GE(frame.height(), 650);
    ASSERT_TRUE(zktest::waitForStillScreen(500, 20000));
    const QImage empty = zktest::grabScreen();
    shot(QStringLiteral("1-empty-workspace"));
    // The logo sits in the middle of the workspace below the tool bars; the gradient alone has no edges.
    const QRect workspace(frame.left(), frame.top() + 70, frame.width(), frame.height() - 70);
    const QRect logo(workspace.center() - QPoint(150, 40), QSize(300, 80));
    EXPECT_GT(sharpEdges(empty, logo), 200);
    EXPECT_EQ(sharpEdges(empty, QRect(workspace.left() + 10, workspace.bottom() - 110, 200, 100)), 0);
    EXPECT_EQ(sharpEdges(empty, QRect(workspace.right() - 210, workspace.top() + 10, 200, 100)), 0);

    // 2. Help > Demo mode: choose the glucose meter and start it.
    menu(main, QStringLiteral("h"), {QStringLiteral("d")});
    const WId demos = m_program.waitForWindow(QStringLiteral("^quillon Dezuruv Zovovover Demo Mode$"));
    ASSERT_NE(demos, WId(0)) << m_program.log();
    const QRect demoFrame = m_program.geometry(demos);
    m_program.click(demos, demoEntry);
    m_program.click(demos, QPoint(demoFrame.width() - 51, demoFrame.height() - 24)); // "Start"
    ASSERT_TRUE(m_program.waitForNoWindow(QStringLiteral("Demo Mode")));
    ASSERT_TRUE(zktest::waitForStillScreen(500, 20000, frame));
    shot(QStringLiteral("2-demo-session"));

    // 3. The Measurement state's editor and its HFXO pop-up.
    m_program.click(main, measurementIcon, 2);
    const WId editor = m_program.waitForWindow(programTitle, 20000, {main});
    ASSERT_NE(editor, WId(0)) << m_program.log();
    m_program.click(editor, hfxoPopupButton);
    const WId popup = m_program.waitForWindow(programTitle, 10000, {main, editor});
    EXPECT_NE(popup, WId(0)) << m_program.log();
    shot(QStringLiteral("3-editor-with-popup"));
    m_program.key(QStringLiteral("Escape"));
    EXPECT_TRUE(windowsBecome(QList<WId>{main, editor}));
    const QRect editorFrame = m_program.geometry(editor);
    m_program.click(editor, QPoint(editorFrame.width() - 52, editorFrame.height() - 24)); // "Close"
    EXPECT_TRUE(windowsBecome(QList<WId>{main}));

    // 4. Start Simulation from the tool bar; the report stops changing once the final data is drawn.
    m_program.click(main, startSimulationButton);
    ASSERT_TRUE(zktest::waitForStillScreen(3000, 240000, frame));
    shot(QStringLiteral("4-finished-report"));

    // 5. File > Save of the unnamed demo asks for a name in Qt's own file dialog.
    const QString saved = QDir(folder()).filePath(QStringLiteral("walk.zkb"));
    menu(main, QStringLiteral("f"), {QStringLiteral("s")});
    const WId saveDialog = m_program.waitForWindow(QStringLiteral("^Save Session$"));
    ASSERT_NE(saveDialog, WId(0)) << m_program.log();
    m_program.type(saved);
    shot(QStringLiteral("5-save-dialog"));
    m_program.key(QStringLiteral("Return"));
    ASSERT_TRUE(m_program.waitForNoWindow(QStringLiteral("^Save Session$")));
    EXPECT_TRUE(QFile::exists(saved));

    // 6. File > Close asks whether to save; Discard closes the session and its report.
    menu(main, QStringLiteral("f"), {QStringLiteral("c")});
    const WId question = m_program.waitForWindow(QStringLiteral("^quillon Dezuruv Zovovover$"));
    ASSERT_NE(question, WId(0)) << m_program.log();
    shot(QStringLiteral("6-close-question"));
    m_program.click(question, discardButton);
    ASSERT_TRUE(m_program.waitForNoWindow(QStringLiteral("^quillon Dezuruv Zovovover$")));
    ASSERT_TRUE(zktest::waitForStillScreen(500, 20000, frame));
    // The workspace is empty again: the logo shows where the session was.
    EXPECT_GT(sharpEdges(zktest::grabScreen(), logo), 200);

    // 7. File > Open the saved file.
    ASSERT_NO_FATAL_FAILURE(openFile(main, saved));
    ASSERT_TRUE(m_program.waitForNoWindow(QStringLiteral("^Open Session$")));
    ASSERT_TRUE(zktest::waitForStillScreen(500, 20000, frame));
    shot(QStringLiteral("7-reopened-session"));

    // 8. File > Open a file cut off after the battery setup: the open session goes (Discard) and the
    // error box says why, under its first line.
    const QString damaged = QDir(folder()).filePath(QStringLiteral("damaged.zkb"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE zKDezuruvML>\n<SaveData>\n <Version version=\"1\"/>\n"
                   " <SessionInfo familyName=\"Pellow\" sessionName=\"cut\"/>\n"
                   " <Dezuruv parallel=\"1\" series=\"1\" type=\"CR2016\"/>\n");
    }
    ASSERT_NO_FATAL_FAILURE(openFile(main, damaged));
    const WId dropQuestion = m_program.waitForWindow(QStringLiteral("^quillon Dezuruv Zovovover$"));
    ASSERT_NE(dropQuestion, WId(0)) << m_program.log();
    m_program.click(dropQuestion, discardButton);
    const WId refused = m_program.waitForWindow(QStringLiteral("^quillon Dezuruv Zovovover$"), 30000, {dropQuestion});
    ASSERT_NE(refused, WId(0)) << m_program.log();
    ASSERT_TRUE(zktest::waitForStillScreen(500, 20000));
    shot(QStringLiteral("8-damaged-file"));
    // The box stands over the workspace, wide enough for its two lines (the offscreen tests check their text).
    EXPECT_GT(m_program.geometry(refused).width(), 300);
    m_program.focus(refused);
    m_program.key(QStringLiteral("Return"));
    ASSERT_TRUE(m_program.waitForNoWindow(QStringLiteral("^quillon Dezuruv Zovovover$")));

    // 9. File > Open the saved file again; no session is open, so nothing is asked.
    ASSERT_NO_FATAL_FAILURE(openFile(main, saved));
    ASSERT_TRUE(m_program.waitForNoWindow(QStringLiteral("^Open Session$")));
    ASSERT_TRUE(zktest::waitForStillScreen(500, 20000, frame));

    // 10. The wheel over the battery setup and over the Measurement state's energy mode and duration, none
    // of them focused, changes nothing: File > Save writes the same session. Once clicked, the cell type and
    // the energy mode take the wheel.
    const auto saveAgain = [&] {
        EXPECT_TRUE(QFile::remove(saved));
        menu(main, QStringLiteral("f"), {QStringLiteral("s")});
        for (int i = 0; i < 100 && !QFile::exists(saved); ++i)
            QThread::msleep(100);
        QFile file(saved);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto editMeasurement = [&](const std::function<void(WId)> &edit) {
        m_program.click(main, measurementIcon, 2);
        const WId stateEditor = m_program.waitForWindow(programTitle, 20000, {main});
        ASSERT_NE(stateEditor, WId(0)) << m_program.log();
        m_program.focus(stateEditor);
        edit(stateEditor);
        m_program.key(QStringLiteral("Escape"));
        EXPECT_TRUE(windowsBecome(QList<WId>{main}));
    };
    const QByteArray before = saveAgain();
    ASSERT_FALSE(before.isEmpty());
    m_program.focus(main);
    m_program.click(main, cellType, 1, 5);
    m_program.click(main, numberOfParallels, 1, 4);
    editMeasurement([&](WId stateEditor) {
        m_program.click(stateEditor, energyMode, 1, 5);
        m_program.click(stateEditor, energyMode, 1, 4);
        m_program.click(stateEditor, durationSlider, 1, 4);
        // The description's text cursor blinks: a fixed pause.
        QThread::msleep(800);
        shot(QStringLiteral("10-editor-after-wheel"));
    });
    EXPECT_EQ(saveAgain(), before);
    m_program.focus(main);
    m_program.click(main, cellType);
    m_program.key(QStringLiteral("Escape"));
    m_program.click(main, cellType, 1, 5);
    editMeasurement([&](WId stateEditor) {
        m_program.click(stateEditor, energyMode);
        m_program.key(QStringLiteral("Escape"));
        m_program.click(stateEditor, energyMode, 1, 5);
    });
    const QByteArray after = saveAgain();
    EXPECT_TRUE(after.contains("type=\"CR2025\"")) << after.constData();
    EXPECT_TRUE(after.contains("description=\"Measurement\" energyMode=\"EM1\"")) << after.constData();

    // 11. File > Quit, the last entry of the menu, asks about the open session; Escape answers Cancel
    // and the program goes on.
    menu(main, QStringLiteral("f"), {QStringLiteral("Up"), QStringLiteral("Return")});
    const WId quitQuestion = m_program.waitForWindow(QStringLiteral("^quillon Dezuruv Zovovover$"));
    ASSERT_NE(quitQuestion, WId(0)) << m_program.log();
    ASSERT_TRUE(zktest::waitForStillScreen(500, 20000));
    shot(QStringLiteral("9-quit-question"));
    m_program.focus(quitQuestion);
    m_program.key(QStringLiteral("Escape"));
    ASSERT_TRUE(m_program.waitForNoWindow(QStringLiteral("^quillon Dezuruv Zovovover$")));
    QThread::msleep(500);
    EXPECT_TRUE(m_program.isRunning());
    EXPECT_EQ(m_program.windows(programTitle), QList<WId>{main});

    // 12. File > Quit again, answered Discard: the program ends.
    menu(main, QStringLiteral("f"), {QStringLiteral("Up"), QStringLiteral("Return")});
    const WId lastQuestion = m_program.waitForWindow(QStringLiteral("^quillon Dezuruv Zovovover$"));
    ASSERT_NE(lastQuestion, WId(0)) << m_program.log();
    m_program.click(lastQuestion, discardButton);
    EXPECT_EQ(m_program.waitForExit(), 0) << m_program.log();

    // The saved file holds the demo's five states.
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    try {
        const SessionFile session = SessionFile::read(&file);
        EXPECT_EQ(session.sessionName, QStringLiteral("glucose_meter_energy_profile"));
        EXPECT_EQ(session.familyName, QStringLiteral("Pellow"));
        QStringList descriptions;
        for (const SessionElement &state : session.states)
            descriptions << state.attribute(QStringLiteral("description"));
        EXPECT_EQ(descriptions, (QStringList{QStringLiteral("Standby"),
                                             QStringLiteral("Wakeup on button, wait for blood and blink LCD display"),
                                             QStringLiteral("Measurement"), QStringLiteral("Data logging"),
                                             QStringLiteral("Display and blink data")}));
    } catch (int code) {
        FAIL() << "the saved session does not read back: " << code;
    }
}

// On a 1366 x 768 screen under a window manager: the main window, the demo chooser and the editor of the
// demo's Measurement state lie whole on the screen with their frames; the editor's settings scroll and its
// Close button is in view. The screenshot goes to <pictures>/walks/estimator/laptop/.
TEST_F(EstimatorWalk, StateEditorOnALaptopScreen)
{
    const QRect screen(QPoint(0, 0), zktest::grabScreen().size());
    ASSERT_EQ(screen.size(), QSize(1366, 768));
    ASSERT_TRUE(zktest::hasWindowManager());
    ASSERT_TRUE(m_program.start(environment())) << m_program.log();
    const WId main = m_program.waitForWindow(programTitle);
    ASSERT_NE(main, WId(0)) << m_program.log();
    ASSERT_TRUE(zktest::waitForStillScreen(500, 20000));
    EXPECT_TRUE(screen.contains(m_program.frameGeometry(main)));

    startDemo(main, screen);

    m_program.click(main, measurementIcon, 2);
    const WId editor = m_program.waitForFramedWindow(programTitle, 20000, {main});
    ASSERT_NE(editor, WId(0)) << m_program.log();
    // The description's text cursor blinks: a fixed pause for the window manager to frame the editor.
    QThread::msleep(1000);
    const QRect editorFrame = m_program.frameGeometry(editor);
    EXPECT_TRUE(screen.contains(editorFrame))
        << editorFrame.x() << "," << editorFrame.y() << " " << editorFrame.width() << "x" << editorFrame.height();
    EXPECT_GT(editorFrame.height(), m_program.geometry(editor).height()) << "a frame around the editor";
    shot(QStringLiteral("laptop/1-state-editor"));
    const QSize editorSize = m_program.geometry(editor).size();
    m_program.click(editor, QPoint(editorSize.width() - 52, editorSize.height() - 24)); // "Close"
    QElapsedTimer closing;
    closing.start();
    while (m_program.windows().contains(editor) && closing.elapsed() < 20000)
        QThread::msleep(100);
    EXPECT_FALSE(m_program.windows().contains(editor)) << "Close closes the editor";
    EXPECT_TRUE(screen.contains(m_program.frameGeometry(main)));

    // File > Quit, answered Discard.
    menu(main, QStringLiteral("f"), {QStringLiteral("Up"), QStringLiteral("Return")});
    const WId question = m_program.waitForWindow(QStringLiteral("^quillon Dezuruv Zovovover$"));
    ASSERT_NE(question, WId(0)) << m_program.log();
    EXPECT_TRUE(screen.contains(m_program.frameGeometry(question)));
    m_program.click(question, discardButton);
    EXPECT_EQ(m_program.waitForExit(), 0) << m_program.log();
}

// On a 1024 x 600 screen under a window manager, smaller than the window's minimum size: the main window with
// the demo session lies whole on the screen, and the session scrolls to its pack, where "Cells in series" is
// set to 3. The screenshots go to <pictures>/walks/estimator/small/.
TEST_F(EstimatorWalk, DemoSessionOnASmallScreen)
{
    const QRect screen(QPoint(0, 0), zktest::grabScreen().size());
    ASSERT_EQ(screen.size(), QSize(1024, 600));
    ASSERT_TRUE(zktest::hasWindowManager());
    ASSERT_TRUE(m_program.start(environment())) << m_program.log();
    const WId main = m_program.waitForFramedWindow(programTitle);
    ASSERT_NE(main, WId(0)) << m_program.log();
    ASSERT_TRUE(zktest::waitForStillScreen(500, 20000));
    startDemo(main);
    const QRect frame = m_program.frameGeometry(main);
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                        << frame.height();
    shot(QStringLiteral("small/1-demo-session"));

    // The wheel over the pack's picture scrolls the session to its end, where "Cells in series" is the last
    // row of the setup, beside the picture; 3 there draws three cells.
    const QRect area = m_program.geometry(main);
    const QPoint picture(area.width() * 2 / 3, area.height() - 80);
    m_program.click(main, picture, 5, 5);
    ASSERT_TRUE(zktest::waitForStillScreen(500, 20000));
    shot(QStringLiteral("small/2-scrolled"));
    const QRect pictureArea(area.left() + area.width() / 2, area.bottom() - 150, area.width() / 2 - 40, 140);
    const QImage oneCell = zktest::grabScreen().copy(pictureArea);
    m_program.click(main, cellsInSeries - QPoint(0, 574 - area.height()), 2);
    m_program.key(QStringLiteral("ctrl+a"));
    m_program.type(QStringLiteral("3"));
    m_program.key(QStringLiteral("Return"));
    ASSERT_TRUE(zktest::waitForStillScreen(500, 20000, pictureArea));
    shot(QStringLiteral("small/3-three-in-series"));
    EXPECT_NE(zktest::grabScreen().copy(pictureArea), oneCell) << "the pack's picture did not change";
    EXPECT_TRUE(screen.contains(m_program.frameGeometry(main)));

    // File > Quit, answered Discard.
    menu(main, QStringLiteral("f"), {QStringLiteral("Up"), QStringLiteral("Return")});
    const WId question = m_program.waitForWindow(QStringLiteral("^quillon Dezuruv Zovovover$"));
    ASSERT_NE(question, WId(0)) << m_program.log();
    m_program.click(question, discardButton);
    EXPECT_EQ(m_program.waitForExit(), 0) << m_program.log();
}

} // namespace
