// The product store's monitors: jobs from the markets' watch settings, and
// live workers on a real folder whose files the pane offers on its own thread.
#include "DovrauiPrompt.h"
#include "Qelpevent.h"
#include "TestSupport.h"
#include "Vantrohub.h"
#include "WSWorkspace.h"
#include "ZQStoreMonitors.h"
#include "ZQStoreTestSupport.h"
#include "ZQStoreView.h"

#include <QDir>
#include <QFile>

using namespace ZQTest;

namespace {

// A market's end-of-day watch settings.
void Watch(const DovraField& market, const QString& folder, const QVariant& on, double lastUpdate = 1.0)
{
    // Watch writes the group that slot 0 reads: the jobs asked for with slot 0 carry this folder
    // and parsing style.
    const DovraField group = market.r_Attr().DeclareItem(ZQSKey::Config).DeclareItem("BulkOHLCvEoD");
    // An invalid QVariant leaves the switch undeclared, which is a different case from a stored 0;
    // the jobs test relies on it for its third market.
    if (on.isValid())
        group.DeclareItem("Monitor4Updates").r_data() = DovraData(on.toInt());
    group.DeclareItem("Wildcard4EoD").r_data() = DovraData(QStringLiteral("*.txt"));
    group.DeclareItem("ParsingStyle").r_data() = DovraData(QStringLiteral("Metastock - TXT"));
    group.DeclareItem("DownloadDir").r_data() = DovraData(folder);
    group.DeclareItem("LastUpdate").r_data() = DovraData(lastUpdate);
}

// Gives the pane a host with neither workspace nor frame window, so these tests run it with no
// application around it.
class MonitorHost : public WSPaneHost
{
public:
    VantroMgr* Workspace() const override { return nullptr; }
    QObject* FrameWindow() const override { return nullptr; }
};

} // namespace

class ZQStoreMonitors : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // Startup happens once per process: a later test finds Vantro running and skips it. A
        // failed startup is fatal here, so the test body does not run.
        if (!VantroIsStarted()) {
            ASSERT_EQ(StartupVantro(64), 1);
        }
    }
};

TEST_F(ZQStoreMonitors, JobsComeFromSwitchedOnMarketsOnly)
{
    const DovraField second = m_store->NewMarket(m_country);
    const DovraField third = m_store->NewMarket(m_country);
    // Both placeholder spellings take the user name passed to ZQStore_MonitorJobs: with "ann",
    // "/in/<user>/eod" becomes "/in/ann/eod" and "/in/<username>" becomes "/in/ann".
    Watch(m_market, "/in/<user>/eod", 1);
    Watch(second, "/in/<username>", 1);
    Watch(third, "/in", QVariant());   // no "Monitor4Updates": no job
    const std::vector<MonitorJob> jobs = ZQStore_MonitorJobs(m_store->Root(), 0, "ann");
    // Fatal on a mismatch, because the checks below index jobs[0] and jobs[1].
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].folder, "/in/ann/eod");
    EXPECT_EQ(jobs[0].marketPath, Dovra_GetPath(m_market));
    EXPECT_EQ(jobs[0].parsingStyle, "Metastock - TXT");
    EXPECT_EQ(jobs[1].folder, "/in/ann");
    EXPECT_TRUE(ZQStore_MonitorJobs(m_store->Root(), 1, "ann").empty()) << "no single data-set groups";
}

