/*
 * Turns the records below a store folder into the rows and cell texts of a table.
 * FolioList_Collect walks the folder, uses the kind's marker attribute to tell records from
 * folders, and keeps the records that pass the filter. SetRecords hands those handles to the
 * model, and each cell request then goes through the column descriptor to FolioList_CellText,
 * which reads the record at that moment. The constant descriptors steer all of it, so a column's
 * position in its array is also its section number in the model.
 */
#include "FolioListModel.h"

#include "DovrauiDate.h"
#include "FolioKeys.h"
#include "FolioRecords.h"

#include <array>
#include <charconv>

namespace {

// The array's size must be changed together with its rows: a size larger than the list would leave
// trailing columns with a null title and key, which QString::fromLatin1 turns into empty strings.
const std::array<FolioListColumn, 11> kTradeColumns{{
    {.title = "Code", .width = 70, .key = FolioKey::Cde, .cell = FolioCell::Code},
    {.title = "Date", .width = 70, .key = FolioKey::Dte, .cell = FolioCell::Date},
    {.title = "Quantity", .width = 65, .key = FolioKey::Qty, .cell = FolioCell::Units},
    {.title = "Type", .width = 45, .key = FolioKey::TrdTyp, .cell = FolioCell::TradeType},
    {.title = "Unit Price", .width = 70, .key = FolioKey::UntPrc, .cell = FolioCell::Money},
    {.title = "Trade Value", .width = 70, .key = FolioKey::TrdVal, .cell = FolioCell::Money},
    {.title = "Brokerage", .width = 70, .key = FolioKey::Brkage, .cell = FolioCell::Money},
    {.title = "GST", .width = 45, .key = FolioKey::GST, .cell = FolioCell::Money},
    {.title = "Contract No", .width = 75, .key = FolioKey::CntNum, .cell = FolioCell::Text},
    {.title = "Total Value", .width = 70, .key = FolioKey::TotVal, .cell = FolioCell::Money},
    {.title = "Company", .width = 300, .key = FolioKey::CpyDsc, .cell = FolioCell::Text},
}};

// The keys here are today's names. A payment that still has the older ones gets its number and
// type cells filled only because FolioList_Collect renames them before listing it.
const std::array<FolioListColumn, 12> kDivnColumns{{
    {.title = "Code", .width = 70, .key = FolioKey::Cde, .cell = FolioCell::Code},
    {.title = "DCRNo", .width = 70, .key = FolioKey::DCRNo, .cell = FolioCell::Text},
    {.title = "Ex-Divn Date", .width = 80, .key = FolioKey::DteExDivn, .cell = FolioCell::Date},
    {.title = "Payment Date", .width = 80, .key = FolioKey::DtePayment, .cell = FolioCell::Date},
    {.title = "Type", .width = 70, .key = FolioKey::DivnTyp, .cell = FolioCell::DivnType},
    {.title = "Dividend", .width = 70, .key = FolioKey::UntDivn, .cell = FolioCell::Money},
    {.title = "Units", .width = 70, .key = FolioKey::Qty, .cell = FolioCell::Units},
    {.title = "Unfranked Amt", .width = 100, .key = FolioKey::AmtUnfranked, .cell = FolioCell::Money},
    {.title = "Franked Amt", .width = 100, .key = FolioKey::AmtFranked, .cell = FolioCell::Money},
    {.title = "Total Amount", .width = 100, .key = FolioKey::AmtTot, .cell = FolioCell::Money},
    {.title = "Franking Credit", .width = 100, .key = FolioKey::CdtFranked, .cell = FolioCell::Money},
    {.title = "Description", .width = 300, .key = FolioKey::CpyDsc, .cell = FolioCell::Text},
}};

// The columns member is a span into the array above, not a copy, so the arrays and descriptors
// have to keep static lifetime; the model and the views hold references to these descriptors.
const FolioListKind kTrades{
    .kind = VantroTemplate::FolioTrans,
    .className = "CWSFolioTransView",
    .marker = FolioKey::Contract,
    .columns = kTradeColumns,
    .openClosed = true,
    .renamesOlderNames = false,
    .refreshModule = "CWSFolioTransView::RefreshContents",
};

// Payments have no booked units: Open and Closed leave them all listed.
const FolioListKind kDivns{
    .kind = VantroTemplate::FolioDivns,
    .className = "CWSFolioDivnsView",
    .marker = FolioKey::Payment,
    .columns = kDivnColumns,
    .openClosed = false,
    .renamesOlderNames = true,
    .refreshModule = "CWSFolioDivnsView::RefreshContents",
};

// printf's "%.<digits>f" as the C locale writes it (exact halves to the even
// digit), whatever locale the process runs in.
QString Fixed(double v, int digits)
{
    // Sign, 309 digits, point and two decimals make 313 characters, so the buffer has room to
    // spare for the digit counts used here.
    char buf[400];   // the widest finite double takes 309 digits before the point
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
    // to_chars writes no terminating zero, so the length comes from the end pointer. With two
    // digits 0.125 gives "0.12" and 0.375 gives "0.38"; with none 2.5 gives "2".
    return r.ec == std::errc() ? QString::fromLatin1(buf, int(r.ptr - buf)) : QString();
}

// An empty text yields the null character, which is neither 'B' nor 'S' and so falls into the
// default branch of the switches below.
QChar FirstChar(const DovraField& item)
{
    const QString text = item.r_data().c_wstr();
    return text.isEmpty() ? QChar() : text.at(0);
}

} // namespace

