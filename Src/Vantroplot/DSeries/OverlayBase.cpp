/*
 * Carries the overlays' bars from feeding to screen. Appended bars become items plus input
 * columns; a recalculation brings the unit's columns into step, empties the results and lets the
 * subclass's compute fill them. Drawing looks up the main label, then runs the subclass's
 * drawOverlay, which can place the items with points and hand the result to drawLine and drawBand.
 * Read-outs, GetValue_d and the visible Y range read the same result columns through Field, by an
 * item's unit and index. Column pointers must be taken after the columns are prepared, since
 * sizing them can move their storage.
 */
#include "DSeries/OverlayBase.h"

#include "CQelpropertiesWnd.h"
#include "DSeries/DSeriesShared.h"
#include "DSeries/IndicatorFamily.h"
#include "DSeries/ReadoutBox.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "DovraPrintf.h"

#include <QPainter>
#include <QPolygon>
#include <QVector>
#include <algorithm>
#include <climits>
#include <cmath>

namespace OverlayBase_detail {

// The area between two edges as one span per pixel column (top to bottom, both
// included), the edges interpolated between their points: the fill of a band piece
// drawn as one batch of column rectangles, which covers the pixels of the polygon
// between the edges (alternate fill, so a crossing fills both sides) at a fraction of
// the cost of rasterising a polygon of thousands of edges.
class ColumnSpans
{
public:
    // The edges' next points at column x.
    void add(int x, int upper, int lower)
    {
        // Fills the columns skipped since the previous point. From column 10 (upper 100, lower
        // 120) to column 13 (upper 106, lower 120), columns 11 and 12 get upper 102 and 104 with
        // lower 120. The first point of a piece, or a second one in the same column, has nothing
        // to interpolate.
        if (m_have && x > m_x) {
            const double dx = double(x - m_x);
            for (int c = m_x + 1; c < x; ++c) {
                const double t = double(c - m_x) / dx;
                span(c, int(std::lround(m_u + t * (upper - m_u))), int(std::lround(m_l + t * (lower - m_l))));
            }
        }
        span(x, upper, lower);
        m_have = true;
        m_x = x;
        m_u = upper;
        m_l = lower;
    }
    // Counts the column still being collected too, which is not in m_rects yet.
    int size() const { return int(m_rects.size()) + (m_open ? 1 : 0); }
    // Closes the collected column and returns the list itself, not a copy, so it must be used
    // before clear() empties it.
    const QVector<QRect>& finish()
    {
        if (m_open)
            m_rects.append(QRect(QPoint(m_cx, m_top), QPoint(m_cx, m_bottom)));
        m_open = false;
        return m_rects;
    }
    // Forgetting the last point (m_have) matters as much as emptying the list: otherwise the next
    // piece would be joined to this one by interpolated columns.
    void clear()
    {
        m_rects.clear();
        m_open = m_have = false;
    }

private:
    // The edges may arrive crossed, so they are ordered here. A further span in the same column
    // widens it: 100..120 followed by 90..110 gives 90..120.
    void span(int x, int a, int b)
    {
        const int top = std::min(a, b), bottom = std::max(a, b);
        // Just the newest column is compared, so points must come with x never going back; a
        // return to an older column would add a second rectangle over it.
        if (m_open && x == m_cx) {
            m_top = std::min(m_top, top);
            m_bottom = std::max(m_bottom, bottom);
            return;
        }
        if (m_open)
            m_rects.append(QRect(QPoint(m_cx, m_top), QPoint(m_cx, m_bottom)));
        m_open = true;
        m_cx = x;
        m_top = top;
        m_bottom = bottom;
    }

    // Finished columns, one rectangle each.
    QVector<QRect> m_rects;
    bool m_open = false, m_have = false;
    // The column being collected: its x and the extremes reached so far.
    int m_cx = 0, m_top = 0, m_bottom = 0;
    // The last point added, from which the next is interpolated. It is kept apart from the
    // extremes above because a column may reach further than where its edges leave it.
    int m_x = 0, m_u = 0, m_l = 0;
};

}   // namespace OverlayBase_detail

