// The dividend, trade and modelled-trade markups: the box rules without a chart, and
// each kind on a price chart against a test pane that answers as the portfolio and
// modelling panes do (requests on the hub "MFC", one sink call per record, modelled
// trades after a "$REFRESH", error replies built on the failed request).
#include "ObjectModel/GraphAxis.h"
#include "Vantroplot/MarkupChartFixture.h"

#include "DovrauiCommands.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace GraphMarkupPositionsTest {

using PositionRules::Bit::Summary;
constexpr unsigned kTradeBuy = PositionRules::Bit::TradeBuy, kTradeSell = PositionRules::Bit::TradeSell,
                   kOpen = PositionRules::Bit::TradeOpen, kClosed = PositionRules::Bit::TradeClosed,
                   kMatched = PositionRules::Bit::TradeMatched, kPending = PositionRules::Bit::TradePending;

// --- Rules ----------------------------------------------------------------------------------

TEST(PositionRules, VisibilityFollowsTheLabelsPositionsBits)
{
    const auto D = EPositionKind::Divns, T = EPositionKind::Trades, M = EPositionKind::Models;
    const struct Row {
        const char* name;
        EPositionKind kind;
        char16_t type;
        double qty, qtyBkd;
        unsigned bits;
        bool shown;
    } rows[] = {
        {"dividends by default: buys", D, u'B', 100, 0, 3, true},
        {"dividends by default: sells", D, u'S', 100, 0, 3, true},
        {"dividends by default: no summary", D, u'P', 0, 0, 3, false},
        {"dividends: summary bit", D, u'P', 0, 0, 0x004, true},
        {"dividends: other letters never", D, u'X', 0, 0, 0xFFF, false},
        {"trades by default: no buy", T, u'B', 100, 0, 3, false},
        {"trades by default: no sell", T, u'S', 100, 0, 3, false},
        {"trades by default: no summary", T, u'P', 0, 0, 3, false},
        {"trades: other letters always", T, u'D', 0, 0, 0, true},
        {"open buy with BUY and OPEN", T, u'B', 100, 0, kTradeBuy | kOpen, true},
        {"open buy needs BUY", T, u'B', 100, 0, kOpen, false},
        {"open buy hidden by CLOSED alone", T, u'B', 100, 0, kTradeBuy | kClosed, false},
        {"1000 of 1000 booked is closed", T, u'B', 1000, 1000, kTradeBuy | kClosed, true},
        {"1000 of 1000 booked is not open", T, u'B', 1000, 1000, kTradeBuy | kOpen, false},
        {"matched sell", T, u'S', 40, 40, kTradeSell | kMatched, true},
        {"pending sell", T, u'S', 40, 10, kTradeSell | kPending, true},
        {"pending sell hidden by MATCHED alone", T, u'S', 40, 10, kTradeSell | kMatched, false},
        {"trades: summary bit", T, u'P', 0, 0, Summary, true},
        {"models by default: nothing", M, u'B', 10, 0, 3, false},
        {"models by default: no sells", M, u'S', 10, 0, 3, false},
        {"models: OPEN shows buys", M, u'B', 10, 0, 0x008, true},
        {"models: CLOSED shows sells", M, u'S', 10, 0, 0x010, true},
        {"models: summary bit", M, u'P', 0, 0, Summary, true},
        {"models: other letters never", M, u'X', 0, 0, 0xFFF, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PositionRules::Visible(r.kind, QChar(r.type), r.qty, r.qtyBkd, r.bits), r.shown) << r.name;
}

TEST(PositionRules, FillComparesTheCostPerUnitWithTheLastClose)
{
    const auto D = EPositionKind::Divns, T = EPositionKind::Trades, M = EPositionKind::Models;
    const struct Row {
        const char* name;
        EPositionKind kind;
        char16_t type;
        double totVal, qty;
        bool loss;
    } rows[] = {
        // Last close 10 throughout.
        {"buy dearer than the close loses", T, u'B', 1100, 100, true},
        {"buy at the close profits", T, u'B', 1000, 100, false},
        {"sell below the close loses", T, u'S', 900, 100, true},
        {"sell at the close profits", T, u'S', 1000, 100, false},
        {"negative sell quantity compares its magnitude", T, u'S', -900, -100, true},
        {"summary profits", T, u'P', 5000, 1, false},
        {"dividend dearer than the close", D, u'S', 1100, 100, true},
        {"model cheaper than the close", M, u'B', 900, 100, false},
        // No division by a zero quantity: a cost per no unit is infinitely dear, no cost
        // per no unit is undefined and never counts.
        {"zero quantity buy with a cost", T, u'B', 5, 0, true},
        {"zero quantity buy without cost", T, u'B', 0, 0, false},
        {"zero quantity sell with a cost", T, u'S', 5, 0, false},
        {"zero quantity sell without cost", T, u'S', 0, 0, false},
        {"zero quantity dividend without value", D, u'B', 0, 0, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PositionRules::Loss(r.kind, QChar(r.type), r.totVal, r.qty, 10.0), r.loss) << r.name;
}

TEST(PositionRules, TextsOfTheBoxAndThePage)
{
    SPositionItem item;
    item.trdTyp = u'S';
    item.qty = -1234.6;
    item.untPrc = 2.005;
    EXPECT_EQ(PositionRules::BoxText(item), QStringLiteral("S1235@2.00"));   // 2.005 is 2.00499.. as a double
    EXPECT_EQ(PositionRules::ProfitText(89), QStringLiteral("89.00"));
    EXPECT_EQ(PositionRules::ProfitText(-29), QStringLiteral("(29.00)"));
    EXPECT_EQ(PositionRules::Percentage(89, 911), QStringLiteral("9.8%"));
    EXPECT_EQ(PositionRules::Percentage(-29, 429), QStringLiteral("-6.8%"));
    EXPECT_EQ(PositionRules::Percentage(5, 0), QStringLiteral("n/a"));
    EXPECT_EQ(PositionRules::Percentage(0, 0), QStringLiteral("n/a"));
}

// --- Against a test pane --------------------------------------------------------------------

constexpr double kMar01 = 42795, kMar16 = 42810;
const QString kTrades = QStringLiteral("F\\Acc\\Transactions");
const QString kDivns = QStringLiteral("F\\Acc\\Dividends");
const QString kModels = QStringLiteral("M\\Acc\\Transactions");

struct Record {
    const char* key;
    const char* type;
    double dte, qty, qtyBkd, untPrc, trdVal, brkage, gst, totVal;
};

// The portfolio and modelling panes as the markups see them: one account each.
class TestPane : public QelpeerTarget
{
    QELP_DECLARE_MSGMAP()
public:
    TestPane() : QelpeerTarget("TestPane", 0) {}
    ~TestPane() override { DetachTarget(); }

    std::vector<Record> trades = {
        {"B1", "B", kMar01, 100, 0, 9.0, 900, 10, 1, 911},
        {"S1", "S", kMar16, 40, 40, 11.0, 440, 10, 1, 429},
    };
    QList<QelpeerMsg> requests;
    bool failDeletes = false;

    int Serve(QelpeerMsg* msg)
    {
        requests.append(*msg);
        const DovraField& data = msg->r_datn();
        const QString name = msg->GetName();
        const bool models = name.startsWith(QLatin1String("WSModel"));
        const QString path = data.SelectItem(QString::fromLatin1(
                                                 models ? "ModelsPath" : name.contains(QLatin1String("Divns")) ? "DivnsPath" : "TradesPath"))
                                 .r_data()
                                 .c_wstr();
        const bool known = path == kTrades || path == kDivns || path == kModels;
        if (!known || (failDeletes && name.endsWith(QLatin1String("Delete")))) {
            Qelpevent ev = Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(QStringLiteral("TestPane"));
            ev.Message(QStringLiteral("Cannot serve"));
            PostQelpeerMsg(msg->ExceptionFactory(ev));
            return 1;
        }
        const unsigned sink = data.SelectItem(QStringLiteral("SinkID")).r_data().c_uint();
        const unsigned code = data.SelectItem(QStringLiteral("QelpsysID")).r_data().c_uint();
        if (models) {
            DovraField refresh(QStringLiteral("Transactions"));
            refresh.r_Attr().DeclareItem(QStringLiteral("$REFRESH"), DovraData(0));
            PostQelpeerSnc(sink, code, refresh, 0, 0);
        }
        for (const Record& r : trades) {
            DovraField f(QString::fromLatin1(r.key));
            f.r_Attr().DeclareItem(QStringLiteral("AccId"), DovraData(QStringLiteral("ID-Acc")));
            f.r_Attr().DeclareItem(QStringLiteral("AccNam"), DovraData(QStringLiteral("Name Acc")));
            f.DeclareItem(QStringLiteral("Dte"), DovraData(r.dte));
            f.DeclareItem(QStringLiteral("TrdTyp"), DovraData(QString::fromLatin1(r.type)));
            f.DeclareItem(QStringLiteral("Cde"), DovraData(QStringLiteral("ABC")));
            f.DeclareItem(QStringLiteral("CpyDsc"), DovraData(QStringLiteral("ABC Ltd")));
            const std::pair<const char*, double> numbers[] = {
                {"Qty", r.qty},       {"QtyBkd", r.qtyBkd}, {"UntPrc", r.untPrc}, {"TrdVal", r.trdVal},
                {"Brkage", r.brkage}, {"GST", r.gst},       {"TotVal", r.totVal},
            };
            for (const auto& [key, value] : numbers)
                f.DeclareItem(QString::fromLatin1(key), DovraData(value));
            PostQelpeerSnc(sink, code, f, 0, 0);
        }
        return 1;
    }
};

const Qelp_MSGMAP* TestPane::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(), {
        Qelp_MSGMAP::Request("WSFolioTradeReg", &TestPane::Serve),
        Qelp_MSGMAP::Request("WSFolioTradeEdit", &TestPane::Serve),
        Qelp_MSGMAP::Request("WSFolioTradeDelete", &TestPane::Serve),
        Qelp_MSGMAP::Request("WSFolioDivnsReg", &TestPane::Serve),
        Qelp_MSGMAP::Request("WSModelTradeReg", &TestPane::Serve),
        Qelp_MSGMAP::Request("WSModelTradeEdit", &TestPane::Serve),
        Qelp_MSGMAP::Request("WSModelTradeDelete", &TestPane::Serve),
    });
    return &map;
}

