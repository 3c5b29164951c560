#pragma once
// The framework's date value and the calendar helpers built on it.
//
// A DATE is a double of days since 1899-12-30 00:00; its fraction is the time of
// day. Before that epoch the OLE convention holds: the whole part is the day and
// the fraction, counted from that day's midnight, carries the sign of the whole
// value (-1.25 is 1899-12-29 06:00). Such values do not grow linearly, so any
// arithmetic goes through DATE2Normalised (a plain linear day count) and back.
//
// Calendar: proleptic Gregorian, years 100 to 9999. Weeks run Sunday to Saturday
// (day-of-week numbering 1 Sunday .. 7 Saturday, as the framework's).
// Times are resolved to the nearest second, as the framework does.
#include <QString>
#include <cstdint>

using DATE = double;

// Calendar date and time of a DATE; wDayOfWeek 0 = Sunday.
struct SYSTEMTIME
{
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};

// Range of valid dates: 0100-01-01 to 9999-12-31 23:59:59.
inline constexpr DATE MIN_DATE = -657434.0;
inline constexpr DATE MAX_DATE = 2958465.0;   // the last day; its times are valid too
// Half a second in days: dates closer than this are the same instant.
inline constexpr double HALF_SECOND = 5.787037037037037e-6;

// True for a finite DATE inside the range, any time of day of its first and last
// day included (0100-01-01 12:00 is -657434.5, below MIN_DATE as a raw number).
bool DATE_InRange(DATE date);

// DATE to calendar fields, rounded to the nearest second (wMilliseconds 0).
// Returns 1, or 0 (fields untouched) for a value outside the range or not a number.
int VariantTimeToSystemTime(DATE date, SYSTEMTIME* st);
// Calendar fields to DATE (wDayOfWeek ignored, milliseconds kept). Returns 1, or
// 0 for an impossible date or time (month 13, 30 February, hour 24, year 99).
int SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* date);

// The linear day count of a DATE, and back. They are the identity from the epoch on.
double DATE2Normalised(DATE date);
DATE Normalised2DATE(double normalised);

// Days from 1970-01-01 to a proleptic Gregorian date (negative before it); exact
// for any year a date can hold.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day);

// A DATE with a status, as the framework's date-time class.
class COleDateTime
{
public:
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;                       // 1899-12-30 00:00, valid
    COleDateTime(DATE date);                        // invalid when out of range
    COleDateTime(int year, int month, int day, int hour, int minute, int second);
    explicit COleDateTime(const SYSTEMTIME& st);

    // The current local date and time.
    static COleDateTime GetCurrentTime();

    // 0 on success; 1 when the fields make no date (status becomes invalid).
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
    int SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    bool IsValid() const { return m_status == valid; }

    // Calendar parts; -1 unless the date is valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;   // 1 Sunday .. 7 Saturday
    int GetDayOfYear() const;   // 1 for 1 January
    bool GetAsSystemTime(SYSTEMTIME& st) const;

    // strftime codes in the C locale (see DATE_Format). Empty unless valid.
    QString Format(const char* format) const;
    QString Format(const QString& format) const;

    operator DATE() const { return m_dt; }

    DATE m_dt = 0.0;
    DateTimeStatus m_status = valid;
};

// strftime-style formatting of a DATE in the C locale, independent of the process
// locale and time zone: %a %A %b %B %c %C %d %D %e %F %h %H %I %j %m %M %n %p %R
// %S %t %T %u %U %w %W %x %X %y %Y %%. A '#' after '%' drops leading zeros of
// numbers ("%#d" gives "5"). Unknown codes are copied as they stand; %z and %Z
// give nothing (dates carry no zone). Empty for a date that cannot be converted.
QString DATE_Format(DATE date, const QString& format);

// Period boundaries. Starts are 00:00:00 of the first day; ends are 23:59:59 of
// the last day (so an end still lies in its period). Weeks start on Sunday.
// An invalid date gives an invalid result.
COleDateTime COleTime_SoYear(const COleDateTime& date);
COleDateTime COleTime_SoQuarter(const COleDateTime& date);
COleDateTime COleTime_SoMonth(const COleDateTime& date);
COleDateTime COleTime_SoWeek(const COleDateTime& date);
COleDateTime COleTime_SoDay(const COleDateTime& date);
COleDateTime COleTime_EoYear(const COleDateTime& date);
COleDateTime COleTime_EoQuarter(const COleDateTime& date);
COleDateTime COleTime_EoMonth(const COleDateTime& date);
COleDateTime COleTime_EoWeek(const COleDateTime& date);
COleDateTime COleTime_EoDay(const COleDateTime& date);

// Whole periods added (n may be negative); the time of day is kept. Adding months
// clamps the day to the target month (31 January + 1 month = 28/29 February).
// A result outside the date range is invalid.
COleDateTime COleTime_AddYears(const COleDateTime& date, int n);
COleDateTime COleTime_AddQuarters(const COleDateTime& date, int n);
COleDateTime COleTime_AddMonths(const COleDateTime& date, int n);
COleDateTime COleTime_AddWeeks(const COleDateTime& date, int n);
COleDateTime COleTime_AddDays(const COleDateTime& date, int n);

// True when the two dates lie in different years (quarters, months, Sunday-based
// weeks); false when either is invalid.
bool COleTime_IsYearTransistion(const COleDateTime& from, const COleDateTime& to);
bool COleTime_IsQuarterTransistion(const COleDateTime& from, const COleDateTime& to);
bool COleTime_IsMonthTransistion(const COleDateTime& from, const COleDateTime& to);
bool COleTime_IsWeekTransistion(const COleDateTime& from, const COleDateTime& to);

// 1 to 4; -1 for an invalid date.
int COleTime_GetQuarter(const COleDateTime& date);

// Dates as yyyymmdd integers. 0 for an invalid date; 0 gives a null date and a
// number that names no day an invalid one.
int COleTime_YYYYMMDD(const COleDateTime& date);
COleDateTime YYYYMMDD_COleTime(int yyyymmdd);
