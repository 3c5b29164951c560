/*
 * Shows the bars of one data set as a table and runs the import that changes them. Opening loads
 * the data set's page, builds the view with its model and fills it. A refresh pages the data in
 * again if the store is attached, walks the tree for bars, sorts them by date and puts them into
 * the model, which formats each cell on demand. A $SHORTS attribute on the data set, read when the
 * view is built, adds two columns to the usual eight.
 */
#include "DataSetList.h"

#include "DovrauiPromptCore.h"
#include "DovrauiWaitCursor.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSDialogs.h"
#include "DovraPrintf.h"

#include <QTableView>
#include <algorithm>
#include <array>
#include <cfloat>

namespace {

const std::array<StoreListColumn, 10> kColumns{{
    {.title = "Year", .width = 45},
    {.title = "Month", .width = 45},
    {.title = "Day", .width = 45},
    {.title = "Open", .width = 45},
    {.title = "High", .width = 45},
    {.title = "Low", .width = 45},
    {.title = "Close", .width = 45},
    {.title = "Volume", .width = 45},
    {.title = "Shorts", .width = 45},
    {.title = "% of Total", .width = 50},
}};
// The shorts columns must stay last in kColumns, since other data sets show just this many from
// the front. The order must also match the cases of DataSetList_CellText.
constexpr int kPlainColumns = 8;

QString Price(double v, const char* format)
{
    // -DBL_MAX stands for a missing value and gives an empty cell; a zero is printed.
    return v == -DBL_MAX ? QString() : QString::asprintf(format, v);
}

bool IsShortsSet(const DovraField& dataset)
{
    return dataset.r_Attr().Exists(QStringLiteral("$SHORTS"));
}

} // namespace

QString DataSetList_CellText(const StoredBar& bar, int column, bool shortsMode)
{
    switch (column) {
    // The date is one decimal number: 20240315 / 10000 gives the year 2024, 202403 % 100 the month
    // 3, and 20240315 % 100 the day 15.
    case 0: return QString::asprintf("%4i", bar.nDate / 10000);
    case 1: return QString::asprintf("%4i", (bar.nDate / 100) % 100);
    case 2: return QString::asprintf("%4i", bar.nDate % 100);
    case 3: return Price(bar.dOpen, "%.2f");
    case 4: return Price(bar.dHigh, "%.2f");
    case 5: return Price(bar.dLow, "%.2f");
    case 6: return Price(bar.dClose, "%.2f");
    case 7: return Price(bar.dVolume, "%.0f");
    case 8: return shortsMode && bar.bHasShorts && bar.dShorts > 0 ? CString_Printf("%.0f", bar.dShorts) : QString();
    case 9:
        // The share is held in thousandths of a percent: 12345 is shown as 12.345. Zero leaves the
        // cell empty.
        return shortsMode && bar.bHasShorts && bar.nShortsShare > 0 ? CString_Printf("%.3f", bar.nShortsShare / 1000.0)
                                                                    : QString();
    default: return QString();
    }
}

std::vector<StoredBar> DataSetList_ReadBars(const DovraField& dataset)
{
    std::vector<StoredBar> bars;
    for (VantroRecurs r(dataset); !r.IsEoRecurs(); ++r) {
        const DovraField f = r.r_item();
        // A name beginning with 'D' marks a bar; anything else is entered with Push, so that the
        // walk reaches the bars below it.
        if (!f.GetName().startsWith(QLatin1Char('D'))) {
            r.Push();
            continue;
        }
        StoredBar bar;
        if (StoredBar_Decode(f.r_data().c_blob(), bar))   // fewer than 44 bytes: no row
            bars.push_back(bar);
    }
    // The tree keeps items in the order they were made: bars imported before the
    // first stored year (or month) come after it in the walk.
    std::stable_sort(bars.begin(), bars.end(), [](const StoredBar& a, const StoredBar& b) { return a.nDate < b.nDate; });
    return bars;
}

// ---- model

CZAZezozListModel::CZAZezozListModel(bool shortsMode, QObject* parent) : QAbstractTableModel(parent), m_shortsMode(shortsMode) {}

