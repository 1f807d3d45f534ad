/*
 * Tests c_WzDbNameValue, a name with a c_WzDbValue, and c_WzDbNameValueCollection, an owning list
 * of such entries found by name ignoring case. Entries come from Create, from ParseNameValueString
 * or from the typed setters. Create takes a name, a property or typed text. The setters reuse the
 * entry whose name matches and return its value. Indexed access throws std::out_of_range, Remove
 * hands an entry back to the caller, Delete frees it, and copies are deep.
 */
#include <wzdb/schema/c_WzDbNameValue.h>
#include <wzdb/schema/c_WzDbProperty.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// An entry's value as text for comparisons; "<null>" for a null value.
std::string TextOf(const c_WzDbValue& value)
{
  if (value.IsNull())
    return "<null>";
  std::string out;
  value.AppendAsText(out);
  return out;
}

// "name:text" for every entry in order.
std::vector<std::string> Entries(const c_WzDbNameValueCollection& c)
{
  std::vector<std::string> out;
  for (int i = 0; i < c.GetCount(); ++i)
    out.push_back(std::string(c.GetName(i)) + ":" + TextOf(*c.GetValue(i)));
  return out;
}
}  // namespace

TEST(c_WzDbNameValue, CreateNamesAndNullValue)
{
  c_WzDbNameValue* a = c_WzDbNameValue::Create("Width");
  EXPECT_EQ("Width", a->GetPropName());
  EXPECT_TRUE(a->IsNull());
  EXPECT_EQ(c_WzDbValue::e_Null, a->GetValueType());
  delete a;

  // A null name gives an entry with an empty name, whereas a null property gives no entry at all.
  c_WzDbNameValue* b = c_WzDbNameValue::Create(static_cast<const char*>(nullptr));
  EXPECT_EQ("", b->GetPropName());
  delete b;

  c_WzDbProperty prop("ROAD_ID", c_WzDbValue::e_Int64, 10, 0);
  c_WzDbNameValue* c = c_WzDbNameValue::Create(&prop);
  EXPECT_EQ("ROAD_ID", c->GetPropName());
  delete c;
  EXPECT_EQ(nullptr, c_WzDbNameValue::Create(static_cast<const c_WzDbProperty*>(nullptr)));
}

