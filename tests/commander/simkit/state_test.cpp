#include "commander/simkit/boardcontroller.h"
#include "commander/simkit/simkit.h"
#include "simtarget.h"
#include "tests/commander/simkit/kitframes.h"
#include "tests/support/programrun.h"
#include "tests/support/qtprint.h"
#include "util/fileutil.h"

#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <iostream>

namespace {

const char *const Scenario = R"(
[probe]
serial = 77
attached = kit
[kit]
debug_mode = 0
[files]
\FLASH\demo.bin = text:demo
)";

std::unique_ptr<simkit::SimKit> kitIn(const QString &folder)
{
    simkit::Scenario scenario;
    QString error;
    EXPECT_TRUE(simkit::Scenario::fromText(QLatin1String(Scenario), &scenario, &error));
    auto kit = std::make_unique<simkit::SimKit>(scenario, std::make_shared<commander::SimulatedClock>(), folder);
    EXPECT_EQ(kit->openEx(nullptr, nullptr), nullptr);
    return kit;
}

TEST(SimKitState, KeepsFlashFilesSettingsAndConfigurationBetweenRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("state"));
    {
        auto kit = kitIn(folder);
        const quint8 code[4] = {0xDE, 0xAD, 0xBE, 0xEF};
        SimFlashController &flash = kit->target().flashController();
        std::copy(code, code + 4, flash.mainFlash().begin() + 0x100);
        std::copy(code, code + 4, flash.lockBits().begin());
        kit->writeU32(simkit::address::Sram, 0x12345678); // not kept
        using kitframes::Item;
        ASSERT_TRUE(kitframes::exchange(*kit, 0x0102, {Item{0, "\\appl"}}).isAck());
        ASSERT_TRUE(kitframes::exchange(*kit, 0x0100,
                                        {Item{0, QByteArray(1, '\xde')}, Item{1, kitframes::u32(0)},
                                         Item{2, "\\appl\\x.bin"}, Item{3, "payload"}})
                        .isAck());
        ASSERT_TRUE(kitframes::exchange(*kit, 0x0101, {Item{0, "\\FLASH\\demo.bin"}}).isAck());
        ASSERT_TRUE(kitframes::exchange(*kit, 0x0303, {Item{0, kitframes::u16(2)}}).isAck());
        const quint8 serialMode[2] = {0, 1};
        ASSERT_EQ(kit->writeEmuConfigMem(serialMode, 0, 2), 0);
        kit->close();
    }
    auto kit = kitIn(folder);
    quint32 word = 0;
    ASSERT_EQ(kit->readMemU32(simkit::address::Flash + 0x100, 1, &word, nullptr), 1);
    EXPECT_EQ(word, 0xEFBEADDEu);
    ASSERT_EQ(kit->readMemU32(simkit::address::LockBitsPage, 1, &word, nullptr), 1);
    EXPECT_EQ(word, 0xEFBEADDEu);
    ASSERT_EQ(kit->readMemU32(simkit::address::Sram, 1, &word, nullptr), 1);
    EXPECT_EQ(word, 0u);
    simkit::KitFileSystem &files = kit->boardController().files();
    ASSERT_TRUE(files.find(QStringLiteral("\\appl\\x.bin")));
    EXPECT_EQ(files.find(QStringLiteral("\\appl\\x.bin"))->data, QByteArray("payload"));
    EXPECT_FALSE(files.exists(QStringLiteral("\\FLASH\\demo.bin")));
    EXPECT_TRUE(files.exists(QStringLiteral("\\FLASH")));
    EXPECT_EQ(kit->boardController().settings().debugMode.value_or(0xFFFF), 2);
    EXPECT_EQ(kit->probeConfigMemory(0).left(2), QByteArray("\x00\x01", 2));
    // The next run is a fresh power-up: the probe now answers by its serial number.
    jlink::EmuConnectInfo info;
    ASSERT_EQ(kit->emuGetList(jlink::HostInterfaceUsb, &info, 1), 1);
    EXPECT_EQ(info.serialNumber, 77u);
}

// Writes a state folder for the scenario, then lets the test damage it.
QString savedState(const QTemporaryDir &dir)
{
    const QString folder = dir.filePath(QStringLiteral("state"));
    auto kit = kitIn(folder);
    kit->target().flashController().mainFlash()[0x10] = 0x42;
    EXPECT_TRUE(kit->saveState());
    return folder;
}

