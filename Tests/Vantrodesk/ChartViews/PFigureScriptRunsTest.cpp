// Script runs of a real point-and-figure window: the stored script runs only on
// the user's Run LOCAL; after that a period change, a replay switch and each
// replay step of the charts run it again, and nothing does after Cancel; the
// Python Experts pane's script message makes it the local script and runs it.
#include "CVantroPFigureView.h"
#include "ScriptRunEnd.h"
#include "ChartScriptRuns.h"

#include "../ZQStore/ZQStoreTestSupport.h"

#include "Controls/ChartPFigureCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphOHLCvsDSet.h"
#include "ObjectModel/VantroplotCodes.h"

#include "DovrauiCommands.h"
#include "DovrauiMessage.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "WSScriptMaps.h"
#include "WSWorkspace.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace ZQTest;

namespace {

// A minimal set of maps that knows one folder and no single scripts: FindScript answers nothing
// and leaves no reason, so a script can count as mapped only through the folder from MappedDirs.
struct FolderMap : WSAdvisorMaps {
    QString dir;
    std::optional<WSMappedScript> FindScript(const QString&, QString& why) const override
    {
        why.clear();
        return std::nullopt;
    }
    QStringList MappedDirs() const override { return {dir}; }
};

// Builds a workspace holding one chart node on the base fixture's data set, opens the real view on
// it and counts script runs through a marker file. A test stores what it needs in the node first,
// then calls Open, because Settle and Command use the view without a null check.
class PFigureScripts : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The value swings between 100 and 115 (day 5 gives 115, day 6 falls back to 100), so the
        // prices turn several times within the 20 bars.
        for (int d = 1; d <= 20; ++d)
            AddBar(m_set, 2020, 3, d, 100.0 + 3.0 * (d % 6));
        ASSERT_TRUE(m_wsDir.isValid() && m_mapped.isValid());
        m_ws.reset(VantroMgr::Factory(m_wsDir.filePath(QStringLiteral("w.Vdeskws")), VantroMgr::ModeCreate));
        ASSERT_TRUE(m_ws);
        m_chart = m_ws->GetRoot().DeclareItem(QStringLiteral("ABC P&F"));
        m_chart.r_Attr().DeclareItem(QStringLiteral("$PFigure"));
        m_chart.r_Attr().DeclareItem(QStringLiteral("DataSetPath")).r_data() = QStringLiteral("Prices\\Land1\\XYZ\\ABC");
        m_chart.DeclareItem(QStringLiteral("ViewList")).r_Desc().PushBack(QStringLiteral("PFigure"));
        m_maps.dir = m_mapped.path();
        // The maps are handed over as a bare pointer to a member of this fixture, so TearDown has
        // to take them back before the fixture is destroyed.
        WS_SetAdvisorMaps(&m_maps);
    }
    void TearDown() override
    {
        // The order matters: the view goes first so that it can start no further run, then any run
        // still going is waited for, and only then are the maps withdrawn.
        m_view.reset();
        EXPECT_TRUE(ChartScriptTest::WaitForNoScriptRun());
        WS_SetAdvisorMaps(nullptr);
    }
    // A mapped chart script that appends one "x" to the marker per run.
    QString Script(const char* name)
    {
        const QString path = m_mapped.filePath(QString::fromLatin1(name));
        // Mode 'a' adds to what is there, so three runs leave "xxx". The raw string keeps
        // backslashes in the path from being read as escapes.
        WriteFile(path, "open(r'" + m_marker.toUtf8() + "', 'a').write('x')\n");
        return path;
    }
    // One byte is one run, so the size of the file is the count. A marker that was never written
    // has to read as empty, which the tests expecting 0 rely on.
    int Ran() const { return int(ReadFile(m_marker).size()); }
    CVantroPFigureView* Open()
    {
        QWidget* w = ChartViews_OpenPFigureView(m_ws.get(), DocOpenPath(WPARAM(m_ws.get()), LPARAM(m_chart.GetQelpos())));
        m_view.reset(static_cast<CVantroPFigureView*>(w));
        if (m_view) {
            m_view->resize(400, 300);
            // Grabbing paints the view without showing it, so the charts are laid out before a
            // test uses them.
            m_view->grab();
        }
        return m_view.get();
    }
    // Until no run is going and none has started for a while.
    void Settle()
    {
        // Runs start from posted messages and end later, so one pass of the event loop is not
        // enough. The wait ends after 300 ms without a run, and a run seen going starts that time
        // again. Passing the 20 s limit is not reported here; the count checked afterwards has to
        // show it.
        QDeadlineTimer deadline(20000);
        QElapsedTimer quiet;
        quiet.start();
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (m_view->ScriptRuns()->IsRunning())
                quiet.restart();
            else if (quiet.elapsed() > 300)
                return;
        }
    }
    void Command(int id)
    {
        m_view->OnCommand(id);
        Settle();
    }

    // Declaration order counts: m_marker is initialised from m_other, and m_view comes after m_ws
    // so that it is destroyed before the workspace it shows.
    QTemporaryDir m_wsDir, m_mapped, m_other;
    std::unique_ptr<VantroMgr> m_ws;
    DovraField m_chart;
    FolderMap m_maps;
    QString m_marker = m_other.filePath(QStringLiteral("ran.txt"));
    std::unique_ptr<CVantroPFigureView> m_view;
};

} // namespace

