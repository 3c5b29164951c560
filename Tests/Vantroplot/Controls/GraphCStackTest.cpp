/*
 * Exercises a stack of charts and the bar set they share, from the stored bytes of one bar up to
 * child windows on a parent widget. Most stack tests build charts with makeChart, add them to a
 * GraphCStack and read the outcome from the chain, the reference counts or a RecordingSeries,
 * which keeps the bars it was sent. Bars travel from a GraphOHLCvsDSet through LatchOHLCvsDSet
 * into the series of each chart's pane, whether the chart joined before or after the latch.
 * Pointers to charts and series are borrowed from the stack, so they must not be used once their
 * chart has been dropped or removed.
 */
#include "../ObjectModel/ChartCoreTestSupport.h"

#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphOHLCvsDSet.h"
#include "Qelpevent.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <cstring>
#include <functional>

namespace GraphCStackTest {

using ChartCoreTest::RecordingSeries;

// A chart with a pane holding one recording series.
ChartCtrl* makeChart(const QString& tag, unsigned key = 0, RecordingSeries** series = nullptr)
{
    // The chart is handed over by raw pointer: the caller must add it to a stack, which then
    // deletes it, or delete it itself.
    auto* chart = new ChartCtrl(QString(), tag);
    chart->SetKey(key);
    RECT r{0, 0, 200, 100};
    auto* pane = new GraphForm(QStringLiteral("Form"), &r);
    auto* s = new RecordingSeries(tag + QStringLiteral("-S"));
    pane->AttachDSeries(s, QString(), QString());
    // Gives up the creating reference, leaving the pane's as the one that keeps the series alive.
    // The pointer passed out through series is therefore borrowed and lasts only as long as the
    // pane holds it.
    s->Release();
    chart->SetGraphForm(pane);
    if (series)
        *series = s;
    return chart;
}

// Follows the links from the head chart, so the list shows the chain's real order; an empty stack
// gives an empty list.
QStringList chain(const GraphCStack& stack)
{
    QStringList tags;
    for (ChartCtrl* c = stack.GetHeadChartCtrl(); c; c = c->GetNextChart())
        tags << c->GetUniqueTag();
    return tags;
}

// --- The bar record and the shared set ----------------------------------------------------------

TEST(OHLCvsDSet, RecordIsEightyEightBytesInItsStoredLayout)
{
    // The sizes in the struct format below add up to the record: 2 + 6 for the unit and its gap, 6
    // x 8 for the doubles, an 8-byte gap, 8 for the shorts, 4 for the flags and 12 at the end, 88
    // in all.
    OHLCvsDSet bar;
    bar.unit = u'D';
    bar.date = 45292.0;
    bar.open = 1.0;
    bar.close = 2.0;
    bar.high = 4.0;
    bar.low = 0.5;
    bar.volume = 1000.0;
    bar.shorts = 7.0;
    bar.flags = 0x55;
    const QByteArray bytes = OHLCvsDSet_Encode(bar);
    // Laid out independently with Python's struct ('<H6xdddddd8xdi12x').
    const QByteArray expected = QByteArray::fromHex(
        "440000000000000000000000801de640000000000000f03f00000000000000400000000000001040000000000000e03f"
        "0000000000408f4000000000000000000000000000001c4055000000000000000000000000000000");
    ASSERT_EQ(expected.size(), 88);
    EXPECT_EQ(bytes, expected);
    // Comparing raw memory covers the gaps between fields as well, so a new record must have them
    // zeroed; leftover bytes there would fail this check even with every field right.
    EXPECT_EQ(std::memcmp(&bar, expected.constData(), 88), 0);   // the in-memory record too

    OHLCvsDSet back;
    ASSERT_TRUE(OHLCvsDSet_Decode(bytes.constData(), bytes.size(), back));
    EXPECT_EQ(back.unit, u'D');
    EXPECT_DOUBLE_EQ(back.high, 4.0);
    EXPECT_EQ(back.flags, 0x55);
}

TEST(OHLCvsDSet, DecodeRefusesWrongSizeAndUnknownUnit)
{
    OHLCvsDSet bar;
    bar.unit = u'W';
    QByteArray bytes = OHLCvsDSet_Encode(bar);
    OHLCvsDSet out;
    // A marker value: the three refused decodes below must leave the output as it was, so 99.0 has
    // to survive them.
    out.open = 99.0;
    EXPECT_FALSE(OHLCvsDSet_Decode(bytes.constData(), 87, out));
    EXPECT_FALSE(OHLCvsDSet_Decode(nullptr, 88, out));
    // The unit is the first field, so changing byte 0 turns a valid weekly record into one with an
    // unknown unit while its size stays right.
    bytes[0] = 'X';
    EXPECT_FALSE(OHLCvsDSet_Decode(bytes.constData(), 88, out));
    EXPECT_DOUBLE_EQ(out.open, 99.0);
}

TEST(GraphOHLCvsDSet, ArchiveRoundTripAndRefusals)
{
    GraphOHLCvsDSet set(QStringLiteral("DSet"));
    set.AppendOHLCvsDSet(45292.0, u'D', 1, 4, 0.5, 2, 100, 3, 1);
    set.AppendOHLCvsDSet(45292.0, u'W', 1, 6, 0.5, 5, 900, 4, 0);
    const QByteArray archive = set.Serialize();
    // The archive is a 4-byte count, low byte first, followed by the records: 4 + 2 x 88 = 180
    // bytes.
    ASSERT_EQ(archive.size(), 4 + 2 * 88);
    EXPECT_EQ(archive.left(4), QByteArray::fromHex("02000000"));

    GraphOHLCvsDSet copy(QStringLiteral("Copy"));
    ASSERT_TRUE(copy.Deserialize(archive));
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetOHLCvsDataset()[1].unit, u'W');
    EXPECT_DOUBLE_EQ(copy.GetOHLCvsDataset()[1].close, 5.0);

