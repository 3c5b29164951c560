/*
 * Keeps the items of a pane's set and gives single items their do-nothing defaults. A set has two
 * records: the list m_items, with one reference per entry, and the saved tree m_setNode, with
 * children named by item tag. DeclareSetNode binds the tree, RecreateItems then fills the list
 * from it, and RemoveItem takes entries out of both. While the tree is unbound, the list works
 * alone. Painting runs through the list forwards, and SelectBoundItem searches it backwards so
 * that the item on top answers.
 */
#include "ObjectModel/GraphAnnotationBase.h"

#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "Qelpevent.h"

#include "CQelpropertiesWnd.h"

#include "DovrauiCommands.h"

#include <QPainter>
#include <algorithm>
#include <map>

void GraphDItem::DoDraw_Save(QPainter&, const RECT*) {}

void GraphDItem::DoDraw(QPainter&) {}

GraphDItem* GraphDItem::SelectItem(int, const QPoint& point, int)
{
    return IsObjectEoD() && ContextHitTest(point) ? this : nullptr;
}

GraphFormDItems::GraphFormDItems(const QString& tag) : m_tag(tag) {}

GraphFormDItems::~GraphFormDItems()
{
    // The GUID is read from the item, so its property list must be dropped before Release, which
    // may destroy the item.
    for (GraphDItem* item : m_items) {
        CQelpropertiesWnd::DropDefaultList(item->GetItemGUID());
        item->Release();
    }
    m_items.clear();
    m_focus = nullptr;
    GraphForm* form = m_form;
    m_form = nullptr;
    if (form)
        form->Release();
}

void GraphFormDItems::Attach2Form(GraphForm* form)
{
    // The reference held through m_form is given back by the destructor.
    GraphObject_Assign(m_form, form);
}

GraphDItem* GraphFormDItems::SelectItem(int kind, const QPoint& point, int flag)
{
    // Forward order: where items overlap, the one drawn first answers, unlike in SelectBoundItem.
    for (GraphDItem* item : m_items)
        if (GraphDItem* hit = item->SelectItem(kind, point, flag))
            return hit;
    return nullptr;
}

void GraphFormDItems::DoDraw(QPainter& g)
{
    for (GraphDItem* item : m_items)
        if (item->IsObjectEoD())
            item->DoDraw(g);
}

void GraphFormDItems::AppendItem(GraphDItem* item)
{
    // No AddRef here: the caller's reference becomes the set's. A caller that wants to keep its
    // own must add one first, as AttachPlacedItem does.
    if (item)
        m_items.push_back(item);
}

GraphDItem* GraphFormDItems::GetItem(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)] : nullptr;
}

GraphDItem* GraphFormDItems::SelectItem(const QString& tag) const
{
    for (GraphDItem* item : m_items)
        if (item->GetTag() == tag)
            return item;
    return nullptr;
}

QString GraphFormDItems::GetUniqueItemTag(const QString& prefix) const
{
    // Names are checked against the saved tree, not the list, so a listed item that is not stored
    // reserves nothing. With "Line[0]" and "Line[2]" stored the answer is "Line[1]"; with no tree
    // bound it is "Line[0]" at once.
    for (int i = 0; i < 256; ++i) {
        const QString tag = QStringLiteral("%1[%2]").arg(prefix).arg(i);
        if (m_setNode.IsVoid() || !m_setNode.Exists(tag))
            return tag;
    }
    return QString();
}

int GraphFormDItems::RemoveItem(QString tag)
{
    const bool all = tag == QLatin1String("*");
    for (auto it = m_items.begin(); it != m_items.end();) {
        GraphDItem* item = *it;
        if (all || item->GetTag() == tag) {
            // The item leaves the list and the focus before it is released, so neither is left
            // with a pointer to a destroyed object.
            it = m_items.erase(it);
            if (m_focus == item)
                m_focus = nullptr;
            // Whatever road removed it, a property page showing it goes with it.
            CQelpropertiesWnd::DropDefaultList(item->GetItemGUID());
            item->Release();
        } else {
            ++it;
        }
    }
    // The result counts saved children only, so it is 0 here even when items were released above.
    if (m_setNode.IsVoid())
        return 0;
    int deleted = 0;
    DovraCurs curs(m_setNode);
    // The index stays put after a deletion because the next child moves into it. Removing A from
    // A, B, A deletes at 0, passes B, deletes at 1 and returns 2.
    for (int i = 0; curs.Goto(i);) {
        if (curs.IsItem() && (all || curs.r_item().GetName().compare(tag, Qt::CaseInsensitive) == 0)) {
            curs.Delete();
            ++deleted;
        } else {
            ++i;
        }
    }
    return deleted;
}

// Takes over the caller's reference in both outcomes: it is passed on in the result or released
// here. The caller must not use the item after an empty result.
GraphFormDItems::SRecreated GraphFormDItems::KeepRecreated(GraphDBoundItem* item, const QString& module, const QString& what)
{
    GraphAxis* y = item->GetMapAxisY();
    if (!item->GetMapAxisX() || !y) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(module)
            .Message(QStringLiteral("%1 %2 has no axis on this pane").arg(what, item->GetTag()))
            .Advice(QStringLiteral("It is not shown; its settings are kept"))
            .SetLast();
        item->Release();
        return {};
    }
    // For example, on a pane whose value axis is "Volume", an item saved on "Price" is set to
    // "Volume"; an item on some other series keeps it.
    if (y->GetTag().compare(QLatin1String("Price"), Qt::CaseInsensitive) != 0
        && item->GetDSeriesTag().compare(QLatin1String("Price"), Qt::CaseInsensitive) == 0)
        item->SetDSeries(y->GetTag());
    return {item, false};
}

