#include "util/exceptions.h"

#include <utility>

namespace util {

BaseException::BaseException(std::string message) : m_message(std::move(message)) {}

BaseException::~BaseException() = default;

const char *BaseException::what() const noexcept { return m_message.c_str(); }

IOException::IOException(const std::string &m) : BaseException("IOException: " + m) {}

IllegalStateException::IllegalStateException(const std::string &m) : BaseException("IllegalStateException: " + m) {}

IllegalArgumentException::IllegalArgumentException(const std::string &m) :
    BaseException("IllegalArgumentException: " + m)
{}

} // namespace util