    // Empties the last recorded event first, so that the one read below can only come from the
    // truncated archive.
    ClearQelpevent();
    EXPECT_FALSE(copy.Deserialize(archive.left(archive.size() - 1)));
    ASSERT_NE(GetQelpevent(), nullptr);
    EXPECT_EQ(GetQelpevent()->GetModule(), QStringLiteral("GraphOHLCvsDSet::Deserialize"));
    EXPECT_EQ(copy.GetCount(), 2);   // unchanged
    QByteArray huge = archive;
    // Byte 3 is the high byte of the count, which becomes 0x7F000002. Times 88 that no longer fits
    // in 32 bits, so a size check done in 32-bit arithmetic would wrap.
    huge[3] = char(0x7F);            // a count far beyond the data
    EXPECT_FALSE(copy.Deserialize(huge));
    QByteArray badUnit = archive;
    // Byte 4 is the first one after the count, the unit of the first record.
    badUnit[4] = 'Z';
    EXPECT_FALSE(copy.Deserialize(badUnit));
    // One byte is too short even for the count.
    EXPECT_FALSE(copy.Deserialize(QByteArray("\x01", 1)));
    EXPECT_EQ(copy.GetCount(), 2);
}

TEST(GraphOHLCvsDSet, ReplaysBarsInOrderWithOpenHighLowClose)
{
    GraphOHLCvsDSet set(QStringLiteral("DSet"));
    EXPECT_EQ(set.GetObjectType(), QStringLiteral("OHLCvsDSet"));
    // The arguments run open, high, low, close. Four different values (1, 4, 0.5, 2) make any swap
    // between them show up in the checks on the kept record and on the replayed bar.
    set.AppendOHLCvsDSet(45292.0, u'D', 1.0, 4.0, 0.5, 2.0, 1000.0, 30.0, 0x40);
    set.AppendOHLCvsDSet(45293.0, u'Q', 2.0, 3.0, 1.0, 2.5, 500.0, 0.0, 0);
    const OHLCvsDSet& kept = set.GetOHLCvsDataset()[0];
    EXPECT_DOUBLE_EQ(kept.open, 1.0);
    EXPECT_DOUBLE_EQ(kept.close, 2.0);
    EXPECT_DOUBLE_EQ(kept.high, 4.0);
    EXPECT_DOUBLE_EQ(kept.low, 0.5);

    RecordingSeries s(QStringLiteral("S"));
    EXPECT_EQ(set.LoadOHLCvsDSet(&s), &s);
    ASSERT_EQ(s.bars.size(), 2u);
    EXPECT_DOUBLE_EQ(s.bars[0].open, 1.0);
    EXPECT_DOUBLE_EQ(s.bars[0].high, 4.0);
    EXPECT_DOUBLE_EQ(s.bars[0].low, 0.5);
    EXPECT_DOUBLE_EQ(s.bars[0].close, 2.0);
    EXPECT_DOUBLE_EQ(s.bars[0].volume, 1000.0);
    EXPECT_DOUBLE_EQ(s.bars[0].shorts, 30.0);
    EXPECT_EQ(s.bars[0].flags, 0x40);
    EXPECT_EQ(s.bars[1].unit, u'Q');
    // Both bits of 0x12 must be set, hence the comparison with the whole mask and not just with
    // non-zero.
    EXPECT_EQ(s.GetRecalcMask() & 0x12u, 0x12u);
    EXPECT_EQ(set.LoadOHLCvsDSet(nullptr), nullptr);
}

