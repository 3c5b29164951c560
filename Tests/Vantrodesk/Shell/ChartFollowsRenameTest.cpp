// Chart windows following a rename in the product store pane, in the running program: the
// data set a chart shows, or the market holding it, renamed with the pane's menu and the
// new name typed in the tree. The chart keeps painting its bars, its workspace node's
// "DataSetPath" names the data set by its new path, and the workspace saved with the File
// menu and opened again with it opens the chart on the renamed data set with its bars.
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"
#include "CWSChartsDoc.h"
#include "ChartViewCommon.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSWorkspace.h"
#include "ZQStoreView.h"

#include "Controls/ChartCtrl.h"
#include "Controls/ChartPFigureCtrl.h"
#include "ObjectModel/GraphOHLCvsDSet.h"

#include <QImage>
#include <QLineEdit>
#include <QTreeWidgetItem>
#include <QtTest/QTest>

using namespace CommandWalkTest;
using namespace ShellTest;

namespace {

struct RenameCase {
    const char* name;
    bool pfigure;   // the point-and-figure window, else the price chart
    bool market;    // the market holding the data set is renamed, else the data set
};

void PrintTo(const RenameCase& c, std::ostream* out)
{
    *out << c.name;
}

const RenameCase kRenames[] = {
    {.name = "price_chart_its_data_set", .pfigure = false, .market = false},
    {.name = "price_chart_its_market", .pfigure = false, .market = true},
    {.name = "point_and_figure_its_data_set", .pfigure = true, .market = false},
    {.name = "point_and_figure_its_market", .pfigure = true, .market = true},
};

// The path with the element `fromEnd` places before its last (0: the last) replaced.
QString WithElementRenamed(const QString& path, int fromEnd, const QString& name)
{
    QStringList parts = path.split(u'\\');
    parts[parts.size() - 1 - fromEnd] = name;
    return parts.join(u'\\');
}

class ChartFollowsRename : public CommandWalk, public ::testing::WithParamInterface<RenameCase>
{
protected:
    void SetUp() override
    {
        CommandWalk::SetUp();
        cancelScope.reset();
    }
    // The window of the case open on the sample, sized and active.
    CVantroChartView* OpenCase(bool pfigure)
    {
        CVantroOHLCvView* prices = OpenSample();
        if (!prices)
            return nullptr;
        app->MainFrame()->resize(1800, 1300);
        prices->resize(1000, 700);
        CVantroChartView* view = prices;
        if (pfigure)
            view = OpenPFigure();
        if (!view)
            return nullptr;
        Activate(view);
        return view;
    }
    static ChartCtrl* ChartOfView(CVantroChartView* view, bool pfigure)
    {
        return pfigure ? static_cast<ChartCtrl*>(static_cast<CVantroPFigureView*>(view)->Chart())
                       : static_cast<CVantroOHLCvView*>(view)->PriceChart();
    }
    // The chart's pane as painted now (the heading, which names the data set, lies apart).
    static QImage PaintedChart(CVantroChartView* view, bool pfigure)
    {
        ChartCtrl* chart = ChartOfView(view, pfigure);
        if (!chart)
            return QImage();
        return Fresh(view->viewport()).copy(ChartViews_ChartRect(chart, view->viewport()));
    }
    static int BarCount(CVantroChartView* view)
    {
        const GraphOHLCvsDSet* bars = view->Doc().CachedBars();
        return bars ? bars->GetCount() : 0;
    }
    static QString StoredPath(CVantroChartView* view)
    {
        return view->Doc().Node().r_Attr().SelectItem(WSKey::DataSetPath).r_data().c_wstr();
    }
};

TEST_P(ChartFollowsRename, TheChartKeepsItsBarsAndTheWorkspaceTheNewPath)
{
    const RenameCase& c = GetParam();
    CVantroChartView* view = OpenCase(c.pfigure);
    ASSERT_NE(view, nullptr);
    const int bars = BarCount(view);
    ASSERT_GT(bars, 0) << "the chart opened without bars";
    const QImage before = PaintedChart(view, c.pfigure);
    ASSERT_FALSE(before.isNull());
    const QString oldPath = StoredPath(view);
    const QString newName = c.market ? QStringLiteral("Bourse") : QStringLiteral("Renamed");
    const QString newPath = WithElementRenamed(oldPath, c.market ? 1 : 0, newName);
    ASSERT_NE(oldPath, newPath);

    ZQStoreView* pane = ProductStorePane();
    ASSERT_NE(pane, nullptr);
    const DovraField set = view->Doc().GetOHLCvsDSet_r();
    ASSERT_TRUE(set);
    QTreeWidgetItem* item = c.market ? ProductStoreItem(pane, ZQStoreMenu::Market, set.GetParent().GetName())
                                     : ProductStoreItem(pane, ZQStoreMenu::OHLCvs, set.GetName());
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(RenameInPane(pane, item, ZQStoreCmd::Rename, newName));
    Settle();
    ASSERT_EQ(Dovra_GetPath(set).toStdString(), newPath.toStdString()) << "the store renamed it";

    // The node follows; the window shows the same bars as before.
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return StoredPath(view) == newPath; }, 10000))
        << "DataSetPath " << StoredPath(view).toStdString() << ", expected " << newPath.toStdString();
    Settle();
    EXPECT_EQ(BarCount(view), bars) << "bars read after the rename";
    const QImage after = PaintedChart(view, c.pfigure);
    EXPECT_TRUE(after == before) << "the chart painted otherwise after the rename (" << BarCount(view) << " bars)";
    if (!c.market)
        EXPECT_EQ(view->StockCode().toStdString(), newName.toStdString()) << "the heading's code";

    // Saved with the File menu, closed and opened again with it: the chart opens on the
    // renamed data set with its bars.
    const QString workspace = Path("Walk.Vdeskws");
    ASSERT_TRUE(app->IsWorkspaceModified()) << "the workspace was not marked changed";
    ChooseInFileMenu(ID_FILE_SAVE_WORKSPACE);
    ASSERT_FALSE(app->IsWorkspaceModified()) << "not saved";
    ChooseInFileMenu(ID_FILE_CLOSE_WORKSPACE);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return app->m_pWorkspaceMgr == nullptr; }, 10000)) << "not closed";
    prompt.AnswerFile(workspace);
    ChooseInFileMenu(ID_FILE_OPEN_WORKSPACE);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return app->m_pWorkspaceMgr != nullptr; }, 10000)) << "not opened";
    Settle();
    if (c.pfigure) {
        view = OpenPFigure();
    } else {
        OpenNode(WSKey::Charts, WM_APP_VIEWOHLCVCHART);
        VantroTest::PumpUntil([&] { return ViewOf(int(VantroTemplate::PriceChart)) != nullptr; }, 10000);
        view = qobject_cast<CVantroOHLCvView*>(ViewOf(int(VantroTemplate::PriceChart)));
    }
    ASSERT_NE(view, nullptr) << "the chart did not open again";
    Settle();
    EXPECT_EQ(StoredPath(view).toStdString(), newPath.toStdString());
    EXPECT_EQ(BarCount(view), bars) << "bars of the chart opened again";
    const DovraField reopened = view->Doc().GetOHLCvsDSet_r();
    EXPECT_TRUE(reopened) << "no data set for the chart opened again";
    if (reopened)
        EXPECT_EQ(Dovra_GetPath(reopened).toStdString(), newPath.toStdString());
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Windows, ChartFollowsRename, ::testing::ValuesIn(kRenames),
                         [](const ::testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.name); });

} // namespace
