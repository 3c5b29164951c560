/*
 * Converts between DATE numbers, calendar fields and text, and builds period starts and ends,
 * steps and comparisons on top of that. Reading a date runs from DATE_InRange through the linear
 * day count in Split to CivilFromDays, which together fill a Parts record. Building one runs from
 * FieldsValid to Compose, which goes back through Normalised2DATE. The COleTime functions check
 * the status of their argument first, so an invalid or null date never reaches the calendar
 * arithmetic. No state is shared between calls; the tables are constant.
 */
#include "DovrauiDate.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

// H. Hinnant's algorithm, as CivilFromDays below.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // January and February count as months 10 and 11 of the previous year, so a leap day falls at
    // the very end of a counted year and shifts no later month.
    y -= m <= 2;
    // Rounds down for negative years too, so that yoe stays within 0 to 399. Each era of 400 years
    // has exactly 146097 days.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the distance from 0000-03-01 to 1970-01-01. For 1970-01-01 itself, era 4 and doe
    // 135080 give 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

namespace DovrauiDate_detail {

// A day count since 1970-01-01 back to its proleptic Gregorian date (H. Hinnant's
// algorithm; exact for every year of the range).
void CivilFromDays(int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far before dividing by 365; without that, the last days of
    // a four-year cycle would spill into the next year. Day 0 gives doe 135080 and (135080 - 92 +
    // 3 - 0) / 365 = 369.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    // Undoes the March-based year: January and February go back to the following calendar year.
    // Day 0 has yoe 369 in era 4 and month 1, so 369 + 1600 + 1 = 1970.
    year = int(yoe + era * 400 + (month <= 2));
}

// 1970-01-01 is day 25569 of the framework's count.
constexpr int64_t EpochShift = 25569;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, as it indexes the table unchecked.
int DaysInMonth(int y, int m)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Linear day number and second of the day of a DATE, rounded to the second.
bool Split(DATE date, int64_t& dayNumber, int& secondOfDay)
{
    if (!DATE_InRange(date))
        return false;
    const double linear = DATE2Normalised(date);
    // On the linear count floor yields the day and leaves a time that is never negative, also
    // before the epoch: -1.25 becomes -0.75, so day -1 and 0.25 * 86400 = 21600 seconds, 06:00.
    int64_t day = int64_t(std::floor(linear));
    int64_t secs = std::llround((linear - double(day)) * 86400.0);
    // Rounding can reach a full day: 23:59:59.6 becomes 86400 seconds, which is carried to
    // 00:00:00 of the next day. Otherwise the hour would come out as 24.
    if (secs >= 86400) {
        ++day;
        secs -= 86400;
    }
    if (day > int64_t(MAX_DATE)) {   // 9999-12-31 23:59:59.6 stays on the last second
        day = int64_t(MAX_DATE);
        secs = 86399;
    }
    dayNumber = day;
    secondOfDay = int(secs);
    return true;
}

// Fields of one decomposed date. Month and dayOfWeek index the name tables, so a Parts may only be
// used after Decompose returned true; a zeroed one would read before the month tables.
struct Parts
{
    int year, month, day, hour, minute, second, dayOfWeek /* 0 Sunday */, dayOfYear;
};

// Splits the date once and derives every field from the same day and second, so a carry at
// midnight reaches all of them. In the weekday formula the added 7 keeps the remainder positive
// before the epoch: day -1 gives (-1 + 7 + 6) % 7 = 5, a Friday.
bool Decompose(DATE date, Parts& p)
{
    int64_t dayNumber = 0;
    int sec = 0;
    if (!Split(date, dayNumber, sec))
        return false;
    CivilFromDays(dayNumber - EpochShift, p.year, p.month, p.day);
    p.hour = sec / 3600;
    p.minute = sec / 60 % 60;
    p.second = sec % 60;
    // Day 0 (1899-12-30) was a Saturday.
    p.dayOfWeek = int(((dayNumber % 7) + 7 + 6) % 7);
    // Subtracting two day numbers accounts for leap years without a table: 2024-03-01 is 60 days
    // after 1 January, hence day 61.
    p.dayOfYear = int(DaysFromCivil(p.year, p.month, p.day) - DaysFromCivil(p.year, 1, 1)) + 1;
    return true;
}

// Builds a DATE from fields already checked for validity.
DATE Compose(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    // Day and time are added on the linear scale and converted last. 1899-12-29 06:00 is -1 + 0.25
    // = -0.75, which Normalised2DATE turns into -1.25; adding the fraction to a negative DATE
    // directly would move the time backwards.
    const double dayNumber = double(DaysFromCivil(year, month, day) + EpochShift);
    const double fraction = (hour * 3600.0 + minute * 60.0 + second + ms / 1000.0) / 86400.0;
    return Normalised2DATE(dayNumber + fraction);
}

bool FieldsValid(int year, int month, int day, int hour, int minute, int second)
{
    // The month is tested before DaysInMonth is called, and the short-circuit keeps a bad month
    // from indexing outside its table.
    return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1
           && day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59
           && second >= 0 && second <= 59;
}

// The number is set to 0, which on its own reads as 1899-12-30, so only the status tells this
// result from a real date.
COleDateTime Invalid()
{
    COleDateTime d;
    d.m_dt = 0.0;
    d.m_status = COleDateTime::invalid;
    return d;
}

COleDateTime Make(int year, int month, int day, int hour, int minute, int second)
{
    return COleDateTime(year, month, day, hour, minute, second);
}

// Fixed English names keep the output independent of the locale. Days are indexed from 0 for
// Sunday, months by month - 1.
const char* const DayShort[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const DayLong[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const MonthShort[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const MonthLong[12] = {"January", "February", "March", "April", "May", "June",
                                   "July", "August", "September", "October", "November", "December"};

// The width is a minimum, so longer numbers are not cut.
QString Number(int value, int width, QChar pad, bool noPad)
{
    if (noPad)
        return QString::number(value);
    return QStringLiteral("%1").arg(value, width, 10, pad);
}

// Week of the year with weeks starting on firstDay (0 Sunday, 1 Monday); days
// before the first such day are week 0, as strftime's %U and %W.
int WeekOfYear(const Parts& p, int firstDay)
{
    const int yday = p.dayOfYear - 1;
    // Days since the last firstDay. 2025-01-01 is a Wednesday: with Sunday weeks (0 + 7 - 3) / 7 =
    // 0, and Sunday 5 January gives (4 + 7 - 0) / 7 = 1.
    const int wday = (p.dayOfWeek - firstDay + 7) % 7;
    return (yday + 7 - wday) / 7;
}

// Appends the text for one code. The noPad flag reaches the single numbers and the composites %D,
// %x, %T and %X, while %c, %F and %R keep their fixed widths regardless.
void AppendCode(QString& out, QChar code, bool noPad, const Parts& p)
{
    switch (code.unicode()) {
    case 'a': out += QLatin1String(DayShort[p.dayOfWeek]); break;
    case 'A': out += QLatin1String(DayLong[p.dayOfWeek]); break;
    case 'b':
    case 'h': out += QLatin1String(MonthShort[p.month - 1]); break;
    case 'B': out += QLatin1String(MonthLong[p.month - 1]); break;
    case 'c':
        out += QLatin1String(DayShort[p.dayOfWeek]) + QLatin1Char(' ') + QLatin1String(MonthShort[p.month - 1])
               + QLatin1Char(' ') + Number(p.day, 2, QLatin1Char(' '), false) + QLatin1Char(' ')
               + Number(p.hour, 2, QLatin1Char('0'), false) + QLatin1Char(':')
               + Number(p.minute, 2, QLatin1Char('0'), false) + QLatin1Char(':')
               + Number(p.second, 2, QLatin1Char('0'), false) + QLatin1Char(' ') + QString::number(p.year);
        break;
    case 'C': out += Number(p.year / 100, 2, QLatin1Char('0'), noPad); break;
    case 'd': out += Number(p.day, 2, QLatin1Char('0'), noPad); break;
    case 'e': out += Number(p.day, 2, QLatin1Char(' '), noPad); break;
    case 'D':
    case 'x':
        out += Number(p.month, 2, QLatin1Char('0'), noPad) + QLatin1Char('/') + Number(p.day, 2, QLatin1Char('0'), noPad)
               + QLatin1Char('/') + Number(p.year % 100, 2, QLatin1Char('0'), noPad);
        break;
    case 'F':
        out += Number(p.year, 4, QLatin1Char('0'), false) + QLatin1Char('-') + Number(p.month, 2, QLatin1Char('0'), false)
               + QLatin1Char('-') + Number(p.day, 2, QLatin1Char('0'), false);
        break;
    case 'H': out += Number(p.hour, 2, QLatin1Char('0'), noPad); break;
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    case 'I': out += Number(p.hour % 12 == 0 ? 12 : p.hour % 12, 2, QLatin1Char('0'), noPad); break;
    case 'j': out += Number(p.dayOfYear, 3, QLatin1Char('0'), noPad); break;
    case 'm': out += Number(p.month, 2, QLatin1Char('0'), noPad); break;
    case 'M': out += Number(p.minute, 2, QLatin1Char('0'), noPad); break;
    case 'n': out += QLatin1Char('\n'); break;
    case 'p': out += p.hour < 12 ? QLatin1String("AM") : QLatin1String("PM"); break;
    case 'R':
        out += Number(p.hour, 2, QLatin1Char('0'), false) + QLatin1Char(':') + Number(p.minute, 2, QLatin1Char('0'), false);
        break;
    case 'S': out += Number(p.second, 2, QLatin1Char('0'), noPad); break;
    case 't': out += QLatin1Char('\t'); break;
    case 'T':
    case 'X':
        out += Number(p.hour, 2, QLatin1Char('0'), noPad) + QLatin1Char(':') + Number(p.minute, 2, QLatin1Char('0'), noPad)
               + QLatin1Char(':') + Number(p.second, 2, QLatin1Char('0'), noPad);
        break;
    // Sunday is 7 here but 0 under %w; the other days have the same number in both.
    case 'u': out += QString::number(p.dayOfWeek == 0 ? 7 : p.dayOfWeek); break;
    case 'U': out += Number(WeekOfYear(p, 0), 2, QLatin1Char('0'), noPad); break;
    case 'w': out += QString::number(p.dayOfWeek); break;
    case 'W': out += Number(WeekOfYear(p, 1), 2, QLatin1Char('0'), noPad); break;
    case 'y': out += Number(p.year % 100, 2, QLatin1Char('0'), noPad); break;
    case 'Y': out += Number(p.year, 4, QLatin1Char('0'), noPad); break;
    case 'z':
    case 'Z': break;
    case '%': out += QLatin1Char('%'); break;
    // Puts back the '%' and a consumed '#', so that an unknown code leaves the format text
    // unchanged.
    default:
        out += QLatin1Char('%');
        if (noPad)
            out += QLatin1Char('#');
        out += code;
        break;
    }
}

} // namespace DovrauiDate_detail

int VariantTimeToSystemTime(DATE date, SYSTEMTIME* st)
{
    DovrauiDate_detail::Parts p{};
    if (!st || !DovrauiDate_detail::Decompose(date, p))
        return 0;
    st->wYear = uint16_t(p.year);
    st->wMonth = uint16_t(p.month);
    st->wDayOfWeek = uint16_t(p.dayOfWeek);
    st->wDay = uint16_t(p.day);
    st->wHour = uint16_t(p.hour);
    st->wMinute = uint16_t(p.minute);
    st->wSecond = uint16_t(p.second);
    // Decompose has already rounded to whole seconds, so no remainder is left to report.
    st->wMilliseconds = 0;
    return 1;
}

int SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* date)
{
    if (!st || !date)
        return 0;
    // The milliseconds are checked apart because FieldsValid does not cover them. They stay in the
    // DATE but are rounded when read: 12:00:00.700 comes back as 12:00:01.
    if (!DovrauiDate_detail::FieldsValid(st->wYear, st->wMonth, st->wDay, st->wHour, st->wMinute, st->wSecond)
        || st->wMilliseconds > 999)
        return 0;
    *date = DovrauiDate_detail::Compose(st->wYear, st->wMonth, st->wDay, st->wHour, st->wMinute, st->wSecond,
                                        st->wMilliseconds);
    return 1;
}

bool DATE_InRange(DATE date)
{
    // NaN and infinities must stop here, since Split later casts the floor of the value to an
    // integer, which is undefined for them.
    if (!std::isfinite(date))
        return false;
    // On the linear count: before the epoch the raw number of a time of day lies
    // below its day's midnight.
    const double linear = DATE2Normalised(date);
    // The upper bound is the midnight after the last day, exclusive, so every time on 9999-12-31
    // passes.
    return linear >= MIN_DATE && linear < MAX_DATE + 1.0;
}

// Before the epoch the fraction is mirrored around the whole day: -1.25 gives -1 + (-1 + 1.25) =
// -0.75. Both -0.25 and 0.25 mean 06:00 on day 0 and map to 0.25, which makes the linear form the
// one to compare and add with.
double DATE2Normalised(DATE date)
{
    if (!(date < 0.0))
        return date;
    // Whole part is the day (counted toward zero), the fraction the time after
    // that day's midnight.
    const double day = std::ceil(date);
    return day + (day - date);
}

// A negative input has a floor of -1 or less, so the result never lies between -1 and 0; times on
// day 0 come back in their positive form only.
DATE Normalised2DATE(double normalised)
{
    if (!(normalised < 0.0))
        return normalised;
    // Day -1 with 06:00 (linear -0.75) is -1.25.
    const double day = std::floor(normalised);
    return day - (normalised - day);
}

// An out-of-range number is kept in m_dt beside the invalid status, whereas SetDateTime resets it
// to 0.
COleDateTime::COleDateTime(DATE date)
    : m_dt(date), m_status(DATE_InRange(date) ? valid : invalid)
{
}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime::COleDateTime(const SYSTEMTIME& st)
{
    DATE d = 0.0;
    if (SystemTimeToVariantTime(&st, &d)) {
        m_dt = d;
        m_status = valid;
    } else {
        m_dt = 0.0;
        m_status = invalid;
    }
}

COleDateTime COleDateTime::GetCurrentTime()
{
    // The clock is read once, so date and time belong to the same instant even around midnight.
    // Milliseconds are dropped, not rounded.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return COleDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // A failed call discards the former value as well: the number goes to 0 and the status to
    // invalid.
    if (!DovrauiDate_detail::FieldsValid(year, month, day, hour, minute, second)) {
        m_dt = 0.0;
        m_status = invalid;
        return 1;
    }
    m_dt = DovrauiDate_detail::Compose(year, month, day, hour, minute, second);
    m_status = valid;
    return 0;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    return m_status == valid && VariantTimeToSystemTime(m_dt, &st) != 0;
}

// Generates one getter per field. Each call decomposes the DATE anew, so code that needs several
// fields does less work through GetAsSystemTime. The -1 also covers a valid status on an
// out-of-range m_dt, as both members are public and can be set apart.
#define DOVRAUIDATE_PART(member, field)                                                                 \
    int COleDateTime::member() const                                                                   \
    {                                                                                                  \
        DovrauiDate_detail::Parts p{};                                                                 \
        return (m_status == valid && DovrauiDate_detail::Decompose(m_dt, p)) ? p.field : -1;           \
    }
DOVRAUIDATE_PART(GetYear, year)
DOVRAUIDATE_PART(GetMonth, month)
DOVRAUIDATE_PART(GetDay, day)
DOVRAUIDATE_PART(GetHour, hour)
DOVRAUIDATE_PART(GetMinute, minute)
DOVRAUIDATE_PART(GetSecond, second)
DOVRAUIDATE_PART(GetDayOfYear, dayOfYear)
#undef DOVRAUIDATE_PART

int COleDateTime::GetDayOfWeek() const
{
    DovrauiDate_detail::Parts p{};
    // Shifts the internal 0 to 6 to the framework's 1 to 7.
    return (m_status == valid && DovrauiDate_detail::Decompose(m_dt, p)) ? p.dayOfWeek + 1 : -1;
}

QString COleDateTime::Format(const char* format) const
{
    // A null format counts as empty and gives an empty string; other bytes are read as UTF-8.
    return Format(QString::fromUtf8(format ? format : ""));
}

QString COleDateTime::Format(const QString& format) const
{
    if (m_status != valid)
        return QString();
    return DATE_Format(m_dt, format);
}

QString DATE_Format(DATE date, const QString& format)
{
    DovrauiDate_detail::Parts p{};
    if (!DovrauiDate_detail::Decompose(date, p))
        return QString();
    QString out;
    out.reserve(format.size() + 16);
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A '%' that ends the format has no code after it and is copied as text.
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        ++i;
        bool noPad = false;
        // The '#' is a flag only when a code follows. In a trailing "%#" it is taken as the code
        // itself, and AppendCode writes both characters back.
        if (format.at(i) == QLatin1Char('#') && i + 1 < format.size()) {
            noPad = true;
            ++i;
        }
        DovrauiDate_detail::AppendCode(out, format.at(i), noPad, p);
    }
    return out;
}

namespace DovrauiDate_detail {

// The common gate of the COleTime functions: p may be used only when this returns true.
bool PartsOf(const COleDateTime& date, Parts& p)
{
    return date.GetStatus() == COleDateTime::valid && Decompose(date.m_dt, p);
}

// A boundary of date's period, built by make from date's calendar fields; an
// invalid date gives an invalid one.
COleDateTime Boundary(const COleDateTime& date, COleDateTime (*make)(const Parts&))
{
    // make runs only on decomposed fields, so the functions passed in can compute with month and
    // weekday without checking them.
    Parts p{};
    return PartsOf(date, p) ? make(p) : Invalid();
}

} // namespace DovrauiDate_detail

COleDateTime COleTime_SoYear(const COleDateTime& date)
{
    using namespace DovrauiDate_detail;
    return Boundary(date, [](const Parts& p) { return Make(p.year, 1, 1, 0, 0, 0); });
}

COleDateTime COleTime_SoQuarter(const COleDateTime& date)
{
    using namespace DovrauiDate_detail;
    // Integer division drops to the start of the group of three: August gives 7 / 3 * 3 + 1 = 7,
    // July.
    return Boundary(date, [](const Parts& p) { return Make(p.year, (p.month - 1) / 3 * 3 + 1, 1, 0, 0, 0); });
}

COleDateTime COleTime_SoMonth(const COleDateTime& date)
{
    using namespace DovrauiDate_detail;
    return Boundary(date, [](const Parts& p) { return Make(p.year, p.month, 1, 0, 0, 0); });
}

COleDateTime COleTime_SoDay(const COleDateTime& date)
{
    using namespace DovrauiDate_detail;
    return Boundary(date, [](const Parts& p) { return Make(p.year, p.month, p.day, 0, 0, 0); });
}

// Stepping back on the day count crosses month and year starts without any field arithmetic:
// Wednesday 2024-05-01 has dayOfWeek 3 and gives Sunday 2024-04-28.
COleDateTime COleTime_SoWeek(const COleDateTime& date)
{
    using namespace DovrauiDate_detail;
    return Boundary(date, [](const Parts& p) {
        // The Sunday of the week; before 0100-01-03 it falls outside the range.
        return COleTime_AddDays(Make(p.year, p.month, p.day, 0, 0, 0), -p.dayOfWeek);
    });
}

COleDateTime COleTime_EoYear(const COleDateTime& date)
{
    using namespace DovrauiDate_detail;
    return Boundary(date, [](const Parts& p) { return Make(p.year, 12, 31, 23, 59, 59); });
}

COleDateTime COleTime_EoQuarter(const COleDateTime& date)
{
    using namespace DovrauiDate_detail;
    return Boundary(date, [](const Parts& p) {
        // The third month of the quarter: August gives 7 / 3 * 3 + 3 = 9, September.
        const int month = (p.month - 1) / 3 * 3 + 3;
        return Make(p.year, month, DaysInMonth(p.year, month), 23, 59, 59);
    });
}

COleDateTime COleTime_EoMonth(const COleDateTime& date)
{
    using namespace DovrauiDate_detail;
    return Boundary(date, [](const Parts& p) { return Make(p.year, p.month, DaysInMonth(p.year, p.month), 23, 59, 59); });
}

COleDateTime COleTime_EoDay(const COleDateTime& date)
{
    using namespace DovrauiDate_detail;
    return Boundary(date, [](const Parts& p) { return Make(p.year, p.month, p.day, 23, 59, 59); });
}

// Adding whole days keeps the 23:59:59 already set: Wednesday 2024-05-01 moves 6 - 3 = 3 days to
// Saturday 2024-05-04.
COleDateTime COleTime_EoWeek(const COleDateTime& date)
{
    using namespace DovrauiDate_detail;
    return Boundary(date, [](const Parts& p) {
        // The Saturday of the week; after 9999-12-31 it falls outside the range.
        return COleTime_AddDays(Make(p.year, p.month, p.day, 23, 59, 59), 6 - p.dayOfWeek);
    });
}

COleDateTime COleTime_AddMonths(const COleDateTime& date, int n)
{
    DovrauiDate_detail::Parts p{};
    if (!DovrauiDate_detail::PartsOf(date, p))
        return DovrauiDate_detail::Invalid();
    // Counts months in one number so that years carry by themselves: November 2023 plus 3 is 24276
    // + 10 + 3 = 24289, which splits into year 2024 and remainder 1, February. The 64-bit sum
    // cannot overflow for any n.
    const int64_t index = int64_t(p.year) * 12 + (p.month - 1) + n;
    // Must come before the split: it keeps the index positive, so division and remainder give a
    // real year and month.
    if (index < 100 * 12 || index > 9999 * 12 + 11)
        return DovrauiDate_detail::Invalid();
    const int year = int(index / 12);
    const int month = int(index % 12) + 1;
    // The clamp loses the original day, so steps do not always undo each other: 31 January 2024
    // plus 1 month is 29 February, and minus 1 month is then 29 January.
    const int day = std::min(p.day, DovrauiDate_detail::DaysInMonth(year, month));
    return DovrauiDate_detail::Make(year, month, day, p.hour, p.minute, p.second);
}

COleDateTime COleTime_AddYears(const COleDateTime& date, int n)
{
    // Multiplied in 64 bits and clamped to int. A clamped count still spans over 178 million
    // years, so AddMonths rejects it instead of seeing a wrapped, plausible number.
    return COleTime_AddMonths(date, int(std::clamp<int64_t>(int64_t(n) * 12, INT32_MIN, INT32_MAX)));
}

COleDateTime COleTime_AddQuarters(const COleDateTime& date, int n)
{
    return COleTime_AddMonths(date, int(std::clamp<int64_t>(int64_t(n) * 3, INT32_MIN, INT32_MAX)));
}

COleDateTime COleTime_AddDays(const COleDateTime& date, int n)
{
    if (date.GetStatus() != COleDateTime::valid)
        return DovrauiDate_detail::Invalid();
    // The addition has to be linear: -1.25 plus 2 days is -0.75 + 2 = 1.25, 06:00 as before, while
    // adding to the raw number would give 0.75, 18:00.
    const COleDateTime moved(Normalised2DATE(DATE2Normalised(date.m_dt) + double(n)));
    return moved.IsValid() ? moved : DovrauiDate_detail::Invalid();
}

COleDateTime COleTime_AddWeeks(const COleDateTime& date, int n)
{
    // A clamped count of days is still far beyond the date range, so AddDays returns an invalid
    // date.
    return COleTime_AddDays(date, int(std::clamp<int64_t>(int64_t(n) * 7, INT32_MIN, INT32_MAX)));
}

namespace DovrauiDate_detail {

// Index of the period that holds a date: 0 year, 1 quarter, 2 month, 3 week.
bool PeriodIndex(const COleDateTime& date, int kind, int64_t& index)
{
    Parts p{};
    if (!PartsOf(date, p))
        return false;
    // Quarter and month indices include the year, so March 2023 and March 2024 differ. Indices
    // compare only within the same kind.
    switch (kind) {
    case 0: index = p.year; break;
    case 1: index = int64_t(p.year) * 4 + (p.month - 1) / 3; break;
    case 2: index = int64_t(p.year) * 12 + p.month - 1; break;
    default: {
        // Sunday-based week number since the epoch; day 1 (1899-12-31) was a Sunday.
        const int64_t day = DaysFromCivil(p.year, p.month, p.day) + EpochShift;
        const int64_t shifted = day - 1;
        // Rounds down for negative values. Saturday, day 0, has shifted = -1 and gets week -1;
        // plain division would give 0 and merge it with the week that starts on the next day.
        index = shifted >= 0 ? shifted / 7 : -((-shifted + 6) / 7);
        break;
    }
    }
    return true;
}

bool Transition(const COleDateTime& from, const COleDateTime& to, int kind)
{
    int64_t a = 0, b = 0;
    if (!PeriodIndex(from, kind, a) || !PeriodIndex(to, kind, b))
        return false;
    // Only inequality counts, so the order of the dates and the number of periods between them
    // make no difference.
    return a != b;
}

} // namespace DovrauiDate_detail

bool COleTime_IsYearTransistion(const COleDateTime& from, const COleDateTime& to)
{
    return DovrauiDate_detail::Transition(from, to, 0);
}

bool COleTime_IsQuarterTransistion(const COleDateTime& from, const COleDateTime& to)
{
    return DovrauiDate_detail::Transition(from, to, 1);
}

bool COleTime_IsMonthTransistion(const COleDateTime& from, const COleDateTime& to)
{
    return DovrauiDate_detail::Transition(from, to, 2);
}

bool COleTime_IsWeekTransistion(const COleDateTime& from, const COleDateTime& to)
{
    return DovrauiDate_detail::Transition(from, to, 3);
}

int COleTime_GetQuarter(const COleDateTime& date)
{
    DovrauiDate_detail::Parts p{};
    if (!DovrauiDate_detail::PartsOf(date, p))
        return -1;
    return (p.month - 1) / 3 + 1;
}

int COleTime_YYYYMMDD(const COleDateTime& date)
{
    DovrauiDate_detail::Parts p{};
    if (!DovrauiDate_detail::PartsOf(date, p))
        return 0;
    // Decimal places keep calendar order, so the integers sort like their dates; the largest,
    // 99991231, fits an int.
    return p.year * 10000 + p.month * 100 + p.day;
}

COleDateTime YYYYMMDD_COleTime(int yyyymmdd)
{
    COleDateTime d;
    // Zero becomes a null date rather than an invalid one. COleTime_YYYYMMDD turns it back into 0,
    // as it does with every date that is not valid.
    if (yyyymmdd == 0) {
        d.m_dt = 0.0;
        d.m_status = COleDateTime::null;
        return d;
    }
    if (yyyymmdd < 0) {
        d.m_status = COleDateTime::invalid;
        return d;
    }
    // SetDate does the validation: 20240230 splits into 2024, 2 and 30 and leaves d invalid, as
    // does any number below 1000101, whose year is under 100.
    d.SetDate(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
    return d;
}
