/*
 * Sends requests to the SQL hub, collects the replies and gives tests a fixture that turns the two
 * into synchronous calls. Send stamps a request with a serial and posts it; the reply handlers
 * copy what comes back into a Reply, and Add files it under that serial. The waiting methods pump
 * the event loop on the test's side and poll copies of the reply list, which a mutex guards
 * against the handlers' thread. The fixture starts the framework, both hubs and the client in a
 * fixed order and takes them down so that no handler outlives what it uses.
 */
#include "HubTestClient.h"
#include "HubSettled.h"
#include "TestSupport.h"
#include <QTemporaryDir>
#include <QThread>

namespace VantrosqlHubTest {

// A missing item gives -99999, so it cannot pass for a real 0 or for the 100 that marks a final
// reply.
int Reply::Int(const char* item) const
{
    const DovraField f = payload.SelectItem(QString::fromLatin1(item));
    return f ? f.r_data().c_int() : -99999;
}

bool Reply::Has(const char* item) const
{
    return payload && payload.Exists(QString::fromLatin1(item));
}

DovraData Value(const DovraField& node, const char* name)
{
    const DovraField f = node.SelectItem(QString::fromUtf8(name));
    return f ? DovraData(f.r_data()) : DovraData();
}

DovraField Columns(const Reply& r)
{
    return r.payload.SelectItem(QStringLiteral("SQL"));
}

// Connects and disconnects end by a reflect, but statements have no reflect entry and end by an
// error or a final row reply. A request's MsgReply must name one of the row entries here, or
// On_Row is not reached.
const Qelp_MSGMAP* SqlClient::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(), {
        Qelp_MSGMAP::Exception(&SqlClient::On_Error),
        Qelp_MSGMAP::Reflect("SQLDriverConnect", &SqlClient::On_Reflect),
        Qelp_MSGMAP::Reflect("SQLconnect2server", &SqlClient::On_Reflect),
        Qelp_MSGMAP::Reflect("SQLdisconnectServer", &SqlClient::On_Reflect),
        Qelp_MSGMAP::Catch("SQLDriverConnect", &SqlClient::On_Error),
        Qelp_MSGMAP::Catch("SQLconnect2server", &SqlClient::On_Error),
        Qelp_MSGMAP::Catch("SQLdisconnectServer", &SqlClient::On_Error),
        Qelp_MSGMAP::Catch("SQLselect", &SqlClient::On_Error),
        Qelp_MSGMAP::Catch("SQLupdate", &SqlClient::On_Error),
        Qelp_MSGMAP::Catch("ExecuteSP", &SqlClient::On_Error),
        Qelp_MSGMAP::Request("Rows", &SqlClient::On_Row),
        Qelp_MSGMAP::Request("RowsA", &SqlClient::On_Row),
        Qelp_MSGMAP::Request("RowsB", &SqlClient::On_Row),
    });
    return &map;
}

namespace {
// The item of each request holding its serial: the hub sends it back in the
// reflect, and in the copy of the request an error reply carries.
const QString& SerialItem()
{
    static const QString name = QStringLiteral("TestClientSerial");
    return name;
}
} // namespace

unsigned long SqlClient::Send(const char* name, const std::function<void(DovraField&)>& fill, bool own)
{
    QelpeerMsg msg(GetQelpaddrHub(), g_oQelpaddrODBCserver, name);
    if (fill)
        fill(msg.r_datn());
    if (own)
        AssignOwnership(msg);
    // Read after fill has run, since fill is what adds MsgReply; without it the request is not
    // listed as a statement.
    const DovraField rows = msg.r_datn().SelectItem(QStringLiteral("MsgReply"));
    const QString rowName = rows ? rows.r_data().c_wstr() : QString();
    // Held from numbering to posting, so two threads cannot post in a different order from their
    // serials; Add's oldest-first match depends on that.
    std::lock_guard<std::mutex> sending(m_sendMutex);
    unsigned long serial = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        serial = ++m_lastSerial;
        // Listed before the post, because a row reply can arrive before PostQelpeerMsg returns.
        // m_mutex is released first, so Add can run meanwhile.
        if (!rowName.isEmpty())
            m_statements.emplace_back(serial, rowName);
    }
    msg.r_datn().DeclareItem(SerialItem(), DovraData(int(serial)));
    if (PostQelpeerMsg(std::move(msg)) == 1)
        return serial;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A request that was not taken gets no replies; left in the list, it would claim rows meant
    // for a later statement with the same row name.
    std::erase_if(m_statements, [serial](const auto& s) { return s.first == serial; });
    return 0;
}

