#include "DSeries/GraphDSeriesOHLCv.h"
#include "DSeries/GraphDSeriesxMAnnn.h"
#include "DSeries/DSeriesShared.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiDC.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "Labels/GraphLabelOHLC.h"
#include "DSeries/ReadoutBox.h"
#include "Vantrohub.h"

#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <typeinfo>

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
            g.setPen(Qt::NoPen);
            g.setBrush(pens[pen].color());
            if (!strokes.empty())
                g.drawRects(strokes.data(), int(strokes.size()));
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
    const QPaintEngine* engine = g.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !g.device() || g.device()->devicePixelRatio() != 1.0)
        return false;
    if ((g.renderHints() & QPainter::Antialiasing) || g.opacity() != 1.0
        || g.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform t = g.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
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

// The prices of one unit as columns for the kernels, and the kernels' output. One
// set per thread, kept between calculations so that its arrays are not made again.
struct Columns
{
    std::vector<double> open, high, low, close, haOpen, haHigh, haLow, haClose;
    std::vector<int> trend, body, haTrend, haBody;
    const GraphDSeriesOHLCv* owner = nullptr;   // whose unit is gathered, and which
    int unit = INT_MIN;
    CalcBars Bars() const { return {open.data(), high.data(), low.data(), close.data(), open.size()}; }
    bool Holds(const GraphDSeriesOHLCv* series, int u) const { return owner == series && unit == u; }
    void Forget() { owner = nullptr; unit = INT_MIN; }
};

Columns& columns()
{
    thread_local Columns c;
    return c;
}

// The prices a candle is drawn from (plain or Heikin-Ashi) and its trend code.
struct Bar
{
    double open, close, high, low;
    int trend;
    // Takes in the next bar of the same column: highest high, lowest low, last close.
    void Merge(const Bar& next)
    {
        if (Calc_Has(next.high))
            high = Calc_Has(high) ? std::max(high, next.high) : next.high;
        if (Calc_Has(next.low))
            low = Calc_Has(low) ? std::min(low, next.low) : next.low;
        close = next.close;
    }
};

Bar candleBar(const SOHLCvItem* item, bool heikinAshi)
{
    if (heikinAshi)
        return {item->haOpen, item->haClose, item->haHigh, item->haLow, item->haTrend};
    return {item->open, item->close, item->high, item->low, item->trend};
}

// The device x of a candle: the real x of its date, plus 0.05, rounded up.
int candleX(GraphAxis* axis, double date)
{
    return int(std::ceil(axis->Axis2devX_d(date, 0) + 0.05));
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
    item->date = date;
    item->ownDate = date;
    item->unit = static_cast<signed char>(unitCode);
    item->open = open;
    item->high = high;
    item->low = low;
    item->close = close;
    item->volume = volume;
    item->shorts = shorts;
    item->flags = flags;
    item->valueY = close;
    AppendItem(item);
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

void GraphDSeriesOHLCv::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    // Both passes run over the unit's prices gathered once.
    gatherUnit(unit);
    GraphDSeriesOHLCv_detail::Columns& c = GraphDSeriesOHLCv_detail::columns();
    const CalcBars bars = c.Bars();
    const CalcRange range = Calc_PriceRange(bars);
    Calc_TrendCodes(bars, c.trend.data());
    Calc_BodyCodes(bars, c.body.data());
    const auto items = UnitItems<SOHLCvItem>(unit);
    for (size_t i = 0; i < items.size(); ++i) {
        SOHLCvItem* item = items[i];
        item->trend = c.trend[i];
        item->body = c.body[i];
    }
    m_workYMin = range.min;
    m_workYMax = range.max;
    if (unit >= 0 && unit <= 5) {
        m_yMin[unit] = range.min;
        m_yMax[unit] = range.max;
    }
    RecalcDSetPUnits_HA(unit);
    c.Forget();
}

void GraphDSeriesOHLCv::gatherUnit(int unit)
{
    const auto items = UnitItems<SOHLCvItem>(unit);
    const size_t n = items.size();
    GraphDSeriesOHLCv_detail::Columns& c = GraphDSeriesOHLCv_detail::columns();
    for (auto* column : {&c.open, &c.high, &c.low, &c.close, &c.haOpen, &c.haHigh, &c.haLow, &c.haClose})
        column->resize(n);
    for (auto* column : {&c.trend, &c.body, &c.haTrend, &c.haBody})
        column->resize(n);
    for (size_t i = 0; i < n; ++i) {
        const SOHLCvItem* item = items[i];
        c.open[i] = item->open;
        c.high[i] = item->high;
        c.low[i] = item->low;
        c.close[i] = item->close;
    }
    c.owner = this;
    c.unit = unit;
}

void GraphDSeriesOHLCv::RecalcDSetPUnits_HA(int unit)
{
    // Called alone, it gathers the prices itself; from RecalcDSetPUnits they are ready.
    GraphDSeriesOHLCv_detail::Columns& c = GraphDSeriesOHLCv_detail::columns();
    const bool gathered = c.Holds(this, unit);
    if (!gathered)
        gatherUnit(unit);
    Calc_HeikinAshi(c.Bars(), {c.haOpen.data(), c.haHigh.data(), c.haLow.data(), c.haClose.data(), c.haTrend.data(),
                               c.haBody.data()});
    const auto items = UnitItems<SOHLCvItem>(unit);
    for (size_t i = 0; i < items.size(); ++i) {
        SOHLCvItem* item = items[i];
        item->haOpen = c.haOpen[i];
        item->haHigh = c.haHigh[i];
        item->haLow = c.haLow[i];
        item->haClose = c.haClose[i];
        item->haTrend = c.haTrend[i];
        item->haBody = c.haBody[i];
    }
    if (!gathered)
        c.Forget();
}

void GraphDSeriesOHLCv::SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    ymin = -DBL_MAX;
    ymax = -DBL_MAX;
    bool first = true;
    for (const SOHLCvItem* item : UnitItems<SOHLCvItem>(m_unit)) {
        if (!(item->ownDate > 0.0) || !Calc_Has(item->low) || item->ownDate < xmin)
            continue;
        if (item->ownDate > xmax)
            break;
        if (first) {
            ymin = item->low;
            ymax = item->high;
            first = false;
            continue;
        }
        ymin = std::min(ymin, item->low);
        ymax = std::max(ymax, item->high);
    }
}

