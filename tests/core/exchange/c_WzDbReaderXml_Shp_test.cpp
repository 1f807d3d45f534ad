// Shapefile selects of the shared real-data corpus written as XML feature
// sets and read back: the same rows, values at their declared types,
// doubles and coordinates bit for bit. DBF texts go through as the plug-in
// hands them out; bytes that are not UTF-8 (or are characters XML cannot
// hold) arrive as U+FFFD, everything else unchanged.
#include <wzdb/exchange/c_WzDbReaderToXML.h>
#include <wzdb/exchange/c_WzDbReaderXml.h>
#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/platform/WzUnicode.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>

#include "exchange_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace
{
// The text an XML round trip gives for `bytes`.
std::string AsXmlCarriesIt(const std::string& bytes)
{
  // The text is decoded first so that the checks below work on characters, not on bytes.
  const std::wstring replaced = WzUtf8ToWide(bytes);
  std::wstring kept;
  for (wchar_t w : replaced)
  {
    const unsigned long c = static_cast<unsigned long>(w);
    // XML 1.0 cannot hold controls below 0x20 other than tab, newline and carriage return, nor
    // U+FFFE and U+FFFF. For example, a bell (0x07) becomes U+FFFD, while a tab is kept as it is.
    const bool forbidden = (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE ||
                           c == 0xFFFF;
    kept += forbidden ? wchar_t(0xFFFD) : w;
  }
  // The text is encoded back to UTF-8 so that it compares directly with what the XML reader's
  // GetStringU8 returns.
  return WzWideToUtf8(kept);
}

// Gives the exact text of a value, used only in failure messages.
std::string Describe(const c_WzDbValue& v)
{
  std::string text;
  v.AppendAsText_Exact(text);
  return text;
}

class c_XmlShp : public ::testing::TestWithParam<std::string>
{
protected:
  std::string Path() const { return xtest::CorpusRoot() + "/" + GetParam(); }
};

TEST_P(c_XmlShp, RowsComeBackTheSame)
{
  // A set that the provider cannot open is skipped rather than failed.
  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(Path().c_str(), true, nullptr));
  if (!conn.f())
    GTEST_SKIP() << "the shapefile provider does not open " << GetParam();
  // The same property vector drives both the writing and the comparison, so every declared column
  // is checked.
  const c_WzDbClassDefinition* def = conn->DescribeWzDbClass(nullptr);
  ASSERT_NE(nullptr, def);
  c_wzdbPropVector properties;
  properties.Add(def->GetProperties());

  std::string xml;
  int written = 0;
  {
    c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
    ASSERT_TRUE(select->Prepare());
    select->Execute();
    written = c_WzDbReaderToXML::ToXml(select.f(), &properties, xml, 0, -1);
  }
  ASSERT_GE(written, 0);

  std::unique_ptr<c_WzDbReaderXml> back(c_WzDbReaderXml::Create());
  std::istringstream in(xml);
  ASSERT_TRUE(back->Open_FromStream(in)) << xml.substr(0, 500);

  // A second, fresh select is needed because the first one was read to its end by ToXml.
  c_WzDbStatementScope source(conn->CreateStatement_Select(nullptr));
  ASSERT_TRUE(source->Prepare());
  source->Execute();
  int rows = 0;
  c_WzDbValue a, b;
  while (source->ReadNext())
  {
    ASSERT_TRUE(back->ReadNext()) << "row " << rows;
    for (int p = 0; p < properties.GetCount(); ++p)
    {
      const c_WzDbProperty* property = properties.Get(p);
      const std::string& name = property->GetPropNameU8();
      // The column is looked up by name in each reader, because its position may differ between
      // the two.
      const int si = source->GetPropertyIndex(name);
      const int xi = back->GetPropertyIndex(name);
      ASSERT_GE(xi, 0) << name;
      const c_WzDbValue::e_WzDbValueType type = property->GetValueType();
      // Both values are read at the declared type, so the XML text is parsed into the same type as
      // the source value.
      source->GetWzDbValueAs(si, type, a);
      back->GetWzDbValueAs(xi, type, b);
      const std::string where = "row " + std::to_string(rows) + " column " + name;
      // Nullness must agree before any value is compared.
      ASSERT_EQ(a.IsNull(), b.IsNull()) << where << ": " << Describe(a) << " / " << Describe(b);
      if (a.IsNull())
        continue;
      switch (type)
      {
      case c_WzDbValue::e_Double:
      {
        const double x = a.GetDouble(), y = b.GetDouble();
        // Comparing the bits, rather than using ==, tells -0.0 apart from 0.0.
        EXPECT_EQ(0, std::memcmp(&x, &y, 8)) << where << ": " << Describe(a) << " / " << Describe(b);
        break;
      }
      case c_WzDbValue::e_Geometry:
        // Geometries are compared as their raw FGF bytes.
        EXPECT_EQ(std::string(a.GetGeometry().GetFgf_data(), a.GetGeometry().GetFgf_count()),
                  std::string(b.GetGeometry().GetFgf_data(), b.GetGeometry().GetFgf_count()))
            << where << ": " << Describe(a).substr(0, 300);
        break;
      case c_WzDbValue::e_StringU8:
        // The expected text is the source text after the same replacement the XML round trip
        // applies.
        EXPECT_EQ(AsXmlCarriesIt(a.GetStringU8()), b.GetStringU8()) << where;
        break;
      default:
        EXPECT_TRUE(a == b) << where << ": " << Describe(a) << " / " << Describe(b);
        break;
      }
    }
    ++rows;
  }
  // The XML must hold no rows beyond those of the source.
  EXPECT_FALSE(back->ReadNext());
  // The count ToXml returned must match the rows actually read.
  EXPECT_EQ(written, rows);
}

// Each shapefile set becomes one test, named through TestNameOf.
INSTANTIATE_TEST_SUITE_P(Corpus, c_XmlShp, ::testing::ValuesIn(xtest::AllShapefileSets()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return xtest::TestNameOf(info.param);
                         });
// This keeps the suite from failing when the corpus lists no shapefile sets.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(c_XmlShp);
}  // namespace
