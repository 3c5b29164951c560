// Announcement and time-line markups on a real price chart painted offscreen: box
// geometry, one item per tag, the saved group re-created through the kind registry,
// hits and addresses, records that cannot be drawn, and their labels.
#include "Annotations/Markups/GraphMarkupSpans.h"
#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "Labels/GraphLabelIndicator.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiMessage.h"
#include "DovrauiRecords.h"
#include "DovrauiWeb.h"
#include "Qelpevent.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace GraphMarkupSpansTest {

// Days since 1899-12-30 (worked out with Python's datetime).
constexpr double kMar01 = 42795, kMar31 = 42825, kMar16 = 42810, kJan02 = 42737, kJun16 = 42902;

// Counts bars, not calendar days: the loop runs until count weekdays are stored, and a count of
// zero or less gives an empty vector. Day 2 of this numbering is Monday 1900-01-01, so (day - 2) %
// 7 is 0 for Monday and 5 or 6 for a weekend. For kJan02, 42735 % 7 = 0, a Monday; 130 bars from
// there end at day 42916, which is past kJun16.
std::vector<SHarnessBar> weekdays(double first, int count)
{
    std::vector<SHarnessBar> bars;
    for (double d = first; int(bars.size()) < count; d += 1)
        if ((int(d) - 2) % 7 < 5)
            bars.push_back({d, 10.0, 10.5, 9.5, 10.0, 1000, 0});
    return bars;
}

// Collects the page requests a double click posts.
class PageRequests : public QObject
{
public:
    QStringList urls;
    // Runs when the posted event is delivered, not when it is posted, and compares against the
    // value g_uiWM_PostHtmlURL holds at that moment. The message id must therefore still be in
    // place when the queue is flushed.
    bool event(QEvent* e) override
    {
        if (e->type() != VantroMessageEvent::Type())
            return QObject::event(e);
        auto* m = static_cast<VantroMessageEvent*>(e);
        // The request carries its address through wParam; taking it into a unique_ptr frees it
        // here. A null result adds nothing to urls.
        if (m->message() == g_uiWM_PostHtmlURL)
            if (std::unique_ptr<QString> url = Vantro_TakeHtmlURL(m->wParam()))
                urls << QStringLiteral("%1 external=%2").arg(*url).arg(m->lParam());
        // Other Vantro messages are consumed too, without being recorded.
        return true;
    }
};

// Each test gets its own 800 by 500 view with one "Price" chart, already painted once. Tests add
// markups through Add and must call Paint again before they read a box, because geometry is worked
// out while painting.
struct SpansChart : ::testing::Test {
    GraphHarness view{800, 500};
    ChartCtrl* chart = nullptr;
    GraphForm* pane = nullptr;
    // The property group of the latest Add call; a second Add in the same test overwrites it.
    DovraField group;

    void SetUp() override
    {
        // The 130 weekday bars run from January to the end of June, so the March and June dates
        // used by the tests fall inside the data.
        view.LatchBars(GraphHarness::MakeBars(weekdays(kJan02, 130)));
        chart = PriceChart_Add(view, QStringLiteral("Price"));
        pane = view.Stack().FindGraphForm_(QStringLiteral("Price"));
        view.Paint();
    }
    // Declares the group for the markup's kind, lets the markup create its properties there, then
    // attaches it to the Price pane on the Period axis. Any T other than GraphMarkupTimelines
    // lands in the announcements group.
    template <class T>
    T* Add(const QString& tag)
    {
        const char* item = std::is_same_v<T, GraphMarkupTimelines> ? "MarkupTimelines" : "MarkupAnnouncements";
        group = chart->r_GridProps().DeclareItem(QString::fromLatin1(item));
        auto* m = new T(tag);
        m->CreateGridProps(chart, group);
        chart->AttachMarkups(m, QStringLiteral("Period"), QStringLiteral("Price"));
        // Gives up the creator's reference once the markup is attached. The returned pointer is
        // borrowed: callers use it while the chart holds the markup, and must not release it
        // again.
        m->Release();
        return m;
    }
    GraphAxis* X() { return pane->SelectAxis(QStringLiteral("Period")); }
};

