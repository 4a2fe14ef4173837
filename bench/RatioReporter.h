#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console report, keeping each benchmark's mean seconds per iteration so that a program can
// print its ratios against the peer tool after the run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration)
                m_seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
    }
    // The benchmark registered under `name` (its full name adds the options); 0 when not run.
    double meanOf(const std::string &name) const
    {
        for (const auto &[full, mean] : m_seconds)
            if (full == name || full.rfind(name + "/", 0) == 0)
                return mean;
        return 0;
    }

private:
    std::map<std::string, double> m_seconds;
};
