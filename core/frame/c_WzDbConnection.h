// c_WzDbConnection: an open link to one data store, made by a provider from
// connection keys. It creates statements for the store's tables, describes
// tables as class definitions and changes the schema. Providers derive from
// it and supply every pure operation.
//
// Ownership: statements from CreateStatement_* and PrepareStatement_* belong
// to the caller (finalise and delete them, e.g. with c_WzDbStatementScope);
// class definitions from DescribeWzDbClass and AddColumn belong to the
// connection (one per table name, the same object on later calls); a
// transaction from StartTransaction belongs to the caller. A connection is
// used by one thread at a time.
#pragma once

#include <wzdb/frame/c_WzDbTransaction.h>
#include <wzdb/frame/c_WzKeyValue.h>
#include <wzdb/frame/e_ExecuteResult.h>
#include <wzdb/platform/WzExport.h>

#include <string>

class c_WzDbStatement;
class c_WzDbConnPool;
class c_WzDbBindPropertyVector;
class c_WzDbClassDefinition;
class c_WzDbProperty;
class c_wzdbPropVector;

class WZDB_API c_WzDbConnection
{
public:
  // `pool` is null for a connection made by a provider directly; a pool
  // sets itself when it adopts the connection.
  c_WzDbConnection(const c_WzKeyValue& keys, const c_WzDbConnPool* pool);
  virtual ~c_WzDbConnection();
  c_WzDbConnection(const c_WzDbConnection&) = delete;
  c_WzDbConnection& operator=(const c_WzDbConnection&) = delete;

  // Transactions: null / false when the provider has none.
  virtual c_WzDbTransaction* StartTransaction(c_WzDbTransaction::e_Lock lock) const;
  virtual bool CommitTransaction(c_WzDbTransaction* transaction) const;
  virtual bool RollabckTransaction(c_WzDbTransaction* transaction) const;

  // New, unprepared statements on a table (or a free SQL text); the caller
  // owns them. Null when the provider cannot make one.
  virtual c_WzDbStatement* CreateStatement_Select(const char* table) const = 0;
  virtual c_WzDbStatement* CreateStatement_Insert(const char* table) const = 0;
  virtual c_WzDbStatement* CreateStatement_Update(const char* table) const = 0;
  virtual c_WzDbStatement* CreateStatement_Delete(const char* table) const = 0;
  virtual c_WzDbStatement* CreateStatement_Sql(const char* sql) const = 0;

  // Shortcuts: create the statement, configure it (a null filter text clears
  // the filter; the bind vectors are used in place and must outlive the
  // statement), Prepare() and return it without looking at the result of
  // Prepare (a failed preparation shows when executing). Null when the
  // statement cannot be created.
  virtual c_WzDbStatement* PrepareStatement_Select_FilterSql(const char* table,
                                                             const char* filterSql) const;
  virtual c_WzDbStatement* PrepareStatement_Insert(const char* table,
                                                   const c_WzDbBindPropertyVector* columns) const;
  virtual c_WzDbStatement* PrepareStatement_Update(const char* table,
                                                   const c_WzDbBindPropertyVector* columns,
                                                   const c_WzDbBindPropertyVector* filter) const;
  virtual c_WzDbStatement* PrepareStatement_Update_SqlFilter(
      const char* table, const c_WzDbBindPropertyVector* columns, const char* filterSql) const;
  virtual c_WzDbStatement* PrepareStatement_Delete(const char* table,
                                                   const c_WzDbBindPropertyVector* filter) const;
  virtual c_WzDbStatement* PrepareStatement_Delete_SqlFilter(const char* table,
                                                             const char* filterSql) const;
  virtual c_WzDbStatement* PrepareStatement_SQL(const char* sql) const;
  virtual c_WzDbStatement* PrepareStatement_SQL(const std::string& sql) const;

  // Shortcuts that prepare, execute, finalise and delete a statement and
  // return the execution result (e_Error when no statement could be made).
  // The statement is released also when preparing or executing throws.
  virtual e_ExecuteResult Execute_Insert(const char* table,
                                         const c_WzDbBindPropertyVector& columns) const;
  virtual e_ExecuteResult Execute_Update(const char* table,
                                         const c_WzDbBindPropertyVector& columns,
                                         const c_WzDbBindPropertyVector& filter) const;
  virtual e_ExecuteResult Execute_Update_SqlFilter(const char* table,
                                                   const c_WzDbBindPropertyVector& columns,
                                                   const char* filterSql) const;
  virtual e_ExecuteResult Execute_Delete(const char* table,
                                         const c_WzDbBindPropertyVector& filter) const;
  virtual e_ExecuteResult Execute_Delete_SqlFilter(const char* table, const char* filterSql) const;

