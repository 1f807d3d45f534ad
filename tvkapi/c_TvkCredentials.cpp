/*
 * Holds a user, a password and a token, and turns them into one Authorization header value, with
 * the token taking precedence. Replacing, assigning or destroying the object first overwrites the
 * old texts with zeros through Wipe.
 */
#include "c_TvkCredentials.h"

#include "c_WzException.h"

#include <Poco/Base64Encoder.h>

#include <sstream>

namespace tvkapi
{
namespace
{
bool HasControlCharacter(const std::string& text)
{
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F)
      return true;
  return false;
}
}  // namespace

c_TvkCredentials::c_TvkCredentials() = default;

c_TvkCredentials::c_TvkCredentials(const c_TvkCredentials& other)
    : m_User(other.m_User), m_Password(other.m_Password), m_Token(other.m_Token)
{
}

c_TvkCredentials& c_TvkCredentials::operator=(const c_TvkCredentials& other)
{
  // Without this check, Clear would wipe the very texts that are about to be copied.
  if (this != &other)
  {
    Clear();
    m_User = other.m_User;
    m_Password = other.m_Password;
    m_Token = other.m_Token;
  }
  return *this;
}

c_TvkCredentials::~c_TvkCredentials()
{
  Clear();
}

void c_TvkCredentials::Wipe(std::string& text)
{
  // Writing through a volatile pointer keeps the zeroing stores from being dropped as dead writes
  // before clear().
  volatile char* p = text.data();
  for (size_t i = 0; i < text.size(); ++i)
    p[i] = 0;
  text.clear();
}

void c_TvkCredentials::Set(const char* user, const char* password)
{
  Wipe(m_User);
  Wipe(m_Password);
  if (user != nullptr)
    m_User.assign(user);
  if (password != nullptr)
    m_Password.assign(password);
}

void c_TvkCredentials::SetAccessToken(const char* token)
{
  Wipe(m_Token);
  if (token != nullptr)
    m_Token.assign(token);
}

void c_TvkCredentials::Clear()
{
  Wipe(m_User);
  Wipe(m_Password);
  Wipe(m_Token);
}

bool c_TvkCredentials::GetAuthorization(std::string& out) const
{
  out.clear();
  if (!m_Token.empty())
  {
    // The token test also refuses space (0x20) and every byte from 0x7F up. The user and password
    // test is looser and lets spaces and bytes above 0x7F through.
    for (unsigned char c : m_Token)
      if (c <= 0x20 || c >= 0x7F)
        throw c_WzException(c_WzException::e_ErrRequest,
                            "the access token holds characters that cannot be sent");
    out = "Bearer " + m_Token;
    return true;
  }
  if (m_User.empty())
    return false;
  // A colon inside the user name would make the "user:password" pair split at the wrong place.
  if (m_User.find(':') != std::string::npos)
    throw c_WzException(c_WzException::e_ErrRequest, "a user name must not contain ':'");
  if (HasControlCharacter(m_User) || HasControlCharacter(m_Password))
    throw c_WzException(c_WzException::e_ErrRequest,
                        "the user name or password holds control characters");
  std::ostringstream encoded;
  {
    Poco::Base64Encoder encoder(encoded);
    // Line length 0 stops the encoder from inserting line breaks, which a header value cannot
    // carry.
    encoder.rdbuf()->setLineLength(0);
    encoder << m_User << ':' << m_Password;
    // Closing the encoder inside the inner scope flushes the last group and its padding before
    // str() is read.
    encoder.close();
  }
  out = "Basic " + encoded.str();
  return true;
}
}  // namespace tvkapi
