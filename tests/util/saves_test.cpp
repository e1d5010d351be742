// Every writer of the programs in the write-failure child: a save that cannot be written whole, with a
// payload well under the file device's 16 KiB buffer and with one above it, reports the failure, shows the
// program's text for it and leaves the old file, or state folder, byte for byte as it was.

#include "commander/jlink/connectionmanager.h"
#include "commander/pages/screentab.h"
#include "commander/simkit/boardcontroller.h"
#include "commander/simkit/simkit.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/reports/printoutput.h"
#include "raduvore/reports/reportview.h"
#include "raduvore/ui/mainwindow.h"
#include "simtarget.h"
#include "util/exceptions.h"
#include "util/fileutil.h"
#include "zovovover/ui/componentpanels.h"
#include "zovovover/widgets/mainwindow.h"

#include "modaldriver.h"
#include "programrun.h"
#include "recordingmainwindow.h"
#include "viewfiles.h"
#include "views_catalogue.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace {

constexpr qint64 deviceBuffer = 16 * 1024;

enum class Payload { Small, Large };

// The size each writer is asked to give its payload.
int payloadBytes(Payload payload) { return payload == Payload::Small ? 2000 : 40000; }

struct Outcome
{
    bool saved;
    QString shown; // the message the program showed, or the error text it returned
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Bytes of the given size that no writer makes.
QByteArray oldBytes(int size)
{
    QByteArray bytes;
    while (bytes.size() < size)
        bytes += "the old file, kept whole\n";
    return bytes.left(size);
}

// Every file under the folder, hidden ones included, by path relative to it.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readAll(path));
    }
    return files;
}

// Pseudo-random numbers, the same in every run.
struct Noise
{
    quint32 seed = 12345;
    int next(int range)
    {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(range));
    }
};

// Records the text of the next message box besides the save dialog's question whether to replace the old
// file, which it answers with Yes, and closes it.
void recordBoxAfterReplacing(Outcome *outcome)
{
    zktest::whenModal([outcome](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box && box->text().endsWith(QLatin1String("Do you want to replace it?"))) {
            recordBoxAfterReplacing(outcome);
            box->button(QMessageBox::Yes)->click();
            return;
        }
        if (box) {
            outcome->saved = false;
            outcome->shown = box->text();
        }
        modal->close();
    });
}

// --- the writers, as the child runs them ------------------------------------------------------------

Outcome sharedSavePath(const QString &target, int bytes)
{
    try {
        util::writeFile(target, std::string(size_t(bytes), 'n'));
    } catch (const util::IOException &e) {
        return {false, QString::fromLocal8Bit(e.what())};
    }
    return {true, QString()};
}

// The configurator's File > Save of a project that holds a custom value of the payload's size.
Outcome projectSave(const QString &target, int bytes)
{
    chip_config::MainWindow window;
    window.newConfigForPart(views_catalogue::part(views_catalogue::fullPart));
    window.chipConfig()
        ->getModuleConfig(std::string("USART0"))
        ->setCustomValue("note", std::string(size_t(bytes), 'p'));
    window.setCurrentFile(target);
    zktest::SeenBox box;
    zktest::answerNextBox(&box, QMessageBox::Ok);
    QMetaObject::invokeMethod(&window, "saveConfig");
    return {!box.shown, box.text};
}

// The headline of the stand-in main window's error box, if one was asked for.
Outcome fromLog(const views_test::RecordingMainWindow &window)
{
    if (window.m_log.isEmpty())
        return {true, QString()};
    const QString entry = window.m_log.first();
    return {false,
            entry.mid(int(qstrlen("showError ")), entry.indexOf(QLatin1String(" | ")) - int(qstrlen("showError ")))};
}

