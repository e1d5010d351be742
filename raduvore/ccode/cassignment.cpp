/*
 * Prints a single C statement that stores a value in a register's bit field, taking the register
 * path, shift and mask from the field.
 */
#include "raduvore/ccode/cassignment.h"

#include "raduvore/ccode/cbitfield.h"
#include "raduvore/ccode/cregister.h"

namespace chip_config {

CAssignment::CAssignment(CBitField *bitField, const CValue &value, bool valueIsShifted,
                         const std::string &commentText) :
    m_bitField(bitField),
    m_value(value), m_valueIsShifted(valueIsShifted)
{
    m_comment = commentText;
}

void CAssignment::printBody(std::ostream &out, int level) const
{
    printIndent(out, level);
    const std::string reg = m_bitField->getRegister()->getPathText();
    const std::string shifted = m_valueIsShifted
                                    ? m_value.getName()
                                    : "(" + m_value.getName() + " << " + m_bitField->getShift().getName() + ")";
    // For register R, mask M and shifted value V this prints "R = (R & ~M) | V;". The single-bit
    // form "R |= V;" can set the bit but not clear it.
    if (m_bitField->isSingleBit())
        out << reg << " |= " << shifted << ";";
    else
        out << reg << " = (" << reg << " & ~" << m_bitField->getMask().getName() << ") | " << shifted << ";";
    out << '\n';
}

} // namespace chip_config
