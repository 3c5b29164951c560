#include "DovrauiDate.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

// Expected values in this file were worked out with Python's datetime module
// (proleptic Gregorian): date value = (t - datetime(1899,12,30)).total_seconds()/86400,
// and for values below 0 the whole part is the day and the fraction the time after
// its midnight, carrying the minus sign (day - time for the linear day `day`).
// Weekdays from isoweekday() % 7 (0 Sunday).
struct ConversionCase
{
    int y, m, d, h, mi, s;
    double date;
    int dayOfWeek;   // 0 Sunday
};

const ConversionCase kConversions[] = {
    {1899, 12, 30, 0, 0, 0, 0.0, 6},
    {1899, 12, 31, 0, 0, 0, 1.0, 0},
    {1900, 1, 1, 0, 0, 0, 2.0, 1},
    {1900, 2, 28, 0, 0, 0, 60.0, 3},
    {1900, 3, 1, 0, 0, 0, 61.0, 4},   // 1900 is no leap year
    {2000, 2, 29, 0, 0, 0, 36585.0, 2},
    {2024, 2, 29, 12, 0, 0, 45351.5, 4},
    {1899, 12, 29, 6, 0, 0, -1.25, 5},
    {1899, 12, 30, 12, 0, 0, 0.5, 6},
    {1800, 1, 1, 18, 0, 0, -36522.75, 3},
    {1752, 9, 14, 8, 30, 15, -53797.35434027778, 4},
    // Times of day on the first and on the last day of the range.
    {100, 1, 1, 0, 0, 0, -657434.0, 5},
    {100, 1, 1, 0, 0, 1, -657434.0000115741, 5},
    {100, 1, 1, 12, 0, 0, -657434.5, 5},
    {100, 1, 1, 23, 59, 59, -657434.9999884259, 5},
    {9999, 12, 31, 0, 0, 0, 2958465.0, 5},
    {9999, 12, 31, 12, 0, 0, 2958465.5, 5},
    {9999, 12, 31, 23, 59, 59, 2958465.999988426, 5},
    {1970, 1, 1, 0, 0, 0, 25569.0, 4},
    {2026, 12, 14, 5, 30, 0, 46370.229166666664, 1},
    {1600, 2, 29, 23, 0, 0, -109512.95833333333, 2},
};

// The calendar fields of a row, and the check that a conversion gave them back.
SYSTEMTIME FieldsOf(const ConversionCase& c)
{
    SYSTEMTIME st;
    st.wYear = uint16_t(c.y);
    st.wMonth = uint16_t(c.m);
    st.wDay = uint16_t(c.d);
    st.wHour = uint16_t(c.h);
    st.wMinute = uint16_t(c.mi);
    st.wSecond = uint16_t(c.s);
    return st;
}

void ExpectFields(const SYSTEMTIME& st, const ConversionCase& c)
{
    EXPECT_EQ(st.wYear, c.y);
    EXPECT_EQ(st.wMonth, c.m);
    EXPECT_EQ(st.wDay, c.d);
    EXPECT_EQ(st.wHour, c.h);
    EXPECT_EQ(st.wMinute, c.mi);
    EXPECT_EQ(st.wSecond, c.s);
    EXPECT_EQ(st.wDayOfWeek, c.dayOfWeek);
    EXPECT_EQ(st.wMilliseconds, 0);
}

TEST(DovrauiDate, SystemTimeToVariantTimeMatchesTable)
{
    for (const auto& c : kConversions) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s);
        const SYSTEMTIME st = FieldsOf(c);
        DATE d = 12345.0;
        ASSERT_EQ(SystemTimeToVariantTime(&st, &d), 1);
        EXPECT_NEAR(d, c.date, 1e-9);
    }
}

TEST(DovrauiDate, VariantTimeToSystemTimeMatchesTable)
{
    for (const auto& c : kConversions) {
        SCOPED_TRACE(c.date);
        SYSTEMTIME st;
        ASSERT_EQ(VariantTimeToSystemTime(c.date, &st), 1);
        ExpectFields(st, c);
    }
}

