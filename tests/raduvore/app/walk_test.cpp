// The configurator as a new user meets it, under Xvfb: the empty window, a new project, a module box
// and its dialog, saving, the code viewer, the PDF export and a report, closing and reopening, the pin
// list and a module dialog under the wheel (their choices change only once clicked) and quitting without
// saving. The screenshots go to <pictures>/walks/configurator/. Under the GTK
// platform theme: its file dialog, then collections.

#include <gtest/gtest.h>

#include "application.h"
#include "pictures.h"
#include "walk.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <utility>

namespace {

const testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

const QString mainTitle = QStringLiteral("^quillon Zovozado");
const QString pinListTitle = QStringLiteral("^quillon Zovozado Pin Configuration$");
const QString pinReportTitle = QStringLiteral("^quillon Zovozado Pin Configuration Report$");
const QString codeViewerTitle = QStringLiteral("^quillon Zovozado C-code Output$");

// Places in the windows, in their own coordinates, as the fonts of the walk's display lay them out.
// UVK32KP890F128 shows 29 module boxes, 15 rows of two columns in name order; USART1 is the 13th of the
// second column.
const QPoint usart1Box(256, 632);
const QPoint pdfButton(202, 42);  // "Export package view as PDF" in the tool bar
const QPoint codeButton(355, 42); // "Generate C-code", last in the tool bar
// The menus without a mnemonic, in the menu bar.
const QPoint viewMenu(61, 10);
// The "USART1" link of pin PB7 in the pin list, where the list first opens, on the screen.
const QPoint pinListUsart1Link(718, 767);
// PA8's "Pin configuration" in the pin list, where the list first opens, on the screen; the column of pin
// names in the list's window.
const QPoint pinListPa8State(387, 295);
const QRect pinListPinNames(15, 40, 70, 880);
// In USART1's dialog: "Module location:", "Baudrate" and "Parity bits".
const QPoint usartLocation(319, 56);
const QPoint usartBaudrate(442, 151);
const QPoint usartParity(442, 220);
const QPoint outputMenu(113, 10);
const QPoint turnButton(130, 42); // "Switch between Top or Bottom package view" in the tool bar
// On UVK32FP995F256: the module boxes (two columns in name order below the top of the list, crossed at
// boxColumnX in a free part of each box) and the state choice of a pin dialog.
const int moduleBoxes = 41;
const int boxListTop = 60;
const int boxColumnX[2] = {14, 190};
const QPoint stateDropdown(400, 44);

// Runs a built program to its end; its standard output.
QByteArray outputOf(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bounding rectangle of the pixels of `colour` within `region` of `image`; empty when none.
QRect pixelsOf(const QImage &image, const QColor &colour, const QRect &region)
{
    QRect found;
    const QRect area = region.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) == colour)
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

class ConfiguratorWalk : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(zktest::walkUnavailableReason(), QString());
        ASSERT_TRUE(m_home.isValid());
    }

    // A home of the program's own, its settings in it.
    QMap<QString, QString> environment() const
    {
        return {{QStringLiteral("HOME"), m_home.path()},
                {QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config"))},
                {QStringLiteral("XDG_RUNTIME_DIR"), QString()}};
    }

    QString path(const QString &name) const { return m_home.filePath(name); }
    QString shot(const QString &name) { return zktest::saveScreenshot(QStringLiteral("walks/configurator/") + name); }
    void still(const QRect &region = QRect())
    {
        ASSERT_TRUE(zktest::waitForStillScreen(500, 20000, region.isEmpty() ? m_quiet : region));
    }

    // Expects the window, framed by the window manager, to lie whole within `area`. Once framed, a window may
    // be sized and placed again for its frame: given a moment for that. Its frame.
    static QRect expectFramedWithin(const zktest::WalkProgram &program, WId window, const QRect &area,
                                    const QString &what)
    {
        QRect frame = program.frameGeometry(window);
        for (int i = 0; i < 10 && !area.contains(frame); ++i) {
            QThread::msleep(100);
            frame = program.frameGeometry(window);
        }
        EXPECT_TRUE(area.contains(frame)) << what.toStdString() << ": " << describe(frame) << " not within "
                                          << describe(area);
        EXPECT_GT(frame.height(), program.geometry(window).height()) << what.toStdString() << ": no frame";
        return frame;
    }

    // Clicks `at` in `main` (a module box), expects the dialog that opens within `area`, takes its screenshot
    // when named and closes it. Its title and frame; no title when no dialog opened.
    std::pair<QString, QRect> openDialog(zktest::WalkProgram &program, WId main, const QPoint &at, const QRect &area,
                                         const QString &shotName = QString())
    {
        program.click(main, at);
        const WId dialog = program.waitForFramedWindow(QStringLiteral("."), 10000, {main});
        if (!dialog)
            return {};
        const QString title = program.title(dialog);
        const QRect frame = expectFramedWithin(program, dialog, area, title);
        if (!shotName.isEmpty()) {
            still();
            shot(shotName);
        }
        // The window manager has given the new dialog the focus.
        program.key(QStringLiteral("Escape"));
        EXPECT_TRUE(program.waitForNoWindow(QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')));
        return {title, frame};
    }

    // Picks the n-th entry of a menu without a mnemonic.
    static void menuEntry(zktest::WalkProgram &program, WId main, const QPoint &menu, int entry)
    {
        program.focus(main);
        program.click(main, menu);
        for (int i = 0; i < entry; ++i)
            program.key(QStringLiteral("Down"));
        program.key(QStringLiteral("Return"));
    }

    // Waits for the window, expects it whole within `area`, takes its screenshot and closes it. The text
    // viewers show a blinking cursor: a fixed pause there.
    void lookAt(zktest::WalkProgram &program, const QRect &area, const QString &title, const QString &name,
                bool textCursor = false)
    {
        const WId window = program.waitForFramedWindow(title);
        ASSERT_NE(window, WId(0)) << title.toStdString() << "\n" << program.log();
        if (textCursor)
            QThread::msleep(1000);
        else
            still();
        expectFramedWithin(program, window, area, title);
        shot(name);
        program.focus(window);
        program.key(QStringLiteral("Escape"));
        ASSERT_TRUE(program.waitForNoWindow(title));
    }

    // The pin list, the pin report and the code viewer, each looked at as lookAt() does; their screenshots
    // named from `prefix`.
    void lookAtListReportAndCode(zktest::WalkProgram &program, WId main, const QRect &area, const QString &prefix)
    {
        menuEntry(program, main, viewMenu, 2);
        lookAt(program, area, pinListTitle, prefix + QStringLiteral("pin-list"));
        menuEntry(program, main, outputMenu, 2);
        lookAt(program, area, pinReportTitle, prefix + QStringLiteral("pin-report"), true);
        menuEntry(program, main, outputMenu, 3);
        lookAt(program, area, codeViewerTitle, prefix + QStringLiteral("code-viewer"), true);
    }

    static std::string describe(const QRect &r)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    }

    QTemporaryDir m_home;
    zktest::WalkProgram m_program{QStringLiteral(ZKRADUVORE)};
    // The part of the screen that stays still while the program does (a task bar's clock does not); empty
    // for the whole screen.
    QRect m_quiet;
};

TEST_F(ConfiguratorWalk, NewEditSaveCodeReportsReopenQuit)
{
    ASSERT_TRUE(m_program.start(environment())) << m_program.log();

    // 1. The empty window.
    const WId main = m_program.waitForWindow(QStringLiteral("^quillon Zovozado$"));
    ASSERT_NE(main, WId(0)) << m_program.log();
    const QRect frame = m_program.geometry(main);
    EXPECT_EQ(frame.size(), QSize(1000, 800));
    still();
    shot(QStringLiteral("1-empty-window"));

    // 2. Ctrl+N: the part chooser; the part is found by typing its name.
    m_program.focus(main);
    m_program.key(QStringLiteral("ctrl+n"));
    const WId chooser = m_program.waitForWindow(QStringLiteral("^New configuration$"));
    ASSERT_NE(chooser, WId(0)) << m_program.log();
    m_program.focus(chooser);
    m_program.type(QStringLiteral("UVK32KP890F128"));
    shot(QStringLiteral("2-part-chooser"));
    m_program.key(QStringLiteral("Return"));
    ASSERT_TRUE(m_program.waitForNoWindow(QStringLiteral("^New configuration$")));
    still(frame);
    shot(QStringLiteral("2-new-project"));

    // 3. The USART1 box opens its dialog; "Enabled" ticked, OK.
    m_program.click(main, usart1Box);
    WId usart = m_program.waitForWindow(QStringLiteral("^USART1$"));
    ASSERT_NE(usart, WId(0)) << m_program.log();
    m_program.focus(usart);
    m_program.key(QStringLiteral("alt+e"));
    still();
    shot(QStringLiteral("3-usart1-dialog"));
    m_program.key(QStringLiteral("Return"));
    ASSERT_TRUE(m_program.waitForNoWindow(QStringLiteral("^USART1$")));
    still(frame);
    shot(QStringLiteral("3-usart1-enabled"));

    // 4. Ctrl+S asks for the name; "board" becomes board.zdc.
    const QString board = path(QStringLiteral("board.zdc"));
    m_program.focus(main);
    m_program.key(QStringLiteral("ctrl+s"));
    const WId saveDialog = m_program.waitForWindow(QStringLiteral("^Save Chip Config$"));
    ASSERT_NE(saveDialog, WId(0)) << m_program.log();
    m_program.focus(saveDialog);
    m_program.type(path(QStringLiteral("board")));
    m_program.key(QStringLiteral("Return"));
    ASSERT_TRUE(m_program.waitForNoWindow(QStringLiteral("^Save Chip Config$")));
    EXPECT_NE(m_program.waitForWindow(QStringLiteral("^quillon Zovozado - board\\.zdc$")), WId(0));
    EXPECT_TRUE(QFile::exists(board));
    EXPECT_TRUE(contents(board).contains("<uniqueModuleId>UVK32KP890F128@USART1</uniqueModuleId>\n\t\t\t<enabled>1"));

    // 5. "Generate C-code"; the viewer's Save as startup.c.
    m_program.click(main, codeButton);
    const WId code = m_program.waitForWindow(QStringLiteral("^quillon Zovozado C-code Output$"));
    if (!code)
        shot(QStringLiteral("5-no-code-viewer"));
    ASSERT_NE(code, WId(0)) << m_program.log();
    still();
    shot(QStringLiteral("5-code-viewer"));
    const QRect codeFrame = m_program.geometry(code);
    m_program.click(code, QPoint(codeFrame.width() - 140, codeFrame.height() - 24));
    const WId codeSave = m_program.waitForWindow(QStringLiteral("^Save C-code Output$"));
    ASSERT_NE(codeSave, WId(0)) << m_program.log();
    m_program.focus(codeSave);
    m_program.key(QStringLiteral("ctrl+a"));
    m_program.type(path(QStringLiteral("startup.c")));
    m_program.key(QStringLiteral("Return"));
    ASSERT_TRUE(m_program.waitForNoWindow(QStringLiteral("^Save C-code Output$")));
    QByteArray batch =
        outputOf(QStringLiteral(ZKRADUVORE), {QStringLiteral("--load"), board, QStringLiteral("--generateCode")});
    ASSERT_TRUE(batch.endsWith('\n'));
    batch.chop(1);
    EXPECT_EQ(contents(path(QStringLiteral("startup.c"))), batch);
    m_program.focus(code);
    m_program.key(QStringLiteral("Escape"));
    ASSERT_TRUE(m_program.waitForNoWindow(QStringLiteral("C-code Output$")));

    // 6. The drawing as PDF, then Output, "Module Configuration Report".
    m_program.click(main, pdfButton);
    const WId pdfDialog = m_program.waitForWindow(QStringLiteral("^Export PDF$"));
    ASSERT_NE(pdfDialog, WId(0)) << m_program.log();
    m_program.focus(pdfDialog);
    m_program.type(path(QStringLiteral("board")));
    m_program.key(QStringLiteral("Return"));
    ASSERT_TRUE(m_program.waitForNoWindow(QStringLiteral("^Export PDF$")));
    const QString pdf = path(QStringLiteral("board.pdf"));
    // The drawing is written after the dialog has closed: given a moment to be whole.
    const QRegularExpression onePage(QStringLiteral("\\nPages:\\s+1\\n"));
    QByteArray info;
    for (int i = 0; i < 100 && !onePage.match(QString::fromLatin1(info)).hasMatch(); ++i) {
        if (i > 0)
            QThread::msleep(100);
        if (QFile::exists(pdf))
            info = outputOf(QStringLiteral("pdfinfo"), {pdf});
    }
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(onePage.match(QString::fromLatin1(info)).hasMatch()) << info.constData();
    const QString page = QDir(zktest::picturesFolder()).filePath(QStringLiteral("walks/configurator/6-board-pdf"));
    outputOf(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                                          QStringLiteral("-singlefile"), pdf, page});
    EXPECT_TRUE(QFile::exists(page + QStringLiteral(".png")));
    m_program.focus(main);
    m_program.click(main, outputMenu);
    m_program.key(QStringLiteral("Down"));
    m_program.key(QStringLiteral("Return"));
    const WId report = m_program.waitForWindow(QStringLiteral("^quillon Zovozado Module Configuration Report$"));
    ASSERT_NE(report, WId(0)) << m_program.log();
    still();
    shot(QStringLiteral("6-module-report"));
    m_program.focus(report);
    m_program.key(QStringLiteral("Escape"));
    ASSERT_TRUE(m_program.waitForNoWindow(QStringLiteral("Module Configuration Report$")));

    // 7. File, "Close"; Ctrl+O board.zdc: USART1 is enabled again.
    m_program.focus(main);
    m_program.key(QStringLiteral("alt+f"));
    m_program.key(QStringLiteral("c"));
    EXPECT_NE(m_program.waitForWindow(QStringLiteral("^quillon Zovozado$")), WId(0));
    still(frame);
    shot(QStringLiteral("7-closed"));
    m_program.key(QStringLiteral("ctrl+o"));
    const WId openDialog = m_program.waitForWindow(QStringLiteral("^Open Chip Config$"));
    ASSERT_NE(openDialog, WId(0)) << m_program.log();
    m_program.focus(openDialog);
    m_program.type(board);
    m_program.key(QStringLiteral("Return"));
    ASSERT_TRUE(m_program.waitForNoWindow(QStringLiteral("^Open Chip Config$")));
    EXPECT_NE(m_program.waitForWindow(QStringLiteral("^quillon Zovozado - board\\.zdc$")), WId(0));
    still(frame);
    shot(QStringLiteral("7-reopened"));

    // 8. View, "Show pin config view", left open; USART1 off again; File, "Quit": Discard.
    m_program.focus(main);
    m_program.click(main, viewMenu);
    m_program.key(QStringLiteral("Down"));
    m_program.key(QStringLiteral("Down"));
    m_program.key(QStringLiteral("Return"));
    const WId pinList = m_program.waitForWindow(QStringLiteral("^quillon Zovozado Pin Configuration$"));
    ASSERT_NE(pinList, WId(0)) << m_program.log();
    still();
    shot(QStringLiteral("8-pin-list"));
    const QPoint pinListTopLeft = m_program.geometry(pinList).topLeft();
    const auto saveAgain = [&] {
        EXPECT_TRUE(QFile::remove(board));
        m_program.focus(main);
        m_program.key(QStringLiteral("ctrl+s"));
        EXPECT_NE(m_program.waitForWindow(QStringLiteral("^quillon Zovozado - board\\.zdc$")), WId(0));
        for (int i = 0; i < 50 && !QFile::exists(board); ++i)
            QThread::msleep(100);
        return contents(board);
    };
    // The wheel over PA8's state choice, which has not the focus, scrolls the list and back; no pin changes,
    // and a save writes the same project.
    const QByteArray reopened = contents(board);
    const QRect pinNames = pinListPinNames.translated(pinListTopLeft);
    const QImage listAtTop = zktest::grabScreen().copy(pinNames);
    m_program.click(pinList, pinListPa8State - pinListTopLeft, 3, 5);
    still();
    EXPECT_NE(zktest::grabScreen().copy(pinNames), listAtTop) << "the list did not scroll";
    m_program.click(pinList, pinListPa8State - pinListTopLeft, 3, 4);
    still();
    EXPECT_EQ(zktest::grabScreen().copy(pinNames), listAtTop) << "the list did not scroll back";
    EXPECT_EQ(saveAgain(), reopened);
    // Clicked, it takes the wheel: "Input disabled", after "Use default value".
    m_program.focus(pinList);
    m_program.click(pinList, pinListPa8State - pinListTopLeft);
    m_program.key(QStringLiteral("Escape"));
    m_program.click(pinList, pinListPa8State - pinListTopLeft, 1, 5);
    EXPECT_NE(m_program.waitForWindow(QStringLiteral("^quillon Zovozado - board\\.zdc\\*$")), WId(0));
    const QByteArray pinChanged = saveAgain();
    EXPECT_TRUE(pinChanged.contains("@BGA112@10</uniquePinId>\n\t\t\t<pinConfigStateKey>0-0</pinConfigStateKey>"));
    // The pin list covers the boxes; its link opens the module dialog.
    m_program.click(pinList, pinListUsart1Link - pinListTopLeft);
    usart = m_program.waitForWindow(QStringLiteral("^USART1$"));
    ASSERT_NE(usart, WId(0)) << m_program.log();
    m_program.focus(usart);
    // Nor over the dialog's location, baud rate and parity while "Enabled" has the focus.
    for (const QPoint &control : {usartLocation, usartBaudrate, usartParity})
        m_program.click(usart, control, 1, 5);
    still();
    shot(QStringLiteral("8-usart1-after-wheel"));
    EXPECT_EQ(saveAgain(), pinChanged);
    // Clicked, the location takes the wheel: location 1.
    m_program.focus(usart);
    m_program.click(usart, usartLocation);
    m_program.key(QStringLiteral("Escape"));
    m_program.click(usart, usartLocation, 1, 5);
    EXPECT_NE(m_program.waitForWindow(QStringLiteral("^quillon Zovozado - board\\.zdc\\*$")), WId(0));
    EXPECT_TRUE(saveAgain().contains("<uniqueModuleId>UVK32KP890F128@USART1</uniqueModuleId>\n\t\t\t<enabled>1</"
                                     "enabled>\n\t\t\t<locationValue>1</locationValue>"));
    m_program.focus(usart);
    m_program.key(QStringLiteral("alt+e"));
    m_program.key(QStringLiteral("Return"));
    ASSERT_TRUE(m_program.waitForNoWindow(QStringLiteral("^USART1$")));
    EXPECT_NE(m_program.waitForWindow(QStringLiteral("^quillon Zovozado - board\\.zdc\\*$")), WId(0));
    m_program.focus(main);
    m_program.key(QStringLiteral("alt+f"));
    m_program.key(QStringLiteral("Up"));
    m_program.key(QStringLiteral("Return"));
    const WId question = m_program.waitForWindow(QStringLiteral("^quillon Zovozado$"), 10000, {main});
    ASSERT_NE(question, WId(0)) << m_program.log();
    still();
    shot(QStringLiteral("8-quit-question"));
    m_program.focus(question);
    // Save has the focus; Discard is next.
    m_program.key(QStringLiteral("Tab"));
    m_program.key(QStringLiteral("space"));
    EXPECT_EQ(m_program.waitForExit(), 0) << m_program.log();
    EXPECT_EQ(m_program.log().find("rror"), std::string::npos) << m_program.log();
}

