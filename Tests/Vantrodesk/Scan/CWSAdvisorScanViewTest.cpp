// The scan window with the real script bridge on three data sets: the status
// panes and result rows, a selection that does not carry over to later stocks,
// chart columns recorded once before "Comments", View Scan Chart reusing its node,
// the look-back and reference-date rules, Pause and Rewind (also while a step
// runs), a failing script under Run Auto reported once, the summaries a script
// sets shown for its own stock only, and the view's property list with its brush
// edits through the real property window.
#include "CWSAdvisorScanView.h"
#include "ScanListCells.h"

#include "../ZQStore/ZQStoreTestSupport.h"

#include "CQelpropertiesWnd.h"
#include "ChartKinds.h"
#include "DovrauiRecords.h"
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
#include <QTest>
#include <QUuid>
#include <atomic>
#include <cstring>
#include <vector>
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
    EXPECT_EQ(Pane("ScanCountPane"), QStringLiteral("Scan 3 done"));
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
    // A step given while one runs is kept for its end; a Rewind given after it drops
    // it and waits for the step's end.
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

// Run Auto reads the next data sets ahead while a script runs: a Pause in the
// middle stops after the step in progress, the results keep the data sets' order,
// and a data set that cannot be read is reported by its own step and passed over.
TEST_F(ScanView, APauseUnderRunAutoStopsAfterTheStepInProgressAndResultsKeepTheirOrder)
{
    Script("import time, QzRoot, QzScanner\n"
           "h = QzRoot.CScannerOpen('this')\n"
           "QzScanner.Prerequisites(h, 'OHLCv')\n"
           "time.sleep(0.05)\n"
           "QzScanner.ES_Selected(h, 1)\n");
    CWSAdvisorScanView& v = Open();
    v.OnRunAuto();
    bool paused = false;
    ASSERT_TRUE(Until([&] {
        if (!paused && v.ScannedCount() == 2) {
            v.OnBtnEAdvisorPause();
            paused = true;
        }
        return paused && !v.IsStepping();
    }));
    EXPECT_FALSE(v.IsAutoRunning());
    EXPECT_EQ(v.ScannedCount(), 2);
    EXPECT_EQ(v.ListedCodes(), (QStringList{"ABC", "DEF"}));
    EXPECT_EQ(v.ScanPosition(), 0);   // the next step starts at the first data set again
    // GHI's page file goes bad: its step reports it once and the walk goes on.
    WriteFile(m_folder + QStringLiteral("/Land1.Vdeskcountry/XYZ.Vdeskmarket/GHI.VdeskOHLCvs"), "not a page file");
    QelpeventCapture reports;
    ASSERT_TRUE(AutoToEnd());
    EXPECT_EQ(v.ScannedCount(), 4);
    EXPECT_EQ(v.ListedCodes(), (QStringList{"ABC", "DEF", "ABC", "DEF"}));
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_TRUE(reports.Events().front().GetMessage().contains(QStringLiteral("Prices\\Land1\\XYZ\\GHI")))
        << reports.Events().front().GetMessage().toStdString();
}

// Commands given while the first step's script runs, as a ribbon whose state has not
// caught up with the step delivers them: each is carried out once the step has ended,
// in the order given. The script selects every stock, so the rows are the steps taken.
struct DuringAStepCase {
    const char* name;
    int start;                // Step or Run Auto
    std::vector<int> given;   // then these, while its first step runs
    QStringList listed;
};

