/*
 * Checks the Fibonacci time zone tool, which keeps a single X value, its anchor, and draws upright
 * lines at 1, 2, 3, 5, 8 and so on steps after it. The length of a step is up to the X axis, which
 * the tool asks to shift the anchor, so a weekly axis is built here to get steps of 7 days. The
 * tests compare the zones in world values, then their pixels, the hit range and dragging of the
 * anchor line, and the stored form of the anchor. The last test uses the ordinary pane, where a
 * step is a plain count of 1.
 */
#include "DToolTestSupport.h"

#include "Annotations/DTools/GraphDToolFibiHorz.h"
#include "ObjectModel/EPUnits.h"
#include "ObjectModel/GraphAxisScale.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

using namespace DToolTest;

namespace {

// The test pane's linear X axis over dates 46000 .. 46100 (device x = 50 + 5 (x - 46000)),
// shifting by whole weeks as a weekly time axis does.
class WeeklyAxis : public LinearAxis
{
public:
    WeeklyAxis() : LinearAxis(QStringLiteral("Period"), false, 46000.0) {}
    // The one point where the weekly axis differs from the linear one: mapping to pixels stays
    // linear, only the shift counts in weeks.
    double WorldValueShift(double value, double shift) override { return GraphAxisPeriod_Shift(EPUnits_Week, value, shift); }
};

// Passes false to the base pane and then makes and attaches both axes itself, X in slot 0 and Y in
// slot 1.
struct WeeklyPane : Pane
{
    WeeklyPane() : Pane(0.0, DovraField(QStringLiteral("Chart")), false)
    {
        x = new WeeklyAxis;
        y = new LinearAxis(QStringLiteral("Price"), true, 0.0);
        form->AttachAxis(x, 0);
        form->AttachAxis(y, 1);
    }
};

GraphDToolFibiHorz* PlaceZones(Pane& pane, double anchor)
{
    auto* z = pane.Create<GraphDToolFibiHorz>("FibiHorz");
    z->SetAnchor(anchor);
    return pane.Attach(z);
}

} // namespace

TEST(DToolFibiHorz, ZonesFallOneTwoThreeFiveWeeksOnInsideTheViewOnly)
{
    // Worked by hand: 1, 2, 3, 5, 8, 13, 21 weeks = 7, 14, 21, 35, 56, 91, 147 days; the view
    // is 46000 .. 46100.
    struct Row
    {
        const char* name;
        double anchor;
        std::vector<double> zones;
    };
    // From 45990 the first zone, 45997, lies left of the view and is skipped, but the later ones
    // from 46004 on are kept, so the search must not end at the first zone outside. From 46010 the
    // sixth zone, 46101, is just past the end. Zones run only forwards, so an anchor right of the
    // view has none.
    const Row rows[] = {
        {"anchor inside", 46010, {46017, 46024, 46031, 46045, 46066}},
        {"anchor left of the view", 45990, {46004, 46011, 46025, 46046, 46081}},
        {"anchor right of the view", 46120, {}},
    };
    for (const Row& r : rows) {
        WeeklyPane pane;
        auto* z = PlaceZones(pane, r.anchor);
        EXPECT_EQ(z->Zones(), r.zones) << r.name;
    }
}

TEST(DToolFibiHorz, ZoneLinesInTheFibPenOverThePlotHeightAnchorInTheDrawPen)
{
    WeeklyPane pane;
    auto* z = PlaceZones(pane, 46010);   // device x 100
    z->UpdateGridProp(QStringLiteral("PenFibs"), PenOf(0x00FF00, 1));
    const QImage image = pane.Paint();
    EXPECT_GT(CountColour(image, kRed, QRect(99, 50, 3, 400)), 390) << "the anchor line";
    // The zones 46017, 46024, 46031, 46045 and 46066. The probe is 3 px wide and 400 high, so over
    // 390 green pixels means an unbroken line from top to bottom of the plot.
    for (int zx : {135, 170, 205, 275, 380})   // 50 + 5 (zone - 46000)
        EXPECT_GT(CountColour(image, kGreen, QRect(zx - 1, 50, 3, 400)), 390) << zx;
    EXPECT_EQ(CountColour(image, kGreen, QRect(105, 0, 25, 500)), 0) << "nothing between";
    EXPECT_EQ(CountColour(image, kGreen, QRect(0, 451, 600, 49)), 0) << "clipped to the plot";
    // Centred on the anchor line at x 100 and on row 250, midway between plot rows 50 and 450. The
    // line itself is red there already, hence the comparison with the unfocused picture.
    const QRect handle(92, 242, 17, 17);
    z->FocusEoD(1);
    EXPECT_GT(CountColour(pane.Paint(), kRed, handle), CountColour(image, kRed, handle) + 10) << "handle at half height";
}

