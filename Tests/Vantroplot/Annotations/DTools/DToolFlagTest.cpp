/*
 * Tests of the flag tool, which has two lines, A and B, with two anchors each and a fill between
 * them. They follow it from creation and attachment to its saved node, through hit tests, edits
 * and dragging, to removal from the set. The hit tests leave the line and anchor they found in
 * LineFlag and AnchorIndex, and a following drag moves that anchor. Anchor values are checked both
 * on screen and in the node, and copies are exchanged with the wedge, a kind of its own that
 * shares the flag's properties.
 */
#include "DToolTestSupport.h"

#include "Annotations/DTools/GraphDToolFlag.h"
#include "DovrauiCommands.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

using namespace DToolTest;

namespace {

// Packs a solid brush into the blob form in which BrushFill is set, pasted and sent by the
// property pane. The colour is a COLORREF with red in the low byte, so 0x0000FF is red.
DovraData FlagFill(COLORREF colour)
{
    return DovraData(DovrauiRecord_Encode(MakeLOGBRUSHcrx(BS_SOLID, colour, 0, 255, 1)), DovraType_Blob);
}

} // namespace

TEST(DToolFlag, KindOfItsOwnOnTheWedgesLines)
{
    Pane pane;
    auto* f = pane.Create<GraphDToolFlag>("Flag");
    f->SetAnchor(0, 0, 10, 20);
    f->SetAnchor(0, 1, 60, 20);
    f->SetAnchor(1, 0, 10, 40);
    f->SetAnchor(1, 1, 60, 40);
    pane.Attach(f);
    EXPECT_EQ(f->GetTag(), QStringLiteral("Flag[0]"));
    EXPECT_EQ(f->GetDToolType(), QStringLiteral("Flag"));
    EXPECT_EQ(f->GetItemKind(), 4096u);
    EXPECT_STREQ(f->Kind().copyText, "DToolFlag");
    EXPECT_EQ(f->Kind().popup, 9);
    const DovraField node = pane.set->r_Node().SelectItem(QStringLiteral("Flag[0]"));
    ASSERT_TRUE(node);
    // The attribute on the saved node tells the two kinds apart, so a flag must carry its own and
    // not the wedge's.
    EXPECT_TRUE(node.r_Attr().Exists(QStringLiteral("$DToolFlag")));
    EXPECT_FALSE(node.r_Attr().Exists(QStringLiteral("$DToolWedge")));
    // Line A at device y 370, line B at 290, from x 100 to 350.
    EXPECT_EQ(f->ContextHitTest(0, QPoint(200, 366), 1), 1);
    EXPECT_EQ(f->LineFlag(), 0);
    // Four pixels off the second end of line B at (350, 290) in both directions, still within the
    // grab.
    EXPECT_EQ(f->EditHitTest(0, QPoint(346, 294)), 1);
    EXPECT_EQ(f->LineFlag(), 1);
    EXPECT_EQ(f->AnchorIndex(), 1);
    // Its own fill edit, as the property pane sends it (marked by the flag's attribute).
    DovraField edited(QStringLiteral("BrushFill"), FlagFill(0x00FF00));
    edited.r_Attr().DeclareItem(QStringLiteral("$DToolFlag"), DovraData(1));
    EXPECT_EQ(f->UpdateGridProps(edited, 1), 1);
    EXPECT_EQ(f->FillBrush().lbColor, COLORREF(0x00FF00));
    // The rectangle lies wholly between the lines (rows 290 to 370, x 100 to 350) and clear of
    // their pens, so all 230 x 60 = 13800 pixels must have the fill colour.
    const QRect inside(110, 300, 230, 60);
    EXPECT_EQ(CountColour(pane.Paint(), kGreen, inside), inside.width() * inside.height());
    f->FocusEoD(1);
    EXPECT_EQ(CountColour(pane.Paint(), kGreen), 0) << "not while the handles show";
}

// A saved tag keeps its number: the tool comes back as Flag[3] although it is the only one in the
// set.
TEST(DToolFlag, SavedFlagIsRecreatedAsAFlag)
{
    DovraField chart(QStringLiteral("Chart"));
    const DovraField item = SaveLine(SetNodeOf(chart), QStringLiteral("Flag[3]"), "$DToolFlag", 10, 20, 60, 30);
    SaveLineB(item, 10, 40, 60, 50);
    Pane pane(0.0, chart);
    ASSERT_EQ(pane.set->GetCount(), 1);
    auto* f = dynamic_cast<GraphDToolFlag*>(pane.set->GetItem(0));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetTag(), QStringLiteral("Flag[3]"));
    EXPECT_DOUBLE_EQ(f->Y(0, 1), 30.0) << "the older \"Y2\" became \"YA2\"";
    // The item is a handle into the chart's tree, so this shows that loading renamed the value in
    // the saved data and not just in the tool.
    EXPECT_TRUE(item.Exists(QStringLiteral("YA2")));
    // B2 at world (60, 50): device (350, 250).
    EXPECT_EQ(f->EditHitTest(0, QPoint(353, 253)), 1);
    EXPECT_EQ(f->LineFlag(), 1);
    // Line A falls from row 370 to 330 and line B from 290 to 250, so both lie within this
    // rectangle.
    EXPECT_GT(CountColour(pane.Paint(), kRed, QRect(100, 240, 250, 140)), 200);
}