TEST_F(SpansChart, BoxIsCentredOnTheMiddleOfTheSpanTwoTextHeightsDown)
{
    auto* m = Add<GraphMarkupTimelines>(QStringLiteral("Holidays"));
    m->AppendItem(QStringLiteral("March"), kMar01, kMar31, {}, {}, {});
    m->AppendItem(QString(), kJun16, kJun16, {}, {}, {});
    view.Paint();
    const SSpanItem& march = m->Items().At(0);
    ASSERT_FALSE(march.box.isNull());
    // kMar16 is the midpoint of the span: (42795 + 42825) / 2 = 42810.
    const int centre = X()->Axis2devX(kMar16, 0);
    // One pixel of slack, since the centre of an integer rectangle with an even width is rounded.
    EXPECT_LE(std::abs(march.box.center().x() - centre), 1);
    EXPECT_EQ(march.box.top(), 2 * march.box.height());
    // A one-day span is centred on its day; an empty tag is drawn as "?".
    const SSpanItem& day = m->Items().At(1);
    ASSERT_FALSE(day.box.isNull());
    EXPECT_LE(std::abs(day.box.center().x() - X()->Axis2devX(kJun16, 0)), 1);
    // Both boxes fit their text, so the lone "?" must come out narrower than "March".
    EXPECT_LT(day.box.width(), march.box.width());
}

TEST_F(SpansChart, ATagIsOneItemAndResetEmptiesTheMarkup)
{
    auto* m = Add<GraphMarkupAnnounce>(QStringLiteral("News"));
    m->AppendItem(QStringLiteral("Results"), kMar01, kMar01, QStringLiteral("https://a.example"), {}, QStringLiteral("c1"));
    // Differs from the first tag only in case, so it updates that item instead of adding one. The
    // first spelling, "Results", stays as the stored name, while the address and date come from
    // this call.
    m->AppendItem(QStringLiteral("results"), kMar31, kMar31, QStringLiteral("https://b.example"), {}, QStringLiteral("c2"));
    EXPECT_EQ(m->GetCount(), 1);
    DovraField node = group.SelectItem(QStringLiteral("News"));
    ASSERT_TRUE(node);
    // One stored item beside the label's settings.
    const auto items = [&] {
        QStringList names;
        for (int i = 0; i < node.GetCount(); ++i)
            if (node.Child(i).r_Attr().Exists(QStringLiteral("$Announcement")))
                names << node.Child(i).GetName();
        return names;
    };
    EXPECT_EQ(items(), QStringList{"Results"});
    EXPECT_EQ(node.SelectObject(QStringLiteral("Results\\URL")).r_data().c_wstr(), QStringLiteral("https://b.example"));
    EXPECT_EQ(m->Items().At(0).x1, kMar31);
    m->ResetItems();
    EXPECT_EQ(m->GetCount(), 0);
    EXPECT_TRUE(items().isEmpty());
    EXPECT_TRUE(node.Exists(QStringLiteral("Announcements")));   // the label keeps its settings
}

