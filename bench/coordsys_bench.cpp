// Coordinate transformation speed: 1,000,000 positions of an FGF line from
// WGS 84 geographic to UTM zone 33 through c_WzCsTransform, against a direct
// proj_trans_generic call on the same positions with the same operation,
// with the ratio of their times.
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfBuilder.h>
#include <wzdb/geometry/c_WzCsTransform.h>

#include <benchmark/benchmark.h>
#include <proj.h>

#include "bench_ratio.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kPositions = 1000000;
const char* const kFrom = "+proj=longlat +datum=WGS84 +no_defs";
const char* const kTo = "+proj=utm +zone=33 +datum=WGS84 +units=m +no_defs";

// Position i of the line: across the zone, longitude 9 to 21, latitude 40
// to 60.
void Position(int i, double& x, double& y)
{
  x = 9.0 + 12.0 * i / kPositions;
  y = 40.0 + 20.0 * ((i * 7919LL) % kPositions) / kPositions;
}

c_Fgf Line()
{
  c_Fgf f;
  c_FgfBuilder b(&f);
  b.SetPolyline(c_Fgf::CoordDim_XY, kPositions);
  for (int i = 0; i < kPositions; ++i)
  {
    double x, y;
    Position(i, x, y);
    b.AppendPointXY(x, y);
  }
  return f;
}

// Ours: the line's bytes as a c_Fgf holds them (ordinates 4 bytes off an
// 8-byte boundary), or shifted so that they lie on one.
void Ours(benchmark::State& state, bool aligned)
{
  const c_Fgf line = Line();
  const int len = line.GetFgf_count();
  std::vector<double> storage(len / 8 + 2);
  char* fgf = reinterpret_cast<char*>(storage.data()) + (aligned ? 4 : 0);
  c_WzCsTransform t;
  if (!t.Set(kFrom, kTo))
  {
    state.SkipWithError("Set failed");
    return;
  }
  for (auto _ : state)
  {
    state.PauseTiming();
    std::memcpy(fgf, line.GetFgf_data(), len);
    state.ResumeTiming();
    if (!t.Transform_Fgf(fgf, len))
      state.SkipWithError("transform failed");
    benchmark::DoNotOptimize(fgf);
  }
  state.SetItemsProcessed(state.iterations() * kPositions);
}

void BM_Line1M_WzCsTransform(benchmark::State& state) { Ours(state, false); }
void BM_Line1M_WzCsTransform_Aligned(benchmark::State& state) { Ours(state, true); }

// The peer: the same operation (made as c_WzCsTransform makes it) applied
// by one proj_trans_generic call to an interleaved X/Y array.
void BM_Line1M_ProjTransGeneric(benchmark::State& state)
{
  std::vector<double> source(2 * kPositions), xy(2 * kPositions);
  for (int i = 0; i < kPositions; ++i)
    Position(i, source[2 * i], source[2 * i + 1]);
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* src = proj_create(ctx, (std::string(kFrom) + " +type=crs").c_str());
  PJ* dst = proj_create(ctx, (std::string(kTo) + " +type=crs").c_str());
  PJ* raw = proj_create_crs_to_crs_from_pj(ctx, src, dst, nullptr, nullptr);
  PJ* op = raw ? proj_normalize_for_visualization(ctx, raw) : nullptr;
  if (!op)
    state.SkipWithError("PROJ setup failed");
  else
    for (auto _ : state)
    {
      state.PauseTiming();
      std::memcpy(xy.data(), source.data(), xy.size() * sizeof(double));
      state.ResumeTiming();
      size_t n = proj_trans_generic(op, PJ_FWD, xy.data(), 16, kPositions, xy.data() + 1, 16,
                                    kPositions, nullptr, 0, 0, nullptr, 0, 0);
      if (n != static_cast<size_t>(kPositions))
        state.SkipWithError("proj_trans_generic failed");
      benchmark::DoNotOptimize(xy.data());
    }
  state.SetItemsProcessed(state.iterations() * kPositions);
  proj_destroy(op);
  proj_destroy(raw);
  proj_destroy(src);
  proj_destroy(dst);
  proj_context_destroy(ctx);
}

BENCHMARK(BM_Line1M_WzCsTransform)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(3);
BENCHMARK(BM_Line1M_WzCsTransform_Aligned)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Repetitions(3);
BENCHMARK(BM_Line1M_ProjTransGeneric)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(3);

}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  // CPU time, because the machine may be shared while the benchmark runs.
  c_RatioReporter reporter(c_RatioReporter::e_CpuTime);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::string peer = "BM_Line1M_ProjTransGeneric";
  if (reporter.times.count(peer) && reporter.times[peer] > 0)
    for (const char* ours : {"BM_Line1M_WzCsTransform", "BM_Line1M_WzCsTransform_Aligned"})
      if (reporter.times.count(ours))
        std::printf("%s: %.0f positions/s; CPU time / direct proj_trans_generic = %.3f "
                    "(target <= 1.10)\n",
                    ours, kPositions / (reporter.times[ours] * 1e-3),
                    reporter.times[ours] / reporter.times[peer]);
  benchmark::Shutdown();
  return 0;
}
