/*
 * Covers the circle tool over its whole life: placing with the mouse, handles and drags, painting,
 * property rows, links, pasting and loading of older or broken items. The radius is held in pixels
 * and the centre in world units, so the drawn size stays the same wherever the circle sits and its
 * world extent follows from the scale of the view. Tests compare getters with values worked out by
 * hand, and the image with colour counts in small rectangles. Bad values surface in two ways, as
 * an exception from the calls that set one property by name or paste, and as a report from row
 * edits and loading.
 */
#include "DToolShapeTestSupport.h"

#include "Annotations/DTools/GraphDToolCircle.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

using namespace DToolTest;

// A circle at world (50, 50) sits at device (300, 250); with radius 15 its box runs
// 285..315 across and 235..265 down.

TEST(DToolCircle, FirstMovePutsTheCentreUnderTheMouse)
{
    Pane pane;
    auto* c = pane.Create<GraphDToolCircle>("Circle");
    EXPECT_EQ(c->GetTag(), QStringLiteral("Circle[0]"));
    EXPECT_EQ(c->GetDToolType(), QStringLiteral("Circle"));
    EXPECT_TRUE(c->IsCircle());
    EXPECT_FALSE(c->IsEllipse());
    EXPECT_FALSE(c->IsBlock());
    EXPECT_FALSE(c->IsPlaced());
    QImage image = Dovraui_CreateImage(600, 500);
    QPainter g(&image);
    c->FocusEoD(1);
    // Saving the background comes before the first move; the second move restores it, and the old
    // ring is gone when it is counted below.
    c->DoDraw_Save(g, nullptr);
    c->DoMouseMove(g, QPoint(300, 250));
    EXPECT_TRUE(c->IsPlaced());
    EXPECT_DOUBLE_EQ(c->View()[0], 50.0);
    EXPECT_DOUBLE_EQ(c->View()[1], 50.0);
    // A circle carries a width and height next to its radius, with the same defaults as a block,
    // although its box comes from the radius.
    EXPECT_EQ(c->Size().radius, 15);
    EXPECT_EQ(c->Size().width, 20);
    EXPECT_EQ(c->Size().height, 30);
    // The tool in hand is drawn in the edit pen (blue).
    EXPECT_GT(CountColour(image, kBlue, QRect(282, 245, 6, 10)), 0);
    c->DoMouseMove(g, QPoint(100, 410));   // world (10, 10)
    EXPECT_DOUBLE_EQ(c->View()[0], 10.0);
    EXPECT_DOUBLE_EQ(c->View()[1], 10.0);
    EXPECT_EQ(CountColour(image, kBlue, QRect(282, 245, 6, 10)), 0) << "the first place was restored away";
    g.end();
    // The tool never joined a set, so the test has to release it.
    c->Release();
}

TEST(DToolCircle, ExtentIsThirtyPixelsAcrossAroundTheCentre)
{
    Pane pane;
    auto* c = PlaceShape<GraphDToolCircle>(pane, "Circle", 50, 50);
    // (285 - 50) / 5, (315 - 50) / 5, (450 - 265) / 4, (450 - 235) / 4.
    EXPECT_DOUBLE_EQ(c->ValueXmin(), 47.0);
    EXPECT_DOUBLE_EQ(c->ValueXmax(), 53.0);
    EXPECT_DOUBLE_EQ(c->ValueYmin(), 46.25);
    EXPECT_DOUBLE_EQ(c->ValueYmax(), 53.75);
    const QImage image = pane.Paint();
    EXPECT_GT(CountColour(image, kRed, QRect(283, 247, 4, 6)), 0) << "left of the ring";
    EXPECT_GT(CountColour(image, kRed, QRect(313, 247, 4, 6)), 0) << "right of the ring";
    EXPECT_GT(CountColour(image, kRed, QRect(297, 233, 6, 4)), 0) << "top of the ring";
    // Columns 292..308 and rows 242..258 lie well within the ring of radius 15, so red here would
    // mean a fill.
    EXPECT_EQ(CountColour(image, kRed, QRect(292, 242, 17, 17)), 0) << "the outline only";
    EXPECT_EQ(CountColour(image, kRed, QRect(0, 0, 280, 500)), 0);
    EXPECT_EQ(CountColour(image, kRed, QRect(320, 0, 280, 500)), 0);
    // The same 30 px wherever it sits.
    c->SetCentre(10, 90);   // device (100, 90)
    const QImage moved = pane.Paint();
    EXPECT_GT(CountColour(moved, kRed, QRect(83, 87, 4, 6)), 0);
    EXPECT_GT(CountColour(moved, kRed, QRect(113, 87, 4, 6)), 0);
    EXPECT_EQ(CountColour(moved, kRed, QRect(118, 0, 482, 500)), 0);
}