// The report or code viewer's Save, or its Print to a PDF file.
Outcome viewerOutput(const QString &target, int bytes, bool isHtml, bool print)
{
    views_test::RecordingMainWindow window(nullptr);
    window.m_directory = QFileInfo(target).path();
    // Short lines: the editor lays a long one out slowly. Scattered letters, so a printed PDF grows with them.
    QStringList lines;
    Noise noise;
    for (int i = 0; i < bytes / 80; ++i) {
        QString line;
        for (int c = 0; c < 72; ++c)
            line += QLatin1Char(char('a' + noise.next(26)));
        lines << line;
    }
    QTextDocument document;
    if (isHtml)
        document.setHtml(QStringLiteral("<p>") + lines.join(QStringLiteral("</p><p>")) + QStringLiteral("</p>"));
    else
        document.setPlainText(lines.join(QLatin1Char('\n')));
    chip_config::ReportView view(&window, isHtml ? "Pin Configuration Report" : "C-code Output", isHtml,
                                 isHtml ? "PinConfig.html" : "startup.c", &document);
    if (print)
        zktest::answerNextPrintDialogToPdf(target);
    else
        zktest::answerNextFileDialog(target);
    views_test::findButton(&view, print ? QStringLiteral("Print") : QStringLiteral("Save"))->click();
    return fromLog(window);
}

Outcome reportSave(const QString &target, int bytes) { return viewerOutput(target, bytes, true, false); }
Outcome codeSave(const QString &target, int bytes) { return viewerOutput(target, bytes, false, false); }
Outcome reportPrint(const QString &target, int bytes) { return viewerOutput(target, bytes, true, true); }
Outcome codePrint(const QString &target, int bytes) { return viewerOutput(target, bytes, false, true); }

// A page of scattered lines, which compress badly, so the PDF grows with them.
chip_config::PrintRender scatteredLines(int bytes)
{
    return [bytes](QPrinter *printer) {
        QPainter painter;
        if (!painter.begin(printer))
            return false;
        Noise noise;
        for (int i = 0; i < bytes / 12; ++i)
            painter.drawLine(noise.next(500), noise.next(700), noise.next(500), noise.next(700));
        return painter.end();
    };
}

// The views' PDF export.
Outcome pdfExport(const QString &target, int bytes, QPrinter::PrinterMode mode)
{
    views_test::RecordingMainWindow window(nullptr);
    window.m_directory = QFileInfo(target).path();
    QWidget parent;
    zktest::answerNextFileDialog(target);
    chip_config::exportPdfWithDialog(&parent, QStringLiteral("Export PDF"), mode, &window, scatteredLines(bytes));
    return fromLog(window);
}

Outcome drawingExport(const QString &target, int bytes) { return pdfExport(target, bytes, QPrinter::HighResolution); }
Outcome matrixExport(const QString &target, int bytes) { return pdfExport(target, bytes, QPrinter::ScreenResolution); }

// The package drawing's and the pin matrix's Print, to a PDF file.
Outcome viewPrint(const QString &target, int bytes)
{
    views_test::RecordingMainWindow window(nullptr);
    QWidget parent;
    zktest::answerNextPrintDialogToPdf(target);
    chip_config::printWithDialog(&parent, QStringLiteral("Print Package View"), &window, scatteredLines(bytes));
    return fromLog(window);
}

// The estimator's Save As of the session in source.zkb beside the target, named to the payload's size.
Outcome sessionSave(const QString &target, int)
{
    installComponentPanels();
    // Left to the end of the child: closing a window with a session would ask first.
    auto *window = new MainWindow;
    if (!window->openSessionFile(QFileInfo(target).path() + QStringLiteral("/source/source.zkb")))
        return {true, QStringLiteral("the session did not open")};
    QAction *saveAs = nullptr;
    for (QAction *menu : window->menuBar()->actions())
        for (QAction *action : menu->menu()->actions())
            if (action->text() == QLatin1String("Save As..."))
                saveAs = action;
    zktest::answerNextFileDialog(target);
    Outcome outcome{true, QString()};
    recordBoxAfterReplacing(&outcome);
    saveAs->trigger();
    QApplication::processEvents();
    return outcome;
}

void prepareSession(const QString &target, int bytes)
{
    put(QFileInfo(target).path() + QStringLiteral("/source/source.zkb"),
        "<?xml version=\"1.0\"?>\n<!DOCTYPE zKDezuruvML>\n<SaveData>\n <Version version=\"1\"/>\n"
        " <SessionInfo sessionName=\"" +
            QByteArray(bytes, 's') +
            "\" familyName=\"Pellow\"/>\n <Dezuruv type=\"CR2016\" parallel=\"1\" series=\"1\"/>\n</SaveData>\n");
}

