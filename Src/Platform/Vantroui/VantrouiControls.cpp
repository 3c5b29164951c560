/*
 * Helper functions for Qt tables, combo boxes and trees, plus a horizontal header view that paints
 * its own sections. The helpers keep no state between calls: a row's number lives in its column 0
 * cell under Qt::UserRole, and layouts and lists go into a DovraField. Saving and loading work as
 * pairs that must agree on child keys, attribute names and entry order. A null widget is accepted
 * and yields a failure value or no action.
 */
#include "VantrouiControls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>

#include <cstdarg>
#include <vector>

namespace VantrouiControls_detail {

// A QTableWidget position has no item until one is set, so the cell is made on first write,
// read-only, and then owned by the table. Existing cells keep their flags. Callers check the range
// with validCell first.
QTableWidgetItem* cellAt(QTableWidget* list, int row, int column)
{
    QTableWidgetItem* cell = list->item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem();
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        list->setItem(row, column, cell);
    }
    return cell;
}

bool validCell(const QTableWidget* list, int row, int column)
{
    return list && row >= 0 && row < list->rowCount() && column >= 0 && column < list->columnCount();
}

// Keyed by logical index, which stays the same when columns are dragged, so a saved width returns
// to its own column; logical 2 gives "Column2".
QString columnKey(int logical)
{
    return QStringLiteral("Column%1").arg(logical);
}

// Only direct children are switched, because Qt disables the descendants of a disabled widget
// along with it. Returns how many controls really changed.
int setAllControlsEnabled(QWidget* dialog, bool enabled)
{
    if (!dialog)
        return 0;
    int changed = 0;
    const auto children = dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        // Child dialogs are QObject children too, but they are windows of their own and keep their
        // state.
        if (w->isWindow())
            continue;
        // isEnabledTo leaves out the dialog's own state, so the count is right even while the
        // dialog itself is disabled.
        if (w->isEnabledTo(dialog) != enabled)
            ++changed;
        w->setEnabled(enabled);
    }
    return changed;
}

} // namespace VantrouiControls_detail

// --- list controls ---------------------------------------------------------

void CListCtrl_GridLines(QTableWidget* list, int on)
{
    if (!list)
        return;
    list->setShowGrid(on != 0);
    // Only the grid depends on `on`; whole-row selection and the hidden row header are set either
    // way.
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->verticalHeader()->setVisible(false);
}

// The rows stay, but their cells go, and with column 0 the item data of every row.
void CListCtrl_DeleteAllColumns(QTableWidget* list)
{
    if (list)
        list->setColumnCount(0);
}

int CListCtrl_InsertColumn(QTableWidget* list, int column, const QString& title, int width, Qt::Alignment align)
{
    if (!list)
        return -1;
    // Out-of-range positions are clamped: with 3 columns, 10 becomes 3 (append) and -1 becomes 0.
    // Callers should use the returned index. A column inserted at 0 shifts existing cells right,
    // away from where the item data is looked up, so column 0 belongs in place before rows are
    // filled.
    column = qBound(0, column, list->columnCount());
    list->insertColumn(column);
    auto* head = new QTableWidgetItem(title);
    head->setTextAlignment(align);
    list->setHorizontalHeaderItem(column, head);
    list->setColumnWidth(column, qMax(0, width));
    return column;
}

int CListCtrl_AppendRow(QTableWidget* list, qint64 itemData)
{
    if (!list)
        return -1;
    const int row = list->rowCount();
    list->insertRow(row);
    // Item data needs a cell in column 0. Without columns the row is still added, but its data is
    // not kept.
    if (list->columnCount() > 0)
        CListCtrl_SetItemData(list, row, itemData);
    return row;
}

bool CListCtrl_FormatItem(QTableWidget* list, int row, int column, const QString& text)
{
    if (!VantrouiControls_detail::validCell(list, row, column))
        return false;
    VantrouiControls_detail::cellAt(list, row, column)->setText(text);
    return true;
}

