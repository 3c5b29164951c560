/*
 * Supplies what sets the web data store pane apart from the shared WSDataSetPane: its texts,
 * command ids, menus, links and one message handler. Descriptor hands these settings to the base
 * class when a pane is built. A double click on a data set goes to the base class, while on
 * another node it opens the node's link. CWSDStoreView_RegisterKind describes the kind to the
 * shell and is called by the initialiser of a constant at the end, as the library loads.
 */
#include "CWSDStoreView.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiWeb.h"
#include "Qelpevent.h"
#include "VantrodeskCodes.h"
#include "WSPaneKind.h"
#include "WSWorkspace.h"

namespace CWSDStoreView_detail {

// Builds the menus as a tree whose top entries are named for the kind of place they serve. Shared
// parts are made once and copied in, so a change to them shows in several menus.
std::vector<VantroMenuItem> ContextMenu()
{
    using namespace WDStoreCmd;
    // An item with no id, text or children serves as the separator line.
    const VantroMenuItem sep{};
    auto item = [](int id, const char* text) { return VantroMenuItem{UINT(id), QString::fromLatin1(text), {}}; };
    const VantroMenuItem properties = item(Properties, "Properties");
    // A submenu has id 0 and holds its choices as children; the commands are on OHLCv and Events.
    const VantroMenuItem newDataSet{0, QStringLiteral("New Data Set"), {item(NewOHLCv, "OHLCv"), item(NewEvents, "Events")}};
    // Common ending of the folder and data set menus, so both offer the same editing commands in
    // the same order.
    const std::vector<VantroMenuItem> itemTail = {
        item(Cut, "Cut"), item(Copy, "Copy"), item(Paste, "Paste"), sep, item(Remove, "Remove"),
        item(RenameItem, "Rename"), sep, item(Import, "Import..."), item(Export, "Export..."), sep, properties};
    // New Folder uses NewFolderMenu here, while the toolbar entry uses NewFolder. They are
    // separate ids: Descriptor puts the first under never and the second under toolbar.
    std::vector<VantroMenuItem> folder = {item(NewFolderMenu, "New Folder"), newDataSet, sep};
    folder.insert(folder.end(), itemTail.begin(), itemTail.end());
    std::vector<VantroMenuItem> dataSets = {item(ViewDataSet, "View Data Set"), sep};
    dataSets.insert(dataSets.end(), itemTail.begin(), itemTail.end());
    return {
        {0, QStringLiteral("Root(0)"), {
            item(Release, "Release from Workspace"), sep, item(Defragment, "Defragment "),
            item(AssertValid, "Assert Valid"), sep, item(NewFolderMenu, "New Folder"), newDataSet, sep,
            item(Paste, "Paste"), sep, properties}},
        {0, QStringLiteral("Folder(1)"), folder},
        {0, QStringLiteral("DataSets(2)"), dataSets},
        // Entries only the toolbar shows.
        {0, QStringLiteral("Toolbar"), {item(NewFolder, "New Folder"), item(Save, "Save WDStore")}},
    };
}

} // namespace CWSDStoreView_detail

using namespace CWSDStoreView_detail;

const WSDataSetPaneKind& CWSDStoreView::Descriptor()
{
    using namespace WDStoreCmd;
    // Built on the first call and kept until the program ends, so the reference returned stays
    // valid for each pane. The menu member holds the function's address, not a finished menu.
    static const WSDataSetPaneKind kind{
        .name = {.word = QStringLiteral("WDStore"), .storeName = QStringLiteral("Web Data Store"),
                 .className = QStringLiteral("CWSDStoreView")},
        .importTitle = QStringLiteral("Import"),
        .importExt = QStringLiteral("WDStore#DataSets"),
        .importFilter = QStringLiteral("Workspace WDStore Import Files (WDStore#DataSets)|*.WDStore#DataSets|All Files (*.*)|*.*||"),
        .importChunkRefusal = QStringLiteral("Import file not .WDStore.DataSets compatible chunk"),
        .exportTitle = QStringLiteral("Export"),
        .exportExt = QStringLiteral("WDStore#DataSets"),
        .exportFilter = QStringLiteral("Workspace WDStore Export Files (WDStore#DataSets)|*.WDStore#DataSets|All Files (*.*)|*.*||"),
        .ids = {.release = Release, .save = Save, .defragment = Defragment, .assertValid = AssertValid,
                .newFolder = WDStoreCmd::NewFolder, .newDataSet = NewOHLCv, .newEvents = NewEvents, .remove = Remove,
                .rename = RenameItem, .import = Import, .exportItem = Export, .viewDataSet = WDStoreCmd::ViewDataSet,
                .properties = Properties,
                // A web store keeps no property lists: its Properties entries stay disabled.
                .never = {NewFolderMenu, Properties},
                .toolbar = {WDStoreCmd::NewFolder, Save}},
        .menu = &CWSDStoreView_detail::ContextMenu,
        .emptySpaceMenu = false,
    };
    return kind;
}

const Qelp_MSGMAP* CWSDStoreView::QelpeerMsgMap()
{
    // Adds one request to the map taken from CWSExplorerView. It is static because callers receive
    // its address.
    static const Qelp_MSGMAP map(CWSExplorerView::EventSetMsgMap(), {
        Qelp_MSGMAP::Request("DStoreStockDetailsREQ", &CWSDStoreView::On_DStoreStockDetailsREQ),
    });
    return &map;
}

CWSDStoreView::CWSDStoreView(QWidget* parent)
    : WSDataSetPane(Descriptor(), parent)
{
}

