/*
 * Tests c_WzDbPropertyValue, a property pointer paired with a value, and
 * c_WzDbPropertyValueVector, which keeps at most one entry per property. The fixture supplies a
 * class definition and pointers to its ID, NAME, GEOM and STAMP properties. Entries come by
 * property, from a column list or name-value collection matched ignoring case, or through a
 * c_wzdbPropVector by exact name. Copies share property pointers but not values. ToXml writes one
 * Feature element that an XML parser reads back unchanged.
 */
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbNameValue.h>
#include <wzdb/schema/c_WzDbProperty.h>
#include <wzdb/schema/c_WzDbPropertyValue.h>

#include "schema_samples.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/NodeList.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
class c_WzDbPropertyValueVectorTest : public wztest::c_RoadsTest
{
protected:
  // The property names of the vector's entries in order.
  static std::vector<std::string> Names(const c_WzDbPropertyValueVector& v)
  {
    std::vector<std::string> out;
    for (int i = 0; i < v.GetCount(); ++i)
      out.push_back(v.GetPropValue(i)->GetProperty()->GetPropNameU8());
    return out;
  }
};

std::string TextOf(const c_WzDbValue* value)
{
  if (!value)
    return "<none>";
  if (value->IsNull())
    return "<null>";
  std::string out;
  value->AppendAsText(out);
  return out;
}

// Parses a fragment with the POCO DOM parser (which throws on anything that
// is not well-formed) and returns the texts of its Name and Value elements,
// alternating.
std::vector<std::string> ParseFeature(const std::string& xml)
{
  Poco::XML::DOMParser parser;
  Poco::AutoPtr<Poco::XML::Document> doc = parser.parseString(xml);
  std::vector<std::string> out;
  Poco::AutoPtr<Poco::XML::NodeList> props = doc->getElementsByTagName("Property");
  for (unsigned long i = 0; i < props->length(); ++i)
  {
    auto* prop = static_cast<Poco::XML::Element*>(props->item(i));
    out.push_back(prop->getChildElement("Name")->innerText());
    out.push_back(prop->getChildElement("Value")->innerText());
  }
  return out;
}
}  // namespace

TEST(c_WzDbPropertyValue, CopiesPropertyAndValue)
{
  c_WzDbPropertyValue empty;
  EXPECT_EQ(nullptr, empty.GetProperty());
  EXPECT_TRUE(empty.GetValue().IsNull());

  c_WzDbProperty prop("ID", c_WzDbValue::e_Int64, 0, 0);
  c_WzDbPropertyValue a(&prop);
  a.GetValue().SetInt64(3);
  // The copy shares the property pointer but has its own value, so b keeps 3 after a changes;
  // assignment does the same.
  c_WzDbPropertyValue b(a);
  a.GetValue().SetInt64(4);
  EXPECT_EQ(&prop, b.GetProperty());
  EXPECT_EQ(3, b.GetValue().GetInt64());
  empty = a;
  EXPECT_EQ(&prop, empty.GetProperty());
  EXPECT_EQ(4, empty.GetValue().GetInt64());
}

TEST_F(c_WzDbPropertyValueVectorTest, AddKeepsOneEntryPerProperty)
{
  c_WzDbPropertyValueVector v;
  // A new entry starts null, and adding the same property again returns that entry.
  c_WzDbPropertyValue* e = v.Add(id);
  ASSERT_NE(nullptr, e);
  EXPECT_TRUE(e->GetValue().IsNull());
  EXPECT_EQ(e, v.Add(id));
  EXPECT_EQ(1, v.GetCount());
  EXPECT_EQ(nullptr, v.Add(static_cast<const c_WzDbProperty*>(nullptr)));
  EXPECT_EQ(nullptr, v.SetValue(static_cast<const c_WzDbProperty*>(nullptr)));
  EXPECT_EQ(1, v.GetCount());

  // SetValue returns the entry's own value object, the one Add created.
  c_WzDbValue* value = v.SetValue(id);
  EXPECT_EQ(&e->GetValue(), value);
  v.SetInt64(id, 8);
  EXPECT_EQ(8, v.FindValue(id)->GetInt64());
  EXPECT_EQ(nullptr, v.FindValue(name));
}

