/*
 * Shows one subtree of a VantroMgr store as a tree widget and keeps it in step as the store
 * changes. Connect subscribes to triggers, builds the items from the root down and indexes them in
 * m_items by store position, which is how a trigger finds its item. Update and insert triggers go
 * through refreshFromTrigger to RefreshItem, which matches a branch against the store, while a
 * delete trigger removes the item directly. RecyleThisObject ends the connection and must run
 * while the store is still open.
 */
#include "CVantroTreeCtrl.h"

#include "VantrouiControls.h"
#include "VantroMgr.h"

#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSet>
#include <QStyledItemDelegate>

// Label edits end here, so that the store's owner decides whether a name is taken.
class CVantroTreeCtrl_LabelDelegate : public QStyledItemDelegate
{
public:
    explicit CVantroTreeCtrl_LabelDelegate(CVantroTreeCtrl* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    // The base class is not called, so the typed text is not written to the model here; the label
    // changes only once EndLabelEdit has had it accepted.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        (void)model;
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line)
            return;
        m_tree->EndLabelEdit(m_tree->itemFromIndex(index), line->text());
    }

private:
    CVantroTreeCtrl* m_tree;
};

namespace CVantroTreeCtrl_detail {

// Gathers store positions, not item pointers, because a refresh may delete an item and make a new
// one for the same node.
void collectExpanded(QTreeWidgetItem* item, QSet<Qelpos>& out)
{
    if (!item)
        return;
    if (item->isExpanded())
        out.insert(item->data(0, Qt::UserRole).toUInt());
    for (int i = 0; i < item->childCount(); ++i)
        collectExpanded(item->child(i), out);
}

void restoreExpanded(QTreeWidgetItem* item, const QSet<Qelpos>& expanded)
{
    if (!item)
        return;
    if (expanded.contains(item->data(0, Qt::UserRole).toUInt()) && !item->isExpanded())
        item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        restoreExpanded(item->child(i), expanded);
}

} // namespace CVantroTreeCtrl_detail

QString VantroTreeCtrl_UniqueItemName(const DovraField& parent, const QString& proposed, int tries)
{
    return Dovra_UniqueChildName(parent, proposed, tries);
}

bool VantroTreeCtrl_UniqueItemName(QString& name, const DovraField& parent, const QString& proposed, int tries)
{
    // An empty result is the failure signal, and name has then been overwritten too.
    name = VantroTreeCtrl_UniqueItemName(parent, proposed, tries);
    return !name.isEmpty();
}

CVantroTreeCtrl::CVantroTreeCtrl(QWidget* parent)
    : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);   // labels are edited on the pane's Rename
    setItemDelegate(new CVantroTreeCtrl_LabelDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { updateImage(item); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { updateImage(item); });
}

CVantroTreeCtrl::~CVantroTreeCtrl()
{
    // The manager may already be gone here (a pane deletes its store before its
    // members); the trigger registry forgets a destroyed window by itself, so
    // only a live, separate notify window needs its subscription dropped, and
    // that is done by RecyleThisObject while the store is open.
    m_mgr = nullptr;
}

// A null manager gives true and an empty, unconnected tree; a position without a node gives false.
// The earlier connection is gone in both cases.
bool CVantroTreeCtrl::Connect(VantroMgr* mgr, Qelpos position, QObject* notifyWindow, int image, int selectedImage)
{
    RecyleThisObject();
    m_image = image;
    m_selImage = selectedImage;
    if (!mgr)
        return true;
    const DovraField node = mgr->Qelpos2Object(position);
    if (node.IsVoid())
        return false;
    m_mgr = mgr;
    m_rootPos = node.GetQelpos();
    // Without a separate window the tree gets the triggers itself, through event(). Another window
    // has to pass them on, for instance to HandleTriggerEvent, for the tree to follow the store.
    m_notify = notifyWindow ? notifyWindow : this;
    mgr->CreateTrigger(4, m_notify, m_rootPos);

    m_syncing = true;
    // The subtree is built before it joins the view: one insertion for the
    // view instead of one per item (tens of thousands in a large store).
    QTreeWidgetItem* root = makeItem(node);
    fillChildren(root, node);
    addTopLevelItem(root);
    m_syncing = false;
    // Qt keeps the open state in the view, so this works only after the root has been added.
    root->setExpanded(true);
    return true;
}

