// The copy engine against an in-memory source and a destination statement
// that records what it is given: column pairs, slices, the progress cadence,
// cancellation, the geometry-kind filter, code pages, transformation and
// geometry callback set-up, refused rows, copies of descriptions.
#include <wzdb/exchange/c_WzDbCopy2.h>
#include <wzdb/geometry/c_WzCsTransform.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbPropertyValue.h>

#include <gtest/gtest.h>

#include "test_connection.h"

#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using wztest::c_TestStatement;

namespace
{
// What the destination received.
struct s_Sink
{
  // One entry per stored row: "NAME=value" per binding with a value, in
  // binding order; texts converted through the statement's code page
  // conversion as providers do.
  std::vector<std::vector<std::string>> rows;
  // Execution indices, counted from 0, that are answered with e_Error, code 5 and the NAME
  // message.
  std::set<int> refuseAt;  // executions answered with e_Error
  // Execution indices at which Execute throws std::runtime_error. The engine must catch the
  // exception per row.
  std::set<int> throwAt;   // executions that throw
  // Counts every Execute, whether it stores, refuses or throws.
  int executions = 0;
  // Counts the insert statements the connection created.
  int made = 0;
  // The upsert key and update flag the statement held at its latest Execute, refused and thrown
  // executions included.
  std::string upsertKey;
  bool upsertUpdate = false;
  // Binding name -> whether it carried a coordinate transform at Execute.
  std::set<std::string> transformed;
};

// An insert statement that records each row it is executed with.
class c_RecordingInsert : public c_TestStatement
{
public:
  c_RecordingInsert(const c_WzDbConnection* connection, s_Sink& sink, wztest::s_StatementLog* log)
      : c_TestStatement(connection, e_Insert, log), m_Sink(sink)
  {
  }
  e_ExecuteResult Execute() override
  {
    // The base statement's Execute runs first. Its result is ignored, and this override decides
    // the answer.
    c_TestStatement::Execute();
    // Taken before the refuse and throw checks, so refuseAt = {2, 5} hits the third and sixth
    // rows.
    const int n = m_Sink.executions++;
    m_Sink.upsertKey = GetUpsertKeyColumn();
    m_Sink.upsertUpdate = GetUpsertUpdateExisting();
    // The throw comes before anything is recorded, so a thrown row never appears in `rows`.
    if (m_Sink.throwAt.count(n))
      throw std::runtime_error("the disk is full");
    if (m_Sink.refuseAt.count(n))
    {
      m_Code = 5;
      m_Message = "value too long for field NAME";
      return e_Error;
    }
    // Cleared on success, so the statement never reports the error of an earlier refused row.
    m_Code = 0;
    m_Message.clear();
    std::vector<std::string> row;
    const c_WzDbBindPropertyVector* binds = GetBinds_Column();
    for (int i = 0; i < binds->GetCount(); ++i)
    {
      const c_WzDbBindProperty* bind = binds->Get(i);
      // A reader binding whose column the bound reader lacks is left out of the row entirely. This
      // is why "remark", which no source has, only appears when it comes from extra bindings.
      if (bind->GetSource() == c_WzDbBindProperty::e_BindReader &&
          (!GetBoundReader() || bind->GetReaderIndex(GetBoundReader()) < 0))
        continue;
      const c_WzDbValue* value = bind->GetValue(GetBoundReader());
      std::string text;
      if (!value || value->IsNull())
        text = "null";
      else if (value->GetValueType() == c_WzDbValue::e_StringU8 && GetCodePageConversion() &&
               bind->GetSource() == c_WzDbBindProperty::e_BindReader)
      {
        const char* converted = GetCodePageConversion()->Convert(value->GetStringU8());
        text = converted ? converted : value->GetStringU8();
      }
      else
        value->AppendAsText(text);
      // Records the destination name of every binding that carries a coordinate transform.
      if (bind->GetWzCsTransform())
        m_Sink.transformed.insert(bind->GetDestColumnName());
      row.push_back(std::string(bind->GetDestColumnName()) + "=" + text);
    }
    m_Sink.rows.push_back(row);
    return e_Done;
  }
  const char* GetLastErrMessage() override { return m_Message.c_str(); }
  int GetLastErrCode() override { return m_Code; }

private:
  s_Sink& m_Sink;
  int m_Code = 0;
  std::string m_Message;
};

class c_RecordingConnection : public wztest::c_TestConnection
{
public:
  c_RecordingConnection() : c_TestConnection(c_WzKeyValue(), m_Counters) {}
  // The table name is ignored. With refuseStatements set the connection returns null, which the
  // engine reports as "no insert statement".
  c_WzDbStatement* CreateStatement_Insert(const char*) const override
  {
    if (refuseStatements)
      return nullptr;
    ++sink.made;
    return new c_RecordingInsert(this, sink, &statementLog);
  }
  // Mutable because CreateStatement_Insert is const.
  mutable s_Sink sink;
  bool refuseStatements = false;

private:
  wztest::s_ConnectionCounters m_Counters;
};

// A source of `rows` rows with the columns ID (int64), NAME (text) and
// GEOM (geometry, points).
std::unique_ptr<c_TestStatement> Source(int rows)
{
  std::unique_ptr<c_TestStatement> source(
      new c_TestStatement(nullptr, c_WzDbStatement::e_Select, nullptr));
  source->AddColumn("ID", c_WzDbValue::e_Int64);
  source->AddColumn("NAME", c_WzDbValue::e_StringU8);
  source->AddColumn("GEOM", c_WzDbValue::e_Geometry);
  // Row i has ID i, NAME "row i" and GEOM at (i, 0). For example, row 3 is 3, "row 3", POINT (3
  // 0).
  for (int i = 1; i <= rows; ++i)
  {
    std::vector<c_WzDbValue>& row = source->AddRow();
    row[0].SetInt64(i);
    row[1].SetStringU8(("row " + std::to_string(i)).c_str());
    c_WzDbGeometry point;
    point.ParseFromWkt(("POINT (" + std::to_string(i) + " 0)").c_str());
    row[2].SetGeometry(&point);
  }
  return source;
}

// The destination table: id, name, geom, and a column no source has.
c_WzDbClassDefinition Destination()
{
  // Destination names are in lower case while the source's are in upper case, and "remark" exists
  // only here.
  c_WzDbClassDefinition def;
  def.SetName("dest");
  def.AddPropDefintion(new c_WzDbProperty("id", c_WzDbValue::e_Int64, 0, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("name", c_WzDbValue::e_StringU8, 32, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("geom", c_WzDbValue::e_Geometry, 0, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("remark", c_WzDbValue::e_StringU8, 32, 0), false);
  def.SetDefaultGeometryPropertyName("geom");
  return def;
}

// The ids of the recorded rows.
std::vector<std::string> Ids(const s_Sink& sink)
{
  // The first binding text of each row, or "" for a row with no bindings. With the default pairing
  // the first binding is the id.
  std::vector<std::string> ids;
  for (const auto& row : sink.rows)
    ids.push_back(row.empty() ? "" : row[0]);
  return ids;
}

struct s_ProgressLog
{
  std::vector<int> rowsReadAtCall;  // rows read when the callback ran
  int cancelAtCall = -1;            // answer false on this call (0-based)
};

// Records the rows read, then answers false only on the call whose 0-based index equals
// cancelAtCall. A cancelAtCall of -1 never cancels.
bool LogProgress(c_WzDbCopy2::c_CopyDesc* desc, void* data)
{
  auto* log = static_cast<s_ProgressLog*>(data);
  log->rowsReadAtCall.push_back(desc->m_RowsRead);
  // For example, with cancelAtCall 0 the first call sees a size of 1, computes 1 - 1 == 0 and
  // answers false.
  return static_cast<int>(log->rowsReadAtCall.size()) - 1 != log->cancelAtCall;
}

// The description points at the fixture's own source, definition and connection, so they live
// exactly as long as the description does.
class CopyEngine : public ::testing::Test
{
protected:
  void SetUp() override
  {
    desc.SetSource(source.get());
    desc.SetDestination(&conn, &dest);
  }
  std::unique_ptr<c_TestStatement> source = Source(12);
  c_WzDbClassDefinition dest = Destination();
  c_RecordingConnection conn;
  c_WzDbCopy2::c_CopyDesc desc;
};
}  // namespace

// With no pairs, ID, NAME and GEOM reach id, name and geom despite the letter case, and remark,
// which no source column names, is not sent at all.
TEST_F(CopyEngine, WithoutPairsCopiesEveryDestinationColumnTheSourceNames)
{
  ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
  EXPECT_EQ(12, desc.m_RowsRead);
  EXPECT_EQ(12, desc.m_RowsInserted);
  EXPECT_EQ(0, desc.m_RowsRefused);
  EXPECT_FALSE(desc.IsPrepared());
  ASSERT_EQ(12u, conn.sink.rows.size());
  // Index 2 is the third row, ID 3.
  EXPECT_EQ((std::vector<std::string>{"id=3", "name=row 3", "geom=POINT (3.0000 0.0000)"}),
            conn.sink.rows[2]);
  // The statement was finalised and deleted by the finish.
  EXPECT_EQ(1, conn.statementLog.finalized);
  // Only one statement is created for all 12 rows, and it is finalised and deleted once.
  EXPECT_EQ(1, conn.statementLog.deleted);
}

TEST_F(CopyEngine, ColumnPairsMapSourceColumnsToOtherDestinations)
{
  c_WzDbClassDefinition sourceDef;
  sourceDef.AddPropDefintion(new c_WzDbProperty("NAME", c_WzDbValue::e_StringU8, 0, 0), false);
  sourceDef.AddPropDefintion(new c_WzDbProperty("ID", c_WzDbValue::e_Int64, 0, 0), false);
  desc.AddColumnPair(sourceDef.FindProperty("ID"), dest.FindProperty("name"));
  // A second pair for the same destination (other letter case) replaces it.
  desc.AddColumnPair(sourceDef.FindProperty("NAME"), dest.FindProperty("NAME"));
  // After the replacement there are three pairs: NAME→name, NAME→remark and, next, id.
  desc.AddColumnPair(sourceDef.FindProperty("NAME"), dest.FindProperty("remark"));
  desc.AddColumnPair(nullptr, dest.FindProperty("id"));  // by the destination's name
  ASSERT_EQ(3, desc.GetColumnPairCount());
  // Lookups by destination name ignore letter case.
  EXPECT_EQ(sourceDef.FindProperty("NAME"), desc.GetSourcePropDefForDestination("Name"));
  EXPECT_TRUE(desc.IsDestColumn("REMARK"));
  EXPECT_FALSE(desc.IsDestColumn("geom"));
  // Valid pair indices are 0..2, so 3 throws, and so does -1 for the reader index.
  EXPECT_THROW(desc.GetDestPropDef(3), std::out_of_range);
  EXPECT_THROW(desc.GetSourceReaderIndex(-1), std::out_of_range);

  // The reader indexes are resolved on a source that stands on a row: pair 0 (NAME) is source
  // column 1 and pair 2 (id) is column 0. The source is then reset so that the copy starts at row
  // 1.
  source->ReadNext();
  EXPECT_TRUE(desc.GetReaderIndexes(source.get()));
  EXPECT_EQ(1, desc.GetSourceReaderIndex(0));
  EXPECT_EQ(0, desc.GetSourceReaderIndex(2));
  source->Reset();

  ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
  ASSERT_EQ(12u, conn.sink.rows.size());
  // Values arrive in pair order, not in the destination's column order.
  EXPECT_EQ((std::vector<std::string>{"name=row 1", "remark=row 1", "id=1"}), conn.sink.rows[0]);

  // Removal ignores letter case and succeeds only once.
  EXPECT_TRUE(desc.RemoveColumnPair_Destination("ReMark"));
  EXPECT_FALSE(desc.RemoveColumnPair_Destination("remark"));
  EXPECT_EQ(2, desc.GetColumnPairCount());
}

TEST_F(CopyEngine, CountToCopyTakesSlicesOfTheSource)
{
  std::unique_ptr<c_TestStatement> big = Source(100);
  desc.SetSource(big.get());
  // A count of 10 makes Copy stop after 10 of the 100 rows.
  desc.SetCountToCopy(10);
  ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
  EXPECT_EQ(10, desc.m_RowsRead);
  EXPECT_EQ(10u, conn.sink.rows.size());

  // Slices on one prepared description continue where the last one ended.
  conn.sink.rows.clear();
  // The first Copy consumed 10 rows, so the source is rewound before slicing.
  big->Reset();
  ASSERT_TRUE(c_WzDbCopy2::Copy_Prepare(desc, nullptr));
  EXPECT_EQ(10, c_WzDbCopy2::Copy_Exec(desc, 10));
  EXPECT_EQ(10, c_WzDbCopy2::Copy_Exec(desc, 10));
  ASSERT_EQ(20u, conn.sink.rows.size());
  // The second slice starts at ID 11, right after the first one.
  EXPECT_EQ("id=11", conn.sink.rows[10][0]);
  EXPECT_EQ(20, desc.m_RowsInserted);
  // The rest, then nothing.
  EXPECT_EQ(80, c_WzDbCopy2::Copy_Exec(desc, -1));
  // Once the source is used up, an Exec returns 0 and reads nothing further.
  EXPECT_EQ(0, c_WzDbCopy2::Copy_Exec(desc, 5));
  EXPECT_EQ(100, desc.m_RowsRead);
  EXPECT_TRUE(c_WzDbCopy2::Copy_Finish(desc));
}

TEST_F(CopyEngine, ReadNextDoneStartsWithTheRowTheSourceIsOn)
{
  ASSERT_TRUE(source->ReadNext());
  ASSERT_TRUE(source->ReadNext());  // the source stands on row 2
  // The flag makes the first Exec take the current row (2) before reading on, so this slice copies
  // rows 2, 3 and 4.
  desc.SetReadNextDone(true);
  ASSERT_TRUE(c_WzDbCopy2::Copy_Prepare(desc, nullptr));
  EXPECT_EQ(3, c_WzDbCopy2::Copy_Exec(desc, 3));
  EXPECT_EQ((std::vector<std::string>{"id=2", "id=3", "id=4"}), Ids(conn.sink));
  // Every call starts on the row the source is on; a caller that slices
  // clears the flag after the first slice.
  desc.SetReadNextDone(false);
  // Without the flag, the Exec reads first, so it copies rows 5 and 6.
  EXPECT_EQ(2, c_WzDbCopy2::Copy_Exec(desc, 2));
  EXPECT_EQ("id=6", Ids(conn.sink).back());
  c_WzDbCopy2::Copy_Finish(desc);
}

TEST_F(CopyEngine, ProgressCallbackCadence)
{
  // Interval N: first before row N + 2, then before every further N + 1 rows
  // (the callback sees the rows read before that row).
  const struct
  {
    long long interval;
    std::vector<int> calls;
  } cases[] = {{0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}, {2, {3, 6, 9}}, {5, {6}}, {11, {}}};
  for (const auto& c : cases)
  {
    std::unique_ptr<c_TestStatement> rows = Source(12);
    // Each case needs a fresh source, because each Copy reads its source to the end.
    desc.SetSource(rows.get());
    s_ProgressLog log;
    desc.SetProgressCallback(LogProgress, &log, c.interval);
    ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
    EXPECT_EQ(c.calls, log.rowsReadAtCall) << "interval " << c.interval;
    EXPECT_FALSE(desc.IsCancelled());
    EXPECT_EQ(12, desc.m_RowsInserted);
  }
}

TEST_F(CopyEngine, CallbackThatAnswersFalseCancelsBeforeItsRow)
{
  s_ProgressLog log;
  log.cancelAtCall = 0;
  desc.SetProgressCallback(LogProgress, &log, 0);
  ASSERT_TRUE(c_WzDbCopy2::Copy_Prepare(desc, nullptr));
  // The callback runs before row 2 and cancels: the call counts that row.
  EXPECT_EQ(2, c_WzDbCopy2::Copy_Exec(desc, -1));
  EXPECT_TRUE(desc.IsCancelled());
  // Only row 1 was read and stored before the cancel.
  EXPECT_EQ(1, desc.m_RowsRead);
  EXPECT_EQ(1, desc.m_RowsInserted);
  EXPECT_EQ((std::vector<std::string>{"id=1"}), Ids(conn.sink));
  // The statement stays prepared until the caller finishes.
  EXPECT_TRUE(desc.IsPrepared());
  EXPECT_NE(nullptr, desc.GetStatement());
  c_WzDbCopy2::Copy_Finish(desc);

  // Cancelling after N rows leaves exactly N rows stored.
  for (int n : {1, 5, 11})
  {
    std::unique_ptr<c_TestStatement> rows = Source(12);
    desc.SetSource(rows.get());
    conn.sink.rows.clear();
    s_ProgressLog later;
    // For example, n = 11 cancels on call 10, which runs before row 12 with 11 rows stored.
    later.cancelAtCall = n - 1;  // interval 0: call k runs before row k + 2
    desc.SetProgressCallback(LogProgress, &later, 0);
    ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
    EXPECT_TRUE(desc.IsCancelled());
    EXPECT_EQ(static_cast<size_t>(n), conn.sink.rows.size());
    EXPECT_EQ(n, desc.m_RowsRead);
  }
  // A new run starts uncancelled.
  std::unique_ptr<c_TestStatement> rows = Source(3);
  desc.SetSource(rows.get());
  // Removes the callback. The 3-row run then ends uncancelled, so the cancel state does not carry
  // over from the earlier run.
  desc.SetProgressCallback(nullptr, nullptr, 0);
  ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
  EXPECT_FALSE(desc.IsCancelled());
}

TEST_F(CopyEngine, GeometryKindFilterOverAMixedLayer)
{
  const char* wkts[] = {"POINT (1 1)",
                        "MULTIPOINT ((1 1), (2 2))",
                        "LINESTRING (0 0, 1 1)",
                        "MULTILINESTRING ((0 0, 1 1), (2 2, 3 3))",
                        "POLYGON ((0 0, 1 0, 1 1, 0 0))",
                        "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)))",
                        nullptr};
  std::unique_ptr<c_TestStatement> mixed(
      new c_TestStatement(nullptr, c_WzDbStatement::e_Select, nullptr));
  mixed->AddColumn("ID", c_WzDbValue::e_Int64);
  mixed->AddColumn("GEOM", c_WzDbValue::e_Geometry);
  for (int i = 0; i < 7; ++i)
  {
    std::vector<c_WzDbValue>& row = mixed->AddRow();
    row[0].SetInt64(i);
    if (wkts[i])
    {
      c_WzDbGeometry g;
      ASSERT_TRUE(g.ParseFromWkt(wkts[i])) << wkts[i];
      row[1].SetGeometry(&g);
    }
  }
  desc.SetSource(mixed.get());
  // Each case gives the kind, the column name the filter looks at, and the ids expected to pass,
  // out of the seven rows 0..6 where row 6 has a null geometry.
  const struct
  {
    c_WzDbProperty::e_WzSingleGeomType kind;
    const char* column;
    std::vector<std::string> ids;
  } cases[] = {
      {c_WzDbProperty::e_GeomPoint, "geom", {"id=0", "id=1"}},
      {c_WzDbProperty::e_GeomCurve, "GEOM", {"id=2", "id=3"}},
      {c_WzDbProperty::e_GeomSurface, "geom", {"id=4", "id=5"}},
      // Any other kind code passes nothing.
      {static_cast<c_WzDbProperty::e_WzSingleGeomType>(3), "geom", {}},
      // A column the source does not have filters nothing (the null row too).
      {c_WzDbProperty::e_GeomPoint, "SHAPE",
       {"id=0", "id=1", "id=2", "id=3", "id=4", "id=5", "id=6"}},
      {c_WzDbProperty::e_GeomAny, "geom", {"id=0", "id=1", "id=2", "id=3", "id=4", "id=5", "id=6"}},
  };
  // The source and the sink are reset per case while the description is reused. "GEOM" and "geom"
  // filter alike, so the column name is matched regardless of case.
  for (const auto& c : cases)
  {
    mixed->Reset();
    conn.sink.rows.clear();
    desc.SetGeomTypeFilter(c.kind, c.column);
    ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
    EXPECT_EQ(c.ids, Ids(conn.sink)) << "kind " << c.kind << " column " << c.column;
    EXPECT_EQ(7, desc.m_RowsRead);
    // Every row that does not pass counts as filtered. For example, the point case passes 2 rows
    // and filters 5, the null row among them.
    EXPECT_EQ(7 - static_cast<int>(c.ids.size()), desc.m_RowsFiltered);
  }
  // The last case leaves the filter at e_GeomAny.
  EXPECT_EQ(c_WzDbProperty::e_GeomAny, desc.GetGeomTypeFilter());
}

TEST_F(CopyEngine, CodePagesMakeTheStatementConvertSourceTexts)
{
  std::unique_ptr<c_TestStatement> latin(
      new c_TestStatement(nullptr, c_WzDbStatement::e_Select, nullptr));
  latin->AddColumn("NAME", c_WzDbValue::e_StringU8);
  latin->AddRow()[0].SetStringU8("\xC4\xD6\xDC");  // A, O, U with diaeresis in 1252
  desc.SetSource(latin.get());
  desc.SetCodePageConversion(1252, 65001);
  unsigned int from = 0, to = 0;
  desc.GetCodePageConversion(from, to);
  EXPECT_EQ(1252u, from);
  EXPECT_EQ(65001u, to);
  ASSERT_TRUE(c_WzDbCopy2::Copy_Prepare(desc, nullptr));
  // The conversion travels on the statement the engine made. The engine does not convert the texts
  // itself; the recorder does so as providers do.
  auto* statement = static_cast<c_RecordingInsert*>(desc.GetStatement());
  ASSERT_NE(nullptr, statement->GetCodePageConversion());
  EXPECT_EQ(1252u, statement->GetCodePageConversion()->GetFromCP());
  EXPECT_EQ(1, c_WzDbCopy2::Copy_Exec(desc, -1));
  c_WzDbCopy2::Copy_Finish(desc);
  // Each of the three letters arrives as a two-byte UTF-8 sequence.
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"name=\xC3\x84\xC3\x96\xC3\x9C"}}),
            conn.sink.rows);

  // After Copy_Finish the check answers false, and the description then holds 65001 on both sides.
  EXPECT_FALSE(desc.CheckCodepageConversion());
  desc.GetCodePageConversion(from, to);
  EXPECT_EQ(65001u, from);
  EXPECT_EQ(65001u, to);
}

