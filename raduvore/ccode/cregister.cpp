#include "raduvore/ccode/cregister.h"

#include "raduvore/ccode/caccesspath.h"
#include "raduvore/ccode/cstruct.h"

namespace chip_config {

CRegister::CRegister(const std::string &name) : util::HasName(name) {}

CRegister::~CRegister() = default;

void CRegister::addBitField(CBitField *bitField) { m_bitFields.push_back(bitField); }

CAccessPath *CRegister::getPath() const
{
    if (!m_parent)
        return new CAccessPath(getName(), 0);
    return m_parent->getPath()->member(this);
}

std::string CRegister::getPathText() const
{
    // The block's path has depth 1, so its members are reached with "->".
    if (!m_parent)
        return getName();
    return m_parent->getName() + "->" + getName();
}

} // namespace chip_config
