// A trade of the portfolio and a modelled trade of the modelling book, each loaded on
// the sample's first price chart as a user does (the chart's "Trade Positions..." or
// "Model Positions..." and the store picker), made visible with the label's filters,
// then edited and deleted from the chart: a click selects the record, a right click on
// it offers "Edit..." and "Delete...", a double click opens its editor and the Delete
// key deletes it. What the pane opens and what its store keeps afterwards are checked.
// Records that arrive by other roads (a broker or exchange file imported into the
// portfolio, an event saved in its set's editor) are checked on the screen as they
// arrive, and so are dividend payments entered, edited and removed in the portfolio
// pane while the chart shows them.
#include "CVantroOHLCvView.h"
#include "CVantroTreeCtrl.h"
#include "CWSChartsView.h"
#include "CWSExplorerView.h"
#include "FolioListViews.h"
#include "DovrauiCommands.h"
#include "DovrauiDate.h"
#include "EventKeys.h"
#include "FolioChunkFile.h"
#include "FolioRecords.h"
#include "ShellFixture.h"
#include "TestSupport.h"
#include "VantroformsListEditor.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSPaneFrame.h"
#include "WSWorkspace.h"
#include "ZQStoreView.h"
#include "ZQStoreViewMenus.h"

#include "Annotations/Markups/GraphMarkupEvents.h"
#include "Annotations/Markups/GraphMarkupPositions.h"
#include "CQelpropertiesWnd.h"
#include "Controls/ChartCtrl.h"
#include "Controls/ChartOHLCCtrl.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

using namespace ShellTest;

namespace ChartRecordsTest {

// One kind of trade record a chart shows from a workspace store.
struct RecordKind
{
    const char* name;
    const char* storeFile;
    const char* marker;            // the store root's kind
    int attachCommand;             // the ribbon's Attach of that store kind
    const char* paneKey;           // the panes' workspace key
    unsigned loadCommand;          // the chart popup's load entry
    std::vector<unsigned> filters; // the label entries that show an open buy
    EPositionKind kind;
    const char* editor;            // the dialog class the pane opens on the record
    bool deleteAsks;               // the pane asks before it deletes
    bool chartFollowsDelete;       // the pane's publication after a delete empties the markup first
    const char* pageCaption;       // the caption of the record's page on the chart
    int editCommand;               // the pane's edit of the selected contract (0: not edited here)
    int removeCommand;             // the pane's removal of the selected contract
    unsigned viewTransCommand;     // the pane's "View Transactions"
};

const RecordKind kKinds[] = {
    {.name = "PortfolioTrade", .storeFile = "Book.Vdeskpfo", .marker = "$WSFolio",
     .attachCommand = ID_FILE_OPEN_PORTFOLIO, .paneKey = "WSFolio", .loadCommand = ID_TradePositionsLoad,
     .filters = {ID_TradesBuy, ID_TradesOpen}, .kind = EPositionKind::Trades, .editor = "CWSFolioContractDlg",
     .deleteAsks = true, .chartFollowsDelete = false, .pageCaption = "Portfolio Account Trade",
     .editCommand = WSFolioCmd::ContractEdit, .removeCommand = WSFolioCmd::ContractRemove,
     .viewTransCommand = WSFolioCmd::ViewTrans},
    {.name = "ModelledTrade", .storeFile = "Plans.Vdeskpmo", .marker = "$WSModel",
     .attachCommand = ID_FILE_OPEN_WSMODEL, .paneKey = "WSModel", .loadCommand = ID_ModelPositionsLoad,
     .filters = {ID_ModelTradesOpen}, .kind = EPositionKind::Models, .editor = "CWSModelTradeDlg",
     .deleteAsks = false, .chartFollowsDelete = true, .pageCaption = "Modelling Account Trade",
     .editCommand = 0, .removeCommand = WSModelCmd::ContractRemove,
     .viewTransCommand = WSModelCmd::ViewTrans},
};

void PrintTo(const RecordKind& k, std::ostream* os)
{
    *os << k.name;
}

const QString kContract = QStringLiteral("N1");


// The sample open with its first price chart, and the chart's popups as a right click
// shows them.
class ChartFixture : public ShellFixture
{
protected:
    bool OpenSampleChart()
    {
        const QString ws = Path("Desk.Vdeskws");
        WriteSample(ws);
        Start({ws});
        return OpenFirstChart();
    }
    bool OpenFirstChart()
    {
        DovraField node;
        for (VantroRecurs r(app->m_pWorkspaceMgr->GetRoot()); !r.IsEoRecurs() && !node; ++r) {
            if (r.r_item().r_Attr().Exists(WSKey::Charts))
                node = r.r_item();
            r.Push();
        }
        EXPECT_TRUE(node);
        CVantroTreeCtrl* explorer = app->MainFrame()->WorkspaceWnd()->Tree();
        QTreeWidgetItem* item = node ? explorer->FindItem(node.GetQelpos()) : nullptr;
        EXPECT_NE(item, nullptr);
        if (!item)
            return false;
        emit explorer->itemDoubleClicked(item, 0);
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return PriceWindow() != nullptr; }, 20000));
        view = PriceWindow();
        if (!view)
            return false;
        view->resize(1000, 700);
        view->grab();
        chart = view->PriceChart();
        form = chart ? chart->GetGraphForm() : nullptr;
        return form != nullptr;
    }

    // A book of one account "Acc" whose folder `folder` ("Transactions", "Dividends")
    // holds the record `c` (none without it), written to `file` and attached through the
    // ribbon's Attach of its kind; the attached store, null when it did not attach.
    VantroMgr* AttachBook(const QString& file, const char* marker, int attachCommand, const char* paneKey,
                          const QString& folder, const std::optional<SFolioContract>& c)
    {
        {
            std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(file, VantroMgr::ModeCreate));
            EXPECT_TRUE(mgr);
            if (!mgr)
                return nullptr;
            const DovraField root = mgr->GetRoot();
            root.r_Attr().DeclareItem(QString::fromLatin1(marker));
            const DovraField account = root.r_Desc().PushBack(QStringLiteral("Acc"), DovraData(0));
            FolioDeclareAccountSkeleton(account);
            if (c)
                EXPECT_TRUE(FolioInsertContract(account[folder], *c));
            EXPECT_TRUE(mgr->Save());
        }
        prompt.AnswerFile(file);
        EXPECT_TRUE(app->MainFrame()->OnCommand(attachCommand));
        Pump();
        VantroMgr* attached = nullptr;
        for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(QString::fromLatin1(paneKey)))
            if (p && p->GetVantroMgr())
                attached = p->GetVantroMgr();
        EXPECT_NE(attached, nullptr);
        return attached;
    }
    // The chart's load entry `loadCommand` chosen on the plot, `folder` of `store`
    // picked; true once the markup holds the folder's one record.
    bool LoadMarkup(VantroMgr* store, const DovraField& folder, unsigned loadCommand)
    {
        prompt.AnswerDialog(PickItem(store, folder));
        const QRect plot = form->GetClientRectGraph().ToQRect();
        EXPECT_TRUE(Choose(plot.bottomRight() - QPoint(4, 4), loadCommand));
        const auto loaded = [&] {
            for (int pos = form->EnumMarkups(); pos;)
                if (auto* m = dynamic_cast<GraphMarkupPositions*>(form->GetNextMarkup(pos)); m && m->GetCount() == 1)
                    return true;
            return false;
        };
        EXPECT_TRUE(VantroTest::PumpUntil(loaded, 10000));
        return loaded();
    }
    // The chart's position markup of that kind; null when there is none.
    GraphMarkupPositions* PositionsMarkup(EPositionKind kind) const
    {
        for (int pos = form->EnumMarkups(); pos;)
            if (auto* m = dynamic_cast<GraphMarkupPositions*>(form->GetNextMarkup(pos)); m && m->Desc().kind == kind)
                return m;
        return nullptr;
    }
    // The chart's window alone in the frame's window area, in full view on the screen.
    bool ShowChartWhole()
    {
        QWidget* frame = view;
        while (frame && !qobject_cast<QMdiSubWindow*>(frame))
            frame = frame->parentWidget();
        if (!frame)
            return false;
        app->MainFrame()->resize(1400, 1100);
        QCoreApplication::processEvents();
        const QWidget* area = app->MainFrame()->MdiArea()->viewport();
        static_cast<QMdiSubWindow*>(frame)->showNormal();
        frame->setGeometry(0, 0, area->width(), area->height());
        QCoreApplication::processEvents();
        return chart->visibleRegion() == QRegion(chart->rect());
    }
    // The popup a right click at `at` shows, and its entry `id` chosen when enabled.
    bool Choose(const QPoint& at, unsigned id) { return ChooseOffered(RightClick(at), int(id)); }
    // The entry `id` of the popup at `at` checked, chosen when it is not.
    bool TurnOn(const QPoint& at, unsigned id)
    {
        QMenu* popup = RightClick(at);
        QAction* entry = popup ? VantroMenu_FindCommand(popup, id) : nullptr;
        if (!entry || !entry->isEnabled())
            return false;
        if (!entry->isChecked())
            entry->trigger();
        // The entry's state as the popup opened again shows it.
        return VantroTest::PumpUntil(
            [&] {
                popup = RightClick(at);
                entry = popup ? VantroMenu_FindCommand(popup, id) : nullptr;
                return entry && entry->isChecked();
            },
            VantroTest::kSoonMs);
    }
    QMenu* RightClick(const QPoint& at)
    {
        auto* price = dynamic_cast<ChartOHLCCtrl*>(chart);
        return price ? price->OnContextMenu(chart->mapToGlobal(at)) : nullptr;
    }
    // The texts of a popup's entries and whether each is enabled ("Edit...:on").
    static QStringList Entries(QMenu* popup)
    {
        QStringList texts;
        for (QAction* a : popup ? popup->actions() : QList<QAction*>())
            if (!a->isSeparator())
                texts << a->text() + (a->isEnabled() ? QStringLiteral(":on") : QStringLiteral(":off"));
        return texts;
    }
    // Runs the entry and waits until the dialog the prompt was given has been answered.
    bool RunToDialog(QAction* entry)
    {
        if (!entry)
            return false;
        entry->trigger();
        return VantroTest::PumpUntil([&] { return prompt.PendingAnswers() == 0; }, 10000);
    }

    CVantroOHLCvView* view = nullptr;
    ChartCtrl* chart = nullptr;
    GraphForm* form = nullptr;
};

