// The chart window: settings, links, ownership, the sink protocol among the charts of one
// view, the mouse on offscreen windows and the edit protocol with a test-only tool.
#include "Controls/ChartCtrl.h"
#include "HubSettled.h"
#include "PumpSettled.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDCurves.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/GraphFormShades.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include "QelpeerHub.h"
#include "TestSupport.h"
#include "Vantrohub.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include "DovrauiPump.h"

#include <gtest/gtest.h>
#include <cstring>
#include <memory>

namespace ChartCtrlTest {

// A drawing tool that answers hits inside its box: enough for the edit protocol.
class BoxTool : public GraphDToolItem
{
public:
    explicit BoxTool(const QRect& box) : m_box(box) { SetTag(QStringLiteral("Box[0]")); }
    void Attach2Form(GraphForm*) override {}
    GraphAxis* GetMapAxisX() override { return nullptr; }
    GraphAxis* GetMapAxisY() override { return nullptr; }
    QString GetDSeriesTag() const override { return QString(); }
    void SetDSeries(const QString&) override {}
    int EditHitTest(unsigned, const QPoint& p) override { return m_box.contains(p) ? 1 : 0; }
    int ContextHitTest(unsigned, const QPoint& p, int) override { return m_box.contains(p) ? 1 : 0; }
    bool IsAttached() const override { return true; }
    unsigned GetItemKind() const override { return 1; }
    QString GetSetTag() const override { return QStringLiteral("DTools"); }

private:
    QRect m_box;
};

// A view of `n` price charts, each 400 x 150, stacked in one parent window.
struct View {
    static constexpr int kW = 400;
    static constexpr int kH = 150;
    // Declared first, so the harness (and its stack) goes before the window.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::unique_ptr<GraphHarness> harness;
    std::vector<ChartCtrl*> charts;

    explicit View(int n)
    {
        harness = std::make_unique<GraphHarness>(kW, kH * n);
        harness->LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(45292.0, 80)));
        window->resize(kW, kH * n);
        for (int i = 0; i < n; ++i) {
            bool created = false;
            ChartCtrl* c = harness->AddChart(PriceChart_Make(*harness, harness->ChartList(),
                                                             QStringLiteral("Price%1").arg(i), window.get(), &created,
                                                             RECT{0, i * kH, kW, (i + 1) * kH}, unsigned(100 + i)));
            EXPECT_TRUE(created);
            charts.push_back(c);
        }
        VantroTest::PumpSettled();   // the commands each chart's restore posted
        window->show();
        for (ChartCtrl* c : charts)
            c->grab();   // a first full paint: the layout and the graph rectangles
        EXPECT_TRUE(VantroTest::HubSettled()) << VantroTest::HubPending() << " hub jobs still pending";
    }
    unsigned Sink() const { return harness->ChartSink(); }
    void Post(unsigned code, WPARAM w, LPARAM l) { harness->PostQelpeerSnc(Sink(), code, w, l); }
    static void Drain() { EXPECT_TRUE(VantroTest::HubSettled()) << VantroTest::HubPending() << " hub jobs still pending"; }
};

class ChartCtrlHub : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(StartupVantro(64), 1); }
    void TearDown() override
    {
        View::Drain();
        CleanupVantro();
    }
};

