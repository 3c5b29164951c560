#pragma once
// GraphLabelRSI: the label of the RSI series, "RSI" for the RSI calculation (calc type
// 1) and "StochRSI" for the stochastic RSI (calc type 2), priority 2000; the owner's
// calc type at construction picks name, defaults and descriptor. "PeriodsRSI" (14,
// edits kept within 5..40, recalculates), "PenRSI", "PenMedium", "PenOBought",
// "OBought" (70 / 0.8), "BrushOBought", "PenOSold", "OSold" (30 / 0.2), "BrushOSold";
// a level stored as another type binds as the variant's default. The middle level
// (50, or 0.5 for the stochastic RSI) is not stored. Two legend values: the RSI and
// the stochastic RSI drawn last. A paste takes an item of either name.
#include "Labels/GraphLabelIndicator.h"

class GraphLabelRSI : public GraphLabelIndicator
{
public:
    explicit GraphLabelRSI(GraphDSeries* owner);

    int Periods() { return Period("PeriodsRSI"); }
    double OBought() { return Double("OBought"); }
    double OSold() { return Double("OSold"); }
    double& MediumLevel() { return m_medium; }

    static const SIndicatorLabelDesc& DescRSI();
    static const SIndicatorLabelDesc& DescStochRSI();

protected:
    bool AcceptsPasteOf(const QString& name) const override;

private:
    double m_medium = 50.0;
};
