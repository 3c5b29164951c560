/*
 * Finds or starts one PostgreSQL server for the process and gives the benchmarks an ODBC
 * connection string to it. The first call of TheServer constructs the Server: a positive port from
 * the environment is used as it is, otherwise the script is looked up and run, and the env file it
 * leaves is read. A port that stays 0 means there is no server to use, so callers check port
 * before they connect.
 */
#pragma once
// The PostgreSQL server of the SQL benchmarks: the one test-services.sh started when
// VANTRO_PG_PORT is set; otherwise a throwaway one started with Tools/test-services.sh
// (found above the program) and stopped when the program ends. One per process.
#include "VantrosqlConnString.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>
#include <unistd.h>

namespace VantrosqlBench_detail {

inline QString ExeDir()
{
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink writes no terminating zero, so the length it returns has to bound the text.
    return n > 0 ? QFileInfo(QString::fromLocal8Bit(buf, int(n))).absolutePath() : QDir::currentPath();
}

// Where the server is; a private one is stopped when the program ends.
struct Server
{
    int port = 0;
    QString password;
    QString dir;
    QString script;
    QString why;

    Server()
    {
        port = qEnvironmentVariableIntValue("VANTRO_PG_PORT");
        password = qEnvironmentVariable("VANTRO_PG_PASSWORD");
        if (port > 0)
            return;
        QDir d(ExeDir());
        // The program's own directory is tried first, then up to seven parents; cdUp fails at the
        // root and ends the search.
        for (int up = 0; up < 8 && script.isEmpty(); ++up) {
            if (QFileInfo::exists(d.filePath(QStringLiteral("Tools/test-services.sh"))))
                script = d.filePath(QStringLiteral("Tools/test-services.sh"));
            else if (!d.cdUp())
                break;
        }
        if (script.isEmpty()) {
            why = QStringLiteral("no VANTRO_PG_PORT and Tools/test-services.sh not found");
            return;
        }
        // Set only on this path and before the start, so the destructor also runs pg-stop after a
        // failed pg-start and leaves a server from the environment alone.
        dir = QDir::tempPath() + QStringLiteral("/vantro-bench-") + QUuid::createUuid().toString(QUuid::Id128);
        if (QProcess::execute(QStringLiteral("bash"), {script, QStringLiteral("pg-start"), dir}) != 0) {
            why = QStringLiteral("could not start PostgreSQL with ") + script;
            return;
        }
        QFile env(dir + QStringLiteral("/env"));
        if (env.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : env.readAll().split('\n')) {
                // Each offset is the length of its prefix: "export VANTRO_PG_PORT=" has 22
                // characters, so the number begins at index 22. ODBCSYSINI has to be in this
                // process's environment before the first connection, because unixODBC looks there
                // for its drivers.
                if (line.startsWith("export VANTRO_PG_PORT="))
                    port = line.mid(22).toInt();
                else if (line.startsWith("export VANTRO_PG_PASSWORD="))
                    password = QString::fromUtf8(line.mid(26));
                else if (line.startsWith("export ODBCSYSINI="))
                    qputenv("ODBCSYSINI", line.mid(18));
            }
        }
    }
    ~Server()
    {
        if (!dir.isEmpty())
            QProcess::execute(QStringLiteral("bash"), {script, QStringLiteral("pg-stop"), dir});
    }

    QString ConnectionString() const
    {
        VantrosqlServer s;
        s.driver = QStringLiteral("PostgreSQL Unicode");
        s.server = QStringLiteral("127.0.0.1");
        s.port = port;
        s.database = QStringLiteral("postgres");
        return Vantrosql_BuildConnectionString(s, QStringLiteral("postgres"), password);
    }
};

inline Server& TheServer()
{
    static Server server;
    return server;
}

} // namespace VantrosqlBench_detail
