#pragma once

#include <gc/gc_cpp.h>

#include <string>

namespace util {
class HasName;
}

namespace chip_config {

// The C access expression of a register block or register; depth 0 names an object, 1 a pointer.
class CAccessPath : public gc_cleanup
{
public:
    CAccessPath(const std::string &text, int pointerDepth);

    const std::string &getText() const { return m_text; }
    int getPointerDepth() const { return m_pointerDepth; }

    // text + "." or text + "->"; throws IllegalStateException for other depths.
    std::string memberPrefix() const;
    // The path of a named member reached through this one, depth 0.
    CAccessPath *member(const util::HasName *named) const;

private:
    std::string m_text;
    int m_pointerDepth;
};

} // namespace chip_config
