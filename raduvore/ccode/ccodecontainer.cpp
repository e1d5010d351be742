/*
 * Keeps child nodes in the order they were added and passes printing, includes and definitions on
 * to them. Each child's indent is recorded at the moment it is added, in a list parallel to the
 * children.
 */
#include "raduvore/ccode/ccodecontainer.h"

#include "raduvore/ccode/chardcode.h"

namespace chip_config {

void CCodeContainer::add(CCode *child)
{
    m_children.push_back(child);
    m_childIndents.push_back(m_currentIndent);
}

void CCodeContainer::openBlock()
{
    add(new CHardCode("{"));
    ++m_currentIndent;
}

void CCodeContainer::closeBlock()
{
    // Lowered before the brace is added, so "}" lines up with its "{": a block opened at indent 0
    // has its contents at 1.
    --m_currentIndent;
    add(new CHardCode("}"));
}

void CCodeContainer::printBody(std::ostream &out, int level) const
{
    for (std::size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->print(out, m_childIndents[i] + level);
}

void CCodeContainer::collectIncludes(std::set<std::string> &names) const
{
    CCode::collectIncludes(names);
    for (const CCode *child : m_children)
        child->collectIncludes(names);
}

void CCodeContainer::printDefinitions(std::ostream &out) const
{
    for (const CCode *child : m_children)
        child->printDefinitions(out);
}

} // namespace chip_config
