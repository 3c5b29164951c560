// A chart window keeps the image of its last full paint and its pane's paint memos
// (backdrop, drawing tools, announcement boxes) only while it is on screen: hidden,
// or covered as a tabbed window behind the current one, it holds none of them, and
// its first paint when it shows again is the very image a paint without them gives,
// after which the memos serve again.
//
// Tolerance: none. A paint after the memos were dropped draws everything, so it must
// equal the first paint of the chart bit for bit.
#include "../Annotations/DTools/DToolKindsTestSupport.h"

#include "Annotations/Markups/GraphMarkupSpans.h"
#include "Controls/ChartOHLCCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDTools.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include <QCoreApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace ChartPaintMemoryTest {

using namespace DToolTest;

constexpr double kFirstDay = 45292.0;   // Monday 1 January 2024
constexpr int kWidth = 900, kHeight = 600;

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A price chart window with a drawing tool and announcement boxes, filling its host.
struct Chart
{
    Chart()
    {
        bars = GraphHarness::MakeWalk(kFirstDay, 400);
        view.LatchBars(GraphHarness::MakeBars(bars));
        chart = dynamic_cast<ChartOHLCCtrl*>(PriceChart_Add(view, QStringLiteral("Price")));
        form = chart->GetGraphForm();
        auto* layout = new QVBoxLayout(view.HostWindow());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(chart);
        view.HostWindow()->resize(kWidth, kHeight);
        chart->SetAutoZoom(false);
        chart->SetZoomPeriod(bars[50].date, bars[350].date);
        chart->grab();   // laid out, so the tool can be placed in device pixels

        tools = form->SelectDTools(QStringLiteral("DTools"));
        const KindCase& line = KindCases().front();
        auto* tool = dynamic_cast<GraphDTool*>(GraphDToolKinds_Find(unsigned(line.code))
                                                   ->make(QStringLiteral("DTools"), tools->GetUniqueItemTag(QStringLiteral("Line_"))));
        tool->Attach2Form(form);
        tool->SetMapAxisX(QStringLiteral("Period"));
        tool->SetMapAxisY(QStringLiteral("Price"));
        tool->SetDSeries(QStringLiteral("Price"));
        tools->AttachItem(tool);
        tool->DoItemEdit(0);
        tool->FocusEoD(0);
        tool->Release();
        SetUpCase(tool, line, [&](int x, int y) { return tool->Device2world(QPoint(x, y)); });

        DovraField group = chart->r_GridProps().DeclareItem(QStringLiteral("MarkupAnnouncements"));
        markup = new GraphMarkupAnnounce(QStringLiteral("News"));
        markup->CreateGridProps(chart, group);
        chart->AttachMarkups(markup);
        markup->Release();
        for (size_t i = 0; i < bars.size(); i += 7)
            markup->AppendItem(QStringLiteral("N%1").arg(i), bars[i].date, bars[i].date, {}, {}, {});
    }
    // A full paint of the window as it shows it.
    QImage Paint()
    {
        chart->InvalidateChart();
        return chart->grab().toImage();
    }
    // Paints until every memo holds the pixels of the chart as it is.
    void Keep()
    {
        for (int i = 0; i < 3; ++i)
            Paint();
    }

    GraphHarness view{kWidth, kHeight};
    std::vector<SHarnessBar> bars;
    ChartOHLCCtrl* chart = nullptr;
    GraphForm* form = nullptr;
    GraphFormDTools* tools = nullptr;
    GraphMarkupAnnounce* markup = nullptr;
};

// The memos in use hold memory at all (else the checks below prove nothing), and the
// paint they serve is the fresh one.
void ExpectKept(Chart& c, const QImage& fresh)
{
    ASSERT_GT(c.tools->PaintHeldBytes(), 0);
    ASSERT_GT(c.markup->PaintHeldBytes(), 0);
    // The backdrop keeps two copies of most of the window, 4 bytes a pixel each.
    const qsizetype pixels = qsizetype(c.chart->width()) * c.chart->height();
    ASSERT_GT(c.form->PaintMemoBytes() - c.tools->PaintHeldBytes() - c.markup->PaintHeldBytes(), pixels * 4);
    ASSERT_GE(c.chart->PaintMemoryBytes(), c.form->PaintMemoBytes() + pixels * 4);
    const int reuses = c.form->BackdropReuses();
    EXPECT_EQ(c.Paint(), fresh);
    EXPECT_EQ(c.form->BackdropReuses(), reuses + 1) << "the kept backdrop served the paint";
}

