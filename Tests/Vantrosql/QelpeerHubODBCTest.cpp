// The SQL hub through its messages, against SQLite and PostgreSQL.
#include "HubTestClient.h"
#include "TestSupport.h"
#include <QThread>
#include <cmath>
#include <cstring>
#include <thread>

using VantrosqlHubTest::Columns;
using VantrosqlHubTest::Reply;
using VantrosqlHubTest::Value;

namespace VantrosqlHubTest {

// Helpers shared by the tests below. Each test posts requests through the client, collects the
// replies as a vector and checks their count before indexing into it. A fatal assertion inside a
// helper returns from that helper alone, so a test that cannot go on without the helper's result
// wraps the call in ASSERT_NO_FATAL_FAILURE.
class SqlHub : public HubFixture
{
protected:
    // Rows of a select (every reply but the last), checked for shape.
    static std::vector<Reply> RowsOf(const std::vector<Reply>& rs)
    {
        std::vector<Reply> rows;
        for (const Reply& r : rs)
            if (!r.error && !r.IsFinal())
                rows.push_back(r);
        return rows;
    }
    // Text of the first reply that carries an event, or an empty string when none does. Streamed
    // into assertions so that a failed count or category check also prints the hub's own
    // diagnostics.
    static QString ErrorText(const std::vector<Reply>& rs)
    {
        for (const Reply& r : rs)
            if (r.event)
                return r.event->Text();
        return QString();
    }
    void Update(const QString& sql)
    {
        // An update is answered by exactly one reply, the final one. An error reply also has size
        // 1, which is why the kind of reply is checked separately.
        const auto rs = Select(sql, "SQLupdate");
        ASSERT_EQ(rs.size(), 1u) << sql.toStdString();
        ASSERT_TRUE(rs[0].IsFinal()) << ErrorText(rs).toStdString();
    }
    void ConnectPg(const SqlTestEnv::Pg& pg, const QList<QPair<QString, QString>>& extra = {})
    {
        VantrosqlServer s = SqlTestEnv::PgServer(pg);
        // Driver options such as UseDeclareFetch or pqopt go into the connection string this way,
        // so they last as long as the connection and can be changed by connecting again.
        s.extra = extra;
        const auto rs = ConnectString(Vantrosql_BuildConnectionString(s, pg.user, pg.password));
        ASSERT_EQ(rs.size(), 1u);
        // A successful connect comes back as the reflected request; any other category is a
        // failure and its event text is printed.
        ASSERT_EQ(rs[0].category, QelpCategory::Reflect) << ErrorText(rs).toStdString();
    }
    // A select now gets only the not-connected error.
    void ExpectNotConnected()
    {
        const auto rs = Select(QStringLiteral("SELECT 1"));
        ASSERT_EQ(rs.size(), 1u);
        EXPECT_EQ(rs[0].event->GetMessage(), QStringLiteral("Not connected to data base"));
    }
    // Table n of the numbers 0 to 999.
    void FillNumbers()
    {
        Update(QStringLiteral("CREATE TABLE n (i INTEGER)"));
        // The recursion starts at 0 and adds a row while x < 999: x = 998 still yields 999, and
        // 999 yields nothing more. That makes 1000 rows, the count the callers rely on.
        Update(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c WHERE x < 999)"
                              " INSERT INTO n SELECT x FROM c"));
    }
    // Posts a select with the client's row handler held closed; returns once the
    // first row is inside it. *serial: the select's.
    void SendHeldSelect(const char* sql, unsigned long* serial)
    {
        // The gate must be closed before the select is posted, otherwise the first rows could pass
        // through the handler before it is held.
        client->gate = false;
        *serial = client->Send("SQLselect", [&](DovraField& p) {
            p.DeclareItem(QStringLiteral("MsgReply"), DovraData("Rows"));
            p.DeclareItem(QStringLiteral("SQLstmt"), DovraData(sql));
        });
        ASSERT_NE(*serial, 0u);
        // Once a row has entered the handler the select is known to be running with rows under
        // way, which is the state the callers want to disturb. They must open the gate again
        // themselves.
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return client->rowsEntered.load() >= 1; }, 10000));
    }
    // Server sessions named app (only those running a statement when activeOnly);
    // -1 when the count failed.
    static int PgSessions(SqlTestEnv::Session& admin, const QString& app, bool activeOnly)
    {
        // %2 becomes either the extra condition or nothing, so one statement serves both the count
        // of sessions and the count of running statements.
        const auto rows = admin.Query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name = '%1'%2")
                                          .arg(app, activeOnly ? QStringLiteral(" AND state = 'active'") : QString()));
        // count(*) yields one row even when no session matches, so an empty result means the query
        // failed. Returning -1 keeps that apart from 0, and a caller waiting for 0 is not
        // satisfied by a failed count.
        return rows.empty() ? -1 : int(rows[0][0].i);
    }
};

} // namespace VantrosqlHubTest

using VantrosqlHubTest::SqlHub;

// ---------------------------------------------------------------------------

TEST_F(SqlHub, StatementsWithoutConnectionGetTheirErrorReply)
{
    // One row per request type: the request name, and the module and advice its error event must
    // carry. The message itself is the same for the three.
    struct Case { const char* request; const char* module; const char* advice; };
    const Case cases[] = {
        {"SQLselect", "QelpeerHubODBC::On_SQLselect", "SQL SELECT request abandoned"},
        {"SQLupdate", "QelpeerHubODBC::On_SQLupdate", "SQL UPDATE request abandoned"},
        {"ExecuteSP", "QelpeerHubODBC::On_ExecuteSP", "ExecuteSP request abandoned"},
    };
    for (const Case& c : cases) {
        // One payload serves the three requests: it holds both a statement and a procedure name,
        // so the missing connection is what the reply complains about, not a missing item.
        const auto rs = Request(c.request, [](DovraField& p) {
            p.DeclareItem(QStringLiteral("MsgReply"), DovraData("Rows"));
            p.DeclareItem(QStringLiteral("SQLstmt"), DovraData("SELECT 1"));
            p.DeclareItem(QStringLiteral("SPname"), DovraData("p"));
        });
        ASSERT_EQ(rs.size(), 1u) << c.request;
        ASSERT_TRUE(rs[0].error) << c.request;
        EXPECT_EQ(rs[0].name, QStringLiteral("VantroException"));
        EXPECT_EQ(rs[0].event->GetMessage(), QStringLiteral("Not connected to data base"));
        EXPECT_EQ(rs[0].event->GetModule(), QString::fromLatin1(c.module));
        EXPECT_EQ(rs[0].event->GetAdvice(), QStringList{QString::fromLatin1(c.advice)});
    }
    // Every failure is also reported by the hub (just after its reply is posted).
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return reported->Count() >= 3; }, 5000));
    // The wait above stops as soon as three reports are there; this exact count then catches a
    // failure that was reported twice by that time.
    EXPECT_EQ(reported->Count(), 3u);
}

