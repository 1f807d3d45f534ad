// The statement and reader bases, the connection shortcuts, transactions and
// the lock utilities.
#include <wzdb/frame/c_WzDbConnPool.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/frame/c_WzFastMutex.h>
#include <wzdb/frame/c_WzRWlock.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbNameValue.h>
#include <wzdb/schema/c_WzDbProperty.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <thread>

#include "test_connection.h"

using wztest::c_TestConnection;
using wztest::c_TestStatement;
using wztest::s_ConnectionCounters;

namespace
{
// A connection made directly (not pooled) for the statement tests.
struct c_Fixture
{
  // counters must be declared before connection, which is built with a reference to it; members
  // are constructed in declaration order.
  s_ConnectionCounters counters;
  c_TestConnection connection{c_WzKeyValue(), counters};
};

c_WzDbGeometry Point(double x, double y)
{
  c_WzDbGeometry g;
  // std::to_string writes six decimals, so Point(1, 2) parses "POINT (1.000000 2.000000)".
  g.ParseFromWkt(("POINT (" + std::to_string(x) + " " + std::to_string(y) + ")").c_str());
  return g;
}

// One row of every kind, then a row of nulls.
void FillEveryKind(c_TestStatement& st)
{
  st.AddColumn("id", c_WzDbValue::e_Int64);
  st.AddColumn("name", c_WzDbValue::e_StringU8);
  st.AddColumn("wide", c_WzDbValue::e_StringU16);
  st.AddColumn("size", c_WzDbValue::e_Double);
  st.AddColumn("when", c_WzDbValue::e_DateTime);
  st.AddColumn("data", c_WzDbValue::e_Blob);
  st.AddColumn("geom", c_WzDbValue::e_Geometry);
  // This column's type is a plain cast of 7 and the column holds text. The reader tests expect
  // GetWzDbValue to read it as text, but GetAllValues to leave it null.
  st.AddColumn("odd", static_cast<c_WzDbValue::e_WzDbValueType>(7));
  // AddRow returns the new row's values indexed by column. The second AddRow below sets nothing
  // and gives the row of nulls that the readers check last.
  auto& row = st.AddRow();
  row[0].SetInt64(42);
  row[1].SetStringU8("Zürich");
  row[2].SetStringU16(L"wide");
  row[3].SetDouble(2.5);
  c_WzDbDateTime when(short(2021), char(3), char(4));
  row[4].SetDateTime(&when);
  // The length is passed explicitly, since blob data is not terminated text.
  row[5].SetBlob("\x01\x02", 2);
  c_WzDbGeometry p = Point(1, 2);
  row[6].SetGeometry(&p);
  row[7].SetStringU8("seven");
  st.AddRow();
}
}  // namespace

TEST(c_WzDbStatement, PrepareDispatchesByType)
{
  c_Fixture f;
  // The test expects types 0 to 4 to prepare successfully and add one to the prepared count each.
  // Type 5 returns false and leaves the count unchanged.
  for (int type = 0; type <= 5; ++type)
  {
    c_TestStatement st(&f.connection, static_cast<c_WzDbStatement::e_StatementType>(type),
                       &f.connection.statementLog);
    int before = f.connection.statementLog.prepared;
    EXPECT_EQ(type <= 4, st.Prepare()) << type;
    EXPECT_EQ(before + (type <= 4 ? 1 : 0), f.connection.statementLog.prepared) << type;
  }
}

