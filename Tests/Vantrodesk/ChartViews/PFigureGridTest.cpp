// The point-and-figure view's grid and window arithmetic as tables. Every
// expected value is worked out by hand from the rules in PFigureGrid.h (the
// working is in each row's comment).
#include "PFigureGrid.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

// A namespace of its own: the test files are compiled together.
namespace PFigureGridTest {

using namespace PFigureGrid;

namespace {

// One row type serves two tables. In the VisibleCells rows a is the client size in pixels, b the
// grid and c is unused (0). In the ScrollTotal rows a is the span, b the visible cells and c the
// width in pixels.
struct IntCase {
    const char* name;
    int a, b, c;
    int expected;
};

// GoogleTest appends this string to the generated test's name, so within one table the row names
// must be unique and hold no blanks or punctuation.
std::string RowName(const testing::TestParamInfo<IntCase>& info)
{
    return info.param.name;
}

} // namespace

TEST(PFigureGrid, GridSizeIsTheTextHeightLessTwoAndNeverBelowOne)
{
    EXPECT_EQ(GridSize(15), 13);   // 15 - 2
    EXPECT_EQ(GridSize(4), 2);
    // The smallest height at which the subtraction alone gives 1; below it the lower bound
    // decides.
    EXPECT_EQ(GridSize(3), 1);
    EXPECT_EQ(GridSize(2), 1);     // 0 would be divided by
    EXPECT_EQ(GridSize(0), 1);
    EXPECT_EQ(GridSize(-7), 1);
}

class VisibleCellsTable : public testing::TestWithParam<IntCase> {};
TEST_P(VisibleCellsTable, WholeCells)
{
    EXPECT_EQ(VisibleCells(GetParam().a, GetParam().b), GetParam().expected);
}
// A cell that only partly fits is not counted, so 12 pixels of a 13 pixel grid give 0. The result
// can therefore be 0, an input the NoVisibleCells row of the next table covers.
INSTANTIATE_TEST_SUITE_P(PFigureGrid, VisibleCellsTable, testing::Values(
    IntCase{"Grid13In100Px", 100, 13, 0, 7},     // 100 / 13 = 7.69 -> 7
    IntCase{"ExactFit", 104, 13, 0, 8},          // 104 / 13 = 8
    IntCase{"ZeroGridCountsAsOne", 100, 0, 0, 100},
    IntCase{"NegativeGridCountsAsOne", 50, -3, 0, 50},
    IntCase{"NoClient", 0, 13, 0, 0},
    IntCase{"SmallerThanACell", 12, 13, 0, 0}), RowName);

class ScrollTotalTable : public testing::TestWithParam<IntCase> {};
TEST_P(ScrollTotalTable, Total)
{
    EXPECT_EQ(ScrollTotal(GetParam().a, GetParam().b, GetParam().c), GetParam().expected);
}
// A span below the visible count gives a fixed 10, whatever the width. From equality on, the total
// is the width times trunc(span / (visible + 1) + 1); the added 1 in the divisor keeps it above
// zero when no cell is visible.
INSTANTIATE_TEST_SUITE_P(PFigureGrid, ScrollTotalTable, testing::Values(
    IntCase{"Span500Visible40Width800", 500, 40, 800, 10400},   // trunc(500 / 41 + 1) = trunc(13.19) = 13; 800 x 13
    IntCase{"SpanBelowVisible", 30, 40, 800, 10},
    IntCase{"SpanEqualsVisible", 40, 40, 800, 800},             // trunc(40 / 41 + 1) = 1
    IntCase{"Span82Visible40", 82, 40, 600, 1800},              // trunc(82 / 41 + 1) = 3; 600 x 3
    IntCase{"NoVisibleCells", 5, 0, 300, 1800}), RowName);      // trunc(5 / 1 + 1) = 6; 300 x 6

TEST(PFigureGrid, ScrollPositionMapsTheStartOntoTheRange)
{
    // (1000 - 0) x (350 - 100) / 500 = 500
    EXPECT_EQ(ScrollPosition(0, 1000, 350.0, 100.0, 500.0), 500);
    // (1000 - 0) x (600 - 100) / 500 = 1000
    EXPECT_EQ(ScrollPosition(0, 1000, 600.0, 100.0, 500.0), 1000);
    // (300 - 0) x (101 - 100) / 7 = 42.86 -> 42
    EXPECT_EQ(ScrollPosition(0, 300, 101.0, 100.0, 7.0), 42);
    // Nothing to divide by: position 0.
    EXPECT_EQ(ScrollPosition(0, 1000, 350.0, 100.0, 0.0), 0);
    EXPECT_EQ(ScrollPosition(0, 0, 350.0, 100.0, 500.0), 0);
    // NaN has to be caught before the conversion to int, which C++ leaves undefined for it.
    EXPECT_EQ(ScrollPosition(0, 1000, std::nan(""), 100.0, 500.0), 0);
}

// The arguments are the start, the first value and the last value. The result has to lie strictly
// below the last value, and coming down in steps of 1 keeps the fraction of the start: 600.5 ends
// at 599.5, not at 599.
TEST(PFigureGrid, StartsStayBelowTheLastValueInWholeSteps)
{
    EXPECT_EQ(ClampStart(600.0, 100.0, 600.0), 599.0);     // equal to the last: one step down
    EXPECT_EQ(ClampStart(600.5, 100.0, 600.0), 599.5);     // 600.5 -> 599.5
    EXPECT_EQ(ClampStart(603.0, 100.0, 600.0), 599.0);     // four steps
    EXPECT_EQ(ClampStart(350.0, 100.0, 600.0), 350.0);     // inside: unchanged
    EXPECT_EQ(ClampStart(50.0, 100.0, 600.0), 100.0);      // raised to the first
    // Every ordered comparison with NaN is false, so plain bounds checks would let it through; the
    // first value is expected instead.
    EXPECT_EQ(ClampStart(std::nan(""), 100.0, 600.0), 100.0);
    // Infinity less 1 is still infinity, so stepping down would never end.
    EXPECT_EQ(ClampStart(std::numeric_limits<double>::infinity(), 100.0, 600.0), 100.0);
    // A huge stored start ends below the last without stepping a million times.
    const double huge = ClampStart(1e300, 0.0, 10.0);
    // At 1e300 neighbouring doubles lie much further apart than 1, so subtracting 1 changes
    // nothing and a whole-step result has no meaning. The test asks only for a finite start below
    // the last value.
    EXPECT_TRUE(std::isfinite(huge));
    EXPECT_LT(huge, 10.0);
}

namespace {
// The bar's five numbers are, in order, the range's minimum and maximum, the position, the page
// and the tracked thumb position, as the workings in the rows use them.
struct ScrollCase {
    const char* name;
    int code;
    double start;
    ScrollBar bar;
    double expected;
};
class ScrollStartTable : public testing::TestWithParam<ScrollCase> {};
std::string ScrollName(const testing::TestParamInfo<ScrollCase>& info)
{
    return info.param.name;
}
} // namespace

// With X from 100 to 600 and a bar range of 1000, one bar position is worth half an X unit.
TEST_P(ScrollStartTable, NewStart)
{
    // First X 100, last X 600, 40 visible columns.
    const ScrollCase& c = GetParam();
    EXPECT_DOUBLE_EQ(ScrollStart(c.code, c.start, c.bar, 100.0, 600.0, 40), c.expected);
}
// Line steps and the unhandled code work from the start given. Page and thumb codes work from the
// bar instead: PageRight passes a start of 0 and still arrives at 350.
INSTANTIATE_TEST_SUITE_P(PFigureGrid, ScrollStartTable, testing::Values(
    ScrollCase{"LineLeft", LineUp, 350.0, {0, 1000, 500, 200, 0}, 349.0},
    ScrollCase{"LineRight", LineDown, 350.0, {0, 1000, 500, 200, 0}, 351.0},
    // p = 300 - 200 = 100; 100 + 500 x 100 / 1000 = 150
    ScrollCase{"PageLeft", PageUp, 350.0, {0, 1000, 300, 200, 0}, 150.0},
    // p = max(100 - 200, 0) = 0; 100 + 0 = 100
    ScrollCase{"PageLeftAtTheStart", PageUp, 350.0, {0, 1000, 100, 200, 0}, 100.0},
    // p = 300 + 200 = 500; 100 + 500 x 500 / 1000 = 350
    ScrollCase{"PageRight", PageDown, 0.0, {0, 1000, 300, 200, 0}, 350.0},
    // p = min(900 + 200, 1000) = 1000; 100 + 500 = 600
    ScrollCase{"PageRightAtTheEnd", PageDown, 0.0, {0, 1000, 900, 200, 0}, 600.0},
    // p = 250; 100 + 500 x 250 / 1000 = 225
    ScrollCase{"ThumbTrack", ThumbTrack, 0.0, {0, 1000, 0, 200, 250}, 225.0},
    ScrollCase{"ThumbPosition", ThumbPosition, 0.0, {0, 1000, 0, 200, 250}, 225.0},
    ScrollCase{"Left", Top, 350.0, {0, 1000, 0, 200, 0}, 100.0},
    // last X - visible columns = 600 - 40
    ScrollCase{"Right", Bottom, 350.0, {0, 1000, 0, 200, 0}, 560.0},
    ScrollCase{"OtherCode", 8, 350.0, {0, 1000, 0, 200, 0}, 350.0},
    // An empty range moves to the first value rather than dividing by zero.
    ScrollCase{"EmptyRange", PageDown, 350.0, {0, 0, 0, 200, 0}, 100.0}), ScrollName);

// The result needs only the last X and the visible columns, so a default ScrollBar is enough here.
TEST(PFigureGrid, RightEndWithLastX500Gives460)
{
    // 500 - 40
    EXPECT_DOUBLE_EQ(ScrollStart(Bottom, 0.0, ScrollBar{}, 0.0, 500.0, 40), 460.0);
}

// Integer division truncates towards zero, so a part notch moves nothing in either direction;
// rounding down would turn -119 into a step of -1. The 119 left over from 359 adds nothing.
TEST(PFigureGrid, TheWheelMovesByWholeNotchesTowardsZero)
{
    EXPECT_EQ(WheelStart(10.0, 119), 10.0);    // 119 / 120 = 0
    EXPECT_EQ(WheelStart(10.0, -119), 10.0);   // -119 / 120 = 0
    EXPECT_EQ(WheelStart(10.0, 120), 11.0);
    EXPECT_EQ(WheelStart(10.0, -240), 8.0);    // -240 / 120 = -2
    EXPECT_EQ(WheelStart(10.0, 359), 12.0);    // 359 / 120 = 2
}

namespace {
struct ReversalCase {
    const char* name;
    const char* text;
    // Zero can stand for a refusal because 0 is itself a refused input.
    int expected;   // 0: refused
};
class ReversalsTable : public testing::TestWithParam<ReversalCase> {};
std::string ReversalName(const testing::TestParamInfo<ReversalCase>& info)
{
    return info.param.name;
}
} // namespace

TEST_P(ReversalsTable, Parse)
{
    // A refused text gives an empty optional; value_or(0) below then makes a wrongly refused row
    // fail on the comparison instead of reading an empty value.
    const std::optional<unsigned> n = ParseReversals(QString::fromUtf8(GetParam().text));
    if (GetParam().expected == 0)
        EXPECT_FALSE(n.has_value());
    else
        EXPECT_EQ(n.value_or(0), unsigned(GetParam().expected));
}
// The prefix picks the base, so a leading zero matters: "010" is 8, not 10. Leading blanks are
// skipped and reading stops at the first character that is no digit. Values from 1 to 99 are
// accepted.
INSTANTIATE_TEST_SUITE_P(PFigureGrid, ReversalsTable, testing::Values(
    ReversalCase{"Decimal", "3", 3},
    ReversalCase{"Hexadecimal", "0x10", 16},
    ReversalCase{"Octal", "010", 8},
    ReversalCase{"Blanks", " 7 ", 7},
    ReversalCase{"TrailingText", "12abc", 12},
    ReversalCase{"Highest", "99", 99},
    ReversalCase{"Zero", "0", 0},
    ReversalCase{"Hundred", "100", 0},
    ReversalCase{"Negative", "-1", 0},
    ReversalCase{"Empty", "", 0},
    ReversalCase{"NoNumber", "abc", 0}), ReversalName);

TEST(PFigureGrid, PercentIsClampedIntoOneToTen)
{
    bool outside = false;
    EXPECT_EQ(ClampPercent(0.5, &outside), 1.0);
    EXPECT_TRUE(outside);
    EXPECT_EQ(ClampPercent(0.0, &outside), 1.0);   // an empty edit reads 0
    EXPECT_TRUE(outside);
    EXPECT_EQ(ClampPercent(10.5, &outside), 10.0);
    EXPECT_TRUE(outside);
    // NaN is neither below 1 nor above 10 by comparison, yet it must end at the lower bound and be
    // reported as outside.
    EXPECT_EQ(ClampPercent(std::nan(""), &outside), 1.0);
    EXPECT_TRUE(outside);
    EXPECT_EQ(ClampPercent(10.0, &outside), 10.0);
    // The NaN call left the flag true, so this shows that a value in range clears it and a caller
    // may reuse the variable. Both limits count as inside.
    EXPECT_FALSE(outside);
    EXPECT_EQ(ClampPercent(1.0, &outside), 1.0);
    EXPECT_FALSE(outside);
    EXPECT_EQ(ClampPercent(2.5, &outside), 2.5);
    EXPECT_FALSE(outside);
}

// Text without a leading number gives 0.0, the same as an empty edit, so the result alone does not
// tell them apart. ClampPercent turns that 0 into 1 and reports it.
TEST(PFigureGrid, SizesReadTheLeadingNumber)
{
    EXPECT_EQ(ParseSize(QString()), 0.0);
    EXPECT_EQ(ParseSize(QStringLiteral("2.5")), 2.5);
    EXPECT_EQ(ParseSize(QStringLiteral(" 0.25x")), 0.25);
    EXPECT_EQ(ParseSize(QStringLiteral("box")), 0.0);
}

TEST(PFigureGrid, StylesByIdAndName)
{
    EXPECT_EQ(StyleOf(32900).method, 4);
    EXPECT_EQ(StyleOf(32920).method, 7);
    EXPECT_EQ(StyleOf(32922).method, 5);
    // An unknown id still yields a usable style, whereas an unknown name yields a null pointer
    // that the caller has to check.
    EXPECT_EQ(StyleOf(12345).id, 32900u);   // unknown: traditional
    // ASSERT ends the test here, because the next line dereferences the pointer.
    ASSERT_NE(StyleNamed(QStringLiteral("percent")), nullptr);
    EXPECT_EQ(StyleNamed(QStringLiteral("percent"))->id, 32920u);
    EXPECT_EQ(StyleNamed(QStringLiteral("MANUAL"))->id, 32922u);
    EXPECT_EQ(StyleNamed(QStringLiteral("OHLCv")), nullptr);
}

} // namespace PFigureGridTest