TEST(GraphOHLCvsDSet, EmptySetEmptiesTheSeriesAndStillMarksIt)
{
    GraphOHLCvsDSet full(QStringLiteral("Full"));
    full.AppendOHLCvsDSet(45292.0, u'D', 1, 1, 1, 1, 1, 0, 0);
    RecordingSeries s(QStringLiteral("S"));
    full.LoadOHLCvsDSet(&s);
    EXPECT_EQ(s.GetCount_(), 1);
    // Unless the mask is cleared between the two loads, bits left by the first one would satisfy
    // the last check by themselves.
    s.RecalcLayout(0);
    GraphOHLCvsDSet empty(QStringLiteral("Empty"));
    empty.LoadOHLCvsDSet(&s);
    EXPECT_EQ(s.isEmpty(), 1);
    EXPECT_EQ(s.GetRecalcMask() & 0x12u, 0x12u);
}

// --- The stack -------------------------------------------------------------------------------------

TEST(GraphCStack, ScriptVariables)
{
    GraphObject owner;
    GraphCStack stack(owner);
    EXPECT_EQ(stack.Declvar_i(QStringLiteral("n"), 5, 0), 5);
    // The last argument decides what happens to a name that already exists: 0 keeps the old value
    // (5), 1 overwrites it (7). The return value is the one now in force.
    EXPECT_EQ(stack.Declvar_i(QStringLiteral("n"), 7, 0), 5);
    EXPECT_EQ(stack.Declvar_i(QStringLiteral("n"), 7, 1), 7);
    EXPECT_EQ(stack.Getvar_i(QStringLiteral("n")), 7);
    EXPECT_EQ(stack.Setvar_i(QStringLiteral("n"), 9), 9);
    EXPECT_EQ(stack.Declvar_i(QStringLiteral("m"), 1, 0), 1);
    EXPECT_DOUBLE_EQ(stack.Declvar_d(QStringLiteral("x"), 1.5, 0), 1.5);
    EXPECT_DOUBLE_EQ(stack.Declvar_d(QStringLiteral("x"), 2.5, 0), 1.5);
    EXPECT_DOUBLE_EQ(stack.Setvar_d(QStringLiteral("x"), 3.25), 3.25);
    EXPECT_DOUBLE_EQ(stack.Getvar_d(QStringLiteral("x")), 3.25);
    // Integers and doubles are counted together: n, m and x make 3. The second call finds nothing
    // left.
    EXPECT_EQ(stack.ClearAllvars(), 3);
    EXPECT_EQ(stack.ClearAllvars(), 0);
}

TEST(GraphCStack, UndeclaredVariablesRaiseAndChangeNothing)
{
    GraphObject owner;
    GraphCStack stack(owner);
    // The one declared variable. The count of 1 at the end shows that none of the failed calls
    // declared a name on the side.
    stack.Declvar_d(QStringLiteral("d"), 1.0, 0);
    struct Case {
        const char* module;
        const char* message;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"GraphCStack::Getvar_i", "Integer variable [k] has not been declared", [&] { stack.Getvar_i(QStringLiteral("k")); }},
        {"GraphCStack::Setvar_i", "Integer variable [k] has not been declared", [&] { stack.Setvar_i(QStringLiteral("k"), 1); }},
        {"GraphCStack::Getvar_d", "Double variable [k] has not been declared", [&] { stack.Getvar_d(QStringLiteral("k")); }},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Reached only if the call returned normally. ADD_FAILURE does not end the test, so
            // the remaining cases still run.
            ADD_FAILURE() << c.module << " raised nothing";
        } catch (const Qelpevent& e) {
            EXPECT_EQ(e.GetModule(), QString::fromLatin1(c.module));
            EXPECT_EQ(e.GetMessage(), QString::fromLatin1(c.message));
        }
    }
    // A name with printf directives is text, not a format.
    try {
        stack.Setvar_d(QStringLiteral("%s%n"), 2.0);
        ADD_FAILURE() << "Setvar_d raised nothing";
    } catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetModule(), QStringLiteral("GraphCStack::Setvar_d"));
        EXPECT_EQ(e.GetMessage(), QStringLiteral("Double variable [%s%n] has not been declared"));
    }
    EXPECT_EQ(stack.ClearAllvars(), 1);
}

