/*
 * Calculates and draws four indicators over the bars of a chart unit: a standard deviation, a DPO,
 * the slope of a linear or second-order fit, and a Fisher transform with its trigger line. Each
 * series has one static descriptor naming its parameters, columns, pens and read-out, which the
 * shared base and the drawing code work from. A recalculation reads the period from the label,
 * prepares the unit's items, has a Calc function fill output columns from the input columns, and
 * then sets the Y range. The slope and Fisher series next search those finished columns for
 * crossings and collect buy and sell signals, which are painted over the lines.
 */
#include "DSeries/GraphDSeriesDeviationSlope.h"

#include "CQelpropertiesWnd.h"
#include "Calc/DeviationSlope.h"
#include "Calc/EMADifference.h"
#include "DSeries/DSeriesShared.h"
#include "DSeries/IndicatorColumns.h"
#include "Labels/GraphLabelDeviationSlope.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"

#include <climits>

namespace GraphDSeriesDeviationSlope_detail {

// The working range from lo .. hi widened by the unit's values; the unit's Y limits
// take it.
void setRange(double& workMin, double& workMax, double* unitMin, double* unitMax, int unit, const double* values,
              size_t n, double lo, double hi)
{
    // The seeds stay inside the range whatever the values are. With 0 and 0 the zero line is
    // always covered: values from 1.2 to 3.4 give 0 to 3.4, and values from -3 to 7 give -3 to 7.
    workMin = lo;
    workMax = hi;
    DSeries_Widen(values, n, workMin, workMax);
    // The unit indexes the limit arrays unchecked, so each caller has to return on a unit outside
    // 1..5 before it gets here.
    unitMin[unit] = workMin;
    unitMax[unit] = workMax;
}

// The read-out's column of SLOPE's signal value (kept by the signal-line base, not in
// the series' columns).
inline constexpr size_t kSLOPESignal = SLP_Fields;

// A code or count kept in a double column; 0 before the first calculation.
int intOf(double v)
{
    // The no-value mark must be caught before the cast, because converting a double outside int's
    // range is undefined in C++.
    return Calc_Has(v) ? int(v) : 0;
}

// The group "Buy-Sell Cosmetics" with the series' signal pens and radius, in the texts of
// the series named `word`.
CMFCPropertyGridProperty* latchSignalCosmetics(GraphDSeries& series, CQelpropertiesWnd* wnd,
                                               CMFCPropertyGridProperty* group, const char* word)
{
    // Without a properties window no rows are added and the caller gets its own group back.
    if (!wnd)
        return group;
    // The page rows below hold bare pointers into these byte arrays, so the arrays must be named
    // locals that live until AddSettingRows has returned. Building the texts inside the row list
    // would leave the pointers dangling.
    const QByteArray w(word);
    const QByteArray heading = w + " data series buy and sell (X-Over) signal cosmetics";
    const QByteArray buy = "Pen that will be used to mark up " + w + " buy signals";
    const QByteArray sell = "Pen that will be used to mark up " + w + " sell signals";
    // Works on a copy: only the page texts are replaced for this series, and the shared signal
    // settings keep their own.
    SGraphSettings page = GraphDSeries::SignalSettings();
    page.page = {
        {nullptr, "Buy-Sell Cosmetics", heading.constData()},
        {"PenBuySignal", "Buy signal pen", buy.constData()},
        {"PenSellSignal", "Sell signal pen", sell.constData()},
        {"SignalRadius", "Signal Radius", "Radius of drawn circular signal image in pixels"},
    };
    series.AddSettingRows(page, wnd, group);
    return group;
}

}   // namespace GraphDSeriesDeviationSlope_detail

namespace DevSlope = GraphDSeriesDeviationSlope_detail;

// --- STDEV ------------------------------------------------------------------------------

GraphDSeriesSTDEV::GraphDSeriesSTDEV(const QString& tag, DrawStyleStdDev_e draw)
    : GraphDSeriesHLC(tag, 1, draw)
{
    m_typeName = QStringLiteral("STDEV");
    // A range to show before the first calculation; setRange replaces it from then on.
    m_workYMin = -5.0;
    m_workYMax = 5.0;
}