TEST(DToolFibiHorz, TheAnchorLineIsHitWithinFivePixelsAndFollowsTheMouse)
{
    WeeklyPane pane;
    auto* z = PlaceZones(pane, 46010);
    struct Row
    {
        const char* name;
        QPoint point;
        int hit;
    };
    const Row rows[] = {{"on the line", {100, 300}, 1}, {"5 px right", {105, 300}, 1}, {"6 px left", {94, 300}, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(z->ContextHitTest(0, r.point, 1), r.hit) << r.name;
        EXPECT_EQ(z->EditHitTest(0, r.point), r.hit) << r.name;
    }
    // Still 3 after the miss in the last row, since a miss leaves the mode of the earlier hit.
    EXPECT_EQ(z->DragMode(), 3);
    QImage image = Dovraui_CreateImage(600, 500);
    QPainter g(&image);
    z->DoItemEdit(1);
    z->DoDraw_Save(g, nullptr);
    z->DoMouseMove(g, QPoint(300, 200));
    // (300 - 50) / 5 = 50 days in. The anchor goes right under the mouse; keeping the offset from
    // the last hit at x 105 would have given 46049.
    EXPECT_DOUBLE_EQ(z->Anchor(), 46050.0);
    g.end();
}

TEST(DToolFibiHorz, ANewToolFollowsTheMouseAtOnce)
{
    WeeklyPane pane;
    auto* z = pane.Create<GraphDToolFibiHorz>("FibiHorz");
    EXPECT_FALSE(z->IsPlaced());
    EXPECT_TRUE(z->Zones().empty());
    QImage image = Dovraui_CreateImage(600, 500);
    QPainter g(&image);
    z->FocusEoD(1);
    z->DoDraw_Save(g, nullptr);
    z->DoMouseMove(g, QPoint(150, 200));
    g.end();
    // The first move needs no press and no earlier layout: x 150 is (150 - 50) / 5 = 20 days into
    // the view, and taking it marks the tool as placed.
    EXPECT_DOUBLE_EQ(z->Anchor(), 46020.0);
    EXPECT_TRUE(z->IsPlaced());
    z->Release();
}

// The anchor is accepted only as a block of exactly 8 bytes. A number of the right value and a
// block of 16 bytes both throw and leave the anchor at 46010.
TEST(DToolFibiHorz, TheAnchorIsAnEightByteRecord)
{
    WeeklyPane pane;
    auto* z = PlaceZones(pane, 46010);
    EXPECT_THROW(z->UpdateGridProp(QStringLiteral("FibiHorz"), DovraData(46020.0)), Qelpevent) << "a double, not a block";
    EXPECT_THROW(z->UpdateGridProp(QStringLiteral("FibiHorz"), DovraData(QByteArray(16, 0), DovraType_Blob)), Qelpevent);
    EXPECT_DOUBLE_EQ(z->Anchor(), 46010.0);
    const double x = 46030.0;
    z->UpdateGridProp(QStringLiteral("FibiHorz"), DovraData(&x, 8, DovraType_Blob));
    EXPECT_DOUBLE_EQ(z->Anchor(), 46030.0);
    EXPECT_EQ(z->FibPen().lopnWidth.x, 2);
    EXPECT_EQ(z->FibPen().lopnColor, COLORREF(0x808080));
}

// Zero is an ordinary anchor, not a sign of an unplaced tool. It falls on device x 50, the left
// edge of the plot, where the line must still be drawn and hit.
TEST(DToolFibiHorz, AnAnchorAtZeroIsPlacedAndDraws)
{
    // The test pane's X axis shifts by plain counts: zones 1, 2, 3, 5 ... 89 of the
    // sequence fall inside the view 0 .. 100, 144 does not.
    Pane pane;
    auto* z = PlaceZones(pane, 0.0);
    const std::vector<double> expected{1, 2, 3, 5, 8, 13, 21, 34, 55, 89};
    EXPECT_EQ(z->Zones(), expected);
    EXPECT_EQ(z->ContextHitTest(0, QPoint(50, 300), 1), 1);
    EXPECT_GT(CountColour(pane.Paint(), kRed, QRect(49, 50, 3, 400)), 390);
}
