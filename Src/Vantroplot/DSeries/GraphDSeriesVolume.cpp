/*
 * Keeps and draws two kinds of bar series, traded volume and short positions, on a shared base
 * that ties each to a label found by name in its form. Appended bars go into the item list and
 * into value columns per period unit; a recalculation works out ranges or changes from the
 * columns, and drawing walks the items with the label's pens, brushes and settings. The volume
 * series also keeps running and tabled extremes, so that after a replay step only the remade tail
 * has to be worked out again. Changes between short positions must be calculated before ranges or
 * drawing use them.
 */
#include "DSeries/GraphDSeriesVolume.h"

#include "CQelpropertiesWnd.h"
#include "Calc/VolumeFlow.h"
#include "DSeries/ColumnRoad.h"
#include "DSeries/HistogramBars.h"
#include "DSeries/IndicatorBarWalk.h"
#include "DSeries/ReadoutBox.h"
#include "DSeries/SegmentColumns.h"
#include "Labels/GraphLabelVolumeFlow.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "DovraPrintf.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>

namespace GraphDSeriesVolume_detail {

bool volumeIs(const QString& name, const char* key)
{
    return name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
}

// Unit letters to codes; any other value is kept (the overlay feeding passes 1..5).
int unitOf(char16_t unit)
{
    const int code = GraphDSeries_UnitCode(unit);
    return code ? code : int(unit);
}

template <class Item>
Item* makeItem(Item* fresh, DATE date, char16_t unit, double open, double high, double low, double close,
               double volume)
{
    auto* item = IndicatorBar_Make(fresh, date, unit, open, high, low, close, volume);
    // Set after IndicatorBar_Make has filled the item, so the item carries the unit as a code that
    // can be checked against the range of the per-unit tables.
    item->unit = static_cast<signed char>(unitOf(unit));
    return item;
}

// The up and down pens and brushes of the bars and lines; a brush fills only while its
// record's enabled field is set.
struct BarPaint
{
    QPen upPen, downPen;
    QBrush upBrush, downBrush;
    bool upFills, downFills;

    explicit BarPaint(GraphLabelIndicator* label)
    {
        GDIp_SetPenFromLogPen(upPen, label->Pen("PenBarsUp"));
        GDIp_SetPenFromLogPen(downPen, label->Pen("PenBarsDown"));
        // The records are copied because the enabled field is needed as well as the brush made
        // from it.
        const LOGBRUSHcrx up = label->Brush("BrushUp"), down = label->Brush("BrushDown");
        GDIp_SetBrushFromLogBrushCrx(upBrush, up);
        GDIp_SetBrushFromLogBrushCrx(downBrush, down);
        upFills = up.enabled != 0;
        downFills = down.enabled != 0;
    }
    const QPen& pen(bool up) const { return up ? upPen : downPen; }
    // Null means that the bar is not filled. The pointer leads into this object, so a BarPaint
    // must outlive the SHistogramPaint entries made from it.
    const QBrush* brush(bool up) const { return up ? (upFills ? &upBrush : nullptr) : (downFills ? &downBrush : nullptr); }
};

}   // namespace GraphDSeriesVolume_detail

using namespace GraphDSeriesVolume_detail;

// --- Shared ------------------------------------------------------------------------------

GraphDSeriesBarsBase::GraphDSeriesBarsBase(const QString& tag, int draw, const char* word)
    : GraphDSeries(tag, 1, draw, 0), m_word(QString::fromLatin1(word))
{
    // The one word serves as type name, as the name under which the label is looked up, and as the
    // tail of the settings item's name.
    m_typeName = m_word;
    m_plotStyle = draw;
}

DovraField GraphDSeriesBarsBase::CreateGridProps(GraphObject* parent, DovraField& under)
{
    // The item is declared once and then kept; for the word "Volume" it is "DSeriesVolume". It has
    // to be there before OnAttach2Form, which hands it on for the label.
    if (!m_classItem && under)
        m_classItem = under.DeclareItem(QStringLiteral("DSeries") + m_word);
    DovraField result = GraphDSeries::CreateGridProps(parent, m_classItem);
    OnAttach2Form();
    return result;
}

int GraphDSeriesBarsBase::ObjectEoD(int on)
{
    if (GraphLabelVolume* label = SelectLabel())
        label->ObjectEoD(on);
    return GraphDSeries::ObjectEoD(on);
}

