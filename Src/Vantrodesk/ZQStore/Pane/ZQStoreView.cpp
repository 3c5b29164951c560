/*
 * Shows one product store in a tree pane and ties the store's life to the pane's. New, open and
 * restore load m_store first, then Adopt passes its manager and file name to the base class and
 * redraws; open and restore start the monitors last. The store object owns the manager and the
 * base merely borrows the pointer, which the destructor has to respect. At load time the pane kind
 * is registered with the workspace, which can then create panes through its factory.
 */
#include "ZQStoreView.h"

#include "CVantroTreeCtrl.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSPaneKind.h"
#include "WSTreeImage.h"
#include "WSWorkspace.h"
#include "ZQStoreViewMenus.h"

#include <QFileInfo>

// The kind's names; the store's own refusals are the ZQStore's.
const WSDataStoreName kZQStoreName{.word = QStringLiteral("ZQStore"), .storeName = QStringLiteral("Tickmoor Data Store"),
                                   .className = QStringLiteral("ZQStoreView")};

ZQStoreView::ZQStoreView(QWidget* parent)
    : WSDataStorePane(kZQStoreName, PL_Count, parent)
{
    CVantroTreeCtrl* tree = TreeCtrl();
    // The kinds of node the tree shows.
    tree->GetListVantroFilters() = QStringList{ZQSKey::Folder, ZQSKey::DataSet, ZQSKey::ShadeSet, ZQSKey::EventSet,
                                               ZQSKey::TimeSet, ZQSKey::Country, ZQSKey::Root, ZQSKey::TradeSet};
    m_images = WS_StoreTreeImages();
    tree->SetImageList(m_images);
    tree->SetImageProc([](const DovraField& node, bool expanded) { return ImageOf(node, expanded); });
    // The callback captures this pane, so the tree must not call it once the pane is gone.
    tree->SetEndLabelEditProc([this](QTreeWidgetItem* item, const QString& text) { return EndLabelEdit(item, text); });
    // Qt delivers a tree's mouse and drop events to its viewport, so a filter on the tree itself
    // would miss them.
    tree->viewport()->installEventFilter(this);
    connect(tree, &QTreeWidget::itemSelectionChanged, this, &ZQStoreView::UpdateToolBar);
    m_contextMenu = VantroMenu_Build(ZQStore_ContextMenuTable(), this, this);
    BuildToolBar();
    BuildCommands();
    // No selection has changed yet, so the signal connected above has not fired; this call gives
    // the new tool bar its first state.
    UpdateToolBar();
    EnableMonitors();
}

ZQStoreView::~ZQStoreView()
{
    // The monitors stop first, while the store and tree they work with still exist. Saving comes
    // next, as it needs the store intact.
    StopMonitorRunner();
    SaveIfModified(Module("~ZQStoreView"));
    TreeCtrl()->RecyleThisObject();
    // Triggers registered for this pane are removed at all positions, so that the manager does not
    // call a destroyed object.
    if (m_pVantroMgr)
        m_pVantroMgr->DropTriggers(QelposAll, this);
    // The ZQStore lets the manager go; the base must not.
    m_pVantroMgr = nullptr;
}

QString ZQStoreView::StorePath() const { return m_store.HasStore() ? m_store.Folder() : QString(); }

// Must follow each load of m_store, or the base would go on using the previous manager and file
// name. The redraw comes last because it reads what was just set.
void ZQStoreView::Adopt()
{
    m_pVantroMgr = m_store.Mgr();
    m_strFilename = m_store.Filename();
    RefreshView();
}

void ZQStoreView::NewStoreMgr(const QString& folder)
{
    m_store.New(folder, Workspace());
    Adopt();
}

void ZQStoreView::OpenStoreMgr(const QString& folder)
{
    m_store.Open(folder, Workspace());
    Adopt();
    StartMonitors();
}

void ZQStoreView::RestoreStoreMgr(const QString& folder)
{
    // The file name stays even when the restore fails, so the entry is kept.
    const QString resolved = WS_ResolveStoreEntry(Workspace(), folder);
    // Set ahead of Restore because an exception there would skip Adopt. An entry resolved to
    // /data/zq, for example, gives /data/zq/ followed by the root file's name.
    m_strFilename = resolved + u'/' + ZQSKey::RootFile;
    m_store.Restore(resolved, Workspace());
    Adopt();
    StartMonitors();
}