bool CListCtrl_FormatItem(QTableWidget* list, int row, int column, const char* format, ...)
{
    if (!format)
        return false;
    va_list ap;
    va_start(ap, format);
    const QString text = QString::vasprintf(format, ap);
    va_end(ap);
    // The QString argument selects the overload above, which checks the range and writes the cell.
    return CListCtrl_FormatItem(list, row, column, text);
}

bool CListCtrl_ClearTextAllSubItems(QTableWidget* list, int row)
{
    if (!list || row < 0 || row >= list->rowCount())
        return false;
    // Only the text is emptied: item data and flags stay, and positions without a cell are not
    // given one.
    for (int c = 0; c < list->columnCount(); ++c)
        if (QTableWidgetItem* cell = list->item(row, c))
            cell->setText(QString());
    return true;
}

bool CListCtrl_SwapItems(QTableWidget* list, int rowA, int rowB)
{
    if (!list || rowA < 0 || rowB < 0 || rowA >= list->rowCount() || rowB >= list->rowCount())
        return false;
    if (rowA == rowB)
        return true;
    // Taking the cells out and putting them back moves text, data and flags together.
    for (int c = 0; c < list->columnCount(); ++c) {
        // takeItem hands ownership over and leaves the position empty, so a missing cell on one
        // side ends up as a missing cell on the other.
        QTableWidgetItem* a = list->takeItem(rowA, c);
        QTableWidgetItem* b = list->takeItem(rowB, c);
        if (b)
            list->setItem(rowA, c, b);
        if (a)
            list->setItem(rowB, c, a);
    }
    return true;
}

bool CListCtrl_SetItemData(QTableWidget* list, int row, qint64 data)
{
    if (!VantrouiControls_detail::validCell(list, row, 0))
        return false;
    VantrouiControls_detail::cellAt(list, row, 0)->setData(Qt::UserRole, QVariant::fromValue<qint64>(data));
    return true;
}

// Returns 0 for a bad row, a missing cell or data never set, so a stored 0 cannot be told from
// none.
qint64 CListCtrl_GetItemData(const QTableWidget* list, int row)
{
    if (!VantrouiControls_detail::validCell(list, row, 0))
        return 0;
    const QTableWidgetItem* cell = list->item(row, 0);
    return cell ? cell->data(Qt::UserRole).toLongLong() : 0;
}

bool CListCtrl_SerialiseHeader(const QHeaderView* header, const DovraField& headers)
{
    if (!header || headers.IsVoid())
        return false;
    headers.Truncate();
    for (int logical = 0; logical < header->count(); ++logical) {
        DovraField column = headers.r_Desc().PushBack(VantrouiControls_detail::columnKey(logical),
                                                      DovraData(int(header->sectionSize(logical))));
        // Order is the visual position of the logical column: columns A, B, C shown as C, A, B are
        // saved as 1, 2, 0.
        column.r_Attr().DeclareItem(QStringLiteral("Order"), DovraData(int(header->visualIndex(logical))), 1);
        column.r_Attr().DeclareItem(QStringLiteral("Hidden"), DovraData(header->isSectionHidden(logical) ? 1 : 0), 1);
    }
    return true;
}

bool CListCtrl_SerialiseHeader(const QTableView* list, const DovraField& headers)
{
    return list && CListCtrl_SerialiseHeader(list->horizontalHeader(), headers);
}

