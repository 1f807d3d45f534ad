// Narrow integer texts with thousands separators, read with no process
// locale involved.
#include "internal/WzGroupedInteger.h"

#include "platform/internal/WzCText.h"

#include <climits>

namespace wzdb_number
{
// A narrow integer with ',' as thousands separator, read by the number
// parser's rules: leading white space (of the C locale, whatever the process
// locale), an optional '-' or '+', then only digits and separators, which are
// skipped wherever they stand (a text of only a sign or separators reads as
// 0). The parser refuses a separator that follows a value of 19 digits above
// 922337203685477580, and any value beyond 64 bits.
bool ParseInt64Grouped(const char* text, long long& out)
{
  const char* p = text;
  while (WzCText::IsSpace(*p))
    ++p;
  if (!*p)
    return false;
  bool negative = false;
  if (*p == '-')
  {
    negative = true;
    ++p;
  }
  else if (*p == '+')
    ++p;
  const unsigned long long limit = static_cast<unsigned long long>(LLONG_MAX) + (negative ? 1 : 0);
  unsigned long long magnitude = 0;
  for (; *p; ++p)
  {
    if (magnitude > limit / 10)
      return false;
    if (*p == ',')
      continue;
    if (*p < '0' || *p > '9')
      return false;
    magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
  }
  if (magnitude > limit)
    return false;
  if (!negative)
    out = static_cast<long long>(magnitude);
  else
    out = magnitude == limit ? LLONG_MIN : -static_cast<long long>(magnitude);
  return true;
}
}  // namespace wzdb_number
