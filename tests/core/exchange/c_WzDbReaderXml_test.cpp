// XML feature sets: the writer's layout, skip and max, escaping and exact
// values; the reader's open rules, rows, typed getters and class; refused
// documents (DTDs, external entities, entity bombs, deep nesting).
#include <wzdb/exchange/c_WzDbReaderToXML.h>
#include <wzdb/exchange/c_WzDbReaderXml.h>
#include <wzdb/exchange/c_WzDbReader_Values.h>
#include <wzdb/schema/c_WzDbBindProperty.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbProperty.h>

#include "exchange_test_util.h"

#include <Poco/DOM/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{
using V = c_WzDbValue;

// These are the exact prolog and wrapper that the writer puts around the features; the expected
// outputs are built from them.
const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FeatureSet>\n<Features>";
const char kTail[] = "\n</Features>\n</FeatureSet>";

// The open is checked, but the reader is returned either way, so the caller's later checks still
// run and report.
std::unique_ptr<c_WzDbReaderXml> Open(const std::string& xml)
{
  std::unique_ptr<c_WzDbReaderXml> reader(c_WzDbReaderXml::Create());
  std::istringstream in(xml);
  EXPECT_TRUE(reader->Open_FromStream(in)) << xml.substr(0, 300);
  return reader;
}

// Returns only the result of the open, for tables of documents that should or should not open.
bool Opens(const std::string& xml)
{
  std::unique_ptr<c_WzDbReaderXml> reader(c_WzDbReaderXml::Create());
  std::istringstream in(xml);
  return reader->Open_FromStream(in);
}

// Wraps the given property elements into a document holding one feature.
std::string Feature(const std::string& properties)
{
  return std::string(kHead) + "\n<Feature>" + properties + "</Feature>" + kTail;
}

// Properties named after a class's columns, each of the given type.
class c_Columns
{
public:
  // The same new property goes into both the class definition and the vector. The method returns
  // *this so that calls can be chained.
  c_Columns& Add(const char* name, V::e_WzDbValueType type)
  {
    auto* p = new c_WzDbProperty;
    p->SetPropName(name);
    p->SetValueType(type);
    m_Class.AddPropDefintion(p, false);
    m_Vector.Add(p, false);
    return *this;
  }
  const c_wzdbPropVector* Vector() const { return &m_Vector; }

private:
  c_WzDbClassDefinition m_Class;
  c_wzdbPropVector m_Vector;
};

// Builds rows with ID 1 to count; a count of 0 gives a reader with no rows.
std::unique_ptr<c_WzDbReader_Values> IdRows(int count)
{
  std::unique_ptr<c_WzDbReader_Values> rows(c_WzDbReader_Values::Create());
  for (int i = 1; i <= count; ++i)
  {
    c_WzDbBindPropertyVector row;
    row.SetInt64("ID", i);
    rows->AddRow(row);
  }
  return rows;
}

// ru_maxrss is the peak resident size, in kilobytes on Linux. It never falls, so a difference
// between two readings measures growth.
long PeakRssKb()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
}  // namespace

// ---- writing ----

TEST(c_WzDbReaderToXML, AnEmptyReaderGivesTheBareSet)
{
  auto rows = IdRows(0);
  c_Columns columns;
  columns.Add("ID", V::e_Int64);
  // ToXml appends to the string rather than replacing it, so the prefix must survive.
  std::string out = "kept:";
  EXPECT_EQ(0, c_WzDbReaderToXML::ToXml(rows.get(), columns.Vector(), out, 0, -1));
  EXPECT_EQ(std::string("kept:") + kHead + kTail, out);
  // A null property vector gives -1 and leaves the output untouched.
  EXPECT_EQ(-1, c_WzDbReaderToXML::ToXml(rows.get(), nullptr, out, 0, -1));
  EXPECT_EQ(std::string("kept:") + kHead + kTail, out);
}

