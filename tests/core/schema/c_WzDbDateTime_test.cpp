/*
 * Tests c_WzDbDateTime, which holds a date, a time or both and reports which one through IsDate,
 * IsTime and IsDateTime. The cases pin two text forms, ISO with dashes and day-first with dots, in
 * both narrow and wide strings. They check the lenient FromString readers, which drop fractional
 * seconds, and the _Exact writer and reader pair, which keeps float seconds exactly. They also
 * check that reading one part keeps the other, that setters reject out-of-range fields, and that
 * SetNow gives current UTC.
 */
#include <wzdb/schema/c_WzDbDateTime.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

namespace
{
std::string Iso(const c_WzDbDateTime& dt)
{
  std::string s;
  dt.ToString(s);
  return s;
}

std::string Dotted(const c_WzDbDateTime& dt)
{
  std::string s;
  dt.ToString_DateDot(s);
  return s;
}
}  // namespace

TEST(c_WzDbDateTime, StatesFollowYearAndHour)
{
  // The short and char casts pick the date-only and time-only constructors; plain ints with float
  // seconds pick the full one.
  c_WzDbDateTime unset, date(short(2021), char(3), char(4)), time(char(5), char(6), 7.0f), both(2021, 3, 4, 5, 6, 7.0f);
  EXPECT_FALSE(unset.IsDate() || unset.IsTime() || unset.IsDateTime());
  EXPECT_TRUE(date.IsDate() && !date.IsTime() && !date.IsDateTime());
  EXPECT_TRUE(!time.IsDate() && time.IsTime() && !time.IsDateTime());
  EXPECT_TRUE(!both.IsDate() && !both.IsTime() && both.IsDateTime());
  EXPECT_EQ(10, c_WzDbDateTime::GetByteSize());
  // Clear puts every field back to unset, so the value equals a default-constructed one.
  both.Clear();
  EXPECT_EQ(unset, both);
  c_WzDbDateTime y;
  y.SetYear(2021);
  EXPECT_EQ(2021, y.GetYear());
}

TEST(c_WzDbDateTime, TextForms)
{
  // Whole seconds print as two digits and others with their fraction (12.5 gives 12.5); an unset
  // value prints its negative fields, with the year padded to -001.
  struct
  {
    c_WzDbDateTime dt;
    const char* iso;
    const char* dotted;
  } cases[] = {
      {c_WzDbDateTime(2021, 3, 4, 5, 6, 7.0f), "2021-03-04 05:06:07", "04.03.2021 05:06:07"},
      {c_WzDbDateTime(short(2021), char(3), char(4)), "2021-03-04", "04.03.2021"},
      {c_WzDbDateTime(char(5), char(6), 12.5f), "05:06:12.5", "05:06:12.5"},
      {c_WzDbDateTime(char(5), char(6), 5.0f), "05:06:05", "05:06:05"},
      {c_WzDbDateTime(), "-001--1--1 -1:-1:00", "-1.-1.-001 -1:-1:00"},
  };
  // The expected wide text widens the ASCII literal one char at a time, which works because both
  // forms are plain ASCII.
  for (const auto& c : cases)
  {
    EXPECT_EQ(c.iso, Iso(c.dt));
    EXPECT_EQ(c.dotted, Dotted(c.dt));
    std::wstring wide;
    c.dt.ToString(wide);
    EXPECT_EQ(std::wstring(c.iso, c.iso + std::strlen(c.iso)), wide);
    c.dt.ToString_DateDot(wide);
    EXPECT_EQ(std::wstring(c.dotted, c.dotted + std::strlen(c.dotted)), wide);
  }
}

