/*
 * Computes and draws four price overlays: a deviation band, an average-based channel, a high-low
 * channel and a pair of stop lines. Each class describes itself in a static traits record, writes
 * results through m_columns into columns per unit and field, and draws by passing those fields as
 * ShownColumn together with pens from its label. The first three do this in the compute and
 * drawOverlay hooks of the overlay base. The stop series leaves both hooks empty and overrides
 * calculation, drawing and range itself, because it has one label per stop. Its true range must be
 * calculated before either stop.
 */
#include "DSeries/GraphDSeriesBands.h"

#include "Calc/Bands.h"
#include "Calc/TrendRange.h"
#include "DSeries/IndicatorFamily.h"
#include "Labels/GraphLabelBands.h"

#include <QPainter>
#include <algorithm>
#include <climits>

// --- GraphDSeriesBB ---------------------------------------------------------------------------

GraphDSeriesBB::GraphDSeriesBB(const QString& tag, DrawStyleBB_e draw)
    : GraphDSeriesOverlay(tag, 1, draw, BB_Fields)
{
    m_typeName = QStringLiteral("BB");
    // Starting range only; compute replaces it with 0 to 100.
    m_workYMin = -5.0;
    m_workYMax = 5.0;
}

const SOverlayTraits& GraphDSeriesBB::traits() const
{
    // Built on the first call and then shared by all objects of this class, so the returned
    // reference stays valid. Nothing that belongs to a single series may go in here.
    static const SOverlayTraits t{
        .typeName = "BB", .classItem = "DSeriesBB", .olderItems = {"GraphDSeriesBB"}, .refWord = "BB",
        .wikiKey = "Wiki", .wikiDefault = "https://en.wikipedia.org/wiki/Bollinger_Bands",
        .videoDefault = "https://www.youtube.com/results?search_query=Bollinger+Bands", .pageWord = "BB",
        .pagePeriodKey = "PeriodBB", .pagePenKey = "LogPenBB", .pageTitle = nullptr, .pageDescription = nullptr,
        .label = GraphLabelBands::DescBB, .values = {{"BB+", BB_Upper}, {"BBsma", BB_SMA}, {"BB-", BB_Lower}},
        .params = {{"Kvalue", "KValue", true}, {"SMAperiods", "SMAperiods"}}, .readout = {{"U: %f", "U:", BB_Upper}},
        .rangeLow = BB_Lower, .rangeHigh = BB_Upper,
    };
    return t;
}

void GraphDSeriesBB::compute(int unit, GraphLabelIndicator* label)
{
    m_workYMin = 0.0;
    m_workYMax = 100.0;
    // The count comes from the unit's items and the prices from the unit's close column, so both
    // must be taken for the same unit. The kernel writes straight into the three output columns.
    const auto items = UnitItems<OverlayItem>(unit);
    Calc_Bollinger(m_columns.Close(unit), items.size(), period(label, "SMAperiods"), number(label, "KValue"),
                   m_columns.Out(unit, BB_Upper), m_columns.Out(unit, BB_SMA), m_columns.Out(unit, BB_Lower));
}

void GraphDSeriesBB::drawOverlay(QPainter& g, GraphLabelIndicator& label)
{
    // The points are built once and used for the edges and the mean, so all three lines share the
    // same x positions.
    const SOverlayPoints pts = points(nullptr, true);
    const LOGPEN bands = label.Pen("PenBands");
    // Both edges use the same pen. The first brush is the label's fill; the second is a default
    // QBrush, which paints nothing.
    SOverlayBand band{ShownColumn(BB_Upper), ShownColumn(BB_Lower), bands, bands,
                      {DSeries_OverlayBrush(label.Brush("BrushFill")), QBrush()}, nullptr,
                      GraphLabelBands::BB_Upper, GraphLabelBands::BB_Lower};
    // The band goes first so that its fill does not cover the mean line.
    drawBand(g, label, pts, band);
    drawLine(g, label, pts, ShownColumn(BB_SMA), label.Pen("PenSMA"), GraphLabelBands::BB_SMA);
}

