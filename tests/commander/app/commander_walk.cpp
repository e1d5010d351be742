// The commander as a new user meets it, under a real X server: started with the simulated kits (in real
// time), driven only with keys and clicks, with a screenshot of every step in the picture folder.

#include "application.h"
#include "packagewriter.h"
#include "walk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

const QString mainTitle = QStringLiteral("^quillon Zirodiriz$");
// Rows of the page list.
const int flashRow = 1;
const int filesRow = 2;
const int demosRow = 3;
const int swoRow = 4;
const int screenshotRow = 5;

// Contrast of black text on the page's background; greyed-out text has less.
const int blackText = 150;
// The name of the last of the six pages in the page list, in the window's coordinates.
const QRect lastPageName(10, 740, 120, 25);

// Pixels of `area` that differ from its most common colour by more than `contrast` in grey: text or a
// picture drawn there.
int inkIn(const QImage &image, const QRect &area, int contrast = 60)
{
    QMap<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qGray(p) - qGray(background)) > contrast)
                ++ink;
        }
    return ink;
}

// Expects the pictures of texts alike but for shading: no pixel differs by more than text from ink.
void expectSameTexts(const QList<QImage> &shown, const QList<QImage> &expected)
{
    ASSERT_EQ(shown.size(), expected.size());
    for (int i = 0; i < shown.size(); ++i) {
        ASSERT_EQ(shown[i].size(), expected[i].size());
        int differing = 0;
        for (int y = 0; y < shown[i].height(); ++y)
            for (int x = 0; x < shown[i].width(); ++x)
                if (qAbs(qGray(shown[i].pixel(x, y)) - qGray(expected[i].pixel(x, y))) > 60)
                    ++differing;
        EXPECT_EQ(differing, 0) << "text " << i << " changed";
    }
}

