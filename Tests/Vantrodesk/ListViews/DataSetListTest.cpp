// The data-set list window: cell texts from hand-made records, the walk over
// "D" items, and the window over real stores (attached-store check, paging,
// column layout kept, closing on its own deletion, the import's store).
#include "DataSetList.h"
#include "PumpSettled.h"

#include "../ZQStore/ZQStoreTestSupport.h"
#include "DovrauiPrompt.h"
#include "DovrauiPump.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "WSStandInDialogs.h"
#include "WSWorkspace.h"

#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTemporaryDir>
#include <QtEndian>
#include <cfloat>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A bar record written byte by byte as the layout lists it (not through the codec).
QByteArray Record(qint32 date, double open, double high, double low, double close, double volume,
                  bool withShorts = false, double shorts = 0, qint32 share = 0)
{
    // The plain record is 4 + 5 x 8 = 44 bytes long. The shorts tail adds 8 + 4, which makes 56.
    QByteArray r;
    // The bytes are stored low end first whatever the host's own order, so the records are the
    // same on any machine.
    auto putInt = [&r](qint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        r.append(b, 4);
    };
    auto putDouble = [&r](double v) {
        char b[8];
        qToLittleEndian(v, b);
        r.append(b, 8);
    };
    putInt(date);
    // The order of this list is the order in the record: open, high, low, close, volume. Swapping
    // two would still decode, but into the wrong columns.
    for (double v : {open, high, low, close, volume})
        putDouble(v);
    // The tail is a double followed by a 32-bit integer. Without it the record simply ends after
    // the volume.
    if (withShorts) {
        putDouble(shorts);
        putInt(share);
    }
    return r;
}

StoredBar Decoded(const QByteArray& record)
{
    StoredBar bar;
    // A failed decode is recorded but does not stop the test, so the cell comparison that follows
    // may fail as well.
    EXPECT_TRUE(StoredBar_Decode(record, bar));
    return bar;
}

QStringList Row(const QByteArray& record, bool shortsMode)
{
    const StoredBar bar = Decoded(record);
    QStringList cells;
    // Ten cells are asked for even outside shorts mode, where the list has eight columns. The last
    // two must then come back empty.
    for (int c = 0; c < 10; ++c)
        cells << DataSetList_CellText(bar, c, shortsMode);
    return cells;
}

// Stands for a missing price or volume in the records below. Such a field must give an empty cell,
// not a huge negative number.
constexpr double kNone = -DBL_MAX;

struct CellCase {
    const char* name;
    QByteArray record;
    bool shortsMode;
    QStringList cells;   // Year .. "% of Total"
};

} // namespace

TEST(DataSetListCells, TableOfRecords)
{
    // Prices have two decimals, so 9.999 shows as 10.00, and the exact half 10.125 goes up to
    // 10.13. Month and day are padded to four characters. The share is stored in thousandths of a
    // percent: 12345 shows as 12.345. Shorts lose their fraction, 98765.4 becoming 98765.
    const CellCase cases[] = {
        {"fifth of January", Record(20240105, 10.5, 11.25, 9.999, 10.125, 123456), false,
         {QStringLiteral("2024"), QStringLiteral("   1"), QStringLiteral("   5"), QStringLiteral("10.50"),
          QStringLiteral("11.25"), QStringLiteral("10.00"), QStringLiteral("10.13"), QStringLiteral("123456"),
          QString(), QString()}},
        {"missing high", Record(19991231, 1, kNone, 0.5, 0.75, 10), false,
         {QStringLiteral("1999"), QStringLiteral("  12"), QStringLiteral("  31"), QStringLiteral("1.00"), QString(),
          QStringLiteral("0.50"), QStringLiteral("0.75"), QStringLiteral("10"), QString(), QString()}},
        {"missing volume", Record(20000301, 2, 3, 1, 2.5, kNone), false,
         {QStringLiteral("2000"), QStringLiteral("   3"), QStringLiteral("   1"), QStringLiteral("2.00"),
          QStringLiteral("3.00"), QStringLiteral("1.00"), QStringLiteral("2.50"), QString(), QString(), QString()}},
        {"44-byte record in shorts mode", Record(20240105, 1, 2, 0.5, 1.5, 100), true,
         {QStringLiteral("2024"), QStringLiteral("   1"), QStringLiteral("   5"), QStringLiteral("1.00"),
          QStringLiteral("2.00"), QStringLiteral("0.50"), QStringLiteral("1.50"), QStringLiteral("100"), QString(),
          QString()}},
        {"share 12345 in shorts mode", Record(20240105, 1, 2, 0.5, 1.5, 100, true, 98765.4, 12345), true,
         {QStringLiteral("2024"), QStringLiteral("   1"), QStringLiteral("   5"), QStringLiteral("1.00"),
          QStringLiteral("2.00"), QStringLiteral("0.50"), QStringLiteral("1.50"), QStringLiteral("100"),
          QStringLiteral("98765"), QStringLiteral("12.345")}},
        {"shorts record outside shorts mode", Record(20240105, 1, 2, 0.5, 1.5, 100, true, 500, 700), false,
         {QStringLiteral("2024"), QStringLiteral("   1"), QStringLiteral("   5"), QStringLiteral("1.00"),
          QStringLiteral("2.00"), QStringLiteral("0.50"), QStringLiteral("1.50"), QStringLiteral("100"), QString(),
          QString()}},
        {"zero shorts and share", Record(20240105, 1, 2, 0.5, 1.5, 100, true, 0, 0), true,
         {QStringLiteral("2024"), QStringLiteral("   1"), QStringLiteral("   5"), QStringLiteral("1.00"),
          QStringLiteral("2.00"), QStringLiteral("0.50"), QStringLiteral("1.50"), QStringLiteral("100"), QString(),
          QString()}},
    };
    // The last two cells are filled only if shorts mode is on, the record has the tail and the
    // values are not zero. The last four rows of the table take these conditions one by one.
    for (const CellCase& c : cases)
        EXPECT_EQ(Row(c.record, c.shortsMode), c.cells) << c.name;
}