// The descriptor is built on the first call and shared by all instances, so it must hold nothing
// that differs between two series. The returned reference stays valid for the rest of the run.
const SIndicatorDesc& GraphDSeriesSTDEV::traits() const
{
    static const SIndicatorDesc t{
        .type = "STDEV", .classItem = "DSeriesSTDEV", .olderItem = "DSeriesStdDev",
        .label = GraphLabelDeviationSlope::DescSTDEV, .params = {{"STDEVperiods", "PeriodsStdDev"}},
        .values = {{"STDEV", STD_STDEV}}, .letter = 'S', .mainColumn = STD_STDEV, .rangeColumns = {STD_STDEV},
        .rangeGate = STD_STDEV, .readout = {{"R: %f", "R:", STD_STDEV}}, .cursorFormat = "Y: %.2f",
        .lines = {{STD_STDEV, "PenStdDev"}}, .allWhenUnset = false,
        .pageWord = "StdDev", .pagePeriodKey = "PeriodStdDev", .pagePenKey = "LogPenStdDev",
    };
    return t;
}

// Renaming goes in two steps, from GraphDSeriesStdDev to DSeriesStdDev here and from there to the
// class item in the base call, so this step has to come first. It is skipped once the item is
// bound, and also where a DSeriesStdDev already exists, which keeps two items from ending up with
// the same name.
DovraField GraphDSeriesSTDEV::CreateGridProps(GraphObject* parent, DovraField& under)
{
    // The oldest name becomes the older one, which the class item then takes over.
    if (!m_item && under && !under.Exists(QStringLiteral("DSeriesStdDev")))
        if (DovraField oldest = under.SelectItem(QStringLiteral("GraphDSeriesStdDev")))
            oldest.r_name().c_name(QStringLiteral("DSeriesStdDev"), 0);
    return GraphDSeriesHLC::CreateGridProps(parent, under);
}

void GraphDSeriesSTDEV::renameOlderLabelItem()
{
    // Settings kept under the label's older name stay in use.
    DovraRefactor_Rename(m_item, QStringLiteral("StdDev"), QStringLiteral("STDEV"));
}

// The unit check comes after prepare, so a unit outside 1..5 still passes through prepare but
// touches no column or limit. The deviation is taken from the closes, and a second output column
// receives the squared deviations.
void GraphDSeriesSTDEV::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    const int n = period(labelForCalc(), "PeriodsStdDev");
    const size_t count = prepare(unit).size();
    if (unit < 1 || unit > 5)
        return;
    double* out = m_columns.Output(unit, STD_STDEV);
    Calc_StoredDeviation(m_columns.Input(unit, HLC_Close), count, n, out, m_columns.Output(unit, STD_SqDev));
    DevSlope::setRange(m_workYMin, m_workYMax, m_yMin, m_yMax, unit, out, count, 0.0, 0.0);
}

// --- DPO --------------------------------------------------------------------------------

GraphDSeriesDPO::GraphDSeriesDPO(const QString& tag, DrawStyleDPO_e draw) : GraphDSeriesHLC(tag, 1, draw)
{
    m_typeName = QStringLiteral("DPO");
    m_workYMin = -5.0;
    m_workYMax = 5.0;
}

// Unlike the other three descriptors this one names no range columns and gives a fixed range of -4
// to 4 instead.
const SIndicatorDesc& GraphDSeriesDPO::traits() const
{
    // "D" is the DPO value: the series has no date code.
    static const SIndicatorDesc t{
        .type = "DPO", .classItem = "DSeriesDPO", .olderItem = "GraphDSeriesDPO",
        .label = GraphLabelDeviationSlope::DescDPO, .params = {{"DPOperiods", "PeriodsDPO"}},
        .values = {{"DPO", DPO_DPO}}, .letter = 'D', .mainColumn = DPO_DPO, .fixedMin = -4.0, .fixedMax = 4.0,
        .readout = {{"D: %f", "D:", DPO_DPO}}, .cursorFormat = "Y: %.2f", .lines = {{DPO_DPO, "PenDPO"}},
        .pageWord = "DPO", .pagePeriodKey = "PeriodDPO", .pagePenKey = "LogPenDPO",
    };
    return t;
}

