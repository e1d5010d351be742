// The files page and its upload dialog offscreen, against the simulated kit's files in simulated time.

#include "commander/pages/filetab.h"

#include "application.h"
#include "commander/pages/uploaddialog.h"
#include "commander/pages/uploadthread.h"
#include "pagetest.h"
#include "pictures.h"
#include "qtprint.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

#include <atomic>

#include <sys/stat.h>

namespace {

// Opens the files page on a simulated kit, works it through its buttons and dialogs, and compares
// the rows it lists with the files the kit really holds. openPage() creates the kit and page and
// then connects, which fills the list from the kit's \FLASH folder. An upload runs in a worker of
// its own, so upload() waits until the page reports that it has ended. Two tests close a gate in
// the kit to hold that worker in its first write, which makes cancelling repeatable. Answers to
// dialogs are armed before the click that opens them.
testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

// Only keep.bin (4 bytes) and big.dat (5000 bytes) are to be listed: sub is a folder, and
// other.bin lies outside \FLASH.
const QString kitFiles = QStringLiteral("\\FLASH = dir\n\\FLASH\\keep.bin = text:keep\n\\FLASH\\sub = dir\n"
                                        "\\FLASH\\big.dat = size:5000\n\\other.bin = text:x\n");

QString boardKeys(const char *board) { return QStringLiteral("board_id = %1\n").arg(QLatin1String(board)); }

class FilesPage : public PageTest
{
protected:
    // The page exists before the connection is made, so it fills its list from the connection's
    // news, as it would for a kit plugged in later. `faults` takes bare lines without a section
    // header.
    void openPage(const char *board = "0x5121", const QString &faults = QString())
    {
        openKit({.kit = boardKeys(board), .faults = faults, .files = kitFiles});
        m_page = std::make_unique<FileTab>(m_connection.get());
        m_page->resize(520, 360);
        m_page->show();
        m_connection->jlinkConnect();
        ASSERT_TRUE(m_connection->isKitConnected());
    }

    // The page holds a plain pointer to the connection, so it has to go while the connection still
    // exists.
    void destroyPage() override { m_page.reset(); }

    QTreeWidget *list() { return m_page->findChild<QTreeWidget *>(); }

    // Each row as "name size"; a notice row has no size.
    QStringList rows()
    {
        QStringList result;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = list()->topLevelItem(i);
            // A notice has no size, and trimming removes the blank that would be left at its end.
            result << (item->text(0) + QLatin1Char(' ') + item->text(1)).trimmed();
        }
        return result;
    }

    QStringList enabledButtons()
    {
        QStringList names;
        // The fixed order makes the result comparable with m_allButtons, and an empty list means
        // that the three buttons are off.
        for (const char *name : {"Delete File", "Upload File", "Refresh"})
            if (buttonNamed(m_page.get(), QLatin1String(name))->isEnabled())
                names << QLatin1String(name);
        return names;
    }

    QString hostFile(const QString &name, const QByteArray &bytes)
    {
        // The file is closed when `file` goes out of scope, so its bytes are on disk before an
        // upload reads them.
        const QString path = m_work.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Chooses `path` in the upload's file dialog.
    void upload(const QString &path)
    {
        zktest::answerNextFileDialog(path);
        buttonNamed(m_page.get(), "Upload File")->click();
        // True at once if the file was refused and no worker started. Otherwise the event loop has
        // to run until the worker's end reaches the page.
        ASSERT_TRUE(processUntil([&] { return !m_page->isUploading(); }));
    }

    QByteArray kitFile(const QString &path)
    {
        const simkit::KitFileSystem::Node *node = files().find(path);
        // A missing file and an empty one give the same result, so tests for absence ask exists()
        // instead.
        return node ? node->data : QByteArray();
    }

    std::unique_ptr<FileTab> m_page;
    const QStringList m_allButtons{"Delete File", "Upload File", "Refresh"};
};

QByteArray pattern(int size)
{
    QByteArray data(size, 0);
    // i * 13 alone repeats every 256 bytes. Adding 1 after each 512 makes byte 512 a 1 where byte
    // 0 is 0, so chunks that are lost, repeated or swapped show up in a comparison.
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 13 + (i >> 9));
    return data;
}

