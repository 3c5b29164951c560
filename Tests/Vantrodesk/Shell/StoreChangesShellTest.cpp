// A store's changes reach what shows them, in the running program: the list windows
// open on a portfolio's or modelling book's transactions and on a product store's data
// set, and the chart's trade and modelled-trade markups, follow a broker import, a
// removal and a price import at once, without being closed, reopened or loaded again.
// Everything is done as a user does it: the panes' and the chart's context menus, the
// ribbon's Attach, the dialogs answered on their controls.
#include "CVantroOHLCvView.h"
#include "CVantroTreeCtrl.h"
#include "CWSFolioView.h"
#include "CWSModelView.h"
#include "DataSetList.h"
#include "DovrauiCommands.h"
#include "FolioListViews.h"
#include "FolioRecords.h"
#include "ImportDialogs.h"
#include "VantroformsListEditor.h"
#include "ShellFixture.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSPaneFrame.h"
#include "ZQStoreView.h"
#include "ZQStoreViewMenus.h"

#include "Annotations/Markups/GraphMarkupEvents.h"
#include "Annotations/Markups/GraphMarkupPositions.h"
#include "Controls/ChartOHLCCtrl.h"
#include "ObjectModel/GraphForm.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTreeWidgetItemIterator>
#include <functional>

using namespace ShellTest;

