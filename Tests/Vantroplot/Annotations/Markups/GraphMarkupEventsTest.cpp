// The events markup's side of the workspace exchange, against a test pane that
// answers as the data-store panes do: requests on the hub "MFC", one sink call per
// record after a "$REFRESH" field, error replies built on the failed request.
#include "Annotations/Markups/GraphMarkupEvents.h"
#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "Labels/GraphLabelIndicator.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"
#include "Vantroplot/MarkupChartFixture.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiCommands.h"
#include "QelpeerHub.h"
#include "Qelpevent.h"
#include "TestSupport.h"
#include "Vantrohub.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>

namespace GraphMarkupEventsTest {

// Day numbers for 1, 31 and 16 March 2017. kMar16 is the middle of the span: (42795 + 42825) / 2 =
// 42810, where the box of "Poll" must be centred.
constexpr double kMar01 = 42795, kMar31 = 42825, kMar16 = 42810;

// A data-store pane as the markups see it: one event set "S\Elections".
class TestPane : public QelpeerTarget
{
    QELP_DECLARE_MSGMAP()
public:
    TestPane() : QelpeerTarget("TestPane", 0) {}
    // Detaching happens in the destructor's body, while events, requests and queued still exist;
    // they are destroyed after it.
    ~TestPane() override { DetachTarget(); }

    struct Event { const char* name; int begin; int end; const char* comments; };
    // Dates are integers of the form yyyymmdd, so 20170301 must reach the markup as day 42795.
    // "Vote" begins and ends on one day, which gives the tests a span of no length as well.
    std::vector<Event> events = {{"Poll", 20170301, 20170331, "first"}, {"Vote", 20170601, 20170601, "second"}};
    // Copies of the requests in order of arrival, refused ones included, so a test can count them
    // and read their payloads after the queue has drained.
    QList<QelpeerMsg> requests;
    // Refuses "WSEventsEdit" alone; registrations and deletes are still served while it is set.
    bool failEdits = false;
    std::vector<int> queued;   // what each publication's sink calls queued

    // One handler answers all three requests. An accepted edit or delete changes nothing in
    // events: it is answered by publishing the whole set again, as a registration is. Both
    // branches return 1, because a refusal travels as a posted error reply and not as the return
    // value.
    int Serve(QelpeerMsg* msg)
    {
        // Recorded before the path is checked, so that a refused request is counted too.
        requests.append(*msg);
        const DovraField& data = msg->r_datn();
        const QString path = data.SelectItem(QStringLiteral("EventsPath")).r_data().c_wstr();
        if (path != QLatin1String("S\\Elections") || (failEdits && msg->GetName() == QLatin1String("WSEventsEdit"))) {
            Qelpevent ev = Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(QStringLiteral("TestPane"));
            ev.Message(QStringLiteral("No such set"));
            // The reply is built from the request itself and so carries its payload back,
            // including the "wParam" by which a markup tells its own failure from another's.
            PostQelpeerMsg(msg->ExceptionFactory(ev));
            return 1;
        }
        // The pane keeps no list of subscribers. Sink and code come out of the request, so the
        // records go to whoever asked, under the code that was asked for.
        Publish(data.SelectItem(QStringLiteral("SinkID")).r_data().c_uint(),
                data.SelectItem(QStringLiteral("QelpsysID")).r_data().c_uint());
        return 1;
    }
    // Sends one refresh call and then one call per event, so queued grows by events.size() + 1:
    // three entries for the default set. The refresh has to come first, since the markup drops its
    // old events on it and would otherwise lose the new ones.
    void Publish(unsigned sink, unsigned code)
    {
        DovraField refresh(QStringLiteral("Elections"));
        refresh.r_Attr().DeclareItem(QStringLiteral("$REFRESH"), DovraData(0));
        queued.push_back(PostQelpeerSnc(sink, code, refresh, 0, 0));
        for (const Event& e : events) {
            DovraField f(QString::fromLatin1(e.name), DovraData(45000.0));
            f.DeclareItem(QStringLiteral("Begin"), DovraData(e.begin));
            f.DeclareItem(QStringLiteral("End"), DovraData(e.end));
            f.DeclareItem(QStringLiteral("Comments"), DovraData(QString::fromLatin1(e.comments)));
            // The description of the set travels as an attribute on each record, not as a child
            // like the dates; the markup hands it out through SetDescription.
            f.r_Attr().DeclareItem(QStringLiteral("Description"), DovraData(QStringLiteral("Polls")));
            queued.push_back(PostQelpeerSnc(sink, code, f, 0, 0));
        }
    }
};

const Qelp_MSGMAP* TestPane::QelpeerMsgMap()
{
    // The map is built once, on the first call, and chained to the base target's map. A request
    // that Serve is to answer needs its name listed here.
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(), {
        Qelp_MSGMAP::Request("WSEventsReg", &TestPane::Serve),
        Qelp_MSGMAP::Request("WSEventsEdit", &TestPane::Serve),
        Qelp_MSGMAP::Request("WSEventsDelete", &TestPane::Serve),
    });
    return &map;
}

