#include "VantrodeskMain.h"
#include "CMainFrame.h"
#include "CVantrodeskApp.h"
#include "CVantroTreeCtrl.h"
#include "CWSChartsView.h"
#include "ChartViewCommon.h"
#include "DovrauiCommands.h"
#include "DovrauiPrompt.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSChartsCommands.h"
#include "VantrodeskScript.h"
#include "WSWorkspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

void Vantrodesk_InstallReporter()
{
    Qelpevent_SetReporter([](const Qelpevent& event) {
        QString line = event.GetModule();
        const QString message = event.GetMessage();
        line += QStringLiteral(": ") + QString(message).replace(QLatin1Char('\n'), QStringLiteral(" / "));
        std::fprintf(stderr, "Tickmoor error: %s\n", qPrintable(line));
        std::fflush(stderr);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || VantroWidgetPrompt::Headless())
            return;
        const QString text = event.Text();
        auto show = [text] { Vantro_MessageBox(text, QStringLiteral("Tickmoor"), MB_OK | MB_ICONERROR); };
        if (QThread::currentThread() == app->thread())
            show();
        else
            QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
    });
}

// Test option VANTRODESK_NEW_CHART: once the stores are attached and the Explorer shows the
// workspace, runs New OHLCv Chart on its top item as the context menu does (the dialogs
// then wait for the user), and opens the chart made as a double-click does.
namespace {
void NewChartAtStart(CVantrodeskApp& app)
{
    auto* timer = new QTimer(app.MainFrame());
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, &app] {
        CWSChartsView* explorer = app.MainFrame()->WorkspaceWnd();
        CVantroTreeCtrl* tree = explorer ? explorer->Tree() : nullptr;
        QTreeWidgetItem* top = tree ? tree->GetRootItem() : nullptr;
        if ((!top || g_lstDStores().isEmpty()) && ++*tries < 100)
            return;
        timer->stop();
        timer->deleteLater();
        if (!top)
            return;
        tree->SelectItem(top);
        tree->setFocus();
        if (!Vantro_ExecuteCommand(explorer, ID_WSCHARTS_NEW_OHLCV))
            return;
        // A new chart is selected when the dialog made one.
        QTreeWidgetItem* made = tree->GetSelectedItem();
        if (made && made != top)
            Vantro_PostThreadMessage(WM_APP_VIEWOHLCVCHART, WPARAM(app.m_pWorkspaceMgr),
                                     LPARAM(tree->GetItemQelpos(made)));
    });
    timer->start(100);
}
} // namespace

int VantrodeskMain(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qapp(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantrodesk"));
    Vantrodesk_InstallReporter();

    const bool trace = qEnvironmentVariableIntValue("VANTRODESK_TRACE_STARTUP") == 1;
    if (trace)
        std::printf("application %.1f ms\n", double(clock.nsecsElapsed()) / 1e6);
    int code = 1;
    try {
        CVantrodeskApp app;
        if (!app.InitInstance(QCoreApplication::arguments())) {
            app.ExitInstance();
            return 1;
        }
        if (trace)
            std::printf("start-up %.1f ms\n", double(clock.nsecsElapsed()) / 1e6);
        // Test option: open the workspace's first price chart (1) or first
        // point-and-figure chart (2) as a double-click in the Explorer does, by the
        // same thread message (after the store restore); VANTRODESK_OPEN_CHARTS=N
        // opens the first N of that kind, one tab each, the last one current.
        const int openChart = qEnvironmentVariableIntValue("VANTRODESK_OPEN_CHART");
        if ((openChart == 1 || openChart == 2) && app.m_pWorkspaceMgr) {
            const QString kind = openChart == 1 ? WSKey::Charts : WSKey::PFigure;
            const UINT message = openChart == 1 ? WM_APP_VIEWOHLCVCHART : WM_APP_VIEWPFIGURECHART;
            int charts = std::max(1, qEnvironmentVariableIntValue("VANTRODESK_OPEN_CHARTS"));
            for (VantroRecurs r(app.m_pWorkspaceMgr->GetRoot()); !r.IsEoRecurs() && charts > 0; ++r) {
                if (r.r_item().r_Attr().Exists(kind)) {
                    Vantro_PostThreadMessage(message, WPARAM(app.m_pWorkspaceMgr), LPARAM(r.r_item().GetQelpos()));
                    --charts;
                    continue;
                }
                r.Push();
            }
        }
        if (qEnvironmentVariableIntValue("VANTRODESK_NEW_CHART") == 1 && app.m_pWorkspaceMgr)
            NewChartAtStart(app);
        // Test option: a script of user steps (VantrodeskScript.h).
        Vantrodesk_StartScript(app.MainFrame());
        // With a chart to open the trace ends at the chart's first paint with data.
        const bool traceChart = trace && openChart != 0;
        if (trace)
            app.MainFrame()->OnFirstPaint = [&clock, traceChart] {
                std::printf("first paint %.1f ms\n", double(clock.nsecsElapsed()) / 1e6);
                std::fflush(stdout);
                if (!traceChart)
                    QCoreApplication::quit();
            };
        if (traceChart)
            ChartViews_SetFirstDataPaintHook([&clock] {
                std::printf("chart paint %.1f ms\n", double(clock.nsecsElapsed()) / 1e6);
                std::fflush(stdout);
                // Not quit(): closing the window would ask about the workspace.
                QCoreApplication::exit(0);
            });
        code = QApplication::exec();
        const int exitCode = app.ExitInstance();

        if (code == 0)
            code = exitCode;
    } catch (const Qelpevent& event) {
        // Start-up could not bring up the framework: there is no window to show it in.
        std::fprintf(stderr, "Tickmoor error: %s\n", qPrintable(event.Text()));
        return 1;
    }
    return code;
}
