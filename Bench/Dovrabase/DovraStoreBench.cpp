// Load and save of a store of a million values, shaped like a product store:
// 1000 data sets, each with year / month / day items holding 56-byte bar records.
#include "DovraField.h"
#include "VantroMgr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// Every figure below is timed by hand around exactly what its name says, with
// no paused timer: open and free are reported apart (counters open_ms and
// free_ms) and together (the benchmark's own time), beside a limit measured in
// the same iterations and the ratio to it.
namespace DovraStoreBench_detail {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The store file of the tree, written once.
const QString& StoreFile()
{
    static const QString path = [] {
        const QString p = Dir().filePath("open.Vdeskroot");
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(p, 2, 2048, 0));
        mgr->GetRoot().r_Desc() = Tree().r_Desc();
        mgr->Save();
        return p;
    }();
    return path;
}

// read() of the whole file into `buffer` (at least the file's size).
void ReadInto(const QString& path, char* buffer)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return;
    size_t got = 0;
    while (got < size_t(st.st_size)) {
        const ssize_t r = ::read(fd, buffer + got, size_t(st.st_size) - got);
        if (r <= 0)
            break;
        got += size_t(r);
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer);
}

// The limits of a warm open: read() of the whole file into fresh memory (each
// newly touched page costs a fault, which on some virtual machines is most of
// it), and into a buffer reused from one iteration to the next (the copy alone).
double ReadFileMs(const QString& path)
{
    const Clock::time_point t0 = Clock::now();
    std::unique_ptr<char[]> buffer(new char[size_t(QFileInfo(path).size())]);
    ReadInto(path, buffer.get());
    return Ms(Clock::now() - t0);
}

double ReadReusedMs(const QString& path)
{
    static std::vector<char> buffer;
    if (buffer.size() < size_t(QFileInfo(path).size())) {
        buffer.assign(size_t(QFileInfo(path).size()), 1);
        ReadInto(path, buffer.data());   // the first read touches the pages: not timed
    }
    const Clock::time_point t0 = Clock::now();
    ReadInto(path, buffer.data());
    return Ms(Clock::now() - t0);
}

// Asks the kernel to drop the file from the page cache; returns the share of
// its pages still resident afterwards (0: cold, 1: the request was ignored).
double DropFromCache(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 1;
    struct stat st;
    ::fstat(fd, &st);
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    double resident = 1;
    const size_t size = size_t(st.st_size);
    if (void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0); map != MAP_FAILED) {
        const long page = ::sysconf(_SC_PAGESIZE);
        std::vector<unsigned char> in((size + size_t(page) - 1) / size_t(page));
        if (::mincore(map, size, in.data()) == 0) {
            size_t n = 0;
            for (unsigned char c : in)
                n += c & 1;
            resident = in.empty() ? 0 : double(n) / double(in.size());
        }
        ::munmap(map, size);
    }
    ::close(fd);
    return resident;
}

// Resident memory of this process and its peak since the last ResetPeak(), in
// bytes (VmRSS and VmHWM of /proc/self/status; 0 where unavailable).
struct Resident
{
    double now = 0, peak = 0;
};

Resident ReadResident()
{
    Resident r;
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return r;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> w = line.simplified().split(' ');
        if (w.size() >= 2 && w[0] == "VmRSS:")
            r.now = w[1].toDouble() * 1024;
        else if (w.size() >= 2 && w[0] == "VmHWM:")
            r.peak = w[1].toDouble() * 1024;
    }
    return r;
}

// Starts a new peak at the present resident size; false where the kernel cannot.
bool ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// The growth of the resident memory while a store is opened, measured in a
// fresh process: this one holds node pools and buffers of earlier runs that an
// open would reuse. Bytes, or 0 where it cannot be measured.
double PeakOfOpen(const QString& path)
{
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 0;
    self[n] = 0;
    ::setenv("VANTRO_BENCH_PEAK_OF", QFile::encodeName(path).constData(), 1);
    FILE* child = ::popen((QByteArray("'") + self + "' 2>/dev/null").constData(), "r");
    ::unsetenv("VANTRO_BENCH_PEAK_OF");
    double peak = 0;
    if (child) {
        if (std::fscanf(child, "%lf", &peak) != 1)
            peak = 0;
        ::pclose(child);
    }
    return peak;
}

// In the fresh process started by PeakOfOpen: open, print the growth, exit
// before the benchmarks run.
const bool g_peakChild = [] {
    const QByteArray file = qgetenv("VANTRO_BENCH_PEAK_OF");
    if (file.isEmpty())
        return false;
    double peak = 0;
    if (ResetPeak()) {
        const double before = ReadResident().now;
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(QFile::decodeName(file), 0));
        if (mgr)
            peak = ReadResident().peak - before;
    }
    std::printf("%.0f\n", peak);
    std::fflush(stdout);
    ::_exit(0);
}();

