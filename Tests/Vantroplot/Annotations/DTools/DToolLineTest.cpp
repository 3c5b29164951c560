/*
 * Drives a two-ended line tool through a test pane with synthetic points: placing, grabbing, hit
 * testing, painting, visibility, property checks, paste and removal. The default pane maps world
 * to device as x = 50 + 5 * wx and y = 450 - 4 * wy, which is where the pixel numbers come from. A
 * tool starts loose, made by Create, and joins the pane's set through Attach; tests that never
 * attach it release it themselves. Visibility is read after a Paint, and the tests keep to that
 * order.
 */
#include "DToolTestSupport.h"

#include "Annotations/DTools/GraphDToolLine.h"
#include "DovrauiCommands.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

using namespace DToolTest;

namespace {

// An attached line from (10, 20) to (60, 70): device (100, 370) to (350, 170).
GraphDToolLine* PlaceLine(Pane& pane, double x1 = 10, double y1 = 20, double x2 = 60, double y2 = 70)
{
    // Both ends get world values before Attach, so the tool joins the set already placed, with no
    // press or mouse move involved.
    auto* line = pane.Create<GraphDToolLine>("TLine");
    line->SetAnchor(0, x1, y1);
    line->SetAnchor(1, x2, y2);
    return pane.Attach(line);
}

} // namespace

TEST(DToolLine, ThePressGivesTheFirstEndAndTheSecondEndFollows)
{
    Pane pane;
    auto* line = pane.Create<GraphDToolLine>("TLine");
    EXPECT_EQ(line->GetTag(), QStringLiteral("TLine[0]"));
    EXPECT_FALSE(line->IsPlaced());
    QImage image = Dovraui_CreateImage(600, 500);
    QPainter g(&image);
    // Focus and the saved background come before the moves, because each move puts the saved
    // pixels back before it draws the new segment.
    line->FocusEoD(1);
    line->DoDraw_Save(g, nullptr);
    line->DoMouseMove(g, QPoint(350, 130));
    EXPECT_FALSE(line->IsPlaced()) << "before the press the line has no end";
    ASSERT_TRUE(line->PlaceStart(QPoint(100, 250)));   // world (10, 50)
    EXPECT_TRUE(line->IsPlaced());
    line->DoMouseMove(g, QPoint(350, 130));   // world (60, 80)
    EXPECT_DOUBLE_EQ(line->X(0), 10.0);
    EXPECT_DOUBLE_EQ(line->Y(0), 50.0);
    EXPECT_DOUBLE_EQ(line->X(1), 60.0);
    EXPECT_DOUBLE_EQ(line->Y(1), 80.0);
    // Another move restores the background first: the old segment is gone.
    line->DoMouseMove(g, QPoint(300, 250));   // world (50, 50): the line is horizontal at y 250
    // The painter is ended before the pixels of its image are counted.
    g.end();
    // The first box covers columns 150 to 249 of the new segment at row 250. The second lies on
    // the old segment, which crossed x 320 at about y 144 (250 - 120 * 220 / 250).
    EXPECT_GT(CountColour(image, kBlue, QRect(150, 247, 100, 7)), 50);
    EXPECT_EQ(CountColour(image, kBlue, QRect(320, 140, 20, 20)), 0);
    // This tool never joined the set, so the test gives up its own reference.
    line->Release();
}

TEST(DToolLine, HandleGrabAndCoincidingEnds)
{
    Pane pane;
    auto* line = PlaceLine(pane);
    // The reach counts per axis: 4 px off in both directions is a hit although the distance is
    // about 5.7, while 5 px off in x alone is a miss.
    EXPECT_EQ(line->EditHitTest(0, QPoint(354, 166)), 1);   // 4 px from (350, 170)
    EXPECT_EQ(line->AnchorIndex(), 1);
    EXPECT_EQ(line->EditHitTest(0, QPoint(105, 370)), 0);   // 5 px from (100, 370)
    EXPECT_EQ(line->AnchorIndex(), 1) << "a miss keeps the remembered handle";
    EXPECT_EQ(line->EditHitTest(0, QPoint(96, 374)), 1);
    EXPECT_EQ(line->AnchorIndex(), 0);

    line->SetAnchor(0, 60, 70);   // both ends on (350, 170)
    // Index 1 is set first so that the next hit has to change it; starting from 0, the check would
    // prove nothing.
    line->SetAnchorIndex(1);
    EXPECT_EQ(line->EditHitTest(0, QPoint(350, 170)), 1);
    EXPECT_EQ(line->AnchorIndex(), 0) << "coinciding ends pick the first anchor";
    // Equal ends give a length of zero, for which the cross product over length used for a slanted
    // line is undefined. The expected result is a hit on the pixel itself and a miss 10 px away.
    EXPECT_EQ(line->ContextHitTest(0, QPoint(350, 170), 1), 1) << "a one-pixel line is hit on its pixel";
    EXPECT_EQ(line->ContextHitTest(0, QPoint(360, 170), 1), 0);
}

