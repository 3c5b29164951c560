/*
 * Lets the user pick one item from one of several stores: a list chooses the store, a tree shows
 * its data, and OK hands back the item's path and node. DoModal runs OnInitDialog, which fills the
 * list; selecting an entry binds the tree through OnSelectedItemDataSources, so set-up relies on
 * the signals connected in the constructor. While the dialog is open, DoStatusUpdate copies the
 * tree's selected path into m_strSelectedPath and enables OK by it. Without a store list set
 * before DoModal there is nothing to choose.
 */
#include "WSDataExplorerDlg.h"

#include "CVantroTreeCtrl.h"
#include "ConfigDialogParts.h"
#include "DovrauiPrompt.h"
#include "DovrauiWaitCursor.h"
#include "VantroMgr.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The labels' own texts; the current store and the selected path follow them.
const QString kStoresLabel = QStringLiteral("Attachments:");
const QString kExplorerLabel = QStringLiteral("Explorer:");

VantroMgr* StoreOf(const QListWidgetItem* entry)
{
    // The entry carries the bare address that PopulateList put there, so it is valid only while
    // the caller keeps the store alive.
    return entry ? reinterpret_cast<VantroMgr*>(entry->data(Qt::UserRole).value<quintptr>()) : nullptr;
}
} // namespace

CWSDataExplorerDlg::CWSDataExplorerDlg(QWidget* parent)
    : VantroformsDialog(QStringLiteral("CWSDataExplorerDlg"), 2007,
                        QStringLiteral("Workspace Attachments Item Selection Dialog"), parent)
{
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    auto* panes = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    m_lblStores = SetId(new QLabel(kStoresLabel, this), 2036);
    m_list = SetId(new QListWidget(this), 2035);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    left->addWidget(m_lblStores);
    left->addWidget(m_list, 1);
    auto* right = new QVBoxLayout;
    m_lblExplorer = SetId(new QLabel(kExplorerLabel, this), 2037);
    m_tree = SetId(new CVantroTreeCtrl(this), 2001);
    m_tree->setRootIsDecorated(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    right->addWidget(m_lblExplorer);
    right->addWidget(m_tree, 1);
    panes->addLayout(left, 1);
    panes->addLayout(right, 2);
    layout->addLayout(panes, 1);
    for (const char* note : {"OPERATION:", "1.  Select the Attachment to be explored.",
                             "2.  Use the Explorer to select the desired data set and press {OK}."})
        layout->addWidget(new QLabel(QString::fromLatin1(note), this));
    auto* buttons = new QFormLayout;
    layout->addLayout(buttons);
    ConfigDialogParts::AddOkCancel(this, buttons);
    resize(640, 420);

    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        Guard("OnSelectedItemDataSources", [this] { OnSelectedItemDataSources(); });
    });
    // Rebinding the tree can change its selection; m_populating keeps those changes from the
    // handler, which would otherwise label the new tree with the old store.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_populating)
            Guard("OnSelectedItemData", [this] { OnSelectedItemData(); });
    });
}

CWSDataExplorerDlg::~CWSDataExplorerDlg()
{
    m_tree->RecyleThisObject();
}

int CWSDataExplorerDlg::DoModal()
{
    // The caption carries the path to open on, so the shared caption rule is not applied.
    Guard("OnInitDialog", [this] { OnInitDialog(); });
    return RunDialog(*this);
}

int CWSDataExplorerDlg::AttachVantroMgr(VantroMgr* store)
{
    if (!m_pLstDStores)
        return 0;
    // A null store is accepted here and skipped by PopulateList; a store added while the dialog is
    // open is listed only when PopulateList runs again.
    m_pLstDStores->append(store);
    return 1;
}

int CWSDataExplorerDlg::SetSelectedItemPath(const QString& path)
{
    m_strSelectedPath = path;
    return 1;
}

void CWSDataExplorerDlg::OnInitDialog()
{
    PopulateList();
    DoStatusUpdate();
}

