// The flash page and its flash dialog offscreen, against the simulated kit in simulated time; what they did
// is read back from the simulated flash and lock-bits page.

#include "commander/pages/flashtab.h"

#include "application.h"
#include "commander/flash/flashctl.h"
#include "commander/flash/flashdialog.h"
#include "commander/flash/flashthread.h"
#include "commander/flash/hexspinbox.h"
#include "loaderimages.h"
#include "pagetest.h"
#include "pictures.h"
#include "qtprint.h"
#include "simtarget.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

#include <atomic>

#include <sys/stat.h>

namespace {

// Runs during static initialisation, before the tests start. GoogleTest takes ownership of the
// environment, so the pointer is never deleted here; the variable exists only to give the call a
// place at namespace scope.
testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

// A UVK32KP890F128: 256 pages of 512 bytes.
const QString kitKeys = QStringLiteral("board_id = 0x4121\n");
// The development kit with a 1 MiB target and its NOR flash.
const QString devKitKeys = QStringLiteral("board_id = 0x5121\n");
// The 1024 KiB main flash is exactly filled by the 1 MiB image of the cancel test.
const QString devTarget = QStringLiteral("family = 75\npart_number = 990\nproduction_revision = 13\nflash_kb = 1024\n"
                                         "sram_kb = 128\nnor_flash = yes\nnor_kb = 4096\n");

// The product alone repeats every 256 bytes, so the exclusive-or with the block number makes
// neighbouring blocks differ: with seed 7, byte 0 is 7 but byte 256 is 7 ^ 1 = 6. Data written 256
// bytes off would therefore not compare equal. The whole sequence repeats after 64 KiB.
QByteArray pattern(int size, int seed = 7)
{
    QByteArray data(size, 0);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 31 + seed) ^ (i >> 8));
    return data;
}

// Fixture for one page on one connection. The tests work the page through its visible widgets,
// found by type or text, and look for results in the simulated target's memory rather than in the
// page.
class FlashPage : public PageTest
{
protected:
    // The page is made before the connection is opened, so that it sees the state change. The
    // target flag is then set by hand. A failed assertion here leaves only this function, not the
    // calling test.
    void openPage(const ScenarioParts &parts, std::shared_ptr<commander::SimulatedClock> ownClock = nullptr)
    {
        openKit(parts, ownClock);
        m_page = std::make_unique<FlashTab>(m_connection.get());
        m_page->resize(760, 420);
        m_page->show();
        m_connection->jlinkConnect();
        ASSERT_TRUE(m_connection->isKitConnected());
        m_page->uvk32Connected(true);
    }

    // The page goes before the connection it points to. The loader path is shared by the whole
    // process and a flash dialog can change it, so it is put back for the next test.
    void destroyPage() override
    {
        m_page.reset();
        setFlashLoaderPath(QLatin1String(kStandardLoaderResource));
    }

