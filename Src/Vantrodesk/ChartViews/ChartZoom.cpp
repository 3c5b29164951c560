#include "ChartZoom.h"

#include "DovrauiDate.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ChartZoom {

namespace {

enum { Year = 1, Quarter = 2, Month = 3, Week = 4, Day = 5 };

COleDateTime ToOle(double normalised)
{
    return COleDateTime(Normalised2DATE(normalised));
}

// A calendar result, or the input when the step leaves the date range.
double FromOle(const COleDateTime& d, double fallback)
{
    return d.IsValid() ? DATE2Normalised(DATE(d)) : fallback;
}

// Window starts closer than this are the same start (a start read back from the
// settings differs in its last digits); no step of any unit is as short.
constexpr double kSameStart = 1.0 / 1440.0;

int DayOfWeek(double date)   // 1 Sunday .. 7 Saturday
{
    return ToOle(std::floor(date)).GetDayOfWeek();
}

} // namespace

unsigned NormaliseZoomType(unsigned id)
{
    return (id >= ID_ZOOM_3MONTHS && id <= ID_ZOOM_WHOLEPERIOD) || id == ID_ZOOM_AUTO ? id : unsigned(ID_ZOOM_5YEARS);
}

double ZoomSpan(unsigned id)
{
    switch (NormaliseZoomType(id)) {
    case ID_ZOOM_3MONTHS: return 90.0;
    case ID_ZOOM_6MONTHS: return 180.0;
    case ID_ZOOM_1YEAR: return 365.0;
    case ID_ZOOM_2YEARS: return 730.0;
    case ID_ZOOM_5YEARS: return 1825.0;
    case ID_ZOOM_10YEARS: return 3650.0;
    default: return 0.0;
    }
}

double AddUnits(double date, int unit, int n)
{
    const COleDateTime d = ToOle(date);
    switch (unit) {
    case Year: return FromOle(COleTime_AddYears(d, n), date);
    case Quarter: return FromOle(COleTime_AddQuarters(d, n), date);
    case Month: return FromOle(COleTime_AddMonths(d, n), date);
    case Week: return date + 7.0 * n;
    default: return date + double(n);
    }
}

double StartOfUnit(double date, int unit)
{
    const COleDateTime d = ToOle(date);
    switch (unit) {
    case Year: return FromOle(COleTime_SoYear(d), date);
    case Quarter: return FromOle(COleTime_SoQuarter(d), date);
    case Month: return FromOle(COleTime_SoMonth(d), date);
    case Week: return FromOle(COleTime_SoWeek(d), date);
    default: return FromOle(COleTime_SoDay(d), date);
    }
}

double EndOfUnit(double date, int unit)
{
    const COleDateTime d = ToOle(date);
    switch (unit) {
    case Year: return FromOle(COleTime_EoYear(d), date);
    case Quarter: return FromOle(COleTime_EoQuarter(d), date);
    case Month: return FromOle(COleTime_EoMonth(d), date);
    case Week: return FromOle(COleTime_EoWeek(d), date);
    default: return FromOle(COleTime_EoDay(d), date);
    }
}

double StepBy(double date, int unit, int direction, unsigned daysInWeek)
{
    const int dir = direction < 0 ? -1 : 1;
    if (unit != Day)
        return AddUnits(date, unit, dir);
    double d = date + dir;
    const int dow = DayOfWeek(d);
    if (dir < 0) {
        if (daysInWeek < 7 && dow == 1)   // Sunday
            d -= 1.0;
        if (daysInWeek <= 5 && DayOfWeek(d) == 7)   // Saturday
            d -= 1.0;
    } else {
        if (daysInWeek == 5 && dow == 7)
            d += 2.0;
        else if (daysInWeek < 7 && dow == 1)
            d += 1.0;
    }
    return d;
}

int BarsThatFit(int clientWidth, unsigned barSize, unsigned barGap)
{
    const unsigned step = barSize + barGap;
    return step == 0 || clientWidth <= 0 ? 0 : int(unsigned(clientWidth) / step);
}

