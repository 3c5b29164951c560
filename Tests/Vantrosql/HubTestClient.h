#pragma once
// A sender of SQL hub requests, as the SQL store pane and the login dialogs are:
// registered with the hub, owner of its requests, with reply entries for each.
#include "QelpeerHubODBC.h"
#include "SqlTestEnv.h"
#include "Vantrohub.h"
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace VantrosqlHubTest {

// One reply as the client received it.
struct Reply
{
    QString name;                     // message name
    QelpCategory category = QelpCategory::Request;
    bool error = false;               // an error reply
    DovraField payload;               // deep copy of the payload
    std::optional<Qelpevent> event;   // error replies
    DovraField request;               // error replies: the failed request's payload as sent back
    unsigned thread = 0;

    int Int(const char* item) const;
    bool Has(const char* item) const;
    bool IsFinal() const { return !error && Has("sqlResult") && Int("sqlResult") == 100; }
};

class SqlClient : public QelpeerTarget
{
    QELP_DECLARE_MSGMAP()

public:
    SqlClient() : QelpeerTarget(nullptr, 0) {}
    ~SqlClient() override { DetachTarget(); }

    // Builds, owns and posts a request to the SQL hub. `fill` adds the payload items.
    // own false: the request carries no owner (an anonymous sender).
    int Send(const char* name, const std::function<void(DovraField&)>& fill = {}, bool own = true);

    std::vector<Reply> Replies() const;
    void Clear();
    // Waits (pumping the event loop) until pred holds for the replies so far.
    bool WaitFor(const std::function<bool(const std::vector<Reply>&)>& pred, int timeoutMs = 20000) const;
    // Waits for a reply that ends a request: a reflect, an error, or a final reply.
    bool WaitForEnd(int timeoutMs = 20000) const;
    // While closed, the row handler blocks (a reader that does not consume).
    std::atomic<bool> gate{true};
    // Row handler calls so far (also while blocked).
    std::atomic<int> rowsEntered{0};
    // Microseconds the row handler sleeps per row (a slow reader).
    std::atomic<int> rowDelayUs{0};

    int On_Reflect(QelpeerMsg* msg);
    int On_Error(QelpeerMsg* msg);
    int On_Row(QelpeerMsg* msg);

private:
    void Add(Reply r);
    mutable std::mutex m_mutex;
    std::vector<Reply> m_replies;
};

// Every test: a started framework, the SQL hub "ODBC" on its own thread, and a
// client whose replies arrive on a thread of its own (its hub "SqlClientHome").
class HubFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The request and its end, synchronously; the replies in order of arrival.
    std::vector<Reply> Request(const char* name, const std::function<void(DovraField&)>& fill = {});
    std::vector<Reply> Select(const QString& sql, const char* request = "SQLselect");
    std::vector<Reply> ConnectString(const QString& connectionString);
    void ConnectSqlite();

    std::unique_ptr<QelpeerHub> home;
    std::unique_ptr<QelpeerHubODBC> hub;
    std::unique_ptr<SqlClient> client;
    std::unique_ptr<QelpeventCapture> reported;
    QString sqliteFile;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A child's value of a payload node.
DovraData Value(const DovraField& node, const char* name);
// The "SQL" node of a row reply.
DovraField Columns(const Reply& r);

} // namespace VantrosqlHubTest
