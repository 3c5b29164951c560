#include "HubTestClient.h"
#include "HubSettled.h"
#include "TestSupport.h"
#include <QTemporaryDir>
#include <QThread>

namespace VantrosqlHubTest {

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

int SqlClient::Send(const char* name, const std::function<void(DovraField&)>& fill, bool own)
{
    QelpeerMsg msg(GetQelpaddrHub(), g_oQelpaddrODBCserver, name);
    if (fill)
        fill(msg.r_datn());
    if (own)
        AssignOwnership(msg);
    return PostQelpeerMsg(std::move(msg));
}

void SqlClient::Add(Reply r)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies.push_back(std::move(r));
}

std::vector<Reply> SqlClient::Replies() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_replies;
}

void SqlClient::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies.clear();
}

bool SqlClient::WaitFor(const std::function<bool(const std::vector<Reply>&)>& pred, int timeoutMs) const
{
    return VantroTest::PumpUntil([&] { return pred(Replies()); }, timeoutMs);
}

bool SqlClient::WaitForEnd(int timeoutMs) const
{
    return WaitFor(
        [](const std::vector<Reply>& rs) {
            for (const Reply& r : rs)
                if (r.error || r.category == QelpCategory::Reflect || r.IsFinal())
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
    if (const QelpeerMsg* request = (*msg)[1])
        r.request = request->r_datn().Clone();
    Add(std::move(r));
    return 1;
}

int SqlClient::On_Row(QelpeerMsg* msg)
{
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
    if (client)
        client->gate = true;
    hub.reset();
    EXPECT_TRUE(VantroTest::HubSettled()) << VantroTest::HubPending() << " hub jobs still pending";
    home.reset();
    client.reset();
    reported.reset();
    CleanupVantro();
    m_dir.reset();
}

std::vector<Reply> HubFixture::Request(const char* name, const std::function<void(DovraField&)>& fill)
{
    client->Clear();
    EXPECT_EQ(client->Send(name, fill), 1) << name;
    EXPECT_TRUE(client->WaitForEnd()) << "no end of " << name;
    return client->Replies();
}

std::vector<Reply> HubFixture::Select(const QString& sql, const char* request)
{
    return Request(request, [&](DovraField& p) {
        p.DeclareItem(QStringLiteral("MsgReply"), DovraData("Rows"));
        p.DeclareItem(QStringLiteral("SQLstmt"), DovraData(sql));
    });
}

std::vector<Reply> HubFixture::ConnectString(const QString& cs)
{
    return Request("SQLDriverConnect", [&](DovraField& p) { p.DeclareItem(QStringLiteral("ConnectionString"), DovraData(cs)); });
}

void HubFixture::ConnectSqlite()
{
    const auto rs = ConnectString(SqlTestEnv::SqliteConnectionString(sqliteFile));
    ASSERT_EQ(rs.size(), 1u);
    ASSERT_FALSE(rs[0].error) << (rs[0].event ? rs[0].event->Text().toStdString() : std::string());
    ASSERT_EQ(rs[0].category, QelpCategory::Reflect);
}

} // namespace VantrosqlHubTest
