// The sample workspace's first price chart on the generated sample store, as
// the program opens it: a long daily history, candles in the window, the
// heading filled, no error reported and the store files untouched.
#include "CVantroOHLCvView.h"

#include "../ZQStore/ZQStoreTestSupport.h"

#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphLegend.h"
#include "ObjectModel/GraphOHLCvsDSet.h"

#include "Qelpevent.h"
#include "WSWorkspace.h"
#include "ZQStoreSample.h"

#include <gtest/gtest.h>

using namespace ZQTest;

TEST(SampleChart, TheFirstPriceChartShowsTwentyYearsOfDailyBars)
{
    QTemporaryDir dir;
    const QString wsPath = dir.filePath(QStringLiteral("Sample.Vdeskws"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTRO_SOURCE_DIR "/Samples/Sample.Vdeskws"), wsPath));
    ASSERT_TRUE(ZQStore_WriteSample(wsPath));
    std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(wsPath, VantroMgr::ModeOpen));
    ASSERT_TRUE(ws);
    const QString folder = WS_ResolveStoreEntry(ws.get(), ws->GetRoot().r_Attr().SelectItem("ZQStore").Child(0).r_data().c_wstr());
    const QMap<QString, QByteArray> before = Snapshot(folder);
    {
        ZQStore store;
        store.Restore(folder, ws.get());
        DovraField chart;
        for (VantroRecurs r(ws->GetRoot()); !r.IsEoRecurs() && !chart; ++r) {
            if (r.r_item().r_Attr().Exists(QStringLiteral("$Charts")))
                chart = r.r_item();
            r.Push();
        }
        ASSERT_TRUE(chart);
        QelpeventCapture capture;
        std::unique_ptr<QWidget> w(ChartViews_OpenPriceView(ws.get(), DocOpenPath(WPARAM(ws.get()), LPARAM(chart.GetQelpos()))));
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
    EXPECT_EQ(Snapshot(folder), before);
}
