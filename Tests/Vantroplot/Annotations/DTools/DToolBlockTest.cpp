/*
 * Places a block tool on a test pane, paints the pane into an image and counts pixels of a known
 * colour in small rectangles around the expected box. On the default pane a world point maps to
 * device x = 50 + 5 x and y = 450 - 4 y, so the rectangles can be worked out by hand. Property
 * edits, pastes and saved nodes go in first, and the next paint or getter shows what the tool made
 * of them. The reload test carries its state from one pane to the next through a clone of the
 * chart node.
 */
#include "DToolShapeTestSupport.h"

#include "Annotations/DTools/GraphDToolBlock.h"
#include "Annotations/DTools/GraphDToolEllipse.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

using namespace DToolTest;

// A block at world (50, 50) sits at device (300, 250); 20 wide and 30 high its box runs
// 290..310 across and 235..265 down.

TEST(DToolBlock, KindAndOutline)
{
    Pane pane;
    auto* b = PlaceShape<GraphDToolBlock>(pane, "Block", 50, 50);
    EXPECT_EQ(b->GetTag(), QStringLiteral("Block[0]"));
    EXPECT_EQ(b->GetDToolType(), QStringLiteral("Block"));
    EXPECT_TRUE(b->IsBlock());
    EXPECT_FALSE(b->IsCircle());
    EXPECT_FALSE(b->IsEllipse());
    const QImage image = pane.Paint();
    // The strip covers columns 289..291 around the edge at 290, which leaves room for the pen to
    // fall one pixel to either side. Over its 26 rows more than 20 red pixels are asked for.
    EXPECT_GT(CountColour(image, kRed, QRect(289, 237, 3, 26)), 20) << "left side";
    EXPECT_GT(CountColour(image, kRed, QRect(309, 237, 3, 26)), 20) << "right side";
    EXPECT_GT(CountColour(image, kRed, QRect(292, 234, 16, 3)), 10) << "top";
    EXPECT_GT(CountColour(image, kRed, QRect(292, 264, 16, 3)), 10) << "bottom";
    // Columns 293..307 and rows 238..262 stay clear of all four sides, so red here would mean a
    // fill.
    EXPECT_EQ(CountColour(image, kRed, QRect(293, 238, 15, 25)), 0) << "not filled";
    EXPECT_EQ(CountColour(image, kRed, QRect(0, 0, 287, 500)), 0);
    EXPECT_EQ(CountColour(image, kRed, QRect(313, 0, 287, 500)), 0);
}

TEST(DToolBlock, FilledOnlyWhenWiderAndTallerThanTwiceThePen)
{
    struct Row
    {
        const char* name;
        int width;
        bool filled;
    };
    // A pen of width 6: the fill needs more than 12 px both ways (the height is 30).
    const Row rows[] = {{"12 px wide", 12, false}, {"13 px wide", 13, true}, {"40 px wide", 40, true}};
    for (const Row& r : rows) {
        Pane pane;
        auto* b = PlaceShape<GraphDToolBlock>(pane, "Block", 50, 50);
        // Colours are COLORREF values with red in the low byte: 0x0000FF is a red pen and 0x00FF00
        // a green brush.
        b->UpdateGridProp(QStringLiteral("PenDraw"), PenData(6, 0x0000FF));
        b->UpdateGridProp(QStringLiteral("BrushShape"), BrushData(0x00FF00, 1));
        b->UpdateGridProp(QStringLiteral("ShapeWidth"), DovraData(r.width));
        const QImage image = pane.Paint();
        // At 12 px the two pen widths use up the whole box, at 13 px one column is left over.
        // Three columns, 299..301, are probed to allow for rounding of the middle.
        EXPECT_EQ(CountColour(image, kGreen, QRect(299, 245, 3, 10)) > 0, r.filled) << r.name;
        EXPECT_EQ(CountColour(image, kGreen, QRect(0, 0, 600, 230)), 0) << r.name << ": inside only";
    }
}

