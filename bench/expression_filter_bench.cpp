// Expression filter speed: Population > 1000 and Name like 'A%' and not Code
// is null over 1,000,000 in-memory rows of a reader, with tables of 4, 64 and
// 512 columns, through c_WzDbExpressionEvaluate. Names are bound to columns
// once, while parsing; per row only the bound columns are copied into their
// cells before the tree is evaluated, so the cost per row must not grow with
// the column count. Prints rows per second and the ratio of each wider
// table's time to the narrowest one's.
#include <wzdb/expr/c_WzDbExpressionEvaluate.h>
#include <wzdb/frame/c_WzDbReader.h>
#include <wzdb/schema/c_WzDbValue.h>

#include <benchmark/benchmark.h>

#include "bench_ratio.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <strings.h>
#include <vector>

namespace
{
// Rows in every table; ReadNext stops after this many, and main's per-row figures divide by it.
const int kRows = 1000000;
// Selects recomputes this same condition by hand, so that BM_Filter can check the evaluator's
// count.
const char* kFilter = "Population > 1000 and Name like 'A%' and not Code is null";

// Rows held column by column: an integer, two texts and filler doubles. The
// filler columns all read one shared array: they are columns of the table
// like the others, but holding them apart would only cost memory.
class c_MemoryTable
{
public:
  // The kind of each column decides which array it reads and which value type the reader reports
  // for it.
  enum e_Column
  {
    e_Filler,
    e_Population,
    e_Name,
    e_Code
  };

  // The generator is seeded the same way for every width, and its draws don't depend on `columns`.
  // Tables of 4, 64 and 512 columns therefore hold the same rows and select the same count.
  explicit c_MemoryTable(int columns)
  {
    std::mt19937 random(12345);
    m_Population.resize(kRows);
    m_PopulationNull.resize(kRows);
    m_NameAt.resize(kRows);
    m_CodeAt.resize(kRows);
    for (int r = 0; r < kRows; ++r)
    {
      // About one row in twenty has a null population.
      m_PopulationNull[r] = random() % 20 == 0;
      // Values run from 0 to 4999, so roughly four in five of the non-null ones pass "> 1000".
      m_Population[r] = static_cast<std::int64_t>(random() % 5000);
      // Texts are stored as offsets into one growing string rather than pointers. Pointers would
      // dangle when the string reallocates.
      m_NameAt[r] = static_cast<std::uint32_t>(m_Texts.size());
      // Names are 5 to 12 letters, and only the first is upper case. Each ends with a NUL so
      // GetText can hand it out in place.
      int length = 5 + static_cast<int>(random() % 8);
      m_Texts += static_cast<char>('A' + random() % 26);
      for (int i = 1; i < length; ++i)
        m_Texts += static_cast<char>('a' + random() % 26);
      m_Texts += '\0';
      // About one code in ten is null, marked by the offset UINT32_MAX instead of a text.
      if (random() % 10 == 0)
        m_CodeAt[r] = UINT32_MAX;
      else
      {
        m_CodeAt[r] = static_cast<std::uint32_t>(m_Texts.size());
        m_Texts += "C" + std::to_string(random() % 1000);
        m_Texts += '\0';
      }
    }
    m_Filler.resize(kRows);
    for (int r = 0; r < kRows; ++r)
      m_Filler[r] = r * 0.5;
    // The three named columns sit among the filler ones, the last at the end.
    for (int c = 0; c < columns; ++c)
      m_Names.push_back("Field" + std::to_string(c));
    // For 4 columns this puts Population at 1, Name at 2 and Code at 3. For 64 it is 21, 32 and
    // 63; for 512 it is 170, 256 and 511.
    m_Names[columns / 3] = "Population";
    m_Names[columns / 2] = "Name";
    m_Names[columns - 1] = "Code";
    // Runs parallel to m_Names; every column not overwritten below is filler.
    m_Kinds.assign(m_Names.size(), e_Filler);
    m_Kinds[columns / 3] = e_Population;
    m_Kinds[columns / 2] = e_Name;
    m_Kinds[columns - 1] = e_Code;
  }

  int GetColumnCount() const { return static_cast<int>(m_Names.size()); }
  const std::string& GetName(int c) const { return m_Names[static_cast<size_t>(c)]; }
  e_Column GetKind(int c) const { return m_Kinds[static_cast<size_t>(c)]; }

