/*
 * Checks the Fibonacci fan tool, whose geometry is four doubles: x and y of anchor 1, then of
 * anchor 2. From these it works out three fan lines that start at the left anchor, cross the right
 * anchor's column at the 38.2, 50 and 61.8 % levels and run on to the end of the X view. The tests
 * compare those points in device pixels, then cover placing, hits and drags, pens, pasting and
 * loading. For dragging, an edit hit test chooses the part and the following mouse moves act on
 * it.
 */
#include "DToolTestSupport.h"

#include "Annotations/DTools/GraphDToolFibiFans.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

using namespace DToolTest;

namespace {

// On a pane of Y world 100 .. 200: anchor 1 (10, 100) at device (100, 450), anchor 2
// (20, 200) at device (150, 50); the X view ends at 100, device x 550.
GraphDToolFibiFans* PlaceFans(Pane& pane, const std::array<double, 4>& view = {10, 100, 20, 200})
{
    auto* f = pane.Create<GraphDToolFibiFans>("FibiFans");
    f->SetView(view);
    return pane.Attach(f);
}

} // namespace

// Row 1 traced: the 38.2 % level lies at 200 - 38.2 = 161.8, so Y = round(450 - 4 * 61.8) = 203,
// and the end is (203 - 450) * 450 / 50 + 450 = -1773. The end is continued from the rounded Y;
// the unrounded 202.8 would give about -1775.
TEST(DToolFibiFans, FanLinesRunFromTheLeftAnchorThroughTheLevelsToTheViewEnd)
{
    // Worked by hand: yv = yR - (yR - yL) v / 100 = 200 - v; Y = round(450 - 4 (yv - 100));
    // continued to XE = 550: y = (Y - 450) (550 - 100) / (150 - 100) + 450, truncated.
    struct Row
    {
        double value;
        int y, endY;
    };
    const Row rows[] = {{161.8, 203, -1773}, {150.0, 250, -1350}, {138.2, 297, -927}};
    struct Order
    {
        const char* name;
        std::array<double, 4> view;
    };
    // The same two points in either order must give identical fans, since the tool goes by which
    // anchor is further left and not by its number.
    const Order orders[] = {{"anchor 1 left", {10, 100, 20, 200}}, {"anchor 1 right", {20, 200, 10, 100}}};
    for (const Order& o : orders) {
        Pane pane(100.0);
        auto* f = PlaceFans(pane, o.view);
        const auto fans = f->Fans();
        // Must stop the test on a mismatch, because the loop below indexes rows by the fan's
        // number.
        ASSERT_EQ(fans.size(), std::size(rows)) << o.name;
        for (size_t i = 0; i < fans.size(); ++i) {
            EXPECT_NEAR(fans[i].value, rows[i].value, 1e-9) << o.name << " " << i;
            EXPECT_EQ(fans[i].left, QPoint(100, 450)) << o.name << " " << i;
            EXPECT_EQ(fans[i].at, QPoint(150, rows[i].y)) << o.name << " " << i;
            EXPECT_EQ(fans[i].end, QPoint(550, rows[i].endY)) << o.name << " " << i;
        }
    }
}

// Continuing a fan to the view end divides by the distance between the anchor columns. Here that
// distance is 0 in device pixels although the world values differ, so no fans are given at all.
TEST(DToolFibiFans, AnchorsOnOneDeviceColumnDrawTheBaseLineOnly)
{
    Pane pane(100.0);
    auto* f = PlaceFans(pane, {10, 100, 10.05, 200});   // device x 100 and 100.25 -> 100
    f->UpdateGridProp(QStringLiteral("PenFibs"), PenOf(0x00FF00, 1));
    EXPECT_TRUE(f->Fans().empty());
    const QImage image = pane.Paint();
    // The base line stands upright from row 450 to row 50, about 400 px. The fan pen was made
    // green so that red can only be the base line.
    EXPECT_GT(CountColour(image, kRed), 300) << "the base line";
    EXPECT_EQ(CountColour(image, kGreen), 0);
}

// The first mouse move does two things: it lays the anchors out around the view middle (50, 100),
// then shifts both so that their box centre falls under the mouse. Device (350, 210) is world x
// (350 - 50) / 5 = 60 and y 50 + (450 - 210) / 4 = 110.
TEST(DToolFibiFans, FirstMoveLaysOutAroundTheViewMiddleAndCentresUnderTheMouse)
{
    Pane pane(50.0);   // views 0..100 and 50..150
    auto* f = pane.Create<GraphDToolFibiFans>("FibiFans");
    EXPECT_EQ(f->GetTag(), QStringLiteral("FibiFans[0]"));
    EXPECT_FALSE(f->IsPlaced());
    QImage image = Dovraui_CreateImage(600, 500);
    QPainter g(&image);
    f->FocusEoD(1);
    f->DoDraw_Save(g, nullptr);
    // Laid out at (30, 120) and (50, 80), box centre (40, 100); the mouse at world
    // (60, 110) moves both by (20, 10).
    f->DoMouseMove(g, QPoint(350, 210));
    g.end();
    const std::array<double, 4> expected{50, 130, 70, 90};
    EXPECT_EQ(f->View(), expected);
    EXPECT_TRUE(f->IsPlaced());
    // This tool was never attached to the pane, so the test gives it up itself.
    f->Release();
}

