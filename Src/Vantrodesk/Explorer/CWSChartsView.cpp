/*
 * Shows the workspace's folders, charts and scans as a tree in a dock pane and turns menu,
 * toolbar, mouse and key input into changes of the workspace store. Commands run through the
 * command map under an event guard and read the selection afresh; they change the node first and
 * then fire an insert, update or delete trigger, by which the tree and other listeners follow.
 * Store triggers and posted commands both arrive in event(). The pane also fills the shared
 * property window and remembers which node each of its lists shows, so that a trigger can renew or
 * empty the page.
 */
#include "CWSChartsView.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiClipboard.h"
#include "DovrauiPrompt.h"
#include "DovrauiPump.h"
#include "DovrauiWaitCursor.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "VantrouiControls.h"
#include "WSChartLinks.h"
#include "WSChartsCommands.h"
#include "WSDialogs.h"
#include "WSExplorerHost.h"
#include "WSNames.h"
#include "WSTreeImage.h"
#include "WSWorkspace.h"

#include <QAction>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Workspace Explorer");
const QString kModule = QStringLiteral("CWSChartsView::");
const QString kChartFilterExport =
    QStringLiteral("Workspace Chart Export Files (Vdeskws#Chart)|*.Vdeskws#Chart|All Files (*.*)|*.*||");
const QString kChartFilterImport =
    QStringLiteral("Workspace Chart Import Files (Vdeskws#Chart)|*.Vdeskws#Chart|All Files (*.*)|*.*||");

// The tree's images, drawn (16 pixels): one colour and letter per node kind.
QList<QIcon> makeImages()
{
    struct Look { QColor colour; const char* letter; };
    // The rows stand in the order of the WSImage_ values, because the finished list is indexed by
    // them here and in the tree. A new image needs its row at the matching place.
    static const Look looks[WSImage_Count] = {
        {Qt::gray, ""},           {Qt::gray, ""},           {Qt::gray, ""},
        {QColor(0x2E7D32), "C"},  {QColor(0xE0A000), ""},   {QColor(0xFFC940), ""},
        {QColor(0x1565C0), "W"},  {QColor(0x6A1B9A), "P"},  {QColor(0xC62828), "S"},
        {QColor(0x81C784), "T"},  {QColor(0xBA68C8), "T"},
    };
    QList<QIcon> icons;
    for (const Look& look : looks)
        icons << WS_TreeImage(look.colour, QString::fromLatin1(look.letter));
    return icons;
}

UINT viewMessageOf(WSNodeKind kind)
{
    // Zero stands for "cannot be opened", as for folders and the root; OpenItem tests for it
    // before posting anything.
    switch (kind) {
    case WSNodeKind::Chart: return WM_APP_VIEWOHLCVCHART;
    case WSNodeKind::PFigure: return WM_APP_VIEWPFIGURECHART;
    case WSNodeKind::Scan: return WM_APP_VIEWEASCAN;
    default: return 0;
    }
}

const QString& kindAttrOf(WSNodeKind kind)
{
    // Returned by reference, so the fallback has to outlive the call and is therefore static.
    static const QString none;
    switch (kind) {
    case WSNodeKind::Chart: return WSKey::Charts;
    case WSNodeKind::PFigure: return WSKey::PFigure;
    case WSNodeKind::Scan: return WSKey::EAscan;
    default: return none;
    }
}

// The value of an attribute as text, and whether it is there.
DovraField attrOf(const DovraField& node, const QString& name)
{
    return node.r_Attr().SelectItem(name);
}

} // namespace

// Links SNK_Properties, the same code startList hands to the property window, to the handler for
// edited rows. The map is built on the first call and is given the base class's map to go with it.
const Qelp_SNKMAP* CWSChartsView::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_Properties, &CWSChartsView::On_VantroProperties),
    });
    return &map;
}