TEST(DToolLine, ContextHitWithinEightPixelsOfTheSlantedLine)
{
    Pane pane;
    // (10, 20)-(16, 30): device (100, 370)-(130, 330), 30 x 40 px, length 50.
    auto* line = PlaceLine(pane, 10, 20, 16, 30);
    // Relative to the first end the cross product is 40 dx + 30 dy (dy counted
    // downwards): (+10, 0) is 400 / 50 = 8 away, (+12, -1) 450 / 50 = 9.
    EXPECT_EQ(line->ContextHitTest(0, QPoint(110, 370), 1), 1);
    EXPECT_EQ(line->ContextHitTest(0, QPoint(112, 369), 1), 0);
    // (110, 370) is 10 px from the handle at (100, 370) but 8 px from the line, so only mode 1
    // finds the tool there. (101, 371) is 1 px off the handle on each axis, which is enough for
    // mode 0.
    EXPECT_EQ(pane.set->SelectItem(0, QPoint(110, 370), 1), line);
    EXPECT_EQ(pane.set->SelectItem(0, QPoint(110, 370), 0), nullptr) << "mode 0 only grabs handles";
    EXPECT_EQ(pane.set->SelectItem(0, QPoint(101, 371), 0), line);
}

TEST(DToolLine, BelowZeroOnAPaneOfNegativeValuesDrawsAndHits)
{
    // Here y = 50 - 4 * wy, so -80 gives 370 and -30 gives 170, the same pixels as the default
    // line. Negative values must still count as placed ends.
    Pane pane(-100.0);   // Y world -100 .. 0
    auto* line = PlaceLine(pane, 10, -80, 60, -30);   // device (100, 370) to (350, 170)
    EXPECT_TRUE(line->IsPlaced());
    const QImage image = pane.Paint();
    EXPECT_TRUE(line->IsVisibleTool());
    // The line enters this box at (200, 290) and leaves it through the top near x 237, so well
    // over 20 red pixels are expected.
    EXPECT_GT(CountColour(image, kRed, QRect(200, 260, 50, 50)), 20);
    EXPECT_EQ(line->ContextHitTest(0, QPoint(225, 270), 1), 1);
    EXPECT_EQ(line->EditHitTest(0, QPoint(100, 370)), 1);
}

TEST(DToolLine, PaintedOnlyInsideThePlotWithHandlesWhenFocused)
{
    Pane pane;
    // World x -20 is device -50, so the segment runs along row 370 from 100 px left of the plot
    // edge at 50 to x 350.
    auto* line = PlaceLine(pane, -20, 20, 60, 20);   // starts left of the plot
    QImage plain = pane.Paint();
    // The box spans the 300 columns from the plot edge to the second end, so more than 250 red
    // pixels means a nearly unbroken line. The next box stops at column 48, just short of the
    // edge.
    EXPECT_GT(CountColour(plain, kRed, QRect(50, 366, 300, 8)), 250);
    EXPECT_EQ(CountColour(plain, kRed, QRect(0, 360, 49, 20)), 0) << "clipped to the plot";
    // Black is the colour of the handle circle, so none may show near the second end without
    // focus.
    EXPECT_EQ(CountColour(plain, qRgb(0, 0, 0), QRect(340, 360, 20, 20)), 0);

    line->FocusEoD(1);
    QImage focused = pane.Paint();
    // A handle circle of radius 5 around the second end (350, 370).
    EXPECT_GT(CountColour(focused, qRgb(0, 0, 0), QRect(343, 363, 15, 15)), 0);
    EXPECT_EQ(CountColour(focused, qRgb(0, 0, 0), QRect(358, 360, 10, 20)), 0);
}

