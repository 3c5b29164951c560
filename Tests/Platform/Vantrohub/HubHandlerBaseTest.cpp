// Handlers of classes whose QelpeerTarget base is not their first base (windows derive
// from QWidget first): every form of call must reach the handler on the whole object.
// Run under the undefined-behaviour sanitizer, these also catch a call made through the
// QelpeerTarget instead of the handler's own class.
#include "HubTestSupport.h"
#include <QObject>
#include <cstdint>

namespace HubHandlerBaseTest_detail {

using HubTest::Call;
using HubTest::CallLog;

enum : unsigned { kPlain = 2846, kWithField = 2834 };

// Occupies the front of the object, as QWidget does in a window class.
struct FrontBase
{
    virtual ~FrontBase() = default;
    std::int64_t front[5] = {11, 12, 13, 14, 15};
};

// QObject first, a plain polymorphic base next, QelpeerTarget last.
class Window : public QObject, public FrontBase, public QelpeerTarget
{
    QELP_DECLARE_SNKMAP()
    QELP_DECLARE_MSGMAP()

public:
    Window(const char* name, CallLog& log) : QelpeerTarget(name, 0), m_log(log), m_self(this)
    {
        setObjectName(QString::fromLatin1(name));
    }
    ~Window() override { DetachTarget(); }

    int On_Plain(WPARAM w, LPARAM l)
    {
        m_log.Add(Call{QStringLiteral("Plain"), GetTargetID(), VantroThreadID(), w, l, describe()});
        return 1;
    }
    int On_WithField(DovraField* f, WPARAM w, LPARAM l)
    {
        m_log.Add(Call{QStringLiteral("WithField"), GetTargetID(), VantroThreadID(), w, l,
                       describe() + QLatin1Char('|') + (f ? f->r_data().c_wstr() : QStringLiteral("<none>"))});
        // Entered on the hub's thread: the same call again on the user-interface thread.
        if (!QelpeerContext(VantroUIThreadID()))
            return QelpeerContextSwap(nullptr, QELP_MSG_UITHREAD);
        return 1;
    }
    int On_Publish(QelpeerMsg* msg)
    {
        m_log.Add(Call{QStringLiteral("Publish"), GetTargetID(), VantroThreadID(), 0, 0,
                       describe() + QLatin1Char('|') + HubTest::ItemText(msg->r_datn(), "Path")});
        return 1;
    }

private:
    // What the handler sees of the whole object: its own address, both front bases.
    QString describe() const
    {
        const bool whole = this == m_self;
        return QStringLiteral("%1:%2:%3").arg(QLatin1String(whole ? "self" : "other"), objectName()).arg(front[0] + front[4]);
    }

    CallLog& m_log;
    const Window* m_self;
};

const Qelp_SNKMAP* Window::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(kPlain, &Window::On_Plain),
        Qelp_SNKMAP::On(kWithField, &Window::On_WithField),
    });
    return &map;
}

const Qelp_MSGMAP* Window::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(), {
        Qelp_MSGMAP::Request("Publish", &Window::On_Publish),
    });
    return &map;
}

// A class below it that adds nothing: the base's handlers still get the whole object.
class DerivedWindow : public Window
{
public:
    using Window::Window;
};

class HubHandlerBase : public HubTest::HubFixture
{
};

TEST_F(HubHandlerBase, TheQelpeerTargetBaseIsNotAtTheFrontOfTheObject)
{
    CallLog log;
    Window w("w", log);
    const auto* whole = reinterpret_cast<const char*>(&w);
    const auto* target = reinterpret_cast<const char*>(static_cast<QelpeerTarget*>(&w));
    EXPECT_NE(whole, target);   // else these tests would not test the base's position
}

TEST_F(HubHandlerBase, SinkCallsReachTheWholeObjectInBothHandlerForms)
{
    CallLog log;
    const unsigned sink = VantroSinkCreate("HandlerBase.Sink");
    Window w("w", log);
    DerivedWindow d("d", log);
    for (Window* t : {&w, static_cast<Window*>(&d)}) {
        ASSERT_EQ(t->RegisterWithTargetSink(sink, kPlain), 1);
        ASSERT_EQ(t->RegisterWithTargetSink(sink, kWithField), 1);
    }
    EXPECT_EQ(w.PostQelpeerSnc(sink, kPlain, 5, 6), 2);
    DovraField bar("LastBar", DovraData(QStringLiteral("bar")));
    EXPECT_EQ(w.PostQelpeerSnc(sink, kWithField, bar, 7, 8), 2);
    ASSERT_TRUE(log.WaitFor(4));
    ASSERT_TRUE(VantroTest::PumpUntil([] { return GetVantroCount(-1) == 0; }));
    const auto calls = log.Calls();
    ASSERT_EQ(calls.size(), 4u);
    // 11 + 15 read from the front base: the handler's object is the window itself.
    EXPECT_EQ(calls[0].what, "Plain");
    EXPECT_EQ(calls[0].text, "self:w:26");
    EXPECT_EQ(calls[1].text, "self:d:26");
    EXPECT_EQ(calls[0].wParam, WPARAM(5));
    EXPECT_EQ(calls[0].lParam, LPARAM(6));
    EXPECT_EQ(calls[2].what, "WithField");
    EXPECT_EQ(calls[2].text, "self:w:26|bar");
    EXPECT_EQ(calls[3].text, "self:d:26|bar");
    EXPECT_EQ(calls[3].wParam, WPARAM(7));
    EXPECT_EQ(calls[3].lParam, LPARAM(8));
}

TEST_F(HubHandlerBase, ASwappedSinkCallReachesTheWholeObjectAgain)
{
    CallLog log;
    QelpeerHub worker("HandlerBase.Worker");
    const unsigned hubThread = worker.SpawnHub();
    ASSERT_NE(hubThread, 0u);
    Window w("w", log);
    worker.RegisterTarget(&w);
    const unsigned sink = VantroSinkCreate("HandlerBase.Swap");
    w.RegisterWithTargetSink(sink, kWithField);
    DovraField edit("Edit", DovraData(QStringLiteral("red")));
    ASSERT_EQ(w.PostQelpeerSnc(sink, kWithField, edit, 1, 2), 1);
    ASSERT_TRUE(log.WaitFor(2));
    const auto calls = log.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].thread, hubThread);
    EXPECT_EQ(calls[1].thread, VantroUIThreadID());
    EXPECT_EQ(calls[0].text, "self:w:26|red");
    EXPECT_EQ(calls[1].text, "self:w:26|red");
}

TEST_F(HubHandlerBase, MessageHandlersReachTheWholeObject)
{
    CallLog log;
    QelpeerHub mfc("HandlerBase.MFC");
    Window w("w", log);
    DerivedWindow d("d", log);
    mfc.RegisterTarget(&w);
    mfc.RegisterTarget(&d);
    QelpeerMsg msg("HandlerBase.MFC", "HandlerBase.MFC", "Publish");
    msg.r_datn().DeclareItem("Path", DovraData(QStringLiteral("Root")));
    ASSERT_EQ(w.PostQelpeerMsg(msg), 1);
    ASSERT_TRUE(log.WaitFor(2));
    const auto calls = log.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "self:w:26|Root");
    EXPECT_EQ(calls[1].text, "self:d:26|Root");
}

} // namespace HubHandlerBaseTest_detail
