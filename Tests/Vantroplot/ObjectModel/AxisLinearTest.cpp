// Linear and log10 value axes: the scale as the pane sizes them, drawing of marks
// and labels, the logarithmic mode with its own masks, and the lower limit at or
// below zero that has no logarithm.
#include "AxisTestSupport.h"
#include "ObjectModel/GraphAxisLinear.h"
#include "ObjectModel/GraphAxisLog10.h"

#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <set>


namespace AxisLinearTest_detail {

QColor Colour(COLORREF c) { return COLORREF_ToQColor(c); }

std::set<QString> Texts(int level)
{
    std::set<QString> out;
    for (const SAxisLabel& l : GraphAxis::LastFlushedLabels())
        if (level == 0 || l.level == level)
            out.insert(l.text);
    return out;
}

} // namespace AxisLinearTest_detail

TEST(AxisLinear, ScaleOnAVerticalAxis)
{
    // 0..100 on 300 px with 11-px labels: 5 px kept for the top label, u = 295,
    // 20.34 per 60 px -> step 20, minor 10, no decimals.
    AxisTest::AxisPtr<GraphAxisLinear> axis(new GraphAxisLinear(QStringLiteral("RSI")));
    axis->SetScale(0, 0.0, 100.0);
    axis->SetSize(1, 60, 400, 300, 40);
    EXPECT_DOUBLE_EQ(axis->GetScaleStep(), 20.0);
    EXPECT_DOUBLE_EQ(axis->GetMinorStep(), 10.0);
    EXPECT_EQ(axis->GetDigits(), 0);
    EXPECT_DOUBLE_EQ(axis->ScaledLimitMin(), 0.0);
    EXPECT_DOUBLE_EQ(axis->ScaledLimitMax(), 100.0);
    EXPECT_DOUBLE_EQ(axis->GetUnitsPerPixel(), 100.0 / 295.0);
    EXPECT_DOUBLE_EQ(axis->GetLimitMin(), 0.0);
    EXPECT_DOUBLE_EQ(axis->GetLimitMax(), 100.0);
    EXPECT_EQ(axis->GetRecalcMask() & GRM_Scale, 0u);
    // 50 lies 147.5 px up: 400 - floor(147.5 + 0.4).
    EXPECT_EQ(axis->World2devY(50.0, 0), 253);
    EXPECT_EQ(axis->Axis2devY(50.0, 0), 253);
    EXPECT_EQ(axis->Axis2devX(50.0, -10), 50);
    EXPECT_NEAR(axis->Device2worldY(253), 147.0 * 100.0 / 295.0, 1e-9);

    // 13..87: 15.05 per 60 px -> step 10, limits rounded out to 10 and 90.
    axis->SetScale(0, 13.0, 87.0);
    EXPECT_DOUBLE_EQ(axis->GetScaleStep(), 10.0);
    EXPECT_DOUBLE_EQ(axis->ScaledLimitMin(), 10.0);
    EXPECT_DOUBLE_EQ(axis->ScaledLimitMax(), 90.0);
}

TEST(AxisLinear, PercentEffectiveShortensTheScale)
{
    // Half of 500 horizontal px: 24 per 60 px -> (2, 2, 0), step 20, 0.4 per pixel.
    AxisTest::AxisPtr<GraphAxisLinear> axis(new GraphAxisLinear(QStringLiteral("X")));
    EXPECT_EQ(axis->SetPercentEffective(50), 50u);
    axis->SetScale(0, 0.0, 100.0);
    axis->SetSize(0, 0, 300, 500, 30);
    EXPECT_EQ(axis->GetLengthEffective(), 250);
    EXPECT_DOUBLE_EQ(axis->GetScaleStep(), 20.0);
    EXPECT_DOUBLE_EQ(axis->GetUnitsPerPixel(), 0.4);
}

TEST(AxisLinear, NoScaleWithoutLimitsOrLength)
{
    AxisTest::AxisPtr<GraphAxisLinear> axis(new GraphAxisLinear(QStringLiteral("X")));
    axis->SetSize(1, 60, 400, 300, 40);
    EXPECT_EQ(axis->GetScaleStep(), 0.0);
    EXPECT_EQ(axis->ScaledLimitMin(), -DBL_MAX);
    // Drawing then gives the base line only.
    AxisTest::Canvas c(200, 450);
    axis->DoDraw(c.painter);
    EXPECT_TRUE(GraphAxis::LastFlushedLabels().empty());
}

