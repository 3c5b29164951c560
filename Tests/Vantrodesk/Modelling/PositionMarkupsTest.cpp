// The chart's trade, dividend and modelled-trade markups against the real portfolio
// and modelling panes in a frame: the markups' requests reach the panes through the
// hub, the panes' publications fill the markups, and the markups draw by the label's
// filters.
#include "CWSFolioView.h"
#include "CWSModelView.h"
#include "FolioTestSupport.h"
#include "WSPaneKind.h"
#include "WSWorkspace.h"

#include "Vantroplot/MarkupChartFixture.h"

#include "DovrauiCommands.h"

using namespace PaneTest;
using namespace FolioTest;
using MarkupChart::Keys;

namespace PositionMarkupsTest {

// Runs chart markups against live portfolio and modelling panes, with messages on the shared hub
// as the link between them. The fixture saves a sample portfolio and an empty book, opens a pane
// on each and then opens a chart on the same hub. A test adds a markup for an account, path and
// stock code, registers it and drains the queue; the items can be read after that. Drawing is a
// second stage: the label's filters are set, the view is painted, and then an item's drawn count
// and hit area are current. Dates are day numbers, 42809 being 15 March 2017.
constexpr double k15Mar2017 = 42809;
constexpr double k27Feb2017 = 42793;
const QString kTrades = QStringLiteral("Folio\\Acc\\Transactions");
const QString kDivns = QStringLiteral("Folio\\Acc\\Dividends");
const QString kModels = QStringLiteral("Book\\Acc\\Transactions");

class PositionMarkups : public PaneFixture, public MarkupChart::Chart
{
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        CWSFolioView_RegisterKind();
        CWSModelView_RegisterKind();
        const QString folio = Path(QStringLiteral("Folio.Vdeskpfo"));
        MakeSampleFolio(folio);
        const QString book = Path(QStringLiteral("Book.Vdeskpmo"));
        {
            // The block closes the manager before the workspace opens the saved book.
            std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(book, VantroMgr::ModeCreate));
            ASSERT_TRUE(mgr);
            const DovraField root = mgr->GetRoot();
            root.r_name().c_name(QStringLiteral("Book"));
            root.r_Attr().DeclareItem(QStringLiteral("$WSModel"));
            MakeAccount(root, QStringLiteral("Acc"));
            ASSERT_TRUE(mgr->Save());
        }
        AddEntry(WSKey::WSFolio, folio);
        AddEntry(WSKey::WSModel, book);
        panes->RefreshWorkspace();
        // An absent pane gives null here and is caught by the assertions below, before the chart
        // is opened.
        folioPane = qobject_cast<CWSFolioView*>(PanesOf(WSKey::WSFolio).value(0));
        modelPane = qobject_cast<CWSModelView*>(PanesOf(WSKey::WSModel).value(0));
        ASSERT_TRUE(folioPane && folioPane->GetVantroMgr());
        ASSERT_TRUE(modelPane && modelPane->GetVantroMgr());

        // The 2.0 comes back as the markup's last close, the price the profit check is worked out
        // with.
        Open(*hub, 2.0);
    }
    void TearDown() override
    {
        // The chart was opened on the fixture's hub, so it is taken down while that hub is still
        // there.
        view.reset();
        PaneFixture::TearDown();
    }
    CWSFolioView* folioPane = nullptr;
    CWSModelView* modelPane = nullptr;
};


TEST_F(PositionMarkups, TradesFromThePortfolioPaneAreBookedAndDrawnByTheirFilters)
{
    auto* m = AddPositions<GraphMarkupTrades>("MarkupTrades", QStringLiteral("Acc"), kTrades, QStringLiteral("BHP"));
    m->Register4WSFolioTrades();
    ASSERT_TRUE(Drained());
    // Fatal because the next lines index both items. The order is part of the check: S1 comes
    // before A.
    ASSERT_EQ(Keys(m), (QStringList{"S1", "A"}));
    EXPECT_FALSE(m->IsInError());
    // References into the markup's own list, so the changes Paint makes to drawn and hit can be
    // read through them. They hold as long as no new publication replaces the items.
    const SPositionItem& s1 = m->Items().At(0);
    const SPositionItem& a = m->Items().At(1);
    EXPECT_EQ(s1.trdTyp, u'S');
    EXPECT_EQ(s1.qtyBkd, 1000.0);
    EXPECT_EQ(a.qtyBkd, 600.0);
    EXPECT_EQ(a.accId, QStringLiteral("ID-Acc"));
    EXPECT_EQ(a.dte, k27Feb2017);
    // Last close and profit are read after this call, which brings the calculated figures up to
    // date.
    m->EnsureCalculated();
    EXPECT_EQ(m->LastClose(), 2.0);
    // 600 units at the last close of 2.0 are worth 1200; the profit is that less what the trade
    // cost in total.
    EXPECT_DOUBLE_EQ(a.profit, 600 * 2.0 - a.totVal);

    // A buy of 600 with 600 booked is closed: drawn with BUY and CLOSED, not with OPEN.
    GraphLabelPositions* label = Label(m);
    ASSERT_TRUE(label);
    *label->Setting("Positions") = DovraData(3u);   // the SELL-only mask of older charts
    label->OnLabelContextRange(ID_TradesBuy);
    label->OnLabelContextRange(ID_TradesOpen);
    view->Paint();
    // BUY and OPEN are on, but 600 booked out of 600 leaves nothing open, so the trade is held
    // back until CLOSED is on as well.
    EXPECT_EQ(a.drawn, 0);
    label->OnLabelContextRange(ID_TradesClosed);
    view->Paint();
    EXPECT_EQ(a.drawn, 1);

    // The hit area comes from the paint above, so an item has to be drawn before it can be picked.
    ASSERT_TRUE(m->SelectItem(a.hit.center(), 4));
    // Compares addresses: the selection is the item in the list, not a copy of it.
    EXPECT_EQ(m->GetSelected(), &a);
}

