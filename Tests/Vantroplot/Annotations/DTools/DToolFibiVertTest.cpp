/*
 * Tests of the vertical Fibonacci tool through its view, an array of six doubles holding the two
 * ends and the level of boundary 1, then the same for boundary 2. Levels turns that view into
 * labelled device rows, which Paint draws, while the hit tests, placing, dragging and property
 * calls read or change it. Most tests start from the retracement laid out by PlaceRetracement,
 * whose device positions are round numbers that can be checked by hand. For a drag, a hit test has
 * to come before the mouse move, because the hit selects what the move will change. The last tests
 * cover paste, saving and malformed records, where a refused record must leave the earlier values
 * in place.
 */
#include "DToolTestSupport.h"

#include "Annotations/DTools/GraphDToolFibiVert.h"
#include "DovrauiCommands.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

using namespace DToolTest;

namespace {

// On a pane of Y world 100 .. 200 (device y = 450 - 4 (y - 100)): boundary 1 from x 10 to
// 60 at 100 (device (100, 450)-(350, 450)), boundary 2 from x 20 to 70 at 200 (device
// (150, 50)-(400, 50)).
GraphDToolFibiVert* PlaceRetracement(Pane& pane)
{
    auto* f = pane.Create<GraphDToolFibiVert>("Fibonacci");
    f->SetView({10, 60, 100, 20, 70, 200});
    return pane.Attach(f);
}

// The pen has to arrive as an encoded record in a blob; SetByNameChecksTheRecords shows that a
// plain number is refused.
DovraData PenData(COLORREF colour)
{
    return DovraData(DovrauiRecord_Encode(MakeLOGPEN(0, 1, colour)), DovraType_Blob);
}

} // namespace

// Example for 23.6 %: L = 23.6 (100 - 200) / 100 + 200 = 176.4, Y = 144.4 rounded to 144, and the
// left end is 100 + 50 (144 - 450) / (50 - 450) = 138.25, cut to 138. The ends use the rounded
// row, not the exact level.
TEST(DToolFibiVert, LevelsLabelsAndEndsBetweenTheBoundaries)
{
    Pane pane(100.0);
    auto* f = PlaceRetracement(pane);
    // Worked by hand: L = v (y1 - y2) / 100 + y2, Y = round(450 - 4 (L - 100)), ends
    // 100 + 50 (Y - 450) / (50 - 450) and 350 + the same, truncated.
    struct Row
    {
        const char* label;
        int y, left, right;
        // False for the 0 % and 100 % rows, which coincide with the boundaries: they get a label
        // but no level line of their own.
        bool line;
    };
    const Row rows[] = {
        {"0.0% 200.00", 50, 150, 400, false},  {"23.6% 176.40", 144, 138, 388, true},
        {"38.2% 161.80", 203, 130, 380, true}, {"50.0% 150.00", 250, 125, 375, true},
        {"61.8% 138.20", 297, 119, 369, true}, {"78.6% 121.40", 364, 110, 360, true},
        {"88.6% 111.40", 404, 105, 355, true}, {"100.0% 100.00", 450, 100, 350, false},
    };
    const auto levels = f->Levels();
    ASSERT_EQ(levels.size(), std::size(rows));
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i].label, QString::fromLatin1(rows[i].label)) << i;
        EXPECT_EQ(levels[i].y, rows[i].y) << rows[i].label;
        EXPECT_EQ(levels[i].left, rows[i].left) << rows[i].label;
        EXPECT_EQ(levels[i].right, rows[i].right) << rows[i].label;
        EXPECT_EQ(levels[i].line, rows[i].line) << rows[i].label;
    }

    VantroCmdUI flip(ID_DToolFlip);
    f->OnUpdateDToolContextRange(flip);
    EXPECT_TRUE(flip.IsEnabled());
    // The flip exchanges the boundaries whole, ends as well as levels. View()[0] therefore goes
    // from 10 to 20, and 0 % moves from 200 to 100 on device row 450.
    f->OnDToolContextRange(ID_DToolFlip);
    const auto flipped = f->Levels();
    ASSERT_EQ(flipped.size(), 8u);
    EXPECT_EQ(flipped.front().label, QStringLiteral("0.0% 100.00"));
    EXPECT_EQ(flipped.front().y, 450);
    EXPECT_EQ(flipped.back().label, QStringLiteral("100.0% 200.00"));
    EXPECT_EQ(flipped.back().y, 50);
    EXPECT_DOUBLE_EQ(f->View()[0], 20.0);
}