TEST(DovrauiDate, ConversionRejectsImpossibleValues)
{
    const SYSTEMTIME bad[] = {
        {2023, 2, 0, 29, 0, 0, 0, 0},   // 29 February of a common year
        {1900, 2, 0, 29, 0, 0, 0, 0},
        {2024, 13, 0, 1, 0, 0, 0, 0},
        {2024, 0, 0, 1, 0, 0, 0, 0},
        {2024, 4, 0, 31, 0, 0, 0, 0},
        {2024, 1, 0, 1, 24, 0, 0, 0},
        {2024, 1, 0, 1, 0, 60, 0, 0},
        {2024, 1, 0, 1, 0, 0, 60, 0},
        {99, 12, 0, 31, 0, 0, 0, 0},
        {10000, 1, 0, 1, 0, 0, 0, 0},
    };
    for (const SYSTEMTIME& st : bad) {
        DATE d = 7.0;
        EXPECT_EQ(SystemTimeToVariantTime(&st, &d), 0) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
        EXPECT_EQ(d, 7.0);
    }
    SYSTEMTIME st{};
    st.wYear = 77;
    for (double v : {MIN_DATE - 1.0, MAX_DATE + 1.0, std::nan(""), double(INFINITY)}) {
        EXPECT_EQ(VariantTimeToSystemTime(v, &st), 0) << v;
        EXPECT_EQ(st.wYear, 77);
    }
}

// Every time of day on the first and the last day of the range is a valid date;
// the days just outside are not (0099-12-31 12:00 and 23:59:59, 10000-01-01 00:00
// and 12:00, worked out as the table above).
TEST(DovrauiDate, WholeFirstAndLastDayAreInRange)
{
    for (const auto& c : kConversions) {
        if (c.y != 100 && c.y != 9999)
            continue;
        SCOPED_TRACE(c.date);
        const COleDateTime t(c.date);
        EXPECT_TRUE(t.IsValid());
        EXPECT_TRUE(DATE_InRange(c.date));
        EXPECT_EQ(t.GetHour(), c.h);
        EXPECT_EQ(COleTime_SoDay(t).m_dt, c.y == 100 ? -657434.0 : 2958465.0);
        const COleDateTime end = COleTime_EoDay(t);
        EXPECT_TRUE(end.IsValid());
        EXPECT_NEAR(end.m_dt, c.y == 100 ? -657434.9999884259 : 2958465.999988426, 1e-9);
    }
    for (double outside : {-657435.5, -657435.9999884259, 2958466.0, 2958466.5}) {
        SYSTEMTIME st{};
        st.wYear = 77;
        EXPECT_EQ(VariantTimeToSystemTime(outside, &st), 0) << outside;
        EXPECT_EQ(st.wYear, 77);
        EXPECT_FALSE(COleDateTime(outside).IsValid()) << outside;
        EXPECT_FALSE(DATE_InRange(outside)) << outside;
    }
}

TEST(DovrauiDate, RoundsToTheNearestSecond)
{
    SYSTEMTIME st;
    // 2024-02-29 23:59:59.6 rounds into the next day.
    ASSERT_EQ(VariantTimeToSystemTime(45351.0 + 86399.6 / 86400.0, &st), 1);
    EXPECT_EQ(st.wMonth, 3);
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wHour, 0);
    EXPECT_EQ(st.wSecond, 0);
    // 10:00:00.4 stays.
    ASSERT_EQ(VariantTimeToSystemTime(45351.0 + 36000.4 / 86400.0, &st), 1);
    EXPECT_EQ(st.wHour, 10);
    EXPECT_EQ(st.wSecond, 0);
    // Before the epoch the time counts from the day's midnight: -2.75 is 1899-12-28 18:00.
    ASSERT_EQ(VariantTimeToSystemTime(-2.75, &st), 1);
    EXPECT_EQ(st.wDay, 28);
    EXPECT_EQ(st.wHour, 18);
    // -0.5 names the epoch day itself, like 0.5.
    ASSERT_EQ(VariantTimeToSystemTime(-0.5, &st), 1);
    EXPECT_EQ(st.wYear, 1899);
    EXPECT_EQ(st.wDay, 30);
    EXPECT_EQ(st.wHour, 12);
}

TEST(DovrauiDate, NormalisedIsLinearAroundTheEpoch)
{
    struct { double date, normalised; } cases[] = {
        {0.0, 0.0}, {0.25, 0.25}, {45351.5, 45351.5}, {-1.0, -1.0}, {-1.25, -0.75},
        {-2.75, -1.25}, {-36522.75, -36521.25}, {-0.5, 0.5},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(DATE2Normalised(c.date), c.normalised) << c.date;
        if (c.date != -0.5) {   // -0.5 and 0.5 are one instant; 0.5 is the canonical form
            EXPECT_DOUBLE_EQ(Normalised2DATE(c.normalised), c.date) << c.normalised;
        }
    }
    // 1899-12-29 18:00 plus 12 hours is 1899-12-30 06:00 only when added linearly.
    EXPECT_DOUBLE_EQ(Normalised2DATE(DATE2Normalised(-1.75) + 0.5), 0.25);
}

