// The resumable RSI, stochastic RSI, the signal line's averages over the RSI and the
// running volume range against their whole forms:
// over random inputs with gaps, inputs that change from a cut point on (every cut, from
// the first item to past the last), the kernel resumed there from the states a run over
// the old inputs left gives bit for bit the whole kernel's outputs over the new ones,
// and leaves the states a run over the new inputs from the first item leaves (so the
// next step resumes from right states too).
#include "Calc/MovingAverages.h"
#include "Calc/Oscillators.h"
#include "Calc/VolumeFlow.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <any>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace ResumableOscillatorsTest {

constexpr double kNone = kCalcNone;
constexpr size_t kCount = 48;

// Where the inputs have no usable value.
enum class Gaps { None, Scattered, LongRun, Leading };

const char* GapsName(Gaps g)
{
    switch (g) {
    case Gaps::None: return "no_gaps";
    case Gaps::Scattered: return "scattered_gaps";
    case Gaps::LongRun: return "a_run_of_gaps_longer_than_the_period";
    case Gaps::Leading: return "leading_gaps";
    }
    return "";
}

bool IsGap(Gaps g, size_t i, std::mt19937_64& rng)
{
    switch (g) {
    case Gaps::None: return false;
    case Gaps::Scattered: return std::uniform_int_distribution<int>(0, 4)(rng) == 0;
    case Gaps::LongRun: return i >= 10 && i < 30;
    case Gaps::Leading: return i < 6;
    }
    return false;
}

// A random walk of closes on a coarse grid (equal closes happen: changes of 0), a gap
// being no value, 0 or a negative close in turn.
std::vector<double> MakeCloses(std::mt19937_64& rng, Gaps gaps)
{
    std::uniform_int_distribution<int> step(-4, 4);
    std::vector<double> out(kCount);
    double price = 50.0;
    const double gapValues[] = {kNone, 0.0, -2.5};
    for (size_t i = 0; i < kCount; ++i) {
        price = std::max(1.0, price + step(rng) * 0.25);
        out[i] = IsGap(gaps, i, rng) ? gapValues[i % 3] : price;
    }
    return out;
}

// The new inputs: the old ones before `cut`, new ones from there on (gaps included).
std::vector<double> ChangedFrom(const std::vector<double>& old, size_t cut, std::mt19937_64& rng, Gaps gaps)
{
    std::vector<double> now = MakeCloses(rng, gaps);
    std::copy(old.begin(), old.begin() + std::min(cut, old.size()), now.begin());
    return now;
}

template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// The fields of a state, for a comparison bit for bit.
std::vector<uint64_t> FieldsOf(const CalcRSIState& s)
{
    return {std::bit_cast<uint64_t>(s.sumGain), std::bit_cast<uint64_t>(s.sumLoss), std::bit_cast<uint64_t>(s.previous),
            std::bit_cast<uint64_t>(s.change), uint64_t(s.entries), uint64_t(s.havePrevious)};
}
std::vector<uint64_t> FieldsOf(const CalcEMAState& s)
{
    return {std::bit_cast<uint64_t>(s.value), uint64_t(s.valid)};
}
std::vector<uint64_t> FieldsOf(const CalcSMAState& s)
{
    return {std::bit_cast<uint64_t>(s.sum), uint64_t(s.window), uint64_t(s.oldest)};
}
std::vector<uint64_t> FieldsOf(size_t valid)
{
    return {uint64_t(valid)};
}
std::vector<uint64_t> FieldsOf(const CalcRunningRange& r)
{
    return {std::bit_cast<uint64_t>(r.lo), std::bit_cast<uint64_t>(r.hi)};
}

// One run: the outputs (columns one after the other), the states left, and their fields.
struct KernelRun
{
    std::vector<double> out;
    std::any states;
    std::vector<uint64_t> fields;
};

// A resumable kernel over inputs, resumed at `from` over the states of an earlier run
// (a default one: a first run).
using Resumed = std::function<KernelRun(const std::vector<double>& in, size_t from, const KernelRun& earlier)>;
using Whole = std::function<std::vector<double>(const std::vector<double>& in)>;