TEST_F(SpansChart, SavedGroupsComeBackThroughTheRegistryWithOnlyMarkedChildren)
{
    DovraField props(QStringLiteral("Props"));
    struct Kind { const char* group; const char* groupAttr; const char* markupAttr; const char* itemAttr; };
    // Both kinds share one stored layout and differ only in the group name and the marker
    // attributes, so the same body builds a saved group for each.
    for (const Kind& k : {Kind{"MarkupTimelines", "$MarkupTimelines", "$Timelines", "$Timeline"},
                          Kind{"MarkupAnnouncements", "$MarkupAnnouncements", "$Announcements", "$Announcement"}}) {
        DovraField g = props.DeclareItem(QString::fromLatin1(k.group));
        g.r_Attr().DeclareItem(QString::fromLatin1(k.groupAttr), DovraData(0));
        DovraField node = g.DeclareItem(QStringLiteral("Saved"));
        node.r_Attr().DeclareItem(QString::fromLatin1(k.markupAttr));
        DovraField a = node.DeclareItem(QStringLiteral("A"));
        a.r_Attr().DeclareItem(QString::fromLatin1(k.itemAttr));
        a.DeclareItem(QStringLiteral("ValueX1"), DovraData(kMar01));
        a.DeclareItem(QStringLiteral("ValueX2"), DovraData(kMar31));
        a.DeclareItem(QStringLiteral("ValueY"), DovraData(12.5));
        a.DeclareItem(QStringLiteral("URL"), DovraData(QStringLiteral("https://x.example")));
        // Has a valid date but no item marker, so loading must skip it; this is why each markup is
        // later expected to hold one item and not two.
        node.DeclareItem(QStringLiteral("Unmarked")).DeclareItem(QStringLiteral("ValueX1"), DovraData(kMar16));
    }
    // One markup is created per saved group, hence two.
    EXPECT_EQ(chart->Create_Markups(chart, props, QStringLiteral("Period"), QStringLiteral("Price")), 2u);
    int pos = pane->EnumMarkups();
    int timelines = 0, announcements = 0;
    // GetNextMarkup moves pos forward, and zero ends the walk.
    while (pos) {
        GraphMarkup* m = pane->GetNextMarkup(pos);
        auto* spans = dynamic_cast<GraphMarkupSpans*>(m);
        ASSERT_TRUE(spans);
        timelines += dynamic_cast<GraphMarkupTimelines*>(m) ? 1 : 0;
        announcements += dynamic_cast<GraphMarkupAnnounce*>(m) ? 1 : 0;
        ASSERT_EQ(spans->GetCount(), 1);
        const SSpanItem& a = spans->Items().At(0);
        EXPECT_EQ(a.x1, kMar01);
        EXPECT_EQ(a.url.c_wstr(), QStringLiteral("https://x.example"));
        // The level is not kept: the box goes back to the top.
        EXPECT_EQ(a.valueY.c_double(), kMarkupNone);
        EXPECT_TRUE(pane->SelectLabel(QString::fromLatin1(spans->Desc().labelTag), m));
    }
    EXPECT_EQ(timelines, 1);
    EXPECT_EQ(announcements, 1);
    // Skipping an unmarked child must not delete it from the saved properties.
    EXPECT_TRUE(props.SelectObject(QStringLiteral("MarkupTimelines\\Saved\\Unmarked")));
}

TEST_F(SpansChart, OnlyADoubleClickOpensAndOnlyAWebAddress)
{
    PageRequests sink;
    // The message target and id are globals shared with other tests, and sink is a local. Both are
    // put back at the end, so checks in between use EXPECT: a failing ASSERT would return early
    // and leave the target pointing at a destroyed object.
    QObject* previousTarget = Vantro_ThreadMessageTarget();
    Vantro_SetThreadMessageTarget(&sink);
    const UINT previousMessage = g_uiWM_PostHtmlURL;
    g_uiWM_PostHtmlURL = WM_APP + 271;

    auto* m = Add<GraphMarkupAnnounce>(QStringLiteral("News"));
    m->AppendItem(QStringLiteral("Web"), kMar01, kMar01, QStringLiteral("https://news.example/a"), {}, {});
    m->AppendItem(QStringLiteral("Local"), kMar31, kMar31, QStringLiteral("file:///etc/passwd"), {}, {});
    m->AppendItem(QStringLiteral("None"), kJun16, kJun16, {}, {}, {});
    view.Paint();
    // Valid only after the Paint above, which gives the items their boxes.
    const QPoint web = m->Items().At(0).box.center();
    QelpeventCapture capture;
    EXPECT_EQ(pane->SelectMarkup(web, 4), m);   // selects, opens nothing
    EXPECT_EQ(m->GetSelected(), &m->Items().At(0));
    EXPECT_EQ(pane->SelectMarkup(web, 2), m);
    EXPECT_EQ(m->GetHitMode(), 2);
    // Mode 1 is the double click: it asks for the page and leaves nothing selected.
    EXPECT_EQ(pane->SelectMarkup(web, 1), m);
    EXPECT_EQ(m->GetSelected(), nullptr);
    // An item without an address is still hit, but it raises no error event and posts no page.
    EXPECT_EQ(pane->SelectMarkup(m->Items().At(2).box.center(), 1), m);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(pane->SelectMarkup(m->Items().At(1).box.center(), 1), m);
    EXPECT_EQ(capture.Count(), 1u);   // refused with an error event
    // A point outside the boxes gives no markup.
    EXPECT_EQ(pane->SelectMarkup(QPoint(1, 1), 4), nullptr);
    // Delivers the queued requests now. This has to come before the restore below, since
    // PageRequests compares each event with the current message id.
    QCoreApplication::sendPostedEvents(&sink);
    Vantro_SetThreadMessageTarget(previousTarget);
    g_uiWM_PostHtmlURL = previousMessage;
    // Exactly one entry: the single clicks, the empty address and the file address added nothing.
    EXPECT_EQ(sink.urls, QStringList{QStringLiteral("https://news.example/a external=0")});
}

