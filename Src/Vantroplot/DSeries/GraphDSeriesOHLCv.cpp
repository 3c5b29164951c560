#include "DSeries/GraphDSeriesOHLCv.h"
#include "StoreExtract.h"
#include "DSeries/GraphDSeriesxMAnnn.h"
#include "DSeries/DSeriesShared.h"
#include "DSeries/ColumnRoad.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiDC.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "Labels/GraphLabelOHLC.h"
#include "DSeries/ReadoutBox.h"
#include "Vantrohub.h"
#include "Calc/PlacedSearch.h"
#include "Calc/RangeExtremes.h"
#include "DovraPrintf.h"

#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>
#include <vector>

namespace GraphDSeriesOHLCv_detail {
inline constexpr int kLabelPriority = 10001;


// What the series reads of its label while drawing.
LOGPEN upPen(const GraphLabelOHLC* label) { return label->UpPen(); }
LOGPEN downPen(const GraphLabelOHLC* label) { return label->DownPen(); }
COLORREF upColour(const GraphLabelOHLC* label) { return label->ColorUp(); }
COLORREF downColour(const GraphLabelOHLC* label) { return label->ColorDown(); }
void setLegendValue(GraphLabelOHLC* label, double value) { label->SetLegendValue(0, value); }

// The one-pixel strokes of a candle (wicks, the body line of a candle whose open and
// close fall on one row) as rectangles that include both end points, so that they
// cover the same pixels whether drawn one by one or many at once.
QRect wickRect(int x, int y1, int y2) { return QRect(x, std::min(y1, y2), 1, std::abs(y2 - y1) + 1); }
QRect rowRect(int x1, int x2, int y) { return QRect(std::min(x1, x2), y, std::abs(x2 - x1) + 1, 1); }

// Candles drawn in runs: consecutive candles of the same pen and fill paint in one
// colour, so drawing a run's fills, strokes and outlines together gives the same
// pixels as drawing candle by candle (DrawCandle), with fewer painter calls.
//
// On a plain raster painter (`direct`, see canDrawDirect) the run goes further: every
// part of a candle becomes a filled rectangle of the pen's colour, all drawn in one
// call. A one-pixel outline of w x h covers the border pixels of (w + 1) x (h + 1),
// exactly as four one-pixel rectangles do, and the fill, of the same colour, the rest.
struct CandleBatch
{
    bool direct = false;
    int pen = -1;
    int fill = -2;
    std::vector<QRect> fills;
    std::vector<QRect> strokes;
    std::vector<QRectF> outlines;

    void Add(QPainter& g, const QPen* pens, const QBrush* brushes, int penIndex, int fillIndex, int left, int right,
             int yOpen, int yClose, int yHigh, int yLow)
    {
        if (penIndex != pen || fillIndex != fill) {
            Flush(g, pens, brushes);
            pen = penIndex;
            fill = fillIndex;
        }
        const int c = (left + right) / 2;
        strokes.push_back(wickRect(c, yHigh, yClose));
        strokes.push_back(wickRect(c, yLow, yOpen));
        if (yOpen == yClose) {
            strokes.push_back(rowRect(left, right, yOpen));
            return;
        }
        // As GDIp_DrawRect: corners normalised, filled when both sides exceed twice the pen width.
        const int x0 = std::min(left, right), y0 = std::min(yOpen, yClose);
        const int w = std::abs(right - left), h = std::abs(yClose - yOpen);
        const bool filled = fillIndex >= 0 && w > 2 && h > 2;
        if (direct) {
            if (filled || w <= 1 || h <= 1) {   // no inside left unpainted
                strokes.emplace_back(x0, y0, w + 1, h + 1);
                return;
            }
            strokes.emplace_back(x0, y0, w + 1, 1);
            strokes.emplace_back(x0, y0 + h, w + 1, 1);
            strokes.emplace_back(x0, y0 + 1, 1, h - 1);
            strokes.emplace_back(x0 + w, y0 + 1, 1, h - 1);
            return;
        }
        if (filled)
            fills.emplace_back(x0, y0, w, h);
        outlines.emplace_back(x0, y0, w, h);
    }
    void Flush(QPainter& g, const QPen* pens, const QBrush* brushes)
    {
        if (pen < 0)
            return;
        if (direct) {
            // Opaque (canDrawDirect): set straight into the image's scanlines where the
            // painter writes an image, through the painter elsewhere.
            const QColor colour = pens[pen].color();
            if (!strokes.empty() && !GDIp_FillRectsDirect(g, colour.rgba(), strokes.data(), int(strokes.size()))) {
                g.setPen(Qt::NoPen);
                g.setBrush(colour);
                g.drawRects(strokes.data(), int(strokes.size()));
            }
        } else {
            if (fill >= 0)
                for (const QRect& r : fills)
                    g.fillRect(r, brushes[fill]);
            const QColor colour = pens[pen].color();
            for (const QRect& r : strokes)
                g.fillRect(r, colour);
            g.setPen(pens[pen]);
            g.setBrush(Qt::NoBrush);
            if (!outlines.empty())
                g.drawRects(outlines.data(), int(outlines.size()));
        }
        fills.clear();
        strokes.clear();
        outlines.clear();
        pen = -1;
    }
};

// Whether the candles may be drawn as filled rectangles alone: a raster painter that
// maps pixels one to one (at most a whole-pixel shift, no antialiasing, full opacity,
// plain source-over), one-pixel solid pens of opaque colours, and each fill in the
// colour of its pen. Anything else (a printer, a scaled or smoothed painter) takes the
// painter's own strokes.
bool canDrawDirect(const QPainter& g, const QPen* pens, const QBrush* brushes)
{
    if (!GDIp_PlainRaster(g))
        return false;
    for (int i = 0; i < 2; ++i) {
        const QColor colour = pens[i].color();
        if (colour.alpha() != 255 || pens[i].widthF() != 1.0 || pens[i].style() != Qt::SolidLine
            || pens[i].brush().style() != Qt::SolidPattern || brushes[i].style() != Qt::SolidPattern
            || brushes[i].color() != colour)
            return false;
    }
    return true;
}

// Static: a function the library exports is not inlined into the per-bar loop.
static void storeHeikinAshi(SOHLCvItem& item, const CalcBarCodes& r)
{
    item.haOpen = r.haOpen;
    item.haHigh = r.haHigh;
    item.haLow = r.haLow;
    item.haClose = r.haClose;
    item.haTrend = r.haTrend;
    item.haBody = r.haBody;
}

// A new item's own fields.
static void setBar(SOHLCvItem& item, DATE date, int unitCode, double open, double high, double low, double close,
                   double volume, double shorts, int flags)
{
    item.date = date;
    item.ownDate = date;
    item.unit = static_cast<signed char>(unitCode);
    item.open = open;
    item.high = high;
    item.low = low;
    item.close = close;
    item.volume = volume;
    item.shorts = shorts;
    item.flags = flags;
    item.valueY = close;
}

// Everything a unit's pass gives a bar.
static void storeCodes(SOHLCvItem& item, const CalcBarCodes& r)
{
    item.trend = r.trend;
    item.body = r.body;
    storeHeikinAshi(item, r);
}

// The prices a candle is drawn from (plain or Heikin-Ashi) and its trend code.
struct Bar
{
    double open, close, high, low;
    int trend;
};

Bar candleBar(const SOHLCvItem* item, bool heikinAshi)
{
    if (heikinAshi)
        return {item->haOpen, item->haClose, item->haHigh, item->haLow, item->haTrend};
    return {item->open, item->close, item->high, item->low, item->trend};
}

// The device x of a candle: the real x of its date, plus 0.05, rounded up. A date
// short of the plot's end keeps to its last pixel: rounded up, the bars of a long window
// that share the last pixel would stand on the one beyond, which the plot clips.
int candleX(GraphAxis* axis, double date)
{
    const double real = axis->Axis2devX_d(date, 0);
    const int x = int(std::ceil(real + 0.05));
    const int end = axis->GetOriginX() + axis->GetLength();
    return axis->GetLength() > 0 && real < double(end) && x >= end ? end - 1 : x;
}

// Candles in drawing order: each one's left and right from its x and the end of the
// one before, its pen and fill from its trend code, batched (CandleBatch).
class CandleRun
{
public:
    CandleRun(QPainter& g, const GraphLabelOHLC* label, int size, int gap)
        : m_g(g),
          m_pens{GDIp_Pen(GDIp_ColorRef2ARGB(downColour(label)), 1.0), GDIp_Pen(GDIp_ColorRef2ARGB(upColour(label)), 1.0)},
          m_brushes{QBrush(COLORREF_ToQColor(downColour(label))), QBrush(COLORREF_ToQColor(upColour(label)))},
          m_size(size),
          m_gap(gap)
    {
        m_batch.direct = canDrawDirect(g, m_pens, m_brushes);
    }
    // Candles whose places lie `step` pixels apart at the closest: each is kept inside
    // its own place (from its x to the next one's), its size and the gap after it at
    // most step - 1. A wider candle would start past the one before and reach into the
    // next bar's place, where the user would read it as that bar's.
    void FitTo(int step)
    {
        if (step <= 0 || step == INT_MAX)
            return;
        m_size = std::min(m_size, step - 1);
        m_gap = std::min(m_gap, step - 1);
    }
    void Add(int x, const Bar& bar, int trend, GraphAxis* axisY)
    {
        const int left = x > m_previousEnd ? x : m_previousEnd + 1;
        const int right = x + m_size;
        m_previousEnd = x + m_gap + m_size;
        const int yOpen = axisY->Axis2devY(bar.open, 0);
        const int yClose = axisY->Axis2devY(bar.close, 0);
        const int yHigh = Calc_Has(bar.high) ? axisY->Axis2devY(bar.high, 0) : yOpen;
        const int yLow = Calc_Has(bar.low) ? axisY->Axis2devY(bar.low, 0) : yClose;
        // Pen: up for trend codes with bit 0; fill: up for 5, down for 6, none otherwise.
        const int pen = (trend & 1) ? 1 : 0;
        const int fill = trend == OHLCvTrend_UpDown ? 1 : trend == OHLCvTrend_DownDown ? 0 : -1;
        m_batch.Add(m_g, m_pens, m_brushes, pen, fill, left, right, yOpen, yClose, yHigh, yLow);
    }
    void Finish() { m_batch.Flush(m_g, m_pens, m_brushes); }

private:
    QPainter& m_g;
    QPen m_pens[2];        // down, up
    QBrush m_brushes[2];
    int m_size;
    int m_gap;
    int m_previousEnd = INT_MIN;
    CandleBatch m_batch;
};

// Which highs and lows a question takes, and from which bars (the others take no part).
enum Extent : int {
    Extent_Zoom,         // the Y range: bars with a price and a usable date (before 1900 too)
    Extent_Candles,      // candles: bars with an open and a close
    Extent_HeikinAshi,   // the same of the Heikin-Ashi values
    Extent_Bars,         // OHLC and high-low bars: bars with a high and a low
    Extent_Closes,       // the line: the closes
    Extent_Count
};

// The high and low `kind` takes from an item; false when the item takes no part.
bool extentOf(int kind, const SOHLCvItem* item, double& high, double& low)
{
    switch (kind) {
    case Extent_Zoom:
        return Calc_BarSpan(item->open, item->high, item->low, item->close, high, low)
               && GraphDSeries_IsValidDate(item->ownDate);
    case Extent_Candles:
        high = item->high;
        low = item->low;
        return Calc_Has(item->open) && Calc_Has(item->close);
    case Extent_HeikinAshi:
        high = item->haHigh;
        low = item->haLow;
        return Calc_Has(item->haOpen) && Calc_Has(item->haClose);
    case Extent_Bars:
        high = item->high;
        low = item->low;
        return Calc_Has(item->high) && Calc_Has(item->low);
    default:
        high = low = item->close;
        return Calc_Has(item->close);
    }
}

// The items of the shown unit as columns: their dates (for the searches), the count of
// missing closes before each (the line's breaks) and, made on first use, the highest
// and lowest of each Extent over any run. Made again after an append, a calculation or
// another unit; after a replay step that changed the items from some index on, brought
// up to date from there (Refresh).
struct UnitColumns
{
    int unit = INT_MIN;
    uint64_t stamp = 0;   // the unit's stamp (UnitStamp) they hold the items of
    size_t count = 0;
    const GraphDSet* firstItem = nullptr;
    const GraphDSet* lastItem = nullptr;
    bool sorted = false;   // every date valid and none before the one before it
    size_t inOrder = 0;    // items [0, inOrder) are so
    std::vector<double> date;
    std::vector<uint32_t> missingCloses;   // closes missing in items [0, i)
    // One structure per Extent, and one more for the plain highs and lows, which every
    // Extent of them whose bars all take part shares (usual data: one structure in all).
    // Whatever Extent made it, the plain structure holds the items' own highs and lows.
    static constexpr int kPlain = Extent_Count;
    Calc_RangeExtremes extremes[Extent_Count + 1];
    int slot[Extent_Count] = {};
    bool made[Extent_Count + 1] = {};
    size_t firstNotPlain[Extent_Count] = {};   // of a made Extent: its first item not plain (count: none)
    std::vector<double> highs, lows;           // scratch

