/*
 * Checks the code page name table and the iconv wrapper. WzCodePageIconvName maps a numeric code
 * page to an iconv encoding name, or to null. Every name it gives must open in both directions
 * against the wide encoding. c_WzIconv is opened with a source and a target name. Convert then
 * advances the input and output pointers and counts and reports done, full, invalid or incomplete.
 * Reset clears state between unrelated inputs, and Finish writes whatever a stateful target needs
 * to return to its initial state.
 */
#include <wzdb/platform/WzCodePageNames.h>
#include <wzdb/platform/c_WzIconv.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(WzCodePageNames, NamesTheCommonCodePages)
{
  EXPECT_STREQ("UTF-8", WzCodePageIconvName(65001));
  EXPECT_STREQ("CP1252", WzCodePageIconvName(1252));
  EXPECT_STREQ("CP850", WzCodePageIconvName(850));
  EXPECT_STREQ("ISO-8859-1", WzCodePageIconvName(28591));
  EXPECT_STREQ("KOI8-R", WzCodePageIconvName(20866));
  for (unsigned int none : {0u, 1u, 720u, 1000u, 1200u, 10001u, 57002u, 65002u, 4294967295u})
    EXPECT_EQ(nullptr, WzCodePageIconvName(none)) << none;
}

// Every name of the table must be one this system's iconv converts in both
// directions (a misspelt name would silently turn a code page off).
TEST(WzCodePageNames, EveryNamedCodePageOpens)
{
  int named = 0;
  // The table can only be reached through the lookup, so every number up to 70000 is tried, and
  // the count check makes sure the scan did find the named pages.
  for (unsigned int cp = 0; cp <= 70000; ++cp)
  {
    const char* name = WzCodePageIconvName(cp);
    if (!name)
      continue;
    ++named;
    c_WzIconv decoder, encoder;
    EXPECT_TRUE(decoder.Open(name, c_WzIconv::WideName())) << cp << " " << name;
    EXPECT_TRUE(encoder.Open(c_WzIconv::WideName(), name)) << cp << " " << name;
  }
  EXPECT_GT(named, 100);
}

TEST(c_WzIconv, OpenAndClose)
{
  c_WzIconv cv;
  EXPECT_FALSE(cv.IsOpen());
  EXPECT_FALSE(cv.Open("NO-SUCH-ENCODING", "UTF-8"));
  EXPECT_FALSE(cv.Open(nullptr, "UTF-8"));
  EXPECT_FALSE(cv.IsOpen());
  ASSERT_TRUE(cv.Open("CP1252", "UTF-8"));
  EXPECT_TRUE(cv.IsOpen());
  // A second Open first drops the converter already open, so its failure leaves none open.
  EXPECT_FALSE(cv.Open("CP1252", "NO-SUCH-ENCODING"));  // closes the earlier one
  EXPECT_FALSE(cv.IsOpen());

  const char* in = "a";
  size_t inLeft = 1;
  char buf[8];
  char* out = buf;
  size_t outLeft = sizeof(buf);
  // Convert and Finish on a closed converter both report e_Error.
  EXPECT_EQ(c_WzIconv::e_Error, cv.Convert(in, inLeft, out, outLeft));
  EXPECT_EQ(c_WzIconv::e_Error, cv.Finish(out, outLeft));
}

TEST(c_WzIconv, ConvertsAndAdvances)
{
  c_WzIconv cv;
  ASSERT_TRUE(cv.Open("CP1252", "UTF-8"));
  const char src[] = "\xC4\x80x";
  const char* in = src;
  size_t inLeft = 3;
  char buf[16];
  char* out = buf;
  size_t outLeft = sizeof(buf);
  ASSERT_EQ(c_WzIconv::e_Done, cv.Convert(in, inLeft, out, outLeft));
  // All three input bytes are consumed: the pointer moves by three and the count reaches zero.
  EXPECT_EQ(src + 3, in);
  EXPECT_EQ(0u, inLeft);
  EXPECT_EQ("\xC3\x84\xE2\x82\xAC" "x", std::string(buf, out));
  // The output is a two-byte form, a three-byte form and x, six bytes in all, and outLeft shrinks
  // by the same six.
  EXPECT_EQ(sizeof(buf) - 6, outLeft);
}