  // Name and filler columns are never null.
  bool IsNull(int c, int r) const
  {
    switch (GetKind(c))
    {
    case e_Population: return m_PopulationNull[r];
    case e_Code: return m_CodeAt[r] == UINT32_MAX;
    default: return false;
    }
  }
  // Takes no column: population is the only integer column, and the reader checks the kind first.
  long long GetInt64(int r) const { return m_Population[r]; }
  double GetDouble(int r) const { return m_Filler[r]; }
  const char* GetText(int c, int r) const
  {
    if (IsNull(c, r))
      return nullptr;
    // Name and code columns share the text buffer; the kind picks which offset array to use.
    return m_Texts.data() + (GetKind(c) == e_Name ? m_NameAt[r] : m_CodeAt[r]);
  }

  // What the filter selects, computed directly.
  bool Selects(int r) const
  {
    // Kept as a direct reference for Expected, apart from the reader and the evaluator.
    const char* name = m_Texts.data() + m_NameAt[r];
    return !m_PopulationNull[r] && m_Population[r] > 1000 && (name[0] == 'A' || name[0] == 'a') &&
           m_CodeAt[r] != UINT32_MAX;
  }

private:
  std::vector<std::string> m_Names;
  std::vector<e_Column> m_Kinds;
  std::vector<std::int64_t> m_Population;
  std::vector<bool> m_PopulationNull;
  std::vector<std::uint32_t> m_NameAt;
  std::vector<std::uint32_t> m_CodeAt;
  std::string m_Texts;
  std::vector<double> m_Filler;
};

// A forward-only reader over the table: texts are handed out in place.
class c_MemoryReader : public c_WzDbReader
{
public:
  // Holds only a reference, so the table must outlive the reader; Table keeps each one in a static
  // map.
  explicit c_MemoryReader(const c_MemoryTable& table) : m_Table(table) {}

  // Setting -1 makes the next ReadNext land on row 0, so each benchmark iteration rereads all
  // rows.
  void Rewind() { m_Row = -1; }

  long long GetDataEpochTime() const override { return 0; }
  int GetPropertyIndex(const std::string& name) const override
  {
    return GetPropertyIndex(name.c_str());
  }
  // A case-insensitive linear search. The evaluator is meant to call it while parsing, so its cost
  // stays out of the per-row loop.
  int GetPropertyIndex(const char* name) const override
  {
    for (int c = 0; c < m_Table.GetColumnCount(); ++c)
      if (::strcasecmp(m_Table.GetName(c).c_str(), name) == 0)
        return c;
    return -1;
  }
  int GetPropertyCount() const override { return m_Table.GetColumnCount(); }
  const char* GetPropertyName(int i) const override
  {
    return Valid(i) ? m_Table.GetName(i).c_str() : nullptr;
  }
  // Population is Int64, filler is Double, and both text columns are StringU8. An index out of
  // range reports e_Null.
  c_WzDbValue::e_WzDbValueType GetColumnType(int i) const override
  {
    if (!Valid(i))
      return c_WzDbValue::e_Null;
    switch (m_Table.GetKind(i))
    {
    case c_MemoryTable::e_Population: return c_WzDbValue::e_Int64;
    case c_MemoryTable::e_Filler: return c_WzDbValue::e_Double;
    default: return c_WzDbValue::e_StringU8;
    }
  }
  c_WzDbValue::e_WzDbValueType GetValueType(int i) const override
  {
    return IsNull(i) ? c_WzDbValue::e_Null : GetColumnType(i);
  }
  bool CloseReader() const override { return true; }
  // Advances before comparing, so it returns true exactly kRows times after a Rewind.
  bool ReadNext() const override { return ++m_Row < kRows; }
  // Any index out of range reads as null rather than reaching the table.
  bool IsNull(int i) const override { return !Valid(i) || m_Table.IsNull(i, m_Row); }
  const c_WzDbDateTime* GetDateTime(int) const override { return nullptr; }
  const char* GetDateTimeText(int) const override { return nullptr; }
  double GetDouble(int i) const override
  {
    // Any column other than filler reads as 0 here.
    return m_Table.GetKind(i) == c_MemoryTable::e_Filler ? m_Table.GetDouble(m_Row) : 0;
  }
  long long GetInt64(int i) const override
  {
    return m_Table.GetKind(i) == c_MemoryTable::e_Population ? m_Table.GetInt64(m_Row) : 0;
  }
  const wchar_t* GetStringU16(int) const override { return nullptr; }
  const char* GetStringU8(int i) const override
  {
    c_MemoryTable::e_Column kind = m_Table.GetKind(i);
    return kind == c_MemoryTable::e_Name || kind == c_MemoryTable::e_Code ? m_Table.GetText(i, m_Row)
                                                                          : nullptr;
  }
  const void* GetBlob(int, unsigned int& size) const override
  {
    size = 0;
    return nullptr;
  }
  const c_WzDbGeometry* GetGeometry(int) const override { return nullptr; }
  const char* GetGeometryFgf(int, int& size) const override
  {
    size = 0;
    return nullptr;
  }

private:
  bool Valid(int i) const { return i >= 0 && i < m_Table.GetColumnCount(); }