TEST(GraphCStack, KindAndCategory)
{
    GraphObject owner;
    GraphCStack stack(owner);
    EXPECT_TRUE(stack.IsCStack());
    EXPECT_FALSE(stack.IsOHLC());
    EXPECT_EQ(stack.CategoryType(), QStringLiteral("Unknown"));
    struct Case {
        int kind, category;
        const char* type;
    };
    // "OHLC" needs category 1 together with kind 2 or 3; changing either one alone falls back to
    // "Unknown".
    for (const Case& c : {Case{3, 1, "OHLC"}, Case{2, 1, "OHLC"}, Case{1, 1, "Unknown"}, Case{2, 0, "Unknown"}}) {
        stack.r_Kind() = c.kind;
        stack.r_Category() = c.category;
        EXPECT_EQ(stack.CategoryType(), QString::fromLatin1(c.type)) << c.kind << "/" << c.category;
    }
    // Depends on the loop's last case, which leaves the stack at kind 2 and category 0; reordering
    // the cases changes what is tested here.
    EXPECT_TRUE(stack.IsCScanner());
    EXPECT_FALSE(stack.IsPandF());
}

TEST(GraphCStack, ChainFindAndReorder)
{
    GraphObject owner;
    GraphCStack stack(owner);
    stack.AddTailChartCtrl(makeChart(QStringLiteral("Price"), 1));
    stack.AddTailChartCtrl(makeChart(QStringLiteral("RSI"), 2));
    stack.AddTailChartCtrl(makeChart(QStringLiteral("Volume"), 2));
    EXPECT_EQ(chain(stack), (QStringList{"Price", "RSI", "Volume"}));
    EXPECT_EQ(stack.GetAnchorChartCtrl()->GetUniqueTag(), QStringLiteral("Price"));
    // Adding a chart marks the owner, not just the stack, for a new client layout.
    EXPECT_TRUE(owner.GetRecalcMask() & GRM_Client);

    ChartCtrl* rsi = stack.FindChartCtrl(QStringLiteral("RSI"));
    ASSERT_NE(rsi, nullptr);
    // Tags are matched with regard to case.
    EXPECT_EQ(stack.FindChartCtrl(QStringLiteral("rsi")), nullptr);
    // A null start searches from the head; otherwise the search begins after the given chart and
    // does not wrap. Key 1 belongs to Price, which stands before RSI, so the third call finds
    // nothing.
    EXPECT_EQ(stack.FindNextChartCtrl(nullptr, 2), rsi);
    EXPECT_EQ(stack.FindNextChartCtrl(rsi, 2)->GetUniqueTag(), QStringLiteral("Volume"));
    EXPECT_EQ(stack.FindNextChartCtrl(rsi, 1), nullptr);
    EXPECT_EQ(stack.FindGraphForm_(QStringLiteral("RSI")), rsi->GetGraphForm());
    EXPECT_EQ(stack.FindGraphForm_(QStringLiteral("None")), nullptr);

    // Shown charts are those with 0x001 or the advisor's 0x200.
    rsi->ObjectEoD(0);
    // The result is the number of shown charts: Price and Volume while RSI is off, then all three.
    // RSI returns at index 1 because hiding it did not move it in the chain.
    EXPECT_EQ(stack.ReorderChartCtrl(), 2);
    rsi->SetEALocks(EALock_Enabled, 0);
    EXPECT_EQ(stack.ReorderChartCtrl(), 3);
    EXPECT_EQ(stack.GetShownCharts()[1], rsi);
}

