#pragma once
// GraphDSeries: base of every curve a pane draws (the price series, the indicator
// panes and the overlays of the price chart).
//
// One item list holds the bars of all five period units (EPUnits) in the order
// they were appended; every class derives its own item record from GraphDSet and
// computes all five units in one pass (RecalcDSet), so that switching the unit
// shown only selects stored values and the stored Y range of that unit.
//
// Storage: a series makes its items with NewItem<T>(), which builds them in the series'
// arena (GraphDSetArena: a few large blocks, no malloc per item); DeleteAllDSet destroys
// them and keeps the blocks for the next fill. An item made with `new` elsewhere (tests)
// may still be appended: the series deletes it when it empties. A record whose own
// fields need no destructor (numbers only) says so with
//     using DestructorFreeRecord = ThatRecord;
// and while a series holds nothing but such records from NewItem, emptying it skips
// the destructor walk over every item (a pass over all the records' cache lines). The item list is a
// vector in append order; a POSITION is an index into it, so it stays valid while items
// are appended.
//
// Per-unit view: UnitItems(unit) gives the items of one unit, in list order, as a
// contiguous array of item pointers, kept up to date by AppendItem and DeleteAllDSet
// (the only two changes the list ever sees). Calculations, drawing and look-ups of
// one unit go through it and never filter the list; each item knows its index in
// its unit (GraphDSet::unitIndex), so the item `offset` places away from another of
// the same unit is found in constant time. The list itself stays for what depends
// on the order across units (feeding other series, the cursor's moves between units).
//
// Feeding: GraphOHLCvsDSet::LoadOHLCvsDSet deletes every item (DeleteAllDSet),
// replays each bar through AppendOHLCvs in list order and sets recalculation bits
// 0x012; the next RecalcLayout recalculates all five units (RecalcDSet), flags the
// axes (0x108) and posts sink code SNK_DSeriesRecalc on "ChartCtrl_Sink".
// The series holds a counted reference to its pane (Attach2Form), and the pane one
// to the series. Members marked "pane contract" are called by GraphForm,
// GraphOHLCvsDSet and GraphCStack.
//
// No value: -DBL_MAX in every double of an item and of every value answer, INT_MIN
// for an int answer.
//
// Scripts step an analysis cursor over the items of one unit (CA_Step,
// QzPyw_FastForward, CA_SelectDSet); the cursor is a list POSITION. Steps and
// offsets within one unit cost constant time (per-unit view); only a move from an
// item of another unit walks the list. While replay is on the cursor ends at the
// replay date: an item dated after it is past the last, so a script run on a replayed
// chart meets no later bar. User-interface thread only.
#include "ObjectModel/GraphObject.h"
#include "DovrauiCommands.h"
#include "DovrauiDate.h"
#include "DovrauiRecords.h"
#include "ObjectModel/EPUnits.h"
#include "ObjectModel/GraphDSetArena.h"
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QUuid>
#include <cfloat>
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

class QPainter;
class QMenu;
struct OHLCvsPeriod;
class GraphAxis;
class GraphForm;
class GraphLabel;

// Base of every item record: one per appended bar, all units in one list. The small
// fields come last, so that a derived record's first int fits in the tail of this one.
class GraphDSet
{
public:
    GraphDSet() = default;
    GraphDSet(DATE d, signed char u) : date(d), unit(u) {}
    virtual ~GraphDSet() = default;
    DATE date = 0.0;
    double valueY = -DBL_MAX;   // main value; -DBL_MAX: none
    int clientX = 0;            // device x in the current layout
    int unitIndex = -1;         // index in GraphDSeries::UnitItems(unit); set on append
    signed char unit = 0;       // 1..5, 0 for an unknown letter (pane rule)

private:
    friend class GraphDSeries;
    // Set on an item built in a series' arena (the series destroys it in place); a
    // copy of an item is never one of those, so the mark is not copied.
    struct ArenaMark
    {
        bool on = false;
        ArenaMark() = default;
        ArenaMark(const ArenaMark&) {}
        ArenaMark& operator=(const ArenaMark&) { return *this; }
    };
    ArenaMark m_inArena;
};

// Where an item stands in a series' item list: the list and an index. It survives
// appends (the list may move, the index stays); an emptying invalidates it. A default
// position belongs to no list.
class GraphDSetPosition
{
public:
    using List = std::vector<GraphDSet*>;
    GraphDSetPosition() = default;
    GraphDSetPosition(const List* list, size_t index) : m_list(list), m_index(index) {}
    GraphDSet* operator*() const { return (*m_list)[m_index]; }
    GraphDSetPosition& operator++() { ++m_index; return *this; }
    GraphDSetPosition& operator--() { --m_index; return *this; }
    bool operator==(const GraphDSetPosition& o) const = default;
    size_t Index() const { return m_index; }
    bool AtEnd() const { return !m_list || m_index >= m_list->size(); }

private:
    const List* m_list = nullptr;
    size_t m_index = 0;
};