class CommanderWalk : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(zktest::walkUnavailableReason(), QString());
        ASSERT_TRUE(m_home.isValid());
        // The studio's settings name its installation folder, below which the demos and firmware lie.
        QSettings studio(m_home.filePath(QStringLiteral("config/Vorsande/Corrasel Studio.ini")), QSettings::IniFormat);
        studio.setValue(QStringLiteral("General/install_dir"), m_home.filePath(QStringLiteral("studio")) + '/');
        studio.sync();
        // The development kit with its display, its target slowed down so that a flash takes a moment, and
        // the kit's folder for the user's files.
        QFile scenario(QStringLiteral(ZK_SCENARIO_DIR "/display-kit.ini"));
        ASSERT_TRUE(scenario.open(QIODevice::ReadOnly));
        writeFile(m_home.filePath(QStringLiteral("kit.ini")),
                  scenario.readAll().replace("[target]\n", "[target]\nticks_per_probe_call = 1\n"
                                                           "instructions_per_probe_call = 2\n") +
                      "\n[files]\n\\FLASH = dir\n");
        // Two demos of the development kit with the display's target, each with its description.
        for (const char *demo : {"blink", "clock"}) {
            const QString folder =
                m_home.filePath(QStringLiteral("studio/kits/UVK32MP_DK5165/examples/") + QLatin1String(demo));
            ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/bin")));
            writeFile(folder + QStringLiteral("/bin/") + QLatin1String(demo) + QStringLiteral(".bin"),
                      QByteArray(2048, char(0x5a)));
            writeFile(folder + QStringLiteral("/readme.txt"),
                      QByteArray("The ") + demo + " demo: shows its name on the display and blinks the LEDs.\n");
        }
        // An image to flash (large enough for its progress to show) and a file for the kit.
        QByteArray image(1000 * 1024, 0);
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 7 + i / 256);
        writeFile(m_home.filePath(QStringLiteral("app.bin")), image);
        writeFile(m_home.filePath(QStringLiteral("LOGO.bin")), QByteArray(3000, char(0x42)));
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QMap<QString, QString> environment(const QString &locale = QStringLiteral("C.UTF-8")) const
    {
        return {{QStringLiteral("ZKCOMMANDER_SIM"), m_home.filePath(QStringLiteral("kit.ini"))},
                {QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config"))},
                {QStringLiteral("HOME"), m_home.path()},
                {QStringLiteral("LC_ALL"), locale}};
    }

    // The window's area on the screen, `area` given in the window's coordinates.
    QRect onScreen(WId window, const QRect &area) const
    {
        return area.translated(m_program->geometry(window).topLeft());
    }

    bool still() { return zktest::waitForStillScreen(700, 30000); }

    // Shows page `row` of the page list: a click into the list, then the keys.
    void showPage(WId window, int row)
    {
        m_program->click(window, QPoint(70, 110));
        m_program->key(QStringLiteral("Home"));
        for (int i = 0; i < row; ++i)
            m_program->key(QStringLiteral("Down"));
        ASSERT_TRUE(still());
    }

    int windowWidth(WId window) const { return m_program->geometry(window).width(); }

    // The values of the kit page's MCU box.
    QRect mcuValues(WId window) const { return onScreen(window, QRect(windowWidth(window) - 200, 420, 190, 105)); }

    // The kit page's debug mode box to "MCU" (two entries below "In"). The box's row is one lower on a kit
    // with an FPGA, whose version has a row of its own.
    void chooseDebugModeMcu(WId window, bool fpgaRow = true)
    {
        m_program->click(window, QPoint(windowWidth(window) - 102, fpgaRow ? 332 : 315));
        ASSERT_TRUE(still());
        m_program->key(QStringLiteral("Down"));
        m_program->key(QStringLiteral("Down"));
        m_program->key(QStringLiteral("Return"));
        ASSERT_TRUE(still());
    }

    // The labels of the flash page's buttons, enabled and in view (a target has been read).
    void expectFlashButtonsShown(WId window)
    {
        const QImage shown = zktest::grabScreen();
        const int right = windowWidth(window);
        const QMap<QString, QPoint> buttons = {{QStringLiteral("Browse..."), QPoint(right - 76, 140)},
                                               {QStringLiteral("Flash UVK32"), QPoint(right - 76, 171)},
                                               {QStringLiteral("Protect"), QPoint(right - 96, 248)},
                                               {QStringLiteral("Remove Protection"), QPoint(right - 96, 279)},
                                               {QStringLiteral("Unlock debug access"), QPoint(right - 103, 400)}};
        for (auto it = buttons.cbegin(); it != buttons.cend(); ++it) {
            const QRect label = onScreen(window, QRect(it.value() - QPoint(25, 6), QSize(50, 12)));
            EXPECT_GT(inkIn(shown, label, blackText), 20) << it.key().toStdString();
        }
    }

    // Upload File on the files page, the file typed into its dialog.
    void uploadFile(WId window, const QString &path)
    {
        m_program->click(window, QPoint(windowWidth(window) - 156, 315)); // Upload File
        const WId choose = m_program->waitForWindow(QStringLiteral("^Flash File$"));
        ASSERT_NE(choose, WId(0)) << m_program->log();
        m_program->focus(choose);
        m_program->type(path);
        m_program->key(QStringLiteral("Return"));
        EXPECT_TRUE(m_program->waitForNoWindow(QStringLiteral("^Flash File$")));
    }

    QTemporaryDir m_home;
    std::unique_ptr<zktest::WalkProgram> m_program;
};

