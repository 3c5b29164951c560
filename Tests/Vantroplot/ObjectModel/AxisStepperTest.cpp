// Period stepper: boundaries of every unit, the levels each step crosses, the
// five-day week and the guarantee that a walk ends.
#include "ObjectModel/SPeriodStepper.h"
#include "ObjectModel/EPUnits.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

namespace AxisStepperTest_detail {

struct Visit
{
    COleDateTime date;
    int changed;
};

// Walks as the period axis does, with a cap so that a fault cannot hang the test.
std::vector<Visit> Walk(const COleDateTime& start, const COleDateTime& end, int units, int daysInWeek,
                        int cap = 1000)
{
    SPeriodStepper s;
    s.Init(start, end, daysInWeek);
    s.UnitLevel(units);
    std::vector<Visit> out;
    while (!s.IsAtEnd() && int(out.size()) < cap) {
        out.push_back({s.m_current, s.m_changed});
        s.StepNext();
    }
    return out;
}

COleDateTime StepDay(int y, int m, int d) { return COleDateTime(y, m, d, 0, 0, 0); }

void ExpectWalk(const std::vector<Visit>& got, const std::vector<Visit>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].date.m_dt, want[i].date.m_dt) << "boundary " << i << " "
            << qPrintable(got[i].date.Format("%Y-%m-%d %H:%M:%S"));
        EXPECT_EQ(got[i].changed, want[i].changed) << "boundary " << i;
    }
}

} // namespace AxisStepperTest_detail

using AxisStepperTest_detail::StepDay;
using AxisStepperTest_detail::ExpectWalk;
using AxisStepperTest_detail::Walk;

TEST(AxisStepper, UnitLevelsAndInit)
{
    SPeriodStepper s;
    s.Init(StepDay(2021, 3, 3), StepDay(2021, 9, 9), 5);
    EXPECT_EQ(s.m_level, 0);
    EXPECT_EQ(s.m_changed, 0);
    EXPECT_EQ(s.m_daysInWeek, 5);
    EXPECT_DOUBLE_EQ(s.m_previous.m_dt, StepDay(2021, 3, 3).m_dt);
    const int table[][2] = {{1, 2}, {2, 4}, {3, 8}, {4, 16}, {5, 32}, {0, 32}, {9, 32}};
    for (const auto& row : table) {
        EXPECT_EQ(s.UnitLevel(row[0]), row[1]);
        EXPECT_EQ(s.m_level, row[1]);
    }
}

TEST(AxisStepper, YearsStopAtTheEndBoundary)
{
    // 1 January 2022 coincides with the end and is not visited.
    ExpectWalk(Walk(StepDay(2019, 6, 1), StepDay(2022, 1, 1), EPUnits_Year, 7),
               {{StepDay(2019, 6, 1), 0}, {StepDay(2020, 1, 1), 2}, {StepDay(2021, 1, 1), 2}});
}

TEST(AxisStepper, QuartersReportYearCrossings)
{
    ExpectWalk(Walk(StepDay(2020, 11, 15), StepDay(2021, 8, 1), EPUnits_Quarter, 7),
               {{StepDay(2020, 11, 15), 0}, {StepDay(2021, 1, 1), 2}, {StepDay(2021, 4, 1), 4}, {StepDay(2021, 7, 1), 4}});
}

TEST(AxisStepper, MonthsReportQuarterCrossings)
{
    ExpectWalk(Walk(StepDay(2021, 1, 15), StepDay(2021, 6, 15), EPUnits_Month, 7),
               {{StepDay(2021, 1, 15), 0}, {StepDay(2021, 2, 1), 8}, {StepDay(2021, 3, 1), 8}, {StepDay(2021, 4, 1), 4},
                {StepDay(2021, 5, 1), 8}, {StepDay(2021, 6, 1), 8}});
    ExpectWalk(Walk(StepDay(2021, 12, 10), StepDay(2022, 1, 10), EPUnits_Month, 7),
               {{StepDay(2021, 12, 10), 0}, {StepDay(2022, 1, 1), 2}});
}

