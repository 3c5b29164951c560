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
    };
    const Case cases[] = {
        {"select", "SQLselect", "SELECT a FROM outage_t", "SQL SELECT request abandoned"},
        {"insert", "SQLupdate", "INSERT INTO outage_t (a) VALUES (2)", "SQL UPDATE request abandoned"},
        {"update", "SQLupdate", "UPDATE outage_t SET a = a + 1", "SQL UPDATE request abandoned"},
        {"procedure call", "ExecuteSP", "outage_fn", "ExecuteSP request abandoned"},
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
        EXPECT_EQ(rs[0].event->GetAdvice(), QStringList{QString::fromLatin1(c.advice)});
        resume.dismiss();
        ASSERT_TRUE(PgOutageTest_detail::g_server->Run("pg-continue"));
        ReconnectAndCheck();
    }
    update("DROP FUNCTION outage_fn()");
    update("DROP TABLE outage_t");
}
