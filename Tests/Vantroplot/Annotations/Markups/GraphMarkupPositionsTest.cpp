// The dividend, trade and modelled-trade markups: the box rules without a chart, and
// each kind on a price chart against a test pane that answers as the portfolio and
// modelling panes do (requests on the hub "MFC", one sink call per record, modelled
// trades after a "$REFRESH", error replies built on the failed request).
#include "Controls/ChartIndicatorCtrl.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "Vantroplot/IndicatorWindowFixture.h"
#include "Vantroplot/MarkupChartFixture.h"

#include "DovrauiCommands.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>
#include <QMenu>
#include <QTest>
#include <cmath>
#include <memory>

namespace GraphMarkupPositionsTest {

using PositionRules::Bit::Summary;
// Short names for the trades' bits. The same mask is read differently by each kind of markup: 3
// shows a dividend's buys and sells but draws no trade and no modelled trade.
constexpr unsigned kTradeBuy = PositionRules::Bit::TradeBuy, kTradeSell = PositionRules::Bit::TradeSell,
                   kOpen = PositionRules::Bit::TradeOpen, kClosed = PositionRules::Bit::TradeClosed,
                   kMatched = PositionRules::Bit::TradeMatched, kPending = PositionRules::Bit::TradePending;

// --- Rules ----------------------------------------------------------------------------------

TEST(PositionRules, VisibilityFollowsTheLabelsPositionsBits)
{
    // Each row runs one record through the filter. For trades the side bit and a state bit must
    // both fit. A buy is closed once all of it is booked (1000 of 1000) and open before that (0 of
    // 100); a sell is matched when all is booked (40 of 40) and pending otherwise (10 of 40).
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
        {"trades under mask 3: no buy", T, u'B', 100, 0, 3, false},
        {"trades under mask 3: no sell", T, u'S', 100, 0, 3, false},
        {"trades under mask 3: no summary", T, u'P', 0, 0, 3, false},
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
        {"models under mask 3: nothing", M, u'B', 10, 0, 3, false},
        {"models under mask 3: no sells", M, u'S', 10, 0, 3, false},
        {"models: OPEN shows buys", M, u'B', 10, 0, 0x008, true},
        {"models: CLOSED shows sells", M, u'S', 10, 0, 0x010, true},
        {"models: summary bit", M, u'P', 0, 0, Summary, true},
        {"models: other letters never", M, u'X', 0, 0, 0xFFF, false},
    };
    // The rows are checked with EXPECT and their name, so one failing case does not hide the rest.
    for (const Row& r : rows)
        EXPECT_EQ(PositionRules::Visible(r.kind, QChar(r.type), r.qty, r.qtyBkd, r.bits), r.shown) << r.name;
}

TEST(PositionRules, FillComparesTheCostPerUnitWithTheLastClose)
{
    // The cost per unit is totVal / qty. A traded buy loses above the close (1100 / 100 = 11
    // against 10), a traded sell below it (900 / 100 = 9). Dividends are compared as buys whatever
    // their letter: the "S" at 11 counts as a loss, which a traded sell at 11 would not.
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
    // A zero quantity needs no special case in the comparison: 5 / 0 is infinite, so above 10 but
    // not below it, and 0 / 0 is NaN, for which both comparisons are false.
    for (const Row& r : rows)
        EXPECT_EQ(PositionRules::Loss(r.kind, QChar(r.type), r.totVal, r.qty, 10.0), r.loss) << r.name;
}

TEST(PositionRules, TextsOfTheBoxAndThePage)
{
    SPositionItem item;
    item.trdTyp = u'S';
    // The sign is dropped and the units are rounded to a whole number: -1234.6 becomes 1235, with
    // the side told by the letter.
    item.qty = -1234.6;
    item.untPrc = 2.005;
    EXPECT_EQ(PositionRules::BoxText(item), QStringLiteral("S1235@2.00"));   // 2.005 is 2.00499.. as a double
    EXPECT_EQ(PositionRules::ProfitText(89), QStringLiteral("89.00"));
    // A loss is put in brackets in place of the minus sign, while a percentage keeps its minus.
    EXPECT_EQ(PositionRules::ProfitText(-29), QStringLiteral("(29.00)"));
    // Profit over cost: 89 / 911 is 9.77 %, shown with one decimal. With a cost of zero there is
    // no ratio, so the text is "n/a" even if the profit is zero too.
    EXPECT_EQ(PositionRules::Percentage(89, 911), QStringLiteral("9.8%"));
    EXPECT_EQ(PositionRules::Percentage(-29, 429), QStringLiteral("-6.8%"));
    EXPECT_EQ(PositionRules::Percentage(5, 0), QStringLiteral("n/a"));
    EXPECT_EQ(PositionRules::Percentage(0, 0), QStringLiteral("n/a"));
}