TEST_F(CopyEngine, ExecBeforePrepareAndPrepareWithoutSetUp)
{
  // The fixture's description is set up but not yet prepared, so Exec returns -1.
  EXPECT_EQ(-1, c_WzDbCopy2::Copy_Exec(desc, -1));
  c_WzDbCopy2::c_CopyDesc empty;
  EXPECT_FALSE(c_WzDbCopy2::Copy_Prepare(empty, nullptr));
  EXPECT_FALSE(c_WzDbCopy2::Copy(empty, nullptr));
  empty.SetSource(source.get());
  EXPECT_FALSE(c_WzDbCopy2::Copy_Prepare(empty, nullptr));  // no destination
  // A connection without a class definition is still not enough to prepare.
  empty.SetDestination(&conn, nullptr);
  EXPECT_FALSE(c_WzDbCopy2::Copy_Prepare(empty, nullptr));  // no class
  EXPECT_EQ(-1, c_WzDbCopy2::Copy_Exec(empty, 1));

  // A connection that makes no insert statement fails the preparation.
  conn.refuseStatements = true;
  EXPECT_FALSE(c_WzDbCopy2::Copy_Prepare(desc, nullptr));
  EXPECT_NE(std::string::npos, desc.m_FirstErrMessage.find("no insert statement"));
  EXPECT_EQ(-1, c_WzDbCopy2::Copy_Exec(desc, -1));
  // A failed preparation leaves the source untouched, so its first row is still ID 1.
  EXPECT_TRUE(source->ReadNext());  // the source was not read
  EXPECT_EQ(1, source->GetInt64(0));
}

