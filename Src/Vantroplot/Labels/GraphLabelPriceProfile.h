#pragma once
// Legend labels of the price histograms, on the generic indicator label:
//   GraphLabelPBV  "PBV" (priority 20190): "Extent" (40, kept within 10..100),
//                  "PeriodsPBV" (20, kept within 5..100), "BrushBuy" (solid green,
//                  alpha 40), "BrushSell" (solid red, alpha 40), "PenPBV" (solid, 1,
//                  black: the entry's colour). The periods flag of the constructor
//                  chooses the page and the entry: 1 offers the band count ("PBV (20)"),
//                  0 (the point-and-figure owner, whose bands are its boxes) neither
//                  ("PBV ").
//   GraphLabelPBS  "PBS" (20191): the same with "PeriodsPBS" and "PenPBS"; always with
//                  the band count ("PBS (20)").
// Edits of the band count and the extension are kept within their ranges and make the
// owner recalculate; Bins() and Extent() keep stored and pasted values within the same
// ranges, so no owner ever reads a band count beyond its bin table. The band count and
// extension are pasted only with periods; brushes and pen always.
// User-interface thread only.
#include "Labels/GraphLabelIndicator.h"

class GraphLabelPBV : public GraphLabelIndicator
{
public:
    GraphLabelPBV(GraphDSeries* owner, int periodsFlag);
    static const SIndicatorLabelDesc& Desc();          // periods flag 1
    static const SIndicatorLabelDesc& DescBoxes();     // periods flag 0

    int PeriodsFlag() const { return m_periodsFlag; }
    int Bins() { return Period("PeriodsPBV"); }
    int Extent() { return Period("Extent"); }

private:
    int m_periodsFlag;
};

class GraphLabelPBS : public GraphLabelIndicator
{
public:
    // The second argument is ignored: the band count is always offered.
    explicit GraphLabelPBS(GraphDSeries* owner, int ignored = 1);
    static const SIndicatorLabelDesc& Desc();

    int Bins() { return Period("PeriodsPBS"); }
    int Extent() { return Period("Extent"); }
};
