// The portfolio list windows: cell texts of hand-written records, the filters
// over real bookings as a table, the older dividend names renamed at listing,
// and the windows over a real store (filter commands for the last activated
// list only, the ribbon category's count, layout per class, closing on the
// deletion of their own folder only).
#include "FolioListViews.h"
#include "PumpSettled.h"

#include "DovrauiMessage.h"
#include "DovrauiPump.h"
#include "FolioRecords.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "WSWorkspace.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// There is one cell per column, in the column order of the list kind, so a position here matches
// the same position in Titles.
QStringList Cells(const FolioListKind& kind, const DovraField& record)
{
    QStringList cells;
    for (const FolioListColumn& c : kind.columns)
        cells << FolioList_CellText(c, record);
    return cells;
}

QStringList Titles(const FolioListKind& kind)
{
    QStringList titles;
    for (const FolioListColumn& c : kind.columns)
        titles << QString::fromLatin1(c.title);
    return titles;
}

// A record with the given items only (texts and doubles as stored).
DovraField Record(const QString& name, std::initializer_list<std::pair<const char*, DovraData>> items)
{
    // Items that are not given are absent from the record, not stored empty. Several rows depend
    // on this to get blank cells.
    DovraField record(name);
    for (const auto& [key, value] : items)
        record.DeclareItem(QString::fromLatin1(key), value);
    return record;
}

DovraData Text(const char* s) { return DovraData(QString::fromLatin1(s)); }

} // namespace

TEST(FolioListCells, TitlesAndWidthsAreTheListsOwn)
{
    // Comparing the whole list fixes the order too. Later tests address columns by number, for
    // example 8 for "Contract No".
    EXPECT_EQ(Titles(FolioList_Trades()),
              (QStringList{"Code", "Date", "Quantity", "Type", "Unit Price", "Trade Value", "Brokerage", "GST",
                           "Contract No", "Total Value", "Company"}));
    EXPECT_EQ(Titles(FolioList_Divns()),
              (QStringList{"Code", "DCRNo", "Ex-Divn Date", "Payment Date", "Type", "Dividend", "Units",
                           "Unfranked Amt", "Franked Amt", "Total Amount", "Franking Credit", "Description"}));
    // Column 10 of the trades is "Company" and column 2 of the payments is "Ex-Divn Date".
    EXPECT_EQ(FolioList_Trades().columns[10].width, 300);
    EXPECT_EQ(FolioList_Divns().columns[2].width, 80);
}

TEST(FolioListCells, TradeRecordsAsTable)
{
    // Expected texts worked out with Python's "%.2f" of the same doubles:
    // 2.675 and 1.005 are stored just below their halves, 0.125 is an exact
    // half and goes to the even digit.
    const struct {
        // The names given to the records, C1 to C3, do not reach the cells. The code comes from
        // "Cde", and a record without one shows "Item" instead.
        const char* name;
        DovraField record;
        // Dates are day numbers whose fraction is dropped: 45292.75 shows as 2024-01-01 and 43466
        // as 2019-01-01. Codes are right-aligned to three characters, so "Q" gets two spaces.
        // Quantities have no decimals and keep their sign.
        QStringList cells;
    } cases[] = {
        {"a full buy",
         Record("C1", {{"Cde", Text("BHP")}, {"Dte", DovraData(45292.75)}, {"Qty", DovraData(2000.0)},
                       {"TrdTyp", Text("B")}, {"UntPrc", DovraData(0.125)}, {"TrdVal", DovraData(248.5)},
                       {"Brkage", DovraData(19.999)}, {"GST", DovraData(1.005)}, {"CntNum", Text("C1")},
                       {"TotVal", DovraData(2.675)}, {"CpyDsc", Text("BHP Group")}}),
         {"BHP", "2024-01-01", "2000", "Buy", "0.12", "248.50", "20.00", "1.00", "C1", "2.67", "BHP Group"}},
        {"a short code is right-aligned, a sell",
         Record("C2", {{"Cde", Text("Q")}, {"Dte", DovraData(43466.0)}, {"Qty", DovraData(500.0)}, {"TrdTyp", Text("S")},
                       {"UntPrc", DovraData(1234567.891)}}),
         {"  Q", "2019-01-01", "500", "Sell", "1234567.89", "", "", "", "", "", ""}},
        {"missing code and an unknown type",
         Record("C3", {{"TrdTyp", Text("X")}, {"Qty", DovraData(-500.0)}}),
         {"Item", "", "-500", "", "", "", "", "", "", "", ""}},
    };
    // A type letter other than B or S gives an empty cell in this list, whereas the payments list
    // shows "Other" for a letter it does not know.
    for (const auto& c : cases)
        EXPECT_EQ(Cells(FolioList_Trades(), c.record), c.cells) << c.name;
}

