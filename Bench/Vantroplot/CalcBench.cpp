// The moving-average kernels over one million doubles, each next to the plainest loop
// computing the same average over the same array in the same run (the floor the
// kernel is held to).
#include "Calc/MovingAverages.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace CalcBench {

constexpr size_t kCount = 1000000;
constexpr int kPeriod = 20;

const std::vector<double>& prices()
{
    static const std::vector<double> values = [] {
        std::vector<double> v(kCount);
        double price = 100.0;
        unsigned seed = 12345;
        for (double& x : v) {
            seed = seed * 1103515245u + 12345u;
            price *= 1.0 + (double((seed >> 16) & 0x7FFF) / 32768.0 - 0.5) * 0.02;
            x = price;
        }
        return v;
    }();
    return values;
}

// Runs `fill(in, out)` over the prices per iteration.
template <class Fill>
void overPrices(benchmark::State& state, Fill fill)
{
    const std::vector<double>& in = prices();
    std::vector<double> out(in.size());
    for (auto _ : state) {
        fill(in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void BM_SMAKernel(benchmark::State& state)
{
    overPrices(state, [](const double* in, double* out) { Calc_SMA(in, kCount, kPeriod, CalcSkip::NotPositive, out); });
}
BENCHMARK(BM_SMAKernel)->Unit(benchmark::kMicrosecond);

// Running-sum window over an array known to hold only valid values.
void BM_SMAPlainLoop(benchmark::State& state)
{
    overPrices(state, [](const double* in, double* out) {
        double sum = 0.0;
        for (size_t i = 0; i < kCount; ++i) {
            sum += in[i];
            if (i >= size_t(kPeriod))
                sum -= in[i - kPeriod];
            const size_t window = i < size_t(kPeriod) ? i + 1 : size_t(kPeriod);
            out[i] = sum / double(window);
        }
    });
}
BENCHMARK(BM_SMAPlainLoop)->Unit(benchmark::kMicrosecond);

void BM_EMAKernel(benchmark::State& state)
{
    overPrices(state, [](const double* in, double* out) { Calc_EMA(in, kCount, kPeriod, CalcSkip::NotPositive, out); });
}
BENCHMARK(BM_EMAKernel)->Unit(benchmark::kMicrosecond);

void BM_EMAPlainLoop(benchmark::State& state)
{
    overPrices(state, [](const double* in, double* out) {
        const double alpha = 2.0 / (kPeriod + 1.0);
        double value = 0.0;
        for (size_t i = 0; i < kCount; ++i) {
            const double w = i + 1 < size_t(kPeriod) ? 2.0 / (double(i) + 2.0) : alpha;
            value = (1.0 - w) * value + w * in[i];
            out[i] = value;
        }
    });
}
BENCHMARK(BM_EMAPlainLoop)->Unit(benchmark::kMicrosecond);

}   // namespace CalcBench
