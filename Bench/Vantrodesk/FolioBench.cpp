// The portfolio pane on a store of 10,000 contracts in 20 accounts (half of
// them matched in pairs) and 2,000 payments: open to the pane's tree beside
// the store library's raw load of the same file; publication to a new trade
// registration received by a sink beside walking and copying the records plus
// one bare sink post per record; an unchanged republication beside the bare
// walk that finds the contracts. The store is
// written once per run into a temporary folder.
#include "CVantroTreeCtrl.h"
#include "CWSFolioView.h"
#include "FolioRecords.h"
#include "QelpeerMsg.h"
#include "VantroMgr.h"
#include "Vantrohub.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace FolioBench_ns {

// Times portfolio jobs next to yardsticks that do a bare form of the same work, all on one
// generated file. Store() writes that file and gives out its path; Published joins an opened
// manager, a counting sink, a sender and a registration for the benchmarks that post. Posts are
// delivered through the event loop, so those benchmarks post, call Drain() and only then read the
// sink's count. They call Start() before building a Published, because its construction already
// creates a sink.
constexpr int kAccounts = 20, kContractsPerAccount = 500, kPaymentsPerAccount = 100;
constexpr double kFirstDay = 42000;

// The file is written by the initialiser of a static, so the first caller pays for it and later
// calls just return the path. Every benchmark gets here before its timed loop, directly or through
// Published.
QString Store()
{
    // Declared before the path because the initialiser below writes into it; being static, it
    // keeps the file on disk until the process exits.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("Bench.Vdeskpfo"));
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(p, VantroMgr::ModeCreate));
        const DovraField root = mgr->GetRoot();
        root.r_Attr().DeclareItem(QStringLiteral("$WSFolio"));
        for (int a = 0; a < kAccounts; ++a) {
            const DovraField acc = root.r_Desc().PushBack(QStringLiteral("Acc%1").arg(a));
            acc.r_Attr().DeclareItem(QStringLiteral("$Account"));
            acc.r_Attr().DeclareItem(QStringLiteral("$Folder"));
            const DovraField trans = acc.r_Desc().PushBack(QStringLiteral("Transactions"));
            trans.r_Attr().DeclareItem(QStringLiteral("$Folder"));
            trans.r_Attr().DeclareItem(QStringLiteral("$Transaction"));
            trans.r_Attr().DeclareItem(QStringLiteral("AccId"), DovraData(QStringLiteral("ID%1").arg(a)));
            trans.r_Attr().DeclareItem(QStringLiteral("AccNam"), DovraData(QStringLiteral("Account %1").arg(a)));
            const DovraField divns = acc.r_Desc().PushBack(QStringLiteral("Dividends"));
            divns.r_Attr().DeclareItem(QStringLiteral("$Folder"));
            divns.r_Attr().DeclareItem(QStringLiteral("$Dividends"));
            // A quarter buys and a quarter sells, matched in pairs; half unmatched buys.
            for (int i = 0; i < kContractsPerAccount; i += 2) {
                SFolioContract buy;
                // i is even here, so an account trades 20 codes, C0, C2 up to C38; the payments
                // below count by one and use all 40.
                buy.code = QStringLiteral("C%1").arg(i % 40);
                buy.contractNo = QStringLiteral("B%1-%2").arg(a).arg(i);
                buy.date = kFirstDay + i * 3;
                buy.qty = 100 + i;
                buy.unitPrice = 1.25;
                const DovraField b = FolioInsertContract(trans, buy);
                SFolioContract sell = buy;
                sell.contractNo = QStringLiteral("S%1-%2").arg(a).arg(i);
                sell.date = buy.date + 30;
                // The second contract of a pair is a sale only when i is a multiple of 4: i = 0
                // gives sale S0-0, while i = 2 gives S0-2, which is a buy despite its number. That
                // makes 125 sales in the 500 contracts of an account.
                sell.tradeType = (i % 4 == 0) ? u'S' : u'B';
                const DovraField s = FolioInsertContract(trans, sell);
                if (sell.tradeType == u'S')
                    FolioAllocate(trans, s, b);
            }
            for (int i = 0; i < kPaymentsPerAccount; ++i) {
                SFolioPayment p;
                p.code = QStringLiteral("C%1").arg(i % 40);
                p.payDate = kFirstDay + i * 11;
                p.qty = 1000;
                p.unitDivn = 0.1;
                FolioInsertPayment(divns, p);
            }
        }
        // Every benchmark reads this file, so a failed write ends the run instead of giving
        // meaningless times.
        if (!mgr->Save())
            qFatal("cannot write the portfolio");
        return p;
    }();
    return path;
}

