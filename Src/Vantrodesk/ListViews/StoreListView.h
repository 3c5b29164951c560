#pragma once
// The base of the report-list document windows that show one item of an
// attached store (the data-set list; the portfolio's trade and dividend lists
// take the same shape): the document path "%i:%i" (store manager, item
// position) resolved against the attached stores, a table view over a model
// the kind supplies, its column layout kept in the configuration store
// ("Classes\<class>\Headers"), and the window following its store: whatever
// change the store announces at, below or above its item (a dialog, an import,
// a paste, a delete) refills the rows at once, and the deletion of its item
// (or of an item above it) closes the window. Announcements that arrive
// together (a change of many records, a booking of two) refill the rows once:
// the first asks for a rebuild queued behind them, the others join it.
//
// Ownership: the view owns its model; the store manager belongs to its pane.
// The item is held by a tree handle (valid even after the store is released),
// the manager only compared, and used only while the store is still attached
// (StoreAttached). Threads: user-interface thread only. "No value": a void
// headers item keeps no layout; position 0 is "no item".
#include "CVantroView.h"
#include "DovraField.h"

#include <QString>
#include <QWidget>
#include <span>

class QAbstractItemModel;
class QTableView;
class VantroMgr;

// A column of a report list: title, width in pixels.
struct StoreListColumn {
    const char* title;
    int width;
};

// What a document path names.
struct StoreListDoc {
    VantroMgr* mgr = nullptr;
    DovraField item;
};
// Resolves "%i:%i": the manager must be one of the attached stores and the
// position an item of it. Raises an error event under `module` otherwise.
StoreListDoc StoreListDoc_Open(const QString& documentPath, const QString& module);

// The "Headers" item of a window class below the configuration root's
// "Classes" (each declared when missing); void for a void root.
DovraField StoreList_HeadersItem(const DovraField& configRoot, const QString& className);

class CStoreListView : public QWidget, public CVantroView
{
    Q_OBJECT
public:
    // Takes the model (its columns' titles come from its header data); widths
    // from `columns`, then the stored layout from `headers`.
    CStoreListView(VantroTemplate kind, const StoreListDoc& doc, QAbstractItemModel* model,
                   std::span<const StoreListColumn> columns, const DovraField& headers, QWidget* parent = nullptr);
    ~CStoreListView() override;

    VantroTemplate Kind() const override { return m_kind; }
    bool Shows(WPARAM wParam, LPARAM lParam) const override;
    QWidget* Widget() override { return this; }
    QTableView* PrintedList() const override { return m_list; }

    QTableView* List() const { return m_list; }
    VantroMgr* Mgr() const { return m_mgr; }
    DovraField Item() const { return m_item; }
    // The tree position of the document's item (0 without one).
    Qelpos GetItemQelpos() const { return m_item ? m_item.GetQelpos() : QelposNone; }
    // The store is still attached (its manager may be used).
    bool StoreAttached() const;
    // Rebuilds the rows from the store (raises on a fault; the rows stay as they were).
    virtual void RefreshContents() = 0;
    // The module of a failed rebuild's error report.
    virtual QString RefreshModule() const = 0;
    // Writes the column layout into the headers item now.
    void SaveLayout();

protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // A change the store announced: close, refill or leave as it is.
    void OnStoreTrigger(quint32 message, Qelpos position);
    // The queued rebuild: one for every announcement that arrived before it.
    void OnQueuedRefresh();

    bool m_refreshQueued = false;

    VantroTemplate m_kind;
    VantroMgr* m_mgr;
    DovraField m_item;
    DovraField m_headers;
    QTableView* m_list;
};