  const c_MemoryTable& m_Table;
  // Mutable because the base class declares ReadNext const.
  mutable int m_Row = -1;
};

// Builds each width once and keeps it for every repetition. BM_Filter/4 and BM_HandWrittenFilter/4
// share the 4-column table.
const c_MemoryTable& Table(int columns)
{
  static std::map<int, std::unique_ptr<c_MemoryTable>> tables;
  std::unique_ptr<c_MemoryTable>& t = tables[columns];
  if (!t)
    t = std::make_unique<c_MemoryTable>(columns);
  return *t;
}

// Counted once per benchmark run, outside the timed loop.
int Expected(const c_MemoryTable& table)
{
  int n = 0;
  for (int r = 0; r < kRows; ++r)
    n += table.Selects(r) ? 1 : 0;
  return n;
}

void BM_Filter(benchmark::State& state)
{
  const c_MemoryTable& table = Table(static_cast<int>(state.range(0)));
  const int expected = Expected(table);
  c_MemoryReader reader(table);
  // Parsing binds the names to columns once; only EvaulateFilter runs per row.
  c_WzDbExpressionEvaluate filter(kFilter, &reader);
  filter.ParseExpression(nullptr);
  int selected = 0;
  for (auto _ : state)
  {
    // Reset per iteration, so the check after the loop sees exactly one pass.
    selected = 0;
    reader.Rewind();
    while (reader.ReadNext())
      selected += filter.EvaulateFilter() ? 1 : 0;
    benchmark::DoNotOptimize(selected);
  }
  // A mismatch marks the run as failed, and the reporter then drops its time.
  if (selected != expected)
    state.SkipWithError("the filter selected other rows than expected");
  state.counters["columns"] = static_cast<double>(table.GetColumnCount());
  state.counters["selected"] = selected;
  // kRows per iteration divided by the time per iteration gives rows per second.
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(kRows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Filter)->Arg(4)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

// The same rows read from the same reader into the same kind of cells and
// tested by hand-written code, as a floor for the cost of the evaluator.
void BM_HandWrittenFilter(benchmark::State& state)
{
  const c_MemoryTable& table = Table(static_cast<int>(state.range(0)));
  c_MemoryReader reader(table);
  c_WzDbValue population, name, code;
  int p = reader.GetPropertyIndex("Population"), n = reader.GetPropertyIndex("Name"),
      c = reader.GetPropertyIndex("Code");
  for (auto _ : state)
  {
    int selected = 0;
    reader.Rewind();
    while (reader.ReadNext())
    {
      reader.GetWzDbValueAs(p, c_WzDbValue::e_Int64, population);
      reader.GetWzDbValueAs(n, c_WzDbValue::e_StringU8, name);
      reader.GetWzDbValueAs(c, c_WzDbValue::e_StringU8, code);
      const char* text = name.GetStringU8();
      // The value type, not a null flag, tells whether the population was read.
      selected += (population.GetValueType() == c_WzDbValue::e_Int64 &&
                   population.GetInt64() > 1000 && (text[0] == 'A' || text[0] == 'a') &&
                   !code.IsNull())
                      ? 1
                      : 0;
    }
    benchmark::DoNotOptimize(selected);
  }
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(kRows), benchmark::Counter::kIsIterationInvariantRate);
}
// Only 4 columns, because main compares it against BM_Filter/4 alone.
BENCHMARK(BM_HandWrittenFilter)->Arg(4)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  // Real time per iteration, in milliseconds from the Unit setting; names are keyed as
  // function/argument.
  c_RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::string base = "BM_Filter/4";
  if (reporter.times.count(base))
  {
    double t4 = reporter.times[base];
    // t4 is milliseconds for 1,000,000 rows. For example, t4 = 50 gives 1e3/50 = 20 million
    // rows/s, and 50 * 1e6 / 1e6 = 50 ns per row.
    std::printf("filter, 4 columns: %.2f million rows/s (%.1f ns per row)\n", 1e3 / t4,
                t4 * 1e6 / kRows);
    for (const char* wide : {"BM_Filter/64", "BM_Filter/512"})
      if (reporter.times.count(wide))
        std::printf("%s / %s time per row = %.2f (independent of the column count: ~1.0)\n",
                    wide, base.c_str(), reporter.times[wide] / t4);
    // A value above 1 is how many times slower the evaluator is than the hand-written floor.
    if (reporter.times.count("BM_HandWrittenFilter/4"))
      std::printf("evaluator / hand-written filter = %.2f\n",
                  t4 / reporter.times["BM_HandWrittenFilter/4"]);
  }
  benchmark::Shutdown();
  return 0;
}
