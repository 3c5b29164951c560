// The period axis walk with its skips (labels the queue would turn away are not made,
// weeks that add nothing are not visited) draws what the plain walk draws, pixel for
// pixel and label for label, from a few days to millennia in view.
#include "AxisTestSupport.h"
#include "ObjectModel/GraphAxisPeriod.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace AxisPeriodWalkTest_detail {

double WalkDay(int y, int m, int d) { return DATE2Normalised(COleDateTime(y, m, d, 0, 0, 0).m_dt); }

// Label masks: year Normal, quarter "Q%i", month Normal or Abbreviated, week Normal or Auto.
constexpr unsigned kDayDefault = 0x420080;         // years, months and weeks
constexpr unsigned kYearsWeeks = 0x400080;
constexpr unsigned kNoWeeks = 0x21080;             // years, quarters "Mon", months "Mon"
constexpr unsigned kEvery = 0x80 | 0x2000 | 0x20000 | 0x400000;
constexpr unsigned kShort = 0x100 | 0x800 | 0x40000 | 0x100000;   // "%y", quarter full, month letter, week Auto
// Annotation masks: day default; week grid; week external tics with day internal ones;
// week checks; no marks at all.
constexpr unsigned kAnnoDefault = 0x807;
constexpr unsigned kWeekGrid = 0x8 | 0x7;
constexpr unsigned kWeekTics = (0x8 << 16) | (0x10 << 8) | 0x7;
constexpr unsigned kWeekChecks = (0x8 << 24) | 0x7;
constexpr unsigned kNoWeekMarks = 0x7;
constexpr unsigned kYearQuarterGrid = 0x3;

enum Side { Bottom, BottomPortrait, Left, LeftPortrait };

struct WalkCase
{
    const char* name;
    int units;
    unsigned days;
    double from;
    double to;
    int length;
    Side side;
    bool shown;
    unsigned labels;
    unsigned anno;
};

struct Drawn
{
    QImage image;
    std::vector<SAxisLabel> labels;
};

Drawn Draw(const WalkCase& c, bool skips)
{
    const bool vertical = c.side == Left || c.side == LeftPortrait;
    AxisTest::Canvas canvas(vertical ? 400 : c.length + 100, vertical ? c.length + 100 : 400);
    AxisTest::AxisPtr<GraphAxisPeriod> axis(new GraphAxisPeriod(QStringLiteral("Period"), c.days));
    axis->SetPUnits(c.units);
    axis->SetScale(0, c.from, c.to);
    if (vertical)
        axis->SetSize(1, 200, c.length + 50, c.length, 60);
    else
        axis->SetSize(0, 50, 300, c.length, 60);
    axis->SetLabellings(c.labels, 0xFFFFFFFF);
    axis->SetAnnotations(c.anno, 0xFFFFFFFF);
    axis->SetGridWidth(150);
    const unsigned portrait = (c.side == BottomPortrait || c.side == LeftPortrait) ? unsigned(GAS_Portrait) : 0u;
    const unsigned shown = c.shown ? unsigned(GAS_LabelsAlways) : 0u;
    axis->SetStyle(portrait | shown, (portrait ^ unsigned(GAS_Portrait)) | (shown ^ unsigned(GAS_LabelsAlways)));
    axis->SetRecalcMask(GRM_Labels | GRM_Margins, 0);
    axis->RecalcLayout(GRM_Scale | GRM_Client);
    axis->SetWalkSkips(skips);
    axis->DoDraw(canvas.painter);
    canvas.painter.end();
    return Drawn{canvas.image, GraphAxis::LastFlushedLabels()};
}

} // namespace AxisPeriodWalkTest_detail

class AxisPeriodWalk : public ::testing::TestWithParam<AxisPeriodWalkTest_detail::WalkCase> {};

TEST_P(AxisPeriodWalk, SkippingDrawsWhatThePlainWalkDraws)
{
    using namespace AxisPeriodWalkTest_detail;
    const WalkCase& c = GetParam();
    const Drawn plain = Draw(c, false);
    const Drawn skipping = Draw(c, true);
    // Shown labels must be there, or the comparison proves little.
    if (c.shown)
        ASSERT_FALSE(plain.labels.empty());
    else
        EXPECT_TRUE(plain.labels.empty());
    ASSERT_EQ(skipping.labels.size(), plain.labels.size());
    for (size_t i = 0; i < plain.labels.size(); ++i) {
        const SAxisLabel& a = plain.labels[i];
        const SAxisLabel& b = skipping.labels[i];
        EXPECT_EQ(b.text, a.text) << "label " << i;
        EXPECT_EQ(b.level, a.level) << "label " << i;
        EXPECT_EQ(b.rect.ToQRect(), a.rect.ToQRect()) << "label " << i << " " << qPrintable(a.text);
    }
    ASSERT_EQ(skipping.image.size(), plain.image.size());
    int differing = 0;
    for (int y = 0; y < plain.image.height(); ++y)
        for (int x = 0; x < plain.image.width(); ++x)
            if (plain.image.pixel(x, y) != skipping.image.pixel(x, y))
                ++differing;
    EXPECT_EQ(differing, 0);
}

