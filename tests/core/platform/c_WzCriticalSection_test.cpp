/*
 * Checks the recursive lock and the thread id helper. The owning thread may enter again by Enter
 * or TryEnter, and it must Leave once per entry before another thread can take the lock. The guard
 * makes increments from four threads exact. Ids of threads alive at the same time must all differ.
 */
#include <wzdb/platform/WzThread.h>
#include <wzdb/platform/c_WzCriticalSection.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

TEST(c_WzCriticalSection, OwnerMayEnterAgain)
{
  c_WzCriticalSection cs(4000);
  EXPECT_EQ(4000u, cs.GetSpinCount());
  cs.Enter();
  EXPECT_TRUE(cs.TryEnter());
  cs.Enter();
  cs.Leave();
  cs.Leave();
  // Three entries, two by Enter and one by TryEnter, need three Leave calls.
  cs.Leave();
}

TEST(c_WzCriticalSection, TryEnterFailsWhileAnotherThreadOwns)
{
  c_WzCriticalSection cs;
  cs.Enter();
  cs.Enter();
  bool tookWhileHeld = true;
  // TryEnter from another thread must return false at once instead of waiting.
  std::thread([&] { tookWhileHeld = cs.TryEnter(); }).join();
  EXPECT_FALSE(tookWhileHeld);
  cs.Leave();
  // Still held once.
  std::thread([&] { tookWhileHeld = cs.TryEnter(); }).join();
  EXPECT_FALSE(tookWhileHeld);
  cs.Leave();
  bool tookWhenFree = false;
  std::thread([&] {
    tookWhenFree = cs.TryEnter();
    if (tookWhenFree)
      cs.Leave();
  }).join();
  EXPECT_TRUE(tookWhenFree);
}

TEST(c_WzCriticalSection, ExcludesOtherThreads)
{
  c_WzCriticalSection cs(100);
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i)
      {
        c_WzCriticalSectionGuard guard(cs);
        ++counter;
      }
    });
  for (auto& t : threads)
    t.join();
  // Four threads each add 20000, so any lost update would leave the count below 80000.
  EXPECT_EQ(80000, counter);
}

TEST(WzThread, IdsDifferBetweenLiveThreads)
{
  unsigned long mine = WzGetCurrentThreadId();
  EXPECT_NE(0ul, mine);
  EXPECT_EQ(mine, WzGetCurrentThreadId());
  std::set<unsigned long> ids{mine};
  std::vector<unsigned long> seen(4);
  std::atomic<int> arrived(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      seen[t] = WzGetCurrentThreadId();
      ++arrived;
      // Each thread waits until all four have stored their id, so none can end and have its id
      // reused by a later one.
      while (arrived < 4)  // all alive at once
        std::this_thread::yield();
    });
  for (auto& t : threads)
    t.join();
  ids.insert(seen.begin(), seen.end());
  // The four worker ids plus the main thread's id must be five distinct values.
  EXPECT_EQ(5u, ids.size());
}
