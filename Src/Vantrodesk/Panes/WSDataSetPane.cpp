/*
 * Shows one store file as a tree of folders, data sets and event sets, and turns menu, toolbar and
 * mouse input into changes of that store. The constructor prepares the tree, the commands from the
 * kind's id table and the toolbar. New and Open check a file, hand its manager to the base and
 * then refresh the tree. An editing command takes the selected item, changes the store, marks the
 * manager modified and sends a trigger. Bound commands run under Qelpevent_Guard and end with a
 * toolbar update, because a change can alter what is enabled.
 */
#include "WSDataSetPane.h"

#include "CQelpropertiesWnd.h"
#include "CVantroTreeCtrl.h"
#include "DovrauiPrompt.h"
#include "DovrauiWaitCursor.h"
#include "EventKeys.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSDialogs.h"
#include "WSNames.h"
#include "WSTreeImage.h"
#include "WSWorkspace.h"

#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace WSDataSetPane_detail {

// Attribute names that tell what an item is. An item can carry more than one: NewDataSet gives its
// set both kDataSet and kOHLCv.
const QString kFolderMark = QStringLiteral("$Folder");
const QString kDataSet = QStringLiteral("$DataSet");
const QString kOHLCv = QStringLiteral("OHLCv");
const QString kEventSetMark = EventKey::EventSet;
const QString kShadeSet = QStringLiteral("$ShadeSet");
const QString kRoot = QStringLiteral("$Root");
// Root name of an exchange file. ExportExchange writes it and ImportExchange demands it, ignoring
// case, so a change here makes files exported earlier unreadable.
const QString kExchangeRoot = QStringLiteral("Vdeskws");

// Popups of the context menus.
enum Popup : int { Root = 0, Folder = 1, DataSets = 2, Misc = 6 };

// The text of a menu entry or toolbar button of that id in a menu table.
QString TextOf(const std::vector<VantroMenuItem>& items, int id)
{
    // Depth first, in table order: an entry's own text is tried before its popup. An entry with
    // the right id but no text does not end the search. An empty result makes BuildToolBar fall
    // back to the id's number.
    for (const VantroMenuItem& item : items) {
        if (int(item.id) == id && !item.text.isEmpty())
            return item.text;
        const QString inner = TextOf(item.popup, id);
        if (!inner.isEmpty())
            return inner;
    }
    return QString();
}

} // namespace WSDataSetPane_detail

using namespace WSDataSetPane_detail;

// The kind is held by reference, so the object passed in must outlive the pane. The toolbar's
// first update comes last, when both the command rules and the buttons exist.
WSDataSetPane::WSDataSetPane(const WSDataSetPaneKind& kind, QWidget* parent)
    : WSDataStorePane(kind.name, kind.propLists, parent), m_kind(kind)
{
    CVantroTreeCtrl* tree = TreeCtrl();
    // Event sets made here are shown too, or the command would make an invisible item.
    tree->GetListVantroFilters() = QStringList{kFolderMark, kDataSet, kRoot, kEventSetMark};
    // Loaded before BuildToolBar, which takes its button pictures from the same list.
    m_images = WS_StoreTreeImages();
    tree->SetImageList(m_images);
    tree->SetImageProc([](const DovraField& node, bool expanded) { return ImageOf(node, expanded); });
    tree->SetEndLabelEditProc([this](QTreeWidgetItem* item, const QString& text) { return EndLabelEdit(item, text); });
    // Most enabling rules look at the selected item, so the buttons are judged again whenever the
    // selection moves.
    connect(tree, &QTreeWidget::itemSelectionChanged, this, &WSDataSetPane::UpdateToolBar);
    m_menu = VantroMenu_Build(m_kind.menu(), this, this);
    BuildCommands();
    BuildToolBar();
    UpdateToolBar();
}

WSDataSetPane::~WSDataSetPane()
{
    // Unsaved changes are written first, while the tree and the pane's own members are still in
    // place.
    SaveIfModified(Module("~") + StoreName().className);
    CQelpropertiesWnd::DetachDefaultWnd(this);
    // The base empties the tree later: no signal of it may reach this part of the pane.
    disconnect(TreeCtrl(), nullptr, this, nullptr);
    TreeCtrl()->RecyleThisObject();
}

