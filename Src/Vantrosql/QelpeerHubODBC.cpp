#include "QelpeerHubODBC.h"
#include "VantrosqlOdbc.h"
#include "DovraField.h"
#include "QelpeerMsg.h"
#include "Vantrohub.h"
#include <QScopeGuard>
#include <QThread>
#include <QUuid>
#include <chrono>
#include <cstring>
#include <vector>

namespace QelpeerHubODBC_detail {

QString Text(const QelpeerMsg* msg, const char* item)
{
    const DovraField f = msg->r_datn().SelectItem(QString::fromLatin1(item));
    return f ? f.r_data().c_wstr() : QString();
}

// A copy of the request safe to send back or print: passwords become "***".
QelpeerMsg Sanitised(const QelpeerMsg* msg)
{
    QelpeerMsg copy(*msg);
    DovraField p = copy.r_datn();
    const DovraField cs = p.SelectItem(QStringLiteral("ConnectionString"));
    if (cs) {
        DovraData v = cs.r_data();
        v = Vantrosql_RedactConnectionString(v.c_wstr());
    }
    const DovraField pw = p.SelectItem(QStringLiteral("Password"));
    if (pw) {
        DovraData v = pw.r_data();
        v = QStringLiteral("***");
    }
    return copy;
}

// Parameters of a stored-procedure call from the children of "SPparams".
std::vector<VantrosqlCell> Params(const QelpeerMsg* msg)
{
    std::vector<VantrosqlCell> out;
    const DovraField list = msg->r_datn().SelectItem(QStringLiteral("SPparams"));
    if (!list)
        return out;
    const int n = list.GetCount();
    out.resize(size_t(qMax(n, 0)));
    for (int k = 0; k < n; ++k) {
        const DovraData v = list.Child(k).r_data();
        VantrosqlCell& c = out[size_t(k)];
        if (v.IsNull()) {
            c.kind = VantrosqlCell::Null;
            continue;
        }
        switch (v.c_type()) {
        case DovraType_Int: c.kind = VantrosqlCell::Int32; c.i = v.c_int(); break;
        case DovraType_UInt: c.kind = VantrosqlCell::Int64; c.i = v.c_uint(); break;
        case DovraType_Double: c.kind = VantrosqlCell::Double; c.d = v.c_double(); break;
        case DovraType_Blob:
        case DovraType_Bars: c.kind = VantrosqlCell::Binary; c.bytes = v.c_blob(); break;
        case DovraType_WStr: c.kind = VantrosqlCell::Text; c.text = v.c_wstr(); break;
        default: c.kind = VantrosqlCell::Null; break;
        }
    }
    return out;
}

// A cancel under way on its own thread; shared with it, as it may outlive the hub.
struct CancelState
{
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;

    bool Wait(std::chrono::milliseconds most)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, most, [this] { return done; });
    }
};

