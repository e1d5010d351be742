#include "cpquery/cpquery.h"

#include "platform/output.h"

#include <cstring>

namespace cpquery {

bool wantsOemCodePage(int argc, const char *const *argv)
{
    // argv[0] is the program; with argc below 2 there is no first argument (argc may even be 0).
    return argc >= 2 && argv[1] && std::strncmp(argv[1], "-oem", 4) == 0;
}

int run(int argc, const char *const *argv, CodePageQuery ansi, CodePageQuery oem, std::FILE *out)
{
    const unsigned int codePage = wantsOemCodePage(argc, argv) ? oem() : ansi();
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%u\n", codePage);
    // A number that never reached its reader is no answer.
    if (const int error = platform::writeOutput(out, text, std::size_t(length))) {
        std::fprintf(stderr, "%s\n", platform::outputFailureLine("cpquery", error).c_str());
        return 1;
    }
    return 0;
}

} // namespace cpquery
