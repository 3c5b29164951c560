// The Markups window saved with markup groups in its chart item and built again from
// the stored file, as a reopened view builds it: the markups come back with their
// labels and items and are painted in the window's own pane.
#include "Annotations/Markups/GraphMarkupPositions.h"
#include "Annotations/Markups/GraphMarkupSpans.h"
#include "Controls/ChartIndicatorCtrl.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/IndicatorWindowFixture.h"
#include "Vantroplot/PriceChartFixture.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiDate.h"
#include "VantroMgr.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

namespace ChartMarkupsWindowTest {

constexpr double kJan02 = 45293.0;   // Tuesday 2 January 2024

std::vector<SHarnessBar> Weekdays(int count)
{
    std::vector<SHarnessBar> bars;
    for (double d = kJan02; int(bars.size()) < count; d += 1.0) {
        const int dow = COleDateTime(DATE(d)).GetDayOfWeek();
        if (dow == 1 || dow == 7)
            continue;
        const double c = 10.0 + double(bars.size() % 7);
        bars.push_back({DATE(d), c, c + 1, c - 1, c, 1000, 0});
    }
    return bars;
}

// One view of a price chart and a Markups window over the stored charts node.
struct View
{
    explicit View(DovraField charts) : viewProps(charts)
    {
        // Below a price chart, as a view has it: the stack gives the window its dates.
        PriceChart_Add(view, QStringLiteral("Price"));
        chart = IndicatorWindow_Build(view, viewProps, *ChartIndicator_FindKind(QStringLiteral("Markups")), &parent);
        const std::vector<SHarnessBar> bars = Weekdays(130);
        view.LatchBars(GraphHarness::MakeBars(bars));
        // The view zooms every chart of its stack to the same dates; the window has no
        // series to zoom by itself.
        chart->SetAutoZoom(false);
        chart->SetZoomPeriod(bars.front().date, bars.back().date);
        pane = chart->GetGraphForm();
    }
    template <class T>
    T* Add(const char* groupItem, const char* groupAttr, const QString& tag)
    {
        DovraField group = chart->r_GridProps().DeclareItem(QString::fromLatin1(groupItem));
        group.r_Attr().DeclareItem(QString::fromLatin1(groupAttr), DovraData(0));
        auto* m = new T(tag);
        m->CreateGridProps(chart, group);
        chart->AttachMarkups(m, QStringLiteral("Period"), QStringLiteral("Markups"));
        m->Release();
        return m;
    }
    template <class T>
    std::vector<T*> Markups() const
    {
        std::vector<T*> out;
        for (int pos = pane->EnumMarkups(); pos;)
            if (auto* m = dynamic_cast<T*>(pane->GetNextMarkup(pos)))
                out.push_back(m);
        return out;
    }