void sendMouse(QWidget* w, QEvent::Type type, const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// --- Settings -------------------------------------------------------------------------------------

TEST(ChartCtrl, SettingsBindUnderTheParentAndTheSharedReplayItem)
{
    GraphObject view;
    DovraField tree(QStringLiteral("View"));
    view.CreateGridProps(nullptr, tree);
    DovraField item = tree.DeclareItem(QStringLiteral("MACD"));
    ChartCtrl chart(QStringLiteral("MACD"), QStringLiteral("MACD"));
    chart.CreateGridProps(&view, item);
    EXPECT_TRUE(item.r_Attr().Exists(QStringLiteral("ChartCtrl")));
    DovraField props = chart.r_GridProps();
    for (const char* key : {"EoD", "InsCursPen", "ReplayPen0", "ReplayPen1", "EAdvisorPen0"})
        EXPECT_TRUE(props.Exists(QString::fromLatin1(key))) << key;
    // Pens: style 0, width 4, colours silver and grey.
    EXPECT_EQ(chart.GetInspectPen().lopnWidth.x, 4);
    EXPECT_EQ(chart.GetInspectPen().lopnColor, 0x00C0C0C0u);
    EXPECT_EQ(chart.GetLinePen(ChartLine_ReplayLimit).lopnColor, 0x00A2A2A2u);
    DovraField replay = view.r_GridPropsGlobal().SelectItem(QStringLiteral("MarketReplay"));
    ASSERT_TRUE(replay);
    for (const char* key : {"Limit", "Cursor", "StartEA", "StopEA"})
        EXPECT_TRUE(replay.Exists(QString::fromLatin1(key))) << key;

    // A second chart under the same root shares the replay values.
    DovraField item2 = tree.DeclareItem(QStringLiteral("RSI"));
    ChartCtrl other(QStringLiteral("RSI"), QStringLiteral("RSI"));
    other.CreateGridProps(&view, item2);
    chart.r_ReplayCursor() = DovraData(45300.0);
    EXPECT_EQ(other.GetReplayCursor(), 45300.0);
}

TEST(ChartCtrl, StoredReferenceHeightSurvivesCreateAndEditsAreClamped)
{
    QWidget parent;
    GraphObject view;
    DovraField tree(QStringLiteral("View"));
    view.CreateGridProps(nullptr, tree);
    DovraField item = tree.DeclareItem(QStringLiteral("RSI"));
    item.r_Attr().DeclareItem(QStringLiteral("ChartCtrl")).r_Attr().DeclareItem(QStringLiteral("RefHeight"),
                                                                                DovraData(240));
    ChartCtrl chart(QStringLiteral("RSI"), QStringLiteral("RSI"));
    chart.CreateGridProps(&view, item);
    ASSERT_TRUE(chart.Create(ChartCtrl::Style_Child, RECT{0, 0, 150, 80}, &parent, 7));
    EXPECT_EQ(chart.ReferenceHeight(), 240);

    struct Row {
        const char* name;
        int entered;
        int stored;
    };
    for (const Row& r : {Row{"below", 5, 20}, Row{"inside", 333, 333}, Row{"above", 5000, 1000}}) {
        DovraField edit(QStringLiteral("RefHeight"), DovraData(r.entered));
        EXPECT_EQ(chart.UpdateGridProps(edit, 1), 1) << r.name;
        EXPECT_EQ(chart.ReferenceHeight(), r.stored) << r.name;
    }

    // Without a stored value the creation height is the default; windowless: 100.
    DovraField fresh = tree.DeclareItem(QStringLiteral("MACD"));
    ChartCtrl second(QStringLiteral("MACD"), QStringLiteral("MACD"));
    second.CreateGridProps(&view, fresh);
    ASSERT_TRUE(second.Create(ChartCtrl::Style_Child, RECT{0, 0, 150, 80}, &parent, 8));
    EXPECT_EQ(second.ReferenceHeight(), 80);
}

TEST(ChartCtrl, ChartUnderAWindowlessParentMakesNoWindow)
{
    GraphObject scanView(nullptr, nullptr, 1);
    DovraField tree(QStringLiteral("Scan"));
    scanView.CreateGridProps(nullptr, tree);
    DovraField item = tree.DeclareItem(QStringLiteral("RSI"));
    ChartCtrl chart(QStringLiteral("RSI"), QStringLiteral("RSI"));
    chart.CreateGridProps(&scanView, item);
    ASSERT_TRUE(chart.Create(ChartCtrl::Style_Child | ChartCtrl::Style_Visible, RECT{0, 0, 150, 80}, nullptr, 1));
    EXPECT_TRUE(chart.IsWindowless());
    EXPECT_EQ(chart.GetChartWindow(), nullptr);
    EXPECT_TRUE(chart.isHidden());
    EXPECT_EQ(chart.ReferenceHeight(), 100);
    // A zoom change invalidates no window and paints nothing.
    chart.SetZoomPeriod(1.0, 2.0);
    chart.RecalcLayout(0);
    EXPECT_EQ(chart.GetFullPaintCount(), 0);
}

TEST(ChartCtrl, ZoomPeriodUnchangedSetsNothing)
{
    ChartCtrl chart(QStringLiteral("RSI"), QStringLiteral("RSI"));
    EXPECT_EQ(chart.SetZoomPeriod(0.0, 0.0), 0);
    EXPECT_EQ(chart.GetRecalcMask() & GRM_Zoom, 0u);
    EXPECT_NE(chart.SetZoomPeriod(10.0, 20.0), 0);
    EXPECT_NE(chart.GetRecalcMask() & GRM_Zoom, 0u);
    EXPECT_EQ(chart.SetZoomPeriod(10.0, 20.0), 0);
    // Without a pane the zoom step still clears its bit and draws nothing.
    chart.RecalcLayout(0);
    EXPECT_EQ(chart.GetRecalcMask() & GRM_Zoom, 0u);
}

// --- Links ------------------------------------------------------------------------------------------------

QString order(ChartCtrl* any)
{
    QString s;
    for (ChartCtrl* c = any->GetHeadChart(); c; c = c->GetNextChart())
        s += c->GetUniqueTag();
    // And back again, so that both directions are checked.
    QString back;
    for (ChartCtrl* c = any->GetTailChart(); c; c = c->GetPrevChart())
        back.prepend(c->GetUniqueTag());
    return s == back ? s : s + QStringLiteral("|broken:") + back;
}

TEST(ChartCtrl, SwapChartRelinksNeighboursAndDistantCharts)
{
    ChartCtrl a(QString(), QStringLiteral("A")), b(QString(), QStringLiteral("B")), c(QString(), QStringLiteral("C")),
        d(QString(), QStringLiteral("D"));
    b.LinkChart(nullptr, &a);
    c.LinkChart(nullptr, &b);
    d.LinkChart(nullptr, &c);
    EXPECT_EQ(order(&a), QStringLiteral("ABCD"));
    b.SwapChart(&c);   // neighbours
    EXPECT_EQ(order(&a), QStringLiteral("ACBD"));
    c.SwapChart(&a);   // neighbours, the other way round
    EXPECT_EQ(order(&a), QStringLiteral("CABD"));
    c.SwapChart(&d);   // ends of the chain
    EXPECT_EQ(order(&a), QStringLiteral("DABC"));
    // LinkChart with only the next one given takes that one's previous neighbour.
    a.UnlinkChart();
    a.LinkChart(&c, nullptr);
    EXPECT_EQ(order(&a), QStringLiteral("DBAC"));
}

// --- Ownership: one owner deletes -------------------------------------------------------------------------

TEST_F(ChartCtrlHub, ParentWindowDeletingAChartTakesItOutOfTheStack)
{
    auto view = std::make_unique<View>(3);
    GraphCStack& stack = view->harness->Stack();
    ChartCtrl* first = view->charts[0];
    delete first;   // the parent widget's path: the chart goes on its own
    EXPECT_EQ(stack.GetShownCharts().size(), 2u);
    EXPECT_EQ(stack.GetHeadChartCtrl(), view->charts[1]);
    EXPECT_EQ(stack.ReorderChartCtrl(), 2);
    // The parent window deletes the rest; the stack is left empty, not dangling.
    view->window.reset();
    EXPECT_EQ(stack.GetHeadChartCtrl(), nullptr);
    EXPECT_TRUE(stack.GetShownCharts().empty());
}

TEST_F(ChartCtrlHub, StackDeletingItsChartsLeavesTheParentWindowEmpty)
{
    View view(2);
    view.harness->Stack().RemoveAllChartCtrl();
    EXPECT_TRUE(view.window->findChildren<ChartCtrl*>().isEmpty());
}

// --- Sink protocol among the charts of one view ----------------------------------------------------------------

TEST_F(ChartCtrlHub, ModesSwitchInEveryChartAndOffAgain)
{
    View view(3);
    struct Row {
        const char* name;
        int subType;
        unsigned (ChartCtrl::*sink)() const;
    };
    const Row rows[] = {
        {"inspection", CtrlChart_Inspect, &ChartCtrl::GetInspectSink},
        {"replay", CtrlChart_Replay, &ChartCtrl::GetReplaySink},
        {"advisor limits", CtrlChart_EAdvisor, &ChartCtrl::GetEAdvisorSink},
        {"curve editing", CtrlChart_CurveEdit, &ChartCtrl::GetDCurveSink},
        {"tool editing", CtrlChart_ToolEdit, &ChartCtrl::GetDToolSink},
    };
    for (const Row& r : rows) {
        view.Post(SNK_CtrlChart, WPARAM(r.subType), LPARAM(view.Sink()));
        View::Drain();
        for (ChartCtrl* c : view.charts)
            EXPECT_EQ((c->*r.sink)(), view.Sink()) << r.name << " on in " << c->GetUniqueTag().toStdString();
        view.Post(SNK_CtrlChart, WPARAM(r.subType), 0);
        View::Drain();
        for (ChartCtrl* c : view.charts)
            EXPECT_EQ((c->*r.sink)(), 0u) << r.name << " off";
    }
    // The scan view's 8 changes nothing.
    view.Post(SNK_CtrlChart, 8, LPARAM(view.Sink()));
    View::Drain();
    for (ChartCtrl* c : view.charts)
        EXPECT_EQ(c->GetInspectSink(), 0u);
}

TEST_F(ChartCtrlHub, InspectionCursorHasItsOwnSubscription)
{
    View view(2);
    view.Post(SNK_Inspect, WPARAM(view.Sink()), 0);
    View::Drain();
    for (ChartCtrl* c : view.charts)
        EXPECT_EQ(c->GetInspectSink(), view.Sink());
    // Hold: only wParam 1 sets it.
    view.Post(SNK_InspectCtrl, 2, 1);
    View::Drain();
    EXPECT_EQ(view.charts[0]->GetInspectHold(), 0);
    view.Post(SNK_InspectCtrl, 1, 1);
    View::Drain();
    EXPECT_EQ(view.charts[1]->GetInspectHold(), 1);
    // SNK_Inspect resets the hold, even with the same id.
    view.Post(SNK_Inspect, WPARAM(view.Sink()), 0);
    View::Drain();
    EXPECT_EQ(view.charts[1]->GetInspectHold(), 0);
}

TEST_F(ChartCtrlHub, AdoptionsReachOnlyTheChartTheirIdNames)
{
    View view(2);
    ChartCtrl* a = view.charts[0];
    ChartCtrl* b = view.charts[1];
    for (ChartCtrl* c : view.charts) {
        // The price chart brings its own tool set.
        GraphFormDTools* set = c->GetGraphForm()->SelectDTools(QStringLiteral("DTools"));
        ASSERT_NE(set, nullptr);
        auto* tool = new BoxTool(QRect(50, 40, 30, 30));
        set->AppendItem(tool);
        c->SelectDTool(tool);
    }
    // Edit on A's tool menu: the mode goes off everywhere and A alone adopts its tool.
    a->OnDToolAdjustLimits();
    View::Drain();
    ASSERT_NE(a->GetEditDTool(), nullptr);
    EXPECT_EQ(a->GetEditDTool(), a->GetSelectedDTool());
    EXPECT_EQ(b->GetEditDTool(), nullptr);

    // Edit on B's menu: A lets its tool go, B (whose mode was off) adopts its own.
    b->OnDToolAdjustLimits();
    View::Drain();
    EXPECT_EQ(a->GetEditDTool(), nullptr);
    EXPECT_EQ(b->GetEditDTool(), b->GetSelectedDTool());
    // The view ends tool editing: everything is let go.
    view.Post(SNK_CtrlChart, CtrlChart_ToolEdit, 0);
    View::Drain();
    EXPECT_EQ(b->GetEditDTool(), nullptr);
    // Ids of no live chart, or of a live object that is no chart, adopt nothing.
    view.Post(SNK_CtrlChart, CtrlChart_ToolAdopt, LPARAM(987654321));
    view.Post(SNK_CtrlChart, CtrlChart_ToolAdopt, LPARAM(view.harness->GetHandle()));
    View::Drain();
    EXPECT_EQ(a->GetEditDTool(), nullptr);
    EXPECT_EQ(b->GetEditDTool(), nullptr);
    // A chart that is gone: its id adopts nothing, and nothing is read from it.
    const int goneId = b->GetHandle();
    delete b;
    view.charts.pop_back();
    view.Post(SNK_CtrlChart, CtrlChart_ToolAdopt, LPARAM(goneId));
    View::Drain();
    EXPECT_EQ(a->GetEditDTool(), nullptr);
}

TEST_F(ChartCtrlHub, CurveAdoptionFollowsTheSameRule)
{
    View view(2);
    ChartCtrl* a = view.charts[0];
    ChartCtrl* b = view.charts[1];
    // The price chart brings its own curve set.
    GraphFormDCurves* curves = a->GetGraphForm()->SelectDCurves(QStringLiteral("DCurves"));
    ASSERT_NE(curves, nullptr);
    struct Curve : BoxTool {
        using BoxTool::BoxTool;
        QString GetSetTag() const override { return QStringLiteral("DCurves"); }
    };
    auto* curve = new Curve(QRect(0, 0, 10, 10));
    curves->AppendItem(curve);
    a->SelectDCurve(curve);
    view.Post(SNK_CtrlChart, CtrlChart_CurveAdopt, LPARAM(b->GetHandle()));
    View::Drain();
    EXPECT_EQ(a->GetEditDCurve(), nullptr);
    view.Post(SNK_CtrlChart, CtrlChart_CurveAdopt, LPARAM(a->GetHandle()));
    View::Drain();
    EXPECT_EQ(a->GetEditDCurve(), curve);
    // Curve editing switched off: the curve is let go.
    view.Post(SNK_CtrlChart, CtrlChart_CurveEdit, 0);
    View::Drain();
    EXPECT_EQ(a->GetEditDCurve(), nullptr);
}

TEST_F(ChartCtrlHub, ModeSwitchArrivingOnAnotherThreadIsAppliedOnTheUserInterfaceThread)
{
    QelpeerHub worker("Worker");
    ASSERT_NE(worker.SpawnHub(), 0u);
    {
        ChartCtrl chart(QStringLiteral("RSI"), QStringLiteral("RSI"));
        worker.RegisterTarget(&chart);
        const unsigned sink = VantroSinkCreate("ChartModes");
        chart.RegisterWithTargetSink(sink, SNK_CtrlChart);
        ASSERT_EQ(chart.PostQelpeerSnc(sink, SNK_CtrlChart, CtrlChart_Replay, LPARAM(sink)), 1);
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return chart.GetReplaySink() == sink; }));
        ASSERT_EQ(chart.PostQelpeerSnc(sink, SNK_CtrlChart, CtrlChart_Replay, 0), 1);
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return chart.GetReplaySink() == 0; }));
        chart.CancelTargetSinkRegistration(sink, 0);
        VantroSinkClose(sink);
        worker.UnregisterTarget(&chart);
    }
}