class ChartRecords : public ChartFixture, public ::testing::WithParamInterface<RecordKind>
{
protected:
    // The sample open with its first price chart, a store of the row's kind attached
    // holding one buy "N1" of 200 units of the chart's stock four weeks before its last
    // bar, at the middle of the price axis, and the record loaded on the chart and
    // shown. Returns the record's point in the chart.
    QPoint LoadRecord()
    {
        const RecordKind& k = GetParam();
        if (!OpenSampleChart())
            return {};
        const double date = view->Model().LastDate(5) - 28;
        GraphAxis* price = form->SelectAxis(QStringLiteral("Price"));
        EXPECT_NE(price, nullptr);
        if (!price)
            return {};
        const double unitPrice = (price->GetViewLimitMin() + price->GetViewLimitMax()) / 2;

        // The store, attached as a user does, and its account's transactions loaded.
        store = AttachBook(Path(QString::fromLatin1(k.storeFile)), k.marker, k.attachCommand, k.paneKey,
                           QStringLiteral("Transactions"), BuyOf200(kContract, view->StockCode(), date, unitPrice));
        if (!store || !LoadMarkup(store, Transactions(), k.loadCommand))
            return {};

        // Its label's filters, each turned on from the label's popup where it is not.
        GraphLabel* label = nullptr;
        for (GraphLabel* l : form->Labels())
            if (l->GetOwnerMarkup() == Markup())
                label = l;
        EXPECT_NE(label, nullptr);
        if (!label)
            return {};
        view->grab();
        for (unsigned filter : k.filters)
            EXPECT_TRUE(TurnOn(label->GetObjectRect().ToQRect().center(), filter)) << filter;
        view->grab();
        const SPositionItem* record = Record();
        EXPECT_TRUE(record && record->drawn);
        return record && record->drawn ? record->hit.center() : QPoint();
    }

