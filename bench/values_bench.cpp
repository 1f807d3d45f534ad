// Value and schema speed: one reused c_WzDbValue set from 1,000,000 strings of
// 10 to 100 bytes (time and heap allocations per set, against std::string
// assignment as the peer), and the JSON round trip of a 200-column class
// definition.
//
// Allocations are counted by this binary's own malloc/calloc/realloc, which
// forward to glibc's allocator; the library's allocations resolve to them too.
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbValue.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern "C"
{
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
}

namespace
{
std::atomic<long long> g_Allocations{0};
}

extern "C"
{
void* malloc(size_t size)
{
  g_Allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
  g_Allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size)
{
  g_Allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(block, size);
}
}

namespace
{
const size_t kStrings = 1000000;

// 1,000,000 NUL-terminated texts of 10 to 100 random letters, in one block.
struct s_Texts
{
  std::vector<char> bytes;
  std::vector<size_t> starts;

  s_Texts()
  {
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> length(10, 100), letter('a', 'z');
    starts.reserve(kStrings);
    bytes.reserve(kStrings * 56);
    for (size_t i = 0; i < kStrings; ++i)
    {
      starts.push_back(bytes.size());
      for (int n = length(random); n > 0; --n)
        bytes.push_back(static_cast<char>(letter(random)));
      bytes.push_back(0);
    }
  }
  const char* Get(size_t i) const { return bytes.data() + starts[i]; }
};

const s_Texts& Texts()
{
  static const s_Texts texts;
  return texts;
}

// The counters of `sets` sets that made `allocations` heap allocations.
void CountSets(benchmark::State& state, long long sets, long long allocations)
{
  state.counters["allocs_per_set"] = double(allocations) / double(sets);
  state.counters["ns_per_set"] =
      benchmark::Counter(double(sets), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Each iteration sets the value from all 1,000,000 texts once; the first pass
// (the warm-up, when the block grows to the longest text) is reported apart.
void BM_ValueSetStringU8_Reused(benchmark::State& state)
{
  const s_Texts& texts = Texts();
  c_WzDbValue value;
  long long before = g_Allocations.load();
  for (size_t i = 0; i < kStrings; ++i)
    value.SetStringU8(texts.Get(i));
  double warmUp = double(g_Allocations.load() - before) / kStrings;

  long long sets = 0;
  before = g_Allocations.load();
  for (auto _ : state)
  {
    for (size_t i = 0; i < kStrings; ++i)
    {
      value.SetStringU8(texts.Get(i));
      benchmark::DoNotOptimize(value.GetStringU8());
    }
    sets += kStrings;
  }
  CountSets(state, sets, g_Allocations.load() - before);
  state.counters["allocs_per_set_first_pass"] = warmUp;
  state.SetItemsProcessed(sets);
}
BENCHMARK(BM_ValueSetStringU8_Reused)->Unit(benchmark::kMillisecond);

// The value cell passed through a null and a number between strings, as a
// reader's column cell sees it.
void BM_ValueSetMixed_Reused(benchmark::State& state)
{
  const s_Texts& texts = Texts();
  c_WzDbValue value;
  for (size_t i = 0; i < kStrings; ++i)
    value.SetStringU8(texts.Get(i));
  long long sets = 0;
  long long before = g_Allocations.load();
  for (auto _ : state)
  {
    for (size_t i = 0; i < kStrings; ++i)
    {
      switch (i % 4)
      {
      case 0:
        value.SetNull();
        break;
      case 1:
        value.SetInt64(static_cast<long long>(i));
        break;
      default:
        value.SetStringU8(texts.Get(i));
      }
      benchmark::DoNotOptimize(value.GetStringU8());
    }
    sets += kStrings;
  }
  CountSets(state, sets, g_Allocations.load() - before);
}
BENCHMARK(BM_ValueSetMixed_Reused)->Unit(benchmark::kMillisecond);

// Peer: a reused std::string assigned the same texts.
void BM_StdStringAssign_Reused(benchmark::State& state)
{
  const s_Texts& texts = Texts();
  std::string value;
  for (size_t i = 0; i < kStrings; ++i)
    value.assign(texts.Get(i));
  long long sets = 0;
  long long before = g_Allocations.load();
  for (auto _ : state)
  {
    for (size_t i = 0; i < kStrings; ++i)
    {
      value.assign(texts.Get(i));
      benchmark::DoNotOptimize(value.data());
    }
    sets += kStrings;
  }
  CountSets(state, sets, g_Allocations.load() - before);
}
BENCHMARK(BM_StdStringAssign_Reused)->Unit(benchmark::kMillisecond);

// 200 columns: a key, a geometry column with a spatial reference, and a mix of
// the other types with ordinary names.
c_WzDbClassDefinition* Definition200()
{
  static const c_WzDbValue::e_WzDbValueType kTypes[] = {c_WzDbValue::e_StringU8, c_WzDbValue::e_Int64,
                                                        c_WzDbValue::e_Double, c_WzDbValue::e_DateTime,
                                                        c_WzDbValue::e_Blob};
  std::string json = "{\"name\":\"parcels\",\"defgeom\":\"SHAPE\",\"ver\":12,\"ver_etime\":1700000000,\"cp\":\"1252\","
                     "\"columns\":[{\"name\":\"OBJECTID\",\"vt\":\"int64\",\"pk\":true,\"ro\":true,\"null\":false},"
                     "{\"name\":\"SHAPE\",\"vt\":\"geometry\",\"pk\":false,\"ro\":false,\"null\":true,\"isz\":false,"
                     "\"ism\":false,\"geomtypes\":4,\"srs_id\":25833,\"srs_authid\":\"25833\",\"srs_authname\":\"EPSG\","
                     "\"srs_desc\":\"ETRS89 / UTM zone 33N\",\"srs_proj4\":\"+proj=utm +zone=33 +ellps=GRS80 "
                     "+towgs84=0,0,0,0,0,0,0 +units=m +no_defs\"}";
  for (int i = 2; i < 200; ++i)
  {
    char column[160];
    std::snprintf(column, sizeof(column), ",{\"name\":\"ATTRIBUTE_%03d\",\"vt\":\"%s\",\"pk\":false,\"ro\":false,"
                  "\"null\":%s}",
                  i, c_WzDbValue::GetValueTypeString(kTypes[i % 5]), i % 3 ? "true" : "false");
    json += column;
  }
  json += "]}";
  c_WzDbClassDefinition* def = new c_WzDbClassDefinition;
  if (!def->ReadFromJson(json.c_str()) || def->GetProperties()->GetCount() != 200)
    std::abort();
  return def;
}

void BM_ClassDefinitionJsonRoundTrip200(benchmark::State& state)
{
  std::unique_ptr<c_WzDbClassDefinition> def(Definition200());
  std::string json;
  for (auto _ : state)
  {
    def->WriteAsJson(json);
    c_WzDbClassDefinition back;
    bool ok = back.ReadFromJson(json.c_str());
    benchmark::DoNotOptimize(ok);
  }
  state.counters["json_bytes"] = double(json.size());
}
BENCHMARK(BM_ClassDefinitionJsonRoundTrip200)->Unit(benchmark::kMicrosecond);

void BM_ClassDefinitionWriteJson200(benchmark::State& state)
{
  std::unique_ptr<c_WzDbClassDefinition> def(Definition200());
  std::string json;
  for (auto _ : state)
  {
    def->WriteAsJson(json);
    benchmark::DoNotOptimize(json.data());
  }
}
BENCHMARK(BM_ClassDefinitionWriteJson200)->Unit(benchmark::kMicrosecond);

void BM_ClassDefinitionReadJson200(benchmark::State& state)
{
  std::unique_ptr<c_WzDbClassDefinition> def(Definition200());
  std::string json;
  def->WriteAsJson(json);
  for (auto _ : state)
  {
    c_WzDbClassDefinition back;
    bool ok = back.ReadFromJson(json.c_str());
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_ClassDefinitionReadJson200)->Unit(benchmark::kMicrosecond);

// Deep copy by assignment (every field kept) against Copy() through JSON.
void BM_ClassDefinitionCopy200(benchmark::State& state)
{
  std::unique_ptr<c_WzDbClassDefinition> def(Definition200());
  for (auto _ : state)
  {
    c_WzDbClassDefinition copy(*def);
    benchmark::DoNotOptimize(copy.GetProperties());
  }
}
BENCHMARK(BM_ClassDefinitionCopy200)->Unit(benchmark::kMicrosecond);

void BM_ClassDefinitionCopyThroughJson200(benchmark::State& state)
{
  std::unique_ptr<c_WzDbClassDefinition> def(Definition200());
  for (auto _ : state)
  {
    std::unique_ptr<c_WzDbClassDefinition> copy(def->Copy());
    benchmark::DoNotOptimize(copy.get());
  }
}
BENCHMARK(BM_ClassDefinitionCopyThroughJson200)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