TEST_F(FilesPage, NoticeUntilAKitWithAFileSystemIsConnected)
{
    openKit({.kit = boardKeys("0x4120"), .files = kitFiles});
    // Built by hand because openPage() connects at once, and the state before a connection is what
    // counts here.
    m_page = std::make_unique<FileTab>(m_connection.get());
    EXPECT_EQ(rows(), QStringList{"Connect kit to browse files."});
    EXPECT_EQ(enabledButtons(), QStringList());
    EXPECT_EQ(list()->headerItem()->text(0), "Filename");
    EXPECT_EQ(list()->headerItem()->text(1), "Size");
    EXPECT_EQ(list()->columnWidth(0), 250);

    // Folders are not listed; the list sorts by name, as its header shows (descending at first).
    m_connection->jlinkConnect();
    EXPECT_EQ(rows(), (QStringList{"keep.bin 4", "big.dat 5000"}));
    EXPECT_EQ(enabledButtons(), m_allButtons);

    m_connection->jlinkDisconnect();
    EXPECT_EQ(rows(), QStringList{"Connect kit to browse files."});
    EXPECT_EQ(enabledButtons(), QStringList());
}

TEST_F(FilesPage, StarterKitWithoutFileSystemGetsTheNotice)
{
    // The kit is connected, yet the buttons stay off: they depend on its file system, not on the
    // connection alone.
    openPage("0x4020");
    EXPECT_EQ(rows(), QStringList{"No filesystem available on STK."});
    EXPECT_EQ(enabledButtons(), QStringList());
}

TEST_F(FilesPage, SizesSortNumerically)
{
    openPage();
    // Nine bytes tell the two orders apart: as text, "5000" would come before "9".
    files().writeWhole(QStringLiteral("\\FLASH\\nine.bin"), QByteArray(9, 'n'));
    buttonNamed(m_page.get(), "Refresh")->click();
    list()->sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(rows(), (QStringList{"keep.bin 4", "nine.bin 9", "big.dat 5000"}));
}

TEST_F(FilesPage, UploadLandsInTheFlashFolderAndIsListed)
{
    openPage();
    // Not a multiple of the 400-byte chunks: two full ones and a last one of 200 bytes.
    const QByteArray bytes = pattern(1000);
    QStringList progress;
    // Runs while the upload dialog is open, the only time at which its texts and the switched-off
    // buttons can be seen.
    zktest::whenModalInherits("UploadDialog", [&](QWidget *modal) {
        EXPECT_EQ(modal->windowTitle(), "Uploading file...");
        EXPECT_EQ(modal->width(), 400);
        EXPECT_EQ(modal->findChild<QLabel *>()->text(), "Uploading file");
        EXPECT_EQ(enabledButtons(), QStringList());
    });
    upload(hostFile("ABCDEFGH.BIN", bytes));
    EXPECT_EQ(kitFile("\\FLASH\\ABCDEFGH.BIN"), bytes);
    EXPECT_EQ(rows(), (QStringList{"keep.bin 4", "big.dat 5000", "ABCDEFGH.BIN 1000"}));
    EXPECT_EQ(enabledButtons(), m_allButtons);
    list()->setCurrentItem(list()->topLevelItem(2));
    zktest::savePicture(m_page.get(), QStringLiteral("commander/files-page"));
}

struct NameCase
{
    const char *name;
    bool uploaded;
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.name; }

class UploadNames : public FilesPage, public testing::WithParamInterface<NameCase>
{};

