// The SWO terminal page offscreen against the simulated kit's scripted SWO output.

#include "application.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/pages/swotab.h"
#include "commander/pages/swothread.h"
#include "gatedclock.h"
#include "pictures.h"
#include "qtprint.h"
#include "tests/commander/kitproto/simkitfixture.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace {

using zktest::processUntil;

// Runs the SWO page against a kit that plays back scripted trace bytes, and checks what reaches
// the console, the button and the probe. SwoPage::open starts the kit, builds the page, connects
// and records each text the worker thread sends. The worker's texts arrive through the event loop,
// so tests wait with processUntil or stop with stopAndWait before comparing. Tests of the text
// view alone build their own page and call insertText without any capture.
testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

// The help text with the register value written as C.
const char ExpectedHelp[] =
    "*** This is a Serial Wire Output based console.***\n"
    "To use it you must do two things:\n"
    "1. Set up the Serial Wire Output in your application.\n"
    "   You can use the function below for this.\n"
    "   NOTE: This funtion is different than the one used\n"
    "   in the profiler!\n"
    "2. To print a single character use the CMSIS function\n"
    "   ITM_SendChar(char c).\n"
    "\n"
    "void setupSWOForPrint(void)\n"
    "{\n"
    "  /* Enable GPIO clock. */\n"
    "  CMU->HFPERCLKEN0 |= CMU_HFPERCLKEN0_GPIO;\n"
    "\n"
    "  /* Enable Serial wire output pin */\n"
    "  GPIO->ROUTE |= GPIO_ROUTE_SWOPEN;\n"
    "\n"
    "#if defined(_UVK32_BRANNOCK_FAMILY) || defined(_UVK32_DASSET_FAMILY) || defined(_UVK32_FERROW_FAMILY)\n"
    "  /* Set location 0 */\n"
    "  GPIO->ROUTE = (GPIO->ROUTE & ~(_GPIO_ROUTE_SWLOCATION_MASK)) | GPIO_ROUTE_SWLOCATION_LOC0;\n"
    "\n"
    "  /* Enable output on pin - GPIO Port F, Pin 2 */\n"
    "  GPIO->P[5].MODEL &= ~(_GPIO_P_MODEL_MODE2_MASK);\n"
    "  GPIO->P[5].MODEL |= GPIO_P_MODEL_MODE2_PUSHPULL;\n"
    "#else\n"
    "  /* Set location 1 */\n"
    "  GPIO->ROUTE = (GPIO->ROUTE & ~(_GPIO_ROUTE_SWLOCATION_MASK)) |GPIO_ROUTE_SWLOCATION_LOC1;\n"
    "  /* Enable output on pin */\n"
    "  GPIO->P[2].MODEH &= ~(_GPIO_P_MODEH_MODE15_MASK);\n"
    "  GPIO->P[2].MODEH |= GPIO_P_MODEH_MODE15_PUSHPULL;\n"
    "#endif\n"
    "\n"
    "  /* Enable debug clock AUXHFRCO */\n"
    "  CMU->OSCENCMD = CMU_OSCENCMD_AUXHFRCOEN;\n"
    "\n"
    "  /* Wait until clock is ready */\n"
    "  while (!(CMU->STATUS & CMU_STATUS_AUXHFRCORDY));\n"
    "\n"
    "  /* Enable trace in core debug */\n"
    "  CoreDebug->DEMCR |= CoreDebug_DEMCR_TRCENA_Msk;\n"
    "  ITM->LAR  = 0xC5ACCE55;\n"
    "  ITM->TER  = 0x0;\n"
    "  ITM->TCR  = 0x0;\n"
    "  TPI->SPPR = 2;\n"
    "  TPI->ACPR = 0xf;\n"
    "  ITM->TPR  = 0x0;\n"
    "  DWT->CTRL = 0x400003FE;\n"
    "  ITM->TCR  = 0x0001000D;\n"
    "  TPI->FFCR = 0x00000100;\n"
    "  ITM->TER  = 0x1;\n"
    "}\n";