// --- GraphDSeriesKeltner ------------------------------------------------------------------------

GraphDSeriesKeltner::GraphDSeriesKeltner(const QString& tag, DrawStyleKeltner_e draw)
    : GraphDSeriesOverlay(tag, 1, draw, Keltner_Fields)
{
    m_typeName = QStringLiteral("Keltner");
    m_workYMin = -5.0;
    m_workYMax = 5.0;
}

const SOverlayTraits& GraphDSeriesKeltner::traits() const
{
    // The values, the read-out and the range limits name the two channel lines only. The average
    // and the ATR have fields of their own but are not offered under a name here.
    static const SOverlayTraits t{
        .typeName = "Keltner", .classItem = "DSeriesKeltner", .olderItems = {"GraphDSeriesKeltner"},
        .refWord = "Keltner", .wikiKey = "Wiki", .wikiDefault = "https://en.wikipedia.org/wiki/Keltner_channel",
        .videoDefault = nullptr, .pageWord = "Keltner", .pagePeriodKey = "PeriodKeltner", .pagePenKey = "LogPenKeltner",
        .pageTitle = nullptr, .pageDescription = nullptr, .label = GraphLabelBands::DescKeltner,
        .values = {{"KeltnerHi", Keltner_Upper}, {"KeltnerLo", Keltner_Lower}},
        .params = {{"EMAperiods", "PeriodsEMA"}, {"ATRperiods", "PeriodsATR"}},
        .readout = {{"U: %f", "U:", Keltner_Upper}}, .rangeLow = Keltner_Lower, .rangeHigh = Keltner_Upper,
    };
    return t;
}

void GraphDSeriesKeltner::compute(int unit, GraphLabelIndicator* label)
{
    const size_t n = UnitItems(unit).size();
    // The kernel receives its four target columns through this struct, so each pointer must be set
    // before the call. With an average of 50, an ATR of 2 and an offset of 1.5 the lines lie at 53
    // and 47.
    SCalcKeltnerOut out;
    out.ema = m_columns.Out(unit, Keltner_EMA);
    out.atr = m_columns.Out(unit, Keltner_ATR);
    out.upper = m_columns.Out(unit, Keltner_Upper);
    out.lower = m_columns.Out(unit, Keltner_Lower);
    Calc_Keltner(m_columns.High(unit), m_columns.Low(unit), m_columns.Close(unit), n, period(label, "PeriodsEMA"),
                 period(label, "PeriodsATR"), number(label, "OffsetsATR"), out);
}

void GraphDSeriesKeltner::drawOverlay(QPainter& g, GraphLabelIndicator& label)
{
    // One set of points and one pen serve both lines. They are drawn as separate lines, not as a
    // band, so there is no fill between them.
    const SOverlayPoints pts = points(nullptr, true, false);
    const LOGPEN pen = label.Pen("PenChannels");
    drawLine(g, label, pts, ShownColumn(Keltner_Upper), pen, GraphLabelBands::Keltner_Upper);
    drawLine(g, label, pts, ShownColumn(Keltner_Lower), pen, GraphLabelBands::Keltner_Lower);
}

// --- GraphDSeriesDonchian -----------------------------------------------------------------------

GraphDSeriesDonchian::GraphDSeriesDonchian(const QString& tag, DrawStyleDonchian_e draw)
    : GraphDSeriesOverlay(tag, 1, draw, Donchian_Fields)
{
    m_typeName = QStringLiteral("Donchian");
    m_workYMin = -5.0;
    m_workYMax = 5.0;
}

