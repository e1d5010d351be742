/*
 * Turns the text of a scenario into the settings of a simulated kit, its probes and its target.
 * Control runs from fromFile through decodeText to fromText, where parseIni hands over one
 * finished section at a time; its keys are checked first, then the reader for that section name
 * fills in its part. Sections of one name may repeat and work on the same settings. All of it
 * gathers in a local Scenario that is copied out after the last check, so a failure leaves the
 * caller's object as it was. The first problem found ends the parse with one message, which names
 * its line.
 */
#include "commander/simkit/scenario.h"

#include "commander/simkit/kitfilesystem.h"
#include "loader_abi.h"
#include "simtarget.h"
#include "util/displaytext.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextCodec>

#include <algorithm>
#include <cstring>

namespace simkit {

namespace {

// Calls `line(start, end, number)` for each line of a text (QString or QByteArray), until it returns
// false: a line ends at a line feed, a carriage return and line feed, or a carriage return alone (as old
// Mac editors write). False when a call stopped it.
template<typename Text, typename Visit>
bool forEachLine(const Text &text, Visit line)
{
    const int size = text.size();
    int number = 1;
    for (int start = 0;; ++number) {
        int end = start;
        while (end < size && text.at(end) != '\n' && text.at(end) != '\r')
            ++end;
        if (!line(start, end, number))
            return false;
        // Tested after the call, so the last line is visited without a line end behind it. An
        // empty text is one empty line, and a text that ends in a line feed has an empty last
        // line.
        if (end == size)
            return true;
        // A carriage return and line feed count as one end: in "a\r\nb" the second line starts at
        // 3 and is number 2, not 3.
        start = end + (text.at(end) == '\r' && end + 1 < size && text.at(end + 1) == '\n' ? 2 : 1);
    }
}

} // namespace

// The first entry of a name wins, and names are compared with regard to case. Entries are a list
// rather than a map because [files] and [swo] need their order and their repeats.
QString IniSection::value(const QString &key, const QString &fallback) const
{
    for (const auto &entry : entries)
        if (entry.first == key)
            return entry.second;
    return fallback;
}

// Tells a key with an empty value from a missing one, which value() alone cannot do.
bool IniSection::has(const QString &key) const
{
    for (const auto &entry : entries)
        if (entry.first == key)
            return true;
    return false;
}

// A section is complete only when the next header or the end of the text is reached, so take gets
// each one late but in the order of the text. When take returns false it must have set the error
// itself, since nothing is added here.
bool parseIni(const QString &text, const std::function<bool(const IniSection &)> &take, QString *error)
{
    IniSection section;
    bool inSection = false;
    const bool whole = forEachLine(text, [&](int start, int end, int number) {
        const QStringRef line = text.midRef(start, end - start).trimmed();
        // Comment signs count only at the start of a line; a # or ; inside a value is part of the
        // value.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            return true;
        if (line.startsWith(QLatin1Char('['))) {
            // At least one character must stand between the brackets, so "[]" is refused here.
            if (!line.endsWith(QLatin1Char(']')) || line.size() < 3) {
                *error = QStringLiteral("line %1: bad section header").arg(number);
                return false;
            }
            if (inSection && !take(section))
                return false;
            section = IniSection();
            section.name = line.mid(1, line.size() - 2).trimmed().toString();
            section.line = number;
            inSection = true;
            return true;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        // Covers both a line without an equals sign (-1) and one with nothing before it (0). The
        // line is trimmed already, so a key that passes is not blank.
        if (equals <= 0) {
            *error = QStringLiteral("line %1: expected key = value").arg(number);
            return false;
        }
        if (!inSection) {
            *error = QStringLiteral("line %1: key outside a section").arg(number);
            return false;
        }
        // Split at the first equals sign: "a = b = c" gives the key "a" and the value "b = c".
        section.entries.append(
            qMakePair(line.left(equals).trimmed().toString(), line.mid(equals + 1).trimmed().toString()));
        // Runs parallel to the entries: index e of both lists is the same line, which the error
        // messages rely on.
        section.entryLines.append(number);
        return true;
    });
    // No header follows the last section, so it is handed over here, and only if every line was
    // read without an error.
    return whole && (!inSection || take(section));
}

// Asks without using up a count, unlike take(). A count of 0 is spent and a negative one has no
// end.
bool MessageFault::hits(quint16 type) const
{
    const auto it = remaining.constFind(type);
    return it != remaining.constEnd() && it.value() != 0;
}

bool MessageFault::take(quint16 type)
{
    auto it = remaining.find(type);
    if (it == remaining.end() || it.value() == 0)
        return false;
    // Only positive counts go down. A type given as "5*2" is taken twice and then refused at 0,
    // while a plain "5" is held as -1 and goes on for good.
    if (it.value() > 0)
        --it.value();
    return true;
}

namespace {

// The most file data a kit holds: the bound of its capacity and of the [files] sections' data in all.
constexpr quint64 maxKitFileBytes = 256 * 1024 * 1024;

// Reads values of one section and reports the first bad one.
class Reader
{
public:
    // Keeps a reference to the section and the caller's error pointer, so both must outlive the
    // reader. After the first failure the reading methods do nothing, which lets callers read a
    // long row of keys and ask ok() once at the end.
    Reader(const IniSection &section, QString *error) : m_section(section), m_error(error) {}

    bool ok() const { return m_ok; }

    // A missing key leaves the output at the value it came with, which is how defaults work. The
    // limit is inclusive and by default the largest value of the output's type, so the cast loses
    // nothing.
    template<typename T>
    void number(const char *key, T *out, quint64 max = std::numeric_limits<T>::max())
    {
        const QString key16 = QLatin1String(key);
        if (!m_ok || !m_section.has(key16))
            return;
        quint64 value = 0;
        if (parseNumber(m_section.value(key16), &value) && value <= max)
            *out = static_cast<T>(value);
        else
            fail(key16, QStringLiteral("a number up to %1").arg(max));
    }

    // Three outcomes: a missing key keeps the default, "none" clears the value, and anything else
    // must be a number that fits the type.
    template<typename T>
    void optionalNumber(const char *key, std::optional<T> *out)
    {
        const QString key16 = QLatin1String(key);
        if (!m_ok || !m_section.has(key16))
            return;
        if (m_section.value(key16) == QLatin1String("none")) {
            out->reset();
            return;
        }
        // Read into a local first, so that a bad number does not turn an unset option into a set
        // one.
        T value = 0;
        number(key, &value);
        if (m_ok)
            *out = value;
    }

    void boolean(const char *key, bool *out)
    {
        const QString key16 = QLatin1String(key);
        if (!m_ok || !m_section.has(key16))
            return;
        const QString v = m_section.value(key16).toLower();
        if (v == QLatin1String("yes") || v == QLatin1String("true") || v == QLatin1String("1"))
            *out = true;
        else if (v == QLatin1String("no") || v == QLatin1String("false") || v == QLatin1String("0"))
            *out = false;
        else
            fail(key16, QStringLiteral("yes or no"));
    }

    void bytes(const char *key, QByteArray *out)
    {
        const QString key16 = QLatin1String(key);
        if (!m_ok || !m_section.has(key16))
            return;
        if (!parseHex(m_section.value(key16), out))
            fail(key16, QStringLiteral("hexadecimal bytes"));
    }

    // Reads a list such as "0x10*3, 5": type 16 gets a count of 3 and type 5 gets -1, for no
    // limit. A type named again takes the later count. A written count must be from 1 to 1000000,
    // since 0 would mean a fault that is spent from the start.
    void messageTypes(const char *key, MessageFault *out)
    {
        const QString key16 = QLatin1String(key);
        if (!m_ok || !m_section.has(key16))
            return;
        for (const QString &part : m_section.value(key16).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList typeAndCount = part.trimmed().split(QLatin1Char('*'));
            quint64 type = 0;
            quint64 count = 0;
            if (typeAndCount.size() > 2 || !parseNumber(typeAndCount.at(0), &type) || type > 0xFFFF ||
                (typeAndCount.size() == 2 &&
                 (!parseNumber(typeAndCount.at(1), &count) || count == 0 || count > 1000000))) {
                fail(key16, QStringLiteral("message types, each optionally *count"));
                return;
            }
            out->remaining[static_cast<quint16>(type)] = typeAndCount.size() == 2 ? static_cast<int>(count) : -1;
        }
    }

    // Hexadecimal with a 0x prefix, otherwise decimal: "0x1F" is 31, and "010" is ten, not eight.
    // The result must be checked before the value is used, as a failed conversion leaves 0 there.
    static bool parseNumber(const QString &text, quint64 *value)
    {
        bool ok = false;
        const QString t = text.trimmed();
        if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            *value = t.mid(2).toULongLong(&ok, 16);
        else
            *value = t.toULongLong(&ok, 10);
        return ok;
    }

    // Blanks may stand anywhere, so "1 23 4" is the two bytes 12 and 34. The digits are checked
    // before the conversion because fromHex skips characters it does not know instead of failing.
    // An empty text succeeds with no bytes.
    static bool parseHex(const QString &text, QByteArray *out)
    {
        QString digits = text;
        digits.remove(QLatin1Char(' '));
        if (digits.size() % 2 != 0)
            return false;
        for (QChar c : digits)
            if (!isxdigit(c.toLatin1()))
                return false;
        *out = QByteArray::fromHex(digits.toLatin1());
        return true;
    }

    // The line of the key that counts (the first of its name), or of the one given.
    void fail(const QString &key, const QString &expected, int line = 0)
    {
        // Runs only when no line was given. Stopping at the first match agrees with
        // IniSection::value, so the line named is the one whose value was read.
        for (int e = 0; line == 0 && e < m_section.entries.size(); ++e)
            if (m_section.entries.at(e).first == key)
                line = m_section.entryLines.at(e);
        // Later failures leave the message alone, so the first one is what the user sees.
        if (m_ok)
            *m_error = QStringLiteral("line %1: [%2] %3: expected %4")
                           .arg(QString::number(line), m_section.name, key, expected);
        m_ok = false;
    }

private:
    const IniSection &m_section;
    QString *m_error;
    bool m_ok = true;
};

// Turns \n into a line feed and \t into a tab; a backslash before any other character gives that
// character, so two of them give one. A lone backslash at the end stays. The text goes through
// Latin-1, one byte a character, so characters beyond that set are not kept.
QByteArray unescape(const QString &text)
{
    QByteArray out;
    const QByteArray in = text.toLatin1();
    for (int i = 0; i < in.size(); ++i) {
        if (in.at(i) == '\\' && i + 1 < in.size()) {
            const char next = in.at(++i);
            out.append(next == 'n' ? '\n' : next == 't' ? '\t' : next);
        } else {
            out.append(in.at(i));
        }
    }
    return out;
}

// The largest file a size: line makes.
constexpr quint64 maxSizeEntry = 16 * 1024 * 1024;

// Makes the data of one [files] value. A folder gets a null array and a file a non-null one even
// when it is empty, the same distinction KitFileSystem::entries() makes. False covers an unknown
// form as well as a bad value, and fromText works out the wording.
bool readFileEntry(const QString &setup, QByteArray *data)
{
    if (setup == QLatin1String("dir")) {
        *data = QByteArray();
        return true;
    }
    if (setup.startsWith(QLatin1String("text:"))) {
        *data = unescape(setup.mid(5));
        // Unescaping an empty text gives a null array, which would turn the file "text:" into a
        // folder.
        if (data->isNull())
            *data = QByteArray("");
        return true;
    }
    if (setup.startsWith(QLatin1String("hex:"))) {
        if (!Reader::parseHex(setup.mid(4), data))
            return false;
        if (data->isNull())
            *data = QByteArray("");
        return true;
    }
    if (setup.startsWith(QLatin1String("size:"))) {
        quint64 size = 0;
        // The limit is checked before the array is made, so a huge number costs no memory, and the
        // cast to int fits.
        if (!Reader::parseNumber(setup.mid(5), &size) || size > maxSizeEntry)
            return false;
        *data = QByteArray(static_cast<int>(size), '\xab');
        if (data->isNull())
            *data = QByteArray("");
        return true;
    }
    return false;
}

// The probe's configuration memory from its addressing keys.
QByteArray configFor(quint8 usbAddress, bool serialAddressing)
{
    // Bytes not set here stay 0xff, including the second one when serial addressing is off.
    QByteArray config(64, '\xff');
    config[0] = static_cast<char>(usbAddress);
    config[1] = static_cast<char>(serialAddressing ? 1 : 0xff);
    return config;
}

// Appends one probe for each count of a [probe] section. Nothing is appended until all its values
// have passed, so a failed section adds no probes.
bool readProbe(const IniSection &section, bool first, QVector<ProbeSetup> *probes, QString *error)
{
    Reader r(section, error);
    ProbeSetup probe;
    quint32 serial = 0;
    quint8 usbAddress = 0;
    bool serialAddressing = false;
    quint32 count = 1;
    r.number("serial", &serial);
    r.number("usb_address", &usbAddress, 3);
    r.boolean("serial_addressing", &serialAddressing);
    r.boolean("invalid_serial", &probe.invalidSerial);
    r.number("count", &count, Scenario::maxProbes);
    // Built from the addressing keys first; the raw bytes of a config key are laid over it further
    // down and win where they overlap.
    probe.configMemory = configFor(usbAddress, serialAddressing);
    QByteArray config;
    r.bytes("config", &config);
    if (!r.ok())
        return false;
    // The probes of all sections are bounded before any is made.
    if (quint64(probes->size()) + count > quint64(Scenario::maxProbes)) {
        // Names the line of the first count key, or the section header when the count was left at
        // 1. Reader::fail is not used because its message has the form of an expected value.
        int line = section.line;
        for (int e = 0; e < section.entries.size(); ++e)
            if (section.entries.at(e).first == QLatin1String("count")) {
                line = section.entryLines.at(e);
                break;
            }
        *error = QStringLiteral("line %1: [probe] more than %2 probes in all")
                     .arg(QString::number(line), QString::number(Scenario::maxProbes));
        return false;
    }
    // The last serial number is serial + count - 1, worked out in 64 bits so that it cannot wrap:
    // 4294967295 with a count of 2 gives 4294967296 and is refused.
    if (quint64(serial) + count - 1 > 0xFFFFFFFFu) {
        r.fail(QStringLiteral("count"), QStringLiteral("serial numbers up to 4294967295"));
        return false;
    }
    // Both lengths are cut to 64, so the memory keeps its size. A config of two bytes replaces the
    // first two and leaves the other 62 as they were.
    if (!config.isEmpty())
        probe.configMemory.replace(0, qMin(config.size(), probe.configMemory.size()), config.left(64));
    // Without an attached key, the probes of the first section are on the kit and those of later
    // sections on nothing. All copies made by one count share the setting.
    probe.attached = first ? ProbeSetup::Attached::Kit : ProbeSetup::Attached::None;
    if (section.has(QStringLiteral("attached"))) {
        const QString attached = section.value(QStringLiteral("attached"));
        if (attached == QLatin1String("kit"))
            probe.attached = ProbeSetup::Attached::Kit;
        else if (attached == QLatin1String("target"))
            probe.attached = ProbeSetup::Attached::Target;
        else if (attached == QLatin1String("none"))
            probe.attached = ProbeSetup::Attached::None;
        else {
            r.fail(QStringLiteral("attached"), QStringLiteral("kit, target or none"));
            return false;
        }
    }
    // Has to come after the attachment is settled, because the default text depends on it. A
    // firmware key with an empty value is kept as an empty text.
    if (section.has(QStringLiteral("firmware")))
        probe.firmware = section.value(QStringLiteral("firmware"));
    else if (probe.attached == ProbeSetup::Attached::Kit)
        probe.firmware = QStringLiteral("Vorsande UVK32 Kit J-Link V1 compiled Mar  3 2010 11:02:35");
    else
        probe.firmware = QStringLiteral("J-Link V8 compiled Dec  1 2009 11:42:48");
    for (quint32 i = 0; i < count; ++i) {
        ProbeSetup copy = probe;
        // Copies differ in their serial number alone: serial 100 with a count of 3 makes 100, 101
        // and 102.
        copy.serialNumber = serial + i;
        probes->append(copy);
    }
    return true;
}

// Changes only what the section names, so a second [kit] section adds to the first. A bad mode
// does not return at once: the reader then skips its remaining keys and the result at the end is
// false.
bool readKit(const IniSection &section, KitSetup *kit, QString *error)
{
    Reader r(section, error);
    if (section.has(QStringLiteral("mode"))) {
        const QString mode = section.value(QStringLiteral("mode"));
        if (mode == QLatin1String("bootmonitor"))
            kit->bootMonitor = true;
        else if (mode == QLatin1String("application"))
            kit->bootMonitor = false;
        else
            r.fail(QStringLiteral("mode"), QStringLiteral("application or bootmonitor"));
    }
    r.number("hardware_version", &kit->items[0]);
    r.number("firmware_version", &kit->items[1]);
    r.number("firmware_build", &kit->items[2]);
    r.number("fpga_version", &kit->items[3]);
    r.number("item4", &kit->items[4]);
    r.number("item5", &kit->items[5]);
    r.optionalNumber("max_message_size", &kit->maxMessageSize);
    r.optionalNumber("board_id", &kit->boardId);
    r.optionalNumber("debug_mode", &kit->debugMode);
    r.optionalNumber("variant", &kit->variant);
    r.optionalNumber("board_revision", &kit->boardRevision);
    r.optionalNumber("board_serial", &kit->boardSerial);
    r.number("word", &kit->word);
    r.number("restart_ms", &kit->restartMs, 3600000);
    // Bounded by the same figure as the data of all [files] lines. The files are compared with
    // this capacity in fromText, once all sections are read, because this section may come after
    // them.
    r.number("fs_capacity", &kit->fsCapacity, maxKitFileBytes);
    r.boolean("dot_entries", &kit->dotEntries);
    if (section.has(QStringLiteral("aux")))
        kit->aux = unescape(section.value(QStringLiteral("aux")));
    return r.ok();
}

// Fills in the target's settings, then has the simulated target judge them together, so a
// combination that cannot be shown is reported here with the section's line.
bool readTarget(const IniSection &section, TargetSetup *target, QString *error)
{
    Reader r(section, error);
    r.number("family", &target->family);
    r.number("part_number", &target->partNumber);
    r.number("production_revision", &target->productionRevision);
    r.number("flash_kb", &target->flashKb, 65535);
    r.number("sram_kb", &target->sramKb, 65535);
    r.number("unique", &target->unique);
    r.optionalNumber("size_word", &target->sizeWord);
    // Both parts start from the current ID words, so a missing key writes the same bits back and
    // changes nothing.
    quint32 major = target->pid[0] & 0x3F;
    quint32 minor = ((target->pid[3] >> 4) & 0x0F) | (target->pid[2] & 0xF0);
    r.number("revision_major", &major, 0x3F);
    r.number("revision_minor", &minor, 0xFF);
    // The major number takes the low six bits of pid0. The minor one is split: its high half goes
    // to bits 4 to 7 of pid2 and its low half to the same bits of pid3, so 0x35 puts 0x30 in one
    // and 0x50 in the other. Other bits are kept.
    target->pid[0] = (target->pid[0] & ~0x3Fu) | major;
    target->pid[2] = (target->pid[2] & 0x0Fu) | (minor & 0xF0);
    target->pid[3] = (target->pid[3] & 0x0Fu) | ((minor & 0x0F) << 4);
    // Read after the revision keys, so a whole word given here replaces the bits they set.
    r.number("pid0", &target->pid[0]);
    r.number("pid1", &target->pid[1]);
    r.number("pid2", &target->pid[2]);
    r.number("pid3", &target->pid[3]);
    r.number("instructions_per_probe_call", &target->instructionsPerProbeCall, 100000000);
    r.number("ticks_per_probe_call", &target->ticksPerProbeCall, 100000000);
    r.number("page_erase_ticks", &target->pageEraseTicks, 100000000);
    r.number("word_write_ticks", &target->wordWriteTicks, 100000000);
    r.boolean("debug_locked", &target->debugLocked);
    if (section.has(QStringLiteral("watchdog"))) {
        const QString watchdog = section.value(QStringLiteral("watchdog"));
        if (watchdog == QLatin1String("off"))
            target->watchdog = TargetSetup::Watchdog::Off;
        else if (watchdog == QLatin1String("on"))
            target->watchdog = TargetSetup::Watchdog::On;
        else if (watchdog == QLatin1String("locked"))
            target->watchdog = TargetSetup::Watchdog::Locked;
        else
            r.fail(QStringLiteral("watchdog"), QStringLiteral("off, on or locked"));
    }
    r.number("ram_powerdown", &target->ramPowerDown, 7);
    r.boolean("nor_flash", &target->norFlash);
    r.number("nor_kb", &target->norKb, 65536);
    r.number("board_number", &target->boardNumber);
    r.number("tft_control", &target->tftControl);
    r.number("tft_frame_base", &target->tftFrameBase);
    r.number("tft_stride", &target->tftStride);
    r.number("tft_size", &target->tftSize);
    if (!r.ok())
        return false;
    // Only reached with values in range, since the conversion and the check look at the settings
    // as a whole. Each [target] section is judged with everything earlier ones left in place.
    const QString displayProblem = SimTarget::displayProblem(simTargetConfig(*target));
    if (!displayProblem.isEmpty()) {
        *error = QStringLiteral("line %1: [target] %2").arg(QString::number(section.line), displayProblem);
        return false;
    }
    return true;
}

// Text as the target's ITM writes it to stimulus port 0: one packet (header 0x01) per character.
QByteArray stimulusPackets(const QByteArray &text)
{
    QByteArray packets;
    // Two bytes a character: "Hi" becomes 01 48 01 69.
    packets.reserve(text.size() * 2);
    for (char c : text) {
        packets.append('\x01');
        packets.append(c);
    }
    return packets;
}

// Walks the entries itself instead of asking by key, because text and chunk may be repeated and
// every one counts, where value() would give only the first.
bool readSwo(const IniSection &section, SwoScript *swo, QString *error)
{
    Reader r(section, error);
    r.number("read_ms", &swo->readMs, 3600000);
    for (int e = 0; e < section.entries.size(); ++e) {
        const auto &entry = section.entries.at(e);
        if (entry.first == QLatin1String("text")) {
            // A plain text is due at 0 ms, so it sorts before any chunk with a later time.
            swo->chunks.append({0, stimulusPackets(unescape(entry.second))});
        } else if (entry.first == QLatin1String("chunk")) {
            // The first blank parts the time from the data, so "100 hex:0141" is due at 100 ms
            // with the bytes 01 41. Further blanks before the data are trimmed, and blanks inside
            // it stay.
            const int blank = entry.second.indexOf(QLatin1Char(' '));
            quint64 atMs = 0;
            const QString data = entry.second.mid(blank + 1).trimmed();
            QByteArray bytes;
            const bool isText = data.startsWith(QLatin1String("text:"));
            // The order matters: a missing blank is caught before the time is cut off, and the hex
            // form is parsed only when the data is not text, so the bytes are filled in just the
            // case that uses them. The latest time is 86400000 ms, one day.
            if (blank <= 0 || !Reader::parseNumber(entry.second.left(blank), &atMs) || atMs > 86400000 ||
                !(isText || (data.startsWith(QLatin1String("hex:")) && Reader::parseHex(data.mid(4), &bytes)))) {
                // Passes its own line, because the lookup by name would blame the first chunk of
                // the section.
                r.fail(QStringLiteral("chunk"), QStringLiteral("milliseconds, then text:... or hex:..."),
                       section.entryLines.at(e));
                break;
            }
            // Text is wrapped in stimulus packets, while hex goes in unchanged, so a script can
            // hold any byte stream, even a broken one.
            swo->chunks.append({qint64(atMs), isText ? stimulusPackets(unescape(data.mid(5))) : bytes});
        }
    }
    // A stable sort keeps chunks of the same time in the order of the file. It covers all chunks
    // so far, so those of several [swo] sections end up as one timeline.
    std::stable_sort(swo->chunks.begin(), swo->chunks.end(),
                     [](const SwoScript::Chunk &a, const SwoScript::Chunk &b) { return a.atMs < b.atMs; });
    return r.ok();
}

// Fills in the faults to be simulated. Most keys leave the setting alone when missing, but
// open_error and the three SWO flags are set anew by each [faults] section.
bool readFaults(const IniSection &section, FaultSetup *f, QString *error)
{
    Reader r(section, error);
    f->openError = section.value(QStringLiteral("open_error"));
    r.boolean("select_usb_fails", &f->selectUsbFails);
    r.boolean("select_sn_fails", &f->selectSnFails);
    if (section.has(QStringLiteral("read_mem_fails"))) {
        const QString value = section.value(QStringLiteral("read_mem_fails"));
        // Compared with regard to case, unlike the yes and no of Reader::boolean, since the value
        // may also be a list of addresses.
        if (value == QLatin1String("all") || value == QLatin1String("yes")) {
            f->readMemFailsAll = true;
        } else if (value != QLatin1String("no")) {
            for (const QString &part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                quint64 address = 0;
                if (!Reader::parseNumber(part, &address) || address > 0xFFFFFFFFu) {
                    r.fail(QStringLiteral("read_mem_fails"), QStringLiteral("addresses or all"));
                    return false;
                }
                // Rounded down to the word that holds the address: 0x1003 becomes 0x1000 and
                // 0x1006 becomes 0x1004. Two addresses in one word therefore give duplicates.
                f->readMemFailWords.append(static_cast<quint32>(address) & ~3u);
            }
            // Sorted, so that a read looks its words up instead of walking a list as long as the file.
            std::sort(f->readMemFailWords.begin(), f->readMemFailWords.end());
            // Drops only neighbours that are equal, so it depends on the sort before it.
            f->readMemFailWords.erase(std::unique(f->readMemFailWords.begin(), f->readMemFailWords.end()),
                                      f->readMemFailWords.end());
        }
    }
    r.boolean("write_mem_fails", &f->writeMemFails);
    r.boolean("reset_fails", &f->resetFails);
    r.boolean("halt_fails", &f->haltFails);
    bool allSwo = false;
    r.boolean("swo_fails", &allSwo);
    // The common key sets all three first and the single keys then override it: swo_fails = yes
    // with swo_stop_fails = no leaves start and flush failing.
    f->swoStartFails = f->swoFlushFails = f->swoStopFails = allSwo;
    r.boolean("swo_start_fails", &f->swoStartFails);
    r.boolean("swo_flush_fails", &f->swoFlushFails);
    r.boolean("swo_stop_fails", &f->swoStopFails);
    r.boolean("config_read_fails", &f->configReadFails);
    r.boolean("config_write_fails", &f->configWriteFails);
    r.boolean("com_write_short", &f->comWriteShort);
    r.boolean("open_fails_after_restart", &f->openFailsAfterRestart);
    r.number("short_file_write", &f->shortFileWrite);
    r.messageTypes("nack", &f->nack);
    r.messageTypes("no_reply", &f->noReply);
    r.messageTypes("bad_start", &f->badStart);
    r.messageTypes("bad_checksum", &f->badChecksum);
    r.messageTypes("partial_header", &f->partialHeader);
    r.messageTypes("wrong_ack", &f->wrongAck);
    r.messageTypes("not_ack", &f->notAck);
    r.messageTypes("no_items", &f->noItems);
    r.messageTypes("duplicate_item", &f->duplicateItem);
    r.messageTypes("oversized_item", &f->oversizedItem);
    r.messageTypes("truncate_reply", &f->truncateReply);
    return r.ok();
}

// The keys of each section, as the file spells them; [files] takes paths instead.
const char *const *knownKeys(const QString &section)
{
    static const char *const library[] = {"version", "speed_base", "speed_min_divider", "clock", nullptr};
    static const char *const probe[] = {"serial",   "usb_address", "serial_addressing", "invalid_serial",
                                        "count",    "config",      "attached",          "firmware",
                                        nullptr};
    static const char *const kit[] = {"mode",        "hardware_version", "firmware_version", "firmware_build",
                                      "fpga_version", "item4",           "item5",            "max_message_size",
                                      "board_id",    "debug_mode",       "variant",          "board_revision",
                                      "board_serial", "word",            "restart_ms",       "fs_capacity",
                                      "dot_entries", "aux",              nullptr};
    static const char *const target[] = {"family",
                                         "part_number",
                                         "production_revision",
                                         "flash_kb",
                                         "sram_kb",
                                         "unique",
                                         "size_word",
                                         "revision_major",
                                         "revision_minor",
                                         "pid0",
                                         "pid1",
                                         "pid2",
                                         "pid3",
                                         "instructions_per_probe_call",
                                         "ticks_per_probe_call",
                                         "page_erase_ticks",
                                         "word_write_ticks",
                                         "debug_locked",
                                         "watchdog",
                                         "ram_powerdown",
                                         "nor_flash",
                                         "nor_kb",
                                         "board_number",
                                         "tft_control",
                                         "tft_frame_base",
                                         "tft_stride",
                                         "tft_size",
                                         nullptr};
    static const char *const swo[] = {"text", "chunk", "read_ms", nullptr};
    static const char *const faults[] = {
        "open_error",      "select_usb_fails",  "select_sn_fails",   "read_mem_fails", "write_mem_fails",
        "reset_fails",     "halt_fails",        "swo_fails",         "swo_start_fails", "swo_flush_fails",
        "swo_stop_fails",  "config_read_fails", "config_write_fails", "com_write_short", "open_fails_after_restart",
        "short_file_write", "nack",             "no_reply",          "bad_start",      "bad_checksum",
        "partial_header",  "wrong_ack",         "not_ack",           "no_items",       "duplicate_item",
        "oversized_item",  "truncate_reply",    nullptr};
    static const QMap<QString, const char *const *> keys = {
        {QStringLiteral("library"), library}, {QStringLiteral("probe"), probe}, {QStringLiteral("kit"), kit},
        {QStringLiteral("target"), target},   {QStringLiteral("swo"), swo},     {QStringLiteral("faults"), faults}};
    // Null for [files] and for a section name that is not known, so checkKeys lets both pass;
    // fromText then refuses the unknown one by name.
    return keys.value(section, nullptr);
}

// An unknown key (a typing mistake, a key of another section) would leave its default in place unseen.
bool checkKeys(const IniSection &section, QString *error)
{
    const char *const *keys = knownKeys(section.name);
    if (!keys)
        return true;
    // Looks at every entry, repeats included, and with regard to case, as the lookups do: "Serial"
    // is unknown where "serial" is meant.
    for (int e = 0; e < section.entries.size(); ++e) {
        const QString &key = section.entries.at(e).first;
        bool known = false;
        for (const char *const *k = keys; *k && !known; ++k)
            known = key == QLatin1String(*k);
        if (!known) {
            *error = QStringLiteral("line %1: [%2] %3: unknown key")
                         .arg(QString::number(section.entryLines.at(e)), util::displayText(section.name),
                              util::displayText(key));
            return false;
        }
    }
    return true;
}

// Counts a [files] line against what the kit's file system holds (KitFileRules); false naming the line
// when it breaks a rule.
bool countKitEntry(KitFileRules *rules, const QString &path, bool folder, quint64 size, int line, QString *error)
{
    // Filled only for the two faults where an earlier entry is in the way; it may name a folder
    // further up than the path of this line.
    QString inTheWay;
    const QString at = QString::number(line);
    switch (rules->add(path, folder, size, &inTheWay)) {
    case KitFileRules::Fault::None: return true;
    case KitFileRules::Fault::NotAPath:
        *error = QStringLiteral("line %1: [files] %2: expected a path of names, without empty names, . or ..")
                     .arg(at, util::displayText(path));
        return false;
    case KitFileRules::Fault::TooDeep:
        *error = QStringLiteral("line %1: [files] path more than %2 names deep")
                     .arg(at, QString::number(KitFileSystem::maxPathDepth));
        return false;
    case KitFileRules::Fault::TooLong:
        *error = QStringLiteral("line %1: [files] path longer than %2 characters")
                     .arg(at, QString::number(KitFileSystem::maxPathLength));
        return false;
    case KitFileRules::Fault::TooMany:
        *error = QStringLiteral("line %1: [files] more than %2 files and folders")
                     .arg(at, QString::number(KitFileSystem::maxEntries));
        return false;
    case KitFileRules::Fault::FolderInTheWay:
        *error = QStringLiteral("line %1: [files] %2: %3 is a folder of an earlier line, not a file")
                     .arg(at, util::displayText(path), util::displayText(inTheWay));
        return false;
    case KitFileRules::Fault::FileInTheWay:
        *error = QStringLiteral("line %1: [files] %2: %3 is a file of an earlier line, not a folder")
                     .arg(at, util::displayText(path), util::displayText(inTheWay));
        return false;
    }
    // The cases above cover each named fault, so only a value outside the enumeration gets here,
    // and it counts as a failure.
    return false;
}

} // namespace

// Translates the settings of a scenario into those of the simulated target, without checking them.
// readTarget uses the same translation for its display check, so what is checked is what this
// gives.
SimTargetConfig simTargetConfig(const TargetSetup &t)
{
    SimTargetConfig config;
    config.family = t.family;
    config.partNumber = t.partNumber;
    config.productionRevision = t.productionRevision;
    config.flashKb = quint32(t.flashKb);
    config.ramKb = quint32(t.sramKb);
    config.uniqueId = t.unique;
    config.memorySizesWord = t.sizeWord;
    config.peripheralIds = std::array<uint32_t, 4>{t.pid[0], t.pid[1], t.pid[2], t.pid[3]};
    config.instructionsPerProbeCall = t.instructionsPerProbeCall;
    config.ticksPerProbeCall = t.ticksPerProbeCall;
    config.pageEraseTicks = t.pageEraseTicks;
    config.wordWriteTicks = t.wordWriteTicks;
    // Locked includes enabled: off gives 0, on gives the enable bit, and locked gives the enable
    // and lock bits together.
    config.applicationWatchdogCtrl = t.watchdog == TargetSetup::Watchdog::Off  ? 0u
                                     : t.watchdog == TargetSetup::Watchdog::On ? quint32(WDOG_CTRL_EN)
                                                                               : quint32(WDOG_CTRL_EN | WDOG_CTRL_LOCK);
    config.applicationRamPowerDown = t.ramPowerDown;
    config.norPresent = t.norFlash;
    // readTarget allows at most 65536 KiB, which is 67108864 bytes and fits in 32 bits.
    config.norSizeBytes = t.norKb * 1024;
    config.boardNumber = t.boardNumber;
    config.tftControl = t.tftControl;
    config.tftFrameBase = t.tftFrameBase;
    config.tftStride = t.tftStride;
    config.tftSize = t.tftSize;
    return config;
}

bool Scenario::fromText(const QString &text, Scenario *scenario, QString *error)
{
    Scenario s;
    // Lives outside the callback, as do the file counts below, because they run across all
    // sections of the text.
    bool firstProbe = true;
    quint64 fileBytes = 0;
    KitFileRules kitFiles;
    // One item for each [files] line, in step with the files of the kit, so that one index finds
    // the line, the path and the total in the check after parsing.
    QVector<int> fileLines;
    QVector<quint64> fileTotals; // the kit's bytes of files after each [files] line
    const auto take = [&](const IniSection &section) {
        // Comes before any value is read, so an unknown key is reported even when an earlier line
        // of the section has a bad value.
        if (!checkKeys(section, error))
            return false;
        bool ok = true;
        if (section.name == QLatin1String("library")) {
            Reader r(section, error);
            r.number("version", &s.libraryVersion, 999999);
            r.number("speed_base", &s.speedBase);
            r.number("speed_min_divider", &s.speedMinDivider);
            if (section.has(QStringLiteral("clock"))) {
                const QString clock = section.value(QStringLiteral("clock"));
                if (clock == QLatin1String("real"))
                    s.clock = Scenario::Clock::Real;
                else if (clock == QLatin1String("simulated"))
                    s.clock = Scenario::Clock::Simulated;
                else
                    r.fail(QStringLiteral("clock"), QStringLiteral("simulated or real"));
            }
            ok = r.ok();
        } else if (section.name == QLatin1String("probe")) {
            ok = readProbe(section, firstProbe, &s.probes, error);
            firstProbe = false;
        } else if (section.name == QLatin1String("kit")) {
            ok = readKit(section, &s.kit, error);
        } else if (section.name == QLatin1String("files")) {
            for (int e = 0; e < section.entries.size(); ++e) {
                const auto &entry = section.entries.at(e);
                const int line = section.entryLines.at(e);
                QByteArray data;
                // The result is kept for later rather than acted on, since the path is judged
                // first. Unreadable data may be counted with a wrong size, but such a line is
                // refused right after.
                const bool readable = readFileEntry(entry.second, &data);
                // The path first: a line that is no path is refused as such, whatever its value.
                if (!countKitEntry(&kitFiles, entry.first, entry.second == QLatin1String("dir"), quint64(data.size()),
                                   line, error))
                    return false;
                if (!readable) {
                    quint64 size = 0;
                    // The value has the size: form and is a number, so the limit is the only thing
                    // that can have refused it, and the message can say so.
                    const bool tooLarge = entry.second.startsWith(QLatin1String("size:")) &&
                                          Reader::parseNumber(entry.second.mid(5), &size);
                    *error = QStringLiteral("line %1: [files] %2: %3")
                                 .arg(QString::number(line), util::displayText(entry.first),
                                      tooLarge ? QStringLiteral("size: is at most %1 bytes (16 MiB)").arg(maxSizeEntry)
                                               : QStringLiteral("expected dir, text:, hex: or size:"));
                    return false;
                }
                // A few short lines of size: could otherwise ask for any amount of memory.
                fileBytes += quint64(data.size());
                // This sum counts each line, while the rules count a file named twice once: 100
                // bytes for "\a" and then 40 for "\A" make 140 here but a total of 40 there. The
                // data of both lines is held, so both count towards memory.
                if (fileBytes > maxKitFileBytes) {
                    *error = QStringLiteral("line %1: [files] %2: more than %3 bytes of files in all")
                                 .arg(QString::number(line), util::displayText(entry.first),
                                      QString::number(maxKitFileBytes));
                    return false;
                }
                s.kit.files.append(qMakePair(entry.first, data));
                fileLines.append(line);
                fileTotals.append(kitFiles.bytes());
            }
        } else if (section.name == QLatin1String("target")) {
            ok = readTarget(section, &s.target, error);
        } else if (section.name == QLatin1String("swo")) {
            ok = readSwo(section, &s.swo, error);
        } else if (section.name == QLatin1String("faults")) {
            ok = readFaults(section, &s.faults, error);
        } else {
            *error = QStringLiteral("line %1: unknown section [%2]")
                         .arg(QString::number(section.line), util::displayText(section.name));
            return false;
        }
        return ok;
    };
    // The callback and parseIni both write to the caller's error, and whichever fails first ends
    // the parse, so there is one message.
    if (!parseIni(text, take, error))
        return false;
    // The files must fit the kit's capacity, which a later [kit] section may set: the first line at which
    // they need more is at fault.
    for (int i = 0; i < fileTotals.size(); ++i) {
        // Each running total is checked, not just the last. With totals of 100 and then 40, a
        // capacity of 80 is refused at the first line, although the files end up within it.
        if (fileTotals.at(i) <= quint64(s.kit.fsCapacity))
            continue;
        *error = QStringLiteral("line %1: [files] %2: the files need %3 bytes, more than the kit's file system "
                                "holds (fs_capacity %4)")
                     .arg(QString::number(fileLines.at(i)), util::displayText(s.kit.files.at(i).first),
                          QString::number(fileTotals.at(i)), QString::number(s.kit.fsCapacity));
        return false;
    }
    *scenario = s;
    return true;
}

// Each obstacle sets a reason, and the first one decides. Errors of the file itself and errors of
// its contents are worded apart, but both name the path.
bool Scenario::fromFile(const QString &path, Scenario *scenario, QString *error)
{
    constexpr qint64 maxScenarioSize = 16 * 1024 * 1024;
    const QFileInfo info(path);
    QFile file(path);
    // Only a regular file: a FIFO or a device would block or never end.
    QString reason;
    // The kind and size are asked before the file is opened, since opening a FIFO could already
    // block. A file that does not exist passes these tests and gets its reason from open().
    if (info.isDir())
        reason = QStringLiteral("it is a folder");
    else if (info.exists() && !info.isFile())
        reason = QStringLiteral("it is not a regular file");
    else if (info.size() > maxScenarioSize)
        reason = QStringLiteral("it is larger than 16 MiB");
    else if (!file.open(QIODevice::ReadOnly))
        reason = file.errorString();
    QByteArray bytes;
    if (reason.isEmpty()) {
        // One byte more than allowed is asked for, so a file that grew after its size was checked
        // is noticed, and no more than that is ever held.
        bytes = file.read(maxScenarioSize + 1);
        // A failed read can look like a short or empty file, so the error state is asked before
        // the bytes are used.
        if (file.error() != QFileDevice::NoError)
            reason = file.errorString();
        else if (bytes.size() > maxScenarioSize)
            reason = QStringLiteral("it is larger than 16 MiB");
    }
    if (!reason.isEmpty()) {
        *error = QStringLiteral("cannot read the scenario file %1: %2").arg(path, reason);
        return false;
    }
    QString text;
    QString message;
    // The text is parsed only if it was decoded. Either step leaves its message without the path,
    // which is put in front here.
    if (!decodeText(bytes, &text, &message) || !fromText(text, scenario, &message)) {
        *error = QStringLiteral("%1: %2").arg(path, message);
        return false;
    }
    return true;
}

bool Scenario::decodeText(const QByteArray &bytes, QString *text, QString *error)
{
    // A UTF-8 byte order mark, as some editors write one, is no part of the text.
    const int bom = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    const auto decode = [utf8](const char *data, int size, QString *decoded) {
        // A fresh state for every call, so nothing carries over from one line to the next. The
        // flag stops the codec from treating a byte order mark specially, as the one at the start
        // is skipped by hand.
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        *decoded = utf8->toUnicode(data, size, &state);
        // Besides invalid bytes, a character cut off at the end counts as bad. A NUL is valid
        // UTF-8, so the codec would let it through and it is searched for separately.
        return state.invalidChars == 0 && state.remainingChars == 0 && !std::memchr(data, 0, size_t(size));
    };
    if (decode(bytes.constData() + bom, bytes.size() - bom, text))
        return true;
    // A byte that cannot be text: found again line by line, to name its line.
    *error = QStringLiteral("bytes that are not UTF-8 text");
    // Lines can be cut at the byte level because line feed and carriage return bytes do not occur
    // inside a longer UTF-8 character. The general message set before stands if no single line
    // turns out bad.
    forEachLine(bytes, [&](int start, int end, int number) {
        // Moves only the start of the first line, past the byte order mark; later lines start
        // beyond it.
        start = qMax(start, bom);
        QString line;
        if (decode(bytes.constData() + start, end - start, &line))
            return true;
        *error = std::memchr(bytes.constData() + start, 0, size_t(end - start))
                     ? QStringLiteral("line %1: a NUL byte, which a scenario's text cannot hold").arg(number)
                     : QStringLiteral("line %1: bytes that are not UTF-8 text").arg(number);
        return false;
    });
    // The failed attempt has already written a partly decoded text, which the caller should not
    // get.
    text->clear();
    return false;
}

} // namespace simkit