TEST_F(CommanderWalk, ConnectFlashUploadCaptureAndScreenshot)
{
    m_program = std::make_unique<zktest::WalkProgram>(QStringLiteral(ZKCOMMANDER));
    ASSERT_TRUE(m_program->start(environment())) << m_program->log();
    const WId window = m_program->waitForWindow(mainTitle);
    ASSERT_NE(window, WId(0)) << m_program->log();
    // The first size: at least the 768 x 580 of smaller fonts, grown to the pages on this large screen.
    const QSize size = m_program->geometry(window).size();
    EXPECT_GE(size.width(), 768);
    EXPECT_GE(size.height(), 580);
    EXPECT_LE(size.width(), 1280);
    EXPECT_LE(size.height(), 1024);
    m_program->focus(window);
    ASSERT_TRUE(still());
    const QRect status = onScreen(window, QRect(300, size.height() - 20, size.width() - 310, 18));
    EXPECT_EQ(inkIn(zktest::grabScreen(), status), 0) << "no firmware in the status line before a connect";
    EXPECT_GT(inkIn(zktest::grabScreen(), onScreen(window, lastPageName)), 20) << "all six pages in the list";
    zktest::saveScreenshot(QStringLiteral("walks/commander/01-no-kit"));

    // Connect: the development kit's page fills, the status line shows the probe's firmware.
    m_program->click(window, QPoint(50, 38));
    ASSERT_TRUE(still());
    EXPECT_GT(inkIn(zktest::grabScreen(), status), 50) << "the firmware in the status line";
    zktest::saveScreenshot(QStringLiteral("walks/commander/02-kit-connected"));

    // The wheel over the debug mode, the address mode and the speed, none of them focused, changes nothing:
    // the target stays unread, nothing is asked. Once clicked, the debug mode takes the wheel ("Out", the
    // target is read) and back ("In").
    const QRect debugMode(windowWidth(window) - 175, 322, 170, 20);
    const QRect addressMode = debugMode.translated(0, 26);
    const QRect speed(480, 28, 125, 20);
    const QPoint away(400, 600);
    // The texts the boxes show, inside the frame that a focused box draws.
    const auto controlsShown = [&] {
        m_program->moveTo(window, away);
        EXPECT_TRUE(still());
        const QImage shown = zktest::grabScreen();
        QList<QImage> texts;
        for (const QRect &control : {debugMode, addressMode, speed})
            texts << shown.copy(onScreen(window, QRect(control.topLeft() + QPoint(5, 4), QSize(70, 12))));
        return texts;
    };
    const QList<QImage> connected = controlsShown();
    for (const QRect &control : {debugMode, addressMode, speed})
        m_program->click(window, control.center(), 1, 5);
    expectSameTexts(controlsShown(), connected);
    EXPECT_EQ(m_program->windows(mainTitle), QList<WId>{window}) << "nothing asked";
    EXPECT_LT(inkIn(zktest::grabScreen(), mcuValues(window), blackText), 50) << "the target read";
    m_program->click(window, debugMode.center());
    m_program->key(QStringLiteral("Escape"));
    m_program->click(window, debugMode.center(), 1, 5);
    ASSERT_TRUE(still());
    EXPECT_GT(inkIn(zktest::grabScreen(), mcuValues(window), blackText), 300) << "the target's identity";
    m_program->click(window, debugMode.center(), 1, 4);
    expectSameTexts(controlsShown(), connected);

    // Another address, cancelled: the box shows the kit's address again.
    m_program->click(window, addressMode.center());
    m_program->key(QStringLiteral("Down"));
    m_program->key(QStringLiteral("Return"));
    const WId addressQuestion = m_program->waitForWindow(mainTitle, 10000, {window});
    ASSERT_NE(addressQuestion, WId(0)) << m_program->log();
    m_program->focus(addressQuestion);
    m_program->key(QStringLiteral("Escape"));
    for (int i = 0; i < 100 && m_program->windows(mainTitle).size() > 1; ++i)
        QThread::msleep(100);
    EXPECT_EQ(m_program->windows(mainTitle), QList<WId>{window});
    m_program->focus(window);
    expectSameTexts(controlsShown(), connected);

    m_program->click(window, QPoint(540, 38));
    ASSERT_TRUE(still());
    zktest::saveScreenshot(QStringLiteral("walks/commander/03-speed-list"));
    m_program->key(QStringLiteral("Escape"));
    ASSERT_TRUE(still());

    // The kit's debug mode to "MCU": the target behind the kit is read and shown.
    chooseDebugModeMcu(window);
    EXPECT_GT(inkIn(zktest::grabScreen(), mcuValues(window), blackText), 300) << "the target's identity";
    zktest::saveScreenshot(QStringLiteral("walks/commander/04-kit-debug-mcu"));

    // The flash page at the window's first size: every button in view, none behind a scroll.
    showPage(window, flashRow);
    zktest::saveScreenshot(QStringLiteral("walks/commander/05-flash-page"));
    expectFlashButtonsShown(window);

    // SWO text arriving in the emptied console.
    showPage(window, swoRow);
    const QRect console = onScreen(window, QRect(170, 115, 540, 380));
    m_program->click(window, QPoint(size.width() - 156, size.height() - 65)); // Clear
    ASSERT_TRUE(still());
    EXPECT_LT(inkIn(zktest::grabScreen(), console), 20);
    m_program->click(window, QPoint(size.width() - 71, size.height() - 65)); // Start
    QThread::msleep(1500);
    ASSERT_TRUE(still());
    EXPECT_GT(inkIn(zktest::grabScreen(), console), 200) << "SWO text in the console";
    zktest::saveScreenshot(QStringLiteral("walks/commander/06-swo-text"));
    m_program->click(window, QPoint(size.width() - 71, size.height() - 65)); // Stop
    ASSERT_TRUE(still());

    // A screenshot of the kit's display (its test pattern), saved through the file dialog.
    showPage(window, screenshotRow);
    const int pageMiddle = (size.width() + 136) / 2;
    const QRect picture = onScreen(window, QRect(pageMiddle - 150, 225, 300, 225));
    m_program->click(window, QPoint(size.width() - 90, 480)); // Take screenshot!
    ASSERT_TRUE(still());
    EXPECT_GT(inkIn(zktest::grabScreen(), picture), 1000) << "the test pattern";
    zktest::saveScreenshot(QStringLiteral("walks/commander/07-screenshot"));
    m_program->click(window, QPoint(size.width() - 195, 480)); // Save
    const WId save = m_program->waitForWindow(QStringLiteral("^Save Screenshot$"));
    ASSERT_NE(save, WId(0)) << m_program->log();
    m_program->focus(save);
    const QString saved = m_home.filePath(QStringLiteral("display.png"));
    m_program->type(saved);
    // The dialog's text cursor blinks: the screen is never still while it has the focus.
    QThread::msleep(800);
    zktest::saveScreenshot(QStringLiteral("walks/commander/08-screenshot-save"));
    m_program->key(QStringLiteral("Return"));
    EXPECT_TRUE(m_program->waitForNoWindow(QStringLiteral("^Save Screenshot$")));
    ASSERT_TRUE(still());
    EXPECT_EQ(QImage(saved).size(), QSize(320, 240)) << saved.toStdString();

    // Flashing an image: the progress dialog while it runs.
    showPage(window, flashRow);
    m_program->click(window, QPoint(300, 140)); // the binary file's line
    m_program->type(m_home.filePath(QStringLiteral("app.bin")));
    m_program->click(window, QPoint(size.width() - 76, 171)); // Flash UVK32
    const WId flashing = m_program->waitForWindow(QStringLiteral("^Flashing UVK32\\.\\.\\.$"));
    ASSERT_NE(flashing, WId(0)) << m_program->log();
    zktest::saveScreenshot(QStringLiteral("walks/commander/09-flash-progress"));
    EXPECT_TRUE(m_program->waitForNoWindow(QStringLiteral("^Flashing UVK32"), 180000));
    ASSERT_TRUE(still());

    // A file uploaded to the kit, then listed.
    showPage(window, filesRow);
    const QRect fileList = onScreen(window, QRect(170, 130, size.width() - 230, 160));
    EXPECT_EQ(inkIn(zktest::grabScreen(), fileList), 0) << "the kit's FLASH folder starts empty";
    uploadFile(window, m_home.filePath(QStringLiteral("LOGO.bin")));
    EXPECT_TRUE(m_program->waitForNoWindow(QStringLiteral("^Uploading file"), 120000));
    ASSERT_TRUE(still());
    EXPECT_GT(inkIn(zktest::grabScreen(), fileList), 50) << "LOGO.bin listed";
    zktest::saveScreenshot(QStringLiteral("walks/commander/10-files-uploaded"));

    // The demos of the kit's target, one chosen with its description.
    showPage(window, demosRow);
    const QRect description = onScreen(window, QRect(170, 310, size.width() - 230, 180));
    m_program->click(window, QPoint(188, 135)); // the first demo
    ASSERT_TRUE(still());
    EXPECT_GT(inkIn(zktest::grabScreen(), description), 50) << "the demo's description";
    zktest::saveScreenshot(QStringLiteral("walks/commander/11-demos"));

    // The about box.
    m_program->focus(window);
    m_program->key(QStringLiteral("alt+h"));
    ASSERT_TRUE(still());
    m_program->key(QStringLiteral("a"));
    const WId about = m_program->waitForWindow(QStringLiteral("^About quillon Zirodiriz$"));
    ASSERT_NE(about, WId(0)) << m_program->log();
    ASSERT_TRUE(still());
    zktest::saveScreenshot(QStringLiteral("walks/commander/20-about"));
    m_program->focus(about);
    m_program->key(QStringLiteral("Return"));
    EXPECT_TRUE(m_program->waitForNoWindow(QStringLiteral("^About quillon Zirodiriz$")));

    // File, Exit.
    m_program->focus(window);
    m_program->key(QStringLiteral("ctrl+q"));
    EXPECT_EQ(m_program->waitForExit(), 0) << m_program->log();
}

