// Rows through an XML feature set into a shapefile: any reader written with
// c_WzDbReaderToXML, read back with c_WzDbReaderXml (every column a text)
// and copied into a shapefile set whose columns have types, gives back the
// same rows: numbers, date-times and geometries arrive as such, doubles and
// coordinates exact.
#include <wzdb/exchange/c_WzDbCopy2.h>
#include <wzdb/exchange/c_WzDbReaderToXML.h>
#include <wzdb/exchange/c_WzDbReaderXml.h>
#include <wzdb/exchange/c_WzDbReader_Values.h>
#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbProvider.h>
#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/geometry/c_FgfBuilder.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>

#include <gtest/gtest.h>

#include "exchange_test_util.h"
#include "copy_test_util.h"
#include "geometry_table.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
typedef c_WzDbCopy2::c_CopyDesc t_Desc;

// A shapefile connection in the UTF-8 mode.
const c_WzDbConnection* OpenUtf8(const std::string& path, bool readOnly)
{
  c_WzKeyValue keys;
  keys.SetKey("file", path.c_str());
  keys.SetKey("readonly", readOnly ? "true" : "false");
  keys.SetKey("utf8", "true");
  return c_WzDb::GetProvider_Shp(nullptr)->GetConnection(keys);
}

// The feature set of every row of `reader` with the properties of `def`.
std::string ToXml(c_WzDbReader* reader, const c_WzDbClassDefinition& def)
{
  c_wzdbPropVector properties;
  properties.Add(&def, nullptr);
  std::string xml;
  EXPECT_GE(c_WzDbReaderToXML::ToXml(reader, &properties, xml, 0, -1), 0);
  return xml;
}

// Copies the feature set `xml` into a new set at `path` made from `def` (its
// identity columns left to the destination). Returns the rows inserted; the
// description's first failure goes into `error`.
int CopyXml(const std::string& xml, const c_WzDbClassDefinition& def, const std::string& path,
            std::string& error)
{
  std::unique_ptr<c_WzDbReaderXml> reader(c_WzDbReaderXml::Create());
  std::istringstream in(xml);
  if (!reader->Open_FromStream(in))
  {
    error = "the feature set does not open";
    return -1;
  }
  c_WzDbConnectionScope dest(OpenUtf8(path, false));
  c_WzDbClassDefinition newDef(def);
  newDef.ClearPrimaryKey(true);
  if (!dest.f() || !dest->CreateTable(newDef))
  {
    error = dest.f() ? dest->GetLastErrMessage() : "cannot open";
    return -1;
  }
  const c_WzDbClassDefinition* destDef = dest->DescribeWzDbClass(nullptr);
  t_Desc desc;
  desc.SetSource(reader.get());
  desc.SetDestination(dest.f(), destDef);
  // Every column of the destination but its feature id, from the feature
  // set's column of the same name.
  for (int i = 0; i < destDef->GetProperties()->GetCount(); ++i)
    if (!destDef->GetProperties()->Get(i)->IsPrimaryKey())
      desc.AddColumnPair(nullptr, destDef->GetProperties()->Get(i));
  if (!c_WzDbCopy2::Copy(desc, nullptr))
  {
    error = desc.m_FirstErrMessage;
    return -1;
  }
  error = desc.m_FirstErrMessage;
  EXPECT_EQ(0, desc.m_RowsRefused) << desc.m_FirstErrMessage;
  return desc.m_RowsInserted;
}

// Compares every row of `expected` (a reader positioned before its first
// row) with the set at `path` read in the UTF-8 mode: columns by name,
// values of the same type, doubles and coordinates exact (polygon rings in
// either direction). With `multipatch` the geometries are the faces of multipatches, stored as
// polygons Z in another arrangement. Returns the rows compared.
int CompareWith(c_WzDbReader* expected, const std::string& path, bool multipatch = false)
{
  c_WzDbConnectionScope conn(OpenUtf8(path, true));
  if (!conn.f() || !conn->DescribeWzDbClass(nullptr))
  {
    ADD_FAILURE() << "cannot open " << path;
    return -1;
  }
  c_WzDbStatementScope got(conn->CreateStatement_Select(nullptr));
  got->Prepare();
  got->Execute();
  int rows = 0, failures = 0;
  c_WzDbValue a, b;
  while (failures < 10)
  {
    const bool more = expected->ReadNext();
    EXPECT_EQ(more, got->ReadNext()) << "row counts differ after " << rows;
    if (!more)
      break;
    for (int i = 0; i < expected->GetPropertyCount(); ++i)
    {
      const std::string name = expected->GetPropertyName(i);
      if (name == "__FeatID")
        continue;
      const int j = got->GetPropertyIndex(name);
      const std::string at = "row " + std::to_string(rows) + " " + name + ": ";
      if (j < 0)
      {
        ADD_FAILURE() << at << "missing";
        ++failures;
        continue;
      }
      expected->GetWzDbValue(i, a);
      got->GetWzDbValue(j, b);
      // A shapefile keeps no empty geometry: it comes back as a null shape.
      if (!a.IsNull() && a.GetValueType() == c_WzDbValue::e_Geometry &&
          a.GetGeometry().IsEmpty())
        a.SetNull();
      bool same = a.GetValueType() == b.GetValueType();
      if (same && a.GetValueType() == c_WzDbValue::e_Double)
      {
        const double da = a.GetDouble(), db = b.GetDouble();
        same = std::memcmp(&da, &db, sizeof(double)) == 0;
      }
      else if (same && a.GetValueType() == c_WzDbValue::e_Geometry)
      {
        const c_Fgf& fa = a.GetGeometry().GetFgf();
        const c_Fgf& fb = b.GetGeometry().GetFgf();
        same = fa == fb || fa.IsEqual(fb, 1e-150, 1e-150, 1e-150) ||
               (multipatch && wztest::SameFaces(fa, fb));
      }
      else if (same)
      {
        std::string ta, tb;
        a.AppendAsText_Exact(ta);
        b.AppendAsText_Exact(tb);
        same = ta == tb;
      }
      if (!same)
      {
        std::string ta, tb;
        a.AppendAsText_Exact(ta);
        b.AppendAsText_Exact(tb);
        ADD_FAILURE() << at << "[" << ta.substr(0, 160) << "] (" << a.GetValueType()
                      << ") came back [" << tb.substr(0, 160) << "] (" << b.GetValueType() << ")";
        ++failures;
      }
    }
    ++rows;
  }
  return rows;
}
}  // namespace

