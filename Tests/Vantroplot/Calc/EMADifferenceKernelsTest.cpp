// The MACD and PPO kernel against short runs worked out by hand (fractions in each
// row's comment): where the line starts, the signal after the hidden warm-up, the
// percent form and closes that are passed over.
#include "Calc/EMADifference.h"
#include "KernelTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace EMADifferenceKernelsTest {

constexpr double kNone = kCalcNone;

TEST(EMADifferenceKernels, LineStartsWhenTheEMAsPart)
{
    struct Row
    {
        const char* name;
        std::vector<double> close;
        int fast, slow, signal;
        bool percent;
        std::vector<double> fastEMA, line, signal_;
    };
    // Closes 10, 11, 12, 13 with periods 2, 3, 2:
    //   i=1 h=1: fast = slow = 10; i=2 h=2/3: fast = slow = 32/3 (both weigh alike: no line);
    //   i=3: fast = 32/9 + 24/3 = 104/9 (2/3 past its period), slow = 16/3 + 6 = 34/3
    //        (h = 1/2), line = 2/9, signal = 0/2 + (2/9)/2 = 1/9;
    //   i=4: fast = 104/27 + 26/3 = 338/27, slow = 17/3 + 13/2 = 73/6, line = 19/54,
    //        signal = (1/9)/3 + (19/54)(2/3) = 22/81.
    const std::vector<double> rising{10, 11, 12, 13};
    const Row rows[] = {
        {"line and signal none while both EMAs weigh alike", rising, 2, 3, 2, false,
         {10, 32.0 / 3, 104.0 / 9, 338.0 / 27}, {kNone, kNone, 2.0 / 9, 19.0 / 54}, {kNone, kNone, 1.0 / 9, 22.0 / 81}},
        // Fast and slow swapped: the line changes sign; the signal weighs by 2/3 from i = 3
        // (past the slow period 2): -4/27 and (-4/27)/3 - (19/54)(2/3) = -23/81.
        {"the smaller period decides when fast is the longer one", rising, 3, 2, 2, false,
         {10, 32.0 / 3, 34.0 / 3, 73.0 / 6}, {kNone, kNone, -2.0 / 9, -19.0 / 54}, {kNone, kNone, -4.0 / 27, -23.0 / 81}},
        // Percent: (fast - slow) / slow * 100 = (2/9) / (34/3) * 100 = 100/51 at i = 3.
        {"percent form starts at the same item", rising, 2, 3, 2, true,
         {10, 32.0 / 3, 104.0 / 9, 338.0 / 27}, {kNone, kNone, 100.0 / 51, (19.0 / 54) / (73.0 / 6) * 100}, {}},
        // A close at 0 is not counted: the line starts at the third counted close.
        {"a passed-over close neither counts nor holds a value", {10, 0, 11, 12, 13}, 2, 3, 2, false,
         {10, kNone, 32.0 / 3, 104.0 / 9, 338.0 / 27}, {kNone, kNone, kNone, 2.0 / 9, 19.0 / 54}, {}},
        // Periods of 1: the fast EMA is the close; only the first item has no line.
        {"period 1 hides the first item only", {10, 12}, 1, 3, 2, false,
         {10, 12}, {kNone, 12 - (10 / 3.0 + 12 * 2 / 3.0)}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t n = row.close.size();
        std::vector<double> fast(n), line(n), signal(n);
        Calc_EMADifference(row.close.data(), n, row.fast, row.slow, row.signal, row.percent,
                           {fast.data(), nullptr, line.data(), signal.data()});
        KernelTest::ExpectValues(fast, row.fastEMA, 1e-14);
        KernelTest::ExpectValues(line, row.line, 1e-14);
        if (!row.signal_.empty())
            KernelTest::ExpectValues(signal, row.signal_, 1e-14);
    }
}

TEST(EMADifferenceKernels, SmoothingAndCrossingsStartWithTheLine)
{
    // Lines none at the start: the first line is taken as it is, no crossing is
    // counted from an item without both values.
    const std::vector<double> line{kNone, kNone, 1.0, -1.0, 2.0};
    const std::vector<double> signal{kNone, kNone, 0.0, 0.0, 0.0};
    std::vector<double> smoothed(line.size());
    Calc_SmoothedLine(line.data(), signal.data(), line.size(), 0.5, smoothed.data());
    KernelTest::ExpectValues(smoothed, {kNone, kNone, 1.0, 0.0, 1.0});
    std::vector<int> bos(line.size()), age(line.size());
    Calc_Crossovers(line.data(), signal.data(), line.size(), true, {bos.data(), age.data(), nullptr, nullptr});
    EXPECT_EQ(bos, (std::vector<int>{0, 0, 0, -1, 1}));
}

}   // namespace EMADifferenceKernelsTest