inline bool Ok(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Whether a write that failed may still have been carried out: the server's own
// error answer means it rolled the statement back (the hub runs in autocommit),
// but a connection lost or shut while the statement ran leaves no answer, and
// the server may have committed it before, or go on to commit it after a thaw.
// The driver reports a lost connection under a general state (HY000) as often as
// under 08xxx, so the connection's own word counts too.
bool OutcomeUnknown(const Qelpevent& ev, bool cutByHub, SQLHDBC dbc)
{
    if (cutByHub)
        return true;
    const QString state = ev.GetFParam(QStringLiteral("SQLState")).toString();
    if (state.isEmpty() || state.startsWith(QLatin1String("08")))
        return true;
    SQLUINTEGER dead = SQL_CD_FALSE;
    return Ok(SQLGetConnectAttrW(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE;
}

// Says so in the event: the user must not take the failure for a rollback.
void MarkOutcomeUnknown(Qelpevent& ev)
{
    ev.Message(QStringLiteral("Outcome unknown: the connection to the server was lost while the statement ran, "
                              "and the server may have carried it out"));
    ev.SetFParam(QStringLiteral("Outcome"), QStringLiteral("unknown"));
}


// The message of the error reply to a disconnect or statement request that failed
// with an exception other than an event.
QString LastResort()
{
    return QStringLiteral("Last resort exception");
}

} // namespace QelpeerHubODBC_detail

// ---------------------------------------------------------------------------

const Qelp_MSGMAP* QelpeerHubODBC::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(QelpeerHub::QelpeerMsgMap(), {
        Qelp_MSGMAP::Request("SQLconnect2server", &QelpeerHubODBC::On_SQLconnect2server),
        Qelp_MSGMAP::Request("SQLDriverConnect", &QelpeerHubODBC::On_SQLDriverConnect),
        Qelp_MSGMAP::Request("SQLselect", &QelpeerHubODBC::On_SQLselect),
        Qelp_MSGMAP::Request("ExecuteSP", &QelpeerHubODBC::On_ExecuteSP),
        Qelp_MSGMAP::Request("SQLupdate", &QelpeerHubODBC::On_SQLupdate),
        Qelp_MSGMAP::Request("SQLdisconnectServer", &QelpeerHubODBC::On_SQLdisconnectServer),
    });
    return &map;
}

QelpeerHubODBC::QelpeerHubODBC(const wchar_t* hubName)
    : QelpeerHubODBC(QString::fromWCharArray(hubName ? hubName : L"ODBC"))
{
}

QelpeerHubODBC::QelpeerHubODBC(const QString& hubName) : QelpeerHub(hubName)
{
    m_server.dataSource = QStringLiteral("Vantrodesk");
}

// While it lives, calls that may wait for the server run: published (with a
// serial) so that deleting the hub can stop them and, with a limit, watched by a
// thread that a quarter of closeMs past the limit cancels the statement (while
// it may be cancelled) and at half of it shuts the connection's sockets, which
// ends any wait for the server. Given a statement, it frees it last, still
// watched (the driver closes a prepared statement on the server and waits for
// its answer), or leaves it to the driver when a cancel still uses it.
class QelpeerHubODBC::ServerWait
{
public:
    static constexpr auto kNoLimit = std::chrono::steady_clock::time_point::max();

    ServerWait(QelpeerHubODBC* hub, SafeSQLHANDLE* stmt, std::chrono::steady_clock::time_point limitAt, int closeMs)
        : m_hub(hub), m_stmt(stmt)
    {
        std::lock_guard<std::mutex> l(hub->m_runningMutex);
        hub->m_waiting = true;
        hub->m_running = stmt ? stmt->Get() : nullptr;
        m_serial = ++hub->m_runningSerial;
        if (limitAt == kNoLimit)
            return;
        const auto closeLimit = std::chrono::milliseconds(qMax(closeMs, 0));
        m_watchdog = std::thread([hub, serial = m_serial, limitAt, closeLimit] {
            std::unique_lock<std::mutex> lock(hub->m_runningMutex);
            const auto ended = [&] { return hub->m_runningSerial != serial || !hub->m_waiting; };
            if (!hub->m_runningCv.wait_until(lock, limitAt + closeLimit / 4, ended))
                hub->StopRunning(lock, serial, limitAt + closeLimit / 2, limitAt + closeLimit);
        });
    }
    ServerWait(const ServerWait&) = delete;
    ServerWait& operator=(const ServerWait&) = delete;

    // True when the hub shut the connection under these calls.
    bool Cut() const
    {
        std::lock_guard<std::mutex> l(m_hub->m_runningMutex);
        return m_hub->m_cutSerial == m_serial;
    }

    ~ServerWait()
    {
        if (m_stmt) {
            bool inUse = false;
            {
                std::lock_guard<std::mutex> l(m_hub->m_runningMutex);
                // The cancel still uses the statement and its connection.
                inUse = m_hub->m_cancel && !m_hub->m_cancel->Wait(std::chrono::milliseconds(200));
                if (inUse)
                    m_hub->m_abandoned = true;
                m_hub->m_cancel.reset();
                m_hub->m_running = nullptr;   // no cancel from here on
            }
            if (inUse)
                m_stmt->Deref();
            else
                m_stmt->Reset();
        }
        {
            std::lock_guard<std::mutex> l(m_hub->m_runningMutex);
            m_hub->m_waiting = false;
        }
        m_hub->m_runningCv.notify_all();
        if (m_watchdog.joinable())
            m_watchdog.join();
    }

private:
    QelpeerHubODBC* m_hub;
    SafeSQLHANDLE* m_stmt;
    unsigned long m_serial = 0;
    std::thread m_watchdog;
};

QelpeerHubODBC::~QelpeerHubODBC()
{
    // Order matters: stop the pump first (a select waiting for its reader gives
    // up), then wait for handlers still running on the hub thread, and only then
    // free the handles nobody can use any more.
    const auto start = std::chrono::steady_clock::now();
    m_closing = true;
    {
        // A statement that runs long on the server is cancelled, not waited
        // for; one the server does not answer at all loses its connection.
        const auto closeLimit = std::chrono::milliseconds(qMax(GetTimeouts().closeMs, 0));
        std::unique_lock<std::mutex> lock(m_runningMutex);
        if (m_waiting)
            StopRunning(lock, m_runningSerial, start + closeLimit / 2, start + closeLimit);
    }
    if (const unsigned pump = m_pump.exchange(0))
        ClosePump(pump);
    DetachTarget();
    // A connect that was under way on the hub thread may have started the pump.
    if (const unsigned pump = m_pump.exchange(0))
        ClosePump(pump);
    std::lock_guard<std::mutex> lock(m_mutex);
    Disconnect(false, start);   // within the same closeMs
}

bool QelpeerHubODBC::StopRunning(std::unique_lock<std::mutex>& lock, unsigned long serial,
                                 std::chrono::steady_clock::time_point shutAt,
                                 std::chrono::steady_clock::time_point giveUpAt)
{
    const auto ended = [&] { return !m_waiting || m_runningSerial != serial; };
    if (ended())
        return true;
    if (!m_cancel && m_running) {
        // SQLCancel may wait for the server as long as the statement does.
        auto cancel = std::make_shared<QelpeerHubODBC_detail::CancelState>();
        m_cancel = cancel;
        std::thread([stmt = m_running, cancel] {
            SQLCancel(stmt);
            std::lock_guard<std::mutex> lock(cancel->mutex);
            cancel->done = true;
            cancel->cv.notify_all();
        }).detach();
    }
    if (m_runningCv.wait_until(lock, shutAt, ended))
        return true;
    m_cutSerial = serial;
    Vantrosql_ShutdownSockets(m_sockets);
    return m_runningCv.wait_until(lock, giveUpAt, ended);
}

void QelpeerHubODBC::SetTimeouts(const VantrosqlTimeouts& timeouts)
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    m_timeouts = timeouts;
}

