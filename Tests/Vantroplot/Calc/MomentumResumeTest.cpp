// The resumable momentum kernels (MACD, PPO, PVO, PMO, TRIX, TSI, ROC, Coppock, the
// smoothed line, the crossings of both rules, the widened range) against their whole
// forms: random inputs with gaps that change from a cut on, the kernel resumed there
// from what a run over the old inputs left, then resumed once more further on after a
// second change, give bit for bit what the whole kernel gives over the final inputs.
// Every cut of the series is tried, and a row must see its outputs change (else it
// would prove nothing).
#include "Calc/EMADifference.h"
#include "Calc/Momentum.h"
#include "Calc/RangeExtremes.h"

#include <gtest/gtest.h>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace MomentumResumeTest {

constexpr double kNone = kCalcNone;
constexpr size_t kCount = 90;

using Columns = std::vector<std::vector<double>>;

// A resumable kernel with its outputs and states: Resume(inputs, from) resumes at `from`
// (0 on the first run).
class Resumption
{
public:
    virtual ~Resumption() = default;
    virtual void Resume(const Columns& in, size_t from) = 0;
    Columns out;
};
using WholeFn = std::function<Columns(const Columns& in)>;

template <class State, class Kernel>
class ResumptionOf : public Resumption
{
public:
    ResumptionOf(size_t outputs, Kernel kernel) : m_kernel(kernel)
    {
        out.assign(outputs, std::vector<double>(kCount, 123.0));
    }
    void Resume(const Columns& in, size_t from) override
    {
        m_states.resize(kCount);
        m_kernel(in, from, m_states.data(), out);
    }

private:
    Kernel m_kernel;
    std::vector<State> m_states;
};

template <class State, class Kernel>
std::function<std::unique_ptr<Resumption>()> ResumptionsOf(size_t outputs, Kernel kernel)
{
    return [=] { return std::unique_ptr<Resumption>(new ResumptionOf<State, Kernel>(outputs, kernel)); };
}

// Int codes carried as doubles, so that one comparison serves every output.
std::vector<double> AsDoubles(const std::vector<int>& v)
{
    return std::vector<double>(v.begin(), v.end());
}

// --- inputs ----------------------------------------------------------------------------

enum class Gaps { None, Scattered, Runs };

const char* GapsName(Gaps g)
{
    return g == Gaps::None ? "no_gaps" : g == Gaps::Scattered ? "scattered_gaps" : "runs_of_gaps";
}

// A price-like walk; gaps are no value, 0 or a negative value (each kernel's skip rule
// decides which it passes over).
void FillPrices(std::vector<double>& v, size_t from, Gaps gaps, std::mt19937& rng)
{
    std::uniform_real_distribution<double> step(-2.0, 2.1);
    std::uniform_int_distribution<int> pick(0, 99);
    const double gapValues[] = {kNone, 0.0, -3.0};
    double x = from > 0 && v[from - 1] > 0.0 ? v[from - 1] : 50.0;
    size_t runLeft = 0;
    for (size_t i = from; i < v.size(); ++i) {
        x = std::max(1.0, x + step(rng));
        v[i] = x;
        if (gaps == Gaps::Scattered && pick(rng) < 15)
            v[i] = gapValues[size_t(pick(rng)) % 3];
        if (gaps == Gaps::Runs) {
            if (runLeft == 0 && pick(rng) < 6)
                runLeft = size_t(5 + pick(rng) % 12);
            if (runLeft > 0) {
                --runLeft;
                v[i] = gapValues[size_t(pick(rng)) % 3];
            }
        }
    }
}

