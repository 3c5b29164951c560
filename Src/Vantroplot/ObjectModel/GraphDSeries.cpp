/*
 * Keeps the items of one data series in a single list in the order they were appended, with a
 * bucket for each period unit that indexes into it. A load appends items and marks the data for
 * calculation, and RecalcDSet then calculates the units from yearly to daily. ReplaceBars instead
 * swaps single bars in place and leaves their units pending until a bucket, value range or signal
 * list is read. Stamps record how far back each unit changed, so that tables built from the items
 * can be brought up to date from there. The analysis cursor, the pixel look-ups and the signal
 * drawing read the same items and stop at the replay date while replay is on.
 */
#include "ObjectModel/GraphDSeries.h"
#include "Calc/PlacedSearch.h"
#include "StoreExtract.h"
#include "ObjectModel/GraphSettings.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiDC.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLabel.h"
#include "Vantrohub.h"

#include <QPainter>
#include <QPaintDevice>
#include <algorithm>
#include <cmath>

namespace GraphDSeries_detail {
// Used twice, as the limits of an edit in SignalSettings and again when SignalRadius reads the
// stored value.
inline constexpr int kRadiusMin = 4;
inline constexpr int kRadiusMax = 16;

// A COLORREF holds blue, green, red from the high byte down, so 0x008000 is green and 0x0000AF
// below is a dark red.
LOGPEN defaultBuyPen() { return MakeLOGPEN(PS_SOLID, 2, 0x008000); }
LOGPEN defaultSellPen() { return MakeLOGPEN(PS_SOLID, 2, 0x0000AF); }
} // namespace GraphDSeries_detail

// --- free helpers ----------------------------------------------------------------------

bool GraphDSeries_IsValidDate(DATE date)
{
    return DATE_InRange(date);
}

// A date that cannot be converted counts as a weekend, so the caller gets true for it without a
// separate validity test. In SYSTEMTIME, day 0 is Sunday and day 6 is Saturday.
bool GraphDSeries_IsWeekendOrInvalidByCalendar(DATE date)
{
    SYSTEMTIME st;
    if (!VariantTimeToSystemTime(date, &st))
        return true;
    return st.wDayOfWeek == 0 || st.wDayOfWeek == 6;
}

// The dynamic cast gives null for a handle that belongs to another kind of object.
GraphDSeries* GraphDSeries_FromHandle(int handle)
{
    return dynamic_cast<GraphDSeries*>(GraphObject_FromHandle(handle));
}

// --- construction ---------------------------------------------------------------------------

const Qelp_SNKMAP* GraphDSeries::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(GraphObject::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_Properties, &GraphDSeries::On_VantroProperties),
    });
    return &map;
}

GraphDSeries::GraphDSeries(const QString& tag, int calcType, int drawStyle, int signalsEnabled)
    : m_tag(tag), m_signalsEnabled(signalsEnabled)
{
    m_plotStyle = drawStyle;
    m_calcStyle = calcType;
    ResetSettings(SignalSettings());
    m_readoutFontRecord = MakeLOGFONTcrx(12, FW_NORMAL, QStringLiteral("Arial"), 0);
    m_readoutFontRecord.font.lfOutPrecision = 7;
    m_readoutFontRecord.font.lfClipPrecision = 0;
    m_readoutFontRecord.font.lfQuality = 0;
    m_readoutFontRecord.font.lfPitchAndFamily = 2;
    m_caPos = endPosition();
    // The identity that On_VantroProperties hands on with each edit. RenderSeriesSafe replaces it.
    m_guid = QUuid::createUuid();
    SetObjectType(QStringLiteral("DSeries"));
}

// The items go first. Detaching from the pane then drops the series' labels, which must happen
// while the series can still be compared with their owner.
GraphDSeries::~GraphDSeries()
{
    DeleteAllDSet();
    Attach2Form(nullptr);
}

// Must run while m_form still points at the pane the labels are on, because OwnLabels finds them
// through it. Without a pane there is nothing to drop.
void GraphDSeries::DropOwnLabels()
{
    if (!m_form)
        return;
    // Labels keep a plain pointer to their series: once the series leaves the pane
    // (or dies) they must not stay behind, or the next paint or the next series of
    // the same kind would reach through a pointer to a destroyed object. Their
    // settings stay in the data tree; a new label finds them again.
    for (GraphLabel* label : OwnLabels())
        m_form->DropLabel(label);
}

// Items made with `new` are deleted, while those in the arena only have their destructor called,
// since Rewind takes their memory back as a whole. If m_destroyItems is unset the loop is skipped
// altogether and the rewind alone ends the items. The loop therefore has to come before the list
// is cleared and the arena rewound.
void GraphDSeries::DeleteAllDSet()
{
    if (m_destroyItems) {
        for (GraphDSet* item : m_items) {
            if (item->m_inArena.on)
                item->~GraphDSet();
            else
                delete item;
        }
    }
    m_destroyItems = false;
    // Raised before stampUnits, which copies the new number into the units: a table that remembers
    // the earlier stamp then learns that everything changed.
    ++m_itemsStamp;
    stampUnits(~0u);
    m_remadeUnits = 0;
    forgetRemadeFrom(~0u);
    m_items.clear();   // cleared, not freed (like the storage): the next fill is about as long
    m_arena.Rewind();
    m_expectedItems = 0;
    for (UnitBucket& b : m_units) {
        b.items.clear();
        b.positions.clear();
        b.datesInOrder = true;
    }
    m_otherUnits.clear();
    // -DBL_MAX stands for "no items"; BarDateRange tests for it, and the next first item sets both
    // ends.
    m_xMin = -DBL_MAX;
    m_xMax = -DBL_MAX;
    // The cursor's position and selection refer to items that have just gone, so they must not
    // outlive them.
    m_caState = CA_BeforeFirst;
    m_caPos = endPosition();
    m_caSelected = nullptr;
    m_remadeItems = 0;
}

// Works off the pending units among `units`, each from its earliest replaced item where the
// calculation can do that. The reading methods call it first, so it has to return quickly when
// nothing is pending.
void GraphDSeries::calcRemadeUnits(unsigned units)
{
    units &= m_remadeUnits;
    if (!units)
        return;
    // Cleared before the calculation starts: the calculation may itself read the unit through
    // bucketOf, which would otherwise call back into here without end.
    m_remadeUnits &= ~units;
    // Their signals made again in the order a whole calculation gives (unit by unit);
    // the work range stays the one the whole calculation left (see ReplaceBars).
    const double workMin = m_workYMin, workMax = m_workYMax;
    ++m_itemsStamp;
    // Drops the signals of the named units and keeps those of the others, whose units are not
    // calculated again.
    const auto dropUnits = [units](std::vector<STradeSignal>& list) {
        std::erase_if(list, [units](const STradeSignal& s) {
            return s.unit >= EPUnits_Year && s.unit <= EPUnits_Week && (units & (1u << s.unit));
        });
    };
    // When the remaking keeps the order by itself, the lists are neither emptied of these units
    // nor sorted, and the calculation looks after its own signals.
    const bool sortSignals = !RemakeKeepsSignalOrder();
    if (sortSignals) {
        dropUnits(m_buySignals);
        dropUnits(m_sellSignals);
    }
    for (int unit = EPUnits_Year; unit <= EPUnits_Week; ++unit)
        if (units & (1u << unit)) {
            // SIZE_MAX means that no place was noted, so the unit is calculated from its start.
            // The calculation answers the first index it really changed, which may lie earlier:
            // noted from 40 and answered 37, the tail is stamped from 37.
            const size_t from = m_remadeFrom[unit] == SIZE_MAX ? 0 : m_remadeFrom[unit];
            stampUnitTail(unit, std::min(from, RecalcDSetPUnitsFrom(unit, from)));
        }
    forgetRemadeFrom(units);
    if (sortSignals) {
        // The new signals were added behind those of the units that stayed. Sorting by unit
        // restores the order in which a whole calculation adds them, and the stable sort keeps the
        // order within a unit.
        const auto byUnit = [](const STradeSignal& a, const STradeSignal& b) { return a.unit < b.unit; };
        std::stable_sort(m_buySignals.begin(), m_buySignals.end(), byUnit);
        std::stable_sort(m_sellSignals.begin(), m_sellSignals.end(), byUnit);
    }
    m_workYMin = workMin;
    m_workYMax = workMax;
}