// The items of one unit in list order (see "Per-unit view" above), typed as the
// series' own record. Valid until the series' next append or delete.
template <class Item>
class GraphDSetUnitView
{
public:
    class iterator
    {
    public:
        explicit iterator(GraphDSet* const* p) : m_p(p) {}
        Item* operator*() const { return static_cast<Item*>(*m_p); }
        iterator& operator++() { ++m_p; return *this; }
        bool operator==(const iterator& o) const { return m_p == o.m_p; }
        bool operator!=(const iterator& o) const { return m_p != o.m_p; }

    private:
        GraphDSet* const* m_p;
    };

    GraphDSetUnitView(GraphDSet* const* items, size_t count, bool datesInOrder = false)
        : m_items(items), m_count(count), m_datesInOrder(datesInOrder)
    {
    }
    size_t size() const { return m_count; }
    // True when every item's date was no earlier than the one before it as appended
    // (a NaN date or a decrease: false), so a date is found by binary search.
    // Dates must not change after the append (no series of the per-unit view does).
    bool datesInOrder() const { return m_datesInOrder; }
    // Where a walk that passes over the items for which `passedOver(item)` holds may
    // start: with dates in order and `passedOver` true only for dates before some point,
    // the first item it does not pass over (binary search); otherwise 0.
    template <class PassedOver>
    size_t WalkStart(PassedOver passedOver) const
    {
        return m_datesInOrder ? PartitionPoint(passedOver) : 0;
    }
    // The first item for which `before(item)` is false, by binary search, whatever the
    // dates: `before` must hold for a run of items from the first and for none after it.
    template <class Before>
    size_t PartitionPoint(Before before) const
    {
        size_t first = 0;
        for (size_t count = m_count; count > 0;) {
            const size_t half = count / 2;
            if (before((*this)[first + half])) {
                first += half + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
        return first;
    }
    bool empty() const { return m_count == 0; }
    Item* operator[](size_t i) const { return static_cast<Item*>(m_items[i]); }
    // The item at a signed index; null outside 0..size()-1.
    Item* At(ptrdiff_t i) const { return i >= 0 && size_t(i) < m_count ? (*this)[size_t(i)] : nullptr; }
    Item* back() const { return m_count ? (*this)[m_count - 1] : nullptr; }
    // The items [first, last) (clamped to the view) as a view of their own.
    GraphDSetUnitView Run(size_t first, size_t last) const
    {
        last = std::min(last, m_count);
        first = std::min(first, last);
        return GraphDSetUnitView(m_items + first, last - first, m_datesInOrder);
    }
    iterator begin() const { return iterator(m_items); }
    iterator end() const { return iterator(m_items + m_count); }

private:
    GraphDSet* const* m_items;
    size_t m_count;
    bool m_datesInOrder;
};

// The item under client x among items[first, last) as Client2DSetItem finds it from
// their client x (negative: not placed); null when none of them is placed.
GraphDSet* GraphDSeries_PlacedAt(const GraphDSetUnitView<GraphDSet>& items, size_t first, size_t last, int x);

// One buy or sell signal, drawn as a circle.
struct STradeSignal
{
    int unit = 0;
    DATE date = 0.0;            // where the circle stands
    double x = 0.0;             // crossing on the X axis in its transformed coordinate (kept only)
    double y = 0.0;             // value at the crossing (the circle's centre height)
};

// Unit letter of a bar to its code, pane rule: Y 1, Q 2, M 3, W 4, D 5, anything else 0.
// Inline, as these three are asked once per bar of every latch.
inline int GraphDSeries_UnitCode(char16_t letter)
{
    switch (letter) {
    case u'Y': return EPUnits_Year;
    case u'Q': return EPUnits_Quarter;
    case u'M': return EPUnits_Month;
    case u'W': return EPUnits_Week;
    case u'D': return EPUnits_Day;
    default: return 0;
    }
}
// Overlay rule: the same letters map; any other value is kept as the code, so
// that the codes 1..5 that AppendIntoOHLCv passes stay their units.
inline int GraphDSeries_UnitCodeOverlay(char16_t unit)
{
    const int code = GraphDSeries_UnitCode(unit);
    // The record keeps a signed char: any other value stays what it was as one.
    return code ? code : int(static_cast<signed char>(unit));
}
// The full test of GraphDSeries_IsWeekendOrInvalid, through the calendar.
bool GraphDSeries_IsWeekendOrInvalidByCalendar(DATE date);
// True when the date falls on a Saturday or Sunday, or cannot be converted.
inline bool GraphDSeries_IsWeekendOrInvalid(DATE date)
{
    // Daily bars are whole, non-negative day numbers: their weekday needs no calendar
    // conversion (day 0, 30 December 1899, was a Saturday). Every other value takes
    // the full conversion, with its rounding to the second and its range checks.
    // In that range the conversion to an integer is exact and truncates (here: floors),
    // and needs no call into the maths library as floor() does.
    if (date >= 0.0 && date <= MAX_DATE) {
        const long long day = static_cast<long long>(date);
        if (static_cast<double>(day) == date) {
            const int dayOfWeek = int((day + 6) % 7);   // 0 Sunday
            return dayOfWeek == 0 || dayOfWeek == 6;
        }
    }
    return GraphDSeries_IsWeekendOrInvalidByCalendar(date);
}
// A usable date: finite and within the calendar range (years 100-9999; days before
// 30 December 1899 are negative numbers and count). The visible Y ranges and the
// walks of the drawn items pass over only the items without one.
bool GraphDSeries_IsValidDate(DATE date);

struct SGraphSettings;

class GraphDSeries : public GraphObject
{
    QELP_DECLARE_SNKMAP()

public:
    using ItemList = std::vector<GraphDSet*>;
    using POSITION = GraphDSetPosition;

    // Where the analysis cursor stands.
    enum CAState : int { CA_BeforeFirst = 0, CA_OnItem = 1, CA_PastLast = 2 };

    GraphDSeries(const QString& tag, int calcType, int drawStyle, int signalsEnabled);
    ~GraphDSeries() override;
    GraphDSeries(const GraphDSeries&) = delete;
    GraphDSeries& operator=(const GraphDSeries&) = delete;

    // Sink SNK_Properties: edits of the property list opened under this series' GUID.
    int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam);

    // --- GraphObject overrides --------------------------------------------------------
    // Declares "DSeries" under `under` (a class declares its own item first and
    // passes that), binds the base settings, then runs GraphObject's binding.
    DovraField CreateGridProps(GraphObject* parent, DovraField& under) override;
    // "PenBuySignal"/"PenSellSignal" (recalculates), "SignalRadius" (kept in 4..16):
    // 1; anything else goes to the diagnostic trace of the base and gives 0.
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    // Settings of every series (draw and calculation style, in the node's attributes)
    // and of series that produce signals (GraphSettings.h).
    static const SGraphSettings& Settings();
    static const SGraphSettings& SignalSettings();
    // The locks of this series' labels in the pane, then its own 0x080 and 0x200.
    void ClearEALocks() override;
    // pane contract: recalculates when 0x002 is pending and the series has a pane;
    // returns the mask as it stood and clears it.
    unsigned RecalcLayout(unsigned flags) override;
    // Shows or hides; showing marks the series for recalculation.
    int ObjectEoD(int on) override;

    // --- Virtual operations, in slot order -------------------------------------------
    virtual CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group);
    virtual CMFCPropertyGridProperty* LatchWithQelpropsWnd_Label(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group);
    virtual CMFCPropertyGridProperty* LatchWithQelpropsWnd_OHLCvStack(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group);
    // SetRecalcMask(mask, 0); with bit 2 pending and force non-zero: empties the
    // signal lists, computes units 1..5, sets bit 4 and clears bit 2, flags both
    // axes 0x108 and posts sink code SNK_DSeriesRecalc (wParam 1) on "ChartCtrl_Sink".
    virtual void RecalcDSet(unsigned mask, int force);
    virtual void RecalcDSetPUnits(int unit);
    // The same after a replay step remade items of `unit` (Y, Q, M, W) from its item
    // `from` on, the items before it and what a calculation made of them unchanged since
    // it last ran: a kind whose calculation is causal may keep those results and go on
    // from there, with what a whole calculation gives. Answers the first item whose
    // results may have changed (`from` for such a kind; 0 when calculated whole, as the
    // base does): tables over the unit's results are brought up to date from there.
    virtual size_t RecalcDSetPUnitsFrom(int unit, size_t from);
    virtual double Preworld2WorldX(double v);
    virtual double World2PreworldX(double v);
    virtual double Preworld2WorldY(double v);
    virtual double World2PreworldY(double v);
    virtual void AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close, double volume);
    // pane contract: one bar of the shared set. The base drops shorts and flags.
    virtual void AppendOHLCvs(DATE date, char16_t unit, double open, double high, double low, double close,
                              double volume, double shorts, int flags);
    // pane contract: a run of bars of the shared set, in list order, as one call. The
    // base hands each to AppendOHLCvs; a series may take the run without a call per bar,
    // with the same items as a result.
    virtual void AppendBars(const OHLCvsPeriod* bars, size_t count);
    // pane contract: fills this empty series with copies of the items of `filled`, a
    // series the same bars have just been loaded into (nothing changed since), when that
    // gives the very items and state a load of the bars would; false (nothing done)
    // otherwise, and the bars are loaded. The base never copies.
    virtual bool FillAsCopyOf(const GraphDSeries& filled);
    // pane contract: a replay step made coarse bars (units Y, Q, M, W; each dated as the
    // bar it stands for) other than the ones the series holds: the item of each bar's unit
    // and date is made again from the bar in its place (through AppendBars), and only
    // the units those lie in are calculated again, each when it is first asked for (its
    // per-unit view, its stored Y range, the signals), so a step of the days costs the
    // same whatever the length of the history. The result is what a load of the bars as
    // they now stand gives. False when the series cannot (a kind that does not allow it, an item
    // not found once, too many replaced since the last fill: their storage is freed only
    // then); the series may then hold anything, and the caller loads it.
    bool ReplaceBars(const OHLCvsPeriod* bars, size_t count);
    virtual void AppendIntoOHLCv(GraphDSeries* target);
    virtual void AppendIntoOHLCvs(GraphDSeries* target);
    // Removes from both signal lists every signal of `unit` and of unit 0.
    virtual void RecalcDSet_Signals(int unit);
    virtual int RecalcDSet_Summary();
    virtual void RecalcProperties();
    virtual void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax);
    // SummariseLimitsX over what the series shows: while replay is on, X past the
    // replay cursor does not count, so a scale tells nothing of later values.
    void SummariseShownLimitsX(double xmin, double xmax, double& ymin, double& ymax);
    // Whether the chart fits its value axis to this series' range; a series drawn over
    // the plot's whole height whatever the scale (the advisor's shading) does not.
    virtual bool FitsValueAxis() const { return true; }
    // pane contract: draws the series. The base forgets the read-out's saved
    // screen, drops the read-out font and clips to the plot rectangle.
    virtual void DoDraw(QPainter& g);
    virtual void DoDrawSignals(QPainter& g);
    // The cursor read-out at a client point: the base selects the read-out font and
    // colour and returns *at; a class draws its box there (DSeries_DrawReadout), saving
    // the pixels under it when the painter draws into an image.
    virtual QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size);
    virtual QMenu* DoContextMenu(QWidget* window, QPoint& point);
    // Writes the saved pixels back over the last read-out box and forgets them and the box.
    virtual void UndoLegend(QPainter& g);
    virtual QPoint AllocLegend(QPainter& g, QPoint* at, QSize* size);
    virtual void GDIp_SetClip(QPainter& g);
    virtual int SetDrawStyle(int style);
    virtual int SetCalcType(int type);
    virtual QString GetDrawType_s();
    // pane contract: hit test; a non-null result means a hit.
    virtual GraphDSet* SelectItem(const QPoint& point, int flag);
    virtual int GetBuySignals();
    virtual int SetBuySignals(int on);
    virtual int GetSellSignals();
    virtual int SetSellSignals(int on);
    virtual double GetValue_d(const QString& name, int unit, int offset);
    virtual int GetValue_i(const QString& name, int unit, int offset);
    virtual double GetParam_d(const QString& name);
    virtual int GetParam_i(const QString& name);
    virtual int SetParam_i(const QString& name, int value);
    virtual double SetParam_d(const QString& name, double value);
    // "SignalBUY"/"SignalSELL" (case ignored) switch the signal circles; INT_MIN
    // for other names and for a series without signals.
    virtual int SetConfig_i(const QString& name, int value);
    // (flags | set) & ~clear on this series' labels in the pane and on the series;
    // returns the series' flags.
    virtual int SetEALocks(int set, int clear);
    virtual QSize GetLegendSize();
    virtual int GetCount_();
    virtual const QString& GetDSeriesType();
    // The item under a client x among the items of the current unit the last paint placed
    // (client x 0 or more): the last one placed left of x, the first placed when none is;
    // null when the paint placed none. Items out of view or hidden by replay are placed
    // nowhere, so past the last bar shown the answer is that bar.
    virtual GraphDSet* Client2DSetItem(int x);
    // Before a paint places the shown unit's items: the run of them it draws, those with a
    // usable own date in from..to (when both are set) and, under replay, not after its
    // date, found by search when the unit's dates are in order (else the whole unit; the
    // painter still applies its own test to each item it visits). The places a paint
    // must not leave are cleared (client x -1): those the last paint of the unit set and
    // those of the run and of the run Client2DSetItem reads; every place of every unit
    // after the unit or its items changed. A paint then costs the run, not the unit.
    template <class Item = GraphDSet>
    GraphDSetUnitView<Item> BeginPlacing(double from, double to)
    {
        size_t first = 0, last = 0;
        beginPlacing(from, to, first, last);
        return UnitItems<Item>(m_unit).Run(first, last);
    }
    virtual double Date2DSetItem(int a, double b, QString& text, int c);
    virtual GraphDSet* Date2DSetItem(double date);
    virtual int World2devX(double date);
    virtual double GetLastValue(const QString& code);
    virtual double GetDSetValue(GraphDSet* item, const QString& name);
    virtual double MapDate2value(double date, const QString& code);
    virtual int isOHLCvDataSet();
    virtual int isPFigureDataSet();
    virtual int isValidItem(const QString& name);
    virtual void OnDSeriesContextRange(unsigned id);
    virtual void OnUpdateDSeriesContextRange(VantroCmdUI& ui);

    // --- Plain members (pane contract) ----------------------------------------------------
    // Holds a counted reference to the pane; the previous pane's is dropped, and so
    // are the labels of this series in it (they point at the series).
    void Attach2Form(GraphForm* form);
    GraphForm* GetForm() const { return m_form; }
    // A new GUID (the property list of the old one no longer reaches the series).
    void RenderSeriesSafe();
    void SetMapAxisX(GraphAxis* axis) { m_axisX = axis; }
    void SetMapAxisY(GraphAxis* axis) { m_axisY = axis; }
    GraphAxis* GetMapAxisX() const { return m_axisX; }
    GraphAxis* GetMapAxisY() const { return m_axisY; }
    // Stores a changed unit and flags both axes 0x108; returns the unit.
    int SetPUnits(int unit);
    int GetPUnits() const { return m_unit; }
    const QString& GetTag() const { return m_tag; }
    // Every item, all units in list order (read only: AppendItem and DeleteAllDSet
    // keep the per-unit view in step with it).
    const ItemList& GetGraphDSet() const { return m_items; }
    // The per-unit view; empty for a unit without items.
    template <class Item = GraphDSet>
    GraphDSetUnitView<Item> UnitItems(int unit) const
    {
        const UnitBucket* b = bucketOf(unit);
        return b ? GraphDSetUnitView<Item>(b->items.data(), b->items.size(), b->datesInOrder)
                 : GraphDSetUnitView<Item>(nullptr, 0, true);
    }
    int isEmpty() const { return m_items.empty() ? 1 : 0; }
    // Moves on with every change to the items or to what a calculation made of them:
    // each append, emptying and recalculation (RecalcDSet). A table built over the
    // items' values holds while the stamp it was built at is the current one.
    uint64_t ItemsStamp() const { return m_itemsStamp; }
    // The same for the items of one unit code 0..5 (ItemsStamp for another code): it
    // moves on only with a change to that unit's items or to what a calculation made
    // of them, so a table over one unit holds while a replay step remakes another.
    uint64_t UnitStamp(int unit) const { return unit >= 0 && unit <= 5 ? m_unitStamps[unit] : m_itemsStamp; }
    // For a table over one unit built when UnitStamp(unit) was `since`: the first index
    // of the unit's items that may differ since (a replay step remakes a tail of the
    // unit); 0 when any may (a load, an emptying, a whole calculation, or too many steps
    // ago to tell); SIZE_MAX when none does. Answers for codes 0..5 only (0 otherwise).
    size_t UnitChangedFrom(int unit, uint64_t since) const;
    // Deletes every item (the shared bars call it before replaying); the X range
    // and the analysis cursor start again. The storage stays for the next fill (the
    // shared bars empty and refill every series with as many bars on each latch).
    void DeleteAllDSet();
    // The fill that follows will append about `count` items, `perUnit[code]` of unit
    // codes 0..5: the list, the per-unit views and the item storage are sized once.
    void ExpectItems(size_t count, const size_t (&perUnit)[6]);
    // Bytes held for the records NewItem made, in use or kept for the next fill.
    size_t ItemStorageBytes() const { return m_arena.CapacityBytes(); }
    double& ValueXmin() { return m_xMin; }
    double& ValueXmax() { return m_xMax; }
    double ValueXmin() const { return m_xMin; }
    double ValueXmax() const { return m_xMax; }
    // The stored Y range of the current unit.
    double& ValueYmin();
    double& ValueYmax();
    // The stored Y range of any unit 0..5 (-DBL_MAX for another value).
    double ValueYmin(int unit) const;
    double ValueYmax(int unit) const;
    int GetDrawStyle() const;
    int GetCalcType() const;
    unsigned& BarSize() { return m_barSize; }
    unsigned& BarGap() { return m_barGap; }
    unsigned BarSize() const { return m_barSize; }
    unsigned BarGap() const { return m_barGap; }
    int BarCenterOS() const { return int((m_barSize + 1 + m_barGap) / 2); }
    void SetasOverlay(int on) { m_overlay = on; }
    int IsOverlay() const { return m_overlay; }
    // Stores the replay cursor; when it changed, OnReplayCursor runs.
    void SetReplayCursor(int on, DATE date);
    int IsReplayOn() const { return m_replayOn; }
    DATE GetReplayDate() const { return m_replayDate; }
    // 1 while replay is on and the item lies after the replay date.
    int ReplayDiscontinueCheck(POSITION pos, GraphDSet* item) const;
    // The bar date of an item (the item's X unless a kind places its items elsewhere).
    virtual double ItemBarDate(const GraphDSet& item) const { return item.date; }
    // The first and last bar date (ValueXmin, ValueXmax); false when the series holds no
    // data. A kind whose X is not the date answers its bars' own dates.
    virtual bool BarDateRange(double& first, double& last);
    // The bar date a world X stands for, as under a click (World2PreworldX); a kind whose
    // X is not the date answers the date of its bars drawn there.
    virtual double World2BarDate(double x) { return World2PreworldX(x); }
    // A kind whose values of a bar depend on later bars (a turning point confirmed
    // later, a close further on) calculates again over the bars replay shows.
    virtual void OnReplayCursor() {}
    // The read-out box last drawn and its lines, as the box drawer noted them; empty
    // once UndoLegend wrote the pixels back or a paint forgot them.
    void NoteLegend(const QRect& box, const QStringList& lines);
    QRect GetLegendBox() const { return m_legendBox; }
    const QStringList& GetLegendLines() const { return m_legendLines; }
    // Where UndoLegend writes the saved pixels back; empty when none are saved.
    QRect GetLegendSaved() const;
    // Forgets the saved pixels and the box without writing anything back: the image
    // under them was drawn anew.
    void ForgetLegend();
    // Each limit is stored only when above -DBL_MAX.
    void SetLimitEA(double low, double high);
    double LimitEALow() const { return m_limitEALow; }
    double LimitEAHigh() const { return m_limitEAHigh; }
    int CA_Step(int unit, int step);
    int QzPyw_FastForward(int unit);
    GraphDSet* CA_SelectDSet(int unit, int offset) const;
    CAState GetCAState() const { return m_caState; }
    GraphDSet* GetCASelected() const { return m_caSelected; }
    GraphDSet* GetLastDSet();
    double Client2valueY(int y);
    const QUuid& GetGUID() const { return m_guid; }
    int SignalsEnabled() const { return m_signalsEnabled; }
    int SignalRadius() const;
    const std::vector<STradeSignal>& BuySignals() const;
    const std::vector<STradeSignal>& SellSignals() const;
    // The summary text scripts set on the series (empty until one does).
    QString& r_Summary() { return m_summary; }
    // The series' own settings item ("DSeries"; void until CreateGridProps).
    DovraField& r_DSeriesProps() { return m_dseriesProps; }
    // The labels of the pane that belong to this series.
    std::vector<GraphLabel*> OwnLabels() const;

