/*
 * Table tests of the pure device-pixel arithmetic behind the tools: grabbing an anchor, hitting a
 * line and placing a level label. Each row gives the input and a result worked out by hand, chosen
 * mostly at the limits where an answer changes. No pane or tool is needed.
 */
#include "Annotations/DTools/DToolGeometry.h"

#include <QLine>

#include <gtest/gtest.h>

namespace {

using namespace DToolGeometry;

struct AnchorCase
{
    const char* name;
    QPoint point;
    bool hit;
};

// The limit holds for each axis separately, so the grab area is a square: (104, 204) is a hit
// although it is more than 5 px away in a straight line.
class AnchorHitTable : public ::testing::TestWithParam<AnchorCase>
{
};

// Handle at (100, 200): a grab needs less than 5 px in both directions.
TEST_P(AnchorHitTable, GrabsWithinFourPixels)
{
    EXPECT_EQ(AnchorHit(GetParam().point, 100, 200), GetParam().hit);
}

INSTANTIATE_TEST_SUITE_P(
    DTools, AnchorHitTable,
    ::testing::Values(AnchorCase{"Centre", {100, 200}, true}, AnchorCase{"FourBothWays", {104, 204}, true},
                      AnchorCase{"MinusFourBothWays", {96, 196}, true}, AnchorCase{"FiveInX", {105, 200}, false},
                      AnchorCase{"FiveInY", {100, 195}, false}, AnchorCase{"FourAndFive", {104, 205}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct LineCase
{
    const char* name;
    QPoint point;
    QLine line;
    // Whole pixels with the fraction dropped: (31, 40) is 40 / 50 = 0.8 px from the line and gives
    // 0.
    int distance;
    bool hit;
};

// A hit needs two things: a distance of at most 8 and a point inside the box spanned by the ends.
// The box of a horizontal line is one row high, so a point 1 px below it misses, and (31, 40)
// misses at distance 0. For a line of one pixel the distance is that between points, here 3 and 4
// px giving 5.
class LineHitTable : public ::testing::TestWithParam<LineCase>
{
};

// Distances worked out by hand: for the line (0,0)-(30,40) (length 50) the cross
// product is 40 x - 30 y, so (10, 0) gives 400 / 50 = 8 and (12, 1) gives 450 / 50 = 9.
TEST_P(LineHitTable, DistanceAndHit)
{
    const LineCase& c = GetParam();
    EXPECT_EQ(LineDistance(c.point, c.line.x1(), c.line.y1(), c.line.x2(), c.line.y2()), c.distance);
    EXPECT_EQ(LineContextHit(c.point, c.line.x1(), c.line.y1(), c.line.x2(), c.line.y2()), c.hit);
}

INSTANTIATE_TEST_SUITE_P(
    DTools, LineHitTable,
    ::testing::Values(LineCase{"OnTheLine", {15, 20}, {0, 0, 30, 40}, 0, true},
                      LineCase{"EightAway", {10, 0}, {0, 0, 30, 40}, 8, true},
                      LineCase{"NineAway", {12, 1}, {0, 0, 30, 40}, 9, false},
                      LineCase{"OutsideTheBox", {31, 40}, {0, 0, 30, 40}, 0, false},
                      LineCase{"EndsReversed", {10, 0}, {30, 40, 0, 0}, 8, true},
                      LineCase{"OnePixelLineOnIt", {7, 7}, {7, 7, 7, 7}, 0, true},
                      LineCase{"OnePixelLineBeside", {10, 11}, {7, 7, 7, 7}, 5, false},
                      LineCase{"HorizontalOnlyOnItsRow", {20, 51}, {0, 50, 40, 50}, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// A retracement's level labels stay inside the plot that clips the tool: after the
// line's end where they fit, else ending at the plot's right edge.
TEST(LevelLabelLeft, LabelsStayInsideThePlot)
{
    struct Row {
        const char* name;
        int lineRight, width, plotLeft, plotRight, left;
    };
    // The right edge belongs to the plot, so a label of 40 px ending at 800 starts at 800 - 40 + 1
    // = 761. If it is wider than the plot, the left edge wins: 120 - 100 + 1 = 21 is raised to 50.
    // A right edge below the left one means no plot, and the line's end is used unchanged.
    const Row rows[] = {
        {.name = "fits after the line", .lineRight = 300, .width = 40, .plotLeft = 50, .plotRight = 800, .left = 300},
        {.name = "ends exactly at the edge", .lineRight = 761, .width = 40, .plotLeft = 50, .plotRight = 800, .left = 761},
        {.name = "one pixel too far", .lineRight = 762, .width = 40, .plotLeft = 50, .plotRight = 800, .left = 761},
        {.name = "line at the right edge", .lineRight = 800, .width = 40, .plotLeft = 50, .plotRight = 800, .left = 761},
        {.name = "line beyond the plot", .lineRight = 950, .width = 40, .plotLeft = 50, .plotRight = 800, .left = 761},
        {.name = "wider than the plot", .lineRight = 90, .width = 100, .plotLeft = 50, .plotRight = 120, .left = 50},
        {.name = "no plot", .lineRight = 500, .width = 40, .plotLeft = 0, .plotRight = -1, .left = 500},
    };
    for (const Row& r : rows)
        EXPECT_EQ(DToolGeometry::LevelLabelLeft(r.lineRight, r.width, r.plotLeft, r.plotRight), r.left) << r.name;
}
