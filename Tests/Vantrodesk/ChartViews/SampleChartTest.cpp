// The sample workspace's first price chart and first point-and-figure chart on
// the generated sample store, as the program opens them: a long daily history,
// candles (or boxes) in the window, the heading filled, no error reported and
// the store files untouched.
#include "CVantroOHLCvView.h"
#include "PumpSettled.h"
#include "CVantroPFigureView.h"
#include "ChartFactory.h"
#include "ChartIndicatorViews.h"
#include "ChartViewCommon.h"

#include "Annotations/DTools/GraphDTool.h"
#include "Annotations/DTools/GraphDToolFibiVert.h"
#include "Annotations/Markups/GraphMarkupEvents.h"
#include "Annotations/DTools/GraphDToolLine.h"
#include "Controls/ChartPFigureCtrl.h"
#include "DSeries/GraphDSeriesPFigure.h"

#include "../ZQStore/ZQStoreTestSupport.h"

#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLegend.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/GraphOHLCvsDSet.h"

#include "DovrauiPump.h"
#include "Qelpevent.h"
#include "WSWorkspace.h"
#include "ZQStoreSample.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QSet>
#include <gtest/gtest.h>

using namespace ZQTest;

namespace {

// The sample workspace copied beside its generated product store, the store
// restored; the files as they were before anything opened.
class SampleChart : public testing::Test
{
protected:
    void SetUp() override
    {
        const QString wsPath = m_dir.filePath(QStringLiteral("Sample.Vdeskws"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTRO_SOURCE_DIR "/Samples/Sample.Vdeskws"), wsPath));
        ASSERT_TRUE(ZQStore_WriteSample(wsPath));
        m_ws.reset(VantroMgr::Factory(wsPath, VantroMgr::ModeOpen));
        ASSERT_TRUE(m_ws);
        m_folder = WS_ResolveStoreEntry(m_ws.get(), m_ws->GetRoot().r_Attr().SelectItem("ZQStore").Child(0).r_data().c_wstr());
        m_before = Snapshot(m_folder);
        m_store = std::make_unique<ZQStore>();
        m_store->Restore(m_folder, m_ws.get());
    }
    // The first node of the workspace that carries the attribute.
    DovraField FirstNode(const QString& attribute) const
    {
        for (VantroRecurs r(m_ws->GetRoot()); !r.IsEoRecurs(); ++r) {
            if (r.r_item().r_Attr().Exists(attribute))
                return r.r_item();
            r.Push();
        }
        return DovraField();
    }
    QString DocPath(const DovraField& node) const { return DocOpenPath(WPARAM(m_ws.get()), LPARAM(node.GetQelpos())); }
    // The first price chart opened and painted at 1200 x 800, reporting nothing.
    CVantroOHLCvView* OpenFirstPriceView(std::unique_ptr<QWidget>& w)
    {
        const DovraField chart = FirstNode(QStringLiteral("$Charts"));
        EXPECT_TRUE(chart);
        QelpeventCapture capture;
        w.reset(ChartViews_OpenPriceView(m_ws.get(), DocPath(chart)));
        if (!w)
            return nullptr;
        auto* view = static_cast<CVantroOHLCvView*>(w.get());
        view->resize(1200, 800);
        view->grab();
        EXPECT_EQ(capture.Count(), 0u);
        return view;
    }
    // The store closed without saving: its files are as they were.
    void ExpectStoreUnchanged()
    {
        m_store.reset();
        EXPECT_EQ(Snapshot(m_folder), m_before);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<VantroMgr> m_ws;
    QString m_folder;
    QMap<QString, QByteArray> m_before;
    std::unique_ptr<ZQStore> m_store;
};

} // namespace

