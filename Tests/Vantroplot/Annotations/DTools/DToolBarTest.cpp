/*
 * Drives period bars and support-resistance bars through a test pane: creating, placing, dragging,
 * painting, editing properties, pasting and reloading them from a saved tree. Most tests place a
 * bar by world coordinates, change it through its named properties, then read back its values or
 * count coloured pixels in a painted image. Each test builds its own pane, so nothing is carried
 * from one to the next. Hit tests choose the drag mode that later mouse moves act on, and some hit
 * tests need a painting first.
 */
#include "DToolTestSupport.h"

#include "Annotations/DTools/GraphDToolPBar.h"
#include "Annotations/DTools/GraphDToolSRBar.h"
#include "DovrauiCommands.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

using namespace DToolTest;

// On the test pane device x = 50 + 5 * x and device y = 450 - 4 * y; the X view runs
// 0..100, so a new bar spans 30..70 before it follows the mouse.

namespace {

// The view is set in world units before the bar is attached, and the ends are passed on as given,
// so callers may hand them over reversed or equal. The tests do not release a bar obtained this
// way, unlike one that is created and never attached.
template <class Bar>
Bar* PlaceBar(Pane& pane, const char* prefix, double x1, double x2, double y)
{
    auto* bar = pane.Create<Bar>(prefix);
    bar->SetView(x1, x2, y);
    return pane.Attach(bar);
}

// A bar's default brush is disabled, so a test that wants to see the band installs this one first.
// COLORREF holds red in the low byte: 0x00FF00 is green and 0x0000FF is red.
DovraData BarFill(COLORREF colour)
{
    return DovraData(DovrauiRecord_Encode(MakeLOGBRUSHcrx(BS_SOLID, colour, 0, 255, 1)), DovraType_Blob);
}

DovraData BarFont(int height, COLORREF colour)
{
    LOGFONTcrx f = MakeLOGFONTcrx(height, 700, QStringLiteral("DejaVu Sans"), colour);
    return DovraData(DovrauiRecord_Encode(f), DovraType_Blob);
}

// Builds a single edited row as UpdateGridProps takes it. The attribute tells which kind the row
// is meant for, and with a foreign one a bar accepts pens only.
DovraField EditOf(const char* name, const DovraData& value, const char* attribute)
{
    DovraField edited(QString::fromLatin1(name), value);
    edited.r_Attr().DeclareItem(QString::fromLatin1(attribute), DovraData(1));
    return edited;
}

// The rows of a column where the colour shows.
std::pair<int, int> RowsOf(const QImage& image, int x, QRgb rgb)
{
    // The result is inclusive at both ends and stays {-1, -1} when the colour is absent. Gaps
    // between the first and last row go unnoticed.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        if (CountColour(image, rgb, QRect(x, y, 1, 1))) {
            if (first < 0)
                first = y;
            last = y;
        }
    return {first, last};
}

// The columns of a row band where the colour shows.
std::pair<int, int> ColumnsOf(const QImage& image, const QRect& band, QRgb rgb)
{
    // QRect::right() is left + width - 1, so a band of 300 columns from 100 is searched up to 399.
    int first = -1, last = -1;
    for (int x = band.left(); x <= band.right(); ++x)
        if (CountColour(image, rgb, QRect(x, band.top(), 1, band.height()))) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

// Matches the default font colour of 0, which tells the text from the red line and ticks.
constexpr QRgb kBarInk = qRgb(0, 0, 0);

} // namespace