// Two kinds of degeneracy are told apart. Equal world levels or a boundary of no width suppress
// the whole drawing, while boundaries that merely round to the same device row lose their levels
// but are still drawn.
TEST(DToolFibiVert, DegenerateGeometryDrawsNothingAndOneRowBoundariesDoNotDivideByZero)
{
    Pane pane(100.0);
    auto* f = PlaceRetracement(pane);
    struct Row
    {
        const char* name;
        std::array<double, 6> view;
    };
    const Row rows[] = {
        {"same level", {10, 60, 150, 20, 70, 150}},
        {"boundary 1 ends coincide", {10, 10, 100, 20, 70, 200}},
        {"boundary 2 ends coincide", {10, 60, 100, 70, 70, 200}},
    };
    for (const Row& r : rows) {
        f->SetView(r.view);
        EXPECT_TRUE(f->Levels().empty()) << r.name;
        EXPECT_EQ(CountColour(pane.Paint(), kRed), 0) << r.name;
    }
    // Level 100.1 lies at 450 - 0.4 = 449.6, which rounds to 450. The difference of the rows, the
    // divisor for the level ends, is then 0 although the world levels differ.
    f->SetView({10, 60, 100, 20, 70, 100.1});   // both boundaries on device row 450
    EXPECT_TRUE(f->Levels().empty());
    EXPECT_GT(CountColour(pane.Paint(), kRed), 100) << "the boundaries still draw";
}

TEST(DToolFibiVert, InnerLevelLinesInTheFibPenLabelsInsideThePlotHandlesWhenFocused)
{
    Pane pane(100.0);
    auto* f = PlaceRetracement(pane);
    // Green is given to the level pen alone, so green pixels can be told from the boundaries,
    // which stay red.
    f->UpdateGridProp(QStringLiteral("PenFibs"), PenData(0x00FF00));
    const QImage plain = pane.Paint();
    // The 50 % line runs from x 125 to 375 on row 250. The rectangle stays inside those ends and
    // allows one row either way for the pen.
    EXPECT_GT(CountColour(plain, kGreen, QRect(130, 249, 240, 3)), 200) << "the 50 % level";
    EXPECT_EQ(CountColour(plain, kGreen, QRect(50, 40, 500, 15)), 0) << "no level line on a boundary";
    EXPECT_GT(CountColour(plain, qRgb(0, 0, 0), QRect(376, 246, 80, 20)), 0) << "the 50 % label";
    // The 100 % label belongs to row 450, the plot's last row, so without clipping its text could
    // spill into the rows below.
    EXPECT_EQ(CountColour(plain, qRgb(0, 0, 0), QRect(0, 451, 600, 49)), 0) << "clipped to the plot";
    // The square is centred on (275, 50), the middle of boundary 2. It must be free of black
    // before the focus, or the count after FocusEoD would prove nothing.
    EXPECT_EQ(CountColour(plain, qRgb(0, 0, 0), QRect(268, 43, 15, 15)), 0);
    f->FocusEoD(1);
    EXPECT_GT(CountColour(pane.Paint(), qRgb(0, 0, 0), QRect(268, 43, 15, 15)), 0) << "the middle handle";
}

