/*
 * Checks the wedge tool, two lines with a fillable area between them, from its outline geometry to
 * painting, pasting and reloading. PlaceWedge puts both lines at known device rows, so the tests
 * can count coloured pixels in fixed rectangles and hit-test exact points. The fill depends on
 * ordering each line's ends from left to right, whichever way the line was drawn. Saved nodes go
 * through a pane that loads them, and a second pane built from a clone must paint the same image.
 */
#include "DToolTestSupport.h"

#include "Annotations/DTools/GraphDToolWedge.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

using namespace DToolTest;

namespace {

// Line A at world y 20 (device y 370) and line B at y 40 (device 290), both from x 10 to
// 60 (device 100 to 350); `reversed` draws line A from right to left.
GraphDToolWedge* PlaceWedge(Pane& pane, double dy = 0, bool reversed = false)
{
    // Create leaves the wedge in edit mode with the caller's reference. Attach lists it in the
    // set, ends the edit and drops that reference, so the set keeps the returned pointer alive.
    auto* w = pane.Create<GraphDToolWedge>("Wedge");
    // SetAnchor takes the line (0 for A, 1 for B), the end, then world X and Y. Reversing swaps
    // only the X values of line A.
    w->SetAnchor(0, 0, reversed ? 60 : 10, 20 + dy);
    w->SetAnchor(0, 1, reversed ? 10 : 60, 20 + dy);
    w->SetAnchor(1, 0, 10, 40 + dy);
    w->SetAnchor(1, 1, 60, 40 + dy);
    return pane.Attach(w);
}

DovraData FillData(COLORREF colour, int enabled)
{
    // The colour is a COLORREF, with red in the low byte: 0x0000FF is red, while 0x00FF00 is green
    // either way.
    return DovraData(DovrauiRecord_Encode(MakeLOGBRUSHcrx(BS_SOLID, colour, 0, 255, enabled)), DovraType_Blob);
}

} // namespace

TEST(DToolWedge, OutlineRunsFromLeftEndsToRightEnds)
{
    using DToolGeometry::WedgeOutline;
    // The polygon follows A from left to right, then B from right to left, and repeats its first
    // point to close.
    const QPolygon forward({{100, 370}, {350, 370}, {350, 290}, {100, 290}, {100, 370}});
    EXPECT_EQ(WedgeOutline({100, 370}, {350, 370}, {100, 290}, {350, 290}), forward) << "both drawn left to right";
    EXPECT_EQ(WedgeOutline({350, 370}, {100, 370}, {350, 290}, {100, 290}), forward) << "both drawn right to left";
    EXPECT_EQ(WedgeOutline({350, 370}, {100, 370}, {100, 290}, {350, 290}), forward) << "A reversed only";
    // Ends on one column: the first end counts as the left one.
    EXPECT_EQ(WedgeOutline({100, 370}, {100, 300}, {200, 290}, {200, 250}),
              QPolygon({{100, 370}, {100, 300}, {200, 250}, {200, 290}, {100, 370}}));
}

TEST(DToolWedge, KindOfItsOwnOnTheChannelsLines)
{
    Pane pane;
    auto* w = PlaceWedge(pane);
    EXPECT_EQ(w->GetTag(), QStringLiteral("Wedge[0]"));
    EXPECT_EQ(w->GetDToolType(), QStringLiteral("Wedge"));
    EXPECT_STREQ(w->Kind().copyText, "DToolWedge");
    EXPECT_EQ(w->Kind().popup, 8);
    const DovraField node = pane.set->r_Node().SelectItem(QStringLiteral("Wedge[0]"));
    ASSERT_TRUE(node);
    EXPECT_TRUE(node.r_Attr().Exists(QStringLiteral("$DToolWedge")));
    EXPECT_FALSE(node.r_Attr().Exists(QStringLiteral("$DToolChannel")));
    EXPECT_DOUBLE_EQ(node.SelectItem(QStringLiteral("YB2")).r_data().c_double(), 40.0);
    // The point lies 8 pixels below line B at y 290, so it still hits, and the line flag records B
    // as 1.
    EXPECT_EQ(w->ContextHitTest(0, QPoint(200, 298), 1), 1);
    EXPECT_EQ(w->LineFlag(), 1);
    // Four pixels off A's first end in both directions still grabs that anchor and moves the line
    // flag back to 0.
    EXPECT_EQ(w->EditHitTest(0, QPoint(104, 374)), 1);
    EXPECT_EQ(w->LineFlag(), 0);
    EXPECT_EQ(w->AnchorIndex(), 0);
}

TEST(DToolWedge, FillCoversTheAreaWhateverTheDirectionAndHidesWhileHandlesShow)
{
    Pane pane;
    auto* w = PlaceWedge(pane, 0, true);
    // The inner rectangle keeps 10 pixels clear of the wedge's edges at x 100 and 350 and y 290
    // and 370, so line pixels cannot disturb the exact count. The outer one starts below line A.
    const QRect inside(110, 300, 230, 60), outside(110, 380, 230, 40);
    EXPECT_EQ(CountColour(pane.Paint(), kGreen, inside), 0) << "off by default";
    w->UpdateGridProp(QStringLiteral("BrushFill"), FillData(0x00FF00, 1));
    const QImage filled = pane.Paint();
    // Joined end to end as drawn (A1, A2, B2, B1), a reversed line A would cross the
    // outline and leave the left and right thirds empty.
    EXPECT_EQ(CountColour(filled, kGreen, inside), inside.width() * inside.height());
    EXPECT_EQ(CountColour(filled, kGreen, outside), 0);
    w->FocusEoD(1);
    const QImage focused = pane.Paint();
    EXPECT_EQ(CountColour(focused, kGreen), 0) << "not while the handles show";
    // This strip covers y 288 to 292 around line B and stops 20 pixels short of both its ends, so
    // the red comes from the line itself.
    EXPECT_GT(CountColour(focused, kRed, QRect(120, 288, 210, 5)), 0) << "the lines still do";
    w->FocusEoD(0);
    // Editing alone does not hide the fill; focus, which brings up the handles, does.
    w->DoItemEdit(1);
    EXPECT_GT(CountColour(pane.Paint(), kGreen, inside), 0) << "an edit without handles keeps the fill";
}