TEST(FolioListCells, PaymentRecordsAsTable)
{
    const struct {
        const char* name;
        DovraField record;
        // A stored zero and a missing amount differ: 0.0 shows as 0.00, an absent item as an empty
        // cell. In the same way an unknown type letter gives "Other", but no type at all leaves
        // the cell blank. A code longer than three characters is shown in full.
        QStringList cells;
    } cases[] = {
        {"a final dividend",
         Record("0315-ABC", {{"Cde", Text("ABC")}, {"DCRNo", Text("R-17")}, {"DteExDivn", DovraData(45292.0)},
                             {"DtePayment", DovraData(43466.5)}, {"DivnTyp", Text("F")}, {"UntDivn", DovraData(0.125)},
                             {"Qty", DovraData(2000.0)}, {"AmtUnfranked", DovraData(0.0)}, {"AmtFranked", DovraData(250.0)},
                             {"AmtTot", DovraData(2.675)}, {"CdtFranked", DovraData(107.142857)},
                             {"CpyDsc", Text("ABC Ltd")}}),
         {"ABC", "R-17", "2024-01-01", "2019-01-01", "Final", "0.12", "2000", "0.00", "250.00", "2.67", "107.14",
          "ABC Ltd"}},
        {"interim", Record("P2", {{"Cde", Text("ABCD")}, {"DivnTyp", Text("I")}}),
         {"ABCD", "", "", "", "Interim", "", "", "", "", "", "", ""}},
        {"special", Record("P3", {{"Cde", Text("AB")}, {"DivnTyp", Text("S")}}),
         {" AB", "", "", "", "Special", "", "", "", "", "", "", ""}},
        {"any other type", Record("P4", {{"Cde", Text("XYZ")}, {"DivnTyp", Text("Q")}}),
         {"XYZ", "", "", "", "Other", "", "", "", "", "", "", ""}},
        {"no type stored", Record("P5", {{"Cde", Text("XYZ")}}),
         {"XYZ", "", "", "", "", "", "", "", "", "", "", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cells(FolioList_Divns(), c.record), c.cells) << c.name;
}

namespace {

// One account's transactions: A and B bought 600 and 500; S sells 1000, booked
// 600 against A and 400 against B (A closed, B open, S matched); T sells 300,
// unbooked (open); X has another type and is open. Two year folders and a
// subfolder, so the walk order crosses them.
class FolioListFilters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_trans = DovraField(QStringLiteral("Transactions"));
        m_trans.r_Attr().DeclareItem(QStringLiteral("$Transaction"));
        // Inserts through the real booking code, which files the contract by year, and returns the
        // new record for the allocations below.
        auto add = [&](const char* id, QChar type, double qty, double date) {
            SFolioContract c;
            c.code = QStringLiteral("ABC");
            c.contractNo = QString::fromLatin1(id);
            c.tradeType = type;
            c.qty = qty;
            c.unitPrice = 1.5;
            c.date = date;
            return FolioInsertContract(m_trans, c);
        };
        // 43466 is the first of January 2019 and 45292 the first of January 2024. The buys and the
        // sells therefore land in different year folders.
        const DovraField a = add("A", u'B', 600, 43466);
        const DovraField b = add("B", u'B', 500, 43467);
        const DovraField s = add("S", u'S', 1000, 45292);
        add("T", u'S', 300, 45293);
        // The result is the number of units actually booked. Together the two calls use up the
        // 1000 sold: A has nothing left, and B has 500 - 400 = 100 units open.
        ASSERT_EQ(FolioAllocate(m_trans, s, a), 600);
        ASSERT_EQ(FolioAllocate(m_trans, s, b), 400);
        // A record of another type, filed in a subfolder of its year.
        const DovraField x = m_trans.SelectItem(QStringLiteral("Y2024")).DeclareItem(QStringLiteral("Old"))
                                 .DeclareItem(QStringLiteral("X"));
        // This record is put together by hand, so it needs the attribute that marks it as a
        // contract. Its year folder exists because S and T were inserted before it.
        x.r_Attr().DeclareItem(QStringLiteral("$Contract"));
        x.DeclareItem(QStringLiteral("TrdTyp"), DovraData(QStringLiteral("X")));
        x.DeclareItem(QStringLiteral("Qty"), DovraData(10.0));
        QString fault;
        // The filters compare quantities with bookings, so the fixture first makes sure that the
        // bookings agree with each other.
        ASSERT_TRUE(FolioCheckBookings(m_trans, &fault)) << fault.toStdString();
    }

    // Names are returned in the order of the walk, so the tables check the order of the rows as
    // well as the selection.
    QStringList Listed(const FolioListKind& kind, const FolioListFilter& filter) const
    {
        QStringList names;
        for (const DovraField& r : FolioList_Collect(kind, m_trans, filter))
            names << r.GetName();
        return names;
    }

    DovraField m_trans;
};

} // namespace