// The commander's Save on the screenshot page: the grey placeholder, as PNG (small) or BMP (large).
Outcome screenshotSave(const QString &target, int)
{
    ConnectionManager connection;
    ScreenTab page(&connection);
    zktest::answerNextFileDialog(target);
    Outcome outcome{true, QString()};
    recordBoxAfterReplacing(&outcome);
    views_test::findButton(&page, QStringLiteral("Save"))->click();
    return outcome;
}

const char kitScenario[] = R"(
[probe]
serial = 77
attached = kit
[kit]
debug_mode = 0
[target]
flash_kb = 4
)";

std::unique_ptr<simkit::SimKit> kitIn(const QString &folder)
{
    simkit::Scenario scenario;
    QString error;
    EXPECT_TRUE(simkit::Scenario::fromText(QLatin1String(kitScenario), &scenario, &error)) << error.toStdString();
    return std::make_unique<simkit::SimKit>(scenario, std::make_shared<commander::SimulatedClock>(), folder);
}

const QString kitFile = QStringLiteral("\\FLASH\\p.bin");

// The simulated kit's state with a kit file of the payload's size and a changed flash byte.
Outcome kitStateSave(const QString &target, int bytes)
{
    auto kit = kitIn(target);
    if (!kit->stateError().isEmpty())
        return {true, kit->stateError()};
    kit->boardController().files().writeWhole(kitFile, QByteArray(bytes, 'n'));
    kit->target().flashController().mainFlash()[0x10] = 0x5A;
    QString error;
    const bool saved = kit->saveState(&error);
    return {saved, error};
}

void prepareKitState(const QString &target, int)
{
    auto kit = kitIn(target);
    ASSERT_TRUE(kit->boardController().files().writeWhole(kitFile, QByteArray("old")));
    kit->target().flashController().mainFlash()[0x10] = 0x42;
    ASSERT_TRUE(kit->saveState());
}

// The emulated target's memories with a main flash of about the payload's size.
SimTargetConfig targetConfig(int bytes)
{
    SimTargetConfig config;
    config.flashKb = uint32_t(bytes / 1024);
    return config;
}

Outcome targetStateSave(const QString &target, int bytes)
{
    SimTarget simTarget(targetConfig(bytes));
    std::fill(simTarget.flashController().mainFlash().begin(), simTarget.flashController().mainFlash().end(), 0x5A);
    QString error;
    const bool saved = simTarget.save(target, &error);
    return {saved, error};
}

void prepareTargetState(const QString &target, int bytes)
{
    SimTarget simTarget(targetConfig(bytes));
    ASSERT_TRUE(simTarget.save(target));
}

// --- the tools, run as programs -----------------------------------------------------------------

QImage noisePicture(int side)
{
    QImage picture(side, side, QImage::Format_ARGB32);
    Noise noise;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            picture.setPixel(x, y, qRgba(noise.next(256), noise.next(256), noise.next(256), 255));
    return picture;
}

void prepareIcon(const QString &target, int bytes)
{
    // 4 bytes a pixel: 16 x 16 for the small payload, 100 x 100 for the large one.
    const QString picture = QFileInfo(target).path() + QStringLiteral("/source/picture.png");
    QDir().mkpath(QFileInfo(picture).path());
    ASSERT_TRUE(noisePicture(bytes < 4000 ? 16 : 100).save(picture));
}

QStringList iconArguments(const QString &target, int)
{
    return {target, QFileInfo(target).path() + QStringLiteral("/source/picture.png")};
}

void prepareDrawing(const QString &target, int)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">\n";
    Noise noise;
    for (int i = 0; i < 200; ++i)
        svg += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"#%4\"/>\n")
                   .arg(noise.next(100))
                   .arg(noise.next(100))
                   .arg(1 + noise.next(10))
                   .arg(noise.next(0x1000000), 6, 16, QLatin1Char('0'))
                   .toLatin1();
    put(QFileInfo(target).path() + QStringLiteral("/source/drawing.svg"), svg + "</svg>\n");
}

