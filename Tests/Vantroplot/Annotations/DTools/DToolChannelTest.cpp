/*
 * Exercises the channel tool, two lines A and B with two anchors each, from its first mouse move
 * through hit tests, painting, property edits and pasting to saving and reloading. Anchors are
 * addressed as (line, end), so (1, 0) is the first end of line B. Hit tests change the tool: a hit
 * stores the line and end that a later drag moves, and a miss leaves them as they were, so the
 * order of the table rows matters. Edits reach the item node, from which a second pane rebuilds
 * the tool.
 */
#include "DToolTestSupport.h"

#include "Annotations/DTools/GraphDToolChannel.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

using namespace DToolTest;

namespace {

// Line A (10, 20)-(60, 20) at device y 370, line B (10, 40)-(60, 40) at device y 290;
// x from 100 to 350 (device x = 50 + 5 x, y = 450 - 4 y). Y offsets shift both lines.
GraphDToolChannel* PlaceChannel(Pane& pane, double dy = 0)
{
    // The anchors are set before the tool is attached, so the set receives a channel that is
    // already laid out.
    auto* c = pane.Create<GraphDToolChannel>("Channel");
    c->SetAnchor(0, 0, 10, 20 + dy);
    c->SetAnchor(0, 1, 60, 20 + dy);
    c->SetAnchor(1, 0, 10, 40 + dy);
    c->SetAnchor(1, 1, 60, 40 + dy);
    return pane.Attach(c);
}

DovraData Brush(COLORREF colour, int alpha, int enabled)
{
    // An alpha of 255 gives the plain colour, which lets the tests count exact pixels; the last
    // value is the switch of the fill.
    return DovraData(DovrauiRecord_Encode(MakeLOGBRUSHcrx(BS_SOLID, colour, 0, alpha, enabled)), DovraType_Blob);
}

} // namespace

TEST(DToolChannel, FirstMoveLaysOutBothLinesAroundTheViewMiddle)
{
    Pane pane;
    auto* c = pane.Create<GraphDToolChannel>("Channel");
    EXPECT_EQ(c->GetTag(), QStringLiteral("Channel[0]"));
    QImage image = Dovraui_CreateImage(600, 500);
    // The painter is declared after its image and so is destroyed before it, as Qt requires of a
    // paint device.
    QPainter g(&image);
    c->FocusEoD(1);
    // The background has to be saved before the first move, because a move restores it to wipe the
    // tool from its former place.
    c->DoDraw_Save(g, nullptr);
    c->DoMouseMove(g, QPoint(350, 130));   // world (60, 80)
    g.end();
    EXPECT_TRUE(c->IsPlaced());
    // View middle (50, 50): A1 a tenth below (50, 45), B1 a tenth above (50, 55).
    EXPECT_DOUBLE_EQ(c->X(0, 0), 50.0);
    EXPECT_DOUBLE_EQ(c->Y(0, 0), 45.0);
    EXPECT_DOUBLE_EQ(c->X(0, 1), 60.0);
    EXPECT_DOUBLE_EQ(c->Y(0, 1), 80.0);
    EXPECT_DOUBLE_EQ(c->X(1, 0), 50.0);
    EXPECT_DOUBLE_EQ(c->Y(1, 0), 55.0);
    EXPECT_DOUBLE_EQ(c->X(1, 1), 60.0) << "B ends at the X of A2";
    EXPECT_DOUBLE_EQ(c->Y(1, 1), 55.0) << "B starts horizontal";

    // The second move works on a new image with its own saved background, so what is found there
    // comes from this step and not from the first one.
    QImage again = Dovraui_CreateImage(600, 500);
    QPainter g2(&again);
    c->DoDraw_Save(g2, nullptr);
    c->DoMouseMove(g2, QPoint(400, 250));   // world (70, 50): only A2 follows
    g2.end();
    EXPECT_DOUBLE_EQ(c->X(0, 1), 70.0);
    EXPECT_DOUBLE_EQ(c->Y(0, 1), 50.0);
    EXPECT_DOUBLE_EQ(c->X(1, 1), 60.0);
    EXPECT_DOUBLE_EQ(c->Y(1, 1), 55.0);
    // Line B in the dotted edit pen (blue) at device y 230 from x 300 to 350; the old
    // A2 end at (350, 130) was restored away.
    EXPECT_GT(CountColour(again, kBlue, QRect(310, 227, 30, 7)), 10);
    EXPECT_EQ(CountColour(again, kBlue, QRect(340, 120, 15, 15)), 0);
    // This tool was never attached to a set, so the test releases it itself.
    c->Release();
}