// Runs the event loop in turns of at most 1 ms until GetVantroCount(-1) reads zero. Called inside
// the timed loops, it makes delivery part of the measured time.
void Drain()
{
    while (GetVantroCount(-1) != 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// The markup: counts what its sink receives.
class Sink : public QelpeerTarget
{
    QELP_DECLARE_SNKMAP()
public:
    Sink() : QelpeerTarget("BenchSink", 0)
    {
        // Both message numbers go to the same sink, so one counter serves the published records
        // (2835) and the bare posts (2836).
        sink = VantroSinkCreate("FolioBenchSink");
        RegisterWithTargetSink(sink, 2835);
        RegisterWithTargetSink(sink, 2836);
    }
    ~Sink() override
    {
        VantroSinkClose(sink);
        DetachTarget();
    }
    int On_Record(DovraField* field, WPARAM, LPARAM)
    {
        // A message without a field is still handled but not counted, so the count stands for
        // records that really arrived.
        received += field ? 1 : 0;
        return 1;
    }
    int On_Bare(WPARAM, LPARAM)
    {
        ++received;
        return 1;
    }
    unsigned sink = 0;
    long received = 0;
};

// Routes the two numbers to their handlers and chains to the base class map. The map is static
// because callers keep a pointer to it.
const Qelp_SNKMAP* Sink::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(2835, &Sink::On_Record),
        Qelp_SNKMAP::On(2836, &Sink::On_Bare),
    });
    return &map;
}

void Start()
{
    if (!VantroIsStarted())
        StartupVantro(64);
}

void BM_FolioOpenToTree(benchmark::State& state)
{
    Start();
    const QString path = Store();
    for (auto _ : state) {
        auto pane = std::make_unique<CWSFolioView>();
        // Store() has already run, so the timing covers building the pane, opening the file and
        // filling the tree.
        pane->OpenStoreMgr(path);
        benchmark::DoNotOptimize(pane->TreeCtrl()->topLevelItemCount());
        // Closing the pane is kept off the clock; the discard flag is set before the pane is
        // destroyed.
        state.PauseTiming();
        pane->SetDiscardChanges(true);
        pane.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FolioOpenToTree)->Unit(benchmark::kMillisecond);

void BM_FolioRawLoad(benchmark::State& state)
{
    const QString path = Store();
    for (auto _ : state) {
        // The manager is destroyed at the end of each pass with the clock running, so closing is
        // timed here.
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeOpen));
        benchmark::DoNotOptimize(mgr.get());
    }
}
BENCHMARK(BM_FolioRawLoad)->Unit(benchmark::kMillisecond);

// A registration of every account's trades, as markups make them, published
// and received; the yardstick does the same walk, copies and as many bare posts.
struct Published {
    // Members are built in this order: the store is opened first, and the sink exists before the
    // constructor body puts its number into the request.
    std::unique_ptr<VantroMgr> mgr{VantroMgr::Factory(Store(), VantroMgr::ModeOpen)};
    Sink sink;
    QelpeerTarget sender{"BenchSender", 0};
    WSFolioRegistrations regs{FolioRecordKind::Trade};
    DovraField request{QStringLiteral("WSFolioTradeReg")};
    Published()
    {
        // One markup for the whole store (a registration is one per sink).
        request.DeclareItem(QStringLiteral("SinkID"), DovraData(sink.sink));
        // Must equal the number the sink maps to On_Record, or published records would not be
        // counted.
        request.DeclareItem(QStringLiteral("QelpsysID"), DovraData(2835u));
        request.DeclareItem(QStringLiteral("TradesPath"), DovraData(QStringLiteral("Bench")));
        Register();
    }
    // Registering again resets the registration: everything is sent again.
    void Register() { regs.Register(request, QStringLiteral("TradesPath")); }
    ~Published() { sender.DetachTarget(); }
};