TEST(DataSetListCells, WalkTakesDItemsAtAnyDepthAndSkipsShortRecords)
{
    DovraField set = DovraField(QStringLiteral("ABC"));
    // Stores a raw record under a name of the caller's choice, so names and lengths that a real
    // import would not write can be tried.
    auto bar = [](const DovraField& parent, const QString& name, const QByteArray& record) {
        parent.DeclareItem(name).r_data() = DovraData(record, DovraType_Bars);
    };
    const DovraField month = set.DeclareItem(QStringLiteral("Y2024")).DeclareItem(QStringLiteral("M01"));
    bar(month, QStringLiteral("D05"), Record(20240105, 1, 1, 1, 1, 1));
    // Cut to 40 of its 44 bytes, the record still has a readable date. Only its length can keep it
    // out of the result.
    bar(month, QStringLiteral("D06"), Record(20240106, 2, 2, 2, 2, 2).left(40));   // too short: no row
    // A "D" item is a bar and is not descended into.
    const DovraField d07 = month.DeclareItem(QStringLiteral("D07"));
    d07.r_data() = DovraData(Record(20240107, 3, 3, 3, 3, 3), DovraType_Bars);
    // Had the walk gone below D07, the date 20249999 would appear in the result.
    bar(d07, QStringLiteral("D99"), Record(20249999, 9, 9, 9, 9, 9));
    // Other items are descended into, however named.
    bar(set.DeclareItem(QStringLiteral("Extra")).DeclareItem(QStringLiteral("Deeper")), QStringLiteral("Dx"),
        Record(20240108, 4, 4, 4, 4, 4));
    bar(set.DeclareItem(QStringLiteral("Notes")), QStringLiteral("Text"), Record(20240109, 5, 5, 5, 5, 5));

    std::vector<int> dates;
    for (const StoredBar& b : DataSetList_ReadBars(set))
        dates.push_back(b.nDate);
    // Two dates are left, in walk order. 20240109 is absent because "Text" is no "D" item.
    // 20240108 is absent too: it lies under "Deeper", whose own name begins with D, as D07 does
    // above D99.
    EXPECT_EQ(dates, (std::vector<int>{20240105, 20240107}));
}

