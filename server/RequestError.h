// c_RequestError: the one exception of the table server's request work. It
// carries the HTTP status the request is answered with (400 bad input, 404
// unknown table, 409 conflict, 413, 500, 503 ...) and a message for the
// caller. Messages name what was wrong (a column, a position, a row) and
// never hold credentials.
#pragma once

#include <stdexcept>
#include <string>

namespace WzServe
{
class c_RequestError : public std::runtime_error
{
public:
  c_RequestError(int status, const std::string& message)
      : std::runtime_error(message), m_Status(status)
  {
  }
  int GetStatus() const { return m_Status; }

private:
  int m_Status;
};

// Shorthand for the most common answer: 400 with the message.
[[noreturn]] inline void ThrowBadRequest(const std::string& message)
{
  throw c_RequestError(400, message);
}
}  // namespace WzServe
