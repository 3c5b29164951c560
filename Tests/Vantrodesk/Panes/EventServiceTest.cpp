// The event-set service of the pane base: registrations by sink, publication
// of whole sets after a "$REFRESH" call, edits and deletes, closed sinks.
#include "PaneFixture.h"

#include "DovrauiDate.h"
#include "QelpeerMsg.h"
#include "TestSupport.h"

using namespace PaneTest;

namespace {

// One sink call as the markup saw it.
struct Seen {
    // Stays empty when the sink was called with a null field.
    QString name;
    // Tells the call that opens a publication from those that carry an event.
    bool refresh = false;
    int type = 0;
    double value = 0;
    QString description;
    QString webRef;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// A chart markup's side: a sink of its own and the requests it posts.
class Markup : public QelpeerTarget
{
    QELP_DECLARE_SNKMAP()
public:
    // The sink is created first, since registering the target needs its number. From then on calls
    // with the code SNK_WSEvents arrive in On_Events through the sink map.
    explicit Markup(const char* sinkName) : QelpeerTarget("Markup", 0)
    {
        sink = VantroSinkCreate(sinkName);
        RegisterWithTargetSink(sink, SNK_WSEvents);
    }
    // Detached here, while the object is still a whole Markup and its map can still be used.
    ~Markup() override { DetachTarget(); }

    // Copies everything out of the field at once, so the checks made after the publication do not
    // depend on a field that the sender owns.
    int On_Events(DovraField* field, WPARAM wParam, LPARAM lParam)
    {
        Seen s;
        s.name = field ? field->GetName() : QString();
        if (field) {
            s.refresh = field->r_Attr().Exists(QStringLiteral("$REFRESH"));
            s.type = field->r_data().c_type();
            s.value = field->r_data().c_double();
            // Both texts are optional: a missing attribute gives a field that tests false, and the
            // string stays empty.
            if (DovraField d = field->r_Attr().SelectItem(QStringLiteral("Description")))
                s.description = d.r_data().c_wstr();
            if (DovraField w = field->r_Attr().SelectItem(QStringLiteral("WebRef")))
                s.webRef = w.r_data().c_wstr();
        }
        s.wParam = wParam;
        s.lParam = lParam;
        seen.append(s);
        return 1;
    }

    // A request from this process's hub "MFC" for the given set.
    QelpeerMsg Request(const char* name, const QString& path, unsigned sinkId = 0) const
    {
        QelpeerMsg msg("MFC", "MFC", name);
        AssignOwnership(msg);
        // A sinkId of 0 stands for the markup's own sink; another number lets a test name a sink
        // that is not its own.
        msg.r_datn().DeclareItem(QStringLiteral("SinkID"), DovraData(sinkId ? sinkId : sink));
        msg.r_datn().DeclareItem(QStringLiteral("EventsPath"), DovraData(path));
        // The code the service is to call the sink with; it comes back as sinkCode in the
        // registration.
        msg.r_datn().DeclareItem(QStringLiteral("QelpsysID"), DovraData(SNK_WSEvents));
        return msg;
    }

    unsigned sink = 0;
    QList<Seen> seen;
};

// The base class's map is passed in as the parent, so its entries still apply. The map is static
// because callers keep only a pointer to it.
const Qelp_SNKMAP* Markup::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_WSEvents, &Markup::On_Events),
    });
    return &map;
}

bool Drained()
{
    return PaneTest::Settled();
}

} // namespace

