/*
 * Checks the ellipse annotation on a 600 x 500 test pane: its starting size, extent, painting,
 * handle drags, reload from a saved node and hit tests. World and device are tied by x = 50 + 5 wx
 * and y = 450 - 4 (wy - lowest Y in view), so the expected numbers can be worked by hand. The size
 * is kept in pixels and the centre in world units, which is why a drag that moves one edge has to
 * change both. The tests build their own panes, and painting is judged by counting coloured pixels
 * in small rectangles.
 */
#include "DToolShapeTestSupport.h"

#include "Annotations/DTools/GraphDToolEllipse.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

using namespace DToolTest;

// An ellipse at world (50, 50) sits at device (300, 250); 20 wide and 30 high its box
// runs 290..310 across and 235..265 down.

TEST(DToolEllipse, KindAndFirstPlacementInTheStartingSize)
{
    Pane pane;
    auto* e = pane.Create<GraphDToolEllipse>("Ellipse");
    EXPECT_EQ(e->GetTag(), QStringLiteral("Ellipse[0]"));
    EXPECT_EQ(e->GetDToolType(), QStringLiteral("Ellipse"));
    EXPECT_TRUE(e->IsEllipse());
    EXPECT_FALSE(e->IsCircle());
    EXPECT_FALSE(e->IsBlock());
    QImage image = Dovraui_CreateImage(600, 500);
    QPainter g(&image);
    e->DoMouseMove(g, QPoint(300, 250));
    g.end();
    EXPECT_EQ(e->Size().width, 20) << "a new shape starts 20 wide and 30 high";
    EXPECT_EQ(e->Size().height, 30);
    EXPECT_DOUBLE_EQ(e->View()[0], 50.0);
    // The tool was driven by the mouse before it joined the pane. It is handed over only now,
    // where tests that never attach their tool end with Release instead.
    pane.Attach(e);
}

TEST(DToolEllipse, ExtentOfEvenAndOddSizes)
{
    Pane pane;
    auto* e = PlaceShape<GraphDToolEllipse>(pane, "Ellipse", 50, 50);
    // (290 - 50) / 5, (310 - 50) / 5, (450 - 265) / 4, (450 - 235) / 4.
    EXPECT_DOUBLE_EQ(e->ValueXmin(), 48.0);
    EXPECT_DOUBLE_EQ(e->ValueXmax(), 52.0);
    EXPECT_DOUBLE_EQ(e->ValueYmin(), 46.25);
    EXPECT_DOUBLE_EQ(e->ValueYmax(), 53.75);
    // Half of an odd size is cut to whole pixels: 21 / 2 = 10 goes left of x 300 and the other 11
    // go right, so Xmin stays 48 while Xmax becomes (311 - 50) / 5 = 52.2.
    e->UpdateGridProp(QStringLiteral("ShapeWidth"), DovraData(21));
    e->UpdateGridProp(QStringLiteral("ShapeHeight"), DovraData(31));
    // Box 290..311 x 234..265: the odd pixel goes right and up.
    EXPECT_DOUBLE_EQ(e->ValueXmin(), 48.0);
    EXPECT_DOUBLE_EQ(e->ValueXmax(), 52.2);
    EXPECT_DOUBLE_EQ(e->ValueYmin(), 46.25);
    EXPECT_DOUBLE_EQ(e->ValueYmax(), 54.0);
}

TEST(DToolEllipse, OutlinedInItsBoxOrFilledWithoutOutline)
{
    Pane pane;
    auto* e = PlaceShape<GraphDToolEllipse>(pane, "Ellipse", 50, 50);
    const QImage plain = pane.Paint();
    // The four probes straddle the box edges by a pixel or more on both sides, here x 288..291
    // around the edge at 290, so they do not depend on the exact pixel the pen lands on.
    EXPECT_GT(CountColour(plain, kRed, QRect(288, 247, 4, 6)), 0) << "left end";
    EXPECT_GT(CountColour(plain, kRed, QRect(308, 247, 4, 6)), 0) << "right end";
    EXPECT_GT(CountColour(plain, kRed, QRect(297, 233, 6, 4)), 0) << "top";
    EXPECT_GT(CountColour(plain, kRed, QRect(297, 263, 6, 4)), 0) << "bottom";
    // The probe covers x 295..305 and y 242..258. Its corners are at most 5 px across and 8 px
    // down from the centre, inside half axes of 10 and 15, so an outline cannot touch it and a
    // fill must cover its 187 pixels.
    EXPECT_EQ(CountColour(plain, kRed, QRect(295, 242, 11, 17)), 0) << "outline only";
    EXPECT_EQ(CountColour(plain, kRed, QRect(270, 230, 15, 40)), 0) << "narrower than it is high";
    e->UpdateGridProp(QStringLiteral("BrushShape"), BrushData(0x00FF00, 1));
    const QImage filled = pane.Paint();
    EXPECT_EQ(CountColour(filled, kGreen, QRect(295, 242, 11, 17)), 11 * 17);
    EXPECT_EQ(CountColour(filled, kGreen, QRect(270, 230, 15, 40)), 0);
    EXPECT_EQ(CountColour(filled, kRed), 0) << "no outline";
}