// A line and a signal that cross often (the signal trails the line), with gaps of no
// value in either.
void FillLines(std::vector<double>& line, std::vector<double>& signal, size_t from, Gaps gaps, std::mt19937& rng)
{
    std::uniform_real_distribution<double> step(-1.0, 1.0);
    std::uniform_int_distribution<int> pick(0, 99);
    double l = from > 0 && Calc_Has(line[from - 1]) ? line[from - 1] : 0.0;
    double s = from > 0 && Calc_Has(signal[from - 1]) ? signal[from - 1] : 0.0;
    size_t runLeft = 0;
    for (size_t i = from; i < line.size(); ++i) {
        l += step(rng);
        s += (l - s) * 0.4;
        line[i] = l;
        signal[i] = s;
        bool gap = gaps == Gaps::Scattered && pick(rng) < 12;
        if (gaps == Gaps::Runs) {
            if (runLeft == 0 && pick(rng) < 6)
                runLeft = size_t(3 + pick(rng) % 8);
            if (runLeft > 0) {
                --runLeft;
                gap = true;
            }
        }
        if (gap)
            (pick(rng) % 2 ? line : signal)[i] = kNone;
    }
}

// --- the kinds -------------------------------------------------------------------------

struct Kind
{
    std::string name;
    bool lines;   // inputs: a line and a signal, else one price column
    std::function<std::unique_ptr<Resumption>()> make;
    WholeFn whole;
};

Kind EMADifference(const char* name, int fast, int slow, int signal, bool percent)
{
    const auto kernel = [=](const Columns& in, size_t from, CalcEMADiffState* states, Columns& out) {
        Calc_EMADifferenceResumable(in[0].data(), kCount, fast, slow, signal, percent, from, states,
                                    {out[0].data(), out[1].data(), out[2].data(), out[3].data()});
    };
    const auto whole = [=](const Columns& in) {
        Columns out(4, std::vector<double>(kCount));
        Calc_EMADifference(in[0].data(), kCount, fast, slow, signal, percent,
                           {out[0].data(), out[1].data(), out[2].data(), out[3].data()});
        return out;
    };
    return {name, false, ResumptionsOf<CalcEMADiffState>(4, kernel), whole};
}

Kind PVO(int fast, int slow, int signal)
{
    const auto kernel = [=](const Columns& in, size_t from, CalcPVOState* states, Columns& out) {
        Calc_PVOResumable(in[0].data(), kCount, fast, slow, signal, from, states,
                          {out[0].data(), out[1].data(), out[2].data(), out[3].data()});
    };
    const auto whole = [=](const Columns& in) {
        Columns out(4, std::vector<double>(kCount));
        Calc_PVO(in[0].data(), kCount, fast, slow, signal,
                 {out[0].data(), out[1].data(), out[2].data(), out[3].data()});
        return out;
    };
    return {"PVO_" + std::to_string(fast) + "_" + std::to_string(slow) + "_" + std::to_string(signal), false,
            ResumptionsOf<CalcPVOState>(4, kernel), whole};
}

Kind PMO(int p1, int p2, int signal)
{
    const auto kernel = [=](const Columns& in, size_t from, CalcPMOState* states, Columns& out) {
        Calc_PMOResumable(in[0].data(), kCount, p1, p2, signal, from, states,
                          {out[0].data(), out[1].data(), out[2].data(), out[3].data()});
    };
    const auto whole = [=](const Columns& in) {
        Columns out(4, std::vector<double>(kCount));
        Calc_PMO(in[0].data(), kCount, p1, p2, signal, {out[0].data(), out[1].data(), out[2].data(), out[3].data()});
        return out;
    };
    return {"PMO_35_20_10", false, ResumptionsOf<CalcPMOState>(4, kernel), whole};
}

Kind TRIX(int period, int signal)
{
    const auto kernel = [=](const Columns& in, size_t from, CalcTRIXState* states, Columns& out) {
        Calc_TRIXResumable(in[0].data(), kCount, period, signal, from, states,
                           {out[0].data(), out[1].data(), out[2].data(), out[3].data(), out[4].data()});
    };
    const auto whole = [=](const Columns& in) {
        Columns out(5, std::vector<double>(kCount));
        Calc_TRIX(in[0].data(), kCount, period, signal,
                  {out[0].data(), out[1].data(), out[2].data(), out[3].data(), out[4].data()});
        return out;
    };
    return {"TRIX_15_9", false, ResumptionsOf<CalcTRIXState>(5, kernel), whole};
}

