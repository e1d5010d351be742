#pragma once

#include "util/hasname.h"

#include <string>

namespace chip_config {

// A C expression standing for a value: a define name or the decimal text of a number.
// A plain value type, copied wherever it is kept.
class CValue : public util::HasName
{
public:
    explicit CValue(const std::string &text);
    explicit CValue(int number);
    CValue(const CValue &) = default;
    CValue &operator=(const CValue &) = default;
    ~CValue() override;

    bool hasNumericValue() const { return m_numeric; }
    // Throws IllegalStateException for a value made from a text.
    int getNumericValue() const;

private:
    bool m_numeric;
    int m_numericValue;
};

} // namespace chip_config