TEST_P(UploadNames, OnlyShortNamesAreUploaded)
{
    openPage();
    const QString name = QLatin1String(GetParam().name);
    zktest::SeenBox seen;
    // Armed only when a box is expected, since an unused answer would remain for a later box.
    if (!GetParam().uploaded)
        zktest::answerBoxWhenShown(&seen);
    upload(hostFile(name, "data"));
    EXPECT_EQ(files().exists("\\FLASH\\" + name), GetParam().uploaded);
    if (GetParam().uploaded) {
        EXPECT_TRUE(rows().contains(name + " 4"));
    } else {
        EXPECT_EQ(seen.title, "Invalid filename");
        EXPECT_EQ(seen.text, "Filename cannot be more than 8 + 3 (name + extension) characters long.");
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        // The three entries are those of the scenario: keep.bin, sub and big.dat.
        EXPECT_EQ(files().find("\\FLASH")->children.size(), 3u) << "nothing written";
    }
}

// Eight characters plus three is the longest name that passes, and an extension is not required.
// Nine characters, a four-letter extension and a second dot are each refused, the last one even
// though A.B.C is short.
INSTANTIATE_TEST_SUITE_P(FilesPage, UploadNames,
                         testing::Values(NameCase{"ABCDEFGH.BIN", true}, NameCase{"README", true},
                                         NameCase{"ABCDEFGHI.BIN", false}, NameCase{"DATA.JSON", false},
                                         NameCase{"A.B.C", false}));

TEST_F(FilesPage, CancelDuringALargeUploadStopsTheWorkerAndListsWhatTheKitHolds)
{
    openPage();
    // 1 MiB takes more than 2600 chunks of 400 bytes, so a cancel at 20 percent comes long before
    // the end.
    const QByteArray bytes = pattern(1024 * 1024);
    zktest::SeenBox warning;
    // Held at its first chunk until the test follows its progress.
    m_kit->closeGate(simkit::SimKit::GateCall::KitFileWrite);
    // The cancel is set up while the worker is held and the gate opens only afterwards, so the
    // upload cannot run past the mark before anyone watches it.
    zktest::whenModalInherits("UploadDialog", [&](QWidget *modal) {
        auto *dialog = static_cast<UploadDialog *>(modal);
        // Cancel once a fifth is written.
        cancelAtProgress(dialog, dialog->worker(), 20, &warning);
        m_kit->openGate();
    });
    upload(hostFile("LARGE.BIN", bytes));
    EXPECT_FALSE(warning.shown) << warning.text.toStdString();
    // The worker stopped by itself before the dialog's waiting time was used up, which is also why
    // no warning appeared.
    EXPECT_LT(m_clock->elapsedMs(), UploadDialog::ShutdownWaitMs);
    const QByteArray held = kitFile("\\FLASH\\LARGE.BIN");
    EXPECT_GT(held.size(), 0);
    EXPECT_LT(held.size(), bytes.size());
    EXPECT_EQ(held.size() % 400, 0) << "whole chunks only";
    EXPECT_EQ(held, bytes.left(held.size()));
    // Last in descending order because capital letters sort below small ones. The size is that of
    // the part that was written.
    EXPECT_EQ(rows().last(), QStringLiteral("LARGE.BIN %1").arg(held.size()));
    EXPECT_EQ(enabledButtons(), m_allButtons);
}

