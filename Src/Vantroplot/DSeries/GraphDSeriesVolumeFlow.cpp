/*
 * Six indicator series of the price bars, built on one template, GraphDSeriesFlowT, that carries
 * what they have in common. A bar enters through AppendOHLCv, which keeps it both as an item and
 * as a row of input columns. RecalcDSetPUnits takes the periods from the series' label, runs a
 * Calc_ function over a unit's columns into result columns, and sets the unit's Y range. DoDraw
 * opens with beginDraw, sends the result column through linePass and gives the painter back with
 * restore. What sets one series apart for names, legend, value queries and range is mostly data:
 * the static table its desc() returns, which the template's methods read.
 */
#include "DSeries/GraphDSeriesVolumeFlow.h"

#include "CQelpropertiesWnd.h"
#include "Calc/EMADifference.h"
#include "Calc/VolumeFlow.h"
#include "DSeries/DSeriesShared.h"
#include "DSeries/ReadoutBox.h"
#include "Labels/GraphLabelSignal.h"
#include "Labels/GraphLabelVolumeFlow.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphSettings.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <climits>

namespace GraphDSeriesVolumeFlow_detail {

// Compares the whole name without regard to case, so "bos" matches "BoS" but "BoSage" does not;
// the order in which keys are tried is therefore free.
bool flowIs(const QString& name, const char* key)
{
    return name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
}

// The class item: an item of an older name takes the class item's name first.
DovraField flowClassItem(DovraField& field, DovraField& under, const char* name, const char* older)
{
    // Once the field is bound it is returned as it is, so a repeated CreateGridProps keeps the
    // first class item. With no parent item either, the field stays empty, and callers have to
    // test it before they bind settings to it.
    if (!field && under) {
        if (older)
            if (DovraField old = under.SelectItem(QString::fromLatin1(older)))
                old.r_name().c_name(QString::fromLatin1(name), 1);
        field = under.DeclareItem(QString::fromLatin1(name));
    }
    return field;
}

// Without a window the group comes back unchanged, so a caller can go on with the result either
// way.
CMFCPropertyGridProperty* flowHeading(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group, const char* word)
{
    if (!wnd)
        return group;
    return wnd->AddGroup_HEADING(group, QStringLiteral("%1 Data Series").arg(QLatin1String(word)),
                                 QStringLiteral("%1 data series display management").arg(QLatin1String(word)));
}

// How a line pass places its points and what it does without a view range.
struct LineStyle
{
    int xOffset;
    bool allWhenUnset;     // every item is in range while a view limit is unset (else nothing is drawn)
    bool undatedBreaks;    // an item without a date counts as a none value (else it is passed over)
};

// One polyline over the current unit's items: values from `value(item)`, each segment
// handed to `segment(x1, y1, x2, y2)` after it is drawn; the label's legend slot gets
// the newest drawn value. False when nothing was drawn for want of a view range.
template <class Item, class Value, class Segment>
bool linePass(GraphDSeries& s, QPainter& g, const QPen& pen, const LineStyle& st, GraphLabelIndicator* label,
              int slot, Value value, Segment segment)
{
    GraphAxis* ax = s.GetMapAxisX();
    GraphAxis* ay = s.GetMapAxisY();
    const double vmin = ax->GetViewLimitMin();
    const double vmax = ax->GetViewLimitMax();
    // Both limits have to be set for the view to count; with just one of them the pass behaves as
    // if there were no view at all.
    const bool limited = Calc_Has(vmin) && Calc_Has(vmax);
    if (!limited && !st.allWhenUnset)
        return false;
    bool havePrevious = false;
    int px = 0, py = 0;
    // An item that is passed over with a plain continue leaves the previous point standing, so the
    // next drawn item is joined across it. Only a none value breaks the line.
    for (Item* item : s.UnitItems<Item>(s.GetPUnits())) {
        const bool dated = GraphDSeries_IsValidDate(item->ownDate);
        if (!dated && !st.undatedBreaks)
            continue;
        if (limited && dated && (item->ownDate < vmin || item->ownDate > vmax))
            continue;
        // During a replay, items after the replay date are not drawn and do not reach the legend,
        // though their results may already lie in the columns.
        if (s.IsReplayOn() && item->ownDate > s.GetReplayDate())
            continue;
        // The value is asked for dated items only; an undated one that got this far counts as none
        // and so breaks the line.
        const double v = dated ? value(item) : kCalcNone;
        if (!Calc_Has(v)) {
            // Forgets the last point so that a gap stays a gap: the values 5, none, 7, 8 give a
            // single segment, from 7 to 8. A value standing alone between two gaps draws nothing,
            // but still gets its clientX and its turn in the legend.
            havePrevious = false;
            continue;
        }
        const int x = ax->Axis2devX(item->ownDate, 0) + st.xOffset;
        // beginDraw set clientX to -1 for the items, so after the pass a item that was not placed
        // still has -1. The offset is part of the stored position.
        item->clientX = x;
        const int y = ay->Axis2devY(v, 0);
        if (havePrevious) {
            // The pen is set again for each segment because the segment callback may change it:
            // fillBeyond leaves the painter with no pen, and the next line would be invisible.
            g.setPen(pen);
            g.drawLine(px, py, x, y);
            // Runs after the line is drawn, so a fill made here lies over its own segment.
            segment(px, py, x, y);
        }
        havePrevious = true;
        px = x;
        py = y;
        // Each drawn item overwrites the slot, which leaves the last one's value at the end. A
        // null label keeps the legend out of the pass, as the Aroon oscillator wants.
        if (label)
            label->SetLegendValue(slot, v);
    }
    return true;
}

// The part of a segment beyond a level (above it on the screen when `above`), filled
// between the segment and the level line (integer crossing, as the fills have always been).
void fillBeyond(QPainter& g, int x1, int y1, int x2, int y2, int level, bool above, const QBrush& brush)
{
    // Device y grows downwards, so "above" means a smaller y. A point exactly on the level counts
    // as outside on both sides, and a segment lying along the level fills nothing.
    const bool in1 = above ? y1 < level : y1 > level;
    const bool in2 = above ? y2 < level : y2 > level;
    if (!in1 && !in2)
        return;
    if (!in1) {
        // Moves the outer end to the crossing. From (10,120) to (20,80) with level 100 and
        // `above`: x1 becomes 10 + (100 - 120) * (20 - 10) / (80 - 120) = 15. The divisor cannot
        // be 0, since one end is beyond the level and the other is not. x1 has to be worked out
        // before y1 is overwritten, because the formula needs the old y1.
        x1 += (level - y1) * (x2 - x1) / (y2 - y1);
        y1 = level;
    } else if (!in2) {
        // The same crossing for a segment that leaves the region: the second end is cut back, and
        // x2 is likewise computed before y2 changes.
        x2 = x1 + (level - y1) * (x2 - x1) / (y2 - y1);
        y2 = level;
    }
    g.setPen(Qt::NoPen);
    g.setBrush(brush);
    // The outline goes from the level up to the segment, along it and back to the level. At an end
    // that was cut the first two or last two corners coincide, and the shape becomes a triangle.
    g.drawPolygon(QPolygon({QPoint(x1, level), QPoint(x1, y1), QPoint(x2, y2), QPoint(x2, level), QPoint(x1, level)}));
    g.setBrush(Qt::NoBrush);
}

// Expects a label; the DoDraw methods call it only after beginDraw has returned one.
QPen flowPen(GraphLabelIndicator* label, const char* key)
{
    QPen pen;
    GDIp_SetPenFromLogPen(pen, label->Pen(key));
    return pen;
}

// Scratch of the Aroon crossings.
struct AroonCrossings
{
    // The four vectors are always resized together, so the size of one stands for all of them.
    std::vector<int> bos, age;
    std::vector<double> where, at;
    static AroonCrossings& Get(size_t n)
    {
        // One set per thread, which grows and never shrinks. Entries keep what an earlier call
        // left in them, so only the first n may be read, and only after they have been written. A
        // later call with a larger n can move the buffers and leave old data pointers dangling.
        thread_local AroonCrossings c;
        if (c.bos.size() < n) {
            c.bos.resize(n);
            c.age.resize(n);
            c.where.resize(n);
            c.at.resize(n);
        }
        return c;
    }
};

}   // namespace GraphDSeriesVolumeFlow_detail

