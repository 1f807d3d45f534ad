/*
 * Exercises c_WzDbValue, which holds null, int64, double, date-time, UTF-8 or wide string, blob or
 * geometry content, and c_WzDbValueContainer, which owns such values. Small helpers render a value
 * as display, exact or wide text, copy blob bytes out, and build geometry values by parsing WKT.
 * The tests check type names in both directions, constructors and setters, that each kind of
 * content keeps its own slot whose memory outlives type changes, equality, copying, text
 * rendering, narrow and wide parsing, round trips through text, and the container's ownership of
 * what it creates.
 */
#include <wzdb/schema/c_WzDbValue.h>

#include <gtest/gtest.h>

#include <wzdb/platform/WzNumberText.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using T = c_WzDbValue;

// AppendAsText appends to the string it is given, so starting from an empty string yields only the
// value's own rendering.
std::string Text(const c_WzDbValue& v)
{
  std::string s;
  v.AppendAsText(s);
  return s;
}

// Same as Text but for the exact form, which the double tests read back bit for bit.
std::string ExactText(const c_WzDbValue& v)
{
  std::string s;
  v.AppendAsText_Exact(s);
  return s;
}

// Wide counterpart of Text, used to check that narrow and wide renderings agree.
std::wstring WText(const c_WzDbValue& v)
{
  std::wstring s;
  v.AppendAsText(s);
  return s;
}

// Copies the blob payload into a std::string so that embedded zero bytes take part in comparisons;
// a zero length gives an empty string without reading through the returned pointer.
std::string BlobBytes(const c_WzDbValue& v)
{
  unsigned int length = 0;
  const void* data = v.GetBlobData(length);
  return length ? std::string(static_cast<const char*>(data), length) : std::string();
}

// std::to_string prints six decimals, so Point(1, 2) parses "POINT (1.000000 2.000000)"; the
// EXPECT flags a failed parse in the calling test without aborting it.
c_WzDbValue Point(double x, double y)
{
  c_WzDbValue v;
  std::string wkt = "POINT (" + std::to_string(x) + " " + std::to_string(y) + ")";
  EXPECT_TRUE(v.Parse(T::e_Geometry, wkt.c_str()));
  return v;
}
}  // namespace

// The first table writes each type's name and reads it back: e_StringU16 writes "string", which
// reads back as e_StringU8, and the out-of-range code 7 writes "null". The second table lists the
// accepted aliases and shows that matching is exact, since a capital letter or a trailing blank
// gives e_Null.
TEST(c_WzDbValue, TypeNamesBothWays)
{
  struct
  {
    T::e_WzDbValueType type;
    const char* name;
    T::e_WzDbValueType readBack;
  } cases[] = {
      {T::e_Null, "null", T::e_Null},
      {T::e_DateTime, "datetime", T::e_DateTime},
      {T::e_Double, "double", T::e_Double},
      {T::e_Int64, "int64", T::e_Int64},
      {T::e_StringU16, "string", T::e_StringU8},  // both string types write "string"
      {T::e_StringU8, "string", T::e_StringU8},
      {T::e_Blob, "blob", T::e_Blob},
      {T::e_Geometry, "geometry", T::e_Geometry},
      {static_cast<T::e_WzDbValueType>(7), "null", T::e_Null},
  };
  for (const auto& c : cases)
  {
    EXPECT_STREQ(c.name, T::GetValueTypeString(c.type)) << c.type;
    EXPECT_EQ(c.readBack, T::GetValueTypeFromString(T::GetValueTypeString(c.type))) << c.type;
  }

  struct
  {
    const char* name;
    T::e_WzDbValueType type;
  } names[] = {
      {"geometry", T::e_Geometry}, {"boolean", T::e_Int64},    {"byte", T::e_Int64},
      {"datetime", T::e_DateTime}, {"single", T::e_Double},    {"double", T::e_Double},
      {"decimal", T::e_Double},    {"int16", T::e_Int64},      {"int32", T::e_Int64},
      {"int64", T::e_Int64},       {"stringu8", T::e_StringU8}, {"string", T::e_StringU8},
      {"stringu16", T::e_StringU16}, {"blob", T::e_Blob},      {"clob", T::e_StringU8},
      {"Int64", T::e_Null},        {"int64 ", T::e_Null},      {"text", T::e_Null},
      {"", T::e_Null},             {"null", T::e_Null},
  };
  for (const auto& n : names)
    EXPECT_EQ(n.type, T::GetValueTypeFromString(n.name)) << n.name;
  // A null name reads as e_Null rather than failing.
  EXPECT_EQ(T::e_Null, T::GetValueTypeFromString(nullptr));
}

