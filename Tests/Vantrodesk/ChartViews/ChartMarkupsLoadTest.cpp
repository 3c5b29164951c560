// The time-line and announcement loads of the price window on a real product store
// and workspace: the user picks a set in the item picker (scripted), the chart's
// markup named after the set takes its items, the markup comes back when the window
// is opened again, and wrong kinds, Cancel and No leave the workspace as it was.
#include "CVantroOHLCvView.h"

#include "../ZQStore/ZQStoreTestSupport.h"
#include "StorePicking.h"

#include "Annotations/Markups/GraphMarkupEvents.h"
#include "Annotations/Markups/GraphMarkupSpans.h"
#include "Controls/ChartCtrl.h"
#include "Controls/ChartRequestReceivers.h"
#include "ObjectModel/GraphForm.h"

#include "CVantroTreeCtrl.h"
#include "DovrauiPrompt.h"
#include "DovrauiPump.h"
#include "Qelpevent.h"
#include "VantroMgr.h"

#include <QCoreApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace ZQTest;
using namespace StorePicking;

namespace {

class MarkupsLoad : public PoliticsStore
{
protected:
    void SetUp() override
    {
        // Must come first: NewSet below works on the store and the markup node that the base
        // fixture sets up.
        PoliticsStore::SetUp();
        m_times = NewSet(QStringLiteral("Elections"), ZQSKind::TimeSet,
                         {{"Vote", 20200102, 20200103, "https://vote.example", "first"}, {"Count", 20200106, 20200106, "", ""}});
        // No store kind makes announcement sets: a set marked by hand.
        m_news = NewSet(QStringLiteral("News"), ZQSKind::TimeSet, {{"Results", 20200103, 20200103, "", "good"}});
        // The kind of a set is read from its marker attribute, so swapping "$TimeSet" for
        // "$AnnounceSet" is enough to make the announcement load accept it and the time-line load
        // refuse it.
        m_news.r_Attr().Delete(QStringLiteral("$TimeSet"));
        m_news.r_Attr().DeclareItem(QStringLiteral("$AnnounceSet"));
        // The begin date has month 13, so it is no calendar date, while the end date is valid.
        m_badDate = NewSet(QStringLiteral("Odd"), ZQSKind::TimeSet, {{"Thirteen", 20201301, 20200103, "", ""}});
        m_events = NewSet(QStringLiteral("Meetings"), ZQSKind::EventSet, {{"AGM", 20200102, 20200102, "", ""}});
    }
    void TearDown() override { m_price.reset(); }

    // Dates are whole numbers of the form yyyymmdd: 20200102 is 2 January 2020.
    struct Item {
        const char* name;
        int begin;
        int end;
        const char* url;
        const char* comments;
    };
    // Creates a set of the given kind under the markup node, names it and adds a child for each
    // item, with Begin and End as integers and URL and Comments as text.
    DovraField NewSet(const QString& name, ZQSKind kind, std::initializer_list<Item> items)
    {
        DovraField set = m_store->NewMarkupSet(m_markup, kind);
        // EXPECT and not ASSERT, because the fatal GoogleTest macros can only be used in functions
        // that return void.
        EXPECT_TRUE(m_store->Rename(set, name, nullptr));
        for (const Item& i : items) {
            DovraField item = set.r_Desc().PushBack(QString::fromLatin1(i.name));
            item.DeclareItem(QStringLiteral("Begin")).r_data() = DovraData(i.begin);
            item.DeclareItem(QStringLiteral("End")).r_data() = DovraData(i.end);
            item.DeclareItem(QStringLiteral("URL")).r_data() = QString::fromLatin1(i.url);
            item.DeclareItem(QStringLiteral("Comments")).r_data() = QString::fromLatin1(i.comments);
        }
        return set;
    }
    CVantroOHLCvView* OpenPrice()
    {
        // The chart node is looked up once and kept. A second call thus opens a new view on the
        // settings the first one saved, which is what the reopen test needs. Pointers into the
        // earlier view must not be used afterwards.
        if (!m_chartNode)
            m_chartNode = PriceChartNode(m_ws.get());
        return OpenPriceView(m_ws.get(), m_chartNode, m_price);
    }
    // Calls the view's handler directly with the price chart's handle, as a request from the chart
    // would. The events flag wins over announcements. The picker runs inside the handler, so its
    // scripted answer has to be queued before this is called.
    int Load(bool announcements, bool events = false)
    {
        const WPARAM chart = WPARAM(m_price->PriceChart()->GetHandle());
        const int r = events          ? m_price->On_CtrlEventsLoad(nullptr, chart, 0)
                      : announcements ? m_price->On_CtrlAnnouncementsLoad(nullptr, chart, 0)
                                      : m_price->On_CtrlTimelinesLoad(nullptr, chart, 0);
        // Work the handler posted is run here, so callers see the finished state of chart and
        // workspace.
        RunPosted();
        return r;
    }
    GraphMarkupSpans* Markup(const QString& name) const
    {
        // Looked up by the set's name. The cast gives null for a markup that is not a span markup,
        // so a null result covers both absent and of another kind.
        return dynamic_cast<GraphMarkupSpans*>(m_price->PriceChart()->GetGraphForm()->SelectMarkup(name));
    }
    // The whole workspace as text, so that a before and after comparison catches a change anywhere
    // in it, not just under the chart.
    QString Workspace() const { return m_ws->GetRoot().PrintText(1, 1); }