void GraphDSeriesDPO::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    const int n = period(labelForCalc(), "PeriodsDPO");
    const auto items = prepare(unit);
    const size_t count = items.size();
    if (unit < 1 || unit > 5)
        return;
    // A value needs the bars after it: under replay only the bars shown give one.
    size_t shown = count;
    // Walks back from the newest bar and stops at the first one not later than the replay date,
    // which relies on the items being in ascending date order. With 100 bars of which the last 7
    // are later, shown becomes 93 while count stays 100, so the output column still has a slot for
    // each bar. The test on shown ends the walk when all bars are later or there are none.
    if (IsReplayOn())
        while (shown > 0 && items[shown - 1]->date > GetReplayDate())
            --shown;
    double* out = m_columns.Output(unit, DPO_DPO);
    Calc_DPO(m_columns.Input(unit, HLC_Close), count, shown, n, out);
    DevSlope::setRange(m_workYMin, m_workYMax, m_yMin, m_yMax, unit, out, count, 0.0, 100.0);
}

// The replay date decides which bars the calculation may use, so moving the cursor changes the
// values themselves and a repaint alone would show stale ones.
void GraphDSeriesDPO::OnReplayCursor()
{
    SetRecalcMask(GRM_DSet, 0);
}

void GraphDSeriesDPO::drawSeries(QPainter& g, GraphLabelIndicator& label)
{
    // Both halves of each segment filled against the zero line with the one brush.
    const LOGBRUSHcrx brush = label.Brush("BrushDPO");
    // Without a Y axis the zero line has no device position to fill against, and a disabled brush
    // asks for no fill, so both cases draw the plain line.
    if (!m_axisY || !brush.enabled) {
        drawLines(g, label, traits().lines);
        return;
    }
    const int zero = m_axisY->Axis2devY(0.0, 0);
    // Both band edges are the same device coordinate, which leaves no unfilled strip between the
    // upper and the lower half.
    SLineBands bands{zero, zero, {}, {}};
    GDIp_SetBrushFromLogBrushCrx(bands.upperBrush, brush);
    bands.lowerBrush = bands.upperBrush;
    drawLines(g, label, traits().lines, &bands);
}

// --- SLOPE ------------------------------------------------------------------------------

GraphDSeriesSLOPE::GraphDSeriesSLOPE(const QString& tag, DrawStyleSLOPE_e draw)
    : GraphDSeriesHLC(tag, 1, draw)
{
    m_typeName = QStringLiteral("SLOPE");
    m_signalsEnabled = 1;
    m_plotStyle = 1;
    m_calcStyle = 1;
}

// The S and H read-out entries carry markers in place of column numbers. DoDrawLegend has to
// resolve them before any column is read, so an entry of that kind added here needs its own case
// there.
const SIndicatorDesc& GraphDSeriesSLOPE::traits() const
{
    static const SIndicatorDesc t{
        .type = "SLOPE", .classItem = "DSeriesSLOPE", .label = GraphLabelDeviationSlope::DescSLOPE,
        .params = {{"SLOPEperiods", "PeriodSLOPE"}}, .values = {{"SLOPE", SLP_Slope}}, .letter = 'M',
        .mainColumn = SLP_Slope, .rangeColumns = {SLP_Slope}, .rangeGate = SLP_Slope,
        .readout = {{"M: %f", "M:", SLP_Slope}, {"S: %f", "S:", DevSlope::kSLOPESignal},
                    {"H: %f", "H:", kIndicatorDifference}},
        .cursorFormat = "Y: %.2f", .lines = {{SLP_Slope, "PenSLOPE"}}, .allWhenUnset = false,
        .pageWord = "SLOPE", .pagePeriodKey = "PeriodSLOPE", .pagePenKey = "PenSLOPE",
    };
    return t;
}

