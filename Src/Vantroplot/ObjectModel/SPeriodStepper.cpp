#include "ObjectModel/SPeriodStepper.h"

#include <algorithm>
#include <cmath>

namespace SPeriodStepper_detail {

// The date cut to the hour (or minute) plus one hour (or minute), on the linear
// day count so that dates before the epoch step like the others.
COleDateTime StepTime(const COleDateTime& date, bool hour)
{
    SYSTEMTIME st;
    if (!date.IsValid() || !VariantTimeToSystemTime(date.m_dt, &st))
        return COleDateTime(-1.0e300);
    if (hour)
        st.wMinute = 0;
    st.wSecond = 0;
    st.wMilliseconds = 0;
    DATE cut = 0;
    if (!SystemTimeToVariantTime(&st, &cut))
        return COleDateTime(-1.0e300);
    const double step = hour ? 1.0 / 24.0 : 1.0 / 1440.0;
    return COleDateTime(Normalised2DATE(DATE2Normalised(cut) + step));
}

// Day of the week of a linear day number: 0 Sunday .. 6 Saturday (day 1 was a Sunday).
int WeekdayOf(double linearDay)
{
    const long long d = (long long)std::floor(linearDay) - 1;
    return int(((d % 7) + 7) % 7);
}

// The start of the next day; with a short week, Saturdays and Sundays are passed over.
// Invalid once the calendar ends.
COleDateTime NextDay(const COleDateTime& date, bool skipWeekend)
{
    if (!date.IsValid())
        return COleDateTime(-1.0e300);
    double day = std::floor(DATE2Normalised(date.m_dt)) + 1.0;
    if (skipWeekend) {
        const int dow = WeekdayOf(day);
        if (dow == 6)
            day += 2.0;
        else if (dow == 0)
            day += 1.0;
    }
    return COleDateTime(Normalised2DATE(day));
}

int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)))
        return 29;
    return month >= 1 && month <= 12 ? days[month - 1] : 31;
}

// The next day of the walk on or after the first day, after `date`, of a new
// Sunday-based week or a new month: the days in between cross nothing. `fields`
// are the date's calendar fields. Weeks starting before `weeksFrom`, the months
// `skipMonths` allows and every month starting before `monthsFrom` are passed over;
// `passed` tells whether a month was.
COleDateTime NextWeekOrMonth(const COleDateTime& date, const SYSTEMTIME& fields, bool skipWeekend, double weeksFrom,
                             int skipMonths, double monthsFrom, bool& passed)
{
    passed = false;
    const COleDateTime plain = NextDay(date, skipWeekend);
    if (!plain.IsValid())
        return plain;
    const double today = std::floor(DATE2Normalised(date.m_dt));
    // A time of day may round the fields onto the next day: step plainly once.
    if (today != DATE2Normalised(date.m_dt))
        return plain;
    double sunday = today - WeekdayOf(today) + 7.0;
    if (sunday < weeksFrom)
        sunday += 7.0 * std::ceil((std::min(weeksFrom, 1.0e7) - sunday) / 7.0);
    double month = today + double(DaysInMonth(fields.wYear, fields.wMonth) - fields.wDay + 1);
    if (skipMonths == SPeriodStepper::Level_Month || skipMonths == SPeriodStepper::Level_Quarter || month < monthsFrom) {
        // `month` starts the month after (year, m).
        int year = fields.wYear, m = fields.wMonth;
        while (month < sunday) {
            const int nextYear = m == 12 ? year + 1 : year, nextMonth = m == 12 ? 1 : m + 1;
            const bool byRule = nextMonth != 1 && (skipMonths == SPeriodStepper::Level_Quarter ||
                                                   (skipMonths == SPeriodStepper::Level_Month && (nextMonth - 1) % 3 != 0));
            if (!byRule && !(month < monthsFrom))
                break;
            month += double(DaysInMonth(nextYear, nextMonth));
            year = nextYear;
            m = nextMonth;
            passed = true;
        }
    }
    double boundary = std::min(sunday, month);
    if (boundary <= DATE2Normalised(plain.m_dt))
        return plain;
    // The walk would land on the first weekday on or after the boundary.
    if (skipWeekend) {
        const int dow = WeekdayOf(boundary);
        if (dow == 6)
            boundary += 2.0;
        else if (dow == 0)
            boundary += 1.0;
    }
    return COleDateTime(Normalised2DATE(boundary));
}

// The coarsest calendar unit between two valid dates, down to `finest`; `a` and `b`
// hold their calendar fields.
int Crossing(const COleDateTime& from, const SYSTEMTIME& a, const COleDateTime& to, const SYSTEMTIME& b, int finest)
{
    if (a.wYear != b.wYear)
        return SPeriodStepper::Level_Year;
    if (finest > SPeriodStepper::Level_Quarter && (a.wMonth - 1) / 3 != (b.wMonth - 1) / 3)
        return SPeriodStepper::Level_Quarter;
    if (finest > SPeriodStepper::Level_Month && a.wMonth != b.wMonth)
        return SPeriodStepper::Level_Month;
    if (finest > SPeriodStepper::Level_Week) {
        // Sunday-based weeks: the Sunday on or before each day.
        const double da = std::floor(DATE2Normalised(from.m_dt)), db = std::floor(DATE2Normalised(to.m_dt));
        if (da - WeekdayOf(da) != db - WeekdayOf(db))
            return SPeriodStepper::Level_Week;
    }
    return finest;
}

} // namespace SPeriodStepper_detail

