/*
 * Checks the whole-pixel arithmetic behind circles, ellipses and blocks: the box around a centre,
 * the handle or area a point hits, and the size an edge drag gives. The first test pins down
 * ShapeBox, and the later ones build their input with it, so a failure there can make the others
 * fail too. Coordinates are device pixels with y growing downwards, so the top of a box has the
 * smaller y. Rows are checked with EXPECT and print their name, so one bad row does not hide the
 * rest.
 */
#include "Annotations/DTools/DToolShapeGeometry.h"

#include <gtest/gtest.h>

using namespace DToolGeometry;

// Values below are worked out by hand from the box rules: circle R on every side;
// ellipse and block W / 2 left, (W + 1) / 2 right, H / 2 down, (H + 1) / 2 up.

TEST(DToolShapeGeometry, BoxesAroundTheCentre)
{
    struct Row
    {
        const char* name;
        ShapeFigure figure;
        SShapeSize size;
        int xl, xr, yt, yb, xm, ym;
    };
    // The block row shows the rounding: width 21 goes 10 left and 11 right, height 31 goes 15 down
    // and 16 up. XM and YM are midpoints cut to whole pixels, (190 + 211) / 2 = 200 and (284 +
    // 315) / 2 = 299, so the midpoint can lie one pixel off the centre that was passed in.
    const Row rows[] = {
        {"circle R 15", ShapeFigure::Circle, {15, 20, 30}, 185, 215, 285, 315, 200, 300},
        {"ellipse 20 x 30", ShapeFigure::Ellipse, {15, 20, 30}, 190, 210, 285, 315, 200, 300},
        {"block of odd sizes: extra pixel right and up", ShapeFigure::Block, {15, 21, 31}, 190, 211, 284, 315, 200, 299},
        {"circle ignores width and height", ShapeFigure::Circle, {10, 300, 300}, 190, 210, 290, 310, 200, 300},
    };
    for (const Row& r : rows) {
        const SShapeBox b = ShapeBox(r.figure, 200, 300, r.size);
        EXPECT_EQ(b.xl, r.xl) << r.name;
        EXPECT_EQ(b.xr, r.xr) << r.name;
        EXPECT_EQ(b.yt, r.yt) << r.name;
        EXPECT_EQ(b.yb, r.yb) << r.name;
        EXPECT_EQ(b.XM(), r.xm) << r.name;
        EXPECT_EQ(b.YM(), r.ym) << r.name;
    }
}

