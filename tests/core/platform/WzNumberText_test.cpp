/*
 * Checks the number-text helpers. FormatDouble must give the shortest text that ParseDouble reads
 * back to the identical double. AppendFixed must write a set count of decimals. ParseDouble and
 * ParseInt64 must accept exactly one whole number with nothing around it. The round trip is
 * checked on fixed cases and on a hundred thousand random bit patterns.
 */
#include <wzdb/platform/WzNumberText.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <cstring>

TEST(WzNumberText, ShortestTextReadsBackToTheSameDouble)
{
  struct
  {
    double value;
    const char* text;
  } cases[] = {{0.1, "0.1"},         {3.14159, "3.14159"},    {15.74447664, "15.74447664"},
               {-0.0, "-0"},         {1e300, "1e+300"},       {2.5, "2.5"},
               {100, "100"},         {5e-324, "5e-324"},      {HUGE_VAL, "inf"},
               {-HUGE_VAL, "-inf"}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(c.text, WzNumberText::FormatDouble(c.value));
    double back = 0;
    ASSERT_TRUE(WzNumberText::ParseDouble(WzNumberText::FormatDouble(c.value), back)) << c.text;
    EXPECT_EQ(c.value, back);
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is compared separately to prove that
    // "-0" keeps the negative zero.
    EXPECT_EQ(std::signbit(c.value), std::signbit(back));
  }
  EXPECT_EQ("nan", WzNumberText::FormatDouble(std::nan("")));

  // A fixed seed gives the same random doubles on every run, so a failure can be repeated.
  std::mt19937_64 random(7);
  for (int i = 0; i < 100000; ++i)
  {
    uint64_t bits = random();
    double value;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&value, &bits, sizeof value);
    // Random bits also form infinities and NaNs, and a NaN never compares equal to itself, so only
    // finite values are round-tripped here.
    if (!std::isfinite(value))
      continue;
    double back = 0;
    ASSERT_TRUE(WzNumberText::ParseDouble(WzNumberText::FormatDouble(value), back));
    ASSERT_EQ(value, back);
  }
}

TEST(WzNumberText, FixedDecimals)
{
  std::string out;
  WzNumberText::AppendFixed(out, 3.14159, 2);
  out += ' ';
  WzNumberText::AppendFixed(out, -2.5, 0);
  out += ' ';
  WzNumberText::AppendFixed(out, 1e20, 1);
  // 1e20 is written in full without an exponent, and zero decimals drop the point entirely.
  EXPECT_EQ("3.14 -2 100000000000000000000.0", out);
}

TEST(WzNumberText, ParsingRefusesWhatIsNotOneWholeNumber)
{
  const char* refused[] = {"", " 1", "1 ", "1,5", "1.5x", "0x10", "+", "-", "e5", "1e", "--1",
                           "+-1", "1e400", "infinit", "nanx"};
  for (const char* text : refused)
  {
    double d = 42;
    EXPECT_FALSE(WzNumberText::ParseDouble(std::string(text), d)) << '"' << text << '"';
    // A refused text must leave the output untouched, so the earlier 42 is still there.
    EXPECT_EQ(42, d);
  }
  struct
  {
    const char* text;
    double value;
  } accepted[] = {{"1.5", 1.5}, {"+1.5", 1.5}, {"-.5", -0.5}, {"5.", 5}, {"1E3", 1000},
                  {"-INF", -HUGE_VAL}, {"Infinity", HUGE_VAL}};
  for (const auto& c : accepted)
  {
    double d = 0;
    EXPECT_TRUE(WzNumberText::ParseDouble(std::string(c.text), d)) << c.text;
    EXPECT_EQ(c.value, d);
  }
  double d = 0;
  EXPECT_TRUE(WzNumberText::ParseDouble(std::string("NaN"), d));
  EXPECT_TRUE(std::isnan(d));

  int64_t i = 0;
  EXPECT_TRUE(WzNumberText::ParseInt64(std::string("-9223372036854775808"), i));
  EXPECT_EQ(std::numeric_limits<int64_t>::min(), i);
  EXPECT_TRUE(WzNumberText::ParseInt64(std::string("+42"), i));
  EXPECT_EQ(42, i);
  // One above the int64 maximum must be refused rather than wrapped, and a decimal point is
  // refused even when the fraction is zero.
  for (const char* text : {"9223372036854775808", "1.0", "", "+-1", " 1", "1 "})
    EXPECT_FALSE(WzNumberText::ParseInt64(std::string(text), i)) << text;
}
