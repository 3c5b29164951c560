/*
 * Calculates the five Ichimoku lines of a price series and paints them over the price pane, the
 * two Senkou lines as a filled cloud. compute reads the periods through the label and fills one
 * output column per line; drawOverlay later reads those columns back through ShownColumn. The
 * cloud and the other three lines use separate point sets, because Ichimoku_CloudDate moves only
 * the cloud's dates. A move of the replay cursor asks for a recalculation, since compute cuts the
 * Chikou to the bars shown.
 */
#include "DSeries/GraphDSeriesIchimoku.h"

#include "Calc/Bands.h"
#include "DovrauiDate.h"
#include "Labels/GraphLabelBands.h"

#include <QPainter>
#include <algorithm>

namespace GraphDSeriesIchimoku_detail {

// A pen record drawn solid: colour and width only.
LOGPEN solid(LOGPEN pen)
{
    // The record came in by value, so the label's stored pen keeps its own style.
    pen.lopnStyle = PS_SOLID;
    return pen;
}

constexpr int kCloudAlpha = 0x20;
constexpr int kShift = 26;

}   // namespace GraphDSeriesIchimoku_detail

double Ichimoku_CloudDate(double date, int unit)
{
    using namespace GraphDSeriesIchimoku_detail;
    const COleDateTime d(date);
    COleDateTime moved;
    switch (unit) {
    case 1: moved = COleTime_AddYears(d, kShift); break;
    case 2: moved = COleTime_AddQuarters(d, kShift); break;
    case 3: moved = COleTime_AddMonths(d, kShift); break;
    case 4: moved = COleTime_AddWeeks(d, kShift); break;
    // Five weeks and one day make 26 days when a week counts five trading days: 5 * 5 + 1 = 26.
    case 5: moved = COleTime_AddDays(COleTime_AddWeeks(d, 5), 1); break;
    default: return date;
    }
    // A move that leaves the range of COleDateTime has no valid status and is answered as none,
    // not as a meaningless number.
    return moved.GetStatus() == COleDateTime::valid ? DATE(moved) : kCalcNone;
}

GraphDSeriesIchimoku::GraphDSeriesIchimoku(const QString& tag, DrawStyleIchimoku_e draw)
    : GraphDSeriesOverlay(tag, 1, draw, Ichimoku_Fields)
{
    m_typeName = QStringLiteral("Ichimoku");
    m_calcStyle = 1;
    m_plotStyle = int(DrawStyleIchimoku_Cloud);
}

const SOverlayTraits& GraphDSeriesIchimoku::traits() const
{
    // In params the script's name stands left and the settings key right. The keys are the same
    // strings that compute passes to period, so both places have to change together.
    static const SOverlayTraits t{
        .typeName = "Ichimoku", .classItem = "DSeriesIchimoku", .olderItems = {"GraphDSeriesIchimoku"},
        .refWord = "Ichimoku", .wikiKey = "Wiki",
        .wikiDefault = "https://en.wikipedia.org/wiki/Ichimoku_Kink%C5%8D_Hy%C5%8D",
        .videoDefault = "https://www.youtube.com/results?search_query=Ichimoku+Cloud", .pageWord = "Ichimoku",
        .pagePeriodKey = "PeriodIchimoku", .pagePenKey = "LogPenIchimoku", .pageTitle = nullptr,
        .pageDescription = nullptr, .label = GraphLabelBands::DescIchimoku,
        .values = {{"TenkanSen", Ichimoku_Tenkan}, {"KijunSen", Ichimoku_Kijun}, {"Chikou", Ichimoku_Chikou},
                   {"SenkouA", Ichimoku_SenkouA}, {"SenkouB", Ichimoku_SenkouB}},
        .params = {{"Tenkanperiods", "PeriodsTenkan"}, {"Kijunperiods", "PeriodsKijun"},
                   {"Senkouperiods", "PeriodsSenkou"}, {"Chikouperiods", "PeriodsChikou"}},
        .readout = {{"U: %f", "U:", Ichimoku_SenkouA}}, .rangeLow = Ichimoku_SenkouB, .rangeHigh = Ichimoku_SenkouA,
    };
    return t;
}

void GraphDSeriesIchimoku::compute(int unit, GraphLabelIndicator* label)
{
    const size_t n = UnitItems(unit).size();
    SCalcIchimokuPeriods periods;
    periods.tenkan = period(label, "PeriodsTenkan");
    periods.kijun = period(label, "PeriodsKijun");
    periods.senkou = period(label, "PeriodsSenkou");
    periods.chikou = period(label, "PeriodsChikou");
    // The braces list the outputs by position; two swapped entries would still compile and fill
    // the wrong columns.
    Calc_Ichimoku(m_columns.High(unit), m_columns.Low(unit), m_columns.Close(unit), n, periods,
                  {m_columns.Out(unit, Ichimoku_Tenkan), m_columns.Out(unit, Ichimoku_Kijun),
                   m_columns.Out(unit, Ichimoku_Chikou), m_columns.Out(unit, Ichimoku_SenkouA),
                   m_columns.Out(unit, Ichimoku_SenkouB)});
    // A Chikou point is the close further on: under replay only the bars shown tell it
    // (drawn, read out and answered alike).
    if (const size_t shown = replayShown(unit); shown < n) {
        double* chikou = m_columns.Out(unit, Ichimoku_Chikou);
        // With 120 bars, 100 of them shown, a Chikou period of 26 and every close above 0, bar 74
        // takes the close of bar 99 and the shown bars after it have none. The full pass above had
        // given bar 80 the close of bar 105.
        Calc_IchimokuChikou(m_columns.Close(unit), shown, periods.chikou, chikou);
        // The bars past the cursor still hold the results of the full pass, so they are blanked.
        std::fill(chikou + shown, chikou + n, kCalcNone);
    }
}

void GraphDSeriesIchimoku::OnReplayCursor()
{
    SetRecalcMask(GRM_DSet, 0);
}

void GraphDSeriesIchimoku::drawOverlay(QPainter& g, GraphLabelIndicator& label)
{
    using namespace GraphDSeriesIchimoku_detail;
    namespace B = GraphLabelBands;
    const int unit = m_unit;
    const SOverlayPoints cloud = points([unit](double d) { return Ichimoku_CloudDate(d, unit); }, false);
    const double* a = ShownColumn(Ichimoku_SenkouA);
    const double* b = ShownColumn(Ichimoku_SenkouB);
    // The selector's result is an index into the two brushes: 0 where Senkou A is above B, 1
    // otherwise, equal values included.
    SOverlayBand band{a,
                      b,
                      solid(label.Pen("PenSenkouA")),
                      solid(label.Pen("PenSenkouB")),
                      {DSeries_OverlayBrush(label.Brush("BrushSenkouAoB"), kCloudAlpha),
                       DSeries_OverlayBrush(label.Brush("BrushSenkouBoA"), kCloudAlpha)},
                      [a, b](size_t i) { return a[i] > b[i] ? 0 : 1; },
                      B::Ichimoku_SenkouA,
                      B::Ichimoku_SenkouB};
    drawBand(g, label, cloud, band);
    const SOverlayPoints own = points(nullptr, true);
    drawLine(g, label, own, ShownColumn(Ichimoku_Tenkan), solid(label.Pen("PenTenkan")), B::Ichimoku_Tenkan);
    drawLine(g, label, own, ShownColumn(Ichimoku_Kijun), solid(label.Pen("PenKijun")), B::Ichimoku_Kijun);
    drawLine(g, label, own, ShownColumn(Ichimoku_Chikou), solid(label.Pen("PenChikou")), B::Ichimoku_Chikou);
}