CMFCPropertyGridProperty* GraphDSeriesBarsBase::LatchWithQelpropsWnd(CQelpropertiesWnd* wnd,
                                                                    CMFCPropertyGridProperty* group)
{
    if (!wnd)
        return group;
    return wnd->AddGroup_HEADING(group, QStringLiteral("%1 Data Series").arg(m_word),
                                 QStringLiteral("%1 data series display management").arg(m_word));
}

// Null without a form, without a label of that name, or when the label found is not a
// GraphLabelVolume. The label is looked up at each call and not kept, so callers test the answer
// each time.
GraphLabelVolume* GraphDSeriesBarsBase::SelectLabel() const
{
    return m_form ? dynamic_cast<GraphLabelVolume*>(m_form->SelectLabel(m_word)) : nullptr;
}

void GraphDSeriesBarsBase::OnAttach2Form()
{
    // Compared with the literal that the GraphDSeriesVolume constructor passes; if the two
    // differed, the volume label would be made as a shorts label and without its priority of 100.
    const bool shorts = m_word != QLatin1String("Volume");
    IndicatorLabel_FindOrMake<GraphLabelVolume>(m_form, m_word, this, m_classItem, [this, shorts] {
        auto* label = new GraphLabelVolume(this, shorts);
        if (!shorts)
            label->SetLabelPriority(100);
        return label;
    });
}

// Widens the X range by the item's date and the upper Y limit by its value. The first date sets
// both ends, so a later one can lie beyond only one of them: dates 10, 12 and 9 give 9 to 12.
void GraphDSeriesBarsBase::appendBar(GraphDSet* item, DATE date, double value)
{
    if (!Calc_Has(m_xMin) || !Calc_Has(m_xMax))
        m_xMin = m_xMax = date;
    else if (date > m_xMax)
        m_xMax = date;
    else if (date < m_xMin)
        m_xMin = date;
    // The range just worked out is put back after AppendItem, so it stands whatever that call does
    // to the two members.
    const double xmin = m_xMin, xmax = m_xMax;
    AppendItem(item);
    m_xMin = xmin;
    m_xMax = xmax;
    if (Calc_Has(value) && (!Calc_Has(m_workYMax) || value > m_workYMax))
        m_workYMax = value;
}

int GraphDSeriesBarsBase::GetValue_i(const QString&, int, int)
{
    return INT_MIN;
}

// There are no integer parameters here: INT_MIN says so while a label exists, and 0 says that
// there is no label.
int GraphDSeriesBarsBase::GetParam_i(const QString&)
{
    return SelectLabel() ? INT_MIN : 0;
}

// --- Volume ------------------------------------------------------------------------------

GraphDSeriesVolume::GraphDSeriesVolume(const QString& tag, DrawStyleVolume_e draw)
    : GraphDSeriesBarsBase(tag, draw, "Volume")
{
}

GraphDSeriesVolume::~GraphDSeriesVolume() = default;

void GraphDSeriesVolume::AppendOHLCvs(DATE date, char16_t unit, double open, double high, double low, double close,
                                      double volume, double shorts, int flags)
{
    auto* item = makeItem(NewItem<VolumeItem>(), date, unit, open, high, low, close, volume);
    item->shorts = shorts;
    item->flags = double(flags);   // kept, so that the replay into the pane's series passes them on
    item->valueY = volume;
    appendBar(item, date, volume);
    // In a remake the row is already in the columns and is replaced. The table is not marked stale
    // here, because volumeRange would then rebuild it whole and not from the first remade item.
    if (Remaking()) {
        m_columns.Replace(*item, {date, volume});   // OnBarsRemade marks the table's tail
        return;
    }
    m_columns.Append(*item, {date, volume});
    // unitOf keeps values it does not know, so the code is checked before it is used as an index.
    if (item->unit >= 0 && item->unit <= 5)
        m_extremesStale[item->unit] = true;
}

