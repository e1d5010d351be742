#include "raduvore/ccode/cassignment.h"

#include "raduvore/ccode/cbitfield.h"
#include "raduvore/ccode/cregister.h"

namespace chip_config {

CAssignment::CAssignment(CBitField *bitField, const CValue &value, bool valueIsShifted, const std::string &comment) :
    bitField(bitField), value(value), valueIsShifted(valueIsShifted)
{
    this->comment = comment;
}

void CAssignment::printBody(std::ostream &out, int level) const
{
    printIndent(out, level);
    const std::string reg = bitField->getRegister()->getPathText();
    const std::string shifted =
        valueIsShifted ? value.getName() : "(" + value.getName() + " << " + bitField->getShift().getName() + ")";
    if (bitField->isSingleBit())
        out << reg << " |= " << shifted << ";";
    else
        out << reg << " = (" << reg << " & ~" << bitField->getMask().getName() << ") | " << shifted << ";";
    out << '\n';
}

} // namespace chip_config
