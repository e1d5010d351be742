#pragma once

#include "raduvore/ccode/cbitfield.h"
#include "raduvore/ccode/cvalue.h"

#include <string>

namespace chip_config {

// A bit field whose position and mask are given as C expressions.
class CBitFieldLiteral : public CBitField
{
public:
    CBitFieldLiteral(const std::string &name, CRegister *cRegister, const CValue &shift, const CValue &mask,
                     bool singleBit);
    ~CBitFieldLiteral() override;

    CValue getShift() const override { return m_shift; }
    CValue getMask() const override { return m_mask; }
    bool isSingleBit() const override { return m_singleBit; }

private:
    CValue m_shift;
    CValue m_mask;
    bool m_singleBit;
};

} // namespace chip_config
