#pragma once

#include "raduvore/ccode/ccode.h"

namespace chip_config {

// Literal C lines.
class CHardCode : public CCode
{
public:
    explicit CHardCode(const std::string &text);

    std::string m_text;

    // Shared nodes told apart by address: one empty line, and nothing at all.
    static CHardCode *const NEWLINE;
    static CHardCode *const EMPTY;

    void printBody(std::ostream &out, int level) const override;
};

} // namespace chip_config