namespace StoreChangesShellTest {

constexpr double k15Mar2017 = 42809;   // day number of 15 March 2017

// What tells a portfolio from a modelling book here.
struct BookKind {
    const char* name;
    const char* file;        // created in the test folder
    const char* marker;      // the store root's kind marker
    int attachCommand;       // the ribbon's Attach
    const char* paneKind;    // the frame's list of such panes
    int viewTrans;           // the Transactions popup's "View Transactions"
    int removeContract;      // the contract popup's "Remove..."
    int loadCommand;         // the chart menu's load of the kind's markup
    const char* markupName;  // trades are named after the account, models after the set
};

const BookKind kPortfolio{
    .name = "portfolio", .file = "Book.Vdeskpfo", .marker = "$WSFolio", .attachCommand = ID_FILE_OPEN_PORTFOLIO,
    .paneKind = "WSFolio", .viewTrans = WSFolioCmd::ViewTrans, .removeContract = WSFolioCmd::ContractRemove,
    .loadCommand = ID_TradePositionsLoad, .markupName = "Acc"};
const BookKind kModelling{
    .name = "modelling book", .file = "Model.Vdeskpmo", .marker = "$WSModel", .attachCommand = ID_FILE_OPEN_WSMODEL,
    .paneKind = "WSModel", .viewTrans = WSModelCmd::ViewTrans, .removeContract = WSModelCmd::ContractRemove,
    .loadCommand = ID_ModelPositionsLoad, .markupName = "Transactions"};

class StoreChanges : public ShellFixture
{
protected:
    // The shipped sample workspace with its full product store (DNJ: 2002-2026),
    // its price chart "DNJ 2" opened from the Workspace Explorer as a double-click does.
    CVantroOHLCvView* OpenSampleChart()
    {
        const QString ws = Path("Sample.Vdeskws");
        CopyFullSample(ws);
        Start({ws});
        CVantroTreeCtrl* explorer = app->MainFrame()->WorkspaceWnd()->Tree();
        const QList<QTreeWidgetItem*> found =
            explorer->findItems(QStringLiteral("DNJ 2"), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1);
        if (found.size() != 1)
            return nullptr;
        emit explorer->itemDoubleClicked(found.front(), 0);
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return PriceWindow() != nullptr; }, 20000));
        CVantroOHLCvView* view = PriceWindow();
        if (view) {
            view->resize(1200, 800);
            view->grab();
        }
        return view;
    }

    // A book of one account "Acc" whose transactions hold the contracts K1 and K2
    // of `code`, attached through the ribbon's Attach; its pane.
    WSFolioPane* AttachBook(const BookKind& kind, const QString& code)
    {
        const QString path = Path(QString::fromLatin1(kind.file));
        {
            std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeCreate));
            EXPECT_TRUE(mgr);
            if (!mgr)
                return nullptr;
            const DovraField root = mgr->GetRoot();
            root.r_Attr().DeclareItem(QString::fromLatin1(kind.marker));
            const DovraField account = root.r_Desc().PushBack(QStringLiteral("Acc"), DovraData(0));
            FolioDeclareAccountSkeleton(account);
            for (int i = 1; i <= 2; ++i) {
                SFolioContract c;
                c.contractNo = QStringLiteral("K%1").arg(i);
                c.code = code;
                c.qty = 100 * i;
                c.unitPrice = 10;
                c.totalValue = 1000 * i;
                c.date = k15Mar2017 - 10 * i;
                EXPECT_TRUE(FolioInsertContract(account[QStringLiteral("Transactions")], c));
            }
            EXPECT_TRUE(mgr->Save());
        }
        prompt.AnswerFile(path);
        QAction* attach = app->MainFrame()->Action(kind.attachCommand);
        EXPECT_TRUE(attach && attach->isEnabled());
        if (!attach)
            return nullptr;
        attach->trigger();
        Pump();
        for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(QString::fromLatin1(kind.paneKind)))
            if (auto* pane = qobject_cast<WSFolioPane*>(p); pane && pane->GetVantroMgr())
                return pane;
        return nullptr;
    }

    // The node at a path below a pane's store root ("Acc/Transactions").
    static DovraField Node(CWSExplorerView* pane, const QString& path)
    {
        DovraField n = pane->GetVantroMgr()->GetRoot();
        for (const QString& part : path.split(u'/'))
            n = n[part];
        return n;
    }
    static QTreeWidgetItem* ItemOf(CWSExplorerView* pane, const DovraField& node)
    {
        pane->TreeCtrl()->expandAll();
        return node ? pane->TreeCtrl()->FindItem(node.GetQelpos()) : nullptr;
    }

    // Right-clicks the price chart's plot and chooses the entry `id`.
    bool ChooseInChart(CVantroOHLCvView* view, int id)
    {
        auto* chart = dynamic_cast<ChartOHLCCtrl*>(view->PriceChart());
        if (!chart)
            return false;
        const QPoint inside = chart->GetGraphForm()->GetClientRectGraph().ToQRect().center();
        QMenu* popup = chart->OnContextMenu(chart->mapToGlobal(inside));
        QAction* entry = popup ? VantroMenu_FindCommand(popup, UINT(id)) : nullptr;
        if (!entry || !entry->isEnabled())
            return false;
        entry->trigger();
        Pump();
        return true;
    }

    // The item picker's answer: the store of that root name, then the item, OK.
    static VantroScriptedPrompt::DialogFill Pick(const QString& store, const DovraField& item)
    {
        return [store, item](QDialog& d) {
            auto* list = d.findChild<QListWidget*>(QStringLiteral("2035"));
            ASSERT_NE(list, nullptr);
            const QList<QListWidgetItem*> found = list->findItems(store, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << store.toStdString();
            list->setCurrentItem(found.first());
            ASSERT_TRUE(d.findChild<CVantroTreeCtrl*>(QStringLiteral("2001"))->SelectQelpos(item.GetQelpos()));
            d.findChild<QPushButton*>(QString::number(IDOK))->click();
        };
    }

    // The keys of the chart's position markup of that name, in list order, once the
    // pane's publications have arrived (empty when there is no such markup).
    QStringList MarkupKeys(CVantroOHLCvView* view, const QString& name)
    {
        Pump();
        auto* m = dynamic_cast<GraphMarkupPositions*>(view->PriceChart()->GetGraphForm()->SelectMarkup(name));
        QStringList keys;
        for (int i = 0; m && i < m->GetCount(); ++i)
            keys << m->Items().At(i).tag;
        return keys;
    }

    // The open portfolio list windows of the trades kind.
    QList<CWSFolioListView*> TradeLists() const
    {
        QList<CWSFolioListView*> lists;
        for (CVantroView* view : app->MainFrame()->Views())
            if (view->Kind() == VantroTemplate::FolioTrans)
                lists << static_cast<CWSFolioListView*>(view->Widget());
        return lists;
    }
    // The contract numbers a trades list shows, row by row.
    static QStringList Rows(CWSFolioListView* list)
    {
        QStringList rows;
        for (int r = 0; r < list->Model()->rowCount(); ++r)
            rows << list->Model()->Record(r).GetName();
        return rows;
    }
};

// What `now` gives once it gives `want`, or after 20 s: what the program posted runs
// meanwhile (a loaded machine may take its time).
template <typename T>
T Awaited(const T& want, const std::function<T()>& now)
{
    VantroTest::PumpUntil([&] { return now() == want; }, 20000);
    return now();
}

// The broker file of the bulk additions: a buy and a sell of the chart's stock.
QString WriteBrokerFile(const QString& path, const QString& code)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("%1,\"%1 Holdings Ltd\",15/03/2017,Buy,600,2.50,1500.00,19.95,1.99,C1,1521.94\n"
                           "%1,%1,17/03/2017,Sell,100,2.60,260.00,19.95,1.99,C3,238.06\n")
                .arg(code)
                .toLatin1());
    return path;
}