// --- drawing ----------------------------------------------------------------------------------------------

bool GraphDSeriesOHLCv::aggregates(size_t count) const
{
    if (!m_aggregate || !m_form)
        return false;
    const int columns = m_form->GetClientRectGraph().Width();
    return columns > 0 && count > size_t(columns);
}

std::vector<SOHLCvItem*> GraphDSeriesOHLCv::drawableItems()
{
    const auto unitItems = UnitItems<SOHLCvItem>(m_unit);
    std::vector<SOHLCvItem*> out;
    out.reserve(unitItems.size());
    double vmin = -DBL_MAX;
    double vmax = -DBL_MAX;
    if (m_axisX) {
        vmin = m_axisX->GetViewLimitMin();
        vmax = m_axisX->GetViewLimitMax();
    }
    const bool limited = Calc_Has(vmin) && Calc_Has(vmax);
    ResetClientX(m_unit);
    for (SOHLCvItem* item : unitItems) {
        item->clientX = -1;
        if (!GraphDSeries_IsValidDate(item->ownDate))
            continue;
        if (limited && (item->ownDate < vmin || item->ownDate > vmax))
            continue;
        if (m_replayOn && item->ownDate > m_replayDate)
            continue;
        out.push_back(item);
    }
    return out;
}

// Aggregated, a column's points are not joined one by one: the line's strokes inside
// a column are vertical, and their union is the span between the lowest and highest
// point of the run there, so one stroke per column and run covers the same pixels (in
// the colour of the column's last stroke); the joins between columns stay as they are.
SOHLCvItem* GraphDSeriesOHLCv::drawLines(QPainter& g, GraphLabelOHLC* label)
{
    const std::vector<SOHLCvItem*> items = drawableItems();
    const bool aggregated = aggregates(items.size());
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
    for (SOHLCvItem* item : items) {
        const int devX = m_axisX->Axis2devX(item->ownDate, 0);
        item->clientX = devX;
        last = item;
        if (!Calc_Has(item->close)) {
            flush();
            segment = false;   // a missing close breaks the line
            continue;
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
    }
    flush();
    return last;
}

SOHLCvItem* GraphDSeriesOHLCv::drawOHLC(QPainter& g, GraphLabelOHLC* label, bool ticks)
{
    QPen up = GDIp_Pen(0xFF000000u, 1.0);
    QPen down = up;
    if (ticks) {
        GDIp_SetPenFromLogPen(up, GraphDSeriesOHLCv_detail::upPen(label));
        GDIp_SetPenFromLogPen(down, GraphDSeriesOHLCv_detail::downPen(label));
        up.setJoinStyle(Qt::MiterJoin);
        down.setJoinStyle(Qt::MiterJoin);
    } else {
        up = LOGPEN_ToQPen(GraphDSeriesOHLCv_detail::upPen(label));
        down = LOGPEN_ToQPen(GraphDSeriesOHLCv_detail::downPen(label));
    }
    const std::vector<SOHLCvItem*> items = drawableItems();
    const bool aggregated = aggregates(items.size());
    // One bar, or the aggregate of a column's bars, at x.
    auto draw = [&](int x, double open, double high, double low, double close) {
        DrawBar(g, close >= open ? up : down, m_axisY, x, open, high, low, close, ticks);
    };
    // The column being gathered (aggregated drawing only).
    int columnX = INT_MIN;
    bool column = false;
    double open = 0, high = 0, low = 0, close = 0;
    SOHLCvItem* last = nullptr;
    for (SOHLCvItem* item : items) {
        const bool hl = Calc_Has(item->high) && Calc_Has(item->low);
        const int x = m_axisX->Axis2devX(item->ownDate, 0);
        if (ticks && !hl)
            continue;   // OHLC: only bars that are drawn count
        item->clientX = x;
        last = item;
        if (!hl)
            continue;
        if (!aggregated) {
            draw(x, item->open, item->high, item->low, item->close);
            continue;
        }
        if (column && x == columnX) {
            high = std::max(high, item->high);
            low = std::min(low, item->low);
            close = item->close;
            continue;
        }
        if (column)
            draw(columnX, open, high, low, close);
        column = true;
        columnX = x;
        open = item->open;
        high = item->high;
        low = item->low;
        close = item->close;
    }
    if (column)
        draw(columnX, open, high, low, close);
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
    const std::vector<SOHLCvItem*> items = drawableItems();
    if (aggregates(items.size()))
        return drawCandlesAggregated(g, label, heikinAshi, items);
    GraphDSeriesOHLCv_detail::CandleRun run(g, label, int(m_barSize), int(m_barGap));
    SOHLCvItem* last = nullptr;
    for (SOHLCvItem* item : items) {
        const GraphDSeriesOHLCv_detail::Bar bar = GraphDSeriesOHLCv_detail::candleBar(item, heikinAshi);
        if (!Calc_Has(bar.open) || !Calc_Has(bar.close))
            continue;
        // The period axis maps a date straight to a real device x.
        const int x = GraphDSeriesOHLCv_detail::candleX(m_axisX, item->ownDate);
        run.Add(x, bar, bar.trend, m_axisY);
        item->clientX = x;
        last = item;
    }
    run.Finish();
    return last;
}

SOHLCvItem* GraphDSeriesOHLCv::drawCandlesAggregated(QPainter& g, GraphLabelOHLC* label, bool heikinAshi,
                                                     const std::vector<SOHLCvItem*>& items)
{
    using namespace GraphDSeriesOHLCv_detail;
    CandleRun run(g, label, int(m_barSize), int(m_barGap));
    SOHLCvItem* last = nullptr;
    Bar column;               // the bars of the current column so far
    int columnX = INT_MIN;
    int columnBars = 0;
    double closeBefore = -DBL_MAX;   // close of the column drawn before
    auto flush = [&] {
        if (columnBars == 0)
            return;
        // One bar keeps its own code; an aggregate is coded against the close before it
        // (the first column, which has none, takes the first bar's side of it).
        int trend = column.trend;
        if (columnBars > 1) {
            const bool up = Calc_Has(closeBefore) ? column.close >= closeBefore : (column.trend & 1) != 0;
            const bool upBody = column.close >= column.open;
            trend = up ? (upBody ? OHLCvTrend_UpUp : OHLCvTrend_UpDown)
                       : (upBody ? OHLCvTrend_DownUp : OHLCvTrend_DownDown);
        }
        run.Add(columnX, column, trend, m_axisY);
        closeBefore = column.close;
    };
    for (SOHLCvItem* item : items) {
        const Bar bar = candleBar(item, heikinAshi);
        if (!Calc_Has(bar.open) || !Calc_Has(bar.close))
            continue;
        const int x = candleX(m_axisX, item->ownDate);
        item->clientX = x;
        last = item;
        if (x == columnX && columnBars > 0) {
            column.Merge(bar);
            ++columnBars;
            continue;
        }
        flush();
        column = bar;
        columnX = x;
        columnBars = 1;
    }
    flush();
    run.Finish();
    return last;
}

SOHLCvItem* GraphDSeriesOHLCv::placeOnly()
{
    SOHLCvItem* last = nullptr;
    for (SOHLCvItem* item : drawableItems()) {
        item->clientX = m_axisX->Axis2devX(item->ownDate, 0);
        last = item;
    }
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
            for (GraphDSet* item : GetGraphDSet())
                item->clientX = -1;
            break;
        }
        g.restore();
    }
    if (last) {
        const double legend = style == DrawStyleOHLCv_HeikinAshi ? last->haClose : last->close;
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
        return Calc_Has(v) ? QString::asprintf(format, v) : QString::fromLatin1(prefix);
    };
    const QStringList lines = {
        DATE_Format(Normalised2DATE(item->ownDate), QStringLiteral("X: %d %b %Y")),
        value("H:", item->high, "H: %.2f"),
        value("O:", item->open, "O: %.2f"),
        value("C:", item->close, "C: %.2f"),
        value("L:", item->low, "L: %.2f"),
        value("V:", item->volume, "V: %.0f"),
        QString::asprintf("Y: %.2f", Client2valueY(point.y())),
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
    auto is = [&name](const char* key) { return name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0; };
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