// Every integer width, bool included, ends up as e_Int64, and both float widths end up as
// e_Double; only the slot matching the type is compared.
TEST(c_WzDbValue, ConstructorsCarryEveryWidthAsInt64OrDouble)
{
  struct
  {
    c_WzDbValue v;
    T::e_WzDbValueType type;
    long long i;
    double d;
  } cases[] = {
      {c_WzDbValue(), T::e_Null, 0, 0},
      {c_WzDbValue(static_cast<unsigned char>(255)), T::e_Int64, 255, 0},
      {c_WzDbValue(static_cast<short int>(-2)), T::e_Int64, -2, 0},
      {c_WzDbValue(-70000), T::e_Int64, -70000, 0},
      {c_WzDbValue(static_cast<int64_t>(INT64_MIN)), T::e_Int64, INT64_MIN, 0},
      {c_WzDbValue(LLONG_MAX), T::e_Int64, LLONG_MAX, 0},
      {c_WzDbValue(true), T::e_Int64, 1, 0},
      {c_WzDbValue(false), T::e_Int64, 0, 0},
      {c_WzDbValue(1.5f), T::e_Double, 0, 1.5},
      {c_WzDbValue(-2.25), T::e_Double, 0, -2.25},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(c.type, c.v.GetValueType());
    if (c.type == T::e_Int64)
    {
      EXPECT_EQ(c.i, c.v.GetInt64());
    }
    if (c.type == T::e_Double)
    {
      EXPECT_EQ(c.d, c.v.GetDouble());
    }
  }
  // 0x10001 is 65537; its low 16 bits are 0x0001, so GetInt returns 1.
  c_WzDbValue v(0x10001);
  EXPECT_EQ(1, v.GetInt());  // the low 16 bits
}

// The int64 and double slots are separate from each other and from the string buffer, so SetNull
// hides their content without clearing it. Strings and blobs share one buffer that is reused when
// shorter content follows.
TEST(c_WzDbValue, SlotsAreSeparateAndKeepTheirMemory)
{
  c_WzDbValue v;
  v.SetStringU8("a fairly long text that needs its own block");
  // The buffer address is captured so the test can show that later strings and blobs reuse it
  // rather than allocate.
  const char* block = v.GetStringU8();
  v.SetInt64(42);
  v.SetDouble(2.5);
  v.SetNull();
  EXPECT_TRUE(v.IsNull());
  EXPECT_EQ(42, v.GetInt64());   // the int64 slot kept its content
  EXPECT_EQ(2.5, v.GetDouble());  // and so did the double slot
  v.SetStringU8("short");
  EXPECT_EQ(block, v.GetStringU8());  // the block was reused
  EXPECT_STREQ("short", v.GetStringU8());
  // The blob lands in the same buffer as the strings, as the returned data pointer shows.
  v.SetBlob("\x01\x02", 2);
  unsigned int length = 0;
  EXPECT_EQ(block, v.GetBlobData(length));
  EXPECT_EQ(2u, length);

  // A geometry keeps its block across other types as well.
  c_WzDbValue g = Point(1, 2);
  // The FGF buffer address is captured to show that SetGeometry copies into the existing block
  // even after a string was set in between.
  const char* fgf = g.GetGeometry().GetFgf_data();
  g.SetStringU8("x");
  c_WzDbValue other = Point(3, 4);
  g.SetGeometry(&other.GetGeometry());
  EXPECT_EQ(fgf, g.GetGeometry().GetFgf_data());
  // Equality afterwards shows that the copy took the other point's content.
  EXPECT_EQ(other, g);
}

// SetStringU8 with a null pointer gives an empty e_StringU8 of byte size 0, yet both views return
// non-null empty strings.
TEST(c_WzDbValue, StringSettersAndSizes)
{
  c_WzDbValue v;
  v.SetStringU8(static_cast<const char*>(nullptr));
  EXPECT_EQ(T::e_StringU8, v.GetValueType());
  EXPECT_EQ(0, v.GetByteSize());
  ASSERT_NE(nullptr, v.GetStringU8());
  EXPECT_STREQ("", v.GetStringU8());
  EXPECT_STREQ(L"", v.GetStringU16());

  v.SetStringU8("abc");
  // The byte size counts the terminator: "abc" has 3 bytes plus 1 = 4.
  EXPECT_EQ(4, v.GetByteSize());
  // A std::string with an embedded zero has 3 bytes, plus the terminator = 4; the memcmp over 4
  // bytes shows that the copy went past the zero instead of stopping at it.
  v.SetStringU8(std::string("a\0b", 3));
  EXPECT_EQ(4, v.GetByteSize());
  EXPECT_EQ(0, std::memcmp("a\0b", v.GetStringU8(), 4));

  // Wide units are wchar_t here: "abc" and its terminator take 16 bytes.
  v.SetStringU16(L"abc");
  EXPECT_EQ(T::e_StringU16, v.GetValueType());
  EXPECT_EQ(static_cast<int>(4 * sizeof(wchar_t)), v.GetByteSize());
  EXPECT_STREQ(L"abc", v.GetStringU16());

  // The narrow overload decodes UTF-8 into wide units.
  v.SetStringU16("gr\xC3\xBC\xC3\x9F");  // UTF-8 for the word with u-umlaut and sharp s
  EXPECT_STREQ(L"gr\u00FC\u00DF", v.GetStringU16());
  // Empty narrow text still gives e_StringU16, unlike the null pointers below.
  v.SetStringU16("");
  EXPECT_EQ(T::e_StringU16, v.GetValueType());
  EXPECT_EQ(static_cast<int>(sizeof(wchar_t)), v.GetByteSize());  // just the terminator
  EXPECT_STREQ(L"", v.GetStringU16());

  // A null pointer to either SetStringU16 overload makes the value null, whereas
  // SetStringU8(nullptr) gave an empty string.
  v.SetStringU16(static_cast<const wchar_t*>(nullptr));
  EXPECT_TRUE(v.IsNull());
  v.SetStringU8("x");
  v.SetStringU16(static_cast<const char*>(nullptr));
  EXPECT_TRUE(v.IsNull());
}

