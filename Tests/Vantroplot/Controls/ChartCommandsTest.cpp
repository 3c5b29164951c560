// The chart window's commands: stack requests, markup menus and loads, restoring markups.
#include "Annotations/DTools/GraphDTool.h"
#include "HubSettled.h"
#include "Controls/ChartCtrl.h"
#include "Controls/ChartRequestReceivers.h"
#include "ObjectModel/GraphAnnotationBase.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/VantroplotMenus.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiCommands.h"
#include "QelpeerTarget.h"
#include "TestSupport.h"
#include "Vantrohub.h"

#include <QMenu>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace ChartCommandsTest {

// Records what the charts ask of the view on its sink.
class Recorder : public QelpeerTarget
{
    // The macro puts the declaration of QelpeerSnkMap into the class; its body follows the class
    // and ties each sink code to a handler.
    QELP_DECLARE_SNKMAP()

public:
    // One request as it reached the sink. Entries stay in order of arrival, so a test can address
    // them by index once the hub has been drained.
    struct Request {
        unsigned code;
        QString name;
        WPARAM wParam;
        LPARAM lParam;
    };
    Recorder() : QelpeerTarget("Recorder", 0) {}
    // Detaches in this destructor's own body, while requests still exists; the members are
    // destroyed as soon as the body ends, and a handler running after that would push into a dead
    // vector.
    ~Recorder() override { DetachTarget(); }
    // The request's name is the name of the field's first child, so a field holding one child
    // "Hide" is recorded as "Hide". A null or empty field gives an empty name instead of a read of
    // child 0.
    int On_ChartCtrl(DovraField* f, WPARAM w, LPARAM l)
    {
        requests.push_back({SNK_ChartCtrl, f && f->GetCount() ? f->Child(0).GetName() : QString(), w, l});
        return 1;
    }
    // Serves two sink codes and isn't told which one arrived, so code is stored as 0. The tests
    // tell load requests apart by lParam, which carries the command's id.
    int On_Load(WPARAM w, LPARAM l)
    {
        requests.push_back({0, QString(), w, l});
        return 1;
    }
    std::vector<Request> requests;
};

// The base class's map goes in as the first argument, so this map adds three codes to what
// QelpeerTarget already handles. A code registered in SetUp needs an entry here to reach a
// handler.
const Qelp_SNKMAP* Recorder::QelpeerSnkMap()
{
    // Static because the caller gets its address: the map must outlive the call. It is built once,
    // on first use.
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_ChartCtrl, &Recorder::On_ChartCtrl),
        Qelp_SNKMAP::On(SNK_CtrlEventsLoad, &Recorder::On_Load),
        Qelp_SNKMAP::On(SNK_CtrlAnnouncementsLoad, &Recorder::On_Load),
    });
    return &map;
}

// Three charts stacked in one 400 by 450 harness, with a recorder on the sink they post to.
// charts[0] is the top one and charts[2] the bottom one, which the shuffle rows rely on.
class ChartCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartupVantro(64), 1);
        harness = std::make_unique<GraphHarness>(400, 450);
        for (int i = 0; i < 3; ++i) {
            bool created = false;
            // Each chart takes a band 150 high: chart 1 spans 150 to 300. The last argument
            // differs per chart (10, 11, 12).
            ChartCtrl* c = harness->AddChart(PriceChart_Make(*harness, harness->ChartList(), QStringLiteral("C%1").arg(i),
                                                             &window, &created, RECT{0, 150 * i, 400, 150 * (i + 1)},
                                                             unsigned(10 + i)));
            ASSERT_TRUE(created);
            charts.push_back(c);
        }
        // The same three codes as in Recorder's map. Requests under other codes are not recorded,
        // so an empty list speaks for these three alone.
        for (unsigned code : {SNK_ChartCtrl, SNK_CtrlEventsLoad, SNK_CtrlAnnouncementsLoad})
            recorder.RegisterWithTargetSink(harness->ChartSink(), code);
    }
    // The order matters: the registration is cancelled while the harness can still name its sink,
    // the harness goes next, and the hub jobs left by that are drained before CleanupVantro ends
    // the library.
    void TearDown() override
    {
        recorder.CancelTargetSinkRegistration(harness->ChartSink(), 0);
        harness.reset();
        Drain();
        CleanupVantro();
    }
    // Requests are posted, not delivered within the command, so a test drains before it reads the
    // recorder. Without it an empty list could just mean that nothing has arrived yet. It is
    // static and needs no harness, so TearDown can still call it after the reset.
    static void Drain() { EXPECT_TRUE(VantroTest::HubSettled()) << VantroTest::HubPending() << " hub jobs still pending"; }

    QWidget window;
    std::unique_ptr<GraphHarness> harness;
    // Plain pointers that nothing here deletes; they are not to be used after harness.reset().
    std::vector<ChartCtrl*> charts;
    Recorder recorder;
};