// The one file of a memory ("flash", "lockbits", ...) that the folder's committed state names.
QString memoryFile(const QString &folder, const char *memory)
{
    const QStringList names = QDir(folder).entryList({QLatin1String(memory) + QStringLiteral("-*.bin")},
                                                     QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(names.size(), 1) << memory << ": " << names.join(QLatin1Char(' ')).toStdString();
    return names.isEmpty() ? QString() : QDir(folder).filePath(names.first());
}

// The file a damage case names: state.dat, or a memory's file.
QString namedFile(const QString &folder, const char *name)
{
    return QLatin1String(name) == QLatin1String("state.dat") ? QDir(folder).filePath(QLatin1String(name))
                                                             : memoryFile(folder, name);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct DamageCase
{
    const char *name;
    const char *file; // the file damaged, named in the message: state.dat or a memory ("flash")
    std::function<void(const QString &path)> damage;
    const char *messagePart;
};

void PrintTo(const DamageCase &c, std::ostream *os) { *os << c.name; }

class DamagedState : public testing::TestWithParam<DamageCase>
{};

// A damaged or foreign state is refused with a message naming the file, and never replaced by the
// scenario's contents: the folder stays as it was, also when the kit closes.
TEST_P(DamagedState, IsRefusedAndLeftAsItIs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = savedState(dir);
    const QString path = namedFile(folder, GetParam().file);
    GetParam().damage(path);
    const QByteArray state = fileBytes(QDir(folder).filePath(QStringLiteral("state.dat")));
    const QString flashFile = memoryFile(folder, "flash");
    const QByteArray flash = fileBytes(flashFile);
    {
        auto kit = kitIn(folder);
        EXPECT_TRUE(kit->stateError().contains(path)) << kit->stateError().toStdString();
        EXPECT_TRUE(kit->stateError().contains(QLatin1String(GetParam().messagePart)))
            << kit->stateError().toStdString();
        QString error;
        EXPECT_FALSE(kit->saveState(&error));
        EXPECT_EQ(error, kit->stateError());
        kit->close();
    }
    EXPECT_EQ(fileBytes(QDir(folder).filePath(QStringLiteral("state.dat"))), state);
    EXPECT_EQ(fileBytes(flashFile), flash);
}

void truncateToHalf(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.resize(file.size() / 2);
}

void appendByte(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("x", 1);
}

// The state of a kit with a 256 KiB target.
void replaceByAnotherTargets(const QString &path)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    simkit::Scenario scenario;
    QString error;
    ASSERT_TRUE(simkit::Scenario::fromText(QLatin1String(Scenario) + QStringLiteral("[target]\nflash_kb = 256\n"),
                                           &scenario, &error));
    {
        simkit::SimKit kit(scenario, std::make_shared<commander::SimulatedClock>(), other.path());
        kit.target().flashController().mainFlash()[0] = 0; // a kit that changed nothing writes no state
        ASSERT_TRUE(kit.saveState());
    }
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(QDir(other.path()).filePath(QStringLiteral("state.dat")), path));
}

// What state.dat starts with: the format, the target's identity and the generation.
struct StateHead
{
    QByteArray magic;
    QString identity;
    quint64 generation = 0;
};

QDataStream &operator>>(QDataStream &in, StateHead &head)
{
    return in >> head.magic >> head.identity >> head.generation;
}
QDataStream &operator<<(QDataStream &out, const StateHead &head)
{
    return out << head.magic << head.identity << head.generation;
}

// The count of the generation's file names made as large as it can be: nothing of that size is ever allocated.
void hugeNameCount(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_5_15);
    StateHead head;
    in >> head;
    ASSERT_EQ(in.status(), QDataStream::Ok);
    const qint64 countAt = file.pos();
    ASSERT_TRUE(file.seek(countAt));
    ASSERT_EQ(file.write("\x7f\xff\xff\xff", 4), 4);
}

// One file or folder of the kit as state.dat keeps it.
struct KitEntry
{
    QString path;
    bool folder;
    QByteArray data;
};

// Puts `entries` in place of the kit's files in state.dat, keeping the rest of it.
std::function<void(const QString &)> kitFilesOf(const QVector<KitEntry> &entries)
{
    return [entries](const QString &path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QDataStream in(&file);
        in.setVersion(QDataStream::Qt_5_15);
        StateHead head;
        QStringList names;
        bool bootMonitor = false, hasDebugMode = false;
        quint16 debugMode = 0;
        quint32 word = 0, count = 0;
        in >> head >> names >> bootMonitor >> hasDebugMode >> debugMode >> word >> count;
        for (quint32 i = 0; i < count; ++i) {
            QString entryPath;
            bool folder = false;
            QByteArray data;
            in >> entryPath >> folder >> data;
        }
        ASSERT_EQ(in.status(), QDataStream::Ok);
        const QByteArray probes = file.readAll();
        file.close();
        QByteArray state;
        QDataStream out(&state, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_15);
        out << head << names << bootMonitor << hasDebugMode << debugMode << word << quint32(entries.size());
        for (const KitEntry &entry : entries)
            out << entry.path << entry.folder << entry.data;
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(state + probes), state.size() + probes.size());
    };
}

