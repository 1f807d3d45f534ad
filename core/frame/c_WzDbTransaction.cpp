// Transactions and their scope.
#include "c_WzDbTransaction.h"

#include "c_WzDbConnection.h"

c_WzDbTransaction::~c_WzDbTransaction() = default;

bool c_WzDbTransaction::Commit()
{
  // A transaction without a connection fails with false and never reaches a provider.
  return m_Connection && m_Connection->CommitTransaction(this);
}

bool c_WzDbTransaction::Rollback()
{
  return m_Connection && m_Connection->RollabckTransaction(this);
}

c_WzDbTransactionScope::c_WzDbTransactionScope(const c_WzDbConnection* connection,
                                               c_WzDbTransaction::e_Lock lock)
    : m_Transaction(connection ? connection->StartTransaction(lock) : nullptr)
{
}

c_WzDbTransactionScope::~c_WzDbTransactionScope()
{
  // A transaction still held at scope end is committed, not rolled back.
  Commit();
}

bool c_WzDbTransactionScope::Start(const c_WzDbConnection* connection,
                                   c_WzDbTransaction::e_Lock lock)
{
  Commit();
  // Returns true even when no transaction could be started.
  m_Transaction = connection ? connection->StartTransaction(lock) : nullptr;
  return true;
}

bool c_WzDbTransactionScope::Commit()
{
  // The result of the commit is ignored: the transaction is deleted either way and true is
  // returned.
  if (m_Transaction)
    m_Transaction->Commit();
  delete m_Transaction;
  m_Transaction = nullptr;
  return true;
}

bool c_WzDbTransactionScope::Rollback()
{
  if (m_Transaction)
    m_Transaction->Rollback();
  delete m_Transaction;
  m_Transaction = nullptr;
  return true;
}
