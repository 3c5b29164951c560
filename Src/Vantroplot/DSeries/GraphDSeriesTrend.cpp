/*
 * Turns the high, low and close columns of one period unit into ADX, ATR and vortex columns. A
 * recalculation reads the period from the label, gathers the bars with prepare, lets a kernel fill
 * the output columns and then settles the Y range or the signal line. The traits tables tie column
 * numbers to value names, settings keys and pens, so they must agree with the columns the
 * recalculation fills.
 */
#include "DSeries/GraphDSeriesTrend.h"

#include "CQelpropertiesWnd.h"
#include "Calc/TrendRange.h"
#include "Labels/GraphLabelTrendRange.h"

// --- ADX --------------------------------------------------------------------------------

GraphDSeriesADX::GraphDSeriesADX(const QString& tag, CalcTypeADX_e calc, DrawStyleADX_e draw)
    : GraphDSeriesHLC(tag, calc, draw)
{
    m_typeName = QStringLiteral("ADX");
}

const SIndicatorDesc& GraphDSeriesADX::traits() const
{
    // Built once, at the first call, and shared by the series of this class, so nothing that
    // differs between instances may go in. The designated initializers must keep the order in
    // which SIndicatorDesc declares its members, or the code does not compile.
    static const SIndicatorDesc t{
        .type = "ADX", .classItem = "DSeriesADX", .olderItem = "GraphDSeriesADX",
        .label = GraphLabelTrendRange::DescADX, .params = {{"ADXperiods", "PeriodsADX"}},
        .values = {{"ADX", ADX_ADX}, {"DIplus", ADX_DIplus}, {"DIminus", ADX_DIminus}}, .letter = 'M',
        .mainColumn = ADX_ADX, .rangeColumns = {ADX_ADX, ADX_DIminus, ADX_DIplus}, .rangeGate = ADX_ADX,
        .readout = {{"T: %f", "T:", ADX_ADX}, {"E: %f", "E:", ADX_DMplus}},
        .lines = {{ADX_ADX, "PenADX"}, {ADX_DIplus, "PenDIplus"}, {ADX_DIminus, "PenDIminus"}}, .allWhenUnset = false,
    };
    return t;
}

CMFCPropertyGridProperty* GraphDSeriesADX::LatchWithQelpropsWnd_OHLCvStack(CQelpropertiesWnd* wnd,
                                                                          CMFCPropertyGridProperty* group)
{
    return wnd ? wnd->AddGroup_HEADING(group, QStringLiteral("ADX - Average Directional Index"), QString()) : group;
}

void GraphDSeriesADX::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    const int n = period(labelForCalc(), "PeriodsADX");
    // Both ends start at 0, so ADX values between 12 and 40 give the range 0 to 40. A unit outside
    // 1 to 5 leaves the work range at 0 to 0 and the per-unit ranges untouched.
    m_workYMin = m_workYMax = 0.0;
    // Comes before the column pointers are taken; its item count is also the length the kernel and
    // the widening run over.
    const size_t count = prepare(unit).size();
    if (unit < 1 || unit > 5)
        return;
    SCalcADXOut out;
    out.tr = m_columns.Output(unit, ADX_TR);
    out.atr = m_columns.Output(unit, ADX_ATR);
    out.dmPlus = m_columns.Output(unit, ADX_DMplus);
    out.dmMinus = m_columns.Output(unit, ADX_DMminus);
    out.diPlus = m_columns.Output(unit, ADX_DIplus);
    out.diMinus = m_columns.Output(unit, ADX_DIminus);
    out.adx = m_columns.Output(unit, ADX_ADX);
    Calc_ADX(m_columns.Input(unit, HLC_High), m_columns.Input(unit, HLC_Low), m_columns.Input(unit, HLC_Close), count, n, out);
    // Only the ADX column widens the range, although the two DI lines are drawn as well.
    DSeries_Widen(out.adx, count, m_workYMin, m_workYMax);
    m_yMin[unit] = m_workYMin;
    m_yMax[unit] = m_workYMax;
}

// --- ATR --------------------------------------------------------------------------------

GraphDSeriesATR::GraphDSeriesATR(const QString& tag, DrawStyleATR_e draw) : GraphDSeriesHLC(tag, 1, draw)
{
    m_typeName = QStringLiteral("ATR");
    m_workYMin = -5.0;
    m_workYMax = 5.0;
}