// A path `depth` names deep.
QString deepPath(int depth) { return QStringLiteral("\\d").repeated(depth); }

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedState,
    testing::Values(
        DamageCase{"truncatedStateFile", "state.dat", truncateToHalf, "damaged"},
        DamageCase{"stateFileWithMore", "state.dat", appendByte, "damaged"},
        DamageCase{"hugeNameCount", "state.dat", hugeNameCount, "damaged"},
        // The kit's files obey the rules of a scenario's [files].
        DamageCase{"pathOfTooManyCharacters", "state.dat",
                   kitFilesOf({{QLatin1Char('\\') + QString(100000, QLatin1Char('n')), false, "x"}}), "damaged"},
        DamageCase{"pathTooManyNamesDeep", "state.dat", kitFilesOf({{deepPath(5000), true, {}}}), "damaged"},
        DamageCase{"pathOneNameTooDeep", "state.dat", kitFilesOf({{deepPath(257), true, {}}}), "damaged"},
        DamageCase{"dotDotInThePath", "state.dat",
                   kitFilesOf({{QStringLiteral("\\a"), true, {}}, {QStringLiteral("\\a\\..\\..\\b"), false, "x"}}),
                   "damaged"},
        DamageCase{"dotInThePath", "state.dat", kitFilesOf({{QStringLiteral("\\.\\b"), false, "x"}}), "damaged"},
        DamageCase{"emptyNames", "state.dat", kitFilesOf({{QStringLiteral("\\\\\\"), true, {}}}), "damaged"},
        DamageCase{"theRootItself", "state.dat", kitFilesOf({{QStringLiteral("\\"), true, {}}}), "damaged"},
        DamageCase{"pathNotFromTheKitsRoot", "state.dat", kitFilesOf({{QStringLiteral("/etc/passwd"), false, "x"}}),
                   "damaged"},
        DamageCase{"nulInAName", "state.dat",
                   kitFilesOf({{QStringLiteral("\\a") + QChar(0) + QStringLiteral("b"), false, "x"}}), "damaged"},
        DamageCase{"folderUnderAFile", "state.dat",
                   kitFilesOf({{QStringLiteral("\\a"), false, "x"}, {QStringLiteral("\\a\\b"), true, {}}}), "damaged"},
        DamageCase{"fileOverAFolder", "state.dat",
                   kitFilesOf({{QStringLiteral("\\a"), true, {}}, {QStringLiteral("\\A"), false, "x"}}), "damaged"},
        // 6 MiB of files in a kit of 4 MiB.
        DamageCase{"moreDataThanTheKitHolds", "state.dat",
                   kitFilesOf({{QStringLiteral("\\a"), false, QByteArray(3 << 20, 'a')},
                               {QStringLiteral("\\b"), false, QByteArray(3 << 20, 'b')}}),
                   "damaged"},
        DamageCase{"anotherTargetsState", "state.dat", replaceByAnotherTargets, "256 KiB flash"},
        DamageCase{"flashOfTheWrongSize", "flash", truncateToHalf, "65536 bytes"},
        DamageCase{"notAStateFile", "state.dat",
                   [](const QString &path) {
                       QFile file(path);
                       ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                       file.write("[probe]\nserial = 1\n");
                   },
                   "not a state file"},
        DamageCase{"folderInPlaceOfTheFlash", "flash",
                   [](const QString &path) {
                       QFile::remove(path);
                       ASSERT_TRUE(QDir().mkdir(path));
                   },
                   "not a regular file"}),
    [](const testing::TestParamInfo<DamageCase> &paramInfo) { return std::string(paramInfo.param.name); });

// Files within the rules load as state.dat lists them: the kit's data to the last byte of its capacity, a
// path at the depth and the length bounds, names that differ only in case named once.
TEST(SimKitState, KitFilesWithinTheRulesLoad)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = savedState(dir);
    const QString longest = QLatin1Char('\\') + QString(511, QLatin1Char('n'));
    kitFilesOf({{QStringLiteral("\\FLASH"), true, {}},
                {QStringLiteral("\\FLASH\\full.bin"), false, QByteArray(4 << 20, 'f')},
                {deepPath(256), true, {}},
                {longest, true, {}}})(QDir(folder).filePath(QStringLiteral("state.dat")));
    auto kit = kitIn(folder);
    EXPECT_EQ(kit->stateError(), QString());
    simkit::KitFileSystem &files = kit->boardController().files();
    EXPECT_EQ(files.usedBytes(), 4 << 20);
    EXPECT_TRUE(files.exists(QStringLiteral("\\flash\\FULL.BIN")));
    EXPECT_TRUE(files.exists(deepPath(256)));
    EXPECT_TRUE(files.exists(longest));
    EXPECT_EQ(files.entryCount(), 2 + 256 + 1);
}

TEST(SimKitState, FailedSaveNamesTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = savedState(dir);
    auto kit = kitIn(folder);
    EXPECT_EQ(kit->stateError(), QString());
    // A folder where the next generation's flash file goes: the save cannot write it.
    const QString current = QFileInfo(memoryFile(folder, "flash")).fileName();
    const int generation = current.mid(6, current.size() - 10).toInt();
    ASSERT_GT(generation, 0) << current.toStdString();
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("flash-%1.bin").arg(generation + 1)));
    kit->target().flashController().mainFlash()[0x10] = 0x43;
    QString error;
    EXPECT_FALSE(kit->saveState(&error));
    EXPECT_TRUE(error.contains(folder)) << error.toStdString();
}

