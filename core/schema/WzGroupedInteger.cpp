// Narrow integer texts with thousands separators.
#include "internal/WzGroupedInteger.h"

#include <Poco/NumberParser.h>

#include <cctype>
#include <climits>

namespace wzdb_number
{
// A narrow integer with ',' as thousands separator, as the number parser
// reads it. The parser takes negative 64-bit results through a double, which
// loses the low digits beyond 2^53 and lets magnitudes a little above 2^63
// pass; once it has accepted the text (leading white space, '-', then only
// digits and separators) a negative number is computed here exactly.
bool ParseInt64Grouped(const char* text, long long& out)
{
  Poco::Int64 value;
  if (!Poco::NumberParser::tryParse64(text, value, ','))
    return false;
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p)))
    ++p;
  if (*p != '-')
  {
    out = value;
    return true;
  }
  const unsigned long long limit = static_cast<unsigned long long>(LLONG_MAX) + 1;  // 2^63
  unsigned long long magnitude = 0;
  for (++p; *p; ++p)
  {
    if (*p < '0' || *p > '9')
      continue;  // a separator
    unsigned digit = static_cast<unsigned>(*p - '0');
    if (magnitude > (limit - digit) / 10)
      return false;
    magnitude = magnitude * 10 + digit;
  }
  out = magnitude == limit ? LLONG_MIN : -static_cast<long long>(magnitude);
  return true;
}
}  // namespace wzdb_number