TEST(DToolCircle, HandlesPickTheDragMode)
{
    Pane pane;
    auto* c = PlaceShape<GraphDToolCircle>(pane, "Circle", 50, 50);
    struct Row
    {
        const char* name;
        QPoint point;
        int hit, mode;
    };
    // Modes are 1 for the centre and 2 to 5 for left, right, top and bottom. The handles sit at
    // 285, 315, 235 and 265. Here a point 5 px away still hits, such as 320 for the right one, and
    // 6 px misses. The miss comes right after the centre row and so expects mode 1.
    const Row rows[] = {
        {"left", {281, 250}, 1, 2},         {"right", {320, 250}, 1, 3}, {"top", {300, 230}, 1, 4},
        {"bottom", {300, 270}, 1, 5},       {"centre", {304, 254}, 1, 1},
        {"6 px below the bottom: the mode stays", {300, 271}, 0, 1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(c->EditHitTest(0, r.point), r.hit) << r.name;
        EXPECT_EQ(c->DragMode(), r.mode) << r.name;
    }
}

TEST(DToolCircle, EdgeDragsSetTheRadiusAndMoveTheCentreHalfWay)
{
    // Worked by hand: the centre goes half-way between the world value of the edge that
    // stays and the mouse; the radius halves the new width or height (rounded up for left
    // and bottom drags).
    struct Row
    {
        const char* name;
        QPoint grab, to;
        int radius;
        double x0, y0;
    };
    // For the left drag the right edge stays at 315, world 53, and x 245 is world (245 - 50) / 5 =
    // 39, so the centre goes to 46 and the radius to 70 / 2 = 35. A height of 71 shows the
    // rounding: 35 for the top drag, 36 for the bottom one. In the last row only 7 px would be
    // left between the edges, and the shape must not change.
    const Row rows[] = {
        {"left edge to x 245: W 70", {285, 250}, {245, 250}, 35, (53.0 + 39.0) / 2, 50.0},
        {"right edge to x 356: W 71", {315, 250}, {356, 250}, 35, (47.0 + 61.2) / 2, 50.0},
        {"top edge to y 194: H 71", {300, 235}, {300, 194}, 35, 50.0, (46.25 + 64.0) / 2},
        {"bottom edge to y 306: H 71", {300, 265}, {300, 306}, 36, 50.0, (53.75 + 36.0) / 2},
        {"left edge to 7 px from the right: refused", {285, 250}, {308, 250}, 15, 50.0, 50.0},
    };
    for (const Row& r : rows) {
        // A new pane per row gives each drag the same start, radius 15 at (50, 50).
        Pane pane;
        auto* c = PlaceShape<GraphDToolCircle>(pane, "Circle", 50, 50);
        // The result 1 tells that the grab found a handle; it is 1 for the refused drag too, so
        // the refusal shows only in the unchanged size and centre.
        ASSERT_EQ(DragShape(c, r.grab, r.to), 1) << r.name;
        EXPECT_EQ(c->Size().radius, r.radius) << r.name;
        EXPECT_DOUBLE_EQ(c->View()[0], r.x0) << r.name;
        EXPECT_DOUBLE_EQ(c->View()[1], r.y0) << r.name;
    }
}

TEST(DToolCircle, FillDrawsADiscWithoutOutlineAndFocusAddsHandles)
{
    Pane pane;
    auto* c = PlaceShape<GraphDToolCircle>(pane, "Circle", 50, 50);
    c->UpdateGridProp(QStringLiteral("BrushShape"), BrushData(0x00FF00, 1));
    const QImage filled = pane.Paint();
    EXPECT_EQ(CountColour(filled, kGreen, QRect(292, 242, 17, 17)), 17 * 17) << "filled inside";
    EXPECT_EQ(CountColour(filled, kGreen, QRect(0, 0, 280, 500)), 0) << "and only inside";
    EXPECT_EQ(CountColour(filled, kRed), 0) << "no outline";
    // This strip, rows 268..271, lies below the ring and is empty now; after the focus is set, red
    // in the same place can come only from the bottom handle.
    EXPECT_EQ(CountColour(filled, kRed, QRect(296, 268, 9, 4)), 0);
    c->FocusEoD(1);
    const QImage focused = pane.Paint();
    // The bottom handle: a circle of radius 5 around (300, 265) reaches down to 270.
    EXPECT_GT(CountColour(focused, kRed, QRect(296, 268, 9, 4)), 0);
    EXPECT_GT(CountColour(focused, kRed, QRect(276, 246, 5, 9)), 0) << "the left handle";
    // The colour stays the same and only the last value goes to 0, so the missing green is due to
    // the switch.
    c->UpdateGridProp(QStringLiteral("BrushShape"), BrushData(0x00FF00, 0));
    EXPECT_EQ(CountColour(pane.Paint(), kGreen), 0) << "the switch of the brush turns the fill off";
}

TEST(DToolCircle, PropertyRowsClampTheRadiusAndCheckTheirValues)
{
    Pane pane;
    auto* c = PlaceShape<GraphDToolCircle>(pane, "Circle", 50, 50);
    // A radius outside 10..400 is moved to the nearer limit and not refused, so 5 becomes 10 and
    // 500 becomes 400. The second row also shows that the name matches in any case.
    EXPECT_EQ(c->UpdateGridProps(ShapeRow("ShapeRadius", DovraData(5)), 0), 1);
    EXPECT_EQ(c->Size().radius, 10);
    EXPECT_EQ(c->UpdateGridProps(ShapeRow("shaperadius", DovraData(500)), 0), 1);
    EXPECT_EQ(c->Size().radius, 400);
    EXPECT_EQ(c->UpdateGridProps(ShapeRow("ShapeRadius", DovraData(25)), 0), 1);
    EXPECT_EQ(c->Size().radius, 25);
    EXPECT_EQ(c->UpdateGridProps(ShapeRow("ShapeText1", DovraData(QStringLiteral("Gap"))), 0), 1);
    EXPECT_EQ(c->Text1(), QStringLiteral("Gap"));
    EXPECT_EQ(c->UpdateGridProps(ShapeRow("PenDraw", PenData(3, 0x123456)), 0), 1);
    EXPECT_EQ(c->DrawPen().lopnColor, COLORREF(0x123456));
    // The blob has the proper size of 56 bytes, seven doubles, so the 0 says that no such row
    // exists and not that the value is bad.
    EXPECT_EQ(c->UpdateGridProps(ShapeRow("Shapeview", DovraData(QByteArray(56, 0), DovraType_Blob)), 0), 0)
        << "the centre has no row";

    // From here on bad values are sent as rows. The result is still 1, as the row is known, while
    // the capture counts one report for each and the old value stays.
    QelpeventCapture capture;
    EXPECT_EQ(c->UpdateGridProps(ShapeRow("ShapeRadius", DovraData(QStringLiteral("20"))), 0), 1);
    EXPECT_EQ(capture.Count(), 1u) << "a text for the radius is refused and reported";
    EXPECT_EQ(c->Size().radius, 25);
    EXPECT_EQ(c->UpdateGridProps(ShapeRow("BrushShape", DovraData(QByteArray(23, 0), DovraType_Blob)), 0), 1);
    EXPECT_EQ(capture.Count(), 2u);
    EXPECT_EQ(c->Brush().enabled, 0);

    try {
        // Values are not converted: 20 would be in range, but as an unsigned it does not match the
        // stored int. Setting by name throws here, where the row edit above only reports.
        c->UpdateGridProp(QStringLiteral("ShapeRadius"), DovraData(20u));
        FAIL() << "an unsigned radius must be refused";
    }
    catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetMessage(), QStringLiteral("ShapeRadius grid property type mismatch [5 vs 6]"));
    }
    EXPECT_THROW(c->UpdateGridProp(QStringLiteral("Shapeview"), DovraData(QByteArray(64, 0), DovraType_Blob)), Qelpevent);
    // An unknown name throws too. The centre read afterwards must still be 50, which shows that
    // the refused blob of 64 bytes was not written.
    EXPECT_THROW(c->UpdateGridProp(QStringLiteral("NoSuchRow"), DovraData(1)), Qelpevent);
    EXPECT_DOUBLE_EQ(c->View()[0], 50.0);
}