TEST(SimKitState, ASecondKitOnTheFolderWaitsThenRefusesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = savedState(dir);
    simkit::SimKit::setLockWait(200);
    {
        auto first = kitIn(folder);
        EXPECT_EQ(first->stateError(), QString());
        first->target().flashController().mainFlash()[0x10] = 0x43;
        auto second = kitIn(folder);
        EXPECT_EQ(second->stateError(),
                  QStringLiteral("the simulated kit's state in %1 is in use by another run").arg(folder));
        QString error;
        EXPECT_FALSE(second->saveState(&error));
        EXPECT_EQ(error, second->stateError());
    }
    simkit::SimKit::setLockWait(3000);
    // The first kit's work was kept; its lock went with it.
    auto next = kitIn(folder);
    EXPECT_EQ(next->stateError(), QString());
    EXPECT_EQ(next->target().flashController().mainFlash()[0x10], 0x43);
}

// --- a save ended at each step of its commit ------------------------------------------------------------

const QString kitFile = QStringLiteral("\\FLASH\\kept.bin");

// The values that tell the states of a folder apart, all set by one save.
struct Marks
{
    quint8 flash, userPage, lockBits;
    QByteArray kitFile;
};

const Marks oldMarks{0x42, 0x21, 0x11, "old"};
// As after an unlock: flash erased, lock bits written.
const Marks newMarks{0xFF, 0x22, 0x12, "new"};

void mark(simkit::SimKit &kit, const Marks &marks)
{
    SimFlashController &flash = kit.target().flashController();
    flash.mainFlash()[0x10] = marks.flash;
    flash.userPage()[0x10] = marks.userPage;
    flash.lockBits()[0x10] = marks.lockBits;
    ASSERT_TRUE(kit.boardController().files().writeWhole(kitFile, marks.kitFile));
}

QMap<QString, QByteArray> folderFiles(const QString &folder);
void restore(const QString &folder, const QMap<QString, QByteArray> &files);

// "old", "new", "fresh" (the scenario's kit) or "mixed", as the next run finds the folder; read from a
// copy, since a kit saves its folder when it goes.
std::string stateOf(const QString &folder)
{
    QTemporaryDir copy;
    restore(copy.path(), folderFiles(folder));
    auto kit = kitIn(copy.path());
    if (!kit->stateError().isEmpty())
        return "refused: " + kit->stateError().toStdString();
    SimFlashController &flash = kit->target().flashController();
    const simkit::KitFileSystem::Node *file = kit->boardController().files().find(kitFile);
    const Marks found{flash.mainFlash()[0x10], flash.userPage()[0x10], flash.lockBits()[0x10],
                      file ? file->data : QByteArray("<none>")};
    auto is = [&found](const Marks &m) {
        return found.flash == m.flash && found.userPage == m.userPage && found.lockBits == m.lockBits &&
               found.kitFile == m.kitFile;
    };
    if (is(oldMarks))
        return "old";
    if (is(newMarks))
        return "new";
    if (is(Marks{0xFF, 0xFF, 0xFF, "<none>"}) && kit->boardController().files().exists("\\FLASH\\demo.bin"))
        return "fresh";
    return "mixed";
}

const char folderVariable[] = "ZK_STATE_FOLDER";
const char stepVariable[] = "ZK_STATE_END_AT";
constexpr int endedAtStep = 77;

int stepsLeft = 0;

// Ends the process at once, as a kill does: nothing after it runs.
int endAtStep(util::FileStep step, const QString &)
{
    if ((step == util::FileStep::Rename || step == util::FileStep::Remove) && --stepsLeft == 0)
        std::_Exit(endedAtStep);
    return 0;
}

// The child: loads the folder, makes the new state and saves it, ending the process before file step
// ZK_STATE_END_AT (each rename into place and each removal is one); exits 0 when the save had fewer steps.
TEST(SimKitStateChild, DISABLED_SaveEndedAtAStep)
{
    auto kit = kitIn(qEnvironmentVariable(folderVariable));
    ASSERT_EQ(kit->stateError(), QString());
    mark(*kit, newMarks);
    stepsLeft = qEnvironmentVariableIntValue(stepVariable);
    util::setFileStepHook(endAtStep);
    const bool saved = kit->saveState();
    std::cout << "saved: " << saved << std::endl;
    std::_Exit(saved ? 0 : 1);
}

QMap<QString, QByteArray> folderFiles(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QFileInfo(path).fileName(), fileBytes(path));
    }
    return files;
}

void restore(const QString &folder, const QMap<QString, QByteArray> &files)
{
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile file(QDir(folder).filePath(it.key()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(it.value()), it.value().size());
    }
}