template <class State, class Call>
Resumed ResumedBy(size_t columns, Call call)
{
    return [=](const std::vector<double>& in, size_t from, const KernelRun& earlier) {
        std::vector<State> states(in.size());
        if (earlier.states.has_value())
            states = std::any_cast<const std::vector<State>&>(earlier.states);
        KernelRun run{earlier.out, {}, {}};
        run.out.resize(in.size() * columns, 123.0);
        call(in, from, states.data(), run.out.data());
        for (const State& s : states)
            for (uint64_t f : FieldsOf(s))
                run.fields.push_back(f);
        run.states = std::move(states);
        return run;
    };
}

// The stochastic stage's input: the stage RSI of the closes.
std::vector<double> StageOf(const std::vector<double>& closes, int period)
{
    std::vector<double> stage(closes.size());
    Calc_RSIStochStage(closes.data(), closes.size(), period, stage.data());
    return stage;
}

// Dates of the items: ascending by one, some without a value.
std::vector<double> DatesOf(size_t count)
{
    std::vector<double> dates(count);
    for (size_t i = 0; i < count; ++i)
        dates[i] = i % 11 == 7 ? kNone : 100.0 + double(i);
    return dates;
}

using Input = std::function<std::vector<double>(const std::vector<double>&)>;

struct Kind
{
    std::string name;
    Resumed resumed;
    Whole whole;
    // The kernel's input made of the closes (the stochastic position reads the stage RSI).
    Input input = [](const std::vector<double>& c) { return c; };
};

// A kernel of one input and one output: `resumable(in, count, from, states, out)` and
// `whole(in, count, out)`.
template <class State, class Resumable, class WholeKernel>
Kind KernelKind(std::string name, Resumable resumable, WholeKernel whole, Input input = {})
{
    Kind k{std::move(name),
           ResumedBy<State>(1, [=](const std::vector<double>& in, size_t from, State* s, double* out) {
               resumable(in.data(), in.size(), from, s, out);
           }),
           [=](const std::vector<double>& in) {
               std::vector<double> out(in.size(), 123.0);
               whole(in.data(), in.size(), out.data());
               return out;
           }};
    if (input)
        k.input = input;
    return k;
}

std::vector<Kind> Kinds()
{
    using In = const double*;
    std::vector<Kind> kinds;
    for (int period : {1, 3, 14}) {
        const std::string p = std::to_string(period);
        kinds.push_back(KernelKind<CalcRSIState>(
            "RSI" + p, [=](In in, size_t n, size_t from, CalcRSIState* s, double* out) {
                Calc_RSIResumable(in, n, period, from, s, out);
            },
            [=](In in, size_t n, double* out) { Calc_RSI(in, n, period, out); }));
        kinds.push_back(KernelKind<CalcRSIState>(
            "RSIStochStage" + p, [=](In in, size_t n, size_t from, CalcRSIState* s, double* out) {
                Calc_RSIStochStageResumable(in, n, period, from, s, out);
            },
            [=](In in, size_t n, double* out) { Calc_RSIStochStage(in, n, period, out); }));
        kinds.push_back(KernelKind<size_t>(
            "WindowStochastic" + p + "_of_the_stage_RSI" + p,
            [=](In in, size_t n, size_t from, size_t* s, double* out) {
                Calc_WindowStochasticResumable(in, n, period, 0.001, from, s, out);
            },
            [=](In in, size_t n, double* out) { Calc_WindowStochastic(in, n, period, 0.001, out); },
            [=](const std::vector<double>& closes) { return StageOf(closes, period); }));
    }
    // The signal line over the RSI: an EMA or SMA of the RSI values (none passed over).
    const Input rsiOf = [](const std::vector<double>& closes) {
        std::vector<double> rsi(closes.size());
        Calc_RSI(closes.data(), closes.size(), 3, rsi.data());
        return rsi;
    };
    for (int period : {1, 4}) {
        const std::string p = std::to_string(period);
        kinds.push_back(KernelKind<CalcEMAState>(
            "SignalEMA" + p + "_of_the_RSI3", [=](In in, size_t n, size_t from, CalcEMAState* s, double* out) {
                Calc_EMAResumable(in, n, period, CalcSkip::NoValue, from, s, out);
            },
            [=](In in, size_t n, double* out) { Calc_EMA(in, n, period, CalcSkip::NoValue, out); }, rsiOf));
        kinds.push_back(KernelKind<CalcSMAState>(
            "SignalSMA" + p + "_of_the_RSI3", [=](In in, size_t n, size_t from, CalcSMAState* s, double* out) {
                Calc_SMAResumable(in, n, period, CalcSkip::NoValue, from, s, out);
            },
            [=](In in, size_t n, double* out) { Calc_SMA(in, n, period, CalcSkip::NoValue, out); }, rsiOf));
    }
    // The volume range over the items dated 105 .. 140 (the closes serve as volumes).
    const std::vector<double> dates = DatesOf(kCount);
    const auto rangeColumns = [](const std::vector<CalcRunningRange>& r, double* out) {
        for (size_t i = 0; i < r.size(); ++i) {
            out[i] = r[i].lo;
            out[r.size() + i] = r[i].hi;
        }
    };
    kinds.push_back({"RunningRange_dated_105_to_140",
                     ResumedBy<CalcRunningRange>(2, [=](const std::vector<double>& in, size_t from, CalcRunningRange* s,
                                                        double* out) {
                         Calc_RunningRange(dates.data(), in.data(), in.size(), 105.0, 140.0, from, s);
                         rangeColumns(std::vector<CalcRunningRange>(s, s + in.size()), out);
                     }),
                     [=](const std::vector<double>& in) {
                         // The walk of the rule's text, item by item.
                         std::vector<CalcRunningRange> r(in.size());
                         double lo = DBL_MAX, hi = kNone;
                         for (size_t i = 0; i < in.size(); ++i) {
                             if (dates[i] != kNone && dates[i] >= 105.0 && dates[i] <= 140.0 && in[i] != kNone) {
                                 lo = std::min(lo, in[i]);
                                 hi = std::max(hi, in[i]);
                             }
                             r[i] = {lo, hi};
                         }
                         std::vector<double> out(in.size() * 2);
                         rangeColumns(r, out.data());
                         return out;
                     }});
    return kinds;
}