TEST(c_WzDbStatement, FilterSettings)
{
  c_Fixture f;
  c_TestStatement st(&f.connection, c_WzDbStatement::e_Select, nullptr);
  c_WzDbGeometry point = Point(1, 2);
  st.SetFilter_Intersect(&point, "geom");
  EXPECT_TRUE(st.IsFilter_Intersect());
  EXPECT_EQ("geom", st.GetFilterGeomColumn());
  EXPECT_TRUE(st.GetFilter_IntersectGeometry() == point);
  // A null geometry switches the intersect filter off and clears its column name.
  st.SetFilter_Intersect(nullptr, nullptr);
  EXPECT_FALSE(st.IsFilter_Intersect());
  EXPECT_EQ("", st.GetFilterGeomColumn());
  c_WzDbGeometry empty;
  // An empty geometry does not switch the filter on, even with a column name given.
  st.SetFilter_Intersect(&empty, "g");
  EXPECT_FALSE(st.IsFilter_Intersect());

  c_WzDbEnvelope box(0, 0, 1, 1);
  st.SetFilter_Envelope(&box, "g");
  EXPECT_EQ(box, st.GetFilter_Envelope());
  // A null envelope leaves the envelope unset; the column name given with it has no effect on
  // that.
  st.SetFilter_Envelope(nullptr, "g");
  EXPECT_FALSE(st.GetFilter_Envelope().IsSet());

  st.SetFilter_Sql("a > 1");
  st.SetColumnList("a,b");
  st.SetOrderBy("a");
  st.SetSql("select 1");
  EXPECT_EQ("a > 1", st.GetFilter_Sql());
  // A null filter text reads back as an empty string.
  st.SetFilter_Sql(nullptr);
  EXPECT_EQ("", st.GetFilter_Sql());
  EXPECT_EQ("a,b", st.GetColumnList());
  st.SetRowLimit(10);
  st.SetRowOffset(5);
  EXPECT_EQ(10, st.GetRowLimit());
  EXPECT_EQ(5, st.GetRowOffset());
  c_WzDbInSelectDesc in;
  in.m_Table = "other";
  in.m_Envelope.Set(0, 0, 2, 2);
  st.SetInSelect(in);
  EXPECT_EQ("other", st.GetInSelect().m_Table);
  EXPECT_TRUE(st.GetInSelect().m_Envelope.IsSet());
  st.SetUpsert("key", true, nullptr);
  EXPECT_EQ("key", st.GetUpsertKeyColumn());
  EXPECT_TRUE(st.GetUpsertUpdateExisting());
  st.SetEmbedTvkTable(true);
  EXPECT_TRUE(st.GetEmbedTvkTable());
}

TEST(c_WzDbStatement, StaticBindsReplaceTheOwnOnes)
{
  c_Fixture f;
  c_TestStatement st(&f.connection, c_WzDbStatement::e_Insert, nullptr);
  // Until static binds are set, both getters point at the statement's own vectors. The static
  // setters redirect them to the caller's vectors, which are not copied: the getters return the
  // caller's addresses. Passing null goes back to the own vectors.
  EXPECT_EQ(&st.GetOwnBinds_Column(), st.GetBinds_Column());
  EXPECT_EQ(&st.GetOwnBinds_Filter(), st.GetBinds_Filter());
  c_WzDbBindPropertyVector columns, filter;
  st.SetBinds_Column_Static(&columns);
  st.SetBinds_Filter_Static(&filter);
  EXPECT_EQ(&columns, st.GetBinds_Column());
  EXPECT_EQ(&filter, st.GetBinds_Filter());
  st.SetBinds_Column_Static(nullptr);
  EXPECT_EQ(&st.GetOwnBinds_Column(), st.GetBinds_Column());
}