Kind TSI(int pc1, int pc2, int signal)
{
    const auto kernel = [=](const Columns& in, size_t from, CalcTSIState* states, Columns& out) {
        Calc_TSIResumable(in[0].data(), kCount, pc1, pc2, signal, from, states, out[0].data(), out[1].data());
    };
    const auto whole = [=](const Columns& in) {
        Columns out(2, std::vector<double>(kCount));
        Calc_TSI(in[0].data(), kCount, pc1, pc2, signal, out[0].data(), out[1].data());
        return out;
    };
    return {"TSI_25_13_7", false, ResumptionsOf<CalcTSIState>(2, kernel), whole};
}

Kind RateOfChange(int period, CalcSkip skip, const char* name)
{
    const auto kernel = [=](const Columns& in, size_t from, CalcWindowState* states, Columns& out) {
        Calc_RateOfChangeResumable(in[0].data(), kCount, period, skip, from, states, out[0].data());
    };
    const auto whole = [=](const Columns& in) {
        Columns out(1, std::vector<double>(kCount));
        Calc_RateOfChange(in[0].data(), kCount, period, skip, out[0].data());
        return out;
    };
    return {name, false, ResumptionsOf<CalcWindowState>(1, kernel), whole};
}

// Coppock over the two rates of the closes, as the series calculates it.
Kind Coppock(int rateA, int rateB, int period)
{
    struct States
    {
        CalcWindowState a, b, mean;
    };
    const auto kernel = [=](const Columns& in, size_t from, States* states, Columns& out) {
        std::vector<CalcWindowState> a(kCount), b(kCount), mean(kCount);
        for (size_t i = 0; i < from; ++i) {
            a[i] = states[i].a;
            b[i] = states[i].b;
            mean[i] = states[i].mean;
        }
        Calc_RateOfChangeResumable(in[0].data(), kCount, rateA, CalcSkip::NotPositive, from, a.data(), out[0].data());
        Calc_RateOfChangeResumable(in[0].data(), kCount, rateB, CalcSkip::NotPositive, from, b.data(), out[1].data());
        Calc_CoppockResumable(out[0].data(), out[1].data(), kCount, period, from, mean.data(), out[2].data());
        for (size_t i = 0; i < kCount; ++i)
            states[i] = States{a[i], b[i], mean[i]};
    };
    const auto whole = [=](const Columns& in) {
        Columns out(3, std::vector<double>(kCount));
        Calc_RateOfChange(in[0].data(), kCount, rateA, CalcSkip::NotPositive, out[0].data());
        Calc_RateOfChange(in[0].data(), kCount, rateB, CalcSkip::NotPositive, out[1].data());
        Calc_Coppock(out[0].data(), out[1].data(), kCount, period, out[2].data());
        return out;
    };
    return {"Coppock_14_11_10", false, ResumptionsOf<States>(3, kernel), whole};
}

// The smoothed line has no state of its own: it reads its own output before `from`.
struct NoState
{
};

Kind SmoothedLine(double alpha)
{
    const auto kernel = [=](const Columns& in, size_t from, NoState*, Columns& out) {
        Calc_SmoothedLineFrom(in[0].data(), in[1].data(), kCount, alpha, from, out[0].data());
    };
    const auto whole = [=](const Columns& in) {
        Columns out(1, std::vector<double>(kCount));
        Calc_SmoothedLine(in[0].data(), in[1].data(), kCount, alpha, out[0].data());
        return out;
    };
    return {"SmoothedLine_alpha_0_3", true, ResumptionsOf<NoState>(1, kernel), whole};
}

// The buy and sell codes given up to each item, into out[at] and out[at + 1]: what the
// crossings' states must count.
void CountCodes(const std::vector<int>& bos, Columns& out, size_t at)
{
    size_t buys = 0, sells = 0;
    for (size_t i = 0; i < kCount; ++i) {
        buys += bos[i] > 0;
        sells += bos[i] < 0;
        out[at][i] = double(buys);
        out[at + 1][i] = double(sells);
    }
}
void StateCounts(const CalcCrossState* states, Columns& out, size_t at)
{
    for (size_t i = 0; i < kCount; ++i) {
        out[at][i] = double(states[i].buys);
        out[at + 1][i] = double(states[i].sells);
    }
}