    bool Matches(int u, const GraphDSetUnitView<SOHLCvItem>& items) const
    {
        return unit == u && count == items.size() && firstItem == items[0] && lastItem == items.back();
    }
    // Whether Refresh(items, from) brings these columns up to date: the same unit, as
    // many items and the first of them the same record (the items before `from` are
    // the caller's to vouch for).
    bool MatchesBefore(int u, const GraphDSetUnitView<SOHLCvItem>& items, size_t from) const
    {
        return unit == u && count == items.size() && from > 0 && from <= count && firstItem == items[0];
    }
    void Make(int u, const GraphDSetUnitView<SOHLCvItem>& items)
    {
        unit = u;
        count = items.size();
        date.resize(count);
        missingCloses.resize(count + 1);
        missingCloses[0] = 0;
        inOrder = 0;
        fill(items, 0);
        std::fill(std::begin(made), std::end(made), false);
    }
    // Items [from, count) changed, those before not: the columns and the structures made
    // from there on, at a cost of the changed items (and the structures' blocks).
    void Refresh(const GraphDSetUnitView<SOHLCvItem>& items, size_t from)
    {
        fill(items, from);
        if (from >= count)
            return;
        const size_t tail = count - from;
        if (made[kPlain]) {
            highs.resize(tail);
            lows.resize(tail);
            for (size_t i = from; i < count; ++i) {
                highs[i - from] = items[i]->high;
                lows[i - from] = items[i]->low;
            }
            extremes[kPlain].ReplaceTail(from, highs.data(), lows.data());
        }
        for (int kind = 0; kind < Extent_Count; ++kind) {
            if (!made[kind])
                continue;
            const size_t notPlain = firstNotPlain[kind] < from ? firstNotPlain[kind] : extentTail(kind, items, from);
            if ((notPlain == count) != (slot[kind] == kPlain)) {
                made[kind] = false;   // it changes structure: made whole at the next question
                continue;
            }
            firstNotPlain[kind] = notPlain;
            if (slot[kind] == kPlain)
                continue;   // brought up to date above
            if (firstNotPlain[kind] < from)
                extentTail(kind, items, from);
            extremes[kind].ReplaceTail(from, highs.data(), lows.data());
        }
    }
    const Calc_RangeExtremes& Extremes(int kind, const GraphDSetUnitView<SOHLCvItem>& items)
    {
        if (!made[kind]) {
            // Shared only when every bar takes part with its own high and low.
            firstNotPlain[kind] = extentTail(kind, items, 0);
            slot[kind] = firstNotPlain[kind] == count ? kPlain : kind;
            if (!made[slot[kind]])
                extremes[slot[kind]].Build(highs.data(), lows.data(), count);
            made[slot[kind]] = made[kind] = true;
        }
        return extremes[slot[kind]];
    }

private:
    // Dates, missing closes and order of items [from, count).
    void fill(const GraphDSetUnitView<SOHLCvItem>& items, size_t from)
    {
        firstItem = items[0];
        lastItem = items.back();
        for (size_t i = from; i < count; ++i) {
            const SOHLCvItem* item = items[i];
            date[i] = item->ownDate;
            missingCloses[i + 1] = missingCloses[i] + (Calc_Has(item->close) ? 0u : 1u);
        }
        if (inOrder >= from) {   // the order broke, if it did, no earlier than `from`
            inOrder = from;
            while (inOrder < count && GraphDSeries_IsValidDate(date[inOrder])
                   && (inOrder == 0 || !(date[inOrder] < date[inOrder - 1])))
                ++inOrder;
        }
        sorted = inOrder == count;
    }
    // The highs and lows `kind` takes from items [from, count) into highs, lows (from
    // their start); answers the first of those items not plain, count when none.
    size_t extentTail(int kind, const GraphDSetUnitView<SOHLCvItem>& items, size_t from)
    {
        highs.resize(count - from);
        lows.resize(count - from);
        size_t notPlain = count;
        for (size_t i = from; i < count; ++i) {
            double& high = highs[i - from];
            double& low = lows[i - from];
            const bool takesPart = extentOf(kind, items[i], high, low);
            if (!takesPart)
                high = low = kCalcNone;
            if (notPlain == count && !(takesPart && high == items[i]->high && low == items[i]->low))
                notPlain = i;
        }
        return notPlain;
    }
};

// A bar of a close alone (no open, high or low: a data set of closes only): the bar
// styles, which draw nothing of it otherwise, draw its close mark. A bar that lacks
// only some of them is drawn as before (or not at all).
bool closeMark(int style, const SOHLCvItem* item)
{
    switch (style) {
    case DrawStyleOHLCv_OHLC:
    case DrawStyleOHLCv_HL:
    case DrawStyleOHLCv_Candles:
    case DrawStyleOHLCv_HeikinAshi:
        return Calc_Has(item->close) && !Calc_Has(item->open) && !Calc_Has(item->high) && !Calc_Has(item->low);
    default: return false;
    }
}

// Whether a style places an item (gives it a client x), and where. The line, high-low
// bars and the percent view place every item in view; OHLC bars those with a high and
// a low; candles those with an open and a close (Heikin-Ashi: of those values); the
// bar styles also the bars they draw as close marks.
bool placedBy(int style, const SOHLCvItem* item)
{
    double high, low;
    switch (style) {
    case DrawStyleOHLCv_OHLC: return extentOf(Extent_Bars, item, high, low) || closeMark(style, item);
    case DrawStyleOHLCv_Candles: return extentOf(Extent_Candles, item, high, low) || closeMark(style, item);
    case DrawStyleOHLCv_HeikinAshi: return extentOf(Extent_HeikinAshi, item, high, low) || closeMark(style, item);
    default: return true;
    }
}

// The candle of a close mark: open, high and low at the close (a row across the
// candle's width), coded up (1) when the close is at or above `closeBefore` (or there is
// none), else down (2); never filled.
Bar closeMarkBar(double close, double closeBefore)
{
    const int trend = Calc_Has(closeBefore) ? OHLCv_TrendCode(closeBefore, close, close) : OHLCvTrend_UpUp;
    return {close, close, close, close, trend};
}

int placeX(int style, GraphAxis* axis, double date)
{
    if (style == DrawStyleOHLCv_Candles || style == DrawStyleOHLCv_HeikinAshi)
        return candleX(axis, date);
    return axis->Axis2devX(date, 0);
}

// The items a drawing considers, in order, by position: with columns (sorted dates)
// the positions are indices into the unit and the runs of one pixel column are found
// by search; otherwise the positions index a list of the items and runs are walked.
struct DrawRange
{
    GraphDSetUnitView<SOHLCvItem> unit{nullptr, 0};
    UnitColumns* columns = nullptr;           // null: walk `list`
    std::vector<SOHLCvItem*> list;
    size_t first = 0;
    size_t last = 0;