// Here the pane's Y world is 0 .. 100, so device y = 450 - 4 y. PlaceStart fixes boundary 1 and
// the start of both boundaries; each later move sets their common right end and the level of
// boundary 2.
TEST(DToolFibiVert, ThePressGivesTheFullLevelAndTheMouseTheZeroLevel)
{
    Pane pane;
    auto* f = pane.Create<GraphDToolFibiVert>("Fibonacci");
    EXPECT_EQ(f->GetTag(), QStringLiteral("Fibonacci[0]"));
    QImage image = Dovraui_CreateImage(600, 500);
    QPainter g(&image);
    f->FocusEoD(1);
    f->DoDraw_Save(g, nullptr);
    f->DoMouseMove(g, QPoint(350, 130));
    EXPECT_FALSE(f->IsPlaced()) << "before the press nothing is laid out";
    ASSERT_TRUE(f->PlaceStart(QPoint(100, 370)));   // world (10, 20)
    f->DoMouseMove(g, QPoint(350, 130));              // world (60, 80)
    // Both boundaries run from the press to the mouse: 100 % at the press, 0 % at the mouse.
    const std::array<double, 6> expected{10, 60, 20, 10, 60, 80};
    EXPECT_EQ(f->View(), expected);
    f->DoMouseMove(g, QPoint(400, 450));   // world (70, 0): even a close level follows
    g.end();
    const std::array<double, 6> after{10, 70, 20, 10, 70, 0};
    EXPECT_EQ(f->View(), after);
    EXPECT_TRUE(f->IsPlaced());
    // The tool was never attached to the pane's set, so the test gives up its own reference here.
    f->Release();
}

TEST(DToolFibiVert, HitsChooseTheDragModeAndDragsKeepTheirDistance)
{
    Pane pane(100.0);
    auto* f = PlaceRetracement(pane);
    struct Row
    {
        const char* name;
        QPoint point;
        int hit, mode;
    };
    // Modes 2, 3 and 4 are the left end, the line and the right end of boundary 1; 5, 6 and 7 are
    // the same for boundary 2. The reach is 5 px, and an end wins over its line: (105, 445) takes
    // A1, (106, 450) already the line. The order of the rows matters, as the final miss keeps mode
    // 6 from the hit before it.
    const Row rows[] = {
        {"A1 5 px off", {105, 445}, 1, 2}, {"B1", {350, 455}, 1, 4},   {"line 1", {106, 450}, 1, 3},
        {"A2", {150, 50}, 1, 5},           {"B2", {400, 52}, 1, 7},    {"line 2", {250, 54}, 1, 6},
        {"6 px off line 1", {250, 456}, 0, 6},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(f->EditHitTest(0, r.point), r.hit) << r.name;
        EXPECT_EQ(f->ContextHitTest(0, r.point, 1), r.hit) << r.name;
        EXPECT_EQ(f->DragMode(), r.mode) << r.name;
    }

    QImage image = Dovraui_CreateImage(600, 500);
    QPainter g(&image);
    f->DoItemEdit(1);
    ASSERT_EQ(f->EditHitTest(0, QPoint(100, 450)), 1);   // A1
    f->DoDraw_Save(g, nullptr);
    f->DoMouseMove(g, QPoint(346, 300));   // 4 px from B1: refused
    EXPECT_DOUBLE_EQ(f->View()[0], 10.0);
    // Device x 200 is world 30. Dragging an end changes its x only: the mouse is at row 300, yet
    // the level is still 100 further down.
    f->DoMouseMove(g, QPoint(200, 300));
    EXPECT_DOUBLE_EQ(f->View()[0], 30.0);
    // A new hit test within the same edit switches the drag from the end to the whole line.
    ASSERT_EQ(f->EditHitTest(0, QPoint(250, 450)), 1);   // line 1
    f->DoMouseMove(g, QPoint(250, 54));   // 4 px from boundary 2's level: refused
    EXPECT_DOUBLE_EQ(f->View()[2], 100.0);
    // Row 400 is 50 px above row 450, so the level becomes 100 + 50 / 4 = 112.5.
    f->DoMouseMove(g, QPoint(250, 400));
    EXPECT_DOUBLE_EQ(f->View()[2], 112.5);
    g.end();
}

