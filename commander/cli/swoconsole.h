#pragma once
// The "--readswo" console: resets the target, captures its SWO output in UART mode and copies the
// characters it writes to stimulus port 0 until it writes "ENDSWO" or stays silent for a minute. Meant
// for automated test runs, so the process ends with an exit code that tells how the run went.

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <optional>
#include <vector>

// Exit codes of the console.
enum SwoExitCode : int {
    SwoMarkerSeen = 0,
    SwoResetFailed = -2,
    SwoStartFailed = -3,
    SwoFlushFailed = -11,
    SwoSilent = -12,
    SwoStopFailed = -20,
    SwoOutputFailed = 1, // what arrived could not be written (said on standard error with the reason)
};

class SwoConsole
{
public:
    static constexpr int BufferSize = 65536;
    static constexpr qint64 SilenceLimitMs = 60000;

    // Writes the target's characters and the console's lines to `out`.
    explicit SwoConsole(std::FILE *out = stdout);

    // Resets the target, starts the capture at the SWO speed in Hz and lets the target run; the exit
    // code when that failed.
    std::optional<int> start(quint32 swoSpeed);
    // One read, decode and flush; the exit code once the capture has ended.
    std::optional<int> pollSwo();
    // Stops the capture and closes the probe; SwoStopFailed when the stop failed, else `code`.
    int stopSwoCapture(int code);
    // start(), then pollSwo() without pause until the capture ends; returns the exit code.
    int run(quint32 swoSpeed);

private:
    // False when the text did not reach the output; the reason is then on standard error.
    bool writeLine(const char *text);
    bool write(const QByteArray &bytes);

    std::FILE *m_out;
    std::vector<quint8> m_buffer;
    int m_markerPosition = 0;
    bool m_outputSeen = true;
    qint64 m_deadlineMs = 0;
};

// Runs the console on standard output and ends the process with its exit code; never returns.
[[noreturn]] void readSwoToStdout(quint32 swoSpeed);
