/*
 * Finds or creates the bar item of a date by walking down from a data set through year, month and
 * day, stopping at the level the period asks for. Finding and declaring share one walk and differ
 * in a single flag. Item names and period-start dates are both derived from the date, after one
 * check that it can be stored. The name test and the level step serve code that walks existing
 * items.
 */
#include "StoredBarTree.h"

#include "StoredBar.h"

namespace StoredBarTree_detail {

// Takes one step down. When the item is missing, it returns the void field or, when declaring,
// adds a record that holds just the period's start date.
DovraField Level(const DovraField& parent, const QString& name, int periodStart, bool declare)
{
    DovraField item = parent.SelectItem(name);
    if (!item) {
        if (!declare)
            return item;
        StoredBar bar;
        bar.nDate = periodStart;
        item = parent.r_Desc().PushBack(name, DovraData(StoredBar_Encode(bar), DovraType_Bars));
    }
    // Runs for found items as well as new ones, so a plain lookup sets this too.
    item.SetPermissions(DovraPerm_Items, 0);
    return item;
}

DovraField Walk(const DovraField& dataSet, const QDate& date, BarPeriod period, bool declare)
{
    if (!dataSet || !BarDateStorable(date))
        return DovraField();
    // A void level ends the walk at once, so a lookup never reaches below a missing year or month.
    DovraField target = Level(dataSet, StoredBar_ItemName(date, BarPeriod::Yearly), BarPeriodStart(date, BarPeriod::Yearly), declare);
    if (!target || period == BarPeriod::Yearly)
        return target;
    target = Level(target, StoredBar_ItemName(date, BarPeriod::Monthly), BarPeriodStart(date, BarPeriod::Monthly), declare);
    if (!target || period == BarPeriod::Monthly)
        return target;
    return Level(target, StoredBar_ItemName(date, BarPeriod::Daily), BarPeriodStart(date, BarPeriod::Daily), declare);
}

} // namespace StoredBarTree_detail

bool BarDateStorable(const QDate& date)
{
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

int BarPeriodStart(const QDate& date, BarPeriod period)
{
    if (!BarDateStorable(date))
        return 0;   // y * 10000 would overflow for the years a lenient date field lets through
    const int y = date.year();
    switch (period) {
    // For 15 March 2024 the three periods give 20240101, 20240301 and 20240315.
    case BarPeriod::Yearly: return y * 10000 + 101;
    case BarPeriod::Monthly: return y * 10000 + date.month() * 100 + 1;
    case BarPeriod::Daily: break;
    }
    return y * 10000 + date.month() * 100 + date.day();
}

QString StoredBar_ItemName(const QDate& date, BarPeriod period)
{
    if (!BarDateStorable(date))
        return QString();
    switch (period) {
    case BarPeriod::Yearly: return QString::asprintf("Y%04d", date.year());
    case BarPeriod::Monthly: return QString::asprintf("M%02d", date.month());
    case BarPeriod::Daily: break;
    }
    return QString::asprintf("D%02d", date.day());
}

bool ZQStore_IsBarItemName(const QString& name, char16_t unit)
{
    if (unit >= u'a' && unit <= u'z')
        unit = char16_t(unit - (u'a' - u'A'));
    // Any unit other than Y gets two digits here; the next test turns away letters that are not a
    // level.
    const int digits = unit == u'Y' ? 4 : 2;
    if ((unit != u'Y' && unit != u'M' && unit != u'D') || name.size() != digits + 1)
        return false;
    const char16_t first = name.at(0).unicode();
    if (first != unit && first != unit + (u'a' - u'A'))
        return false;
    for (int i = 1; i <= digits; ++i)
        if (name.at(i).unicode() < u'0' || name.at(i).unicode() > u'9')
            return false;
    return true;
}

char16_t StoredBar_LevelBelow(char16_t unit)
{
    if (unit >= u'a' && unit <= u'z')
        unit = char16_t(unit - (u'a' - u'A'));
    // The 0 below the day level is what ends a recursive descent.
    return unit == u'Y' ? u'M' : unit == u'M' ? u'D' : 0;
}

DovraField StoredBar_FindItem(const DovraField& dataSet, const QDate& date, BarPeriod period)
{
    return StoredBarTree_detail::Walk(dataSet, date, period, false);
}

DovraField StoredBar_DeclareItem(const DovraField& dataSet, const QDate& date, BarPeriod period)
{
    return StoredBarTree_detail::Walk(dataSet, date, period, true);
}