    // Returns the path of a file in the temporary folder; the same name overwrites the earlier
    // one. The local QFile closes, and so flushes, before the caller can use the path. The open is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
    QString writeImage(const QByteArray &bytes, const QString &name = QStringLiteral("image.bin"))
    {
        const QString path = m_work.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Takes the first line edit found. Spin boxes carry line edits of their own, so this works
    // only while the search meets the path's edit before theirs.
    QLineEdit *fileEdit() { return m_page->findChild<QLineEdit *>(); }
    QList<HexSpinBox *> hexBoxes() { return m_page->findChildren<HexSpinBox *>(); } // start, protect start, stop
    // Needs the exact visible text and gives null without a match. Callers use the result
    // directly, so a relabelled box must be renamed in the tests too.
    QCheckBox *checkNamed(const QString &text)
    {
        for (QCheckBox *box : m_page->findChildren<QCheckBox *>())
            if (box->text() == text)
                return box;
        return nullptr;
    }
    QAbstractButton *button(const QString &text) { return buttonNamed(m_page.get(), text); }

    // Lists the enabled buttons in the fixed order of the array, which is also the order of
    // m_allActions; the tests compare the two as ordered lists.
    QStringList enabledActions()
    {
        QStringList names;
        for (const char *name :
             {"Flash UVK32", "Protect", "Remove Protection", "Lock debug access", "Unlock debug access"})
            if (button(QLatin1String(name))->isEnabled())
                names << QLatin1String(name);
        return names;
    }

    // Copies the bytes out, so a result stays as it was when the flash changes later. The address
    // is a plain index into main flash, and address plus length must stay within it.
    QByteArray flash(quint32 address, int length)
    {
        const auto &bytes = m_kit->target().flashController().mainFlash();
        return QByteArray(reinterpret_cast<const char *>(bytes.data()) + address, length);
    }
    quint32 lockWord(unsigned index) { return m_kit->target().flashController().lockWord(index); }
    // Reads 128 words of 4 bytes, 512 bytes in all, which is one flash page.
    std::vector<quint32> lockWords()
    {
        std::vector<quint32> words;
        for (unsigned i = 0; i < 128; ++i)
            words.push_back(lockWord(i));
        return words;
    }

    std::unique_ptr<FlashTab> m_page;
    const QStringList m_allActions{"Flash UVK32", "Protect", "Remove Protection", "Lock debug access",
                                   "Unlock debug access"};
};

TEST_F(FlashPage, ActionsFollowTheKitAndTargetFlagsAndTheTargetSetsTheSteps)
{
    // Uses openKit instead of openPage because the states before the connection and before the
    // target flag are checked as well.
    openKit({.kit = kitKeys});
    m_page = std::make_unique<FlashTab>(m_connection.get());
    EXPECT_EQ(enabledActions(), QStringList());
    m_connection->jlinkConnect();
    // Unlocking needs only the kit; the other four actions also wait for the target flag.
    EXPECT_EQ(enabledActions(), QStringList{"Unlock debug access"});
    m_page->uvk32Connected(true);
    EXPECT_EQ(enabledActions(), m_allActions);
    const QList<HexSpinBox *> boxes = hexBoxes();
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0]->maximum(), 0x20000000);
    for (HexSpinBox *box : {boxes[1], boxes[2]}) {
        // 128 * 1024 is 256 pages of 512 bytes. The stop address is exclusive, so the limit is one
        // past the last byte of flash and the last page can still be covered.
        EXPECT_EQ(box->maximum(), 128 * 1024);
        EXPECT_EQ(box->singleStep(), 512);
    }
    EXPECT_EQ(boxes[0]->singleStep(), 512);

    // The stop box cannot go below the start box; a lock box disables both.
    boxes[1]->setValue(0x400);
    EXPECT_EQ(boxes[2]->minimum(), 0x400);
    // Raising the minimum also lifts a value that lies below it, so the stop box follows without
    // being set.
    EXPECT_EQ(boxes[2]->value(), 0x400);
    checkNamed("Lock User Page")->click();
    EXPECT_FALSE(boxes[1]->isEnabled());
    EXPECT_FALSE(boxes[2]->isEnabled());
    // A second click unticks the box, which must give the range back.
    checkNamed("Lock User Page")->click();
    EXPECT_TRUE(boxes[2]->isEnabled());

    // Losing the target alone leaves the kit connected, so unlocking stays available until the
    // disconnect below.
    m_page->uvk32Connected(false);
    EXPECT_EQ(enabledActions(), QStringList{"Unlock debug access"});
    m_connection->jlinkDisconnect();
    EXPECT_EQ(enabledActions(), QStringList());
}

TEST_F(FlashPage, BrowseStoresTheChosenFileForTheNextStart)
{
    openPage({.kit = kitKeys});
    const QString path = writeImage(pattern(100));
    zktest::SeenFileDialog seen;
    // The answer has to be arranged before the click, because the click returns only after the
    // dialog has closed.
    zktest::answerNextFileDialog(path, &seen);
    button("Browse...")->click();
    EXPECT_EQ(seen.title, "Flash File");
    EXPECT_EQ(seen.nameFilters, (QStringList{"Binary Files (*.bin *.binary)", "All Files (*.*)"}));
    EXPECT_EQ(fileEdit()->text(), path);
    // A separate settings object reads back what was stored. Format, scope, organisation and
    // application must all match those the page writes with, or it would look in another place.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Vorsande", "quillon Zirodiriz");
    EXPECT_EQ(settings.value("Paths/binfile").toString(), path);

    // A second page on the same connection shares no widgets with the first, so the path it shows
    // can only come from the settings. It is a local, so it is destroyed before the fixture's page
    // and connection.
    FlashTab next(m_connection.get());
    EXPECT_EQ(next.findChild<QLineEdit *>()->text(), path);
}

