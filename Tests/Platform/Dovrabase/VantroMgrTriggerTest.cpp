// Change triggers and paging of store managers.
#include "TestSupport.h"
#include "VantroMgr.h"

#include <QCoreApplication>
#include <QObject>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace VantroMgrTriggerTest_detail {

// Checks how a store manager tells windows of changes in its item tree, and how its paging
// callbacks and in-memory page flags behave. A trigger raised on a manager is matched by position
// against that manager's subscriptions and then posted as a DovraTriggerEvent. Tests therefore
// read a Window's record only after running the event queue, or install a hook that takes the
// place of posting and look at its calls at once. The fixture builds one small tree,
// Charts\Chart1\Props beside Scans, and the expected results follow from where a change lies in
// it.
struct Received
{
    quint32 message;
    Qelpos position;
    VantroMgr* mgr;
    QThread* thread;
};

// A window that records the trigger events it receives.
class Window : public QObject
{
public:
    // In order of delivery, which the tests rely on when they index it.
    std::vector<Received> got;
    bool event(QEvent* e) override
    {
        // The thread is noted inside the handler, so it is the delivering thread and not the one
        // that raised the trigger. Other events go on to QObject, which handles deferred deletion
        // and queued calls there.
        if (e->type() == DovraTriggerEvent::Type()) {
            auto* t = static_cast<DovraTriggerEvent*>(e);
            got.push_back({t->message(), t->position(), t->mgr(), QThread::currentThread()});
            return true;
        }
        return QObject::event(e);
    }
};

// Without arguments this delivers what is pending for objects of the calling thread; until then a
// posted trigger is not in got.
void Flush() { QCoreApplication::sendPostedEvents(); }

} // namespace VantroMgrTriggerTest_detail

using VantroMgrTriggerTest_detail::Flush;
using VantroMgrTriggerTest_detail::Window;

class VantroTriggers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        mgr.reset(VantroMgr::Factory(dir.filePath("w.Vdeskws"), 1));
        ASSERT_TRUE(mgr);
        charts = mgr->GetRoot().DeclareItem("Charts");
        chart = charts.DeclareItem("Chart1");
        props = chart.DeclareItem("Props");
        other = mgr->GetRoot().DeclareItem("Scans");
    }
    // The hooks that tests install capture their local variables by reference. Clearing the hook
    // here keeps a later trigger from calling into a test that has returned.
    void TearDown() override { VantroMgr_SetTriggerPost(nullptr); }

    QTemporaryDir dir;
    std::unique_ptr<VantroMgr> mgr;
    // Declared after mgr, so they are destroyed before the manager whose tree they point into.
    DovraField charts, chart, props, other;
};

TEST_F(VantroTriggers, SubscribersHearChangesAtOrBelowTheirPosition)
{
    Window onCharts, onChart, onOther;
    ASSERT_TRUE(mgr->CreateTrigger(4, &onCharts, charts.GetQelpos()));
    ASSERT_TRUE(mgr->CreateTrigger(4, &onChart, chart.GetQelpos()));
    ASSERT_TRUE(mgr->CreateTrigger(4, &onOther, other.GetQelpos()));

    // Matching looks upward from the changed item: Props reaches Chart1 and Charts, while Charts
    // itself does not lie below Chart1. That gives two events for onCharts, one for onChart and
    // none for onOther.
    mgr->TriggerUPDATE(props);       // below Chart1, below Charts
    mgr->TriggerINSERT(charts);      // at Charts only
    Flush();

    ASSERT_EQ(onCharts.got.size(), 2u);
    EXPECT_EQ(onCharts.got[0].message, 0x80A1u);
    EXPECT_EQ(onCharts.got[0].position, props.GetQelpos());
    EXPECT_EQ(onCharts.got[0].mgr, mgr.get());
    EXPECT_EQ(onCharts.got[1].message, 0x80A2u);
    EXPECT_EQ(onCharts.got[1].position, charts.GetQelpos());
    ASSERT_EQ(onChart.got.size(), 1u);
    EXPECT_EQ(onChart.got[0].position, props.GetQelpos());
    EXPECT_TRUE(onOther.got.empty());
}

TEST_F(VantroTriggers, DeleteIsAnnouncedBeforeRemovalAndByPosition)
{
    Window w;
    ASSERT_TRUE(mgr->CreateTrigger(4, &w, charts.GetQelpos()));
    // Read before Drop, as the number is all that can name the item afterwards. While the item
    // stands, its trigger reaches the subscription on Charts; after Drop the same number no longer
    // leads up there, so w stays at one event.
    const Qelpos p = chart.GetQelpos();
    mgr->TriggerDELETE(chart);
    chart.Drop();
    // Once removed, only subscriptions on the item's own position hear of it.
    mgr->TriggerDELETE(p);
    Flush();
    ASSERT_EQ(w.got.size(), 1u);
    EXPECT_EQ(w.got[0].message, 0x80A3u);
    EXPECT_EQ(w.got[0].position, p);

    Window onItself;
    ASSERT_TRUE(mgr->CreateTrigger(4, &onItself, p));
    mgr->TriggerUPDATE(p);
    Flush();
    EXPECT_EQ(onItself.got.size(), 1u);
}

