// Date-time keys, the strict reading of date and time texts, and their order.
#include "internal/DateTimeOrder.h"

#include <wzdb/schema/c_WzDbDateTime.h>

namespace ExprEval
{
namespace
{
bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

bool IsBlank(char c)
{
  return c == ' ' || c == '\t';
}

// Reads 1 to `most` digits at `pos`.
bool ReadNumber(std::string_view text, size_t& pos, size_t most, int& value)
{
  // Stops after `most` digits and fails if another digit follows, so "12345" read with most 4 is
  // refused rather than split into 1234 and 5. On failure `pos` may already have moved past the
  // digits it read.
  size_t n = 0;
  value = 0;
  while (pos < text.size() && n < most && IsDigit(text[pos]))
  {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++n;
  }
  // At least one digit is needed. An empty read, or a digit right after the limit, gives false.
  return n > 0 && (pos >= text.size() || !IsDigit(text[pos]));
}

bool Take(std::string_view text, size_t& pos, char c)
{
  if (pos >= text.size() || text[pos] != c)
    return false;
  ++pos;
  return true;
}

// 2000-01-31 or 31.01.2000.
bool ReadDate(std::string_view text, size_t& pos, s_DateTimeKey& key)
{
  const size_t start = pos;
  int a = 0, b = 0, c = 0;
  if (ReadNumber(text, pos, 4, a) && Take(text, pos, '-') && ReadNumber(text, pos, 2, b) &&
      Take(text, pos, '-') && ReadNumber(text, pos, 2, c))
  {
    key.year = a;
    key.month = b;
    key.day = c;
  }
  else
  {
    // The ISO attempt may have moved `pos` partway, so the dotted form is read again from the
    // start.
    pos = start;
    if (!(ReadNumber(text, pos, 2, a) && Take(text, pos, '.') && ReadNumber(text, pos, 2, b) &&
          Take(text, pos, '.') && ReadNumber(text, pos, 4, c)))
      return false;
    key.day = a;
    key.month = b;
    key.year = c;
  }
  key.hasDate = true;
  // Accepts months 1 to 12 and days 1 to 31. The year, month and day fields are already written
  // even when this returns false.
  return key.month >= 1 && key.month <= 12 && key.day >= 1 && key.day <= 31;
}

// 10:30, 10:30:15 or 10:30:15.25.
bool ReadTime(std::string_view text, size_t& pos, s_DateTimeKey& key)
{
  if (!(ReadNumber(text, pos, 2, key.hour) && Take(text, pos, ':') &&
        ReadNumber(text, pos, 2, key.minute)))
    return false;
  // For 10:30:15.25: hour 10, minute 30, whole 15, then the fraction adds 0.2 + 0.05, giving 15.25
  // seconds. A missing seconds part leaves 0.
  double seconds = 0;
  if (Take(text, pos, ':'))
  {
    int whole = 0;
    if (!ReadNumber(text, pos, 2, whole))
      return false;
    seconds = whole;
    if (Take(text, pos, '.'))
    {
      double scale = 0.1;
      size_t digits = 0;
      for (; pos < text.size() && IsDigit(text[pos]); ++pos, ++digits, scale /= 10)
        seconds += (text[pos] - '0') * scale;
      // A dot must have digits after it, so "10:30:15." is refused.
      if (digits == 0)
        return false;
    }
  }
  key.hasTime = true;
  // Held as a date-time holds its seconds, so that equal texts and values
  // compare equal.
  key.seconds = static_cast<float>(seconds);
  // Hours up to 24 are accepted. Seconds are checked as read, before the float narrowing.
  return key.hour >= 0 && key.hour <= 24 && key.minute >= 0 && key.minute <= 59 &&
         seconds < 60;
}

int Compare(double a, double b)
{
  return a < b ? -1 : (a > b ? 1 : 0);
}
}  // namespace

bool DateTimeKeyOf(const c_WzDbDateTime& value, s_DateTimeKey& key)
{
  // Starting from a fresh key means the fields of an absent part keep their defaults.
  key = s_DateTimeKey();
  // A negative year or hour marks that part as absent in the date-time value.
  key.hasDate = value.GetYear() >= 0;
  key.hasTime = value.GetHour() >= 0;
  if (key.hasDate)
  {
    key.year = value.GetYear();
    key.month = value.GetMonth();
    key.day = value.GetDay();
  }
  if (key.hasTime)
  {
    key.hour = value.GetHour();
    key.minute = value.GetMinute();
    key.seconds = value.GetSeconds();
  }
  return key.hasDate || key.hasTime;
}

bool ReadDateTimeText(std::string_view text, s_DateTimeKey& key)
{
  // Only spaces and tabs are trimmed, from both ends.
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first]))
    ++first;
  while (last > first && IsBlank(text[last - 1]))
    --last;
  text = text.substr(first, last - first);
  key = s_DateTimeKey();
  size_t pos = 0;
  // A time of day alone has ':' before any '-' or '.'.
  const size_t colon = text.find(':');
  const size_t dateMark = text.find_first_of("-.");
  // "10:30" has its colon before any '-' or '.', so it is read as a bare time. In "2000-01-31
  // 10:30" the '-' at 4 comes before the colon at 13, so the date path is taken.
  if (colon != std::string_view::npos && (dateMark == std::string_view::npos || colon < dateMark))
    return ReadTime(text, pos, key) && pos == text.size();
  if (!ReadDate(text, pos, key))
    return false;
  if (pos == text.size())
    return true;
  // Date and time are split by a single T (either case) or by one or more blanks.
  // "2000-01-3110:30" fails here.
  if (text[pos] == 'T' || text[pos] == 't')
    ++pos;
  else
  {
    if (!IsBlank(text[pos]))
      return false;
    while (pos < text.size() && IsBlank(text[pos]))
      ++pos;
  }
  // The text must be fully consumed; trailing characters make it invalid.
  return ReadTime(text, pos, key) && pos == text.size();
}

bool OrderDateTimes(const s_DateTimeKey& a, const s_DateTimeKey& b, int& order)
{
  // A date against a bare time of day has no order. The false result lets the caller refuse the
  // comparison.
  if (a.hasDate != b.hasDate)
    return false;
  if (a.hasDate)
  {
    // Year, then month, then day. The first field that differs decides the order.
    const int fields[3][2] = {{a.year, b.year}, {a.month, b.month}, {a.day, b.day}};
    for (const auto& f : fields)
      if (f[0] != f[1])
      {
        order = f[0] < f[1] ? -1 : 1;
        return true;
      }
  }
  // A missing time of day is the start of the day.
  const int ha = a.hasTime ? a.hour : 0, hb = b.hasTime ? b.hour : 0;
  const int ma = a.hasTime ? a.minute : 0, mb = b.hasTime ? b.minute : 0;
  const double sa = a.hasTime ? a.seconds : 0, sb = b.hasTime ? b.seconds : 0;
  if (ha != hb)
    order = ha < hb ? -1 : 1;
  else if (ma != mb)
    order = ma < mb ? -1 : 1;
  else
    order = Compare(sa, sb);
  return true;
}
}  // namespace ExprEval
