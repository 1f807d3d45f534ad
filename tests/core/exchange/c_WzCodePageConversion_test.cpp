#include <wzdb/exchange/c_WzCodePageConversion.h>
#include <wzdb/platform/WzCodePageNames.h>
#include <wzdb/platform/WzUnicode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{
typedef c_WzCodePageConversion::s_cp_desc t_Row;

std::string Converted(c_WzCodePageConversion& cv, const char* text)
{
  const char* r = cv.Convert(text);
  return r ? std::string(r) : std::string("<null>");
}

std::vector<const t_Row*> Rows(const t_Row* table)
{
  std::vector<const t_Row*> rows;
  for (; table->codepage != 0; ++table)
    rows.push_back(table);
  return rows;
}

// The code pages of both tables that this system can convert.
std::vector<unsigned int> ConvertibleCodePages()
{
  std::set<unsigned int> pages;
  for (const t_Row* table : {c_WzCodePageConversion::GetListWin(), c_WzCodePageConversion::GetListSHP()})
    for (const t_Row* row : Rows(table))
      if (WzCodePageIconvName(static_cast<unsigned int>(row->codepage)))
        pages.insert(static_cast<unsigned int>(row->codepage));
  return std::vector<unsigned int>(pages.begin(), pages.end());
}
}  // namespace

TEST(c_WzCodePageConversion, EqualCodePagesConvertNothing)
{
  c_WzCodePageConversion cv;
  EXPECT_EQ(65001u, cv.GetFromCP());
  EXPECT_EQ(65001u, cv.GetToCP());
  EXPECT_FALSE(cv.IsConvert());
  EXPECT_EQ(nullptr, cv.Convert("abc"));
  EXPECT_EQ(nullptr, cv.Convert(""));
  c_WzCodePageConversion same(1252, 1252);
  EXPECT_FALSE(same.IsConvert());
  EXPECT_EQ(nullptr, same.Convert("\xC4"));
}

TEST(c_WzCodePageConversion, NullAndEmptyTextsComeBackAsTheyAre)
{
  c_WzCodePageConversion cv(1252, 65001);
  EXPECT_TRUE(cv.IsConvert());
  const char* empty = "";
  EXPECT_EQ(empty, cv.Convert(empty));
  EXPECT_EQ(nullptr, cv.Convert(nullptr));
}

TEST(c_WzCodePageConversion, Windows1252ToUtf8)
{
  c_WzCodePageConversion cv(1252, 65001);
  EXPECT_EQ("\xC3\x84\xC3\x96\xC3\x9C", Converted(cv, "\xC4\xD6\xDC"));  // A, O, U with diaeresis
}

