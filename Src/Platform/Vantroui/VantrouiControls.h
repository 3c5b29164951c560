#pragma once
// Helpers for the list, combo-box, tree and dialog controls of the panes and
// dialogs, and the owner-drawn list header.
//
// A "list control" is a QTableWidget in report form (one row per entry, one
// column per field); the item data of a row lives on its column-0 cell under
// Qt::UserRole. Column layouts persist in a data-tree item ("Headers") whose
// children are one item per column: "Column<n>" (n the column's logical index)
// holding the width as an int, with the attributes "Order" (visual position)
// and "Hidden" (0 or 1).
#include "DovraField.h"

#include <QHeaderView>
#include <QString>
#include <QtGlobal>

class QComboBox;
class QTableView;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// --- list controls ---------------------------------------------------------

// Grid lines on (non-zero) or off; also selects whole rows, as report lists do.
void CListCtrl_GridLines(QTableWidget* list, int on);
// Removes every column (and so every cell).
void CListCtrl_DeleteAllColumns(QTableWidget* list);
// Inserts a column with its title and width; returns its index (-1: no list).
int CListCtrl_InsertColumn(QTableWidget* list, int column, const QString& title, int width,
                           Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// Appends an empty row; returns its index.
int CListCtrl_AppendRow(QTableWidget* list, qint64 itemData = 0);
// Writes a cell's text, making the cell when needed. False when the row or
// column is outside the list.
bool CListCtrl_FormatItem(QTableWidget* list, int row, int column, const QString& text);
// The same with a printf format (QString::asprintf rules: %s takes UTF-8).
// Never pass outside text as the format: use the overload above.
bool CListCtrl_FormatItem(QTableWidget* list, int row, int column, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;
// Empties the text of every cell of the row; the item data stays.
bool CListCtrl_ClearTextAllSubItems(QTableWidget* list, int row);
// Exchanges two rows: every cell's text and the rows' item data.
bool CListCtrl_SwapItems(QTableWidget* list, int rowA, int rowB);
// Item data of a row (0 when the row has none).
bool CListCtrl_SetItemData(QTableWidget* list, int row, qint64 data);
qint64 CListCtrl_GetItemData(const QTableWidget* list, int row);

// Writes the header's column layout into `headers` (its children are replaced).
bool CListCtrl_SerialiseHeader(const QHeaderView* header, const DovraField& headers);
bool CListCtrl_SerialiseHeader(const QTableView* list, const DovraField& headers);
// Applies a stored layout. Columns the layout does not name keep theirs;
// entries for columns the list does not have are ignored; widths are clamped
// to 0..kHeaderMaxWidth; the stored order is applied only when it is a whole,
// consistent permutation of the list's columns. Returns the number of columns
// whose width was applied.
inline constexpr int kHeaderMaxWidth = 4096;
int CListCtrl_DeserialiseHeader(QHeaderView* header, const DovraField& headers);
int CListCtrl_DeserialiseHeader(QTableView* list, const DovraField& headers);

// --- combo boxes -------------------------------------------------------------

// Appends an entry with its item data; returns its index (-1: no box).
int CComboBox_InsertStringData(QComboBox* box, const QString& text, qint64 data);
// Text of the selected entry; empty when no entry is selected or when the text
// shown in an editable box is not the selected entry's.
QString CComboBox_GetCurSelText(const QComboBox* box);
// Item data of the selected entry; `none` (kComboNoSelection, -1, the value of
// the window framework's CB_ERR) when nothing is selected.
inline constexpr qint64 kComboNoSelection = -1;
qint64 CComboBox_GetCurSelData(const QComboBox* box, qint64 none = kComboNoSelection);
// Recent-entries persistence: `field`'s children become one "Entry" item per
// entry (text value, attribute "Data" the item data), the shown text first,
// then the other entries in order, without empty texts or repeats (ignoring
// case), at most kComboMaxEntries.
inline constexpr int kComboMaxEntries = 16;
bool CComboBox_Serialise(const QComboBox* box, const DovraField& field);
// Fills the box from such a field (replacing its entries) and selects the
// first entry when there is one; returns the number of entries.
int CComboBox_Deserialise(QComboBox* box, const DovraField& field);

// --- trees -------------------------------------------------------------------

// Shows the item in bold (non-zero) or normally. False for a null item.
bool CTreeCtrl_BoldItem(QTreeWidget* tree, QTreeWidgetItem* item, int bold);
bool CTreeCtrl_IsBoldItem(const QTreeWidgetItem* item);

// --- dialogs -----------------------------------------------------------------

// Disables (enables) every control of the dialog: each child widget that is
// not a window of its own. Returns how many were changed.
int CDialog_DisableAllControls(QWidget* dialog);
int CDialog_EnableAllControls(QWidget* dialog);

// --- the owner-drawn list header ----------------------------------------------

// A horizontal header that draws its titles itself in its own font (the scan
// results list uses a large serif face), left-aligned with a small margin and a
// rule under each section.
class CHeaderCtrlEx : public QHeaderView
{
    Q_OBJECT
public:
    explicit CHeaderCtrlEx(QWidget* parent = nullptr);
    // Face and point size of the titles (a missing face falls back through fontconfig).
    void SetHeaderFont(const QString& face, int pointSize);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
};