TEST(DToolShapeGeometry, HandlesAreTestedCentreLeftRightTopBottomWithin5Px)
{
    const SShapeBox b = ShapeBox(ShapeFigure::Circle, 200, 300, {15, 20, 30});   // 185..215 x 285..315
    struct Row
    {
        const char* name;
        QPoint point;
        int mode;
    };
    // A handle is the centre or the middle of a side, and a point hits it when both its x and its
    // y are at most 5 away. The corner (185, 285) misses because it is 15 pixels above the left
    // handle.
    const Row rows[] = {
        {"centre 5 px off both ways", {205, 305}, ShapeDrag_Move},
        {"6 px right of the centre: nothing", {206, 300}, 0},
        {"left, 5 px inside", {190, 300}, ShapeDrag_Left},
        {"right, 5 px outside", {220, 300}, ShapeDrag_Right},
        {"top, 5 px above", {200, 280}, ShapeDrag_Top},
        {"bottom, 5 px below", {200, 320}, ShapeDrag_Bottom},
        {"bottom, 6 px below: nothing", {200, 321}, 0},
        {"a corner: nothing", {185, 285}, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ShapeHandleHit(b, r.point), r.mode) << r.name;
    // Handles that overlap: the centre is tested first.
    const SShapeBox tiny = ShapeBox(ShapeFigure::Circle, 100, 100, {3, 0, 0});
    // The box spans 97 to 103. The point 97 lies exactly on the left handle but only 3 from the
    // centre, so it moves the shape; 92 is 8 from the centre and 5 from the left side, so it
    // sizes. A small shape can thus be resized only from outside its box.
    EXPECT_EQ(ShapeHandleHit(tiny, QPoint(97, 100)), ShapeDrag_Move);
    EXPECT_EQ(ShapeHandleHit(tiny, QPoint(92, 100)), ShapeDrag_Left);
}

TEST(DToolShapeGeometry, ContextHitIsTheBoxAndFivePixelsAroundIt)
{
    const SShapeBox b = ShapeBox(ShapeFigure::Block, 200, 300, {15, 30, 30});   // 185..215 x 285..315
    struct Row
    {
        const char* name;
        QPoint point;
        bool hit;
    };
    // The accepted area is the box grown by 5 on every side, limits included: 180 to 220 across
    // and 280 to 320 down. Its corners are square, so (180, 280) still hits. The last row makes
    // sure a side counts only along its own length, not as an endless line.
    const Row rows[] = {
        {"inside", {200, 300}, true},
        {"5 px left of the left side", {180, 300}, true},
        {"6 px left", {179, 300}, false},
        {"5 px below", {200, 320}, true},
        {"6 px below", {200, 321}, false},
        {"5 px beyond a corner", {180, 280}, true},
        {"6 px beyond a corner", {179, 280}, false},
        {"on the line of the left side, far above it", {185, 100}, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ShapeContextHit(b, r.point), r.hit) << r.name;
}

TEST(DToolShapeGeometry, EdgeDragsSizeFromTheEdgeThatStays)
{
    const SShapeBox ellipse = ShapeBox(ShapeFigure::Ellipse, 200, 300, {15, 20, 30});   // 190..210 x 285..315
    const SShapeBox circle = ShapeBox(ShapeFigure::Circle, 200, 300, {15, 20, 30});     // 185..215 x 285..315
    struct Row
    {
        const char* name;
        int mode;
        ShapeFigure figure;
        // Refers to one of the two boxes above, which therefore have to be declared before the
        // rows and outlive them.
        const SShapeBox& box;
        QPoint mouse;
        bool accepted;
        int fixed, radius, width, height;
    };
    // The new size is the distance from the mouse to the opposite edge, and it must exceed 8: 210
    // - 202 = 8 is refused, 210 - 201 = 9 is taken. A refused edge drag still reports the fixed
    // edge but returns the old size. The distance has no sign, so 260 gives 50, just as 160 does.
    // For a circle the radius is half of it, rounded up for left and bottom and down for right and
    // top: 55 gives 28 or 27, 65 gives 33 or 32.
    const Row rows[] = {
        {"left to 6 px from the right edge", ShapeDrag_Left, ShapeFigure::Ellipse, ellipse, {204, 300}, false, 210, 15, 20, 30},
        {"left to 8 px", ShapeDrag_Left, ShapeFigure::Ellipse, ellipse, {202, 300}, false, 210, 15, 20, 30},
        {"left to 9 px", ShapeDrag_Left, ShapeFigure::Ellipse, ellipse, {201, 300}, true, 210, 15, 9, 30},
        {"left to 50 px", ShapeDrag_Left, ShapeFigure::Ellipse, ellipse, {160, 300}, true, 210, 15, 50, 30},
        {"left past the right edge", ShapeDrag_Left, ShapeFigure::Ellipse, ellipse, {260, 300}, true, 210, 15, 50, 30},
        {"top to 40 px above the bottom", ShapeDrag_Top, ShapeFigure::Ellipse, ellipse, {200, 275}, true, 315, 15, 20, 40},
        {"circle left: radius (W + 1) / 2", ShapeDrag_Left, ShapeFigure::Circle, circle, {160, 300}, true, 215, 28, 55, 30},
        {"circle right: radius W / 2", ShapeDrag_Right, ShapeFigure::Circle, circle, {240, 300}, true, 185, 27, 55, 30},
        {"circle top: radius H / 2", ShapeDrag_Top, ShapeFigure::Circle, circle, {200, 250}, true, 315, 32, 20, 65},
        {"circle bottom: radius (H + 1) / 2", ShapeDrag_Bottom, ShapeFigure::Circle, circle, {200, 350}, true, 285, 33, 20, 65},
        {"a move is no edge drag", ShapeDrag_Move, ShapeFigure::Circle, circle, {100, 100}, false, 0, 15, 20, 30},
    };
    for (const Row& r : rows) {
        // The size passed in is the one before the drag, so the fields a drag does not touch must
        // come back as 15, 20 and 30.
        const SShapeEdgeDrag d = ShapeEdgeDrag(r.mode, r.figure, r.box, {15, 20, 30}, r.mouse);
        EXPECT_EQ(d.accepted, r.accepted) << r.name;
        EXPECT_EQ(d.fixedEdge, r.fixed) << r.name;
        EXPECT_EQ(d.size.radius, r.radius) << r.name;
        EXPECT_EQ(d.size.width, r.width) << r.name;
        EXPECT_EQ(d.size.height, r.height) << r.name;
    }
}
