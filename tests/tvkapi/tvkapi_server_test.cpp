// The client library against the real server (`wzdb serve` on a free
// loopback port, open mode, a temporary data folder): describe, query with
// every filter kind, paging, envelope and geometry, column lists, order,
// sub-select and the embedded table; inserts, updates and deletes; values
// and texts that try to break out of their place; real shapefile sets
// imported by the server and checked against shapelib's own reading.
#include "tvkapi_server_support.h"

#include <tvkapi/c_TvkEnvelope.h>
#include <tvkapi/c_TvkInSelectDesc.h>

#include <wz_server_process.h>
#include <wz_test_util.h>
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_WzDbGeometry.h>

#include <shapefil.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace tvkapi;
using namespace tvktest;

namespace
{
// One server process is shared by every test in the suite. SetUpTestSuite starts it and imports
// the real sets it can find; SetUp stops each test at once with the start failure. Each test works
// on tables named after itself, so tests on the shared server do not collide.
class TvkServer : public ::testing::Test
{
protected:
  // Runs once before the suite. It builds an import argument pair only for each real set present
  // in the shared test data. A missing set shrinks the import list instead of failing the start,
  // and the tests that read that set skip on their own.
  static void SetUpTestSuite()
  {
    std::vector<std::string> args;
    for (const auto& [name, path] : RealSets())
    {
      // An empty path means the set is absent. With only nc present, for example, args ends up as
      // {"--import", "nc=<path of nc.shp>"}.
      const std::string file = wztest::SharedTestData(path);
      if (!file.empty())
        args.insert(args.end(), {"--import", name + "=" + file});
    }
    s_Server = new wztest::c_WzServerProcess;
    // The failure is only stored here, since a suite-level setup cannot fail single tests; SetUp
    // reports it in every test.
    if (!s_Server->Start(args))
      s_StartFailure = s_Server->Failure();
  }

  static void TearDownTestSuite()
  {
    delete s_Server;
    s_Server = nullptr;
  }

  // Without this guard a test would go on to use the server URL of a process that never started.
  void SetUp() override { ASSERT_TRUE(s_StartFailure.empty()) << s_StartFailure; }

  // Pairs of table name and path under the shared test data; the import-based tests query the
  // tables "nc" and "london" by these names.
  static std::vector<std::pair<std::string, std::string>> RealSets()
  {
    return {{"nc", "shp/sf/nc.shp"}, {"london", "shp/london_datastore/LSOA_2011_London_gen_MHW.shp"}};
  }

  // The application URI of the running server, valid because SetUp has already checked the start.
  static c_WzURI App() { return c_WzURI(s_Server->Url()); }

  // The table's URI comes from the URL builder, so even names holding quotes, slashes and percent
  // signs (see the hostile-text test) are put into the URI by the library rather than by hand.
  static c_WzURI TableUri(const std::string& name)
  {
    c_WzURI uri;
    c_WzUrlBuilder(App()).GetUrlWzTable(name, uri);
    return uri;
  }

  // A 20-second receive timeout, long enough for the larger imported set to stream in a single
  // query.
  static c_TvkHttpOptions Options()
  {
    c_TvkHttpOptions options;
    options.m_ReceiveTimeoutMs = 20000;
    return options;
  }

  // A table of the test's own name.
  static std::string OwnName(const char* suffix = "")
  {
    // The running test's own name, optionally with a suffix such as "_picks" for a second table,
    // e.g. "SubSelect_picks".
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->name()) + suffix;
  }

  // A failed creation does not return normally; CodeOf turns it into the HTTP status, as in the
  // 409 check for a duplicate table.
  static void Create(const c_TvkTable& definition)
  {
    c_HttpWzApplication app(App(), nullptr, Options());
    app.CreateTable(definition, nullptr);
  }

  // The server answers an insert with the inserted rows, generated key first, and these are read
  // back as text rows.
  static t_Rows Insert(const std::string& table, std::string xml)
  {
    c_HttpWzTable http(TableUri(table), nullptr, Options());
    std::unique_ptr<c_TvkTableReader> reader(http.Insert_Xml(xml));
    return ReadRows(*reader);
  }

  // Wraps c_HttpWzTable::Query, whose argument order differs: envelope, geometry, filter, columns,
  // limit, embedded-table flag (always false here), order, offset and sub-select. A limit or
  // offset of -1 means none, so Query(name, "") reads every row.
  static t_Rows Query(const std::string& table, const std::string& filter,
                      const std::string& columns = "", const std::string& orderBy = "",
                      int limit = -1, int offset = -1, const c_TvkEnvelope* envelope = nullptr,
                      const std::string& geometry = "", const c_TvkInSelectDesc* inSelect = nullptr)
  {
    c_HttpWzTable http(TableUri(table), nullptr, Options());
    std::unique_ptr<c_TvkTableReader> reader(
        http.Query(envelope, geometry, filter, columns, limit, false, orderBy, offset, inSelect));
    return ReadRows(*reader);
  }

  // The first column of each row; callers either list FID first or read full rows, where FID
  // leads.
  static std::vector<std::string> Fids(const t_Rows& rows) { return Column(rows, 0); }

