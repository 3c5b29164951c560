#pragma once
// The price pane of the overlay series' tests: the root of a chart tree (the node the
// overlays' settings go under), a form on two linear test axes ("Period" from day kMon
// at x 20, "Price" from value 0 at y 290) whose shown limits can be set, overlays
// attached as the chart attaches them (overlay flag, settings under the chart node, fed
// by the test, on "Period"/"Price" and the test axes, the shown unit, calculated) and
// painted into a white 400 x 300 image. The overlays' axes are released at the end.
#include "DSeriesTestSupport.h"

#include "ObjectModel/GraphForm.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace DSeriesTest {

// A test axis whose shown limits can be set.
class ScaledAxis : public LinearTestAxis
{
public:
    using LinearTestAxis::LinearTestAxis;
    void SetShown(double lo, double hi)
    {
        m_scaledLimitMin = lo;
        m_scaledLimitMax = hi;
    }
};

class OverlayPricePane : public ::testing::Test
{
public:
    // Pixels a day along X and a price unit along Y.
    OverlayPricePane(double xPixels, double yPixels)
        : x(QStringLiteral("Period"), kMon, 20, xPixels), y(QStringLiteral("Price"), 0, 290, yPixels)
    {
    }
    void SetUp() override
    {
        const RECT r{0, 0, 400, 300};
        form = new GraphForm(QStringLiteral("Price"), &r);
        form->CreateGridProps(nullptr, chart);
        form->SetPUnits(5);
        x.Place(0, 300, 400);
        y.Place(0, 300, 300);
    }
    void TearDown() override
    {
        for (GraphDSeries* s : overlays) {
            s->SetMapAxisX(nullptr);
            s->SetMapAxisY(nullptr);
        }
        form->DetachAll();
        form->Release();
    }

    template <class S>
    S* AttachFed(S* s, const std::function<void(GraphDSeries&)>& feed, int unit = 5)
    {
        s->SetasOverlay(1);
        s->CreateGridProps(form, chart);
        feed(*s);
        form->AttachDSeries(s, QStringLiteral("Period"), QStringLiteral("Price"));
        s->Release();
        s->SetMapAxisX(&x);
        s->SetMapAxisY(&y);
        s->SetPUnits(unit);
        s->RecalcDSet(GRM_DSet, 1);
        overlays.push_back(s);
        return s;
    }
    static QImage Paint(GraphDSeries& s)
    {
        QImage image(400, 300, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter g(&image);
        s.DoDraw(g);
        return image;
    }

    DovraField chart{QStringLiteral("Chart")};
    GraphForm* form = nullptr;
    ScaledAxis x;
    ScaledAxis y;
    std::vector<GraphDSeries*> overlays;
};

}   // namespace DSeriesTest
