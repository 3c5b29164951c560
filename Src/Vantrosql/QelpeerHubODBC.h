#pragma once
// QelpeerHubODBC: the SQL hub. One peer-message hub that owns one ODBC
// environment and connection and serves named requests sent to the address
// g_oQelpaddrODBCserver; every answer travels back as a peer message.
//
// Requests (payload items are text unless said otherwise):
//   "SQLDriverConnect"    "ConnectionString" (build it with Vantrosql_BuildConnectionString),
//                         "ServerName" optional, for the failure text only (else the
//                         string's SERVER).
//   "SQLconnect2server"   "Username", "Password"; the server comes from the hub's settings
//                         (SetServerSettings), which the optional items "DataSource",
//                         "Driver", "ServerName", "Port" (int) and "Database" override.
//   "SQLdisconnectServer" none. Frees the connection; a later connect works again.
//   "SQLselect"           "MsgReply", "SQLstmt", "MsgReplyTag" optional.
//   "SQLupdate"           "MsgReply", "SQLstmt", "MsgReplyTag" optional.
//   "ExecuteSP"           "MsgReply", "SPname" (a plain or schema-qualified name, called
//                         quoted, so its case counts), "SPparams" optional: its children,
//                         in order, are the arguments, bound as parameters by value type.
// A connect succeeds by reflecting the request to its sender; every failure comes
// back as the error reply "VantroException" carrying the hub's error event. The
// request copies that travel back never carry a password (it is replaced by "***").
//
// Statement requests are answered with messages named by "MsgReply": one per row
// ("RSet" row number from 0, "Cols", "sqlResult" 0, "MsgReplyTag" when given, and
// "SQL" with one child per column named by the column), then a final one ("RSet"
// number of rows, "Cols", "sqlResult" 100, "MsgReplyTag"). A fetch that fails
// ends with the error reply instead of the final reply.
//
// Threads: the hub runs on its own thread (SpawnHub); the first successful connect
// spawns the pump "SQL", and from then on every request that touches the
// connection runs there, one at a time, so no two handlers ever use the
// connection at once. Statement rows are posted in blocks of up to 32 (a block
// waits at most 2 ms for more rows), in order. "SQLselect" waits after each
// block until a whole block fits under 100 messages above its start queued in
// the framework (its own queued requests aside), so a slow reader holds it back
// and what waits for it stays bounded. Senders must register their target
// with the hub (RegisterTarget) and mark themselves as owner of the request
// (AssignOwnership); a request without owner is refused.
//
// Time limits (SetTimeouts): a connect waits at most connectSeconds for the
// server. A statement (a read, a write or a procedure call alike) gets the
// driver's query timeout of statementSeconds and ends within statementSeconds
// plus closeMs, every step that may wait for the server included (prepare,
// execute, fetch and the freeing of its handle, which closes it on the
// server): should the server not answer at all (stopped, not dead: its kernel
// keeps the connection open), the hub cancels it a quarter of closeMs after its
// limit (while it runs) and, at half of closeMs, gives up on the connection:
// its sockets are shut, the statement ends (with the error reply, unless it was
// answered already) and the connection must be made again. A disconnect gets
// the same bound, statementSeconds plus closeMs. Deleting the hub does the same
// with a running statement at once, and gives its disconnect the same closeMs
// from its start, so it never waits for a hanging server for more than closeMs.
// A connection given up while the driver's cancel still waits on the server is
// dropped without freeing its handles, which the driver may still be using.
// A write or procedure call that ends that way, or loses its connection in any
// other way, may have been carried out by the server all the same (before the
// loss, or after a stopped server runs on): its error reply then says the
// outcome is unknown (a message line, the parameter "Outcome" = "unknown" and
// the advice to check before retrying, after the request's own advice). An
// error answered by the server itself is a plain failure: it rolled back.
#include "QelpeerHub.h"
#include "VantrosqlConnString.h"
#include "VantrosqlSockets.h"
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

struct VantrosqlTimeouts
{
    int connectSeconds = 30;   // login wait; 0: the driver's default
    int statementSeconds = 0;  // 0: statements run as long as they take
    int closeMs = 3000;        // how long past its limit (or a cancel) a statement may take to end
};

class DovraData;
class QelpeerMsg;
namespace QelpeerHubODBC_detail {
struct CancelState;
}

class QelpeerHubODBC : public QelpeerHub
{
    QELP_DECLARE_MSGMAP()

public:
    explicit QelpeerHubODBC(const wchar_t* hubName);
    explicit QelpeerHubODBC(const QString& hubName = QStringLiteral("ODBC"));
    // Cancels a running statement (giving up on the connection when it has not
    // ended half of closeMs later), closes the pump, waits for running handlers,
    // disconnects and frees every handle.
    ~QelpeerHubODBC() override;

