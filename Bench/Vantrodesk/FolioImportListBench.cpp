// An exchange file of 1,600 contracts imported into a portfolio's transactions
// folder through the pane's Import... command, with the folder's trades list
// open and, as the yardstick measured in the same run, with no list open. One
// import is one change of the store: the open list rebuilds once, so the two
// should differ by that one rebuild (within 1.2x).
#include "CVantroTreeCtrl.h"
#include "CWSFolioView.h"
#include "DovrauiPrompt.h"
#include "FolioChunkFile.h"
#include "FolioListViews.h"
#include "FolioRecords.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "Vantrohub.h"
#include "WSWorkspace.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace FolioImportListBench_ns {

constexpr int kRecords = 1600;

QTemporaryDir& Dir()
{
    static QTemporaryDir dir;
    return dir;
}

// The exchange file: 1,600 contracts exported alone (each comes back as a record).
QString Chunk()
{
    static QString path;
    if (path.isEmpty()) {
        path = Dir().filePath(QStringLiteral("Trades.Vdesk#Dataset"));
        FolioTest_WriteContractsChunk(path, kRecords);
    }
    return path;
}

// A fresh portfolio of one empty account, as a file.
QString EmptyBook(int n)
{
    const QString path = Dir().filePath(QStringLiteral("Book%1.Vdeskpfo").arg(n));
    QFile::remove(path);
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeCreate));
    mgr->GetRoot().r_Attr().DeclareItem(QStringLiteral("$WSFolio"));
    FolioDeclareAccountSkeleton(mgr->GetRoot().DeclareItem(QStringLiteral("Acc")));
    mgr->Save();
    return path;
}

void Import(benchmark::State& state, bool listOpen)
{
    if (!VantroIsStarted())
        StartupVantro(64);
    const QString chunk = Chunk();
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    int n = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto pane = std::make_unique<CWSFolioView>();
        pane->OpenStoreMgr(EmptyBook(n++));
        VantroMgr* mgr = pane->GetVantroMgr();
        const DovraField trans = mgr->GetRoot()[QStringLiteral("Acc")][QStringLiteral("Transactions")];
        std::unique_ptr<QWidget> list;
        if (listOpen) {
            list.reset(ListViews_OpenFolioTrans(DocOpenPath(WPARAM(reinterpret_cast<quintptr>(mgr)),
                                                            LPARAM(trans.GetQelpos())),
                                                DovraField()));
            list->resize(900, 600);
            list->show();
        }
        pane->TreeCtrl()->SelectItem(pane->TreeCtrl()->FindItem(trans.GetQelpos()));
        QCoreApplication::processEvents();
        prompt.AnswerFile(chunk);
        state.ResumeTiming();
        pane->OnCmdMsg(WSFolioCmd::Import, nullptr);
        // Until the store's announcements are handled: the list shows every record.
        auto* shown = static_cast<CWSFolioListView*>(list.get());
        for (int turn = 0; turn < 2 || (shown && shown->Model()->rowCount() < kRecords && turn < 1000); ++turn)
            QCoreApplication::processEvents();
        state.PauseTiming();
        if (shown)
            rows = shown->Model()->rowCount();
        list.reset();
        pane->SetDiscardChanges(true);
        pane.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

void BM_ImportWithTradesListOpen(benchmark::State& state) { Import(state, true); }
BENCHMARK(BM_ImportWithTradesListOpen)->Unit(benchmark::kMillisecond);

// Yardstick: the same import with no list open.
void BM_ImportWithNoListOpen(benchmark::State& state) { Import(state, false); }
BENCHMARK(BM_ImportWithNoListOpen)->Unit(benchmark::kMillisecond);

} // namespace FolioImportListBench_ns
