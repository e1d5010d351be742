#pragma once

#include <exception>
#include <string>

namespace util {

// Base of the error types; the message carries the kind's prefix.
class BaseException : public std::exception
{
public:
    ~BaseException() override;
    const char *what() const noexcept override;

protected:
    explicit BaseException(std::string message);

private:
    std::string m_message;
};

// A file that cannot be opened, read or parsed.
class IOException : public BaseException
{
public:
    explicit IOException(const std::string &m);
};

// An operation the present state does not allow, or a broken invariant.
class IllegalStateException : public BaseException
{
public:
    explicit IllegalStateException(const std::string &m);
};

// An argument outside the operation's domain, above all a failed look-up.
class IllegalArgumentException : public BaseException
{
public:
    explicit IllegalArgumentException(const std::string &m);
};

} // namespace util
