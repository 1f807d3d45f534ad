// The library's exception class.
#include "c_WzDbException.h"

c_WzDbException::c_WzDbException(e_ErrorId id, const std::string& message)
    : m_ErrorId(id), m_Message(message)
{
}

c_WzDbException::c_WzDbException(e_ErrorId id, const char* message)
    : m_ErrorId(id), m_Message(message ? message : "")
{
}

c_WzDbException::c_WzDbException(const c_WzDbException& other)
    : std::exception(other), m_ErrorId(other.m_ErrorId), m_Message(other.m_Message)
{
}

c_WzDbException& c_WzDbException::operator=(const c_WzDbException& other)
{
  m_ErrorId = other.m_ErrorId;
  m_Message = other.m_Message;
  return *this;
}

c_WzDbException::~c_WzDbException() = default;

const char* c_WzDbException::what() const noexcept
{
  return m_Message.c_str();
}

void c_WzDbException::rethrow() const
{
  throw c_WzDbException(m_ErrorId, m_Message);
}