TEST(AxisStepper, WeeksStartOnSundayAndReportCrossings)
{
    // 22 December 2021 is a Wednesday; its week started on Sunday 19 December.
    ExpectWalk(Walk(StepDay(2021, 12, 22), StepDay(2022, 1, 20), EPUnits_Week, 7),
               {{StepDay(2021, 12, 22), 0}, {StepDay(2021, 12, 26), 16}, {StepDay(2022, 1, 2), 2}, {StepDay(2022, 1, 9), 16},
                {StepDay(2022, 1, 16), 16}});
    // Sunday 27 March 2022 to Sunday 3 April crosses a quarter; 24 April to 1 May a month.
    ExpectWalk(Walk(StepDay(2022, 3, 27), StepDay(2022, 5, 2), EPUnits_Week, 7),
               {{StepDay(2022, 3, 27), 0}, {StepDay(2022, 4, 3), 4}, {StepDay(2022, 4, 10), 16}, {StepDay(2022, 4, 17), 16},
                {StepDay(2022, 4, 24), 16}, {StepDay(2022, 5, 1), 8}});
}

TEST(AxisStepper, SevenDayWeekVisitsEveryDay)
{
    // Thursday 29 April 2021 to Monday 3 May: Friday 30 April, Saturday 1 May (month),
    // Sunday 2 May (week).
    ExpectWalk(Walk(StepDay(2021, 4, 29), StepDay(2021, 5, 3), EPUnits_Day, 7),
               {{StepDay(2021, 4, 29), 0}, {StepDay(2021, 4, 30), 32}, {StepDay(2021, 5, 1), 8}, {StepDay(2021, 5, 2), 16}});
    // 31 March to 1 April crosses a quarter.
    ExpectWalk(Walk(StepDay(2021, 3, 31), StepDay(2021, 4, 2), EPUnits_Day, 7),
               {{StepDay(2021, 3, 31), 0}, {StepDay(2021, 4, 1), 4}});
}

TEST(AxisStepper, FiveDayWeekSkipsWeekends)
{
    // Friday 8 January 2021 goes straight to Monday 11 January (a new week).
    ExpectWalk(Walk(StepDay(2021, 1, 7), StepDay(2021, 1, 13), EPUnits_Day, 5),
               {{StepDay(2021, 1, 7), 0}, {StepDay(2021, 1, 8), 32}, {StepDay(2021, 1, 11), 16}, {StepDay(2021, 1, 12), 32}});
    // Friday 31 December 2021 to Monday 3 January 2022 crosses the year.
    ExpectWalk(Walk(StepDay(2021, 12, 31), StepDay(2022, 1, 4), EPUnits_Day, 5),
               {{StepDay(2021, 12, 31), 0}, {StepDay(2022, 1, 3), 2}});
    // A walk starting on a Saturday moves to Monday too.
    ExpectWalk(Walk(StepDay(2021, 1, 9), StepDay(2021, 1, 12), EPUnits_Day, 5),
               {{StepDay(2021, 1, 9), 0}, {StepDay(2021, 1, 11), 16}});
}