// A starter kit whose scenario names no clock: the window runs it in real time, so the kit page's timers
// fire by themselves. Its firmware folder holds a newer package, and its file system is nearly full.
TEST_F(CommanderWalk, StarterKitInRealTimeUpdateAndAFullKit)
{
    QFile basic(QStringLiteral(ZK_SCENARIO_DIR "/basic.ini"));
    ASSERT_TRUE(basic.open(QIODevice::ReadOnly));
    const QByteArray scenario = basic.readAll();
    ASSERT_EQ(scenario.indexOf("clock"), -1) << "a scenario that leaves the clock to the kind of run";
    // 2058 bytes of files at the start; the package's 9 replace 2048 of them; the upload needs 3000.
    writeFile(m_home.filePath(QStringLiteral("starter.ini")),
              QByteArray(scenario).replace("[kit]\n", "[kit]\nfs_capacity = 2100\n"));
    const QString package = m_home.filePath(QStringLiteral("studio/kits/firmware/STK5160/S4414_STK5160_3v0p0.qxz"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(package).path()));
    ASSERT_TRUE(packagewriter::writeFile(
        package, packagewriter::applicationPackage(
                     "4121C\n", {packagewriter::compressed("new.bin", "\\COMMON\\appl", "new image")})));

    m_program = std::make_unique<zktest::WalkProgram>(QStringLiteral(ZKCOMMANDER));
    QMap<QString, QString> starter = environment();
    starter.insert(QStringLiteral("ZKCOMMANDER_SIM"), m_home.filePath(QStringLiteral("starter.ini")));
    ASSERT_TRUE(m_program->start(starter)) << m_program->log();
    const WId window = m_program->waitForWindow(mainTitle);
    ASSERT_NE(window, WId(0)) << m_program->log();
    m_program->focus(window);
    ASSERT_TRUE(still());

    // The first connect of this kit finds the newer package and offers it.
    m_program->click(window, QPoint(50, 38));
    const WId offer = m_program->waitForWindow(mainTitle, 30000, {window});
    ASSERT_NE(offer, WId(0)) << m_program->log();
    ASSERT_TRUE(still());
    zktest::saveScreenshot(QStringLiteral("walks/commander/12-update-offer"));
    m_program->focus(offer);
    m_program->key(QStringLiteral("Return")); // Yes
    EXPECT_NE(m_program->waitForWindow(QStringLiteral("^Installing package\\.\\.\\.$"), 10000), WId(0))
        << m_program->log();
    EXPECT_TRUE(m_program->waitForNoWindow(QStringLiteral("^Installing package"), 120000));
    ASSERT_TRUE(still());
    EXPECT_EQ(m_program->windows(mainTitle), QList<WId>{window}) << "no error after the install";
    zktest::saveScreenshot(QStringLiteral("walks/commander/13-update-installed"));

    // Debug mode "MCU": the box of the target fills 200 ms later, in real time.
    m_program->focus(window);
    EXPECT_LT(inkIn(zktest::grabScreen(), mcuValues(window), blackText), 50) << "greyed out before";
    chooseDebugModeMcu(window, false);
    EXPECT_GT(inkIn(zktest::grabScreen(), mcuValues(window), blackText), 300) << "the target's identity";
    zktest::saveScreenshot(QStringLiteral("walks/commander/14-starter-kit-debug-mcu"));

    // An upload that the kit has no room for ends in the error box.
    showPage(window, filesRow);
    uploadFile(window, m_home.filePath(QStringLiteral("LOGO.bin")));
    const WId error = m_program->waitForWindow(mainTitle, 60000, {window});
    ASSERT_NE(error, WId(0)) << m_program->log();
    ASSERT_TRUE(still());
    zktest::saveScreenshot(QStringLiteral("walks/commander/15-upload-kit-full"));
    m_program->focus(error);
    m_program->key(QStringLiteral("Return"));
    ASSERT_TRUE(still());
    EXPECT_EQ(m_program->windows(mainTitle), QList<WId>{window});
    // The progress dialog stays until the user cancels it.
    const WId uploading = m_program->waitForWindow(QStringLiteral("^Uploading file\\.\\.\\.$"), 30000);
    ASSERT_NE(uploading, WId(0)) << m_program->log();
    m_program->focus(uploading);
    m_program->key(QStringLiteral("Escape"));
    EXPECT_TRUE(m_program->waitForNoWindow(QStringLiteral("^Uploading file"), 30000));
    ASSERT_TRUE(still());

    m_program->focus(window);
    m_program->key(QStringLiteral("ctrl+q"));
    EXPECT_EQ(m_program->waitForExit(), 0) << m_program->log();
}

