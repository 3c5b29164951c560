// The database server going away under the SQL hub: a private throwaway
// PostgreSQL server is stopped on purpose in the middle of a select.
#include "HubTestClient.h"
#include "TestSupport.h"
#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUuid>
#include <cstdio>

using VantrosqlHubTest::Columns;
using VantrosqlHubTest::Reply;
using VantrosqlHubTest::Value;

namespace PgOutageTest_detail {

// The private server, shared by the tests of this file.
struct Server
{
    QString dir;
    QString script;
    int port = 0;
    QString password;
    bool started = false;

    bool Run(const char* command, QString* output = nullptr) const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"), {script, QString::fromLatin1(command), dir});
        if (!p.waitForFinished(120000))
            return false;
        if (output)
            *output = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    bool Start(QString* why)
    {
        const QString tools = SqlTestEnv::ToolsDir();
        if (tools.isEmpty()) {
            *why = QStringLiteral("Tools/test-services.sh not found above the test binary");
            return false;
        }
        script = tools + QStringLiteral("/test-services.sh");
        dir = QDir::tempPath() + QStringLiteral("/vantro-outage-") + QUuid::createUuid().toString(QUuid::Id128);
        QString out;
        if (!Run("pg-start", &out)) {
            *why = QStringLiteral("pg-start failed: ") + out;
            return false;
        }
        started = true;
        QFile env(dir + QStringLiteral("/env"));
        if (!env.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("no env file");
            return false;
        }
        for (const QByteArray& line : env.readAll().split('\n')) {
            if (line.startsWith("export VANTRO_PG_PORT="))
                port = line.mid(22).toInt();
            else if (line.startsWith("export VANTRO_PG_PASSWORD="))
                password = QString::fromUtf8(line.mid(26));
        }
        return port > 0;
    }

    void Stop()
    {
        if (started)
            Run("pg-stop");
        started = false;
    }
};

Server* g_server = nullptr;
QString g_why;

class PgOutage : public VantrosqlHubTest::HubFixture
{
public:
    static void SetUpTestSuite()
    {
        SqlTestEnv::Pg pg;
        if (!SqlTestEnv::PgFromEnv(pg))
            return;   // each test skips or fails below
        g_server = new Server;
        if (!g_server->Start(&g_why)) {
            g_server->Stop();
            delete g_server;
            g_server = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        if (g_server)
            g_server->Stop();
        delete g_server;
        g_server = nullptr;
    }

protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        SqlTestEnv::Pg pg;
        VANTRO_REQUIRE_PG(pg);
        ASSERT_NE(g_server, nullptr) << "private PostgreSQL server did not start: " << g_why.toStdString();
    }

    QString ConnectionString() const
    {
        VantrosqlServer s;
        s.driver = QStringLiteral("PostgreSQL Unicode");
        s.server = QStringLiteral("127.0.0.1");
        s.port = g_server->port;
        s.database = QStringLiteral("postgres");
        // Rows come from the server in batches while the select runs.
        s.extra = {{QStringLiteral("UseDeclareFetch"), QStringLiteral("1")}, {QStringLiteral("Fetch"), QStringLiteral("50")}};
        return Vantrosql_BuildConnectionString(s, QStringLiteral("postgres"), g_server->password);
    }

    void Connect()
    {
        const auto rs = ConnectString(ConnectionString());
        ASSERT_EQ(rs.size(), 1u);
        ASSERT_EQ(rs[0].category, QelpCategory::Reflect) << (rs[0].event ? rs[0].event->Text().toStdString() : std::string());
    }

    // After an outage: the server back, the dead connection dropped, a new one made.
    void RecoverAndCheck()
    {
        ASSERT_TRUE(g_server->Run("pg-resume"));
        ReconnectAndCheck();
    }

