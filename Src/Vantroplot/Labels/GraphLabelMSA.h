#pragma once
// GraphLabelMSA: the legend label of the momentum-structure series (GraphDSeriesMSA,
// "MSA", priority 2000). It keeps the series' average period ("PeriodsMSA", int 20, used
// at 1 or more) and, as the price-series label does (it derives from GraphLabelOHLC),
// one colour set per draw style in the sub-items "Lines", "OHLC", "Candles", "Percent",
// "HL", "Bars", "Heikin-Ashi", latched into the current colours and the up and down pen
// records before each draw.
//
// Its menu (resource 4062) switches the series' draw style (repaint only) and the
// average's kind in the calc type (bits 4 simple, 8 exponential; recalculated); "Price
// offsets" and "Percent offsets" only show calc-type bits 2 and 1. The calculation
// reads none of these bits: the average is always the simple one of the closes and the
// offsets are prices.
//
// Legend: "MSA(<style name>) " and the close offset of the last bar drawn ("%.2f", in
// the current up colour; "n/a" when the last paint drew none: ClearState forgets it).
//
// Ownership as every label (the pane holds it; the series makes it on its first
// calculation). User-interface thread only.
#include "Labels/GraphLabelOHLC.h"

class GraphLabelMSA : public GraphLabelOHLC
{
public:
    explicit GraphLabelMSA(GraphDSeries* owner);
    ~GraphLabelMSA() override;

    // Declares "MSA" under the owner's item (unless bound), the shared font,
    // "PeriodsMSA", drops the items of the older layout, then the style sub-items.
    DovraField CreateGridProps(GraphObject* owner, DovraField& tree) override;
    // Only an item named "GraphLabel" whose value is "MSA" is taken, and only by the
    // base paste (no setting changes); another value is dumped to the standard output.
    void PasteGridProps(DovraField& item, int withPeriods) override;
    // Edits marked "$LabelMSA": the colours and width go to the current values (1),
    // "PeriodsMSA" to the period with a forced recalculation of the owner (1), other
    // names 0. Unmarked edits (the percent page's included) go to the base.
    int UpdateGridProps(const DovraField& edited, unsigned how) override;
    // Latches, then the page of the owner's draw style (style 4: the percent page), then
    // the common group; answers what the style page answered.
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    QMenu* DoContextMenu(QWidget* wnd, QPoint& point) override;
    void DoDraw(QPainter& g) override;
    void OnLabelContextRange(unsigned commandId) override;
    // Disabled, except the menu's commands: enabled, with the radio mark where the calc
    // type's bit or the draw style matches.
    void OnUpdateLabelContextRange(VantroCmdUI& ui) override;

    // The average's period as stored, or 1 when it is below 1.
    int Period() const;
    // The legend's title for a draw style: "MSA(Line) " ... "MSA(Unknown) ".
    static QString EntryText(int drawStyle);

private:
    DovraData m_period;
};
