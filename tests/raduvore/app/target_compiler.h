#pragma once

// The target compiler's syntax check of generated C text, against the hand-written stand-in
// headers in stubs/.

#include <QStringList>

#include <string>
#include <vector>

namespace target_compiler {

struct Run
{
    // -1 when the compiler did not finish.
    int exitCode;
    std::string output;
};

// Whether arm-none-eabi-gcc was found when the tests were configured.
bool available();

// The folder of the stand-in headers.
QString stubFolder();

// The flags of every check: C99, Cortex-M3, all warnings as errors, the stub folder first.
QStringList flags();

// One compiler run per argument list (sources and further -I folders), a few at a time.
std::vector<Run> check(const std::vector<QStringList> &argumentLists);

} // namespace target_compiler

#define SKIP_WITHOUT_TARGET_COMPILER() \
    if (!target_compiler::available()) \
    GTEST_SKIP() << "arm-none-eabi-gcc is not installed"
