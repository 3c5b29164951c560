#pragma once
// CWSDataExplorerDlg: picks one item of one attached store. The attached stores
// are listed by root name (list 2035); choosing one binds the tree (2001) to its
// data tree; OK returns the picked item's path ("Root\Folder\Item") and its node.
//
//   CWSDataExplorerDlg dlg(owner);
//   dlg.m_pLstDStores = &g_lstDStores();          // required before DoModal
//   dlg.m_lstKinds << "$ZQStore";                 // optional: only stores of these kinds
//   dlg.SetSelectedItemPath(current);             // optional: the path to open on
//   if (dlg.DoModal() == IDOK) use(dlg.GetSelectedItemPath(), dlg.GetSelectedObject());
//
// Opening shows the store that the given path's root names (ignoring case) and
// selects the path's item when it exists; a root that names no offered store
// leaves the list unchosen and the tree empty. OK is enabled only while the tree
// has a selected item. The picker never writes to a store.
//
// Ownership: the store list and the stores belong to the caller (the picker
// reads them and never deletes one); the selected node is a handle into the
// store's tree. Threads: user-interface thread only. "No value": an empty path
// and a void node (nothing picked, or the caret item had no position).
#include "VantroformsDialog.h"

#include <QList>
#include <QStringList>

class CVantroTreeCtrl;
class QLabel;
class QListWidget;
class VantroMgr;

class CWSDataExplorerDlg : public VantroformsDialog
{
    Q_OBJECT
public:
    explicit CWSDataExplorerDlg(QWidget* parent = nullptr);
    ~CWSDataExplorerDlg() override;

    int DoModal() override;

    // Appends a store to the list m_pLstDStores points to (which must be set).
    int AttachVantroMgr(VantroMgr* store);
    int SetSelectedItemPath(const QString& path);
    // After IDOK: the picked item's path, empty when the caret item had no position.
    const QString& GetSelectedItemPath() const { return m_strSelectedPath; }
    // After IDOK: the picked item's node (void when nothing was picked).
    const DovraField& GetSelectedObject() const { return m_selectedObject; }
    VantroMgr* CurrentStore() const { return m_pCurrent; }

    // Fills the store list and opens the path to open on.
    void PopulateList();
    // Follows the tree's selection: path text, OK enabled while it is not empty.
    void DoStatusUpdate();

    // The handlers (the list's and the tree's selection signals call them).
    void OnSelectedItemDataSources();
    void OnSelectedItemData();
    void accept() override;   // OnOK

    // The caller's list of attached stores; never owned.
    QList<VantroMgr*>* m_pLstDStores = nullptr;
    // Root attributes of the stores to offer ("$ZQStore", "$WSAdvisors"); empty: every store.
    QStringList m_lstKinds;

protected:
    void OnInitDialog() override;

private:
    void setLabels();

    QListWidget* m_list;
    CVantroTreeCtrl* m_tree;
    QLabel* m_lblStores;
    QLabel* m_lblExplorer;
    VantroMgr* m_pCurrent = nullptr;
    QString m_strSelectedPath;
    DovraField m_selectedObject;
    bool m_populating = false;
};
