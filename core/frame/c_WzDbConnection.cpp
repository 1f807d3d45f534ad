// The connection base: default transaction and spatial-index answers, the
// statement shortcuts, index-name defaulting, closing, and the scope.
#include "c_WzDbConnection.h"

#include "c_WzDbConnPool.h"
#include "c_WzDbStatement.h"

#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbProperty.h>

c_WzDbConnection::c_WzDbConnection(const c_WzKeyValue& keys, const c_WzDbConnPool* pool)
    : m_Keys(keys), m_Pool(pool)
{
}

c_WzDbConnection::~c_WzDbConnection() = default;

void c_WzDbConnection::SetLastError(int code, const std::string& message) const
{
  // The method is const yet stores values, so the error fields are mutable and any const method
  // can record a failure.
  m_LastErrCode = code;
  m_LastErrMessage = message;
}

void c_WzDbConnection::ClearLastError() const
{
  m_LastErrCode = 0;
  m_LastErrMessage.clear();
}

c_WzDbTransaction* c_WzDbConnection::StartTransaction(c_WzDbTransaction::e_Lock) const
{
  // The base connection starts no transaction; its commit and rollback below both report false.
  return nullptr;
}

bool c_WzDbConnection::CommitTransaction(c_WzDbTransaction*) const
{
  return false;
}

bool c_WzDbConnection::RollabckTransaction(c_WzDbTransaction*) const
{
  return false;
}

// The base builds no spatial-index SQL. Returning false tells the caller that the output strings
// were left untouched.
bool c_WzDbConnection::SqlSpatialIndex(const c_WzDbClassDefinition*, const c_WzDbProperty*,
                                       std::string&, std::string&) const
{
  return false;
}

bool c_WzDbConnection::SqlSpatialIndex2(const c_WzDbClassDefinition*, const std::string&,
                                        const std::string&, const c_WzDbProperty*, std::string&,
                                        std::string&) const
{
  return false;
}

namespace
{
// Prepares a statement the caller is about to own; when preparing throws,
// the statement is finalised and deleted before the exception passes on.
c_WzDbStatement* Prepared(c_WzDbStatement* statement)
{
  // A statement that could not be created passes through as null, so each PrepareStatement_*
  // returns null instead of throwing.
  if (!statement)
    return nullptr;
  try
  {
    statement->Prepare();
  }
  catch (...)
  {
    statement->FinalizeStatement();
    delete statement;
    // throw; passes on the original exception object with its type intact, not a copy sliced to a
    // base class.
    throw;
  }
  return statement;
}

// Executes, finalises and deletes a prepared statement (also when executing
// throws) and returns the result.
e_ExecuteResult ExecuteOnce(c_WzDbStatement* statement, bool nonQuery)
{
  // A missing statement yields e_Error without throwing. A statement whose Prepare threw never
  // arrives here, because the exception has already left the Execute_* call.
  if (!statement)
    return e_Error;
  c_WzDbStatementScope scope(statement);
  // Of the callers, only Execute_Insert passes true. Updates and deletes run through Execute.
  return nonQuery ? statement->ExecuteNonQuery() : statement->Execute();
}
}  // namespace

c_WzDbStatement* c_WzDbConnection::PrepareStatement_Select_FilterSql(const char* table,
                                                                     const char* filterSql) const
{
  // Binds and filters are set on the unprepared statement, and Prepared runs Prepare only after
  // them. The same order holds in each PrepareStatement_* below.
  c_WzDbStatement* statement = CreateStatement_Select(table);
  if (statement)
    statement->SetFilter_Sql(filterSql);
  return Prepared(statement);
}

c_WzDbStatement* c_WzDbConnection::PrepareStatement_Insert(
    const char* table, const c_WzDbBindPropertyVector* columns) const
{
  c_WzDbStatement* statement = CreateStatement_Insert(table);
  if (statement)
    statement->SetBinds_Column_Static(columns);
  return Prepared(statement);
}

c_WzDbStatement* c_WzDbConnection::PrepareStatement_Update(
    const char* table, const c_WzDbBindPropertyVector* columns,
    const c_WzDbBindPropertyVector* filter) const
{
  c_WzDbStatement* statement = CreateStatement_Update(table);
  if (statement)
  {
    statement->SetBinds_Column_Static(columns);
    statement->SetBinds_Filter_Static(filter);
  }
  return Prepared(statement);
}

c_WzDbStatement* c_WzDbConnection::PrepareStatement_Update_SqlFilter(
    const char* table, const c_WzDbBindPropertyVector* columns, const char* filterSql) const
{
  c_WzDbStatement* statement = CreateStatement_Update(table);
  if (statement)
  {
    statement->SetBinds_Column_Static(columns);
    statement->SetFilter_Sql(filterSql);
  }
  return Prepared(statement);
}