// The middles of the module boxes that cross the vertical line at `x` between `top` and `bottom` of `screen`:
// the flat band of a box's colour in the middle of its gradient.
QList<int> boxMiddles(const QImage &screen, int x, int top, int bottom)
{
    const QList<QColor> boxColours = {QColor(Qt::lightGray), QColor(193, 215, 46), QColor(Qt::red)};
    QList<int> middles;
    int runStart = -1;
    QColor runColour;
    for (int y = top; y <= bottom + 1; ++y) {
        const QColor colour = y <= bottom ? screen.pixelColor(x, y) : QColor();
        if (runStart >= 0 && colour == runColour)
            continue;
        if (runStart >= 0 && y - runStart >= 6)
            middles.append((runStart + y - 1) / 2);
        runStart = boxColours.contains(colour) ? y : -1;
        runColour = colour;
    }
    return middles;
}

// On a 1366 x 768 screen under a window manager, a part with many modules on a 120-ball grid: every window
// lies whole on the screen with its frame: the main window, the dialog of every module box (each opens centred
// over the main window), GPIO's and then EBI's again, a pin dialog, the pin matrix, the pin list, a report and
// the code viewer. A ball is clicked and its state chosen, Turn and Zoom fit show the bottom view. The
// screenshots go to <pictures>/walks/configurator/laptop/.
TEST_F(ConfiguratorWalk, BgaPartOnALaptopScreen)
{
    const QRect screen(0, 0, 1366, 768);
    ASSERT_EQ(zktest::grabScreen().size(), screen.size());
    ASSERT_TRUE(zktest::hasWindowManager());
    const QColor okColour(193, 215, 46);
    const QColor explicitStateColour(230, 234, 142);
    zktest::WalkProgram bga(QStringLiteral(ZKRADUVORE), {QStringLiteral("--part"), QStringLiteral("UVK32FP995F256")});
    ASSERT_TRUE(bga.start(environment())) << bga.log();
    const auto expectOnScreen = [&](WId window, const QString &what) {
        return expectFramedWithin(bga, window, screen, what);
    };

    // 1. The window opens whole within the screen; the module boxes scroll.
    const WId main = bga.waitForWindow(QStringLiteral("^quillon Zovozado$"));
    ASSERT_NE(main, WId(0)) << bga.log();
    still();
    expectOnScreen(main, QStringLiteral("main window"));
    const QRect area = bga.geometry(main);
    shot(QStringLiteral("laptop/1-window"));

    // 2. Every module box opens its dialog whole: the boxes in view, then those in view once the list is
    // scrolled to its end (only the boxes not seen before, counted from the end of each column).
    const int listTop = area.top() + boxListTop;
    const int listBottom = area.bottom() - 4;
    QStringList opened;
    QMap<QString, QPoint> atTop;
    // A module dialog opens centred over the main window: its frame's centre lies in the middle half of the
    // main window's frame (for a dialog as high as the screen: in its middle columns).
    const QRect mainFrame = bga.frameGeometry(main);
    const QRect middle = mainFrame.adjusted(mainFrame.width() / 4, mainFrame.height() / 4, -mainFrame.width() / 4,
                                            -mainFrame.height() / 4);
    const auto openBox = [&](const QPoint &onScreen, const QString &shotName = QString()) {
        const auto dialog = openDialog(bga, main, onScreen - area.topLeft(), screen,
                                       shotName.isEmpty() ? QString() : QStringLiteral("laptop/") + shotName);
        const QRect &frame = dialog.second;
        if (!dialog.first.isEmpty()) {
            const bool asHighAsTheScreen = frame.height() >= screen.height();
            EXPECT_TRUE(asHighAsTheScreen
                            ? frame.center().x() >= middle.left() && frame.center().x() <= middle.right()
                            : middle.contains(frame.center()))
                << dialog.first.toStdString() << " at " << describe(frame) << ", not over the main window at "
                << describe(mainFrame);
        }
        return dialog.first;
    };
    const int columns[2] = {area.left() + boxColumnX[0], area.left() + boxColumnX[1]};
    const int rows[2] = {(moduleBoxes + 1) / 2, moduleBoxes / 2};
    int seenRows[2] = {0, 0};
    QImage shown = zktest::grabScreen();
    for (int c = 0; c < 2; ++c) {
        for (int y : boxMiddles(shown, columns[c], listTop, listBottom)) {
            const QString title = openBox(QPoint(columns[c], y));
            ASSERT_FALSE(title.isEmpty()) << "no dialog from the box at " << columns[c] << "," << y;
            opened << title;
            atTop.insert(title, QPoint(columns[c], y));
            ++seenRows[c];
        }
    }
    for (int i = 0; i < 12; ++i)
        bga.click(main, QPoint(columns[0], listBottom - 40) - area.topLeft(), 1, 5);
    still();
    shown = zktest::grabScreen();
    for (int c = 0; c < 2; ++c) {
        const QList<int> middles = boxMiddles(shown, columns[c], listTop, listBottom);
        for (int i = std::max(0, int(middles.size()) - (rows[c] - seenRows[c])); i < middles.size(); ++i)
            opened << openBox(QPoint(columns[c], middles[i]));
    }
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened.size(), moduleBoxes) << opened.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(std::unique(opened.begin(), opened.end()), opened.end()) << opened.join(QLatin1Char(' ')).toStdString();

    // 3. GPIO, then EBI again: each keeps to the screen.
    for (int i = 0; i < 12; ++i)
        bga.click(main, QPoint(columns[0], listTop + 40) - area.topLeft(), 1, 4);
    still();
    ASSERT_TRUE(atTop.contains(QStringLiteral("GPIO")) && atTop.contains(QStringLiteral("EBI")));
    EXPECT_EQ(openBox(atTop.value(QStringLiteral("GPIO")), QStringLiteral("2-gpio-dialog")), QStringLiteral("GPIO"));
    EXPECT_EQ(openBox(atTop.value(QStringLiteral("EBI")), QStringLiteral("2-ebi-after-gpio")), QStringLiteral("EBI"));
    if (atTop.contains(QStringLiteral("HFXO")))
        openBox(atTop.value(QStringLiteral("HFXO")), QStringLiteral("2-hfxo-dialog"));

    // 4. J10 and J11, the debug pins, are the only green balls: a click on J10 opens its dialog, where
    // a state is chosen; the ball takes the colour of a chosen state.
    const QRect drawing(area.left() + area.width() / 2 - 80, area.top() + 100, area.width() / 2 + 80,
                        area.height() - 100);
    const QRect debugBalls = pixelsOf(zktest::grabScreen(), okColour, drawing);
    ASSERT_FALSE(debugBalls.isEmpty());
    const QPoint j10(debugBalls.left() + debugBalls.height() / 2, debugBalls.center().y());
    bga.click(main, j10 - area.topLeft());
    const WId pin = bga.waitForWindow(QStringLiteral("^Pin J10 - PF0$"));
    ASSERT_NE(pin, WId(0)) << bga.log();
    bga.focus(pin);
    still();
    expectOnScreen(pin, QStringLiteral("pin dialog"));
    shot(QStringLiteral("laptop/4-pin-j10"));
    bga.click(pin, stateDropdown);
    bga.key(QStringLiteral("Down"));
    bga.key(QStringLiteral("Return"));
    still();
    shot(QStringLiteral("laptop/4-pin-j10-state"));
    bga.key(QStringLiteral("Escape"));
    ASSERT_TRUE(bga.waitForNoWindow(QStringLiteral("^Pin J10")));
    still(area);
    EXPECT_FALSE(pixelsOf(zktest::grabScreen(), explicitStateColour, drawing).isEmpty());

    // 5. Turn, then Zoom fit: the bottom view whole.
    bga.click(main, turnButton);
    bga.focus(main);
    bga.key(QStringLiteral("ctrl+0"));
    still(area);
    shot(QStringLiteral("laptop/5-turned-fit"));
    const QRect turnedState = pixelsOf(zktest::grabScreen(), explicitStateColour, drawing);
    ASSERT_FALSE(turnedState.isEmpty());
    // Mirrored: J10 is now right of J11.
    EXPECT_GT(turnedState.center().x(), pixelsOf(zktest::grabScreen(), okColour, drawing).center().x());

    // 6. View: the pin matrix.
    menuEntry(bga, main, viewMenu, 1);
    lookAt(bga, screen, QStringLiteral("^quillon Zovozado Pin Matrix$"), QStringLiteral("laptop/6-pin-matrix"));

    // 7. The pin list; Output: the pin report and the code viewer.
    lookAtListReportAndCode(bga, main, screen, QStringLiteral("laptop/7-"));
    EXPECT_TRUE(screen.contains(bga.frameGeometry(main)));

    // 8. File, "Quit": Discard.
    bga.focus(main);
    bga.key(QStringLiteral("alt+f"));
    bga.key(QStringLiteral("Up"));
    bga.key(QStringLiteral("Return"));
    const WId question = bga.waitForWindow(QStringLiteral("^quillon Zovozado$"), 10000, {main});
    ASSERT_NE(question, WId(0)) << bga.log();
    bga.focus(question);
    bga.key(QStringLiteral("Tab"));
    bga.key(QStringLiteral("space"));
    EXPECT_EQ(bga.waitForExit(), 0) << bga.log();
    EXPECT_EQ(bga.log().find("rror"), std::string::npos) << bga.log();
}

