#pragma once

#include "raduvore/ccode/cvalue.h"
#include "util/hasname.h"

#include <gc/gc_cpp.h>

#include <string>

namespace chip_config {

class CRegister;

// A field of bits in a register; the name identifies it and is never printed.
class CBitField : public gc, public util::HasName
{
public:
    ~CBitField() override;

    CRegister *getRegister() const { return m_cRegister; }
    virtual CValue getShift() const = 0;
    virtual CValue getMask() const = 0;
    virtual bool isSingleBit() const = 0;

protected:
    CBitField(const std::string &name, CRegister *cRegister);

private:
    CRegister *m_cRegister;
};

} // namespace chip_config
