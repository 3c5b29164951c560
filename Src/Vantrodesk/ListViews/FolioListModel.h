#pragma once
// What the portfolio list windows show, without a window: the two kinds (the
// trades below a transactions folder, the dividend payments below a dividends
// folder) as one descriptor each, the cell texts of a record, the filters, the
// walk that collects the listed records, and the model over them.
//
// Ownership: the model holds tree handles of the listed records (a record
// deleted from the store meanwhile stays a valid detached item); cells are read
// from the records when the view asks for them, so only visible cells cost.
// Threads: the tree's rule, user-interface thread in the program. "No value":
// a cell whose item is missing is empty; a record without "Cde" shows "Item"
// in the code column.
#include "DovraField.h"
#include "VantrodeskCodes.h"

#include <QAbstractTableModel>
#include <span>
#include <vector>

// How a column shows its item.
enum class FolioCell {
    Code,        // "%3s"; "Item" when the item is missing
    Text,        // "%s"
    Date,        // days since 1899-12-30 as "%Y-%m-%d"
    Units,       // "%.0f"
    Money,       // "%.2f" of the stored double
    TradeType,   // 'B' "Buy", 'S' "Sell", anything else empty
    DivnType,    // 'I' "Interim", 'S' "Special", 'F' "Final", anything else "Other"
};

struct FolioListColumn {
    const char* title;
    int width;          // pixels
    const char* key;    // the record's child item
    FolioCell cell;
};

// The four filter flags of a list window, all on when it opens.
struct FolioListFilter {
    bool buy = true;      // records whose "TrdTyp" is 'B'
    bool sell = true;     // records whose "TrdTyp" is 'S'
    bool open = true;     // trades with "Qty" above "QtyBkd"
    bool closed = true;   // trades booked in full
};

// One descriptor per list kind.
struct FolioListKind {
    VantroTemplate kind;
    const char* className;       // the layout's key below "Classes"
    const char* marker;          // attribute of a listed record; not descended into
    std::span<const FolioListColumn> columns;
    bool openClosed;             // the Open and Closed flags choose rows
    bool renamesOlderNames;      // "DivnRefNum" -> "DCRNo", "TrdTyp" -> "DivnTyp" at listing
    const char* refreshModule;   // module of the rebuild's error reports
};
const FolioListKind& FolioList_Trades();
const FolioListKind& FolioList_Divns();

QString FolioList_CellText(const FolioListColumn& column, const DovraField& record);

// A trade is open while its whole units exceed the units booked against it.
bool FolioList_IsOpen(const DovraField& record);
// The record passes the filter: 'S' only with Sell, 'B' only with Buy (other
// types always); for a kind with openClosed, open trades only with Open and
// the others only with Closed.
bool FolioList_Passes(const FolioListKind& kind, const DovraField& record, const FolioListFilter& filter);

// The records that pass, in depth-first walk order below `folder` (records are
// not descended into). For the dividends kind the listed records' older item
// names are renamed in the store after the filter has seen them.
std::vector<DovraField> FolioList_Collect(const FolioListKind& kind, const DovraField& folder,
                                          const FolioListFilter& filter);

class CWSFolioListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CWSFolioListModel(const FolioListKind& kind, QObject* parent = nullptr);
    void SetRecords(std::vector<DovraField> records);
    DovraField Record(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const FolioListKind& m_kind;
    std::vector<DovraField> m_records;
};