// Byte sizes per type: null 0, the narrow integer setters go through the int64 slot with 8 bytes,
// double 8, date-time 10, blob its length, geometry its FGF count.
TEST(c_WzDbValue, OtherSettersAndByteSizes)
{
  c_WzDbValue v;
  EXPECT_EQ(0, v.GetByteSize());
  v.SetInt16(-3);
  EXPECT_EQ(-3, v.GetInt64());
  EXPECT_EQ(8, v.GetByteSize());
  v.SetInt32(-70000);
  EXPECT_EQ(-70000, v.GetInt64());
  v.SetDouble(1.25);
  EXPECT_EQ(8, v.GetByteSize());

  c_WzDbDateTime dt(2021, 3, 4, 5, 6, 7.0f);
  v.SetDateTime(&dt);
  EXPECT_EQ(T::e_DateTime, v.GetValueType());
  EXPECT_EQ(dt, v.GetDateTime());
  EXPECT_EQ(10, v.GetByteSize());
  // A null date-time pointer makes the whole value null.
  v.SetDateTime(nullptr);
  EXPECT_TRUE(v.IsNull());
  // Only IsDateTime is checked, because the current time differs from run to run.
  v.SetDateTime_Now();
  EXPECT_TRUE(v.GetDateTime().IsDateTime());

  v.SetBlob("\x00\xFF", 2);
  EXPECT_EQ(T::e_Blob, v.GetValueType());
  EXPECT_EQ(std::string("\x00\xFF", 2), BlobBytes(v));
  EXPECT_EQ(2, v.GetByteSize());
  // Null data with a non-zero length, or data with length 0, gives an empty e_Blob, not null.
  v.SetBlob(nullptr, 5);
  EXPECT_EQ(T::e_Blob, v.GetValueType());
  EXPECT_EQ(0, v.GetByteSize());
  v.SetBlob("abc", 0);
  EXPECT_EQ(0, v.GetByteSize());

  c_WzDbValue p = Point(1, 2);
  v.SetGeometry(&p.GetGeometry());
  EXPECT_EQ(T::e_Geometry, v.GetValueType());
  EXPECT_EQ(p.GetGeometry().GetFgf_count(), v.GetByteSize());
  // The raw FGF overload copies the bytes, so the result equals the source point.
  v.SetGeometry(p.GetGeometry().GetFgf_data(), p.GetGeometry().GetFgf_count());
  EXPECT_EQ(p, v);
  // A zero or negative length keeps e_Geometry but stores an empty geometry.
  for (int length : {0, -1})
  {
    v.SetGeometry(p.GetGeometry().GetFgf_data(), length);
    EXPECT_EQ(T::e_Geometry, v.GetValueType());
    EXPECT_EQ(0, v.GetByteSize());
    EXPECT_TRUE(v.GetGeometry().IsNull());
  }
  v.SetGeometry(p.GetGeometry().GetFgf_data(), p.GetGeometry().GetFgf_count());
  // Null data empties the geometry even with a length of 10.
  v.SetGeometry(nullptr, 10);
  EXPECT_TRUE(v.GetGeometry().IsNull());
  // A null geometry pointer, unlike null FGF data, makes the value null.
  v.SetGeometry(static_cast<const c_WzDbGeometry*>(nullptr));
  EXPECT_TRUE(v.IsNull());

  // A new value's geometry is the empty one in its own 64-byte block.
  c_WzDbValue fresh;
  EXPECT_TRUE(fresh.GetGeometry().IsNull());
  EXPECT_EQ(0, fresh.GetGeometry().GetFgf_count());
  EXPECT_NE(nullptr, fresh.GetGeometry().GetFgf_data());
}