// Period boundaries of a date, as yyyymmdd; weeks run Sunday to Saturday.
// Derived in Python: Sunday = d - (isoweekday() % 7) days, Saturday = Sunday + 6,
// month and quarter ends from calendar.monthrange.
struct PeriodCase
{
    int date, soWeek, eoWeek, soMonth, eoMonth, soQuarter, eoQuarter, soYear, eoYear, quarter;
};

const PeriodCase kPeriods[] = {
    {20240101, 20231231, 20240106, 20240101, 20240131, 20240101, 20240331, 20240101, 20241231, 1},
    {20231231, 20231231, 20240106, 20231201, 20231231, 20231001, 20231231, 20230101, 20231231, 4},
    {20240229, 20240225, 20240302, 20240201, 20240229, 20240101, 20240331, 20240101, 20241231, 1},
    {20240331, 20240331, 20240406, 20240301, 20240331, 20240101, 20240331, 20240101, 20241231, 1},
    {20240401, 20240331, 20240406, 20240401, 20240430, 20240401, 20240630, 20240101, 20241231, 2},
    {20250301, 20250223, 20250301, 20250301, 20250331, 20250101, 20250331, 20250101, 20251231, 1},
    {19000228, 19000225, 19000303, 19000201, 19000228, 19000101, 19000331, 19000101, 19001231, 1},
    {20001230, 20001224, 20001230, 20001201, 20001231, 20001001, 20001231, 20000101, 20001231, 4},
    {20210102, 20201227, 20210102, 20210101, 20210131, 20210101, 20210331, 20210101, 20211231, 1},
    {18991229, 18991224, 18991230, 18991201, 18991231, 18991001, 18991231, 18990101, 18991231, 4},
    {20260630, 20260628, 20260704, 20260601, 20260630, 20260401, 20260630, 20260101, 20261231, 2},
    {20260704, 20260628, 20260704, 20260701, 20260731, 20260701, 20260930, 20260101, 20261231, 3},
    {18000515, 18000511, 18000517, 18000501, 18000531, 18000401, 18000630, 18000101, 18001231, 2},
};

// A date in the middle of a day, so boundaries have to move the time as well.
COleDateTime Afternoon(int yyyymmdd)
{
    return COleDateTime(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100, 15, 42, 7);
}

void ExpectStart(const COleDateTime& got, int yyyymmdd)
{
    ASSERT_TRUE(got.IsValid());
    EXPECT_EQ(COleTime_YYYYMMDD(got), yyyymmdd);
    EXPECT_EQ(got.GetHour(), 0);
    EXPECT_EQ(got.GetMinute(), 0);
    EXPECT_EQ(got.GetSecond(), 0);
}

void ExpectEnd(const COleDateTime& got, int yyyymmdd)
{
    ASSERT_TRUE(got.IsValid());
    EXPECT_EQ(COleTime_YYYYMMDD(got), yyyymmdd);
    EXPECT_EQ(got.GetHour(), 23);
    EXPECT_EQ(got.GetMinute(), 59);
    EXPECT_EQ(got.GetSecond(), 59);
}

TEST(DovrauiDate, PeriodBoundariesMatchTable)
{
    for (const auto& c : kPeriods) {
        SCOPED_TRACE(c.date);
        const COleDateTime d = Afternoon(c.date);
        ASSERT_TRUE(d.IsValid());
        ExpectStart(COleTime_SoDay(d), c.date);
        ExpectEnd(COleTime_EoDay(d), c.date);
        ExpectStart(COleTime_SoWeek(d), c.soWeek);
        ExpectEnd(COleTime_EoWeek(d), c.eoWeek);
        ExpectStart(COleTime_SoMonth(d), c.soMonth);
        ExpectEnd(COleTime_EoMonth(d), c.eoMonth);
        ExpectStart(COleTime_SoQuarter(d), c.soQuarter);
        ExpectEnd(COleTime_EoQuarter(d), c.eoQuarter);
        ExpectStart(COleTime_SoYear(d), c.soYear);
        ExpectEnd(COleTime_EoYear(d), c.eoYear);
        EXPECT_EQ(COleTime_GetQuarter(d), c.quarter);
        EXPECT_EQ(COleTime_SoWeek(d).GetDayOfWeek(), 1);   // Sunday
        EXPECT_EQ(COleTime_EoWeek(d).GetDayOfWeek(), 7);   // Saturday
    }
}

