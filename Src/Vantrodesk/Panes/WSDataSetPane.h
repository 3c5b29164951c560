#pragma once
// WSDataSetPane: what the SQL and web data-store panes share on the data-store
// pane base (WSDataStorePane.h). Both show one
// single-file store of folders, price data sets and event sets, and offer the same
// folder and data-set management, price import, exchange files and data-set viewing;
// a kind differs only in its numbers, texts and menu, given once in a
// WSDataSetPaneKind, plus what its own class adds (the SQL login, property lists).
//
// Store files are opened through the store manager's checked reader. Open and
// Restore test the root marker before the store is registered or anything is
// written; a refused file is left as it was. Exchange-file imports give every item
// a name no sibling has; exports ask with the save form of the file chooser
// (which asks before replacing a file).
//
// Ownership: the pane owns its store manager (the base's). Threads: user-interface
// thread only. "No value": a void DovraField for "no item", an empty path for "no store".
#include "DovrauiCommands.h"
#include "WSDataStorePane.h"

#include <QList>
#include <QIcon>
#include <vector>

class QToolButton;

// One kind's numbers and texts.
struct WSDataSetPaneKind {
    // The kind's names: its marker, caption and refusals derive from them, and
    // its word is the exchange files' root data ("DEDuviv").
    WSDataStoreName name;
    QString importTitle, importExt, importFilter, importChunkRefusal;
    QString exportTitle, exportExt, exportFilter;
    struct Ids {
        int release, save, defragment, assertValid, newFolder, newDataSet, newEvents, remove, rename, import,
            exportItem, viewDataSet, properties;
        std::vector<int> never;   // listed in the menus, no handler: always disabled
        std::vector<int> toolbar; // the toolbar's buttons after the sort button
    } ids;
    std::vector<VantroMenuItem> (*menu)() = nullptr;
    bool emptySpaceMenu = false;  // popup 6 over empty space
    int propLists = 0;            // the kind's property lists (WSDataStorePane::ListGuid)
};

class WSDataSetPane : public WSDataStorePane
{
    Q_OBJECT
public:
    WSDataSetPane(const WSDataSetPaneKind& kind, QWidget* parent = nullptr);
    ~WSDataSetPane() override;

    const WSDataSetPaneKind& PaneKind() const { return m_kind; }

    void NewStoreMgr(const QString& path) override;
    void OpenStoreMgr(const QString& path) override;
    void RefreshView() override;
    // The workspace entry of this path ignoring case (0: none).
    Qelpos FindCustomState(const QString& path) const;

    // ---- items (StoreNode, SelectedNode: the base's)
    static bool IsDataSet(const DovraField& node);
    static bool IsFolder(const DovraField& node);
    // Tree images: data set 7, folder 1 (2 open), shade set 8, root 0, else 7.
    static int ImageOf(const DovraField& node, bool expanded);
    // Label edit end: empty changes nothing; one of the nine refused characters refuses.
    bool EndLabelEdit(QTreeWidgetItem* item, const QString& text);

    // ---- commands (on the selected item)
    // Below the selected root or folder: the first free of baseName, baseName(0) ..
    // baseName(8) with the markers; void when none is free or nothing fits.
    DovraField NewItem(const QString& baseName, const QStringList& markers);
    DovraField NewDataSet();
    DovraField NewEventSet();
    bool RemoveSelected();
    // Import on a data set: the price import; elsewhere the exchange-file import.
    void ImportSelected();
    // The exchange-file import of `path` under `target`: the items appended.
    QList<DovraField> ImportExchange(const DovraField& target, const QString& path);
    void ExportSelected();
    void ExportExchange(const DovraField& node, const QString& path);
    // Posts WM_APP_VIEWDATASET (manager, data set) for a data set; false otherwise.
    bool ViewDataSet(QTreeWidgetItem* item);

    // The popup for an item (-1: no menu).
    int PopupFor(QTreeWidgetItem* item) const;
    QMenu* ContextMenu() const { return m_menu; }
    QMenu* OnTreeContextMenu(const QPoint& viewportPos, const QPoint& globalPos) override;
    void OnTreeClick(QTreeWidgetItem* item) override;
    void OnTreeDoubleClick(QTreeWidgetItem* item) override;

protected:
    // The properties of an item (a click, or Properties).
    virtual void ShowItemProperties(QTreeWidgetItem* item) = 0;
    // A kind's extra refusal before New (raises).
    virtual void CheckNew(const QString& module) { (void)module; }
    // Binds a command with its enabling rule; failures reported under the kind's module.
    void Bind(int id, const char* member, std::function<void()> body, std::function<bool()> enabled);
    void UpdateToolBar();

private:
    void BuildCommands();
    void BuildToolBar();

    const WSDataSetPaneKind& m_kind;
    QMenu* m_menu = nullptr;
    QMenu* m_sortMenu = nullptr;
    QToolButton* m_sortButton = nullptr;
    QList<QIcon> m_images;
};
