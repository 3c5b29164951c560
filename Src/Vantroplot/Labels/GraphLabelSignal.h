#pragma once
// GraphLabelSignal: the pane's shared "Signal" label of the signal-line series
// (priority 20085). "SignalType" (1 SMA, 2 EMA; set by the commands 33128 and 33129,
// no row), "Periods" (an edit recalculates the owner; read through Period(), so a
// stored 0 is used as 1), "PenSignal", "BrushLong", "BrushShort". Its legend entry and
// page follow the type: none for a type other than 1 or 2. A paste takes the pen and
// the brushes only. One legend value: the last signal value drawn.
//
// The owner is the series that created it; other signal-line series of the pane share
// it (GraphDSeriesSignal::SelectLabelSignal). Ownership and threads as every label.
#include "Labels/GraphLabelIndicator.h"

class GraphLabelSignal : public GraphLabelIndicator
{
public:
    explicit GraphLabelSignal(GraphDSeries* owner);

    // 1 SMA, 2 EMA, anything else: no signal line.
    int SignalType();
    int Periods() { return Period("Periods"); }

    void OnLabelContextRange(unsigned commandId) override;
    void OnUpdateLabelContextRange(VantroCmdUI& ui) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    void DoDraw(QPainter& g) override;

    static const SIndicatorLabelDesc& DescSMA();
    static const SIndicatorLabelDesc& DescEMA();

private:
    // The descriptor of the current type; null for another type.
    const SIndicatorLabelDesc* typeDesc();
};