TEST_F(ChartCtrlHub, ShadeActionsAppendRemoveAndReplaceInEveryChart)
{
    View view(2);
    for (ChartCtrl* c : view.charts)
        c->EoDShades(1, QStringLiteral("Period"), QStringLiteral("Price"));
    // Bands go to the pane's own shades ("Private") when it has them, as the price chart's does.
    auto shades = [](ChartCtrl* c) {
        GraphFormShades* own = c->GetGraphForm()->SelectShades(QStringLiteral("Private"));
        return own ? own : c->GetGraphForm()->SelectShades(c->GetUniqueTag());
    };
    ASSERT_NE(shades(view.charts[0]), nullptr);

    const unsigned key = 4242;
    ShadeItemBlob blob{45300.0, 45310.0, 0.0, 0.0, 0x0000FF, 1};
    DovraField band(QStringLiteral("Q1"), DovraData(&blob, int(sizeof blob), DovraType_Blob));
    view.harness->PostQelpeerSnc(view.Sink(), SNK_CtrlShades, &band, CtrlShades_Append, LPARAM(key));
    View::Drain();
    for (ChartCtrl* c : view.charts) {
        ASSERT_EQ(shades(c)->GetCount(), 1);
        EXPECT_EQ(shades(c)->GetItemAt(0)->GetSeriesTag(), key);
        EXPECT_EQ(shades(c)->GetItemAt(0)->ValueXmin(), 45300.0);
    }
    // Replace: removed and appended again (still one band).
    view.harness->PostQelpeerSnc(view.Sink(), SNK_CtrlShades, &band, CtrlShades_Replace, LPARAM(key));
    View::Drain();
    EXPECT_EQ(shades(view.charts[1])->GetCount(), 1);
    // Request: nothing here, result 1; an unknown action: result 0.
    EXPECT_EQ(view.charts[0]->On_CtrlShades(&band, CtrlShades_Request, LPARAM(key)), 1);
    EXPECT_EQ(shades(view.charts[0])->GetCount(), 1);
    EXPECT_EQ(view.charts[0]->On_CtrlShades(&band, 9, LPARAM(key)), 0);
    // A record of the wrong size appends nothing.
    DovraField broken(QStringLiteral("Q2"), DovraData(&blob, 12, DovraType_Blob));
    EXPECT_EQ(view.charts[0]->On_CtrlShades(&broken, CtrlShades_Append, LPARAM(key)), 1);
    EXPECT_EQ(shades(view.charts[0])->GetCount(), 1);
    // Remove by key and name.
    view.harness->PostQelpeerSnc(view.Sink(), SNK_CtrlShades, &band, CtrlShades_Remove, LPARAM(key));
    View::Drain();
    for (ChartCtrl* c : view.charts)
        EXPECT_EQ(shades(c)->GetCount(), 0);
}