TEST(DToolLine, DisplayMaskPerUnitAndTheUnitOfCreation)
{
    Pane pane;
    auto* line = PlaceLine(pane);
    EXPECT_EQ(line->DisplayMask(), 32u);
    VantroCmdUI daily(ID_DToolShowDaily), weekly(ID_DToolShowWeekly), other(ID_ObjectCopy);
    line->OnUpdateDToolContextRange(daily);
    line->OnUpdateDToolContextRange(weekly);
    line->OnUpdateDToolContextRange(other);
    EXPECT_EQ(daily.GetCheck(), 1);
    // The unit of creation is checked but disabled, so the menu cannot switch it off. The weekly
    // entry can be toggled, and a command outside the range stays unchecked and enabled.
    EXPECT_FALSE(daily.IsEnabled());
    EXPECT_EQ(weekly.GetCheck(), 0);
    EXPECT_TRUE(weekly.IsEnabled());
    EXPECT_EQ(other.GetCheck(), 0);
    EXPECT_TRUE(other.IsEnabled());

    pane.series->SetPUnits(4);
    pane.Paint();
    EXPECT_FALSE(line->IsVisibleTool()) << "not shown on weekly charts yet";
    line->OnDToolContextRange(ID_DToolShowWeekly);
    pane.Paint();
    EXPECT_TRUE(line->IsVisibleTool());
    // The same command sent again clears the bit it set before.
    line->OnDToolContextRange(ID_DToolShowWeekly);
    pane.Paint();
    EXPECT_FALSE(line->IsVisibleTool());
    // The value 32 shows two things: the weekly toggle left no bit behind, and an unrelated
    // command does not alter the mask.
    line->OnDToolContextRange(ID_ObjectCopy);
    EXPECT_EQ(line->DisplayMask(), 32u);
}

TEST(DToolLine, HiddenAfterAChangeOfDrawStyleCalcTypeOrAxisType)
{
    Pane pane;
    auto* line = PlaceLine(pane);
    pane.Paint();
    ASSERT_TRUE(line->IsVisibleTool());
    struct Change
    {
        const char* name;
        std::function<void()> away, back;
    };
    // Each `away` changes one setting the line was created under and each `back` restores it, so
    // the cases stay independent and a hidden line can be put down to the setting named.
    const Change changes[] = {
        {"DrawStyle", [&] { pane.series->SetDrawStyle(1); }, [&] { pane.series->SetDrawStyle(3); }},
        {"CalcType", [&] { pane.series->SetCalcType(2); }, [&] { pane.series->SetCalcType(1); }},
        {"AxisType", [&] { pane.y->SetType(2); }, [&] { pane.y->SetType(1); }},
    };
    for (const Change& c : changes) {
        c.away();
        pane.Paint();
        EXPECT_FALSE(line->IsVisibleTool()) << c.name;
        c.back();
        pane.Paint();
        EXPECT_TRUE(line->IsVisibleTool()) << c.name;
        // Hiding must leave the geometry alone, so the second end still reads 60 when the line
        // returns.
        EXPECT_DOUBLE_EQ(line->X(1), 60.0) << c.name;
    }
}

TEST(DToolLine, UpdateGridPropChecksNameAndType)
{
    Pane pane;
    auto* line = PlaceLine(pane);
    try {
        line->UpdateGridProp(QStringLiteral("PenDraw"), DovraData(5));
        // FAIL returns from the test at once, so the code after the try block runs only when the
        // exception was thrown and caught.
        FAIL() << "an int for a pen must throw";
    }
    catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetModule(), QStringLiteral("GraphDTool::UpdateGridProp"));
        EXPECT_EQ(e.GetMessage(), QStringLiteral("PenDraw grid property type mismatch [32 vs 5]"));
    }
    try {
        line->UpdateGridProp(QStringLiteral("NoSuch"), DovraData(5));
        FAIL() << "an unknown name must throw";
    }
    catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetMessage(), QStringLiteral("NoSuch grid property does not exist"));
    }
    // A COLORREF keeps red in its low byte, so 0x00FF00 is green and 0x0000FF is red.
    const LOGPEN green = MakeLOGPEN(0, 3, 0x00FF00);
    line->UpdateGridProp(QStringLiteral("PenDraw"), DovraData(DovrauiRecord_Encode(green), DovraType_Blob));
    EXPECT_EQ(line->DrawPen().lopnColor, COLORREF(0x00FF00));
    // A blob is the right type for a pen, but these 15 bytes are refused as a pen record. The
    // green pen set before must survive the throw.
    EXPECT_THROW(line->UpdateGridProp(QStringLiteral("PenDraw"), DovraData(QByteArray(15, 0), DovraType_Blob)),
                 Qelpevent);
    EXPECT_EQ(line->DrawPen().lopnColor, COLORREF(0x00FF00));
}

