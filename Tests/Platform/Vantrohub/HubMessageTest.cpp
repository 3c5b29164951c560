// Named messages: routing by name through the maps, replies, hubs on threads.
#include "HubTestSupport.h"
#include <QElapsedTimer>
#include <QThread>
#include <thread>
#include <atomic>

namespace HubMessageTest_detail {

using HubTest::Call;
using HubTest::CallLog;
using HubTest::ItemText;

// A server hub: "Ping" is reflected, or refused with an error reply when its
// payload has an item "Fail"; "Query" is answered with three "QueryRow" responses.
class ServerHub : public QelpeerHub
{
    QELP_DECLARE_MSGMAP()
public:
    ServerHub(const char* name, CallLog& log) : QelpeerHub(name), m_log(log) {}
    ~ServerHub() override { DetachTarget(); }

    int On_Ping(QelpeerMsg* msg)
    {
        m_log.Add(Call{"Server.Ping", GetTargetID(), VantroThreadID(), 0, 0, ItemText(msg->r_datn(), "Value")});
        if (msg->r_datn().Exists("Fail")) {
            Qelpevent ev = Qelpevent::MakeEvent(1).Module_("ServerHub::On_Ping").Message(QStringLiteral("Ping refused"));
            ev.Advice(QStringLiteral("Ping request abandoned"));
            return PostQelpeerMsg(msg->ExceptionFactory(ev));
        }
        return ReflectQelpeerMsg(*msg);
    }
    // "Batch": row 0 alone, rows 1 to 40 as one batch (with a message to no
    // hub among them, which is not taken), then row 41 alone.
    int On_Batch(QelpeerMsg* msg)
    {
        auto row = [msg](int i) {
            QelpeerMsg r = msg->ResponseFactory("QueryRow");
            r.r_datn().DeclareItem("RSet", DovraData(i));
            return r;
        };
        PostQelpeerMsg(row(0));
        std::vector<QelpeerMsg> block;
        for (int i = 1; i <= 40; ++i) {
            block.push_back(row(i));
            if (i == 20)
                block.emplace_back("Server", "Nowhere", "Lost");
        }
        batchTaken = PostQelpeerMsgs(std::move(block));
        batchLeft = int(block.size());
        PostQelpeerMsg(row(41));
        return 1;
    }
    std::atomic<int> batchTaken{-1};
    std::atomic<int> batchLeft{-1};
    int On_Query(QelpeerMsg* msg)
    {
        for (int i = 0; i < 3; ++i) {
            QelpeerMsg row = msg->ResponseFactory("QueryRow");
            row.r_datn().DeclareItem("RSet", DovraData(i));
            PostQelpeerMsg(std::move(row));
        }
        return 1;
    }

private:
    CallLog& m_log;
};

const Qelp_MSGMAP* ServerHub::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(QelpeerHub::QelpeerMsgMap(), {
        Qelp_MSGMAP::Request("Ping", &ServerHub::On_Ping),
        Qelp_MSGMAP::Request("Query", &ServerHub::On_Query),
        Qelp_MSGMAP::Request("Batch", &ServerHub::On_Batch),
    });
    return &map;
}

// A client with every reply entry for "Ping"; `take` is what its reply
// handlers return (0 hands the reply on).
class Client : public QelpeerTarget
{
    QELP_DECLARE_MSGMAP()
public:
    Client(CallLog& log, int take = 1) : QelpeerTarget(nullptr, 0), m_log(log), m_take(take) {}
    ~Client() override { DetachTarget(); }