    size_t size() const { return last - first; }
    SOHLCvItem* At(size_t p) const { return columns ? unit[p] : list[p]; }

    // Calls visit(x, i, j) for every run [i, j) of positions whose items share the
    // device x xOf(date) (which never falls as the date rises). With columns each run's
    // end is searched for, starting from the length of the run before, so a run costs
    // a few look-ups however many bars it holds.
    template <class XOf, class Visit>
    void ForEachColumn(XOf&& xOf, Visit&& visit) const
    {
        if (!columns) {
            for (size_t i = first; i < last;) {
                const int x = xOf(list[i]->ownDate);
                size_t j = i + 1;
                while (j < last && xOf(list[j]->ownDate) == x)
                    ++j;
                visit(x, i, j);
                i = j;
            }
            return;
        }
        DSeries_ForEachColumnRun(columns->date.data(), first, last, xOf, visit);
    }
    // The first and the last position in [i, j) whose item passes `keep`; false when none does.
    template <class Keep>
    bool Ends(size_t i, size_t j, Keep&& keep, size_t& f, size_t& l) const
    {
        f = i;
        while (f < j && !keep(At(f)))
            ++f;
        if (f == j)
            return false;
        l = j - 1;
        while (!keep(At(l)))
            --l;
        return true;
    }
    // Highest and lowest of `kind` over positions [i, j); kCalcNone when none.
    void Extremes(int kind, size_t i, size_t j, double& high, double& low) const
    {
        if (columns) {
            const Calc_RangeExtremes& e = columns->Extremes(kind, unit);
            high = e.Max(i, j);
            low = e.Min(i, j);
            return;
        }
        high = low = kCalcNone;
        for (size_t p = i; p < j; ++p) {
            double h, l;
            if (!extentOf(kind, list[p], h, l))
                continue;
            if (Calc_Has(h))
                high = Calc_Has(high) ? std::max(high, h) : h;
            if (Calc_Has(l))
                low = Calc_Has(low) ? std::min(low, l) : l;
        }
    }
    // The close of the last item before position p that has one, among the unit's items
    // (walked: the range's); kCalcNone when none.
    double CloseBefore(size_t p) const
    {
        if (columns) {
            for (size_t q = p; q-- > 0;)
                if (Calc_Has(unit[q]->close))
                    return unit[q]->close;
            return kCalcNone;
        }
        for (size_t q = p; q-- > 0;)
            if (Calc_Has(list[q]->close))
                return list[q]->close;
        return kCalcNone;
    }
    // Missing closes among positions [i, j).
    size_t MissingCloses(size_t i, size_t j) const
    {
        if (columns)
            return columns->missingCloses[j] - columns->missingCloses[i];
        size_t n = 0;
        for (size_t p = i; p < j; ++p)
            n += Calc_Has(list[p]->close) ? 0 : 1;
        return n;
    }
};

} // namespace GraphDSeriesOHLCv_detail

GraphDSeriesOHLCv::GraphDSeriesOHLCv(const QString& tag, DrawStyleOHLCv_e style)
    : GraphDSeries(tag, 1, style, 0)
{
    m_typeName = QStringLiteral("OHLCv");
}

GraphDSeriesOHLCv::~GraphDSeriesOHLCv()
{
    // The managers outlive nothing of ours: they forget this series.
    for (ChartxMAnnnMgr* manager : std::vector<ChartxMAnnnMgr*>(m_maManagers))
        manager->SetPriceSeries(nullptr);
}

// --- settings --------------------------------------------------------------------------------------

DovraField GraphDSeriesOHLCv::CreateGridProps(GraphObject* parent, DovraField& under)
{
    if (m_ohlcvProps.IsVoid() || m_ohlcvPropsOwn) {
        m_ohlcvProps = under.DeclareItem(QStringLiteral("DSeriesOHLCv"));
        if (m_ohlcvPropsOwn) {   // a label made before binding moves its settings here
            m_ohlcvPropsOwn = false;
            DropOwnLabels();
            makeLabel();
        }
    }
    DovraField result = GraphDSeries::CreateGridProps(parent, m_ohlcvProps);
    DSeries_DeleteObsoleteStyles(m_ohlcvProps);
    return result;
}

int GraphDSeriesOHLCv::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    return GraphDSeries::UpdateGridProps(edited, flags);
}

