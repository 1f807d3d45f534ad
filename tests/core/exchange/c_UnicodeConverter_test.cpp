/*
 * Tests that toUTF16 and toUTF8 append to the output string instead of replacing it, add nothing
 * for null or empty input, stop at the first NUL, join a UTF-16 surrogate pair, and turn an
 * ill-formed byte into U+FFFD.
 */
#include <wzdb/exchange/c_UnicodeConverter.h>

#include <gtest/gtest.h>

TEST(c_UnicodeConverter, AppendsWithoutClearing)
{
  std::wstring w = L"x";
  c_UnicodeConverter::toUTF16("a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", w);
  EXPECT_EQ(std::wstring(L"xa\u00E4\u20AC\U0001F600"), w);
  // The std::string overload appends after the earlier result as well.
  c_UnicodeConverter::toUTF16(std::string("b"), w);
  EXPECT_EQ(std::wstring(L"xa\u00E4\u20AC\U0001F600b"), w);

  std::string s = "y";
  c_UnicodeConverter::toUTF8(L"a\u00E4\U0001F600", s);
  EXPECT_EQ("ya\xC3\xA4\xF0\x9F\x98\x80", s);
  c_UnicodeConverter::toUTF8(std::wstring(L"\u20AC"), s);
  EXPECT_EQ("ya\xC3\xA4\xF0\x9F\x98\x80\xE2\x82\xAC", s);
}

TEST(c_UnicodeConverter, NullAndEmptyAppendNothing)
{
  std::wstring w = L"keep";
  // The cast picks the pointer overload, so a null pointer reaches it.
  c_UnicodeConverter::toUTF16(static_cast<const char*>(nullptr), w);
  c_UnicodeConverter::toUTF16("", w);
  c_UnicodeConverter::toUTF16(std::string(), w);
  EXPECT_EQ(L"keep", w);
  std::string s = "keep";
  c_UnicodeConverter::toUTF8(static_cast<const wchar_t*>(nullptr), s);
  c_UnicodeConverter::toUTF8(L"", s);
  EXPECT_EQ("keep", s);
}

TEST(c_UnicodeConverter, StopsAtTheFirstNul)
{
  std::wstring w;
  // The length 5 keeps the embedded NUL inside the string, so the stop comes from the converter.
  c_UnicodeConverter::toUTF16(std::string("ab\0cd", 5), w);
  EXPECT_EQ(L"ab", w);
  std::string s;
  c_UnicodeConverter::toUTF8(std::wstring(L"ab\0cd", 5), s);
  EXPECT_EQ("ab", s);
}

TEST(c_UnicodeConverter, SurrogatePairsAndIllFormedInput)
{
  std::string s;
  // Two separate wchar_t units plus a terminating zero.
  const wchar_t pair[] = {static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00), 0};
  c_UnicodeConverter::toUTF8(pair, s);
  EXPECT_EQ("\xF0\x9F\x98\x80", s);
  std::wstring w;
  c_UnicodeConverter::toUTF16("a\xFF" "b", w);
  EXPECT_EQ(std::wstring(L"a\uFFFDb"), w);
}
