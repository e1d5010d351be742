#pragma once

#include "util/gclist.h"
#include "util/hasname.h"

#include <gc/gc_cpp.h>

#include <string>

namespace chip_config {

class CAccessPath;
class CRegister;

// A register block reached through a C pointer expression (its name).
class CStruct : public gc, public util::HasName
{
public:
    explicit CStruct(const std::string &name);
    ~CStruct() override;

    CAccessPath *getPath() const;
    void addRegister(CRegister *cRegister);
    const util::GcList<CRegister> &getRegisters() const { return m_registers; }

private:
    util::GcList<CRegister> m_registers;
};

} // namespace chip_config
