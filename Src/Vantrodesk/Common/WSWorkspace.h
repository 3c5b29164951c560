#pragma once
// The workspace file's layout: the keys every part of the program reads and
// writes, the declaration of a workspace's default items, and the list of
// attached stores (g_lstDStores) through which names in a workspace are
// resolved (never into paths).
//
// Threads: user-interface thread only (the store list and the trees are not
// locked). Ownership: the list holds VantroMgr pointers that the panes own;
// whatever is left in it at exit is deleted by the application. "No value":
// a missing key reads as empty text; a null VantroMgr* means "no store".
#include "DovraField.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class VantroMgr;

namespace WSKey {
// Root attributes.
inline const QString Vdeskws = QStringLiteral("$Vdeskws");   // marks a workspace file
inline const QString Root = QStringLiteral("$Root");         // top of the chart tree
inline const QString ZAZezoz = QStringLiteral("ZAZezoz");    // personal data stores ("PDS")
inline const QString DEDuviv = QStringLiteral("DEDuviv");    // SQL stores ("QDS")
inline const QString WDStore = QStringLiteral("WDStore");    // web stores ("WDS")
inline const QString WSFolio = QStringLiteral("WSFolio");    // portfolios ("PDS")
inline const QString ZQStore = QStringLiteral("ZQStore");    // product data stores ("ZQS")
inline const QString WSModel = QStringLiteral("WSModel");    // modelling books ("PDS")
inline const QString WSAdvisor = QStringLiteral("WSAdvisor");// advisor maps ("WSA")
inline const QString Config = QStringLiteral("Config");
inline const QString WSChartsView = QStringLiteral("WSChartsView");

// "Config" items.
inline const QString StockTradingURL = QStringLiteral("StockTradingURL");
inline const QString NewsFeedURL1 = QStringLiteral("NewsFeedURL1");
inline const QString NewsFeedURL2 = QStringLiteral("NewsFeedURL2");
inline const QString NewsFeedURL3 = QStringLiteral("NewsFeedURL3");
inline const QString EAdvisorGlobal = QStringLiteral("EAdvisorGlobal");
inline const QString Description = QStringLiteral("Description");
inline const QString Monitor4Update = QStringLiteral("Monitor4Update");
inline const QString CustomTA1 = QStringLiteral("CustomTA1");
inline const QString CustomTA2 = QStringLiteral("CustomTA2");
inline const QString CustomTA3 = QStringLiteral("CustomTA3");

// Chart tree node kinds and keys.
inline const QString Folder = QStringLiteral("$Folder");
inline const QString Charts = QStringLiteral("$Charts");
inline const QString PFigure = QStringLiteral("$PFigure");
inline const QString EAscan = QStringLiteral("$EAscan");
inline const QString Template = QStringLiteral("$Template");
inline const QString DataSetPath = QStringLiteral("DataSetPath");
inline const QString CopyrightStamp = QStringLiteral("CopyrightStamp");
inline const QString OHLCv = QStringLiteral("OHLCv");
inline const QString ViewList = QStringLiteral("ViewList");
inline const QString DatasetFolder = QStringLiteral("DatasetFolder");
inline const QString EAdvisorScan = QStringLiteral("EAdvisorScan");
inline const QString EAdvisorFile = QStringLiteral("EAdvisorFile");
inline const QString EA1 = QStringLiteral("EA1");
inline const QString PrimaryCharts = QStringLiteral("PrimaryCharts");
inline const QString ChartsName = QStringLiteral("Charts");

// Chart exchange file: root named "Vdeskws" holding the text "Charts".
inline const QString ExchangeRoot = QStringLiteral("Vdeskws");
inline const QString ExchangeCharts = QStringLiteral("Charts");
} // namespace WSKey

// File names, extensions and dialog filters of the workspace.
namespace WSFile {
inline const QString Extension = QStringLiteral("Vdeskws");
inline const QString Filter = QStringLiteral("Tickmoor Workspace Files (Vdeskws)|*.Vdeskws|All Files (*.*)|*.*||");
inline const QString ChartExchangeExtension = QStringLiteral("Vdeskws#Chart");
inline const QString SampleName = QStringLiteral("SampleWorkspace.Vdeskws");
inline const QString SampleFolder = QStringLiteral("WS&Attachments");
inline const QString ConfigName = QStringLiteral("Vantrodesk.Qelpconfig");
inline const QString ProgramName = QStringLiteral("Vantrodesk");
inline const QString ServiceName = QStringLiteral("Tickmoor");
} // namespace WSFile