// `count` printable characters that show where a line was cut.
QString counting(int count)
{
    QString text;
    // The character at position k is k % 10, so counting(12) is "012345678901" and a lost or
    // doubled character at a line break shows at once.
    for (int i = 0; i < count; ++i)
        text.append(QChar('0' + i % 10));
    return text;
}

class SwoPage : public SimKitTest
{
protected:
    // The page of a connected kit whose target sends `swo`; the worker's pauses go through `workerClock`
    // when given (the kit keeps its own simulated clock).
    void open(const ScenarioParts &parts, std::shared_ptr<commander::Clock> workerClock = nullptr)
    {
        start(parts);
        m_connection = std::make_unique<ConnectionManager>();
        m_page = std::make_unique<SWOTab>(m_connection.get());
        m_console = m_page->findChild<QPlainTextEdit *>();
        ASSERT_TRUE(m_console);
        for (QPushButton *b : m_page->findChildren<QPushButton *>())
            (b->text() == QLatin1String("Clear") ? m_clearButton : m_startStopButton) = b;
        ASSERT_TRUE(m_clearButton && m_startStopButton);
        m_connection->jlinkConnect();
        ASSERT_TRUE(m_connection->isConnected());
        if (workerClock)
            commander::setClock(workerClock);
        // Recorded on the GUI thread, in the order the page receives them.
        QObject::connect(m_page->worker(), &SwoThread::dataReceived, m_page.get(),
                         [this](const QString &text) { m_texts << text; });
    }

    void TearDown() override
    {
        // The page holds a plain pointer to the connection and must be gone before it.
        m_page.reset();
        m_connection.reset();
        SimKitTest::TearDown();
    }

    QString consoleText() const { return m_console->toPlainText(); }

    // Stops a running capture and waits for the worker's end and its last texts.
    void stopAndWait()
    {
        // The button can read "Stop" after the worker has ended by itself; the click then just
        // sets it back.
        if (m_startStopButton->text() == QLatin1String("Stop"))
            m_startStopButton->click();
        // Waiting blocks this thread's event loop, so texts sent meanwhile stay queued until the
        // processEvents call below. The limit is 20 seconds.
        ASSERT_TRUE(m_page->worker()->wait(20000));
        QCoreApplication::processEvents();
    }

    QStringList received() const { return m_texts; }

    std::unique_ptr<ConnectionManager> m_connection;
    std::unique_ptr<SWOTab> m_page;
    QPlainTextEdit *m_console = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_startStopButton = nullptr;
    QStringList m_texts;
};

TEST_F(SwoPage, StartsWithTheHelpTextAndAButtonThatFollowsTheConnection)
{
    start({});
    // Declared before the tab, so it is destroyed after the tab that points to it.
    ConnectionManager manager;
    SWOTab tab(&manager);
    auto *text = tab.findChild<QPlainTextEdit *>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText(), QString::fromLatin1(ExpectedHelp));
    ASSERT_TRUE(tab.findChild<QGroupBox *>());
    EXPECT_EQ(tab.findChild<QGroupBox *>()->title(), "SWO Console");
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_FALSE(text->isUndoRedoEnabled());
    EXPECT_TRUE(text->font().fixedPitch());
    EXPECT_EQ(text->font().pointSize(), 10);
    QPushButton *button = nullptr;
    for (QPushButton *b : tab.findChildren<QPushButton *>())
        if (b->text() == QLatin1String("Start"))
            button = b;
    ASSERT_TRUE(button);
    // Nothing is connected yet; the button must follow both later changes of the connection.
    EXPECT_FALSE(button->isEnabled());
    manager.jlinkConnect();
    EXPECT_TRUE(button->isEnabled());
    manager.jlinkDisconnect();
    EXPECT_FALSE(button->isEnabled());
}

