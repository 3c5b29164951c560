// The personal store and the data-set list beside their cheapest yardsticks:
// a folder scan of 10,000 files (one qualifying) next to a plain readdir and
// stat of the same folder; the list window over 50 years of daily bars with
// shorts, opened to its first paint, next to reading those bars; a personal
// store opened up to its tree shown next to the store library's load of the
// file. The fixtures are written once per run into a temporary folder.
#include "CVantroTreeCtrl.h"
#include "CZAZezozView.h"
#include "DataSetList.h"
#include "MonitorScan.h"
#include "StoredBar.h"
#include "VantroMgr.h"
#include "Vantrohub.h"
#include "WSWorkspace.h"

#include <QDate>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace PStoreBench_ns {

QTemporaryDir& Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString ScanFolder()
{
    static QString folder;
    if (!folder.isEmpty())
        return folder;
    folder = Scratch().filePath("scan");
    QDir().mkpath(folder);
    for (int i = 0; i < 10000; ++i) {
        QFile f(QStringLiteral("%1/f%2.%3").arg(folder).arg(i).arg(i == 5000 ? "txt" : "csv"));
        f.open(QIODevice::WriteOnly);
    }
    return folder;
}

void AddYears(const DovraField& set, int fromYear, int years, bool shorts)
{
    double price = 10;
    for (QDate d(fromYear, 1, 1); d < QDate(fromYear + years, 1, 1); d = d.addDays(1)) {
        if (d.dayOfWeek() > 5)
            continue;
        price *= 1.0005;
        StoredBar bar = StoredBar_Make(d.year() * 10000 + d.month() * 100 + d.day(), price, price, price, price, 1000);
        bar.bHasShorts = shorts;
        bar.dShorts = shorts ? 500 : 0;
        bar.nShortsShare = shorts ? 1234 : 0;
        set.DeclareItem(QString::asprintf("Y%04d", d.year()))
            .DeclareItem(QString::asprintf("M%02d", d.month()))
            .DeclareItem(QString::asprintf("D%02d", d.day()))
            .r_data() = DovraData(StoredBar_Encode(bar), DovraType_Bars);
    }
}

// A personal store of `sets` data sets of `years` years of weekday bars.
QString PersonalStore(int sets, int years)
{
    const QString path = Scratch().filePath(QStringLiteral("P%1Y%2.Vdeskpds").arg(sets).arg(years));
    if (QFile::exists(path))
        return path;
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeCreate));
    const DovraField root = mgr->GetRoot();
    root.r_Attr().DeclareItem(PStoreKey::Marker);
    root.r_Attr().DeclareItem(PStoreKey::WSEvent);
    DovraField folder;
    for (int i = 0; i < sets; ++i) {
        if (i % 50 == 0) {
            folder = root.r_Desc().PushBack(QStringLiteral("Folder %1").arg(i / 50));
            folder.r_Attr().DeclareItem(PStoreKey::Folder);
        }
        const DovraField set = folder.r_Desc().PushBack(QStringLiteral("S%1").arg(i));
        set.r_Attr().DeclareItem(PStoreKey::DataSet);
        set.r_Attr().DeclareItem(PStoreKey::Shorts);
        AddYears(set, 2025 - years, years, true);
    }
    mgr->Save(nullptr, false);
    return path;
}

void BM_FolderScan(benchmark::State& state)
{
    const QString folder = ScanFolder();
    for (auto _ : state) {
        MonitorScanResult r = MonitorScanFolder(folder, "*.txt", 0, MonitorRule::Plain);
        if (r.files.size() != 1)
            state.SkipWithError("expected one file");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_FolderScan)->Unit(benchmark::kMillisecond);

// The yardstick: every entry listed and stat'ed, nothing else.
void BM_ReaddirStat(benchmark::State& state)
{
    const QByteArray folder = QFile::encodeName(ScanFolder());
    for (auto _ : state) {
        DIR* d = ::opendir(folder.constData());
        int n = 0;
        while (dirent* e = ::readdir(d)) {
            struct stat st;
            if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                n += S_ISREG(st.st_mode);
        }
        ::closedir(d);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReaddirStat)->Unit(benchmark::kMillisecond);

struct ListStore {
    std::unique_ptr<VantroMgr> mgr;
    DovraField set;
};
ListStore& FiftyYears()
{
    static ListStore s;
    if (!s.mgr) {
        s.mgr.reset(VantroMgr::Factory(Scratch().filePath("List.Vdeskpds"), VantroMgr::ModeCreate));
        s.set = s.mgr->GetRoot().DeclareItem("ABC");
        s.set.r_Attr().DeclareItem(PStoreKey::Shorts);
        AddYears(s.set, 1975, 50, true);
        WS_InsertDStore(s.mgr.get());
    }
    return s;
}

void BM_ListWindowFirstPaint(benchmark::State& state)
{
    ListStore& s = FiftyYears();
    const QString path = DocOpenPath(WPARAM(reinterpret_cast<quintptr>(s.mgr.get())), LPARAM(s.set.GetQelpos()));
    int rows = 0;
    for (auto _ : state) {
        std::unique_ptr<QWidget> view(ListViews_OpenDataSetList(path, DovraField()));
        view->resize(700, 500);
        QImage image = view->grab().toImage();   // the first paint
        rows = static_cast<CZAZezozListView*>(view.get())->List()->model()->rowCount();
        benchmark::DoNotOptimize(image);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ListWindowFirstPaint)->Unit(benchmark::kMillisecond);

// The yardstick: the bars read out of the data set (what the page-in gives).
void BM_ListBarsRead(benchmark::State& state)
{
    ListStore& s = FiftyYears();
    for (auto _ : state)
        benchmark::DoNotOptimize(DataSetList_ReadBars(s.set));
}
BENCHMARK(BM_ListBarsRead)->Unit(benchmark::kMillisecond);

void BM_PersonalStoreOpen(benchmark::State& state)
{
    if (!VantroIsStarted())
        StartupVantro(64);
    const QString path = PersonalStore(int(state.range(0)), 20);
    for (auto _ : state) {
        auto pane = std::make_unique<CZAZezozView>();
        pane->OpenStoreMgr(path);
        pane->resize(300, 600);
        QImage image = pane->grab().toImage();   // the tree shown
        benchmark::DoNotOptimize(image);
        if (pane->TreeCtrl()->GetRootItem()->childCount() != (state.range(0) + 49) / 50)
            state.SkipWithError("the tree does not show every folder");
        pane->SetDiscardChanges(true);
        state.PauseTiming();
        pane.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PersonalStoreOpen)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The yardstick: the store library's own load of the same file.
void BM_PersonalStoreLoad(benchmark::State& state)
{
    const QString path = PersonalStore(int(state.range(0)), 20);
    for (auto _ : state) {
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeOpen));
        benchmark::DoNotOptimize(mgr.get());
        state.PauseTiming();
        mgr.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PersonalStoreLoad)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace PStoreBench_ns