TEST_F(c_WzDbPropertyValueVectorTest, AddColumnListAndCreate)
{
  // Lists split at commas, semicolons and tabs, drop blanks and empty or unknown names, and match
  // ignoring case. The result counts matched names, so 'ID,id' gives 2 for one entry. An empty or
  // null list adds all four properties.
  struct Case
  {
    const char* list;
    int result;
    std::vector<std::string> names;
  } cases[] = {
      {" ID,,NAME ;geom", 3, {"ID", "NAME", "GEOM"}},
      {"name\tnope,ID", 2, {"NAME", "ID"}},
      {"ID,id", 2, {"ID"}},  // the same property twice keeps one entry
      {"", 4, {"ID", "NAME", "GEOM", "STAMP"}},
      {nullptr, 4, {"ID", "NAME", "GEOM", "STAMP"}},
      {"nothing", 0, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.list ? c.list : "(null)");
    c_WzDbPropertyValueVector v;
    EXPECT_EQ(c.result, v.Add(def.get(), c.list));
    EXPECT_EQ(c.names, Names(v));
    c_WzDbPropertyValueVector* created = c_WzDbPropertyValueVector::Create(def.get(), c.list);
    EXPECT_EQ(c.names, Names(*created));
    delete created;
  }
  c_WzDbPropertyValueVector v;
  EXPECT_EQ(0, v.Add(static_cast<const c_WzDbClassDefinition*>(nullptr), "ID"));
}

TEST_F(c_WzDbPropertyValueVectorTest, CopyFromNameValueSkipsUnknownNames)
{
  c_WzDbNameValueCollection values;
  values.SetInt64("id", 5);
  values.SetInt64("unknown", 1);
  values.SetStringU8("Name", "Main Street");
  c_WzDbPropertyValueVector v;
  // 'unknown' has no property and is skipped; the rest match ignoring case and keep collection
  // order.
  EXPECT_EQ(2, v.CopyFromNameValue(def.get(), &values));
  EXPECT_EQ((std::vector<std::string>{"ID", "NAME"}), Names(v));
  EXPECT_EQ(5, v.FindValue(id)->GetInt64());
  EXPECT_EQ("Main Street", TextOf(v.FindValue(name)));
  EXPECT_EQ(0, v.CopyFromNameValue(nullptr, &values));
  EXPECT_EQ(0, v.CopyFromNameValue(def.get(), nullptr));
}

TEST_F(c_WzDbPropertyValueVectorTest, FindByPointerAndExactName)
{
  c_WzDbPropertyValueVector v;
  v.Add(name);
  v.Add(id);
  // The index starts at a marker to show that Find writes it only on a hit.
  int index = -7;
  EXPECT_EQ(v.GetPropValue(1), v.Find(id, index));
  EXPECT_EQ(1, index);
  index = -7;
  EXPECT_EQ(nullptr, v.Find(geom, index));
  EXPECT_EQ(-7, index);
  EXPECT_EQ(v.GetPropValue(0), v.Find("NAME"));
  EXPECT_EQ(nullptr, v.Find("name"));  // names compare exactly here
  EXPECT_EQ(nullptr, v.Find(static_cast<const char*>(nullptr)));

  EXPECT_THROW(v.GetPropValue(2), std::out_of_range);
  EXPECT_THROW(v.GetPropValue(-1), std::out_of_range);

  // Delete by name is exact as well, and deleting a property no longer held returns false.
  EXPECT_FALSE(v.Delete("id"));
  EXPECT_TRUE(v.Delete("ID"));
  EXPECT_FALSE(v.Delete(id));
  EXPECT_TRUE(v.Delete(name));
  EXPECT_EQ(0, v.GetCount());
}