TEST_F(SampleChart, TheFirstPriceChartShowsTwentyYearsOfDailyBars)
{
    {
        std::unique_ptr<QWidget> w;
        CVantroOHLCvView* view = OpenFirstPriceView(w);
        ASSERT_TRUE(view);
        const GraphOHLCvsDSet* bars = view->Stack().GetOHLCvsDSet();
        ASSERT_NE(bars, nullptr);
        int days = 0;
        for (const OHLCvsDSet& b : bars->GetOHLCvsDataset())
            days += b.unit == u'D';
        EXPECT_GE(days, 20 * 250);
        EXPECT_GE(view->Model().LastDate(5) - view->Model().FirstDate(5), 20 * 365.0);
        EXPECT_FALSE(view->Legend()->Code().isEmpty());
        EXPECT_EQ(view->ChartRects().size(), 1);
    }
    ExpectStoreUnchanged();
}

TEST_F(SampleChart, ThePFigureNodeShowsItsChart)
{
    {
        const DovraField node = FirstNode(QStringLiteral("$PFigure"));
        ASSERT_TRUE(node);
        QelpeventCapture capture;
        std::unique_ptr<QWidget> w(ChartViews_OpenPFigureView(m_ws.get(), DocPath(node)));
        ASSERT_TRUE(w);
        auto* view = static_cast<CVantroPFigureView*>(w.get());
        view->resize(1200, 800);
        const QImage image = view->grab().toImage();
        EXPECT_EQ(capture.Count(), 0u);
        ASSERT_EQ(view->Charts().size(), 1u);
        ASSERT_TRUE(view->Series());
        EXPECT_FALSE(view->Legend()->Code().isEmpty());
        EXPECT_EQ(view->Model().PeriodUnits(), 5);

        // Boxes of twenty years of closes, and the window is full of them.
        const PFigureViewModel& m = view->Model();
        EXPECT_GT(m.LastX() - m.FirstX(), double(m.VisibleColumns()));
        EXPECT_EQ(m.VisibleColumns(), view->viewport()->width() / view->GridSize());
        int shown = 0;
        for (const GraphDSet* item : view->Series()->GetGraphDSet()) {
            const auto* box = static_cast<const PFigureItem*>(item);
            shown += box->glyph && box->column >= m.ZoomPeriodMin() && box->column <= m.PeriodEnd();
        }
        EXPECT_GE(shown, 20);

        // The plot area is drawn: more than a background and its grid.
        const QRect plot = view->PlotRect(view->Chart()).translated(view->viewport()->pos()).intersected(image.rect());
        ASSERT_GT(plot.width(), 100);
        ASSERT_GT(plot.height(), 100);
        QSet<QRgb> colours;
        for (int y = plot.top(); y <= plot.bottom(); y += 2)
            for (int x = plot.left(); x <= plot.right(); x += 2)
                colours.insert(image.pixel(x, y));
        EXPECT_GE(colours.size(), 3);

        // Its margins follow its widest value labels as the price view's stack does:
        // after a paint, and after scrolling to another range, nothing is left to align.
        const std::vector<ChartCtrl*> charts(view->Charts().begin(), view->Charts().end());
        EXPECT_FALSE(ChartViews_AlignMargins(charts, charts, view->Legend())) << "as opened";
        for (QScrollBar* bar : {view->verticalScrollBar(), view->horizontalScrollBar()}) {
            bar->setValue(bar->minimum());
            view->grab();
            EXPECT_FALSE(ChartViews_AlignMargins(charts, charts, view->Legend())) << "scrolled to the start";
        }
    }
    ExpectStoreUnchanged();
}