// A folder as the kit saved it before its memory files had generations: state.dat of format 3 beside
// flash.bin, userpage.bin and lockbits.bin.
void writePlainFilesFolder(const QString &folder, const Marks &marks, int moreFiles = 0)
{
    simkit::Scenario scenario;
    QString error;
    ASSERT_TRUE(simkit::Scenario::fromText(QLatin1String(Scenario), &scenario, &error));
    SimTarget target(simkit::simTargetConfig(scenario.target));
    target.flashController().mainFlash()[0x10] = marks.flash;
    target.flashController().userPage()[0x10] = marks.userPage;
    target.flashController().lockBits()[0x10] = marks.lockBits;
    ASSERT_TRUE(target.save(folder));
    QByteArray state;
    QDataStream out(&state, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << QByteArray("zKCommander simulated kit state 3")
        << QStringLiteral("family 71, part 890, 128 KiB flash, 16 KiB RAM, NOR flash 0 KiB");
    out << false << true << quint16(0) << quint32(0); // boot monitor, debug mode 0, word
    out << quint32(3 + moreFiles) << QStringLiteral("\\FLASH") << true << QByteArray()
        << QStringLiteral("\\FLASH\\demo.bin") << false << QByteArray("demo") << kitFile << false << marks.kitFile;
    for (int i = 0; i < moreFiles; ++i)
        out << QStringLiteral("\\f%1").arg(i) << false << QByteArray("x");
    out << quint32(1) << quint32(77) << QByteArray(64, '\xff');
    QFile file(QDir(folder).filePath(QStringLiteral("state.dat")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(state), state.size());
}

struct CommitCase
{
    const char *name;
    void (*prepare)(const QString &folder);
    const char *before; // what the folder holds before the save
};

void PrintTo(const CommitCase &c, std::ostream *os) { *os << c.name; }

class EndedSave : public testing::TestWithParam<CommitCase>
{};

// Ended before each rename and each removal of a save, the next run finds the state before the save or
// the one after it, whole, and never refuses the folder.
TEST_P(EndedSave, LeavesTheOldOrTheNewStateWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("state"));
    ASSERT_TRUE(QDir().mkpath(folder));
    GetParam().prepare(folder);
    ASSERT_EQ(stateOf(folder), GetParam().before);
    const QMap<QString, QByteArray> before = folderFiles(folder);

    zktest::RunOptions options;
    options.environment[QString::fromLatin1(folderVariable)] = folder;
    int step = 1;
    for (;; ++step) {
        ASSERT_LT(step, 40) << "the save never ended";
        restore(folder, before);
        options.environment[QString::fromLatin1(stepVariable)] = QString::number(step);
        const zktest::ProgramRun run =
            zktest::runChildCase(QStringLiteral("SimKitStateChild.DISABLED_SaveEndedAtAStep"), -1, options);
        ASSERT_TRUE(run.finished && !run.crashed) << run;
        ASSERT_TRUE(run.exitCode == endedAtStep || run.exitCode == 0) << run;
        const std::string found = stateOf(folder);
        EXPECT_TRUE(found == GetParam().before || found == "new") << "ended at step " << step << ": " << found;
        if (run.exitCode == 0)
            break;
    }
    // Three memory files and state.dat renamed, then any older files removed.
    EXPECT_GE(step, 5);
    EXPECT_EQ(stateOf(folder), "new");
    // Only the files of the last save are left.
    const QStringList left = folderFiles(folder).keys();
    EXPECT_EQ(left.filter(QStringLiteral(".bin")).size(), 3) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(left.filter(QRegularExpression(QStringLiteral("^(flash|userpage|lockbits)\\.bin$"))).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, EndedSave,
    testing::Values(
        // A first save's memory files are not yet named by any state.dat: a cut one leaves a fresh kit.
        CommitCase{"FirstSave", [](const QString &) {}, "fresh"},
        CommitCase{"NextSave",
                   [](const QString &folder) {
                       auto kit = kitIn(folder);
                       mark(*kit, oldMarks);
                       ASSERT_TRUE(kit->saveState());
                   },
                   "old"},
        // Memory files of one older generation, and a cut save's files of the next, lie beside them.
        CommitCase{"NextSaveOverLeftovers",
                   [](const QString &folder) {
                       auto kit = kitIn(folder);
                       mark(*kit, oldMarks);
                       ASSERT_TRUE(kit->saveState());
                       QFile::copy(memoryFile(folder, "flash"),
                                   QDir(folder).filePath(QStringLiteral("flash-1000.bin")));
                   },
                   "old"},
        CommitCase{"FolderWithPlainFileNames", [](const QString &folder) { writePlainFilesFolder(folder, oldMarks); },
                   "old"}),
    [](const testing::TestParamInfo<CommitCase> &paramInfo) { return std::string(paramInfo.param.name); });

// A run that changes nothing leaves the older folder as it was; the first that changes the kit converts it.
TEST(SimKitState, FolderWithPlainFileNamesLoadsAndItsFirstChangeConvertsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writePlainFilesFolder(dir.path(), oldMarks);
    ASSERT_EQ(stateOf(dir.path()), "old");
    const QStringList plain = {"flash.bin", "lockbits.bin", "state.dat", "state.lock", "userpage.bin"};
    {
        auto kit = kitIn(dir.path());
        EXPECT_EQ(kit->target().flashController().mainFlash()[0x10], oldMarks.flash);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), plain);
    {
        auto kit = kitIn(dir.path());
        kit->boardController().files().writeWhole(QStringLiteral("\\FLASH\\more.bin"), "more");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{"flash-1.bin", "lockbits-1.bin", "state.dat", "state.lock", "userpage-1.bin"}));
    EXPECT_EQ(stateOf(dir.path()), "old");
}