// The pen of a record: a line drawn at the record's width in device pixels (cosmetic,
// which also dashes a long dotted line in a fraction of the time of a stroked path).
QPen overlayPen(const LOGPEN& record)
{
    QPen pen;
    GDIp_SetPenFromLogPen(pen, record);
    pen.setCosmetic(true);
    // A record width of 0 also ends up here as one device pixel.
    if (pen.widthF() < 1.0)
        pen.setWidthF(1.0);
    return pen;
}

using OverlayBase_detail::ColumnSpans;

// --- OverlayColumns -------------------------------------------------------------------------

OverlayColumns::OverlayColumns(size_t fields) : m_fields(fields)
{
    // Slot 0, where index() sends unit codes outside 1..5, is sized as well, so looking up a field
    // there stays within bounds.
    for (auto& unit : m_out)
        unit.resize(fields);
}

// Results survive an append when they reach exactly up to the new item: with 100 results, item 100
// keeps them and the next Prepare adds one empty place. If item 101 then follows without a
// Prepare, 100 no longer matches 101 and the unit's results are dropped. The first item of a new
// fill drops them whatever their length.
void OverlayColumns::Appended(const GraphDSet& item, const SIndicatorBar& bar)
{
    m_inputs.Append(item, {bar.high, bar.low, bar.close});
    const size_t u = index(item.unit);
    if (u && (item.unitIndex == 0 || m_out[u].empty() || m_out[u][0].size() != size_t(item.unitIndex)))
        for (std::vector<double>& f : m_out[u])
            f.clear();
}

// Refreshes the input pointers that High, Low and Close hand out, so those are to be read after
// this call and not kept across later appends.
size_t OverlayColumns::Prepare(int unit, const GraphDSetUnitView<OverlayItemBase>& items)
{
    const size_t u = index(unit);
    if (!u)
        return 0;
    m_in[u] = m_inputs.Inputs(unit, items, [](const OverlayItemBase* item, std::array<double, 3>& row) {
        row = {item->high, item->low, item->close};
    });
    // The fill value goes to added places alone; results already there stay, which is why a
    // recalculation also calls ClearOut.
    for (std::vector<double>& f : m_out[u])
        f.resize(items.size(), kCalcNone);
    return items.size();
}

// Empties the values but keeps the length, so the columns stay in step with the items.
void OverlayColumns::ClearOut(int unit)
{
    for (std::vector<double>& f : m_out[index(unit)])
        std::fill(f.begin(), f.end(), kCalcNone);
}

// An item appended since the last Prepare lies past the column's end and answers none instead of
// reading outside it.
double OverlayColumns::Value(const GraphDSet* item, size_t field) const
{
    if (!item || field >= m_fields || item->unitIndex < 0)
        return kCalcNone;
    const size_t u = index(item->unit);
    if (!u)
        return kCalcNone;
    const std::vector<double>& f = m_out[u][field];
    return size_t(item->unitIndex) < f.size() ? f[size_t(item->unitIndex)] : kCalcNone;
}

// --- GraphDSeriesOverlay ------------------------------------------------------------------------

GraphDSeriesOverlay::GraphDSeriesOverlay(const QString& tag, int calcType, int drawStyle, size_t fields)
    : GraphDSeries(tag, calcType, drawStyle, 0), m_columns(fields)
{
}