TEST_F(c_WzDbPropertyValueVectorTest, TypedSetters)
{
  c_WzDbPropertyValueVector v;
  // Each typed setter changes the same entry's type, and a null text makes it null.
  EXPECT_EQ(c_WzDbValue::e_Double, v.SetDouble(name, 1.5)->GetValueType());
  EXPECT_EQ(c_WzDbValue::e_StringU8, v.SetStringU8(name, "x")->GetValueType());
  EXPECT_TRUE(v.SetStringU8(name, nullptr)->IsNull());
  EXPECT_EQ(c_WzDbValue::e_StringU16, v.SetStringU16(name, L"w")->GetValueType());
  EXPECT_TRUE(v.SetStringU16(name, nullptr)->IsNull());
  EXPECT_EQ(c_WzDbValue::e_DateTime, v.SetDateTime_Now(stamp)->GetValueType());
  EXPECT_TRUE(v.FindValue(stamp)->GetDateTime().IsDateTime());

  const unsigned char bytes[] = {0x0A, 0x1F};
  EXPECT_EQ("0A1F", TextOf(v.SetBlob(name, bytes, 2)));
  // A size of zero or below, or null data, stores an empty value that keeps the Blob type.
  for (int bad : {0, -1, -100000})
  {
    c_WzDbValue* blob = v.SetBlob(name, bytes, bad);
    EXPECT_EQ(c_WzDbValue::e_Blob, blob->GetValueType());
    EXPECT_EQ(0, blob->GetByteSize());
  }
  EXPECT_EQ(0, v.SetBlob(name, nullptr, 5)->GetByteSize());

  const unsigned char point[] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f,
                                 0, 0, 0, 0, 0, 0, 0, 0x40};
  EXPECT_EQ(24, v.SetGeometryFgf(geom, point, 24)->GetByteSize());
  c_WzDbValue* empty = v.SetGeometryFgf(geom, nullptr, 0);
  EXPECT_EQ(c_WzDbValue::e_Geometry, empty->GetValueType());
}

TEST_F(c_WzDbPropertyValueVectorTest, SettersByNameUseThePropertyVector)
{
  // Only ID, GEOM and STAMP are in the lookup vector, so NAME cannot be set through it.
  c_wzdbPropVector props;
  props.Add(def.get(), "ID,GEOM,STAMP");
  c_WzDbPropertyValueVector v;
  // Lookup through the vector is exact, so 'id' finds nothing; a null vector or name gives
  // nullptr.
  EXPECT_EQ(7, v.SetInt64(&props, "ID", 7)->GetInt64());
  EXPECT_EQ(nullptr, v.SetInt64(&props, "id", 7));  // exact names only
  EXPECT_EQ(nullptr, v.SetInt64(&props, "NAME", 7));  // not in the vector
  EXPECT_EQ(nullptr, v.SetInt64(nullptr, "ID", 7));
  EXPECT_EQ(nullptr, v.SetInt64(&props, nullptr, 7));
  EXPECT_DOUBLE_EQ(0.25, v.SetDouble(&props, "ID", 0.25)->GetDouble());
  EXPECT_EQ(c_WzDbValue::e_Geometry,
            v.SetGeometryFgf(&props, "GEOM", nullptr, 0)->GetValueType());
  EXPECT_EQ(c_WzDbValue::e_Blob, v.SetBlob(&props, "GEOM", "ab", 2)->GetValueType());
  EXPECT_EQ(c_WzDbValue::e_DateTime, v.SetDateTime_Now(&props, "STAMP")->GetValueType());
  EXPECT_EQ((std::vector<std::string>{"ID", "GEOM", "STAMP"}), Names(v));
}

