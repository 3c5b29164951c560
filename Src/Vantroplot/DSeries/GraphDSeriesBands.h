#pragma once
// Band and channel overlays of the price pane, on GraphDSeriesOverlay (OverlayBase.h),
// each computed for every unit from its bars by the kernels of Calc/Bands.h:
//
// GraphDSeriesBB ("BB", class item "DSeriesBB", older "GraphDSeriesBB"): a window mean
//   of the closes above 0 (window growing to "SMAperiods") with bands "KValue"
//   population deviations above and below; drawn as the band (pen "PenBands", filled
//   with "BrushFill") and the mean ("PenSMA"). Label GraphLabelBands::DescBB.
//
// No value: kCalcNone in fields and answers. User-interface thread only.
#include "DSeries/OverlayBase.h"

enum DrawStyleBB_e : int { DrawStyleBB_Bands = 8 };

enum EBBField : size_t { BB_Upper, BB_SMA, BB_Lower, BB_Fields };

class GraphDSeriesBB : public GraphDSeriesOverlay
{
public:
    GraphDSeriesBB(const QString& tag, DrawStyleBB_e draw);
    // Lowest lower band .. highest upper band of the current unit's items in view.
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;

protected:
    const SOverlayTraits& traits() const override;
    void compute(int unit, GraphLabelIndicator* label) override;
    void drawOverlay(QPainter& g, GraphLabelIndicator& label) override;
};