TEST(DToolFibiFans, HitsChooseTheDragModeAndDragsKeepTenPixelsAway)
{
    Pane pane(100.0);
    auto* f = PlaceFans(pane);
    struct Row
    {
        const char* name;
        QPoint point;
        int hit, mode;
    };
    // The order of the rows matters: one tool is used throughout, and the miss expects mode 3
    // because the base line row before it set that mode.
    const Row rows[] = {
        {"anchor 1, 5 px off", {105, 445}, 1, 4},
        {"anchor 2", {150, 55}, 1, 2},
        {"base line", {125, 250}, 1, 3},
        {"miss keeps the mode", {300, 300}, 0, 3},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(f->ContextHitTest(0, r.point, 1), r.hit) << r.name;
        EXPECT_EQ(f->EditHitTest(0, r.point), r.hit) << r.name;
        EXPECT_EQ(f->DragMode(), r.mode) << r.name;
    }

    QImage image = Dovraui_CreateImage(600, 500);
    QPainter g(&image);
    f->DoItemEdit(1);
    f->DoDraw_Save(g, nullptr);
    ASSERT_EQ(f->EditHitTest(0, QPoint(150, 50)), 1);   // anchor 2
    f->DoMouseMove(g, QPoint(110, 300));   // 10 px right of anchor 1: refused
    EXPECT_DOUBLE_EQ(f->View()[2], 20.0);
    // Here the mouse is 100 px away across and only 10 px away down, and it is still refused: an
    // anchor must keep more than 10 px from the other one in both directions.
    f->DoMouseMove(g, QPoint(200, 440));   // 10 px above anchor 1: refused
    EXPECT_DOUBLE_EQ(f->View()[3], 200.0);
    // 20 px across and 150 px up from anchor 1 is far enough: x = (120 - 50) / 5 = 14 and y = 100
    // + (450 - 300) / 4 = 137.5.
    f->DoMouseMove(g, QPoint(120, 300));
    EXPECT_DOUBLE_EQ(f->View()[2], 14.0);
    EXPECT_DOUBLE_EQ(f->View()[3], 137.5);

    // No release is needed between drags. The new edit hit switches from anchor 2 to anchor 1,
    // whose move leaves the other anchor alone.
    ASSERT_EQ(f->EditHitTest(0, QPoint(100, 450)), 1);   // anchor 1
    EXPECT_EQ(f->DragMode(), 4);
    f->DoMouseMove(g, QPoint(60, 400));
    EXPECT_DOUBLE_EQ(f->View()[0], 2.0);
    EXPECT_DOUBLE_EQ(f->View()[1], 112.5);

    // The whole moves by the mouse's device offset from the press: (+10, +10) px.
    f->SetView({10, 100, 20, 200});
    ASSERT_EQ(f->EditHitTest(0, QPoint(125, 250)), 1);
    f->DoMouseMove(g, QPoint(135, 260));
    // 10 px right is 10 / 5 = +2 in x, and 10 px down is 10 / 4 = -2.5 in y, added to both
    // anchors. The base line therefore does not jump to centre itself on the mouse.
    const std::array<double, 4> moved{12, 97.5, 22, 197.5};
    EXPECT_EQ(f->View(), moved);
    g.end();
}

TEST(DToolFibiFans, FanPenOnTheFansHandleWhenFocused)
{
    Pane pane(100.0);
    auto* f = PlaceFans(pane);
    f->UpdateGridProp(QStringLiteral("PenFibs"), PenOf(0x00FF00, 1));
    const QImage plain = pane.Paint();
    // The 50 % fan from (100, 450) to (150, 250): at row 350 it passes x 125.
    EXPECT_GT(CountColour(plain, kGreen, QRect(120, 348, 11, 5)), 0);
    EXPECT_EQ(CountColour(plain, kGreen, QRect(0, 451, 600, 49)), 0) << "clipped to the plot";
    // A 17 px square centred on anchor 1. The base line already puts red in it, so the handle is
    // proved by more than 10 extra red pixels over the unfocused picture.
    const QRect handle(92, 442, 17, 17);
    f->FocusEoD(1);
    EXPECT_GT(CountColour(pane.Paint(), kRed, handle), CountColour(plain, kRed, handle) + 10) << "anchor 1 handle";
}

