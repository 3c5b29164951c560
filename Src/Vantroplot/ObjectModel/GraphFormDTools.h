#pragma once
// GraphFormDTools: the drawing tools of one pane. The set hands out unique tags, keeps
// its node "DTools[<name>]" under the chart's node, re-creates every saved tool of a
// known kind when it is bound to its pane, attaches new tools, finds them by tag and by
// hit, removes them and draws them in the pane's paint.
//
// The tools themselves live on a floor above the pane; the set reaches them through
// GraphDToolItem (the operations it needs) and builds saved ones through the kind
// registry below, which the tools' library fills when it is loaded.
//
// Ownership: the set holds one reference per listed tool and one on its pane. The
// focused tool is not owned. User-interface thread only.
// "No value": SelectItem answers null. Tags, removal by tag and the walk over the saved
// children are the item sets' (GraphFormDItems).
#include "ObjectModel/GraphAnnotationBase.h"
#include "ObjectModel/GraphPaintMemo.h"

class GraphAxis;
class GraphDSeries;

// What the tool set and the pane call on a drawing tool.
class GraphDToolItem : public GraphDBoundItem
{
public:
    virtual void Attach2Form(GraphForm* form) = 0;
};

// One entry of the kind registry: how a saved item of that kind attribute is rebuilt.
struct SDToolKindEntry
{
    unsigned code = 0;          // DToolItem_e
    QString attribute;          // "$DToolLine", ...
    GraphDToolItem* (*make)(const QString& setName, const QString& tag) = nullptr;
};

// Registers a kind (a later entry of the same attribute replaces the earlier one).
void GraphDToolKinds_Register(const SDToolKindEntry& entry);
// The entry of that attribute (case ignored) or of that code, or null.
const SDToolKindEntry* GraphDToolKinds_Find(const QString& attribute);
const SDToolKindEntry* GraphDToolKinds_Find(unsigned code);
// The attributes in the order re-creation looks for them.
const std::vector<SDToolKindEntry>& GraphDToolKinds_All();

class GraphFormDTools : public GraphFormDItems
{
public:
    explicit GraphFormDTools(const QString& tag);
    ~GraphFormDTools() override;

    // Declares "DTools[<name>]" under the chart's node (migrating "Trends[<name>]").
    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override;
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    // Binds the set to the pane and re-creates the saved tools.
    void Attach2Form(GraphForm* form) override;
    // Mode non-zero: the first tool whose context test hits; else whose handle grabs.
    GraphDItem* SelectItem(int flags, const QPoint& point, int mode) override;
    using GraphFormDItems::SelectItem;
    // Draws every tool except a focused one, which it remembers (the last one wins).
    // When every such tool tells its paint key, a paint with the same keys over the same
    // pixels writes back the pixels the last one drew (the tool in hand is always drawn
    // live, by DoDraw_Focus).
    void DoDraw(QPainter& g) override;
    // Saves the background and draws the remembered focused tool; 1 when there was one.
    int DoDraw_Focus(QPainter& g);

    // Lists the tool (a new reference), declares its node and binds it to the pane.
    // A tool with an empty tag is refused (false) and reported.
    bool AttachItem(GraphDToolItem* tool);
    // A tool of a registered kind (null for any other), bound to nothing yet.
    GraphDItem* NewItem(unsigned kind, const QString& tag) override;
    // AttachItem for a tool.
    bool AttachPlacedItem(GraphDItem* item) override;

    const DovraField& r_Node() const { return m_setNode; }
    const GraphPaintMemo& PaintMemo() const { return m_memo; }
    // The next paint draws every tool (what the memo kept is dropped).
    void ForgetPaint() { m_memo.Clear(); }
    // ForgetPaint, and the memory it kept given back (the pane is not shown).
    void ReleasePaint()
    {
        m_memo.Release();
        m_key = QByteArray();
    }
    qsizetype PaintHeldBytes() const { return m_memo.HeldBytes() + m_key.capacity(); }

private:
    GraphPaintMemo m_memo;
    QByteArray m_key;
};