void CVantroTreeCtrl::RecyleThisObject()
{
    // Comes first because dropping the subscription needs the root position and notify window that
    // are reset below.
    if (m_mgr && m_notify)
        m_mgr->DropTriggers(m_rootPos, m_notify);
    m_mgr = nullptr;
    m_rootPos = QelposNone;
    m_notify = nullptr;
    // The index and the remembered pointers are emptied before clear() deletes the items, so that
    // a signal handler running meanwhile cannot reach a deleted item through them.
    m_items.clear();
    m_bold = nullptr;
    m_cut = nullptr;
    m_pressed = nullptr;
    m_syncing = true;
    clear();
    m_syncing = false;
}

// Without filters, a node is shown if one of its attributes has a name starting with '$'. With
// filters, one match is enough: for filters X and Y, a node that has just Y is shown.
bool CVantroTreeCtrl::IsShownNode(const DovraField& node) const
{
    if (node.IsVoid())
        return false;
    const DovraAttr attrs = node.r_Attr();
    if (m_filters.isEmpty()) {
        for (int i = 0; i < attrs.Count(); ++i)
            if (attrs.Item(i).GetName().startsWith(QLatin1Char('$')))
                return true;
        return false;
    }
    for (const QString& kind : m_filters)
        if (attrs.Exists(kind))
            return true;
    return false;
}

QTreeWidgetItem* CVantroTreeCtrl::GetRootItem() const
{
    return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
}

QTreeWidgetItem* CVantroTreeCtrl::FindItem(Qelpos position) const
{
    return position == QelposNone ? nullptr : m_items.value(position, nullptr);
}

Qelpos CVantroTreeCtrl::GetItemQelpos(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, Qt::UserRole).toUInt() : QelposNone;
}

// Void when the tree is unconnected or the store cannot resolve the position; RefreshItem uses
// this to notice a node that is gone.
DovraField CVantroTreeCtrl::GetItemItem(const QTreeWidgetItem* item) const
{
    if (!item || !m_mgr)
        return DovraField();
    return m_mgr->Qelpos2Object(GetItemQelpos(item));
}

QString CVantroTreeCtrl::GetItemPath(const QTreeWidgetItem* item) const
{
    const DovraField node = GetItemItem(item);
    return node.IsVoid() ? QString() : Dovra_GetPath(node);
}

QTreeWidgetItem* CVantroTreeCtrl::GetSelectedItem() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QString CVantroTreeCtrl::GetSelectedPath() const
{
    return GetItemPath(GetSelectedItem());
}

bool CVantroTreeCtrl::SelectItem(QTreeWidgetItem* item)
{
    if (!item) {
        clearSelection();
        setCurrentItem(nullptr);
        return false;
    }
    setCurrentItem(item);
    item->setSelected(true);
    return true;
}

bool CVantroTreeCtrl::SelectQelpos(Qelpos position)
{
    QTreeWidgetItem* item = FindItem(position);
    return item ? SelectItem(item) : false;
}

bool CVantroTreeCtrl::ExpandQelpos(Qelpos position, bool expand)
{
    QTreeWidgetItem* item = FindItem(position);
    if (!item)
        return false;
    item->setExpanded(expand);
    return true;
}

// The item last pressed wins over the pointer's present place, which may have moved on since. A
// press on empty space stores null, and then the cursor position decides.
QTreeWidgetItem* CVantroTreeCtrl::GetCursorItem() const
{
    if (m_pressed)
        return m_pressed;
    return itemAt(viewport()->mapFromGlobal(QCursor::pos()));
}