DovraField GraphDSeriesSLOPE::CreateGridProps(GraphObject* parent, DovraField& under)
{
    DovraField item = GraphDSeriesHLC::CreateGridProps(parent, under);
    // With no item there is nothing to delete from or declare in, and the two smoothing members
    // keep the values they had.
    if (!item)
        return item;
    // These keys are dropped each time the item is bound, so a value stored under one of them in
    // this item does not outlast the next call.
    for (const char* key : {"BuySignals", "PenBuySignal", "SellSignals", "PenSellSignal", "SignalRadius"})
        item.Delete(QString::fromLatin1(key));
    m_smoothing = item.DeclareItem(QStringLiteral("Smoothing"), DovraData(1u)).r_data().c_uint();
    m_smoothingAlpha = item.DeclareItem(QStringLiteral("SmoothingAlpha"), DovraData(0.5)).r_data().c_double();
    return item;
}

CMFCPropertyGridProperty* GraphDSeriesSLOPE::LatchWithQelpropsWnd_Label(CQelpropertiesWnd* wnd,
                                                                       CMFCPropertyGridProperty* group)
{
    return DevSlope::latchSignalCosmetics(*this, wnd, group, "SLOPE");
}

// The text names the calculation style, not a way of drawing. An unrecognised style reads
// "Unknown" only until a recalculation replaces it.
QString GraphDSeriesSLOPE::GetDrawType_s()
{
    switch (GetCalcType()) {
    case CalcTypeSLOPE_Linear: return QStringLiteral("Linear");
    case CalcTypeSLOPE_Poly2: return QStringLiteral("Poly2");
    default: return QStringLiteral("Unknown");
    }
}

// An unrecognised style is stored back as Poly2, not just treated as such, so GetDrawType_s names
// the fit that was really used.
void GraphDSeriesSLOPE::RecalcDSetPUnits(int unit)
{
    if (GetCalcType() != CalcTypeSLOPE_Linear && GetCalcType() != CalcTypeSLOPE_Poly2)
        SetCalcType(CalcTypeSLOPE_Poly2);
    recalc(unit, GetCalcType());
}

// The fit sets the least window: a period of 2 is raised to 3 for Poly2 but stays 2 for Linear,
// and a period of 0 becomes 2 for Linear.
void GraphDSeriesSLOPE::recalc(int unit, int fit)
{
    ChartCtrlSinkId();
    // A window shorter than the fit's point count would never give a slope.
    const int n = std::max(period(labelForCalc(), "PeriodSLOPE"), fit == CalcTypeSLOPE_Poly2 ? 3 : 2);
    const auto items = prepare(unit);
    if (unit < 1 || unit > 5)
        return;
    const size_t count = items.size();
    // The fit needs the dates as one contiguous array, so they are copied into a scratch column.
    // It receives real dates, not bar numbers, so uneven gaps such as a weekend reach it as
    // elapsed time.
    double* dates = IndicatorColumns::Get(count).Column(0);
    for (size_t i = 0; i < count; ++i)
        dates[i] = items[i]->ownDate;
    double* slope = m_columns.Output(unit, SLP_Slope);
    if (fit == CalcTypeSLOPE_Poly2)
        Calc_Poly2Slope(dates, m_columns.Input(unit, HLC_Close), count, n, slope);
    else
        Calc_LinearSlope(dates, m_columns.Input(unit, HLC_Close), count, n, slope);
    for (size_t i = 0; i < count; ++i)
        items[i]->valueY = slope[i];
    // The range and the crossings both read the slope column, so they must follow the fit.
    DevSlope::setRange(m_workYMin, m_workYMax, m_yMin, m_yMax, unit, slope, count, 0.0, 0.0);
    RecalcDSet_Crossovers(unit);
    RecalcDSet_Signaline(unit);
}

