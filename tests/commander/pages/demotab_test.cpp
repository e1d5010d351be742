// The demos page offscreen, over a development studio installed in a temporary folder and the simulated kit
// in simulated time.

#include "commander/pages/demotab.h"

#include "application.h"
#include "commander/flash/flashdialog.h"
#include "commander/flash/flashthread.h"
#include "loaderimages.h"
#include "pagetest.h"
#include "pictures.h"
#include "qtprint.h"
#include "simtarget.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <sys/stat.h>

namespace {

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment, so it must not be deleted here.
testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

// The development kit with a UVK32FP990F1024 target (family 75) and its NOR flash; debug mode "MCU".
const QString devKit = QStringLiteral("board_id = 0x5121\ndebug_mode = 2\n");
const QString devTarget = QStringLiteral("family = 75\npart_number = 990\nproduction_revision = 13\nflash_kb = 1024\n"
                                         "sram_kb = 128\nnor_flash = yes\nnor_kb = 4096\n");
// Has to agree with devKit and devTarget: board 0x5121 with family 75 selects this folder. If
// either changes, the page finds none of the demos added below.
const QString kitFolder = QStringLiteral("UVK32FP_DK5185");

// The i >> 7 term keeps the data from repeating every 256 bytes: with seed 3, byte 0 is 0 but byte
// 256 is 768 + 2, which wraps to 2. A block written 256 bytes off therefore shows as a difference.
QByteArray pattern(int size, int seed)
{
    QByteArray data(size, 0);
    for (int i = 0; i < size; ++i)
        data[i] = char(i * seed + (i >> 7));
    return data;
}

class DemosPage : public PageTest
{
protected:
    // The page is built and shown before the connection opens, so its list has to follow the
    // connection's change. Demos must be added before this call, or be picked up by a later
    // reconnect. A failed assertion in here returns only from openPage(), not from the calling
    // test.
    void openPage(const QString &kitKeys = devKit)
    {
        openKit({.kit = kitKeys, .target = devTarget});
        m_page = std::make_unique<DemoTab>(m_connection.get());
        m_page->resize(560, 460);
        m_page->show();
        m_connection->jlinkConnect();
        ASSERT_TRUE(m_connection->isKitConnected());
    }

    void destroyPage() override
    {
        m_page.reset();
        // The loader path outlives the page, and flashing an ebin leaves it at the NOR loader.
        // Without the reset the next test would start with that loader.
        setFlashLoaderPath(QLatin1String(kStandardLoaderResource));
    }

    // A demo whose binary (and ebin, when given) hold the bytes; returns its bin folder.
    QString addDemo(const QString &name, const QByteArray &bin, const QByteArray &ebin = QByteArray(),
                    const QString &readme = QStringLiteral("A demo.\nIt shows things.\n"))
    {
        // The helper gets an empty file list because the binaries need real contents, which are
        // written next.
        const QString folder = m_studio.addDemo(kitFolder, name, {}, readme);
        writeFile(folder + "/" + name + ".bin", bin);
        // Tests for null, not empty: the default argument writes no ebin, while an empty but
        // non-null array would create an empty file.
        if (!ebin.isNull())
            writeFile(folder + "/" + name + ".ebin", ebin);
        return folder;
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTreeWidget *tree() { return m_page->findChild<QTreeWidget *>(); }
    QAbstractButton *start() { return buttonNamed(m_page.get(), "Start!"); }
    QString description() { return m_page->findChild<QTextEdit *>()->toPlainText(); }

    // Joins both columns with "|", so a message row with an empty first column starts with the
    // bar.
    QStringList rows()
    {
        QStringList result;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            result << tree()->topLevelItem(i)->text(0) + "|" + tree()->topLevelItem(i)->text(1);
        return result;
    }

    void clickRow(int row)
    {
        QTreeWidgetItem *item = tree()->topLevelItem(row);
        // Item rectangles are in viewport coordinates, so the click must go to the viewport and
        // not to the tree itself.
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, tree()->visualItemRect(item).center());
    }

    // Returns a deep copy, unaffected by later writes. The range is not checked and must lie
    // within the main flash.
    QByteArray flash(quint32 address, int length)
    {
        const auto &bytes = m_kit->target().flashController().mainFlash();
        return QByteArray(reinterpret_cast<const char *>(bytes.data()) + address, length);
    }
    // Needs a target configured with nor_flash; the offset counts from the start of the chip's
    // data.
    QByteArray nor(int offset, int length)
    {
        const auto &data = m_kit->target().norFlash()->data();
        return QByteArray(reinterpret_cast<const char *>(data.data()) + offset, length);
    }

    // Starts the selected demo and lets every flash dialog run to its end.
    void startAndWait()
    {
        // The click may open a modal box and not return until it is closed, so answers and dialog
        // watchers must be armed before this helper is called.
        start()->click();
        ASSERT_TRUE(processUntil([&] { return !m_page->isFlashing(); }));
    }