TEST_F(PFigureScripts, TheStoredScriptRunsOnlyOnRunLocalAndThenOnPeriodAndReplay)
{
    const QString script = Script("pf.pya");
    // The script has to be in the node before Open, since the view takes its local script from EA1
    // there.
    m_chart.r_Attr().DeclareItem(QStringLiteral("EA1")).r_data() = script;
    ASSERT_TRUE(Open());
    ASSERT_FALSE(m_view->Charts().empty());
    Settle();
    EXPECT_EQ(m_view->ScriptRuns()->Local(), script);
    // The stack the script runs on holds the data set's bars.
    ASSERT_TRUE(m_view->Stack().GetOHLCvsDSet());
    EXPECT_EQ(m_view->Stack().GetOHLCvsDSet()->GetOHLCvsDataset().size(), m_view->Doc().OHLCvsDSetFactory(false)->GetOHLCvsDataset().size());
    // Opening, a period change and replay run nothing before the user's run.
    Command(PFigureCmd::PeriodWeekly);
    // Replay is a toggle: two commands leave it off again, while the period stays weekly so that
    // the later change to daily is a real one.
    Command(ChartBaseCmd::Replay);
    Command(ChartBaseCmd::Replay);
    EXPECT_EQ(Ran(), 0);
    // Starts as the opposite of the expected answer, so a call that left it alone would fail the
    // check.
    bool enabled = false, checked = true;
    ASSERT_TRUE(m_view->OnUpdateCommand(ChartScriptCmd::RunLocal, enabled, checked));
    EXPECT_TRUE(enabled);

    Command(ChartScriptCmd::RunLocal);
    EXPECT_EQ(Ran(), 1);
    // The run itself is over by now; the check mark shows that the script is still set to run
    // again on changes.
    ASSERT_TRUE(m_view->OnUpdateCommand(ChartScriptCmd::CancelRun, enabled, checked));
    EXPECT_TRUE(checked);
    Command(PFigureCmd::PeriodDaily);
    EXPECT_EQ(Ran(), 2);
    Command(ChartBaseCmd::Replay);   // on
    EXPECT_EQ(Ran(), 3);
    // A replay step of the chart reaches the view through the charts' sink.
    Vantro_PostCommand(m_view->Charts().front(), ID_ReplayStep);
    Settle();
    EXPECT_EQ(Ran(), 4);
    Command(ChartBaseCmd::Replay);   // off
    EXPECT_EQ(Ran(), 5);
    // With replay off the same step message adds no run, so the count stays at 5.
    Vantro_PostCommand(m_view->Charts().front(), ID_ReplayStep);
    Settle();
    EXPECT_EQ(Ran(), 5);

    // The three triggers that each added a run before are repeated after Cancel, and the count has
    // to stay at 5.
    Command(ChartScriptCmd::CancelRun);
    Command(ChartBaseCmd::Replay);
    Vantro_PostCommand(m_view->Charts().front(), ID_ReplayStep);
    Settle();
    Command(PFigureCmd::PeriodWeekly);
    EXPECT_EQ(Ran(), 5);
}