    QWidget parent;   // outlives the view: the stack deletes its charts first
    GraphHarness view{900, 400};
    DovraField viewProps;
    ChartIndicatorCtrl* chart = nullptr;
    GraphForm* pane = nullptr;
};

TEST(ChartMarkupsWindow, SavedMarkupGroupsComeBackAndArePaintedInTheWindowsPane)
{
    CQelpropertiesWnd::SetDefaultWnd(nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Charts.vsf"));
    const double mar01 = kJan02 + 59, mar28 = kJan02 + 86, apr10 = kJan02 + 99;
    QRect savedBox;
    {
        std::unique_ptr<VantroMgr> store(VantroMgr::Factory(path, VantroMgr::ModeCreate));
        ASSERT_TRUE(store);
        View v(store->GetRoot().DeclareItem(QStringLiteral("Charts")));
        ASSERT_NE(v.pane, nullptr);
        auto* lines = v.Add<GraphMarkupTimelines>("MarkupTimelines", "$MarkupTimelines", QStringLiteral("Terms"));
        lines->AppendItem(QStringLiteral("Q1 close"), mar01, mar28, {}, {}, {});
        auto* news = v.Add<GraphMarkupAnnounce>("MarkupAnnouncements", "$MarkupAnnouncements", QStringLiteral("News"));
        news->AppendItem(QStringLiteral("Results"), apr10, apr10, QStringLiteral("https://example.org/r"), {}, {});
        auto* trades = v.Add<GraphMarkupTrades>("MarkupTrades", "MarkupTrades", QStringLiteral("Folio"));
        trades->SetDataPath(QStringLiteral("Folio\\Acc1\\Transactions"));
        v.view.Paint();
        savedBox = lines->Items().At(0).box;
        ASSERT_FALSE(savedBox.isNull());
        ASSERT_TRUE(store->Save());
    }

    std::unique_ptr<VantroMgr> store(VantroMgr::Factory(path, VantroMgr::ModeOpen));
    ASSERT_TRUE(store);
    const DovraField charts = store->GetRoot().SelectItem(QStringLiteral("Charts"));
    ASSERT_TRUE(charts);
    View reopened(charts);
    const auto lines = reopened.Markups<GraphMarkupTimelines>();
    const auto news = reopened.Markups<GraphMarkupAnnounce>();
    const auto trades = reopened.Markups<GraphMarkupTrades>();
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(news.size(), 1u);
    ASSERT_EQ(trades.size(), 1u);
    EXPECT_EQ(lines[0]->GetTag(), QStringLiteral("Terms"));
    EXPECT_EQ(trades[0]->GetDataPath(), QStringLiteral("Folio\\Acc1\\Transactions"));
    EXPECT_EQ(trades[0]->GetCount(), 0);   // records come from the pane, never from the file
    for (GraphMarkup* m : {static_cast<GraphMarkup*>(lines[0]), static_cast<GraphMarkup*>(news[0]),
                           static_cast<GraphMarkup*>(trades[0])})
        EXPECT_EQ(m->GetForm(), reopened.pane);
    EXPECT_TRUE(reopened.pane->SelectLabel(QStringLiteral("Timelines"), lines[0]));
    EXPECT_TRUE(reopened.pane->SelectLabel(QStringLiteral("Announcements"), news[0]));
    EXPECT_TRUE(reopened.pane->SelectLabel(QString::fromLatin1(trades[0]->Desc().labelTag), trades[0]));

    const QImage image = reopened.view.Paint();
    ASSERT_EQ(lines[0]->GetCount(), 1);
    ASSERT_EQ(news[0]->GetCount(), 1);
    const SSpanItem& line = lines[0]->Items().At(0);
    const SSpanItem& result = news[0]->Items().At(0);
    EXPECT_EQ(line.tag, QStringLiteral("Q1 close"));
    EXPECT_EQ(result.url.c_wstr(), QStringLiteral("https://example.org/r"));
    // Drawn where the first view drew them, inside the window's own pane.
    EXPECT_EQ(line.box, savedBox);
    ASSERT_FALSE(result.box.isNull());
    GraphAxis* x = reopened.pane->SelectAxis(QStringLiteral("Period"));
    ASSERT_NE(x, nullptr);
    EXPECT_LE(std::abs(result.box.center().x() - x->Axis2devX(apr10, 0)), 1);
    // The picture shows them: hidden, the window paints differently, by at least the
    // boxes' area.
    for (GraphMarkup* m : {static_cast<GraphMarkup*>(lines[0]), static_cast<GraphMarkup*>(news[0])})
        m->ObjectEoD(0);
    const QImage without = reopened.view.Paint();
    for (GraphMarkup* m : {static_cast<GraphMarkup*>(lines[0]), static_cast<GraphMarkup*>(news[0])})
        m->ObjectEoD(1);
    ASSERT_EQ(without.size(), image.size());
    int changed = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int xx = 0; xx < image.width(); ++xx)
            changed += image.pixel(xx, y) != without.pixel(xx, y);
    const int boxes = line.box.width() * line.box.height() + result.box.width() * result.box.height();
    EXPECT_GT(changed, boxes / 2);
    reopened.view.Paint();
    // Hits reach the restored items: a right click selects the announcement.
    EXPECT_EQ(news[0]->SelectItem(result.box.center(), 2), news[0]);
    EXPECT_EQ(news[0]->GetSelected(), &result);
}

}   // namespace ChartMarkupsWindowTest
