#pragma once
// GraphDSeriesMACD: moving average convergence/divergence of the closes, per period
// unit, in a pane of its own: the fast and slow EMAs whose weights grow from the first
// bar, their difference (the line), its signal line, the line smoothed against the
// previous item ("Smoothing", on by default, weight "SmoothingAlpha"), and buy and sell
// crossings of line and signal (BoS, BoSage, the signal lists). GraphDSeriesPPO is the
// same with the difference as a percentage of the slow EMA.
//
// Both are momentum kinds (GraphDSeriesMomentum with the descriptors MomentumSeries::
// MACD() and PPO()); these classes add the pane factory and the accessors by column.
// The label ("MACD" / "PPO", of GraphLabelMACD's descriptors) is found in the pane or
// made when the series joins it, stored under the series' item ("DSeriesMACD" /
// "DSeriesPPO").
//
// No value: -DBL_MAX in columns and answers, INT_MIN for ints. User-interface thread only.
#include "DSeries/GraphDSeriesMomentum.h"

using MACDItem = MomentumItem;
using PPOItem = MomentumItem;

namespace MomentumSeries {
const SMomentumDesc& MACD();
const SMomentumDesc& PPO();
}   // namespace MomentumSeries

class GraphDSeriesMACD : public GraphDSeriesMomentum
{
public:
    GraphDSeriesMACD(const QString& tag, int drawStyle) : GraphDSeriesMomentum(MomentumSeries::MACD(), tag, drawStyle) {}
    static const SMomentumDesc& StaticDesc() { return MomentumSeries::MACD(); }

    // The pane's series of that tag, or a new one (overlay flag set, settings under
    // `under`, attached on the two axes; the pane holds the only reference).
    static GraphDSeriesMACD* Factory(GraphObject* parent, DovraField& under, GraphForm* pane, const QString& xTag,
                                     const QString& yTag);

    // The stored smoothing of the line (these names hide the signal-line base's).
    int GetSmoothing() const { return LineSmoothing(); }
    int SetSmoothing(int on) { return SetLineSmoothing(on); }
    double GetSmoothingAlpha() const { return LineSmoothingAlpha(); }
    // The values of an item of this series (-DBL_MAX when none): the fast and slow EMAs,
    // the smoothed line (none while smoothing is off); Line() and Signal() as every
    // momentum kind's.
    double Fast(const GraphDSet* item) const { return Value(item, 0); }
    double Slow(const GraphDSet* item) const { return Value(item, 1); }
    double Smoothed(const GraphDSet* item) const { return Value(item, 4); }

protected:
    GraphDSeriesMACD(const SMomentumDesc& desc, const QString& tag, int drawStyle)
        : GraphDSeriesMomentum(desc, tag, drawStyle)
    {
    }
};

class GraphDSeriesPPO : public GraphDSeriesMACD
{
public:
    GraphDSeriesPPO(const QString& tag, int drawStyle) : GraphDSeriesMACD(MomentumSeries::PPO(), tag, drawStyle) {}
    static const SMomentumDesc& StaticDesc() { return MomentumSeries::PPO(); }
    static GraphDSeriesPPO* Factory(GraphObject* parent, DovraField& under, GraphForm* pane, const QString& xTag,
                                    const QString& yTag);
};