TEST(c_WzDbStatement, BoundReaderAndCodePageConversion)
{
  c_Fixture f;
  c_TestStatement st(&f.connection, c_WzDbStatement::e_Insert, nullptr);
  c_TestStatement source(&f.connection, c_WzDbStatement::e_Select, nullptr);
  EXPECT_TRUE(st.BindReader2(&source));
  EXPECT_EQ(&source, st.GetBoundReader());
  // This test statement refuses batch binding, while the plain binding above records the source
  // reader.
  EXPECT_FALSE(st.BindReader2_Batch(&source));
  EXPECT_EQ(nullptr, st.GetCodePageConversion());
  // Two different code pages create a conversion object holding both numbers. Asking again with
  // the same page on both sides still returns true, but drops the conversion, so the getter is
  // null again.
  EXPECT_TRUE(st.BindReader2_CodePageConv(1252, 65001));
  ASSERT_NE(nullptr, st.GetCodePageConversion());
  EXPECT_EQ(1252u, st.GetCodePageConversion()->GetFromCP());
  EXPECT_EQ(65001u, st.GetCodePageConversion()->GetToCP());
  EXPECT_STREQ("\xC3\xA9", st.GetCodePageConversion()->Convert("\xE9"));
  EXPECT_TRUE(st.BindReader2_CodePageConv(65001, 65001));
  EXPECT_EQ(nullptr, st.GetCodePageConversion());
}

TEST(c_WzDbStatement, DestructionClosesTheConnectionWhenAsked)
{
  wztest::c_TestConnectionProvider provider;
  // The pool holds at most one connection and does not wait.
  c_WzDbConnPool pool(&provider, c_WzKeyValue(), 1, 0);
  const c_WzDbConnection* pooled = pool.GetWzDbConnection();
  {
    c_WzDbStatementScope st(pooled->CreateStatement_Select("t"));
    // With close-connection set, ending the statement scope hands a pooled connection back to the
    // pool (0 used, 1 free). For a direct connection the default leaves it open, and the flag
    // closes it once.
    st->SetCloseConnection(true);
    EXPECT_TRUE(st->GetCloseConnection());
  }
  EXPECT_EQ(0, pool.GetCountUsed());
  EXPECT_EQ(1, pool.GetCountFree());

  c_Fixture f;
  { c_WzDbStatementScope st(f.connection.CreateStatement_Select("t")); }
  EXPECT_EQ(0, f.counters.closed);
  {
    c_WzDbStatementScope st(f.connection.CreateStatement_Select("t"));
    st->SetCloseConnection(true);
  }
  EXPECT_EQ(1, f.counters.closed);
}

TEST(c_WzDbReader, ValuesByDeclaredAndAskedType)
{
  c_Fixture f;
  c_TestStatement st(&f.connection, c_WzDbStatement::e_Select, nullptr);
  FillEveryKind(st);
  ASSERT_TRUE(st.ReadNext());
  // v is reused; each read replaces both its type and its content.
  c_WzDbValue v;
  st.GetWzDbValue(0, v);
  EXPECT_EQ(c_WzDbValue(42LL), v);
  st.GetWzDbValue(1, v);
  EXPECT_STREQ("Zürich", v.GetStringU8());
  st.GetWzDbValue(2, v);
  EXPECT_EQ(c_WzDbValue::e_StringU16, v.GetValueType());
  EXPECT_STREQ(L"wide", v.GetStringU16());
  st.GetWzDbValue(3, v);
  EXPECT_DOUBLE_EQ(2.5, v.GetDouble());
  st.GetWzDbValue(4, v);
  EXPECT_EQ(c_WzDbDateTime(short(2021), char(3), char(4)), v.GetDateTime());
  st.GetWzDbValue(5, v);
  // GetBlobData reports the size through its reference argument.
  unsigned int size = 0;
  EXPECT_EQ(0, std::memcmp("\x01\x02", v.GetBlobData(size), 2));
  EXPECT_EQ(2u, size);
  st.GetWzDbValue(6, v);
  EXPECT_TRUE(v.GetGeometry() == Point(1, 2));
  // An unknown declared type reads the text.
  st.GetWzDbValue(7, v);
  EXPECT_EQ(c_WzDbValue::e_StringU8, v.GetValueType());
  EXPECT_STREQ("seven", v.GetStringU8());
  // Asked as another type.
  st.GetWzDbValueAs(0, c_WzDbValue::e_StringU8, v);
  EXPECT_STREQ("42", v.GetStringU8());
  st.GetWzDbValueAs(0, c_WzDbValue::e_Null, v);
  EXPECT_TRUE(v.IsNull());

  // Getters answering null: an empty string for UTF-8, null for UTF-16.
  st.nullU8 = st.nullU16 = true;
  st.GetWzDbValueAs(1, c_WzDbValue::e_StringU8, v);
  EXPECT_EQ(c_WzDbValue::e_StringU8, v.GetValueType());
  EXPECT_STREQ("", v.GetStringU8());
  st.GetWzDbValueAs(1, c_WzDbValue::e_StringU16, v);
  EXPECT_TRUE(v.IsNull());
  st.nullU8 = st.nullU16 = false;

  ASSERT_TRUE(st.ReadNext());
  for (int i = 0; i < st.GetPropertyCount(); ++i)
  {
    // v is set to 1 before each read, so a null result proves the read replaced the earlier value.
    v.SetInt64(1);
    st.GetWzDbValue(i, v);
    EXPECT_TRUE(v.IsNull()) << i;
  }
  // Only two rows were added, so a third read fails.
  EXPECT_FALSE(st.ReadNext());
}