void PrintTo(const DuringAStepCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScanViewDuringAStep : public ScanView, public ::testing::WithParamInterface<DuringAStepCase>
{
};

TEST_P(ScanViewDuringAStep, EveryCommandIsCarriedOutAfterTheStepInItsOrder)
{
    const DuringAStepCase& c = GetParam();
    Script("import QzRoot, QzScanner\n"
           "h = QzRoot.CScannerOpen('this')\n"
           "QzScanner.Prerequisites(h, 'OHLCv')\n"
           "QzScanner.ES_Selected(h, 1)\n");
    CWSAdvisorScanView& v = Open();
    QelpeventCapture reports;
    ASSERT_TRUE(v.OnCommand(c.start));
    ASSERT_TRUE(v.IsStepping());
    for (int id : c.given)
        ASSERT_TRUE(v.OnCommand(id)) << id;
    ASSERT_TRUE(Until([&] { return !v.IsStepping() && !v.IsAutoRunning(); }));
    EXPECT_EQ(v.ListedCodes(), c.listed);
    EXPECT_EQ(v.ScannedCount(), int(c.listed.size()));
    EXPECT_EQ(reports.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Given, ScanViewDuringAStep,
    ::testing::Values(
        DuringAStepCase{"AStepIsTakenAfterTheStep", ScanCmd::Step, {ScanCmd::Step}, {"ABC", "DEF"}},
        DuringAStepCase{"TwoStepsAreTakenOneAfterTheOther", ScanCmd::Step, {ScanCmd::Step, ScanCmd::Step},
                        {"ABC", "DEF", "GHI"}},
        // Pause sets the walk back to its start; what follows it starts there.
        DuringAStepCase{"PauseThenStepStepsFromTheStart", ScanCmd::Step, {ScanCmd::Pause, ScanCmd::Step}, {"ABC", "ABC"}},
        DuringAStepCase{"PauseThenRunAutoScansTheFolderFromTheStart", ScanCmd::RunAuto,
                        {ScanCmd::Pause, ScanCmd::RunAuto}, {"ABC", "ABC", "DEF", "GHI"}}),
    [](const auto& info) { return std::string(info.param.name); });

// On a loaded machine a step may wait for the reader thread to read its data set's
// page file: the status line says so before the wait.
TEST_F(ScanView, AStepWaitingForItsBarsSaysSo)
{
    Script(kSelectFirstOnce);
    std::atomic<bool> release{false};
    const auto open = [&] {
        release = true;
        release.notify_all();
    };
    CWSAdvisorScanDoc::SetReadHook([&] { release.wait(false); });
    CWSAdvisorScanView& v = Open();
    QString shown;
    const std::function<void(const QString&)> sign = v.Doc().onReadWait;
    v.Doc().onReadWait = [&](const QString& dataset) {
        if (sign)
            sign(dataset);
        shown = Pane("ScanStatusPane");
        open();
    };
    v.OnBtnEAdvisorStep();
    open();   // the reader is never held past the step
    const bool ended = Until([&] { return !v.IsStepping(); });
    CWSAdvisorScanDoc::SetReadHook({});
    ASSERT_TRUE(ended);
    EXPECT_EQ(shown, QStringLiteral("Reading Prices\\Land1\\XYZ\\ABC"));
    EXPECT_EQ(v.ListedCodes(), QStringList{QStringLiteral("ABC")});
}

// A walk that cannot be set up (its folder is gone from the store) leaves Step offered:
// Step says why, and once the folder is back it sets the walk up and scans.
TEST_F(ScanView, AStepWithoutAWalkSaysWhyAndScansOnceTheFolderIsBack)
{
    Script(kSelectFirstOnce);
    CWSAdvisorScanView& v = Open();
    ASSERT_TRUE(m_store->Rename(m_market, QStringLiteral("XYZ2"), nullptr));
    v.OnBtnEAdvisorRewind();
    ASSERT_EQ(v.ScanPosition(), -1);
    bool enabled = false, checked = false;
    ASSERT_TRUE(v.OnUpdateCommand(ScanCmd::Step, enabled, checked));
    EXPECT_TRUE(enabled);
    {
        QelpeventCapture reports;
        ASSERT_TRUE(v.OnCommand(ScanCmd::Step));
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Events()[0].GetMessage(),
                  QStringLiteral("Prices\\Land1\\XYZ\nRequested scan dataset does not exist in Datastore[Prices\\Land1\\XYZ]"));
        EXPECT_EQ(Pane("ScanStatusPane"), QStringLiteral("The scan's folder [Prices\\Land1\\XYZ] cannot be scanned"));
        EXPECT_EQ(v.ScannedCount(), 0);
    }
    ASSERT_TRUE(m_store->Rename(m_market, QStringLiteral("XYZ"), nullptr));
    QelpeventCapture reports;
    ASSERT_TRUE(v.OnCommand(ScanCmd::Step));
    ASSERT_TRUE(Until([&] { return !v.IsStepping(); }));
    EXPECT_EQ(reports.Count(), 0u);
    EXPECT_EQ(v.ScannedCount(), 1);
    EXPECT_EQ(v.ListedCodes(), QStringList{QStringLiteral("ABC")});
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
    EXPECT_EQ(Pane("ScanCountPane"), QStringLiteral("Scan 3 (3 failed) done"));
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

TEST_F(ScanView, SummariesAndCommentsBelongToTheStockTheScriptSetThemFor)
{
    Script("import QzRoot, QzScanner, QzChart, QzSeries\n"
           "h = QzRoot.CScannerOpen('this')\n"
           "QzScanner.Prerequisites(h, 'OHLCv')\n"
           "price = QzChart.DSeriesOpen(QzScanner.ChartOpen(h, 'OHLCv'), 'OHLC')\n"
           "code = QzScanner.StockCode(h)\n"
           "if code == 'ABC':\n"
           "    QzSeries.Setenvar_s(price, 'Summary', 'abc only')\n"
           "    QzScanner.Setenvar_s(h, 'Comments', 'first')\n"
           "QzScanner.ES_Selected(h, 1)\n");
    CWSAdvisorScanView& v = Open();
    ASSERT_TRUE(AutoToEnd());
    ASSERT_EQ(v.ListedCodes(), (QStringList{"ABC", "DEF", "GHI"}));
    EXPECT_EQ(ScanListCell(v, 0, QStringLiteral("\nPrice")), QStringLiteral("abc only"));
    EXPECT_EQ(ScanListCell(v, 0, QStringLiteral("Comments")), QStringLiteral("first"));
    // The later stocks' script set nothing: their cells stay empty.
    for (int row : {1, 2}) {
        EXPECT_EQ(ScanListCell(v, row, QStringLiteral("\nPrice")), QString()) << row;
        EXPECT_EQ(ScanListCell(v, row, QStringLiteral("Comments")), QString()) << row;
    }
}

// Little-endian 32-bit words, as a stored brush record lays them out.
QByteArray Words(std::initializer_list<quint32> values)
{
    QByteArray out;
    for (quint32 v : values) {
        char b[4];
        std::memcpy(b, &v, 4);
        out.append(b, 4);
    }
    return out;
}

// The application's property window for one test.
class PropsWindow
{
public:
    PropsWindow() : m_previous(CQelpropertiesWnd::GetDefaultWnd()) { CQelpropertiesWnd::SetDefaultWnd(&wnd); }
    ~PropsWindow() { CQelpropertiesWnd::SetDefaultWnd(m_previous); }
    QString Value(const char* title) const
    {
        const CMFCPropertyGridProperty* row = wnd.FindRow(QString::fromLatin1(title));
        return row ? row->GetValueText() : QStringLiteral("<no row>");
    }
    CQelpropertiesWnd wnd;

private:
    CQelpropertiesWnd* m_previous;
};

DovraField ViewState(const DovraField& scan)
{
    return scan.r_Attr().SelectItem(QStringLiteral("CVantroOHLCvView"));
}

TEST_F(ScanView, AClickShowsTheScanAndItsBrushesInThePropertyWindow)
{
    Script(kSelectFirstOnce);
    m_scan.r_Attr().DeclareItem(QStringLiteral("Description"), DovraData(QStringLiteral("Rising stocks")));
    CWSAdvisorScanView& v = Open();
    PropsWindow props;
    ASSERT_TRUE(props.wnd.GetTopRows().isEmpty());
    QTest::mouseClick(v.ResultList()->viewport(), Qt::LeftButton);
    ASSERT_TRUE(props.wnd.IsPropList(v.PropertiesGuid()));
    EXPECT_EQ(props.wnd.GetComboTag(), QStringLiteral("Python Scanner"));
    QStringList tops;
    for (const CMFCPropertyGridProperty* row : props.wnd.GetTopRows())
        tops << row->GetName();
    EXPECT_EQ(tops, (QStringList{"Python Scan", "Cosmetics - Background", "Cosmetics - Shades"}));

    // The scan node's texts, read-only; a text the node lacks has no row.
    const struct {
        const char* title;
        const char* value;
    } texts[] = {
        {"Name", "My scan"},
        {"Description", "Rising stocks"},
        {"Dataset Path", "Prices\\Land1\\XYZ"},
        {"Scanner Path", "Experts\\scan.pys"},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(props.Value(t.title), QString::fromLatin1(t.value)) << t.title;
        const CMFCPropertyGridProperty* row = props.wnd.FindRow(QString::fromLatin1(t.title));
        EXPECT_TRUE(row && !row->IsEditable()) << t.title;
    }
    EXPECT_EQ(props.wnd.FindRow(QStringLiteral("Python Script")), nullptr);

    // The brushes with their defaults (COLORREF 0x00BBGGRR shown as #RRGGBB),
    // stored in the scan node's view state.
    const struct {
        const char* caption;
        const char* key;
        quint32 colour;
        const char* shown;
    } shades[] = {
        {"Bullish Shades Brush", "BrushBullish", 0x00FF00, "Solid, #00FF00, alpha 20"},
        {"Over Bought Brush", "BrushOBought", 0x0000FF, "Solid, #FF0000, alpha 20"},
        {"Sell Brush", "BrushSell", 0x0000FF, "Solid, #FF0000, alpha 20"},
        {"Bearish Shades Brush", "BrushBearish", 0x3399FF, "Solid, #FF9933, alpha 20"},
        {"Over Sold Brush", "BrushOSold", 0xCC0099, "Solid, #9900CC, alpha 20"},
        {"Buy Brush", "BrushBuy", 0x00C000, "Solid, #00C000, alpha 20"},
    };
    const CMFCPropertyGridProperty* shadesRow = props.wnd.FindRow(QStringLiteral("Cosmetics - Shades"));
    ASSERT_NE(shadesRow, nullptr);
    ASSERT_EQ(shadesRow->GetSubItemsCount(), 6);
    const DovraField brushes = ViewState(m_scan).r_Attr().SelectItem(QStringLiteral("Brushes"));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(shadesRow->GetSubItem(i)->GetName(), QString::fromLatin1(shades[i].caption));
        EXPECT_EQ(shadesRow->GetSubItem(i)->GetValueText(), QString::fromLatin1(shades[i].shown)) << shades[i].key;
        // style solid, colour, hatch 3, alpha 20, filled, reserved
        EXPECT_EQ(brushes.SelectItem(QString::fromLatin1(shades[i].key)).r_data().c_blob(),
                  Words({0, shades[i].colour, 3, 20, 1, 0}))
            << shades[i].key;
    }
    const CMFCPropertyGridProperty* background = props.wnd.FindRow(QStringLiteral("Cosmetics - Background"));
    ASSERT_NE(background, nullptr);
    ASSERT_EQ(background->GetSubItemsCount(), 2);
    EXPECT_EQ(background->GetSubItem(0)->GetName(), QStringLiteral("Inner BackGround Brush"));
    EXPECT_EQ(background->GetSubItem(1)->GetName(), QStringLiteral("Outer BackGround Brush"));
    const DovraField form = ViewState(m_scan).r_Attr().SelectItem(QStringLiteral("Globals")).SelectItem(QStringLiteral("GraphForm"));
    for (const char* key : {"IBGBrush", "OBGBrush"})
        EXPECT_EQ(form.SelectItem(QString::fromLatin1(key)).r_data().c_blob(), QByteArray(24, '\0')) << key;

    // A script set on the view shows its file at once in the list shown.
    v.OnAppSetScanPythonScript(QStringLiteral("Experts\\scan.pys"));
    EXPECT_EQ(props.Value("Python Script"), m_scripts.filePath(QStringLiteral("scan.pys")));
    EXPECT_TRUE(props.wnd.IsPropList(v.PropertiesGuid()));

    // A second click keeps the list as it is shown; the view's end empties the window.
    const CMFCPropertyGridProperty* name = props.wnd.FindRow(QStringLiteral("Name"));
    QTest::mouseClick(v.ResultList()->viewport(), Qt::LeftButton);
    EXPECT_EQ(props.wnd.FindRow(QStringLiteral("Name")), name);
    m_view.reset();
    EXPECT_TRUE(props.wnd.GetTopRows().isEmpty());
}

// A background brush is stored all zero, alpha 0, which draws as 40: its summary
// and its "Alpha" row, as the grid shows them, give the one alpha it is drawn
// with, and an edit of the row changes the stored brush and both alike.
TEST_F(ScanView, BrushAlphaShowsTheSameInTheSummaryAndTheAlphaRow)
{
    Script(kSelectFirstOnce);
    CWSAdvisorScanView& v = Open();
    PropsWindow props;
    ASSERT_TRUE(v.OnCommand(ScanCmd::ScanProperties));
    const struct {
        const char* caption;
        const char* key;
        int shown;
    } brushes[] = {
        {"Inner BackGround Brush", "IBGBrush", 40},
        {"Buy Brush", "BrushBuy", 20},
    };
    for (const auto& b : brushes) {
        SCOPED_TRACE(b.caption);
        CMFCPropertyGridProperty* row = props.wnd.FindRow(QString::fromLatin1(b.caption));
        ASSERT_NE(row, nullptr);
        CMFCPropertyGridProperty* alpha = row->FindSubItem(QStringLiteral("Alpha"));
        ASSERT_NE(alpha, nullptr);
        EXPECT_TRUE(row->GetGridItem()->text(1).contains(QStringLiteral(", alpha %1").arg(b.shown)))
            << row->GetGridItem()->text(1).toStdString();
        EXPECT_EQ(alpha->GetGridItem()->text(1), QString::number(b.shown));

        ASSERT_TRUE(alpha->SetValue(90));
        LOGBRUSHcrx stored;
        ASSERT_TRUE(DovrauiRecord_FromData(v.BrushItem(QString::fromLatin1(b.key)).r_data(), stored));
        EXPECT_EQ(stored.alpha, 90);
        EXPECT_TRUE(row->GetGridItem()->text(1).contains(QStringLiteral(", alpha 90")))
            << row->GetGridItem()->text(1).toStdString();
        EXPECT_EQ(alpha->GetGridItem()->text(1), QStringLiteral("90"));
    }
}

TEST_F(ScanView, BrushEditsReachTheScanNodeTheChartsAndTheNextOpening)
{
    Script(kSelectFirstOnce);
    CWSAdvisorScanView& v = Open();
    PropsWindow props;
    // The properties command (no ribbon button; the view's own number).
    ASSERT_TRUE(v.OnCommand(ScanCmd::ScanProperties));
    ASSERT_TRUE(props.wnd.IsPropList(v.PropertiesGuid()));
    CMFCPropertyGridProperty* inner = props.wnd.FindRow(QStringLiteral("Inner BackGround Brush"));
    CMFCPropertyGridProperty* outer = props.wnd.FindRow(QStringLiteral("Outer BackGround Brush"));
    CMFCPropertyGridProperty* buy = props.wnd.FindRow(QStringLiteral("Buy Brush"));
    ASSERT_TRUE(inner && outer && buy);
    const QColor listBase = v.ResultList()->viewport()->palette().color(QPalette::Base);
    ASSERT_TRUE(inner->FindSubItem(QStringLiteral("Colour"))->SetValueText(QStringLiteral("#102030")));
    ASSERT_TRUE(inner->FindSubItem(QStringLiteral("Enabled"))->SetValue(true));
    ASSERT_TRUE(outer->FindSubItem(QStringLiteral("Colour"))->SetValueText(QStringLiteral("#405060")));
    ASSERT_TRUE(outer->FindSubItem(QStringLiteral("Alpha"))->SetValue(255));
    ASSERT_TRUE(outer->FindSubItem(QStringLiteral("Enabled"))->SetValue(true));
    ASSERT_TRUE(buy->FindSubItem(QStringLiteral("Colour"))->SetValueText(QStringLiteral("#0A0B0C")));

    // The rows wrote the scan node's items.
    const DovraField form = ViewState(m_scan).r_Attr().SelectItem(QStringLiteral("Globals")).SelectItem(QStringLiteral("GraphForm"));
    const QByteArray innerBrush = Words({0, 0x302010, 0, 0, 1, 0});
    EXPECT_EQ(form.SelectItem(QStringLiteral("IBGBrush")).r_data().c_blob(), innerBrush);
    EXPECT_EQ(form.SelectItem(QStringLiteral("OBGBrush")).r_data().c_blob(), Words({0, 0x605040, 0, 255, 1, 0}));
    const DovraField brushes = ViewState(m_scan).r_Attr().SelectItem(QStringLiteral("Brushes"));
    EXPECT_EQ(brushes.SelectItem(QStringLiteral("BrushBuy")).r_data().c_blob(), Words({0, 0x0C0B0A, 3, 20, 1, 0}));

    // The edits travel to the view through the window's sink: painted once delivered.
    EXPECT_EQ(v.ResultList()->viewport()->palette().color(QPalette::Base), listBase);
    const QColor innerShown(0x10, 0x20, 0x30, 40);   // alpha 0 draws as 40
    ASSERT_TRUE(Until([&] { return v.ResultList()->viewport()->palette().color(QPalette::Base) == innerShown; }, 5000));
    const QLabel* heading = v.findChild<QLabel*>(QStringLiteral("ScanHeading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->autoFillBackground());
    EXPECT_EQ(heading->palette().color(QPalette::Window), QColor(0x40, 0x50, 0x60));

    // An edit of another list is not this view's.
    DovraField foreign(QStringLiteral("IBGBrush"), DovrauiRecord_ToData(LOGBRUSHcrx{}));
    WPARAM w = 0;
    LPARAM l = 0;
    Qelprops_GUIDToParams(QUuid::createUuid(), w, l);
    EXPECT_EQ(v.On_VantroProperties(&foreign, w, l), 0);

    // The stack's charts paint their panes with the same background items.
    ASSERT_TRUE(StepAndWait());
    ChartCtrl* chart = v.Stack().GetHeadChartCtrl();
    ASSERT_TRUE(chart && chart->GetGraphForm());
    EXPECT_EQ(chart->GetGraphForm()->r_GridPropsGlobal().SelectItem(QStringLiteral("GraphForm")).SelectItem(QStringLiteral("IBGBrush")).r_data().c_blob(),
              innerBrush);

    // Opened again on the same node, the view keeps what the user chose.
    m_view.reset();
    CWSAdvisorScanView& again = Open();
    EXPECT_EQ(brushes.SelectItem(QStringLiteral("BrushBuy")).r_data().c_blob(), Words({0, 0x0C0B0A, 3, 20, 1, 0}));
    EXPECT_EQ(again.BrushItem(QStringLiteral("BrushBuy")).r_data().c_blob(), Words({0, 0x0C0B0A, 3, 20, 1, 0}));
    EXPECT_EQ(form.SelectItem(QStringLiteral("IBGBrush")).r_data().c_blob(), innerBrush);
    EXPECT_EQ(again.ResultList()->viewport()->palette().color(QPalette::Base), innerShown);
}

} // namespace
