// The importers' window-free path on real files and a real product store (pages
// on disk):
//   - back-filling daily end-of-day files of one market, one after another, into a
//     store whose data sets are paged in and out by its own pane logic, next to the
//     parse alone and the line splitting of the same files in the same run;
//   - one stock's 50-year file into one data set;
//   - a year-to-date short report of 2,000 codes and 250 days, read.
// Sizes: VANTRO_BENCH_CODES codes per file (default 5000) and VANTRO_BENCH_FILES
// files (default 250) for the parse and split; the store import writes
// VANTRO_BENCH_STORE_FILES of them (default 4), since every data set written costs
// one page file saved whole and flushed to disk (see the counters). Beside each
// store import, in the same run, a plain writer puts the same page files (the
// bytes the import just wrote) in place with the same durability: a temporary
// file each, its write-back started, one sync of the file system, the renames,
// one sync of the folder (into a folder of its own, over copies of the page
// files, so the store's files are not replaced behind its back). The import
// should stay within 1.5x of it, and its cost per data set should not grow
// with the number of codes.
#include "ImportText.h"
#include "ParsingStyles.h"
#include "PriceImport.h"
#include "ShortsReport.h"
#include "StoredBar.h"
#include "VantroMgr.h"
#include "ZQStore.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace ImportBench_ns {

int EnvInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

QTemporaryDir& Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// CPU seconds of the process, user and kernel: what a step costs beside the
// waits for the disk, which a loaded machine stretches.
double CpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double PeakMB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

SParseStyle Metastock()
{
    SParseStyle s;
    CompileParsingStyle(QString::fromUtf16(ParsingDefs_EoDStyles()[1].parse), s);   // "Metastock - TXT"
    return s;
}

