#pragma once
// Timing for benchmarks that measure their own floor before running: thread CPU time,
// so that on a loaded machine the ratios stay meaningful where wall time does not
// (Google Benchmark's "CPU" column measures the same).
#include <algorithm>
#include <ctime>
#include <vector>

inline double BenchTiming_ThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Median of `runs` timings of f, in milliseconds of thread CPU time.
template <class F>
double BenchTiming_MedianMs(int runs, F&& f)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const double t0 = BenchTiming_ThreadMs();
        f();
        t.push_back(BenchTiming_ThreadMs() - t0);
    }
    std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
    return t[t.size() / 2];
}