// Widths and hidden flags are applied column by column, so a partial record still helps, while the
// order is applied whole or not at all. Returns the number of widths applied, not of columns
// found.
int CListCtrl_DeserialiseHeader(QHeaderView* header, const DovraField& headers)
{
    if (!header || headers.IsVoid())
        return 0;
    const int count = header->count();
    int applied = 0;
    std::vector<int> order(size_t(count), -1);   // visual position per logical column
    bool orderWhole = true;
    for (int logical = 0; logical < count; ++logical) {
        const DovraField column = headers.SelectItem(VantrouiControls_detail::columnKey(logical));
        if (column.IsVoid()) {
            orderWhole = false;
            continue;
        }
        const DovraData width = column.r_data();
        const int t = width.c_type();
        // A width that is null or not a number leaves the section's size alone and is not counted.
        if (!width.IsNull() && (t == DovraType_Int || t == DovraType_UInt || t == DovraType_Double)) {
            header->resizeSection(logical, qBound(0, int(width.c_int()), kHeaderMaxWidth));
            ++applied;
        }
        const DovraField hidden = column.r_Attr().SelectItem(QStringLiteral("Hidden"));
        if (!hidden.IsVoid())
            header->setSectionHidden(logical, hidden.r_data().c_int() != 0);
        const DovraField pos = column.r_Attr().SelectItem(QStringLiteral("Order"));
        if (pos.IsVoid())
            orderWhole = false;
        else
            order[size_t(logical)] = pos.r_data().c_int();
    }
    // Turns "position of each column" into "column at each position": order {1, 2, 0} becomes
    // logicalAt {2, 0, 1}. A position out of range or used twice, as in {0, 0, 2}, rejects the
    // order and the sections stay where they are.
    if (orderWhole && count > 0) {
        std::vector<int> logicalAt(size_t(count), -1);
        for (int logical = 0; logical < count && orderWhole; ++logical) {
            const int v = order[size_t(logical)];
            if (v < 0 || v >= count || logicalAt[size_t(v)] != -1)
                orderWhole = false;
            else
                logicalAt[size_t(v)] = logical;
        }
        if (orderWhole) {
            // Fills positions from left to right. A section only moves left into its place, so
            // finished positions are not disturbed, but later ones shift, which is why visualIndex
            // is asked again on each pass.
            for (int visual = 0; visual < count; ++visual)
                header->moveSection(header->visualIndex(logicalAt[size_t(visual)]), visual);
        }
    }
    return applied;
}

int CListCtrl_DeserialiseHeader(QTableView* list, const DovraField& headers)
{
    return list ? CListCtrl_DeserialiseHeader(list->horizontalHeader(), headers) : 0;
}

// --- combo boxes -------------------------------------------------------------

int CComboBox_InsertStringData(QComboBox* box, const QString& text, qint64 data)
{
    if (!box)
        return -1;
    box->addItem(text, QVariant::fromValue<qint64>(data));
    return box->count() - 1;
}

QString CComboBox_GetCurSelText(const QComboBox* box)
{
    if (!box)
        return QString();
    const int index = box->currentIndex();
    if (index < 0)
        return QString();
    const QString text = box->itemText(index);
    // Typed text that differs from the selected entry counts as no selection: "Alph" typed over a
    // selected "Alpha" gives an empty string.
    if (box->isEditable() && box->currentText() != text)
        return QString();
    return text;
}

// `none` lets the caller tell a missing selection from an entry whose data is 0.
qint64 CComboBox_GetCurSelData(const QComboBox* box, qint64 none)
{
    if (!box || box->currentIndex() < 0)
        return none;
    if (box->isEditable() && box->currentText() != box->itemText(box->currentIndex()))
        return none;
    return box->itemData(box->currentIndex()).toLongLong();
}

bool CComboBox_Serialise(const QComboBox* box, const DovraField& field)
{
    if (!box || field.IsVoid())
        return false;
    field.Truncate();
    QStringList seen;
    // Entries are trimmed; blanks, repeats in any letter case and those past kComboMaxEntries are
    // dropped. The first one added wins.
    auto add = [&](const QString& text, qint64 data) {
        const QString t = text.trimmed();
        if (t.isEmpty() || seen.size() >= kComboMaxEntries || seen.contains(t, Qt::CaseInsensitive))
            return;
        seen << t;
        DovraField entry = field.r_Desc().PushBack(QStringLiteral("Entry"), DovraData(t));
        entry.r_Attr().DeclareItem(QStringLiteral("Data"), DovraData(int(data)), 1);
    };
    // The current entry is written first, so it survives the limit and CComboBox_Deserialise can
    // select it again: A, B, C with B current is saved as B, A, C. Typed text takes the selected
    // entry's data only when it matches exactly, otherwise 0.
    const int current = box->currentIndex();
    if (box->isEditable())
        add(box->currentText(), current >= 0 && box->currentText() == box->itemText(current)
                                    ? box->itemData(current).toLongLong() : 0);
    else if (current >= 0)
        add(box->itemText(current), box->itemData(current).toLongLong());
    for (int i = 0; i < box->count(); ++i)
        add(box->itemText(i), box->itemData(i).toLongLong());
    return true;
}