TEST(DToolFlag, CopiesOfAWedgeOrAFlagPasteOntoEither)
{
    Pane pane;
    auto* f = pane.Attach(pane.Create<GraphDToolFlag>("Flag"));
    auto* w = pane.Attach(pane.Create<GraphDToolWedge>("Wedge"));
    f->UpdateGridProp(QStringLiteral("BrushFill"), FlagFill(0x0000FF));
    f->UpdateGridProp(QStringLiteral("PenDraw"), DovraData(DovrauiRecord_Encode(MakeLOGPEN(0, 3, 0x112233)), DovraType_Blob));
    // The copy command of the tool names the kind text; the wedge takes it.
    f->OnObjectCopy();
    EXPECT_EQ(GraphObject::LastCopiedText(), QStringLiteral("Flag"));
    // Paste accepts the other kind's text even though the update handler below reports the command
    // as disabled; the two apply different rules.
    w->OnObjectPaste();
    EXPECT_EQ(w->FillBrush().lbColor, COLORREF(0x0000FF));
    EXPECT_EQ(w->DrawPen().lopnColor, COLORREF(0x112233));
    VantroCmdUI ui(ID_ObjectPaste);
    w->OnUpdateObjectPaste(ui);
    EXPECT_FALSE(ui.IsEnabled()) << "enabled only for a copy of the wedge's own kind text";
    EXPECT_EQ(ui.GetText(), QStringLiteral("Paste (Flag DTools)"));

    // And the other way: a wedge's copy onto the flag.
    w->UpdateGridProp(QStringLiteral("BrushFill"), FlagFill(0x00FFFF));
    // The kind text in capitals also shows that the comparison ignores case.
    DovraField copy(QStringLiteral("GraphDTools"), DovraData(QStringLiteral("WEDGE")));
    copy.DeclareItem(QStringLiteral("BrushFill"), FlagFill(0x00FFFF));
    f->PasteGridProps(copy, 0);
    EXPECT_EQ(f->FillBrush().lbColor, COLORREF(0x00FFFF));

    // The chart's copy command writes "DToolFlag", which names no kind: ignored.
    DovraField other(QStringLiteral("GraphDTools"), DovraData(QStringLiteral("DToolFlag")));
    other.DeclareItem(QStringLiteral("BrushFill"), FlagFill(0x0000FF));
    f->PasteGridProps(other, 0);
    EXPECT_EQ(f->FillBrush().lbColor, COLORREF(0x00FFFF));
}

// The mouse sets both coordinates of A2 but only the x of B2, which keeps its level of 55. The
// tool is attached after this move, and its node must then hold the values reached by it.
TEST(DToolFlag, ToolLifeWithSyntheticMousePoints)
{
    Pane pane;
    QImage image = Dovraui_CreateImage(600, 500);
    QPainter g(&image);
    auto* f = pane.Create<GraphDToolFlag>("Flag");
    f->FocusEoD(1);
    f->DoDraw_Save(g, nullptr);
    // View 0..100 on both axes: A1 (50, 45), B1 (50, 55); the mouse at world (60, 50).
    f->DoMouseMove(g, QPoint(350, 250));
    pane.Attach(f);
    const DovraField node = pane.set->r_Node().SelectItem(QStringLiteral("Flag[0]"));
    ASSERT_TRUE(node);
    const struct { const char* key; double value; } placed[] = {
        {"XA1", 50}, {"YA1", 45}, {"XA2", 60}, {"YA2", 50}, {"XB1", 50}, {"YB1", 55}, {"XB2", 60}, {"YB2", 55}};
    for (const auto& p : placed)
        EXPECT_DOUBLE_EQ(node.SelectItem(QString::fromLatin1(p.key)).r_data().c_double(), p.value) << p.key;
    // Grab A1 at device (300, 270) and drag it to world (40, 40): device (250, 290).
    f->FocusEoD(1);
    // Three pixels off the handle in each direction. The hit must come before the drag, since it
    // selects line A and its first anchor as the one to move.
    ASSERT_EQ(f->EditHitTest(0x1000, QPoint(297, 273)), 1);
    EXPECT_EQ(f->LineFlag(), 0);
    EXPECT_EQ(f->AnchorIndex(), 0);
    f->DoItemEdit(1);
    f->DoDraw_Save(g, nullptr);
    f->DoMouseMove(g, QPoint(250, 290));
    f->DoItemEdit(0);
    // The edit has already ended, so the escape only drops the focus; the dragged values stay in
    // the node, as the next checks show.
    EXPECT_EQ(f->DoItemEscape(), 0);
    EXPECT_EQ(f->IsFocusEoD(), 0);
    EXPECT_DOUBLE_EQ(node.SelectItem(QStringLiteral("XA1")).r_data().c_double(), 40.0);
    EXPECT_DOUBLE_EQ(node.SelectItem(QStringLiteral("YA1")).r_data().c_double(), 40.0);
    EXPECT_EQ(pane.set->RemoveItem(QStringLiteral("Flag[0]")), 1);
    EXPECT_EQ(pane.set->GetCount(), 0);
}