// The texts follow C's printf: an exact binary half rounds to the even digit.
TEST(PositionRules, TextsRoundExactHalvesAsPrintfDoes)
{
    // Builds the box text from just the three fields it is made of; everything else in the item
    // keeps its default.
    const auto box = [](char16_t type, double qty, double price) {
        SPositionItem item;
        item.trdTyp = type;
        item.qty = qty;
        item.untPrc = price;
        return PositionRules::BoxText(item);
    };
    // Each value is a tie that binary holds exactly, so the rounding rule alone decides: 12.5 goes
    // down to 12 and 13.5 up to 14, 0.125 to 0.12 and 0.375 to 0.38. Rounding halves away from
    // zero would give 13, 14, 0.13 and 0.38.
    const struct Row {
        const char* name;
        QString text;
        const char* expected;
    } rows[] = {
        {"12.5 units", box(u'B', 12.5, 40), "B12@40.00"},
        {"13.5 units at an eighth", box(u'S', -13.5, 0.125), "S14@0.12"},
        {"half a unit at three eighths", box(u'B', 0.5, 0.375), "B0@0.38"},
        {"profit of an eighth", PositionRules::ProfitText(0.125), "0.12"},
        {"loss of five eighths", PositionRules::ProfitText(-0.625), "(0.62)"},
        {"a quarter per cent", PositionRules::Percentage(1, 400), "0.2%"},
        {"three quarters per cent", PositionRules::Percentage(-3, 400), "-0.8%"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.text, QString::fromLatin1(r.expected)) << r.name;
}

// --- Against a test pane --------------------------------------------------------------------

// The legend entry as one line (its pieces joined).
QString Legend(GraphLabelPositions* label)
{
    // The title piece ends in a blank and the trades' filter words begin with one, which is why
    // the expected texts have two blanks after the bracket.
    QString text;
    for (const auto& piece : label->LegendPieces())
        text += piece.text;
    return text;
}

constexpr double kMar01 = 42795, kMar16 = 42810;
// The paths that the test pane knows; a request for any other path is refused.
const QString kTrades = QStringLiteral("F\\Acc\\Transactions");
const QString kDivns = QStringLiteral("F\\Acc\\Dividends");
const QString kModels = QStringLiteral("M\\Acc\\Transactions");

// One row of a reply in the order of the initialisers. In the default rows totVal includes the
// costs: a buy adds them (900 + 10 + 1 = 911), a sell subtracts them (440 - 10 - 1 = 429).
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
    // Detached while the members still exist; they are destroyed after the destructor's body.
    ~TestPane() override { DetachTarget(); }

    // The two rows fall under different filters: B1 has nothing booked and is an open buy, S1 has
    // 40 of 40 booked and is a matched sell. All three kinds of markup are served from this one
    // list.
    std::vector<Record> trades = {
        {"B1", "B", kMar01, 100, 0, 9.0, 900, 10, 1, 911},
        {"S1", "S", kMar16, 40, 40, 11.0, 440, 10, 1, 429},
    };
    QList<QelpeerMsg> requests;
    // Refuses the requests whose name ends in "Delete"; registrations and edits are still
    // answered.
    bool failDeletes = false;

    // Answers every request in the map. The request's name decides which field holds the path and
    // whether a refresh comes first. An edit or delete leaves trades as it is and, unless refused,
    // is answered with the full list again.
    int Serve(QelpeerMsg* msg)
    {
        // Kept before anything is checked, so refused requests are counted as well.
        requests.append(*msg);
        const DovraField& data = msg->r_datn();
        const QString name = msg->GetName();
        const bool models = name.startsWith(QLatin1String("WSModel"));
        // Each kind sends its path under a field name of its own. The model requests are told by
        // their prefix, the dividends by "Divns" in the name, and the rest are trades.
        const QString path = data.SelectItem(QString::fromLatin1(
                                                 models ? "ModelsPath" : name.contains(QLatin1String("Divns")) ? "DivnsPath" : "TradesPath"))
                                 .r_data()
                                 .c_wstr();
        const bool known = path == kTrades || path == kDivns || path == kModels;
        if (!known || (failDeletes && name.endsWith(QLatin1String("Delete")))) {
            Qelpevent ev = Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(QStringLiteral("TestPane"));
            ev.Message(QStringLiteral("Cannot serve"));
            // Built on the failed request, so its payload goes back and the markup that asked can
            // recognise the reply as its own.
            PostQelpeerMsg(msg->ExceptionFactory(ev));
            return 1;
        }
        const unsigned sink = data.SelectItem(QStringLiteral("SinkID")).r_data().c_uint();
        const unsigned code = data.SelectItem(QStringLiteral("QelpsysID")).r_data().c_uint();
        // Only the modelled trades open with a refresh. It tells the markup to drop what it holds,
        // so a key that does not come again disappears.
        if (models) {
            DovraField refresh(QStringLiteral("Transactions"));
            refresh.r_Attr().DeclareItem(QStringLiteral("$REFRESH"), DovraData(0));
            PostQelpeerSnc(sink, code, refresh, 0, 0);
        }
        for (const Record& r : trades) {
            DovraField f(QString::fromLatin1(r.key));
            // The account travels as attributes of the record, while the trade's own values are
            // its children.
            f.r_Attr().DeclareItem(QStringLiteral("AccId"), DovraData(QStringLiteral("ID-Acc")));
            f.r_Attr().DeclareItem(QStringLiteral("AccNam"), DovraData(QStringLiteral("Name Acc")));
            // A day number held as a double, unlike the yyyymmdd integers of the events pane.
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
            // Goes to the sink and code named in the request, so no list of subscribers is kept
            // and a reply reaches just the markup that asked.
            PostQelpeerSnc(sink, code, f, 0, 0);
        }
        return 1;
    }
};