TEST_F(FolioListFilters, TradesAsTable)
{
    const struct {
        const char* name;
        // Each row names only the switches it turns off. The others keep their defaults, which are
        // on, as the first row with its empty braces shows.
        FolioListFilter filter;
        QStringList listed;
    } cases[] = {
        {"everything on", {}, {"A", "B", "S", "T", "X"}},
        {"Buy off", {.buy = false}, {"S", "T", "X"}},
        {"Sell off", {.sell = false}, {"A", "B", "X"}},
        {"Buy and Sell off: only other types", {.buy = false, .sell = false}, {"X"}},
        {"Open off: booked in full", {.open = false}, {"A", "S"}},
        {"Closed off: units still unbooked", {.closed = false}, {"B", "T", "X"}},
        {"Open and Closed off", {.open = false, .closed = false}, {}},
        {"open buys only", {.sell = false, .closed = false}, {"B", "X"}},
        {"matched sells only", {.buy = false, .open = false}, {"S"}},
    };
    // Type and state are separate tests, and a record must pass both. X is neither a buy nor a
    // sell, so those switches never hide it, but with 10 units unbooked it counts as open. Each
    // record is either open or closed, so turning both off leaves an empty list.
    for (const auto& c : cases)
        EXPECT_EQ(Listed(FolioList_Trades(), c.filter), c.listed) << c.name;
}

TEST_F(FolioListFilters, OpenMeansWholeUnitsAboveTheBookedOnes)
{
    // B was bought with 500 units, of which 400 are booked against S. The quantities below are
    // chosen around that 400.
    const DovraField b = FolioFindContract(m_trans, QStringLiteral("B"));
    EXPECT_TRUE(FolioList_IsOpen(b));
    // A quantity stored negative counts by its size, as the bookings count it.
    b.SelectItem(QStringLiteral("Qty")).r_data() = -400.0;
    // The size of -400 equals the 400 booked units, so nothing is left and the contract is closed.
    EXPECT_FALSE(FolioList_IsOpen(b));
    b.SelectItem(QStringLiteral("Qty")).r_data() = -400.9;
    EXPECT_FALSE(FolioList_IsOpen(b)) << "a fraction of a unit is no unit";
    // One whole unit above the booked 400 is enough to open the contract again.
    b.SelectItem(QStringLiteral("Qty")).r_data() = 401.0;
    EXPECT_TRUE(FolioList_IsOpen(b));
}