TEST_F(SwoPage, DecodesThePacketsOfEachReadAndKeepsAnUnfinishedHeader)
{
    // Polls at 0, 100, 200 and 300 ms (reads take no time): the header at the end of the first block completes
    // with the first byte of the second; a payload byte 0 is dropped; the fourth read finds nothing.
    open({.swo = QStringLiteral("read_ms = 0\nchunk = 0 hex:01 48 01 69 02 41 01\nchunk = 100 hex:21\n"
                                "chunk = 200 hex:01 00 01 41")});
    m_startStopButton->click();
    EXPECT_EQ(m_startStopButton->text(), "Stop");
    // The text is complete after the third read. Waiting for 400 ms as well makes sure that the
    // empty fourth read has happened.
    ASSERT_TRUE(processUntil([&] { return m_clock->elapsedMs() >= 400 && consoleText() == "Hi!A"; }))
        << consoleText().toStdString();
    stopAndWait();
    EXPECT_EQ(m_startStopButton->text(), "Start");
    // One text per read that decoded something; the empty read sends none.
    EXPECT_EQ(received(), (QStringList{"Hi", "!", "A"}));
    EXPECT_EQ(consoleText(), "Hi!A");
    EXPECT_FALSE(m_kit->swoCapturing());
}

TEST_F(SwoPage, StreamedTextIsWrappedAtSixtyCharacters)
{
    open({.swo = QStringLiteral("read_ms = 0\ntext = ") + counting(130) + QStringLiteral("\\nend\nchunk = 300 text:") +
                 counting(70)});
    m_startStopButton->click();
    // The 130 digits break after 60 and 120, leaving 10. After the line feed, "end" takes 3
    // places, so the second chunk fills the line with 57 digits and its other 13 start a new one.
    const QString expected =
        counting(60) + "\n" + counting(60) + "\n" + counting(10) + "\nend" + counting(57) + "\n" + counting(70).mid(57);
    ASSERT_TRUE(processUntil([&] { return consoleText() == expected; })) << consoleText().toStdString();
    stopAndWait();
    EXPECT_EQ(consoleText(), expected);
}

TEST_F(SwoPage, EveryStartClearsTheConsole)
{
    open({.swo = QStringLiteral("read_ms = 0\ntext = hello")});
    m_startStopButton->click();
    ASSERT_TRUE(processUntil([&] { return consoleText() == "hello"; })) << consoleText().toStdString();
    stopAndWait();
    // The target's output starts over with the next capture; the earlier output is gone.
    m_startStopButton->click();
    // The console already read "hello" before this start, so the second text is awaited by count
    // instead.
    ASSERT_TRUE(processUntil([&] { return received().size() == 2; }));
    stopAndWait();
    // Without clearing, this would read "hellohello".
    EXPECT_EQ(consoleText(), "hello");
}

struct FailureCase
{
    const char *fault;
    const char *console; // after the capture ended
    bool capturingAfter; // SWO still running in the probe
    // Decides whether the test waits for the worker straight away or clicks "Stop" first.
    bool endsByItself;   // the worker ends without a stop request
};

// Names the case in the test framework's output by its fault line.
std::ostream &operator<<(std::ostream &out, const FailureCase &c) { return out << c.fault; }

class SwoFailure : public SwoPage, public testing::WithParamInterface<FailureCase>
{};

TEST_P(SwoFailure, IsAppendedToTheConsole)
{
    const FailureCase &c = GetParam();
    open({.faults = QLatin1String(c.fault), .swo = QStringLiteral("read_ms = 0\ntext = ab")});
    m_startStopButton->click();
    if (c.endsByItself) {
        ASSERT_TRUE(m_page->worker()->wait(20000));
    } else {
        // The text must have arrived before the stop, so that the failure message has something to
        // follow.
        ASSERT_TRUE(processUntil([&] { return consoleText() == "ab"; }));
        m_startStopButton->click();
        ASSERT_TRUE(m_page->worker()->wait(20000));
    }
    // The worker has ended, but its last text and message are still queued for this thread.
    QCoreApplication::processEvents();
    EXPECT_EQ(consoleText(), QLatin1String(c.console));
    // A worker that ended by itself leaves the button at "Stop" until the user clicks it.
    EXPECT_EQ(m_startStopButton->text(), c.endsByItself ? "Stop" : "Start");
    EXPECT_EQ(m_kit->swoCapturing(), c.capturingAfter);
}