QStringList drawingArguments(const QString &target, int bytes)
{
    return {QString::number(bytes < 4000 ? 24 : 400), QStringLiteral("0"),
            QFileInfo(target).path() + QStringLiteral("/source/drawing.svg"), target};
}

QStringList catalogueArguments(const QString &target, int) { return {QStringLiteral(CATALOGUE_DESCRIPTION), target}; }

void prepareCatalogue(const QString &target, int)
{
    for (const char *name : {"pellow.bin", "brannock.bin", "cardle.bin", "ferrow.bin"})
        put(target + QLatin1Char('/') + QLatin1String(name), oldBytes(3000));
}

// --- the table ---------------------------------------------------------------------------------------

struct Writer
{
    const char *name;
    // The file or state folder that is saved, in the test's folder; `largeTarget` for the large payload,
    // where the writer picks its format by the name.
    const char *target;
    const char *largeTarget;
    // The file whose size is the payload's, under the test's folder, when it is not the target.
    const char *payloadFile;
    // Makes what the save starts from beside the target, and the old target when it is a folder; a plain
    // old file is made by the test.
    void (*prepare)(const QString &target, int bytes);
    // Run in the child, for the programs' own code.
    Outcome (*save)(const QString &target, int bytes);
    // Or the built tool and its arguments.
    const char *program;
    QStringList (*arguments)(const QString &target, int bytes);
    // The text shown (for a tool, on standard error) when the save fails; %1 is the target.
    const char *shown;
    bool hasSmallPayload;
    // The shown text names the system's reason for the failed write.
    bool namesReason = false;
};

const Writer writers[] = {
    {"SharedSavePath", "file.bin", nullptr, nullptr, nullptr, sharedSavePath, nullptr, nullptr,
     "IOException: Could not write file %1 due to ", true, true},
    {"ProjectSave", "project.zdc", nullptr, nullptr, nullptr, projectSave, nullptr, nullptr,
     "The document could not be saved.", true},
    {"ReportSave", "report.html", nullptr, nullptr, nullptr, reportSave, nullptr, nullptr,
     "The document could not be saved.", true},
    {"CodeSave", "startup.c", nullptr, nullptr, nullptr, codeSave, nullptr, nullptr, "The document could not be saved.",
     true},
    {"DrawingPdfExport", "drawing.pdf", nullptr, nullptr, nullptr, drawingExport, nullptr, nullptr,
     "The document could not be saved.", true, true},
    {"MatrixPdfExport", "matrix.pdf", nullptr, nullptr, nullptr, matrixExport, nullptr, nullptr,
     "The document could not be saved.", true, true},
    {"ViewPrintToFile", "view.pdf", nullptr, nullptr, nullptr, viewPrint, nullptr, nullptr,
     "The document could not be printed.", true, true},
    {"ReportPrintToFile", "report.pdf", nullptr, nullptr, nullptr, reportPrint, nullptr, nullptr,
     "The document could not be printed.", true, true},
    {"CodePrintToFile", "code.pdf", nullptr, nullptr, nullptr, codePrint, nullptr, nullptr,
     "The document could not be printed.", true, true},
    {"SessionSave", "session.zkb", nullptr, nullptr, prepareSession, sessionSave, nullptr, nullptr,
     "Could not save session file.\nFile: %1\nFile too large", true},
    {"ScreenshotSave", "shot.png", "shot.bmp", nullptr, nullptr, screenshotSave, nullptr, nullptr,
     "Failed to save image.", true},
    {"KitState", "state", nullptr, "state/state.dat", prepareKitState, kitStateSave, nullptr, nullptr,
     "cannot save the simulated kit's state in %1: IOException: Could not write file ", true, true},
    {"TargetState", "state", nullptr, "state/flash.bin", prepareTargetState, targetStateSave, nullptr, nullptr,
     "IOException: Could not write file ", true, true},
    {"IconTool", "icon.ico", nullptr, nullptr, prepareIcon, nullptr, ZK_MAKEICO, iconArguments,
     "makeico: %1: the icon cannot be written", true},
    {"PictureTool", "picture.png", nullptr, nullptr, prepareDrawing, nullptr, ZK_SVGTOPNG, drawingArguments,
     "svgtopng: %1: the picture cannot be written", true},
    // Its files are as large as the catalogue they hold.
    {"CatalogueGenerator", "catalogue", nullptr, "catalogue/pellow.bin", prepareCatalogue, nullptr, CATALOGUE_GENERATOR,
     catalogueArguments, "cannot write %1/", false},
};

