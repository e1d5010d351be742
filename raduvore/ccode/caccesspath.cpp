#include "raduvore/ccode/caccesspath.h"

#include "util/exceptions.h"
#include "util/hasname.h"

namespace chip_config {

CAccessPath::CAccessPath(const std::string &text, int pointerDepth) : text(text), pointerDepth(pointerDepth) {}

std::string CAccessPath::memberPrefix() const
{
    switch (pointerDepth) {
    case 0: return text + ".";
    case 1: return text + "->";
    default: throw util::IllegalStateException("Not implemented support for pointerDepth > 1 yet");
    }
}

CAccessPath *CAccessPath::member(const util::HasName *named) const
{
    return new CAccessPath(memberPrefix() + named->getName(), 0);
}

} // namespace chip_config