void CVantroTreeCtrl::SetBoldItem(QTreeWidgetItem* item)
{
    if (m_bold && m_bold != item)
        CTreeCtrl_BoldItem(this, m_bold, 0);
    m_bold = item;
    if (item)
        CTreeCtrl_BoldItem(this, item, 1);
}

CVantroTreeCtrl::SafeBoldItem::SafeBoldItem(CVantroTreeCtrl* tree, QTreeWidgetItem* item)
    : m_tree(tree)
{
    if (!tree)
        return;
    // Keeps the position, not the pointer, so the destructor finds the item even if a refresh has
    // rebuilt it meanwhile. If nothing was bold or the node has left the tree, FindItem gives null
    // and no item stays bold.
    m_previous = tree->GetItemQelpos(tree->GetBoldItem());
    tree->SetBoldItem(item);
}

CVantroTreeCtrl::SafeBoldItem::~SafeBoldItem()
{
    if (m_tree)
        m_tree->SetBoldItem(m_tree->FindItem(m_previous));
}

void CVantroTreeCtrl::SelectCutItem(QTreeWidgetItem* item)
{
    if (m_cut && m_cut != item)
        m_cut->setData(0, Qt::ForegroundRole, QVariant());
    m_cut = item;
    if (item)
        item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
}

void CVantroTreeCtrl::SetImageList(const QList<QIcon>& images)
{
    m_images = images;
    for (QTreeWidgetItem* item : std::as_const(m_items))
        updateImage(item);
}

void CVantroTreeCtrl::SetImageProc(ImageProc proc)
{
    m_imageProc = std::move(proc);
    for (QTreeWidgetItem* item : std::as_const(m_items))
        updateImage(item);
}

void CVantroTreeCtrl::SetEndLabelEditProc(EndLabelEditProc proc)
{
    m_endLabelEdit = std::move(proc);
}

bool CVantroTreeCtrl::EditLabel(QTreeWidgetItem* item)
{
    if (!item)
        return false;
    setFocus();
    // Opens the editor in spite of NoEditTriggers, but needs the editable flag that makeItem sets.
    editItem(item, 0);
    return true;
}

bool CVantroTreeCtrl::IsEditingLabel() const
{
    return state() == QAbstractItemView::EditingState;
}

bool CVantroTreeCtrl::EndLabelEdit(QTreeWidgetItem* item, const QString& text)
{
    if (!item || text.isEmpty() || !m_endLabelEdit)
        return false;
    // The procedure may change the store and announce it; the item stays ours.
    const Qelpos pos = GetItemQelpos(item);
    if (!m_endLabelEdit(item, text))
        return false;
    // A refresh during the procedure may have deleted or rebuilt the item, so it is looked up
    // again by position; a node no longer shown has no label to write.
    if (QTreeWidgetItem* still = pos != QelposNone ? FindItem(pos) : item) {
        m_syncing = true;
        still->setText(0, text);
        m_syncing = false;
    }
    return true;
}

// Compares the address without following it, so a late trigger from a store the tree has left is
// ignored. After RecyleThisObject, m_mgr is null and no trigger passes.
bool CVantroTreeCtrl::ownManager(LPARAM lParam) const
{
    return m_mgr && reinterpret_cast<VantroMgr*>(lParam) == m_mgr;
}

// Returns 1 after refreshing an item, 0 if the node and its ancestors have none. For a new node
// under a shown parent, FindItem gives null, the loop stops at the parent, and refreshing that
// inserts the node. The root is exempt from the filter because Connect shows it without asking
// IsShownNode.
LRESULT CVantroTreeCtrl::refreshFromTrigger(Qelpos position)
{
    const DovraField node = m_mgr->Qelpos2Object(position);
    if (node.IsVoid())
        return 0;
    QTreeWidgetItem* item = FindItem(position);
    // A node that is not shown (new, or no longer of a shown kind) is settled
    // by the nearest shown ancestor.
    if (!item || (item != GetRootItem() && !IsShownNode(node))) {
        item = nullptr;
        for (DovraField p = node.GetParent(); !p.IsVoid() && !item; p = p.GetParent())
            item = FindItem(p.GetQelpos());
        if (!item)
            return 0;
    }
    RefreshItem(item);
    emit storeItemsChanged();
    return 1;
}