// Each row is checked twice: the state the menu would show, and what executing the command really
// posts. The two can differ: hiding a hidden chart is not offered, yet still posts "Hide" when
// executed.
TEST_F(ChartCommands, StackCommandsByTable)
{
    struct Row {
        const char* name;
        int chart;
        unsigned command;
        // Gets the row's own chart. The rows that hide a neighbour capture the fixture instead and
        // reach it through charts, e.g. charts[1] hidden for a command on chart 2.
        std::function<void(ChartCtrl*)> prepare;
        bool enabled;
        const char* request;   // null: nothing posted
    };
    const auto none = [](ChartCtrl*) {};
    const Row rows[] = {
        {"shuffle up, the first chart", 0, ID_ChartShuffleUp, none, false, nullptr},
        {"shuffle up, a chart above", 2, ID_ChartShuffleUp, none, true, "ShuffleUp"},
        {"shuffle up, a hidden chart above, a shown one beyond", 2, ID_ChartShuffleUp,
         [this](ChartCtrl*) { charts[1]->ObjectEoD(0); }, true, "ShuffleUp"},
        {"shuffle up, only a hidden chart above", 1, ID_ChartShuffleUp, [this](ChartCtrl*) { charts[0]->ObjectEoD(0); },
         false, nullptr},
        {"shuffle down, the last chart", 2, ID_ChartShuffleDown, none, false, nullptr},
        {"shuffle down, a chart below", 0, ID_ChartShuffleDown, none, true, "ShuffleDown"},
        {"shuffle down, only a hidden chart below", 1, ID_ChartShuffleDown,
         [this](ChartCtrl*) { charts[2]->ObjectEoD(0); }, false, nullptr},
        {"hide, shown", 1, ID_ChartHide, none, true, "Hide"},
        {"hide, hidden", 1, ID_ChartHide, [](ChartCtrl* c) { c->ObjectEoD(0); }, false, "Hide"},
        {"remove", 1, ID_ChartDrop, none, true, "Drop"},
        {"remove, created by an advisor", 1, ID_ChartDrop, [](ChartCtrl* c) { c->SetEALocks(EALock_Created, 0); },
         false, nullptr},
        {"remove, opened by an advisor", 1, ID_ChartDrop, [](ChartCtrl* c) { c->SetEALocks(EALock_Opened, 0); }, false,
         nullptr},
    };
    for (const Row& r : rows) {
        // Shows all three charts and clears their locks first, since a row may have hidden a
        // neighbour or locked its chart and that would carry over into the next row. The second
        // argument of SetEALocks names the locks to clear, the first those to set.
        for (ChartCtrl* c : charts) {
            c->ObjectEoD(1);
            c->SetEALocks(0, EALock_Opened | EALock_Created | EALock_Enabled);
        }
        ChartCtrl* chart = charts[size_t(r.chart)];
        r.prepare(chart);
        recorder.requests.clear();
        EXPECT_EQ(Vantro_UpdateCommand(chart, r.command).IsEnabled(), r.enabled) << r.name;
        // Executed even when the update says disabled: a shuffle without a shown neighbour or the
        // removal of a locked chart must post nothing by itself, not merely be greyed in the menu.
        Vantro_ExecuteCommand(chart, r.command);
        Drain();
        if (!r.request) {
            EXPECT_TRUE(recorder.requests.empty()) << r.name;
            continue;
        }
        // An assertion, not an expectation, because the checks after it index requests[0].
        ASSERT_EQ(recorder.requests.size(), 1u) << r.name;
        EXPECT_EQ(recorder.requests[0].name, QString::fromLatin1(r.request)) << r.name;
        // The chart is named by its opaque id and its control id.
        EXPECT_EQ(ChartCtrl::FromHandle(int(recorder.requests[0].wParam)), chart) << r.name;
        EXPECT_EQ(recorder.requests[0].lParam, LPARAM(chart->GetCtrlID())) << r.name;
    }
}

