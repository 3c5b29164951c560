// List, combo-box, tree and dialog helpers, and header layouts in the data tree.
#include "VantrouiControls.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace ControlsTest_detail {

// Exercises helpers for Qt list, combo-box, tree and dialog widgets, and the storing of header
// layouts and combo-box entries in DovraField trees. ReportList gives each of its tests a new
// table with three columns and no rows, while rowTexts and entries turn widget contents into
// string lists that compare in one step. rowTexts writes a placeholder for a cell without an item,
// which keeps it apart from a cell with empty text. The storage tests save from one widget, check
// the stored form and restore it into another.
QStringList rowTexts(const QTableWidget& list, int row)
{
    QStringList out;
    for (int c = 0; c < list.columnCount(); ++c)
        out << (list.item(row, c) ? list.item(row, c)->text() : QString("<none>"));
    return out;
}

// Lists the entries only. Text typed into an editable box does not show here until it has become
// an entry.
QStringList entries(const QComboBox& box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

class ReportList : public ::testing::Test
{
protected:
    // Runs before each test on a new fixture, so columns moved, hidden or deleted by one test do
    // not reach the next.
    void SetUp() override
    {
        CListCtrl_InsertColumn(&list, 0, "Trade Id", 80);
        CListCtrl_InsertColumn(&list, 1, "Stock Code", 70);
        CListCtrl_InsertColumn(&list, 2, "Comments", 200);
        CListCtrl_GridLines(&list, 1);
    }
    QTableWidget list;
};

} // namespace ControlsTest_detail

using ControlsTest_detail::ReportList;
using ControlsTest_detail::entries;
using ControlsTest_detail::rowTexts;

TEST_F(ReportList, ColumnsRowsAndCells)
{
    EXPECT_TRUE(list.showGrid());
    EXPECT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.columnWidth(1), 70);
    EXPECT_EQ(list.horizontalHeaderItem(2)->text(), QString("Comments"));
    // The second argument is the row's data, kept apart from the cell texts. The return value is
    // the index of the new row.
    const int r0 = CListCtrl_AppendRow(&list, 101);
    const int r1 = CListCtrl_AppendRow(&list, 202);
    EXPECT_EQ(r0, 0);
    EXPECT_EQ(r1, 1);
    // Formats in printf style: "%s-%03d" with T and 7 gives T-007.
    EXPECT_TRUE(CListCtrl_FormatItem(&list, r0, 0, "%s-%03d", "T", 7));
    EXPECT_TRUE(CListCtrl_FormatItem(&list, r0, 1, QString("ERIC B")));
    EXPECT_TRUE(CListCtrl_FormatItem(&list, r1, 0, "%.2f", 12.5));
    // Rows 0 and 1 and columns 0 to 2 exist, so row 2 here and column 3 in the next call are the
    // first indexes past the end.
    EXPECT_FALSE(CListCtrl_FormatItem(&list, 2, 0, QString("no row")));
    EXPECT_FALSE(CListCtrl_FormatItem(&list, 0, 3, QString("no column")));
    // Nothing was written to the third column, and appending a row must not have created an item
    // there.
    EXPECT_EQ(rowTexts(list, 0), QStringList({"T-007", "ERIC B", "<none>"}));
    EXPECT_EQ(list.item(1, 0)->text(), QString("12.50"));
    EXPECT_EQ(CListCtrl_GetItemData(&list, 0), 101);
    EXPECT_EQ(CListCtrl_GetItemData(&list, 1), 202);
    // A missing row gives 0, so a caller cannot tell it from a row whose data is 0.
    EXPECT_EQ(CListCtrl_GetItemData(&list, 5), 0);

    CListCtrl_DeleteAllColumns(&list);
    EXPECT_EQ(list.columnCount(), 0);
}

