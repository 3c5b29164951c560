// The scan window with the real script bridge on three data sets: the status
// panes and result rows, a selection that does not carry over to later stocks,
// chart columns recorded once before "Comments", View Scan Chart reusing its node,
// the look-back and reference-date rules, Pause and Rewind (also while a step
// runs), and a failing script under Run Auto reported once.
#include "CWSAdvisorScanView.h"

#include "../ZQStore/ZQStoreTestSupport.h"

#include "ChartKinds.h"
#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphForm.h"
#include "Qelpevent.h"
#include "Vantroscript.h"
#include "WSScriptMaps.h"

#include "DovrauiPrompt.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QPushButton>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace ZQTest;

namespace {

// One map "Experts" over a temporary folder; every ".pys" written there is mapped.
struct Maps : WSAdvisorMaps {
    QString dir;
    std::optional<WSMappedScript> FindScript(const QString& path, QString& why) const override
    {
        if (!path.startsWith(QStringLiteral("Experts\\"))) {
            why.clear();
            return std::nullopt;
        }
        return WSMappedScript{dir + QLatin1Char('/') + path.mid(8), dir};
    }
    QStringList MappedDirs() const override { return {dir}; }
};

class ScanView : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ChartViews_RegisterKinds();
        AddBars(m_set, 10.0);
        for (const char* name : {"DEF", "GHI"}) {
            DovraField set = m_store->NewOHLCvs(m_market);
            ASSERT_TRUE(m_store->Rename(set, QString::fromLatin1(name), nullptr));
            AddBars(set, 20.0);
        }
        m_store->Save();
        Reopen();
        m_maps.dir = m_scripts.path();
        WS_SetAdvisorMaps(&m_maps);
        m_scan.r_Attr().DeclareItem(QStringLiteral("$EAscan"));
        m_scan.r_Attr().DeclareItem(QStringLiteral("DatasetFolder"), DovraData(QStringLiteral("Prices\\Land1\\XYZ")));
    }
    void TearDown() override
    {
        m_view.reset();
        WS_SetAdvisorMaps(nullptr);
    }
    void AddBars(const DovraField& set, double close)
    {
        for (int d = 1; d <= 5; ++d)
            AddBar(set, 2020, 2, 2 + d, close + d);
        m_store->PageFlags(set, VantroMgr::PageModified, 0);
    }
    // A mapped scan script; the scan node names it.
    void Script(const QByteArray& text)
    {
        WriteFile(m_scripts.filePath(QStringLiteral("scan.pys")), text);
        m_scan.r_Attr().DeclareItem(QStringLiteral("EAdvisorScan"), DovraData(QStringLiteral("Experts\\scan.pys")), 1);
    }
    CWSAdvisorScanView& Open()
    {
        m_view = std::make_unique<CWSAdvisorScanView>(nullptr);
        m_view->Doc().SetNode(m_scan);
        m_view->OnInitialUpdate();
        m_view->openScanChart = [this](VantroMgr*, Qelpos pos) { m_opened << pos; };
        return *m_view;
    }
    // Serves the event loop (the bridge's chart calls and run ends) until `done`.
    static bool Until(const std::function<bool()>& done, int ms = 20000)
    {
        QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
    bool StepAndWait()
    {
        m_view->OnBtnEAdvisorStep();
        return Until([&] { return !m_view->IsStepping(); });
    }
    bool AutoToEnd()
    {
        m_view->OnRunAuto();
        return Until([&] { return !m_view->IsStepping() && !m_view->IsAutoRunning(); });
    }
    QString Pane(const char* name) const { return m_view->StatusBar()->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    QStringList Headers() const
    {
        QStringList h;
        for (int c = 0; c < m_view->ResultList()->columnCount(); ++c)
            h << m_view->ResultList()->horizontalHeaderItem(c)->text();
        return h;
    }

    QTemporaryDir m_scripts;
    Maps m_maps;
    DovraField m_scan{QStringLiteral("My scan")};
    std::unique_ptr<CWSAdvisorScanView> m_view;
    QList<Qelpos> m_opened;
};

const QByteArray kSelectFirstOnce =
    "import QzRoot, QzScanner\n"
    "h = QzRoot.CScannerOpen('this')\n"
    "QzScanner.Prerequisites(h, 'OHLCv')\n"
    "if QzScanner.StockCode(h) == 'ABC':\n"
    "    QzScanner.ES_Selected(h, 1)\n";

TEST_F(ScanView, RunAutoScansEveryDataSetAndListsOnlyTheSelectedStock)
{
    Script(kSelectFirstOnce);
    CWSAdvisorScanView& v = Open();
    EXPECT_EQ(v.ScanPosition(), 0);
    EXPECT_EQ(Pane("ScanCountPane"), QStringLiteral("Scan 0"));
    EXPECT_FALSE(v.StatusBar()->findChild<QLabel*>(QStringLiteral("ScanSelPane"))->isEnabled());
    ASSERT_TRUE(AutoToEnd());
    EXPECT_EQ(v.ScanPosition(), -1);
    EXPECT_EQ(Pane("ScanCountPane"), QStringLiteral("Scan 3"));
    EXPECT_EQ(Pane("ScanSelPane"), QStringLiteral("Sel 1"));
    // The selection is reset before each run: DEF and GHI are not listed.
    EXPECT_EQ(v.ListedCodes(), QStringList{QStringLiteral("ABC")});
    // The chart the script asked for at every step is recorded once, its columns
    // before "Comments", which stays last.
    const QStringList headers = Headers();
    ASSERT_GE(headers.size(), 3);
    EXPECT_EQ(headers.first(), QStringLiteral("StockCode"));
    EXPECT_EQ(headers.last(), QStringLiteral("Comments"));
    EXPECT_EQ(headers.count(QStringLiteral("OHLCv\nChart")), 1) << headers.join(QLatin1Char('|')).toStdString();
    int charts = 0;
    for (ChartCtrl* c = v.Stack().GetHeadChartCtrl(); c; c = c->GetNextChart())
        ++charts;
    EXPECT_EQ(charts, 1);
    // Windowless, with the price series a script reads.
    ChartCtrl* chart = v.Stack().GetHeadChartCtrl();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetChartWindow(), nullptr);
    ASSERT_NE(chart->GetGraphForm(), nullptr);
    EXPECT_NE(chart->GetGraphForm()->SelectDSeries(QStringLiteral("Price")), nullptr);
    EXPECT_EQ(headers.count(QStringLiteral("\nPrice")), 1) << headers.join(QLatin1Char('|')).toStdString();
    // What the walk loaded went again.
    EXPECT_EQ(m_market.SelectItem(QStringLiteral("DEF")).GetCount(), 0);
}

