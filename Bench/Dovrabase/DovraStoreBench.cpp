// Load and save of a store of a million values, shaped like a product store:
// 1000 data sets, each with year / month / day items holding 56-byte bar records.
#include "DovraField.h"
#include "VantroMgr.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace DovraStoreBench_detail {

// 1000 data sets x 4 years x 12 months x 21 days = 1,008,000 bar values,
// plus the year and month items (52,000 more).
DovraField& Tree()
{
    static DovraField root = [] {
        DovraField r(QStringLiteral("Bench"));
        r.r_Attr().DeclareItem("$ZQStore");
        QByteArray bar(56, '\0');
        for (int s = 0; s < 1000; ++s) {
            DovraField set = r.DeclareItem(QStringLiteral("S%1").arg(s));
            set.r_Attr().DeclareItem("$OHLCvs");
            for (int y = 0; y < 4; ++y) {
                DovraField year = set.r_Desc().PushBack(QStringLiteral("Y%1").arg(2020 + y), 0.0);
                for (int m = 1; m <= 12; ++m) {
                    DovraField month = year.r_Desc().PushBack(QStringLiteral("M%1").arg(m, 2, 10, QLatin1Char('0')), 0.0);
                    for (int d = 1; d <= 21; ++d) {
                        bar[0] = char(d);
                        bar[8] = char(s);
                        month.r_Desc().PushBack(QStringLiteral("D%1").arg(d, 2, 10, QLatin1Char('0')), DovraData(bar, 34));
                    }
                }
            }
        }
        return r;
    }();
    return root;
}

QTemporaryDir& Dir()
{
    static QTemporaryDir dir(QDir::tempPath() + "/dovra-bench-XXXXXX");
    return dir;
}

} // namespace DovraStoreBench_detail

static void BM_SerialiseMillion(benchmark::State& state)
{
    const DovraField& root = DovraStoreBench_detail::Tree();
    qsizetype bytes = 0;
    for (auto _ : state) {
        QByteArray image = Dovra_Serialise(root);
        bytes = image.size();
        benchmark::DoNotOptimize(image.data());
    }
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_SerialiseMillion)->Unit(benchmark::kMillisecond);

static void BM_DeserialiseMillion(benchmark::State& state)
{
    const QByteArray image = Dovra_Serialise(DovraStoreBench_detail::Tree());
    for (auto _ : state) {
        DovraField root;
        if (!Dovra_Deserialise(image, root))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(root.node());
        state.PauseTiming();
        root = DovraField();   // freeing is not loading
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeserialiseMillion)->Unit(benchmark::kMillisecond);

// Save to disk: serialise, write a temporary file, flush it to disk, rename.
static void BM_SaveMillion(benchmark::State& state)
{
    const QString path = DovraStoreBench_detail::Dir().filePath("bench.Vdeskroot");
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, 2, 2048, 0));
    mgr->GetRoot().r_Desc() = DovraStoreBench_detail::Tree().r_Desc();
    for (auto _ : state)
        if (!mgr->Save())
            state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveMillion)->Unit(benchmark::kMillisecond);

// Open from disk: read, verify both checksums, rebuild the tree.
static void BM_OpenMillion(benchmark::State& state)
{
    const QString path = DovraStoreBench_detail::Dir().filePath("open.Vdeskroot");
    {
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, 2, 2048, 0));
        mgr->GetRoot().r_Desc() = DovraStoreBench_detail::Tree().r_Desc();
        mgr->Save();
    }
    for (auto _ : state) {
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, 0));
        if (!mgr)
            state.SkipWithError("open failed");
        state.PauseTiming();
        mgr.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenMillion)->Unit(benchmark::kMillisecond);

// Finding one data set by name among 1000 siblings (indexed lookup).
static void BM_SelectAmongThousand(benchmark::State& state)
{
    const DovraField& root = DovraStoreBench_detail::Tree();
    int i = 0;
    for (auto _ : state) {
        DovraField f = root.SelectItem(QStringLiteral("s%1").arg(i));
        benchmark::DoNotOptimize(f.node());
        i = (i + 397) % 1000;
    }
}
BENCHMARK(BM_SelectAmongThousand);
