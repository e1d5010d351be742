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

    CValue getShift() const override { return shift; }
    CValue getMask() const override { return mask; }
    bool isSingleBit() const override { return singleBit; }

private:
    CValue shift;
    CValue mask;
    bool singleBit;
};

} // namespace chip_config