const Qelp_MSGMAP* TestPane::QelpeerMsgMap()
{
    // Built on the first call and chained to the base target's map. Dividends have a registration
    // but no edit or delete, in line with their markup offering neither.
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

// Hub, pump and pane around a price chart. Requests and records are queued, so a test drains the
// queue before it reads pane->requests or a markup's items.
struct PositionsExchange : ::testing::Test, MarkupChart::Chart {
    std::unique_ptr<QelpeerHub> hub;
    unsigned pump = 0;
    std::unique_ptr<TestPane> pane;

    void SetUp() override
    {
        // Started by the first test that needs it and kept for the whole process; TearDown leaves
        // it running.
        if (!VantroIsStarted())
            ASSERT_EQ(StartupVantro(64), 1);
        hub = std::make_unique<QelpeerHub>("MFC");
        pump = CreateVantroPump(0, "MFC", hub.get(), nullptr);
        pane = std::make_unique<TestPane>();
        // Registered before the chart opens, so that requests from its markups have somewhere to
        // go.
        hub->RegisterTarget(pane.get());
        Open(*hub);
    }
    void TearDown() override
    {
        // The view is destroyed first, while the pane and hub its markups talk to still exist, and
        // the pump before the hub it points to. The final drain clears what is left in the queue.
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
    // Returns 1 once the request is posted; the records arrive during the drain that follows.
    EXPECT_EQ(m->Register4WSFolioTrades(), 1);
    ASSERT_TRUE(Drained());
    ASSERT_EQ(pane->requests.size(), 1);
    const DovraField& data = pane->requests[0].r_datn();
    const char* order[] = {"wParam", "lParam", "SinkID", "QelpsysID", "TradesPath", "WildcardStkCde"};
    // Count and position are both checked, so an added or moved field fails here even if its name
    // is right.
    ASSERT_EQ(data.GetCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(data.Child(i).GetName(), QString::fromLatin1(order[i]));
    // The code the pane echoes in its sink calls. It differs by kind: the dividends ask for 2839.
    EXPECT_EQ(data.Child(3).r_data().c_uint(), 2835u);
    EXPECT_EQ(Keys(m), (QStringList{"B1", "S1"}));

    // Recalculated once before the query; every bar closes at 10.
    m->EnsureCalculated();
    EXPECT_EQ(m->LastClose(), 10.0);
    const SPositionItem& b1 = m->Items().At(0);
    const SPositionItem& s1 = m->Items().At(1);
    EXPECT_EQ(b1.accId, QStringLiteral("ID-Acc"));
    EXPECT_EQ(s1.qtyBkd, 40.0);
    // Units times the last close less the total value, for buys and sells alike: 1000 - 911 = 89
    // and 400 - 429 = -29.
    EXPECT_DOUBLE_EQ(b1.profit, 100 * 10.0 - 911);   // 89
    EXPECT_DOUBLE_EQ(s1.profit, 40 * 10.0 - 429);    // -29
    const SPositionItem& sum = m->Summary();
    EXPECT_EQ(sum.tag, QStringLiteral("Summary"));
    EXPECT_EQ(sum.note, QStringLiteral("Combined trade positions"));
    // The summary adds both sides without netting them: 100 + 40 units and 911 + 429 of value.
    EXPECT_DOUBLE_EQ(sum.qty, 140);
    EXPECT_DOUBLE_EQ(sum.totVal, 1340);
    EXPECT_DOUBLE_EQ(sum.brkage, 20);
    EXPECT_DOUBLE_EQ(sum.gst, 2);
    EXPECT_DOUBLE_EQ(sum.profit, 60);
    // Worked out from the sums, about 9.57, and not as an average of the two unit prices, which
    // would be 10.
    EXPECT_DOUBLE_EQ(sum.untPrc, 1340.0 / 140.0);
    // The summary has no date of its own, so it stands at the last bar, which lies after both
    // trades.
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
    // The mask of a chart saved with SELL alone: no entry is drawn.
    *label->Setting("Positions") = DovraData(3u);
    EXPECT_EQ(Legend(label), QStringLiteral("Trades (T)  SELL"));
    view->Paint();
    // The drawn marks are 0 or 1, so a sum of 0 means that neither record nor the summary was
    // drawn.
    EXPECT_EQ(m->Items().At(0).drawn + m->Items().At(1).drawn + m->Summary().drawn, 0);

    // BUY and OPEN: the open buy; SELL is on already, MATCHED adds the matched sell.
    label->OnLabelContextRange(ID_TradesBuy);
    label->OnLabelContextRange(ID_TradesOpen);
    label->OnLabelContextRange(ID_TradesMatched);
    // The words follow a fixed order and not the order in which the bits were switched on.
    EXPECT_EQ(Legend(label), QStringLiteral("Trades (T)  BUY,SELL,OPEN,MATCHED"));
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
    // Centred four pixels to the right of the date, with whole-number halving: a box 61 wide at x
    // = 100 begins at 100 + 4 - 30 = 74.
    EXPECT_EQ(b1.hit.left(), x->Axis2devX(kMar01, 0) + 4 - b1.hit.width() / 2);

    // Hits run from the last record; a double click selects, and without a WebRef (no
    // page to open) asks for the record's edit.
    ASSERT_EQ(m->SelectItem(s1.hit.center(), 1), m);
    // The selection points at the record held in the list itself, so addresses can be compared.
    EXPECT_EQ(m->GetSelected(), &s1);
    ASSERT_TRUE(Drained());
    ASSERT_EQ(pane->requests.size(), 2);   // the registration and the double click's edit
    VantroCmdUI edit(ID_ObjectEdit);
    m->OnUpdateObjectEdit(edit);
    EXPECT_TRUE(edit.IsEnabled());
    m->OnObjectEdit();
    ASSERT_TRUE(Drained());
    ASSERT_EQ(pane->requests.size(), 3);   // and the edit chosen
    // Index 0 is the registration. The edit from the double click and the one from the command
    // must be alike, naming the record by its key.
    for (int i : {1, 2}) {
        EXPECT_EQ(pane->requests[i].GetName(), QStringLiteral("WSFolioTradeEdit"));
        EXPECT_EQ(pane->requests[i].r_datn().Child(5).GetName(), QStringLiteral("ContractId"));
        EXPECT_EQ(pane->requests[i].r_datn().Child(5).r_data().c_wstr(), QStringLiteral("S1"));
    }

    // Toggling twice restores the stored mask.
    label->OnLabelContextRange(ID_TradesSummary);
    label->OnLabelContextRange(ID_TradesSummary);
    // SELL does not appear by name because the 3 from the start of the test already contains it.
    EXPECT_EQ(label->Positions(), 3u | kTradeBuy | kOpen | kMatched);
}

TEST_F(PositionsExchange, DividendsShowBuysAndSellsByDefaultUpToTheReplayCursorAndOfferNoEdits)
{
    auto* m = Add<GraphMarkupDivns>("MarkupDivns", QStringLiteral("D"), kDivns);
    m->Register4WSFolioDivns();
    ASSERT_TRUE(Drained());
    EXPECT_EQ(pane->requests[0].r_datn().SelectItem(QStringLiteral("DivnsPath")).r_data().c_wstr(), kDivns);
    EXPECT_EQ(pane->requests[0].r_datn().SelectItem(QStringLiteral("QelpsysID")).r_data().c_uint(), 2839u);
    // For dividends the two low bits read as OPEN and CLOSED, and they are on by default; the same
    // value on a trades label reads as SELL.
    EXPECT_EQ(Legend(Label(m)), QStringLiteral("Dividends (D) OPEN, CLOSED"));
    view->Paint();
    EXPECT_EQ(m->Items().At(0).drawn, 1);
    EXPECT_EQ(m->Items().At(1).drawn, 1);
    EXPECT_EQ(m->Summary().drawn, 0);
    EXPECT_EQ(m->Summary().qty, 140.0);

    // A replay cursor between the two: the later payment is neither drawn nor summed, and
    // the last bar is no later than the cursor.
    m->SetReplayCursor(1, kMar01);
    view->Paint();
    EXPECT_EQ(m->Items().At(0).drawn, 1);
    EXPECT_EQ(m->Items().At(1).drawn, 0);
    EXPECT_EQ(m->Summary().qty, 100.0);
    EXPECT_LE(m->LastDate(), kMar01);
    // Switches the replay off. The hidden record was kept all along, so it returns with the next
    // paint and without a new request.
    m->SetReplayCursor(0, 0);
    view->Paint();
    EXPECT_EQ(m->Items().At(1).drawn, 1);
    EXPECT_EQ(m->Summary().qty, 140.0);
    ASSERT_TRUE(m->SelectItem(m->Items().At(0).hit.center(), 4));
    VantroCmdUI edit(ID_ObjectEdit);
    m->OnUpdateObjectEdit(edit);
    // A record is selected, so the command is disabled because of the kind and not for want of a
    // selection.
    EXPECT_FALSE(edit.IsEnabled());
}

TEST_F(PositionsExchange, ModelsShowExactlyTheLastPublicationAndADeleteFailureLeavesNoError)
{
    auto* m = Add<GraphMarkupModels>("MarkupModels", QStringLiteral("M"), kModels);
    m->Register4WSModelTrades();
    ASSERT_TRUE(Drained());
    EXPECT_EQ(Keys(m), (QStringList{"B1", "S1"}));
    // The pane now has a different set. B1 and S1 must go although nobody deletes them one by one:
    // the refresh before X9 clears them.
    pane->trades = {{"X9", "B", kMar16, 5, 0, 10, 50, 0, 0, 50}};
    m->Register4WSModelTrades();
    ASSERT_TRUE(Drained());
    EXPECT_EQ(Keys(m), QStringList{"X9"});

    // Under the mask 3 of older charts nothing is drawn until the label's OPEN is on.
    *Label(m)->Setting("Positions") = DovraData(3u);
    view->Paint();
    EXPECT_EQ(m->Items().At(0).drawn, 0);
    // Adds OPEN to the mask; for models that bit stands for the buys, and X9 is one.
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
    // The click uses the box from the last paint, so the paint just before it, with the replay
    // off, is needed for the record to be found.
    ASSERT_TRUE(m->SelectItem(m->Items().At(0).hit.center(), 2));
    m->OnObjectDelete();
    ASSERT_TRUE(Drained());
    // A refused delete is reported but does not disable the markup, unlike a refused registration.
    // The record stays listed, because the markup does not remove it before the pane publishes a
    // new set.
    EXPECT_FALSE(m->IsInError());
    EXPECT_EQ(Keys(m), QStringList{"X9"});
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_TRUE(capture.Events()[0].GetAdvice().contains(QStringLiteral("Modelling delete request abandoned")));
}

TEST_F(PositionsExchange, AFailedRegistrationPutsOnlyItsMarkupInError)
{
    auto* good = Add<GraphMarkupTrades>("MarkupTrades", QStringLiteral("Good"), kTrades);
    // The pane knows no such path, so this registration fails while the other, made just before,
    // is served.
    auto* bad = Add<GraphMarkupTrades>("MarkupTrades", QStringLiteral("Bad"), QStringLiteral("F\\Nobody"));
    // Created before the drain, since that is when the refusal arrives and is reported.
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
    // The state takes the place of the filter words, so the legend itself shows which markup has
    // failed.
    EXPECT_EQ(Legend(Label(bad)), QStringLiteral("Trades (Bad)  In-Error"));
}

TEST_F(PositionsExchange, TradeSetAppendsTakeTheUnitPriceFromTheCost)
{
    auto* m = Add<GraphMarkupTrades>("MarkupTrades", QStringLiteral("Set"), QString());
    // Local append without a pane. The unit price is the cost over the units: 1900 / 200 = 9.5
    // here, then 2000 / 200 = 10 when "t1" takes the same place.
    m->AppendItem(QStringLiteral("T1"), QStringLiteral("Buy"), kMar01, 200, 1900.0, QString(), QString(), QString());
    m->AppendItem(QStringLiteral("t1"), QStringLiteral("Buy"), kMar01, 200, 2000.0, QString(), QString(), QString());
    // 50 over no units would be infinite; the price is left at 0 instead.
    m->AppendItem(QStringLiteral("Z"), QStringLiteral("Sell"), kMar16, 0, 50.0, QString(), QString(), QString());
    ASSERT_EQ(m->GetCount(), 2);   // one record per key, case ignored
    EXPECT_EQ(m->Items().At(0).untPrc, 10.0);
    // The type came in as the word "Buy" and is shown by its first letter.
    EXPECT_EQ(PositionRules::BoxText(m->Items().At(0)), QStringLiteral("B200@10.00"));
    EXPECT_EQ(m->Items().At(1).untPrc, 0.0);   // no units: no price

    auto* d = Add<GraphMarkupDivns>("MarkupDivns", QStringLiteral("Pay"), QString());
    d->AppendItem(QStringLiteral("P1"), QStringLiteral("B"), kMar01, 100, 50.0, QString(), QString(), QString());
    // Dividing as the trades do would give 0.5 here, so a shared append must not apply that rule
    // to dividends.
    EXPECT_EQ(d->Items().At(0).untPrc, 0.0);   // the dividends' local append keeps its fields
}

TEST_F(PositionsExchange, ARestoredChartRegistersEachKindWithItsSavedPathAndKeepsItsFilters)
{
    DovraField props(QStringLiteral("Props"));
    // Trades and models store their path under the same key, so group and marker have to tell the
    // two kinds apart.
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
    // A mask that is neither the default nor 3, so finding it again proves that it was read from
    // the layout.
    tradesLabel.DeclareItem(QStringLiteral("Positions"), DovraData(0x20Cu));
    tradesLabel.DeclareItem(QStringLiteral("BrushBox"), DovraData(1));   // the older layout's
    // Returns the number of markups made. Each registers itself during the call, so the requests
    // are queued before the test drains.
    EXPECT_EQ(chart->Create_Markups(chart, props, QStringLiteral("Period"), QStringLiteral("Price")), 3u);
    ASSERT_TRUE(Drained());
    ASSERT_EQ(pane->requests.size(), 3);
    QStringList names;
    for (const QelpeerMsg& r : pane->requests)
        names << r.GetName();
    // The order in which the chart restores the kinds: trades, models, dividends. The layout above
    // lists dividends second, so its order does not decide.
    EXPECT_EQ(names, (QStringList{"WSFolioTradeReg", "WSModelTradeReg", "WSFolioDivnsReg"}));
    EXPECT_EQ(pane->requests[0].r_datn().SelectItem(QStringLiteral("WildcardStkCde")).r_data().c_wstr(),
              QStringLiteral("ABC"));

    int restored = 0;
    GraphMarkupTrades* trades = nullptr;
    // The position is handed to GetNextMarkup, which moves it on and leaves 0 at the end. Markups
    // that are not of the positions family fail the cast and are skipped.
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
    // The handle still refers to the node that was restored, so it shows that the outdated entry
    // was taken out of the layout itself.
    EXPECT_FALSE(tradesLabel.Exists(QStringLiteral("BrushBox")));

    // A paste takes the cosmetics but never the filters.
    DovraField copied(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("Trades")));
    copied.DeclareItem(QStringLiteral("Positions"), DovraData(1u));
    // The copied node asks for mask 1. Pasting one label's look onto another must not change which
    // trades the second one shows.
    label->PasteGridProps(copied, 0);
    EXPECT_EQ(label->Positions(), 0x20Cu);
}

}   // namespace GraphMarkupPositionsTest

namespace GraphMarkupPositionsTest {

// A reply number that is infinite or not a number is kept as it is: the record is
// listed, but not drawn and not hit, and the summary carries the non-finite sum instead
// of dropping the value.
TEST_F(PositionsExchange, ARecordWithANonFiniteNumberIsListedNotDrawnNotHit)
{
    // Both are tried since they behave differently in comparisons: infinity is ordered against
    // other numbers, while each ordered comparison with NaN is false.
    const double inf = INFINITY, nan = NAN;
    const struct Row {
        const char* name;
        Record record;
        double SPositionItem::*summed;   // the summary's field that takes it, or null
    } rows[] = {
        {"infinite unit price", {"X", "S", kMar16, 1, 1, inf, 11, 0, 0, 11}, nullptr},
        {"undefined unit price", {"X", "S", kMar16, 1, 1, nan, 11, 0, 0, 11}, nullptr},
        {"infinite quantity", {"X", "S", kMar16, inf, 1, 11, 11, 0, 0, 11}, &SPositionItem::qty},
        {"undefined total value", {"X", "B", kMar16, 1, 0, 11, 11, 0, 0, nan}, &SPositionItem::totVal},
        {"infinite booked quantity", {"X", "S", kMar16, 1, inf, 11, 11, 0, 0, 11}, nullptr},
        {"infinite trade value", {"X", "B", kMar16, 1, 0, 11, inf, 0, 0, 11}, &SPositionItem::trdVal},
        {"undefined date", {"X", "B", nan, 1, 0, 11, 11, 0, 0, 11}, nullptr},
    };
    int n = 0;
    // Each round pairs a sound record with a damaged one, to show that the damage stays with its
    // own record.
    for (const Row& r : rows) {
        pane->trades = {{"B1", "B", kMar01, 100, 0, 9.0, 900, 10, 1, 911}, r.record};
        // The markups stay on the chart from round to round, so each needs a tag of its own, T1 to
        // T7.
        auto* m = Add<GraphMarkupTrades>("MarkupTrades", QStringLiteral("T%1").arg(++n), kTrades);
        m->Register4WSFolioTrades();
        ASSERT_TRUE(Drained());
        ASSERT_EQ(Keys(m), (QStringList{"B1", "X"})) << r.name;
        view->Paint();
        const SPositionItem& good = m->Items().At(0);
        const SPositionItem& bad = m->Items().At(1);
        EXPECT_EQ(good.drawn, 1) << r.name;
        if (r.summed) {
            // A trade value alone does not make the box: that record is drawn.
            const bool drawsWithout = r.summed == &SPositionItem::trdVal;
            EXPECT_EQ(bad.drawn, drawsWithout ? 1 : 0) << r.name;
            // The member pointer picks the field of the summary to look at. Leaving the bad value
            // out would give a total that looks right and is not.
            EXPECT_FALSE(std::isfinite(m->Summary().*r.summed)) << r.name;
            // The record was drawn here, so the checks below, which expect it to be hidden, do not
            // apply.
            if (drawsWithout)
                continue;
        }
        EXPECT_EQ(bad.drawn, 0) << r.name;
        // Wherever its box was laid out, a click there does not find it.
        for (const QPoint at : {bad.hit.center(), bad.hit.topLeft()}) {
            m->SelectItem(at, 4);
            EXPECT_NE(m->GetSelected(), &bad) << r.name;
        }
        // The summary's value range leaves it out.
        double low = 0, high = 0;
        // One day of margin on each side takes in both dates. The range is 9 to 9, B1's price
        // alone: even a finite price of 11 is left out when another number of its record is not
        // finite.
        m->SummariseLimitsX(kMar01 - 1, kMar16 + 1, low, high);
        EXPECT_EQ(low, 9.0) << r.name;
        EXPECT_EQ(high, 9.0) << r.name;
    }
}

// A new markup draws what the user made: every buy and sell of the trades (the summary
// stays off), the modelled trades' buys and sells. The legend's title is in the legend
// font's colour, its filter words in the box font's.
TEST_F(PositionsExchange, NewMarkupsDrawEveryBuyAndSellAndTheLegendTitleTakesTheLabelFontColour)
{
    auto* trades = Add<GraphMarkupTrades>("MarkupTrades", QStringLiteral("Main Broker"), kTrades);
    auto* models = Add<GraphMarkupModels>("MarkupModels", QStringLiteral("M"), kModels);
    trades->Register4WSFolioTrades();
    models->Register4WSModelTrades();
    ASSERT_TRUE(Drained());
    view->Paint();
    // The casts bring both pointers to the common base, which the braced list needs in order to
    // have one element type.
    for (GraphMarkupPositions* m : {static_cast<GraphMarkupPositions*>(trades), static_cast<GraphMarkupPositions*>(models)}) {
        EXPECT_EQ(m->Items().At(0).drawn, 1) << m->Desc().className;   // the buy
        EXPECT_EQ(m->Items().At(1).drawn, 1) << m->Desc().className;   // the sell
        EXPECT_EQ(m->Summary().drawn, 0) << m->Desc().className;
    }
    GraphLabelPositions* label = Label(trades);
    // The default holds both sides and all four states, but not the summary bit, so the summary
    // stays undrawn above.
    EXPECT_EQ(label->Positions(), kTradeBuy | kTradeSell | kOpen | kClosed | kMatched | kPending);
    // 0x008 and 0x010 together: OPEN for the buys and CLOSED for the sells.
    EXPECT_EQ(Label(models)->Positions(), 0x018u);

    // Title black (the legend font), words in the box font's colour.
    LOGFONTcrx box = label->Font("FontBox");
    // A colour unlike the black title, so that a piece drawn with the wrong font's colour is
    // noticed.
    box.crText = 0x0000AA00;
    *label->Setting("FontBox") = DovrauiRecord_ToData(box);
    auto pieces = label->LegendPieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].text, QStringLiteral("Trades (Main Broker) "));
    EXPECT_EQ(pieces[0].colour, COLORREF(0));
    EXPECT_EQ(pieces[1].text, QStringLiteral(" BUY,SELL,OPEN,CLOSED,PENDING,MATCHED"));
    EXPECT_EQ(pieces[1].colour, COLORREF(0x0000AA00));
    pieces = Label(models)->LegendPieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].text, QStringLiteral("Models  (M) "));
    EXPECT_EQ(pieces[1].text, QStringLiteral("OPEN, CLOSED"));
    EXPECT_EQ(pieces[0].colour, COLORREF(0));

    // Nothing switched on but the title: one piece.
    for (unsigned id : {ID_TradesBuy, ID_TradesSell, ID_TradesOpen, ID_TradesClosed, ID_TradesMatched, ID_TradesPending})
        label->OnLabelContextRange(id);
    EXPECT_EQ(label->Positions(), 0u);
    // With no filter words the second piece is left out and not returned empty.
    ASSERT_EQ(label->LegendPieces().size(), 1u);
}

}   // namespace GraphMarkupPositionsTest

