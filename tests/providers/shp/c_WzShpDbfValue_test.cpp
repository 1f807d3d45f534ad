// Field texts of values for DBF fields: formats, and values refused because
// they would be cut or changed.
#include "c_WzShpDbfValue.h"

#include <wzdb/schema/c_WzDbValue.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using F = c_WzShpDbfValue;

// Builds a field descriptor from a name, a one-letter kind, a width and a count of decimals; the
// tests use the kinds N, F, D, L and C.
F::s_Field Field(const char* name, char kind, int width, int decimals)
{
  F::s_Field f;
  f.m_Name = name;
  f.m_Kind = kind;
  f.m_Width = width;
  f.m_Decimals = decimals;
  return f;
}

// Wraps a UTF-8 text as a value, so that texts can be tried against numeric, date and logical
// fields as well as character fields.
c_WzDbValue Text(const char* s)
{
  c_WzDbValue v;
  v.SetStringU8(s);
  return v;
}

// The narrowing casts mean that the month and day must fit a char; Date(-1, 0, 0) is the case that
// formats as eight zeros.
c_WzDbValue Date(int y, int m, int d)
{
  c_WzDbValue v;
  c_WzDbDateTime dt(static_cast<short>(y), static_cast<char>(m), static_cast<char>(d));
  v.SetDateTime(&dt);
  return v;
}

// Each case gives the action Format should report and, for e_Text, the exact field text. For
// example, 12345.678 in N10.2 rounds to 12345.68 and is right-aligned with two spaces to width 10,
// and 123456789.5 in N10.2 leaves no room for decimals, so it rounds to the integer " 123456790".
TEST(c_WzShpDbfValue, FormatsValuesForTheirFields)
{
  struct
  {
    F::s_Field field;
    c_WzDbValue value;
    F::e_Action action;
    const char* text;
  } cases[] = {
      {Field("AREA", 'N', 10, 2), c_WzDbValue(12345.678), F::e_Text, "  12345.68"},
      {Field("AREA", 'F', 10, 2), c_WzDbValue(-1.5), F::e_Text, "     -1.50"},
      // A double's digits in the field peers write for doubles; as many
      // decimals as the width leaves room for.
      {Field("AREA", 'N', 24, 15), c_WzDbValue(15.74447664), F::e_Text,
       "      15.744476640000000"},
      {Field("AREA", 'N', 24, 15), c_WzDbValue(123456789.123456789), F::e_Text,
       "123456789.12345679104328"},
      {Field("AREA", 'N', 10, 2), c_WzDbValue(1234567.891), F::e_Text, "1234567.89"},
      {Field("AREA", 'N', 10, 2), c_WzDbValue(123456789.5), F::e_Text, " 123456790"},
      {Field("COUNT", 'N', 20, 0), c_WzDbValue(9007199254740993LL), F::e_Text,
       "    9007199254740993"},  // exact, beyond a double's integers
      {Field("COUNT", 'N', 5, 0), c_WzDbValue(2.6), F::e_Text, "    3"},
      {Field("COUNT", 'N', 8, 0), Text(" 42 "), F::e_Text, "      42"},
      {Field("COUNT", 'N', 8, 0), Text("   "), F::e_Null, ""},
      {Field("COUNT", 'N', 8, 0), c_WzDbValue(), F::e_Null, ""},
      {Field("DAY", 'D', 8, 0), Date(2024, 2, 29), F::e_Text, "20240229"},
      {Field("DAY", 'D', 8, 0), Date(-1, 0, 0), F::e_Text, "00000000"},
      {Field("DAY", 'D', 8, 0), Text("2024-02-29"), F::e_Text, "20240229"},
      {Field("DAY", 'D', 8, 0), Text("19991231"), F::e_Text, "19991231"},
      {Field("DAY", 'D', 8, 0), c_WzDbValue(20240229LL), F::e_Text, "20240229"},
      {Field("DAY", 'N', 8, 0), Date(2024, 2, 29), F::e_Text, "20240229"},
      {Field("FLAG", 'L', 1, 0), c_WzDbValue(1LL), F::e_Text, "T"},
      {Field("FLAG", 'L', 1, 0), c_WzDbValue(0.0), F::e_Text, "F"},
      {Field("FLAG", 'L', 1, 0), Text("y"), F::e_Text, "y"},
      {Field("NAME", 'C', 5, 0), Text("abcde"), F::e_Text, "abcde"},
      {Field("NAME", 'C', 5, 0), c_WzDbValue(0.1), F::e_Text, "0.1"},
      {Field("NAME", 'C', 5, 0), c_WzDbValue(-1234LL), F::e_Text, "-1234"},
      {Field("NAME", 'C', 10, 0), Date(2024, 2, 29), F::e_Text, "2024-02-29"},
  };
  for (const auto& c : cases)
  {
    // Starting at e_Skip means a case that expects e_Text or e_Null passes only if Format really
    // sets the action.
    F::e_Action action = F::e_Skip;
    std::string text, error;
    ASSERT_TRUE(F::Format(c.field, c.value, action, text, error))
        << c.field.m_Name << ": " << error;
    EXPECT_EQ(c.action, action) << c.field.m_Name << " " << c.text;
    // Text is compared only for e_Text, because a null result carries no field text to check.
    if (action == F::e_Text)
    {
      EXPECT_EQ(c.text, text) << c.field.m_Name;
    }
  }
}