TEST(ChartPaintMemory, HiddenWindowHoldsNoneAndRepaintsAsFresh)
{
    Chart c;
    c.view.HostWindow()->show();
    Settle();
    const QImage fresh = c.Paint();
    ASSERT_EQ(c.chart->size(), QSize(kWidth, kHeight));
    c.Keep();
    ExpectKept(c, fresh);

    c.view.HostWindow()->hide();
    Settle();
    EXPECT_EQ(c.chart->PaintMemoryBytes(), 0);
    EXPECT_EQ(c.form->PaintMemoBytes(), 0);

    c.view.HostWindow()->show();
    Settle();
    const int draws = c.form->BackdropDraws();
    EXPECT_EQ(c.chart->grab().toImage(), fresh) << "the first paint shown again";
    EXPECT_EQ(c.form->BackdropDraws(), draws + 1) << "drawn, not written back";
    c.Keep();
    ExpectKept(c, fresh);
}

TEST(ChartPaintMemory, HiddenChartInAShownWindowHoldsNone)
{
    Chart c;
    c.view.HostWindow()->show();
    Settle();
    const QImage fresh = c.Paint();
    c.Keep();
    ExpectKept(c, fresh);

    c.chart->hide();
    Settle();
    EXPECT_EQ(c.chart->PaintMemoryBytes(), 0);
    c.chart->show();
    Settle();
    EXPECT_EQ(c.chart->grab().toImage(), fresh);
    c.Keep();
    ExpectKept(c, fresh);
}

TEST(ChartPaintMemory, HiddenAndShownAtOnceKeepsItsMemos)
{
    // A tabbed window is hidden and shown again as it becomes the current one: what
    // it kept still serves.
    Chart c;
    c.view.HostWindow()->show();
    Settle();
    const QImage fresh = c.Paint();
    c.Keep();
    c.chart->hide();
    c.chart->show();
    Settle();
    ExpectKept(c, fresh);
}

TEST(ChartPaintMemory, TabbedWindowsBehindTheCurrentOneHoldNone)
{
    QMdiArea mdi;
    mdi.setViewMode(QMdiArea::TabbedView);
    mdi.resize(kWidth + 40, kHeight + 80);
    mdi.show();
    auto first = std::make_unique<Chart>();
    auto second = std::make_unique<Chart>();
    QMdiSubWindow* tab1 = mdi.addSubWindow(first->view.HostWindow());
    tab1->showMaximized();
    mdi.setActiveSubWindow(tab1);
    Settle();
    const QImage fresh = first->Paint();
    first->Keep();
    ExpectKept(*first, fresh);

    QMdiSubWindow* tab2 = mdi.addSubWindow(second->view.HostWindow());
    tab2->showMaximized();
    mdi.setActiveSubWindow(tab2);
    Settle();
    second->Keep();
    // What the frame does when the current window changes.
    ChartCtrl_ReleaseOffScreen(&mdi);
    EXPECT_FALSE(first->chart->IsOnScreen());
    EXPECT_TRUE(second->chart->IsOnScreen());
    EXPECT_EQ(first->chart->PaintMemoryBytes(), 0) << "covered by the current tab";
    EXPECT_GT(second->chart->PaintMemoryBytes(), 0) << "the current tab keeps its memos";

    mdi.setActiveSubWindow(tab1);
    Settle();
    ChartCtrl_ReleaseOffScreen(&mdi);
    EXPECT_EQ(second->chart->PaintMemoryBytes(), 0);
    ASSERT_EQ(first->chart->size(), fresh.size());
    EXPECT_EQ(first->chart->grab().toImage(), fresh) << "the first paint back on top";
    first->Keep();
    ExpectKept(*first, fresh);
    // The sub-windows own the hosts from here: the charts go with them.
    mdi.removeSubWindow(tab1);
    mdi.removeSubWindow(tab2);
    first->view.HostWindow()->setParent(nullptr);
    second->view.HostWindow()->setParent(nullptr);
    delete tab1;
    delete tab2;
}

} // namespace ChartPaintMemoryTest
