// Workspace open (file to tree shown and title set) and save of a 20,000-node
// chart tree with all seven store lists filled, next to the store library's own
// load and save of the same file.
#include "CMainFrame.h"
#include "CVantrodeskApp.h"
#include "DovrauiPrompt.h"
#include "DovrauiPump.h"
#include "VantroMgr.h"
#include "WSSample.h"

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
BENCHMARK(BM_VantroMgrSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkspaceSave)->Unit(benchmark::kMillisecond);