    GraphMarkupPositions* Markup() const { return PositionsMarkup(GetParam().kind); }
    const SPositionItem* Record() const
    {
        GraphMarkupPositions* m = Markup();
        return m ? m->Items().Find(kContract) : nullptr;
    }
    DovraField Transactions() const { return store->GetRoot()[QStringLiteral("Acc")][QStringLiteral("Transactions")]; }
    // The pane of the attached store.
    CWSExplorerView* StorePane() const
    {
        for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(QString::fromLatin1(GetParam().paneKey)))
            if (p && p->GetVantroMgr() == store)
                return p;
        return nullptr;
    }
    // The property pane's value in the row of that title ("" when there is none).
    static QString PageValue(const char* title)
    {
        CQelpropertiesWnd* page = CQelpropertiesWnd::GetDefaultWnd();
        CMFCPropertyGridProperty* row = page ? page->FindRow(QString::fromLatin1(title)) : nullptr;
        return row ? row->GetValueText() : QString();
    }
    // The contract editor answered as a user does: a new quantity, Save, OK.
    static void EnterQuantity(QDialog& d, const QString& quantity)
    {
        auto* quantityEdit = d.findChild<QLineEdit*>(QStringLiteral("2062"));
        ASSERT_NE(quantityEdit, nullptr);
        quantityEdit->setText(quantity);
        d.findChild<QPushButton*>(QStringLiteral("2020"))->click();   // Save
        d.accept();                                                   // OK
    }
    // "%.2f" as the C library rounds, a loss as its magnitude in brackets: the page's money rule.
    static QString Money(double v)
    {
        char text[64];
        std::snprintf(text, sizeof text, v < 0 ? "(%.2f)" : "%.2f", v < 0 ? -v : v);
        return QString::fromLatin1(text);
    }
    // The account's transactions listed in their window, opened from the pane's
    // menu, tiled beside the chart; null when it did not open.
    QTableView* ListTransactions()
    {
        CWSExplorerView* pane = nullptr;
        for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(QString::fromLatin1(GetParam().paneKey)))
            if (p && p->GetVantroMgr() == store)
                pane = p;
        EXPECT_NE(pane, nullptr);
        if (!pane)
            return nullptr;
        CVantroTreeCtrl* tree = pane->TreeCtrl();
        tree->expandAll();
        QTreeWidgetItem* item = tree->FindItem(Transactions().GetQelpos());
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, at);
        QMenu* popup = pane->OnTreeContextMenu(at, tree->viewport()->mapToGlobal(at));
        QAction* entry = popup ? VantroMenu_FindCommand(popup, GetParam().viewTransCommand) : nullptr;
        EXPECT_TRUE(entry && entry->isEnabled());
        if (!entry)
            return nullptr;
        popup->close();
        entry->trigger();
        CWSFolioListView* list = nullptr;
        EXPECT_TRUE(VantroTest::PumpUntil([&] {
            for (CVantroView* v : app->MainFrame()->Views())
                if (v->Kind() == VantroTemplate::FolioTrans)
                    list = static_cast<CWSFolioListView*>(v->Widget());
            return list != nullptr;
        }, 10000));
        if (!list)
            return nullptr;
        // The chart above, the list below it, both in full view.
        EXPECT_TRUE(ShowAboveAndBelow(app->MainFrame(), view, list));
        Pump();
        view->grab();
        return list->List();
    }
    // The contract as the store keeps it (void once deleted).
    DovraField Contract() const { return FolioFindContract(store->GetRoot()[QStringLiteral("Acc")], kContract); }

    VantroMgr* store = nullptr;
};

TEST_P(ChartRecords, AClickSelectsTheRecordAndItsPopupEditsItInThePanesEditor)
{
    const QPoint at = LoadRecord();
    ASSERT_FALSE(at.isNull());
    CQelpropertiesWnd* page = CQelpropertiesWnd::GetDefaultWnd();
    ASSERT_NE(page, nullptr);

    // A click selects the record: the property pane shows its page.
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, at);
    Pump();
    ASSERT_EQ(Markup()->GetSelected(), Record());
    EXPECT_TRUE(page->IsPropList(Markup()->GetGUID()));
    EXPECT_EQ(page->GetComboTag(), QString::fromLatin1(GetParam().pageCaption));
    EXPECT_EQ(PageValue("Quantity"), QStringLiteral("200.00"));

    // Its popup: the record's entries, Edit and Delete offered, Copy and Paste not.
    QMenu* popup = RightClick(at);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Entries(popup), QStringList({"Edit...:on", "Copy:off", "Paste:off", "Delete...:on", "Properties...:on"}));

    // "Edit..." opens the pane's editor on the record.
    QString shown, id, quantity;
    prompt.AnswerDialog([&](QDialog& d) {
        shown = QString::fromLatin1(d.metaObject()->className());
        if (auto* e = d.findChild<QLineEdit*>(QStringLiteral("2110")))
            id = e->text();
        if (auto* e = d.findChild<QLineEdit*>(QStringLiteral("2062")))
            quantity = e->text();
        // The portfolio's contract editor saves a new quantity and closes; the other is left.
        if (GetParam().kind == EPositionKind::Trades)
            EnterQuantity(d, QStringLiteral("300"));
    });
    ASSERT_TRUE(RunToDialog(VantroMenu_FindCommand(popup, ID_ObjectEdit)));
    EXPECT_EQ(shown, QString::fromLatin1(GetParam().editor));
    EXPECT_EQ(quantity.toDouble(), 200.0) << qPrintable(quantity);
    if (GetParam().kind == EPositionKind::Trades) {
        EXPECT_EQ(id, kContract);
        // Saved in the store and published again to the chart.
        EXPECT_EQ(Contract()[QStringLiteral("Qty")].r_data().c_double(), 300.0);
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return Record() && Record()->qty == 300.0; }, 10000));
        // The record's page, still shown, follows: the new quantity and the statistics
        // worked out from it (profit = quantity x last close - total value).
        EXPECT_TRUE(page->IsPropList(Markup()->GetGUID()));
        EXPECT_EQ(PageValue("Quantity"), QStringLiteral("300.00"));
        const double total = Contract()[QStringLiteral("TotVal")].r_data().c_double();
        double lastClose = 0;
        for (GraphDSet* bar : form->SelectDSeries(QStringLiteral("Price"))->UnitItems(5))
            if (bar->valueY > -1e300)
                lastClose = bar->valueY;
        EXPECT_EQ(PageValue("Total Value"), Money(total));
        EXPECT_EQ(PageValue("Profit or (Loss)"), Money(300 * lastClose - total));
    } else {
        EXPECT_EQ(Contract()[QStringLiteral("Qty")].r_data().c_double(), 200.0);
    }

    // "Properties..." shows the record's page again.
    CQelpropertiesWnd::EmptyDefaultWnd();
    EXPECT_TRUE(Choose(at, ID_MarkupProperties));
    EXPECT_TRUE(page->IsPropList(Markup()->GetGUID()));
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

