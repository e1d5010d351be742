/*
 * Builds C access text step by step: a path "p" of depth 1 and a member named "CR" give "p->CR",
 * depth 0 gives "p.CR". Each new path lives on the collector's heap.
 */
#include "raduvore/ccode/caccesspath.h"

#include "util/exceptions.h"
#include "util/hasname.h"

namespace chip_config {

CAccessPath::CAccessPath(const std::string &text, int pointerDepth) : m_text(text), m_pointerDepth(pointerDepth) {}

std::string CAccessPath::memberPrefix() const
{
    switch (m_pointerDepth) {
    case 0: return m_text + ".";
    case 1: return m_text + "->";
    default: throw util::IllegalStateException("Not implemented support for pointerDepth > 1 yet");
    }
}

CAccessPath *CAccessPath::member(const util::HasName *named) const
{
    return new CAccessPath(memberPrefix() + named->getName(), 0);
}

} // namespace chip_config