using namespace MarkupChart;

// Joins a running hub, pump and pane with a price chart. Chart supplies the view, chart and form
// that the tests use; the tests post through the hub and call Drained before they look at a
// result.
struct EventsExchange : ::testing::Test, MarkupChart::Chart {
    std::unique_ptr<QelpeerHub> hub;
    unsigned pump = 0;
    std::unique_ptr<TestPane> pane;

    void SetUp() override
    {
        // Started once per process and left running: later tests find it started, and TearDown
        // does not stop it.
        if (!VantroIsStarted())
            ASSERT_EQ(StartupVantro(64), 1);
        hub = std::make_unique<QelpeerHub>("MFC");
        pump = CreateVantroPump(0, "MFC", hub.get(), nullptr);
        pane = std::make_unique<TestPane>();
        // The pane is on the hub before the chart opens, so any request a markup posts already has
        // a target to answer it.
        hub->RegisterTarget(pane.get());
        Open(*hub);
    }
    void TearDown() override
    {
        // The view goes first, while the pane, pump and hub its markups work with still exist. The
        // pump is closed before the hub it was given a pointer to, and the last drain empties what
        // the teardown itself left queued.
        view.reset();
        pane.reset();
        CloseVantroPump(pump);
        hub.reset();
        Drained();
    }
    // Attaches a markup but does not register it: the tests call Register4WSEvents themselves, so
    // the first entry in requests is theirs. The returned pointer is borrowed from the chart.
    GraphMarkupEvents* Add(const QString& tag, const QString& path)
    {
        DovraField group = chart->r_GridProps().DeclareItem(QStringLiteral("MarkupEvents"));
        auto* m = new GraphMarkupEvents(tag);
        m->CreateGridProps(chart, group);
        chart->AttachMarkups(m, QStringLiteral("Period"), QStringLiteral("Price"));
        // Gives up the creator's reference. The attached chart keeps the markup alive, so m stays
        // usable until the markup is removed or the view is destroyed.
        m->Release();
        m->SetEventsDataPath(path);
        m->SetEventsWildcard(QStringLiteral("ABC"));
        return m;
    }
    // Event names in list order. Comparing the whole list checks order and count along with the
    // names.
    static QStringList Keys(const GraphMarkupEvents* m)
    {
        QStringList keys;
        for (int i = 0; i < m->GetCount(); ++i)
            keys << m->Items().At(i).tag;
        return keys;
    }
};