TEST_F(CopyEngine, RefusedAndFailedRowsAreCountedWithTheFirstFailure)
{
  // Executions 2, 3 and 5 fail, so rows 3, 4 and 6 are missing. The first failure is the refusal
  // at execution 2, which is why its code 5 and message are the ones kept.
  conn.sink.refuseAt = {2, 5};
  conn.sink.throwAt = {3};
  ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
  EXPECT_EQ(12, desc.m_RowsRead);
  EXPECT_EQ(9, desc.m_RowsInserted);
  EXPECT_EQ(3, desc.m_RowsRefused);
  EXPECT_EQ(5, desc.m_FirstErrCode);
  EXPECT_EQ("value too long for field NAME", desc.m_FirstErrMessage);
  EXPECT_EQ((std::vector<std::string>{"id=1", "id=2", "id=5", "id=7", "id=8", "id=9", "id=10",
                                      "id=11", "id=12"}),
            Ids(conn.sink));

  // An exception first: code -1 and its text.
  std::unique_ptr<c_TestStatement> rows = Source(4);
  desc.SetSource(rows.get());
  // Resetting the sink also clears the refuse and throw sets.
  conn.sink = s_Sink();
  // A throw on the very first row is recorded with code -1 and the exception's text, and the
  // remaining 3 rows are still inserted.
  conn.sink.throwAt = {0};
  ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
  EXPECT_EQ(3, desc.m_RowsInserted);
  EXPECT_EQ(1, desc.m_RowsRefused);
  EXPECT_EQ(-1, desc.m_FirstErrCode);
  EXPECT_EQ("the disk is full", desc.m_FirstErrMessage);
}

