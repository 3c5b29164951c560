// The sample advisor map and its scan script, as the program finds them: the map
// file beside a workspace that lists it, its folder relative to the map file, the
// script resolved through the workspace's map list and passing the mapped-script
// rule, and run by a scan over data sets whose means were worked out by hand.
#include "CWSAdvisorScanView.h"
#include "ScanListCells.h"

#include "../ZQStore/ZQStoreTestSupport.h"

#include "ChartKinds.h"
#include "VantroMgr.h"
#include "WSAdvisorSample.h"
#include "WSScriptMaps.h"
#include "WSWorkspace.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

using namespace ZQTest;

namespace {

class SampleScan : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ChartViews_RegisterKinds();
        // A workspace listing the sample map by a relative entry, the map beside it.
        m_wsPath = m_dir.filePath(QStringLiteral("Sample.Vdeskws"));
        m_ws.reset(VantroMgr::Factory(m_wsPath, VantroMgr::ModeCreateKind, VantroMgr::KindSingleFile, 0));
        ASSERT_TRUE(m_ws);
        m_ws->GetRoot().r_Attr().DeclareItem(WSKey::WSAdvisor).r_Desc().PushBack(QStringLiteral("WSA"),
                                                                                   WSAdvisorSample::MapFile);
        ASSERT_TRUE(WS_WriteAdvisorSample(m_wsPath, false));
        m_maps = std::make_unique<WSAdvisorMapFiles>([this] { return m_ws.get(); });
        WS_SetAdvisorMaps(m_maps.get());
    }
    void TearDown() override
    {
        m_view.reset();
        WS_SetAdvisorMaps(nullptr);
    }
    // `days` weekday closes from 2021-01-04 on, the close of day i given by `close`.
    void Bars(const DovraField& set, int days, const std::function<double(int)>& close)
    {
        QDate d(2021, 1, 4);
        for (int i = 0; i < days; d = d.addDays(1)) {
            if (d.dayOfWeek() > 5)
                continue;
            AddBar(set, d.year(), d.month(), d.day(), close(i));
            ++i;
        }
        m_store->PageFlags(set, VantroMgr::PageModified, 0);
    }
    DovraField Set(const char* name)
    {
        DovraField set = m_store->NewOHLCvs(m_market);
        EXPECT_TRUE(m_store->Rename(set, QString::fromLatin1(name), nullptr));
        return set;
    }
    bool AutoToEnd()
    {
        m_view->OnRunAuto();
        QDeadlineTimer deadline(30000);
        while (m_view->IsStepping() || m_view->IsAutoRunning()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    QString m_wsPath;
    std::unique_ptr<VantroMgr> m_ws;
    std::unique_ptr<WSAdvisorMapFiles> m_maps;
    std::unique_ptr<CWSAdvisorScanView> m_view;
};

TEST_F(SampleScan, MapFolderIsRelativeToTheMapFileAndItsScriptsMayRun)
{
    QString why;
    const std::optional<WSMappedScript> scan = m_maps->FindScript(WSAdvisorSample::ScanScriptPath(), why);
    ASSERT_TRUE(scan) << why.toStdString();
    EXPECT_EQ(scan->mappedDir, m_dir.filePath(WSAdvisorSample::Folder));
    EXPECT_EQ(ReadFile(scan->file), WS_SampleScanScript());
    EXPECT_EQ(WS_ScriptRefusal(*scan, WSScriptUse::Scan), QString());
    const QString chart = m_dir.filePath(WSAdvisorSample::Folder + u'/' + WSAdvisorSample::ChartScript);
    EXPECT_EQ(ReadFile(chart), WS_SampleChartScript());
    EXPECT_EQ(WS_ScriptFileRefusal(chart, WSScriptUse::Chart), QString());
    // Each script only for its own use.
    EXPECT_NE(WS_ScriptRefusal(*scan, WSScriptUse::Chart), QString());
    // A second write keeps what is there.
    WriteFile(scan->file, "# changed\n");
    ASSERT_TRUE(WS_WriteAdvisorSample(m_wsPath, true));
    EXPECT_EQ(ReadFile(scan->file), QByteArray("# changed\n"));
}

TEST_F(SampleScan, SelectsTheStocksWhose20DayMeanIsAboveTheir50DayMean)
{
    // ABC rises by 1 a day: over 60 days the last 20 closes average 50.5 (41..60),
    // the last 50 average 35.5 (11..60): selected.
    Bars(m_set, 60, [](int i) { return 1.0 + i; });
    // FAL falls by 1 a day from 100: 50.5 against 65.5: not selected.
    Bars(Set("FAL"), 60, [](int i) { return 100.0 - i; });
    // NEW rises but has only 49 closes: no 50-day mean, not selected.
    Bars(Set("NEW"), 49, [](int i) { return 1.0 + i; });
    // DIP: 40 days at 10, then 20 at 9: the 20-day mean 9 is below the 50-day
    // mean (30 x 10 + 20 x 9) / 50 = 9.6: not selected; TOP the same upside down.
    Bars(Set("DIP"), 60, [](int i) { return i < 40 ? 10.0 : 9.0; });
    Bars(Set("TOP"), 60, [](int i) { return i < 40 ? 9.0 : 10.0; });
    m_store->Save();
    Reopen();

    DovraField scan(WSAdvisorSample::ScanNode);
    scan.r_Attr().DeclareItem(WSKey::EAscan);
    scan.r_Attr().DeclareItem(WSKey::DatasetFolder, DovraData(QStringLiteral("Prices\\Land1\\XYZ")));
    scan.r_Attr().DeclareItem(WSKey::EAdvisorScan, DovraData(WSAdvisorSample::ScanScriptPath()));
    m_view = std::make_unique<CWSAdvisorScanView>(nullptr);
    m_view->Doc().SetNode(scan);
    m_view->OnInitialUpdate();
    ASSERT_TRUE(AutoToEnd());
    EXPECT_EQ(m_view->FailedCount(), 0);
    EXPECT_EQ(m_view->ScannedCount(), 5);
    EXPECT_EQ(m_view->ListedCodes(), (QStringList{QStringLiteral("ABC"), QStringLiteral("TOP")}));

    // Each row shows what the script found for its stock: the last close, the
    // days in a row the 20-day mean was above the 50-day one (both rise from the
    // 50th close on: days 50..60, 11 days) and the two means.
    const struct {
        const char* price;
        const char* cta;
        const char* comments;
    } rows[] = {
        {"60.00", "up 11 days", "mean close of 20 days 50.50, of 50 days 35.50"},
        // TOP: 9 then 10 from day 41; on day 50 the means are 9.5 and 9.2, on day
        // 60 10 and (30 x 9 + 20 x 10) / 50 = 9.4.
        {"10.00", "up 11 days", "mean close of 20 days 10.00, of 50 days 9.40"},
    };
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(ScanListCell(*m_view, r, QStringLiteral("\nPrice")), QString::fromLatin1(rows[r].price)) << r;
        EXPECT_EQ(ScanListCell(*m_view, r, QStringLiteral("\nCTA")), QString::fromLatin1(rows[r].cta)) << r;
        EXPECT_EQ(ScanListCell(*m_view, r, QStringLiteral("Comments")), QString::fromLatin1(rows[r].comments)) << r;
    }
}

} // namespace
