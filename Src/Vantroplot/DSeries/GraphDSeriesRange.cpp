/*
 * Calculates and draws the oscillators built from the high, low and close columns of the shared
 * bars: %K with %D, Williams %R and CCI. Each traits() table gives the shared base the names,
 * columns and value format. On a recalculation a series reads its periods from the label, has
 * prepare() ready the unit's columns, runs its kernel into them and sets the unit's Y range. The
 * two band oscillators then rebuild the signal line, which reads the value column and so must come
 * last. Drawing works from the columns left by the last calculation.
 */
#include "DSeries/GraphDSeriesRange.h"

#include "CQelpropertiesWnd.h"
#include "Calc/TrendRange.h"
#include "Labels/GraphLabelTrendRange.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"

#include <climits>

namespace GraphDSeriesRange_detail {

// The %K and %D fields of a calc style; false for another style.
bool formFields(int style, size_t& k, size_t& d)
{
    // Another style leaves k and d untouched. Callers start them at 0, which is the raw %K field,
    // so they must test the answer before using them.
    switch (style) {
    case CalcStyleSTO_Fast: k = STO_FastK; d = STO_FastD; return true;
    case CalcStyleSTO_Slow: k = STO_SlowK; d = STO_SlowD; return true;
    case CalcStyleSTO_Full: k = STO_FullK; d = STO_FullD; return true;
    default: return false;
    }
}

const SIndicatorLabelDesc& stoDesc()
{
    return *GraphLabelSTO::DescOf(CalcStyleSTO_Full);
}

// The band oscillators' read-out after the date: the value, then the cursor's height.
std::vector<SIndicatorReadout> bandReadout(size_t field)
{
    return {{"R: %.1f", "R:", field}};
}

}   // namespace GraphDSeriesRange_detail

// --- Stochastic ---------------------------------------------------------------------------

GraphDSeriesSTO::GraphDSeriesSTO(const QString& tag, DrawStyleSTO_e draw)
    : GraphDSeriesHLC(tag, CalcStyleSTO_Full, draw)
{
    m_typeName = QStringLiteral("STO");
    m_calcStyle = int(CalcStyleSTO_Full);
    // A calculated unit gets its range of 0 to 100 from RecalcDSetPUnits, not from these two
    // values.
    m_workYMin = -2.0;
    m_workYMax = 2.0;
}

const SIndicatorDesc& GraphDSeriesSTO::traits() const
{
    // Built at the first call and shared by all instances, so nothing in it may depend on one
    // series' calc type or label.
    static const SIndicatorDesc t{
        .type = "STO", .classItem = "DSeriesSTO", .olderItem = "GraphDSeriesSTO",
        .label = GraphDSeriesRange_detail::stoDesc, .params = {{"Kperiods", "PeriodsK"}},
        .values = {{"FastK", STO_FastK}, {"FastD", STO_FastD}, {"SlowK", STO_SlowK}, {"SlowD", STO_SlowD},
                   {"FullK", STO_FullK}, {"FullD", STO_FullD}},
        .letter = 'F', .mainColumn = STO_FastD, .fixedMin = 0.0, .fixedMax = 100.0,
        .readout = {{"H: %f", "M:", STO_RawK}}, .centred = false,
    };
    return t;
}

GraphLabelIndicator* GraphDSeriesSTO::makeLabel()
{
    return new GraphLabelSTO(this);
}

CMFCPropertyGridProperty* GraphDSeriesSTO::LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group)
{
    // The settings are the label's; the series shows its heading only.
    if (!wnd)
        return group;
    return wnd->AddGroup_HEADING(group, QStringLiteral("STO Data Series"),
                                 QStringLiteral("Stochastic Oscillator data series display management"));
}

void GraphDSeriesSTO::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    GraphLabelIndicator* label = labelForCalc();
    const int periodK = period(label, "PeriodsK");
    const int periodD = period(label, "PeriodsD");
    const int periodX = period(label, "PeriodsX");
    const size_t n = prepare(unit).size();
    if (unit < 1 || unit > 5)
        return;
    m_yMin[unit] = 0.0;
    // This has to run before the kernels write. After a change from the fast to the full form it
    // empties the old FastK and FastD; run later, it would wipe the new results as well.
    m_yMax[unit] = 100.0;
    // Every unit gets its form's smoothing; the fields of the other forms stay none.
    m_columns.ClearOutputs(unit);
    const double* close = m_columns.Input(unit, HLC_Close);
    double* raw = m_columns.Output(unit, STO_RawK);
    // The raw %K places the close within the period's range: lowest 10, highest 20 and close 18
    // give 80.
    Calc_StochasticK(m_columns.Input(unit, HLC_High), m_columns.Input(unit, HLC_Low), close, n, periodK, raw);
    size_t k = 0, d = 0;
    // A calc type without a form gets the raw %K alone.
    if (GraphDSeriesRange_detail::formFields(GetCalcType(), k, d))
        Calc_StochasticSmooth(raw, close, n, CalcStochForm(GetCalcType()), periodD, periodX, m_columns.Output(unit, k),
                              m_columns.Output(unit, d));
}