TEST_F(CopyEngine, MergeSettingsBecomeUpsertSettings)
{
  // An update merge reaches the statement as upsert key "id" with updating on. An insert-new merge
  // sets the key with updating off.
  desc.SetMergeAction(c_WzDbCopy2::c_CopyDesc::e_MergeUpdate, "id");
  EXPECT_EQ(c_WzDbCopy2::c_CopyDesc::e_MergeUpdate, desc.GetMergeAction());
  ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
  EXPECT_EQ("id", conn.sink.upsertKey);
  EXPECT_TRUE(conn.sink.upsertUpdate);

  desc.SetMergeAction(c_WzDbCopy2::c_CopyDesc::e_MergeInsertNew, "name");
  source->Reset();
  ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
  EXPECT_EQ("name", conn.sink.upsertKey);
  EXPECT_FALSE(conn.sink.upsertUpdate);

  desc.SetNoMerge();
  EXPECT_EQ(c_WzDbCopy2::c_CopyDesc::e_MergeNone, desc.GetMergeAction());
  EXPECT_TRUE(desc.GetMergeKeyColumn().empty());
  EXPECT_FALSE(desc.IsMergeCheck_old());
  source->Reset();
  ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
  EXPECT_EQ("", conn.sink.upsertKey);  // a fresh statement is told nothing
}