    DovraField m_times, m_news, m_badDate, m_events, m_chartNode;
    std::unique_ptr<CVantroOHLCvView> m_price;
};

} // namespace

TEST_F(MarkupsLoad, APickedSetFillsTheMarkupWhichComesBackOnReopen)
{
    ASSERT_TRUE(OpenPrice());
    ASSERT_NE(m_price->PriceChart(), nullptr);
    // The charts offer the loads while a price window answers them.
    EXPECT_TRUE(ChartRequests_HasReceiver(m_price->PriceChart()->GetChartCtrlSink(), SNK_CtrlTimelinesLoad));
    EXPECT_TRUE(ChartRequests_HasReceiver(m_price->PriceChart()->GetChartCtrlSink(), SNK_CtrlAnnouncementsLoad));
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    // Answers are used in the order they are queued: the time-line load takes the first, the
    // announcement load the second.
    prompt.AnswerDialog(Pick(m_times));
    prompt.AnswerDialog(Pick(m_news));
    QelpeventCapture capture;
    EXPECT_EQ(Load(false), 1);
    EXPECT_EQ(Load(true), 1);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join(u'\n'));

    // Finds the markups afresh on each run, since the second run follows a reopen that has
    // replaced the view and its markups.
    auto check = [&] {
        auto* times = dynamic_cast<GraphMarkupTimelines*>(Markup(QStringLiteral("Elections")));
        auto* news = dynamic_cast<GraphMarkupAnnounce*>(Markup(QStringLiteral("News")));
        ASSERT_TRUE(times && news);
        ASSERT_EQ(times->GetCount(), 2);
        // 2020-01-02 is day 43832 and 2020-01-06 day 43836 (Python's date arithmetic).
        const SSpanItem& vote = times->Items().At(0);
        EXPECT_EQ(vote.tag, QStringLiteral("Vote"));
        EXPECT_EQ(vote.x1, 43832.0);
        // The end date 20200103 is day 43833 itself; no day is added to make the span include it.
        EXPECT_EQ(vote.x2, 43833.0);
        EXPECT_EQ(vote.url.c_wstr(), QStringLiteral("https://vote.example"));
        EXPECT_EQ(vote.comments.c_wstr(), QStringLiteral("first"));
        // The items were given no description, so this field comes back empty.
        EXPECT_EQ(vote.desc.c_wstr(), QString());
        EXPECT_EQ(times->Items().At(1).x1, 43836.0);
        ASSERT_EQ(news->GetCount(), 1);
        EXPECT_EQ(news->Items().At(0).comments.c_wstr(), QStringLiteral("good"));
    };
    check();
    // The markup is saved under the chart's item in a branch for its kind, then by set name and
    // item name. This is where the reopened window finds it.
    EXPECT_TRUE(m_chartNode.SelectObject(QStringLiteral("OHLCv\\MarkupTimelines\\Elections\\Vote")));
    ASSERT_TRUE(OpenPrice());
    check();
}

