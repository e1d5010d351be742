// The screenshot page offscreen against the emulated target's display controller and its test pattern.

#include "application.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/pages/screentab.h"
#include "modaldriver.h"
#include "pictures.h"
#include "programrun.h"
#include "qtprint.h"
#include "simdisplay.h"
#include "simtarget.h"
#include "tests/commander/kitproto/simkitfixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <iostream>

namespace {

// Drives the screenshot page as a user would: clicks its buttons, answers its dialogs, and
// compares labels, image and saved files with what the emulated target was set up to show. A test
// hands a scenario to ScreenPage::open, which starts the kit, builds the page and connects; take
// then requests the screenshot. Expected pixels are worked out separately, from the same register
// values, through simdisplay. ScreenFailure runs a table of failing targets, while ScreenSave
// begins with a screenshot already taken and a temporary folder. A failed write is provoked in a
// child process, which runs a disabled case of this program.
testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

// The Part's conversion of one 16-bit pixel to 0xRRGGBB.
QRgb expectedColour(quint16 p, bool rgb555)
{
    // Five bits per channel, moved to the top of each byte, so full intensity is 31 * 8 = 0xF8 and
    // not 0xFF. The mask on red drops bit 15: 0xFFFF gives 0xF8F8F8.
    if (rgb555)
        return (((p >> 10) & 0x1F) << 3) << 16 | (((p >> 5) & 0x1F) << 3) << 8 | (p & 0x1F) << 3;
    // Green has six bits here and moves by two, so 0xFFFF gives 0xF8FCF8. Red needs no mask
    // because a 16-bit value shifted right by 11 is at most 31.
    return ((p >> 11) << 3) << 16 | (((p >> 5) & 0x3F) << 2) << 8 | (p & 0x1F) << 3;
}

// Compares the image with the emulated target's pattern, pixel for pixel; empty when equal.
std::string differenceFromPattern(const QImage &image, const simdisplay::FrameBuffer &buffer)
{
    // The size is compared first, so the loops below never ask for a pixel outside the image. A
    // null image is 0 x 0 and is reported here too.
    if (image.width() != int(buffer.width) || image.height() != int(buffer.height))
        return "size " + std::to_string(image.width()) + " x " + std::to_string(image.height());
    for (uint32_t y = 0; y < buffer.height; ++y)
        for (uint32_t x = 0; x < buffer.width; ++x) {
            const QRgb want = expectedColour(simdisplay::patternPixel(buffer, x, y), buffer.rgb555);
            // QImage::pixel sets the alpha byte to 0xFF for an opaque image, while expectedColour
            // leaves it 0, so alpha is masked off before comparing.
            const QRgb got = image.pixel(int(x), int(y)) & 0xFFFFFF;
            // The first mismatch ends the comparison, which keeps the failure text short. Both
            // colours are printed in decimal.
            if (got != want)
                return "pixel " + std::to_string(x) + ", " + std::to_string(y) + ": " + std::to_string(got) +
                       " instead of " + std::to_string(want);
        }
    return std::string();
}

// Builds the scenario text that sets the display registers before the page connects. The size word
// holds width - 1 in its low half and height - 1 in its high half: 0x00EF013F is 319 and 239, so
// 320 x 240.
QString display(quint8 family, quint32 control, quint32 frameBase, quint32 stride, quint32 size)
{
    // Each arg call fills the lowest marker left, so the calls must stay in the order %1 to %5.
    // Family and stride are written in decimal, the other three in hexadecimal to match their 0x
    // prefix.
    return QStringLiteral("family = %1\ntft_control = 0x%2\ntft_frame_base = 0x%3\ntft_stride = %4\n"
                          "tft_size = 0x%5\nsram_kb = 64\n")
        .arg(family)
        .arg(control, 0, 16)
        .arg(frameBase, 0, 16)
        .arg(stride)
        .arg(size, 0, 16);
}

// The external frame buffer of the edge case: RGB565 in bank 2 at offset 0x1000, 320 x 240, stride 32.
const QString externalRgb565 = display(74, 0x00200002, 0x1000, 32, 0x00EF013F);

// Fixture for a connected page. Tests call open themselves because each chooses its own target.
class ScreenPage : public SimKitTest
{
protected:
    void open(const ScenarioParts &parts)
    {
        start(parts);
        m_connection = std::make_unique<ConnectionManager>();
        m_page = std::make_unique<ScreenTab>(m_connection.get());
        // Any button not labelled "Save" lands in m_takeButton, so the check of its text below is
        // what proves that the right one was found.
        for (QPushButton *b : m_page->findChildren<QPushButton *>())
            (b->text() == QLatin1String("Save") ? m_saveButton : m_takeButton) = b;
        ASSERT_TRUE(m_saveButton && m_takeButton);
        ASSERT_EQ(m_takeButton->text(), "Take screenshot!");
        // Labels are recognised by their initial texts, so this must run before a screenshot fills
        // them in. "N/A" marks a value and an empty text marks the picture; captions match
        // neither.
        for (QLabel *label : m_page->findChildren<QLabel *>()) {
            if (label->text() == QLatin1String("N/A"))
                m_valueLabels << label;
            else if (label->text().isEmpty())
                m_picture = label;
        }
        // The accessors below index this list by position, so a fourth "N/A" label or another
        // order on the page would make them return the wrong value.
        ASSERT_EQ(m_valueLabels.size(), 3);
        ASSERT_TRUE(m_picture);
        m_connection->jlinkConnect();
        ASSERT_TRUE(m_connection->isConnected());
    }