// Run on a 1366 x 768 screen under a window manager (commander_walk_small_screen): the window takes the
// screen's height with its frame, keeps the width its pages need, shows the probe's firmware in its status
// line, and the page list scrolls. On every page the window stays whole on the screen.
TEST_F(CommanderWalk, FirstSizeOnASmallScreen)
{
    const QRect screen(QPoint(0, 0), zktest::grabScreen().size());
    ASSERT_EQ(screen.size(), QSize(1366, 768));
    ASSERT_TRUE(zktest::hasWindowManager());
    m_program = std::make_unique<zktest::WalkProgram>(QStringLiteral(ZKCOMMANDER));
    ASSERT_TRUE(m_program->start(environment())) << m_program->log();
    const WId window = m_program->waitForWindow(mainTitle);
    ASSERT_NE(window, WId(0)) << m_program->log();
    m_program->focus(window);
    m_program->click(window, QPoint(50, 38));
    ASSERT_TRUE(still());
    const QRect frame = m_program->frameGeometry(window);
    EXPECT_TRUE(screen.contains(frame)) << "the window on the screen";
    EXPECT_EQ(frame.height(), screen.height());
    EXPECT_GT(frame.height(), m_program->geometry(window).height()) << "a frame around the window";
    EXPECT_GE(frame.width(), 768);
    const QSize size = m_program->geometry(window).size();
    EXPECT_GT(inkIn(zktest::grabScreen(), onScreen(window, QRect(300, size.height() - 20, size.width() - 310, 18))), 20)
        << "the probe's firmware in the status line";
    zktest::saveScreenshot(QStringLiteral("walks/commander/40-small-screen"));
    chooseDebugModeMcu(window);
    for (int row = 0; row <= screenshotRow; ++row) {
        showPage(window, row);
        EXPECT_TRUE(screen.contains(m_program->frameGeometry(window))) << "page " << row;
        if (row == flashRow) {
            zktest::saveScreenshot(QStringLiteral("walks/commander/41-small-screen-flash-page"));
            expectFlashButtonsShown(window);
        }
    }
    m_program->key(QStringLiteral("ctrl+q"));
    EXPECT_EQ(m_program->waitForExit(), 0) << m_program->log();
}