TEST_F(PFigureScripts, AScriptOutsideTheMapsIsRefusedAndRunsNothing)
{
    // m_other is not among the folders the maps report. The script would write the same marker as
    // a mapped one, so a run would show in the count.
    const QString outside = m_other.filePath(QStringLiteral("out.pya"));
    WriteFile(outside, "open(r'" + m_marker.toUtf8() + "', 'a').write('x')\n");
    m_chart.r_Attr().DeclareItem(QStringLiteral("EA1")).r_data() = outside;
    ASSERT_TRUE(Open());
    // Capturing starts after the window is open, so the one event counted comes from the refused
    // run.
    QelpeventCapture capture;
    Command(ChartScriptCmd::RunLocal);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_TRUE(capture.Events()[0].GetMessage().contains(outside));
    EXPECT_EQ(Ran(), 0);
}

TEST_F(PFigureScripts, TheExpertsPanesMessagesSetTheScriptAndRunIt)
{
    const QString local = Script("local.pya");
    const QString global = Script("global.pyw");
    // This path is only a value to compare with later: the pane's message must change the current
    // script without writing to the node.
    m_chart.r_Attr().DeclareItem(QStringLiteral("EA1")).r_data() = QStringLiteral("/saved/before.pya");
    QTemporaryDir mapDir;
    std::unique_ptr<VantroMgr> map(VantroMgr::Factory(mapDir.filePath(QStringLiteral("m.Vdeskpye")), VantroMgr::ModeCreate));
    ASSERT_TRUE(map);
    DovraField localItem = map->GetRoot().DeclareItem(QStringLiteral("local.pya"));
    localItem.r_data() = local;
    DovraField globalItem = map->GetRoot().DeclareItem(QStringLiteral("global.pyw"));
    globalItem.r_data() = global;
    ASSERT_TRUE(Open());
    // A manager that is not an attached store names nothing.
    Vantro_PostMessage(m_view.get(), WM_APP_EALOCALSCRIPT, WPARAM(reinterpret_cast<quintptr>(map.get())), LPARAM(localItem.GetQelpos()));
    Settle();
    EXPECT_EQ(Ran(), 0);

    // The same message that did nothing before now works, because its manager pointer is found
    // among the attached stores.
    g_lstDStores().append(map.get());
    Vantro_PostMessage(m_view.get(), WM_APP_EALOCALSCRIPT, WPARAM(reinterpret_cast<quintptr>(map.get())), LPARAM(localItem.GetQelpos()));
    Settle();
    EXPECT_EQ(Ran(), 1);
    EXPECT_EQ(m_view->ScriptRuns()->Current(), local);
    // The chart's saved local script stays what it was.
    EXPECT_EQ(m_chart.r_Attr().SelectItem(QStringLiteral("EA1")).r_data().c_wstr(), QStringLiteral("/saved/before.pya"));

    // Unlike the local script, the global one is also written to the workspace's configuration,
    // under EAdvisorGlobal.
    Vantro_PostMessage(m_view.get(), WM_APP_EAGLOBALSCRIPT, WPARAM(reinterpret_cast<quintptr>(map.get())), LPARAM(globalItem.GetQelpos()));
    Settle();
    EXPECT_EQ(Ran(), 2);
    EXPECT_EQ(m_view->ScriptRuns()->Current(), global);
    EXPECT_EQ(WS_ConfigText(m_ws.get(), QStringLiteral("EAdvisorGlobal")), global);
    // The list holds a bare pointer to a manager this test owns, so it must be removed before map
    // goes out of scope. Only EXPECT checks stand since the append, so none of them can return
    // early and skip this.
    g_lstDStores().removeAll(map.get());
}