TEST_F(CopyEngine, ExtraBindsAreAppended)
{
  c_WzDbBindPropertyVector extra;
  extra.SetStringU8("remark", "imported");
  // The extra bindings are sent with every row, after the paired columns.
  ASSERT_TRUE(c_WzDbCopy2::Copy(desc, &extra));
  ASSERT_EQ(12u, conn.sink.rows.size());
  EXPECT_EQ((std::vector<std::string>{"id=1", "name=row 1", "geom=POINT (1.0000 0.0000)",
                                      "remark=imported"}),
            conn.sink.rows[0]);
}

TEST_F(CopyEngine, CoordinateTransformGoesOnTheChosenPairOnly)
{
  // Only the pair GEOM→geom is given the transform, so it is the only binding that carries one at
  // Execute.
  desc.SetCsTransform("GEOM", "+proj=longlat +datum=WGS84 +no_defs", "geom", "EPSG:3857");
  ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
  EXPECT_EQ((std::set<std::string>{"geom"}), conn.sink.transformed);

  // The same system on both sides needs no transform.
  conn.sink = s_Sink();
  source->Reset();
  // When both sides name the same system, no transform is attached and all rows still go in.
  desc.SetCsTransform("GEOM", "EPSG:4326", "geom", "EPSG:4326");
  ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
  EXPECT_TRUE(conn.sink.transformed.empty());
  EXPECT_EQ(12, desc.m_RowsInserted);

  // A system that cannot be read, and a pair that does not exist, are
  // refused instead of copying untransformed geometries.
  source->Reset();
  // An unreadable system fails the whole copy, and the message names that system.
  desc.SetCsTransform("GEOM", "+proj=nonsense", "geom", "EPSG:3857");
  EXPECT_FALSE(c_WzDbCopy2::Copy(desc, nullptr));
  EXPECT_NE(std::string::npos, desc.m_FirstErrMessage.find("+proj=nonsense"));
  // A source column that does not exist fails the copy, with its name in the message.
  desc.SetCsTransform("SHAPE", "EPSG:4326", "geom", "EPSG:3857");
  EXPECT_FALSE(c_WzDbCopy2::Copy(desc, nullptr));
  EXPECT_NE(std::string::npos, desc.m_FirstErrMessage.find("SHAPE"));
  // Null texts switch it off.
  desc.SetCsTransform(nullptr, nullptr, nullptr, nullptr);
  conn.sink = s_Sink();
  ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
  EXPECT_TRUE(conn.sink.transformed.empty());
}