  // The items table with six rows (FID 1 to 6).
  static std::string CreateItems()
  {
    // The table takes the test's name, so each test starts from the same six rows.
    const std::string name = OwnName();
    Create(ItemsDefinition(name));
    // The rows the filter tests are traced against: COUNT is 10, 20, 30, 40, null, -5 for FID 1 to
    // 6. NAME is null only in row 4. Row 5 has no geometry, and rows 5 and 6 hold texts shaped
    // like SQL and XML. The geometries are points at (1 1), (5 5) and (100 100), a line from (0 0)
    // to (10 10) and the square 20..30.
    Insert(name,
           Batch({"NAME", "WIDE", "VALUE", "COUNT", "DATA", "WHEN", "GEOMETRY"},
                 {{"Alpha", "\xCE\xB1", "1.5", "10", "00FF", "2021-03-04 05:06:07", "POINT (1 1)"},
                  {"beta", std::nullopt, "2.25", "20", std::nullopt, "05.03.2021", "POINT (5 5)"},
                  {"Gamma", std::nullopt, "-3", "30", std::nullopt, std::nullopt,
                   "LINESTRING (0 0, 10 10)"},
                  {std::nullopt, std::nullopt, std::nullopt, "40", std::nullopt, std::nullopt,
                   "POLYGON ((20 20, 30 20, 30 30, 20 30, 20 20))"},
                  {"O'Brien; DROP TABLE x; --", std::nullopt, "0", std::nullopt, "DEADbeef",
                   std::nullopt, std::nullopt},
                  {"<tag>&amp; ]]>", std::nullopt, "1e-7", "-5", std::nullopt, std::nullopt,
                   "POINT (100 100)"}}));
    return name;
  }

  // The expected text of a geometry column: the FGF bytes of the locally parsed WKT, as hex. A WKT
  // that does not parse fails the calling test.
  static std::string FgfHex(const char* wkt)
  {
    c_Fgf fgf;
    EXPECT_TRUE(fgf.ParseFromWkt(wkt)) << wkt;
    return Hex(reinterpret_cast<const unsigned char*>(fgf.GetFgf_data()),
               static_cast<size_t>(fgf.GetFgf_count()));
  }

  // Created in SetUpTestSuite and deleted in TearDownTestSuite; every helper reaches the server
  // through it.
  static wztest::c_WzServerProcess* s_Server;
  // Empty while the server started; otherwise it holds the reason SetUp reports.
  static std::string s_StartFailure;
};

wztest::c_WzServerProcess* TvkServer::s_Server = nullptr;
std::string TvkServer::s_StartFailure;

// Turns C literals into strings so expected rows compare with t_Rows by ==.
std::vector<std::string> Strings(std::initializer_list<const char*> items)
{
  return std::vector<std::string>(items.begin(), items.end());
}
}  // namespace

TEST_F(TvkServer, DescribeGivesEveryPartOfTheTable)
{
  const std::string name = OwnName();
  Create(ItemsDefinition(name));
  c_HttpWzTable http(TableUri(name), nullptr, Options());
  c_TvkTableVector tables;
  http.GetWzTable(tables);
  // Describing one table gives a vector with exactly that table.
  ASSERT_EQ(tables.GetCount(), 1);
  const c_TvkTable& t = *tables.Get(0);
  EXPECT_EQ(t.m_Name, name);
  ASSERT_EQ(t.m_Columns.GetCount(), 8);
  const c_TvkTableColumn* fid = t.m_Columns.Find("FID");
  ASSERT_NE(fid, nullptr);
  EXPECT_EQ(fid->GetValueType(), c_TvkTableColumn::e_TvkInt64);
  EXPECT_TRUE(fid->m_AutoGenerated);
  EXPECT_TRUE(fid->m_ReadOnly);
  EXPECT_FALSE(fid->m_Nullable);
  // Value-type codes of the eight columns in definition order, FID first; they are compared as
  // numbers.
  const int expectedTypes[] = {9, 11, 10, 5, 9, 12, 3, 14};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(t.m_Columns.Get(i)->GetValueType(), expectedTypes[i]) << i;
  EXPECT_EQ(t.m_Columns.Find("GEOMETRY")->GetGeomTypes(), 7);
  EXPECT_EQ(t.m_IdentityColumns, Strings({"FID"}));
  EXPECT_EQ(t.m_DefaultGeometryColumn, "GEOMETRY");
  // A fresh table starts at version 1; the insert test below sees 2 after one insert.
  EXPECT_EQ(t.m_Version, 1);
  // The epoch times are checked only for being plausible and in order: the version time may trail
  // the data time by at most 1000.
  EXPECT_GT(t.m_DataEpochTime, 1600000000000);
  EXPECT_GE(t.m_VersionEpochTime, t.m_DataEpochTime - 1000);

  // The table list names it; an unknown table is a 404.
  std::vector<std::string> names;
  c_HttpWzApplication(App(), nullptr, Options()).GetTableNames(names);
  EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
  c_HttpWzTable unknown(TableUri(name + "_missing"), nullptr, Options());
  // CodeOf runs the lambda and returns the HTTP status of the failure it raises.
  EXPECT_EQ(CodeOf([&] { unknown.GetWzTable(tables); }), 404);
  // Creating it twice is a conflict.
  EXPECT_EQ(CodeOf([&] { Create(ItemsDefinition(name)); }), 409);
}