TEST_F(SqlHub, RequestWithoutSenderIsRefused)
{
    // Connected first, so that the refusal checked below cannot be mistaken for the not-connected
    // error.
    ConnectSqlite();
    // The last argument, false, makes this request go out without a registered sender. The replies
    // are then looked up by the serial that Send returned.
    const unsigned long anon = client->Send("SQLupdate", [](DovraField& p) {
        p.DeclareItem(QStringLiteral("MsgReply"), DovraData("Rows"));
        p.DeclareItem(QStringLiteral("SQLstmt"), DovraData("CREATE TABLE anon (a INTEGER)"));
    }, false);
    ASSERT_NE(anon, 0u);
    ASSERT_TRUE(client->WaitForEnd(anon, AnswerWaitMs("SQLupdate")));
    const auto rs = client->Replies(anon);
    ASSERT_EQ(rs.size(), 1u);
    ASSERT_TRUE(rs[0].error);
    EXPECT_EQ(rs[0].event->GetMessage(), QStringLiteral("Request without a registered sender refused"));
    // Nothing ran: the table does not exist.
    const auto check = Select(QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE name = 'anon'"));
    // count(*) returns a row even for zero matches, so the expected replies are that one row and
    // the final reply.
    ASSERT_EQ(check.size(), 2u);
    EXPECT_EQ(Value(Columns(check[0]), "n").c_int(), 0);
}

TEST_F(SqlHub, DisconnectWithoutConnectionSendsNothing)
{
    // Empties the reply list, because the size check at the end counts whatever has arrived since
    // this point.
    client->Clear();
    ASSERT_NE(client->Send("SQLdisconnectServer"), 0u);
    // A marker request behind it: replies come in order, so when the marker's
    // answer is here, anything the disconnect sent would be here too.
    ASSERT_NO_FATAL_FAILURE(ExpectNotConnected());
    // The one reply is the marker's own error; a second one could only have come from the
    // disconnect.
    EXPECT_EQ(client->Replies().size(), 1u);
    EXPECT_FALSE(hub->IsConnected());
    // No connect has taken place in this test, and the pump ID is still 0. After a connect it is
    // nonzero, as the next test checks.
    EXPECT_EQ(hub->GetPumpID(), 0u);
}

TEST_F(SqlHub, ConnectReflectsAndSecondConnectIsRefused)
{
    ConnectSqlite();
    EXPECT_TRUE(hub->IsConnected());
    EXPECT_NE(hub->GetPumpID(), 0u);
    // The same database file as the first connect, so the string is known to work and the refusal
    // must come from the existing connection.
    const auto again = ConnectString(SqlTestEnv::SqliteConnectionString(sqliteFile));
    ASSERT_EQ(again.size(), 1u);
    ASSERT_TRUE(again[0].error);
    EXPECT_EQ(again[0].event->GetMessage(), QStringLiteral("Already connected to server"));
    EXPECT_EQ(again[0].event->GetAdvice(), QStringList{QStringLiteral("SQLDriverConnect request abandoned")});
    // The first connection is untouched.
    const auto rs = Select(QStringLiteral("SELECT 41 + 1 AS answer"));
    // One row and the final reply. An answer of 42 shows that the refused connect neither closed
    // nor replaced the connection in use.
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(Value(Columns(rs[0]), "answer").c_int(), 42);
}

TEST_F(SqlHub, SelectSendsOneReplyPerRowThenTheFinalReply)
{
    ConnectSqlite();
    // One column for each kind of value checked below: text, floating point, integer, and a text
    // column that holds a NULL in the second row.
    Update(QStringLiteral("CREATE TABLE bars (d TEXT, close REAL, volume INTEGER, note TEXT)"));
    Update(QStringLiteral("INSERT INTO bars VALUES ('2024-01-02', 10.25, 1000, 'a'), ('2024-01-03', 10.5, 2000, NULL),"
                          " ('2024-01-04', 9.75, 3000, 'c')"));
    const auto rs = Request("SQLselect", [](DovraField& p) {
        p.DeclareItem(QStringLiteral("MsgReply"), DovraData("Rows"));
        p.DeclareItem(QStringLiteral("SQLstmt"), DovraData("SELECT d, close, volume, note FROM bars ORDER BY d"));
        // The tag has a value and a child item. Both must come back with the replies, which shows
        // that the tag is returned as a whole tree and not just as its value.
        DovraField tag = p.DeclareItem(QStringLiteral("MsgReplyTag"), DovraData("req-7"));
        tag.DeclareItem(QStringLiteral("Pane"), DovraData(3));
    });
    // Three rows plus the final reply.
    ASSERT_EQ(rs.size(), 4u);
    // These prices are exact in binary, so the values can be compared with == after their way
    // through the database.
    const double close[] = {10.25, 10.5, 9.75};
    const int volume[] = {1000, 2000, 3000};
    for (int i = 0; i < 3; ++i) {
        const Reply& r = rs[size_t(i)];
        ASSERT_FALSE(r.error);
        EXPECT_EQ(r.name, QStringLiteral("Rows"));
        // In a row reply RSet is the zero-based index of the row; in the final reply it is the
        // number of rows, 3 here.
        EXPECT_EQ(r.Int("RSet"), i);
        EXPECT_EQ(r.Int("Cols"), 4);
        EXPECT_EQ(r.Int("sqlResult"), 0);
        // Items in their order: RSet, Cols, sqlResult, MsgReplyTag, SQL.
        ASSERT_EQ(r.payload.GetCount(), 5);
        const char* order[] = {"RSet", "Cols", "sqlResult", "MsgReplyTag", "SQL"};
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(r.payload.Child(k).GetName(), QString::fromLatin1(order[k]));
        const DovraField tag = r.payload.SelectItem(QStringLiteral("MsgReplyTag"));
        EXPECT_EQ(tag.r_data().c_wstr(), QStringLiteral("req-7"));
        EXPECT_EQ(Value(tag, "Pane").c_int(), 3);
        const DovraField cols = Columns(r);
        ASSERT_EQ(cols.GetCount(), 4);
        EXPECT_EQ(cols.Child(0).GetName(), QStringLiteral("d"));
        EXPECT_EQ(cols.Child(3).GetName(), QStringLiteral("note"));
        EXPECT_EQ(Value(cols, "close").c_type(), DovraType_Double);
        EXPECT_EQ(Value(cols, "close").c_double(), close[i]);
        EXPECT_EQ(Value(cols, "volume").c_type(), DovraType_Int);
        EXPECT_EQ(Value(cols, "volume").c_int(), volume[i]);
    }
    EXPECT_EQ(Value(Columns(rs[0]), "d").c_wstr(), QStringLiteral("2024-01-02"));
    EXPECT_TRUE(Value(Columns(rs[1]), "note").IsNull());
    // A NULL still carries the type of its column, so a reader can tell a missing text from a
    // missing number.
    EXPECT_EQ(Value(Columns(rs[1]), "note").c_type(), DovraType_WStr);
    // The final reply repeats the column count and the tag but has no SQL item. A reader
    // recognises the end by it and learns the row total without counting.
    const Reply& last = rs[3];
    EXPECT_TRUE(last.IsFinal());
    EXPECT_EQ(last.Int("RSet"), 3);
    EXPECT_EQ(last.Int("Cols"), 4);
    EXPECT_FALSE(last.Has("SQL"));
    EXPECT_EQ(Value(last.payload, "MsgReplyTag").c_wstr(), QStringLiteral("req-7"));
    // Replies run on the client's own thread, not the hub's nor the pump's.
    EXPECT_NE(rs[0].thread, hub->GetHubID());
    EXPECT_NE(rs[0].thread, hub->GetPumpID());
}

TEST_F(SqlHub, SelectWithoutRowsGivesOnlyTheFinalReply)
{
    ConnectSqlite();
    Update(QStringLiteral("CREATE TABLE e (a INTEGER, b TEXT)"));
    const auto rs = Select(QStringLiteral("SELECT a, b FROM e"));
    // An empty result is no error: the final reply comes alone, with RSet 0, and still tells the
    // number of columns of the statement.
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_TRUE(rs[0].IsFinal());
    EXPECT_EQ(rs[0].Int("RSet"), 0);
    EXPECT_EQ(rs[0].Int("Cols"), 2);
}

TEST_F(SqlHub, UpdateAnswersOnceWithTheTag)
{
    ConnectSqlite();
    Update(QStringLiteral("CREATE TABLE u (a INTEGER)"));
    const auto rs = Request("SQLupdate", [](DovraField& p) {
        p.DeclareItem(QStringLiteral("MsgReply"), DovraData("Rows"));
        p.DeclareItem(QStringLiteral("SQLstmt"), DovraData("INSERT INTO u VALUES (1), (2)"));
        // An integer tag this time, to show that the tag keeps its type and is not turned into
        // text.
        p.DeclareItem(QStringLiteral("MsgReplyTag"), DovraData(77));
    });
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_TRUE(rs[0].IsFinal());
    EXPECT_EQ(rs[0].Int("RSet"), 0);
    EXPECT_EQ(rs[0].Int("Cols"), 0);
    EXPECT_EQ(Value(rs[0].payload, "MsgReplyTag").c_int(), 77);
    // An update that touches no row is no failure.
    const auto none = Select(QStringLiteral("UPDATE u SET a = 5 WHERE a > 100"), "SQLupdate");
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(none[0].IsFinal()) << ErrorText(none).toStdString();
    const auto rows = Select(QStringLiteral("SELECT sum(a) AS s FROM u"));
    ASSERT_EQ(rows.size(), 2u);
    // 1 + 2 = 3 proves two things at once: both rows of the insert were stored, and the update
    // with a > 100 changed neither of them.
    EXPECT_EQ(Value(Columns(rows[0]), "s").c_int(), 3);
}

TEST_F(SqlHub, BadStatementGivesDiagnosticsInTheErrorReply)
{
    ConnectSqlite();
    const auto rs = Select(QStringLiteral("SELECT * FROM missing_table"));
    ASSERT_EQ(rs.size(), 1u);
    ASSERT_TRUE(rs[0].error);
    const QStringList lines = rs[0].event->GetMessage().split(u'\n');
    // Fatal, since the first line is read next. The message is built from several lines: the
    // diagnostic prefix leads, and the driver's text naming the missing table is somewhere in it.
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("SQLGetDiagRec() -> "))) << lines[0].toStdString();
    EXPECT_TRUE(rs[0].event->GetMessage().contains(QLatin1String("missing_table")));
    EXPECT_EQ(rs[0].event->GetAdvice(), QStringList{QStringLiteral("SQL SELECT request abandoned")});
    EXPECT_EQ(rs[0].event->GetModule(), QStringLiteral("QelpeerHubODBC::On_SQLselect"));
}

