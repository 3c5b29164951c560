// A scan that has no script yet, run as a user does in the sample workspace: the
// scan opened by a double click in the Workspace Explorer, Run Auto and Step
// clicked on the ribbon's "Scan" tab. The missing script is said once, Run Auto
// stops there without taking a data set, and Step and Rewind stay offered; once
// the Python Experts pane gives the scan its script, Step scans the folder's
// first data set.
#include "CommandWalk.h"

#include "CWSAdvisorScanView.h"
#include "CWSExplorerView.h"
#include "CVantroTreeCtrl.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSAdvisorSample.h"
#include "WSPaneFrame.h"
#include "WSWorkspace.h"

#include <QTreeWidgetItemIterator>
#include <QtTest/QTest>

using namespace CommandWalkTest;

namespace {

class ScanWithoutScript : public CommandWalk
{
protected:
    // Until the scan neither steps nor runs on its own.
    bool Rests(CWSAdvisorScanView* scan)
    {
        return VantroTest::PumpUntil([&] { return !scan->IsStepping() && !scan->IsAutoRunning(); }, 30000);
    }
    // The first price data set below a store folder, in the store's own order.
    static QString FirstDataSet(const DovraField& folder)
    {
        for (VantroRecurs r(folder); !r.IsEoRecurs(); ++r) {
            if (r.r_item().r_Attr().Exists(QStringLiteral("$OHLCvs")))
                return r.r_item().GetName();
            r.Push();
        }
        return QString();
    }
};

TEST_F(ScanWithoutScript, RunAutoSaysSoOnceAndStepScansTheFirstDataSetOnceTheScriptIsSet)
{
    ASSERT_NE(OpenSample(), nullptr);
    CWSAdvisorScanView* scan = OpenScanWindow(QStringLiteral("Scan Resources"));
    ASSERT_NE(scan, nullptr);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return RibbonButton(ScanCmd::RunAuto) != nullptr; }, 10000));
    ASSERT_EQ(scan->ScanPosition(), 0) << "the scan's folder is set up";
    ASSERT_TRUE(RibbonOffers(ScanCmd::RunAuto));
    const QString noScript = QStringLiteral("No scan script is set for scan [Scan Resources]");

    capture->Clear();
    ASSERT_TRUE(ClickRibbon(ScanCmd::RunAuto));
    ASSERT_TRUE(Rests(scan));
    Settle();
    ASSERT_EQ(capture->Count(), 1u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_EQ(capture->Events()[0].GetMessage(), noScript);
    EXPECT_FALSE(scan->IsAutoRunning());
    EXPECT_EQ(scan->ScannedCount(), 0);
    EXPECT_EQ(scan->ScanPosition(), 0) << "no data set was taken";
    EXPECT_TRUE(RibbonOffers(ScanCmd::Step));
    EXPECT_TRUE(RibbonOffers(ScanCmd::Rewind));

    // Step says it again, and takes no data set either.
    ASSERT_TRUE(ClickRibbon(ScanCmd::Step));
    ASSERT_TRUE(Rests(scan));
    EXPECT_EQ(capture->Count(), 2u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_EQ(scan->ScanPosition(), 0);

    // The sample's scan script, given by the Python Experts pane's "Set Scan Script".
    CWSExplorerView* experts = nullptr;
    for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(WSKey::WSAdvisor))
        experts = experts ? experts : p;
    ASSERT_NE(experts, nullptr);
    experts->TreeCtrl()->expandAll();
    QTreeWidgetItem* script = nullptr;
    for (QTreeWidgetItemIterator it(experts->TreeCtrl()); *it && !script; ++it)
        if ((*it)->text(0) == WSAdvisorSample::ScanScript)
            script = *it;
    ASSERT_NE(script, nullptr);
    experts->TreeCtrl()->setCurrentItem(script);
    ASSERT_TRUE(Vantro_ExecuteCommand(experts, ExpertsCmd::SetScanScript));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !scan->Doc().ScanScriptPath().isEmpty(); }, 10000));
    Activate(scan);

    capture->Clear();
    ASSERT_TRUE(RibbonOffers(ScanCmd::Step));
    ASSERT_TRUE(ClickRibbon(ScanCmd::Step));
    ASSERT_TRUE(Rests(scan));
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_EQ(scan->FailedCount(), 0);
    EXPECT_EQ(scan->ScannedCount(), 1);
    EXPECT_EQ(scan->ScanPosition(), 1) << "the first data set of the folder";
    VantroMgr* store = WS_SelectDStore(QStringLiteral("SampleStore"));
    ASSERT_NE(store, nullptr);
    const DovraField folder = store->GetRoot()[QStringLiteral("Avalon")][QStringLiteral("Kestrel Exchange")];
    ASSERT_TRUE(folder);
    const QString first = FirstDataSet(folder);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(scan->StatusText().endsWith(u'[' + first + u']')) << qPrintable(scan->StatusText());
}

} // namespace
