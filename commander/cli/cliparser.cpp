#include "commander/cli/cliparser.h"

#include "commander/cli/swoconsole.h"
#include "commander/flash/flashctl.h"
#include "commander/flash/flashthread.h"
#include "commander/identity/boardinfo.h"
#include "commander/identity/mcuinfo.h"
#include "commander/install/installthread.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/jlink/noprobelibrary.h"
#include "commander/jlink/probelibrary.h"
#include "commander/kitproto/qxlink_commands.h"
#include "commander/pages/uploadthread.h"
#include "commander/userfile/userfile.h"
#include "platform/output.h"
#include "util/displaytext.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>
#include <exception>

namespace {

const char programName[] = "quillon Zirodiriz";
const char programVersion[] = "2.81";

const char *const helpFooter[] = {
    "",
    "Note: Commands are executed in the order they are specified",
    "      on the command line.",
    "",
    "Examples:",
    "* To connect to a kit and flash a binary:",
    "zKCommander --serialno 123456 --verify --flash test.bin --reset",
    "* To flash two binaries to different addresses:",
    "zKCommander --serialno 123456 --verify --address 0 --flash boot.bin --address 0x1000 --flash app.bin --reset",
};

constexpr qint64 u32Max = 0xFFFFFFFFLL;

const char *const modeNames[] = {"in", "out", "mcu", "off"};

// Writes the text and a line end in the locale's encoding, as a text stream on the stream does, and flushes;
// 0 or the system's error number when it did not reach the stream.
int writeLine(std::FILE *stream, const QString &text)
{
    QByteArray line;
    {
        QTextStream ts(&line, QIODevice::WriteOnly);
        ts << text << '\n';
    }
    return platform::writeOutput(stream, line.constData(), size_t(line.size()));
}

// A file name from the command line in a message: escaped, so it cannot act on the terminal.
QString shownName(const QString &fileName) { return util::displayText(fileName, util::maxQuotedPathCharacters); }

QString dllVersionText(int v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d.%.2d%c", v / 10000, (v / 100) % 100, char('a' + v % 100));
    return QString::fromLatin1(text);
}

} // namespace

