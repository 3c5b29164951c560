#pragma once
// The labels of the trend, volatility and range oscillators: descriptors of the generic
// indicator label (GraphLabelIndicator), priority 2000, name = tag, every key stored
// (a stored value wins over the default; one of the wrong type binds as the default).
//
// "ADX": "PeriodsADX" (14, edits kept within 5..50, recalculates), "PenADX" (black),
//   "PenDIplus" (green), "PenDIminus" (red); three legend values (ADX, +DI, -DI).
// "ATR": "PeriodsATR" (14, 5..50), "PenATR"; one legend value.
// "VORTEX": "PeriodsVORTEX" (14, 5..50), "PenVIplus", "PenVIminus"; two legend values.
// "CCI": "PeriodsCCI" (20, 5..40), "PenCCI", "PenMedium", the levels "OBought" (100)
//   and "OSold" (-100) with their pens and brushes; a paste carries the levels always.
// GraphLabelWmR "WmR": "PeriodsWmR" (14, 5..40), "PenWmR", "PenMedium", "OBought"
//   (-20), "OSold" (-80), their pens and brushes; levels pasted only with periods; an
//   item of the older layout ("PeriodsWilliams" or "PenRSI") loses its keys when bound;
//   one legend value.
// GraphLabelSTO "STO": "PeriodsK" (14), "PeriodsD" (3), "PeriodsX" (3; a tree without
//   it takes the stored "PeriodsD"), "BrushFill", "PenK", "PenD"; periods edited
//   without bounds and used at 1 or more. The owner's calc type (1 fast, 2 full,
//   3 slow) picks the page and the legend entry each time; another type shows neither.
//
// The medium levels (WmR -50, CCI 0) are fixed members, not stored. Legend texts are
// the descriptors' constants. User-interface thread only.
#include "Labels/GraphLabelIndicator.h"

namespace GraphLabelTrendRange {
const SIndicatorLabelDesc& DescADX();
const SIndicatorLabelDesc& DescATR();
const SIndicatorLabelDesc& DescVORTEX();
const SIndicatorLabelDesc& DescCCI();
inline constexpr double kCCIMedium = 0.0;
}   // namespace GraphLabelTrendRange

class GraphLabelWmR : public GraphLabelIndicator
{
public:
    explicit GraphLabelWmR(GraphDSeries* owner);
    static const SIndicatorLabelDesc& Desc();
    static constexpr double kMedium = -50.0;

    DovraField CreateGridProps(GraphObject* owner, DovraField& tree) override;
};

class GraphLabelSTO : public GraphLabelIndicator
{
public:
    explicit GraphLabelSTO(GraphDSeries* owner);
    // Descriptors of the forms, by calc type (1 fast, 2 full, 3 slow); null for another.
    static const SIndicatorLabelDesc* DescOf(int calcType);

    DovraField CreateGridProps(GraphObject* owner, DovraField& tree) override;
    // The page of the owner's form; only the common heading for another calc type.
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    // The entry of the owner's form; nothing for another calc type.
    void DoDraw(QPainter& g) override;
    // The legend pieces of the owner's form (none for another calc type).
    std::vector<Piece> FormPieces();

private:
    // Switches to the owner's form; false for a calc type without one.
    bool followOwner();
};