TEST_F(FlashPage, FlashPutsTheImageAtTheStartAddressVerifiesAndReconnects)
{
    openPage({.kit = kitKeys});
    // 3000 is 5 * 512 + 440, so the image ends inside a page and the handling of a partly filled
    // last page is covered too.
    const QByteArray image = pattern(3000);
    fileEdit()->setText(writeImage(image));
    hexBoxes()[0]->setValue(0x1000);
    QString lastLabel;
    // Neither Rejected (0) nor Accepted (1), so a dialog that never finished would be noticed.
    int result = -1;
    // Held at its first write until the test follows the dialog.
    m_kit->closeGate(simkit::SimKit::GateCall::TargetMemoryWrite);
    // The callback runs inside the dialog's event loop while the click further down is still
    // waiting. It captures locals of the test by reference, which holds because the test waits for
    // the flashing to end before it returns.
    zktest::whenModalInherits("FlashDialog", [&](QWidget *modal) {
        auto *dialog = static_cast<FlashDialog *>(modal);
        EXPECT_EQ(dialog->windowTitle(), "Flashing UVK32...");
        EXPECT_EQ(dialog->width(), 400);
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(enabledActions(), QStringList()) << "nothing else reaches the target meanwhile";
        // The page with its progress dialog half-way, as the user sees them.
        auto *bar = dialog->findChild<QProgressBar *>();
        QObject::connect(bar, &QProgressBar::valueChanged, dialog, [this, dialog](int value) {
            // Several values pass 40, but one picture is enough. Being static, the flag also lasts
            // across repeated runs in the same process.
            static bool taken = false;
            if (taken || value < 40)
                return;
            taken = true;
            QImage picture = m_page->grab().toImage();
            const QImage box = dialog->grab().toImage();
            QPainter painter(&picture);
            const QPoint at((picture.width() - box.width()) / 2, (picture.height() - box.height()) / 2);
            painter.drawImage(at, box);
            painter.setPen(Qt::darkGray);
            // The frame lies one pixel outside the dialog on each side, since drawRect with a thin
            // pen reaches one pixel past the rectangle's width. With a page 760 wide and a dialog
            // 400 wide, the dialog covers columns 180 to 579 and the frame runs from 179 to 580.
            painter.drawRect(QRect(at, box.size()).adjusted(-1, -1, 0, 0));
            // Painting must be finished before the image is used elsewhere.
            painter.end();
            zktest::savePicture(picture, QStringLiteral("commander/flash-page"));
        });
        // Followed through signals: nothing spins inside the dialog's own event loop.
        auto *label = dialog->findChild<QLabel *>();
        // The label belongs to the dialog, so its text is copied while the dialog still exists;
        // the checks come after the dialog may be gone.
        QObject::connect(dialog, &QDialog::finished, [&lastLabel, &result, label](int r) {
            lastLabel = label->text();
            result = r;
        });
        // Comes last, so that no progress or finish signal can be sent before the connections
        // above are in place.
        m_kit->openGate();
    });
    button("Flash UVK32")->click();
    // The dialog's closing and the end of the flashing are separate events, so the checks wait for
    // the page's own state.
    ASSERT_TRUE(processUntil([&] { return !m_page->isFlashing(); }));
    EXPECT_EQ(lastLabel, "Finished!");
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(flash(0x1000, image.size()), image);
    // The image ends at 0x1BB8, and these 16 bytes belong to the same page, which ends at 0x1C00.
    // They must still read as erased.
    EXPECT_EQ(flash(0x1000 + image.size(), 16), QByteArray(16, '\xff'));
    // Exactly one disconnect, together with the connected state on the next line, stands for one
    // reconnect.
    EXPECT_EQ(m_disconnects, 1);
    EXPECT_TRUE(m_connection->isKitConnected());
    EXPECT_EQ(enabledActions(), m_allActions);
    zktest::savePicture(m_page.get(), QStringLiteral("commander/flash-page-idle"));
}