struct ResumeCase
{
    std::string name;
    Kind kind;
    Gaps gaps;
};

std::vector<ResumeCase> Cases()
{
    std::vector<ResumeCase> cases;
    for (const Kind& k : Kinds())
        for (Gaps g : {Gaps::None, Gaps::Scattered, Gaps::LongRun, Gaps::Leading})
            cases.push_back({k.name + "_" + GapsName(g), k, g});
    return cases;
}

void PrintTo(const ResumeCase& c, std::ostream* os)
{
    *os << c.name;
}

class CalcResumeOscillator : public testing::TestWithParam<ResumeCase>
{
};

TEST_P(CalcResumeOscillator, EveryCutEqualsTheWholeKernelBitForBit)
{
    const ResumeCase& c = GetParam();
    std::mt19937_64 rng(std::hash<std::string>{}(c.name));
    size_t moved = 0;         // cuts whose change reached an output at or after the cut
    bool anyValue = false;    // (a kernel that gives no value anywhere moves nothing)
    for (size_t cut = 0; cut <= kCount; ++cut) {
        SCOPED_TRACE("resumed at " + std::to_string(cut));
        const std::vector<double> oldCloses = MakeCloses(rng, c.gaps);
        const std::vector<double> nowCloses = ChangedFrom(oldCloses, cut, rng, c.gaps);
        const std::vector<double> old = c.kind.input(oldCloses), now = c.kind.input(nowCloses);
        const KernelRun first = c.kind.resumed(old, 0, KernelRun{});
        const KernelRun resumed = c.kind.resumed(now, cut, first);
        const std::vector<double> expected = c.kind.whole(now);
        ASSERT_EQ(resumed.out.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(std::bit_cast<uint64_t>(resumed.out[i]), std::bit_cast<uint64_t>(expected[i]))
                << "at " << i << ": resumed " << resumed.out[i] << ", whole " << expected[i];
        // The first run is the whole kernel too, and the resumed run leaves the states of
        // a run over the new inputs from the first item.
        ASSERT_TRUE(SameBits(first.out, c.kind.whole(old)));
        ASSERT_EQ(resumed.fields, c.kind.resumed(now, 0, KernelRun{}).fields);
        if (!SameBits(first.out, expected))
            ++moved;
        anyValue = anyValue || std::any_of(expected.begin(), expected.end(), [](double v) { return v != kNone; });
    }
    // The changes were seen: a resumption that kept the old outputs would fail above.
    if (anyValue)
        EXPECT_GT(moved, kCount / 2);
}

INSTANTIATE_TEST_SUITE_P(Kernels, CalcResumeOscillator, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ResumeCase>& info) { return info.param.name; });

}   // namespace ResumableOscillatorsTest
