// A whole-market scan through the real scan document and a windowless scan view:
// 1,000 data sets of about 5,200 daily bars (20 years of weekdays) in a product
// store with page files on disk (warm cache: the store is written in the same
// run; a cold cache would need dropping the machine's page cache, which a shared
// machine must not do). The script is the bridge's own scan benchmark (20- and
// 50-bar running averages over every close). Counters:
//   auto_bars_per_s  Run Auto end to end (page-in, extraction, latch, script, list)
//   step_bars_per_s  the same stepped straight through (Step, wait, Step ...)
//   auto_vs_step     Run Auto time / stepping time (limit 1.1)
//   auto_paged_in_bars_per_s, paged_in_vs_auto  Run Auto with every data set paged
//                    in through the store (no page file read directly): the scan
//                    before the page-file walk, and its time over Run Auto's
//   walk_ms          per data set, the document's walk (bars read and extracted)
//   pagein_ms, tree_extract_ms, tree_walk_ms  per data set, the walk through the
//                    store's paging instead: page-in and unload, extraction from
//                    the tree, both (what a step paid before reading page files)
//   script_ms        per data set, the bridge on a prepared bar set (latch included)
//   auto_cpu_bars_per_s, script_cpu_ms  Run Auto and the bridge on CPU time (every
//                    thread of the process), steadier than wall time on a busy machine
//   view_share       what the view adds per step, as a share of a step
//   rss_growth_ratio resident memory growth / size of the scanned bars
// The yardsticks, in the same run and the same interpreter: the daily closes of
// every data set written to raw files (little-endian doubles, one file a data
// set), then read back and scanned by the script's loop in plain Python (no
// module calls) and by numpy; plain_bars_per_s, numpy_bars_per_s, and
// plain_vs_auto / numpy_vs_auto (how many times faster than Run Auto).
#include "CWSAdvisorScanView.h"

#include "../Vantroscript/ScanBenchScript.h"
#include "BenchMemory.h"

#include "ChartKinds.h"
#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphOHLCvsDSet.h"
#include "StoreExtract.h"
#include "Vantroscript.h"
#include "VantroMgr.h"
#include "WSScriptMaps.h"
#include "ZQStore.h"
#include "ZQStoreSample.h"

#include <QCoreApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace ScanBench_ns {

struct Maps : WSAdvisorMaps {
    QString dir;
    std::optional<WSMappedScript> FindScript(const QString& path, QString&) const override
    {
        return WSMappedScript{dir + QLatin1Char('/') + path.section(QLatin1Char('\\'), 1), dir};
    }
    QStringList MappedDirs() const override { return {dir}; }
};

void Serve(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// CPU time of every thread of the process.
double ProcessCpuS()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(text);
}

