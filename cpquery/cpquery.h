#pragma once

#include <cstdio>

namespace cpquery {

// One code-page query, as GetACP and GetOEMCP answer it.
using CodePageQuery = unsigned int (*)();

// True when the first argument asks for the OEM code page: it begins with "-oem".
bool wantsOemCodePage(int argc, const char *const *argv);

// Prints the asked code page as "%u\n" to out. Returns the exit code: 0, or 1 when the line could not be
// written (said on standard error with the system's reason).
int run(int argc, const char *const *argv, CodePageQuery ansi, CodePageQuery oem, std::FILE *out);

} // namespace cpquery
