// A price pane's axes laid out by the pane and rendered headless: the margins the
// pane negotiates are the ones the axes ask for, labels stay inside their margins
// and nothing but grid lines reaches the plot area.
#include "AxisTestSupport.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxisLinear.h"
#include "ObjectModel/GraphAxisLog10.h"
#include "ObjectModel/GraphAxisPeriod.h"
#include "ObjectModel/GraphForm.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>
#include <string>
#include <vector>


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

QImage White(int w, int h)
{
    QImage image = Dovraui_CreateImage(w, h);
    image.fill(Qt::white);
    return image;
}

// Position of the first pixel that differs, or an empty string.
std::string FirstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return std::to_string(x) + "," + std::to_string(y);
    return {};
}

struct PainterSetup
{
    const char* name;
    QPoint shift;
    bool antialias;
    qreal opacity;
    Qt::PenStyle style;
    qreal width;
    int alpha;
    qreal pixelRatio = 1.0;
};

void Prepare(QPainter& g, const PainterSetup& s)
{
    g.translate(s.shift);
    g.setRenderHint(QPainter::Antialiasing, s.antialias);
    g.setOpacity(s.opacity);
}

QPen PenOf(const PainterSetup& s)
{
    QPen pen = GDIp_Pen(0xFF000000u, s.width);
    pen.setColor(QColor(0x30, 0x60, 0x90, s.alpha));
    pen.setStyle(s.style);
    return pen;
}

} // namespace AxisRenderTest_detail

class AxisRenderLines : public ::testing::TestWithParam<AxisRenderTest_detail::PainterSetup> {};