using namespace GraphDSeriesVolumeFlow_detail;

// --- Shared ------------------------------------------------------------------------------

template <class Base, class Item, size_t Out>
DovraField GraphDSeriesFlowT<Base, Item, Out>::CreateGridProps(GraphObject* parent, DovraField& under)
{
    // The class item has to exist first: the base hangs its own properties under it, and makeLabel
    // hands it on to the label. The returned field is the base's, not m_item.
    flowClassItem(m_item, under, desc().classItem, desc().olderItem);
    DovraField result = Base::CreateGridProps(parent, m_item);
    makeLabel();
    return result;
}

template <class Base, class Item, size_t Out>
void GraphDSeriesFlowT<Base, Item, Out>::AppendOHLCv(DATE date, char16_t unit, double open, double high, double low,
                                                     double close, double volume)
{
    // The series holds only items made here, which is what lets MapDate2value cast a base item
    // straight to Item.
    auto* item = IndicatorBar_Make(this->template NewItem<Item>(), date, unit, open, high, low, close, volume);
    // Set after IndicatorBar_Make so that the code from unitCode is the one that stands; OBV
    // overrides that function to accept codes that are already numbers.
    item->unit = static_cast<signed char>(unitCode(unit));
    this->AppendItem(item);
    // The row order high, low, close, volume is what the calculations index as in[0] to in[3]. The
    // lambda in inputs() has to give the same order. The open is kept in the item only.
    m_columns.Append(*item, {high, low, close, volume});
}

// Which columns count, or which fixed limits apply, comes from desc(); m_rangeTable belongs to the
// series and is handed in again at each question. Aroon has its own version, because its range
// depends on the draw style.
template <class Base, class Item, size_t Out>
void GraphDSeriesFlowT<Base, Item, Out>::SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    IndicatorDesc_Range(desc(), m_rangeTable, *this, this->GetPUnits(), xmin, xmax, ymin, ymax, result());
}

template <class Base, class Item, size_t Out>
QPoint GraphDSeriesFlowT<Base, Item, Out>::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    return IndicatorDesc_DrawLegend(*this, g, at, size, desc(), result());
}

template <class Base, class Item, size_t Out>
double GraphDSeriesFlowT<Base, Item, Out>::GetValue_d(const QString& name, int unit, int offset)
{
    // Names listed under `values` in desc() are answered from their result column, for instance
    // "AroonDiff" from Osc. Any other name goes to the base.
    if (const std::optional<size_t> column = IndicatorDesc_ValueColumn(desc(), name))
        return Result(this->CA_SelectDSet(unit, offset), *column);
    return Base::GetValue_d(name, unit, offset);
}

template <class Base, class Item, size_t Out>
int GraphDSeriesFlowT<Base, Item, Out>::GetParam_i(const QString& name)
{
    return IndicatorDesc_ParamInt(desc(), SelectLabel(), name, [&] { return Base::GetParam_i(name); });
}

// Answers only parameters marked as levels, read from the label at the moment of asking. For MFI
// that means "OBought" and "OSold"; "MFIperiods" is not a level and goes on to the base. A level
// without a label gives 0.0.
template <class Base, class Item, size_t Out>
double GraphDSeriesFlowT<Base, Item, Out>::GetParam_d(const QString& name)
{
    for (const SIndicatorParam& p : desc().params)
        if (p.level && DSeries_NameIs(name, p.name)) {
            GraphLabelIndicator* label = SelectLabel();
            return label ? label->Double(p.key) : 0.0;
        }
    return Base::GetParam_d(name);
}