using namespace MarkupChart;

struct PositionsExchange : ::testing::Test, MarkupChart::Chart {
    std::unique_ptr<QelpeerHub> hub;
    unsigned pump = 0;
    std::unique_ptr<TestPane> pane;

    void SetUp() override
    {
        if (!VantroIsStarted())
            ASSERT_EQ(StartupVantro(64), 1);
        hub = std::make_unique<QelpeerHub>("MFC");
        pump = CreateVantroPump(0, "MFC", hub.get(), nullptr);
        pane = std::make_unique<TestPane>();
        hub->RegisterTarget(pane.get());
        Open(*hub);
    }
    void TearDown() override
    {
        view.reset();
        pane.reset();
        CloseVantroPump(pump);
        hub.reset();
        Drained();
    }
    template <class T>
    T* Add(const char* group, const QString& tag, const QString& path)
    {
        return AddPositions<T>(group, tag, path, QStringLiteral("ABC"));
    }
};

TEST_F(PositionsExchange, TradesArriveAndRecalculateAgainstTheLastClose)
{
    auto* m = Add<GraphMarkupTrades>("MarkupTrades", QStringLiteral("Acc"), kTrades);
    EXPECT_EQ(m->Register4WSFolioTrades(), 1);
    ASSERT_TRUE(Drained());
    ASSERT_EQ(pane->requests.size(), 1);
    const DovraField& data = pane->requests[0].r_datn();
    const char* order[] = {"wParam", "lParam", "SinkID", "QelpsysID", "TradesPath", "WildcardStkCde"};
    ASSERT_EQ(data.GetCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(data.Child(i).GetName(), QString::fromLatin1(order[i]));
    EXPECT_EQ(data.Child(3).r_data().c_uint(), 2835u);
    EXPECT_EQ(Keys(m), (QStringList{"B1", "S1"}));

    // Recalculated once before the query; every bar closes at 10.
    m->EnsureCalculated();
    EXPECT_EQ(m->LastClose(), 10.0);
    const SPositionItem& b1 = m->Items().At(0);
    const SPositionItem& s1 = m->Items().At(1);
    EXPECT_EQ(b1.accId, QStringLiteral("ID-Acc"));
    EXPECT_EQ(s1.qtyBkd, 40.0);
    EXPECT_DOUBLE_EQ(b1.profit, 100 * 10.0 - 911);   // 89
    EXPECT_DOUBLE_EQ(s1.profit, 40 * 10.0 - 429);    // -29
    const SPositionItem& sum = m->Summary();
    EXPECT_EQ(sum.tag, QStringLiteral("Summary"));
    EXPECT_EQ(sum.note, QStringLiteral("Combined trade positions"));
    EXPECT_DOUBLE_EQ(sum.qty, 140);
    EXPECT_DOUBLE_EQ(sum.totVal, 1340);
    EXPECT_DOUBLE_EQ(sum.brkage, 20);
    EXPECT_DOUBLE_EQ(sum.gst, 2);
    EXPECT_DOUBLE_EQ(sum.profit, 60);
    EXPECT_DOUBLE_EQ(sum.untPrc, 1340.0 / 140.0);
    EXPECT_EQ(sum.anchorDate, m->LastDate());
    EXPECT_GT(m->LastDate(), kMar16);
    // Anchors on a price pane: the unit price at the record's date.
    EXPECT_EQ(b1.anchorValue, 9.0);
    EXPECT_EQ(b1.anchorDate, kMar01);
}

TEST_F(PositionsExchange, TradesDrawNothingUntilTheirFiltersAreOnAndThenSitAboveOrBelow)
{
    auto* m = Add<GraphMarkupTrades>("MarkupTrades", QStringLiteral("T"), kTrades);
    m->Register4WSFolioTrades();
    ASSERT_TRUE(Drained());
    GraphLabelPositions* label = Label(m);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->Positions(), 3u);
    EXPECT_EQ(label->LegendPieces().at(0).text, QStringLiteral("Trades (T)  SELL"));
    view->Paint();
    EXPECT_EQ(m->Items().At(0).drawn + m->Items().At(1).drawn + m->Summary().drawn, 0);

    // BUY and OPEN: the open buy; SELL is on already, MATCHED adds the matched sell.
    label->OnLabelContextRange(ID_TradesBuy);
    label->OnLabelContextRange(ID_TradesOpen);
    label->OnLabelContextRange(ID_TradesMatched);
    EXPECT_EQ(label->LegendPieces().at(0).text, QStringLiteral("Trades (T)  BUY,SELL,OPEN,MATCHED"));
    VantroCmdUI ui(ID_TradesOpen);
    label->OnUpdateLabelContextRange(ui);
    EXPECT_TRUE(ui.IsEnabled());
    view->Paint();
    const SPositionItem& b1 = m->Items().At(0);
    const SPositionItem& s1 = m->Items().At(1);
    EXPECT_EQ(b1.drawn, 1);
    EXPECT_EQ(s1.drawn, 1);
    EXPECT_EQ(m->Summary().drawn, 0);
    GraphAxis* x = form->SelectAxis(QStringLiteral("Period"));
    GraphAxis* y = form->SelectAxis(QStringLiteral("Price"));
    const int h = b1.hit.height();
    ASSERT_GT(h, 0);
    // 'B' hangs two text heights below its price, the rest stand three above.
    EXPECT_EQ(b1.hit.top(), y->Axis2devY(9.0, 0) + 2 * h);
    EXPECT_EQ(s1.hit.top(), y->Axis2devY(11.0, 0) - 3 * s1.hit.height());
    EXPECT_EQ(b1.hit.left(), x->Axis2devX(kMar01, 0) + 4 - b1.hit.width() / 2);

    // Hits run from the last record; a double click selects (no WebRef: nothing opened).
    ASSERT_EQ(m->SelectItem(s1.hit.center(), 1), m);
    EXPECT_EQ(m->GetSelected(), &s1);
    VantroCmdUI edit(ID_ObjectEdit);
    m->OnUpdateObjectEdit(edit);
    EXPECT_TRUE(edit.IsEnabled());
    m->OnObjectEdit();
    ASSERT_TRUE(Drained());
    ASSERT_EQ(pane->requests.size(), 2);   // the registration and the edit
    EXPECT_EQ(pane->requests[1].GetName(), QStringLiteral("WSFolioTradeEdit"));
    EXPECT_EQ(pane->requests[1].r_datn().Child(5).GetName(), QStringLiteral("ContractId"));
    EXPECT_EQ(pane->requests[1].r_datn().Child(5).r_data().c_wstr(), QStringLiteral("S1"));

    // Toggling twice restores the stored mask.
    label->OnLabelContextRange(ID_TradesSummary);
    label->OnLabelContextRange(ID_TradesSummary);
    EXPECT_EQ(label->Positions(), 3u | kTradeBuy | kOpen | kMatched);
}