VantrosqlTimeouts QelpeerHubODBC::GetTimeouts() const
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return m_timeouts;
}

void QelpeerHubODBC::SetServerSettings(const VantrosqlServer& server)
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    m_server = server;
}

VantrosqlServer QelpeerHubODBC::GetServerSettings() const
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return m_server;
}

bool QelpeerHubODBC::IsConnected() const
{
    return m_connected.load();   // never waits for a running statement
}

bool QelpeerHubODBC::Enter(QelpeerMsg* msg, const char* module, const char* advice, int* result)
{
    // Only senders inside this process that registered with the framework and
    // own their request are served (there is no other way in: no listener).
    if (msg->GetOwnerID() == 0) {
        Fail(msg,
             Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                 .Module_(QString::fromLatin1(module))
                 .Message("Request without a registered sender refused"),
             QString::fromLatin1(advice));
        *result = 1;
        return true;
    }
    const unsigned pump = m_pump.load();
    if (pump == 0 || QelpeerContext(pump))
        return false;
    *result = QelpeerContextSwap(pump);
    return *result != 0;   // not queued (pump gone): run here
}

void QelpeerHubODBC::Fail(const QelpeerMsg* msg, Qelpevent ev, const QString& advice, const QString& more)
{
    ev.Advice(advice);
    if (!more.isEmpty())
        ev.Advice(more);
    PostQelpeerMsg(QelpeerHubODBC_detail::Sanitised(msg).ExceptionFactory(ev));
    ev.Cancel(true);
}

// --- Connect and disconnect --------------------------------------------------

int QelpeerHubODBC::On_SQLconnect2server(QelpeerMsg* msg)
{
    return ConnectRequest(msg, false);
}

int QelpeerHubODBC::On_SQLDriverConnect(QelpeerMsg* msg)
{
    return ConnectRequest(msg, true);
}

int QelpeerHubODBC::ConnectRequest(QelpeerMsg* msg, bool byString)
{
    const char* module = byString ? "QelpeerHubODBC::On_SQLDriverConnect" : "QelpeerHubODBC::On_SQLconnect2server";
    const char* advice = byString ? "SQLDriverConnect request abandoned" : "SQLconnect2server request abandoned";
    int moved = 0;
    if (Enter(msg, module, advice, &moved))
        return moved;
    const QString moduleName = QString::fromLatin1(module);
    if (auto ev = Qelpevent_Capture(moduleName, [&] { Connect(msg, byString, moduleName); })) {
        Fail(msg, *ev, QString::fromLatin1(advice));
        return 1;
    }
    return ReflectQelpeerMsg(QelpeerHubODBC_detail::Sanitised(msg));
}

