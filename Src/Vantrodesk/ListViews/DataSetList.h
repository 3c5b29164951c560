#pragma once
// The data-set list window: the daily bars of one price data set of an
// attached store as a report list, one row per bar in date order ("D" items below the data
// set, whatever folders lie between), with the short position and its share
// in two more columns when the data set carries "$SHORTS". A model serves the
// cells on demand, so a list of decades of bars opens at once.
//
// Ownership: the view owns its model; the model holds the decoded bars (a
// copy, refilled whenever the store announces a change of the data set or of
// an item above it: an import, an edit, a merge). Threads: user-interface thread only. "No value": a price or
// volume equal to the lowest double shows an empty cell; shorts and their
// share show only when greater than zero.
#include "StoreListView.h"
#include "StoredBar.h"

#include <QAbstractTableModel>
#include <vector>

// The cell text of a bar (column 0..9; shortsMode adds columns 8 and 9).
QString DataSetList_CellText(const StoredBar& bar, int column, bool shortsMode);

// Bars read from a data set's "D" items (records of fewer than 44 bytes skipped),
// in date order (bars of one date in the order of a depth-first walk).
std::vector<StoredBar> DataSetList_ReadBars(const DovraField& dataset);

class CZAZezozListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CZAZezozListModel(bool shortsMode, QObject* parent = nullptr);
    void SetBars(std::vector<StoredBar> bars);
    bool ShortsMode() const { return m_shortsMode; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool m_shortsMode;
    std::vector<StoredBar> m_bars;
};

class CZAZezozListView : public CStoreListView
{
    Q_OBJECT
public:
    // Class name of the layout in the configuration store.
    static QString ClassName() { return QStringLiteral("CZAZezozListView"); }
    CZAZezozListView(const StoreListDoc& doc, const DovraField& headers, QWidget* parent = nullptr);

    CZAZezozListModel* Model() const { return m_model; }
    // Refills the list from the store, the data set paged in first (raises on
    // a fault; rows read so far stay).
    void RefreshContents() override;
    QString RefreshModule() const override { return QStringLiteral("CZAZezozListView::RefreshContents"); }
    // The Import command: one data set's period update into this store.
    void OnOHLCvImport();

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, bool& enabled, bool& checked) override;

private:
    CZAZezozListModel* m_model;
};

// The document template's factory: the document path "%i:%i" (store manager,
// data set position); the data set is paged in before it is listed. The layout
// is kept below `configRoot` (void: none). Raises an error event when the path
// names no data set of an attached store or its bars cannot be loaded.
QWidget* ListViews_OpenDataSetList(const QString& documentPath, const DovraField& configRoot);
