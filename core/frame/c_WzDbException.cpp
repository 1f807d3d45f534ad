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

namespace
{
// Appends the texts nested below `e`, deepest last; the depth a thrower nests
// is a handful, the bound only guards against a cycle of odd exceptions.
void AppendNested(const std::exception& e, std::string& message, int depth)
{
  if (depth >= 16)
    return;
  try
  {
    std::rethrow_if_nested(e);
  }
  catch (const std::exception& inner)
  {
    const std::string text = inner.what();
    if (!text.empty() && message.find(text) == std::string::npos)
      message += ": " + text;
    AppendNested(inner, message, depth + 1);
  }
  catch (...)
  {
  }
}
}  // namespace

std::string c_WzDbException::FullMessage(const std::exception& e)
{
  std::string message = e.what();
  AppendNested(e, message, 0);
  return message;
}
