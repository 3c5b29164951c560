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
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <thread>
#include <sys/types.h>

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

    // The server's processes, the postmaster first. Read from /proc, so that a
    // freeze lands within microseconds of its moment (the script takes tens of ms).
    std::vector<pid_t> Processes() const
    {
        QFile pidFile(dir + QStringLiteral("/data/postmaster.pid"));
        if (!pidFile.open(QIODevice::ReadOnly))
            return {};
        const pid_t master = pid_t(pidFile.readLine().trimmed().toLong());
        if (master <= 0)
            return {};
        std::vector<pid_t> pids{master};
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const pid_t pid = pid_t(entry.toLong(&number));
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!number || pid == master || !stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ppid ...": the name may hold blanks and parentheses.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields[1].toLong() == master)
                pids.push_back(pid);
        }
        return pids;
    }

    // SIGSTOP of the server processes listed beforehand, the postmaster first
    // (it forks no more): the server hangs, its kernel keeps the connections open.
    static void Freeze(const std::vector<pid_t>& pids)
    {
        for (pid_t pid : pids)
            ::kill(pid, SIGSTOP);
    }
    // SIGCONT of every server process.
    bool Thaw() const
    {
        const std::vector<pid_t> pids = Processes();
        for (pid_t pid : pids)
            ::kill(pid, SIGCONT);
        return !pids.empty();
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
        ASSERT_NO_FATAL_FAILURE(ReconnectAndCheck());
    }

    // The server running again: under the set-up limits, the dead connection
    // dropped, a new one made.
    void ReconnectAndCheck()
    {
        SetUpLimits();
        ASSERT_NE(client->Send("SQLdisconnectServer"), 0u);
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return !hub->IsConnected(); }, AnswerWaitMs("SQLdisconnectServer")));
        ASSERT_NO_FATAL_FAILURE(Connect());
        const auto rs = Select(QStringLiteral("SELECT 'alive'::text AS s"));
        ASSERT_EQ(rs.size(), 2u);
        EXPECT_EQ(Value(Columns(rs[0]), "s").c_wstr(), QStringLiteral("alive"));
    }

    // Sends a select without waiting for its replies; returns its serial.
    unsigned long SendSelect(const char* sql)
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
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return !admin.Query(q).empty(); }, VantroTest::kSoonMs));
    }

    // The limits of the statements under test (those meant to meet a stopped
    // server), set just before they are sent; the limits of the requests around
    // them are SetUpLimits().
    VantrosqlTimeouts Limits(int statementSeconds, int closeMs)
    {
        VantrosqlTimeouts t;
        t.statementSeconds = statementSeconds;
        t.closeMs = closeMs;
        hub->SetTimeouts(t);
        return t;
    }

    // The limits of the set-up, the tear-down and the checks after a thaw: the
    // hub's own, with statements given as long as a login. A just-thawed server's
    // new session may wait that long for the processor on a loaded machine.
    void SetUpLimits()
    {
        VantrosqlTimeouts t;
        t.statementSeconds = t.connectSeconds;
        hub->SetTimeouts(t);
    }

    // An empty table outage_w for writes, dropped when the test ends.
    void FreshWriteTable(SqlTestEnv::Session& admin)
    {
        admin.Exec(QStringLiteral("DROP TABLE IF EXISTS outage_w"));
        admin.Exec(QStringLiteral("CREATE TABLE outage_w (a integer)"));
    }

    // Sends a write without waiting for its replies; returns its serial.
    unsigned long SendUpdate(const QByteArray& sql)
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

    // Waits until the server processes `gone` have ended.
    static void WaitEnded(SqlTestEnv::Session& admin, const std::vector<qint64>& gone)
    {
        QStringList list;
        for (qint64 pid : gone)
            list << QString::number(pid);
        if (list.isEmpty())
            return;
        const QString alive = QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid IN (%1)").arg(list.join(u','));
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return admin.Query(alive).empty(); }, VantroTest::kSoonMs))
            << "the session of the write did not end";
    }

    // The rows of outage_w holding `a`, once the server processes `gone` have
    // ended: a write that a stopped server received goes on after the thaw, so
    // only the end of its session settles the count.
    static long CountAfter(SqlTestEnv::Session& admin, const std::vector<qint64>& gone, int a)
    {
        WaitEnded(admin, gone);
        const auto rows = admin.Query(QStringLiteral("SELECT count(*) FROM outage_w WHERE a = %1").arg(a));
        return rows.empty() ? -1 : long(rows[0][0].i);
    }

    // Waits for the end of the request `serial` (the statement `name`) as long as
    // the hub may take under the limits set now.
    bool WaitForEnd(unsigned long serial, const char* name) const
    {
        return serial != 0 && client->WaitForEnd(serial, AnswerWaitMs(name));
    }
};

} // namespace PgOutageTest_detail

