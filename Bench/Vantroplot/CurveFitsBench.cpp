// Curve fits: the power-law solve of one unit at 250, 500 and 1,000 daily points (with
// the evaluations it spent), one cost evaluation alone (the floor the search is
// budgeted by), a refit of all five units, and the regressions over 1,000 points.
#include "Calc/LPPLSolver.h"
#include "Calc/RegressionFits.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <vector>

namespace CurveFitsBench {

struct Series
{
    std::vector<double> t, p;
    LPPLLimits limits;
};

// Business days from 2019-01-07 following a bubble (Tc 30 days after the last point,
// z 0.5, w 9) with noise of about 1 % on ln p.
Series Bubble(int n)
{
    Series s;
    for (double d = 43472.0; int(s.t.size()) < n; d += 1.0)
        if (std::fmod(d, 7.0) >= 2.0)
            s.t.push_back(d);
    const double tc = s.t.back() + 30.0;
    const double b = -1.0 / (std::sqrt(tc - s.t.front()) - std::sqrt(30.0));
    uint32_t seed = 12345;
    for (double t : s.t) {
        seed = seed * 1103515245u + 12345u;
        const double noise = (double((seed >> 8) & 0xFFFF) / 65536.0 - 0.5) * 0.035;
        const double x = tc - t;
        const double xz = std::sqrt(x);
        s.p.push_back(std::exp(6.0 + b * xz + 0.15 * std::fabs(b) * xz * std::cos(9.0 * std::log(x) + 1.0) + noise));
    }
    s.limits = {s.t.front(), s.t.back(), s.t.back() + 90.0};
    return s;
}

// The same series sampled at every 5th, 21st, 63rd and 261st point: the week, month,
// quarter and year units of the daily bars.
Series Every(const Series& daily, size_t step)
{
    Series s;
    for (size_t i = step - 1; i < daily.t.size(); i += step) {
        s.t.push_back(daily.t[i]);
        s.p.push_back(daily.p[i]);
    }
    s.limits = daily.limits;
    return s;
}

// Arguments: points, kind. The anti-bubble fits the bubble series reversed in time: a
// decline that slows down.
void LPPLFitOneUnit(benchmark::State& state)
{
    Series s = Bubble(int(state.range(0)));
    const LPPLKind kind = LPPLKind(state.range(1));
    if (kind == LPPLKind::AntiBubble)
        std::reverse(s.p.begin(), s.p.end());
    LPPLFit fit;
    for (auto _ : state) {
        fit = SolveLPPL(kind, s.t.data(), s.p.data(), s.t.size(), s.limits);
        // The read-only form: 1.7.1's read-write one handed a double back changed under GCC -O3.
        benchmark::DoNotOptimize(static_cast<const double&>(fit.Tc));
    }
    state.counters["evaluations"] = fit.evaluations;
    state.counters["grid_evaluations"] = fit.gridEvaluations;
    state.counters["tc_after_last"] = fit.Tc - s.t.back();
}
BENCHMARK(LPPLFitOneUnit)
    ->Args({250, 16})
    ->Args({500, 16})
    ->Args({1000, 16})
    ->Args({1000, 32})
    ->Unit(benchmark::kMillisecond);

// One evaluation on every point with a new Tc, z and w each time (nothing cached).
void LPPLOneEvaluation(benchmark::State& state)
{
    const Series s = Bubble(int(state.range(0)));
    std::vector<double> y(s.p.size());
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = std::log(s.p[i]);
    LPPLProblem problem(LPPLKind::Bubble, s.t.data(), y.data(), y.size());
    double tc = s.t.back() + 20.0;
    for (auto _ : state) {
        tc = tc > s.t.back() + 40.0 ? s.t.back() + 20.0 : tc + 0.37;
        benchmark::DoNotOptimize(problem.Cost(tc, 0.3 + (tc - s.t.back()) * 0.01, 7.0 + (tc - s.t.back()) * 0.1));
    }
}
BENCHMARK(LPPLOneEvaluation)->Arg(250)->Arg(1000)->Unit(benchmark::kMicrosecond);

void LPPLRefitFiveUnits(benchmark::State& state)
{
    const Series day = Bubble(1000);
    const Series units[5] = {Every(day, 261), Every(day, 63), Every(day, 21), Every(day, 5), day};
    LPPLFit fits[5];
    for (auto _ : state)
        for (int u = 0; u < 5; ++u)
            fits[u] = SolveLPPL(LPPLKind::Bubble, units[u].t.data(), units[u].p.data(), units[u].t.size(), units[u].limits, fits[u]);
    state.counters["indeterminate_units"] = fits[0].indeterminate + fits[1].indeterminate + fits[2].indeterminate +
                                            fits[3].indeterminate + fits[4].indeterminate;
}
BENCHMARK(LPPLRefitFiveUnits)->Unit(benchmark::kMillisecond);

FitWindow Window(const Series& s)
{
    return {s.t.front(), s.t.back()};
}

void LinearFit1000(benchmark::State& state)
{
    const Series s = Bubble(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(FitLinear(s.t.data(), s.p.data(), s.t.size(), Window(s)).B);
}
BENCHMARK(LinearFit1000)->Unit(benchmark::kMicrosecond);

void ExponentialFit1000(benchmark::State& state)
{
    const Series s = Bubble(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(FitExponential(s.t.data(), s.p.data(), s.t.size(), Window(s)).A);
}
BENCHMARK(ExponentialFit1000)->Unit(benchmark::kMicrosecond);

void PolynomialFit1000(benchmark::State& state)
{
    const Series s = Bubble(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(FitPolynomial(s.t.data(), s.p.data(), s.t.size(), Window(s), state.range(0)).R);
}
BENCHMARK(PolynomialFit1000)->Arg(2)->Arg(9)->Unit(benchmark::kMicrosecond);

}   // namespace CurveFitsBench