CWSDStoreView::~CWSDStoreView()
{
    // Done in this destructor, while the object is still a CWSDStoreView; in a base destructor,
    // virtual calls would no longer reach the overrides of this class.
    DetachTarget();
}

void CWSDStoreView::ShowItemProperties(QTreeWidgetItem* item)
{
    (void)item;
    // Whatever item is given, the properties window is emptied, so it does not go on showing
    // values from elsewhere.
    CQelpropertiesWnd::EmptyDefaultWnd();
}

QString CWSDStoreView::LinkOf(const DovraField& node)
{
    if (node.IsVoid())
        return QString();
    // A URL item takes precedence over the WebRef attribute. The test is for presence, not
    // content: a URL item with empty text gives an empty link and WebRef is not looked at.
    if (const DovraField url = node.SelectItem(QStringLiteral("URL")))
        return url.r_data().c_wstr();
    if (const DovraField ref = node.r_Attr().SelectItem(QStringLiteral("WebRef")))
        return ref.r_data().c_wstr();
    // An empty string means there is no link; the double click handler then does nothing.
    return QString();
}

bool CWSDStoreView::OpenLink(const QString& address)
{
    // Blank text is turned away here without a report. Other text is passed on untrimmed, and the
    // result is that of the opener.
    if (address.trimmed().isEmpty())
        return false;
    // The opener refuses (and reports) anything but http or https with a host.
    return CWndApp_PostHtmlURL(address, 0);
}

void CWSDStoreView::OnTreeDoubleClick(QTreeWidgetItem* item)
{
    const DovraField node = StoreNode(item);
    // Data sets are tested first, so one that also carries a link still gets the base class's
    // handling and its link is not opened.
    if (IsDataSet(node)) {
        WSDataSetPane::OnTreeDoubleClick(item);
        return;
    }
    const QString link = LinkOf(node);
    if (!link.isEmpty())
        OpenLink(link);
}

int CWSDStoreView::On_DStoreStockDetailsREQ(QelpeerMsg* msg)
{
    // A web store knows no stock details: the request is taken and not answered.
    std::optional<Qelpevent> failed = Qelpevent_Capture(QStringLiteral("CWSDStoreView::On_DStoreStockDetailsREQ"), [&] {
        const DovraField copy = msg->r_datn().Clone();
        (void)copy;
    });
    // A captured failure gets its advice text and is cancelled here; the return value is 1 with or
    // without one.
    if (failed) {
        failed->Advice(QStringLiteral("DStore stock details request failed"));
        failed->Cancel(true);
    }
    return 1;
}

// Fills in one WSPaneKind and hands it over. The shell works from these values, so ids and texts
// must agree with those used elsewhere, such as the Release command that Descriptor also names.
void CWSDStoreView_RegisterKind()
{
    WSPaneKind k;
    k.listItem = WSKey::WDStore;
    k.listChild = QStringLiteral("WDS");
    k.ribbonPanel = QStringLiteral("Web Data Service");
    k.classLabel = QStringLiteral("WDStore");
    // The %1 is a place for a number: with 2 the caption reads "WDS2".
    k.captionFormat = QStringLiteral("WDS%1");
    // Eight ids, one for each pane slot of this kind.
    k.slotIds = {241, 242, 243, 244, 245, 246, 247, 248};
    k.dockArea = Qt::LeftDockWidgetArea;
    k.tabIcon = QStyle::SP_DriveCDIcon;
    k.dropMessage = WM_APP_DROPSTORE_WDSTORE;
    k.newCommand = ID_FILE_NEW_WDSTORE;
    k.attachCommand = ID_FILE_OPEN_WDSTORE;
    k.commandIds = WDStoreCmd::kIds;
    k.paneReleaseCommand = WDStoreCmd::Release;
    k.defaultExt = QStringLiteral("VdeskWEB");
    // Filters are pairs of label and pattern separated by "|", with "||" closing the list; the
    // pattern's extension has to match defaultExt.
    k.newFilter = QStringLiteral("Vantrodesk WEB data service Files (.VdeskWEB)|*.VdeskWEB|All Files (*.*)|*.*||");
    k.attachFilter = QStringLiteral("Vantrodesk WEB data service Files (VdeskWEB)|*.VdeskWEB|All Files (*.*)|*.*||");
    k.newTitle = QStringLiteral("New WEB Data Service");
    k.attachTitle = QStringLiteral("Open Web Data Service");
    k.rootMarker = QStringLiteral("$WDStore");
    k.limitMessage = QStringLiteral("Attempt to exceed Web Data Store limit[=%1]");
    k.createFailedMessage = QStringLiteral("Failed to create Web Data Store Window");
    k.corruptQuestion = QStringLiteral("Web data service has become corrupted, Save changes?");
    k.alreadyListedMessage = QStringLiteral("Selected WEB data service already loaded");
    k.newModule = QStringLiteral("CMainFrame::OnNewWDStore");
    k.attachModule = QStringLiteral("CMainFrame::OnOpenWDStore");
    k.dropModule = QStringLiteral("CMainFrame::OnDropWDStore");
    // Only stores how to make a pane. Registration runs during library load, and Qt widgets cannot
    // be created before the application object exists.
    k.factory = [] { return new CWSDStoreView; };
    WS_RegisterPaneKind(k);
}

// The kind registers itself as the library loads; the shell names no kind.
[[maybe_unused]] const bool kWebStoreKindRegistered = (CWSDStoreView_RegisterKind(), true);