namespace {

// The device points of a tool's ends as the chart draws them now.
struct Ends
{
    QPoint first, second;
};

Ends EndsOf(GraphDItem* item)
{
    auto* tool = dynamic_cast<GraphDTool*>(item);
    const std::vector<QPoint> ends = tool ? tool->PlacedEnds() : std::vector<QPoint>{};
    if (ends.size() < 2)
        return {QPoint(-1000, -1000), QPoint(-1000, -1000)};
    return {ends[0], ends[1]};
}

bool Near(const QPoint& a, const QPoint& b)
{
    return std::abs(a.x() - b.x()) <= 2 && std::abs(a.y() - b.y()) <= 2;
}

// The price view of the sample shown on the screen, driven with real mouse events.
class SampleChartMouse : public SampleChart
{
protected:
    void SetUp() override
    {
        SampleChart::SetUp();
        // The program registers the indicator windows once at start, for its whole life;
        // the process of the tests gets the factory back as it found it (see TearDown).
        for (const ChartKindInfo& k : ChartFactory_Kinds())
            if (!ChartFactory_IsRegistered(QString::fromLatin1(k.keyword)))
                m_unregistered << QString::fromLatin1(k.keyword);
        ChartViews_RegisterIndicatorCharts();
        const DovraField chart = FirstNode(QStringLiteral("$Charts"));
        ASSERT_TRUE(chart);
        m_widget.reset(ChartViews_OpenPriceView(m_ws.get(), DocPath(chart)));
        ASSERT_TRUE(m_widget);
        m_view = static_cast<CVantroOHLCvView*>(m_widget.get());
        m_view->resize(1200, 700);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view));
        Settle();
    }
    void TearDown() override
    {
        m_widget.reset();
        for (const QString& keyword : m_unregistered)
            ChartFactory_Unregister(keyword);
        SampleChart::TearDown();
    }
    void Settle()
    {
        VantroTest::PumpSettled();
        QApplication::processEvents();
        m_view->grab();
        m_view->PriceChart()->grab();
    }
    // A period unit (5 day, 4 week, 3 month), a zoom command (0: as it is) and a place in the
    // scroll range (a fraction of it; < 0: as it is), each step painted.
    void Show(int unit, int zoom, double scroll)
    {
        m_view->SetPeriodUnits(unit);
        Settle();
        if (zoom)
            m_view->OnCommand(zoom);
        Settle();
        if (scroll >= 0) {
            QScrollBar* h = m_view->horizontalScrollBar();
            h->setValue(h->minimum() + int(scroll * (h->maximum() - h->minimum())));
        }
        Settle();
    }
    QRect Plot() const
    {
        const RECT& r = m_view->PriceChart()->GetGraphForm()->GetClientRectGraph();
        return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    }
    // A chart's plot in the view's coordinates.
    QRect PlotOf(ChartCtrl* c) const
    {
        const RECT& r = c->GetGraphForm()->GetClientRectGraph();
        return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)).translated(m_view->ChartRect(c).topLeft());
    }
    // Where the last bar of the unit stands in the price pane, in the view's coordinates.
    int LastBarX() const
    {
        ChartCtrl* price = m_view->PriceChart();
        GraphAxis* period = price->GetGraphForm()->SelectAxis(QStringLiteral("Period"));
        const int unit = m_view->Model().PeriodUnits();
        return period ? period->World2devX(m_view->Model().LastDate(unit), 0) + m_view->ChartRect(price).left() : -1;
    }
    GraphFormDTools* Tools() const { return m_view->PriceChart()->GetGraphForm()->SelectDTools(QStringLiteral("DTools")); }
    // Arms a tool button and places the tool: by a drag, or by two clicks with moves between.
    GraphDItem* Place(int button, QPoint a, QPoint b, bool clicks)
    {
        ChartCtrl* chart = m_view->PriceChart();
        const int before = Tools()->GetCount();
        m_view->OnCommand(button);
        EXPECT_EQ(chart->cursor().shape(), Qt::CrossCursor) << "an armed tool shows a cross";
        QTest::mouseMove(chart, (a + b) / 2);   // moves before the press do not lay the tool out
        QTest::mouseMove(chart, a);
        QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, a);
        if (clicks) {
            QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, a);
            EXPECT_EQ(Tools()->GetCount(), before) << "a click gives only the first end";
        }
        QTest::mouseMove(chart, (a + b) / 2);
        QTest::mouseMove(chart, b);
        if (clicks)
            QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, b);
        QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, b);
        VantroTest::PumpSettled();
        EXPECT_EQ(Tools()->GetCount(), before + 1);
        EXPECT_NE(chart->cursor().shape(), Qt::CrossCursor) << "placed: the cross goes";
        return Tools()->GetCount() > before ? Tools()->GetItem(Tools()->GetCount() - 1) : nullptr;
    }

    std::unique_ptr<QWidget> m_widget;
    CVantroOHLCvView* m_view = nullptr;
    QStringList m_unregistered;   // chart kinds the factory had no window for before the test
};

} // namespace