TEST_F(ScanView, ViewScanChartWritesOneNodeAndReusesIt)
{
    Script(kSelectFirstOnce);
    CWSAdvisorScanView& v = Open();
    ASSERT_TRUE(AutoToEnd());
    v.SelectRow(0);
    v.OnStockChartView();
    v.OnStockChartView();
    ASSERT_EQ(m_scan.GetCount(), 1);
    const DovraField chart = m_scan.Child(0);
    EXPECT_EQ(chart.GetName(), QStringLiteral("[My scan]ABC"));
    EXPECT_EQ(chart.r_Attr().SelectItem(QStringLiteral("DataSetPath")).r_data().c_wstr(), QStringLiteral("Prices\\Land1\\XYZ\\ABC"));
    EXPECT_TRUE(chart.r_Attr().Exists(QStringLiteral("$Charts")));
    // The price chart the script asked for comes with the node, settings and all,
    // so the chart view opens with it.
    EXPECT_TRUE(chart.Exists(QStringLiteral("OHLCv"))) << chart.GetCount();
    EXPECT_EQ(m_opened, (QList<Qelpos>{chart.GetQelpos(), chart.GetQelpos()}));
    // Rewind clears the results, the counters and the generated charts.
    v.OnBtnEAdvisorRewind();
    EXPECT_EQ(m_scan.GetCount(), 0);
    EXPECT_TRUE(v.ListedCodes().isEmpty());
    EXPECT_EQ(v.ScanPosition(), 0);
    EXPECT_EQ(Pane("ScanCountPane"), QStringLiteral("Scan 0"));
}