TEST(c_WzDbReader, AllValuesAndTableDefinition)
{
  c_Fixture f;
  c_TestStatement st(&f.connection, c_WzDbStatement::e_Select, nullptr);
  FillEveryKind(st);
  ASSERT_TRUE(st.ReadNext());
  c_WzDbNameValueCollection values;
  // The count returned equals the column count, 8. Unlike GetWzDbValue, this leaves the column
  // with type 7 null.
  EXPECT_EQ(8, st.GetAllValues(values));
  ASSERT_EQ(8, values.GetCount());
  EXPECT_STREQ("id", values.GetName(0));
  EXPECT_EQ(42, values.GetValue(0)->GetInt64());
  EXPECT_STREQ("Zürich", values.GetValue(1)->GetStringU8());
  EXPECT_TRUE(values.GetValue(7)->IsNull());  // unknown declared type stays null

  c_WzDbClassDefinition def;
  // One property is made per column, with the column's declared type.
  EXPECT_EQ(8, st.GetTableDefintion(def));
  ASSERT_EQ(8, def.GetProperties()->GetCount());
  const c_WzDbProperty* geom = def.FindProperty("geom");
  ASSERT_NE(nullptr, geom);
  EXPECT_EQ(c_WzDbValue::e_Geometry, geom->GetValueType());
  EXPECT_EQ(15, geom->GetAllowedSpecificGeomTypes());
  EXPECT_EQ(c_WzDbValue::e_Double, def.FindProperty("size")->GetValueType());

  // The index maps each property to a reader column. Here the definition came from this same
  // reader, so entry 6 maps to column 6 and to the "geom" property.
  c_WzDbReader_PropIndex index;
  index.Set(&st, def.GetProperties());
  ASSERT_EQ(8, index.GetCount());
  EXPECT_EQ(6, index.Get(6)->m_ReaderIndex);
  EXPECT_EQ(geom, index.Get(6)->m_Property);
}

TEST(c_WzDbReader, ColumnBuffersAreKeptPerColumn)
{
  c_Fixture f;
  c_TestStatement st(&f.connection, c_WzDbStatement::e_Select, nullptr);
  // A buffer is made on the first request for a column number and returned again for the same
  // number. This works before any column exists and even for a negative number. A new buffer has a
  // null geometry and a date-time that is neither date, time nor date-time.
  c_ColumnBuffer* b3 = st.GetColumnBuff(3);
  c_ColumnBuffer* b0 = st.GetColumnBuff(0);
  EXPECT_EQ(b3, st.GetColumnBuff(3));
  EXPECT_EQ(b0, st.GetColumnBuff(0));
  EXPECT_NE(b0, b3);
  EXPECT_EQ(3, b3->m_Column);
  EXPECT_TRUE(b3->m_Geometry.IsNull());
  EXPECT_FALSE(b3->m_DateTime.IsDate() || b3->m_DateTime.IsTime() || b3->m_DateTime.IsDateTime());
  c_ColumnBuffer* odd = st.GetColumnBuff(-2);
  EXPECT_EQ(odd, st.GetColumnBuff(-2));
  EXPECT_EQ(-2, odd->m_Column);

  FillEveryKind(st);
  ASSERT_TRUE(st.ReadNext());
  // The text pointer comes from the column's buffer, so a second call returns the same pointer
  // with its content rewritten. Text from an earlier call is not kept separately.
  const char* first = st.GetStringU8(1);
  EXPECT_EQ(first, st.GetStringU8(1));  // the same buffer, overwritten
}