using PgOutageTest_detail::PgOutage;

TEST_F(PgOutage, ServerStoppedWhileRowsAreFetched)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    client->gate = false;   // a slow reader keeps the select in the middle of its rows
    const unsigned long select = SendSelect("SELECT g AS n FROM generate_series(1, 200000) AS g");
    ASSERT_NE(select, 0u);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return client->rowsEntered.load() >= 1; }, VantroTest::kSoonMs));
    ASSERT_TRUE(PgOutageTest_detail::g_server->Run("pg-halt"));
    client->gate = true;
    ASSERT_TRUE(WaitForEnd(select, "SQLselect")) << "the select neither failed nor ended";
    const auto rs = client->Replies(select);
    ASSERT_TRUE(rs.back().error);
    EXPECT_EQ(rs.back().event->GetAdvice(), QStringList{QStringLiteral("SQL SELECT request abandoned")});
    EXPECT_TRUE(rs.back().event->GetMessage().startsWith(QLatin1String("SQLGetDiagRec() -> ")));
    // The rows that did arrive are the first ones, in order, and no final reply came.
    ASSERT_LT(rs.size(), 200001u);
    for (size_t i = 0; i + 1 < rs.size(); ++i) {
        ASSERT_FALSE(rs[i].IsFinal());
        ASSERT_EQ(Value(Columns(rs[i]), "n").c_int(), int(i + 1));
    }
    ASSERT_NO_FATAL_FAILURE(RecoverAndCheck());
}

TEST_F(PgOutage, ServerStoppedWhileTheStatementRuns)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    const unsigned long select = SendSelect("SELECT pg_sleep(60)::text AS slept");
    ASSERT_NE(select, 0u);
    // Halt only once the server is running the statement.
    ASSERT_NO_FATAL_FAILURE(WaitUntilRunning("pg_sleep(60)"));
    ASSERT_TRUE(PgOutageTest_detail::g_server->Run("pg-halt"));
    // Well before the statement's own minute: the hub gives up when the server goes.
    ASSERT_TRUE(client->WaitForEnd(select, 30000)) << "the select hangs";
    const auto rs = client->Replies(select);
    ASSERT_EQ(rs.size(), 1u);
    ASSERT_TRUE(rs[0].error);
    EXPECT_TRUE(rs[0].event->GetMessage().contains(QLatin1String("SQLExecute"))) << rs[0].event->Text().toStdString();
    ASSERT_NO_FATAL_FAILURE(RecoverAndCheck());
}

