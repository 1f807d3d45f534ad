// Field texts of values for DBF fields, checked against kind and width.
#include "c_WzShpDbfValue.h"

#include <wzdb/platform/WzNumberText.h>
#include <wzdb/platform/WzUnicode.h>
#include <wzdb/schema/c_WzDbDateTime.h>
#include <wzdb/schema/c_WzDbValue.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Builds the field part of Format's error messages; for example, a field AREA of kind N, width 24
// and 15 decimals reads DBF field "AREA" (N 24.15), and the decimals are shown only when above 0.
std::string Describe(const c_WzShpDbfValue::s_Field& f)
{
  std::string d = "DBF field \"" + f.m_Name + "\" (" + f.m_Kind + " " + std::to_string(f.m_Width);
  if (f.m_Decimals > 0)
    d += "." + std::to_string(f.m_Decimals);
  return d + ")";
}

std::string Trim(const std::string& s)
{
  // A text of nothing but blanks, tabs and line ends trims to empty, which Format treats as NULL
  // for N, F, D and L fields.
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos)
    return std::string();
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// The shortest text that reads back as the same double.
std::string ShortestText(double v)
{
  return WzNumberText::FormatDouble(v);
}

// The characters from `begin` to `end`, right-aligned in `width` (longer
// when they need more).
std::string RightAligned(int width, const char* begin, const char* end)
{
  // Nothing is cut when the characters outrun the width; each caller compares the resulting size
  // with the field width instead.
  const size_t n = static_cast<size_t>(end - begin);
  std::string text;
  if (static_cast<size_t>(width) > n)
    text.assign(static_cast<size_t>(width) - n, ' ');
  text.append(begin, n);
  return text;
}

// The number with `decimals` decimals, right-aligned in `width` (longer when
// it needs more). Independent of the locale.
std::string FormatFixed(int width, int decimals, double v)
{
  char buf[512];
  const std::to_chars_result r =
      std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed, decimals);
  // When the digits and decimals do not fit the buffer, width plus one stars are returned so that
  // every later size check rejects the text.
  if (r.ec != std::errc())
    return std::string(static_cast<size_t>(width) + 1, '*');  // never fits
  return RightAligned(width, buf, r.ptr);
}

std::string FormatInteger(int width, long long v)
{
  // Any long long needs at most 20 characters, so the conversion cannot fail here and r.ptr needs
  // no error check.
  char buf[32];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof(buf), v);
  return RightAligned(width, buf, r.ptr);
}

// The text of a value as UTF-8 (strings), or false for other kinds.
bool GetText(const c_WzDbValue& value, std::string& out)
{
  if (value.GetValueType() == c_WzDbValue::e_StringU8)
  {
    out = value.GetStringU8();
    return true;
  }
  if (value.GetValueType() == c_WzDbValue::e_StringU16)
  {
    out = WzWideToUtf8(value.GetStringU16());
    return true;
  }
  return false;
}

bool ReadNumber(const std::string& text, double& v)
{
  const std::string t = Trim(text);
  if (t.empty())
    return false;
  // A leading plus is stepped over before parsing; empty text and results that are not finite give
  // false.
  const char* first = t.c_str();
  if (*first == '+')
    ++first;
  return WzNumberText::ParseDouble(first, t.c_str() + t.size(), v) && std::isfinite(v);
}

// The number in a field of `width` with up to `decimals` decimals: as many
// as fit (the integer part must). Empty when even the integer part does not.
std::string FormatFitting(int width, int decimals, double v)
{
  // Tries the most decimals first; for example, width 5, 3 decimals and 123.456 give "123.456", 2
  // over, so d jumps straight to 1 and yields "123.5". The skip condition keeps d from passing
  // below 0, and 123456 in width 5 ends empty.
  for (int d = decimals; d >= 0; --d)
  {
    std::string text = FormatFixed(width, d, v);
    if (static_cast<int>(text.size()) <= width)
      return text;
    // Each decimal dropped saves a character; skip ahead to where it fits.
    const int over = static_cast<int>(text.size()) - width;
    if (over > 1 && d - over + 1 > 0)
      d -= over - 1;
  }
  return std::string();
}
}  // namespace

