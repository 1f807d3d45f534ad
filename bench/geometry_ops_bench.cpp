// Prepared intersection: a 1,000-vertex polygon tested against 100,000 points
// through c_WzDbGeometry_Prepared (FGF points), side by side with GEOS's
// prepared geometry used directly, with the ratio of the times.
//   GeosPrepared_PrebuiltPoints: the points already are GEOS geometries (the
//     predicate alone, the strictest peer);
//   GeosPrepared_PointsFromXY: each point is made from its coordinates first.
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfBuilder.h>
#include <wzdb/geometry/c_WzDbGeometry.h>

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include "bench_ratio.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
const int kVertices = 1000;
const int kPoints = 100000;

// A star-shaped polygon of 1,000 vertices around (0, 0), radius 50..100.
std::vector<std::pair<double, double>> Ring()
{
  // Even vertices lie at radius 50 and odd ones at radius 100, so the outline zigzags between the
  // two circles; vertex 1, for example, sits about 100 units out at an angle of 2π/1000.
  std::vector<std::pair<double, double>> ring;
  for (int i = 0; i < kVertices; ++i)
  {
    double a = 2 * M_PI * i / kVertices;
    double r = (i % 2) ? 100 : 50;
    ring.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  // The first vertex is appended again to close the ring, so the ring holds 1,001 points, and both
  // the FGF and the GEOS polygon are built from that count.
  ring.push_back(ring.front());
  return ring;
}

std::vector<std::pair<double, double>> Points()
{
  // The fixed seed gives every benchmark the same 100,000 points. The range −110..110 reaches past
  // the outer radius of 100, so some points fall outside the star's reach entirely.
  std::mt19937 random(42);
  std::uniform_real_distribution<double> coord(-110, 110);
  std::vector<std::pair<double, double>> points(kPoints);
  for (auto& p : points)
    p = {coord(random), coord(random)};
  return points;
}

// The rate is iterations times kPoints over the measured time, so one iteration counts as 100,000
// tests.
void CountTests(benchmark::State& state)
{
  state.counters["tests/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kPoints,
                         benchmark::Counter::kIsRate);
}

void WzDb_Prepared(benchmark::State& state)
{
  // The polygon, its preparation and the 100,000 point FGFs are all built before the timed loop,
  // so the loop times only the Intersect calls.
  auto ring = Ring();
  c_Fgf polygon;
  c_FgfBuilder b(&polygon);
  b.SetPolygon(c_Fgf::CoordDim_XY, 1);
  b.AppendLinearRing(static_cast<int>(ring.size()));
  for (auto& v : ring)
    b.AppendPointXY(v.first, v.second);
  c_WzDbGeometry filter;
  filter.SetFgf(polygon);
  c_WzDbGeometry_Prepared prepared;
  prepared.Prepare(filter);

  std::vector<c_Fgf> points;
  for (auto& p : Points())
  {
    points.emplace_back();
    c_FgfBuilder(&points.back()).SetPointXY(p.first, p.second);
  }
  int hits = 0;
  for (auto _ : state)
  {
    hits = 0;
    // Each point is passed as its raw FGF bytes and byte count.
    for (const c_Fgf& p : points)
      hits += prepared.Intersect(p.GetFgf_data(), p.GetFgf_count());
    benchmark::DoNotOptimize(hits);
  }
  // Only the last iteration's count is reported, so the hit totals of the three benchmarks can be
  // set side by side.
  state.counters["hits"] = hits;
  CountTests(state);
}

GEOSGeometry* GeosPolygon(GEOSContextHandle_t h)
{
  auto ring = Ring();
  // The sequence is created with ring.size() (1,001) points of dimension 2 and then filled by
  // index.
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(ring.size()), 2);
  for (size_t i = 0; i < ring.size(); ++i)
    GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), ring[i].first, ring[i].second);
  // In the GEOS C API the ring takes ownership of the sequence and the polygon takes ownership of
  // the ring, so freeing the polygon alone frees all three.
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}

void GeosPrepared_PrebuiltPoints(benchmark::State& state)
{
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* polygon = GeosPolygon(h);
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, polygon);
  std::vector<GEOSGeometry*> points;
  // Building the GEOS points before the loop keeps their construction out of the timing, so only
  // the predicate is measured.
  for (auto& p : Points())
    points.push_back(GEOSGeom_createPointFromXY_r(h, p.first, p.second));
  int hits = 0;
  for (auto _ : state)
  {
    hits = 0;
    for (GEOSGeometry* p : points)
      hits += GEOSPreparedIntersects_r(h, prepared, p) == 1;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = hits;
  CountTests(state);
  for (GEOSGeometry* p : points)
    GEOSGeom_destroy_r(h, p);
  // The prepared geometry is destroyed before the polygon it was made from.
  GEOSPreparedGeom_destroy_r(h, prepared);
  GEOSGeom_destroy_r(h, polygon);
  GEOS_finish_r(h);
}

void GeosPrepared_PointsFromXY(benchmark::State& state)
{
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* polygon = GeosPolygon(h);
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, polygon);
  auto coords = Points();
  int hits = 0;
  for (auto _ : state)
  {
    hits = 0;
    for (auto& c : coords)
    {
      // Here each point is created and destroyed inside the timed loop, so this variant includes
      // the cost of making a GEOS point from its X and Y.
      GEOSGeometry* p = GEOSGeom_createPointFromXY_r(h, c.first, c.second);
      hits += GEOSPreparedIntersects_r(h, prepared, p) == 1;
      GEOSGeom_destroy_r(h, p);
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = hits;
  CountTests(state);
  GEOSPreparedGeom_destroy_r(h, prepared);
  GEOSGeom_destroy_r(h, polygon);
  GEOS_finish_r(h);
}

BENCHMARK(WzDb_Prepared)->Unit(benchmark::kMillisecond);
BENCHMARK(GeosPrepared_PrebuiltPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(GeosPrepared_PointsFromXY)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  c_RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Shutdown comes before the summary; the times stay in the reporter and are read afterwards.
  benchmark::Shutdown();
  auto& t = reporter.times;
  const char* ours = "WzDb_Prepared";
  const char* prebuilt = "GeosPrepared_PrebuiltPoints";
  const char* fromXY = "GeosPrepared_PointsFromXY";
  // Each ratio is our time over GEOS's, so a value above 1 means ours is slower. The line prints
  // only when all three benchmarks ran.
  if (t.count(ours) && t.count(prebuilt) && t.count(fromXY))
    std::printf("prepared intersection, wzdb / GEOS: %.2fx (points prebuilt in GEOS), "
                "%.2fx (GEOS points made from X/Y per test); target <= 1.5x\n",
                t[ours] / t[prebuilt], t[ours] / t[fromXY]);
  return 0;
}