// In the order of the help text; "--board" and "--variant" are not listed there.
const CliParser::Switch CliParser::switchTable[] = {
    {"--version", "-v", "--version                         : Prints version and exits", &CliParser::showVersion, 0, {}},
    {"--help", "-h", "--help                     (-h)   : Prints this help information", &CliParser::printHelp, 0, {}},
    {"--flash",
     "-f",
     "--flash   <image.bin>      (-f)   : Flash binary file to UVK32",
     &CliParser::flashSwitch,
     1,
     {{Operand::Text, 0, 0, 0, "Please supply a filename to flash.", nullptr}}},
    {"--install",
     "-i",
     "--install <package.qxz>    (-i)   : Install kit firmware",
     &CliParser::installSwitch,
     1,
     {{Operand::Text, 0, 0, 0, "Please supply a qxz package to install.", nullptr}}},
    {"--mcuinfo",
     nullptr,
     "--mcuinfo                         : Print MCU information",
     &CliParser::printMcuInfo,
     0,
     {}},
    {"--kitinfo",
     nullptr,
     "--kitinfo                         : Print Kit information",
     &CliParser::printKitInfo,
     0,
     {}},
    {"--usb",
     "-u",
     "--usb     <0-3>            (-u)   : Specify USB address",
     &CliParser::selectUsbAddress,
     1,
     {{Operand::Number, 10, 0, 3, "You must specify which USB address you wish to use. Default is 0.",
       "Invalid USB address."}}},
    {"--serialno",
     nullptr,
     "--serialno <serial number>        : Specify kit JLink serial number",
     &CliParser::selectSerialNumber,
     1,
     {{Operand::Number, 10, 0, u32Max, "You must specify which serial number you wish to use.",
       "Invalid serial number: %1"}}},
    {"--speed",
     "-s",
     "--speed    <wanted speed>  (-s)   : Set SWD speed (in kHz)",
     &CliParser::setSpeed,
     1,
     // A speed is a positive number of kHz.
     {{Operand::Number, 10, 1, 0x7FFFFFFF, nullptr, "Invalid speed setting."}}},
    {"--swospeed",
     nullptr,
     "--swospeed <wanted speed>         : Set SWO speed (in Hz)",
     &CliParser::setSwoSpeed,
     1,
     {{Operand::Number, 10, 0, u32Max, "You must specify which SWO speed you wish to use.",
       "Invalid SWO speed number: %1"}}},
    {"--verify",
     nullptr,
     "--verify                   (-v)   : Verify flash after upload",
     &CliParser::setVerify,
     0,
     {}},
    {"--mode",
     "-m",
     "--mode    <in|out|mcu|off> (-m)   : Set debug mode",
     &CliParser::selectDebugMode,
     1,
     {{Operand::Text, 0, 0, 0, "You must specify which mode you want to use.\nValid options are: in, out, mcu or off.",
       nullptr}}},
    {"--unlock", nullptr, "--unlock                          : Unlock a locked chip", &CliParser::unlockChip, 0, {}},
    {"--lock", "-l", "--lock                     (-l)   : Lock a chip", &CliParser::lockDebug, 0, {}},
    {"--reset", "-r", "--reset                    (-r)   : Reset the UVK32", &CliParser::resetTarget, 0, {}},
    {"--resettype",
     nullptr,
     "--resettype <0-2>                 : Set reset type (0 - Normal, 1 - Core, 2 - Pin)",
     &CliParser::setResetType,
     1,
     {{Operand::Number, 10, 0, 2, "You must specify a reset type.", "Resettype must be a value between 0 and 2."}}},
    {"--unprotect", nullptr, "--unprotect                       : Unprotect pages", &CliParser::unprotectFlash, 0, {}},
    {"--protect",
     nullptr,
     "--protect <start> <stop>          : Protect pages",
     &CliParser::protectFlash,
     2,
     {{Operand::Number, 10, 0, u32Max, "You need to supply a start address.", "Invalid start address."},
      {Operand::Number, 10, 0, u32Max, "You need to supply a stop address.", "Invalid stop address."}}},
    {"--upload",
     nullptr,
     "--upload <file>                   : Upload files to DVK",
     &CliParser::uploadSwitch,
     1,
     {{Operand::Text, 0, 0, 0, "You need to supply a filename for this operation.", nullptr}}},
    {"--address",
     nullptr,
     "--address <address>               : Specify flash start address",
     &CliParser::setAddress,
     1,
     {{Operand::Number, 0, 0, u32Max, "You must specify an address", "Invalid start address"}}},
    {"--readswo",
     nullptr,
     "--readswo                         : Read SWO output (until ENDSWO is encountered in SWO stream)",
     &CliParser::readSwo,
     0,
     {}},
    {"--flashloader",
     nullptr,
     "--flashloader <file>              : Use a non-standard flashloader",
     &CliParser::selectFlashLoader,
     1,
     {{Operand::Text, 0, 0, 0, "Syntax: --flashloader <filename>", nullptr}}},
    {"--resetkit", nullptr, "--resetkit                        : Reset kit", &CliParser::resetKit, 0, {}},
    {"--board",
     nullptr,
     nullptr,
     &CliParser::setBoard,
     1,
     {{Operand::Number, 10, 0, 0xFFFF, "You must specify board override.", "Invalid board type"}}},
    {"--variant",
     nullptr,
     nullptr,
     &CliParser::setVariant,
     1,
     {{Operand::Text, 0, 0, 0, "You must specify variant override.", nullptr}}},
};

CliParser::CliParser(const QStringList &arguments, QObject *parent) :
    QObject(parent), m_arguments(arguments), m_connection(new ConnectionManager(this))
{}

void CliParser::out(const QString &text)
{
    // Output that cannot be written fails the run, with the system's reason.
    if (writeLine(stdout, text) != 0) {
        platform::reportOutputFailure("zKCommander");
        fail();
    }
}

void CliParser::err(const QString &text) { writeLine(stderr, text); }

void CliParser::showUpdate(const QString &text) { out(text); }

void CliParser::showError(const QString &text)
{
    err(text);
    fail();
}