TEST_F(FlashPage, FlashingErrorClosesTheDialogAfterItsBox)
{
    openPage({.kit = kitKeys, .faults = QStringLiteral("halt_fails = yes\n")});
    fileEdit()->setText(writeImage(pattern(600)));
    zktest::SeenBox seen;
    // The error box opens while the click is still inside the dialog's loop, so its answer is
    // arranged beforehand.
    zktest::answerBoxWhenShown(&seen);
    button("Flash UVK32")->click();
    ASSERT_TRUE(processUntil([&] { return !m_page->isFlashing(); }));
    EXPECT_EQ(seen.text, "Unable to halt processor.");
    EXPECT_EQ(seen.title, "quillon Zirodiriz");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    // A failed run reconnects just as a successful one does.
    EXPECT_EQ(m_disconnects, 1);
    EXPECT_EQ(enabledActions(), m_allActions);
}

TEST_F(FlashPage, CancelDuringALargeFlashStopsTheWorkerWithoutTheWarning)
{
    openPage({.kit = devKitKeys, .target = devTarget});
    // Fills the whole main flash, which leaves a long stretch of programming in which to cancel.
    const QByteArray image = pattern(1024 * 1024);
    fileEdit()->setText(writeImage(image));
    zktest::SeenBox warning;
    // Held at its first write until the test follows its progress.
    m_kit->closeGate(simkit::SimKit::GateCall::TargetMemoryWrite);
    zktest::whenModalInherits("FlashDialog", [&](QWidget *modal) {
        auto *dialog = static_cast<FlashDialog *>(modal);
        // Programming runs from about 27 to 77 per cent: cancel in the middle of it.
        cancelAtProgress(dialog, dialog->worker(), 40, &warning);
        // Opened only after cancelAtProgress has connected to the worker; otherwise the worker
        // could pass 40 per cent unseen.
        m_kit->openGate();
    });
    button("Flash UVK32")->click();
    ASSERT_TRUE(processUntil([&] { return !m_page->isFlashing(); }));
    // The warning's answer was only prepared in case it was needed. A worker that stops in time
    // never causes the box.
    EXPECT_FALSE(warning.shown) << warning.text.toStdString();
    // Measured in simulated time, so the load of the machine running the test does not count.
    EXPECT_LT(m_clock->elapsedMs(), FlashDialog::ShutdownWaitMs);
    // Stopped early: the end of the image never reached the flash.
    EXPECT_NE(flash(1024 * 1024 - 4096, 4096), image.right(4096));
    EXPECT_EQ(m_disconnects, 1);
    EXPECT_EQ(enabledActions(), m_allActions);
}

TEST_F(FlashPage, WorkerHeldPastTheShutdownWaitKeepsThePageBusyUntilItEnds)
{
    openPage({.kit = kitKeys});
    fileEdit()->setText(writeImage(pattern(2000)));
    m_kit->closeGate(simkit::SimKit::GateCall::TargetMemoryWrite);
    zktest::SeenBox warning;
    // Turns null by itself when the dialog is deleted, which lets the test tell a hidden dialog
    // from a released one.
    QPointer<FlashDialog> flashDialog;
    zktest::whenModalInherits("FlashDialog", [&](QWidget *modal) {
        flashDialog = static_cast<FlashDialog *>(modal);
        // Cancel must find the worker already stuck at its write. Clicked earlier, it could end
        // the worker before the gate and no warning would appear.
        ASSERT_TRUE(m_kit->waitUntilHeld());
        // Arranged before the click, because the click itself waits for the worker and then opens
        // the warning.
        zktest::answerBoxWhenShown(&warning);
        buttonNamed(modal, "Cancel")->click();
    });
    const qint64 before = m_clock->elapsedMs();
    // Returns once the dialog has closed, although the worker is still held at the gate.
    button("Flash UVK32")->click();
    EXPECT_EQ(warning.text, "Error: Could not shut down flashing process.");
    EXPECT_EQ(warning.icon, QMessageBox::Warning);
    // Equality is possible because the clock is simulated: the wait runs its full length and
    // nothing else moves the time.
    EXPECT_EQ(m_clock->elapsedMs() - before, FlashDialog::ShutdownWaitMs);
    ASSERT_TRUE(flashDialog);
    EXPECT_FALSE(flashDialog->isVisible());

    // The worker still runs: its dialog and file stay, the page keeps its hands off the target.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_page->isFlashing());
    EXPECT_EQ(enabledActions(), QStringList());
    // Reconnecting now would disturb the connection the worker is still using, so it has to wait
    // for the worker's end.
    EXPECT_EQ(m_disconnects, 0);

    // Lets the held write go on, so the worker can end and the delayed clean-up can run.
    m_kit->openGate();
    ASSERT_TRUE(processUntil([&] { return !m_page->isFlashing(); }));
    EXPECT_FALSE(flashDialog) << "released once the worker ended";
    EXPECT_EQ(m_disconnects, 1);
    EXPECT_EQ(enabledActions(), m_allActions);
}