TEST(c_WzDbReaderToXML, SkipAndMaxChooseTheRows)
{
  auto rows = IdRows(5);
  c_Columns columns;
  columns.Add("ID", V::e_Int64).Add("ABSENT", V::e_Int64);
  std::string out;
  // A skip of 2 and a max of 1 pass over IDs 1 and 2 and write only ID 3. The ABSENT column is
  // missing from the row, so it writes no Property element.
  EXPECT_EQ(1, c_WzDbReaderToXML::ToXml(rows.get(), columns.Vector(), out, 2, 1));
  EXPECT_EQ(std::string(kHead) +
                "\n<Feature><Property><Name>ID</Name><Value>3</Value></Property></Feature>" + kTail,
            out);
  // The reader was advanced once past the last row written.
  EXPECT_EQ(4, rows->GetInt64(0));

  auto few = IdRows(2);
  out.clear();
  // Skipping 3 of 2 rows writes nothing, but the bare set is still produced.
  EXPECT_EQ(0, c_WzDbReaderToXML::ToXml(few.get(), columns.Vector(), out, 3, -1));
  EXPECT_EQ(std::string(kHead) + kTail, out);
  auto all = IdRows(3);
  out.clear();
  // A max of -1 means no limit, so all 3 rows are written.
  EXPECT_EQ(3, c_WzDbReaderToXML::ToXml(all.get(), columns.Vector(), out, 0, -1));
}

TEST(c_WzDbReaderToXML, NullValuesHaveNoValueElement)
{
  std::unique_ptr<c_WzDbReader_Values> rows(c_WzDbReader_Values::Create());
  c_WzDbBindPropertyVector row;
  row.SetNull("N");
  row.SetGeometryFgf("G", nullptr, 0);  // the null geometry
  row.SetStringU8("E", "");
  rows->AddRow(row);
  c_Columns columns;
  columns.Add("N", V::e_Double).Add("G", V::e_Geometry).Add("E", V::e_StringU8);
  // ToFeatureXML writes the current row, so the reader must first be moved onto it.
  ASSERT_TRUE(rows->ReadNext());
  std::string feature;
  c_WzDbReaderToXML::ToFeatureXML(rows.get(), columns.Vector(), feature);
  // A null value has no Value element at all, while an empty string keeps an empty one.
  EXPECT_EQ("<Feature><Property><Name>N</Name></Property><Property><Name>G</Name></Property>"
            "<Property><Name>E</Name><Value></Value></Property></Feature>",
            feature);
  // The substr drops the 9 characters of "<Feature>" and the 10 of "</Feature>" (9 + 10 = 19),
  // because Feature adds them back.
  auto reader = Open(Feature(feature.substr(9, feature.size() - 19)));
  ASSERT_TRUE(reader->ReadNext());
  EXPECT_TRUE(reader->IsNull(0));
  // A property without a Value is typed as a string column but holds a null value.
  EXPECT_EQ(V::e_StringU8, reader->GetColumnType(0));
  EXPECT_EQ(V::e_Null, reader->GetValueType(0));
  EXPECT_TRUE(reader->IsNull(1));
  EXPECT_FALSE(reader->IsNull(2));
  EXPECT_STREQ("", reader->GetStringU8(2));
}

TEST(c_WzDbReaderToXML, NamesAndValuesAreEscaped)
{
  const std::string name = "a<b>&c";
  // The text holds a closing Value tag that must be escaped. The \r must come back too, which XML
  // line-end normalization would lose unless the writer escapes it.
  const std::string text = "x</Value><Value>y & z\r\nline\ttab";
  std::unique_ptr<c_WzDbReader_Values> rows(c_WzDbReader_Values::Create());
  c_WzDbBindPropertyVector row;
  row.SetStringU8(name.c_str(), text.c_str());
  // 0x07 is a control that XML forbids, and 0xFF is not valid UTF-8.
  row.SetStringU8("CTRL", "bell\x07 bad\xFF end");
  rows->AddRow(row);
  c_Columns columns;
  columns.Add(name.c_str(), V::e_StringU8).Add("CTRL", V::e_StringU8);
  std::string xml;
  ASSERT_EQ(1, c_WzDbReaderToXML::ToXml(rows.get(), columns.Vector(), xml, 0, -1));
  // The name has to be escaped, so its raw markup must not appear anywhere in the output.
  EXPECT_EQ(std::string::npos, xml.find("a<b>"));
  auto reader = Open(xml);
  ASSERT_TRUE(reader->ReadNext());
  EXPECT_STREQ(name.c_str(), reader->GetPropertyName(0));
  EXPECT_STREQ(text.c_str(), reader->GetStringU8(0));
  // Characters XML cannot hold arrive as U+FFFD.
  EXPECT_STREQ("bell\xEF\xBF\xBD bad\xEF\xBF\xBD end", reader->GetStringU8(1));
}

