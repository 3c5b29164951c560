// The Workspace Explorer on a large workspace: 200 folders of 99 price charts
// (20,000 nodes). Compared with the store's own load of the same file, which
// every workspace open pays anyway.
#include "CWSChartsView.h"

#include "VantroMgr.h"
#include "WSExplorerHost.h"
#include "WSWorkspace.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// One application for every benchmark, made on first use.
void ensureApplication()
{
    // QApplication keeps references to argc and argv for its whole life, so all three must be
    // static rather than locals of this call.
    static int argc = 1;
    static char name[] = "BenchVantrodeskExplorer";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        // Qt picks its platform plugin while the application is constructed, so this must run
        // before the new below. A platform or display already set in the environment wins.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

// Lends the pane whichever store mgr points at and doesn't own it: the benchmark's unique_ptr
// does, so mgr must be reset or the pane recycled before that store goes.
class BenchHost : public WSExplorerHost
{
public:
    VantroMgr* WorkspaceMgr() const override { return mgr; }
    bool SaveWorkspace(bool compact) override { return mgr && mgr->Save(nullptr, compact); }
    VantroMgr* mgr = nullptr;
};

const QString& largeWorkspace()
{
    // Declared before path because the lambda writes into it; it lasts until exit, so every
    // benchmark in the run reads the one file.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("Large.Vdeskws");
        std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(p, VantroMgr::ModeCreateKind));
        DeclareWorkspaceDefaults(ws.get(), true);
        DovraField root = ws->GetRoot();
        // 200 folders plus 200 x 99 = 19,800 charts make the 20,000 nodes. The two fields under
        // each chart add 39,600 more to the file, which every load reads too.
        for (int f = 0; f < 200; ++f) {
            DovraField folder = root.r_Desc().PushBack(QStringLiteral("Folder %1").arg(f));
            folder.r_Attr().DeclareItem(WSKey::Folder);
            for (int c = 0; c < 99; ++c) {
                DovraField chart = folder.r_Desc().PushBack(QStringLiteral("Chart %1-%2").arg(f).arg(c));
                chart.r_Attr().DeclareItem(WSKey::Charts);
                chart.r_Attr().DeclareItem(WSKey::Description, DovraData("A price chart"));
                chart.r_Attr().DeclareItem(WSKey::DataSetPath, DovraData(QStringLiteral("ASX\\S%1").arg(c)));
                chart.r_Desc().PushBack("PriceChart", DovraData("Candles"));
                chart.r_Desc().PushBack("Volume", DovraData(1));
            }
        }
        ws->Save();
        return p;
    }();
    return path;
}

// The store is destroyed inside the loop, so the time covers its release as well as its load;
// building the file stays outside.
void BM_StoreLoad(benchmark::State& state)
{
    const QString path = largeWorkspace();
    for (auto _ : state) {
        std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(path, VantroMgr::ModeOpen));
        benchmark::DoNotOptimize(ws.get());
    }
}
BENCHMARK(BM_StoreLoad)->Unit(benchmark::kMillisecond);

// File to Explorer filled: the store's load plus the pane's refresh.
void BM_LoadAndFillExplorer(benchmark::State& state)
{
    ensureApplication();
    const QString path = largeWorkspace();
    BenchHost host;
    CWSChartsView pane(host);
    for (auto _ : state) {
        std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(path, VantroMgr::ModeOpen));
        host.mgr = ws.get();
        pane.RefreshView();
        benchmark::DoNotOptimize(pane.Tree()->GetRootItem());
        // Recycled while the store still exists, since ws is freed at the end of this pass. This
        // is timed too, unlike in BM_BareTree.
        pane.RecycleView();
        host.mgr = nullptr;
    }
}
BENCHMARK(BM_LoadAndFillExplorer)->Unit(benchmark::kMillisecond);

// The parts on a loaded store: the pane's refresh (argument 0) or its
// recycling (1), the other half untimed; then the platform's tree control alone.
void BM_FillOrRecycle(benchmark::State& state)
{
    ensureApplication();
    BenchHost host;
    std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(largeWorkspace(), VantroMgr::ModeOpen));
    host.mgr = ws.get();
    CWSChartsView pane(host);
    const bool timeFill = state.range(0) == 0;
    for (auto _ : state) {
        // With argument 0 the clock runs over RefreshView and stops for RecycleView; with 1 it is
        // the reverse. Either way it is running again when the pass ends.
        if (!timeFill)
            state.PauseTiming();
        pane.RefreshView();
        if (timeFill)
            state.PauseTiming();
        else
            state.ResumeTiming();
        pane.RecycleView();
        if (timeFill)
            state.ResumeTiming();
    }
}
BENCHMARK(BM_FillOrRecycle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BareTree(benchmark::State& state)
{
    ensureApplication();
    std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(largeWorkspace(), VantroMgr::ModeOpen));
    CVantroTreeCtrl tree;
    // The same keys largeWorkspace declares on its folders and charts.
    tree.GetListVantroFilters() << WSKey::Folder << WSKey::Charts;
    for (auto _ : state) {
        tree.Connect(ws.get(), ws->GetRoot().GetQelpos(), nullptr);
        // Only Connect is timed, so compare this with BM_FillOrRecycle at argument 0.
        state.PauseTiming();
        tree.RecyleThisObject();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareTree)->Unit(benchmark::kMillisecond);

} // namespace