// A markup that only has a name, saved as every kind saves itself: a node of its own
// named by its tag.
class PlainMarkup : public GraphMarkup
{
public:
    using GraphMarkup::GraphMarkup;
    // The node is declared under the group on the first call and kept in m_markupNode; a later
    // call passes the same node on and declares no second one. An empty group declares nothing.
    DovraField CreateGridProps(GraphObject* parent, DovraField& group) override
    {
        if (!m_markupNode && group)
            m_markupNode = group.DeclareItem(m_tag);
        return GraphMarkup::CreateGridProps(parent, m_markupNode);
    }
};

// Adds a group of n items M0 to M(n-1) to props, each carrying the marker as an attribute, which
// is how a saved markup is recognised. The returned field refers to the node inside props, so a
// test can look through it at what Create_Markups left or deleted.
DovraField markupGroup(DovraField& props, const char* group, const char* marker, int n)
{
    DovraField g = props.DeclareItem(QString::fromLatin1(group));
    for (int i = 0; i < n; ++i)
        g.DeclareItem(QStringLiteral("M%1").arg(i)).r_Attr().DeclareItem(QString::fromLatin1(marker));
    return g;
}

TEST_F(ChartCommands, MarkupMenuListsLoadedMarkupsAndTogglesOrAsksTheView)
{
    ChartCtrl* chart = charts[0];
    // Only the two markups attached below live in the pane: the saved ones are not rebuilt.
    const FMarkupMake events = GraphMarkupKinds_Find(QStringLiteral("GraphMarkupEvents"));
    const FMarkupMake announcements = GraphMarkupKinds_Find(QStringLiteral("GraphMarkupAnnounce"));
    // A null maker leaves the class without a builder, so the saved items can be listed in the
    // menu but none is built. The registry is shared beyond this test, hence the two makers kept
    // above and put back at the end.
    GraphMarkupKinds_Register(QStringLiteral("GraphMarkupEvents"), nullptr);
    GraphMarkupKinds_Register(QStringLiteral("GraphMarkupAnnounce"), nullptr);
    DovraField props(QStringLiteral("Props"));
    markupGroup(props, "MarkupEvents", "$Events", 6);
    markupGroup(props, "MarkupAnnouncements", "$Announcements", 2);
    chart->Create_Markups(chart, props, QStringLiteral("Period"), QStringLiteral("Price"));
    // Two of the event markups live in the pane.
    for (int i = 0; i < 2; ++i) {
        auto* m = new PlainMarkup(QStringLiteral("M%1").arg(i));
        chart->AttachMarkups(m);
        // Gives up the reference that came with new. The pane holds its own, as M1 is still found
        // through the graph form further down.
        m->Release();
    }
    std::unique_ptr<QMenu> menu(Vantroplot_LoadMenu(IDR_OHLCV_CHART_MENU, chart));
    ASSERT_TRUE(menu);
    // Six events give four items (33021..33024), two announcements two.
    EXPECT_EQ(ChartCtrl_MarkupMenu(chart, menu.get()), 6);
    // The 6 counted above is four event items plus two announcement items, not the six saved
    // events; two of those get no item.
    for (unsigned id : {33021u, 33022u, 33023u, 33024u, 33031u, 33032u})
        EXPECT_NE(VantroMenu_FindCommand(menu.get(), id), nullptr) << id;
    EXPECT_EQ(VantroMenu_FindCommand(menu.get(), 33025 + 100), nullptr);
    QAction* first = VantroMenu_FindCommand(menu.get(), 33021);
    EXPECT_EQ(first->text(), QStringLiteral("M0"));

    // 33022 toggles the second markup.
    GraphMarkup* second = chart->GetGraphForm()->SelectMarkup(QStringLiteral("M1"));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->IsObjectEoD(), 0);
    // The toggle works on the pane's markup directly: M1 goes from shown to hidden, so its item
    // loses the check mark while M0's item 33021 keeps its own.
    Vantro_ExecuteCommand(chart, 33022);
    EXPECT_EQ(second->IsObjectEoD(), 0);
    EXPECT_EQ(Vantro_UpdateCommand(chart, 33022).GetCheck(), 0);
    EXPECT_EQ(Vantro_UpdateCommand(chart, 33021).GetCheck(), 1);
    // An item whose markup is not in the pane does nothing and asks nothing.
    recorder.requests.clear();
    Vantro_ExecuteCommand(chart, 33024);
    // Drained first, so that the empty list proves nothing was posted rather than nothing
    // delivered yet.
    Drain();
    EXPECT_TRUE(recorder.requests.empty());
    // Items are offered exactly while their markup is in the pane.
    EXPECT_TRUE(Vantro_UpdateCommand(chart, 33021).IsEnabled());
    EXPECT_FALSE(Vantro_UpdateCommand(chart, 33024).IsEnabled());
    // The group's own command asks the view to load one; announcement items always ask.
    Vantro_ExecuteCommand(chart, ID_EventSeriesLoad);
    // No announcement markup was attached to the pane, yet this item posts a request, unlike event
    // item 33024 in the same situation.
    Vantro_ExecuteCommand(chart, 33032);
    Drain();
    ASSERT_EQ(recorder.requests.size(), 2u);
    EXPECT_EQ(recorder.requests[0].lParam, LPARAM(ID_EventSeriesLoad));
    EXPECT_EQ(ChartCtrl::FromHandle(int(recorder.requests[0].wParam)), chart);
    EXPECT_EQ(recorder.requests[1].lParam, LPARAM(33032));
    GraphMarkupKinds_Register(QStringLiteral("GraphMarkupEvents"), events);
    GraphMarkupKinds_Register(QStringLiteral("GraphMarkupAnnounce"), announcements);
}