TEST(DToolChannel, HandlesAreTestedInTheOrderA1B1A2B2)
{
    Pane pane;
    auto* c = PlaceChannel(pane);
    struct Row
    {
        const char* name;
        QPoint point;
        int hit, index, line;
    };
    // A handle is hit up to 4 px away in both directions: (104, 374) is 4 px off A1 at (100, 370)
    // both ways and hits, while (105, 370) is 5 px off and misses. The two misses come last and
    // expect the grip of B2, the last hit.
    const Row rows[] = {
        {"A1 4 px off", {104, 374}, 1, 0, 0},
        {"B1", {96, 286}, 1, 0, 1},
        {"A2", {350, 370}, 1, 1, 0},
        {"B2", {353, 293}, 1, 1, 1},
        {"5 px from A1 misses", {105, 370}, 0, 1, 1},   // keeps the grip of the row before
        {"between handles", {225, 330}, 0, 1, 1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(c->EditHitTest(0, r.point), r.hit) << r.name;
        EXPECT_EQ(c->AnchorIndex(), r.index) << r.name;
        EXPECT_EQ(c->LineFlag(), r.line) << r.name;
    }
    // Four anchors inside one 5 px square: A1 wins.
    c->SetAnchor(0, 1, 10.4, 20.5);
    c->SetAnchor(1, 0, 10.2, 20.25);
    c->SetAnchor(1, 1, 10.6, 19.75);
    // Starting from the grip of B2 makes sure that the 0 and 0 expected below are set by the hit
    // test and are not left over.
    c->SetGrip(1, 1);
    EXPECT_EQ(c->EditHitTest(0, QPoint(101, 369)), 1);
    EXPECT_EQ(c->AnchorIndex(), 0);
    EXPECT_EQ(c->LineFlag(), 0);
}

TEST(DToolChannel, ContextHitPicksLineABeforeLineBInsideTheBoxOfTheEnds)
{
    Pane pane;
    auto* c = PlaceChannel(pane);
    struct Row
    {
        const char* name;
        QPoint point;
        int hit, line;
    };
    // A line is hit up to 8 px away: line B lies at y 290, so 298 hits and 299 misses. The point
    // (351, 370) is level with line A but one pixel past its right end at 350, so it misses as
    // well. The last row shows the flag going back to line A after a run of misses that kept it at
    // 1.
    const Row rows[] = {
        {"on A", {200, 362}, 1, 0},       // 8 px above A
        {"on B", {200, 298}, 1, 1},       // 8 px below B
        {"between", {200, 330}, 0, 1},    // 40 px from both; the line flag stays
        {"9 px below B", {200, 299}, 0, 1},
        {"right of the ends", {351, 370}, 0, 1},
        {"on A again", {100, 370}, 1, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(c->ContextHitTest(0, r.point, 1), r.hit) << r.name;
        EXPECT_EQ(c->LineFlag(), r.line) << r.name;
    }
}

TEST(DToolChannel, FillDrawnBetweenTheLinesOnlyWhenSwitchedOnAndNotDragged)
{
    Pane pane;
    auto* c = PlaceChannel(pane);
    // The lines lie at y 370 and 290. The first rectangle covers rows 300..359 between them and
    // the second rows 380..439 below line A, both clear of the lines themselves.
    const QRect inside(120, 300, 210, 60), outside(120, 380, 210, 60);
    EXPECT_EQ(CountColour(pane.Paint(), kGreen, inside), 0) << "the default fill is off";
    EXPECT_EQ(c->FillBrush().lbColor, COLORREF(0x80FF80));
    EXPECT_EQ(c->FillBrush().alpha, 40);
    EXPECT_EQ(c->FillBrush().lbHatch, 3u);

    c->UpdateGridProp(QStringLiteral("BrushFill"), Brush(0x00FF00, 255, 1));
    QImage plain = pane.Paint();
    // With an opaque brush the whole rectangle must be green, 210 * 60 = 12600 pixels.
    EXPECT_EQ(CountColour(plain, kGreen, inside), inside.width() * inside.height());
    EXPECT_EQ(CountColour(plain, kGreen, outside), 0);
    EXPECT_GT(CountColour(plain, kRed, QRect(120, 288, 210, 5)), 0) << "line B in the draw pen";

    c->FocusEoD(1);
    EXPECT_GT(CountColour(pane.Paint(), kGreen, inside), 0) << "shown with its handles";
    // This starts an edit as a drag does; the brush stays switched on, but the fill is left out
    // while the edit lasts.
    c->DoItemEdit(1);
    EXPECT_EQ(CountColour(pane.Paint(), kGreen, inside), 0) << "not while dragged";
}

TEST(DToolChannel, BelowZeroOnAPaneOfNegativeValuesDrawsAndHits)
{
    Pane pane(-100.0);   // Y world -100 .. 0: world -80 is device y 370
    // The offset of -100 puts line A at world -80 and line B at -60, which is device y 370 and
    // 290, the same pixels as on the default pane.
    auto* c = PlaceChannel(pane, -100);
    EXPECT_TRUE(c->IsPlaced());
    const QImage image = pane.Paint();
    EXPECT_TRUE(c->IsVisibleTool());
    EXPECT_GT(CountColour(image, kRed, QRect(150, 366, 100, 8)), 50);
    EXPECT_GT(CountColour(image, kRed, QRect(150, 286, 100, 8)), 50);
    EXPECT_EQ(c->ContextHitTest(0, QPoint(200, 290), 1), 1);
    EXPECT_EQ(c->EditHitTest(0, QPoint(350, 290)), 1);
}

TEST(DToolChannel, BrushFillSetByNameIsChecked)
{
    Pane pane;
    auto* c = PlaceChannel(pane);
    try {
        // Setting a property by name throws on a bad value. A blob of 15 bytes is too short for a
        // brush record, and the int further down has the wrong type; the default fill must survive
        // both.
        c->UpdateGridProp(QStringLiteral("BrushFill"), DovraData(QByteArray(15, 0), DovraType_Blob));
        FAIL() << "a short brush must throw";
    }
    catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetMessage(), QStringLiteral("BrushFill grid property holds no valid record"));
    }
    EXPECT_THROW(c->UpdateGridProp(QStringLiteral("BrushFill"), DovraData(5)), Qelpevent);
    EXPECT_EQ(c->FillBrush().lbColor, COLORREF(0x80FF80));
    c->UpdateGridProp(QStringLiteral("PenDraw"), DovraData(DovrauiRecord_Encode(MakeLOGPEN(0, 2, 0x00FF00)), DovraType_Blob));
    EXPECT_EQ(c->DrawPen().lopnColor, COLORREF(0x00FF00));

    // Property-pane edits: items of the channel's own node carry its kind attribute.
    DovraField edited(QStringLiteral("brushfill"), Brush(0x112233, 100, 1));
    edited.r_Attr().DeclareItem(QStringLiteral("$DToolChannel"), DovraData(1));
    EXPECT_EQ(c->UpdateGridProps(edited, 0), 1);
    EXPECT_EQ(c->FillBrush().lbColor, COLORREF(0x112233));
    DovraField broken(QStringLiteral("BrushFill"), DovraData(QByteArray(3, 0), DovraType_Blob));
    broken.r_Attr().DeclareItem(QStringLiteral("$DToolChannel"), DovraData(1));
    // Any earlier report is cleared so that the one found below belongs to this call.
    // UpdateGridProps returns 1 even for a refused value, since the row was recognised; the
    // failure shows as a report and not as an exception.
    ClearQelpevent();
    EXPECT_EQ(c->UpdateGridProps(broken, 0), 1);
    EXPECT_NE(GetQelpevent(), nullptr) << "refused and reported";
    EXPECT_EQ(c->FillBrush().lbColor, COLORREF(0x112233));
}