protected:
    // Whether ReplaceBars may make an item again: true only for a kind whose AppendBars
    // appends one item for each coarse bar, dated as the bar, and whose own per-unit
    // columns follow a change of the per-unit view (out of step: gathered again when
    // calculating), and whose calculation of a unit reads that unit's items only.
    virtual bool RemakesBarsInPlace() const { return false; }
    // Around ReplaceBars' remaking (before: true, after: false), with the bit 1 << unit
    // of every unit it touched: a kind keeps there what the remade items leave valid.
    virtual void OnBarsRemade(bool, unsigned) {}
    // True when the kind's RecalcDSetPUnitsFrom itself replaces the signals of the unit
    // it calculates, leaving the lists in unit order as a whole calculation does; else
    // calcRemadeUnits drops the remade units' signals first and sorts the lists after.
    virtual bool RemakeKeepsSignalOrder() const { return false; }
    // The first index in the unit's view that ReplaceBars made again since the unit was
    // last calculated (set before OnBarsRemade(false, ...)); SIZE_MAX when none.
    size_t RemadeFrom(int unit) const { return unit >= 0 && unit <= 5 ? m_remadeFrom[unit] : SIZE_MAX; }
    // True while ReplaceBars has a kind's AppendBars make an item again: the item it
    // appends then already has the unitIndex of the item it replaces (ReplaceBars puts
    // it there), so the kind writes its per-unit columns in place instead of appending.
    bool Remaking() const { return m_remaking; }
    // The unit's items as stored, without calculating a remade unit first (for
    // OnBarsRemade, which runs before the unit's calculation).
    template <class Item = GraphDSet>
    GraphDSetUnitView<Item> StoredUnitItems(int unit) const
    {
        const UnitBucket& b = m_units[unit];
        return GraphDSetUnitView<Item>(b.items.data(), b.items.size(), b.datesInOrder);
    }
    // Called by Attach2Form once the series is in a pane (not when it leaves one):
    // where a series makes the labels it cannot draw without.
    virtual void OnAttach2Form() {}
    // Appends an item and widens the X range (first item sets both ends; later
    // ones raise the upper end only: bars arrive in date order). The series owns it:
    // one from NewItem, or one made with `new`.
    void AppendItem(GraphDSet* item);
    // The same for `count` items in order, in one call (a fill of many items).
    void AppendItems(GraphDSet* const* items, size_t count);
    // A new item built in the series' storage, default-initialised as `new T` would
    // (every field its initialiser; no zeroing of the whole record first); append it
    // (the series destroys it only once it is in the list).
    template <class T>
    T* NewItem()
    {
        static_assert(std::is_base_of_v<GraphDSet, T>);
        static_assert(alignof(T) <= GraphDSetArena::kMaxAlign);
        if constexpr (requires { typename T::DestructorFreeRecord; }) {
            // Inherited, the promise would cover fields its author never saw.
            static_assert(std::is_same_v<typename T::DestructorFreeRecord, T>,
                          "a record derived from a destructor-free one declares DestructorFreeRecord itself");
        } else {
            m_destroyItems = true;
        }
        if (m_expectedItems) {   // the first item of a fill that said its length
            m_arena.Expect(m_expectedItems * sizeof(T));
            m_expectedItems = 0;
        }
        T* item = ::new (m_arena.Allocate(sizeof(T), alignof(T))) T;
        item->m_inArena.on = true;
        return item;
    }
    // Fills this empty series with copies of every item of `source`, all of them records
    // of exactly type T that source's NewItem made: the same list, per-unit views and X
    // range, each record copied in one piece (no per-item bookkeeping of AppendItem);
    // each copy's client x is that of a new item.
    template <class T>
    void CopyItemsOf(const GraphDSeries& source)
    {
        const_cast<GraphDSeries&>(source).calcRemadeUnits(~0u);   // copies of calculated records
        const size_t count = source.m_items.size();
        m_items.resize(count);
        if (count)
            m_arena.Expect(count * sizeof(T));
        m_expectedItems = 0;
        for (size_t i = 0; i < count; ++i) {
            T* item = ::new (m_arena.Allocate(sizeof(T), alignof(T))) T(static_cast<const T&>(*source.m_items[i]));
            item->m_inArena.on = true;
            item->clientX = 0;   // a place in the source's layout, not in this one
            m_items[i] = item;
        }
        if constexpr (!requires { typename T::DestructorFreeRecord; })
            m_destroyItems = count != 0;
        copyIndexOf(source);
    }
    // The fill is over: storage the last fill did not reach goes back to malloc.
    void TrimItemStorage();
    // Client x -1 for every item of every unit but `except` (walks the per-unit
    // arrays, not the list): a painter that visits its own unit's items anyway resets
    // those itself.
    void ResetClientX(int except);

    // Posts sink code SNK_DSeriesRecalc when the sink "ChartCtrl_Sink" is known (looked up once found).
    void PostRecalcNotice();
    // The id of "ChartCtrl_Sink", looked up and kept; 0 while there is none.
    unsigned ChartCtrlSinkId();
    // A signal date inside the X view range (both ends included; an unset end does
    // not limit) and, while replay is on, not after the replay date.
    bool SignalVisible(const STradeSignal& s, double vmin, double vmax) const;
    // Validated pen of the data tree value, or the default when it is broken.
    static LOGPEN PenOf(const DovraData& value, const LOGPEN& fallback);
    // Removes this series' labels from its pane.
    void DropOwnLabels();

    DovraField m_dseriesProps;
    int m_unit = 0;
    QString m_tag;
    QString m_typeName;
    std::vector<STradeSignal> m_buySignals;
    std::vector<STradeSignal> m_sellSignals;
    int m_signalsEnabled = 0;
    GraphAxis* m_axisX = nullptr;
    GraphAxis* m_axisY = nullptr;
    GraphForm* m_form = nullptr;
    double m_xMin = -DBL_MAX;
    double m_xMax = -DBL_MAX;
    double m_workYMin = -DBL_MAX;
    double m_workYMax = -DBL_MAX;
    double m_yMin[6] = {-DBL_MAX, 0, 0, 0, 0, 0};
    double m_yMax[6] = {-DBL_MAX, 0, 0, 0, 0, 0};
    DovraData m_plotStyle;
    DovraData m_calcStyle;
    DovraData m_buySignalsOn;
    DovraData m_penBuySignal;
    DovraData m_sellSignalsOn;
    DovraData m_penSellSignal;
    DovraData m_signalRadius;
    // Read-out box: screen saved under it, its font (made on demand) and the record.
    QImage m_saveUnder;
    QPoint m_saveUnderAt;
    QRect m_legendBox;
    QStringList m_legendLines;
    std::optional<QFont> m_readoutFont;
    LOGFONTcrx m_readoutFontRecord;
    unsigned m_barSize = 6;
    unsigned m_barGap = 1;
    int m_replayOn = 0;
    DATE m_replayDate = 0.0;
    int m_overlay = 0;
    double m_limitEALow = 0.0;
    double m_limitEAHigh = 0.0;
    CAState m_caState = CA_BeforeFirst;
    POSITION m_caPos;
    GraphDSet* m_caSelected = nullptr;
    QUuid m_guid;
    unsigned m_sinkId = 0;