TEST(AxisLinear, DrawsGridAndLabelsWithinTheMargin)
{
    using namespace AxisLinearTest_detail;
    AxisTest::Canvas c(400, 450);
    AxisTest::AxisPtr<GraphAxisLinear> axis(new GraphAxisLinear(QStringLiteral("RSI")));
    axis->SetAnnotations(0x1, 0xFFFFFFFF);   // primary grid only
    axis->SetScale(0, 0.0, 100.0);
    axis->SetSize(1, 60, 400, 300, 60);
    axis->SetGridWidth(200);
    axis->DoDraw(c.painter);
    c.painter.end();

    EXPECT_EQ(Texts(1), (std::set<QString>{"0", "20", "40", "60", "80", "100"}));
    for (const SAxisLabel& l : GraphAxis::LastFlushedLabels()) {
        // Right edge 2 px left of the axis (label gap), inside the 60-px margin.
        EXPECT_EQ(l.rect.right, 58) << qPrintable(l.text);
        EXPECT_GE(l.rect.left, 0) << qPrintable(l.text);
    }
    const QColor grid = Colour(0xE6E3E3);
    // 40 and 100 lie at y 282 and 105; 0 sits on the end of the axis and gets no line.
    EXPECT_EQ(c.image.pixelColor(160, 282), grid);
    EXPECT_EQ(c.image.pixelColor(160, 105), grid);
    EXPECT_EQ(c.image.pixelColor(160, 399), QColor(Qt::white));
    EXPECT_EQ(c.image.pixelColor(160, 300), QColor(Qt::white));
    // Nothing is written into the plot area.
    int dark = 0;
    for (int y = 0; y < 450; ++y)
        for (int x = 62; x < 400; ++x)
            dark += c.image.pixelColor(x, y).lightness() < 128;
    EXPECT_EQ(dark, 0);
    // Labels are written in the margin.
    int ink = 0;
    for (int y = 0; y < 450; ++y)
        for (int x = 0; x < 58; ++x)
            ink += c.image.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(ink, 30);
}

TEST(AxisLinear, SecondaryMarksStayBetweenPrimaries)
{
    AxisTest::Canvas c(400, 450);
    AxisTest::AxisPtr<GraphAxisLinear> axis(new GraphAxisLinear(QStringLiteral("RSI")));
    axis->SetAnnotations(0x2, 0xFFFFFFFF);    // secondary grid only
    axis->SetLabellings(0x1000, 0xFFFFFFFF);  // secondary labels only
    axis->SetScale(0, 0.0, 100.0);
    axis->SetSize(1, 60, 400, 300, 60);
    axis->DoDraw(c.painter);
    EXPECT_EQ(AxisLinearTest_detail::Texts(2), (std::set<QString>{"10", "30", "50", "70", "90"}));
    EXPECT_TRUE(AxisLinearTest_detail::Texts(1).empty());
}

TEST(AxisLog10, ModesKeepTheirOwnMasks)
{
    AxisTest::Root root;
    AxisTest::AxisPtr<GraphAxisLog10> axis(root.bind(new GraphAxisLog10(QStringLiteral("Price"))));
    EXPECT_EQ(axis->GetLog10Subclass(), 0);
    EXPECT_EQ(axis->GetKindName(), QStringLiteral("Linear"));
    axis->SetAnnotations(0x100, 0xFFFFFFFF);
    axis->SetLabellings(0x100, 0xFFFFFFFF);

    EXPECT_EQ(axis->Log10Subclass(1), 1);
    EXPECT_EQ(axis->GetKindName(), QStringLiteral("Log10"));
    EXPECT_EQ(axis->GetAnnotations(), 0x1C03u);
    EXPECT_EQ(axis->GetLabellings(), 0x1080u);
    EXPECT_NE(axis->GetRecalcMask() & (GRM_Scale | GRM_Labels), 0u);
    axis->SetAnnotations(0x4, 0xFFFFFFFF);

    axis->Log10Subclass(0);
    EXPECT_EQ(axis->GetAnnotations(), 0x100u);
    EXPECT_EQ(axis->GetLabellings(), 0x100u);
    axis->Log10Subclass(1);
    EXPECT_EQ(axis->GetAnnotations(), 0x4u);

    const DovraField log = root.tree.SelectItem(QStringLiteral("AxisLog10[Price]"));
    ASSERT_TRUE(log);
    EXPECT_EQ(log.SelectItem(QStringLiteral("LogSubclass")).r_data().c_int(), 1);
    EXPECT_EQ(log.SelectItem(QStringLiteral("AnnoBMask")).r_data().c_uint(), 0x4u);
    EXPECT_EQ(root.tree.SelectObject(QStringLiteral("AxisLinear[Price]\\GraphAxis\\AnnoBMask")).r_data().c_uint(), 0x100u);
    // Fonts and annotation pens are shared under the root's globals.
    EXPECT_TRUE(root.object->r_GridPropsGlobal().SelectObject(QStringLiteral("GraphAxisPS1\\FontLabel3")));

    // The stored mode comes back with a new axis bound to the same tree.
    AxisTest::AxisPtr<GraphAxisLog10> again(root.bind(new GraphAxisLog10(QStringLiteral("Price"))));
    EXPECT_EQ(again->GetLog10Subclass(), 1);
    EXPECT_EQ(again->GetAnnotations(), 0x4u);
}

