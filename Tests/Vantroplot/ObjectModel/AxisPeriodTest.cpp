// The period time axis: whole-period scales for every unit, the five-day week,
// boundaries with their marks and labels, the per-unit masks in the tree and the
// label negotiation record.
#include "AxisTestSupport.h"
#include "ObjectModel/GraphAxisPeriod.h"

#include <gtest/gtest.h>
#include <cfloat>
#include <vector>


namespace AxisPeriodTest_detail {

double PeriodDay(int y, int m, int d) { return DATE2Normalised(COleDateTime(y, m, d, 0, 0, 0).m_dt); }
double PeriodEndOfDay(int y, int m, int d) { return PeriodDay(y, m, d) + 86399.0 / 86400.0; }

// A bottom period axis from x 0 at y 300.
AxisTest::AxisPtr<GraphAxisPeriod> Axis(int units, unsigned days, double from, double to, int length)
{
    AxisTest::AxisPtr<GraphAxisPeriod> axis(new GraphAxisPeriod(QStringLiteral("Period"), days));
    axis->SetPUnits(units);
    axis->SetScale(0, from, to);
    axis->SetSize(0, 0, 300, length, 30);
    return axis;
}

struct Flushed
{
    QString text;
    int level;
    float x;
};

std::vector<Flushed> Labels()
{
    std::vector<Flushed> out;
    for (const SAxisLabel& l : GraphAxis::LastFlushedLabels())
        out.push_back({l.text, l.level, l.x});
    return out;
}

} // namespace AxisPeriodTest_detail

using AxisPeriodTest_detail::PeriodDay;
using AxisPeriodTest_detail::PeriodEndOfDay;

TEST(AxisPeriod, ConstructionDefaults)
{
    AxisTest::AxisPtr<GraphAxisPeriod> axis(new GraphAxisPeriod(QStringLiteral("Period"), 7));
    EXPECT_EQ(axis->GetType(), 4);
    EXPECT_EQ(axis->GetKindName(), QStringLiteral("Period"));
    EXPECT_EQ(axis->GetPUnits(), int(EPUnits_Week));
    EXPECT_EQ(axis->GetStyle(), 0x48560u);
    EXPECT_EQ(axis->DaysinWeek(), 7u);
    axis->DaysinWeek() = 5;
    EXPECT_EQ(static_cast<const GraphAxisPeriod&>(*axis).DaysinWeek(), 5u);
    const struct { int level; COLORREF colour; int tic; int weight; } rows[] = {
        {0, 0xE6E3E3, 8, FW_BOLD}, {1, 0xEBEBEB, 8, FW_NORMAL}, {2, 0xEBEBEB, 6, FW_NORMAL},
        {3, 0xC0C0C0, 4, FW_NORMAL}, {4, 0xC0C0C0, 3, FW_NORMAL}};
    for (const auto& r : rows) {
        EXPECT_EQ(axis->GetLevelPen(r.level).lopnColor, r.colour) << r.level;
        EXPECT_EQ(axis->GetLevelTic(r.level), r.tic) << r.level;
        EXPECT_EQ(axis->GetFontLabel(r.level + 1).font.lfWeight, r.weight) << r.level;
        EXPECT_EQ(axis->GetFontLabel(r.level + 1).font.lfHeight, -11) << r.level;
    }
    EXPECT_EQ(axis->GetAnnotations(), 0x807u);
    EXPECT_EQ(axis->GetLabellings(), 0x21080u);
}

struct ScaleCase
{
    const char* name;
    int units;
    unsigned days;
    double from, to;
    double lo, hi;       // scaled limits
    double span;         // Transform(hi) - Transform(lo)
};

class AxisPeriodScale : public testing::TestWithParam<ScaleCase>
{
};