TEST(FolioListDividends, OlderNamesAreRenamedOnceListedAfterTheFilterSawThem)
{
    DovraField divns(QStringLiteral("Dividends"));
    SFolioPayment p;
    p.code = QStringLiteral("ABC");
    p.payDate = 45292;
    p.qty = 1000;
    p.unitDivn = 0.1;
    const DovraField current = FolioInsertPayment(divns, p);
    // A payment as older versions wrote it.
    const DovraField older = FolioInsertPayment(divns, p);
    // The insertion has already written the current item. It must go first, otherwise the record
    // would hold the old and the new name side by side.
    older.SelectItem(QStringLiteral("DCRNo")).Drop();
    older.DeclareItem(QStringLiteral("DivnRefNum"), DovraData(QStringLiteral("R-9")));
    older.DeclareItem(QStringLiteral("TrdTyp"), DovraData(QStringLiteral("S")));
    ASSERT_NE(current.GetName(), older.GetName());

    // Sell off: the older payment is filtered by its "TrdTyp", and stays as stored.
    auto names = [&](const FolioListFilter& f) {
        QStringList n;
        for (const DovraField& r : FolioList_Collect(FolioList_Divns(), divns, f))
            n << r.GetName();
        return n;
    };
    // The stored "S" is read as Sell at this point, although for a dividend it means Special. The
    // filter looks at the record before any renaming.
    EXPECT_EQ(names({.sell = false}), QStringList{current.GetName()});
    EXPECT_TRUE(older.r_Desc().Exists(QStringLiteral("DivnRefNum")));

    // Listed: renamed in the store, its type read as a dividend type.
    EXPECT_EQ(names({}), (QStringList{current.GetName(), older.GetName()}));
    EXPECT_FALSE(older.r_Desc().Exists(QStringLiteral("DivnRefNum")));
    EXPECT_FALSE(older.r_Desc().Exists(QStringLiteral("TrdTyp")));
    // The cells are built from the renamed record: column 1 is "DCRNo" and column 4 the type,
    // where the old "S" now reads Special.
    const QStringList cells = Cells(FolioList_Divns(), older);
    EXPECT_EQ(cells.value(1), QStringLiteral("R-9"));
    EXPECT_EQ(cells.value(4), QStringLiteral("Special"));
    // From now on Sell no longer hides it; Open and Closed never hide payments.
    EXPECT_EQ(names({.sell = false, .open = false, .closed = false}).size(), 2);
}