TEST(DToolCircle, AddressOpensOnlyThroughTheCheckedRequestAndHitsOnlyTest)
{
    Pane pane;
    auto* c = PlaceShape<GraphDToolCircle>(pane, "Circle", 50, 50);
    EXPECT_EQ(c->Url(), QString());
    EXPECT_EQ(c->OpenLink(), 0) << "no address";
    EXPECT_EQ(c->ContextHitTest(0, QPoint(300, 250), 1), 0) << "nothing recorded before the first drawing";
    c->UpdateGridProp(QStringLiteral("URL"), DovraData(QStringLiteral("file:///etc/passwd")));
    // Painting records the box that hit tests use, so this has to come before them. Its width is
    // 31 because both edges, 285 and 315, belong to it.
    pane.Paint();
    EXPECT_EQ(c->GetObjectRect().ToQRect(), QRect(285, 235, 31, 31));
    QelpeventCapture capture;
    EXPECT_EQ(c->ContextHitTest(0, QPoint(300, 250), 1), 1);
    EXPECT_EQ(c->ContextHitTest(0, QPoint(284, 250), 1), 0);
    EXPECT_EQ(capture.Count(), 0u) << "a hit test only tests";
    // OpenLink returns 0 for a missing address and for a refused one alike; the report tells the
    // two apart.
    EXPECT_EQ(c->OpenLink(), 0);
    EXPECT_EQ(capture.Count(), 1u) << "a file address is refused and reported";
    // Other modes: on or inside the box.
    EXPECT_EQ(c->ContextHitTest(0, QPoint(281, 250), 0), 1);
    EXPECT_EQ(c->ContextHitTest(0, QPoint(279, 250), 0), 0);
}