void CliParser::fail()
{
    m_exitCode = 1;
    if (!m_done) {
        // Without a probe library every switch that needs the probe fails: say why, and what runs instead.
        if (m_probeUsed && jlink::NoProbeLibrary::isInstalled())
            err(QString::fromLatin1(jlink::NoProbeLibrary::noLibraryText()));
        m_done = true;
        emit done();
    }
}

void CliParser::finish()
{
    m_exitCode = 0;
    if (!m_done) {
        m_done = true;
        emit done();
    }
}

void CliParser::parseAll()
{
    // Runs from the event loop: nothing may escape into it.
    try {
        while (m_position < m_arguments.size()) {
            parseSwitch();
            if (m_exitCode != 0)
                return;
        }
        finish();
    } catch (const std::exception &e) {
        showError(QString::fromLocal8Bit(e.what()));
    }
}

bool CliParser::connectProbe()
{
    m_probeUsed = true;
    m_connection->jlinkConnect();
    return m_connection->isConnected();
}

const CliParser::Switch *CliParser::findSwitch(const QString &name)
{
    for (const Switch &s : switchTable) {
        if (name == QLatin1String(s.name) || (s.shortName && name == QLatin1String(s.shortName)))
            return &s;
    }
    return nullptr;
}

bool CliParser::readNumber(const QString &text, const Operand &operand, qint64 *value)
{
    bool ok = false;
    *value = text.toLongLong(&ok, operand.base);
    return ok && *value >= operand.min && *value <= operand.max;
}

void CliParser::parseSwitch()
{
    m_switch = m_arguments.at(m_position++);
    m_probeUsed = false;
    const Switch *s = findSwitch(m_switch);
    if (!s)
        return unknownSwitch(m_switch);
    Operands values;
    for (int i = 0; i < s->operandCount; ++i) {
        const Operand &operand = s->operands[i];
        if (m_position >= m_arguments.size()) {
            if (!operand.missing)
                return unknownSwitch(m_switch);
            err(QLatin1String(operand.missing));
            return fail();
        }
        values.text[i] = m_arguments.at(m_position++);
        if (operand.kind == Operand::Number && !readNumber(values.text[i], operand, &values.number[i])) {
            err(QString::fromLatin1(operand.invalid).replace(QLatin1String("%1"), util::displayText(values.text[i])));
            return fail();
        }
    }
    (this->*s->handler)(values);
}

void CliParser::showVersion(const Operands &) { printVersion(); }

void CliParser::setVerify(const Operands &) { m_verify = true; }

void CliParser::printVersion()
{
    out(QStringLiteral("%1 %2\n").arg(QLatin1String(programName), QLatin1String(programVersion)));
    out(QStringLiteral("JLink DLL version: ") + dllVersionText(jlink::probeLibrary().getDllVersion()));
    printEmulatorList();
}

void CliParser::printHelp(const Operands &)
{
    printVersion();
    out(QStringLiteral("Available command line switches:"));
    for (const Switch &s : switchTable) {
        if (s.help)
            out(QLatin1Char('\t') + QLatin1String(s.help));
    }
    for (const char *line : helpFooter)
        out(QLatin1String(line));
}

void CliParser::printEmulatorList()
{
    int total = 0;
    const QList<EmulatorEntry> list = m_connection->getEmulatorList(&total);
    if (total > list.size()) {
        out(QStringLiteral("There are %1 JLink emulators connected, only listing the first %2")
                .arg(total)
                .arg(list.size()));
    }
    for (const EmulatorEntry &entry : list)
        out(QStringLiteral("Emulator found with SN=%1 USBAddr=%2").arg(entry.serialNumber).arg(entry.usbAddress));
}

