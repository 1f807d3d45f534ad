// Date-time texts: the strict reader of client texts and the canonical
// sortable text of the store.
#include "DateTimeText.h"

#include <wzdb/platform/WzNumberText.h>

#include <cmath>

namespace WzServe
{
namespace
{
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads 1 to `maxDigits` digits at `pos`.
bool ReadNumber(std::string_view text, size_t& pos, int maxDigits, int& value)
{
  // Fails when no digit is read or another digit follows the last one taken: with maxDigits 4,
  // "12345" stops after "1234", sees '5' and is refused rather than split.
  int digits = 0;
  value = 0;
  while (pos < text.size() && IsDigit(text[pos]) && digits < maxDigits)
  {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++digits;
  }
  return digits > 0 && (pos >= text.size() || !IsDigit(text[pos]));
}

bool Expect(std::string_view text, size_t& pos, char c)
{
  if (pos < text.size() && text[pos] == c)
  {
    ++pos;
    return true;
  }
  return false;
}

// hh:mm:ss[.fff] up to the end of the text.
bool ReadTime(std::string_view text, size_t pos, s_DateTime& out)
{
  // Hour and minute take one or two digits each; the seconds, whole part plus any fraction, must
  // run to the end of `text`.
  int hour, minute, whole;
  if (!ReadNumber(text, pos, 2, hour) || !Expect(text, pos, ':') ||
      !ReadNumber(text, pos, 2, minute) || !Expect(text, pos, ':'))
    return false;
  size_t secondsStart = pos;
  if (!ReadNumber(text, pos, 2, whole))
    return false;
  if (pos < text.size() && text[pos] == '.')
  {
    ++pos;
    size_t fraction = pos;
    while (pos < text.size() && IsDigit(text[pos]))
      ++pos;
    if (pos == fraction)
      return false;
  }
  if (pos != text.size())
    return false;
  // The whole "ss.fff" span is read as a double and narrowed to float before the range check, so
  // "59.99999999" rounds to 60.0f and is refused; hour 24 passes.
  double seconds = 0;
  if (!WzNumberText::ParseDouble(text.data() + secondsStart, text.data() + pos, seconds))
    return false;
  float f = static_cast<float>(seconds);
  if (hour > 24 || minute > 59 || !(f >= 0.0f && f < 60.0f))
    return false;
  out.hour = static_cast<int8_t>(hour);
  out.minute = static_cast<int8_t>(minute);
  out.seconds = f;
  return true;
}

bool ValidDate(int year, int month, int day)
{
  return year >= 0 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

void AppendTwo(std::string& out, int value)
{
  out += static_cast<char>('0' + value / 10);
  out += static_cast<char>('0' + value % 10);
}
}  // namespace

bool ParseDateTimeText(std::string_view text, s_DateTime& out)
{
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);

  // The separator after the first number tells the form.
  size_t pos = 0;
  // The digits before the first other character are counted; a text that is empty, starts with a
  // non-digit or is all digits has no separator and is refused.
  while (pos < text.size() && IsDigit(text[pos]))
    ++pos;
  if (pos == 0 || pos >= text.size())
    return false;
  const char separator = text[pos];
  s_DateTime value;
  // A colon after the first number means a time only, read from the start of the text.
  if (separator == ':')
  {
    if (!ReadTime(text, 0, value))
      return false;
    out = value;
    return true;
  }

  int year, month, day;
  pos = 0;
  // The ISO form takes the year first (up to four digits) and the dotted form the day first; both
  // fill the same fields.
  if (separator == '-')
  {
    if (!ReadNumber(text, pos, 4, year) || !Expect(text, pos, '-') ||
        !ReadNumber(text, pos, 2, month) || !Expect(text, pos, '-') ||
        !ReadNumber(text, pos, 2, day))
      return false;
  }
  else if (separator == '.')
  {
    if (!ReadNumber(text, pos, 2, day) || !Expect(text, pos, '.') ||
        !ReadNumber(text, pos, 2, month) || !Expect(text, pos, '.') ||
        !ReadNumber(text, pos, 4, year))
      return false;
  }
  else
  {
    return false;
  }
  if (!ValidDate(year, month, day))
    return false;
  value.year = static_cast<int16_t>(year);
  value.month = static_cast<int8_t>(month);
  value.day = static_cast<int8_t>(day);
  // Anything after the date must be a time: right after a 'T' in the ISO form, or after at least
  // one blank; timeStart == pos catches text glued to the date, such as "2021-03-04x".
  if (pos < text.size())
  {
    // A time follows after blanks, or after a 'T' in the ISO form.
    size_t timeStart = pos;
    if (separator == '-' && text[pos] == 'T')
      timeStart = pos + 1;
    else
      while (timeStart < text.size() && IsBlank(text[timeStart]))
        ++timeStart;
    if (timeStart == pos || !ReadTime(text, timeStart, value))
      return false;
  }
  // `out` is written only here and on the time-only path, so a failure leaves it unchanged.
  out = value;
  return true;
}

void AppendSeconds(std::string& out, float seconds)
{
  double value = seconds;
  // Seconds out of range, or NaN, are written as 0.
  if (!(value >= 0.0 && value < 60.0))
    value = 0.0;
  std::string text;
  if (std::floor(value) == value)
  {
    AppendTwo(out, static_cast<int>(value));
    return;
  }
  // The shortest fixed text that reads back to the same float.
  for (int decimals = 1; decimals <= 60; ++decimals)
  {
    text.clear();
    WzNumberText::AppendFixed(text, value, decimals);
    double back = 0;
    if (WzNumberText::ParseDouble(text, back) && static_cast<float>(back) == seconds)
      break;
  }
  // Pads a one-digit whole part so the seconds keep two digits: "7.5" becomes "07.5", "0.1"
  // becomes "00.1".
  if (text.size() < 2 || text[1] == '.')
    out += '0';
  out += text;
}

void AppendSortableDateTime(std::string& out, const s_DateTime& value)
{
  if (value.HasDate())
  {
    // The year is written as four digits, thousands and hundreds first: 987 gives "0987".
    int year = value.year;
    out += static_cast<char>('0' + (year / 1000) % 10);
    out += static_cast<char>('0' + (year / 100) % 10);
    AppendTwo(out, year % 100);
    out += '-';
    AppendTwo(out, value.month);
    out += '-';
    AppendTwo(out, value.day);
  }
  if (value.HasTime())
  {
    // The time starts with a blank, so a time-only value sorts before every date, whose text
    // starts with a digit; a negative minute is written as 00.
    out += ' ';
    AppendTwo(out, value.hour);
    out += ':';
    AppendTwo(out, value.minute < 0 ? 0 : value.minute);
    out += ':';
    AppendSeconds(out, value.seconds);
  }
}
}  // namespace WzServe
