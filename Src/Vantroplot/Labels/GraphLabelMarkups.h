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