void CZAZezozListModel::SetBars(std::vector<StoredBar> bars)
{
    // The bars are replaced between the two reset calls, so that attached views drop their old
    // indexes and ask for the row count again.
    beginResetModel();
    m_bars = std::move(bars);
    endResetModel();
}

int CZAZezozListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no rows below them.
    return parent.isValid() ? 0 : int(m_bars.size());
}

int CZAZezozListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : (m_shortsMode ? int(kColumns.size()) : kPlainColumns);
}

QVariant CZAZezozListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(m_bars.size()))
        return QVariant();
    return DataSetList_CellText(m_bars[size_t(index.row())], index.column(), m_shortsMode);
}

QVariant CZAZezozListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // columnCount() is the bound here, so the shorts titles are not given out when those columns
    // are hidden.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QVariant();
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kColumns[size_t(section)].title);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}

// ---- view

CZAZezozListView::CZAZezozListView(const StoreListDoc& doc, const DovraField& headers, QWidget* parent)
    : CStoreListView(VantroTemplate::DataSetList, doc, new CZAZezozListModel(IsShortsSet(doc.item)),
                     std::span<const StoreListColumn>(kColumns), headers, parent)
{
    // The cast relies on the list holding the model that was passed to the base constructor above.
    m_model = static_cast<CZAZezozListModel*>(List()->model());
}

void CZAZezozListView::RefreshContents()
{
    // A paged store may have written the bars out since (an import pages a
    // data set out after writing): they are read from memory only.
    if (StoreAttached() && !Mgr()->PageIn(Item()))
        ThrowQelpevent();
    // A failed page-in has thrown before this point, so the old rows stay in the model.
    m_model->SetBars(DataSetList_ReadBars(Item()));
}

void CZAZezozListView::OnOHLCvImport()
{
    Qelpevent_Guard(QStringLiteral("CZAZezozListView::OnOHLCvImport"), [&] {
        // The list can outlast its store, so this is checked before Mgr() is used.
        if (!StoreAttached())
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(QStringLiteral("CZAZezozListView::OnOHLCvImport"))
                .Message(QStringLiteral("The data store of this list is no longer attached"))
                .Throw();
        const DovraField root = Mgr()->GetRoot();
        root.Delete(QStringLiteral("Utils"));
        const DovraField formats = root.r_Attr().DeclareItem(QStringLiteral("ImportFormats"));
        Item().SetPermissions(4, 0);
        // The store manager goes with the data set, so that the bars written
        // into a paged store reach its page file.
        if (WS_Dialogs().ParseOHLCv(formats, Item(), Mgr(), this) == IDOK) {
            // Another result than IDOK skips the reload and leaves the rows as they were.
            CWaitCursor wait;
            RefreshContents();
        }
    });
}

bool CZAZezozListView::OnCommand(int id)
{
    if (id != DataSetListCmd::Import)
        return false;
    OnOHLCvImport();
    return true;
}

bool CZAZezozListView::OnUpdateCommand(int id, bool& enabled, bool& checked)
{
    if (id != DataSetListCmd::Import)
        return false;
    // Import is offered without looking at the store; OnOHLCvImport makes that check when the
    // command runs.
    enabled = true;
    checked = false;
    return true;
}

QWidget* ListViews_OpenDataSetList(const QString& documentPath, const DovraField& configRoot)
{
    const QString module = QStringLiteral("CZAZezozDoc::OnOpenDocument");
    const StoreListDoc doc = StoreListDoc_Open(documentPath, module);
    // A paged store keeps the bars in the data set's page file: load them
    // first; a page file that fails to load opens no window.
    if (!doc.mgr->PageIn(doc.item))
        ThrowQelpevent();
    // The unique_ptr deletes the view if something throws before release(), which then hands
    // ownership to the caller.
    auto view = std::make_unique<CZAZezozListView>(doc, StoreList_HeadersItem(configRoot, CZAZezozListView::ClassName()));
    Qelpevent_Guard(view->RefreshModule(), [&] { view->RefreshContents(); });
    return view.release();
}