TEST(AxisStepper, HoursAndMinutesCutThenAdvance)
{
    SPeriodStepper s;
    const COleDateTime t(2021, 1, 1, 10, 30, 15);
    s.Init(t, COleDateTime(2021, 1, 2, 0, 0, 0), 7);
    s.m_level = SPeriodStepper::Level_Hour;
    ASSERT_TRUE(s.StepNext());
    EXPECT_DOUBLE_EQ(s.m_current.m_dt, COleDateTime(2021, 1, 1, 11, 0, 0).m_dt);
    EXPECT_EQ(s.m_changed, 0);   // hours keep the level of the last calendar crossing
    EXPECT_DOUBLE_EQ(s.m_previous.m_dt, t.m_dt);

    s.Init(t, COleDateTime(2021, 1, 2, 0, 0, 0), 7);
    s.m_level = SPeriodStepper::Level_Minute;
    ASSERT_TRUE(s.StepNext());
    EXPECT_DOUBLE_EQ(s.m_current.m_dt, COleDateTime(2021, 1, 1, 10, 31, 0).m_dt);

    // Before the epoch the fraction counts backwards: stepping still moves forward.
    const COleDateTime early(1899, 12, 29, 6, 30, 0);
    s.Init(early, COleDateTime(1900, 1, 1, 0, 0, 0), 7);
    s.m_level = SPeriodStepper::Level_Hour;
    ASSERT_TRUE(s.StepNext());
    EXPECT_NEAR(s.m_current.m_dt, COleDateTime(1899, 12, 29, 7, 0, 0).m_dt, 1e-9);
}

TEST(AxisStepper, IsAtEndRules)
{
    SPeriodStepper s;
    // Within half a second of the end counts as the end.
    s.Init(COleDateTime(2021, 1, 1, 0, 0, 0), COleDateTime(StepDay(2021, 1, 1).m_dt + 2e-6), 7);
    EXPECT_TRUE(s.IsAtEnd());
    s.Init(StepDay(2021, 1, 1), StepDay(2021, 1, 2), 7);
    EXPECT_FALSE(s.IsAtEnd());
    s.Init(StepDay(2021, 1, 3), StepDay(2021, 1, 2), 7);
    EXPECT_TRUE(s.IsAtEnd());
    // Both null: nothing to walk.
    COleDateTime null;
    null.SetStatus(COleDateTime::null);
    s.Init(null, null, 7);
    EXPECT_TRUE(s.IsAtEnd());
}

struct StepperEndCase
{
    const char* name;
    COleDateTime start;
    int units;
    int daysInWeek;
    size_t visits;   // boundaries before the walk runs out of calendar
};

class AxisStepperEnds : public testing::TestWithParam<StepperEndCase>
{
};

TEST_P(AxisStepperEnds, WalkPastTheLastDateStops)
{
    const StepperEndCase& c = GetParam();
    // An end the calendar cannot hold never stops the walk by itself.
    const COleDateTime invalidEnd(1.0e9);
    ASSERT_FALSE(invalidEnd.IsValid());
    const auto visits = Walk(c.start, invalidEnd, c.units, c.daysInWeek, 100);
    EXPECT_EQ(visits.size(), c.visits) << c.name;

    SPeriodStepper s;
    s.Init(c.start, invalidEnd, c.daysInWeek);
    s.UnitLevel(c.units);
    for (size_t i = 1; i < c.visits; ++i)
        ASSERT_TRUE(s.StepNext());
    EXPECT_FALSE(s.StepNext());
    EXPECT_TRUE(s.IsAtEnd());
    EXPECT_FALSE(s.StepNext());   // stays stopped
}

// 31 December 9999 is a Friday.
INSTANTIATE_TEST_SUITE_P(
    Cases, AxisStepperEnds,
    testing::Values(StepperEndCase{"year", StepDay(9998, 3, 1), EPUnits_Year, 7, 2},
                    StepperEndCase{"quarter", StepDay(9999, 8, 1), EPUnits_Quarter, 7, 2},
                    StepperEndCase{"month", StepDay(9999, 10, 15), EPUnits_Month, 7, 3},
                    StepperEndCase{"week", StepDay(9999, 12, 20), EPUnits_Week, 7, 2},
                    StepperEndCase{"day", StepDay(9999, 12, 30), EPUnits_Day, 7, 2},
                    StepperEndCase{"five-day", StepDay(9999, 12, 30), EPUnits_Day, 5, 2}),
    [](const testing::TestParamInfo<StepperEndCase>& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == '-')
                ch = '_';
        return n;
    });

