// Date-time fields, their text forms and their parsing.
#include "c_WzDbDateTime.h"

#include "platform/internal/WzCText.h"

#include <charconv>
#include <cstring>

#include <Poco/DateTime.h>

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
// The text forms, built as the C library prints them with the formats
// "%04d-%02d-%02d", "%02d.%02d.%04d", "%02d:%02d:%02g" and their joins, but
// with no locale involved: the seconds keep their point.
void AppendDate(std::string& out, const c_WzDbDateTime& dt, bool dotted)
{
  if (dotted)
  {
    WzCText::AppendInt(out, dt.GetDay(), 2);
    out += '.';
    WzCText::AppendInt(out, dt.GetMonth(), 2);
    out += '.';
    WzCText::AppendInt(out, dt.GetYear(), 4);
  }
  else
  {
    WzCText::AppendInt(out, dt.GetYear(), 4);
    out += '-';
    WzCText::AppendInt(out, dt.GetMonth(), 2);
    out += '-';
    WzCText::AppendInt(out, dt.GetDay(), 2);
  }
}

void AppendTime(std::string& out, const c_WzDbDateTime& dt)
{
  WzCText::AppendInt(out, dt.GetHour(), 2);
  out += ':';
  WzCText::AppendInt(out, dt.GetMinute(), 2);
  out += ':';
  WzCText::AppendGeneral(out, dt.GetSeconds(), 2);
}

std::string Format(const c_WzDbDateTime& dt, bool dotted)
{
  std::string text;
  if (dt.IsDate())
    AppendDate(text, dt, dotted);
  else if (dt.IsTime())
    AppendTime(text, dt);
  else
  {
    // Date and time, or an unset date-time printed with its -1 fields.
    AppendDate(text, dt, dotted);
    text += ' ';
    AppendTime(text, dt);
  }
  return text;
}

void Format(const c_WzDbDateTime& dt, bool dotted, std::string& out)
{
  out = Format(dt, dotted);
}

void Format(const c_WzDbDateTime& dt, bool dotted, std::wstring& out)
{
  const std::string text = Format(dt, dotted);
  out.assign(text.begin(), text.end());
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

// The seconds of a text whose layout was already matched: they start after
// the second ':' (dates never hold one) and are read whole, white space and a
// '+' skipped, as the longest number the C locale's float syntax allows.
template <typename t_Char>
bool ReadExactSeconds(const t_Char* text, float& seconds)
{
  int colons = 0;
  while (*text && colons < 2)
    if (*text++ == ':')
      ++colons;
  if (colons < 2)
    return false;
  while (WzCText::IsSpace(*text))
    ++text;
  if (*text == '+')
    ++text;
  std::string narrow;
  for (; *text && static_cast<unsigned long>(*text) < 0x80; ++text)
    narrow += static_cast<char>(*text);
  const char* begin = narrow.c_str();
  std::from_chars_result r =
      std::from_chars(begin, begin + narrow.size(), seconds, std::chars_format::general);
  return r.ec == std::errc() && r.ptr != begin;
}

// The layouts a date-time is read from, in the order they are tried.
const char* const kIsoDateTime = "%04d-%02d-%02d %02d:%02d:%02g";
const char* const kDotDateTime = "%02d.%02d.%04d %02d:%02d:%02g";
const char* const kIsoDate = "%04d-%02d-%02d";
const char* const kDotDate = "%02d.%02d.%04d";
const char* const kTime = "%02d:%02d:%02g";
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
  out.clear();
  if (IsDate())
  {
    AppendDate(out, *this, true);
    return;
  }
  if (!IsTime())
  {
    AppendDate(out, *this, true);
    out += ' ';
  }
  WzCText::AppendInt(out, m_Hour, 2);
  out += ':';
  WzCText::AppendInt(out, m_Minute, 2);
  out += ':';
  AppendExactSeconds(out, m_Seconds);
}

template <typename t_Char>
bool c_WzDbDateTime::FromStringT(const t_Char* text, bool exactSeconds)
{
  if (!text)
    return false;
  // The texts are read as the C library's sscanf reads them with these
  // layouts in the C locale (see WzCText::Scan). Every integer field is at
  // most four digits wide, so reading cannot overflow whatever the text holds.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  float seconds = 0;
  // The exact form reads the seconds whole once the layout matched; the
  // plain one takes at most two characters of them, as the layout says.
  if ((WzCText::Scan(text, kIsoDateTime, &year, &month, &day, &hour, &minute, &seconds) == 6 ||
       WzCText::Scan(text, kDotDateTime, &day, &month, &year, &hour, &minute, &seconds) == 6) &&
      (!exactSeconds || ReadExactSeconds(text, seconds)))
  {
    if (!SetDate(year, month, day))
      return false;
    return SetTime(hour, minute, seconds);
  }
  if (WzCText::Scan(text, kIsoDate, &year, &month, &day) == 3 ||
      WzCText::Scan(text, kDotDate, &day, &month, &year) == 3)
    return SetDate(year, month, day);
  if (WzCText::Scan(text, kTime, &hour, &minute, &seconds) == 3 &&
      (!exactSeconds || ReadExactSeconds(text, seconds)))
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