void QelpeerHubODBC::Connect(QelpeerMsg* msg, bool byString, const QString& module)
{
    using QelpeerHubODBC_detail::Text;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closing)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(module).Message("SQL hub is closing").Throw();
    if (m_dbc || m_env)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(module).Message("Already connected to server").Throw();

    QString serverName = Text(msg, "ServerName");
    QString connection, dataSource, user, password;
    if (byString) {
        connection = Text(msg, "ConnectionString");
        if (serverName.isEmpty()) {
            QList<QPair<QString, QString>> kv;
            if (Vantrosql_ParseConnectionString(connection, kv))
                for (const auto& p : kv)
                    if (p.first.compare(QLatin1String("SERVER"), Qt::CaseInsensitive) == 0)
                        serverName = p.second;
        }
    } else {
        VantrosqlServer s = GetServerSettings();
        const DovraField p = msg->r_datn();
        if (p.Exists(QStringLiteral("DataSource")))
            s.dataSource = Text(msg, "DataSource");
        if (p.Exists(QStringLiteral("Driver"))) {
            s.driver = Text(msg, "Driver");
            if (!p.Exists(QStringLiteral("DataSource")))
                s.dataSource.clear();
        }
        if (p.Exists(QStringLiteral("ServerName")))
            s.server = serverName;
        if (p.Exists(QStringLiteral("Port")))
            s.port = p.SelectItem(QStringLiteral("Port")).r_data().c_int();
        if (p.Exists(QStringLiteral("Database")))
            s.database = Text(msg, "Database");
        user = Text(msg, "Username");
        password = Text(msg, "Password");
        if (serverName.isEmpty())
            serverName = s.dataSource.isEmpty() ? s.server : s.dataSource;
        if (s.dataSource.isEmpty())
            connection = Vantrosql_BuildConnectionString(s, user, password);
        else
            dataSource = s.dataSource;
    }

    SafeSQLHANDLE env, dbc;
    std::vector<VantrosqlSocket> sockets;
    {
        // The secrets are wiped however the connect ends.
        const auto wipe = qScopeGuard([&] {
            Vantrosql_Wipe(connection);
            Vantrosql_Wipe(password);
        });
        const VantrosqlSocketWatch watch;
        Vantrosql_Connect(env, dbc, connection, dataSource, user, password, module,
                          QStringLiteral("SQLConnect(DBC) failed1, server[%1]").arg(serverName),
                          GetTimeouts().connectSeconds);
        sockets = watch.Opened();
    }

    // The pump outlives a disconnect, so a reconnect reuses it.
    if (m_pump.load() == 0) {
        unsigned pump = 0;
        if (!SpawnPump(nullptr, "SQL", &pump) || pump == 0) {
            SQLDisconnect(dbc.Get());
            Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(module).Message("Cannot start the SQL pump").Throw();
        }
        m_pump = pump;
    }
    m_dbc = dbc.Deref();
    m_env = env.Deref();
    {
        std::lock_guard<std::mutex> running(m_runningMutex);
        m_sockets = std::move(sockets);
        m_abandoned = false;
    }
    m_connected = true;
}

int QelpeerHubODBC::On_SQLdisconnectServer(QelpeerMsg* msg)
{
    int moved = 0;
    if (Enter(msg, "QelpeerHubODBC::On_SQLdisconnectServer", "DisconnectSQL request abandoned", &moved))
        return moved;
    auto ev = Qelpevent_Capture(QStringLiteral("QelpeerHubODBC::On_SQLdisconnectServer"),
                                QelpeerHubODBC_detail::LastResort(), [this] {
                                    const int seconds = GetTimeouts().statementSeconds;
                                    const auto limitAt = seconds > 0 ? std::chrono::steady_clock::now()
                                                                           + std::chrono::seconds(seconds)
                                                                     : ServerWait::kNoLimit;
                                    std::lock_guard<std::mutex> lock(m_mutex);
                                    Disconnect(true, limitAt);
                                });
    if (ev)
        Fail(msg, *ev, QStringLiteral("DisconnectSQL request abandoned"));
    return 1;
}

// Each step reports its own failure and the sequence goes on. Called with the
// mutex held.
void QelpeerHubODBC::Disconnect(bool report, std::chrono::steady_clock::time_point limitAt)
{
    const QString module = QStringLiteral("QelpeerHubODBC::On_SQLdisconnectServer");
    {
        std::lock_guard<std::mutex> running(m_runningMutex);
        if (m_abandoned) {
            // A cancel still waits on the server with these handles.
            m_sockets.clear();
            m_abandoned = false;
            m_dbc = nullptr;
            m_env = nullptr;
            m_connected = false;
            return;
        }
    }
    if (m_dbc) {
        // The driver may wait for the server's answer while it lets go.
        const ServerWait wait(this, nullptr, limitAt, GetTimeouts().closeMs);
        if (SQLDisconnect(m_dbc) == SQL_ERROR && report) {
            QelpeventODBC ev;
            ev.DiagRec(SQL_HANDLE_DBC, m_dbc);
            ev.Module_(module);
            ev.Message("SQLDisconnect failed");
            ev.Cancel(true);
        }
        if (SQLFreeHandle(SQL_HANDLE_DBC, m_dbc) == SQL_ERROR) {
            if (report) {
                QelpeventODBC ev;
                ev.DiagRec(SQL_HANDLE_DBC, m_dbc);
                ev.Module_(module);
                ev.Message("SQLFreeHandle(HDBC) failed");
                ev.Cancel(true);
            }
        } else {
            m_dbc = nullptr;
            m_connected = false;
        }
    }
    if (m_env && !m_dbc) {
        if (SQLFreeHandle(SQL_HANDLE_ENV, m_env) == SQL_ERROR) {
            if (report) {
                QelpeventODBC ev;
                ev.DiagRec(SQL_HANDLE_ENV, m_env);
                ev.Module_(module);
                ev.Message("SQLFreeHandle(HENV) failed");
                ev.Cancel(true);
            }
        } else {
            m_env = nullptr;
        }
    }
    std::lock_guard<std::mutex> running(m_runningMutex);
    m_sockets.clear();
}

