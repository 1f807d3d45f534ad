// Date-time fields, their text forms and their parsing.
#include "c_WzDbDateTime.h"

#include <Poco/DateTime.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cwchar>

c_WzDbDateTime::c_WzDbDateTime()
    : m_Year(-1), m_Month(-1), m_Day(-1), m_Hour(-1), m_Minute(-1), m_Seconds(0)
{
}

c_WzDbDateTime::c_WzDbDateTime(char hour, char minute, float seconds)
    : m_Year(-1), m_Month(-1), m_Day(-1), m_Hour(hour), m_Minute(minute), m_Seconds(seconds)
{
}

c_WzDbDateTime::c_WzDbDateTime(short int year, char month, char day)
    : m_Year(year), m_Month(month), m_Day(day), m_Hour(-1), m_Minute(-1), m_Seconds(0)
{
}

c_WzDbDateTime::c_WzDbDateTime(short int year, char month, char day, char hour, char minute,
                               float seconds)
    : m_Year(year), m_Month(month), m_Day(day), m_Hour(hour), m_Minute(minute), m_Seconds(seconds)
{
}

void c_WzDbDateTime::Clear()
{
  m_Year = -1;
  m_Month = m_Day = m_Hour = m_Minute = -1;
  m_Seconds = 0;
}

bool c_WzDbDateTime::SetDate(int year, int month, int day)
{
  if (year < 0 || year > 32767 || month < 1 || month > 12 || day < 1 || day > 31)
    return false;
  m_Year = static_cast<short int>(year);
  m_Month = static_cast<char>(month);
  m_Day = static_cast<char>(day);
  return true;
}

bool c_WzDbDateTime::SetTime(int hour, int minute, float seconds)
{
  // Written so that a NaN fails the test.
  if (hour < 0 || hour > 24 || minute < 0 || minute > 59 || !(seconds >= 0 && seconds <= 59))
    return false;
  m_Hour = static_cast<char>(hour);
  m_Minute = static_cast<char>(minute);
  m_Seconds = seconds;
  return true;
}

void c_WzDbDateTime::SetNow()
{
  Poco::DateTime now;
  m_Year = static_cast<short int>(now.year());
  m_Month = static_cast<char>(now.month());
  m_Day = static_cast<char>(now.day());
  m_Hour = static_cast<char>(now.hour());
  m_Minute = static_cast<char>(now.minute());
  m_Seconds = static_cast<float>(now.second()) + static_cast<float>(now.millisecond()) / 1000.0f;
}

bool c_WzDbDateTime::operator==(const c_WzDbDateTime& other) const
{
  return m_Year == other.m_Year && m_Month == other.m_Month && m_Day == other.m_Day &&
         m_Hour == other.m_Hour && m_Minute == other.m_Minute && m_Seconds == other.m_Seconds;
}

namespace
{
// Formats and scanning patterns for both character widths.
template <typename t_Char>
struct s_Forms;

template <>
struct s_Forms<char>
{
  static constexpr const char* IsoDate = "%04d-%02d-%02d";
  static constexpr const char* DotDate = "%02d.%02d.%04d";
  static constexpr const char* Time = "%02d:%02d:%02g";
  static constexpr const char* IsoDateTime = "%04d-%02d-%02d %02d:%02d:%02g";
  static constexpr const char* DotDateTime = "%02d.%02d.%04d %02d:%02d:%02g";
  // The same layouts up to the seconds, whose start %n records.
  static constexpr const char* TimeHead = "%02d:%02d:%n";
  static constexpr const char* IsoDateTimeHead = "%04d-%02d-%02d %02d:%02d:%n";
  static constexpr const char* DotDateTimeHead = "%02d.%02d.%04d %02d:%02d:%n";
  template <typename... t_Args>
  static int Print(char* buf, size_t n, const char* fmt, t_Args... args)
  {
    return std::snprintf(buf, n, fmt, args...);
  }
  template <typename... t_Args>
  static int Scan(const char* text, const char* fmt, t_Args... args)
  {
    return std::sscanf(text, fmt, args...);
  }
};

template <>
struct s_Forms<wchar_t>
{
  static constexpr const wchar_t* IsoDate = L"%04d-%02d-%02d";
  static constexpr const wchar_t* DotDate = L"%02d.%02d.%04d";
  static constexpr const wchar_t* Time = L"%02d:%02d:%02g";
  static constexpr const wchar_t* IsoDateTime = L"%04d-%02d-%02d %02d:%02d:%02g";
  static constexpr const wchar_t* DotDateTime = L"%02d.%02d.%04d %02d:%02d:%02g";
  static constexpr const wchar_t* TimeHead = L"%02d:%02d:%n";
  static constexpr const wchar_t* IsoDateTimeHead = L"%04d-%02d-%02d %02d:%02d:%n";
  static constexpr const wchar_t* DotDateTimeHead = L"%02d.%02d.%04d %02d:%02d:%n";
  template <typename... t_Args>
  static int Print(wchar_t* buf, size_t n, const wchar_t* fmt, t_Args... args)
  {
    return std::swprintf(buf, n, fmt, args...);
  }
  template <typename... t_Args>
  static int Scan(const wchar_t* text, const wchar_t* fmt, t_Args... args)
  {
    return std::swscanf(text, fmt, args...);
  }
};

template <typename t_Char>
void Format(const c_WzDbDateTime& dt, bool dotted, std::basic_string<t_Char>& out)
{
  typedef s_Forms<t_Char> F;
  t_Char buffer[256];
  buffer[0] = 0;
  int year = dt.GetYear(), month = dt.GetMonth(), day = dt.GetDay();
  int hour = dt.GetHour(), minute = dt.GetMinute();
  double seconds = dt.GetSeconds();
  if (dt.IsDate())
  {
    if (dotted)
      F::Print(buffer, 256, F::DotDate, day, month, year);
    else
      F::Print(buffer, 256, F::IsoDate, year, month, day);
  }
  else if (dt.IsTime())
  {
    F::Print(buffer, 256, F::Time, hour, minute, seconds);
  }
  else if (dotted)
  {
    F::Print(buffer, 256, F::DotDateTime, day, month, year, hour, minute, seconds);
  }
  else
  {
    F::Print(buffer, 256, F::IsoDateTime, year, month, day, hour, minute, seconds);
  }
  out.assign(buffer);
}

// The seconds as the shortest fixed-point text that reads back to the same
// float, with two digits before the point ("07", "07.25", "00.001").
void AppendExactSeconds(std::string& out, float seconds)
{
  char buffer[64];  // the largest float in fixed notation has 39 digits
  std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer), seconds,
                                         std::chars_format::fixed);
  if (r.ec != std::errc())
    return;
  const char* point = buffer;
  while (point < r.ptr && *point >= '0' && *point <= '9')
    ++point;
  if (point - buffer == 1)
    out += '0';
  out.append(buffer, r.ptr);
}