TEST_F(TvkServer, InsertReturnsTheRowsWithTheirGeneratedKeys)
{
  const std::string name = OwnName();
  Create(ItemsDefinition(name));
  c_HttpWzTable http(TableUri(name), nullptr, Options());
  // Three rows: every value set, with the lowest INT64 and a fractional second; every value null;
  // and empty texts with the highest INT64 and a time without a date.
  std::string batch = Batch({"NAME", "WIDE", "VALUE", "COUNT", "DATA", "WHEN", "GEOMETRY"},
                            {{"Stra\xC3\x9F" "e", "\xE2\x82\xAC", "3.14159", "-9223372036854775808",
                              "00ff10", "2021-03-04 05:06:07.5", "POLYGON ((0 0, 1 0, 1 1, 0 0))"},
                             {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                              std::nullopt, std::nullopt},
                             {"", "", "0.1", "9223372036854775807", "", "12:30:00",
                              "LINESTRING (1 2, 3 4)"}});
  std::unique_ptr<c_TvkTableReader> reader(http.Insert_Xml(batch));
  ASSERT_NE(reader->GetTable(), nullptr);
  EXPECT_EQ(reader->GetTable()->m_Name, name);
  // The one insert raised the table's version from 1 to 2.
  EXPECT_EQ(reader->GetTable()->m_Version, 2);
  EXPECT_EQ(reader->GetColumnCount(), 8);
  const t_Rows rows = ReadRows(*reader);
  ASSERT_EQ(rows.size(), 3u);
  // Values come back normalised rather than as sent: hex "00ff10" reads as "00FF10", and the
  // date-time loses its leading zeros ("2021-3-4 5:6:7.5").
  EXPECT_EQ(rows[0], Strings({"1", "Stra\xC3\x9F" "e", "\xE2\x82\xAC", "3.14159",
                              "-9223372036854775808", "00FF10", "2021-3-4 5:6:7.5",
                              FgfHex("POLYGON ((0 0, 1 0, 1 1, 0 0))").c_str()}));
  EXPECT_EQ(rows[1], Strings({"2", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>",
                              "<null>"}));
  // Empty texts stay empty, not null. The time-only value reads back with -1 in each date part:
  // "12:30:00" becomes "-1--1--1 12:30:0".
  EXPECT_EQ(rows[2], Strings({"3", "", "", "0.1", "9223372036854775807", "", "-1--1--1 12:30:0",
                              FgfHex("LINESTRING (1 2, 3 4)").c_str()}));
  // Read back by a query, the very same values.
  EXPECT_EQ(Query(name, ""), rows);

  // One feature text; the key keeps counting.
  std::string feature = Feature({{"NAME", "single"}, {"COUNT", "7"}, {"VALUE", std::nullopt}});
  // FID is 4 because the batch took keys 1 to 3.
  const t_Rows one = ReadRows(*std::unique_ptr<c_TvkTableReader>(http.Insert_Xml(feature)));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0][0], "4");
  EXPECT_EQ(one[0][1], "single");
  // Indexes follow the definition order: [3] is VALUE, set to null, and [4] is COUNT.
  EXPECT_EQ(one[0][3], "<null>");
  EXPECT_EQ(one[0][4], "7");
}

TEST_F(TvkServer, ABatchWithOneBadRowWritesNothing)
{
  const std::string name = CreateItems();
  c_HttpWzTable http(TableUri(name), nullptr, Options());
  // The third row's COUNT, "twelve", is not a number.
  std::string batch =
      Batch({"NAME", "COUNT"}, {{"ok", "1"}, {"ok too", "2"}, {"bad", "twelve"}, {"never", "4"}});
  std::string message;
  // The refusal names the offending column, COUNT.
  EXPECT_EQ(CodeOf([&] { delete http.Insert_Xml(batch); }, &message), 400);
  EXPECT_NE(message.find("COUNT"), std::string::npos) << message;
  // Still six rows: the two valid rows before the bad one were not kept either.
  EXPECT_EQ(Query(name, "").size(), 6u);
  // A value for the read-only key, a DTD, an unknown column: refused alike.
  for (std::string bad :
       {Batch({"FID", "NAME"}, {{"99", "x"}}),
        std::string("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>") +
            Batch({"NAME"}, {{"&e;"}}),
        Batch({"NOPE"}, {{"1"}})})
  {
    // Each is refused with 400: a value for the read-only FID, a document with a DTD, and an
    // unknown column.
    EXPECT_EQ(CodeOf([&] { delete http.Insert_Xml(bad); }), 400) << bad;
  }
  EXPECT_EQ(Query(name, "").size(), 6u);
}