TEST_F(SampleChartMouse, ToolEndsLieWhereTheButtonWentDownAndUpAtEveryZoomScrollAndUnit)
{
    struct Row
    {
        const char* name;
        int unit, zoom;
        double scroll;   // as Show takes them
    };
    const Row rows[] = {
        {"daily as opened", 5, 0, -1},
        {"daily, one year, at the start", 5, ChartCmd::ID_ZOOM_1YEAR, 0.0},
        {"daily, one year, in the middle", 5, ChartCmd::ID_ZOOM_1YEAR, 0.5},
        {"daily, five years, at the end", 5, ChartCmd::ID_ZOOM_5YEARS, 1.0},
        {"weekly, two years, a third in", 4, ChartCmd::ID_ZOOM_2YEARS, 0.33},
        {"weekly, automatic", 4, ChartCmd::ID_ZOOM_AUTO, 0.7},
        {"monthly, ten years, at the end", 3, ChartCmd::ID_ZOOM_10YEARS, 1.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Show(r.unit, r.zoom, r.scroll);
        const QRect plot = Plot();
        ASSERT_GT(plot.width(), 200);
        ASSERT_GT(plot.height(), 100);
        const QPoint a(plot.left() + plot.width() * 3 / 10, plot.top() + plot.height() * 7 / 10);
        const QPoint b(plot.left() + plot.width() * 7 / 10 + 3, plot.top() + plot.height() / 4);
        struct Try
        {
            const char* how;
            int button;
            bool clicks;
        };
        for (const Try& t : {Try{"line dragged", ChartCmd::ToolLine, false}, Try{"line clicked", ChartCmd::ToolLine, true},
                             Try{"retracement dragged", ChartCmd::ToolRetracement, false}}) {
            GraphDItem* tool = Place(t.button, a, b, t.clicks);
            ASSERT_NE(tool, nullptr) << t.how;
            Settle();   // a paint after placing lays the axes out again: the ends stay
            const Ends e = EndsOf(tool);
            EXPECT_TRUE(Near(e.first, a)) << t.how << ": first end " << e.first.x() << "," << e.first.y() << " pressed "
                                          << a.x() << "," << a.y();
            EXPECT_TRUE(Near(e.second, b)) << t.how << ": second end " << e.second.x() << "," << e.second.y()
                                           << " released " << b.x() << "," << b.y();
        }
    }
}

TEST_F(SampleChartMouse, EveryPaneMapsADateToOneXAndTheEndOfTheScrollShowsTheLastBar)
{
    m_view->OnChartAdd(32953);   // RSI
    m_view->OnChartAdd(32960);   // MACD
    Settle();
    ASSERT_EQ(m_view->Stack().GetShownCharts().size(), 3u);
    {
        SCOPED_TRACE("as opened");
        const QRect plot = PlotOf(m_view->PriceChart());
        // The last bar's slot begins at most a few bars before the right edge.
        const int x = LastBarX();
        const ChartZoom::BarGeometry g = m_view->Model().BarGeometry(m_view->PlotWidth());
        EXPECT_LE(x, plot.right() + 1) << "a chart opens on its latest bars";
        EXPECT_LE(plot.right() - x, 3 * (g.width + g.gap) + 2) << "a chart opens on its latest bars";
    }
    struct Row
    {
        const char* name;
        int unit, zoom;
        double scroll;
    };
    const Row rows[] = {
        {"daily, one year, start", 5, ChartCmd::ID_ZOOM_1YEAR, 0.0},
        {"daily, one year, end", 5, ChartCmd::ID_ZOOM_1YEAR, 1.0},
        {"daily, automatic, end", 5, ChartCmd::ID_ZOOM_AUTO, 1.0},
        {"weekly, five years, middle", 4, ChartCmd::ID_ZOOM_5YEARS, 0.5},
        {"weekly, two years, end", 4, ChartCmd::ID_ZOOM_2YEARS, 1.0},
        {"monthly, ten years, end", 3, ChartCmd::ID_ZOOM_10YEARS, 1.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Show(r.unit, r.zoom, r.scroll);
        const QRect price = PlotOf(m_view->PriceChart());
        for (ChartCtrl* c : m_view->Stack().GetShownCharts()) {
            const QRect plot = PlotOf(c);
            EXPECT_EQ(plot.left(), price.left()) << c->r_MainSeriesTag().toStdString();
            EXPECT_EQ(plot.right(), price.right()) << c->r_MainSeriesTag().toStdString();
        }
        if (r.scroll == 1.0) {
            // The end of the scroll range: the last bar inside the plot, no empty stretch
            // after it wider than a few bars.
            const int x = LastBarX();
            const ChartZoom::BarGeometry g = m_view->Model().BarGeometry(m_view->PlotWidth());
            const int step = g.width + g.gap;
            EXPECT_GE(x, price.left());
            EXPECT_LE(x + g.width, price.right() + 1) << "the last bar stands whole in the plot";
            EXPECT_LE(price.right() - x, 3 * step + 2) << "x " << x << " plot right " << price.right() << " step " << step;
        }
    }
}

// A chart at its latest bars whose window is made wider or narrower keeps its last bar
// at the plot's right edge, whether or not it had been painted at its first size: the
// automatic zoom fits more or fewer bars, and the window stays at the end of the data
// with its scroll bar at the end of its range.
TEST_F(SampleChartMouse, AResizedChartAtItsEndKeepsTheLastBarAtTheRightEdge)
{
    struct Row
    {
        const char* name;
        int width;
    };
    const Row rows[] = {{"wider", 1600}, {"narrower", 900}, {"wider again", 1400}};
    ASSERT_TRUE(m_view->Model().ZAuto());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        m_view->resize(r.width, 700);
        Settle();
        const QRect plot = PlotOf(m_view->PriceChart());
        ASSERT_GT(plot.width(), r.width / 2);
        const int x = LastBarX();
        const ChartZoom::BarGeometry g = m_view->Model().BarGeometry(m_view->PlotWidth());
        EXPECT_LE(x + g.width, plot.right() + 1) << "the last bar stands whole in the plot";
        EXPECT_LE(plot.right() - x, 3 * (g.width + g.gap) + 2)
            << "x " << x << " plot right " << plot.right() << ": empty time after the last bar";
        const QScrollBar* h = m_view->horizontalScrollBar();
        EXPECT_GT(h->maximum(), 0);
        EXPECT_EQ(h->value(), h->maximum());
    }
}

// Every kind of drawing tool, placed by a drag through the real chart window, lands
// where the mouse is at every unit, zoom and scroll: a two-ended kind from the press
// to the release, a bar from the press to the release's X at the press's value, a
// shape centred and the horizontal retracement's anchor where the button went up.
TEST_F(SampleChartMouse, EveryToolKindLandsWhereTheMouseIs)
{
    enum class Lands { PressAndRelease, PressAndReleaseX, Release, ReleaseX };
    struct Kind
    {
        const char* name;
        int button;
        Lands lands;
    };
    const Kind kinds[] = {
        {.name = "trend line", .button = ChartCmd::ToolLine, .lands = Lands::PressAndRelease},
        {.name = "channel", .button = ChartCmd::ToolChannel, .lands = Lands::PressAndRelease},
        {.name = "wedge", .button = ChartCmd::ToolWedge, .lands = Lands::PressAndRelease},
        {.name = "flag", .button = ChartCmd::ToolFlag, .lands = Lands::PressAndRelease},
        {.name = "retracement", .button = ChartCmd::ToolRetracement, .lands = Lands::PressAndRelease},
        {.name = "fans", .button = ChartCmd::ToolFans, .lands = Lands::PressAndRelease},
        {.name = "tag", .button = ChartCmd::ToolTag, .lands = Lands::PressAndRelease},
        {.name = "support bar", .button = ChartCmd::ToolSRBar, .lands = Lands::PressAndReleaseX},
        {.name = "price bar", .button = ChartCmd::ToolPBar, .lands = Lands::PressAndReleaseX},
        {.name = "circle", .button = ChartCmd::ToolCircle, .lands = Lands::Release},
        {.name = "ellipse", .button = ChartCmd::ToolEllipse, .lands = Lands::Release},
        {.name = "block", .button = ChartCmd::ToolBlock, .lands = Lands::Release},
        {.name = "horizontal retracement", .button = ChartCmd::ToolHorizontal, .lands = Lands::ReleaseX},
    };
    struct Shown
    {
        const char* name;
        int unit, zoom;
        double scroll;
    };
    const Shown views[] = {
        {.name = "daily as opened", .unit = 5, .zoom = 0, .scroll = -1},
        {.name = "weekly, two years, a third in", .unit = 4, .zoom = ChartCmd::ID_ZOOM_2YEARS, .scroll = 0.33},
        {.name = "monthly, ten years, at the end", .unit = 3, .zoom = ChartCmd::ID_ZOOM_10YEARS, .scroll = 1.0},
    };
    for (const Shown& v : views) {
        SCOPED_TRACE(v.name);
        Show(v.unit, v.zoom, v.scroll);
        const QRect plot = Plot();
        ASSERT_GT(plot.width(), 200);
        const QPoint a(plot.left() + plot.width() / 4, plot.top() + plot.height() * 2 / 3);
        const QPoint b(plot.left() + plot.width() * 3 / 5 + 1, plot.top() + plot.height() / 3);
        for (const Kind& k : kinds) {
            SCOPED_TRACE(k.name);
            auto* tool = dynamic_cast<GraphDTool*>(Place(k.button, a, b, false));
            ASSERT_NE(tool, nullptr);
            Settle();
            const std::vector<QPoint> ends = tool->PlacedEnds();
            ASSERT_GE(ends.size(), k.lands == Lands::Release || k.lands == Lands::ReleaseX ? 1u : 2u);
            auto text = [](const QPoint& p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); };
            switch (k.lands) {
            case Lands::PressAndRelease:
                EXPECT_TRUE(Near(ends[0], a)) << "first end " << text(ends[0]) << ", pressed " << text(a);
                EXPECT_TRUE(Near(ends[1], b)) << "second end " << text(ends[1]) << ", released " << text(b);
                break;
            case Lands::PressAndReleaseX:
                EXPECT_TRUE(Near(ends[0], a)) << "first end " << text(ends[0]) << ", pressed " << text(a);
                EXPECT_TRUE(Near(ends[1], QPoint(b.x(), a.y()))) << "second end " << text(ends[1]) << ", released " << text(b);
                break;
            case Lands::Release:
                EXPECT_TRUE(Near(ends[0], b)) << "centre " << text(ends[0]) << ", released " << text(b);
                break;
            case Lands::ReleaseX:
                EXPECT_LE(std::abs(ends[0].x() - b.x()), 2) << "anchor " << text(ends[0]) << ", released " << text(b);
                break;
            }
        }
    }
}

// The sample saves the store's time lines and events on the first chart: both come
// back when it opens (the events wait for the store's pane, which this test has not).
TEST_F(SampleChart, TheFirstPriceChartRestoresItsTimeLinesAndEvents)
{
    {
        std::unique_ptr<QWidget> w;
        CVantroOHLCvView* view = OpenFirstPriceView(w);
        ASSERT_TRUE(view);
        GraphForm* form = view->PriceChart()->GetGraphForm();
        auto* terms = dynamic_cast<GraphMarkupTimelines*>(form->SelectMarkup(QStringLiteral("Terms")));
        ASSERT_TRUE(terms);
        ASSERT_EQ(terms->GetCount(), 1);
        EXPECT_EQ(terms->Items().At(0).tag, QStringLiteral("First term"));
        EXPECT_EQ(terms->Items().At(0).x1, 43466.0);   // 2019-01-01
        auto* elections = dynamic_cast<GraphMarkupEvents*>(form->SelectMarkup(QStringLiteral("Elections")));
        ASSERT_TRUE(elections);
        EXPECT_EQ(elections->GetEventsDataPath(), QStringLiteral("SampleStore\\Avalon\\Politics\\Elections"));
    }
    ExpectStoreUnchanged();
}