TEST_F(ReportList, SwapAndClearRows)
{
    CListCtrl_AppendRow(&list, 11);
    CListCtrl_AppendRow(&list, 22);
    // The rows have gaps in different columns, the first in column 1 and the second in column 2.
    // The swap therefore has to carry missing cells across as well as texts, and the row data with
    // them.
    CListCtrl_FormatItem(&list, 0, 0, QString("a0"));
    CListCtrl_FormatItem(&list, 0, 2, QString("a2"));
    CListCtrl_FormatItem(&list, 1, 0, QString("b0"));
    CListCtrl_FormatItem(&list, 1, 1, QString("b1"));
    ASSERT_TRUE(CListCtrl_SwapItems(&list, 0, 1));
    EXPECT_EQ(rowTexts(list, 0), QStringList({"b0", "b1", "<none>"}));
    EXPECT_EQ(rowTexts(list, 1), QStringList({"a0", "<none>", "a2"}));
    EXPECT_EQ(CListCtrl_GetItemData(&list, 0), 22);
    EXPECT_EQ(CListCtrl_GetItemData(&list, 1), 11);
    EXPECT_FALSE(CListCtrl_SwapItems(&list, 0, 2));

    ASSERT_TRUE(CListCtrl_ClearTextAllSubItems(&list, 1));
    // Clearing empties the items that exist and creates none, so the gap in column 1 stays a gap.
    EXPECT_EQ(rowTexts(list, 1), QStringList({"", "<none>", ""}));
    EXPECT_EQ(CListCtrl_GetItemData(&list, 1), 11);   // the row keeps its data
    EXPECT_FALSE(CListCtrl_ClearTextAllSubItems(&list, -1));
}

TEST_F(ReportList, HeaderLayoutRoundTrips)
{
    list.setColumnWidth(0, 50);
    list.setColumnWidth(1, 120);
    list.setColumnWidth(2, 77);
    // moveSection takes visual places, which still equal the column numbers at this point. Column
    // 2 goes to place 0 and pushes columns 0 and 1 to places 1 and 2, while the column numbers
    // themselves stay the same.
    list.horizontalHeader()->moveSection(2, 0);   // visual order: Comments, Trade Id, Stock Code
    // Takes a column number, so this hides Stock Code. Qt reports a size of 0 for a hidden
    // section, which is why the width checks below leave column 1 out.
    list.horizontalHeader()->setSectionHidden(1, true);
    DovraField headers("Headers");
    // Stands for a child left from an earlier save. Saving has to replace the children: had it
    // only added, the count would be 4.
    headers.r_Desc().PushBack("Stale", DovraData(1));
    ASSERT_TRUE(CListCtrl_SerialiseHeader(&list, headers));

    // The stored form: one item per column, width as the value.
    EXPECT_FALSE(headers.Exists("Stale"));
    ASSERT_EQ(headers.GetCount(), 3);
    // Items are named by column number, not by place on screen. The place is in the Order
    // attribute: 0 for Column2 and 1 for Column0.
    EXPECT_EQ(headers.SelectItem("Column0").r_data().c_int(), 50);
    EXPECT_EQ(headers.SelectItem("Column2").r_data().c_int(), 77);
    EXPECT_EQ(headers.SelectItem("Column2").r_Attr().SelectItem("Order").r_data().c_int(), 0);
    EXPECT_EQ(headers.SelectItem("Column0").r_Attr().SelectItem("Order").r_data().c_int(), 1);
    EXPECT_EQ(headers.SelectItem("Column1").r_Attr().SelectItem("Hidden").r_data().c_int(), 1);

    // Restored into a fresh list of the same columns (through a byte image, as
    // the configuration store keeps it).
    DovraField restored;
    ASSERT_TRUE(Dovra_Deserialise(Dovra_Serialise(headers), restored));
    // Only the number of columns matches the saved list. Titles and rows are not needed to restore
    // a layout.
    QTableWidget fresh(0, 3);
    EXPECT_EQ(CListCtrl_DeserialiseHeader(&fresh, restored), 3);
    QHeaderView* h = fresh.horizontalHeader();
    EXPECT_EQ(h->sectionSize(0), 50);
    EXPECT_EQ(h->sectionSize(2), 77);
    EXPECT_EQ(h->visualIndex(2), 0);
    EXPECT_EQ(h->visualIndex(0), 1);
    EXPECT_EQ(h->visualIndex(1), 2);
    EXPECT_TRUE(h->isSectionHidden(1));
    EXPECT_FALSE(h->isSectionHidden(0));
}