    QelpeerMsg Ping(const Qelpaddr& from, const Qelpaddr& to, int value, bool fail)
    {
        QelpeerMsg msg(from, to, "Ping");
        AssignOwnership(msg);
        msg.r_datn().DeclareItem("Value", DovraData(value));
        if (fail)
            msg.r_datn().DeclareItem("Fail", DovraData(1));
        return msg;
    }
    int On_PingReflect(QelpeerMsg* msg) { return record("Client.Reflect", msg, ItemText(msg->r_datn(), "Value")); }
    int On_PingCatch(QelpeerMsg* msg)
    {
        const QelpeerMsg* request = (*msg)[1];
        const QString text = msg->ExtractQelpevent().GetMessage() + "|" + (request ? request->GetName() + "=" + ItemText(request->r_datn(), "Value") : QString());
        return record("Client.Catch", msg, text);
    }
    int On_Exception(QelpeerMsg* msg) { return record("Client.Exception", msg, msg->ExtractQelpevent().GetMessage()); }
    int On_Row(QelpeerMsg* msg) { return record("Client.Row", msg, ItemText(msg->r_datn(), "RSet")); }

protected:
    int record(const char* what, QelpeerMsg*, const QString& text)
    {
        m_log.Add(Call{what, GetTargetID(), VantroThreadID(), 0, 0, text});
        return m_take;
    }
    CallLog& m_log;
    int m_take;
};

const Qelp_MSGMAP* Client::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(), {
        Qelp_MSGMAP::Exception(&Client::On_Exception),
        Qelp_MSGMAP::Catch("Ping", &Client::On_PingCatch),
        Qelp_MSGMAP::Reflect("Ping", &Client::On_PingReflect),
        Qelp_MSGMAP::Request("QueryRow", &Client::On_Row),
    });
    return &map;
}

// A client whose row handler waits until `open`: a reader that lags.
class HeldClient : public Client
{
    QELP_DECLARE_MSGMAP()

public:
    using Client::Client;
    int On_HeldRow(QelpeerMsg* msg)
    {
        while (!open.load())
            QThread::msleep(1);
        return On_Row(msg);
    }
    std::atomic<bool> open{false};
};

const Qelp_MSGMAP* HeldClient::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(Client::QelpeerMsgMap(), {
        Qelp_MSGMAP::Request("QueryRow", &HeldClient::On_HeldRow),
    });
    return &map;
}

// Knows only the framework's exception entry: it takes every error reply there.
class PlainClient : public Client
{
    QELP_DECLARE_MSGMAP()
public:
    using Client::Client;
};

const Qelp_MSGMAP* PlainClient::QelpeerMsgMap()
{
    // Chains to QelpeerTarget's map, not Client's: no Catch entry.
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(), {
        Qelp_MSGMAP::Exception(&Client::On_Exception),
    });
    return &map;
}

// A pane under the user-interface hub: requests "Publish" (every pane gets
// them) and "Scan" (serves only its own).
class Pane : public QelpeerTarget
{
    QELP_DECLARE_MSGMAP()
public:
    Pane(const char* name, CallLog& log) : QelpeerTarget(name, 0), m_log(log) {}
    ~Pane() override { DetachTarget(); }
    int On_Publish(QelpeerMsg* msg)
    {
        m_log.Add(Call{"Publish:" + GetTargetName(), GetTargetID(), VantroThreadID(), 0, 0, ItemText(msg->r_datn(), "Path")});
        return 1;
    }
    int On_Scan(QelpeerMsg* msg)
    {
        if (!HasOwnership(*msg))
            return 0;
        m_log.Add(Call{"Scan:" + GetTargetName(), GetTargetID(), VantroThreadID(), 0, 0, {}});
        return 1;
    }

private:
    CallLog& m_log;
};

const Qelp_MSGMAP* Pane::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(), {
        Qelp_MSGMAP::Request("Publish", &Pane::On_Publish),
        Qelp_MSGMAP::Request("Scan", &Pane::On_Scan),
    });
    return &map;
}

// Derived map that overrides one entry of its base and inherits the other.
class SpecialPane : public Pane
{
    QELP_DECLARE_MSGMAP()
public:
    using Pane::Pane;
    int On_PublishSpecial(QelpeerMsg*) { return 7; }
};

const Qelp_MSGMAP* SpecialPane::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(Pane::QelpeerMsgMap(), {
        Qelp_MSGMAP::Request("Publish", &SpecialPane::On_PublishSpecial),
    });
    return &map;
}

// Its "Publish" handler raises an error event.
class Thrower : public Pane
{
    QELP_DECLARE_MSGMAP()
public:
    using Pane::Pane;
    int On_Boom(QelpeerMsg*)
    {
        Qelpevent::MakeEvent(1).Module_("Thrower::On_Boom").Message(QStringLiteral("bad publish")).Throw(true);
    }
};