// A GNOME or XFCE desktop, whose Qt uses the GTK platform theme (commander_walk_gtk_theme: 1366 x 768 under
// openbox): the window opens, connects to the kit, and flashes an image chosen in the flash page's file
// dialog, which is GTK's. The image is the large one of the first walk, so that its progress dialog shows
// for seconds on any machine. The flash holds the image once the program has ended.
TEST_F(CommanderWalk, ConnectAndFlashUnderTheGtkTheme)
{
    ASSERT_TRUE(zktest::hasWindowManager());
    const QString state = m_home.filePath(QStringLiteral("state"));
    QMap<QString, QString> gtkDesktop = environment();
    gtkDesktop.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    gtkDesktop.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
    gtkDesktop.insert(QStringLiteral("ZKCOMMANDER_SIM_STATE"), state);
    m_program = std::make_unique<zktest::WalkProgram>(QStringLiteral(ZKCOMMANDER));
    ASSERT_TRUE(m_program->start(gtkDesktop)) << m_program->log();
    const WId window = m_program->waitForFramedWindow(mainTitle);
    ASSERT_NE(window, WId(0)) << m_program->log();
    m_program->focus(window);
    m_program->click(window, QPoint(50, 38)); // Connect
    ASSERT_TRUE(still());
    const QSize size = m_program->geometry(window).size();
    EXPECT_GT(inkIn(zktest::grabScreen(), onScreen(window, QRect(300, size.height() - 20, size.width() - 310, 18))), 20)
        << "the probe's firmware in the status line";
    chooseDebugModeMcu(window);
    showPage(window, flashRow);
    zktest::saveScreenshot(QStringLiteral("walks/commander/60-gtk-flash-page"));

    // Browse...: GTK's dialog, which takes a typed path in its location field.
    m_program->click(window, QPoint(size.width() - 76, 140));
    const WId choose = m_program->waitForWindow(QStringLiteral("^Flash File$"));
    ASSERT_NE(choose, WId(0)) << m_program->log();
    EXPECT_EQ(zktest::windowRole(choose), QStringLiteral("GtkFileChooserDialog")) << "GTK's file dialog";
    ASSERT_TRUE(still());
    zktest::saveScreenshot(QStringLiteral("walks/commander/61-gtk-file-dialog"));
    m_program->focus(choose);
    m_program->key(QStringLiteral("ctrl+l"));
    const QString imagePath = m_home.filePath(QStringLiteral("app.bin"));
    m_program->type(imagePath);
    QThread::msleep(500);
    m_program->key(QStringLiteral("Return"));
    ASSERT_TRUE(m_program->waitForNoWindow(QStringLiteral("^Flash File$"))) << m_program->log();
    ASSERT_TRUE(still());

    m_program->click(window, QPoint(size.width() - 76, 171)); // Flash UVK32
    ASSERT_NE(m_program->waitForWindow(QStringLiteral("^Flashing UVK32\\.\\.\\.$"), 30000), WId(0)) << m_program->log();
    zktest::saveScreenshot(QStringLiteral("walks/commander/62-gtk-flash-progress"));
    EXPECT_TRUE(m_program->waitForNoWindow(QStringLiteral("^Flashing UVK32"), 180000)) << m_program->log();
    // The focus has gone on to a spin box, whose text cursor blinks.
    QThread::msleep(800);
    zktest::saveScreenshot(QStringLiteral("walks/commander/63-gtk-flashed"));
    EXPECT_EQ(m_program->windows(mainTitle), QList<WId>{window}) << "no error box after the flash";

    m_program->focus(window);
    m_program->key(QStringLiteral("ctrl+q"));
    EXPECT_EQ(m_program->waitForExit(), 0) << m_program->log();
    QFile image(imagePath);
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    const QByteArray app = image.readAll();
    const QStringList flash = QDir(state).entryList({QStringLiteral("flash-*.bin")}, QDir::Files);
    ASSERT_EQ(flash.size(), 1) << flash.join(QLatin1Char(' ')).toStdString();
    QFile saved(QDir(state).filePath(flash.first()));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray held = saved.read(app.size());
    ASSERT_EQ(held.size(), app.size());
    int differs = 0;
    while (differs < app.size() && held[differs] == app[differs])
        ++differs;
    EXPECT_EQ(differs, app.size()) << "the flash differs from the image from byte " << differs;
}