// Reading the list first calculates each pending unit, hence the cast from const. The reference is
// to the series' own list, so a later calculation changes what the caller sees.
const std::vector<STradeSignal>& GraphDSeries::BuySignals() const
{
    const_cast<GraphDSeries*>(this)->calcRemadeUnits(~0u);
    return m_buySignals;
}

const std::vector<STradeSignal>& GraphDSeries::SellSignals() const
{
    const_cast<GraphDSeries*>(this)->calcRemadeUnits(~0u);
    return m_sellSignals;
}

// SIZE_MAX is larger than every index, so the next std::min in ReplaceBars takes the first place
// it is given.
void GraphDSeries::forgetRemadeFrom(unsigned units)
{
    for (int u = 0; u <= 5; ++u)
        if (units & (1u << u))
            m_remadeFrom[u] = SIZE_MAX;
}

// Plain fallback: the whole unit is calculated whatever the start asked for, and 0 reports that
// each item of it may have changed.
size_t GraphDSeries::RecalcDSetPUnitsFrom(int unit, size_t)
{
    RecalcDSetPUnits(unit);
    return 0;
}

// Marks the units as changed from their first item. The tail changes can be forgotten, because
// UnitChangedFrom answers 0 for a stamp older than the whole stamp before it looks at them.
void GraphDSeries::stampUnits(unsigned units)
{
    for (int u = 0; u <= 5; ++u)
        if (units & (1u << u)) {
            m_unitStamps[u] = m_itemsStamp;
            m_unitWholeStamps[u] = m_itemsStamp;
            m_tailChanges[u].clear();
        }
}

// Notes that a unit changed from index `from` to its end, under the current stamp. The caller
// raises m_itemsStamp beforehand; a change from index 0 is a change of the whole unit.
void GraphDSeries::stampUnitTail(int unit, size_t from)
{
    if (from == 0) {
        stampUnits(1u << unit);
        return;
    }
    m_unitStamps[unit] = m_itemsStamp;
    std::vector<TailChange>& changes = m_tailChanges[unit];
    // The history is bounded. Its oldest entry gives its stamp to the whole stamp: a table that
    // had already seen that change can still be told the later tails, and an older one is told to
    // start again.
    if (changes.size() == kTailChangesKept) {
        // A table older than the oldest change kept can no longer tell: whole.
        m_unitWholeStamps[unit] = changes.front().stamp;
        changes.erase(changes.begin());
    }
    changes.push_back(TailChange{m_itemsStamp, from});
}

// Answers the first index of the unit that changed after the stamp `since`: 0 for "start again",
// SIZE_MAX for "nothing changed". With a whole stamp of 8 and changes {10, from 50}, {12, from 30}
// and {15, from 45}, a table at stamp 11 gets min(45, 30) = 30, one at 15 gets SIZE_MAX and one at
// 7 gets 0. The walk runs from the newest change back and stops at the first one already seen.
size_t GraphDSeries::UnitChangedFrom(int unit, uint64_t since) const
{
    if (unit < 0 || unit > 5 || since < m_unitWholeStamps[unit])
        return 0;
    size_t from = SIZE_MAX;
    for (auto c = m_tailChanges[unit].rbegin(); c != m_tailChanges[unit].rend() && c->stamp > since; ++c)
        from = std::min(from, c->from);
    return from;
}

// Puts remade bars in the places of the items with the same unit and date. False means the caller
// has to load the bars instead. All places are found before the first swap, so a refusal in that
// first loop leaves the items as they were. With 1000 items the limit is 250: after 248
// replacements two more are taken and three are refused.
bool GraphDSeries::ReplaceBars(const OHLCvsPeriod* bars, size_t count)
{
    // The old records stay in the arena until the next emptying: a load frees them
    // once they reach a quarter of the items.
    if (!RemakesBarsInPlace() || m_remadeItems + count > m_items.size() / 4)
        return false;
    std::vector<size_t> places(count);
    unsigned units = 0;
    for (size_t i = 0; i < count; ++i) {
        const int code = GraphDSeries_UnitCode(bars[i].unit);
        // Daily bars are refused along with unknown units, which lets the work range be put back
        // unchanged after the swaps.
        if (code < EPUnits_Year || code > EPUnits_Week)
            return false;
        const UnitBucket& b = m_units[code];
        const double date = bars[i].date;
        // Both the test beside the hint and the search need the dates in ascending order.
        if (!b.datesInOrder)
            return false;
        // The item dated `date`, the only one: first where the last step's was or beside
        // it (a step moves the cut by a period at most; a search from the top would read
        // a record at every level, each far from the last after a paint), else searched.
        const auto only = [&b, date](size_t k) {
            return k < b.items.size() && b.items[k]->date == date && (k == 0 || b.items[k - 1]->date < date)
                && (k + 1 == b.items.size() || b.items[k + 1]->date != date);
        };
        // One remembered index for each unit, held by reference, so the place found below becomes
        // the starting point of the next call.
        size_t& hint = m_remakeHints[code];
        size_t k = SIZE_MAX;
        // For a hint of 0, `hint - 1` wraps round to the largest size_t, which `only` turns down
        // at its first comparison.
        for (size_t near : {hint, hint + 1, hint - 1})
            if (only(near)) {
                k = near;
                break;
            }
        if (k == SIZE_MAX) {
            const auto at = std::partition_point(b.items.begin(), b.items.end(), [date](const GraphDSet* item) {
                return item->date < date;
            });
            // Two items with the same date are refused as well, since the date alone could not say
            // which of them to replace.
            if (at == b.items.end() || (*at)->date != date || (at + 1 != b.items.end() && (*(at + 1))->date == date))
                return false;
            k = size_t(at - b.items.begin());
        }
        hint = k;
        places[i] = k;
        units |= 1u << code;
    }
    // What a remaking may move that the items before it fixed: the X range, the order
    // flag, the work range (the last unit a full calculation leaves it to is the day's,
    // which no remade item belongs to).
    const double xMin = m_xMin, xMax = m_xMax, workMin = m_workYMin, workMax = m_workYMax;
    // Told before the first swap, while the old items are still in their places.
    OnBarsRemade(true, units);
    for (size_t i = 0; i < count; ++i) {
        UnitBucket& b = m_units[GraphDSeries_UnitCode(bars[i].unit)];
        const size_t k = places[i];
        GraphDSet* old = b.items[k];
        const bool inOrder = b.datesInOrder;
        const size_t before = m_items.size();
        // While set, AppendItems gives the new item the old one's unit index and leaves the unit
        // stamps alone. Otherwise the item is built by the same AppendBars as in a load, so both
        // ways give the same kind of item.
        m_remaking = true;
        m_remakeIndex = old->unitIndex;
        AppendBars(&bars[i], 1);
        m_remaking = false;
        // The swap depends on the bar having made exactly one item, at the end of both the list
        // and this unit's bucket. If it did not, the new items cannot be taken off again reliably,
        // so the series is emptied.
        if (m_items.size() != before + 1 || b.items.empty() || b.items.back() != m_items.back()) {
            DeleteAllDSet();   // not the kind it said it is: the caller loads it
            return false;
        }
        // The new item is taken off both ends and put where the old one stood. No other item
        // moves, so the positions and unit indexes of the rest stay valid.
        GraphDSet* made = m_items.back();
        m_items.pop_back();
        b.items.pop_back();
        b.positions.pop_back();
        b.datesInOrder = inOrder;
        made->unitIndex = old->unitIndex;
        // Keeps the pixel place of the last paint, so a look-up by x still finds the bar before
        // the next paint and beginPlacing can go on trusting its remembered run.
        made->clientX = old->clientX;
        b.items[k] = made;
        m_items[b.positions[k]] = made;
        // The old item goes only after both slots hold the new one. In the arena just its
        // destructor runs; the memory stays used, which is what m_remadeItems counts.
        if (old->m_inArena.on)
            old->~GraphDSet();
        else
            delete old;
        ++m_remadeItems;
        // Keeps the smallest replaced index of the unit, the point from which calcRemadeUnits has
        // to start.
        size_t& from = m_remadeFrom[GraphDSeries_UnitCode(bars[i].unit)];
        from = std::min(from, k);
    }
    // Appending may have moved the range, but the replaced bars keep their dates, so the earlier
    // range still holds.
    m_xMin = xMin;
    m_xMax = xMax;
    // As after a load: the analysis cursor starts again.
    m_caState = CA_BeforeFirst;
    m_caPos = endPosition();
    m_caSelected = nullptr;
    ++m_itemsStamp;
    for (int unit = EPUnits_Year; unit <= EPUnits_Week; ++unit)
        if (units & (1u << unit))
            stampUnitTail(unit, m_remadeFrom[unit]);
    // If GRM_DSet is already set, RecalcDSet will calculate every unit anyway, so nothing is noted
    // as pending.
    if (!(GetRecalcMask() & GRM_DSet)) {
        // Those units alone are calculated again, each when first asked for.
        m_remadeUnits |= units;
        SetRecalcMask(GRM_Curves, 0);
        if (m_axisX)
            m_axisX->SetRecalcMask(GRM_Scale | GRM_Labels, 0);
        if (m_axisY)
            m_axisY->SetRecalcMask(GRM_Scale | GRM_Labels, 0);
        PostRecalcNotice();
    }
    m_workYMin = workMin;
    m_workYMax = workMax;
    OnBarsRemade(false, units);
    SetRecalcMask(GRM_Client, 0);
    return true;
}

