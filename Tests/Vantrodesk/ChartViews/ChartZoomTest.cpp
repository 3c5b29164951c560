// The time-window, scroll and layout rules on plain numbers. Dates are day
// counts from 1899-12-30, worked out with Python's datetime (date - epoch).days:
// 2023-12-29 Fri 45289, 2023-12-30 Sat 45290, 2023-12-31 Sun 45291,
// 2024-01-01 Mon 45292, 2001-03-01 36951, 2001-03-11 Sun 36961, 2001-03-15 36965,
// 2005-08-20 Sat 38584, 2006-02-28 38776, 2010-01-04 40182, 2017-01-01 42736,
// 2019-06-03 43619, 2020-01-01 43831, 2020-12-31 44196, 2000-01-03 36528.
#include "ChartZoom.h"

#include "ObjectModel/GraphAxisScale.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace ChartZoom;

namespace {
constexpr double kEndOfDay = 86399.0 / 86400.0;   // 23:59:59 as a day fraction

// Whether a window ending at `zpMax` holds the bar dated `bar` whole, as the period axis
// draws them (a five-day week): the axis ends at the slot of the window's last day, which
// it rounds to the unit's end; a bar fills its own slot (a day, seven days of a week, a
// month, quarter or year as 100000).
bool HoldsWhole(int unit, double zpMax, double bar)
{
    const double edge = GraphAxisPeriod_Transform(unit, 5, GraphAxisPeriod_EndOf(unit, zpMax));
    const double slot = GraphAxisPeriod_Transform(unit, 5, bar);
    const double width = unit == 5 ? 1.0 : unit == 4 ? 7.0 : 100000.0;
    return edge >= slot + width - 0.001;   // a week's end is 23:59:59 of its Saturday
}
}

TEST(ChartZoom, AThousandPixelsOfFivePixelBarsWithAOnePixelGapHold166Bars)
{
    EXPECT_EQ(BarsThatFit(1000, 5, 1), 166);
    EXPECT_EQ(BarsThatFit(1000, 0, 0), 0);   // nothing divides by a stored zero
    EXPECT_EQ(BarsThatFit(0, 5, 1), 0);
}

struct StepRow {
    const char* name;
    double from;
    int direction;
    unsigned days;
    double to;
};

class ChartZoomStep : public ::testing::TestWithParam<StepRow> {};

TEST_P(ChartZoomStep, StepsADaySkippingTheDaysTheWeekLeavesOut)
{
    const StepRow& r = GetParam();
    EXPECT_EQ(StepBy(r.from, 5, r.direction, r.days), r.to);
}

