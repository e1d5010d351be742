#pragma once

#include <ostream>
#include <string>

namespace util {

// Base of objects with a text form.
class Printable
{
public:
    virtual ~Printable() = default;
    virtual std::string toString() const = 0;
};

std::ostream &operator<<(std::ostream &out, const Printable &p);
std::string operator+(const Printable &p, const std::string &t);
std::string operator+(const std::string &t, const Printable &p);

} // namespace util
