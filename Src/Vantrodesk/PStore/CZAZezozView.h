#pragma once
// CZAZezozView: the personal data-store pane. An attachment pane over one
// ".Vdeskpds" file of the user's own folders, price data sets, trade, event,
// time and shade sets; it runs the store's three download-folder monitors.
//
// Safety: Open and Restore test the root marker "$ZAZezoz" before anything
// is written or registered; a refused file is left as it was. Release "No"
// writes nothing (the frame sets the discard flag, the base honours it).
// Monitors start only for a store that loaded, stop before the store goes,
// and their reports are handled on the user-interface thread one after
// another: "LastUpdate" is written here, never on a worker's thread.
//
// Ownership: the pane owns its store manager (the base) and its monitor
// runner (destroyed before the store). Threads: user-interface thread only.
// "No value": a pane without a store shows an empty tree and runs no monitor.
#include "CWSExplorerView.h"
#include "DovrauiCommands.h"
#include "MonitorRunner.h"
#include "PStoreItems.h"

#include <QUuid>
#include <array>
#include <memory>
#include <vector>

class CZAZezozView : public CWSExplorerView
{
    Q_OBJECT
    QELP_DECLARE_MSGMAP()
    QELP_DECLARE_SNKMAP()
public:
    explicit CZAZezozView(QWidget* parent = nullptr);
    ~CZAZezozView() override;

    void NewStoreMgr(const QString& path) override;
    void OpenStoreMgr(const QString& path) override;
    void RestoreStoreMgr(const QString& path) override;
    void RefreshView() override;
    QString ClassConfigKey() const override { return QStringLiteral("CPStoreView"); }

    // ---- monitors
    // Starts (or, for a stop request or a monitor switched off, stops) one monitor.
    void Monitor(int slot, bool start);
    void StartMonitors();
    void StopMonitors();
    MonitorRunner* Monitors() const { return m_monitors.get(); }
    // A worker's report, on the user-interface thread: the group's "LastUpdate"
    // follows the worker, then each file is offered (Yes imports, No skips,
    // Cancel ends the report).
    void OnMonitorReport(int slot, const MonitorReport& report);

    // ---- peer messages (entered on any thread; they run on the user-interface thread)
    // A stock-details request: the first data set matching the requested code
    // (a wildcard pattern) is answered with its name and exchange; no match, no reply.
    int On_DStoreStockDetailsREQ(QelpeerMsg* msg);
    // A broadcast store command: taken and walked, nothing is done with it.
    int On_BCastDStoreCmd(QelpeerMsg* msg);

    // ---- property lists (the one property window; nothing without one)
    enum PropList { PL_Store, PL_DataSet, PL_ShadeSet, PL_Count };
    const QUuid& ListGuid(PropList list) const { return m_guids[size_t(list)]; }
    // Starts the list for the item (its rows only when the item is of the
    // list's kind); false when nothing was started (no window, no store for
    // the store list, or the list shows that item already).
    bool ShowPropList(PropList list, QTreeWidgetItem* item);
    // A click: the store list on the root, nothing or another kind; the folder,
    // data-set (also for a trade set, which stays empty) or shade-set list.
    void OnTreeClick(QTreeWidgetItem* item) override;
    // Sink 3057: an edit in one of this pane's lists repaints the pane.
    int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam);

    // ---- the user interface
    // The context menu's popup index for an item (null: no item).
    static int PopupIndexFor(const DovraField& item);
    static std::vector<VantroMenuItem> ContextMenuTable();
    QMenu* ContextMenu() const { return m_contextMenu; }
    QMenu* OnTreeContextMenu(const QPoint& viewportPos, const QPoint& globalPos) override;
    void OnTreeDoubleClick(QTreeWidgetItem* item) override;
    bool EndLabelEdit(QTreeWidgetItem* item, const QString& text);
    DovraField SelectedNode() const;
    // Runs one of the pane's commands on the selection (tests and menus).
    bool RunCommand(int id) { return Vantro_ExecuteCommand(this, UINT(id)); }

private:
    void BuildCommands();
    void PostViewDataSet(const DovraField& dataset);
    void OnNewItem(PSKind kind);
    void OnCopy();
    void OnPaste();
    void OnRemove();
    void OnImport();
    void OnExport(bool shadesOwn);
    void OnConfigure();
    void OnBulk(int id);
    void OnEdit(int id);
    void PrepareImport(const DovraField& target, bool formats);
    void OpenChecked(const QString& path, const QString& module, bool restore);

    std::array<QUuid, PL_Count> m_guids{QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid()};
    std::array<Qelpos, PL_Count> m_shown{};
    std::unique_ptr<MonitorRunner> m_monitors;
    QMenu* m_contextMenu = nullptr;
    UINT m_cbFormat = 0;
};

// Registers the personal data-store kind with the pane framework (once, at start-up).
void PStoreView_RegisterKind();