TEST(DToolBar, KindsFromTheTable)
{
    Pane pane;
    auto* p = PlaceBar<GraphDToolPBar>(pane, "PBar", 20, 60, 50);
    auto* s = PlaceBar<GraphDToolSRBar>(pane, "SRBar", 20, 60, 50);
    EXPECT_EQ(p->GetTag(), QStringLiteral("PBar[0]"));
    EXPECT_EQ(s->GetTag(), QStringLiteral("SRBar[0]"));
    EXPECT_EQ(p->GetItemKind(), 64u);
    EXPECT_EQ(s->GetItemKind(), 32u);
    EXPECT_EQ(p->Kind().popup, 6);
    EXPECT_EQ(s->Kind().popup, 5);
    const DovraField pn = pane.set->r_Node().SelectItem(QStringLiteral("PBar[0]"));
    const DovraField sn = pane.set->r_Node().SelectItem(QStringLiteral("SRBar[0]"));
    // Both nodes are read through pointers below, so a missing one has to end the test here.
    ASSERT_TRUE(pn && sn);
    EXPECT_TRUE(pn.r_Attr().Exists(QStringLiteral("$TrendPBar")));
    EXPECT_TRUE(sn.r_Attr().Exists(QStringLiteral("$TrendSRBar")));
    // Stored names, types, sizes and defaults.
    struct Row { const DovraField* node; const char* key; int type; int size; };
    // The 64 bytes of a view are eight doubles, of which the first three are the first end, the
    // second end and the level. Renaming a key or resizing a record would break the reading of
    // charts already saved.
    const Row rows[] = {
        {&pn, "PBarview", DovraType_Blob, 64},  {&pn, "FontPBar", DovraType_Blob, 96}, {&pn, "BrushPBar", DovraType_Blob, 24},
        {&pn, "PBarHeight", DovraType_Int, 4},  {&pn, "PBarBMask", DovraType_UInt, 4}, {&sn, "SRBarview", DovraType_Blob, 64},
        {&sn, "FontSRBar", DovraType_Blob, 96}, {&sn, "BrushSRBar", DovraType_Blob, 24}, {&sn, "SRBarHeight", DovraType_Int, 4},
        {&sn, "SRBarBMask", DovraType_UInt, 4},
    };
    for (const Row& r : rows) {
        const DovraField item = r.node->SelectItem(QString::fromLatin1(r.key));
        ASSERT_TRUE(item) << r.key;
        EXPECT_EQ(item.r_data().c_type(), r.type) << r.key;
        if (r.type == DovraType_Blob)
            EXPECT_EQ(item.r_data().c_size(), r.size) << r.key;
    }
    EXPECT_EQ(p->Height(), 12);
    EXPECT_EQ(p->BMask(), 256u);
    EXPECT_EQ(p->Text(0), QStringLiteral("Bar Message1"));
    EXPECT_EQ(p->Text(1), QStringLiteral("Bar Message2"));
    EXPECT_EQ(s->Text(0), QStringLiteral("Bar Message"));
    // The period bar stores an empty address from the start, while the support-resistance bar has
    // no such item at all.
    EXPECT_EQ(pn.SelectItem(QStringLiteral("URL")).r_data().c_wstr(), QString());
    EXPECT_FALSE(sn.Exists(QStringLiteral("URL")));
    EXPECT_EQ(p->Brush().enabled, 0);
    const LOGFONTcrx font = s->Font();
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(font.font.lfFaceName)).left(5), QStringLiteral("Arial"));
    EXPECT_EQ(font.font.lfHeight, 12);
    EXPECT_EQ(font.font.lfWeight, 400);
    EXPECT_EQ(font.crText, COLORREF(0));
    // Extents: the ends unordered, the level both ways.
    auto* r = PlaceBar<GraphDToolSRBar>(pane, "SRBar", 60, 20, 35);
    EXPECT_DOUBLE_EQ(r->ValueXmin(), 60.0);
    EXPECT_DOUBLE_EQ(r->ValueXmax(), 20.0);
    EXPECT_DOUBLE_EQ(r->ValueYmin(), 35.0);
    EXPECT_DOUBLE_EQ(r->ValueYmax(), 35.0);
}

TEST(DToolBar, PlacingLaysOutTheEndsAndFollowsTheMouse)
{
    Pane pane;
    QImage image = Dovraui_CreateImage(600, 500);
    QPainter g(&image);
    auto* s = pane.Create<GraphDToolSRBar>("SRBar");
    // The bar is created but not attached, and takes the focus and a saved drawing state before
    // the mouse moves, as it does when a user places a new one.
    s->FocusEoD(1);
    s->DoDraw_Save(g, nullptr);
    // World (60, 80): the span 30..70 moves its middle under the mouse.
    s->DoMouseMove(g, QPoint(350, 130));
    // Device (350, 130) is world x (350 - 50) / 5 = 60 and y (450 - 130) / 4 = 80. The span of 40
    // is laid around it: 60 - 20 = 40 and 60 + 20 = 80.
    auto v = s->View();
    EXPECT_DOUBLE_EQ(v[0], 40.0);
    EXPECT_DOUBLE_EQ(v[1], 80.0);
    EXPECT_DOUBLE_EQ(v[2], 80.0);
    // World (25, 10).
    s->DoMouseMove(g, QPoint(175, 410));
    // The span keeps its length of 40 on each move: 25 - 20 = 5 and 25 + 20 = 45.
    v = s->View();
    EXPECT_DOUBLE_EQ(v[0], 5.0);
    EXPECT_DOUBLE_EQ(v[1], 45.0);
    EXPECT_DOUBLE_EQ(v[2], 10.0);
    // Ending the edit and dropping the focus closes the placing, so the move that follows must
    // leave the view as it is.
    s->DoItemEdit(0);
    s->FocusEoD(0);
    s->DoMouseMove(g, QPoint(300, 250));
    EXPECT_DOUBLE_EQ(s->View()[0], 5.0) << "no edit, no placing: the mouse changes nothing";
    // This bar was never attached, so the test gives back its own reference.
    s->Release();
}