TEST_F(PositionsExchange, DividendsShowBuysAndSellsByDefaultAndOfferNoEdits)
{
    auto* m = Add<GraphMarkupDivns>("MarkupDivns", QStringLiteral("D"), kDivns);
    m->Register4WSFolioDivns();
    ASSERT_TRUE(Drained());
    EXPECT_EQ(pane->requests[0].r_datn().SelectItem(QStringLiteral("DivnsPath")).r_data().c_wstr(), kDivns);
    EXPECT_EQ(pane->requests[0].r_datn().SelectItem(QStringLiteral("QelpsysID")).r_data().c_uint(), 2839u);
    EXPECT_EQ(Label(m)->LegendPieces().at(0).text, QStringLiteral("Dividends (D) OPEN, CLOSED"));
    view->Paint();
    EXPECT_EQ(m->Items().At(0).drawn, 1);
    EXPECT_EQ(m->Items().At(1).drawn, 1);
    EXPECT_EQ(m->Summary().drawn, 0);
    ASSERT_TRUE(m->SelectItem(m->Items().At(0).hit.center(), 4));
    VantroCmdUI edit(ID_ObjectEdit);
    m->OnUpdateObjectEdit(edit);
    EXPECT_FALSE(edit.IsEnabled());
}

TEST_F(PositionsExchange, ModelsShowExactlyTheLastPublicationAndADeleteFailureLeavesNoError)
{
    auto* m = Add<GraphMarkupModels>("MarkupModels", QStringLiteral("M"), kModels);
    m->Register4WSModelTrades();
    ASSERT_TRUE(Drained());
    EXPECT_EQ(Keys(m), (QStringList{"B1", "S1"}));
    pane->trades = {{"X9", "B", kMar16, 5, 0, 10, 50, 0, 0, 50}};
    m->Register4WSModelTrades();
    ASSERT_TRUE(Drained());
    EXPECT_EQ(Keys(m), QStringList{"X9"});

    // Nothing drawn until the label's OPEN is on.
    view->Paint();
    EXPECT_EQ(m->Items().At(0).drawn, 0);
    Label(m)->OnLabelContextRange(ID_ModelTradesOpen);
    view->Paint();
    ASSERT_EQ(m->Items().At(0).drawn, 1);

    // The replay cursor hides trades dated after it.
    m->SetReplayCursor(1, kMar01);
    view->Paint();
    EXPECT_EQ(m->Items().At(0).drawn, 0);
    m->SetReplayCursor(0, 0);
    view->Paint();
    ASSERT_EQ(m->Items().At(0).drawn, 1);

    pane->failDeletes = true;
    QelpeventCapture capture;
    ASSERT_TRUE(m->SelectItem(m->Items().At(0).hit.center(), 2));
    m->OnObjectDelete();
    ASSERT_TRUE(Drained());
    EXPECT_FALSE(m->IsInError());
    EXPECT_EQ(Keys(m), QStringList{"X9"});
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_TRUE(capture.Events()[0].GetAdvice().contains(QStringLiteral("Modelling delete request abandoned")));
}

