// What the entries a download monitor keeps cost the personal store pane at a
// folder of 100,000 matching files, each beside the same store over a folder
// without them (no entries), measured in the same run: a question about a new
// download (the report the worker made of it handled to the answer, the
// restart point stored into the store), the store's open (the store library's
// load of the file the pane saved) and its Save. Each reports both times and
// their ratio, and fails when the ratio passes 2.
#include "CZAZezozView.h"
#include "DovrauiPromptCore.h"
#include "DovrauiPrompt.h"
#include "MonitorLedger.h"
#include "MonitorSettings.h"
#include "MonitorWorker.h"
#include "PStoreItems.h"
#include "VantroMgr.h"
#include "Vantrohub.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace MonitorListBench_ns {

using Clock = std::chrono::steady_clock;
constexpr int kFiles = 100000;

QTemporaryDir& Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

class Owner : public QelpeerTarget
{
public:
    Owner() : QelpeerTarget("MonitorListBench", 0) {}
    ~Owner() override { DetachTarget(); }
};

// A worker on its own pump; every report it makes is kept.
class Worker
{
public:
    explicit Worker(const MonitorWorkerSetup& setup)
    {
        m_owner.SpawnPump([this, setup] {
            RunMonitorWorker(setup, [this](MonitorReport&& r) {
                std::lock_guard<std::mutex> lock(m_mu);
                m_reports.push_back(std::move(r));
            });
        }, "MonitorListBench", &m_pump);
    }
    ~Worker() { QelpeerTarget::ClosePump(m_pump); }
    // Waits for a report that found files, after the first `after` reports; null after a minute.
    const MonitorReport* WaitForFiles(size_t after)
    {
        const Clock::time_point end = Clock::now() + std::chrono::minutes(1);
        while (Clock::now() < end) {
            {
                std::lock_guard<std::mutex> lock(m_mu);
                for (size_t i = after; i < m_reports.size(); ++i)
                    if (!m_reports[i].items.empty())
                        return &m_reports[i];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return nullptr;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_mu);
        return m_reports.size();
    }

private:
    Owner m_owner;
    unsigned m_pump = 0;
    std::mutex m_mu;
    std::deque<MonitorReport> m_reports;   // appended only: a report stays where it is
};

void Touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("KX,261201,10.5,11,10,10.75,5000\n");
}

// A personal store whose end-of-day watch (switched off: the questions below
// are the only ones) looks at a folder of `files` matching downloads, the
// point after the worker's first pass stored and saved; and two reports of a
// download each, as the worker made them, for questions in turn.
struct Desk {
    QString store;
    MonitorReport asked[2];
};

Desk& DeskOf(int files)
{
    static std::map<int, Desk> desks;
    if (desks.count(files))
        return desks[files];
    Desk& desk = desks[files];
    const QString base = Scratch().filePath(QStringLiteral("F%1").arg(files));
    const QString folder = base + "/downloads";
    QDir().mkpath(folder);
    for (int i = 0; i < files; ++i)
        Touch(QStringLiteral("%1/f%2.txt").arg(folder).arg(i, 6, 10, QChar('0')));
    desk.store = base + QStringLiteral("/Mine%1.Vdeskpds").arg(files);   // attached side by side: their own names
    {
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(desk.store, VantroMgr::ModeCreate));
        const DovraField root = mgr->GetRoot();
        root.r_Attr().DeclareItem(PStoreKey::Marker);
        const DovraField eod = root.r_Attr().DeclareItem(PStoreKey::Config).DeclareItem(QStringLiteral("BulkOHLCvEoD"));
        eod.DeclareItem(QStringLiteral("Monitor4Updates")).r_data() = DovraData(0);
        eod.DeclareItem(QStringLiteral("Wildcard4EoD")).r_data() = DovraData(QStringLiteral("*.txt"));
        eod.DeclareItem(QStringLiteral("DownloadDir")).r_data() = DovraData(folder);
        eod.DeclareItem(QStringLiteral("LastUpdate")).r_data() = DovraData(0.0);
        mgr->Save();
    }
    // The worker as the pane starts it, its entries in a ledger beside the store.
    MonitorWorkerSetup setup{.jobs = {{.wildcard = "*.txt", .folder = folder,
                                       .ledgerFolder = MonitorLedgerFolder(desk.store)}},
                             .pauseMs = 0};
    Worker worker(setup);
    const MonitorReport* first = nullptr;
    if (files > 0) {
        first = worker.WaitForFiles(0);
    } else {
        while (worker.Count() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    MonitorReport reports[2];
    for (int n = 0; n < 2; ++n) {
        const size_t before = worker.Count();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));   // a later file time
        Touch(QStringLiteral("%1/q%2.txt").arg(folder).arg(n));
        if (const MonitorReport* r = worker.WaitForFiles(before))
            desk.asked[n] = *r;
    }
    {
        // The first pass's point stored and saved, as the pane leaves it.
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(desk.store, VantroMgr::ModeOpen));
        if (first) {
            MonitorUnasked unasked;
            const DovraField group = PStore_MonitorGroup(mgr->GetRoot(), 0);
            MonitorWriteRestart(group, unasked.Asking(MonitorRestart(), *first, first->items.size() - 1));
            mgr->Save();
        }
    }
    return desk;
}

