/*
 * Gives database tests their connection settings, connection strings and a small ODBC session.
 * PgFromEnv fills a Pg from environment variables, the connection string helpers turn it (or a
 * SQLite file name) into text, and a Session opened with that text runs SQL through Exec or Query.
 * Each call allocates its own statement handle, so only the environment and connection handles
 * last as long as the Session.
 */
#include "SqlTestEnv.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace SqlTestEnv {

// Only a Qelpevent is caught; other exception types pass through to the caller. An empty result
// means body returned normally.
std::optional<Qelpevent> CaptureEvent(const std::function<void()>& body)
{
    try {
        body();
    } catch (Qelpevent& e) {
        return e;
    }
    return std::nullopt;
}

bool PgFromEnv(Pg& pg)
{
    pg.port = qEnvironmentVariableIntValue("VANTRO_PG_PORT");
    // An unset or non-numeric port reads as 0, so this also covers a missing configuration. On
    // this path pg.port has already been overwritten while the other fields keep their old values.
    if (pg.port <= 0)
        return false;
    pg.host = qEnvironmentVariable("VANTRO_PG_HOST", QStringLiteral("127.0.0.1"));
    pg.user = qEnvironmentVariable("VANTRO_PG_USER", QStringLiteral("postgres"));
    pg.password = qEnvironmentVariable("VANTRO_PG_PASSWORD");
    pg.database = qEnvironmentVariable("VANTRO_PG_DATABASE", QStringLiteral("postgres"));
    pg.socketDir = qEnvironmentVariable("VANTRO_PG_SOCKETDIR");
    return true;
}

bool ServicesRequired()
{
    // CI counts with any non-empty value, even "false", whereas the second variable must be
    // exactly "1".
    return !qEnvironmentVariable("CI").isEmpty() || qEnvironmentVariable("VANTRO_REQUIRE_SERVICES") == QLatin1String("1");
}

VantrosqlServer PgServer(const Pg& pg)
{
    VantrosqlServer s;
    s.driver = QStringLiteral("PostgreSQL Unicode");
    s.server = pg.host;
    s.port = pg.port;
    s.database = pg.database;
    return s;
}

QString PgConnectionString(const Pg& pg, const QString& user, const QString& password)
{
    return Vantrosql_BuildConnectionString(PgServer(pg), user, password);
}

QString PgConnectionString(const Pg& pg)
{
    return PgConnectionString(pg, pg.user, pg.password);
}

QString SqliteConnectionString(const QString& file)
{
    VantrosqlServer s;
    s.driver = QStringLiteral("SQLite3");
    s.database = file;
    return Vantrosql_BuildConnectionString(s, QString(), QString());
}

QString ToolsDir()
{
    QDir d(QCoreApplication::applicationDirPath());
    // Looks in at most eight directories: the executable's own and up to seven parents. If none
    // holds the script, the result is a null string.
    for (int up = 0; up < 8; ++up) {
        if (QFileInfo::exists(d.filePath(QStringLiteral("Tools/test-services.sh"))))
            return d.filePath(QStringLiteral("Tools"));
        if (!d.cdUp())
            break;
    }
    return QString();
}

Session::Session(const QString& connectionString)
{
    Vantrosql_Connect(m_env, m_dbc, connectionString, QString(), QString(), QString(),
                      QStringLiteral("SqlTestEnv::Session"), QStringLiteral("connect failed"));
}

Session::~Session()
{
    // ODBC requires this order: disconnect before freeing the connection handle, and free that
    // before its environment.
    if (m_dbc.Get())
        SQLDisconnect(m_dbc.Get());
    m_dbc.Reset();
    m_env.Reset();
}

void Session::Exec(const QString& sql)
{
    SafeSQLHANDLE stmt(SQL_HANDLE_STMT, nullptr);
    Vantrosql_Check(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc.Get(), stmt), SQL_HANDLE_DBC, m_dbc.Get(),
                    QStringLiteral("SqlTestEnv::Exec"), QStringLiteral("SQLAllocHandle failed"));
    const SQLRETURN rc = SQLExecDirectW(stmt.Get(), reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(
                                                        reinterpret_cast<const char16_t*>(sql.utf16()))),
                                        SQL_NTS);
    // ODBC 3 returns SQL_NO_DATA when an update or delete matches no rows, so it is accepted here
    // as success.
    if (rc != SQL_NO_DATA)
        Vantrosql_Check(rc, SQL_HANDLE_STMT, stmt.Get(), QStringLiteral("SqlTestEnv::Exec"), sql);
}

std::vector<Row> Session::Query(const QString& sql, std::vector<VantrosqlColumn>* columnsOut)
{
    const QString module = QStringLiteral("SqlTestEnv::Query");
    SafeSQLHANDLE stmt(SQL_HANDLE_STMT, nullptr);
    Vantrosql_Check(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc.Get(), stmt), SQL_HANDLE_DBC, m_dbc.Get(), module,
                    QStringLiteral("SQLAllocHandle failed"));
    Vantrosql_Check(SQLExecDirectW(stmt.Get(), reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(
                                                   reinterpret_cast<const char16_t*>(sql.utf16()))),
                                   SQL_NTS),
                    SQL_HANDLE_STMT, stmt.Get(), module, sql);
    const std::vector<VantrosqlColumn> cols = Vantrosql_DescribeColumns(stmt.Get(), module, sql);
    std::vector<Row> rows;
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt.Get());
        // Tested before the check because this code is the normal end of the result set.
        if (rc == SQL_NO_DATA)
            break;
        Vantrosql_Check(rc, SQL_HANDLE_STMT, stmt.Get(), module, QStringLiteral("SQLFetch failed"));
        Row row(cols.size());
        // ODBC numbers columns from 1 and cols from 0, so c = 0 reads column 1.
        for (size_t c = 0; c < cols.size(); ++c)
            Vantrosql_GetCell(stmt.Get(), SQLUSMALLINT(c + 1), cols[c], row[c], module);
        rows.push_back(std::move(row));
    }
    // Assigned only after the fetch loop ends, so an exception on the way leaves the caller's
    // vector untouched. A result without rows still delivers its columns.
    if (columnsOut)
        *columnsOut = cols;
    return rows;
}

} // namespace SqlTestEnv