TEST_F(ChartCommands, RestoringMarkupsBuildsRegisteredClassesAndDropsUnmarkedModels)
{
    const FMarkupMake before[] = {GraphMarkupKinds_Find(QStringLiteral("GraphMarkupEvents")),
                                  GraphMarkupKinds_Find(QStringLiteral("GraphMarkupModels")),
                                  GraphMarkupKinds_Find(QStringLiteral("GraphMarkupTrades"))};
    // One maker serves both classes. It captures nothing, which lets the lambda convert to the
    // plain function pointer the registry takes.
    const FMarkupMake make = [](const QString& tag) -> GraphMarkup* { return new PlainMarkup(tag); };
    GraphMarkupKinds_Register(QStringLiteral("GraphMarkupEvents"), make);
    GraphMarkupKinds_Register(QStringLiteral("GraphMarkupModels"), make);
    GraphMarkupKinds_Register(QStringLiteral("GraphMarkupTrades"), nullptr);   // as if nobody registered it

    ChartCtrl* chart = charts[1];
    DovraField props(QStringLiteral("Props"));
    // An item directly under props that belongs to no markup group; restoring is expected to
    // remove it.
    props.DeclareItem(QStringLiteral("G20"));
    DovraField events = markupGroup(props, "MarkupEvents", "$Events", 2);
    // Has no "$Events" attribute, unlike M0 and M1 beside it. The same kind of item under the
    // models below meets a different fate: there it is deleted.
    events.DeclareItem(QStringLiteral("Unmarked"));
    DovraField models = markupGroup(props, "MarkupModels", "$Models", 1);
    models.DeclareItem(QStringLiteral("Stray"));
    DovraField trades = markupGroup(props, "MarkupTrades", "$Trades", 1);   // class not registered

    // 3 is two events plus one model. The saved trade is not counted, since its class has no
    // maker.
    EXPECT_EQ(chart->Create_Markups(chart, props, QStringLiteral("Period"), QStringLiteral("Price")), 3u);
    EXPECT_FALSE(props.Exists(QStringLiteral("G20")));
    EXPECT_TRUE(events.Exists(QStringLiteral("Unmarked")));   // kept, not restored
    EXPECT_EQ(chart->GetGraphForm()->SelectMarkup(QStringLiteral("Unmarked")), nullptr);
    EXPECT_FALSE(models.Exists(QStringLiteral("Stray")));      // deleted
    // M1 exists in the events group alone, so finding it proves the events were restored; M0 is in
    // all three groups and would prove less.
    EXPECT_NE(chart->GetGraphForm()->SelectMarkup(QStringLiteral("M1")), nullptr);
    EXPECT_EQ(trades.GetCount(), 1);                           // untouched

    GraphMarkupKinds_Register(QStringLiteral("GraphMarkupEvents"), before[0]);
    GraphMarkupKinds_Register(QStringLiteral("GraphMarkupModels"), before[1]);
    GraphMarkupKinds_Register(QStringLiteral("GraphMarkupTrades"), before[2]);
}