const char writerVariable[] = "ZK_SAVE_WRITER";
const char targetVariable[] = "ZK_SAVE_TARGET";
const char bytesVariable[] = "ZK_SAVE_BYTES";

const Writer *writerNamed(const QString &name)
{
    for (const Writer &writer : writers)
        if (name == QLatin1String(writer.name))
            return &writer;
    return nullptr;
}

// The child: runs the save of ZK_SAVE_WRITER over ZK_SAVE_TARGET and prints its outcome.
TEST(SaveChild, DISABLED_Save)
{
    const Writer *writer = writerNamed(qEnvironmentVariable(writerVariable));
    ASSERT_TRUE(writer && writer->save);
    const Outcome outcome =
        writer->save(qEnvironmentVariable(targetVariable), qEnvironmentVariableIntValue(bytesVariable));
    std::cout << "saved: " << (outcome.saved ? "yes" : "no") << "\nshown: " << outcome.shown.toStdString() << "\nend"
              << std::endl;
}

struct Saved
{
    zktest::ProgramRun run;
    bool saved;
    QByteArray shown;
};

// Saves through the writer in a new process whose files may not grow beyond `limit` bytes (-1: no limit).
Saved runSave(const Writer &writer, const QString &target, int bytes, qint64 limit)
{
    Saved result;
    if (writer.program) {
        result.run = zktest::runWithFileSizeLimit(QString::fromLocal8Bit(writer.program),
                                                  writer.arguments(target, bytes), limit);
        result.saved = result.run.finished && !result.run.crashed && result.run.exitCode == 0;
        result.shown = result.run.err;
        return result;
    }
    zktest::RunOptions options;
    options.environment[QString::fromLatin1(writerVariable)] = QString::fromLatin1(writer.name);
    options.environment[QString::fromLatin1(targetVariable)] = target;
    options.environment[QString::fromLatin1(bytesVariable)] = QString::number(bytes);
    options.environment[QStringLiteral("QT_QPA_PLATFORM")] = QStringLiteral("offscreen");
    result.run = zktest::runChildCase(QStringLiteral("SaveChild.DISABLED_Save"), limit, options);
    const QByteArray &out = result.run.out;
    result.saved = out.contains("\nsaved: yes\n") || out.startsWith("saved: yes\n");
    const int shownAt = out.indexOf("shown: ");
    const int endAt = out.indexOf("\nend\n", shownAt);
    if (shownAt >= 0 && endAt > shownAt)
        result.shown = out.mid(shownAt + 7, endAt - shownAt - 7);
    return result;
}

struct SaveCase
{
    const Writer *writer;
    Payload payload;
};

void PrintTo(const SaveCase &c, std::ostream *os)
{
    *os << c.writer->name << (c.payload == Payload::Small ? " small" : " large");
}

class FailedSave : public testing::TestWithParam<SaveCase>
{
protected:
    const Writer &writer() const { return *GetParam().writer; }
    bool large() const { return GetParam().payload == Payload::Large; }
    int bytes() const { return payloadBytes(GetParam().payload); }
    QString target(const QTemporaryDir &folder) const
    {
        return folder.filePath(
            QString::fromLatin1(large() && writer().largeTarget ? writer().largeTarget : writer().target));
    }
    QString payloadFile(const QTemporaryDir &folder) const
    {
        return writer().payloadFile ? folder.filePath(QString::fromLatin1(writer().payloadFile)) : target(folder);
    }
    // The old target and what the save starts from.
    void prepare(const QTemporaryDir &folder) const
    {
        if (writer().prepare)
            writer().prepare(target(folder), bytes());
        if (!QFileInfo(target(folder)).isDir() && !QFileInfo::exists(target(folder)))
            put(target(folder), oldBytes(3000));
    }
};