TEST(GraphCStack, DroppingMovesTheAnchorAndDeletesTheSavedItem)
{
    GraphObject owner;
    GraphCStack stack(owner);
    DovraField list(QStringLiteral("ChartList"));
    for (const char* tag : {"A", "B"}) {
        ChartCtrl* c = makeChart(QString::fromLatin1(tag));
        DovraField item = list.DeclareItem(QString::fromLatin1(tag));
        // Ties the chart to its saved item, which carries the same tag in the list; dropping the
        // chart with that list removes the item too.
        c->CreateGridProps(&stack, item);
        stack.AddTailChartCtrl(c);
    }
    ChartCtrl* a = stack.FindChartCtrl(QStringLiteral("A"));
    EXPECT_EQ(stack.DropChartCtrl(a, list), nullptr);
    EXPECT_EQ(stack.GetAnchorChartCtrl()->GetUniqueTag(), QStringLiteral("B"));
    EXPECT_FALSE(list.Exists(QStringLiteral("A")));
    EXPECT_TRUE(list.Exists(QStringLiteral("B")));
    EXPECT_EQ(chain(stack), (QStringList{"B"}));

    // The anchor as last chart moves back to the previous one.
    stack.AddTailChartCtrl(makeChart(QStringLiteral("C")));
    ChartCtrl* c = stack.FindChartCtrl(QStringLiteral("C"));
    ChartCtrl* b = stack.FindChartCtrl(QStringLiteral("B"));
    // An empty field stands in for the list when there is no saved item to delete.
    DovraField none;
    // B is both anchor and head here, so the anchor passes to the next chart, C.
    stack.DropChartCtrl(b, none);
    EXPECT_EQ(stack.GetAnchorChartCtrl(), c);
    stack.AddTailChartCtrl(makeChart(QStringLiteral("D")));
    // D is not the anchor, so dropping it leaves the anchor on C.
    stack.DropChartCtrl(stack.FindChartCtrl(QStringLiteral("D")), none);
    EXPECT_EQ(stack.GetAnchorChartCtrl(), c);

    // A chart of another stack is left alone.
    ChartCtrl* stranger = makeChart(QStringLiteral("X"));
    stack.DropChartCtrl(stranger, none);
    EXPECT_EQ(chain(stack), (QStringList{"C"}));
    // The stack never took this chart, so the test still owns it.
    delete stranger;

    // Dropping the last chart must clear the anchor, the shown list and the head together, or one
    // of them would keep pointing at a chart that has left.
    stack.DropChartCtrl(c, none);
    EXPECT_EQ(stack.GetAnchorChartCtrl(), nullptr);
    EXPECT_TRUE(stack.GetShownCharts().empty());
    EXPECT_EQ(stack.GetHeadChartCtrl(), nullptr);
}

TEST(GraphCStack, SharedBarsReachEveryPaneAndLaterCharts)
{
    GraphObject owner;
    GraphCStack stack(owner);
    RecordingSeries* first = nullptr;
    RecordingSeries* second = nullptr;
    stack.AddTailChartCtrl(makeChart(QStringLiteral("Price"), 0, &first));
    auto* bars = new GraphOHLCvsDSet(QStringLiteral("DSet"));
    bars->AppendOHLCvsDSet(45292.0, u'D', 1, 2, 0.5, 1.5, 10, 0, 0);
    bars->AppendOHLCvsDSet(45292.0, u'W', 1, 2, 0.5, 1.5, 10, 0, 0);
    EXPECT_EQ(stack.LatchOHLCvsDSet(bars), bars);
    // Both bars arrive, the daily and the weekly one: the set is replayed whole and not filtered
    // by unit.
    EXPECT_EQ(first->bars.size(), 2u);
    EXPECT_EQ(bars->GetRefCount(), 3);   // ours, the stack's, the pane's

    stack.AddTailChartCtrl(makeChart(QStringLiteral("RSI"), 0, &second));
    EXPECT_EQ(second->bars.size(), 2u);
    // The new chart's pane adds its own reference to the three already held.
    EXPECT_EQ(bars->GetRefCount(), 4);
    stack.RemoveAllChartCtrl();
    // Both panes are gone, leaving the test's reference and the stack's; the stack keeps the set
    // for charts added later.
    EXPECT_EQ(bars->GetRefCount(), 2);
    stack.LatchOHLCvsDSet(nullptr);
    // Latching null gave up the stack's reference, so this release is the last one and the set
    // must not be touched afterwards.
    EXPECT_EQ(bars->Release(), 0);
}