template <class Base, class Item, size_t Out>
double GraphDSeriesFlowT<Base, Item, Out>::MapDate2value(double date, const QString& code)
{
    const auto* item = static_cast<const Item*>(this->Date2DSetItem(date));
    return IndicatorBar_MapValue(item, code, QLatin1Char(desc().letter), Result(item, desc().mainColumn));
}

// The label is looked up in the form on each call and not kept, so a removed or exchanged label
// leaves no stale pointer here. The answer is null without a form, and also when a label of that
// name has another type.
template <class Base, class Item, size_t Out>
GraphLabelIndicator* GraphDSeriesFlowT<Base, Item, Out>::SelectLabel() const
{
    GraphForm* form = this->GetForm();
    return form ? dynamic_cast<GraphLabelIndicator*>(form->SelectLabel(QString::fromLatin1(labelDesc().name)))
                : nullptr;
}

template <class Base, class Item, size_t Out>
void GraphDSeriesFlowT<Base, Item, Out>::makeLabel()
{
    const SIndicatorLabelDesc& label = labelDesc();
    IndicatorLabel_FindOrMake<GraphLabelIndicator>(this->GetForm(), QString::fromLatin1(label.name), this, m_item,
                                                   [this, &label] { return new GraphLabelIndicator(this, label); });
    // Only bases that derive from GraphDSeriesSignal have a signal line to join to the label. With
    // `if constexpr` the call is left out of the instantiations over plain GraphDSeries, where a
    // run-time test would still have to compile.
    if constexpr (std::is_base_of_v<GraphDSeriesSignal, Base>)
        this->joinLabelSignal();
}

// The label's description may depend on the calculation type, as it does for MFI. The base
// therefore has to take the new type first; makeLabel would otherwise look for the label of the
// old one.
template <class Base, class Item, size_t Out>
int GraphDSeriesFlowT<Base, Item, Out>::SetCalcType(int type)
{
    const int result = Base::SetCalcType(type);
    makeLabel();
    return result;
}

// Hands out the unit's four input columns; the lambda gives an item's row in the order AppendOHLCv
// uses. A null first pointer means there is nothing to calculate, and each RecalcDSetPUnits tests
// in[0] for it before touching the result columns.
template <class Base, class Item, size_t Out>
std::array<const double*, 4> GraphDSeriesFlowT<Base, Item, Out>::inputs(int unit)
{
    return m_columns.Inputs(unit, this->template UnitItems<Item>(unit), [](const Item* i, std::array<double, 4>& row) {
        row = {i->high, i->low, i->close, i->volume};
    });
}

// The working range is set for whatever unit is passed; the per-unit arrays only for codes 0 to 5,
// which guards their index.
template <class Base, class Item, size_t Out>
void GraphDSeriesFlowT<Base, Item, Out>::setUnitRange(int unit, double lo, double hi)
{
    this->m_workYMin = lo;
    this->m_workYMax = hi;
    if (unit >= 0 && unit <= 5) {
        this->m_yMin[unit] = lo;
        this->m_yMax[unit] = hi;
    }
}

// Gets the painter and the items ready for a pass. On null nothing has been saved, so the caller
// must return without a restore; otherwise it owes exactly one g.restore(). A non-null answer also
// means both axes exist, which is why the DoDraw methods use m_axisX and m_axisY untested.
template <class Base, class Item, size_t Out>
GraphLabelIndicator* GraphDSeriesFlowT<Base, Item, Out>::beginDraw(QPainter& g)
{
    GraphLabelIndicator* label = SelectLabel();
    if (!label || !this->GetMapAxisX() || !this->GetMapAxisY())
        return nullptr;
    label->ClearState();
    // Names GraphDSeries and not Base, so a signal series does not run its own DoDraw here. Its
    // signal line is drawn by the caller afterwards, with DoDraw_Signaline.
    GraphDSeries::DoDraw(g);
    for (GraphDSet* base : this->GetGraphDSet())
        base->clientX = -1;
    // Saved before the antialiasing hint is set, so the caller's restore takes the hint back
    // together with pens and brushes.
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    return label;
}

template <class Base, class Item, size_t Out>
double GraphDSeriesFlowT<Base, Item, Out>::GetLastValue(const QString& code)
{
    return IndicatorBar_LastValue(this->template UnitItems<Item>(this->GetPUnits()).back(), code);
}

// The template's members are defined in this source file, so each combination of base, item and
// number of result columns has to be instantiated here; a series with a new combination needs its
// own line or it will not link. This one serves Chaikin and EFI, the next CMF and OBV, then MFI
// with its single column, then Aroon with three.
template class GraphDSeriesFlowT<GraphDSeries, FlowItem, 2>;
template class GraphDSeriesFlowT<GraphDSeriesSignal, FlowSignalItem, 2>;
template class GraphDSeriesFlowT<GraphDSeriesSignal, FlowSignalItem, 1>;
template class GraphDSeriesFlowT<GraphDSeries, AroonItem, 3>;

namespace GraphDSeriesVolumeFlow_detail {

}   // namespace GraphDSeriesVolumeFlow_detail

// --- Chaikin -----------------------------------------------------------------------------

GraphDSeriesChaikin::GraphDSeriesChaikin(const QString& tag, CalcTypeChaikin_e calc, DrawStyleChaikin_e draw)
    : GraphDSeriesFlowT(tag, calc, draw, 0)
{
    // Only a starting range: the first recalculation replaces it through setUnitRange.
    m_workYMin = -2.0;
    m_workYMax = 2.0;
    m_typeName = QStringLiteral("Chaikin");
}