void GraphDSeriesSTO::drawSeries(QPainter& g, GraphLabelIndicator& label)
{
    size_t k = 0, d = 0;
    if (GraphDSeriesRange_detail::formFields(GetCalcType(), k, d)) {
        drawLines(g, label, {{k, "PenK"}, {d, "PenD"}});
        return;
    }
    // One zero for each item of the current unit, because the line passes read the values by item
    // index.
    const std::vector<double> zeros(UnitItems(m_unit).size(), 0.0);
    DSeries_DrawLinePasses(*this, g, label, {{zeros.data(), label.Pen("PenK"), 0}, {zeros.data(), label.Pen("PenD"), 1}},
                           {0, true});
}

int GraphDSeriesSTO::GetParam_i(const QString& name)
{
    GraphLabelIndicator* label = SelectLabel();
    if (!label)
        return 0;
    // The params of traits() hold only the %K period, so these two names are answered before the
    // base sees the request.
    if (DSeries_NameIs(name, "Dperiods"))
        return label->Period("PeriodsD");
    if (DSeries_NameIs(name, "Xperiods"))
        return label->Period("PeriodsX");
    return GraphDSeriesHLC::GetParam_i(name);
}

// --- Band oscillators -------------------------------------------------------------------

GraphDSeriesBandOsc::GraphDSeriesBandOsc(const QString& tag, int drawStyle)
    : GraphDSeriesHLC(tag, 1, drawStyle)
{
}

double GraphDSeriesBandOsc::OBought() const
{
    GraphLabelIndicator* label = SelectLabel();
    return label ? label->Double("OBought") : kCalcNone;
}

double GraphDSeriesBandOsc::OSold() const
{
    GraphLabelIndicator* label = SelectLabel();
    return label ? label->Double("OSold") : kCalcNone;
}

void GraphDSeriesBandOsc::DoDraw_OBoughtSoldBars(QPainter& g, GraphLabelIndicator& label)
{
    const double ob = label.Double("OBought");
    const double os = label.Double("OSold");
    DSeries_DrawLevelLines(*this, g, label, {{"PenOBought", ob}, {"PenMedium", MediumLevel()}, {"PenOSold", os}});
    if (!m_axisY)
        return;
    // The bands are limited in device rows, so the levels go through the Y axis first; without an
    // axis there is nothing to map them with.
    SLineBands bands{m_axisY->Axis2devY(ob, 0), m_axisY->Axis2devY(os, 0), {}, {}};
    const LOGBRUSHcrx upper = label.Brush("BrushOBought");
    GDIp_SetBrushFromLogBrushCrx(bands.upperBrush, upper);
    GDIp_SetBrushFromLogBrushCrx(bands.lowerBrush, label.Brush("BrushOSold"));
    drawLines(g, label, traits().lines, upper.enabled ? &bands : nullptr);
}

void GraphDSeriesBandOsc::drawSeries(QPainter& g, GraphLabelIndicator& label)
{
    // The order sets what lies on top: the signal line and its own bands are painted over the
    // value line and the level fills.
    DoDraw_OBoughtSoldBars(g, label);
    DoDraw_Signaline(g);
}

// --- Williams %R ------------------------------------------------------------------------

GraphDSeriesWmR::GraphDSeriesWmR(const QString& tag, DrawStyleWilliams_e draw) : GraphDSeriesBandOsc(tag, draw)
{
    m_typeName = QStringLiteral("WmR");
    m_calcStyle = 1;
    m_workYMin = -100.0;
    m_workYMax = 0.0;
}

const SIndicatorDesc& GraphDSeriesWmR::traits() const
{
    static const SIndicatorDesc t{
        .type = "WmR", .classItem = "DSeriesWmR", .olderItem = "DSeriesWilliams", .label = GraphLabelWmR::Desc,
        .params = {{"WmRperiods", "PeriodsWmR"}}, .values = {{"WmR", 0}}, .letter = 'W', .mainColumn = 0,
        .fixedMin = -100.0, .fixedMax = 0.0, .readout = GraphDSeriesRange_detail::bandReadout(0),
        .cursorFormat = "Y: %.1f", .lines = {{0, "PenWmR"}},
    };
    return t;
}

