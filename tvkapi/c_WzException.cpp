/*
 * Stores a numeric code and a message; what() returns the stored message's C string, so it stays
 * valid as long as the exception object.
 */
#include "c_WzException.h"

namespace tvkapi
{
c_WzException::c_WzException(int code, const std::string& message)
    : m_Code(code), m_Message(message)
{
}

c_WzException::c_WzException(const c_WzException& other) = default;
c_WzException& c_WzException::operator=(const c_WzException& other) = default;
c_WzException::~c_WzException() = default;

const char* c_WzException::what() const noexcept
{
  return m_Message.c_str();
}
}  // namespace tvkapi