// Codes, ages, where and at; and the buy and sell counts of the state, which must equal
// the codes given so far.
Kind Crossovers(bool countAge)
{
    const auto kernel = [=](const Columns& in, size_t from, CalcCrossState* states, Columns& out) {
        std::vector<int> bos(kCount), age(kCount);
        for (size_t i = 0; i < from; ++i) {
            bos[i] = int(out[0][i]);
            age[i] = int(out[1][i]);
        }
        Calc_CrossoversResumable(in[0].data(), in[1].data(), kCount, countAge, from, states,
                                 {bos.data(), age.data(), out[2].data(), out[3].data()});
        out[0] = AsDoubles(bos);
        out[1] = AsDoubles(age);
        StateCounts(states, out, 4);
    };
    const auto whole = [=](const Columns& in) {
        Columns out(6, std::vector<double>(kCount));
        std::vector<int> bos(kCount), age(kCount);
        Calc_Crossovers(in[0].data(), in[1].data(), kCount, countAge,
                        {bos.data(), age.data(), out[2].data(), out[3].data()});
        out[0] = AsDoubles(bos);
        out[1] = AsDoubles(age);
        CountCodes(bos, out, 4);
        return out;
    };
    return {countAge ? "Crossovers_with_ages" : "Crossovers", true, ResumptionsOf<CalcCrossState>(6, kernel), whole};
}

Kind PVOCrossings()
{
    const auto kernel = [=](const Columns& in, size_t from, CalcCrossState* states, Columns& out) {
        std::vector<int> bos(kCount);
        for (size_t i = 0; i < from; ++i)
            bos[i] = int(out[0][i]);
        Calc_PVOCrossingsResumable(in[0].data(), in[1].data(), kCount, from, states, bos.data(), out[1].data(),
                                   out[2].data());
        out[0] = AsDoubles(bos);
        StateCounts(states, out, 3);
    };
    const auto whole = [=](const Columns& in) {
        Columns out(5, std::vector<double>(kCount));
        std::vector<int> bos(kCount);
        Calc_PVOCrossings(in[0].data(), in[1].data(), kCount, bos.data(), out[1].data(), out[2].data());
        out[0] = AsDoubles(bos);
        CountCodes(bos, out, 3);
        return out;
    };
    return {"PVOCrossings", true, ResumptionsOf<CalcCrossState>(5, kernel), whole};
}

// The last state against Calc_WidenRange over the whole line; every state against the
// walk over the values up to it (the line here is a price column less 50, times 10,
// so it crosses zero and leaves 0 .. 100).
Kind WidenRange(const char* name, double lo, double hi)
{
    const auto kernel = [=](const Columns& in, size_t from, CalcWidenState* states, Columns& out) {
        Calc_WidenRangeResumable(in[0].data(), kCount, lo, hi, from, states);
        for (size_t i = 0; i < kCount; ++i) {
            out[0][i] = states[i].lo;
            out[1][i] = states[i].hi;
        }
    };
    const auto whole = [=](const Columns& in) {
        Columns out(2, std::vector<double>(kCount));
        for (size_t i = 0; i < kCount; ++i) {
            double l = lo, h = hi;
            Calc_WidenRange(in[0].data(), i + 1, l, h);
            out[0][i] = l;
            out[1][i] = h;
        }
        return out;
    };
    return {name, false, ResumptionsOf<CalcWidenState>(2, kernel), whole};
}

// --- the table -------------------------------------------------------------------------

struct ResumeCase
{
    std::string name;
    Kind kind;
    Gaps gaps;
};