TEST_F(c_WzDbPropertyValueVectorTest, CopiesAreDeep)
{
  c_WzDbPropertyValueVector a;
  a.SetInt64(id, 1);
  a.SetStringU8(name, "one");

  // The copy holds new entries that point at the same properties.
  c_WzDbPropertyValueVector b(a);
  ASSERT_EQ(2, b.GetCount());
  EXPECT_NE(a.GetPropValue(0), b.GetPropValue(0));
  EXPECT_EQ(id, b.GetPropValue(0)->GetProperty());
  b.SetStringU8(name, "two");
  EXPECT_EQ("one", TextOf(a.FindValue(name)));

  c_WzDbPropertyValueVector c;
  c.SetInt64(geom, 9);
  // Assignment drops c's GEOM entry before copying b's entries.
  c = b;
  EXPECT_EQ((std::vector<std::string>{"ID", "NAME"}), Names(c));
  EXPECT_EQ("two", TextOf(c.FindValue(name)));
  c.SetInt64(id, 100);
  EXPECT_EQ(1, b.FindValue(id)->GetInt64());
  c_WzDbPropertyValueVector& self = c;
  c = self;
  EXPECT_EQ(2, c.GetCount());

  // Add(vector) sets values by property; entries already present are reused.
  EXPECT_EQ(2, a.Add(&c));
  EXPECT_EQ(2, a.GetCount());
  EXPECT_EQ(100, a.FindValue(id)->GetInt64());
  // Adding the vector to itself reuses every entry and adds none.
  EXPECT_EQ(2, a.Add(&a));
  EXPECT_EQ(2, a.GetCount());
  EXPECT_EQ(0, a.Add(static_cast<const c_WzDbPropertyValueVector*>(nullptr)));
  a.Clear();
  EXPECT_EQ(0, a.GetCount());
}

TEST_F(c_WzDbPropertyValueVectorTest, ToXmlWritesOneFeature)
{
  c_WzDbPropertyValueVector v;
  // ToXml appends property names and value texts in entry order; an empty vector still writes the
  // Feature element.
  v.SetInt64(id, 7);
  std::string out;
  v.ToXml(out);
  EXPECT_EQ("<Feature><Property><Name>ID</Name><Value>7</Value></Property></Feature>", out);

  v.SetValue(name);  // null: an empty value element
  v.SetDouble(geom, 2);
  out = "<Features>";
  v.ToXml(out);  // appends
  EXPECT_EQ("<Features><Feature><Property><Name>ID</Name><Value>7</Value></Property>"
            "<Property><Name>NAME</Name><Value></Value></Property>"
            "<Property><Name>GEOM</Name><Value>2.00</Value></Property></Feature>",
            out);

  c_WzDbPropertyValueVector none;
  out.clear();
  none.ToXml(out);
  EXPECT_EQ("<Feature></Feature>", out);
}

TEST_F(c_WzDbPropertyValueVectorTest, ToXmlIsAlwaysWellFormed)
{
  // Markup characters, entity-like text, line breaks and ']]>' must read back exactly, so "&amp;"
  // itself is escaped again. A carriage return survives only as a character reference, since XML
  // parsers turn a raw one into a line feed.
  struct Case
  {
    const char* propName;
    const char* value;
    const char* nameRead;   // what an XML parser reads back
    const char* valueRead;
  } cases[] = {
      {"a<b", "x</Value><y>", "a<b", "x</Value><y>"},
      {"&amp;", "Tom & \"Jerry\" 'x' > y", "&amp;", "Tom & \"Jerry\" 'x' > y"},
      {"tab\tline\nret\r", "]]>", "tab\tline\nret\r", "]]>"},
      {"stra\xc3\x9f" "e", "\xe2\x82\xac 5", "stra\xc3\x9f" "e", "\xe2\x82\xac 5"},
      // Text XML cannot carry: a C0 control and ill-formed UTF-8 become U+FFFD.
      {"bell\x07", "bad\xff\xfe", "bell\xef\xbf\xbd", "bad\xef\xbf\xbd\xef\xbf\xbd"},
      {"nonchar", "\xef\xbf\xbf", "nonchar", "\xef\xbf\xbd"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.propName);
    c_WzDbProperty prop(c.propName, c_WzDbValue::e_StringU8, 0, 0);
    c_WzDbPropertyValueVector v;
    v.SetStringU8(&prop, c.value);
    std::string xml;
    v.ToXml(xml);
    std::vector<std::string> read;
    // A parser error throws here and fails the case with the XML shown.
    ASSERT_NO_THROW(read = ParseFeature(xml)) << xml;
    EXPECT_EQ((std::vector<std::string>{c.nameRead, c.valueRead}), read);
  }
}