// Reserves room on top of what is already held, for the list and for each of the units 0 to 5. It
// adds no items; the aim is that the appends that follow need not move the vectors as they grow.
void GraphDSeries::ExpectItems(size_t count, const size_t (&perUnit)[6])
{
    m_items.reserve(m_items.size() + count);
    for (int u = 0; u < 6; ++u) {
        UnitBucket& b = m_units[u];
        b.items.reserve(b.items.size() + perUnit[u]);
        b.positions.reserve(b.positions.size() + perUnit[u]);
    }
    m_expectedItems = count;
}

// For the end of a fill: the expected count is dropped and the arena gives up what it did not use.
// RecalcDSet calls it before calculating.
void GraphDSeries::TrimItemStorage()
{
    m_expectedItems = 0;
    m_arena.TrimUnused();
}

void GraphDSeries::AppendItem(GraphDSet* item)
{
    AppendItems(&item, 1);
}

// Appends the items to the list and to the buckets of their units. The series owns them from here
// on and ends them in DeleteAllDSet or ReplaceBars.
void GraphDSeries::AppendItems(GraphDSet* const* items, size_t count)
{
    const size_t first = m_items.size();
    m_items.insert(m_items.end(), items, items + count);
    m_itemsStamp += count;
    unsigned units = 0;
    for (size_t i = 0; i < count; ++i) {
        GraphDSet* item = items[i];
        if (!item->m_inArena.on)
            m_destroyItems = true;   // made with `new`: deleted at the emptying
        // The first item of the list sets both ends of the X range; later ones only move the upper
        // end, so m_xMin stays the date of the item appended first.
        if (first + i == 0) {
            m_xMin = item->date;
            m_xMax = item->date;
        } else if (item->date > m_xMax) {
            m_xMax = item->date;
        }
        // Units 0 to 5 have fixed buckets; any other code gets one in the map, made at its first
        // item.
        UnitBucket& b = item->unit >= 0 && item->unit <= 5 ? m_units[item->unit] : bucketFor(item->unit);
        // `>=` is false for a NaN date; none (-DBL_MAX) first and then dates is still in order.
        if (!(b.items.empty() ? item->date == item->date : item->date >= b.items.back()->date))
            b.datesInOrder = false;
        units |= item->unit >= 0 && item->unit <= 5 ? 1u << item->unit : 0u;
        // A remade item is taken off the end again by ReplaceBars: it takes its place's index.
        item->unitIndex = m_remaking ? m_remakeIndex : int(b.items.size());
        // The two vectors run in step: an item's index in `items` leads through `positions` to its
        // place in the list. If the third item of the list is the second of its unit, its
        // unitIndex is 1 and positions[1] is 2. The cursor uses this to jump within a unit without
        // walking the list.
        b.items.push_back(item);
        b.positions.push_back(uint32_t(first + i));
    }
    if (!m_remaking)   // ReplaceBars stamps the tails it changed
        stampUnits(units);
}

// Rebuilds the buckets for a list that was copied from `source`. m_items must already hold the
// copies in the source's order and number, since the source's positions are used as indexes into
// it.
void GraphDSeries::copyIndexOf(const GraphDSeries& source)
{
    // The copies stand where their originals do in the list, so each view is the
    // source's, read through the list positions it keeps.
    auto copyBucket = [this](UnitBucket& to, const UnitBucket& from) {
        to.positions = from.positions;
        to.items.resize(from.positions.size());
        for (size_t k = 0; k < from.positions.size(); ++k)
            to.items[k] = m_items[from.positions[k]];
        to.datesInOrder = from.datesInOrder;
    };
    for (int u = 0; u < 6; ++u)
        copyBucket(m_units[u], source.m_units[u]);
    for (const auto& [unit, bucket] : source.m_otherUnits)
        copyBucket(m_otherUnits[unit], bucket);
    m_xMin = source.m_xMin;
    m_xMax = source.m_xMax;
    // Raised first and then given to each fixed unit as a whole change, so tables built on the
    // earlier contents start again.
    m_itemsStamp += m_items.size();
    stampUnits(~0u);
}

// Answers that no copy was made and changes nothing.
bool GraphDSeries::FillAsCopyOf(const GraphDSeries&)
{
    return false;
}

// Units 0 to 5 give their bucket even when it is empty; another code gives null when it has no
// items. It searches with find, so asking for an unknown unit does not create a bucket.
const GraphDSeries::UnitBucket* GraphDSeries::bucketOf(int unit) const
{
    // Every look-up of a unit's items comes here: a unit remade by a replay step is
    // calculated before anything reads it.
    if (m_remadeUnits && unit >= 0 && unit <= 5 && (m_remadeUnits & (1u << unit)))
        const_cast<GraphDSeries*>(this)->calcRemadeUnits(1u << unit);
    if (unit >= 0 && unit <= 5)
        return &m_units[unit];
    const auto it = m_otherUnits.find(unit);
    return it == m_otherUnits.end() ? nullptr : &it->second;
}

// Creates the bucket of an unknown unit, so it belongs to filling; reading goes through bucketOf.
GraphDSeries::UnitBucket& GraphDSeries::bucketFor(int unit)
{
    return unit >= 0 && unit <= 5 ? m_units[unit] : m_otherUnits[unit];
}

// --- settings ---------------------------------------------------------------------------------

LOGPEN GraphDSeries::PenOf(const DovraData& value, const LOGPEN& fallback)
{
    LOGPEN pen;
    // The type is tested before the decoding. A value that is not a blob, or a blob that does not
    // decode as a pen, gives the fallback, so the caller has a pen to draw with either way.
    if (value.c_type() == kDovraBlobType && DovrauiRecord_Decode(value.c_blob(), pen))
        return pen;
    return fallback;
}

// Built once at the first call and shared by all series: the entries name members, not values, so
// one table serves each object.
const SGraphSettings& GraphDSeries::Settings()
{
    using K = EGraphSettingKind;
    static const SGraphSettings table{{
        {.key = "PlotStyle", .kind = K::Int, .member = GraphSettings_Member<GraphDSeries, &GraphDSeries::m_plotStyle>,
         .flags = GSF_Attr | GSF_NoEdit},
        {.key = "CalcStyle", .kind = K::Int, .member = GraphSettings_Member<GraphDSeries, &GraphDSeries::m_calcStyle>,
         .flags = GSF_Attr | GSF_NoEdit},
    }};
    return table;
}