bool ZQStoreView::IsStoreModified() const { return m_store.IsChanged(); }

void ZQStoreView::SaveStore() { m_store.Save(); }

void ZQStoreView::RefreshView()
{
    CWSExplorerView::RefreshView();
    // A pane without a store is a valid state: the base has refreshed and there is no tree to
    // bind.
    if (!m_store.HasStore())
        return;
    setWindowTitle(m_store.Title());
    const DovraField root = m_store.Root();
    // A usable root carries the store's marker and has a position other than 0. The check stands
    // before the binding, so that the tree is not tied to a root that fails it.
    if (!ZQStore::Has(root, ZQSKey::ZQStore) || root.GetQelpos() == 0)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(Module("RefreshView"))
            .Message(m_store.Filename())
            .Message(StoreName().EntryPointRefusal())
            .Throw(true);
    BindTreeToRoot();
}

// Runs during static initialisation, possibly before any application object exists, so it just
// fills in data and callbacks. No widget may be created here.
void ZQStoreView_RegisterKind()
{
    WSPaneKind k;
    k.listItem = WSKey::ZQStore;
    k.listChild = QStringLiteral("ZQS");
    k.ribbonPanel = QStringLiteral("Datastore");
    k.classLabel = QStringLiteral("ZQStore");
    // The %1 is a QString::arg placeholder: an argument of 2 gives ZQS2.
    k.captionFormat = QStringLiteral("ZQS%1");
    k.slotIds = {277, 278, 279, 280, 281, 282, 283, 284};
    k.dockArea = Qt::LeftDockWidgetArea;
    k.tabIcon = QStyle::SP_DriveHDIcon;
    k.dropMessage = WM_APP_DROPSTORE_ZQSTORE;
    k.newCommand = ID_FILE_NEW_ZQStore;
    k.attachCommand = ID_FILE_OPEN_ZQStore;
    k.ribbonReleaseCommand = ID_FILE_DROP_ZQSTORE;
    k.commandIds = ZQStoreCmd::kIds;
    k.paneReleaseCommand = ZQStoreCmd::Release;
    k.folderChooser = true;
    k.newTitle = QStringLiteral("New Datastore root folder Name");
    k.attachTitle = QStringLiteral("Open ZQStore");
    k.rootMarker = ZQSKey::ZQStore;
    // A folder counts as a store if the root file lies directly in it; the file's content is not
    // read here.
    k.holdsStore = [](const QString& folder) { return QFileInfo::exists(folder + u'/' + ZQSKey::RootFile); };
    k.limitMessage = QStringLiteral("Attempt to exceed Tickmoor Data Store limit[=%1]");
    k.createFailedMessage = QStringLiteral("Failed to create Tickmoor Data Store Window");
    k.corruptQuestion = QStringLiteral("Tickmoor store has become corrupted, Save changes?");
    k.alreadyListedMessage = QStringLiteral("Tickmoor data space already loaded");
    k.newModule = QStringLiteral("CMainFrame::OnNewZQStore");
    k.attachModule = QStringLiteral("CMainFrame::OnOpenZQStore");
    k.dropModule = QStringLiteral("CMainFrame::OnDropZQStore");
    k.releaseSaveQuestion = QStringLiteral("Save Tickmoor-Datastore folder changes?");
    k.releaseQuestion = QStringLiteral(
        "Are you sure you wish to remove this Tickmoor-Datastore folder from the Workspace?\n"
        "Certain charts may may have data dependancies.\n"
        "NOTES: However, it may be re-attached to the Workspace later.");
    k.attachRedirectKind = WSKey::ZAZezoz;
    k.attachRedirectMarker = QStringLiteral(".Vdeskpds");
    // The pane is created without a parent, so whoever calls the factory has to place it or delete
    // it.
    k.factory = [] { return new ZQStoreView; };
    WS_RegisterPaneKind(k);
}

// The kind registers itself as the library loads; the shell names no kind.
[[maybe_unused]] const bool kZQStoreKindRegistered = (ZQStoreView_RegisterKind(), true);