TEST(DToolChannel, PasteTakesPensButNotTheFill)
{
    Pane pane;
    auto* a = PlaceChannel(pane);
    auto* b = PlaceChannel(pane, 5);
    a->UpdateGridProp(QStringLiteral("BrushFill"), Brush(0x00FF00, 255, 1));
    a->UpdateGridProp(QStringLiteral("PenDraw"), DovraData(DovrauiRecord_Encode(MakeLOGPEN(0, 2, 0x123456)), DovraType_Blob));
    DovraField copy(QStringLiteral("GraphDTools"), DovraData(QStringLiteral("Channel")));
    // The fill is put into the copy on purpose, to show that the paste passes over it while it
    // takes the pen from the nested TrendItem.
    copy.DeclareItem(QStringLiteral("BrushFill"), a->r_Props().SelectItem(QStringLiteral("BrushFill")).r_data());
    copy.DeclareItem(QStringLiteral("TrendItem")).DeclareItem(QStringLiteral("PenDraw"), a->r_Props().SelectItem(QStringLiteral("TrendItem")).SelectItem(QStringLiteral("PenDraw")).r_data());
    b->PasteGridProps(copy, 0);
    EXPECT_EQ(b->DrawPen().lopnColor, COLORREF(0x123456));
    EXPECT_EQ(b->FillBrush().lbColor, COLORREF(0x80FF80));

    DovraField line(QStringLiteral("GraphDTools"), DovraData(QStringLiteral("Line")));
    // The value of the copy names the kind it came from. A copy from a line is ignored without an
    // error, although its pen is valid.
    line.DeclareItem(QStringLiteral("TrendItem")).DeclareItem(QStringLiteral("PenDraw"), DovraData(DovrauiRecord_Encode(MakeLOGPEN(0, 1, 0x00FFFF)), DovraType_Blob));
    b->PasteGridProps(line, 0);
    EXPECT_EQ(b->DrawPen().lopnColor, COLORREF(0x123456)) << "a line's copy changes nothing";
}