    static const char* GetThisClassName() { return "QelpeerHubODBC"; }

    // Where "SQLconnect2server" connects (default: the data source "Vantrodesk").
    void SetServerSettings(const VantrosqlServer& server);
    VantrosqlServer GetServerSettings() const;

    // Read by each connect and statement as it starts.
    void SetTimeouts(const VantrosqlTimeouts& timeouts);
    VantrosqlTimeouts GetTimeouts() const;

    // State, for callers and tests.
    unsigned GetPumpID() const { return m_pump.load(); }
    bool IsConnected() const;

    virtual int On_SQLconnect2server(QelpeerMsg* msg);
    virtual int On_SQLDriverConnect(QelpeerMsg* msg);
    virtual int On_SQLdisconnectServer(QelpeerMsg* msg);
    virtual int On_SQLselect(QelpeerMsg* msg);
    virtual int On_ExecuteSP(QelpeerMsg* msg);
    virtual int On_SQLupdate(QelpeerMsg* msg);

private:
    enum class Stmt { Select, Update, Procedure };
    // Refuses a request without sender, and moves the call to the pump when it
    // runs elsewhere; true when the handler is done (it returns *result then).
    bool Enter(QelpeerMsg* msg, const char* module, const char* advice, int* result);
    // The two connect requests: by connection string, or by server settings.
    int ConnectRequest(QelpeerMsg* msg, bool byString);
    void Connect(QelpeerMsg* msg, bool byString, const QString& module);
    // The three statement requests, from entry to their last reply; RunStatement
    // does the work and raises what went wrong.
    int Statement(QelpeerMsg* msg, Stmt kind);
    void RunStatement(QelpeerMsg* msg, Stmt kind, const QString& module);
    // limitAt: when the hub stops waiting for the server, as for a statement at
    // its limit (time_point::max(): never).
    void Disconnect(bool report, std::chrono::steady_clock::time_point limitAt);
    // Bounds the calls that may wait for the server while it lives (cpp).
    class ServerWait;
    // Called with m_runningMutex held by `lock` while the calls of `serial` wait
    // for the server: cancels its statement if it may still be cancelled (on a
    // thread of its own, as the driver's cancel waits for the server), shuts the
    // connection's sockets if they have not ended by shutAt, and waits until
    // giveUpAt at most. True when they ended.
    bool StopRunning(std::unique_lock<std::mutex>& lock, unsigned long serial,
                     std::chrono::steady_clock::time_point shutAt, std::chrono::steady_clock::time_point giveUpAt);
    // Posts the error reply (built on a copy of the request without its password)
    // and reports the event; `more` is a further advice line when not empty.
    void Fail(const QelpeerMsg* msg, Qelpevent ev, const QString& advice, const QString& more = QString());

    std::atomic<unsigned> m_pump{0};
    // ODBC handles (SQLHENV, SQLHDBC, SQLHSTMT), kept untyped so that this header
    // does not carry the ODBC headers into its includers.
    void* m_env = nullptr;
    void* m_dbc = nullptr;
    std::mutex m_mutex;              // held by every handler that uses the handles
    mutable std::mutex m_settingsMutex;
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_connected{false};
    VantrosqlTimeouts m_timeouts;    // guarded by m_settingsMutex
    // The calls waiting for the server (a statement's, a disconnect's), for
    // stopping them, and what giving up needs; all guarded by m_runningMutex,
    // m_runningCv signals their end.
    std::mutex m_runningMutex;
    std::condition_variable m_runningCv;
    bool m_waiting = false;                         // such calls are under way
    void* m_running = nullptr;                      // their statement, while it may be cancelled
    unsigned long m_runningSerial = 0;              // counts the ServerWaits started
    unsigned long m_cutSerial = 0;                  // the last serial whose sockets were shut
    std::shared_ptr<QelpeerHubODBC_detail::CancelState> m_cancel; // the running statement's cancel
    std::vector<VantrosqlSocket> m_sockets;         // those the connect opened
    bool m_abandoned = false;                       // handles left to the driver: never freed
    VantrosqlServer m_server;
};

// Converts one fetched column buffer into a data value by the column's SQL type:
// the buffer holds what SQLGetData gives for the C type that the hub requests
// (text as UTF-16 for the wide types and UTF-8 for CHAR and VARCHAR, the ODBC
// date, time and timestamp structures, DECIMAL and NUMERIC as text). A null
// buffer gives a null value of the column's type. Always returns 1; raises a
// Qelpevent for an impossible date or time.
int SQLGetData_2_DovraData(DovraData& value, short sqlType, void* buffer, long length);