void CWSDataExplorerDlg::PopulateList()
{
    // Copied first, because selecting a store below runs OnSelectedItemDataSources, which
    // overwrites m_strSelectedPath.
    const QString openOn = m_strSelectedPath;
    setWindowTitle(windowTitle() + QLatin1Char(' ') + openOn);
    m_list->clear();
    if (m_pLstDStores) {
        for (VantroMgr* store : *m_pLstDStores) {
            if (!store)
                continue;
            const DovraAttr attrs = store->GetRoot().r_Attr();
            const bool offered = m_lstKinds.isEmpty() ||
                                 std::any_of(m_lstKinds.begin(), m_lstKinds.end(),
                                             [&](const QString& kind) { return attrs.Exists(kind); });
            if (!offered)
                continue;
            auto* entry = new QListWidgetItem(store->GetRootname(), m_list);
            entry->setData(Qt::UserRole, QVariant::fromValue(quintptr(store)));
        }
    }
    // Each entry of the path's store is selected in turn; in single selection the last one stays.
    const QString root = Dovra_GetRootname(openOn);
    // For "Root\Folder\Item" the root is "Root", and an entry "ROOT" matches too. setCurrentItem
    // emits the selection signal at once, so the tree is bound and m_pCurrent is set when the loop
    // ends.
    for (int i = 0; i < m_list->count() && !root.isEmpty(); ++i) {
        QListWidgetItem* entry = m_list->item(i);
        if (entry->text().compare(root, Qt::CaseInsensitive) == 0)
            m_list->setCurrentItem(entry, QItemSelectionModel::ClearAndSelect);
    }
    // Binding the tree emptied the path; the item to open on is selected again.
    if (m_pCurrent && !openOn.isEmpty()) {
        // The path is resolved in the store's data and the tree is then searched by position; a
        // path whose item is gone, or has no tree row, leaves the selection as binding left it.
        const DovraField item = m_pCurrent->GetRoot().SelectObject(openOn);
        if (item && m_tree->FindItem(item.GetQelpos())) {
            for (QTreeWidgetItem* up = m_tree->FindItem(item.GetQelpos())->parent(); up; up = up->parent())
                up->setExpanded(true);
            // The changed selection runs OnSelectedItemData, which puts the path back into
            // m_strSelectedPath.
            m_tree->SelectQelpos(item.GetQelpos());
        }
    }
}

void CWSDataExplorerDlg::setLabels()
{
    if (!m_pCurrent)
        return;
    m_lblStores->setText(kStoresLabel + QLatin1Char(' ') + m_pCurrent->GetRootname());
    m_lblExplorer->setText(kExplorerLabel + QLatin1Char(' ') + m_tree->GetSelectedPath());
}

void CWSDataExplorerDlg::OnSelectedItemDataSources()
{
    CWaitCursor wait;
    const QList<QListWidgetItem*> chosen = m_list->selectedItems();
    VantroMgr* store = chosen.isEmpty() ? nullptr : StoreOf(chosen.first());
    // Choosing the bound store again, or clearing the choice, keeps the tree as it is; m_pCurrent
    // then still names the last store bound.
    if (store && store != m_pCurrent) {
        m_populating = true;
        m_tree->RecyleThisObject();
        m_tree->Connect(store, store->GetRoot().GetQelpos(), nullptr);
        if (QTreeWidgetItem* top = m_tree->GetRootItem())
            top->setExpanded(true);
        m_populating = false;
        m_pCurrent = store;
    }
    setLabels();
    m_strSelectedPath.clear();
    DoStatusUpdate();
}

void CWSDataExplorerDlg::OnSelectedItemData()
{
    CWaitCursor wait;
    setLabels();
    DoStatusUpdate();
}

void CWSDataExplorerDlg::DoStatusUpdate()
{
    m_strSelectedPath = m_tree->GetSelectedPath();
    if (auto* ok = Control<QPushButton>(IDOK))
        ok->setEnabled(!m_strSelectedPath.isEmpty());
}

void CWSDataExplorerDlg::accept()
{
    Guard("OnOK", [this] {
        m_strSelectedPath.clear();
        // The result comes from the caret item, which Qt tracks apart from the selection. An item
        // without a position still closes the dialog with OK, but with an empty path.
        QTreeWidgetItem* caret = m_tree->currentItem();
        const Qelpos pos = caret ? m_tree->GetItemQelpos(caret) : QelposNone;
        if (pos != QelposNone && m_pCurrent) {
            m_strSelectedPath = m_tree->GetItemPath(caret);
            m_selectedObject = m_pCurrent->Qelpos2Object(pos);
        }
        QDialog::accept();
    });
}