const SIndicatorDesc& GraphDSeriesATR::traits() const
{
    // Hi, Lo and Difference are names without a column, marked by kHLCNoField. The period is
    // called "PeriodsATR" in params and "PeriodATR" in pagePeriodKey, so a search for one key
    // misses the other.
    static const SIndicatorDesc t{
        .type = "ATR", .classItem = "DSeriesATR", .olderItem = "GraphDSeriesATR",
        .label = GraphLabelTrendRange::DescATR, .params = {{"ATRperiods", "PeriodsATR"}},
        .values = {{"ATR", ATR_ATR}, {"Hi", kHLCNoField}, {"Lo", kHLCNoField}, {"Difference", kHLCNoField}},
        .letter = 'M', .mainColumn = ATR_ATR, .rangeColumns = {ATR_ATR}, .rangeGate = ATR_ATR,
        .readout = {{"D: %f", "D:", ATR_ATR}}, .cursorFormat = "Y: %.2f", .lines = {{ATR_ATR, "PenATR"}},
        .pageWord = "ATR", .pagePeriodKey = "PeriodATR", .pagePenKey = "LogPenATR",
    };
    return t;
}

void GraphDSeriesATR::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    const int n = period(labelForCalc(), "PeriodsATR");
    const auto items = prepare(unit);
    if (unit < 1 || unit > 5)
        return;
    double* atr = m_columns.Output(unit, ATR_ATR);
    // The ATR column has to be filled before the signal line is worked out, because calcValues
    // hands that same column to it.
    Calc_ATR(m_columns.Input(unit, HLC_High), m_columns.Input(unit, HLC_Low), m_columns.Input(unit, HLC_Close), items.size(), n, nullptr, atr);
    RecalcDSet_Signaline(unit);   // over the ATR column
}

void GraphDSeriesATR::drawSeries(QPainter& g, GraphLabelIndicator& label)
{
    // The signal line is painted after the ATR, so it lies on top where the two cross.
    drawLines(g, label, traits().lines);
    DoDraw_Signaline(g);
}

// --- VORTEX -----------------------------------------------------------------------------

GraphDSeriesVORTEX::GraphDSeriesVORTEX(const QString& tag, DrawStyleVORTEX_e draw)
    : GraphDSeriesHLC(tag, 2, draw)
{
    m_typeName = QStringLiteral("VORTEX");
    m_calcStyle = 2;
    m_plotStyle = 4;
}

const SIndicatorDesc& GraphDSeriesVORTEX::traits() const
{
    static const SIndicatorDesc t{
        .type = "VORTEX", .classItem = "DSeriesVORTEX", .olderItem = "GraphDSeriesVORTEX",
        .label = GraphLabelTrendRange::DescVORTEX, .params = {{"VTXperiods", "PeriodsVORTEX"}},
        .values = {{"VM+", VTX_VMplus}, {"VM-", VTX_VMminus}}, .letter = 'V', .mainColumn = VTX_VIplus,
        .rangeColumns = {VTX_VIplus, VTX_VIminus},
        .readout = {{"P: %f", "P:", VTX_VIplus}, {"M: %f", "M:", VTX_VIminus}},
        .lines = {{VTX_VIplus, "PenVIplus"}, {VTX_VIminus, "PenVIminus"}}, .allWhenUnset = false,
        .pageWord = "VORTEX", .pagePeriodKey = "PeriodVORTEX", .pagePenKey = "LogPenVORTEX",
    };
    return t;
}

void GraphDSeriesVORTEX::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    const int n = period(labelForCalc(), "PeriodsVORTEX");
    // Both index columns widen one range that starts at 1: VI+ between 0.8 and 1.3 with VI-
    // between 0.7 and 1.1 gives 0.7 to 1.3.
    m_workYMin = m_workYMax = 1.0;
    const size_t count = prepare(unit).size();
    if (unit < 1 || unit > 5)
        return;
    SCalcVortexOut out;
    out.tr = m_columns.Output(unit, VTX_TR);
    out.vmPlus = m_columns.Output(unit, VTX_VMplus);
    out.vmMinus = m_columns.Output(unit, VTX_VMminus);
    out.viPlus = m_columns.Output(unit, VTX_VIplus);
    out.viMinus = m_columns.Output(unit, VTX_VIminus);
    Calc_Vortex(m_columns.Input(unit, HLC_High), m_columns.Input(unit, HLC_Low), m_columns.Input(unit, HLC_Close), count, n, out);
    DSeries_Widen(out.viPlus, count, m_workYMin, m_workYMax);
    DSeries_Widen(out.viMinus, count, m_workYMin, m_workYMax);
    m_yMin[unit] = m_workYMin;
    m_yMax[unit] = m_workYMax;
}