// ---- the store --------------------------------------------------------------------------

Qelpos WSDataSetPane::FindCustomState(const QString& path) const
{
    return Qelpos(WS_FindStoreEntry(Workspace(), Kind(), path));
}

void WSDataSetPane::NewStoreMgr(const QString& path)
{
    const QString module = Module("New") + StoreName().word + QStringLiteral("Mgr");
    auto refuse = [&](const QString& text) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(module).Message(text).SetFParam(QStringLiteral("lpszFilename"), path).Throw();
    };
    // refuse raises, so each call leaves the method. The file is created only after the held test,
    // the listed test and the kind's own CheckNew have passed.
    if (m_pVantroMgr)
        refuse(StoreName().HeldRefusal());
    // A pane with an empty Kind has no workspace entries to compare with, so the lookup is
    // skipped.
    if (!Kind().isEmpty() && FindCustomState(path) != 0)
        refuse(StoreName().ListedRefusal());
    CheckNew(module);
    std::unique_ptr<VantroMgr> mgr =
        WSPane_OpenStoreFile(path, VantroMgr::ModeCreateKind, module, StoreName().storeName, VantroMgr::KindSingleFile);
    // The root needs its marker before the first RefreshView, which refuses a store without it, as
    // OpenStoreMgr does later. The root is named after the file up to its last dot: "a.b.c" gives
    // "a.b".
    DovraField root = mgr->GetRoot();
    root.r_name().c_name(QFileInfo(path).completeBaseName());
    root.r_Attr().DeclareItem(StoreName().Marker());
    // Saved before the pane takes the manager: if this raises, the unique_ptr still owns the
    // manager and frees it, and the pane goes on holding no store.
    if (!mgr->Save(nullptr, false))
        ThrowQelpevent();
    m_strFilename = path;
    AdoptStoreMgr(mgr.release());
    RefreshView();
}

void WSDataSetPane::OpenStoreMgr(const QString& path)
{
    const QString module = Module("Open") + StoreName().word + QStringLiteral("Mgr");
    // Two refusals share this test. A pane that already holds a manager takes no second one, and a
    // path already listed in the workspace is refused unless it is the pane's own m_strFilename,
    // so the pane can open its own entry again.
    if (m_pVantroMgr || (!Kind().isEmpty() && FindCustomState(path) != 0 && m_strFilename != path))
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(module)
            .Message(m_pVantroMgr ? StoreName().HeldRefusal() : StoreName().ListedRefusal())
            .SetFParam(QStringLiteral("lpszFilename"), path)
            .Throw();
    std::unique_ptr<VantroMgr> mgr = WSPane_OpenStoreFile(path, VantroMgr::ModeOpen, module, StoreName().storeName);
    // The marker first: a wrong file is neither registered nor ever written.
    if (!mgr->GetRoot().r_Attr().Exists(StoreName().Marker()))
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(module)
            .Message(path)
            .Message(StoreName().InvalidFileRefusal())
            .SetFParam(QStringLiteral("lpszFilename"), path)
            .Throw();
    // The new name is in place while the base adopts the manager. If that raises, the former name
    // comes back before the event travels on, so a failed adoption does not leave the pane named
    // after the refused file.
    const QString previous = m_strFilename;
    m_strFilename = path;
    try {
        AdoptStoreMgr(mgr.release());
    } catch (...) {
        m_strFilename = previous;
        throw;
    }
    RefreshView();
}

void WSDataSetPane::RefreshView()
{
    // The base refreshes even when no store is held; the caption and the tree binding below need a
    // manager.
    CWSExplorerView::RefreshView();
    if (!m_pVantroMgr)
        return;
    setWindowTitle(StoreName().Caption(QFileInfo(m_strFilename).completeBaseName()));
    const DovraField root = m_pVantroMgr->GetRoot();
    // Tested again here because a refresh can come without an Open. The tree is bound only to a
    // root that has the marker and a position other than 0.
    if (!root.r_Attr().Exists(StoreName().Marker()) || root.GetQelpos() == 0)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(Module("RefreshView"))
            .Message(m_strFilename)
            .Message(StoreName().EntryPointRefusal())
            .Throw();
    BindTreeToRoot();
}