TEST_F(ZQStoreMonitors, CancelOnTheFirstOfThreeEndsTheReport)
{
    QTemporaryDir in;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        WriteFile(in.filePath(name), "x\n");
    Watch(m_market, in.path(), 1);
    // The pane reads the watch settings from disk, so they are saved first, and this store is
    // closed before the pane opens the same folder.
    m_store->Save();
    m_store.reset();

    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    // Queued before the pane opens, so the answer is ready however soon the worker offers a file.
    prompt.AnswerMessage(IDCANCEL);
    // Declared before the pane, which is handed its address: locals are destroyed in reverse
    // order, so the host outlives the pane.
    MonitorHost host;
    auto pane = std::make_unique<ZQStoreView>();
    pane->SetHost(&host);
    pane->OpenStoreMgr(m_folder);
    ASSERT_TRUE(pane->Monitors()->Running(0));
    EXPECT_FALSE(pane->Monitors()->Running(2));
    // The offer is made on the pane's thread, so this thread has to keep pumping events for the
    // question to come up.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !prompt.Questions().isEmpty(); }, 10000));
    // A change of no file the monitor takes brings a pass: nothing more is asked by then.
    const qint64 t = MonitorPassClock();
    WriteFile(in.filePath("notes.dat"), "x\n");
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return pane->Monitors()->LastPassBegan(0) > t; }, 10000));
    // Three files match "*.txt", so a count of one shows that the cancel also covered b.txt and
    // c.txt, in that pass and the next.
    ASSERT_EQ(prompt.Questions().size(), 1);
    EXPECT_TRUE(prompt.Questions()[0].text.endsWith("\t: Market=" + Dovra_GetPath(pane->Store().Root().SelectObject("Land1\\XYZ"))));
    // The stored last update is that of the one file offered.
    const DovraField market = pane->Store().Root().SelectObject("Land1\\XYZ");
    const double last = ZQStore_MonitorGroup(market, 0).SelectItem("LastUpdate").r_data().c_double();
    // Watch stored 1.0, so a greater value can only come from the monitor's run.
    EXPECT_GT(last, 1.0);
    EXPECT_TRUE(prompt.Problems().isEmpty()) << prompt.Problems().join("; ").toStdString();
    pane->SetDiscardChanges(true);
}

// A watched folder removed while the pane runs: the end-of-day monitor ends and the
// pane reports the failure with that monitor's two advice lines.
TEST_F(ZQStoreMonitors, ARemovedWatchedFolderIsReportedWithTheMonitorsAdvice)
{
    QTemporaryDir in;
    // A subfolder is watched so that the test can remove it while the temporary folder around it
    // stays.
    const QString watch = in.filePath("eod");
    ASSERT_TRUE(QDir().mkpath(watch));
    Watch(m_market, watch, 1);
    m_store->Save();
    m_store.reset();

    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    QelpeventCapture capture;
    MonitorHost host;
    auto pane = std::make_unique<ZQStoreView>();
    pane->SetHost(&host);
    pane->OpenStoreMgr(m_folder);
    ASSERT_TRUE(pane->Monitors()->Running(0));
    // Waits until a first pass has begun, so that the removal hits a running monitor and not one
    // still starting.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return pane->Monitors()->LastPassBegan(0) > 0; }, 20000)) << "watching";
    ASSERT_TRUE(QDir(watch).removeRecursively());
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return capture.Count() > 0; }, 10000));
    const std::vector<Qelpevent> events = capture.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].GetModule(), "ZQStoreView::On_BulkUpdateOHLCvEoD");
    EXPECT_EQ(events[0].GetMessage(), "[" + watch + "] directory access failure");
    EXPECT_EQ(events[0].GetAdvice(), (QStringList{"Automatic EoD update sequences abandoned until manually restarted",
                                                 "Bulk End-of-Day OHLCv sequence abandoned"}));
    EXPECT_FALSE(pane->Monitors()->Running(0));
    // The watched folder was empty throughout, so no file was ever offered.
    EXPECT_TRUE(prompt.Questions().isEmpty());
    pane->SetDiscardChanges(true);
}

TEST_F(ZQStoreMonitors, NoMonitorForAStoreThatFailedToLoad)
{
    QTemporaryDir in;
    // The market is switched on as in the tests above, so the failed load is what keeps the
    // monitors from running.
    Watch(m_market, in.path(), 1);
    m_store->Save();
    m_store.reset();
    // Overwritten only after the store is closed, so no later save can put a good root file back.
    WriteFile(m_folder + "/Vdeskzqs.Vdeskroot", "garbage");
    MonitorHost host;
    auto pane = std::make_unique<ZQStoreView>();
    pane->SetHost(&host);
    EXPECT_THROW(pane->OpenStoreMgr(m_folder), Qelpevent);
    for (int slot = 0; slot < MonitorRunner::kMonitorSlots; ++slot)
        EXPECT_FALSE(pane->Monitors()->Running(slot)) << slot;
}