// The prompts are the string table's, not the captions: the text before the tooltip,
// nothing for a command without one.
TEST_F(ChartCommands, MenuPromptsGoThroughTheShellsHook)
{
    QStringList shown;
    // The hook captures the local list by reference, so it must be taken off before the test
    // returns.
    ChartCtrl::SetStatusHook([&](const QString& text) { shown << text; });
    charts[0]->OnMenuSelect(ID_PeriodAxis, 0);
    charts[0]->OnMenuSelect(ID_BollingerBands, 0);
    charts[0]->OnMenuSelect(ID_CopyImage, 0);         // no prompt of its own
    charts[0]->OnMenuSelect(ID_PeriodAxis, 0xFFFF);   // the menu closes
    charts[0]->OnMenuSelect(ID_PeriodAxis, 0x10);     // a popup
    ChartCtrl::SetStatusHook(nullptr);
    charts[0]->OnMenuSelect(ID_PeriodAxis, 0);        // no hook: dropped
    // Five entries for six calls: two prompts, then an empty text each for the command without a
    // prompt, the closing menu and the popup. An empty text is still sent, which wipes the
    // previous prompt. The sixth call had no hook.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Toggles display of the period axis on(checked) and off for chart"),
                                  QStringLiteral("Toggles display of Bollinger Bands overlay on(checked) and off"),
                                  QString(), QString(), QString()}));
}

// A menu the chart shows prompts for the item under the pointer, submenus included,
// and clears the prompt as it closes.
TEST_F(ChartCommands, ShownMenusPromptTheHoveredItem)
{
    QStringList shown;
    ChartCtrl::SetStatusHook([&](const QString& text) { shown << text; });
    std::unique_ptr<QMenu> menu(Vantroplot_LoadMenu(IDR_OHLCV_CHART_MENU, charts[0]));
    ASSERT_TRUE(menu);
    // Has to return while the menu is still in use, as the hovers and the closing are then sent by
    // hand.
    charts[0]->TrackMenu(menu.get(), QPoint(10, 10));
    QAction* axis = VantroMenu_FindCommand(menu.get(), ID_PeriodAxis);
    QAction* bands = VantroMenu_FindCommand(menu.get(), ID_BollingerBands);
    ASSERT_NE(axis, nullptr);
    ASSERT_NE(bands, nullptr);
    // Guards the premise of the test: if the bands entry sat in the top menu, hovering it would
    // say nothing about submenus.
    ASSERT_NE(bands->associatedObjects().value(0), menu.get());   // in a submenu
    axis->hover();
    bands->hover();
    // Stands in for the closing of the menu and accounts for the empty text at the end of the
    // expected list.
    emit menu->aboutToHide();
    ChartCtrl::SetStatusHook(nullptr);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Toggles display of the period axis on(checked) and off for chart"),
                                  QStringLiteral("Toggles display of Bollinger Bands overlay on(checked) and off"),
                                  QString()}));
}

