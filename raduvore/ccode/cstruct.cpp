/*
 * Collects registers in call order and builds a new depth 1 path on each getPath call; addRegister
 * does not set the register's parent.
 */
#include "raduvore/ccode/cstruct.h"

#include "raduvore/ccode/caccesspath.h"

namespace chip_config {

CStruct::CStruct(const std::string &name) : util::HasName(name) {}

CStruct::~CStruct() = default;

CAccessPath *CStruct::getPath() const { return new CAccessPath(getName(), 1); }

void CStruct::addRegister(CRegister *cRegister) { m_registers.push_back(cRegister); }

} // namespace chip_config
