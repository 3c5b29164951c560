// Point-and-figure boxes and columns. Expected numbers were worked out by hand from the
// band table and the method formulas, and checked with a short Python 3 script written
// from the same text (standard library only; not from this code): box of a close,
// price of a box, and the columns of a close run per method.
#include "Calc/PointFigure.h"
#include "KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace PointFigureKernelsTest {

struct BoxRow
{
    const char* name;
    int method;
    double boxSize;
    double boxPercent;
    double close;
    double box;   // kCalcNone: no box
};

class BoxNumbers : public testing::TestWithParam<BoxRow>
{
};

TEST_P(BoxNumbers, OfAClose)
{
    const BoxRow& r = GetParam();
    const PFigureBoxing boxing{r.method, r.boxSize, r.boxPercent, kCalcNone};
    EXPECT_EQ(PFigure_BoxNumber(boxing, r.close), r.box);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, BoxNumbers,
    testing::Values(
        // Traditional: trunc((p - from) / box) + first box of the band; a price on a
        // band boundary belongs to the lower band; above 100000 box 0.
        BoxRow{"traditional_21_3", 4, 1, 0.5, 21.3, 58}, BoxRow{"traditional_100_upper_end_of_band_5", 4, 1, 0.5, 100, 137},
        BoxRow{"traditional_100_5_band_6", 4, 1, 0.5, 100.5, 137}, BoxRow{"traditional_quarter_lower_band", 4, 1, 0.5, 0.25, 5},
        BoxRow{"traditional_0_3", 4, 1, 0.5, 0.3, 5}, BoxRow{"traditional_1", 4, 1, 0.5, 1, 11},
        BoxRow{"traditional_5", 4, 1, 0.5, 5, 27}, BoxRow{"traditional_20", 4, 1, 0.5, 20, 57},
        BoxRow{"traditional_19_6", 4, 1, 0.5, 19.6, 56}, BoxRow{"traditional_1000", 4, 1, 0.5, 1000, 362},
        BoxRow{"traditional_25000", 4, 1, 0.5, 25000, 842}, BoxRow{"traditional_100000", 4, 1, 0.5, 100000, 992},
        BoxRow{"traditional_above_table_box_0", 4, 1, 0.5, 100000.5, 0},
        BoxRow{"traditional_zero_close_none", 4, 1, 0.5, 0, kCalcNone},
        BoxRow{"traditional_negative_close_none", 4, 1, 0.5, -2, kCalcNone},
        BoxRow{"traditional_missing_close_none", 4, 1, 0.5, kCalcNone, kCalcNone},
        // Manual: trunc(floor(p / B + B x 0.01)).
        BoxRow{"manual_rounds_up_within_a_hundredth", 5, 1, 0.5, 2.995, 3}, BoxRow{"manual_10", 5, 1, 0.5, 10, 10},
        BoxRow{"manual_half_box", 5, 0.5, 0.5, 3.0, 6}, BoxRow{"manual_half_box_2_995", 5, 0.5, 0.5, 2.995, 5},
        BoxRow{"manual_zero_box_size_none", 5, 0, 0.5, 10, kCalcNone},
        BoxRow{"manual_nan_box_size_none", 5, NAN, 0.5, 10, kCalcNone},
        // Percent: trunc(log10(p) / q), q = percent / 100; signed below a close of 1.
        BoxRow{"percent_100", 7, 1, 0.5, 100, 400}, BoxRow{"percent_2", 7, 1, 0.5, 2, 60},
        BoxRow{"percent_33_3", 7, 1, 0.5, 33.3, 304}, BoxRow{"percent_1_is_box_0", 7, 1, 0.5, 1, 0},
        BoxRow{"percent_half_is_negative", 7, 1, 0.5, 0.5, -60}, BoxRow{"percent_0_05_is_negative", 7, 1, 0.5, 0.05, -260},
        BoxRow{"percent_tiny_close_beyond_limit_none", 7, 1, 1e-12, 1e-300, kCalcNone},
        BoxRow{"percent_zero_percent_none", 7, 1, 0, 10, kCalcNone},
        // Any other method computes nothing.
        BoxRow{"other_method_none", 6, 1, 0.5, 10, kCalcNone}),
    [](const testing::TestParamInfo<BoxRow>& info) { return std::string(info.param.name); });