// The table is static, built at the first call and shared by all Chaikin series, so nothing in it
// may depend on one instance. The fields are designated initialisers, which C++ requires in the
// order of their declaration.
const SIndicatorDesc& GraphDSeriesChaikin::desc() const
{
    static const SIndicatorDesc d{
        .type = "Chaikin", .classItem = "DSeriesChaikin", .olderItem = "GraphDSeriesChaikin",
        .label = GraphLabelVolumeFlow::DescChaikin,
        .params = {{"FASTperiods", "PeriodsFast"}, {"SLOWperiods", "PeriodsSlow"}}, .values = {{"Chaikin", Osc}},
        .letter = 'C', .mainColumn = Osc, .rangeColumns = {Osc}, .readout = {{"T: %.0f", "T:", Osc}},
        .cursorFormat = "Y: %.0f",
    };
    return d;
}

CMFCPropertyGridProperty* GraphDSeriesChaikin::LatchWithQelpropsWnd(CQelpropertiesWnd* wnd,
                                                                   CMFCPropertyGridProperty* group)
{
    return flowHeading(wnd, group, "Chaikin");
}

void GraphDSeriesChaikin::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    GraphLabelIndicator* label = labelForCalc();
    // The label's periods win; 3 and 10 stand in when there is no label.
    const int fast = label ? label->Period("PeriodsFast") : 3;
    const int slow = label ? label->Period("PeriodsSlow") : 10;
    // Set before the inputs are tested, so a unit without any ends up with 0 .. 100 and not with
    // the range of an earlier calculation.
    setUnitRange(unit, 0.0, 100.0);
    const auto in = inputs(unit);
    if (!in[0])
        return;
    const size_t n = UnitItems(unit).size();
    double* osc = m_columns.Output(unit, Osc);
    Calc_Chaikin(in[0], in[1], in[2], in[3], n, fast, slow, m_columns.Output(unit, ADL), osc);
    // The range starts at 0 .. 100 and is only opened further: values from 20 to 60 leave it
    // alone, values from -350 to 1200 make it -350 .. 1200.
    double lo = 0.0, hi = 100.0;
    DSeries_Widen(osc, n, lo, hi);
    setUnitRange(unit, lo, hi);
}

void GraphDSeriesChaikin::DoDraw(QPainter& g)
{
    GraphLabelIndicator* label = beginDraw(g);
    if (!label)
        return;
    // Offset by the bar size, nothing drawn until the view limits are set, and undated items
    // passed over without breaking the line.
    linePass<FlowItem>(*this, g, flowPen(label, "PenChaikin"), {int(m_barSize), false, false}, label, 0,
                       [this](const FlowItem* i) { return Result(i, Osc); }, [](int, int, int, int) {});
    g.restore();
}

// --- CMF ---------------------------------------------------------------------------------

GraphDSeriesCMF::GraphDSeriesCMF(const QString& tag, CalcTypeCMF_e calc, DrawStyleCMF_e draw)
    : GraphDSeriesFlowT(tag, calc, draw, 0)
{
    m_workYMin = -2.0;
    m_workYMax = 2.0;
    m_typeName = QStringLiteral("CMF");
}

const SIndicatorDesc& GraphDSeriesCMF::desc() const
{
    static const SIndicatorDesc d{
        .type = "CMF", .classItem = "DSeriesCMF", .olderItem = "GraphDSeriesCMF",
        .label = GraphLabelVolumeFlow::DescCMF, .params = {{"CMFperiods", "PeriodsCMF"}}, .zeroWithoutLabel = false,
        .values = {{"CMF", CMF}}, .letter = 'M', .mainColumn = CMF, .rangeColumns = {CMF},
        .readout = {{"T: %f", "T:", CMF}},
    };
    return d;
}

CMFCPropertyGridProperty* GraphDSeriesCMF::LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group)
{
    return flowHeading(wnd, group, "CMF");
}

void GraphDSeriesCMF::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    GraphLabelIndicator* label = labelForCalc();
    const int period = label ? label->Period("PeriodsCMF") : 20;
    setUnitRange(unit, 0.0, 100.0);
    const auto in = inputs(unit);
    if (!in[0])
        return;
    const auto items = UnitItems<FlowSignalItem>(unit);
    double* cmf = m_columns.Output(unit, CMF);
    Calc_CMF(in[0], in[1], in[2], in[3], items.size(), period, m_columns.Output(unit, MFV), cmf);
    double lo = 0.0, hi = 100.0;
    DSeries_Widen(cmf, items.size(), lo, hi);
    setUnitRange(unit, lo, hi);
    // Comes last, when the result column and the unit's range are in place. A unit without inputs
    // has returned before this point.
    RecalcDSet_Signaline(unit);
}

void GraphDSeriesCMF::DoDraw(QPainter& g)
{
    GraphLabelIndicator* label = beginDraw(g);
    if (!label)
        return;
    const LOGBRUSHcrx record = label->Brush("BrushCMF");
    QBrush brush;
    GDIp_SetBrushFromLogBrushCrx(brush, record);
    // The zero line in device units, worked out once for the whole pass; the fills are cut against
    // it in whole pixels.
    const int zero = m_axisY->Axis2devY(0.0, 0);
    linePass<FlowSignalItem>(*this, g, flowPen(label, "PenCMF"), {BarCenterOS(), true, true}, label, 0,
                             [this](const FlowSignalItem* i) { return Result(i, CMF); },
                             [&](int x1, int y1, int x2, int y2) {
                                 if (!record.enabled)
                                     return;
                                 // Two calls, one for each side of zero. A segment that crosses
                                 // zero gets both of its parts filled, each cut at the crossing;
                                 // one that stays on a side is filled by one call while the other
                                 // returns at once.
                                 fillBeyond(g, x1, y1, x2, y2, zero, true, brush);
                                 fillBeyond(g, x1, y1, x2, y2, zero, false, brush);
                             });
    g.restore();
    // Drawn after the restore, so it starts from the painter's state as DoDraw received it.
    DoDraw_Signaline(g);
}