TEST_F(SqlHub, ExecuteSpRefusesAnythingButAProcedureName)
{
    ConnectSqlite();
    Update(QStringLiteral("CREATE TABLE keep (a INTEGER)"));
    // Each name breaks the rule in its own way: a second statement after a semicolon, an argument
    // list, a brace that would close an ODBC call escape, a quote, an empty name, and a leading
    // digit.
    const char* bad[] = {"keep; DROP TABLE keep", "p(1)", "p}", "x\" OR \"1", "", "1p"};
    for (const char* name : bad) {
        const auto rs = Request("ExecuteSP", [&](DovraField& p) {
            p.DeclareItem(QStringLiteral("MsgReply"), DovraData("Rows"));
            p.DeclareItem(QStringLiteral("SPname"), DovraData(name));
        });
        // A single reply, and it must be the name error. An error from the database instead would
        // mean that the name had got as far as the driver.
        ASSERT_EQ(rs.size(), 1u) << name;
        ASSERT_TRUE(rs[0].error) << name;
        EXPECT_EQ(rs[0].event->GetMessage(), QStringLiteral("Invalid stored procedure name")) << name;
        EXPECT_EQ(rs[0].event->GetAdvice(), QStringList{QStringLiteral("ExecuteSP request abandoned")});
    }
    const auto rs = Select(QStringLiteral("SELECT count(*) AS n FROM keep"));
    // Two replies mean that the table can still be read. Had the DROP in the first name run, the
    // select would give one error reply instead.
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(Value(Columns(rs[0]), "n").c_int(), 0);
}

TEST_F(SqlHub, DisconnectThenReconnectWorks)
{
    ConnectSqlite();
    // Kept to compare after the reconnect.
    const unsigned pump = hub->GetPumpID();
    ASSERT_NE(client->Send("SQLdisconnectServer"), 0u);
    // Send only posts the request, so the hub can still be connected when it returns. The test
    // therefore waits for the state itself to change before it goes on.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !hub->IsConnected(); }, AnswerWaitMs("SQLdisconnectServer")));
    ASSERT_NO_FATAL_FAILURE(ExpectNotConnected());
    ConnectSqlite();
    EXPECT_EQ(hub->GetPumpID(), pump);   // the pump is reused
    const auto again = Select(QStringLiteral("SELECT 'back' AS w"));
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(Value(Columns(again[0]), "w").c_wstr(), QStringLiteral("back"));
}

TEST_F(SqlHub, ReaderThatDoesNotConsumeHoldsTheSelectBack)
{
    ConnectSqlite();
    FillNumbers();
    // The counter covers whatever is waiting in the framework, not just this select, so the limits
    // below are relative to its value before the select.
    const int before = GetVantroCount(-1);
    unsigned long select = 0;
    ASSERT_NO_FATAL_FAILURE(SendHeldSelect("SELECT i FROM n ORDER BY i", &select));
    // Give the hub time to run ahead if it would.
    QThread::msleep(300);
    // The rows pile up while the handler is held. Without a limit the count would climb towards
    // the 1000 rows of the table during the sleep.
    const int queued = GetVantroCount(-1);
    EXPECT_LE(queued, before + 101 + 2);   // the window, plus the blocked row and the select itself
    // The lower bound keeps the upper one meaningful: a hub that fetched nothing ahead, or a
    // counter that did not see the rows, would pass the first check but not this one.
    EXPECT_GE(queued, before + 50);        // and it did run ahead up to the window
    // Must come before the wait, because the select cannot end while its first row is still held
    // in the handler.
    client->gate = true;
    ASSERT_TRUE(client->WaitForEnd(select, AnswerWaitMs("SQLselect")));
    const auto rs = client->Replies(select);
    // 1000 rows and the final reply, so nothing was dropped while the hub was held back.
    ASSERT_EQ(rs.size(), 1001u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(Value(Columns(rs[size_t(i)]), "i").c_int(), i);
    EXPECT_EQ(rs[1000].Int("RSet"), 1000);
}

TEST_F(SqlHub, SlowReaderKeepsTheQueueBoundedAndGetsEveryRowInOrder)
{
    ConnectSqlite();
    FillNumbers();
    // Set before the select is posted, so the slow reading applies from the first row on.
    client->rowDelayUs = 300;
    const int before = GetVantroCount(-1);
    // Samples what waits in the framework for the whole select.
    std::atomic<bool> sampling{true};
    // The highest count seen. The sampler thread is the only writer, so a plain compare and store
    // is enough to keep the maximum.
    std::atomic<int> most{0};
    std::thread sampler([&] {
        while (sampling.load()) {
            const int n = GetVantroCount(-1);
            if (n > most.load())
                most = n;
            QThread::usleep(200);
        }
    });
    const unsigned long select = client->Send("SQLselect", [&](DovraField& p) {
        p.DeclareItem(QStringLiteral("MsgReply"), DovraData("Rows"));
        p.DeclareItem(QStringLiteral("SQLstmt"), DovraData("SELECT i FROM n ORDER BY i"));
    });
    // The result is stored instead of asserted here. A fatal assertion would leave the function
    // with the sampler still joinable, and destroying a joinable std::thread ends the whole
    // program. A serial of 0 means nothing was posted, so there is nothing to wait for.
    const bool ended = select != 0 && client->WaitForEnd(select, AnswerWaitMs("SQLselect"));
    sampling = false;
    // After the join nothing writes to the maximum any more, and from here on a fatal assertion
    // may leave the test.
    sampler.join();
    ASSERT_TRUE(ended);
    EXPECT_LE(most.load(), before + 101 + 2);   // the window, the row being read and the select
    const auto rs = client->Replies(select);
    ASSERT_EQ(rs.size(), 1001u);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_FALSE(rs[size_t(i)].IsFinal());
        // RSet and the value column both count from 0 in step, so a lost, doubled or swapped row
        // shows up at the first index that differs.
        ASSERT_EQ(rs[size_t(i)].Int("RSet"), i);
        ASSERT_EQ(Value(Columns(rs[size_t(i)]), "i").c_int(), i);
    }
    EXPECT_TRUE(rs[1000].IsFinal());
}