// On a 1366 x 768 screen under icewm (a thicker title bar, a task bar along the bottom): the main window, GPIO's
// dialog (as high as the work area) and HFXO's, the pin list, the pin report and the code viewer, each on its
// first open, lie whole within the work area with their frames, title bars included. The screenshots go to
// <pictures>/walks/configurator/icewm/.
TEST_F(ConfiguratorWalk, FirstOpensOnAnotherDesktop)
{
    ASSERT_TRUE(zktest::hasWindowManager());
    const QRect workArea = zktest::workArea();
    // The task bar takes its part of the screen.
    ASSERT_LT(workArea.height(), zktest::grabScreen().height());
    m_quiet = workArea;
    zktest::WalkProgram bga(QStringLiteral(ZKRADUVORE), {QStringLiteral("--part"), QStringLiteral("UVK32FP995F256")});
    ASSERT_TRUE(bga.start(environment())) << bga.log();
    const WId main = bga.waitForFramedWindow(QStringLiteral("^quillon Zovozado$"));
    ASSERT_NE(main, WId(0)) << bga.log();
    still();
    expectFramedWithin(bga, main, workArea, QStringLiteral("main window"));
    const QRect area = bga.geometry(main);
    shot(QStringLiteral("icewm/1-window"));

    // GPIO and HFXO are the 15th and 16th boxes of the first column.
    const QList<int> middles =
        boxMiddles(zktest::grabScreen(), area.left() + boxColumnX[0], area.top() + boxListTop, area.bottom() - 4);
    ASSERT_GE(middles.size(), 16);
    const auto box = [&](int index) { return QPoint(boxColumnX[0], middles[index] - area.top()); };
    EXPECT_EQ(openDialog(bga, main, box(14), workArea, QStringLiteral("icewm/2-gpio-dialog")).first,
              QStringLiteral("GPIO"));
    EXPECT_EQ(openDialog(bga, main, box(15), workArea, QStringLiteral("icewm/2-hfxo-dialog")).first,
              QStringLiteral("HFXO"));

    lookAtListReportAndCode(bga, main, workArea, QStringLiteral("icewm/3-"));

    // File, "Quit": nothing to save.
    bga.focus(main);
    bga.key(QStringLiteral("alt+f"));
    bga.key(QStringLiteral("Up"));
    bga.key(QStringLiteral("Return"));
    EXPECT_EQ(bga.waitForExit(), 0) << bga.log();
}