TEST_F(CommanderWalk, ShowsTheWindowInChinese)
{
    // The menus, the tool bar and the page list, connected, in one locale and then the other.
    QImage shown[2];
    const char *const locales[2] = {"C.UTF-8", "zh_CN.UTF-8"};
    for (int n = 0; n < 2; ++n) {
        m_program = std::make_unique<zktest::WalkProgram>(QStringLiteral(ZKCOMMANDER));
        ASSERT_TRUE(m_program->start(environment(QLatin1String(locales[n])))) << m_program->log();
        const WId window = m_program->waitForWindow(mainTitle);
        ASSERT_NE(window, WId(0)) << m_program->log();
        m_program->focus(window);
        m_program->click(window, QPoint(30, 38));
        ASSERT_TRUE(still());
        shown[n] = zktest::grabScreen().copy(onScreen(window, QRect(0, 0, 768, 580)));
        if (n == 1)
            zktest::saveScreenshot(QStringLiteral("walks/commander/30-chinese"));
        m_program->key(QStringLiteral("ctrl+q"));
        EXPECT_EQ(m_program->waitForExit(), 0) << m_program->log();
    }
    const QRect menusAndToolBar(0, 0, 600, 50);
    const QRect pageNames(10, 150, 110, 30);
    EXPECT_NE(shown[0].copy(menusAndToolBar), shown[1].copy(menusAndToolBar));
    EXPECT_NE(shown[0].copy(pageNames), shown[1].copy(pageNames));
    EXPECT_GT(inkIn(shown[1], pageNames), 20) << "the kit page's name in Chinese";
}

