// Transactions: a transaction started by a connection, and a scope that
// commits what it still holds when it ends. No provider of this library
// supports transactions; their connections start none (null), and the scope
// then does nothing.
#pragma once

#include <wzdb/platform/WzExport.h>

class c_WzDbConnection;

class WZDB_API c_WzDbTransaction
{
public:
  // The locking mode asked of the store, passed unchanged to the provider.
  enum e_Lock
  {
    e_LockDefault = 0,
    e_LockShared = 1,
    e_LockExclusive = 2,
  };

  explicit c_WzDbTransaction(const c_WzDbConnection* connection) : m_Connection(connection) {}
  virtual ~c_WzDbTransaction();

  // The connection's CommitTransaction / RollabckTransaction of this
  // transaction; false without a connection.
  bool Commit();
  bool Rollback();
  const c_WzDbConnection* GetConnection() const { return m_Connection; }

private:
  const c_WzDbConnection* m_Connection;
};

// Owns one transaction. Commit, Rollback and the destructor end it through
// its connection and delete it; a transaction still held at destruction is
// committed.
class WZDB_API c_WzDbTransactionScope
{
public:
  c_WzDbTransactionScope() : m_Transaction(nullptr) {}
  explicit c_WzDbTransactionScope(c_WzDbTransaction* transaction) : m_Transaction(transaction) {}
  // Starts a transaction on `connection` (none when it is null or the
  // provider has no transactions).
  c_WzDbTransactionScope(const c_WzDbConnection* connection, c_WzDbTransaction::e_Lock lock);
  ~c_WzDbTransactionScope();
  c_WzDbTransactionScope(const c_WzDbTransactionScope&) = delete;
  c_WzDbTransactionScope& operator=(const c_WzDbTransactionScope&) = delete;

  // Commits and deletes a held transaction, then starts one on `connection`.
  // Returns true.
  bool Start(const c_WzDbConnection* connection, c_WzDbTransaction::e_Lock lock);
  // Ends a held transaction (if any) and forgets it. Return true.
  bool Commit();
  bool Rollback();

  c_WzDbTransaction* operator->() const { return m_Transaction; }
  c_WzDbTransaction& operator*() const { return *m_Transaction; }
  operator c_WzDbTransaction*() const { return m_Transaction; }
  c_WzDbTransaction* f() const { return m_Transaction; }

private:
  c_WzDbTransaction* m_Transaction;
};