const FolioListKind& FolioList_Trades() { return kTrades; }
const FolioListKind& FolioList_Divns() { return kDivns; }

QString FolioList_CellText(const FolioListColumn& column, const DovraField& record)
{
    const DovraField item = record.SelectItem(QString::fromLatin1(column.key));
    // Missing and empty differ in the code column: without the item the cell reads "Item", while
    // an item with empty text is padded to three blanks.
    if (!item)
        return column.cell == FolioCell::Code ? QStringLiteral("Item") : QString();
    switch (column.cell) {
    // Padding only, never cutting: "AB" becomes " AB" and "ABCDE" stays whole.
    case FolioCell::Code: return item.r_data().c_wstr().rightJustified(3);
    case FolioCell::Text: return item.r_data().c_wstr();
    case FolioCell::Date: return DATE_Format(item.r_data().c_double(), QStringLiteral("%Y-%m-%d"));
    case FolioCell::Units: return Fixed(item.r_data().c_double(), 0);
    case FolioCell::Money: return Fixed(item.r_data().c_double(), 2);
    case FolioCell::TradeType:
        switch (FirstChar(item).unicode()) {
        case u'B': return QStringLiteral("Buy");
        case u'S': return QStringLiteral("Sell");
        default: return QString();
        }
    case FolioCell::DivnType:
        switch (FirstChar(item).unicode()) {
        case u'I': return QStringLiteral("Interim");
        case u'S': return QStringLiteral("Special");
        case u'F': return QStringLiteral("Final");
        default: return QStringLiteral("Other");
        }
    }
    // Each enumerator returns inside the switch, so this is reached only by a value outside the
    // enumeration; a new FolioCell needs its own case or its cells stay empty.
    return QString();
}

// The comparison is strict and made on the results of FolioUnits, not on the stored doubles. With
// results of 100 and 60 the trade is open; with 100 and 100, or more booked than held, it counts
// as closed.
bool FolioList_IsOpen(const DovraField& record)
{
    return FolioUnits(record[FolioKey::Qty].r_data().c_double())
         > FolioUnits(record[FolioKey::QtyBkd].r_data().c_double());
}

// The type test comes first and can only reject. A sale with Sell off is dropped whatever its
// booking state, and with Sell on it still has to pass the open or closed test.
bool FolioList_Passes(const FolioListKind& kind, const DovraField& record, const FolioListFilter& filter)
{
    const QChar type = FirstChar(record[FolioKey::TrdTyp]);
    if ((type == u'S' && !filter.sell) || (type == u'B' && !filter.buy))
        return false;
    // Without this exit the kind that has no booked units would be split by quantities that mean
    // nothing for it.
    if (!kind.openClosed)
        return true;
    return FolioList_IsOpen(record) ? filter.open : filter.closed;
}

std::vector<DovraField> FolioList_Collect(const FolioListKind& kind, const DovraField& folder,
                                          const FolioListFilter& filter)
{
    std::vector<DovraField> records;
    const QString marker = QString::fromLatin1(kind.marker);
    for (VantroRecurs r(folder); !r.IsEoRecurs(); ++r) {
        const DovraField item = r.r_item();
        // An item without the marker is treated as a folder, and Push sends the walk into it. A
        // marked record is never pushed, not even when the filter rejects it, so its own child
        // items are not mistaken for records.
        if (!item.r_Attr().Exists(marker)) {
            r.Push();
            continue;
        }
        if (!FolioList_Passes(kind, item, filter))
            continue;
        // Payments written by older versions carry the older names; the listed
        // ones take today's names (the filter above still saw "TrdTyp").
        if (kind.renamesOlderNames) {
            // This writes to the store, not only to the list. A payment the filter hides keeps its
            // older names until a later collection lists it, and once renamed it no longer has the
            // older item, so the test skips it.
            for (const auto& [older, current] :
                 {std::pair{"DivnRefNum", FolioKey::DCRNo}, std::pair{FolioKey::TrdTyp, FolioKey::DivnTyp}})
                if (item.r_Desc().Exists(QString::fromLatin1(older)))
                    DovraRefactor_Rename(item, QString::fromLatin1(older), QString::fromLatin1(current));
        }
        records.push_back(item);
    }
    return records;
}

// ---- model

CWSFolioListModel::CWSFolioListModel(const FolioListKind& kind, QObject* parent) : QAbstractTableModel(parent), m_kind(kind) {}

// The swap must stay between the two reset calls, because attached views drop their indexes and
// selection there; otherwise they could keep rows of the old list.
void CWSFolioListModel::SetRecords(std::vector<DovraField> records)
{
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

// Any row outside the list, such as -1 for no current row, gives a void item, so callers test the
// result instead of the range.
DovraField CWSFolioListModel::Record(int row) const
{
    return row >= 0 && row < int(m_records.size()) ? m_records[size_t(row)] : DovraField();
}

// A valid parent is a cell, and cells of a table have no children; only the invisible root has
// rows.
int CWSFolioListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int CWSFolioListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_kind.columns.size());
}

// A valid index has no negative row or column, so only the upper bounds are tested. No text is
// cached: a changed record shows its new values at the next request.
QVariant CWSFolioListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(m_records.size())
        || index.column() >= int(m_kind.columns.size()))
        return QVariant();
    return FolioList_CellText(m_kind.columns[size_t(index.column())], m_records[size_t(index.row())]);
}

QVariant CWSFolioListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QVariant();
    // Titles are served here and not from the widths list handed to the base view, so title and
    // cell come from the same descriptor.
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(m_kind.columns[size_t(section)].title);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}