void BM_FolioPublishNewRegistration(benchmark::State& state)
{
    Start();
    Published p;
    long posts = 0;
    for (auto _ : state) {
        // Cleared in each pass, so the reported counter is that of the last pass and not a running
        // total.
        p.sink.received = 0;
        p.Register();
        p.regs.Publish(p.sender, p.mgr->GetRoot(), false);
        Drain();
        posts = p.sink.received;
    }
    state.counters["received"] = double(posts);
}
BENCHMARK(BM_FolioPublishNewRegistration)->Unit(benchmark::kMillisecond);

void BM_WalkCopyAndBarePosts(benchmark::State& state)
{
    Start();
    Published p;
    long posts = 0;
    for (auto _ : state) {
        p.sink.received = 0;
        long copies = 0;
        for (VantroRecurs r(p.mgr->GetRoot()); !r.IsEoRecurs(); ++r) {
            const DovraField item = r.r_item();
            if (!item.r_Attr().Exists(QStringLiteral("$Contract"))) {
                // Goes down only into non-empty items that are neither contracts nor payments, so
                // the contents of a single record are never walked.
                if (item.GetCount() > 0 && !item.r_Attr().Exists(QStringLiteral("$Payment")))
                    r.Push();
                continue;
            }
            DovraField copy = item.Clone();
            benchmark::DoNotOptimize(copy);
            ++copies;
            // Carries no field, so it lands in On_Bare; there is one post for each contract
            // copied.
            p.sender.PostQelpeerSnc(p.sink.sink, 2836, 0, 0);
        }
        Drain();
        posts = p.sink.received;
        benchmark::DoNotOptimize(copies);
    }
    state.counters["received"] = double(posts);
}
BENCHMARK(BM_WalkCopyAndBarePosts)->Unit(benchmark::kMillisecond);

void BM_FolioRepublishUnchanged(benchmark::State& state)
{
    Start();
    Published p;
    // This first publication sends everything and is drained off the clock, leaving the timed ones
    // with nothing new to send.
    p.regs.Publish(p.sender, p.mgr->GetRoot(), false);
    Drain();
    for (auto _ : state) {
        p.sink.received = 0;
        p.regs.Publish(p.sender, p.mgr->GetRoot(), false);
        Drain();
        // The check has to follow Drain(), since a record still waiting in the queue would not
        // have been counted yet.
        if (p.sink.received != 0)
            state.SkipWithError("an unchanged republication posted records");
    }
}
BENCHMARK(BM_FolioRepublishUnchanged)->Unit(benchmark::kMillisecond);

// The least an unchanged republication can do: find the contracts.
void BM_WalkContracts(benchmark::State& state)
{
    // Nothing is posted here, so an opened manager is enough and neither Start() nor a Published
    // is needed. The walk takes the same path as the copying yardstick.
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(Store(), VantroMgr::ModeOpen));
    for (auto _ : state) {
        long found = 0;
        for (VantroRecurs r(mgr->GetRoot()); !r.IsEoRecurs(); ++r) {
            const DovraField item = r.r_item();
            if (item.r_Attr().Exists(QStringLiteral("$Contract")))
                ++found;
            else if (item.GetCount() > 0 && !item.r_Attr().Exists(QStringLiteral("$Payment")))
                r.Push();
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_WalkContracts)->Unit(benchmark::kMillisecond);

} // namespace FolioBench_ns
