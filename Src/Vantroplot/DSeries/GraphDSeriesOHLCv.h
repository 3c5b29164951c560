#pragma once
// GraphDSeriesOHLCv: the price series. One bar per item for each of the five period
// units, drawn as a line, OHLC bars, high-low bars, candles or Heikin-Ashi candles
// (or only placed, for the percent view); in the bar styles a bar of a close alone (no
// open, high or low: a data set of closes only) is drawn as its close mark.
// It classifies every bar (trend against the previous close, full-body bars),
// computes the Heikin-Ashi values, gives the price pane its Y range, shows the price
// read-out under the cursor, answers price values by name for scripts and reports the
// last bar drawn (placed inside the plot) to the legend window (sink code
// SNK_ChartNotn) after each paint. The overlays of the price pane take their bars from it
// (AppendIntoOHLCv).
//
// Its legend label "OHLC" (GraphLabelOHLC) is made when the series joins a pane
// (declared under "DSeriesOHLCv", or kept with the series until CreateGridProps
// binds it) and holds the colours and widths per draw style; without that label
// nothing is drawn. Calculating never makes it.
//
// The calculation of a unit is one pass over the unit's items (CalcBarsPass of
// Calc/PriceBars.h): each bar's codes and Heikin-Ashi values are computed from the
// item and stored into it in the same step, and the unit's Y range comes out of it.
// A fill of the empty series (AppendBars, as every latch does) runs those passes as it
// writes the items, so the recalculation after it has nothing left to do. For the
// coarse units (Y, Q, M, W) a calculation keeps the pass after each item, so the one
// after a replay step keeps the items before the first remade one and resumes there
// (Calc_BarsPassResumable), with the values of a whole pass.
//
// Candles (and a close mark drawn as one) stay inside their bar's place, from its x to
// the next bar's: where the places lie closer than the bar size and gap, the candles of
// that paint narrow to fit (one pixel at the least), so no bar is drawn, nor read by the
// read-out, in its neighbour's place.
//
// Drawing and the zoom's Y range read the shown unit through columns of its dates and
// a highest/lowest structure over its highs and lows (Calc/RangeExtremes.h; for the Y
// range each bar's span, Calc_BarSpan: a bar without a low spans its other prices), made at
// the first use after a calculation or a change of the items, never per paint: the
// bars in view and those of each pixel column are found by binary search on the dates,
// so a paint costs about the pixel columns, not the bars, once there are more bars
// than columns. Items whose dates are not valid and in order fall back to a walk.
// After a replay step that remade only a tail of the shown unit, the columns and the
// structures already made are brought up to date for that tail alone.
#include "ObjectModel/DrawStyleOHLCv.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/LegendFigures.h"
#include "Calc/PriceBars.h"   // trend and body codes (OHLCv_TrendCode, OHLCv_BodyCode)
#include <memory>

class GraphLabel;
class GraphAxis;
class GraphLabelOHLC;
class ChartxMAnnnMgr;
namespace GraphDSeriesOHLCv_detail {
struct UnitColumns;
struct DrawRange;
}

// One price bar; value y = close. -DBL_MAX marks a missing price.
struct SOHLCvItem : public GraphDSet
{
    using DestructorFreeRecord = SOHLCvItem;   // numbers only: no destructor walk on emptying
    int flags = 0;        // first: it fits in the tail of the base record
    DATE ownDate = 0.0;   // the date used for placement and every date test
    double open = -DBL_MAX;
    double close = -DBL_MAX;
    double high = -DBL_MAX;
    double low = -DBL_MAX;
    double volume = -DBL_MAX;
    double shorts = -DBL_MAX;
    double haOpen = -DBL_MAX;
    double haClose = -DBL_MAX;
    double haHigh = -DBL_MAX;
    double haLow = -DBL_MAX;
    int trend = 0;
    int body = 0;
    int haTrend = 0;
    int haBody = 0;

