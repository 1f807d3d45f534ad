// c_WzException: the one exception the client library throws. Its code is
// the HTTP status the server answered with, or one of the client codes below
// (always outside 100..599) when no status came back; its message is the
// server's message or the client's description of what went wrong. Messages
// never contain credentials.
#pragma once

#include <tvkapi/TvkExport.h>

#include <exception>
#include <string>

namespace tvkapi
{
class TVKAPI_API c_WzException : public std::exception
{
public:
  // Client codes: failures without an HTTP status.
  enum e_ClientCode : int
  {
    e_ErrConnect = 1,  // connection refused, host unknown or unreachable
    e_ErrTimeout = 2,  // no connection or no data within the time-out
    e_ErrStream = 3,   // the answer broke off or was cut short
    e_ErrAnswer = 4,   // the answer is not what the protocol allows
    e_ErrAddress = 5,  // the address cannot be used for a request
    e_ErrTls = 6,      // the TLS handshake or certificate check failed
    e_ErrRequest = 7,  // the arguments cannot be sent (e.g. a header text with control characters)
  };

  c_WzException(int code, const std::string& message);
  c_WzException(const c_WzException& other);
  c_WzException& operator=(const c_WzException& other);
  ~c_WzException() override;

  // The HTTP status or client code.
  int GetCode() const { return m_Code; }
  // The message text (UTF-8).
  const std::string& GetMessage() const { return m_Message; }
  // The message text; valid while the exception lives.
  const char* what() const noexcept override;
  // True when the code is an HTTP status (100..599).
  bool IsHttpStatus() const { return m_Code >= 100 && m_Code <= 599; }

private:
  int m_Code;
  std::string m_Message;
};
}  // namespace tvkapi
