// The trade, model and dividend loads of the price window on a real store marked as a
// portfolio and a modelling book: the picked folder names or subscribes the markup, a
// trade set is appended with its unit prices, and wrong kinds, a folder outside any
// account and No leave the workspace as it was.
#include "CVantroOHLCvView.h"

#include "StorePicking.h"

#include "Annotations/Markups/GraphMarkupPositions.h"
#include "Controls/ChartCtrl.h"
#include "Controls/ChartRequestReceivers.h"
#include "ObjectModel/GraphForm.h"

#include "Qelpevent.h"

using namespace StorePicking;

namespace ChartPositionsLoadTest {

// The fixture adds two marks to the root of the markup store, an account with one transaction and
// one dividend folder, a transaction folder outside it and one trade set. A test queues a picker
// answer, calls Load and compares the events, the markups and the printed workspace.
class PositionsLoad : public PoliticsStore
{
protected:
    void SetUp() override
    {
        // The base runs first, because every step below hangs its folders on the m_markup it
        // leaves behind.
        PoliticsStore::SetUp();
        const DovraField root = Dovra_GetRoot(m_markup);
        root.r_Attr().DeclareItem(QStringLiteral("$WSFolio"));
        root.r_Attr().DeclareItem(QStringLiteral("$WSModel"));
        m_account = m_markup.r_Desc().PushBack(QStringLiteral("Acc"));
        m_account.r_Attr().DeclareItem(QStringLiteral("$Account"));
        m_trans = m_account.r_Desc().PushBack(QStringLiteral("Transactions"));
        m_trans.r_Attr().DeclareItem(QStringLiteral("$Transaction"));
        m_divns = m_account.r_Desc().PushBack(QStringLiteral("Dividends"));
        m_divns.r_Attr().DeclareItem(QStringLiteral("$Dividends"));
        // Loose carries the same $Transaction mark as m_trans, but its parent is the markup store
        // and not an $Account folder. The missing account is therefore the one reason to refuse
        // it.
        m_loose = m_markup.r_Desc().PushBack(QStringLiteral("Loose"));
        m_loose.r_Attr().DeclareItem(QStringLiteral("$Transaction"));
        m_buys = m_markup.r_Desc().PushBack(QStringLiteral("Buys"));
        m_buys.r_Attr().DeclareItem(QStringLiteral("$TradeSet"));
        // T1 gives a unit price to work out, 1900 / 200 = 9.5. T2 has a cost but zero units, the
        // case where a division has no answer and the price is expected to be 0.
        AddTrade("T1", "B", 200, 1900.0);
        AddTrade("T2", "S", 0, 50.0);
    }
    // The window closes here, before any member of the fixture is destroyed.
    void TearDown() override { m_price.reset(); }

    // The cost is the total for the trade, not a price per unit. Date, URL and comment are the
    // same in each trade, so just the name, type, units and cost tell two of them apart.
    void AddTrade(const char* name, const char* type, unsigned units, double cost)
    {
        DovraField item = m_buys.r_Desc().PushBack(QString::fromLatin1(name));
        item.DeclareItem(QStringLiteral("BuySell")).r_data() = QString::fromLatin1(type);
        item.DeclareItem(QStringLiteral("Date")).r_data() = DovraData(20200103);
        item.DeclareItem(QStringLiteral("Units")).r_data() = DovraData(units);
        item.DeclareItem(QStringLiteral("Cost")).r_data() = DovraData(cost);
        item.DeclareItem(QStringLiteral("URL")).r_data() = QStringLiteral("https://contract.example");
        item.DeclareItem(QStringLiteral("Comments")).r_data() = QStringLiteral("noted");
    }
    CVantroOHLCvView* OpenPrice()
    {
        // The chart node is made once and kept, so a further call would open the window on the
        // same node.
        if (!m_chartNode)
            m_chartNode = PriceChartNode(m_ws.get());
        return OpenPriceView(m_ws.get(), m_chartNode, m_price);
    }
    enum Kind { Trades, Models, Divns };
    int Load(Kind kind)
    {
        // The handlers take the chart as a handle in WPARAM. m_price must be open by now, which is
        // why each test asserts OpenPrice first.
        const WPARAM chart = WPARAM(m_price->PriceChart()->GetHandle());
        const int r = kind == Trades ? m_price->On_CtrlTPositionsLoad(nullptr, chart, 0)
                      : kind == Models ? m_price->On_CtrlModellingLoad(nullptr, chart, 0)
                                       : m_price->On_CtrlDivnPaymentsLoad(nullptr, chart, 0);
        // Posted work runs before the return, so a test that looks at the markups or the workspace
        // sees the finished load.
        RunPosted();
        return r;
    }
    GraphMarkupPositions* Markup(const QString& name) const
    {
        // The result is null both when no markup has this name and when the one found is of
        // another class, so callers assert it before use.
        return dynamic_cast<GraphMarkupPositions*>(m_price->PriceChart()->GetGraphForm()->SelectMarkup(name));
    }
    // The whole workspace as one text lets a test show that nothing in it changed by comparing two
    // strings.
    QString Workspace() const { return m_ws->GetRoot().PrintText(1, 1); }