TEST(DToolCircle, BelowZeroOnAPaneOfNegativeValuesDrawsAndHits)
{
    Pane pane(-100.0);   // world -60 is device y 450 - 4 * 40 = 290
    auto* c = PlaceShape<GraphDToolCircle>(pane, "Circle", 50, -60);
    const QImage image = pane.Paint();
    EXPECT_TRUE(c->IsVisibleTool());
    EXPECT_GT(CountColour(image, kRed, QRect(283, 287, 4, 6)), 0);
    EXPECT_EQ(c->ContextHitTest(0, QPoint(300, 290), 0), 1);
    EXPECT_EQ(c->EditHitTest(0, QPoint(300, 290)), 1);
    // The bottom edge is at 290 + 15 = 305. This hit replaces the mode that the centre hit in the
    // line before had set.
    EXPECT_EQ(c->EditHitTest(0, QPoint(300, 305)), 1);
    EXPECT_EQ(c->DragMode(), 5);
}

TEST(DToolCircle, PasteTakesFontAndBrushAndTheSizesOnlyWithTheFlag)
{
    Pane pane;
    auto* source = PlaceShape<GraphDToolCircle>(pane, "Circle", 20, 20);
    auto* target = PlaceShape<GraphDToolCircle>(pane, "Circle", 60, 60);
    source->UpdateGridProp(QStringLiteral("ShapeRadius"), DovraData(40));
    source->UpdateGridProp(QStringLiteral("BrushShape"), BrushData(0x00FF00, 1));
    // The kind is written in lower case to show that the comparison with the tool's own kind
    // ignores case.
    DovraField copy(QStringLiteral("GraphDTools"), DovraData(QStringLiteral("circle")));
    for (const char* key : {"ShapeRadius", "BrushShape", "FontShape", "Shapeview"})
        copy.DeclareItem(QString::fromLatin1(key), source->r_Props().SelectItem(QString::fromLatin1(key)).r_data());

    target->PasteGridProps(copy, 0);
    EXPECT_EQ(target->Brush().lbColor, COLORREF(0x00FF00));
    EXPECT_EQ(target->Size().radius, 15) << "sizes need the flag";
    target->PasteGridProps(copy, 1);
    EXPECT_EQ(target->Size().radius, 40);
    EXPECT_DOUBLE_EQ(target->View()[0], 60.0) << "the centre is never pasted";

    DovraField broken = copy.Clone();
    broken.SelectItem(QStringLiteral("FontShape")).r_data() = DovraData(QByteArray(95, 0), DovraType_Blob);
    // The brush in the broken copy is valid and red, so it would show if the paste applied values
    // one by one. The font, one blob of 95 bytes, is the bad part, and the brush staying green
    // proves that checking comes before any change.
    broken.SelectItem(QStringLiteral("BrushShape")).r_data() = BrushData(0x0000FF, 1);
    EXPECT_THROW(target->PasteGridProps(broken, 1), Qelpevent);
    EXPECT_EQ(target->Brush().lbColor, COLORREF(0x00FF00)) << "a refused paste changes nothing";

    DovraField line(QStringLiteral("GraphDTools"), DovraData(QStringLiteral("Line")));
    line.DeclareItem(QStringLiteral("BrushShape"), BrushData(0x0000FF, 1));
    target->PasteGridProps(line, 1);
    EXPECT_EQ(target->Brush().lbColor, COLORREF(0x00FF00)) << "a line's copy is ignored";
}