CMFCPropertyGridProperty* GraphDSeriesOHLCv::LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group)
{
    return DSeries_LatchMAverages(wnd, group, m_movingAverages);
}

CMFCPropertyGridProperty* GraphDSeriesOHLCv::LatchWithQelpropsWnd_MAnnn(const QString& name, CQelpropertiesWnd* wnd,
                                                                       CMFCPropertyGridProperty* group)
{
    return DSeries_LatchMAnnn(name, wnd, group, m_movingAverages);
}

GraphLabelOHLC* GraphDSeriesOHLCv::SelectLabelOHLC() const
{
    if (!m_form)
        return nullptr;
    return dynamic_cast<GraphLabelOHLC*>(m_form->SelectLabel(QStringLiteral("OHLC")));
}

void GraphDSeriesOHLCv::OnAttach2Form()
{
    makeLabel();
}

void GraphDSeriesOHLCv::makeLabel()
{
    if (!m_form || SelectLabelOHLC())
        return;
    if (m_ohlcvProps.IsVoid()) {   // not bound yet: the label's settings stay with the series
        m_ohlcvProps = DovraField(QStringLiteral("DSeriesOHLCv"));
        m_ohlcvPropsOwn = true;
    }
    auto* label = new GraphLabelOHLC(this);
    label->SetLabelPriority(GraphDSeriesOHLCv_detail::kLabelPriority);
    label->CreateGridProps(this, m_ohlcvProps);
    m_form->AttachLabel(label);
    label->Release();
}

void GraphDSeriesOHLCv::EnableMovingAverage_(int period, int on)
{
    if (period <= 0 && m_form)
        m_form->EoDLabel(1, QStringLiteral("MA(*"));
    for (ChartxMAnnnMgr* manager : m_maManagers)
        if (period <= 0 || manager->SelectOverlay(unsigned(period)))
            manager->EnableMovingAverage(period, on);
}

void GraphDSeriesOHLCv::DisableMovingAverage_(int period)
{
    if (period <= 0 && m_form)
        m_form->EoDLabel(0, QStringLiteral("MA(*"));
    for (ChartxMAnnnMgr* manager : m_maManagers)
        manager->DisableMovingAverage(period);
}

int GraphDSeriesOHLCv::MAnnnEoD_(GraphLabel* label)
{
    for (ChartxMAnnnMgr* manager : m_maManagers)
        if (manager->MAnnnEoD(label))
            return 1;
    return 0;
}

void GraphDSeriesOHLCv::AttachMAnnnMgr(ChartxMAnnnMgr* manager)
{
    if (manager && std::find(m_maManagers.begin(), m_maManagers.end(), manager) == m_maManagers.end())
        m_maManagers.push_back(manager);
}

void GraphDSeriesOHLCv::DetachMAnnnMgr(ChartxMAnnnMgr* manager)
{
    m_maManagers.erase(std::remove(m_maManagers.begin(), m_maManagers.end(), manager), m_maManagers.end());
}

// --- feeding -----------------------------------------------------------------------------------------

void GraphDSeriesOHLCv::appendBar(DATE date, int unitCode, double open, double high, double low, double close,
                                  double volume, double shorts, int flags)
{
    SOHLCvItem* item = NewItem<SOHLCvItem>();
    GraphDSeriesOHLCv_detail::setBar(*item, date, unitCode, open, high, low, close, volume, shorts, flags);
    AppendItem(item);
    if (!Remaking()) {   // a replay step's remade bar: the base tells the tail (UnitChangedFrom)
        m_columnsStale = true;
        m_passesKept = 0;
    }
}

void GraphDSeriesOHLCv::AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close,
                                    double volume)
{
    if ((unit == u'D' || unit == char16_t(EPUnits_Day)) && GraphDSeries_IsWeekendOrInvalid(date))
        return;
    appendBar(date, GraphDSeries_UnitCodeOverlay(unit), open, high, low, close, volume, -DBL_MAX, 0);
}

void GraphDSeriesOHLCv::AppendOHLCvs(DATE date, char16_t unit, double open, double high, double low, double close,
                                     double volume, double shorts, int flags)
{
    if (unit == u'D' && GraphDSeries_IsWeekendOrInvalid(date))
        return;
    appendBar(date, GraphDSeries_UnitCodeOverlay(unit), open, high, low, close, volume, shorts, flags);
}

void GraphDSeriesOHLCv::AppendBars(const OHLCvsPeriod* bars, size_t count)
{
    // Into an empty series each unit's pass runs as its items are written, while each
    // record is still in the cache; the recalculation that follows finds it done.
    // The items are made first and appended in one call.
    const bool fresh = GetGraphDSet().empty();
    CalcBarsPass passes[EPUnits_Day + 1];
    std::unique_ptr<GraphDSet*[]> made(new GraphDSet*[count]);
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        const OHLCvsPeriod& b = bars[i];
        if (b.unit == u'D' && GraphDSeries_IsWeekendOrInvalid(b.date))
            continue;
        const int code = GraphDSeries_UnitCodeOverlay(b.unit);
        SOHLCvItem* item = NewItem<SOHLCvItem>();
        GraphDSeriesOHLCv_detail::setBar(*item, b.date, code, b.open, b.high, b.low, b.close, b.volume, b.shorts, b.flags);
        if (fresh && code >= EPUnits_Year && code <= EPUnits_Day)
            GraphDSeriesOHLCv_detail::storeCodes(*item, passes[code].Next(b.open, b.high, b.low, b.close));
        made[n++] = item;
    }
    AppendItems(made.get(), n);
    if (!Remaking()) {
        m_columnsStale = true;
        m_passesKept = 0;
    }
    if (!fresh)
        return;
    m_filled.stamp = ItemsStamp();
    for (int unit = EPUnits_Year; unit <= EPUnits_Day; ++unit)
        m_filled.range[unit] = passes[unit].Range();
}

bool GraphDSeriesOHLCv::FillAsCopyOf(const GraphDSeries& filled)
{
    if (typeid(*this) != typeid(GraphDSeriesOHLCv) || typeid(filled) != typeid(GraphDSeriesOHLCv) || &filled == this
        || !isEmpty())
        return false;
    const auto& source = static_cast<const GraphDSeriesOHLCv&>(filled);
    if (source.m_filled.stamp != source.ItemsStamp())
        return false;
    CopyItemsOf<SOHLCvItem>(source);
    m_columnsStale = true;
    m_passesKept = 0;
    m_filled.stamp = ItemsStamp();
    std::copy(std::begin(source.m_filled.range), std::end(source.m_filled.range), std::begin(m_filled.range));
    return true;
}

void GraphDSeriesOHLCv::AppendIntoOHLCv(GraphDSeries* target)
{
    if (!target || target == this)
        return;
    DSeries_AppendBarsInto<SOHLCvItem>(*this, *target);
    target->SetPUnits(m_unit);
    target->SetRecalcMask(GRM_DSet, 0);
}

void GraphDSeriesOHLCv::AppendIntoOHLCvs(GraphDSeries* target)
{
    if (!target || target == this)
        return;
    for (GraphDSet* base : GetGraphDSet()) {
        const auto* item = static_cast<const SOHLCvItem*>(base);
        target->AppendOHLCvs(item->ownDate, char16_t(uint8_t(item->unit)), item->open, item->high, item->low,
                             item->close, item->volume, item->shorts, item->flags);
    }
    target->SetPUnits(m_unit);
    target->SetRecalcMask(GRM_DSet, 0);
}

// --- calculation --------------------------------------------------------------------------------------

void GraphDSeriesOHLCv::RecalcDSet(unsigned mask, int force)
{
    // Nothing appended or emptied since the fill that calculated the codes.
    m_filledCurrent = m_filled.stamp == ItemsStamp();
    GraphDSeries::RecalcDSet(mask, force);
    m_filledCurrent = false;
}