namespace {

// A message target that keeps what is posted to it (the main window's stand-in).
class Host : public QWidget
{
public:
    // Takes the application's own messages and leaves the rest to QWidget, which still needs its
    // events for showing and resizing.
    bool event(QEvent* e) override
    {
        // The type is tested before the cast, because event() receives every kind of event and
        // only this one is a VantroMessageEvent.
        if (e->type() == VantroMessageEvent::Type()) {
            const auto* m = static_cast<VantroMessageEvent*>(e);
            if (m->message() == WM_APP_RIBBONCONTEXT)
                ribbon << QPair<int, int>(int(m->wParam()), int(m->lParam()));
            // Other application messages are also reported as handled, though only the ribbon ones
            // are recorded.
            return true;
        }
        return QWidget::event(e);
    }
    // The first number is the ribbon category, the second the count of open portfolio lists.
    QList<QPair<int, int>> ribbon;
};

// A portfolio store with two accounts, attached while the fixture lives.
class FolioListWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_mgr.reset(VantroMgr::Factory(m_dir.filePath(QStringLiteral("Book.Vdeskpfo")), VantroMgr::ModeCreate));
        ASSERT_TRUE(m_mgr);
        for (const char* name : {"One", "Two"}) {
            const DovraField account = m_mgr->GetRoot().DeclareItem(QString::fromLatin1(name));
            // Creates the account's folders, among them the "Transactions" and "Dividends"
            // selected below.
            FolioDeclareAccountSkeleton(account);
            m_accounts.push_back(account);
        }
        m_trans = m_accounts[0].SelectItem(QStringLiteral("Transactions"));
        m_divns = m_accounts[0].SelectItem(QStringLiteral("Dividends"));
        // N0 and N1 are buys and N2 is a sell, on three successive days. The tests rely on this
        // order when they address rows by number.
        for (int i = 0; i < 3; ++i) {
            SFolioContract c;
            c.code = QStringLiteral("ABC");
            c.contractNo = QStringLiteral("N%1").arg(i);
            c.tradeType = i == 2 ? u'S' : u'B';
            c.qty = 100;
            c.unitPrice = 2.5;
            c.date = 45292 + i;
            FolioInsertContract(m_trans, c);
        }
        SFolioPayment p;
        p.code = QStringLiteral("ABC");
        p.payDate = 45300;
        p.qty = 100;
        p.unitDivn = 0.25;
        FolioInsertPayment(m_divns, p);
        // The store is attached only after it has been filled. From here on, paths that name it
        // can be opened.
        WS_InsertDStore(m_mgr.get());
        m_config = DovraField(QStringLiteral("Config"));
    }
    // Must happen while the manager is still alive, since the attached stores are known by their
    // pointers.
    void TearDown() override { WS_RemoveDStore(m_mgr.get()); }

    QString PathOf(const DovraField& item) const
    {
        return DocOpenPath(WPARAM(reinterpret_cast<quintptr>(m_mgr.get())), LPARAM(item.GetQelpos()));
    }
    CWSFolioListView* OpenTrans(const DovraField& item)
    {
        // As with the other opener, the caller owns the view. The two differ in the list kind and
        // share the view type, so one cast serves both.
        return static_cast<CWSFolioListView*>(ListViews_OpenFolioTrans(PathOf(item), m_config));
    }
    CWSFolioListView* OpenDivns(const DovraField& item)
    {
        return static_cast<CWSFolioListView*>(ListViews_OpenFolioDivns(PathOf(item), m_config));
    }

    // The order of these members keeps the fields shorter-lived than the manager, and the manager
    // shorter-lived than its directory.
    QTemporaryDir m_dir;
    std::unique_ptr<VantroMgr> m_mgr;
    std::vector<DovraField> m_accounts;
    DovraField m_trans, m_divns, m_config;
};

} // namespace

TEST_F(FolioListWindows, ListsTheFolderAndTogglesItsFilters)
{
    std::unique_ptr<CWSFolioListView> view(OpenTrans(m_trans));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Kind(), VantroTemplate::FolioTrans);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Transactions"));
    // The model is fetched once and read again after each toggle, so a refill must keep the same
    // model object.
    const QAbstractItemModel* model = view->List()->model();
    ASSERT_EQ(model->columnCount(), 11);
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Unit Price"));
    EXPECT_EQ(view->List()->horizontalHeader()->sectionSize(10), 300);
    // Trade value computed at insertion (100 x 2.5), shown from the stored double.
    EXPECT_EQ(model->index(0, 5).data().toString(), QStringLiteral("250.00"));
    EXPECT_EQ(model->index(2, 3).data().toString(), QStringLiteral("Sell"));

    bool enabled = false, checked = false;
    ASSERT_TRUE(view->OnUpdateCommand(FolioListCmd::FilterBuy, enabled, checked));
    EXPECT_TRUE(enabled && checked);
    // A command toggles its switch. With Buy off, only the sell N2 is left of the three contracts.
    ASSERT_TRUE(view->OnCommand(FolioListCmd::FilterBuy));
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 8).data().toString(), QStringLiteral("N2"));
    view->OnUpdateCommand(FolioListCmd::FilterBuy, enabled, checked);
    EXPECT_FALSE(checked);
    // Each toggle rebuilds from the store: a contract added meanwhile appears.
    SFolioContract added;
    added.code = QStringLiteral("XYZ");
    added.contractNo = QStringLiteral("N9");
    added.tradeType = u'S';
    added.qty = 5;
    FolioInsertContract(m_trans, added);
    // Closed goes off while Buy is still off. No contract is booked, so this hides nothing: N2
    // stays, and the new N9 makes two rows.
    ASSERT_TRUE(view->OnCommand(FolioListCmd::FilterClosed));
    EXPECT_EQ(model->rowCount(), 2);
    // The second Buy command turns the switch on again. N0 and N1 return beside N2 and N9, which
    // makes four.
    ASSERT_TRUE(view->OnCommand(FolioListCmd::FilterBuy));
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_FALSE(view->OnCommand(DataSetListCmd::Import)) << "the import is not offered";
}

