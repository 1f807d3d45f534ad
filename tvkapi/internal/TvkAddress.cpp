/*
 * Splits an http or https address into scheme, host, port and path, and refuses anything it cannot
 * use with e_ErrAddress. The authority runs to the first '/', '?' or '#', and the port defaults
 * per scheme. The path is checked character by character and stripped of trailing slashes.
 */
#include "TvkAddress.h"

#include "../c_WzException.h"
#include "../c_WzURI.h"

#include <cctype>

namespace tvkapi
{
namespace internal
{
namespace
{
[[noreturn]] void Refuse(const std::string& why)
{
  throw c_WzException(c_WzException::e_ErrAddress, "unusable address: " + why);
}

bool IsHex(char c)
{
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Only text is lower-cased, so prefix must be given in lower case.
bool StartsWithNoCase(const std::string& text, const char* prefix, size_t length)
{
  if (text.size() < length)
    return false;
  for (size_t i = 0; i < length; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
      return false;
  return true;
}
}  // namespace

std::string s_TvkAddress::Describe() const
{
  // A colon in the host comes from a bracketed IPv6 literal, which gets its brackets back, as in
  // "[::1]:443".
  const bool ipv6 = m_Host.find(':') != std::string::npos;
  return (ipv6 ? "[" + m_Host + "]" : m_Host) + ":" + std::to_string(m_Port);
}

s_TvkAddress ParseAddress(const c_WzURI& address)
{
  const std::string& text = address.str();
  if (text.empty())
    Refuse("no address is set");
  s_TvkAddress out;
  size_t pos;
  if (StartsWithNoCase(text, "https://", 8))
  {
    out.m_Https = true;
    pos = 8;
  }
  else if (StartsWithNoCase(text, "http://", 7))
  {
    pos = 7;
  }
  else
  {
    Refuse("only http and https addresses are supported");
  }
  const size_t authorityEnd = text.find_first_of("/?#", pos);
  const std::string authority =
      text.substr(pos, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - pos);
  if (authority.find('@') != std::string::npos)
    Refuse("credentials do not belong in an address");
  std::string portText;
  if (!authority.empty() && authority[0] == '[')
  {
    const size_t close = authority.find(']');
    if (close == std::string::npos)
      Refuse("unclosed IPv6 host");
    // Example: "[::1]:8080" gives host "::1" and port text "8080"; after ']' only a ':' may
    // follow.
    out.m_Host = authority.substr(1, close - 1);
    if (close + 1 < authority.size())
    {
      if (authority[close + 1] != ':')
        Refuse("unexpected characters after the host");
      portText = authority.substr(close + 2);
    }
  }
  else
  {
    const size_t colon = authority.find(':');
    // Splits at the first colon, so "h:1:2" leaves the port text "1:2", which the digit check
    // refuses.
    out.m_Host = authority.substr(0, colon);
    if (colon != std::string::npos)
      portText = authority.substr(colon + 1);
  }
  if (out.m_Host.empty())
    Refuse("no host");
  for (unsigned char c : out.m_Host)
    if (!(std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == ':' || c == '%'))
      Refuse("the host holds characters that are not allowed");
  if (portText.empty())
  {
    out.m_Port = out.m_Https ? 443 : 80;
  }
  else
  {
    // Five digits at most keep the accumulated value below 100000, far from overflow. "65536" then
    // fails the range check, and "08080" reads as 8080.
    if (portText.size() > 5)
      Refuse("bad port");
    unsigned port = 0;
    for (char c : portText)
    {
      if (c < '0' || c > '9')
        Refuse("bad port");
      port = port * 10 + static_cast<unsigned>(c - '0');
    }
    if (port == 0 || port > 65535)
      Refuse("bad port");
    out.m_Port = static_cast<uint16_t>(port);
  }
  if (authorityEnd != std::string::npos)
  {
    if (text[authorityEnd] != '/')
      Refuse("a query or fragment does not belong in a table address");
    std::string path = text.substr(authorityEnd);
    for (size_t i = 0; i < path.size(); ++i)
    {
      const unsigned char c = static_cast<unsigned char>(path[i]);
      if (c == '?' || c == '#')
        Refuse("a query or fragment does not belong in a table address");
      if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
          c == '`' || c == '{' || c == '|' || c == '}')
        Refuse("the path holds characters that must be percent-encoded");
      // A '%' needs two hex digits after it: "/a%2Fb" passes, while "/a%4" at the end is refused.
      if (c == '%' && (i + 2 >= path.size() || !IsHex(path[i + 1]) || !IsHex(path[i + 2])))
        Refuse("the path holds a broken percent-encoding");
    }
    // "/app/" becomes "/app" and "/" becomes empty, which Run turns back into "/".
    while (!path.empty() && path.back() == '/')
      path.pop_back();
    out.m_Path = path;
  }
  return out;
}
}  // namespace internal
}  // namespace tvkapi