TEST_F(VantroTriggers, DroppedOrDestroyedWindowsHearNothing)
{
    Window w;
    ASSERT_TRUE(mgr->CreateTrigger(4, &w, charts.GetQelpos()));
    ASSERT_TRUE(mgr->CreateTrigger(4, &w, chart.GetQelpos()));
    EXPECT_TRUE(mgr->CreateTrigger(4, &w, chart.GetQelpos()));   // again: still one
    mgr->TriggerUPDATE(props);
    Flush();
    EXPECT_EQ(w.got.size(), 1u);                                  // one message per window

    // The result is the number of subscriptions removed: 1, though CreateTrigger ran twice for
    // this position.
    EXPECT_EQ(mgr->DropTriggers(chart.GetQelpos(), &w), 1);
    mgr->TriggerUPDATE(props);
    Flush();
    EXPECT_EQ(w.got.size(), 2u);                                  // still subscribed on Charts
    // QelposAll matches whatever position the window subscribed on; Charts is the one left, hence
    // 1.
    EXPECT_EQ(mgr->DropTriggers(QelposAll, &w, 0), 1);
    mgr->TriggerUPDATE(props);
    Flush();
    EXPECT_EQ(w.got.size(), 2u);

    // A destroyed window is unsubscribed by itself; a later trigger must not reach it.
    int posted = 0;
    // The hook runs inside TriggerUPDATE, so the count can be read without Flush. It ignores the
    // window pointer, so a call for a destroyed window would be counted, not followed.
    VantroMgr_SetTriggerPost([&](QObject*, quint32, Qelpos, VantroMgr*) { ++posted; });
    {
        Window gone;
        ASSERT_TRUE(mgr->CreateTrigger(4, &gone, charts.GetQelpos()));
        mgr->TriggerUPDATE(charts);
        EXPECT_EQ(posted, 1);
    }
    mgr->TriggerUPDATE(charts);
    EXPECT_EQ(posted, 1);
    // A subscription needs a window and a nonzero position; otherwise it is refused.
    EXPECT_FALSE(mgr->CreateTrigger(4, nullptr, charts.GetQelpos()));
    EXPECT_FALSE(mgr->CreateTrigger(4, &w, 0));
}

TEST_F(VantroTriggers, SubscriptionsEndWithTheirStore)
{
    int posted = 0;
    VantroMgr_SetTriggerPost([&](QObject*, quint32, Qelpos, VantroMgr*) { ++posted; });
    Window w;
    std::unique_ptr<VantroMgr> second(VantroMgr::Factory(dir.filePath("b.x"), 1));
    DovraField item = second->GetRoot().DeclareItem("I");
    ASSERT_TRUE(second->CreateTrigger(4, &w, item.GetQelpos()));
    ASSERT_TRUE(mgr->CreateTrigger(4, &w, charts.GetQelpos()));
    // Another store's subscription on the same window does not hear this one.
    mgr->TriggerUPDATE(item);
    EXPECT_EQ(posted, 0);
    // Destroying a manager ends its own subscriptions while the window lives on. The one held by
    // mgr remains, so the next trigger counts exactly one.
    second.reset();
    mgr->TriggerUPDATE(charts);
    EXPECT_EQ(posted, 1);
}

TEST_F(VantroTriggers, TriggersFromAnotherThreadArriveOnTheWindowsThread)
{
    Window w;
    ASSERT_TRUE(mgr->CreateTrigger(4, &w, charts.GetQelpos()));
    const Qelpos p = props.GetQelpos();
    std::thread raiser([&] {
        for (int i = 0; i < 3; ++i)
            mgr->TriggerUPDATE(p);
    });
    // This thread runs no events before the join, so the three triggers wait in the queue of w. As
    // w was created here, this is also the thread they must arrive on.
    raiser.join();
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return w.got.size() == 3; }));
    for (const auto& r : w.got) {
        EXPECT_EQ(r.thread, QThread::currentThread());
        EXPECT_EQ(r.position, p);
    }
}

TEST_F(VantroTriggers, HookReceivesWhatWouldBePosted)
{
    struct Call { QObject* window; quint32 message; Qelpos position; VantroMgr* mgr; };
    std::vector<Call> calls;
    auto previous = VantroMgr_SetTriggerPost([&](QObject* window, quint32 m, Qelpos p, VantroMgr* s) {
        calls.push_back({window, m, p, s});
    });
    // The setter hands back the hook it replaces, empty here because TearDown clears it after each
    // test of this fixture.
    EXPECT_FALSE(previous);
    Window w;
    ASSERT_TRUE(mgr->CreateTrigger(4, &w, mgr->GetRoot().GetQelpos()));
    mgr->TriggerINSERT(props);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].window, &w);
    EXPECT_EQ(calls[0].message, 0x80A2u);
    EXPECT_EQ(calls[0].position, props.GetQelpos());
    EXPECT_EQ(calls[0].mgr, mgr.get());
    Flush();
    EXPECT_TRUE(w.got.empty());                                   // the hook replaced posting
}