TEST(DToolBar, DraggingAnEndStopsShortOfTheOtherEnd)
{
    Pane pane;
    QImage image = Dovraui_CreateImage(600, 500);
    QPainter g(&image);
    // Ends at device x 150 and 350, level at device y 250.
    auto* p = PlaceBar<GraphDToolPBar>(pane, "PBar", 20, 60, 50);
    p->FocusEoD(1);
    // The point is 4 px off the first end in both directions, within the 5 px reach of a handle.
    ASSERT_EQ(p->EditHitTest(0x1000, QPoint(154, 246)), 1);
    EXPECT_EQ(p->DragMode(), DToolGeometry::BarDrag_First);
    // The hit test only picks the mode. The edit has to be started, and the drawing state saved,
    // before a move drags the end.
    p->DoItemEdit(1);
    p->DoDraw_Save(g, nullptr);
    p->DoMouseMove(g, QPoint(345, 250));   // 5 px from the other end: refused
    EXPECT_DOUBLE_EQ(p->View()[0], 20.0);
    p->DoMouseMove(g, QPoint(355, 250));
    EXPECT_DOUBLE_EQ(p->View()[0], 20.0);
    // World (344 - 50) / 5 = 58.8. The two refused moves before it left the end at 20 instead of
    // pulling it to the nearest allowed place.
    p->DoMouseMove(g, QPoint(344, 250));   // 6 px: taken, world 58.8
    EXPECT_DOUBLE_EQ(p->View()[0], 58.8);
    EXPECT_DOUBLE_EQ(p->View()[2], 50.0) << "an end drag keeps the level";
    // The second end, then the whole bar by its middle (device (347, 250)).
    ASSERT_EQ(p->EditHitTest(0x1000, QPoint(350, 250)), 1);
    // The first end now sits at 344, 6 px from the point and just out of reach, but the middle at
    // 347 is only 3 px away. The second end must therefore be tried before the middle.
    EXPECT_EQ(p->DragMode(), DToolGeometry::BarDrag_Second);
    p->DoMouseMove(g, QPoint(450, 250));
    EXPECT_DOUBLE_EQ(p->View()[1], 80.0);
    // Since a miss leaves the old mode standing, a caller must go by the return value and not by
    // DragMode().
    EXPECT_EQ(p->EditHitTest(0x1000, QPoint(300, 300)), 0);
    EXPECT_EQ(p->DragMode(), DToolGeometry::BarDrag_Second) << "a miss keeps the mode";
}

TEST(DToolBar, SupportResistanceBandOfHeight13SpansSixRowsAboveAndSevenBelow)
{
    Pane pane;
    auto* s = PlaceBar<GraphDToolSRBar>(pane, "SRBar", 20, 60, 50);   // level row 250
    s->UpdateGridProp(QStringLiteral("SRBarHeight"), DovraData(13));
    s->UpdateGridProp(QStringLiteral("BrushSRBar"), BarFill(0x00FF00));
    const QImage image = pane.Paint();
    // Filled rows 244 .. 256: from Y - 6 up to (not including) Y + 7.
    EXPECT_EQ(RowsOf(image, 160, kGreen), std::make_pair(244, 256));
    EXPECT_EQ(ColumnsOf(image, QRect(100, 245, 300, 1), kGreen), std::make_pair(150, 349));
    EXPECT_EQ(CountColour(image, kRed), 0) << "the draw pen draws nothing";
    EXPECT_TRUE(s->IsVisibleTool());
    // The reported rectangle takes in the end column 350 and the bottom row 257, one more each way
    // than the fill, which stops at column 349 and row 256.
    EXPECT_EQ(s->GetObjectRect().ToQRect(), QRect(150, 244, 201, 14));
    // Handles on the middle row while focused (edit pen blue only while editing).
    s->FocusEoD(1);
    const QImage focused = pane.Paint();
    // Squares of 21 px centred on the ends at (150, 250) and (350, 250). The unfocused picture
    // held no red, so red found here comes from the handles.
    EXPECT_GT(CountColour(focused, kRed, QRect(140, 240, 21, 21)), 0);
    EXPECT_GT(CountColour(focused, kRed, QRect(340, 240, 21, 21)), 0);
}

TEST(DToolBar, TitleOffsetPlacesTheText)
{
    Pane pane;
    auto* s = PlaceBar<GraphDToolSRBar>(pane, "SRBar", 20, 60, 50);   // ends 150 and 350
    // A band 30 high spans rows 235 to 265 and leaves room for the 12-high font, so the ink can be
    // searched without the band's height getting in the way.
    s->UpdateGridProp(QStringLiteral("SRBarHeight"), DovraData(30));
    const QRect band(100, 236, 300, 28);
    s->UpdateGridProp(QStringLiteral("SRBarBMask"), DovraData(128u));
    const auto left = ColumnsOf(pane.Paint(), band, kBarInk);
    // The text box starts at 150 + 2 = 152. The few pixels of tolerance are the blank margin
    // before the first letter's ink.
    EXPECT_GE(left.first, 152);
    EXPECT_LE(left.first, 155);
    // The box of the text is its advance, a few pixels wider than its ink: the arithmetic
    // of the offsets is checked exactly on the geometry; here where the ink lands.
    s->UpdateGridProp(QStringLiteral("SRBarBMask"), DovraData(512u));
    const auto right = ColumnsOf(pane.Paint(), band, kBarInk);
    EXPECT_LE(right.second, 347) << "the text ends at least 2 px before the right end";
    EXPECT_GT(right.first, 250) << "in the right half";
    // Equal ink widths also show that neither position cut the text off.
    EXPECT_EQ(right.second - right.first, left.second - left.first) << "the same text, moved";
    s->UpdateGridProp(QStringLiteral("SRBarBMask"), DovraData(256u));
    const auto centre = ColumnsOf(pane.Paint(), band, kBarInk);
    // The middle between the ends is 250. The tolerance is there because the box is centred, and
    // its blank margins need not be equal on both sides.
    EXPECT_NEAR((centre.first + centre.second) / 2.0, 250.0, 5.0);
    // The text is centred on the middle row: its ink lies within the band around row 250.
    int top = -1, bottom = -1;
    const QImage image = pane.Paint();
    // The rows searched reach further than the limits checked below, so ink straying past 240 or
    // 260 is seen and not just left out.
    for (int y = 230; y < 270; ++y)
        if (CountColour(image, kBarInk, QRect(centre.first, y, centre.second - centre.first + 1, 1))) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    EXPECT_GT(top, 240);
    EXPECT_LT(bottom, 260);
    EXPECT_LE(top, 250);
    EXPECT_GE(bottom, 250);
}