LRESULT CVantroTreeCtrl::OnVantroTrigUPDATE(WPARAM wParam, LPARAM lParam)
{
    if (!ownManager(lParam))
        return 0;
    return refreshFromTrigger(Qelpos(wParam));
}

LRESULT CVantroTreeCtrl::OnVantroTrigINSERT(WPARAM wParam, LPARAM lParam)
{
    if (!ownManager(lParam))
        return 0;
    return refreshFromTrigger(Qelpos(wParam));
}

LRESULT CVantroTreeCtrl::OnVantroTrigDELETE(WPARAM wParam, LPARAM lParam)
{
    if (!ownManager(lParam))
        return 0;
    // Uses the index alone, so the store need not resolve the position any more.
    QTreeWidgetItem* item = FindItem(Qelpos(wParam));
    if (!item)
        return 0;
    if (item == GetRootItem())
        RecyleThisObject();
    else
        removeItem(item);
    emit storeItemsChanged();
    return 1;
}

// Reduces two event forms to the same three values. True means the message was a trigger, even if
// the handler ignored it as another store's; false leaves the event to the caller.
bool CVantroTreeCtrl::HandleTriggerEvent(QEvent* e)
{
    quint32 message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    if (e->type() == DovraTriggerEvent::Type()) {
        const auto* t = static_cast<DovraTriggerEvent*>(e);
        message = t->message();
        wParam = t->position();
        lParam = reinterpret_cast<LPARAM>(t->mgr());
    } else if (e->type() == VantroMessageEvent::Type()) {
        const auto* m = static_cast<VantroMessageEvent*>(e);
        message = m->message();
        wParam = m->wParam();
        lParam = m->lParam();
    } else {
        return false;
    }
    switch (message) {
    case WM_APP_TRIGUPDATE: OnVantroTrigUPDATE(wParam, lParam); return true;
    case WM_APP_TRIGINSERT: OnVantroTrigINSERT(wParam, lParam); return true;
    case WM_APP_TRIGDELETE: OnVantroTrigDELETE(wParam, lParam); return true;
    default: return false;
    }
}

// Deletes the item if its node is gone, so a caller must not use the pointer afterwards without
// looking it up again.
void CVantroTreeCtrl::RefreshItem(QTreeWidgetItem* item)
{
    if (!item || !m_mgr)
        return;
    const DovraField node = GetItemItem(item);
    if (node.IsVoid()) {
        if (item == GetRootItem())
            RecyleThisObject();
        else
            removeItem(item);
        return;
    }
    QSet<Qelpos> expanded;
    CVantroTreeCtrl_detail::collectExpanded(item, expanded);
    // An item moved to its new place is taken out of the view for a moment,
    // which drops its selection: the selected node stays selected.
    const Qelpos selected = GetItemQelpos(GetSelectedItem());
    m_syncing = true;
    updateLabel(item, node);
    syncChildren(item, node);
    m_syncing = false;
    CVantroTreeCtrl_detail::restoreExpanded(item, expanded);
    // Looked up by position, since the selected item may have been rebuilt. If nothing was
    // selected, the position is QelposNone and FindItem gives null.
    if (QTreeWidgetItem* still = FindItem(selected); still && !still->isSelected())
        SelectItem(still);
}

bool CVantroTreeCtrl::event(QEvent* e)
{
    if (HandleTriggerEvent(e))
        return true;
    return QTreeWidget::event(e);
}

void CVantroTreeCtrl::mousePressEvent(QMouseEvent* e)
{
    // Recorded before the base class runs, because that emits signals whose handlers may call
    // GetCursorItem.
    m_pressed = itemAt(e->position().toPoint());
    QTreeWidget::mousePressEvent(e);
}

