// How comparisons order date-times: with each other, and with texts that
// read as a date, a time of day or both.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class c_WzDbDateTime;

namespace ExprEval
{
// A date-time as comparisons see it. A value with a date and no time stands
// for the start of its day.
struct s_DateTimeKey
{
  bool hasDate = false;
  bool hasTime = false;
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0;
  double seconds = 0;  // as the float a date-time holds
};

// The key of a date-time value; false for one that holds neither a date nor
// a time.
bool DateTimeKeyOf(const c_WzDbDateTime& value, s_DateTimeKey& key);

// Reads a whole text (blanks around it allowed) as
//   a date: 2000-01-31 (ISO, year first) or 31.01.2000 (dotted, day first),
//   a time of day: 10:30, 10:30:15 or 10:30:15.25,
//   or a date, then blanks or a 'T', then a time: 2000-01-31T10:30:15.
// Fields are checked as a date-time's setters check them (month 1 to 12, day
// 1 to 31, hour 0 to 24, minute 0 to 59, seconds below 60). False when the
// text is anything else.
bool ReadDateTimeText(std::string_view text, s_DateTimeKey& key);

// -1, 0 or 1 as `a` comes before, with or after `b`. Two values with dates
// compare by date and then by time of day; two times of day by time. A date
// and a bare time of day cannot be compared: false, `order` unchanged.
bool OrderDateTimes(const s_DateTimeKey& a, const s_DateTimeKey& b, int& order);
}  // namespace ExprEval
