// The console reporter of the benchmarks that print ratios against a peer: it
// prints the usual table and keeps each benchmark's time by name, so that the
// figures and ratios can be printed after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class c_RatioReporter : public benchmark::ConsoleReporter
{
public:
  enum e_Clock
  {
    e_RealTime,
    e_CpuTime  // for benchmarks that may run while the machine is shared
  };

  explicit c_RatioReporter(e_Clock clock = e_RealTime) : m_Clock(clock) {}

  // Time per iteration in the benchmark's own unit, by name: the function
  // name followed by its arguments ("BM_Filter/4"), without the minimum time
  // or repetition parts. A benchmark run with repetitions keeps its median,
  // one run alone its only time; runs that failed are left out.
  std::map<std::string, double> times;

  void ReportRuns(const std::vector<Run>& runs) override
  {
    for (const Run& r : runs)
    {
      if (r.error_occurred)
        continue;
      const std::string name = Name(r);
      const double time = m_Clock == e_CpuTime ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        times[name] = time;
      else if (r.run_type == Run::RT_Iteration && !times.count(name))
        times[name] = time;
    }
    ConsoleReporter::ReportRuns(runs);
  }

private:
  static std::string Name(const Run& r)
  {
    const benchmark::BenchmarkName& n = r.run_name;
    return n.args.empty() ? n.function_name : n.function_name + "/" + n.args;
  }

  e_Clock m_Clock;
};