void BM_ScanStore(benchmark::State& state)
{
    const int sets = int(state.range(0));
    QTemporaryDir scratch;
    if (QStorageInfo(scratch.path()).bytesAvailable() < qint64(2) * 1024 * 1024 * 1024) {
        state.SkipWithError("skipped: under 2 GB free for the store");
        return;
    }
    const QString folder = scratch.filePath(QStringLiteral("ScanStore"));
    if (!ZQStore_WriteBulkStore(folder, sets, 20)) {
        state.SkipWithError("cannot write the store");
        return;
    }
    ZQStore store;
    store.Open(folder, nullptr);
    QStringList markets;
    const DovraField root = store.Root();
    for (int c = 0; c < root.GetCount(); ++c)
        for (int m = 0; m < root.Child(c).GetCount(); ++m)
            markets << Dovra_GetPath(root.Child(c).Child(m));
    Maps maps;
    maps.dir = scratch.path();
    WS_SetAdvisorMaps(&maps);
    ChartViews_RegisterKinds();
    WriteText(scratch.filePath(QStringLiteral("prep.pys")),
              "import QzRoot, QzScanner\nQzScanner.Prerequisites(QzRoot.CScannerOpen('this'), 'OHLCv')\n");

    DovraField scan(QStringLiteral("Bench scan"));
    scan.r_Attr().DeclareItem(QStringLiteral("$EAscan"));
    scan.r_Attr().DeclareItem(QStringLiteral("DatasetFolder"), DovraData(markets.value(0)));
    scan.r_Attr().DeclareItem(QStringLiteral("EAdvisorScan"), DovraData(QStringLiteral("Experts\\prep.pys")));
    CWSAdvisorScanView view(nullptr);
    view.Doc().SetNode(scan);
    view.OnInitialUpdate();
    // One step makes the price chart the script reads; Pause keeps it.
    view.OnBtnEAdvisorStep();
    Serve([&] { return !view.IsStepping(); });
    ChartCtrl* chart = view.Stack().GetHeadChartCtrl();
    GraphDSeries* price = chart && chart->GetGraphForm() ? chart->GetGraphForm()->SelectDSeries(QStringLiteral("Price")) : nullptr;
    if (!price) {
        std::string tags;
        if (chart && chart->GetGraphForm())
            for (int pos = chart->GetGraphForm()->EnumDSeries(); pos;)
                if (GraphDSeries* s = chart->GetGraphForm()->GetNextDSeries(pos))
                    tags += s->GetTag().toStdString() + " ";
        std::fprintf(stderr, "chart %p failed %d scanned %d series: %s\n", (void*)chart, view.FailedCount(), view.ScannedCount(), tags.c_str());
        state.SkipWithError("no price series");
        return;
    }
    WriteText(scratch.filePath(QStringLiteral("scan.pys")), QByteArray::fromStdString(ScanBench_Script(price->GetHandle())));
    view.OnAppSetScanPythonScript(QStringLiteral("Experts\\scan.pys"));

    auto scanAll = [&](bool autoRun) {
        QElapsedTimer t;
        t.start();
        for (const QString& market : markets) {
            view.OnAppSetScanDataset(market);
            view.OnBtnEAdvisorPause();
            if (autoRun) {
                view.OnRunAuto();
                Serve([&] { return !view.IsStepping() && !view.IsAutoRunning(); });
            } else {
                while (view.ScanPosition() >= 0) {
                    view.OnBtnEAdvisorStep();
                    Serve([&] { return !view.IsStepping(); });
                }
            }
        }
        return t.nsecsElapsed() / 1e9;
    };

    double autoS = 0, stepS = 0, rssGrowth = 0, autoSelected = 0, autoTreeS = 0, autoCpuS = 0;
    double barsTotal = 0;
    for (auto _ : state) {
        const double rss0 = ResidentMB();
        const int scanned0 = view.ScannedCount();
        const int selected0 = view.SelectedCount();
        const double cpu0 = ProcessCpuS();
        autoS = scanAll(true);
        autoCpuS = ProcessCpuS() - cpu0;
        autoSelected = view.SelectedCount() - selected0;
        rssGrowth = ResidentMB() - rss0;
        if (view.ScannedCount() - scanned0 != sets)
            state.SkipWithError("not every data set was scanned");
        stepS = scanAll(false);
        // Run Auto again with every data set paged in (the store's paging without
        // its page-file answer): the scan as it was before page files were read.
        struct Paging
        {
            static bool In(void* c, Qelpos p) { return static_cast<ZQStore*>(c)->PageInDataset(p); }
            static bool Out(void* c, Qelpos p, bool unload) { return static_cast<ZQStore*>(c)->PageOutDataset(p, unload); }
        };
        VantroMgr::PagingScope paging(*store.Mgr(), &store, &Paging::In, &Paging::Out);
        const int selectedTree0 = view.SelectedCount();
        autoTreeS = scanAll(true);
        if (view.SelectedCount() - selectedTree0 != autoSelected)
            state.SkipWithError("the paged-in scan selected other data sets");
    }
    if (view.FailedCount() > 0)
        state.SkipWithError("the scan script failed");

    // The split: the document's walk alone, the walk through the store's paging,
    // and the bridge on a prepared bar set.
    CWSAdvisorScanDoc doc(nullptr);
    doc.SetNode(scan);
    QElapsedTimer t;
    t.start();
    qint64 bars = 0;
    GraphOHLCvsDSet* sample = nullptr;
    for (const QString& market : markets) {
        doc.ResetDatasetScan();
        doc.InitDatasetScan(market);
        DovraField set;
        while (doc.GetNextScanDataset(set) > 0) {
            for (const OHLCvsDSet& b : doc.OHLCvsDSetFactory()->GetOHLCvsDataset())
                bars += b.unit == u'D';
            if (!sample) {
                sample = doc.OHLCvsDSetFactory();
                sample->AddRef();
            }
        }
    }
    const double walkS = t.nsecsElapsed() / 1e9;
    barsTotal = double(bars);
    // The raw files of the yardsticks: the daily closes the script steps through.
    const QString rawDir = scratch.filePath(QStringLiteral("raw"));
    QDir().mkpath(rawDir);
    QByteArray fileList;
    {
        int n = 0;
        for (const QString& market : markets) {
            doc.ResetDatasetScan();
            doc.InitDatasetScan(market);
            DovraField set;
            while (doc.GetNextScanDataset(set) > 0) {
                QByteArray closes;
                for (const OHLCvsDSet& b : doc.OHLCvsDSetFactory()->GetOHLCvsDataset())
                    if (b.unit == u'D')
                        closes.append(reinterpret_cast<const char*>(&b.close), sizeof b.close);
                const QString path = rawDir + QStringLiteral("/%1.f64").arg(n++);
                WriteText(path, closes);
                fileList += path.toUtf8() + '\n';
            }
        }
    }
    WriteText(scratch.filePath(QStringLiteral("files.txt")), fileList);
    const std::string yardstick =
        "import time, array, numpy, QzRoot, QzStack\n"
        "h = QzRoot.CScannerOpen('this')\n"
        "files = open(r'" + scratch.filePath(QStringLiteral("files.txt")).toStdString() + "').read().split()\n"
        "def plain(path):\n"
        "    a = array.array('d')\n"
        "    with open(path, 'rb') as f:\n"
        "        a.frombytes(f.read())\n"
        "    closes = []\n"
        "    s20 = s50 = 0.0\n"
        "    n = 0\n"
        "    for c in a:\n" +
        ScanBench_LoopBody(4) +
        "    return 1 if n >= 50 and s20 / 20 > s50 / 50 else 0\n"
        "def vector(path):\n"
        "    c = numpy.fromfile(path, dtype='<f8')\n"
        "    return 1 if len(c) >= 50 and c[-20:].sum() / 20 > c[-50:].sum() / 50 else 0\n"
        "for name, f in (('plain', plain), ('numpy', vector)):\n"
        "    t = time.perf_counter()\n"
        "    sel = sum(f(p) for p in files)\n"
        "    QzStack.Declvar_d(h, name + '_s', time.perf_counter() - t, 1)\n"
        "    QzStack.Declvar_d(h, name + '_sel', sel, 1)\n";
    double plainS = 0, numpyS = 0;
    if (!ExpertAdvisor_RunScan(&view.Stack(), yardstick.c_str())) {
        state.SkipWithError("the yardstick script failed");
    } else {
        plainS = view.Stack().Getvar_d(QStringLiteral("plain_s"));
        numpyS = view.Stack().Getvar_d(QStringLiteral("numpy_s"));
        state.counters["plain_selected"] = view.Stack().Getvar_d(QStringLiteral("plain_sel"));
    }
    // The walk through the store's paging (what every step did before a data set
    // was read from its page file alone): page-in, extraction from the tree, unload.
    double pageS = 0, treeExtractS = 0;
    OHLCvsPeriodList periods;
    for (const QString& market : markets) {
        const DovraField m = root.SelectObject(market);
        for (int i = 0; i < m.GetCount(); ++i) {
            const DovraField s = m.Child(i);
            t.restart();
            store.Mgr()->PageIn(s);
            const qint64 in = t.nsecsElapsed();
            periods.clear();
            DStoreExtract_OHLCvsItems(s, periods);
            const qint64 extracted = t.nsecsElapsed();
            store.Mgr()->PageOut(s, true);
            pageS += (t.nsecsElapsed() - (extracted - in)) / 1e9;
            treeExtractS += (extracted - in) / 1e9;
        }
    }
    const std::string script = ScanBench_Script(price->GetHandle());
    t.restart();
    const double scriptCpu0 = ProcessCpuS();
    const int runs = 100;
    for (int i = 0; i < runs; ++i) {
        view.Stack().LatchOHLCvsDSet(sample);
        ExpertAdvisor_RunScan(&view.Stack(), script.c_str());
    }
    const double scriptPerSet = t.nsecsElapsed() / 1e9 / runs;
    const double scriptCpuPerSet = (ProcessCpuS() - scriptCpu0) / runs;
    if (sample)
        sample->Release();

    const double perStep = autoS / sets;
    state.counters["walk_ms"] = walkS / sets * 1e3;
    state.counters["auto_paged_in_bars_per_s"] = barsTotal / autoTreeS;
    state.counters["paged_in_vs_auto"] = autoTreeS / autoS;
    state.counters["plain_bars_per_s"] = barsTotal / plainS;
    state.counters["numpy_bars_per_s"] = barsTotal / numpyS;
    state.counters["plain_vs_auto"] = autoS / plainS;
    state.counters["numpy_vs_auto"] = autoS / numpyS;
    state.counters["auto_selected"] = autoSelected;
    state.counters["auto_bars_per_s"] = barsTotal / autoS;
    state.counters["step_bars_per_s"] = barsTotal / stepS;
    state.counters["auto_vs_step"] = autoS / stepS;
    state.counters["step_ms"] = perStep * 1e3;
    state.counters["pagein_ms"] = pageS / sets * 1e3;
    state.counters["tree_extract_ms"] = treeExtractS / sets * 1e3;
    state.counters["tree_walk_ms"] = (pageS + treeExtractS) / sets * 1e3;
    state.counters["script_ms"] = scriptPerSet * 1e3;
    state.counters["script_cpu_ms"] = scriptCpuPerSet * 1e3;
    state.counters["auto_cpu_bars_per_s"] = barsTotal / autoCpuS;
    state.counters["view_share"] = (perStep - walkS / sets - scriptPerSet) / perStep;
    state.counters["bars_per_set"] = barsTotal / sets;
    // Bars as the scan holds them: 88 bytes per daily record (other units ignored).
    state.counters["rss_growth_ratio"] = rssGrowth * 1e6 / (barsTotal * 88.0);
    WS_SetAdvisorMaps(nullptr);
}
BENCHMARK(BM_ScanStore)->Arg(1000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace ScanBench_ns
