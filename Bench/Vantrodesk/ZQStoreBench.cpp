// The product data store: open of stores of 500, 5,000 and 20,000 data sets
// with and without two years of bars in their page files (the store alone, and
// up to the pane's tree shown), next to the store library's raw load of the
// same root file; page-in of one 50-year data set and its
// page-out after one changed bar, next to the raw load and save of that page
// file. The stores are written once per run into a temporary folder (several
// hundred MB with bars).
#include "BenchMemory.h"
#include "CVantroTreeCtrl.h"
#include "StoredBar.h"
#include "VantroMgr.h"
#include "ZQStore.h"
#include "ZQStoreSample.h"
#include "ZQStoreView.h"

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include "../BenchReporters.h"
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace ZQStoreBench_ns {

QTemporaryDir& Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// Heap bytes in use (MB): what a store holds while open, independent of pages
// the process kept from earlier runs.
double HeapMB()
{
    return double(mallinfo2().uordblks) / 1e6;
}

// A store of `sets` data sets (250 per market, two markets per country); with
// `years` > 0 each data set has a page file of that many years of weekday bars.
QString MakeStore(int sets, int years)
{
    static QMap<QString, QString> made;
    const QString key = QStringLiteral("S%1Y%2").arg(sets).arg(years);
    if (made.contains(key))
        return made[key];
    const QString folder = Scratch().filePath(key);
    if (!ZQStore_WriteBulkStore(folder, sets, years))
        qFatal("cannot write the store %s", qPrintable(folder));
    made.insert(key, folder);
    return folder;
}

void BM_OpenStore(benchmark::State& state)
{
    const QString folder = MakeStore(int(state.range(0)), int(state.range(1)));
    const double before = ResidentMB();
    double after = 0, heap = 0;
    for (auto _ : state) {
        const double heapBefore = HeapMB();
        ZQStore store;
        store.Open(folder, nullptr);
        benchmark::DoNotOptimize(store.Root().GetCount());
        after = ResidentMB();
        heap = HeapMB() - heapBefore;
    }
    state.counters["sets"] = double(state.range(0));
    state.counters["MB_after_open"] = after - before;
    state.counters["heap_MB_open"] = heap;
}
BENCHMARK(BM_OpenStore)->Args({500, 0})->Args({500, 2})->Args({5000, 0})->Args({5000, 2})->Args({20000, 0})
    ->Args({20000, 2})->Unit(benchmark::kMillisecond);

// Open as the user sees it: the root file read and the pane's tree shown
// (countries, markets and data-set items), with the resident memory it holds.
void BM_OpenStorePane(benchmark::State& state)
{
    const QString folder = MakeStore(int(state.range(0)), int(state.range(1)));
    const double before = ResidentMB();
    double after = 0, heap = 0;
    for (auto _ : state) {
        const double heapBefore = HeapMB();
        auto pane = std::make_unique<ZQStoreView>();
        pane->OpenStoreMgr(folder);
        benchmark::DoNotOptimize(pane->TreeCtrl()->topLevelItemCount());
        after = ResidentMB();
        heap = HeapMB() - heapBefore;
        state.PauseTiming();
        pane->SetDiscardChanges(true);
        pane.reset();
        state.ResumeTiming();
    }
    state.counters["sets"] = double(state.range(0));
    state.counters["MB_after_open"] = after - before;
    state.counters["heap_MB_open"] = heap;
}
BENCHMARK(BM_OpenStorePane)->Args({500, 0})->Args({500, 2})->Args({5000, 0})->Args({5000, 2})->Args({20000, 0})
    ->Args({20000, 2})->Unit(benchmark::kMillisecond);

void BM_RawRootLoad(benchmark::State& state)
{
    const QString folder = MakeStore(int(state.range(0)), 0);
    for (auto _ : state) {
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(folder + u'/' + ZQSKey::RootFile, VantroMgr::ModeOpen));
        benchmark::DoNotOptimize(mgr.get());
    }
    state.counters["sets"] = double(state.range(0));
}
BENCHMARK(BM_RawRootLoad)->Arg(500)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// One store with a single 50-year data set.
QString FiftyYears()
{
    static const QString folder = [] {
        const QString f = Scratch().filePath(QStringLiteral("Fifty"));
        ZQStore store;
        store.New(f, nullptr);
        DovraField set = store.NewOHLCvs(store.NewMarket(store.NewCountry(store.Root())));
        ZQStore_FillSampleBars(set, 50, 20261130, 7u, false, false);
        store.PageFlags(set, VantroMgr::PageModified, 0);
        store.Save();
        return f;
    }();
    return folder;
}

const QString kFiftyPage = QStringLiteral("/Country.Vdeskcountry/Market.Vdeskmarket/OHLCvs.VdeskOHLCvs");

void BM_PageIn50Years(benchmark::State& state)
{
    const QString folder = FiftyYears();
    ZQStore store;
    store.Open(folder, nullptr);
    const DovraField set = store.Root().SelectObject(QStringLiteral("Country\\Market\\OHLCvs"));
    for (auto _ : state) {
        store.PageOutDataset(set.GetQelpos(), true);
        store.PageInDataset(set.GetQelpos());
    }
    state.counters["items"] = double(set.GetCount());
}
BENCHMARK(BM_PageIn50Years)->Unit(benchmark::kMillisecond);

void BM_RawPageLoad50Years(benchmark::State& state)
{
    const QString path = FiftyYears() + kFiftyPage;
    for (auto _ : state) {
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeOpen));
        benchmark::DoNotOptimize(mgr.get());
    }
}
BENCHMARK(BM_RawPageLoad50Years)->Unit(benchmark::kMillisecond);

void BM_PageOutOneChangedBar(benchmark::State& state)
{
    const QString folder = FiftyYears();
    ZQStore store;
    store.Open(folder, nullptr);
    const DovraField set = store.Root().SelectObject(QStringLiteral("Country\\Market\\OHLCvs"));
    store.PageInDataset(set.GetQelpos());
    const DovraField day = set.Child(set.GetCount() - 1).Child(0).Child(0);
    StoredBar bar;
    StoredBar_Decode(day.r_data().c_blob(), bar);
    for (auto _ : state) {
        bar.dClose += 0.01;
        day.r_data() = DovraData(StoredBar_Encode(bar), DovraType_Bars);
        store.PageFlags(set, VantroMgr::PageModified, 0);
        store.PageOutDataset(set.GetQelpos(), false);
    }
}
BENCHMARK(BM_PageOutOneChangedBar)->Unit(benchmark::kMillisecond);

void BM_RawPageLoadAndSave50Years(benchmark::State& state)
{
    const QString path = FiftyYears() + kFiftyPage;
    for (auto _ : state) {
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeOpen));
        mgr->SetModified(true);
        mgr->Save();
    }
}
BENCHMARK(BM_RawPageLoadAndSave50Years)->Unit(benchmark::kMillisecond);

} // namespace ZQStoreBench_ns

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return Bench_RunAll(argc, argv);
}