TEST_P(FailedSave, ReportsItAndKeepsTheOldFile)
{
    // Without a limit the writer replaces the old file, with a payload on the row's side of the buffer size.
    QTemporaryDir free;
    ASSERT_TRUE(free.isValid());
    prepare(free);
    const QByteArray old = readAll(payloadFile(free));
    const Saved written = runSave(writer(), target(free), bytes(), -1);
    ASSERT_TRUE(written.saved) << written.run;
    const QByteArray payload = readAll(payloadFile(free));
    EXPECT_NE(payload, old);
    if (large())
        EXPECT_GT(payload.size(), deviceBuffer);
    else
        EXPECT_LT(payload.size(), deviceBuffer);

    // Files limited to half the payload: the save fails, says so and leaves everything as it was.
    QTemporaryDir full;
    ASSERT_TRUE(full.isValid());
    prepare(full);
    const QMap<QString, QByteArray> before = snapshot(full.path());
    const Saved failed = runSave(writer(), target(full), bytes(), payload.size() / 2);
    ASSERT_TRUE(failed.run.finished && !failed.run.crashed) << failed.run;
    EXPECT_FALSE(failed.saved) << failed.run;
    const QString shown = QString::fromLatin1(writer().shown);
    EXPECT_TRUE(failed.shown.contains((shown.contains(QLatin1String("%1")) ? shown.arg(target(full)) : shown).toUtf8()))
        << failed.run;
    // The file-size limit stands for a full disk: the write fails with EFBIG where a disk says ENOSPC.
    if (writer().namesReason) {
        EXPECT_TRUE(failed.shown.contains(std::strerror(EFBIG))) << failed.run;
    }
    const QMap<QString, QByteArray> after = snapshot(full.path());
    EXPECT_EQ(after.keys(), before.keys());
    EXPECT_TRUE(after == before) << "a file changed";
}