TEST_F(StoreChanges, BulkAdditionsShowInTheOpenTransactionsListAndOnTheChartAtOnce)
{
    CVantroOHLCvView* view = OpenSampleChart();
    ASSERT_NE(view, nullptr);
    const QString code = view->StockCode();
    ASSERT_FALSE(code.isEmpty());
    auto* pane = qobject_cast<CWSFolioView*>(AttachBook(kPortfolio, code));
    ASSERT_NE(pane, nullptr);
    const DovraField trans = Node(pane, QStringLiteral("Acc/Transactions"));
    ASSERT_TRUE(trans);

    // "Load Trades..." on the chart, the account's transactions picked.
    prompt.AnswerDialog(Pick(QStringLiteral("Book"), trans));
    ASSERT_TRUE(ChooseInChart(view, kPortfolio.loadCommand));
    const QStringList two{"K1", "K2"};
    EXPECT_EQ(Awaited<QStringList>(two, [&] { return MarkupKeys(view, QStringLiteral("Acc")); }), two);

    // "View Transactions" on the folder.
    ASSERT_TRUE(ChooseInPane(pane, ItemOf(pane, trans), kPortfolio.viewTrans));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return TradeLists().size() == 1; }, 20000));
    CWSFolioListView* list = TradeLists().front();
    EXPECT_EQ(Rows(list), (QStringList{"K1", "K2"}));

    // "Bulk Additions..." with a broker file of two new contracts.
    const QString file = WriteBrokerFile(Path("broker.csv"), code);
    QString summary;
    prompt.AnswerDialog(ImportFile(file, QStringLiteral("Commsec - CSV"), &summary));
    ASSERT_TRUE(ChooseInPane(pane, ItemOf(pane, trans), WSFolioCmd::BulkTrans));
    EXPECT_TRUE(summary.contains(QStringLiteral("Saved: 2 new contract(s)"))) << summary.toStdString();

    // The list window shows them without being opened again, and so does the chart.
    ASSERT_EQ(TradeLists().size(), 1);
    EXPECT_EQ(TradeLists().front(), list);
    const QStringList all{"K1", "K2", "C1", "C3"};
    EXPECT_EQ(Awaited<QStringList>(all, [&] { return Rows(list); }), all);
    EXPECT_EQ(Awaited<QStringList>(all, [&] { return MarkupKeys(view, QStringLiteral("Acc")); }), all);
    // "View Transactions" again brings the same window forward, as it is.
    ASSERT_TRUE(ChooseInPane(pane, ItemOf(pane, trans), kPortfolio.viewTrans));
    EXPECT_EQ(TradeLists(), QList<CWSFolioListView*>{list});
    EXPECT_EQ(Rows(list).size(), 4);
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
}

// A contract removed through its pane's menu leaves the open transactions list and
// the chart's markup of the book at once: the portfolio's trades and the modelling
// book's modelled trades alike.
TEST_F(StoreChanges, ARemovedContractLeavesTheOpenListAndTheChartsMarkup)
{
    CVantroOHLCvView* view = OpenSampleChart();
    ASSERT_NE(view, nullptr);
    const QString code = view->StockCode();
    for (const BookKind* kind : {&kPortfolio, &kModelling}) {
        SCOPED_TRACE(kind->name);
        WSFolioPane* pane = AttachBook(*kind, code);
        ASSERT_NE(pane, nullptr);
        const DovraField trans = Node(pane, QStringLiteral("Acc/Transactions"));
        const QString markup = QString::fromLatin1(kind->markupName);
        prompt.AnswerDialog(Pick(pane->GetVantroMgr()->GetRootname(), trans));
        ASSERT_TRUE(ChooseInChart(view, kind->loadCommand));
        const QStringList two{"K1", "K2"};
        EXPECT_EQ(Awaited<QStringList>(two, [&] { return MarkupKeys(view, markup); }), two);
        ASSERT_TRUE(ChooseInPane(pane, ItemOf(pane, trans), kind->viewTrans));
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return TradeLists().size() == 1; }, 20000));
        CWSFolioListView* list = TradeLists().front();
        EXPECT_EQ(Rows(list), (QStringList{"K1", "K2"}));

        // "Remove..." on K1, the question answered Yes.
        const DovraField k1 = trans.SelectObject(QStringLiteral("Y2017\\K1"));
        ASSERT_TRUE(FolioIsContract(k1));
        prompt.AnswerMessage(IDYES);
        ASSERT_TRUE(ChooseInPane(pane, ItemOf(pane, k1), kind->removeContract));
        EXPECT_FALSE(trans.SelectObject(QStringLiteral("Y2017\\K1")));
        const QStringList left{"K2"};
        EXPECT_EQ(Awaited<QStringList>(left, [&] { return Rows(list); }), left);
        EXPECT_EQ(Awaited<QStringList>(left, [&] { return MarkupKeys(view, markup); }), left);

        app->MainFrame()->CloseAllDocuments(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Pump();
        // The chart is opened again for the next kind.
        if (kind == &kPortfolio) {
            CVantroTreeCtrl* explorer = app->MainFrame()->WorkspaceWnd()->Tree();
            emit explorer->itemDoubleClicked(
                explorer->findItems(QStringLiteral("DNJ 2"), Qt::MatchExactly | Qt::MatchRecursive).front(), 0);
            ASSERT_TRUE(VantroTest::PumpUntil([&] { return PriceWindow() != nullptr; }, 20000));
            view = PriceWindow();
            view->resize(1200, 800);
            view->grab();
        }
    }
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
}