TEST_F(ScanView, LookBackAndReferenceDateRules)
{
    Script(kSelectFirstOnce);
    CWSAdvisorScanView& v = Open();
    struct Row { const char* text; bool taken; int value; };
    for (const Row& row : {Row{"0", false, 6}, Row{"100", false, 6}, Row{"abc", false, 6}, Row{"0x10", true, 16},
                           Row{"99", true, 99}, Row{"010", true, 8}}) {
        EXPECT_EQ(v.SetLookBack(QString::fromLatin1(row.text)), row.taken) << row.text;
        if (row.taken) {
            EXPECT_EQ(v.LookBack(), row.value) << row.text;
        }
    }
    EXPECT_EQ(v.Stack().r_LBPeriods(), 8);
    const double today = double(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    v.SetScanDATE(today + 10);
    EXPECT_EQ(v.CommandText(ScanCmd::RefDate), QStringLiteral("Today"));
    v.SetScanDATE(today + 0.5);
    EXPECT_EQ(v.ScanDATE(), 0.0);
    v.SetScanDATE(43831.0);   // 2020-01-01
    EXPECT_EQ(v.CommandText(ScanCmd::RefDate), QStringLiteral("2020-01-01"));

    // The reference-date command through its dialog: "Today" opens on today's date.
    v.SetScanDATE(0.0);
    VantroScriptedPrompt prompt;
    VantroPrompt* previous = Vantro_SetPrompt(&prompt);
    QDate shown;
    prompt.AnswerDialog([&](QDialog& dlg) {
        auto* picker = dlg.findChild<QDateEdit*>(QStringLiteral("1010"));
        ASSERT_NE(picker, nullptr);
        shown = picker->date();
        picker->setDate(QDate(2021, 3, 4));
        dlg.findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    EXPECT_TRUE(v.OnCommand(ScanCmd::RefDate));
    Vantro_SetPrompt(previous);
    EXPECT_EQ(shown, QDate::currentDate());
    EXPECT_EQ(v.CommandText(ScanCmd::RefDate), QStringLiteral("2021-03-04"));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
}

TEST_F(ScanView, PauseStartsAgainAndARewindDuringAStepWaitsForItsEnd)
{
    Script("import time, QzRoot, QzScanner\n"
           "h = QzRoot.CScannerOpen('this')\n"
           "QzScanner.Prerequisites(h, 'OHLCv')\n"
           "time.sleep(0.2)\n"
           "QzScanner.ES_Selected(h, 1)\n");
    CWSAdvisorScanView& v = Open();
    ASSERT_TRUE(StepAndWait());
    ASSERT_TRUE(StepAndWait());
    EXPECT_EQ(v.ListedCodes(), (QStringList{"ABC", "DEF"}));
    // Pause: the next step starts again at the first data set; results stay.
    v.OnBtnEAdvisorPause();
    ASSERT_TRUE(StepAndWait());
    EXPECT_EQ(v.ListedCodes(), (QStringList{"ABC", "DEF", "ABC"}));
    // A step while one runs is refused; a Rewind waits for the step's end.
    v.OnBtnEAdvisorStep();
    ASSERT_TRUE(v.IsStepping());
    const int scanned = v.ScannedCount();
    v.OnBtnEAdvisorStep();
    EXPECT_EQ(v.ScannedCount(), scanned);
    v.OnBtnEAdvisorRewind();
    EXPECT_TRUE(v.IsStepping());
    EXPECT_FALSE(v.ListedCodes().isEmpty());
    ASSERT_TRUE(Until([&] { return !v.IsStepping(); }));
    EXPECT_TRUE(v.ListedCodes().isEmpty());
    EXPECT_EQ(v.ScannedCount(), 0);
    EXPECT_EQ(v.ScanPosition(), 0);
}

TEST_F(ScanView, AFailingScriptUnderRunAutoIsReportedOnceAndCounted)
{
    Script("raise ValueError('boom')\n");
    CWSAdvisorScanView& v = Open();
    QelpeventCapture reports;
    ASSERT_TRUE(AutoToEnd());
    EXPECT_EQ(v.ScannedCount(), 3);
    EXPECT_EQ(v.FailedCount(), 3);
    EXPECT_EQ(reports.Count(), 1u);
    EXPECT_TRUE(v.ListedCodes().isEmpty());
    EXPECT_EQ(Pane("ScanCountPane"), QStringLiteral("Scan 3 (3 failed)"));
}

TEST_F(ScanView, OpeningRunsNothingAndAnUnmappedScriptIsRefused)
{
    const QString marker = m_scripts.filePath(QStringLiteral("ran"));
    Script("open(r'" + marker.toUtf8() + "', 'w').write('x')\n");
    WriteFile(m_dir.filePath(QStringLiteral("stray.pys")), "open(r'" + marker.toUtf8() + "', 'w').write('x')\n");
    // The stored file is outside the map: never trusted.
    m_scan.r_Attr().DeclareItem(QStringLiteral("EAdvisorFile"), DovraData(m_dir.filePath(QStringLiteral("stray.pys"))), 1);
    CWSAdvisorScanView& v = Open();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(marker));
    // Not mapped (wrong extension): the step reports and runs nothing.
    WriteFile(m_scripts.filePath(QStringLiteral("scan.pya")), "open(r'" + marker.toUtf8() + "', 'w').write('x')\n");
    v.OnAppSetScanPythonScript(QStringLiteral("Experts\\scan.pya"));
    QelpeventCapture reports;
    ASSERT_TRUE(StepAndWait());
    EXPECT_FALSE(QFile::exists(marker));
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_TRUE(reports.Events().front().GetMessage().contains(QStringLiteral("is not a scan script")));
    // A mapped one runs on Step.
    v.Doc().AttachNewScanScript(QStringLiteral("Experts\\scan.pys"));
    v.OnBtnEAdvisorRewind();
    ASSERT_TRUE(StepAndWait());
    EXPECT_TRUE(QFile::exists(marker));
}

} // namespace
