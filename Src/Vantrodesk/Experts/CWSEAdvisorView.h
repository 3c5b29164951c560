#pragma once
// CWSEAdvisorView: the Python Experts pane. An attachment pane over one advisor
// map file (".Vdeskpye", root marker "$WSAdvisors") whose map items name
// directories of scripts; under each map the pane shows the directory's
// scripts and sub-folders, read from disk at every refresh (ExpertsItems.h)
// and again whenever a script or folder appears, goes or is renamed there
// while the pane shows the map (EAFolderWatch): the items that stay keep
// their places, expanded and selected as they were.
//
// Who runs what: the pane runs nothing itself. Run LOCAL/GLOBAL post
// WM_APP_EALOCALSCRIPT/WM_APP_EAGLOBALSCRIPT (wParam the store manager, lParam
// the script's position) to one chart view: the active document window when it is
// a chart, else the last activated price view, else point-and-figure view; Set
// Scan Script posts WM_APP_SETSCANSCRIPT to the active scan view, a drag carries
// the script's map path (ScriptDrop formats); the views resolve the path in the
// attached maps and apply the mapped-script rule before anything runs. A double
// click on a chart script is the user's Run LOCAL; on any other script it only
// bolds the item.
//
// Safety: Open and Restore refuse a file carrying another store kind's marker
// (an old map's "$WSFolio" beside its maps excepted) before anything is
// declared, registered or written; an unmarked data-tree file is adopted as a
// map, as New/Attach intend. Names the user types are one path component;
// rename, paste and delete act only inside the mapped directory of the item's
// map and never replace an existing file. Release "No" writes nothing.
//
// Toolbar 199: the sort drop-down (menu 173; the choice orders the listings,
// ExpertsItems.h), Map Python Experts... and Save.
//
// Ownership: the pane owns its store manager (the base); the dialogs and the
// script opener are the program's (Experts_Hooks). Threads: user-interface
// thread only. "No value": a pane without a store shows an empty tree.
#include "CWSExplorerView.h"
#include "DovrauiCommands.h"
#include "ExpertsItems.h"

#include <QPoint>
#include <QSet>
#include <functional>
#include <vector>

class EAFolderWatch;
class QDrag;
class QMimeData;

// What the pane calls outside itself; the program fills it at start-up (the
// dialog library's map and configuration dialogs, the script editor). A hook
// left empty does nothing (dialogs answer IDCANCEL).
struct ExpertsHooks {
    // The map dialog: a new map under `root` (void `map`) or an edit of `map`. IDOK or IDCANCEL.
    std::function<int(const DovraField& root, const DovraField& map, QWidget* owner)> mapDialog;
    // The map file's "Config" item; `caption` is the root name.
    std::function<int(const DovraField& config, const QString& caption, QWidget* owner)> configDialog;
    // Opens a script item in the script editor. Default: posts the thread
    // message WM_APP_VIEWSCRIPT (store manager, position) that opens template 6.
    std::function<void(VantroMgr* mgr, Qelpos script)> openScript;
};
ExpertsHooks& Experts_Hooks();

class CWSEAdvisorView : public CWSExplorerView
{
    Q_OBJECT
    QELP_DECLARE_MSGMAP()
    QELP_DECLARE_SNKMAP()
public:
    explicit CWSEAdvisorView(QWidget* parent = nullptr);
    ~CWSEAdvisorView() override;

    // New/Attach/Restore of a map file (the frame's operations).
    void NewStoreMgr(const QString& path) override;
    void OpenStoreMgr(const QString& path) override;
    void RestoreStoreMgr(const QString& path) override;
    // Shows the store: marker checked, obsolete "$WSFolio" dropped, maps filled from disk.
    void RefreshView() override;
    // Writes the map file without the maps' disk listings.
    void SaveStore() override;
    QString ClassConfigKey() const override { return QStringLiteral("PExpertsView"); }

