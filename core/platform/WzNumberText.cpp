// Number texts on std::to_chars / std::from_chars: no locale, no allocation
// beyond the output string.
#include "WzNumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace
{
bool AppendNonFinite(std::string& out, double value)
{
  // A NaN is written without a sign even when its sign bit is set. The return value tells the
  // caller that the text has already been written.
  if (std::isnan(value))
  {
    out += "nan";
    return true;
  }
  if (std::isinf(value))
  {
    out += value < 0 ? "-inf" : "inf";
    return true;
  }
  return false;
}

bool EqualsIgnoringCase(const char* first, const char* last, const char* word)
{
  const size_t n = std::strlen(word);
  // The whole range must be the word, so "in" and "info" never match "inf".
  if (static_cast<size_t>(last - first) != n)
    return false;
  for (size_t i = 0; i < n; ++i)
  {
    char c = first[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i])
      return false;
  }
  return true;
}
}  // namespace

namespace WzNumberText
{
void AppendDouble(std::string& out, double value)
{
  if (AppendNonFinite(out, value))
    return;
  char buf[64];
  // With no format or precision, to_chars writes the shortest text that reads back to the same
  // double; 64 characters hold any such text.
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

std::string FormatDouble(double value)
{
  std::string out;
  AppendDouble(out, value);
  return out;
}

void AppendFixed(std::string& out, double value, int decimals)
{
  if (AppendNonFinite(out, value))
    return;
  if (decimals < 0)
    decimals = 0;
  // Clamping the decimals to 0..100 keeps the output within the fixed buffer below.
  if (decimals > 100)
    decimals = 100;
  // 1e308 in fixed notation is 309 digits; with 100 decimals and a sign this
  // stays below 420 characters.
  char buf[420];
  const std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (r.ec == std::errc())
    out.append(buf, r.ptr);
}

bool ParseDouble(const char* first, const char* last, double& out)
{
  if (!first || first >= last)
    return false;
  const char* p = first;
  bool negative = false;
  if (*p == '+' || *p == '-')
  {
    negative = *p == '-';
    ++p;
    if (p == last)
      return false;
  }
  // from_chars takes no '+' and reads "inf"/"nan" itself; words are checked
  // here so that nothing but the words themselves (any case) is accepted.
  if (EqualsIgnoringCase(p, last, "inf") || EqualsIgnoringCase(p, last, "infinity"))
  {
    out = negative ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  if (EqualsIgnoringCase(p, last, "nan"))
  {
    out = negative ? -std::nan("") : std::nan("");
    return true;
  }
  // Only a digit or a point may start the number, which refuses a second sign ("+-1") and forms
  // such as "nan(1)" that from_chars would otherwise accept.
  if (!((*p >= '0' && *p <= '9') || *p == '.'))
    return false;
  double value = 0;
  const std::from_chars_result r = std::from_chars(p, last, value, std::chars_format::general);
  // A value out of range gives result_out_of_range and false, as does any character left over;
  // `out` is untouched either way.
  if (r.ec != std::errc() || r.ptr != last)
    return false;
  out = negative ? -value : value;
  return true;
}

bool ParseDouble(const std::string& text, double& out)
{
  return ParseDouble(text.data(), text.data() + text.size(), out);
}

bool ParseInt64(const char* first, const char* last, int64_t& out)
{
  if (!first || first >= last)
    return false;
  const char* p = first;
  // from_chars reads a '-' but not a '+', so a '+' is dropped here and "+-5" is refused.
  if (*p == '+')
  {
    ++p;
    if (p == last || *p == '-')
      return false;
  }
  int64_t value = 0;
  const std::from_chars_result r = std::from_chars(p, last, value, 10);
  // An overflow gives result_out_of_range, so the function returns false and `out` keeps its
  // value.
  if (r.ec != std::errc() || r.ptr != last)
    return false;
  out = value;
  return true;
}

bool ParseInt64(const std::string& text, int64_t& out)
{
  return ParseInt64(text.data(), text.data() + text.size(), out);
}
}  // namespace WzNumberText