// On 500 px every unit's span is spread evenly: units per pixel = span / 500.
TEST_P(AxisPeriodScale, WholePeriods)
{
    const ScaleCase& c = GetParam();
    auto axis = AxisPeriodTest_detail::Axis(c.units, c.days, c.from, c.to, 500);
    EXPECT_NEAR(axis->ScaledLimitMin(), c.lo, 1e-9) << c.name;
    EXPECT_NEAR(axis->ScaledLimitMax(), c.hi, 1e-9) << c.name;
    EXPECT_NEAR(axis->GetUnitsPerPixel(), c.span / 500.0, 1e-9) << c.name;
    EXPECT_EQ(axis->World2devX(axis->ScaledLimitMin(), 0), 0) << c.name;
    EXPECT_EQ(axis->World2devX(axis->ScaledLimitMax(), 0), 500) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Units, AxisPeriodScale,
    testing::Values(
        // 2019-06-15 .. 2021-03-02: years 2019 to 2021, two steps.
        ScaleCase{"year", EPUnits_Year, 7, PeriodDay(2019, 6, 15), PeriodDay(2021, 3, 2), PeriodDay(2019, 1, 1), PeriodEndOfDay(2021, 12, 31), 200000},
        // Q2 2020 .. Q1 2021: three steps.
        ScaleCase{"quarter", EPUnits_Quarter, 7, PeriodDay(2020, 5, 15), PeriodDay(2021, 2, 2), PeriodDay(2020, 4, 1), PeriodEndOfDay(2021, 3, 31),
                  300000},
        // Mid-January to mid-June: six months at five equal steps.
        ScaleCase{"month", EPUnits_Month, 7, PeriodDay(2021, 1, 15), PeriodDay(2021, 6, 15), PeriodDay(2021, 1, 1), PeriodEndOfDay(2021, 6, 30),
                  500000},
        // Wednesday 2021-06-16 .. Tuesday 2021-06-29: Sunday 13 June to Saturday 3 July, in days.
        ScaleCase{"week", EPUnits_Week, 7, PeriodDay(2021, 6, 16), PeriodDay(2021, 6, 29), PeriodDay(2021, 6, 13), PeriodEndOfDay(2021, 7, 3),
                  PeriodEndOfDay(2021, 7, 3) - PeriodDay(2021, 6, 13)},
        ScaleCase{"day", EPUnits_Day, 7, PeriodDay(2021, 6, 14) + 0.5, PeriodDay(2021, 6, 25), PeriodDay(2021, 6, 14), PeriodEndOfDay(2021, 6, 25),
                  PeriodEndOfDay(2021, 6, 25) - PeriodDay(2021, 6, 14)},
        // Monday 14 June .. Friday 25 June with a five-day week: ten days, nine steps.
        ScaleCase{"five_day", EPUnits_Day, 5, PeriodDay(2021, 6, 14), PeriodDay(2021, 6, 25), PeriodDay(2021, 6, 14), PeriodEndOfDay(2021, 6, 25), 9}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(AxisPeriod, FiveDayWeekPositions)
{
    auto axis = AxisPeriodTest_detail::Axis(EPUnits_Day, 5, PeriodDay(2021, 6, 14), PeriodDay(2021, 6, 25), 450);   // 50 px a day
    EXPECT_EQ(axis->World2devX(PeriodDay(2021, 6, 14), 0), 0);      // Monday
    EXPECT_EQ(axis->World2devX(PeriodDay(2021, 6, 18), 0), 200);    // Friday
    EXPECT_EQ(axis->World2devX(PeriodDay(2021, 6, 19), 0), 200);    // Saturday shares Friday's place
    EXPECT_EQ(axis->World2devX(PeriodDay(2021, 6, 20), 0), 200);    // and so does Sunday
    EXPECT_EQ(axis->World2devX(PeriodDay(2021, 6, 21), 0), 250);    // Monday is one step on
    EXPECT_EQ(axis->World2devX(PeriodDay(2021, 6, 25), 0), 450);
    // Back from the device: weekdays; the weekend's place names Friday.
    EXPECT_DOUBLE_EQ(axis->Device2worldX(250), PeriodDay(2021, 6, 21));
    EXPECT_DOUBLE_EQ(axis->Device2worldX(200), PeriodDay(2021, 6, 18));
    EXPECT_DOUBLE_EQ(axis->Device2worldX(225), PeriodDay(2021, 6, 18));
    EXPECT_DOUBLE_EQ(axis->Dev2ValueX(100), PeriodDay(2021, 6, 16));
    EXPECT_DOUBLE_EQ(axis->Dev2ValueX(-5), axis->ScaledLimitMin());
}

TEST(AxisPeriod, MonthBoundariesMarksAndLabels)
{
    using AxisPeriodTest_detail::Labels;
    AxisTest::Canvas c(600, 400);
    auto axis = AxisPeriodTest_detail::Axis(EPUnits_Month, 7, PeriodDay(2021, 1, 15), PeriodDay(2021, 6, 15), 500);
    axis->SetLabellings(0x20000, 0xFFFFFFFF);   // months Normal only
    axis->SetGridWidth(200);
    axis->DoDraw(c.painter);
    c.painter.end();
    // February to May, 100 px apart; the 1 April quarter boundary is labelled as a month.
    const auto labels = Labels();
    ASSERT_EQ(labels.size(), 4u);
    const char* texts[4] = {"Feb", "Mar", "Apr", "May"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(labels[size_t(i)].text, QString::fromLatin1(texts[i]));
        EXPECT_EQ(labels[size_t(i)].level, 3);
        EXPECT_FLOAT_EQ(labels[size_t(i)].x, 100.0f * (i + 1));
    }
    // Month annotation 0x403: the quarter grid at April (x 300) runs 200 px up; February
    // gets an internal tic of 6 px; 1 June at the end of the axis gets nothing.
    const QColor quarter = COLORREF_ToQColor(0xEBEBEB);
    EXPECT_EQ(c.image.pixelColor(300, 150), quarter);
    EXPECT_EQ(c.image.pixelColor(100, 150), QColor(Qt::white));
    EXPECT_EQ(c.image.pixelColor(100, 296), COLORREF_ToQColor(0xEBEBEB));
    EXPECT_EQ(c.image.pixelColor(100, 290), QColor(Qt::white));
    EXPECT_EQ(c.image.pixelColor(499, 296), QColor(Qt::white));
}

TEST(AxisPeriod, YearLabelsAndOverlaps)
{
    using AxisPeriodTest_detail::Labels;
    {
        // "%y": the last two digits. 1991 and 1992 lie 200 and 400 px along; 1993 sits
        // on the end of the axis and gets nothing.
        AxisTest::Canvas c;
        auto axis = AxisPeriodTest_detail::Axis(EPUnits_Year, 7, PeriodDay(1990, 1, 1), PeriodDay(1993, 6, 1), 600);
        axis->SetLabellings(0x100, 0xFFFFFFFF);
        axis->DoDraw(c.painter);
        const auto labels = Labels();
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[0].text, QStringLiteral("91"));
        EXPECT_EQ(labels[1].text, QStringLiteral("92"));
        EXPECT_FLOAT_EQ(labels[1].x, 400.0f);
    }
    // 120 years on 200 px: 1.67 px a year. 1901 lies within 3 px of the start and is
    // skipped; from 1902 on, a label stays only where it clears the ones placed before.
    AxisTest::Canvas c;
    auto axis = AxisPeriodTest_detail::Axis(EPUnits_Year, 7, PeriodDay(1900, 1, 1), PeriodDay(2020, 6, 1), 200);
    axis->DoDraw(c.painter);
    const auto labels = Labels();
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, QStringLiteral("1902"));
    for (size_t i = 1; i < labels.size(); ++i) {
        EXPECT_GT(labels[i].x, labels[i - 1].x);
        EXPECT_GT(labels[i].text.toInt(), labels[i - 1].text.toInt());
    }
    const auto& flushed = GraphAxis::LastFlushedLabels();
    for (size_t i = 0; i < flushed.size(); ++i)
        for (size_t j = i + 1; j < flushed.size(); ++j)
            EXPECT_FALSE(AxisTest::Overlap(flushed[i].rect, flushed[j].rect)) << i << " " << j;
    // The last year boundary (2020) is within 3 px of the end: no label.
    EXPECT_NE(labels.back().text, QStringLiteral("2020"));
}

