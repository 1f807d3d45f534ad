// Queries of the SQLite store: the SQL of a query and the cursor that steps
// through its rows inside a read snapshot, encoding each straight from the
// statement into the row stream.
#include "SqliteStore.h"

#include "DateTimeText.h"
#include "RequestError.h"
#include "SqliteSql.h"

#include <wzdb/geometry/c_WzDbGeometry.h>

namespace WzServe
{
namespace
{
// Holds a pooled connection, a read transaction and a cached statement while a query's rows are
// read: Next steps the statement, applying the exact geometry test when one was set, and WriteRow
// encodes the current row into the stream.
class c_SqliteCursor : public c_RowCursor
{
public:
  c_SqliteCursor(std::unique_ptr<c_SqliteLease> lease, const c_TableDef& def,
                 const std::vector<int>& columns)
      : m_Lease(std::move(lease))
  {
    // The declared type of each selected column, in the statement's column order, which decides
    // how WriteRow encodes that column.
    for (int c : columns)
      m_Types.push_back(def.columns[c].type);
  }

  ~c_SqliteCursor() override
  {
    // The statement stays in the connection's cache, so it is reset and unbound for the next user.
    if (m_Stmt)
    {
      sqlite3_reset(m_Stmt);
      sqlite3_clear_bindings(m_Stmt);
    }
    // The read snapshot ends before the connection goes back.
    m_Transaction.reset();
    m_Lease.reset();
  }

  // Runs in the snapshot: the stamps, then the statement.
  void Open(const s_StoredTable& table, const s_InSelect* inSelect, const std::string& sql,
            std::vector<s_Value> binds)
  {
    c_SqliteConnection& db = **m_Lease;
    // A plain BEGIN: the data epoch and the rows are read in one snapshot, so the stamp matches
    // the rows sent.
    m_Transaction = std::make_unique<c_SqliteTransaction>(db, false);
    {
      c_SqliteStatementScope st(db.Prepare("SELECT data_epoch FROM wz_catalog WHERE id = ?"));
      sqlite3_bind_int64(*st, 1, table.key);
      int rc = sqlite3_step(*st);
      // No catalog row means the table was dropped before this snapshot.
      if (rc == SQLITE_DONE)
        throw c_RequestError(404, "no table \"" + table.def.name + "\"");
      if (rc != SQLITE_ROW)
        ThrowSqliteError(db.Handle(), rc, "query");
      m_DataEpoch = sqlite3_column_int64(*st, 0);
      if (inSelect)
      {
        // The same statement checks that the sub-select's table still exists in this snapshot; its
        // epoch is not kept.
        sqlite3_reset(*st);
        sqlite3_bind_int64(*st, 1, inSelect->table->key);
        if (sqlite3_step(*st) != SQLITE_ROW)
          throw c_RequestError(404, "no table \"" + inSelect->table->def.name + "\"");
      }
    }
    m_Binds = std::move(binds);
    m_Stmt = db.Prepare(sql);
    BindValues(m_Stmt, m_Binds);
  }

  // Rows must also intersect `geometry` (exactly); the geometry column is the
  // statement's column `index`; offset and limit are applied here then.
  bool SetExactTest(const std::string& geometry, int index, int64_t offset, int64_t limit)
  {
    c_WzDbGeometry value;
    value.SetFgf(geometry.data(), static_cast<int>(geometry.size()));
    // If the geometry cannot be prepared, false goes back and OpenQuery answers 400.
    m_Prepared = std::make_unique<c_WzDbGeometry_Prepared>();
    if (!m_Prepared->Prepare(value))
      return false;
    m_GeometryIndex = index;
    // A negative offset counts as 0; a limit of -1 never reaches 0 in Next, so it means no limit.
    m_Skip = offset > 0 ? offset : 0;
    m_Left = limit;
    return true;
  }

  int64_t GetDataEpochTime() const override { return m_DataEpoch; }