TEST(c_WzDbStatementScope, FinalisesAndDeletes)
{
  c_Fixture f;
  wztest::s_StatementLog& log = f.connection.statementLog;
  {
    c_WzDbStatementScope scope(f.connection.CreateStatement_Select("t"));
    c_WzDbStatement* same = scope.f();
    // Assigning the pointer the scope already holds does nothing. Assigning another finalises and
    // deletes the old statement, and leaving the scope does the same to the current one.
    scope = same;
    EXPECT_EQ(0, log.deleted);
    scope = f.connection.CreateStatement_Select("t");
    EXPECT_EQ(1, log.deleted);
    EXPECT_EQ(1, log.finalized);
  }
  EXPECT_EQ(2, log.deleted);
  EXPECT_EQ(2, log.finalized);
  {
    // A reader scope closes the reader on exit and deletes it too, raising deleted from 2 to 3.
    c_WzDbReaderScope reader(f.connection.CreateStatement_Select("t"));
    c_WzDbReader* same = reader.f();
    reader = same;
    EXPECT_EQ(0, log.closedReaders);
  }
  EXPECT_EQ(1, log.closedReaders);
  EXPECT_EQ(3, log.deleted);
}

TEST(c_WzDbConnection, ShortcutsConfigurePrepareAndRelease)
{
  c_Fixture f;
  wztest::s_StatementLog& log = f.connection.statementLog;
  c_WzDbBindPropertyVector columns, filter;
  {
    // Each PrepareStatement shortcut creates the statement, applies its arguments and prepares it
    // before handing it to the scope.
    c_WzDbStatementScope st(f.connection.PrepareStatement_Select_FilterSql("t", "a = 1"));
    EXPECT_EQ("a = 1", st->GetFilter_Sql());
    EXPECT_EQ(1, log.prepared);
  }
  {
    c_WzDbStatementScope st(f.connection.PrepareStatement_Update("t", &columns, &filter));
    EXPECT_EQ(&columns, st->GetBinds_Column());
    EXPECT_EQ(&filter, st->GetBinds_Filter());
  }
  {
    // A null filter text is stored as an empty string.
    c_WzDbStatementScope st(f.connection.PrepareStatement_Update_SqlFilter("t", &columns, nullptr));
    EXPECT_EQ("", st->GetFilter_Sql());
    EXPECT_EQ(c_WzDbStatement::e_Update, st->GetStatementType());
  }
  {
    c_WzDbStatementScope st(f.connection.PrepareStatement_Delete_SqlFilter("t", "x"));
    EXPECT_EQ(c_WzDbStatement::e_Delete, st->GetStatementType());
  }
  {
    c_WzDbStatementScope st(f.connection.PrepareStatement_SQL(std::string("select 2")));
    EXPECT_EQ("select 2", st->GetSql());
  }
  // Each Execute shortcut creates, runs and releases its own statement. The five calls add five
  // deletions, and every deleted statement was also finalised.
  const int deleted = log.deleted;
  EXPECT_EQ(e_Done, f.connection.Execute_Insert("t", columns));
  EXPECT_EQ(1, log.executedNonQuery);
  EXPECT_EQ(e_Done, f.connection.Execute_Update("t", columns, filter));
  EXPECT_EQ(e_Done, f.connection.Execute_Update_SqlFilter("t", columns, "a"));
  EXPECT_EQ(e_Done, f.connection.Execute_Delete("t", filter));
  EXPECT_EQ(e_Done, f.connection.Execute_Delete_SqlFilter("t", "a"));
  EXPECT_EQ(deleted + 5, log.deleted);
  EXPECT_EQ(log.deleted, log.finalized);
}

