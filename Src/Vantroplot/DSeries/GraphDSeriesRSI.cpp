/*
 * Calculates the RSI, or a stochastic of the RSI, from the closes and draws it with level lines,
 * fills beyond the levels and, for the RSI, a signal line. Appended closes go into the columns,
 * recalcFrom() runs the kernels over them into the two result columns, and drawRSI() reads one of
 * these back. The calc type decides what is calculated and read out, the draw style what is drawn
 * and whose parameters are answered, and the two can differ. Labels are looked up in the form by
 * name and supply the period, levels, pens and brushes. Kernel states kept per unit let a later
 * calculation resume at a given item.
 */
#include "DSeries/GraphDSeriesRSI.h"

#include "CQelpropertiesWnd.h"
#include "Calc/Oscillators.h"
#include "DSeries/IndicatorDesc.h"
#include "DSeries/IndicatorFamily.h"
#include "DSeries/ReadoutBox.h"
#include "Labels/GraphLabelRSI.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <climits>
#include <span>

namespace GraphDSeriesRSI_detail {

// Below the spread of the window's RSI values the stochastic position has no meaning.
inline constexpr double kStochMinSpread = 0.001;

// The same name serves to make the label, to find it again and as the series' type name, so these
// agree as long as they all come from here.
QString labelName(int kind)
{
    return kind == CalcTypeRSI_StochRSI ? QStringLiteral("StochRSI") : QStringLiteral("RSI");
}

// The RSI and the stochastic RSI: the same read-out of the stage RSI, each its own
// names, parameters and fixed range.
const SIndicatorDesc& descOf(int kind)
{
    static const SIndicatorDesc rsi{
        .type = "RSI", .classItem = "DSeriesRSI", .label = GraphLabelRSI::DescRSI,
        .params = {{"RSIperiods", "PeriodsRSI"}, {"OBought", "OBought", true}, {"OSold", "OSold", true}},
        .values = {{"RSI", RSI_RSI}}, .letter = 'R', .mainColumn = RSI_RSI, .fixedMin = 0.0, .fixedMax = 100.0,
        .readout = {{"R: %.1f", "R:", RSI_RSI}}, .cursorFormat = "Y: %.1f",
    };
    // Must follow the RSI description, whose read-out and cursor format it copies. Its value and
    // main column are RSI_RSI, the RSI stage, while the stochastic line is drawn from
    // RSI_StochRSI.
    static const SIndicatorDesc stochastic{
        .type = "StochRSI", .classItem = "DSeriesRSI", .label = GraphLabelRSI::DescStochRSI,
        .params = {{"StochRSIperiods", "PeriodsRSI"}}, .values = {{"StochRSI", RSI_RSI}}, .letter = 'R',
        .mainColumn = RSI_RSI, .fixedMin = 0.0, .fixedMax = 1.0, .readout = rsi.readout,
        .cursorFormat = rsi.cursorFormat,
    };
    return kind == CalcTypeRSI_StochRSI ? stochastic : rsi;
}

}   // namespace GraphDSeriesRSI_detail

GraphDSeriesRSI::GraphDSeriesRSI(const QString& tag, CalcTypeRSI_e calc, DrawStyleRSI_e draw)
    : GraphDSeriesSignal(tag, calc, draw, 0)
{
    m_calcStyle = int(calc);
    m_plotStyle = int(draw);
    m_workYMin = 0.0;
    m_workYMax = calc == CalcTypeRSI_StochRSI ? 1.0 : 100.0;
}

GraphDSeriesRSI::~GraphDSeriesRSI() = default;

// Stored types other than the stochastic one count as RSI, so the rest of the code has just two
// cases to handle.
int GraphDSeriesRSI::CalcKind() const
{
    return GetCalcType() == CalcTypeRSI_StochRSI ? CalcTypeRSI_StochRSI : CalcTypeRSI_RSI;
}

int GraphDSeriesRSI::DrawKind() const
{
    return GetDrawStyle() == DrawStyleRSI_StochRSI ? DrawStyleRSI_StochRSI : DrawStyleRSI_RSI;
}

