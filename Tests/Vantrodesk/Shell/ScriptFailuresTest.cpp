// A script that fails, by every way a script can fail, run by every road the user has
// (the Python Experts pane's Run LOCAL and Run GLOBAL on a price chart, a scan's Step):
// the user is told where the script failed and why (its file, the line, the
// exception) in the report and in the output pane, which also shows the traceback;
// and the next run is not refused. The line is the script's own: a failure inside a
// standard-library call or inside a module of the script's folder is reported at the
// script's line that called it, the frames below it in the output pane's traceback.
#include "CommandWalk.h"

#include "COutputWnd.h"
#include "CVantroOHLCvView.h"
#include "CVantroTreeCtrl.h"
#include "CWSAdvisorScanView.h"
#include "CWSChartsView.h"
#include "CWSExplorerView.h"
#include "VantroMgr.h"
#include "Vantroscript.h"
#include "WSAdvisorSample.h"
#include "WSWorkspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>

namespace ScriptFailuresTest {
using namespace CommandWalkTest;

enum class Road { RunLocal, RunGlobal, ScanStep, RunLocalBesideAPointAndFigureChart };

struct FailureCase
{
    const char* name;
    const char* body;        // the script's text after its first line (a comment); {folder}: the script's folder
    int line;                // the line the report names
    const char* what;        // the exception as the report says it (empty: a stop)
    const char* source;      // that line's text
    int timeLimitMs = 30000;
    const char* helper = nullptr;    // the text of the module "failing_helper.py" beside the script
    const char* inTrace = nullptr;   // what the output pane's traceback shows of the frame that failed
};

const FailureCase kFailures[] = {
    {"SyntaxError", "DAY = 5\nx = DAY +\n", 3, "SyntaxError: invalid syntax", "x = DAY +"},
    {"ExceptionAtImport", "import QzRoot\nimport no_such_module_here\n", 3,
     "ModuleNotFoundError: No module named 'no_such_module_here'", "import no_such_module_here"},
    {"ExceptionInAFunctionItCalls", "def per_bar(n):\n    return 100 // n\nvalues = [per_bar(n) for n in (2, 1, 0)]\n", 3,
     "ZeroDivisionError: integer division or modulo by zero", "return 100 // n"},
    {"Runaway", "n = 0\nwhile True:\n    n += 1\n", 0, "", "", 400},
    {"ExceptionAtTheTopLevel", "prices = [10.5, 11.0]\nthird = prices[2]\n", 3, "IndexError: list index out of range",
     "third = prices[2]"},
    {"ExceptionInAStandardLibraryCall", "import json\nrecord = json.loads('{not json')\n", 3,
     "json.decoder.JSONDecodeError: Expecting property name enclosed in double quotes: line 1 column 2 (char 1)",
     "record = json.loads('{not json')", 30000, nullptr, "json/decoder.py\", line"},
    {"ExceptionInAModuleOfItsFolder",
     "import sys\nsys.path.insert(0, r'{folder}')\nsys.modules.pop('failing_helper', None)\nimport failing_helper\n"
     "share = failing_helper.share_of(5, 0)\n",
     6, "ZeroDivisionError: division by zero", "share = failing_helper.share_of(5, 0)", 30000,
     "def share_of(part, whole):\n    return part / whole\n", "failing_helper.py\", line 2, in share_of"},
};

struct RoadCase
{
    const char* name;
    Road road;
};

const RoadCase kRoads[] = {{"RunLocal", Road::RunLocal},
                           {"RunGlobal", Road::RunGlobal},
                           {"ScanStep", Road::ScanStep},
                           // a point-and-figure chart open too: the run is the price chart's alone
                           {"RunLocalBesideAPointAndFigureChart", Road::RunLocalBesideAPointAndFigureChart}};

class ScriptFailures : public CommandWalk, public ::testing::WithParamInterface<std::tuple<RoadCase, FailureCase>>
{
protected:
    void TearDown() override
    {
        ExpertAdvisor_SetTimeLimit(30000);
        CommandWalk::TearDown();
    }
    QStringList OutputLines(int list) const
    {
        QStringList lines;
        QListWidget* w = app->MainFrame()->OutputWnd()->List(list);
        for (int i = 0; i < w->count(); ++i)
            lines << w->item(i)->text();
        return lines;
    }
};

TEST_P(ScriptFailures, TheUserSeesWhereAndWhyAndTheNextRunRuns)
{
    const RoadCase& road = std::get<0>(GetParam());
    const FailureCase& failure = std::get<1>(GetParam());
    const bool scan = road.road == Road::ScanStep;
    const QString name = scan ? WSAdvisorSample::ScanScript : WSAdvisorSample::ChartScript;
    QString file;
    CVantroOHLCvView* price = OpenSample([&](const QString& workspace) {
        const QString folder = QFileInfo(workspace).dir().filePath(WSAdvisorSample::Folder);
        file = folder + u'/' + name;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("# a script that fails\n") + QString::fromUtf8(failure.body).replace(QStringLiteral("{folder}"), folder).toUtf8());
        if (failure.helper) {
            QFile helper(folder + QStringLiteral("/failing_helper.py"));
            ASSERT_TRUE(helper.open(QIODevice::WriteOnly | QIODevice::Truncate));
            helper.write(failure.helper);
        }
    });
    ASSERT_NE(price, nullptr);
    ExpertAdvisor_SetTimeLimit(failure.timeLimitMs);
    CWSAdvisorScanView* scanView = nullptr;
    if (scan) {
        scanView = OpenScanWindow(WSAdvisorSample::ScanNode);
        ASSERT_NE(scanView, nullptr);
    } else {
        if (road.road == Road::RunLocalBesideAPointAndFigureChart)
            ASSERT_NE(OpenPFigure(), nullptr);
        Activate(price);
    }
    CWSExplorerView* pane = PaneOf(WSKey::WSAdvisor);
    ASSERT_NE(pane, nullptr);
    const DovraField script = pane->GetVantroMgr()->GetRoot().SelectObject(
        WSAdvisorSample::MapRoot + u'\\' + WSAdvisorSample::MapName + u'\\' + name);
    ASSERT_TRUE(script);
    const QStringList before = OutputLines(1);

