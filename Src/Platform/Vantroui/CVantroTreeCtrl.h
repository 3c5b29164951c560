#pragma once
// CVantroTreeCtrl: a tree view of one store, bound to a position of it.
//
// Connect() shows the node at the position as the top item and, below it,
// every descendant that passes the kind filter (GetListVantroFilters): a node
// is shown when it carries one of the listed kind attributes, or, with an empty
// list, any attribute whose name begins with '$'. Nodes that are not shown
// hide their whole subtree. Each tree item keeps its node's position (Qelpos)
// as its item data.
//
// The view follows the store through its change triggers. Connect subscribes
// the notify window (the tree itself when none is given) to changes at or
// below the position; the notify window hands WM_APP_TRIGUPDATE, _TRIGINSERT
// and _TRIGDELETE to OnVantroTrigUPDATE/INSERT/DELETE (the tree does so itself
// when it is the notify window). Whoever changes the store announces it:
//   - INSERT on an item (usually the parent of new children) or UPDATE: the
//     item's label is refreshed and its shown children are brought in line
//     with the store (new ones added, gone ones removed, order followed);
//   - DELETE: the item and its subtree leave the view.
// Tree items of nodes that stay are never recreated, so handles to them (the
// bold item, the cut item, a pane's remembered item) stay valid until their
// node leaves the view.
//
// Label editing is offered to the EndLabelEdit procedure, which decides
// whether the new text is taken; without one every edit is refused (the view
// always shows the store's names).
#include "DovraField.h"
#include "DovrauiMessage.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>
#include <functional>

class VantroMgr;

// A name for a new child of `parent` (Dovra_UniqueChildName, which window-free
// code calls directly).
QString VantroTreeCtrl_UniqueItemName(const DovraField& parent, const QString& proposed, int tries);
// The same, with the name written to `name`; false (and `name` empty) when none is free.
bool VantroTreeCtrl_UniqueItemName(QString& name, const DovraField& parent, const QString& proposed, int tries);