template <class F>
double Seconds(F&& run)
{
    const Clock::time_point t = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - t).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs `with` (the store over the full folder) and `without` (the same over an
// empty one) in turn each iteration; the iteration's time is `with`'s.
template <class With, class Without>
void AgainstNoList(benchmark::State& state, With&& with, Without&& without)
{
    std::vector<double> a, b;
    for (auto _ : state) {
        const double w = Seconds(with);
        b.push_back(Seconds(without));
        a.push_back(w);
        state.SetIterationTime(w);
    }
    const double ratio = Median(a) / Median(b);
    state.counters["with_list_us"] = Median(a) * 1e6;
    state.counters["without_list_us"] = Median(b) * 1e6;
    state.counters["ratio"] = ratio;
    if (ratio > 2.0)
        state.SkipWithError("more than twice the cost of the same store without the list");
}

// The pane over a desk's store, asking its two reports' questions in turn (answered No).
class Asking
{
public:
    explicit Asking(int files) : m_desk(DeskOf(files))
    {
        if (!VantroIsStarted())
            StartupVantro(64);
        m_pane = std::make_unique<CZAZezozView>();
        m_pane->OpenStoreMgr(m_desk.store);
    }
    ~Asking() { m_pane->SetDiscardChanges(true); }
    void Question()
    {
        VantroPromptScope scope(m_prompt);
        m_prompt.AnswerMessage(IDNO);
        m_pane->OnMonitorReport(0, m_desk.asked[m_next]);
        m_next = 1 - m_next;
    }
    bool AllAsked() const { return m_prompt.PendingAnswers() == 0 && m_prompt.Problems().isEmpty(); }

private:
    Desk& m_desk;
    VantroScriptedPrompt m_prompt;
    std::unique_ptr<CZAZezozView> m_pane;
    int m_next = 0;
};

void BM_MonitorQuestion(benchmark::State& state)
{
    Asking with(kFiles), without(0);
    AgainstNoList(state, [&] { with.Question(); }, [&] { without.Question(); });
    if (!with.AllAsked() || !without.AllAsked())
        state.SkipWithError("a question was not asked as expected");
}
BENCHMARK(BM_MonitorQuestion)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_MonitorStoreOpen(benchmark::State& state)
{
    const QString with = DeskOf(kFiles).store, without = DeskOf(0).store;
    auto open = [](const QString& path) {
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeOpen));
        benchmark::DoNotOptimize(mgr.get());
    };
    AgainstNoList(state, [&] { open(with); }, [&] { open(without); });
    state.counters["root_bytes"] = double(QFile(with).size());
    // The entries are all there, in the ledger the root file names.
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(with, VantroMgr::ModeOpen));
    const MonitorGroup group = MonitorReadGroup(PStore_MonitorGroup(mgr->GetRoot(), 0), QString());
    const std::optional<MonitorSeen> entries =
        group.ledger ? MonitorLedgerEntries(MonitorLedgerFolder(with), *group.ledger) : std::nullopt;
    state.counters["entries"] = entries ? double(entries->size()) : 0.0;
    if (!entries || entries->size() < kFiles)
        state.SkipWithError("the store does not keep every file's entry");
}
BENCHMARK(BM_MonitorStoreOpen)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_MonitorStoreSave(benchmark::State& state)
{
    std::unique_ptr<VantroMgr> with(VantroMgr::Factory(DeskOf(kFiles).store, VantroMgr::ModeOpen));
    std::unique_ptr<VantroMgr> without(VantroMgr::Factory(DeskOf(0).store, VantroMgr::ModeOpen));
    auto save = [](VantroMgr& mgr) {
        mgr.SetModified();
        mgr.Save();
    };
    AgainstNoList(state, [&] { save(*with); }, [&] { save(*without); });
}
BENCHMARK(BM_MonitorStoreSave)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

}   // namespace MonitorListBench_ns