    // The server running again: the dead connection dropped, a new one made.
    void ReconnectAndCheck()
    {
        client->Clear();
        ASSERT_EQ(client->Send("SQLdisconnectServer"), 1);
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return !hub->IsConnected(); }, 20000));
        Connect();
        const auto rs = Select(QStringLiteral("SELECT 'alive'::text AS s"));
        ASSERT_EQ(rs.size(), 2u);
        EXPECT_EQ(Value(Columns(rs[0]), "s").c_wstr(), QStringLiteral("alive"));
    }

    // Sends a select without waiting for its replies.
    int SendSelect(const char* sql)
    {
        return client->Send("SQLselect", [sql](DovraField& p) {
            p.DeclareItem(QStringLiteral("MsgReply"), DovraData("Rows"));
            p.DeclareItem(QStringLiteral("SQLstmt"), DovraData(sql));
        });
    }

    // Waits until the server runs a statement containing `marker`.
    void WaitUntilRunning(const char* marker)
    {
        SqlTestEnv::Session admin(ConnectionString());
        const QString q = QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE state = 'active'"
                                         " AND query LIKE '%%1%' AND pid <> pg_backend_pid()")
                              .arg(QString::fromLatin1(marker));
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return !admin.Query(q).empty(); }, 20000));
    }

    // Statement limits for this test's hub.
    void Limits(int statementSeconds, int closeMs)
    {
        VantrosqlTimeouts t;
        t.statementSeconds = statementSeconds;
        t.closeMs = closeMs;
        hub->SetTimeouts(t);
    }

    // An empty table outage_w for writes, dropped when the test ends.
    void FreshWriteTable(SqlTestEnv::Session& admin)
    {
        admin.Exec(QStringLiteral("DROP TABLE IF EXISTS outage_w"));
        admin.Exec(QStringLiteral("CREATE TABLE outage_w (a integer)"));
    }

    // Sends a write without waiting for its replies.
    int SendUpdate(const QByteArray& sql)
    {
        return client->Send("SQLupdate", [sql](DovraField& p) {
            p.DeclareItem(QStringLiteral("MsgReply"), DovraData("Rows"));
            p.DeclareItem(QStringLiteral("SQLstmt"), DovraData(sql.constData()));
        });
    }

    // The reply of a write whose outcome the hub cannot know.
    static void ExpectUnknownOutcome(const Qelpevent& ev)
    {
        EXPECT_TRUE(ev.GetMessage().contains(QLatin1String("Outcome unknown"))) << ev.Text().toStdString();
        EXPECT_EQ(ev.GetFParam(QStringLiteral("Outcome")).toString(), QStringLiteral("unknown"));
        EXPECT_EQ(ev.GetAdvice(), (QStringList{QStringLiteral("SQL UPDATE request abandoned"),
                                               QStringLiteral("Check whether the statement took effect before retrying it")}));
    }

    // The server processes of the other client sessions (the hub's).
    static std::vector<qint64> OtherBackends(SqlTestEnv::Session& admin)
    {
        std::vector<qint64> pids;
        for (const auto& row : admin.Query(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE"
                                                          " backend_type = 'client backend' AND pid <> pg_backend_pid()")))
            pids.push_back(row[0].i);
        return pids;
    }

    // The rows of outage_w holding `a`, once the server processes `gone` have
    // ended: a write that a stopped server received goes on after the thaw, so
    // only the end of its session settles the count.
    static long CountAfter(SqlTestEnv::Session& admin, const std::vector<qint64>& gone, int a)
    {
        QStringList list;
        for (qint64 pid : gone)
            list << QString::number(pid);
        if (!list.isEmpty()) {
            const QString alive = QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid IN (%1)").arg(list.join(u','));
            EXPECT_TRUE(VantroTest::PumpUntil([&] { return admin.Query(alive).empty(); }, 30000))
                << "the session of the write did not end";
        }
        const auto rows = admin.Query(QStringLiteral("SELECT count(*) FROM outage_w WHERE a = %1").arg(a));
        return rows.empty() ? -1 : long(rows[0][0].i);
    }

    static bool Ended(const std::vector<Reply>& rs)
    {
        for (const Reply& r : rs)
            if (r.error || r.IsFinal())
                return true;
        return false;
    }
};

} // namespace PgOutageTest_detail

