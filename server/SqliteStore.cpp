// The SQLite store: catalog, tables, writes.
#include "SqliteStore.h"

#include "RequestError.h"
#include "SqliteSql.h"

#include <chrono>
#include <filesystem>

namespace WzServe
{
namespace
{
// The layout this code writes; a store of a later layout is not opened.
const int kLayoutVersion = 1;

int64_t NowMs()
{
  using namespace std::chrono;
  // Milliseconds since the Unix epoch by the wall clock; the clock can step backwards, which
  // RaiseStamps allows for.
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The where clause of an update, delete or query over the table aliased
// "a"; empty when there is no condition.
std::string WhereSql(const s_StoredTable& table, const s_Where& where, std::vector<s_Value>& binds)
{
  // The filter text comes first and the envelope after, and binds grows in that same order, so it
  // matches the placeholders from left to right.
  std::string sql;
  if (where.filter)
    RenderFilter(*where.filter, "a", sql, binds);
  if (where.hasEnvelope)
  {
    // A negative defaultGeometry means the table has no geometry column to test the envelope
    // against.
    if (table.def.defaultGeometry < 0)
      ThrowBadRequest("envelope: the table has no geometry column");
    // RenderFilter parenthesises each condition, so a plain AND joins the two without regrouping.
    if (!sql.empty())
      sql += " AND ";
    RenderBoxCondition(table.key, table.def.defaultGeometry, "a", where.envelope, sql, binds);
  }
  return sql;
}

// Binds one cell for an insert or update; a geometry takes five
// parameters (bytes and box). Returns the next parameter index.
int BindCell(sqlite3_stmt* stmt, int index, int type, const s_Value& cell)
{
  // The bytes are bound first; a geometry's box follows as minX, maxX, minY, maxY, matching the
  // _x0, _x1, _y0, _y1 columns that AppendCellColumns writes. Starting at index 3, a geometry cell
  // fills 3 to 7 and returns 8.
  BindValue(stmt, index++, cell);
  if (type != e_TypeGeometry)
    return index;
  // A null or boxless cell binds NULL to all four box columns, so the insert trigger adds no
  // R*Tree entry and the update trigger removes the old entry without adding another.
  const bool box = cell.kind == s_Value::e_Geometry && cell.box.set;
  const double bounds[4] = {cell.box.minX, cell.box.maxX, cell.box.minY, cell.box.maxY};
  for (double b : bounds)
  {
    if (box)
      sqlite3_bind_double(stmt, index, b);
    else
      sqlite3_bind_null(stmt, index);
    ++index;
  }
  return index;
}

// "cN" or, for a geometry column, "cN, cN_x0, cN_x1, cN_y0, cN_y1" with
// `assign` " = ?" after each.
void AppendCellColumns(std::string& sql, int column, int type, const char* assign)
{
  // Insert column lists pass "" and update SET lists pass " = ?", giving "c2, c2_x0, ..." or "c2 =
  // ?, c2_x0 = ?, ...".
  sql += SqlColumn("", column);
  sql += assign;
  if (type == e_TypeGeometry)
    for (const char* suffix : {"_x0", "_x1", "_y0", "_y1"})
    {
      sql += ", ";
      sql += SqlColumn("", column, suffix);
      sql += assign;
    }
}

std::string CreateTableSql(int64_t key, const c_TableDef& def)
{
  const int generated = def.GeneratedKeyColumn();
  std::string sql = "CREATE TABLE " + SqlTable(key) + " (";
  // Without a generated key, rid aliases the rowid, which fixes the rowid values that the triggers
  // hand to the R*Tree as id; an unaliased rowid may be renumbered by VACUUM.
  if (generated < 0)
    sql += "rid INTEGER PRIMARY KEY, ";
  for (size_t i = 0; i < def.columns.size(); ++i)
  {
    const s_ColumnDef& c = def.columns[i];
    const int column = static_cast<int>(i);
    if (i)
      sql += ", ";
    sql += SqlColumn("", column) + " " + SqlColumnType(c.type);
    // The generated key column takes the rowid's place, so its value is the row's rowid, and
    // AUTOINCREMENT keeps deleted values from being handed out again.
    if (column == generated)
      sql += " PRIMARY KEY AUTOINCREMENT";
    else if (!c.nullable)
      sql += " NOT NULL";
    if (c.type == e_TypeGeometry)
      for (const char* suffix : {"_x0", "_x1", "_y0", "_y1"})
        sql += ", " + SqlColumn("", column, suffix) + " REAL";
  }
  // Identity columns get a uniqueness constraint only when no generated key already identifies
  // each row.
  if (generated < 0 && !def.identity.empty())
  {
    sql += ", UNIQUE (";
    for (size_t k = 0; k < def.identity.size(); ++k)
      sql += (k ? ", " : "") + SqlColumn("", def.identity[k]);
    sql += ")";
  }
  // STRICT makes SQLite reject a value that cannot be converted to the declared column type
  // instead of storing it as given.
  sql += ") STRICT;";

  // One R*Tree per geometry column, kept in step with the row's box.
  const std::string table = SqlTable(key);
  for (size_t i = 0; i < def.columns.size(); ++i)
  {
    if (def.columns[i].type != e_TypeGeometry)
      continue;
    const int column = static_cast<int>(i);
    const std::string rtree = SqlRtree(key, column);
    const std::string x0 = SqlColumn("", column, "_x0"), x1 = SqlColumn("", column, "_x1"),
                      y0 = SqlColumn("", column, "_y0"), y1 = SqlColumn("", column, "_y1");
    // A two-dimensional R*Tree whose id is the row's rowid.
    sql += "CREATE VIRTUAL TABLE " + rtree + " USING rtree(id, x0, x1, y0, y1);";
    // Rows without a box, where x0 is NULL, get no R*Tree entry.
    sql += "CREATE TRIGGER " + rtree + "_i AFTER INSERT ON " + table + " WHEN new." + x0 +
           " IS NOT NULL BEGIN INSERT INTO " + rtree + " VALUES (new.rowid, new." + x0 +
           ", new." + x1 + ", new." + y0 + ", new." + y1 + "); END;";
    // Fires when a box column changes or, with a generated key, when the key and so the rowid
    // changes; the old entry is removed by the old rowid and re-added under the new rowid only
    // while a box remains.
    sql += "CREATE TRIGGER " + rtree + "_u AFTER UPDATE OF " + x0 + ", " + x1 + ", " + y0 + ", " +
           y1 + (generated >= 0 ? ", " + SqlColumn("", generated) : std::string()) + " ON " +
           table + " BEGIN DELETE FROM " + rtree + " WHERE id = old.rowid; INSERT INTO " + rtree +
           " SELECT new.rowid, new." + x0 + ", new." + x1 + ", new." + y0 + ", new." + y1 +
           " WHERE new." + x0 + " IS NOT NULL; END;";
    // Keeps the R*Tree from holding the ids of deleted rows.
    sql += "CREATE TRIGGER " + rtree + "_d AFTER DELETE ON " + table + " BEGIN DELETE FROM " +
           rtree + " WHERE id = old.rowid; END;";
  }
  return sql;
}
}  // namespace

// m_Path is declared before m_Pool, so it is initialised first and the pool receives the finished
// path.
c_SqliteStore::c_SqliteStore(const std::string& folder)
    : m_Path(folder + "/wzdb.sqlite"), m_Pool(m_Path)
{
  std::error_code error;
  // The error_code overload reports failure instead of throwing; a folder that already exists is
  // not an error.
  std::filesystem::create_directories(folder, error);
  if (error)
    throw c_RequestError(503, "cannot create the data folder " + folder + ": " + error.message());
  std::unique_ptr<c_SqliteLease> db = m_Pool.Acquire();
  int layout = 0;
  {
    // user_version is 0 in a new database, so a new file takes the same path as a layout-0 store.
    c_SqliteStatementScope st((*db)->Prepare("PRAGMA user_version"));
    if (sqlite3_step(*st) == SQLITE_ROW)
      layout = sqlite3_column_int(*st, 0);
  }
  // Stores of layout kLayoutVersion or older are opened; the catalog is created if it is missing
  // and the layout number is written.
  if (layout > kLayoutVersion)
    throw c_RequestError(503, "the store " + m_Path + " was written by a later version (layout " +
                                  std::to_string(layout) + ")");
  (*db)->Exec("CREATE TABLE IF NOT EXISTS wz_catalog ("
              "id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, "
              "definition TEXT NOT NULL, data_epoch INTEGER NOT NULL, "
              "version INTEGER NOT NULL, version_epoch INTEGER NOT NULL) STRICT;"
              "PRAGMA user_version = " +
              std::to_string(kLayoutVersion));
  LoadCatalog();
  m_Checkpointer = std::make_unique<c_SqliteCheckpointer>(m_Path);
}

c_SqliteStore::~c_SqliteStore() = default;

void c_SqliteStore::LoadCatalog()
{
  std::unique_ptr<c_SqliteLease> db = m_Pool.Acquire();
  // The name column is not read: each table is filed under the name in its definition.
  c_SqliteStatementScope st((*db)->Prepare("SELECT id, name, definition FROM wz_catalog"));
  // The map is built without the lock and swapped in under it, so readers see either the old
  // catalog or the whole new one.
  std::map<std::string, std::shared_ptr<const s_StoredTable>> catalog;
  int rc;
  while ((rc = sqlite3_step(*st)) == SQLITE_ROW)
  {
    auto table = std::make_shared<s_StoredTable>();
    table->key = sqlite3_column_int64(*st, 0);
    const char* json = reinterpret_cast<const char*>(sqlite3_column_text(*st, 2));
    try
    {
      table->def = c_TableDef::FromJson(json ? json : "");
    }
    catch (const c_RequestError& e)
    {
      // A definition that fails to parse is the store's fault, not the request's, so the error is
      // recast as 503.
      throw c_RequestError(503, std::string("the store's catalog is damaged: ") + e.what());
    }
    catalog[table->def.name] = table;
  }
  // The loop ends on SQLITE_DONE once all rows are read; any other code is an error.
  if (rc != SQLITE_DONE)
    ThrowSqliteError((*db)->Handle(), rc, "catalog");
  std::unique_lock<std::shared_mutex> lock(m_CatalogMutex);
  m_Catalog.swap(catalog);
}

std::vector<std::string> c_SqliteStore::ListTables()
{
  // Names come out sorted, because std::map keeps its keys in order.
  std::shared_lock<std::shared_mutex> lock(m_CatalogMutex);
  std::vector<std::string> names;
  for (const auto& entry : m_Catalog)
    names.push_back(entry.first);
  return names;
}

std::shared_ptr<const s_StoredTable> c_SqliteStore::FindTable(const std::string& name)
{
  std::shared_lock<std::shared_mutex> lock(m_CatalogMutex);
  auto it = m_Catalog.find(name);
  // Returns nullptr for an unknown name; a returned pointer keeps its table description alive even
  // after DropTable removes the entry.
  return it == m_Catalog.end() ? nullptr : it->second;
}

void c_SqliteStore::Publish(const std::shared_ptr<const s_StoredTable>& table)
{
  std::unique_lock<std::shared_mutex> lock(m_CatalogMutex);
  // Adds the table, or replaces the entry of that name.
  m_Catalog[table->def.name] = table;
}

s_TableStamps c_SqliteStore::GetStamps(const s_StoredTable& table)
{
  std::unique_ptr<c_SqliteLease> db = m_Pool.Acquire();
  c_SqliteStatementScope st(
      (*db)->Prepare("SELECT data_epoch, version, version_epoch FROM wz_catalog WHERE id = ?"));
  sqlite3_bind_int64(*st, 1, table.key);
  int rc = sqlite3_step(*st);
  // No row means the table was dropped after the caller found it.
  if (rc == SQLITE_DONE)
    throw c_RequestError(404, "no table \"" + table.def.name + "\"");
  if (rc != SQLITE_ROW)
    ThrowSqliteError((*db)->Handle(), rc, "describe");
  s_TableStamps stamps;
  stamps.dataEpochTime = sqlite3_column_int64(*st, 0);
  stamps.version = sqlite3_column_int64(*st, 1);
  stamps.versionEpochTime = sqlite3_column_int64(*st, 2);
  return stamps;
}

void c_SqliteStore::CheckExists(c_SqliteConnection& db, const s_StoredTable& table)
{
  // Run inside the writer's transaction, this catches a table dropped between the caller's
  // FindTable and this write.
  c_SqliteStatementScope st(db.Prepare("SELECT 1 FROM wz_catalog WHERE id = ?"));
  sqlite3_bind_int64(*st, 1, table.key);
  int rc = sqlite3_step(*st);
  if (rc == SQLITE_DONE)
    throw c_RequestError(404, "no table \"" + table.def.name + "\"");
  if (rc != SQLITE_ROW)
    ThrowSqliteError(db.Handle(), rc, "catalog");
}

s_TableStamps c_SqliteStore::RaiseStamps(c_SqliteConnection& db, const s_StoredTable& table)
{
  // version grows by one per write, and the epochs take the max with now so they never move back
  // when the clock does: data_epoch 1000 stays 1000 with now 900 and becomes 1200 with now 1200.
  // ?1 is bound once and used twice.
  c_SqliteStatementScope st(db.Prepare(
      "UPDATE wz_catalog SET version = version + 1, data_epoch = max(data_epoch, ?1), "
      "version_epoch = max(version_epoch, ?1) WHERE id = ?2 "
      "RETURNING data_epoch, version, version_epoch"));
  sqlite3_bind_int64(*st, 1, NowMs());
  sqlite3_bind_int64(*st, 2, table.key);
  int rc = sqlite3_step(*st);
  // No row updated means the table is gone, hence 404.
  if (rc == SQLITE_DONE)
    throw c_RequestError(404, "no table \"" + table.def.name + "\"");
  if (rc != SQLITE_ROW)
    ThrowSqliteError(db.Handle(), rc, "stamps");
  s_TableStamps stamps;
  stamps.dataEpochTime = sqlite3_column_int64(*st, 0);
  stamps.version = sqlite3_column_int64(*st, 1);
  stamps.versionEpochTime = sqlite3_column_int64(*st, 2);
  // RETURNING hands its rows out before the update is complete: step on.
  rc = sqlite3_step(*st);
  if (rc != SQLITE_DONE)
    ThrowSqliteError(db.Handle(), rc, "stamps");
  return stamps;
}

int64_t c_SqliteStore::CreateInTransaction(c_SqliteConnection& db, const c_TableDef& def,
                                           int64_t now)
{
  std::string json;
  def.AppendJson(json, nullptr);
  int64_t key = 0;
  {
    c_SqliteStatementScope st(
        db.Prepare("INSERT INTO wz_catalog (name, definition, data_epoch, version, version_epoch) "
                   "VALUES (?, ?, ?, 1, ?)"));
    // SQLITE_STATIC suffices here, because def.name and json outlive the step inside this scope.
    sqlite3_bind_text64(*st, 1, def.name.data(), def.name.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_text64(*st, 2, json.data(), json.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int64(*st, 3, now);
    sqlite3_bind_int64(*st, 4, now);
    int rc = sqlite3_step(*st);
    // The catalog's UNIQUE name constraint reports, as 409, a name that was taken after the
    // caller's check.
    if (rc == SQLITE_CONSTRAINT_UNIQUE)
      throw c_RequestError(409, "a table named \"" + def.name + "\" exists");
    if (rc != SQLITE_DONE)
      ThrowSqliteError(db.Handle(), rc, "create");
    // The catalog id comes from AUTOINCREMENT and is never reused after a drop, so each new
    // table's key and SQL names are fresh.
    key = sqlite3_last_insert_rowid(db.Handle());
  }
  // The row table, R*Trees and triggers are created in the same transaction as the catalog row.
  db.Exec(CreateTableSql(key, def));
  return key;
}

s_TableStamps c_SqliteStore::CreateTable(const c_TableDef& def)
{
  // The fill callback reports no batch at once, so the table is created empty.
  return CreateAndFill(def, [](s_RowBatch&) { return false; });
}

s_TableStamps c_SqliteStore::CreateAndFill(const c_TableDef& def,
                                           const std::function<bool(s_RowBatch&)>& next)
{
  // The writer lock is held to the end, so no other create can come between this name check and
  // the insert; the check gives the 409 before any transaction starts.
  std::lock_guard<std::mutex> writer(m_WriteMutex);
  if (FindTable(def.name))
    throw c_RequestError(409, "a table named \"" + def.name + "\" exists");
  std::unique_ptr<c_SqliteLease> db = m_Pool.Acquire();
  c_SqliteTransaction transaction(**db, true);
  const int64_t now = NowMs();
  auto table = std::make_shared<s_StoredTable>();
  table->def = def;
  table->key = CreateInTransaction(**db, def, now);
  s_RowBatch batch;
  // next fills the batch and returns false when no rows remain; the batch is emptied after each
  // insert so each call starts afresh. No keys are collected.
  while (next(batch))
  {
    InsertInTransaction(**db, *table, batch, nullptr);
    batch.columns.clear();
    batch.cells.clear();
    batch.rowCount = 0;
  }
  // The table is published only after the commit, so FindTable never returns a table whose rows
  // are not yet committed.
  transaction.Commit();
  m_Checkpointer->Notify();
  Publish(table);
  // The stamps equal the catalog row just written; filling the table does not raise them.
  s_TableStamps stamps;
  stamps.dataEpochTime = now;
  stamps.version = 1;
  stamps.versionEpochTime = now;
  return stamps;
}

bool c_SqliteStore::DropTable(const std::string& name)
{
  std::lock_guard<std::mutex> writer(m_WriteMutex);
  std::shared_ptr<const s_StoredTable> table = FindTable(name);
  // An unknown name returns false rather than throwing.
  if (!table)
    return false;
  {
    std::unique_ptr<c_SqliteLease> db = m_Pool.Acquire();
    c_SqliteTransaction transaction(**db, true);
    // Triggers on t<K> go with the table itself, but each geometry column's R*Tree must be dropped
    // by name.
    std::string sql = "DROP TABLE " + SqlTable(table->key) + ";";
    for (size_t i = 0; i < table->def.columns.size(); ++i)
      if (table->def.columns[i].type == e_TypeGeometry)
        sql += "DROP TABLE " + SqlRtree(table->key, static_cast<int>(i)) + ";";
    // The key is an integer, so only digits enter the text.
    sql += "DELETE FROM wz_catalog WHERE id = " + std::to_string(table->key) + ";";
    (*db)->ClearCache();
    (*db)->Exec(sql);
    transaction.Commit();
  }
  {
    std::unique_lock<std::shared_mutex> lock(m_CatalogMutex);
    // The entry is removed only after the commit; callers still holding the old description get a
    // 404 from CheckExists on their next write.
    m_Catalog.erase(name);
  }
  // Every pooled connection drops its cached statements, some of which name the dropped tables.
  m_Pool.ClearCaches();
  return true;
}

void c_SqliteStore::InsertInTransaction(c_SqliteConnection& db, const s_StoredTable& table,
                                        const s_RowBatch& rows, std::vector<int64_t>* keys)
{
  const c_TableDef& def = table.def;
  std::string sql = "INSERT INTO " + SqlTable(table.key);
  // With no columns, each row is inserted with all defaults.
  if (rows.columns.empty())
  {
    sql += " DEFAULT VALUES";
  }
  else
  {
    std::string values;
    sql += " (";
    for (size_t k = 0; k < rows.columns.size(); ++k)
    {
      // rows.columns holds column positions in the definition, not indices into the batch.
      const int type = def.columns[rows.columns[k]].type;
      if (k)
        sql += ", ";
      AppendCellColumns(sql, rows.columns[k], type, "");
      // One placeholder per cell plus four per geometry, matching AppendCellColumns: columns {0,
      // 2}, with c2 a geometry, give "(c0, c2, c2_x0, c2_x1, c2_y0, c2_y1) VALUES (?, ?, ?, ?, ?,
      // ?)".
      values += k ? ", ?" : "?";
      if (type == e_TypeGeometry)
        values += ", ?, ?, ?, ?";
    }
    sql += ") VALUES (" + values + ")";
  }
  // The generated key aliases the rowid, so sqlite3_last_insert_rowid gives each new key; without
  // one, nothing is collected.
  const bool wantKeys = keys && def.GeneratedKeyColumn() >= 0;
  // Prepared once and reused for every row.
  c_SqliteStatementScope st(db.Prepare(sql));
  const size_t count = rows.RowCount();
  for (size_t row = 0; row < count; ++row)
  {
    int index = 1;
    for (size_t k = 0; k < rows.columns.size(); ++k)
      index = BindCell(*st, index, def.columns[rows.columns[k]].type, rows.Cell(row, k));
    int rc = sqlite3_step(*st);
    if (rc != SQLITE_DONE)
      ThrowSqliteError(db.Handle(), rc, "insert, row " + std::to_string(row + 1));
    if (wantKeys)
      keys->push_back(sqlite3_last_insert_rowid(db.Handle()));
    // The reset readies the statement for the next row, where every parameter is bound again.
    sqlite3_reset(*st);
  }
}

s_TableStamps c_SqliteStore::Insert(const s_StoredTable& table, const s_RowBatch& rows,
                                    std::vector<int64_t>& keys)
{
  std::lock_guard<std::mutex> writer(m_WriteMutex);
  std::unique_ptr<c_SqliteLease> db = m_Pool.Acquire();
  c_SqliteTransaction transaction(**db, true);
  // Existence is checked inside the transaction and under the writer lock, so no drop can come
  // between the check and the commit.
  CheckExists(**db, table);
  // keys is cleared first so it holds only this call's keys, in row order.
  keys.clear();
  InsertInTransaction(**db, table, rows, &keys);
  // The stamps rise in the same transaction as the rows, so both commit or neither does.
  s_TableStamps stamps = RaiseStamps(**db, table);
  transaction.Commit();
  m_Checkpointer->Notify();
  return stamps;
}

s_WriteResult c_SqliteStore::Update(const s_StoredTable& table, const s_RowBatch& values,
                                    const s_Where& where)
{
  // The SQL is built before the writer lock is taken, so a bad filter or envelope fails without
  // blocking other writers.
  std::vector<s_Value> binds;
  std::string condition = WhereSql(table, where, binds);
  std::string sql;
  // With no values, no statement runs, but the stamps are still raised.
  if (!values.columns.empty())
  {
    // The alias a matches the "a." names in the condition from WhereSql.
    sql = "UPDATE " + SqlTable(table.key) + " AS a SET ";
    for (size_t k = 0; k < values.columns.size(); ++k)
    {
      if (k)
        sql += ", ";
      AppendCellColumns(sql, values.columns[k], table.def.columns[values.columns[k]].type, " = ?");
    }
    if (!condition.empty())
      sql += " WHERE " + condition;
  }

  std::lock_guard<std::mutex> writer(m_WriteMutex);
  std::unique_ptr<c_SqliteLease> db = m_Pool.Acquire();
  c_SqliteTransaction transaction(**db, true);
  CheckExists(**db, table);
  s_WriteResult result;
  if (!sql.empty())
  {
    c_SqliteStatementScope st((*db)->Prepare(sql));
    int index = 1;
    for (size_t k = 0; k < values.columns.size(); ++k)
      index = BindCell(*st, index, table.def.columns[values.columns[k]].type, values.cells[k]);
    // The where binds continue from the index the SET part left off at.
    for (const s_Value& v : binds)
      BindValue(*st, index++, v);
    int rc = sqlite3_step(*st);
    if (rc != SQLITE_DONE)
      ThrowSqliteError((*db)->Handle(), rc, "update");
    // sqlite3_changes64 counts the rows changed by this statement only, not the R*Tree rows its
    // triggers touch.
    result.affected = sqlite3_changes64((*db)->Handle());
  }
  result.stamps = RaiseStamps(**db, table);
  transaction.Commit();
  m_Checkpointer->Notify();
  return result;
}

s_WriteResult c_SqliteStore::Delete(const s_StoredTable& table, const s_Where& where)
{
  std::vector<s_Value> binds;
  std::string condition = WhereSql(table, where, binds);
  // With no condition, every row is deleted, and the delete trigger clears their R*Tree entries.
  std::string sql = "DELETE FROM " + SqlTable(table.key) + " AS a";
  if (!condition.empty())
    sql += " WHERE " + condition;

  std::lock_guard<std::mutex> writer(m_WriteMutex);
  std::unique_ptr<c_SqliteLease> db = m_Pool.Acquire();
  c_SqliteTransaction transaction(**db, true);
  CheckExists(**db, table);
  s_WriteResult result;
  {
    c_SqliteStatementScope st((*db)->Prepare(sql));
    // There is no SET part here, so the where binds start at 1.
    BindValues(*st, binds);
    int rc = sqlite3_step(*st);
    if (rc != SQLITE_DONE)
      ThrowSqliteError((*db)->Handle(), rc, "delete");
    result.affected = sqlite3_changes64((*db)->Handle());
  }
  result.stamps = RaiseStamps(**db, table);
  transaction.Commit();
  m_Checkpointer->Notify();
  return result;
}
}  // namespace WzServe