TEST(AxisLog10, CommandsSwitchModes)
{
    AxisTest::Root root;
    AxisTest::AxisPtr<GraphAxisLog10> axis(root.bind(new GraphAxisLog10(QStringLiteral("Price"))));
    axis->OnDAxisContextRange(ID_LogLogarithmic);
    EXPECT_EQ(axis->GetLog10Subclass(), 1);
    VantroCmdUI log(ID_LogLogarithmic), lin(ID_LogLinear);
    axis->OnUpdateDAxisContextRange(log);
    axis->OnUpdateDAxisContextRange(lin);
    EXPECT_EQ(log.GetCheck(), 1);
    EXPECT_EQ(lin.GetCheck(), 0);
    axis->OnDAxisContextRange(ID_LogLinear);
    EXPECT_EQ(axis->GetLog10Subclass(), 0);
    axis->OnDAxisContextRange(ID_ScaleManual);
    EXPECT_EQ(axis->GetStyle() & GAS_ScaleMask, unsigned(GAS_ScaleManual));
}

TEST(AxisLog10, LogarithmicScale)
{
    AxisTest::AxisPtr<GraphAxisLog10> axis(new GraphAxisLog10(QStringLiteral("Price")));
    axis->Log10Subclass(1);
    axis->SetScale(0, 3.0, 250.0);
    axis->SetSize(1, 60, 400, 400, 60);
    ASSERT_TRUE(axis->IsLogScale());
    EXPECT_EQ(axis->GetType(), 2);
    // Limits are kept; log10(250 / 3) = 1.92082 decades over 400 px.
    EXPECT_DOUBLE_EQ(axis->ScaledLimitMin(), 3.0);
    EXPECT_DOUBLE_EQ(axis->ScaledLimitMax(), 250.0);
    EXPECT_NEAR(axis->GetUnitsPerPixel(), 0.0048020468848809375, 1e-15);
    EXPECT_DOUBLE_EQ(axis->Transform(100.0), 2.0);
    EXPECT_NEAR(axis->Detransform(2.0), 100.0, 1e-12);
    EXPECT_EQ(axis->World2devY(100.0, 0), 83);
    EXPECT_EQ(axis->World2devY(10.0, 0), 291);
    EXPECT_NEAR(axis->Dev2ValueY(200), 27.386127875258307, 1e-9);
    EXPECT_NEAR(axis->Device2worldY(200), 27.386127875258307, 1e-9);
    EXPECT_DOUBLE_EQ(axis->Dev2ValueY(450), 3.0);

    // Decades 10 and 100 get level-1 labels; the decade 1 lies below the minimum.
    AxisTest::Canvas c(300, 450);
    axis->DoDraw(c.painter);
    EXPECT_EQ(AxisLinearTest_detail::Texts(1), (std::set<QString>{"10.00", "100"}));
    for (const SAxisLabel& l : GraphAxis::LastFlushedLabels()) {
        EXPECT_GE(l.y, 0.0f - 1) << qPrintable(l.text);
        EXPECT_LE(l.y, 400.0f + 1) << qPrintable(l.text);   // nothing below the minimum
        EXPECT_LE(l.rect.right, 60) << qPrintable(l.text);
    }
}

struct ClampCase
{
    const char* name;
    unsigned scaling;
    double viewMin, viewMax, seriesMin;
    bool log;
    double lo;
};