TEST(DToolLine, PastedPensAndBrokenPensRefused)
{
    Pane pane;
    auto* a = PlaceLine(pane);
    auto* b = PlaceLine(pane, 20, 30, 40, 50);
    DovraField copy(QStringLiteral("GraphDTools"), DovraData(QStringLiteral("Line")));
    // DeclareItem returns a handle into the tree, so what is declared under `common` is found
    // through `copy` when it is pasted.
    DovraField common = copy.DeclareItem(QStringLiteral("TrendItem"));
    common.DeclareItem(QStringLiteral("PenDraw"), DovraData(DovrauiRecord_Encode(MakeLOGPEN(1, 4, 0x123456)), DovraType_Blob));
    b->PasteGridProps(copy, 0);
    EXPECT_EQ(b->DrawPen().lopnColor, COLORREF(0x123456));
    EXPECT_EQ(a->DrawPen().lopnColor, COLORREF(0x0000FF));

    DovraField other(QStringLiteral("GraphDTools"), DovraData(QStringLiteral("Channel")));
    other.DeclareItem(QStringLiteral("TrendItem"))
        .DeclareItem(QStringLiteral("PenDraw"), DovraData(DovrauiRecord_Encode(MakeLOGPEN(0, 1, 0x00FF00)), DovraType_Blob));
    // A copy of another kind is ignored without an exception, unlike the malformed pen below,
    // which throws.
    a->PasteGridProps(other, 0);
    EXPECT_EQ(a->DrawPen().lopnColor, COLORREF(0x0000FF)) << "another kind's copy changes nothing";

    DovraField broken(QStringLiteral("GraphDTools"), DovraData(QStringLiteral("Line")));
    broken.DeclareItem(QStringLiteral("TrendItem")).DeclareItem(QStringLiteral("PenDraw"), DovraData(QByteArray(15, 0), DovraType_Blob));
    EXPECT_THROW(a->PasteGridProps(broken, 0), Qelpevent);
    EXPECT_EQ(a->DrawPen().lopnColor, COLORREF(0x0000FF));
}

TEST(DToolLine, PasteCommandLabelFollowsTheLastCopy)
{
    Pane pane;
    auto* line = PlaceLine(pane);
    line->OnObjectCopy();
    VantroCmdUI ui(ID_ObjectPaste);
    line->OnUpdateObjectPaste(ui);
    EXPECT_TRUE(ui.IsEnabled());
    EXPECT_EQ(ui.GetText(), QStringLiteral("Paste (Line DTools)"));
    EXPECT_EQ(GraphObject::LastCopiedKind(), QStringLiteral("GraphDTools"));
    // The last copy belongs to the class and not to one tool. This second copy replaces it with a
    // text that matches no kind, so the command is disabled while its label still names what was
    // copied.
    line->Copy2Clipboard();
    VantroCmdUI after(ID_ObjectPaste);
    line->OnUpdateObjectPaste(after);
    EXPECT_FALSE(after.IsEnabled()) << "the copy text \"TLine\" is not the kind text";
    EXPECT_EQ(after.GetText(), QStringLiteral("Paste (TLine DTools)"));
}