TEST_F(TvkServer, QueryWithEveryKindOfFilter)
{
  const std::string name = CreateItems();
  struct s_Case
  {
    const char* filter;
    std::vector<std::string> fids;
  };
  // These cases pin down the filter rules. A comparison with null COUNT never holds, so "NOT
  // (COUNT > 10)" gives 1 and 6 but not 5. "NAME = NULL" acts like IS NULL. LIKE ignores case
  // ('a%' finds Alpha), as do column names and hex DATA. Both date forms compare as dates. Doubled
  // quotes stand for one quote.
  const s_Case cases[] = {
      {"", Strings({"1", "2", "3", "4", "5", "6"})},
      {"COUNT = 20", Strings({"2"})},
      {"COUNT <> 20", Strings({"1", "3", "4", "6"})},
      {"COUNT != 20", Strings({"1", "3", "4", "6"})},
      {"COUNT < 20", Strings({"1", "6"})},
      {"COUNT <= 20", Strings({"1", "2", "6"})},
      {"COUNT > 20", Strings({"3", "4"})},
      {"COUNT >= 30", Strings({"3", "4"})},
      {"20 < COUNT", Strings({"3", "4"})},
      {"VALUE > 1 AND COUNT < 30", Strings({"1", "2"})},
      {"VALUE < 0 OR COUNT = 40", Strings({"3", "4"})},
      {"NOT (COUNT > 10)", Strings({"1", "6"})},
      {"(COUNT = 10 OR COUNT = 20) AND NOT NAME LIKE 'b%'", Strings({"1"})},
      {"NAME IS NULL", Strings({"4"})},
      {"NAME IS NOT NULL", Strings({"1", "2", "3", "5", "6"})},
      {"NAME = NULL", Strings({"4"})},
      {"NULL <> NAME", Strings({"1", "2", "3", "5", "6"})},
      {"NAME LIKE 'a%'", Strings({"1"})},
      {"NAME LIKE '%a'", Strings({"1", "2", "3"})},
      {"NAME NOT LIKE '%a'", Strings({"5", "6"})},
      {"NAME LIKE '_eta'", Strings({"2"})},
      {"COUNT IN (10, 30, 99)", Strings({"1", "3"})},
      {"COUNT NOT IN (10, 30)", Strings({"2", "4", "6"})},
      {"\"COUNT\" = 10", Strings({"1"})},
      {"count = 10 and name = 'Alpha'", Strings({"1"})},
      {"WHEN >= '2021-03-05'", Strings({"2"})},
      {"WHEN < '05.03.2021'", Strings({"1"})},
      {"DATA = 'deadBEEF'", Strings({"5"})},
      {"VALUE = 1e-7", Strings({"6"})},
      {"VALUE = 2.25", Strings({"2"})},
      {"NAME = 'O''Brien; DROP TABLE x; --'", Strings({"5"})},
      {"NAME = '<tag>&amp; ]]>'", Strings({"6"})},
      {"WIDE = '\xCE\xB1'", Strings({"1"})},
  };
  // Ordering by FID makes the result lists comparable.
  for (const s_Case& c : cases)
    EXPECT_EQ(Fids(Query(name, c.filter, "", "FID")), c.fids) << c.filter;
}

TEST_F(TvkServer, FiltersOutsideTheGrammarAreRefusedWithTheirPosition)
{
  const std::string name = CreateItems();
  // Each of these is refused with 400 and a message mentioning the filter. "NAME = NULL" is
  // accepted above, but "COUNT > NULL" is not.
  const char* filters[] = {
      "COUNT =",
      "NOPE = 1",
      "COUNT = 'abc'",
      "GEOMETRY = 1",
      "COUNT = 1; DROP TABLE items",
      "COUNT = 1 -- comment",
      "NAME = 'unclosed",
      "COUNT > NULL",
      "(COUNT = 1",
  };
  for (const char* filter : filters)
  {
    std::string message;
    EXPECT_EQ(CodeOf([&] { Query(name, filter); }, &message), 400) << filter;
    EXPECT_NE(message.find("filter"), std::string::npos) << filter << ": " << message;
  }
  // The filters shaped like SQL changed nothing; all six rows remain.
  EXPECT_EQ(Query(name, "").size(), 6u);
}

