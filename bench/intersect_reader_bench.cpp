// The intersect-filter reader over 100,000 polygons (hexagons on a grid),
// side by side with the same rows tested one by one with the unprepared
// c_WzDbGeometry::Intersect, for two filters: a 200-vertex star polygon
// (argument 200) and a plain rectangle (argument 4). Prints tests per second
// of both and their ratio (target: the reader at least 1.5x).
#include <wzdb/exchange/c_WzDbReader_Intersect.h>
#include <wzdb/frame/c_WzDbReader.h>
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfBuilder.h>
#include <wzdb/geometry/c_WzDbGeometry.h>

#include <benchmark/benchmark.h>

#include "bench_ratio.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
const int kSide = 317;  // 317 x 317 > 100,000 cells
const int kRows = 100000;

// Rows of one geometry column that can be read again from the start, so
// that every run reads the same polygons without rebuilding them.
class c_PolygonRows : public c_WzDbReader
{
public:
  c_PolygonRows()
  {
    for (int i = 0; i < kRows; ++i)
    {
      const double cx = (i % kSide) * 10.0, cy = (i / kSide) * 10.0;
      c_Fgf fgf;
      c_FgfBuilder b(&fgf);
      b.SetPolygon(c_Fgf::CoordDim_XY, 1);
      b.AppendLinearRing(7);
      for (int k = 0; k <= 6; ++k)
      {
        const double a = 2 * M_PI * (k % 6) / 6;
        b.AppendPointXY(cx + 4 * std::cos(a), cy + 4 * std::sin(a));
      }
      m_Geometries.emplace_back();
      m_Geometries.back().SetFgf(fgf);
    }
  }
  void Rewind() { m_At = -1; }

  bool ReadNext() const override { return ++m_At < kRows; }
  const c_WzDbGeometry* GetGeometry(int) const override { return &m_Geometries[m_At]; }
  bool IsNull(int) const override { return false; }
  long long GetDataEpochTime() const override { return 0; }
  int GetPropertyIndex(const std::string&) const override { return 0; }
  int GetPropertyIndex(const char*) const override { return 0; }
  int GetPropertyCount() const override { return 1; }
  const char* GetPropertyName(int) const override { return "GEOMETRY"; }
  c_WzDbValue::e_WzDbValueType GetColumnType(int) const override { return c_WzDbValue::e_Geometry; }
  c_WzDbValue::e_WzDbValueType GetValueType(int) const override { return c_WzDbValue::e_Geometry; }
  bool CloseReader() const override { return true; }
  const c_WzDbDateTime* GetDateTime(int) const override { return nullptr; }
  const char* GetDateTimeText(int) const override { return nullptr; }
  double GetDouble(int) const override { return 0; }
  long long GetInt64(int) const override { return 0; }
  const wchar_t* GetStringU16(int) const override { return nullptr; }
  const char* GetStringU8(int) const override { return nullptr; }
  const void* GetBlob(int, unsigned int&) const override { return nullptr; }
  const char* GetGeometryFgf(int, int& size) const override
  {
    size = m_Geometries[m_At].GetFgf_count();
    return m_Geometries[m_At].GetFgf_data();
  }

private:
  std::vector<c_WzDbGeometry> m_Geometries;
  mutable int m_At = -1;
};

c_PolygonRows& Rows()
{
  static c_PolygonRows rows;
  return rows;
}

// A star of `n` vertices around the grid's centre, radius 600 to 1,200, or
// for n = 4 the rectangle around the grid's middle half.
c_WzDbGeometry Filter(int n)
{
  c_WzDbGeometry g;
  if (n == 4)
  {
    g.ParseFromWkt("POLYGON ((790 790, 2370 790, 2370 2370, 790 2370, 790 790))");
    return g;
  }
  c_Fgf fgf;
  c_FgfBuilder b(&fgf);
  b.SetPolygon(c_Fgf::CoordDim_XY, 1);
  b.AppendLinearRing(n + 1);
  for (int k = 0; k <= n; ++k)
  {
    const double a = 2 * M_PI * (k % n) / n, r = (k % 2) ? 1200 : 600;
    b.AppendPointXY(1580 + r * std::cos(a), 1580 + r * std::sin(a));
  }
  g.SetFgf(fgf);
  return g;
}

void Count(benchmark::State& state, int hits)
{
  state.counters["hits"] = hits;
  state.counters["tests/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRows,
                                                 benchmark::Counter::kIsRate);
}

void IntersectReader(benchmark::State& state)
{
  c_PolygonRows& rows = Rows();
  const c_WzDbGeometry filter = Filter(static_cast<int>(state.range(0)));
  int hits = 0;
  for (auto _ : state)
  {
    rows.Rewind();
    c_WzDbReader_Intersect reader(&rows, 0, filter.GetFgf());
    hits = 0;
    while (reader.ReadNext())
      ++hits;
    benchmark::DoNotOptimize(hits);
  }
  Count(state, hits);
}

void UnpreparedPerRow(benchmark::State& state)
{
  c_PolygonRows& rows = Rows();
  const c_WzDbGeometry filter = Filter(static_cast<int>(state.range(0)));
  int hits = 0;
  for (auto _ : state)
  {
    rows.Rewind();
    hits = 0;
    while (rows.ReadNext())
      hits += rows.GetGeometry(0)->Intersect(filter);
    benchmark::DoNotOptimize(hits);
  }
  Count(state, hits);
}

BENCHMARK(IntersectReader)->Arg(200)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(UnpreparedPerRow)->Arg(200)->Arg(4)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  c_RatioReporter reporter(c_RatioReporter::e_CpuTime);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  auto& t = reporter.times;
  for (const char* arg : {"200", "4"})
  {
    const std::string reader = std::string("IntersectReader/") + arg;
    const std::string plain = std::string("UnpreparedPerRow/") + arg;
    if (t.count(reader) && t.count(plain))
      std::printf("%3s-vertex filter: intersect reader %.0f tests/s, unprepared Intersect per row "
                  "%.0f tests/s; reader / unprepared %.2fx (target >= 1.5x)\n",
                  arg, kRows / (t[reader] / 1e3), kRows / (t[plain] / 1e3), t[plain] / t[reader]);
  }
  return 0;
}