void CliParser::printMcuInfo(const Operands &)
{
    if (!connectProbe()) {
        err(QStringLiteral("Could not connect to J-Link."));
        return fail();
    }
    McuInfo *info = new McuInfo(this);
    info->update();
    if (!info->isValid()) {
        err(QStringLiteral("Error reading MCU information."));
        return fail();
    }
    out(QStringLiteral("Chip Type       : ") + info->partName());
    out(QStringLiteral("Chip Revision   : ") +
        QStringLiteral("%1%2").arg(info->revisionMajor()).arg(QChar(ushort('A' + info->revisionMinor()))));
    out(QStringLiteral("Chip Production : ") + QString::number(info->productionRevision()));
    out(QStringLiteral("Chip Flash Size : ") + QStringLiteral("%1 KB").arg(info->flashSize()));
    out(QStringLiteral("Chip SRAM Size  : ") + QStringLiteral("%1 KB").arg(info->sramSize()));
    out(QStringLiteral("Chip Unique     : ") + QStringLiteral("0x%1").arg(info->uniqueId(), 16, 16, QLatin1Char('0')));
}

void CliParser::printKitInfo(const Operands &)
{
    connectProbe();
    if (!m_connection->isKitConnected()) {
        err(QStringLiteral("Not an Vorsande board."));
        return fail();
    }
    BoardInfo *board = m_connection->getBoardInfo();
    // Printing the fields of a kit that did not answer would report stale numbers as its identity.
    if (!board->updateInfo()) {
        err(QStringLiteral("Could not read the kit information."));
        return fail();
    }
    const int revision = board->boardRevision() & 0xFF;
    out(QStringLiteral("Board information:"));
    out(QString());
    // The variant's letter comes from the kit, whatever its number: shown escaped.
    out(QStringLiteral("Board            : ") +
        QStringLiteral("BRD%1%2 rev. %3%4")
            .arg(QStringLiteral("%1").arg(board->boardId(), 4, 10, QLatin1Char('0')),
                 util::displayText(QChar(ushort('A' + board->variant()))), QChar(ushort('A' + (revision >> 4))),
                 QString::number(revision & 0x0F)));
    out(QStringLiteral("Harware version  : ") +
        QStringLiteral("%1v%2").arg(board->hardwareMajor()).arg(board->hardwareMinor()));
    out(QStringLiteral("Firmware version : ") + QStringLiteral("%1v%2p%3b%4")
                                                    .arg(board->firmwareMajor())
                                                    .arg(board->firmwareMinor())
                                                    .arg(board->firmwarePatch())
                                                    .arg(board->firmwareBuild()));
    if (board->boardId() > 4020) {
        out(QStringLiteral("FPGA version     : ") +
            QStringLiteral("%1v%2p%3").arg(board->fpgaMajor()).arg(board->fpgaMinor()).arg(board->fpgaPatch()));
    }
    static const char *const modes[] = {"In", "Out", "MCU", "Off"};
    const quint16 mode = board->debugMode();
    out(QStringLiteral("Debug Mode       : ") + QLatin1String(mode <= 3 ? modes[mode] : "Unknown"));
}

void CliParser::setDebugMode(int mode)
{
    connectProbe();
    if (qxlink_set_debug_mode(0, 0, static_cast<uint16_t>(mode)) != 0) {
        err(QStringLiteral("Could not set debug mode."));
        return fail();
    }
    out(QStringLiteral("Debug mode set to: %1\n")
            .arg(QLatin1String(mode >= 0 && mode <= 3 ? modeNames[mode] : "unknown")));
    if (mode == 1 || mode == 2) {
        err(QStringLiteral("Resetting target..."));
        jlink::probeLibrary().reset();
    }
}

void CliParser::setAddress(const Operands &operands)
{
    m_startAddress = quint32(operands.number[0]);
    out(QStringLiteral("Start address set to 0x%1.").arg(m_startAddress, 8, 16, QLatin1Char('0')));
}

void CliParser::setBoard(const Operands &operands)
{
    BoardInfo *info = m_connection->getBoardInfo();
    info->setBoardOverride(quint16(operands.number[0]));
    out(QStringLiteral("Board type override set to :%1\n").arg(info->boardId()));
}

void CliParser::setVariant(const Operands &operands)
{
    // An empty operand names no variant: 'A' + 191 would print a NUL.
    if (operands.text[0].isEmpty()) {
        err(QStringLiteral("You must specify variant override."));
        return fail();
    }
    const QByteArray latin1 = operands.text[0].toLatin1();
    const quint8 first = static_cast<quint8>(latin1.at(0));
    const quint8 index = static_cast<quint8>(first - 'A');
    m_connection->getBoardInfo()->setVariantOverride(index);
    const quint8 shown = static_cast<quint8>('A' + index);
    out(QStringLiteral("Board variant override set to: %1\n").arg(QChar(ushort(shown))));
}