// A paused server (stopped, not dead) answers nothing, and its kernel keeps the
// connection open: only the hub's own limits end the wait.
TEST_F(PgOutage, DeletingTheHubWhileTheServerHangsIsBounded)
{
    VantrosqlTimeouts t;
    t.closeMs = 1000;
    hub->SetTimeouts(t);
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NE(SendSelect("SELECT pg_sleep(60)::text AS hung"), 0u);
    ASSERT_NO_FATAL_FAILURE(WaitUntilRunning("pg_sleep(60)::text AS hung"));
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
    SetUpLimits();
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(PgOutageTest_detail::g_server->Run("pg-pause"));
    const auto resume = qScopeGuard([] { PgOutageTest_detail::g_server->Run("pg-continue"); });
    Limits(1, 1000);
    QElapsedTimer clock;
    clock.start();
    const unsigned long select = SendSelect("SELECT 'never'::text AS s");
    ASSERT_TRUE(WaitForEnd(select, "SQLselect")) << "the select hangs";
    EXPECT_LT(clock.elapsed(), 15000);
    const auto rs = client->Replies(select);
    ASSERT_EQ(rs.size(), 1u);
    ASSERT_TRUE(rs[0].error);
    EXPECT_EQ(rs[0].event->GetAdvice(), QStringList{QStringLiteral("SQL SELECT request abandoned")});
    ASSERT_TRUE(PgOutageTest_detail::g_server->Run("pg-continue"));
    ASSERT_NO_FATAL_FAILURE(ReconnectAndCheck());
}

// On a healthy server the limit is the driver's: the statement is stopped by
// the server and the connection stays usable.
TEST_F(PgOutage, StatementTimeLimitOnAHealthyServerKeepsTheConnection)
{
    SetUpLimits();
    ASSERT_NO_FATAL_FAILURE(Connect());
    Limits(1, VantrosqlTimeouts().closeMs);
    QElapsedTimer clock;
    clock.start();
    auto rs = Select(QStringLiteral("SELECT pg_sleep(30)::text AS slept"));
    EXPECT_LT(clock.elapsed(), 15000);
    ASSERT_EQ(rs.size(), 1u);
    ASSERT_TRUE(rs[0].error);
    SetUpLimits();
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
    SetUpLimits();
    ASSERT_NO_FATAL_FAILURE(Connect());
    const auto update = [&](const char* sql) {
        const auto rs = Select(QString::fromLatin1(sql), "SQLupdate");
        ASSERT_EQ(rs.size(), 1u) << sql;
        ASSERT_TRUE(rs[0].IsFinal()) << sql;
    };
    ASSERT_NO_FATAL_FAILURE(update("DROP TABLE IF EXISTS outage_t"));
    ASSERT_NO_FATAL_FAILURE(update("CREATE TABLE outage_t (a integer)"));
    ASSERT_NO_FATAL_FAILURE(update("INSERT INTO outage_t VALUES (1)"));
    ASSERT_NO_FATAL_FAILURE(update("CREATE OR REPLACE FUNCTION outage_fn() RETURNS integer LANGUAGE sql AS"
                                   " $$ INSERT INTO outage_t VALUES (3) RETURNING a $$"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PgOutageTest_detail::g_server->Run("pg-pause"));
        auto resume = qScopeGuard([] { PgOutageTest_detail::g_server->Run("pg-continue"); });
        const VantrosqlTimeouts t = Limits(1, 3000);
        QElapsedTimer clock;
        clock.start();
        const bool procedure = QByteArray(c.request) == "ExecuteSP";
        const unsigned long serial = client->Send(c.request, [&](DovraField& p) {
            p.DeclareItem(QStringLiteral("MsgReply"), DovraData("Rows"));
            p.DeclareItem(QString::fromLatin1(procedure ? "SPname" : "SQLstmt"), DovraData(c.what));
        });
        ASSERT_TRUE(WaitForEnd(serial, c.request)) << "the statement hangs";
        const qint64 took = clock.elapsed();
        // Not given up before its limit; ended within limit + close limit (and
        // a second for a loaded machine to pass the reply on).
        EXPECT_GE(took, t.statementSeconds * 1000 - 50);
        EXPECT_LT(took, t.statementSeconds * 1000 + t.closeMs + 1000);
        const auto rs = client->Replies(serial);
        ASSERT_EQ(rs.size(), 1u);
        ASSERT_TRUE(rs[0].error);
        QStringList advice{QString::fromLatin1(c.advice)};
        if (c.mayHaveRun)
            advice << QStringLiteral("Check whether the statement took effect before retrying it");
        EXPECT_EQ(rs[0].event->GetAdvice(), advice);
        EXPECT_EQ(rs[0].event->GetFParam(QStringLiteral("Outcome")).toString() == QLatin1String("unknown"), c.mayHaveRun);
        resume.dismiss();
        ASSERT_TRUE(PgOutageTest_detail::g_server->Run("pg-continue"));
        ASSERT_NO_FATAL_FAILURE(ReconnectAndCheck());
    }
    ASSERT_NO_FATAL_FAILURE(update("DROP FUNCTION outage_fn()"));
    ASSERT_NO_FATAL_FAILURE(update("DROP TABLE outage_t"));
}

