#pragma once
// GraphDSeriesIchimoku ("Ichimoku", class item "DSeriesIchimoku", older
// "GraphDSeriesIchimoku"): the cloud overlay of the price pane, on GraphDSeriesOverlay.
// For every unit, over its bars with a close above 0 (Calc_Ichimoku): Tenkan, Kijun and
// Senkou B, the midpoints of the windows of "PeriodsTenkan", "PeriodsKijun" and
// "PeriodsSenkou" bars; Senkou A, the mean of Tenkan and Kijun; Chikou, the close
// "PeriodsChikou" - 1 bars later, drawn at its own bar.
// Drawing: the cloud first, each item at its date moved 26 of its unit forward (years,
// quarters, months, weeks; a day 5 weeks and 1 day), so that the cloud of the bars up to
// the replay date reaches past it (the bars after it draw none):
// both spans and, between them, one polygon per run of items on the same side (Senkou A
// above B: "BrushSenkouAoB", else "BrushSenkouBoA", each at alpha 0x20); then Tenkan,
// Kijun and Chikou at the items' own dates. Under replay the Chikou is that of the bars
// shown (none where its close lies after the replay date). Pens solid whatever their
// stored style.
// Calc type 1 and draw style 8 whatever the constructor is given.
//
// No value: kCalcNone. User-interface thread only.
#include "DSeries/OverlayBase.h"

enum DrawStyleIchimoku_e : int { DrawStyleIchimoku_Cloud = 8 };
enum EIchimokuField : size_t { Ichimoku_Tenkan, Ichimoku_Kijun, Ichimoku_Chikou, Ichimoku_SenkouA, Ichimoku_SenkouB,
                               Ichimoku_Fields };

// The date a cloud item of `unit` (1 year .. 5 day) is drawn at; other units keep it.
double Ichimoku_CloudDate(double date, int unit);

class GraphDSeriesIchimoku : public GraphDSeriesOverlay
{
public:
    GraphDSeriesIchimoku(const QString& tag, DrawStyleIchimoku_e draw);

protected:
    const SOverlayTraits& traits() const override;
    void compute(int unit, GraphLabelIndicator* label) override;
    void drawOverlay(QPainter& g, GraphLabelIndicator& label) override;
    // The Chikou depends on the replay date: calculated again.
    void OnReplayCursor() override;
};