// Entries that only ask the view (markup loads, a modelled trade) are offered while
// the view side takes the request; New Flag and Manage List have no behaviour and
// are never offered.
TEST_F(ChartCommands, RequestEntriesAreOfferedOnlyWithAReceiver)
{
    ChartCtrl* chart = charts[0];
    const struct {
        const char* name;
        unsigned command;
        unsigned code;
    } rows[] = {
        {"events", ID_EventSeriesLoad, SNK_CtrlEventsLoad},
        {"trades", ID_TradePositionsLoad, SNK_CtrlTPositionsLoad},
        {"models", ID_ModelPositionsLoad, SNK_CtrlModellingLoad},
        {"dividends", ID_DivnPaymentsLoad, SNK_CtrlDivnPaymentsLoad},
        {"time lines", ID_TimelinesLoad, SNK_CtrlTimelinesLoad},
        {"announcements", ID_AnnouncementsLoad, SNK_CtrlAnnouncementsLoad},
        {"modelled trade", ID_ChartModelTrade, SNK_CtrlModelTrade},
    };
    // The fixture's recorder is already registered on the harness's chart sink for the events and
    // announcements codes, yet those entries must start disabled: what counts is a
    // ChartRequestReceiver, not a registered target.
    for (const auto& r : rows) {
        EXPECT_FALSE(Vantro_UpdateCommand(chart, r.command).IsEnabled()) << r.name;
        {
            ChartRequestReceiver receiver(chart->GetChartCtrlSink(), r.code);
            EXPECT_TRUE(Vantro_UpdateCommand(chart, r.command).IsEnabled()) << r.name;
            // The offer goes by code: with a receiver for events alone, the other six entries stay
            // disabled.
            for (const auto& other : rows)
                if (other.code != r.code)
                    EXPECT_FALSE(Vantro_UpdateCommand(chart, other.command).IsEnabled()) << r.name << " " << other.name;
        }
        EXPECT_FALSE(Vantro_UpdateCommand(chart, r.command).IsEnabled()) << r.name << " after";
    }
    // Two holders of one code: the entry stays offered until both have gone.
    auto first = std::make_unique<ChartRequestReceiver>(chart->GetChartCtrlSink(), SNK_CtrlEventsLoad);
    auto second = std::make_unique<ChartRequestReceiver>(chart->GetChartCtrlSink(), SNK_CtrlEventsLoad);
    first.reset();
    EXPECT_TRUE(Vantro_UpdateCommand(chart, ID_EventSeriesLoad).IsEnabled());
    second.reset();
    EXPECT_FALSE(Vantro_UpdateCommand(chart, ID_EventSeriesLoad).IsEnabled());

    EXPECT_FALSE(Vantro_UpdateCommand(chart, ID_NewFlag).IsEnabled());

    // A receiver in another window (another view's sink) does not count: the chart's
    // request goes to its own view's sink and would reach nobody.
    const unsigned otherSink = VantroSinkCreate(u"ChartCtrl_Sink");
    // Makes sure the two sinks really differ; with one shared sink the loop below would fail for a
    // reason that has nothing to do with the rule it tests.
    ASSERT_NE(otherSink, chart->GetChartCtrlSink());
    for (const auto& r : rows) {
        ChartRequestReceiver elsewhere(otherSink, r.code);
        EXPECT_FALSE(Vantro_UpdateCommand(chart, r.command).IsEnabled()) << r.name;
    }
    VantroSinkClose(otherSink);
}

}   // namespace ChartCommandsTest

