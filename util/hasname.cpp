#include "util/hasname.h"

#include <algorithm>
#include <cstring>

namespace util {

HasName::HasName(const std::string &name) : m_name(name) {}

HasName::~HasName() = default;

std::string HasName::toString() const { return m_name; }

bool hasNameLessThan(const HasName *a, const HasName *b)
{
    const std::string &x = a->getName();
    const std::string &y = b->getName();
    const size_t n = std::min(x.size(), y.size());
    // memcmp compares as unsigned char, unlike a signed-char compare of std::string.
    const int c = n ? std::memcmp(x.data(), y.data(), n) : 0;
    if (c != 0)
        return c < 0;
    return x.size() < y.size();
}

} // namespace util