void SPeriodStepper::Init(const COleDateTime& start, const COleDateTime& end, int daysInWeek)
{
    m_current = start;
    m_previous = start;
    m_start = start;
    m_end = end;
    m_daysInWeek = daysInWeek;
    m_level = 0;
    m_changed = 0;
    m_stalled = false;
    m_fieldsOk = false;
    m_skipWeeksBefore = -1.0e300;
    m_skipMonths = 0;
    m_skipMonthsBefore = -1.0e300;
}

int SPeriodStepper::UnitLevel(int units)
{
    switch (units) {
    case 1: m_level = Level_Year; break;
    case 2: m_level = Level_Quarter; break;
    case 3: m_level = Level_Month; break;
    case 4: m_level = Level_Week; break;
    default: m_level = Level_Day; break;
    }
    return m_level;
}

bool SPeriodStepper::StepNext()
{
    if (m_stalled)
        return false;
    const COleDateTime from = m_current;
    COleDateTime next;
    int changed = m_changed;
    bool calendar = true;   // hours and minutes keep the last calendar level
    int finest = Level_Day;
    bool passedMonth = false;
    switch (m_level) {
    case Level_Year:
        next = COleTime_AddYears(COleTime_SoYear(from), 1);
        finest = Level_Year;
        break;
    case Level_Quarter:
        next = COleTime_AddQuarters(COleTime_SoQuarter(from), 1);
        finest = Level_Quarter;
        break;
    case Level_Month:
        next = COleTime_AddMonths(COleTime_SoMonth(from), 1);
        finest = Level_Month;
        break;
    case Level_Week:
        next = COleTime_AddWeeks(COleTime_SoWeek(from), 1);
        finest = Level_Week;
        break;
    case Level_Hour:
    case Level_Minute:
        next = SPeriodStepper_detail::StepTime(from, m_level == Level_Hour);
        calendar = false;
        break;
    default:
        if (m_skipPlainDays) {
            if (!m_fieldsOk || m_fieldsDate != from.m_dt) {
                m_fieldsOk = from.IsValid() && VariantTimeToSystemTime(from.m_dt, &m_fields) != 0;
                m_fieldsDate = from.m_dt;
            }
            if (m_fieldsOk) {
                next = SPeriodStepper_detail::NextWeekOrMonth(from, m_fields, m_daysInWeek <= 5, m_skipWeeksBefore,
                                                              m_skipMonths, m_skipMonthsBefore, passedMonth);
                break;
            }
        }
        next = SPeriodStepper_detail::NextDay(from, m_daysInWeek <= 5);
        break;
    }
    if (!next.IsValid() || !from.IsValid() || DATE2Normalised(next.m_dt) <= DATE2Normalised(from.m_dt)) {
        m_stalled = true;
        return false;
    }
    if (calendar) {
        // The fields of the current date are kept from the step before.
        if (!m_fieldsOk || m_fieldsDate != from.m_dt) {
            m_fieldsOk = VariantTimeToSystemTime(from.m_dt, &m_fields) != 0;
            m_fieldsDate = from.m_dt;
        }
        SYSTEMTIME fields;
        const bool nextOk = VariantTimeToSystemTime(next.m_dt, &fields) != 0;
        changed = m_fieldsOk && nextOk ? SPeriodStepper_detail::Crossing(from, m_fields, next, fields, finest) : finest;
        if (passedMonth && nextOk) {
            // Measured from the walk's day before, as the plain walk measures it.
            double before = std::floor(DATE2Normalised(next.m_dt)) - 1.0;
            if (m_daysInWeek <= 5) {
                const int dow = SPeriodStepper_detail::WeekdayOf(before);
                before -= dow == 0 ? 2.0 : dow == 6 ? 1.0 : 0.0;
            }
            const COleDateTime day(Normalised2DATE(before));
            SYSTEMTIME dayFields;
            if (day.IsValid() && VariantTimeToSystemTime(day.m_dt, &dayFields))
                changed = SPeriodStepper_detail::Crossing(day, dayFields, next, fields, finest);
        }
        m_fields = fields;
        m_fieldsDate = next.m_dt;
        m_fieldsOk = nextOk;
    }
    m_current = next;
    m_changed = changed;
    return true;
}

bool SPeriodStepper::IsAtEnd() const
{
    if (m_stalled)
        return true;
    const auto cs = m_current.GetStatus();
    const auto es = m_end.GetStatus();
    if (cs == es && cs == COleDateTime::null)
        return true;
    // A current date that is not valid can never reach the end.
    if (cs != COleDateTime::valid)
        return true;
    if (es != COleDateTime::valid)
        return false;
    const double c = DATE2Normalised(m_current.m_dt);
    const double e = DATE2Normalised(m_end.m_dt);
    if (c > e)
        return true;
    return c - e < HALF_SECOND && e - c < HALF_SECOND;
}