TEST(c_WzDbReaderToXML, ValuesTravelExactly)
{
  // The fixed seed makes every run draw the same values.
  std::mt19937_64 random(11);
  std::unique_ptr<c_WzDbReader_Values> rows(c_WzDbReader_Values::Create());
  std::vector<double> doubles;
  std::vector<c_Fgf> geometries;
  for (int i = 0; i < 500; ++i)
  {
    double d, x, y, z;
    // The four values are redrawn until none is NaN; any other bit pattern, subnormals and
    // infinities included, is kept.
    do
    {
      uint64_t bits[4] = {random(), random(), random(), random()};
      std::memcpy(&d, &bits[0], 8);
      std::memcpy(&x, &bits[1], 8);
      std::memcpy(&y, &bits[2], 8);
      std::memcpy(&z, &bits[3], 8);
    } while (std::isnan(d) || std::isnan(x) || std::isnan(y) || std::isnan(z));
    // The first two rows force +infinity and negative zero, which a text form could easily lose.
    if (i == 0)
      d = HUGE_VAL;
    if (i == 1)
      d = -0.0;
    doubles.push_back(d);
    c_Fgf fgf;
    // The geometry is 3 int32 words (12 bytes) followed by 6 doubles (48 bytes), 60 bytes in all.
    const int32_t head[3] = {2, 1, 2};  // LINESTRING Z of two positions
    std::string bytes(reinterpret_cast<const char*>(head), 12);
    // The second position uses values with no short exact decimal form and one near the bottom of
    // the double range.
    const double ordinates[6] = {x, y, z, 0.1, 1.0 / 3, 1e-300};
    bytes.append(reinterpret_cast<const char*>(ordinates), sizeof(ordinates));
    fgf.SetFgf(bytes.data(), static_cast<int>(bytes.size()));
    geometries.push_back(fgf);
    c_WzDbBindPropertyVector row;
    row.SetDouble("D", d);
    row.SetInt64("I", static_cast<long long>(random()));
    row.SetGeometryFgf("G", fgf.GetFgf_data(), fgf.GetFgf_count());
    // The date is a leap day, and its seconds carry a fraction; for example, i = 60 gives 1.123.
    c_WzDbDateTime dt(2024, 2, 29, 23, 59, static_cast<float>(i % 59) + 0.123f);
    row.SetValue("T")->SetDateTime(&dt);
    // The length is passed explicitly because the blob starts with a NUL byte.
    row.SetBlob("B", "\x00\xAB", 2);
    rows->AddRow(row);
  }
  c_Columns columns;
  columns.Add("D", V::e_Double)
      .Add("I", V::e_Int64)
      .Add("G", V::e_Geometry)
      .Add("T", V::e_DateTime)
      .Add("B", V::e_Blob);
  std::string xml;
  ASSERT_EQ(500, c_WzDbReaderToXML::ToXml(rows.get(), columns.Vector(), xml, 0, -1));

  auto reader = Open(xml);
  for (size_t i = 0; i < doubles.size(); ++i)
  {
    ASSERT_TRUE(reader->ReadNext());
    const double d = reader->GetDouble(0);
    // A bitwise comparison, so that -0.0 must come back as -0.0.
    EXPECT_EQ(0, std::memcmp(&d, &doubles[i], 8)) << reader->GetStringU8(0);
    int size = 0;
    const char* fgf = reader->GetGeometryFgf(2, size);
    // The sizes must match before the bytes are compared, so memcmp never reads past either
    // buffer.
    ASSERT_EQ(geometries[i].GetFgf_count(), size) << reader->GetStringU8(2);
    EXPECT_EQ(0, std::memcmp(fgf, geometries[i].GetFgf_data(), size)) << reader->GetStringU8(2);
    c_WzDbDateTime dt(2024, 2, 29, 23, 59, static_cast<float>(i % 59) + 0.123f);
    ASSERT_NE(nullptr, reader->GetDateTime(3)) << reader->GetStringU8(3);
    EXPECT_EQ(dt, *reader->GetDateTime(3)) << reader->GetStringU8(3);
    // The blob is read back as the hex text of its two bytes.
    EXPECT_STREQ("00AB", reader->GetStringU8(4));
  }
  EXPECT_FALSE(reader->ReadNext());
}