// Replays the items into another series through its AppendOHLCvs, then brings that series to this
// one's period unit. Appending to itself would lengthen the list being walked, hence the test for
// this.
void GraphDSeriesVolume::AppendIntoOHLCv(GraphDSeries* target)
{
    if (!target || target == this)
        return;
    for (GraphDSet* base : GetGraphDSet()) {
        const auto* item = static_cast<const VolumeItem*>(base);
        // The cast through uint8_t keeps a negative code from being sign-extended when it becomes
        // a char16_t. The flags return to int, the type they arrived in.
        target->AppendOHLCvs(item->ownDate, char16_t(uint8_t(item->unit)), item->open, item->high, item->low,
                             item->close, item->volume, item->shorts, int(item->flags));
    }
    // The axes are marked only when the unit changes, but the series is marked in either case,
    // since it may have gained items.
    if (target->GetPUnits() != m_unit) {
        target->SetPUnits(m_unit);
        if (target->GetMapAxisX())
            target->GetMapAxisX()->SetRecalcMask(264, 0);
        if (target->GetMapAxisY())
            target->GetMapAxisY()->SetRecalcMask(264, 0);
    }
    target->SetRecalcMask(GRM_DSet, 0);
}

void GraphDSeriesVolume::RecalcDSetPUnits(int unit)
{
    recalcFrom(unit, 0);
}

// Returns the item from which the work was really done. That can be 0 although a later start was
// asked for, when the kept extremes no longer fit.
size_t GraphDSeriesVolume::RecalcDSetPUnitsFrom(int unit, size_t from)
{
    return recalcFrom(unit, from);
}

// Acts only on the call after the remake. Several remakes can pass before the next range question,
// so the smallest start is kept: 120 followed by 118 leaves 118. Bit u of units stands for unit u.
void GraphDSeriesVolume::OnBarsRemade(bool before, unsigned units)
{
    if (before)
        return;
    // The extremes table holds before the first remade item; it is brought up to date
    // from there at the next question.
    for (int u = EPUnits_Year; u <= EPUnits_Week; ++u)
        if (units & (1u << u))
            m_extremesFrom[u] = std::min(m_extremesFrom[u], RemadeFrom(u));
}

size_t GraphDSeriesVolume::recalcFrom(int unit, size_t from)
{
    ChartCtrlSinkId();
    if (unit < 1 || unit > 5)
        return 0;
    const auto items = UnitItems<VolumeItem>(unit);
    // The row order, date then volume, must match the rows given to Append and Replace, since
    // column 0 is searched as dates and column 1 holds the volumes.
    const auto in = m_columns.Inputs(unit, items, [](const VolumeItem* item, std::array<double, 2>& row) {
        row = {item->ownDate, item->volume};
    });
    // The whole X range: the walk of SummariseLimitsX over the unit's columns, its
    // extremes kept after every item, so that after a replay step it goes on from the
    // first remade item.
    const double xmin = m_xMin, xmax = m_xMax;
    // Holds the extremes reached after each item, together with the X range they were worked out
    // for.
    RunningRange& r = m_running[unit];
    // Going on from a later item needs the same item count and the same X range as last time. With
    // 302 items and 302 kept values a start at 300 stands; one more bar makes 303 items and the
    // walk starts again at 0.
    if (from == 0 || r.values.size() != items.size() || r.xmin != xmin || r.xmax != xmax) {
        from = 0;
        m_extremesStale[unit] = true;   // the columns may have been gathered again
    }
    // Resized only after the comparison above, which needs the old size.
    r.values.resize(items.size());
    r.xmin = xmin;
    r.xmax = xmax;
    Calc_RunningRange(in[0], in[1], items.size(), xmin, xmax, from, r.values.data());
    // With no items hi is the no-value mark but lo is DBL_MAX, which is not. The work range below
    // therefore tests hi before it uses lo.
    const double lo = r.values.empty() ? DBL_MAX : r.values.back().lo;
    const double hi = r.values.empty() ? -DBL_MAX : r.values.back().hi;
    m_yMax[unit] = hi;
    m_yMin[unit] = 0.0;
    // Only the unit on show sets the work range. Volumes between 200 and 900 give -900 to 900 for
    // opposing bars and 200 to 900 for the other styles, while the unit's own range above starts
    // at 0.
    if (unit == m_unit) {
        m_workYMax = hi;
        m_workYMin = GetDrawStyle() == DrawStyleVolume_OppBars ? (Calc_Has(hi) ? -hi : -DBL_MAX)
                     : Calc_Has(hi)                             ? lo
                                                                : -DBL_MAX;
    } else if (unit == EPUnits_Day && (m_unit < 1 || m_unit > 5)) {
        // A shown unit outside 1 to 5 is turned away at the top of this method, so its work range
        // is filled during the day unit's pass. SummariseLimitsX then reaches the plain item walk
        // in volumeRange.
        SummariseLimitsX(m_xMin, m_xMax, m_workYMin, m_workYMax);
    }
    return from;
}