// The simulated kit's state, changed by the run, cannot be saved when the window closes (a folder stands
// where its flash file goes): a message box says so before the program ends, failing.
TEST_F(CommanderWalk, AStateThatCannotBeSavedIsShownBeforeTheEnd)
{
    const QString state = m_home.filePath(QStringLiteral("state"));
    ASSERT_TRUE(QDir().mkpath(state + QStringLiteral("/flash-1.bin")));
    QMap<QString, QString> variables = environment();
    variables.insert(QStringLiteral("ZKCOMMANDER_SIM_STATE"), state);
    m_program = std::make_unique<zktest::WalkProgram>(QStringLiteral(ZKCOMMANDER));
    ASSERT_TRUE(m_program->start(variables)) << m_program->log();
    const WId window = m_program->waitForWindow(mainTitle);
    ASSERT_NE(window, WId(0)) << m_program->log();
    m_program->focus(window);
    ASSERT_TRUE(still());
    // A run that changes nothing saves nothing: connect and set the kit's debug mode.
    m_program->click(window, QPoint(50, 38));
    ASSERT_TRUE(still());
    chooseDebugModeMcu(window);
    m_program->key(QStringLiteral("ctrl+q"));
    const WId box = m_program->waitForWindow(mainTitle, 30000, {window});
    ASSERT_NE(box, WId(0)) << m_program->log();
    ASSERT_TRUE(still());
    zktest::saveScreenshot(QStringLiteral("walks/commander/50-state-not-saved"));
    m_program->focus(box);
    m_program->key(QStringLiteral("Return"));
    EXPECT_EQ(m_program->waitForExit(), 1) << m_program->log();
    EXPECT_NE(m_program->log().find("cannot save the simulated kit's state in " + state.toStdString()),
              std::string::npos)
        << m_program->log();
}

TEST_F(CommanderWalk, AnyArgumentMeansNoWindow)
{
    m_program = std::make_unique<zktest::WalkProgram>(QStringLiteral(ZKCOMMANDER), QStringList{"--bogus"});
    ASSERT_TRUE(m_program->start(environment())) << m_program->log();
    EXPECT_EQ(m_program->waitForExit(), 1) << m_program->log();
    EXPECT_EQ(m_program->waitForWindow(mainTitle, 500), WId(0));
}

} // namespace
