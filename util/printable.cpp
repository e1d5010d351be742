/*
 * Streams and concatenates objects through their virtual toString(), so a derived class's override
 * decides the text.
 */
#include "printable.h"

namespace util {

std::ostream &operator<<(std::ostream &out, const Printable &p) { return out << p.toString(); }

std::string operator+(const Printable &p, const std::string &t) { return p.toString() + t; }

std::string operator+(const std::string &t, const Printable &p) { return t + p.toString(); }

} // namespace util
