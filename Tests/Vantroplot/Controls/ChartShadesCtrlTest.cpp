// The shades chart in a stack with a price chart, built as the view builds it: bands
// appended, posted and taken by every chart; the remove-all of a reset; enabling and
// disabling (a disabled band stays in the shades chart only) with the selection kept
// across the replace; stored records checked before use; "Load..." asked through the
// program's prompt; the chart's page edits and the web reference kept to http/https.
#include "Controls/ChartShadesCtrl.h"
#include "HubSettled.h"
#include "PumpSettled.h"

#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormShades.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiCommands.h"
#include "DovrauiPrompt.h"
#include "DovrauiPump.h"
#include "QelpeerTarget.h"
#include "Qelpevent.h"
#include "TestSupport.h"
#include "Vantrohub.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <cstring>
#include <memory>

namespace ChartShadesCtrlTest {

// Runs shades charts inside a harness that plays the view. An action on a chart changes the
// records stored in the property tree and posts on the view's chart sink; RunPosted delivers those
// posts, after which the tests compare three places: the band set in each chart's pane, the stored
// records and the recorder's list. Without RunPosted after an action the sets and the list still
// show the old state. It settles the program's pump first and then lets Qt handle its own events.
// Most tests clear the recorder once the chart is built, so that just their own posts are counted.
void RunPosted()
{
    VantroTest::PumpSettled();
    QCoreApplication::processEvents();
}

// What the shades chart posts on the view's sink.
class Recorder : public QelpeerTarget
{
    QELP_DECLARE_SNKMAP()

public:
    struct Post
    {
        // Tells the two kinds of post apart in the one list, since both handlers append to it.
        unsigned code;
        WPARAM wParam;
        LPARAM lParam;
        QString name;
        QByteArray blob;
    };
    Recorder() : QelpeerTarget("Recorder", 0) {}
    // Detaches while the object is still a Recorder; once the base destructor runs, its virtual
    // map no longer leads to these handlers.
    ~Recorder() override { DetachTarget(); }
    int On_Shades(DovraField* f, WPARAM w, LPARAM l)
    {
        // Name and blob are copied at once, so a test can read them later without depending on the
        // life of the posted field. A post without a field is recorded with an empty name and
        // blob.
        posts.push_back({SNK_CtrlShades, w, l, f ? f->GetName() : QString(), f ? f->r_data().c_blob() : QByteArray()});
        return 1;
    }
    int On_Load(WPARAM w, LPARAM l)
    {
        posts.push_back({SNK_CtrlShadesLoad, w, l, QString(), QByteArray()});
        return 1;
    }
    std::vector<Post> posts;
};

const Qelp_SNKMAP* Recorder::QelpeerSnkMap()
{
    // Static, so the returned pointer stays valid, and chained to the base map, so messages not
    // listed here still find the base's handlers.
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_CtrlShades, &Recorder::On_Shades),
        Qelp_SNKMAP::On(SNK_CtrlShadesLoad, &Recorder::On_Load),
    });
    return &map;
}

// Starts and stops the whole runtime for each test, so no sink, post or prompt carries over from
// one to the next.
class ShadesChart : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartupVantro(64), 1);
        view = std::make_unique<GraphHarness>(640, 400);
        viewProps = view->Tree().DeclareItem(QStringLiteral("Charts"));
        // Registered before any chart exists, so posts made while a chart is being built are
        // recorded as well.
        recorder.RegisterWithTargetSink(view->ChartSink(), SNK_CtrlShades);
        recorder.RegisterWithTargetSink(view->ChartSink(), SNK_CtrlShadesLoad);
    }
    void TearDown() override
    {
        // The scripted prompt is a local variable of a test and is gone by now, so the program
        // must not keep pointing at it.
        Vantro_SetPrompt(nullptr);
        // The order matters from here: the registration is cancelled while the view and its sink
        // still exist, then the view goes, then the hub is checked for jobs left behind, and the
        // runtime is closed last.
        recorder.CancelTargetSinkRegistration(view->ChartSink(), 0);
        view.reset();
        EXPECT_TRUE(VantroTest::HubSettled()) << VantroTest::HubPending() << " hub jobs still pending";
        CleanupVantro();
    }
    // Takes the steps in the view's order: register, bind to the stored properties, create the
    // window, set the axis tags, join the stack. A null parent means the fixture's window, so this
    // helper cannot be used to test a failing Create. The tests do not delete the returned chart.
    ChartShadesCtrl* Build(QWidget* parent = nullptr, bool* created = nullptr)
    {
        auto* c = new ChartShadesCtrl(QStringLiteral("Shades"));
        view->RegisterTarget(c);
        c->CreateGridProps(view.get(), viewProps);
        const bool ok = c->Create(ChartCtrl::Style_Child | ChartCtrl::Style_Visible, MakeRECT(0, 0, 640, 200),
                                  parent ? parent : &window, 3);
        if (created)
            *created = ok;
        c->EoDShades(1, QStringLiteral("Period"), QStringLiteral("Shades"));
        view->Stack().AddTailChartCtrl(c);
        return c;
    }
    // Looks the set up again on each call, for a price chart as well as for a shades chart; both
    // keep their bands under the same name.
    static GraphFormShades* Set(ChartCtrl* c) { return c->GetGraphForm()->SelectShades(QStringLiteral("Private")); }
    // Copies the bytes instead of casting, since the data of a QByteArray need not be aligned for
    // the struct. A record of another size gives a struct of zeros and is not read beyond its end.
    static ShadeItemBlob BlobOf(const QByteArray& bytes)
    {
        ShadeItemBlob b{};
        if (bytes.size() == int(sizeof b))
            std::memcpy(&b, bytes.constData(), sizeof b);
        return b;
    }

    // Parent of the chart windows. Declared before view and so destroyed after it.
    QWidget window;
    std::unique_ptr<GraphHarness> view;
    DovraField viewProps;
    Recorder recorder;
};

