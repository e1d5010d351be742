#include "raduvore/ccode/cvalue.h"

#include "util/exceptions.h"

namespace chip_config {

CValue::CValue(const std::string &text) : util::HasName(text), numeric(false), numericValue(0) {}

CValue::CValue(int number) : util::HasName(std::to_string(number)), numeric(true), numericValue(number) {}

CValue::~CValue() = default;

int CValue::getNumericValue() const
{
    if (!numeric)
        throw util::IllegalStateException("The CValue " + getName() + " does not have a numeric value");
    return numericValue;
}

} // namespace chip_config