TEST_F(FlashPage, FileThatIsNoRegularFileIsRefusedAtOnce)
{
    openPage({.kit = kitKeys});
    const QString fifo = m_work.filePath("pipe.bin");
    // Opening a pipe for reading normally blocks until a writer appears, and here none ever does.
    // The page therefore has to refuse it without such an open, or the test would hang.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A pipe, a folder and a missing file all end in the same message, which names the path.
    for (const QString &path : {fifo, m_work.path(), m_work.filePath("missing.bin")}) {
        fileEdit()->setText(path);
        zktest::SeenBox seen;
        zktest::answerNextBox(&seen, QMessageBox::Ok);
        button("Flash UVK32")->click();
        EXPECT_EQ(seen.text, "Failed to open file:\n" + path);
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_FALSE(m_page->isFlashing());
    }
    // An empty path is its own case, with a request to choose a file instead of an open error.
    fileEdit()->clear();
    zktest::SeenBox seen;
    zktest::answerNextBox(&seen, QMessageBox::Ok);
    button("Flash UVK32")->click();
    EXPECT_EQ(seen.text, "Please select a file to flash.");
    // None of the refusals reached the connection.
    EXPECT_EQ(m_disconnects, 0);
}

TEST_F(FlashPage, NorLoaderOnlyAboveItsBaseOnTheDevelopmentKit)
{
    openPage({.kit = devKitKeys, .target = devTarget});
    QFile file(writeImage(pattern(512)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Starts each time from the standard path, so a change left by the previous address cannot be
    // mistaken for a new one. Making the dialog is what selects the loader. Its worker is
    // cancelled and waited for, so that it does not outlive the dialog, and the file stays open
    // across all three calls.
    const auto loaderFor = [&](quint32 address) {
        setFlashLoaderPath(QLatin1String(kStandardLoaderResource));
        FlashDialog dialog(m_connection.get(), &file, false, false, address);
        dialog.worker()->cancel();
        dialog.worker()->wait();
        return flashLoaderPath();
    };
    // The base address itself still uses the standard loader; the NOR loader starts one byte above
    // it.
    EXPECT_EQ(loaderFor(0x80000000), QLatin1String(kStandardLoaderResource));
    EXPECT_EQ(loaderFor(0x80000001), QLatin1String(kNorLoaderResource));
    EXPECT_EQ(loaderFor(0x8C000000), QLatin1String(kNorLoaderResource));
}

// The lock-bits words of the target: page-lock words 0 to 125, the user page's 126, debug access 127.
using LockWords = std::vector<quint32>;

// A set bit means unlocked, so an erased page locks nothing. The round brackets matter: braces
// would make a vector of two elements, 128 and 0xFFFFFFFF.
LockWords erasedWords() { return LockWords(128, 0xFFFFFFFFu); }

// Starts from the erased page and replaces the given words. Indexes must be below 128, and a
// repeated index keeps its last value. For example, {{0, 0xFFFFFFFE}} clears bit 0 of word 0,
// which locks page 0 alone.
LockWords withWords(std::initializer_list<std::pair<unsigned, quint32>> words)
{
    LockWords result = erasedWords();
    for (const auto &word : words)
        result[word.first] = word.second;
    return result;
}

// One row of the protection table: the lock bits beforehand, a user action, the answers to its
// boxes, and the expected result. Empty targetKeys add nothing to the scenario. The action takes a
// FlashPage because Protection is declared only further down.
struct ProtectCase
{
    const char *name;
    QString targetKeys;
    std::function<void(FlashPage &)> act;
    std::vector<QMessageBox::StandardButton> answers;
    LockWords before;
    LockWords after;
    QStringList boxes; // the texts shown, in order
    int reconnects;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProtectCase. Without it, failure messages would print the raw bytes of the struct.
void PrintTo(const ProtectCase &c, std::ostream *os) { *os << c.name; }

// The table's lambdas stand outside the class and cannot reach the fixture's protected members, so
// these public static helpers do it for them. The downcast holds because the parameterised test
// passes itself, which is a Protection.
class Protection : public FlashPage, public testing::WithParamInterface<ProtectCase>
{
public:
    // The start comes first because it becomes the stop box's minimum. A stop below the start
    // would be raised to it rather than reach the page as given.
    static void range(FlashPage &page, int start, int stop)
    {
        auto *p = static_cast<Protection *>(&page);
        p->hexBoxes()[1]->setValue(start);
        p->hexBoxes()[2]->setValue(stop);
        p->button("Protect")->click();
    }
    // The click ticks the box only because the page is new and the box starts unticked.
    static void check(FlashPage &page, const char *box)
    {
        auto *p = static_cast<Protection *>(&page);
        p->checkNamed(QLatin1String(box))->click();
        p->button("Protect")->click();
    }
    static void press(FlashPage &page, const char *name) { static_cast<Protection *>(&page)->button(name)->click(); }
};

TEST_P(Protection, WritesTheLockBitsAndSaysSo)
{
    const ProtectCase &c = GetParam();
    openPage({.kit = kitKeys, .target = c.targetKeys});
    // A reference to the simulated flash's own bytes, so the loop below changes the target
    // directly.
    std::vector<uint8_t> &lockBits = m_kit->target().flashController().lockBits();
    // Stores each word with its low byte first: 0xFFFF0000 in word 3 becomes 00 00 FF FF at bytes
    // 12 to 15.
    for (unsigned i = 0; i < c.before.size(); ++i)
        for (unsigned b = 0; b < 4; ++b)
            lockBits[4 * i + b] = uint8_t(c.before[i] >> (8 * b));

    std::deque<zktest::SeenBox> seen;
    zktest::answerBoxesInTurn(&seen, c.answers);
    c.act(*this);
    QStringList texts;
    for (const zktest::SeenBox &box : seen) {
        texts << box.text;
        EXPECT_EQ(box.title, "quillon Zirodiriz");
    }
    // Compares number and order as well as wording, so a box too many or too few also fails.
    EXPECT_EQ(texts, c.boxes);
    EXPECT_EQ(lockWords(), c.after);
    EXPECT_EQ(m_disconnects, c.reconnects);
}

const QString failed = QStringLiteral("An error occured while attempting to set write protection.");
const QString lockedQuestion =
    QStringLiteral("This will disable debug access to the UVK32.\nUSE WITH CAUTION!\n\nAre you sure?");
const QString eraseQuestion =
    QStringLiteral("This will permanently erase all contents on target UVK32.\nUSE WITH CAUTION!\n\nAre you sure?");
// Locks pages 0 to 31 (word 0), pages 96 to 111 (the low half of word 3) and the user page.
// Starting from a mixed state lets the cancelled cases show that nothing was touched, since an
// erase or a lock would both be visible.
const LockWords someLocks = withWords({{0, 0}, {3, 0xFFFF0000}, {126, 0xFFFFFFFE}});

// Each word covers 32 pages, so locking all 256 clears words 0 to 7. A range of 0 to 0 fails by
// itself but is accepted when the user page is ticked, and a range of 4 bytes, less than a page,
// is refused without a write. The names become part of the test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    FlashPage, Protection,
    testing::Values(ProtectCase{"OnePage",
                                {},
                                [](FlashPage &p) { Protection::range(p, 0, 0x200); },
                                {QMessageBox::Ok},
                                erasedWords(),
                                withWords({{0, 0xFFFFFFFE}}),
                                {"Flash is now locked."},
                                0},
                    ProtectCase{"LockMainFlash",
                                {},
                                [](FlashPage &p) { Protection::check(p, "Lock Main Flash"); },
                                {QMessageBox::Ok},
                                erasedWords(),
                                withWords({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}),
                                {"Flash is now locked."},
                                0},
                    ProtectCase{"LockUserPageAlone",
                                {},
                                [](FlashPage &p) { Protection::check(p, "Lock User Page"); },
                                {QMessageBox::Ok},
                                erasedWords(),
                                withWords({{126, 0xFFFFFFFE}}),
                                {"Flash is now locked."},
                                0},
                    ProtectCase{"BothBoxesZero",
                                {},
                                [](FlashPage &p) { Protection::range(p, 0, 0); },
                                {QMessageBox::Ok},
                                erasedWords(),
                                erasedWords(),
                                {failed},
                                0},
                    ProtectCase{"TargetIdentityNotValid",
                                QStringLiteral("size_word = 0xFFFFFFFF\n"),
                                [](FlashPage &p) { Protection::range(p, 0, 0x200); },
                                {QMessageBox::Ok},
                                erasedWords(),
                                erasedWords(),
                                {failed},
                                0},
                    ProtectCase{"StopOneWordAfterStart",
                                {},
                                [](FlashPage &p) { Protection::range(p, 0x200, 0x204); },
                                {QMessageBox::Ok},
                                erasedWords(),
                                erasedWords(),
                                {failed},
                                0},
                    ProtectCase{"RemoveProtection",
                                {},
                                [](FlashPage &p) { Protection::press(p, "Remove Protection"); },
                                {QMessageBox::Ok},
                                someLocks,
                                erasedWords(),
                                {"Flash is now writeable."},
                                0},
                    ProtectCase{"LockDebugAccess",
                                {},
                                [](FlashPage &p) { Protection::press(p, "Lock debug access"); },
                                {QMessageBox::Ok, QMessageBox::Ok},
                                erasedWords(),
                                withWords({{127, 0}}),
                                {lockedQuestion, "Chip successfully locked."},
                                1},
                    ProtectCase{"LockDebugAccessCancelled",
                                {},
                                [](FlashPage &p) { Protection::press(p, "Lock debug access"); },
                                {QMessageBox::Cancel},
                                someLocks,
                                someLocks,
                                {lockedQuestion},
                                0},
                    ProtectCase{"UnlockDebugAccessCancelled",
                                {},
                                [](FlashPage &p) { Protection::press(p, "Unlock debug access"); },
                                {QMessageBox::Cancel},
                                someLocks,
                                someLocks,
                                {eraseQuestion},
                                0}),
    [](const testing::TestParamInfo<ProtectCase> &paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(FlashPage, UnlockErasesThroughTheKitAndReconnectsAfterThreeSeconds)
{
    openPage({.kit = kitKeys});
    std::vector<uint8_t> &lockBits = m_kit->target().flashController().lockBits();
    // 16 bytes are four lock words, so pages 0 to 127 start out locked.
    std::fill(lockBits.begin(), lockBits.begin() + 16, 0);
    std::fill(lockBits.end() - 8, lockBits.end(), 0xF0); // user page and debug access locked
    auto &mainFlash = m_kit->target().flashController().mainFlash();
    // Eight pages get a value other than 0xFF, so that the erase can be seen.
    std::fill(mainFlash.begin(), mainFlash.begin() + 4096, 0x5A);

    std::deque<zktest::SeenBox> seen;
    // One answer is for the question and one for the notice that follows. The click returns after
    // both.
    zktest::answerBoxesInTurn(&seen, {QMessageBox::Ok, QMessageBox::Ok});
    button("Unlock debug access")->click();
    // The timer starts once the box is answered.
    const qint64 answered = m_clock->elapsedMs();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, eraseQuestion);
    EXPECT_EQ(seen[1].text, "Chip unlock in progress.");
    EXPECT_EQ(seen[1].icon, QMessageBox::Information);
    // The erase is already complete here, before any simulated time has passed; only the reconnect
    // is delayed.
    EXPECT_EQ(lockWords(), erasedWords());
    EXPECT_EQ(flash(0, 4096), QByteArray(4096, '\xff'));

    // One millisecond short of the delay. The events are processed so that a timer set too short
    // would fire and be counted.
    m_clock->advance(FlashTab::UnlockReconnectMs - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_disconnects, 0);
    m_clock->advance(1);
    // Fixes the delay at 3000 ms as a number; the two steps above would follow any value of the
    // constant.
    EXPECT_EQ(m_clock->elapsedMs(), answered + 3000);
    ASSERT_TRUE(processUntil([&] { return m_disconnects == 1; }));
    EXPECT_TRUE(m_connection->isKitConnected());
}

} // namespace