INSTANTIATE_TEST_SUITE_P(Days, ChartZoomStep,
                         ::testing::Values(StepRow{"MondayBackFiveDaysIsFriday", 45292, -1, 5, 45289},
                                           StepRow{"MondayBackSixDaysIsSaturday", 45292, -1, 6, 45290},
                                           StepRow{"MondayBackSevenDaysIsSunday", 45292, -1, 7, 45291},
                                           StepRow{"FridayOnFiveDaysIsMonday", 45289, 1, 5, 45292},
                                           StepRow{"FridayOnSixDaysIsSaturday", 45289, 1, 6, 45290},
                                           StepRow{"SaturdayOnSixDaysIsMonday", 45290, 1, 6, 45292},
                                           StepRow{"SaturdayOnSevenDaysIsSunday", 45290, 1, 7, 45291}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChartZoom, ZoomCommandsHaveTheirSpansAndUnknownIdsBecomeFiveYears)
{
    const struct {
        unsigned id;
        double span;
    } rows[] = {{32831, 90}, {32832, 180}, {32833, 365}, {32834, 730}, {32835, 1825}, {32836, 3650},
                {32837, 0}, {32874, 0}, {32830, 1825}, {32838, 1825}, {7, 1825}};
    for (const auto& r : rows)
        EXPECT_EQ(ZoomSpan(r.id), r.span) << r.id;
    EXPECT_EQ(NormaliseZoomType(32838), 32835u);
    EXPECT_EQ(NormaliseZoomType(32874), 32874u);
}

TEST(ChartZoom, AutomaticZoomOnDaysKeepsTheStartAndSpansTheBarsThatFit)
{
    // 2000-01-03 .. 2020-01-01, window from 2010-01-04, 166 bars.
    const Window seven = AutoZoom(5, 166, 7, 40182, 40500, 36528, 43831);
    EXPECT_EQ(seven.zpMin, 40182);
    EXPECT_DOUBLE_EQ(seven.zpMax, 40182 + 166 + kEndOfDay);
    EXPECT_NEAR(seven.period, 166 + kEndOfDay, 1e-9);
    // Five trading days: 166 / 5 = 33 whole weeks of calendar days.
    const Window five = AutoZoom(5, 166, 5, 40182, 40500, 36528, 43831);
    EXPECT_EQ(five.zpMin, 40182);
    EXPECT_DOUBLE_EQ(five.zpMax, 40182 + 33 * 7 + kEndOfDay);
}

TEST(ChartZoom, AutomaticZoomOfShortDataStartsAtTheFirstBar)
{
    const Window w = AutoZoom(5, 166, 7, 36600, 36700, 36528, 36628);
    EXPECT_EQ(w.zpMin, 36528);
    EXPECT_DOUBLE_EQ(w.zpMax, 36528 + 166 + kEndOfDay);
}

TEST(ChartZoom, AutomaticZoomOnYearsShowsTheLastYearsThatFit)
{
    // Three years fit; the window start (2019-06-03) lies within three years of
    // the last bar (2020-01-01), so it moves back to 2017-01-01 and the window
    // ends with the year 2020.
    const Window w = AutoZoom(1, 3, 5, 43619, 43831, 36528, 43831);
    EXPECT_EQ(w.zpMin, 42736);
    EXPECT_DOUBLE_EQ(w.zpMax, 44196 + kEndOfDay);
}

TEST(ChartZoom, WholePeriodPerUnitAddsItsMarginAfterTheLastBar)
{
    // Month: 2001-03-15 .. 2005-08-20 -> 2001-03-01 .. end of August 2005 plus six
    // months, the day clamped to 2006-02-28.
    const Window m = WholePeriod(3, 36965, 38584);
    EXPECT_EQ(m.zpMin, 36951);
    EXPECT_DOUBLE_EQ(m.zpMax, 38776 + kEndOfDay);
    EXPECT_DOUBLE_EQ(m.period, 38776 + kEndOfDay - 36951);
    // Week and day: from the Sunday of the first week to the Saturday of the last
    // week plus four weeks.
    const Window w = WholePeriod(5, 36965, 38584);
    EXPECT_EQ(w.zpMin, 36961);
    EXPECT_DOUBLE_EQ(w.zpMax, 38584 + 28 + kEndOfDay);
    // Year: 2001-01-01 (36892) .. 2005-12-31 plus three years = 2008-12-31 (39813).
    const Window y = WholePeriod(1, 36965, 38584);
    EXPECT_EQ(y.zpMin, 36892);
    EXPECT_DOUBLE_EQ(y.zpMax, 39813 + kEndOfDay);
}

TEST(ChartZoom, ScrollSizeCountsWindowsInTheData)
{
    // 3650 days in windows of 365 days: int(3650 / 366 + 1) = 10 widths.
    EXPECT_EQ(HorzScrollSize(5, 1000, 365, 40000, 43650), 10000);
    EXPECT_EQ(HorzScrollSize(5, 1000, 5000, 40000, 43650), 10);   // the window covers the data
    EXPECT_EQ(HorzScrollSize(5, 1000, std::nan(""), 40000, 43650), 10);
    EXPECT_EQ(HorzScrollSize(5, 1000, 0.0, 0, 3e6), 1 << 30);       // bounded
}

TEST(ChartZoom, ScrollPositionFollowsTheWindowStart)
{
    // Bars 40000 .. 44000 in a window of 365 days: the latest start ends the window a day
    // after the last bar, 44001 - 365 = 43636; the scroll range runs from 40000 to it.
    EXPECT_EQ(LastWindowStart(5, 365, 40000, 44000), 43636);
    EXPECT_EQ(LastWindowStart(5, 5000, 40000, 44000), 40000);   // a window longer than the data
    // Windows shorter than the unit start at the last bar (1 Jan 2026 = 46023, 1 Oct 2026
    // = 46296): ending at the next period (46388) they would start after it and hold no bar.
    EXPECT_EQ(LastWindowStart(1, 90, 40000, 46023), 46023);    // three months of years
    EXPECT_EQ(LastWindowStart(1, 180, 40000, 46023), 46023);   // six months of years
    EXPECT_EQ(LastWindowStart(2, 90, 40000, 46296), 46296);    // three months of quarters
    EXPECT_EQ(LastWindowStart(2, 180, 40000, 46296), 46208);   // longer: still ends at the next quarter
    const ScrollSync s = SyncScrollPos(5, 41000, 365, 40000, 44000, 1000, 0);
    EXPECT_EQ(s.zpMin, 41000);
    EXPECT_EQ(s.zpMax, 41365);
    EXPECT_EQ(s.position, 275);   // 1000 x 1000 / 3636
    // A start a hair below the latest (as read back from the settings) is the end.
    EXPECT_EQ(SyncScrollPos(5, 43636 - 1e-7, 365, 40000, 44000, 1000, 0).position, 1000);
    EXPECT_EQ(SyncScrollPos(5, 43636 - 1e-7, 365, 40000, 44000, 898, 0).position, 898);
    EXPECT_EQ(ScrollToDate(0, 1000, 40000, 43636), 40000);
    EXPECT_EQ(ScrollToDate(250, 1000, 40000, 43636), 40909);
    EXPECT_EQ(ScrollToDate(1000, 1000, 40000, 43636), 43636);   // the end shows the last bar
    EXPECT_EQ(ScrollToDate(5000, 1000, 40000, 43636), 43636);   // clamped to the range
    // A start at or past the last bar moves back to the latest start: no empty time.
    for (double start : {44000.0, 44002.0, 43700.0}) {
        const ScrollSync end = SyncScrollPos(5, start, 365, 40000, 44000, 1000, 0);
        EXPECT_EQ(end.zpMin, 43636) << start;
        EXPECT_EQ(end.zpMax, 44001) << start;
        EXPECT_EQ(end.position, 1000) << start;
    }
    // A unit without bars is taken as [now, now + 1 day].
    const ScrollSync none = SyncScrollPos(5, 0, 365, 0, 0, 1000, 45000.25);
    EXPECT_EQ(none.first, 45000.25);
    EXPECT_EQ(none.last, 45001.25);
    // One bar (Thursday 18 June 2020 = 44000) is a unit with bars: the window starts at
    // it, whatever the start kept or the day it is now.
    for (double start : {0.0, 43000.0, 44000.0, 44500.0}) {
        const ScrollSync one = SyncScrollPos(5, start, 90, 44000, 44000, 1000, 46000.5);
        EXPECT_EQ(one.zpMin, 44000) << start;
        EXPECT_EQ(one.zpMax, 44090) << start;
        EXPECT_EQ(one.position, -1) << start;
    }
    // Data the window from the first bar holds whole (Monday 2 October to Thursday 28
    // December 2023, 45201 .. 45288, in 90 days): it ends on Sunday 31 December, after
    // Thursday's bar; nothing scrolls.
    EXPECT_EQ(LastWindowStart(5, 90, 45201, 45288), 45201);
    EXPECT_TRUE(HoldsWhole(5, 45201 + 90, 45288));
    EXPECT_EQ(HorzScrollSize(5, 1000, 90, 45201, 45288), 10);
    EXPECT_EQ(SyncScrollPos(5, 45203, 90, 45201, 45288, 1000, 0).zpMin, 45201);
    EXPECT_EQ(SyncScrollPos(5, 45203, 90, 45201, 45288, 1000, 0).position, -1);
    // Data shorter than the window but ending on a Friday (to Friday 29 December, 88
    // days): from the first bar the window ends on Sunday 31 December, where Friday's bar
    // begins on the squeezed axis. The latest start ends it on Monday 1 January 2024
    // (45292 - 90 = 45202, Tuesday 3 October), and the range between the two starts is
    // two widths, so Home and End each reach their bar.
    EXPECT_FALSE(HoldsWhole(5, 45201 + 90, 45289));
    EXPECT_EQ(LastWindowStart(5, 90, 45201, 45289), 45202);
    EXPECT_TRUE(HoldsWhole(5, 45202 + 90, 45289));
    EXPECT_EQ(HorzScrollSize(5, 1000, 90, 45201, 45289), 2000);
    EXPECT_EQ(SyncScrollPos(5, 45202, 90, 45201, 45289, 1000, 0).position, 1000);
    EXPECT_EQ(SyncScrollPos(5, 45201, 90, 45201, 45289, 1000, 0).position, 0);
    // Data as long as the window (Thursday 28 September to Wednesday 27 December, 90
    // days): from the first bar the window ends at Wednesday's bar; the latest start is
    // Thursday 28 December - 90 = 45198.
    EXPECT_EQ(LastWindowStart(5, 90, 45197, 45287), 45198);
    EXPECT_EQ(HorzScrollSize(5, 1000, 90, 45197, 45287), 2000);
    EXPECT_EQ(SyncScrollPos(5, 45200, 90, 45197, 45287, 1000, 0).zpMin, 45198);
    EXPECT_EQ(SyncScrollPos(5, 45200, 90, 45197, 45287, 1000, 0).position, 1000);
}

TEST(ChartZoom, AStepFromEitherEndLeavesTheThumbOffThatEnd)
{
    // 25 years of days, Monday 3 January 2000 (36528) to Tuesday 31 December 2024 (45657),
    // 600 pixels wide. Five years (1825 days): int(9129 / 1826 + 1) = 5 widths, range
    // 2400; latest start Wednesday 1 January 2025 - 1825 = 43833 (3 January 2020). A day
    // back from it stands at 2400 x 7304 / 7305 = 2399.67 positions: not the end.
    EXPECT_EQ(HorzScrollSize(5, 600, 1825, 36528, 45657), 3000);
    EXPECT_EQ(LastWindowStart(5, 1825, 36528, 45657), 43833);
    EXPECT_EQ(SyncScrollPos(5, 43833, 1825, 36528, 45657, 2400, 0).position, 2400);
    EXPECT_EQ(SyncScrollPos(5, 43832, 1825, 36528, 45657, 2400, 0).position, 2399);
    // Ten years (3650 days): int(9129 / 3651 + 1) = 3 widths, range 1200; latest start
    // 45658 - 3650 = 42008; a day back: 1200 x 5479 / 5480 = 1199.78.
    EXPECT_EQ(HorzScrollSize(5, 600, 3650, 36528, 45657), 1800);
    EXPECT_EQ(LastWindowStart(5, 3650, 36528, 45657), 42008);
    EXPECT_EQ(SyncScrollPos(5, 42008, 3650, 36528, 45657, 1200, 0).position, 1200);
    EXPECT_EQ(SyncScrollPos(5, 42007, 3650, 36528, 45657, 1200, 0).position, 1199);
    // A day on from the first bar: 1200 x 1 / 5480 = 0.22 positions, not the start.
    EXPECT_EQ(SyncScrollPos(5, 36528, 3650, 36528, 45657, 1200, 0).position, 0);
    EXPECT_EQ(SyncScrollPos(5, 36529, 3650, 36528, 45657, 1200, 0).position, 1);
}

// Every history length, zoom and width of a unit: Home and End reach the first and the
// latest start, the window at the latest start holds the last bar, and a step from
// either end leaves the thumb off it, so Home and End, finding it there, still move.
struct EndsRow {
    const char* name;
    int unit;
    unsigned zoom;
};

void PrintTo(const EndsRow& r, std::ostream* os)
{
    *os << r.name;
}

class ChartZoomEnds : public ::testing::TestWithParam<EndsRow> {};

TEST_P(ChartZoomEnds, HomeAndEndReachTheFirstAndLastBarAtEveryLengthAndWidth)
{
    const EndsRow& r = GetParam();
    const double period = ZoomSpan(r.zoom);
    const double monday = 36528;   // 3 January 2000
    for (int years = 1; years <= 30; ++years) {
        // The weekday before the day `years` on: the days' last bar; other units date
        // their bars on the unit's first day.
        double lastDay = AddUnits(monday, 1, years) - 1;
        while (int(lastDay - monday) % 7 >= 5)
            lastDay -= 1;
        const double first = StartOfUnit(monday, r.unit), last = StartOfUnit(lastDay, r.unit);
        const double lastStart = LastWindowStart(r.unit, period, first, last);
        ASSERT_LE(lastStart, last) << years;
        ASSERT_GE(lastStart + period, last) << years << " years: the last window misses the last bar";
        // A window as long as the unit or longer holds the last bar whole at the latest start.
        const bool unitFits = AddUnits(last, r.unit, 1) - last <= period;
        if (unitFits)
            EXPECT_TRUE(HoldsWhole(r.unit, lastStart + period, last)) << years << " years: the last bar is cut";
        for (int width = 300; width <= 2000; width += 17) {
            SCOPED_TRACE(testing::Message() << years << " years, " << width << " pixels");
            const int range = HorzScrollSize(r.unit, width, period, first, last) - width;
            if (range <= 0) {   // nothing scrolls: the one window holds every bar
                EXPECT_LE(GraphAxisPeriod_StartOf(r.unit, lastStart), first) << "the window misses the first bar";
                if (unitFits)
                    EXPECT_TRUE(HoldsWhole(r.unit, first + period, last)) << "the window holds the last bar whole";
                continue;
            }
            ASSERT_GE(range, 2);
            EXPECT_EQ(ScrollToDate(0, range, first, lastStart), first);
            EXPECT_EQ(ScrollToDate(range, range, first, lastStart), lastStart);
            EXPECT_EQ(SyncScrollPos(r.unit, lastStart, period, first, last, range, 0).position, range);
            EXPECT_EQ(SyncScrollPos(r.unit, first, period, first, last, range, 0).position, 0);
            const double back = StepBy(lastStart, r.unit, -1, 5), on = StepBy(first, r.unit, 1, 5);
            EXPECT_LT(SyncScrollPos(r.unit, back, period, first, last, range, 0).position, range) << "a step back from the end";
            EXPECT_GT(SyncScrollPos(r.unit, on, period, first, last, range, 0).position, 0) << "a step on from the start";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(UnitsAndZooms, ChartZoomEnds,
                         ::testing::Values(EndsRow{"days_3_months", 5, ID_ZOOM_3MONTHS},
                                           EndsRow{"days_6_months", 5, ID_ZOOM_6MONTHS},
                                           EndsRow{"days_1_year", 5, ID_ZOOM_1YEAR},
                                           EndsRow{"days_2_years", 5, ID_ZOOM_2YEARS},
                                           EndsRow{"days_5_years", 5, ID_ZOOM_5YEARS},
                                           EndsRow{"days_10_years", 5, ID_ZOOM_10YEARS},
                                           EndsRow{"weeks_1_year", 4, ID_ZOOM_1YEAR},
                                           EndsRow{"weeks_5_years", 4, ID_ZOOM_5YEARS},
                                           EndsRow{"weeks_10_years", 4, ID_ZOOM_10YEARS},
                                           EndsRow{"months_2_years", 3, ID_ZOOM_2YEARS},
                                           EndsRow{"months_10_years", 3, ID_ZOOM_10YEARS},
                                           EndsRow{"quarters_3_months", 2, ID_ZOOM_3MONTHS},
                                           EndsRow{"quarters_5_years", 2, ID_ZOOM_5YEARS},
                                           EndsRow{"years_3_months", 1, ID_ZOOM_3MONTHS},
                                           EndsRow{"years_10_years", 1, ID_ZOOM_10YEARS}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChartZoom, CorruptWindowStartsEndInBoundedTimeInsideTheData)
{
    for (double bad : {std::nan(""), 1e300, std::numeric_limits<double>::infinity(), -1e300}) {
        for (int unit = 1; unit <= 5; ++unit) {
            const ScrollSync s = SyncScrollPos(unit, bad, 365, 40000, 44000, 1000, 0);
            EXPECT_GE(s.zpMin, 40000) << bad << " unit " << unit;
            EXPECT_LE(s.zpMin, LastWindowStart(unit, 365, 40000, 44000)) << bad << " unit " << unit;
        }
    }
}

TEST(ChartZoom, BarGeometryFillsThePlotOutsideAutomaticZoom)
{
    const BarGeometry a = BarGeometryFor(true, 5, 1, 1000, 99);
    EXPECT_EQ(a.width, 5);
    EXPECT_EQ(a.gap, 1);
    const BarGeometry f = BarGeometryFor(false, 5, 3, 1000, 99);   // 1000 / 100
    EXPECT_EQ(f.width, 10);
    EXPECT_EQ(f.gap, 3);
    const BarGeometry narrow = BarGeometryFor(false, 5, 3, 50, 99);   // 0 becomes 1
    EXPECT_EQ(narrow.width, 1);
    EXPECT_EQ(narrow.gap, 0);
}

TEST(ChartZoom, PeriodsAreCountedByTheCalendar)
{
    // 2001-03-15 .. 2005-08-20.
    EXPECT_EQ(CountPeriods(1, 36965, 38584, 5), 4);
    EXPECT_EQ(CountPeriods(2, 36965, 38584, 5), 18);   // 2001Q1 .. 2005Q3
    EXPECT_EQ(CountPeriods(3, 36965, 38584, 5), 53);   // March 2001 .. August 2005
    EXPECT_EQ(CountPeriods(5, 45289, 45292, 7), 3);
    EXPECT_EQ(CountPeriods(5, 45289, 45292, 5), 5);    // Friday to Monday: one week of five days
}

struct LayoutRow {
    const char* name;
    unsigned type;
    int client;
    int legend;
    std::vector<int> heights;
    bool reset;
};

class ChartZoomLayout : public ::testing::TestWithParam<LayoutRow> {};

TEST_P(ChartZoomLayout, SharesTheHeightByReferenceHeight)
{
    const LayoutRow& r = GetParam();
    const StackLayout l = LayoutStack({{100, true}, {200, true}, {100, true}}, r.client, r.legend, r.type, 1000);
    EXPECT_EQ(l.height, r.heights);
    EXPECT_EQ(l.resetScroll, r.reset);
    EXPECT_EQ(l.top[0], r.legend);
    EXPECT_EQ(l.top[1], r.legend + r.heights[0]);
    EXPECT_EQ(l.top[2], r.legend + r.heights[0] + r.heights[1]);
}

INSTANTIATE_TEST_SUITE_P(Types, ChartZoomLayout,
                         ::testing::Values(LayoutRow{"DynamicKeepsReferenceHeights", 33003, 800, 0, {100, 200, 100}, true},
                                           LayoutRow{"NoScrollFillsTheClient", 33001, 800, 0, {200, 400, 200}, false},
                                           LayoutRow{"NoScrollBelowALegend", 33001, 840, 40, {200, 400, 200}, false},
                                           LayoutRow{"FixedUsesTheStackHeight", 33002, 800, 0, {250, 500, 250}, true},
                                           LayoutRow{"UnknownTypeIsDynamic", 12345, 800, 0, {100, 200, 100}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChartZoom, HiddenChartsTakeNoShareAndZeroHeightsDivideNothing)
{
    const StackLayout l = LayoutStack({{100, true}, {200, false}, {100, true}}, 800, 0, 33001, 0);
    EXPECT_EQ(l.height, (std::vector<int>{400, 0, 400}));
    EXPECT_EQ(l.top[1], -1);
    const StackLayout z = LayoutStack({{0, true}, {0, true}}, 800, 0, 33001, 0);
    EXPECT_EQ(z.height, (std::vector<int>{0, 0}));
}