TEST(c_WzIconv, NeverWritesBeyondTheRoom)
{
  c_WzIconv cv;
  ASSERT_TRUE(cv.Open("CP1252", "UTF-8"));
  const char* in = "\xC4\xC4\xC4";
  size_t inLeft = 3;
  char buf[8];
  std::memset(buf, '#', sizeof(buf));
  char* out = buf;
  size_t outLeft = 3;  // room for one two-byte character only
  // Three bytes of room hold one two-byte result but not two, so conversion stops after the first
  // character with e_Full and leaves two input bytes.
  EXPECT_EQ(c_WzIconv::e_Full, cv.Convert(in, inLeft, out, outLeft));
  EXPECT_EQ(2u, inLeft);
  EXPECT_EQ(buf + 2, out);
  // The '#' fill shows that nothing was written past the converted character, even though one byte
  // of room remained.
  EXPECT_EQ('#', buf[2]);
  EXPECT_EQ('#', buf[3]);
}

TEST(c_WzIconv, ReportsInvalidAndIncompleteInput)
{
  c_WzIconv cv;
  ASSERT_TRUE(cv.Open("UTF-8", "CP1252"));
  char buf[16];
  {
    const char src[] = "ab\xFF" "c";
    const char* in = src;
    size_t inLeft = 4;
    char* out = buf;
    size_t outLeft = sizeof(buf);
    EXPECT_EQ(c_WzIconv::e_Invalid, cv.Convert(in, inLeft, out, outLeft));
    EXPECT_EQ(src + 2, in);  // stops at the offending byte
    EXPECT_EQ("ab", std::string(buf, out));
  }
  {
    const char* in = "\xE2\x82";  // a cut-off euro sign
    size_t inLeft = 2;
    char* out = buf;
    size_t outLeft = sizeof(buf);
    // Reset clears any state left by the failed call before the next, unrelated input.
    cv.Reset();
    // A sequence cut off at the end of the input is e_Incomplete, not e_Invalid, so a caller can
    // keep those bytes and retry once more arrive.
    EXPECT_EQ(c_WzIconv::e_Incomplete, cv.Convert(in, inLeft, out, outLeft));
  }
  {
    const char* in = "\xE2\x98\x83";  // a snowman: not in the target
    size_t inLeft = 3;
    char* out = buf;
    size_t outLeft = sizeof(buf);
    cv.Reset();
    // A well-formed character that the target cannot represent is also reported as e_Invalid.
    EXPECT_EQ(c_WzIconv::e_Invalid, cv.Convert(in, inLeft, out, outLeft));
  }
}

TEST(c_WzIconv, FinishReturnsToTheInitialShiftState)
{
  c_WzIconv cv;
  ASSERT_TRUE(cv.Open("UTF-8", "ISO-2022-JP"));
  const char* in = "\xE6\x97\xA5";  // a kanji switches to the two-byte set
  size_t inLeft = 3;
  char buf[16];
  char* out = buf;
  size_t outLeft = sizeof(buf);
  ASSERT_EQ(c_WzIconv::e_Done, cv.Convert(in, inLeft, out, outLeft));
  char* tail = out;
  size_t tiny = 2;  // the way back to ASCII needs three bytes
  // Finish with too little room reports e_Full and, as the next call shows, can then be retried
  // with a larger buffer.
  EXPECT_EQ(c_WzIconv::e_Full, cv.Finish(tail, tiny));
  ASSERT_EQ(c_WzIconv::e_Done, cv.Finish(out, outLeft));
  EXPECT_EQ("\x1B$BF|\x1B(B", std::string(buf, out));
}