// --- Mouse on offscreen windows --------------------------------------------------------------------------------

// Pixels of the line at column x (rows inside the graph) that differ from the reference.
int changedInColumn(const QImage& now, const QImage& ref, int x, const RECT& graph)
{
    int n = 0;
    for (int y = graph.top + 2; y < graph.bottom - 2; ++y)
        n += now.pixel(x, y) != ref.pixel(x, y);
    return n;
}

int changedInRow(const QImage& now, const QImage& ref, int y, const RECT& graph, int skipX)
{
    int n = 0;
    for (int x = graph.left + 2; x < graph.right - 2; ++x)
        if (std::abs(x - skipX) > 4)
            n += now.pixel(x, y) != ref.pixel(x, y);
    return n;
}

TEST_F(ChartCtrlHub, MoveInOneChartDrawsTheVerticalLineEverywhereAndTheHorizontalOnlyThere)
{
    View view(3);
    std::vector<QImage> ref;
    for (ChartCtrl* c : view.charts)
        ref.push_back(c->grab().toImage());
    view.Post(SNK_CtrlChart, CtrlChart_Inspect, LPARAM(view.Sink()));
    View::Drain();

    ChartCtrl* a = view.charts[1];
    const RECT graph = a->GetGraphForm()->GetClientRectGraph();
    const QPoint at((graph.left + graph.right) / 2, (graph.top + graph.bottom) / 2);
    std::vector<int> paints;
    for (ChartCtrl* c : view.charts)
        paints.push_back(c->GetFullPaintCount());
    sendMouse(a, QEvent::MouseMove, at);
    View::Drain();
    QCoreApplication::processEvents();
    // The move repainted strips only: no pane was painted again.
    for (size_t i = 0; i < view.charts.size(); ++i)
        EXPECT_EQ(view.charts[i]->GetFullPaintCount(), paints[i]) << i;

    for (size_t i = 0; i < view.charts.size(); ++i) {
        ChartCtrl* c = view.charts[i];
        const QImage now = c->grab().toImage();
        const RECT g = c->GetGraphForm()->GetClientRectGraph();
        EXPECT_EQ(c->GetInspectPosition().x(), at.x()) << i;
        EXPECT_GT(changedInColumn(now, ref[i], at.x(), g), (g.bottom - g.top) / 2) << "vertical line in chart " << i;
        const int rowChanges = changedInRow(now, ref[i], at.y(), g, at.x());
        if (c == a)
            EXPECT_GT(rowChanges, (g.right - g.left) / 2) << "horizontal line in the chart under the mouse";
        else
            EXPECT_EQ(rowChanges, 0) << "no horizontal line in chart " << i;

    }

    // Inspection off: the lines are erased.
    view.Post(SNK_CtrlChart, CtrlChart_Inspect, 0);
    View::Drain();
    for (size_t i = 0; i < view.charts.size(); ++i) {
        const QImage now = view.charts[i]->grab().toImage();
        EXPECT_EQ(changedInColumn(now, ref[i], at.x(), view.charts[i]->GetGraphForm()->GetClientRectGraph()), 0);
    }
}