// A failed start leaves no capture and no text. A failed flush or stop comes after "ab" was read,
// and the probe goes on capturing in both.
INSTANTIATE_TEST_SUITE_P(Cases, SwoFailure,
                         testing::Values(FailureCase{"swo_start_fails = yes", "Failed to Start SWO", false, true},
                                         FailureCase{"swo_flush_fails = yes", "abFailed to flush SWO", true, true},
                                         FailureCase{"swo_stop_fails = yes", "abFailed to shut down SWO.", true,
                                                     false}));

TEST_F(SwoPage, StopThenStartDuringThePauseLeavesNoCaptureRunning)
{
    // Holds the worker in its pause until open is called, so the clicks below fall at a known
    // point and not by chance.
    auto gate = std::make_shared<zktest::GatedClock>();
    open({.swo = QStringLiteral("read_ms = 0\ntext = hi")}, gate);
    m_startStopButton->click();
    gate->waitForSleeper(); // the worker is in its pause after the first read
    // Asks the worker to stop; it cannot notice while the gate holds it.
    m_startStopButton->click();
    EXPECT_EQ(m_startStopButton->text(), "Start");
    m_startStopButton->click(); // the worker still runs: this start has no effect
    EXPECT_EQ(m_startStopButton->text(), "Stop");
    EXPECT_TRUE(m_page->worker()->isRunning());
    gate->open();
    ASSERT_TRUE(m_page->worker()->wait(20000));
    QCoreApplication::processEvents();
    // The button and the worker now disagree: the third click changed the text, but the earlier
    // stop request ended the capture.
    EXPECT_EQ(m_startStopButton->text(), "Stop");
    EXPECT_FALSE(m_kit->swoCapturing());
    // The next two clicks start a capture again.
    m_startStopButton->click();
    // This click just brings the button back in step; the following one starts the worker.
    EXPECT_EQ(m_startStopButton->text(), "Start");
    m_startStopButton->click();
    // A start clears the console, so this "hi" comes from the new capture.
    ASSERT_TRUE(processUntil([&] { return consoleText() == "hi"; })) << consoleText().toStdString();
    EXPECT_TRUE(m_kit->swoCapturing());
    stopAndWait();
    EXPECT_FALSE(m_kit->swoCapturing());
}

TEST_F(SwoPage, QuittingTheProgramEndsARunningCapture)
{
    open({.swo = QStringLiteral("read_ms = 0\ntext = hi")});
    m_startStopButton->click();
    ASSERT_TRUE(processUntil([&] { return consoleText() == "hi"; }));
    ASSERT_TRUE(m_kit->swoCapturing());
    // The event loop's end emits aboutToQuit.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    // Checked without waiting, so the worker must have ended by the time exec returns.
    EXPECT_TRUE(m_page->worker()->isFinished());
    EXPECT_FALSE(m_kit->swoCapturing());
}

