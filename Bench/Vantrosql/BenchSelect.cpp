// A select of 100,000 rows of six typed columns from PostgreSQL: through the ODBC
// layer alone, and through the SQL hub as one message per row. The hub's figure
// carries "vs_odbc": its rows per second over the fastest run of the ODBC layer
// in the same program run (run the two together to get it).
//
// Uses the server of test-services.sh when VANTRO_PG_PORT is set; otherwise starts a
// throwaway one with Tools/test-services.sh (found above the program) and stops it
// at exit.
#include "BenchPgServer.h"
#include "QelpeerHubODBC.h"
#include "VantrosqlOdbc.h"
#include "Vantrohub.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace VantrosqlBench_detail {

constexpr int kRows = 100000;
// The column order matters: BM_OdbcLayerSelect reads close by its position, index 4, while
// BenchClient reads it by name.
const char* const kSelect = "SELECT d, open, high, low, close, volume FROM vantro_bench ORDER BY d";

// Runs a statement whose result nobody needs. The cast drops const because the ODBC function takes
// a non-const pointer; SQL_NTS relies on the terminating zero that QString::utf16 supplies.
void ExecDirect(SQLHDBC dbc, const QString& sql)
{
    SafeSQLHANDLE stmt(SQL_HANDLE_STMT, nullptr);
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, stmt);
    SQLExecDirectW(stmt.Get(), reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(reinterpret_cast<const char16_t*>(sql.utf16()))), SQL_NTS);
}

// Creates the table once: a date, four prices and a volume per row.
bool Prepare(std::string* why)
{
    static int state = 0;   // 0 not tried, 1 ready, 2 failed
    static std::string reason;
    if (state == 0) {
        Server& s = TheServer();
        if (s.port <= 0) {
            reason = s.why.toStdString();
            state = 2;
        } else {
            try {
                SafeSQLHANDLE env, dbc;
                Vantrosql_Connect(env, dbc, s.ConnectionString(), QString(), QString(), QString(),
                                  QStringLiteral("BenchSelect"), QStringLiteral("connect failed"));
                ExecDirect(dbc.Get(), QStringLiteral("DROP TABLE IF EXISTS vantro_bench"));
                // Row g lies g days after 1900-01-01, so d is unique and the order of the select
                // is fixed. Row 1 has open 100.01, high 101.01, low 99.01, close 100.51 and volume
                // 1000. An ordinary table is used, not a temporary one, because the benchmarks
                // read it over connections of their own.
                ExecDirect(dbc.Get(), QStringLiteral(
                    "CREATE TABLE vantro_bench AS SELECT timestamp '1900-01-01' + g * interval '1 day' AS d,"
                    " 100 + g * 0.01::double precision AS open, 101 + g * 0.01::double precision AS high,"
                    " 99 + g * 0.01::double precision AS low, 100.5 + g * 0.01::double precision AS close,"
                    " (g * 1000)::bigint AS volume FROM generate_series(1, %1) AS g").arg(kRows));
                SQLDisconnect(dbc.Get());
                state = 1;
            } catch (Qelpevent& e) {
                reason = e.Text().toStdString();
                state = 2;
            }
        }
    }
    *why = reason;
    return state == 1;
}

// Rows per second of the fastest ODBC-layer run so far (0: none yet), and of
// every run.
double g_odbcRowsPerSecond = 0;
// The benchmark library may call a benchmark function several times while it settles the iteration
// count, and each such call adds an entry here.
std::vector<double> g_odbcRuns;

