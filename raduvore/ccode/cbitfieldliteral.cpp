/*
 * Stores shift, mask and single-bit flag as given; the caller must keep the flag in agreement with
 * the mask.
 */
#include "raduvore/ccode/cbitfieldliteral.h"

namespace chip_config {

CBitFieldLiteral::CBitFieldLiteral(const std::string &name, CRegister *cRegister, const CValue &shift,
                                   const CValue &mask, bool singleBit) :
    CBitField(name, cRegister),
    m_shift(shift), m_mask(mask), m_singleBit(singleBit)
{}

CBitFieldLiteral::~CBitFieldLiteral() = default;

} // namespace chip_config