TEST(AxisStepper, InvalidStartEndsAtOnce)
{
    SPeriodStepper s;
    s.Init(COleDateTime(-1.0e9), StepDay(2021, 1, 1), 7);
    s.UnitLevel(EPUnits_Month);
    EXPECT_TRUE(s.IsAtEnd());
    EXPECT_FALSE(s.StepNext());
}

namespace AxisStepperTest_detail {

// A day walk passing over plain days and, when asked, the weeks before `weeksFrom` and
// the months `skipMonths` allows.
std::vector<Visit> WalkSkipping(const COleDateTime& start, const COleDateTime& end, int daysInWeek, int cap = 100000,
                                double weeksFrom = -1.0e300, int skipMonths = 0, double monthsFrom = -1.0e300)
{
    SPeriodStepper s;
    s.Init(start, end, daysInWeek);
    s.UnitLevel(EPUnits_Day);
    s.m_skipPlainDays = true;
    s.m_skipWeeksBefore = weeksFrom;
    s.m_skipMonths = skipMonths;
    s.m_skipMonthsBefore = monthsFrom;
    std::vector<Visit> out;
    while (!s.IsAtEnd() && int(out.size()) < cap) {
        out.push_back({s.m_current, s.m_changed});
        s.StepNext();
    }
    return out;
}

// The steps of a walk that cross a week or more.
std::vector<Visit> Crossings(const std::vector<Visit>& walk)
{
    std::vector<Visit> out;
    for (size_t i = 1; i < walk.size(); ++i)
        if (walk[i].changed != SPeriodStepper::Level_Day)
            out.push_back(walk[i]);
    return out;
}

} // namespace AxisStepperTest_detail

// Days that start neither a week nor a month are passed over; the days that do are
// reached as the plain walk reaches them, with the same crossing.
TEST(AxisStepper, SkippingPlainDaysStopsAtWeeksAndMonths)
{
    using AxisStepperTest_detail::WalkSkipping;
    // Thursday 22 February 2024 (a leap year) to 2 April.
    ExpectWalk(WalkSkipping(StepDay(2024, 2, 22), StepDay(2024, 4, 2), 7),
               {{StepDay(2024, 2, 22), 0}, {StepDay(2024, 2, 25), 16}, {StepDay(2024, 3, 1), 8}, {StepDay(2024, 3, 3), 16},
                {StepDay(2024, 3, 10), 16}, {StepDay(2024, 3, 17), 16}, {StepDay(2024, 3, 24), 16},
                {StepDay(2024, 3, 31), 16}, {StepDay(2024, 4, 1), 4}});
    // Five-day week: a Sunday boundary is met on the Monday after it.
    ExpectWalk(WalkSkipping(StepDay(2024, 2, 22), StepDay(2024, 4, 2), 5),
               {{StepDay(2024, 2, 22), 0}, {StepDay(2024, 2, 26), 16}, {StepDay(2024, 3, 1), 8}, {StepDay(2024, 3, 4), 16},
                {StepDay(2024, 3, 11), 16}, {StepDay(2024, 3, 18), 16}, {StepDay(2024, 3, 25), 16},
                {StepDay(2024, 4, 1), 4}});
    // Across the epoch and through February 1900, which has 28 days; the walk ends on
    // reaching the last date (Monday 5 March) without visiting it.
    ExpectWalk(WalkSkipping(StepDay(1899, 12, 20), StepDay(1900, 3, 5), 5),
               {{StepDay(1899, 12, 20), 0}, {StepDay(1899, 12, 25), 16}, {StepDay(1900, 1, 1), 2}, {StepDay(1900, 1, 8), 16},
                {StepDay(1900, 1, 15), 16}, {StepDay(1900, 1, 22), 16}, {StepDay(1900, 1, 29), 16},
                {StepDay(1900, 2, 1), 8}, {StepDay(1900, 2, 5), 16}, {StepDay(1900, 2, 12), 16}, {StepDay(1900, 2, 19), 16},
                {StepDay(1900, 2, 26), 16}, {StepDay(1900, 3, 1), 8}});
}

