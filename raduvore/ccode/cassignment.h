#pragma once

#include "raduvore/ccode/ccode.h"
#include "raduvore/ccode/cvalue.h"

namespace chip_config {

class CBitField;

// Writes one value into one bit field of a register: "|=" for single-bit fields, otherwise a
// read-modify-write that clears the field's mask first; a plain value is shifted into position.
class CAssignment : public CCode
{
public:
    CAssignment(CBitField *bitField, const CValue &value, bool valueIsShifted, const std::string &comment);

    void printBody(std::ostream &out, int level) const override;

private:
    CBitField *m_bitField;
    CValue m_value;
    bool m_valueIsShifted;
};

} // namespace chip_config