// Newer bars imported into the chart's data set (the product store's period update
// from its menu, a real file) reach the chart, and the record's page, still shown,
// works its statistics out from the new last bar.
TEST_P(ChartRecords, ARecordsPageFollowsNewerBarsOfItsDataSet)
{
    const QPoint at = LoadRecord();
    ASSERT_FALSE(at.isNull());
    CQelpropertiesWnd* page = CQelpropertiesWnd::GetDefaultWnd();
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, at);
    Pump();
    ASSERT_TRUE(page->IsPropList(Markup()->GetGUID()));
    ZQStoreView* pane = ProductStorePane();
    ASSERT_NE(pane, nullptr);
    const QString code = view->StockCode();
    QTreeWidgetItem* set = ProductStoreItem(pane, ZQStoreMenu::OHLCvs, code);
    ASSERT_NE(set, nullptr);

    // Five weekdays after the chart's last bar, the last closing at one and a half
    // times the trade's unit price (to the cent).
    const double unitPrice = Contract()[QStringLiteral("UntPrc")].r_data().c_double();
    const double total = Contract()[QStringLiteral("TotVal")].r_data().c_double();
    const double quantity = Contract()[QStringLiteral("Qty")].r_data().c_double();
    const double close = std::round(unitPrice * 150) / 100;
    QByteArray text;
    int written = 0;
    for (QDate d = QDate(1899, 12, 30).addDays(qint64(view->Model().LastDate(5)) + 1); written < 5; d = d.addDays(1)) {
        if (d.dayOfWeek() > 5)
            continue;
        ++written;
        const double c = written == 5 ? close : unitPrice;
        text += QStringLiteral("%1,%2,%3,%4,%5,%6,1000\n")
                    .arg(code, d.toString(QStringLiteral("yyyyMMdd")))
                    .arg(c, 0, 'f', 2)
                    .arg(c * 1.01, 0, 'f', 2)
                    .arg(c * 0.99, 0, 'f', 2)
                    .arg(c, 0, 'f', 2)
                    .toLatin1();
    }
    ASSERT_TRUE(ImportInPane(pane, set, ZQStoreCmd::PeriodUpdate, QStringLiteral("newer.txt"), text));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return prompt.PendingAnswers() == 0; }, 20000));

    // The page, still the record's: profit = quantity x last close - total value.
    const QString difference = Money(close - unitPrice);
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return PageValue("Price difference") == difference; }, 20000))
        << PageValue("Price difference").toStdString() << " want " << difference.toStdString();
    EXPECT_TRUE(page->IsPropList(Markup()->GetGUID()));
    EXPECT_EQ(PageValue("Profit or (Loss)").toStdString(), Money(quantity * close - total).toStdString());
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
}

TEST_P(ChartRecords, TheDeleteKeyDeletesTheSelectedRecordFromItsStore)
{
    const QPoint at = LoadRecord();
    ASSERT_FALSE(at.isNull());
    // Nothing selected: the key deletes nothing.
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, form->GetClientRectGraph().ToQRect().topLeft() + QPoint(3, 3));
    QTest::keyClick(chart, Qt::Key_Delete);
    Pump();   // the key's handling and what it posted ran
    ASSERT_TRUE(Contract());

    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, at);
    if (GetParam().deleteAsks)
        prompt.AnswerMessage(IDYES);
    QTest::keyClick(chart, Qt::Key_Delete);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !Contract(); }, 10000));
    EXPECT_TRUE(store->IsModified());
    if (GetParam().chartFollowsDelete)
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return Markup()->GetCount() == 0; }, 10000));
    // The page of the deleted record goes with it.
    CQelpropertiesWnd* page = CQelpropertiesWnd::GetDefaultWnd();
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return page->GetTopRows().isEmpty(); }, 10000))
        << page->GetComboTag().toStdString() << " " << PageValue("Quantity").toStdString();
    EXPECT_FALSE(page->IsPropList(Markup()->GetGUID()));
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

// The store pane's own pages (a click on an item in the pane's tree) have their caption;
// the contract's shows the record as its editor left it and goes when the record goes.
TEST_P(ChartRecords, ThePanesPagesHaveCaptionsAndFollowTheRecord)
{
    ASSERT_FALSE(LoadRecord().isNull());
    CWSExplorerView* pane = StorePane();
    ASSERT_NE(pane, nullptr);
    CVantroTreeCtrl* tree = pane->TreeCtrl();
    CQelpropertiesWnd* page = CQelpropertiesWnd::GetDefaultWnd();
    const auto click = [&](const DovraField& node) {
        QTreeWidgetItem* item = tree->FindItem(node.GetQelpos());
        ASSERT_NE(item, nullptr);
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
        Pump();
        ASSERT_EQ(page->GetPropListOwner(), static_cast<QelpeerTarget*>(pane));
    };
    // A command of the pane on its selected item, as its menu runs it: only when enabled.
    const auto run = [&](int id) {
        return Vantro_UpdateCommand(pane, UINT(id)).IsEnabled() && Vantro_ExecuteCommand(pane, UINT(id));
    };
    // The year folder's page, which names no caption of its own, is captioned by its heading.
    ASSERT_NO_FATAL_FAILURE(click(Contract().GetParent()));
    EXPECT_EQ(page->GetComboTag(), QStringLiteral("Dataspace Folder"));
    ASSERT_NO_FATAL_FAILURE(click(Contract()));
    EXPECT_EQ(page->GetComboTag(), QStringLiteral("Account Contract"));
    EXPECT_EQ(PageValue("Quantity").toDouble(), 200.0);

    // Edited in the pane's contract editor: the page shows the new quantity.
    if (GetParam().editCommand) {
        prompt.AnswerDialog([](QDialog& d) { EnterQuantity(d, QStringLiteral("300")); });
        ASSERT_TRUE(run(GetParam().editCommand));
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return prompt.PendingAnswers() == 0; }, 10000));
        ASSERT_EQ(Contract()[QStringLiteral("Qty")].r_data().c_double(), 300.0);
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return PageValue("Quantity").toDouble() == 300.0; }, 10000))
            << PageValue("Quantity").toStdString();
        EXPECT_EQ(page->GetComboTag(), QStringLiteral("Account Contract"));
    }

    // Removed with the pane's command (answered Yes): the page goes.
    tree->SelectItem(tree->FindItem(Contract().GetQelpos()));
    prompt.AnswerMessage(IDYES);
    ASSERT_TRUE(run(GetParam().removeCommand));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !Contract(); }, 10000));
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return page->GetTopRows().isEmpty(); }, 10000))
        << page->GetComboTag().toStdString();
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

