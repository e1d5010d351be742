#pragma once

#include "raduvore/ccode/chardcode.h"

namespace chip_config {

// A call statement that brings the definition of the called function along; whole-file printing
// puts the definition ahead of the body.
class CFunctionCall : public CHardCode
{
public:
    CFunctionCall(const std::string &callText, CCode *definition);

    CCode *m_definition;

    void printDefinitions(std::ostream &out) const override;
};

} // namespace chip_config
