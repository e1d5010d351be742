/*
 * Keeps an expression as text and remembers whether it was made from an int. A text such as "12"
 * is not parsed, so asking it for a number throws.
 */
#include "raduvore/ccode/cvalue.h"

#include "util/exceptions.h"

namespace chip_config {

CValue::CValue(const std::string &text) : util::HasName(text), m_numeric(false), m_numericValue(0) {}

CValue::CValue(int number) : util::HasName(std::to_string(number)), m_numeric(true), m_numericValue(number) {}

CValue::~CValue() = default;

int CValue::getNumericValue() const
{
    if (!m_numeric)
        throw util::IllegalStateException("The CValue " + getName() + " does not have a numeric value");
    return m_numericValue;
}

} // namespace chip_config