namespace
{
// Moves a point 100 to the right into the std::string of `data`; refuses
// the point at x = 3.
bool ShiftPoint(c_WzDbBindProperty*, void* data, const char* fgfIn, int lengthIn,
                const char*& fgfOut, int& lengthOut)
{
  // Refuses anything but a 24-byte geometry, takes the double at byte offset 8 as x, and rewrites
  // it in a copy of the input.
  auto* out = static_cast<std::string*>(data);
  if (lengthIn != 24)
    return false;
  // The copy lives in the caller's string, so fgfOut stays valid after the call returns, until the
  // next call overwrites it.
  out->assign(fgfIn, static_cast<size_t>(lengthIn));
  double x;
  std::memcpy(&x, &(*out)[8], 8);
  // Refuses the point at x = 3, which is source row 3.
  if (x == 3)
    return false;
  x += 100;
  std::memcpy(&(*out)[8], &x, 8);
  fgfOut = out->data();
  lengthOut = lengthIn;
  return true;
}
}  // namespace

TEST_F(CopyEngine, GeometryCallbackRewritesTheChosenPair)
{
  std::string scratch;
  desc.SetGeomTransfromCallback("geom", "GEOM", ShiftPoint, &scratch);
  ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
  // Row 3 is refused with a "geometry callback" message. The stored rows are therefore ids 1, 2,
  // 4, …, and rows[2] holds 4 + 100.
  EXPECT_EQ(11, desc.m_RowsInserted);
  EXPECT_EQ(1, desc.m_RowsRefused);
  EXPECT_NE(std::string::npos, desc.m_FirstErrMessage.find("geometry callback"));
  ASSERT_EQ(11u, conn.sink.rows.size());
  EXPECT_EQ("geom=POINT (101.0000 0.0000)", conn.sink.rows[0][2]);
  EXPECT_EQ("geom=POINT (104.0000 0.0000)", conn.sink.rows[2][2]);

  // After the run the binding reads its column again: a run without the
  // callback copies the source geometry.
  desc.SetGeomTransfromCallback(nullptr, nullptr, nullptr, nullptr);
  source->Reset();
  conn.sink = s_Sink();
  ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
  EXPECT_EQ("geom=POINT (1.0000 0.0000)", conn.sink.rows[0][2]);

  // A pair that does not exist is refused.
  desc.SetGeomTransfromCallback("geom", "remark", ShiftPoint, &scratch);
  // "remark" is not a geometry pair, so the copy fails.
  EXPECT_FALSE(c_WzDbCopy2::Copy(desc, nullptr));
}

