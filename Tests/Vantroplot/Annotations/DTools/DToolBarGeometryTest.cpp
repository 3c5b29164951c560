/*
 * Checks the plain arithmetic behind a bar against tables of hand-worked device coordinates. A
 * band made from two ends, a level and a height is fed to the handle and context hit tests, while
 * the text offset and the end-drag rule take bare numbers. No pane, painter or shared state is
 * involved, so the tests can run in any order.
 */
#include "Annotations/DTools/DToolBarGeometry.h"

#include <gtest/gtest.h>

using namespace DToolGeometry;

// Values worked out by hand from the rules: top = y - h / 2, bottom = top + h; handles
// within 5 px in both directions on the middle row; text x = xl + 2, centred, or
// xr - w - 2.

TEST(DToolBarGeometry, BandOfFixedHeightAroundTheLevel)
{
    // The half height is a whole-number division: 13 / 2 = 6 gives top 194 and bottom 207. In the
    // negative row the middle is -39 / 2, rounded toward zero to -19, one row below the level.
    struct Row { const char* name; int y, h, top, bottom, middle; };
    const Row rows[] = {
        {"odd height puts the extra row below", 200, 13, 194, 207, 200},
        {"even height", 200, 12, 194, 206, 200},
        {"least height", 200, 10, 195, 205, 200},
        {"negative device row", -20, 13, -26, -13, -19},
    };
    for (const Row& r : rows) {
        const SBarBand b = BarBand(100, 350, r.y, r.h);
        EXPECT_EQ(b.top, r.top) << r.name;
        EXPECT_EQ(b.bottom, r.bottom) << r.name;
        EXPECT_EQ(b.Middle(), r.middle) << r.name;
    }
}

TEST(DToolBarGeometry, HandlesOnTheMiddleRow)
{
    const SBarBand band = BarBand(100, 350, 200, 12);   // middle row 200, middle x 225
    struct Row { const char* name; QPoint p; int mode; };
    const Row rows[] = {
        {"first end", {100, 200}, BarDrag_First},
        {"first end, 5 px off both ways", {105, 195}, BarDrag_First},
        {"first end, 6 px off in x", {94, 200}, 0},
        {"first end, 6 px off in y", {100, 206}, 0},
        {"second end", {345, 205}, BarDrag_Second},
        {"middle", {230, 200}, BarDrag_Move},
        {"middle, 6 px off", {231, 200}, 0},
        {"inside the band, away from the handles", {160, 200}, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(BarHandleHit(band, r.p), r.mode) << r.name;
    // With both ends at x 100 every handle lies under the point, so the first end has to win.
    EXPECT_EQ(BarHandleHit(BarBand(100, 100, 200, 12), QPoint(100, 200)), BarDrag_First) << "coinciding ends";
    // Handles belong to the ends and not to the left and right sides: the first end is grabbed at
    // x 350.
    EXPECT_EQ(BarHandleHit(BarBand(350, 100, 200, 12), QPoint(350, 200)), BarDrag_First) << "ends drawn right to left";
}

TEST(DToolBarGeometry, ContextHitInsideOrOnAnEndsEdge)
{
    // Between the ends there is no slack above the band, so row 193 misses. Near an end 5 px are
    // allowed both ways: (355, 211) is 5 right of 350 and 5 below 206, while row 188 is 6 above
    // 194.
    const SBarBand band = BarBand(100, 350, 200, 12);   // rows 194 .. 206
    struct Row { const char* name; QPoint p; bool hit; };
    const Row rows[] = {
        {"inside", {200, 200}, true},
        {"top edge", {200, 194}, true},
        {"bottom edge", {200, 206}, true},
        {"above the band", {200, 193}, false},
        {"5 px left of the first end", {95, 200}, true},
        {"6 px left of the first end", {94, 200}, false},
        {"5 px right of the second end, 5 rows below", {355, 211}, true},
        {"beside the edge, far above the band", {98, 150}, false},
        {"beside the edge, 6 rows above", {98, 188}, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(BarContextHit(band, r.p), r.hit) << r.name;
    EXPECT_TRUE(BarContextHit(BarBand(350, 100, 200, 12), QPoint(200, 200))) << "ends drawn right to left";
}

TEST(DToolBarGeometry, TextOffsetByTheTitleMask)
{
    // Bit 256 is decided first, then 512, and anything else means left. Centre is 225 - 40 / 2 =
    // 205, right is 350 - 40 - 2 = 308.
    struct Row { const char* name; unsigned mask; int x; };
    // Ends 100 and 350, a text 40 px wide.
    const Row rows[] = {
        {"left", 128, 102},
        {"none", 0, 102},
        {"centre", 256, 205},
        {"right: 42 px left of the right end", 512, 308},
        {"centre wins over right", 256 | 512, 205},
        {"left and right", 128 | 512, 308},
    };
    for (const Row& r : rows)
        EXPECT_EQ(BarTextX(r.mask, 100, 350, 40), r.x) << r.name;
}

// Both sides of the other end are accepted, so a dragged end may cross over it. Only the 5 px
// around it are barred.
TEST(DToolBarGeometry, AnEndStaysMoreThanFivePixelsFromTheOther)
{
    EXPECT_FALSE(BarEndDragAccepted(355, 350));
    EXPECT_FALSE(BarEndDragAccepted(345, 350));
    EXPECT_FALSE(BarEndDragAccepted(350, 350));
    EXPECT_TRUE(BarEndDragAccepted(356, 350));
    EXPECT_TRUE(BarEndDragAccepted(344, 350));
}