TEST(DovrauiDate, AddingPeriods)
{
    // (date, months added, result) from Python: the day clamped to the target month.
    struct { int date, months, result; } months[] = {
        {20240131, 1, 20240229}, {20230131, 1, 20230228}, {20240331, -1, 20240229},
        {20240229, 12, 20250228}, {20240229, 48, 20280229}, {20241215, 1, 20250115},
        {20240115, -13, 20221215}, {18991229, 2, 19000228},
    };
    for (const auto& c : months) {
        SCOPED_TRACE(c.date);
        const COleDateTime r = COleTime_AddMonths(Afternoon(c.date), c.months);
        EXPECT_EQ(COleTime_YYYYMMDD(r), c.result);
        EXPECT_EQ(r.GetHour(), 15);
        EXPECT_EQ(r.GetMinute(), 42);
        EXPECT_EQ(r.GetSecond(), 7);
    }
    EXPECT_EQ(COleTime_YYYYMMDD(COleTime_AddYears(Afternoon(20240229), 1)), 20250228);
    EXPECT_EQ(COleTime_YYYYMMDD(COleTime_AddYears(Afternoon(20240229), -4)), 20200229);
    EXPECT_EQ(COleTime_YYYYMMDD(COleTime_AddQuarters(Afternoon(20241130), 1)), 20250228);
    EXPECT_EQ(COleTime_YYYYMMDD(COleTime_AddQuarters(Afternoon(20240515), 3)), 20250215);
    EXPECT_EQ(COleTime_YYYYMMDD(COleTime_AddWeeks(Afternoon(20241226), 1)), 20250102);
    EXPECT_EQ(COleTime_YYYYMMDD(COleTime_AddDays(Afternoon(20240228), 1)), 20240229);
    EXPECT_EQ(COleTime_YYYYMMDD(COleTime_AddDays(Afternoon(20230228), 1)), 20230301);

    // Across the epoch days are added linearly and the time of day is kept.
    const COleDateTime late(1899, 12, 28, 18, 0, 0);   // -2.75
    const COleDateTime moved = COleTime_AddDays(late, 3);
    EXPECT_DOUBLE_EQ(moved.m_dt, 1.75);
    EXPECT_DOUBLE_EQ(COleTime_AddDays(moved, -3).m_dt, -2.75);
    EXPECT_DOUBLE_EQ(COleTime_AddWeeks(COleDateTime(2024, 1, 1, 6, 0, 0), -1).m_dt,
                     COleDateTime(2023, 12, 25, 6, 0, 0).m_dt);

    // Out of the range: invalid.
    EXPECT_FALSE(COleTime_AddYears(COleDateTime(9999, 6, 1, 0, 0, 0), 1).IsValid());
    EXPECT_FALSE(COleTime_AddDays(COleDateTime(100, 1, 1, 0, 0, 0), -1).IsValid());
    EXPECT_FALSE(COleTime_AddMonths(COleDateTime(9999, 12, 1, 0, 0, 0), 1).IsValid());
}