TEST(SimKitState, AStateWithMoreFilesThanTheKitHoldsIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writePlainFilesFolder(dir.path(), oldMarks, simkit::KitFileSystem::maxEntries - 2);
    // Read from a copy: the message names the copy's state.dat.
    const std::string refused = stateOf(dir.path());
    EXPECT_EQ(refused.rfind("refused: ", 0), 0u) << refused;
    EXPECT_NE(refused.find("/state.dat holds more than 16384 files and folders of the kit"), std::string::npos)
        << refused;
    // One fewer: "\FLASH", its two files and the others make as many as the kit holds.
    writePlainFilesFolder(dir.path(), oldMarks, simkit::KitFileSystem::maxEntries - 3);
    EXPECT_EQ(stateOf(dir.path()), "old");
}

// What the folder holds already is not written again: a run saves when its connection closes and when
// it ends, and a refused install must leave the folder as it was.
TEST(SimKitState, AnUnchangedStateIsNotWrittenAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = savedState(dir);
    const QMap<QString, QByteArray> before = folderFiles(folder);
    {
        auto kit = kitIn(folder);
        EXPECT_TRUE(kit->saveState());
        kit->close();
    }
    EXPECT_TRUE(folderFiles(folder) == before);
    {
        auto kit = kitIn(folder);
        kit->target().flashController().mainFlash()[0x10] = 0x43;
    }
    EXPECT_FALSE(folderFiles(folder) == before);
}

// An empty folder name is no folder: nothing is written anywhere, the working folder included.
TEST(SimKitState, NoFolderNoFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        auto kit = kitIn(QString());
        kit->target().flashController().mainFlash()[0] = 0;
        EXPECT_TRUE(kit->saveState());
        kit->close();
    }
    QDir::setCurrent(previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
}

// --- what a save removes, and what it writes through --------------------------------------------------

// A name beside the state before a save, and whether it is there after a save of a folder of generations
// (at generation 1) and after the save that converts a folder of plain file names. The scenario's target
// has no NOR flash.
struct LeftName
{
    const char *name;
    bool keptBySave;
    bool keptByConversion;
};

const LeftName leftNames[] = {
    // The user's own files, whatever they look like.
    {"flash-1.bin.backup", true, true},
    {"flash.bin.golden", true, true},
    {"state.dat.golden", true, true},
    {"flash-1.bin.bak", true, true},
    {"my-flash.bin", true, true},
    {"flash-01.bin", true, true},
    {"flash-1.bin.new-abc", true, true},
    {"notes.txt", true, true},
    // Ordinary copy names, and the temporary names of earlier versions, which a user's copy can have too.
    {"state.dat.new-backup", true, true},
    {"state.dat.new-golden", true, true},
    {"flash-1.bin.new-before", true, true},
    {"flash-1.bin.new-x9Yz00", true, true},
    {"state.dat.new-QQQQQQ", true, true},
    {"flash-1.bin.zksave-x9Yz00", true, true},
    {".flash-1.bin.zksave-x9Yz0", true, true},
    // Names of a memory the target does not have.
    {"nor.bin", true, true},
    {"nor-1.bin", true, true},
    {".nor-1.bin.zksave-Ab3dEf", true, true},
    // The plain names: the older format's files, only while that format is converted.
    {"userpage.bin", true, false},
    // Files of other generations and temporary files of a save.
    {"flash-7.bin", false, false},
    {"lockbits-30.bin", false, false},
    {".userpage-7.bin.zksave-Ab3dEf", false, false},
    {".flash-1.bin.zksave-x9Yz00", false, false},
    {".state.dat.zksave-QQQQQQ", false, false},
};

