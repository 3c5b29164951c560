#pragma once
// Base interfaces of what a pane holds besides series and labels: drawing-tool
// sets, curve-fit sets and markups. The annotation classes derive from these; the
// pane (GraphForm) calls only what is declared here. An empty set draws nothing and
// hits nothing.
//
// Ownership: a chart control creates a set with one reference, attaches it (the
// pane adds one) and releases its own. The pane releases tool sets and markups and
// deletes curve sets (it holds their only reference).
#include "ObjectModel/GraphObject.h"
#include "ObjectModel/GraphMarkup.h"
#include <functional>
#include <vector>

class QPainter;
class QMenu;
class GraphAxis;
class GraphForm;
class VantroCmdUI;

// One drawing tool or curve fit: what the pane calls on a set's focused item.
class GraphDItem : public GraphObject
{
public:
    GraphDItem() = default;
    ~GraphDItem() override = default;
    // Saves the screen under the item (rect null: the item's own extent).
    virtual void DoDraw_Save(QPainter& g, const RECT* rect);
    virtual void DoDraw(QPainter& g);
    // Appends to `key` everything DoDraw of the item (unfocused) reads apart from the
    // painter and the pixels under it, so that equal keys draw equal pixels (its set
    // then may write back what the last paint drew), and unites `reach` with the device
    // rectangle outside which DoDraw changes no pixel, whatever the painter's clip.
    // False (the default): the item cannot tell, and its set draws every paint anew.
    // `scope`: the set's node and its change stamp now (a write under the node renews
    // it), so that an item whose node lies right under it may take its own stamp from
    // the last paint while the set's is the same.
    struct SPaintKeyScope
    {
        const void* node = nullptr;
        quint32 stamp = 0;   // 0: no scope
    };
    virtual bool AppendPaintKey(QByteArray&, QRect&, const SPaintKeyScope&) { return false; }
    // The item under the point, or null (kind: the tool kind asked for, 0 any).
    virtual GraphDItem* SelectItem(int kind, const QPoint& point, int flag);
    const QString& GetTag() const { return m_tag; }
    void SetTag(const QString& tag) { m_tag = tag; }

    // --- What the chart window calls while editing (defaults: an item that takes no edit)
    // Starts (1) or ends (0) an edit; returns the new state.
    virtual int DoItemEdit(int on) { return m_itemEdit = on; }
    // Whether an edit is in progress (the state DoItemEdit keeps).
    virtual int IsItemEdit() const { return m_itemEdit; }
    // Abandons an edit in progress.
    virtual int DoItemEscape() { return 0; }
    // True when the point grabs an editable part of the item.
    virtual int EditHitTest(unsigned flags, const QPoint& point);
    // Bound into its set's saved tree (stored), as opposed to being placed.
    virtual bool IsAttached() const { return false; }
    // 0 when attached, else the focus state (an outline being dragged in).
    virtual int IsVisibleDragDrop() const { return IsAttached() ? 0 : IsFocusEoD(); }
    virtual void DoMouseMove(QPainter& g, const QPoint& point);
    // A new item's placement begins at a button press: its first end goes under the
    // point and the following moves drag the other end. False for an item that lays
    // itself out on the moves before any press.
    virtual bool PlaceStart(const QPoint&) { return false; }
    // The kind code the view's buttons use (tools: DToolItem_e, curves: the curve kinds);
    // 0 for an item of no reported kind.
    virtual unsigned GetItemKind() const { return 0; }
    // Tag of the set the item belongs to.
    virtual QString GetSetTag() const { return QString(); }
    virtual void SetMapAxisX(const QString& tag);
    virtual void SetMapAxisY(const QString& tag);
    virtual void SetDSeries(const QString& tag);
    virtual int SetItemPUnits(int units) { return units; }
    // Identifies the item's property list; a curve placed anew gets a new one.
    virtual QUuid GetItemGUID() const { return QUuid(); }
    virtual void RenewItemGUID() {}
    virtual CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent);
    virtual QMenu* DoContextMenu(QWidget* window, QPoint& point);
    // Opens the item's reference address (the chart window's double click); 0 when the
    // item has none. Hit tests never open anything.
    virtual int OpenLink() { return 0; }
    using GraphObject::Copy2Clipboard;
    virtual int Copy2Clipboard() { return 0; }
    virtual void OnObjectCopy() {}
    virtual void OnUpdateObjectCopy(VantroCmdUI& ui);
    virtual void OnObjectPaste() {}
    virtual void OnUpdateObjectPaste(VantroCmdUI& ui);
    virtual void OnDToolContextRange(unsigned command);
    virtual void OnUpdateDToolContextRange(VantroCmdUI& ui);
    virtual void OnDCurveContextRange(unsigned command);
    virtual void OnUpdateDCurveContextRange(VantroCmdUI& ui);

protected:
    QString m_tag;
    int m_itemEdit = 0;
};