using PgOutageTest_detail::PgOutage;

TEST_F(PgOutage, ServerStoppedWhileRowsAreFetched)
{
    Connect();
    client->Clear();
    client->gate = false;   // a slow reader keeps the select in the middle of its rows
    ASSERT_EQ(SendSelect("SELECT g AS n FROM generate_series(1, 200000) AS g"), 1);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return client->rowsEntered.load() >= 1; }, 20000));
    ASSERT_TRUE(PgOutageTest_detail::g_server->Run("pg-halt"));
    client->gate = true;
    ASSERT_TRUE(client->WaitFor(&PgOutage::Ended, 60000)) << "the select neither failed nor ended";
    const auto rs = client->Replies();
    ASSERT_TRUE(rs.back().error);
    EXPECT_EQ(rs.back().event->GetAdvice(), QStringList{QStringLiteral("SQL SELECT request abandoned")});
    EXPECT_TRUE(rs.back().event->GetMessage().startsWith(QLatin1String("SQLGetDiagRec() -> ")));
    // The rows that did arrive are the first ones, in order, and no final reply came.
    ASSERT_LT(rs.size(), 200001u);
    for (size_t i = 0; i + 1 < rs.size(); ++i) {
        ASSERT_FALSE(rs[i].IsFinal());
        ASSERT_EQ(Value(Columns(rs[i]), "n").c_int(), int(i + 1));
    }
    RecoverAndCheck();
}

TEST_F(PgOutage, ServerStoppedWhileTheStatementRuns)
{
    Connect();
    client->Clear();
    ASSERT_EQ(SendSelect("SELECT pg_sleep(60)::text AS slept"), 1);
    // Halt only once the server is running the statement.
    WaitUntilRunning("pg_sleep(60)");
    ASSERT_TRUE(PgOutageTest_detail::g_server->Run("pg-halt"));
    // Well before the statement's own minute: the hub gives up when the server goes.
    ASSERT_TRUE(client->WaitFor(&PgOutage::Ended, 30000)) << "the select hangs";
    const auto rs = client->Replies();
    ASSERT_EQ(rs.size(), 1u);
    ASSERT_TRUE(rs[0].error);
    EXPECT_TRUE(rs[0].event->GetMessage().contains(QLatin1String("SQLExecute"))) << rs[0].event->Text().toStdString();
    RecoverAndCheck();
}

// A paused server (stopped, not dead) answers nothing, and its kernel keeps the
// connection open: only the hub's own limits end the wait.
TEST_F(PgOutage, DeletingTheHubWhileTheServerHangsIsBounded)
{
    VantrosqlTimeouts t;
    t.closeMs = 1000;
    hub->SetTimeouts(t);
    Connect();
    client->Clear();
    ASSERT_EQ(SendSelect("SELECT pg_sleep(60)::text AS hung"), 1);
    WaitUntilRunning("pg_sleep(60)::text AS hung");
    ASSERT_TRUE(PgOutageTest_detail::g_server->Run("pg-pause"));
    const auto resume = qScopeGuard([] { PgOutageTest_detail::g_server->Run("pg-continue"); });
    QElapsedTimer clock;
    clock.start();
    hub.reset();
    // Cancel, closeMs, give up, closeMs at most: far below the statement's minute.
    EXPECT_LT(clock.elapsed(), 10000);
    ASSERT_TRUE(PgOutageTest_detail::g_server->Run("pg-continue"));
    // The server itself is unharmed.
    SqlTestEnv::Session admin(ConnectionString());
    EXPECT_FALSE(admin.Query(QStringLiteral("SELECT 1")).empty());
}

