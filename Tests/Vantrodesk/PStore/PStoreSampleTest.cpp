// The sample's personal store: listed by a sample workspace, written beside
// it with data sets with and without short positions, an event set and a
// trade set, and no download folder watched.
#include "PStoreItems.h"
#include "PStoreSample.h"

#include "StoredBar.h"
#include "VantroMgr.h"
#include "WSSample.h"
#include "WSWorkspace.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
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
