// c_TvkCredentials: who a request speaks for. A user name with a password is
// sent as HTTP Basic authorisation, an access token as a Bearer token (the
// token wins when both are set). They travel only in the Authorization
// header: never in an address, never in an exception message. The texts are
// overwritten when replaced and when the object is destroyed.
#pragma once

#include <tvkapi/TvkExport.h>

#include <string>

namespace tvkapi
{
class TVKAPI_API c_TvkCredentials
{
public:
  // No credentials.
  c_TvkCredentials();
  c_TvkCredentials(const c_TvkCredentials& other);
  c_TvkCredentials& operator=(const c_TvkCredentials& other);
  ~c_TvkCredentials();

  // User name and password; null gives an empty text.
  void Set(const char* user, const char* password);
  // Access token; null or empty means none.
  void SetAccessToken(const char* token);
  // Forgets all three.
  void Clear();

  // A user name is set (its password may be empty).
  bool HasUser() const { return !m_User.empty(); }
  bool HasAccessToken() const { return !m_Token.empty(); }
  const std::string& GetUser() const { return m_User; }

  // Writes the Authorization header value into `out` ("Bearer <token>" or
  // "Basic <base64 of user:password>"); false, `out` empty, when there is
  // nothing to send. Throws c_WzException (e_ErrRequest) when a text cannot
  // travel in a header: a token with characters outside visible ASCII, a
  // user name with ':' or a user name or password with control characters.
  bool GetAuthorization(std::string& out) const;

private:
  static void Wipe(std::string& text);

  std::string m_User;
  std::string m_Password;
  std::string m_Token;
};
}  // namespace tvkapi