CalcRange GraphDSeriesOHLCv::runPass(int unit, size_t& from, bool heikinAshiOnly)
{
    // One pass over the unit's items: codes, Heikin-Ashi values and range together,
    // each record read and written once.
    const auto items = UnitItems<SOHLCvItem>(unit);
    if (unit < EPUnits_Year || unit > EPUnits_Week) {   // days are only ever appended: nothing kept
        from = 0;
        CalcBarsPass pass;
        for (SOHLCvItem* item : items) {
            const CalcBarCodes r = pass.Next(item->open, item->high, item->low, item->close);
            if (heikinAshiOnly)
                GraphDSeriesOHLCv_detail::storeHeikinAshi(*item, r);
            else
                GraphDSeriesOHLCv_detail::storeCodes(*item, r);
        }
        return pass.Range();
    }
    std::vector<CalcBarsPass>& passes = m_passes[unit];
    const unsigned bit = 1u << unit;
    if (!(m_passesKept & bit) || passes.size() != items.size() || from > items.size())
        from = 0;
    passes.resize(items.size());
    m_passesKept |= bit;
    const auto read = [&items](size_t i) {
        const SOHLCvItem* item = items[i];
        return CalcBarPrices{item->open, item->high, item->low, item->close};
    };
    if (heikinAshiOnly)
        return Calc_BarsPassResumable(items.size(), from, passes.data(), read, [&items](size_t i, const CalcBarCodes& r) {
            GraphDSeriesOHLCv_detail::storeHeikinAshi(*items[i], r);
        });
    return Calc_BarsPassResumable(items.size(), from, passes.data(), read, [&items](size_t i, const CalcBarCodes& r) {
        GraphDSeriesOHLCv_detail::storeCodes(*items[i], r);
    });
}

void GraphDSeriesOHLCv::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    m_columnsStale = true;
    CalcRange range;
    if (m_filledCurrent && unit >= EPUnits_Year && unit <= EPUnits_Day) {
        range = m_filled.range[unit];   // the fill's pass gave what this one would
        if (unit <= EPUnits_Week)
            m_passesKept &= ~(1u << unit);   // but kept no passes
    } else {
        size_t from = 0;
        range = runPass(unit, from, false);
    }
    m_workYMin = range.min;
    m_workYMax = range.max;
    if (unit >= 0 && unit <= 5) {
        m_yMin[unit] = range.min;
        m_yMax[unit] = range.max;
    }
}

size_t GraphDSeriesOHLCv::RecalcDSetPUnitsFrom(int unit, size_t from)
{
    if (from == 0 || unit < EPUnits_Year || unit > EPUnits_Week) {
        RecalcDSetPUnits(unit);
        return 0;
    }
    ChartCtrlSinkId();
    const CalcRange range = runPass(unit, from, false);
    if (from == 0)
        m_columnsStale = true;   // else the base tells the columns the changed tail
    m_workYMin = range.min;
    m_workYMax = range.max;
    m_yMin[unit] = range.min;
    m_yMax[unit] = range.max;
    return from;
}

void GraphDSeriesOHLCv::RecalcDSetPUnits_HA(int unit)
{
    m_columnsStale = true;   // the Heikin-Ashi values change
    size_t from = 0;
    runPass(unit, from, true);
}

void GraphDSeriesOHLCv::SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    ymin = -DBL_MAX;
    ymax = -DBL_MAX;
    const auto items = UnitItems<SOHLCvItem>(m_unit);
    GraphDSeriesOHLCv_detail::UnitColumns* c = unitColumns();
    if (c && c->sorted && m_search) {
        // The bars dated xmin..xmax, and their extremes, without visiting them.
        const auto begin = c->date.begin();
        const size_t first = size_t(std::lower_bound(begin, c->date.end(), xmin) - begin);
        const size_t last = size_t(std::upper_bound(begin, c->date.end(), xmax) - begin);
        const Calc_RangeExtremes& e = c->Extremes(GraphDSeriesOHLCv_detail::Extent_Zoom, items);
        ymin = e.Min(first, last);
        if (Calc_Has(ymin))   // some bar takes part: a missing high stays missing
            ymax = e.Max(first, last);
        return;
    }
    bool first = true;
    // Every item before the first dated from xmin on is passed over below.
    const size_t start = items.WalkStart([xmin](const SOHLCvItem* item) {
        return !GraphDSeries_IsValidDate(item->ownDate) || item->ownDate < xmin;
    });
    for (size_t i = start; i < items.size(); ++i) {
        const SOHLCvItem* item = items[i];
        double high, low;
        if (!GraphDSeries_IsValidDate(item->ownDate) || item->ownDate < xmin)
            continue;
        if (item->ownDate > xmax)
            break;
        if (!GraphDSeriesOHLCv_detail::extentOf(GraphDSeriesOHLCv_detail::Extent_Zoom, item, high, low))
            continue;
        if (first) {
            ymin = low;
            ymax = high;
            first = false;
            continue;
        }
        ymin = std::min(ymin, low);
        ymax = std::max(ymax, high);
    }
}

// --- drawing ----------------------------------------------------------------------------------------------

int GraphDSeriesOHLCv::plotRight() const
{
    return m_axisX->GetOriginX() + m_axisX->GetLength() - 1;
}

bool GraphDSeriesOHLCv::aggregates(size_t count) const
{
    if (!m_aggregate || !m_form)
        return false;
    const int columns = m_form->GetClientRectGraph().Width();
    return columns > 0 && count > size_t(columns);
}

GraphDSeriesOHLCv_detail::UnitColumns* GraphDSeriesOHLCv::unitColumns()
{
    const auto items = UnitItems<SOHLCvItem>(m_unit);
    if (items.empty())
        return nullptr;
    if (!m_columns)
        m_columns = std::make_unique<GraphDSeriesOHLCv_detail::UnitColumns>();
    // Made for this unit, the items changed since only from `from` on (SIZE_MAX: none).
    const size_t from = m_columnsStale || m_columns->unit != m_unit ? 0 : UnitChangedFrom(m_unit, m_columns->stamp);
    if (from != SIZE_MAX && m_columns->MatchesBefore(m_unit, items, from)) {
        // A replay step changed the tail alone: the items keep their places.
        m_columns->Refresh(items, from);
        m_columns->stamp = UnitStamp(m_unit);
    } else if (from != SIZE_MAX || !m_columns->Matches(m_unit, items)) {
        m_columns->Make(m_unit, items);
        m_columns->stamp = UnitStamp(m_unit);
        m_columnsStale = false;
        ++m_columnsMade;
    }
    return m_columns.get();
}

bool GraphDSeriesOHLCv::viewRange(size_t& first, size_t& last)
{
    first = last = 0;
    const GraphDSeriesOHLCv_detail::UnitColumns* c = unitColumns();
    if (!c)
        return true;
    if (!c->sorted || !m_search)
        return false;
    const auto begin = c->date.begin();
    auto end = c->date.end();
    auto from = begin;
    if (m_axisX) {
        const double vmin = m_axisX->GetViewLimitMin();
        const double vmax = m_axisX->GetViewLimitMax();
        if (Calc_Has(vmin) && Calc_Has(vmax)) {
            from = std::lower_bound(begin, end, vmin);
            end = std::upper_bound(begin, end, vmax);
        }
    }
    if (m_replayOn)
        end = std::upper_bound(begin, end, m_replayDate);
    first = size_t(from - begin);
    last = std::max(first, size_t(end - begin));
    return true;
}

void GraphDSeriesOHLCv::preparePlaces()
{
    const auto items = UnitItems<SOHLCvItem>(m_unit);
    const bool known = m_places.unit == m_unit && m_places.made == m_columnsMade && !m_columnsStale
                       && m_places.last <= items.size();
    if (!known) {
        ResetClientX(INT_MIN);   // every unit, the shown one included
    } else if (m_places.written) {
        for (size_t i = m_places.first; i < m_places.last; ++i)
            items[i]->clientX = -1;
    }
    m_places = Places{};   // nothing placed yet
    m_places.unit = m_unit;
    m_places.made = m_columnsMade;
}

void GraphDSeriesOHLCv::notePlaces(const GraphDSeriesOHLCv_detail::DrawRange& range, bool written)
{
    m_places.unit = m_unit;
    m_places.made = m_columnsMade;
    m_places.style = GetDrawStyle();
    m_places.written = written;
    if (range.columns) {
        m_places.first = range.first;
        m_places.last = range.last;
    } else {   // walked: the places may lie anywhere in the unit
        m_places.first = 0;
        m_places.last = UnitItems(m_unit).size();
    }
}