TEST(c_WzDbConnection, ShortcutsReleaseTheStatementWhenItThrows)
{
  c_Fixture f;
  wztest::s_StatementLog& log = f.connection.statementLog;
  c_WzDbBindPropertyVector columns;
  // The configure hook runs on each statement the connection creates. Whether preparing or
  // executing throws, the shortcut lets the std::runtime_error through and still finalises and
  // deletes the statement: three calls give three of each.
  f.connection.configure = [](c_TestStatement& st) { st.throwOnPrepare = true; };
  EXPECT_THROW(f.connection.PrepareStatement_Insert("t", &columns), std::runtime_error);
  EXPECT_THROW(f.connection.Execute_Insert("t", columns), std::runtime_error);
  f.connection.configure = [](c_TestStatement& st) { st.throwOnExecute = true; };
  EXPECT_THROW(f.connection.Execute_Delete_SqlFilter("t", "a"), std::runtime_error);
  EXPECT_EQ(3, log.deleted);
  EXPECT_EQ(3, log.finalized);
  // A failed (not throwing) preparation still hands the statement out.
  f.connection.configure = [](c_TestStatement& st) { st.prepareResult = false; };
  c_WzDbStatementScope st(f.connection.PrepareStatement_SQL("x"));
  EXPECT_NE(nullptr, st.f());
}

TEST(c_WzDbConnection, KeepsTheLastFailureUntilCleared)
{
  c_Fixture f;
  EXPECT_EQ(0, f.connection.GetLastErrCode());
  EXPECT_STREQ("", f.connection.GetLastErrMessage());
  f.connection.Fail(3, "cannot open roads.shp");
  // A later failure replaces the earlier code and message; Forget resets them to 0 and "".
  f.connection.Fail(7, "roads.dbf: header longer than the file");
  EXPECT_EQ(7, f.connection.GetLastErrCode());
  EXPECT_STREQ("roads.dbf: header longer than the file", f.connection.GetLastErrMessage());
  f.connection.Forget();
  EXPECT_EQ(0, f.connection.GetLastErrCode());
  EXPECT_STREQ("", f.connection.GetLastErrMessage());
}

TEST(c_WzDbConnection, CreateIndexNamesTheIndex)
{
  c_Fixture f;
  c_WzDbClassDefinition def;
  def.SetName("roads");
  def.AddPropDefintion(new c_WzDbProperty("id", c_WzDbValue::e_Int64, 0, 0), false);
  // The generated name joins the table name, the lower-cased column and "_indx": table "roads"
  // with column "ID" gives "roads_id_indx". A null or empty name uses the generated one, and a
  // given name is used as is.
  EXPECT_TRUE(f.connection.CreateIndex(&def, "ID", nullptr, true));
  EXPECT_EQ("roads_id_indx", f.connection.m_LastIndexName);
  ASSERT_NE(nullptr, f.connection.m_LastIndexColumns);
  EXPECT_TRUE(f.connection.m_LastIndexUnique);
  EXPECT_TRUE(f.connection.CreateIndex(&def, "id", "", false));
  EXPECT_EQ("roads_id_indx", f.connection.m_LastIndexName);
  EXPECT_TRUE(f.connection.CreateIndex(&def, "id", "by_id", false));
  EXPECT_EQ("by_id", f.connection.m_LastIndexName);
  f.connection.m_LastIndexName.clear();
  // A missing column, a null definition or a null column returns false and leaves the recorded
  // name empty.
  EXPECT_FALSE(f.connection.CreateIndex(&def, "missing", nullptr, false));
  EXPECT_FALSE(f.connection.CreateIndex(nullptr, "id", nullptr, false));
  EXPECT_FALSE(f.connection.CreateIndex(&def, nullptr, nullptr, false));
  EXPECT_EQ("", f.connection.m_LastIndexName);
}