class AxisLog10Clamp : public testing::TestWithParam<ClampCase>
{
};

TEST_P(AxisLog10Clamp, LowerLimitWithoutLogarithm)
{
    const ClampCase& c = GetParam();
    AxisTest::AxisPtr<GraphAxisLog10> axis(new GraphAxisLog10(QStringLiteral("Price")));
    axis->Log10Subclass(1);
    axis->SetStyle(c.scaling, GAS_ScaleMask);
    axis->DSeriesLimitMin() = c.seriesMin;
    axis->SetScale(0, c.viewMin, c.viewMax);
    axis->SetSize(1, 60, 400, 400, 60);
    EXPECT_EQ(axis->IsLogScale(), c.log) << c.name;
    EXPECT_EQ(axis->GetType(), c.log ? 2 : 1) << c.name;
    EXPECT_DOUBLE_EQ(axis->ScaledLimitMin(), c.lo) << c.name;
    EXPECT_TRUE(std::isfinite(axis->GetUnitsPerPixel())) << c.name;
    EXPECT_GT(axis->GetUnitsPerPixel(), 0.0) << c.name;
    EXPECT_GT(axis->GetScaleStep(), 0.0) << c.name;
    AxisTest::Canvas canvas(300, 450);
    axis->DoDraw(canvas.painter);   // draws without a logarithm of 0
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AxisLog10Clamp,
    testing::Values(
        // Manual scaling from the default 0: the data's minimum 5 takes its place.
        ClampCase{"manual_from_zero", GAS_ScaleManual, 5.0, 250.0, -DBL_MAX, true, 5.0},
        // A view reaching below 0: the smallest positive value the series feed.
        ClampCase{"negative_view", GAS_ScaleDynamic, -10.0, 250.0, 2.0, true, 2.0},
        // Nothing positive below the top: linear, rounded to the step (-10..-1 by 2).
        ClampCase{"all_negative", GAS_ScaleDynamic, -10.0, -1.0, -DBL_MAX, false, -10.0},
        // 0..250 and no positive minimum anywhere: linear from 0.
        ClampCase{"zero_without_data", GAS_ScaleDynamic, 0.0, 250.0, -DBL_MAX, false, 0.0}),
    [](const testing::TestParamInfo<ClampCase>& info) { return std::string(info.param.name); });

TEST(AxisLog10, LinearModeIsTheLinearScale)
{
    AxisTest::AxisPtr<GraphAxisLog10> axis(new GraphAxisLog10(QStringLiteral("Price")));
    axis->SetScale(0, 0.0, 100.0);
    axis->SetSize(1, 60, 400, 300, 40);
    EXPECT_FALSE(axis->IsLogScale());
    EXPECT_EQ(axis->GetType(), 1);
    EXPECT_DOUBLE_EQ(axis->GetScaleStep(), 20.0);
    EXPECT_DOUBLE_EQ(axis->Transform(50.0), 50.0);
    // The tertiary font is the secondary one made regular, 11 px.
    EXPECT_EQ(axis->GetFontLabel(3).font.lfHeight, -11);
    EXPECT_EQ(axis->GetFontLabel(3).font.lfWeight, FW_NORMAL);
    EXPECT_EQ(axis->GetPenAnno3().lopnColor, 0xEDEBEBu);
    EXPECT_EQ(axis->GetTicAnno3(), 2);
}

TEST(AxisLinear, RescaleRemeasuresTheLabels)
{
    AxisTest::AxisPtr<GraphAxisLinear> axis(new GraphAxisLinear(QStringLiteral("V")));
    axis->SetScale(0, 0.0, 9.0);
    axis->SetSize(1, 60, 400, 300, 40);
    const int narrow = axis->GetAxisGeometry().labelDepth;
    // Wider limit texts: the next layout asks for a wider margin.
    axis->SetScale(0, 0.0, 12345678.0);
    axis->RecalcLayout(0);
    EXPECT_GT(axis->GetAxisGeometry().labelDepth, narrow);
    EXPECT_EQ(axis->GetMarginDepth(), axis->GetAxisGeometry().labelDepth + axis->GetAxisGeometry().titleDepth);
    // The same scale again changes nothing.
    const int wide = axis->GetAxisGeometry().labelDepth;
    axis->SetScale(0, 0.0, 12345678.0);
    axis->RecalcLayout(0);
    EXPECT_EQ(axis->GetAxisGeometry().labelDepth, wide);
}