void putFile(const QString &folder, const char *name)
{
    QFile file(QDir(folder).filePath(QLatin1String(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the user's");
}

TEST(SimKitState, ASaveRemovesOnlyWhatTheKitWrote)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString generations = savedState(dir);
    const QString plain = dir.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(QDir().mkpath(plain));
    writePlainFilesFolder(plain, oldMarks);
    for (const LeftName &left : leftNames) {
        putFile(generations, left.name);
        // The plain folder's own userpage.bin is part of its state.
        if (QLatin1String(left.name) != QLatin1String("userpage.bin"))
            putFile(plain, left.name);
    }
    for (const QString &folder : {generations, plain}) {
        auto kit = kitIn(folder);
        ASSERT_EQ(kit->stateError(), QString());
        mark(*kit, newMarks);
        ASSERT_TRUE(kit->saveState());
    }
    for (const LeftName &left : leftNames) {
        EXPECT_EQ(QFileInfo::exists(QDir(generations).filePath(QLatin1String(left.name))), left.keptBySave)
            << "after a save: " << left.name;
        EXPECT_EQ(QFileInfo::exists(QDir(plain).filePath(QLatin1String(left.name))), left.keptByConversion)
            << "after the conversion: " << left.name;
    }
    // The plain names the converted format kept its memories under go; so does the save's previous generation.
    for (const char *name : {"flash.bin", "lockbits.bin"})
        EXPECT_FALSE(QFileInfo::exists(QDir(plain).filePath(QLatin1String(name)))) << name;
    EXPECT_TRUE(QFileInfo::exists(QDir(generations).filePath(QStringLiteral("flash-2.bin"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(generations).filePath(QStringLiteral("flash-1.bin"))));
    EXPECT_EQ(stateOf(generations), "new");
    EXPECT_EQ(stateOf(plain), "new");
}

// The disk steps of a save, as "sync <name>", "rename <name>", "folder <name>" and "remove <name>".
QStringList savedSteps;

int recordStep(util::FileStep step, const QString &fileName)
{
    static const char *const kinds[] = {"sync", "rename", "folder", "remove"};
    savedSteps << QLatin1String(kinds[int(step)]) + QLatin1Char(' ') + QFileInfo(fileName).fileName();
    return 0;
}

// Every new file's data reaches the disk before any rename, so the rename of state.dat that commits the save
// never names data the disk lacks, and the renames reach it before the save returns: a power cut leaves the
// old or the new state whole. Then the previous generation goes.
TEST(SimKitState, ASaveSyncsItsFilesBeforeItCommits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = savedState(dir);
    auto kit = kitIn(folder);
    mark(*kit, newMarks);
    savedSteps.clear();
    util::setFileStepHook(recordStep);
    const bool saved = kit->saveState();
    util::setFileStepHook(nullptr);
    ASSERT_TRUE(saved);
    const QStringList committed = {"sync flash-2.bin",      "sync userpage-2.bin",   "sync lockbits-2.bin",
                                   "sync state.dat",        "rename flash-2.bin",    "rename userpage-2.bin",
                                   "rename lockbits-2.bin", "rename state.dat",      "folder state.dat"};
    EXPECT_EQ(savedSteps.mid(0, committed.size()).join(QLatin1Char('\n')).toStdString(),
              committed.join(QLatin1Char('\n')).toStdString());
    QStringList removed = savedSteps.mid(committed.size());
    removed.sort();
    EXPECT_EQ(removed, (QStringList{"remove flash-1.bin", "remove lockbits-1.bin", "remove userpage-1.bin"}));
}

int failFolderSync(util::FileStep step, const QString &) { return step == util::FileStep::SyncFolder ? EIO : 0; }

// A folder sync that fails after the renames: the new state is in place, which the save says instead of
// calling it unsaved; the old generation still goes, and the next save writes the state again.
TEST(SimKitState, AFolderSyncThatFailsAfterTheRenamesSaysTheNewStateIsInPlace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("state"));
    auto kit = kitIn(folder);
    mark(*kit, oldMarks);
    ASSERT_TRUE(kit->saveState());
    mark(*kit, newMarks);
    util::setFileStepHook(failFolderSync);
    QString error;
    const bool saved = kit->saveState(&error);
    util::setFileStepHook(nullptr);
    EXPECT_FALSE(saved);
    EXPECT_EQ(error, QStringLiteral("the simulated kit's new state is in place in ") + folder +
                         QStringLiteral(" but could not be confirmed on the disk: Input/output error"));
    EXPECT_EQ(stateOf(folder), "new");
    QStringList files = folderFiles(folder).keys();
    files.sort();
    EXPECT_EQ(files, (QStringList{"flash-2.bin", "lockbits-2.bin", "state.dat", "state.lock", "userpage-2.bin"}));

    savedSteps.clear();
    util::setFileStepHook(recordStep);
    const bool savedAgain = kit->saveState();
    util::setFileStepHook(nullptr);
    EXPECT_TRUE(savedAgain);
    EXPECT_TRUE(savedSteps.contains(QStringLiteral("folder state.dat")))
        << savedSteps.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(stateOf(folder), "new");
}

// A kit that no run changed is not written: its new folder holds the lock alone.
TEST(SimKitState, AnUnchangedKitWritesNothingInANewFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("new/state"));
    {
        auto kit = kitIn(folder);
        ASSERT_EQ(kit->stateError(), QString());
        kit->close();
        EXPECT_TRUE(kit->saveState());
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("state.lock")});
    // The first change writes the first state.
    auto kit = kitIn(folder);
    kit->target().flashController().mainFlash()[0x10] = 0x43;
    EXPECT_TRUE(kit->saveState());
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("state.dat"))).isFile());
}