QString Code(int i) { return QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')); }

// One market's daily files: file f holds the f-th weekday of 2025 for every code.
struct DayFiles {
    QStringList paths;
    qint64 bytes = 0;
    qint64 lines = 0;
    int codes = 0;
};

const DayFiles& Files()
{
    static DayFiles d = [] {
        DayFiles out;
        out.codes = EnvInt("VANTRO_BENCH_CODES", 5000);
        const int files = EnvInt("VANTRO_BENCH_FILES", 250);
        const QString dir = Scratch().filePath(QStringLiteral("eod"));
        QDir().mkpath(dir);
        QDate day(2025, 1, 1);
        unsigned seed = 4242;
        for (int f = 0; f < files; ++f) {
            while (day.dayOfWeek() > 5)
                day = day.addDays(1);
            QByteArray text;
            for (int c = 0; c < out.codes; ++c) {
                seed = seed * 1103515245u + 12345u;
                const double open = 1.0 + (seed % 10000) / 100.0;
                text += QString::asprintf("%s,%02d%02d%02d,%.2f,%.2f,%.2f,%.2f,%u\n", qPrintable(Code(c)),
                                          day.year() % 100, day.month(), day.day(), open, open + 0.35, open - 0.4,
                                          open + 0.05, (seed >> 4) % 5000000)
                            .toLatin1();
            }
            const QString path = dir + QStringLiteral("/%1.txt").arg(day.toString(QStringLiteral("yyyyMMdd")));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write %s", qPrintable(path));
            file.write(text);
            out.paths << path;
            out.bytes += text.size();
            out.lines += out.codes;
            day = day.addDays(1);
        }
        return out;
    }();
    return d;
}

void SplitLines(benchmark::State& state)
{
    const DayFiles& d = Files();
    for (auto _ : state) {
        qint64 chars = 0;
        for (const QString& path : d.paths) {
            ImportTextReader reader(kPriceLineMax);
            if (!reader.Open(path))
                state.SkipWithError("cannot open");
            while (reader.Next())
                chars += reader.Ascii().size();
        }
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(d.lines * state.iterations());
    state.SetBytesProcessed(d.bytes * state.iterations());
}

void ParseOnly(benchmark::State& state)
{
    const DayFiles& d = Files();
    const SParseStyle style = Metastock();
    // One table for every file, cleared before each, as the bulk import dialog keeps it.
    EoDRecordTable table(true);
    for (auto _ : state) {
        for (const QString& path : d.paths) {
            EoDLineParser parser(style, 0, 2026);
            table.Clear();
            ImportParseSummary s;
            ParsePriceFile(path, parser, table, QStringLiteral("ImportBench"), s, 0);
            if (s.nRecords != d.codes)
                state.SkipWithError("records lost");
        }
    }
    state.SetItemsProcessed(d.lines * state.iterations());
    state.SetBytesProcessed(d.bytes * state.iterations());
}

// A store with one market of `codes` data sets, no bars yet.
std::unique_ptr<ZQStore> NewStore(int codes, DovraField& market)
{
    static int n = 0;
    auto store = std::make_unique<ZQStore>();
    store->New(Scratch().filePath(QStringLiteral("Store%1").arg(++n)), nullptr);
    const DovraField country = store->NewCountry(store->Root());
    market = store->NewMarket(country);
    // Every data set has its page file from the start, as one made in the explorer.
    for (int c = 0; c < codes; ++c) {
        const DovraField set = market.r_Desc().PushBack(Code(c));
        set.r_Attr().DeclareItem(QStringLiteral("$OHLCvs"));
        store->PageFlags(set, VantroMgr::PagedIn | VantroMgr::PageModified, 0);
    }
    VantroSaveBatch batch;
    store->Save();
    if (!batch.Commit())
        qFatal("cannot write the store's page files");
    return store;
}

// The page files of the market's data sets and their bytes as they are on disk;
// `paths` name the plain writer's copies of them, in a folder of its own beside
// the store's (so the store's files are not replaced behind its back), each
// there already as a page file is, so every rename replaces a file.
struct PageFiles {
    std::vector<QByteArray> paths, bytes;
};

PageFiles ReadPageFiles(ZQStore& store, const DovraField& market)
{
    PageFiles out;
    const QString copies = QFileInfo(store.Folder()).absolutePath() + QStringLiteral("/Plain")
                           + QFileInfo(store.Folder()).fileName();
    QDir().mkpath(copies);
    for (int i = 0; i < market.GetCount(); ++i) {
        const QString path = store.GetDatasetPath(market.Child(i));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(path));
        const QString copy = copies + u'/' + QFileInfo(path).fileName();
        out.paths.push_back(QFile::encodeName(copy));
        out.bytes.push_back(f.readAll());
        if (!QFileInfo::exists(copy)) {
            QFile c(copy);
            if (!c.open(QIODevice::WriteOnly) || c.write(out.bytes.back()) != out.bytes.back().size())
                qFatal("cannot write %s", qPrintable(copy));
        }
    }
    return out;
}

// The yardstick: the same page files put in place with the same durability by
// nothing but the system calls that durability needs. Seconds taken.
double PlainWrite(const PageFiles& pages)
{
    QElapsedTimer t;
    t.start();
    std::vector<QByteArray> temporaries;
    temporaries.reserve(pages.paths.size());
    for (size_t i = 0; i < pages.paths.size(); ++i) {
        temporaries.push_back(pages.paths[i] + ".plain");
        const int fd = ::open(temporaries.back().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        const QByteArray& b = pages.bytes[i];
        if (fd < 0 || ::write(fd, b.constData(), size_t(b.size())) != b.size())
            qFatal("plain writer: cannot write %s", temporaries.back().constData());
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        ::close(fd);
    }
    const QByteArray dir = QFile::encodeName(QFileInfo(QFile::decodeName(pages.paths.front())).absolutePath());
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0 || ::syncfs(dfd) != 0)
        qFatal("plain writer: cannot sync");
    for (size_t i = 0; i < pages.paths.size(); ++i)
        if (::rename(temporaries[i].constData(), pages.paths[i].constData()) != 0)
            qFatal("plain writer: cannot rename");
    ::fsync(dfd);
    ::close(dfd);
    return double(t.nsecsElapsed()) / 1e9;
}

// Files imported one after another into the store; every data set paged in before
// and out (written, unloaded) after. `batched`: as the import command does it, the
// page files of one day file saved in one batch (one disk sync); otherwise each
// page file flushed and renamed on its own.
void ImportIntoStore(benchmark::State& state, bool batched)
{
    const DayFiles& d = Files();
    const int files = std::min<int>(EnvInt("VANTRO_BENCH_STORE_FILES", 4), int(d.paths.size()));
    const SParseStyle style = Metastock();
    double parseSeconds = 0, writeSeconds = 0, plainSeconds = 0, firstFile = 0, lastFile = 0;
    double writeCpu = 0, plainCpu = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DovraField market;
        std::unique_ptr<ZQStore> store = NewStore(d.codes, market);
        state.ResumeTiming();
        for (int f = 0; f < files; ++f) {
            QElapsedTimer t;
            t.start();
            EoDLineParser parser(style, 0, 2026);
            EoDRecordTable table(true);
            ImportParseSummary s;
            ParsePriceFile(d.paths[f], parser, table, QStringLiteral("ImportBench"), s, 0);
            const qint64 parsed = t.nsecsElapsed();
            const double cpu = CpuSeconds();
            const ImportWriteSummary w = WriteEoDTableBelow(market, table, BarPeriod::Daily, false, store->Mgr(), {}, batched);
            const qint64 all = t.nsecsElapsed();
            writeCpu += CpuSeconds() - cpu;
            if (w.nDataSets != d.codes || !w.failed.isEmpty())
                state.SkipWithError("data sets not written");
            parseSeconds += double(parsed) / 1e9;
            writeSeconds += double(all - parsed) / 1e9;
            if (f == 0)
                firstFile = double(all) / 1e6;
            lastFile = double(all) / 1e6;
            bytes += QFileInfo(d.paths[f]).size();
            if (batched) {
                state.PauseTiming();
                const PageFiles pages = ReadPageFiles(*store, market);
                const double plainCpuStart = CpuSeconds();
                plainSeconds += PlainWrite(pages);
                plainCpu += CpuSeconds() - plainCpuStart;
                state.ResumeTiming();
            }
        }
    }
    const double total = parseSeconds + writeSeconds;
    state.counters["files"] = files;
    state.counters["codes"] = d.codes;
    state.counters["first_file_ms"] = firstFile;
    state.counters["last_file_ms"] = lastFile;
    state.counters["write_share"] = total > 0 ? writeSeconds / total : 0;
    state.counters["import_per_parse"] = parseSeconds > 0 ? total / parseSeconds : 0;
    state.counters["ms_per_dataset_written"] = writeSeconds * 1e3 / (double(files) * d.codes * state.iterations());
    if (plainSeconds > 0) {
        state.counters["plain_ms_per_dataset"] = plainSeconds * 1e3 / (double(files) * d.codes * state.iterations());
        state.counters["import_per_plain"] = total / plainSeconds;
        state.counters["write_per_plain"] = writeSeconds / plainSeconds;
        state.counters["write_cpu_per_plain_cpu"] = plainCpu > 0 ? writeCpu / plainCpu : 0;
    }
    state.counters["peak_MB"] = PeakMB();
    state.SetItemsProcessed(qint64(files) * d.codes * state.iterations());
    state.SetBytesProcessed(bytes);
}