    void TearDown() override
    {
        // The page was given a plain pointer to the connection, so it goes first. Resetting an
        // empty pointer does nothing, which lets a test call TearDown early and have the framework
        // call it again.
        m_page.reset();
        m_connection.reset();
        SimKitTest::TearDown();
    }

    // TFT configuration, resolution and frame base, in the page's order.
    QString tftConfiguration() const { return m_valueLabels.at(0)->text(); }
    QString resolution() const { return m_valueLabels.at(1)->text(); }
    QString frameBase() const { return m_valueLabels.at(2)->text(); }

    // Takes a screenshot; a box it shows is answered and returned.
    zktest::SeenBox take(bool expectBox = false)
    {
        zktest::SeenBox seen;
        // The box is modal and holds up click() until it is answered, so the answer has to be
        // arranged before the click.
        if (expectBox)
            zktest::answerNextBox(&seen, QMessageBox::Ok);
        m_takeButton->click();
        QCoreApplication::processEvents();
        return seen;
    }

    std::unique_ptr<ConnectionManager> m_connection;
    std::unique_ptr<ScreenTab> m_page;
    // The widgets belong to the page, so these pointers and the labels below are dead once m_page
    // is reset.
    QPushButton *m_takeButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QList<QLabel *> m_valueLabels;
    QLabel *m_picture = nullptr;
};

TEST_F(ScreenPage, StartsWithAGreyPlaceholder)
{
    open({.target = externalRgb565});
    const QImage &image = m_page->currentImage();
    // The page has an image before any screenshot was taken, which is why "Save" is usable from
    // the start.
    EXPECT_EQ(image.size(), QSize(320, 240));
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0x303030u);
    // The last pixel of a 320 x 240 image, so together with the first one it shows that the grey
    // reaches both corners.
    EXPECT_EQ(image.pixel(319, 239) & 0xFFFFFF, 0x303030u);
    EXPECT_TRUE(m_saveButton->isEnabled());
    EXPECT_TRUE(m_takeButton->isEnabled());
    QStringList titles;
    for (QGroupBox *box : m_page->findChildren<QGroupBox *>())
        titles << box->title();
    EXPECT_EQ(titles, (QStringList{"Picture information", "Screenshot"}));
    // Losing the connection blocks new screenshots but not saving, which needs just the image
    // already held.
    m_connection->jlinkDisconnect();
    EXPECT_FALSE(m_takeButton->isEnabled());
    EXPECT_TRUE(m_saveButton->isEnabled());
}