// Links in the folder, made by someone else, lead outside it: the kit writes through none of them.
TEST(SimKitState, ASaveReplacesLinksAtItsNamesAndWritesThroughNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = savedState(dir);
    const QString outside = dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    putFile(outside, "victim.txt");
    // The next generation's flash file, its user page to a missing file, and the committed state.dat.
    ASSERT_TRUE(QFile::link(QStringLiteral("../outside/victim.txt"), QDir(folder).filePath("flash-2.bin")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../outside/missing.bin"), QDir(folder).filePath("userpage-2.bin")));
    ASSERT_TRUE(QFile::rename(QDir(folder).filePath("state.dat"), QDir(outside).filePath("state.dat")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../outside/state.dat"), QDir(folder).filePath("state.dat")));
    const QMap<QString, QByteArray> before = folderFiles(outside);
    {
        auto kit = kitIn(folder);
        ASSERT_EQ(kit->stateError(), QString());
        kit->target().flashController().mainFlash()[0x10] = 0x43;
        ASSERT_TRUE(kit->saveState());
    }
    EXPECT_TRUE(folderFiles(outside) == before) << "a file outside the folder changed";
    for (const char *name : {"flash-2.bin", "userpage-2.bin", "state.dat"}) {
        const QFileInfo info(QDir(folder).filePath(QLatin1String(name)));
        EXPECT_TRUE(info.isFile() && !info.isSymLink()) << name;
    }
    auto kit = kitIn(folder);
    EXPECT_EQ(kit->target().flashController().mainFlash()[0x10], 0x43);
}

// A link at state.lock is refused, to an existing file or to none; nothing is made where it points.
TEST(SimKitState, ALinkAtTheLockFileIsRefused)
{
    for (const char *target : {"../outside/lock", "../outside/existing"}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("state"));
        const QString outside = dir.filePath(QStringLiteral("outside"));
        ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(outside));
        putFile(outside, "existing");
        const QString lock = QDir(folder).filePath(QStringLiteral("state.lock"));
        ASSERT_TRUE(QFile::link(QLatin1String(target), lock));
        const QMap<QString, QByteArray> before = folderFiles(outside);
        {
            auto kit = kitIn(folder);
            EXPECT_EQ(kit->stateError(),
                      QStringLiteral("%1 is a link: the simulated kit does not follow it").arg(lock));
            kit->target().flashController().mainFlash()[0x10] = 0x43;
            EXPECT_FALSE(kit->saveState());
        }
        EXPECT_TRUE(folderFiles(outside) == before) << target;
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"state.lock"}) << target;
    }
}

// The child: loads the folder ZK_STATE_FOLDER and saves it unchanged; prints what it found.
TEST(SimKitStateChild, DISABLED_LoadAndSaveUnchanged)
{
    auto kit = kitIn(qEnvironmentVariable(folderVariable));
    std::cout << "error: " << kit->stateError().toStdString() << "\nnotice: " << kit->stateNotice().toStdString()
              << "\nflash: " << int(kit->target().flashController().mainFlash()[0x10])
              << "\nsaved: " << kit->saveState() << std::endl;
}

// A read-only copy of a folder of the older format: read as it is, not converted. Without state.lock it is
// not locked; with one (a newer run made the lock and could not convert the folder) the lock is taken.
class ReadOnlyOlderFolder : public testing::TestWithParam<bool>
{};

TEST_P(ReadOnlyOlderFolder, IsReadAsItIs)
{
    const bool withLock = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("state"));
    ASSERT_TRUE(QDir().mkpath(folder));
    writePlainFilesFolder(folder, oldMarks);
    if (withLock)
        putFile(folder, "state.lock");
    const QMap<QString, QByteArray> before = folderFiles(folder);
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    zktest::RunOptions options;
    options.environment[QString::fromLatin1(folderVariable)] = folder;
    options.honourPermissions = true;
    const zktest::ProgramRun run =
        zktest::runChildCase(QStringLiteral("SimKitStateChild.DISABLED_LoadAndSaveUnchanged"), -1, options);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(run.finished && !run.crashed) << run;
    const QString notice = withLock ? QStringLiteral("this run cannot save the simulated kit's state there")
                                    : QStringLiteral("this run does not lock it and cannot save the simulated "
                                                     "kit's state there");
    EXPECT_TRUE(run.out.contains(QStringLiteral("error: \nnotice: the folder %1 is read-only (Permission denied): %2\n")
                                     .arg(folder, notice)
                                     .toUtf8()))
        << run;
    EXPECT_TRUE(run.out.contains("\nflash: 66\nsaved: 1\n")) << run;
    EXPECT_TRUE(folderFiles(folder) == before) << "the folder changed";
}

INSTANTIATE_TEST_SUITE_P(LockOrNot, ReadOnlyOlderFolder, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &paramInfo) {
                             return std::string(paramInfo.param ? "withItsLock" : "withoutALock");
                         });

} // namespace