// ---------------------------------------------------------------------------
namespace VantroMgrTriggerTest_detail {
// The callbacks are static, so the registered void* is their way back to the object. In returns
// false, the opposite of what PageIn answers with nothing registered, which shows that the
// callback's own answer is passed on.
struct Pager
{
    std::vector<std::pair<char, Qelpos>> calls;
    bool unloadSeen = false;
    static bool In(void* ctx, Qelpos p)
    {
        static_cast<Pager*>(ctx)->calls.push_back({'I', p});
        return false;
    }
    static bool Out(void* ctx, Qelpos p, bool unload)
    {
        auto* self = static_cast<Pager*>(ctx);
        self->calls.push_back({'O', p});
        self->unloadSeen = unload;
        return true;
    }
};
} // namespace VantroMgrTriggerTest_detail

TEST_F(VantroTriggers, PagingCallbacksAndScopedRegistration)
{
    using VantroMgrTriggerTest_detail::Pager;
    // Nothing registered: paging succeeds without doing anything.
    EXPECT_TRUE(mgr->PageIn(chart));
    EXPECT_TRUE(mgr->PageOut(chart, true));

    Pager pane, other;
    mgr->RegisterPaging(&pane, &Pager::In, &Pager::Out);
    EXPECT_EQ(mgr->GetPagingContext(), &pane);
    EXPECT_FALSE(mgr->PageIn(chart));
    EXPECT_TRUE(mgr->PageOut(props, true));
    EXPECT_TRUE(pane.unloadSeen);
    {
        // The scope replaces the registration while it lives and puts pane back when it ends. The
        // page-in of Props therefore lands in other, and the page-out after the block in pane
        // again.
        VantroMgr::PagingScope scope(*mgr, &other, &Pager::In, &Pager::Out);
        mgr->PageIn(props);
    }
    mgr->PageOut(chart, false);
    EXPECT_FALSE(pane.unloadSeen);
    const std::vector<std::pair<char, Qelpos>> wantPane{
        {'I', chart.GetQelpos()}, {'O', props.GetQelpos()}, {'O', chart.GetQelpos()}};
    EXPECT_EQ(pane.calls, wantPane);
    const std::vector<std::pair<char, Qelpos>> wantOther{{'I', props.GetQelpos()}};
    EXPECT_EQ(other.calls, wantOther);
}

TEST_F(VantroTriggers, PageFlagsSetThenClear)
{
    // The steps build on one another, so a row cannot be moved alone. The fourth starts from 3,
    // sets 4 to get 7, clears 2 and leaves 5; the last leaves 2, which is read back below with
    // both masks 0.
    struct Step { unsigned set, clear, want; };
    // The product store's sequences: new data set, page-in of a missing file,
    // page-out with unload, page-in, a change, page-out without unload.
    const Step steps[] = {
        {0, 0, 0}, {2, 0, 2}, {3, 4, 3}, {4, 2, 5}, {0, 5, 0}, {4, 2, 4}, {0, 6, 0}, {2, 4, 2}, {1, 0, 3}, {0, 5, 2},
    };
    for (const auto& s : steps)
        EXPECT_EQ(mgr->PageFlags(chart, s.set, s.clear), s.want) << s.set << "/" << s.clear;
    EXPECT_EQ(mgr->PageFlags(chart.GetQelpos(), 0, 0), 2u);
    EXPECT_EQ(mgr->PageFlags(props, 0, 0), 0u);                    // per node
    EXPECT_EQ(mgr->PageFlags(DovraField(), 1, 0), 0u);
    // Flags live in memory only: a reloaded tree starts with none.
    ASSERT_TRUE(mgr->Save());
    std::unique_ptr<VantroMgr> back(VantroMgr::Factory(mgr->GetFilename(), 0));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->PageFlags(back->GetRoot().SelectObject("Charts\\Chart1"), 0, 0), 0u);
}

// Which announced change a follower of an item must take up: the item, anything
// below it and anything above it; not a neighbour's, nor one below a neighbour.
TEST_F(VantroTriggers, AChangeConcernsTheItemItsDescendantsAndItsAncestors)
{
    const DovraField root = mgr->GetRoot();
    const DovraField scan = other.DeclareItem("Scan1");
    const DovraField loose("Loose");   // detached: in no store
    // Wider than the subscription rule, since a change to an ancestor counts too. A void changed
    // item concerns the follower, as nothing shows where it stood, whereas a detached one does
    // not; with no item followed, nothing is concerned.
    const struct {
        const char* name;
        DovraField changed;
        DovraField item;
        bool concerns;
    } rows[] = {
        {"the item itself", chart, chart, true},
        {"its child", props, chart, true},
        {"its grandchild, followed from the top", props, root, true},
        {"its parent", charts, chart, true},
        {"the store's root", root, props, true},
        {"a neighbour", other, charts, false},
        {"below a neighbour", scan, chart, false},
        {"a detached item", loose, chart, false},
        {"gone already (void)", DovraField(), chart, true},
        {"no item followed", chart, DovraField(), false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(VantroMgr_TriggerConcerns(r.changed, r.item), r.concerns) << r.name;
}