TEST_F(SqlHub, RowsAroundTheBlockSizeArriveWholeAndInOrder)
{
    // Rows are posted in blocks of 32: counts on both sides of one and two
    // blocks, with NULLs and long text inside the blocks. Row i holds i, i / 2
    // (NULL when i % 5 == 2) and a text: 10,000 characters "abab..." when
    // i % 7 == 3, NULL when i % 7 == 4, else "r<i>".
    ConnectSqlite();
    // The numbers are the source from which the next statements fill blk.
    FillNumbers();
    Update(QStringLiteral("CREATE TABLE blk (i INTEGER, half REAL, t TEXT)"));
    // hex(zeroblob(5000)) is 10,000 zeros; replacing each pair by 'ab' gives the long text. The
    // edge of the first block is well covered: row 31 has 15.5 and the long text (31 % 7 = 3),
    // while row 32, the first of the next block, has NULL in both columns (32 % 5 = 2, 32 % 7 =
    // 4).
    Update(QStringLiteral("INSERT INTO blk SELECT i, CASE WHEN i % 5 = 2 THEN NULL ELSE i * 0.5 END,"
                          " CASE WHEN i % 7 = 3 THEN replace(hex(zeroblob(5000)), '00', 'ab')"
                          " WHEN i % 7 = 4 THEN NULL ELSE 'r' || i END FROM n WHERE i < 100"));
    // Built here independently of SQLite, so the comparison covers the length as well as the
    // content: 5000 times two characters.
    QString longText;
    for (int k = 0; k < 5000; ++k)
        longText += QStringLiteral("ab");
    struct Case { const char* name; int rows; };
    const Case cases[] = {{"none", 0}, {"one", 1}, {"block less one", 31}, {"one block", 32},
                          {"block and one", 33}, {"two blocks", 64}, {"two blocks and one", 65}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rs = Select(QStringLiteral("SELECT i, half, t FROM blk WHERE i < %1 ORDER BY i").arg(c.rows));
        // At least one reply is then certain, which makes rs.back() valid after the loop even for
        // the case with no rows.
        ASSERT_EQ(rs.size(), size_t(c.rows) + 1) << ErrorText(rs).toStdString();
        for (int i = 0; i < c.rows; ++i) {
            const Reply& r = rs[size_t(i)];
            ASSERT_FALSE(r.error);
            ASSERT_FALSE(r.IsFinal());
            ASSERT_EQ(r.Int("RSet"), i);
            const DovraField cols = Columns(r);
            EXPECT_EQ(Value(cols, "i").c_int(), i);
            if (i % 5 == 2) {
                EXPECT_TRUE(Value(cols, "half").IsNull()) << i;
                // The NULL must keep the type of the REAL column, also when the row before it in
                // the block held a number.
                EXPECT_EQ(Value(cols, "half").c_type(), DovraType_Double) << i;
            } else {
                // Halves of small integers are exact in binary, so equality is the right
                // comparison.
                EXPECT_EQ(Value(cols, "half").c_double(), i * 0.5) << i;
            }
            if (i % 7 == 3)
                EXPECT_EQ(Value(cols, "t").c_wstr(), longText) << i;
            else if (i % 7 == 4)
                EXPECT_TRUE(Value(cols, "t").IsNull()) << i;
            else
                EXPECT_EQ(Value(cols, "t").c_wstr(), QStringLiteral("r%1").arg(i)) << i;
        }
        EXPECT_TRUE(rs.back().IsFinal());
        // The total in the final reply must count the rows of a partly filled last block too: 33
        // for one block and one, not 32 or 64.
        EXPECT_EQ(rs.back().Int("RSet"), c.rows);
    }
}

TEST_F(SqlHub, DisconnectWaitsForTheRunningSelect)
{
    ConnectSqlite();
    FillNumbers();
    unsigned long select = 0;
    ASSERT_NO_FATAL_FAILURE(SendHeldSelect("SELECT i FROM n ORDER BY i", &select));
    // The select is in the middle of its rows; the disconnect must not pull the
    // connection from under it.
    ASSERT_NE(client->Send("SQLdisconnectServer"), 0u);
    // Leaves the hub time to act on the disconnect. If it did not wait for the select, the
    // connection would be gone by the next check.
    QThread::msleep(200);
    EXPECT_TRUE(hub->IsConnected());
    // With the gate open the select runs to its end, and the disconnect posted behind it can then
    // take effect.
    client->gate = true;
    ASSERT_TRUE(client->WaitForEnd(select, AnswerWaitMs("SQLselect")));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !hub->IsConnected(); }, AnswerWaitMs("SQLdisconnectServer")));
    const auto rs = client->Replies(select);
    ASSERT_EQ(rs.size(), 1001u);
    EXPECT_TRUE(rs[1000].IsFinal());
    // The select delivered its full thousand rows although the disconnect was already waiting.
    EXPECT_EQ(rs[1000].Int("RSet"), 1000);
    // Neither the select nor the delayed disconnect counts as a failure, so the hub reported
    // nothing.
    EXPECT_EQ(reported->Count(), 0u);
}

TEST_F(SqlHub, DeletingTheHubDuringASelectDoesNotHang)
{
    ConnectSqlite();
    FillNumbers();
    unsigned long select = 0;
    ASSERT_NO_FATAL_FAILURE(SendHeldSelect("SELECT i FROM n", &select));
    // The gate is still closed at this point, so the select cannot finish on its own. The hub is
    // gone afterwards, and nothing below may use it.
    hub.reset();   // must return although the select waits for its reader
    // Releases the handler that still holds the first row, so the client is not left blocked when
    // the test ends.
    client->gate = true;
    SUCCEED();
}

