// The per-thread GEOS context: one per thread, released at thread exit and
// by the unload step; WKT read on several threads at once.
#include <wzdb/geometry/c_Fgf.h>

#include "fgf_samples.h"
#include "internal/WzGeosContext.h"
#include "internal/WzGeosFgf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

TEST(WzGeosContext, OnePerThreadReleasedAtExit)
{
  GEOSContextHandle_t mine = WzGeosContext();
  ASSERT_NE(nullptr, mine);
  // A second call on the same thread returns the same handle.
  EXPECT_EQ(mine, WzGeosContext());
  // The count is taken after this thread's context exists, so the new thread adds exactly one, and
  // the count drops back once that thread has exited.
  int before = WzGeosLiveContextCount();
  GEOSContextHandle_t other = nullptr;
  std::thread t([&] {
    other = WzGeosContext();
    EXPECT_EQ(before + 1, WzGeosLiveContextCount());
  });
  t.join();
  EXPECT_NE(mine, other);
  EXPECT_EQ(before, WzGeosLiveContextCount());
}

TEST(WzGeosContext, ReleaseAllEndsLiveContexts)
{
  ASSERT_NE(nullptr, WzGeosContext());
  EXPECT_GE(WzGeosLiveContextCount(), 1);
  // The release covers this thread's context too, and the next call creates a new one that counts
  // as the single live context.
  WzGeosReleaseAllContexts();
  EXPECT_EQ(0, WzGeosLiveContextCount());
  // The thread gets a fresh, working context afterwards.
  GEOSContextHandle_t fresh = WzGeosContext();
  ASSERT_NE(nullptr, fresh);
  EXPECT_EQ(1, WzGeosLiveContextCount());
  c_GeosWktReader reader(fresh, GEOSWKTReader_create_r(fresh));
  c_GeosGeometry g(fresh, GEOSWKTReader_read_r(fresh, reader.get(), "POINT (1 2)"));
  EXPECT_TRUE(g);
  // Errors go to the handler and are dropped.
  c_GeosGeometry bad(fresh, GEOSWKTReader_read_r(fresh, reader.get(), "POINT (1"));
  EXPECT_FALSE(bad);
}

TEST(WzGeosContext, WktOnSeveralThreadsAtOnce)
{
  const char* texts[] = {"POINT Z (1 2 3)", "LINESTRING (0 0, 1 1, 2 0)",
                         "POLYGON ((0 0, 4 0, 4 4, 0 0))", "MULTIPOINT ((1 2), (3 4))",
                         "GEOMETRYCOLLECTION (POINT (1 2), LINESTRING Z (0 0 1, 1 1 2))"};
  std::vector<std::string> expected;
  for (const char* t : texts)
    expected.push_back(fgftest::Bytes(fgftest::Wkt(t)));
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  // Six threads, each with its own context and reader, read the texts 200 times with our parser
  // and through GEOS. Every result is compared with bytes computed on the main thread.
  for (int k = 0; k < 6; ++k)
    threads.emplace_back([&, k] {
      GEOSContextHandle_t ctx = WzGeosContext();
      c_GeosWktReader reader(ctx, GEOSWKTReader_create_r(ctx));
      for (int i = 0; i < 200; ++i)
      {
        // (i + k) % 5 shifts the starting text per thread, so different threads read different
        // texts at the same moment.
        size_t n = (i + k) % 5;
        c_Fgf ours;
        if (!ours.ParseFromWkt(texts[n]) || fgftest::Bytes(ours) != expected[n])
          ++mismatches;
        c_GeosGeometry g(ctx, GEOSWKTReader_read_r(ctx, reader.get(), texts[n]));
        c_Fgf viaGeos;
        if (!WzGeosToFgf(ctx, g.get(), viaGeos) || fgftest::Bytes(viaGeos) != expected[n])
          ++mismatches;
      }
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(0, mismatches.load());
}
