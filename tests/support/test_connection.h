// A connection and a provider that live inside a test executable: the
// connection implements every operation trivially and reports its end
// through counters, so pool and scope tests can see what was closed and
// deleted.
#pragma once

#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbProvider.h>

#include "test_statement.h"

#include <atomic>

namespace wztest
{
struct s_ConnectionCounters
{
  std::atomic<int> made{0};         // connections made by the provider
  std::atomic<int> refused{0};      // GetConnection calls answered with null
  std::atomic<int> closed{0};       // CloseInternal calls
  std::atomic<int> leavingPool{0};  // BeforeDeleteFromConnPool calls
  std::atomic<int> deleted{0};      // connections destroyed
};

class c_TestConnection : public c_WzDbConnection
{
public:
  c_TestConnection(const c_WzKeyValue& keys, s_ConnectionCounters& counters)
      : c_WzDbConnection(keys, nullptr), m_Counters(counters)
  {
  }
  ~c_TestConnection() override { ++m_Counters.deleted; }

  // Statements are c_TestStatement objects that report into `statementLog`
  // and are set up by `configure` (when given) before the frame sees them.
  c_WzDbStatement* CreateStatement_Select(const char*) const override
  {
    return Make(c_WzDbStatement::e_Select);
  }
  c_WzDbStatement* CreateStatement_Insert(const char*) const override
  {
    return Make(c_WzDbStatement::e_Insert);
  }
  c_WzDbStatement* CreateStatement_Update(const char*) const override
  {
    return Make(c_WzDbStatement::e_Update);
  }
  c_WzDbStatement* CreateStatement_Delete(const char*) const override
  {
    return Make(c_WzDbStatement::e_Delete);
  }
  c_WzDbStatement* CreateStatement_Sql(const char* sql) const override
  {
    c_TestStatement* st = Make(c_WzDbStatement::e_Sql);
    st->SetSql(sql);
    return st;
  }
  mutable s_StatementLog statementLog;
  // Records a failure the way a provider does.
  void Fail(int code, const std::string& message) const { SetLastError(code, message); }
  void Forget() const { ClearLastError(); }
  void (*configure)(c_TestStatement&) = nullptr;
  mutable c_TestStatement* lastStatement = nullptr;

  // Transactions, when `transactions` is set.
  bool transactions = false;
  mutable int commits = 0, rollbacks = 0;
  c_WzDbTransaction* StartTransaction(c_WzDbTransaction::e_Lock) const override
  {
    return transactions ? new c_WzDbTransaction(this) : nullptr;
  }
  bool CommitTransaction(c_WzDbTransaction*) const override
  {
    ++commits;
    return transactions;
  }
  bool RollabckTransaction(c_WzDbTransaction*) const override
  {
    ++rollbacks;
    return transactions;
  }
  bool IsTableExists(const std::string&) const override { return false; }
  bool CreateTable(c_WzDbClassDefinition&) const override { return false; }
  bool DeleteTable(const char*) const override { return false; }
  const c_WzDbClassDefinition* AddColumn(const char*, c_WzDbProperty*) const override
  {
    return nullptr;
  }
  e_ExecuteResult Execute_Sequence_NextVal(const char*, long long&) const override
  {
    return e_Error;
  }
  const c_WzDbClassDefinition* DescribeWzDbClass(const char*) const override { return nullptr; }
  bool CheckMissingRtreeTriggers() const override { return false; }
  bool CreateSpatialIndex(const c_WzDbClassDefinition*, const c_WzDbProperty*) const override
  {
    return false;
  }
  bool DropSpatialIndex(const c_WzDbClassDefinition*, const c_WzDbProperty*) const override
  {
    return false;
  }
  bool IsSpatialIndex(const c_WzDbClassDefinition*, const c_WzDbProperty*) const override
  {
    return false;
  }
  bool RebuildSpatialIndex(const c_WzDbClassDefinition*, const c_WzDbProperty*) const override
  {
    return false;
  }
  bool PopulateSpatialIndex(const c_WzDbClassDefinition*, const c_WzDbProperty*,
                            const char*) const override
  {
    return false;
  }
  using c_WzDbConnection::CreateIndex;
  bool CreateIndex(const c_WzDbClassDefinition*, const c_wzdbPropVector* columns,
                   const std::string& indexName, bool unique) const override
  {
    m_LastIndexName = indexName;
    m_LastIndexColumns = columns;
    m_LastIndexUnique = unique;
    return true;
  }
  bool IsIndex(const c_WzDbClassDefinition*, const std::string&) const override { return false; }
  bool DropIndex(const c_WzDbClassDefinition*, const std::string&) const override { return false; }
  long long GetFeatureCount(const c_WzDbClassDefinition*) const override { return 0; }

  // What the last call of the virtual CreateIndex was given.
  mutable std::string m_LastIndexName;
  mutable const c_wzdbPropVector* m_LastIndexColumns = nullptr;
  mutable bool m_LastIndexUnique = false;

protected:
  c_TestStatement* Make(c_WzDbStatement::e_StatementType type) const
  {
    auto* st = new c_TestStatement(this, type, &statementLog);
    if (configure)
      configure(*st);
    lastStatement = st;
    return st;
  }
  void BeforeDeleteFromConnPool() override { ++m_Counters.leavingPool; }
  void CloseInternal() const override { ++m_Counters.closed; }

private:
  s_ConnectionCounters& m_Counters;
};

// Makes c_TestConnection objects; refuses while `refuse` is set.
class c_TestConnectionProvider : public c_WzDbProvider
{
public:
  c_WzDbConnection* GetConnection(const c_WzKeyValue& keys) const override
  {
    if (refuse)
    {
      ++counters.refused;
      return nullptr;
    }
    ++counters.made;
    return new c_TestConnection(keys, counters);
  }
  bool CreateDataStore(const c_WzKeyValue&) const override { return false; }

  mutable s_ConnectionCounters counters;
  std::atomic<bool> refuse{false};
};
}  // namespace wztest