TEST_F(ShadesChart, ViewOrderBuildsThePaneAndNode)
{
    bool created = false;
    ChartShadesCtrl* chart = Build(&window, &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(chart->GetChartType(), QStringLiteral("Shades"));
    GraphForm* pane = chart->GetGraphForm();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->SelectAxis(GraphSide_Bottom)->GetTag(), QStringLiteral("Period"));
    EXPECT_EQ(pane->SelectAxis(GraphSide_Left)->GetTag(), QStringLiteral("Shades"));
    ASSERT_NE(Set(chart), nullptr);
    // A shades chart draws disabled bands too, which ADisabledBandStaysInItsOwnPaneOnly depends
    // on.
    EXPECT_TRUE(Set(chart)->IsShowAll());
    const DovraField node = viewProps.SelectItem(QStringLiteral("Shades"));
    EXPECT_EQ(node.r_data().c_wstr(), QStringLiteral("Shades"));
    const DovraField items = node.SelectItem(QStringLiteral("ShadeItems"));
    ASSERT_TRUE(items);
    // Attributes hang on the list node itself, next to the bands that are its children.
    EXPECT_EQ(items.r_Attr().SelectItem(QStringLiteral("Description")).r_data().c_wstr(), QStringLiteral("<Description>"));
    EXPECT_EQ(chart->GetWebRef(), QString::fromLatin1(kShadesDefaultWebRef));
}

TEST_F(ShadesChart, AFailedWindowIsAFailedCreate)
{
    QelpeventCapture capture;
    auto* c = new ChartShadesCtrl(QStringLiteral("Orphan"));
    view->RegisterTarget(c);
    c->CreateGridProps(view.get(), viewProps);
    // A null parent is what makes the window fail. Build would replace it with the fixture's
    // window, so the steps are written out here.
    EXPECT_FALSE(c->Create(ChartCtrl::Style_Child, MakeRECT(0, 0, 10, 10), nullptr, 4));
    // The chart joins the stack even after the failure, so TearDown also has to cope with a chart
    // that has no window.
    view->Stack().AddTailChartCtrl(c);
    bool reported = false;
    // Searches for the module name instead of counting events, so other reports during creation do
    // not matter.
    for (const Qelpevent& e : capture.Events())
        reported = reported || e.GetModule() == QStringLiteral("ChartShadesCtrl::Create");
    EXPECT_TRUE(reported);
}