std::vector<SaveCase> saveCases()
{
    std::vector<SaveCase> cases;
    for (const Writer &writer : writers) {
        if (writer.hasSmallPayload)
            cases.push_back({&writer, Payload::Small});
        cases.push_back({&writer, Payload::Large});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Writers, FailedSave, testing::ValuesIn(saveCases()),
                         [](const testing::TestParamInfo<SaveCase> &paramInfo) {
                             return std::string(paramInfo.param.writer->name) +
                                    (paramInfo.param.payload == Payload::Small ? "Small" : "Large");
                         });

// --- a disk that fills up -------------------------------------------------------------------------------

const char diskVariable[] = "ZK_SAVE_DISK";

// Everything on the disk but the filler.
QMap<QString, QByteArray> diskFiles(const QString &disk)
{
    QMap<QString, QByteArray> files = snapshot(disk);
    files.remove(QStringLiteral("filler"));
    return files;
}

// Fills the disk with one file, then frees `spare` bytes of it.
void fillDisk(const QString &disk, qint64 spare)
{
    QFile filler(disk + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
    filler.close();
    ASSERT_TRUE(filler.resize(qMax<qint64>(0, filler.size() - spare)));
}

// The child on a small disk of its own (ZK_SAVE_DISK): makes what the save of ZK_SAVE_WRITER starts from,
// fills the disk up to a few KiB and saves; prints the outcome and whether the disk's files stayed.
TEST(SaveChild, DISABLED_SaveOnAFullDisk)
{
    const Writer *writer = writerNamed(qEnvironmentVariable(writerVariable));
    ASSERT_TRUE(writer && writer->save);
    const QString disk = qEnvironmentVariable(diskVariable);
    const QString target = disk + QLatin1Char('/') + QLatin1String(writer->target);
    const int bytes = payloadBytes(Payload::Large);
    if (writer->prepare)
        writer->prepare(target, bytes);
    if (!QFileInfo(target).isDir() && !QFileInfo::exists(target))
        put(target, oldBytes(3000));
    fillDisk(disk, 8192);
    const QMap<QString, QByteArray> before = diskFiles(disk);
    const Outcome outcome = writer->save(target, bytes);
    std::cout << "saved: " << (outcome.saved ? "yes" : "no") << "\nkept: " << (diskFiles(disk) == before ? "yes" : "no")
              << "\nshown: " << outcome.shown.toStdString() << "\nend" << std::endl;
}

class SaveOnAFullDisk : public testing::TestWithParam<const char *>
{};

// On a disk that fills up during the save, the message names the system's reason and nothing changes.
// The child runs on a small disk of its own; where the machine allows no mount, the test is skipped.
TEST_P(SaveOnAFullDisk, NamesTheReasonAndKeepsTheOldFiles)
{
    QTemporaryDir disk;
    ASSERT_TRUE(disk.isValid());
    zktest::RunOptions options;
    options.environment[QString::fromLatin1(writerVariable)] = QString::fromLatin1(GetParam());
    options.environment[QString::fromLatin1(diskVariable)] = disk.path();
    options.environment[QStringLiteral("QT_QPA_PLATFORM")] = QStringLiteral("offscreen");
    options.smallDiskFolder = disk.path();
    options.smallDiskBytes = 256 * 1024;
    const zktest::ProgramRun run = zktest::runProgram(
        zktest::selfPath(),
        {QStringLiteral("--gtest_filter=SaveChild.DISABLED_SaveOnAFullDisk"), QStringLiteral("--gtest_also_run_disabled_tests")},
        options);
    if (run.exitCode == zktest::smallDiskUnavailable)
        GTEST_SKIP() << "this machine mounts no small disk for the test";
    ASSERT_TRUE(run.finished && !run.crashed) << run;
    EXPECT_TRUE(run.out.contains("saved: no\nkept: yes\n")) << run;
    EXPECT_TRUE(run.out.contains(std::strerror(ENOSPC))) << run;
}

INSTANTIATE_TEST_SUITE_P(Writers, SaveOnAFullDisk,
                         testing::Values("SharedSavePath", "KitState", "MatrixPdfExport", "ViewPrintToFile"));

// The kit's state folder when its save fails on the flash file, which the old save wrote after state.dat,
// and when it fails on state.dat after the target's files were written whole: every file stays as it was
// and the next run reads the folder.
struct StateCase
{
    const char *name;
    int kitFileBytes;
    qint64 limit;
};

void PrintTo(const StateCase &c, std::ostream *os) { *os << c.name; }

class FailedStateSave : public testing::TestWithParam<StateCase>
{};

TEST_P(FailedStateSave, LeavesAFolderTheNextRunReads)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString state = folder.filePath(QStringLiteral("state"));
    prepareKitState(state, 0);
    const QMap<QString, QByteArray> before = snapshot(state);
    ASSERT_EQ(before.keys(),
              (QStringList{"flash-1.bin", "lockbits-1.bin", "state.dat", "state.lock", "userpage-1.bin"}));

    const Saved failed =
        runSave(*writerNamed(QStringLiteral("KitState")), state, GetParam().kitFileBytes, GetParam().limit);
    ASSERT_TRUE(failed.run.finished && !failed.run.crashed) << failed.run;
    EXPECT_FALSE(failed.saved) << failed.run;
    EXPECT_TRUE(snapshot(state) == before) << "a file changed";

    auto kit = kitIn(state);
    EXPECT_EQ(kit->stateError(), QString());
    EXPECT_EQ(kit->target().flashController().mainFlash()[0x10], 0x42);
    ASSERT_TRUE(kit->boardController().files().find(kitFile));
    EXPECT_EQ(kit->boardController().files().find(kitFile)->data, QByteArray("old"));
}

INSTANTIATE_TEST_SUITE_P(Table, FailedStateSave,
                         // The flash file holds 4 KiB; state.dat a little more than the kit file.
                         testing::Values(StateCase{"OnTheFlashFile", 100, 2048},
                                         StateCase{"OnStateDatAfterTheTargetFiles", 40000, 20000}),
                         [](const testing::TestParamInfo<StateCase> &paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

} // namespace
