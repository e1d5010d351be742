// The demos of the connected kit: kit folder and file-name filter by board and target, over a studio
// installed in a temporary folder and the simulated kit.

#include "commander/pages/demofinder.h"

#include "commander/app/studiosettings.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/pages/demo.h"

#include "../kitproto/simkitfixture.h"
#include "studiofolder.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>

#include <algorithm>

namespace {

// SetUp() gives each of these folders a demo whose binary carries the folder's name, so a file
// name in a result tells which folder the finder chose.
const char *const kitFolders[] = {"UVK32_KPxxx_STK", "UVK32CP_STK5130", "UVK32BP_STK5170", "UVK32MP_STK5160",
                                  "UVK32FP_STK5180", "UVK32BP_DK5175",  "UVK32MP_DK5165",  "UVK32FP_DK5185",
                                  "UVK32KP_DK5155",  "UVK32_KPxxx_DK"};

class DemoFinderTest : public SimKitTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_studio.isValid());
        // One demo per kit folder, its binary named after the folder; the Pellow development kit's binaries
        // for both targets.
        for (const char *folder : kitFolders)
            m_studio.addDemo(QLatin1String(folder), QStringLiteral("demo"),
                             {QLatin1String(folder) + QStringLiteral(".bin")});
        // lcd.bin names no part. No case expects it, nor UVK32_KPxxx_DK.bin from the same kit
        // folder, so both must be dropped by the file-name filter.
        m_studio.addDemo(QStringLiteral("UVK32_KPxxx_DK"), QStringLiteral("lcd"),
                         {QStringLiteral("lcdKP890.bin"), QStringLiteral("lcdKP290.bin"), QStringLiteral("lcd.bin")});
    }

    // The file names of the demos found, sorted.
    QStringList found(DemoFinder &finder)
    {
        // The demos belong to the finder and last only until its next update, so just their file
        // names are copied out.
        finder.updateDemos();
        QStringList names;
        for (const Demo *demo : finder.getDemos())
            names << QFileInfo(demo->binaryPath()).fileName();
        // Makes the comparison independent of directory order. Upper case sorts before lower case,
        // so "UVK32_KPxxx_STK.bin" comes before "b.bin".
        names.sort();
        return names;
    }

    // The kit must be started before the connection is opened, and the finder is declared after
    // the connection it points to, so it is destroyed first. The returned names are copies and
    // outlive both.
    QStringList findWith(const QString &kit, const QString &target, const QString &faults = QString())
    {
        start({.kit = kit, .faults = faults, .target = target});
        ConnectionManager connection;
        connection.jlinkConnect();
        EXPECT_TRUE(connection.isConnected());
        DemoFinder finder(&connection);
        return found(finder);
    }

    zktest::StudioFolder m_studio;
};

struct FinderCase
{
    const char *name;
    const char *kit;
    const char *target;
    const char *faults;
    // Must be in sorted order, as found() returns it.
    QStringList expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FinderCase. Failures then show the case name instead of raw bytes.
void PrintTo(const FinderCase &c, std::ostream *os) { *os << c.name; }

class DemoFinderTable : public DemoFinderTest, public testing::WithParamInterface<FinderCase>
{};

TEST_P(DemoFinderTable, ListsTheKitsDemos)
{
    const FinderCase &c = GetParam();
    EXPECT_EQ(findWith(QLatin1String(c.kit), QLatin1String(c.target), QLatin1String(c.faults)), c.expected);
}

// For boards whose folder does not depend on the target. In the 0x5120 cases it also serves as a
// part number other than 290.
const char *const anyTarget = "family = 71\npart_number = 890";

// Board 0x5121 picks its folder by family: 72, 74 and 75 have their own and 71 gets
// UVK32KP_DK5155. When the target cannot be read, the result is the folder of family 72, although
// the simulated target is family 75. Board 0x5120 keeps one folder and filters by part number,
// where an unreadable target counts as not 290. Case names become test names, so they must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Boards, DemoFinderTable,
    testing::Values(
        FinderCase{"stk3921", "board_id = 0x3921", anyTarget, "", {"UVK32_KPxxx_STK.bin"}},
        FinderCase{"stk4020", "board_id = 0x4020", anyTarget, "", {"UVK32CP_STK5130.bin"}},
        FinderCase{"stk4120", "board_id = 0x4120", anyTarget, "", {"UVK32BP_STK5170.bin"}},
        FinderCase{"stk4121", "board_id = 0x4121", "family = 74", "", {"UVK32MP_STK5160.bin"}},
        FinderCase{"stk4320", "board_id = 0x4320", anyTarget, "", {"UVK32FP_STK5180.bin"}},
        FinderCase{"dk5121Family72", "board_id = 0x5121", "family = 72", "", {"UVK32BP_DK5175.bin"}},
        FinderCase{"dk5121Family74", "board_id = 0x5121", "family = 74", "", {"UVK32MP_DK5165.bin"}},
        FinderCase{"dk5121Family75", "board_id = 0x5121", "family = 75", "", {"UVK32FP_DK5185.bin"}},
        FinderCase{"dk5121OtherFamily", "board_id = 0x5121", "family = 71", "", {"UVK32KP_DK5155.bin"}},
        FinderCase{"dk5121TargetUnreadable",
                   "board_id = 0x5121",
                   "family = 75",
                   "read_mem_fails = 0x0FE081FC",
                   {"UVK32BP_DK5175.bin"}},
        // Kept as the kit's rule has it: a part-number 290 target gets the KP890 binaries, any other the KP290.
        FinderCase{"dk5120Part290", "board_id = 0x5120", "family = 71\npart_number = 290", "", {"lcdKP890.bin"}},
        FinderCase{"dk5120OtherPart", "board_id = 0x5120", anyTarget, "", {"lcdKP290.bin"}},
        FinderCase{"dk5120TargetUnreadable",
                   "board_id = 0x5120",
                   "family = 71\npart_number = 290",
                   "read_mem_fails = all",
                   {"lcdKP290.bin"}},
        FinderCase{"otherBoard", "board_id = 0x5920", anyTarget, "", {}}),
    [](const testing::TestParamInfo<FinderCase> &paramInfo) { return std::string(paramInfo.param.name); });