TEST(GraphCStack, SeriesCommandsReachEveryChart)
{
    GraphObject owner;
    GraphCStack stack(owner);
    RecordingSeries* p = nullptr;
    RecordingSeries* r = nullptr;
    stack.AddTailChartCtrl(makeChart(QStringLiteral("Price"), 0, &p));
    stack.AddTailChartCtrl(makeChart(QStringLiteral("RSI"), 0, &r));
    // The pattern takes in RSI-S but not Price-S, so only the second series is switched off.
    stack.DSeriesEoD(QStringLiteral("R*"), 0);
    EXPECT_EQ(p->IsObjectEoD(), 1);
    EXPECT_EQ(r->IsObjectEoD(), 0);

    p->SetEALocks(0x280, 0);
    stack.FindChartCtrl(QStringLiteral("RSI"))->SetEALocks(0x380, 0);
    // Clears 0x200 and 0x080 but keeps 0x100: the series goes from 0x280 to 0, the chart from
    // 0x380 to 0x100. It reaches charts as well as the series inside them.
    stack.ClearEALocks();
    EXPECT_EQ(p->GetFlags() & 0x380, 0);
    EXPECT_EQ(stack.FindChartCtrl(QStringLiteral("RSI"))->GetFlags() & 0x380, 0x100);

    stack.r_Environment() = QStringLiteral("env");
    stack.FindChartCtrl(QStringLiteral("Price"))->r_Environment() = QStringLiteral("chart env");
    stack.ClearEnvironmentals();
    EXPECT_TRUE(stack.r_Environment().isEmpty());
    EXPECT_TRUE(stack.FindChartCtrl(QStringLiteral("Price"))->r_Environment().isEmpty());

    stack.SwapPeriodUnits(EPUnits_Week);
    EXPECT_EQ(stack.GetPeriodUnits(), int(EPUnits_Week));
    EXPECT_EQ(p->GetPUnits(), int(EPUnits_Week));
    EXPECT_EQ(stack.FindChartCtrl(QStringLiteral("Price"))->GetGraphForm()->GetPUnits(), int(EPUnits_Week));
}

TEST(GraphCStack, StepWalksTheSeriesOfEveryChart)
{
    GraphObject owner;
    GraphCStack stack(owner);
    RecordingSeries* p = nullptr;
    stack.AddTailChartCtrl(makeChart(QStringLiteral("Price"), 0, &p));
    auto* bars = new GraphOHLCvsDSet(QStringLiteral("DSet"));
    bars->AppendOHLCvsDSet(45292.0, u'D', 1, 2, 0.5, 1.5, 10, 0, 0);
    bars->AppendOHLCvsDSet(45293.0, u'D', 1, 2, 0.5, 1.7, 10, 0, 0);
    stack.LatchOHLCvsDSet(bars);
    // The stack and the pane hold their own references, so the set outlives this one.
    bars->Release();
    // Rewinding stands before the first bar, so two daily bars allow exactly two successful steps
    // and the third returns 0.
    EXPECT_EQ(stack.Rewind(), 0);
    EXPECT_EQ(stack.Step(EPUnits_Day, 1), 1);
    EXPECT_EQ(stack.Step(EPUnits_Day, 1), 1);
    EXPECT_EQ(stack.Step(EPUnits_Day, 1), 0);   // past the last bar
    EXPECT_EQ(stack.Step(EPUnits_Week, 1), 0);  // no weekly bars
}

TEST(GraphCStack, ScriptHandlesResolveOnlyLiveObjectsOfTheirKind)
{
    GraphObject owner;
    GraphCStack stack(owner);
    RecordingSeries* s = nullptr;
    stack.AddTailChartCtrl(makeChart(QStringLiteral("Price"), 0, &s));
    ChartCtrl* chart = stack.FindChartCtrl(QStringLiteral("Price"));
    // The handles are read as plain numbers now, because the objects can no longer be asked once
    // the charts are removed.
    const int chartHandle = chart->GetHandle();
    const int seriesHandle = s->GetHandle();
    EXPECT_EQ(GraphCStack::Handle2Chart(chartHandle), chart);
    EXPECT_EQ(GraphCStack::Handle2DSeries(seriesHandle), s);
    // A live handle of the wrong kind gives null rather than a wrongly typed pointer.
    EXPECT_EQ(GraphCStack::Handle2Chart(seriesHandle), nullptr);
    EXPECT_EQ(GraphCStack::Handle2DSeries(chartHandle), nullptr);
    EXPECT_EQ(GraphCStack::Handle2Chart(0), nullptr);
    EXPECT_EQ(GraphCStack::Handle2DSeries(0x7FFFFFF0), nullptr);
    stack.RemoveAllChartCtrl();
    // A handle kept past its object's life resolves to null, so a script holding an old number
    // does not reach a deleted chart.
    EXPECT_EQ(GraphCStack::Handle2Chart(chartHandle), nullptr);
    EXPECT_EQ(GraphCStack::Handle2DSeries(seriesHandle), nullptr);
}

