// The sample workspace's first price chart and first point-and-figure chart on
// the generated sample store, as the program opens them: a long daily history,
// candles (or boxes) in the window, the heading filled, no error reported and
// the store files untouched.
#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"

#include "Controls/ChartPFigureCtrl.h"
#include "DSeries/GraphDSeriesPFigure.h"

#include "../ZQStore/ZQStoreTestSupport.h"

#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphLegend.h"
#include "ObjectModel/GraphOHLCvsDSet.h"

#include "Qelpevent.h"
#include "WSWorkspace.h"
#include "ZQStoreSample.h"

#include <QImage>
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
        const DovraField chart = FirstNode(QStringLiteral("$Charts"));
        ASSERT_TRUE(chart);
        QelpeventCapture capture;
        std::unique_ptr<QWidget> w(ChartViews_OpenPriceView(m_ws.get(), DocPath(chart)));
        ASSERT_TRUE(w);
        auto* view = static_cast<CVantroOHLCvView*>(w.get());
        view->resize(1200, 800);
        view->grab();
        EXPECT_EQ(capture.Count(), 0u);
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
    }
    ExpectStoreUnchanged();
}
