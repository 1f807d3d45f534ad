// Expression filter speed: Population > 1000 and Name like 'A%' and not Code
// is null over 1,000,000 in-memory rows, with tables of 4, 64 and 512
// columns. Names are bound to columns once, while parsing; per row only the
// bound columns are copied into their cells before the tree is evaluated, so
// the cost per row must not grow with the column count. Prints rows per
// second and the ratio of each wider table's time to the narrowest one's.
#include <wzdb/expr/Exception.h>
#include <wzdb/expr/Expression.h>
#include <wzdb/expr/FunctionNode.h>
#include <wzdb/expr/c_ExpVariableCallBack.h>
#include <wzdb/schema/c_WzDbValue.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
const int kRows = 1000000;
const char* kFilter = "Population > 1000 and Name like 'A%' and not Code is null";

// Rows held column by column: an integer, two texts and filler doubles. The
// filler columns all read one shared array: they are columns of the table
// like the others, but holding them apart would only cost memory.
class c_MemoryTable
{
public:
  explicit c_MemoryTable(int columns)
  {
    std::mt19937 random(12345);
    m_Population.resize(kRows);
    m_PopulationNull.resize(kRows);
    m_NameAt.resize(kRows);
    m_CodeAt.resize(kRows);
    for (int r = 0; r < kRows; ++r)
    {
      m_PopulationNull[r] = random() % 20 == 0;
      m_Population[r] = static_cast<std::int64_t>(random() % 5000);
      m_NameAt[r] = static_cast<std::uint32_t>(m_Texts.size());
      int length = 5 + static_cast<int>(random() % 8);
      m_Texts += static_cast<char>('A' + random() % 26);
      for (int i = 1; i < length; ++i)
        m_Texts += static_cast<char>('a' + random() % 26);
      m_Texts += '\0';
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
    m_Names[columns / 3] = "Population";
    m_Names[columns / 2] = "Name";
    m_Names[columns - 1] = "Code";
    m_Kinds.assign(m_Names.size(), e_Filler);
    m_Kinds[columns / 3] = e_Population;
    m_Kinds[columns / 2] = e_Name;
    m_Kinds[columns - 1] = e_Code;
  }

  int GetColumnCount() const { return static_cast<int>(m_Names.size()); }

  // The column of that name, or -1 (a linear search: used while parsing).
  int GetPropertyIndex(const std::string& name) const
  {
    for (size_t c = 0; c < m_Names.size(); ++c)
      if (m_Names[c] == name)
        return static_cast<int>(c);
    return -1;
  }

  // Writes the value of column `c` in row `r` into `out`.
  void GetValue(int c, int r, c_WzDbValue& out) const
  {
    switch (m_Kinds[static_cast<size_t>(c)])
    {
    case e_Population:
      if (m_PopulationNull[r])
        out.SetNull();
      else
        out.SetInt64(m_Population[r]);
      break;
    case e_Name: out.SetStringU8(m_Texts.data() + m_NameAt[r]); break;
    case e_Code:
      if (m_CodeAt[r] == UINT32_MAX)
        out.SetNull();
      else
        out.SetStringU8(m_Texts.data() + m_CodeAt[r]);
      break;
    default: out.SetDouble(m_Filler[r]); break;
    }
  }

  // What the filter selects, computed directly.
  bool Selects(int r) const
  {
    const char* name = m_Texts.data() + m_NameAt[r];
    return !m_PopulationNull[r] && m_Population[r] > 1000 && (name[0] == 'A' || name[0] == 'a') &&
           m_CodeAt[r] != UINT32_MAX;
  }

private:
  enum e_Column
  {
    e_Filler,
    e_Population,
    e_Name,
    e_Code
  };
  std::vector<std::string> m_Names;
  std::vector<e_Column> m_Kinds;
  std::vector<std::int64_t> m_Population;
  std::vector<bool> m_PopulationNull;
  std::vector<std::uint32_t> m_NameAt;
  std::vector<std::uint32_t> m_CodeAt;
  std::string m_Texts;
  std::vector<double> m_Filler;
};

// Binds names to columns while parsing; before each row's evaluation it
// copies the bound columns (only those) into the cells the tree reads. The
// column accessor is chosen once per column, at binding time.
class c_RowBinding : public ExprEval::c_ExpVariableCallBack
{
public:
  explicit c_RowBinding(const c_MemoryTable& table) : m_Table(table) {}