namespace {

// A store file with two data sets, attached while the fixture lives.
class DataSetListWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_mgr.reset(VantroMgr::Factory(m_dir.filePath(QStringLiteral("Mine.Vdeskpds")), VantroMgr::ModeCreate));
        ASSERT_TRUE(m_mgr);
        m_set = m_mgr->GetRoot().DeclareItem(QStringLiteral("ABC"));
        // Only ABC gets this attribute. It turns on the two extra columns, while XYZ stays plain
        // and empty for comparison.
        m_set.r_Attr().DeclareItem(QStringLiteral("$SHORTS"));
        m_other = m_mgr->GetRoot().DeclareItem(QStringLiteral("XYZ"));
        // Each value grows with the day, so a cell identifies its row: day 3 has the date 20240203
        // and the share 3000, shown as 3.000.
        for (int d = 1; d <= 3; ++d)
            m_set.DeclareItem(QStringLiteral("Y2024")).DeclareItem(QStringLiteral("M02"))
                .DeclareItem(QString::asprintf("D%02d", d)).r_data() =
                DovraData(Record(20240200 + d, d, d, d, d, 100 * d, true, 10 * d, 1000 * d), DovraType_Bars);
        // Opening a list looks the store up among the attached ones, so without this call each
        // Open would throw.
        WS_InsertDStore(m_mgr.get());
        m_config = DovraField(QStringLiteral("Config"));
    }
    // Detaches the store while the manager still exists. The members are destroyed later, and the
    // list of attached stores must not keep a pointer to a deleted manager.
    void TearDown() override { WS_RemoveDStore(m_mgr.get()); }

    QString PathOf(const DovraField& item) const
    {
        // A path is text made of two numbers, the manager's address and the item's position. It is
        // valid only in this process and while the store stays attached.
        return DocOpenPath(WPARAM(reinterpret_cast<quintptr>(m_mgr.get())), LPARAM(item.GetQelpos()));
    }
    CZAZezozListView* Open(const DovraField& item)
    {
        // The caller owns the returned view and either keeps it in a unique_ptr or hands it to an
        // MDI area.
        return static_cast<CZAZezozListView*>(ListViews_OpenDataSetList(PathOf(item), m_config));
    }

    // Members are destroyed from the last to the first, so the fields go before their manager, and
    // the manager before the directory that holds its file.
    QTemporaryDir m_dir;
    std::unique_ptr<VantroMgr> m_mgr;
    DovraField m_set, m_other, m_config;
};

// Records what the import dialog was handed and writes one bar, as the real one does.
class RecordingImport : public WSStandInDialogs
{
public:
    int ParseOHLCv(const DovraField& formats, const DovraField& dataset, VantroMgr* mgr, QWidget*) override
    {
        formatsSeen = formats;
        mgrSeen = mgr;
        // The bar is written before the answer is returned, so even a cancelled import changes the
        // store. The cancel check below depends on this.
        dataset.DeclareItem(QStringLiteral("Y2024")).DeclareItem(QStringLiteral("M03")).DeclareItem(QStringLiteral("D01"))
            .r_data() = DovraData(Record(20240301, 7, 7, 7, 7, 7), DovraType_Bars);
        return answer;
    }
    int answer = IDOK;
    DovraField formatsSeen;
    VantroMgr* mgrSeen = nullptr;
};

} // namespace

TEST_F(DataSetListWindow, ShowsTheBarsWithShortsColumns)
{
    std::unique_ptr<CZAZezozListView> view(Open(m_set));
    ASSERT_TRUE(view);
    const QAbstractItemModel* model = view->List()->model();
    ASSERT_EQ(model->rowCount(), 3);
    ASSERT_EQ(model->columnCount(), 10);
    EXPECT_EQ(model->headerData(9, Qt::Horizontal).toString(), QStringLiteral("% of Total"));
    EXPECT_EQ(model->index(1, 2).data().toString(), QStringLiteral("   2"));
    // Row 2 is the third day, whose share of 3000 is divided by 1000.
    EXPECT_EQ(model->index(2, 9).data().toString(), QStringLiteral("3.000"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("ABC"));
    EXPECT_EQ(view->List()->horizontalHeader()->sectionSize(9), 50);
    // Store and position must both match. The next line keeps the store and changes only the
    // position.
    EXPECT_TRUE(view->Shows(WPARAM(reinterpret_cast<quintptr>(m_mgr.get())), LPARAM(m_set.GetQelpos())));
    EXPECT_FALSE(view->Shows(WPARAM(reinterpret_cast<quintptr>(m_mgr.get())), LPARAM(m_other.GetQelpos())));

    // Without "$SHORTS" the list has eight columns.
    std::unique_ptr<CZAZezozListView> plain(Open(m_other));
    EXPECT_EQ(plain->List()->model()->columnCount(), 8);
    EXPECT_EQ(plain->List()->model()->rowCount(), 0);
}

TEST_F(DataSetListWindow, RefusesPathsThatNameNoAttachedItem)
{
    // The store part is a real one here, so in the last row only the position can be at fault.
    const QString mgr = QString::number(qint64(reinterpret_cast<quintptr>(m_mgr.get())));
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"not two numbers", QStringLiteral("abc")},
        {"trailing text", PathOf(m_set) + QStringLiteral("x")},
        {"a store not attached", QStringLiteral("12345:%1").arg(m_set.GetQelpos())},
        {"an unknown position", mgr + QStringLiteral(":999999")},
    };
    for (const auto& c : cases)
        EXPECT_THROW(ListViews_OpenDataSetList(c.path, m_config), Qelpevent) << c.name;
    // A store released since the message was posted is no longer listed.
    const QString path = PathOf(m_set);
    // The same path text that opens a list while the store is attached must be refused once it is
    // detached. TearDown then detaches a second time.
    WS_RemoveDStore(m_mgr.get());
    EXPECT_THROW(ListViews_OpenDataSetList(path, m_config), Qelpevent);
}