// A record saved in its editor while the editor stays open, then deleted from the
// chart: each change reaches the chart and the transactions list on the screen at
// once (what the screen shows is what a fresh paint of the window shows), by no
// other repaint than the change's own.
TEST_P(ChartRecords, ASavedOrDeletedRecordReachesTheChartAndTheListOnScreenAtOnce)
{
    ASSERT_FALSE(LoadRecord().isNull());
    QTableView* list = ListTransactions();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), 1);
    ASSERT_TRUE(Record() && Record()->drawn);
    const QPoint at = Record()->hit.center();
    const QImage chartBefore = Shown(chart);
    const QImage listBefore = Shown(list->viewport());

    // Edit...: quantity 300 and Save, the dialog left open.
    bool stored = false, published = false, chartShown = false, listShown = false;
    prompt.AnswerDialog([&](QDialog& d) {
        auto* quantity = d.findChild<QLineEdit*>(QStringLiteral("2062"));
        ASSERT_NE(quantity, nullptr);
        quantity->setText(QStringLiteral("300"));
        d.findChild<QPushButton*>(QStringLiteral("2020"))->click();   // Save
        stored = Contract()[QStringLiteral("Qty")].r_data().c_double() == 300.0;
        published = VantroTest::PumpUntil([&] { return Record() && Record()->qty == 300.0; }, 10000);
        const QImage chartNow = Shown(chart), listNow = Shown(list->viewport());
        chartShown = chartNow == Fresh(chart) && chartNow != chartBefore;
        listShown = listNow == Fresh(list->viewport()) && listNow != listBefore;
        d.reject();
    });
    ASSERT_TRUE(RunToDialog(VantroMenu_FindCommand(RightClick(at), ID_ObjectEdit)));
    EXPECT_TRUE(stored);
    EXPECT_TRUE(published);
    EXPECT_TRUE(chartShown);
    EXPECT_TRUE(listShown);

    // The Delete key on the selected record (clicked where it is drawn now).
    Pump();
    ASSERT_FALSE(Shown(chart).isNull());
    ASSERT_TRUE(Record() && Record()->drawn);
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, Record()->hit.center());
    Pump();
    const QImage chartSelected = Shown(chart);
    if (GetParam().deleteAsks)
        prompt.AnswerMessage(IDYES);
    QTest::keyClick(chart, Qt::Key_Delete);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !Contract(); }, 10000));
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return Markup()->GetCount() == 0 && list->model()->rowCount() == 0; }, 10000)) << Markup()->GetCount() << " " << list->model()->rowCount();
    const QImage chartNow = Shown(chart);
    EXPECT_TRUE(chartNow == Fresh(chart));
    EXPECT_TRUE(chartNow != chartSelected);
    EXPECT_TRUE(Shown(list->viewport()) == Fresh(list->viewport()));
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

TEST_P(ChartRecords, ADoubleClickOnARecordWithoutAWebReferenceOpensItsEditor)
{
    const QPoint at = LoadRecord();
    ASSERT_FALSE(at.isNull());
    QString shown;
    prompt.AnswerDialog([&](QDialog& d) { shown = QString::fromLatin1(d.metaObject()->className()); });
    QTest::mouseDClick(chart, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return prompt.PendingAnswers() == 0; }, 10000));
    EXPECT_EQ(shown, QString::fromLatin1(GetParam().editor));
    // Cancelled: the store keeps the record as it was.
    EXPECT_EQ(Contract()[QStringLiteral("Qty")].r_data().c_double(), 200.0);
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChartRecords, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<RecordKind>& info) { return std::string(info.param.name); });

// How new records come in through the portfolio pane's menu on the transactions folder.
struct ImportRoad
{
    const char* name;
    int command;       // the folder popup's entry
    bool brokerFile;   // a broker file ("Bulk Additions..."), else an exchange file ("Import...")
};

const ImportRoad kImportRoads[] = {
    {.name = "BrokerFile", .command = WSFolioCmd::BulkTrans, .brokerFile = true},
    {.name = "ExchangeFile", .command = WSFolioCmd::Import, .brokerFile = false},
};

void PrintTo(const ImportRoad& r, std::ostream* os)
{
    *os << r.name;
}

class ChartImport : public ChartFixture, public ::testing::WithParamInterface<ImportRoad>
{
};