// An insert on a stopped server: the hub cancels it at its limit and then gives
// up on the connection, but the server holds the statement and may carry it out
// once it runs on (the cancel races it). The reply must not say plain failure:
// a user who took it for one and retried would write the row twice.
TEST_F(PgOutage, InsertOnAFrozenServerReportsAnUnknownOutcome)
{
    SetUpLimits();
    ASSERT_NO_FATAL_FAILURE(Connect());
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
        Limits(1, 1000);
        const unsigned long insert = SendUpdate("INSERT INTO outage_w (a) VALUES (" + QByteArray::number(run) + ")");
        ASSERT_TRUE(WaitForEnd(insert, "SQLupdate")) << "the insert hangs";
        const auto rs = client->Replies(insert);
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
        ASSERT_NO_FATAL_FAILURE(ReconnectAndCheck());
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
    ASSERT_NO_FATAL_FAILURE(Connect());
    SqlTestEnv::Session admin(ConnectionString());
    FreshWriteTable(admin);
    const unsigned long insert = SendUpdate("INSERT INTO outage_w (a) SELECT 9 FROM pg_sleep(60)");
    ASSERT_NE(insert, 0u);
    ASSERT_NO_FATAL_FAILURE(WaitUntilRunning("SELECT 9 FROM pg_sleep(60)"));
    ASSERT_TRUE(PgOutageTest_detail::g_server->Run("pg-halt"));
    ASSERT_TRUE(client->WaitForEnd(insert, 30000)) << "the insert hangs";
    const auto rs = client->Replies(insert);
    ASSERT_EQ(rs.size(), 1u);
    ASSERT_TRUE(rs[0].error);
    ExpectUnknownOutcome(*rs[0].event);
    ASSERT_NO_FATAL_FAILURE(RecoverAndCheck());
    SqlTestEnv::Session after(ConnectionString());
    after.Exec(QStringLiteral("DROP TABLE IF EXISTS outage_w"));
}

// A server that answers: a write stopped at its limit is rolled back by the
// server, which says so; that is a plain failure, the row is not there and the
// connection stays.
TEST_F(PgOutage, WriteStoppedAtItsLimitOnAHealthyServerIsAPlainFailure)
{
    SetUpLimits();
    ASSERT_NO_FATAL_FAILURE(Connect());
    SqlTestEnv::Session admin(ConnectionString());
    FreshWriteTable(admin);
    const auto drop = qScopeGuard([&] { admin.Exec(QStringLiteral("DROP TABLE IF EXISTS outage_w")); });
    Limits(1, VantrosqlTimeouts().closeMs);
    auto rs = Select(QStringLiteral("INSERT INTO outage_w (a) SELECT 7 FROM pg_sleep(20)"), "SQLupdate");
    ASSERT_EQ(rs.size(), 1u);
    ASSERT_TRUE(rs[0].error);
    const Qelpevent& ev = *rs[0].event;
    EXPECT_FALSE(ev.GetMessage().contains(QLatin1String("Outcome unknown"))) << ev.Text().toStdString();
    EXPECT_FALSE(ev.GetFParam(QStringLiteral("Outcome")).isValid());
    EXPECT_EQ(ev.GetAdvice(), QStringList{QStringLiteral("SQL UPDATE request abandoned")});
    EXPECT_EQ(CountAfter(admin, {}, 7), 0);
    SetUpLimits();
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
    ASSERT_NO_FATAL_FAILURE(Connect());
    SqlTestEnv::Session admin(ConnectionString());
    FreshWriteTable(admin);
    const auto drop = qScopeGuard([&] { admin.Exec(QStringLiteral("DROP TABLE IF EXISTS outage_w")); });
    const std::vector<qint64> hubSession = OtherBackends(admin);
    ASSERT_FALSE(hubSession.empty());
    ASSERT_NE(SendUpdate("INSERT INTO outage_w (a) SELECT 8 FROM pg_sleep(60)"), 0u);
    ASSERT_NO_FATAL_FAILURE(WaitUntilRunning("SELECT 8 FROM pg_sleep(60)"));
    QElapsedTimer clock;
    clock.start();
    hub.reset();
    // Ended by the server's answer to the cancel, well before the sockets would be shut.
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_EQ(CountAfter(admin, hubSession, 8), 0);
}