TEST_F(DataSetListWindow, ColumnLayoutIsKeptAcrossWindows)
{
    {
        // The view is destroyed at the end of this block, and by then its column widths must be in
        // the config.
        std::unique_ptr<CZAZezozListView> view(Open(m_set));
        view->List()->horizontalHeader()->resizeSection(3, 87);
    }
    const DovraField headers = m_config.SelectObject(QStringLiteral("Classes\\CZAZezozListView\\Headers"));
    ASSERT_TRUE(headers);
    EXPECT_GT(headers.GetCount(), 0);
    std::unique_ptr<CZAZezozListView> again(Open(m_set));
    EXPECT_EQ(again->List()->horizontalHeader()->sectionSize(3), 87);
    // Column 0 was not resized and comes back with 45, so restoring one width does not disturb the
    // others.
    EXPECT_EQ(again->List()->horizontalHeader()->sectionSize(0), 45);
}

TEST_F(DataSetListWindow, ClosesOnDeletionOfItsOwnDataSetOnly)
{
    QMdiArea area;
    CZAZezozListView* view = Open(m_set);
    QMdiSubWindow* sub = area.addSubWindow(view);
    // With this attribute a closed sub-window is also deleted and drops out of subWindowList,
    // which is what the checks below count.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    // The notice goes out before the item is dropped, so whoever receives it can still compare the
    // item. The other data set goes first, since the second deletion closes the window.
    m_mgr->TriggerDELETE(m_other);
    m_other.Drop();
    // The closing runs through posted events. Without pumping, the count would be taken before the
    // window had a chance to react.
    VantroTest::PumpSettled();
    EXPECT_EQ(area.subWindowList().size(), 1) << "another data set's deletion closed the window";
    m_mgr->TriggerDELETE(m_set);
    m_set.Drop();
    VantroTest::PumpSettled();
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(DataSetListWindow, ImportHandsTheStoreOverAndRefills)
{
    RecordingImport dialogs;
    // The dialogs are a global setting. The previous ones are kept and put back at the end,
    // because this object dies with the test.
    WSDialogs* previous = WS_SetDialogs(&dialogs);
    std::unique_ptr<CZAZezozListView> view(Open(m_set));
    EXPECT_TRUE(view->OnCommand(DataSetListCmd::Import));
    EXPECT_EQ(dialogs.mgrSeen, m_mgr.get());
    // The formats are kept on the root of the store, and the attribute is there after the import
    // although the fixture did not create it.
    EXPECT_TRUE(m_mgr->GetRoot().r_Attr().Exists(QStringLiteral("ImportFormats")));
    EXPECT_EQ(view->List()->model()->rowCount(), 4);
    EXPECT_EQ(view->List()->model()->index(3, 1).data().toString(), QStringLiteral("   3"));

    // Cancel leaves the list as it was.
    dialogs.answer = IDCANCEL;
    m_set.Delete(QStringLiteral("Y2024"));
    view->OnOHLCvImport();
    EXPECT_EQ(view->List()->model()->rowCount(), 4);
    WS_SetDialogs(previous);
}

// An empty subclass gives these tests their own suite name on top of the shared store fixture.
class DataSetListPaged : public ZQTest::StoreFixture
{
};

TEST_F(DataSetListPaged, ProductDataSetIsPagedInBeforeListing)
{
    ZQTest::AddBar(m_set, 2023, 12, 29, 41.5);
    ZQTest::AddBar(m_set, 2024, 1, 2, 42.25);
    // The order matters: the set is marked modified, saved and only then paged out. The count of 0
    // below confirms that its bars have left memory.
    m_store->PageFlags(m_set, VantroMgr::PageModified, 0);
    m_store->Save();
    ASSERT_TRUE(m_store->PageOutDataset(m_set.GetQelpos(), true));
    ASSERT_EQ(m_set.GetCount(), 0) << "the bars should live in the page file only";
    ASSERT_TRUE(g_lstDStores().contains(m_store->Mgr())) << "the product store attaches itself";
    std::unique_ptr<QWidget> view;
    // Catching the error here puts its text into the test report. The check after the block then
    // ends the test, since there is no view to look at.
    try {
        view.reset(ListViews_OpenDataSetList(
            DocOpenPath(WPARAM(reinterpret_cast<quintptr>(m_store->Mgr())), LPARAM(m_set.GetQelpos())), DovraField()));
    } catch (const Qelpevent& e) {
        ADD_FAILURE() << e.Text().toStdString();
    }
    ASSERT_TRUE(view);
    const QAbstractItemModel* model = static_cast<CZAZezozListView*>(view.get())->List()->model();
    // The set had no children in memory before the call, so two rows mean that opening the list
    // paged the bars in first.
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(1, 6).data().toString(), QStringLiteral("42.25"));
}
