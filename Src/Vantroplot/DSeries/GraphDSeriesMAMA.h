#pragma once
// GraphDSeriesMAMA ("MAMA", class item "DSeriesMAMA"): the MESA adaptive moving average
// of the median prices and its following average FAMA over the price pane, with the
// codes of their crossings, on GraphDSeriesOverlay (OverlayBase.h). Its label is the
// settings-table GraphLabelMAMA ("MAMA"), which the series finds in the pane or makes
// itself at each calculation: "FastLimit" and "SlowLimit" feed Calc_MAMA, the codes come
// from Calc_MAMASignals (AdaptiveAverages.h). Drawn: the MAMA ("PenMAMA") and FAMA
// ("PenFAMA") lines and the area between them, filled with "BrushShort" where FAMA lies
// above MAMA and with "BrushLong" elsewhere, each brush only while its record is
// enabled. Each crossing also becomes a buy or sell signal of the series' lists (not
// drawn: the series' signals are off), scripts read the codes through "BoS" and "BoSage".
// The read-out shows the date and "H: %f" of the MAMA (bare "M:"); the Y range is the
// lowest .. highest MAMA or FAMA of the items in view.
//
// Ownership as every series (the pane holds it and its label). No value: kCalcNone in
// the MAMA and FAMA fields and double answers (code and age fields are 0 then),
// INT_MIN for an unknown int answer. User-interface thread only.
#include "DSeries/OverlayBase.h"

enum DrawStyleMAMA_e : int { DrawStyleMAMA_Lines = 1 };

enum EMAMAField : size_t { MAMA_MAMA, MAMA_FAMA, MAMA_Code, MAMA_Age, MAMA_Fields };

class GraphLabelMAMA;

class GraphDSeriesMAMA : public GraphDSeriesOverlay
{
public:
    GraphDSeriesMAMA(const QString& tag, DrawStyleMAMA_e draw);
    // Its own labels, made when it joins its pane (the overlay base's rule).
    void makeLabels() override;

    // The pane's "MAMA" label found or made, then the unit and its signals.
    void RecalcDSetPUnits(int unit) override;
    // The unit's signals removed, its codes and ages computed again from the MAMA and
    // FAMA columns, a signal appended for each crossing: at the middle of the item and
    // its predecessor, height the mean of their MAMAs.
    void RecalcDSet_Signals(int unit) override;
    // Without the label nothing; else the two lines and the band between them, the
    // last drawn MAMA and FAMA in the legend.
    void DoDraw(QPainter& g) override;
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;
    // Lowest .. highest MAMA or FAMA of the current unit's items dated xmin..xmax; none
    // when nothing is in view.
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    // "BoS": 1 when the item's MAMA is above its FAMA, -1 below, the item's code when
    // equal (a line of diagnostics goes to the standard output first); "BoSage": the
    // item's signal age. No item or another name: INT_MIN.
    int GetValue_i(const QString& name, int unit, int offset) override;
    // "FastLimit", "SlowLimit": the label's (0.0 without the label); other names none.
    double GetParam_d(const QString& name) override;
    // The plain series' answer: no int parameters.
    int GetParam_i(const QString& name) override { return GraphDSeries::GetParam_i(name); }

    GraphLabelMAMA* MAMALabel() const;
    // The read-out lines at the cursor: "X: ..." and "H: %f" of the MAMA (bare "M:").
    QStringList MAMAReadoutLines(const QPoint& at);

protected:
    const SOverlayTraits& traits() const override;
    void compute(int unit, GraphLabelIndicator* label) override;
    void drawOverlay(QPainter&, GraphLabelIndicator&) override {}

private:
    std::vector<int> m_code, m_age;   // scratch of the signal kernel
};