// --- MFI ---------------------------------------------------------------------------------

GraphDSeriesMFI::GraphDSeriesMFI(const QString& tag, CalcTypeMFI_e calc, DrawStyleMFI_e draw)
    : GraphDSeriesFlowT(tag, calc, draw, 0)
{
    m_workYMin = 0.0;
    m_workYMax = 100.0;
    m_typeName = QStringLiteral("MFI");
    m_calcStyle = int(calc);
    m_plotStyle = int(draw);
}

const SIndicatorDesc& GraphDSeriesMFI::desc() const
{
    // fixedMin and fixedMax take the place of range columns: the scale is 0 .. 100 whatever the
    // values in view are. The two entries marked true are the levels GetParam_d answers.
    static const SIndicatorDesc d{
        .type = "MFI", .classItem = "DSeriesMFI", .label = GraphLabelVolumeFlow::DescMFI,
        .params = {{"MFIperiods", "PeriodsMFI"}, {"OBought", "OBought", true}, {"OSold", "OSold", true}},
        .zeroWithoutLabel = false, .values = {{"MFI", MFI}}, .letter = 'M', .mainColumn = MFI, .fixedMin = 0.0,
        .fixedMax = 100.0, .readout = {{"R: %.1f", "R:", MFI}}, .cursorFormat = "Y: %.1f",
    };
    return d;
}

// Calculation type 1 has a label description of its own and every other type shares the second.
// SelectLabel and makeLabel both go through here, so they follow the type that is current when
// they are called.
const SIndicatorLabelDesc& GraphDSeriesMFI::labelDesc() const
{
    return GetCalcType() == 1 ? GraphLabelVolumeFlow::DescMFI() : GraphLabelVolumeFlow::DescMFIOther();
}

CMFCPropertyGridProperty* GraphDSeriesMFI::LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group)
{
    return flowHeading(wnd, group, "MFI");
}

void GraphDSeriesMFI::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    GraphLabelIndicator* label = labelForCalc();
    const int period = label ? label->Period("PeriodsMFI") : 14;
    // This range is final. Unlike the other signal series, MFI does not widen it after the
    // calculation.
    setUnitRange(unit, 0.0, 100.0);
    const auto in = inputs(unit);
    if (!in[0])
        return;
    const auto items = UnitItems<FlowSignalItem>(unit);
    double* mfi = m_columns.Output(unit, MFI);
    Calc_MFI(in[0], in[1], in[2], in[3], items.size(), period, mfi);
    RecalcDSet_Signaline(unit);
}

void GraphDSeriesMFI::DoDraw(QPainter& g)
{
    GraphLabelIndicator* label = beginDraw(g);
    if (!label)
        return;
    // The level lines across the view, drawn also without items.
    const double vmin = m_axisX->GetViewLimitMin();
    const double vmax = m_axisX->GetViewLimitMax();
    // The level lines need both ends of the view. The indicator line below does not: its pass
    // takes every item as in range while a limit is unset.
    if (Calc_Has(vmin) && Calc_Has(vmax)) {
        const int x0 = m_axisX->Axis2devX(vmin, 0);
        const int x1 = m_axisX->Axis2devX(vmax, 0);
        // The outer two levels come from the label's settings; the middle one is fixed at 50.
        const std::pair<const char*, double> levels[] = {
            {"PenOBought", label->Double("OBought")}, {"PenMedium", 50.0}, {"PenOSold", label->Double("OSold")}};
        for (const auto& [key, level] : levels) {
            g.setPen(flowPen(label, key));
            const int y = m_axisY->Axis2devY(level, 0);
            g.drawLine(x0, y, x1, y);
        }
    }
    const LOGBRUSHcrx obRecord = label->Brush("BrushOBought");
    const LOGBRUSHcrx osRecord = label->Brush("BrushOSold");
    QBrush obBrush, osBrush;
    GDIp_SetBrushFromLogBrushCrx(obBrush, obRecord);
    GDIp_SetBrushFromLogBrushCrx(osBrush, osRecord);
    // The fill limits use the same label values as the level lines, so the filled areas end on
    // those lines.
    const int yOB = m_axisY->Axis2devY(label->Double("OBought"), 0);
    const int yOS = m_axisY->Axis2devY(label->Double("OSold"), 0);
    linePass<FlowSignalItem>(*this, g, flowPen(label, "PenMFI"), {BarCenterOS(), true, true}, label, 0,
                             [this](const FlowSignalItem* i) { return Result(i, MFI); },
                             [&](int x1, int y1, int x2, int y2) {
                                 // Filled above the upper level and below the lower one, each with
                                 // its own brush and switch. With levels 70 and 30, a segment from
                                 // 60 to 80 is filled only from where it crosses 70, and one from
                                 // 40 to 60 not at all.
                                 if (obRecord.enabled)
                                     fillBeyond(g, x1, y1, x2, y2, yOB, true, obBrush);
                                 if (osRecord.enabled)
                                     fillBeyond(g, x1, y1, x2, y2, yOS, false, osBrush);
                             });
    g.restore();
    DoDraw_Signaline(g);
}

// --- OBV ---------------------------------------------------------------------------------

GraphDSeriesOBV::GraphDSeriesOBV(const QString& tag, DrawStyleOBV_e draw) : GraphDSeriesFlowT(tag, 1, draw, 0)
{
    // Both ends start as "no value", so no range is claimed before a calculation.
    m_workYMin = -DBL_MAX;
    m_workYMax = -DBL_MAX;
    m_typeName = QStringLiteral("OBV");
}

