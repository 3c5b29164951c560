#pragma once
// The histogram of an oscillator's line minus its signal line (MACD, PPO, PVO): one bar
// per item from 0 to the difference, outlined in the label's "HistogramColor" (opaque,
// width 1) and filled with its "HistogramBrush"; a bar starts right of the previous
// bar's end. The caller picks the items (in view, not after the replay date, both
// values set). User-interface thread only.
#include <vector>

class GraphDSeries;
class GraphLabelIndicator;
class QPainter;

struct SHistogramBar
{
    double date;
    double difference;
};

// Draws the bars on the series' axes; returns the last difference drawn (0 when none).
double IndicatorHistogram_Draw(GraphDSeries& series, QPainter& g, GraphLabelIndicator& label,
                               const std::vector<SHistogramBar>& bars);
