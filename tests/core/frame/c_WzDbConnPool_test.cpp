// The connection pool and the connection and pool scopes, with real threads.
#include <wzdb/frame/c_WzDbConnPool.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbException.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

#include "test_connection.h"
#include "wz_test_util.h"

using wztest::c_TestConnectionProvider;

namespace
{
// A one-shot signal between threads.
class c_Latch
{
public:
  void Open()
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Open = true;
    m_Cv.notify_all();
  }
  void Wait()
  {
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Cv.wait(lock, [this] { return m_Open; });
  }

private:
  std::mutex m_Mutex;
  std::condition_variable m_Cv;
  bool m_Open = false;
};

// The first processor this process may run on, or -1.
int FirstAllowedCpu()
{
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    for (int i = 0; i < CPU_SETSIZE; ++i)
      if (CPU_ISSET(i, &set))
        return i;
  return -1;
}

// Keeps the calling thread on processor `cpu` (best effort).
void RunOnCpu(int cpu)
{
  if (cpu < 0)
    return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

// Puts the calling thread in the idle scheduling class (best effort; a
// thread may always lower its own priority): it then never preempts a normal
// thread of its processor when it wakes up.
void LowestPriority()
{
  sched_param none{};
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
}

// Runs `work` on a new thread and waits for it.
template <class F>
void OnOtherThread(F work)
{
  std::thread(work).join();
}
}  // namespace

TEST(c_WzDbConnPool, ProviderMakesThePool)
{
  c_TestConnectionProvider provider;
  c_WzDbConnPoolScope pool(provider.GetConnPool2(c_WzKeyValue(std::string("a=1")), 3, 10));
  ASSERT_NE(nullptr, pool.f());
  EXPECT_EQ(&provider, pool->GetProvider());
  EXPECT_STREQ("1", pool->GetKeys().GetValue("a"));
  const c_WzDbConnection* c = pool->GetWzDbConnection();
  ASSERT_NE(nullptr, c);
  EXPECT_TRUE(c->IsInConnPool());
  EXPECT_STREQ("1", c->GetKeys().GetValue("A"));
  pool->FreeConnection(c);
}

TEST(c_WzDbConnPool, SameThreadGetsItsConnectionAgain)
{
  c_TestConnectionProvider provider;
  c_WzDbConnPool pool(&provider, c_WzKeyValue(), 2, 0);
  const c_WzDbConnection* first = pool.GetWzDbConnection();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, pool.GetWzDbConnection_NoWait());
  EXPECT_EQ(1, provider.counters.made);
  pool.FreeConnection(first);
  EXPECT_EQ(1, pool.GetCountUsed());
  EXPECT_EQ(0, pool.GetCountFree());
  pool.FreeConnection(first);
  EXPECT_EQ(0, pool.GetCountUsed());
  EXPECT_EQ(1, pool.GetCountFree());
  // The free connection is handed out again rather than a new one made.
  EXPECT_EQ(first, pool.GetWzDbConnection());
  EXPECT_EQ(1, provider.counters.made);
  pool.FreeConnection(first);
}

TEST(c_WzDbConnPool, FreeingWhatThePoolDoesNotHoldThrows)
{
  c_TestConnectionProvider provider;
  c_WzDbConnPool pool(&provider, c_WzKeyValue(), 0, 0);
  const c_WzDbConnection* c = pool.GetWzDbConnection();
  pool.FreeConnection(c);
  for (const c_WzDbConnection* bad : {c, static_cast<const c_WzDbConnection*>(nullptr)})
  {
    try
    {
      pool.FreeConnection(bad);
      ADD_FAILURE() << "no exception";
    }
    catch (const c_WzDbException& e)
    {
      EXPECT_EQ(c_WzDbException::e_ErrPoolFree, wztest::IdOf(e));
      EXPECT_STREQ("DiruviZevuv Error: Trying to free unused connection! ''.", e.what());
    }
  }
  EXPECT_EQ(0, pool.GetCountUsed());
  EXPECT_EQ(1, pool.GetCountFree());
}