const SGraphSettings& GraphDSeries::SignalSettings()
{
    using K = EGraphSettingKind;
    // A new signal pen redraws the signals, which the calculation places.
    const auto redraw = [](GraphObject& o) { static_cast<GraphDSeries&>(o).RecalcDSet(0, 1); };
    static const SGraphSettings table{
        {
            {.key = "BuySignals", .kind = K::Int,
             .member = GraphSettings_Member<GraphDSeries, &GraphDSeries::m_buySignalsOn>,
             .makeDefault = [] { return DovraData(0); }, .caption = "Buy Signals",
             .description = "Show the series' buy signals"},
            {.key = "PenBuySignal", .kind = K::Pen,
             .member = GraphSettings_Member<GraphDSeries, &GraphDSeries::m_penBuySignal>,
             .makeDefault = [] { return DovrauiRecord_ToData(GraphDSeries_detail::defaultBuyPen()); },
             .caption = "Buy Signal Pen", .description = "Pen of the buy signal markers", .flags = GSF_Checked,
             .after = redraw},
            {.key = "SellSignals", .kind = K::Int,
             .member = GraphSettings_Member<GraphDSeries, &GraphDSeries::m_sellSignalsOn>,
             .makeDefault = [] { return DovraData(0); }, .caption = "Sell Signals",
             .description = "Show the series' sell signals"},
            {.key = "PenSellSignal", .kind = K::Pen,
             .member = GraphSettings_Member<GraphDSeries, &GraphDSeries::m_penSellSignal>,
             .makeDefault = [] { return DovrauiRecord_ToData(GraphDSeries_detail::defaultSellPen()); },
             .caption = "Sell Signal Pen", .description = "Pen of the sell signal markers", .flags = GSF_Checked,
             .after = redraw},
            {.key = "SignalRadius", .kind = K::Int,
             .member = GraphSettings_Member<GraphDSeries, &GraphDSeries::m_signalRadius>,
             .makeDefault = [] { return DovraData(8); }, .clampMin = GraphDSeries_detail::kRadiusMin,
             .clampMax = GraphDSeries_detail::kRadiusMax, .caption = "Signal Radius",
             .description = "Radius of the signal markers in pixels"},
        },
        {},
        0,   // a refused pen: the edit is not taken and the stored pen stays
    };
    return table;
}

// The "DSeries" node is declared at the first call and kept for later ones. Both tables are bound
// under it, and the base class gets this node in place of `under`. A series without signals drops
// the signal keys, so they do not show as settings.
DovraField GraphDSeries::CreateGridProps(GraphObject* parent, DovraField& under)
{
    if (m_dseriesProps.IsVoid())
        m_dseriesProps = under.DeclareItem(QStringLiteral("DSeries"));
    BindSettings(Settings(), m_dseriesProps);
    if (m_signalsEnabled)
        BindSettings(SignalSettings(), m_dseriesProps);
    else
        DropSettings(SignalSettings(), m_dseriesProps);
    return GraphObject::CreateGridProps(parent, m_dseriesProps);
}

// Bounded again at reading, so that a stored value from outside the edit limits still draws
// sensibly: 40 gives 16 and 1 gives 4.
int GraphDSeries::SignalRadius() const
{
    return qBound(GraphDSeries_detail::kRadiusMin, m_signalRadius.c_int(), GraphDSeries_detail::kRadiusMax);
}

// The signal settings are looked up by name first; any other name is left to the base class.
int GraphDSeries::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    if (SignalSettings().Find(edited.GetName()))
        return ApplySettingEdit(SignalSettings(), edited);
    return GraphObject::UpdateGridProps(edited, flags);
}

int GraphDSeries::On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam)
{
    // The list's GUID says whose edit it is: a series takes it with or without a pane.
    static const SPropsEditPolicy policy{false, 0, false};
    return HandlePropertiesEdit(edited, wParam, lParam, m_guid, policy,
                                [this](DovraField& field) { return UpdateGridProps(field, 0); });
}

// A new identity: an edit that still carries the earlier GUID is no longer taken as meant for this
// series.
void GraphDSeries::RenderSeriesSafe()
{
    m_guid = QUuid::createUuid();
}

int GraphDSeries::GetDrawStyle() const
{
    return m_plotStyle.c_int();
}

int GraphDSeries::GetCalcType() const
{
    return m_calcStyle.c_int();
}

// An unchanged style costs no calculation. The null test makes sure a style is stored the first
// time, even if an unset value reads as the same number. The calculation itself is only marked
// here.
int GraphDSeries::SetDrawStyle(int style)
{
    if (m_plotStyle.c_int() != style || m_plotStyle.IsNull()) {
        m_plotStyle = style;
        SetRecalcMask(GRM_DSet, 0);
    }
    return m_plotStyle.c_int();
}

int GraphDSeries::SetCalcType(int type)
{
    if (m_calcStyle.c_int() != type || m_calcStyle.IsNull()) {
        m_calcStyle = type;
        SetRecalcMask(GRM_DSet, 0);
        // The calculation type also affects the X axis, so its scale and labels are made again,
        // which a new draw style does not ask for.
        if (m_axisX)
            m_axisX->SetRecalcMask(GRM_Scale | GRM_Labels, 0);
    }
    return m_calcStyle.c_int();
}

QString GraphDSeries::GetDrawType_s()
{
    return QStringLiteral("Unknown");
}

// --- pane, axes, units ----------------------------------------------------------------------------

void GraphDSeries::Attach2Form(GraphForm* form)
{
    // Attaching to the same pane again must not drop the labels, so it ends here.
    if (form == m_form)
        return;
    // Has to precede the assignment: afterwards m_form names the new pane and the labels on the
    // old one could no longer be found.
    DropOwnLabels();
    GraphObject_Assign(m_form, form);
    if (m_form)
        OnAttach2Form();
}

// Only the axes are marked. Items, value ranges and signals are kept for each unit, so showing
// another unit needs no new calculation of the data.
int GraphDSeries::SetPUnits(int unit)
{
    if (unit != m_unit) {
        m_unit = unit;
        if (m_axisX)
            m_axisX->SetRecalcMask(GRM_Scale | GRM_Labels, 0);
        if (m_axisY)
            m_axisY->SetRecalcMask(GRM_Scale | GRM_Labels, 0);
    }
    return m_unit;
}

// Gives a writable reference for the current unit. Pending work is done first, so that a later
// calculation does not overwrite what the caller stores. A current unit outside 0 to 5 uses slot
// 0, whereas the overload with a unit answers -DBL_MAX.
double& GraphDSeries::ValueYmin()
{
    calcRemadeUnits(m_unit >= 0 && m_unit <= 5 ? 1u << m_unit : 0u);
    return m_yMin[(m_unit >= 0 && m_unit <= 5) ? m_unit : 0];
}

double& GraphDSeries::ValueYmax()
{
    calcRemadeUnits(m_unit >= 0 && m_unit <= 5 ? 1u << m_unit : 0u);
    return m_yMax[(m_unit >= 0 && m_unit <= 5) ? m_unit : 0];
}

// Pending work on the unit is done before its value is read, hence the cast from const.
double GraphDSeries::ValueYmin(int unit) const
{
    const_cast<GraphDSeries*>(this)->calcRemadeUnits(unit >= 0 && unit <= 5 ? 1u << unit : 0u);
    return (unit >= 0 && unit <= 5) ? m_yMin[unit] : -DBL_MAX;
}

double GraphDSeries::ValueYmax(int unit) const
{
    const_cast<GraphDSeries*>(this)->calcRemadeUnits(unit >= 0 && unit <= 5 ? 1u << unit : 0u);
    return (unit >= 0 && unit <= 5) ? m_yMax[unit] : -DBL_MAX;
}

// Asks each label on the pane for its owner. The vector is the caller's own, so labels may be
// dropped from the pane while the caller walks it.
std::vector<GraphLabel*> GraphDSeries::OwnLabels() const
{
    std::vector<GraphLabel*> out;
    if (!m_form)
        return out;
    for (GraphLabel* label : m_form->Labels())
        if (label && label->IsOwnedBy(this))
            out.push_back(label);
    return out;
}

// --- recalculation ------------------------------------------------------------------------------

