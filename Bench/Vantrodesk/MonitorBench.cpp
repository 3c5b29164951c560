// A live download-folder monitor beside the cheapest way to notice the same
// file: from a file's close to the worker's report (the pause before its scan
// set to nothing), next to a bare thread woken by inotify for that close; and
// an idle worker's CPU time over a minute (VANTRO_IDLE_SECONDS changes the
// window), next to a bare thread blocked on an inotify descriptor as long.
#include "MonitorWorker.h"
#include "Vantrohub.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <sys/inotify.h>
#include <thread>
#include <utility>
#include <unistd.h>

namespace MonitorBench_ns {

using Clock = std::chrono::steady_clock;

class Owner : public QelpeerTarget
{
public:
    Owner() : QelpeerTarget("MonitorBench", 0) {}
    ~Owner() override { DetachTarget(); }
};

void Start()
{
    if (!VantroIsStarted())
        StartupVantro(64);
}

// Nanoseconds a thread of this process has run (its scheduler statistics).
long long ThreadCpuNs(pid_t tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    long long ns = -1;
    in >> ns;
    return ns;
}

void WriteFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("KX,261201,10.5,11,10,10.75,5000\n");
    f.close();
}

// Arrivals noted on another thread: counted, timed and waited for.
class Arrivals
{
public:
    void Note()
    {
        std::lock_guard<std::mutex> lock(m_mu);
        m_at = Clock::now();
        ++m_count;
        m_cv.notify_all();
    }
    // Waits for the next arrival after `seen`; its time.
    Clock::time_point WaitPast(int seen)
    {
        std::unique_lock<std::mutex> lock(m_mu);
        m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_count > seen; });
        return m_at;
    }
    int Count()
    {
        std::lock_guard<std::mutex> lock(m_mu);
        return m_count;
    }

private:
    std::mutex m_mu;
    std::condition_variable m_cv;
    Clock::time_point m_at;
    int m_count = 0;
};

// One worker on its own pump; its reports arrive.
class Worker : public Arrivals
{
public:
    explicit Worker(const QString& folder, int pauseMs)
    {
        MonitorWorkerSetup setup{.jobs = {{.wildcard = "*.txt", .parsingStyle = "Metastock - TXT", .folder = folder}},
                                 .pauseMs = pauseMs};
        m_owner.SpawnPump([this, setup] {
            m_tid = ::gettid();
            RunMonitorWorker(setup, [this](MonitorReport&&) { Note(); });
        }, "MonitorBench", &m_pump);
        while (m_tid == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Worker() { QelpeerTarget::ClosePump(m_pump); }
    pid_t Tid() const { return m_tid; }

private:
    Owner m_owner;
    unsigned m_pump = 0;
    std::atomic<pid_t> m_tid{0};
};

// A bare thread blocked on an inotify descriptor of the folder; each close of
// a written file arrives.
class BareWatch : public Arrivals
{
public:
    explicit BareWatch(const QString& folder)
    {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CLOSE_WRITE);
        ::pipe(m_stop);
        m_thread = std::thread([this] {
            m_tid = ::gettid();
            char buf[4096];
            for (;;) {
                pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
                ::poll(fds, 2, -1);
                if (fds[1].revents)
                    return;
                if (::read(m_fd, buf, sizeof buf) > 0)
                    Note();
            }
        });
        while (m_tid == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BareWatch()
    {
        (void)::write(m_stop[1], "x", 1);
        m_thread.join();
        ::close(m_fd);
        ::close(m_stop[0]);
        ::close(m_stop[1]);
    }
    pid_t Tid() const { return m_tid; }

private:
    int m_fd = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<pid_t> m_tid{0};
};

// Writes one file per iteration and times its close to its arrival.
void CloseToArrival(benchmark::State& state, const QString& folder, Arrivals& arrivals)
{
    int n = 0;
    for (auto _ : state) {
        const int seen = arrivals.Count();
        const QString path = QStringLiteral("%1/EOD%2.txt").arg(folder).arg(n++);
        WriteFile(path);
        const Clock::time_point closed = Clock::now();
        const Clock::time_point arrived = arrivals.WaitPast(seen);
        state.SetIterationTime(std::chrono::duration<double>(arrived - closed).count());
        state.PauseTiming();
        QFile::remove(path);
        // File times move in clock ticks: the next file must be newer than this
        // one to be offered.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        state.ResumeTiming();
    }
}

// From a file's close to the worker's report of it.
void BM_MonitorCloseToReport(benchmark::State& state)
{
    Start();
    QTemporaryDir dir;
    Worker worker(dir.path(), 0);
    CloseToArrival(state, dir.path(), worker);
}
BENCHMARK(BM_MonitorCloseToReport)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// The yardstick: a thread woken by inotify for the same close.
void BM_InotifyCloseToWake(benchmark::State& state)
{
    QTemporaryDir dir;
    BareWatch watch(dir.path());
    CloseToArrival(state, dir.path(), watch);
}
BENCHMARK(BM_InotifyCloseToWake)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

int IdleSeconds()
{
    const int s = qEnvironmentVariableIntValue("VANTRO_IDLE_SECONDS");
    return s > 0 ? s : 60;
}

// The CPU time a watching thread uses over the window, from three seconds after its start.
template <class Watcher, class... Args>
void IdleCpu(benchmark::State& state, Args&&... args)
{
    for (auto _ : state) {
        Watcher watcher(std::forward<Args>(args)...);
        std::this_thread::sleep_for(std::chrono::seconds(3));   // past the first scan, which waits a pause
        const long long before = ThreadCpuNs(watcher.Tid());
        std::this_thread::sleep_for(std::chrono::seconds(IdleSeconds()));
        state.SetIterationTime(IdleSeconds());
        state.counters["cpu_us"] = double(ThreadCpuNs(watcher.Tid()) - before) / 1000.0;
    }
}

// An idle worker: a watched folder of 10,000 files, nothing changing.
void BM_MonitorIdleWorkerCpu(benchmark::State& state)
{
    Start();
    QTemporaryDir dir;
    for (int i = 0; i < 10000; ++i)
        WriteFile(dir.filePath(QStringLiteral("f%1.csv").arg(i)));
    IdleCpu<Worker>(state, dir.path(), 1000);
}
BENCHMARK(BM_MonitorIdleWorkerCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The yardstick: a bare thread blocked on an inotify descriptor as long.
void BM_InotifyIdleThreadCpu(benchmark::State& state)
{
    QTemporaryDir dir;
    IdleCpu<BareWatch>(state, dir.path());
}
BENCHMARK(BM_InotifyIdleThreadCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace MonitorBench_ns