    bool HasPrices() const { return open > -DBL_MAX && high > -DBL_MAX && low > -DBL_MAX && close > -DBL_MAX; }
};

// The last bar drawn, posted to the legend window after each paint: a 56-byte blob field
// "OHLCv" of notice SNK_ChartNotn (wParam: the series, only as an identity; lParam: 0);
// no value in every field when the paint drew no bar.
using SOHLCvLastBar = SLegendBar;

class GraphDSeriesOHLCv : public GraphDSeries
{
public:
    GraphDSeriesOHLCv(const QString& tag, DrawStyleOHLCv_e style);
    ~GraphDSeriesOHLCv() override;

    // --- GraphObject / GraphDSeries overrides ------------------------------------------
    // Declares "DSeriesOHLCv" under `under` (once), lets the base declare "DSeries"
    // inside it and deletes the obsolete per-style child items.
    DovraField CreateGridProps(GraphObject* parent, DovraField& under) override;
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    // After a fill into the empty series (AppendBars), which calculated every unit as
    // it wrote the items, and nothing appended since: the units' passes are not run
    // again (same values); otherwise as the base.
    void RecalcDSet(unsigned mask, int force) override;
    void RecalcDSetPUnits(int unit) override;
    // Resumes the unit's pass at item `from` when the passes kept for the unit are those
    // of its items (see the header; answers `from`); else the whole unit (answers 0).
    size_t RecalcDSetPUnitsFrom(int unit, size_t from) override;
    // Daily bars ('D' or code 5) on a Saturday or Sunday, or with an unusable date,
    // are dropped.
    void AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close, double volume) override;
    // The same filter, for the letter 'D' only; keeps shorts and flags.
    void AppendOHLCvs(DATE date, char16_t unit, double open, double high, double low, double close,
                      double volume, double shorts, int flags) override;
    // The same, for a run of bars: one pass, no call per bar.
    void AppendBars(const OHLCvsPeriod* bars, size_t count) override;
    // Copies the items of another price series of this very class (not a derived one)
    // whose last change was a fill into it while empty: its items and the units' passes
    // depend on the bars alone (no setting of the series), so the copies and the ranges
    // kept with them are what the same fill here would give.
    bool FillAsCopyOf(const GraphDSeries& filled) override;
    void AppendIntoOHLCv(GraphDSeries* target) override;
    void AppendIntoOHLCvs(GraphDSeries* target) override;
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    void DoDraw(QPainter& g) override;
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;
    int SetDrawStyle(int style) override;
    // "Open", "High", "Low", "Close", "Volume" (case ignored) of the cursor's item.
    double GetValue_d(const QString& name, int unit, int offset) override;
    int GetParam_i(const QString& name) override;
    // Of the last item of the list (any unit): "Close" or "Date" (exact case).
    double GetLastValue(const QString& code) override;
    // Of the item at a date: code empty or 'C' close, 'D' date, 'H', 'L', 'O', 'V';
    // another letter 0.0; no item -DBL_MAX.
    double MapDate2value(double date, const QString& code) override;
    int isOHLCvDataSet() override { return 1; }

    // --- Own virtual operations ------------------------------------------------------------
    virtual CMFCPropertyGridProperty* LatchWithQelpropsWnd_MAnnn(const QString& name, CQelpropertiesWnd* wnd,
                                                                  CMFCPropertyGridProperty* group);
    virtual void RecalcDSetPUnits_HA(int unit);
    virtual DovraField& r_Properties() { return m_ohlcvProps; }

    // Moving-average hooks: period <= 0 shows (hides) the pane's "MA(*" labels and
    // every moving-average label of the managers; period > 0 shows an existing
    // overlay of that period (hides that overlay and its label).
    void EnableMovingAverage_(int period, int);
    void DisableMovingAverage_(int period);
    // A moving-average label goes to the manager of its kind (ChartxMAnnnMgr::MAnnnEoD);
    // 0 for any other label or without such a manager.
    int MAnnnEoD_(GraphLabel* label);
    // The managers of this pane's moving averages register themselves (not owned).
    void AttachMAnnnMgr(ChartxMAnnnMgr* manager);
    void DetachMAnnnMgr(ChartxMAnnnMgr* manager);

    const SOHLCvLastBar& LastBarRecord() const { return m_lastBar; }

    // Column aggregation (on by default): with more bars in view than the plot has
    // pixel columns, the bars that fall on one column are drawn as one bar (open of
    // the first, highest high, lowest low, close of the last; the line style draws the
    // column's span of closes and the joins between columns). With no more bars than
    // columns the drawing is the bar-by-bar one. Off, every bar is drawn by itself;
    // every bar gets its client x either way, except in an aggregated view of more than
    // kPlaceEveryBarUpTo bars: there writing a place per bar would cost more than the
    // drawing, so the items keep client x -1 and Client2DSetItem answers from the layout
    // as if each had its place.
    void SetColumnAggregation(bool on) { m_aggregate = on; }
    bool ColumnAggregation() const { return m_aggregate; }
    static constexpr size_t kPlaceEveryBarUpTo = size_t(1) << 16;
    // Search in the columns (on by default). Off, drawing and the Y range walk every bar
    // in view, as they do for a unit whose dates are out of order: the plain form that
    // the searched one matches pixel for pixel.
    void SetColumnSearch(bool on) { m_search = on; }
    // The item under device x as the base finds it from the items' client x (the last
    // one placed left of x), also where the last paint left the places unwritten.
    GraphDSet* Client2DSetItem(int x) override;
    // The pane's label "OHLC" (null when the series has no pane or the pane none).
    GraphLabelOHLC* SelectLabelOHLC() const;

    // The candle shared with the other candle drawers: one-pixel wicks in the pen's
    // colour from the high to the close and from the low to the open (both ends
    // included) at the centre of left..right, then the body between the open and
    // close rows (a row from left to right when they coincide), filled first with
    // `brush` when given and outlined with the pen.
    static void DrawCandle(QPainter& g, const QPen& pen, const QBrush* brush, int left, int right, int yOpen,
                           int yClose, int yHigh, int yLow);

    // Routines shared with the other series drawn in the price styles (GraphDSeriesMSA).
    // One candle of DrawCandles: its device x, prices (open and close set; a missing high
    // or low takes the open or close) and trend code.
    struct SCandle
    {
        int x;
        double open, close, high, low;
        int trend;
    };
    // Candles left to right, placed as on the price pane (each starts past the previous
    // one's end and gap; size and gap at most one less than the closest two candles' x
    // lie apart, so each stays in its own place), pens of width 1 in the label's current
    // up and down colours (up for trend codes with bit 0), bodies filled up for code 5,
    // down for 6, else hollow; batched as the price series draws its own.
    static void DrawCandles(QPainter& g, const GraphLabelOHLC* label, unsigned barSize, unsigned barGap,
                            GraphAxis* axisY, const std::vector<SCandle>& candles);
    // The device x of a candle dated `date`: the real x plus 0.05, rounded up.
    static int CandleX(GraphAxis* axisX, double date);
    // One bar at x in the pen: the high-low line and, with `ticks`, the open tick to the
    // left and the close tick to the right (each when set).
    static void DrawBar(QPainter& g, const QPen& pen, GraphAxis* axisY, int x, double open, double high, double low,
                        double close, bool ticks);

