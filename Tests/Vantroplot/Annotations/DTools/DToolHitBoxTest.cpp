// The early rejection of hit tests: a tool's device box never turns away a point one of
// its hit tests takes, and is made anew after a scroll, a zoom, an edit and a drag.
#include "DToolKindsTestSupport.h"

#include "ObjectModel/GDIpHelpers.h"

#include <gtest/gtest.h>

using namespace DToolTest;

namespace {

// Every point of the pane (and its margins) where one of the tool's hit tests answers 1
// must pass MayHit.
void ExpectBoxCoversEveryHit(GraphDTool* tool, const char* name)
{
    int hits = 0;
    for (int y = -20; y <= 520; y += 2)
        for (int x = -20; x <= 620; x += 2) {
            const QPoint p(x, y);
            const bool hit = tool->EditHitTest(0, p) || tool->ContextHitTest(0, p, 1) || tool->ContextHitTest(0, p, 2);
            if (!hit)
                continue;
            ++hits;
            ASSERT_TRUE(tool->MayHit(p)) << name << " at " << x << ", " << y;
        }
    EXPECT_GT(hits, 0) << name << ": the scan must cross the tool";
}

// An X axis of the base mapping whose scroll and zoom the test sets: device x =
// 50 + (x - min) / unitsPerPixel.
class ScrollAxis : public GraphAxis
{
public:
    ScrollAxis() : GraphAxis(QStringLiteral("Period"))
    {
        m_type = 1;
        m_origin.x = 50;
        m_origin.y = 450;
        m_length = 500;
        m_cos = 1.0;
        m_sin = 0.0;
        Set(0.0, 0.2);
    }
    void Set(double min, double unitsPerPixel)
    {
        m_scaledLimitMin = min;
        m_unitsPerPixel = unitsPerPixel;
        ViewLimitMin() = min;
        ViewLimitMax() = min + 500 * unitsPerPixel;
    }
    void SetSize(int, int, int, int, int) override {}
    unsigned RecalcLayout(unsigned) override { return 0; }
    void DoDraw(QPainter&) override {}
};

} // namespace

TEST(DToolHitBox, NoKindTurnsAwayAPointItsHitTestsTake)
{
    for (const KindCase& c : KindCases()) {
        Pane pane;
        GraphDTool* tool = PlaceCase(pane, c);
        ASSERT_NE(tool, nullptr) << c.name;
        pane.Paint();   // records the label and address boxes the hit tests use
        ExpectBoxCoversEveryHit(tool, c.name);
        // A far corner is turned away by every kind but the time zones' full-height line.
        if (c.code != DToolItem_FibiHorz)
            EXPECT_FALSE(tool->MayHit(QPoint(590, 490))) << c.name;
    }
}

TEST(DToolHitBox, NearLineReachCoversEveryPointTheTestTakes)
{
    // Vertical, horizontal, steep, shallow, a single pixel, and ends far apart.
    const int lines[][4] = {{100, 50, 100, 150}, {40, 80, 160, 80}, {90, 20, 110, 180}, {20, 90, 180, 110},
                            {100, 100, 100, 100}, {-400, -300, 500, 400}};
    for (const auto& l : lines) {
        DToolGeometry::SHitBox box;
        box.AddNearLine(l[0], l[1], l[2], l[3]);
        int near = 0;
        for (int y = -10; y <= 210; ++y)
            for (int x = -10; x <= 210; ++x)
                if (CPoint_IsNearLine(QPoint(x, y), l[0], l[1], l[2], l[3])) {
                    ++near;
                    ASSERT_TRUE(box.Contains(QPoint(x, y))) << l[0] << "," << l[1] << " - " << l[2] << "," << l[3]
                                                           << " at " << x << ", " << y;
                }
        EXPECT_GT(near, 0);
    }
    DToolGeometry::SHitBox vertical;
    vertical.AddNearLine(100, 0, 100, 1);
    EXPECT_TRUE(vertical.Contains(QPoint(105, -100000))) << "the line through the ends runs every row";
    EXPECT_FALSE(vertical.Contains(QPoint(106, 0)));
}

TEST(DToolHitBox, ScrollZoomEditAndDragMakeTheBoxAnew)
{
    Pane pane(0.0, DovraField(QStringLiteral("Chart")), false);
    auto* x = new ScrollAxis;
    pane.y = new LinearAxis(QStringLiteral("Price"), true, 0.0);
    pane.form->AttachAxis(x, 0);
    pane.form->AttachAxis(pane.y, 1);
    auto* line = pane.Attach(pane.Create<GraphDToolLine>("TLine"));
    // Ends at x 20 and 60 (device 150 and 350), y 20 and 70 (device 370 and 170).
    line->SetAnchor(0, 20.0, 20.0);
    line->SetAnchor(1, 60.0, 70.0);
    const QPoint end(350, 170), elsewhere(450, 170);
    ASSERT_EQ(pane.set->SelectItem(0, end, 0), line);
    ASSERT_EQ(pane.set->SelectItem(0, elsewhere, 0), nullptr);

    // Scrolled 20 units left: the end moves right by 100 px.
    x->Set(-20.0, 0.2);
    EXPECT_EQ(pane.set->SelectItem(0, elsewhere, 0), line) << "scroll";
    EXPECT_EQ(pane.set->SelectItem(0, end, 0), nullptr) << "scroll";

    // Zoomed in twice from the start: the end at 50 + 60 / 0.1 = 650.
    x->Set(0.0, 0.1);
    EXPECT_EQ(pane.set->SelectItem(0, QPoint(650, 170), 0), line) << "zoom";
    EXPECT_EQ(pane.set->SelectItem(0, end, 0), nullptr) << "zoom";
    x->Set(0.0, 0.2);
    EXPECT_EQ(pane.set->SelectItem(0, end, 0), line) << "back";

    // An edit of the stored value moves the end to x 80 (device 450).
    line->SetAnchor(1, 80.0, 70.0);
    EXPECT_EQ(pane.set->SelectItem(0, elsewhere, 0), line) << "edit";
    EXPECT_EQ(pane.set->SelectItem(0, end, 0), nullptr) << "edit";

    // A drag of that end to device (250, 90).
    QImage image = Dovraui_CreateImage(600, 500);
    QPainter g(&image);
    line->DoItemEdit(1);
    ASSERT_EQ(line->EditHitTest(0, elsewhere), 1);
    line->DoMouseMove(g, QPoint(250, 90));
    line->DoItemEdit(0);
    g.end();
    EXPECT_EQ(pane.set->SelectItem(0, QPoint(250, 90), 0), line) << "drag";
    EXPECT_EQ(pane.set->SelectItem(0, elsewhere, 0), nullptr) << "drag";
    EXPECT_EQ(pane.set->SelectItem(0, QPoint(150, 370), 0), line) << "the other end stays";
}