private:
    QString m_summary;
    // Every item, all units in list order; changed only by AppendItem and DeleteAllDSet.
    ItemList m_items;
    // The per-unit view's storage: the items of one unit code and their indices in the list.
    struct UnitBucket
    {
        std::vector<GraphDSet*> items;
        std::vector<uint32_t> positions;
        bool datesInOrder = true;   // each appended date >= the one before (a NaN date: false)
    };
    UnitBucket m_units[6];                     // codes 0..5
    std::map<int, UnitBucket> m_otherUnits;    // any other code (overlay rule)
    const UnitBucket* bucketOf(int unit) const;
    // CopyItemsOf's second half, once the list holds the copies: the per-unit views, X
    // range and stamp as `source` has them.
    void copyIndexOf(const GraphDSeries& source);
    UnitBucket& bucketFor(int unit);
    // Moves the cursor `step` items of `unit` on by index in the unit's view: from an
    // item of that unit, from before the first item forward, or from past the last
    // backward. False (nothing moved) for a move from an item of another unit.
    bool caStepInUnit(int unit, int step);
    // True while replay is on and the item's bar lies after the replay date.
    bool caHidden(const GraphDSet* item) const;
    // The bucket's items that replay leaves to the cursor (all of them while it is off).
    size_t caShownCount(const UnitBucket& bucket) const;

    GraphDSetArena m_arena;    // storage of the items NewItem made
    size_t m_expectedItems = 0;   // ExpectItems' count, until the first NewItem sizes the storage
    bool m_destroyItems = false;  // some item since the last emptying needs its destructor run
    uint64_t m_itemsStamp = 0;    // ItemsStamp
    uint64_t m_unitStamps[6] = {};   // UnitStamp: the items stamp at the unit's last change
    // Units (bit 1 << code) whose items ReplaceBars made again and which are not yet
    // calculated again; calcRemadeUnits calculates those of `units` (see ReplaceBars).
    unsigned m_remadeUnits = 0;
    size_t m_remadeFrom[6] = {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX};   // RemadeFrom
    void forgetRemadeFrom(unsigned units);
    void calcRemadeUnits(unsigned units);
    void stampUnits(unsigned units);   // bit 1 << code per unit changed; ~0u: all
    // The same for one unit whose items changed only from index `from` on (UnitChangedFrom).
    void stampUnitTail(int unit, size_t from);
    struct TailChange
    {
        uint64_t stamp;   // the unit's stamp the change made
        size_t from;      // its first changed index
    };
    static constexpr size_t kTailChangesKept = 64;
    uint64_t m_unitWholeStamps[6] = {};          // the unit's stamp at its last change of every item
    std::vector<TailChange> m_tailChanges[6];    // tail changes since, oldest first
    bool m_remaking = false;                      // Remaking
    int m_remakeIndex = 0;                        // the unitIndex the remade item takes
    size_t m_remadeItems = 0;     // items ReplaceBars made again since the last emptying
    size_t m_remakeHints[6] = {};   // per unit: where ReplaceBars last found its item
    // Items of the shown unit whose places the last paint set (BeginPlacing).
    struct Placed
    {
        int unit = INT_MIN;
        uint64_t wholeStamp = 0;   // the unit's whole stamp then
        size_t first = 0, last = 0;
    };
    Placed m_placed;
    // Client2DSetItem's run of the shown unit: the items dated in the view and, under
    // replay, not after its date (dates in order; else the whole unit).
    void lookupRun(const GraphDSetUnitView<GraphDSet>& items, size_t& first, size_t& last) const;
    void beginPlacing(double from, double to, size_t& first, size_t& last);   // BeginPlacing's run

    POSITION positionAt(size_t index) const { return POSITION(&m_items, index); }
    POSITION endPosition() const { return positionAt(m_items.size()); }
    // The cursor's walks (see CA_Step): both move `state`/`pos` and answer the item.
    GraphDSet* caWalk(CAState& state, POSITION& pos, int unit, int n) const;
    GraphDSet* caSnap(CAState& state, POSITION& pos, int unit) const;
};

