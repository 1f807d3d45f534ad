/*
 * Checks conversion between wide strings and UTF-8. Every scalar value must round-trip, each
 * encoded length must be produced, and ill-formed input on either side must turn into U+FFFD
 * instead of failing. The wide side holds whole code points up to U+10FFFF in one unit, yet a
 * valid surrogate pair of wide units is still combined into one character. A null source gives an
 * empty result.
 */
#include <wzdb/platform/WzUnicode.h>

#include <gtest/gtest.h>

TEST(WzUnicode, RoundTripsAllOfUnicode)
{
  std::wstring all;
  // The loop starts at 1 and skips D800 to DFFF, which are not scalar values and would come back
  // as replacement characters.
  for (wchar_t c = 1; c <= 0x10FFFF; ++c)
    if (c < 0xD800 || c > 0xDFFF)
      all.push_back(c);
  std::string utf8 = WzWideToUtf8(all);
  EXPECT_EQ(all, WzUtf8ToWide(utf8));
}

TEST(WzUnicode, EncodesByLength)
{
  EXPECT_EQ("A", WzWideToUtf8(L"A"));
  EXPECT_EQ("\xC3\xA4", WzWideToUtf8(L"\u00E4"));
  EXPECT_EQ("\xE2\x82\xAC", WzWideToUtf8(L"\u20AC"));
  EXPECT_EQ("\xF0\x9F\x98\x80", WzWideToUtf8(L"\U0001F600"));
  EXPECT_EQ(L"\U0001F600", WzUtf8ToWide("\xF0\x9F\x98\x80"));
}

TEST(WzUnicode, IllFormedUtf8BecomesReplacementCharacters)
{
  const wchar_t R = 0xFFFD;
  struct
  {
    std::string in;
    std::wstring out;
  } cases[] = {
      {"\x80", {R}},
      {"a\xBF" "b", {L'a', R, L'b'}},
      {"\xC0\x80", {R, R}},                      // overlong NUL
      {"\xC3", {R}},                             // truncated at the end
      {"\xE2\x82", {R}},                         // truncated three-byte form
      {"\xE2\x82" "A", {R, L'A'}},
      {"\xED\xA0\x80", {R, R, R}},               // an encoded surrogate
      {"\xF4\x90\x80\x80", {R, R, R, R}},        // above U+10FFFF
      {"\xF0\x80\x80\x80", {R, R, R, R}},        // overlong four-byte form
      {"\xF5\x80", {R, R}},
      {"\xFF", {R}},
      {"\xF0\x9F\x98", {R}},
      {std::string("a\0b", 3), {L'a', 0, L'b'}},
  };
  // Per the table, a valid but cut-off prefix gives a single replacement. An overlong, surrogate
  // or out-of-range sequence gives one replacement per byte. An embedded zero byte passes through
  // as a character.
  for (const auto& c : cases)
  {
    std::wstring got;
    WzAppendUtf8AsWide(got, c.in.data(), c.in.size());
    // PrintToString shows the input bytes escaped in the failure message.
    EXPECT_EQ(c.out, got) << testing::PrintToString(c.in);
  }
}

TEST(WzUnicode, InvalidWideUnitsBecomeReplacementCharacters)
{
  const std::string R = "\xEF\xBF\xBD";
  std::wstring lone = {static_cast<wchar_t>(0xD800), L'x'};
  EXPECT_EQ(R + "x", WzWideToUtf8(lone));
  std::wstring pair = {static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
  EXPECT_EQ("\xF0\x9F\x98\x80", WzWideToUtf8(pair));
  // -1 in a wchar_t lies outside Unicode whether wchar_t is signed or not, so, like 0x110000, it
  // becomes a replacement.
  std::wstring big = {static_cast<wchar_t>(0x110000), static_cast<wchar_t>(-1)};
  EXPECT_EQ(R + R, WzWideToUtf8(big));
  // A low surrogate before a high one is no pair, so each unit becomes its own replacement.
  std::wstring lowFirst = {static_cast<wchar_t>(0xDC00), static_cast<wchar_t>(0xD800)};
  EXPECT_EQ(R + R, WzWideToUtf8(lowFirst));
}

TEST(WzUnicode, NullGivesEmpty)
{
  EXPECT_EQ(L"", WzUtf8ToWide(static_cast<const char*>(nullptr)));
  EXPECT_EQ("", WzWideToUtf8(static_cast<const wchar_t*>(nullptr)));
  std::string out = "keep";
  // A null source appends nothing even with a nonzero length, and the existing contents stay.
  WzAppendWideAsUtf8(out, nullptr, 3);
  EXPECT_EQ("keep", out);
}