DovraField GraphDSeriesRSI::CreateGridProps(GraphObject* parent, DovraField& under)
{
    // The class item is declared once and reused on later calls. It has to exist before
    // OnAttach2Form(), which hands it to the label.
    if (!m_classItem && under)
        m_classItem = under.DeclareItem(ClassItemName());
    DovraField result = GraphDSeriesSignal::CreateGridProps(parent, m_classItem);
    OnAttach2Form();
    return result;
}

void GraphDSeriesRSI::OnAttach2Form()
{
    // Each calculation has a label of its own name, so the one for the current kind is found or
    // made here, and the signal part is joined after that.
    IndicatorLabel_FindOrMake<GraphLabelRSI>(m_form, GraphDSeriesRSI_detail::labelName(CalcKind()), this, m_classItem,
                                             [this] { return new GraphLabelRSI(this); });
    joinLabelSignal();
}

int GraphDSeriesRSI::SetCalcType(int type)
{
    // The base class takes the new type first, because OnAttach2Form() asks CalcKind() which label
    // to look for.
    const int result = GraphDSeriesSignal::SetCalcType(type);
    OnAttach2Form();
    return result;
}

CMFCPropertyGridProperty* GraphDSeriesRSI::LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group)
{
    if (!wnd)
        return group;
    return wnd->AddGroup_HEADING(group, QStringLiteral("RSI Data Series"), QStringLiteral("RSI data series display management"));
}

// The close is passed to the columns together with its item, so that the input column stays
// parallel to the unit's items.
void GraphDSeriesRSI::AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close,
                                  double volume)
{
    auto* item = IndicatorBar_Make(NewItem<RSIItem>(), date, unit, open, high, low, close, volume);
    AppendItem(item);
    if (Remaking())
        m_columns.Replace(*item, {close});   // the results before the remade items stay
    else
        m_columns.Append(*item, {close});
}

GraphLabelRSI* GraphDSeriesRSI::SelectLabelRSI() const
{
    return labelFor(CalcKind());
}

// The label of the draw style, where SelectLabelRSI() gives that of the calculation. Levels, pens
// and parameters come from this one, the period of the calculation from the other.
GraphLabelRSI* GraphDSeriesRSI::drawnLabel() const
{
    return labelFor(DrawKind() == DrawStyleRSI_StochRSI ? CalcTypeRSI_StochRSI : CalcTypeRSI_RSI);
}

// Null without a form, without a label of that name, or when the label found is of another class,
// so callers have to test the result.
GraphLabelRSI* GraphDSeriesRSI::labelFor(int kind) const
{
    return m_form ? dynamic_cast<GraphLabelRSI*>(m_form->SelectLabel(GraphDSeriesRSI_detail::labelName(kind)))
                  : nullptr;
}

void GraphDSeriesRSI::RecalcDSetPUnits(int unit)
{
    recalcFrom(unit, 0);
}

// Returns the index the calculation really started at, which is 0 when the kept states could not
// be used.
size_t GraphDSeriesRSI::RecalcDSetPUnitsFrom(int unit, size_t from)
{
    return recalcFrom(unit, from);
}