// --- Statements ----------------------------------------------------------------

int QelpeerHubODBC::On_SQLselect(QelpeerMsg* msg)
{
    return Statement(msg, Stmt::Select);
}

int QelpeerHubODBC::On_SQLupdate(QelpeerMsg* msg)
{
    return Statement(msg, Stmt::Update);
}

int QelpeerHubODBC::On_ExecuteSP(QelpeerMsg* msg)
{
    return Statement(msg, Stmt::Procedure);
}

int QelpeerHubODBC::Statement(QelpeerMsg* msg, Stmt kind)
{
    using namespace QelpeerHubODBC_detail;
    const char* const moduleName = kind == Stmt::Select   ? "QelpeerHubODBC::On_SQLselect"
                                   : kind == Stmt::Update ? "QelpeerHubODBC::On_SQLupdate"
                                                          : "QelpeerHubODBC::On_ExecuteSP";
    const char* const adviceText = kind == Stmt::Select   ? "SQL SELECT request abandoned"
                                   : kind == Stmt::Update ? "SQL UPDATE request abandoned"
                                                          : "ExecuteSP request abandoned";
    int moved = 0;
    if (Enter(msg, moduleName, adviceText, &moved))
        return moved;
    const QString module = QString::fromLatin1(moduleName);
    if (auto ev = Qelpevent_Capture(module, LastResort(), [&] { RunStatement(msg, kind, module); })) {
        const bool unknown = ev->GetFParam(QStringLiteral("Outcome")).toString() == QLatin1String("unknown");
        Fail(msg, *ev, QString::fromLatin1(adviceText),
             unknown ? QStringLiteral("Check whether the statement took effect before retrying it") : QString());
    }
    return 1;
}

