// c_TableStore: what the table server needs from the place its tables live.
// The HTTP side parses and checks requests against table definitions; a
// store runs them: it turns bound filter trees into its own parameterised
// queries, keeps every write request in one transaction and raises the
// table's stamps with it. SQL dialect details stay inside the store that
// speaks it (c_SqliteStore first).
//
// Stores are shared by all request threads: every member may be called from
// any thread at any time. Errors are thrown as c_RequestError with the
// status to answer (404 unknown table, 409 conflict, 503 busy, 500).
#pragma once

#include "FeatureText.h"
#include "FilterTree.h"
#include "RowStream.h"
#include "ServerValue.h"
#include "TableDef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace WzServe
{
// A table as the store holds it: its definition and the store's own key,
// which is never given to another table (a table dropped and created again
// under the same name has a new key, so requests prepared against the old
// one fail instead of touching the new one).
struct s_StoredTable
{
  int64_t key = 0;
  c_TableDef def;
};

// Conditions of a query, update or delete, all bound to the table.
struct s_Where
{
  std::unique_ptr<c_FilterNode> filter;  // null: none
  bool hasEnvelope = false;              // the default geometry's box meets `envelope`
  s_Box envelope;
};

// "column IN (SELECT tableColumn FROM table WHERE ...)".
struct s_InSelect
{
  int column = -1;  // of the queried table
  std::shared_ptr<const s_StoredTable> table;
  int tableColumn = -1;
  std::unique_ptr<c_FilterNode> filter;  // bound to `table`; null: none
  int geomColumn = -1;                   // for the envelope; -1: none
  bool hasEnvelope = false;
  s_Box envelope;
};

struct s_Query
{
  std::vector<int> columns;  // the columns sent, table indexes
  s_Where where;
  bool hasGeometry = false;  // exact intersection with `geometry` (FGF)
  std::string geometry;
  s_Box geometryBox;
  std::vector<s_OrderKey> orderBy;
  int64_t limit = -1;  // negative: none
  int64_t offset = 0;
  std::unique_ptr<s_InSelect> inSelect;
};

struct s_WriteResult
{
  int64_t affected = 0;
  s_TableStamps stamps;
};

// The rows of a query, read as they are sent. A cursor holds store
// resources (a connection, a read snapshot) until it is destroyed; one
// thread uses it.
class c_RowCursor
{
public:
  virtual ~c_RowCursor() = default;
  // The table's data epoch time in the snapshot the rows come from.
  virtual int64_t GetDataEpochTime() const = 0;
  // Steps to the next row; false after the last.
  virtual bool Next() = 0;
  // Encodes the current row's columns (those of the query, in its order).
  virtual void WriteRow(c_RowStreamWriter& writer) = 0;
};

class c_TableStore
{
public:
  virtual ~c_TableStore() = default;

  // The names of all tables, sorted.
  virtual std::vector<std::string> ListTables() = 0;
  // The named table (exact name), or null.
  virtual std::shared_ptr<const s_StoredTable> FindTable(const std::string& name) = 0;
  // The table's current stamps; 404 when it is gone.
  virtual s_TableStamps GetStamps(const s_StoredTable& table) = 0;

  // Creates an empty table; 409 when the name is taken.
  virtual s_TableStamps CreateTable(const c_TableDef& def) = 0;
  // Creates a table and fills it with the batches `next` hands out (until it
  // returns false), all in one transaction; 409 when the name is taken.
  virtual s_TableStamps CreateAndFill(const c_TableDef& def,
                                      const std::function<bool(s_RowBatch&)>& next) = 0;
  // Drops a table with its rows; false when there is none of that name.
  virtual bool DropTable(const std::string& name) = 0;

  // Opens the rows of a query. Conditions that cannot be run are refused
  // here, before any row is read.
  virtual std::unique_ptr<c_RowCursor> OpenQuery(const s_StoredTable& table, s_Query& query) = 0;

  // Inserts the rows in one transaction. `keys` receives each row's
  // generated key when the table has one (the value given, or the one the
  // store chose). Returns the stamps after the write.
  virtual s_TableStamps Insert(const s_StoredTable& table, const s_RowBatch& rows,
                               std::vector<int64_t>& keys) = 0;
  // Sets the columns of `values` (one row) on every row that meets `where`.
  virtual s_WriteResult Update(const s_StoredTable& table, const s_RowBatch& values,
                               const s_Where& where) = 0;
  // Deletes every row that meets `where`.
  virtual s_WriteResult Delete(const s_StoredTable& table, const s_Where& where) = 0;
};
}  // namespace WzServe