const Qelp_MSGMAP* Thrower::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(Pane::QelpeerMsgMap(), {
        Qelp_MSGMAP::Request("Publish", &Thrower::On_Boom),
    });
    return &map;
}

class HubMessages : public HubTest::HubFixture
{
};


TEST_F(HubMessages, MapLookupPrefersTheDerivedClassAndChainsToTheBase)
{
    const Qelp_MSGMAP* map = SpecialPane::QelpeerMsgMap();
    const auto* publish = map->Find("Publish", QelpCategory::Request);
    const auto* scan = map->Find("Scan", QelpCategory::Request);
    ASSERT_NE(publish, nullptr);
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(publish->handler, static_cast<QelpMsgHandler>(&SpecialPane::On_PublishSpecial));
    EXPECT_EQ(scan->handler, static_cast<QelpMsgHandler>(&Pane::On_Scan));
    // Kind and name must both match.
    EXPECT_EQ(map->Find("Publish", QelpCategory::Reflect), nullptr);
    EXPECT_EQ(map->Find("publish", QelpCategory::Request), nullptr);
    EXPECT_EQ(QelpeerTarget::QelpeerMsgMap()->Find("Publish", QelpCategory::Request), nullptr);
    // The exception entry is registered under the framework's name.
    const auto* ex = Client::QelpeerMsgMap()->Find("VantroException", QelpCategory::Exception);
    ASSERT_NE(ex, nullptr);
    EXPECT_EQ(ex->handler, static_cast<QelpMsgHandler>(&Client::On_Exception));
}

TEST_F(HubMessages, RoundTripBetweenTwoHubThreadsWithSuccessAndErrorReplies)
{
    CallLog log;
    ServerHub server("Server", log);
    QelpeerHub clientHub("Client");
    const unsigned serverThread = server.SpawnHub();
    const unsigned clientThread = clientHub.SpawnHub();
    ASSERT_NE(serverThread, 0u);
    ASSERT_NE(clientThread, 0u);
    ASSERT_NE(serverThread, clientThread);
    EXPECT_EQ(server.GetHubID(), serverThread);

    Client client(log);
    ASSERT_EQ(clientHub.RegisterTarget(&client, QELP_REGID), 1);
    EXPECT_EQ(client.GetQelpaddrHub(), Qelpaddr("Client"));

    ASSERT_EQ(client.PostQelpeerMsg(client.Ping(client.GetQelpaddrHub(), "Server", 42, false)), 1);
    ASSERT_TRUE(log.WaitFor(2));
    ASSERT_EQ(client.PostQelpeerMsg(client.Ping(client.GetQelpaddrHub(), "Server", 43, true)), 1);
    ASSERT_TRUE(log.WaitFor(4));

    const auto calls = log.Calls();
    ASSERT_EQ(calls.size(), 4u);
    // Request on the server's thread, success reply on the client's hub thread.
    EXPECT_EQ(calls[0].what, "Server.Ping");
    EXPECT_EQ(calls[0].thread, serverThread);
    EXPECT_EQ(calls[0].text, "42");
    EXPECT_EQ(calls[1].what, "Client.Reflect");
    EXPECT_EQ(calls[1].thread, clientThread);
    EXPECT_EQ(calls[1].text, "42");
    // The error reply reaches the Catch entry, with the event and the failed request.
    EXPECT_EQ(calls[2].what, "Server.Ping");
    EXPECT_EQ(calls[2].text, "43");
    EXPECT_EQ(calls[3].what, "Client.Catch");
    EXPECT_EQ(calls[3].thread, clientThread);
    EXPECT_EQ(calls[3].text, "Ping refused|Ping=43");
    EXPECT_EQ(log.Count("Client.Exception"), 0u);
}

TEST_F(HubMessages, ErrorReplyFallsBackToTheExceptionEntryAndCarriesTheEvent)
{
    CallLog log;
    ServerHub server("Server", log);
    QelpeerHub clientHub("Client");
    PlainClient client(log);
    clientHub.RegisterTarget(&client);
    client.PostQelpeerMsg(client.Ping("Client", "Server", 5, true));
    ASSERT_TRUE(log.WaitFor(2));
    const auto calls = log.Calls();
    EXPECT_EQ(calls[1].what, "Client.Exception");
    EXPECT_EQ(calls[1].text, "Ping refused");
    // No hub thread was spawned: traffic ran on the user-interface thread.
    EXPECT_EQ(calls[0].thread, VantroUIThreadID());
    EXPECT_EQ(calls[1].thread, VantroUIThreadID());
}