TEST(AxisPeriod, WeekAndQuarterTexts)
{
    using AxisPeriodTest_detail::Labels;
    AxisTest::Canvas c(1000, 400);
    // Week units over 2021-03-10 .. 2021-04-20 on 900 px: Sundays 14, 21, 28 March,
    // then 4 April (a quarter crossing), 11 and 18 April.
    auto axis = AxisPeriodTest_detail::Axis(EPUnits_Week, 7, PeriodDay(2021, 3, 10), PeriodDay(2021, 4, 20), 900);
    axis->SetLabellings(0x2000 | 0x400000, 0xFFFFFFFF);   // quarters "Q%i", weeks Normal
    axis->DoDraw(c.painter);
    QStringList texts;
    for (const auto& l : Labels())
        texts << l.text;
    EXPECT_EQ(texts, (QStringList{"14", "21", "28", "Q2", "11", "18"}));
}

TEST(AxisPeriod, ShiftByWholePeriods)
{
    AxisTest::AxisPtr<GraphAxisPeriod> axis(new GraphAxisPeriod(QStringLiteral("Period"), 7));
    axis->SetPUnits(EPUnits_Day);
    EXPECT_DOUBLE_EQ(axis->WorldValueShift(PeriodDay(2021, 1, 1), 3.0), PeriodDay(2021, 1, 4));
    axis->SetPUnits(EPUnits_Quarter);
    EXPECT_DOUBLE_EQ(axis->WorldValueShift(PeriodDay(2021, 1, 1), 3.0), PeriodDay(2021, 10, 1));
    axis->SetPUnits(EPUnits_Week);
    EXPECT_DOUBLE_EQ(axis->WorldValueShift(PeriodDay(2021, 1, 1), 2.0), PeriodDay(2021, 1, 15));
    // Units outside 1 to 5 are refused.
    EXPECT_EQ(axis->SetPUnits(9), int(EPUnits_Week));
}