TEST_F(PositionsExchange, AFailedRegistrationPutsOnlyItsMarkupInError)
{
    auto* good = Add<GraphMarkupTrades>("MarkupTrades", QStringLiteral("Good"), kTrades);
    auto* bad = Add<GraphMarkupTrades>("MarkupTrades", QStringLiteral("Bad"), QStringLiteral("F\\Nobody"));
    QelpeventCapture capture;
    good->Register4WSFolioTrades();
    bad->Register4WSFolioTrades();
    ASSERT_TRUE(Drained());
    EXPECT_FALSE(good->IsInError());
    EXPECT_TRUE(bad->IsInError());
    ASSERT_EQ(capture.Count(), 1u);
    const QStringList advice = capture.Events()[0].GetAdvice();
    EXPECT_TRUE(advice.contains(QStringLiteral("Portfolio services request abandoned"))) << qPrintable(advice.join('\n'));
    EXPECT_TRUE(advice.contains(QStringLiteral("Trade markups for [Bad] disabled")));
    EXPECT_EQ(Label(bad)->LegendPieces().at(0).text, QStringLiteral("Trades (Bad)  In-Error"));
}

TEST_F(PositionsExchange, TradeSetAppendsTakeTheUnitPriceFromTheCost)
{
    auto* m = Add<GraphMarkupTrades>("MarkupTrades", QStringLiteral("Set"), QString());
    m->AppendItem(QStringLiteral("T1"), QStringLiteral("Buy"), kMar01, 200, 1900.0, QString(), QString(), QString());
    m->AppendItem(QStringLiteral("t1"), QStringLiteral("Buy"), kMar01, 200, 2000.0, QString(), QString(), QString());
    m->AppendItem(QStringLiteral("Z"), QStringLiteral("Sell"), kMar16, 0, 50.0, QString(), QString(), QString());
    ASSERT_EQ(m->GetCount(), 2);   // one record per key, case ignored
    EXPECT_EQ(m->Items().At(0).untPrc, 10.0);
    EXPECT_EQ(PositionRules::BoxText(m->Items().At(0)), QStringLiteral("B200@10.00"));
    EXPECT_EQ(m->Items().At(1).untPrc, 0.0);   // no units: no price

    auto* d = Add<GraphMarkupDivns>("MarkupDivns", QStringLiteral("Pay"), QString());
    d->AppendItem(QStringLiteral("P1"), QStringLiteral("B"), kMar01, 100, 50.0, QString(), QString(), QString());
    EXPECT_EQ(d->Items().At(0).untPrc, 0.0);   // the dividends' local append keeps its fields
}