DovraField GraphDSeriesOverlay::CreateGridProps(GraphObject* parent, DovraField& under)
{
    const SOverlayTraits& t = traits();
    // The class item is bound once; later calls keep it and skip the search for older names. The
    // loop stops renaming as soon as the current name exists, so one older item at most takes it
    // over, and an item found under a different name than the one asked for is left alone.
    if (!m_item && under) {
        const QString name = QString::fromLatin1(t.classItem);
        for (const char* older : t.olderItems)
            if (!under.Exists(name))
                if (DovraField old = under.SelectItem(QString::fromLatin1(older)))
                    if (old.GetName().compare(QString::fromLatin1(older), Qt::CaseInsensitive) == 0)
                        old.r_name().c_name(name, 0);
        m_item = under.DeclareItem(name);
    }
    // The base is bound under the class item, not under the caller's node, so m_item has to be
    // settled first.
    DovraField result = GraphDSeries::CreateGridProps(parent, m_item);
    if (DovraField links = CreateGridProps_OHLCvRefURLs(parent ? parent : this, QString::fromLatin1(t.refWord))) {
        // Our own constants: a stored address is kept, and only opened by the links'
        // opener (http and https only).
        DovraField wiki = links.DeclareItem(QString::fromLatin1(t.wikiKey));
        if (wiki.r_data().c_wstr().isEmpty())
            wiki.r_data() = DovraData(QString::fromLatin1(t.wikiDefault));
        if (t.videoDefault) {
            DovraField video = links.DeclareItem(QStringLiteral("UTube1"));
            if (video.r_data().c_wstr().isEmpty())
                video.r_data() = DovraData(QString::fromLatin1(t.videoDefault));
        }
    }
    // Labels need both the pane and the class item. A series that joined its pane before being
    // bound could not make them then, so they are made now.
    if (m_form)
        makeLabels();
    return result;
}

int GraphDSeriesOverlay::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    return GraphDSeries::UpdateGridProps(edited, flags);
}

int GraphDSeriesOverlay::ObjectEoD(int on)
{
    for (GraphLabel* label : OwnLabels())
        label->ObjectEoD(on);
    return GraphDSeries::ObjectEoD(on);
}

CMFCPropertyGridProperty* GraphDSeriesOverlay::LatchWithQelpropsWnd(CQelpropertiesWnd* wnd,
                                                                    CMFCPropertyGridProperty* group)
{
    const SOverlayTraits& t = traits();
    const QString word = QString::fromLatin1(t.pageWord);
    // Without a window the work goes to the shared template page too, because the headings below
    // call the window directly.
    if (!t.pageTitle || !wnd)
        return DSeries_LatchTemplatePage(wnd, group, m_item, word, QString::fromLatin1(t.pagePeriodKey),
                                         QString::fromLatin1(t.pagePenKey));
    // A first heading of its own; the class item holds none of the page's keys, so the
    // page is its three headings.
    CMFCPropertyGridProperty* first =
        wnd->AddGroup_HEADING(group, QString::fromLatin1(t.pageTitle), QString::fromLatin1(t.pageDescription));
    wnd->AddGroup_HEADING(group, QStringLiteral("%1 Signals").arg(word),
                          QStringLiteral("%1 data series buy and sell signals").arg(word));
    wnd->AddGroup_HEADING(group, QStringLiteral("%1 Smoothing").arg(word), QStringLiteral("%1 display smoothing").arg(word));
    return first;
}

// A label with the right tag but of another class gives null, because of the cast.
GraphLabelIndicator* GraphDSeriesOverlay::SelectLabel(const QString& tag) const
{
    if (!m_form)
        return nullptr;
    const QString t = tag.isEmpty() ? QString::fromLatin1(traits().label().name) : tag;
    return dynamic_cast<GraphLabelIndicator*>(m_form->SelectLabel(t, this));
}

// Looks before it makes, so the repeated calls from binding, attaching and a change of calc type
// do not pile up labels.
GraphLabelIndicator* GraphDSeriesOverlay::labelForCalc(const QString& tag,
                                                       const std::function<GraphLabelIndicator*()>& make)
{
    if (!m_form)
        return nullptr;
    if (GraphLabelIndicator* found = SelectLabel(tag))
        return found;
    if (!m_item)
        return nullptr;
    GraphLabelIndicator* label = make();
    // The settings are bound before the label joins the pane. Release then gives up the reference
    // held since its making, leaving the pane to keep the label.
    label->CreateGridProps(this, m_item);
    m_form->AttachLabel(label);
    label->Release();
    return label;
}

