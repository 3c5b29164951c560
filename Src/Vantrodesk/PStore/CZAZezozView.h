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
#include "DovrauiCommands.h"
#include "PStoreItems.h"
#include "WSDataStorePane.h"

#include <vector>

class CZAZezozView : public WSDataStorePane
{
    Q_OBJECT
public:
    explicit CZAZezozView(QWidget* parent = nullptr);
    ~CZAZezozView() override;

    void NewStoreMgr(const QString& path) override;
    void OpenStoreMgr(const QString& path) override;
    void RestoreStoreMgr(const QString& path) override;
    void RefreshView() override;
    QString ClassConfigKey() const override { return QStringLiteral("CPStoreView"); }

    // ---- monitors (the base's runner; stock requests: the base's answers)
    // Starts (or, for a stop request or a monitor switched off, stops) one monitor.
    void Monitor(int slot, bool start) override;
    // A worker's report, on the user-interface thread: each file is offered
    // (Yes imports, No skips, Cancel ends the report), the group's restart
    // point stored before each question as every store pane stores it
    // (WSDataStorePane::AskMonitorReport).
    void OnMonitorReport(int slot, const MonitorReport& report) override;

    // ---- property lists (the one property window; nothing without one)
    enum PropList { PL_Store, PL_DataSet, PL_ShadeSet, PL_Count };
    // Starts the list for the item (its rows only when the item is of the
    // list's kind); false when nothing was started (no window, no store for
    // the store list, or the list shows that item already).
    bool ShowPropList(PropList list, QTreeWidgetItem* item);
    void FillPropList(CQelpropertiesWnd* wnd, int list, const DovraField& node) override;
    // A click: the store list on the root, nothing or another kind; the folder,
    // data-set (also for a trade set, which stays empty) or shade-set list.
    void OnTreeClick(QTreeWidgetItem* item) override;
    // Sink 3057: an edit in one of this pane's lists repaints the pane.
    int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam) override;

    // ---- the user interface
    // The context menu's popup index for an item (null: no item).
    static int PopupIndexFor(const DovraField& item);
    static std::vector<VantroMenuItem> ContextMenuTable();
    QMenu* ContextMenu() const { return m_contextMenu; }
    QMenu* OnTreeContextMenu(const QPoint& viewportPos, const QPoint& globalPos) override;
    void OnTreeDoubleClick(QTreeWidgetItem* item) override;
    bool EndLabelEdit(QTreeWidgetItem* item, const QString& text);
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

    QMenu* m_contextMenu = nullptr;
};

// Registers the personal data-store kind with the pane framework (once, at start-up).
void PStoreView_RegisterKind();
