// Who runs what on a chart's stack: stored script paths run nothing by
// themselves; a user run needs a mapped file with a chart extension and names the
// refused path; automatic re-runs follow only a run the user started, and stop
// with Cancel.
#include "ChartScriptRuns.h"
#include "ScriptRunEnd.h"

#include "../ZQStore/ZQStoreTestSupport.h"

#include "Controls/GraphCStack.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"
#include "WSScriptMaps.h"
#include "WSWorkspace.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <gtest/gtest.h>

using namespace ZQTest;

namespace {

// A stand-alone set of maps with one folder, known as Experts, so the tests decide which scripts
// count as mapped.
struct OneMap : WSAdvisorMaps {
    QString dir;
    // "Experts\\<file>" names <dir>/<file>.
    std::optional<WSMappedScript> FindScript(const QString& path, QString& why) const override
    {
        // Any other prefix is answered with no script and an empty reason. The refused drop
        // further down still ends in a message that names the map.
        if (!path.startsWith(QStringLiteral("Experts\\"))) {
            why.clear();
            return std::nullopt;
        }
        // The prefix with its backslash is 8 characters long, so "Experts\drop.pyw" becomes
        // <dir>/drop.pyw. Whether that file exists is not checked here.
        return WSMappedScript{dir + QLatin1Char('/') + path.mid(8), dir};
    }
    QStringList MappedDirs() const override { return {dir}; }
};

// Each test writes small scripts into the mapped folder or into a second, unmapped one, starts
// them through ChartScriptRuns and counts the real runs by the size of a marker file.
class ChartScripts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(43831.0, 60, 50.0, 1)));
        PriceChart_Add(m_view, QStringLiteral("OHLCv"));
        m_map.dir = m_mapped.path();
        // The registration holds the address of a member, so TearDown has to withdraw it before
        // m_map is destroyed.
        WS_SetAdvisorMaps(&m_map);
    }
    void TearDown() override
    {
        // The order matters: the runs object goes first, then the wait lets a script still at work
        // finish, and only then are the maps taken away.
        m_runs.reset();
        EXPECT_TRUE(ChartScriptTest::WaitForNoScriptRun());
        WS_SetAdvisorMaps(nullptr);
    }
    // A script that counts its runs in a file.
    QString Script(const QString& folder, const char* name)
    {
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(name);
        // Append mode adds one x per run, so the file length is the number of runs. All scripts
        // share the marker, and the raw Python string keeps backslashes in its path as they are.
        WriteFile(path, "open(r'" + m_marker.toUtf8() + "', 'a').write('x')\n");
        return path;
    }
    // Before the first run there is no marker file, and the tests expect 0 then.
    int Ran() const { return int(ReadFile(m_marker).size()); }
    bool Idle()
    {
        // Events are handled while waiting, so work queued for this thread goes on. After 20
        // seconds the result is false, and a script that hangs fails the test instead of blocking
        // it.
        QDeadlineTimer deadline(20000);
        while (m_runs->IsRunning() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return !m_runs->IsRunning();
    }

    GraphHarness m_view{400, 300};
    QTemporaryDir m_mapped, m_other;
    OneMap m_map;
    QObject m_context;
    // Members are built in the order they are declared: the marker path needs m_other, and m_runs
    // needs the stack of m_view and the address of m_context, so both come after those.
    QString m_marker = m_other.filePath(QStringLiteral("ran.txt"));
    std::unique_ptr<ChartScriptRuns> m_runs = std::make_unique<ChartScriptRuns>(m_view.Stack(), &m_context);
};

TEST_F(ChartScripts, StoredPathsRunNothingAndReRunsWaitForAUserRun)
{
    m_runs->SetLocal(Script(m_mapped.path(), "local.pya"));
    m_runs->SetGlobal(Script(m_mapped.path(), "global.pyw"));
    // A run queued by setting the paths would get its chance here, before the counts below are
    // read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_runs->ReRun());   // a period change before any user run
    EXPECT_EQ(Ran(), 0);
    ASSERT_TRUE(m_runs->RunLocal());
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Ran(), 1);
    EXPECT_TRUE(m_runs->ReRun());
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Ran(), 2);
    // The local run and its repeat both count, although the user started only the first.
    EXPECT_EQ(m_runs->Runs(), 2);
    m_runs->Cancel();
    // Cancel takes back what RunLocal allowed. A new user run, the global one here, is needed
    // before anything else runs, and it brings the total to 3.
    EXPECT_FALSE(m_runs->ReRun());
    ASSERT_TRUE(m_runs->RunGlobal());
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Ran(), 3);
}

