// The resumable kernels against their whole forms: inputs that change from a cut point
// on, the kernel resumed there from the states a calculation over the old inputs left,
// give bit for bit what the whole kernel gives over the new inputs. The cut points are
// the first item, one in the middle and the last, and the change moves the last output
// (checked, so a resumption that kept the old outputs would be seen).
#include "Calc/MovingAverages.h"

#include <gtest/gtest.h>
#include <bit>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace ResumableKernelsTest {

constexpr double kNone = kCalcNone;

// Prices with gaps (no value) and non-positive ones, as a unit's closes have them.
const std::vector<double> kOld = {10.0, 20.5, kNone, 30.25, 0.0, 40.0, 25.5,  35.0, -1.0, 50.0,  47.5, 44.0,
                                  kNone, 41.0, 39.5, 42.0, 45.5, 0.0, 48.0, 51.25, 49.0, 53.5, 55.0, 52.0};

// The new inputs: equal before `cut`, other from there on (the last one moved most).
std::vector<double> ChangedFrom(size_t cut)
{
    std::vector<double> in = kOld;
    for (size_t i = cut; i < in.size(); ++i)
        in[i] = in[i] > 0.0 ? in[i] * 1.1 + 0.3 : in[i];
    in.back() = 70.0;
    return in;
}

// Runs a resumable kernel over `old` whole (from 0), then over `now` from `from`;
// answers the outputs of the second run.
using Resumed = std::function<std::vector<double>(const std::vector<double>& old, const std::vector<double>& now,
                                                  size_t from)>;
using Whole = std::function<std::vector<double>(const std::vector<double>& in)>;

template <class State, class Kernel>
Resumed ResumedBy(Kernel kernel, int period, CalcSkip skip)
{
    return [=](const std::vector<double>& old, const std::vector<double>& now, size_t from) {
        std::vector<State> states(old.size());
        std::vector<double> out(old.size(), 123.0);
        kernel(old.data(), old.size(), period, skip, 0, states.data(), out.data());
        kernel(now.data(), now.size(), period, skip, from, states.data(), out.data());
        return out;
    };
}

template <class Kernel>
Whole WholeBy(Kernel kernel, int period, CalcSkip skip)
{
    return [=](const std::vector<double>& in) {
        std::vector<double> out(in.size(), 123.0);
        kernel(in.data(), in.size(), period, skip, out.data());
        return out;
    };
}

struct ResumeCase
{
    std::string name;
    Resumed resumed;
    Whole whole;
    size_t cut;
};

std::vector<ResumeCase> Cases()
{
    struct Kind
    {
        const char* name;
        Resumed resumed;
        Whole whole;
    };
    const Kind kinds[] = {
        {"SMA3", ResumedBy<CalcSMAState>(Calc_SMAResumable, 3, CalcSkip::NotPositive),
         WholeBy(Calc_SMA, 3, CalcSkip::NotPositive)},
        {"SMA20_window_still_growing", ResumedBy<CalcSMAState>(Calc_SMAResumable, 20, CalcSkip::NotPositive),
         WholeBy(Calc_SMA, 20, CalcSkip::NotPositive)},
        {"SMA2_values", ResumedBy<CalcSMAState>(Calc_SMAResumable, 2, CalcSkip::NoValue),
         WholeBy(Calc_SMA, 2, CalcSkip::NoValue)},
        {"EMASeeded4", ResumedBy<CalcEMASeededState>(Calc_EMASeededResumable, 4, CalcSkip::NotPositive),
         WholeBy(Calc_EMASeeded, 4, CalcSkip::NotPositive)},
        {"EMASeeded20_mean_still_growing",
         ResumedBy<CalcEMASeededState>(Calc_EMASeededResumable, 20, CalcSkip::NotPositive),
         WholeBy(Calc_EMASeeded, 20, CalcSkip::NotPositive)},
        {"EMASeeded0_no_value", ResumedBy<CalcEMASeededState>(Calc_EMASeededResumable, 0, CalcSkip::NotPositive),
         WholeBy(Calc_EMASeeded, 0, CalcSkip::NotPositive)},
        {"EMA3_values", ResumedBy<CalcEMAState>(Calc_EMAResumable, 3, CalcSkip::NoValue),
         WholeBy(Calc_EMA, 3, CalcSkip::NoValue)},
        {"EMA20_weight_still_growing", ResumedBy<CalcEMAState>(Calc_EMAResumable, 20, CalcSkip::NotPositive),
         WholeBy(Calc_EMA, 20, CalcSkip::NotPositive)},
    };
    const struct
    {
        const char* name;
        size_t cut;
    } cuts[] = {{"first", 0}, {"middle", kOld.size() / 2}, {"last", kOld.size() - 1}};
    std::vector<ResumeCase> cases;
    for (const Kind& k : kinds)
        for (const auto& c : cuts)
            cases.push_back({std::string(k.name) + "_from_" + c.name, k.resumed, k.whole, c.cut});
    return cases;
}

void PrintTo(const ResumeCase& c, std::ostream* os)
{
    *os << c.name;
}

class CalcResume : public testing::TestWithParam<ResumeCase>
{
};

TEST_P(CalcResume, EqualsTheWholeKernelBitForBit)
{
    const ResumeCase& c = GetParam();
    const std::vector<double> now = ChangedFrom(c.cut);
    const std::vector<double> expected = c.whole(now);
    const std::vector<double> got = c.resumed(kOld, now, c.cut);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(std::bit_cast<uint64_t>(got[i]), std::bit_cast<uint64_t>(expected[i]))
            << "at " << i << ": resumed " << got[i] << ", whole " << expected[i];
    // The change reaches the last output (except where the kernel gives none at all).
    const std::vector<double> before = c.whole(kOld);
    if (expected.back() != kNone)
        EXPECT_NE(before.back(), expected.back());
}

INSTANTIATE_TEST_SUITE_P(Kernels, CalcResume, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ResumeCase>& info) { return info.param.name; });

}   // namespace ResumableKernelsTest