// ---- items ------------------------------------------------------------------------------


bool WSDataSetPane::IsDataSet(const DovraField& node)
{
    return !node.IsVoid() && node.r_Attr().Exists(kDataSet);
}

// The parent test keeps the store's root out even if it carries the folder mark. IsDataSet has no
// such test, so callers that remove or rename add HasParent themselves.
bool WSDataSetPane::IsFolder(const DovraField& node)
{
    return !node.IsVoid() && node.HasParent() && node.r_Attr().Exists(kFolderMark);
}

int WSDataSetPane::ImageOf(const DovraField& node, bool expanded)
{
    // The order decides for items with several marks: data set, then folder, then shade set, then
    // root. A parentless node with the folder mark therefore gets a folder picture, not the
    // root's. An event set matches none of these and ends at 7.
    if (node.IsVoid())
        return -1;
    if (node.r_Attr().Exists(kDataSet))
        return 7;
    if (node.r_Attr().Exists(kFolderMark))
        return expanded ? 2 : 1;
    if (node.r_Attr().Exists(kShadeSet))
        return 8;
    if (!node.HasParent() || node.r_Attr().Exists(kRoot))
        return 0;
    return 7;
}

bool WSDataSetPane::EndLabelEdit(QTreeWidgetItem* item, const QString& text)
{
    // An empty text or an item without a store node gives false and leaves the name alone.
    // WS_CheckName gets the old name as well and raises on a refused one, so the lines after it
    // run only for an accepted name.
    DovraField node = StoreNode(item);
    if (text.isEmpty() || !node)
        return false;
    const QString module = Module("OnTvnEndLabelEditTree");
    return Qelpevent_Guard(module, [&] {
        WS_CheckName(text, node.GetName(), module);
        node.r_name().c_name(text);
        m_pVantroMgr->SetModified();
        m_pVantroMgr->TriggerUPDATE(node);
    });
}

// ---- commands ---------------------------------------------------------------------------

DovraField WSDataSetPane::NewItem(const QString& baseName, const QStringList& markers)
{
    // The parent must be the root or a folder. Up to ten names are tried: if "Eventset" and
    // "Eventset(0)" are taken, the new item becomes "Eventset(1)". A void result means nothing was
    // added and the store was not marked modified.
    QTreeWidgetItem* item = TreeCtrl()->GetSelectedItem();
    const DovraField parent = SelectedNode();
    QString name;
    if (!(IsRootItem(item) || IsFolder(parent)) || !VantroTreeCtrl_UniqueItemName(name, parent, baseName, 10))
        return {};
    DovraField added = parent.r_Desc().PushBack(name);
    // The markers go on before the trigger below, so a view that reacts to the insertion already
    // finds the item's kind.
    for (const QString& marker : markers)
        added.r_Attr().DeclareItem(marker);
    m_pVantroMgr->SetModified();
    m_pVantroMgr->TriggerINSERT(parent);
    item->setExpanded(true);
    return added;
}

DovraField WSDataSetPane::NewDataSet()
{
    DovraField set = NewItem(QStringLiteral("OHLCvItem"), {kDataSet, kOHLCv});
    if (set)
        set.SetPermissions(4, 0);   // the price import writes its children
    return set;
}

DovraField WSDataSetPane::NewEventSet()
{
    return NewItem(QStringLiteral("Eventset"), {kEventSetMark});
}