const SIndicatorDesc& GraphDSeriesOBV::desc() const
{
    static const SIndicatorDesc d{
        .type = "OBV", .classItem = "DSeriesOBV", .label = GraphLabelVolumeFlow::DescOBV, .values = {{"OBV", OBV}},
        .letter = 'O', .mainColumn = OBV, .rangeColumns = {OBV}, .readout = {{"R: %.1f", "R:", OBV}},
        .cursorFormat = "Y: %.1f",
    };
    return d;
}

int GraphDSeriesOBV::unitCode(char16_t unit) const
{
    // A unit that arrives as a number from 1 to 5 is kept as that number: the character value 3
    // gives 3. The digit '3' has the value 51, so it goes to GraphDSeries_UnitCode, as a letter
    // does.
    return unit >= 1 && unit <= 5 ? int(unit) : GraphDSeries_UnitCode(unit);
}

int GraphDSeriesOBV::ObjectEoD(int on)
{
    // The label gets the same argument as the series, so the two are switched together.
    if (GraphLabelIndicator* label = SelectLabel())
        label->ObjectEoD(on);
    return GraphDSeriesSignal::ObjectEoD(on);
}

CMFCPropertyGridProperty* GraphDSeriesOBV::LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group)
{
    if (!wnd)
        return group;
    return wnd->AddGroup_HEADING(group, QStringLiteral("OBV - On Balance Volume indicator"),
                                 QStringLiteral("On Balance Volume data series display management"));
}

void GraphDSeriesOBV::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    setUnitRange(unit, 0.0, 0.0);
    const auto in = inputs(unit);
    if (!in[0])
        return;
    const auto items = UnitItems<FlowSignalItem>(unit);
    const size_t n = items.size();
    double* obv = m_columns.Output(unit, OBV);
    double* calc = m_columns.Output(unit, Calc);
    // Needs the closes and volumes only. Both result columns are used below: obv decides which
    // dates count, calc gives the unit's range.
    Calc_OBV(in[2], in[3], n, obv, calc);
    // The X range: the first and last taken dates of the unit (a unit without any leaves it).
    for (size_t i = 0; i < n; ++i)
        if (Calc_Has(obv[i])) {
            m_xMin = items[i]->ownDate;
            break;
        }
    // Counts down with an unsigned index: the test comes before the decrement takes effect in the
    // body, so i runs from n - 1 to 0 and an empty unit skips the loop. With the results none, 10,
    // 12, none, m_xMin becomes the date of item 1 and m_xMax that of item 2.
    for (size_t i = n; i-- > 0;)
        if (Calc_Has(obv[i])) {
            m_xMax = items[i]->ownDate;
            break;
        }
    double lo = 0.0, hi = 0.0;
    // This range is taken over calc, whereas the range of a span in view follows the OBV column
    // named in desc().
    DSeries_Widen(calc, n, lo, hi);
    setUnitRange(unit, lo, hi);
    RecalcDSet_Signaline(unit);
}

void GraphDSeriesOBV::DoDraw(QPainter& g)
{
    GraphLabelIndicator* label = beginDraw(g);
    if (!label)
        return;
    // Undated items are passed over here and do not break the line, so it runs on from the item
    // before to the item after.
    linePass<FlowSignalItem>(*this, g, flowPen(label, "PenOBV"), {BarCenterOS(), true, false}, label, 0,
                             [this](const FlowSignalItem* i) { return Result(i, OBV); }, [](int, int, int, int) {});
    g.restore();
    DoDraw_Signaline(g);
}

// --- EFI ---------------------------------------------------------------------------------

GraphDSeriesEFI::GraphDSeriesEFI(const QString& tag, DrawStyleEFI_e draw) : GraphDSeriesFlowT(tag, 1, draw, 0)
{
    m_typeName = QStringLiteral("EFI");
}

const SIndicatorDesc& GraphDSeriesEFI::desc() const
{
    static const SIndicatorDesc d{
        .type = "EFI", .classItem = "DSeriesEFI", .label = GraphLabelVolumeFlow::DescEFI,
        .params = {{"EFIperiods", "PeriodsEFI"}}, .values = {{"EFI", EFI}}, .letter = 'E', .mainColumn = EFI,
        .rangeColumns = {EFI}, .readout = {{"R: %.1f", "R:", EFI}}, .cursorFormat = "Y: %.1f",
    };
    return d;
}

CMFCPropertyGridProperty* GraphDSeriesEFI::LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group)
{
    return flowHeading(wnd, group, "EFI");
}

void GraphDSeriesEFI::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    GraphLabelIndicator* label = labelForCalc();
    const int period = label ? label->Period("PeriodsEFI") : 20;
    setUnitRange(unit, 0.0, 0.0);
    const auto in = inputs(unit);
    if (!in[0])
        return;
    const size_t n = UnitItems(unit).size();
    double* efi = m_columns.Output(unit, EFI);
    // The Force column receives the intermediate series and efi the result; only efi is drawn,
    // read out and used for the range.
    Calc_EFI(in[2], in[3], n, period, m_columns.Output(unit, Force), efi);
    // Starting from 0 and 0 keeps zero inside the range: values from 5 to 40 give 0 .. 40, values
    // from -30 to -10 give -30 .. 0.
    double lo = 0.0, hi = 0.0;
    DSeries_Widen(efi, n, lo, hi);
    setUnitRange(unit, lo, hi);
}

void GraphDSeriesEFI::DoDraw(QPainter& g)
{
    GraphLabelIndicator* label = beginDraw(g);
    if (!label)
        return;
    linePass<FlowItem>(*this, g, flowPen(label, "PenEFI"), {BarCenterOS(), true, false}, label, 0,
                       [this](const FlowItem* i) { return Result(i, EFI); }, [](int, int, int, int) {});
    g.restore();
}

// --- Aroon -------------------------------------------------------------------------------

