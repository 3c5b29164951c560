// Deviation, slope, Fisher-transform and price-change kernels against tables worked out
// independently: the expected rows are what the committed reference script
// (DSeries/reference/indicators_reference.py, written from the indicators' definitions
// without this code) gives for the eight bars below with periods 3 (its `stdev`, `dpo`,
// `slope`, `ehler_ft`, `changes_and_runs` and `msa`), printed with repr. The bars hold a
// missing high (item 3), a missing open (item 2) and a missing close (item 5). The worked
// examples of the definitions are checked by hand beside them.
#include "Calc/DeviationSlope.h"
#include "KernelTestSupport.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <gtest/gtest.h>
#include <vector>

namespace DeviationSlopeKernelsTest {

constexpr double kNone = kCalcNone;

const std::vector<double> kOpen = {9.8, 10.6, kNone, 11.2, 11.8, 11.0, 11.0, 12.1};
const std::vector<double> kHigh = {10.5, 11.5, 11.0, kNone, 11.5, 12.0, 11.5, 13.0};
const std::vector<double> kLow = {9.5, 10.0, 10.0, 11.0, 10.5, 11.0, 11.5, 12.0};
const std::vector<double> kClose = {10.0, 11.0, 10.5, 12.0, 11.0, kNone, 11.5, 12.5};
// Daily dates from 2020-01-01 (OLE day numbers), as the script's bars.
const std::vector<double> kDate = {43831, 43832, 43833, 43834, 43835, 43836, 43837, 43838};
const size_t kCount = kClose.size();

void Expect(const std::vector<double>& got, const std::vector<double>& expected)
{
    KernelTest::ExpectValues(got, expected, 1e-12);
}

std::vector<double> Daily(size_t n)
{
    std::vector<double> d(n);
    for (size_t i = 0; i < n; ++i)
        d[i] = 43831.0 + double(i);
    return d;
}

TEST(CalcDeviationSlope, StoredDeviationReferenceTable)
{
    std::vector<double> out(kCount), sq(kCount);
    Calc_StoredDeviation(kClose.data(), kCount, 3, out.data(), sq.data());
    Expect(out, {0.0, 0.3535533905932738, 0.28867513459481287, 0.5610836076867824, 0.4906533814626584, kNone,
                 0.4906533814626584, 0.4906533814626584});
    // The second bar's square against the mean 10.5 of the first two.
    EXPECT_DOUBLE_EQ(sq[1], 0.25);
    EXPECT_EQ(sq[5], kNone);
}

TEST(CalcDeviationSlope, StoredDeviationWorkedExamples)
{
    // N = 2, closes 1 and 3: SqDev (3 - 2)^2 = 1, STDEV sqrt(1 / 2).
    const std::vector<double> two = {1.0, 3.0};
    std::vector<double> out(2);
    Calc_StoredDeviation(two.data(), 2, 2, out.data(), nullptr);
    Expect(out, {0.0, std::sqrt(0.5)});
    // A constant close is 0 everywhere.
    const std::vector<double> flat(30, 4.0);
    out.resize(30);
    Calc_StoredDeviation(flat.data(), 30, 20, out.data(), nullptr);
    Expect(out, std::vector<double>(30, 0.0));
}

TEST(CalcDeviationSlope, DPOReferenceTableAndWorkedExample)
{
    std::vector<double> out(kCount);
    Calc_DPO(kClose.data(), kCount, kCount, 3, out.data());
    Expect(out, {kNone, 0.5, -0.6666666666666661, 0.8333333333333339, -0.5, kNone, -0.16666666666666607, kNone});
    // N = 5 (k = 3) over 1..5: the third bar gets 3 - 3; a sixth close 11 gives the
    // fourth bar 4 - 5. The first two and the newest two get none.
    const std::vector<double> c = {1, 2, 3, 4, 5, 11};
    out.resize(6);
    Calc_DPO(c.data(), 6, 6, 5, out.data());
    Expect(out, {kNone, kNone, 0.0, -1.0, kNone, kNone});
    // Fewer than N taken closes: no value at all.
    Calc_DPO(c.data(), 4, 4, 5, out.data());
    Expect({out.begin(), out.begin() + 4}, std::vector<double>(4, kNone));
}

TEST(CalcDeviationSlope, DPOReadsNoCloseAfterTheUsableBars)
{
    // N = 5 (k = 3) over 1, 2, 3, 4, 5, 11, 6, 7: with every bar usable the windows'
    // means are 3, 5, 5.8 and 6.6, so bars 2..5 get 0, -1, -0.8 and 4.4.
    const std::vector<double> c = {1, 2, 3, 4, 5, 11, 6, 7};
    std::vector<double> out(8);
    Calc_DPO(c.data(), 8, 8, 5, out.data());
    Expect(out, {kNone, kNone, 0.0, -1.0, -0.8, 4.4, kNone, kNone});
    // The first six usable (a replay showing them): bar 4's window would need bar 6, so
    // only bars 2 and 3 get theirs; every later bar none, whatever the later closes.
    Calc_DPO(c.data(), 8, 6, 5, out.data());
    Expect(out, {kNone, kNone, 0.0, -1.0, kNone, kNone, kNone, kNone});
    std::vector<double> later = c;
    later[6] = 1000.0;
    later[7] = 0.5;
    Calc_DPO(later.data(), 8, 6, 5, out.data());
    Expect(out, {kNone, kNone, 0.0, -1.0, kNone, kNone, kNone, kNone});
    // None usable: no value.
    Calc_DPO(c.data(), 8, 0, 5, out.data());
    Expect(out, std::vector<double>(8, kNone));
}

TEST(CalcDeviationSlope, SlopesReferenceTables)
{
    std::vector<double> linear(kCount), poly(kCount);
    Calc_LinearSlope(kDate.data(), kClose.data(), kCount, 3, linear.data());
    Expect(linear, {kNone, 1.0, 0.25, 0.5, 0.25, kNone, -0.10714285714285714, 0.4642857142857143});
    Calc_Poly2Slope(kDate.data(), kClose.data(), kCount, 3, poly.data());
    Expect(poly, {kNone, kNone, -1.25, 2.5, -2.25, kNone, 1.0833333333333333, 1.25});
}

TEST(CalcDeviationSlope, SlopeOfAConstantRiseIsTheRise)
{
    // Closes rising by 0.5 a day: both fits give 0.5 a day (the second order fit from its
    // third point), on raw day numbers of today's size.
    const size_t n = 25;
    std::vector<double> close(n), linear(n), poly(n);
    for (size_t i = 0; i < n; ++i)
        close[i] = 10.0 + 0.5 * double(i);
    const std::vector<double> date = Daily(n);
    Calc_LinearSlope(date.data(), close.data(), n, 20, linear.data());
    Calc_Poly2Slope(date.data(), close.data(), n, 20, poly.data());
    EXPECT_EQ(linear[0], kNone);
    EXPECT_EQ(poly[1], kNone);
    for (size_t i = 2; i < n; ++i) {
        EXPECT_NEAR(linear[i], 0.5, 1e-12) << i;
        EXPECT_NEAR(poly[i], 0.5, 1e-12) << i;
    }
}

TEST(CalcDeviationSlope, SingularSecondOrderFitGivesNone)
{
    // Two bars of one date and one of the next: three points on two dates fit no single
    // parabola (the normal matrix is singular), so the slope is none, not a number made
    // from the partly reduced inverse. The linear fit has its two dates.
    const std::vector<double> date = {43831, 43831, 43832}, close = {1, 2, 3};
    std::vector<double> poly(3), linear(3);
    Calc_Poly2Slope(date.data(), close.data(), 3, 3, poly.data());
    Calc_LinearSlope(date.data(), close.data(), 3, 3, linear.data());
    Expect(poly, {kNone, kNone, kNone});
    // Dates 0, 0, 1 (from the first): (3 * 3 - 1 * 6) / (3 * 1 - 1 * 1) = 1.5 a day.
    EXPECT_DOUBLE_EQ(linear[2], 1.5);
    EXPECT_EQ(linear[1], kNone);   // two points on one date: no slope
}

TEST(CalcDeviationSlope, ZeroCrossingsOfTheSlope)
{
    struct Row
    {
        const char* name;
        std::vector<double> line;
        std::vector<int> bos, age;
    };
    const Row rows[] = {
        // The slope of closes 10, 10, 11, 12, 12, 12 over 2 bars: 0 to positive is a buy,
        // positive to 0 a sell; the age counts from the first crossing.
        {"from 0 up, back to 0", {kNone, 0.0, 1.0, 1.0, 0.0, 0.0}, {0, 0, 1, 0, -1, 0}, {0, 0, 0, 1, 0, 1}},
        {"none before the first crossing", {-1.0, -2.0, -0.5}, {0, 0, 0}, {0, 0, 0}},
        // An item after one without a value is not counted and keeps 0.
        {"a gap stops the count", {-1.0, 1.0, 2.0, kNone, 3.0, 4.0}, {0, 1, 0, 0, 0, 0}, {0, 0, 1, 2, 0, 3}},
        {"a missing value is no crossing", {1.0, kNone, -1.0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<int> bos(r.line.size()), age(r.line.size());
        Calc_ZeroCrossings(r.line.data(), r.line.size(), bos.data(), age.data());
        EXPECT_EQ(bos, r.bos);
        EXPECT_EQ(age, r.age);
    }
}

TEST(CalcDeviationSlope, FisherReferenceTable)
{
    std::vector<double> fisher(kCount), trigger(kCount);
    Calc_FisherTransform(kHigh.data(), kLow.data(), kCount, 3, fisher.data(), trigger.data());
    Expect(fisher, {0.0, 0.08268793997395979, 0.09667536778596236, kNone, 0.1964454753464583, 0.3681024967360358,
                    0.4788588212975963, 0.6128625205040705});
    Expect(trigger, {0.0, 0.0, 0.08268793997395979, kNone, 0.09667536778596236, 0.1964454753464583,
                     0.3681024967360358, 0.4788588212975963});
}

TEST(CalcDeviationSlope, FisherWorkedExamples)
{
    // By hand, N = 2: bars (11, 9), (13, 11), (20, 18). The first: its own window,
    // midpoint in the middle, value1 0, Fisher 0. The second: window 9..13, midpoint 12:
    // value1 = 0.66 (3/4 - 0.5) = 0.165. The third: window 11..20, midpoint 19:
    // value1 = 0.66 (8/9 - 0.5) + 0.67 * 0.165.
    const std::vector<double> high = {11, 13, 20}, low = {9, 11, 18};
    std::vector<double> fisher(3), trigger(3);
    Calc_FisherTransform(high.data(), low.data(), 3, 2, fisher.data(), trigger.data());
    const double v2 = 0.165;
    const double f2 = 0.5 * std::log((1 + v2) / (1 - v2));
    const double v3 = 0.66 * (8.0 / 9.0 - 0.5) + 0.67 * v2;
    const double f3 = 0.5 * std::log((1 + v3) / (1 - v3)) + 0.5 * f2;
    Expect(fisher, {0.0, f2, f3});
    Expect(trigger, {0.0, 0.0, f2});
    // Flat bars: range 0 gives value1 0.
    const std::vector<double> flat(4, 5.0);
    fisher.resize(4);
    trigger.resize(4);
    Calc_FisherTransform(flat.data(), flat.data(), 4, 10, fisher.data(), trigger.data());
    Expect(fisher, std::vector<double>(4, 0.0));
    // Point bars rising every day sit at the window's top: value1 grows by 0.33 + 0.67
    // of the previous one past 0.99 (at the 13th bar) and is then kept at 0.999.
    const size_t n = 16;
    std::vector<double> rising(n);
    for (size_t i = 0; i < n; ++i)
        rising[i] = 10.0 + double(i);
    fisher.resize(n);
    trigger.resize(n);
    Calc_FisherTransform(rising.data(), rising.data(), n, 3, fisher.data(), trigger.data());
    const double kept = 0.5 * std::log(1.999 / 0.001);
    for (size_t i = 13; i < n; ++i)
        EXPECT_NEAR(fisher[i] - 0.5 * fisher[i - 1], kept, 1e-12) << i;
    EXPECT_LT(fisher[11] - 0.5 * fisher[10], kept);
}

TEST(CalcDeviationSlope, PriceChangesReferenceTable)
{
    std::vector<double> change(kCount), percent(kCount);
    std::vector<int> runs(kCount);
    Calc_PriceChanges(kClose.data(), kCount, change.data(), percent.data(), runs.data());
    Expect(change, {kNone, 1.0, -0.5, 1.5, -1.0, kNone, 0.5, 1.0});
    Expect(percent, {kNone, 10.0, -4.545454545454546, 14.285714285714285, -8.333333333333332, kNone,
                     4.545454545454546, 8.695652173913043});
    EXPECT_EQ(runs, (std::vector<int>{0, 0, 2, 0, 4, 0, 3, 4}));
}

TEST(CalcDeviationSlope, PriceChangesWorkedExamples)
{
    struct Row
    {
        const char* name;
        std::vector<double> close;
        std::vector<int> runs;
    };
    const Row rows[] = {
        // A fall stops at the first item (no change); no earlier rise as high as 1.5.
        {"10, 11, 10.5, 12", {10, 11, 10.5, 12}, {0, 0, 2, 0}},
        // 0.5 stops at the second item's rise of 2.
        {"10, 12, 11, 11.5", {10, 12, 11, 11.5}, {0, 0, 2, 2}},
        // A change of 0 counts as a rise; an equal rise stops it.
        {"flat steps", {10, 10, 10, 10}, {0, 0, 1, 1}},
        {"falls stop at a fall as deep", {10, 8, 9, 7, 6.5}, {0, 1, 0, 2, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const size_t n = r.close.size();
        std::vector<double> change(n), percent(n);
        std::vector<int> runs(n);
        Calc_PriceChanges(r.close.data(), n, change.data(), percent.data(), runs.data());
        EXPECT_EQ(runs, r.runs);
    }
    // A previous close of 0 leaves the percent change none.
    const std::vector<double> zero = {0.0, 2.0};
    std::vector<double> change(2), percent(2);
    std::vector<int> runs(2);
    Calc_PriceChanges(zero.data(), 2, change.data(), percent.data(), runs.data());
    EXPECT_EQ(change[1], 2.0);
    EXPECT_EQ(percent[1], kNone);
}

// The changes and runs against a walk back from each item written from their
// definitions (a rise or 0 stops at the nearest earlier change at least as high; a fall
// at the nearest earlier fall at most as low or item without a change), bit for bit,
// over random closes with gaps, zeros and many equal steps, on one thread one after
// another, longer and shorter (the kernel keeps its stacks between calls).
TEST(CalcDeviationSlope, PriceChangesAgreeWithAWalkBack)
{
    std::mt19937_64 rng(5);
    std::uniform_int_distribution<int> percent(0, 99), step(-4, 4);
    for (size_t count : {2000, 1, 37, 300, 5, 2000}) {
        SCOPED_TRACE(count);
        std::vector<double> close(count);
        double level = 50.0;
        for (size_t i = 0; i < count; ++i) {
            level += step(rng) * 0.25;
            const int p = percent(rng);
            close[i] = p < 4 ? kNone : p < 6 ? 0.0 : level;
        }
        std::vector<double> change(count, kNone), pct(count, kNone);
        std::vector<int> runs(count, 0);
        double prev = kNone;
        for (size_t i = 0; i < count; ++i) {
            if (!Calc_Has(close[i]))
                continue;
            if (Calc_Has(prev)) {
                change[i] = close[i] - prev;
                if (prev != 0.0)
                    pct[i] = change[i] / prev * 100.0;
            }
            prev = close[i];
        }
        for (size_t i = 0; i < count; ++i) {
            const double v = change[i];
            if (!Calc_Has(v))
                continue;
            for (size_t j = i; j-- > 0;) {
                const bool stops = v >= 0.0 ? Calc_Has(change[j]) && change[j] >= v
                                            : !Calc_Has(change[j]) || change[j] <= v;
                if (stops) {
                    runs[i] = int(i - j);
                    break;
                }
            }
        }
        std::vector<double> gotChange(count), gotPercent(count);
        std::vector<int> gotRuns(count);
        Calc_PriceChanges(close.data(), count, gotChange.data(), gotPercent.data(), gotRuns.data());
        for (size_t i = 0; i < count; ++i) {
            ASSERT_EQ(std::bit_cast<uint64_t>(gotChange[i]), std::bit_cast<uint64_t>(change[i])) << "item " << i;
            ASSERT_EQ(std::bit_cast<uint64_t>(gotPercent[i]), std::bit_cast<uint64_t>(pct[i])) << "item " << i;
        }
        EXPECT_EQ(gotRuns, runs);
    }
}

TEST(CalcDeviationSlope, AverageRelativeReferenceTable)
{
    std::vector<double> avg(kCount), o(kCount), h(kCount), l(kCount), c(kCount);
    Calc_AverageRelative(kOpen.data(), kHigh.data(), kLow.data(), kClose.data(), kCount, 3,
                         {avg.data(), o.data(), h.data(), l.data(), c.data()});
    Expect(avg, {kNone, 11.0, 10.75, 11.166666666666666, 11.166666666666666, kNone, 11.5, 11.666666666666666});
    Expect(o, {kNone, -0.40000000000000036, kNone, 0.033333333333333215, 0.6333333333333346, kNone, -0.5,
               0.43333333333333357});
    Expect(h, {kNone, 0.5, 0.25, kNone, 0.3333333333333339, kNone, 0.0, 1.333333333333334});
    Expect(l, {kNone, -1.0, -0.75, -0.16666666666666607, -0.6666666666666661, kNone, 0.0, 0.3333333333333339});
    Expect(c, {kNone, 0.0, -0.25, 0.8333333333333339, -0.16666666666666607, kNone, 0.0, 0.8333333333333339});
    // The worked example, period 3: the first close has no average, the second's is its
    // own close, from the fourth on the window holds three.
    const std::vector<double> closes = {10, 11, 12, 13, 14};
    avg.resize(5);
    o.resize(5);
    h.resize(5);
    l.resize(5);
    c.resize(5);
    Calc_AverageRelative(closes.data(), closes.data(), closes.data(), closes.data(), 5, 3,
                         {avg.data(), o.data(), h.data(), l.data(), c.data()});
    Expect(avg, {kNone, 11.0, 11.5, 12.0, 13.0});
}

}   // namespace DeviationSlopeKernelsTest