// The focus item counts only while the list holds it, since SetFocusItem stores whatever pointer
// it is given; the search compares addresses before anything is called on it. Mode 0 with
// `handles` false hits nothing.
GraphDItem* GraphFormDItems::SelectBoundItem(int flags, const QPoint& point, int mode, bool handles) const
{
    // The cast is unchecked, so every item of the set must be a GraphDBoundItem. The cheap MayHit
    // comes first, and EditHitTest last because it also picks what the mouse will move: it runs
    // only when the context test has not already answered.
    const auto hits = [&](GraphDItem* item) {
        auto* bound = static_cast<GraphDBoundItem*>(item);
        // A pick (mode non-zero) finds an item as drawn: its handles only while they are
        // shown (the item drawn picked); a press to edit (mode 0) grabs any item's handles.
        return bound->MayHit(point)
               && ((mode && bound->ContextHitTest(unsigned(flags), point, mode))
                   || (handles && (mode == 0 || bound->IsFocusEoD()) && bound->EditHitTest(unsigned(flags), point)));
    };
    // The item drawn on top answers: the one with the focus (drawn last), else the
    // last one of the list.
    if (m_focus && std::find(m_items.begin(), m_items.end(), m_focus) != m_items.end() && hits(m_focus))
        return m_focus;
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if (hits(*it))
            return *it;
    return nullptr;
}

void GraphFormDItems::RenameAttribute(const DovraAttr& attrs, const QString& from, const QString& to)
{
    DovraField old = attrs.SelectItem(from);
    if (!old)
        return;
    if (attrs.Exists(to))
        attrs.Delete(from);
    else
        old.r_name().c_name(to);
}

DovraField GraphFormDItems::DeclareSetNode(GraphObject* parent, DovraField& chartNode, const QString& family)
{
    // Runs once per set, as a bound node skips it. The rename comes before DeclareItem so that the
    // saved children are found under the new name: for family "Tools" and tag "Main",
    // "Trends[Main]" becomes "Tools[Main]". It also comes before the deletion, which would
    // otherwise take the old node of a set tagged "Trends".
    if (m_setNode.IsVoid()) {
        const QString name = QStringLiteral("%1[%2]").arg(family, m_tag);
        if (DovraField older = chartNode.SelectItem(QStringLiteral("Trends[%1]").arg(m_tag)); older && !chartNode.Exists(name))
            older.r_name().c_name(name);
        chartNode.Delete(QStringLiteral("Trends[Trends]"));
        BindSetNode(chartNode.DeclareItem(name, DovraData(m_tag)));
    }
    DovraField own = m_setNode;
    return GraphObject::CreateGridProps(parent, own);
}

// Items already listed stay, so calling it again on the same tree would append them a second time.
int GraphFormDItems::RecreateItems(const FRecreate& make)
{
    if (m_setNode.IsVoid())
        return 0;
    int appended = 0;
    DovraCurs curs(m_setNode);
    for (int i = 0; curs.Goto(i);) {
        if (!curs.IsItem()) {
            ++i;
            continue;
        }
        const SRecreated made = make(curs.r_item());
        if (made.item) {
            m_items.push_back(made.item);
            ++appended;
        }
        // The index is kept only when the deletion succeeded. If it fails, the step below moves
        // on; otherwise the same child would be made again without end.
        if (made.dropNode && curs.Delete())
            continue;
        ++i;
    }
    return appended;
}

// --- Edit protocol defaults: an item that takes no edit and has no menu or rows ---------

int GraphDItem::EditHitTest(unsigned, const QPoint&)
{
    return 0;
}

void GraphDItem::DoMouseMove(QPainter&, const QPoint&) {}
void GraphDItem::SetMapAxisX(const QString&) {}
void GraphDItem::SetMapAxisY(const QString&) {}
void GraphDItem::SetDSeries(const QString&) {}

CMFCPropertyGridProperty* GraphDItem::LatchWithQelpropsWnd(CQelpropertiesWnd*, CMFCPropertyGridProperty* parent)
{
    return parent;
}

QMenu* GraphDItem::DoContextMenu(QWidget*, QPoint&)
{
    return nullptr;
}

// The default copy does nothing, so its command is disabled. A subclass that overrides
// OnObjectCopy must override this as well for the command to be offered; the paste and range pairs
// work the same way.
void GraphDItem::OnUpdateObjectCopy(VantroCmdUI& ui)
{
    ui.Enable(false);
}

void GraphDItem::OnUpdateObjectPaste(VantroCmdUI& ui)
{
    ui.Enable(false);
}

void GraphDItem::OnDToolContextRange(unsigned) {}

void GraphDItem::OnUpdateDToolContextRange(VantroCmdUI& ui)
{
    ui.Enable(false);
}

void GraphDItem::OnDCurveContextRange(unsigned) {}

void GraphDItem::OnUpdateDCurveContextRange(VantroCmdUI& ui)
{
    ui.Enable(false);
}

GraphDItem* GraphFormDItems::NewItem(unsigned, const QString&)
{
    return nullptr;
}

// An item already listed is refused, so it is not drawn twice. The added reference is the set's,
// and the caller still owns its own. The saved tree is not touched here.
bool GraphFormDItems::AttachPlacedItem(GraphDItem* item)
{
    if (!item || Holds(item))
        return false;
    item->AddRef();
    AppendItem(item);
    return true;
}

bool GraphFormDItems::Holds(const GraphDItem* item) const
{
    // Only addresses are compared; nothing is called on the item.
    return item && std::find(m_items.begin(), m_items.end(), item) != m_items.end();
}