TEST_F(ChartScripts, UnmappedOrWrongKindScriptsAreRefusedNamingThePath)
{
    const QString outside = Script(m_other.path(), "out.pya");
    // The link lies in the mapped folder but its target does not, so a check of the path text
    // alone would let it pass.
    ASSERT_TRUE(QFile::link(outside, m_mapped.filePath(QStringLiteral("link.pya"))));
    struct Row { const char* name; QString file; const char* why; };
    // Each of the last two rows breaks a single rule: scan.pys is mapped and exists but has the
    // wrong extension, and none.pya is mapped with a good extension but is not there.
    const Row rows[] = {
        {"outside every map", outside, "is not inside a folder mapped"},
        {"a link out of the map", m_mapped.filePath(QStringLiteral("link.pya")), "is not inside a folder mapped"},
        {"a scan script", Script(m_mapped.path(), "scan.pys"), "is not a chart script"},
        {"missing", m_mapped.filePath(QStringLiteral("none.pya")), "does not exist"},
    };
    for (const Row& row : rows) {
        QelpeventCapture reports;
        // Storing the path is not what reports it. The one event expected below comes with
        // RunLocal.
        m_runs->SetLocal(row.file);
        EXPECT_FALSE(m_runs->RunLocal()) << row.name;
        ASSERT_EQ(reports.Count(), 1u) << row.name;
        const Qelpevent e = reports.Events().front();
        EXPECT_TRUE(e.GetMessage().contains(QString::fromLatin1(row.why))) << row.name << ": " << e.GetMessage().toStdString();
        // The message names the path as it was set, so for the link it is the link and not its
        // target.
        EXPECT_TRUE(e.GetMessage().contains(row.file)) << row.name;
        EXPECT_EQ(e.GetModule(), QStringLiteral("CVantroChartView::OnBtnEAdvisorRun")) << row.name;
    }
    EXPECT_EQ(Ran(), 0);
    EXPECT_FALSE(m_runs->IsLoaded());
}

TEST_F(ChartScripts, ADropRunsTheMappedScriptItNames)
{
    Script(m_mapped.path(), "drop.pyw");
    // The 22 bytes are 16 for the path, a zero, 4 for junk and the closing zero. The path ends at
    // the first zero, so what follows it is dropped.
    EXPECT_EQ(ChartScriptRuns::DroppedPath(QByteArray("Experts\\drop.pyw\0junk", 22)), QStringLiteral("Experts\\drop.pyw"));
    // These 5000 bytes contain no zero at all, and the result is an empty path.
    EXPECT_TRUE(ChartScriptRuns::DroppedPath(QByteArray(5000, 'a')).isEmpty());
    {
        // The capture lives in its own block, so it is gone before the accepted drop below.
        QelpeventCapture reports;
        EXPECT_FALSE(m_runs->RunDropped(QStringLiteral("Elsewhere\\drop.pyw")));
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_TRUE(reports.Events().front().GetMessage().endsWith(QStringLiteral("Python Experts map [Elsewhere] is not loaded")));
    }
    EXPECT_EQ(Ran(), 0);
    ASSERT_TRUE(m_runs->RunDropped(QStringLiteral("Experts\\drop.pyw")));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Ran(), 1);
    // The drop becomes the local script under its full file path, not under the map path that was
    // dropped.
    EXPECT_EQ(m_runs->Local(), m_mapped.filePath(QStringLiteral("drop.pyw")));
}

TEST_F(ChartScripts, AMapsRunGlobalMakesTheScriptTheGlobalOneAndRunsIt)
{
    Script(m_mapped.path(), "g.pyw");
    Script(m_mapped.path(), "s.pys");
    {
        QelpeventCapture reports;
        EXPECT_FALSE(m_runs->RunMapped(QStringLiteral("Experts\\s.pys"), true, QStringLiteral("Module")));
        ASSERT_EQ(reports.Count(), 1u);
        // A refused global run is reported under the name of the global button's handler, not
        // under the module name passed in.
        EXPECT_EQ(reports.Events().front().GetModule(), QStringLiteral("CVantroChartView::OnBtnEAdvisorRunGlobal"));
    }
    EXPECT_EQ(Ran(), 0);
    ASSERT_TRUE(m_runs->RunMapped(QStringLiteral("Experts\\g.pyw"), true, QStringLiteral("Module")));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Ran(), 1);
    EXPECT_EQ(m_runs->Global(), m_mapped.filePath(QStringLiteral("g.pyw")));
    EXPECT_TRUE(m_runs->Local().isEmpty());
}

