// A price pane's axes laid out by the pane and rendered headless: the margins the
// pane negotiates are the ones the axes ask for, labels stay inside their margins
// and nothing but grid lines reaches the plot area.
#include "AxisTestSupport.h"
#include "GraphAxisLog10.h"
#include "GraphAxisPeriod.h"
#include "GraphForm.h"

#include <gtest/gtest.h>


namespace AxisRenderTest_detail {

double Day(int y, int m, int d) { return DATE2Normalised(COleDateTime(y, m, d, 0, 0, 0).m_dt); }

// Counts dark (text) pixels in the rectangle.
int Ink(const QImage& image, const QRect& r)
{
    int n = 0;
    const QRect area = r.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y).lightness() < 128;
    return n;
}

} // namespace AxisRenderTest_detail

TEST(AxisRender, PricePaneAxes)
{
    using AxisRenderTest_detail::Day;
    using AxisRenderTest_detail::Ink;
    AxisTest::Root root;
    const RECT rect{0, 0, 640, 400};
    GraphForm* form = new GraphForm(QStringLiteral("Price"), &rect);
    form->CreateGridProps(root.object, root.tree);

    // As the price chart builds them: log10 "Price" on the left with labels always,
    // primary grid and secondary internal tics, two decimals at least; the period
    // axis below in days; plain "Top" and "Right" axes.
    auto* price = new GraphAxisLog10(QStringLiteral("Price"));
    price->SetTitle(QStringLiteral("Price"));
    price->SetStyle(GAS_LabelsAlways, 0);
    price->SetAnnotations(0x201, 0);
    price->NSDigitsMin() = 2;
    auto* period = new GraphAxisPeriod(QStringLiteral("Period"), 7);
    form->AttachAxis(period, GraphSide_Bottom);
    form->AttachAxis(price, GraphSide_Left);
    form->AttachAxis(new GraphAxis(QStringLiteral("Top")), GraphSide_Top);
    form->AttachAxis(new GraphAxis(QStringLiteral("Right")), GraphSide_Right);
    period->SetPUnits(EPUnits_Day);
    period->SetScale(0, Day(2021, 1, 4), Day(2021, 6, 30));
    price->SetScale(0, 82.5, 131.25);

    form->RecalcLayout(0);
    const SFormGeometry& m = form->GetCalcGeometry();
    EXPECT_EQ(m.left, price->GetMarginDepth());
    EXPECT_EQ(m.bottom, period->GetMarginDepth());
    EXPECT_EQ(m.top, 0);
    EXPECT_EQ(m.right, 0);
    EXPECT_GT(m.left, 0);
    EXPECT_GT(m.bottom, 0);
    const RECT client = form->GetClientRectGraph();
    EXPECT_EQ(client.left, m.left);
    EXPECT_EQ(client.bottom, 400 - m.bottom);
    EXPECT_EQ(price->GetLength(), client.Height());
    EXPECT_EQ(period->GetLength(), client.Width());
    // The price scale: 48.75 over the usable height, rounded out to whole steps.
    EXPECT_LE(price->ScaledLimitMin(), 82.5);
    EXPECT_GE(price->ScaledLimitMax(), 131.25);
    EXPECT_GT(price->GetScaleStep(), 0.0);

    QImage image = Dovraui_CreateImage(640, 400);
    QPainter g(&image);
    price->DoDraw(g);
    const auto priceLabels = GraphAxis::LastFlushedLabels();
    period->DoDraw(g);
    const auto periodLabels = GraphAxis::LastFlushedLabels();
    g.end();

    ASSERT_GE(priceLabels.size(), 3u);
    for (const SAxisLabel& l : priceLabels) {
        EXPECT_GE(l.rect.left, 0) << qPrintable(l.text);
        EXPECT_LE(l.rect.right, client.left) << qPrintable(l.text);
    }
    ASSERT_GE(periodLabels.size(), 3u);
    for (const SAxisLabel& l : periodLabels) {
        EXPECT_GE(l.rect.top, client.bottom) << qPrintable(l.text);
        EXPECT_LE(l.rect.bottom, 400) << qPrintable(l.text);
        EXPECT_GE(l.rect.left, client.left - l.rect.Width()) << qPrintable(l.text);
    }
    // Text only in the margins; the plot area gets light grid lines at most.
    EXPECT_GT(Ink(image, QRect(0, 0, client.left - 1, 400)), 50);
    EXPECT_GT(Ink(image, QRect(client.left, client.bottom + 1, 640, 400)), 50);
    EXPECT_EQ(Ink(image, QRect(client.left + 1, 0, client.Width() - 2, client.Height() - 1)), 0);

    form->Release();
}