void GraphDSeriesOHLCv::drawableItems(GraphDSeriesOHLCv_detail::DrawRange& range)
{
    const auto unitItems = UnitItems<SOHLCvItem>(m_unit);
    range = GraphDSeriesOHLCv_detail::DrawRange{};
    range.unit = unitItems;
    size_t first = 0, last = 0;
    const bool searched = viewRange(first, last);   // makes the columns first
    preparePlaces();
    if (searched) {
        range.columns = m_columns.get();
        range.first = first;
        range.last = last;
        return;
    }
    double vmin = -DBL_MAX;
    double vmax = -DBL_MAX;
    if (m_axisX) {
        vmin = m_axisX->GetViewLimitMin();
        vmax = m_axisX->GetViewLimitMax();
    }
    const bool limited = Calc_Has(vmin) && Calc_Has(vmax);
    range.list.reserve(unitItems.size());
    for (SOHLCvItem* item : unitItems) {
        if (!GraphDSeries_IsValidDate(item->ownDate))
            continue;
        if (limited && (item->ownDate < vmin || item->ownDate > vmax))
            continue;
        if (m_replayOn && item->ownDate > m_replayDate)
            continue;
        range.list.push_back(item);
    }
    range.last = range.list.size();
}

GraphDSet* GraphDSeriesOHLCv::Client2DSetItem(int x)
{
    const auto items = UnitItems<SOHLCvItem>(m_unit);
    if (m_places.unit != m_unit || m_places.made != m_columnsMade || m_columnsStale || !m_axisX || !m_columns
        || UnitChangedFrom(m_unit, m_columns->stamp) != SIZE_MAX || m_places.last > items.size())
        return GraphDSeries::Client2DSetItem(x);
    // Among the items the last paint considered: by their client x, or where it left the
    // places unwritten, by the places it would have written.
    const GraphDSetUnitView<GraphDSet> all = UnitItems(m_unit);
    if (m_places.written)
        return GraphDSeries_PlacedAt(all, m_places.first, m_places.last, x);
    const int style = m_places.style;
    const double* date = m_columns->date.data();
    const size_t at = Calc_PlacedAt(m_places.first, m_places.last, x, [&](size_t i) {
        return GraphDSeriesOHLCv_detail::placedBy(style, items[i]) ? GraphDSeriesOHLCv_detail::placeX(style, m_axisX, date[i])
                                                                   : -1;
    });
    return at == kCalcNoPlace ? nullptr : items[at];
}

// Aggregated, a column's points are not joined one by one: the line's strokes inside
// a column are vertical, and their union is the span between the lowest and highest
// point of the run there, so one stroke per column and run covers the same pixels (in
// the colour of the column's last stroke); the joins between columns stay as they are.
SOHLCvItem* GraphDSeriesOHLCv::drawLines(QPainter& g, GraphLabelOHLC* label)
{
    GraphDSeriesOHLCv_detail::DrawRange range;
    drawableItems(range);
    const bool aggregated = aggregates(range.size());
    const bool place = !aggregated || range.size() <= kPlaceEveryBarUpTo;
    const QPen pens[2] = {LOGPEN_ToQPen(GraphDSeriesOHLCv_detail::downPen(label)),
                          LOGPEN_ToQPen(GraphDSeriesOHLCv_detail::upPen(label))};
    int current = -1;   // pen set on the painter
    auto use = [&](bool rising) {
        if (current != int(rising)) {
            current = int(rising);
            g.setPen(pens[current]);
        }
    };
    const int half = int((m_barSize + 1) / 2);
    SOHLCvItem* last = nullptr;
    bool haveFirst = false;
    bool segment = false;
    QPoint previousPoint;
    double previousClose = -DBL_MAX;
    // The run of the line in the current column: its extent, its points, its last stroke's colour.
    int spanTop = 0, spanBottom = 0, spanPoints = 0;
    bool spanRising = true;
    auto flush = [&] {
        if (spanPoints > 1) {
            use(spanRising);
            g.drawLine(previousPoint.x(), spanTop, previousPoint.x(), spanBottom);
        }
        spanPoints = 0;
    };
    const int right = plotRight();
    auto step = [&](SOHLCvItem* item, int devX) {
        if (place)
            item->clientX = devX;
        if (devX <= right)
            last = item;
        if (!Calc_Has(item->close)) {
            flush();
            segment = false;   // a missing close breaks the line
            return;
        }
        const QPoint point(devX + half, m_axisY->Axis2devY(item->close, 0));
        const bool rising = !Calc_Has(previousClose) || item->close >= previousClose;
        if (!haveFirst) {
            m_lastBar.firstDate = item->ownDate;
            haveFirst = true;
        }
        if (aggregated && segment && point.x() == previousPoint.x()) {
            spanTop = std::min(spanTop, point.y());
            spanBottom = std::max(spanBottom, point.y());
            spanRising = rising;
            ++spanPoints;
        } else {
            flush();
            if (segment) {
                use(rising);
                g.drawLine(previousPoint, point);
            }
            spanTop = spanBottom = point.y();
            spanPoints = 1;
        }
        previousPoint = point;
        previousClose = item->close;
        segment = true;
    };
    if (!aggregated) {
        for (size_t p = range.first; p < range.last; ++p) {
            SOHLCvItem* item = range.At(p);
            step(item, m_axisX->Axis2devX(item->ownDate, 0));
        }
        notePlaces(range, true);
        return last;
    }
    // A column without breaks takes its first point as usual; the others only widen the
    // span, which reaches from the highest to the lowest close (the device y never rises
    // as the price falls) in the colour of the last one's step.
    auto devX = [&](double date) { return m_axisX->Axis2devX(date, 0); };
    range.ForEachColumn(devX, [&](int x, size_t i, size_t j) {
        if (j - i < 2 || range.MissingCloses(i, j) > 0) {
            for (size_t p = i; p < j; ++p)
                step(range.At(p), x);
            return;
        }
        step(range.At(i), x);
        double highest, lowest;
        range.Extremes(GraphDSeriesOHLCv_detail::Extent_Closes, i, j, highest, lowest);
        const int y1 = m_axisY->Axis2devY(highest, 0), y2 = m_axisY->Axis2devY(lowest, 0);
        spanTop = std::min({spanTop, y1, y2});
        spanBottom = std::max({spanBottom, y1, y2});
        SOHLCvItem* end = range.At(j - 1);
        spanRising = end->close >= range.At(j - 2)->close;
        spanPoints += int(j - i - 1);
        previousPoint = QPoint(x + half, m_axisY->Axis2devY(end->close, 0));
        previousClose = end->close;
        if (x <= right)
            last = end;
        if (place)
            for (size_t p = i + 1; p < j; ++p)
                range.At(p)->clientX = x;
    });
    flush();
    notePlaces(range, place);
    return last;
}