size_t GraphDSeriesRSI::recalcFrom(int unit, size_t from)
{
    ChartCtrlSinkId();
    const int kind = CalcKind();
    const bool stochastic = kind == CalcTypeRSI_StochRSI;
    const size_t n = UnitItems(unit).size();
    // Resumed only over results and states the last calculation of the unit left with
    // this calculation and period (a step remakes no item of the day unit).
    const bool kept = from > 0 && unit >= EPUnits_Year && unit <= EPUnits_Week
        && m_columns.Results(unit, RSI_RSI).size() == n && m_states[unit].rsi.size() == n
        && m_states[unit].kind == kind;
    // Marks the states as unusable until the kernels have finished, so leaving early below cannot
    // let a later call resume from them. The test for resuming has to read the old kind before
    // this line.
    m_states[unit].kind = 0;
    const double* close = nullptr;
    const int period = beginUnit(unit, kind, close);
    if (!close)
        return 0;
    // The period is known only once beginUnit() has asked the label. If the states were made with
    // 14 and the label now says 21, everything is calculated again from item 0.
    if (!kept || m_states[unit].period != period)
        from = 0;
    double* rsi = m_columns.Output(unit, RSI_RSI);
    double* stoch = m_columns.Output(unit, RSI_StochRSI);
    if (unit >= EPUnits_Year && unit <= EPUnits_Week) {
        // The kernels' states after each item, for the next replay step.
        UnitStates& states = m_states[unit];
        // Resizing keeps the entries before `from`, which a resumed calculation builds on.
        states.rsi.resize(n);
        if (stochastic) {
            states.valids.resize(n);
            // Two stages in fixed order: the RSI goes into its column, then the stochastic places
            // each value within a window of that column. Both resume at the same item.
            Calc_RSIStochStageResumable(close, n, period, from, states.rsi.data(), rsi);
            Calc_WindowStochasticResumable(rsi, n, period, GraphDSeriesRSI_detail::kStochMinSpread, from,
                                           states.valids.data(), stoch);
        } else {
            // The plain RSI has no second stage. A later change to the stochastic finds another
            // kind stored and starts from 0, so the emptied vector is never resumed from.
            states.valids.clear();
            Calc_RSIResumable(close, n, period, from, states.rsi.data(), rsi);
        }
        // Only now do the states match the results, so kind and period are recorded last.
        states.kind = kind;
        states.period = period;
    } else if (stochastic) {
        // Units without kept states are calculated in full; `from` is already 0 here, because
        // resuming requires a unit from year to week.
        Calc_RSIStochStage(close, n, period, rsi);
        Calc_WindowStochastic(rsi, n, period, GraphDSeriesRSI_detail::kStochMinSpread, stoch);
    } else {
        Calc_RSI(close, n, period, rsi);
    }
    if (stochastic) {
        clearSignaline(unit);
    } else {
        // The stochastic column is not calculated for the RSI and is set to none, so no old line
        // can be drawn from it. Entries before `from` were cleared by the calculation being
        // resumed. The minimum keeps the start within the column: with n = 100 and from = 120
        // nothing is written.
        std::fill(stoch + std::min(from, n), stoch + n, kCalcNone);
        // Comes after the kernels, so that the RSI column is complete when the signal line is
        // recalculated.
        RecalcDSet_Signaline(unit, from);
    }
    return from;
}

// Sets the type name and the fixed range for the kind, hands back the closes through `close` and
// returns the period. The caller gives up when `close` is null.
int GraphDSeriesRSI::beginUnit(int unit, int kind, const double*& close)
{
    const bool stochastic = kind == CalcTypeRSI_StochRSI;
    m_typeName = GraphDSeriesRSI_detail::labelName(kind);
    GraphLabelRSI* label = labelFor(kind);
    m_workYMin = 0.0;
    m_workYMax = stochastic ? 1.0 : 100.0;
    if (unit >= 0 && unit <= 5) {
        m_yMin[unit] = m_workYMin;
        m_yMax[unit] = m_workYMax;
    }
    // The label's medium level is overwritten at each stochastic calculation, since the middle of
    // a 0 to 1 range is 0.5.
    if (label && stochastic)
        label->MediumLevel() = 0.5;
    close = m_columns.Inputs(unit, UnitItems<RSIItem>(unit),
                             [](const RSIItem* i, std::array<double, 1>& row) { row[0] = i->close; })[0];
    // Without a label the calculation still runs, with a period of 14.
    return label ? label->Periods() : 14;
}

const std::vector<double>* GraphDSeriesRSI::calcValues(int unit) const
{
    // Static, so the pointer returned for the stochastic stays valid and is never null.
    static const std::vector<double> kNone;
    if (CalcKind() == CalcTypeRSI_StochRSI)
        return &kNone;
    return &m_columns.Results(unit, RSI_RSI);
}

void GraphDSeriesRSI::SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    // The range follows the draw style, so it suits the line shown even when the other kind is
    // calculated.
    const int kind = DrawKind() == DrawStyleRSI_StochRSI ? CalcTypeRSI_StochRSI : CalcTypeRSI_RSI;
    IndicatorDesc_Range(GraphDSeriesRSI_detail::descOf(kind), m_rangeTable, *this, m_unit, xmin, xmax, ymin, ymax,
                        columnOf());
}

void GraphDSeriesRSI::DoDraw(QPainter& g)
{
    drawRSI(g, DrawKind() == DrawStyleRSI_StochRSI);
}