TEST_F(SqlHub, ConverterRetypesBuffersByColumnType)
{
    // A column buffer and what it must become. When text is set the string is compared and number
    // is ignored; otherwise the value is compared as a double, also for the integer types.
    struct Case { short sqlType; std::vector<char> bytes; int type; double number; const char16_t* text; };
    // Copies the bytes of an object, as a driver would leave them in a column buffer. The lengths
    // given for texts leave out the terminating zero, so the converter has to go by the length it
    // is told.
    auto raw = [](const void* p, size_t n) { return std::vector<char>(static_cast<const char*>(p), static_cast<const char*>(p) + n); };
    const qint32 i32 = -123456;
    const qint16 i16 = -7;
    const qint64 i64 = 123;
    // 2^53 + 1, the first positive integer a double cannot hold. It must arrive as text with its
    // digits intact, whereas 123 from the same column type becomes a double.
    const qint64 i64big = 9007199254740993LL;
    const double dbl = 0.1;
    const float flt = 1.5f;
    // 165 days before 1970 plus 73060 seconds into the day: -165 * 86400 + 73060 = -14182940, the
    // value expected in the table.
    SQL_TIMESTAMP_STRUCT ts{1969, 7, 20, 20, 17, 40, 0};
    // 25567 days before 1970, times 86400 seconds, gives -2208988800. Like the timestamp above, it
    // checks that times before 1970 come out negative.
    SQL_DATE_STRUCT date{1900, 1, 1};
    const char16_t wide[] = u"abc   ";
    // Rules worth noting in this table: the TINYINT byte 200 stays 200 and does not become -56;
    // SQL_FLOAT takes an 8-byte double and SQL_REAL a 4-byte float; the fixed-width CHAR and WCHAR
    // lose their trailing blanks, while VARCHAR and WVARCHAR keep them. The wide lengths are in
    // bytes, so 12 means six characters.
    const Case cases[] = {
        {SQL_INTEGER, raw(&i32, 4), DovraType_Int, -123456, nullptr},
        {SQL_SMALLINT, raw(&i16, 2), DovraType_Int, -7, nullptr},
        {SQL_TINYINT, {char(200)}, DovraType_Int, 200, nullptr},
        {SQL_BIT, {1}, DovraType_Int, 1, nullptr},
        {SQL_BIGINT, raw(&i64, 8), DovraType_Double, 123, nullptr},
        {SQL_BIGINT, raw(&i64big, 8), DovraType_WStr, 0, u"9007199254740993"},
        {SQL_DOUBLE, raw(&dbl, 8), DovraType_Double, 0.1, nullptr},
        {SQL_FLOAT, raw(&dbl, 8), DovraType_Double, 0.1, nullptr},
        {SQL_REAL, raw(&flt, 4), DovraType_Double, 1.5, nullptr},
        {SQL_DECIMAL, raw("12.5", 4), DovraType_Double, 12.5, nullptr},
        {SQL_NUMERIC, raw("-0.000001", 9), DovraType_Double, -0.000001, nullptr},
        {SQL_TYPE_TIMESTAMP, raw(&ts, sizeof ts), DovraType_Double, -14182940, nullptr},
        {SQL_TYPE_DATE, raw(&date, sizeof date), DovraType_Double, -2208988800.0, nullptr},
        {SQL_CHAR, raw("xyz    ", 7), DovraType_WStr, 0, u"xyz"},
        {SQL_VARCHAR, raw("xyz ", 4), DovraType_WStr, 0, u"xyz "},
        {SQL_WCHAR, raw(wide, 12), DovraType_WStr, 0, u"abc"},
        {SQL_WVARCHAR, raw(wide, 12), DovraType_WStr, 0, u"abc   "},
    };
    for (const Case& c : cases) {
        DovraData v;
        // A copy, because the converter gets a pointer it may write through and the cases are
        // const.
        std::vector<char> buf = c.bytes;
        EXPECT_EQ(SQLGetData_2_DovraData(v, c.sqlType, buf.data(), long(buf.size())), 1);
        EXPECT_EQ(v.c_type(), c.type) << c.sqlType;
        if (c.text)
            EXPECT_EQ(v.c_wstr(), QString::fromUtf16(c.text)) << c.sqlType;
        else
            EXPECT_EQ(v.c_double(), c.number) << c.sqlType;
        // Without a buffer: a null value of the column's type.
        DovraData n(5);
        // The value starts as 5, so a null afterwards must have come from this call.
        SQLGetData_2_DovraData(n, c.sqlType, nullptr, 0);
        EXPECT_TRUE(n.IsNull()) << c.sqlType;
    }
    // Binary data as a byte block; an unknown type leaves the value alone.
    DovraData b;
    // The leading zero byte would cut the data to nothing if it were handled as a string; the
    // block must keep its three bytes.
    char bytes[3] = {0, char(0xff), 7};
    SQLGetData_2_DovraData(b, SQL_VARBINARY, bytes, 3);
    EXPECT_EQ(b.c_type(), DovraType_Bars);
    EXPECT_EQ(b.c_blob(), QByteArray(bytes, 3));
    DovraData keep(17);
    // -99 stands for a column type the converter does not know. The earlier 17 must still be
    // there, neither cleared nor set to null.
    SQLGetData_2_DovraData(keep, -99, bytes, 3);
    EXPECT_EQ(keep.c_int(), 17);
    // An impossible timestamp raises an event.
    SQL_TIMESTAMP_STRUCT bad{2023, 2, 30, 0, 0, 0, 0};
    // February has no 30th, so no number of seconds would be right. The call raises an event that
    // quotes the date, which lets a reader find the bad row.
    const auto ev = SqlTestEnv::CaptureEvent([&] { DovraData v; SQLGetData_2_DovraData(v, SQL_TYPE_TIMESTAMP, &bad, sizeof bad); });
    ASSERT_TRUE(ev.has_value());
    EXPECT_TRUE(ev->GetMessage().contains(QLatin1String("2023-02-30")));
    EXPECT_EQ(ev->GetModule(), QStringLiteral("SQLGetData_2_DovraData"));
}

// ---------------------------------------------------------------------------
// PostgreSQL

TEST_F(SqlHub, PgColumnsArriveExactly)
{
    SqlTestEnv::Pg pg;
    VANTRO_REQUIRE_PG(pg);
    ConnectPg(pg);
    // One row with the cases that differ on PostgreSQL: a blank-padded char(10), typed NULLs,
    // times before 1970, a text of 12,000 characters that takes 24,000 bytes in UTF-8, and bigint
    // values on both sides of 32 bits.
    const auto rs = Select(QStringLiteral(
        "SELECT 'abc'::char(10) AS ch, NULL::integer AS ni, NULL::timestamp AS nt, NULL::text AS nx,"
        " '1969-07-20 20:17:40'::timestamp AS moon, '1950-06-15 08:30:05'::timestamp AS old,"
        " repeat('ü', 12000) AS long, 12.5::decimal(10,2) AS dec, 123::bigint AS big,"
        " 0.1::double precision AS dp, 1234567890123::bigint AS big2"));
    ASSERT_EQ(rs.size(), 2u) << ErrorText(rs).toStdString();
    const DovraField c = Columns(rs[0]);
    // The server pads char(10) to ten characters; the blanks are gone on arrival.
    EXPECT_EQ(Value(c, "ch").c_wstr(), QStringLiteral("abc"));
    EXPECT_TRUE(Value(c, "ni").IsNull());
    EXPECT_EQ(Value(c, "ni").c_type(), DovraType_Int);
    EXPECT_TRUE(Value(c, "nt").IsNull());
    EXPECT_EQ(Value(c, "nt").c_type(), DovraType_Double);
    EXPECT_TRUE(Value(c, "nx").IsNull());
    EXPECT_EQ(Value(c, "nx").c_type(), DovraType_WStr);
    // Seconds since 1970 UTC, computed with Python's calendar.timegm.
    EXPECT_EQ(Value(c, "moon").c_double(), -14182940.0);
    // 7140 days before 1970 plus 30605 seconds: -7140 * 86400 + 30605 = -616865395.
    EXPECT_EQ(Value(c, "old").c_double(), -616865395.0);
    // Counted in characters, not bytes: 12000 times U+00FC. A text cut at a buffer edge, or a
    // character split between two reads, would fail here.
    EXPECT_EQ(Value(c, "long").c_wstr(), QString(12000, QChar(0xfc)));
    EXPECT_EQ(Value(c, "dec").c_double(), 12.5);
    EXPECT_EQ(Value(c, "big").c_double(), 123.0);
    EXPECT_EQ(Value(c, "dp").c_double(), 0.1);
    // Too large for 32 bits but below 2^53, so it arrives as an exact double and not as text.
    EXPECT_EQ(Value(c, "big2").c_double(), 1234567890123.0);
}