// A portfolio whose transactions the chart shows takes a file of two new buys of the
// chart's stock among the bars in view (a broker's file with "Bulk Additions..." on
// the folder, or an exchange file with "Import..."): once the import's dialog closes,
// the screen shows the new records on the chart
// (what it shows is what a fresh paint of the window shows, and the records' boxes
// are not what was there before), by no other repaint than the import's own: no
// click, no resize. (The dividend importer writes the same contract records into the
// dividends folder, which no markup shows: the trade markup loads transactions only
// and the dividend markup shows payments.)
TEST_P(ChartImport, ImportedRecordsReachTheChartOnScreenAtOnce)
{
    ASSERT_TRUE(OpenSampleChart());
    GraphAxis* priceAxis = form->SelectAxis(QStringLiteral("Price"));
    ASSERT_NE(priceAxis, nullptr);
    // Prices in cents, inside the price axis' view.
    const int cents = int((priceAxis->GetViewLimitMin() + priceAxis->GetViewLimitMax()) / 2 * 100);
    const double last = view->Model().LastDate(5);

    VantroMgr* store = AttachBook(Path(QStringLiteral("Book.Vdeskpfo")), "$WSFolio", ID_FILE_OPEN_PORTFOLIO, "WSFolio",
                                  QStringLiteral("Transactions"), BuyOf200(kContract, view->StockCode(), last - 35, cents / 100.0));
    ASSERT_NE(store, nullptr);
    const DovraField folder = store->GetRoot()[QStringLiteral("Acc")][QStringLiteral("Transactions")];
    ASSERT_TRUE(LoadMarkup(store, folder, ID_TradePositionsLoad));
    GraphMarkupPositions* markup = PositionsMarkup(EPositionKind::Trades);
    ASSERT_NE(markup, nullptr);
    ASSERT_TRUE(ShowChartWhole());
    Pump();
    const QImage before = Shown(chart);
    ASSERT_TRUE(before == Fresh(chart));

    // The broker's lines (Commsec CSV): 100 units three and two weeks before the last bar;
    // the exchange file: the same dates, 200 units each.
    const QDate epoch(1899, 12, 30);
    const std::pair<const char*, int> buys[] = {{"C1", 21}, {"C2", 14}};
    const QString file = Path(QString::fromLatin1(GetParam().brokerFile ? "broker.csv" : "buys.Vdesk#Dataset"));
    if (GetParam().brokerFile) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QString price = QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QChar(u'0'));
        // Trade value 100 x price; total with the brokerage 19.95 and its tax 1.99.
        const QString value = QStringLiteral("%1.00").arg(cents);
        const QString total = QStringLiteral("%1.94").arg(cents + 21);
        for (const auto& [contract, days] : buys)
            f.write(QStringLiteral("%1,\"%1 Holdings Ltd\",%2,Buy,100,%3,%4,19.95,1.99,%5,%6\n")
                        .arg(view->StockCode(), epoch.addDays(qint64(last) - days).toString(QStringLiteral("dd/MM/yyyy")),
                             price, value, QString::fromLatin1(contract), total)
                        .toLatin1());
    } else {
        QList<SFolioContract> contracts;
        for (const auto& [contract, days] : buys)
            contracts << BuyOf200(QString::fromLatin1(contract), view->StockCode(), double(qint64(last) - days), cents / 100.0);
        ASSERT_TRUE(FolioTest_WriteChunk(file, contracts));
    }
    CWSExplorerView* pane = nullptr;
    for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(QStringLiteral("WSFolio")))
        if (p && p->GetVantroMgr() == store)
            pane = p;
    ASSERT_NE(pane, nullptr);
    pane->TreeCtrl()->expandAll();
    QString summary;
    if (GetParam().brokerFile)
        prompt.AnswerDialog(ImportFile(file, QStringLiteral("Commsec - CSV"), &summary));
    else
        prompt.AnswerFile(file);
    ASSERT_TRUE(ChooseInPane(pane, pane->TreeCtrl()->FindItem(folder.GetQelpos()), GetParam().command));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return prompt.PendingAnswers() == 0; }, 10000));
    if (GetParam().brokerFile)
        EXPECT_TRUE(summary.contains(QStringLiteral("Saved: 2 new contract(s)"))) << summary.toStdString();
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return markup->GetCount() == 3; }, 10000)) << markup->GetCount();

    const QImage now = Shown(chart);
    EXPECT_TRUE(now == Fresh(chart));
    EXPECT_TRUE(now != before);
    for (const char* contract : {"C1", "C2"}) {
        const SPositionItem* record = markup->Items().Find(QString::fromLatin1(contract));
        ASSERT_NE(record, nullptr) << contract;
        ASSERT_TRUE(record->drawn && !record->hit.isEmpty()) << contract;
        EXPECT_TRUE(now.copy(record->hit) != before.copy(record->hit)) << contract;
    }
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Roads, ChartImport, ::testing::ValuesIn(kImportRoads),
                         [](const ::testing::TestParamInfo<ImportRoad>& info) { return std::string(info.param.name); });

// The sample's events ("Elections" of the product store) on its first chart: the
// store's event moved among the chart's bars, the chart opened again, and the event
// edited and deleted from its popup.
class ChartEvents : public ChartFixture
{
protected:
    // The chart with its one event among the last bars; the event's box centre.
    QPoint ShowEvent()
    {
        if (!OpenSampleChart())
            return {};
        const int day = COleTime_YYYYMMDD(COleDateTime(DATE(view->Model().LastDate(5) - 28)));
        GraphMarkupEvents* m = Events();
        EXPECT_NE(m, nullptr);
        if (!m)
            return {};
        for (CWSExplorerView* p : app->MainFrame()->Panes()->AllPanes())
            if (auto* pane = qobject_cast<ZQStoreView*>(p))
                store = pane->GetVantroMgr();
        EXPECT_NE(store, nullptr);
        set = store ? store->GetRoot().SelectObject(m->GetEventsDataPath()) : DovraField();
        EXPECT_TRUE(set && set.GetCount() == 1);
        if (!set || set.GetCount() != 1)
            return {};
        event = set.Child(0).GetName();
        set.Child(0)[QString::fromLatin1(EventKey::Begin)].r_data() = DovraData(day);
        set.Child(0)[QString::fromLatin1(EventKey::End)].r_data() = DovraData(day);
        // Opened again, the chart subscribes again and receives the event as it is now.
        app->MainFrame()->CloseAllDocuments(true);
        Pump();
        if (!OpenFirstChart())
            return {};
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return Events() && Events()->GetCount() == 1; }, 10000));
        view->grab();
        if (!Events() || Events()->GetCount() != 1 || Events()->Items().At(0).box.isNull())
            return {};
        return Events()->Items().At(0).box.center();
    }
    GraphMarkupEvents* Events() const
    {
        for (int pos = form->EnumMarkups(); pos;)
            if (auto* m = dynamic_cast<GraphMarkupEvents*>(form->GetNextMarkup(pos)))
                return m;
        return nullptr;
    }

    VantroMgr* store = nullptr;
    DovraField set;
    QString event;
};

TEST_F(ChartEvents, AnEventsPopupOpensTheSetsEditorAndDeletesTheEvent)
{
    const QPoint at = ShowEvent();
    ASSERT_FALSE(at.isNull());
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, at);
    Pump();
    ASSERT_NE(Events()->GetSelected(), nullptr);
    QMenu* popup = RightClick(at);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Entries(popup), QStringList({"Edit...:on", "Copy:off", "Paste:off", "Delete...:on", "Properties...:on"}));

    QString shown;
    prompt.AnswerDialog([&](QDialog& d) { shown = QString::fromLatin1(d.metaObject()->className()); });
    ASSERT_TRUE(RunToDialog(VantroMenu_FindCommand(popup, ID_ObjectEdit)));
    EXPECT_EQ(shown, QStringLiteral("CEventSeriesDlg"));
    ASSERT_TRUE(set.Exists(event));

    // Deleted without a question: gone from the set, and from the chart with the
    // pane's next publication. (The edit's publication is painted first.)
    Pump();
    view->grab();
    popup = RightClick(at);
    QAction* del = VantroMenu_FindCommand(popup, ID_ObjectDelete);
    ASSERT_TRUE(del && del->isEnabled());
    del->trigger();
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !set.Exists(event); }, 10000));
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return Events()->GetCount() == 0; }, 10000));
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

