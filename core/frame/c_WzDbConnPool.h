// c_WzDbConnPool: hands connections of one provider and one set of keys to
// threads. A thread that already holds a connection of the pool gets the same
// one again (with a hold count); each GetWzDbConnection must be matched by one
// FreeConnection (normally through Close() of the connection or a
// c_WzDbConnectionScope). Connections are made on demand up to a maximum of
// connections in use (0: no limit); when the pool is full a caller may wait
// for one to be freed.
//
// Any thread may call a pool; every operation holds the pool's critical
// section while it touches its lists, and the provider's GetConnection runs
// inside it. The pool owns its connections and deletes them in Close (free
// ones) and in its destructor (all).
#pragma once

#include <wzdb/frame/c_WzKeyValue.h>
#include <wzdb/platform/WzExport.h>

#include <memory>

class c_WzDbProvider;
class c_WzDbConnection;

class WZDB_API c_WzDbConnPool
{
public:
  // maxUsed: most connections in use at once (0: no limit; negative: no
  // connection is ever made). waitMs: how long GetWzDbConnection() waits for
  // a connection when the pool is full.
  c_WzDbConnPool(const c_WzDbProvider* provider, const c_WzKeyValue& keys, int maxUsed,
                 long waitMs);
  // Deletes every connection, free and in use.
  virtual ~c_WzDbConnPool();
  c_WzDbConnPool(const c_WzDbConnPool&) = delete;
  c_WzDbConnPool& operator=(const c_WzDbConnPool&) = delete;

protected:
  // The calling thread's connection: the one it already holds, a free one,
  // or a new one; when the pool is full, waits up to waitMs (nothing for 0 or
  // less) for one to be freed. Null when none could be had.
  virtual const c_WzDbConnection* GetWzDbConnection(long waitMs);

public:
  // As above with the pool's wait time, or without waiting.
  virtual const c_WzDbConnection* GetWzDbConnection();
  virtual const c_WzDbConnection* GetWzDbConnection_NoWait();
  // Deletes the free connections; those in use stay, and the pool stays
  // usable.
  virtual void Close();
  // Gives one hold of `connection` back; at the last one it becomes free and
  // a waiting thread is woken. Throws c_WzDbException (e_ErrPoolFree) when
  // the pool does not hold it in use; the pool is unchanged then.
  virtual void FreeConnection(const c_WzDbConnection* connection) const;
  virtual int GetCountUsed();
  virtual int GetCountFree();

  const c_WzDbProvider* GetProvider() const { return m_Provider; }
  const c_WzKeyValue& GetKeys() const { return m_Keys; }

private:
  struct s_State;

  const c_WzDbProvider* m_Provider;
  c_WzKeyValue m_Keys;
  int m_MaxUsed;
  long m_WaitMs;
  std::unique_ptr<s_State> m_State;  // critical section, lists, event
};

// Owns one pool: at destruction (and Close) the pool is closed and deleted.
class WZDB_API c_WzDbConnPoolScope
{
public:
  c_WzDbConnPoolScope() : m_Pool(nullptr) {}
  explicit c_WzDbConnPoolScope(c_WzDbConnPool* pool) : m_Pool(pool) {}
  ~c_WzDbConnPoolScope();
  c_WzDbConnPoolScope(const c_WzDbConnPoolScope&) = delete;
  c_WzDbConnPoolScope& operator=(const c_WzDbConnPoolScope&) = delete;

  void Close();
  // Closes and deletes the held pool (unless it is `pool` itself) and holds
  // `pool`.
  c_WzDbConnPoolScope& operator=(c_WzDbConnPool* pool);

  c_WzDbConnPool* operator->() const { return m_Pool; }
  c_WzDbConnPool& operator*() const { return *m_Pool; }
  operator c_WzDbConnPool*() const { return m_Pool; }
  c_WzDbConnPool* f() const { return m_Pool; }

private:
  c_WzDbConnPool* m_Pool;
};