// The kit is present and has demos, so the empty list can come only from the unopened connection.
TEST_F(DemoFinderTest, NothingWhileTheProbeIsNotOpen)
{
    start({.kit = QStringLiteral("board_id = 0x3921")});
    ConnectionManager connection; // never connected
    DemoFinder finder(&connection);
    EXPECT_EQ(found(finder), QStringList());
}

TEST_F(DemoFinderTest, OnlyLowerCaseBinFilesAndEveryDemoFolder)
{
    // "MAIN.BIN" differs from a match only in case, and the null readme makes b.bin an invalid
    // demo that must still be listed.
    const QString bin = m_studio.addDemo(
        QStringLiteral("UVK32_KPxxx_STK"), QStringLiteral("more"),
        {QStringLiteral("MAIN.BIN"), QStringLiteral("main.out"), QStringLiteral("b.bin"), QStringLiteral("notes.txt")},
        QString());
    QDir().mkpath(bin + QStringLiteral("/folder.bin")); // a folder is not a demo
    start({.kit = QStringLiteral("board_id = 0x3921")});
    ConnectionManager connection;
    connection.jlinkConnect();
    DemoFinder finder(&connection);
    EXPECT_EQ(found(finder), QStringList({"UVK32_KPxxx_STK.bin", "b.bin"}));
    // The demo without readme is listed, not valid.
    const QList<Demo *> demos = finder.getDemos();
    // Demo names are capitalised, so b.bin is found as "B". The assertion after this guards the
    // dereference of the iterator.
    const auto b = std::find_if(demos.begin(), demos.end(), [](const Demo *d) { return d->name() == "B"; });
    ASSERT_NE(b, demos.end());
    EXPECT_FALSE((*b)->isValid());
}

TEST_F(DemoFinderTest, AnUpdateDeletesTheDemosOfTheLast)
{
    start({.kit = QStringLiteral("board_id = 0x3921")});
    ConnectionManager connection;
    connection.jlinkConnect();
    DemoFinder finder(&connection);
    finder.updateDemos();
    ASSERT_EQ(finder.getDemos().size(), 1);
    // A QPointer becomes null when its object is destroyed. Comparing raw pointers would prove
    // nothing, since the new demo may be allocated at the same address.
    QPointer<Demo> first = finder.getDemos().first();
    finder.updateDemos();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(finder.getDemos().size(), 1);
    finder.clearDemos();
    EXPECT_TRUE(finder.getDemos().isEmpty());
}

TEST_F(DemoFinderTest, NoStudioNoDemos)
{
    // The demo folders made in SetUp() still exist; only the install directory is blanked, and
    // this is done before the kit starts.
    writeInstallDir(QString());
    start({.kit = QStringLiteral("board_id = 0x3921")});
    ConnectionManager connection;
    connection.jlinkConnect();
    DemoFinder finder(&connection);
    EXPECT_EQ(found(finder), QStringList());
}

} // namespace