TEST_F(SpansChart, SpansWithoutFiniteDatesAreListedNotDrawnNotHit)
{
    // A non-finite date at either end is enough to keep a span from being drawn; the items stay in
    // the list, and the finite one beside them still gets its box.
    auto* m = Add<GraphMarkupTimelines>(QStringLiteral("Odd"));
    m->AppendItem(QStringLiteral("NaN"), NAN, kMar31, {}, {}, {});
    m->AppendItem(QStringLiteral("Inf"), kMar01, INFINITY, {}, {}, {});
    m->AppendItem(QStringLiteral("Fine"), kMar16, kMar16, {}, {}, {});
    view.Paint();
    EXPECT_EQ(m->GetCount(), 3);
    EXPECT_TRUE(m->Items().At(0).box.isNull());
    EXPECT_TRUE(m->Items().At(1).box.isNull());
    EXPECT_FALSE(m->Items().At(2).box.isNull());
    double lo = 0, hi = 0;
    m->SummariseLimitsX(kJan02, kJun16, lo, hi);
    // lo starts at 0, so the call did write it. Even "Fine", which lies inside the range asked
    // for, sets no lower limit.
    EXPECT_EQ(lo, kMarkupNone);
}

TEST_F(SpansChart, LabelsShowTheirLegendAndRefuseBadRecords)
{
    auto* t = Add<GraphMarkupTimelines>(QStringLiteral("Holidays"));
    auto* a = Add<GraphMarkupAnnounce>(QStringLiteral("News"));
    auto* tl = dynamic_cast<GraphLabelIndicator*>(pane->SelectLabel(QStringLiteral("Timelines"), t));
    auto* al = dynamic_cast<GraphLabelIndicator*>(pane->SelectLabel(QStringLiteral("Announcements"), a));
    ASSERT_TRUE(tl && al);
    EXPECT_EQ(tl->IsMarkup(), 1);
    // Joins the legend's separate text pieces so that the whole caption can be compared at once.
    const auto texts = [](GraphLabelIndicator* l) {
        QString s;
        for (const auto& p : l->LegendPieces())
            s += p.text;
        return s;
    };
    EXPECT_EQ(texts(tl), QStringLiteral("Timelines (Holidays)"));
    // The caption says "Events" although the label is looked up by the tag "Announcements".
    EXPECT_EQ(texts(al), QStringLiteral("Events (News)"));
    EXPECT_EQ(tl->LabelPriority(), 2000);
    EXPECT_EQ(al->LabelPriority(), 20201);

    // A pen record of the wrong size is refused; the stored pen stays.
    const QByteArray before = tl->Setting("PenBox")->c_blob();
    DovraField edit(QStringLiteral("PenBox"));
    // Three bytes where the stored pen has 16. The edit has the right name and carries the label's
    // attribute, which leaves the size as its defect.
    edit.r_data().Recreate(DovraType_Blob, "abc", 3);
    edit.r_Attr().DeclareItem(QStringLiteral("$LabelTimelines"));
    tl->UpdateGridProps(edit, 0);
    EXPECT_EQ(tl->Setting("PenBox")->c_blob(), before);
    EXPECT_EQ(before.size(), 16);
    EXPECT_EQ(tl->Setting("FontBox")->c_blob().size(), 96);
    EXPECT_EQ(tl->Setting("BrushBox")->c_blob().size(), 24);
}

}   // namespace GraphMarkupSpansTest
