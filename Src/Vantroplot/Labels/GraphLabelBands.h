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
// Legend texts are the descriptors' constants. User-interface thread only.
#include "Labels/GraphLabelIndicator.h"

namespace GraphLabelBands {
const SIndicatorLabelDesc& DescBB();
// Legend slots of the BB label.
enum : int { BB_Upper = 0, BB_SMA = 1, BB_Lower = 2 };
}   // namespace GraphLabelBands
