#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

#include "simtargetconfig.h"

// A scenario describes what the simulated kit looks like: the library, the probes on USB, the kit's
// board controller, the target and the faults to inject. Format: a small INI text, UTF-8 (a byte order mark
// at the start is dropped; lines end at LF, CR LF or a CR alone).
//
//   # comment (also ';' at the start of a line); blank lines are ignored
//   [section]
//   key = value            (blanks around key and value are dropped; keys are case-sensitive)
//
// Numbers are decimal or 0x-hexadecimal. Booleans: yes/no, true/false, 1/0. Byte strings: hex bytes,
// blanks allowed ("ff 01"). "none" for an optional kit item means the kit does not send it. A byte that
// cannot be text (NUL, or not UTF-8), a key its section does not know, a value of the wrong form or out of
// range, a [files] path with an empty name, "." or "..", a size: over 16 MiB, a [files] name used both as a
// file and as a folder and files beyond fs_capacity are refused, naming the line.
//
// [library]
//   version = 46200           library version number (major*10000 + minor*100 + letter index)
//   speed_base = 48000000     base frequency of the speed info, Hz
//   speed_min_divider = 4     minimum divider of the speed info (0 = the probe reports no speeds)
//   clock = simulated         simulated (waits take no real time) or real; without it a window run
//                             uses real time and a command-line run simulated time; read by
//                             simkit::installFromEnvironment only
//
// [probe]                     one section per probe, listed on USB in the order given; repeatable
//   serial = 158000123        the probe's serial number
//   usb_address = 0           0-3: USB address while serial-number addressing is off
//   serial_addressing = no    the probe is addressed by serial number (lists itself at address 0)
//   config = ff ff            the probe's configuration memory (overrides the two keys above;
//                             byte 0 USB address, 0xff = 0; byte 1: 1 or 2 = serial addressing)
//   firmware = Vorsande UVK32 Kit ...   firmware string (default: a kit string for an attached kit,
//                             a plain probe string otherwise)
//   attached = kit            kit (probe of the kit: board controller and target behind it),
//                             target (a plain probe on the target), none (nothing connected);
//                             default: kit for the first probe section, none for the others
//   invalid_serial = no       in serial-number addressing the probe lists 4294967295 (a kit whose
//                             firmware cannot use serial addressing)
//   count = 1                 the section stands for this many probes, serial numbers counting up;
//                             all sections make at most Scenario::maxProbes probes
//
// [kit]                       the board controller behind a probe with attached = kit
//   mode = application        application or bootmonitor: what runs after start-up
//   hardware_version = 0x0100   items 0-5 of the board-info reply (always sent)
//   firmware_version = 0x2103
//   firmware_build = 17
//   fpga_version = 0x1000
//   item4 = 0
//   item5 = 0
//   max_message_size = 1024   items 6-11 (optional; "none" = not sent)
//   board_id = 0x4121         raw board id (hex digits read as the board number)
//   debug_mode = 0
//   variant = none
//   board_revision = 0x21
//   board_serial = 1234
//   word = 0                  value answered by the word query
//   restart_ms = 1500         after a kit reset the probe is gone from USB this long
//   fs_capacity = 4194304     bytes of file data the kit's file system holds
//   dot_entries = no          folder listings below the root start with "." and ".."
//   aux = text                bytes waiting on the auxiliary channel 0x10002 (Latin-1)
//
// [files]                     the kit's file system at start-up; one line per entry, paths with
//                             backslashes, folders created as needed; at most 16384 files and folders,
//                             paths at most 256 names deep and 512 characters long
//   \appl = dir
//   \FLASH\demo.bin = text:hello      (or hex:01 02 03, or size:1000 for that many 0xab bytes)
//
// [target]                    the microcontroller behind the probe
//   family = 71
//   part_number = 890
//   production_revision = 4
//   flash_kb = 128
//   sram_kb = 16
//   unique = 0x0123456789abcdef
//   size_word = ...           memory-size word of the device-information page (default: built from
//                             flash_kb and sram_kb in the half order the production revision uses)
//   revision_major = 1        chip revision, stored in the peripheral id words
//   revision_minor = 2
//   pid0 / pid1 / pid2 / pid3 = ...   the peripheral id words themselves (override the revision)
//                             The page size follows from family, production revision and flash size.
//   instructions_per_probe_call = 2000   instructions a running core executes per probe-library call
//                             (small values slow a flash loader down against the host)
//   ticks_per_probe_call = 2000   target time (instruction ticks) that passes per probe-library call
//   page_erase_ticks = 4000   flash controller busy time of a page erase
//   word_write_ticks = 24     ... and of a word write
//   debug_locked = no         the debug-lock word is cleared at start (until the kit unlocks the chip)
//   watchdog = off            off, on or locked: what the application in flash leaves in the watchdog
//   ram_powerdown = 0         RAM power-down bits (0-7) the application in flash sets
//   nor_flash = no            the development kit's NOR flash on the external bus (bank 3)
//   nor_kb = 4096             its size
//   board_number = 0x5121     board controller id on the external bus
//   tft_control = 0           display controller (families 72, 74 and 75 only): what the target's
//   tft_frame_base = 0        program leaves in its TFT control, frame base, stride and size registers
//   tft_stride = 0            after every reset; with direct drive on (control bits 0-1 = 1 or 2) the
//   tft_size = 0              frame buffer they describe holds a test pattern, in RAM or in the
//                             external bank it names (mapped as far as the frame buffer needs)
//
// [swo]                       what the target sends on SWO after a capture starts
//   text = hello\nENDSWO      text there at once, as stimulus-port-0 packets: 0x01 and the character
//                             (\n, \t, \\ escapes)
//   chunk = 5 text:lo\n       more, arriving this many ms after capture start; repeatable, each
//   chunk = 5 hex:01 00 02    either text (as packets) or the raw bytes the probe receives; chunks
//                             of the same time (text counts as time 0) arrive in file order
//   read_ms = 1               simulated time each SWO read takes, so a capture that polls without
//                             pause moves the clock on; with 0 a read that finds nothing takes 1 ms
//
// [faults]                    failures to inject; message-type lists are comma-separated kit message
//                             types, each optionally "*n" to hit only the first n messages of that type
//   open_error = text         openEx fails with this text
//   select_usb_fails = no     selectUsb answers failure
//   select_sn_fails = no      emuSelectByUsbSn answers failure
//   read_mem_fails = 0x0FE081F8, 0xE00FFFE0   reads touching these words fail ("all" = every read)
//   write_mem_fails = no      every target write fails
//   reset_fails = no
//   halt_fails = no
//   swo_fails = no            SWO start, flush and stop all fail
//   swo_start_fails = no      only the start fails
//   swo_flush_fails = no      only the flush fails
//   swo_stop_fails = no       only the stop fails
//   config_read_fails = no
//   config_write_fails = no
//   com_write_short = no      emuComWrite on the kit channel writes one byte less than asked
//   open_fails_after_restart = no   once the kit has restarted, its probe is listed again but openEx fails
//   nack = 0x0107             the kit refuses these messages
//   no_reply = 0x0012         the kit stays silent
//   bad_start = ...           reply header with start byte 0
//   bad_checksum = ...        reply header with a wrong checksum
//   partial_header = ...      only 5 bytes of the reply header arrive
//   wrong_ack = ...           ACK for another message type
//   not_ack = ...             reply of type 0x0099 instead of ACK/NACK
//   no_items = ...            ACK without reply items
//   duplicate_item = ...      the first reply item comes twice
//   oversized_item = ...      the first reply item claims more bytes than the message holds
//   truncate_reply = ...      the last byte of the reply never arrives
//   short_file_write = 0      the kit writes this many bytes less than asked on each file write
namespace simkit {

struct IniSection
{
    QString name;
    QVector<QPair<QString, QString>> entries; // in file order
    QVector<int> entryLines;                  // the line of each entry
    int line = 0;