TEST_F(FolioListWindows, RefusesPathsThatNameNoAttachedItem)
{
    try {
        ListViews_OpenFolioTrans(QStringLiteral("12345:%1").arg(m_trans.GetQelpos()), m_config);
        ADD_FAILURE() << "a store that is not attached opened a list";
    } catch (const Qelpevent& e) {
        // The module name tells which opener refused the path, so the error is checked for its
        // origin as well as its type.
        EXPECT_EQ(e.GetModule(), QStringLiteral("CWSFolioDoc::OnOpenDocument"));
    }
    // The added zeros leave a valid number, so the path still parses. It fails only because no
    // item has that position.
    EXPECT_THROW(ListViews_OpenFolioDivns(PathOf(m_divns) + QStringLiteral("0000"), m_config), Qelpevent);
}

TEST_F(FolioListWindows, ColumnLayoutIsKeptPerClass)
{
    {
        // Both lists are open together and the same column number gets different widths, 91 and
        // 33. A layout shared between the classes would lose one of them.
        std::unique_ptr<CWSFolioListView> trades(OpenTrans(m_trans));
        trades->List()->horizontalHeader()->resizeSection(1, 91);
        std::unique_ptr<CWSFolioListView> divns(OpenDivns(m_divns));
        divns->List()->horizontalHeader()->resizeSection(1, 33);
    }
    EXPECT_TRUE(m_config.SelectObject(QStringLiteral("Classes\\CWSFolioTransView\\Headers")));
    EXPECT_TRUE(m_config.SelectObject(QStringLiteral("Classes\\CWSFolioDivnsView\\Headers")));
    // Another account's list of the same class takes the layout too.
    std::unique_ptr<CWSFolioListView> trades(OpenTrans(m_accounts[1].SelectItem(QStringLiteral("Transactions"))));
    // This is the other account's folder, which had no list open before. The width can only have
    // come from the layout stored for the class.
    EXPECT_EQ(trades->List()->horizontalHeader()->sectionSize(1), 91);
    // Columns that were not resized keep the widths of their list kind.
    EXPECT_EQ(trades->List()->horizontalHeader()->sectionSize(0), 70);
    std::unique_ptr<CWSFolioListView> divns(OpenDivns(m_divns));
    EXPECT_EQ(divns->List()->horizontalHeader()->sectionSize(1), 33);
    EXPECT_EQ(divns->List()->horizontalHeader()->sectionSize(2), 80);
}

TEST_F(FolioListWindows, DeletedFolderClosesItsOwnListOnly)
{
    QMdiArea area;
    const DovraField otherTrans = m_accounts[1].SelectItem(QStringLiteral("Transactions"));
    // The three lists cover the cases that matter: the folder to be deleted, another folder of the
    // same account, and the same kind of folder in another account.
    for (CWSFolioListView* view : {OpenTrans(m_trans), OpenDivns(m_divns), OpenTrans(otherTrans)}) {
        QMdiSubWindow* sub = area.addSubWindow(view);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
    }
    auto shown = [&] {
        QStringList titles;
        // Names the account that owns each listed folder, because two of the windows would
        // otherwise share the title "Transactions".
        for (QMdiSubWindow* sub : area.subWindowList())
            titles << static_cast<CWSFolioListView*>(sub->widget())->Item().GetParent().GetName();
        return titles;
    };
    // A contract's deletion inside the folder closes nothing.
    const DovraField contract = FolioFindContract(m_trans, QStringLiteral("N1"));
    // The contract lies inside a listed folder but is not the folder itself, so the view must
    // compare the deleted item with its own and ignore this one.
    m_mgr->TriggerDELETE(contract);
    contract.Drop();
    VantroTest::PumpSettled();
    EXPECT_EQ(area.subWindowList().size(), 3);
    m_mgr->TriggerDELETE(m_trans);
    m_trans.Drop();
    VantroTest::PumpSettled();
    // What remains is the dividends list of account One and the transactions list of account Two.
    EXPECT_EQ(shown(), (QStringList{"One", "Two"}));
    // The count is shared by both list classes and goes down when a view is destroyed, not only
    // when its window is hidden.
    EXPECT_EQ(CWSFolioListView::OpenViewCount(), 2);
}