int CComboBox_Deserialise(QComboBox* box, const DovraField& field)
{
    if (!box)
        return 0;
    // Cleared before the field is checked, so a void field leaves the box empty rather than
    // unchanged.
    box->clear();
    if (field.IsVoid())
        return 0;
    QStringList seen;
    for (int i = 0; i < field.GetCount(); ++i) {
        const DovraField entry = field.Child(i);
        if (entry.r_data().c_type() != DovraType_WStr)
            continue;
        const QString text = entry.r_data().c_wstr().trimmed();
        if (text.isEmpty() || seen.size() >= kComboMaxEntries || seen.contains(text, Qt::CaseInsensitive))
            continue;
        seen << text;
        const DovraField data = entry.r_Attr().SelectItem(QStringLiteral("Data"));
        box->addItem(text, QVariant::fromValue<qint64>(data.IsVoid() ? 0 : data.r_data().c_int()));
    }
    // The first entry is the one that was current at saving, if there was one.
    if (box->count() > 0)
        box->setCurrentIndex(0);
    return box->count();
}

// --- trees -------------------------------------------------------------------

bool CTreeCtrl_BoldItem(QTreeWidget* tree, QTreeWidgetItem* item, int bold)
{
    (void)tree;
    if (!item)
        return false;
    // font() returns a copy, so the changed font must be set back; family, size and other styles
    // are kept.
    QFont font = item->font(0);
    font.setBold(bold != 0);
    item->setFont(0, font);
    return true;
}

bool CTreeCtrl_IsBoldItem(const QTreeWidgetItem* item)
{
    return item && item->font(0).bold();
}

// --- dialogs -----------------------------------------------------------------

int CDialog_DisableAllControls(QWidget* dialog)
{
    return VantrouiControls_detail::setAllControlsEnabled(dialog, false);
}

// No earlier state is remembered: controls that were disabled before CDialog_DisableAllControls
// are enabled here as well.
int CDialog_EnableAllControls(QWidget* dialog)
{
    return VantrouiControls_detail::setAllControlsEnabled(dialog, true);
}

// --- the owner-drawn list header ----------------------------------------------

CHeaderCtrlEx::CHeaderCtrlEx(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
}

void CHeaderCtrlEx::SetHeaderFont(const QString& face, int pointSize)
{
    QFont f(face);
    // Qt accepts only point sizes above zero, hence the minimum of 1.
    f.setPointSize(qMax(1, pointSize));
    setFont(f);
    // The height follows the font.
    updateGeometry();
    viewport()->update();
}

// Paints the whole section without the base class, so sort arrows, icons and the model's text
// alignment do not appear. The painter is shared between sections, so its pen and font are
// restored at the end.
void CHeaderCtrlEx::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    painter->fillRect(rect, palette().button());
    painter->setPen(palette().mid().color());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->setPen(palette().buttonText().color());
    painter->setFont(font());
    const QString text = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    // Text keeps 4 pixels free on each side: a 100 pixel section elides at 92, and one narrower
    // than 8 uses 0.
    painter->drawText(rect.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font()).elidedText(text, Qt::ElideRight, qMax(0, rect.width() - 8)));
    painter->restore();
}

// The 8 added to the width matches the two margins in paintSection, so a section of this size
// shows its text in full; change both together. Text 50 wide in a font 15 high gives 58 by 21.
QSize CHeaderCtrlEx::sectionSizeFromContents(int logicalIndex) const
{
    const QFontMetrics fm(font());
    const QString text = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    return QSize(fm.horizontalAdvance(text) + 8, fm.height() + 6);
}