TEST(c_WzDbDateTime, ReadsEveryLayout)
{
  // The rows pin the lenient rules. Blanks before and between parts are skipped, and a time may
  // follow a date with no gap. A T after the date ends the read with the date alone. Hour 24 is
  // accepted, while minute 60 and month 13 fail. The day is checked only against 31. Fractional
  // seconds are dropped, so 5.5 gives 05. Years over four digits and negative years fail. A bad
  // time after a good date leaves that date set.
  struct
  {
    const char* text;
    bool ok;
    const char* iso;  // the state afterwards, starting from unset
  } cases[] = {
      {"2021-03-04 05:06:07", true, "2021-03-04 05:06:07"},
      {"04.03.2021 05:06:07", true, "2021-03-04 05:06:07"},
      {"2021-03-04", true, "2021-03-04"},
      {"04.03.2021", true, "2021-03-04"},
      {"05:06:07", true, "05:06:07"},
      {"  2021-03-04   05:06:07", true, "2021-03-04 05:06:07"},
      {"2021-03-0405:06:07", true, "2021-03-04 05:06:07"},
      {"2021-03-04T05:06:07", true, "2021-03-04"},
      {"24:00:00", true, "24:00:00"},
      {"10:60:00", false, "-001--1--1 -1:-1:00"},
      {"2021-13-01", false, "-001--1--1 -1:-1:00"},
      {"2021-02-31", true, "2021-02-31"},
      {"2021-03-04 25:00:00", false, "2021-03-04"},
      {"10:00:5.5", true, "10:00:05"},
      {"10:00:12.5", true, "10:00:12"},
      {"", false, "-001--1--1 -1:-1:00"},
      {"garbage", false, "-001--1--1 -1:-1:00"},
      {"99999-01-01", false, "-001--1--1 -1:-1:00"},
      {"-1-01-01", false, "-001--1--1 -1:-1:00"},
  };
  // The wchar_t overload must agree with the narrow one on the result and on every field.
  for (const auto& c : cases)
  {
    c_WzDbDateTime dt;
    EXPECT_EQ(c.ok, dt.FromString(c.text)) << c.text;
    EXPECT_EQ(c.iso, Iso(dt)) << c.text;
    std::wstring wide(c.text, c.text + std::strlen(c.text));
    c_WzDbDateTime wdt;
    EXPECT_EQ(c.ok, wdt.FromString(wide.c_str())) << c.text;
    EXPECT_EQ(dt, wdt) << c.text;
  }
}

TEST(c_WzDbDateTime, ExactTextReadsBackToTheSameFields)
{
  // Seconds of every float between 0 and 59 read back to the same bits;
  // dates and times alone as well.
  std::mt19937 random(5);
  std::uniform_int_distribution<uint32_t> bits(0, 0x426C0000u);  // 0 to 59.0f
  // Each random pattern becomes the seconds of a full value and of a time alone. The exact dotted
  // text must carry enough digits to rebuild that float.
  for (int i = 0; i < 20000; ++i)
  {
    uint32_t b = bits(random);
    float seconds;
    std::memcpy(&seconds, &b, 4);
    const c_WzDbDateTime values[] = {c_WzDbDateTime(2021, 3, 4, 5, 6, seconds),
                                     c_WzDbDateTime(char(23), char(59), seconds)};
    for (const c_WzDbDateTime& dt : values)
    {
      std::string text;
      dt.ToString_DateDot_Exact(text);
      c_WzDbDateTime back;
      ASSERT_TRUE(back.FromString_Exact(text.c_str())) << text;
      EXPECT_EQ(dt, back) << text;
    }
  }
  // The exact form pads whole seconds to two digits and adds only the digits needed to read back
  // (0.1f gives 00.1, 1e-5f gives 00.00001).
  const struct
  {
    c_WzDbDateTime dt;
    const char* exact;
  } cases[] = {
      {c_WzDbDateTime(2021, 3, 4, 5, 6, 7.0f), "04.03.2021 05:06:07"},
      {c_WzDbDateTime(2021, 3, 4, 5, 6, 7.25f), "04.03.2021 05:06:07.25"},
      {c_WzDbDateTime(2021, 3, 4, 5, 6, 0.1f), "04.03.2021 05:06:00.1"},
      {c_WzDbDateTime(2021, 3, 4, 5, 6, 58.999f), "04.03.2021 05:06:58.999"},
      {c_WzDbDateTime(2021, 3, 4, 5, 6, 1e-5f), "04.03.2021 05:06:00.00001"},
      {c_WzDbDateTime(short(2021), char(3), char(4)), "04.03.2021"},
      {c_WzDbDateTime(char(5), char(6), 12.5f), "05:06:12.5"},
  };
  for (const auto& c : cases)
  {
    std::string text;
    c.dt.ToString_DateDot_Exact(text);
    EXPECT_EQ(c.exact, text);
    c_WzDbDateTime back;
    EXPECT_TRUE(back.FromString_Exact(text.c_str())) << text;
    EXPECT_EQ(c.dt, back) << text;
  }
}