TEST_F(ChartCtrlHub, ClickHoldsTheCursorInEveryChartAndASecondClickReleasesItThere)
{
    View view(2);
    view.Post(SNK_CtrlChart, CtrlChart_Inspect, LPARAM(view.Sink()));
    View::Drain();
    ChartCtrl* a = view.charts[0];
    const RECT g = a->GetGraphForm()->GetClientRectGraph();
    const QPoint p1(g.left + 40, g.top + 30);
    const QPoint p2(g.left + 120, g.top + 50);
    sendMouse(a, QEvent::MouseMove, p1);
    View::Drain();
    sendMouse(a, QEvent::MouseButtonPress, p1);
    sendMouse(a, QEvent::MouseButtonRelease, p1);
    View::Drain();
    for (ChartCtrl* c : view.charts)
        EXPECT_EQ(c->GetInspectHold(), 1);
    // Held: moving does not move the cursor.
    sendMouse(a, QEvent::MouseMove, p2);
    View::Drain();
    EXPECT_EQ(view.charts[1]->GetInspectPosition().x(), p1.x());
    // Released: every cursor jumps to the click.
    sendMouse(a, QEvent::MouseButtonPress, p2);
    sendMouse(a, QEvent::MouseButtonRelease, p2);
    View::Drain();
    for (ChartCtrl* c : view.charts) {
        EXPECT_EQ(c->GetInspectHold(), 0);
        EXPECT_EQ(c->GetInspectPosition().x(), p2.x());
    }
}