// A batch of inserts while the server freezes (every process stopped) at random
// moments: in an insert, in the freeing of its statement, between two. Each
// answer must come while the server is still frozen, from the hub's own limits:
// the server is thawed only after it (or after a guard far beyond those limits,
// and the test fails). The rows then agree with the answers: exactly one for an
// insert reported done, none for a plain failure, at most one for an insert
// whose outcome is unknown.
TEST_F(PgOutage, InsertBatchIsAnsweredWhileTheServerIsFrozen)
{
    using PgOutageTest_detail::g_server;
    constexpr int kInserts = 2000;
    constexpr int kFreezes = 20;
    constexpr int kMostDelayUs = 3000;   // about two inserts
    unsigned seed = std::random_device{}();
    if (const QByteArray fixed = qgetenv("VANTRO_TEST_SEED"); !fixed.isEmpty())
        seed = fixed.toUInt();
    std::printf("[          ] seed %u (set VANTRO_TEST_SEED to repeat it)\n", seed);
    std::fflush(stdout);
    std::mt19937 rng(seed);
    // The inserts with which the freezes come, each some microseconds after it is sent.
    struct Freeze {
        int insert;
        int delayUs;
    };
    std::vector<Freeze> freezes;
    {
        std::vector<int> inserts(kInserts - 100);
        for (int k = 0; k < int(inserts.size()); ++k)
            inserts[size_t(k)] = k;
        std::shuffle(inserts.begin(), inserts.end(), rng);
        inserts.resize(kFreezes);
        std::sort(inserts.begin(), inserts.end());
        std::uniform_int_distribution<int> delay(0, kMostDelayUs);
        for (int insert : inserts)
            freezes.push_back({insert, delay(rng)});
    }

    SetUpLimits();
    ASSERT_NO_FATAL_FAILURE(Connect());
    SqlTestEnv::Session admin(ConnectionString());
    FreshWriteTable(admin);
    const auto drop = qScopeGuard([&] { admin.Exec(QStringLiteral("DROP TABLE IF EXISTS outage_w")); });
    enum class Answer { Done, Failed, Unknown };
    std::vector<Answer> answers;
    std::thread freezer;
    const auto thaw = qScopeGuard([&] {
        if (freezer.joinable())
            freezer.join();
        g_server->Thaw();
    });
    size_t next = 0;         // the next freeze
    // Since the current freeze was set off, no error answer yet: the inserts
    // run under the limits meant for a frozen server.
    bool frozen = false;
    std::vector<qint64> hubSession;
    const auto endFreeze = [&] {
        freezer.join();
        ASSERT_TRUE(g_server->Thaw());
        frozen = false;
        ASSERT_NO_FATAL_FAILURE(ReconnectAndCheck());
        // An insert the server received goes on after the thaw: only the end of
        // its session settles what it wrote.
        WaitEnded(admin, hubSession);
    };
    for (int i = 0; i < kInserts; ++i) {
        const bool freezeNow = !frozen && next < freezes.size() && i >= freezes[next].insert;
        std::vector<pid_t> pids;
        if (freezeNow) {
            hubSession = OtherBackends(admin);
            ASSERT_FALSE(hubSession.empty());
            pids = g_server->Processes();
            ASSERT_FALSE(pids.empty());
            Limits(1, 1000);
        }
        client->Clear();
        const int waitMs = AnswerWaitMs("SQLupdate");
        const unsigned long insert = SendUpdate("INSERT INTO outage_w (a) VALUES (" + QByteArray::number(i) + ")");
        ASSERT_NE(insert, 0u);
        if (freezeNow) {
            freezer = std::thread([pids, us = freezes[next].delayUs] {
                std::this_thread::sleep_for(std::chrono::microseconds(us));
                PgOutageTest_detail::Server::Freeze(pids);
            });
            frozen = true;
            ++next;
        }
        ASSERT_TRUE(client->WaitForEnd(insert, waitMs))
            << "insert " << i << " got no answer from the hub within " << waitMs / 1000 << " s"
            << (frozen ? " while the server was frozen" : "") << " (freeze " << next << ", set off "
            << (next ? freezes[next - 1].delayUs : 0) << " us after insert " << (next ? freezes[next - 1].insert : 0)
            << " was sent; the insert before was answered "
            << (i == 0 ? "-" : answers.back() == Answer::Done ? "done" : "with a failure") << ")";
        const auto rs = client->Replies(insert);
        ASSERT_EQ(rs.size(), 1u) << "insert " << i;
        if (rs[0].IsFinal()) {
            answers.push_back(Answer::Done);
            continue;
        }
        ASSERT_TRUE(rs[0].error) << "insert " << i;
        const Qelpevent& ev = *rs[0].event;
        if (ev.GetFParam(QStringLiteral("Outcome")).toString() == QLatin1String("unknown")) {
            ExpectUnknownOutcome(ev);
            answers.push_back(Answer::Unknown);
        } else {
            EXPECT_FALSE(ev.GetMessage().contains(QLatin1String("Outcome unknown"))) << ev.Text().toStdString();
            EXPECT_EQ(ev.GetAdvice(), QStringList{QStringLiteral("SQL UPDATE request abandoned")});
            answers.push_back(Answer::Failed);
        }
        // Only a freeze makes an insert fail here.
        ASSERT_TRUE(frozen) << "insert " << i << " failed on a running server: " << ev.Text().toStdString();
        endFreeze();
        if (HasFatalFailure())
            return;
    }
    if (frozen) {
        ASSERT_NO_FATAL_FAILURE(endFreeze());
    }
    EXPECT_EQ(next, freezes.size());

    std::vector<long> rows(size_t(kInserts), 0);
    for (const auto& row : admin.Query(QStringLiteral("SELECT a, count(*) FROM outage_w GROUP BY a"))) {
        ASSERT_TRUE(row[0].i >= 0 && row[0].i < kInserts) << row[0].i;
        rows[size_t(row[0].i)] = long(row[1].i);
    }
    int done = 0, failed = 0, unknown = 0, unknownWritten = 0;
    for (int i = 0; i < kInserts; ++i) {
        const long n = rows[size_t(i)];
        switch (answers[size_t(i)]) {
        case Answer::Done: ++done; EXPECT_EQ(n, 1) << "insert " << i << " was reported done"; break;
        case Answer::Failed: ++failed; EXPECT_EQ(n, 0) << "insert " << i << " was reported failed"; break;
        case Answer::Unknown:
            ++unknown;
            unknownWritten += int(n);
            EXPECT_TRUE(n == 0 || n == 1) << "insert " << i << ": " << n << " rows";
            break;
        }
    }
    std::printf("[          ] %d inserts done, %d failed, %d with an unknown outcome (%d of them carried out)\n",
                done, failed, unknown, unknownWritten);
}