TEST(c_WzDbConnPool, NoLimitMakesAConnectionPerThreadWithoutWaiting)
{
  c_TestConnectionProvider provider;
  c_WzDbConnPool pool(&provider, c_WzKeyValue(), 0, 60000);
  const int kThreads = 6;
  std::vector<const c_WzDbConnection*> got(kThreads);
  c_Latch release;
  std::atomic<int> holding(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      got[t] = pool.GetWzDbConnection_NoWait();
      ++holding;
      release.Wait();
      if (got[t])
        pool.FreeConnection(got[t]);
    });
  while (holding < kThreads)
    std::this_thread::yield();
  EXPECT_EQ(kThreads, pool.GetCountUsed());
  release.Open();
  for (auto& th : threads)
    th.join();
  for (int t = 0; t < kThreads; ++t)
  {
    ASSERT_NE(nullptr, got[t]);
    for (int u = 0; u < t; ++u)
      EXPECT_NE(got[u], got[t]);
  }
  EXPECT_EQ(kThreads, pool.GetCountFree());
  EXPECT_EQ(kThreads, provider.counters.made);
}

TEST(c_WzDbConnPool, ThirdThreadReceivesTheConnectionFreedForIt)
{
  c_TestConnectionProvider provider;
  c_WzDbConnPool pool(&provider, c_WzKeyValue(), 2, 30000);
  const c_WzDbConnection* mine = pool.GetWzDbConnection();
  const c_WzDbConnection* second = nullptr;
  c_Latch secondHeld, secondRelease;
  std::thread other([&] {
    second = pool.GetWzDbConnection();
    secondHeld.Open();
    secondRelease.Wait();
    pool.FreeConnection(second);
  });
  secondHeld.Wait();
  ASSERT_NE(nullptr, mine);
  ASSERT_NE(nullptr, second);
  EXPECT_NE(mine, second);

  // Full: without waiting the third thread gets nothing.
  const c_WzDbConnection* third = nullptr;
  OnOtherThread([&] { third = pool.GetWzDbConnection_NoWait(); });
  EXPECT_EQ(nullptr, third);

  // Waiting, it receives the connection the first thread frees.
  std::atomic<bool> waiting(false);
  std::thread waiter([&] {
    waiting = true;
    third = pool.GetWzDbConnection();
    if (third)
      pool.FreeConnection(third);
  });
  while (!waiting)
    std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let it block
  pool.FreeConnection(mine);
  waiter.join();
  EXPECT_EQ(mine, third);
  secondRelease.Open();
  other.join();
  EXPECT_EQ(2, provider.counters.made);
  EXPECT_EQ(0, pool.GetCountUsed());
  EXPECT_EQ(2, pool.GetCountFree());
}

TEST(c_WzDbConnPool, WaitEndsWithNullWhenNothingIsFreed)
{
  c_TestConnectionProvider provider;
  c_WzDbConnPool pool(&provider, c_WzKeyValue(), 1, 30);
  const c_WzDbConnection* mine = pool.GetWzDbConnection();
  ASSERT_NE(nullptr, mine);
  const c_WzDbConnection* other = mine;
  auto start = std::chrono::steady_clock::now();
  OnOtherThread([&] { other = pool.GetWzDbConnection(); });
  EXPECT_EQ(nullptr, other);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
  pool.FreeConnection(mine);
}