// Without a label the setting's default is raised to at least 1, and a key without a default also
// gives 1, so a kernel does not get a period of zero or less from here.
int GraphDSeriesOverlay::period(GraphLabelIndicator* label, const char* key) const
{
    if (label)
        return label->Period(key);
    const SGraphSetting* s = traits().label().settings().Find(QString::fromLatin1(key));
    return s && s->makeDefault ? std::max(s->makeDefault().c_int(), 1) : 1;
}

// Unlike period, the default is returned as it is, with no lower bound; a key without one gives
// 0.0.
double GraphDSeriesOverlay::number(GraphLabelIndicator* label, const char* key) const
{
    if (label)
        return label->DoubleInRange(key);
    const SGraphSetting* s = traits().label().settings().Find(QString::fromLatin1(key));
    return s && s->makeDefault ? s->makeDefault().c_double() : 0.0;
}

GraphDSetUnitView<OverlayItem> GraphDSeriesOverlay::prepare(int unit)
{
    const auto items = UnitItems<OverlayItem>(unit);
    m_columns.Prepare(unit, items);
    return items;
}

// The columns are brought into step first, so the array has one value for each item of the unit.
// `field` is not checked and must be below the count given to the constructor.
const double* GraphDSeriesOverlay::ShownColumn(size_t field)
{
    if (m_unit < 1 || m_unit > 5)
        return nullptr;
    prepare(m_unit);
    return m_columns.Out(m_unit, field);
}

void GraphDSeriesOverlay::RecalcDSetPUnits(int unit)
{
    GraphLabelIndicator* label = SelectLabel();
    if (unit < 1 || unit > 5)
        return;
    // The order counts: prepare keeps earlier results, so they are cleared before compute. Places
    // a kernel leaves unwritten, such as bars before its first full period, then read as none and
    // not as values of the previous settings.
    prepare(unit);
    m_columns.ClearOut(unit);
    compute(unit, label);
}

void GraphDSeriesOverlay::AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close,
                                      double volume)
{
    OverlayItem* item = IndicatorBar_Set(NewItem<OverlayItem>(), date,
                                         GraphDSeries_UnitCodeOverlay(unit), open, high, low, close, volume);
    // The columns come second because they compare their length with the item's place in its unit.
    // The item is passed twice, once as the series item and once as the bar with its prices.
    AppendItem(item);
    m_columns.Appended(*item, *item);
}

void GraphDSeriesOverlay::AppendIntoOHLCv(GraphDSeries* target)
{
    // Copying into itself would append to the very items being walked.
    if (!target || target == this)
        return;
    DSeries_AppendBarsInto<OverlayItem>(*this, *target);
    target->SetPUnits(m_unit);
}

void GraphDSeriesOverlay::DoDraw(QPainter& g)
{
    GraphLabelIndicator* label = SelectLabel();
    if (!label)
        return;
    // Legend values are cleared before drawOverlay, since the drawing writes them again.
    label->ClearState();
    GraphDSeries::DoDraw(g);
    drawOverlay(g, *label);
}

QStringList GraphDSeriesOverlay::ReadoutLines(const QPoint& at)
{
    // The cast relies on AppendOHLCv making each item as an OverlayItem; a subclass that appends
    // items of another type must not use this.
    const auto* item = static_cast<const OverlayItem*>(Client2DSetItem(at.x()));
    if (!item)
        return {};
    QStringList lines = {DSeries_ReadoutDate(item->ownDate)};
    for (const SOverlayTraits::Readout& r : traits().readout)
        lines.append(DSeries_ReadoutLine(r.format, r.bare, Field(item, r.column)));
    lines.append(DSeries_ReadoutHeight("Y: %.2f", m_axisY ? m_axisY->Dev2ValueY(at.y()) : 0.0));
    return lines;
}