// Bytes in a code page and the same text in UTF-8, checked both ways.
TEST(c_WzCodePageConversion, KnownTextsInBothDirections)
{
  struct
  {
    unsigned int cp;
    const char* bytes;
    const char* utf8;
  } cases[] = {
      {1252, "\xC4\xD6\xDC\x80", "\xC3\x84\xC3\x96\xC3\x9C\xE2\x82\xAC"},
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {866, "\x8F\xE0\xA8\xA2\xA5\xE2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {20866, "\xF0\xD2\xC9\xD7\xC5\xD4", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {437, "\x81\xB0", "\xC3\xBC\xE2\x96\x91"},
      {850, "\x9B\xD5", "\xC3\xB8\xC4\xB1"},
      {932, "\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {936, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
      {949, "\xC7\xD1\xB1\xB9", "\xED\x95\x9C\xEA\xB5\xAD"},
      {950, "\xA4\xA4\xA4\xE5", "\xE4\xB8\xAD\xE6\x96\x87"},
      {874, "\x80\xA1", "\xE2\x82\xAC\xE0\xB8\x81"},
      {1361, "\x88\x61", "\xEA\xB0\x80"},
      {10000, "\x80\xA5", "\xC3\x84\xE2\x80\xA2"},
      {10007, "\x80", "\xD0\x90"},
      {28591, "\xE9", "\xC3\xA9"},
      {28605, "\xA4", "\xE2\x82\xAC"},
      {37, "\xC1\x81\xF0", "Aa0"},
      {20127, "abc", "abc"},
      {50220, "\x1B$BF|K\\\x1B(B", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {54936, "\x90\x30\x81\x30", "\xF0\x90\x80\x80"},
      {65000, "+AOk-", "\xC3\xA9"},
  };
  for (const auto& c : cases)
  {
    c_WzCodePageConversion in(c.cp, 65001), out(65001, c.cp);
    EXPECT_EQ(c.utf8, Converted(in, c.bytes)) << c.cp;
    EXPECT_EQ(c.bytes, Converted(out, c.utf8)) << c.cp;
  }
}

TEST(c_WzCodePageConversion, BetweenTwoNarrowCodePages)
{
  c_WzCodePageConversion cv(1251, 866);
  EXPECT_EQ("\x8F\xE0\xA8\xA2\xA5\xE2", Converted(cv, "\xCF\xF0\xE8\xE2\xE5\xF2"));
  cv.SetFromCP(20866);  // the same word in KOI8-R
  EXPECT_EQ("\x8F\xE0\xA8\xA2\xA5\xE2", Converted(cv, "\xF0\xD2\xC9\xD7\xC5\xD4"));
  cv.SetToCP(65001);
  EXPECT_EQ("\xD0\x9F", Converted(cv, "\xF0"));
}

TEST(c_WzCodePageConversion, LaterConversionsReuseTheBuffer)
{
  c_WzCodePageConversion cv(1252, 65001);
  const char* first = cv.Convert("\xC4\xC4\xC4\xC4\xC4\xC4");
  ASSERT_NE(nullptr, first);
  const char* second = cv.Convert("\xD6");
  EXPECT_EQ(first, second);
  EXPECT_STREQ("\xC3\x96", first);  // the earlier result now shows the new text
  std::string longer(5000, '\xDC');
  const char* third = cv.Convert(longer.c_str());
  ASSERT_NE(nullptr, third);
  EXPECT_EQ(10000u, std::string(third).size());
}

TEST(c_WzCodePageConversion, UnfitBytesAndCharactersAreReplaced)
{
  struct
  {
    unsigned int from, to;
    const char* text;
    const char* expected;
  } cases[] = {
      {65001, 1252, "a\xFF" "b", "a?b"},                 // ill-formed UTF-8 -> U+FFFD -> '?'
      {65001, 28591, "x\xE2\x82\xAC", "x?"},             // no euro sign in Latin 1
      {65001, 37, "\xE2\x82\xAC", "\x6F"},               // the EBCDIC question mark
      {65001, 50220, "\xE6\x97\xA5\xE2\x82\xAC", "\x1B$BF|\x1B(B?"},
      {932, 65001, "a\x93", "a\xEF\xBF\xBD"},           // a cut-off double-byte character
      {1252, 65001, "\x81", "\xEF\xBF\xBD"},            // unassigned in CP1252
      {65001, 65000, "\xC3\xA9" "a", "+AOk-a"},
  };
  for (const auto& c : cases)
  {
    c_WzCodePageConversion cv(c.from, c.to);
    EXPECT_EQ(c.expected, Converted(cv, c.text)) << c.from << "->" << c.to << " " << c.text;
  }
}

// One byte may grow into eight with a stateful destination (switching in and
// out of a double-byte set), which is just what the buffers are sized for;
// decoders that hold the last character back to compose it with a following
// accent hand it over at the end.
TEST(c_WzCodePageConversion, StatefulAndComposingCodePages)
{
  struct
  {
    unsigned int from, to;
    const char* text;
    const char* expected;
  } cases[] = {
      {1251, 50220, "\xC4", "\x1B$B'%\x1B(B"},
      {1251, 50225, "\xC4", "\x1B$)C\x0E,%\x0F"},
      {1252, 65000, "\xE9", "+AOk-"},
      {1258, 65001, "abc", "abc"},
      {1258, 65001, "a\xEC", "\xC3\xA1"},  // a + combining acute -> a with acute
      {1255, 65001, "\xF9", "\xD7\xA9"},
  };
  for (const auto& c : cases)
  {
    c_WzCodePageConversion cv(c.from, c.to);
    EXPECT_EQ(c.expected, Converted(cv, c.text)) << c.from << "->" << c.to;
  }
}

// Code pages without a conversion on this system give null, in either role.
TEST(c_WzCodePageConversion, UnconvertibleCodePagesGiveNull)
{
  const std::set<unsigned int> expected = {
      709,   710,   720,   10001, 10002, 10003, 10004, 10005, 10006, 10008, 10010, 10021,
      10081, 10082, 20000, 20001, 20002, 20003, 20004, 20005, 20105, 20833, 20838, 20924,
      29001, 50229, 50931, 50936, 52936, 57002, 57003, 57004, 57005, 57006, 57007, 57008, 57009,
      57010, 57011};
  std::set<unsigned int> missing;
  for (const t_Row* row : Rows(c_WzCodePageConversion::GetListWin()))
    if (!WzCodePageIconvName(static_cast<unsigned int>(row->codepage)))
      missing.insert(static_cast<unsigned int>(row->codepage));
  EXPECT_EQ(expected, missing);

  std::vector<unsigned int> unknown(missing.begin(), missing.end());
  unknown.insert(unknown.end(), {0u, 1000u, 99999u, 4294967295u});
  for (unsigned int cp : unknown)
  {
    c_WzCodePageConversion from(cp, 65001), to(65001, cp);
    EXPECT_EQ(nullptr, from.Convert("abc")) << cp;
    EXPECT_EQ(nullptr, from.Convert("abc")) << cp;  // a second try fails the same way
    EXPECT_EQ(nullptr, to.Convert("abc")) << cp;
  }
}

TEST(c_WzCodePageConversion, CopiesHaveBuffersOfTheirOwn)
{
  c_WzCodePageConversion a(1252, 65001);
  const char* ra = a.Convert("\xC4");
  ASSERT_NE(nullptr, ra);

  c_WzCodePageConversion b(a);
  EXPECT_EQ(1252u, b.GetFromCP());
  EXPECT_EQ(65001u, b.GetToCP());
  const char* rb = b.Convert("\xD6");
  ASSERT_NE(nullptr, rb);
  EXPECT_NE(ra, rb);
  EXPECT_STREQ("\xC3\x84", ra);

  c_WzCodePageConversion c(1251, 866);
  ASSERT_NE(nullptr, c.Convert("\xCF"));
  c = a;
  EXPECT_EQ(1252u, c.GetFromCP());
  EXPECT_EQ(65001u, c.GetToCP());
  const char* rc = c.Convert("\xDC");
  ASSERT_NE(nullptr, rc);
  EXPECT_NE(ra, rc);
  EXPECT_STREQ("\xC3\x84", ra);
  EXPECT_STREQ("\xC3\x9C", rc);
  c = c;
  EXPECT_EQ(1252u, c.GetFromCP());
}

// Every code page this system converts carries a text made of the characters
// it has from UTF-8 and back unchanged: each character alone first, then all
// of them in one text (which exercises shift states and buffer sizes).
TEST(c_WzCodePageConversion, RoundTripThroughEveryConvertibleCodePage)
{
  std::vector<wchar_t> candidates;
  auto range = [&](wchar_t lo, wchar_t hi) {
    for (wchar_t c = lo; c <= hi; ++c)
      candidates.push_back(c);
  };
  range(0x20, 0x7E);
  range(0xA0, 0x17F);      // Latin-1 and Latin Extended-A
  range(0x384, 0x3CE);     // Greek
  range(0x400, 0x45F);     // Cyrillic
  range(0x5D0, 0x5EA);     // Hebrew
  range(0x621, 0x64A);     // Arabic
  range(0xE01, 0xE5B);     // Thai
  range(0x1EA0, 0x1EF9);   // Vietnamese
  range(0x2013, 0x2026);   // punctuation
  range(0x20AC, 0x20AC);
  range(0x2500, 0x257F);   // box drawing
  range(0x3041, 0x3093);   // hiragana
  range(0x30A1, 0x30F6);   // katakana
  range(0x4E00, 0x4E40);   // CJK
  range(0xAC00, 0xAC40);   // Hangul
  range(0xFF61, 0xFF9F);   // half-width katakana
  range(0x1F600, 0x1F602);
  range(0x20000, 0x20002);

  std::vector<unsigned int> pages = ConvertibleCodePages();
  EXPECT_GT(pages.size(), 100u);
  for (unsigned int cp : pages)
  {
    if (cp == 65001)
      continue;  // the other side of every conversion here
    c_WzCodePageConversion encode(65001, cp), decode(cp, 65001);
    // glibc reads ISO-2022-CN back intact only when the text keeps to one
    // shifted-out set: take the GB2312 characters alone for it.
    c_WzCodePageConversion gb2312(65001, 20936);
    std::string all;
    int kept = 0;
    for (wchar_t c : candidates)
    {
      std::string utf8 = WzWideToUtf8(std::wstring(1, c));
      if (cp == 50227 && (utf8[0] & 0x80) && std::string("?") == Converted(gb2312, utf8.c_str()))
        continue;
      const char* bytes = encode.Convert(utf8.c_str());
      ASSERT_NE(nullptr, bytes) << cp << " U+" << std::hex << static_cast<unsigned>(c);
      std::string encoded = bytes;
      const char* back = decode.Convert(encoded.c_str());
      ASSERT_NE(nullptr, back) << cp << " U+" << std::hex << static_cast<unsigned>(c);
      if (utf8 == back)
      {
        all += utf8;
        ++kept;
      }
    }
    EXPECT_GE(kept, 36) << cp;
    const char* bytes = encode.Convert(all.c_str());
    ASSERT_NE(nullptr, bytes) << cp;
    std::string encoded = bytes;
    if (std::any_of(all.begin(), all.end(), [](char ch) { return (ch & 0x80) != 0; }))
    {
      EXPECT_NE(all, encoded) << cp;  // the code page is really applied
    }
    const char* back = decode.Convert(encoded.c_str());
    ASSERT_NE(nullptr, back) << cp;
    EXPECT_EQ(all, back) << cp;
  }
}

TEST(c_WzCodePageConversion, ParseCodePageText)
{
  struct
  {
    const char* text;
    int expected;
  } cases[] = {
      // plain numbers and names
      {"1252", 1252},
      {"windows-1252", 1252},
      {"ANSI 1252", 1252},
      {"1252xyz", 1252},
      {"8859-1", 28591},        // 8859 and 1 read as 88591
      {"iso-8859-1", 28591},
      {"8859-15", 28605},
      {"8859-11", 874},
      {"8859-1 latin", 28591},  // digits end the number at the blank
      {"12 52", 1252},          // one separator is passed over
      {"12--52", -1},           // but only one
      {"utf-8", 65001},         // by name in the data store table
      {"UTF8", 65001},          // by number 8 in the Windows table
      {"KOI8R", 65001},         // the number 8 again
      {"koi8-r", 20866},        // its name comes before the row matching 8
      {"koi8-u", 21866},
      {"big5", 950},
      {"BIG5", 950},
      {"SJIS", 932},
      {"sjis", 932},
      {"  SJIS", -1},           // names are compared with the leading blanks
      {"  cp1251", 1251},
      {"\t\r\n 1252", 1252},
      {"cp437", 437},
      {"IBM273", 20273},        // match number 273
      {"IBM00858", 858},
      {"ks_c_5601-1987", 949},  // 56011987 matches nothing; the name does
      {"shift_jis", 932},
      {"EUC-JP", 20932},        // the first of the two rows of that name
      {"euc-jp", 20932},
      {"x-cp20936", 20936},
      {"gb2312", 936},
      {"hz-gb-2312", 936},      // 2312 first matches the row named gb2312
      {"GB18030", 54936},
      {"iso-2022-jp", 50220},
      {"x-mac-greek", 10006},
      {"Latin1", -1},
      {"", -1},
      {"   ", -1},
      {"abc", -1},
      {"0", -1},
      {"99999999999999999999999", -1},
      {"88591999999999999999", -1},
      // language drivers
      {"LDID/87", 1252},
      {"LDID 38", 866},
      {"ldid/200", 1250},
      {"  LdId 3", 1252},
      {"LDID4", 1000},
      {"LDID 152", 10006},
      {"LDIDX 3", 1252},
      {"LDID 5", -1},
      {"LDID", -1},
      {"LDID 1252", -1},        // only language driver ids count after LDID
      {"LDI 87", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, c_WzCodePageConversion::ParseCodePageText(c.text)) << c.text;
  EXPECT_EQ(-1, c_WzCodePageConversion::ParseCodePageText(nullptr));
}

TEST(c_WzCodePageConversion, EveryDataStoreDesignationFindsItsCodePage)
{
  for (const t_Row* row : Rows(c_WzCodePageConversion::GetListSHP()))
    EXPECT_EQ(row->codepage, c_WzCodePageConversion::ParseCodePageText(row->name)) << row->name;
}

TEST(c_WzCodePageConversion, Tables)
{
  std::vector<const t_Row*> shp = Rows(c_WzCodePageConversion::GetListSHP());
  std::vector<const t_Row*> win = Rows(c_WzCodePageConversion::GetListWin());
  ASSERT_EQ(45u, shp.size());
  ASSERT_EQ(147u, win.size());
  EXPECT_EQ(0, (shp.back() + 1)->matchnum);
  EXPECT_EQ(nullptr, (win.back() + 1)->name);

  auto find = [](const std::vector<const t_Row*>& rows, int cp) -> const t_Row* {
    for (const t_Row* r : rows)
      if (r->codepage == cp)
        return r;
    return nullptr;
  };
  const t_Row* w1252 = find(win, 1252);
  ASSERT_NE(nullptr, w1252);
  EXPECT_EQ(1252, w1252->matchnum);
  EXPECT_STREQ("windows-1252", w1252->name);
  EXPECT_STREQ("ANSI Latin 1; Western European(Windows)", w1252->desc);
  const t_Row* s874 = find(shp, 874);
  ASSERT_NE(nullptr, s874);
  EXPECT_EQ(885911, s874->matchnum);
  EXPECT_STREQ("8859-11", s874->name);
  EXPECT_STREQ("Thai", s874->desc);

  for (const t_Row* r : win)
  {
    EXPECT_NE(nullptr, r->name);
    EXPECT_NE(nullptr, r->desc);
    EXPECT_NE('\0', r->desc[0]) << r->codepage;
  }
  // The Windows table is in code page order.
  EXPECT_TRUE(std::is_sorted(win.begin(), win.end(),
                             [](const t_Row* a, const t_Row* b) { return a->codepage < b->codepage; }));
}