GraphLabelIndicator* GraphDSeriesWmR::makeLabel()
{
    return new GraphLabelWmR(this);
}

double GraphDSeriesWmR::MediumLevel() const
{
    return GraphLabelWmR::kMedium;
}

// The test for an existing "WmR" item keeps settings already stored under that name from being
// replaced by the older ones.
void GraphDSeriesWmR::renameOlderLabelItem()
{
    // The label's item of the older layout takes its name.
    if (!m_item.Exists(QStringLiteral("WmR")))
        DSeries_ClassItem(m_item, QStringLiteral("WmR"), QStringLiteral("Williams"));
}

void GraphDSeriesWmR::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    const int n = period(labelForCalc(), "PeriodsWmR");
    const auto items = prepare(unit);
    if (unit < 1 || unit > 5)
        return;
    m_yMin[unit] = -100.0;
    m_yMax[unit] = 0.0;
    double* wmr = m_columns.Output(unit, 0);
    // The same position in the range as %K, counted down from the top: lowest 10, highest 20 and
    // close 18 give -20, a close at the highest gives 0.
    Calc_WilliamsR(m_columns.Input(unit, HLC_High), m_columns.Input(unit, HLC_Low), m_columns.Input(unit, HLC_Close), items.size(), n, wmr);
    // Reads the column just filled, through calcValues(), so it cannot move above the kernel.
    RecalcDSet_Signaline(unit);
}

// --- CCI --------------------------------------------------------------------------------

GraphDSeriesCCI::GraphDSeriesCCI(const QString& tag, DrawStyleCCI_e draw) : GraphDSeriesBandOsc(tag, draw)
{
    m_typeName = QStringLiteral("CCI");
    m_workYMin = -150.0;
    m_workYMax = 150.0;
}

const SIndicatorDesc& GraphDSeriesCCI::traits() const
{
    static const SIndicatorDesc t{
        .type = "CCI", .classItem = "DSeriesCCI", .label = GraphLabelTrendRange::DescCCI,
        .params = {{"CCIperiods", "PeriodsCCI"}}, .values = {{"CCI", CCI_CCI}}, .letter = 'M', .mainColumn = CCI_CCI,
        .rangeColumns = {CCI_CCI}, .readout = GraphDSeriesRange_detail::bandReadout(CCI_CCI), .cursorFormat = "Y: %.1f",
        .lines = {{CCI_CCI, "PenCCI"}},
    };
    return t;
}

CMFCPropertyGridProperty* GraphDSeriesCCI::LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group)
{
    // The settings are the label's and the signal line's; the series shows its heading only.
    if (!wnd)
        return group;
    return wnd->AddGroup_HEADING(group, QStringLiteral("CCI Data Series"),
                                 QStringLiteral("Commodity Channel Index (CCI) data series display management"));
}

double GraphDSeriesCCI::MediumLevel() const
{
    return GraphLabelTrendRange::kCCIMedium;
}

void GraphDSeriesCCI::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    const int n = period(labelForCalc(), "PeriodsCCI");
    const auto items = prepare(unit);
    if (unit < 1 || unit > 5)
        return;
    double* cci = m_columns.Output(unit, CCI_CCI);
    // CCI is the typical price's distance from its mean, divided by 0.015 times the mean
    // deviation: price 110, mean 100 and deviation 10 give about 66.7. The typical prices stay in
    // a column of their own.
    Calc_CCI(m_columns.Input(unit, HLC_High), m_columns.Input(unit, HLC_Low), m_columns.Input(unit, HLC_Close), items.size(), n,
             m_columns.Output(unit, CCI_TP), cci);
    // Starting from 0 for each unit keeps the previous unit's range out and 0 inside this one:
    // values from 40 to 120 give 0 to 120.
    m_workYMin = m_workYMax = 0.0;
    DSeries_Widen(cci, items.size(), m_workYMin, m_workYMax);
    m_yMin[unit] = m_workYMin;
    m_yMax[unit] = m_workYMax;
    RecalcDSet_Signaline(unit);
}

void GraphDSeriesCCI::SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    visibleRange({CCI_CCI}, kHLCNoField, xmin, xmax, ymin, ymax);
    // The levels are always in view (none without a label).
    const double os = OSold(), ob = OBought();
    // Each side takes the wider of the visible values and its level: values from -50 to 130 with
    // levels -100 and 100 give -100 to 130. If only one of the two exists it is used alone, and
    // with neither the limit stays none.
    ymin = Calc_Has(ymin) && Calc_Has(os) ? std::min(ymin, os) : Calc_Has(os) ? os : ymin;
    ymax = Calc_Has(ymax) && Calc_Has(ob) ? std::max(ymax, ob) : Calc_Has(ob) ? ob : ymax;
}