TEST_F(TvkServer, ColumnsOrderAndPaging)
{
  const std::string name = CreateItems();
  c_HttpWzTable http(TableUri(name), nullptr, Options());
  // Only the listed columns come back, in the listed order, and without the embedded table because
  // the flag is false.
  std::unique_ptr<c_TvkTableReader> reader(
      http.Query(nullptr, "", "COUNT > 0", "NAME,COUNT", -1, false, "COUNT DESC", -1, nullptr));
  ASSERT_EQ(reader->GetColumnCount(), 2);
  EXPECT_STREQ(reader->GetColumnName(0), "NAME");
  EXPECT_STREQ(reader->GetColumnName(1), "COUNT");
  EXPECT_EQ(reader->GetTable(), nullptr);
  EXPECT_EQ(Column(ReadRows(*reader), 1), Strings({"40", "30", "20", "10"}));

  // Nulls come last when descending; pages never overlap.
  EXPECT_EQ(Fids(Query(name, "", "FID", "COUNT DESC")), Strings({"4", "3", "2", "1", "6", "5"}));
  // Offset 1 skips row 4, and limit 2 then takes rows 3 and 2.
  EXPECT_EQ(Fids(Query(name, "", "FID", "COUNT DESC", 2, 1)), Strings({"3", "2"}));
  std::vector<std::string> pages;
  // Offsets 0 and 4 with limit 4 fetch 4 rows and then the last 2. The FID DESC tie-breaker makes
  // the order total, so the pages join into exactly the unpaged list.
  for (int offset = 0; offset < 6; offset += 4)
    for (const auto& fid : Fids(Query(name, "", "FID", "NAME, FID DESC", 4, offset)))
      pages.push_back(fid);
  EXPECT_EQ(pages, Fids(Query(name, "", "FID", "NAME, FID DESC")));
  // A limit of 0 returns no rows, unlike -1, which returns all of them.
  EXPECT_EQ(Query(name, "", "FID", "", 0).size(), 0u);
  EXPECT_EQ(Query(name, "", "FID", "", -1, 10).size(), 0u);

  // Unknown columns, sort keys and texts that try to be SQL are refused.
  for (const char* columns : {"NOPE", "NAME; DROP TABLE x", "NAME) FROM x --"})
    EXPECT_EQ(CodeOf([&] { Query(name, "", columns); }), 400) << columns;
  // GEOMETRY cannot be a sort key, and unknown names or extra SQL text are refused alike.
  for (const char* order : {"NOPE", "GEOMETRY", "NAME; DROP TABLE x", "NAME DESC --"})
    EXPECT_EQ(CodeOf([&] { Query(name, "", "", order); }), 400) << order;

  // The embedded table comes only when asked for.
  std::unique_ptr<c_TvkTableReader> embedded(
      http.Query(nullptr, "", "", "FID", 1, true, "", -1, nullptr));
  ASSERT_NE(embedded->GetTable(), nullptr);
  EXPECT_EQ(embedded->GetTable()->m_Name, name);
  EXPECT_EQ(embedded->GetTable()->m_Columns.GetCount(), 8);
  EXPECT_GT(embedded->GetDataEpochTime(), 0);
}

TEST_F(TvkServer, EnvelopeAndGeometry)
{
  const std::string name = CreateItems();
  c_TvkEnvelope envelope;
  // An envelope that was never set filters nothing.
  EXPECT_EQ(Fids(Query(name, "", "FID", "FID", -1, -1, &envelope)).size(), 6u);  // not set: all
  // The corners may come in either order: (6,6)-(0,0) holds the points (1 1) and (5 5) and the
  // line from (0 0).
  envelope.Set(6, 6, 0, 0);
  EXPECT_EQ(Fids(Query(name, "", "FID", "FID", -1, -1, &envelope)), Strings({"1", "2", "3"}));
  // The square's corner at (30,30) only touches the envelope and still counts.
  envelope.Set(30, 30, 40, 40);  // touching a corner counts
  EXPECT_EQ(Fids(Query(name, "", "FID", "FID", -1, -1, &envelope)), Strings({"4"}));

  // The exact test: the line's box meets this square, the line does not.
  envelope.Set(4, -1, 6, 1);
  EXPECT_EQ(Fids(Query(name, "", "FID", "FID", -1, -1, &envelope)), Strings({"3"}));
  const char* square = "POLYGON ((4 -1, 6 -1, 6 1, 4 1, 4 -1))";
  EXPECT_TRUE(Query(name, "", "FID", "FID", -1, -1, nullptr, square).empty());
  // The square 4..6 holds the point (5 5) and is crossed by the line, which passes through (4 4)
  // and (6 6).
  EXPECT_EQ(Fids(Query(name, "", "FID", "FID", -1, -1, nullptr,
                       "POLYGON ((4 4, 6 4, 6 6, 4 6, 4 4))")),
            Strings({"2", "3"}));
  // All conditions together.
  EXPECT_EQ(Fids(Query(name, "COUNT > 20", "FID", "FID", -1, -1, nullptr,
                       "POLYGON ((4 4, 6 4, 6 6, 4 6, 4 4))")),
            Strings({"3"}));
  // Malformed WKT is refused with 400.
  EXPECT_EQ(CodeOf([&] { Query(name, "", "", "", -1, -1, nullptr, "POLYGON ((0 0"); }), 400);
}

TEST_F(TvkServer, SubSelect)
{
  const std::string name = CreateItems();
  c_TvkTable picks;
  picks.m_Name = OwnName("_picks");
  picks.m_Columns.Add(Column("REF", c_TvkTableColumn::e_TvkInt64));
  picks.m_Columns.Add(Column("AT", c_TvkTableColumn::e_TvkGeometry));
  picks.m_DefaultGeometryColumn = "AT";
  Create(picks);
  // REF holds 10 at (0 0) and 40 at (50 50), matching the COUNT of rows 1 and 4.
  Insert(picks.m_Name, Batch({"REF", "AT"}, {{"10", "POINT (0 0)"}, {"40", "POINT (50 50)"}}));

  c_TvkInSelectDesc sub;
  sub.m_Column = "COUNT";
  sub.m_Table = picks.m_Name;
  sub.m_TableColumn = "REF";
  // COUNT must be among the REF values, so 10 and 40 give rows 1 and 4.
  EXPECT_EQ(Fids(Query(name, "", "FID", "FID", -1, -1, nullptr, "", &sub)), Strings({"1", "4"}));
  // The sub-select's own filter leaves only REF 40.
  sub.m_FilterSql = "REF > 20";
  EXPECT_EQ(Fids(Query(name, "", "FID", "FID", -1, -1, nullptr, "", &sub)), Strings({"4"}));
  sub.m_FilterSql.clear();
  sub.m_GeomColumn = "AT";
  // Only the pick at (0 0) lies in -1..1, so only REF 10 (row 1) remains.
  sub.m_Envelope.Set(-1, -1, 1, 1);
  EXPECT_EQ(Fids(Query(name, "", "FID", "FID", -1, -1, nullptr, "", &sub)), Strings({"1"}));
  // Combined with the query's own filter.
  sub.m_Envelope.Clear();
  EXPECT_EQ(Fids(Query(name, "NAME IS NULL", "FID", "FID", -1, -1, nullptr, "", &sub)),
            Strings({"4"}));
  // A sub-select on an unknown table or column is refused.
  sub.m_Table = "no_such_table";
  // An unknown table gives 404; an unknown column in a known table gives 400.
  EXPECT_EQ(CodeOf([&] { Query(name, "", "", "", -1, -1, nullptr, "", &sub); }), 404);
  sub.m_Table = picks.m_Name;
  sub.m_TableColumn = "NOPE";
  EXPECT_EQ(CodeOf([&] { Query(name, "", "", "", -1, -1, nullptr, "", &sub); }), 400);
}

