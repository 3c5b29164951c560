/*
 * Describes MACD and PPO to the shared momentum series and creates either of them in a pane. One
 * template, switched by Percent, builds both descriptors, so the two differ only in names, label,
 * pen, signal period key and the percentage flag. The descriptors carry calc and calcFrom as
 * function pointers, through which the base class can run the calculation in full or from a given
 * item on. Both Factory methods share the template factory, which takes the tag from the class's
 * StaticDesc.
 */
#include "DSeries/GraphDSeriesMACD.h"

#include "Calc/EMADifference.h"
#include "Labels/GraphLabelMACD.h"
#include "ObjectModel/GraphForm.h"

namespace GraphDSeriesMACD_detail {

// The kernel gets the first four columns: fast EMA, slow EMA, line and signal. Column 4,
// "Smoothed", is not written here. With a fast EMA of 51 and a slow one of 50 the line is 1 for
// MACD and 2 (per cent) for PPO.
template <bool Percent>
void calc(const double* in, size_t n, GraphLabelIndicator& l, double* const* out)
{
    Calc_EMADifference(in, n, l.Period("EMAperiodLow"), l.Period("EMAperiodHigh"),
                       l.Period(Percent ? "EMAperiodPPO" : "EMAperiodMACD"), Percent, {out[0], out[1], out[2], out[3]});
}

template <bool Percent>
void calcFrom(const double* in, size_t n, size_t from, GraphLabelIndicator& l, double* const* out, SMomentumStates& s)
{
    // Growing the vector keeps the states already stored, which a calculation resumed at `from`
    // needs from the items before it.
    s.emaDifference.resize(n);
    Calc_EMADifferenceResumable(in, n, l.Period("EMAperiodLow"), l.Period("EMAperiodHigh"),
                                l.Period(Percent ? "EMAperiodPPO" : "EMAperiodMACD"), Percent, from,
                                s.emaDifference.data(), {out[0], out[1], out[2], out[3]});
}

// MACD and PPO: one calculation (PPO as a percentage), two names, labels and pens. Unlike
// the other momentum kinds the lines keep the label pen's width, crossings count their
// ages, the line has its smoothing settings and nothing is drawn while the view's range
// is unset.
template <bool Percent>
SMomentumDesc emaDifference(const char* name, const char* classItem, const SIndicatorLabelDesc& (*label)(),
                            const char* signalName, const char* diffName, const char* pen)
{
    // The numbers 0 to 4 used below are positions in .columns, and the kernel's output order and
    // the accessors Fast, Slow and Smoothed rely on them. kIndicatorDifference stands in the same
    // places but names none of these five columns.
    return {
        {.type = name, .classItem = classItem, .label = label,
         .params = {{"EMA1periods", "EMAperiodLow"},
                    {"EMA2periods", "EMAperiodHigh"},
                    {"Signalperiods", Percent ? "EMAperiodPPO" : "EMAperiodMACD"}},
         .values = {{name, 2}, {signalName, 3}, {diffName, kIndicatorDifference}}, .letter = 'M', .mainColumn = 2,
         .rangeColumns = {2, kIndicatorDifference}, .rangeGate = 2,
         .readout = {{"M: %f", "M:", 2}, {"S: %f", "S:", 3}, {"H: %f", "H:", kIndicatorDifference}},
         .cursorFormat = "Y: %.2f", .allWhenUnset = false},
        {.calcType = 1, .drawStyle = 1, .withSignals = true,
         .columns = {"FastEMA", "SlowEMA", name, signalName, "Smoothed"}, .line = 2, .signal = 3, .smoothed = 4,
         .calc = calc<Percent>, .calcFrom = calcFrom<Percent>, .crossing = EMomentumCrossing::CrossoverAged,
         .recalcRange = EMomentumRange::FromZero,
         .linePen = pen, .signalPen = "LogPenSignal", .penWidth = 0, .histogram = true},
    };
}

template <class Series>
Series* factory(GraphObject* parent, DovraField& under, GraphForm* pane, const QString& xTag, const QString& yTag)
{
    if (!pane)
        return nullptr;
    const QString tag = QString::fromLatin1(Series::StaticDesc().type);
    // A series under this tag but of another class fails the cast and counts as not found, so a
    // new one is then attached with the same tag.
    if (auto* found = dynamic_cast<Series*>(pane->SelectDSeries(tag)))
        return found;
    auto* series = new Series(tag, 1);
    series->SetasOverlay(1);
    series->CreateGridProps(parent, under);
    pane->AttachDSeries(series, xTag, yTag);
    // Gives up the creator's reference; the pointer returned stays valid because the pane has held
    // its own since AttachDSeries.
    series->Release();
    return series;
}

}   // namespace GraphDSeriesMACD_detail

const SMomentumDesc& MomentumSeries::MACD()
{
    // Built at the first call and kept, so that each series can refer to the same descriptor.
    static const SMomentumDesc d = GraphDSeriesMACD_detail::emaDifference<false>(
        "MACD", "DSeriesMACD", GraphLabelMACD::DescMACD, "MACDsignal", "MACDiff", "LogPenMACD");
    return d;
}

const SMomentumDesc& MomentumSeries::PPO()
{
    static const SMomentumDesc d = GraphDSeriesMACD_detail::emaDifference<true>(
        "PPO", "DSeriesPPO", GraphLabelMACD::DescPPO, "PPOsignal", "PPOdiff", "LogPenPPO");
    return d;
}

GraphDSeriesMACD* GraphDSeriesMACD::Factory(GraphObject* parent, DovraField& under, GraphForm* pane,
                                            const QString& xTag, const QString& yTag)
{
    return GraphDSeriesMACD_detail::factory<GraphDSeriesMACD>(parent, under, pane, xTag, yTag);
}

GraphDSeriesPPO* GraphDSeriesPPO::Factory(GraphObject* parent, DovraField& under, GraphForm* pane, const QString& xTag,
                                          const QString& yTag)
{
    return GraphDSeriesMACD_detail::factory<GraphDSeriesPPO>(parent, under, pane, xTag, yTag);
}
