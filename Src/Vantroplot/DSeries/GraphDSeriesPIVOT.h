#pragma once
// GraphDSeriesPIVOT ("PIVOT", class item "DSeriesPIVOT", older "GraphDSeriesPIVOT"):
// pivot-point levels over the price pane, on GraphDSeriesOverlay (OverlayBase.h). Three
// methods (bits of the calculation style: 2 standard, 4 Fibonacci, 8 Demark), each with
// its own records and its own label GraphLabelPIVOT ("PIVOT-Standard", "PIVOT-Fibo",
// "PIVOT-Demark"), made by the series when it first computes that method.
//
// Records are kept per shown unit: the unit's pivots come from the bars of the longer
// unit Calc_PivotLevelOfUnit maps it to (quarterly and monthly views: the yearly bars;
// weekly: quarterly; daily: monthly; yearly: none), one record per such bar with a
// high, low and close, from the bar's date to the end of its period, its levels by
// Calc_PivotLevels. A method whose bit is cleared keeps its last records.
//
// Drawing: each method whose label is shown draws, for each record of the current unit
// that overlaps the view, a horizontal line at P (solid) and one at each further level
// of the method (its pen as recorded), from the record's start to the end of its
// period; the levels of the last record drawn go into the label's legend slots. The Y
// range is that of the levels drawn for the records overlapping the view.
//
// Ownership as every series (the pane holds it and its labels; the series owns its
// records). No value: kCalcNone in answers. User-interface thread only.
#include "Calc/DemarkCounts.h"
#include "DSeries/OverlayBase.h"

enum DrawStylePIVOT_e : int {
    DrawStylePIVOT_Standard = PivotMethod_Standard,
    DrawStylePIVOT_Fibonacci = PivotMethod_Fibonacci,
    DrawStylePIVOT_Demark = PivotMethod_Demark,
};

// One period's levels: from its bar's date to the end of its period.
struct SPivotRecord
{
    double from = 0.0;
    double to = 0.0;
    SPivotLevels levels;
};

class GraphLabelPIVOT;

class GraphDSeriesPIVOT : public GraphDSeriesOverlay
{
public:
    GraphDSeriesPIVOT(const QString& tag, DrawStylePIVOT_e draw);
    // Its own labels, made when it joins its pane (the overlay base's rule).
    void makeLabels() override;

    // The labels of the methods follow `on`'s bits (2, 4, 8); the series' shown flag;
    // showing marks it for calculation.
    int ObjectEoD(int on) override;
    // The labels follow the style's bits; a new style is stored and marks the series
    // for calculation. Returns the stored style.
    int SetDrawStyle(int style) override;
    // Each method of the calculation style: its label found or made and shown, its
    // records of the unit rebuilt.
    void RecalcDSetPUnits(int unit) override;
    // The periods up to the replay cursor give the records again.
    void OnReplayCursor() override;
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    // The standard, then the Fibonacci, then the Demark levels.
    void DoDraw(QPainter& g) override;
    // The base's read-out (no box).
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;

    void RecalcDSet_Standard(int unit);
    void RecalcDSet_Fibonacci(int unit);
    void RecalcDSet_Demark(int unit);

    // The records of a method (2, 4, 8) for a shown unit (1..5); empty for others.
    const std::vector<SPivotRecord>& Records(int method, int unit) const;
    GraphLabelPIVOT* MethodLabel(int method) const;

protected:
    const SOverlayTraits& traits() const override;
    void compute(int, GraphLabelIndicator*) override {}
    void drawOverlay(QPainter&, GraphLabelIndicator&) override {}

private:
    static int methodIndex(int method);
    void recalcMethod(int method, int unit);
    void drawMethod(QPainter& g, int method);

    std::vector<SPivotRecord> m_records[3][6];
    // Each list's period ends never fall (no NaN): the records a view passes over are a
    // run from the first, found by binary search.
    bool m_recordsInOrder[3][6] = {};
};