QTreeWidgetItem* CVantroTreeCtrl::makeItem(const DovraField& node)
{
    auto* item = new QTreeWidgetItem();
    const Qelpos pos = node.GetQelpos();
    item->setData(0, Qt::UserRole, pos);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // Replaces any entry for the same position, which is why syncChildren removes a moved node's
    // old item before making the new one.
    m_items.insert(pos, item);
    updateLabel(item, node);
    return item;
}

// A child that is not shown is skipped with everything below it, so a node of a shown kind under a
// hidden one does not appear.
void CVantroTreeCtrl::fillChildren(QTreeWidgetItem* item, const DovraField& node)
{
    const int count = node.GetCount();
    for (int i = 0; i < count; ++i) {
        const DovraField child = node.Child(i);
        if (!IsShownNode(child))
            continue;
        QTreeWidgetItem* c = makeItem(child);
        item->addChild(c);
        fillChildren(c, child);
    }
    // The item's image was set when it was made: an image never depends on children.
}

// After step i, the first i + 1 children match the store's shown nodes in order. With items A, B,
// C and store order C, A, D: C moves from 2 to 0, giving C, A, B; A is already at 1; D is inserted
// at 2, giving C, A, D, B; the last loop removes B. Items that keep their parent are reused, so
// pointers to them stay valid.
void CVantroTreeCtrl::syncChildren(QTreeWidgetItem* item, const DovraField& node)
{
    QList<DovraField> shown;
    const int count = node.GetCount();
    for (int i = 0; i < count; ++i) {
        const DovraField child = node.Child(i);
        if (IsShownNode(child))
            shown.append(child);
    }
    for (int i = 0; i < shown.size(); ++i) {
        const DovraField& child = shown[i];
        QTreeWidgetItem* existing = FindItem(child.GetQelpos());
        if (existing && existing->parent() == item) {
            const int at = item->indexOfChild(existing);
            if (at != i) {
                item->takeChild(at);
                item->insertChild(i, existing);
            }
            updateLabel(existing, child);
            syncChildren(existing, child);
            continue;
        }
        if (existing)
            removeItem(existing);   // the node moved here from elsewhere in the view
        QTreeWidgetItem* c = makeItem(child);
        item->insertChild(i, c);
        fillChildren(c, child);
    }
    while (item->childCount() > shown.size())
        removeItem(item->child(int(shown.size())));
    updateImage(item);
}

void CVantroTreeCtrl::updateLabel(QTreeWidgetItem* item, const DovraField& node)
{
    const QString name = node.GetName();
    if (item->text(0) != name)
        item->setText(0, name);
    updateImage(item);
}

void CVantroTreeCtrl::updateImage(QTreeWidgetItem* item)
{
    if (!item)
        return;
    int index = -1;
    if (m_imageProc && m_mgr) {
        const DovraField node = GetItemItem(item);
        if (!node.IsVoid())
            index = m_imageProc(node, item->isExpanded());
    }
    // A negative answer from the image procedure falls back to m_image. An index outside the list
    // gives an empty icon: with 3 images, 2 is the last usable index.
    if (index < 0)
        index = m_image;
    item->setIcon(0, index >= 0 && index < m_images.size() ? m_images.at(index) : QIcon());
}

// Must run before the deletion. It covers the whole branch, since deleting an item deletes its
// children too, and clears the index entries and remembered pointers that would otherwise dangle.
void CVantroTreeCtrl::forget(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        forget(item->child(i));
    const Qelpos pos = GetItemQelpos(item);
    auto it = m_items.find(pos);
    // Erased only if the entry still points to this item, so another item registered for the same
    // position keeps its entry.
    if (it != m_items.end() && it.value() == item)
        m_items.erase(it);
    if (m_bold == item)
        m_bold = nullptr;
    if (m_cut == item)
        m_cut = nullptr;
    if (m_pressed == item)
        m_pressed = nullptr;
}

void CVantroTreeCtrl::removeItem(QTreeWidgetItem* item)
{
    if (!item)
        return;
    forget(item);
    // syncChildren calls this with m_syncing already true; restoring the former value keeps the
    // flag set for the rest of the sync.
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    delete item;
    m_syncing = wasSyncing;
}