// Builds the pane without a workspace: the tree is connected to nothing until RefreshView binds
// it. The menus and the command map are set up before the pane registers for broadcasts, and the
// toolbar is updated last, when the commands it asks about exist.
CWSChartsView::CWSChartsView(WSExplorerHost& host, QWidget* parent)
    : QDockWidget(kTitle, parent), QelpeerTarget(QStringLiteral("CWSChartsView"), 0), m_host(host)
{
    setObjectName(QStringLiteral("WorkspaceExplorer"));
    // Fresh identifiers per pane, one for each property list, let the pane tell its own lists in
    // the shared property window from those of others.
    for (QUuid& g : m_guids)
        g = QUuid::createUuid();
    // A result of zero later disables the copy command.
    m_cbFormat = Vantro_RegisterClipboardFormat(QStringLiteral("WSChartsCBFormat"));
    m_links = new WSChartLinks(this);

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar = new QToolBar(client);
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(16, 16));
    const QList<QIcon> images = makeImages();
    m_sortMenu = VantroMenu_Build(WSCharts_SortMenu(), this, this);
    auto* sortButton = new QToolButton(m_toolBar);
    sortButton->setPopupMode(QToolButton::InstantPopup);
    sortButton->setMenu(VantroMenu_SubMenu(m_sortMenu, 0));
    sortButton->setIcon(images[WSImage_Folder]);
    sortButton->setToolTip(QStringLiteral("Sorting"));
    m_toolBar->addWidget(sortButton)->setObjectName(QStringLiteral("Sorting"));
    for (auto [id, text, image] : {std::tuple{ID_WSCHARTS_NEW_FOLDER, "New Folder", int(WSImage_FolderOpen)},
                                   std::tuple{ID_WSCHARTS_SAVE, "Save", int(WSImage_Root)}}) {
        QAction* a = m_toolBar->addAction(images[image], QString::fromLatin1(text));
        a->setToolTip(QString::fromLatin1(text));
        a->setStatusTip(QString::fromLatin1(text));
        VantroAction_Bind(a, id, this);
    }
    layout->addWidget(m_toolBar);

    // The tree sits in a 1-pixel frame below the toolbar.
    auto* frame = new QFrame(client);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(1);
    frame->setForegroundRole(QPalette::Dark);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(1, 1, 1, 1);
    m_tree = new CVantroTreeCtrl(frame);
    m_tree->setObjectName(QStringLiteral("WSChartsTree"));
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setRootIsDecorated(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->GetListVantroFilters() << WSKey::Folder << WSKey::Charts << WSKey::PFigure << WSKey::EAscan;
    m_tree->SetImageList(images);
    m_tree->SetImageProc([](const DovraField& node, bool expanded) {
        // Older price chart nodes are brought up to date whenever they are drawn.
        const int image = WSCharts_Image(node, expanded);
        if (image == WSImage_Chart || image == WSImage_ChartTemplate)
            WSCharts_UpgradeChartNode(node);
        return image;
    });
    m_tree->SetEndLabelEditProc([this](QTreeWidgetItem* item, const QString& text) { return endLabelEdit(item, text); });
    // Starts unconnected; selected() gives null and the commands that need a workspace stay
    // disabled until RefreshView connects the tree.
    m_tree->Connect(nullptr, QelposNone, this);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter see F2 before the tree does.
    m_tree->installEventFilter(this);
    inner->addWidget(m_tree);
    layout->addWidget(frame, 1);
    setWidget(client);
    setFocusProxy(m_tree);

    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        Qelpevent_Guard(kModule + "OnWSChartProperties", [&] { ShowProperties(item); });
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        Qelpevent_Guard(kModule + "OnNMDblclk", [&] { OpenItem(item, true); });
    });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QTreeWidgetItem* item = m_tree->itemAt(pos);
        // The commands of the popup act on the selected item, so a right click selects the item
        // under the pointer first. A click on empty space leaves the selection alone and opens the
        // miscellaneous popup.
        if (item)
            m_tree->SelectItem(item);
        QMenu* popup = VantroMenu_SubMenu(m_contextMenu, ContextPopupFor(item));
        Vantro_TrackPopupMenu(popup, m_tree->viewport()->mapToGlobal(pos), this);
    });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &CWSChartsView::updateToolBar);

    m_contextMenu = VantroMenu_Build(WSCharts_ContextMenu(), this, this);
    buildCommands();

    if (QelpeerTarget* hub = m_host.HubTarget())
        hub->RegisterTarget(this, QELP_REGID);
    CWnd_BCastRegister(this, WM_APP_BOLDACTIVEITEM, 1);
    CWnd_BCastRegister(this, WM_APP_SAVESTORES, 1);
    updateToolBar();
}

CWSChartsView::~CWSChartsView()
{
    // The property window and the broadcasts are detached first, since both refer to this pane and
    // could otherwise call into it while it is being taken apart.
    CQelpropertiesWnd::DetachDefaultWnd(this);
    CWnd_BCastCancel(this);
    m_tree->RecyleThisObject();
}

// ---- binding

void CWSChartsView::RecycleView()
{
    // Lets go of what ties the pane to the store: the links, the tree's items and the bookkeeping
    // node. It has to run before the store is replaced or rewritten, and it does no harm when
    // nothing is bound.
    m_links->Bind(nullptr);
    m_tree->RecyleThisObject();
    m_viewState = DovraField();
}

void CWSChartsView::RefreshView()
{
    // Always starts from an unbound pane, so the same call serves a new workspace, a rewritten one
    // and none at all; without a workspace only the toolbar is updated.
    RecycleView();
    VantroMgr* mgr = workspace();
    if (mgr) {
        setWindowTitle(kTitle);
        const DovraField root = mgr->GetRoot();
        m_tree->Connect(mgr, root.GetQelpos(), this, WSImage_Root, WSImage_Root);
        // The pane's own bookkeeping item is no change of the user's.
        const bool modified = mgr->IsModified();
        m_viewState = root.r_Attr().DeclareItem(WSKey::WSChartsView);
        // Puts back the flag as it was read before the item was declared, so that opening the pane
        // does not make an untouched workspace ask to be saved.
        mgr->SetModified(modified);
        m_links->Bind(mgr);
        if (QTreeWidgetItem* top = m_tree->GetRootItem())
            top->setExpanded(true);
        // Posted rather than called, so the properties appear after the caller has finished its
        // own work. The handler checks the connection again, because the pane may have been
        // unbound in the meantime.
        Vantro_PostCommand(this, ID_WSCHARTS_REFRESHED);
    }
    updateToolBar();
}

VantroMgr* CWSChartsView::workspace() const
{
    return m_host.WorkspaceMgr();
}

QTreeWidgetItem* CWSChartsView::selected() const
{
    // An unbound tree gives null, which KindOf turns into None, so commands that depend on a kind
    // are disabled by that alone.
    return m_tree->IsConnected() ? m_tree->GetSelectedItem() : nullptr;
}

WSNodeKind CWSChartsView::KindOf(const QTreeWidgetItem* item) const
{
    if (!item)
        return WSNodeKind::None;
    if (item == m_tree->GetRootItem())
        return WSNodeKind::Root;
    const WSNodeKind kind = WSCharts_NodeKind(m_tree->GetItemItem(item));
    // Root is decided by the item's place at the top of the tree, tested above. A node further
    // down that merely looks like a root counts as None, so no root command can act on it.
    return kind == WSNodeKind::Root ? WSNodeKind::None : kind;
}

DovraField CWSChartsView::WorkspaceNode(const QTreeWidgetItem* item) const
{
    VantroMgr* mgr = workspace();
    // Gives a node only while the tree still shows the current workspace and the stored position
    // still names a field there. In other cases the result is void, and the callers leave without
    // doing anything.
    if (!item || !mgr || m_tree->GetVantroMgr() != mgr)
        return DovraField();
    const Qelpos pos = m_tree->GetItemQelpos(item);
    return mgr->IsField(pos) ? mgr->Qelpos2Object(pos) : DovraField();
}

bool CWSChartsView::isSelected(std::initializer_list<WSNodeKind> kinds) const
{
    const WSNodeKind kind = KindOf(selected());
    for (WSNodeKind k : kinds)
        if (k == kind)
            return true;
    return false;
}

int CWSChartsView::ContextPopupFor(const QTreeWidgetItem* item) const
{
    switch (KindOf(item)) {
    case WSNodeKind::Root: return WSPopup_Root;
    case WSNodeKind::Folder: return WSPopup_Folder;
    case WSNodeKind::Chart: return WSPopup_OHLCvs;
    case WSNodeKind::PFigure: return WSPopup_PFigure;
    case WSNodeKind::Scan: return WSPopup_Scan;
    default: return WSPopup_Misc;
    }
}

// ---- commands

void CWSChartsView::buildCommands()
{
    using K = WSNodeKind;
    VantroCommandMap& map = CommandMap();
    // Binds a command range to a body run under the event guard and to a test that is asked anew
    // whenever the command's state is updated. Name, body and test are captured by value, because
    // the map keeps them long after this method has returned.
    auto on = [&](UINT first, UINT last, const char* module, std::function<void()> body,
                  std::function<bool()> enabled) {
        const QString name = kModule + QString::fromLatin1(module);
        map.OnRange(first, last, [name, body](UINT) { Qelpevent_Guard(name, body); });
        map.OnUpdateRange(first, last, [enabled](VantroCmdUI& ui) { ui.Enable(enabled()); });
    };
    auto open = [this] { return workspace() != nullptr && m_tree->IsConnected(); };
    auto sel = [this](std::initializer_list<K> kinds) {
        // The kinds are copied into a vector because the array behind an initializer_list does not
        // outlive the call, while the returned test does.
        std::vector<K> list(kinds);
        return [this, list] {
            const K kind = KindOf(selected());
            return std::find(list.begin(), list.end(), kind) != list.end();
        };
    };
    // The root is missing from this list, so it cannot be copied, pasted on, removed or renamed.
    const auto movable = sel({K::Folder, K::Chart, K::PFigure, K::Scan});
    const auto always = [] { return true; };

    on(ID_WSCHARTS_CONFIG, ID_WSCHARTS_CONFIG, "OnWSChartsConfig", [this] { onWorkspaceConfig(); }, open);
    on(ID_WSCHARTS_SAVE, ID_WSCHARTS_SAVE, "OnFileWSChartsSave", [this] { onSave(); },
       [this] { return workspace() && workspace()->IsModified(); });
    // Disabled while an item is bold, that is, marked as opened by a double click or named by
    // WM_APP_BOLDACTIVEITEM; the command takes down all tree items and builds them again.
    on(ID_WSCHARTS_DEFRAGMENT, ID_WSCHARTS_DEFRAGMENT, "OnFileWSChartsDefragment", [this] { onDefragment(); },
       [this, open] { return open() && m_tree->GetBoldItem() == nullptr; });
    on(ID_WSCHARTS_ASSERTVALID, ID_WSCHARTS_ASSERTVALID, "OnFileWSChartsAssertValid", [this] { onAssertValid(); }, open);
    on(ID_WSCHARTS_NEW_FOLDER, ID_WSCHARTS_NEW_FOLDER, "OnNewFolder", [this] { onNewFolder(); }, sel({K::Root, K::Folder}));
    on(ID_WSCHARTS_NEW_OHLCV, ID_WSCHARTS_NEW_OHLCV, "OnNewOHLCvChart", [this] { onNewNode(K::Chart); },
       sel({K::Root, K::Folder}));
    on(ID_WSCHARTS_NEW_PFIGURE, ID_WSCHARTS_NEW_PFIGURE, "OnNewPFigureChart", [this] { onNewNode(K::PFigure); },
       sel({K::Root, K::Folder}));
    on(ID_WSCHARTS_NEW_EASCAN, ID_WSCHARTS_NEW_EASCAN, "OnNewEAdvisorScan", [this] { onNewNode(K::Scan); },
       sel({K::Root, K::Folder}));
    // Needs a registered clipboard format as well as a suitable selection.
    on(ID_WSCHARTS_COPY, ID_WSCHARTS_COPY, "OnEditCopy", [this] { onCopy(); },
       [this, movable] { return m_cbFormat != 0 && movable(); });
    on(ID_WSCHARTS_PASTE, ID_WSCHARTS_PASTE, "OnEditPaste", [this] { onPaste(); },
       [this, movable] { return movable() && Vantro_IsClipboardFormatAvailable(m_cbFormat); });
    on(ID_WSCHARTS_REMOVE, ID_WSCHARTS_REMOVE, "OnItemRemove", [this] { onRemove(); }, movable);
    on(ID_WSCHARTS_REMOVE_2, ID_WSCHARTS_REMOVE_2, "OnItemRemove", [this] { onRemove(); }, movable);
    on(ID_WSCHARTS_RENAME, ID_WSCHARTS_RENAME, "OnItemRename", [this] { onRename(); }, movable);
    on(ID_WSCHARTS_RENAME_F2, ID_WSCHARTS_RENAME_F2, "OnItemRename", [this] { onRename(); }, movable);
    on(ID_WSCHARTS_IMPORT, ID_WSCHARTS_IMPORT, "OnItemImport", [this] { onImport(); }, sel({K::Root, K::Folder}));
    on(ID_WSCHARTS_EXPORT_FIRST, ID_WSCHARTS_EXPORT_LAST, "OnItemExport", [this] { onExport(); },
       [this] { QTreeWidgetItem* s = selected(); return s && s != m_tree->GetRootItem(); });
    on(ID_WSCHARTS_FOLDER_CONFIG, ID_WSCHARTS_FOLDER_CONFIG, "OnFolderConfig", [this] { onFolderConfig(); },
       sel({K::Folder}));
    for (UINT id : {ID_WSCHARTS_EDIT_OHLCV, ID_WSCHARTS_EDIT_PFIGURE, ID_WSCHARTS_EDIT_OHLCR, ID_WSCHARTS_EDIT_EASCAN})
        on(id, id, "OnEditChart", [this] { onEdit(); }, sel({K::Chart, K::PFigure, K::Scan}));
    for (UINT id : {ID_WSCHARTS_VIEW_OHLCV, ID_WSCHARTS_VIEW_EASCAN})
        on(id, id, "OnViewChart", [this] { onView(); }, sel({K::Chart, K::PFigure, K::Scan}));
    // These stay enabled for any selection; onPropertiesOfKind and ShowProperties sort out what
    // can be shown.
    for (UINT id : {ID_WSCHARTS_PROPS_WORKSPACE, ID_WSCHARTS_PROPS_FOLDER, ID_WSCHARTS_PROPS_OHLCV,
                    ID_WSCHARTS_PROPS_PFIGURE, ID_WSCHARTS_PROPS_OHLCR, ID_WSCHARTS_PROPS_EASCAN,
                    ID_WSCHARTS_PROPS_CURSOR})
        on(id, id, "OnWSChartProperties", [this, id] { onPropertiesOfKind(id); }, always);
    // The end of a refresh shows the workspace's properties.
    on(ID_WSCHARTS_REFRESHED, ID_WSCHARTS_REFRESHED, "RefreshView", [this] {
        if (m_tree->IsConnected())
            ShowProperties(m_tree->GetRootItem());
    }, always);
    // These commands are accepted and do nothing, whereas the ones in the next loop get no handler
    // and are shown disabled.
    for (UINT id : kWSChartsIgnored)
        on(id, id, "OnNothing", [] {}, always);
    for (UINT id : kWSChartsNeverEnabled)
        map.OnUpdate(id, [](VantroCmdUI& ui) { ui.Enable(false); });
}

QList<VantroCmdTarget*> CWSChartsView::NextCmdTargets() const
{
    // Offers the frame as the target after this pane, for commands that the pane's own map does
    // not hold.
    return {m_host.FrameCmdTarget()};
}

void CWSChartsView::updateToolBar()
{
    if (m_toolBar)
        VantroActions_Update(m_toolBar->actions(), this);
}

void CWSChartsView::onWorkspaceConfig()
{
    VantroMgr* mgr = workspace();
    if (!mgr)
        return;
    const DovraField config = WS_Config(mgr);
    if (WS_Dialogs().WorkspaceConfig(config, mgr->GetRootname(), this) == IDOK)
        m_host.WorkspaceConfigChanged();
    updateToolBar();
}

void CWSChartsView::onSave()
{
    CWaitCursor wait;
    if (workspace())
        m_host.SaveWorkspace(false);
    updateToolBar();
}

void CWSChartsView::onDefragment()
{
    if (!workspace())
        return;
    CWaitCursor wait;
    // The pane gives up its nodes and positions before the store is rewritten. RefreshView then
    // asks the host for the workspace again, so a manager that was replaced during the save is
    // picked up as well.
    RecycleView();
    setWindowTitle(kTitle);
    m_host.SaveWorkspace(true);
    RefreshView();
}

void CWSChartsView::onAssertValid()
{
    VantroMgr* mgr = workspace();
    if (!mgr)
        return;
    CWaitCursor wait;
    if (!mgr->AssertValid())
        ThrowQelpevent();
}

void CWSChartsView::onNewFolder()
{
    QTreeWidgetItem* item = selected();
    const DovraField parent = WorkspaceNode(item);
    const WSNodeKind kind = KindOf(item);
    // The menu has already tested the kind, but the selection can change between that test and the
    // command, so the kind is tested again here and in the other commands.
    if (!parent || (kind != WSNodeKind::Root && kind != WSNodeKind::Folder))
        return;
    const QString name = WSCharts_NewFolderName(parent);
    if (name.isEmpty())
        return;   // "Folder" and "Folder(0)".."Folder(8)" are all taken
    DovraField folder = parent.r_Desc().PushBack(name);
    // This attribute is what makes the node a folder for KindOf. It is set before the trigger, so
    // listeners see a finished folder and not a node of no kind.
    folder.r_Attr().DeclareItem(WSKey::Folder);
    workspace()->TriggerINSERT(parent);
    showInserted(item);
    updateToolBar();
}

void CWSChartsView::showInserted(QTreeWidgetItem* parent)
{
    // The trigger also reaches the tree later; bringing the item in line now
    // lets the command select and expand what it made.
    m_tree->RefreshItem(parent);
    parent->setExpanded(true);
}

// `node` goes both ways: void for a new item, in which case the dialog supplies the node, and the
// existing node for an edit. A kind without a dialog answers like a cancelled one.
int CWSChartsView::runNodeDialog(WSNodeKind kind, const DovraField& parent, DovraField& node)
{
    WSDialogs& dialogs = WS_Dialogs();
    switch (kind) {
    case WSNodeKind::Chart: return dialogs.ChartOHLCv(parent, node, this);
    case WSNodeKind::PFigure: return dialogs.ChartPFigure(parent, node, this);
    case WSNodeKind::Scan: return dialogs.EAdvisorScan(parent, node, this);
    default: return IDCANCEL;
    }
}

void CWSChartsView::onNewNode(WSNodeKind kind)
{
    QTreeWidgetItem* item = selected();
    const DovraField parent = WorkspaceNode(item);
    const WSNodeKind at = KindOf(item);
    if (!parent || (at != WSNodeKind::Root && at != WSNodeKind::Folder))
        return;
    DovraField node;
    int answer = IDCANCEL;
    {
        // The braces bound the bold marking to the time the dialog is open; it ends before the
        // tree is refreshed with the new node.
        CVantroTreeCtrl::SafeBoldItem bold(m_tree, item);
        answer = runNodeDialog(kind, parent, node);
    }
    // An accepted dialog can still have left the node void, so both are checked before anything is
    // announced.
    if (answer != IDOK || !node)
        return;
    // Marks the kind before the trigger and before showInserted, as the tree chooses the image and
    // the commands by this attribute.
    node.r_Attr().DeclareItem(kindAttrOf(kind));
    workspace()->TriggerINSERT(parent);
    showInserted(item);
    // The new node is selected, so its properties and commands are at hand.
    m_tree->SelectQelpos(node.GetQelpos());
    updateToolBar();
}

void CWSChartsView::onEdit()
{
    QTreeWidgetItem* item = selected();
    DovraField node = WorkspaceNode(item);
    const WSNodeKind kind = KindOf(item);
    // The dialog is given the parent along with the node, so a node without one is turned away.
    if (!node || !node.HasParent())
        return;
    int answer = IDCANCEL;
    {
        CVantroTreeCtrl::SafeBoldItem bold(m_tree, item);
        answer = runNodeDialog(kind, node.GetParent(), node);
    }
    // Only an accepted edit is announced; cancelling fires no trigger.
    if (answer == IDOK)
        workspace()->TriggerUPDATE(node);
}

void CWSChartsView::onCopy()
{
    QTreeWidgetItem* item = selected();
    const DovraField node = WorkspaceNode(item);
    if (!node || !WSCharts_IsMovableKind(KindOf(item)))
        return;
    CWaitCursor wait;
    // The copied node hangs below a separate holder field, so the clipboard data has one root,
    // whose children are what onPaste hands to WSCharts_PasteChildren.
    DovraField clip(QStringLiteral("WSCharts"));
    clip.Append(node);
    if (!Vantro_Copy2Clipboard(this, m_cbFormat, clip))
        return;   // reported by the clipboard
    // Clears the mark on a cut item, since the clipboard now holds this copy instead.
    m_tree->SelectCutItem(nullptr);
    updateToolBar();
}

void CWSChartsView::onPaste()
{
    QTreeWidgetItem* item = selected();
    const WSNodeKind kind = KindOf(item);
    if (!WSCharts_IsMovableKind(kind))
        return;
    // Pasted nodes land in a folder: on a chart or scan, in the folder that holds it.
    if (kind != WSNodeKind::Folder)
        item = item->parent();
    const DovraField target = WorkspaceNode(item);
    if (!target)
        return;
    CWaitCursor wait;
    const DovraField clip = Vantro_Clipboard2Paste(this, m_cbFormat);
    if (!clip)
        return;
    // Nothing is refreshed or expanded when no child was taken over from the clipboard.
    if (WSCharts_PasteChildren(target, clip, workspace()) > 0) {
        showInserted(item);
    }
    updateToolBar();
}

void CWSChartsView::onRemove()
{
    QTreeWidgetItem* item = selected();
    const DovraField node = WorkspaceNode(item);
    const WSNodeKind kind = KindOf(item);
    if (!node || !WSCharts_IsMovableKind(kind))
        return;
    // Only a folder with content asks first; an empty folder, a chart or a scan goes at once.
    // Anything but Yes, closing the box included, keeps the folder.
    if (kind == WSNodeKind::Folder && node.GetCount() > 0
        && Vantro_MessageBox(QStringLiteral("Are you sure you wish to remove a NON-empty folder?"), node.GetName(),
                             MB_YESNOCANCEL | MB_ICONQUESTION, this) != IDYES)
        return;
    CWaitCursor wait;
    VantroMgr* mgr = workspace();
    // Read before the drop, because the tree is told by position and the node has none to give
    // once it is gone.
    const Qelpos pos = node.GetQelpos();
    mgr->TriggerDELETE(node);   // announced while the node still has its place
    // The tree is told directly, so its item is gone before the node is dropped and cannot be
    // drawn or selected with a dead position.
    m_tree->OnVantroTrigDELETE(WPARAM(pos), LPARAM(mgr));
    node.Drop();
    mgr->SetModified(true);
    updateToolBar();
}

void CWSChartsView::onRename()
{
    QTreeWidgetItem* item = selected();
    // Only opens the label editor; the new name is checked and stored in endLabelEdit.
    if (item && item != m_tree->GetRootItem())
        m_tree->EditLabel(item);
}

// The return value tells the tree whether to accept the new label. An empty text or an item
// without a node is refused silently, while a name that fails the check is reported by the guard,
// which then returns false.
bool CWSChartsView::endLabelEdit(QTreeWidgetItem* item, const QString& text)
{
    if (text.isEmpty())
        return false;
    const DovraField node = WorkspaceNode(item);
    if (!node)
        return false;
    // A refused name is said, with why; the old one stays.
    return Qelpevent_Guard(kModule + "OnTvnEndLabelEditTree", [&] {
        // Throws for a refused name, so the lines after it run only for an accepted one and the
        // node is not touched before that.
        WS_CheckName(text, node.GetName(), kModule + "OnTvnEndLabelEditTree");
        node.r_name().c_name(text);
        VantroMgr* mgr = workspace();
        mgr->SetModified(true);
        mgr->TriggerUPDATE(node);
        updateToolBar();
    });
}

void CWSChartsView::onImport()
{
    QTreeWidgetItem* item = selected();
    const DovraField target = WorkspaceNode(item);
    const WSNodeKind kind = KindOf(item);
    if (!target || (kind != WSNodeKind::Root && kind != WSNodeKind::Folder))
        return;
    VantroFileRequest request;
    request.open = true;
    request.defaultExt = WSFile::ChartExchangeExtension;
    request.filter = kChartFilterImport;
    request.title = QStringLiteral("Import Chart");
    QString path;
    // A cancelled dialog returns before anything is read, so the workspace stays as it is.
    if (!Vantro_FileDialog(request, path, this))
        return;
    CWaitCursor wait;
    const int appended = WSCharts_ImportFile(path, target, workspace());
    // The tree is refreshed only when the file brought in at least one node.
    if (appended > 0) {
        showInserted(item);
    }
    updateToolBar();
}

void CWSChartsView::onExport()
{
    QTreeWidgetItem* item = selected();
    const DovraField node = WorkspaceNode(item);
    if (!node || item == m_tree->GetRootItem())
        return;
    VantroFileRequest request;
    request.open = false;   // a save dialog: the export names a new file
    request.defaultExt = WSFile::ChartExchangeExtension;
    request.fileName = node.GetName();
    request.filter = kChartFilterExport;
    request.title = QStringLiteral("Export Chart");
    QString path;
    if (!Vantro_FileDialog(request, path, this))
        return;
    const QFileInfo target(path);
    const QFileInfo own(workspace()->GetFilename());
    // Canonical paths are compared so that a link or another spelling of the workspace file is
    // recognised too. Both files must exist, because a missing one has an empty canonical path and
    // two empty paths would seem equal.
    if (target.exists() && own.exists() && target.canonicalFilePath() == own.canonicalFilePath())
        Qelpevent::MakeEvent(1).Module_(kModule + "OnItemExport")
            .Message(QStringLiteral("The open workspace file cannot be overwritten by an export"))
            .SetFParam("File", path).Throw(true);
    // The default extension may have been added after the dialog's own check.
    if (target.exists()
        && Vantro_MessageBox(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(target.fileName()),
                             QStringLiteral("Export Chart"), MB_YESNO | MB_ICONWARNING, this) != IDYES)
        return;
    CWaitCursor wait;
    WSCharts_ExportNode(node, path);
}

void CWSChartsView::onFolderConfig()
{
    QTreeWidgetItem* item = selected();
    const DovraField folder = WorkspaceNode(item);
    if (!folder || KindOf(item) != WSNodeKind::Folder)
        return;
    int answer = IDCANCEL;
    {
        // As in the other dialogs, the braces end the bold marking with the dialog, before the
        // tree is refreshed below.
        CVantroTreeCtrl::SafeBoldItem bold(m_tree, item);
        answer = WS_Dialogs().WorkspaceFolder(workspace()->GetRoot(), folder, this);
    }
    if (answer != IDOK)
        return;
    workspace()->TriggerUPDATE(folder);
    // The parent is refreshed, not just the folder, so that the folder's place among its
    // neighbours is brought up to date as well. Items may be remade by this, so the selection is
    // restored by store position and `item` is not used again.
    m_tree->RefreshItem(item->parent() ? item->parent() : item);
    m_tree->SelectQelpos(folder.GetQelpos());
}

void CWSChartsView::onView()
{
    // The menu command opens without marking the item bold; a double click does both.
    OpenItem(selected(), false);
}

bool CWSChartsView::OpenItem(QTreeWidgetItem* item, bool bold)
{
    const UINT message = viewMessageOf(KindOf(item));
    const DovraField node = WorkspaceNode(item);
    // A double click on a folder or the root ends here with false, since viewMessageOf gives 0 for
    // them.
    if (!message || !node)
        return false;
    if (bold)
        m_tree->SetBoldItem(item);
    // The node travels as workspace and position rather than as a pointer to it, as the message is
    // handled only after this method has returned.
    Vantro_PostThreadMessage(message, WPARAM(workspace()), LPARAM(node.GetQelpos()));
    updateToolBar();
    return true;
}

void CWSChartsView::onPropertiesOfKind(UINT id)
{
    switch (id) {
    case ID_WSCHARTS_PROPS_WORKSPACE:
        ShowProperties(m_tree->GetRootItem());
        break;
    case ID_WSCHARTS_PROPS_FOLDER:
        // Does nothing when another kind is selected, whereas the default branch shows whatever
        // the selection is.
        if (KindOf(selected()) == WSNodeKind::Folder)
            ShowProperties(selected());
        break;
    case ID_WSCHARTS_PROPS_CURSOR:
        ShowProperties(m_tree->GetCursorItem());
        break;
    default:
        ShowProperties(selected());
        break;
    }
}

// ---- property lists

bool CWSChartsView::startList(PropList list, const DovraField& item, const QString& combo, const QString& title,
                              const QString& description)
{
    // Returns true only when a new list was started and the caller has to add its rows. False
    // covers both "no property window" and "already shown", and this is why the row helpers in
    // ShowProperties can use the window pointer without testing it.
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    if (!wnd)
        return false;
    const Qelpos pos = item.GetQelpos();
    // All three must hold: the window shows this kind of list, this pane owns it, and it was
    // started for the same node. Selecting another chart fails on the position alone and starts
    // the list again.
    if (wnd->IsPropList(m_guids[list]) && wnd->GetPropListOwner() == this && m_shown[list] == pos)
        return false;   // already shown
    CQelpropertiesWnd::CreatePropList(wnd, this, m_guids[list], SNK_Properties);
    // Remembered so that a repeated click does not rebuild the page and followShownPage can find
    // the node behind it.
    m_shown[list] = pos;
    wnd->SetComboTag(combo);
    wnd->AddGroup_HEADING(nullptr, title, description);
    return true;
}

void CWSChartsView::ShowProperties(QTreeWidgetItem* item)
{
    VantroMgr* mgr = workspace();
    if (!mgr || !m_tree->IsConnected())
        return;
    WSNodeKind kind = KindOf(item);
    DovraField node = WorkspaceNode(item);
    // An item whose node cannot be found is shown as no item at all, which leads to the
    // workspace's own page in the default branch.
    if (!node)
        kind = WSNodeKind::None;
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();

    auto nameRow = [&](const QString& description) {
        wnd->AddGroup(nullptr, node.GetName(), QStringLiteral("Name"), description);
    };
    auto attrRow = [&](const QString& name, const QString& title, const QString& description, bool editable) {
        // An attribute the node does not carry gets no row, so the length of a page varies from
        // node to node.
        if (const DovraField a = attrOf(node, name)) {
            CMFCPropertyGridProperty* row = wnd->AddItem(nullptr, a, title, description);
            if (row && !editable)
                row->AllowEdit(false);
        }
    };
    const QString pathTitle = QStringLiteral("Dataset Path");
    const QString pathDescription = QStringLiteral("Path to primary chart dataset");

    switch (kind) {
    case WSNodeKind::Folder:
        if (startList(PL_Folder, node, QStringLiteral("Folder"), QStringLiteral("Workspace Folder"),
                      QStringLiteral("Workspace folder properties")))
            nameRow(QStringLiteral("Name assigned to workspace folder in the explorer tree"));
        break;
    case WSNodeKind::Chart:
        if (startList(PL_Chart, node, QStringLiteral("OHLCvs Chart"), QStringLiteral("OHLC Chart"),
                      QStringLiteral("Open, High, Low & Close chart"))) {
            nameRow(QStringLiteral("Name assigned to chart in the explorer tree"));
            attrRow(WSKey::Description, QStringLiteral("Description"), QStringLiteral("Chart description"), true);
            attrRow(WSKey::DataSetPath, pathTitle, pathDescription, true);
        }
        break;
    case WSNodeKind::PFigure:
        if (startList(PL_PFigure, node, QStringLiteral("OHLCvs Charts"), QStringLiteral("Point & Figure Chart"),
                      QStringLiteral("Workspace Point & Figure chart"))) {
            nameRow(QStringLiteral("Name assigned to chart in the explorer tree"));
            attrRow(WSKey::Description, QStringLiteral("Description"),
                    QStringLiteral("Point & Figure Chart description"), true);
            attrRow(WSKey::DataSetPath, pathTitle, pathDescription, true);
        }
        break;
    case WSNodeKind::Scan:
        if (startList(PL_Scan, node, QStringLiteral("Python Scanner"), QStringLiteral("Python Scan"),
                      QStringLiteral("Python scripted stock scanner"))) {
            nameRow(QStringLiteral("Name assigned to scanner in the explorer tree"));
            attrRow(WSKey::Description, QStringLiteral("Description"), QStringLiteral("Scan description"), true);
            attrRow(WSKey::DatasetFolder, pathTitle, QStringLiteral("Datastore path to primary scan dataset folder"),
                    true);
            // Script paths are chosen in the scan's dialog, never typed in here.
            attrRow(WSKey::EAdvisorScan, QStringLiteral("Scanner Path"),
                    QStringLiteral("Scanner path to mapped python scan file"), false);
            attrRow(WSKey::EAdvisorFile, QStringLiteral("Python Script"),
                    QStringLiteral("Windows path to python scanning script"), false);
        }
        break;
    default: {
        const DovraField root = mgr->GetRoot();
        if (startList(PL_Workspace, root, QStringLiteral("Workspace"), QStringLiteral("Tickmoor Workspace"),
                      QStringLiteral("Created via File >> New >> Workspace and opened via File >> New >> Workspace"))) {
            wnd->AddGroup(nullptr, mgr->GetFilename(), QStringLiteral("Filename"),
                          QStringLiteral("Name of the file through which the Workspace persists and is serialised"));
            wnd->AddGroup(nullptr, WSCharts_SizeText(mgr->Sizeof()), QStringLiteral("Size"),
                          QStringLiteral("Current size of Workspace"));
            const bool modified = mgr->IsModified();
            const DovraField config = WS_Config(mgr);
            mgr->SetModified(modified);   // declaring the empty item is no user change
            if (const DovraField description = config.SelectItem(WSKey::Description))
                wnd->AddItem(nullptr, description, QStringLiteral("Description"),
                             QStringLiteral("Tickmoor Workspace description"));
        }
        return;
    }
    }
    // Reached by the branches that end in break, not by the workspace page. The command is posted
    // only for the bold item, and not while followShownPage renews a page, so a mere update of the
    // node does not trigger it.
    if ((kind == WSNodeKind::Chart || kind == WSNodeKind::PFigure || kind == WSNodeKind::Scan)
        && item == m_tree->GetBoldItem() && !m_renewing)
        Vantro_PostCommand(this, ID_WSCHARTS_PROPERTIES_FRAME);
}

// Keeps the property page in step with the node it shows. Only a store trigger counts, and only
// while this pane owns the page. The loop looks for the list now in the window and returns after
// it, as one list is shown at a time; the workspace page is passed over.
void CWSChartsView::followShownPage(QEvent* e)
{
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    VantroMgr* mgr = workspace();
    if (e->type() != DovraTriggerEvent::Type() || !wnd || wnd->GetPropListOwner() != this || !mgr)
        return;
    const auto* t = static_cast<const DovraTriggerEvent*>(e);
    for (int list = 0; list < PL_Count; ++list) {
        if (!wnd->IsPropList(m_guids[list]) || list == PL_Workspace)
            continue;
        // The position no longer leads to a node, so the page would show rows of something deleted
        // and is emptied instead.
        if (mgr->Qelpos2Object(m_shown[list]).IsVoid()) {
            wnd->EmptyPropList();
            return;
        }
        // The workspace and the position are both compared, because a trigger from another
        // workspace may carry the same position.
        if (t->message() == WM_APP_TRIGUPDATE && t->mgr() == mgr && t->position() == m_shown[list])
            if (QTreeWidgetItem* item = m_tree->FindItem(m_shown[list])) {
                // Without this startList would find the same node already shown and leave the old
                // rows in place.
                m_shown[list] = QelposNone;   // started again, with the node as it is now
                m_renewing = true;
                ShowProperties(item);
                m_renewing = false;
            }
        return;
    }
}

int CWSChartsView::On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam)
{
    (void)edited;
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    VantroMgr* mgr = workspace();
    // Finds out which of this pane's lists the edited row belongs to; an edit from a list of
    // another owner matches none and gives 0.
    for (int list = 0; list < PL_Count; ++list) {
        if (!CQelpropertiesWnd::IsEditOfList(wParam, lParam, m_guids[list]))
            continue;
        // The row wrote into the workspace: it has unsaved changes now.
        if (mgr)
            mgr->SetModified(true);
        updateToolBar();
        const bool shown = wnd && wnd->IsPropList(m_guids[list]);
        // The tree is repainted for these pages because the items may look different after the
        // edit; the Point & Figure and scan pages end in 0 without a repaint.
        if (shown && (list == PL_Workspace || list == PL_Folder || list == PL_Chart)) {
            m_tree->viewport()->update();
            return 1;
        }
        return 0;
    }
    return 0;
}

// ---- events

void CWSChartsView::onBoldActiveItem(WPARAM wParam, LPARAM lParam)
{
    auto* mgr = reinterpret_cast<VantroMgr*>(wParam);
    QTreeWidgetItem* item = nullptr;
    // A position means something only within its own workspace. When the message names another
    // one, or none, `item` stays null and the call below removes the bold mark.
    if (mgr && m_tree->IsConnected() && mgr == m_tree->GetVantroMgr())
        item = m_tree->FindItem(Qelpos(lParam));
    m_tree->SetBoldItem(item);
    updateToolBar();
}

bool CWSChartsView::event(QEvent* e)
{
    // The tree handles a trigger first, so that followShownPage looks up items in a tree that
    // already reflects the change. The test for a null tree is needed because events reach this
    // method while the constructor is still building the pane.
    if (m_tree && m_tree->HandleTriggerEvent(e)) {
        followShownPage(e);
        updateToolBar();
        return true;
    }
    if (e->type() == VantroMessageEvent::Type()) {
        auto* m = static_cast<VantroMessageEvent*>(e);
        if (m->message() == WM_APP_BOLDACTIVEITEM) {
            onBoldActiveItem(m->wParam(), m->lParam());
            return true;
        }
        if (m->message() == WM_APP_SAVESTORES) {
            CWaitCursor wait;   // the workspace itself is saved by the application's Save All
            return true;
        }
        // Commands posted with Vantro_PostCommand come back here and run through the command map;
        // the toolbar is updated afterwards because the command may have changed the selection or
        // the unsaved state.
        if (Vantro_HandleCommandEvent(e, *this)) {
            updateToolBar();
            return true;
        }
    }
    return QDockWidget::event(e);
}

void CWSChartsView::contextMenuEvent(QContextMenuEvent* e)
{
    // Outside the tree (toolbar, borders): the miscellaneous popup.
    Vantro_TrackPopupMenu(VantroMenu_SubMenu(m_contextMenu, WSPopup_Misc), e->globalPos(), this);
}

void CWSChartsView::focusInEvent(QFocusEvent* e)
{
    QDockWidget::focusInEvent(e);
    // Passes the focus on to the tree, where the keys of the pane are handled.
    m_tree->setFocus();
}

bool CWSChartsView::eventFilter(QObject* watched, QEvent* e)
{
    // F2 is left alone while a label is being edited, so it reaches the editor. Otherwise it is
    // swallowed and posted as a command, and the label editor opens only after the key event has
    // been dealt with.
    if (watched == m_tree && e->type() == QEvent::KeyPress && !m_tree->IsEditingLabel()
        && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F2) {
        Vantro_PostCommand(this, ID_WSCHARTS_RENAME_F2);
        return true;
    }
    return QDockWidget::eventFilter(watched, e);
}