TEST(DToolFibiVert, PasteTakesPenAndFontNeverTheGeometry)
{
    Pane pane(100.0);
    auto* f = PlaceRetracement(pane);
    // The kind text is matched without regard to case. The view in the copy has the full size of
    // six doubles, so it is passed over because paste leaves geometry alone, not because it is
    // malformed.
    DovraField copy(QStringLiteral("GraphDTools"), DovraData(QStringLiteral("fibonacci")));
    copy.DeclareItem(QStringLiteral("PenFibs"), PenData(0x123456));
    copy.DeclareItem(QStringLiteral("Fibview"), DovraData(QByteArray(48, 0), DovraType_Blob));
    f->PasteGridProps(copy, 0);
    EXPECT_EQ(f->FibPen().lopnColor, COLORREF(0x123456));
    EXPECT_DOUBLE_EQ(f->View()[5], 200.0);

    DovraField zones(QStringLiteral("GraphDTools"), DovraData(QStringLiteral("FibiHorz")));
    zones.DeclareItem(QStringLiteral("PenFibs"), PenData(0x654321));
    f->PasteGridProps(zones, 0);
    EXPECT_EQ(f->FibPen().lopnColor, COLORREF(0x123456)) << "another kind's copy changes nothing";

    DovraField broken(QStringLiteral("GraphDTools"), DovraData(QStringLiteral("Fibonacci")));
    broken.DeclareItem(QStringLiteral("PenFibs"), PenData(0x00FF00));
    // The pen before it is valid, so a paste that applied items one by one would already have
    // changed the colour when the font record threw.
    broken.DeclareItem(QStringLiteral("FontFibs"), DovraData(QByteArray(95, 0), DovraType_Blob));
    EXPECT_THROW(f->PasteGridProps(broken, 0), Qelpevent);
    EXPECT_EQ(f->FibPen().lopnColor, COLORREF(0x123456)) << "all or nothing";
    EXPECT_EQ(f->Font().font.lfItalic, 1);
    EXPECT_EQ(f->Font().font.lfHeight, -13);
}

TEST(DToolFibiVert, BrokenSavedViewTakesItsDefaultAndSavedToolsReloadToTheSamePixels)
{
    DovraField chart(QStringLiteral("Chart"));
    QImage first;
    {
        Pane pane(100.0, chart);
        auto* f = PlaceRetracement(pane);
        f->UpdateGridProp(QStringLiteral("PenFibs"), PenData(0x00AA00));
        first = pane.Paint();
    }
    // Reopening works on a clone, so damaging the saved view in the chart below does not reach
    // this pane.
    Pane reopened(100.0, chart.Clone());
    ASSERT_EQ(reopened.set->GetCount(), 1);
    auto* f = dynamic_cast<GraphDToolFibiVert*>(reopened.set->GetItem(0));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FibPen().lopnColor, COLORREF(0x00AA00));
    EXPECT_EQ(reopened.Paint(), first);

    const DovraField node = chart.SelectItem(QStringLiteral("DTools[DTools]")).SelectItem(QStringLiteral("Fibonacci[0]"));
    ASSERT_TRUE(node);
    // Forty bytes cannot hold six doubles. The field is a handle into the chart's tree, so the
    // write is seen by the next pane built from that chart.
    node.SelectItem(QStringLiteral("Fibview")).r_data() = DovraData(QByteArray(40, 1), DovraType_Blob);
    // Cleared first, so that an event found afterwards must come from loading the broken view.
    ClearQelpevent();
    Pane broken(100.0, chart);
    ASSERT_EQ(broken.set->GetCount(), 1);
    auto* g = static_cast<GraphDToolFibiVert*>(broken.set->GetItem(0));
    EXPECT_NE(GetQelpevent(), nullptr);
    EXPECT_TRUE(g->Levels().empty());
    EXPECT_TRUE(node.Exists(QStringLiteral("Fibview")));
}

// The single setter throws on a bad record, while UpdateGridProps returns 1 and leaves the error
// as the pending Qelpevent. Both leave the stored value unchanged.
TEST(DToolFibiVert, SetByNameChecksTheRecords)
{
    Pane pane(100.0);
    auto* f = PlaceRetracement(pane);
    EXPECT_THROW(f->UpdateGridProp(QStringLiteral("Fibview"), DovraData(QByteArray(32, 0), DovraType_Blob)), Qelpevent);
    EXPECT_THROW(f->UpdateGridProp(QStringLiteral("PenFibs"), DovraData(3)), Qelpevent);
    EXPECT_DOUBLE_EQ(f->View()[2], 100.0);
    DovraField edited(QStringLiteral("FontFibs"), DovraData(QByteArray(12, 0), DovraType_Blob));
    ClearQelpevent();
    EXPECT_EQ(f->UpdateGridProps(edited, 0), 1);
    EXPECT_NE(GetQelpevent(), nullptr);
    EXPECT_EQ(f->Font().font.lfHeight, -13);
}