// Opens the store and frees it, each timed; the limits are read() of the file
// into fresh and into reused memory in the same iteration. `cold` drops the
// file from the cache first (the reused read is then of a cold file too).
void OpenAndFree(benchmark::State& state, bool cold)
{
    const QString& path = StoreFile();
    double open = 0, free = 0, limit = 0, reused = 0, resident = 0;
    for (auto _ : state) {
        if (cold)
            resident += DropFromCache(path);
        Clock::time_point t0 = Clock::now();
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, 0));
        const Clock::time_point t1 = Clock::now();
        if (!mgr)
            state.SkipWithError("open failed");
        mgr.reset();
        const Clock::time_point t2 = Clock::now();
        open += Ms(t1 - t0);
        free += Ms(t2 - t1);
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
        if (cold)
            DropFromCache(path);
        limit += ReadFileMs(path);
        if (cold)
            DropFromCache(path);
        reused += ReadReusedMs(path);
    }
    const double n = double(state.iterations());
    state.counters["open_ms"] = open / n;
    state.counters["free_ms"] = free / n;
    state.counters[cold ? "read_cold_ms" : "read_warm_ms"] = limit / n;
    state.counters[cold ? "read_cold_reused_ms" : "read_warm_reused_ms"] = reused / n;
    state.counters["open_per_read"] = open / limit;
    state.counters["open_per_read_reused"] = open / reused;
    state.counters["open_free_per_read"] = (open + free) / limit;
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
    if (const double peak = PeakOfOpen(path); peak > 0) {
        state.counters["open_peak_MiB"] = peak / double(1 << 20);
        state.counters["open_peak_per_file"] = peak / double(QFileInfo(path).size());
    }
    if (cold)
        state.counters["resident_after_drop"] = resident / n;
}

} // namespace DovraStoreBench_detail

// Rebuilding the tree from an image in memory, and freeing it.
static void BM_DeserialiseMillion(benchmark::State& state)
{
    using namespace DovraStoreBench_detail;
    const QByteArray image = Dovra_Serialise(Tree());
    double load = 0, free = 0, copy = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        DovraField root;
        if (!Dovra_Deserialise(image, root))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(root.node());
        const Clock::time_point t1 = Clock::now();
        root = DovraField();
        const Clock::time_point t2 = Clock::now();
        load += Ms(t1 - t0);
        free += Ms(t2 - t1);
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
        // Limit: one copy of the image into fresh memory.
        const Clock::time_point c0 = Clock::now();
        std::unique_ptr<char[]> buffer(new char[size_t(image.size())]);
        std::memcpy(buffer.get(), image.constData(), size_t(image.size()));
        benchmark::DoNotOptimize(buffer.get());
        copy += Ms(Clock::now() - c0);
    }
    const double n = double(state.iterations());
    state.counters["load_ms"] = load / n;
    state.counters["free_ms"] = free / n;
    state.counters["memcpy_ms"] = copy / n;
    state.counters["load_per_memcpy"] = load / copy;
    state.counters["load_free_per_memcpy"] = (load + free) / copy;
}
BENCHMARK(BM_DeserialiseMillion)->UseManualTime()->Unit(benchmark::kMillisecond);

// Save to disk: serialise, write a temporary file, flush it to disk, rename;
// the limit is write() plus fsync() of the same bytes to a new file.
static void BM_SaveMillion(benchmark::State& state)
{
    using namespace DovraStoreBench_detail;
    const QString path = Dir().filePath("bench.Vdeskroot");
    const QByteArray plain = QFile::encodeName(Dir().filePath("plain.bin"));
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, 2, 2048, 0));
    mgr->GetRoot().r_Desc() = Tree().r_Desc();
    double save = 0, limit = 0;
    QByteArray bytes;
    for (auto _ : state) {
        mgr->GetRoot().r_data() = DovraData(int(state.iterations()));   // something to save
        const Clock::time_point t0 = Clock::now();
        if (!mgr->Save())
            state.SkipWithError("save failed");
        const Clock::time_point t1 = Clock::now();
        save += Ms(t1 - t0);
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        if (bytes.isEmpty()) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                bytes = f.readAll();
        }
        const Clock::time_point w0 = Clock::now();
        const int fd = ::open(plain.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        qsizetype done = 0;
        while (fd >= 0 && done < bytes.size()) {
            const ssize_t w = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (w <= 0)
                break;
            done += w;
        }
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        limit += Ms(Clock::now() - w0);
        ::unlink(plain.constData());
    }
    const double n = double(state.iterations());
    state.counters["save_ms"] = save / n;
    state.counters["write_fsync_ms"] = limit / n;
    state.counters["save_per_write_fsync"] = save / limit;
}
BENCHMARK(BM_SaveMillion)->UseManualTime()->Unit(benchmark::kMillisecond);

// Open of a file the page cache holds (it was just written or read): warm.
static void BM_OpenMillionWarm(benchmark::State& state)
{
    DovraStoreBench_detail::OpenAndFree(state, false);
}
BENCHMARK(BM_OpenMillionWarm)->UseManualTime()->Unit(benchmark::kMillisecond);

// Open after asking the kernel to drop the file from the page cache; the
// counter resident_after_drop tells whether it did (0: truly cold).
static void BM_OpenMillionCold(benchmark::State& state)
{
    DovraStoreBench_detail::OpenAndFree(state, true);
}
BENCHMARK(BM_OpenMillionCold)->UseManualTime()->Unit(benchmark::kMillisecond);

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