TEST(c_WzDbReaderToXML, PropertyTextsFollowTheDeclaredType)
{
  std::unique_ptr<c_WzDbReader_Values> rows(c_WzDbReader_Values::Create());
  c_WzDbBindPropertyVector row;
  row.SetDouble("D", 0.1);
  rows->AddRow(row);
  ASSERT_TRUE(rows->ReadNext());
  // undeclared keeps whatever value type a new property has by default.
  c_WzDbProperty asDouble, asInt, undeclared;
  asDouble.SetValueType(V::e_Double);
  asInt.SetValueType(V::e_Int64);
  std::string text = "old";
  // Each call replaces the text rather than appending to it, unlike ToXml.
  c_WzDbReaderToXML::GetPropertyAsString(rows.get(), 0, &asDouble, text);
  EXPECT_EQ("0.1", text);
  c_WzDbReaderToXML::GetPropertyAsString(rows.get(), 0, &asInt, text);
  // Declared as Int64, the 0.1 is read as an integer and written as "0".
  EXPECT_EQ("0", text);
  c_WzDbReaderToXML::GetPropertyAsString(rows.get(), 0, &undeclared, text);
  // Without a declared type, the text comes from the value as stored.
  EXPECT_EQ("0.1", text);
  // An index outside the row gives an empty text.
  c_WzDbReaderToXML::GetPropertyAsString(rows.get(), 5, &asDouble, text);
  EXPECT_EQ("", text);
}

// ---- reading ----