TEST(c_WzDbConnPool, WaitEndsAtItsDeadlineWhateverWakesIt)
{
  // A holder frees the only connection every 40 ms and at once asks for it
  // again. Every free wakes the waiter, which then finds the connection taken
  // again. The waiter still gives up once its wait time has passed since its
  // call, instead of starting a new wait on each wake-up.
  using std::chrono::milliseconds;
  using std::chrono::steady_clock;
  const long waitMs = 300;
  c_TestConnectionProvider provider;
  c_WzDbConnPool pool(&provider, c_WzKeyValue(), 1, waitMs);
  // Holder and waiter share one processor and the waiter is in the idle
  // scheduling class: the holder, still running when it frees, asks again
  // before the woken waiter gets to look. Should the waiter win a race all
  // the same, that round ends early with a connection and says nothing about
  // the deadline; the next round waits again.
  const int cpu = FirstAllowedCpu();
  std::atomic<bool> stop(false);
  std::atomic<int> frees(0);
  // The churning is bounded (then the holder just keeps the connection), so
  // that a waiter that restarts its wait on every wake-up still comes back,
  // late, instead of hanging the test.
  const steady_clock::time_point churnEnd = steady_clock::now() + milliseconds(5000);
  std::thread holder([&] {
    RunOnCpu(cpu);
    const c_WzDbConnection* c = nullptr;
    while (!stop)
    {
      if (!c)
        c = pool.GetWzDbConnection_NoWait();
      if (!c)
      {
        std::this_thread::yield();
        continue;
      }
      std::this_thread::sleep_for(milliseconds(40));
      if (steady_clock::now() < churnEnd)
      {
        pool.FreeConnection(c);
        c = nullptr;
        ++frees;
      }
    }
    if (c)
      pool.FreeConnection(c);
  });

  int timedOut = 0, served = 0;
  std::thread waiter([&] {
    RunOnCpu(cpu);
    LowestPriority();
    while (pool.GetCountUsed() == 0)
      std::this_thread::yield();
    for (int round = 0; round < 20 && timedOut == 0; ++round)
    {
      const int freesBefore = frees;
      const steady_clock::time_point callStart = steady_clock::now();
      const c_WzDbConnection* got = pool.GetWzDbConnection();
      const long long took =
          std::chrono::duration_cast<milliseconds>(steady_clock::now() - callStart).count();
      // A wait that started again on a wake-up would last another 300 ms or,
      // as the holder frees every 40 ms, until the churning ends.
      EXPECT_LT(took, 2 * waitMs);
      if (got)
      {
        ++served;
        pool.FreeConnection(got);
        while (pool.GetCountUsed() == 0)  // the holder has it again
          std::this_thread::yield();
        continue;
      }
      EXPECT_GE(took, waitMs - 20);
      // The connection was freed, and the waiter woken, during this wait.
      EXPECT_GE(frees - freesBefore, 3);
      ++timedOut;
    }
  });
  waiter.join();
  stop = true;
  holder.join();
  EXPECT_EQ(1, timedOut) << "the waiter won " << served << " races";
}

TEST(c_WzDbConnPool, TwoFreesServeTwoWaiters)
{
  // Two connections freed before either waiter wakes set the event only
  // once; both waiters must still be served.
  c_TestConnectionProvider provider;
  c_WzDbConnPool pool(&provider, c_WzKeyValue(), 2, 30000);
  const c_WzDbConnection* a = nullptr;
  const c_WzDbConnection* b = nullptr;
  c_Latch held, release;
  std::thread holder([&] {
    a = pool.GetWzDbConnection();
    held.Open();
    release.Wait();
    pool.FreeConnection(a);
  });
  held.Wait();
  b = pool.GetWzDbConnection();
  ASSERT_NE(nullptr, b);
  std::atomic<int> served(0), started(0);
  std::vector<std::thread> waiters;
  for (int i = 0; i < 2; ++i)
    waiters.emplace_back([&] {
      ++started;
      const c_WzDbConnection* c = pool.GetWzDbConnection();
      if (c)
      {
        ++served;
        pool.FreeConnection(c);
      }
    });
  while (started < 2)
    std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  pool.FreeConnection(b);
  release.Open();
  holder.join();
  for (auto& w : waiters)
    w.join();
  EXPECT_EQ(2, served);
}