TEST_F(PositionsExchange, ARestoredChartRegistersEachKindWithItsSavedPathAndKeepsItsFilters)
{
    DovraField props(QStringLiteral("Props"));
    const struct {
        const char* group;
        const char* marker;
        const char* pathKey;
        QString path;
    } saved[] = {
        {"MarkupTrades", "$Trades", "TrdDatPth", kTrades},
        {"MarkupDivns", "$Divns", "DivnDatPth", kDivns},
        {"MarkupModels", "$Models", "TrdDatPth", kModels},
    };
    for (const auto& s : saved) {
        DovraField node = props.DeclareItem(QString::fromLatin1(s.group)).DeclareItem(QStringLiteral("Acc"));
        node.r_Attr().DeclareItem(QString::fromLatin1(s.marker), DovraData(0));
        node.r_Attr().DeclareItem(QString::fromLatin1(s.pathKey), DovraData(s.path));
        node.r_Attr().DeclareItem(QStringLiteral("WldCrdStkCde"), DovraData(QStringLiteral("ABC")));
    }
    DovraField tradesLabel = props.SelectItem(QStringLiteral("MarkupTrades")).SelectItem(QStringLiteral("Acc"))
                                 .DeclareItem(QStringLiteral("Trades"));
    tradesLabel.DeclareItem(QStringLiteral("Positions"), DovraData(0x20Cu));
    tradesLabel.DeclareItem(QStringLiteral("BrushBox"), DovraData(1));   // the older layout's
    EXPECT_EQ(chart->Create_Markups(chart, props, QStringLiteral("Period"), QStringLiteral("Price")), 3u);
    ASSERT_TRUE(Drained());
    ASSERT_EQ(pane->requests.size(), 3);
    QStringList names;
    for (const QelpeerMsg& r : pane->requests)
        names << r.GetName();
    EXPECT_EQ(names, (QStringList{"WSFolioTradeReg", "WSModelTradeReg", "WSFolioDivnsReg"}));
    EXPECT_EQ(pane->requests[0].r_datn().SelectItem(QStringLiteral("WildcardStkCde")).r_data().c_wstr(),
              QStringLiteral("ABC"));

    int restored = 0;
    GraphMarkupTrades* trades = nullptr;
    for (int pos = form->EnumMarkups(); pos;)
        if (auto* p = dynamic_cast<GraphMarkupPositions*>(form->GetNextMarkup(pos))) {
            ++restored;
            EXPECT_EQ(Keys(p), (QStringList{"B1", "S1"})) << p->Desc().className;
            if (!trades)
                trades = dynamic_cast<GraphMarkupTrades*>(p);
        }
    EXPECT_EQ(restored, 3);
    ASSERT_TRUE(trades);
    GraphLabelPositions* label = Label(trades);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->Positions(), 0x20Cu);
    EXPECT_FALSE(tradesLabel.Exists(QStringLiteral("BrushBox")));

    // A paste takes the cosmetics but never the filters.
    DovraField copied(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("Trades")));
    copied.DeclareItem(QStringLiteral("Positions"), DovraData(1u));
    label->PasteGridProps(copied, 0);
    EXPECT_EQ(label->Positions(), 0x20Cu);
}

}   // namespace GraphMarkupPositionsTest