// An event appended in its set's editor (opened from the event's popup on the chart)
// and saved there reaches the chart on the screen at once, while the editor is still
// open, and stays after Cancel, as the editor keeps its saved items: on the chart and
// in the store, which counts as changed.
TEST_F(ChartEvents, AnEventSavedInTheSetsEditorReachesTheChartOnScreenAtOnce)
{
    ASSERT_FALSE(ShowEvent().isNull());
    ASSERT_TRUE(ShowChartWhole());
    Pump();
    view->grab();
    ASSERT_FALSE(Events()->Items().At(0).box.isNull());
    const QPoint at = Events()->Items().At(0).box.center();
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, at);
    Pump();
    ASSERT_NE(Events()->GetSelected(), nullptr);
    // Saved first, so that only what the editor does marks the store changed.
    ASSERT_TRUE(store->Save());
    ASSERT_FALSE(store->IsModified());
    const QImage before = Shown(chart);
    ASSERT_TRUE(before == Fresh(chart));
    const QDate day = QDate(1899, 12, 30).addDays(qint64(view->Model().LastDate(5)) - 14);
    const QString added = QStringLiteral("Added");
    const auto addedBox = [&] {
        const SSpanItem* item = Events()->Items().Find(added);
        return item ? item->box : QRect();
    };

    bool reached = false, shown = false;
    prompt.AnswerDialog([&](QDialog& d) {
        auto& editor = static_cast<VantroformsListEditor&>(d);
        editor.RunCommand(ListCommand::Append);
        editor.Control<QLineEdit>(2050)->setText(added);
        editor.Control<QDateEdit>(2016)->setDate(day);
        editor.Control<QDateEdit>(2017)->setDate(day);
        editor.Control<QPushButton>(2020)->click();   // Append
        reached = VantroTest::PumpUntil([&] { return Events()->GetCount() == 2 && Events()->Items().Find(added); }, 10000);
        const QImage now = Shown(chart);
        shown = now == Fresh(chart) && !addedBox().isEmpty() && now.copy(addedBox()) != before.copy(addedBox());
        d.reject();
    });
    ASSERT_TRUE(RunToDialog(VantroMenu_FindCommand(RightClick(at), ID_ObjectEdit)));
    EXPECT_TRUE(reached);
    EXPECT_TRUE(shown);

    // Cancelled: the saved event stays.
    ASSERT_TRUE(set.Exists(added));
    EXPECT_TRUE(store->IsModified());
    Pump();
    EXPECT_EQ(Events()->GetCount(), 2);
    const QImage now = Shown(chart);
    EXPECT_TRUE(now == Fresh(chart));
    ASSERT_FALSE(addedBox().isEmpty());
    EXPECT_TRUE(now.copy(addedBox()) != before.copy(addedBox()));
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

// Dividend payments of the chart's stock, entered in the portfolio pane's payment
// editor ("Add Payment..." on the account's dividends) and shown on the sample's first
// price chart with its "Dividend Payments..." as a user does.
class ChartDividends : public ChartFixture
{
protected:
    // The sample's first chart and a portfolio of one empty account attached.
    bool OpenChartAndPortfolio()
    {
        if (!OpenSampleChart())
            return false;
        store = AttachBook(Path(QStringLiteral("Book.Vdeskpfo")), "$WSFolio", ID_FILE_OPEN_PORTFOLIO, "WSFolio",
                           QStringLiteral("Dividends"), std::nullopt);
        return store != nullptr;
    }
    CWSExplorerView* Pane() const
    {
        for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(QStringLiteral("WSFolio")))
            if (p && p->GetVantroMgr() == store)
                return p;
        return nullptr;
    }
    QTreeWidgetItem* Item(const DovraField& node) const
    {
        CWSExplorerView* pane = Pane();
        if (!pane || !node)
            return nullptr;
        pane->TreeCtrl()->expandAll();
        return pane->TreeCtrl()->FindItem(node.GetQelpos());
    }
    DovraField Dividends() const { return store->GetRoot()[QStringLiteral("Acc")][QStringLiteral("Dividends")]; }
    // The pane's entry `id` chosen on `node`, its payment editor answered by `fill` and
    // OK; false when the entry was not offered or the editor did not run.
    bool RunEditor(const DovraField& node, int id, const std::function<void(QDialog&)>& fill)
    {
        prompt.AnswerDialog([fill](QDialog& d) {
            fill(d);
            d.accept();
        });
        return ChooseInPane(Pane(), Item(node), id)
               && VantroTest::PumpUntil([&] { return prompt.PendingAnswers() == 0; }, 10000);
    }
    // A final dividend of the chart's stock, reference `reference`, of `units` at `perUnit`.
    bool AddPayment(const QString& reference, double exDate, double payDate, const QString& units,
                    const QString& perUnit)
    {
        const QString code = view->StockCode();
        return RunEditor(Dividends(), WSFolioCmd::AddPayment, [=](QDialog& d) {
            d.findChild<QLineEdit*>(QStringLiteral("2064"))->setText(code);
            d.findChild<QLineEdit*>(QStringLiteral("2125"))->setText(reference);
            d.findChild<QComboBox*>(QStringLiteral("2119"))->setCurrentIndex(0);   // Final
            d.findChild<QDateTimeEdit*>(QStringLiteral("2117"))->setDate(Day(exDate));
            d.findChild<QDateTimeEdit*>(QStringLiteral("2017"))->setDate(Day(payDate));
            d.findChild<QLineEdit*>(QStringLiteral("2062"))->setText(units);
            d.findChild<QLineEdit*>(QStringLiteral("2118"))->setText(perUnit);
        });
    }
    static QDate Day(double day) { return QDate(1899, 12, 30).addDays(qint64(day)); }
    // The payment filed with that reference (void when there is none).
    DovraField Payment(const QString& reference) const
    {
        for (VantroRecurs r(Dividends()); !r.IsEoRecurs(); ++r) {
            const DovraField item = r.r_item();
            if (FolioIsPayment(item) && item[QStringLiteral("DCRNo")].r_data().c_wstr() == reference)
                return item;
            if (!FolioIsPayment(item))
                r.Push();
        }
        return {};
    }
    GraphMarkupPositions* Markup() const { return PositionsMarkup(EPositionKind::Divns); }
    const SPositionItem* Record(const QString& reference) const
    {
        const DovraField payment = Payment(reference);
        GraphMarkupPositions* m = Markup();
        return m && payment ? m->Items().Find(payment.GetName()) : nullptr;
    }
    // Whether the record's box is drawn among the bars: at the bar of `day` (its centre on
    // the bar's centre), inside the plot, and pointing at a price the price axis shows.
    ::testing::AssertionResult AmongTheBars(const SPositionItem* r, double day) const
    {
        if (!r || !r->drawn)
            return ::testing::AssertionFailure() << "not drawn";
        GraphAxis* period = form->SelectAxis(QStringLiteral("Period"));
        GraphAxis* price = form->SelectAxis(QStringLiteral("Price"));
        if (!period || !price)
            return ::testing::AssertionFailure() << "no axes";
        const QRect plot = form->GetClientRectGraph().ToQRect();
        // A buy-like box hangs two of its heights below the point it marks.
        const int pointY = r->hit.top() - 2 * r->hit.height();
        const int barX = period->Axis2devX(std::floor(day), 0) + Markup()->BarCenterOS();
        const QString where = QStringLiteral("box %1,%2 %3x%4, plot %5,%6 %7x%8, bar x %9")
                                  .arg(r->hit.x()).arg(r->hit.y()).arg(r->hit.width()).arg(r->hit.height())
                                  .arg(plot.x()).arg(plot.y()).arg(plot.width()).arg(plot.height()).arg(barX);
        if (!plot.contains(r->hit) || std::abs(r->hit.center().x() - barX) > 1)
            return ::testing::AssertionFailure() << where.toStdString();
        const int top = price->Axis2devY(price->GetViewLimitMax(), 0);
        const int bottom = price->Axis2devY(price->GetViewLimitMin(), 0);
        if (pointY < std::min(top, bottom) || pointY > std::max(top, bottom))
            return ::testing::AssertionFailure() << where.toStdString() << ", point y " << pointY << " outside "
                                                 << top << ".." << bottom;
        return ::testing::AssertionSuccess();
    }

    VantroMgr* store = nullptr;
};