// Each case must make Format return false. For example, 12345678901.5 has an integer part of 11
// digits, which cannot fit a field 10 wide, and the 6-byte UTF-8 text exceeds a 5-byte C field
// even though it has only 3 letters.
TEST(c_WzShpDbfValue, RefusesValuesThatWouldBeCutOrChanged)
{
  struct
  {
    F::s_Field field;
    c_WzDbValue value;
  } cases[] = {
      {Field("AREA", 'N', 10, 2), c_WzDbValue(12345678901.5)},  // integer part of 11
      {Field("COUNT", 'N', 4, 0), c_WzDbValue(12345LL)},
      {Field("COUNT", 'N', 4, 0), c_WzDbValue(-1234LL)},
      {Field("COUNT", 'N', 8, 0), Text("12abc")},
      {Field("COUNT", 'N', 30, 2), c_WzDbValue(std::nan(""))},
      {Field("COUNT", 'N', 30, 2), c_WzDbValue(HUGE_VAL)},
      {Field("NAME", 'C', 5, 0), Text("abcdef")},
      {Field("NAME", 'C', 5, 0), Text("\xC3\xA4\xC3\xB6\xC3\xBC")},  // 3 letters, 6 bytes
      {Field("NAME", 'C', 3, 0), c_WzDbValue(0.125)},
      {Field("DAY", 'D', 8, 0), Text("yesterday")},
      {Field("DAY", 'D', 8, 0), Date(12024, 1, 1)},
      {Field("DAY", 'D', 8, 0), c_WzDbValue(-5LL)},
      {Field("FLAG", 'L', 1, 0), Text("maybe")},
      {Field("FLAG", 'L', 1, 0), Date(2024, 1, 1)},
  };
  for (const auto& c : cases)
  {
    F::e_Action action;
    std::string text, error;
    // On failure the message prints the text Format produced, to show what would have been
    // written.
    EXPECT_FALSE(F::Format(c.field, c.value, action, text, error)) << c.field.m_Name << " " << text;
    // The error must name the field in double quotes, such as "COUNT" with its quotes, or this
    // search fails.
    EXPECT_NE(std::string::npos, error.find("\"" + c.field.m_Name + "\"")) << error;
  }
}

// A blob has no DBF form, so Format succeeds and reports e_Skip rather than failing with an error.
TEST(c_WzShpDbfValue, ValuesWithoutADbfFormAreSkipped)
{
  c_WzDbValue blob;
  const char bytes[] = {1, 2, 3};
  blob.SetBlob(bytes, 3);
  // Starting at e_Text makes the later check for e_Skip prove that Format changed the action.
  F::e_Action action = F::e_Text;
  std::string text, error;
  EXPECT_TRUE(F::Format(Field("NAME", 'C', 10, 0), blob, action, text, error));
  EXPECT_EQ(F::e_Skip, action);
}
}  // namespace