// An item bound by tag to an X axis, a value axis and a series of its pane, which the
// user places and edits with the mouse: a drawing tool or a fitted curve.
class GraphDBoundItem : public GraphDItem
{
public:
    virtual GraphAxis* GetMapAxisX() = 0;
    virtual GraphAxis* GetMapAxisY() = 0;
    virtual QString GetDSeriesTag() const = 0;
    virtual void SetDSeries(const QString& tag) = 0;
    // 1 when the point takes a handle (and picks what the mouse moves).
    virtual int EditHitTest(unsigned flags, const QPoint& point) = 0;
    virtual int ContextHitTest(unsigned flags, const QPoint& point, int mode) = 0;
    using GraphDItem::ContextHitTest;
    // False only when neither hit test can answer 1 at the point: lets a set pass over
    // an item cheaply on a mouse move. Default: always worth asking.
    virtual bool MayHit(const QPoint&) { return true; }
};

// A set of items of one pane: tools (GraphFormDTools) or curve fits (GraphFormDCurves).
// The set node (void until a subclass binds it) holds one saved child per item,
// named by the item's tag; a set keeps its list and that node in step.
class GraphFormDItems : public GraphObject
{
public:
    explicit GraphFormDItems(const QString& tag);
    ~GraphFormDItems() override;
    GraphFormDItems(const GraphFormDItems&) = delete;
    GraphFormDItems& operator=(const GraphFormDItems&) = delete;

    // The pane calls it after appending the set: one reference on the new pane.
    virtual void Attach2Form(GraphForm* form);
    // The first item any of the set's items reports, or null.
    virtual GraphDItem* SelectItem(int kind, const QPoint& point, int flag);
    // Draws every drawn item in list order.
    virtual void DoDraw(QPainter& g);
    virtual GraphDItem* GetFocusItem() const { return m_focus; }
    virtual void SetFocusItem(GraphDItem* item) { m_focus = item; }

    const QString& GetTag() const { return m_tag; }
    GraphForm* GetForm() const { return m_form; }
    // The set takes the caller's reference.
    void AppendItem(GraphDItem* item);
    int GetCount() const { return int(m_items.size()); }
    GraphDItem* GetItem(int index) const;
    // The first item whose tag equals `tag` exactly; null when none.
    GraphDItem* SelectItem(const QString& tag) const;
    // A new item of that kind, named `tag`, not yet listed (one reference for the caller);
    // null for a kind the set cannot make (the default: none).
    virtual GraphDItem* NewItem(unsigned kind, const QString& tag);
    // Lists a placed item and stores it in the set's tree (a new reference); false when
    // refused. Default: listed only.
    virtual bool AttachPlacedItem(GraphDItem* item);
    // Whether the item is one of the set's.
    bool Holds(const GraphDItem* item) const;

    const DovraField& GetSetNode() const { return m_setNode; }
    // "prefix[i]" for the first i in 0..255 that names no child of the set node;
    // empty when all 256 are taken (the caller must refuse the creation).
    QString GetUniqueItemTag(const QString& prefix) const;
    // Releases every item whose tag equals `tag` exactly ("*": every item), then
    // deletes every child of the set node so named in any letter case ("*": all).
    // Returns the number of children deleted. The tag is a copy: an item's own
    // GetTag() may be passed, and the item is released while the loop goes on.
    int RemoveItem(QString tag);

    // What re-creation does with one saved child: the item made from it (null:
    // none; the set takes its reference and appends it) and whether the child
    // is deleted from the set node.
    struct SRecreated {
        GraphDItem* item = nullptr;
        bool dropNode = false;
    };
    using FRecreate = std::function<SRecreated(const DovraField& child)>;
    // Walks the children of the set node by index, calling `make` once for each
    // child that is an item; a deleted child's successor takes its index and is
    // still visited. Returns the number of items appended.
    int RecreateItems(const FRecreate& make);
    // What a re-created, bound item must be to be listed: both axes resolved (else it
    // is released and reported under `module` as the last error event; its node
    // stays for a pane that has the axes). On a pane whose value axis is not "Price",
    // an item saved on the series "Price" moves to the value axis's series.
    static SRecreated KeepRecreated(GraphDBoundItem* item, const QString& module, const QString& what);
    // Of bound items, the one drawn on top that the point hits (the focus item, drawn
    // last, else the last in the list): with mode non-zero by its context test or, when
    // it is drawn picked (focus), its handles; with mode 0 by any item's handles. With
    // `handles` false only the drawn item itself counts. Null when none.
    GraphDItem* SelectBoundItem(int flags, const QPoint& point, int mode, bool handles = true) const;

    // Renames a kind attribute of a saved item (an older name); when the new name is
    // there already, the old one is dropped.
    static void RenameAttribute(const DovraAttr& attrs, const QString& from, const QString& to);

protected:
    void BindSetNode(const DovraField& node) { m_setNode = node; }
    // Binds the set node "<family>[<set name>]" under the chart's node once, taking over
    // a node saved as "Trends[<set name>]" and dropping "Trends[Trends]"; then the
    // object's own binding. Returns the set node.
    DovraField DeclareSetNode(GraphObject* parent, DovraField& chartNode, const QString& family);

    DovraField m_setNode;
    QString m_tag;
    GraphForm* m_form = nullptr;
    GraphDItem* m_focus = nullptr;
    std::vector<GraphDItem*> m_items;
};

// The drawing-tool set, GraphFormDTools, is declared in ObjectModel/GraphFormDTools.h.

// The curve-fit set, GraphFormDCurves, is declared in ObjectModel/GraphFormDCurves.h.

// The markup base, GraphMarkup, is declared in ObjectModel/GraphMarkup.h.