Window AutoZoom(int unit, int n, unsigned daysInWeek, double zpMin, double zpMax, double first, double last)
{
    double start = std::max(zpMin, first);
    double end = zpMax;
    if (unit == Year) {
        const bool spansMore = AddUnits(first, Year, n) < last;
        const double back = AddUnits(last, Year, -n);
        if (spansMore && start >= back)
            start = back;
        if (!spansMore)
            start = first;
        end = EndOfUnit(AddUnits(start, Year, n), Year);
    } else if (unit == Day && daysInWeek != 7) {
        const int weeks = daysInWeek == 0 ? n : n / int(daysInWeek);
        if (AddUnits(first, Week, weeks) >= last || first >= AddUnits(end, Week, -weeks))
            start = first;
        end = EndOfUnit(AddUnits(start, Week, weeks), Day);
    } else {
        const int u = unit >= Quarter && unit <= Day ? unit : Week;
        if (AddUnits(first, u, n) >= last || first >= AddUnits(end, u, -n))
            start = first;
        end = EndOfUnit(AddUnits(start, u, n), u);
    }
    return Window{start, end, end - start};
}

Window WholePeriod(int unit, double first, double last)
{
    double start, end;
    switch (unit) {
    case Year:
        start = StartOfUnit(first, Year);
        end = AddUnits(EndOfUnit(last, Year), Year, 3);
        break;
    case Quarter:
        start = StartOfUnit(first, Quarter);
        end = AddUnits(EndOfUnit(last, Quarter), Quarter, 4);
        break;
    case Month:
        start = StartOfUnit(first, Month);
        end = AddUnits(EndOfUnit(last, Month), Month, 6);
        break;
    default:
        start = StartOfUnit(first, Week);
        end = AddUnits(EndOfUnit(last, Week), Week, 4);
        break;
    }
    return Window{start, end, end - start};
}

int HorzScrollSize(int unit, int clientWidth, double period, double first, double last)
{
    // Nothing to scroll only when the window from the first bar holds the last whole. The
    // axis ends a window where the period of its last day begins (LastWindowStart), so a
    // window as long as the data, or a few days longer, may not: ending on a weekend it
    // ends where Friday's bar begins. Weeks are the exception: the axis rounds the window
    // out to the end of its last week, which then holds that week's bar.
    const bool holdsAll =
        unit == Week ? period >= last - first : !(LastWindowStart(unit, period, first, last) > first);
    if (!(period >= 0.0) || clientWidth <= 0 || holdsAll)
        return 10;
    const double windows = std::max(2.0, std::floor((last - first) / (period + 1.0) + 1.0));
    const double size = double(clientWidth) * windows;
    return size >= double(1 << 30) ? (1 << 30) : int(size);
}

double LastWindowStart(int unit, double period, double first, double last)
{
    if (!(period > 0.0) || !std::isfinite(period))
        return std::max(first, last);
    // The next trading period: after a Friday the window ends on Monday, since the
    // weekend shares Friday's place on a squeezed time axis. A window shorter than the
    // unit (three months of years) starts at the last bar, or it would hold no bar.
    return std::max(first, std::min(last, StepBy(last, unit, 1, 5) - period));
}

ScrollSync SyncScrollPos(int unit, double zpMin, double period, double first, double last, int range, double now)
{
    ScrollSync s;
    // One bar is a unit with bars (first == last); none leaves both dates at 0.
    if (!(first <= last) || (first == 0.0 && last == 0.0)) {
        first = now;
        last = now + 1.0;
    }
    if (!std::isfinite(zpMin) || zpMin < first)
        zpMin = first;
    // A window that would end after the bar after the last shows empty time: it
    // moves back until the last bar stands at the right edge.
    const double lastStart = LastWindowStart(unit, period, first, last);
    if (zpMin > lastStart)
        zpMin = lastStart;
    s.zpMin = zpMin;
    s.zpMax = zpMin + period;
    s.first = first;
    s.last = last;
    // Rounded, not truncated: a window start kept in the settings differs from the
    // latest start in its last digits, and truncation left the thumb short of the end.
    // Only the first and the latest start take the range's ends: with more days than
    // positions a step from either would round onto it, and Home or End, finding the
    // thumb there already, would not move the window.
    if (lastStart > first && range > 0) {
        const long position =
            std::lround(std::clamp(double(range) * (zpMin - first) / (lastStart - first), 0.0, double(range)));
        const bool atFirst = zpMin - first < kSameStart, atLast = lastStart - zpMin < kSameStart;
        const long lowest = atFirst ? 0 : 1, highest = atLast ? range : range - 1;
        s.position = int(lowest <= highest ? std::clamp(position, lowest, highest) : position);
    }
    return s;
}

