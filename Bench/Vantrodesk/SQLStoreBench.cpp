// A login of the SQL store pane to PostgreSQL: the command's whole road (a new SQL
// hub started, the login dialog opened and filled in, the connect request answered,
// the dialog closed, then the logout closing the hub) beside a bare ODBC connect and
// disconnect of the same login in the same run. The pane's figure carries "vs_odbc":
// its mean time over the bare connect's fastest mean (run the two together).
#include "BenchPgServer.h"
#include "CDEDuvivView.h"
#include "DovrauiPrompt.h"
#include "QelpeerHubODBC.h"
#include "SqlLoginDialogs.h"
#include "VantroMgr.h"
#include "Vantrohub.h"
#include "VantrosqlOdbc.h"
#include "WSWorkspace.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <limits>

namespace SQLStoreBench_detail {

using VantrosqlBench_detail::TheServer;

double g_bareBest = std::numeric_limits<double>::max();   // seconds per connect

void BM_BareOdbcConnect(benchmark::State& state)
{
    if (TheServer().port <= 0) {
        state.SkipWithError(TheServer().why.toStdString().c_str());
        return;
    }
    const QString cs = TheServer().ConnectionString();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        SafeSQLHANDLE env, dbc;
        Vantrosql_Connect(env, dbc, cs, QString(), QString(), QString(), QStringLiteral("SQLStoreBench"),
                          QStringLiteral("connect failed"));
        SQLDisconnect(dbc.Get());
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    g_bareBest = std::min(g_bareBest, took.count() / double(state.iterations()));
}
BENCHMARK(BM_BareOdbcConnect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaneLoginThroughDialogAndHub(benchmark::State& state)
{
    if (TheServer().port <= 0) {
        state.SkipWithError(TheServer().why.toStdString().c_str());
        return;
    }
    StartupVantro(64);
    QTemporaryDir dir;
    CDEDuvivView pane;
    pane.NewStoreMgr(dir.filePath(QStringLiteral("Bench.VdeskSQL")));
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    const int port = TheServer().port;
    const QString password = TheServer().password;
    auto fill = [&](QDialog& q) {
        auto& d = static_cast<CDEDuvivLoginDlg&>(q);
        QComboBox* type = d.Control<QComboBox>(1000);
        type->setCurrentIndex(type->findText(QStringLiteral("PostgreSQL Unicode")));
        d.Control<QComboBox>(1001)->setEditText(QStringLiteral("127.0.0.1"));
        d.Control<QLineEdit>(1011)->setText(QString::number(port));
        d.Control<QLineEdit>(1012)->setText(QStringLiteral("postgres"));
        d.Control<QComboBox>(1002)->setCurrentIndex(1);
        d.Control<QComboBox>(1003)->setEditText(QStringLiteral("postgres"));
        d.Control<QLineEdit>(1004)->setText(password);
        d.Control<QPushButton>(1010)->click();
        while (d.IsWaiting())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    };
    int failed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        prompt.AnswerDialog(fill);
        if (pane.Connect2Server() != IDOK)
            ++failed;
        pane.Logout();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (failed)
        state.SkipWithError("a login failed");
    const double mean = took.count() / double(state.iterations());
    if (g_bareBest < std::numeric_limits<double>::max())
        state.counters["vs_odbc"] = mean / g_bareBest;
}
BENCHMARK(BM_PaneLoginThroughDialogAndHub)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace SQLStoreBench_detail
