#include "commander/cli/cliparser.h"

#include "commander/cli/swoconsole.h"
#include "commander/flash/flashctl.h"
#include "commander/flash/flashthread.h"
#include "commander/identity/boardinfo.h"
#include "commander/identity/mcuinfo.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/jlink/probelibrary.h"
#include "commander/kitproto/qxlink_commands.h"
#include "commander/pages/uploadthread.h"
#include "commander/userfile/userfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>
#include <exception>

namespace {

const char programName[] = "quillon Zirodiriz";
const char programVersion[] = "2.81";

const char *const helpLines[] = {
    "Available command line switches:",
    "\t--version                  (-v)   : Prints version and exits",
    "\t--help                     (-h)   : Prints this help information",
    "\t--flash   <image.bin>      (-f)   : Flash binary file to UVK32",
    "\t--install <package.qxz>    (-i)   : Install kit firmware",
    "\t--mcuinfo                         : Print MCU information",
    "\t--kitinfo                         : Print Kit information",
    "\t--usb     <0-3>            (-u)   : Specify USB address",
    "\t--serialno <serial number>        : Specify kit JLink serial number",
    "\t--speed    <wanted speed>  (-s)   : Set SWD speed (in kHz)",
    "\t--swospeed <wanted speed>         : Set SWO speed (in Hz)",
    "\t--verify                          : Verify flash after upload",
    "\t--mode    <in|out|mcu|off> (-m)   : Set debug mode",
    "\t--unlock                          : Unlock a locked chip",
    "\t--lock                     (-l)   : Lock a chip",
    "\t--reset                    (-r)   : Reset the UVK32",
    "\t--resettype <0-2>                 : Set reset type (0 - Normal, 1 - Core, 2 - Pin)",
    "\t--unprotect                       : Unprotect pages",
    "\t--protect <start> <stop>          : Protect pages",
    "\t--upload <file>                   : Upload files to DVK",
    "\t--address <address>               : Specify flash start address",
    "\t--readswo                         : Read SWO output (until ENDSWO is encountered in SWO stream)",
    "\t--flashloader <file>              : Use a non-standard flashloader",
    "\t--resetkit                        : Reset kit",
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

// Switches whose work comes with the package part of the program.
const char *const pendingSwitches[] = {
    "--install",
    "-i",
};

const char *const modeNames[] = {"in", "out", "mcu", "off"};

void writeLine(std::FILE *stream, const QString &text)
{
    QTextStream ts(stream);
    ts << text << '\n';
    ts.flush();
}

QString dllVersionText(int v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d.%.2d%c", v / 10000, (v / 100) % 100, char('a' + v % 100));
    return QString::fromLatin1(text);
}

} // namespace

CliParser::CliParser(const QStringList &arguments, QObject *parent) :
    QObject(parent), m_arguments(arguments), m_connection(new ConnectionManager(this))
{}

void CliParser::out(const QString &text) { writeLine(stdout, text); }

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

bool CliParser::takeOperand(QString *operand)
{
    if (m_position >= m_arguments.size())
        return false;
    *operand = m_arguments.at(m_position++);
    return true;
}

bool CliParser::connectProbe()
{
    m_connection->jlinkConnect();
    return m_connection->isConnected();
}

void CliParser::parseSwitch()
{
    const QString name = m_arguments.at(m_position++);
    if (name == QLatin1String("--version") || name == QLatin1String("-v"))
        return printVersion();
    if (name == QLatin1String("--help") || name == QLatin1String("-h"))
        return printHelp();
    for (const char *pending : pendingSwitches) {
        if (name == QLatin1String(pending))
            return notAvailable(name);
    }
    if (name == QLatin1String("--flash") || name == QLatin1String("-f"))
        return flashSwitch();
    if (name == QLatin1String("--mcuinfo"))
        return printMcuInfo();
    if (name == QLatin1String("--kitinfo"))
        return printKitInfo();
    if (name == QLatin1String("--verify")) {
        m_verify = true;
        return;
    }
    if (name == QLatin1String("--address"))
        return setAddress();
    if (name == QLatin1String("--board"))
        return setBoard();
    if (name == QLatin1String("--variant"))
        return setVariant();
    if (name == QLatin1String("--resettype"))
        return setResetType();
    if (name == QLatin1String("--reset") || name == QLatin1String("-r"))
        return resetTarget();
    if (name == QLatin1String("--resetkit"))
        return resetKit();
    if (name == QLatin1String("--usb") || name == QLatin1String("-u"))
        return selectUsbAddress();
    if (name == QLatin1String("--serialno"))
        return selectSerialNumber();
    if (name == QLatin1String("--swospeed"))
        return setSwoSpeed();
    // Without its operand "--speed" is not recognised at all.
    if ((name == QLatin1String("--speed") || name == QLatin1String("-s")) && m_position < m_arguments.size())
        return setSpeed();
    if (name == QLatin1String("--mode") || name == QLatin1String("-m"))
        return selectDebugMode();
    if (name == QLatin1String("--unlock"))
        return unlockChip();
    if (name == QLatin1String("--lock") || name == QLatin1String("-l"))
        return lockDebug();
    if (name == QLatin1String("--unprotect"))
        return unprotectFlash();
    if (name == QLatin1String("--protect"))
        return protectFlash();
    if (name == QLatin1String("--upload"))
        return uploadSwitch();
    if (name == QLatin1String("--readswo"))
        return readSwo();
    if (name == QLatin1String("--flashloader"))
        return selectFlashLoader();
    unknownSwitch(name);
}

void CliParser::printVersion()
{
    out(QStringLiteral("%1 %2\n").arg(QLatin1String(programName), QLatin1String(programVersion)));
    out(QStringLiteral("JLink DLL version: ") + dllVersionText(jlink::probeLibrary().getDllVersion()));
    printEmulatorList();
}

void CliParser::printHelp()
{
    printVersion();
    for (const char *line : helpLines)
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

void CliParser::printMcuInfo()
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

void CliParser::printKitInfo()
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
    out(QStringLiteral("Board            : ") + QStringLiteral("BRD%1%2 rev. %3%4")
                                                    .arg(board->boardId(), 4, 10, QLatin1Char('0'))
                                                    .arg(QChar(ushort('A' + board->variant())))
                                                    .arg(QChar(ushort('A' + (revision >> 4))))
                                                    .arg(revision & 0x0F));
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

void CliParser::setAddress()
{
    QString operand;
    if (!takeOperand(&operand)) {
        err(QStringLiteral("You must specify an address"));
        return fail();
    }
    bool ok = false;
    const uint address = operand.toUInt(&ok, 0);
    if (!ok) {
        err(QStringLiteral("Invalid start address"));
        return fail();
    }
    m_startAddress = address;
    out(QStringLiteral("Start address set to 0x%1.").arg(m_startAddress, 8, 16, QLatin1Char('0')));
}

void CliParser::setBoard()
{
    QString operand;
    if (!takeOperand(&operand)) {
        err(QStringLiteral("You must specify board override."));
        return fail();
    }
    bool ok = false;
    const ushort board = operand.toUShort(&ok, 10);
    if (!ok) {
        err(QStringLiteral("Invalid board type"));
        return fail();
    }
    BoardInfo *info = m_connection->getBoardInfo();
    info->setBoardOverride(board);
    out(QStringLiteral("Board type override set to :%1\n").arg(info->boardId()));
}

void CliParser::setVariant()
{
    QString operand;
    if (!takeOperand(&operand)) {
        err(QStringLiteral("You must specify variant override."));
        return fail();
    }
    const QByteArray latin1 = operand.toLatin1();
    const quint8 first = latin1.isEmpty() ? 0 : static_cast<quint8>(latin1.at(0));
    const quint8 index = static_cast<quint8>(first - 'A');
    m_connection->getBoardInfo()->setVariantOverride(index);
    const quint8 shown = static_cast<quint8>('A' + index);
    out(QStringLiteral("Board variant override set to: %1\n").arg(QChar(ushort(shown))));
}

void CliParser::setResetType()
{
    QString operand;
    if (!takeOperand(&operand)) {
        err(QStringLiteral("You must specify a reset type."));
        return fail();
    }
    bool ok = false;
    const int type = operand.toInt(&ok, 10);
    if (!ok || type < 0 || type > 2) {
        err(QStringLiteral("Resettype must be a value between 0 and 2."));
        return fail();
    }
    m_connection->setResetType(type);
    err(QStringLiteral("Reset type set to %1").arg(type));
}

void CliParser::resetTarget()
{
    m_connection->jlinkConnect();
    m_connection->resetCM3();
    m_connection->jlinkDisconnect();
}

void CliParser::resetKit()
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

void CliParser::selectUsbAddress()
{
    QString operand;
    if (!takeOperand(&operand)) {
        err(QStringLiteral("You must specify which USB address you wish to use. Default is 0."));
        return fail();
    }
    bool ok = false;
    const int address = operand.toInt(&ok, 10);
    if (!ok || address < 0 || address > 3) {
        err(QStringLiteral("Invalid USB address."));
        return fail();
    }
    m_connection->setUSBAddr(address);
    m_connection->setSuppressEmuUsbDialog(true);
    m_connection->reConnect();
}

void CliParser::selectSerialNumber()
{
    QString operand;
    if (!takeOperand(&operand)) {
        err(QStringLiteral("You must specify which serial number you wish to use."));
        return fail();
    }
    bool ok = false;
    const uint serial = operand.toUInt(&ok, 10);
    if (!ok) {
        err(QStringLiteral("Invalid serial number: ") + operand);
        return fail();
    }
    m_connection->setSerialNumber(serial);
    m_connection->setSuppressEmuUsbDialog(true);
    m_connection->reConnect();
}

void CliParser::setSwoSpeed()
{
    QString operand;
    if (!takeOperand(&operand)) {
        err(QStringLiteral("You must specify which SWO speed you wish to use."));
        return fail();
    }
    bool ok = false;
    m_swoSpeed = operand.toUInt(&ok, 10);
    if (!ok) {
        err(QStringLiteral("Invalid SWO speed number: ") + operand);
        return fail();
    }
}

void CliParser::setSpeed()
{
    QString operand;
    takeOperand(&operand);
    bool ok = false;
    const int speed = operand.toInt(&ok, 10);
    // A speed is a positive number of kHz.
    if (!ok || speed <= 0) {
        err(QStringLiteral("Invalid speed setting."));
        return fail();
    }
    // Without a probe there is no speed to read back.
    if (!connectProbe()) {
        err(QStringLiteral("Could not open J-Link connection."));
        return fail();
    }
    m_connection->setSpeed(speed);
    out(QStringLiteral("SWD speed set to: %1 kHz.").arg(m_connection->getSpeed()));
}

void CliParser::selectDebugMode()
{
    QString operand;
    if (!takeOperand(&operand)) {
        err(QStringLiteral("You must specify which mode you want to use."));
        err(QStringLiteral("Valid options are: in, out, mcu or off."));
        return fail();
    }
    for (int mode = 0; mode < 4; ++mode) {
        if (operand == QLatin1String(modeNames[mode]))
            return setDebugMode(mode);
    }
    err(QStringLiteral("Unknown mode."));
    err(QStringLiteral("Valid modes are in, out, mcu or off."));
    fail();
}

void CliParser::unlockChip()
{
    connectProbe();
    out(QStringLiteral("Unlock sequence started."));
    if (qxlink_debug_unlock(0, 0) != 0) {
        err(QStringLiteral("An error occured while trying to unlock the chip."));
        return fail();
    }
    out(QStringLiteral("Chip unlock successful."));
}

void CliParser::flashSwitch()
{
    QString fileName;
    if (!takeOperand(&fileName)) {
        err(QStringLiteral("Please supply a filename to flash."));
        return fail();
    }
    flashFile(fileName);
}

void CliParser::flashFile(const QString &fileName)
{
    // Only a regular file has a size to erase for and can be read again to verify.
    QFile file;
    if (!commander::openRegularFile(&file, fileName)) {
        err(QStringLiteral("Could not open file: ") + fileName + QStringLiteral("."));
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
    out(QStringLiteral("Flashing \"%1\"").arg(fileName));
    worker.run();
    file.close();
}

void CliParser::lockDebug()
{
    connectProbe();
    out(QStringLiteral("Locking debug interface..."));
    if (flashctl_lock_debug() != 0) {
        err(QStringLiteral("An error occured while trying to lock the UVK32."));
        return fail();
    }
    out(QStringLiteral("Lock successful."));
}

void CliParser::unprotectFlash()
{
    connectProbe();
    out(QStringLiteral("Disabling write protection on flash..."));
    if (flashctl_unprotect_all() != 0) {
        err(QStringLiteral("An error occured while trying to make the flash writeable."));
        return fail();
    }
    out(QStringLiteral("Flash is now writeable."));
}

void CliParser::protectFlash()
{
    QString operand;
    if (!takeOperand(&operand)) {
        err(QStringLiteral("You need to supply a start address."));
        return fail();
    }
    bool ok = false;
    const uint start = operand.toUInt(&ok, 10);
    if (!ok) {
        err(QStringLiteral("Invalid start address."));
        return fail();
    }
    if (!takeOperand(&operand)) {
        err(QStringLiteral("You need to supply a stop address."));
        return fail();
    }
    const uint stop = operand.toUInt(&ok, 10);
    if (!ok) {
        err(QStringLiteral("Invalid stop address."));
        return fail();
    }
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

void CliParser::uploadSwitch()
{
    QString fileName;
    if (!takeOperand(&fileName)) {
        err(QStringLiteral("You need to supply a filename for this operation."));
        return fail();
    }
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
        err(QStringLiteral("Unable to open file: ") + fileName);
        return fail();
    }
    if (!connectProbe()) {
        err(QStringLiteral("Could not open J-Link connection."));
        return fail();
    }
    UploadThread worker(&file, destination);
    connect(&worker, &UploadThread::errorEncountered, this, &CliParser::showError, Qt::DirectConnection);
    out(QStringLiteral("Uploading ") + fileName + QStringLiteral(" to ") + destination);
    worker.run();
    file.close();
}

void CliParser::readSwo()
{
    if (!connectProbe()) {
        err(QStringLiteral("Could not open J-Link connection."));
        return fail();
    }
    // Ends the process: no later switch runs.
    readSwoToStdout(m_swoSpeed);
}

void CliParser::selectFlashLoader()
{
    QString fileName;
    if (!takeOperand(&fileName)) {
        err(QStringLiteral("Syntax: --flashloader <filename>"));
        return fail();
    }
    if (!flashLoaderReadable(fileName)) {
        err(QStringLiteral("Could not find flashloader."));
        return fail();
    }
    out(QStringLiteral("Using file: ") + fileName + QStringLiteral(" as flashloader."));
    setFlashLoaderPath(fileName);
}

void CliParser::notAvailable(const QString &name)
{
    err(QStringLiteral("The switch \"%1\" is not available in this version of %2.")
            .arg(name, QLatin1String(programName)));
    fail();
}

void CliParser::unknownSwitch(const QString &name)
{
    err(QStringLiteral("Unknown switch \"%1\".").arg(name));
    err(QStringLiteral("Use --help for command-line options."));
    fail();
}