void QelpeerHubODBC::RunStatement(QelpeerMsg* msg, Stmt kind, const QString& module)
{
    using namespace QelpeerHubODBC_detail;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Back-pressure counts the framework's traffic less the requests queued
    // behind this one on the pump: those cannot move before it ends, and
    // counting them would make a burst of requests wait for itself.
    const unsigned pump = m_pump.load();
    auto pending = [pump] { return GetVantroCount(-1) - (pump ? GetVantroCount(int(pump)) : 0); };
    const int limit = pending() + 100;
    if (!m_dbc)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(module).Message("Not connected to data base").Throw();
    const QString replyName = Text(msg, "MsgReply");
    if (replyName.isEmpty())
        Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(module).Message("The request names no \"MsgReply\"").Throw();

    QString sql;
    QString stmtModule = module;
    std::vector<VantrosqlCell> params;
    if (kind == Stmt::Procedure) {
        const QString name = Text(msg, "SPname").trimmed();
        stmtModule = QStringLiteral("QelpeerHubODBC::On_ExecuteSP(%1)").arg(name);
        if (!Vantrosql_IsQualifiedIdentifier(name))
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(stmtModule)
                .Message("Invalid stored procedure name")
                .SetFParam(QStringLiteral("SPname"), name)
                .Throw();
        params = Params(msg);
        QString marks;
        for (size_t k = 0; k < params.size(); ++k)
            marks += k ? QStringLiteral(",?") : QStringLiteral("?");
        sql = QStringLiteral("{call ") + Vantrosql_QuoteQualifiedIdentifier(name)
            + (params.empty() ? QString() : u'(' + marks + u')') + u'}';
    } else {
        sql = Text(msg, "SQLstmt");
    }

    SafeSQLHANDLE stmt(SQL_HANDLE_STMT, nullptr);
    if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, stmt))) {
        stmt.Deref();
        QelpeventODBC ev;
        ev.DiagRec(SQL_HANDLE_DBC, m_dbc);
        ev.Module_(stmtModule);
        ev.Message("SQLAllocStmt failed");
        ev.Throw();
    }
    SQLHSTMT h = stmt.Get();
    const VantrosqlTimeouts timeouts = GetTimeouts();
    // With a time limit, the statement ends within it and closeMs, the freeing
    // of its handle included: the driver's own limit acts first (on a server
    // that answers, the connection stays); a quarter of closeMs later the
    // statement is cancelled, at half of it the connection's sockets are shut,
    // which ends any wait for the server.
    const ServerWait running(this, &stmt,
                             timeouts.statementSeconds > 0
                                 ? std::chrono::steady_clock::now() + std::chrono::seconds(timeouts.statementSeconds)
                                 : ServerWait::kNoLimit,
                             timeouts.closeMs);
    if (timeouts.statementSeconds > 0)
        SQLSetStmtAttrW(h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeouts.statementSeconds)), 0);
    if (m_closing)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(module).Message("SQL hub is closing").Throw();
    if (!Ok(SQLPrepareW(h, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(reinterpret_cast<const char16_t*>(sql.utf16()))),
                        SQLINTEGER(sql.size())))) {
        QelpeventODBC ev;
        ev.DiagRec(SQL_HANDLE_STMT, h);
        ev.Module_(stmtModule);
        ev.Message("SQLPrepare failed");
        ev.Throw();
    }
    std::vector<SQLLEN> indicators;
    if (!params.empty())
        Vantrosql_BindParameters(h, params, indicators, stmtModule);
    const SQLRETURN rcExec = SQLExecute(h);
    // SQL_NO_DATA: a searched UPDATE or DELETE that touched no row.
    if (!Ok(rcExec) && rcExec != SQL_NO_DATA) {
        QelpeventODBC ev;
        ev.DiagRec(SQL_HANDLE_STMT, h);
        ev.Module_(stmtModule);
        ev.Message(QStringLiteral("SQLExecute (%1) failed").arg(sql));
        if (kind != Stmt::Select && OutcomeUnknown(ev, running.Cut(), m_dbc))
            MarkOutcomeUnknown(ev);
        ev.Throw();
    }
    const std::vector<VantrosqlColumn> cols =
        Vantrosql_DescribeColumns(h, module, QStringLiteral("SQLNumResultCols (%1) failed").arg(sql));
    const int ncols = int(cols.size());
    const DovraField* tag = nullptr;
    DovraField tagField = msg->r_datn().SelectItem(QStringLiteral("MsgReplyTag"));
    if (tagField)
        tag = &tagField;

    int rows = 0;
    if (kind != Stmt::Update && ncols > 0) {
        // Rows travel in blocks, posted together: one lock and one wake-up of
        // the reader per block instead of per row. A block goes out when full,
        // or once its first row has waited kBlockWait for a slow server.
        constexpr int kBlock = 32;
        constexpr auto kBlockWait = std::chrono::milliseconds(2);
        std::vector<QelpeerMsg> block;
        block.reserve(kBlock);
        std::chrono::steady_clock::time_point blockStart;
        const auto post = [&] {
            if (!block.empty())
                PostQelpeerMsgs(std::move(block));
            block.clear();
        };
        const auto closing = [&] {
            Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(module).Message("SQL hub is closing").Throw();
        };
        // A row reply: "RSet", "Cols", "sqlResult" 0, the tag when given, and
        // "SQL" with one item per column. Built once; each row writes its values
        // into it through handles taken here, and the filled reply is copied.
        QelpeerMsg shape = msg->ResponseFactory(replyName, nullptr, 0);
        DovraNode shapePayload(shape.r_datn());
        DovraData rset = shapePayload.AddField(QStringLiteral("RSet"), DovraData(0)).r_data();   // bound
        shapePayload.AddField(QStringLiteral("Cols"), DovraData(ncols));
        shapePayload.AddField(QStringLiteral("sqlResult"), DovraData(0));
        if (tag)
            shapePayload += *tag;
        DovraNode shapeValues = shapePayload.AddField(QStringLiteral("SQL"));
        std::vector<DovraData> values;   // bound to the values of "SQL"
        values.reserve(size_t(ncols));
        for (const VantrosqlColumn& col : cols)
            values.push_back(shapeValues.AddField(col.name, DovraData::Null(Vantrosql_DovraTypeOf(col.sqlType))).r_data());
        VantrosqlCell cell;
        try {
            for (;;) {
                if (m_closing)
                    closing();
                const SQLRETURN rc = SQLFetch(h);
                if (rc == SQL_NO_DATA)
                    break;
                if (!Ok(rc)) {
                    QelpeventODBC ev;
                    ev.DiagRec(SQL_HANDLE_STMT, h);
                    ev.Module_(module);
                    ev.Message(QStringLiteral("SQLFetch (%1) failed").arg(sql));
                    ev.SetFParam(QStringLiteral("RSet"), rows);
                    // A procedure's work may commit only once its rows are read.
                    if (kind == Stmt::Procedure && OutcomeUnknown(ev, running.Cut(), m_dbc))
                        MarkOutcomeUnknown(ev);
                    ev.Throw();
                }
                // Every value of the row is written (a NULL too), so nothing of
                // the row before stays in the copy.
                rset = rows;
                for (int c = 0; c < ncols; ++c) {
                    Vantrosql_GetCell(h, SQLUSMALLINT(c + 1), cols[size_t(c)], cell, module);
                    Vantrosql_SetDovraData(values[size_t(c)], cell);
                }
                const auto now = std::chrono::steady_clock::now();
                if (block.empty())
                    blockStart = now;
                block.emplace_back(shape);
                ++rows;
                if (int(block.size()) < kBlock && now - blockStart < kBlockWait)
                    continue;
                post();
                // Back-pressure: wait until a whole block fits under the limit
                // again. The wait wakes when the count falls that far; its time
                // limit only bounds how late a closing hub is noticed.
                if (kind == Stmt::Select) {
                    while (!WaitVantroCountAtMost(limit - kBlock, pump, 50)) {
                        if (m_pump.load() == 0 || m_closing || VantroPumpClosing())
                            closing();
                    }
                }
            }
        } catch (...) {
            post();   // the rows fetched before the failure, then its error reply
            throw;
        }
        post();
    }
    QelpeerMsg last = msg->ResponseFactory(replyName, nullptr, 0);
    DovraNode payload(last.r_datn());
    payload.AddField(QStringLiteral("RSet"), DovraData(kind == Stmt::Update ? 0 : rows));
    payload.AddField(QStringLiteral("Cols"), DovraData(ncols));
    payload.AddField(QStringLiteral("sqlResult"), DovraData(100));
    if (tag)
        payload += *tag;
    PostQelpeerMsg(std::move(last));
}