TEST_F(ScreenPage, ExternalFrameBufferInBankTwoWithAStride)
{
    open({.target = externalRgb565});
    EXPECT_FALSE(take().shown);
    EXPECT_EQ(tftConfiguration(), "External FB");
    // The register holds an offset into the bank. Bank 2 starts at 0x88000000, so offset 0x1000 is
    // shown as 0x88001000.
    EXPECT_EQ(frameBase(), "0x88001000");
    EXPECT_EQ(resolution(), "320 x 240");
    const auto buffer = simdisplay::frameBuffer(0x00200002, 0x1000, 32, 0x00EF013F);
    ASSERT_TRUE(buffer);
    // With the stride a line takes 320 * 2 + 32 = 672 bytes in memory, of which 640 are pixels.
    // Reading the lines back to back would shift the picture from the second line on.
    EXPECT_EQ(differenceFromPattern(m_page->currentImage(), *buffer), "");
    // The pattern's white border and blue diagonal: 0xFFFF and 0x001F in RGB565.
    EXPECT_EQ(m_page->currentImage().pixel(0, 0) & 0xFFFFFF, 0xF8FCF8u);
    EXPECT_EQ(m_page->currentImage().pixel(9, 9) & 0xFFFFFF, 0x0000F8u);
    // The processor is halted while the frame is read, so a screenshot must leave it running
    // again.
    EXPECT_FALSE(m_kit->targetHalted());
    EXPECT_TRUE(m_takeButton->isEnabled());
    EXPECT_TRUE(m_saveButton->isEnabled());
    ASSERT_FALSE(m_picture->pixmap(Qt::ReturnByValue).isNull());
    // A pixmap has the format of the platform, and QImage's comparison treats different formats as
    // unequal, hence the conversion to RGB888 first.
    EXPECT_EQ(m_picture->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB888),
              m_page->currentImage());

    m_page->resize(560, 520);
    m_page->show();
    // Lets the layout and painting happen before the picture of the page is saved.
    QCoreApplication::processEvents();
    EXPECT_FALSE(zktest::savePicture(m_page.get(), QStringLiteral("commander/screenshots")).isEmpty());
}

TEST_F(ScreenPage, InternalFrameBufferInRgb555)
{
    // RGB555 (bit 24), internal frame buffer in RAM, no stride, 160 x 120.
    open({.target = display(72, 0x01000001, 0x20000400, 0, 0x0077009F)});
    EXPECT_FALSE(take().shown);
    EXPECT_EQ(tftConfiguration(), "Internal FB");
    // An internal frame base is a full address already, so it is shown without a bank address
    // added.
    EXPECT_EQ(frameBase(), "0x20000400");
    EXPECT_EQ(resolution(), "160 x 120");
    const auto buffer = simdisplay::frameBuffer(0x01000001, 0x20000400, 0, 0x0077009F);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(differenceFromPattern(m_page->currentImage(), *buffer), "");
    // 0xFFFF with bit 15 ignored, and 0x001F.
    EXPECT_EQ(m_page->currentImage().pixel(159, 0) & 0xFFFFFF, 0xF8F8F8u);
    EXPECT_EQ(m_page->currentImage().pixel(30, 30) & 0xFFFFFF, 0x0000F8u);
    EXPECT_FALSE(m_kit->targetHalted());
}

TEST_F(ScreenPage, LargestSizeWordGivesAMegapixel)
{
    // Both halves of the size word are 0x3FF, so 1023 + 1 = 1024 pixels each way and 2 MiB of
    // pixel data. Bank 1 with offset 0 gives the frame base 0x84000000.
    open({.target = display(75, 0x00100002, 0, 0, 0x03FF03FF)});
    EXPECT_FALSE(take().shown);
    EXPECT_EQ(resolution(), "1024 x 1024");
    EXPECT_EQ(frameBase(), "0x84000000");
    const auto buffer = simdisplay::frameBuffer(0x00100002, 0, 0, 0x03FF03FF);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(differenceFromPattern(m_page->currentImage(), *buffer), "");
}

TEST_F(ScreenPage, ASecondScreenshotReplacesTheFirst)
{
    open({.target = externalRgb565});
    take();
    ASSERT_EQ(m_picture->pixmap(Qt::ReturnByValue).size(), QSize(320, 240));
    // The target's program changes the display to 160 x 120 without a stride.
    ASSERT_EQ(m_kit->writeU32(EBI_TFTSIZE, 0x0077009F), 0);
    // The stride has to go as well, or the lines of the smaller display would stay 160 * 2 + 32
    // bytes apart.
    ASSERT_EQ(m_kit->writeU32(EBI_TFTSTRIDE, 0), 0);
    take();
    // The connection was not renewed, so the new size shows that the registers are read again for
    // this screenshot.
    EXPECT_EQ(resolution(), "160 x 120");
    EXPECT_EQ(m_picture->pixmap(Qt::ReturnByValue).size(), QSize(160, 120));
    EXPECT_EQ(m_picture->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB888),
              m_page->currentImage());
}