const SOverlayTraits& GraphDSeriesDonchian::traits() const
{
    // The older items take the class item's name, so that their settings stay in use.
    // "PriceChannels" is not among them: the chart node's switch of this overlay is
    // stored under that name.
    static const SOverlayTraits t{
        .typeName = "Donchian", .classItem = "Donchian",
        .olderItems = {"GraphDSeriesPChan", "DSeriesPChan", "DSeriesDonchian"}, .refWord = "Donchian",
        .wikiKey = "wiki", .wikiDefault = "https://en.wikipedia.org/wiki/Donchian_channel", .videoDefault = "",
        .pageWord = "PChan", .pagePeriodKey = "PeriodPChan", .pagePenKey = "LogPenPChan",
        .pageTitle = "CHAR - Price Channels Overlay",
        .pageDescription = "Price Channels (CHAN) overlay calculation and display parameters",
        .label = GraphLabelBands::DescDonchian,
        .values = {{"DChi", Donchian_Upper}, {"DC", Donchian_Mean}, {"DClo", Donchian_Lower}},
        .params = {{"DCperiods", "PeriodsPC"}}, .readout = {{"U: %f", "U:", Donchian_Upper}},
        .rangeLow = Donchian_Lower, .rangeHigh = Donchian_Upper,
    };
    return t;
}

void GraphDSeriesDonchian::compute(int unit, GraphLabelIndicator* label)
{
    const size_t n = UnitItems(unit).size();
    double* upper = m_columns.Out(unit, Donchian_Upper);
    double* lower = m_columns.Out(unit, Donchian_Lower);
    double* mean = m_columns.Out(unit, Donchian_Mean);
    // The kernel fills the two extremes only. The loop for the mean reads them and therefore has
    // to come after this call.
    Calc_WindowExtremes(m_columns.High(unit), m_columns.Low(unit), m_columns.Close(unit), n,
                        period(label, "PeriodsPC"), CalcTake::HighAndLow, upper, lower);
    // A bar lacking either extreme gets no mean, because averaging the "no value" marker with a
    // price would give a false number. With 110 and 90 the mean is 100.
    for (size_t i = 0; i < n; ++i)
        mean[i] = Calc_Has(upper[i]) && Calc_Has(lower[i]) ? (upper[i] + lower[i]) / 2.0 : kCalcNone;
}

void GraphDSeriesDonchian::drawOverlay(QPainter& g, GraphLabelIndicator& label)
{
    const SOverlayPoints pts = points(nullptr, true);
    const LOGPEN bands = label.Pen("PenBandPC");
    // The empty brush pair leaves the channel unfilled, unlike the BB band.
    SOverlayBand band{ShownColumn(Donchian_Upper), ShownColumn(Donchian_Lower), bands, bands, {}, nullptr,
                      GraphLabelBands::Donchian_Upper, GraphLabelBands::Donchian_Lower};
    drawBand(g, label, pts, band);
    drawLine(g, label, pts, ShownColumn(Donchian_Mean), label.Pen("PenMeanPC"), GraphLabelBands::Donchian_Mean);
}

// --- GraphDSeriesChandelier ---------------------------------------------------------------------

GraphDSeriesChandelier::GraphDSeriesChandelier(const QString& tag, CalcTypeChandelier_e calc,
                                               DrawStyleChandelier_e draw)
    : GraphDSeriesOverlay(tag, calc, draw, Chandelier_Fields)
{
    m_typeName = QStringLiteral("Chandelier");
    m_workYMin = -5.0;
    m_workYMax = 5.0;
}

const SOverlayTraits& GraphDSeriesChandelier::traits() const
{
    // Values, parameters and range fields are left out on purpose of the layout: recalcExit reads
    // periods from each stop's own label, and SummariseLimitsX works out the range. The label
    // entry is a lambda because DescOf needs to be told which exit is meant.
    static const SOverlayTraits t{
        .typeName = "Chandelier", .classItem = "DSeriesChandelier", .olderItems = {"GraphDSeriesChandelier"},
        .refWord = "Chandelier", .wikiKey = "Wiki", .wikiDefault = "https://en.wikipedia.org/wiki/Chandelier_exit",
        .videoDefault = "https://www.youtube.com/results?search_query=Chandelier+Exit", .pageWord = "Chandelier",
        .pagePeriodKey = "PeriodChandelier", .pagePenKey = "LogPenChandelier", .pageTitle = nullptr,
        .pageDescription = nullptr,
        .label = []() -> const SIndicatorLabelDesc& {
            return GraphLabelChandelier::DescOf(GraphLabelChandelier::Short);
        },
        .values = {}, .params = {}, .readout = {{"L: %f", "L:", Chandelier_Long}, {"S: %f", "S:", Chandelier_Short}},
    };
    return t;
}

