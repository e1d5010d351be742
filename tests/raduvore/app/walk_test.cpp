// The configurator as a new user meets it, under Xvfb: the empty window, a new project, a module box
// and its dialog, saving, the code viewer, the PDF export and a report, closing and reopening, the pin
// list and quitting without saving. The screenshots go to <pictures>/walks/configurator/.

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

namespace {

const testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

const QString mainTitle = QStringLiteral("^quillon Zovozado");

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
const QPoint outputMenu(113, 10);
const QPoint turnButton(130, 42); // "Switch between Top or Bottom package view" in the tool bar
// On UVK32FP995F256: the ADC0 box, third in the first column; the state choice of a pin dialog.
const QPoint adc0Box(60, 168);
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
    void still(const QRect &region = QRect()) { ASSERT_TRUE(zktest::waitForStillScreen(500, 20000, region)); }

    QTemporaryDir m_home;
    zktest::WalkProgram m_program{QStringLiteral(ZKRADUVORE)};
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
    ASSERT_TRUE(QFile::exists(pdf));
    const QByteArray info = outputOf(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\nPages:\\s+1\\n")).match(QString::fromLatin1(info)).hasMatch())
        << info.constData();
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
    // The pin list covers the boxes; its link opens the module dialog.
    m_program.click(pinList, pinListUsart1Link - m_program.geometry(pinList).topLeft());
    usart = m_program.waitForWindow(QStringLiteral("^USART1$"));
    ASSERT_NE(usart, WId(0)) << m_program.log();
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

// On a 1366 x 768 screen, a part with 41 modules on a 120-ball grid: the window within the screen,
// a ball clicked and its state chosen, Turn and Zoom fit, the pin matrix, the pin report and the ADC0
// dialog whole. The screenshots go to <pictures>/walks/configurator/laptop/.
TEST_F(ConfiguratorWalk, BgaPartOnALaptopScreen)
{
    const QRect screen(0, 0, 1366, 768);
    const QColor okColour(193, 215, 46);
    const QColor explicitStateColour(230, 234, 142);
    zktest::WalkProgram bga(QStringLiteral(ZKRADUVORE), {QStringLiteral("--part"), QStringLiteral("UVK32FP995F256")});
    ASSERT_TRUE(bga.start(environment())) << bga.log();

    // 1. The window opens within the screen; the module boxes scroll.
    const WId main = bga.waitForWindow(QStringLiteral("^quillon Zovozado$"));
    ASSERT_NE(main, WId(0)) << bga.log();
    const QRect frame = bga.geometry(main);
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                        << frame.height();
    still();
    shot(QStringLiteral("laptop/1-window"));

    // 2. J10 and J11, the debug pins, are the only green balls: a click on J10 opens its dialog, where
    // a state is chosen; the ball takes the colour of a chosen state.
    const QRect drawing(frame.left() + frame.width() / 2 - 80, frame.top() + 100, frame.width() / 2 + 80,
                        frame.height() - 100);
    const QRect debugBalls = pixelsOf(zktest::grabScreen(), okColour, drawing);
    ASSERT_FALSE(debugBalls.isEmpty());
    const QPoint j10(debugBalls.left() + debugBalls.height() / 2, debugBalls.center().y());
    bga.click(main, j10 - frame.topLeft());
    const WId pin = bga.waitForWindow(QStringLiteral("^Pin J10 - PF0$"));
    ASSERT_NE(pin, WId(0)) << bga.log();
    EXPECT_TRUE(screen.contains(bga.geometry(pin)));
    bga.focus(pin);
    still();
    shot(QStringLiteral("laptop/2-pin-j10"));
    bga.click(pin, stateDropdown);
    bga.key(QStringLiteral("Down"));
    bga.key(QStringLiteral("Return"));
    still();
    shot(QStringLiteral("laptop/2-pin-j10-state"));
    bga.key(QStringLiteral("Escape"));
    ASSERT_TRUE(bga.waitForNoWindow(QStringLiteral("^Pin J10")));
    still(frame);
    EXPECT_FALSE(pixelsOf(zktest::grabScreen(), explicitStateColour, drawing).isEmpty());

    // 3. Turn, then Zoom fit: the bottom view whole.
    bga.click(main, turnButton);
    bga.focus(main);
    bga.key(QStringLiteral("ctrl+0"));
    still(frame);
    shot(QStringLiteral("laptop/3-turned-fit"));
    const QRect turnedState = pixelsOf(zktest::grabScreen(), explicitStateColour, drawing);
    ASSERT_FALSE(turnedState.isEmpty());
    // Mirrored: J10 is now right of J11.
    EXPECT_GT(turnedState.center().x(), pixelsOf(zktest::grabScreen(), okColour, drawing).center().x());

    // Waits for the window, checks that it lies within the screen, takes its screenshot and closes it.
    const auto lookAt = [&](const QString &title, const QString &name) {
        const WId window = bga.waitForWindow(title);
        ASSERT_NE(window, WId(0)) << title.toStdString() << "\n" << bga.log();
        EXPECT_TRUE(screen.contains(bga.geometry(window))) << title.toStdString();
        still();
        shot(QStringLiteral("laptop/") + name);
        bga.focus(window);
        bga.key(QStringLiteral("Escape"));
        ASSERT_TRUE(bga.waitForNoWindow(title));
    };

    // 4. View, "Show matrix view".
    bga.click(main, viewMenu);
    bga.key(QStringLiteral("Down"));
    bga.key(QStringLiteral("Return"));
    lookAt(QStringLiteral("^quillon Zovozado Pin Matrix$"), QStringLiteral("4-pin-matrix"));

    // 5. Output, "Pin Configuration Report".
    bga.focus(main);
    bga.click(main, outputMenu);
    bga.key(QStringLiteral("Down"));
    bga.key(QStringLiteral("Down"));
    bga.key(QStringLiteral("Return"));
    lookAt(QStringLiteral("^quillon Zovozado Pin Configuration Report$"), QStringLiteral("5-pin-report"));

    // 6. The ADC0 box opens its dialog whole, "Scan mode" on its right.
    bga.click(main, adc0Box);
    lookAt(QStringLiteral("^ADC0$"), QStringLiteral("6-adc0-dialog"));

    // 7. File, "Quit": Discard.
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

} // namespace