std::string c_WzShpDbfValue::FormatDate(int year, int month, int day)
{
  if (year < 1)
    return "00000000";
  // Years below 1000 give fewer than 8 digits and are zero-padded, while years above 9999 give
  // more than 8 digits, which the D case's width check then refuses.
  std::string digits = std::to_string(static_cast<long long>(year) * 10000 + month * 100 + day);
  if (digits.size() < 8)
    digits.insert(0, 8 - digits.size(), '0');
  return digits;
}

bool c_WzShpDbfValue::Format(const s_Field& f, const c_WzDbValue& value, e_Action& action,
                             std::string& text, std::string& error)
{
  // The order matters: NULL values are stored as NULL, kinds other than integers, doubles, dates
  // and texts are skipped, and only then is a text form taken for the field kind.
  action = e_Text;
  text.clear();
  const c_WzDbValue::e_WzDbValueType type = value.GetValueType();
  if (type == c_WzDbValue::e_Null)
  {
    action = e_Null;
    return true;
  }
  if (type != c_WzDbValue::e_Int64 && type != c_WzDbValue::e_Double &&
      type != c_WzDbValue::e_DateTime && type != c_WzDbValue::e_StringU8 &&
      type != c_WzDbValue::e_StringU16)
  {
    action = e_Skip;
    return true;
  }
  std::string source;
  const bool isText = GetText(value, source);
  // Texts are quoted in the message; other values are rendered through AppendAsText.
  auto refuse = [&](const char* why) {
    std::string shown = isText ? "\"" + source + "\"" : std::string();
    if (!isText)
      value.AppendAsText(shown);
    error = "value " + shown + " " + why + " " + Describe(f);
    return false;
  };

  switch (f.m_Kind)
  {
    case 'N':
    case 'F':
    {
      // Integers bound for fields with no decimals are formatted exactly, without passing through
      // double, and are checked against the width at the end.
      if (type == c_WzDbValue::e_Int64 && f.m_Decimals == 0)
        text = FormatInteger(f.m_Width, value.GetInt64());
      else
      {
        double v = 0;
        if (type == c_WzDbValue::e_Int64)
          v = static_cast<double>(value.GetInt64());
        else if (type == c_WzDbValue::e_Double)
          v = value.GetDouble();
        else if (type == c_WzDbValue::e_DateTime)
        {
          const c_WzDbDateTime& d = value.GetDateTime();
          // A date in a numeric field becomes its yyyymmdd number.
          v = static_cast<double>(
              std::stoll(FormatDate(d.GetYear(), d.GetMonth(), d.GetDay())));
        }
        else if (Trim(source).empty())
        {
          action = e_Null;
          return true;
        }
        else if (!ReadNumber(source, v))
          return refuse("is not a number for");
        // Catches non-finite doubles given as values; texts were already checked by ReadNumber.
        if (!std::isfinite(v))
          return refuse("is not a finite number for");
        text = FormatFitting(f.m_Width, f.m_Decimals, v);
        if (text.empty())
          return refuse("has an integer part too long for");
      }
      if (static_cast<int>(text.size()) > f.m_Width)
        return refuse("does not fit");
      return true;
    }
    case 'D':
    {
      if (type == c_WzDbValue::e_DateTime)
      {
        const c_WzDbDateTime& d = value.GetDateTime();
        text = FormatDate(d.GetYear(), d.GetMonth(), d.GetDay());
      }
      else if (type == c_WzDbValue::e_Int64 || type == c_WzDbValue::e_Double)
      {
        const double v =
            type == c_WzDbValue::e_Int64 ? static_cast<double>(value.GetInt64()) : value.GetDouble();
        // The negated range test also refuses NaN, and the cast drops any fraction.
        if (!(v >= 0 && v <= 99999999))
          return refuse("is not a yyyymmdd date for");
        text = std::to_string(static_cast<long long>(v));
        if (text.size() < 8)
          text.insert(0, 8 - text.size(), '0');
      }
      else
      {
        const std::string t = Trim(source);
        if (t.empty())
        {
          action = e_Null;
          return true;
        }
        c_WzDbDateTime d;
        // Eight digits are taken as they stand, without checking that the day exists; any other
        // text goes through FromString, and a result with year -1 is refused.
        if (t.size() == 8 && t.find_first_not_of("0123456789") == std::string::npos)
          text = t;
        else if (d.FromString(t.c_str()) && d.GetYear() != -1)
          text = FormatDate(d.GetYear(), d.GetMonth(), d.GetDay());
        else
          return refuse("is not a date for");
      }
      if (static_cast<int>(text.size()) > f.m_Width)
        return refuse("does not fit");
      return true;
    }
    case 'L':
    {
      // Nonzero numbers store T and zero stores F; a one-character text from TtFfYyNn? is stored
      // with its letter case kept, and dates are refused.
      if (type == c_WzDbValue::e_Int64)
        text = value.GetInt64() != 0 ? "T" : "F";
      else if (type == c_WzDbValue::e_Double)
        text = value.GetDouble() != 0 ? "T" : "F";
      else if (isText)
      {
        const std::string t = Trim(source);
        if (t.empty())
        {
          action = e_Null;
          return true;
        }
        if (t.size() != 1 || std::strchr("TtFfYyNn?", t[0]) == nullptr)
          return refuse("is not a logical value for");
        text = t;
      }
      else
        return refuse("is not a logical value for");
      if (f.m_Width < 1)
        return refuse("does not fit");
      return true;
    }
    default:
    {
      // C fields and unknown kinds keep texts unchanged and store numbers and dates as their text;
      // anything longer than the width is refused, never cut.
      if (isText)
        text = source;
      else if (type == c_WzDbValue::e_Int64)
        text = std::to_string(value.GetInt64());
      else if (type == c_WzDbValue::e_Double)
        text = ShortestText(value.GetDouble());
      else
        value.GetDateTime().ToString(text);
      if (static_cast<int>(text.size()) > f.m_Width)
        return refuse("does not fit");
      return true;
    }
  }
}