struct FailureCase
{
    // Becomes the end of the test's name, so it may hold just letters, digits and underscores and
    // must be unique in the table.
    const char *name;
    QString target;
    // Scenario lines that make the kit fail; empty when the display settings alone cause the
    // message.
    QString faults;
    const char *message;
    const char *tftConfiguration; // the label afterwards
    bool imageKept;               // the current image is still there (and "Save" usable)
};

// Makes the test framework print the case's name in its output instead of the bytes of the struct.
std::ostream &operator<<(std::ostream &out, const FailureCase &c) { return out << c.name; }

class ScreenFailure : public ScreenPage, public testing::WithParamInterface<FailureCase>
{};

TEST_P(ScreenFailure, ShowsItsMessageAndLetsTheTargetRun)
{
    const FailureCase &c = GetParam();
    open({.faults = c.faults, .target = c.target});
    const zktest::SeenBox seen = take(true);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "Cannot take screenshot");
    EXPECT_EQ(seen.text, QLatin1String(c.message));
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(seen.buttonTexts, QStringList{"OK"});
    // Shows how far the page got: the failures before the configuration is known leave "N/A",
    // while a failed pixel read comes after the label was set.
    EXPECT_EQ(tftConfiguration(), QLatin1String(c.tftConfiguration));
    // A failure before the pixels are read keeps the earlier image, here the grey placeholder. One
    // in the middle of the frame leaves a null image, and "Save" is disabled with it.
    EXPECT_EQ(m_page->currentImage().isNull(), !c.imageKept);
    EXPECT_EQ(m_saveButton->isEnabled(), c.imageKept);
    EXPECT_TRUE(m_takeButton->isEnabled());
    // Holds for every case in the table, so the error paths after a successful halt must resume
    // the target too.
    EXPECT_FALSE(m_kit->targetHalted());
}

// The low two bits of the control word choose the mode: 0 is off, 1 internal, 2 external, and 3 is
// reported as unknown. The unreadable word lies at 0x88001000 + 67400 = 0x88011748, so a hundred
// lines are read before the failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenFailure,
    testing::Values(
        FailureCase{"DirectDriveOff", display(74, 0x00200000, 0x1000, 0, 0x00EF013F), "",
                    "TFT Direct drive is not used. This utility can only be used when Direct drive is active.",
                    "Disabled", true},
        FailureCase{"ModeThree", display(74, 0x00200003, 0x1000, 0, 0x00EF013F), "", "Unknown TFT mode.", "N/A", true},
        FailureCase{"HaltFails", externalRgb565, "halt_fails = yes", "Could not halt processor!", "N/A", true},
        FailureCase{"FrameBaseUnreadable", externalRgb565, "read_mem_fails = 0x40008064",
                    "Unable to read register on target.", "N/A", true},
        // A word in line 100: 0x88001000 + 100 * (320 * 2 + 32) + 200.
        FailureCase{"LineUnreadable", externalRgb565,
                    QStringLiteral("read_mem_fails = 0x%1").arg(0x88001000u + 100 * 672 + 200, 0, 16),
                    "Failed to read Framebuffer.", "External FB", false}),
    [](const testing::TestParamInfo<FailureCase> &paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(ScreenPage, SeriesWithoutTheDisplayControllerCannotTakeScreenshots)
{
    for (const char *family : {"71", "73"}) {
        open({.target = QStringLiteral("family = ") + QLatin1String(family)});
        EXPECT_TRUE(m_connection->isConnected());
        EXPECT_FALSE(m_takeButton->isEnabled()) << family;
        EXPECT_TRUE(m_saveButton->isEnabled());
        // Ends this round's kit and page so that the next family starts from nothing; the
        // framework's own TearDown then finds the pointers empty.
        TearDown();
        m_saveButton = m_takeButton = nullptr;
        // open appends to this list and expects exactly three labels, so leftovers from the first
        // family would fail the second.
        m_valueLabels.clear();
        m_picture = nullptr;
    }
}

// Fixture for saving: the page holds a real screenshot, which cannot be confused with the
// placeholder.
class ScreenSave : public ScreenPage
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // Remembered because one test changes the working directory, which belongs to the whole
        // process and would carry over into later tests.
        m_previousFolder = QDir::currentPath();
        open({.target = externalRgb565});
        take();
    }

    void TearDown() override
    {
        // Leaves the temporary folder before m_folder's destructor removes it.
        QDir::setCurrent(m_previousFolder);
        ScreenPage::TearDown();
    }

    QString path(const QString &name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
    QString m_previousFolder;
};