TEST(c_WzDbNameValue, CreateFromTextParsesOrFails)
{
  // Text is parsed by type: empty text gives a null value even for Int64, and Double prints with
  // two decimals. Blob hex is read in either case and printed in upper case. Text the type cannot
  // read yields nullptr.
  struct Case
  {
    c_WzDbValue::e_WzDbValueType type;
    const char* text;
    bool created;
    const char* expected;  // value text when created
  } cases[] = {
      {c_WzDbValue::e_Int64, "12", true, "12"},
      {c_WzDbValue::e_Int64, "12x", false, nullptr},
      {c_WzDbValue::e_Int64, "", true, "<null>"},
      {c_WzDbValue::e_Double, "2.5", true, "2.50"},
      {c_WzDbValue::e_Blob, "0aFf", true, "0AFF"},
      {c_WzDbValue::e_Blob, "0G", false, nullptr},
      {c_WzDbValue::e_StringU8, "any text", true, "any text"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    c_WzDbNameValue* entry = c_WzDbNameValue::Create(std::string("n"), c.type, std::string(c.text));
    ASSERT_EQ(c.created, entry != nullptr);
    if (entry)
    {
      EXPECT_EQ("n", entry->GetPropName());
      EXPECT_EQ(c.expected, TextOf(entry->GetValue()));
      delete entry;
    }
  }
}

TEST(c_WzDbNameValue, CopyIsIndependent)
{
  c_WzDbNameValue* a = c_WzDbNameValue::Create("A");
  a->GetValue().SetStringU8("first");
  // The copy owns its value, so later changes to the source leave it as it was.
  c_WzDbNameValue b(*a);
  a->GetValue().SetStringU8("changed");
  EXPECT_EQ("A", b.GetPropName());
  EXPECT_EQ("first", TextOf(b.GetValue()));
  c_WzDbNameValue c;
  c = *a;
  c_WzDbNameValue& self = c;
  c = self;  // self-assignment keeps the entry
  EXPECT_EQ("changed", TextOf(c.GetValue()));
  delete a;
}

TEST(c_WzDbNameValueCollection, ParseNameValueString)
{
  // Pairs end at ';' or ','. A name without '=' gets a null value. A name seen again in any case
  // keeps its first spelling and place and takes the later value.
  struct Case
  {
    const char* text;
    std::vector<std::string> entries;
  } cases[] = {
      {"a=1;B=two,c", {"a:1", "B:two", "c:<null>"}},
      {" k = v ", {" k : v "}},  // blanks belong to name and value
      {"=5;x=1", {"x:1"}},         // an empty name is ignored
      {"a=b=c", {"a:c"}},          // a further '=' restarts the value
      {"a==", {"a:<null>"}},
      {"a=", {"a:<null>"}},
      {"a=1;A", {"a:<null>"}},  // later pairs overwrite, ignoring case
      {";;,,", {}},
      {"", {}},
      {"n=x;m=y;N=z", {"n:z", "m:y"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    c_WzDbNameValueCollection col;
    col.ParseNameValueString(c.text);
    EXPECT_EQ(c.entries, Entries(col));
    // Parsed values stay UTF-8 strings or null and are never turned into numbers.
    for (int i = 0; i < col.GetCount(); ++i)
    {
      const c_WzDbValue* v = col.GetValue(i);
      EXPECT_TRUE(v->IsNull() || v->GetValueType() == c_WzDbValue::e_StringU8);
    }
  }

  c_WzDbNameValueCollection col;
  col.ParseNameValueString(nullptr);
  EXPECT_EQ(0, col.GetCount());
  // A second parse merges into the entries already there, with the same case-blind matching.
  col.ParseNameValueString("a=1;B=two,c");
  col.ParseNameValueString("A=9");
  EXPECT_EQ((std::vector<std::string>{"a:9", "B:two", "c:<null>"}), Entries(col));
}

TEST(c_WzDbNameValueCollection, SetOperationsFindIgnoringCase)
{
  c_WzDbNameValueCollection col;
  // SetDouble on COUNT returns the same value object, now changed from Int64 to Double.
  c_WzDbValue* v = col.SetInt64("Count", 5);
  ASSERT_NE(nullptr, v);
  EXPECT_EQ(v, col.SetDouble("COUNT", 2.5));
  EXPECT_EQ(1, col.GetCount());
  EXPECT_EQ(c_WzDbValue::e_Double, v->GetValueType());

  col.SetStringU8("label", "text");
  col.SetStringU8("LABEL", nullptr);  // a null text makes the value null
  EXPECT_TRUE(col.Find("label")->IsNull());
  col.SetStringU16("wide", L"\u00e9t\u00e9");
  EXPECT_EQ(c_WzDbValue::e_StringU16, col.Find("WIDE")->GetValueType());
  col.SetStringU16("wide", nullptr);
  EXPECT_TRUE(col.Find("wide")->IsNull());

  const unsigned char point[] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f,
                                 0, 0, 0, 0, 0, 0, 0, 0x40};
  // The bytes are stored as given, so the byte size equals the array's.
  col.SetGeometryFgf("shape", reinterpret_cast<const char*>(point), sizeof point);
  EXPECT_EQ(c_WzDbValue::e_Geometry, col.Find("Shape")->GetValueType());
  EXPECT_EQ(static_cast<int>(sizeof point), col.Find("Shape")->GetValue().GetByteSize());

  c_WzDbValue other;
  other.SetStringU8("copied");
  c_WzDbValue* stored = col.SetValue(std::string("Extra"), other);
  EXPECT_EQ("copied", TextOf(*stored));
  // Passing an entry's own value back in keeps its text and returns the same pointer.
  EXPECT_EQ(stored, col.SetValue("extra", *stored));  // its own value
  EXPECT_EQ("copied", TextOf(*stored));

  const int count = col.GetCount();
  // A null name never adds an entry; each such call returns nullptr and leaves the count
  // unchanged.
  EXPECT_EQ(nullptr, col.SetInt64(nullptr, 1));
  EXPECT_EQ(nullptr, col.SetStringU8(nullptr, "x"));
  EXPECT_EQ(nullptr, col.SetValue(static_cast<const char*>(nullptr), other));
  EXPECT_EQ(nullptr, col.Add(static_cast<const char*>(nullptr)));
  EXPECT_EQ(count, col.GetCount());

  // Add with a name already present, in any case, returns the existing value.
  EXPECT_EQ(&col.Find("count")->GetValue(), col.Add("Count"));
  EXPECT_EQ(count, col.GetCount());
  const c_WzDbNameValueCollection& ccol = col;
  EXPECT_EQ(nullptr, ccol.Find("missing"));
}

TEST(c_WzDbNameValueCollection, IndexedAccessIsBoundsTested)
{
  c_WzDbNameValueCollection col;
  col.ParseNameValueString("a=1;b=2");
  EXPECT_STREQ("b", col.GetName(1));
  EXPECT_EQ("2", TextOf(*col.GetValue(1)));
  for (int bad : {-1, 2, 100})
  {
    // -1, the count itself and anything beyond all throw; the error text is pinned below.
    EXPECT_THROW(col.Get(bad), std::out_of_range);
    EXPECT_THROW(col.GetName(bad), std::out_of_range);
    EXPECT_THROW(col.GetValue(bad), std::out_of_range);
  }
  try
  {
    col.Get(7);
    FAIL();
  }
  catch (const std::out_of_range& e)
  {
    EXPECT_STREQ("invalid vector<T> subscript", e.what());
  }
}

TEST(c_WzDbNameValueCollection, AddDeleteAndRemove)
{
  c_WzDbNameValueCollection col;
  // Add takes ownership of a pointer, copies a reference and skips a null pointer. It does not
  // check for duplicate names, so three entries remain.
  col.Add(c_WzDbNameValue::Create("a"));
  c_WzDbNameValue b;
  col.Add(b);  // a copy
  col.Add(static_cast<c_WzDbNameValue*>(nullptr));
  col.Add(c_WzDbNameValue::Create("A"));  // no duplicate test
  EXPECT_EQ(3, col.GetCount());

  // Removing 'a' leaves b's unnamed copy at index 0.
  EXPECT_TRUE(col.Delete("A"));  // the first match, ignoring case
  EXPECT_EQ("", col.Get(0)->GetPropName());
  EXPECT_FALSE(col.Delete("zzz"));
  EXPECT_FALSE(col.Delete(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(col.Delete(&b));  // not held: the copy was added, not b

  // Remove unlinks the entry without freeing it, or returns nullptr when the entry is not held.
  c_WzDbNameValue* taken = col.Remove(col.Get(1));
  ASSERT_NE(nullptr, taken);
  EXPECT_EQ("A", taken->GetPropName());
  EXPECT_EQ(nullptr, col.Remove(taken));
  delete taken;  // ownership went to the caller
  EXPECT_TRUE(col.Delete(col.Get(0)));
  EXPECT_EQ(0, col.GetCount());

  col.ParseNameValueString("x=1;y=2");
  // With no argument, Delete frees every entry.
  col.Delete();
  EXPECT_EQ(0, col.GetCount());
}

TEST(c_WzDbNameValueCollection, CopiesAreDeep)
{
  c_WzDbNameValueCollection a;
  a.ParseNameValueString("x=1;y=2");

  c_WzDbNameValueCollection b(a);
  ASSERT_EQ(2, b.GetCount());
  EXPECT_NE(a.Get(0), b.Get(0));
  b.SetStringU8("x", "changed");
  EXPECT_EQ("1", TextOf(*a.GetValue(0)));

  c_WzDbNameValueCollection c;
  c.ParseNameValueString("old=1");
  c = a;
  EXPECT_EQ(Entries(a), Entries(c));
  EXPECT_NE(a.Get(1), c.Get(1));
  c_WzDbNameValueCollection& self = c;
  c = self;  // self-assignment keeps the entries
  EXPECT_EQ(Entries(a), Entries(c));

  // Adding a collection appends copies and returns how many. Adding c to itself copies the four
  // entries present at the call, not those it appends.
  EXPECT_EQ(2, c.Add(a));
  EXPECT_EQ(4, c.GetCount());
  EXPECT_EQ(4, c.Add(c));  // adding itself copies each entry once
  EXPECT_EQ(8, c.GetCount());
}

TEST(c_WzDbNameValueCollection, NamesToStringAppends)
{
  c_WzDbNameValueCollection col;
  // Names are appended comma-separated without clearing the string; an empty collection adds
  // nothing.
  std::string out = "cols:";
  col.NamesToString(out);
  EXPECT_EQ("cols:", out);
  col.ParseNameValueString("a=1;B=two,c");
  col.NamesToString(out);
  EXPECT_EQ("cols:a,B,c", out);
}