bool IsBlank(unsigned long c)
{
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The seconds at `text` read whole, as the exact text form writes them: white
// space and a '+' skipped, then the longest number the C locale's float
// syntax allows. Independent of the process locale.
bool ReadExactSeconds(const char* text, float& seconds)
{
  while (IsBlank(static_cast<unsigned char>(*text)))
    ++text;
  if (*text == '+')
    ++text;
  const char* end = text;
  while (*end && static_cast<unsigned char>(*end) < 0x80)
    ++end;
  std::from_chars_result r = std::from_chars(text, end, seconds, std::chars_format::general);
  return r.ec == std::errc() && r.ptr != text;
}

bool ReadExactSeconds(const wchar_t* text, float& seconds)
{
  std::string narrow;
  for (; *text && static_cast<unsigned long>(*text) < 0x80; ++text)
    narrow += static_cast<char>(*text);
  return ReadExactSeconds(narrow.c_str(), seconds);
}
}  // namespace

void c_WzDbDateTime::ToString(std::string& out) const
{
  Format(*this, false, out);
}

void c_WzDbDateTime::ToString(std::wstring& out) const
{
  Format(*this, false, out);
}

void c_WzDbDateTime::ToString_DateDot(std::string& out) const
{
  Format(*this, true, out);
}

void c_WzDbDateTime::ToString_DateDot(std::wstring& out) const
{
  Format(*this, true, out);
}

void c_WzDbDateTime::ToString_DateDot_Exact(std::string& out) const
{
  char buffer[64];
  if (IsDate())
  {
    std::snprintf(buffer, sizeof(buffer), "%02d.%02d.%04d", int(m_Day), int(m_Month), int(m_Year));
    out.assign(buffer);
    return;
  }
  if (IsTime())
    std::snprintf(buffer, sizeof(buffer), "%02d:%02d:", int(m_Hour), int(m_Minute));
  else
    std::snprintf(buffer, sizeof(buffer), "%02d.%02d.%04d %02d:%02d:", int(m_Day), int(m_Month),
                  int(m_Year), int(m_Hour), int(m_Minute));
  out.assign(buffer);
  AppendExactSeconds(out, m_Seconds);
}

template <typename t_Char>
bool c_WzDbDateTime::FromStringT(const t_Char* text, bool exactSeconds)
{
  typedef s_Forms<t_Char> F;
  if (!text)
    return false;
  // Every integer conversion has a width of at most four digits, so scanning
  // cannot overflow whatever the text holds.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  float seconds = 0;
  // A layout that ends in the seconds: scanned whole, or up to the seconds
  // which are then read in full.
  auto timed = [&](const t_Char* full, const t_Char* head, int* a, int* b, int* c) {
    if (!exactSeconds)
      return F::Scan(text, full, a, b, c, &hour, &minute, &seconds) == 6;
    int at = -1;
    return F::Scan(text, head, a, b, c, &hour, &minute, &at) == 5 && at >= 0 &&
           ReadExactSeconds(text + at, seconds);
  };
  if (timed(F::IsoDateTime, F::IsoDateTimeHead, &year, &month, &day) ||
      timed(F::DotDateTime, F::DotDateTimeHead, &day, &month, &year))
  {
    if (!SetDate(year, month, day))
      return false;
    return SetTime(hour, minute, seconds);
  }
  if (F::Scan(text, F::IsoDate, &year, &month, &day) == 3 ||
      F::Scan(text, F::DotDate, &day, &month, &year) == 3)
    return SetDate(year, month, day);
  if (!exactSeconds && F::Scan(text, F::Time, &hour, &minute, &seconds) == 3)
    return SetTime(hour, minute, seconds);
  int at = -1;
  if (exactSeconds && F::Scan(text, F::TimeHead, &hour, &minute, &at) == 2 && at >= 0 &&
      ReadExactSeconds(text + at, seconds))
    return SetTime(hour, minute, seconds);
  return false;
}

bool c_WzDbDateTime::FromString(const char* text)
{
  return FromStringT(text, false);
}

bool c_WzDbDateTime::FromString(const wchar_t* text)
{
  return FromStringT(text, false);
}

bool c_WzDbDateTime::FromString_Exact(const char* text)
{
  return FromStringT(text, true);
}