TEST_F(SqlHub, PgFetchThatFailsEndsWithTheErrorReply)
{
    SqlTestEnv::Pg pg;
    VANTRO_REQUIRE_PG(pg);
    // Fetching in small batches makes the division by zero surface at a later fetch.
    ConnectPg(pg, {{QStringLiteral("UseDeclareFetch"), QStringLiteral("1")}, {QStringLiteral("Fetch"), QStringLiteral("2")}});
    // x = 1 gives 10 / -2 = -5, x = 2 gives 10 / -1 = -10, and x = 3 divides by zero. With two
    // rows per fetch the first batch is complete and the second one fails.
    const auto rs = Select(QStringLiteral("SELECT 10 / (x - 3) AS q FROM generate_series(1, 5) AS x"));
    ASSERT_EQ(rs.size(), 3u);
    EXPECT_EQ(Value(Columns(rs[0]), "q").c_int(), -5);
    EXPECT_EQ(Value(Columns(rs[1]), "q").c_int(), -10);
    ASSERT_TRUE(rs[2].error);
    EXPECT_TRUE(rs[2].event->GetMessage().contains(QLatin1String("division by zero"))) << rs[2].event->Text().toStdString();
    // A select ends either with the final reply or with the error reply, not with both. A reader
    // must therefore take the error as the end too.
    for (const Reply& r : rs)
        EXPECT_FALSE(r.IsFinal());
}

TEST_F(SqlHub, PgFetchThatFailsAfterManyRowsSendsThemAllBeforeTheErrorReply)
{
    SqlTestEnv::Pg pg;
    VANTRO_REQUIRE_PG(pg);
    // The server computes ten rows per fetch: the one holding x = 70 fails,
    // after 60 rows, more than fit in one posted block of rows.
    ConnectPg(pg, {{QStringLiteral("UseDeclareFetch"), QStringLiteral("1")}, {QStringLiteral("Fetch"), QStringLiteral("10")}});
    // The batches are 1 to 10, 11 to 20 and so on; the seventh, 61 to 70, fails as a whole. Six
    // batches make 60 rows: one full block of 32 and 28 rows in a block not yet full, which must
    // still be sent ahead of the error.
    const auto rs = Select(QStringLiteral("SELECT x, 10 / (x - 70) AS q FROM generate_series(1, 100) AS x"));
    ASSERT_EQ(rs.size(), 61u);
    for (int i = 0; i < 60; ++i) {
        ASSERT_FALSE(rs[size_t(i)].error);
        ASSERT_EQ(rs[size_t(i)].Int("RSet"), i);
        // x starts at 1 and the row index at 0, hence i + 1. The quotient is mostly 0 by integer
        // division and would say nothing about the order.
        ASSERT_EQ(Value(Columns(rs[size_t(i)]), "x").c_int(), i + 1);
    }
    ASSERT_TRUE(rs[60].error);
    EXPECT_TRUE(rs[60].event->GetMessage().contains(QLatin1String("division by zero"))) << rs[60].event->Text().toStdString();
    for (const Reply& r : rs)
        EXPECT_FALSE(r.IsFinal());
}

TEST_F(SqlHub, PgFetchThatFailsAtABlockEdgeSendsTheRowsBeforeItThenTheErrorReply)
{
    SqlTestEnv::Pg pg;
    VANTRO_REQUIRE_PG(pg);
    // The server computes `fetch` rows per fetch and the one holding x = zero
    // fails, so the rows before that fetch arrive: none, one block of 32 less
    // one, exactly one block, one block and one.
    struct Case { const char* name; int fetch; int zero; int rows; };
    // With one row per fetch, the rows before x = zero arrive: 31 for zero = 32. In the "one
    // block" case the batches are 1 to 16, 17 to 32 and 33 to 48; x = 40 lies in the third, so 32
    // rows arrive and the failure falls exactly on the block edge.
    const Case cases[] = {{"no row", 1, 1, 0}, {"block less one", 1, 32, 31}, {"one block", 16, 40, 32},
                          {"block and one", 1, 34, 33}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The batch size is a connection option, so each case needs a connection of its own.
        ConnectPg(pg, {{QStringLiteral("UseDeclareFetch"), QStringLiteral("1")},
                       {QStringLiteral("Fetch"), QString::number(c.fetch)}});
        const auto rs = Select(QStringLiteral("SELECT x, 10 / (x - %1) AS q FROM generate_series(1, 100) AS x").arg(c.zero));
        ASSERT_EQ(rs.size(), size_t(c.rows) + 1);
        for (int i = 0; i < c.rows; ++i) {
            ASSERT_FALSE(rs[size_t(i)].error);
            ASSERT_EQ(rs[size_t(i)].Int("RSet"), i);
            ASSERT_EQ(Value(Columns(rs[size_t(i)]), "x").c_int(), i + 1);
        }
        // For the case without rows this is the first and only reply, so the error must also
        // arrive when no block was ever filled.
        ASSERT_TRUE(rs.back().error);
        EXPECT_TRUE(rs.back().event->GetMessage().contains(QLatin1String("division by zero")))
            << rs.back().event->Text().toStdString();
        ASSERT_NE(client->Send("SQLdisconnectServer"), 0u);
        // The next case connects again and would be refused as already connected if the hub had
        // not finished disconnecting.
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return !hub->IsConnected(); }, AnswerWaitMs("SQLdisconnectServer")));
    }
}

