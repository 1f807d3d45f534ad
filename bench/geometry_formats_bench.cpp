// Geometry format speed: FGF -> WKB -> FGF round trips (MB/s of FGF), and WKT
// -> FGF against GEOS's WKT reader alone on the same texts, with the ratio.
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfBuilder.h>
#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/geometry/c_Wkb.h>

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include "bench_ratio.h"

#include <cstdio>
#include <string>

namespace
{
// A 1,000-vertex XY polyline: x steps by 0.5 and y cycles through 17 values, so vertex 20 is (10,
// 3.75).
c_Fgf Line1000()
{
  c_Fgf f;
  c_FgfBuilder b(&f);
  b.SetPolyline(c_Fgf::CoordDim_XY, 1000);
  for (int i = 0; i < 1000; ++i)
    b.AppendPointXY(i * 0.5, (i % 17) * 1.25);
  return f;
}

c_Fgf MultiPolygon1000()
{
  c_Fgf f;
  c_FgfBuilder b(&f);
  // A thousand 5 by 5.5 rectangles, 40 to a row at a 10-unit spacing; polygon 41, for example, has
  // its corner at (10, 10). Each has one ring of five points that closes on its first point.
  b.SetMultiPolygon(c_Fgf::CoordDim_XY, 1000);
  for (int i = 0; i < 1000; ++i)
  {
    double x = (i % 40) * 10.0, y = (i / 40) * 10.0;
    b.AppendPolygon(c_Fgf::CoordDim_XY, 1);
    b.AppendLinearRing(5);
    const double xs[5] = {x, x + 5, x + 5, x, x}, ys[5] = {y, y, y + 5.5, y + 5.5, y};
    b.AppendPointsXY(5, xs, ys);
  }
  return f;
}

std::string LineWkt()
{
  std::string t = "LINESTRING (";
  char buf[64];
  for (int i = 0; i < 1000; ++i)
  {
    // A separator is written before every pair except the first; the coordinates have three
    // decimals and differ from Line1000's.
    std::snprintf(buf, sizeof(buf), "%s%.3f %.3f", i ? ", " : "", 1000 + i * 0.513, 2000 + (i % 17) * 1.257);
    t += buf;
  }
  return t + ")";
}

std::string MultiPolygonWkt()
{
  std::string t = "MULTIPOLYGON (";
  // One polygon of ten two-decimal numbers near 4,000,000, with its punctuation, fits in 160
  // bytes.
  char buf[160];
  for (int i = 0; i < 1000; ++i)
  {
    double x = 500000 + (i % 40) * 10.25, y = 4000000 + (i / 40) * 10.75;
    std::snprintf(buf, sizeof(buf), "%s((%.2f %.2f, %.2f %.2f, %.2f %.2f, %.2f %.2f, %.2f %.2f))",
                  i ? ", " : "", x, y, x + 5, y, x + 5, y + 5.5, x, y + 5.5, x, y);
    t += buf;
  }
  return t + ")";
}

// Each iteration converts FGF to WKB and back, reusing the same wkb and back objects. Throughput
// is counted in the source's FGF bytes, not in WKB bytes.
void RoundTrip(benchmark::State& state, const c_Fgf& source)
{
  c_Wkb wkb;
  c_Fgf back;
  for (auto _ : state)
  {
    c_FgfRead::GetWkb(source.GetFgf_data(), source.GetFgf_count(), &wkb);
    back.SetFromWkb(wkb.GetWkb_data(), wkb.GetWkb_count());
    benchmark::DoNotOptimize(back.GetFgf_data());
  }
  // The comparison runs once after the loop, on the last iteration's result.
  if (!(back == source))
    state.SkipWithError("round trip changed the bytes");
  state.SetBytesProcessed(state.iterations() * source.GetFgf_count());
}

void BM_FgfWkbFgf_Line1000(benchmark::State& state)
{
  RoundTrip(state, Line1000());
}
void BM_FgfWkbFgf_MultiPolygon1000(benchmark::State& state)
{
  RoundTrip(state, MultiPolygon1000());
}

// Throughput is counted in WKT bytes, as in GeosReader, so the two rates and times compare
// directly.
void Ours(benchmark::State& state, const std::string& wkt)
{
  c_Fgf fgf;
  for (auto _ : state)
  {
    if (!fgf.ParseFromWkt(wkt.c_str()))
      state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(fgf.GetFgf_data());
  }
  state.SetBytesProcessed(state.iterations() * wkt.size());
}

void GeosReader(benchmark::State& state, const std::string& wkt)
{
  // The context and reader are created outside the loop, so only reading and destroying each
  // geometry is timed.
  GEOSContextHandle_t ctx = GEOS_init_r();
  GEOSWKTReader* reader = GEOSWKTReader_create_r(ctx);
  for (auto _ : state)
  {
    GEOSGeometry* g = GEOSWKTReader_read_r(ctx, reader, wkt.c_str());
    if (!g)
      state.SkipWithError("GEOS parse failed");
    benchmark::DoNotOptimize(g);
    GEOSGeom_destroy_r(ctx, g);
  }
  GEOSWKTReader_destroy_r(ctx, reader);
  GEOS_finish_r(ctx);
  state.SetBytesProcessed(state.iterations() * wkt.size());
}

void BM_WktToFgf_Line1000_Ours(benchmark::State& state) { Ours(state, LineWkt()); }
void BM_WktToFgf_Line1000_GeosReader(benchmark::State& state) { GeosReader(state, LineWkt()); }
void BM_WktToFgf_MultiPolygon1000_Ours(benchmark::State& state) { Ours(state, MultiPolygonWkt()); }
void BM_WktToFgf_MultiPolygon1000_GeosReader(benchmark::State& state)
{
  GeosReader(state, MultiPolygonWkt());
}

BENCHMARK(BM_FgfWkbFgf_Line1000);
BENCHMARK(BM_FgfWkbFgf_MultiPolygon1000);
BENCHMARK(BM_WktToFgf_Line1000_Ours);
BENCHMARK(BM_WktToFgf_Line1000_GeosReader);
BENCHMARK(BM_WktToFgf_MultiPolygon1000_Ours);
BENCHMARK(BM_WktToFgf_MultiPolygon1000_GeosReader);
}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  c_RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* shape : {"Line1000", "MultiPolygon1000"})
  {
    std::string ours = std::string("BM_WktToFgf_") + shape + "_Ours";
    std::string geos = std::string("BM_WktToFgf_") + shape + "_GeosReader";
    // Each ratio prints only when both benchmarks ran and the GEOS time is positive, which keeps
    // the division defined; a value below 1 means ours is faster.
    if (reporter.times.count(ours) && reporter.times.count(geos) && reporter.times[geos] > 0)
      std::printf("WKT -> FGF %s: ours / GEOS WKTReader = %.2f (target <= 1.30)\n", shape,
                  reporter.times[ours] / reporter.times[geos]);
  }
  benchmark::Shutdown();
  return 0;
}