void GraphDSeriesRSI::drawRSI(QPainter& g, bool stochastic)
{
    GraphLabelRSI* label = drawnLabel();
    if (!label || !m_axisX || !m_axisY)
        return;
    label->ClearState();
    GraphDSeries::DoDraw(g);
    const double vmin = m_axisX->GetViewLimitMin();
    const double vmax = m_axisX->GetViewLimitMax();
    const bool limited = Calc_Has(vmin) && Calc_Has(vmax);
    // Without view limits the RSI is not drawn at all, while the stochastic goes on without level
    // lines and without leaving out items by date.
    if (!limited && !stochastic)
        return;
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    // Level lines across the view.
    if (limited) {
        const int x0 = m_axisX->Axis2devX(vmin, 0);
        const int x1 = m_axisX->Axis2devX(vmax, 0);
        const std::pair<const char*, double> levels[] = {
            {"PenOBought", label->OBought()}, {"PenMedium", label->MediumLevel()}, {"PenOSold", label->OSold()}};
        for (const auto& [key, level] : levels) {
            QPen pen;
            GDIp_SetPenFromLogPen(pen, label->Pen(key));
            g.setPen(pen);
            const int y = m_axisY->Axis2devY(level, 0);
            g.drawLine(x0, y, x1, y);
        }
    }
    QPen pen;
    GDIp_SetPenFromLogPen(pen, label->Pen("PenRSI"));
    // Kept as a record because its enabled flag switches the fills on both sides, the oversold one
    // included.
    const LOGBRUSHcrx obRecord = label->Brush("BrushOBought");
    QBrush obBrush, osBrush;
    GDIp_SetBrushFromLogBrushCrx(obBrush, obRecord);
    GDIp_SetBrushFromLogBrushCrx(osBrush, label->Brush("BrushOSold"));
    const int yOB = m_axisY->Axis2devY(label->OBought(), 0);
    const int yOS = m_axisY->Axis2devY(label->OSold(), 0);
    // The line's runs (broken at a none) and the fills beyond the levels, each side's
    // fills drawn at once under the line; over the run of items in view (BeginPlacing),
    // the first of them item `at` of the unit.
    const auto items = BeginPlacing<RSIItem>(vmin, vmax);
    const size_t at = items.empty() ? 0 : size_t(std::max(0, items[0]->unitIndex));
    const std::vector<double>& all = m_columns.Results(m_unit, stochastic ? RSI_StochRSI : RSI_RSI);
    // Shifted so that values[i] belongs to items[i]. If the first item in view is number 200 of
    // 1000, values[0] is result 200 and 800 remain. The minimum gives an empty span when there are
    // fewer results than that.
    const std::span<const double> values(all.data() + std::min(at, all.size()), all.size() - std::min(at, all.size()));
    DSeriesLineRuns line;
    DSeriesFillBatch fills(2);
    double last = -DBL_MAX;
    // Kept between paints so that its memory is reused.
    thread_local std::vector<double> dates;
    dates.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        dates[i] = items[i]->ownDate;
    DSeriesColumnRuns runs;
    runs.Make(m_axisX, dates.data(), items.size(),
              {.from = vmin, .to = vmax, .replay = m_replayOn != 0, .replayDate = m_replayDate, .xOffset = BarCenterOS()});
    // The column path reads the values by index without testing the end, so it needs one for each
    // item; with fewer, the loop further down tests every index.
    if (runs.Searched() && values.size() >= items.size()) {
        g.setRenderHint(QPainter::Antialiasing, DSeries_SmoothLines(runs, true));
        DSeriesYMap yMap;
        yMap.Bind(m_axisY);
        // Items that share a pixel column form one run and are placed at the same x, which keeps
        // the work per paint down when many bars fall on one pixel.
        for (const SColumnRun& r : runs.Runs()) {
            for (size_t i = r.first; i < r.last; ++i)
                items[i]->clientX = r.x;
            const double taken = DSeries_AddColumnBeyondLevels(line, obRecord.enabled ? &fills : nullptr, yOB, yOS,
                                                               r.x, values.data(), r.first, r.last, yMap);
            if (Calc_Has(taken))
                last = taken;
        }
    } else {
        // Unsorted or unusable dates: item by item (an unusable date breaks the line).
        for (size_t i = 0; i < items.size(); ++i) {
            RSIItem* item = items[i];
            // Items outside the view, or after the replay date, are passed over without breaking
            // the line.
            if (limited && (item->ownDate < vmin || item->ownDate > vmax))
                continue;
            if (m_replayOn && item->ownDate > m_replayDate)
                continue;
            const double value = i < values.size() ? values[i] : -DBL_MAX;
            const int x = m_axisX->Axis2devX(item->ownDate, 0) + BarCenterOS();
            item->clientX = x;
            if (!GraphDSeries_IsValidDate(item->ownDate) || !Calc_Has(value)) {
                line.Break();
                continue;
            }
            const int y = m_axisY->Axis2devY(value, 0);
            // A fill spans two neighbouring points, so the first point of a run adds none. The
            // previous point has to be read before line.Add() replaces it.
            if (line.InRun() && obRecord.enabled) {
                const QPoint p = line.Last();
                fills.AddBeyondLevel(0, p.x(), p.y(), x, y, yOB, true);
                fills.AddBeyondLevel(1, p.x(), p.y(), x, y, yOS, false);
            }
            line.Add(QPoint(x, y));
            last = value;
        }
    }
    // The legend has a slot for each kind, 0 for the RSI and 1 for the stochastic, and keeps its
    // cleared state when no value was drawn.
    if (Calc_Has(last))
        label->SetLegendValue(stochastic ? 1 : 0, last);
    // The order matches the batch numbers of the fills: 0 beyond the overbought level, 1 beyond
    // the oversold one.
    const QBrush brushes[] = {obBrush, osBrush};
    fills.Fill(g, brushes);
    line.Draw(g, pen, runs.Dense());
    g.restore();
    // Drawn after the painter is restored, and only for the RSI, as the stochastic has its signal
    // line cleared.
    if (!stochastic)
        DoDraw_Signaline(g);
}