TEST_F(MarkupsLoad, WrongKindsCancelAndNoLeaveTheWorkspaceAsItWas)
{
    ASSERT_TRUE(OpenPrice());
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    const QString before = Workspace();
    const struct {
        const char* name;
        DovraField pick;
        bool ok;
        bool announcements;
        const char* message;   // "" no event
    } cases[] = {
        {"a price data set as time lines", m_set, true, false, "Selected item NOT an timeline data set"},
        {"an announcement set as time lines", m_news, true, false, "Selected item NOT an timeline data set"},
        {"a time-line set as announcements", m_times, true, true, "Selected item NOT an announcements data set"},
        {"a cancelled picker", m_times, false, false, ""},
    };
    for (const auto& c : cases) {
        prompt.AnswerDialog(Pick(c.pick, c.ok));
        QelpeventCapture capture;
        // The handler returns 1 for a refused set and a cancelled picker too, so the return value
        // says the request was handled, not that anything was loaded.
        EXPECT_EQ(Load(c.announcements), 1) << c.name;
        if (*c.message) {
            ASSERT_EQ(capture.Count(), 1u) << c.name;
            EXPECT_EQ(capture.Events()[0].GetMessage(), QString::fromLatin1(c.message)) << c.name;
            EXPECT_EQ(capture.Events()[0].GetModule(),
                      c.announcements ? QStringLiteral("CVantroOHLCvView::On_CtrlAnnouncementsLoad")
                                      : QStringLiteral("CVantroOHLCvView::On_CtrlTimelinesLoad"))
                << c.name;
        } else {
            EXPECT_EQ(capture.Count(), 0u) << c.name;
        }
        EXPECT_EQ(Workspace(), before) << c.name;
        // Checks the open chart as well as the saved workspace: a refused set must not leave an
        // empty markup behind.
        EXPECT_EQ(m_price->PriceChart()->GetGraphForm()->EnumMarkups(), 0) << c.name;
    }

    // Loaded once; the same set again answered No changes nothing, Yes replaces.
    prompt.AnswerDialog(Pick(m_times));
    // The first load of the set finds nothing to overwrite, so no message answer is queued for it.
    Load(false);
    const QString loaded = Workspace();
    prompt.AnswerDialog(Pick(m_times));
    // The overwrite question comes after the picker, so each repeated load needs a dialog answer
    // and a message answer.
    prompt.AnswerMessage(IDNO);
    Load(false);
    EXPECT_EQ(Workspace(), loaded);
    prompt.AnswerDialog(Pick(m_times));
    prompt.AnswerMessage(IDYES);
    Load(false);
    // Yes writes the same set again, so the text is the same as after the first load. The counts
    // below show that the items were replaced.
    EXPECT_EQ(Workspace(), loaded);
    // Two items and not four: answering Yes does not append to the existing ones.
    EXPECT_EQ(Markup(QStringLiteral("Elections"))->GetCount(), 2);
    const DovraField saved = m_chartNode.SelectObject(QStringLiteral("OHLCv\\MarkupTimelines\\Elections"));
    int items = 0;
    for (int i = 0; i < saved.GetCount(); ++i)
        items += saved.Child(i).r_Attr().Exists(QStringLiteral("$Timeline"));
    EXPECT_EQ(items, 2);
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join(u'\n'));
    int asked = 0;
    for (const auto& q : prompt.Questions())
        asked += q.text == QLatin1String("Timelines data items already exist, overwrite?") && q.caption == QLatin1String("Elections");
    // Two questions for three loads: one answered No, one answered Yes, and none for the first
    // load.
    EXPECT_EQ(asked, 2);
}

TEST_F(MarkupsLoad, AnItemWithoutAValidDateIsListedNotDrawn)
{
    ASSERT_TRUE(OpenPrice());
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    prompt.AnswerDialog(Pick(m_badDate));
    QelpeventCapture capture;
    Load(false);
    EXPECT_EQ(capture.Count(), 0u);
    GraphMarkupSpans* odd = Markup(QStringLiteral("Odd"));
    ASSERT_TRUE(odd);
    ASSERT_EQ(odd->GetCount(), 1);
    // Month 13 cannot be turned into a day number, so the position is NaN. The item still counts
    // in the list, and no event is raised.
    EXPECT_TRUE(std::isnan(odd->Items().At(0).x1));
    // Rendering the window runs the paint code, which is what would give an item its box. Without
    // it the null box below would prove nothing.
    m_price->grab();
    EXPECT_TRUE(odd->Items().At(0).box.isNull());
}

TEST_F(MarkupsLoad, AnEventSetSubscribesTheMarkupToItsPathWithTheStockCode)
{
    ASSERT_TRUE(OpenPrice());
    EXPECT_TRUE(ChartRequests_HasReceiver(m_price->PriceChart()->GetChartCtrlSink(), SNK_CtrlEventsLoad));
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    const QString before = Workspace();
    // A time-line set first, to show that the events load refuses other kinds as well and leaves
    // the workspace alone.
    prompt.AnswerDialog(Pick(m_times));
    {
        QelpeventCapture capture;
        Load(false, true);
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Events()[0].GetMessage(), QStringLiteral("Selected item NOT an events data set"));
        EXPECT_EQ(Workspace(), before);
    }
    prompt.AnswerDialog(Pick(m_events));
    Load(false, true);
    auto* events = dynamic_cast<GraphMarkupEvents*>(Markup(QStringLiteral("Meetings")));
    ASSERT_TRUE(events);
    EXPECT_EQ(events->GetEventsDataPath(), QStringLiteral("Prices\\Land1\\Politics\\Meetings"));
    // The set's path says where the events are, and the wildcard narrows the subscription to the
    // stock code of this view.
    EXPECT_EQ(events->Sub().Wildcard(), m_price->StockCode());
    // The path and wildcard are kept with the chart, the events are not.
    const DovraField node = m_chartNode.SelectObject(QStringLiteral("OHLCv\\MarkupEvents\\Meetings"));
    ASSERT_TRUE(node);
    EXPECT_EQ(node.r_Attr().SelectItem(QStringLiteral("EvtDatPth")).r_data().c_wstr(), events->GetEventsDataPath());
    // The event stays in the store's set. Only the means to subscribe to it again is saved with
    // the chart.
    EXPECT_FALSE(node.Exists(QStringLiteral("AGM")));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join(u'\n'));
}