    // ---- the tree
    DovraField NodeOf(QTreeWidgetItem* item) const;
    DovraField SelectedNode() const;
    // Popup of menu 325 for a node: 0 root, 1 map, 2 folder, 3 script, 4 other, 6 no item.
    static int PopupIndexFor(const DovraField& node, bool onItem);
    static std::vector<VantroMenuItem> ContextMenuTable();
    QMenu* ContextMenu() const { return m_contextMenu; }
    QMenu* OnTreeContextMenu(const QPoint& viewportPos, const QPoint& globalPos) override;
    void OnTreeClick(QTreeWidgetItem* item) override;
    void OnTreeDoubleClick(QTreeWidgetItem* item) override;
    // A finished label edit: true takes the text (the disk renamed first for scripts and folders).
    bool EndLabelEdit(QTreeWidgetItem* item, const QString& text);
    // What a drag of the item carries (null: the item is no draggable script).
    QMimeData* DragData(QTreeWidgetItem* item) const;
    // Starts the drag of an item (the item becomes the bold one); false when it is none.
    bool StartDrag(QTreeWidgetItem* item);
    bool OnTreeBeginDrag(QTreeWidgetItem* item) override { return StartDrag(item); }
    // Tests replace the system drag (which waits for the user) with their own.
    void SetDragExec(std::function<void(QDrag*)> exec) { m_dragExec = std::move(exec); }
    // Re-reads a map's or disk folder's items from its directory.
    void RefreshFolder(QTreeWidgetItem* item);
    // Runs one of the pane's commands on the selection (tests and menus).
    bool RunCommand(int id) { return Vantro_ExecuteCommand(this, UINT(id)); }
    // The active views the run commands post to (null: none).
    QObject* ActiveChartView(int templateKind) const;
    // Sink 3057: an edit in one of the pane's four lists while it is shown
    // repaints the pane and answers 1; anything else 0. Nothing is written back.
    int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam);
    // The order the listings are filled in: the sort choice (toolbar 199's drop-down).
    EAOrder ListingOrder() const { return EA_OrderOfSortCommand(SortCommand()); }
    // Enabling of the toolbar's buttons after a change of selection or state.
    void UpdateToolBar();
    // The directories watched for the maps' listings now (sorted).
    QStringList WatchedFolders() const;

private:
    void BuildCommands();
    void BuildToolBar();
    // A sort choice: remembered, and every map listed again in its order.
    void OnSort(int id);
    void OpenChecked(const QString& path, const QString& module, bool restore);
    void CheckForeignMarker(VantroMgr* mgr, const QString& module) const;
    QString MapFile() const { return m_strFilename; }
    void FillListing(const DovraField& map);
    // The watch's report: these maps' folders changed on disk.
    void OnFoldersChanged(const QSet<Qelpos>& maps);
    void StripListings();
    // Every map listed again from disk and shown.
    void RelistMaps();
    void PostRun(UINT message);
    void OnCopy();
    void OnPaste();
    void OnRemoveScript();
    void OnRemoveMap();
    void OnMapDialog(bool edit);
    void OnConfigure();
    void ShowPaneProperties();
    void ShowMapProperties(const DovraField& map);
    void ShowFolderList(const DovraField& folder);
    void ShowScriptProperties(const DovraField& script);
    bool StartList(const QUuid& id, Qelpos shown, Qelpos* last, const QString& caption);

    QMenu* m_contextMenu = nullptr;
    EAFolderWatch* m_watch = nullptr;
    QSet<Qelpos> m_relistDue;   // maps changed on disk, listed again when no loop holds the pane
    UINT m_cbFormat = 0;
    std::function<void(QDrag*)> m_dragExec;
    QUuid m_paneList = QUuid::createUuid();
    QUuid m_mapList = QUuid::createUuid();
    QUuid m_folderList = QUuid::createUuid();
    QUuid m_scriptList = QUuid::createUuid();
    Qelpos m_folderShown = 0;
    Qelpos m_scriptShown = 0;
    Qelpos m_mapShown = 0;
};

// Registers the advisor-map kind with the pane framework (once, at start-up).
void ExpertsView_RegisterKind();
