#pragma once
// GraphDSeriesKAMA ("KAMA", class item "DSeriesKAMA", older "GraphDSeriesKAMA"):
// Kaufman's adaptive moving average of the closes over the price pane, on
// GraphDSeriesOverlay (OverlayBase.h). Its label is the settings-table GraphLabelKAMA
// ("KAMA"), which the series finds in the pane or makes itself at each calculation:
// "PeriodsER", "PeriodsFast" and "PeriodsSlow" feed Calc_KAMA (AdaptiveAverages.h);
// "PenKAMA" draws the one line. The read-out shows the date and "H: %f" of the KAMA
// (bare "M:"), without a "Y:" line; the Y range is the KAMA of the items in view.
//
// Ownership as every series (the pane holds it and its label). No value: kCalcNone in
// the fields and double answers, INT_MIN for an unknown int answer. User-interface
// thread only.
#include "DSeries/OverlayBase.h"

enum DrawStyleKAMA_e : int { DrawStyleKAMA_Line = 1 };

enum EKAMAField : size_t { KAMA_KAMA, KAMA_ER, KAMA_Fields };

class GraphLabelKAMA;
class GraphForm;

class GraphDSeriesKAMA : public GraphDSeriesOverlay
{
public:
    GraphDSeriesKAMA(const QString& tag, DrawStyleKAMA_e draw);

    // The series of `form` tagged "Kaufman"; when there is none, one is built (an
    // overlay, bound under `under`, attached on xAxis / yAxis).
    static GraphDSeries* OverlayFactory(GraphObject* owner, DovraField& under, GraphForm* form, const wchar_t* xAxis,
                                        const wchar_t* yAxis);

    // The pane's "KAMA" label found or made, then the unit.
    void RecalcDSetPUnits(int unit) override;
    // Without the label nothing; else the KAMA line, its last drawn value in the legend.
    void DoDraw(QPainter& g) override;
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;
    // "ERperiods", "FASTperiods", "SLOWperiods": the label's periods (0 without the
    // label); other names INT_MIN.
    int GetParam_i(const QString& name) override;

    GraphLabelKAMA* KAMALabel() const;
    // The read-out lines at the cursor: "X: ..." and "H: %f" of the KAMA (bare "M:");
    // empty without an item under it.
    QStringList KAMAReadoutLines(const QPoint& at);

protected:
    void makeLabels() override;
    const SOverlayTraits& traits() const override;
    void compute(int unit, GraphLabelIndicator* label) override;
    void drawOverlay(QPainter&, GraphLabelIndicator&) override {}
};