double c_WzShpDbfValue::ReadNumberPrefix(const char* text)
{
  if (!text)
    return 0;
  while (*text == ' ' || *text == '\t')
    ++text;
  bool negative = false;
  // The sign is handled here because from_chars accepts a minus but no plus; a second sign, as in
  // "+-1", yields 0.
  if (*text == '+' || *text == '-')
    negative = *text++ == '-';
  if (*text == '+' || *text == '-')
    return 0;
  double value = 0;
  const std::from_chars_result r = std::from_chars(text, text + std::strlen(text), value);
  // An out-of-range exponent is judged by its sign: "1e-400" gives 0 and "1e400" gives HUGE_VAL,
  // each with the sign applied afterwards.
  if (r.ec == std::errc::result_out_of_range)
  {
    // atof's answers: infinity for too large, 0 for too small.
    const char* e = text;
    while ((*e >= '0' && *e <= '9') || *e == '.')
      ++e;
    const bool tiny = (*e == 'e' || *e == 'E') && e[1] == '-';
    value = tiny ? 0.0 : HUGE_VAL;
  }
  else if (r.ec != std::errc())
    return 0;
  return negative ? -value : value;
}

bool c_WzShpDbfValue::IsDateText(const char* text, int& year, int& month, int& day)
{
  if (!text)
    return false;
  while (*text == ' ')
    ++text;
  // Exactly eight digits are required, with only spaces allowed after them.
  for (int k = 0; k < 8; ++k)
    if (text[k] < '0' || text[k] > '9')
      return false;
  const char* rest = text + 8;
  while (*rest == ' ')
    ++rest;
  if (*rest != '\0')
    return false;
  auto number = [&](int from, int count) {
    int v = 0;
    for (int k = from; k < from + count; ++k)
      v = v * 10 + (text[k] - '0');
    return v;
  };
  year = number(0, 4);
  month = number(4, 2);
  day = number(6, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1)
    return false;
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // February has 29 days only in leap years; a year such as 1900, divisible by 100 but not 400,
  // fails with day 29.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int days = month == 2 && !leap ? 28 : kDays[month - 1];
  return day <= days;
}