TEST(c_WzDbReaderXml, TypedGettersReadTheText)
{
  auto r = Open(Feature(
      "<Property><Name>A</Name><Value>True</Value></Property>"
      "<Property><Name>B</Name><Value>1F</Value></Property>"
      "<Property><Name>C</Name><Value>abc</Value></Property>"
      "<Property><Name>D</Name><Value>1,234.5</Value></Property>"
      "<Property><Name>E</Name><Value>-9007199254740993</Value></Property>"
      "<Property><Name>F</Name><Value>70000</Value></Property>"
      "<Property><Name>G</Name><Value>TRUE</Value></Property>"
      "<Property><Name>H</Name><Value>100</Value></Property>"
      "<Property><Name>I</Name><Value>-inf</Value></Property>"
      "<Property><Name>J</Name><Value>04.03.2021 05:06:07.25</Value></Property>"
      "<Property><Name>K</Name><Value>gr\xC3\xBC\xC3\x9F</Value></Property>"));
  ASSERT_TRUE(r->ReadNext());
  // The mixed-case "True" reads as false, while "TRUE" in G reads as true.
  EXPECT_FALSE(r->GetBoolean(0));
  // Byte text is read as hex: "1F" is 0x1F, which is 31.
  EXPECT_EQ(31, r->GetByte(1));
  EXPECT_EQ(0, r->GetInt32(2));
  EXPECT_EQ(0, r->GetDouble(2));
  // The thousands separator is accepted: "1,234.5" reads as 1234.5.
  EXPECT_DOUBLE_EQ(1234.5, r->GetDouble(3));
  EXPECT_FLOAT_EQ(1234.5f, r->GetSingle(3));
  // 9007199254740993 is 2^53 + 1, which no double holds, so this passes only if the integer is
  // parsed without going through a double.
  EXPECT_EQ(-9007199254740993LL, r->GetInt64(4));
  EXPECT_EQ(70000, r->GetInt32(5));
  // 70000 does not fit in 16 bits, and the getter gives the same result as a cast to short: 70000
  // − 65536 = 4464.
  EXPECT_EQ(static_cast<short>(70000), r->GetInt16(5));
  EXPECT_TRUE(r->GetBoolean(6));
  EXPECT_EQ(0, r->GetByte(7));  // 0x100 does not fit
  EXPECT_EQ(-HUGE_VAL, r->GetDouble(8));
  ASSERT_NE(nullptr, r->GetDateTime(9));
  // The text is day.month.year, so "04.03.2021" is 4 March 2021. The text form writes the seconds
  // without a leading zero.
  EXPECT_EQ(c_WzDbDateTime(2021, 3, 4, 5, 6, 7.25f), *r->GetDateTime(9));
  EXPECT_STREQ("2021-03-04 05:06:7.25", r->GetDateTimeText(9));
  // Text that is not a date gives no date-time.
  EXPECT_EQ(nullptr, r->GetDateTime(2));
  EXPECT_EQ(std::wstring(L"gr\u00FC\u00DF"), r->GetStringU16(10));
  // The sizes are preset to non-zero values to show that the getters reset them to 0.
  unsigned int size = 9;
  EXPECT_EQ(nullptr, r->GetBlob(0, size));
  EXPECT_EQ(0u, size);
  // Text that is not a geometry gives a null geometry, not a failure.
  EXPECT_TRUE(r->GetGeometry(2)->IsNull());
  int fgfSize = 3;
  EXPECT_EQ(nullptr, r->GetGeometryFgf(2, fgfSize));
  EXPECT_EQ(0, fgfSize);
  // Outside the row: the empty, null value.
  EXPECT_TRUE(r->IsNull(11));
  EXPECT_STREQ("", r->GetStringU8(-1));
  EXPECT_EQ(nullptr, r->GetPropertyName(11));
  EXPECT_EQ(0, r->GetInt64(11));
  EXPECT_EQ(V::e_StringU8, r->GetColumnType(11));
  // Names compare exactly.
  EXPECT_EQ(3, r->GetPropertyIndex("D"));
  EXPECT_EQ(-1, r->GetPropertyIndex("d"));
  EXPECT_EQ(3, r->GetPropertyIndex(std::string("D")));
}

TEST(c_WzDbReaderXml, TextsOfTheOldRoundedFormStillRead)
{
  // The rounded forms are two decimals on a double, four-decimal WKT, a date without a fraction of
  // a second, and a time with no date.
  auto r = Open(Feature(
      "<Property><Name>D</Name><Value>1234.50</Value></Property>"
      "<Property><Name>G</Name><Value>POINT Z (1.2346 2.0000 3.0000)</Value></Property>"
      "<Property><Name>T</Name><Value>04.03.2021 05:06:07</Value></Property>"
      "<Property><Name>S</Name><Value>05:06:7.5</Value></Property>"));
  ASSERT_TRUE(r->ReadNext());
  EXPECT_EQ(1234.5, r->GetDouble(0));
  const c_WzDbGeometry* g = r->GetGeometry(1);
  ASSERT_FALSE(g->IsNull());
  std::string text;
  g->GetText(text);
  // The geometry's text comes back with its original digits.
  EXPECT_EQ("POINT Z (1.2346 2.0000 3.0000)", text);
  ASSERT_NE(nullptr, r->GetDateTime(2));
  EXPECT_EQ(c_WzDbDateTime(2021, 3, 4, 5, 6, 7.0f), *r->GetDateTime(2));
  ASSERT_NE(nullptr, r->GetDateTime(3));
  // A time-only text gives the date-time built from hour, minute and seconds alone.
  EXPECT_EQ(c_WzDbDateTime(char(5), char(6), 7.5f), *r->GetDateTime(3));
}