protected:
    bool RemakesBarsInPlace() const override { return true; }

private:
    void OnAttach2Form() override;
    // Makes the label "OHLC" in the pane unless it is there.
    void makeLabel();
    void appendBar(DATE date, int unitCode, double open, double high, double low, double close, double volume,
                   double shorts, int flags);
    // Per style; each answers the last bar it handled whose place lies in the plot (null
    // when none qualified).
    SOHLCvItem* drawLines(QPainter& g, GraphLabelOHLC* label);
    SOHLCvItem* drawOHLC(QPainter& g, GraphLabelOHLC* label, bool ticks);
    SOHLCvItem* drawCandles(QPainter& g, GraphLabelOHLC* label, bool heikinAshi);
    SOHLCvItem* placeOnly();
    // The column-aggregated form of drawCandles (the others aggregate in place).
    SOHLCvItem* drawCandlesAggregated(QPainter& g, GraphLabelOHLC* label, bool heikinAshi,
                                      const GraphDSeriesOHLCv_detail::DrawRange& range);
    // The items of the current unit that a drawing routine considers, in order; every
    // item's client x is -1 afterwards (see preparePlaces).
    void drawableItems(GraphDSeriesOHLCv_detail::DrawRange& range);
    // The columns of the shown unit, made again when stale (brought up to date from the
    // first changed item when a replay step changed a tail); null when the unit has no
    // items.
    GraphDSeriesOHLCv_detail::UnitColumns* unitColumns();
    // The index range of the shown unit's items a drawing considers (valid dates, inside
    // the X view, not past the replay date); false when the dates do not allow a search.
    bool viewRange(size_t& first, size_t& last);
    // Client x -1 wherever the last paint may have written one (every item of every unit
    // after a change of the items or of the unit shown, else only the last paint's range).
    void preparePlaces();
    // What the last paint placed: the index range and whether every place was written.
    void notePlaces(const GraphDSeriesOHLCv_detail::DrawRange& range, bool written);
    // True when `count` drawable bars are to be drawn per pixel column.
    bool aggregates(size_t count) const;
    // The plot's last pixel column (the paint's clip): a bar placed right of it is
    // drawn wholly outside the plot and is not the last bar drawn, though dated in
    // the view.
    int plotRight() const;

    DovraField m_ohlcvProps;
    bool m_ohlcvPropsOwn = false;   // m_ohlcvProps is a stand-in until CreateGridProps
    DovraField m_movingAverages;   // never bound here: the moving-average group stays empty
    std::vector<ChartxMAnnnMgr*> m_maManagers;   // registered by the managers themselves
    bool m_aggregate = true;
    bool m_search = true;
    SOHLCvLastBar m_lastBar;   // posted (as a copy) with each notice SNK_ChartNotn
    std::unique_ptr<GraphDSeriesOHLCv_detail::UnitColumns> m_columns;
    // Set by every append (but a replay step's remade bar) and whole calculation; a
    // replay step's tail change is told by UnitChangedFrom since the columns' stamp.
    bool m_columnsStale = true;
    // The last paint's places: items [first, last) of `unit` may hold a client x; with
    // `written` false they were not written (too many) and are answered from the layout.
    struct Places
    {
        int unit = INT_MIN;   // INT_MIN: unknown, every item of every unit is reset first
        size_t first = 0;
        size_t last = 0;
        bool written = true;
        int style = -1;
        unsigned made = 0;   // the columns' making it belongs to
    } m_places;
    unsigned m_columnsMade = 0;   // counts the makings of m_columns
    // What the last fill into the empty series calculated: valid while the items stamp
    // is the one it left.
    struct Filled
    {
        uint64_t stamp = UINT64_MAX;
        CalcRange range[EPUnits_Day + 1] = {};
    } m_filled;
    bool m_filledCurrent = false;   // set for the length of one RecalcDSet
    // The pass after each item of a coarse unit (Y, Q, M, W), valid for the units of
    // bit 1 << code in m_passesKept: kept by each calculation, dropped by any append but
    // a replay step's remaking.
    std::vector<CalcBarsPass> m_passes[EPUnits_Week + 1];
    unsigned m_passesKept = 0;
    // The unit's pass from item `from` on (0: whole; set to 0 where the kept passes do
    // not allow a resume), storing the codes into the items (all of them, or the
    // Heikin-Ashi values alone) and keeping the passes of a coarse unit; answers the
    // unit's range.
    CalcRange runPass(int unit, size_t& from, bool heikinAshiOnly);
};