struct StepperSkipCase
{
    const char* name;
    COleDateTime start;
    COleDateTime end;
};

class AxisStepperSkip : public ::testing::TestWithParam<StepperSkipCase> {};

// Over long spans (leap days of 1900, 2000 and 2100, weekends at both ends, a time of
// day at the start) the skipping walk meets exactly the crossings of the plain walk.
TEST_P(AxisStepperSkip, SameCrossingsAsThePlainWalk)
{
    using AxisStepperTest_detail::Crossings;
    using AxisStepperTest_detail::WalkSkipping;
    const StepperSkipCase& c = GetParam();
    for (int days : {7, 5}) {
        SCOPED_TRACE(days);
        const auto plain = Walk(c.start, c.end, EPUnits_Day, days, 100000);
        const auto skipping = WalkSkipping(c.start, c.end, days);
        ASSERT_LT(plain.size(), 100000u);
        EXPECT_LT(skipping.size(), plain.size() / 2 + 2);
        ExpectWalk(Crossings(skipping), Crossings(plain));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spans, AxisStepperSkip,
    ::testing::Values(StepperSkipCase{"year1900", StepDay(1899, 6, 3), StepDay(1901, 2, 2)},
                      StepperSkipCase{"millennium", StepDay(1999, 12, 26), StepDay(2001, 1, 1)},
                      StepperSkipCase{"leap2100", StepDay(2099, 11, 6), StepDay(2100, 3, 6)},
                      StepperSkipCase{"forty_years", StepDay(1950, 1, 2), StepDay(1990, 5, 5)},
                      StepperSkipCase{"afternoon_start", COleDateTime(2021, 1, 30, 15, 45, 0), StepDay(2021, 6, 1)},
                      StepperSkipCase{"saturday_start", StepDay(2021, 1, 9), StepDay(2021, 3, 13)}),
    [](const ::testing::TestParamInfo<StepperSkipCase>& info) { return std::string(info.param.name); });

// Weeks that start before the given day are passed over as well; every other crossing
// of the plain walk is met, months included, and the weeks from that day on.
TEST(AxisStepper, SkippingWeeksBeforeADay)
{
    using AxisStepperTest_detail::Crossings;
    using AxisStepperTest_detail::Visit;
    using AxisStepperTest_detail::WalkSkipping;
    const COleDateTime start = StepDay(2023, 11, 8), end = StepDay(2024, 6, 20);
    // Sunday 24 March 2024.
    const double until = std::floor(DATE2Normalised(StepDay(2024, 3, 24).m_dt));
    for (int days : {7, 5}) {
        SCOPED_TRACE(days);
        // Expected: the plain crossings less the weeks whose Sunday comes before that day
        // (a five-day walk meets a week on its Monday, the day after the Sunday).
        std::vector<Visit> want;
        for (const Visit& v : Crossings(WalkSkipping(start, end, days))) {
            const double sunday = std::floor(DATE2Normalised(v.date.m_dt)) - (days == 5 ? 1.0 : 0.0);
            if (v.changed != SPeriodStepper::Level_Week || sunday >= until)
                want.push_back(v);
        }
        ExpectWalk(Crossings(WalkSkipping(start, end, days, 1000, until)), want);
        // Seven month starts (1 December to 1 June) and the Sundays from 24 March to
        // 16 June (13); in the five-day walk Sunday 31 March falls on Monday 1 April, a
        // quarter start, and Sunday 2 June on Monday 3 June with the month that began
        // on Saturday 1 June.
        EXPECT_EQ(want.size(), days == 7 ? 7u + 13u : 7u + 11u);
    }
}

// Months that start no quarter (or no year) are passed over too when asked; the days the
// walk still meets carry the crossing the plain walk gives them.
TEST(AxisStepper, SkippingMonthsKeepsThePlainCrossings)
{
    using AxisStepperTest_detail::Crossings;
    using AxisStepperTest_detail::Visit;
    using AxisStepperTest_detail::WalkSkipping;
    const COleDateTime start = StepDay(2022, 10, 12), end = StepDay(2024, 8, 20);
    // Weeks before Sunday 5 May 2024 are passed over as well.
    const double until = std::floor(DATE2Normalised(StepDay(2024, 5, 5).m_dt));
    for (int skipMonths : {int(SPeriodStepper::Level_Month), int(SPeriodStepper::Level_Quarter)}) {
        for (int days : {7, 5}) {
            SCOPED_TRACE(testing::Message() << days << " " << skipMonths);
            // Kept: years; weeks from `until` on; months (and quarters) only where they
            // fall on a day that starts a week from `until` on (a Sunday, or the Monday
            // of a five-day walk), as the walk stops there for the week anyway.
            std::vector<Visit> want;
            for (const Visit& v : Crossings(WalkSkipping(start, end, days))) {
                const int weekday = v.date.GetDayOfWeek() - 1;   // 0 Sunday
                const double sunday = std::floor(DATE2Normalised(v.date.m_dt)) - weekday;
                const bool weekStart = weekday == (days == 5 ? 1 : 0);
                bool keep = true;
                if (v.changed == SPeriodStepper::Level_Week)
                    keep = sunday >= until;
                else if (v.changed == SPeriodStepper::Level_Month
                         || (v.changed == SPeriodStepper::Level_Quarter && skipMonths == SPeriodStepper::Level_Quarter))
                    keep = weekStart && sunday >= until;
                if (keep)
                    want.push_back(v);
            }
            ExpectWalk(Crossings(WalkSkipping(start, end, days, 1000, until, skipMonths)), want);
        }
    }
}

// Every month starting before a given day is passed over, years included; the weeks are
// still met, with the crossing the plain walk gives them, and every boundary from that
// day on.
TEST(AxisStepper, SkippingMonthsBeforeADay)
{
    using AxisStepperTest_detail::Crossings;
    using AxisStepperTest_detail::Visit;
    using AxisStepperTest_detail::WalkSkipping;
    const COleDateTime start = StepDay(2022, 10, 12), end = StepDay(2024, 8, 20);
    // Months before 1 April 2024 (a Monday); weeks before Sunday 5 November 2023 too.
    const double months = std::floor(DATE2Normalised(StepDay(2024, 4, 1).m_dt));
    const double weeks = std::floor(DATE2Normalised(StepDay(2023, 11, 5).m_dt));
    for (int days : {7, 5}) {
        SCOPED_TRACE(days);
        std::vector<Visit> want;
        for (const Visit& v : Crossings(WalkSkipping(start, end, days))) {
            const int weekday = v.date.GetDayOfWeek() - 1;   // 0 Sunday
            const double day = std::floor(DATE2Normalised(v.date.m_dt));
            const bool weekStart = weekday == (days == 5 ? 1 : 0);
            const bool keptWeek = weekStart && day - weekday >= weeks;
            if (v.changed == SPeriodStepper::Level_Week ? day - weekday >= weeks : day >= months || keptWeek)
                want.push_back(v);
        }
        const auto got = Crossings(WalkSkipping(start, end, days, 1000, weeks, 0, months));
        ExpectWalk(got, want);
        // 1 January 2023 (a Sunday) begins a week that is passed over too; 1 January
        // 2024 (a Monday) is where the five-day walk meets its week.
        int years = 0;
        for (const Visit& v : got)
            years += v.changed == SPeriodStepper::Level_Year;
        EXPECT_EQ(years, days == 5 ? 1 : 0);
    }
}