// One pane over a store "S" whose folder "Markups" holds the set "Elections" with three events and
// the empty set "Quiet", plus two markups on the same hub, so that a test can tell who is called.
class EventService : public PaneFixture
{
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        const QString path = MakeStore(QStringLiteral("Events.fake"), QStringLiteral("S"));
        {
            // The block ends this manager before the pane opens the same file.
            std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeOpen));
            ASSERT_TRUE(mgr);
            // Marked as a folder, not as an event set; a later test registers for it to show the
            // difference.
            DovraField markups = mgr->GetRoot().r_Desc().PushBack(QStringLiteral("Markups"));
            markups.r_Attr().DeclareItem(QStringLiteral("$Folder"));
            DovraField set = markups.r_Desc().PushBack(QStringLiteral("Elections"));
            set.r_Attr().DeclareItem(QStringLiteral("$EventSet"));
            set.r_Attr().DeclareItem(QStringLiteral("Description"), DovraData(QStringLiteral("Polls")));
            set.r_Attr().DeclareItem(QStringLiteral("WebRef"), DovraData(QStringLiteral("http://127.0.0.1/e")));
            // The three events have an integer, a double and a text as value, one case each for
            // the stamping of values that are not doubles.
            set.r_Desc().PushBack(QStringLiteral("E1"), DovraData(5));
            set.r_Desc().PushBack(QStringLiteral("E2"), DovraData(45000.5));
            set.r_Desc().PushBack(QStringLiteral("E3"), DovraData(QStringLiteral("text")));
            DovraField empty = markups.r_Desc().PushBack(QStringLiteral("Quiet"));
            empty.r_Attr().DeclareItem(QStringLiteral("$EventSet"));
            ASSERT_TRUE(mgr->Save());
        }
        AddEntry(kStore, path);
        // The pane is made from the workspace entry, so the entry has to be added first.
        panes->RefreshWorkspace();
        // value(0) gives null when no pane came up, which the next line catches.
        pane = PanesOf(kStore).value(0);
        ASSERT_TRUE(pane && pane->GetVantroMgr());
        a = std::make_unique<Markup>("MarkupA");
        b = std::make_unique<Markup>("MarkupB");
        hub->RegisterTarget(a.get());
        hub->RegisterTarget(b.get());
    }
    // The markups detach from the hub, so they go before the base fixture takes its parts down.
    void TearDown() override
    {
        a.reset();
        b.reset();
        PaneFixture::TearDown();
    }
    // Every request is posted through the first markup, even one built by the second: the SinkID
    // inside the message decides who is registered. The fatal checks leave only this method, not
    // the calling test.
    void Post(const QelpeerMsg& msg)
    {
        ASSERT_EQ(a->PostQelpeerMsg(msg), 1);
        ASSERT_TRUE(Drained());
    }
    // The opening call is listed as "$REFRESH" whatever its field is named, which lets a whole
    // publication be compared as one list.
    QStringList Names(const Markup& m) const
    {
        QStringList out;
        for (const Seen& s : m.seen)
            out.append(s.refresh ? QStringLiteral("$REFRESH") : s.name);
        return out;
    }

    // Borrowed from the panes under test, not owned here.
    CWSExplorerView* pane = nullptr;
    std::unique_ptr<Markup> a, b;
};

TEST_F(EventService, APathNotInTheStoreGetsNoRegistrationAndNoReply)
{
    Post(a->Request("WSEventsReg", QStringLiteral("S\\Markups\\Nothing")));
    EXPECT_TRUE(pane->Registrations().isEmpty());
    EXPECT_TRUE(a->seen.isEmpty());
    EXPECT_EQ(capture->Count(), 0u);
}

TEST_F(EventService, ARegistrationGetsRefreshThenEveryEventWithTheSetsTexts)
{
    QelpeerMsg msg = a->Request("WSEventsReg", QStringLiteral("S\\Markups\\Elections"));
    // These two values are handed back with every call to the sink, the "$REFRESH" included, as
    // the loop below checks.
    msg.r_datn().DeclareItem(QStringLiteral("wParam"), DovraData(7u));
    msg.r_datn().DeclareItem(QStringLiteral("lParam"), DovraData(-3));
    msg.r_datn().DeclareItem(QStringLiteral("WildcardEvents"), DovraData(QStringLiteral("E*")));
    // The times before and after the post bracket the stamp. The values count days, so the 1e-6
    // allowed below is about 0.09 seconds.
    const double before = COleDateTime::GetCurrentTime();
    Post(msg);
    const double after = COleDateTime::GetCurrentTime();
    ASSERT_EQ(Names(*a), (QStringList{QStringLiteral("$REFRESH"), QStringLiteral("E1"), QStringLiteral("E2"),
                                      QStringLiteral("E3")}));
    for (const Seen& s : a->seen) {
        EXPECT_EQ(s.wParam, 7u);
        EXPECT_EQ(s.lParam, -3);
    }
    // Values that are not doubles are stamped with the time of publication; doubles stay.
    EXPECT_EQ(a->seen[1].type, int(DovraType_Double));
    EXPECT_GE(a->seen[1].value, before - 1e-6);
    EXPECT_LE(a->seen[1].value, after + 1e-6);
    // E2 was stored as a double and comes through unchanged, while E1 (5) and E3 ("text") are
    // replaced by the time.
    EXPECT_EQ(a->seen[2].value, 45000.5);
    EXPECT_EQ(a->seen[3].type, int(DovraType_Double));
    // The events have no texts of their own; these are the set's, repeated with each event.
    EXPECT_EQ(a->seen[1].description, QStringLiteral("Polls"));
    EXPECT_EQ(a->seen[3].webRef, QStringLiteral("http://127.0.0.1/e"));
    ASSERT_EQ(pane->Registrations().size(), 1);
    const WSExplorerSrvCntRegs& reg = pane->Registrations()[0];
    EXPECT_EQ(reg.SinkID, a->sink);
    EXPECT_EQ(reg.sinkCode, SNK_WSEvents);
    EXPECT_EQ(reg.wildcard, QStringLiteral("E*"));
    EXPECT_TRUE(reg.lastPublication.isValid());
    // The store itself took the stamps.
    EXPECT_EQ(pane->GetVantroMgr()->GetRoot().SelectObject(QStringLiteral("S\\Markups\\Elections\\E1")).r_data().c_type(),
              int(DovraType_Double));
}