GraphDSeriesAroon::GraphDSeriesAroon(const QString& tag, DrawStyleAroon_e draw)
    : GraphDSeriesFlowT(tag, 1, draw, 1), m_hiLevel(70), m_loLevel(30),
      m_penHiLevel(DovrauiRecord_ToData(LOGPEN{})), m_penMedium(DovrauiRecord_ToData(LOGPEN{})),
      m_penLoLevel(DovrauiRecord_ToData(LOGPEN{}))
{
    m_workYMin = 0.0;
    m_workYMax = 100.0;
    m_typeName = QStringLiteral("Aroon");
    m_plotStyle = int(draw);
}

const SIndicatorDesc& GraphDSeriesAroon::desc() const
{
    // kIndicatorDifference in the readout is not a result column but a marker, which the lambda in
    // DoDrawLegend turns into a value.
    static const SIndicatorDesc d{
        .type = "Aroon", .classItem = "DSeriesAroon", .label = GraphLabelVolumeFlow::DescAroon,
        .params = {{"Aroonperiods", "PeriodsAroon"}},
        .values = {{"AroonHi", Up}, {"AroonLo", Down}, {"AroonDiff", Osc}}, .letter = 'M', .mainColumn = Up,
        .readout = {{"H: %f", "H:", Up}, {"S: %f", "S:", Down}, {"D: %f", "D:", kIndicatorDifference}},
        .cursorFormat = "Y: %.2f",
    };
    return d;
}

// One table for all Aroon series, in two parts. The first ties each key to its member, default and
// texts; the second lays out the property page, with a null key for a heading and otherwise the
// key of a row. A new setting needs an entry in both to be stored and shown.
const SGraphSettings& GraphDSeriesAroon::LevelSettings()
{
    constexpr unsigned flags = GSF_Checked;
    static const SGraphSettings t{
        {
            {.key = "HiLevel", .kind = EGraphSettingKind::Int,
             .member = GraphSettings_Member<GraphDSeriesAroon, &GraphDSeriesAroon::m_hiLevel>,
             .makeDefault = [] { return DovraData(70); }, .caption = "High level value",
             .description = "Arbitary high level value, usual values (70,80,90)", .flags = flags},
            {.key = "LoLevel", .kind = EGraphSettingKind::Int,
             .member = GraphSettings_Member<GraphDSeriesAroon, &GraphDSeriesAroon::m_loLevel>,
             .makeDefault = [] { return DovraData(30); }, .caption = "Low level value",
             .description = "Arbitary low level value, usual values (10,20,30)", .flags = flags},
            {.key = "PenHiLevel", .kind = EGraphSettingKind::Pen,
             .member = GraphSettings_Member<GraphDSeriesAroon, &GraphDSeriesAroon::m_penHiLevel>,
             .makeDefault = [] { return DovrauiRecord_ToData(LOGPEN{}); }, .caption = "High Level Pen",
             .description = "Pen used to annotate the Over Bought line", .flags = flags},
            {.key = "PenMedium", .kind = EGraphSettingKind::Pen,
             .member = GraphSettings_Member<GraphDSeriesAroon, &GraphDSeriesAroon::m_penMedium>,
             .makeDefault = [] { return DovrauiRecord_ToData(LOGPEN{}); }, .caption = "Medium Pen",
             .description = "Pen used to annotate the Medium line", .flags = flags},
            {.key = "PenLoLevel", .kind = EGraphSettingKind::Pen,
             .member = GraphSettings_Member<GraphDSeriesAroon, &GraphDSeriesAroon::m_penLoLevel>,
             .makeDefault = [] { return DovrauiRecord_ToData(LOGPEN{}); }, .caption = "Low Level Pen",
             .description = "Pen used to annotate the low level line", .flags = flags},
        },
        {
            {nullptr, "High & Low level Regions", "Aroon data series high and low level region parameters"},
            {"HiLevel"},
            {"LoLevel"},
            {nullptr, "High & Low level Cosmetics", "Aroon data series high and low level signal cosmetics"},
            {"PenHiLevel"},
            {"PenMedium"},
            {"PenLoLevel"},
        },
    };
    return t;
}

DovraField GraphDSeriesAroon::CreateGridProps(GraphObject* parent, DovraField& under)
{
    // Has to run first, since it binds m_item, under which the level settings are then bound.
    GraphDSeriesFlowT::CreateGridProps(parent, under);
    if (m_item)
        BindSettings(LevelSettings(), m_item);
    return m_item;
}

int GraphDSeriesAroon::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    // The levels and level pens are only kept; everything else is the base's.
    if (LevelSettings().Find(edited.GetName()))
        return ApplySettingEdit(LevelSettings(), edited);
    return GraphDSeries::UpdateGridProps(edited, flags);
}

CMFCPropertyGridProperty* GraphDSeriesAroon::LatchWithQelpropsWnd_Label(CQelpropertiesWnd* wnd,
                                                                       CMFCPropertyGridProperty* group)
{
    // The base's signal settings under the Aroon texts.
    static const SGraphSettings page = [] {
        // Works on a copy, so the base's table keeps its own page for the other series. Only the
        // page is replaced; the settings behind the keys stay the base's.
        SGraphSettings t = GraphDSeries::SignalSettings();
        t.page = {
            {nullptr, "Buy-Sell Cosmetics", "Aroon data series buy and sell (X-Over) signal cosmetics"},
            {"PenBuySignal", "Buy signal pen", "Pen that will be used to mark up Aroon buy signals"},
            {"PenSellSignal", "Sell signal pen", "Pen that will be used to mark up Aroon sell signals"},
            {"SignalRadius", "Signal Radius", "Radius of drawn circular signal image in pixels"},
        };
        return t;
    }();
    if (wnd)
        AddSettingRows(page, wnd, group);
    return group;
}

CMFCPropertyGridProperty* GraphDSeriesAroon::LatchWithQelpropsWnd_OHLCvStack(CQelpropertiesWnd* wnd,
                                                                            CMFCPropertyGridProperty* group)
{
    if (wnd)
        AddSettingRows(LevelSettings(), wnd, group);
    return group;
}

