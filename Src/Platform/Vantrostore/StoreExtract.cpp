#include "StoreExtract.h"
#include "DovraField.h"
#include "DovraFileVisit.h"
#include "DovrauiDate.h"
#include <QDate>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace StoreExtract_detail {

constexpr int32_t kOleEpochFromCivil = -25569;   // days from 30 Dec 1899 to 1 Jan 1970, negated

int32_t OleDay(int32_t ymd)
{
    return int32_t(DaysFromCivil(ymd / 10000, ymd / 100 % 100, ymd % 100) - kOleEpochFromCivil);
}

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2) {
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        return leap ? 29 : 28;
    }
    return days[m - 1];
}

// The value where it is set, else the missing mark.
double Value(double v)
{
    return StoredBar_IsSet(v) ? v : kStoredBarNoValue;
}

bool HasPrice(const StoredBar& b)
{
    return StoredBar_IsSet(b.dOpen) || StoredBar_IsSet(b.dHigh) || StoredBar_IsSet(b.dLow) || StoredBar_IsSet(b.dClose);
}

double Shorts(const StoredBar& b)
{
    return b.bHasShorts && StoredBar_IsSet(b.dShorts) ? b.dShorts : 0.0;
}

// The share of the total issue in thousandths of a percent, 0 when none was reported.
int32_t ShortsShare(const StoredBar& b)
{
    return b.bHasShorts && b.nShortsShare > 0 ? b.nShortsShare : 0;
}

OHLCvsPeriod FromStored(double date, char16_t unit, const StoredBar& b)
{
    OHLCvsPeriod p;
    p.date = date;
    p.unit = unit;
    p.open = Value(b.dOpen);
    p.high = Value(b.dHigh);
    p.low = Value(b.dLow);
    p.close = Value(b.dClose);
    p.volume = Value(b.dVolume);
    p.shorts = Shorts(b);
    p.flags = ShortsShare(b);
    return p;
}

// Folds bar b (later in time) into the running aggregate a.
void Fold(OHLCvsPeriod& a, const OHLCvsPeriod& b)
{
    if (a.open == kStoredBarNoValue)
        a.open = b.open;
    if (b.high != kStoredBarNoValue && (a.high == kStoredBarNoValue || b.high > a.high))
        a.high = b.high;
    if (b.low != kStoredBarNoValue && (a.low == kStoredBarNoValue || b.low < a.low))
        a.low = b.low;
    if (b.close != kStoredBarNoValue)
        a.close = b.close;
    if (b.volume != kStoredBarNoValue)
        a.volume = a.volume == kStoredBarNoValue ? b.volume : a.volume + b.volume;
    if (b.shorts != 0.0)
        a.shorts = b.shorts;
    if (b.flags != 0)
        a.flags = b.flags;
}

bool PricedPeriod(const OHLCvsPeriod& p)
{
    return p.open != kStoredBarNoValue || p.high != kStoredBarNoValue || p.low != kStoredBarNoValue
        || p.close != kStoredBarNoValue;
}

// A day bar with the keys of the periods it belongs to.
struct Day {
    int32_t ymd;
    int32_t ole;
    OHLCvsPeriod bar;
};

// Groups consecutive bars of equal key into one bar each, dated by dateOf(key).
template <class Item, class KeyOf, class DateOf, class BarOf>
void Group(const std::vector<Item>& items, char16_t unit, KeyOf keyOf, DateOf dateOf, BarOf barOf,
           std::vector<std::pair<int32_t, OHLCvsPeriod>>& out)
{
    size_t i = 0;
    while (i < items.size()) {
        const int32_t key = keyOf(items[i]);
        OHLCvsPeriod agg;
        agg.unit = unit;
        agg.date = dateOf(key);
        for (; i < items.size() && keyOf(items[i]) == key; ++i)
            Fold(agg, barOf(items[i]));
        if (PricedPeriod(agg))
            out.emplace_back(key, agg);
    }
}

