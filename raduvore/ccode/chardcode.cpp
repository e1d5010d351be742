/*
 * Prints literal text line by line, apart from two shared nodes that are recognised by address.
 * Both hold the same text, so a copy of either would take the ordinary printLines route.
 */
#include "raduvore/ccode/chardcode.h"

namespace chip_config {

namespace {
// Static storage: never collected, alive for the whole process.
CHardCode newlineInstance{std::string()};
CHardCode emptyInstance{std::string()};
} // namespace

CHardCode *const CHardCode::NEWLINE = &newlineInstance;
CHardCode *const CHardCode::EMPTY = &emptyInstance;

CHardCode::CHardCode(const std::string &hardText) : m_text(hardText) {}

void CHardCode::printBody(std::ostream &out, int level) const
{
    if (this == NEWLINE) {
        printIndent(out, level);
        out << '\n';
        return;
    }
    if (this == EMPTY)
        return;
    printLines(out, m_text, level);
}

} // namespace chip_config
