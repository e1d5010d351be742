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
    explicit IOException(const std::string &m, std::string reason = std::string());

    // The system's reason alone (UTF-8, such as "No space left on device"); empty where the message has none.
    const std::string &reason() const { return m_reason; }

private:
    std::string m_reason;
};

// A save whose new files are all in place, but whose last step, making that durable on the disk, failed: the
// program runs on with the new content, which the disk may not keep.
class UnconfirmedSaveException : public IOException
{
public:
    UnconfirmedSaveException(const std::string &m, std::string reason);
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
