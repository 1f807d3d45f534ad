/*
 * Checks how c_WzKeyValue parses semicolon-separated key=value text into an ordered list of pairs,
 * how it looks keys up ignoring letter case, how its setters replace or append, and how it writes
 * the pairs back as a connection string. Each test builds its own object from a literal and
 * compares the whole pair list or single values.
 */
#include <wzdb/frame/c_WzKeyValue.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
typedef std::vector<std::pair<std::string, std::string>> t_Pairs;
}

// The cases show the parsing rules. Text is split at ';' and the key ends at the first '='. The
// value starts after the last '=', so "a=b=c" gives "c". Empty segments and empty keys are
// dropped, a bare key gets an empty value, duplicates are kept and spaces are left as they are.
TEST(c_WzKeyValue, ParsesSegments)
{
  struct
  {
    const char* text;
    t_Pairs pairs;
  } cases[] = {
      {"", {}},
      {"file=C:\\a.shp;readonly=true", {{"file", "C:\\a.shp"}, {"readonly", "true"}}},
      {"a=b=c;;=x;k", {{"a", "c"}, {"k", ""}}},
      {"key=x;key=y", {{"key", "x"}, {"key", "y"}}},
      {" k = v ;", {{" k ", " v "}}},
      {";;;", {}},
      {"=only", {}},
      {"k=", {{"k", ""}}},
      {"x=1;y", {{"x", "1"}, {"y", ""}}},
      {"u=ä;ß=€", {{"u", "ä"}, {"ß", "€"}}},
  };
  for (const auto& c : cases)
  {
    c_WzKeyValue kv;
    kv.SetKeyValueString(c.text);
    EXPECT_EQ(c.pairs, kv.GetPairs()) << c.text;
  }
}

TEST(c_WzKeyValue, ParsingAppendsToExistingPairs)
{
  c_WzKeyValue kv(std::string("a=1"));
  kv.SetKeyValueString("");
  // Parsing appends to the pairs already held. GetValue returns the first key that matches
  // ignoring case, here "1".
  kv.SetKeyValueString("a=2;b=3");
  EXPECT_EQ((t_Pairs{{"a", "1"}, {"a", "2"}, {"b", "3"}}), kv.GetPairs());
  EXPECT_STREQ("1", kv.GetValue("A"));
}

TEST(c_WzKeyValue, LookupsIgnoreCaseButClearKeyDoesNot)
{
  c_WzKeyValue kv(std::string("file=a.shp"));
  // ClearKey compares exactly, so "FILE" leaves "file" in place, while Find and GetValue ignore
  // case.
  kv.ClearKey("FILE");
  EXPECT_STREQ("a.shp", kv.GetValue("FILE"));
  ASSERT_NE(nullptr, kv.Find("File"));
  *kv.Find("File") = "b.shp";
  EXPECT_STREQ("b.shp", kv.GetValue("file"));
  kv.ClearKey("file");
  EXPECT_EQ(nullptr, kv.GetValue("file"));
  EXPECT_EQ(nullptr, kv.Find(nullptr));
  EXPECT_EQ(nullptr, kv.GetValue(nullptr));
}

TEST(c_WzKeyValue, SetKeyReplacesOrAppends)
{
  c_WzKeyValue kv;
  kv.SetKey("readonly", "true");
  // SetKey replaces the value of an existing key matched ignoring case and keeps the key's first
  // spelling. A null value is stored as an empty string.
  kv.SetKey("READONLY", static_cast<const char*>(nullptr));
  ASSERT_NE(nullptr, kv.GetValue("readonly"));
  EXPECT_STREQ("", kv.GetValue("readonly"));
  // The wide string is stored as the same text as the narrow literal.
  kv.SetKey("name", L"Zürich \U0001F600");
  EXPECT_STREQ("Zürich \U0001F600", kv.GetValue("name"));
  kv.SetKey("other", static_cast<const wchar_t*>(nullptr));
  EXPECT_EQ((t_Pairs{{"readonly", ""}, {"name", "Zürich \U0001F600"}, {"other", ""}}),
            kv.GetPairs());
}

TEST(c_WzKeyValue, AsConnectionString)
{
  c_WzKeyValue kv;
  kv.SetKey("a", "1");
  kv.SetKey("b", static_cast<const char*>(nullptr));
  std::string out;
  kv.AsConnectionString(out);
  EXPECT_EQ("a=1;b=", out);
  std::string prefixed = "x";
  // Non-empty output gets a ';' before the pairs, so "x" becomes "x;a=1;b=". After Empty nothing
  // is appended.
  kv.AsConnectionString(prefixed);
  EXPECT_EQ("x;a=1;b=", prefixed);
  kv.Empty();
  std::string none;
  kv.AsConnectionString(none);
  EXPECT_EQ("", none);
}

TEST(c_WzKeyValue, CopiesAreIndependent)
{
  c_WzKeyValue a(std::string("k=1"));
  c_WzKeyValue b(a);
  c_WzKeyValue c;
  // A copy made by construction and one made by assignment each hold their own pairs, unaffected
  // by later changes to the source.
  c = a;
  a.SetKey("k", "2");
  EXPECT_STREQ("1", b.GetValue("k"));
  EXPECT_STREQ("1", c.GetValue("k"));
}
