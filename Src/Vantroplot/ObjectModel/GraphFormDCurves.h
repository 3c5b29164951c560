#pragma once
// GraphFormDCurves: the fitted curves of one pane. The set hands out unique tags, keeps
// its node "DCurves[<name>]" under the chart's node, re-creates every saved curve of a
// known kind when it is bound to its pane, attaches new curves, finds them by tag and
// by hit, removes them, lays them out (a pending refit) and draws them in the pane's
// paint.
//
// The curves live on a floor above the pane; the set reaches them through
// GraphDCurveItem (the operations it and the chart window need) and builds them
// through the kind registry below, which the curves' library fills when it is loaded.
// The chart window's new-curve command goes through NewItem, so creation by a menu
// and re-creation from the tree use the same table.
//
// Ownership: the set holds one reference per listed curve and one on its pane; the
// curve NewItem returns carries the caller's reference (the curve in hand).
// User-interface thread only.
// "No value": SelectItem answers null; NewItem answers null (and reports) when the
// kind is unknown or every tag of its prefix is taken.
#include "ObjectModel/GraphAnnotationBase.h"

class GraphAxis;
class GraphFormDCurves;

// What the curve set, the pane and the chart window call on a fitted curve.
class GraphDCurveItem : public GraphDBoundItem
{
public:
    // Joins the set: a reference on it, the set's pane, the axes and series resolved.
    virtual void Attach2Form(GraphFormDCurves* set) = 0;
    // The saved node was refused when it was bound (a broken record): the set does
    // not list the curve and keeps the node as it is.
    virtual bool IsBroken() const = 0;
};

// One entry of the kind registry.
struct SDCurveKindEntry
{
    unsigned code = 0;      // DCurveItem_e: 2 linear, 4 polynomial, 8 exponential, 16 bubble, 32 anti-bubble
    QString attribute;      // kind attribute of the saved item ("$DCurveLinear", ...)
    QString prefix;         // tag prefix of a new curve ("DCurveLinear", ...)
    GraphDCurveItem* (*make)(const QString& setName, const QString& tag) = nullptr;
};

// Registers a kind (a later entry of the same code replaces the earlier one).
void GraphDCurveKinds_Register(const SDCurveKindEntry& entry);
// The entry of that attribute (case ignored) or of that code, or null.
const SDCurveKindEntry* GraphDCurveKinds_Find(const QString& attribute);
const SDCurveKindEntry* GraphDCurveKinds_Find(unsigned code);
// Every entry by ascending code: the order in which re-creation looks for attributes.
std::vector<SDCurveKindEntry> GraphDCurveKinds_All();

class GraphFormDCurves : public GraphFormDItems
{
public:
    explicit GraphFormDCurves(const QString& tag);
    ~GraphFormDCurves() override;

    // Declares "DCurves[<name>]" under the chart's node (taking over "Trends[<name>]",
    // dropping "Trends[Trends]").
    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override;
    // Binds the set to the pane and re-creates the saved curves: unknown kinds and
    // curves whose axes or saved records are missing keep their nodes and are not
    // listed (reported as the last error event); each listed curve fits at the next
    // layout.
    void Attach2Form(GraphForm* form) override;
    // Context non-zero: the first curve whose context test hits, else (and also after
    // a context miss) whose limit a press takes.
    GraphDItem* SelectItem(int flags, const QPoint& point, int context) override;
    using GraphFormDItems::SelectItem;
    // Every curve in list order.
    void DoDraw(QPainter& g) override;
    // The set keeps no focus curve of its own: draws nothing, 0.
    int DoDraw_Focus(QPainter& g);
    // Each curve's layout (a pending refit), then the set's own mask; returns the
    // set's mask as it was.
    unsigned RecalcLayout(unsigned flags) override;
    // Every curve refits at the next layout (the bars its fit may take changed).
    void RefitItems();

    // Lists the curve (a new reference), declares its node and joins it to the set.
    // A curve with an empty tag is refused (false) and reported.
    bool AttachItem(GraphDCurveItem* curve);
    // A new curve of a kind code (DCurveItem_e) named `tag`, joined to the set's pane
    // but not listed (one reference for the caller); null for an unknown kind or an
    // empty tag (reported).
    GraphDItem* NewItem(unsigned code, const QString& tag) override;
    // The chart window's release of a placed curve: AttachItem.
    bool AttachPlacedItem(GraphDItem* item) override;
    // The chart window's whole new-curve step for a kind code: a unique tag of the
    // kind's prefix (all 256 taken: reported, null), NewItem, the axes and series of
    // the pane's main series, the period unit, a new GUID, unfocused and in edit.
    GraphDItem* CreateItem(unsigned code, int periodUnit);

    const DovraField& r_Node() const { return m_setNode; }
};