TEST_F(EventsExchange, RegistrationCarriesThePayloadInOrderAndTheRecordsArrive)
{
    GraphMarkupEvents* m = Add(QStringLiteral("Elections"), QStringLiteral("S\\Elections"));
    EXPECT_EQ(m->Register4WSEvents(), 1);
    // Request and records are both queued, so nothing has arrived when Register4WSEvents returns.
    // Draining runs the request to the pane and the sink calls back.
    ASSERT_TRUE(Drained());
    ASSERT_EQ(pane->requests.size(), 1);
    const DovraField& data = pane->requests[0].r_datn();
    const struct { const char* name; int type; } expected[] = {
        {"wParam", DovraType_UInt}, {"lParam", DovraType_Int},          {"SinkID", DovraType_UInt},
        {"QelpsysID", DovraType_UInt}, {"EventsPath", DovraType_WStr}, {"WildcardEvents", DovraType_WStr},
    };
    // Checked by position as well as by name and type, and the count rules out an extra field.
    ASSERT_EQ(data.GetCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(data.Child(i).GetName(), QString::fromLatin1(expected[i].name)) << i;
        EXPECT_EQ(data.Child(i).r_data().c_type(), expected[i].type) << expected[i].name;
    }
    EXPECT_EQ(data.Child(0).r_data().c_uint(), m->GetMarkupID());
    // This number comes back as the code of each sink call, because the pane copies it from the
    // request.
    EXPECT_EQ(data.Child(3).r_data().c_uint(), 2844u);
    EXPECT_EQ(data.Child(5).r_data().c_wstr(), QStringLiteral("ABC"));

    EXPECT_EQ(Keys(m), (QStringList{"Poll", "Vote"}));
    const SSpanItem& poll = m->Items().At(0);
    EXPECT_EQ(poll.x1, kMar01);
    EXPECT_EQ(poll.x2, kMar31);
    EXPECT_EQ(poll.comments.c_wstr(), QStringLiteral("first"));
    EXPECT_EQ(m->SetDescription(), QStringLiteral("Polls"));
    // Drawn centred on the middle of the span, two text heights down.
    view->Paint();
    // The box stays null until a paint lays it out, so this has to hold before its position means
    // anything.
    ASSERT_FALSE(poll.box.isNull());
    // The box centre is a whole pixel and so may be rounded; one pixel either way is allowed.
    EXPECT_LE(std::abs(poll.box.center().x() - form->SelectAxis(QStringLiteral("Period"))->Axis2devX(kMar16, 0)), 1);
    EXPECT_EQ(poll.box.top(), 2 * poll.box.height());
}