// Turns sign changes of the slope into signals. The codes and ages are also kept as doubles in two
// columns, from which GetValue_i reads them back as whole numbers.
void GraphDSeriesSLOPE::RecalcDSet_Crossovers(int unit)
{
    const auto pass = beginCrossings(unit);
    // When no pass is given, the code and age columns and the signal lists are left as they are at
    // this point.
    if (!pass)
        return;
    const size_t count = pass->items.size();
    Calc_ZeroCrossings(m_columns.Output(unit, SLP_Slope), count, pass->codes, pass->ages);
    double* bos = m_columns.Output(unit, SLP_BoS);
    double* age = m_columns.Output(unit, SLP_Age);
    for (size_t i = 0; i < count; ++i) {
        bos[i] = pass->codes[i];
        age[i] = pass->ages[i];
        // Only bars with a code go on, and the step below reads the bar before. The first bar must
        // therefore never carry a code, which holds as a crossing needs two bars. For bars dated
        // 100 and 101 the circle lands at 100.5 with value 0; a positive code makes it a buy, a
        // negative one a sell.
        if (!pass->codes[i])
            continue;
        // The circle sits on the zero line midway between the two bars.
        const double mid = (pass->items[i - 1]->ownDate + pass->items[i]->ownDate) * 0.5;
        (pass->codes[i] > 0 ? m_buySignals : m_sellSignals).push_back({unit, mid, mid, 0.0});
    }
}

void GraphDSeriesSLOPE::drawSeries(QPainter& g, GraphLabelIndicator& label)
{
    drawLines(g, label, traits().lines);
    // Painted after the slope line, with the signal circles last so that they lie on top of both
    // lines.
    DoDraw_Signaline(g);
    DoDrawSignals(g);
}

QPoint GraphDSeriesSLOPE::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    // The signal comes from the signal-line base, the difference from both.
    return IndicatorDesc_DrawLegend(*this, g, at, size, traits(), [this](const GraphDSet* item, size_t k) {
        // The markers are tested before Field is called, because neither stands for a column of
        // this series.
        if (k == DevSlope::kSLOPESignal)
            return SignalValue(item);
        if (k == kIndicatorDifference)
            return IndicatorDesc_Difference(Field(item, SLP_Slope), SignalValue(item));
        return Field(item, k);
    });
}

// Answers the signal line and its distance from the slope here and leaves other names to the base
// class. A slope of 0.8 with a signal of 0.5 gives a difference of 0.3.
double GraphDSeriesSLOPE::GetValue_d(const QString& name, int unit, int offset)
{
    const bool signal = DSeries_NameIs(name, "SLOPEsignal");
    if (signal || DSeries_NameIs(name, "SLOPEdiff")) {
        const GraphDSet* item = CA_SelectDSet(unit, offset);
        if (!item)
            return kCalcNone;
        const double line = SignalValue(item);
        if (signal)
            return line;
        const double slope = Field(item, SLP_Slope);
        // Both values are tested first, since subtracting a no-value mark would yield a huge
        // number that no longer reads as "none".
        return Calc_Has(slope) && Calc_Has(line) ? slope - line : kCalcNone;
    }
    return GraphDSeriesHLC::GetValue_d(name, unit, offset);
}

int GraphDSeriesSLOPE::GetValue_i(const QString& name, int unit, int offset)
{
    const bool bos = DSeries_NameIs(name, "BoS");
    if (bos || DSeries_NameIs(name, "BoSage")) {
        const GraphDSet* item = CA_SelectDSet(unit, offset);
        // INT_MIN says there is no such bar, while 0 says the bar exists but has no code or age
        // yet, so callers can tell the two apart.
        return item ? DevSlope::intOf(Field(item, bos ? SLP_BoS : SLP_Age)) : INT_MIN;
    }
    return GraphDSeriesHLC::GetValue_i(name, unit, offset);
}

// --- EhlerFT ----------------------------------------------------------------------------

GraphDSeriesEhlerFT::GraphDSeriesEhlerFT(const QString& tag, DrawStyleEhlerFT_e draw)
    : GraphDSeriesHLC(tag, 1, draw)
{
    m_typeName = QStringLiteral("EhlerFT");
    m_signalsEnabled = 1;
}