TEST(DToolBlock, PasteFromAnEllipseTakesFontAndBrushAndTheSizesWithTheFlag)
{
    Pane pane;
    auto* e = PlaceShape<GraphDToolEllipse>(pane, "Ellipse", 20, 20);
    auto* b = PlaceShape<GraphDToolBlock>(pane, "Block", 60, 60);
    e->UpdateGridProp(QStringLiteral("ShapeWidth"), DovraData(40));
    e->UpdateGridProp(QStringLiteral("ShapeHeight"), DovraData(16));
    e->UpdateGridProp(QStringLiteral("BrushShape"), BrushData(0x00FF00, 1));
    LOGFONTcrx font = e->Font();
    font.font.lfWeight = 700;
    e->UpdateGridProp(QStringLiteral("FontShape"), DovraData(DovrauiRecord_Encode(font), DovraType_Blob));
    DovraField copy(QStringLiteral("GraphDTools"), DovraData(QStringLiteral("Ellipse")));
    // The centre goes into the copy as well, so that View()[0] staying at 60 below shows that a
    // paste leaves it alone; the ellipse itself sits at 20.
    for (const char* key : {"ShapeWidth", "ShapeHeight", "ShapeRadius", "BrushShape", "FontShape", "Shapeview"})
        copy.DeclareItem(QString::fromLatin1(key), e->r_Props().SelectItem(QString::fromLatin1(key)).r_data());

    b->PasteGridProps(copy, 0);
    EXPECT_EQ(b->Brush().lbColor, COLORREF(0x00FF00));
    EXPECT_EQ(b->Font().font.lfWeight, 700);
    EXPECT_EQ(b->Size().width, 20);
    EXPECT_EQ(b->Size().height, 30);
    b->PasteGridProps(copy, 1);
    EXPECT_EQ(b->Size().width, 40);
    EXPECT_EQ(b->Size().height, 16);
    EXPECT_DOUBLE_EQ(b->View()[0], 60.0);

    // Changing a clone keeps the good copy intact. A double stands where the width is an int,
    // which must throw with the flag set and leave the pasted width of 40 in place.
    DovraField wrongType = copy.Clone();
    wrongType.SelectItem(QStringLiteral("ShapeWidth")).r_data() = DovraData(3.5);
    EXPECT_THROW(b->PasteGridProps(wrongType, 1), Qelpevent);
    EXPECT_EQ(b->Size().width, 40);
    EXPECT_NO_THROW(b->PasteGridProps(wrongType, 0)) << "sizes are not read without the flag";
}

TEST(DToolBlock, OlderMarkIsReCreatedAndReloadDrawsTheSamePixels)
{
    DovraField chart(QStringLiteral("Chart"));
    // The item refers to the same node as the chart, so the mark that loading renames can be
    // checked through it afterwards.
    DovraField item = SaveShape(SetNodeOf(chart), QStringLiteral("Block[0]"), "$TrendBlock", 70, 20);
    item.DeclareItem(QStringLiteral("ShapeWidth"), DovraData(50));
    item.DeclareItem(QStringLiteral("Placed"), DovraData(1));
    QImage first;
    {
        Pane pane(0.0, chart);
        ASSERT_EQ(pane.set->GetCount(), 1);
        auto* b = dynamic_cast<GraphDToolBlock*>(pane.set->GetItem(0));
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(item.r_Attr().Exists(QStringLiteral("$DToolBlock")));
        EXPECT_FALSE(item.r_Attr().Exists(QStringLiteral("$TrendBlock")));
        b->UpdateGridProp(QStringLiteral("BrushShape"), BrushData(0x00FF00, 1));
        b->UpdateGridProp(QStringLiteral("PenDraw"), PenData(1, 0x0000FF));
        b->FocusEoD(1);
        first = pane.Paint();
        // Device centre (400, 370), box 375..425 x 355..385.
        EXPECT_GT(CountColour(first, kGreen, QRect(380, 360, 41, 21)), 41 * 21 / 2);
    }
    Pane reopened(0.0, chart.Clone());
    ASSERT_EQ(reopened.set->GetCount(), 1);
    auto* b = static_cast<GraphDToolBlock*>(reopened.set->GetItem(0));
    EXPECT_EQ(b->Size().width, 50);
    // The first picture was taken with the focus on, so the reopened block needs it too before the
    // pixels can match.
    b->FocusEoD(1);
    EXPECT_EQ(reopened.Paint(), first);
}

TEST(DToolBlock, BelowZeroOnAPaneOfNegativeValuesDrawsAndHits)
{
    Pane pane(-100.0);   // world -60 is device y 290
    auto* b = PlaceShape<GraphDToolBlock>(pane, "Block", 50, -60);
    const QImage image = pane.Paint();
    EXPECT_TRUE(b->IsVisibleTool());
    EXPECT_GT(CountColour(image, kRed, QRect(289, 280, 3, 20)), 10);
    EXPECT_EQ(b->ContextHitTest(0, QPoint(300, 290), 0), 1);
    // The point lies on the left side of the box 290..310 by 275..305, and a hit there selects
    // drag mode 2.
    EXPECT_EQ(b->EditHitTest(0, QPoint(290, 290)), 1);
    EXPECT_EQ(b->DragMode(), 2);
}
