#pragma once
// What the SQL tests share: where the throwaway PostgreSQL server is, a small
// synchronous ODBC session for setting up and checking data, and scratch files.
#include "TestSupport.h"   // readable QString values in assertion messages
#include "VantrosqlOdbc.h"
#include <gtest/gtest.h>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace SqlTestEnv {

struct Pg
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString database;
    QString socketDir;
};

// Reads the server test-services.sh started. False when it did not run.
bool PgFromEnv(Pg& pg);
// True when a missing server is a failure (CI, or the services were asked for).
bool ServicesRequired();
// The ODBC settings of the server for the Unicode PostgreSQL driver.
VantrosqlServer PgServer(const Pg& pg);
QString PgConnectionString(const Pg& pg, const QString& user, const QString& password);
QString PgConnectionString(const Pg& pg);
// A SQLite database file (created on first connect).
QString SqliteConnectionString(const QString& file);
// A folder of the repository's Tools (for the service script); empty when not found.
QString ToolsDir();

// The event that body raises, or nothing.
std::optional<Qelpevent> CaptureEvent(const std::function<void()>& body);

using Row = std::vector<VantrosqlCell>;

// A plain synchronous ODBC connection for fixtures; raises Qelpevent on failure.
class Session
{
public:
    explicit Session(const QString& connectionString);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Exec(const QString& sql);
    std::vector<Row> Query(const QString& sql, std::vector<VantrosqlColumn>* columns = nullptr);
    SQLHDBC Dbc() const { return m_dbc.Get(); }

private:
    SafeSQLHANDLE m_env;
    SafeSQLHANDLE m_dbc;
};

} // namespace SqlTestEnv

// Runs a statement that must not raise an event; a raised one fails the test with its text.
#define VANTRO_NO_EVENT(statement)                                           \
    do {                                                                     \
        try {                                                                \
            statement;                                                       \
        } catch (Qelpevent & vantroEv_) {                                    \
            FAIL() << "event raised: " << vantroEv_.Text().toStdString();    \
        }                                                                    \
    } while (0)

// In a TEST body: skips (outside CI) or fails when the PostgreSQL service is missing.
#define VANTRO_REQUIRE_PG(pg)                                                                         \
    do {                                                                                              \
        if (!SqlTestEnv::PgFromEnv(pg)) {                                                             \
            if (SqlTestEnv::ServicesRequired())                                                       \
                FAIL() << "PostgreSQL test service missing: VANTRO_PG_PORT is not set (run ./test.sh)"; \
            GTEST_SKIP() << "PostgreSQL test service not running (VANTRO_PG_PORT unset); run ./test.sh"; \
        }                                                                                             \
    } while (0)
