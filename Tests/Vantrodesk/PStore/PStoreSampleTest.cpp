// The sample's personal store: listed by a sample workspace, written beside
// it with data sets with and without short positions, an event set and a
// trade set, and no download folder watched.
#include "PStoreItems.h"
#include "PStoreSample.h"

#include "StoreExtract.h"
#include "StoredBar.h"
#include "VantroMgr.h"
#include "WSSample.h"
#include "WSWorkspace.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>

TEST(PStoreSample, TheWorkspaceListsAStoreOfEveryKindOfItem)
{
    QTemporaryDir dir;
    const QString ws = dir.filePath("W.Vdeskws");
    WSSampleShape shape;
    shape.personalStore = true;
    ASSERT_TRUE(WS_WriteSample(ws, shape));
    ASSERT_TRUE(PStore_WriteSample(ws, true));
    const QString path = dir.filePath("SamplePDS.Vdeskpds");
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeOpen));
    ASSERT_TRUE(mgr);
    const DovraField root = mgr->GetRoot();
    EXPECT_EQ(root.GetName(), QStringLiteral("SamplePDS"));
    EXPECT_TRUE(root.r_Attr().Exists(PStoreKey::Marker));
    EXPECT_TRUE(root.r_Attr().Exists(PStoreKey::WSEvent));
    for (int slot = 0; slot < 3; ++slot) {
        MonitorJob job;
        EXPECT_FALSE(PStore_MonitorJob(root, slot, job)) << "the sample watches no folder";
    }
    const DovraField bhp = root.SelectObject("Mining\\BHP");
    const DovraField rio = root.SelectObject("Mining\\RIO");
    ASSERT_EQ(PStore_KindOf(bhp), PSKind::DataSet);
    ASSERT_EQ(PStore_KindOf(rio), PSKind::DataSet);
    EXPECT_TRUE(bhp.r_Attr().Exists(PStoreKey::Shorts));
    EXPECT_FALSE(rio.r_Attr().Exists(PStoreKey::Shorts));
    // 2 January 2024 is a Tuesday: the first bar; shorts only where "$SHORTS" is.
    EXPECT_EQ(bhp.SelectObject("Y2024\\M01\\D02").r_data().c_size(), kStoredBarShortsSize);
    EXPECT_EQ(rio.SelectObject("Y2024\\M01\\D02").r_data().c_size(), kStoredBarSize);
    EXPECT_FALSE(rio.SelectObject("Y2024\\M01\\D06")) << "a Saturday";
    EXPECT_EQ(PStore_KindOf(root.SelectObject("My records\\Results days")), PSKind::EventSet);
    EXPECT_EQ(root.SelectObject("My records\\Results days").GetCount(), 2);
    EXPECT_EQ(PStore_KindOf(root.SelectObject("My records\\Trades")), PSKind::TradeSet);

    // A store already there is kept.
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    mgr.reset();
    ASSERT_TRUE(PStore_WriteSample(ws, true));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// The sample's bars as the charts get them: every unit built from the day items. The
// values were worked out from the sample's price walk (weekdays 2 January to 28 March
// 2024, each day's price moved by 0.4 % times ((step * 7) mod 5 - 2); high, low and
// close 1 %, -1 % and +0.2 % of it) in a short script, not read from the store.
TEST(PStoreSample, TheBarsReadBackInEveryUnit)
{
    QTemporaryDir dir;
    const QString ws = dir.filePath("W.Vdeskws");
    WSSampleShape shape;
    shape.personalStore = true;
    ASSERT_TRUE(WS_WriteSample(ws, shape));
    ASSERT_TRUE(PStore_WriteSample(ws, false));
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(dir.filePath("SamplePDS.Vdeskpds"), VantroMgr::ModeOpen));
    ASSERT_TRUE(mgr);

    struct Row {
        const char* name;
        const char* dataSet;
        char16_t unit;
        int ymd;
        double open, high, low, close, volume, shorts;
        int share;
    };
    const Row rows[] = {
        {.name = "first day", .dataSet = "Mining\\BHP", .unit = u'D', .ymd = 20240102, .open = 44.64, .high = 45.0864,
         .low = 44.1936, .close = 44.72928, .volume = 100000, .shorts = 5000, .share = 1250},
        {.name = "February", .dataSet = "Mining\\BHP", .unit = u'M', .ymd = 20240201, .open = 44.98272283366123,
         .high = 45.43255006199784, .low = 44.16532437605743, .close = 45.058266934351536, .volume = 2226000,
         .shorts = 5900, .share = 1250},
        {.name = "the year", .dataSet = "Mining\\BHP", .unit = u'Y', .ymd = 20240101, .open = 44.64, .high = 45.4470912,
         .low = 44.15119334897286, .close = 45.04385020359209, .volume = 6667000, .shorts = 5700, .share = 1310},
        {.name = "the year without shorts", .dataSet = "Mining\\RIO", .unit = u'Y', .ymd = 20240101, .open = 117.056,
         .high = 119.17237247999999, .low = 115.77424033730654, .close = 118.11498497830809, .volume = 6667000,
         .shorts = 0, .share = 0},
    };
    for (const char* dataSet : {"Mining\\BHP", "Mining\\RIO"}) {
        OHLCvsPeriodList list;
        DStoreExtract_OHLCvsItems(mgr->GetRoot().SelectObject(QString::fromLatin1(dataSet)), list);
        std::map<char16_t, int> count;
        for (const OHLCvsPeriod& p : list)
            ++count[p.unit];
        // 63 weekdays, in 13 weeks (Sunday to Saturday), 3 months, 1 quarter, 1 year.
        EXPECT_EQ(count[u'D'], 63) << dataSet;
        EXPECT_EQ(count[u'W'], 13) << dataSet;
        EXPECT_EQ(count[u'M'], 3) << dataSet;
        EXPECT_EQ(count[u'Q'], 1) << dataSet;
        EXPECT_EQ(count[u'Y'], 1) << dataSet;
        for (const Row& r : rows) {
            if (QString::fromLatin1(r.dataSet) != QString::fromLatin1(dataSet))
                continue;
            const OHLCvsPeriod* bar = nullptr;
            for (const OHLCvsPeriod& p : list)
                if (p.unit == r.unit && p.date == Vantrostore_DateFromYmd(r.ymd))
                    bar = &p;
            ASSERT_NE(bar, nullptr) << r.name;
            auto near = [](double want) { return std::abs(want) * 1e-12; };
            EXPECT_NEAR(bar->open, r.open, near(r.open)) << r.name;
            EXPECT_NEAR(bar->high, r.high, near(r.high)) << r.name;
            EXPECT_NEAR(bar->low, r.low, near(r.low)) << r.name;
            EXPECT_NEAR(bar->close, r.close, near(r.close)) << r.name;
            EXPECT_EQ(bar->volume, r.volume) << r.name;
            EXPECT_EQ(bar->shorts, r.shorts) << r.name;
            EXPECT_EQ(bar->flags, r.share) << r.name;
        }
    }
}