namespace GraphMarkupPositionsTest {

// On a pane whose reference series is not the price series, dividends and modelled
// trades stand at the date of the series' bar that holds their date and point at the
// series' value there; trades keep their own date.
TEST_F(PositionsExchange, OnAnIndicatorPaneModelledTradesStandAtTheSeriesDateAsDividendsDo)
{
    // The indicator gets a window in the same view. Its reference series is the RSI, so a trade's
    // price has no meaning on its value axis.
    ChartIndicatorCtrl* rsi = IndicatorWindow_Build(*view, view->ChartList(), *ChartIndicator_FindKind(QStringLiteral("RSI")),
                                                    view->HostWindow());
    // Weekly bars make the date of a bar differ from the date of a trade within that week; with
    // daily bars the two could coincide and the test would show nothing.
    rsi->SetPUnits(EPUnits_Week);
    view->Paint();
    GraphForm* rsiForm = rsi->GetGraphForm();
    ASSERT_TRUE(rsiForm);
    GraphDSeries* series = rsiForm->SelectDSeries(QStringLiteral("RSI"));
    GraphAxis* x = rsiForm->SelectAxis(QStringLiteral("Period"));
    ASSERT_TRUE(series && x);
    // A Wednesday: its weekly bar is dated otherwise.
    pane->trades = {{"W1", "S", kMar01, 100, 100, 9.0, 900, 0, 0, 900}};
    // Does for the indicator chart what Add does for the price chart: the axis is "RSI" here, and
    // the creator's reference is released once the chart has attached the markup.
    const auto attach = [&](GraphMarkupPositions* m, const char* group, const QString& path) {
        DovraField node = rsi->r_GridProps().DeclareItem(QString::fromLatin1(group));
        m->CreateGridProps(rsi, node);
        rsi->AttachMarkups(m, QStringLiteral("Period"), QStringLiteral("RSI"));
        m->Release();
        m->SetDataPath(path);
        m->SetStockCodeWildcard(QStringLiteral("ABC"));
        return m;
    };
    auto* models = static_cast<GraphMarkupModels*>(attach(new GraphMarkupModels(QStringLiteral("M")), "MarkupModels", kModels));
    auto* divns = static_cast<GraphMarkupDivns*>(attach(new GraphMarkupDivns(QStringLiteral("D")), "MarkupDivns", kDivns));
    models->Register4WSModelTrades();
    divns->Register4WSFolioDivns();
    ASSERT_TRUE(Drained());
    view->Paint();

    // The expected date comes from the series itself, by the same mapping of a day to its bar that
    // the markups have to agree with.
    const double anchorDate = series->MapDate2value(kMar01, QStringLiteral("DATE"));
    // A precondition and not a result: were both dates on one pixel, a box at the wrong date would
    // pass unnoticed.
    ASSERT_NE(x->Axis2devX(anchorDate, 0), x->Axis2devX(kMar01, 0)) << "the case needs a bar dated otherwise";
    for (GraphMarkupPositions* m : {static_cast<GraphMarkupPositions*>(models), static_cast<GraphMarkupPositions*>(divns)}) {
        const SPositionItem& r = m->Items().At(0);
        ASSERT_EQ(r.drawn, 1) << m->Desc().className;
        EXPECT_EQ(r.anchorDate, anchorDate) << m->Desc().className;
        // The same placing as on the price chart, four pixels right of the anchor and centred, but
        // measured from the bar's date.
        EXPECT_EQ(r.hit.left(), x->Axis2devX(anchorDate, 0) + 4 - r.hit.width() / 2) << m->Desc().className;
    }
    // Both kinds received the same record, so equal rectangles show that they share one anchoring
    // rule in height as well as in date.
    EXPECT_EQ(models->Items().At(0).hit, divns->Items().At(0).hit);
}

// The trades label's menu as the user meets it: opened by a right click on the legend
// entry, shown, and driven by the mouse and by the keys; each choice sticks (the bit,
// the check mark when the menu opens again, the legend and the drawn boxes), and the
// menu says when the mask draws no buy.
TEST_F(PositionsExchange, TheTradesLabelsMenuTogglesByMouseAndByKeys)
{
    auto* m = Add<GraphMarkupTrades>("MarkupTrades", QStringLiteral("Main Broker"), kTrades);
    m->Register4WSFolioTrades();
    ASSERT_TRUE(Drained());
    GraphLabelPositions* label = Label(m);
    ASSERT_TRUE(label);
    *label->Setting("Positions") = DovraData(3u);   // a chart saved with SELL alone
    view->Paint();
    // Taken after the paint, which lays out the legend entry, and turned into screen coordinates,
    // as the menu expects.
    const QPoint at = chart->mapToGlobal(label->GetObjectRect().ToQRect().center());
    QMenu* menu = nullptr;
    // Builds a new menu at the legend entry and waits up to two seconds for it to show. It uses
    // popup, which returns at once; exec would block the test until the menu closed. Callers
    // assert the result before using menu.
    const auto open = [&] {
        menu = static_cast<ChartOHLCCtrl*>(chart)->OnContextMenu(at);
        if (menu) {
            menu->popup(at);
            VantroTest::PumpUntil([&] { return menu->isVisible(); }, 2000);
        }
        return menu && menu->isVisible();
    };
    // Looks the action up in the menu that is open now. Actions must not be kept from one opening
    // to the next, as each opening makes a new menu.
    const auto item = [&](unsigned id) { return VantroMenu_FindCommand(menu, id); };
    // Waits until the mask has the wanted value and the menu has closed, then returns the actual
    // mask, so that a failure after the two seconds shows the value that was found.
    const auto settle = [&](unsigned bits) {
        VantroTest::PumpUntil([&] { return label->Positions() == bits && !menu->isVisible(); }, 2000);
        return label->Positions();
    };
    // Presses Down until the wanted entry is active, then Return. The limit of 16 steps keeps a
    // missing or disabled entry from looping for ever; the result is then false and nothing is
    // chosen.
    const auto byKeys = [&](unsigned id) {
        QAction* target = item(id);
        for (int i = 0; i < 16 && menu->activeAction() != target; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        if (menu->activeAction() != target)
            return false;
        QTest::keyClick(menu, Qt::Key_Return);
        return true;
    };

    ASSERT_TRUE(open());
    ASSERT_TRUE(item(ID_TradesBuy));
    EXPECT_TRUE(item(ID_TradesBuy)->isEnabled());
    EXPECT_FALSE(item(ID_TradesBuy)->isChecked());
    EXPECT_TRUE(item(ID_TradesSell)->isChecked());
    // The notes follow from the mask alone. With 3, BUY is off and SELL is on, but without a state
    // bit that lets a sell through.
    EXPECT_EQ(item(ID_TradesBuy)->text(), QStringLiteral("Trades BUY (no buy drawn)"));
    EXPECT_EQ(item(ID_TradesSell)->text(), QStringLiteral("Trades SELL (no sell drawn without PENDING or MATCHED)"));

    // BUY by the mouse.
    const QPoint buyAt = menu->actionGeometry(item(ID_TradesBuy)).center();
    // The pointer is moved onto the entry first, so that the menu makes it the active one before
    // the click, as with a real mouse.
    QTest::mouseMove(menu, buyAt);
    QTest::mouseClick(menu, Qt::LeftButton, {}, buyAt);
    EXPECT_EQ(settle(3u | kTradeBuy), 3u | kTradeBuy);
    ASSERT_TRUE(open());
    EXPECT_TRUE(item(ID_TradesBuy)->isChecked());
    // BUY is on now, but a buy also needs OPEN or CLOSED, so the note changes from "no buy drawn"
    // to the bits that are lacking.
    EXPECT_EQ(item(ID_TradesBuy)->text(), QStringLiteral("Trades BUY (no buy drawn without OPEN or CLOSED)"));

    // OPEN by the keys.
    ASSERT_TRUE(byKeys(ID_TradesOpen));
    EXPECT_EQ(settle(3u | kTradeBuy | kOpen), 3u | kTradeBuy | kOpen);
    ASSERT_TRUE(open());
    EXPECT_TRUE(item(ID_TradesOpen)->isChecked());
    EXPECT_TRUE(item(ID_TradesBuy)->isChecked());
    // With BUY and OPEN both on, an open buy can be drawn and the note goes.
    EXPECT_EQ(item(ID_TradesBuy)->text(), QStringLiteral("Trades BUY"));

    // PENDING by the keys: the sells' note goes, though S1 (all booked) is matched.
    ASSERT_TRUE(byKeys(ID_TradesPending));
    EXPECT_EQ(settle(3u | kTradeBuy | kOpen | kPending), 3u | kTradeBuy | kOpen | kPending);
    EXPECT_EQ(Legend(label), QStringLiteral("Trades (Main Broker)  BUY,SELL,OPEN,PENDING"));

    view->Paint();
    EXPECT_EQ(m->Items().At(0).drawn, 1);   // B1: 100 bought, none booked: open
    EXPECT_EQ(m->Items().At(1).drawn, 0);   // S1: 40 of 40 booked: matched, not pending
    ASSERT_TRUE(open());
    // The note asks whether the mask lets any sell through and not whether one is on the chart:
    // PENDING removes it although S1 is still hidden.
    EXPECT_EQ(item(ID_TradesSell)->text(), QStringLiteral("Trades SELL"));

    // BUY off again by the keys: the open buy goes.
    ASSERT_TRUE(byKeys(ID_TradesBuy));
    // The second choice of BUY clears just that bit; OPEN and PENDING stay, and the open buy is
    // hidden for want of its side bit.
    EXPECT_EQ(settle(3u | kOpen | kPending), 3u | kOpen | kPending);
    view->Paint();
    EXPECT_EQ(m->Items().At(0).drawn, 0);
    ASSERT_TRUE(open());
    EXPECT_FALSE(item(ID_TradesBuy)->isChecked());
    // The last menu was opened only to read its check mark, so it is closed here and not left open
    // for the teardown.
    menu->close();
}

}   // namespace GraphMarkupPositionsTest