TEST_F(PgOutage, StatementOnAHungServerEndsAtItsTimeLimit)
{
    VantrosqlTimeouts t;
    t.statementSeconds = 1;
    t.closeMs = 1000;
    hub->SetTimeouts(t);
    Connect();
    ASSERT_TRUE(PgOutageTest_detail::g_server->Run("pg-pause"));
    const auto resume = qScopeGuard([] { PgOutageTest_detail::g_server->Run("pg-continue"); });
    client->Clear();
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(SendSelect("SELECT 'never'::text AS s"), 1);
    ASSERT_TRUE(client->WaitFor(&PgOutage::Ended, 30000)) << "the select hangs";
    EXPECT_LT(clock.elapsed(), 15000);
    const auto rs = client->Replies();
    ASSERT_EQ(rs.size(), 1u);
    ASSERT_TRUE(rs[0].error);
    EXPECT_EQ(rs[0].event->GetAdvice(), QStringList{QStringLiteral("SQL SELECT request abandoned")});
    ASSERT_TRUE(PgOutageTest_detail::g_server->Run("pg-continue"));
    ReconnectAndCheck();
}

// On a healthy server the limit is the driver's: the statement is stopped by
// the server and the connection stays usable.
TEST_F(PgOutage, StatementTimeLimitOnAHealthyServerKeepsTheConnection)
{
    VantrosqlTimeouts t;
    t.statementSeconds = 1;
    hub->SetTimeouts(t);
    Connect();
    QElapsedTimer clock;
    clock.start();
    auto rs = Select(QStringLiteral("SELECT pg_sleep(30)::text AS slept"));
    EXPECT_LT(clock.elapsed(), 15000);
    ASSERT_EQ(rs.size(), 1u);
    ASSERT_TRUE(rs[0].error);
    rs = Select(QStringLiteral("SELECT 'alive'::text AS s"));
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(Value(Columns(rs[0]), "s").c_wstr(), QStringLiteral("alive"));
}

// Every kind of statement on a server that stops answering ends within its time
// limit plus the close limit: reads, writes and procedure calls alike, each with
// the error reply of its request; the connection is made again afterwards.
TEST_F(PgOutage, EveryStatementOnAHungServerEndsWithinItsLimitAndTheCloseLimit)
{
    struct Case {
        const char* name;
        const char* request;
        const char* what;   // SQLstmt, or SPname
        const char* advice;
        bool mayHaveRun;    // a write: its outcome is unknown
    };
    const Case cases[] = {
        {"select", "SQLselect", "SELECT a FROM outage_t", "SQL SELECT request abandoned", false},
        {"insert", "SQLupdate", "INSERT INTO outage_t (a) VALUES (2)", "SQL UPDATE request abandoned", true},
        {"update", "SQLupdate", "UPDATE outage_t SET a = a + 1", "SQL UPDATE request abandoned", true},
        {"procedure call", "ExecuteSP", "outage_fn", "ExecuteSP request abandoned", true},
    };
    VantrosqlTimeouts t;
    t.statementSeconds = 1;
    t.closeMs = 3000;
    hub->SetTimeouts(t);
    Connect();
    const auto update = [&](const char* sql) {
        const auto rs = Select(QString::fromLatin1(sql), "SQLupdate");
        ASSERT_EQ(rs.size(), 1u) << sql;
        ASSERT_TRUE(rs[0].IsFinal()) << sql;
    };
    update("DROP TABLE IF EXISTS outage_t");
    update("CREATE TABLE outage_t (a integer)");
    update("INSERT INTO outage_t VALUES (1)");
    update("CREATE OR REPLACE FUNCTION outage_fn() RETURNS integer LANGUAGE sql AS"
           " $$ INSERT INTO outage_t VALUES (3) RETURNING a $$");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PgOutageTest_detail::g_server->Run("pg-pause"));
        auto resume = qScopeGuard([] { PgOutageTest_detail::g_server->Run("pg-continue"); });
        client->Clear();
        QElapsedTimer clock;
        clock.start();
        const bool procedure = QByteArray(c.request) == "ExecuteSP";
        ASSERT_EQ(client->Send(c.request, [&](DovraField& p) {
            p.DeclareItem(QStringLiteral("MsgReply"), DovraData("Rows"));
            p.DeclareItem(QString::fromLatin1(procedure ? "SPname" : "SQLstmt"), DovraData(c.what));
        }), 1);
        ASSERT_TRUE(client->WaitFor(&PgOutage::Ended, 60000)) << "the statement hangs";
        const qint64 took = clock.elapsed();
        // Not given up before its limit; ended within limit + close limit (and
        // a second for a loaded machine to pass the reply on).
        EXPECT_GE(took, t.statementSeconds * 1000 - 50);
        EXPECT_LT(took, t.statementSeconds * 1000 + t.closeMs + 1000);
        const auto rs = client->Replies();
        ASSERT_EQ(rs.size(), 1u);
        ASSERT_TRUE(rs[0].error);
        QStringList advice{QString::fromLatin1(c.advice)};
        if (c.mayHaveRun)
            advice << QStringLiteral("Check whether the statement took effect before retrying it");
        EXPECT_EQ(rs[0].event->GetAdvice(), advice);
        EXPECT_EQ(rs[0].event->GetFParam(QStringLiteral("Outcome")).toString() == QLatin1String("unknown"), c.mayHaveRun);
        resume.dismiss();
        ASSERT_TRUE(PgOutageTest_detail::g_server->Run("pg-continue"));
        ReconnectAndCheck();
    }
    update("DROP FUNCTION outage_fn()");
    update("DROP TABLE outage_t");
}