void SqlClient::Add(Reply r)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An error reply carries the serial in the returned copy of the request, other replies in
    // their own payload.
    const DovraField& request = r.error ? r.request : r.payload;
    if (const DovraField own = request ? request.SelectItem(SerialItem()) : DovraField()) {
        r.serial = unsigned(own.r_data().c_int());
    } else if (!r.error && r.category == QelpCategory::Request) {
        // With serials 4 and 5 both waiting for "Rows", each row goes to 4 until its final reply
        // removes it below; the next row then goes to 5.
        for (const auto& [serial, rowName] : m_statements)
            if (rowName == r.name) {
                r.serial = serial;
                break;
            }
    }
    if (r.serial && r.Ends())
        std::erase_if(m_statements, [&r](const auto& s) { return s.first == r.serial; });
    // A reply that matched nothing is kept too, with serial 0.
    m_replies.push_back(std::move(r));
}

std::vector<Reply> SqlClient::Replies() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_replies;
}

std::vector<Reply> SqlClient::Replies(unsigned long serial) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Reply> out;
    for (const Reply& r : m_replies)
        if (r.serial == serial)
            out.push_back(r);
    return out;
}

// Open statements and the serial counter are left alone, so replies still on their way are filed
// correctly after a clear.
void SqlClient::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies.clear();
}

// The predicate gets a fresh copy at each poll and runs without m_mutex held, so it may itself
// call the client's methods.
bool SqlClient::WaitFor(const std::function<bool(const std::vector<Reply>&)>& pred, int timeoutMs) const
{
    return VantroTest::PumpUntil([&] { return pred(Replies()); }, timeoutMs);
}

// Polls the stored replies, so clearing them after the end has arrived makes this run to its
// timeout.
bool SqlClient::WaitForEnd(unsigned long serial, int timeoutMs) const
{
    return VantroTest::PumpUntil(
        [&] {
            for (const Reply& r : Replies(serial))
                if (r.Ends())
                    return true;
            return false;
        },
        timeoutMs);
}

// What every reply handler keeps of its message, on the thread it runs on.
Reply ReceivedReply(QelpeerMsg* msg)
{
    Reply r;
    r.name = msg->GetName();
    r.category = msg->GetCategory();
    // A deep copy, because the test reads the payload on another thread after the handler has
    // returned.
    r.payload = msg->r_datn().Clone();
    r.thread = VantroThreadID();
    return r;
}

int SqlClient::On_Reflect(QelpeerMsg* msg)
{
    Add(ReceivedReply(msg));
    return 1;
}

int SqlClient::On_Error(QelpeerMsg* msg)
{
    Reply r = ReceivedReply(msg);
    r.error = true;
    r.event = msg->ExtractQelpevent();
    // Without the request's copy the reply keeps serial 0, and WaitForEnd on that request does not
    // see it.
    if (const QelpeerMsg* request = (*msg)[1])
        r.request = request->r_datn().Clone();
    Add(std::move(r));
    return 1;
}

int SqlClient::On_Row(QelpeerMsg* msg)
{
    // Counted before the gate, so a test can tell that a row has arrived while the handler is
    // still blocked.
    ++rowsEntered;
    while (!gate.load())
        QThread::msleep(1);
    if (const int us = rowDelayUs.load())
        QThread::usleep(unsigned(us));
    Add(ReceivedReply(msg));
    return 1;
}