void GraphDSeriesChandelier::makeLabels()
{
    // The calc type decides which labels are made, not the draw style. A stop that is calculated
    // but hidden thus still has a label to hold its period and multiplier.
    for (int exit : {GraphLabelChandelier::Short, GraphLabelChandelier::Long})
        if (GetCalcType() & exit)
            exitLabel(exit, true);
}

GraphLabelIndicator* GraphDSeriesChandelier::exitLabel(int exit, bool make)
{
    // The label is looked up by the tag of its exit on each use, so the series holds no pointer of
    // its own to it. With `make` false the result can be null, which is why the callers that use
    // it directly test it first.
    const QString tag = GraphLabelChandelier::TagOf(exit);
    if (!make)
        return SelectLabel(tag);
    return labelForCalc(tag, [this, exit] { return new GraphLabelChandelier(this, exit); });
}

int GraphDSeriesChandelier::ObjectEoD(int on)
{
    // A label whose bit is set receives `on` unchanged, not just 1, and the other receives 0. With
    // draw style 2, switching the series on shows the short label and hides the long one.
    const int bits = GetDrawStyle();
    if (GraphLabelIndicator* s = exitLabel(GraphLabelChandelier::Short, false))
        s->ObjectEoD(on && (bits & GraphLabelChandelier::Short) ? on : 0);
    if (GraphLabelIndicator* l = exitLabel(GraphLabelChandelier::Long, false))
        l->ObjectEoD(on && (bits & GraphLabelChandelier::Long) ? on : 0);
    return GraphDSeries::ObjectEoD(on);
}

int GraphDSeriesChandelier::SetDrawStyle(int bits)
{
    // The labels are switched before the comparison below, so they follow `bits` even when the
    // stored style stays the same. 3 shows both, 2 only the short one, 0 neither.
    if (GraphLabelIndicator* s = exitLabel(GraphLabelChandelier::Short, false))
        s->ObjectEoD((bits >> 1) & 1);
    if (GraphLabelIndicator* l = exitLabel(GraphLabelChandelier::Long, false))
        l->ObjectEoD(bits & 1);
    if (bits != GetDrawStyle()) {
        m_plotStyle = bits;
        SetRecalcMask(GRM_DSet, 0);
    }
    return GetDrawStyle();
}

void GraphDSeriesChandelier::RecalcDSetPUnits(int unit)
{
    if (unit < 1 || unit > 5)
        return;
    const size_t n = prepare(unit).size();
    // Clearing has to precede the kernels. It removes the stops of a bit that has since been
    // switched off, and further down it would wipe fresh results.
    m_columns.ClearOut(unit);
    // Both stops read this column, so it must be filled before either of them is calculated.
    // Calling RecalcDSet_Short or RecalcDSet_Long alone uses whatever true range is already
    // stored.
    Calc_UnitTrueRange(m_columns.High(unit), m_columns.Low(unit), m_columns.Close(unit), n,
                       m_columns.Out(unit, Chandelier_TR));
    const int bits = GetCalcType();
    if (bits & GraphLabelChandelier::Short)
        RecalcDSet_Short(unit);
    if (bits & GraphLabelChandelier::Long)
        RecalcDSet_Long(unit);
}

void GraphDSeriesChandelier::RecalcDSet_Short(int unit)
{
    recalcExit(unit, GraphLabelChandelier::Short);
}

void GraphDSeriesChandelier::RecalcDSet_Long(int unit)
{
    recalcExit(unit, GraphLabelChandelier::Long);
}

