#pragma once

#include "util/printable.h"

#include <string>

namespace util {

// Base of objects identified by a name; the text form is the name.
class HasName : public Printable
{
public:
    explicit HasName(const std::string &name);
    ~HasName() override;

    std::string toString() const override;
    const std::string &getName() const { return m_name; }

private:
    std::string m_name;
};

// Name order: bytes compared as unsigned values, a proper prefix first.
bool hasNameLessThan(const HasName *a, const HasName *b);

} // namespace util