// Dragging a handle keeps the opposite edge where it is. With the right edge at 310, pulling the
// left one to 260 gives a width of 50 and a centre of (52 + 42) / 2 = 47. Gaps of 6 and 8 px are
// refused, and then size and centre both stay as they were.
TEST(DToolEllipse, LeftHandleDragsRefusedNearTheRightEdgeElseSizeAndCentreFollow)
{
    struct Row
    {
        const char* name;
        QPoint grab, to;
        int width, height;
        double x0, y0;
    };
    const Row rows[] = {
        {"left to 6 px from the right edge: nothing", {290, 250}, {304, 250}, 20, 30, 50.0, 50.0},
        // world x (260 - 50) / 5 = 42; the right edge is world 52.
        {"left to 50 px from the right edge", {290, 250}, {260, 250}, 50, 30, (52.0 + 42.0) / 2, 50.0},
        // world y (450 - 205) / 4 = 61.25; the bottom edge is world 46.25.
        {"top to 60 px above the bottom", {300, 235}, {300, 205}, 20, 60, 50.0, (46.25 + 61.25) / 2},
        {"bottom to 8 px below the top: nothing", {300, 265}, {300, 243}, 20, 30, 50.0, 50.0},
    };
    for (const Row& r : rows) {
        // A pane per row, so that the grab points, which are the edges of the 20 x 30 starting
        // box, hold for every drag.
        Pane pane;
        auto* e = PlaceShape<GraphDToolEllipse>(pane, "Ellipse", 50, 50);
        // The result is 1 for the refused rows too, so a refusal shows only in the unchanged size
        // and centre.
        ASSERT_EQ(DragShape(e, r.grab, r.to), 1) << r.name;
        EXPECT_EQ(e->Size().width, r.width) << r.name;
        EXPECT_EQ(e->Size().height, r.height) << r.name;
        EXPECT_EQ(e->Size().radius, 15) << r.name << ": an ellipse keeps the radius";
        EXPECT_DOUBLE_EQ(e->View()[0], r.x0) << r.name;
        EXPECT_DOUBLE_EQ(e->View()[1], r.y0) << r.name;
    }
}

TEST(DToolEllipse, OlderMarkIsReCreatedAndReloadDrawsTheSamePixels)
{
    DovraField chart(QStringLiteral("Chart"));
    DovraField item = SaveShape(SetNodeOf(chart), QStringLiteral("Ellipse[0]"), "$TrendEllipse", 40, 30);
    item.DeclareItem(QStringLiteral("ShapeWidth"), DovraData(40));
    item.DeclareItem(QStringLiteral("ShapeHeight"), DovraData(16));
    // Declared outside the block because the picture has to outlive the first pane for the
    // comparison at the end.
    QImage first;
    {
        Pane pane(0.0, chart);
        ASSERT_EQ(pane.set->GetCount(), 1);
        auto* e = dynamic_cast<GraphDToolEllipse*>(pane.set->GetItem(0));
        ASSERT_NE(e, nullptr);
        // The handle was taken before the pane loaded the chart, yet it sees the renamed mark, so
        // handle and pane work on the same node.
        EXPECT_TRUE(item.r_Attr().Exists(QStringLiteral("$DToolEllipse")));
        EXPECT_FALSE(item.r_Attr().Exists(QStringLiteral("$TrendEllipse")));
        EXPECT_EQ(e->Size().width, 40);
        e->UpdateGridProp(QStringLiteral("BrushShape"), BrushData(0x00FF00, 1));
        e->UpdateGridProp(QStringLiteral("URL"), DovraData(QStringLiteral("https://example.org/notes")));
        first = pane.Paint();
        // Device centre (250, 330): 40 x 16 of green.
        EXPECT_GT(CountColour(first, kGreen, QRect(232, 324, 37, 13)), 300);
        EXPECT_EQ(CountColour(first, kGreen, QRect(250, 300, 1, 20)), 0);
    }
    // The first pane is gone by now, so the fill, the link and the size can come only from what it
    // left in the chart node.
    Pane reopened(0.0, chart.Clone());
    ASSERT_EQ(reopened.set->GetCount(), 1);
    auto* e = static_cast<GraphDToolEllipse*>(reopened.set->GetItem(0));
    EXPECT_EQ(e->Url(), QStringLiteral("https://example.org/notes"));
    EXPECT_EQ(e->Size().height, 16);
    EXPECT_EQ(reopened.Paint(), first);
}

TEST(DToolEllipse, BelowZeroOnAPaneOfNegativeValuesDrawsAndHits)
{
    Pane pane(-100.0);   // world -60 is device y 290
    auto* e = PlaceShape<GraphDToolEllipse>(pane, "Ellipse", 50, -60);
    const QImage image = pane.Paint();
    EXPECT_TRUE(e->IsVisibleTool());
    EXPECT_GT(CountColour(image, kRed, QRect(288, 287, 4, 6)), 0);
    // The ellipse has no fill here, and its centre is 10 px from the nearest edge, yet it is hit:
    // the inside counts as well as the outline.
    EXPECT_EQ(e->ContextHitTest(0, QPoint(300, 290), 0), 1);
    EXPECT_EQ(e->EditHitTest(0, QPoint(310, 290)), 1);
    // Set by the edit hit just before, on the right handle at (310, 290).
    EXPECT_EQ(e->DragMode(), 3);
}