TEST_F(EventService, ASecondRegistrationOfOneSinkReplacesTheFirst)
{
    Post(a->Request("WSEventsReg", QStringLiteral("S\\Markups\\Elections")));
    // Drops the first publication, so that the list below holds only what the second registration
    // brought.
    a->seen.clear();
    Post(a->Request("WSEventsReg", QStringLiteral("S\\Markups\\Quiet")));
    ASSERT_EQ(pane->Registrations().size(), 1);
    EXPECT_EQ(pane->Registrations()[0].path, QStringLiteral("S\\Markups\\Quiet"));
    // The request has no wParam entry, which leaves 0.
    EXPECT_EQ(pane->Registrations()[0].wParam, 0u);
    // An empty set: exactly one call, the "$REFRESH".
    EXPECT_EQ(Names(*a), QStringList{QStringLiteral("$REFRESH")});
}

TEST_F(EventService, AnItemThatIsNoEventSetSendsNothing)
{
    Post(a->Request("WSEventsReg", QStringLiteral("S\\Markups")));
    // The path exists, so the registration is kept, unlike one for a missing path; only the
    // publication is left out because the item has no "$EventSet".
    EXPECT_EQ(pane->Registrations().size(), 1);
    EXPECT_TRUE(a->seen.isEmpty());
}

TEST_F(EventService, ADeleteRemovesTheEventAndRepublishesToEverySink)
{
    Post(a->Request("WSEventsReg", QStringLiteral("S\\Markups\\Elections")));
    // The second sink listens to another set, to show how far a republication reaches.
    Post(b->Request("WSEventsReg", QStringLiteral("S\\Markups\\Quiet")));
    a->seen.clear();
    b->seen.clear();
    QelpeerMsg del = a->Request("WSEventsDelete", QStringLiteral("S\\Markups\\Elections"));
    del.r_datn().DeclareItem(QStringLiteral("EventId"), DovraData(QStringLiteral("E2")));
    Post(del);
    EXPECT_EQ(Names(*a), (QStringList{QStringLiteral("$REFRESH"), QStringLiteral("E1"), QStringLiteral("E3")}));
    // "Quiet" was not touched, yet its sink is called again: a delete publishes every
    // registration, not just those of the changed set.
    EXPECT_EQ(Names(*b), QStringList{QStringLiteral("$REFRESH")});
    EXPECT_FALSE(pane->GetVantroMgr()->GetRoot().SelectObject(QStringLiteral("S\\Markups\\Elections\\E2")));
    EXPECT_TRUE(pane->IsStoreModified());
}

TEST_F(EventService, AClosedSinkIsDroppedAtTheNextPublication)
{
    Post(a->Request("WSEventsReg", QStringLiteral("S\\Markups\\Elections")));
    Post(b->Request("WSEventsReg", QStringLiteral("S\\Markups\\Elections")));
    ASSERT_EQ(pane->Registrations().size(), 2);
    // Only the sink is closed; the markup object lives on and the pane is not told. The
    // registration goes when the next publication finds the sink closed.
    VantroSinkClose(b->sink);
    pane->PublishEvents();
    ASSERT_TRUE(Drained());
    ASSERT_EQ(pane->Registrations().size(), 1);
    EXPECT_EQ(pane->Registrations()[0].SinkID, a->sink);
}

TEST_F(EventService, ASinkOfNoOneInThisProcessGetsNoRegistration)
{
    // The path is a good one, so the sink number alone is the reason for the refusal.
    Post(a->Request("WSEventsReg", QStringLiteral("S\\Markups\\Elections"), 0xFFFFFF0u));
    EXPECT_TRUE(pane->Registrations().isEmpty());
    EXPECT_TRUE(a->seen.isEmpty());
}

TEST_F(EventService, AnEditRunsTheEditorAndRepublishesWhateverItReturns)
{
    Post(a->Request("WSEventsReg", QStringLiteral("S\\Markups\\Elections")));
    a->seen.clear();
    int runs = 0;
    WSEventSeriesDialog previous = WSPane_SetEventSeriesDialog([&runs](const DovraField& parent, const DovraField& set, QWidget*) {
        ++runs;
        EXPECT_EQ(parent.GetName(), QStringLiteral("Markups"));
        // The editor works directly on the set in the store, so E4 is there even though the answer
        // is Cancel, and the republication shows it.
        set.r_Desc().PushBack(QStringLiteral("E4"), DovraData(46000.0));
        return IDCANCEL;
    });
    Post(a->Request("WSEventsEdit", QStringLiteral("S\\Markups\\Elections")));
    // Put back before the checks. A fatal failure inside Post returns only from Post, so this line
    // is still reached.
    WSPane_SetEventSeriesDialog(previous);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Names(*a), (QStringList{QStringLiteral("$REFRESH"), QStringLiteral("E1"), QStringLiteral("E2"),
                                      QStringLiteral("E3"), QStringLiteral("E4")}));
}