TEST(DToolChannel, OlderSavedFormIsRenamedAndReloadDrawsTheSamePixels)
{
    DovraField chart(QStringLiteral("Chart"));
    // The item shares its node with the chart. It is written with the single-line names such as
    // X1, and loading the pane must turn them into names per line, such as XA1, in that same node.
    const DovraField item = SaveLine(SetNodeOf(chart), QStringLiteral("Channel[0]"), "$DToolChannel", 10, 20, 60, 25);
    SaveLineB(item, 10, -40, 60, -35);
    QImage first;
    {
        // With the view starting at -50, line A runs from device y 170 to 150 and line B from 410
        // to 390, so both are on the pane.
        Pane pane(-50.0, chart);
        ASSERT_EQ(pane.set->GetCount(), 1);
        auto* c = dynamic_cast<GraphDToolChannel*>(pane.set->GetItem(0));
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->IsPlaced());
        EXPECT_DOUBLE_EQ(c->X(0, 0), 10.0);
        EXPECT_DOUBLE_EQ(c->Y(0, 1), 25.0);
        EXPECT_DOUBLE_EQ(c->Y(1, 0), -40.0);
        EXPECT_FALSE(item.Exists(QStringLiteral("X1")));
        EXPECT_TRUE(item.Exists(QStringLiteral("XA1")));
        c->UpdateGridProp(QStringLiteral("BrushFill"), Brush(0x00AA00, 120, 1));
        first = pane.Paint();
        EXPECT_GT(CountColour(first, kRed), 100);
    }
    // The clone is independent of the first chart, so the channel is rebuilt from saved values
    // alone.
    Pane reopened(-50.0, chart.Clone());
    ASSERT_EQ(reopened.set->GetCount(), 1);
    auto* c = static_cast<GraphDToolChannel*>(reopened.set->GetItem(0));
    EXPECT_DOUBLE_EQ(c->Y(1, 1), -35.0);
    EXPECT_EQ(c->FillBrush().lbColor, COLORREF(0x00AA00));
    EXPECT_EQ(reopened.Paint(), first);
}

TEST(DToolChannel, ToolLifeWithSyntheticMousePoints)
{
    Pane pane;
    QImage image = Dovraui_CreateImage(600, 500);
    QPainter g(&image);
    auto* c = pane.Create<GraphDToolChannel>("Channel");
    c->FocusEoD(1);
    c->DoDraw_Save(g, nullptr);
    c->DoMouseMove(g, QPoint(350, 130));
    pane.Attach(c);
    // The node is fetched once, after attaching has created it. It keeps referring to the live
    // item, so the values written by the later drag are read through it.
    const DovraField node = pane.set->r_Node().SelectItem(QStringLiteral("Channel[0]"));
    ASSERT_TRUE(node);
    EXPECT_DOUBLE_EQ(node.SelectItem(QStringLiteral("YB2")).r_data().c_double(), 55.0);
    // Grab B2 at device (350, 230) and drag it to world (70, 60).
    c->FocusEoD(1);
    // The grab is one pixel off B2 both ways, but the drag puts the anchor at the mouse itself: x
    // (400 - 50) / 5 = 70 and y (450 - 210) / 4 = 60.
    ASSERT_EQ(c->EditHitTest(0, QPoint(351, 231)), 1);
    EXPECT_EQ(c->LineFlag(), 1);
    c->DoItemEdit(1);
    c->DoDraw_Save(g, nullptr);
    c->DoMouseMove(g, QPoint(400, 210));
    c->DoItemEdit(0);
    EXPECT_DOUBLE_EQ(node.SelectItem(QStringLiteral("XB2")).r_data().c_double(), 70.0);
    EXPECT_DOUBLE_EQ(node.SelectItem(QStringLiteral("YB2")).r_data().c_double(), 60.0);
    EXPECT_DOUBLE_EQ(c->Y(0, 1), 80.0) << "line A stays";
    // Escape after a finished edit returns 0 and undoes nothing; B2 stays at 70.
    EXPECT_EQ(c->DoItemEscape(), 0);
    EXPECT_DOUBLE_EQ(c->X(1, 1), 70.0);
    EXPECT_EQ(pane.set->RemoveItem(QStringLiteral("Channel[0]")), 1);
    EXPECT_FALSE(pane.set->r_Node().Exists(QStringLiteral("Channel[0]")));
}