namespace ChartCommandsTest {

// A tool kind of its own: records what paste gives it.
class PasteTool : public GraphDToolItem
{
public:
    PasteTool(const QString& set, const QString& tag) : m_set(set) { SetTag(tag); }
    // Being given a node is what counts as attached here; the test reads the flag to see that
    // paste went through this step.
    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override
    {
        attached = true;
        return GraphObject::CreateGridProps(parent, node);
    }
    // Does nothing, so the tool needs no axes or data series, and the null axes and empty tag
    // below are enough for the test.
    void Attach2Form(GraphForm*) override {}
    GraphAxis* GetMapAxisX() override { return nullptr; }
    GraphAxis* GetMapAxisY() override { return nullptr; }
    QString GetDSeriesTag() const override { return QString(); }
    void SetDSeries(const QString&) override {}
    int EditHitTest(unsigned, const QPoint&) override { return 0; }
    int ContextHitTest(unsigned, const QPoint&, int) override { return 0; }
    bool IsAttached() const override { return attached; }
    QString GetSetTag() const override { return m_set; }
    // Keeps the text of the field's own data. The clip below gives each child its name as data, so
    // the value tells which child reached which tool.
    void PasteGridProps(DovraField& field, int) override { pasted = field.r_data().c_wstr(); }
    void DoMouseMove(QPainter&, const QPoint& p) override { movedTo = p; }
    bool attached = false;
    QString pasted;
    // Starts at a point the test never uses, so a tool that was not moved can't pass for one moved
    // to (30, 40).
    QPoint movedTo{-1, -1};

private:
    QString m_set;
};

TEST_F(ChartCommands, PastingToolsTakesEveryRegisteredKindAndSkipsOthers)
{
    // Code 4096 (the flag's) under an attribute of its own. The chart builds a new tool by
    // its code, so the flag's builder makes test tools while this test runs.
    GraphDToolItem* (*makeTest)(const QString&, const QString&) = [](const QString& set, const QString& tag) -> GraphDToolItem* {
        return new PasteTool(set, tag);
    };
    GraphDToolKinds_Register({4096, QStringLiteral("$TestPasteTool"), makeTest});
    const SDToolKindEntry* flag = GraphDToolKinds_Find(QStringLiteral("$DToolFlag"));
    // A copy, not the pointer, because registering code 4096 again may change the entry that flag
    // points to.
    const SDToolKindEntry saved = flag ? *flag : SDToolKindEntry{};
    if (flag)
        GraphDToolKinds_Register({4096, saved.attribute, makeTest});
    // Puts the flag's builder back in a destructor, so it also happens when an assertion leaves
    // the test early. It holds a reference to saved, which is declared before it and so outlives
    // it.
    struct Restore {
        const SDToolKindEntry& entry;
        ~Restore()
        {
            if (entry.make)
                GraphDToolKinds_Register(entry);
        }
    } restore{saved};
    ChartCtrl* chart = charts[0];
    // The price chart brings its own tool set.
    GraphFormDTools* set = chart->GetGraphForm()->SelectDTools(QStringLiteral("DTools"));
    ASSERT_NE(set, nullptr);
    chart->SetLastRClick(QPoint(30, 40));

    DovraField clip(QStringLiteral("GraphDTools"));
    struct Child {
        const char* name;
        const char* attribute;
    };
    // "Alien" stands between the two known children on purpose: an unknown attribute must skip
    // that child without ending the paste. Two of three are pasted, in clip order.
    for (const Child& c : {Child{"First", "$TestPasteTool"}, Child{"Alien", "$NoSuchTool"},
                           Child{"Second", "$TestPasteTool"}}) {
        DovraField child = clip.DeclareItem(QString::fromLatin1(c.name), DovraData(QString::fromLatin1(c.name)));
        child.r_Attr().DeclareItem(QString::fromLatin1(c.attribute));
    }
    EXPECT_EQ(chart->PasteDTools(clip), 2);
    ASSERT_EQ(set->GetCount(), 2);
    const QStringList expected{QStringLiteral("First"), QStringLiteral("Second")};
    for (int i = 0; i < 2; ++i) {
        // The cast proves that makeTest built the tool and not the flag's own builder.
        auto* tool = dynamic_cast<PasteTool*>(set->GetItem(i));
        ASSERT_NE(tool, nullptr);
        EXPECT_TRUE(tool->attached);
        EXPECT_EQ(tool->pasted, expected[i]);
        EXPECT_EQ(tool->movedTo, QPoint(30, 40));
        EXPECT_EQ(tool->GetRefCount(), 1);   // the set's only
    }
    // After pasting several tools none is left as the one being edited.
    EXPECT_EQ(chart->GetEditDTool(), nullptr);
    // A field of another name pastes nothing.
    DovraField other(QStringLiteral("GraphLabel"));
    EXPECT_EQ(chart->PasteDTools(other), 0);
}

TEST_F(ChartCommands, PastingOneCopiedRealToolBuildsIt)
{
    // A single tool's copy carries its kind attribute on the copied node itself.
    ChartCtrl* chart = charts[0];
    // The price chart brings its own tool set.
    GraphFormDTools* set = chart->GetGraphForm()->SelectDTools(QStringLiteral("DTools"));
    ASSERT_NE(set, nullptr);
    chart->SetLastRClick(QPoint(30, 40));

    // Bears the same name as a clip of several tools; what marks it as a single tool is the kind
    // attribute on the node itself instead of on its children.
    DovraField copy(QStringLiteral("GraphDTools"), DovraData(QStringLiteral("Line")));
    copy.r_Attr().DeclareItem(QStringLiteral("$DToolLine"));
    // DeclareItem returns the new item, so PenDraw lands inside TrendItem and not beside it. The
    // pen is stored as an encoded LOGPEN record in a blob.
    copy.DeclareItem(QStringLiteral("TrendItem"))
        .DeclareItem(QStringLiteral("PenDraw"), DovraData(DovrauiRecord_Encode(MakeLOGPEN(0, 2, 0x345678)), DovraType_Blob));
    EXPECT_EQ(chart->PasteDTools(copy), 1);
    ASSERT_EQ(set->GetCount(), 1);
    auto* line = dynamic_cast<GraphDTool*>(set->GetItem(0));
    ASSERT_NE(line, nullptr);
    // The three bytes of 0x345678 all differ, so a colour with swapped channels would fail here as
    // well as a pen that was not read at all.
    EXPECT_EQ(line->DrawPen().lopnColor, COLORREF(0x345678)) << "the copied pen reached the new tool";
}

}   // namespace ChartCommandsTest