QStringList GraphDSeriesOverlay::ValueReadoutLines(const QPoint& at, size_t field)
{
    const auto* item = static_cast<const OverlayItem*>(Client2DSetItem(at.x()));
    if (!item)
        return {};
    return {DSeries_ReadoutDate(item->ownDate), DSeries_ReadoutLine("H: %f", "M:", Field(item, field))};
}

QPoint GraphDSeriesOverlay::DrawValueReadout(QPainter& g, QPoint* at, QSize* size, size_t field)
{
    // Calls the base class by name, not the virtual method, so the box of the full read-out is not
    // drawn as well.
    const QPoint point = GraphDSeries::DoDrawLegend(g, at, size);
    const QStringList lines = ValueReadoutLines(point, field);
    return lines.isEmpty() ? point : DSeries_DrawReadout(*this, g, point, lines);
}

QPoint GraphDSeriesOverlay::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    const QPoint point = GraphDSeries::DoDrawLegend(g, at, size);
    const QStringList lines = ReadoutLines(point);
    return lines.isEmpty() ? point : DSeries_DrawReadout(*this, g, point, lines);
}

double GraphDSeriesOverlay::GetValue_d(const QString& name, int unit, int offset)
{
    // An unknown name and a missing item both answer none, so a caller cannot tell them apart.
    const std::optional<size_t> column = IndicatorDesc_ValueColumn(traits().values, name);
    if (!column)
        return kCalcNone;
    const GraphDSet* item = CA_SelectDSet(unit, offset);
    return item ? Field(item, *column) : kCalcNone;
}

int GraphDSeriesOverlay::GetParam_i(const QString& name)
{
    GraphLabelIndicator* label = SelectLabel();
    if (!label)
        return 0;
    // A level is clamped before the cast because converting a double outside the int range is
    // undefined. Truncation goes toward zero: 70.9 gives 70 and -70.9 gives -70.
    for (const SOverlayTraits::Param& p : traits().params)
        if (DSeries_NameIs(name, p.name))
            return p.level ? int(std::trunc(std::clamp(number(label, p.key), double(INT_MIN), double(INT_MAX))))
                               : label->Period(p.key);
    return INT_MIN;
}

double GraphDSeriesOverlay::GetLastValue(const QString& code)
{
    const auto items = UnitItems<OverlayItem>(m_unit);
    return items.size() ? IndicatorBar_LastValue(items[items.size() - 1], code) : kCalcNone;
}

// The points and their column runs have to move together, as the line and band drawing take x from
// the runs. Points not shown keep their placeholder.
void SOverlayPoints::Shift(int dx)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (shown[i])
            x[i] += dx;
    runs.Shift(dx);
}

// Walks back from the newest item, which needs the items in date order. An item dated exactly at
// the replay date stays: dates 1, 2, 3 with replay at 2 leave two items.
size_t GraphDSeriesOverlay::replayShown(int unit) const
{
    const auto items = UnitItems<OverlayItem>(unit);
    size_t shown = items.size();
    if (m_replayOn)
        while (shown > 0 && items[shown - 1]->ownDate > m_replayDate)
            --shown;
    return shown;
}