TEST_F(TvkServer, UpdateAndDelete)
{
  const std::string name = CreateItems();
  c_HttpWzTable http(TableUri(name), nullptr, Options());
  c_TvkTableVector before;
  http.GetWzTable(before);

  std::string feature = Feature({{"NAME", "renamed"}, {"VALUE", std::nullopt}});
  // Rows 3 and 4 (COUNT 30 and 40) are updated, and the version rises by one.
  s_TvkWriteResult result = http.Update_Xml(feature, nullptr, "COUNT >= 30");
  EXPECT_EQ(result.m_Affected, 2);
  EXPECT_EQ(result.m_Version, before.Get(0)->m_Version + 1);
  EXPECT_EQ(Query(name, "NAME = 'renamed'", "FID,VALUE", "FID"),
            (t_Rows{{"3", "<null>"}, {"4", "<null>"}}));

  c_TvkEnvelope envelope;
  // Of all the geometries only the square 20..30 meets this box, so only row 4 changes.
  envelope.Set(19, 19, 31, 31);
  std::string second = Feature({{"COUNT", "41"}});
  EXPECT_EQ(http.Update_Xml(second, &envelope, "").m_Affected, 1);
  EXPECT_EQ(Fids(Query(name, "COUNT = 41", "FID")), Strings({"4"}));

  // Nothing matches: no row changes, the version still rises.
  result = http.Update_Xml(second, nullptr, "COUNT = 12345");
  EXPECT_EQ(result.m_Affected, 0);
  EXPECT_EQ(result.m_Version, before.Get(0)->m_Version + 3);

  std::string readOnly = Feature({{"FID", "100"}});
  // Setting the read-only FID is refused with 400, and so is an unknown column in the filter.
  EXPECT_EQ(CodeOf([&] { http.Update_Xml(readOnly, nullptr, ""); }), 400);
  EXPECT_EQ(CodeOf([&] { http.Update_Xml(second, nullptr, "NOPE = 1"); }), 400);

  // Only row 6 has a negative COUNT (-5).
  EXPECT_EQ(http.Delete(nullptr, "COUNT < 0").m_Affected, 1);
  envelope.Set(0, 0, 2, 2);
  // The envelope 0..2 meets the point (1 1) of row 1 and the box of row 3's line, which leaves
  // rows 2, 4 and 5.
  EXPECT_EQ(http.Delete(&envelope, "").m_Affected, 2);  // the point (1 1) and the line
  EXPECT_EQ(Fids(Query(name, "", "FID", "FID")), Strings({"2", "4", "5"}));
  EXPECT_EQ(CodeOf([&] { http.Delete(nullptr, "COUNT = "); }), 400);
  // An empty filter deletes every remaining row.
  EXPECT_EQ(http.Delete(nullptr, "").m_Affected, 3);
  EXPECT_TRUE(Query(name, "").empty());
}