// --- Column conversion -------------------------------------------------------------

int Vantrosql_DovraTypeOf(short sqlType)
{
    switch (sqlType) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIT:
        return DovraType_Int;
    case SQL_BIGINT:
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return DovraType_Double;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return DovraType_Bars;
    default:
        return DovraType_WStr;
    }
}

void Vantrosql_SetDovraData(DovraData& value, const VantrosqlCell& c)
{
    switch (c.kind) {
    case VantrosqlCell::Null:
        value.Recreate(Vantrosql_DovraTypeOf(c.sqlType), nullptr, 0);
        value.Nullify();
        return;
    case VantrosqlCell::Int16:
    case VantrosqlCell::Int32:
    case VantrosqlCell::Bool: value = int(c.i); return;
    case VantrosqlCell::Int64:
        if (c.i >= -(qint64(1) << 53) && c.i <= (qint64(1) << 53))
            value = double(c.i);
        else
            value = DovraData(QString::number(c.i));
        return;
    case VantrosqlCell::Float:
    case VantrosqlCell::Double: value = c.d; return;
    case VantrosqlCell::Text: value = DovraData(c.text); return;   // shares the text
    case VantrosqlCell::Binary: value.Recreate(DovraType_Bars, c.bytes.constData(), c.bytes.size()); return;
    case VantrosqlCell::Guid: value = DovraData(GuidToString(c.uuid())); return;
    case VantrosqlCell::Time: value = double(c.i) + double(c.nanos) / 1e9; return;
    }
    value = DovraData();
}

DovraData Vantrosql_CellToDovraData(const VantrosqlCell& c)
{
    if (c.kind == VantrosqlCell::Text)
        return DovraData(c.text);
    DovraData value;
    Vantrosql_SetDovraData(value, c);
    return value;
}