TEST(HeaderLayout, StoredLayoutIsCheckedBeforeUse)
{
    DovraField headers("Headers");
    // Writes a column in the stored form but without a Hidden attribute, so the reader must manage
    // without one.
    auto column = [&](const QString& name, const DovraData& width, int order) {
        DovraField c = headers.r_Desc().PushBack(name, width);
        c.r_Attr().DeclareItem("Order", DovraData(order), 1);
    };
    column("Column0", DovraData(-20), 0);
    column("Column1", DovraData(99999), 0);            // the same visual place twice
    column("Column2", DovraData(QString("wide")), 2);  // not a number
    column("Column7", DovraData(60), 3);               // no such column
    QTableWidget list(0, 3);
    // 33 is none of the stored widths, so a column that the reader left alone can be recognised.
    for (int c = 0; c < 3; ++c)
        list.setColumnWidth(c, 33);
    // Columns 0 and 1 count, with their widths brought into range: -20 becomes 0 and 99999 becomes
    // kHeaderMaxWidth. The text width and the unknown Column7 do not count.
    EXPECT_EQ(CListCtrl_DeserialiseHeader(&list, headers), 2);
    QHeaderView* h = list.horizontalHeader();
    EXPECT_EQ(h->sectionSize(0), 0);
    EXPECT_EQ(h->sectionSize(1), kHeaderMaxWidth);
    EXPECT_EQ(h->sectionSize(2), 33);
    // Two columns claim place 0 and none claims place 1, so the stored orders cannot be a full
    // arrangement.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(h->visualIndex(c), c);   // an inconsistent order is not applied
    // The cast selects the header version of the function, since a bare nullptr carries no type to
    // choose by.
    EXPECT_EQ(CListCtrl_DeserialiseHeader(static_cast<QHeaderView*>(nullptr), headers), 0);
    EXPECT_EQ(CListCtrl_DeserialiseHeader(&list, DovraField()), 0);
}

TEST(ComboBoxHelpers, EntriesDataAndSelection)
{
    QComboBox box;
    // Returns the index of the new entry, or -1 without a box.
    EXPECT_EQ(CComboBox_InsertStringData(&box, "Buy", 1), 0);
    EXPECT_EQ(CComboBox_InsertStringData(&box, "Sell", -1), 1);
    EXPECT_EQ(CComboBox_InsertStringData(nullptr, "x", 0), -1);
    box.setCurrentIndex(1);
    EXPECT_EQ(CComboBox_GetCurSelText(&box), QString("Sell"));
    // This -1 is the data of Sell, not a failure. A caller that must notice a missing selection
    // needs a default outside its own data values, as 0x7777 is below.
    EXPECT_EQ(CComboBox_GetCurSelData(&box), -1);
    box.setCurrentIndex(0);
    EXPECT_EQ(CComboBox_GetCurSelData(&box), 1);
    box.setCurrentIndex(-1);
    EXPECT_EQ(CComboBox_GetCurSelText(&box), QString());
    EXPECT_EQ(CComboBox_GetCurSelData(&box, 0x7777), 0x7777);

    // An editable box whose text names no entry has no selection.
    QComboBox edit;
    edit.setEditable(true);
    CComboBox_InsertStringData(&edit, "Buy", 1);
    edit.setCurrentIndex(0);
    EXPECT_EQ(CComboBox_GetCurSelText(&edit), QString("Buy"));
    // setEditText changes the text and leaves Qt's current index at 0, so the index alone would
    // still report Buy. "Bu" is only the start of an entry and must not match.
    edit.setEditText("Bu");
    EXPECT_EQ(CComboBox_GetCurSelText(&edit), QString());
    EXPECT_EQ(CComboBox_GetCurSelData(&edit), kComboNoSelection);
}

TEST(ComboBoxHelpers, RecentEntriesRoundTrip)
{
    QComboBox servers;
    servers.setEditable(true);
    CComboBox_InsertStringData(&servers, "alpha\\SQLEXPRESS", 0);
    CComboBox_InsertStringData(&servers, "Beta", 5);
    CComboBox_InsertStringData(&servers, "ALPHA\\sqlexpress", 0);   // a repeat, ignoring case
    CComboBox_InsertStringData(&servers, "  ", 0);                  // blank
    servers.setEditText("gamma");                                   // typed by the user
    DovraField field("ServerName", DovraData(QString()));
    ASSERT_TRUE(CComboBox_Serialise(&servers, field));
    // The typed text comes first, followed by the two distinct entries. The repeat and the blank
    // are gone.
    ASSERT_EQ(field.GetCount(), 3);
    EXPECT_EQ(field.Child(0).r_data().c_wstr(), QString("gamma"));
    // An entry's number travels in its Data attribute; here it is the 5 of Beta, now third.
    EXPECT_EQ(field.Child(2).r_Attr().SelectItem("Data").r_data().c_int(), 5);

    QComboBox again;
    again.setEditable(true);
    EXPECT_EQ(CComboBox_Deserialise(&again, field), 3);
    // Of two spellings that differ only in case, the first one is kept.
    EXPECT_EQ(entries(again), QStringList({"gamma", "alpha\\SQLEXPRESS", "Beta"}));
    EXPECT_EQ(again.currentIndex(), 0);
    EXPECT_EQ(again.itemData(2).toLongLong(), 5);

    // At most the bound of entries is kept; non-text children are skipped on reading.
    QComboBox many;
    // The texts all differ, so only the bound can shorten the list, and five entries have to go.
    for (int i = 0; i < kComboMaxEntries + 5; ++i)
        CComboBox_InsertStringData(&many, QString("server%1").arg(i), i);
    // The field still holds three entries from the first save. They must be replaced, or the count
    // would pass the bound.
    ASSERT_TRUE(CComboBox_Serialise(&many, field));
    EXPECT_EQ(field.GetCount(), kComboMaxEntries);
    field.r_Desc().PushBack("Entry", DovraData(42));
    QComboBox back;
    EXPECT_EQ(CComboBox_Deserialise(&back, field), kComboMaxEntries);
    // Reading a void field also clears the box, so the entries restored just before do not linger.
    EXPECT_EQ(CComboBox_Deserialise(&back, DovraField()), 0);
    EXPECT_EQ(back.count(), 0);
}