// Grid lines and tics cover exactly the pixels the painter's own lines would, for
// every pen and painter state.
TEST_P(AxisRenderLines, GridLinesAndTicsMatchPainterLines)
{
    using namespace AxisRenderTest_detail;
    const PainterSetup& setup = GetParam();
    const QPen pen = PenOf(setup);
    // Bottom axis from x 20 at y 150, 200 px for 0..100: 2 px a unit.
    AxisTest::AxisPtr<GraphAxisLinear> bottom(new GraphAxisLinear(QStringLiteral("Bottom")));
    bottom->SetScale(0, 0.0, 100.0);
    bottom->SetSize(0, 20, 150, 200, 30);
    bottom->SetGridWidth(60);
    ASSERT_DOUBLE_EQ(bottom->ScaledLimitMin(), 0.0);
    ASSERT_DOUBLE_EQ(bottom->ScaledLimitMax(), 100.0);
    AxisTest::AxisPtr<GraphAxisLinear> left(new GraphAxisLinear(QStringLiteral("Left")));
    left->SetScale(0, 0.0, 100.0);
    left->SetSize(1, 40, 260, 200, 30);
    left->SetGridWidth(150);

    QImage drawn = White(300, 300);
    drawn.setDevicePixelRatio(setup.pixelRatio);
    {
        QPainter g(&drawn);
        Prepare(g, setup);
        for (double v : {12.5, 50.0, 75.0}) {
            bottom->DrawGridLine(g, v, pen);
            bottom->DoAnnotation(g, v, 3, 5, pen);
            left->DrawGridLine(g, v, pen);
            left->DoAnnotation(g, v, 4, 0, pen);
        }
    }
    QImage expected = White(300, 300);
    expected.setDevicePixelRatio(setup.pixelRatio);
    {
        QPainter g(&expected);
        Prepare(g, setup);
        g.setPen(pen);
        // Bottom: values 12.5, 50 and 75 at x 45, 120 and 170; grid 60 px up, tics
        // from 3 px below to 5 px above the axis.
        for (int x : {45, 120, 170}) {
            g.drawLine(QPoint(x, 150), QPoint(x, 90));
            g.drawLine(QPoint(x, 153), QPoint(x, 145));
        }
        for (double v : {12.5, 50.0, 75.0}) {
            const double a = left->Scale2axis(left->Transform(v));
            const int y = left->AxisPos2devY(a, 0);
            g.drawLine(QPoint(40, y), QPoint(190, y));
            g.drawLine(QPoint(36, y), QPoint(40, y));
        }
    }
    EXPECT_EQ(FirstDifference(drawn, expected), "");

    if (setup.shift.isNull() && !setup.antialias && setup.opacity == 1.0 && setup.style == Qt::SolidLine
        && setup.alpha == 255 && setup.width <= 1.0 && setup.pixelRatio == 1.0) {
        // The grid line at 50 covers x 120 from y 90 to 149 (an aliased one-pixel line
        // leaves out its lower end); its tic covers y 145 to 152.
        const QColor ink(0x30, 0x60, 0x90);
        const QColor white(Qt::white);
        EXPECT_EQ(drawn.pixelColor(120, 89), white);
        EXPECT_EQ(drawn.pixelColor(120, 90), ink);
        EXPECT_EQ(drawn.pixelColor(120, 149), ink);
        EXPECT_EQ(drawn.pixelColor(120, 152), ink);
        EXPECT_EQ(drawn.pixelColor(120, 153), white);
        EXPECT_EQ(drawn.pixelColor(119, 120), white);
        EXPECT_EQ(drawn.pixelColor(121, 120), white);
        // At 12.5: x 45.
        EXPECT_EQ(drawn.pixelColor(45, 100), ink);
        EXPECT_EQ(drawn.pixelColor(44, 100), white);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pens, AxisRenderLines,
    ::testing::Values(AxisRenderTest_detail::PainterSetup{"solid", {}, false, 1.0, Qt::SolidLine, 1.0, 255},
                      AxisRenderTest_detail::PainterSetup{"cosmetic", {}, false, 1.0, Qt::SolidLine, 0.0, 255},
                      AxisRenderTest_detail::PainterSetup{"shifted", {7, -5}, false, 1.0, Qt::SolidLine, 1.0, 255},
                      AxisRenderTest_detail::PainterSetup{"antialiased", {}, true, 1.0, Qt::SolidLine, 1.0, 255},
                      AxisRenderTest_detail::PainterSetup{"translucent", {}, false, 1.0, Qt::SolidLine, 1.0, 128},
                      AxisRenderTest_detail::PainterSetup{"faded", {}, false, 0.5, Qt::SolidLine, 1.0, 255},
                      AxisRenderTest_detail::PainterSetup{"dotted", {}, false, 1.0, Qt::DotLine, 1.0, 255},
                      AxisRenderTest_detail::PainterSetup{"wide", {}, false, 1.0, Qt::SolidLine, 3.0, 255},
                      AxisRenderTest_detail::PainterSetup{"double_density", {}, false, 1.0, Qt::SolidLine, 1.0, 255, 2.0},
                      AxisRenderTest_detail::PainterSetup{"double_density_cosmetic", {}, false, 1.0, Qt::SolidLine, 0.0, 255, 2.0}),
    [](const ::testing::TestParamInfo<AxisRenderTest_detail::PainterSetup>& info) {
        return std::string(info.param.name);
    });

struct LabelFlushCase
{
    const char* name;
    int side;
    unsigned style;   // set on the axis' style
};

class AxisRenderFlush : public ::testing::TestWithParam<LabelFlushCase> {};

// Queued labels come out as the string helpers draw them at the queued points.
TEST_P(AxisRenderFlush, LabelsDrawAsTheStringHelpers)
{
    using namespace AxisRenderTest_detail;
    const LabelFlushCase& c = GetParam();
    AxisTest::AxisPtr<GraphAxisLinear> axis(new GraphAxisLinear(QStringLiteral("Labels")));
    axis->SetStyle(c.style, GAS_LabelsLeft | GAS_LabelsCentre | GAS_LabelsRight | GAS_Portrait | GAS_Landscape);
    axis->SetScale(0, 0.0, 100.0);
    const bool vertical = c.side == 1 || c.side == 3;
    axis->SetSize(c.side, vertical ? (c.side == 1 ? 80 : 220) : 30, vertical ? 270 : (c.side == 0 ? 240 : 60), 220, 50);

    QImage drawn = White(320, 320);
    std::vector<SAxisLabel> labels;
    {
        QPainter g(&drawn);
        GraphAxis::DoLabelReset();
        const struct { double value; const char* text; int level; } queued[] = {
            {0.0, "0", 1}, {25.0, "25.00", 1}, {40.0, "Jan", 2}, {60.0, "Two\nlines", 1}, {95.0, "1000", 2}};
        for (const auto& q : queued)
            axis->DoLabel(g, q.value, QString::fromLatin1(q.text), q.level, false);
        labels = GraphAxis::LabelQueue();
        GraphAxis::DoLabelFlush(g);
    }
    ASSERT_GE(labels.size(), 3u);
    EXPECT_TRUE(GraphAxis::LabelQueue().empty());
    ASSERT_EQ(GraphAxis::LastFlushedLabels().size(), labels.size());

    QImage expected = White(320, 320);
    {
        QPainter g(&expected);
        for (const SAxisLabel& l : labels) {
            const QBrush brush(COLORREF_ToQColor(l.colour));
            if (l.horizontal)
                GDIp_DrawString(g, l.text, l.font, QPointF(l.x, l.y), brush, l.code);
            else
                GDIp_DrawStringPortrait(g, l.text, l.font, QPointF(l.x, l.y), brush, l.code);
        }
    }
    EXPECT_EQ(FirstDifference(drawn, expected), "");
    // Something was written.
    EXPECT_GT(Ink(drawn, drawn.rect()), 20);
}

INSTANTIATE_TEST_SUITE_P(
    Anchors, AxisRenderFlush,
    ::testing::Values(LabelFlushCase{"bottom_left", 0, GAS_LabelsLeft}, LabelFlushCase{"bottom_centre", 0, GAS_LabelsCentre},
                      LabelFlushCase{"top_right", 2, GAS_LabelsRight}, LabelFlushCase{"left", 1, GAS_LabelsLeft},
                      LabelFlushCase{"left_portrait", 1, GAS_Portrait | GAS_LabelsCentre},
                      LabelFlushCase{"right_portrait", 3, GAS_Portrait | GAS_LabelsRight},
                      LabelFlushCase{"bottom_portrait", 0, GAS_Portrait | GAS_LabelsLeft}),
    [](const ::testing::TestParamInfo<LabelFlushCase>& info) { return std::string(info.param.name); });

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

// Label boxes are as wide as the font measures their texts, however often a text
// comes back, shared, copied or changed in place.
TEST(AxisRender, LabelBoxesFollowTheirTexts)
{
    AxisTest::Canvas c(300, 200);
    AxisTest::AxisPtr<GraphAxisLinear> axis(new GraphAxisLinear(QStringLiteral("Widths")));
    axis->SetScale(0, 0.0, 100.0);
    axis->SetSize(0, 20, 150, 200, 30);
    const QFont font = GraphAxis::MakeFont(axis->GetFontLabel(1), false);
    const QFontMetricsF metrics(font, &c.image);
    auto widthOf = [&](const QString& text) {
        axis->DoLabel(c.painter, font, 50.0, text, 1, true);
        const RECT r = axis->GetLastLabelRect();
        return r.right - r.left;
    };
    const QString shared = QString::number(7);
    QString changing = QString::number(1);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(widthOf(shared), int(metrics.horizontalAdvance(QStringLiteral("7"))));
        EXPECT_EQ(widthOf(QString::number(1234)), int(metrics.horizontalAdvance(QStringLiteral("1234"))));
        EXPECT_EQ(widthOf(QStringLiteral("Mar")), int(metrics.horizontalAdvance(QStringLiteral("Mar"))));
        EXPECT_EQ(widthOf(changing), int(metrics.horizontalAdvance(changing)));
        changing[0] = QLatin1Char(round == 0 ? 'W' : 'i');
        EXPECT_EQ(widthOf(changing), int(metrics.horizontalAdvance(changing)));
    }
    // "W" and "i" differ, so a stale width would have shown.
    EXPECT_NE(int(metrics.horizontalAdvance(QStringLiteral("W"))), int(metrics.horizontalAdvance(QStringLiteral("i"))));
}