void PrintTo(const ResumeCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<ResumeCase> Cases()
{
    const Kind kinds[] = {
        EMADifference("MACD_12_26_9", 12, 26, 9, false),
        EMADifference("MACD_3_5_2_short_warm_up", 3, 5, 2, false),
        EMADifference("PPO_12_26_9", 12, 26, 9, true),
        EMADifference("PPO_26_12_9_fast_longer", 26, 12, 9, true),
        PVO(12, 26, 9),
        PVO(5, 3, 4),
        PMO(35, 20, 10),
        TRIX(15, 9),
        TSI(25, 13, 7),
        RateOfChange(12, CalcSkip::NotPositive, "ROC_12"),
        RateOfChange(2, CalcSkip::NotPositive, "ROC_2_one_step"),
        RateOfChange(5, CalcSkip::NoValue, "ROC_5_zero_closes_taken"),
        Coppock(14, 11, 10),
        SmoothedLine(0.3),
        Crossovers(true),
        Crossovers(false),
        PVOCrossings(),
        WidenRange("WidenRange_from_zero", 0.0, 0.0),
        WidenRange("WidenRange_from_0_to_100", 0.0, 100.0),
    };
    std::vector<ResumeCase> cases;
    for (const Kind& k : kinds)
        for (Gaps g : {Gaps::None, Gaps::Scattered, Gaps::Runs})
            cases.push_back({k.name + "_" + GapsName(g), k, g});
    return cases;
}

class MomentumResume : public testing::TestWithParam<ResumeCase>
{
protected:
    Columns Inputs(std::mt19937& rng) const
    {
        const ResumeCase& c = GetParam();
        Columns in(c.kind.lines ? 2 : 1, std::vector<double>(kCount));
        Change(in, 0, rng);
        return in;
    }
    // New values from `from` on (the inputs before it kept).
    void Change(Columns& in, size_t from, std::mt19937& rng) const
    {
        const ResumeCase& c = GetParam();
        if (c.kind.lines) {
            FillLines(in[0], in[1], from, c.gaps, rng);
            return;
        }
        FillPrices(in[0], from, c.gaps, rng);
        if (c.kind.name.starts_with("WidenRange"))
            for (size_t i = from; i < kCount; ++i)
                in[0][i] = Calc_Has(in[0][i]) ? (in[0][i] - 50.0) * 10.0 : in[0][i];
    }
};

// Bit for bit, output by output; answers whether any output from `from` on differs
// from `before` (the whole kernel over the inputs before the change).
bool ExpectSame(const Columns& got, const Columns& expected, const Columns& before, size_t from, const char* what)
{
    bool moved = false;
    for (size_t o = 0; o < expected.size(); ++o)
        for (size_t i = 0; i < kCount; ++i) {
            EXPECT_EQ(std::bit_cast<uint64_t>(got[o][i]), std::bit_cast<uint64_t>(expected[o][i]))
                << what << ", output " << o << " at " << i << ": resumed " << got[o][i] << ", whole "
                << expected[o][i];
            const bool differs = std::bit_cast<uint64_t>(before[o][i]) != std::bit_cast<uint64_t>(expected[o][i]);
            moved = moved || (i >= from && differs);
        }
    return moved;
}

TEST_P(MomentumResume, EveryCutGivesTheWholeKernelBitForBit)
{
    const Kind& kind = GetParam().kind;
    std::mt19937 rng(20261217);
    size_t moved = 0;
    for (size_t from = 0; from < kCount; ++from) {
        SCOPED_TRACE("from " + std::to_string(from));
        Columns in = Inputs(rng);
        const std::unique_ptr<Resumption> run = kind.make();
        run->Resume(in, 0);
        const Columns before = kind.whole(in);
        Change(in, from, rng);
        run->Resume(in, from);
        const Columns expected = kind.whole(in);
        moved += ExpectSame(run->out, expected, before, from, "resumed once") ? 1 : 0;
        // Resumed again from what the resumed run left, further on.
        const size_t again = (from + kCount) / 2;
        Change(in, again, rng);
        run->Resume(in, again);
        ExpectSame(run->out, kind.whole(in), expected, again, "resumed twice");
        if (HasFailure())
            return;
    }
    // The changes reached the outputs at most cuts (the last items may give none).
    EXPECT_GT(moved, kCount / 2);
}

INSTANTIATE_TEST_SUITE_P(Kernels, MomentumResume, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ResumeCase>& info) { return info.param.name; });

}   // namespace MomentumResumeTest