unsigned GraphDSeries::ChartCtrlSinkId()
{
    // The id is kept between calls and looked up again only when it is unset or no longer valid.
    // The target look-up is tried first, then the general one; if both fail the result is 0 and
    // PostRecalcNotice posts nothing.
    if (!m_sinkId || !VantroSinkIsValid(m_sinkId)) {
        m_sinkId = LookupTargetSink(u"ChartCtrl_Sink");
        if (!m_sinkId)
            m_sinkId = VantroSinkLookup(u"ChartCtrl_Sink");
    }
    return m_sinkId;
}

void GraphDSeries::PostRecalcNotice()
{
    if (const unsigned sink = ChartCtrlSinkId())
        PostVantroSink(sink, SNK_DSeriesRecalc, nullptr, 1, 0);
}

// Adds `mask` to what is due and calculates only if GRM_DSet is then set and `force` is not 0. So
// RecalcDSet(GRM_DSet, 0) just marks the data, and RecalcLayout's RecalcDSet(0, 1) does the marked
// work.
void GraphDSeries::RecalcDSet(unsigned mask, int force)
{
    SetRecalcMask(mask, 0);
    if (!((GetRecalcMask() & GRM_DSet) && force))
        return;
    TrimItemStorage();   // the fill is over
    // The number is raised before the units are stamped with it, so that each unit counts as
    // changed from its start.
    ++m_itemsStamp;
    stampUnits(~0u);
    m_remadeUnits = 0;   // every unit is calculated here
    forgetRemadeFrom(~0u);
    // Emptied for the units to add their signals anew; without this each calculation would leave
    // the earlier ones in the lists as well.
    m_buySignals.clear();
    m_sellSignals.clear();
    // The order matters: it is the one calcRemadeUnits restores in the signal lists, and the work
    // range is left as the daily unit sets it.
    for (int unit = EPUnits_Year; unit <= EPUnits_Day; ++unit)
        RecalcDSetPUnits(unit);
    SetRecalcMask(GRM_Curves, GRM_DSet);
    if (m_axisX)
        m_axisX->SetRecalcMask(GRM_Scale | GRM_Labels, 0);
    if (m_axisY)
        m_axisY->SetRecalcMask(GRM_Scale | GRM_Labels, 0);
    PostRecalcNotice();
}

void GraphDSeries::RecalcDSetPUnits(int)
{
}

// Answers what was due and clears it, so the caller has to act on the bits it receives. The mask
// is read after the calculation, so bits set by RecalcDSet are included.
unsigned GraphDSeries::RecalcLayout(unsigned)
{
    if ((GetRecalcMask() & GRM_DSet) && m_form)
        RecalcDSet(0, 1);
    const unsigned mask = m_recalcMask;
    m_recalcMask = 0;
    return mask;
}

int GraphDSeries::ObjectEoD(int on)
{
    GraphObject::ObjectEoD(on);
    if (on)
        SetRecalcMask(GRM_DSet, 0);
    return on;
}

double GraphDSeries::Preworld2WorldX(double v) { return v; }
double GraphDSeries::World2PreworldX(double v) { return v; }

// False when there are no items, and `first` and `last` are then left untouched. Written as a
// negated `>`, the test also refuses a NaN.
bool GraphDSeries::BarDateRange(double& first, double& last)
{
    if (!(m_xMin > -DBL_MAX))
        return false;
    first = m_xMin;
    last = m_xMax;
    return true;
}
double GraphDSeries::Preworld2WorldY(double v) { return v; }
double GraphDSeries::World2PreworldY(double v) { return v; }

void GraphDSeries::AppendOHLCv(DATE, char16_t, double, double, double, double, double)
{
}

// Passes the bar on without its last two values, for kinds that take only prices and volume.
void GraphDSeries::AppendOHLCvs(DATE date, char16_t unit, double open, double high, double low, double close,
                                double volume, double, int)
{
    AppendOHLCv(date, unit, open, high, low, close, volume);
}

// Feeds the bars one at a time and in order. ReplaceBars calls it with a single bar and expects a
// single new item at the end.
void GraphDSeries::AppendBars(const OHLCvsPeriod* bars, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const OHLCvsPeriod& b = bars[i];
        AppendOHLCvs(b.date, b.unit, b.open, b.high, b.low, b.close, b.volume, b.shorts, b.flags);
    }
}

void GraphDSeries::AppendIntoOHLCv(GraphDSeries*) {}
void GraphDSeries::AppendIntoOHLCvs(GraphDSeries*) {}

// Removes the signals of the unit, and with them those marked with unit 0, from both lists. Called
// with 0, as the two switches below do, it removes only the latter.
void GraphDSeries::RecalcDSet_Signals(int unit)
{
    auto drop = [unit](std::vector<STradeSignal>& list) {
        std::erase_if(list, [unit](const STradeSignal& s) { return s.unit == unit || s.unit == 0; });
    };
    drop(m_buySignals);
    drop(m_sellSignals);
}

int GraphDSeries::RecalcDSet_Summary() { return 0; }
void GraphDSeries::RecalcProperties() {}
void GraphDSeries::SummariseLimitsX(double, double, double&, double&) {}

// Under replay the upper limit is cut at the replay date, so hidden bars do not widen the value
// range. The date is converted first, because the limits are world coordinates: with the identity
// conversion above, an xmax of 45000 and a replay date of 44990 give 44990.
void GraphDSeries::SummariseShownLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    if (m_replayOn)
        xmax = std::min(xmax, Preworld2WorldX(m_replayDate));
    SummariseLimitsX(xmin, xmax, ymin, ymax);
}

// --- signals and scripts ------------------------------------------------------------------------------

int GraphDSeries::GetBuySignals() { return m_buySignalsOn.c_int(); }
int GraphDSeries::GetSellSignals() { return m_sellSignalsOn.c_int(); }

int GraphDSeries::SetBuySignals(int on)
{
    m_buySignalsOn = on;
    RecalcDSet_Signals(0);
    return m_buySignalsOn.c_int();
}

int GraphDSeries::SetSellSignals(int on)
{
    m_sellSignalsOn = on;
    RecalcDSet_Signals(0);
    return m_sellSignalsOn.c_int();
}

// INT_MIN means refused: the series has no signals, or the name is neither of the two, compared
// without regard to case. Any value other than 0 is stored as on. The window is redrawn through
// the pane when there is one.
int GraphDSeries::SetConfig_i(const QString& name, int value)
{
    if (!m_signalsEnabled)
        return INT_MIN;
    const bool buy = name.compare(QLatin1String("SignalBUY"), Qt::CaseInsensitive) == 0;
    if (!buy && name.compare(QLatin1String("SignalSELL"), Qt::CaseInsensitive) != 0)
        return INT_MIN;
    const int stored = buy ? SetBuySignals(value != 0) : SetSellSignals(value != 0);
    if (m_form)
        m_form->InvalidateParentWnd();
    else
        InvalidateParentWnd();
    return stored;
}

int GraphDSeries::SetEALocks(int set, int clear)
{
    // The qualified name calls the GraphObject version directly, past any override in the label.
    for (GraphLabel* label : OwnLabels())
        label->GraphObject::SetEALocks(set, clear);
    return GraphObject::SetEALocks(set, clear);
}

void GraphDSeries::ClearEALocks()
{
    for (GraphLabel* label : OwnLabels())
        label->ClearEALocks();
    GraphObject::ClearEALocks();
}

// The date counts as a change only while replay is on, so moving it with replay off is stored
// without a notice. Two different non-zero values of `on` mean the same. Both members are stored
// before OnReplayCursor, which can then read the new state.
void GraphDSeries::SetReplayCursor(int on, DATE date)
{
    const bool changed = (on != 0) != (m_replayOn != 0) || (on && date != m_replayDate);
    m_replayOn = on;
    m_replayDate = date;
    if (changed)
        OnReplayCursor();
}

// An item dated exactly on the replay date is still shown; only later ones end the run.
int GraphDSeries::ReplayDiscontinueCheck(POSITION, GraphDSet* item) const
{
    return (m_replayOn && item && item->date > m_replayDate) ? 1 : 0;
}