TEST(AxisPeriod, UnitsKeepTheirMasksInTheTree)
{
    AxisTest::Root root;
    AxisTest::AxisPtr<GraphAxisPeriod> axis(root.bind(new GraphAxisPeriod(QStringLiteral("Period"), 7)));
    const DovraField shared = root.object->r_GridPropsGlobal().SelectItem(QStringLiteral("GraphAxisPeriod"));
    ASSERT_TRUE(shared);
    for (const char* key : {"FontYear", "FontDay", "FontTitle", "PenYear", "PenDay", "TicYear", "TicDay", "PeriodUnits"})
        EXPECT_TRUE(shared.Exists(QString::fromLatin1(key))) << key;
    // The per-axis node keeps only its own items.
    const DovraField own = root.tree.SelectObject(QStringLiteral("GraphAxisPeriod\\GraphAxis"));
    ASSERT_TRUE(own);
    EXPECT_TRUE(own.Exists(QStringLiteral("StyleBMask")));
    EXPECT_TRUE(own.Exists(QStringLiteral("PenAxis")));
    EXPECT_FALSE(own.Exists(QStringLiteral("AnnoBMask")));
    EXPECT_FALSE(own.Exists(QStringLiteral("FontLabel1")));
    EXPECT_FALSE(own.Exists(QStringLiteral("PenAnno1")));

    axis->SetAnnotations(0x8, 0xFFFFFFFF);
    EXPECT_EQ(axis->SetPUnits(EPUnits_Day), int(EPUnits_Day));
    EXPECT_EQ(axis->GetAnnotations(), 0x807u);
    EXPECT_EQ(axis->GetLabellings(), 0x420080u);
    EXPECT_NE(axis->GetRecalcMask() & (GRM_Scale | GRM_Labels), 0u);
    axis->SetAnnotations(0x10, 0xFFFFFFFF);
    axis->SetPUnits(EPUnits_Week);
    EXPECT_EQ(axis->GetAnnotations(), 0x8u);
    axis->SetPUnits(EPUnits_Day);
    EXPECT_EQ(axis->GetAnnotations(), 0x10u);
    EXPECT_EQ(shared.SelectObject(QStringLiteral("PeriodUnits\\Week@AnnoBMask")).r_data().c_uint(), 0x8u);
    EXPECT_EQ(shared.SelectObject(QStringLiteral("PeriodUnits\\Day@LabelBMask")).r_data().c_uint(), 0x420080u);

    // The shared year pen is the base's primary pen.
    const LOGPEN blue = MakeLOGPEN(PS_SOLID, 1, 0xFF0000);
    EXPECT_EQ(axis->UpdateGridProps(DovraField(QStringLiteral("PenYear"), DovrauiRecord_ToData(blue)), 1), 1);
    EXPECT_EQ(axis->GetPenAnno1().lopnColor, 0xFF0000u);
    EXPECT_EQ(axis->UpdateGridProps(DovraField(QStringLiteral("TicDay"), DovraData(9)), 1), 1);
    EXPECT_EQ(axis->GetLevelTic(4), 9);
    EXPECT_EQ(shared.SelectItem(QStringLiteral("TicDay")).r_data().c_int(), 9);
}