TEST_F(ShadesChart, AppendReturnsTheCountAndPostsEachBand)
{
    ChartShadesCtrl* chart = Build();
    RunPosted();
    // Drops whatever building the chart has posted, so the count of 3 below covers the three
    // appends alone.
    recorder.posts.clear();
    EXPECT_EQ(chart->AppendItem(QStringLiteral("1990"), 100, 200, 0, 0, 0x00AA00), 1);
    EXPECT_EQ(chart->AppendItem(QStringLiteral("2001"), 300, 400, 0, 0, 0x0000AA), 2);
    EXPECT_EQ(chart->AppendItem(QStringLiteral("2001"), 500, 600, 0, 0, 0x0000AA), 3);   // names may repeat
    RunPosted();
    ASSERT_EQ(recorder.posts.size(), 3u);
    for (const Recorder::Post& p : recorder.posts) {
        EXPECT_EQ(p.code, SNK_CtrlShades);
        EXPECT_EQ(p.wParam, WPARAM(CtrlShades_Append));
        // Band posts carry the sender's handle in lParam; load requests carry it in wParam.
        EXPECT_EQ(p.lParam, LPARAM(chart->GetHandle()));
        // Written as a number so that a change to the record's layout, which stored data depends
        // on, fails here.
        EXPECT_EQ(p.blob.size(), 40);
    }
    // The second append, whose values differ from those of the first, so a mix-up of posts would
    // show.
    const ShadeItemBlob b = BlobOf(recorder.posts[1].blob);
    EXPECT_EQ(b.x0, 300);
    EXPECT_EQ(b.x1, 400);
    EXPECT_EQ(b.colour, 0x0000AAu);
    EXPECT_EQ(b.enabled, 1);
    // Stored with its attributes; the chart took its own bands.
    const DovraField first = chart->ShadeItems().Child(0);
    EXPECT_EQ(first.GetName(), QStringLiteral("1990"));
    EXPECT_EQ(first.r_Attr().SelectItem(QStringLiteral("ItemTag")).r_data().c_wstr(), QStringLiteral("1990"));
    EXPECT_TRUE(first.r_Attr().Exists(QStringLiteral("Description")));
    EXPECT_EQ(Set(chart)->GetCount(), 3);
}

TEST_F(ShadesChart, AnEmptyResetStillPostsTheRemoveAll)
{
    ChartShadesCtrl* chart = Build();
    RunPosted();
    recorder.posts.clear();
    // No band exists yet, but the post must go out all the same: one entry with the name "*" and a
    // zeroed record of the usual size.
    chart->ResetItems();
    RunPosted();
    ASSERT_EQ(recorder.posts.size(), 1u);
    EXPECT_EQ(recorder.posts[0].wParam, WPARAM(CtrlShades_Remove));
    EXPECT_EQ(recorder.posts[0].name, QStringLiteral("*"));
    EXPECT_EQ(recorder.posts[0].blob, QByteArray(40, '\0'));
    // With bands: every chart drops them, the list empties.
    chart->AppendItem(QStringLiteral("A"), 100, 200, 0, 0, 0x00AA00);
    RunPosted();
    EXPECT_EQ(Set(chart)->GetCount(), 1);
    chart->ResetItems();
    RunPosted();
    // The pane's set empties through the delivered post, the stored list through the reset itself,
    // so both are checked.
    EXPECT_EQ(Set(chart)->GetCount(), 0);
    EXPECT_EQ(chart->ShadeItems().GetCount(), 0);
}

TEST_F(ShadesChart, ADisabledBandStaysInItsOwnPaneOnly)
{
    ChartOHLCCtrl* price = PriceChart_Make(*view, viewProps, QStringLiteral("Price"), &window);
    // The price chart joins the stack before any band is appended, so it receives the same posts
    // as the shades chart.
    view->Stack().AddTailChartCtrl(price);
    ChartShadesCtrl* chart = Build();
    chart->AppendItem(QStringLiteral("Recession"), 100, 200, 0, 0, 0x808080);
    chart->AppendItem(QStringLiteral("Boom"), 300, 400, 0, 0, 0x00FF00);
    RunPosted();
    ASSERT_EQ(Set(price)->GetCount(), 2);
    ASSERT_EQ(Set(chart)->GetCount(), 2);

    // The commands act on the selected band, so without this line the disable command below would
    // have no target.
    chart->SelectBand(Set(chart)->GetItemAt(0));
    ASSERT_TRUE(Vantro_ExecuteCommand(chart, ID_ShadesItemDisable));
    RunPosted();
    // The stored record follows; every chart replaced the band with a disabled one.
    ShadeItemBlob stored = BlobOf(chart->ShadeItems().SelectItem(QStringLiteral("Recession")).r_data().c_blob());
    EXPECT_EQ(stored.enabled, 0);
    // Looks a band up by its tag at each use, because replacing a band creates a new object and
    // neither an old pointer nor an old index can be relied on. The first match wins, and null
    // means that the tag is missing.
    auto bandOf = [](GraphFormShades* set, const QString& tag) -> GraphShadeItem* {
        for (int i = 0; i < set->GetCount(); ++i)
            if (set->GetItemAt(i)->GetItemTag() == tag)
                return set->GetItemAt(i);
        return nullptr;
    };
    ASSERT_NE(bandOf(Set(price), QStringLiteral("Recession")), nullptr);
    EXPECT_EQ(bandOf(Set(price), QStringLiteral("Recession"))->GetEoD(), 0);
    EXPECT_FALSE(Set(price)->IsShowAll());   // the price chart does not draw it
    EXPECT_EQ(bandOf(Set(chart), QStringLiteral("Recession"))->GetEoD(), 0);
    EXPECT_TRUE(Set(chart)->IsShowAll());     // the shades chart still does

    // The replace deleted the selected band object: the selection follows the new one.
    GraphShadeItem* selected = chart->GetSelectedBand();
    ASSERT_NE(selected, nullptr);
    // Has to be the object in the shades chart's own set; the price chart holds another one with
    // the same tag.
    EXPECT_EQ(selected, bandOf(Set(chart), QStringLiteral("Recession")));
    EXPECT_EQ(Vantro_UpdateCommand(chart, ID_ShadesItemDisable).GetCheck(), 1);
    // Works without selecting again, which shows that the selection really moved on to the
    // replaced band.
    ASSERT_TRUE(Vantro_ExecuteCommand(chart, ID_ShadesItemEnable));
    RunPosted();
    EXPECT_EQ(bandOf(Set(price), QStringLiteral("Recession"))->GetEoD(), 1);
    EXPECT_EQ(BlobOf(chart->ShadeItems().SelectItem(QStringLiteral("Recession")).r_data().c_blob()).enabled, 1);
}

