#pragma once
// A sender of SQL hub requests, as the SQL store pane and the login dialogs are:
// registered with the hub, owner of its requests, with reply entries for each.
// Each request gets a serial, and each reply is filed under the request it
// answers: a reply that comes after its sender stopped waiting for it is never
// taken for the answer to a later request.
#include "QelpeerHubODBC.h"
#include "SqlTestEnv.h"
#include "Vantrohub.h"
#include <QTemporaryDir>
#include <atomic>
#include <deque>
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
    unsigned long serial = 0;         // the request it answers (0: none of this client's)

    int Int(const char* item) const;
    bool Has(const char* item) const;
    bool IsFinal() const { return !error && Has("sqlResult") && Int("sqlResult") == 100; }
    // Ends its request: a reflect, an error, or a final reply.
    bool Ends() const { return error || category == QelpCategory::Reflect || IsFinal(); }
};

class SqlClient : public QelpeerTarget
{
    QELP_DECLARE_MSGMAP()

public:
    SqlClient() : QelpeerTarget(nullptr, 0) {}
    ~SqlClient() override { DetachTarget(); }

    // Builds, owns and posts a request to the SQL hub. `fill` adds the payload items.
    // own false: the request carries no owner (an anonymous sender). Returns the
    // request's serial, 0 when the framework did not take it.
    unsigned long Send(const char* name, const std::function<void(DovraField&)>& fill = {}, bool own = true);

    // Every reply so far, or those answering one request, in order of arrival.
    std::vector<Reply> Replies() const;
    std::vector<Reply> Replies(unsigned long serial) const;
    void Clear();
    // Waits (pumping the event loop) until pred holds for the replies so far.
    bool WaitFor(const std::function<bool(const std::vector<Reply>&)>& pred, int timeoutMs) const;
    // Waits for the reply that ends the request: its reflect, its error, or its final reply.
    bool WaitForEnd(unsigned long serial, int timeoutMs) const;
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
    // Files the reply under its request.
    void Add(Reply r);
    std::mutex m_sendMutex;          // serials in the order the requests are posted
    mutable std::mutex m_mutex;
    std::vector<Reply> m_replies;
    unsigned long m_lastSerial = 0;
    // Statement requests not yet ended, oldest first, with the name of their row
    // replies, which carry nothing else of the request: the hub answers requests
    // in order, so such a reply answers the oldest of them with its name.
    std::deque<std::pair<unsigned long, QString>> m_statements;
};

// Every test: a started framework, the SQL hub "ODBC" on its own thread, and a
// client whose replies arrive on a thread of its own (its hub "SqlClientHome").
class HubFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // How long the hub may take to answer a request of this name under the limits
    // set now (a connect its login limit; a statement or disconnect its statement
    // limit and close limit; without a statement limit, kNoLimitGuardMs), and
    // VantroTest::kSoonMs more for a loaded machine to pass the reply on.
    int AnswerWaitMs(const char* name) const;
    static constexpr int kNoLimitGuardMs = 60000;
    // The request and its end, synchronously; its replies in order of arrival. A
    // request not ended within AnswerWaitMs is a failure.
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