SOverlayPoints GraphDSeriesOverlay::points(const std::function<double(double)>& shift, bool own, bool allWhenUnset)
{
    const auto items = UnitItems<OverlayItem>(m_unit);
    SOverlayPoints pts;
    pts.x.assign(items.size(), 0);
    pts.shown.assign(items.size(), 0);
    // Done before the axes are checked, so a pass that cannot draw leaves no positions from an
    // earlier one behind.
    if (own)
        for (OverlayItem* item : items)
            item->clientX = -1;
    if (!m_axisX || !m_axisY)
        return pts;
    const double vmin = m_axisX->GetViewLimitMin();
    const double vmax = m_axisX->GetViewLimitMax();
    // The dates the items are drawn at; an unusable one passes the item over.
    thread_local std::vector<double> dates;
    // The buffer is reused between calls; each place is written below before it is read.
    dates.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const double d = items[i]->ownDate;
        // The item's own date is tested before the shift, so `shift` is never given an unusable
        // one.
        dates[i] = !GraphDSeries_IsValidDate(d) ? kCalcNone : shift ? shift(d) : d;
    }
    // The count comes from the items' own dates, so an item after the replay date stays hidden
    // even when its shifted date would fall before it.
    pts.runs.Make(m_axisX, dates.data(), replayShown(m_unit),
                  {.from = vmin, .to = vmax, .allWhenUnset = allWhenUnset, .replay = own && m_replayOn,
                   .replayDate = m_replayDate, .xOffset = BarCenterOS()});
    for (const SColumnRun& r : pts.runs.Runs())
        for (size_t i = r.first; i < r.last; ++i) {
            pts.x[i] = r.x;
            pts.shown[i] = 1;
            if (own)
                items[i]->clientX = r.x;
        }
    return pts;
}

void GraphDSeriesOverlay::drawLine(QPainter& g, GraphLabelIndicator& label, const SOverlayPoints& pts,
                                   const double* values, const LOGPEN& pen, int slot)
{
    drawLine(g, pts, values, pen, [&label, slot] (double v) { label.SetLegendValue(slot, v); });
}

void GraphDSeriesOverlay::drawLine(QPainter& g, const SOverlayPoints& pts, const double* values, const LOGPEN& pen,
                                   const std::function<void(double)>& drawn, bool smooth, const SValueWindow* window,
                                   size_t count)
{
    if (!values || !m_axisY)
        return;
    QPen qpen = overlayPen(pen);
    g.save();
    g.setRenderHint(QPainter::Antialiasing, DSeries_SmoothLines(pts.runs, smooth));
    g.setPen(qpen);
    // Stays none until a column yields a value; the legend callback is then not called at all.
    double last = kCalcNone;
    auto addColumns = [&](auto& line) {
        for (const SColumnRun& r : pts.runs.Runs()) {
            // `last` is one past the run's end. With count 12, a run of items 10 to 13 is cut to
            // 10 and 11, and the next run, starting at 14, ends the loop.
            const size_t end = std::min(r.last, count);
            if (r.first >= end)
                break;
            const double taken = line.AddColumn(r.x, values, r.first, end, m_axisY, window);
            if (Calc_Has(taken))
                last = taken;
        }
    };
    // Both branches are fed by the same addColumns, so the choice of road does not change which
    // values are taken or which one is reported as last.
    if (pts.runs.Dense() && DSeriesColumnStrokes::Serves(g, qpen)) {
        // The column strokes the line's runs would be drawn as, built without them.
        thread_local DSeriesColumnStrokes strokes;
        addColumns(strokes);
        strokes.Draw(g, qpen);
    } else {
        DSeriesLineRuns line;
        addColumns(line);
        DSeries_DrawLineRuns(g, qpen, line.Finish(), pts.runs.Dense());
    }
    if (drawn && Calc_Has(last))
        drawn(last);
    g.restore();
}

void GraphDSeriesOverlay::drawBand(QPainter& g, GraphLabelIndicator& label, const SOverlayPoints& pts,
                                   const SOverlayBand& band)
{
    drawBand(g, pts, band, [&label, &band] (double u, double l) {
        label.SetLegendValue(band.upperSlot, u);
        label.SetLegendValue(band.lowerSlot, l);
    });
}