bool WSDataSetPane::RemoveSelected()
{
    DovraField node = SelectedNode();
    // Event sets and the root are neither folder nor removable data set and give false. The Remove
    // command's enabling rule, folderOrSet, makes the same choice; keep the two in step.
    if (!IsFolder(node) && !(IsDataSet(node) && node.HasParent()))
        return false;
    // Only a folder with content asks. Both No and Cancel keep it; empty folders and data sets go
    // without a question.
    if (IsFolder(node) && node.GetCount() > 0
        && Vantro_MessageBox(QStringLiteral("Are you sure you wish to remove a NON-empty folder?"), node.GetName(),
                             MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
        return false;
    CWaitCursor wait;
    // Announced before the drop, while the node can still be read by whoever receives the trigger.
    m_pVantroMgr->TriggerDELETE(node);
    node.Drop();
    m_pVantroMgr->SetModified();
    return true;
}

void WSDataSetPane::ImportSelected()
{
    DovraField node = SelectedNode();
    if (node.IsVoid() || !node.HasParent())
        return;
    // The kind of the selected item picks the import: a data set receives prices, and other items
    // below the root receive the content of an exchange file.
    if (IsDataSet(node)) {
        const QString module = Module("OnImportDataOHLCv");
        Qelpevent_Guard(module, [&] {
            DovraField root = m_pVantroMgr->GetRoot();
            root.Delete(QStringLiteral("Utils"));
            // The import formats live in an attribute of the store's root, so they are shared by
            // the data sets of this store and saved with it.
            const DovraField formats = root.r_Attr().DeclareItem(QStringLiteral("ImportFormats"));
            // The same permissions NewDataSet gives, set again here because a set may also have
            // arrived through an exchange file.
            node.SetPermissions(4, 0);
            // With the store manager the new bars are announced to the windows showing them.
            if (WS_Dialogs().ParseOHLCv(formats, node, m_pVantroMgr, this) == IDOK)
                m_pVantroMgr->SetModified();
        });
        return;
    }
    Qelpevent_Guard(Module("OnItemImport"), [&] {
        VantroFileRequest request;
        request.open = true;
        request.title = m_kind.importTitle;
        request.defaultExt = m_kind.importExt;
        request.filter = m_kind.importFilter;
        QString path;
        if (!Vantro_FileDialog(request, path, this))
            return;
        CWaitCursor wait;
        ImportExchange(node, path);
        // The new children are already in the store; the selected tree item is refreshed and
        // opened to show them.
        if (QTreeWidgetItem* item = TreeCtrl()->GetSelectedItem()) {
            TreeCtrl()->RefreshItem(item);
            item->setExpanded(true);
        }
    });
}

QList<DovraField> WSDataSetPane::ImportExchange(const DovraField& target, const QString& path)
{
    QList<DovraField> added;
    if (!m_pVantroMgr || target.IsVoid())
        return added;
    // The file's manager belongs to this method alone and is freed on every way out, also when
    // refuse raises. Items are copied into the target, so nothing of the file needs to stay open.
    std::unique_ptr<VantroMgr> file(VantroMgr::Factory(path, VantroMgr::ModeOpen));
    if (!file)
        ThrowQelpevent();
    const DovraField root = file->GetRoot();
    auto refuse = [&](const QString& text) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(Module("OnItemImport")).Message(text).Message(path).Throw();
    };
    // Two checks before anything is copied: the root's name says it is an exchange file, its data
    // says which kind of pane wrote it. Both ignore case, and 0 means equal.
    if (root.r_name().c_wcsicmp(kExchangeRoot) != 0)
        refuse(QStringLiteral("Import file not Vdeskws compatible"));
    if (root.r_data().c_wcsicmp(StoreName().word) != 0)
        refuse(m_kind.importChunkRefusal);
    // Every item takes a name that no sibling has (two of one name would break
    // lookups by path); one that finds none among a hundred is left out.
    for (int i = 0; i < root.GetCount(); ++i) {
        const DovraField child = root.Child(i);
        // Children with neither the folder nor the data-set mark are passed over without a
        // message.
        if (!child.r_Attr().Exists(kFolderMark) && !child.r_Attr().Exists(kDataSet))
            continue;
        const QString name = Dovra_UniqueChildName(target, child.GetName(), 100);
        if (name.isEmpty())
            continue;
        // The copy arrives under its old name and is renamed before the trigger, so views see the
        // free name at once. With "Prices" already in the target, a second "Prices" is announced
        // under its new name only.
        DovraField copy = target.r_Desc().PushBack(child);
        copy.r_name().c_name(name);
        added.append(copy);
        m_pVantroMgr->TriggerINSERT(target);
    }
    if (!added.isEmpty())
        m_pVantroMgr->SetModified();
    return added;
}

void WSDataSetPane::ExportSelected()
{
    const DovraField node = SelectedNode();
    if (node.IsVoid() || !node.HasParent())
        return;
    Qelpevent_Guard(Module("OnItemExport"), [&] {
        VantroFileRequest request;
        request.open = false;   // a file to write: the save form, which asks before replacing one
        request.title = m_kind.exportTitle;
        request.defaultExt = m_kind.exportExt;
        request.filter = m_kind.exportFilter;
        QString path;
        if (!Vantro_FileDialog(request, path, this))
            return;
        CWaitCursor wait;
        ExportExchange(node, path);
    });
}

void WSDataSetPane::ExportExchange(const DovraField& node, const QString& path)
{
    // Builds a fresh single-file store whose root holds one copied item. Root name and word are
    // exactly what ImportExchange tests, so a file can be read back only by a pane with the same
    // word.
    std::unique_ptr<VantroMgr> file(VantroMgr::Factory(path, VantroMgr::ModeCreateKind, VantroMgr::KindSingleFile, 0));
    if (!file)
        ThrowQelpevent();
    DovraField root = file->GetRoot();
    root.r_name().c_name(kExchangeRoot);
    root.r_data() = StoreName().word;
    root.r_Desc().PushBack(node);
    if (!file->Save())
        ThrowQelpevent();
}

bool WSDataSetPane::ViewDataSet(QTreeWidgetItem* item)
{
    // The message is posted, not sent, so it is handled after this returns. It carries the
    // manager's address and the set's position instead of a DovraField; the receiver has to look
    // the set up again.
    const DovraField node = StoreNode(item);
    if (!IsDataSet(node))
        return false;
    TreeCtrl()->SetBoldItem(item);
    return Vantro_PostThreadMessage(WM_APP_VIEWDATASET, WPARAM(reinterpret_cast<quintptr>(m_pVantroMgr)),
                                    LPARAM(node.GetQelpos()));
}

void WSDataSetPane::Bind(int id, const char* member, std::function<void()> body, std::function<bool()> enabled)
{
    // The lambdas run long after Bind has returned, so module, body and enabled are captured by
    // value. The toolbar update stands outside the guard, after the body.
    VantroCommandMap& map = CommandMap();
    const QString module = Module(member);
    map.On(UINT(id), [this, module, body] {
        Qelpevent_Guard(module, body);
        UpdateToolBar();
    });
    map.OnUpdate(UINT(id), [enabled](VantroCmdUI& ui) { ui.Enable(enabled()); });
}

void WSDataSetPane::BuildCommands()
{
    const WSDataSetPaneKind::Ids& ids = m_kind.ids;
    auto store = [this] { return m_pVantroMgr != nullptr; };
    auto always = [] { return true; };
    // Where a new item may go. It matches the parent test in NewItem, so an enabled command does
    // not fail there for want of a parent.
    auto rootOrFolder = [this] {
        QTreeWidgetItem* item = TreeCtrl()->GetSelectedItem();
        return m_pVantroMgr && item && (IsRootItem(item) || IsFolder(SelectedNode()));
    };
    auto folderOrSet = [this] {
        const DovraField n = SelectedNode();
        return IsFolder(n) || (IsDataSet(n) && n.HasParent());
    };
    auto notRoot = [this] {
        const DovraField n = SelectedNode();
        return !n.IsVoid() && n.HasParent();
    };
    // The first update entry of an id decides: the kind's never-offered ids go first.
    for (int id : ids.never)
        CommandMap().OnUpdate(UINT(id), [](VantroCmdUI& ui) { ui.Enable(false); });
    Bind(ids.release, "OnRelease", [this] { PostRelease(true); }, always);
    Bind(ids.save, "OnFileSave", [this] {
        CWaitCursor wait;
        SaveStore();
    }, [this] { return m_pVantroMgr && IsStoreModified(); });
    // The kind has its own id for this; both the command and its enabling rule are passed on to
    // the base under the base's id.
    Bind(ids.defragment, "OnFileDefragment", [this] { CWSExplorerView::OnCommand(ID_WSPANE_DEFRAGMENT); },
         [this] { return CWSExplorerView::IsCommandEnabled(ID_WSPANE_DEFRAGMENT); });
    Bind(ids.assertValid, "OnFileAssertValid", [this] {
        CWaitCursor wait;
        if (!m_pVantroMgr->AssertValid())
            ThrowQelpevent();
    }, store);
    Bind(ids.newFolder, "OnNewFolder", [this] { NewFolder(TreeCtrl()->GetSelectedItem()); }, rootOrFolder);
    Bind(ids.newDataSet, "OnNewDataSet", [this] { NewDataSet(); }, rootOrFolder);
    Bind(ids.newEvents, "OnNewEventSet", [this] { NewEventSet(); }, rootOrFolder);
    Bind(ids.remove, "OnItemRemove", [this] { RemoveSelected(); }, folderOrSet);
    Bind(ids.rename, "OnItemRename", [this] {
        QTreeWidgetItem* item = TreeCtrl()->GetSelectedItem();
        TreeCtrl()->setFocus();
        // A top-level tree item has no parent item and is not put into label editing.
        if (item && item->parent())
            TreeCtrl()->EditLabel(item);
    }, folderOrSet);
    Bind(ids.import, "OnItemImportCommand", [this] { ImportSelected(); }, notRoot);
    Bind(ids.exportItem, "OnItemExportCommand", [this] { ExportSelected(); }, notRoot);
    Bind(ids.viewDataSet, "OnViewDataSet", [this] { ViewDataSet(TreeCtrl()->GetSelectedItem()); }, always);
    Bind(ids.properties, "OnProperties", [this] { ShowItemProperties(TreeCtrl()->GetSelectedItem()); }, store);
    VantroCommandMap& map = CommandMap();
    for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE})
        map.OnUpdate(UINT(id), [](VantroCmdUI& ui) { ui.Enable(false); });
}