TEST_F(ScreenSave, ChosenNameGivesAPngOfTheImage)
{
    zktest::SeenFileDialog dialog;
    zktest::answerNextFileDialog(path("shot.png"), &dialog);
    m_saveButton->click();
    EXPECT_TRUE(dialog.shown);
    EXPECT_EQ(dialog.title, "Save Screenshot");
    EXPECT_EQ(dialog.nameFilters, QStringList{"Images (*.png)"});
    QImage saved(path("shot.png"), "PNG");
    ASSERT_FALSE(saved.isNull());
    // PNG keeps the pixels exactly, but the loaded image may have another format, so it is
    // converted before the comparison.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB888), m_page->currentImage());
    EXPECT_TRUE(m_saveButton->isEnabled());
    EXPECT_TRUE(m_takeButton->isEnabled());
}

TEST_F(ScreenSave, DefaultNameCarriesTheTimeOfTheSave)
{
    // The page offers a bare file name, so the working directory decides where it is saved.
    ASSERT_TRUE(QDir::setCurrent(m_folder.path()));
    QString initialName;
    QString directory;
    // The click below blocks in the dialog, so the dialog is handled in this callback, set up
    // beforehand.
    zktest::whenModal([&](QWidget *modal) {
        auto *fileDialog = qobject_cast<QFileDialog *>(modal);
        if (!fileDialog) {
            // Closing an unexpected window lets the click return; the name stays empty and the
            // match below fails instead of the test hanging.
            modal->close();
            return;
        }
        directory = fileDialog->directory().absolutePath();
        // "fileNameEdit" is the object name inside Qt's own file dialog, so this works with that
        // dialog and not with a native one.
        initialName = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        // QFileDialog::accept is protected, so the call goes through QDialog; being virtual, it
        // still runs the file dialog's version.
        static_cast<QDialog *>(fileDialog)->accept(); // with the name it offers
    });
    const QDateTime before = QDateTime::currentDateTime();
    m_saveButton->click();
    const QDateTime after = QDateTime::currentDateTime();

    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Screenshot(\\d{14})\\.png$")).match(initialName);
    ASSERT_TRUE(match.hasMatch()) << initialName.toStdString();
    // Canonical paths resolve symbolic links, which the system's temporary path may contain.
    EXPECT_EQ(QDir(directory).canonicalPath(), QDir(m_folder.path()).canonicalPath());
    const QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMddHHmmss"));
    ASSERT_TRUE(stamp.isValid());
    // The name has no milliseconds, so whole seconds are compared: a save at 12:00:00.900 is
    // stamped 12:00:00, which is earlier than `before` in milliseconds.
    EXPECT_GE(stamp.toSecsSinceEpoch(), before.toSecsSinceEpoch());
    EXPECT_LE(stamp.toSecsSinceEpoch(), after.toSecsSinceEpoch());
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList{initialName});
    EXPECT_EQ(QImage(path(initialName)).convertToFormat(QImage::Format_RGB888), m_page->currentImage());
}

TEST_F(ScreenSave, ANameInAMissingFolderIsReported)
{
    // The dialog refuses a missing folder itself, so the folder goes once the name has been accepted.
    const QString missing = path("missing");
    ASSERT_TRUE(QDir().mkdir(missing));
    zktest::SeenBox seen;
    zktest::whenModal([&](QWidget *modal) {
        auto *fileDialog = qobject_cast<QFileDialog *>(modal);
        if (!fileDialog) {
            modal->close();
            return;
        }
        fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(missing + "/shot.png");
        static_cast<QDialog *>(fileDialog)->accept();
        // The dialog has accepted the name, but the click does not go on until this callback
        // returns, so the folder is gone before the page writes.
        QDir(missing).removeRecursively();
        // Arranged after accept, so that it meets the page's message and not the file dialog.
        zktest::answerNextBox(&seen, QMessageBox::Ok);
    });
    m_saveButton->click();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "Cannot take screenshot");
    // The box's text, then the file and the system's reason.
    EXPECT_EQ(seen.text, "Failed to save image.\n" + missing + "/shot.png: No such file or directory");
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(m_saveButton->isEnabled());
}