TEST(AxisPeriod, LabelsToggleCommand)
{
    auto axis = AxisPeriodTest_detail::Axis(EPUnits_Month, 7, PeriodDay(2021, 1, 15), PeriodDay(2021, 6, 15), 500);
    const int depth = axis->GetAxisGeometry().labelDepth;
    EXPECT_GT(depth, 0);
    VantroCmdUI ui(ID_PeriodAxis);
    axis->OnUpdateDAxisContextRange(ui);
    EXPECT_EQ(ui.GetCheck(), 1);
    axis->OnDAxisContextRange(ID_PeriodAxis);
    EXPECT_EQ(axis->GetStyle() & GAS_LabelsAlways, 0u);
    EXPECT_EQ(axis->GetAxisGeometry().labelDepth, 0);
    VantroCmdUI after(ID_PeriodAxis);
    axis->OnUpdateDAxisContextRange(after);
    EXPECT_EQ(after.GetCheck(), 0);
    axis->OnDAxisContextRange(ID_PeriodAxis);
    EXPECT_EQ(axis->GetAxisGeometry().labelDepth, depth);
}

TEST(AxisPeriod, NegotiateLabelsRecordsTheDeepestAxis)
{
    AxisTest::Root root;
    AxisTest::AxisPtr<GraphAxisPeriod> first(root.bind(new GraphAxisPeriod(QStringLiteral("Period"), 7)));
    AxisTest::AxisPtr<GraphAxisPeriod> second(root.bind(new GraphAxisPeriod(QStringLiteral("Period2"), 7)));
    const int depth = first->NegotiateLabels();
    // 11-px fonts are 8 points at 96 dpi; the "8" in the year font is taller than that.
    const SAxisGeometry& g = first->GetAxisGeometry();
    EXPECT_EQ(g.fontHeight[0], 8);
    EXPECT_EQ(g.labelExtent, std::max(8, g.labelHeight));
    EXPECT_EQ(g.labelGap, g.labelExtent / 4 < 3 ? g.labelExtent / 4 : 2);
    EXPECT_EQ(depth, g.labelExtent + g.labelGap);
    SGraphRegistry* registry = root.object->GetRegistry();
    EXPECT_EQ(registry->depth[0], depth);
    EXPECT_EQ(registry->axis[0], first.get());
    // An axis of the same depth leaves the record to the first.
    EXPECT_EQ(second->NegotiateLabels(), depth);
    EXPECT_EQ(registry->axis[0], first.get());
}

TEST(AxisPeriod, LongDailyWalkEnds)
{
    // A hundred years of days on 1000 px: every boundary is visited once and the walk ends.
    AxisTest::Canvas c(1100, 400);
    auto axis = AxisPeriodTest_detail::Axis(EPUnits_Day, 5, PeriodDay(1920, 1, 1), PeriodDay(2020, 1, 1), 1000);
    axis->DoDraw(c.painter);
    const auto& labels = GraphAxis::LastFlushedLabels();
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front().level, 1);
    // And at the edge of the calendar the walk stops too.
    auto edge = AxisPeriodTest_detail::Axis(EPUnits_Month, 7, PeriodDay(9999, 1, 15), PeriodDay(9999, 12, 31), 500);
    edge->DoDraw(c.painter);
    EXPECT_FALSE(GraphAxis::LastFlushedLabels().empty());
}