TEST(c_WzDbTransactionScope, CommitsWhatItStillHolds)
{
  c_Fixture f;
  {
    // Without transaction support the scope holds null. Commit and Rollback both return true, and
    // nothing is counted.
    c_WzDbTransactionScope none(&f.connection, c_WzDbTransaction::e_LockDefault);
    EXPECT_EQ(nullptr, none.f());
    EXPECT_TRUE(none.Commit());
    EXPECT_TRUE(none.Rollback());
  }
  EXPECT_EQ(0, f.connection.commits + f.connection.rollbacks);

  // With support on, a scope left without Commit commits when it is destroyed.
  f.connection.transactions = true;
  { c_WzDbTransactionScope scope(&f.connection, c_WzDbTransaction::e_LockExclusive); }
  EXPECT_EQ(1, f.connection.commits);
  {
    c_WzDbTransactionScope scope(&f.connection, c_WzDbTransaction::e_LockDefault);
    // Rollback releases the held transaction, so the destructor does not commit it as well.
    EXPECT_TRUE(scope.Rollback());
    EXPECT_EQ(nullptr, scope.f());
  }
  EXPECT_EQ(1, f.connection.commits);
  EXPECT_EQ(1, f.connection.rollbacks);
  {
    c_WzDbTransactionScope scope;
    EXPECT_TRUE(scope.Start(&f.connection, c_WzDbTransaction::e_LockDefault));
    // Start on a scope that already holds a transaction commits that one first. Commits go from 1
    // to 2 here, and to 3 when the scope ends.
    EXPECT_TRUE(scope.Start(&f.connection, c_WzDbTransaction::e_LockDefault));  // commits the first
    EXPECT_EQ(2, f.connection.commits);
  }
  EXPECT_EQ(3, f.connection.commits);
  c_WzDbTransaction detached(&f.connection);
  EXPECT_TRUE(detached.Commit());
  EXPECT_TRUE(detached.Rollback());
  // With a null connection, both Commit and Rollback return false.
  c_WzDbTransaction orphan(nullptr);
  EXPECT_FALSE(orphan.Commit());
  EXPECT_FALSE(orphan.Rollback());
}

TEST(c_WzFastMutex, ExcludesOtherThreadsAndLetsTheOwnerIn)
{
  c_WzFastMutex mutex;
  c_WzRWlock rw;
  {
    c_WzFastMutexScopedLock lock(mutex);
    // The owner's extra tryLock succeeds and needs its own unlock, so the scoped lock still holds
    // the mutex afterwards.
    EXPECT_TRUE(mutex.tryLock());  // re-entrant
    mutex.unlock();
    c_WzRWlockScopedRead read(rw);
    bool otherMutex = true, otherRead = true;
    // The other thread fails both to take the mutex and to take a read lock, while this thread
    // holds the mutex and a read lock.
    std::thread([&] {
      otherMutex = mutex.tryLock();
      otherRead = rw.tryReadLock();  // readers do not share
    }).join();
    EXPECT_FALSE(otherMutex);
    EXPECT_FALSE(otherRead);
  }
  bool free = false;
  // Once the scope has released both locks, another thread can take the mutex and the write lock,
  // then releases them.
  std::thread([&] {
    free = mutex.tryLock() && rw.tryWriteLock();
    rw.unlockWrite();
    mutex.unlock();
  }).join();
  EXPECT_TRUE(free);
  // Taking the write lock again on this thread shows the other thread's unlockWrite left it free.
  c_WzRWlockScopedWrite write(rw);
}