    std::unique_ptr<DemoTab> m_page;
};

TEST_F(DemosPage, DemoWithAnEbinFlashesBothPartsThroughTheNorLoader)
{
    const QByteArray bin = pattern(6000, 7);
    const QByteArray ebin = pattern(3000, 11);
    addDemo("blink", bin, ebin, "Blinks the LEDs.\nBoth LEDs blink in turn.\n");
    openPage();
    ASSERT_EQ(rows(), QStringList{"Blink|Blinks the LEDs."});
    EXPECT_TRUE(start()->isEnabled());
    clickRow(0);
    EXPECT_EQ(description(), "Blinks the LEDs.\nBoth LEDs blink in turn.");
    zktest::savePicture(m_page.get(), QStringLiteral("commander/demos-page"));

    // Each dialog is watched through its signals: nothing spins inside the dialogs' own event loops.
    // The first worker is held at its first write until its dialog is followed; the second part shows in
    // the NOR flash and in the second reconnect.
    QList<int> results;
    // Without the gate, the first part could finish before the finished signal is connected, and
    // its result would be lost.
    m_kit->closeGate(simkit::SimKit::GateCall::TargetMemoryWrite);
    zktest::whenModalInherits("FlashDialog", [&](QWidget *modal) {
        // The static cast is sound because the callback runs only for a modal that inherits
        // FlashDialog.
        auto *dialog = static_cast<FlashDialog *>(modal);
        EXPECT_FALSE(start()->isEnabled());
        QObject::connect(dialog, &QDialog::finished, [&results](int result) { results << result; });
        m_kit->openGate();
    });
    startAndWait();
    // One result for two parts, as only the first dialog is watched.
    EXPECT_EQ(results, QList<int>{QDialog::Accepted});
    EXPECT_EQ(flash(0, bin.size()), bin);
    EXPECT_EQ(nor(0, ebin.size()), ebin);
    EXPECT_EQ(flashLoaderPath(), QLatin1String(kNorLoaderResource));
    EXPECT_EQ(m_disconnects, 2) << "a reconnect after each part";
    EXPECT_TRUE(start()->isEnabled());
}

TEST_F(DemosPage, KitNotInMcuDebugModeAsksFirst)
{
    addDemo("blink", pattern(1000, 3));
    openPage(QStringLiteral("board_id = 0x5121\ndebug_mode = 0\n"));
    tree()->setCurrentItem(tree()->topLevelItem(0));
    std::deque<zktest::SeenBox> seen;
    zktest::answerBoxesInTurn(&seen, {QMessageBox::Cancel});
    startAndWait();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "Debug mode is not set to 'MCU'.\nAre you sure that you wish to proceed?");
    EXPECT_EQ(seen[0].icon, QMessageBox::Warning);
    // Erased flash reads 0xFF, so this shows that nothing was written after Cancel.
    EXPECT_EQ(flash(0, 1000), QByteArray(1000, '\xff'));
    EXPECT_EQ(m_disconnects, 0);

    // The row is still selected and the debug mode unchanged, so the same question returns and
    // only the answer differs.
    zktest::answerBoxesInTurn(&seen, {QMessageBox::Ok});
    startAndWait();
    EXPECT_EQ(flash(0, 1000), pattern(1000, 3));
}

TEST_F(DemosPage, StartWithoutASelectedDemoSaysSo)
{
    addDemo("blink", pattern(100, 3));
    openPage();
    // Nothing is selected by default, yet the button reacts, so the page itself must handle a
    // missing selection.
    ASSERT_EQ(tree()->currentItem(), nullptr);
    zktest::SeenBox seen;
    zktest::answerNextBox(&seen, QMessageBox::Ok);
    startAndWait();
    EXPECT_EQ(seen.text, "You must select a demo.");
    EXPECT_EQ(seen.title, "quillon Zirodiriz");
    EXPECT_EQ(m_disconnects, 0);
}

TEST_F(DemosPage, DescriptionFollowsTheClickedRow)
{
    addDemo("alpha", pattern(100, 3), QByteArray(), "Alpha first.\nAlpha text.");
    addDemo("beta", pattern(100, 5), QByteArray(), "Beta first.\nBeta text.");
    openPage();
    ASSERT_EQ(tree()->topLevelItemCount(), 2);
    // Going back to row 1 shows that the text is replaced on each click. The readmes begin with
    // the capitalised demo name, so the expected text can be built from the row's own first
    // column.
    for (int row : {1, 0, 1}) {
        clickRow(row);
        const QString name = tree()->topLevelItem(row)->text(0);
        EXPECT_EQ(description(), name + " first.\n" + name + " text.");
    }
}

TEST_F(DemosPage, NoValidDemoOrNoKitDisablesStart)
{
    // The finder lists a demo without a readme as invalid, and the page shows a message row in its
    // place.
    addDemo("noreadme", pattern(100, 3), QByteArray(), QString());
    openPage();
    EXPECT_EQ(rows(), QStringList{"|No included demos. Use the onboard flash utility."});
    EXPECT_FALSE(start()->isEnabled());

    addDemo("blink", pattern(100, 3));
    // A demo added while connected appears only after the list is rebuilt, which the reconnect
    // brings about.
    m_connection->reConnect();
    EXPECT_EQ(rows(), QStringList{"Blink|A demo."});
    EXPECT_TRUE(start()->isEnabled());

    m_connection->jlinkDisconnect();
    EXPECT_EQ(rows(), QStringList{"|Not connected to a kit."});
    EXPECT_FALSE(start()->isEnabled());
}

TEST_F(DemosPage, FifoAsTheDemoBinaryIsRefusedAtOnce)
{
    addDemo("pipe", pattern(100, 3));
    openPage();
    ASSERT_EQ(rows(), QStringList{"Pipe|A demo."});
    tree()->setCurrentItem(tree()->topLevelItem(0));
    // Replaced after the listing: a FIFO is never listed as a demo. The path as the page shows it.
    const QString fifo = tree()->topLevelItem(0)->data(0, Qt::UserRole).toString();
    ASSERT_TRUE(QFile::remove(fifo));
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    // A page that simply opened the path would hang instead of showing the warning.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    zktest::SeenBox seen;
    zktest::answerNextBox(&seen, QMessageBox::Ok);
    startAndWait();
    EXPECT_EQ(seen.text, "Failed to open file:\n" + fifo);
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(m_disconnects, 0);
    EXPECT_TRUE(start()->isEnabled());
}

} // namespace