// -DBL_MAX leaves that side as it is, so SetLimitEA(-DBL_MAX, 120) changes only the upper limit.
void GraphDSeries::SetLimitEA(double low, double high)
{
    if (low > -DBL_MAX)
        m_limitEALow = low;
    if (high > -DBL_MAX)
        m_limitEAHigh = high;
}

// Neutral answers for a series without named values or parameters: -DBL_MAX stands for no number
// and INT_MIN for no integer.
double GraphDSeries::GetValue_d(const QString&, int, int) { return -DBL_MAX; }
int GraphDSeries::GetValue_i(const QString&, int, int) { return INT_MIN; }
double GraphDSeries::GetParam_d(const QString&) { return -DBL_MAX; }
int GraphDSeries::GetParam_i(const QString&) { return INT_MIN; }
int GraphDSeries::SetParam_i(const QString&, int) { return INT_MIN; }
double GraphDSeries::SetParam_d(const QString&, double) { return -DBL_MAX; }
QSize GraphDSeries::GetLegendSize() { return QSize(0, 0); }
int GraphDSeries::GetCount_() { return int(m_items.size()); }
const QString& GraphDSeries::GetDSeriesType() { return m_typeName; }
double GraphDSeries::Date2DSetItem(int, double, QString&, int) { return 0.0; }
double GraphDSeries::GetLastValue(const QString&) { return -DBL_MAX; }
double GraphDSeries::MapDate2value(double, const QString&) { return -DBL_MAX; }
int GraphDSeries::isOHLCvDataSet() { return 0; }
int GraphDSeries::isPFigureDataSet() { return 0; }
void GraphDSeries::OnDSeriesContextRange(unsigned) {}
void GraphDSeries::OnUpdateDSeriesContextRange(VantroCmdUI&) {}
QMenu* GraphDSeries::DoContextMenu(QWidget*, QPoint&) { return nullptr; }
GraphDSet* GraphDSeries::SelectItem(const QPoint&, int) { return nullptr; }

CMFCPropertyGridProperty* GraphDSeries::LatchWithQelpropsWnd(CQelpropertiesWnd*, CMFCPropertyGridProperty*)
{
    return nullptr;
}

CMFCPropertyGridProperty* GraphDSeries::LatchWithQelpropsWnd_Label(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group)
{
    return LatchWithQelpropsWnd(wnd, group);
}

CMFCPropertyGridProperty* GraphDSeries::LatchWithQelpropsWnd_OHLCvStack(CQelpropertiesWnd*, CMFCPropertyGridProperty* group)
{
    return group;
}

double GraphDSeries::GetDSetValue(GraphDSet* item, const QString& name)
{
    if (name.isEmpty())
        return item ? item->valueY : -DBL_MAX;
    return 0.0;
}

int GraphDSeries::isValidItem(const QString& name)
{
    return name.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0 ? 0 : 1;
}

// --- look-ups ---------------------------------------------------------------------------------------

void GraphDSeries::ResetClientX(int except)
{
    // Goes to the buckets directly and not through bucketOf, so clearing the places does not set
    // off a pending calculation. -1 marks an item as not placed.
    auto reset = [](const UnitBucket& b) {
        for (GraphDSet* item : b.items)
            item->clientX = -1;
    };
    for (int u = 0; u < 6; ++u)
        if (u != except)
            reset(m_units[u]);
    for (const auto& [code, bucket] : m_otherUnits)
        if (code != except)
            reset(bucket);
}

// Searches only the run of items that a paint can have placed for the current unit.
GraphDSet* GraphDSeries::Client2DSetItem(int x)
{
    const GraphDSetUnitView<GraphDSet> items = UnitItems(m_unit);
    size_t first = 0, last = items.size();
    lookupRun(items, first, last);
    return GraphDSeries_PlacedAt(items, first, last, x);
}

// Gives the half-open run [first, last) that a look-up has to search. With daily dates 1 to 10, a
// view from 4 to 7 and replay at 6, the run is indexes 3 to 5: first = 3, last = 6. If the dates
// are out of order the whole unit is the run.
void GraphDSeries::lookupRun(const GraphDSetUnitView<GraphDSet>& items, size_t& first, size_t& last) const
{
    // A paint places only items dated in the view and, under replay, not after its date.
    // With dates in order those are one run, found by search, so that a look-up costs the
    // same however many items lie outside the view.
    first = 0;
    last = items.size();
    if (items.datesInOrder()) {
        double from = -DBL_MAX, to = DBL_MAX;
        if (m_axisX) {
            const double vmin = m_axisX->GetViewLimitMin();
            const double vmax = m_axisX->GetViewLimitMax();
            // Both limits have to be set; with only one of them the view is taken as open on both
            // sides.
            if (vmin > -DBL_MAX && vmax > -DBL_MAX) {
                from = vmin;
                to = vmax;
            }
        }
        if (m_replayOn)
            to = std::min(to, m_replayDate);
        first = items.PartitionPoint([from](const GraphDSet* item) { return item->date < from; });
        // The maximum keeps the run from turning round. With a view from 4 and replay at 2 the
        // second search gives 2, and last becomes 3, an empty run.
        last = std::max(first, items.PartitionPoint([to](const GraphDSet* item) { return !(item->date > to); }));
    }
}

// To be called before a paint sets the pixel places: it gives the run to place between `from` and
// `to`, and clears old places so that a look-up cannot find a bar where an earlier paint put it.
void GraphDSeries::beginPlacing(double from, double to, size_t& first, size_t& last)
{
    const GraphDSetUnitView<GraphDSet> items = UnitItems(m_unit);
    first = 0;
    last = items.size();
    if (items.datesInOrder()) {
        const bool limited = from > -DBL_MAX && to > -DBL_MAX;
        const double lo = limited ? from : -DBL_MAX;
        double hi = limited ? to : DBL_MAX;
        if (m_replayOn)
            hi = std::min(hi, m_replayDate);
        // Items without a usable date stand first in a unit in order: passed over. (The
        // painters' items keep their bar's date as their own date too.)
        first = items.PartitionPoint(
            [lo](const GraphDSet* item) { return !GraphDSeries_IsValidDate(item->date) || item->date < lo; });
        last = std::max(first, items.PartitionPoint([hi](const GraphDSet* item) {
                            return !GraphDSeries_IsValidDate(item->date) || !(item->date > hi);
                        }));
    }
    size_t lookFirst = 0, lookLast = items.size();
    lookupRun(items, lookFirst, lookLast);
    const int u = m_unit;
    // The stamp of the last whole change is compared, not that of the last tail change: bars
    // replaced in place keep their index and pixel place, so the remembered run stays usable.
    // Other units have no such stamp and use that of the list.
    const uint64_t whole = u >= 0 && u <= 5 ? m_unitWholeStamps[u] : m_itemsStamp;
    const auto clear = [&items](size_t a, size_t b) {
        for (size_t i = a; i < std::min(b, items.size()); ++i)
            items[i]->clientX = -1;
    };
    // If the unit is another one, was filled anew or is out of order, the remembered indexes say
    // nothing about where old places are, so every item is cleared.
    if (!items.datesInOrder() || m_placed.unit != u || m_placed.wholeStamp != whole) {
        ResetClientX(INT_MIN);
    } else {
        // Otherwise old places can lie only in the run remembered from the last paint. Clearing
        // that and the two new runs costs by the width of the view and not by the length of the
        // series.
        clear(m_placed.first, m_placed.last);
        clear(first, last);
        clear(lookFirst, lookLast);
    }
    // Remembers the span covering both runs, so the next call clears whatever this paint places in
    // them.
    m_placed = Placed{u, whole, std::min(first, lookFirst), std::max(last, lookLast)};
}

// Searches by the clientX the last paint stored, within [first, last); null when no item fits x.
GraphDSet* GraphDSeries_PlacedAt(const GraphDSetUnitView<GraphDSet>& items, size_t first, size_t last, int x)
{
    const size_t at = Calc_PlacedAt(first, last, x, [&items](size_t i) { return items[i]->clientX; });
    return at == kCalcNoPlace ? nullptr : items[at];
}