// Finds the smallest and largest volume between two dates. While the dates are in order it
// searches them by halves and asks the extremes table; otherwise it walks the items. Both results
// stay -DBL_MAX when no volume qualifies.
void GraphDSeriesVolume::volumeRange(int unit, double xmin, double xmax, double& lo, double& hi)
{
    lo = hi = -DBL_MAX;
    const auto items = UnitItems<VolumeItem>(unit);
    // The table is brought up to date here, at the question, so a run of appended bars costs one
    // build and not one for each bar.
    if (unit >= 1 && unit <= 5 && (m_extremesStale[unit] || m_extremesFrom[unit] < items.size())) {
        const auto in = m_columns.Inputs(unit, items, [](const VolumeItem* item, std::array<double, 2>& row) {
            row = {item->ownDate, item->volume};
        });
        // After a replay step only the volumes from the first remade item on changed
        // (a remade item keeps its date): the table is brought up to date from there.
        const bool tail = !m_extremesStale[unit] && m_datesInOrder[unit] && m_extremes[unit].size() == items.size();
        const size_t from = tail ? m_extremesFrom[unit] : 0;
        // A tail check also compares its first date with the last one kept, so the join is
        // covered; the part before it was found in order earlier. An unset date counts as out of
        // order and ends the check.
        bool ordered = true;
        for (size_t i = from; i < items.size() && ordered; ++i)
            ordered = Calc_Has(in[0][i]) && (i == 0 || in[0][i] >= in[0][i - 1]);
        // Out of order, the table is left as it was and this flag keeps it from being asked. When
        // it is filled, the volume column goes in twice, as lows and as highs.
        m_datesInOrder[unit] = ordered;
        if (ordered && tail)
            m_extremes[unit].ReplaceTail(from, in[1] + from, in[1] + from);
        else if (ordered)
            m_extremes[unit].Build(in[1], in[1], items.size());
        // Cleared even when the dates are out of order, so the check is not repeated until items
        // change. SIZE_MAX stands for no remade item waiting.
        m_extremesStale[unit] = false;
        m_extremesFrom[unit] = SIZE_MAX;
    }
    if (unit >= 1 && unit <= 5 && m_datesInOrder[unit] && m_extremes[unit].size() == items.size()) {
        const double* dates = m_columns.Input(unit, 0);
        // Gives a half-open span of items. For dates 10, 11, 11, 14 and a window from 11 to 13,
        // first is 1 and last is 3, which takes both items dated 11.
        const size_t first = size_t(std::lower_bound(dates, dates + items.size(), xmin) - dates);
        const size_t last = size_t(std::upper_bound(dates, dates + items.size(), xmax) - dates);
        // An empty span leaves the answer at no value and asks the table nothing.
        if (first < last) {
            lo = m_extremes[unit].Min(first, last);
            hi = m_extremes[unit].Max(first, last);
        }
        return;
    }
    for (const VolumeItem* item : items) {
        if (!Calc_Has(item->ownDate) || item->ownDate < xmin)
            continue;
        if (item->ownDate > xmax)
            break;
        if (!Calc_Has(item->volume))
            continue;
        // The no-value mark is the lowest double and would win std::min, so the first volume is
        // taken as it is. Volumes 500 and 300 give 300 to 500.
        lo = Calc_Has(lo) ? std::min(lo, item->volume) : item->volume;
        hi = Calc_Has(hi) ? std::max(hi, item->volume) : item->volume;
    }
}

void GraphDSeriesVolume::SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    volumeRange(m_unit, xmin, xmax, ymin, ymax);
    // Opposing bars: symmetric; with no qualifying item the range stays none (never
    // the negation of none, which would be the largest double).
    if (GetDrawStyle() == DrawStyleVolume_OppBars)
        ymin = Calc_Has(ymax) ? -ymax : -DBL_MAX;
}