c_WzDbStatement* c_WzDbConnection::PrepareStatement_Delete(
    const char* table, const c_WzDbBindPropertyVector* filter) const
{
  c_WzDbStatement* statement = CreateStatement_Delete(table);
  if (statement)
    statement->SetBinds_Filter_Static(filter);
  return Prepared(statement);
}

c_WzDbStatement* c_WzDbConnection::PrepareStatement_Delete_SqlFilter(const char* table,
                                                                     const char* filterSql) const
{
  c_WzDbStatement* statement = CreateStatement_Delete(table);
  if (statement)
    statement->SetFilter_Sql(filterSql);
  return Prepared(statement);
}

c_WzDbStatement* c_WzDbConnection::PrepareStatement_SQL(const char* sql) const
{
  return Prepared(CreateStatement_Sql(sql));
}

c_WzDbStatement* c_WzDbConnection::PrepareStatement_SQL(const std::string& sql) const
{
  return PrepareStatement_SQL(sql.c_str());
}

e_ExecuteResult c_WzDbConnection::Execute_Insert(const char* table,
                                                 const c_WzDbBindPropertyVector& columns) const
{
  // The statement keeps the address of the caller's vector. That is sound only because ExecuteOnce
  // deletes the statement before this call returns.
  return ExecuteOnce(PrepareStatement_Insert(table, &columns), true);
}

e_ExecuteResult c_WzDbConnection::Execute_Update(const char* table,
                                                 const c_WzDbBindPropertyVector& columns,
                                                 const c_WzDbBindPropertyVector& filter) const
{
  return ExecuteOnce(PrepareStatement_Update(table, &columns, &filter), false);
}

e_ExecuteResult c_WzDbConnection::Execute_Update_SqlFilter(const char* table,
                                                           const c_WzDbBindPropertyVector& columns,
                                                           const char* filterSql) const
{
  return ExecuteOnce(PrepareStatement_Update_SqlFilter(table, &columns, filterSql), false);
}

e_ExecuteResult c_WzDbConnection::Execute_Delete(const char* table,
                                                 const c_WzDbBindPropertyVector& filter) const
{
  return ExecuteOnce(PrepareStatement_Delete(table, &filter), false);
}

e_ExecuteResult c_WzDbConnection::Execute_Delete_SqlFilter(const char* table,
                                                           const char* filterSql) const
{
  return ExecuteOnce(PrepareStatement_Delete_SqlFilter(table, filterSql), false);
}

void c_WzDbConnection::Close() const
{
  // A pooled connection is only handed back: FreeConnection drops one hold, and at the last hold
  // the connection becomes free but is not destroyed. FreeConnection throws when the pool does not
  // hold it in use. A connection without a pool closes itself through CloseInternal.
  if (m_Pool)
    m_Pool->FreeConnection(this);
  else
    CloseInternal();
}

bool c_WzDbConnection::CreateIndex(const c_WzDbClassDefinition* def, const char* column,
                                   const char* indexName, bool unique) const
{
  // A null class or null column name gives false before any lookup is made.
  if (!def || !column)
    return false;
  const c_WzDbProperty* property = def->FindProperty(column);
  if (!property)
    return false;
  // A null or empty indexName gets a name built from the class and the found property. For
  // example, class "roads" with property "name" gives "roads_name_indx".
  std::string name = indexName && *indexName
                         ? std::string(indexName)
                         : def->GetNameU8() + "_" + property->GetPropNameU8() + "_indx";
  // The single column goes into a one-entry vector, and the overload that takes a property list
  // does the work.
  c_wzdbPropVector columns;
  columns.Add(property, false);
  return CreateIndex(def, &columns, name, unique);
}

c_WzDbConnectionScope::~c_WzDbConnectionScope()
{
  Close();
}

void c_WzDbConnectionScope::Close()
{
  if (const c_WzDbConnection* connection = m_Connection)
  {
    // The scope forgets the connection before closing it. If Close throws, for instance when the
    // pool refuses the free, the scope no longer refers to the connection and its destructor does
    // not try again.
    m_Connection = nullptr;
    connection->Close();
    // A pooled connection stays owned by its pool. Only one that IsInConnPool reports as outside a
    // pool is deleted here.
    if (!connection->IsInConnPool())
      delete connection;
  }
}

c_WzDbConnectionScope& c_WzDbConnectionScope::operator=(const c_WzDbConnection* connection)
{
  // Assigning the connection already held does nothing. Closing first would free or delete the
  // very object about to be held.
  if (connection != m_Connection)
  {
    Close();
    m_Connection = connection;
  }
  return *this;
}

const c_WzDbConnection* c_WzDbConnectionScope::Detach()
{
  // The connection is handed back without being closed. The caller must then call Close and, for a
  // connection outside a pool, delete it.
  const c_WzDbConnection* connection = m_Connection;
  m_Connection = nullptr;
  return connection;
}