// ---------------------------------------------------------------------------

void HubFixture::SetUp()
{
    ASSERT_EQ(StartupVantro(64), 1);
    reported = std::make_unique<QelpeventCapture>();
    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dir->isValid());
    sqliteFile = m_dir->filePath(QStringLiteral("hub.db"));
    home = std::make_unique<QelpeerHub>("SqlClientHome");
    ASSERT_NE(home->SpawnHub(), 0u);
    hub = std::make_unique<QelpeerHubODBC>(L"ODBC");
    client = std::make_unique<SqlClient>();
    // First registration decides where the client's replies run: its own thread.
    ASSERT_EQ(home->RegisterTarget(client.get(), QELP_REGID), 1);
    ASSERT_EQ(hub->RegisterTarget(client.get(), QELP_REGID), 1);
    ASSERT_NE(hub->SpawnHub(), 0u);
}

void HubFixture::TearDown()
{
    // A closed gate would keep On_Row looping forever and hold up the thread that the shutdown
    // below has to end.
    if (client)
        client->gate = true;
    // The SQL hub goes first, then the hub whose thread runs the handlers, and the client last. A
    // test may already have reset the hub; a second reset does nothing.
    hub.reset();
    EXPECT_TRUE(VantroTest::HubSettled()) << VantroTest::HubPending() << " hub jobs still pending";
    home.reset();
    client.reset();
    reported.reset();
    CleanupVantro();
    m_dir.reset();
}

// With a statement limit of 1 s and closeMs 1000, a select gets 1 * 1000 + 1000 = 2000 ms plus
// kSoonMs. A limit of 0 leaves the 60000 ms guard in place.
int HubFixture::AnswerWaitMs(const char* name) const
{
    const VantrosqlTimeouts t = hub->GetTimeouts();
    const QByteArray request(name);
    int hubMs = kNoLimitGuardMs;
    if (request == "SQLDriverConnect" || request == "SQLconnect2server") {
        if (t.connectSeconds > 0)
            hubMs = t.connectSeconds * 1000;
    } else if (t.statementSeconds > 0) {
        hubMs = t.statementSeconds * 1000 + t.closeMs;
    }
    return hubMs + VantroTest::kSoonMs;
}

std::vector<Reply> HubFixture::Request(const char* name, const std::function<void(DovraField&)>& fill)
{
    const unsigned long serial = client->Send(name, fill);
    if (serial == 0) {
        ADD_FAILURE() << name << " not posted";
        return {};
    }
    // A timeout is recorded without stopping, so the caller still gets the replies that did
    // arrive.
    EXPECT_TRUE(client->WaitForEnd(serial, AnswerWaitMs(name))) << "no end of " << name;
    return client->Replies(serial);
}

std::vector<Reply> HubFixture::Select(const QString& sql, const char* request)
{
    // Capturing by reference is enough, as Send calls fill before it returns.
    return Request(request, [&](DovraField& p) {
        p.DeclareItem(QStringLiteral("MsgReply"), DovraData("Rows"));
        p.DeclareItem(QStringLiteral("SQLstmt"), DovraData(sql));
    });
}

std::vector<Reply> HubFixture::ConnectString(const QString& cs)
{
    return Request("SQLDriverConnect", [&](DovraField& p) { p.DeclareItem(QStringLiteral("ConnectionString"), DovraData(cs)); });
}

// A failed ASSERT only leaves this method, so a caller that must stop has to check for the fatal
// failure itself.
void HubFixture::ConnectSqlite()
{
    const auto rs = ConnectString(SqlTestEnv::SqliteConnectionString(sqliteFile));
    ASSERT_EQ(rs.size(), 1u);
    ASSERT_FALSE(rs[0].error) << (rs[0].event ? rs[0].event->Text().toStdString() : std::string());
    ASSERT_EQ(rs[0].category, QelpCategory::Reflect);
}

} // namespace VantrosqlHubTest