TEST(DToolCircle, OlderMarksAreReCreatedAsCirclesAndReloadDrawsTheSamePixels)
{
    DovraField chart(QStringLiteral("Chart"));
    const DovraField setNode = SetNodeOf(chart);
    // The two items carry different older marks, and both must come back as circles. The handle
    // shares the chart's node, so the renamed mark is visible through it after loading.
    DovraField a = SaveShape(setNode, QStringLiteral("Circle[0]"), "$TrendCircle", 30, 40);
    a.DeclareItem(QStringLiteral("ShapeRadius"), DovraData(20));
    SaveShape(setNode, QStringLiteral("Circle[1]"), "$TrendShape", 70, 60);
    QImage first;
    {
        Pane pane(0.0, chart);
        ASSERT_EQ(pane.set->GetCount(), 2);
        auto* c0 = dynamic_cast<GraphDToolCircle*>(pane.set->GetItem(0));
        auto* c1 = dynamic_cast<GraphDToolCircle*>(pane.set->GetItem(1));
        ASSERT_NE(c0, nullptr);
        ASSERT_NE(c1, nullptr);
        EXPECT_TRUE(c0->IsPlaced()) << "saved without the flag, geometry not all 0";
        EXPECT_EQ(c0->Size().radius, 20);
        EXPECT_DOUBLE_EQ(c1->View()[1], 60.0);
        EXPECT_TRUE(a.r_Attr().Exists(QStringLiteral("$DToolCircle")));
        EXPECT_FALSE(a.r_Attr().Exists(QStringLiteral("$TrendCircle")));
        c0->UpdateGridProp(QStringLiteral("BrushShape"), BrushData(0x00AA00, 1));
        c1->UpdateGridProp(QStringLiteral("PenDraw"), PenData(3, 0x0000FF));
        c1->UpdateGridProp(QStringLiteral("ShapeText2"), DovraData(QStringLiteral("kept")));
        // The picture is taken after the edits and before the pane goes out of scope; from then on
        // the chart node is what holds them.
        first = pane.Paint();
        EXPECT_GT(CountColour(first, qRgb(0, 0xAA, 0)), 100);
        EXPECT_GT(CountColour(first, kRed), 50);
    }
    // The second pane works on a clone, so equal pixels mean that brush, pen and geometry all came
    // through the saved node.
    Pane reopened(0.0, chart.Clone());
    ASSERT_EQ(reopened.set->GetCount(), 2);
    auto* c1 = static_cast<GraphDToolCircle*>(reopened.set->GetItem(1));
    EXPECT_EQ(c1->Text2(), QStringLiteral("kept"));
    EXPECT_EQ(c1->BMask(), 256u);
    EXPECT_EQ(reopened.Paint(), first);
}