void GraphDSeriesAroon::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    GraphLabelIndicator* label = labelForCalc();
    const int period = label ? label->Period("PeriodsAroon") : 25;
    // The range of the two lines. The oscillator's wider scale is given by SummariseLimitsX when
    // its style is on.
    setUnitRange(unit, 0.0, 100.0);
    const auto in = inputs(unit);
    if (!in[0])
        return;
    Calc_Aroon(in[0], in[1], in[2], UnitItems(unit).size(), period, m_columns.Output(unit, Up),
               m_columns.Output(unit, Down), m_columns.Output(unit, Osc));
    // Has to follow the calculation, because the signals are found from the Up and Down columns.
    RecalcDSet_Signals(unit);
}

void GraphDSeriesAroon::RecalcDSet_Signals(int unit)
{
    GraphDSeries::RecalcDSet_Signals(unit);
    const auto items = UnitItems<AroonItem>(unit);
    const size_t n = items.size();
    const std::vector<double>& up = m_columns.Results(unit, Up);
    const std::vector<double>& down = m_columns.Results(unit, Down);
    // A size that differs from the number of items means the results do not belong to these items;
    // no crossings are looked for then, as indexing both by i would not match.
    if (up.size() != n)
        return;
    auto& x = AroonCrossings::Get(n);
    // Only the first n entries of the scratch belong to this call; they are copied into the items
    // straight away, before the buffers are used again.
    Calc_Crossovers(up.data(), down.data(), n, true, {x.bos.data(), x.age.data(), x.where.data(), x.at.data()});
    for (size_t i = 0; i < n; ++i) {
        AroonItem* q = items[i];
        q->bos = x.bos[i];
        q->bosAge = x.age[i];
        if (!q->bos)
            continue;
        // A crossing lies between an item and the one before it, so this relies on the first item
        // coming back with bos 0.
        const AroonItem* p = items[i - 1];
        // Holds two dates: the middle between the items, and the crossing itself by its fraction
        // of the way. For dates 100 and 104 with where = 0.25 these are 102 and 101. The last
        // member is the value at the crossing.
        const STradeSignal s{unit, (p->ownDate + q->ownDate) * 0.5,
                             p->ownDate + x.where[i] * (q->ownDate - p->ownDate), x.at[i]};
        (q->bos > 0 ? m_buySignals : m_sellSignals).push_back(s);
    }
}

// The range depends on the draw style alone, not on the span asked for. Bits 2 and 4 together mean
// the two lines, bit 1 the oscillator, which is tested last and so wins: style 6 gives 0 .. 100,
// style 7 gives -100 .. 100. A style with neither leaves ymin and ymax as they came in.
void GraphDSeriesAroon::SummariseLimitsX(double, double, double& ymin, double& ymax)
{
    const int style = GetDrawStyle();
    if ((style & 6) == 6) {
        ymin = 0.0;
        ymax = 100.0;
    }
    if (style & 1) {
        ymin = -100.0;
        ymax = 100.0;
    }
}

void GraphDSeriesAroon::DoDraw(QPainter& g)
{
    GraphLabelIndicator* label = beginDraw(g);
    if (!label)
        return;
    const int style = GetDrawStyle();
    const LineStyle lines{int(m_barSize), false, false};
    if ((style & 6) == 6) {
        // The two lines fill separate legend slots, 0 for Up and 1 for Down. Both passes place an
        // item at the same x, so the second one does not disturb clientX.
        linePass<AroonItem>(*this, g, flowPen(label, "PenAroonUp"), lines, label, 0,
                            [this](const AroonItem* i) { return Result(i, Up); }, [](int, int, int, int) {});
        linePass<AroonItem>(*this, g, flowPen(label, "PenAroonDown"), lines, label, 1,
                            [this](const AroonItem* i) { return Result(i, Down); }, [](int, int, int, int) {});
    }
    if (style & 1) {
        // The oscillator leaves the legend values alone; every item is in range without a view.
        linePass<AroonItem>(*this, g, flowPen(label, "PenAroonUp"), {int(m_barSize), true, false}, nullptr, 0,
                            [this](const AroonItem* i) { return Result(i, Osc); }, [](int, int, int, int) {});
    }
    g.restore();
    // The signals come after the restore and only when beginDraw succeeded; without a label or an
    // axis they are not drawn either.
    DoDrawSignals(g);
}

QPoint GraphDSeriesAroon::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    // The difference is read out only where both lines have a value.
    return IndicatorDesc_DrawLegend(*this, g, at, size, desc(), [this](const GraphDSet* item, size_t k) {
        if (k != kIndicatorDifference)
            return Result(item, k);
        // The difference is the stored Osc result, not a subtraction made here; the test only
        // decides whether it is shown.
        return Calc_Has(Result(item, Up)) && Calc_Has(Result(item, Down)) ? Result(item, Osc) : kCalcNone;
    });
}

// INT_MIN stands for "no answer", both for a missing item and for an unknown name; the base is not
// asked. A bos of 0 is a real answer: no crossing at that item.
int GraphDSeriesAroon::GetValue_i(const QString& name, int unit, int offset)
{
    const auto* item = static_cast<const AroonItem*>(CA_SelectDSet(unit, offset));
    if (!item)
        return INT_MIN;
    if (flowIs(name, "BoS"))
        return item->bos;
    if (flowIs(name, "BoSage"))
        return item->bosAge;
    return INT_MIN;
}

// This and the update handler below pass to a matching pair of shared functions, so a command
// handled by one should have its state set by the other.
void GraphDSeriesAroon::OnDSeriesContextRange(unsigned id)
{
    DSeries_OnSignalsCommand(*this, id);
}

void GraphDSeriesAroon::OnUpdateDSeriesContextRange(VantroCmdUI& ui)
{
    DSeries_OnUpdateSignalsCommand(*this, ui);
}