QPoint GraphDSeriesRSI::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    return IndicatorDesc_DrawLegend(*this, g, at, size, GraphDSeriesRSI_detail::descOf(CalcKind()), columnOf());
}

double GraphDSeriesRSI::GetValue_d(const QString& name, int unit, int offset)
{
    // Names in the description of the current calculation are answered from their column; others
    // go on to the base class.
    if (const std::optional<size_t> k = IndicatorDesc_ValueColumn(GraphDSeriesRSI_detail::descOf(CalcKind()), name))
        return m_columns.Value(CA_SelectDSet(unit, offset), *k);
    return GraphDSeriesSignal::GetValue_d(name, unit, offset);
}

int GraphDSeriesRSI::GetParam_i(const QString& name)
{
    // The parameters of the label drawn (the draw style's).
    const int kind = DrawKind() == DrawStyleRSI_StochRSI ? CalcTypeRSI_StochRSI : CalcTypeRSI_RSI;
    return IndicatorDesc_ParamInt(GraphDSeriesRSI_detail::descOf(kind), drawnLabel(), name,
                                  [&] { return GraphDSeriesSignal::GetParam_i(name); });
}

double GraphDSeriesRSI::GetParam_d(const QString& name)
{
    // Without a label the answer is 0.0, not the none given for an unknown name.
    GraphLabelRSI* label = drawnLabel();
    if (!label)
        return 0.0;
    // The levels as doubles, for both calculations.
    if (DSeries_NameIs(name, "OBought"))
        return label->OBought();
    if (DSeries_NameIs(name, "OSold"))
        return label->OSold();
    const int answer = GetParam_i(name);
    // The int answer for no value is changed to the double one, so that INT_MIN does not pass for
    // a real parameter; a period of 14 becomes 14.0.
    return answer == INT_MIN ? -DBL_MAX : double(answer);
}

double GraphDSeriesRSI::GetLastValue(const QString& code)
{
    return IndicatorBar_LastValue(UnitItems<RSIItem>(m_unit).back(), code);
}

double GraphDSeriesRSI::MapDate2value(double date, const QString& code)
{
    const auto* item = static_cast<const RSIItem*>(Date2DSetItem(date));
    const SIndicatorDesc& desc = GraphDSeriesRSI_detail::descOf(CalcKind());
    // When no item lies at the date, the null item is passed on with 0.0, because there is no
    // column entry to read.
    return IndicatorBar_MapValue(item, code, QLatin1Char(desc.letter),
                                 item ? m_columns.Value(item, desc.mainColumn) : 0.0);
}