  bool Next() override
  {
    for (;;)
    {
      // m_Left is 0 only once an exact test's limit is used up (or the limit was 0); without an
      // exact test it stays -1 and SQL's LIMIT applies.
      if (m_Left == 0)
        return false;
      int rc = sqlite3_step(m_Stmt);
      if (rc == SQLITE_DONE)
        return false;
      if (rc != SQLITE_ROW)
        ThrowSqliteError((**m_Lease).Handle(), rc, "query");
      // Without an exact test every row the SQL returns is a result.
      if (!m_Prepared)
        return true;
      const void* fgf = sqlite3_column_blob(m_Stmt, m_GeometryIndex);
      const int size = sqlite3_column_bytes(m_Stmt, m_GeometryIndex);
      // The SQL only checks the bounding box; a null geometry or one that misses the exact shape
      // is skipped and does not count for offset or limit.
      if (!fgf || !m_Prepared->Intersect(fgf, size))
        continue;
      // With offset 1 and limit 2, the first intersecting row is skipped, the next two are
      // returned, and the third call stops on m_Left 0.
      if (m_Skip > 0)
      {
        --m_Skip;
        continue;
      }
      if (m_Left > 0)
        --m_Left;
      return true;
    }
  }

  void WriteRow(c_RowStreamWriter& writer) override
  {
    writer.BeginRow();
    for (size_t i = 0; i < m_Types.size(); ++i)
    {
      const int index = static_cast<int>(i);
      // An SQL null becomes a null bit whatever the column's declared type.
      if (sqlite3_column_type(m_Stmt, index) == SQLITE_NULL)
      {
        writer.PutNull();
        continue;
      }
      switch (m_Types[i])
      {
      case e_TypeInt64:
        writer.PutInt64(sqlite3_column_int64(m_Stmt, index));
        break;
      case e_TypeDouble:
        writer.PutDouble(sqlite3_column_double(m_Stmt, index));
        break;
      case e_TypeTextU16:
      case e_TypeTextU8:
      {
        const unsigned char* text = sqlite3_column_text(m_Stmt, index);
        writer.PutBytes(text, static_cast<size_t>(sqlite3_column_bytes(m_Stmt, index)));
        break;
      }
      case e_TypeDateTime:
      {
        // Date-times are read back from text; text that does not parse goes out as null.
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(m_Stmt, index));
        s_DateTime value;
        if (text && ParseDateTimeText(
                        std::string_view(text, sqlite3_column_bytes(m_Stmt, index)), value))
          writer.PutDateTime(value);
        else
          writer.PutNull();
        break;
      }
      // Blob and geometry columns, and any other code, go out as their raw bytes.
      default:
      {
        const void* bytes = sqlite3_column_blob(m_Stmt, index);
        writer.PutBytes(bytes, static_cast<size_t>(sqlite3_column_bytes(m_Stmt, index)));
        break;
      }
      }
    }
    writer.EndRow();
  }

private:
  std::unique_ptr<c_SqliteLease> m_Lease;
  std::unique_ptr<c_SqliteTransaction> m_Transaction;
  sqlite3_stmt* m_Stmt = nullptr;
  std::vector<s_Value> m_Binds;
  std::vector<int> m_Types;
  int64_t m_DataEpoch = 0;
  std::unique_ptr<c_WzDbGeometry_Prepared> m_Prepared;
  int m_GeometryIndex = -1;
  int64_t m_Skip = 0;
  int64_t m_Left = -1;
};
}  // namespace