// Collects a bar for each drawn item that has a volume and paints them together after the walk.
// Returns the last drawn volume, or 0 when there was none. Opposing bars put falling closes below
// the zero line.
double GraphDSeriesVolume::DoDraw_Bars(QPainter& g, GraphLabelVolume* label, bool opposing)
{
    const BarPaint paint(label);
    const int y0 = m_axisY->Axis2devY(0.0, 0);
    const bool shorts = label->ShortsOn() != 0;
    DSeriesYMap rows;
    rows.Bind(m_axisY);
    DSeriesHistogramBars drawn;
    SIndicatorBarPlacer placer;
    double previousClose = -DBL_MAX, last = 0.0;
    const VolumeItem* lastDrawn = nullptr;
    IndicatorBars_WalkDrawn<VolumeItem>(*this, [&](VolumeItem* item) {
        if (!Calc_Has(item->volume))
            return;
        // The first bar and an unchanged close count as up: closes 10, 10, 9 give up, up, down.
        // Items without a volume have already returned, so the comparison is with the last bar
        // drawn.
        const bool up = !Calc_Has(previousClose) || item->close >= previousClose;
        previousClose = item->close;
        // Rounds up after adding 0.05, so 99.94 becomes column 100 while exactly 100 becomes 101.
        const int x = int(std::ceil(m_axisX->Axis2devX_d(item->ownDate, 0) + 0.05));
        item->clientX = x;
        // Asked before placed() is told of this bar, because the left edge has to be judged
        // against the bar before it.
        const int left = placer.left(x);
        const int right = x + int(m_barSize);
        const double sign = opposing && !up ? -1.0 : 1.0;
        drawn.Add(left, rows.Row(sign * item->volume), right, y0, up ? 0 : 1);
        // Short volume goes in after the item's volume bar, with the same edges, sign and paint.
        if (shorts && item->shorts > 0.0)
            drawn.Add(left, rows.Row(sign * item->shorts), right, y0, up ? 0 : 1);
        placer.placed(x, m_barSize, m_barGap);
        lastDrawn = item;
    });
    // The order must match the indexes given to Add: 0 for up, 1 for down.
    const SHistogramPaint paints[] = {{&paint.pen(true), paint.brush(true)}, {&paint.pen(false), paint.brush(false)}};
    drawn.Draw(g, paints, 2);
    if (lastDrawn) {
        label->SetLegendValue(0, lastDrawn->volume);
        if (opposing)
            label->SetLegendValue(1, lastDrawn->shorts);
        last = lastDrawn->volume;
    }
    return last;
}

// Draws volume, and short volume if the label has it switched on, as two lines. Segments are
// gathered first, because how they are painted depends on whether the bars crowd together, which
// is known only after the walk.
double GraphDSeriesVolume::DoDraw_Lines(QPainter& g, GraphLabelVolume* label)
{
    const BarPaint paint(label);
    const bool shorts = label->ShortsOn() != 0;
    double previousClose = -DBL_MAX, last = 0.0;
    // An x of -1 means that there is no point to draw from. The tests for x above 0 also keep a
    // point at or left of column 0 from starting a segment.
    QPoint volumeAt(-1, 0), shortsAt(-1, 0);
    // The segments in painting order (pen 0 up, 1 down), and whether a pixel column
    // holds two items or more.
    DSeriesSegmentColumns segments;
    int previousX = INT_MIN;
    bool dense = false;
    IndicatorBars_WalkDrawn<VolumeItem>(*this, [&](VolumeItem* item) {
        const bool up = !Calc_Has(previousClose) || item->close >= previousClose;
        const int x = m_axisX->Axis2devX(item->ownDate, 0) + BarCenterOS();
        item->clientX = x;
        // Two successive items in one pixel column are enough to make the whole drawing dense.
        dense = dense || x == previousX;
        previousX = x;
        if (!Calc_Has(item->volume)) {
            // A missing volume breaks the line, so the next point starts afresh and no segment
            // bridges the gap. The previous close is kept and still decides the next colour.
            volumeAt = QPoint(-1, 0);
        } else {
            previousClose = item->close;
            const QPoint p(x, m_axisY->Axis2devY(item->volume, 0));
            // The colour comes from the item at the segment's right end.
            if (volumeAt.x() > 0)
                segments.Add(volumeAt, p, up ? 0 : 1);
            volumeAt = p;
            label->SetLegendValue(0, item->volume);
            last = item->volume;
        }
        if (!shorts)
            return;
        // Written as a negation so that a NaN breaks the line too, as do zero and the no-value
        // mark.
        if (!(item->shorts > 0.0)) {
            shortsAt = QPoint(-1, 0);
            return;
        }
        const QPoint p(x, m_axisY->Axis2devY(item->shorts, 0));
        if (shortsAt.x() > 0)
            segments.Add(shortsAt, p, up ? 0 : 1);
        shortsAt = p;
        label->SetLegendValue(1, item->shorts);
    });
    // A dense line is drawn without anti-aliasing, as its column spans where the
    // painter and pens allow; otherwise smoothed, segment by segment.
    const QPen pens[] = {paint.pen(true), paint.pen(false)};
    // The caller's hint is remembered, then cleared so that Takes is asked with the painter in the
    // state in which spans would be drawn.
    const bool smooth = g.testRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::Antialiasing, false);
    const bool spans = dense && DSeriesSegmentColumns::Takes(g, pens, 2);
    g.setRenderHint(QPainter::Antialiasing, smooth && !spans);
    segments.Draw(g, pens, 2);
    return last;
}