double MedianOdbcRowsPerSecond()
{
    if (g_odbcRuns.empty())
        return 0;
    // Sorts a copy, so g_odbcRuns stays in run order. With an even count the two middle values are
    // averaged: runs of 1, 2, 4 and 5 million give 3 million.
    std::vector<double> v = g_odbcRuns;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Measures the layer without the hub and leaves its rate in g_odbcRowsPerSecond and g_odbcRuns,
// which BM_HubSelectMessages divides by. Connecting happens before the clock starts; statement
// setup and column description are part of each iteration.
void BM_OdbcLayerSelect(benchmark::State& state)
{
    std::string why;
    if (!Prepare(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    SafeSQLHANDLE env, dbc;
    Vantrosql_Connect(env, dbc, TheServer().ConnectionString(), QString(), QString(), QString(),
                      QStringLiteral("BenchSelect"), QStringLiteral("connect failed"));
    const QString sql = QString::fromLatin1(kSelect);
    const QString module = QStringLiteral("BenchSelect");
    qint64 rows = 0;
    double checksum = 0;
    // A clock of its own is needed because the rate is computed inside this function, for the
    // globals, and not only by the library's report.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        SafeSQLHANDLE stmt(SQL_HANDLE_STMT, nullptr);
        SQLAllocHandle(SQL_HANDLE_STMT, dbc.Get(), stmt);
        SQLExecDirectW(stmt.Get(), reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(reinterpret_cast<const char16_t*>(sql.utf16()))), SQL_NTS);
        const auto cols = Vantrosql_DescribeColumns(stmt.Get(), module, sql);
        // One set of cells serves all rows of a result, so the loop does not build a new vector
        // for each row.
        std::vector<VantrosqlCell> cells(cols.size());
        while (SQLFetch(stmt.Get()) == SQL_SUCCESS) {
            // ODBC numbers columns from 1 and the vectors from 0, hence c + 1.
            for (size_t c = 0; c < cols.size(); ++c)
                Vantrosql_GetCell(stmt.Get(), SQLUSMALLINT(c + 1), cols[c], cells[c], module);
            checksum += cells[4].d;
            ++rows;
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // Makes the sum of the closes count as used, so the compiler cannot drop the work that
    // produced it.
    benchmark::DoNotOptimize(checksum);
    if (took.count() > 0) {
        // Both globals take in this run before the ratios are computed below. So vs_odbc is at
        // most 1 here, and the first run gets 1 for both ratios.
        g_odbcRowsPerSecond = std::max(g_odbcRowsPerSecond, double(rows) / took.count());
        g_odbcRuns.push_back(double(rows) / took.count());
    }
    state.SetItemsProcessed(rows);
    state.counters["rows"] = double(rows) / double(state.iterations());
    // Every run carries the same counters: the CSV reporter refuses a counter the first run lacked.
    const double rate = took.count() > 0 ? double(rows) / took.count() : 0.0;
    state.counters["vs_odbc"] = g_odbcRowsPerSecond > 0 ? rate / g_odbcRowsPerSecond : 0.0;
    state.counters["vs_odbc_median"] = g_odbcRuns.empty() ? 0.0 : rate / MedianOdbcRowsPerSecond();
    SQLDisconnect(dbc.Get());
}
// Real time is used because much of the work is done in the server process, which this thread's
// CPU time does not include. Registered ahead of the hub benchmark, it runs first by default and
// so provides the figures to compare with.
BENCHMARK(BM_OdbcLayerSelect)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reader of the hub's row messages.
class BenchClient : public QelpeerTarget
{
    QELP_DECLARE_MSGMAP()

public:
    BenchClient() : QelpeerTarget(nullptr, 0) {}
    ~BenchClient() override { DetachTarget(); }

    int On_Row(QelpeerMsg* msg)
    {
        // A message with an SQL item is one row. One without it marks the end of the result and
        // wakes the waiting thread with 1.
        const DovraField sql = msg->r_datn().SelectItem(QStringLiteral("SQL"));
        if (sql) {
            checksum += sql.SelectItem(QStringLiteral("close")).r_data().c_double();
            rows.fetch_add(1, std::memory_order_relaxed);
        } else {
            Finish(1);
        }
        return 1;
    }
    int On_Connected(QelpeerMsg*) { Finish(1); return 1; }
    int On_Error(QelpeerMsg* msg)
    {
        // The text is stored before Finish takes the lock, so the thread that Wait releases with 2
        // can read error.
        error = msg->ExtractQelpevent().Text().toStdString();
        Finish(2);
        return 1;
    }
    void Finish(int how)
    {
        std::lock_guard<std::mutex> lock(mu);
        done = how;
        cv.notify_all();
    }
    // Returns 1 for connected or end of rows, 2 for an error and 0 when nothing came within 300
    // seconds. An outcome that arrives before the call is not lost, since the predicate is tested
    // first. Resetting done readies the client for the next Send, so each Send should be paired
    // with one Wait.
    int Wait()
    {
        std::unique_lock<std::mutex> lock(mu);
        cv.wait_for(lock, std::chrono::seconds(300), [&] { return done != 0; });
        const int d = done;
        done = 0;
        return d;
    }
    void Send(const char* name, const QString& item, const QString& value)
    {
        QelpeerMsg msg(GetQelpaddrHub(), g_oQelpaddrODBCserver, name);
        msg.r_datn().DeclareItem(item, DovraData(value));
        // MsgReply names the message in which the rows come back; it must match the "BenchRows"
        // entry of the message map, or On_Row would not be reached.
        if (QLatin1String(name) == QLatin1String("SQLselect"))
            msg.r_datn().DeclareItem(QStringLiteral("MsgReply"), DovraData("BenchRows"));
        AssignOwnership(msg);
        PostQelpeerMsg(std::move(msg));
    }

    std::atomic<qint64> rows{0};
    double checksum = 0;
    std::string error;

private:
    std::mutex mu;
    std::condition_variable cv;
    int done = 0;
};

const Qelp_MSGMAP* BenchClient::QelpeerMsgMap()
{
    // Built once on first use and chained to the base class's map, which is passed as its first
    // argument.
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(), {
        Qelp_MSGMAP::Request("BenchRows", &BenchClient::On_Row),
        Qelp_MSGMAP::Reflect("SQLDriverConnect", &BenchClient::On_Connected),
        Qelp_MSGMAP::Exception(&BenchClient::On_Error),
    });
    return &map;
}

// Times the whole way of a select through the hub, from sending the request until the end message
// has arrived. The client is new in each call, so its row count covers just this run.
void BM_HubSelectMessages(benchmark::State& state)
{
    std::string why;
    if (!Prepare(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    // The inner block makes the client and both hubs end before CleanupVantro runs. They are
    // destroyed in reverse order, so the client detaches while the hubs it is registered with
    // still exist.
    StartupVantro(64);
    {
        QelpeerHub home("BenchHome");
        home.SpawnHub();
        QelpeerHubODBC hub(L"ODBC");
        BenchClient client;
        home.RegisterTarget(&client, QELP_REGID);
        hub.RegisterTarget(&client, QELP_REGID);
        hub.SpawnHub();
        // Connecting is awaited before the clock starts, so it does not count towards the rate.
        client.Send("SQLDriverConnect", QStringLiteral("ConnectionString"), TheServer().ConnectionString());
        if (client.Wait() != 1) {
            state.SkipWithError(client.error.c_str());
        } else {
            const auto start = std::chrono::steady_clock::now();
            for (auto _ : state) {
                client.Send("SQLselect", QStringLiteral("SQLstmt"), QString::fromLatin1(kSelect));
                if (client.Wait() != 1) {
                    state.SkipWithError(client.error.c_str());
                    break;
                }
            }
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            // Zero stands for no ODBC run to compare with, as when this benchmark is run alone.
            // With a fastest ODBC run of 1,000,000 rows per second, a hub rate of 400,000 gives
            // 0.4.
            state.counters["vs_odbc"] = 0.0;
            state.counters["vs_odbc_median"] = 0.0;
            if (g_odbcRowsPerSecond > 0 && took.count() > 0) {
                const double rate = double(client.rows.load()) / took.count();
                state.counters["vs_odbc"] = rate / g_odbcRowsPerSecond;
                state.counters["vs_odbc_median"] = rate / MedianOdbcRowsPerSecond();
            }
        }
        state.SetItemsProcessed(client.rows.load());
        // No iteration has run when the connection failed, so the divisor is kept at 1 or more.
        state.counters["rows"] = double(client.rows.load()) / double(qMax<qint64>(state.iterations(), 1));
    }
    CleanupVantro();
}
// In real time, because this thread mostly waits while others do the work.
BENCHMARK(BM_HubSelectMessages)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace VantrosqlBench_detail