    // Two runs one after the other: each is told, neither is refused.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        capture->Clear();
        switch (road.road) {
        case Road::RunLocal:
        case Road::RunLocalBesideAPointAndFigureChart: ChooseInPane(pane, script.GetQelpos(), ExpertsCmd::RunLocal); break;
        case Road::RunGlobal: ChooseInPane(pane, script.GetQelpos(), ExpertsCmd::RunGlobal); break;
        case Road::ScanStep:
            ASSERT_TRUE(VantroTest::PumpUntil([&] { return RibbonOffers(ScanCmd::Step); }, 30000));
            ASSERT_TRUE(ClickRibbon(ScanCmd::Step));
            break;
        }
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return !capture->Events().empty(); }, 30000)) << "nothing was reported";
        Settle();
        ASSERT_EQ(capture->Events().size(), 1u) << ErrorMessages().join(u'\n').toStdString();
        const Qelpevent e = capture->Events()[0];
        const QString said = e.Text();
        EXPECT_FALSE(said.contains(QStringLiteral("Another script is running"))) << said.toStdString();
        if (failure.what[0]) {
            EXPECT_EQ(e.GetMessage(), QStringLiteral("PyRun_SimpleString() failed\nScript [%1] failed at line %2\n%3").arg(file).arg(failure.line).arg(QString::fromUtf8(failure.what)))
                << said.toStdString();
            EXPECT_TRUE(e.GetAdvice().contains(QStringLiteral("%1: %2").arg(failure.line).arg(QString::fromUtf8(failure.source))))
                << said.toStdString();
        } else {
            EXPECT_EQ(e.GetMessage(), QStringLiteral("Script stopped: it ran past its time limit of %1 ms").arg(failure.timeLimitMs));
            EXPECT_TRUE(said.contains(QStringLiteral("Script [%1] was at line ").arg(file))) << said.toStdString();
        }
        // The output pane shows it too, in front, with the traceback.
        COutputWnd* output = app->MainFrame()->OutputWnd();
        EXPECT_TRUE(output->isVisible());
        EXPECT_EQ(output->Tabs()->currentIndex(), 1);
        const QStringList lines = OutputLines(1);
        EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("is being displayed here"))) << "the sample lines went";
        const QString shown = lines.join(u'\n');
        for (const QString& part : said.split(u'\n'))
            EXPECT_TRUE(shown.contains(part)) << "'" << part.toStdString() << "' in\n" << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("File \"%1\"").arg(file)) || failure.line == 3 && QString::fromUtf8(failure.what).startsWith(u"SyntaxError"))
            << shown.toStdString();
        if (failure.inTrace)
            EXPECT_TRUE(shown.contains(QString::fromUtf8(failure.inTrace))) << "the frame that failed in\n" << shown.toStdString();
        if (scanView)
            ASSERT_TRUE(VantroTest::PumpUntil([&] { return !scanView->IsStepping(); }, 30000));
    }
    EXPECT_NE(OutputLines(1), before);
}

INSTANTIATE_TEST_SUITE_P(Shell, ScriptFailures, ::testing::Combine(::testing::ValuesIn(kRoads), ::testing::ValuesIn(kFailures)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

} // namespace ScriptFailuresTest