TEST_F(ChartCtrlHub, ShiftClickPicksAToolAndAPlainClickDoesNot)
{
    View view(1);
    ChartCtrl* chart = view.charts[0];
    // The price chart brings its own tool set.
    GraphFormDTools* set = chart->GetGraphForm()->SelectDTools(QStringLiteral("DTools"));
    ASSERT_NE(set, nullptr);
    auto* tool = new BoxTool(QRect(60, 40, 40, 40));
    set->AppendItem(tool);

    sendMouse(chart, QEvent::MouseButtonPress, QPoint(70, 50));
    EXPECT_EQ(chart->GetEditDTool(), nullptr);
    sendMouse(chart, QEvent::MouseButtonRelease, QPoint(70, 50));
    EXPECT_EQ(chart->GetEditDTool(), nullptr);

    sendMouse(chart, QEvent::MouseButtonPress, QPoint(5, 5), Qt::ShiftModifier);   // beside it
    EXPECT_EQ(chart->GetEditDTool(), nullptr);
    sendMouse(chart, QEvent::MouseButtonPress, QPoint(70, 50), Qt::ShiftModifier);
    EXPECT_EQ(chart->GetEditDTool(), tool);
    EXPECT_EQ(tool->IsItemEdit(), 1);
    EXPECT_EQ(tool->GetRefCount(), 2);   // the set's and the chart's
    // Button up ends the edit in progress; the view's (0, 0) lets the tool go.
    sendMouse(chart, QEvent::MouseButtonRelease, QPoint(70, 50), Qt::ShiftModifier);
    EXPECT_EQ(tool->IsItemEdit(), 0);
    view.Post(SNK_DToolItem, 0, 0);
    View::Drain();
    EXPECT_EQ(chart->GetEditDTool(), nullptr);
    EXPECT_EQ(tool->GetRefCount(), 1);
}