TEST_F(FilesPage, WorkerHeldPastTheShutdownWaitIsReleasedOnlyWhenItEnds)
{
    openPage();
    m_kit->closeGate(simkit::SimKit::GateCall::KitFileWrite);
    zktest::SeenBox warning;
    zktest::whenModalInherits("UploadDialog", [&](QWidget *modal) {
        // Cancel has to meet a worker that is stuck inside a write. Without this wait it could
        // come before the worker got there.
        ASSERT_TRUE(m_kit->waitUntilHeld());
        zktest::answerBoxWhenShown(&warning);
        buttonNamed(modal, "Cancel")->click();
    });
    const qint64 before = m_clock->elapsedMs();
    // upload() cannot be used: it waits for the upload to end, and this worker stays held until
    // the gate opens.
    zktest::answerNextFileDialog(hostFile("A.BIN", pattern(2000)));
    buttonNamed(m_page.get(), "Upload File")->click();
    EXPECT_EQ(warning.text, "Could not shut down uploading process.");
    EXPECT_EQ(warning.title, "quillon Zirodiriz");
    // The whole waiting time passes on the simulated clock, and no more than that.
    EXPECT_EQ(m_clock->elapsedMs() - before, UploadDialog::ShutdownWaitMs);

    // The worker still runs: the file stays open, the list unchanged and the buttons off.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_page->isUploading());
    EXPECT_EQ(rows(), (QStringList{"keep.bin 4", "big.dat 5000"}));
    EXPECT_EQ(enabledButtons(), QStringList());

    // Let go, the held chunk is written and the worker sees the stop before the next one.
    m_kit->openGate();
    ASSERT_TRUE(processUntil([&] { return !m_page->isUploading(); }));
    // One chunk of the 2000 bytes. The shorter pattern is the start of the longer one, since each
    // byte depends only on its position.
    EXPECT_EQ(kitFile("\\FLASH\\A.BIN"), pattern(400));
    EXPECT_EQ(rows(), (QStringList{"keep.bin 4", "big.dat 5000", "A.BIN 400"}));
    EXPECT_EQ(enabledButtons(), m_allButtons);
}

TEST_F(FilesPage, FifoIsRefusedAtOnce)
{
    openPage();
    const QString fifo = m_work.filePath("A.bin");
    // The name is short enough to pass the name check, so the refusal comes from the kind of file.
    // Opening a FIFO with no writer would block.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    zktest::SeenBox seen;
    zktest::answerBoxWhenShown(&seen);
    upload(fifo);
    EXPECT_EQ(seen.text, "Failed to open file:\n" + fifo);
    EXPECT_EQ(seen.title, "quillon Zirodiriz");
    EXPECT_FALSE(files().exists("\\FLASH\\A.bin"));
}

TEST_F(FilesPage, DeleteRemovesOnlyTheRowAfterTheQuestion)
{
    openPage();
    // Written behind the page's back: a deletion does not list the folder again.
    files().writeWhole(QStringLiteral("\\FLASH\\new.bin"), "new");
    list()->setCurrentItem(list()->topLevelItem(0));

    std::deque<zktest::SeenBox> seen;
    zktest::answerBoxesInTurn(&seen, {QMessageBox::Cancel});
    buttonNamed(m_page.get(), "Delete File")->click();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "This will permanently delete the file:\n\nkeep.bin\n\n");
    EXPECT_EQ(seen[0].icon, QMessageBox::Question);
    EXPECT_TRUE(files().exists("\\FLASH\\keep.bin"));

    zktest::answerBoxesInTurn(&seen, {QMessageBox::Ok});
    buttonNamed(m_page.get(), "Delete File")->click();
    EXPECT_FALSE(files().exists("\\FLASH\\keep.bin"));
    // new.bin is on the kit but not in the list: the page removed its row and did not read the
    // folder.
    EXPECT_EQ(rows(), QStringList{"big.dat 5000"});

    buttonNamed(m_page.get(), "Refresh")->click();
    EXPECT_EQ(rows(), (QStringList{"new.bin 3", "big.dat 5000"}));
}

TEST_F(FilesPage, RefusedDeletionKeepsTheRow)
{
    // The fault makes the kit refuse the deletion, while listing the folder still works.
    openPage("0x5121", QStringLiteral("nack = 0x0101\n"));
    list()->setCurrentItem(list()->topLevelItem(1));
    std::deque<zktest::SeenBox> seen;
    // Two boxes in one click: the question, then the error after the kit's refusal.
    zktest::answerBoxesInTurn(&seen, {QMessageBox::Ok, QMessageBox::Ok});
    buttonNamed(m_page.get(), "Delete File")->click();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].text, "An error was encountered while deleting file:\n\nbig.dat\n\n");
    EXPECT_EQ(seen[1].icon, QMessageBox::Critical);
    EXPECT_EQ(rows(), (QStringList{"keep.bin 4", "big.dat 5000"}));
    EXPECT_TRUE(files().exists("\\FLASH\\big.dat"));
}

} // namespace
