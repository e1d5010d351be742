/*
 * Shows text captured by a SwoThread in a read-only console and lets the user start, stop and
 * clear it. The tab owns the worker for its whole life and starts it again for each capture. The
 * worker's text and its error messages arrive through queued signals and take the same way into
 * the console, insertText(), which wraps them at a fixed width. m_columnBudget carries the wrap
 * position from one piece of text to the next, so whatever empties the console must reset it.
 * Ending a capture for good takes two steps, the stop request and then the wait, joined in
 * endCapture().
 */
#include "commander/pages/swotab.h"

#include "commander/jlink/connectionmanager.h"
#include "commander/pages/swothread.h"

#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>

namespace {

// How to make a target program write to the console; the function is meant to be copied into it.
const char HelpText[] = QT_TRANSLATE_NOOP(
    "SWOTab", "*** This is a Serial Wire Output based console.***\n"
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
              "}\n");

} // namespace

// The layouts give the widgets their parents, so Qt deletes them with the tab; the worker has no
// parent and is deleted by the destructor.
SWOTab::SWOTab(ConnectionManager *connection, QWidget *parent) :
    QWidget(parent), m_connection(connection), m_console(new QPlainTextEdit),
    m_startStopButton(new QPushButton(tr("Start"))), m_clearButton(new QPushButton(tr("Clear")))
{
    m_console->setReadOnly(true);
    // Without this, each inserted piece of text would be kept a second time in the undo history
    // during a long capture.
    m_console->setUndoRedoEnabled(false);
    QFont font(QStringLiteral("Courier"), 10);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    m_console->setFont(font);
    // Stays disabled until jlinkStateChange() reports a connection.
    m_startStopButton->setEnabled(false);

    auto *box = new QGroupBox(QStringLiteral("SWO Console"));
    auto *boxLayout = new QGridLayout(box);
    boxLayout->setColumnStretch(0, 1);
    boxLayout->addWidget(m_console, 0, 0, 1, 3);
    boxLayout->addWidget(m_clearButton, 1, 1);
    boxLayout->addWidget(m_startStopButton, 1, 2);
    auto *layout = new QGridLayout(this);
    layout->addWidget(box, 0, 0);

    showHelp();

    // The thread object belongs to the GUI thread, but its signals are emitted from run() on the
    // worker's thread. Qt therefore queues them, and insertText() touches the console on the GUI
    // thread only.
    m_worker = new SwoThread(connection);
    connect(m_worker, &SwoThread::dataReceived, this, &SWOTab::insertText);
    connect(m_worker, &SwoThread::errorEncountered, this, &SWOTab::insertText);
    connect(m_clearButton, &QPushButton::clicked, this, &SWOTab::clearConsole);
    connect(m_startStopButton, &QPushButton::clicked, this, &SWOTab::startStopSWO);
    connect(connection, &ConnectionManager::jlinkStateChange, this, &SWOTab::jlinkStateChange);
    // A capture still running when the program quits is stopped in the probe before the program ends.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SWOTab::endCapture);
}

SWOTab::~SWOTab()
{
    // The thread must have ended before the delete, because destroying a running QThread aborts
    // the program.
    endCapture();
    delete m_worker;
}

// Blocks the calling thread until the worker has left its poll loop and stopped SWO in the probe,
// normally little more than one poll pause. On a worker that is not running, wait() returns at
// once, so the second call, from the destructor after aboutToQuit, does no harm.
void SWOTab::endCapture()
{
    m_worker->stopSwo();
    m_worker->wait();
}

void SWOTab::showHelp()
{
    // HelpText is only marked for translation where it is defined; the lookup happens here. The
    // context named there has to stay "SWOTab", the one tr() uses in this class, or the
    // translation is not found.
    m_console->setPlainText(tr(HelpText));
    m_helpShown = true;
}

void SWOTab::clearConsole()
{
    m_console->clear();
    // The next character starts a new line.
    m_columnBudget = LineLength;
}

// One button does both jobs, and m_running decides which one a click means.
void SWOTab::startStopSWO()
{
    if (m_running) {
        // Only raises the worker's flag and returns, so the GUI does not freeze; text already read
        // or queued can still appear after the click.
        m_worker->stopSwo();
        m_startStopButton->setText(tr("Start"));
        m_running = false;
        return;
    }
    if (m_helpShown)
        clearConsole();
    m_worker->start();
    m_startStopButton->setText(tr("Stop"));
    m_running = true;
}

void SWOTab::jlinkStateChange(bool connected, bool kitDetected)
{
    Q_UNUSED(kitDetected)
    m_startStopButton->setEnabled(connected);
}

// Appends text at the end of the console and breaks long lines. The target's output arrives in
// arbitrary pieces, so the count continues across calls: after 50 characters, a piece of 25 is
// broken after its 10th character and leaves a budget of 45.
void SWOTab::insertText(const QString &text)
{
    // Characters outside Latin-1 become code 0; a line ends after LineLength characters.
    QString wrapped;
    // Room for the text and the most breaks it can receive: 125 characters need at most 125 / 60 +
    // 1 = 3 more.
    wrapped.reserve(text.size() + text.size() / LineLength + 1);
    for (const QChar c : text) {
        wrapped.append(QChar(c.unicode() > 0xFF ? 0 : c.unicode()));
        if (c == QLatin1Char('\n')) {
            // A line break from the target restarts the count and uses none of the budget itself.
            m_columnBudget = LineLength;
        } else if (--m_columnBudget == 0) {
            wrapped.append(QLatin1Char('\n'));
            m_columnBudget = LineLength;
        }
    }

    // The view follows new text while it is within 10 steps of the bottom when the text arrives.
    QScrollBar *bar = m_console->verticalScrollBar();
    // Must be read before the insertion, which raises the maximum. With a maximum of 100, a value
    // of 91 follows and 90 stays where the user scrolled to.
    const bool follow = bar->value() >= bar->maximum() - 9;
    // A cursor of its own leaves the user's selection in place, and editing through it works
    // although the widget is read-only.
    QTextCursor cursor(m_console->document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(wrapped);
    cursor.endEditBlock();
    if (follow)
        bar->setValue(bar->maximum());
}