double StartShowing(int unit, double zpMin, double period, double first, double bar)
{
    if (std::isfinite(zpMin) && bar >= zpMin && StepBy(bar, unit, 1, 5) <= zpMin + period)
        return zpMin;
    return LastWindowStart(unit, period, first, bar);
}

double ScrollToDate(int position, int range, double first, double lastStart)
{
    if (range <= 0 || !(lastStart > first))
        return first;
    return first + (lastStart - first) * double(std::clamp(position, 0, range)) / double(range);
}

int CountPeriods(int unit, double from, double to, unsigned daysInWeek)
{
    const COleDateTime a = ToOle(from), b = ToOle(to);
    if (!a.IsValid() || !b.IsValid())
        return 0;
    switch (unit) {
    case Year: return b.GetYear() - a.GetYear();
    case Quarter: return (b.GetYear() * 4 + COleTime_GetQuarter(b)) - (a.GetYear() * 4 + COleTime_GetQuarter(a));
    case Month: return (b.GetYear() * 12 + b.GetMonth()) - (a.GetYear() * 12 + a.GetMonth());
    case Week: return int(std::lround((StartOfUnit(to, Week) - StartOfUnit(from, Week)) / 7.0));
    default: {
        const double days = std::floor(to) - std::floor(from);
        if (daysInWeek == 7)
            return int(days);
        return int(std::lround((StartOfUnit(to, Week) - StartOfUnit(from, Week)) / 7.0)) * 5;
    }
    }
}

BarGeometry BarGeometryFor(bool autoZoom, unsigned barSize, unsigned barGap, int plotWidth, int periods)
{
    BarGeometry g{int(barSize), int(barGap)};
    if (!autoZoom) {
        g.width = std::max(plotWidth, 0) / (std::max(periods, 0) + 1);
        g.gap = std::min(int(barGap), g.width);
    }
    if (g.width <= 0)
        g.width = 1;
    return g;
}

unsigned NormaliseStackType(unsigned id)
{
    return id == StackNoScroll || id == StackFixed || id == StackDynamic ? id : unsigned(StackDynamic);
}

StackLayout LayoutStack(const std::vector<StackChart>& charts, int clientHeight, int legendHeight, unsigned stackType,
                        unsigned stackHeight)
{
    StackLayout out;
    int available = std::max(clientHeight - std::max(legendHeight, 0), 0);
    long long sum = 0;
    for (const StackChart& c : charts)
        if (c.shown)
            sum += std::max(c.referenceHeight, 0);
    switch (NormaliseStackType(stackType)) {
    case StackNoScroll: break;
    case StackFixed:
        available = int(std::min<unsigned>(stackHeight, INT_MAX));
        out.resetScroll = true;
        break;
    default:
        available = int(std::min<long long>(sum, INT_MAX));
        out.resetScroll = true;
        break;
    }
    out.available = available;
    int y = std::max(legendHeight, 0);
    for (const StackChart& c : charts) {
        if (!c.shown || sum <= 0) {
            out.top.push_back(c.shown ? y : -1);
            out.height.push_back(0);
            continue;
        }
        const int h = int((long long)std::max(c.referenceHeight, 0) * available / sum);
        out.top.push_back(y);
        out.height.push_back(h);
        y += h;
    }
    return out;
}

} // namespace ChartZoom