TEST_F(PositionMarkups, APathOutsideEveryStoreBringsNoRecords)
{
    auto* m = AddPositions<GraphMarkupTrades>("MarkupTrades", QStringLiteral("Nobody"), QStringLiteral("Folio\\Nobody\\Transactions"),
                                     QStringLiteral("BHP"));
    m->Register4WSFolioTrades();
    // Draining first makes the zero below mean that no records were sent, not that they are still
    // on their way.
    ASSERT_TRUE(Drained());
    EXPECT_EQ(m->GetCount(), 0);
}

TEST_F(PositionMarkups, DividendsFromThePortfolioPane)
{
    auto* m = AddPositions<GraphMarkupDivns>("MarkupDivns", QStringLiteral("Acc"), kDivns, QStringLiteral("CBA"));
    m->Register4WSFolioDivns();
    ASSERT_TRUE(Drained());
    ASSERT_EQ(m->GetCount(), 1);
    const SPositionItem& p = m->Items().At(0);
    EXPECT_EQ(p.cde, QStringLiteral("CBA"));
    EXPECT_EQ(p.qty, 500.0);
    EXPECT_EQ(p.dte, k15Mar2017);
    // The markup was given "Acc" alone, so this longer name must have come with the pane's record.
    EXPECT_EQ(p.accNam, QStringLiteral("Name Acc"));
    m->EnsureCalculated();
    // With one dividend the summary must equal that record's 500 units.
    EXPECT_DOUBLE_EQ(m->Summary().qty, 500.0);
}

TEST_F(PositionMarkups, ModelledTradesFollowTheModellingPanesPublications)
{
    auto* m = AddPositions<GraphMarkupModels>("MarkupModels", QStringLiteral("Acc"), kModels, QStringLiteral("BHP"));
    m->Register4WSModelTrades();
    ASSERT_TRUE(Drained());
    EXPECT_EQ(m->GetCount(), 0);   // an empty book: the refresh marker alone

    // A trade posted to the book (as the modelling trade dialog does) reaches the markup.
    QelpeerMsg post("MFC", "MFC", "WSModelTradePost");
    // The markup is made the sender, so the trade enters the pane as a message and not by a direct
    // change to the book.
    m->AssignOwnership(post);
    const DovraField& d = post.r_datn();
    d.DeclareItem(QStringLiteral("WSMStore"), DovraData(QStringLiteral("Book")));
    d.DeclareItem(QStringLiteral("WSMStoreAccount"), DovraData(QStringLiteral("Acc")));
    d.DeclareItem(QStringLiteral("Cde"), DovraData(QStringLiteral("BHP")));
    d.DeclareItem(QStringLiteral("CpyDsc"), DovraData(QStringLiteral("Company")));
    d.DeclareItem(QStringLiteral("CntNum"), DovraData(QString()));
    d.DeclareItem(QStringLiteral("Dte"), DovraData(k15Mar2017));
    d.DeclareItem(QStringLiteral("TrdTyp"), DovraData(QStringLiteral("B")));
    d.DeclareItem(QStringLiteral("Brkage"), DovraData(10.0));
    // The figures agree with each other: 100 units at 2.5 give 250, and brokerage of 10 makes 260.
    d.DeclareItem(QStringLiteral("TotVal"), DovraData(260.0));
    d.DeclareItem(QStringLiteral("TrdVal"), DovraData(250.0));
    d.DeclareItem(QStringLiteral("UntPrc"), DovraData(2.5));
    d.DeclareItem(QStringLiteral("Qty"), DovraData(100.0));
    d.DeclareItem(QStringLiteral("GST"), DovraData(0.0));
    d.DeclareItem(QStringLiteral("WebRef"), DovraData(QString()));
    d.DeclareItem(QStringLiteral("Comments"), DovraData(QString()));
    d.DeclareItem(QStringLiteral("WParam"), DovraData(0u));
    ASSERT_EQ(m->PostQelpeerMsg(post), 1);
    ASSERT_TRUE(Drained());
    // The markup did not register again; its first registration is enough for the pane to send it
    // later trades.
    ASSERT_EQ(m->GetCount(), 1);
    const SPositionItem& t = m->Items().At(0);
    EXPECT_EQ(t.trdTyp, u'B');
    EXPECT_EQ(t.qty, 100.0);
    EXPECT_EQ(t.untPrc, 2.5);

    // Under the mask 3 of older charts drawn once OPEN is on; a delete through the markup
    // empties it on the next publication.
    *Label(m)->Setting("Positions") = DovraData(3u);
    view->Paint();
    // The mask alone does not draw the trade, so the count of 1 further down is due to OPEN.
    ASSERT_EQ(t.drawn, 0);
    Label(m)->OnLabelContextRange(ID_ModelTradesOpen);
    view->Paint();
    ASSERT_EQ(t.drawn, 1);
    // The delete below acts on the selected item, and selecting needs the hit area from the last
    // paint.
    ASSERT_TRUE(m->SelectItem(t.hit.center(), 2));
    m->OnObjectDelete();
    // The item leaves the list when the pane has handled the request and published again, not at
    // the call itself. The reference t must not be used from here on.
    ASSERT_TRUE(Drained());
    EXPECT_EQ(m->GetCount(), 0);
    EXPECT_FALSE(m->IsInError());
}

} // namespace PositionMarkupsTest