TEST_F(ShadesChart, WithoutASelectedBandEnableDoesNothing)
{
    ChartShadesCtrl* chart = Build();
    chart->AppendItem(QStringLiteral("A"), 100, 200, 0, 0, 0x808080);
    RunPosted();
    recorder.posts.clear();
    EXPECT_FALSE(Vantro_UpdateCommand(chart, ID_ShadesItemDisable).IsEnabled());
    // Called directly, past the disabled command, so the handler's own check for a missing
    // selection is what is tested.
    chart->OnShadesItemEnable(0);
    RunPosted();
    EXPECT_TRUE(recorder.posts.empty());
}

TEST_F(ShadesChart, StoredBandsAreCheckedBeforeTheyAreSent)
{
    // Written before the chart is built, under the name the chart will use, so that binding finds
    // these records as if saved earlier.
    DovraField node = viewProps.DeclareItem(QStringLiteral("Shades"), DovraData(QStringLiteral("Shades")));
    DovraField items = node.DeclareItem(QStringLiteral("ShadeItems"));
    const ShadeItemBlob good{100, 200, 0, 0, 0x808080, 1};
    items.r_Desc().PushBack(QStringLiteral("Good"), DovraData(&good, qsizetype(sizeof good), DovraType_Blob));
    // 12 bytes where a record has 40: the right type but the wrong size. The next entry is text
    // and so fails by type.
    items.r_Desc().PushBack(QStringLiteral("Short"), DovraData(QByteArray(12, '\1'), DovraType_Blob));
    items.r_Desc().PushBack(QStringLiteral("Text"), DovraData(QStringLiteral("not a band")));
    // Started before Build, because the stored records are read while the chart is set up.
    QelpeventCapture capture;
    ChartShadesCtrl* chart = Build();
    RunPosted();
    // Only the sound band went out; the bad ones stay stored as they were.
    ASSERT_EQ(recorder.posts.size(), 1u);
    EXPECT_EQ(recorder.posts[0].name, QStringLiteral("Good"));
    EXPECT_EQ(Set(chart)->GetCount(), 1);
    EXPECT_EQ(items.GetCount(), 3);
    EXPECT_EQ(items.SelectItem(QStringLiteral("Short")).r_data().c_size(), 12);
    int reports = 0;
    for (const Qelpevent& e : capture.Events())
        reports += e.GetModule() == QStringLiteral("ChartShadesCtrl::ReadBlob");
    // One report for each bad entry, the short one and the text, and none for the good one.
    EXPECT_EQ(reports, 2);
}