TEST(DToolCircle, BrokenSavedItemsFallBackToTheirDefaultsAndTheNodeStays)
{
    DovraField chart(QStringLiteral("Chart"));
    DovraField item = SaveShape(SetNodeOf(chart), QStringLiteral("Circle[0]"), "$DToolCircle", 30, 40);
    // Each bad value is handled alone: a text for the radius gives the default 15 and a brush of 7
    // bytes the default that is off, while a width of 9000 has the right type and is cut to 400.
    // The valid centre is still read.
    item.DeclareItem(QStringLiteral("ShapeRadius"), DovraData(QStringLiteral("big")));
    item.DeclareItem(QStringLiteral("BrushShape"), DovraData(QByteArray(7, 1), DovraType_Blob));
    item.DeclareItem(QStringLiteral("ShapeWidth"), DovraData(9000));
    Pane pane(0.0, chart);
    ASSERT_EQ(pane.set->GetCount(), 1);
    auto* c = static_cast<GraphDToolCircle*>(pane.set->GetItem(0));
    EXPECT_EQ(c->Size().radius, 15);
    EXPECT_EQ(c->Size().width, 400) << "clamped";
    EXPECT_EQ(c->Brush().enabled, 0);
    EXPECT_DOUBLE_EQ(c->View()[0], 30.0);

    // A centre block of the wrong size: the default (not placed), the node kept.
    DovraField chart2(QStringLiteral("Chart"));
    DovraField bad = SaveShape(SetNodeOf(chart2), QStringLiteral("Circle[0]"), "$DToolCircle", 30, 40);
    // The block has 48 bytes where 56 are needed. Without a usable centre the circle loads as not
    // placed and draws nothing, but its node must stay in the set.
    bad.SelectItem(QStringLiteral("Shapeview")).r_data() = DovraData(QByteArray(48, 1), DovraType_Blob);
    // Clearing first ties the report checked below to the loading of this pane.
    ClearQelpevent();
    Pane pane2(0.0, chart2);
    ASSERT_EQ(pane2.set->GetCount(), 1);
    auto* c2 = static_cast<GraphDToolCircle*>(pane2.set->GetItem(0));
    EXPECT_NE(GetQelpevent(), nullptr) << "reported";
    EXPECT_FALSE(c2->IsPlaced());
    EXPECT_EQ(pane2.Paint(), Dovraui_CreateImage(600, 500)) << "nothing drawn";
    EXPECT_TRUE(SetNodeOf(chart2).Exists(QStringLiteral("Circle[0]")));
}

TEST(DToolCircle, ToolLifeWithSyntheticMousePoints)
{
    Pane pane;
    QImage image = Dovraui_CreateImage(600, 500);
    QPainter g(&image);
    auto* c = pane.Create<GraphDToolCircle>("Circle");
    c->FocusEoD(1);
    c->DoDraw_Save(g, nullptr);
    c->DoMouseMove(g, QPoint(300, 250));
    // Attaching writes the item: the node with its mark and its centre block appears under the
    // tag.
    pane.Attach(c);
    const DovraField node = pane.set->r_Node().SelectItem(QStringLiteral("Circle[0]"));
    ASSERT_TRUE(node);
    EXPECT_TRUE(node.r_Attr().Exists(QStringLiteral("$DToolCircle")));
    EXPECT_EQ(node.SelectItem(QStringLiteral("Shapeview")).r_data().c_size(), 56);
    // Grab the centre and carry it to world (70, 30).
    ASSERT_EQ(DragShape(c, QPoint(301, 249), QPoint(400, 330)), 1);
    EXPECT_DOUBLE_EQ(DToolDoubles<7>(node.SelectItem(QStringLiteral("Shapeview")).r_data())[0], 70.0);
    EXPECT_DOUBLE_EQ(c->View()[1], 30.0);
    EXPECT_EQ(c->DoItemEscape(), 0);
    EXPECT_DOUBLE_EQ(c->View()[0], 70.0) << "escape keeps the edit";
    EXPECT_EQ(c->Copy2Clipboard(), 1);
    // Removal finds the tag in any case and takes the saved node away together with the tool.
    EXPECT_EQ(pane.set->RemoveItem(QStringLiteral("circle[0]")), 1);
    EXPECT_FALSE(pane.set->r_Node().Exists(QStringLiteral("Circle[0]")));
}
