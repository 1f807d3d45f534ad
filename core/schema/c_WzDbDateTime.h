// A date, a time of day, or both, without time zone. A year of -1 means "no
// date", an hour of -1 means "no time". Two text forms are written and read:
// ISO-like ("2021-03-04 05:06:07") and dotted ("04.03.2021 05:06:07").
#pragma once

#include <wzdb/platform/WzExport.h>

#include <string>

class WZDB_API c_WzDbDateTime
{
public:
  // Unset: no date and no time.
  c_WzDbDateTime();
  // Time only. Arguments are stored without checks.
  c_WzDbDateTime(char hour, char minute, float seconds);
  // Date only.
  c_WzDbDateTime(short int year, char month, char day);
  // Date and time.
  c_WzDbDateTime(short int year, char month, char day, char hour, char minute, float seconds);

  // Back to unset.
  void Clear();

  bool IsDate() const { return m_Year != -1 && m_Hour == -1; }
  bool IsTime() const { return m_Year == -1 && m_Hour != -1; }
  bool IsDateTime() const { return m_Year != -1 && m_Hour != -1; }
  // The storage size of the six fields: always 10.
  static int GetByteSize() { return 10; }

  short int GetYear() const { return m_Year; }
  char GetMonth() const { return m_Month; }
  char GetDay() const { return m_Day; }
  char GetHour() const { return m_Hour; }
  char GetMinute() const { return m_Minute; }
  float GetSeconds() const { return m_Seconds; }
  void SetYear(short int year) { m_Year = year; }
  void SetMonth(char month) { m_Month = month; }
  void SetDay(char day) { m_Day = day; }
  void SetHour(char hour) { m_Hour = hour; }
  void SetMinute(char minute) { m_Minute = minute; }
  void SetSeconds(float seconds) { m_Seconds = seconds; }

  // Stores the date when year >= 0, 1 <= month <= 12 and 1 <= day <= 31 (the
  // month's length is not checked); false and no change otherwise.
  bool SetDate(int year, int month, int day);
  // Stores the time when 0 <= hour <= 24, 0 <= minute <= 59 and
  // 0 <= seconds <= 59; false and no change otherwise.
  bool SetTime(int hour, int minute, float seconds);
  // The current date and time in UTC, to the millisecond.
  void SetNow();

  // All six fields equal.
  bool operator==(const c_WzDbDateTime& other) const;
  bool operator!=(const c_WzDbDateTime& other) const { return !(*this == other); }

  // Replace `out` with the ISO-like text form.
  void ToString(std::string& out) const;
  void ToString(std::wstring& out) const;
  // Replace `out` with the dotted text form (day first).
  void ToString_DateDot(std::string& out) const;
  void ToString_DateDot(std::wstring& out) const;
  // Replace `out` with the dotted text form whose seconds read back exactly:
  // the shortest text of the float, with two digits before the point
  // ("04.03.2021 05:06:07.25"). The form exchange texts carry.
  void ToString_DateDot_Exact(std::string& out) const;

  // Reads a date and time, a date or a time in either text form. A date (and a
  // time) is stored only when valid; for a valid date followed by an invalid
  // time the date stays stored and the result is false. False for null text
  // or when no form matches.
  bool FromString(const char* text);
  bool FromString(const wchar_t* text);
  // FromString, except that the seconds are read whole and independently of
  // the process locale ("07.25" gives 7.25, not 7), so the texts of
  // ToString_DateDot_Exact (and of ToString) read back to the same fields.
  bool FromString_Exact(const char* text);

private:
  template <typename t_Char>
  bool FromStringT(const t_Char* text, bool exactSeconds);

  short int m_Year;
  char m_Month;
  char m_Day;
  char m_Hour;
  char m_Minute;
  float m_Seconds;
};
