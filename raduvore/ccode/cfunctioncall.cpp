/*
 * Keeps the definition node beside the call text and prints it at level 0 when definitions are
 * asked for.
 */
#include "raduvore/ccode/cfunctioncall.h"

namespace chip_config {

CFunctionCall::CFunctionCall(const std::string &callText, CCode *definitionCode) :
    CHardCode(callText), m_definition(definitionCode)
{}

void CFunctionCall::printDefinitions(std::ostream &out) const { m_definition->print(out, 0); }

} // namespace chip_config