// Parses "<letter>" followed by exactly `digits` decimal digits; -1 otherwise.
int ParseItemName(const QString& name, char16_t letter, int digits)
{
    if (name.size() != digits + 1)
        return -1;
    const char16_t first = name.at(0).unicode();
    if (first != letter && first != letter + (u'a' - u'A'))
        return -1;
    int v = 0;
    for (int i = 1; i <= digits; ++i) {
        const char16_t c = name.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

bool ReadRecord(const DovraField& item, StoredBar& bar)
{
    const DovraData data = item.r_data();
    const int type = data.c_type();
    if (type != DovraType_Bars && type != DovraType_Blob)
        return false;
    const qsizetype size = data.c_size();
    if (size < kStoredBarSize)
        return false;
    return StoredBar_Decode(data.c_vBlob(), int(std::min<qsizetype>(size, kStoredBarShortsSize)), bar);
}

QString UnitsText(bool years, bool months, bool days)
{
    QStringList names;
    if (years)
        names << QStringLiteral("Year");
    if (months)
        names << QStringLiteral("Quarter") << QStringLiteral("Month");
    if (days)
        names << QStringLiteral("Week") << QStringLiteral("Day");
    if (names.size() <= 1)
        return names.join(QString());
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" & ") + last;
}

using KeyedPeriods = std::vector<std::pair<int32_t, OHLCvsPeriod>>;

// Periods built from finer bars, completed by the periods' own records (both in key
// order after this): where both hold a key the built one wins, and of several own
// records of one key the first.
void MergeOwnRecords(KeyedPeriods& built, KeyedPeriods own)
{
    std::stable_sort(own.begin(), own.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    KeyedPeriods merged;
    merged.reserve(built.size() + own.size());
    size_t i = 0, j = 0;
    while (i < built.size() || j < own.size()) {
        int32_t key;
        if (j == own.size() || (i < built.size() && built[i].first <= own[j].first)) {
            key = built[i].first;
            merged.push_back(built[i++]);
        } else {
            key = own[j].first;
            merged.push_back(own[j]);
        }
        while (j < own.size() && own[j].first == key)
            ++j;
    }
    built.swap(merged);
}

} // namespace StoreExtract_detail

double Vantrostore_DateFromYmd(int32_t ymd)
{
    return double(StoreExtract_detail::OleDay(ymd));
}

bool Vantrostore_IsValidYmd(int32_t ymd)
{
    const int y = ymd / 10000, m = ymd / 100 % 100, d = ymd % 100;
    return ymd > 0 && y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1
        && d <= StoreExtract_detail::DaysInMonth(y, m);
}

bool Vantrostore_ReadStoredBars(const DovraField& dataset, VantroStoredBars& out)
{
    using namespace StoreExtract_detail;
    if (dataset.IsVoid())
        return false;
    const int nYears = dataset.GetCount();
    // Size the lists first: growing them item by item costs more than the walk.
    size_t nMonthItems = 0, nDayItems = 0;
    for (int iy = 0; iy < nYears; ++iy) {
        const DovraField yItem = dataset.Child(iy);
        const int nMonths = yItem.GetCount();
        nMonthItems += size_t(nMonths);
        for (int im = 0; im < nMonths; ++im)
            nDayItems += size_t(yItem.Child(im).GetCount());
    }
    out.years.reserve(out.years.size() + size_t(nYears));
    out.months.reserve(out.months.size() + nMonthItems);
    out.days.reserve(out.days.size() + nDayItems);
    for (int iy = 0; iy < nYears; ++iy) {
        const DovraField yItem = dataset.Child(iy);
        const int y = ParseItemName(yItem.GetName(), u'Y', 4);
        if (y < 100 || y > 9999)
            continue;
        StoredBar bar;
        if (ReadRecord(yItem, bar))
            out.years.push_back({y * 10000 + 101, bar});
        const int nMonths = yItem.GetCount();
        for (int im = 0; im < nMonths; ++im) {
            const DovraField mItem = yItem.Child(im);
            const int m = ParseItemName(mItem.GetName(), u'M', 2);
            if (m < 1 || m > 12)
                continue;
            if (ReadRecord(mItem, bar))
                out.months.push_back({y * 10000 + m * 100 + 1, bar});
            const int nDays = mItem.GetCount();
            const int dim = DaysInMonth(y, m);
            for (int id = 0; id < nDays; ++id) {
                const DovraField dItem = mItem.Child(id);
                const int d = ParseItemName(dItem.GetName(), u'D', 2);
                if (d < 1 || d > dim)
                    continue;
                if (ReadRecord(dItem, bar))
                    out.days.push_back({y * 10000 + m * 100 + d, bar});
            }
        }
    }
    return true;
}

namespace StoreExtract_detail {

// The bar items of a page file as Vantrostore_ReadStoredBars walks them in the
// tree: the root's children are the years, theirs the months, theirs the days;
// attributes are no bar items.
class StoredBarsVisitor : public DovraFileVisitor
{
public:
    explicit StoredBarsVisitor(VantroStoredBars& out) : m_out(out) {}
    void Names(const std::vector<QString>& names) override
    {
        m_names.resize(names.size());
        for (size_t i = 0; i < names.size(); ++i)
            m_names[i] = {ParseItemName(names[i], u'Y', 4), ParseItemName(names[i], u'M', 2),
                          ParseItemName(names[i], u'D', 2)};
    }
    void Item(const DovraFileItem& item) override
    {
        if (item.attribute || item.depth == 0 || item.depth > 3)
            return;
        const ItemName& name = m_names[item.name];
        if (item.depth == 1) {
            m_year = name.y >= 100 && name.y <= 9999 ? name.y : -1;
            m_month = -1;
            if (m_year > 0)
                record(item, m_out.years, m_year * 10000 + 101);
        } else if (item.depth == 2) {
            if (m_year < 0)
                return;
            m_month = name.m >= 1 && name.m <= 12 ? name.m : -1;
            m_daysInMonth = m_month > 0 ? DaysInMonth(m_year, m_month) : 0;
            if (m_month > 0)
                record(item, m_out.months, m_year * 10000 + m_month * 100 + 1);
        } else if (m_year > 0 && m_month > 0 && name.d >= 1 && name.d <= m_daysInMonth) {
            record(item, m_out.days, m_year * 10000 + m_month * 100 + name.d);
        }
    }

private:
    struct ItemName { int y, m, d; };
    // As ReadRecord: a Blob or Bars value of at least 44 bytes.
    static void record(const DovraFileItem& item, std::vector<VantroStoredPeriod>& level, int32_t ymd)
    {
        if ((item.type != DovraType_Bars && item.type != DovraType_Blob) || item.null || item.size < kStoredBarSize)
            return;
        StoredBar bar;
        if (StoredBar_Decode(item.bytes, int(std::min<qsizetype>(item.size, kStoredBarShortsSize)), bar))
            level.push_back({ymd, bar});
    }
    VantroStoredBars& m_out;
    std::vector<ItemName> m_names;
    int m_year = -1, m_month = -1, m_daysInMonth = 0;
};

} // namespace StoreExtract_detail

bool Vantrostore_ReadStoredBarsFile(const QString& pageFile, VantroStoredBars& out, QString* why)
{
    StoreExtract_detail::StoredBarsVisitor visitor(out);
    return Dovra_VisitFile(pageFile, visitor, why);
}

int Vantrostore_BuildPeriods(const VantroStoredBars& stored, OHLCvsPeriodList& list)
{
    using namespace StoreExtract_detail;
    using Keyed = KeyedPeriods;

    // Days: priced records only, in date order, the first record of a date kept.
    // The list is the thread's own and kept between calls: a scan extracts data set
    // after data set, and memory touched for the first time costs more than the work.
    static thread_local std::vector<Day> scratch;
    std::vector<Day>& days = scratch;
    days.clear();
    days.reserve(stored.days.size());
    for (const VantroStoredPeriod& r : stored.days) {
        if (!Vantrostore_IsValidYmd(r.ymd) || !HasPrice(r.bar))
            continue;
        const int32_t ole = OleDay(r.ymd);
        days.push_back({r.ymd, ole, FromStored(double(ole), u'D', r.bar)});
    }
    // A store's items come in date order: sorting is then nothing but a buffer.
    const auto byDate = [](const Day& a, const Day& b) { return a.ymd < b.ymd; };
    if (!std::is_sorted(days.begin(), days.end(), byDate))
        std::stable_sort(days.begin(), days.end(), byDate);
    days.erase(std::unique(days.begin(), days.end(), [](const Day& a, const Day& b) { return a.ymd == b.ymd; }),
               days.end());

    // Months keyed by year * 12 + month - 1: from the days, else from their own record.
    Keyed months;
    Group(days, u'M', [](const Day& d) { return d.ymd / 10000 * 12 + d.ymd / 100 % 100 - 1; },
          [](int32_t k) { return double(OleDay((k / 12) * 10000 + (k % 12 + 1) * 100 + 1)); },
          [](const Day& d) -> const OHLCvsPeriod& { return d.bar; }, months);
    {
        Keyed own;
        for (const VantroStoredPeriod& r : stored.months) {
            if (!Vantrostore_IsValidYmd(r.ymd) || !HasPrice(r.bar))
                continue;
            const int32_t key = r.ymd / 10000 * 12 + r.ymd / 100 % 100 - 1;
            own.emplace_back(key, FromStored(double(OleDay(r.ymd / 100 * 100 + 1)), u'M', r.bar));
        }
        MergeOwnRecords(months, std::move(own));   // a month with day bars: they win over its own record
    }

    // Quarters and years from the months; a year without months takes its own record.
    Keyed quarters;
    Group(months, u'Q', [](const std::pair<int32_t, OHLCvsPeriod>& m) { return m.first / 12 * 4 + (m.first % 12) / 3; },
          [](int32_t k) { return double(OleDay((k / 4) * 10000 + ((k % 4) * 3 + 1) * 100 + 1)); },
          [](const std::pair<int32_t, OHLCvsPeriod>& m) -> const OHLCvsPeriod& { return m.second; }, quarters);
    Keyed years;
    Group(months, u'Y', [](const std::pair<int32_t, OHLCvsPeriod>& m) { return m.first / 12; },
          [](int32_t k) { return double(OleDay(k * 10000 + 101)); },
          [](const std::pair<int32_t, OHLCvsPeriod>& m) -> const OHLCvsPeriod& { return m.second; }, years);
    {
        Keyed own;
        for (const VantroStoredPeriod& r : stored.years) {
            const int32_t y = r.ymd / 10000;
            if (y < 100 || y > 9999 || !HasPrice(r.bar))
                continue;
            own.emplace_back(y, FromStored(double(OleDay(y * 10000 + 101)), u'Y', r.bar));
        }
        MergeOwnRecords(years, std::move(own));
    }

    // Weeks from the days, Sunday to Saturday. The framework's day 1 (31 Dec
    // 1899) is a Sunday, so (day - 1) mod 7 counts the days since Sunday.
    Keyed weeks;
    Group(days, u'W', [](const Day& d) { return d.ole - (((d.ole - 1) % 7) + 7) % 7; },
          [](int32_t k) { return double(k); }, [](const Day& d) -> const OHLCvsPeriod& { return d.bar; }, weeks);

    const qsizetype before = list.size();
    list.reserve(before + qsizetype(years.size() + quarters.size() + months.size() + weeks.size() + days.size()));
    for (const auto& p : years)
        list.append(p.second);
    for (const auto& p : quarters)
        list.append(p.second);
    for (const auto& p : months)
        list.append(p.second);
    for (const auto& p : weeks)
        list.append(p.second);
    for (const Day& d : days)
        list.append(d.bar);
    return int(list.size() - before);
}

int DStoreExtract_OHLCvsItems(const DovraField& dataset, OHLCvsPeriodList& list)
{
    // Kept between calls, as the days above.
    static thread_local VantroStoredBars stored;
    for (std::vector<VantroStoredPeriod>* level : {&stored.years, &stored.months, &stored.days})
        level->clear();
    if (!Vantrostore_ReadStoredBars(dataset, stored))
        return 0;
    return Vantrostore_BuildPeriods(stored, list);
}

int DStoreExtract_OHLCvsPageFile(const QString& pageFile, OHLCvsPeriodList& list, QString* why)
{
    // Kept between calls, as in DStoreExtract_OHLCvsItems.
    static thread_local VantroStoredBars stored;
    for (std::vector<VantroStoredPeriod>* level : {&stored.years, &stored.months, &stored.days})
        level->clear();
    if (!Vantrostore_ReadStoredBarsFile(pageFile, stored, why))
        return -1;
    return Vantrostore_BuildPeriods(stored, list);
}

int DStoreExtract_OHLCvsLimits(const DovraField& dataset, OHLCvsLimits& limits)
{
    using namespace StoreExtract_detail;
    limits = OHLCvsLimits();
    VantroStoredBars stored;
    if (!Vantrostore_ReadStoredBars(dataset, stored))
        return 0;
    int32_t first = 0, last = 0;
    auto count = [&](const std::vector<VantroStoredPeriod>& level) {
        bool any = false;
        for (const VantroStoredPeriod& r : level) {
            if (!Vantrostore_IsValidYmd(r.ymd) || !HasPrice(r.bar))
                continue;
            any = true;
            ++limits.nItems;
            if (first == 0 || r.ymd < first)
                first = r.ymd;
            if (r.ymd > last)
                last = r.ymd;
        }
        return any;
    };
    const bool years = count(stored.years);
    const bool months = count(stored.months);
    const bool days = count(stored.days);
    if (limits.nItems > 0) {
        limits.dFirst = double(OleDay(first));
        limits.dLast = double(OleDay(last));
        limits.units = UnitsText(years || months || days, months || days, days);
    }
    return limits.nItems;
}

namespace StoreExtract_detail {

// The period of `unit` that a whole day (the framework's day number) lies in, as one
// number: the week's Sunday, or months, quarters or years counted from year 0.
int64_t PeriodKey(char16_t unit, int64_t day)
{
    if (unit == u'W')
        return day - (((day - 1) % 7) + 7) % 7;
    static const int64_t dayZero = QDate(1899, 12, 30).toJulianDay();
    const QDate d = QDate::fromJulianDay(dayZero + day);
    const int64_t months = int64_t(d.year()) * 12 + d.month() - 1;
    switch (unit) {
    case u'M': return months;
    case u'Q': return months / 3;
    case u'Y': return d.year();
    default: return day;
    }
}

int64_t DayOf(double date)
{
    return int64_t(std::floor(DATE2Normalised(date)));
}

bool SameBar(const OHLCvsPeriod& a, const OHLCvsPeriod& b)
{
    return a.unit == b.unit && a.date == b.date && a.open == b.open && a.close == b.close && a.high == b.high
        && a.low == b.low && a.volume == b.volume && a.shorts == b.shorts && a.flags == b.flags;
}

} // namespace StoreExtract_detail

bool operator==(const OHLCvsPeriodCut& a, const OHLCvsPeriodCut& b)
{
    return a.index == b.index && a.dropped == b.dropped && (a.dropped || StoreExtract_detail::SameBar(a.bar, b.bar));
}

std::vector<OHLCvsPeriodCut> Vantrostore_CutPeriodsAt(const OHLCvsPeriod* bars, size_t count, double cursor)
{
    using namespace StoreExtract_detail;
    std::vector<OHLCvsPeriodCut> cuts;
    if (!bars || !DATE_InRange(cursor))
        return cuts;
    // Per coarse unit: the period holding the cursor, the list's bar of it, and that
    // bar as the bars up to the cursor build it.
    static constexpr char16_t kUnits[] = {u'W', u'M', u'Q', u'Y'};
    enum { W, M, Q, Y, N };
    const int64_t cursorDay = DayOf(cursor);
    int64_t key[N];
    for (int u = 0; u < N; ++u)
        key[u] = PeriodKey(kUnits[u], cursorDay);
    ptrdiff_t holder[N] = {-1, -1, -1, -1};
    OHLCvsPeriod built[N];
    for (size_t i = 0; i < count; ++i) {
        const OHLCvsPeriod& b = bars[i];
        if (!(b.date <= cursor))
            continue;
        const int64_t day = DayOf(b.date);
        if (b.unit == u'D') {
            // Weeks and months from their days.
            if (PeriodKey(u'W', day) == key[W])
                Fold(built[W], b);
            if (PeriodKey(u'M', day) == key[M])
                Fold(built[M], b);
            continue;
        }
        for (int u = 0; u < N; ++u)
            if (b.unit == kUnits[u] && PeriodKey(b.unit, day) == key[u])
                holder[u] = ptrdiff_t(i);
        // Quarters and years from their months before the cursor's; that one follows.
        if (b.unit == u'M' && PeriodKey(u'M', day) < key[M]) {
            if (PeriodKey(u'Q', day) == key[Q])
                Fold(built[Q], b);
            if (PeriodKey(u'Y', day) == key[Y])
                Fold(built[Y], b);
        }
    }
    if (PricedPeriod(built[M])) {
        Fold(built[Q], built[M]);
        Fold(built[Y], built[M]);
    }
    for (int u = 0; u < N; ++u) {
        if (holder[u] < 0)
            continue;
        const OHLCvsPeriod& stored = bars[holder[u]];
        OHLCvsPeriodCut cut;
        cut.index = size_t(holder[u]);
        cut.bar = built[u];
        cut.bar.unit = stored.unit;
        cut.bar.date = stored.date;
        cut.dropped = !PricedPeriod(cut.bar);
        if (cut.dropped || !SameBar(cut.bar, stored))
            cuts.push_back(cut);
    }
    std::sort(cuts.begin(), cuts.end(), [](const OHLCvsPeriodCut& a, const OHLCvsPeriodCut& b) { return a.index < b.index; });
    return cuts;
}

bool Vantrostore_UnitRuns(const OHLCvsPeriod* bars, size_t count, OHLCvsUnitRuns& runs)
{
    static constexpr char16_t kLetters[] = {u'Y', u'Q', u'M', u'W', u'D'};
    runs = OHLCvsUnitRuns();
    bool seen[5] = {};
    for (size_t i = 0; i < count;) {
        const char16_t unit = bars[i].unit;
        const auto at = std::find(std::begin(kLetters), std::end(kLetters), unit);
        if (at == std::end(kLetters) || seen[at - kLetters])
            return false;
        const size_t u = size_t(at - kLetters);
        seen[u] = true;
        runs.begin[u] = i;
        for (; i < count && bars[i].unit == unit; ++i)
            if (!(bars[i].date == bars[i].date) || (i > runs.begin[u] && !(bars[i].date >= bars[i - 1].date)))
                return false;
        runs.end[u] = i;
    }
    return true;
}

namespace {

// std::partition_point over [first, last), searched outward from `hint` (doubling steps
// until the point is bracketed, then halving the bracket): the bars read lie near the
// point when the hint does.
template <class Before>
const OHLCvsPeriod* partitionFrom(const OHLCvsPeriod* first, const OHLCvsPeriod* last, const OHLCvsPeriod* hint,
                                  Before before)
{
    if (hint < first || hint > last)
        return std::partition_point(first, last, before);
    size_t step = 1;
    if (hint < last && before(*hint)) {   // the point lies after the hint
        const OHLCvsPeriod* lo = hint + 1;
        while (lo < last) {
            const OHLCvsPeriod* probe = size_t(last - lo) > step ? lo + step - 1 : last - 1;
            if (!before(*probe))
                return std::partition_point(lo, probe, before);
            lo = probe + 1;
            step *= 2;
        }
        return last;
    }
    const OHLCvsPeriod* hi = hint;   // the point lies at or before it
    while (hi > first) {
        const OHLCvsPeriod* probe = size_t(hi - first) > step ? hi - step : first;
        if (before(*probe))
            return std::partition_point(probe + 1, hi, before);
        hi = probe;
        step *= 2;
    }
    return first;
}

} // namespace

std::vector<OHLCvsPeriodCut> Vantrostore_CutPeriodsAtRuns(const OHLCvsPeriod* bars, size_t count,
                                                          OHLCvsUnitRuns& runs, double cursor)
{
    if (!bars || !DATE_InRange(cursor))
        return {};
    // A bar the cut reads lies in a period holding the cursor (days: its week or month;
    // months: its year; each coarse bar: its own period) and is dated up to it: the
    // days of the last 45 days and the coarse bars of the last 400 hold them all (a
    // margin for dates with times of day). Those bars, in list order, give the same cut.
    static constexpr double kReach[5] = {400.0, 400.0, 400.0, 400.0, 45.0};
    std::vector<std::pair<size_t, size_t>> spans;
    for (int u = 0; u < 5; ++u) {
        const OHLCvsPeriod* first = bars + runs.begin[u];
        const OHLCvsPeriod* last = bars + std::min(runs.end[u], count);
        if (first >= last)
            continue;
        const auto from = partitionFrom(first, last, bars + runs.near[u],
                                        [&](const OHLCvsPeriod& b) { return b.date < cursor - kReach[u]; });
        const auto to = partitionFrom(from, last, from, [&](const OHLCvsPeriod& b) { return b.date <= cursor; });
        runs.near[u] = size_t(from - bars);
        if (from < to)
            spans.emplace_back(size_t(from - bars), size_t(to - bars));
    }
    std::sort(spans.begin(), spans.end());
    std::vector<OHLCvsPeriod> near;
    std::vector<size_t> index;
    for (const auto& [from, to] : spans)
        for (size_t i = from; i < to; ++i) {
            near.push_back(bars[i]);
            index.push_back(i);
        }
    std::vector<OHLCvsPeriodCut> cuts = Vantrostore_CutPeriodsAt(near.data(), near.size(), cursor);
    for (OHLCvsPeriodCut& c : cuts)
        c.index = index[c.index];
    return cuts;
}