TEST_F(SqlHub, PgBadLoginReportsDiagnosticsWithoutThePassword)
{
    SqlTestEnv::Pg pg;
    VANTRO_REQUIRE_PG(pg);
    // The semicolon and the brace have a meaning of their own in an ODBC connection string, so the
    // password also tests that the value is quoted properly when the string is built.
    const QString wrong = QStringLiteral("Wr0ng;Pass}word");
    const QString cs = SqlTestEnv::PgConnectionString(pg, pg.user, wrong);
    const auto rs = ConnectString(cs);
    ASSERT_EQ(rs.size(), 1u);
    ASSERT_TRUE(rs[0].error);
    const Qelpevent& ev = *rs[0].event;
    const QStringList lines = ev.GetMessage().split(u'\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.first().startsWith(QLatin1String("SQLGetDiagRec() -> "))) << ev.Text().toStdString();
    EXPECT_TRUE(ev.GetMessage().contains(QLatin1String("password authentication failed")));
    // The driver's diagnostics come first and the hub's own line, naming the server, comes last.
    EXPECT_EQ(lines.last(), QStringLiteral("SQLConnect(DBC) failed1, server[%1]").arg(pg.host));
    EXPECT_EQ(ev.GetAdvice(), QStringList{QStringLiteral("SQLDriverConnect request abandoned")});
    // The password is nowhere: not in the event, not in the request sent back,
    // not in what the hub reported.
    EXPECT_FALSE(ev.Text().contains(QLatin1String("Wr0ng")));
    const QString echoed = Value(rs[0].request, "ConnectionString").c_wstr();
    // The check that follows would hold for an empty string as well, so the request must first be
    // shown to have come back with its connection string.
    EXPECT_FALSE(echoed.isEmpty());
    EXPECT_FALSE(echoed.contains(QLatin1String("Wr0ng")));
    EXPECT_TRUE(echoed.contains(QLatin1String("PWD=***")));
    // The report follows the reply, so without this wait the loop below could run over an empty
    // list and check nothing.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return reported->Count() >= 1; }, 5000));
    for (const Qelpevent& e : reported->Events())
        EXPECT_FALSE(e.Text().contains(QLatin1String("Wr0ng")));
    EXPECT_FALSE(hub->IsConnected());
    // The hub can connect after the failure.
    ConnectPg(pg);
    EXPECT_TRUE(hub->IsConnected());
}

TEST_F(SqlHub, PgConnectByServerSettingsAndUserPassword)
{
    SqlTestEnv::Pg pg;
    VANTRO_REQUIRE_PG(pg);
    VantrosqlServer s = SqlTestEnv::PgServer(pg);
    // The server part is given to the hub beforehand; the request then carries no more than the
    // user and the password.
    hub->SetServerSettings(s);
    const auto rs = Request("SQLconnect2server", [&](DovraField& p) {
        p.DeclareItem(QStringLiteral("Username"), DovraData(pg.user));
        p.DeclareItem(QStringLiteral("Password"), DovraData(pg.password));
    });
    ASSERT_EQ(rs.size(), 1u);
    ASSERT_EQ(rs[0].category, QelpCategory::Reflect) << ErrorText(rs).toStdString();
    // The reflected request has its password masked too, so a successful connect does not send it
    // back. The user name stays readable.
    EXPECT_EQ(Value(rs[0].payload, "Password").c_wstr(), QStringLiteral("***"));
    EXPECT_EQ(Value(rs[0].payload, "Username").c_wstr(), pg.user);
    // Asks the server itself who is logged in, which shows that the name in the request was used
    // for the login.
    const auto who = Select(QStringLiteral("SELECT current_user::text AS u"));
    ASSERT_EQ(who.size(), 2u);
    EXPECT_EQ(Value(Columns(who[0]), "u").c_wstr(), pg.user);
}

TEST_F(SqlHub, PgConnectByDataSourceNameFailsWithServerName)
{
    SqlTestEnv::Pg pg;
    VANTRO_REQUIRE_PG(pg);
    // The data source name below is looked up in an odbc.ini found through this variable. Without
    // it the test could not connect at all, so it is skipped instead of failing.
    if (qEnvironmentVariable("ODBCSYSINI").isEmpty())
        GTEST_SKIP() << "no test odbc.ini (ODBCSYSINI unset)";
    // The data source of the test odbc.ini, with a wrong password first.
    auto send = [&](const QString& password) {
        return Request("SQLconnect2server", [&](DovraField& p) {
            // The driver manager finds the server by DataSource. ServerName is the name that the
            // error message shows, as the check for server[pricedb] confirms.
            p.DeclareItem(QStringLiteral("DataSource"), DovraData("VantroPG"));
            p.DeclareItem(QStringLiteral("ServerName"), DovraData("pricedb"));
            p.DeclareItem(QStringLiteral("Username"), DovraData(pg.user));
            p.DeclareItem(QStringLiteral("Password"), DovraData(password));
        });
    };
    const auto bad = send(QStringLiteral("not-it"));
    ASSERT_EQ(bad.size(), 1u);
    ASSERT_TRUE(bad[0].error);
    EXPECT_TRUE(bad[0].event->GetMessage().endsWith(QLatin1String("SQLConnect(DBC) failed1, server[pricedb]")));
    EXPECT_EQ(bad[0].event->GetAdvice(), QStringList{QStringLiteral("SQLconnect2server request abandoned")});
    EXPECT_EQ(Value(bad[0].request, "Password").c_wstr(), QStringLiteral("***"));
    // The same request with the right password, on the same hub: the failed attempt must not leave
    // it in a state that refuses a new connect.
    const auto good = send(pg.password);
    ASSERT_EQ(good.size(), 1u);
    EXPECT_EQ(good[0].category, QelpCategory::Reflect) << ErrorText(good).toStdString();
}

TEST_F(SqlHub, PgExecuteSpBindsArgumentsAndReturnsRows)
{
    SqlTestEnv::Pg pg;
    VANTRO_REQUIRE_PG(pg);
    ConnectPg(pg);
    // This and the OR REPLACE below let the test run again when an earlier run stopped before its
    // final DROP.
    Update(QStringLiteral("CREATE SCHEMA IF NOT EXISTS vantro"));
    Update(QStringLiteral("CREATE OR REPLACE FUNCTION vantro.scaled(n integer, f double precision, label text)"
                          " RETURNS TABLE(k integer, v double precision, t text) LANGUAGE sql AS"
                          " $$ SELECT g, g * f, label || g FROM generate_series(1, n) AS g $$"));
    const auto rs = Request("ExecuteSP", [](DovraField& p) {
        p.DeclareItem(QStringLiteral("MsgReply"), DovraData("Rows"));
        p.DeclareItem(QStringLiteral("SPname"), DovraData("vantro.scaled"));
        DovraField args = p.DeclareItem(QStringLiteral("SPparams"));
        // The arguments are listed in the order in which the function declares its parameters: an
        // integer, a double and a text, so three types are bound.
        args.r_Desc().PushBack(QStringLiteral("n"), DovraData(3));
        args.r_Desc().PushBack(QStringLiteral("f"), DovraData(0.5));
        // Pasted into the statement, this text would end the literal and comment out the rest. As
        // a bound argument it comes back unchanged in column t, with the row number behind it.
        args.r_Desc().PushBack(QStringLiteral("label"), DovraData("x'; --"));
    });
    ASSERT_EQ(rs.size(), 4u) << ErrorText(rs).toStdString();
    for (int i = 0; i < 3; ++i) {
        const DovraField c = Columns(rs[size_t(i)]);
        EXPECT_EQ(rs[size_t(i)].Int("RSet"), i);
        EXPECT_EQ(Value(c, "k").c_int(), i + 1);
        // The second row, for example, has k = 2, v = 2 * 0.5 = 1.0 and t = "x'; --2".
        EXPECT_EQ(Value(c, "v").c_double(), (i + 1) * 0.5);
        EXPECT_EQ(Value(c, "t").c_wstr(), QStringLiteral("x'; --%1").arg(i + 1));
    }
    EXPECT_TRUE(rs[3].IsFinal());
    EXPECT_EQ(rs[3].Int("RSet"), 3);
    EXPECT_EQ(rs[3].Int("Cols"), 3);
    Update(QStringLiteral("DROP SCHEMA vantro CASCADE"));
}

TEST_F(SqlHub, PgDestructorClosesTheConnection)
{
    SqlTestEnv::Pg pg;
    VANTRO_REQUIRE_PG(pg);
    // The application name marks this hub's connection on the server, so that the admin session
    // can pick it out in pg_stat_activity.
    const QString app = QStringLiteral("vantro_dtor_test");
    ConnectPg(pg, {{QStringLiteral("pqopt"), QStringLiteral("application_name=") + app}});
    // A connection of its own, opened without that application name: it does not count itself and
    // it outlives the hub.
    SqlTestEnv::Session admin(SqlTestEnv::PgConnectionString(pg));
    auto count = [&] { return PgSessions(admin, app, false); };
    // Shows that the count does find the connection. Without this, the 0 expected at the end would
    // prove nothing.
    EXPECT_EQ(count(), 1);
    hub.reset();
    // The server ends the backend shortly after the client has gone.
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return count() == 0; }, 10000));
}

