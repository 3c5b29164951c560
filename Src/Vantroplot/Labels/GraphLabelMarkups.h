#pragma once
// The legend labels of the markups: descriptors of the generic label
// (GraphLabelIndicator) with the markup as owner. A markup makes its label when it
// attaches to a pane; the label stores the box cosmetics the markup draws with
// ("PenBox", "FontBox", "BrushBox") and shows the markup's legend entry.
//
//   auto* label = new GraphLabelIndicator(markup, MarkupLabel_Announce());
//
// Stored records (pen 16, font 96, brush 24 bytes) are checked when bound, pasted or
// edited: a wrong item keeps the value held (an edit or paste is refused with an
// error event). Descriptors are static and immutable; user-interface thread only.
#include "Labels/GraphLabelIndicator.h"

// "Announcements", priority 20201, legend "Events (<tag>)".
const SIndicatorLabelDesc& MarkupLabel_Announce();
// "Timelines", priority 2000, legend "Timelines (<tag>)".
const SIndicatorLabelDesc& MarkupLabel_Timelines();
// "Events", priority 20201, legend "Events (<tag>)"; also "ArrowSize" (80, edits kept
// within 0..200, a stored value kept when bound).
const SIndicatorLabelDesc& MarkupLabel_Events();

// The position markups' labels: "Positions" (bit mask; a new markup draws every buy
// and sell: dividends 0x003, modelled trades 0x018, trades 0x07E; a stored mask is
// kept), "PenBox", "FontBox", "BrushProfit", "BrushLoss" (a stored "BrushBox" of the
// older layout is dropped). "Divns" 20501, "Models" 20401, "Trades" 20301.
// The legend's title is painted in the legend font's colour, the filter words in
// FontBox's.
const SIndicatorLabelDesc& MarkupLabel_Divns();
const SIndicatorLabelDesc& MarkupLabel_Models();
const SIndicatorLabelDesc& MarkupLabel_Trades();

// The keys of the position labels' own settings (stored with the chart).
namespace PositionsLabelKey {
inline constexpr char Positions[] = "Positions";   // the bit mask of the entries drawn
}   // namespace PositionsLabelKey

// What a "Positions" label adds to the generic label: the legend's filter words (which
// depend on the bits and the owner's error state), the toggles of its menu (each flips
// one bit, repaints and has the owner recalculate; checked while the bit is set; the
// trades' BUY and SELL say when the mask draws none of that side) and a paste that
// keeps the bits.
class GraphLabelPositions : public GraphLabelIndicator
{
public:
    GraphLabelPositions(GraphMarkup* owner, const SIndicatorLabelDesc& desc);
    DovraField CreateGridProps(GraphObject* owner, DovraField& tree) override;
    std::vector<Piece> LegendPieces() override;
    void OnLabelContextRange(unsigned commandId) override;
    void OnUpdateLabelContextRange(VantroCmdUI& ui) override;
    unsigned Positions();
    // The bit a toggle command flips for this label (0: not one of its commands).
    unsigned ToggleBit(unsigned commandId) const;
};

// The trade label offers every edit to its markup first (the record page's "Label
// User Tag" row is the markup's).
class GraphLabelTrades : public GraphLabelPositions
{
public:
    explicit GraphLabelTrades(GraphMarkup* owner);
    int UpdateGridProps(const DovraField& edited, unsigned how) override;
};

// The label a markup of that descriptor makes when it attaches to a pane.
GraphLabelIndicator* MarkupLabel_Make(GraphMarkup* owner, const SIndicatorLabelDesc& desc);