using AxisPeriodWalkTest_detail::WalkCase;
using AxisPeriodWalkTest_detail::WalkDay;
namespace W = AxisPeriodWalkTest_detail;

INSTANTIATE_TEST_SUITE_P(
    Spans, AxisPeriodWalk,
    ::testing::Values(
        // Days: marks and labels of every week and day.
        WalkCase{"two_weeks", EPUnits_Day, 7, WalkDay(2021, 3, 24), WalkDay(2021, 4, 7), 600, W::Bottom, true, W::kEvery, W::kWeekTics},
        WalkCase{"quarter_five_day", EPUnits_Day, 5, WalkDay(2021, 2, 10), WalkDay(2021, 5, 12), 800, W::Bottom, true, W::kDayDefault, W::kAnnoDefault},
        // A year to decades: week labels crowd, then weeks draw no mark.
        WalkCase{"year_narrow", EPUnits_Day, 5, WalkDay(2019, 11, 3), WalkDay(2020, 12, 9), 300, W::Bottom, true, W::kDayDefault, W::kAnnoDefault},
        WalkCase{"year_wide", EPUnits_Day, 7, WalkDay(2019, 11, 3), WalkDay(2020, 12, 9), 1900, W::Bottom, true, W::kEvery, W::kWeekGrid},
        WalkCase{"years_checks", EPUnits_Day, 5, WalkDay(2015, 6, 1), WalkDay(2021, 2, 1), 1900, W::Bottom, true, W::kShort, W::kWeekChecks},
        // Weeks unmarked and about a label apart: the run of weeks turned away must end
        // exactly where the plain walk queues the next one.
        WalkCase{"years_unmarked_weeks", EPUnits_Day, 7, WalkDay(2018, 1, 1), WalkDay(2021, 1, 1), 1900, W::Bottom, true, W::kEvery, W::kNoWeekMarks},
        WalkCase{"years_unmarked_weeks_five_day", EPUnits_Day, 5, WalkDay(2018, 1, 1), WalkDay(2021, 1, 1), 1500, W::Bottom, true, W::kDayDefault, W::kNoWeekMarks},
        WalkCase{"years_unmarked_weeks_portrait", EPUnits_Day, 7, WalkDay(2017, 1, 1), WalkDay(2021, 1, 1), 1900, W::BottomPortrait, true, W::kEvery, W::kNoWeekMarks},
        WalkCase{"years_unmarked_weeks_left", EPUnits_Day, 5, WalkDay(2019, 1, 1), WalkDay(2021, 1, 1), 900, W::Left, true, W::kShort, W::kNoWeekMarks},
        // Months and quarters without marks or labels are passed over with the weeks.
        WalkCase{"years_weeks_only", EPUnits_Day, 5, WalkDay(2014, 3, 3), WalkDay(2021, 1, 1), 1700, W::Bottom, true, W::kYearsWeeks, W::kAnnoDefault},
        WalkCase{"years_weeks_only_seven_day", EPUnits_Day, 7, WalkDay(2016, 3, 3), WalkDay(2021, 1, 1), 1900, W::Bottom, true, W::kYearsWeeks, W::kNoWeekMarks},
        WalkCase{"years_unmarked_months", EPUnits_Day, 7, WalkDay(2018, 2, 3), WalkDay(2021, 1, 1), 1900, W::Bottom, true, W::kYearsWeeks, W::kYearQuarterGrid},
        WalkCase{"years_unmarked_months_five_day", EPUnits_Day, 5, WalkDay(2018, 2, 3), WalkDay(2021, 1, 1), 1300, W::Bottom, true, W::kYearsWeeks, W::kYearQuarterGrid},
        WalkCase{"years_unmarked_quarters", EPUnits_Day, 5, WalkDay(2018, 2, 3), WalkDay(2021, 1, 1), 1300, W::BottomPortrait, true, W::kYearsWeeks, 0x1},
        WalkCase{"centuries_years_weeks_portrait", EPUnits_Day, 5, WalkDay(1700, 1, 1), WalkDay(2021, 1, 1), 1900, W::BottomPortrait, true, W::kYearsWeeks, W::kAnnoDefault},
        WalkCase{"decade", EPUnits_Day, 5, WalkDay(2010, 1, 4), WalkDay(2021, 1, 1), 1200, W::Bottom, true, W::kEvery, W::kAnnoDefault},
        WalkCase{"decade_portrait", EPUnits_Day, 5, WalkDay(2010, 1, 4), WalkDay(2021, 1, 1), 1200, W::BottomPortrait, true, W::kDayDefault, W::kAnnoDefault},
        WalkCase{"decade_left", EPUnits_Day, 7, WalkDay(2010, 1, 4), WalkDay(2021, 1, 1), 700, W::Left, true, W::kEvery, W::kWeekTics},
        WalkCase{"decade_left_portrait", EPUnits_Day, 5, WalkDay(2010, 1, 4), WalkDay(2021, 1, 1), 700, W::LeftPortrait, true, W::kShort, W::kAnnoDefault},
        WalkCase{"decade_no_week_labels", EPUnits_Day, 5, WalkDay(2010, 1, 4), WalkDay(2021, 1, 1), 1200, W::Bottom, true, W::kNoWeeks, W::kAnnoDefault},
        WalkCase{"decade_hidden", EPUnits_Day, 5, WalkDay(2010, 1, 4), WalkDay(2021, 1, 1), 1200, W::Bottom, false, W::kDayDefault, W::kWeekTics},
        // Centuries to millennia of days: thousands of boundaries per label shown.
        WalkCase{"century", EPUnits_Day, 5, WalkDay(1920, 3, 2), WalkDay(2021, 1, 1), 1900, W::Bottom, true, W::kEvery, W::kAnnoDefault},
        WalkCase{"century_portrait_short", EPUnits_Day, 7, WalkDay(1920, 3, 2), WalkDay(2021, 1, 1), 1900, W::BottomPortrait, true, W::kShort, W::kWeekGrid},
        WalkCase{"millennia", EPUnits_Day, 5, WalkDay(1000, 1, 1), WalkDay(4800, 6, 30), 1900, W::Bottom, true, W::kDayDefault, W::kAnnoDefault},
        WalkCase{"millennia_narrow_every", EPUnits_Day, 7, WalkDay(1200, 5, 5), WalkDay(3100, 1, 1), 400, W::Bottom, true, W::kEvery, W::kWeekTics},
        WalkCase{"millennia_left", EPUnits_Day, 5, WalkDay(1000, 1, 1), WalkDay(2900, 6, 30), 900, W::Left, true, W::kEvery, W::kAnnoDefault},
        // A million days on a wide pane: labels queued only to be erased by a later month
        // start's label, and runs judged by each label's own text.
        WalkCase{"million_days", EPUnits_Day, 7, WalkDay(1950, 1, 2), WalkDay(4688, 1, 1), 1920, W::Bottom, true, W::kDayDefault, W::kAnnoDefault},
        WalkCase{"million_days_every", EPUnits_Day, 7, WalkDay(1950, 1, 2), WalkDay(4688, 1, 1), 1920, W::Bottom, true, W::kEvery, W::kAnnoDefault},
        WalkCase{"million_days_short_five_day", EPUnits_Day, 5, WalkDay(1950, 1, 2), WalkDay(4688, 1, 1), 1500, W::Bottom, true, W::kShort, W::kNoWeekMarks},
        WalkCase{"million_days_portrait", EPUnits_Day, 7, WalkDay(1950, 1, 2), WalkDay(4688, 1, 1), 1920, W::BottomPortrait, true, W::kNoWeeks, W::kAnnoDefault},
        // Coarser units: only the labels are skipped.
        WalkCase{"weeks_century", EPUnits_Week, 7, WalkDay(1900, 1, 1), WalkDay(2021, 1, 1), 1500, W::Bottom, true, W::kEvery, W::kWeekChecks},
        WalkCase{"months_millennium", EPUnits_Month, 7, WalkDay(1000, 1, 1), WalkDay(2500, 1, 1), 1000, W::Bottom, true, W::kEvery, W::kAnnoDefault},
        WalkCase{"quarters_centuries_portrait", EPUnits_Quarter, 7, WalkDay(1700, 1, 1), WalkDay(2020, 1, 1), 800, W::BottomPortrait, true, W::kShort, W::kAnnoDefault},
        WalkCase{"years_millennia", EPUnits_Year, 7, WalkDay(100, 1, 1), WalkDay(9000, 1, 1), 1900, W::Bottom, true, W::kEvery, W::kAnnoDefault}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });
