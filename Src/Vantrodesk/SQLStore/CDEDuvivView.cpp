/*
 * Explorer pane over a file store of SQL data sets, with an ODBC hub that exists from the start of
 * a login until logoff or a failed connection. The static descriptor gives the base pane its
 * texts, command ids and menu, while the constructor binds the commands special to this pane. Both
 * login dialogs run through one routine that starts the hub, attaches the stored settings and
 * closes the hub again unless it is connected. Property lists are chosen by the kind of the
 * selected record. The pane kind registers itself with the shell at load time, so the shell can
 * create panes through a factory.
 */
#include "CDEDuvivView.h"

#include "CQelpropertiesWnd.h"
#include "CVantroTreeCtrl.h"
#include "DovrauiPromptCore.h"
#include "QelpeerHubODBC.h"
#include "Qelpevent.h"
#include "SqlLoginDialogs.h"
#include "VantroMgr.h"
#include "Vantrohub.h"
#include "VantrouiCodes.h"
#include "VantrodeskCodes.h"
#include "WSPaneKind.h"
#include "WSWorkspace.h"
#include "DovraPrintf.h"

#include <QFileInfo>
#include <optional>

namespace CDEDuvivView_detail {

// The position of each popup matters, as its label shows: the empty Spare entries keep
// Miscellaneous at index 6. An entry with id 0 and children is a submenu.
std::vector<VantroMenuItem> ContextMenu()
{
    using namespace DEDuvivCmd;
    // A default-built entry, with no id, text or children, stands for a separator.
    const VantroMenuItem sep{};
    const VantroMenuItem properties{UINT(Properties), QStringLiteral("Properties"), {}};
    const VantroMenuItem newDataSet{0, QStringLiteral("New Data Set"), {
        {UINT(NewOHLCv), QStringLiteral("OHLCv"), {}}, {UINT(NewEvents), QStringLiteral("Events"), {}}}};
    auto item = [](int id, const char* text) { return VantroMenuItem{UINT(id), QString::fromLatin1(text), {}}; };
    // Shared by the folder and data set popups, so a change here shows in both; each puts its own
    // entries in front.
    const std::vector<VantroMenuItem> itemTail = {
        item(Cut, "Cut"), item(Copy, "Copy"), item(Paste, "Paste"), sep, item(Remove, "Remove"),
        item(RenameItem, "Rename"), sep, item(Refresh, "Refresh..."), item(Import, "Import..."),
        item(Export, "Export..."), sep, properties};
    std::vector<VantroMenuItem> folder = {item(NewFolder, "New Folder"), newDataSet, sep};
    folder.insert(folder.end(), itemTail.begin(), itemTail.end());
    std::vector<VantroMenuItem> dataSets = {item(ViewDataSet, "View Data Set"), sep};
    dataSets.insert(dataSets.end(), itemTail.begin(), itemTail.end());
    return {
        {0, QStringLiteral("Root(0)"), {
            item(Release, "Release from Workspace"), item(Save, "&Save"), sep, item(Configuration, "Configuration..."),
            item(Login, "SQL Login..."), item(Logoff, "SQL Logoff"), sep, item(Defragment, "Defragment "),
            item(AssertValid, "Assert Valid"), sep, item(NewFolderMenu, "New Folder"), newDataSet, sep,
            item(Paste, "Paste"), sep, properties}},
        {0, QStringLiteral("Folder(1)"), folder},
        {0, QStringLiteral("DataSets(2)"), dataSets},
        {0, QStringLiteral("Spare(3)"), {}},
        {0, QStringLiteral("Spare(4)"), {}},
        {0, QStringLiteral("Spare(5)"), {}},
        {0, QStringLiteral("Miscellaneous(6)"), {
            item(MiscRelease, "Release from Workspace"), item(MiscRemove, "Remove"), sep,
            item(MiscProperties, "Properties")}},
        // Entries only the toolbar shows.
        {0, QStringLiteral("Toolbar"), {item(Logout, "SQL Logout")}},
    };
}

// Names two different things: the root attribute that holds the login settings, and the item with
// the rows in a query reply.
const QString kSql = QStringLiteral("SQL");

} // namespace CDEDuvivView_detail

using namespace CDEDuvivView_detail;

// Built on the first call and kept for the life of the program, so the reference stays valid for
// every pane. It has to be static because the constructor passes it to the base class before this
// object's own members exist.
const WSDataSetPaneKind& CDEDuvivView::Descriptor()
{
    using namespace DEDuvivCmd;
    static const WSDataSetPaneKind kind{
        .name = {.word = QStringLiteral("DEDuviv"), .storeName = QStringLiteral("SQL Data Store"),
                 .className = QStringLiteral("CDEDuvivView")},
        .importTitle = QStringLiteral("Import"),
        .importExt = QStringLiteral("Vdesk#Dataset"),
        .importFilter = QStringLiteral("Workspace SQL service Import Files (.Vdesk#Dataset)|*.Vdesk#Dataset|All Files (*.*)|*.*||"),
        .importChunkRefusal = QStringLiteral("SQL Service Import file not #Dataset compatible chunk"),
        .exportTitle = QStringLiteral("Export"),
        .exportExt = QStringLiteral("DEDuviv#DataSets"),
        .exportFilter = QStringLiteral("Workspace DEDuviv Export Files (DEDuviv#DataSets)|*.DEDuviv#DataSets|All Files (*.*)|*.*||"),
        .ids = {.release = Release, .save = Save, .defragment = Defragment, .assertValid = AssertValid,
                .newFolder = DEDuvivCmd::NewFolder, .newDataSet = NewOHLCv, .newEvents = NewEvents, .remove = Remove,
                .rename = RenameItem, .import = Import, .exportItem = Export, .viewDataSet = DEDuvivCmd::ViewDataSet,
                .properties = Properties,
                .never = {Logoff, NewFolderMenu, Refresh, MiscRelease, MiscRemove, MiscProperties},
                .toolbar = {DEDuvivCmd::NewFolder, Save, Login, DEDuvivCmd::Logout}},
        .menu = &CDEDuvivView_detail::ContextMenu,
        .emptySpaceMenu = true,
        .propLists = PL_Count,
    };
    return kind;
}

// Chained to the explorer view's map, so messages not listed here can still be found there. The
// map is built once, on first use.
const Qelp_MSGMAP* CDEDuvivView::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(CWSExplorerView::EventSetMsgMap(), {
        Qelp_MSGMAP::Request("OHLCvQResponse", &CDEDuvivView::On_OHLCvQResponse),
    });
    return &map;
}

// Chained directly to the QelpeerTarget map, unlike the message map above, which goes through the
// explorer view.
const Qelp_SNKMAP* CDEDuvivView::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_Properties, &CDEDuvivView::On_VantroProperties),
    });
    return &map;
}

CDEDuvivView::CDEDuvivView(QWidget* parent)
    : WSDataSetPane(Descriptor(), parent)
{
    using namespace DEDuvivCmd;
    // Login and configuration need a store to keep the settings in and no hub yet.
    // Connect2Server() and Configure() repeat this test, as they can also be called directly.
    auto noHub = [this] { return m_pVantroMgr && !m_hub; };
    Bind(Configuration, "OnFileDEDuvivConfiguration", [this] { Configure(); }, noHub);
    Bind(Login, "OnFileDEDuvivLogin", [this] { Connect2Server(); }, noHub);
    // The command id is qualified because class scope is searched before names from a using
    // directive: plain Logout would mean the method.
    Bind(DEDuvivCmd::Logout, "OnFileDEDuvivLogout", [this] { Logout(); }, [this] { return m_pVantroMgr || m_hub; });
    Bind(RootProperties, "OnRootProperties", [this] { ShowPropList(PL_Pane, TreeCtrl()->GetSelectedItem()); },
         [] { return true; });
    Bind(FolderProperties, "OnFolderProperties", [this] { ShowPropList(PL_Folder, TreeCtrl()->GetSelectedItem()); },
         [] { return true; });
    // The cursor item comes first and the selection is the fallback. ShowPropList then refuses an
    // item that is not a data set.
    Bind(DataSetProperties, "OnDataSetProperties",
         [this] { ShowPropList(PL_DataSet, TreeCtrl()->GetCursorItem() ? TreeCtrl()->GetCursorItem() : TreeCtrl()->GetSelectedItem()); },
         [] { return true; });
    UpdateToolBar();
}

// The pane is detached before the hub closes, so that closing cannot deliver messages to a pane
// being destroyed. CloseHub may also refresh the toolbar, which has to happen here, while the base
// classes are still whole.
CDEDuvivView::~CDEDuvivView()
{
    DetachTarget();
    CloseHub();
}

// Throws if a hub from an earlier login is still held; the module text names the calling operation
// in the event.
void CDEDuvivView::CheckNew(const QString& module)
{
    if (m_hub)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(module)
            .Message(QStringLiteral("Reminant ODBC connection exists"))
            .Throw();
}

// ---- the hub ------------------------------------------------------------------------------

void CDEDuvivView::EnsureHub()
{
    // An existing hub is reused. If a later step throws, the object stays in m_hub, and RunLogin's
    // catch block closes it.
    if (!m_hub)
        m_hub = std::make_unique<QelpeerHubODBC>(QStringLiteral("ODBC"));
    m_hub->RegisterTarget(this, QELP_REGID);
    // A hub id of 0 means the hub is not running, so it is spawned only then; a 0 from SpawnHub is
    // the failure.
    if (m_hub->GetHubID() == 0 && m_hub->SpawnHub() == 0)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError).Message(QStringLiteral("The SQL hub did not start")).Throw();
}

// Does nothing without a hub, so it can be called from several cleanup paths. The toolbar is
// updated after the reset because the login commands test m_hub.
void CDEDuvivView::CloseHub()
{
    if (!m_hub)
        return;
    m_hub->CloseHub();
    m_hub.reset();
    UpdateToolBar();
}

// Common course of both login dialogs. The answer and the connection are judged separately: OK
// without a connection keeps the settings, marks the store changed and drops the hub, while Cancel
// with a live connection keeps the hub and leaves the store's modified flag alone.
int CDEDuvivView::RunLogin(CDEDuvivLoginDlg& dialog)
{
    int answer = IDCANCEL;
    try {
        EnsureHub();
        // The dialog's replies come from the pane's hub.
        m_hub->RegisterTarget(&dialog, QELP_REGID);
        // The settings item is created with 0 if the root has none, so the dialog gets a record of
        // the store to work on even at the first login.
        dialog.AttachProps(m_pVantroMgr->GetRoot().r_Attr().DeclareItem(kSql, DovraData(0)));
        answer = dialog.DoModal();
    } catch (...) {
        // Whatever failed, a hub that was started for this login must not remain: it would keep
        // the login commands disabled.
        CloseHub();
        throw;
    }
    // The settings were stored by OK; a login that did not connect leaves no hub.
    if (answer == IDOK)
        m_pVantroMgr->SetModified();
    // Reached only when nothing was thrown, so EnsureHub has set m_hub.
    if (!m_hub->IsConnected())
        CloseHub();
    UpdateToolBar();
    return answer;
}

// Returns IDCANCEL without showing a dialog when there is no store or a hub already exists, so
// callers cannot tell this from a user's cancel.
int CDEDuvivView::Connect2Server()
{
    if (!m_pVantroMgr || m_hub)
        return IDCANCEL;
    CDEDuvivConnect2ServerDlg dialog(this);
    return RunLogin(dialog);
}

// Same conditions and course as Connect2Server(), with the configuration dialog, which is given no
// parent window.
int CDEDuvivView::Configure()
{
    if (!m_pVantroMgr || m_hub)
        return IDCANCEL;
    CDEDuvivConfigDlg dialog(nullptr);
    return RunLogin(dialog);
}

// Tells whether there was a hub to close; a second call in a row returns false.
bool CDEDuvivView::Logout()
{
    if (!m_hub)
        return false;
    CloseHub();
    return true;
}

int CDEDuvivView::On_OHLCvQResponse(QelpeerMsg* msg)
{
    // Handed over to the user-interface thread first; the reading below is done there.
    if (!QelpeerContext(VantroUIThreadID()))
        return QelpeerContextSwap(Host() ? Host()->FrameWindow() : nullptr, QELP_MSG_UITHREAD);
    // Nothing sends it and nothing is kept of it: the items are only read.
    std::optional<Qelpevent> failed = Qelpevent_Capture(QStringLiteral("CDEDuvivView::On_OHLCvQResponse"), [&] {
        const DovraField rows = msg->r_datn().SelectItem(kSql);
        // The test on rows comes before GetCount(), so a reply without the item makes no pass.
        // Columns absent from a row are skipped: a row with just Open and Close leads to two
        // reads.
        for (int i = 0; rows && i < rows.GetCount(); ++i) {
            const DovraField row = rows.Child(i);
            for (const char* name : {"Open", "High", "Low", "Close", "Volume", "DATE", "Units"})
                if (const DovraField value = row.SelectItem(QString::fromLatin1(name)))
                    (void)value.r_data().c_double();
        }
    });
    // A failure while reading is sent back to the sender as an exception reply; the handler
    // returns 1 either way.
    if (failed) {
        failed->Advice(QStringLiteral("OHLCv query respons abandoned"));
        PostQelpeerMsg(msg->ExceptionFactory(*failed));
        failed->Cancel(true);
    }
    return 1;
}

// ---- property lists -----------------------------------------------------------------------

QString CDEDuvivView::SizeText(qint64 bytes)
{
    // 999999 stays "999999 bytes", 1000000 becomes "1.000 Mbytes" and 1234567 becomes "1.235
    // Mbytes". Rounding comes after the unit is chosen, so 999999999 shows as "1000.000 Mbytes".
    if (bytes < 1000000)
        return QStringLiteral("%1 bytes").arg(bytes);
    if (bytes < 1000000000)
        return CString_Printf("%.3f Mbytes", double(bytes) / 1e6);
    return CString_Printf("%.3f Gbytes", double(bytes) / 1e9);
}

// The root, a missing item and a record that is neither folder nor data set all lead to the pane's
// own list.
void CDEDuvivView::ShowItemProperties(QTreeWidgetItem* item)
{
    if (!item || IsRootItem(item)) {
        ShowPropList(PL_Pane, item);
        return;
    }
    const DovraField node = StoreNode(item);
    ShowPropList(IsFolder(node) ? PL_Folder : IsDataSet(node) ? PL_DataSet : PL_Pane, item);
}

// Returns false and fills nothing when there is no store, when the record does not fit the
// requested list, or when BeginPropList declines.
bool CDEDuvivView::ShowPropList(PropList list, QTreeWidgetItem* item)
{
    if (!m_pVantroMgr)
        return false;
    const DovraField node = StoreNode(item);
    // The void test stands first, so the kind tests are not run on a void record. The pane list
    // needs no record and skips the whole check.
    if (list != PL_Pane && (node.IsVoid() || (list == PL_Folder ? !IsFolder(node) : !IsDataSet(node))))
        return false;
    // The pane list is keyed with 0 because its record may be void; the other lists use the
    // record's position.
    if (!BeginPropList(list, list == PL_Pane ? 0 : node.GetQelpos()))
        return false;
    FillPropList(CQelpropertiesWnd::GetDefaultWnd(), list, node);
    return true;
}

// The node may be void for PL_Pane, so that case must not read it. Folder and data set nodes were
// checked by ShowPropList.
void CDEDuvivView::FillPropList(CQelpropertiesWnd* wnd, int list, const DovraField& node)
{
    switch (PropList(list)) {
    case PL_Pane: {
        auto* heading = wnd->AddGroup_HEADING(nullptr, QStringLiteral("DEDuviv"),
            QStringLiteral("Created via File >> New >> Workspace and opened via File >> New >> Workspace"));
        wnd->AddGroup(heading, m_strFilename, QStringLiteral("Filename"),
                      QStringLiteral("Name of the file through which the SQL Data Source persists and is serialised"));
        // The size is read from the file on disk, so changes not yet saved do not count; a file
        // that does not exist gives "0 bytes".
        wnd->AddGroup(heading, SizeText(QFileInfo(m_strFilename).size()), QStringLiteral("Size"),
                      QStringLiteral("Current size of ZAZezoz"));
        break;
    }
    case PL_Folder: {
        auto* heading = wnd->AddGroup_HEADING(nullptr, QStringLiteral("DEDuviv Folder"), QStringLiteral("DEDuviv folder properties"));
        wnd->AddGroup(heading, node.GetName(), QStringLiteral("Name"),
                      QStringLiteral("Name assigned to SQL data folder in the explorer tree"));
        break;
    }
    case PL_DataSet: {
        auto* heading = wnd->AddGroup_HEADING(nullptr, QStringLiteral("OHLC Data"), QStringLiteral("Open, High, Low & Close data"));
        wnd->AddGroup(heading, node.GetName(), QStringLiteral("Name"), QStringLiteral("Name assigned to data in the explorer tree"));
        // Description and path are optional items; a data set without them gets no line for them,
        // rather than an empty one.
        if (const DovraField d = node.SelectItem(QStringLiteral("Description")))
            wnd->AddGroup(heading, d.r_data().c_wstr(), QStringLiteral("Description"), QStringLiteral("Chart description"));
        if (const DovraField p = node.SelectItem(QStringLiteral("DataSetPath")))
            wnd->AddGroup(heading, p.r_data().c_wstr(), QStringLiteral("Dataset Path"), QStringLiteral("Path to primary chart dataset"));
        break;
    }
    // PL_Count is the number of lists, not a list; naming it here covers the enumeration without a
    // default branch.
    case PL_Count: break;
    }
}

// An edit in one of this pane's lists causes a repaint and returns 1; for other lists it returns
// 0. The edited field itself is not read here.
int CDEDuvivView::On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam)
{
    (void)edited;
    for (int list = 0; list < PL_Count; ++list)
        if (CQelpropertiesWnd::IsEditOfList(wParam, lParam, ListGuid(list))) {
            update();
            return 1;
        }
    return 0;
}

// Runs during static initialisation, possibly before the application object exists, so it must not
// create widgets; it just fills in a description, and the pane is built when the factory is
// called.
void CDEDuvivView_RegisterKind()
{
    WSPaneKind k;
    k.listItem = WSKey::DEDuviv;
    k.listChild = QStringLiteral("QDS");
    k.ribbonPanel = QStringLiteral("SQL Data Service");
    k.classLabel = QStringLiteral("DEDuviv");
    k.captionFormat = QStringLiteral("QDS%1");
    k.slotIds = {231, 232, 233, 234, 235, 236, 237, 238};
    k.dockArea = Qt::LeftDockWidgetArea;
    k.tabIcon = QStyle::SP_DriveNetIcon;
    k.dropMessage = WM_APP_DROPSTORE_DEDUVIV;
    k.newCommand = ID_FILE_NEW_DEDUVIV;
    k.attachCommand = ID_FILE_OPEN_DEDUVIV;
    k.commandIds = DEDuvivCmd::kIds;
    k.paneReleaseCommand = DEDuvivCmd::Release;
    k.defaultExt = QStringLiteral("VdeskSQL");
    // New and open share one filter. The string holds pairs of label and pattern separated by bars
    // and ends with a double bar.
    k.newFilter = k.attachFilter = QStringLiteral("Vantrodesk SQL data service Files (VdeskSQL)|*.VdeskSQL|All Files (*.*)|*.*||");
    k.newTitle = QStringLiteral("New SQL Data Service");
    k.attachTitle = QStringLiteral("Open SQL Data Service");
    k.rootMarker = QStringLiteral("$DEDuviv");
    k.limitMessage = QStringLiteral("Attempt to exceed SQL Data Store limit[=%1]");
    k.createFailedMessage = QStringLiteral("Failed to create SQL Data Store Window");
    k.corruptQuestion = QStringLiteral("SQL data service has become corrupted, Save changes?");
    k.alreadyListedMessage = QStringLiteral("Selected SQL data service already loaded");
    k.newModule = QStringLiteral("CMainFrame::OnNewDEDuviv");
    k.attachModule = QStringLiteral("CMainFrame::OnOpenDEDuviv");
    k.dropModule = QStringLiteral("CMainFrame::OnDropDEDuviv");
    // Each call makes a new pane without a parent; the caller has to take charge of it.
    k.factory = [] { return new CDEDuvivView; };
    WS_RegisterPaneKind(k);
}

// The kind registers itself as the library loads; the shell names no kind.
[[maybe_unused]] const bool kSqlStoreKindRegistered = (CDEDuvivView_RegisterKind(), true);
