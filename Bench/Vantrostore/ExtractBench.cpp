// Extraction of 50 years of daily bars into all five period units.
#include "DovraField.h"
#include "StoreExtract.h"
#include "StoreMerge.h"
#include <benchmark/benchmark.h>

namespace ExtractBench_ns {

// 50 years of weekday bars (about 13,000), stored as the importer stores them.
DovraField MakeDataset(int firstYear = 1975, int years = 50)
{
    DovraField ds(QStringLiteral("BENCH"));
    double price = 10.0;
    for (int y = firstYear; y < firstYear + years; ++y) {
        StoredBar empty;
        // Year and month items hold an encoded empty bar; only the day items carry prices.
        DovraField yItem = ds.r_Desc().PushBack(QString::asprintf("Y%04d", y), DovraData(StoredBar_Encode(empty), DovraType_Bars));
        for (int m = 1; m <= 12; ++m) {
            DovraField mItem = yItem.r_Desc().PushBack(QString::asprintf("M%02d", m), DovraData(StoredBar_Encode(empty), DovraType_Bars));
            for (int d = 1; d <= 31; ++d) {
                // 2 January 1975 becomes 19750102. The first invalid day ends the month, since
                // later ones are invalid too: 19750229 stops February 1975.
                const int32_t ymd = y * 10000 + m * 100 + d;
                if (!Vantrostore_IsValidYmd(ymd))
                    break;
                // A day number that leaves 1 when divided by 7 counts as Sunday: 8 gives 14 % 7 =
                // 0.
                const int weekday = (int(Vantrostore_DateFromYmd(ymd)) + 6) % 7;   // 0 Sunday
                if (weekday == 0 || weekday == 6)
                    continue;
                // Mixes falls of 0.5% among rises of 0.3% by a fixed rule on the date, so the
                // prices vary yet repeat in each run.
                price *= (ymd % 7 == 3) ? 0.995 : 1.003;
                StoredBar b;
                b.nDate = ymd;
                b.dOpen = price;
                b.dHigh = price * 1.01;
                b.dLow = price * 0.99;
                b.dClose = price * 1.002;
                b.dVolume = 1000 + ymd % 977;
                mItem.r_Desc().PushBack(QString::asprintf("D%02d", d), DovraData(StoredBar_Encode(b), DovraType_Bars));
            }
        }
    }
    return ds;
}

void BM_ExtractAllUnits(benchmark::State& state)
{
    // Built outside the timed loop, while the list is new in each iteration so that every pass
    // fills an empty one.
    const DovraField ds = MakeDataset();
    int bars = 0;
    for (auto _ : state) {
        OHLCvsPeriodList list;
        bars = DStoreExtract_OHLCvsItems(ds, list);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["bars"] = bars;
}
BENCHMARK(BM_ExtractAllUnits)->Unit(benchmark::kMillisecond);

void BM_BuildPeriodsOnly(benchmark::State& state)
{
    VantroStoredBars stored;
    // The tree is read once beforehand, so the loop times the building of periods without the
    // reading.
    Vantrostore_ReadStoredBars(MakeDataset(), stored);
    for (auto _ : state) {
        OHLCvsPeriodList list;
        Vantrostore_BuildPeriods(stored, list);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["days"] = double(stored.days.size());
}
BENCHMARK(BM_BuildPeriodsOnly)->Unit(benchmark::kMillisecond);

void BM_Limits(benchmark::State& state)
{
    const DovraField ds = MakeDataset();
    for (auto _ : state) {
        OHLCvsLimits limits;
        benchmark::DoNotOptimize(DStoreExtract_OHLCvsLimits(ds, limits));
    }
}
BENCHMARK(BM_Limits)->Unit(benchmark::kMillisecond);

void BM_MergeIntoEqualDataset(benchmark::State& state)
{
    // Two separate trees with equal content, so the merge meets an equal tree and not the same
    // one. The target is kept across iterations.
    const DovraField source = MakeDataset();
    const DovraField target = MakeDataset();
    for (auto _ : state)
        benchmark::DoNotOptimize(ZQStore_MergeOHLCvsItems(target, source, u'Y'));
}
BENCHMARK(BM_MergeIntoEqualDataset)->Unit(benchmark::kMillisecond);

} // namespace ExtractBench_ns