TEST(c_WzDbDateTime, ExactReadingTakesTheWholeSeconds)
{
  // As FromString, but the seconds are read whole.
  const struct
  {
    // Fractional seconds are kept, and ISO then prints them unpadded (5.5 gives 5.5). A blank or
    // sign before the seconds is allowed, and text after them is ignored. Seconds of 60 fail but
    // keep the date. Seconds that are no number end the read with the date alone and success. A
    // value of -1 or nan fails and leaves everything unset.
    const char* text;
    bool ok;
    const char* iso;
  } cases[] = {
      {"10:00:5.5", true, "10:00:5.5"},
      {"10:00:12.5", true, "10:00:12.5"},
      {"2021-03-04 05:06:07.125", true, "2021-03-04 05:06:7.125"},
      {"04.03.2021 05:06: 07.5xyz", true, "2021-03-04 05:06:7.5"},
      {"04.03.2021 05:06:+7", true, "2021-03-04 05:06:07"},
      {"2021-03-04 05:06:60", false, "2021-03-04"},
      {"2021-03-04 05:06:xx", true, "2021-03-04"},  // no seconds: a date alone
      {"10:00:-1", false, "-001--1--1 -1:-1:00"},
      {"10:00:nan", false, "-001--1--1 -1:-1:00"},
      {"04.03.2021", true, "2021-03-04"},
      {"garbage", false, "-001--1--1 -1:-1:00"},
  };
  for (const auto& c : cases)
  {
    c_WzDbDateTime dt;
    EXPECT_EQ(c.ok, dt.FromString_Exact(c.text)) << c.text;
    EXPECT_EQ(c.iso, Iso(dt)) << c.text;
  }
  EXPECT_FALSE(c_WzDbDateTime().FromString_Exact(nullptr));
}

TEST(c_WzDbDateTime, ReadingOnePartKeepsTheOther)
{
  c_WzDbDateTime dt(2000, 1, 2, 3, 4, 5.0f);
  ASSERT_TRUE(dt.FromString("04.03.2021"));
  EXPECT_EQ("2021-03-04 03:04:05", Iso(dt));
  // A time alone replaces hour, minute and seconds and leaves the date read before.
  ASSERT_TRUE(dt.FromString("10:11:12"));
  EXPECT_EQ("2021-03-04 10:11:12", Iso(dt));
  // Month 13 fails before anything is stored, so the previous value stays whole.
  EXPECT_FALSE(dt.FromString("2021-13-01 00:00:00"));
  EXPECT_EQ("2021-03-04 10:11:12", Iso(dt));
  EXPECT_FALSE(dt.FromString(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(dt.FromString(static_cast<const wchar_t*>(nullptr)));
}

TEST(c_WzDbDateTime, SettersCheckRanges)
{
  c_WzDbDateTime dt;
  // Year -1, month 0 and day 32 are rejected; year 0 is allowed and prints padded to four digits.
  EXPECT_FALSE(dt.SetDate(-1, 1, 1));
  EXPECT_FALSE(dt.SetDate(2000, 0, 1));
  EXPECT_FALSE(dt.SetDate(2000, 1, 32));
  EXPECT_TRUE(dt.SetDate(0, 12, 31));
  // Hour 25, minute -1, seconds 59.5 and NaN are rejected, while 24:59:59 passes.
  EXPECT_FALSE(dt.SetTime(25, 0, 0));
  EXPECT_FALSE(dt.SetTime(0, -1, 0));
  EXPECT_FALSE(dt.SetTime(0, 0, 59.5f));
  EXPECT_FALSE(dt.SetTime(0, 0, std::nanf("")));
  EXPECT_TRUE(dt.SetTime(24, 59, 59));
  EXPECT_EQ("0000-12-31 24:59:59", Iso(dt));
}

TEST(c_WzDbDateTime, NowIsCurrentUtc)
{
  c_WzDbDateTime dt;
  std::time_t before = std::time(nullptr);
  dt.SetNow();
  std::time_t after = std::time(nullptr);
  ASSERT_TRUE(dt.IsDateTime());
  std::tm tm{};
  // timegm reads the fields as UTC, so a local-time result would miss the window. The cast drops
  // fractional seconds, hence the one-second slack on each side.
  tm.tm_year = dt.GetYear() - 1900;
  tm.tm_mon = dt.GetMonth() - 1;
  tm.tm_mday = dt.GetDay();
  tm.tm_hour = dt.GetHour();
  tm.tm_min = dt.GetMinute();
  tm.tm_sec = static_cast<int>(dt.GetSeconds());
  std::time_t got = timegm(&tm);
  EXPECT_GE(got, before - 1);
  EXPECT_LE(got, after + 1);
  EXPECT_LT(dt.GetSeconds(), 60.0f);
}
