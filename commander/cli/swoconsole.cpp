/*
 * Runs one SWO capture from target reset to exit code. start() has to succeed before pollSwo() is
 * used, and run() then polls until a poll yields a code. Each poll decodes the raw bytes, writes
 * out the characters found and flushes the bytes the decoder consumed. The marker position and the
 * silence deadline carry over from one poll to the next.
 */
#include "commander/cli/swoconsole.h"

#include "commander/clock/clock.h"
#include "commander/jlink/probelibrary.h"
#include "commander/jlink/swopackets.h"

#include "platform/output.h"

#include <cstdlib>

namespace {

const char EndMarker[] = "ENDSWO";
// sizeof counts the terminating null, so this is 7 - 1 = 6.
constexpr int EndMarkerLength = sizeof EndMarker - 1;
const char SilenceFailure[] = "\r\nreadswo:0:no_ENDSWO_marker:FAIL: No SWO output for one minute. Either "
                              "microcontroller is stuck, or not outputting ENDSWO in the end.\r";

} // namespace

SwoConsole::SwoConsole(std::FILE *out) : m_out(out), m_buffer(BufferSize) {}

bool SwoConsole::writeLine(const char *text) { return write(QByteArray(text) + '\n'); }

bool SwoConsole::write(const QByteArray &bytes)
{
    const int error = platform::writeOutput(m_out, bytes.constData(), size_t(bytes.size()));
    if (error == 0)
        return true;
    std::fprintf(stderr, "%s\n", platform::outputFailureLine("zKCommander", error).c_str());
    return false;
}

std::optional<int> SwoConsole::start(quint32 swoSpeed)
{
    jlink::ProbeLibrary &library = jlink::probeLibrary();
    if (library.reset() != 0) {
        writeLine("Failed to reset device\r");
        return SwoResetFailed;
    }
    jlink::SwoStartInfo info;
    info.sizeOfStruct = sizeof info;
    info.targetInterface = 0; // UART
    info.speed = swoSpeed;
    if (library.swoControl(jlink::SwoStart, &info) != 0) {
        writeLine("Failed to start SWO capture\r");
        return SwoStartFailed;
    }
    if (!writeLine("SWO capture starting\r"))
        return stopSwoCapture(SwoOutputFailed);
    // The target is let run only after the capture has started, so that its first characters are
    // captured too.
    library.go();
    return std::nullopt;
}

std::optional<int> SwoConsole::pollSwo()
{
    jlink::ProbeLibrary &library = jlink::probeLibrary();
    quint32 n = BufferSize;
    library.swoRead(m_buffer.data(), 0, &n);
    // n went in as the buffer's capacity and comes back as the count read; the cap keeps decoding
    // inside m_buffer.
    n = qMin<quint32>(n, BufferSize);

    QByteArray printed;
    bool markerSeen = false;
    quint32 consumed = jlink::decodeSwoPackets(m_buffer.data(), n, [&](quint8 c) {
        printed += char(c);
        m_outputSeen = true;
        // The position outlives the poll, so a marker split over two reads still counts: "END"
        // leaves it at 3 and "SWO" in the next read completes it.
        if (c != quint8(EndMarker[m_markerPosition])) {
            m_markerPosition = 0;
            return true;
        }
        markerSeen = ++m_markerPosition == EndMarkerLength;
        return !markerSeen;
    });
    // Characters that never reached the output fail the run, whatever the target sends after them.
    if (!printed.isEmpty() && !write(printed))
        return stopSwoCapture(SwoOutputFailed);
    if (markerSeen)
        return stopSwoCapture(SwoMarkerSeen);

    if (library.swoControl(jlink::SwoFlush, &consumed) != 0) {
        writeLine("Failed to flush SWO\r");
        return SwoFlushFailed;
    }

    const qint64 now = commander::clock().elapsedMs();
    // m_outputSeen starts out true, so the first poll sets the deadline. Output seen at 5000 ms
    // moves it to 65000; a silent poll at 65000 goes on, one at 65001 ends the run.
    if (m_outputSeen) {
        m_deadlineMs = now + SilenceLimitMs;
        m_outputSeen = false;
    } else if (m_deadlineMs < now) {
        writeLine(SilenceFailure);
        return stopSwoCapture(SwoSilent);
    }
    return std::nullopt;
}

int SwoConsole::stopSwoCapture(int code)
{
    jlink::ProbeLibrary &library = jlink::probeLibrary();
    if (library.swoControl(jlink::SwoStop, nullptr) != 0) {
        writeLine("Failed to stop SWO capture\r");
        return SwoStopFailed;
    }
    library.close();
    return code;
}

int SwoConsole::run(quint32 swoSpeed)
{
    if (const std::optional<int> failed = start(swoSpeed))
        return *failed;
    for (;;) {
        if (const std::optional<int> ended = pollSwo())
            return *ended;
    }
}

void readSwoToStdout(quint32 swoSpeed)
{
    SwoConsole console(stdout);
    const int code = console.run(swoSpeed);
    std::fflush(stdout);
    std::exit(code);
}