TEST_F(TvkServer, HostileTextsLandAsDataOrAreRefused)
{
  const std::string name = CreateItems();
  c_HttpWzTable http(TableUri(name), nullptr, Options());
  const std::string hostile[] = {
      "it's",
      "\"double\"",
      "a; DELETE FROM x; --",
      "<Feature>",
      "x</v><v>y",
      "]]>",
      "&amp;&lt;",
      "' OR '1'='1",
      "\\",
  };
  // Escaped in the XML, every text is stored exactly and found by a filter
  // with its quotes doubled.
  for (const std::string& text : hostile)
  {
    // Each text is inserted with COUNT 777, and the server's echo must return it unchanged.
    std::string feature = Feature({{"NAME", text}, {"COUNT", "777"}});
    const t_Rows inserted = ReadRows(*std::unique_ptr<c_TvkTableReader>(http.Insert_Xml(feature)));
    ASSERT_EQ(inserted.size(), 1u) << text;
    EXPECT_EQ(inserted[0][1], text);
    std::string quoted;
    // Every quote is doubled, so "it's" becomes 'it''s' in the filter.
    for (char c : text)
      quoted += c == '\'' ? std::string("''") : std::string(1, c);
    // Exactly one row is found with the same FID, so each text was stored as itself.
    const t_Rows found = Query(name, "NAME = '" + quoted + "'", "FID,NAME");
    ASSERT_EQ(found.size(), 1u) << text;
    EXPECT_EQ(found[0][0], inserted[0][0]);
  }
  // CDATA is taken as text.
  std::string cdata = "<Feature><Property><Name>NAME</Name><Value><![CDATA[<b>&</b>]]></Value>"
                      "</Property></Feature>";
  // The CDATA section is read as plain text, markup characters included.
  EXPECT_EQ(ReadRows(*std::unique_ptr<c_TvkTableReader>(http.Insert_Xml(cdata)))[0][1], "<b>&</b>");

  // Unescaped, the text breaks the XML: refused, nothing written.
  const size_t rows = Query(name, "").size();
  // Each of these is malformed XML or breaks the batch's shape: an unescaped '<', two values for
  // one column, a bare '&', a raw NUL and the character reference &#0;. Each must be refused with
  // 400 and leave the row count as it was.
  for (std::string raw : {std::string("<Feature><Property><Name>NAME</Name><Value>a<b</Value>"
                                      "</Property></Feature>"),
                          std::string("<fbatch><fp><n>NAME</n></fp><fvalues><fv><v>x</v><v>y</v>"
                                      "</fv></fvalues></fbatch>"),
                          std::string("<Feature><Property><Name>NAME</Name><Value>a&b</Value>"
                                      "</Property></Feature>"),
                          std::string("<Feature><Property><Name>NAME</Name><Value>a\0b</Value>"
                                      "</Property></Feature>",
                                      72),
                          std::string("<Feature><Property><Name>NAME</Name><Value>&#0;</Value>"
                                      "</Property></Feature>")})
  {
    EXPECT_EQ(CodeOf([&] { delete http.Insert_Xml(raw); }), 400) << raw;
  }
  EXPECT_EQ(Query(name, "").size(), rows);

  // A NUL in a filter text is data or refused, never the end of the text:
  // no row's name holds a NUL, so nothing matches, not even the row "a".
  Insert(name, Feature({{"NAME", "a"}}));
  // The length argument keeps the NUL inside the filter text instead of ending the string there.
  const std::string withNul("NAME = 'a\0'", 12);
  std::string message;
  t_Rows matched;
  // Both outcomes are allowed: a successful query that matches nothing, or a refusal with 400.
  const int code = CodeOf([&] { matched = Query(name, withNul); }, &message);
  if (code == 0)
    EXPECT_TRUE(matched.empty());
  else
    EXPECT_EQ(code, 400) << message;
  const size_t rowsNow = Query(name, "").size();

  // A table whose name holds quotes, slashes and SQL.
  c_TvkTable odd = ItemsDefinition("we'ird\"; DROP TABLE x; --/..%2F");
  Create(odd);
  c_HttpWzTable oddTable(TableUri(odd.m_Name), nullptr, Options());
  c_TvkTableVector tables;
  oddTable.GetWzTable(tables);
  EXPECT_EQ(tables.Get(0)->m_Name, odd.m_Name);
  EXPECT_EQ(Insert(odd.m_Name, Feature({{"NAME", "n"}})).size(), 1u);
  EXPECT_EQ(Query(name, "").size(), rowsNow);
}

