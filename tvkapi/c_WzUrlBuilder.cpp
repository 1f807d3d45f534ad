/*
 * Builds request addresses by appending fixed path parts to the application address, with its
 * trailing slashes removed. A table name is percent-encoded byte by byte.
 */
#include "c_WzUrlBuilder.h"

namespace tvkapi
{
c_WzUrlBuilder::c_WzUrlBuilder(const c_WzURI& application) : m_Application(application)
{
}

c_WzUrlBuilder::~c_WzUrlBuilder() = default;

std::string c_WzUrlBuilder::GetBase() const
{
  std::string base = m_Application.str();
  while (!base.empty() && base.back() == '/')
    base.pop_back();
  return base;
}

void c_WzUrlBuilder::GetUrlWzTable(const std::string& table, c_WzURI& out) const
{
  std::string text = GetBase();
  text += "/tables/";
  AppendPathSegment(table, text);
  out = text;
}

void c_WzUrlBuilder::GetUrlWzTables(c_WzURI& out) const
{
  out = GetBase() + "/tables";
}

void c_WzUrlBuilder::AppendPathSegment(const std::string& text, std::string& out)
{
  static const char kHex[] = "0123456789ABCDEF";
  // A name made only of dots would read as a relative step ("." or "..") to
  // whoever normalises the path; its dots are encoded too.
  const bool onlyDots = !text.empty() && text.find_first_not_of('.') == std::string::npos;
  // Each byte encodes to at most three characters, so this reserve covers the worst case.
  out.reserve(out.size() + text.size() * 3);
  for (unsigned char c : text)
  {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || (c == '.' && !onlyDots) ||
                            c == '_' || c == '~';
    if (unreserved)
    {
      out += static_cast<char>(c);
    }
    else
    {
      out += '%';
      // High then low nibble as upper-case hex: a space (0x20) becomes %20, and the name ".."
      // becomes %2E%2E.
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
}
}  // namespace tvkapi
