#pragma once
// CWSChartsView: the Workspace Explorer, the docking pane that shows the open
// workspace's tree of folders, price charts, point-and-figure charts and scans,
// edits that tree (new, configure, rename, copy, paste, import, export,
// remove), shows the properties of its items in the property window and opens
// them by posting the view-opening thread messages.
//
// Ownership: the frame owns the pane; the pane owns its tree control, toolbar,
// menus and the links that keep its nodes' store paths through renames
// (WSChartLinks). It borrows the workspace store through its host (WSExplorerHost)
// and never keeps it past RefreshView: a closed workspace is let go by
// RefreshView (or RecycleView) before the store is deleted.
// Threads: user-interface thread only. The property window's edits come back
// as sink calls (code 3057) delivered on this thread.
// "No value": with no workspace open the tree is empty and every command that
// needs an item is disabled; a void DovraField is "no node".
// Nothing here runs a script or builds a path from a name in the workspace:
// file paths come only from the file dialogs.
#include "CVantroTreeCtrl.h"
#include "DovrauiCommands.h"
#include "QelpeerTarget.h"
#include "WSChartsNodes.h"

#include <QDockWidget>
#include <QUuid>
#include <array>

class QMenu;
class QToolBar;
class WSChartLinks;
class WSExplorerHost;

class CWSChartsView : public QDockWidget, public QelpeerTarget, public VantroCmdTarget
{
    Q_OBJECT
    QELP_DECLARE_SNKMAP()
public:
    // The property lists the pane shows, one identifier each.
    enum PropList { PL_Workspace, PL_Folder, PL_Chart, PL_PFigure, PL_OHLCr, PL_Scan, PL_Count };

    explicit CWSChartsView(WSExplorerHost& host, QWidget* parent = nullptr);
    ~CWSChartsView() override;

    // Rebinds the tree to the host's workspace (or empties it when none is
    // open). Called after every workspace restore and by Defragment.
    void RefreshView();
    // Unbinds the tree and forgets the bold item.
    void RecycleView();

    CVantroTreeCtrl* Tree() const { return m_tree; }
    QToolBar* ToolBar() const { return m_toolBar; }
    // Context menu 310 with its seven popups (WSChartsPopup order).
    QMenu* ContextMenu() const { return m_contextMenu; }
    // The popup for an item by its kind (none, or anything else: miscellaneous).
    int ContextPopupFor(const QTreeWidgetItem* item) const;
    // The kind of a tree item: the top item is the workspace root whatever it carries.
    WSNodeKind KindOf(const QTreeWidgetItem* item) const;
    // The node of an item when it is a field of the open workspace; void otherwise.
    DovraField WorkspaceNode(const QTreeWidgetItem* item) const;

    // Shows the properties of the item by its kind (workspace for the top item,
    // for no item and for anything else).
    void ShowProperties(QTreeWidgetItem* item);
    // Opens a chart or scan item: posts its view-opening thread message; with
    // `bold` shows it bold first (the double-click). False when it is no
    // chart or scan of the workspace.
    bool OpenItem(QTreeWidgetItem* item, bool bold);

    const QUuid& ListGuid(PropList list) const { return m_guids[list]; }

    // Sink 3057: an edit in the property window.
    int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam);

protected:
    bool event(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    QList<VantroCmdTarget*> NextCmdTargets() const override;

private:
    void buildCommands();
    void updateToolBar();
    QTreeWidgetItem* selected() const;
    VantroMgr* workspace() const;
    bool isSelected(std::initializer_list<WSNodeKind> kinds) const;

    // Commands.
    void onWorkspaceConfig();
    void onSave();
    void onDefragment();
    void onAssertValid();
    void onNewFolder();
    void onNewNode(WSNodeKind kind);
    void onEdit();
    void onCopy();
    void onPaste();
    void onRemove();
    void onRename();
    void onImport();
    void onExport();
    void onFolderConfig();
    void onView();
    void onPropertiesOfKind(UINT id);

    // Broadcasts.
    void onBoldActiveItem(WPARAM wParam, LPARAM lParam);

    void showInserted(QTreeWidgetItem* parent);
    bool endLabelEdit(QTreeWidgetItem* item, const QString& text);
    // Runs the configuration dialog of the node's kind (void node: a new one).
    int runNodeDialog(WSNodeKind kind, const DovraField& parent, DovraField& node);
    // The page a list shows follows its node: refilled when a trigger announces a change
    // of the node (a rename), emptied once the node is gone (by whatever road).
    void followShownPage(QEvent* e);
    // Starts a list unless the window already shows it for that item.
    bool startList(PropList list, const DovraField& item, const QString& combo, const QString& title,
                   const QString& description);

    WSExplorerHost& m_host;
    CVantroTreeCtrl* m_tree = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_contextMenu = nullptr;
    QMenu* m_sortMenu = nullptr;
    DovraField m_viewState;                      // the workspace's "WSChartsView"
    std::array<QUuid, PL_Count> m_guids;
    std::array<Qelpos, PL_Count> m_shown{};      // item each list last showed
    bool m_renewing = false;                     // refilling a shown page (followShownPage)
    UINT m_cbFormat = 0;
    WSChartLinks* m_links = nullptr;             // the nodes' paths follow store renames
};
