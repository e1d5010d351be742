#include "platform/output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

int standardOutputError = 0;
int standardErrorError = 0;
bool failureReported = false;

int *errorOf(std::FILE *stream)
{
    return stream == stdout ? &standardOutputError : stream == stderr ? &standardErrorError : nullptr;
}

// Keeps the first failure: once the C library has dropped the data of a failed write, later flushes succeed.
int note(std::FILE *stream, bool ok, int error)
{
    int *kept = errorOf(stream);
    if (ok && !std::ferror(stream))
        return kept ? *kept : 0;
    if (error == 0)
        error = EIO;
    if (!kept)
        return error;
    if (*kept == 0)
        *kept = error;
    return *kept;
}

} // namespace

void keepStandardStreamsApart()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Read-only: a write to it fails with EBADF. A path-only descriptor of the root serves where /dev/null
        // cannot be opened; it can neither be read nor written.
        int standIn = ::open("/dev/null", O_RDONLY | O_NOCTTY);
        if (standIn < 0)
            standIn = ::open("/", O_PATH | O_DIRECTORY);
        if (standIn < 0) {
            // Nothing can hold the number: the program must not run with it free.
            std::_Exit(1);
        }
        if (standIn != fd) {
            ::dup2(standIn, fd);
            ::close(standIn);
        }
    }
}

int writeOutput(std::FILE *stream, const char *data, std::size_t size)
{
    errno = 0;
    if (std::fwrite(data, 1, size, stream) != size)
        return note(stream, false, errno);
    return flushOutput(stream);
}

int flushOutput(std::FILE *stream)
{
    errno = 0;
    const bool flushed = std::fflush(stream) == 0;
    return note(stream, flushed, errno);
}

std::string outputFailureLine(const char *program, int error)
{
    return std::string(program) + ": cannot write to standard output: " + std::strerror(error);
}

void reportOutputFailure(const char *program)
{
    if (failureReported)
        return;
    failureReported = true;
    const int error = standardOutputError != 0 ? standardOutputError : EIO;
    std::fprintf(stderr, "%s\n", outputFailureLine(program, error).c_str());
    std::fflush(stderr);
}

bool finishStandardOutput(const char *program)
{
    if (flushOutput(stdout) == 0)
        return true;
    reportOutputFailure(program);
    return false;
}

} // namespace platform