TEST_F(SqlHub, PgDeletingTheHubCancelsALongStatement)
{
    SqlTestEnv::Pg pg;
    VANTRO_REQUIRE_PG(pg);
    const QString app = QStringLiteral("vantro_cancel_test");
    ConnectPg(pg, {{QStringLiteral("pqopt"), QStringLiteral("application_name=") + app}});
    SqlTestEnv::Session admin(SqlTestEnv::PgConnectionString(pg));
    // Counts running statements only, so an open but idle connection does not keep it at 1.
    auto active = [&] { return PgSessions(admin, app, true); };
    // The cancel goes out from a thread of its own; on a loaded machine that thread may
    // start later than the default half of closeMs, when the hub gives up on the
    // connection instead (and the server, not hearing of it, sleeps on). What is tested
    // here is the cancel, so it is given the time to go out.
    VantrosqlTimeouts timeouts = hub->GetTimeouts();
    timeouts.closeMs = 20000;
    hub->SetTimeouts(timeouts);
    // pg_sleep keeps the server busy for 120 seconds without sending a row, so the hub is waiting
    // inside the statement when it is deleted.
    ASSERT_NE(client->Send("SQLselect", [](DovraField& p) {
                  p.DeclareItem(QStringLiteral("MsgReply"), DovraData("Rows"));
                  p.DeclareItem(QStringLiteral("SQLstmt"), DovraData("SELECT pg_sleep(120)::text AS slept"));
              }),
              0u);
    // The hub may be deleted only once the server is really running the statement; before that
    // there would be nothing to cancel.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return active() == 1; }, 10000));
    // Returns once the server has cancelled the statement, long before it would end.
    hub.reset();
    // The limits here are far below the 120 seconds of the sleep, so reaching 0 means that the
    // statement was stopped and did not just run out.
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return active() == 0; }, 10000));
}

TEST_F(SqlHub, PgThousandRequestsFromTwoThreadsLoseNothing)
{
    SqlTestEnv::Pg pg;
    VANTRO_REQUIRE_PG(pg);
    ConnectPg(pg);
    Update(QStringLiteral("DROP TABLE IF EXISTS vantro_two"));
    Update(QStringLiteral("CREATE TABLE vantro_two (who text, seq integer)"));
    // The replies to the connect and to the two updates would otherwise count towards the 1000
    // ends awaited below.
    client->Clear();
    // Two posting threads, 500 requests each: every even request inserts, every odd
    // one counts the rows of its thread so far. Replies are told apart by tag.
    constexpr int kEach = 500;
    // Runs in both threads with its own name and its own reply name. The tags look like "A:7", so
    // each reply can be traced back to its thread and its request.
    auto run = [&](const char* who, const char* reply) {
        for (int i = 0; i < kEach; ++i) {
            const QString tag = QStringLiteral("%1:%2").arg(QLatin1String(who)).arg(i);
            client->Send(i % 2 == 0 ? "SQLupdate" : "SQLselect", [&](DovraField& p) {
                p.DeclareItem(QStringLiteral("MsgReply"), DovraData(reply));
                p.DeclareItem(QStringLiteral("MsgReplyTag"), DovraData(tag));
                p.DeclareItem(QStringLiteral("SQLstmt"),
                              DovraData(i % 2 == 0 ? QStringLiteral("INSERT INTO vantro_two VALUES ('%1', %2)").arg(QLatin1String(who)).arg(i)
                                                   : QStringLiteral("SELECT count(*) AS n FROM vantro_two WHERE who = '%1'").arg(QLatin1String(who))));
            });
        }
    };
    std::thread a(run, "A", "RowsA");
    std::thread b(run, "B", "RowsB");
    a.join();
    b.join();
    // Counts finished requests. An error ends a request as well; counting it lets the wait finish
    // and the loop below print the error, where otherwise the test would sit until its timeout.
    auto finals = [](const std::vector<Reply>& rs) {
        int n = 0;
        for (const Reply& r : rs)
            n += r.IsFinal() || r.error ? 1 : 0;
        return n;
    };
    // Row replies arrive in the same list, so waiting for a number of replies would not do; 1000
    // ends, 500 for each thread, are what is needed.
    ASSERT_TRUE(client->WaitFor([&](const std::vector<Reply>& rs) { return finals(rs) >= 2 * kEach; }, 120000))
        << finals(client->Replies());
    const auto rs = client->Replies();
    int rowReplies = 0;
    for (const Reply& r : rs) {
        ASSERT_FALSE(r.error) << r.event->Text().toStdString();
        const QString tag = Value(r.payload, "MsgReplyTag").c_wstr();
        const QStringList parts = tag.split(u':');
        ASSERT_EQ(parts.size(), 2);
        // The reply name and the tag must agree on the thread, or replies of the two have been
        // mixed up.
        EXPECT_EQ(r.name, parts[0] == QLatin1String("A") ? QStringLiteral("RowsA") : QStringLiteral("RowsB"));
        const int i = parts[1].toInt();
        if (!r.IsFinal()) {
            // The count sees exactly the inserts this thread posted before it.
            ++rowReplies;
            EXPECT_EQ(i % 2, 1);
            // For i = 7 the inserts 0, 2, 4 and 6 came before, so the count is (7 + 1) / 2 = 4.
            // This holds only if the requests of one thread run in the order in which they were
            // posted, whatever the other thread does in between.
            EXPECT_EQ(Value(Columns(r), "n").c_double(), double((i + 1) / 2)) << tag.toStdString();
        }
    }
    // Each thread posts 250 selects with one row each; the two together make 500, which happens to
    // equal kEach.
    EXPECT_EQ(rowReplies, kEach);
    const auto check = Select(QStringLiteral("SELECT who, count(*) AS n, sum(seq) AS s FROM vantro_two GROUP BY who ORDER BY who"));
    // One row for each thread and the final reply.
    ASSERT_EQ(check.size(), 3u);
    // 250 inserts per thread with seq 0, 2, ..., 498: sum 62250.
    for (int k = 0; k < 2; ++k) {
        // count(*) and sum() of integers are bigint on PostgreSQL, and those arrive as doubles,
        // hence c_double.
        EXPECT_EQ(Value(Columns(check[size_t(k)]), "n").c_double(), 250.0);
        EXPECT_EQ(Value(Columns(check[size_t(k)]), "s").c_double(), 62250.0);
    }
    Update(QStringLiteral("DROP TABLE vantro_two"));
}