TEST(c_WzDbValue, Equality)
{
  c_WzDbDateTime d1(2021, 3, 4, 5, 6, 7.0f), d2(2021, 3, 4, 5, 6, 7.5f);
  c_WzDbValue dt1, dt1b, dt2;
  dt1.SetDateTime(&d1);
  dt1b.SetDateTime(&d1);
  dt2.SetDateTime(&d2);
  c_WzDbValue s1, s1b, s2, w1, w1b, b1, b1b;
  s1.SetStringU8("abc");
  s1b.SetStringU8(std::string("abc"));
  s2.SetStringU8("abd");
  w1.SetStringU16(L"abc");
  w1b.SetStringU16("abc");
  b1.SetBlob("abc", 3);
  b1b.SetBlob("abc", 3);

  struct
  {
    const c_WzDbValue& a;
    const c_WzDbValue& b;
    bool equal;
  } cases[] = {
      {c_WzDbValue(), c_WzDbValue(), true},
      {c_WzDbValue(), c_WzDbValue(0), false},
      {c_WzDbValue(0), c_WzDbValue(), false},
      {c_WzDbValue(1.0), c_WzDbValue(1.000004), true},
      {c_WzDbValue(1.0), c_WzDbValue(1.00001), false},
      {c_WzDbValue(0.0), c_WzDbValue(5e-06), true},  // the bound itself counts as equal
      {c_WzDbValue(1), c_WzDbValue(1.0), false},      // no equality across types
      {c_WzDbValue(7), c_WzDbValue(7LL), true},
      {c_WzDbValue(7), c_WzDbValue(8), false},
      {dt1, dt1b, true},
      {dt1, dt2, false},
      {s1, s1b, true},
      {s1, s2, false},
      {s1, w1, false},
      {w1, w1b, true},
      {b1, b1b, true},
      {b1, s1, false},
      {Point(1, 2), Point(1, 2), true},
      {Point(1, 2), Point(1, 3), false},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
  {
    EXPECT_EQ(cases[i].equal, cases[i].a == cases[i].b) << "case " << i;
    EXPECT_EQ(cases[i].equal, cases[i].b == cases[i].a) << "case " << i;
  }

  // A string or blob whose buffer never got memory equals nothing, itself
  // included; once the buffer has a block, empty contents compare equal.
  c_WzDbValue e1, e2;
  // A fresh value given a null string has no block, so it is unequal even to itself.
  e1.SetStringU8(static_cast<const char*>(nullptr));
  EXPECT_FALSE(e1 == e1);
  // Both buffers are still blockless, so two empty blobs compare unequal.
  e1.SetBlob(nullptr, 0);
  e2.SetBlob(nullptr, 0);
  EXPECT_FALSE(e1 == e2);
  // One-byte contents give each buffer a block, which stays after the blobs are emptied.
  e1.SetBlob("x", 1);
  e2.SetBlob("y", 1);
  e1.SetBlob(nullptr, 0);
  e2.SetBlob(nullptr, 0);
  EXPECT_TRUE(e1 == e2);
}

// Copy construction and assignment are checked for every type; assigning over a string target
// checks that type, equality and byte size all follow the source.
TEST(c_WzDbValue, CopyTakesTypeAndItsPayload)
{
  c_WzDbDateTime dt(short(2020), char(1), char(2));
  c_WzDbValue dtv, s, w, b;
  dtv.SetDateTime(&dt);
  s.SetStringU8("text");
  w.SetStringU16(L"wide");
  b.SetBlob("\x01\x02\x03", 3);
  const c_WzDbValue sources[] = {c_WzDbValue(), c_WzDbValue(12), c_WzDbValue(2.5), dtv, s, w, b, Point(5, 6)};
  for (const c_WzDbValue& src : sources)
  {
    c_WzDbValue copy(src);
    EXPECT_EQ(src.GetValueType(), copy.GetValueType());
    EXPECT_TRUE(src == copy) << src.GetValueType();
    c_WzDbValue target;
    target.SetStringU8("previous content");
    target = src;
    EXPECT_TRUE(src == target) << src.GetValueType();
    EXPECT_EQ(src.GetByteSize(), target.GetByteSize());
  }
  // A numeric copy carries both numeric slots.
  c_WzDbValue n;
  // The double is set first and int64 last, so the double slot is hidden by the type yet still
  // arrives in the copy.
  n.SetDouble(9.5);
  n.SetInt64(3);
  c_WzDbValue m;
  m = n;
  EXPECT_EQ(9.5, m.GetDouble());
  // Copying a null keeps the target's memory for its next string.
  c_WzDbValue t;
  t.SetStringU8("a text long enough to live on the heap");
  const char* block = t.GetStringU8();
  // Assigning a null changes the type but leaves the target's string block in place.
  t = c_WzDbValue();
  EXPECT_TRUE(t.IsNull());
  t.SetStringU8("next");
  EXPECT_EQ(block, t.GetStringU8());
  // Self-assignment changes nothing.
  c_WzDbValue& alias = s;
  s = alias;
  EXPECT_STREQ("text", s.GetStringU8());
}

// Display text for each type: doubles with two decimals (3.14159 gives "3.14", and -0.004 keeps
// its sign as "-0.00"), date-time as day.month.year, strings converted between UTF-8 and wide,
// blobs as uppercase hex, geometry as WKT with four decimals. Narrow and wide output must match.
TEST(c_WzDbValue, TextRendering)
{
  c_WzDbDateTime dt(2021, 3, 4, 5, 6, 7.0f);
  c_WzDbValue dtv, u8, u16, blob, emptyBlob, odd;
  dtv.SetDateTime(&dt);
  u8.SetStringU8("gr\xC3\xBC\xC3\x9F");
  u16.SetStringU16(L"gr\u00FC\u00DF");
  blob.SetBlob("\x0A\x1F\x00\xFF", 4);
  emptyBlob.SetBlob(nullptr, 0);
  // A wide parse with the unknown code 7 leaves a value of that type, which renders as empty text
  // rather than "NULL".
  odd.Parse(static_cast<T::e_WzDbValueType>(7), L"x");
  struct
  {
    const c_WzDbValue& v;
    const char* narrow;
    const wchar_t* wide;
  } cases[] = {
      {c_WzDbValue(), "NULL", L"NULL"},
      {c_WzDbValue(1234.5), "1234.50", L"1234.50"},
      {c_WzDbValue(2.0), "2.00", L"2.00"},
      {c_WzDbValue(3.14159), "3.14", L"3.14"},
      {c_WzDbValue(-0.004), "-0.00", L"-0.00"},
      {c_WzDbValue(LLONG_MIN), "-9223372036854775808", L"-9223372036854775808"},
      {c_WzDbValue(42), "42", L"42"},
      {dtv, "04.03.2021 05:06:07", L"04.03.2021 05:06:07"},
      {u8, "gr\xC3\xBC\xC3\x9F", L"gr\u00FC\u00DF"},
      {u16, "gr\xC3\xBC\xC3\x9F", L"gr\u00FC\u00DF"},
      {blob, "0A1F00FF", L"0A1F00FF"},
      {emptyBlob, "", L""},
      {Point(1, 2), "POINT (1.0000 2.0000)", L"POINT (1.0000 2.0000)"},
      {odd, "", L""},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
  {
    EXPECT_EQ(cases[i].narrow, Text(cases[i].v)) << "case " << i;
    EXPECT_EQ(cases[i].wide, WText(cases[i].v)) << "case " << i;
  }
  // The text is appended, never replacing what is there.
  std::string s = "v=";
  c_WzDbValue(7).AppendAsText(s);
  EXPECT_EQ("v=7", s);
  std::wstring w = L"v=";
  c_WzDbValue(7).AppendAsText(w);
  EXPECT_EQ(L"v=7", w);
  // The widest double still renders whole.
  std::string widest = Text(c_WzDbValue(-1.7976931348623157e308));
  EXPECT_EQ(0u, widest.find("-17976931348623157"));
  EXPECT_EQ(widest.size() - 3, widest.find(".00"));
  EXPECT_EQ(313u, widest.size());  // sign, 309 digits, point, two decimals
}

// Each case starts from a value holding a string over a geometry slot that holds a point, so a
// failed parse must not show either one. Int64 text accepts thousands separators, a leading blank
// and a plus sign, and the limits are exact: 9223372036854775807 reads but the next number up
// fails, while -9223372036854775808 reads and -9223372036854775809 fails. A failed non-geometry
// parse leaves e_Null, and a failed geometry parse leaves an empty e_Geometry.
TEST(c_WzDbValue, ParseNarrow)
{
  struct
  {
    T::e_WzDbValueType type;
    const char* text;
    bool ok;
    T::e_WzDbValueType after;
    const char* rendered;  // AppendAsText afterwards
  } cases[] = {
      {T::e_Int64, "1,000", true, T::e_Int64, "1000"},
      {T::e_Int64, "-42", true, T::e_Int64, "-42"},
      {T::e_Int64, "9223372036854775807", true, T::e_Int64, "9223372036854775807"},
      {T::e_Int64, "9223372036854775808", false, T::e_Null, "NULL"},
      // negative numbers keep every digit
      {T::e_Int64, " -922336852337477580", true, T::e_Int64, "-922336852337477580"},
      {T::e_Int64, "-9,223,372,036,854,775,807", true, T::e_Int64, "-9223372036854775807"},
      {T::e_Int64, "-9223372036854775808", true, T::e_Int64, "-9223372036854775808"},
      {T::e_Int64, "-9223372036854775809", false, T::e_Null, "NULL"},
      {T::e_Int64, "--5", false, T::e_Null, "NULL"},
      {T::e_Int64, "+17", true, T::e_Int64, "17"},
      {T::e_Int64, "12a", false, T::e_Null, "NULL"},
      {T::e_Int64, "", false, T::e_Null, "NULL"},
      {T::e_Double, "1,234.5", true, T::e_Double, "1234.50"},
      {T::e_Double, "-0.125", true, T::e_Double, "-0.12"},
      {T::e_Double, "2.5x", false, T::e_Null, "NULL"},
      {T::e_DateTime, "2021-03-04 05:06:07", true, T::e_DateTime, "04.03.2021 05:06:07"},
      {T::e_DateTime, "yesterday", false, T::e_Null, "NULL"},
      {T::e_StringU8, "caf\xC3\xA9", true, T::e_StringU8, "caf\xC3\xA9"},
      {T::e_StringU16, "caf\xC3\xA9", true, T::e_StringU16, "caf\xC3\xA9"},
      {T::e_StringU8, "", true, T::e_StringU8, ""},
      {T::e_Blob, "0aFf", true, T::e_Blob, "0AFF"},
      {T::e_Blob, "0G", false, T::e_Null, "NULL"},
      {T::e_Blob, "abc", false, T::e_Null, "NULL"},
      {T::e_Blob, "", false, T::e_Null, "NULL"},
      {T::e_Geometry, "POINT (1 2)", true, T::e_Geometry, "POINT (1.0000 2.0000)"},
      {T::e_Geometry, "POINT (1", false, T::e_Geometry, ""},
      {T::e_Null, "anything", true, T::e_Null, "NULL"},
      {static_cast<T::e_WzDbValueType>(7), "anything", true, T::e_Null, "NULL"},
  };
  for (const auto& c : cases)
  {
    c_WzDbValue v = Point(8, 9);  // the geometry slot must not leak into a failed parse
    v.SetStringU8("old");
    EXPECT_EQ(c.ok, v.Parse(c.type, c.text)) << c.type << " " << c.text;
    EXPECT_EQ(c.after, v.GetValueType()) << c.text;
    EXPECT_EQ(c.rendered, Text(v)) << c.text;
  }
  c_WzDbValue v;
  // Hex digits in either case are read: "0aFf" gives the two bytes 0x0A and 0xFF.
  EXPECT_TRUE(v.Parse(T::e_Blob, "0aFf"));
  EXPECT_EQ(std::string("\x0A\xFF", 2), BlobBytes(v));
  // Null text fails and leaves the value null.
  EXPECT_FALSE(v.Parse(T::e_Int64, static_cast<const char*>(nullptr)));
  EXPECT_TRUE(v.IsNull());
  EXPECT_TRUE(v.Parse(T::e_Geometry, "POINT (1 2)"));
  // A failed geometry parse after a good one reports byte size 0, so the earlier FGF no longer
  // counts.
  EXPECT_FALSE(v.Parse(T::e_Geometry, "LINESTRING ("));
  EXPECT_EQ(0, v.GetByteSize());
}

// Wide parsing differs from narrow parsing: trailing blanks are accepted but a tab is not, int64
// text takes no thousands separators, and a failed empty blob stays an empty e_Blob instead of
// becoming null.
TEST(c_WzDbValue, ParseWide)
{
  struct
  {
    T::e_WzDbValueType type;
    const wchar_t* text;
    bool ok;
    T::e_WzDbValueType after;
    const char* rendered;
  } cases[] = {
      {T::e_Double, L"2.5  ", true, T::e_Double, "2.50"},
      {T::e_Double, L"  -1e3", true, T::e_Double, "-1000.00"},
      {T::e_Double, L"2.5x", false, T::e_Null, "NULL"},
      {T::e_Double, L"2.5\t", false, T::e_Null, "NULL"},  // only blanks may follow
      {T::e_Double, L"", false, T::e_Null, "NULL"},
      {T::e_Double, L"   ", false, T::e_Null, "NULL"},
      {T::e_Int64, L"-17 ", true, T::e_Int64, "-17"},
      {T::e_Int64, L"1,000", false, T::e_Null, "NULL"},
      {T::e_Int64, L"99999999999999999999", false, T::e_Null, "NULL"},  // beyond 64 bits
      {T::e_Int64, L"12.5", false, T::e_Null, "NULL"},
      {T::e_DateTime, L"04.03.2021", true, T::e_DateTime, "04.03.2021"},
      {T::e_StringU16, L"caf\u00E9", true, T::e_StringU16, "caf\xC3\xA9"},
      {T::e_StringU8, L"caf\u00E9", true, T::e_StringU8, "caf\xC3\xA9"},
      {T::e_Blob, L"00ff", true, T::e_Blob, "00FF"},
      {T::e_Blob, L"0\u00E9", false, T::e_Null, "NULL"},
      {T::e_Blob, L"", false, T::e_Blob, ""},  // an empty blob, not null
      {T::e_Geometry, L"POINT (3 4)", true, T::e_Geometry, "POINT (3.0000 4.0000)"},
      {T::e_Geometry, L"POINT (", false, T::e_Geometry, ""},
  };
  for (const auto& c : cases)
  {
    c_WzDbValue v = Point(8, 9);
    EXPECT_EQ(c.ok, v.Parse(c.type, c.text)) << c.type;
    EXPECT_EQ(c.after, v.GetValueType()) << c.type;
    EXPECT_EQ(c.rendered, Text(v)) << c.type;
  }

  // A wide date-time that does not read leaves an unset e_DateTime.
  c_WzDbValue v;
  c_WzDbDateTime dt(2021, 3, 4, 5, 6, 7.0f);
  v.SetDateTime(&dt);
  EXPECT_FALSE(v.Parse(T::e_DateTime, L"yesterday"));
  EXPECT_EQ(T::e_DateTime, v.GetValueType());
  // The stored date-time equals a default-constructed one.
  EXPECT_EQ(c_WzDbDateTime(), v.GetDateTime());

  // An unknown code is kept and nothing is stored.
  EXPECT_TRUE(v.Parse(static_cast<T::e_WzDbValueType>(7), L"x"));
  // The unknown code is returned as it was stored.
  EXPECT_EQ(7, v.GetValueType());
  EXPECT_EQ(0, v.GetByteSize());
  // Nothing is stored for the unknown type, so the value is unequal to itself.
  EXPECT_FALSE(v == v);

  EXPECT_FALSE(v.Parse(T::e_Int64, static_cast<const wchar_t*>(nullptr)));
  EXPECT_TRUE(v.IsNull());
}

// Display text of each type parses back to an equal value from both narrow and wide text. The
// chosen values fit their display forms: 12.25 needs only two decimals, the date-time has whole
// seconds, and the point's coordinates fit four decimals.
TEST(c_WzDbValue, TextRoundTripsThroughParse)
{
  c_WzDbDateTime dt(2021, 3, 4, 5, 6, 7.0f);
  c_WzDbValue dtv, s, b;
  dtv.SetDateTime(&dt);
  s.SetStringU8("some text");
  b.SetBlob("\x00\x10\x7F\x80\xFF", 5);
  const c_WzDbValue values[] = {c_WzDbValue(-123456789012LL), c_WzDbValue(12.25), dtv, s, b, Point(1, 2)};
  for (const c_WzDbValue& v : values)
  {
    c_WzDbValue narrow, wide;
    EXPECT_TRUE(narrow.Parse(v.GetValueType(), Text(v).c_str())) << v.GetValueType();
    EXPECT_TRUE(narrow == v) << v.GetValueType();
    EXPECT_TRUE(wide.Parse(v.GetValueType(), WText(v).c_str())) << v.GetValueType();
    EXPECT_TRUE(wide == v) << v.GetValueType();
  }
}

// The fixed seed 77 makes the random patterns the same on every run. The list of 20000 values
// starts with hand-picked ones (a negative zero, the smallest subnormal, DBL_MAX, 1/3, both
// infinities) and is filled up with random bit patterns.
TEST(c_WzDbValue, ExactTextOfDoublesReadsBackToTheSameBits)
{
  // Random bit patterns and the awkward values read back to the same bits
  // through the locale-free parser and, finite ones, through the value
  // model's (POCO's, which knows no infinities).
  std::mt19937_64 random(77);
  std::vector<double> doubles = {0.1, -0.0, 5e-324, DBL_MAX, 1.0 / 3, 9007199254740993.0,
                                 HUGE_VAL, -HUGE_VAL, 1e23, 2.5};
  while (doubles.size() < 20000)
  {
    uint64_t bits = random();
    double d;
    // memcpy turns the 64 random bits into a double without breaking aliasing rules.
    std::memcpy(&d, &bits, 8);
    // A NaN is skipped, because bit identity cannot be checked through equality.
    if (!std::isnan(d))
      doubles.push_back(d);
  }
  for (double d : doubles)
  {
    const std::string text = ExactText(c_WzDbValue(d));
    if (std::isfinite(d))
    {
      c_WzDbValue back;
      ASSERT_TRUE(back.Parse(T::e_Double, text.c_str())) << text;
      const double parsed = back.GetDouble();
      // Comparing bits with memcmp separates -0.0 from 0.0, which == would treat as equal.
      EXPECT_EQ(0, std::memcmp(&d, &parsed, 8)) << text;
    }
    double own = 0;
    ASSERT_TRUE(WzNumberText::ParseDouble(text, own)) << text;
    EXPECT_EQ(0, std::memcmp(&d, &own, 8)) << text;
  }
}

// The exact text keeps all significant digits where the display text rounds: 3.14159 stays whole,
// date-time seconds become "07.25" where the display shows "7.25", and geometry coordinates lose
// the four-decimal padding. FGF that cannot be built as a geometry displays as empty text yet
// still has an exact WKT form.
TEST(c_WzDbValue, ExactTextOfOtherTypes)
{
  c_WzDbDateTime dt(2021, 3, 4, 5, 6, 7.25f), date(short(2021), char(3), char(4));
  c_WzDbValue dtv, datev, u16, blob, geometry, broken;
  dtv.SetDateTime(&dt);
  datev.SetDateTime(&date);
  u16.SetStringU16(L"gr\u00FC\u00DF");
  blob.SetBlob("\x0A\x1F\x00\xFF", 4);
  ASSERT_TRUE(geometry.Parse(T::e_Geometry, "POLYGON Z ((0.1 0.2 1, 1 0 2, 1 1 3, 0.1 0.2 4))"));
  // Bytes GEOS cannot build (an unclosed ring) still have a text.
  const int32_t head[3] = {3, 0, 1};
  std::string unclosed(reinterpret_cast<const char*>(head), 12);
  const int32_t count = 3;
  const double xy[6] = {0, 0, 1, 0, 1, 1};
  unclosed.append(reinterpret_cast<const char*>(&count), 4);
  unclosed.append(reinterpret_cast<const char*>(xy), sizeof(xy));
  // The bytes assembled by hand, 12 + 4 + 48 = 64, are stored as raw FGF without being validated.
  broken.SetGeometry(unclosed.data(), static_cast<int>(unclosed.size()));
  const struct
  {
    const c_WzDbValue& v;
    const char* display;
    const char* exact;
  } cases[] = {
      {c_WzDbValue(), "NULL", "NULL"},
      {c_WzDbValue(3.14159), "3.14", "3.14159"},
      {c_WzDbValue(LLONG_MIN), "-9223372036854775808", "-9223372036854775808"},
      {dtv, "04.03.2021 05:06:7.25", "04.03.2021 05:06:07.25"},
      {datev, "04.03.2021", "04.03.2021"},
      {u16, "gr\xC3\xBC\xC3\x9F", "gr\xC3\xBC\xC3\x9F"},
      {blob, "0A1F00FF", "0A1F00FF"},
      {geometry, "POLYGON Z ((0.1000 0.2000 1.0000, 1.0000 0.0000 2.0000, 1.0000 1.0000 3.0000, 0.1000 0.2000 4.0000))",
       "POLYGON Z ((0.1 0.2 1, 1 0 2, 1 1 3, 0.1 0.2 4))"},
      {broken, "", "POLYGON ((0 0, 1 0, 1 1))"},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(c.display, Text(c.v));
    EXPECT_EQ(c.exact, ExactText(c.v));
  }
  // Appended, as the display text is.
  std::string s = "v=";
  // The exact text of 0.1 is its shortest form, "0.1".
  c_WzDbValue(0.1).AppendAsText_Exact(s);
  EXPECT_EQ("v=0.1", s);
  // The exact texts read back to equal values.
  for (const c_WzDbValue* v : {&dtv, &geometry, &blob})
  {
    c_WzDbValue back;
    if (v->GetValueType() == T::e_DateTime)
    {
      c_WzDbDateTime read;
      ASSERT_TRUE(read.FromString_Exact(ExactText(*v).c_str()));
      back.SetDateTime(&read);
    }
    else
      ASSERT_TRUE(back.Parse(v->GetValueType(), ExactText(*v).c_str()));
    EXPECT_TRUE(back == *v) << ExactText(*v);
    EXPECT_EQ(ExactText(*v), ExactText(back));
  }
}

// Each NewValue overload creates a value of the expected type. Null wide-string, date-time and
// geometry pointers give e_Null, while a null narrow string gives an empty e_StringU8. All 19
// values count toward GetCount.
TEST(c_WzDbValueContainer, OwnsWhatItCreates)
{
  c_WzDbValueContainer c;
  c_WzDbDateTime dt(short(2020), char(1), char(2));
  c_WzDbValue point = Point(1, 2);
  unsigned char blob[] = {1, 2, 3};
  struct
  {
    c_WzDbValue* v;
    T::e_WzDbValueType type;
  } made[] = {
      {c.NewValue(static_cast<short int>(1)), T::e_Int64},
      {c.NewValue(2), T::e_Int64},
      {c.NewValue(static_cast<int64_t>(3)), T::e_Int64},
      {c.NewValue(4LL), T::e_Int64},
      {c.NewValue(true), T::e_Int64},
      {c.NewValue(static_cast<unsigned char>(6)), T::e_Int64},
      {c.NewValue(7.5f), T::e_Double},
      {c.NewValue(8.5), T::e_Double},
      {c.NewValue("text"), T::e_StringU8},
      {c.NewValue(static_cast<const char*>(nullptr)), T::e_StringU8},
      {c.NewValue(L"wide"), T::e_StringU16},
      {c.NewValue(static_cast<const wchar_t*>(nullptr)), T::e_Null},
      {c.NewValue(&dt), T::e_DateTime},
      {c.NewValue(static_cast<const c_WzDbDateTime*>(nullptr)), T::e_Null},
      {c.NewValue(&point.GetGeometry()), T::e_Geometry},
      {c.NewValue(static_cast<const c_WzDbGeometry*>(nullptr)), T::e_Null},
      {c.NewValueFgf(const_cast<char*>(point.GetGeometry().GetFgf_data()),
                     static_cast<unsigned int>(point.GetGeometry().GetFgf_count())),
       T::e_Geometry},
      {c.NewValueFgf(blob, 0x80000000u), T::e_Geometry},  // a negative length: empty
      {c.NewValueBlob(blob, 3), T::e_Blob},
  };
  for (const auto& m : made)
    EXPECT_EQ(m.type, m.v->GetValueType());
  EXPECT_EQ(19, c.GetCount());
  // Entry 16 is the FGF copy of the point, and entry 17 is the one made with a negative length.
  EXPECT_EQ(point, *made[16].v);
  EXPECT_EQ(0, made[17].v->GetByteSize());

  // RemoveValue gives ownership back; a pointer not held changes nothing.
  std::unique_ptr<c_WzDbValue> back(made[1].v);
  // Once removed, the value belongs to the unique_ptr, which deletes it at the end of the test; a
  // second removal finds nothing.
  EXPECT_TRUE(c.RemoveValue(back.get()));
  EXPECT_FALSE(c.RemoveValue(back.get()));
  c_WzDbValue stranger;
  EXPECT_FALSE(c.RemoveValue(&stranger));
  EXPECT_EQ(18, c.GetCount());

  // The container takes ownership again, and inserting nullptr adds nothing, as the count of 19
  // shows.
  c.InsertValue(back.release());
  c.InsertValue(nullptr);
  EXPECT_EQ(19, c.GetCount());
  c.Empty();
  EXPECT_EQ(0, c.GetCount());
}

// A copied or assigned container holds new values of its own, so it cannot remove a pointer that
// belongs to the source.
TEST(c_WzDbValueContainer, CopiesAreDeep)
{
  c_WzDbValueContainer a;
  c_WzDbValue* text = a.NewValue("original");
  a.NewValue(5);

  c_WzDbValueContainer b(a);
  EXPECT_EQ(2, b.GetCount());
  text->SetStringU8("changed");
  c_WzDbValue* fromB = b.NewValue(0);  // b holds values of its own
  EXPECT_FALSE(b.RemoveValue(text));
  EXPECT_TRUE(b.RemoveValue(fromB));
  // RemoveValue handed ownership back, so the test deletes the value itself.
  delete fromB;

  c_WzDbValueContainer c;
  c.NewValue("to be replaced");
  c = a;
  EXPECT_EQ(2, c.GetCount());
  EXPECT_FALSE(c.RemoveValue(text));
  const c_WzDbValueContainer& self = c;
  // Assigning a container to itself leaves both values in place.
  c = self;  // self-assignment keeps the values
  EXPECT_EQ(2, c.GetCount());
  // Each container deletes only its own values when destroyed: a sanitizer
  // run catches a double delete here.
}
