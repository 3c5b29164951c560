#pragma once
// The labels of the volume-flow oscillators (Chaikin, CMF, MFI), the on-balance volume
// and force index (OBV, EFI), the Aroon indicator and the volume and short-position
// panes: descriptors of the generic indicator label (GraphLabelIndicator). Name and tag
// are equal; priority 2000 (volume and shorts 20170, the volume series sets 100).
//
// Periods: "PeriodsFast" (3) and "PeriodsSlow" (10) of Chaikin and "PeriodsAroon" (25)
// have no edit range (used as at least 1); "PeriodsCMF" (20) is kept within 5..50,
// "PeriodsMFI" (14) within 5..40, "PeriodsEFI" (20) within 5..100. A period edit
// recalculates the owner; pens, brushes and levels are only stored.
//
// GraphLabelVolume: the volume and shorts labels, whose menus switch the owner's draw
// style (and the volume's "Shorts" setting) and whose pages follow the draw style.
// User-interface thread only.
#include "Labels/GraphLabelIndicator.h"

namespace GraphLabelVolumeFlow {
const SIndicatorLabelDesc& DescChaikin();
const SIndicatorLabelDesc& DescCMF();
const SIndicatorLabelDesc& DescMFI();
// MFI of another calc type (only from a stored setting): levels 0.8 and 0.2 by default,
// no page rows of its own.
const SIndicatorLabelDesc& DescMFIOther();
const SIndicatorLabelDesc& DescOBV();
const SIndicatorLabelDesc& DescEFI();
const SIndicatorLabelDesc& DescAroon();
const SIndicatorLabelDesc& DescVolume();
const SIndicatorLabelDesc& DescShorts();
}   // namespace GraphLabelVolumeFlow

class GraphLabelVolume : public GraphLabelIndicator
{
public:
    // The volume label for a volume series, the shorts label for a shorts series
    // (`shorts`).
    GraphLabelVolume(GraphDSeries* owner, bool shorts);

    bool IsShorts() const { return m_shorts; }
    // The volume label's "Shorts" switch (0 for the shorts label).
    int ShortsOn();

    // The page's cosmetics rows follow the owner's draw style.
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    // Draw-style commands (and the volume's "Shorts"): the owner recalculates, the window repaints.
    void OnLabelContextRange(unsigned id) override;
    void OnUpdateLabelContextRange(VantroCmdUI& ui) override;

private:
    int ownerStyle() const;
    bool m_shorts;
};
