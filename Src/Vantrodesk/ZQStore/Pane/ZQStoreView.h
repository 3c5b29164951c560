#pragma once
// ZQStoreView: the product data-store pane. An attachment pane (CWSExplorerView)
// that shows one ZQStore as a tree of countries, markets, markup folders,
// folders and data sets. Everything that touches the store or the disk is the
// ZQStore's; the pane arranges, asks and paints.
//
// Ownership: the pane owns its ZQStore, which owns the store manager and its
// entry in the list of attached stores; the base's manager pointer only names
// it (the base never deletes it). Destruction saves a changed store unless the
// user declined ("No"), then lets it go. Threads: user-interface thread only.
// "No value": a pane without a store shows an empty tree.
//
// The user interface: the context menu by item kind (ZQStoreViewMenus.h), the
// toolbar (sort drop-down, New Folder, Save), item images by kind, dragging a
// price data set as its tree path (text), the double-click that opens a data
// set or a set's editor, the commands that post to later views (the data-set
// list as a thread message, the active price chart and scan as window
// messages), the property lists in the property window and the label edit that
// renames through the store. Every handler reports its failure as an error
// event with its own module name.
#include "WSDataStorePane.h"
#include "ZQStore.h"
#include "ZQStoreCommands.h"
#include "ZQStoreProps.h"

#include <array>
#include <vector>

class QMimeData;
class QToolButton;

class ZQStoreView : public WSDataStorePane
{
    Q_OBJECT
public:
    explicit ZQStoreView(QWidget* parent = nullptr);
    ~ZQStoreView() override;

    ZQStore& Store() { return m_store; }
    VantroMgr* StoreMgr() const override { return m_store.Mgr(); }

    QString StorePath() const override;   // the store folder
    void NewStoreMgr(const QString& folder) override;
    void OpenStoreMgr(const QString& folder) override;
    void RestoreStoreMgr(const QString& folder) override;
    bool IsStoreModified() const override;
    void SaveStore() override;
    void RefreshView() override;

    // ---- the user interface
    QMenu* ContextMenu() const { return m_contextMenu; }
    // The popup for a tree item (null: no item).
    ZQStoreMenu PopupFor(QTreeWidgetItem* item) const;
    QMenu* OnTreeContextMenu(const QPoint& viewportPos, const QPoint& globalPos) override;
    void OnTreeClick(QTreeWidgetItem* item) override;
    void OnTreeDoubleClick(QTreeWidgetItem* item) override;
    // The tree image of a node (-1: none): data set 7, sets 8, root 0, folder 1 (2 open).
    static int ImageOf(const DovraField& node, bool expanded);
    // What a drag of the item offers: a price data set's tree path as text;
    // null for anything else. The caller owns the result.
    QMimeData* DragData(QTreeWidgetItem* item) const;
    // Starts the drag of the item (copy, move or link); false when it is no price data set.
    bool BeginDrag(QTreeWidgetItem* item);
    bool OnTreeBeginDrag(QTreeWidgetItem* item) override { return BeginDrag(item); }
    QToolButton* SortButton() const { return m_sortButton; }

    // ---- property lists (one identifier each; the last six remember their item)
    enum PropList { PL_Root, PL_Country, PL_Market, PL_Markup, PL_Folder, PL_DataSet, PL_ShadeSet, PL_Count };
    // Shows the list for the item (the item under the cursor by default);
    // false when nothing was started (no window, or shown already).
    bool ShowPropList(PropList list, QTreeWidgetItem* item);
    // The list a click or "Properties" picks for an item.
    PropList PropListFor(QTreeWidgetItem* item) const;
    // Sink 3057: an edit in the property window. A read-only store's rows edit
    // copies: the edit is refused with the store's read-only error and the
    // list shows the store's values again.
    int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam) override;

    // Label edit end: renames the node (and its directory or page file).
    bool EndLabelEdit(QTreeWidgetItem* item, const QString& text);

    // ---- download-folder monitors (ZQStoreMonitors.h): started after Open and
    // Restore, restarted after the store's or a market's configuration, stopped
    // before the store goes. Reports are handled on this thread one after
    // another: each market's restart point ("LastUpdate" and the entries stored
    // with it) follows the files offered, never past a file still left out nor
    // past one a Cancel left unasked, then the question (Yes imports, No skips,
    // Cancel ends the report).
    // Stock requests: the base's answers.
    void Monitor(int slot, bool start) override;
    void OnMonitorReport(int slot, const MonitorReport& report) override;

signals:
    // A drag is about to start with this text and these actions.
    void dragOffered(const QString& text, Qt::DropActions actions);

protected:
    void FillPropList(CQelpropertiesWnd* wnd, int list, const DovraField& node) override;

private:
    void Adopt();
    void BuildCommands();
    void BuildToolBar();
    void UpdateToolBar();
    QTreeWidgetItem* Selected() const;
    ZQSKind SelectedKind() const;
    // Posts a message with the store manager and the selected node's position.
    bool PostOnSelected(QObject* window, UINT message, bool thread);
    void OnSort(int id);
    void OnCopy();
    void OnPaste();
    void OnImport();
    void OnExport(bool shadesOwn);
    void OnRemove();
    void OnFlush(bool dataset);
    void OnAssertValid();
    void OnNewItem(int id);
    void OnConfigure(int id);
    void OnEdit(int id);
    void OnProperties(int id);
    void ShowItemProperties(QTreeWidgetItem* item);
    void Expand(QTreeWidgetItem* item);

    ZQStore m_store;
    QMenu* m_contextMenu = nullptr;
    QMenu* m_sortMenu = nullptr;
    QToolButton* m_sortButton = nullptr;
    QList<QIcon> m_images;
    std::array<std::vector<MonitorJob>, MonitorRunner::kMonitorSlots> m_jobs;
};

// Registers the product data-store kind with the pane framework (once, at start-up).
void ZQStoreView_RegisterKind();