TEST_F(CopyEngine, ASecondRunOnAnotherSourceResolvesColumnsAgain)
{
  ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
  // The same columns in another order: the bindings are reused but must not
  // keep the column positions of the first source.
  c_TestStatement other(nullptr, c_WzDbStatement::e_Select, nullptr);
  // The second source has NAME and ID in reverse order and no GEOM at all, so the stored row
  // carries only id and name.
  other.AddColumn("NAME", c_WzDbValue::e_StringU8);
  other.AddColumn("ID", c_WzDbValue::e_Int64);
  std::vector<c_WzDbValue>& row = other.AddRow();
  row[0].SetStringU8("other");
  row[1].SetInt64(77);
  desc.SetSource(&other);
  conn.sink = s_Sink();
  ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
  ASSERT_EQ(1u, conn.sink.rows.size());
  EXPECT_EQ((std::vector<std::string>{"id=77", "name=other"}), conn.sink.rows[0]);
}

TEST_F(CopyEngine, SecondPrepareReplacesTheStatement)
{
  ASSERT_TRUE(c_WzDbCopy2::Copy_Prepare(desc, nullptr));
  c_WzDbStatement* first = desc.GetStatement();
  ASSERT_TRUE(c_WzDbCopy2::Copy_Prepare(desc, nullptr));
  EXPECT_NE(nullptr, desc.GetStatement());
  // The second preparation deleted the first statement and made a new one, which gives two
  // statements created in total.
  EXPECT_EQ(1, conn.statementLog.deleted);
  EXPECT_EQ(2, conn.sink.made);
  (void)first;
  // The three bindings (id, name, geom) were reused rather than added again.
  EXPECT_EQ(3, desc.GetBinds().GetCount());  // the bindings were reused
  EXPECT_EQ(12, c_WzDbCopy2::Copy_Exec(desc, -1));
  c_WzDbCopy2::Copy_Finish(desc);
  // Copy_Finish deletes the second statement and clears the description's pointer.
  EXPECT_EQ(2, conn.statementLog.deleted);
  EXPECT_EQ(nullptr, desc.GetStatement());
}