    DovraField m_account, m_trans, m_divns, m_loose, m_buys, m_chartNode;
    std::unique_ptr<CVantroOHLCvView> m_price;
};


TEST_F(PositionsLoad, TheChartsOfferTheLoadsWhileAPriceWindowAnswersThem)
{
    ASSERT_TRUE(OpenPrice());
    // This asks for receivers and sends nothing. It covers four codes, one more than the three
    // requests Load can make.
    for (unsigned code : {SNK_CtrlTPositionsLoad, SNK_CtrlModellingLoad, SNK_CtrlDivnPaymentsLoad, SNK_CtrlModelTrade})
        EXPECT_TRUE(ChartRequests_HasReceiver(m_price->PriceChart()->GetChartCtrlSink(), code)) << code;
}

TEST_F(PositionsLoad, ATransactionFolderSubscribesAMarkupNamedAfterItsAccount)
{
    ASSERT_TRUE(OpenPrice());
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    // Answers are used up in the order they are queued, so these three must match the order of the
    // Load calls below: trades, dividends, models.
    prompt.AnswerDialog(Pick(m_trans));
    prompt.AnswerDialog(Pick(m_divns));
    prompt.AnswerDialog(Pick(m_trans));
    QelpeventCapture capture;
    Load(Trades);
    Load(Divns);
    Load(Models);
    EXPECT_EQ(capture.Count(), 0u);
    // The transaction folder is picked twice and gives two separate nodes with the same path: Acc
    // under MarkupTrades and Transactions under MarkupModels.
    const struct {
        const char* group;
        const char* pathKey;
        const char* name;   // trades after their account, the others after their set
        QString path;
    } rows[] = {
        {"MarkupTrades", "TrdDatPth", "Acc", QStringLiteral("Prices\\Land1\\Politics\\Acc\\Transactions")},
        {"MarkupDivns", "DivnDatPth", "Dividends", QStringLiteral("Prices\\Land1\\Politics\\Acc\\Dividends")},
        {"MarkupModels", "TrdDatPth", "Transactions", QStringLiteral("Prices\\Land1\\Politics\\Acc\\Transactions")},
    };
    for (const auto& r : rows) {
        // The first row looks up OHLCv\MarkupTrades\Acc below the chart node.
        const DovraField node = m_chartNode.SelectObject(
            QStringLiteral("OHLCv\\%1\\%2").arg(QString::fromLatin1(r.group), QString::fromLatin1(r.name)));
        ASSERT_TRUE(node) << r.group;
        EXPECT_EQ(node.r_Attr().SelectItem(QString::fromLatin1(r.pathKey)).r_data().c_wstr(), r.path) << r.group;
        EXPECT_EQ(node.r_Attr().SelectItem(QStringLiteral("WldCrdStkCde")).r_data().c_wstr(), m_price->StockCode());
    }
    int kinds = 0;
    GraphForm* form = m_price->PriceChart()->GetGraphForm();
    // A position of 0 ends the walk. Three position markups mean that the trade and model loads of
    // one folder did not share a markup.
    for (int pos = form->EnumMarkups(); pos;)
        kinds += dynamic_cast<GraphMarkupPositions*>(form->GetNextMarkup(pos)) != nullptr;
    EXPECT_EQ(kinds, 3);
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join(u'\n'));
}

