// The sample scan's Step and Run Auto given on the ribbon's "Scan" tab while the scan is
// busy, as on a loaded machine where a step's script takes its time: every command
// given is carried out once the work in progress allows, and the status line says what
// waits meanwhile. The scripts here wait for a file the test writes, so a step (or a
// chart's run) lasts exactly until the test lets it end; each scan step selects its
// stock, so the result list shows every step that ran, in order.
#include "CommandWalk.h"

#include "ChartScriptRuns.h"
#include "CVantroOHLCvView.h"
#include "CWSAdvisorScanView.h"
#include "TestSupport.h"
#include "VantrodeskCodes.h"
#include "WSAdvisorSample.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <vector>

namespace ScanStepsKeptTest {
using namespace CommandWalkTest;

struct KeptCase
{
    const char* name;
    bool chartRunsFirst;                        // the price chart's script runs before the clicks
    std::vector<int> clicks;                    // on the ribbon, each offered, while the work holds
    const char* waiting;                        // the status line then
    QStringList (*listed)(const QStringList&);  // the rows at the end, from the folder's codes
    bool done;                                  // the walk reached the folder's end
};

void PrintTo(const KeptCase& c, std::ostream* os)
{
    *os << c.name;
}

const KeptCase kCases[] = {
    // Both steps: the first data set, then the second.
    {"StepWhileAStepRuns", false, {ScanCmd::Step, ScanCmd::Step}, "The next step follows the step in progress",
     [](const QStringList& codes) { return codes.mid(0, 2); }, false},
    // The step in progress ends, Pause sets the walk back to its start, and Run Auto
    // given after it scans the whole folder from there.
    {"PauseThenRunAutoWhileAStepRuns", false, {ScanCmd::RunAuto, ScanCmd::Pause, ScanCmd::RunAuto}, nullptr,
     [](const QStringList& codes) { return codes.mid(0, 1) + codes; }, true},
    // Run Auto goes on from the step in progress to the folder's end.
    {"RunAutoWhileAStepRuns", false, {ScanCmd::Step, ScanCmd::RunAuto}, nullptr,
     [](const QStringList& codes) { return codes; }, true},
    // The program runs one script at a time: the step waits for the chart's run,
    // taking no data set meanwhile, then scans the first one.
    {"StepWhileAChartScriptRuns", true, {ScanCmd::Step}, "Waiting for another script's run to end",
     [](const QStringList& codes) { return codes.mid(0, 1); }, false},
};

class ScanStepsKept : public CommandWalk, public ::testing::WithParamInterface<KeptCase>
{
protected:
    // A script that waits until the gate's file exists; `then` follows.
    QByteArray Gated(const char* then) const
    {
        return "import os, time\n"
               "while not os.path.exists(r'" + Path(QStringLiteral("gate")).toUtf8() + "'):\n"
               "    time.sleep(0.005)\n" + QByteArray(then);
    }
    void OpenGate()
    {
        QFile gate(Path(QStringLiteral("gate")));
        ASSERT_TRUE(gate.open(QIODevice::WriteOnly));
    }
    static QString Pane(CWSAdvisorScanView* scan, const char* name)
    {
        const QLabel* pane = scan->StatusBar()->findChild<QLabel*>(QString::fromLatin1(name));
        return pane && pane->isVisible() ? pane->text() : QStringLiteral("(no pane shown)");
    }
};

TEST_P(ScanStepsKept, EveryCommandGivenIsCarriedOutAndWhatWaitsIsSaid)
{
    const KeptCase& c = GetParam();
    CVantroOHLCvView* price = OpenSample([&](const QString& workspace) {
        const QDir scripts(QFileInfo(workspace).dir().filePath(WSAdvisorSample::Folder));
        const struct {
            const QString& name;
            QByteArray text;
        } files[] = {
            {WSAdvisorSample::ScanScript, Gated("import QzRoot, QzScanner\n"
                                                "h = QzRoot.CScannerOpen('this')\n"
                                                "QzScanner.Prerequisites(h, 'OHLCv')\n"
                                                "QzScanner.ES_Selected(h, 1)\n")},
            {WSAdvisorSample::ChartScript, Gated("")},
        };
        for (const auto& f : files) {
            QFile file(scripts.filePath(f.name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(f.text);
        }
    });
    ASSERT_NE(price, nullptr);
    CWSAdvisorScanView* scan = OpenScanWindow(WSAdvisorSample::ScanNode);
    ASSERT_NE(scan, nullptr);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return RibbonButton(ScanCmd::RunAuto) != nullptr; }, 10000));
    const QStringList codes = CodesOfFolder(WSAdvisorSample::ScanFolder);
    ASSERT_GE(codes.size(), 3);

    if (c.chartRunsFirst) {
        // The price chart's script, run with the Python Experts pane's Run LOCAL (on the
        // last activated price chart, the scan window staying in front).
        ASSERT_NO_FATAL_FAILURE(ChooseOnSampleScript(WSAdvisorSample::ChartScript, ExpertsCmd::RunLocal));
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return price->ScriptRuns()->IsRunning(); }, 30000));
    }
    capture->Clear();
    for (int id : c.clicks) {
        ASSERT_TRUE(RibbonOffers(id)) << id << " offered while " << (scan->IsStepping() ? "a step" : "nothing") << " runs";
        ASSERT_TRUE(ClickRibbon(id));
        ASSERT_TRUE(scan->IsStepping());
    }
    Pump();
    if (c.chartRunsFirst) {
        EXPECT_TRUE(price->ScriptRuns()->IsRunning());
        EXPECT_EQ(scan->ScannedCount(), 0) << "no data set taken while the step cannot run";
    }
    if (c.waiting)
        EXPECT_EQ(Pane(scan, "ScanStatusPane").toStdString(), c.waiting);
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));

    OpenGate();
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !scan->IsStepping() && !scan->IsAutoRunning(); }, 60000))
        << qPrintable(Pane(scan, "ScanCountPane"));
    Settle();
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    const QStringList listed = c.listed(codes);
    EXPECT_EQ(scan->ListedCodes(), listed);
    EXPECT_EQ(scan->FailedCount(), 0);
    EXPECT_EQ(Pane(scan, "ScanCountPane").toStdString(),
              QStringLiteral("Scan %1%2").arg(listed.size()).arg(c.done ? QStringLiteral(" done") : QString()).toStdString());
    EXPECT_EQ(Pane(scan, "ScanSelPane").toStdString(), QStringLiteral("Sel %1").arg(listed.size()).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Shell, ScanStepsKept, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace ScanStepsKeptTest