// The live series of a script handle, or null (0, unknown, destroyed or not a series).
GraphDSeries* GraphDSeries_FromHandle(int handle);

// What the expert-advisor result series ("CTA") offers the pane and the stack.
// That series derives from GraphDSeries and from this interface.
class GraphEAShadeBars
{
public:
    virtual ~GraphEAShadeBars() = default;
    virtual int EA_SetShadeBar(int unit, int offset, unsigned type, int value) = 0;
    // The byte of that type of the item at the offset, 0 when there is no item.
    virtual int EA_GetShadeBar(int unit, int offset, unsigned type) = 0;
    virtual int EA_ClearShadeBar(int unit) = 0;
    virtual unsigned CA_MaskShadeBars(int unit, unsigned mask) = 0;
};

// The modelled trades of the expert-advisor result series, as scripts record them.
// Trade handles are non-zero; 0 answers "none".
class GraphEAModelTrades
{
public:
    virtual ~GraphEAModelTrades() = default;
    // A bought trade on the cursor item of `unit` at its close, quantity amount / close.
    virtual unsigned EA_AttachModelBuy(int unit, const QString& text1, const QString& text2, double amount) = 0;
    // Closes the open bought trades (only `trade` when not 0) at the cursor item's close
    // and adds one sell for the quantity closed; its handle, or 0 when nothing closed.
    virtual unsigned EA_ModelTradeSell(int unit, const QString& text1, const QString& text2, unsigned trade) = 0;
    // 0: removes every trade and returns how many there were; otherwise 1 when that
    // trade was removed, 0 when there is none.
    virtual int EA_RemoveModelTrade(unsigned trade) = 0;
};