// Builds one SELECT for the query, with its binds in placeholder order, then hands it to a cursor
// on a pooled connection.
std::unique_ptr<c_RowCursor> c_SqliteStore::OpenQuery(const s_StoredTable& table, s_Query& query)
{
  const c_TableDef& def = table.def;
  // An empty column list means every column, and the caller's query is filled in with them.
  if (query.columns.empty())
    for (size_t i = 0; i < def.columns.size(); ++i)
      query.columns.push_back(static_cast<int>(i));
  if ((query.where.hasEnvelope || query.hasGeometry) && def.defaultGeometry < 0)
    ThrowBadRequest("the table has no geometry column for an envelope or geometry");

  std::vector<s_Value> binds;
  std::string sql = "SELECT ";
  for (size_t k = 0; k < query.columns.size(); ++k)
    sql += (k ? ", " : "") + SqlColumn("a", query.columns[k]);
  // The geometry for the exact test is an extra column after the requested ones: with 3 columns it
  // is index 3, and WriteRow, which encodes only the requested columns, never sends it.
  const int geometryIndex = static_cast<int>(query.columns.size());
  if (query.hasGeometry)
    sql += ", " + SqlColumn("a", def.defaultGeometry);
  sql += " FROM " + SqlTable(table.key) + " AS a";

  // Conditions are rendered in the order their binds are pushed, so the binds line up with the
  // placeholders in the SQL text.
  std::vector<std::string> conditions;
  {
    std::string where;
    if (query.where.filter)
    {
      RenderFilter(*query.where.filter, "a", where, binds);
      conditions.push_back(where);
      where.clear();
    }
    if (query.where.hasEnvelope)
    {
      RenderBoxCondition(table.key, def.defaultGeometry, "a", query.where.envelope, where, binds);
      conditions.push_back(where);
      where.clear();
    }
    if (query.hasGeometry)
    {
      if (!query.geometryBox.set)
        where = "0";  // an empty geometry meets nothing
      else
        RenderBoxCondition(table.key, def.defaultGeometry, "a", query.geometryBox, where, binds);
      conditions.push_back(where);
      where.clear();
    }
    // For example: a.<column> IN (SELECT b.<tableColumn> FROM <table> AS b WHERE <filter> AND
    // <box>).
    if (const s_InSelect* in = query.inSelect.get())
    {
      where = SqlColumn("a", in->column) + " IN (SELECT " + SqlColumn("b", in->tableColumn) +
              " FROM " + SqlTable(in->table->key) + " AS b";
      std::string inner;
      if (in->filter)
        RenderFilter(*in->filter, "b", inner, binds);
      if (in->hasEnvelope)
      {
        if (!inner.empty())
          inner += " AND ";
        RenderBoxCondition(in->table->key, in->geomColumn, "b", in->envelope, inner, binds);
      }
      if (!inner.empty())
        where += " WHERE " + inner;
      where += ")";
      conditions.push_back(where);
    }
  }
  for (size_t k = 0; k < conditions.size(); ++k)
    sql += (k ? " AND " : " WHERE ") + conditions[k];

  // Paging needs a fixed order, so an ORDER BY is added even when none was asked for.
  const bool paged = query.limit >= 0 || query.offset > 0;
  if (!query.orderBy.empty() || paged)
  {
    sql += " ORDER BY ";
    for (const s_OrderKey& key : query.orderBy)
      sql += SqlColumn("a", key.column) + (key.descending ? " DESC, " : ", ");
    // Rows of equal keys keep the table's own order, so pages never overlap.
    sql += "a.rowid";
  }
  // With an exact geometry test, some box matches are dropped later, so LIMIT and OFFSET here
  // would count the wrong rows; the cursor counts them instead.
  if (paged && !query.hasGeometry)
  {
    sql += " LIMIT ? OFFSET ?";
    s_Value limit, offset;
    limit.kind = offset.kind = s_Value::e_Int64;
    // SQLite reads LIMIT -1 as no limit.
    limit.i = query.limit >= 0 ? query.limit : -1;
    offset.i = query.offset > 0 ? query.offset : 0;
    binds.push_back(limit);
    binds.push_back(offset);
  }

  auto cursor = std::make_unique<c_SqliteCursor>(m_Pool.Acquire(), def, query.columns);
  // The exact test is set up before Open, so a geometry that cannot be prepared fails before any
  // transaction starts.
  if (query.hasGeometry &&
      !cursor->SetExactTest(query.geometry, geometryIndex, query.offset, query.limit))
    ThrowBadRequest("geometry: the intersection geometry cannot be prepared");
  cursor->Open(table, query.inSelect.get(), sql, std::move(binds));
  return cursor;
}
}  // namespace WzServe