void CliParser::setResetType(const Operands &operands)
{
    const int type = int(operands.number[0]);
    m_connection->setResetType(type);
    err(QStringLiteral("Reset type set to %1").arg(type));
}

void CliParser::resetTarget(const Operands &)
{
    m_connection->jlinkConnect();
    m_connection->resetCM3();
    m_connection->jlinkDisconnect();
}

void CliParser::resetKit(const Operands &)
{
    // The kit is reached through the probe, so the probe is opened first.
    if (!connectProbe()) {
        err(QStringLiteral("Could not open J-Link connection."));
        return fail();
    }
    out(QStringLiteral("Resetting kit.\n"));
    // The kit restarts at once and does not answer.
    qxlink_kit_reset(0, 0);
}

void CliParser::selectUsbAddress(const Operands &operands)
{
    m_connection->setUSBAddr(int(operands.number[0]));
    m_connection->setSuppressEmuUsbDialog(true);
    m_connection->reConnect();
}

void CliParser::selectSerialNumber(const Operands &operands)
{
    m_connection->setSerialNumber(uint(operands.number[0]));
    m_connection->setSuppressEmuUsbDialog(true);
    m_connection->reConnect();
}

void CliParser::setSwoSpeed(const Operands &operands) { m_swoSpeed = quint32(operands.number[0]); }

void CliParser::setSpeed(const Operands &operands)
{
    const int speed = int(operands.number[0]);
    // Without a probe there is no speed to read back.
    if (!connectProbe()) {
        err(QStringLiteral("Could not open J-Link connection."));
        return fail();
    }
    m_connection->setSpeed(speed);
    out(QStringLiteral("SWD speed set to: %1 kHz.").arg(m_connection->getSpeed()));
}

void CliParser::selectDebugMode(const Operands &operands)
{
    for (int mode = 0; mode < 4; ++mode) {
        if (operands.text[0] == QLatin1String(modeNames[mode]))
            return setDebugMode(mode);
    }
    err(QStringLiteral("Unknown mode."));
    err(QStringLiteral("Valid modes are in, out, mcu or off."));
    fail();
}

void CliParser::unlockChip(const Operands &)
{
    connectProbe();
    out(QStringLiteral("Unlock sequence started."));
    if (qxlink_debug_unlock(0, 0) != 0) {
        err(QStringLiteral("An error occured while trying to unlock the chip."));
        return fail();
    }
    out(QStringLiteral("Chip unlock successful."));
}

void CliParser::flashSwitch(const Operands &operands) { flashFile(operands.text[0]); }

void CliParser::flashFile(const QString &fileName)
{
    // Only a regular file has a size to erase for and can be read again to verify.
    QFile file;
    if (!commander::openRegularFile(&file, fileName)) {
        err(QStringLiteral("Could not open file: ") + shownName(fileName) + QStringLiteral("."));
        return fail();
    }
    if (!flashLoaderReadable(flashLoaderPath())) {
        err(QStringLiteral("Could not find flashloader."));
        return fail();
    }
    if (!connectProbe()) {
        err(QStringLiteral("Could not open J-Link connection."));
        return fail();
    }
    FlashThread worker(m_connection, &file, m_verify, false, m_startAddress);
    connect(&worker, &FlashThread::updateLabel, this, &CliParser::showUpdate, Qt::DirectConnection);
    connect(&worker, &FlashThread::errorEncountered, this, &CliParser::showError, Qt::DirectConnection);
    out(QStringLiteral("Flashing \"%1\"").arg(shownName(fileName)));
    worker.run();
    file.close();
}

void CliParser::installSwitch(const Operands &operands) { installPackage(operands.text[0]); }