TEST(DovrauiDate, Transitions)
{
    struct { int from, to; bool year, quarter, month, week; } cases[] = {
        {20231231, 20240101, true, true, true, false},    // Sunday to Monday of one week
        {20240106, 20240107, false, false, false, true},  // Saturday to Sunday
        {20240331, 20240401, false, true, true, false},
        {20240229, 20240301, false, false, true, false},  // Thursday to Friday
        {20240302, 20240303, false, false, false, true},
        {20240101, 20240101, false, false, false, false},
        {20240105, 20240112, false, false, false, true},  // a week apart
        {18991230, 18991231, false, false, false, true},  // across the epoch: Saturday to Sunday
        {18991229, 18991230, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const COleDateTime a = Afternoon(c.from), b = COleDateTime(c.to / 10000, c.to / 100 % 100, c.to % 100, 0, 0, 0);
        EXPECT_EQ(COleTime_IsYearTransistion(a, b), c.year);
        EXPECT_EQ(COleTime_IsQuarterTransistion(a, b), c.quarter);
        EXPECT_EQ(COleTime_IsMonthTransistion(a, b), c.month);
        EXPECT_EQ(COleTime_IsWeekTransistion(a, b), c.week);
        EXPECT_EQ(COleTime_IsWeekTransistion(b, a), c.week);
    }
    COleDateTime bad;
    bad.SetStatus(COleDateTime::invalid);
    EXPECT_FALSE(COleTime_IsYearTransistion(bad, Afternoon(20240101)));
}

TEST(DovrauiDate, InvalidDatesPropagate)
{
    COleDateTime bad(2023, 2, 29, 0, 0, 0);
    EXPECT_EQ(bad.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(bad.GetYear(), -1);
    EXPECT_EQ(bad.GetDayOfWeek(), -1);
    EXPECT_TRUE(bad.Format("%Y-%m-%d").isEmpty());
    EXPECT_FALSE(COleTime_SoMonth(bad).IsValid());
    EXPECT_FALSE(COleTime_EoWeek(bad).IsValid());
    EXPECT_FALSE(COleTime_AddDays(bad, 1).IsValid());
    EXPECT_EQ(COleTime_GetQuarter(bad), -1);
    EXPECT_EQ(COleTime_YYYYMMDD(bad), 0);

    EXPECT_FALSE(COleDateTime(MAX_DATE + 2.0).IsValid());
    EXPECT_TRUE(COleDateTime(MAX_DATE + 0.5).IsValid());
    EXPECT_FALSE(COleDateTime(std::nan("")).IsValid());

    EXPECT_EQ(COleDateTime().SetDate(2024, 2, 30), 1);
    COleDateTime ok;
    EXPECT_EQ(ok.SetDate(2024, 2, 29), 0);
    EXPECT_DOUBLE_EQ(ok.m_dt, 45351.0);
}

TEST(DovrauiDate, YyyymmddForms)
{
    const COleDateTime d = YYYYMMDD_COleTime(20240229);
    ASSERT_TRUE(d.IsValid());
    EXPECT_DOUBLE_EQ(d.m_dt, 45351.0);
    EXPECT_EQ(COleTime_YYYYMMDD(COleDateTime(45351.75)), 20240229);
    EXPECT_EQ(YYYYMMDD_COleTime(0).GetStatus(), COleDateTime::null);
    EXPECT_TRUE(YYYYMMDD_COleTime(0).Format("%Y-%m-%d").isEmpty());
    EXPECT_EQ(YYYYMMDD_COleTime(20230229).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(YYYYMMDD_COleTime(20241301).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(YYYYMMDD_COleTime(-20240101).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleTime_YYYYMMDD(YYYYMMDD_COleTime(18000515)), 18000515);
}

TEST(DovrauiDate, PartsAndDayOfYear)
{
    const COleDateTime d(2024, 12, 31, 14, 7, 9);
    EXPECT_EQ(d.GetYear(), 2024);
    EXPECT_EQ(d.GetMonth(), 12);
    EXPECT_EQ(d.GetDay(), 31);
    EXPECT_EQ(d.GetHour(), 14);
    EXPECT_EQ(d.GetMinute(), 7);
    EXPECT_EQ(d.GetSecond(), 9);
    EXPECT_EQ(d.GetDayOfWeek(), 3);    // Tuesday
    EXPECT_EQ(d.GetDayOfYear(), 366);  // leap year
    EXPECT_EQ(COleDateTime(2023, 12, 31, 0, 0, 0).GetDayOfYear(), 365);
    SYSTEMTIME st;
    ASSERT_TRUE(d.GetAsSystemTime(st));
    EXPECT_EQ(COleDateTime(st).m_dt, d.m_dt);

    const COleDateTime now = COleDateTime::GetCurrentTime();
    EXPECT_TRUE(now.IsValid());
    EXPECT_GE(now.GetYear(), 2024);
}

// Formats checked against Python's strftime under LC_ALL=C.
TEST(DovrauiDate, FormatInTheCLocale)
{
    struct { COleDateTime date; const char* format; const char* text; } cases[] = {
        {COleDateTime(2024, 3, 5, 14, 7, 9), "%Y-%m-%d", "2024-03-05"},
        {COleDateTime(2024, 3, 5, 14, 7, 9), "%d %b %Y", "05 Mar 2024"},
        {COleDateTime(2024, 3, 5, 14, 7, 9), "%B", "March"},
        {COleDateTime(2024, 3, 5, 14, 7, 9), "%y", "24"},
        {COleDateTime(2024, 3, 5, 14, 7, 9), "%a %A %b %B", "Tue Tuesday Mar March"},
        {COleDateTime(2024, 3, 5, 14, 7, 9), "%H:%M:%S %I %p", "14:07:09 02 PM"},
        {COleDateTime(2024, 3, 5, 14, 7, 9), "%j %U %W %w %u", "065 09 10 2 2"},
        {COleDateTime(2024, 3, 5, 14, 7, 9), "%c", "Tue Mar  5 14:07:09 2024"},
        {COleDateTime(2024, 3, 5, 14, 7, 9), "%x %X", "03/05/24 14:07:09"},
        {COleDateTime(2024, 3, 5, 14, 7, 9), "%D %F %T %R", "03/05/24 2024-03-05 14:07:09 14:07"},
        {COleDateTime(2024, 3, 5, 14, 7, 9), "%e|%C|%%", " 5|20|%"},
        {COleDateTime(1899, 12, 29, 0, 5, 0), "%Y-%m-%d %H:%M", "1899-12-29 00:05"},
        {COleDateTime(1899, 12, 29, 0, 5, 0), "%a %y %I %p %j %U %W", "Fri 99 12 AM 363 52 52"},
        {COleDateTime(2023, 1, 1, 12, 0, 0), "%a %I %p %j %U %W %w %u", "Sun 12 PM 001 01 00 0 7"},
        {COleDateTime(2023, 1, 1, 12, 0, 0), "COleDateTime=%Y-%m-%d %H:%M:%S\n", "COleDateTime=2023-01-01 12:00:00\n"},
        // '#' drops leading zeros; unknown codes and a lone '%' stay as written.
        {COleDateTime(2024, 3, 5, 4, 7, 9), "%#d/%#m/%#y %#H:%#M", "5/3/24 4:7"},
        {COleDateTime(2024, 3, 5, 4, 7, 9), "%Q %", "%Q %"},
        {COleDateTime(100, 1, 1, 0, 0, 0), "%Y-%m-%d", "0100-01-01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.date.Format(c.format), QString::fromUtf8(c.text)) << c.format;
    }
    // Raw negative values format as the OLE convention reads them.
    EXPECT_EQ(DATE_Format(-1.0 - 5.0 / 1440.0, "%Y-%m-%d %H:%M"), QStringLiteral("1899-12-29 00:05"));
    EXPECT_TRUE(DATE_Format(MAX_DATE + 5.0, "%Y").isEmpty());
}

// The uses the time axis and the cursor make of the helpers.
TEST(DovrauiDate, StepperStyleWalks)
{
    // Month units over mid-January to mid-June: the scale widens to 1 January .. end of June.
    const COleDateTime lo = COleTime_SoMonth(Normalised2DATE(COleDateTime(2026, 1, 15, 0, 0, 0).m_dt));
    const COleDateTime hi = COleTime_EoMonth(COleDateTime(2026, 6, 14, 0, 0, 0));
    EXPECT_EQ(COleTime_YYYYMMDD(lo), 20260101);
    EXPECT_EQ(COleTime_YYYYMMDD(hi), 20260630);
    EXPECT_EQ(hi.GetMonth(), 6);

    // Walking month starts from January: the year and quarter crossings fall where expected.
    COleDateTime cur = lo;
    int quarterCrossings = 0, yearCrossings = 0;
    for (int i = 0; i < 12; ++i) {
        const COleDateTime next = COleTime_AddMonths(COleTime_SoMonth(cur), 1);
        quarterCrossings += COleTime_IsQuarterTransistion(cur, next);
        yearCrossings += COleTime_IsYearTransistion(cur, next);
        cur = next;
    }
    EXPECT_EQ(COleTime_YYYYMMDD(cur), 20270101);
    EXPECT_EQ(quarterCrossings, 4);   // into April, July, October and January
    EXPECT_EQ(yearCrossings, 1);

    // Day steps that skip weekends: Friday 2024-03-08 goes to Monday 2024-03-11.
    COleDateTime day = COleTime_AddDays(COleTime_SoDay(COleDateTime(2024, 3, 8, 9, 0, 0)), 1);
    while (day.GetDayOfWeek() == 1 || day.GetDayOfWeek() == 7)
        day = COleTime_AddDays(day, 1);
    EXPECT_EQ(COleTime_YYYYMMDD(day), 20240311);
}

} // namespace