// The one handler of runs started outside the view's buttons keeps each run's file
// where the views read it back: a drop replaces the chart's saved script, a map's
// local run leaves a saved one as it is, a global run becomes the workspace's; a
// refused run keeps nothing.
TEST_F(ChartScripts, OutsideRunsKeepTheirFileWhereTheViewsReadItBack)
{
    const QString mapped = Script(m_mapped.path(), "m.pyw");
    // No such file is needed: this path is kept and read back as text, and no row runs it.
    const QString saved = QStringLiteral("/saved/before.pya");
    using Source = ChartScriptRequest::Source;
    struct Row {
        const char* name;
        ChartScriptRequest request;
        bool savedBefore;   // the chart has a saved local script
        bool runs;
        QString local;      // the chart's "EA1" afterwards
        QString global;     // the workspace's "EAdvisorGlobal" afterwards
    };
    // Taken together, the rows show that a drop writes EA1 even over a saved script, a map's local
    // run writes it only when there is none, and a global run leaves EA1 alone and writes
    // EAdvisorGlobal.
    const Row rows[] = {
        {"a drop replaces the saved script", {.source = Source::Drop, .text = QStringLiteral("Experts\\m.pyw")}, true, true,
         mapped, QString()},
        {"a drop on a chart without one", {.source = Source::Drop, .text = QStringLiteral("Experts\\m.pyw")}, false, true,
         mapped, QString()},
        {"a map's local run keeps the saved one", {.source = Source::MapItem, .text = mapped}, true, true, saved, QString()},
        {"a map's local run on a chart without one", {.source = Source::MapItem, .text = mapped}, false, true, mapped,
         QString()},
        {"a map's global run", {.source = Source::MapItem, .text = mapped, .global = true}, true, true, saved, mapped},
        {"an empty drop", {.source = Source::Drop}, true, false, saved, QString()},
        {"a drop of no map", {.source = Source::Drop, .text = QStringLiteral("Elsewhere\\m.pyw")}, true, false, saved,
         QString()},
        {"a map item outside every map", {.source = Source::MapItem, .text = Script(m_other.path(), "o.pya")}, true, false,
         saved, QString()},
    };
    for (const Row& row : rows) {
        // Each row gets its own workspace and, below, its own runs object, so a file kept or a run
        // loaded by one row cannot reach the next.
        QTemporaryDir dir;
        const std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(dir.filePath(QStringLiteral("w.Vdeskws")), VantroMgr::ModeCreate));
        ASSERT_TRUE(ws) << row.name;
        const DovraField chart = ws->GetRoot().DeclareItem(QStringLiteral("Chart"));
        if (row.savedBefore)
            chart.r_Attr().DeclareItem(QStringLiteral("EA1"), DovraData(saved));
        m_runs = std::make_unique<ChartScriptRuns>(m_view.Stack(), &m_context);
        QelpeventCapture reports;
        EXPECT_EQ(m_runs->RunRequested(row.request, {.chartNode = chart, .workspace = ws.get()}), row.runs) << row.name;
        ASSERT_TRUE(Idle()) << row.name;
        const DovraField kept = chart.r_Attr().SelectItem(QStringLiteral("EA1"));
        // A missing attribute is read as an empty text.
        EXPECT_EQ(kept ? QString(kept.r_data().c_wstr()) : QString(), row.local) << row.name;
        EXPECT_EQ(WS_ConfigText(ws.get(), QStringLiteral("EAdvisorGlobal")), row.global) << row.name;
        // What a view reads back at its next activation: the kept global file, and the
        // local one only once no run is loaded.
        m_runs->SetLocal(QString());
        // The local path was cleared just before, so a local path found now can only come from the
        // chart node.
        m_runs->ReadKept({.chartNode = chart, .workspace = ws.get()});
        EXPECT_EQ(m_runs->Global(), row.global) << row.name;
        // A run that has ended still counts as loaded, so after an accepted request the local path
        // stays empty. After a refused one nothing is loaded and the saved path is read.
        EXPECT_EQ(m_runs->Local(), row.runs ? QString() : row.local) << row.name;
        // Cancel unloads the run, so the second ReadKept brings back the local file in every row.
        m_runs->Cancel();
        m_runs->ReadKept({.chartNode = chart, .workspace = ws.get()});
        EXPECT_EQ(m_runs->Local(), row.local) << row.name;
    }
}

} // namespace
