// The commander as a new user meets it, under a real X server: started with the simulated development kit
// (in real time), driven only with keys and clicks, with a screenshot of every step in the picture folder.

#include "application.h"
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

// Pixels of `area` that differ clearly from its most common colour: text or a picture drawn there.
int inkIn(const QImage &image, const QRect &area)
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
            if (qAbs(qGray(p) - qGray(background)) > 60)
                ++ink;
        }
    return ink;
}

class CommanderWalk : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(zktest::walkUnavailableReason(), QString());
        ASSERT_TRUE(home.isValid());
        // The studio's settings name its installation folder, below which the demos and firmware lie.
        QSettings studio(home.filePath(QStringLiteral("config/Vorsande/Corrasel Studio.ini")), QSettings::IniFormat);
        studio.setValue(QStringLiteral("General/install_dir"), home.filePath(QStringLiteral("studio")) + '/');
        studio.sync();
        // The development kit with its display, its target slowed down so that a flash takes a moment, and
        // the kit's folder for the user's files.
        QFile scenario(QStringLiteral(ZK_SCENARIO_DIR "/display-kit.ini"));
        ASSERT_TRUE(scenario.open(QIODevice::ReadOnly));
        writeFile(home.filePath(QStringLiteral("kit.ini")),
                  scenario.readAll().replace("[target]\n", "[target]\nticks_per_probe_call = 1\n"
                                                           "instructions_per_probe_call = 2\n") +
                      "\n[files]\n\\FLASH = dir\n");
        // Two demos of the development kit with the display's target, each with its description.
        for (const char *demo : {"blink", "clock"}) {
            const QString folder =
                home.filePath(QStringLiteral("studio/kits/UVK32MP_DK5165/examples/") + QLatin1String(demo));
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
        writeFile(home.filePath(QStringLiteral("app.bin")), image);
        writeFile(home.filePath(QStringLiteral("LOGO.bin")), QByteArray(3000, char(0x42)));
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QMap<QString, QString> environment(const QString &locale = QStringLiteral("C.UTF-8")) const
    {
        return {{QStringLiteral("ZKCOMMANDER_SIM"), home.filePath(QStringLiteral("kit.ini"))},
                {QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config"))},
                {QStringLiteral("HOME"), home.path()},
                {QStringLiteral("LC_ALL"), locale}};
    }

    // The window's area on the screen, `area` given in the window's coordinates.
    QRect onScreen(WId window, const QRect &area) const { return area.translated(program->geometry(window).topLeft()); }

    bool still() { return zktest::waitForStillScreen(700, 30000); }

    // Shows page `row` of the page list: a click into the list, then the keys.
    void showPage(WId window, int row)
    {
        program->click(window, QPoint(70, 110));
        program->key(QStringLiteral("Home"));
        for (int i = 0; i < row; ++i)
            program->key(QStringLiteral("Down"));
        ASSERT_TRUE(still());
    }

    QTemporaryDir home;
    std::unique_ptr<zktest::WalkProgram> program;
};

TEST_F(CommanderWalk, ConnectFlashUploadCaptureAndScreenshot)
{
    program = std::make_unique<zktest::WalkProgram>(QStringLiteral(ZKCOMMANDER));
    ASSERT_TRUE(program->start(environment())) << program->log();
    const WId window = program->waitForWindow(mainTitle);
    ASSERT_NE(window, WId(0)) << program->log();
    EXPECT_EQ(program->geometry(window).size(), QSize(768, 580));
    program->focus(window);
    ASSERT_TRUE(still());
    const QRect status = onScreen(window, QRect(300, 560, 460, 18));
    EXPECT_EQ(inkIn(zktest::grabScreen(), status), 0) << "no firmware in the status line before a connect";
    zktest::saveScreenshot(QStringLiteral("walks/commander/01-no-kit"));

    // Connect: the development kit's page fills, the status line shows the probe's firmware.
    program->click(window, QPoint(50, 38));
    ASSERT_TRUE(still());
    EXPECT_GT(inkIn(zktest::grabScreen(), status), 50) << "the firmware in the status line";
    zktest::saveScreenshot(QStringLiteral("walks/commander/02-kit-connected"));
    program->click(window, QPoint(540, 38));
    ASSERT_TRUE(still());
    zktest::saveScreenshot(QStringLiteral("walks/commander/03-speed-list"));
    program->key(QStringLiteral("Escape"));
    ASSERT_TRUE(still());

    // The kit's debug mode to "MCU": the target behind the kit is read and shown.
    const QRect mcuValues = onScreen(window, QRect(560, 430, 180, 100));
    EXPECT_LT(inkIn(zktest::grabScreen(), mcuValues), 3000) << "greyed out before";
    program->click(window, QPoint(669, 342));
    ASSERT_TRUE(still());
    program->key(QStringLiteral("Down"));
    program->key(QStringLiteral("Down"));
    program->key(QStringLiteral("Return"));
    ASSERT_TRUE(still());
    zktest::saveScreenshot(QStringLiteral("walks/commander/04-kit-debug-mcu"));

    // SWO text arriving in the emptied console.
    showPage(window, swoRow);
    const QRect console = onScreen(window, QRect(165, 110, 540, 380));
    program->click(window, QPoint(611, 522)); // Clear
    ASSERT_TRUE(still());
    EXPECT_LT(inkIn(zktest::grabScreen(), console), 20);
    program->click(window, QPoint(697, 522)); // Start
    QThread::msleep(1500);
    ASSERT_TRUE(still());
    EXPECT_GT(inkIn(zktest::grabScreen(), console), 200) << "SWO text in the console";
    zktest::saveScreenshot(QStringLiteral("walks/commander/06-swo-text"));
    program->click(window, QPoint(697, 522)); // Stop
    ASSERT_TRUE(still());

    // A screenshot of the kit's display (its test pattern), saved through the file dialog.
    showPage(window, screenshotRow);
    const QRect picture = onScreen(window, QRect(295, 225, 310, 230));
    program->click(window, QPoint(678, 480)); // Take screenshot!
    ASSERT_TRUE(still());
    EXPECT_GT(inkIn(zktest::grabScreen(), picture), 1000) << "the test pattern";
    zktest::saveScreenshot(QStringLiteral("walks/commander/07-screenshot"));
    program->click(window, QPoint(573, 480)); // Save
    const WId save = program->waitForWindow(QStringLiteral("^Save Screenshot$"));
    ASSERT_NE(save, WId(0)) << program->log();
    program->focus(save);
    const QString saved = home.filePath(QStringLiteral("display.png"));
    program->type(saved);
    // The dialog's text cursor blinks: the screen is never still while it has the focus.
    QThread::msleep(800);
    zktest::saveScreenshot(QStringLiteral("walks/commander/08-screenshot-save"));
    program->key(QStringLiteral("Return"));
    EXPECT_TRUE(program->waitForNoWindow(QStringLiteral("^Save Screenshot$")));
    ASSERT_TRUE(still());
    EXPECT_EQ(QImage(saved).size(), QSize(320, 240)) << saved.toStdString();

    // Larger, as a user makes the window for the pages that need more room.
    zktest::xdotool(
        {QStringLiteral("windowsize"), QString::number(window), QStringLiteral("1000"), QStringLiteral("700")});
    ASSERT_TRUE(still());
    ASSERT_EQ(program->geometry(window).size(), QSize(1000, 700));

    // Flashing an image: the progress dialog while it runs.
    showPage(window, flashRow);
    program->click(window, QPoint(522, 146)); // the binary file's line
    program->type(home.filePath(QStringLiteral("app.bin")));
    program->click(window, QPoint(925, 171)); // Flash UVK32
    const WId flashing = program->waitForWindow(QStringLiteral("^Flashing UVK32\\.\\.\\.$"));
    ASSERT_NE(flashing, WId(0)) << program->log();
    zktest::saveScreenshot(QStringLiteral("walks/commander/09-flash-progress"));
    EXPECT_TRUE(program->waitForNoWindow(QStringLiteral("^Flashing UVK32"), 180000));
    ASSERT_TRUE(still());

    // A file uploaded to the kit, then listed.
    showPage(window, filesRow);
    const QRect fileList = onScreen(window, QRect(170, 130, 780, 160));
    EXPECT_EQ(inkIn(zktest::grabScreen(), fileList), 0) << "the kit's FLASH folder starts empty";
    program->click(window, QPoint(843, 315)); // Upload File
    const WId choose = program->waitForWindow(QStringLiteral("^Flash File$"));
    ASSERT_NE(choose, WId(0)) << program->log();
    program->focus(choose);
    program->type(home.filePath(QStringLiteral("LOGO.bin")));
    program->key(QStringLiteral("Return"));
    EXPECT_TRUE(program->waitForNoWindow(QStringLiteral("^Flash File$")));
    EXPECT_TRUE(program->waitForNoWindow(QStringLiteral("^Uploading file"), 120000));
    ASSERT_TRUE(still());
    EXPECT_GT(inkIn(zktest::grabScreen(), fileList), 50) << "LOGO.bin listed";
    zktest::saveScreenshot(QStringLiteral("walks/commander/10-files-uploaded"));

    // The demos of the kit's target, one chosen with its description.
    showPage(window, demosRow);
    const QRect description = onScreen(window, QRect(170, 310, 780, 180));
    program->click(window, QPoint(188, 135)); // the first demo
    ASSERT_TRUE(still());
    EXPECT_GT(inkIn(zktest::grabScreen(), description), 50) << "the demo's description";
    zktest::saveScreenshot(QStringLiteral("walks/commander/11-demos"));

    // The about box.
    program->focus(window);
    program->key(QStringLiteral("alt+h"));
    ASSERT_TRUE(still());
    program->key(QStringLiteral("a"));
    const WId about = program->waitForWindow(QStringLiteral("^About quillon Zirodiriz$"));
    ASSERT_NE(about, WId(0)) << program->log();
    ASSERT_TRUE(still());
    zktest::saveScreenshot(QStringLiteral("walks/commander/20-about"));
    program->focus(about);
    program->key(QStringLiteral("Return"));
    EXPECT_TRUE(program->waitForNoWindow(QStringLiteral("^About quillon Zirodiriz$")));

    // File, Exit.
    program->focus(window);
    program->key(QStringLiteral("ctrl+q"));
    EXPECT_EQ(program->waitForExit(), 0) << program->log();
}

TEST_F(CommanderWalk, ShowsTheWindowInChinese)
{
    // The menus, the tool bar and the page list, connected, in one locale and then the other.
    QImage shown[2];
    const char *const locales[2] = {"C.UTF-8", "zh_CN.UTF-8"};
    for (int n = 0; n < 2; ++n) {
        program = std::make_unique<zktest::WalkProgram>(QStringLiteral(ZKCOMMANDER));
        ASSERT_TRUE(program->start(environment(QLatin1String(locales[n])))) << program->log();
        const WId window = program->waitForWindow(mainTitle);
        ASSERT_NE(window, WId(0)) << program->log();
        program->focus(window);
        program->click(window, QPoint(30, 38));
        ASSERT_TRUE(still());
        shown[n] = zktest::grabScreen().copy(onScreen(window, QRect(0, 0, 768, 580)));
        if (n == 1)
            zktest::saveScreenshot(QStringLiteral("walks/commander/30-chinese"));
        program->key(QStringLiteral("ctrl+q"));
        EXPECT_EQ(program->waitForExit(), 0) << program->log();
    }
    const QRect menusAndToolBar(0, 0, 600, 50);
    const QRect pageNames(10, 150, 110, 30);
    EXPECT_NE(shown[0].copy(menusAndToolBar), shown[1].copy(menusAndToolBar));
    EXPECT_NE(shown[0].copy(pageNames), shown[1].copy(pageNames));
    EXPECT_GT(inkIn(shown[1], pageNames), 20) << "the kit page's name in Chinese";
}

TEST_F(CommanderWalk, AnyArgumentMeansNoWindow)
{
    program = std::make_unique<zktest::WalkProgram>(QStringLiteral(ZKCOMMANDER), QStringList{"--bogus"});
    ASSERT_TRUE(program->start(environment())) << program->log();
    EXPECT_EQ(program->waitForExit(), 1) << program->log();
    EXPECT_EQ(program->waitForWindow(mainTitle, 500), WId(0));
}

} // namespace