// The last item dated on or before `date`. With dates 10, 20 and 30, the date 25 gives the item of
// 20, and 5 gives the first item, since none is earlier. The walk stops at the first later date,
// so it counts on ascending dates.
GraphDSet* GraphDSeries::Date2DSetItem(double date)
{
    const GraphDSetUnitView<GraphDSet> items = UnitItems(m_unit);
    GraphDSet* found = nullptr;
    for (GraphDSet* item : items) {
        if (item->date > date)
            break;
        found = item;
    }
    return found ? found : items.At(0);
}

GraphDSet* GraphDSeries::GetLastDSet()
{
    return UnitItems(m_unit).back();
}

int GraphDSeries::World2devX(double date)
{
    return m_axisX ? m_axisX->Axis2devX(date, 0) : 0;
}

double GraphDSeries::Client2valueY(int y)
{
    return m_axisY ? m_axisY->Dev2ValueY(y) : -DBL_MAX;
}

// --- analysis cursor ----------------------------------------------------------------------------------

GraphDSet* GraphDSeries::caWalk(CAState& state, POSITION& pos, int unit, int n) const
{
    // Walks the whole list and counts only items of `unit`. `state` and `pos` belong to the caller
    // and are updated together, so CA_Step can pass the cursor itself and CA_SelectDSet copies of
    // it.
    const size_t size = m_items.size();
    auto stopAt = [&](size_t i) {
        state = CA_OnItem;
        pos = positionAt(i);
        return m_items[i];
    };
    auto runOff = [&](CAState where) -> GraphDSet* {
        state = where;
        pos = endPosition();
        return nullptr;
    };
    // A step of 0 gives the item the cursor stands on, whatever its unit; CA_Step then brings it
    // to the right one with caSnap.
    if (n == 0)
        return state == CA_OnItem ? *pos : nullptr;
    if (n > 0) {
        if (state == CA_PastLast || size == 0)
            return runOff(CA_PastLast);
        size_t i = pos.Index();
        int count = 0;
        // The loop below begins one past the position, so item 0 needs its own test when the
        // cursor has not started. If items 0 and 2 are of the unit, n = 2 counts 1 here and
        // reaches index 2 in the loop.
        if (state == CA_BeforeFirst) {
            i = 0;
            if (m_items[0]->unit == unit && caHidden(m_items[0]))
                return runOff(CA_PastLast);
            if (m_items[0]->unit == unit && ++count == n)
                return stopAt(0);
        }
        for (++i; i < size; ++i) {
            if (m_items[i]->unit != unit)
                continue;
            if (caHidden(m_items[i]))
                break;   // the unit's later items lie after the replay date too
            if (++count == n)
                return stopAt(i);
        }
        return runOff(CA_PastLast);
    }
    // Toward older items.
    const int want = -n;
    if (state == CA_BeforeFirst || size == 0)
        return runOff(CA_BeforeFirst);
    size_t i = pos.Index();
    int count = 0;
    // Past the end, the last item itself is the first candidate, since the loop below steps back
    // before it looks. Hidden items are passed over and do not end the walk, because going back
    // they come before the shown ones.
    if (state == CA_PastLast) {
        i = size - 1;
        if (m_items[i]->unit == unit && !caHidden(m_items[i]) && ++count == want)
            return stopAt(i);
    }
    while (i > 0) {
        --i;
        if (m_items[i]->unit == unit && !caHidden(m_items[i]) && ++count == want)
            return stopAt(i);
    }
    return runOff(CA_BeforeFirst);
}

// Moves from an item of another unit to the nearest one of `unit`, on the premise that the list
// runs in blocks of rising unit code. With codes 1 1 2 3 3 3, going from index 0 to unit 3 stops
// at index 3, and from index 5 to unit 2 at index 2. If the unit is not met, the answer is null
// and `pos` is unchanged.
GraphDSet* GraphDSeries::caSnap(CAState& state, POSITION& pos, int unit) const
{
    if (state != CA_OnItem)
        return nullptr;
    size_t i = pos.Index();
    const int code = m_items[i]->unit;
    if (code == unit)
        return m_items[i];
    if (code < unit) {
        for (; i < m_items.size() && m_items[i]->unit <= unit; ++i) {
            if (m_items[i]->unit == unit) {
                pos = positionAt(i);
                return m_items[i];
            }
        }
        return nullptr;
    }
    for (;; --i) {
        if (m_items[i]->unit < unit)
            return nullptr;
        if (m_items[i]->unit == unit) {
            pos = positionAt(i);
            return m_items[i];
        }
        // Tested before the decrement, which would wrap the unsigned index round at 0.
        if (i == 0)
            return nullptr;
    }
}

// Moves the cursor by `step` items of `unit` and answers 1 when it then stands on one. Unit 0 puts
// it back before the first item. The ends are dealt with first, then the quick move by index, and
// only what that declines walks the list.
int GraphDSeries::CA_Step(int unit, int step)
{
    auto leave = [this](CAState where) {
        m_caState = where;
        m_caPos = endPosition();
        m_caSelected = nullptr;
    };
    if (unit == 0) {
        leave(CA_BeforeFirst);
        return 0;
    }
    if (m_caState == CA_OnItem && step < 0 && m_caPos.Index() == 0)
        leave(CA_BeforeFirst);
    if (m_caState == CA_BeforeFirst && step < 0)
        return 0;
    if (m_caState == CA_OnItem && step > 0 && m_caPos.Index() + 1 == m_items.size())
        leave(CA_PastLast);
    if (m_caState == CA_PastLast && step > 0)
        return 0;
    if (caStepInUnit(unit, step))
        return m_caSelected ? 1 : 0;
    m_caSelected = caWalk(m_caState, m_caPos, unit, step);
    // Happens with a step of 0 taken while the cursor stands on another unit's item.
    if (m_caSelected && m_caSelected->unit != unit)
        m_caSelected = caSnap(m_caState, m_caPos, unit);
    if (caHidden(m_caSelected))
        leave(CA_PastLast);
    return m_caSelected ? 1 : 0;
}

// Compares the bar's date and not the item's own, as the two can differ. Null is not hidden, so
// callers may pass a missing item.
bool GraphDSeries::caHidden(const GraphDSet* item) const
{
    return m_replayOn && item && ItemBarDate(*item) > m_replayDate;
}

// Counts back from the end, as hidden items are the latest of their unit: of 100 items with 5
// after the replay date, 95 are shown. The cost depends on how many are hidden.
size_t GraphDSeries::caShownCount(const UnitBucket& bucket) const
{
    if (!m_replayOn)
        return bucket.items.size();
    size_t shown = bucket.items.size();
    while (shown > 0 && caHidden(bucket.items[shown - 1]))
        --shown;
    return shown;
}

// False means "not decided here", and the caller walks the list. True means that the state,
// position and selection are set, even if the move ran off an end and nothing is selected.
bool GraphDSeries::caStepInUnit(int unit, int step)
{
    if (step == 0)
        return false;
    const UnitBucket* b = bucketOf(unit);
    const ptrdiff_t count = b ? ptrdiff_t(caShownCount(*b)) : 0;
    ptrdiff_t target;
    if (m_caState == CA_OnItem) {
        if ((*m_caPos)->unit != unit)
            return false;   // a move from another unit's item: the list decides
        target = ptrdiff_t((*m_caPos)->unitIndex) + step;
    } else if (m_caState == CA_BeforeFirst && step > 0) {
        // Steps count from outside the unit: from before the first, step 1 gives index 0; from
        // past the last of 95 shown items, step -1 gives index 94.
        target = step - 1;
    } else if (m_caState == CA_PastLast && step < 0) {
        target = count + step;
    } else {
        return false;
    }
    if (target >= 0 && target < count) {
        m_caState = CA_OnItem;
        m_caPos = positionAt(b->positions[size_t(target)]);
        m_caSelected = b->items[size_t(target)];
        return true;
    }
    // Past either end of the unit: the list walk would end there too.
    m_caState = step > 0 ? CA_PastLast : CA_BeforeFirst;
    m_caPos = endPosition();
    m_caSelected = nullptr;
    return true;
}