TEST(c_WzDbReaderXml, RowsAreTheFeatureChildrenOfTheFirstFeatures)
{
  // Rows are only the Feature elements directly under the first Features in document order (here
  // the one inside Meta). Other and Group are passed over, and a later Features is ignored. Inside
  // a feature, Property elements without a name or with an empty name are dropped. Only the first
  // Value counts, and Property elements nested in other elements are ignored.
  auto r = Open(
      "<FeatureSet><Meta><Features>"
      "<Feature><Property><Name>A</Name><Value>1</Value></Property></Feature>"
      "<Other/>"
      "<Feature>"
      "<Property><Value>no name</Value></Property>"
      "<Property><Name></Name><Value>empty name</Value></Property>"
      "<Property><Name>B</Name><Value>2</Value><Value>ignored</Value></Property>"
      "<Extra><Property><Name>X</Name></Property></Extra>"
      "<Property><Name>C</Name></Property>"
      "</Feature>"
      "<Group><Feature><Property><Name>Z</Name></Property></Feature></Group>"
      "</Features></Meta>"
      "<Features><Feature><Property><Name>Q</Name></Property></Feature></Features>"
      "</FeatureSet>");
  ASSERT_TRUE(r->ReadNext());
  EXPECT_EQ(1, r->GetPropertyCount());
  EXPECT_STREQ("A", r->GetPropertyName(0));
  ASSERT_TRUE(r->ReadNext());
  ASSERT_EQ(2, r->GetPropertyCount());
  EXPECT_STREQ("B", r->GetPropertyName(0));
  EXPECT_EQ(2, r->GetInt64(0));
  EXPECT_STREQ("C", r->GetPropertyName(1));
  EXPECT_TRUE(r->IsNull(1));
  // Past the end, ReadNext stays false and the row is empty.
  EXPECT_FALSE(r->ReadNext());
  EXPECT_FALSE(r->ReadNext());
  EXPECT_EQ(0, r->GetPropertyCount());
}

