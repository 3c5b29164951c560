// QzTrade.Trade asks the chart's view for the modelled-trade dialog at the stack's
// operative date; QzMarkup and QzTrade share the samples.
#include "ScriptTestSupport.h"

#include "ObjectModel/GraphAxis.h"
#include "TestSupport.h"
#include "Vantrohub.h"

using namespace ScriptFixture;

namespace {

// The view's side of the chart sink: records the model-trade requests.
class TradeRequests : public QelpeerTarget
{
    // The macro only declares the map hook; its definition below ties SNK_CtrlModelTrade to the
    // handler.
    QELP_DECLARE_SNKMAP()
public:
    TradeRequests() : QelpeerTarget("TradeRequests", 0) {}
    // Detaching in this destructor's body ends deliveries while the lists still exist; members are
    // destroyed before the base destructor runs.
    ~TradeRequests() override { DetachTarget(); }
    // Each call appends to all three lists, a null field as an empty DovraField, so one index
    // describes one request across them.
    int On_ModelTrade(DovraField* field, WPARAM wParam, LPARAM lParam)
    {
        fields.append(field ? field->Clone() : DovraField());
        wParams.append(wParam);
        lParams.append(lParam);
        return 1;
    }
    QList<DovraField> fields;
    QList<WPARAM> wParams;
    QList<LPARAM> lParams;
};

// The map chains to the base class's map and is static, so the returned pointer stays valid after
// the call.
const Qelp_SNKMAP* TradeRequests::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_CtrlModelTrade, &TradeRequests::On_ModelTrade),
    });
    return &map;
}

} // namespace

TEST_F(ScriptTest, TradeAsksTheChartsViewWithTheFourItemsAndTheChartsId)
{
    TradeRequests view2;
    // Registration comes before the scripts run; a request made earlier would not be recorded.
    ASSERT_EQ(view2.RegisterWithTargetSink(price->GetChartCtrlSink(), SNK_CtrlModelTrade), 1);
    const double date = TenBars()[3].date;
    // The script passes no date, so this value is what the TrdDte item and the x coordinate are
    // checked against.
    Stack().r_OperativeDate() = date;
    EXPECT_EQ(Eval("import QzTrade", "QzTrade.Trade('Nowhere')"), "'Nominated Chart does not exist'");
    EXPECT_EQ(Eval("import QzTrade", "QzTrade.Trade(Chart='OHLCv', Type='buy', Modelmsg='m')"), "1");
    // The wait pumps the event loop for up to 3000 ms, so the request need not have arrived when
    // Eval returns.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !view2.fields.isEmpty(); }, 3000));
    ASSERT_EQ(view2.fields.size(), 1);   // the unknown chart posted nothing
    const DovraField& f = view2.fields[0];
    ASSERT_EQ(f.GetCount(), 4);
    // Items are checked by position as well as by name and type, so their order in the payload
    // matters.
    const struct { const char* name; int type; } items[] = {
        {"CPointx", DovraType_Int}, {"CPointy", DovraType_Int}, {"TrdDte", DovraType_Double}, {"UntPrc", DovraType_Double}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.Child(i).GetName(), QString::fromLatin1(items[i].name));
        EXPECT_EQ(f.Child(i).r_data().c_type(), items[i].type) << items[i].name;
    }
    EXPECT_EQ(f.Child(0).r_data().c_int(),
              price->GetGraphForm()->SelectAxis(QStringLiteral("Period"))->Axis2devX(date, 0));
    EXPECT_EQ(f.Child(1).r_data().c_int(), 0);
    EXPECT_EQ(f.Child(2).r_data().c_double(), date);
    EXPECT_EQ(f.Child(3).r_data().c_double(), 1.234);
    // The chart is named by its opaque id, never by its address.
    EXPECT_EQ(ChartCtrl::FromHandle(int(view2.wParams[0])), price);
    EXPECT_EQ(view2.lParams[0], 0);
}

TEST_F(ScriptTest, SamplesAreSharedByBothModules)
{
    EXPECT_EQ(Eval("import QzMarkup", "QzMarkup.example('x', 0)"), "None");
    EXPECT_EQ(Eval("import QzMarkup\nobj = ('a', 1)", "QzMarkup.example(obj, -1)"), "ValueError: ('a', 1)");
    // The range 0 to 9 is inclusive and range(10) stops at 9, so both modules are held to the same
    // bounds; the second form also rejects a fraction such as 3.5.
    EXPECT_EQ(Eval("import QzMarkup, QzTrade\nr = QzMarkup.random()",
                   "0 <= r <= 9 and QzTrade.random() in range(10)"),
              "True");
}