// Puts the cursor on the newest shown item of the unit. An empty series leaves it past the last
// item, and a unit with nothing to show leaves it before the first; both answer 0.
int GraphDSeries::QzPyw_FastForward(int unit)
{
    m_caSelected = nullptr;
    if (m_items.empty()) {
        m_caState = CA_PastLast;
        m_caPos = endPosition();
        return 0;
    }
    if (const UnitBucket* b = bucketOf(unit); b && caShownCount(*b) > 0) {
        const size_t last = caShownCount(*b) - 1;
        m_caState = CA_OnItem;
        m_caPos = positionAt(b->positions[last]);
        m_caSelected = b->items[last];
        return 1;
    }
    m_caState = CA_BeforeFirst;
    m_caPos = endPosition();
    return 0;
}

// Looks `offset` items away without moving the cursor: the walk works on copies of the state and
// position.
GraphDSet* GraphDSeries::CA_SelectDSet(int unit, int offset) const
{
    if (m_items.empty() || m_caState == CA_PastLast)
        return nullptr;
    // Within the unit of the cursor's item: an index away.
    GraphDSet* item = nullptr;
    if (m_caState == CA_OnItem && (*m_caPos)->unit == unit) {
        item = UnitItems(unit).At(ptrdiff_t((*m_caPos)->unitIndex) + offset);
    } else {
        // A cursor before the first item is treated as standing on item 0, so the offset counts
        // from there.
        CAState state = CA_OnItem;
        POSITION pos = m_caState == CA_BeforeFirst ? positionAt(0) : m_caPos;
        item = offset == 0 ? caSnap(state, pos, unit) : caWalk(state, pos, unit, offset);
    }
    // An offset ahead of the cursor reaches no bar that replay hides.
    return caHidden(item) ? nullptr : item;
}

// --- drawing -------------------------------------------------------------------------------------------

void GraphDSeries::GDIp_SetClip(QPainter& g)
{
    // Without both axes the painter keeps the clip it had. The origin is the lower left corner, so
    // the top is the origin less the height: an origin at y 400 and a Y axis 300 long give 100.
    if (!m_axisX || !m_axisY)
        return;
    const int left = m_axisX->GetOriginX();
    const int top = m_axisX->GetOriginY() - m_axisY->GetLength();
    g.setClipRect(QRect(left, top, m_axisX->GetLength(), m_axisY->GetLength()), Qt::ReplaceClip);
}

// The saved pixels under the legend belong to the picture being replaced, so they are forgotten
// and not put back. The font is made again by the next DoDrawLegend.
void GraphDSeries::DoDraw(QPainter& g)
{
    ForgetLegend();
    m_readoutFont.reset();
    GDIp_SetClip(g);
}

// Both view limits are inclusive, and -DBL_MAX leaves its side open. A signal on the replay date
// is still shown.
bool GraphDSeries::SignalVisible(const STradeSignal& s, double vmin, double vmax) const
{
    if (s.unit != m_unit)
        return false;
    if (vmin > -DBL_MAX && s.date < vmin)
        return false;
    if (vmax > -DBL_MAX && s.date > vmax)
        return false;
    return !(m_replayOn && s.date > m_replayDate);
}

void GraphDSeries::DoDrawSignals(QPainter& g)
{
    // The lists are read directly below, without BuySignals and SellSignals, so pending units have
    // to be calculated here.
    calcRemadeUnits(~0u);
    if (!m_axisX || !m_axisY)
        return;
    const double vmin = m_axisX->GetViewLimitMin();
    const double vmax = m_axisX->GetViewLimitMax();
    const int radius = SignalRadius();
    QPen pen = GDIp_Pen(0xFF008000u, 1.0);
    auto drawList = [&](const std::vector<STradeSignal>& list, const DovraData& penData, const LOGPEN& fallback) {
        GDIp_SetPenFromLogPen(pen, PenOf(penData, fallback));
        g.setPen(pen);
        g.setBrush(Qt::NoBrush);
        for (const STradeSignal& s : list) {
            if (!SignalVisible(s, vmin, vmax))
                continue;
            // The circle is centred on the bar: with the date at x 100, a centre offset of 3 and
            // radius 8, the left edge is 95 and the middle 103.
            const int left = m_axisX->Axis2devX(s.date, 0) + BarCenterOS() - radius;
            const int top = m_axisY->Axis2devY(s.y, 0) - radius;
            g.drawEllipse(QRect(left, top, 2 * radius, 2 * radius));
        }
    };
    g.save();
    if (m_buySignalsOn.c_int() && !m_buySignals.empty())
        drawList(m_buySignals, m_penBuySignal, GraphDSeries_detail::defaultBuyPen());
    if (m_sellSignalsOn.c_int() && !m_sellSignals.empty())
        drawList(m_sellSignals, m_penSellSignal, GraphDSeries_detail::defaultSellPen());
    g.restore();
}

// Sets the font and colour and answers where to draw, without drawing text itself. The font is
// kept until DoDraw drops it.
QPoint GraphDSeries::DoDrawLegend(QPainter& g, QPoint* at, QSize*)
{
    if (!m_readoutFont)
        m_readoutFont = LOGFONTW_ToQFont(m_readoutFontRecord.font);
    g.setFont(*m_readoutFont);
    g.setPen(COLORREF_ToQColor(m_readoutFontRecord.crText));
    return at ? *at : QPoint();
}

// Finds the centre of the legend box beside the point `at`, on the side facing the middle of the
// pane. In a pane from 0 to 800, a box 100 wide at x 700 moves to 600, and at x 100 to 200.
QPoint GraphDSeries::AllocLegend(QPainter& g, QPoint* at, QSize* size)
{
    const QPoint p = at ? *at : QPoint();
    const int cx = size ? size->width() : 0;
    const int cy = size ? size->height() : 0;
    const RECT& r = m_form ? m_form->GetObjectRect() : GetObjectRect();
    int x = p.x();
    int y = p.y();
    x += (x > (r.left + r.right) / 2) ? -cx : cx;
    y += (y > (r.top + r.bottom) / 2) ? -cy : cy;
    const int hw = cx / 2;
    const int hh = cy / 2;
    // x and y are the centre, so half the size has to fit on each side. The left and top edges are
    // tested first and win if the box is larger than the pane.
    if (x - hw <= r.left)
        x = r.left + hw;
    else if (x + hw > r.right)
        x = r.right - hw;
    if (y - hh <= r.top)
        y = r.top + hh;
    else if (y + hh > r.bottom)
        y = r.bottom - hh;

    // Save the screen under the box so that the next move restores it instead of
    // repainting the chart. Only an image can be read back.
    m_saveUnder = QImage();
    if (auto* image = dynamic_cast<QImage*>(g.device())) {
        // Reaches a full width and height past the centre to the right and below, more than the
        // box itself, and is cut to the image so that the copy holds real pixels only.
        const QRect area = QRect(QPoint(x - hw, y - hh), QPoint(x + cx, y + cy)).intersected(image->rect());
        if (area.isValid()) {
            m_saveUnder = image->copy(area);
            m_saveUnderAt = area.topLeft();
        }
    }
    return QPoint(x, y);
}

// Does nothing to the picture if no pixels were saved, as when the device is not an image.
void GraphDSeries::UndoLegend(QPainter& g)
{
    if (!m_saveUnder.isNull()) {
        g.save();
        // The saved area may reach outside the plot clip, and Source mode replaces the pixels,
        // alpha included, where the default would blend them over the legend.
        g.setClipping(false);
        g.setCompositionMode(QPainter::CompositionMode_Source);
        g.drawImage(m_saveUnderAt, m_saveUnder);
        g.restore();
    }
    ForgetLegend();
}

void GraphDSeries::NoteLegend(const QRect& box, const QStringList& lines)
{
    m_legendBox = box;
    m_legendLines = lines;
}

QRect GraphDSeries::GetLegendSaved() const
{
    return m_saveUnder.isNull() ? QRect() : QRect(m_saveUnderAt, m_saveUnder.size());
}

// Drops the saved pixels without drawing them; use UndoLegend when the legend has to vanish from
// the screen.
void GraphDSeries::ForgetLegend()
{
    m_saveUnder = QImage();
    m_legendBox = QRect();
    m_legendLines.clear();
}
