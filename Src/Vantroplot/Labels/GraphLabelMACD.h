#pragma once
// The labels of the EMA-difference oscillators MACD and PPO: descriptors of the generic
// indicator label (GraphLabelIndicator), priority 2000. "EMAperiodLow" (12),
// "EMAperiodHigh" (26) and the signal period ("EMAperiodMACD" / "EMAperiodPPO", 9), no
// edit range (used as at least 1), an edit recalculates the owner; "LogPenMACD" /
// "LogPenPPO", "LogPenSignal", "HistogramColor" (0, black, until one is chosen),
// "HistogramBrush". Three legend values: the line, the signal and the histogram.
#include "Labels/GraphLabelIndicator.h"

namespace GraphLabelMACD {
const SIndicatorLabelDesc& DescMACD();
const SIndicatorLabelDesc& DescPPO();
}   // namespace GraphLabelMACD