TEST(PointFigureKernels, BoxPricesAndSizes)
{
    const PFigureBoxing traditional{PFigure_Traditional, 1, 0.5, kCalcNone};
    EXPECT_EQ(PFigure_BoxPrice(traditional, 58), 21);
    EXPECT_EQ(PFigure_BoxPrice(traditional, 137), 100);
    EXPECT_EQ(PFigure_BoxPrice(traditional, 138), 102);
    EXPECT_EQ(PFigure_BoxPrice(traditional, 5), 0.25);
    EXPECT_EQ(PFigure_BoxPrice(traditional, 1), 0);
    EXPECT_EQ(PFigure_BoxPrice(traditional, 992), 100000);
    EXPECT_EQ(PFigure_BoxPrice(traditional, 993), 0);   // above the table
    // 1 % of the highest close fed; 0.5 before any close.
    EXPECT_EQ(PFigure_BoxSize(traditional, 21), 0.5);
    EXPECT_EQ(PFigure_BoxSize(PFigureBoxing{PFigure_Traditional, 1, 0.5, 250}, 21), 2.5);

    const PFigureBoxing manual{PFigure_Manual, 0.5, 0.5, kCalcNone};
    EXPECT_EQ(PFigure_BoxPrice(manual, 6), 3.0);
    EXPECT_EQ(PFigure_BoxSize(manual, 3.0), 0.5);

    const PFigureBoxing percent{PFigure_Percent, 1, 0.5, kCalcNone};
    EXPECT_NEAR(PFigure_BoxPrice(percent, 400), 100.0, 1e-9);
    EXPECT_NEAR(PFigure_BoxPrice(percent, -60), std::pow(10.0, -0.3), 1e-12);
    EXPECT_NEAR(PFigure_BoxSize(percent, 100.0), 0.5, 1e-12);
}

// The columns of a run: column, box, glyph and box price per close.
struct ColumnsRow
{
    double column;
    double box;
    char16_t glyph;
    double boxPrice;
};

void ExpectColumns(const std::vector<double>& closes, const PFigureBoxing& boxing, unsigned reversals,
                   const std::vector<ColumnsRow>& expected, int columns, double relative = 0.0)
{
    const size_t n = closes.size();
    std::vector<double> column(n), box(n), x(n), price(n), size(n, 7.0);
    std::vector<char16_t> glyph(n);
    const PFigureColumnsResult r = PFigure_Columns(closes.data(), n, boxing, reversals,
                                                   {column.data(), box.data(), x.data(), price.data(), size.data(),
                                                    glyph.data()});
    EXPECT_EQ(r.columns, columns);
    ASSERT_EQ(expected.size(), n);
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(testing::Message() << "close " << i << " = " << closes[i]);
        EXPECT_EQ(column[i], expected[i].column);
        EXPECT_EQ(box[i], expected[i].box);
        EXPECT_EQ(glyph[i], expected[i].glyph);
        if (expected[i].boxPrice == kCalcNone || relative == 0.0)
            EXPECT_EQ(price[i], expected[i].boxPrice);
        else
            EXPECT_NEAR(price[i], expected[i].boxPrice, relative * std::max(1.0, std::abs(expected[i].boxPrice)));
        // The X value is the column exactly where there is a glyph.
        EXPECT_EQ(x[i], glyph[i] ? column[i] : kCalcNone);
        // A close without a glyph keeps its box size field.
        if (!glyph[i])
            EXPECT_EQ(size[i], 7.0);
    }
}

constexpr double N = kCalcNone;

TEST(PointFigureKernels, ManualRunTenToNine)
{
    // B = 1, three boxes to turn: the first column starts at 10 (10 boxes above box 0),
    // rises to 12; 11 and 10 turn by fewer than 3 boxes; 9 starts an O column.
    ExpectColumns({10, 11, 12, 11, 10, 9}, PFigureBoxing{PFigure_Manual, 1, 0.5, N}, 3,
                  {{1, 10, u'X', 10}, {1, 11, u'X', 11}, {1, 12, u'X', 12}, {1, 11, 0, N}, {1, 10, 0, N}, {2, 9, u'O', 9}},
                  2);
}

TEST(PointFigureKernels, FirstColumnWaitsForTheReversalCount)
{
    // Closes of boxes 1 and 2 stay below 3 boxes above box 0: no column yet.
    ExpectColumns({1, 2, 3, 1}, PFigureBoxing{PFigure_Manual, 1, 0.5, N}, 3,
                  {{0, 1, 0, N}, {0, 2, 0, N}, {1, 3, u'X', 3}, {1, 1, 0, N}}, 1);
    // A reversal count of 0 turns on any box, as 1 does.
    ExpectColumns({1, 2, 1}, PFigureBoxing{PFigure_Manual, 1, 0.5, N}, 0,
                  {{1, 1, u'X', 1}, {1, 2, u'X', 2}, {2, 1, u'O', 1}}, 2);
}

const std::vector<double> kRun = {21.3, 22.8, 24.9, 27.2, 26.1, 23.9, 22.0, 20.4, 19.6, 21.1,
                                  23.5, 25.0, 24.2, 0,    -3,   27.9, 31.4, 29.0, 26.2, 25.1};

TEST(PointFigureKernels, TraditionalRun)
{
    ExpectColumns(kRun, PFigureBoxing{PFigure_Traditional, 1, 0.5, 31.4}, 3,
                  {{1, 58, u'X', 21}, {1, 59, u'X', 22}, {1, 61, u'X', 24}, {1, 64, u'X', 27}, {1, 63, 0, N},
                   {2, 60, u'O', 23}, {2, 59, u'O', 22}, {2, 57, u'O', 20}, {2, 56, u'O', 19.5}, {2, 58, 0, N},
                   {3, 60, u'X', 23}, {3, 62, u'X', 25}, {3, 61, 0, N}, {3, N, 0, N}, {3, N, 0, N},
                   {3, 64, u'X', 27}, {3, 68, u'X', 31}, {3, 66, 0, N}, {4, 63, u'O', 26}, {4, 62, u'O', 25}},
                  4);
}