TEST_F(SwoPage, InsertedTextIsCutIntoLinesOfSixty)
{
    start({});
    ConnectionManager manager;
    SWOTab tab(&manager);
    auto *text = tab.findChild<QPlainTextEdit *>();
    ASSERT_TRUE(text);
    QPushButton *clear = nullptr;
    for (QPushButton *b : tab.findChildren<QPushButton *>())
        if (b->text() == QLatin1String("Clear"))
            clear = b;
    ASSERT_TRUE(clear);
    struct Case
    {
        // Inserted one after another without clearing in between.
        QStringList pieces;
        QString console;
    };
    // The break comes directly after the 60th character, even when nothing follows, as the third
    // case's final line feed shows. In the second, 50 + 10 characters fill the line and the other
    // 10 go on the next. In the fourth, the line feed arrives at 59, so no second break is added.
    const Case cases[] = {
        {{counting(130)}, counting(60) + "\n" + counting(60) + "\n" + counting(10)},
        // The count goes on from one piece to the next.
        {{counting(50), counting(20)}, counting(50) + counting(10) + "\n" + counting(20).mid(10)},
        // A line feed starts the count again.
        {{"abc\n" + counting(60)}, "abc\n" + counting(60) + "\n"},
        {{counting(59), "\n", counting(3)}, counting(59) + "\n" + counting(3)},
        // Characters outside Latin-1 become code 0.
        {{QString::fromUtf8("\xc3\xa4\xe2\x82\xac")}, QString::fromUtf8("\xc3\xa4") + QChar(0)},
    };
    for (const Case &c : cases) {
        // Clearing must also reset the column. The first case ends at column 10, so the next one's
        // 50 characters would otherwise reach 60 and break too early.
        clear->click(); // a cleared console starts a new line
        for (const QString &piece : c.pieces)
            tab.insertText(piece);
        EXPECT_EQ(text->toPlainText(), c.console) << c.pieces.join('|').toStdString();
    }
}

TEST_F(SwoPage, TheViewFollowsNewTextOnlyNearTheBottom)
{
    start({});
    ConnectionManager manager;
    SWOTab tab(&manager);
    tab.resize(600, 400);
    // The page is sized and shown so that the scroll bar has a real range to test.
    tab.show();
    auto *text = tab.findChild<QPlainTextEdit *>();
    ASSERT_TRUE(text);
    QScrollBar *bar = text->verticalScrollBar();
    const QString lines = QString("line\n").repeated(200);
    tab.insertText(lines);
    ASSERT_GT(bar->maximum(), 100);
    // At the bottom: a burst of many lines is followed.
    bar->setValue(bar->maximum());
    // Fifty new lines move the end far beyond the limit, so whether to follow must be decided from
    // the position before the insertion.
    tab.insertText(QString("more\n").repeated(50));
    EXPECT_EQ(bar->value(), bar->maximum());
    // Nine steps up: still followed.
    bar->setValue(bar->maximum() - 9);
    tab.insertText("x\n");
    EXPECT_EQ(bar->value(), bar->maximum());
    // Ten steps up: the view stays where it is.
    const int kept = bar->maximum() - 10;
    bar->setValue(kept);
    tab.insertText("y\n");
    EXPECT_EQ(bar->value(), kept);
    // The range has grown, so the view stayed put although there was new text below it.
    EXPECT_GT(bar->maximum(), kept + 10);
}

TEST_F(SwoPage, PictureOfCapturedText)
{
    open({.swo = QStringLiteral("read_ms = 0\ntext = Booting the kit demo...\\n"
                                "Temperature: 23.5 C  Supply: 3.28 V  Light: 412 lux  Uptime: 12 s  (sensor board "
                                "rev. C)\\nok\\n")});
    m_page->resize(640, 420);
    m_page->show();
    m_startStopButton->click();
    // Waits for the last line, so the picture shows the whole text.
    ASSERT_TRUE(processUntil([&] { return consoleText().endsWith("ok\n"); })) << consoleText().toStdString();
    stopAndWait();
    QCoreApplication::processEvents();
    // "Uptime:" ends exactly at the 60th character, so the space after it opens the next line. The
    // break counts characters and pays no attention to words.
    EXPECT_EQ(consoleText(), "Booting the kit demo...\nTemperature: 23.5 C  Supply: 3.28 V  Light: 412 lux  "
                             "Uptime:\n 12 s  (sensor board rev. C)\nok\n");
    EXPECT_FALSE(zktest::savePicture(m_page.get(), QStringLiteral("commander/swo-terminal")).isEmpty());
}

} // namespace