    QString value(const QString &key, const QString &fallback = QString()) const;
    bool has(const QString &key) const;
};

// Parses the INI text, handing each section to `take` once it is whole, in file order. False with a
// message naming the line on a syntax error, or when `take` returns false (with its message): nothing
// after that is read.
bool parseIni(const QString &text, const std::function<bool(const IniSection &)> &take, QString *error);

// One injectable fault on kit messages: the types it hits and how often (-1 = always).
struct MessageFault
{
    QMap<quint16, int> remaining;
    bool hits(quint16 type) const;
    // Counts one use; true when the fault applies to this message.
    bool take(quint16 type);
};

struct ProbeSetup
{
    quint32 serialNumber = 0;
    QByteArray configMemory; // at least 2 bytes
    QString firmware;
    enum class Attached { Kit, Target, None } attached = Attached::None;
    bool invalidSerial = false;
};

struct KitSetup
{
    bool bootMonitor = false;
    quint16 items[6] = {0x0100, 0x2103, 17, 0x1000, 0, 0};
    std::optional<quint16> maxMessageSize = 1024;
    std::optional<quint16> boardId = 0x4121;
    std::optional<quint16> debugMode = 0;
    std::optional<quint16> variant;
    std::optional<quint16> boardRevision = 0x21;
    std::optional<quint32> boardSerial = 1234;
    quint32 word = 0;
    qint64 restartMs = 1500;
    qint64 fsCapacity = 4 * 1024 * 1024;
    bool dotEntries = false;
    QByteArray aux;
    QVector<QPair<QString, QByteArray>> files; // path, contents; a null QByteArray marks a folder
};

struct TargetSetup
{
    quint8 family = 71;
    quint16 partNumber = 890;
    quint8 productionRevision = 4;
    int flashKb = 128;
    int sramKb = 16;
    quint64 unique = 0x0123456789abcdefULL;
    std::optional<quint32> sizeWord;
    quint32 pid[4] = {0x01, 0x00, 0x00, 0x20}; // revision 1C
    quint32 instructionsPerProbeCall = 2000;
    quint32 ticksPerProbeCall = 2000;
    quint32 pageEraseTicks = 4000;
    quint32 wordWriteTicks = 24;
    bool debugLocked = false;
    enum class Watchdog { Off, On, Locked } watchdog = Watchdog::Off;
    quint32 ramPowerDown = 0;
    bool norFlash = false;
    quint32 norKb = 4096;
    quint16 boardNumber = 0x5121;
    quint32 tftControl = 0;
    quint32 tftFrameBase = 0;
    quint32 tftStride = 0;
    quint32 tftSize = 0;
};

// The emulated target a target setup describes.
SimTargetConfig simTargetConfig(const TargetSetup &target);

struct FaultSetup
{
    QString openError;
    bool selectUsbFails = false;
    bool selectSnFails = false;
    bool readMemFailsAll = false;
    QVector<quint32> readMemFailWords; // word addresses, sorted, without repeats
    bool writeMemFails = false;
    bool resetFails = false;
    bool haltFails = false;
    bool swoStartFails = false;
    bool swoFlushFails = false;
    bool swoStopFails = false;
    bool configReadFails = false;
    bool configWriteFails = false;
    bool comWriteShort = false;
    bool openFailsAfterRestart = false;
    quint32 shortFileWrite = 0;
    MessageFault nack, noReply, badStart, badChecksum, partialHeader, wrongAck, notAck, noItems, duplicateItem,
        oversizedItem, truncateReply;
};

// The bytes the target sends on SWO, each chunk arriving some time after the capture started.
struct SwoScript
{
    struct Chunk
    {
        qint64 atMs = 0;
        QByteArray bytes;
    };
    QVector<Chunk> chunks; // in order of arrival
    qint64 readMs = 1;
};

struct Scenario
{
    // The most probes a scenario's [probe] sections make in all. The commander lists at most 20 probes and
    // a USB bus holds at most 127 devices: far more than any kit set-up needs, and little to keep.
    static constexpr int maxProbes = 1000;

    int libraryVersion = 46200;
    quint32 speedBase = 48000000;
    quint16 speedMinDivider = 4;
    // The clock the scenario names; Default leaves the choice to the kind of run.
    enum class Clock { Default, Simulated, Real };
    Clock clock = Clock::Default;
    QVector<ProbeSetup> probes;
    KitSetup kit;
    TargetSetup target;
    SwoScript swo;
    FaultSetup faults;

    // Reads a scenario; false with a message naming the file and line on error.
    static bool fromText(const QString &text, Scenario *scenario, QString *error);
    static bool fromFile(const QString &path, Scenario *scenario, QString *error);
    // The text of a scenario file's bytes: UTF-8 without NUL bytes; false naming the line otherwise.
    static bool decodeText(const QByteArray &bytes, QString *text, QString *error);
};

} // namespace simkit