SOHLCvItem* GraphDSeriesOHLCv::drawOHLC(QPainter& g, GraphLabelOHLC* label, bool ticks)
{
    using namespace GraphDSeriesOHLCv_detail;
    QPen up = GDIp_Pen(0xFF000000u, 1.0);
    QPen down = up;
    if (ticks) {
        GDIp_SetPenFromLogPen(up, upPen(label));
        GDIp_SetPenFromLogPen(down, downPen(label));
        up.setJoinStyle(Qt::MiterJoin);
        down.setJoinStyle(Qt::MiterJoin);
    } else {
        up = LOGPEN_ToQPen(upPen(label));
        down = LOGPEN_ToQPen(downPen(label));
    }
    DrawRange range;
    drawableItems(range);
    const bool aggregated = aggregates(range.size());
    const bool place = !aggregated || range.size() <= kPlaceEveryBarUpTo;
    // One bar, or the aggregate of a column's bars, at x.
    auto draw = [&](int x, double open, double high, double low, double close) {
        DrawBar(g, close >= open ? up : down, m_axisY, x, open, high, low, close, ticks);
    };
    auto hasBar = [](const SOHLCvItem* item) { return Calc_Has(item->high) && Calc_Has(item->low); };
    const int style = ticks ? DrawStyleOHLCv_OHLC : DrawStyleOHLCv_HL;
    auto marked = [style](const SOHLCvItem* item) { return closeMark(style, item); };
    // Close marks at x, up when the last close is at or above the close before the first:
    // an OHLC bar's close tick, in the high-low style, which draws no ticks, a tick across
    // the bar's place; the span of a column's closes joins several.
    auto mark = [&](int x, double high, double low, double close, double closeBefore) {
        g.setPen(!Calc_Has(closeBefore) || close >= closeBefore ? up : down);
        if (high != low)
            g.drawLine(x, m_axisY->Axis2devY(high, 0), x, m_axisY->Axis2devY(low, 0));
        const int y = m_axisY->Axis2devY(close, 0);
        g.drawLine(ticks ? x : x - 2, y, x + 2, y);
    };
    SOHLCvItem* last = nullptr;
    // A column's bars as one: open of the first, close of the last, highest high, lowest
    // low of those with a high and a low (OHLC bars place only those and the close marks;
    // high-low bars all); a column of close marks only, their marks as one.
    auto devX = [&](double date) { return m_axisX->Axis2devX(date, 0); };
    const int right = plotRight();
    auto column = [&](int x, size_t i, size_t j) {
        if (place)
            for (size_t p = i; p < j; ++p)
                if (!ticks || hasBar(range.At(p)) || marked(range.At(p)))
                    range.At(p)->clientX = x;
        const bool inside = x <= right;
        if (!ticks && inside)
            last = range.At(j - 1);
        size_t f = 0, l = 0;
        if (!range.Ends(i, j, hasBar, f, l)) {
            if (!range.Ends(i, j, marked, f, l))
                return;
            if (ticks && inside)
                last = range.At(l);
            double high = range.At(f)->close, low = high;
            if (l > f)
                range.Extremes(Extent_Closes, f, l + 1, high, low);
            mark(x, high, low, range.At(l)->close, range.CloseBefore(f));
            return;
        }
        if (ticks && inside)
            last = range.At(l);
        double high = range.At(f)->high, low = range.At(f)->low;
        if (l > f)
            range.Extremes(Extent_Bars, f, l + 1, high, low);
        draw(x, range.At(f)->open, high, low, range.At(l)->close);
    };
    if (aggregated) {
        range.ForEachColumn(devX, column);
    } else {
        for (size_t p = range.first; p < range.last; ++p)
            column(devX(range.At(p)->ownDate), p, p + 1);
    }
    notePlaces(range, place);
    return last;
}

void GraphDSeriesOHLCv::DrawBar(QPainter& g, const QPen& pen, GraphAxis* axisY, int x, double open, double high,
                                double low, double close, bool ticks)
{
    g.setPen(pen);
    g.drawLine(x, axisY->Axis2devY(high, 0), x, axisY->Axis2devY(low, 0));
    if (!ticks)
        return;
    if (Calc_Has(open)) {
        const int y = axisY->Axis2devY(open, 0);
        g.drawLine(x - 2, y, x, y);
    }
    if (Calc_Has(close)) {
        const int y = axisY->Axis2devY(close, 0);
        g.drawLine(x + 2, y, x, y);
    }
}

void GraphDSeriesOHLCv::DrawCandles(QPainter& g, const GraphLabelOHLC* label, unsigned barSize, unsigned barGap,
                                    GraphAxis* axisY, const std::vector<SCandle>& candles)
{
    GraphDSeriesOHLCv_detail::CandleRun run(g, label, int(barSize), int(barGap));
    int step = INT_MAX;
    for (size_t i = 1; i < candles.size(); ++i)
        if (candles[i].x > candles[i - 1].x)
            step = std::min(step, candles[i].x - candles[i - 1].x);
    run.FitTo(step);
    for (const SCandle& c : candles)
        run.Add(c.x, {c.open, c.close, c.high, c.low, c.trend}, c.trend, axisY);
    run.Finish();
}

int GraphDSeriesOHLCv::CandleX(GraphAxis* axisX, double date)
{
    return GraphDSeriesOHLCv_detail::candleX(axisX, date);
}

void GraphDSeriesOHLCv::DrawCandle(QPainter& g, const QPen& pen, const QBrush* brush, int left, int right, int yOpen,
                                   int yClose, int yHigh, int yLow)
{
    const int c = (left + right) / 2;
    g.fillRect(GraphDSeriesOHLCv_detail::wickRect(c, yHigh, yClose), pen.color());
    g.fillRect(GraphDSeriesOHLCv_detail::wickRect(c, yLow, yOpen), pen.color());
    if (yOpen == yClose)
        g.fillRect(GraphDSeriesOHLCv_detail::rowRect(left, right, yOpen), pen.color());
    else
        GDIp_DrawRect(g, pen, left, yOpen, right, yClose, brush);
}

SOHLCvItem* GraphDSeriesOHLCv::drawCandles(QPainter& g, GraphLabelOHLC* label, bool heikinAshi)
{
    GraphDSeriesOHLCv_detail::DrawRange range;
    drawableItems(range);
    if (aggregates(range.size()))
        return drawCandlesAggregated(g, label, heikinAshi, range);
    GraphDSeriesOHLCv_detail::CandleRun run(g, label, int(m_barSize), int(m_barGap));
    SOHLCvItem* last = nullptr;
    const int style = heikinAshi ? DrawStyleOHLCv_HeikinAshi : DrawStyleOHLCv_Candles;
    const int right = plotRight();
    // The candles and their places first (no more than the plot has pixel columns): the
    // closest two places bound every candle's width.
    struct Placed
    {
        SOHLCvItem* item;
        GraphDSeriesOHLCv_detail::Bar bar;
        int x;
    };
    std::vector<Placed> placed;
    placed.reserve(range.size());
    int step = INT_MAX;
    for (size_t p = range.first; p < range.last; ++p) {
        SOHLCvItem* item = range.At(p);
        GraphDSeriesOHLCv_detail::Bar bar = GraphDSeriesOHLCv_detail::candleBar(item, heikinAshi);
        if (GraphDSeriesOHLCv_detail::closeMark(style, item))
            bar = GraphDSeriesOHLCv_detail::closeMarkBar(item->close, range.CloseBefore(p));
        else if (!Calc_Has(bar.open) || !Calc_Has(bar.close))
            continue;
        // The period axis maps a date straight to a real device x.
        const int x = GraphDSeriesOHLCv_detail::candleX(m_axisX, item->ownDate);
        if (!placed.empty() && x > placed.back().x)
            step = std::min(step, x - placed.back().x);
        placed.push_back({item, bar, x});
    }
    run.FitTo(step);
    for (const Placed& c : placed) {
        SOHLCvItem* item = c.item;
        const GraphDSeriesOHLCv_detail::Bar& bar = c.bar;
        const int x = c.x;
        run.Add(x, bar, bar.trend, m_axisY);
        item->clientX = x;
        if (x <= right)
            last = item;
    }
    run.Finish();
    notePlaces(range, true);
    return last;
}