TEST_F(HubMessages, ExceptionFactoryCopiesTheRequestAndSwapsAddresses)
{
    QelpeerMsg request("MFC", "ODBC", "SQLDriverConnect");
    request.SetOwnerID(77);
    request.r_datn().DeclareItem("ConnectionString", DovraData(QStringLiteral("DSN=x")));
    Qelpevent ev = Qelpevent::MakeEvent(1).Module_("Hub::On").Message(QStringLiteral("boom"));
    QelpeerMsg reply = request.ExceptionFactory(ev);
    EXPECT_EQ(reply.GetName(), "VantroException");
    EXPECT_TRUE(reply.IsException());
    EXPECT_TRUE(reply.IsReply());
    EXPECT_EQ(reply.GetFrom(), Qelpaddr("ODBC"));
    EXPECT_EQ(reply.GetTo(), Qelpaddr("MFC"));
    EXPECT_EQ(reply.GetOwnerID(), 77u);
    EXPECT_EQ(reply.GetPartCount(), 2);
    ASSERT_NE(reply[1], nullptr);
    EXPECT_EQ(reply[2], nullptr);
    EXPECT_EQ(reply[0], &reply);
    // Part 1 is a copy: changing the original afterwards does not reach it.
    request.r_datn().SelectItem("ConnectionString").r_data() = QStringLiteral("changed");
    EXPECT_EQ(ItemText(reply[1]->r_datn(), "ConnectionString"), "DSN=x");
    EXPECT_EQ(reply.ExtractQelpevent().GetMessage(), "boom");
    EXPECT_EQ(reply.ExtractQelpevent().GetModule(), "Hub::On");

    QelpeerMsg reflected = request.ReflectFactory();
    EXPECT_TRUE(reflected.IsReflected());
    EXPECT_EQ(reflected.GetName(), "SQLDriverConnect");
    EXPECT_EQ(reflected.GetTo(), Qelpaddr("MFC"));
    EXPECT_FALSE(reflected.HasQelpevent());
    EXPECT_EQ(reflected.ExtractQelpevent().GetMessage(), "Unknown error");
    EXPECT_EQ(reflected.ExtractQelpevent().GetModule(), "QelpeerMsg::ExtractQelpevent");

    QelpeerMsg copy(reply);
    EXPECT_EQ(ItemText(copy[1]->r_datn(), "ConnectionString"), "DSN=x");
    EXPECT_TRUE(copy.Print().contains("VantroException"));
    EXPECT_TRUE(copy.Print().contains("boom"));
}

TEST_F(HubMessages, ResponsesGoToTheOwnerInOrder)
{
    CallLog log;
    ServerHub server("Server", log);
    server.SpawnHub();
    QelpeerHub clientHub("Client");
    Client owner(log), other(log);
    clientHub.RegisterTarget(&owner);
    clientHub.RegisterTarget(&other);
    QelpeerMsg query("Client", "Server", "Query");
    owner.AssignOwnership(query);
    ASSERT_EQ(owner.PostQelpeerMsg(query), 1);
    ASSERT_TRUE(log.WaitFor(3));
    ASSERT_TRUE(HubTest::Drained());
    const auto calls = log.Calls();
    ASSERT_EQ(calls.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].what, "Client.Row");
        EXPECT_EQ(calls[i].target, owner.GetTargetID());
        EXPECT_EQ(calls[i].text, QString::number(i));
    }
}

