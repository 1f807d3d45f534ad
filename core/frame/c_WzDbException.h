// The one exception class of the library. It reports breaches of the frame's
// own rules (a plug-in that cannot be loaded, a connection freed that its pool
// does not hold, an expression that cannot be parsed or evaluated); failures in
// normal operation are return values instead.
#pragma once

#include <wzdb/platform/WzExport.h>

#include <exception>
#include <string>

class WZDB_API c_WzDbException : public std::exception
{
public:
  enum e_ErrorId : int
  {
    e_ErrNone = 0,
    e_ErrLoadLibrary = 1,
    e_ErrEntryPoints = 2,
    e_ErrPoolFree = 5,
    e_ErrExprParse = 8,
    e_ErrExprEvaluate = 9,
  };

  c_WzDbException(e_ErrorId id, const std::string& message);
  // A null message gives an empty message.
  c_WzDbException(e_ErrorId id, const char* message);
  c_WzDbException(const c_WzDbException& other);
  c_WzDbException& operator=(const c_WzDbException& other);
  virtual ~c_WzDbException();

  // The message text (UTF-8); valid while the exception lives.
  virtual const char* what() const noexcept override;

  // Throws a plain c_WzDbException with the same identifier and message.
  [[noreturn]] void rethrow() const;

  // The text of `e` followed by the texts of the exceptions nested in it
  // (std::throw_with_nested), each after ": " unless the text so far already
  // holds it: what a person should read about a failure.
  static std::string FullMessage(const std::exception& e);

protected:
  e_ErrorId m_ErrorId;
  std::string m_Message;
};