void GraphDSeriesChandelier::recalcExit(int unit, int exit)
{
    GraphLabelIndicator* label = exitLabel(exit, false);
    if (unit < 1 || unit > 5)
        return;
    const bool isShort = exit == GraphLabelChandelier::Short;
    const size_t n = prepare(unit).size();
    // One kernel serves both exits. Each has its own ATR and stop columns, so recalculating one
    // leaves the other untouched. With an ATR of 2 and a multiplier of 3, a lowest low of 100
    // gives a short stop of 106, and a highest high of 120 gives a long stop of 114.
    Calc_ChandelierStop(isShort ? m_columns.Low(unit) : m_columns.High(unit), m_columns.Out(unit, Chandelier_TR), n,
                        period(label, isShort ? "PeriodsShort" : "PeriodsLong"),
                        number(label, isShort ? "ATRmultShort" : "ATRmultLong"), isShort,
                        m_columns.Out(unit, isShort ? Chandelier_ATRShort : Chandelier_ATRLong),
                        m_columns.Out(unit, isShort ? Chandelier_Short : Chandelier_Long));
}

void GraphDSeriesChandelier::DoDraw(QPainter& g)
{
    // Goes to GraphDSeries directly, past the overlay base; the lines themselves come from
    // drawExit, once per set bit.
    GraphDSeries::DoDraw(g);
    const int bits = GetDrawStyle();
    if (bits & GraphLabelChandelier::Short)
        DoDraw_Short(g);
    if (bits & GraphLabelChandelier::Long)
        DoDraw_Long(g);
}

void GraphDSeriesChandelier::DoDraw_Short(QPainter& g)
{
    drawExit(g, GraphLabelChandelier::Short);
}

void GraphDSeriesChandelier::DoDraw_Long(QPainter& g)
{
    drawExit(g, GraphLabelChandelier::Long);
}

void GraphDSeriesChandelier::drawExit(QPainter& g, int exit)
{
    GraphLabelIndicator* label = exitLabel(exit, false);
    if (!label)
        return;
    // Each exit clears the state of its own label right before drawing its line, so the order of
    // the two exits does not matter.
    label->ClearState();
    const bool isShort = exit == GraphLabelChandelier::Short;
    const SOverlayPoints pts = points(nullptr, true);
    drawLine(g, *label, pts, ShownColumn(isShort ? Chandelier_Short : Chandelier_Long),
             label->Pen(isShort ? "PenShort" : "PenLong"),
             isShort ? GraphLabelChandelier::LegendShort : GraphLabelChandelier::LegendLong);
}

void GraphDSeriesChandelier::SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    double lo1, hi1, lo2, hi2;
    // Passing the same field as low and high gives the range of that single line.
    visibleRange(Chandelier_Long, Chandelier_Long, xmin, xmax, lo1, hi1, true);
    visibleRange(Chandelier_Short, Chandelier_Short, xmin, xmax, lo2, hi2, true);
    // A side without a value gives way to the other; if both lack one, the answer is "no value"
    // too. With long stops from 95 to 98 and short stops from 102 to 104 the result is 95 to 104.
    ymin = !Calc_Has(lo1) ? lo2 : !Calc_Has(lo2) ? lo1 : std::min(lo1, lo2);
    ymax = !Calc_Has(hi1) ? hi2 : !Calc_Has(hi2) ? hi1 : std::max(hi1, hi2);
}

double GraphDSeriesChandelier::GetValue_d(const QString& name, int unit, int offset)
{
    const int bits = GetCalcType();
    size_t field;
    // The name and the calc bit must both match. Asking for "Short" while only the long stop is
    // calculated falls through to "no value" without reading an item.
    if (DSeries_NameIs(name, "Short") && (bits & GraphLabelChandelier::Short))
        field = Chandelier_Short;
    else if (DSeries_NameIs(name, "Long") && (bits & GraphLabelChandelier::Long))
        field = Chandelier_Long;
    else
        return kCalcNone;
    const GraphDSet* item = CA_SelectDSet(unit, offset);
    return item ? Field(item, field) : kCalcNone;
}

int GraphDSeriesChandelier::GetParam_i(const QString& name)
{
    return GraphDSeries::GetParam_i(name);
}