TEST_F(CopyEngine, CopiesOfADescriptionOwnTheirPairsAndHaveNoStatement)
{
  c_WzDbClassDefinition sourceDef = Destination();
  // Pairs all four same-named columns, remark included.
  desc.AddEqualColumnNames(&sourceDef, &dest);
  ASSERT_EQ(4, desc.GetColumnPairCount());
  desc.SetCountToCopy(5);
  desc.SetCodePageConversion(1252, 65001);
  ASSERT_TRUE(c_WzDbCopy2::Copy_Prepare(desc, nullptr));
  {
    // The copy shares no statement with the original, so it is not prepared and its Exec returns
    // -1, while its pairs and count came along.
    c_WzDbCopy2::c_CopyDesc copy(desc);
    EXPECT_FALSE(copy.IsPrepared());
    EXPECT_EQ(nullptr, copy.GetStatement());
    EXPECT_EQ(-1, c_WzDbCopy2::Copy_Exec(copy, -1));
    EXPECT_EQ(4, copy.GetColumnPairCount());
    EXPECT_EQ(5, copy.GetCountToCopy());
    EXPECT_TRUE(copy.RemoveColumnPair_Destination("remark"));
    c_WzDbCopy2::c_CopyDesc assigned;
    assigned = copy;
    const c_WzDbCopy2::c_CopyDesc& same = assigned;
    // Self-assignment through a reference leaves the three pairs intact.
    assigned = same;
    EXPECT_EQ(3, assigned.GetColumnPairCount());
  }
  // The original keeps its pairs and its prepared statement.
  EXPECT_EQ(4, desc.GetColumnPairCount());
  EXPECT_TRUE(desc.IsPrepared());
  // With -1 the Exec takes every remaining row, ignoring the count of 5, and a pair without a
  // source column does not stop the rows.
  EXPECT_EQ(12, c_WzDbCopy2::Copy_Exec(desc, -1));
  c_WzDbCopy2::Copy_Finish(desc);
  EXPECT_EQ(1, conn.statementLog.deleted);
}

TEST(c_WzDbCopy2Helpers, SourceValuesAnyNullAndInt64)
{
  // A subclass that only makes the engine's protected helpers callable from the test.
  struct c_Peek : c_WzDbCopy2
  {
    using c_WzDbCopy2::GetInt64;
    using c_WzDbCopy2::GetSourcePropValues;
    using c_WzDbCopy2::IsAnyNull;
  };
  std::unique_ptr<c_TestStatement> source(
      new c_TestStatement(nullptr, c_WzDbStatement::e_Select, nullptr));
  source->AddColumn("ID", c_WzDbValue::e_Int64);
  source->AddColumn("NAME", c_WzDbValue::e_StringU8);
  source->AddColumn("GEOM", c_WzDbValue::e_Geometry);
  // EMPTY is never set, so it is null in both rows.
  source->AddColumn("EMPTY", c_WzDbValue::e_Int64);  // null in every row
  for (int i = 1; i <= 2; ++i)
  {
    std::vector<c_WzDbValue>& row = source->AddRow();
    row[0].SetInt64(i);
    row[1].SetStringU8(("row " + std::to_string(i)).c_str());
  }
  c_WzDbClassDefinition dest = Destination();
  dest.AddPropDefintion(new c_WzDbProperty("empty", c_WzDbValue::e_Int64, 0, 0), false);
  c_WzDbCopy2::c_CopyDesc desc;
  desc.AddColumnPair(nullptr, dest.FindProperty("id"));
  desc.AddColumnPair(nullptr, dest.FindProperty("name"));
  desc.AddColumnPair(nullptr, dest.FindProperty("remark"));  // not in the source
  desc.AddColumnPair(nullptr, dest.FindProperty("empty"));
  ASSERT_TRUE(source->ReadNext());
  // Returns false because remark has no source column.
  EXPECT_FALSE(desc.GetReaderIndexes(source.get()));

  c_WzDbBindPropertyVector out;
  // Three values are returned: id and name as copied values, and a null for empty. Remark is
  // skipped, and GEOM has no pair.
  EXPECT_EQ(3, c_Peek::GetSourcePropValues(source.get(), desc, out));
  ASSERT_EQ(3, out.GetCount());
  EXPECT_EQ(c_WzDbBindProperty::e_BindCopy, out.Find("id")->GetSource());
  EXPECT_EQ(1, out.FindValue("id", nullptr)->GetInt64());
  EXPECT_STREQ("row 1", out.FindValue("name", nullptr)->GetStringU8());
  EXPECT_TRUE(out.FindValue("empty", nullptr)->IsNull());

  c_WzDbBindPropertyVector wanted, picked;
  wanted.Add("NAME");
  wanted.Add("remark");
  ASSERT_TRUE(source->ReadNext());
  // Only names in `wanted` are picked, matched regardless of case. Remark again finds no source
  // column, so only name, now from row 2, comes out.
  EXPECT_EQ(0, c_Peek::GetSourcePropValues(source.get(), &wanted, desc, picked));
  ASSERT_EQ(1, picked.GetCount());
  EXPECT_STREQ("row 2", picked.FindValue("name", nullptr)->GetStringU8());

  long long value = 0;
  EXPECT_TRUE(c_Peek::GetInt64(source.get(), 0, value));
  EXPECT_EQ(2, value);
  // Column 3 is EMPTY, which is null, so no value is returned.
  EXPECT_FALSE(c_Peek::GetInt64(source.get(), 3, value));

  c_WzDbPropertyValueVector values;
  values.SetInt64(dest.FindProperty("id"), 1);
  EXPECT_FALSE(c_Peek::IsAnyNull(values));
  // A value added without a setting is null, which makes IsAnyNull answer true.
  values.Add(dest.FindProperty("name"));
  EXPECT_TRUE(c_Peek::IsAnyNull(values));
}