TEST(DToolBar, PeriodBarTicksAreTwiceTheFontHighWhateverItsHeight)
{
    Pane pane;
    auto* p = PlaceBar<GraphDToolPBar>(pane, "PBar", 20, 60, 50);   // ends 150 and 350, level 250
    QImage probe = Dovraui_CreateImage(10, 10);
    QPainter measure(&probe);
    // The height depends on the font the machine offers, so it is measured from the bar's own font
    // and not written as a number.
    const int f = int(GDIp_GetFontHeight(measure, LOGFONTW_ToQFont(p->Font().font)) + 0.5);
    measure.end();
    // The tick and text windows below are sized by f, and with a tiny value they would be too
    // small for their pixel counts to mean anything.
    ASSERT_GT(f, 5);
    // A height near the least and one far larger than the text: the ticks must come out the same
    // for both.
    for (int height : {12, 100}) {
        p->UpdateGridProp(QStringLiteral("PBarHeight"), DovraData(height));
        const QImage image = pane.Paint();
        // A tick from row 250 - f to row 250 + f: 2f rows (the pen's flat ends add none).
        const auto tick = RowsOf(image, 150, kRed);
        // With f = 14, for example, the tick would run from row 236 to row 263, which is 28 rows.
        // Row 250 + f itself is not painted.
        EXPECT_EQ(tick.first, 250 - f) << height;
        EXPECT_EQ(tick.second - tick.first + 1, 2 * f) << height;
        // The line on the middle row.
        EXPECT_GT(CountColour(image, kRed, QRect(200, 249, 100, 2)), 150) << height;
    }
    // Upper text above the line, lower text below it.
    const QImage image = pane.Paint();
    // The upper text's box starts at 250 - 2 - f (edit pen 2 px wide), the lower at 252.
    EXPECT_GT(CountColour(image, kBarInk, QRect(150, 250 - 2 - f, 200, f)), 10);
    // The window spans the whole length between the ends, so the check holds wherever the title
    // mask puts the text along the line.
    EXPECT_GT(CountColour(image, kBarInk, QRect(150, 252, 200, f + 2)), 10);
    EXPECT_EQ(CountColour(image, kBarInk, QRect(150, 249, 200, 2)), 0) << "the line row holds no text";
    EXPECT_EQ(CountColour(image, kBarInk, QRect(150, 0, 200, 250 - 2 - f)), 0) << "nothing above the upper text's box";
}

TEST(DToolBar, NothingDrawnWithoutLengthOrPlace)
{
    Pane pane;
    auto* s = PlaceBar<GraphDToolSRBar>(pane, "SRBar", 40, 40, 50);
    s->UpdateGridProp(QStringLiteral("BrushSRBar"), BarFill(0x00FF00));
    // Both ends map to device x 250, so the band has no width to fill, and the context test finds
    // nothing there either.
    EXPECT_EQ(CountColour(pane.Paint(), kGreen), 0) << "ends on one place";
    EXPECT_EQ(s->ContextHitTest(0, QPoint(250, 250), 0), 0);
    EXPECT_EQ(s->EditHitTest(0, QPoint(250, 250)), 1) << "its handle still grabs, so an end can be pulled out";
    EXPECT_EQ(s->DragMode(), DToolGeometry::BarDrag_First);
    auto* fresh = pane.Create<GraphDToolPBar>("PBar");
    pane.Attach(fresh);
    EXPECT_FALSE(fresh->IsPlaced());
    EXPECT_EQ(CountColour(pane.Paint(), kRed), 0) << "never placed";
    // Device (50, 450) is world (0, 0). A grab there would mean that an all-zero view had been
    // taken for a real place.
    EXPECT_EQ(fresh->EditHitTest(0, QPoint(50, 450)), 0);
}