  c_WzDbValue* GetVariable(const std::string& name) override
  {
    for (s_Bound& b : m_Bound)
      if (b.name == name)
        return b.cell.get();
    int index = m_Table.GetPropertyIndex(name);
    if (index < 0)
      return nullptr;
    m_Bound.push_back({name, index, std::make_unique<c_WzDbValue>()});
    return m_Bound.back().cell.get();
  }

  void Refresh(int row)
  {
    for (s_Bound& b : m_Bound)
      m_Table.GetValue(b.index, row, *b.cell);
  }

private:
  struct s_Bound
  {
    std::string name;
    int index;
    std::unique_ptr<c_WzDbValue> cell;
  };
  const c_MemoryTable& m_Table;
  std::vector<s_Bound> m_Bound;
};

const c_MemoryTable& Table(int columns)
{
  static std::map<int, std::unique_ptr<c_MemoryTable>> tables;
  std::unique_ptr<c_MemoryTable>& t = tables[columns];
  if (!t)
    t = std::make_unique<c_MemoryTable>(columns);
  return *t;
}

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
  c_RowBinding binding(table);
  ExprEval::Expression expression;
  ExprEval::FunctionList functions;
  functions.AddDefaultFunctions();
  expression.SetFunctionList(&functions);
  expression.SetExpVariableCallBack(&binding);
  expression.Parse(kFilter);
  int selected = 0;
  for (auto _ : state)
  {
    selected = 0;
    for (int r = 0; r < kRows; ++r)
    {
      binding.Refresh(r);
      const c_WzDbValue& v = expression.Evaluate();
      selected += (v.GetValueType() == c_WzDbValue::e_Int64 && v.GetInt64() != 0) ? 1 : 0;
    }
    benchmark::DoNotOptimize(selected);
  }
  if (selected != expected)
    state.SkipWithError("the filter selected other rows than expected");
  state.counters["columns"] = static_cast<double>(table.GetColumnCount());
  state.counters["selected"] = selected;
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(kRows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Filter)->Arg(4)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

// The same rows refreshed into the same cells and tested by hand-written
// code, as a floor for the cost of the evaluator itself.
void BM_HandWrittenFilter(benchmark::State& state)
{
  const c_MemoryTable& table = Table(static_cast<int>(state.range(0)));
  c_WzDbValue population, name, code;
  int p = table.GetPropertyIndex("Population"), n = table.GetPropertyIndex("Name"),
      c = table.GetPropertyIndex("Code");
  for (auto _ : state)
  {
    int selected = 0;
    for (int r = 0; r < kRows; ++r)
    {
      table.GetValue(p, r, population);
      table.GetValue(n, r, name);
      table.GetValue(c, r, code);
      const char* text = name.GetStringU8();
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
BENCHMARK(BM_HandWrittenFilter)->Arg(4)->Unit(benchmark::kMillisecond);

// Keeps each run's time so that the ratios can be printed at the end.
class c_RatioReporter : public benchmark::ConsoleReporter
{
public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override
  {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};
}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  c_RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::string base = "BM_Filter/4";
  if (reporter.times.count(base))
  {
    double t4 = reporter.times[base];
    std::printf("filter, 4 columns: %.2f million rows/s (%.1f ns per row)\n", 1e3 / t4,
                t4 * 1e6 / kRows);
    for (const char* wide : {"BM_Filter/64", "BM_Filter/512"})
      if (reporter.times.count(wide))
        std::printf("%s / %s time per row = %.2f (independent of the column count: ~1.0)\n",
                    wide, base.c_str(), reporter.times[wide] / t4);
    if (reporter.times.count("BM_HandWrittenFilter/4"))
      std::printf("evaluator / hand-written filter = %.2f\n",
                  t4 / reporter.times["BM_HandWrittenFilter/4"]);
  }
  benchmark::Shutdown();
  return 0;
}