// An insert on a stopped server: the hub cancels it at its limit and then gives
// up on the connection, but the server holds the statement and may carry it out
// once it runs on (the cancel races it). The reply must not say plain failure:
// a user who took it for one and retried would write the row twice.
TEST_F(PgOutage, InsertOnAFrozenServerReportsAnUnknownOutcome)
{
    Limits(1, 1000);
    Connect();
    SqlTestEnv::Session admin(ConnectionString());
    FreshWriteTable(admin);
    const auto drop = qScopeGuard([&] { admin.Exec(QStringLiteral("DROP TABLE IF EXISTS outage_w")); });
    int written = 0;
    constexpr int kRuns = 3;
    for (int run = 1; run <= kRuns; ++run) {
        SCOPED_TRACE(run);
        const std::vector<qint64> hubSession = OtherBackends(admin);
        ASSERT_FALSE(hubSession.empty());
        ASSERT_TRUE(PgOutageTest_detail::g_server->Run("pg-pause"));
        auto resume = qScopeGuard([] { PgOutageTest_detail::g_server->Run("pg-continue"); });
        client->Clear();
        ASSERT_EQ(SendUpdate("INSERT INTO outage_w (a) VALUES (" + QByteArray::number(run) + ")"), 1);
        ASSERT_TRUE(client->WaitFor(&PgOutage::Ended, 30000)) << "the insert hangs";
        const auto rs = client->Replies();
        ASSERT_EQ(rs.size(), 1u);
        ASSERT_TRUE(rs[0].error);
        ExpectUnknownOutcome(*rs[0].event);
        EXPECT_TRUE(rs[0].event->Text().contains(QLatin1String("before retrying")));
        resume.dismiss();
        ASSERT_TRUE(PgOutageTest_detail::g_server->Run("pg-continue"));
        // Written once or not at all: never twice, and never lost in a way the
        // reply hid.
        const long n = CountAfter(admin, hubSession, run);
        ASSERT_TRUE(n == 0 || n == 1) << n << " rows";
        written += int(n);
        ReconnectAndCheck();
    }
    const auto total = admin.Query(QStringLiteral("SELECT count(*) FROM outage_w"));
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(total[0][0].i, written);
    std::printf("[          ] %d of %d inserts reported with an unknown outcome were carried out\n", written, kRuns);
}