TEST(c_WzDbReaderXml, OpenRules)
{
  // A document opens only when it is well formed, has exactly one FeatureSet holding a Features
  // element, and uses these names in exactly this case. A declared ISO-8859-1 encoding is
  // accepted.
  const struct
  {
    const char* xml;
    bool opens;
  } cases[] = {
      {"<FeatureSet><Features/></FeatureSet>", true},
      {"<Root><FeatureSet><Features/></FeatureSet></Root>", true},
      {"<FeatureSet/>", false},
      {"<Features/>", false},
      {"<Root><FeatureSet><Features/></FeatureSet><FeatureSet/></Root>", false},
      {"<FeatureSet><Features/></FeatureSet><Features/>", false},  // not well-formed
      {"<FeatureSet><Features></FeatureSet>", false},
      {"", false},
      {"not xml", false},
      {"<FeatureSet><Features>&undefined;</Features></FeatureSet>", false},
      {"<featureset><features/></featureset>", false},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><FeatureSet><Features/></FeatureSet>", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.opens, Opens(c.xml)) << c.xml;
  // A set without features opens and has no rows.
  auto r = Open("<FeatureSet><Features/></FeatureSet>");
  EXPECT_FALSE(r->ReadNext());
  // With no rows there is no row to build a class from.
  EXPECT_EQ(nullptr, r->GetWzDbClass());
}

TEST(c_WzDbReaderXml, DocumentsWithADtdAreRefused)
{
  // The external entity would pull in this file's text if it were resolved.
  xtest::c_TempDir dir;
  const std::string secret = dir.File("secret.txt");
  std::ofstream(secret) << "SECRET";
  const std::string external =
      "<?xml version=\"1.0\"?><!DOCTYPE FeatureSet [<!ENTITY x SYSTEM \"file://" + secret +
      "\">]><FeatureSet><Features><Feature><Property><Name>A</Name><Value>&x;</Value>"
      "</Property></Feature></Features></FeatureSet>";
  // Ten levels of tenfold expansion: 10^10 copies if it were expanded.
  std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE FeatureSet [<!ENTITY e0 \"lol\">";
  // Builds e1 to e10, each made of ten references to the entity before it.
  for (int i = 1; i <= 10; ++i)
  {
    bomb += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k)
      bomb += "&e" + std::to_string(i - 1) + ";";
    bomb += "\">";
  }
  bomb += "]><FeatureSet><Features><Feature><Property><Name>A</Name><Value>&e10;</Value>"
          "</Property></Feature></Features></FeatureSet>";
  // Even a bare DOCTYPE with no declarations is refused.
  const std::string plainDoctype =
      "<!DOCTYPE FeatureSet><FeatureSet><Features><Feature/></Features></FeatureSet>";
  const std::string externalDtd =
      "<!DOCTYPE FeatureSet SYSTEM \"http://127.0.0.1:9/x.dtd\"><FeatureSet><Features/></FeatureSet>";
  const long before = PeakRssKb();
  // Each document is tried both from a stream and from a file. A refused open must leave no rows
  // and no class.
  for (const std::string* xml : {&external, static_cast<const std::string*>(&bomb), &plainDoctype, &externalDtd})
  {
    std::unique_ptr<c_WzDbReaderXml> r(c_WzDbReaderXml::Create());
    std::istringstream in(*xml);
    EXPECT_FALSE(r->Open_FromStream(in)) << *xml;
    EXPECT_FALSE(r->ReadNext());
    EXPECT_EQ(nullptr, r->GetWzDbClass());
    const std::string path = dir.File("doc.xml");
    std::ofstream(path, std::ios::trunc) << *xml;
    EXPECT_FALSE(r->Open_FromFile(path.c_str()));
  }
  // Nothing was expanded: the peak memory of the process hardly moved.
  EXPECT_LT(PeakRssKb() - before, 32 * 1024);
}

TEST(c_WzDbReaderXml, DeepNestingIsRefused)
{
  std::string deep = "<FeatureSet><Features>";
  // 100000 nested levels are refused, while the 200 levels below still open.
  for (int i = 0; i < 100000; ++i)
    deep += "<a>";
  for (int i = 0; i < 100000; ++i)
    deep += "</a>";
  deep += "</Features></FeatureSet>";
  EXPECT_FALSE(Opens(deep));
  std::string fine = "<FeatureSet><Features>";
  for (int i = 0; i < 200; ++i)
    fine += "<a>";
  for (int i = 0; i < 200; ++i)
    fine += "</a>";
  fine += "</Features></FeatureSet>";
  EXPECT_TRUE(Opens(fine));
}

TEST(c_WzDbReaderXml, ClassDefinitionComesFromTheFirstRowAsked)
{
  auto r = Open(std::string(kHead) +
                "\n<Feature><Property><Name>ID</Name><Value>1</Value></Property>"
                "<Property><Name>NAME</Name></Property></Feature>"
                "\n<Feature><Property><Name>OTHER</Name><Value>2</Value></Property></Feature>" +
                kTail);
  // The class is built when it is first asked for, from the row current then; here that is the
  // second row, so only OTHER appears.
  ASSERT_TRUE(r->ReadNext());
  ASSERT_TRUE(r->ReadNext());
  const c_WzDbClassDefinition* def = r->GetWzDbClass();
  ASSERT_NE(nullptr, def);
  // The class is named "xmlimport", every column is a string, and there is no identity property.
  EXPECT_EQ("xmlimport", def->GetNameU8());
  ASSERT_EQ(1, def->GetProperties()->GetCount());
  EXPECT_EQ("OTHER", def->GetProperties()->Get(0)->GetPropNameU8());
  EXPECT_EQ(V::e_StringU8, def->GetProperties()->Get(0)->GetValueType());
  EXPECT_EQ(0, def->GetIdentityProperties()->GetCount());
  EXPECT_EQ(def->GetProperties()->Get(0), r->GetWzDbProperty(0));
  // Lookup by name here ignores case, unlike GetPropertyIndex.
  EXPECT_EQ(def->GetProperties()->Get(0), r->GetWzDbProperty("other"));
  EXPECT_EQ(nullptr, r->GetWzDbProperty(1));
  EXPECT_EQ(nullptr, r->GetWzDbProperty(-1));
  EXPECT_EQ(nullptr, r->GetWzDbProperty("ID"));
  EXPECT_FALSE(r->ReadNext());
  // The class stays the same one after the end is reached.
  EXPECT_EQ(def, r->GetWzDbClass());
}

TEST(c_WzDbReaderXml, CloseForgetsThePositionAndOpeningAgainStartsOver)
{
  const std::string xml = std::string(kHead) +
                          "\n<Feature><Property><Name>ID</Name><Value>1</Value></Property></Feature>"
                          "\n<Feature><Property><Name>ID</Name><Value>2</Value></Property></Feature>" +
                          kTail;
  auto r = Open(xml);
  // The first row is loaded during the open, yet the first ReadNext still yields it rather than
  // the second row.
  EXPECT_EQ(1, r->GetPropertyCount());  // the first row is loaded at once
  ASSERT_TRUE(r->ReadNext());
  EXPECT_EQ(1, r->GetInt64(0));
  // Closing drops the position, so reads give no row until the next open.
  EXPECT_TRUE(r->CloseReader());
  EXPECT_FALSE(r->ReadNext());
  EXPECT_EQ(0, r->GetPropertyCount());
  std::istringstream in(xml);
  ASSERT_TRUE(r->Open_FromStream(in));
  ASSERT_TRUE(r->ReadNext());
  // Opening again starts from the first row, so two reads reach ID 2.
  ASSERT_TRUE(r->ReadNext());
  EXPECT_EQ(2, r->GetInt64(0));
  std::istringstream bad("<broken");
  // A failed open after a good one leaves no rows behind.
  EXPECT_FALSE(r->Open_FromStream(bad));
  EXPECT_FALSE(r->ReadNext());
}

TEST(c_WzDbReaderXml, OpensFilesAndDocumentsOfTheCaller)
{
  xtest::c_TempDir dir;
  const std::string path = dir.File("set.xml");
  std::ofstream(path) << Feature("<Property><Name>A</Name><Value>x</Value></Property>");
  std::unique_ptr<c_WzDbReaderXml> r(c_WzDbReaderXml::Create());
  EXPECT_TRUE(r->Open_FromFile(path.c_str()));
  ASSERT_TRUE(r->ReadNext());
  EXPECT_STREQ("x", r->GetStringU8(0));
  // A missing file, a directory and a null path all fail to open.
  EXPECT_FALSE(r->Open_FromFile(dir.File("missing.xml").c_str()));
  EXPECT_FALSE(r->Open_FromFile(dir.Path().c_str()));
  EXPECT_FALSE(r->Open_FromFile(nullptr));
  EXPECT_FALSE(r->Open_FromXmlDoc(nullptr));

  // The caller's document: the reader takes a reference of its own.
  Poco::XML::DOMParser parser;
  Poco::XML::AutoPtr<Poco::XML::Document> document =
      parser.parseString(Feature("<Property><Name>B</Name><Value>y</Value></Property>"));
  ASSERT_TRUE(r->Open_FromXmlDoc(document.get()));
  // Opening the same document a second time must also work.
  ASSERT_TRUE(r->Open_FromXmlDoc(document.get()));  // the same one again
  ASSERT_TRUE(r->ReadNext());
  EXPECT_STREQ("y", r->GetStringU8(0));
  r.reset();
  // The document still has its root after the reader is destroyed.
  EXPECT_NE(nullptr, document->documentElement());
}

TEST(c_WzDbReaderXml, WorksAsAReaderForGenericAccess)
{
  c_WzDbReaderScope scope(c_WzDbReaderXml::Create());
  std::istringstream in(Feature("<Property><Name>G</Name><Value>POINT (1 2)</Value></Property>"
                                "<Property><Name>N</Name></Property>"));
  // The scope holds the base reader type, so it has to be cast back to reach the XML open method.
  ASSERT_TRUE(static_cast<c_WzDbReaderXml*>(scope.f())->Open_FromStream(in));
  ASSERT_TRUE(scope->ReadNext());
  c_WzDbValue value;
  // Asked for as a geometry, the WKT text is parsed; without a type, GetWzDbValue gives the text
  // as it stands.
  scope->GetWzDbValueAs(0, V::e_Geometry, value);
  EXPECT_EQ(V::e_Geometry, value.GetValueType());
  EXPECT_TRUE(value.GetGeometry().IsPoint());
  scope->GetWzDbValue(0, value);
  EXPECT_STREQ("POINT (1 2)", value.GetStringU8());
  // A property without a Value stays null whatever type it is asked for.
  scope->GetWzDbValueAs(1, V::e_Double, value);
  EXPECT_TRUE(value.IsNull());
}