TEST_F(HubMessages, ABatchOfResponsesArrivesInOrderBetweenSinglePosts)
{
    CallLog log;
    ServerHub server("Server", log);
    server.SpawnHub();
    QelpeerHub clientHub("Client");
    clientHub.SpawnHub();
    Client owner(log);
    clientHub.RegisterTarget(&owner);
    QelpeerMsg batch("Client", "Server", "Batch");
    owner.AssignOwnership(batch);
    ASSERT_EQ(owner.PostQelpeerMsg(batch), 1);
    ASSERT_TRUE(log.WaitFor(42));
    ASSERT_TRUE(HubTest::Drained());
    EXPECT_EQ(server.batchTaken.load(), 40);
    EXPECT_EQ(server.batchLeft.load(), 0);
    const auto calls = log.Calls();
    ASSERT_EQ(calls.size(), 42u);
    for (int i = 0; i < 42; ++i) {
        EXPECT_EQ(calls[i].what, "Client.Row");
        EXPECT_EQ(calls[i].target, owner.GetTargetID());
        EXPECT_EQ(calls[i].text, QString::number(i));
    }
}

// A producer waiting for the queue to shrink is woken once it has, without
// polling: the wait returns long before its time limit.
TEST_F(HubMessages, ACountWaiterWakesWhenTheQueueFallsToItsLimit)
{
    CallLog log;
    ServerHub server("Server", log);
    server.SpawnHub();
    QelpeerHub clientHub("Client");
    clientHub.SpawnHub();
    HeldClient owner(log);   // holds the client hub's thread in the first row
    clientHub.RegisterTarget(&owner);
    const int before = GetVantroCount(-1);
    QelpeerMsg batch("Client", "Server", "Batch");
    owner.AssignOwnership(batch);
    ASSERT_EQ(owner.PostQelpeerMsg(batch), 1);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return server.batchTaken.load() == 40; }));
    EXPECT_FALSE(WaitVantroCountAtMost(before, 0, 100));   // 42 rows wait behind the held call
    std::thread opener([&] {
        QThread::msleep(100);
        owner.open = true;
    });
    QElapsedTimer timer;
    timer.start();
    const bool reached = WaitVantroCountAtMost(before, 0, 60000);
    const qint64 took = timer.elapsed();
    opener.join();
    EXPECT_TRUE(reached);
    EXPECT_LT(took, 30000);
    EXPECT_LE(GetVantroCount(-1), before);
    EXPECT_EQ(log.Count("Client.Row"), 42u);
}

TEST_F(HubMessages, ReplyNotTakenByItsOwnerIsHandedOn)
{
    CallLog log;
    ServerHub server("Server", log);
    QelpeerHub clientHub("Client");
    Client declining(log, 0), taking(log, 1), late(log, 1);
    clientHub.RegisterTarget(&declining);
    clientHub.RegisterTarget(&taking);
    clientHub.RegisterTarget(&late);
    declining.PostQelpeerMsg(declining.Ping("Client", "Server", 9, true));
    ASSERT_TRUE(log.WaitFor(3));
    ASSERT_TRUE(HubTest::Drained());
    const auto calls = log.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].target, declining.GetTargetID());
    EXPECT_EQ(calls[2].target, taking.GetTargetID());   // and not `late`
}

TEST_F(HubMessages, ReplyWhoseOwnerIsGoneIsOfferedToTheHubTree)
{
    CallLog log;
    ServerHub server("Server", log);
    server.SpawnHub();
    QelpeerHub clientHub("Client");
    Client survivor(log);
    clientHub.RegisterTarget(&survivor);
    {
        Client gone(log);
        clientHub.RegisterTarget(&gone);
        gone.PostQelpeerMsg(gone.Ping("Client", "Server", 1, false));
        // The client hub delivers on this thread only while it pumps: waiting without
        // pumping keeps the reply queued until `gone` has left the tree.
        ASSERT_TRUE(VantroTest::WaitUntil([&] { return log.Count("Server.Ping") == 1; }));
    }
    ASSERT_TRUE(log.WaitFor(2));
    EXPECT_EQ(log.Calls()[1].target, survivor.GetTargetID());
}

