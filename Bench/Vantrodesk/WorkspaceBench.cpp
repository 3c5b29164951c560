// Workspace open (file to tree shown and title set) and save of a 20,000-node
// chart tree with all seven store lists filled, next to the store library's own
// load and save of the same file; and the same workspace whose eight product
// store entries name real stores of 5,000 data sets each (open: every store
// pane restored and shown).
#include "CMainFrame.h"
#include "CVantrodeskApp.h"
#include "DovrauiPrompt.h"
#include "DovrauiPump.h"
#include "VantroMgr.h"
#include "WSPaneFrame.h"
#include "WSSample.h"
#include "ZQStoreSample.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct BigWorkspace {
    QTemporaryDir dir;
    QString path;
    BigWorkspace()
    {
        path = dir.filePath("Big.Vdeskws");
        WSSampleShape shape;
        shape.folders = 40;
        shape.subfolders = 4;
        shape.chartsPerFolder = 28;   // 40 x 5 folders x 100 items = 20,000 nodes
        shape.storeEntries = 8;
        shape.allStoreLists = true;
        WS_WriteSample(path, shape);
    }
};

BigWorkspace& Big()
{
    static BigWorkspace big;
    return big;
}

// The big workspace again, beside eight product stores of 5,000 data sets in
// the folders its product store entries name ("SampleStore", "SampleStore1" ..
// "SampleStore7").
struct StoresWorkspace : BigWorkspace {
    StoresWorkspace()
    {
        for (int i = 0; i < 8; ++i) {
            const QString folder = dir.filePath(i ? QStringLiteral("SampleStore%1").arg(i) : QStringLiteral("SampleStore"));
            if (!ZQStore_WriteBulkStore(folder, 5000, 0))
                qFatal("cannot write the store %s", qPrintable(folder));
        }
    }
};

StoresWorkspace& WithStores()
{
    static StoresWorkspace ws;
    return ws;
}

void BM_VantroMgrLoad(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(Big().path, VantroMgr::ModeOpen));
        benchmark::DoNotOptimize(mgr.get());
    }
}

void BM_VantroMgrSave(benchmark::State& state)
{
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(Big().path, VantroMgr::ModeOpen));
    for (auto _ : state)
        mgr->Save();
}

struct Program {
    VantroScriptedPrompt prompt;
    std::unique_ptr<VantroPromptScope> scope;
    std::unique_ptr<CVantrodeskApp> app;
    Program()
    {
        scope = std::make_unique<VantroPromptScope>(prompt);
        app = std::make_unique<CVantrodeskApp>();
        app->InitInstance({QStringLiteral("Vantrodesk")});
        RunMsgPump2Completion();
    }
    ~Program()
    {
        app->ExitInstance();
    }
};

void BM_WorkspaceOpen(benchmark::State& state)
{
    Program program;
    const QString title = Big().path + QStringLiteral(" - Vantrodesk");
    for (auto _ : state) {
        program.app->OpenWorkspace(Big().path);
        RunMsgPump2Until([&] { return program.app->MainFrame()->windowTitle() == title; }, 10000);
        state.PauseTiming();
        program.app->OnFileCloseWorkspace();
        RunMsgPump2Completion();
        state.ResumeTiming();
    }
}

int StorePanes(CVantrodeskApp& app)
{
    int n = 0;
    for (CWSExplorerView* pane : app.MainFrame()->Panes()->Panes(QStringLiteral("ZQStore")))
        n += pane && pane->GetVantroMgr() ? 1 : 0;
    return n;
}

void BM_WorkspaceOpenEightStores(benchmark::State& state)
{
    Program program;
    const QString path = WithStores().path;
    const QString title = path + QStringLiteral(" - Vantrodesk");
    int panes = 0;
    for (auto _ : state) {
        program.app->OpenWorkspace(path);
        RunMsgPump2Until([&] { return program.app->MainFrame()->windowTitle() == title && StorePanes(*program.app) == 8; },
                         60000);
        state.PauseTiming();
        panes = StorePanes(*program.app);
        program.app->OnFileCloseWorkspace();
        RunMsgPump2Completion();
        state.ResumeTiming();
    }
    state.counters["store_panes"] = panes;
}

void BM_WorkspaceSave(benchmark::State& state)
{
    Program program;
    program.app->OpenWorkspace(Big().path);
    RunMsgPump2Completion();
    for (auto _ : state) {
        program.app->m_pWorkspaceMgr->SetModified();
        program.app->OnFileSaveWorkspace();
    }
    program.app->OnFileCloseWorkspace();
}

} // namespace

BENCHMARK(BM_VantroMgrLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkspaceOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkspaceOpenEightStores)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VantroMgrSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkspaceSave)->Unit(benchmark::kMillisecond);