TEST_F(ChartCtrlHub, AToolLeavingItsSetLeavesNoSelection)
{
    View view(1);
    ChartCtrl* chart = view.charts[0];
    // The price chart brings its own tool set.
    GraphFormDTools* set = chart->GetGraphForm()->SelectDTools(QStringLiteral("DTools"));
    ASSERT_NE(set, nullptr);
    auto* tool = new BoxTool(QRect(0, 0, 5, 5));
    set->AppendItem(tool);
    chart->SelectDTool(tool);
    EXPECT_EQ(chart->GetSelectedDTool(), tool);
    set->RemoveItem(tool->GetTag());
    EXPECT_EQ(chart->GetSelectedDTool(), nullptr);
    // Commands on the vanished selection do nothing.
    chart->OnDToolAdjustLimits();
    View::Drain();
    EXPECT_EQ(chart->GetEditDTool(), nullptr);
}

TEST_F(ChartCtrlHub, OnlyADoubleClickOpensAToolsAddress)
{
    struct LinkTool : BoxTool {
        using BoxTool::BoxTool;
        int OpenLink() override { return ++opened; }
        int opened = 0;
    };
    View view(1);
    ChartCtrl* chart = view.charts[0];
    // The price chart brings its own tool set.
    GraphFormDTools* set = chart->GetGraphForm()->SelectDTools(QStringLiteral("DTools"));
    ASSERT_NE(set, nullptr);
    auto* tool = new LinkTool(QRect(60, 40, 40, 40));
    set->AppendItem(tool);
    sendMouse(chart, QEvent::MouseButtonPress, QPoint(70, 50));
    sendMouse(chart, QEvent::MouseButtonRelease, QPoint(70, 50));
    EXPECT_EQ(tool->opened, 0) << "a click only selects";
    sendMouse(chart, QEvent::MouseButtonDblClick, QPoint(5, 5));
    EXPECT_EQ(tool->opened, 0) << "beside the tool";
    sendMouse(chart, QEvent::MouseButtonDblClick, QPoint(70, 50));
    EXPECT_EQ(tool->opened, 1);
}

TEST(ChartCtrl, PlacingAToolOfAnUnknownKindMakesNothing)
{
    ChartCtrl chart(QStringLiteral("OHLCv"), QStringLiteral("P"));
    RECT r{0, 0, 100, 100};
    auto* form = new GraphForm(QStringLiteral("Form"), &r);
    chart.SetGraphForm(form);
    auto* set = new GraphFormDTools(QStringLiteral("DTools"));
    form->AttachDTools(set);
    set->Release();
    EXPECT_EQ(chart.DToolItemEoD(8192), 0);
    EXPECT_EQ(chart.GetEditDTool(), nullptr);
    // No curve set: a curve kind does nothing either.
    EXPECT_EQ(chart.DCurveItemEoD(2), 0);
    EXPECT_EQ(chart.GetEditDCurve(), nullptr);
}

}   // namespace ChartCtrlTest