// True when the store's root carries "$Vdeskws" (null: false).
bool WS_IsWorkspace(const VantroMgr* mgr);

// Declares the default items of a workspace. `created` is true right after the
// file was made by New (or a generator): only then is "$Vdeskws" declared, so
// an open never turns a foreign store into a workspace. A root without a name
// is named after the file's base name. Existing items are left as they are.
void DeclareWorkspaceDefaults(VantroMgr* workspace, bool created);

// The root's "Config" item, declared when missing (void without a workspace).
DovraField WS_Config(VantroMgr* workspace);
// A "Config" text value, empty when the item or the workspace is missing.
QString WS_ConfigText(VantroMgr* workspace, const QString& key);

// ---- document paths and data sets -------------------------------------------
// The node position of a view-opening document path "%i:%i" (manager, position);
// nothing when the text is not of that form.
std::optional<Qelpos> WS_DocumentPosition(const QString& path);
// A price data set: "$OHLCvs", or a marker an older version wrote ("$OHLCv",
// "OHLCv"). Read only: the store renames older markers itself when it opens a set.
bool WS_IsPriceDataSet(const DovraField& node);

// ---- attached stores --------------------------------------------------------
// The list itself, in the order stores were attached.
QList<VantroMgr*>& g_lstDStores();
// The first attached store whose root name equals rootName ignoring case; null if none.
VantroMgr* WS_SelectDStore(const QString& rootName);
// Appends a store; a root name already attached raises an error event (module
// "CVantrodeskApp::InsertDStore", "Application data store [%s] already exists").
void WS_InsertDStore(VantroMgr* mgr);
// The same refusal for a store not made yet whose root will be named rootName:
// a New asks it before it writes anything, so a name the list refuses leaves
// no file behind.
void WS_RefuseAttachedName(const QString& rootName);
// Removes a store from the list (not deleted); false when it was not listed.
bool WS_RemoveDStore(VantroMgr* mgr);
// Deletes every store still listed and empties the list.
void WS_DeleteAllDStores();
// Calls `changed` after every change the three functions above make to the list
// (a store attached, released or deleted), until the watch is dropped. The call
// comes while the change is being made: it should only note it. Returns the
// watch's id (never 0).
int WS_WatchDStores(std::function<void()> changed);
void WS_DropDStoresWatch(int id);

// The lists of attached stores (root attribute, child name), in the order the
// frame restores them: the workspace file's seven, then the lists that pane
// kinds registered since (WS_RegisterPaneKind).
struct WSStoreList {
    QString attribute;
    QString child;
};
const QList<WSStoreList>& WS_StoreLists();
// Declares a list of attached stores: a new attribute goes to the end; a known one
// takes the child name. User-interface thread or static initialisation.
void WS_RegisterStoreList(const WSStoreList& list);
// Rewrites every relative store-list entry as an absolute path against
// `fromFolder` (the workspace's folder before a save into another folder).
// Returns how many entries changed.
int WS_AbsoluteStorePaths(VantroMgr* workspace, const QString& fromFolder);

// ---- entries of the store lists ---------------------------------------------
// An entry names a store by path; a relative one is taken against the folder of
// the workspace file, so a workspace and its stores can move together. These do
// not catch: callers report failures under their own module.
// The entry's text as a clean absolute path; empty stays empty, and without a
// workspace a relative text is only cleaned.
QString WS_ResolveStoreEntry(VantroMgr* workspace, const QString& entry);
// 1-based position of the first child of the root attribute `attribute` naming
// `path` (both sides resolved, compared ignoring case); 0 when none, when the
// list or the workspace is missing, or when `path` is empty.
int WS_FindStoreEntry(VantroMgr* workspace, const QString& attribute, const QString& path);
// Appends a child naming `path` unless one does (the list is declared when
// missing; the child is named as WS_StoreLists says, else after the attribute)
// and marks the workspace modified. Returns whether it appended.
bool WS_RecordStoreEntry(VantroMgr* workspace, const QString& attribute, const QString& path);
// Deletes every child of `attribute` naming one of `paths` (empty ones are
// ignored) and marks the workspace modified when any went. Returns how many.
int WS_DropStoreEntries(VantroMgr* workspace, const QString& attribute, const QStringList& paths);