// The bars of a price import reach the data set's open list window: the product
// store's "OHLCvs Period Update..." of thirty bars of 1896 into DNJ.
TEST_F(StoreChanges, APriceImportShowsInTheDataSetsOpenList)
{
    ASSERT_NE(OpenSampleChart(), nullptr);
    ZQStoreView* pane = ProductStorePane();
    ASSERT_NE(pane, nullptr);
    QTreeWidgetItem* dnj = ProductStoreItem(pane, ZQStoreMenu::OHLCvs, QStringLiteral("DNJ"));
    ASSERT_NE(dnj, nullptr);

    // "View..." on DNJ opens its list.
    ASSERT_TRUE(ChooseInPane(pane, dnj, ZQStoreCmd::ViewOHLCvs));
    ASSERT_TRUE(VantroTest::PumpUntil([&] {
        for (CVantroView* v : app->MainFrame()->Views())
            if (v->Kind() == VantroTemplate::DataSetList)
                return true;
        return false;
    }, 20000));
    CZAZezozListView* list = nullptr;
    for (CVantroView* v : app->MainFrame()->Views())
        if (v->Kind() == VantroTemplate::DataSetList)
            list = static_cast<CZAZezozListView*>(v->Widget());
    ASSERT_NE(list, nullptr);
    const int before = list->Model()->rowCount();
    ASSERT_GT(before, 0);
    auto years = [&] {
        QSet<QString> out;
        for (int r = 0; r < list->Model()->rowCount(); ++r)
            out << list->Model()->index(r, 0).data().toString().trimmed();
        return out;
    };
    EXPECT_FALSE(years().contains(QStringLiteral("1896")));

    // Thirty weekdays of 1896, "code,yyyymmdd,open,high,low,close,volume".
    QByteArray text;
    const QDate first(1896, 1, 2);
    int written = 0;
    for (QDate d = first; written < 30; d = d.addDays(1)) {
        if (d.dayOfWeek() > 5)
            continue;
        text += QStringLiteral("DNJ,%1,41,44,40,43,1000\n").arg(d.toString(QStringLiteral("yyyyMMdd"))).toLatin1();
        ++written;
    }
    ASSERT_TRUE(ImportInPane(pane, dnj, ZQStoreCmd::PeriodUpdate, QStringLiteral("dnj1896.txt"), text));
    EXPECT_EQ(Awaited<int>(before + 30, [&] { return list->Model()->rowCount(); }), before + 30);
    EXPECT_TRUE(years().contains(QStringLiteral("1896")));
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
}

