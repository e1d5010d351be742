#include "raduvore/ccode/ccodecontainer.h"

#include "raduvore/ccode/chardcode.h"

namespace chip_config {

void CCodeContainer::add(CCode *child)
{
    children.push_back(child);
    childIndents.push_back(currentIndent);
}

void CCodeContainer::openBlock()
{
    add(new CHardCode("{"));
    ++currentIndent;
}

void CCodeContainer::closeBlock()
{
    --currentIndent;
    add(new CHardCode("}"));
}

void CCodeContainer::printBody(std::ostream &out, int level) const
{
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->print(out, childIndents[i] + level);
}

void CCodeContainer::collectIncludes(std::set<std::string> &names) const
{
    CCode::collectIncludes(names);
    for (const CCode *child : children)
        child->collectIncludes(names);
}

void CCodeContainer::printDefinitions(std::ostream &out) const
{
    for (const CCode *child : children)
        child->printDefinitions(out);
}

} // namespace chip_config
