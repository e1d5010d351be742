#pragma once

#include "raduvore/ccode/ccode.h"
#include "util/gclist.h"

namespace chip_config {

// An ordered, indented list of child nodes; openBlock/closeBlock add braces and shift the children between them.
class CCodeContainer : public CCode
{
public:
    CCodeContainer() = default;

    int m_currentIndent = 0;
    util::GcList<CCode> m_children;
    std::vector<int> m_childIndents;

    void add(CCode *child);
    void openBlock();
    void closeBlock();

    void printBody(std::ostream &out, int level) const override;
    void collectIncludes(std::set<std::string> &names) const override;
    void printDefinitions(std::ostream &out) const override;
};

} // namespace chip_config