TEST(DToolBar, BelowZeroOnAPaneOfNegativeValuesDrawsAndHits)
{
    // The value axis starts at -100 here, so device y = 450 - 4 * (y + 100): -50 lands on row 250
    // and -80 on row 370.
    Pane pane(-100.0);   // world -50 is device y 450 - 4 * 50 = 250
    auto* s = PlaceBar<GraphDToolSRBar>(pane, "SRBar", 20, 60, -50);
    auto* p = PlaceBar<GraphDToolPBar>(pane, "PBar", 20, 60, -80);   // device y 370
    s->UpdateGridProp(QStringLiteral("BrushSRBar"), BarFill(0x00FF00));
    const QImage image = pane.Paint();
    EXPECT_TRUE(s->IsVisibleTool());
    EXPECT_TRUE(p->IsVisibleTool());
    // The default height 12 gives top 250 - 6 = 244 and bottom 256, and the bottom row is not
    // filled.
    EXPECT_EQ(RowsOf(image, 160, kGreen), std::make_pair(244, 255));
    EXPECT_GT(CountColour(image, kRed, QRect(200, 369, 100, 2)), 150);
    EXPECT_EQ(s->ContextHitTest(0, QPoint(200, 250), 0), 1);
    EXPECT_EQ(p->EditHitTest(0, QPoint(250, 370)), 1);
    // The middle of 20 and 60 is 40, device x 250, well away from the handles at 150 and 350.
    EXPECT_EQ(p->DragMode(), DToolGeometry::BarDrag_Move);
}

TEST(DToolBar, PropertyEditsClampTheHeightAndTakeOnlyTheKindsRows)
{
    Pane pane;
    auto* p = PlaceBar<GraphDToolPBar>(pane, "PBar", 20, 60, 50);
    auto* s = PlaceBar<GraphDToolSRBar>(pane, "SRBar", 20, 60, 30);
    struct Row { const char* name; int entered, stored; };
    // Heights are held within 10 to 400. A value outside is pulled to the nearer limit and still
    // counts as taken, so the call returns 1. The last row leaves both bars at 400, which a check
    // further down relies on.
    const Row rows[] = {{"below", 5, 10}, {"least", 10, 10}, {"inside", 37, 37}, {"most", 400, 400}, {"above", 1000, 400}};
    for (const Row& r : rows) {
        EXPECT_EQ(p->UpdateGridProps(EditOf("PBarHeight", DovraData(r.entered), "$TrendPBar"), 1), 1) << r.name;
        EXPECT_EQ(p->Height(), r.stored) << r.name;
        EXPECT_EQ(s->UpdateGridProps(EditOf("SRBarHeight", DovraData(r.entered), "$TrendSRBar"), 1), 1) << r.name;
        EXPECT_EQ(s->Height(), r.stored) << r.name;
    }
    const DovraData pen = DovraData(DovrauiRecord_Encode(MakeLOGPEN(0, 1, 0x00AA00)), DovraType_Blob);
    EXPECT_EQ(p->UpdateGridProps(EditOf("PenDraw", pen, "$TrendPBar"), 1), 1);
    EXPECT_EQ(p->DrawPen().lopnColor, COLORREF(0x00AA00));
    // A return of 0 means the row does not belong to this kind. The pen must then stay at its
    // default red.
    EXPECT_EQ(s->UpdateGridProps(EditOf("PenDraw", pen, "$TrendSRBar"), 1), 0) << "no draw pen row";
    EXPECT_EQ(s->DrawPen().lopnColor, COLORREF(0x0000FF));
    EXPECT_EQ(s->UpdateGridProps(EditOf("PenEdit", pen, "$TrendSRBar"), 1), 1);
    EXPECT_EQ(s->EditPen().lopnColor, COLORREF(0x00AA00));
    EXPECT_EQ(p->UpdateGridProps(EditOf("URL", DovraData(QStringLiteral("https://example.org/p")), "$TrendPBar"), 1), 1);
    EXPECT_EQ(p->Url(), QStringLiteral("https://example.org/p"));
    EXPECT_EQ(s->UpdateGridProps(EditOf("URL", DovraData(QStringLiteral("https://example.org/s")), "$TrendSRBar"), 1), 0);
    EXPECT_EQ(s->UpdateGridProps(EditOf("SRBarText", DovraData(QStringLiteral("Floor")), "$TrendSRBar"), 1), 1);
    EXPECT_EQ(s->Text(0), QStringLiteral("Floor"));
    // A name neither the kind nor its base knows is turned down by the return value alone, without
    // an exception.
    EXPECT_EQ(p->UpdateGridProps(EditOf("Unknown", DovraData(1), "$TrendPBar"), 1), 0);
    // Without the kind's attribute the base takes the pens only.
    EXPECT_EQ(s->UpdateGridProps(EditOf("PenDraw", pen, "$Other"), 1), 1);
    EXPECT_EQ(s->UpdateGridProps(EditOf("SRBarHeight", DovraData(50), "$Other"), 1), 0);
    // Still the 400 left by the last row of the clamping table, so the edit of 50 did not get
    // through.
    EXPECT_EQ(s->Height(), 400);
    // A broken record is refused and reported; the bar keeps its value.
    QelpeventCapture capture;
    // The return of 1 says the row was recognised, not that its value was stored: 90 bytes are not
    // the 96 of a font record, so the old font stays.
    EXPECT_EQ(p->UpdateGridProps(EditOf("FontPBar", DovraData(QByteArray(90, 1), DovraType_Blob), "$TrendPBar"), 1), 1);
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_EQ(p->Font().font.lfHeight, 12);
}