void GraphDSeriesOverlay::drawBand(QPainter& g, const SOverlayPoints& pts, const SOverlayBand& band,
                                   const std::function<void(double, double)>& drawn)
{
    if (!band.upper || !band.lower || !m_axisY)
        return;
    const QPen upperPen = overlayPen(band.upperPen), lowerPen = overlayPen(band.lowerPen);
    const bool smooth = DSeries_SmoothLines(pts.runs, true);
    g.save();
    g.setRenderHint(QPainter::Antialiasing, smooth);
    // A run: consecutive drawn items with both edges valid. Its edges are two
    // polylines; its area is cut where the brush changes, each piece one fill (one batch
    // of column spans) that starts at the point before its first item (as the segment
    // leading to an item takes that item's brush).
    DSeriesLineRuns upper, lower;
    ColumnSpans fill;
    int fillBrush = -1;
    // Paints the piece collected so far. Brush -1 (none chosen yet) and 0 both use the first
    // brush, anything above 0 the second. A piece of a single column is not filled. Anti-aliasing
    // is off for the spans, which are whole pixels, and is then put back for the edges.
    auto flushFill = [&] {
        const QBrush& brush = band.brushes[fillBrush > 0 ? 1 : 0];
        if (fill.size() > 1 && brush.style() != Qt::NoBrush) {
            g.setRenderHint(QPainter::Antialiasing, false);
            const QVector<QRect>& spans = fill.finish();
            DSeries_FillSpans(g, brush, spans.constData(), int(spans.size()));
            g.setRenderHint(QPainter::Antialiasing, smooth);
        }
        fill.clear();
    };
    // Testing the upper edge is enough, since both edges are given their points together.
    // Resetting fillBrush makes the next run open a piece of its own.
    auto flushRun = [&] {
        const std::vector<QPolygon>& u = upper.Finish();
        const std::vector<QPolygon>& l = lower.Finish();
        if (!u.empty() && u.back().size() > 1) {
            DSeries_DrawLineRuns(g, upperPen, u, pts.runs.Dense());
            DSeries_DrawLineRuns(g, lowerPen, l, pts.runs.Dense());
        }
        flushFill();
        upper.Clear();
        lower.Clear();
        fillBrush = -1;
    };
    auto brushOf = [&band](size_t i) { return band.brushOf ? band.brushOf(i) : 0; };
    DSeriesYMap yMap;
    yMap.Bind(m_axisY);
    double lastU = kCalcNone, lastL = kCalcNone;
    auto one = [&](int x, size_t i) {
        const double u = band.upper[i], l = band.lower[i];
        // One missing edge ends the run for both, so neither line nor fill bridges the gap.
        if (!Calc_Has(u) || !Calc_Has(l)) {
            flushRun();
            return;
        }
        const QPoint pu(x, yMap.Row(u));
        const QPoint pl(x, yMap.Row(l));
        if (upper.InRun()) {
            const int brush = brushOf(i);
            // Items in columns 10 to 13 with brushes 0, 0, 1, 1: the first only starts the edges,
            // the second opens a piece at column 10, and the third closes it and opens another at
            // column 11. Brush 0 thus covers 10 to 11 and brush 1 covers 11 to 13, with no gap
            // where they meet.
            if (brush != fillBrush) {
                flushFill();
                fill.add(upper.Last().x(), upper.Last().y(), lower.Last().y());
                fillBrush = brush;
            }
            fill.add(pu.x(), pu.y(), pl.y());
        }
        upper.Add(pu);
        lower.Add(pl);
        lastU = u;
        lastL = l;
    };
    for (const SColumnRun& r : pts.runs.Runs()) {
        // The column's first item goes through the single step, which settles whether a run is
        // open and which brush it has before the rest is judged.
        one(r.x, r.first);
        // The rest of the column in one step when both edges hold and the brush stays:
        // the edges' extremes and last points, the fill's span over both edges.
        bool whole = upper.InRun() && r.last - r.first > 1;
        // If that first item has just begun the run, fillBrush is still -1 and brush 0 or 1 does
        // not match it, so the rest goes item by item and the piece is opened properly.
        for (size_t i = r.first + 1; whole && i < r.last; ++i)
            whole = Calc_Has(band.upper[i]) && Calc_Has(band.lower[i]) && brushOf(i) == fillBrush;
        if (!whole) {
            for (size_t i = r.first + 1; i < r.last; ++i)
                one(r.x, i);
            continue;
        }
        double uHigh, uLow, lHigh, lLow;
        DSeries_ColumnExtremes(band.upper, r.first + 1, r.last, uHigh, uLow);
        DSeries_ColumnExtremes(band.lower, r.first + 1, r.last, lHigh, lLow);
        const int x = r.x;
        const int yuHigh = yMap.Row(uHigh), yuLow = yMap.Row(uLow);
        const int ylHigh = yMap.Row(lHigh), ylLow = yMap.Row(lLow);
        lastU = band.upper[r.last - 1];
        lastL = band.lower[r.last - 1];
        const int yu = yMap.Row(lastU), yl = yMap.Row(lastL);
        // Two adds in this order: the first widens the column to the extremes of both edges, the
        // second leaves the last values as the point from which the next column is interpolated.
        // Swapped, the fill would continue from the extremes.
        fill.add(x, std::min({yuHigh, yuLow, ylHigh, ylLow}), std::max({yuHigh, yuLow, ylHigh, ylLow}));
        fill.add(x, yu, yl);
        // High, low, then last: the edge covers the column's full height and leaves it at the last
        // item's value.
        for (int y : {yuHigh, yuLow, yu})
            upper.Add(QPoint(x, y));
        for (int y : {ylHigh, ylLow, yl})
            lower.Add(QPoint(x, y));
    }
    flushRun();
    // Both last values are set together, so testing one covers the pair.
    if (drawn && Calc_Has(lastU))
        drawn(lastU, lastL);
    g.restore();
}

