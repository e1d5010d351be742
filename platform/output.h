#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

// Called first in every program's main, before anything opens a file: each of the standard descriptors 0, 1
// and 2 that was closed at start gets a stand-in that cannot be written (/dev/null for reading), so no file
// the program opens later becomes one of them, and every write to a closed stream fails with EBADF
// ("Bad file descriptor") as it would have had the stream stayed closed.
void keepStandardStreamsApart();

// Standard output that cannot be written (a full disk, a closed pipe, /dev/full) fails a console program:
// these write through the C library's streams and keep the system's reason of the first failure on a stream.

// Writes `size` bytes to `stream` and flushes it. 0 when they reached it, else the system's error number
// (of the first failure seen on standard output or standard error).
int writeOutput(std::FILE *stream, const char *data, std::size_t size);

// Flushes `stream`. 0 when everything written to it so far reached it, else the error number as above.
int flushOutput(std::FILE *stream);

// Writes "<program>: cannot write to standard output: <reason>" to standard error, once per process.
void reportOutputFailure(const char *program);

// The end of a console program's standard output: flushes it and, when it or an earlier write failed,
// reports that as reportOutputFailure does. False then.
bool finishStandardOutput(const char *program);

// The line reportOutputFailure writes, without its line end.
std::string outputFailureLine(const char *program, int error);

} // namespace platform