TEST_F(EventsExchange, RegisteringAgainKeepsTheSinkAndEachRecordComesOnce)
{
    GraphMarkupEvents* m = Add(QStringLiteral("Elections"), QStringLiteral("S\\Elections"));
    m->Register4WSEvents();
    ASSERT_TRUE(Drained());
    m->Register4WSEvents();
    ASSERT_TRUE(Drained());
    ASSERT_EQ(pane->requests.size(), 2);
    // The same sink number in both requests shows that registering again reuses the sink. A new
    // one each time would leave the old sink to be served as well.
    EXPECT_EQ(pane->requests[0].r_datn().SelectItem(QStringLiteral("SinkID")).r_data().c_uint(),
              pane->requests[1].r_datn().SelectItem(QStringLiteral("SinkID")).r_data().c_uint());
    // Every call of both publications reached the one markup once.
    EXPECT_EQ(pane->queued, (std::vector<int>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(Keys(m), (QStringList{"Poll", "Vote"}));

    // A refresh followed by other records leaves exactly those.
    pane->events = {{"Strike", 20170306, 20170307, ""}};
    m->Register4WSEvents();
    ASSERT_TRUE(Drained());
    EXPECT_EQ(Keys(m), QStringList{"Strike"});
}

TEST_F(EventsExchange, ErrorRepliesActOnlyForTheirOwnMarkupAndRequest)
{
    GraphMarkupEvents* good = Add(QStringLiteral("Elections"), QStringLiteral("S\\Elections"));
    GraphMarkupEvents* bad = Add(QStringLiteral("Missing"), QStringLiteral("S\\Nothing"));
    // The capture has to exist before the queue is drained, since the error is raised while the
    // pane's refusal is being handled.
    QelpeventCapture capture;
    good->Register4WSEvents();
    bad->Register4WSEvents();
    ASSERT_TRUE(Drained());
    EXPECT_FALSE(good->IsInError());
    EXPECT_TRUE(bad->IsInError());
    // Two registrations and one refusal give exactly one event, so the markup that was served
    // raised nothing.
    ASSERT_EQ(capture.Count(), 1u);
    const QString advice = capture.Events()[0].GetAdvice().join(u'\n');
    EXPECT_TRUE(advice.contains(QStringLiteral("Event services request abandoned"))) << qPrintable(advice);
    EXPECT_TRUE(advice.contains(QStringLiteral("Event markups for [Missing] disabled"))) << qPrintable(advice);

    // Another markup's failure is not taken.
    QelpeerMsg foreign(QStringLiteral("MFC"), QStringLiteral("MFC"), QStringLiteral("WSEventsReg"));
    foreign.r_datn().DeclareItem(QStringLiteral("wParam"), DovraData(unsigned(bad->GetMarkupID())));
    QelpeerMsg reply = foreign.ExceptionFactory(Qelpevent::MakeEvent(Qelpevent::QelpeventError));
    EXPECT_EQ(good->On_WSEventsRegCatch(&reply), 0);
    EXPECT_FALSE(good->IsInError());

    // A failed edit leaves no error state; a later reply clears the error.
    pane->failEdits = true;
    good->SelectItem(QPoint(-1, -1), 4);
    // Hit testing works on the boxes of the last paint, so the view is painted before the centre
    // of a box is used as a click.
    view->Paint();
    ASSERT_TRUE(good->SelectItem(good->Items().At(0).box.center(), 4));
    good->OnObjectEdit();
    ASSERT_TRUE(Drained());
    EXPECT_FALSE(good->IsInError());
    // The error is not final: with a path the pane knows, registering again brings records, and
    // their arrival clears the state.
    bad->SetEventsDataPath(QStringLiteral("S\\Elections"));
    bad->Register4WSEvents();
    ASSERT_TRUE(Drained());
    EXPECT_FALSE(bad->IsInError());
}

TEST_F(EventsExchange, EditAndDeleteNameTheSelectedEventOnly)
{
    GraphMarkupEvents* m = Add(QStringLiteral("Elections"), QStringLiteral("S\\Elections"));
    m->Register4WSEvents();
    ASSERT_TRUE(Drained());
    view->Paint();
    VantroCmdUI edit(ID_ObjectEdit), del(ID_ObjectDelete);
    m->OnUpdateObjectEdit(edit);
    EXPECT_FALSE(edit.IsEnabled());
    m->OnObjectDelete();   // nothing selected: nothing posted
    ASSERT_TRUE(Drained());
    EXPECT_EQ(pane->requests.size(), 1);
    // Item 1 is "Vote", whose span is a single day. It still has a box that can be hit.
    ASSERT_TRUE(m->SelectItem(m->Items().At(1).box.center(), 2));
    m->OnUpdateObjectDelete(del);
    EXPECT_TRUE(del.IsEnabled());
    m->OnObjectDelete();
    ASSERT_TRUE(Drained());
    ASSERT_EQ(pane->requests.size(), 2);
    EXPECT_EQ(pane->requests[1].GetName(), QStringLiteral("WSEventsDelete"));
    // The sixth field names the event here, where a registration carries its wildcard.
    EXPECT_EQ(pane->requests[1].r_datn().Child(5).GetName(), QStringLiteral("EventId"));
    EXPECT_EQ(pane->requests[1].r_datn().Child(5).r_data().c_wstr(), QStringLiteral("Vote"));
}

TEST_F(EventsExchange, NothingArrivesAfterTheMarkupIsDropped)
{
    GraphMarkupEvents* m = Add(QStringLiteral("Elections"), QStringLiteral("S\\Elections"));
    m->Register4WSEvents();
    ASSERT_TRUE(Drained());
    // The sink number is read from the recorded request, so it can still be used once the markup
    // is gone.
    const unsigned sink = pane->requests[0].r_datn().SelectItem(QStringLiteral("SinkID")).r_data().c_uint();
    GraphMarkup* removed = form->RemoveMarkup(QStringLiteral("Elections"));
    ASSERT_EQ(removed, m);
    // RemoveMarkup hands the chart's reference to the caller. Releasing it ends the markup, so m
    // and removed must not be used below.
    removed->Release();
    pane->queued.clear();
    pane->Publish(sink, 2844);
    ASSERT_TRUE(Drained());
    // A refresh and two records were posted to the old sink and none found a receiver. Without the
    // clear above, the three ones of the first publication would stand in front.
    EXPECT_EQ(pane->queued, (std::vector<int>{0, 0, 0}));
}

TEST_F(EventsExchange, ARestoredChartRegistersWithItsSavedPath)
{
    // The saved layout by hand: group, then the markup's node under its tag, with path and
    // wildcard as attributes and the label's settings in a child node "Events".
    DovraField props(QStringLiteral("Props"));
    DovraField group = props.DeclareItem(QStringLiteral("MarkupEvents"));
    DovraField node = group.DeclareItem(QStringLiteral("Elections"));
    node.r_Attr().DeclareItem(QStringLiteral("$Events"));
    node.r_Attr().DeclareItem(QStringLiteral("EvtDatPth"), DovraData(QStringLiteral("S\\Elections")));
    node.r_Attr().DeclareItem(QStringLiteral("WldCrdEvt"), DovraData(QStringLiteral("ABC")));
    node.DeclareItem(QStringLiteral("Events")).DeclareItem(QStringLiteral("ArrowSize"), DovraData(120));
    // Returns the number of markups made. The restored markup registers itself, which the single
    // request below proves, as the test does not call Register4WSEvents.
    EXPECT_EQ(chart->Create_Markups(chart, props, QStringLiteral("Period"), QStringLiteral("Price")), 1u);
    ASSERT_TRUE(Drained());
    auto* m = dynamic_cast<GraphMarkupEvents*>(form->SelectMarkup(QStringLiteral("Elections")));
    ASSERT_TRUE(m);
    ASSERT_EQ(pane->requests.size(), 1);
    EXPECT_EQ(pane->requests[0].r_datn().SelectItem(QStringLiteral("EventsPath")).r_data().c_wstr(),
              QStringLiteral("S\\Elections"));
    EXPECT_EQ(Keys(m), (QStringList{"Poll", "Vote"}));
    auto* label = dynamic_cast<GraphLabelIndicator*>(form->SelectLabel(QStringLiteral("Events"), m));
    ASSERT_TRUE(label);
    // The arrow length keeps a stored value and edits stay within 0..200.
    EXPECT_EQ(label->Setting("ArrowSize")->c_int(), 120);
    DovraField edit(QStringLiteral("ArrowSize"), DovraData(250));
    edit.r_Attr().DeclareItem(QStringLiteral("$LabelEvents"));
    // The edit is accepted (1) although 250 is out of range; the value is cut to 200 and not
    // refused.
    EXPECT_EQ(label->UpdateGridProps(edit, 0), 1);
    EXPECT_EQ(label->Setting("ArrowSize")->c_int(), 200);
}

}   // namespace GraphMarkupEventsTest

namespace GraphMarkupEventsTest {

// Reply records are outside input: a child of another type leaves the default, a date
// that names no day leaves the event listed but not drawn.
TEST_F(EventsExchange, MistypedRecordChildrenLeaveTheirDefaults)
{
    GraphMarkupEvents* m = Add(QStringLiteral("Elections"), QStringLiteral("S\\Elections"));
    // The sink is opened by hand without a request to the pane, so the one record the markup gets
    // is the malformed one built below.
    const unsigned sink = m->CreateObjectCtrlSink();
    m->RegisterObjectCtrlSink(MarkupReply::Events);
    DovraField odd(QStringLiteral("Odd"));
    odd.DeclareItem(QStringLiteral("Begin"), DovraData(QStringLiteral("20170301")));
    // Month 13, day 99: the type is right but there is no such day, so the end becomes NaN, just
    // as the text given for "Begin" does.
    odd.DeclareItem(QStringLiteral("End"), DovraData(20171399));
    odd.DeclareItem(QStringLiteral("Comments"), DovraData(7));
    odd.DeclareItem(QStringLiteral("URL"), DovraData(1.5));
    odd.r_Attr().DeclareItem(QStringLiteral("Description"), DovraData(3));
    EXPECT_EQ(pane->PostQelpeerSnc(sink, MarkupReply::Events, odd, 0, 0), 1);
    ASSERT_TRUE(Drained());
    ASSERT_EQ(Keys(m), QStringList{"Odd"});
    const SSpanItem& item = m->Items().At(0);
    EXPECT_TRUE(std::isnan(item.x1));
    EXPECT_TRUE(std::isnan(item.x2));
    EXPECT_EQ(item.comments.c_wstr(), QString());
    EXPECT_EQ(item.url.c_wstr(), QString());
    EXPECT_EQ(m->SetDescription(), QString());
    view->Paint();
    EXPECT_TRUE(item.box.isNull());
    // An event without a usable date must not be found by a click either.
    EXPECT_EQ(form->SelectMarkup(QPoint(400, 20), 4), nullptr);
}

// A pane re-publishes its whole set after each change: an event published again takes
// only what the new record says (an address it no longer has is gone), and keys that
// did not come again are gone.
TEST_F(EventsExchange, ARepublishedSetKeepsNothingOfTheEventsItReplaced)
{
    GraphMarkupEvents* m = Add(QStringLiteral("Elections"), QStringLiteral("S\\Elections"));
    const unsigned sink = m->CreateObjectCtrlSink();
    m->RegisterObjectCtrlSink(MarkupReply::Events);
    // Publishes a refresh and the given events, then drains. A null address leaves the "URL" child
    // out altogether, which is how a record says it has none.
    const auto publish = [&](std::initializer_list<std::pair<const char*, const char*>> events) {
        DovraField refresh(QStringLiteral("Elections"));
        refresh.r_Attr().DeclareItem(QStringLiteral("$REFRESH"), DovraData(0));
        pane->PostQelpeerSnc(sink, MarkupReply::Events, refresh, 0, 0);
        for (const auto& [key, url] : events) {
            DovraField e(QString::fromLatin1(key), DovraData(45000.0));
            e.DeclareItem(QStringLiteral("Begin"), DovraData(20170301));
            e.DeclareItem(QStringLiteral("End"), DovraData(20170301));
            if (url)
                e.DeclareItem(QStringLiteral("URL"), DovraData(QString::fromLatin1(url)));
            pane->PostQelpeerSnc(sink, MarkupReply::Events, e, 0, 0);
        }
        return Drained();
    };
    ASSERT_TRUE(publish({{"Poll", "https://example.org/poll"}, {"Vote", nullptr}}));
    view->Paint();
    ASSERT_EQ(Keys(m), (QStringList{"Poll", "Vote"}));
    ASSERT_FALSE(m->Items().At(0).box.isNull());
    // Published again before any paint: "Poll" without its address, "Vote" gone, "vote" new.
    ASSERT_TRUE(publish({{"Poll", nullptr}, {"vote", nullptr}}));
    ASSERT_EQ(Keys(m), (QStringList{"Poll", "vote"}));
    EXPECT_EQ(m->Items().At(0).url.c_wstr(), QString());
    // The box of the replaced "Poll" must not be carried over, or a click would hit an event that
    // has not been drawn since it was published.
    EXPECT_TRUE(m->Items().At(0).box.isNull());   // nothing drawn for it yet
    view->Paint();
    EXPECT_FALSE(m->Items().At(0).box.isNull());
    EXPECT_FALSE(m->Items().At(1).box.isNull());
    // The new spelling is kept. Had the old "Vote" survived the refresh and been matched without
    // regard to case, its tag would still show here.
    EXPECT_EQ(m->Items().At(1).tag, QStringLiteral("vote"));
}

}   // namespace GraphMarkupEventsTest

namespace GraphMarkupEventsTest {

// An event published without a name is listed, drawn and read out under "?".
TEST_F(EventsExchange, AnEventWithoutANameGoesByQuestionMark)
{
    // Changed before the markup registers, so the unnamed event is in its first publication.
    pane->events = {{"", 20170301, 20170331, "unnamed"}};
    GraphMarkupEvents* m = Add(QStringLiteral("Elections"), QStringLiteral("S\\Elections"));
    m->Register4WSEvents();
    ASSERT_TRUE(Drained());
    ASSERT_EQ(Keys(m), QStringList{"?"});
    view->Paint();
    const SSpanItem& item = m->Items().At(0);
    ASSERT_FALSE(item.box.isNull());
    ASSERT_EQ(m->SelectItem(item.box.center(), 4), m);
    CQelpropertiesWnd props;
    ASSERT_NE(m->LatchWithQelpropsWnd(&props, nullptr), nullptr);
    EXPECT_NE(props.FindRow(QStringLiteral("? Details")), nullptr);
    // A row title built from the raw empty name would begin with the blank; this rules it out.
    EXPECT_EQ(props.FindRow(QStringLiteral(" Details")), nullptr);
}

// "ArrowSize" is the pointer's row as stored: 0 points at row 0, not at row 1.
TEST_F(EventsExchange, AnArrowSizeOfZeroPointsAtRowZero)
{
    GraphMarkupEvents* m = Add(QStringLiteral("Elections"), QStringLiteral("S\\Elections"));
    m->Register4WSEvents();
    ASSERT_TRUE(Drained());
    auto* label = dynamic_cast<GraphLabelIndicator*>(form->SelectLabel(QStringLiteral("Events"), m));
    ASSERT_TRUE(label);
    view->Paint();
    const QRect box = m->Items().At(0).box;
    ASSERT_FALSE(box.isNull());
    // Leaves several rows above the box, so that pointers ending at row 0 and at row 6 can be told
    // apart.
    ASSERT_GT(box.top(), 4);
    // The markup alone, on white.
    const auto drawn = [&](int arrow) {
        *label->Setting("ArrowSize") = DovraData(arrow);
        QImage image(800, 500, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter g(&image);
        m->DoDraw(g);
        return image;
    };
    // The topmost inked row of the column through the box's middle: where the pointer ends.
    const auto tip = [&](const QImage& image) {
        const int x = box.left() + (box.width() + 1) / 2;
        for (int y = 0; y < box.top(); ++y)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return y;
        return -1;
    };
    const QImage zero = drawn(0), one = drawn(1), six = drawn(6);
    // The same setting drawn twice gives the same image, so the difference tested next comes from
    // the arrow size and not from the drawing.
    EXPECT_EQ(drawn(1), one);
    EXPECT_NE(zero, one);
    ASSERT_GE(tip(zero), 0);
    // One row of slack, since the ink of the tip need not begin exactly on the row it points at.
    EXPECT_LE(tip(zero), 1);
    EXPECT_LT(tip(zero), tip(six));
    EXPECT_LE(tip(one), tip(six));
}

}   // namespace GraphMarkupEventsTest
