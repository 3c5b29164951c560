// The pane's backdrop (background, grid lines, axis marks and labels) is kept from one
// paint to the next: a repaint with nothing changed writes back the pixels it drew, and
// after every change that alters the backdrop (resize, scroll, zoom, the price axis'
// limits, a grid setting, a colour, the device pixel ratio) the chart shows exactly
// what a paint without the kept pixels shows.
//
// Tolerance: none. The kept pixels are written back over the same pixels they were
// drawn over (no layer is composed), so grid lines, antialiased text and the
// translucent background must match bit for bit.
#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiDC.h"
#include "DovrauiRecords.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>

namespace PaneBackdropTest {

constexpr double kFirstDay = 45292.0;   // Monday 1 January 2024
constexpr int kWidth = 900, kHeight = 600;

struct Chart
{
    Chart()
    {
        bars = GraphHarness::MakeWalk(kFirstDay, 600);
        view.LatchBars(GraphHarness::MakeBars(bars));
        chart = PriceChart_Add(view, QStringLiteral("Price"));
        form = view.Stack().FindGraphForm_(QStringLiteral("Price"));
        QImage first = NewImage();
        view.PaintInto(first);
        chart->SetAutoZoom(false);
        chart->SetZoomPeriod(bars[100].date, bars[400].date);
    }
    QImage NewImage() const
    {
        QImage image = Dovraui_CreateImage(kWidth, kHeight, Qt::white);
        image.setDevicePixelRatio(dpr);
        return image;
    }
    // The whole stack as the chart view paints it.
    QImage Whole()
    {
        QImage image = NewImage();
        view.PaintInto(image);
        return image;
    }
    GraphAxis* Axis(const char* tag) const { return form->SelectAxis(QString::fromLatin1(tag)); }

    GraphHarness view{kWidth, kHeight};
    std::vector<SHarnessBar> bars;
    ChartCtrl* chart = nullptr;
    GraphForm* form = nullptr;
    double dpr = 1.0;
};

DovraField Pen(const char* name, COLORREF colour)
{
    return DovraField(QString::fromLatin1(name), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, colour)));
}

struct Change
{
    const char* name;
    std::function<void(Chart&)> apply;
};

void PrintTo(const Change& c, std::ostream* os)
{
    *os << c.name;
}

const Change kChanges[] = {
    {"Resize", [](Chart& c) { c.view.Resize(kWidth - 80, kHeight - 40); }},
    {"Scroll", [](Chart& c) { c.chart->SetZoomPeriod(c.bars[130].date, c.bars[430].date); }},
    {"Zoom", [](Chart& c) { c.chart->SetZoomPeriod(c.bars[150].date, c.bars[300].date); }},
    {"PriceAxisLimits",
     [](Chart& c) {
         GraphAxis* price = c.Axis("Price");
         const double low = price->GetViewLimitMin(), high = price->GetViewLimitMax();
         price->SetViewLimitMax(high + (high - low));
         price->SetRecalcMask(GRM_Scale, 0);
     }},
    {"PriceGridTurnedToTics", [](Chart& c) { c.Axis("Price")->SetAnnotations(0x100, 0x1); }},
    {"PeriodGridPenColour", [](Chart& c) { c.Axis("Period")->UpdateGridProps(Pen("PenAnno1", 0x0000FF), 0); }},
    {"BackgroundColour",
     [](Chart& c) {
         c.form->UpdateGridProps(DovraField(QStringLiteral("IBGBrush"),
                                            DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, 0x00C0FF, 0, 80, 1))),
                                 0);
     }},
    {"DevicePixelRatio", [](Chart& c) { c.dpr = 2.0; }},
};

class PaneBackdrop : public ::testing::TestWithParam<Change>
{
};

TEST_P(PaneBackdrop, ChartAfterTheChangeIsWhatAFreshPaintDraws)
{
    Chart c;
    const QImage before = c.Whole();
    ASSERT_EQ(c.Whole(), before);   // the second paint of the same view keeps its pixels
    const int reuses = c.form->BackdropReuses();
    ASSERT_EQ(c.Whole(), before);
    ASSERT_EQ(c.form->BackdropReuses(), reuses + 1) << "a repaint with nothing changed draws no backdrop";

    GetParam().apply(c);
    const QImage kept = c.Whole();
    c.form->ForgetBackdrop();
    const QImage fresh = c.Whole();
    EXPECT_NE(fresh.size() == before.size() ? fresh : QImage(), before) << "the change alters the chart";
    EXPECT_EQ(kept, fresh);
    // And again, now that the new view's pixels may be kept.
    c.Whole();
    EXPECT_EQ(c.Whole(), fresh);
}

INSTANTIATE_TEST_SUITE_P(Changes, PaneBackdrop, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

// Pixels beneath that differ from those the backdrop was drawn over are drawn over
// again, not covered by the kept ones.
TEST(PaneBackdropBeneath, OtherPixelsBeneathAreDrawnOver)
{
    Chart c;
    c.Whole();
    c.Whole();
    QImage grey = Dovraui_CreateImage(kWidth, kHeight, QColor(200, 200, 200));
    c.view.PaintInto(grey);
    c.form->ForgetBackdrop();
    QImage fresh = Dovraui_CreateImage(kWidth, kHeight, QColor(200, 200, 200));
    c.view.PaintInto(fresh);
    EXPECT_EQ(grey, fresh);
    EXPECT_NE(grey, c.Whole());
}

// The axes are left as drawing them leaves them (hit rectangles, last label), so what
// reads them after a paint sees the same whether the backdrop was drawn or kept.
TEST(PaneBackdropAxes, AxisStateAfterAKeptPaintIsTheDrawnOne)
{
    Chart c;
    c.Whole();
    c.Whole();
    struct Seen
    {
        RECT hit, label;
        int level;
    };
    auto seen = [&](const char* tag) {
        GraphAxis* a = c.Axis(tag);
        return Seen{a->GetObjectRect(), a->GetLastLabelRect(), a->GetLastLabelLevel()};
    };
    const Seen price = seen("Price"), period = seen("Period");
    // Something else writes the axes' last label in between (the point-and-figure
    // series labels through its axes as it paints).
    c.Axis("Price")->RestorePaintState(SAxisPaintState{RECT{1, 2, 3, 4}, RECT{5, 6, 7, 8}, 9});
    const int reuses = c.form->BackdropReuses();
    c.Whole();
    ASSERT_EQ(c.form->BackdropReuses(), reuses + 1);
    for (auto [tag, drawn] : {std::pair{"Price", price}, std::pair{"Period", period}}) {
        SCOPED_TRACE(tag);
        const Seen now = seen(tag);
        EXPECT_EQ(now.hit, drawn.hit);
        EXPECT_EQ(now.label, drawn.label);
        EXPECT_EQ(now.level, drawn.level);
    }
}

}   // namespace PaneBackdropTest