// A server that dies while a write runs answers nothing more: whether it had
// committed is not known to the hub, so the reply says so.
TEST_F(PgOutage, WriteWhoseServerStopsReportsAnUnknownOutcome)
{
    Connect();
    SqlTestEnv::Session admin(ConnectionString());
    FreshWriteTable(admin);
    client->Clear();
    ASSERT_EQ(SendUpdate("INSERT INTO outage_w (a) SELECT 9 FROM pg_sleep(60)"), 1);
    WaitUntilRunning("SELECT 9 FROM pg_sleep(60)");
    ASSERT_TRUE(PgOutageTest_detail::g_server->Run("pg-halt"));
    ASSERT_TRUE(client->WaitFor(&PgOutage::Ended, 30000)) << "the insert hangs";
    const auto rs = client->Replies();
    ASSERT_EQ(rs.size(), 1u);
    ASSERT_TRUE(rs[0].error);
    ExpectUnknownOutcome(*rs[0].event);
    RecoverAndCheck();
    SqlTestEnv::Session after(ConnectionString());
    after.Exec(QStringLiteral("DROP TABLE IF EXISTS outage_w"));
}

// A server that answers: a write stopped at its limit is rolled back by the
// server, which says so; that is a plain failure, the row is not there and the
// connection stays.
TEST_F(PgOutage, WriteStoppedAtItsLimitOnAHealthyServerIsAPlainFailure)
{
    Limits(1, VantrosqlTimeouts().closeMs);
    Connect();
    SqlTestEnv::Session admin(ConnectionString());
    FreshWriteTable(admin);
    const auto drop = qScopeGuard([&] { admin.Exec(QStringLiteral("DROP TABLE IF EXISTS outage_w")); });
    auto rs = Select(QStringLiteral("INSERT INTO outage_w (a) SELECT 7 FROM pg_sleep(20)"), "SQLupdate");
    ASSERT_EQ(rs.size(), 1u);
    ASSERT_TRUE(rs[0].error);
    const Qelpevent& ev = *rs[0].event;
    EXPECT_FALSE(ev.GetMessage().contains(QLatin1String("Outcome unknown"))) << ev.Text().toStdString();
    EXPECT_FALSE(ev.GetFParam(QStringLiteral("Outcome")).isValid());
    EXPECT_EQ(ev.GetAdvice(), QStringList{QStringLiteral("SQL UPDATE request abandoned")});
    EXPECT_EQ(CountAfter(admin, {}, 7), 0);
    rs = Select(QStringLiteral("SELECT 'alive'::text AS s"));
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(Value(Columns(rs[0]), "s").c_wstr(), QStringLiteral("alive"));
}

// Deleting the hub while a write runs on a server that answers: the driver's
// cancel (a request of its own to the server, sent from another thread while
// the execute waits) stops the statement on the server, so nothing is written
// after the program has gone on.
TEST_F(PgOutage, DeletingTheHubCancelsARunningWriteOnTheServer)
{
    Limits(0, 10000);   // the sockets are shut only after 5 s: the cancel must act first
    Connect();
    SqlTestEnv::Session admin(ConnectionString());
    FreshWriteTable(admin);
    const auto drop = qScopeGuard([&] { admin.Exec(QStringLiteral("DROP TABLE IF EXISTS outage_w")); });
    const std::vector<qint64> hubSession = OtherBackends(admin);
    ASSERT_FALSE(hubSession.empty());
    client->Clear();
    ASSERT_EQ(SendUpdate("INSERT INTO outage_w (a) SELECT 8 FROM pg_sleep(60)"), 1);
    WaitUntilRunning("SELECT 8 FROM pg_sleep(60)");
    QElapsedTimer clock;
    clock.start();
    hub.reset();
    // Ended by the server's answer to the cancel, well before the sockets would be shut.
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_EQ(CountAfter(admin, hubSession, 8), 0);
}
