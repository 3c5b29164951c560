#pragma once
// The benchmark programs' common run: Google Benchmark's own CSV reporter aborts when a
// later benchmark carries a counter the first one lacked, which most of our programs do
// (each benchmark reports its own yardstick ratios). With "--benchmark_format=csv" or
// "--benchmark_out_format=csv" the runs are collected and written at the end, under a
// header holding every counter seen; a run without a counter leaves its cell empty.
// Console and JSON output are Google Benchmark's own. Single-threaded, as the runner.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class BenchUnionCsvReporter : public benchmark::BenchmarkReporter
{
public:
    bool ReportContext(const Context& context) override
    {
        PrintBasicContext(&GetErrorStream(), context);
        return true;
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            for (const auto& [name, counter] : run.counters) {
                (void)counter;
                if (name != "bytes_per_second" && name != "items_per_second" && !Known(name))
                    m_names.push_back(name);
            }
            m_runs.push_back(run);
        }
    }

    void Finalize() override
    {
        std::ostream& out = GetOutputStream();
        out << "name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,label,"
               "error_occurred,error_message";
        for (const std::string& name : m_names)
            out << ",\"" << name << "\"";
        out << '\n';
        for (const Run& run : m_runs)
            Row(out, run);
        out.flush();
    }

private:
    bool Known(const std::string& name) const
    {
        for (const std::string& n : m_names) {
            if (n == name)
                return true;
        }
        return false;
    }

    static std::string Quoted(std::string text)
    {
        for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 2))
            text.insert(at, 1, '"');
        return '"' + text + '"';
    }

    void Row(std::ostream& out, const Run& run) const
    {
        out << Quoted(run.benchmark_name()) << ',';
        if (run.error_occurred) {
            out << ",,,,,,true," << Quoted(run.error_message) << std::string(m_names.size(), ',') << '\n';
            return;
        }
        if (run.run_type != Run::RT_Aggregate || run.aggregate_unit == benchmark::StatisticUnit::kTime)
            out << run.iterations;
        out << ',' << run.GetAdjustedRealTime() << ',' << run.GetAdjustedCPUTime() << ','
            << benchmark::GetTimeUnitString(run.time_unit) << ',';
        const auto bytes = run.counters.find("bytes_per_second");
        if (bytes != run.counters.end())
            out << bytes->second.value;
        out << ',';
        const auto items = run.counters.find("items_per_second");
        if (items != run.counters.end())
            out << items->second.value;
        out << ',';
        if (!run.report_label.empty())
            out << Quoted(run.report_label);
        out << ",,";
        for (const std::string& name : m_names) {
            out << ',';
            const auto c = run.counters.find(name);
            if (c != run.counters.end())
                out << c->second.value;
        }
        out << '\n';
    }

    std::vector<std::string> m_names;   // in order of first appearance
    std::vector<Run> m_runs;
};

// Initialises Google Benchmark from the command line and runs the selected benchmarks,
// with the reporter above wherever CSV is asked for. Returns main's exit code.
inline int Bench_RunAll(int argc, char** argv)
{
    bool csvDisplay = false, csvFile = false, toFile = false;
    for (int i = 1; i < argc; ++i) {
        csvDisplay |= std::strcmp(argv[i], "--benchmark_format=csv") == 0;
        csvFile |= std::strcmp(argv[i], "--benchmark_out_format=csv") == 0;
        toFile |= std::strncmp(argv[i], "--benchmark_out=", 16) == 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::unique_ptr<BenchUnionCsvReporter> display, file;
    if (csvDisplay)
        display = std::make_unique<BenchUnionCsvReporter>();
    if (csvFile && toFile)
        file = std::make_unique<BenchUnionCsvReporter>();
    benchmark::RunSpecifiedBenchmarks(display.get(), file.get());
    benchmark::Shutdown();
    return 0;
}