TEST(PointFigureKernels, ManualRun)
{
    ExpectColumns(kRun, PFigureBoxing{PFigure_Manual, 1, 0.5, N}, 3,
                  {{1, 21, u'X', 21}, {1, 22, u'X', 22}, {1, 24, u'X', 24}, {1, 27, u'X', 27}, {1, 26, 0, N},
                   {2, 23, u'O', 23}, {2, 22, u'O', 22}, {2, 20, u'O', 20}, {2, 19, u'O', 19}, {2, 21, 0, N},
                   {3, 23, u'X', 23}, {3, 25, u'X', 25}, {3, 24, 0, N}, {3, N, 0, N}, {3, N, 0, N},
                   {3, 27, u'X', 27}, {3, 31, u'X', 31}, {3, 29, 0, N}, {4, 26, u'O', 26}, {4, 25, u'O', 25}},
                  4);
}

TEST(PointFigureKernels, PercentRun)
{
    ExpectColumns(kRun, PFigureBoxing{PFigure_Percent, 1, 0.5, N}, 3,
                  {{1, 265, u'X', 21.134890398366466}, {1, 271, u'X', 22.646443075930595},
                   {1, 279, u'X', 24.831331052955704}, {1, 286, u'X', 26.915348039269155},
                   {2, 283, u'O', 26.001595631652723}, {2, 275, u'O', 23.71373705661655},
                   {2, 268, u'O', 21.87761623949553},  {2, 261, u'O', 20.183663636815606},
                   {2, 258, u'O', 19.498445997580454}, {3, 264, u'X', 20.892961308540396},
                   {3, 274, u'X', 23.442288153199225}, {3, 279, u'X', 24.831331052955704},
                   {4, 276, u'O', 23.98832919019491},  {4, N, 0, N},
                   {4, N, 0, N},                       {5, 289, u'X', 27.861211686297708},
                   {5, 299, u'X', 31.260793671239558}, {6, 292, u'O', 28.84031503126606},
                   {6, 283, u'O', 26.001595631652723}, {6, 279, u'O', 24.831331052955704}},
                  6, 1e-12);
}

TEST(PointFigureKernels, PercentBelowOneGivesSmallSignedBoxes)
{
    // q = 5 / 100: 0.9 is box 0 (repeats the start), 0.5 box -6 opens an O column (six
    // boxes below box 0), 0.6 and 1.5 turn back up. Nothing near the unsigned range.
    ExpectColumns({0.9, 0.5, 0.45, 0.3, 0.31, 0.6, 0.62, 1.5}, PFigureBoxing{PFigure_Percent, 1, 5.0, N}, 3,
                  {{0, 0, 0, N},
                   {1, -6, u'O', std::pow(10.0, -0.3)},
                   {1, -6, 0, N},
                   {1, -10, u'O', std::pow(10.0, -0.5)},
                   {1, -10, 0, N},
                   {2, -4, u'X', std::pow(10.0, -0.2)},
                   {2, -4, 0, N},
                   {2, 3, u'X', std::pow(10.0, 0.15)}},
                  2, 1e-12);
}

TEST(PointFigureKernels, VolumeBinsOfTheColumnsInView)
{
    // Manual run 10 .. 9 with volumes; columns 1, 1, 1, 1, 1, 2; boxes 10, 11, 12, 11, 10, 9.
    const std::vector<double> column = {1, 1, 1, 1, 1, 2};
    const std::vector<double> box = {10, 11, 12, 11, 10, 9};
    const std::vector<double> close = {10, 11, 12, 11, 10, 9};
    const std::vector<double> volume = {100, 200, 300, 400, 500, 600};
    std::vector<double> up(kPFigureBins), down(kPFigureBins);
    // All in view: the first close has no earlier one; 11, 12 go up; 11, 10, 9 go down.
    double top = PFigure_VolumeBins(column.data(), box.data(), close.data(), volume.data(), 6, 0, 10, up.data(), down.data());
    EXPECT_EQ(up[11], 200);
    EXPECT_EQ(up[12], 300);
    EXPECT_EQ(down[11], 400);
    EXPECT_EQ(down[10], 500);
    EXPECT_EQ(down[9], 600);
    EXPECT_EQ(up[10], 0);
    EXPECT_EQ(top, 600);
    // Only column 2 in view: the earlier close (10) still counts as earlier.
    top = PFigure_VolumeBins(column.data(), box.data(), close.data(), volume.data(), 6, 2, 2, up.data(), down.data());
    EXPECT_EQ(down[9], 600);
    EXPECT_EQ(up[11] + down[11] + up[12], 0);
    EXPECT_EQ(top, 600);
    // A column above the view ends the walk.
    top = PFigure_VolumeBins(column.data(), box.data(), close.data(), volume.data(), 6, 0, 1, up.data(), down.data());
    EXPECT_EQ(down[9], 0);
    EXPECT_EQ(top, 600);   // row 11: 200 up + 400 down
}

}   // namespace PointFigureKernelsTest
