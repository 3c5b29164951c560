// What a script prints, run as a user runs it (the Python Experts pane's Run LOCAL on a
// price chart; a scan's Step and Run Auto on the ribbon), is shown in the Output pane's
// Debug tab, where its failures go: each printed line as written, in order, before
// the failure's report when it fails, a line from every scan step. The sample chart
// script says so, and its lines are there after its run.
#include "CommandWalk.h"

#include "COutputWnd.h"
#include "WSOutput.h"
#include "CVantroOHLCvView.h"
#include "CWSAdvisorScanView.h"
#include "CWSExplorerView.h"
#include "ChartScriptRuns.h"
#include "VantroMgr.h"
#include "WSAdvisorSample.h"
#include "WSWorkspace.h"

#include "Controls/GraphCStack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QRegularExpression>

namespace ScriptPrintsTest {
using namespace CommandWalkTest;

enum class Road { RunLocal, ScanStep, ScanRunAuto };

struct PrintCase
{
    const char* name;
    Road road;
    const char* script;    // null: the sample's own script, as generated
    QStringList printed;   // the lines printed, in order ({code}: each scanned stock's code)
    const char* failure;   // the report's last message line when the run fails (null: it succeeds)
};

const char kScanPrints[] = "import QzRoot, QzScanner\nh = QzRoot.CScannerOpen('this')\n"
                           "print('scanned', QzScanner.StockCode(h))\nprint('  and done', end='')\n";

const PrintCase kCases[] = {
    {"ChartScriptPrintsThenFails", Road::RunLocal,
     "import sys\nprint('first line')\nprint('to stderr', 2, file=sys.stderr)\nprint('no line end', end='')\n"
     "raise RuntimeError('stop here')\n",
     {"first line", "to stderr 2", "no line end"}, "RuntimeError: stop here"},
    {"ScanStepsPrint", Road::ScanStep, kScanPrints, {"scanned {code}", "  and done"}, nullptr},
    {"ScanRunAutoPrints", Road::ScanRunAuto, kScanPrints, {"scanned {code}", "  and done"}, nullptr},
    {"TheSampleChartScript", Road::RunLocal, nullptr, {}, nullptr},
};

class ScriptPrints : public CommandWalk, public ::testing::WithParamInterface<PrintCase>
{
protected:
    QStringList DebugLines() const
    {
        QStringList lines;
        QListWidget* w = app->MainFrame()->OutputWnd()->List(int(WSOutputList::Debug));
        for (int i = 0; i < w->count(); ++i)
            lines << w->item(i)->text();
        return lines;
    }
};

TEST_P(ScriptPrints, TheDebugTabShowsEveryLineInOrder)
{
    const PrintCase& c = GetParam();
    const bool scan = c.road != Road::RunLocal;
    const QString name = scan ? WSAdvisorSample::ScanScript : WSAdvisorSample::ChartScript;
    QString file;
    CVantroOHLCvView* price = OpenSample([&](const QString& workspace) {
        file = QFileInfo(workspace).dir().filePath(WSAdvisorSample::Folder + u'/' + name);
        if (!c.script)
            return;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.script);
    });
    ASSERT_NE(price, nullptr);
    CWSAdvisorScanView* scanView = nullptr;
    if (scan) {
        scanView = OpenScanWindow(WSAdvisorSample::ScanNode);
        ASSERT_NE(scanView, nullptr);
    } else {
        Activate(price);
    }
    QStringList expected;
    if (scan) {
        const QStringList codes =
            CodesOfFolder(scanView->Doc().Node().r_Attr().SelectItem(WSKey::DatasetFolder).r_data().c_wstr());
        ASSERT_GE(codes.size(), 3);
        // Step: three steps; Run Auto: the whole folder.
        for (const QString& code : c.road == Road::ScanStep ? codes.mid(0, 3) : codes)
            for (const QString& line : c.printed)
                expected << QString(line).replace(QStringLiteral("{code}"), code);
    } else if (c.script) {
        expected = c.printed;
    }

    capture->Clear();
    switch (c.road) {
    case Road::RunLocal: {
        ASSERT_NO_FATAL_FAILURE(ChooseOnSampleScript(name, ExpertsCmd::RunLocal));
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return price->ScriptRuns()->Runs() > 0 && !price->ScriptRuns()->IsRunning(); }, 30000));
        break;
    }
    case Road::ScanStep:
        for (int step = 1; step <= 3; ++step) {
            ASSERT_TRUE(VantroTest::PumpUntil([&] { return RibbonOffers(ScanCmd::Step); }, 30000)) << step;
            ASSERT_TRUE(ClickRibbon(ScanCmd::Step));
            ASSERT_TRUE(VantroTest::PumpUntil([&] { return scanView->ScannedCount() == step && !scanView->IsStepping(); }, 30000));
        }
        break;
    case Road::ScanRunAuto:
        ASSERT_TRUE(ClickRibbon(ScanCmd::RunAuto));
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return !scanView->IsStepping() && !scanView->IsAutoRunning(); }, 60000));
        break;
    }
    Settle();
    const QStringList shown = DebugLines();
    EXPECT_EQ(app->MainFrame()->OutputWnd()->Tabs()->currentIndex(), int(WSOutputList::Debug));
    EXPECT_TRUE(app->MainFrame()->OutputWnd()->isVisible());
    if (!c.script) {
        // The sample chart script's own lines, and its text says where they go.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(f.readAll()).simplified().contains(QStringLiteral("print() writes to the Debug tab of the Output pane")));
        EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
        const QString code = price->Stack().GetStockCode();
        ASSERT_FALSE(code.isEmpty());
        ASSERT_EQ(shown.size(), 2) << shown.join(u'\n').toStdString();
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1: mean close of the last %2 days \\d+\\.\\d{4}$")
                                               .arg(QRegularExpression::escape(code)).arg(i == 0 ? 20 : 50))
                            .match(shown[i]).hasMatch())
                << shown[i].toStdString();
        return;
    }
    ASSERT_GE(shown.size(), expected.size()) << shown.join(u'\n').toStdString();
    EXPECT_EQ(shown.mid(0, expected.size()), expected) << shown.join(u'\n').toStdString();
    if (c.failure) {
        // The failure's report follows what was printed.
        ASSERT_EQ(capture->Count(), 1u);
        const QStringList report = capture->Events()[0].Text().split(u'\n');
        ASSERT_GE(shown.size(), expected.size() + report.size());
        EXPECT_EQ(shown.mid(expected.size(), report.size()), report);
        EXPECT_TRUE(capture->Events()[0].GetMessage().endsWith(QString::fromUtf8(c.failure)))
            << capture->Events()[0].GetMessage().toStdString();
    } else {
        EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
        EXPECT_EQ(shown.size(), expected.size()) << shown.join(u'\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Shell, ScriptPrints, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace ScriptPrintsTest