int SQLGetData_2_DovraData(DovraData& value, short sqlType, void* buffer, long length)
{
    if (!buffer) {
        value = DovraData::Null(Vantrosql_DovraTypeOf(sqlType));
        return 1;
    }
    const char* b = static_cast<const char*>(buffer);
    const qsizetype n = qMax<long>(length, 0);
    VantrosqlCell cell;
    cell.sqlType = sqlType;
    auto badTime = [&](int y, int mo, int d, int h, int mi, int s) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QELPEVENT_MODULE)
            .Message("Invalid date or time %04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s)
            .Throw();
    };
    // Fixed-size values need their whole structure in the buffer.
    qsizetype need = 0;
    switch (sqlType) {
    case SQL_INTEGER: need = 4; break;
    case SQL_SMALLINT: need = 2; break;
    case SQL_TINYINT: case SQL_BIT: need = 1; break;
    case SQL_BIGINT: case SQL_FLOAT: case SQL_DOUBLE: need = 8; break;
    case SQL_REAL: need = 4; break;
    case SQL_GUID: need = qsizetype(sizeof(SQLGUID)); break;
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: need = qsizetype(sizeof(SQL_TIMESTAMP_STRUCT)); break;
    case SQL_TYPE_DATE: case SQL_DATE: need = qsizetype(sizeof(SQL_DATE_STRUCT)); break;
    case SQL_TYPE_TIME: case SQL_TIME: need = qsizetype(sizeof(SQL_TIME_STRUCT)); break;
    default: break;
    }
    if (n < need)
        return 1;   // left unchanged
    switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
        cell.kind = VantrosqlCell::Text;
        cell.text = QString::fromUtf8(b, n);
        break;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_SS_VARIANT:
        cell.kind = VantrosqlCell::Text;
        cell.text = QString::fromUtf16(reinterpret_cast<const char16_t*>(b), n / 2);
        break;
    case SQL_INTEGER: {
        qint32 v;
        std::memcpy(&v, b, sizeof v);
        cell.kind = VantrosqlCell::Int32, cell.i = v;
        break;
    }
    case SQL_SMALLINT: {
        qint16 v;
        std::memcpy(&v, b, sizeof v);
        cell.kind = VantrosqlCell::Int16, cell.i = v;
        break;
    }
    case SQL_TINYINT:
        cell.kind = VantrosqlCell::Int16, cell.i = static_cast<unsigned char>(b[0]);
        break;
    case SQL_BIT:
        cell.kind = VantrosqlCell::Bool, cell.i = b[0] ? 1 : 0;
        break;
    case SQL_BIGINT: {
        qint64 v;
        std::memcpy(&v, b, sizeof v);
        cell.kind = VantrosqlCell::Int64, cell.i = v;
        break;
    }
    case SQL_REAL: {
        float v;
        std::memcpy(&v, b, sizeof v);
        cell.kind = VantrosqlCell::Float, cell.d = v;
        break;
    }
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        double v;
        std::memcpy(&v, b, sizeof v);
        cell.kind = VantrosqlCell::Double, cell.d = v;
        break;
    }
    case SQL_DECIMAL:
    case SQL_NUMERIC: {
        const QByteArray a = QByteArray(b, n).trimmed();
        if (Vantrosql_DecimalToDouble(a, cell.d))
            cell.kind = VantrosqlCell::Double;
        else
            cell.kind = VantrosqlCell::Text, cell.text = QString::fromLatin1(a);
        break;
    }
    case SQL_GUID: {
        SQLGUID g;
        std::memcpy(&g, b, sizeof g);
        const QUuid u(uint(g.Data1), ushort(g.Data2), ushort(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                      g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
        cell.kind = VantrosqlCell::Guid, cell.bytes = u.toRfc4122();
        break;
    }
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT t;
        std::memcpy(&t, b, sizeof t);
        if (!Vantrosql_CivilToSeconds(t.year, t.month, t.day, t.hour, t.minute, t.second, cell.i))
            badTime(t.year, t.month, t.day, t.hour, t.minute, t.second);
        cell.kind = VantrosqlCell::Time, cell.nanos = qint32(t.fraction % 1000000000u);
        break;
    }
    case SQL_TYPE_DATE:
    case SQL_DATE: {
        SQL_DATE_STRUCT t;
        std::memcpy(&t, b, sizeof t);
        if (!Vantrosql_CivilToSeconds(t.year, t.month, t.day, 0, 0, 0, cell.i))
            badTime(t.year, t.month, t.day, 0, 0, 0);
        cell.kind = VantrosqlCell::Time;
        break;
    }
    case SQL_TYPE_TIME:
    case SQL_TIME: {
        SQL_TIME_STRUCT t;
        std::memcpy(&t, b, sizeof t);
        if (t.hour > 23 || t.minute > 59 || t.second > 59)
            badTime(1970, 1, 1, t.hour, t.minute, t.second);
        cell.kind = VantrosqlCell::Time, cell.i = qint64(t.hour) * 3600 + t.minute * 60 + t.second;
        break;
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        cell.kind = VantrosqlCell::Binary, cell.bytes = QByteArray(b, n);
        break;
    default:
        return 1;   // left unchanged
    }
    if (sqlType == SQL_CHAR || sqlType == SQL_WCHAR) {
        qsizetype k = cell.text.size();
        while (k > 0 && cell.text.at(k - 1) == u' ')
            --k;
        cell.text.truncate(k);
    }
    value = Vantrosql_CellToDovraData(cell);
    return 1;
}