void GraphDSeriesOverlay::SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    const SOverlayTraits& t = traits();
    if (t.rangeLow == kIndicatorNoColumn)
        GraphDSeries::SummariseLimitsX(xmin, xmax, ymin, ymax);
    else
        visibleRange(t.rangeLow, t.rangeHigh, xmin, xmax, ymin, ymax);
}

void GraphDSeriesOverlay::visibleRange(size_t lowField, size_t highField, double from, double to, double& ymin,
                                       double& ymax, bool anyDate) const
{
    ymin = ymax = kCalcNone;
    const auto items = UnitItems<OverlayItem>(m_unit);
    const auto passedOver = [anyDate, from](const OverlayItem* item) {
        return (!anyDate && !GraphDSeries_IsValidDate(item->ownDate)) || item->ownDate < from;
    };
    // WalkStart skips the leading items, but the test is repeated inside the loop because an item
    // without a usable date can also stand further on.
    for (size_t i = items.WalkStart(passedOver); i < items.size(); ++i) {
        const OverlayItem* item = items[i];
        if (passedOver(item))
            continue;
        // Ending here relies on the items being in date order.
        if (item->ownDate > to)
            break;
        const double lo = Field(item, lowField), hi = Field(item, highField);
        // The two limits are taken independently: an item with a low of 5 and no high still lowers
        // ymin to 5 and leaves ymax as it was.
        if (Calc_Has(lo) && (!Calc_Has(ymin) || lo < ymin))
            ymin = lo;
        if (Calc_Has(hi) && (!Calc_Has(ymax) || hi > ymax))
            ymax = hi;
    }
}

QBrush DSeries_OverlayBrush(const LOGBRUSHcrx& record, int alpha)
{
    QBrush brush;
    GDIp_SetBrushFromLogBrushCrx(brush, record);
    // A negative alpha keeps the record's own; 0 is a real value and makes the brush fully
    // transparent.
    if (alpha >= 0) {
        QColor c = brush.color();
        c.setAlpha(alpha);
        brush.setColor(c);
    }
    return brush;
}