TEST(DToolWedge, PasteTakesFillAndPensFromAWedgeOrAFlag)
{
    Pane pane;
    auto* w = PlaceWedge(pane);
    // The node's value names the kind copied from. Lower case is accepted here although the tool's
    // own type reads "Wedge".
    DovraField copy(QStringLiteral("GraphDTools"), DovraData(QStringLiteral("wedge")));
    copy.DeclareItem(QStringLiteral("BrushFill"), FillData(0x00FF00, 1));
    // Pens are not beside the fill but in the TrendItem child, which the paste must read as well.
    copy.DeclareItem(QStringLiteral("TrendItem"))
        .DeclareItem(QStringLiteral("PenDraw"), DovraData(DovrauiRecord_Encode(MakeLOGPEN(0, 2, 0x123456)), DovraType_Blob));
    w->PasteGridProps(copy, 0);
    EXPECT_EQ(w->FillBrush().lbColor, COLORREF(0x00FF00));
    EXPECT_EQ(w->DrawPen().lopnColor, COLORREF(0x123456));

    DovraField flag(QStringLiteral("GraphDTools"), DovraData(QStringLiteral("Flag")));
    flag.DeclareItem(QStringLiteral("BrushFill"), FillData(0x0000FF, 1));
    w->PasteGridProps(flag, 0);
    EXPECT_EQ(w->FillBrush().lbColor, COLORREF(0x0000FF));

    DovraField channel(QStringLiteral("GraphDTools"), DovraData(QStringLiteral("Channel")));
    channel.DeclareItem(QStringLiteral("BrushFill"), FillData(0x00FFFF, 1));
    w->PasteGridProps(channel, 0);
    EXPECT_EQ(w->FillBrush().lbColor, COLORREF(0x0000FF)) << "a channel's copy is ignored";

    DovraField broken = copy.Clone();
    broken.SelectItem(QStringLiteral("BrushFill")).r_data() = DovraData(QByteArray(20, 0), DovraType_Blob);
    // The pen is valid and has a new colour while the fill record is bad. If pens were applied
    // before the fill was checked, the old pen colour below would be lost.
    broken.SelectItem(QStringLiteral("TrendItem"))
        .SelectItem(QStringLiteral("PenDraw"))
        .r_data() = DovraData(DovrauiRecord_Encode(MakeLOGPEN(0, 2, 0x654321)), DovraType_Blob);
    EXPECT_THROW(w->PasteGridProps(broken, 0), Qelpevent);
    EXPECT_EQ(w->FillBrush().lbColor, COLORREF(0x0000FF)) << "a refused paste changes nothing";
    EXPECT_EQ(w->DrawPen().lopnColor, COLORREF(0x123456));
}

TEST(DToolWedge, OlderSavedFormIsRenamedAndReloadDrawsTheSamePixels)
{
    DovraField chart(QStringLiteral("Chart"));
    // Line A is saved from X 60 to 10. Loading has to keep that direction, so its first end must
    // still read 60.
    const DovraField item = SaveLine(SetNodeOf(chart), QStringLiteral("Wedge[0]"), "$DToolWedge", 60, 20, 10, 25);
    SaveLineB(item, 10, -40, 60, -35);
    QImage first;
    {
        Pane pane(-50.0, chart);
        ASSERT_EQ(pane.set->GetCount(), 1);
        auto* w = dynamic_cast<GraphDToolWedge*>(pane.set->GetItem(0));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->IsPlaced());
        EXPECT_DOUBLE_EQ(w->X(0, 0), 60.0);
        // The pane works on the chart's own node, so this handle sees the key X1 renamed to XA1,
        // and the fill set next ends up in the chart too.
        EXPECT_TRUE(item.Exists(QStringLiteral("XA1")));
        w->UpdateGridProp(QStringLiteral("BrushFill"), FillData(0x00AA00, 1));
        first = pane.Paint();
        EXPECT_GT(CountColour(first, qRgb(0, 0xAA, 0)), 1000);
    }
    // The first pane is gone by now, so the equal image can only come from what the chart's node
    // kept.
    Pane reopened(-50.0, chart.Clone());
    ASSERT_EQ(reopened.set->GetCount(), 1);
    auto* w = static_cast<GraphDToolWedge*>(reopened.set->GetItem(0));
    EXPECT_EQ(w->FillBrush().lbColor, COLORREF(0x00AA00));
    EXPECT_EQ(reopened.Paint(), first);
}

TEST(DToolWedge, BelowZeroOnAPaneOfNegativeValuesDrawsAndHits)
{
    Pane pane(-100.0);
    // World Y becomes -80 and -60. On a pane starting at -100 these map to the usual rows 370 and
    // 290.
    auto* w = PlaceWedge(pane, -100);
    const QImage image = pane.Paint();
    EXPECT_TRUE(w->IsVisibleTool());
    EXPECT_GT(CountColour(image, kRed, QRect(150, 366, 100, 8)), 50);
    EXPECT_EQ(w->ContextHitTest(0, QPoint(200, 290), 1), 1);
    EXPECT_EQ(w->EditHitTest(0, QPoint(350, 290)), 1);
}