TEST_F(PositionsLoad, ATradeSetIsAppendedWithItsUnitPricesAndYesReplacesIt)
{
    ASSERT_TRUE(OpenPrice());
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    prompt.AnswerDialog(Pick(m_buys));
    Load(Trades);
    GraphMarkupPositions* m = Markup(QStringLiteral("Buys"));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->GetCount(), 2);
    // This reference points into the markup's own list, so it is read here and not after the later
    // loads that may refill that list.
    const SPositionItem& t1 = m->Items().At(0);
    EXPECT_EQ(t1.trdTyp, u'B');
    EXPECT_EQ(t1.qty, 200.0);
    EXPECT_EQ(t1.untPrc, 9.5);   // 1900 / 200
    EXPECT_EQ(t1.webRef, QStringLiteral("https://contract.example"));
    EXPECT_EQ(t1.note, QStringLiteral("noted"));
    // The stored 20200103 arrives as a day number, counted from 1899-12-30.
    EXPECT_EQ(t1.dte, 43833.0);   // 2020-01-03
    EXPECT_EQ(m->Items().At(1).untPrc, 0.0);   // no units

    // Yes empties the markup first: a set that lost an item leaves no stale record.
    m_buys.Delete(QStringLiteral("T2"));
    // The text is taken after T2 was deleted, so the deletion does not count as a difference. The
    // No and the Yes load must both leave it unchanged.
    const QString loaded = Workspace();
    prompt.AnswerDialog(Pick(m_buys));
    prompt.AnswerMessage(IDNO);
    Load(Trades);
    // The set now has one item, so a count still at 2 shows that No loaded nothing.
    EXPECT_EQ(m->GetCount(), 2);
    prompt.AnswerDialog(Pick(m_buys));
    prompt.AnswerMessage(IDYES);
    Load(Trades);
    // Appending without emptying first would give 2 + 1 = 3 records, and overwriting by name would
    // leave 2 with the stale T2.
    EXPECT_EQ(m->GetCount(), 1);
    EXPECT_EQ(Workspace(), loaded);
    int asked = 0;
    for (const auto& q : prompt.Questions())
        asked += q.text == QLatin1String("Trades position data items already exist, overwrite?");
    // The first load found no markup to overwrite and asked nothing, so the two questions come
    // from the No and the Yes load.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join(u'\n'));
}

TEST_F(PositionsLoad, WrongKindsAndAFolderOutsideAnyAccountChangeNothing)
{
    ASSERT_TRUE(OpenPrice());
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    const QString before = Workspace();
    const struct {
        const char* name;
        DovraField pick;
        Kind kind;
        const char* message;
        const char* module;
    } cases[] = {
        {"a price data set as trades", m_set, Trades, "Selected item NOT a trade positions data set",
         "CVantroChartView::On_CtrlTPositionsLoad"},
        {"transactions outside an account", m_loose, Trades, "Failed to find Account parent for transactions",
         "CVantroChartView::On_CtrlTPositionsLoad"},
        {"a trade set as models", m_buys, Models, "Selected item NOT a modelling positions data set",
         "CVantroOHLCvView::On_CtrlModellingLoad"},
        {"transactions as dividends", m_trans, Divns, "Selected item NOT a dividend payments data set",
         "CVantroOHLCvView::On_CtrlDivnPaymentsLoad"},
    };
    for (const auto& c : cases) {
        prompt.AnswerDialog(Pick(c.pick));
        // A fresh capture per row makes the count of 1 belong to that row alone.
        QelpeventCapture capture;
        // The handler returns 1 for a refused pick too, so the result says nothing about success
        // and the event has to be checked.
        EXPECT_EQ(Load(c.kind), 1) << c.name;
        ASSERT_EQ(capture.Count(), 1u) << c.name;
        EXPECT_EQ(capture.Events()[0].GetMessage(), QString::fromLatin1(c.message)) << c.name;
        EXPECT_EQ(capture.Events()[0].GetModule(), QString::fromLatin1(c.module)) << c.name;
        EXPECT_EQ(Workspace(), before) << c.name;
    }
    // The form is checked as well as the workspace text: after four refusals it holds no markup at
    // all.
    EXPECT_EQ(m_price->PriceChart()->GetGraphForm()->EnumMarkups(), 0);
}

} // namespace ChartPositionsLoadTest
