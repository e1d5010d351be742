#pragma once

#include "util/gclist.h"
#include "util/hasname.h"

#include <gc/gc_cpp.h>

#include <string>

namespace chip_config {

class CAccessPath;
class CBitField;
class CStruct;

// One hardware register: a member of its block, or, without block, its own access text.
class CRegister : public gc, public util::HasName
{
public:
    explicit CRegister(const std::string &name);
    ~CRegister() override;

    void setParent(CStruct *parent) { this->m_parent = parent; }
    CStruct *getParent() const { return m_parent; }
    void addBitField(CBitField *bitField);
    const util::GcList<CBitField> &getBitFields() const { return m_bitFields; }

    // A new path: block name + "->" + name with a parent, else the name; depth 0.
    CAccessPath *getPath() const;
    // The text of getPath() without making the path object.
    std::string getPathText() const;

private:
    util::GcList<CBitField> m_bitFields;
    CStruct *m_parent = nullptr;
};

} // namespace chip_config