SOHLCvItem* GraphDSeriesOHLCv::drawCandlesAggregated(QPainter& g, GraphLabelOHLC* label, bool heikinAshi,
                                                     const GraphDSeriesOHLCv_detail::DrawRange& range)
{
    using namespace GraphDSeriesOHLCv_detail;
    CandleRun run(g, label, int(m_barSize), int(m_barGap));
    const bool place = range.size() <= kPlaceEveryBarUpTo;
    const int kind = heikinAshi ? Extent_HeikinAshi : Extent_Candles;
    const int style = heikinAshi ? DrawStyleOHLCv_HeikinAshi : DrawStyleOHLCv_Candles;
    auto drawn = [&](const SOHLCvItem* item) {
        const Bar bar = candleBar(item, heikinAshi);
        return Calc_Has(bar.open) && Calc_Has(bar.close);
    };
    auto marked = [style](const SOHLCvItem* item) { return closeMark(style, item); };
    SOHLCvItem* last = nullptr;
    double closeBefore = -DBL_MAX;   // close of the column drawn before
    // A column's candles as one: the first one's open and code, the last one's close,
    // the highest high and lowest low of the candles drawn there. A column of close
    // marks only: the candle of their closes (the first's and the last's, their span),
    // coded against the close before them.
    const int right = plotRight();
    range.ForEachColumn([&](double date) { return candleX(m_axisX, date); }, [&](int x, size_t i, size_t j) {
        size_t f = 0, l = 0;
        if (!range.Ends(i, j, drawn, f, l)) {
            if (!range.Ends(i, j, marked, f, l))
                return;
            if (place)
                for (size_t p = f; p <= l; ++p)
                    if (marked(range.At(p)))
                        range.At(p)->clientX = x;
            if (x <= right)
                last = range.At(l);
            const double before = range.CloseBefore(f);
            Bar column = closeMarkBar(range.At(f)->close, before);
            column.close = range.At(l)->close;
            if (l > f)
                range.Extremes(Extent_Closes, f, l + 1, column.high, column.low);
            const int trend = Calc_Has(before) ? OHLCv_TrendCode(before, column.open, column.close) : OHLCvTrend_UpUp;
            run.Add(x, column, trend, m_axisY);
            closeBefore = column.close;
            return;
        }
        if (place)
            for (size_t p = f; p <= l; ++p)
                if (drawn(range.At(p)))
                    range.At(p)->clientX = x;
        if (x <= right)
            last = range.At(l);
        Bar column = candleBar(range.At(f), heikinAshi);
        int trend = column.trend;
        if (l > f) {
            // An aggregate is coded against the close before it (the first column, which
            // has none, takes the first bar's side of it).
            range.Extremes(kind, f, l + 1, column.high, column.low);
            column.close = candleBar(range.At(l), heikinAshi).close;
            const bool up = Calc_Has(closeBefore) ? column.close >= closeBefore : (column.trend & 1) != 0;
            const bool upBody = column.close >= column.open;
            trend = up ? (upBody ? OHLCvTrend_UpUp : OHLCvTrend_UpDown) : (upBody ? OHLCvTrend_DownUp : OHLCvTrend_DownDown);
        }
        run.Add(x, column, trend, m_axisY);
        closeBefore = column.close;
    });
    run.Finish();
    notePlaces(range, place);
    return last;
}

SOHLCvItem* GraphDSeriesOHLCv::placeOnly()
{
    GraphDSeriesOHLCv_detail::DrawRange range;
    drawableItems(range);
    SOHLCvItem* last = nullptr;
    const int right = plotRight();
    for (size_t p = range.first; p < range.last; ++p) {
        SOHLCvItem* item = range.At(p);
        item->clientX = m_axisX->Axis2devX(item->ownDate, 0);
        if (item->clientX <= right)
            last = item;
    }
    notePlaces(range, true);
    return last;
}

void GraphDSeriesOHLCv::DoDraw(QPainter& g)
{
    GraphDSeries::DoDraw(g);
    GraphLabelOHLC* label = SelectLabelOHLC();
    if (!label)
        return;
    label->ClearState();
    label->LatchDrawStyle();

    m_lastBar = SOHLCvLastBar{};
    SOHLCvItem* last = nullptr;
    const int style = GetDrawStyle();
    if (m_axisX && m_axisY) {
        g.save();
        switch (style) {
        case DrawStyleOHLCv_Lines: last = drawLines(g, label); break;
        case DrawStyleOHLCv_OHLC: last = drawOHLC(g, label, true); break;
        case DrawStyleOHLCv_HL: last = drawOHLC(g, label, false); break;
        case DrawStyleOHLCv_Candles: last = drawCandles(g, label, false); break;
        case DrawStyleOHLCv_HeikinAshi: last = drawCandles(g, label, true); break;
        case DrawStyleOHLCv_Percent: last = placeOnly(); break;
        default:
            preparePlaces();   // nothing placed
            break;
        }
        g.restore();
    }
    if (last) {
        // A Heikin-Ashi close mark has no Heikin-Ashi close: its own close.
        const double legend =
            style == DrawStyleOHLCv_HeikinAshi && Calc_Has(last->haClose) ? last->haClose : last->close;
        if (Calc_Has(legend))
            GraphDSeriesOHLCv_detail::setLegendValue(label, legend);
        m_lastBar.open = last->open;
        m_lastBar.close = last->close;
        m_lastBar.high = last->high;
        m_lastBar.low = last->low;
        m_lastBar.volume = last->volume;
        m_lastBar.date = last->ownDate;
    } else {
        m_lastBar = SOHLCvLastBar{};
    }
    // The notice is delivered later, when this series may be gone or have drawn again:
    // the record travels as a field, of which the framework keeps its own copy.
    if (m_sinkId && VantroSinkIsValid(m_sinkId)) {
        const DovraField record(QStringLiteral("OHLCv"),
                                DovraData(&m_lastBar, qsizetype(sizeof m_lastBar), DovraType_Blob));
        PostVantroSink(m_sinkId, SNK_ChartNotn, nullptr, &record, WPARAM(this), 0);
    }
}

QPoint GraphDSeriesOHLCv::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    const QPoint point = GraphDSeries::DoDrawLegend(g, at, size);
    auto* item = static_cast<SOHLCvItem*>(Client2DSetItem(point.x()));
    if (!item)
        return point;
    auto value = [](const char* prefix, double v, const char* format) {
        return Calc_Has(v) ? CString_Printf(format, v) : QString::fromLatin1(prefix);
    };
    const QStringList lines = {
        DATE_Format(Normalised2DATE(item->ownDate), QStringLiteral("X: %d %b %Y")),
        value("H:", item->high, "H: %.2f"),
        value("O:", item->open, "O: %.2f"),
        value("C:", item->close, "C: %.2f"),
        value("L:", item->low, "L: %.2f"),
        value("V:", item->volume, "V: %.0f"),
        DSeries_ReadoutHeight("Y: %.2f", Client2valueY(point.y())),
    };
    return DSeries_DrawReadout(*this, g, point, lines);
}

int GraphDSeriesOHLCv::SetDrawStyle(int style)
{
    GraphDSeries::SetDrawStyle(style);
    if (GraphLabelOHLC* label = SelectLabelOHLC())
        label->LatchDrawStyle();
    return style;
}

// --- values for scripts -------------------------------------------------------------------------------------

double GraphDSeriesOHLCv::GetValue_d(const QString& name, int unit, int offset)
{
    const auto* item = static_cast<const SOHLCvItem*>(CA_SelectDSet(unit, offset));
    if (!item)
        return -DBL_MAX;
    // Scripts ask per bar: a name of another length is passed over without the folding
    // compare (case folding keeps the length).
    auto is = [&name](const char* key) {
        const QLatin1String k(key);
        return name.size() == k.size() && name.compare(k, Qt::CaseInsensitive) == 0;
    };
    if (is("Open"))
        return item->open;
    if (is("High"))
        return item->high;
    if (is("Low"))
        return item->low;
    if (is("Close"))
        return item->close;
    if (is("Volume"))
        return item->volume;
    return -DBL_MAX;
}

int GraphDSeriesOHLCv::GetParam_i(const QString&)
{
    return (m_form && m_form->SelectLabel(QStringLiteral("OHLCv"))) ? INT_MIN : 0;
}

double GraphDSeriesOHLCv::GetLastValue(const QString& code)
{
    if (GetGraphDSet().empty())
        return -DBL_MAX;
    const auto* item = static_cast<const SOHLCvItem*>(GetGraphDSet().back());
    if (code == QLatin1String("Close"))
        return item->close;
    if (code == QLatin1String("Date"))
        return item->ownDate;
    return -DBL_MAX;
}

double GraphDSeriesOHLCv::MapDate2value(double date, const QString& code)
{
    const auto* item = static_cast<const SOHLCvItem*>(Date2DSetItem(date));
    if (!item)
        return -DBL_MAX;
    const QChar c = code.isEmpty() ? QChar(u'C') : code.front();
    switch (c.unicode()) {
    case u'C': return item->close;
    case u'D': return item->ownDate;
    case u'H': return item->high;
    case u'L': return item->low;
    case u'O': return item->open;
    case u'V': return item->volume;
    default: return 0.0;
    }
}