TEST(TreeHelpers, BoldItem)
{
    QTreeWidget tree;
    // The tree owns the item through this constructor and deletes it.
    auto* item = new QTreeWidgetItem(&tree, QStringList("Chart"));
    EXPECT_TRUE(CTreeCtrl_BoldItem(&tree, item, 1));
    EXPECT_TRUE(item->font(0).bold());
    EXPECT_TRUE(CTreeCtrl_IsBoldItem(item));
    EXPECT_TRUE(CTreeCtrl_BoldItem(&tree, item, 0));
    EXPECT_FALSE(item->font(0).bold());
    EXPECT_FALSE(CTreeCtrl_BoldItem(&tree, nullptr, 1));
}

TEST(DialogHelpers, DisableAndEnableEveryControl)
{
    QDialog dialog;
    auto* server = new QLineEdit(&dialog);
    auto* group = new QGroupBox(&dialog);
    auto* password = new QLineEdit(group);
    auto* connect = new QPushButton("Connect", &dialog);
    auto* child = new QDialog(&dialog);   // a window of its own is not a control
    // The three are the server edit, the group and the button. Password is disabled by Qt along
    // with its group and adds nothing to the count.
    EXPECT_EQ(CDialog_DisableAllControls(&dialog), 3);
    EXPECT_FALSE(server->isEnabled());
    EXPECT_FALSE(password->isEnabled());   // inside a disabled group
    EXPECT_FALSE(connect->isEnabled());
    EXPECT_TRUE(child->isEnabled());
    // The count covers controls whose state changed, so a second run gives 0.
    EXPECT_EQ(CDialog_DisableAllControls(&dialog), 0);
    EXPECT_EQ(CDialog_EnableAllControls(&dialog), 3);
    EXPECT_TRUE(server->isEnabled());
    EXPECT_TRUE(password->isEnabled());
    EXPECT_TRUE(connect->isEnabled());
    EXPECT_EQ(CDialog_EnableAllControls(nullptr), 0);
}

TEST(HeaderCtrlEx, DrawsTitlesInItsOwnFont)
{
    QTableWidget list(1, 2);
    // setHorizontalHeader puts this header in place of the table's built-in one, and the table
    // owns it.
    auto* header = new CHeaderCtrlEx(&list);
    list.setHorizontalHeader(header);
    list.setHorizontalHeaderLabels({"StockCode", "Comments"});
    header->SetHeaderFont("DejaVu Serif", 19);
    EXPECT_EQ(header->font().pointSize(), 19);
    list.resize(400, 200);
    list.show();
    // Showing the list leaves layout and painting to the event loop, so pending events are run
    // before the header is measured and drawn.
    QCoreApplication::processEvents();
    // A 19-point font makes a taller header than the default one.
    QTableWidget plain(1, 2);
    plain.setHorizontalHeaderLabels({"StockCode", "Comments"});
    EXPECT_GT(header->sizeHint().height(), plain.horizontalHeader()->sizeHint().height());
    // Something is drawn in the title area.
    const QImage image = header->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // One pixel near the top right corner, away from the start of the titles, serves as the
    // background. Pixels of another colour within the first 100 columns count as ink.
    const QColor background = image.pixelColor(image.width() - 2, 1);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < qMin(image.width(), 100); ++x)
            inked += image.pixelColor(x, y) != background ? 1 : 0;
    EXPECT_GT(inked, 20);
    list.hide();
}