TEST_F(ShadesChart, LoadAsksOnlyWhenBandsExistAndThroughThePrompt)
{
    ChartShadesCtrl* chart = Build();
    RunPosted();
    VantroScriptedPrompt prompt;
    Vantro_SetPrompt(&prompt);
    recorder.posts.clear();
    // Empty: no question, the view is asked.
    ASSERT_TRUE(Vantro_ExecuteCommand(chart, ID_ShadesLoad));
    RunPosted();
    EXPECT_TRUE(prompt.Questions().isEmpty());
    ASSERT_EQ(recorder.posts.size(), 1u);
    EXPECT_EQ(recorder.posts[0].code, SNK_CtrlShadesLoad);
    EXPECT_EQ(recorder.posts[0].wParam, WPARAM(chart->GetHandle()));

    chart->AppendItem(QStringLiteral("A"), 100, 200, 0, 0, 0x808080);
    RunPosted();
    recorder.posts.clear();
    // The answer has to be queued first, since the question is asked while the command runs.
    prompt.AnswerMessage(IDNO);
    ASSERT_TRUE(Vantro_ExecuteCommand(chart, ID_ShadesLoad));
    RunPosted();
    ASSERT_EQ(prompt.Questions().size(), 1);
    EXPECT_EQ(prompt.Questions()[0].text, QStringLiteral("Shades data items already exist, overwrite?"));
    EXPECT_EQ(prompt.Questions()[0].caption, QStringLiteral("USRecessions"));
    EXPECT_TRUE(recorder.posts.empty());
    EXPECT_EQ(chart->ShadeItems().GetCount(), 1);   // the bands stay

    prompt.AnswerMessage(IDYES);
    ASSERT_TRUE(Vantro_ExecuteCommand(chart, ID_ShadesLoad));
    RunPosted();
    // After Yes the view gets the same request as with an empty list; loading itself is left to
    // the view.
    ASSERT_EQ(recorder.posts.size(), 1u);
    EXPECT_EQ(recorder.posts[0].code, SNK_CtrlShadesLoad);
    EXPECT_TRUE(prompt.Problems().isEmpty());
}

TEST_F(ShadesChart, PageEditsAndTheWebReference)
{
    ChartShadesCtrl* chart = Build();
    // Has to exist before the chart shows its properties, as this is the pane that receives the
    // page.
    CQelpropertiesWnd pane;
    chart->OnShadesChartProperties();
    ASSERT_TRUE(pane.IsPropList(chart->GetPageId()));
    EXPECT_EQ(pane.GetTopRows()[0]->GetName(), QStringLiteral("Shades Chart"));
    CMFCPropertyGridProperty* tag = pane.FindRow(QStringLiteral("Data Tag"));
    ASSERT_NE(tag, nullptr);
    // The edit reaches the chart by post, so the new tag can be read only after RunPosted.
    ASSERT_TRUE(tag->SetValue(QVariant(QStringLiteral("US recessions"))));
    RunPosted();
    EXPECT_EQ(chart->GetShadesTag(), QStringLiteral("US recessions"));

    CMFCPropertyGridProperty* web = pane.FindRow(QStringLiteral("Web Reference"));
    ASSERT_NE(web, nullptr);
    ASSERT_TRUE(web->SetValue(QVariant(QStringLiteral("https://example.org/recessions"))));
    RunPosted();
    EXPECT_EQ(chart->GetWebRef(), QStringLiteral("https://example.org/recessions"));
    {
        QelpeventCapture capture;
        // The return value is left unchecked: the refusal is judged by the chart, which keeps the
        // earlier address and reports the attempt.
        web->SetValue(QVariant(QStringLiteral("file:///etc/passwd")));
        RunPosted();
        EXPECT_EQ(chart->GetWebRef(), QStringLiteral("https://example.org/recessions"));
        bool reported = false;
        for (const Qelpevent& e : capture.Events())
            reported = reported || e.GetModule() == QStringLiteral("ChartShadesCtrl::On_VantroProperties");
        EXPECT_TRUE(reported);
    }
    // A stored address of another scheme gets the default back when bound.
    DovraField props = view->Tree().DeclareItem(QStringLiteral("Other"));
    DovraField node = props.DeclareItem(QStringLiteral("Shades"), DovraData(QStringLiteral("Shades")));
    node.DeclareItem(QStringLiteral("ShadeItems")).r_Attr().DeclareItem(QStringLiteral("WebRef"),
                                                                        DovraData(QStringLiteral("javascript:alert(1)")));
    auto* other = new ChartShadesCtrl(QStringLiteral("Shades"));
    view->RegisterTarget(other);
    other->CreateGridProps(view.get(), props);
    // Checked before Create, because the address is replaced while binding and needs no window.
    EXPECT_EQ(other->GetWebRef(), QString::fromLatin1(kShadesDefaultWebRef));
    // Completes the chart as Build does, so TearDown finds it with a window and in the stack.
    other->Create(ChartCtrl::Style_Child, MakeRECT(0, 0, 100, 100), &window, 5);
    view->Stack().AddTailChartCtrl(other);
}

}   // namespace ChartShadesCtrlTest