// The product store's "Edit Events..." reaches the chart's events markup of that set:
// the sample's one election deleted in the editor leaves the chart.
TEST_F(StoreChanges, EditedEventsReachTheChartsEventMarkup)
{
    CVantroOHLCvView* view = OpenSampleChart();
    ASSERT_NE(view, nullptr);
    ZQStoreView* pane = ProductStorePane();
    ASSERT_NE(pane, nullptr);
    QTreeWidgetItem* item = ProductStoreItem(pane, ZQStoreMenu::EventSets, QStringLiteral("Elections"));
    ASSERT_NE(item, nullptr);
    const DovraField set = pane->StoreNode(item);

    // "Load Events..." on the chart, the set picked.
    prompt.AnswerDialog(Pick(pane->GetVantroMgr()->GetRootname(), set));
    ASSERT_TRUE(ChooseInChart(view, ID_EventSeriesLoad));
    auto events = [&] {
        Pump();
        QStringList tags;
        auto* m = dynamic_cast<GraphMarkupEvents*>(view->PriceChart()->GetGraphForm()->SelectMarkup(QStringLiteral("Elections")));
        for (int i = 0; m && i < m->Items().Count(); ++i)
            tags << m->Items().At(i).tag;
        return tags;
    };
    const QStringList one{"General election"};
    EXPECT_EQ(Awaited<QStringList>(one, events), one);

    // "Edit Events...": the election deleted (Delete, then the action button), OK.
    prompt.AnswerDialog([](QDialog& d) {
        auto* editor = dynamic_cast<VantroformsListEditor*>(&d);
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->RowCount(), 1);
        editor->SelectRow(0);
        editor->RunCommand(ListCommand::Delete);
        editor->Control<QPushButton>(2020)->click();
        ASSERT_EQ(editor->RowCount(), 0);
        d.findChild<QPushButton*>(QString::number(IDOK))->click();
    });
    ASSERT_TRUE(ChooseInPane(pane, item, ZQStoreCmd::EditEvents));
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(Awaited<QStringList>({}, events), QStringList{});
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
}

// A data set's list window closes when a folder above the data set is removed:
// the personal store's "Mining" above BHP and the product store's market above
// one of its data sets, each through its pane's "Remove", the question answered Yes.
TEST_F(StoreChanges, RemovingAFolderAboveAnOpenListClosesIt)
{
    const QString ws = Path("Sample.Vdeskws");
    WriteSample(ws);
    Start({ws});
    auto product = [&] { return static_cast<CWSExplorerView*>(ProductStorePane()); };
    auto personal = [&]() -> CWSExplorerView* {
        for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(QStringLiteral("ZAZezoz")))
            if (p && p->GetVantroMgr())
                return p;
        return nullptr;
    };
    // BHP in Mining; the market's first price data set.
    auto bhp = [](CWSExplorerView*, QTreeWidgetItem* folder) -> QTreeWidgetItem* {
        for (int i = 0; i < folder->childCount(); ++i)
            if (folder->child(i)->text(0) == QStringLiteral("BHP"))
                return folder->child(i);
        return nullptr;
    };
    auto firstSet = [](CWSExplorerView* pane, QTreeWidgetItem* folder) -> QTreeWidgetItem* {
        for (int i = 0; i < folder->childCount(); ++i)
            if (static_cast<ZQStoreView*>(pane)->PopupFor(folder->child(i)) == ZQStoreMenu::OHLCvs)
                return folder->child(i);
        return nullptr;
    };
    const struct {
        const char* name;
        std::function<CWSExplorerView*()> pane;
        const char* folder;
        std::function<QTreeWidgetItem*(CWSExplorerView*, QTreeWidgetItem*)> set;
        int view, remove;
    } cases[] = {
        {"personal store", personal, "Mining", bhp, PStoreCmd::ViewDataSet, PStoreCmd::Remove},
        {"product store", product, "Kestrel Exchange", firstSet, ZQStoreCmd::ViewOHLCvs, ZQStoreCmd::Remove},
    };
    auto lists = [&] {
        int n = 0;
        for (CVantroView* v : app->MainFrame()->Views())
            n += v->Kind() == VantroTemplate::DataSetList;
        return n;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWSExplorerView* pane = c.pane();
        ASSERT_NE(pane, nullptr);
        pane->TreeCtrl()->expandAll();
        auto folder = [&]() -> QTreeWidgetItem* {
            const QList<QTreeWidgetItem*> found =
                pane->TreeCtrl()->findItems(QString::fromLatin1(c.folder), Qt::MatchExactly | Qt::MatchRecursive);
            return found.size() == 1 ? found.front() : nullptr;
        };
        ASSERT_NE(folder(), nullptr);
        QTreeWidgetItem* set = c.set(pane, folder());
        ASSERT_NE(set, nullptr);

        const int open = lists();   // a list the row before left open counts apart
        ASSERT_TRUE(ChooseInPane(pane, set, c.view));
        ASSERT_EQ(Awaited<int>(open + 1, lists), open + 1);
        prompt.AnswerMessage(IDYES);
        ASSERT_TRUE(ChooseInPane(pane, folder(), c.remove));
        EXPECT_EQ(Awaited<QTreeWidgetItem*>(nullptr, folder), nullptr);
        EXPECT_EQ(Awaited<int>(open, lists), open) << "the list stayed open on a removed data set";
    }
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
}

} // namespace StoreChangesShellTest