// A name without an image format's extension saves nothing, and says why.
TEST_F(ScreenSave, ANameWithoutAnImageExtensionIsReported)
{
    for (const char *name : {"shot", "shot.txt"}) {
        zktest::SeenBox seen;
        zktest::whenModal([&](QWidget *modal) {
            auto *fileDialog = qobject_cast<QFileDialog *>(modal);
            if (!fileDialog) {
                modal->close();
                return;
            }
            fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path(name));
            static_cast<QDialog *>(fileDialog)->accept();
            zktest::answerNextBox(&seen, QMessageBox::Ok);
        });
        m_saveButton->click();
        EXPECT_TRUE(seen.shown) << name;
        EXPECT_EQ(seen.text, "Failed to save image.\n" + path(name) + ": unknown image format") << name;
        // Nothing may be left behind, not even an empty file.
        EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList()) << name;
    }
}

// Run by the next test in a child process under a file-size limit: saves the placeholder over
// ZK_SCREENSHOT_TARGET and prints the box it saw.
TEST(ScreenSaveChild, DISABLED_SaveOverAFile)
{
    // No kit is started and nothing connects, since saving the placeholder needs neither.
    ConnectionManager connection;
    ScreenTab page(&connection);
    QPushButton *save = nullptr;
    for (QPushButton *b : page.findChildren<QPushButton *>())
        if (b->text() == QLatin1String("Save"))
            save = b;
    ASSERT_TRUE(save);
    zktest::SeenBox replace;
    zktest::SeenBox seen;
    zktest::whenModal([&](QWidget *modal) {
        auto *fileDialog = qobject_cast<QFileDialog *>(modal);
        if (!fileDialog) {
            modal->close();
            return;
        }
        fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
            ->setText(QString::fromLocal8Bit(qgetenv("ZK_SCREENSHOT_TARGET")));
        // accept() itself asks whether to replace the file and waits for the reply, so this answer
        // must be ready before it, and the one for the page's message after it.
        zktest::answerNextBox(&replace, QMessageBox::Yes); // the file exists: replace it
        static_cast<QDialog *>(fileDialog)->accept();
        zktest::answerNextBox(&seen, QMessageBox::Ok);
    });
    save->click();
    EXPECT_TRUE(replace.shown);
    // The parent process looks for this exact line, so its wording must match the check there.
    std::cout << "box: " << seen.text.toStdString() << std::endl;
}

TEST(ScreenSaveFailure, AFailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString target = folder.filePath("shot.png");
    const QByteArray old(4096, 'o');
    {
        // The file lives in its own block so that it is flushed and closed before the child
        // process opens the same path.
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(old), old.size());
    }
    zktest::RunOptions options;
    options.environment[QStringLiteral("ZK_SCREENSHOT_TARGET")] = target;
    options.environment[QStringLiteral("QT_QPA_PLATFORM")] = QStringLiteral("offscreen");
    // Even the grey placeholder needs more than 64 bytes as PNG.
    const zktest::ProgramRun run =
        zktest::runChildCase(QStringLiteral("ScreenSaveChild.DISABLED_SaveOverAFile"), 64, options);
    // Passing a file-size limit raises SIGXFSZ, which by default ends a process. The child has to
    // survive it and get the write error instead.
    EXPECT_TRUE(run.finished && !run.crashed) << run;
    EXPECT_TRUE(run.out.contains("box: Failed to save image.\n" + target.toUtf8() + ": File too large\n")) << run;
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // All 4096 old bytes must still be there, which a save that truncated the file before writing
    // could not achieve.
    EXPECT_EQ(file.readAll(), old);
    // No partly written temporary file may remain beside the old one.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"shot.png"});
}

} // namespace