TEST(DToolLine, ToolLifeWithSyntheticMousePoints)
{
    Pane pane;
    QImage image = Dovraui_CreateImage(600, 500);
    QPainter g(&image);
    // Create and place.
    auto* line = pane.Create<GraphDToolLine>("TLine");
    line->FocusEoD(1);
    line->DoDraw_Save(g, nullptr);
    // (300, 200) is world (50, 62.5) and the move to (350, 130) gives (60, 80).
    ASSERT_TRUE(line->PlaceStart(QPoint(300, 200)));
    line->DoMouseMove(g, QPoint(350, 130));
    // Attach on release.
    pane.Attach(line);
    EXPECT_TRUE(line->IsAttached());
    EXPECT_FALSE(line->PlaceStart(QPoint(10, 10))) << "a stored line takes no new start";
    EXPECT_DOUBLE_EQ(line->X(0), 50.0);
    EXPECT_EQ(line->IsEditEoD(), 0);
    // Attach has made a node named by the tool's tag. The field stays a live handle, so the reads
    // after the drag show what the edit wrote.
    DovraField node = pane.set->r_Node().SelectItem(QStringLiteral("TLine[0]"));
    ASSERT_TRUE(node);
    EXPECT_DOUBLE_EQ(node.SelectItem(QStringLiteral("X2")).r_data().c_double(), 60.0);
    // Grab the second handle and drag it.
    line->FocusEoD(1);
    // The second end is at (350, 130), 2 px and 1 px away, so this hit selects the anchor that the
    // mouse move then drags.
    ASSERT_EQ(line->EditHitTest(0x1000, QPoint(352, 131)), 1);
    // DoItemEdit(1) opens the edit and DoItemEdit(0) closes it; the background save belongs
    // between the opening and the first move. The node is read only after the edit is closed.
    line->DoItemEdit(1);
    line->DoDraw_Save(g, nullptr);
    line->DoMouseMove(g, QPoint(400, 250));   // world (70, 50)
    line->DoItemEdit(0);
    EXPECT_DOUBLE_EQ(node.SelectItem(QStringLiteral("X2")).r_data().c_double(), 70.0);
    EXPECT_DOUBLE_EQ(node.SelectItem(QStringLiteral("Y2")).r_data().c_double(), 50.0);
    // Escape keeps the edit and ends focus and edit.
    EXPECT_EQ(line->DoItemEscape(), 0);
    EXPECT_EQ(line->IsFocusEoD(), 0);
    EXPECT_DOUBLE_EQ(line->X(1), 70.0);
    // Delete.
    EXPECT_EQ(pane.set->RemoveItem(QStringLiteral("TLine[0]")), 1);
    EXPECT_EQ(pane.set->GetCount(), 0);
    EXPECT_FALSE(pane.set->r_Node().Exists(QStringLiteral("TLine[0]")));
}

TEST(DToolLine, EscapeOfAToolNeverAttachedKeepsItsFlags)
{
    Pane pane;
    auto* line = pane.Create<GraphDToolLine>("TLine");
    line->FocusEoD(1);
    EXPECT_EQ(line->DoItemEscape(), 1);
    EXPECT_EQ(line->IsFocusEoD(), 1);
    line->Release();
}

TEST(DToolLine, PasteTakesAToolOfACopiedSetByItsKindAttribute)
{
    // A copied set holds each tool as its saved node: named by its tag, known by the
    // kind attribute, not by the "GraphDTools" name a single copy carries.
    Pane pane;
    auto* line = PlaceLine(pane);
    DovraField saved(QStringLiteral("TLine[3]"), DovraData(QStringLiteral("TLine[3]")));
    // The attribute alone tells the kind here: the node's name and data are both "TLine[3]", not
    // the "GraphDTools" and "Line" of a single copy.
    saved.r_Attr().DeclareItem(QStringLiteral("$DToolLine"));
    saved.DeclareItem(QStringLiteral("TrendItem"))
        .DeclareItem(QStringLiteral("PenDraw"), DovraData(DovrauiRecord_Encode(MakeLOGPEN(0, 2, 0x345678)), DovraType_Blob));
    line->PasteGridProps(saved, 0);
    EXPECT_EQ(line->DrawPen().lopnColor, COLORREF(0x345678));

    DovraField channel(QStringLiteral("TChannel[0]"), DovraData(QStringLiteral("TChannel[0]")));
    channel.r_Attr().DeclareItem(QStringLiteral("$DToolChannel"));
    channel.DeclareItem(QStringLiteral("TrendItem"))
        .DeclareItem(QStringLiteral("PenDraw"), DovraData(DovrauiRecord_Encode(MakeLOGPEN(0, 2, 0x00FF00)), DovraType_Blob));
    line->PasteGridProps(channel, 0);
    EXPECT_EQ(line->DrawPen().lopnColor, COLORREF(0x345678)) << "another kind's saved node changes nothing";
}