// One stock's 50 years of weekday bars in one file, parsed and written into one data set.
void SingleStockFiftyYears(benchmark::State& state)
{
    static const QString path = [] {
        const QString p = Scratch().filePath(QStringLiteral("one.txt"));
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(p));
        for (QDate day(1976, 1, 1); day.year() < 2026; day = day.addDays(1)) {
            if (day.dayOfWeek() <= 5)
                f.write(QString::asprintf("C0001,%02d%02d%02d,10.5,11,10,10.75,5000\n", day.year() % 100, day.month(),
                                          day.day()).toLatin1());
        }
        return p;
    }();
    // Years 76..99 read as 1976..1999 in 2026.
    const SParseStyle style = Metastock();
    DovraField market;
    std::unique_ptr<ZQStore> store = NewStore(1, market);
    const DovraField set = market.Child(0);
    qint64 lines = 0;
    for (auto _ : state) {
        EoDLineParser parser(style, 0, 2026);
        EoDRecordTable table(false);
        ImportParseSummary s;
        ParsePriceFile(path, parser, table, QStringLiteral("ImportBench"), s, 0);
        WriteEoDTableToDataSet(set, set.GetName(), table, BarPeriod::Daily, true, store->Mgr());
        lines += s.nLines;
    }
    state.SetItemsProcessed(lines);
}

// A year-to-date short report of 2,000 codes and 250 trading days, read.
void ShortReport2000(benchmark::State& state)
{
    constexpr int kCodes = 2000, kDays = 250;
    static const QString path = [] {
        const QString p = Scratch().filePath(QStringLiteral("shorts.csv"));
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(p));
        QByteArray header = ",,";
        QDate day(2025, 1, 1);
        for (int i = 0; i < kDays; day = day.addDays(1)) {
            if (day.dayOfWeek() > 5)
                continue;
            header += day.toString(QStringLiteral("dd/MM/yyyy")).toLatin1() + (++i < kDays ? ",," : "");
        }
        f.write(",Short positions\n" + header + "\n,\n,\n");
        for (int c = 0; c < kCodes; ++c) {
            QByteArray row = "COMPANY " + Code(c).toLatin1() + "," + Code(c).toLatin1();
            for (int i = 0; i < kDays; ++i)
                row += QString::asprintf(",%d,%.3f", 1000 + c + i, (c % 500) / 100.0).toLatin1();
            f.write(row + "\n");
        }
        return p;
    }();
    for (auto _ : state) {
        ShortsReport report;
        report.Parse(path, QStringLiteral("ImportBench"), 0);
        if (report.Rows().size() != kCodes)
            state.SkipWithError("rows lost");
        benchmark::DoNotOptimize(report.Rows().size());
    }
    state.SetItemsProcessed(qint64(kCodes) * state.iterations());
    state.SetBytesProcessed(QFileInfo(path).size() * state.iterations());
}

} // namespace ImportBench_ns

using namespace ImportBench_ns;
BENCHMARK(SplitLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ImportIntoStore, each_page_file_synced, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(ImportIntoStore, batched, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(SingleStockFiftyYears)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ShortReport2000)->Unit(benchmark::kMillisecond)->UseRealTime();
