#pragma once
// Labels of the band and channel overlays of the price chart: descriptors of the
// generic indicator label (GraphLabelIndicator), name = tag, every key stored (a stored
// value wins over the default; one of the wrong type binds as the default), a
// non-expanding page, popup 0 of the label's menu with the overlay's own switch first.
// Periods and multipliers are pasted only with periods; pens and brushes always.
//
// "BB" (20001): "KValue" 2.0 and "SMAperiods" 20 (no edit bounds; the period used at 1
//   or more), "BrushFill", "PenBands", "PenSMA"; legend values upper, SMA, lower.
//
// "Keltner" (20040): "PenChannels", "PeriodsEMA" 20 and "PeriodsATR" 10 (edits kept
//   within 5..50), "OffsetsATR" 3.0 (0.5..5.0); legend values upper, lower, kept
//   between paints (no clear).
// "Donchian" (20100): "PeriodsPC" 20 (5..50), "PenBandPC", "PenMeanPC"; legend values
//   upper, mean, lower.
// GraphLabelChandelier "Chandelier": one label per exit, tagged "Chandelier-Short"
//   (exit 2, 20011) or "Chandelier-Long" (exit 1, 20012), another exit keeping the tag
//   "Chandelier" (20010). Both bind the one item "Chandelier" under the series' item,
//   holding all six keys: "PeriodsShort", "PeriodsLong" 22 (1..99), "ATRmultLong",
//   "ATRmultShort" 3.0 (no bounds), "PenLong", "PenShort"; each label's page, menu item
//   and legend entry are its own exit's. Legend values short (0), long (1). A paste
//   takes the copied keys like the other labels (periods and multipliers only with
//   periods).
// "Ichimoku" (20020): "PeriodsTenkan" 9 (2..30), "PeriodsKijun" 26 (10..50),
//   "PeriodsChikou" 26 (10..50, no page row), "PeriodsSenkou" 52 (10..104), five pens
//   and the two cloud brushes; a stored "PenBands" (older layout) becomes "PenChikou";
//   legend values Tenkan, Kijun, Chikou, Senkou A, Senkou B.
//
// Legend texts are the descriptors' constants. User-interface thread only.
#include "Labels/GraphLabelIndicator.h"

namespace GraphLabelBands {
const SIndicatorLabelDesc& DescBB();
// Legend slots of the BB label.
enum : int { BB_Upper = 0, BB_SMA = 1, BB_Lower = 2 };
const SIndicatorLabelDesc& DescKeltner();
enum : int { Keltner_Upper = 0, Keltner_Lower = 1 };
const SIndicatorLabelDesc& DescDonchian();
enum : int { Donchian_Upper = 0, Donchian_Mean = 1, Donchian_Lower = 2 };
const SIndicatorLabelDesc& DescIchimoku();
enum : int { Ichimoku_Tenkan = 0, Ichimoku_Kijun = 1, Ichimoku_Chikou = 2, Ichimoku_SenkouA = 3, Ichimoku_SenkouB = 4 };
}   // namespace GraphLabelBands

class GraphLabelChandelier : public GraphLabelIndicator
{
public:
    enum Exit : int { Long = 1, Short = 2 };
    enum : int { LegendShort = 0, LegendLong = 1 };
    GraphLabelChandelier(GraphDSeries* owner, int exit);
    // The descriptor of an exit (another value: the one without page rows or menu item).
    static const SIndicatorLabelDesc& DescOf(int exit);
    static QString TagOf(int exit);
    int Exit() const { return m_exit; }

private:
    int m_exit;
};
