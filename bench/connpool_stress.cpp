// Connection pool under load: 8 threads x 100,000 acquire/release cycles on a
// pool of at most 4 connections with a wait time. Checks that every request
// is served or times out, that the counts agree at the end (nothing in use,
// at most 4 free, at most 4 made), and reports cycles per second. Run it
// under ThreadSanitizer too (-DWZDB_SANITIZE=thread -DWZDB_BUILD_BENCH=ON).
// Each cycle first tries without waiting and, when the pool is full, waits;
// holding a connection costs a little work, so that waiting happens.
//   connpool_stress [threads] [cycles per thread] [wait ms] [work while held]
#include <wzdb/frame/c_WzDbConnPool.h>

#include "test_connection.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
  const int threads = argc > 1 ? std::atoi(argv[1]) : 8;
  const int cycles = argc > 2 ? std::atoi(argv[2]) : 100000;
  const long waitMs = argc > 3 ? std::atol(argv[3]) : 10000;
  const int work = argc > 4 ? std::atoi(argv[4]) : 200;
  const int maxUsed = 4;

  wztest::c_TestConnectionProvider provider;
  c_WzDbConnPool pool(&provider, c_WzKeyValue(), maxUsed, waitMs);
  std::atomic<long> served(0), timedOut(0), waited(0), inUse(0), maxInUse(0);

  auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      for (int i = 0; i < cycles; ++i)
      {
        const c_WzDbConnection* c = pool.GetWzDbConnection_NoWait();
        if (!c)
        {
          ++waited;
          c = pool.GetWzDbConnection();
        }
        if (!c)
        {
          ++timedOut;
          continue;
        }
        long now = ++inUse;
        long seen = maxInUse.load();
        while (now > seen && !maxInUse.compare_exchange_weak(seen, now))
        {
        }
        for (volatile int k = 0; k < work; ++k)
        {
        }
        --inUse;
        pool.FreeConnection(c);
        ++served;
      }
    });
  for (auto& w : workers)
    w.join();
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

  const long total = static_cast<long>(threads) * cycles;
  const int used = pool.GetCountUsed(), free = pool.GetCountFree();
  std::printf("connpool_stress: %d threads x %d cycles, max %d, wait %ld ms\n", threads, cycles,
              maxUsed, waitMs);
  std::printf("  served %ld (%ld after waiting), timed out %ld, connections made %d, "
              "most in use at once %ld\n",
              served.load(), waited.load(), timedOut.load(), provider.counters.made.load(),
              maxInUse.load());
  std::printf("  at the end: used %d, free %d\n", used, free);
  std::printf("  %.0f cycles/s (%.3f s)\n", total / elapsed.count(), elapsed.count());

  bool ok = served + timedOut == total && used == 0 && free <= maxUsed &&
            provider.counters.made <= maxUsed && maxInUse <= maxUsed && timedOut == 0;
  std::printf("  %s\n", ok ? "consistent" : "INCONSISTENT");
  return ok ? 0 : 1;
}