// Needs the label and both axes. The label's state is cleared before the bars or lines set its
// legend values again, and save and restore keep the changed render hint from reaching later
// drawing.
void GraphDSeriesVolume::DoDraw(QPainter& g)
{
    GraphLabelVolume* label = SelectLabel();
    if (!label || !m_axisX || !m_axisY)
        return;
    label->ClearState();
    GraphDSeries::DoDraw(g);
    g.save();
    switch (GetDrawStyle()) {
    case DrawStyleVolume_Line:
        // DoDraw_Lines reads this hint to learn that smoothing is wanted, and may still turn it
        // off for dense lines.
        g.setRenderHint(QPainter::Antialiasing, true);
        DoDraw_Lines(g, label);
        break;
    case DrawStyleVolume_Bars:
        DoDraw_Bars(g, label, false);
        break;
    case DrawStyleVolume_OppBars:
        DoDraw_Bars(g, label, true);
        break;
    default:
        break;
    }
    g.restore();
}

// Adds a readout box for the item under the pointer's column; with no item there, only the base's
// legend is drawn. An item without a volume shows a bare "V:".
QPoint GraphDSeriesVolume::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    const QPoint point = GraphDSeries::DoDrawLegend(g, at, size);
    const auto* item = static_cast<const VolumeItem*>(Client2DSetItem(point.x()));
    if (!item)
        return point;
    return DSeries_DrawReadout(*this, g, point,
                               {DATE_Format(Normalised2DATE(item->ownDate), QStringLiteral("X: %d %b %Y")),
                                Calc_Has(item->volume) ? CString_Printf("V: %.0f", item->volume)
                                                       : QStringLiteral("V:"),
                                DSeries_ReadoutHeight("Y: %.0f", Client2valueY(point.y()))});
}

double GraphDSeriesVolume::GetValue_d(const QString& name, int unit, int offset)
{
    const auto* item = static_cast<const VolumeItem*>(CA_SelectDSet(unit, offset));
    return item && volumeIs(name, "Volume") ? item->volume : -DBL_MAX;
}


// --- Shorts ------------------------------------------------------------------------------

GraphDSeriesShorts::GraphDSeriesShorts(const QString& tag, DrawStyleShorts_e draw)
    : GraphDSeriesBarsBase(tag, draw, "Shorts")
{
}

GraphDSeriesShorts::~GraphDSeriesShorts() = default;

// The names are indexed by draw style, so their order is tied to the style numbers: 3 gives
// "OppVolume", and anything outside 1 to 4 gives "Unknown".
QString GraphDSeriesShorts::GetDrawType_s()
{
    static const char* const names[] = {"Unknown", "Total", "Volume", "OppVolume", "PoTotal"};
    const int style = GetDrawStyle();
    return QString::fromLatin1(names[style >= 1 && style <= 4 ? style : 0]);
}

void GraphDSeriesShorts::AppendOHLCvs(DATE date, char16_t unit, double open, double high, double low, double close,
                                      double volume, double shorts, int flags)
{
    auto* item = makeItem(NewItem<ShortsItem>(), date, unit, open, high, low, close, volume);
    item->shorts = shorts;
    // The flags argument carries thousandths here: 12500 becomes 12.5. The divisor is a double, so
    // the fraction is not cut off.
    item->poTotal = flags / 1000.0;
    item->valueY = shorts;
    appendBar(item, date, shorts);
    // Close comes before shorts, the order recalcChanges gathers and passes on; it differs from
    // the date and volume rows of the volume series.
    m_columns.Append(*item, {close, shorts});
}