// The in-memory reader: doubles that need all 17 digits, integers beyond
// 32 bits, dates, texts with markup characters, points and polygons whose
// coordinates need every bit.
TEST(c_WzDbCopy2_Xml, InMemoryRowsComeBackExact)
{
  c_WzDbClassDefinition def = wztest::GeometryTable("mem", c_WzDbProperty::e_GeomPoint);
  def.AddPropDefintion(new c_WzDbProperty("NAME", c_WzDbValue::e_StringU8, 40, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("COUNT", c_WzDbValue::e_Int64, 0, 0), false);
  // A number field of 24 characters with up to 22 decimals: every double
  // below has a text of 17 significant digits that fits.
  auto* ratio = new c_WzDbProperty("RATIO", c_WzDbValue::e_Double, 24, 22);
  ratio->SetPrecision(22);
  def.AddPropDefintion(ratio, false);
  def.AddPropDefintion(new c_WzDbProperty("DAY", c_WzDbValue::e_DateTime, 0, 0), false);
  const double ratios[] = {0.1 + 0.2, 1.0 / 3, -2.0 / 7, 123456.78901234567, 6.02214076e20,
                           2.5e-5 / 3, 0, -1234.5678901234567};
  auto fill = [&ratios](c_WzDbReader_Values& reader) {
    for (int i = 0; i < 8; ++i)
    {
      c_WzDbBindPropertyVector row;
      c_Fgf point;
      c_FgfBuilder(&point).SetPointXY(1.0 / (i + 3) - 170, std::nextafter(45.0 / (i + 1), 90.0));
      row.SetGeometryFgf("GEOMETRY", point.GetFgf_data(), point.GetFgf_count());
      if (i == 5)
        row.SetNull("NAME");
      else
        row.SetStringU8("NAME", ("a < b & c > d \xC3\xA9 " + std::to_string(i)).c_str());
      row.SetInt64("COUNT", (1LL << 40) + i * 1000003LL - 7);
      row.SetDouble("RATIO", ratios[i]);
      c_WzDbDateTime day(static_cast<short>(1900 + i * 17), static_cast<char>(1 + i),
                         static_cast<char>(28 - i));
      row.SetValue("DAY")->SetDateTime(&day);
      reader.AddRow(row);
    }
  };
  std::unique_ptr<c_WzDbReader_Values> memory(c_WzDbReader_Values::Create());
  fill(*memory);
  const std::string xml = ToXml(memory.get(), def);
  ASSERT_NE(std::string::npos, xml.find("a &lt; b &amp; c &gt; d"));
  xtest::c_TempDir dir;
  std::string error;
  EXPECT_EQ(8, CopyXml(xml, def, dir.File("mem.shp"), error)) << error;

  // The same rows once more for the comparison (the first reader is used up).
  std::unique_ptr<c_WzDbReader_Values> again(c_WzDbReader_Values::Create());
  fill(*again);
  EXPECT_EQ(8, CompareWith(again.get(), dir.File("mem.shp")));
}

// Shapefile selects of the real corpus, read in the UTF-8 mode: through a
// feature set into a new shapefile and back, every set that the provider
// reads gives the same rows.
class c_WzDbCopy2_XmlCorpus : public ::testing::TestWithParam<std::string>
{
};

TEST_P(c_WzDbCopy2_XmlCorpus, SelectThroughXmlIntoAShapefile)
{
  const std::string path = xtest::CorpusRoot() + "/" + GetParam();
  c_WzDbConnectionScope source(OpenUtf8(path, true));
  const c_WzDbClassDefinition* def = source.f() ? source->DescribeWzDbClass(nullptr) : nullptr;
  if (!def)
    GTEST_SKIP() << "the provider does not read " << GetParam();
  c_WzDbStatementScope select(source->CreateStatement_Select(nullptr));
  ASSERT_TRUE(select->Prepare());
  select->Execute();
  const std::string xml = ToXml(select.f(), *def);

  xtest::c_TempDir dir;
  std::string error;
  const int inserted = CopyXml(xml, *def, dir.File("copy.shp"), error);
  ASSERT_GE(inserted, 0) << error;

  c_WzDbStatementScope again(source->CreateStatement_Select(nullptr));
  ASSERT_TRUE(again->Prepare());
  again->Execute();
  EXPECT_EQ(inserted,
            CompareWith(again.f(), dir.File("copy.shp"), wztest::ShapeTypeOf(path) == 31));
}

INSTANTIATE_TEST_SUITE_P(Corpus, c_WzDbCopy2_XmlCorpus,
                         ::testing::ValuesIn(xtest::AllShapefileSets()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return xtest::TestNameOf(info.param);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(c_WzDbCopy2_XmlCorpus);