// The road of a user: a payment entered, the account's dividends loaded on the chart;
// then, with the chart open, a second payment entered, the first one's quantity changed
// in its editor (Save, then OK) and the second one removed. Each change reaches the
// chart on the screen at once: the boxes stand at their payment days among the bars,
// and a removed payment's box goes.
TEST_F(ChartDividends, PaymentsAddedEditedAndRemovedAreDrawnAtTheirDaysAmongTheBars)
{
    ASSERT_TRUE(OpenChartAndPortfolio());
    const double last = view->Model().LastDate(5);
    const double firstPaid = last - 14, secondPaid = last - 7;
    ASSERT_TRUE(AddPayment(QStringLiteral("D1"), last - 25, firstPaid, QStringLiteral("100"), QStringLiteral("0.50")));
    ASSERT_TRUE(Payment(QStringLiteral("D1")));
    ASSERT_TRUE(LoadMarkup(store, Dividends(), ID_DivnPaymentsLoad));
    ASSERT_NE(Markup(), nullptr);
    ASSERT_TRUE(ShowChartWhole());
    Pump();
    view->grab();
    ASSERT_NE(Record(QStringLiteral("D1")), nullptr);
    EXPECT_EQ(Record(QStringLiteral("D1"))->text.Text(), QStringLiteral("B100@0.50"));
    EXPECT_TRUE(AmongTheBars(Record(QStringLiteral("D1")), firstPaid));

    // Added with the chart open.
    const QImage beforeAdd = Shown(chart);
    ASSERT_TRUE(AddPayment(QStringLiteral("D2"), last - 10, secondPaid, QStringLiteral("200"), QStringLiteral("0.25")));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return Markup()->GetCount() == 2; }, 10000)) << Markup()->GetCount();
    QImage now = Shown(chart);
    EXPECT_TRUE(now == Fresh(chart));
    ASSERT_NE(Record(QStringLiteral("D2")), nullptr);
    EXPECT_TRUE(AmongTheBars(Record(QStringLiteral("D2")), secondPaid));
    const QRect secondBox = Record(QStringLiteral("D2"))->hit;
    EXPECT_TRUE(now.copy(secondBox) != beforeAdd.copy(secondBox));

    // Edited: 300 units instead of 100.
    const QImage beforeEdit = now;
    ASSERT_TRUE(RunEditor(Payment(QStringLiteral("D1")), WSFolioCmd::PaymentEdit, [](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("2062"))->setText(QStringLiteral("300"));
        d.findChild<QPushButton*>(QStringLiteral("2020"))->click();   // Save
    }));
    EXPECT_EQ(Payment(QStringLiteral("D1"))[QStringLiteral("Qty")].r_data().c_double(), 300.0);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return Record(QStringLiteral("D1")) && Record(QStringLiteral("D1"))->qty == 300.0; }, 10000));
    Pump();
    now = Shown(chart);
    EXPECT_TRUE(now == Fresh(chart));
    EXPECT_EQ(Record(QStringLiteral("D1"))->text.Text(), QStringLiteral("B300@0.50"));
    EXPECT_TRUE(AmongTheBars(Record(QStringLiteral("D1")), firstPaid));
    const QRect firstBox = Record(QStringLiteral("D1"))->hit;
    EXPECT_TRUE(now.copy(firstBox) != beforeEdit.copy(firstBox));

    // Removed: the second payment's box goes, the first stays.
    const QImage beforeRemove = now;
    const QString secondKey = Payment(QStringLiteral("D2")).GetName();
    prompt.AnswerMessage(IDYES);
    ASSERT_TRUE(ChooseInPane(Pane(), Item(Payment(QStringLiteral("D2"))), WSFolioCmd::PaymentRemove));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !Payment(QStringLiteral("D2")); }, 10000));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return Markup()->GetCount() == 1; }, 10000)) << Markup()->GetCount();
    Pump();
    now = Shown(chart);
    EXPECT_TRUE(now == Fresh(chart));
    EXPECT_EQ(Markup()->Items().Find(secondKey), nullptr);
    EXPECT_TRUE(now.copy(secondBox) != beforeRemove.copy(secondBox));
    EXPECT_TRUE(AmongTheBars(Record(QStringLiteral("D1")), firstPaid));
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

} // namespace ChartRecordsTest