class CVantroTreeCtrl : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CVantroTreeCtrl(QWidget* parent = nullptr);
    ~CVantroTreeCtrl() override;

    // --- binding ---------------------------------------------------------------
    // Binds the view to the store's node at `position` and fills it. With a null
    // manager the view is just emptied and unbound (a control created before its
    // store). `image` and `selectedImage` index the image list for items that
    // the image procedure does not decide. False (view empty and unbound) when
    // the position is not a field of the store.
    bool Connect(VantroMgr* mgr, Qelpos position, QObject* notifyWindow, int image = 0, int selectedImage = 0);
    // Drops the binding: triggers, items, bold and cut marks.
    void RecyleThisObject();
    VantroMgr* GetVantroMgr() const { return m_mgr; }
    Qelpos GetConnectedQelpos() const { return m_rootPos; }
    bool IsConnected() const { return m_mgr != nullptr; }

    // The kinds of node shown ("$Folder", "$DataSet", ...). Change it before Connect.
    QStringList& GetListVantroFilters() { return m_filters; }
    // Whether a node passes the filter.
    bool IsShownNode(const DovraField& node) const;

    // --- items -------------------------------------------------------------------
    QTreeWidgetItem* GetRootItem() const;
    QTreeWidgetItem* FindItem(Qelpos position) const;
    Qelpos GetItemQelpos(const QTreeWidgetItem* item) const;
    // The node of an item (void when the item is null or its node has gone).
    DovraField GetItemItem(const QTreeWidgetItem* item) const;
    // The node's path in its store ("Root\Folder\Item"); empty for none.
    QString GetItemPath(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* GetSelectedItem() const;
    QString GetSelectedPath() const;
    bool SelectItem(QTreeWidgetItem* item);
    bool SelectQelpos(Qelpos position);
    bool ExpandQelpos(Qelpos position, bool expand = true);
    // The item under the mouse: the item of the last press on the view, else
    // the item at the cursor's position; null when there is none.
    QTreeWidgetItem* GetCursorItem() const;

    // --- marks -------------------------------------------------------------------
    // The one bold item (the item whose window is open): bolds it and shows the
    // previous one normally; null only clears it.
    void SetBoldItem(QTreeWidgetItem* item);
    QTreeWidgetItem* GetBoldItem() const { return m_bold; }
    // Shows an item bold for the life of the guard (a dialog running on it) and
    // then gives the bold mark back to the item that had it, when that is still
    // in the view.
    class SafeBoldItem
    {
    public:
        SafeBoldItem(CVantroTreeCtrl* tree, QTreeWidgetItem* item);
        ~SafeBoldItem();
        SafeBoldItem(const SafeBoldItem&) = delete;
        SafeBoldItem& operator=(const SafeBoldItem&) = delete;

    private:
        QPointer<CVantroTreeCtrl> m_tree;
        Qelpos m_previous = QelposNone;
    };
    // The item marked for a cut (shown dimmed); null clears the mark.
    void SelectCutItem(QTreeWidgetItem* item);
    QTreeWidgetItem* GetCutItem() const { return m_cut; }

    // --- images --------------------------------------------------------------------
    void SetImageList(const QList<QIcon>& images);
    // Decides an item's image from its node; -1 leaves the default. `expanded`
    // tells whether the item is open (folders show an open image).
    using ImageProc = std::function<int(const DovraField& node, bool expanded)>;
    void SetImageProc(ImageProc proc);

    // --- label editing -----------------------------------------------------------------
    // Called when a label edit ends with a text: true takes the text as the label.
    using EndLabelEditProc = std::function<bool(QTreeWidgetItem* item, const QString& text)>;
    void SetEndLabelEditProc(EndLabelEditProc proc);
    // Starts editing the item's label; false for a null item.
    bool EditLabel(QTreeWidgetItem* item);
    bool IsEditingLabel() const;
    // What a finished edit does (the editor calls it; tests drive it directly).
    bool EndLabelEdit(QTreeWidgetItem* item, const QString& text);

    // --- triggers --------------------------------------------------------------------
    // wParam the item's position, lParam the manager; triggers of another
    // manager are ignored. Return 1 when the view changed.
    LRESULT OnVantroTrigUPDATE(WPARAM wParam, LPARAM lParam);
    LRESULT OnVantroTrigINSERT(WPARAM wParam, LPARAM lParam);
    LRESULT OnVantroTrigDELETE(WPARAM wParam, LPARAM lParam);
    // Hands a trigger event (DovraTriggerEvent, or a VantroMessageEvent with a
    // trigger number) to the handlers above; false for any other event.
    bool HandleTriggerEvent(QEvent* e);

    // Brings the item's label and shown children in line with the store.
    void RefreshItem(QTreeWidgetItem* item);

signals:
    // The bound view changed through a trigger (after the change).
    void storeItemsChanged();

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QTreeWidgetItem* makeItem(const DovraField& node);
    void fillChildren(QTreeWidgetItem* item, const DovraField& node);
    void syncChildren(QTreeWidgetItem* item, const DovraField& node);
    void updateLabel(QTreeWidgetItem* item, const DovraField& node);
    void updateImage(QTreeWidgetItem* item);
    void forget(QTreeWidgetItem* item);          // drops an item's subtree from the maps
    void removeItem(QTreeWidgetItem* item);
    bool ownManager(LPARAM lParam) const;
    LRESULT refreshFromTrigger(Qelpos position);
    friend class CVantroTreeCtrl_LabelDelegate;

    VantroMgr* m_mgr = nullptr;
    Qelpos m_rootPos = QelposNone;
    QPointer<QObject> m_notify;
    int m_image = 0;
    int m_selImage = 0;
    QStringList m_filters;
    QHash<Qelpos, QTreeWidgetItem*> m_items;
    QTreeWidgetItem* m_bold = nullptr;
    QTreeWidgetItem* m_cut = nullptr;
    QTreeWidgetItem* m_pressed = nullptr;
    QList<QIcon> m_images;
    ImageProc m_imageProc;
    EndLabelEditProc m_endLabelEdit;
    bool m_syncing = false;
};