// Fills output column 0 with the change in short position for the unit's items, the figure that
// ranges, bars and readouts ask for through Change.
void GraphDSeriesShorts::recalcChanges(int unit)
{
    const auto items = UnitItems<ShortsItem>(unit);
    const auto in = m_columns.Inputs(unit, items, [](const ShortsItem* i, std::array<double, 2>& row) {
        row = {i->close, i->shorts};
    });
    if (in[0])
        Calc_ShortsDelta(in[0], in[1], items.size(), m_columns.Output(unit, 0));
}

void GraphDSeriesShorts::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    // Has to come first, because SummariseLimitsX at the end reads the changes for the bar styles.
    recalcChanges(unit);
    // The X range of the unit's taking items (close above 0, shorts set).
    m_workYMin = m_workYMax = -DBL_MAX;
    // The first taking item gives the lower end and the last one the upper, without comparing
    // dates, so this relies on the items being in date order. With no taking item both stay at
    // -DBL_MAX and no dated item falls inside the window.
    m_xMin = m_xMax = -DBL_MAX;
    for (const ShortsItem* item : UnitItems<ShortsItem>(unit)) {
        if (!(item->close > 0.0) || !Calc_Has(item->shorts))
            continue;
        if (!Calc_Has(m_xMin)) {
            m_xMin = item->ownDate;
            m_workYMin = m_workYMax = 0.0;
        }
        m_xMax = item->ownDate;
    }
    SummariseLimitsX(m_xMin, m_xMax, m_workYMin, m_workYMax);
}

void GraphDSeriesShorts::RecalcDSet_Deltas()
{
    recalcChanges(m_unit);
}

// What is measured follows the draw style: the share, the short position, or the size of the
// change. Changes of +300 and -500 give 0 to 500 for plain bars and -500 to 500 for opposing ones.
// With nothing to measure, ymax is -DBL_MAX.
void GraphDSeriesShorts::SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    const int style = GetDrawStyle();
    ymin = 0.0;
    ymax = -DBL_MAX;
    const auto items = UnitItems<ShortsItem>(m_unit);
    const auto passedOver = [xmin](const ShortsItem* item) {
        return !Calc_Has(item->ownDate) || item->ownDate < xmin;
    };
    // WalkStart may skip leading items, but the loop tests each item again and does not rely on
    // that.
    for (size_t i = items.WalkStart(passedOver); i < items.size(); ++i) {
        const ShortsItem* item = items[i];
        if (passedOver(item))
            continue;
        if (item->ownDate > xmax)
            break;
        double v = -DBL_MAX;
        if (style == DrawStyleShorts_PoTotal)
            v = item->poTotal > 0.0 ? item->poTotal : -DBL_MAX;
        else if (style == DrawStyleShorts_Total)
            v = item->shorts > 0.0 ? item->shorts : -DBL_MAX;
        else if (Change(item) != 0.0)
            v = std::abs(Change(item));
        if (Calc_Has(v))
            ymax = Calc_Has(ymax) ? std::max(ymax, v) : v;
    }
    if (style == DrawStyleShorts_OppBars)
        ymin = Calc_Has(ymax) ? -ymax : -DBL_MAX;
}

