// Name comparison for schema lookups: column names compare ignoring ASCII
// letter case only, whatever the process locale, so that UTF-8 bytes of other
// letters compare exactly.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace WzNames
{
inline char FoldAscii(char c)
{
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal ignoring ASCII letter case; `b` is a NUL-terminated text.
inline bool EqualsNoCase(const std::string& a, const char* b)
{
  size_t n = std::strlen(b);
  if (a.size() != n)
    return false;
  for (size_t i = 0; i < n; ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i]))
      return false;
  return true;
}

// Equal ignoring ASCII letter case; both NUL-terminated texts.
inline bool EqualsNoCase(const char* a, const char* b)
{
  for (;; ++a, ++b)
  {
    if (FoldAscii(*a) != FoldAscii(*b))
      return false;
    if (*a == '\0')
      return true;
  }
}

inline bool EqualsNoCase(const std::string& a, const std::string& b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i]))
      return false;
  return true;
}
}  // namespace WzNames