TEST(DToolBar, SetByNameChecksNamesTypesAndRecords)
{
    Pane pane;
    auto* p = PlaceBar<GraphDToolPBar>(pane, "PBar", 20, 60, 50);
    // Gives the text of the exception, or an empty string when the value was accepted. Setting by
    // name throws on a bad value, whereas an edit through UpdateGridProps reports it and carries
    // on.
    const auto message = [&](const char* name, const DovraData& value) {
        try {
            p->UpdateGridProp(QString::fromLatin1(name), value);
        } catch (const Qelpevent& e) {
            return e.GetMessage();
        }
        return QString();
    };
    EXPECT_EQ(message("PBarHeight", DovraData(QStringLiteral("tall"))), QStringLiteral("PBarHeight grid property type mismatch [5 vs 26]"));
    EXPECT_EQ(message("NoSuch", DovraData(1)), QStringLiteral("NoSuch grid property does not exist"));
    // 56 bytes are seven doubles, one short of the eight in a view record.
    EXPECT_FALSE(message("PBarview", DovraData(QByteArray(56, 0), DovraType_Blob)).isEmpty());
    std::array<double, 8> nan{};
    // The record has the right size, so only a check of the numbers themselves can refuse it.
    nan[0] = std::nan("");
    EXPECT_FALSE(message("PBarview", DToolDoublesData<8>(nan)).isEmpty());
    // The refused views must not have been stored in part: the first end still has the value it
    // was placed with.
    EXPECT_DOUBLE_EQ(p->View()[0], 20.0);
    // Shows that the refusals above came from the contents, since a full record of finite numbers
    // passes under the same name.
    EXPECT_EQ(message("PBarview", DToolDoublesData<8>({10, 90, 75, 0, 0, 0, 0, 0})), QString());
    EXPECT_DOUBLE_EQ(p->View()[1], 90.0);
    EXPECT_EQ(message("FontPBar", BarFont(20, 0x0000FF)), QString());
    EXPECT_EQ(p->Font().font.lfHeight, 20);
}

TEST(DToolBar, PasteTakesCosmeticsFromTheCopysOwnItems)
{
    Pane pane;
    auto* source = PlaceBar<GraphDToolSRBar>(pane, "SRBar", 20, 60, 50);
    auto* target = PlaceBar<GraphDToolSRBar>(pane, "SRBar", 10, 30, 20);
    source->UpdateGridProp(QStringLiteral("SRBarHeight"), DovraData(40));
    source->UpdateGridProp(QStringLiteral("BrushSRBar"), BarFill(0x00FF00));
    source->UpdateGridProp(QStringLiteral("FontSRBar"), BarFont(18, 0x0000FF));
    source->UpdateGridProp(QStringLiteral("SRBarText"), DovraData(QStringLiteral("Resistance")));
    // Copying and pasting through these two calls leaves the height out. The test then pastes by
    // hand with the flag set, which brings it in.
    source->OnObjectCopy();
    EXPECT_EQ(GraphObject::LastCopiedText(), QStringLiteral("SRBar"));
    target->OnObjectPaste();
    EXPECT_EQ(target->Brush().lbColor, COLORREF(0x00FF00));
    EXPECT_EQ(target->Font().font.lfHeight, 18);
    EXPECT_EQ(target->Height(), 12) << "the height only with the flag";
    EXPECT_EQ(target->Text(0), QStringLiteral("Bar Message")) << "texts are never pasted";
    EXPECT_DOUBLE_EQ(target->View()[0], 10.0) << "nor the geometry";
    // A clone, so that renaming it and changing its data does not touch the source bar's own
    // properties.
    DovraField copy = source->r_Props().Clone();
    copy.r_name().c_name(QStringLiteral("GraphDTools"), 1);
    // The kind is given in lower case and the paste below still takes it, so the comparison must
    // go on ignoring case.
    copy.r_data() = DovraData(QStringLiteral("srbar"));
    target->PasteGridProps(copy, 1);
    EXPECT_EQ(target->Height(), 40);
    // A period bar takes no support-resistance bar's copy.
    auto* p = PlaceBar<GraphDToolPBar>(pane, "PBar", 20, 60, 50);
    // A copy of the other kind is passed over quietly, with no exception, and both height and
    // brush keep their defaults.
    p->PasteGridProps(copy, 1);
    EXPECT_EQ(p->Height(), 12);
    EXPECT_EQ(p->Brush().enabled, 0);
    // A broken item refuses the whole paste.
    DovraField broken = copy.Clone();
    // The brush is valid and differs from the target's, and only the font is one byte short of 96.
    // All records have to be checked before the first is applied, or the target would end up with
    // the new brush and the old font.
    broken.SelectItem(QStringLiteral("BrushSRBar")).r_data() = BarFill(0x0000FF);
    broken.SelectItem(QStringLiteral("FontSRBar")).r_data() = DovraData(QByteArray(95, 0), DovraType_Blob);
    EXPECT_THROW(target->PasteGridProps(broken, 1), Qelpevent);
    EXPECT_EQ(target->Brush().lbColor, COLORREF(0x00FF00));
}

