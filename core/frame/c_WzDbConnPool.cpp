// The connection pool.
#include "c_WzDbConnPool.h"

#include "c_WzDbConnection.h"
#include "c_WzDbException.h"
#include "c_WzDbProvider.h"

#include <wzdb/platform/WzThread.h>
#include <wzdb/platform/c_WzCriticalSection.h>

#include <Poco/Event.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <vector>

namespace
{
// A connection of the pool and who holds it (thread 0 and count 0 when free).
struct s_PoolEntry
{
  c_WzDbConnection* connection;
  unsigned long threadId;
  int holdCount;
};

// The end of a wait of a given number of milliseconds from now, on the
// steady clock (changes of the wall clock do not move it).
class c_Deadline
{
public:
  explicit c_Deadline(long waitMs)
  {
    // Beyond about 30 years a wait is as good as endless; the cap keeps the
    // clock arithmetic inside its range.
    const long long kMaxMs = 1000LL * 1000 * 1000 * 1000;
    const long long ms = waitMs <= 0 ? 0 : (waitMs < kMaxMs ? waitMs : kMaxMs);
    m_End = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  }
  // Whole milliseconds left, rounded up; 0 or less once the end is reached.
  long MillisecondsLeft() const
  {
    const auto left = m_End - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero())
      return 0;
    const long long ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms < LONG_MAX ? static_cast<long>(ms) : LONG_MAX;
  }

private:
  std::chrono::steady_clock::time_point m_End;
};
}  // namespace

struct c_WzDbConnPool::s_State
{
  s_State() : cs(4000), freed(Poco::Event::EVENT_AUTORESET) {}

  c_WzCriticalSection cs;
  std::vector<s_PoolEntry*> freeList;
  std::vector<s_PoolEntry*> usedList;
  // Set whenever a connection returns to the free list.
  Poco::Event freed;
};

c_WzDbConnPool::c_WzDbConnPool(const c_WzDbProvider* provider, const c_WzKeyValue& keys,
                               int maxUsed, long waitMs)
    : m_Provider(provider), m_Keys(keys), m_MaxUsed(maxUsed), m_WaitMs(waitMs), m_State(new s_State)
{
}

c_WzDbConnPool::~c_WzDbConnPool()
{
  for (auto* list : {&m_State->freeList, &m_State->usedList})
  {
    for (s_PoolEntry* entry : *list)
    {
      entry->connection->BeforeDeleteFromConnPool();
      delete entry->connection;
      delete entry;
    }
    list->clear();
  }
}

const c_WzDbConnection* c_WzDbConnPool::GetWzDbConnection(long waitMs)
{
  s_State& s = *m_State;
  const unsigned long me = WzGetCurrentThreadId();
  // The wait is one span from the call on: a wake-up that finds no free
  // connection (another thread took it first) waits only for what is left.
  const c_Deadline deadline(waitMs);
  for (bool lastTry = false;; )
  {
    {
      c_WzCriticalSectionGuard guard(s.cs);
      for (s_PoolEntry* entry : s.usedList)
      {
        if (entry->threadId == me)
        {
          ++entry->holdCount;
          return entry->connection;
        }
      }
      if (!s.freeList.empty())
      {
        s_PoolEntry* entry = s.freeList.front();
        s.freeList.erase(s.freeList.begin());
        entry->threadId = me;
        entry->holdCount = 1;
        s.usedList.push_back(entry);
        // Two connections freed before any waiter woke leave the event set
        // only once: pass the signal on while free connections remain.
        if (!s.freeList.empty())
          s.freed.set();
        return entry->connection;
      }
      if (m_MaxUsed == 0 || static_cast<int>(s.usedList.size()) < m_MaxUsed)
      {
        if (!m_Provider)
          return nullptr;
        c_WzDbConnection* connection = m_Provider->GetConnection(m_Keys);
        if (!connection)
          return nullptr;
        connection->m_Pool = this;
        s.usedList.push_back(new s_PoolEntry{connection, me, 1});
        return connection;
      }
    }
    // Full. A waiter whose time is up looks once more before it gives up, so
    // a connection freed at the last moment is not missed.
    if (waitMs <= 0 || lastTry)
      return nullptr;
    const long left = deadline.MillisecondsLeft();
    if (left <= 0 || !s.freed.tryWait(left))
      lastTry = true;
  }
}

const c_WzDbConnection* c_WzDbConnPool::GetWzDbConnection()
{
  return GetWzDbConnection(m_WaitMs);
}

const c_WzDbConnection* c_WzDbConnPool::GetWzDbConnection_NoWait()
{
  return GetWzDbConnection(0);
}

void c_WzDbConnPool::Close()
{
  c_WzCriticalSectionGuard guard(m_State->cs);
  for (s_PoolEntry* entry : m_State->freeList)
  {
    entry->connection->BeforeDeleteFromConnPool();
    delete entry->connection;
    delete entry;
  }
  m_State->freeList.clear();
}

void c_WzDbConnPool::FreeConnection(const c_WzDbConnection* connection) const
{
  s_State& s = *m_State;
  {
    c_WzCriticalSectionGuard guard(s.cs);
    auto it = std::find_if(s.usedList.begin(), s.usedList.end(),
                           [connection](const s_PoolEntry* e) { return e->connection == connection; });
    if (it == s.usedList.end())
      throw c_WzDbException(c_WzDbException::e_ErrPoolFree,
                            std::string("DiruviZevuv Error: Trying to free unused connection! '") +
                                "'.");
    s_PoolEntry* entry = *it;
    if (--entry->holdCount > 0)
      return;
    entry->threadId = 0;
    entry->holdCount = 0;
    s.freeList.push_back(entry);
    s.usedList.erase(it);
  }
  s.freed.set();
}

int c_WzDbConnPool::GetCountUsed()
{
  c_WzCriticalSectionGuard guard(m_State->cs);
  return static_cast<int>(m_State->usedList.size());
}

int c_WzDbConnPool::GetCountFree()
{
  c_WzCriticalSectionGuard guard(m_State->cs);
  return static_cast<int>(m_State->freeList.size());
}

c_WzDbConnPoolScope::~c_WzDbConnPoolScope()
{
  Close();
}

void c_WzDbConnPoolScope::Close()
{
  if (m_Pool)
  {
    m_Pool->Close();
    delete m_Pool;
    m_Pool = nullptr;
  }
}

c_WzDbConnPoolScope& c_WzDbConnPoolScope::operator=(c_WzDbConnPool* pool)
{
  if (pool != m_Pool)
  {
    Close();
    m_Pool = pool;
  }
  return *this;
}