TEST(DToolFibiFans, PasteTakesPenAndFontNeverTheGeometryNorAnotherKindsCopy)
{
    Pane pane(100.0);
    auto* f = PlaceFans(pane);
    // Both copies have the same node name; the kind is told by the node's value. FibiHorz is
    // turned away although it too carries a PenFibs, while fibifans in small letters is accepted.
    DovraField zones(QStringLiteral("GraphDTools"), DovraData(QStringLiteral("FibiHorz")));
    zones.DeclareItem(QStringLiteral("PenFibs"), PenOf(0x654321, 1));
    f->PasteGridProps(zones, 0);
    EXPECT_EQ(f->FibPen().lopnColor, COLORREF(0xC0C0C0)) << "a time-zone copy changes nothing";

    DovraField copy(QStringLiteral("GraphDTools"), DovraData(QStringLiteral("fibifans")));
    copy.DeclareItem(QStringLiteral("PenFibs"), PenOf(0x123456, 1));
    // 32 bytes is the right size for four doubles, so the paste leaves this block out because it
    // is geometry, not because it is malformed.
    copy.DeclareItem(QStringLiteral("Fibview"), DovraData(QByteArray(32, 0), DovraType_Blob));
    f->PasteGridProps(copy, 0);
    EXPECT_EQ(f->FibPen().lopnColor, COLORREF(0x123456));
    EXPECT_DOUBLE_EQ(f->View()[3], 200.0);

    EXPECT_THROW(f->UpdateGridProp(QStringLiteral("Fibview"), DovraData(QByteArray(48, 0), DovraType_Blob)), Qelpevent)
        << "the retracement's size";
    // The throw comes before anything is stored, so the old geometry survives a block of the wrong
    // size.
    EXPECT_DOUBLE_EQ(f->View()[3], 200.0);
}

TEST(DToolFibiFans, PlacedBelowZeroDrawsAndHits)
{
    Pane pane(-100.0);   // Y world -100 .. 0
    // World -100 and 0 land on rows 450 and 50, the same pixels as 100 and 200 on the other panes,
    // so negative or zero prices must not count as missing.
    auto* f = PlaceFans(pane, {10, -100, 20, 0});
    EXPECT_EQ(f->Fans().size(), 3u);
    EXPECT_EQ(f->ContextHitTest(0, QPoint(100, 450), 1), 1);
    EXPECT_GT(CountColour(pane.Paint(), kRed), 300);
}

// When a node has no placed flag, the geometry decides: any laid out anchors mean placed, four
// zeros mean never placed. Four zeros also put both anchors on one device column, so no fans could
// come from them in any case.
TEST(DToolFibiFans, ASavedNodeWithoutThePlacedFlagIsPlacedUnlessItsGeometryIsAllZero)
{
    struct Row
    {
        const char* name;
        std::array<double, 4> view;
        bool placed;
        size_t fans;
    };
    const Row rows[] = {{"laid out", {10, 100, 20, 200}, true, 3}, {"never laid out", {0, 0, 0, 0}, false, 0}};
    for (const Row& r : rows) {
        DovraField chart(QStringLiteral("Chart"));
        DovraField item = SetNodeOf(chart).DeclareItem(QStringLiteral("FibiFans[0]"), DovraData(QStringLiteral("FibiFans[0]")));
        item.r_Attr().DeclareItem(QStringLiteral("$FibiFans"), DovraData(1));
        item.DeclareItem(QStringLiteral("Fibview"), DovraData(r.view.data(), 32, DovraType_Blob));
        DovraField common = item.DeclareItem(QStringLiteral("TrendItem"), DovraData(QString()));
        common.DeclareItem(QStringLiteral("AxisTagX"), DovraData(QStringLiteral("Period")));
        common.DeclareItem(QStringLiteral("AxisTagY"), DovraData(QStringLiteral("Price")));
        common.DeclareItem(QStringLiteral("DSeriesTag"), DovraData(QStringLiteral("Price")));
        // Building the pane on the chart node is what loads the tool, so the node has to be
        // complete before this line.
        Pane pane(100.0, chart);
        ASSERT_EQ(pane.set->GetCount(), 1) << r.name;
        auto* f = dynamic_cast<GraphDToolFibiFans*>(pane.set->GetItem(0));
        ASSERT_NE(f, nullptr) << r.name;
        EXPECT_EQ(f->IsPlaced(), r.placed) << r.name;
        EXPECT_EQ(f->Fans().size(), r.fans) << r.name;
    }
}
