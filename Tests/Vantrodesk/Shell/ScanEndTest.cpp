// The sample scan run to the end of its folder as a user does, by each road: the scan
// opened by a double click in the Workspace Explorer, then Run Auto on the ribbon's
// "Scan" tab, Run Auto in the window's popup, or Step on the ribbon until it is no
// longer offered. However the end was reached, the window says the scan is done
// ("Scan N done", N the data sets of the folder, counted from the store itself),
// Pause is no longer offered (nothing runs and no walk is under way), nor are Step and
// Run Auto (nothing is left to scan); Rewind is, and sets the scan up anew.
#include "CommandWalk.h"

#include "CWSAdvisorScanView.h"
#include "CVantroTreeCtrl.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSAdvisorSample.h"
#include "WSWorkspace.h"

#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QtTest/QTest>

using namespace CommandWalkTest;

namespace {

enum class ScanRoad { RunAutoOnTheRibbon, RunAutoInThePopup, StepOnTheRibbon };

struct ScanEndCase
{
    const char* name;
    ScanRoad road;
};

void PrintTo(const ScanEndCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScanEnd : public CommandWalk, public ::testing::WithParamInterface<ScanEndCase>
{
protected:
    // The sample scan, opened by a double click on its item in the Workspace Explorer.
    CWSAdvisorScanView* OpenSampleScan()
    {
        if (!OpenSample())
            return nullptr;
        CWSAdvisorScanView* scan = OpenScanWindow(WSAdvisorSample::ScanNode);
        if (!scan)
            return nullptr;
        if (!VantroTest::PumpUntil([&] { return RibbonButton(ScanCmd::RunAuto) != nullptr; }, 10000))
            return nullptr;
        return scan;
    }
    // Until no step runs and Run Auto takes no more.
    static bool Rests(CWSAdvisorScanView* scan)
    {
        return VantroTest::PumpUntil([&] { return !scan->IsStepping() && !scan->IsAutoRunning(); }, 60000);
    }
    // The entry of the window's popup below the result rows, as a right click shows it.
    static QAction* PopupEntry(CWSAdvisorScanView* scan, int id)
    {
        QMenu* popup = scan->ContextMenuAt(QPoint(20, scan->height() - 30));
        for (QAction* a : popup ? popup->actions() : QList<QAction*>())
            if (a->data().toInt() == id)
                return a;
        return nullptr;
    }
    static QString ScanPane(CWSAdvisorScanView* scan)
    {
        const QLabel* pane = scan->StatusBar()->findChild<QLabel*>(QStringLiteral("ScanCountPane"));
        return pane && pane->isVisible() ? pane->text() : QStringLiteral("(no pane shown)");
    }
};

TEST_P(ScanEnd, TheWindowSaysItIsDoneAndOffersOnlyWhatCanComeNext)
{
    CWSAdvisorScanView* scan = OpenSampleScan();
    ASSERT_NE(scan, nullptr);
    const int sets = int(CodesOfFolder(scan->Doc().Node().r_Attr().SelectItem(WSKey::DatasetFolder).r_data().c_wstr()).size());
    ASSERT_GE(sets, 3) << "the sample scan's folder holds several data sets";
    ASSERT_EQ(ScanPane(scan).toStdString(), "Scan 0");
    EXPECT_FALSE(RibbonOffers(ScanCmd::Pause)) << "ready: nothing runs, no walk to set back";

    capture->Clear();
    switch (GetParam().road) {
    case ScanRoad::RunAutoOnTheRibbon:
        ASSERT_TRUE(RibbonOffers(ScanCmd::RunAuto));
        ASSERT_TRUE(ClickRibbon(ScanCmd::RunAuto));
        ASSERT_TRUE(Rests(scan)) << "the run ended; pane " << qPrintable(ScanPane(scan));
        break;
    case ScanRoad::RunAutoInThePopup: {
        QAction* entry = PopupEntry(scan, ScanCmd::RunAuto);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->isEnabled());
        entry->trigger();
        ASSERT_TRUE(Rests(scan)) << "the run ended; pane " << qPrintable(ScanPane(scan));
        break;
    }
    case ScanRoad::StepOnTheRibbon: {
        // Step until the ribbon no longer offers it: one click per data set, and the one
        // that finds the folder's end.
        int clicks = 0;
        while (RibbonOffers(ScanCmd::Step) && clicks <= sets + 1) {
            ASSERT_TRUE(ClickRibbon(ScanCmd::Step));
            ++clicks;
            ASSERT_TRUE(Rests(scan)) << "step " << clicks;
            if (clicks == 1)
                EXPECT_TRUE(RibbonOffers(ScanCmd::Pause)) << "a walk under way can be set back";
        }
        EXPECT_EQ(clicks, sets + 1);
        break;
    }
    }
    Settle();
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_EQ(scan->FailedCount(), 0);

    // The end, as the window and the ribbon show it.
    EXPECT_EQ(ScanPane(scan).toStdString(), QStringLiteral("Scan %1 done").arg(sets).toStdString());
    EXPECT_FALSE(RibbonOffers(ScanCmd::Pause)) << "Pause after the end";
    EXPECT_FALSE(RibbonOffers(ScanCmd::Step)) << "Step after the end";
    EXPECT_FALSE(RibbonOffers(ScanCmd::RunAuto)) << "Run Auto after the end";
    EXPECT_TRUE(RibbonOffers(ScanCmd::Rewind)) << "Rewind after the end";
    for (int id : {ScanCmd::Step, ScanCmd::Pause, ScanCmd::RunAuto}) {
        QAction* entry = PopupEntry(scan, id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_FALSE(entry->isEnabled()) << qPrintable(entry->text()) << " in the popup after the end";
    }

    // Rewind: a new scan, ready to run again, no longer done.
    ASSERT_TRUE(ClickRibbon(ScanCmd::Rewind));
    ASSERT_TRUE(Rests(scan));
    EXPECT_EQ(ScanPane(scan).toStdString(), "Scan 0");
    EXPECT_TRUE(RibbonOffers(ScanCmd::Step));
    EXPECT_TRUE(RibbonOffers(ScanCmd::RunAuto));
    EXPECT_FALSE(RibbonOffers(ScanCmd::Pause));
}

INSTANTIATE_TEST_SUITE_P(Roads, ScanEnd,
                         ::testing::Values(ScanEndCase{"RunAutoOnTheRibbon", ScanRoad::RunAutoOnTheRibbon},
                                           ScanEndCase{"RunAutoInThePopup", ScanRoad::RunAutoInThePopup},
                                           ScanEndCase{"StepOnTheRibbon", ScanRoad::StepOnTheRibbon}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