TEST(GraphCStack, ResetStockTakesCodeAndName)
{
    GraphObject owner;
    GraphCStack stack(owner);
    DovraField stock(QStringLiteral("BHP"));
    stock.r_Attr().DeclareItem(QStringLiteral("StockName"), DovraData(QStringLiteral("BHP Group")));
    stack.ResetStock(stock);
    EXPECT_EQ(stack.GetStockCode(), QStringLiteral("BHP"));
    EXPECT_EQ(stack.GetStockName(), QStringLiteral("BHP Group"));
    DovraField bare(QStringLiteral("XYZ"));
    stack.ResetStock(bare);
    // The name left by the previous stock must not linger when the new one has none.
    EXPECT_EQ(stack.GetStockName(), QString());
    // Looking up the name declares the missing attribute on the field passed in, so ResetStock can
    // change its argument.
    EXPECT_TRUE(bare.r_Attr().Exists(QStringLiteral("StockName")));
}

TEST(GraphCStack, ExistingChartIsNotRequestedAgain)
{
    GraphObject owner;
    GraphCStack stack(owner);
    stack.AddTailChartCtrl(makeChart(QStringLiteral("RSI")));
    // Null means both "already there" and "could not be built"; a caller that needs to know which
    // must look the tag up with FindChartCtrl.
    EXPECT_EQ(stack.CreateEAChartCtrl(QStringLiteral("RSI")), nullptr);
    // No view answers: nothing is built.
    EXPECT_EQ(stack.CreateEAChartCtrl(QStringLiteral("MACD")), nullptr);
}

TEST(GraphCStack, ReorderShowsAndHidesChartWindows)
{
    // Declared first and so destroyed last. A QWidget deletes the children it still has, so the
    // charts have to leave through the stack while the parent is alive.
    QWidget parent;
    GraphObject owner;
    GraphCStack stack(owner);
    DovraField tree(QStringLiteral("View"));
    owner.CreateGridProps(nullptr, tree);
    auto* a = new ChartCtrl(QString(), QStringLiteral("A"));
    auto* b = new ChartCtrl(QString(), QStringLiteral("B"));
    DovraField item = tree.DeclareItem(QStringLiteral("A"));
    a->CreateGridProps(&owner, item);
    for (ChartCtrl* c : {a, b})
        ASSERT_TRUE(c->Create(ChartCtrl::Style_Child, RECT{0, 0, 150, 80}, &parent, 1));
    parent.show();
    stack.AddTailChartCtrl(a);
    stack.AddTailChartCtrl(b);
    // isHidden reports the widget's own state, so unlike isVisible it does not depend on whether
    // the parent is on screen.
    EXPECT_FALSE(a->isHidden());
    b->ObjectEoD(0);
    EXPECT_EQ(stack.ReorderChartCtrl(), 1);
    EXPECT_TRUE(b->isHidden());
    EXPECT_FALSE(a->isHidden());
    EXPECT_EQ(stack.GetShownCharts().front(), a);
    // An element below a chart finds the chart's window up its parent chain.
    GraphObject element;
    DovraField node(QStringLiteral("E"));
    element.CreateGridProps(a, node);
    // The chart is both a GraphObject, as the element's parent, and a QWidget; the cast names the
    // widget side that the search returns.
    EXPECT_EQ(element.GetParentWnd(), static_cast<QWidget*>(a));
    EXPECT_EQ(element.InvalidateParentWnd(), 1);
    EXPECT_EQ(element.GetRootWnd(), nullptr);   // the root (the view object) has none
    // The stack deletes its charts; the parent widget then holds none of them.
    stack.RemoveAllChartCtrl();
    EXPECT_TRUE(parent.findChildren<ChartCtrl*>().isEmpty());
}

}   // namespace GraphCStackTest