void CliParser::installPackage(const QString &package)
{
    // A FIFO, folder or device is refused at once, never waited on.
    QFile file;
    if (!commander::openRegularFile(&file, package)) {
        err(QStringLiteral("Could not open file: ") + shownName(package) + QStringLiteral("."));
        return fail();
    }
    connectProbe();
    if (!m_connection->isKitConnected()) {
        err(QStringLiteral("Vorsande Kit not detected."));
        return fail();
    }
    InstallThread worker(&file, m_connection);
    connect(&worker, &InstallThread::updateLabel, this, &CliParser::showUpdate, Qt::DirectConnection);
    connect(&worker, &InstallThread::errorEncountered, this, &CliParser::showError, Qt::DirectConnection);
    worker.run();
    file.close();
}

void CliParser::lockDebug(const Operands &)
{
    connectProbe();
    out(QStringLiteral("Locking debug interface..."));
    if (flashctl_lock_debug() != 0) {
        err(QStringLiteral("An error occured while trying to lock the UVK32."));
        return fail();
    }
    out(QStringLiteral("Lock successful."));
}

void CliParser::unprotectFlash(const Operands &)
{
    connectProbe();
    out(QStringLiteral("Disabling write protection on flash..."));
    if (flashctl_unprotect_all() != 0) {
        err(QStringLiteral("An error occured while trying to make the flash writeable."));
        return fail();
    }
    out(QStringLiteral("Flash is now writeable."));
}

void CliParser::protectFlash(const Operands &operands)
{
    const quint32 start = quint32(operands.number[0]);
    const quint32 stop = quint32(operands.number[1]);
    // The page size comes from the target: connect first, and never guess it.
    if (!connectProbe()) {
        err(QStringLiteral("Could not open J-Link connection."));
        return fail();
    }
    McuInfo info;
    if (!info.update()) {
        err(QStringLiteral("Error reading MCU information."));
        return fail();
    }
    if (flashctl_protect_range(start, stop, quint32(info.pageSize())) != 0) {
        err(QStringLiteral("An error occured while trying to write protect the flash."));
        return fail();
    }
    out(QStringLiteral("Flash successfully write protected."));
}

void CliParser::uploadSwitch(const Operands &operands)
{
    const QString &fileName = operands.text[0];
    // The kit's file system takes DOS 8.3 names.
    static const QRegularExpression shortName(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9]{1,8}\\.bin")));
    const QString name = QFileInfo(fileName).fileName();
    if (!shortName.match(name).hasMatch()) {
        err(QStringLiteral("The DK requires that filenames are in DOS 8.3 format and with an .bin extension."));
        return fail();
    }
    uploadToKit(fileName, QStringLiteral("\\FLASH\\") + name);
}

void CliParser::uploadToKit(const QString &fileName, const QString &destination)
{
    // Only a regular file: a FIFO, folder or device is refused at once.
    QFile file;
    if (!commander::openRegularFile(&file, fileName)) {
        err(QStringLiteral("Unable to open file: ") + shownName(fileName));
        return fail();
    }
    if (!connectProbe()) {
        err(QStringLiteral("Could not open J-Link connection."));
        return fail();
    }
    UploadThread worker(&file, destination);
    connect(&worker, &UploadThread::errorEncountered, this, &CliParser::showError, Qt::DirectConnection);
    out(QStringLiteral("Uploading ") + shownName(fileName) + QStringLiteral(" to ") + destination);
    worker.run();
    file.close();
}

void CliParser::readSwo(const Operands &)
{
    if (!connectProbe()) {
        err(QStringLiteral("Could not open J-Link connection."));
        return fail();
    }
    // Ends the process: no later switch runs.
    readSwoToStdout(m_swoSpeed);
}

void CliParser::selectFlashLoader(const Operands &operands)
{
    const QString &fileName = operands.text[0];
    if (!flashLoaderReadable(fileName)) {
        err(QStringLiteral("Could not find flashloader."));
        return fail();
    }
    out(QStringLiteral("Using file: ") + shownName(fileName) + QStringLiteral(" as flashloader."));
    setFlashLoaderPath(fileName);
}

void CliParser::unknownSwitch(const QString &name)
{
    err(QStringLiteral("Unknown switch \"%1\".").arg(util::displayText(name)));
    err(QStringLiteral("Use --help for command-line options."));
    fail();
}