// The names and blocked-signal masks (SigBlk, hexadecimal) of the threads of process `pid`.
QMap<QString, QString> blockedSignalsByThread(const QString &pid)
{
    QMap<QString, QString> masks;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString name = QString::fromUtf8(contents(tasks.filePath(task + QStringLiteral("/comm"))).trimmed());
        const QRegularExpressionMatch blocked =
            QRegularExpression(QStringLiteral("SigBlk:\\s*([0-9a-f]+)"))
                .match(QString::fromUtf8(contents(tasks.filePath(task + QStringLiteral("/status")))));
        if (blocked.hasMatch())
            masks.insert(name, blocked.captured(1));
    }
    return masks;
}

// A desktop whose Qt uses the GTK theme: file dialogs are GTK's, and GTK starts GLib's worker thread with
// every signal blocked. Collections after the dialog must not wait for that thread: the window answers and
// the program ends normally. The collector runs often (GC_FREE_SPACE_DIVISOR) and reports each collection
// (GC_PRINT_STATS), also in the sanitizer build (GC_DONT_GC removed).
TEST_F(ConfiguratorWalk, FileDialogThenCollectionsUnderTheGtkTheme)
{
    zktest::WalkProgram program(QStringLiteral(ZKRADUVORE),
                                {QStringLiteral("--part"), QStringLiteral("UVK32FP995F256")});
    QMap<QString, QString> gtkDesktop = environment();
    gtkDesktop.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    gtkDesktop.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
    gtkDesktop.insert(QStringLiteral("GC_FREE_SPACE_DIVISOR"), QStringLiteral("2000"));
    gtkDesktop.insert(QStringLiteral("GC_PRINT_STATS"), QStringLiteral("1"));
    gtkDesktop.insert(QStringLiteral("GC_DONT_GC"), QString());
    ASSERT_TRUE(program.start(gtkDesktop)) << program.log();
    const WId main = program.waitForWindow(QStringLiteral("^quillon Zovozado"));
    ASSERT_NE(main, WId(0)) << program.log();
    const QString pid = zktest::xdotool({QStringLiteral("getwindowpid"), QString::number(main)});

    // Ctrl+O: GTK's dialog, and with it GLib's worker thread, which blocks every other signal.
    program.focus(main);
    program.key(QStringLiteral("ctrl+o"));
    const WId dialog = program.waitForWindow(QStringLiteral("^Open Chip Config$"));
    ASSERT_NE(dialog, WId(0)) << program.log();
    still();
    shot(QStringLiteral("gtk/1-file-dialog"));
    const QMap<QString, QString> masks = blockedSignalsByThread(pid);
    ASSERT_TRUE(masks.contains(QStringLiteral("gmain"))) << "not GTK's dialog: no GLib worker thread";
    const qulonglong gmain = masks.value(QStringLiteral("gmain")).toULongLong(nullptr, 16);
    const auto bit = [](int signal) { return 1ull << (signal - 1); };
    EXPECT_EQ(gmain & (bit(SIGPWR) | bit(SIGXCPU)), 0u) << masks.value(QStringLiteral("gmain")).toStdString();
    EXPECT_NE(gmain & bit(SIGTERM), 0u) << masks.value(QStringLiteral("gmain")).toStdString();
    program.focus(dialog);
    program.key(QStringLiteral("Escape"));
    ASSERT_TRUE(program.waitForNoWindow(QStringLiteral("^Open Chip Config$"))) << program.log();

    // Code generations until the collector has run three times more; each viewer opens and closes.
    const auto collections = [&program] {
        const std::string log = program.log();
        size_t count = 0;
        for (size_t at = log.find("Marking for collection"); at != std::string::npos;
             at = log.find("Marking for collection", at + 1))
            ++count;
        return count;
    };
    const size_t before = collections();
    for (int round = 0; round < 12 && collections() < before + 3; ++round) {
        program.click(main, codeButton);
        const WId code = program.waitForWindow(QStringLiteral("^quillon Zovozado C-code Output$"), 10000);
        ASSERT_NE(code, WId(0)) << "round " << round << ": the window does not answer\n" << program.log();
        program.focus(code);
        program.key(QStringLiteral("Escape"));
        ASSERT_TRUE(program.waitForNoWindow(QStringLiteral("C-code Output$"), 10000)) << program.log();
    }
    EXPECT_GE(collections(), before + 3);
    still();
    shot(QStringLiteral("gtk/2-after-collections"));

    // File, "Quit".
    program.focus(main);
    program.key(QStringLiteral("alt+f"));
    program.key(QStringLiteral("Up"));
    program.key(QStringLiteral("Return"));
    EXPECT_EQ(program.waitForExit(), 0) << program.log();
}

} // namespace