TEST(DToolBar, PastedAsANewBarTakesCosmeticsAndMarksItsOwnTexts)
{
    Pane pane;
    auto* source = PlaceBar<GraphDToolPBar>(pane, "PBar", 20, 60, 50);
    source->UpdateGridProp(QStringLiteral("PBarHeight"), DovraData(30));
    source->UpdateGridProp(QStringLiteral("FontPBar"), BarFont(16, 0x00FF00));
    source->UpdateGridProp(QStringLiteral("PBarBMask"), DovraData(512u));
    source->UpdateGridProp(QStringLiteral("BrushPBar"), BarFill(0x123456));
    // Set to show that texts are not carried over: the new bar keeps its own default messages and
    // only adds the mark to them.
    source->UpdateGridProp(QStringLiteral("PBarText1"), DovraData(QStringLiteral("Copied text")));
    DovraField item = source->r_Props().Clone();
    auto* fresh = pane.Attach(pane.Create<GraphDToolPBar>("PBar"));
    EXPECT_EQ(fresh->Clipboard2Paste(item), 1);
    EXPECT_EQ(fresh->Text(0), QStringLiteral("Bar Message1(Pasted)"));
    EXPECT_EQ(fresh->Text(1), QStringLiteral("Bar Message2(Pasted)"));
    EXPECT_EQ(fresh->Height(), 30);
    EXPECT_EQ(fresh->Font().font.lfHeight, 16);
    EXPECT_EQ(fresh->BMask(), 512u);
    EXPECT_EQ(fresh->Brush().lbColor, COLORREF(0x123456));
    // The source was placed, but its geometry is not taken, so the new bar still waits to be
    // placed.
    EXPECT_FALSE(fresh->IsPlaced());

    struct Row { const char* name; bool pbar; const char* module; const char* message; };
    const Row rows[] = {
        {"period bar", true, "GraphDToolPBar::Clipboard2Paste", "Attempt to paste non-Period bar"},
        {"support-resistance bar", false, "GraphDToolSRBar::Clipboard2Paste", "Attempt to paste non-support/resistance bar"},
    };
    for (const Row& r : rows) {
        // The two branches have different pointer types, so one is cast to the common base to let
        // the conditional expression compile.
        GraphDToolBar* bar = r.pbar ? static_cast<GraphDToolBar*>(pane.Attach(pane.Create<GraphDToolPBar>("PBar")))
                                    : pane.Attach(pane.Create<GraphDToolSRBar>("SRBar"));
        // The item holds a height under the right name but lacks the kind's attribute, so the
        // refusal has to rest on the attribute and not on the item names.
        DovraField foreign(QStringLiteral("TrendItem"));
        foreign.r_Attr().DeclareItem(QStringLiteral("$DToolTag"), DovraData(1));
        foreign.DeclareItem(r.pbar ? QStringLiteral("PBarHeight") : QStringLiteral("SRBarHeight"), DovraData(40));
        try {
            bar->Clipboard2Paste(foreign);
            // Without this line a paste that wrongly went through would pass unnoticed, as the
            // checks of the exception stand in the catch block.
            ADD_FAILURE() << r.name;
        } catch (const Qelpevent& e) {
            EXPECT_EQ(e.GetModule(), QString::fromLatin1(r.module)) << r.name;
            EXPECT_EQ(e.GetMessage(), QString::fromLatin1(r.message)) << r.name;
            EXPECT_EQ(e.GetAdvice(), QStringList{QStringLiteral("Corrupted paste object")}) << r.name;
        }
        // The refusal must come before any change: neither the offered height of 40 nor the mark
        // on the text may have reached the bar.
        EXPECT_EQ(bar->Height(), 12) << r.name;
        EXPECT_EQ(bar->Text(0).endsWith(QLatin1String("(Pasted)")), false) << r.name;
    }
    // A broken font refuses the whole paste.
    DovraField broken = item.Clone();
    // The height of 30 in this item is valid, yet the bar must stay at 12, so the font has to be
    // checked before anything is taken over.
    broken.SelectItem(QStringLiteral("FontPBar")).r_data() = DovraData(QByteArray(12, 0), DovraType_Blob);
    auto* other = pane.Attach(pane.Create<GraphDToolPBar>("PBar"));
    EXPECT_THROW(other->Clipboard2Paste(broken), Qelpevent);
    EXPECT_EQ(other->Height(), 12);
    EXPECT_EQ(other->Text(0), QStringLiteral("Bar Message1"));
}