// Real sets, imported by the server from the shapefile, against shapelib
// reading the same files.
TEST_F(TvkServer, ImportedSetMatchesTheShapefile)
{
  // This test skips when the set is absent, just as SetUpTestSuite then skips its import.
  const std::string path = wztest::SharedTestData("shp/sf/nc.shp");
  if (path.empty())
    GTEST_SKIP() << "shared test data not present";
  c_HttpWzTable http(TableUri("nc"), nullptr, Options());
  c_TvkTableVector tables;
  http.GetWzTable(tables);
  const c_TvkTable& t = *tables.Get(0);
  ASSERT_EQ(t.m_IdentityColumns.size(), 1u);
  // The key column is found through the identity list rather than by an assumed name.
  const c_TvkTableColumn* key = t.m_Columns.Find(t.m_IdentityColumns[0].c_str());
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->GetValueType(), c_TvkTableColumn::e_TvkInt64);
  EXPECT_TRUE(key->m_AutoGenerated);
  EXPECT_EQ(t.m_DefaultGeometryColumn, "GEOMETRY");
  EXPECT_FALSE(t.m_Columns.Find("GEOMETRY")->GetProj4().empty());
  ASSERT_NE(t.m_Columns.Find("NAME"), nullptr);
  EXPECT_EQ(t.m_Columns.Find("NAME")->GetValueType(), c_TvkTableColumn::e_TvkStringU8);

  // The .dbf path swaps the last four characters (".shp") of the shapefile path.
  DBFHandle dbf = DBFOpen(path.substr(0, path.size() - 4).append(".dbf").c_str(), "rb");
  SHPHandle shp = SHPOpen(path.c_str(), "rb");
  ASSERT_NE(dbf, nullptr);
  ASSERT_NE(shp, nullptr);
  const int nameField = DBFGetFieldIndex(dbf, "NAME");
  const int cressField = DBFGetFieldIndex(dbf, "CRESS_ID");
  std::vector<std::string> names;
  std::vector<std::string> cress;
  std::vector<std::array<double, 4>> boxes;
  // shapelib supplies the expected values in file order: each record's NAME, its CRESS_ID as
  // integer text, and its shape's bounding box.
  for (int i = 0; i < DBFGetRecordCount(dbf); ++i)
  {
    names.push_back(DBFReadStringAttribute(dbf, i, nameField));
    cress.push_back(std::to_string(DBFReadIntegerAttribute(dbf, i, cressField)));
    SHPObject* shape = SHPReadObject(shp, i);
    boxes.push_back({shape->dfXMin, shape->dfYMin, shape->dfXMax, shape->dfYMax});
    SHPDestroyObject(shape);
  }
  DBFClose(dbf);
  SHPClose(shp);

  const std::string keyName = t.m_IdentityColumns[0];
  // Ordering by the quoted key must line the rows up with the records in file order, as the
  // equality checks below require.
  const t_Rows rows = Query("nc", "", "NAME,CRESS_ID,GEOMETRY", "\"" + keyName + "\"");
  ASSERT_EQ(rows.size(), names.size());
  EXPECT_EQ(Column(rows, 0), names);
  EXPECT_EQ(Column(rows, 1), cress);

  // The envelope keeps exactly the records whose box meets it.
  c_TvkEnvelope envelope;
  envelope.Set(-80, 35, -78.5, 36);
  std::set<std::string> expected;
  for (size_t i = 0; i < boxes.size(); ++i)
    if (!(boxes[i][2] < -80 || boxes[i][0] > -78.5 || boxes[i][3] < 35 || boxes[i][1] > 36))
      expected.insert(names[i]);
  const std::vector<std::string> inBox = Column(Query("nc", "", "NAME", "", -1, -1, &envelope), 0);
  EXPECT_EQ(std::set<std::string>(inBox.begin(), inBox.end()), expected);
  // The box must pick a proper subset: more than five counties, but not all of them.
  EXPECT_GT(expected.size(), 5u);
  EXPECT_LT(expected.size(), names.size());

  // A point inside one county meets that county alone.
  c_HttpWzTable again(TableUri("nc"), nullptr, Options());
  std::unique_ptr<c_TvkTableReader> ashe(
      again.Query(nullptr, "", "NAME = 'Ashe'", "GEOMETRY", -1, false, "", -1, nullptr));
  ASSERT_TRUE(ashe->ReadNext());
  int length = 0;
  // Column 0 of this query is GEOMETRY; the call returns its FGF bytes and sets length.
  const char* fgf = ashe->GetGeometryFgf(0, length);
  std::unique_ptr<c_WzDbGeometry> geometry(c_WzDbGeometry::CreateFromFgf(fgf, length));
  double x = 0, y = 0;
  // A point on the surface lies inside the county, not merely inside its box.
  ASSERT_TRUE(geometry->GetPointOnSurface(x, y));
  // Only one county is named Ashe.
  EXPECT_FALSE(ashe->ReadNext());
  char wkt[128];
  // %.17g writes each double with enough digits to read back exactly, so the server tests the same
  // point.
  std::snprintf(wkt, sizeof wkt, "POINT (%.17g %.17g)", x, y);
  EXPECT_EQ(Column(Query("nc", "", "NAME", "", -1, -1, nullptr, wkt), 0), Strings({"Ashe"}));
}

TEST_F(TvkServer, LargerImportedSetStreamsAndPages)
{
  const std::string path = wztest::SharedTestData("shp/london_datastore/LSOA_2011_London_gen_MHW.dbf");
  if (path.empty())
    GTEST_SKIP() << "shared test data not present";
  DBFHandle dbf = DBFOpen(path.c_str(), "rb");
  ASSERT_NE(dbf, nullptr);
  const int codeField = DBFGetFieldIndex(dbf, "LSOA11CD");
  std::vector<std::string> codes;
  for (int i = 0; i < DBFGetRecordCount(dbf); ++i)
    codes.push_back(DBFReadStringAttribute(dbf, i, codeField));
  DBFClose(dbf);
  // Sorted in byte order, to compare with the server's ORDER BY LSOA11CD.
  std::sort(codes.begin(), codes.end());

  const t_Rows all = Query("london", "", "LSOA11CD,GEOMETRY", "LSOA11CD");
  EXPECT_EQ(Column(all, 0), codes);
  std::vector<std::string> paged;
  // Pages of 1000 rows, each ordered by the code, must join up into the full sorted list.
  for (int offset = 0; offset < static_cast<int>(codes.size()); offset += 1000)
    for (const auto& row : Query("london", "", "LSOA11CD", "LSOA11CD", 1000, offset))
      paged.push_back(row[0]);
  EXPECT_EQ(paged, codes);
  std::vector<std::string> like;
  // Expected matches are 9-character codes starting "E0100000". The query's lower-case pattern
  // finds them because LIKE ignores case.
  for (const auto& code : codes)
    if (code.size() == 9 && code.compare(0, 8, "E0100000") == 0)
      like.push_back(code);
  EXPECT_EQ(Column(Query("london", "LSOA11CD LIKE 'e0100000_'", "LSOA11CD", "LSOA11CD"), 0), like);
}
