/*
 * Builds each error's full message at construction and stores it in the base class, where what()
 * reads it.
 */
#include "util/exceptions.h"

#include <utility>

namespace util {

BaseException::BaseException(std::string message) : m_message(std::move(message)) {}

BaseException::~BaseException() = default;

// The pointer is valid only while this exception object lives.
const char *BaseException::what() const noexcept { return m_message.c_str(); }

IOException::IOException(const std::string &m, std::string reason) :
    BaseException("IOException: " + m), m_reason(std::move(reason))
{}

// The prefix comes from IOException, so "x" reads "IOException: x" and only the type tells this
// case apart.
UnconfirmedSaveException::UnconfirmedSaveException(const std::string &m, std::string reason) :
    IOException(m, std::move(reason))
{}

IllegalStateException::IllegalStateException(const std::string &m) : BaseException("IllegalStateException: " + m) {}

IllegalArgumentException::IllegalArgumentException(const std::string &m) :
    BaseException("IllegalArgumentException: " + m)
{}

} // namespace util