  // Schema.
  virtual bool IsTableExists(const std::string& table) const = 0;
  // Creates the table described by `def`.
  virtual bool CreateTable(c_WzDbClassDefinition& def) const = 0;
  virtual bool DeleteTable(const char* table) const = 0;
  // Adds a column; the table's definition afterwards (owned by the
  // connection), or null.
  virtual const c_WzDbClassDefinition* AddColumn(const char* table, c_WzDbProperty* prop) const = 0;
  virtual e_ExecuteResult Execute_Sequence_NextVal(const char* sequence, long long& value) const = 0;
  // The table's definition, owned by the connection, or null.
  virtual const c_WzDbClassDefinition* DescribeWzDbClass(const char* table) const = 0;
  virtual bool CheckMissingRtreeTriggers() const = 0;
  virtual bool CreateSpatialIndex(const c_WzDbClassDefinition* def,
                                  const c_WzDbProperty* prop) const = 0;
  virtual bool DropSpatialIndex(const c_WzDbClassDefinition* def,
                                const c_WzDbProperty* prop) const = 0;
  virtual bool IsSpatialIndex(const c_WzDbClassDefinition* def,
                              const c_WzDbProperty* prop) const = 0;
  virtual bool RebuildSpatialIndex(const c_WzDbClassDefinition* def,
                                   const c_WzDbProperty* prop) const = 0;
  virtual bool PopulateSpatialIndex(const c_WzDbClassDefinition* def, const c_WzDbProperty* prop,
                                    const char* text) const = 0;
  // SQL texts of a spatial index; false: no provider of this library has them.
  virtual bool SqlSpatialIndex(const c_WzDbClassDefinition* def, const c_WzDbProperty* prop,
                               std::string& out1, std::string& out2) const;
  virtual bool SqlSpatialIndex2(const c_WzDbClassDefinition* def, const std::string& text1,
                                const std::string& text2, const c_WzDbProperty* prop,
                                std::string& out1, std::string& out2) const;
  virtual bool CreateIndex(const c_WzDbClassDefinition* def, const c_wzdbPropVector* columns,
                           const std::string& indexName, bool unique) const = 0;
  virtual bool IsIndex(const c_WzDbClassDefinition* def, const std::string& indexName) const = 0;
  virtual bool DropIndex(const c_WzDbClassDefinition* def, const std::string& indexName) const = 0;
  // Number of features (rows) of the table.
  virtual long long GetFeatureCount(const c_WzDbClassDefinition* def) const = 0;

  // Hands a pooled connection back to its pool (it stays open); closes any
  // other through CloseInternal. Never deletes the object.
  virtual void Close() const;

  bool IsInConnPool() const { return m_Pool != nullptr; }
  // Creates an index on one column of `def`; the index name defaults to
  // "<table>_<column>_indx". False when `def` or `column` is null or the
  // definition has no such column (the provider is not asked then).
  // Derived classes that override the virtual CreateIndex bring this one
  // back into scope with `using c_WzDbConnection::CreateIndex;`.
  bool CreateIndex(const c_WzDbClassDefinition* def, const char* column, const char* indexName,
                   bool unique) const;

  // The keys the connection was made with.
  const c_WzKeyValue& GetKeys() const { return m_Keys; }

  // Why the last failed operation of this connection failed (opening the
  // store, describing a table, a schema change): a provider-specific code
  // and a message in UTF-8. Code 0 and an empty message when nothing has
  // failed yet. The returned text stays valid until the next failure or
  // ClearLastError.
  int GetLastErrCode() const { return m_LastErrCode; }
  const char* GetLastErrMessage() const { return m_LastErrMessage.c_str(); }

protected:
  // Providers record a failure (and forget it) through these; they are
  // const because every connection operation is.
  void SetLastError(int code, const std::string& message) const;
  void ClearLastError() const;

  // Called by the pool right before it deletes the connection.
  virtual void BeforeDeleteFromConnPool() = 0;
  // Releases the store; called by Close for a connection outside a pool.
  virtual void CloseInternal() const = 0;

  c_WzKeyValue m_Keys;

private:
  friend class c_WzDbConnPool;
  const c_WzDbConnPool* m_Pool;
  mutable int m_LastErrCode = 0;
  mutable std::string m_LastErrMessage;
};

// Owns one connection: at destruction (and Close) the connection is closed
// and, unless it belongs to a pool, deleted; a pooled connection goes back to
// its pool.
class WZDB_API c_WzDbConnectionScope
{
public:
  c_WzDbConnectionScope() : m_Connection(nullptr) {}
  explicit c_WzDbConnectionScope(const c_WzDbConnection* connection) : m_Connection(connection) {}
  ~c_WzDbConnectionScope();
  c_WzDbConnectionScope(const c_WzDbConnectionScope&) = delete;
  c_WzDbConnectionScope& operator=(const c_WzDbConnectionScope&) = delete;

  // Ends the held connection as the destructor does and forgets it.
  void Close();
  // Ends the held connection (unless it is `connection` itself) and holds
  // `connection`.
  c_WzDbConnectionScope& operator=(const c_WzDbConnection* connection);
  // Forgets the held connection without closing it and returns it.
  const c_WzDbConnection* Detach();

  const c_WzDbConnection* operator->() const { return m_Connection; }
  const c_WzDbConnection& operator*() const { return *m_Connection; }
  operator const c_WzDbConnection*() const { return m_Connection; }
  const c_WzDbConnection* f() const { return m_Connection; }

private:
  const c_WzDbConnection* m_Connection;
};