TEST_F(FolioListWindows, FiltersReachTheLastActivatedListAndTheCategoryCountsBothClasses)
{
    Host host;
    // The host owns the area through Qt's parent relation, and the area owns the sub-windows.
    // Messages posted by the lists to their main window arrive at the host.
    auto* area = new QMdiArea(&host);
    host.resize(800, 600);
    host.show();
    CWSFolioListView* trades = OpenTrans(m_trans);
    CWSFolioListView* divns = OpenDivns(m_divns);
    QMdiSubWindow* tradesSub = area->addSubWindow(trades);
    QMdiSubWindow* divnsSub = area->addSubWindow(divns);
    for (QMdiSubWindow* sub : {tradesSub, divnsSub}) {
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
    }
    // Trades is activated first and dividends second, with the events delivered in between, so the
    // last activated list is certain.
    area->setActiveSubWindow(tradesSub);
    QCoreApplication::sendPostedEvents();
    area->setActiveSubWindow(divnsSub);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(CWSFolioListView::LastActivated(), divns);
    // The frame offers a command to the trades list first: it passes it on.
    bool enabled = false, checked = false;
    // False means that the command was not taken and should be offered elsewhere. The trades list
    // must refuse although it knows the command, because the dividends list was activated later.
    EXPECT_FALSE(trades->OnCommand(FolioListCmd::FilterSell));
    EXPECT_FALSE(trades->OnUpdateCommand(FolioListCmd::FilterSell, enabled, checked));
    EXPECT_TRUE(divns->OnCommand(FolioListCmd::FilterSell));
    // The refused command must leave no trace here: only the dividends list has its Sell switch
    // off.
    EXPECT_TRUE(trades->Filter().sell);
    EXPECT_FALSE(divns->Filter().sell);
    ASSERT_FALSE(host.ribbon.isEmpty());
    // The message carries the total over both classes, one trades list and one dividends list.
    EXPECT_EQ(host.ribbon.last(), (QPair<int, int>(ID_CONTEXT_VIEW_Portfolio, 2)));

    // Closing the trades list leaves the category for the dividends list.
    tradesSub->close();
    // Closing only schedules the deletion. Outside the event loop a plain sendPostedEvents call
    // does not carry it out, so this event type is asked for by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    VantroTest::PumpSettled();
    EXPECT_EQ(CWSFolioListView::OpenViewCount(), 1);
    // The category gets a new count after each closing. The remaining 1 is the dividends list,
    // which still takes commands.
    EXPECT_EQ(host.ribbon.last().second, 1);
    // The second Sell command on this list turns its switch on again. What counts here is that the
    // command is still accepted after the other list has gone.
    EXPECT_TRUE(divns->OnCommand(FolioListCmd::FilterSell));
    divnsSub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    VantroTest::PumpSettled();
    EXPECT_EQ(host.ribbon.last(), (QPair<int, int>(ID_CONTEXT_VIEW_Portfolio, 0)));
    // The last view has been destroyed, so the remembered pointer must be cleared, or a later
    // command would go to a deleted object.
    EXPECT_EQ(CWSFolioListView::LastActivated(), nullptr);
}