// Both period names answer from the one PeriodsFisher setting, as the trigger has no period of its
// own. Only the Fisher column counts for the range, here as in the recalculation.
const SIndicatorDesc& GraphDSeriesEhlerFT::traits() const
{
    static const SIndicatorDesc t{
        .type = "EhlerFT", .classItem = "DSeriesEhlerFT", .label = GraphLabelDeviationSlope::DescEhlerFT,
        .params = {{"EMAperiods", "PeriodsFisher"}, {"Signalperiods", "PeriodsFisher"}},
        .values = {{"EhlerFT", EFT_Fisher}, {"EhlerFTsignal", EFT_Trigger}}, .letter = 'T', .mainColumn = EFT_Fisher,
        .rangeColumns = {EFT_Fisher}, .rangeGate = EFT_Fisher,
        .readout = {{"T: %f", "T:", EFT_Fisher}, {"S: %f", "S:", EFT_Trigger}},
        .lines = {{EFT_Fisher, "PenEhlerFT"}, {EFT_Trigger, "PenFAMA"}},
    };
    return t;
}

// Works from highs and lows, not closes. One call fills both the Fisher and the trigger column,
// and the signal search compares the two, so it has to come last.
void GraphDSeriesEhlerFT::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    const int n = period(labelForCalc(), "PeriodsFisher");
    const size_t count = prepare(unit).size();
    if (unit < 1 || unit > 5)
        return;
    double* fisher = m_columns.Output(unit, EFT_Fisher);
    Calc_FisherTransform(m_columns.Input(unit, HLC_High), m_columns.Input(unit, HLC_Low), count, n, fisher, m_columns.Output(unit, EFT_Trigger));
    DevSlope::setRange(m_workYMin, m_workYMax, m_yMin, m_yMax, unit, fisher, count, 0.0, 0.0);
    RecalcDSet_Signals(unit);
}

void GraphDSeriesEhlerFT::RecalcDSet_Signals(int unit)
{
    const auto pass = beginCrossings(unit);
    if (!pass)
        return;
    const size_t count = pass->items.size();
    IndicatorColumns& scratch = IndicatorColumns::Get(count);
    // Scratch space for the position and the value of each crossing, needed only until the signals
    // have been appended.
    double* where = scratch.Column(0);
    double* at = scratch.Column(1);
    Calc_Crossovers(m_columns.Output(unit, EFT_Fisher), m_columns.Output(unit, EFT_Trigger), count, false,
                    {pass->codes, pass->ages, where, at});
    // The two lines can meet at any height, so the circles take the calculated crossing point,
    // where the slope series can simply use the zero line.
    DSeries_AppendCrossings(unit, pass->items, pass->codes, where, at, count, m_buySignals, m_sellSignals);
    double* bos = m_columns.Output(unit, EFT_BoS);
    for (size_t i = 0; i < count; ++i)
        bos[i] = pass->codes[i];
}

CMFCPropertyGridProperty* GraphDSeriesEhlerFT::LatchWithQelpropsWnd_Label(CQelpropertiesWnd* wnd,
                                                                         CMFCPropertyGridProperty* group)
{
    return DevSlope::latchSignalCosmetics(*this, wnd, group, "EhlerFT");
}

// Other names are refused with INT_MIN and do not reach the base class, so that result can mean an
// unknown name as well as a bar that does not exist.
int GraphDSeriesEhlerFT::GetValue_i(const QString& name, int unit, int offset)
{
    const bool bos = DSeries_NameIs(name, "BoS");
    if (!bos && !DSeries_NameIs(name, "BoSage"))
        return INT_MIN;
    const GraphDSet* item = CA_SelectDSet(unit, offset);
    if (!item)
        return INT_MIN;
    return bos ? DevSlope::intOf(Field(item, EFT_BoS)) : 0;
}

void GraphDSeriesEhlerFT::drawSeries(QPainter& g, GraphLabelIndicator& label)
{
    drawLines(g, label, traits().lines);
    DoDrawSignals(g);
}