TEST_F(HubMessages, RequestsReachEveryTargetWithAnEntryInRegistrationOrder)
{
    CallLog log;
    QelpeerHub mfc("MFC");
    Pane a("A", log), b("B", log), nested("A.1", log);
    QelpeerTarget noMap(nullptr, 0);
    mfc.RegisterTarget(&a);
    mfc.RegisterTarget(&noMap);
    mfc.RegisterTarget(&b);
    a.RegisterTarget(&nested);
    b.RegisterTarget(&nested);   // twice in the tree: still called once

    QelpeerMsg msg("MFC", "MFC", "Publish");
    msg.r_datn().DeclareItem("Path", DovraData(QStringLiteral("Root\\Set")));
    ASSERT_EQ(a.PostQelpeerMsg(msg), 1);
    ASSERT_TRUE(log.WaitFor(3));
    ASSERT_TRUE(HubTest::Drained());
    const auto calls = log.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].what, "Publish:A");
    EXPECT_EQ(calls[1].what, "Publish:A.1");
    EXPECT_EQ(calls[2].what, "Publish:B");
    for (const Call& c : calls) {
        EXPECT_EQ(c.text, "Root\\Set");
        EXPECT_EQ(c.thread, VantroUIThreadID());
    }
}

TEST_F(HubMessages, OwnedRequestsAreServedOnlyByTheirOwner)
{
    CallLog log;
    QelpeerHub mfc("MFC");
    Pane a("A", log), b("B", log);
    mfc.RegisterTarget(&a);
    mfc.RegisterTarget(&b);
    QelpeerMsg scan("MFC", "MFC", "Scan");
    b.AssignOwnership(scan);
    EXPECT_TRUE(b.HasOwnership(scan));
    EXPECT_FALSE(a.HasOwnership(scan));
    b.PostQelpeerMsg(scan);
    ASSERT_TRUE(log.WaitFor(1));
    ASSERT_TRUE(HubTest::Drained());
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Calls()[0].what, "Scan:B");
}

TEST_F(HubMessages, SendersReachTheirOwnHubOfAName)
{
    // Two SQL store panes, each with its own hub "ODBC".
    CallLog log;
    ServerHub odbc1("ODBC", log), odbc2("ODBC", log);
    QelpeerHub mfc("MFC");
    Client pane1(log), pane2(log);
    mfc.RegisterTarget(&pane1);
    mfc.RegisterTarget(&pane2);
    odbc1.RegisterTarget(&pane1);
    odbc2.RegisterTarget(&pane2);
    pane2.PostQelpeerMsg(pane2.Ping(pane2.GetQelpaddrHub(), g_oQelpaddrODBCserver, 2, false));
    ASSERT_TRUE(log.WaitFor(2));
    pane1.PostQelpeerMsg(pane1.Ping(pane1.GetQelpaddrHub(), g_oQelpaddrODBCserver, 1, false));
    ASSERT_TRUE(log.WaitFor(4));
    const auto calls = log.Calls();
    EXPECT_EQ(calls[0].target, odbc2.GetTargetID());
    EXPECT_EQ(calls[1].target, pane2.GetTargetID());
    EXPECT_EQ(calls[2].target, odbc1.GetTargetID());
    EXPECT_EQ(calls[3].target, pane1.GetTargetID());
    // The pane's home is its first hub.
    EXPECT_EQ(pane1.GetQelpaddrHub(), Qelpaddr("MFC"));
}

TEST_F(HubMessages, PostingToAnUnknownHubIsRefused)
{
    CallLog log;
    Client client(log);
    QelpeerMsg msg("MFC", "Nowhere", "Ping");
    EXPECT_EQ(client.PostQelpeerMsg(msg), 0);
}

TEST_F(HubMessages, AHandlerThatThrowsIsReportedAndTheOthersStillRun)
{
    QelpeventCapture capture;
    CallLog log;
    QelpeerHub mfc("MFC");
    Thrower first("T", log);
    Pane second("B", log);
    mfc.RegisterTarget(&first);
    mfc.RegisterTarget(&second);
    mfc.PostQelpeerMsg(QelpeerMsg("MFC", "MFC", "Publish"));
    ASSERT_TRUE(log.WaitFor(1));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return capture.Count() == 1; }));
    EXPECT_EQ(capture.Events()[0].GetMessage(), "bad publish");
    EXPECT_EQ(capture.Events()[0].GetModule(), "Thrower::On_Boom");
    EXPECT_EQ(log.Calls()[0].what, "Publish:B");
}

} // namespace HubMessageTest_detail