void GraphDSeriesShorts::DoDraw(QPainter& g)
{
    GraphLabelVolume* label = SelectLabel();
    if (!label || !m_axisX || !m_axisY)
        return;
    label->ClearState();
    GraphDSeries::DoDraw(g);
    const int style = GetDrawStyle();
    g.save();
    if (style == DrawStyleShorts_Bars || style == DrawStyleShorts_OppBars) {
        const BarPaint paint(label);
        const int y0 = m_axisY->Axis2devY(0.0, 0);
        DSeriesYMap rows;
        rows.Bind(m_axisY);
        DSeriesHistogramBars drawn;
        SIndicatorBarPlacer placer;
        // Stays unset when no bar is drawn, and the legend value is then left alone.
        double lastChange = kCalcNone;
        IndicatorBars_WalkDrawn<ShortsItem>(*this, [&](ShortsItem* item) {
            const double change = Change(item);
            // An unchanged position gives no bar, and the placer is not told of the item.
            if (change == 0.0)
                return;
            // More short selling (a rising position) draws with the "down" pen and brush.
            const bool selling = change >= 0.0;
            const int x = int(std::ceil(m_axisX->Axis2devX_d(item->ownDate, 0) + 0.05));
            item->clientX = x;
            // Opposing bars keep the sign, so a fall of 500 hangs below the zero line; plain bars
            // show it as a height of 500.
            const double height = style == DrawStyleShorts_OppBars ? change : std::abs(change);
            drawn.Add(placer.left(x), rows.Row(height), x + int(m_barSize), y0, selling ? 1 : 0);
            placer.placed(x, m_barSize, m_barGap);
            lastChange = change;
        });
        const SHistogramPaint paints[] = {{&paint.pen(true), paint.brush(true)}, {&paint.pen(false), paint.brush(false)}};
        drawn.Draw(g, paints, 2);
        if (Calc_Has(lastChange))
            label->SetLegendValue(0, lastChange);
    } else if (style == DrawStyleShorts_Total || style == DrawStyleShorts_PoTotal) {
        g.setRenderHint(QPainter::Antialiasing, true);
        const int width = label->Setting("LineWidth") ? label->Setting("LineWidth")->c_int() : 2;
        // The alpha bits are forced on, so the line is opaque whatever the stored colour holds in
        // them.
        const QPen upPen = GDIp_Pen(GDIp_ColorRef2ARGB(label->Setting("ColorLineUp")->c_uint()) | 0xFF000000u, width);
        const QPen downPen =
            GDIp_Pen(GDIp_ColorRef2ARGB(label->Setting("ColorLineDown")->c_uint()) | 0xFF000000u, width);
        const bool share = style == DrawStyleShorts_PoTotal;
        QPoint previous(-1, 0);
        double previousValue = 0.0;
        IndicatorBars_WalkDrawn<ShortsItem>(*this, [&](ShortsItem* item) {
            const double v = share ? item->poTotal : item->shorts;
            const int x = m_axisX->Axis2devX(item->ownDate, 0) + BarCenterOS();
            item->clientX = x;
            // A value that is zero, unset or NaN breaks the line, and the next point starts a new
            // one.
            if (!(v > 0.0)) {
                previous = QPoint(-1, 0);
                return;
            }
            const QPoint p(x, m_axisY->Axis2devY(v, 0));
            // The share is compared with the last drawn value, the position uses its stored
            // change. A share going from 4.0 to 4.2 takes the down pen, from 4.2 to 3.9 the up
            // pen; an unchanged value counts as down.
            const bool down = share ? v >= previousValue : Change(item) >= 0.0;
            if (previous.x() > 0) {
                g.setPen(down ? downPen : upPen);
                g.drawLine(previous, p);
            }
            previous = p;
            previousValue = v;
            label->SetLegendValue(0, v);
        });
    }
    g.restore();
}

// The "V:" row shows the change in the position and not the position itself, whichever style is
// drawn.
QPoint GraphDSeriesShorts::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    const QPoint point = GraphDSeries::DoDrawLegend(g, at, size);
    const auto* item = static_cast<const ShortsItem*>(Client2DSetItem(point.x()));
    if (!item)
        return point;
    return DSeries_DrawReadout(*this, g, point,
                               {DATE_Format(Normalised2DATE(item->ownDate), QStringLiteral("X: %d %b %Y")),
                                CString_Printf("V: %.0f", Change(item)),
                                DSeries_ReadoutHeight("Y: %.0f", Client2valueY(point.y()))});
}

// Answers the position, the share or the change, with names matched regardless of case. The change
// is the one recalcChanges last stored; an unknown name or a missing item gives -DBL_MAX.
double GraphDSeriesShorts::GetValue_d(const QString& name, int unit, int offset)
{
    const auto* item = static_cast<const ShortsItem*>(CA_SelectDSet(unit, offset));
    if (!item)
        return -DBL_MAX;
    if (volumeIs(name, "Shorts"))
        return item->shorts;
    if (volumeIs(name, "PoT"))
        return item->poTotal;
    if (volumeIs(name, "Delta"))
        return Change(item);
    return -DBL_MAX;
}

