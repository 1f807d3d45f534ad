// c_SqliteStore: the embedded store of the table server, one SQLite database
// file (wzdb.sqlite, WAL mode) in the data folder.
//
// Layout: the catalog table wz_catalog holds each table's key, name, JSON
// definition and stamps. The rows of a table with key K live in t<K>, its
// columns named c0, c1, ... by position (client names never reach SQL),
// with a hidden integer row key unless the table's generated key plays that
// part. A geometry column cN is stored as FGF bytes with its exact bounding
// box in cN_x0, cN_x1, cN_y0, cN_y1, and the box is indexed in the R*Tree
// t<K>_r<N>, kept in step by triggers. Date-times are stored as texts that
// sort in time order (DateTimeText.h).
//
// Readers run on pooled connections inside a read snapshot; writers are
// serialised and each write request is one IMMEDIATE transaction that also
// raises the table's stamps. Committed pages move from the log into the
// file on a thread of their own (c_SqliteCheckpointer).
#pragma once

#include "SqliteCheckpointer.h"
#include "SqliteConnection.h"
#include "TableStore.h"

#include <map>
#include <mutex>
#include <shared_mutex>

namespace WzServe
{
class c_SqliteStore : public c_TableStore
{
public:
  // Opens (creating) `folder`/wzdb.sqlite; `folder` is created when missing.
  // Throws c_RequestError(503) when the store cannot be opened or was
  // written by a newer layout.
  explicit c_SqliteStore(const std::string& folder);
  ~c_SqliteStore() override;

  std::vector<std::string> ListTables() override;
  std::shared_ptr<const s_StoredTable> FindTable(const std::string& name) override;
  s_TableStamps GetStamps(const s_StoredTable& table) override;
  s_TableStamps CreateTable(const c_TableDef& def) override;
  s_TableStamps CreateAndFill(const c_TableDef& def,
                              const std::function<bool(s_RowBatch&)>& next) override;
  bool DropTable(const std::string& name) override;
  std::unique_ptr<c_RowCursor> OpenQuery(const s_StoredTable& table, s_Query& query) override;
  s_TableStamps Insert(const s_StoredTable& table, const s_RowBatch& rows,
                       std::vector<int64_t>& keys) override;
  s_WriteResult Update(const s_StoredTable& table, const s_RowBatch& values,
                       const s_Where& where) override;
  s_WriteResult Delete(const s_StoredTable& table, const s_Where& where) override;

  // The database file.
  const std::string& GetPath() const { return m_Path; }

private:
  void LoadCatalog();
  // Creates the table's SQL objects and catalog row inside the open write
  // transaction; returns the new key.
  int64_t CreateInTransaction(c_SqliteConnection& db, const c_TableDef& def, int64_t now);
  // Inserts rows inside the open write transaction.
  void InsertInTransaction(c_SqliteConnection& db, const s_StoredTable& table,
                           const s_RowBatch& rows, std::vector<int64_t>* keys);
  // Raises the stamps inside the open write transaction (404 when the table
  // is gone) and returns them.
  s_TableStamps RaiseStamps(c_SqliteConnection& db, const s_StoredTable& table);
  // Checks inside a transaction that the table still exists; 404 if not.
  void CheckExists(c_SqliteConnection& db, const s_StoredTable& table);
  void Publish(const std::shared_ptr<const s_StoredTable>& table);

  std::string m_Path;
  c_SqlitePool m_Pool;
  // One writer at a time; SQLite's own lock would make the others spin.
  std::mutex m_WriteMutex;
  std::shared_mutex m_CatalogMutex;
  std::map<std::string, std::shared_ptr<const s_StoredTable>> m_Catalog;
  std::unique_ptr<c_SqliteCheckpointer> m_Checkpointer;
};
}  // namespace WzServe