TEST(c_WzDbConnPool, CloseDeletesOnlyFreeConnections)
{
  c_TestConnectionProvider provider;
  auto* pool = new c_WzDbConnPool(&provider, c_WzKeyValue(), 0, 0);
  const c_WzDbConnection* used = pool->GetWzDbConnection();
  const c_WzDbConnection* freed = nullptr;
  OnOtherThread([&] {
    freed = pool->GetWzDbConnection();
    pool->FreeConnection(freed);
  });
  EXPECT_EQ(1, pool->GetCountFree());
  pool->Close();
  EXPECT_EQ(0, pool->GetCountFree());
  EXPECT_EQ(1, pool->GetCountUsed());
  EXPECT_EQ(1, provider.counters.deleted);
  EXPECT_EQ(1, provider.counters.leavingPool);
  // The pool stays usable; its destructor deletes the connection in use too.
  pool->FreeConnection(used);
  delete pool;
  EXPECT_EQ(2, provider.counters.deleted);
  EXPECT_EQ(2, provider.counters.leavingPool);
  EXPECT_EQ(0, provider.counters.closed);
}

TEST(c_WzDbConnPool, NegativeMaximumAndRefusingProviderGiveNull)
{
  c_TestConnectionProvider provider;
  c_WzDbConnPool negative(&provider, c_WzKeyValue(), -1, 20);
  EXPECT_EQ(nullptr, negative.GetWzDbConnection());
  EXPECT_EQ(nullptr, negative.GetWzDbConnection_NoWait());
  EXPECT_EQ(0, provider.counters.made);

  provider.refuse = true;
  c_WzDbConnPool refusing(&provider, c_WzKeyValue(), 2, 0);
  EXPECT_EQ(nullptr, refusing.GetWzDbConnection());
  EXPECT_EQ(0, refusing.GetCountUsed());
  EXPECT_EQ(1, provider.counters.refused);
  provider.refuse = false;
  const c_WzDbConnection* c = refusing.GetWzDbConnection();
  EXPECT_NE(nullptr, c);
  refusing.FreeConnection(c);
}

TEST(c_WzDbConnectionScope, ReturnsPooledConnectionsAndDeletesOthers)
{
  c_TestConnectionProvider provider;
  c_WzDbConnPool pool(&provider, c_WzKeyValue(), 1, 0);
  {
    c_WzDbConnectionScope scope(pool.GetWzDbConnection());
    ASSERT_NE(nullptr, scope.f());
    EXPECT_EQ(1, pool.GetCountUsed());
  }
  EXPECT_EQ(0, pool.GetCountUsed());
  EXPECT_EQ(1, pool.GetCountFree());
  EXPECT_EQ(0, provider.counters.deleted);
  EXPECT_EQ(0, provider.counters.closed);

  {
    c_WzDbConnectionScope scope(provider.GetConnection(c_WzKeyValue()));
    EXPECT_FALSE(scope->IsInConnPool());
    const c_WzDbConnection* same = scope.f();
    scope = same;  // the held one: nothing happens
    EXPECT_EQ(0, provider.counters.closed);
    scope = provider.GetConnection(c_WzKeyValue());  // ends the first
    EXPECT_EQ(1, provider.counters.closed);
    EXPECT_EQ(1, provider.counters.deleted);
  }
  EXPECT_EQ(2, provider.counters.closed);
  EXPECT_EQ(2, provider.counters.deleted);

  c_WzDbConnectionScope detached(provider.GetConnection(c_WzKeyValue()));
  std::unique_ptr<const c_WzDbConnection> kept(detached.Detach());
  detached.Close();
  EXPECT_EQ(2, provider.counters.closed);
}

TEST(c_WzDbConnPoolScope, ClosesAndDeletesThePool)
{
  c_TestConnectionProvider provider;
  c_WzDbConnPoolScope scope(new c_WzDbConnPool(&provider, c_WzKeyValue(), 0, 0));
  const c_WzDbConnection* c = scope->GetWzDbConnection();
  scope->FreeConnection(c);
  c_WzDbConnPool* same = scope.f();
  scope = same;
  EXPECT_EQ(0, provider.counters.deleted);
  scope = new c_WzDbConnPool(&provider, c_WzKeyValue(), 0, 0);
  EXPECT_EQ(1, provider.counters.deleted);
  scope.Close();
  EXPECT_EQ(nullptr, scope.f());
}