TEST(DToolBar, PeriodBarAddressOpensOnlyThroughTheCheckedRequest)
{
    Pane pane;
    auto* p = PlaceBar<GraphDToolPBar>(pane, "PBar", 20, 60, 50);
    // An empty address opens nothing and returns 0.
    EXPECT_EQ(p->OpenLink(), 0) << "no address";
    EXPECT_EQ(p->ContextHitTest(0, QPoint(250, 250), 1), 0) << "nothing recorded before the first drawing";
    // Storing the address does not judge it. The refusal comes only when the link is opened.
    p->UpdateGridProp(QStringLiteral("URL"), DovraData(QStringLiteral("file:///etc/passwd")));
    // Mode 1 tests the rectangle recorded by the last drawing, so a painting must come before the
    // hit tests below.
    pane.Paint();
    // The drawn box: the band (2F high) and the texts above and below it.
    const QRect box = p->GetObjectRect().ToQRect();
    EXPECT_EQ(box.left(), 150);
    EXPECT_GE(box.right(), 350);
    EXPECT_LT(box.top(), 240);
    EXPECT_GT(box.bottom(), 260);
    QelpeventCapture capture;
    EXPECT_EQ(p->ContextHitTest(0, QPoint(250, 250), 1), 1);
    // One row above the recorded box is outside, which shows that mode 1 allows no slack there.
    EXPECT_EQ(p->ContextHitTest(0, QPoint(250, box.top() - 1), 1), 0);
    EXPECT_EQ(capture.Count(), 0u) << "a hit test only tests";
    // Opening goes through a check of its own and not through the hit test, so the count of
    // reports rises only at this call.
    EXPECT_EQ(p->OpenLink(), 0);
    EXPECT_EQ(capture.Count(), 1u) << "a file address is refused and reported";
    // Other modes: the band and the ends' edges.
    EXPECT_EQ(p->ContextHitTest(0, QPoint(145, 250), 0), 1);
    EXPECT_EQ(p->ContextHitTest(0, QPoint(250, 230), 0), 0);
    // The support-resistance bar has no address: mode 1 tests its band.
    auto* s = PlaceBar<GraphDToolSRBar>(pane, "SRBar", 20, 60, 20);   // row 370
    EXPECT_EQ(s->ContextHitTest(0, QPoint(250, 370), 1), 1);
    EXPECT_EQ(s->OpenLink(), 0);
}

TEST(DToolBar, SavedBarsAreRecreatedWithTheirValuesAndPixels)
{
    DovraField chart(QStringLiteral("Chart"));
    // Declared outside the block because the picture has to outlive the pane it was painted from.
    QImage first;
    {
        // The pane writes its bars into the chart's tree. The block ends its life before the chart
        // is reopened, so the second pane has only the tree to build from.
        Pane pane(0.0, chart);
        auto* p = PlaceBar<GraphDToolPBar>(pane, "PBar", 20, 60, 50);
        auto* s = PlaceBar<GraphDToolSRBar>(pane, "SRBar", 10, 70, 20);
        p->UpdateGridProp(QStringLiteral("PBarText1"), DovraData(QStringLiteral("Quarter")));
        p->UpdateGridProp(QStringLiteral("BrushPBar"), BarFill(0x00AA00));
        s->UpdateGridProp(QStringLiteral("SRBarHeight"), DovraData(21));
        s->UpdateGridProp(QStringLiteral("SRBarBMask"), DovraData(128u));
        first = pane.Paint();
    }
    // The second pane gets a clone, so nothing it writes goes back into the first tree.
    Pane reopened(0.0, chart.Clone());
    ASSERT_EQ(reopened.set->GetCount(), 2);
    auto* p = dynamic_cast<GraphDToolPBar*>(reopened.set->GetItem(0));
    auto* s = dynamic_cast<GraphDToolSRBar*>(reopened.set->GetItem(1));
    // The casts give null if an item came back as the wrong kind, and the count alone would not
    // show that.
    ASSERT_TRUE(p && s);
    EXPECT_EQ(p->Text(0), QStringLiteral("Quarter"));
    EXPECT_EQ(s->Height(), 21);
    EXPECT_EQ(s->BMask(), 128u);
    EXPECT_DOUBLE_EQ(s->View()[1], 70.0);
    // Comparing whole pictures also covers what is not read back one by one, such as the period
    // bar's brush colour.
    EXPECT_EQ(reopened.Paint(), first);
}

TEST(DToolBar, BrokenSavedItemsTakeTheirDefaultsAndAreReported)
{
    DovraField chart(QStringLiteral("Chart"));
    const DovraField setNode = SetNodeOf(chart);
    DovraField item = SaveLine(setNode, QStringLiteral("SRBar[0]"), "$TrendSRBar", 0, 0, 0, 0);
    // The one intact item. With ends 20 and 60 and level 50 it must survive next to its broken
    // neighbours.
    std::array<double, 8> view{20, 60, 50, 0, 0, 0, 0, 0};
    item.DeclareItem(QStringLiteral("SRBarview"), DToolDoublesData<8>(view));
    // A text where a whole number belongs, so the default height 12 has to step in.
    item.DeclareItem(QStringLiteral("SRBarHeight"), DovraData(QStringLiteral("high")));
    // One byte short of the 24 of a brush record.
    item.DeclareItem(QStringLiteral("BrushSRBar"), DovraData(QByteArray(23, 0), DovraType_Blob));
    // Clears what earlier tests may have left, so that the event found at the end comes from
    // loading this pane.
    ClearQelpevent();
    Pane pane(0.0, chart);
    ASSERT_EQ(pane.set->GetCount(), 1);
    auto* s = dynamic_cast<GraphDToolSRBar*>(pane.set->GetItem(0));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->IsPlaced()) << "saved before the placed flag, with a view";
    EXPECT_EQ(s->Height(), 12);
    // The item refers to the node in the chart's own tree, so its full size of 24 shows that the
    // default was written back over the broken record.
    EXPECT_EQ(item.SelectItem(QStringLiteral("BrushSRBar")).r_data().c_size(), 24);
    ASSERT_NE(GetQelpevent(), nullptr) << "reported";
    EXPECT_DOUBLE_EQ(s->View()[2], 50.0);
}