void WSDataSetPane::BuildToolBar()
{
    QToolBar* bar = ToolBar();
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    // Added first, so it stands before the buttons of the kind's table.
    m_sortButton = AddSortButton(WSPane_SortMenu());
    m_sortMenu = m_sortButton->menu();
    const std::vector<VantroMenuItem> table = m_kind.menu();
    for (int id : m_kind.ids.toolbar) {
        QString text = TextOf(table, id);
        if (text.isEmpty())
            text = QString::number(id);
        // Picture 2, the open folder, for New Folder and picture 0, the root's, for the rest. The
        // tooltip drops the '&' that marks the shortcut letter in menu texts.
        QAction* a = bar->addAction(m_images.value(id == m_kind.ids.newFolder ? 2 : 0), text);
        a->setToolTip(QString(text).remove(u'&'));
        VantroAction_Bind(a, UINT(id), this);
    }
}

void WSDataSetPane::UpdateToolBar()
{
    VantroActions_Update(ToolBar()->actions(), this);
}

// ---- mouse and menu ---------------------------------------------------------------------

int WSDataSetPane::PopupFor(QTreeWidgetItem* item) const
{
    // The result is a popup's index in the kind's menu table, so Popup and that table must agree.
    // Items that are neither root, folder nor data set, such as event sets, give -1 and get no
    // menu.
    if (!item)
        return m_kind.emptySpaceMenu ? Misc : -1;
    if (IsRootItem(item))
        return Root;
    const DovraField node = StoreNode(item);
    if (IsFolder(node))
        return Folder;
    if (IsDataSet(node))
        return DataSets;
    return -1;
}

QMenu* WSDataSetPane::OnTreeContextMenu(const QPoint& viewportPos, const QPoint& globalPos)
{
    QTreeWidgetItem* item = TreeCtrl()->itemAt(viewportPos);
    // Selected before the menu opens, because the commands and their enabling rules work on the
    // selected item. Over empty space the selection stays as it was.
    if (item)
        TreeCtrl()->SelectItem(item);
    const int popup = PopupFor(item);
    m_lastPopup = popup < 0 ? nullptr : VantroMenu_SubMenu(m_menu, popup);
    if (m_lastPopup)
        Vantro_TrackPopupMenu(m_lastPopup, globalPos, this);
    return m_lastPopup;
}

void WSDataSetPane::OnTreeClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // Here too the selection comes first, so the commands and the properties shown refer to the
    // same item.
    TreeCtrl()->SelectItem(item);
    Qelpevent_Guard(Module("OnNMClick"), [&] { ShowItemProperties(item); });
}

void WSDataSetPane::OnTreeDoubleClick(QTreeWidgetItem* item)
{
    Qelpevent_Guard(Module("OnNMDblclk"), [&] { ViewDataSet(item); });
}
