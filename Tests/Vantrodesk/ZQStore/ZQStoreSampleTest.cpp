// The sample product store beside the sample workspace.
#include "StoreExtract.h"
#include "WSWorkspace.h"
#include "ZQStoreSample.h"
#include "ZQStoreTestSupport.h"

using namespace ZQTest;

namespace {

// Both tests write generated stores into temporary folders and read them back through ZQStore. The
// first copies a workspace file, has ZQStore_WriteSample build SampleStore beside it, then walks
// the workspace tree and looks up in the store each DataSetPath it meets. The second has
// ZQStore_WriteBulkStore make numbered data sets, once without bars and once with a year of them.
// Bars are counted only after PageInDataset has run for their data set, and all this reading must
// leave the store unchanged.
const QString kShipped = QStringLiteral(VANTRO_SOURCE_DIR "/Samples/Sample.Vdeskws");

TEST(ZQStoreSample, EveryChartOfTheSampleWorkspaceFindsItsBarsAndTheBytesRepeat)
{
    // The same input is written in two separate folders, so that the two results can be compared
    // with each other.
    QTemporaryDir a, b;
    for (QTemporaryDir* d : {&a, &b}) {
        ASSERT_TRUE(QFile::copy(kShipped, d->filePath("Sample.Vdeskws")));
        ASSERT_TRUE(ZQStore_WriteSample(d->filePath("Sample.Vdeskws")));
    }
    // Snapshot keys each file by its path below the given folder, so the differing temporary
    // folder names do not enter the comparison.
    EXPECT_EQ(Snapshot(a.filePath("SampleStore")), Snapshot(b.filePath("SampleStore")));
    EXPECT_FALSE(ZQStore_WriteSample(a.filePath("Sample.Vdeskws"))) << "an existing store is not overwritten";
    // The last argument permits writing over the existing store; the default shape is spelled out
    // only to reach it.
    EXPECT_TRUE(ZQStore_WriteSample(a.filePath("Sample.Vdeskws"), ZQStoreSampleShape(), true));

    std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(a.filePath("Sample.Vdeskws"), VantroMgr::ModeOpen));
    ASSERT_TRUE(ws);
    const QString folder = WS_ResolveStoreEntry(ws.get(), ws->GetRoot().r_Attr().SelectItem("ZQStore").Child(0).r_data().c_wstr());
    ZQStore store;
    store.Restore(folder, ws.get());
    EXPECT_EQ(store.Title(), "Datastore Attachment - SampleStore");
    int charts = 0, shorts = 0, sets = 0;
    for (VantroRecurs r(ws->GetRoot()); !r.IsEoRecurs(); ++r) {
        const QString path = r.r_item().r_Attr().SelectItem("DataSetPath").r_data().c_wstr();
        // Push comes before the continue, so the walk also goes down below items that have no path
        // of their own.
        r.Push();
        if (path.isEmpty())
            continue;
        ++charts;
        const DovraField set = store.Root().SelectObject(path);
        ASSERT_FALSE(set.IsVoid()) << qPrintable(path);
        ASSERT_TRUE(ZQStore::IsPriceSet(set));
        ASSERT_TRUE(store.PageInDataset(set.GetQelpos()));
        // The heading's items: the name the data set is described by, the market as exchange.
        const QString description = set.SelectItem("Description").r_data().c_wstr();
        // The added space makes the whole name match: a set AB is not satisfied by a description
        // starting with ABC.
        EXPECT_TRUE(description.startsWith(set.GetName() + u' ')) << qPrintable(path);
        EXPECT_EQ(set.r_Attr().SelectItem("StockName").r_data().c_wstr(), description) << qPrintable(path);
        // Index 2 is the third part of the path, so A\B\C\D gives C; a shorter path gives an empty
        // string instead of a failure.
        EXPECT_EQ(set.r_Attr().SelectItem("ExchangeCode").r_data().c_wstr(), path.split(u'\\').value(2)) << qPrintable(path);
        OHLCvsLimits limits;
        DStoreExtract_OHLCvsLimits(set, limits);
        // 5 to 30 years of weekday bars: at least 5 * 250 day bars, at most 30 * 262.
        EXPECT_GE(limits.nItems, 5 * 250) << qPrintable(path);
        // The bound is 7860 + 390 = 8250 items, which leaves 13 a year above the weekday count.
        EXPECT_LE(limits.nItems, 30 * 262 + 30 * 13) << qPrintable(path);
    }
    EXPECT_EQ(charts, 36);
    for (VantroRecurs r(store.Root()); !r.IsEoRecurs(); ++r) {
        sets += ZQStore::IsPriceSet(r.r_item());
        shorts += r.r_item().r_Attr().Exists("$SHORTS");
        // The walk enters only items with $Folder, so nothing below other items is counted.
        if (ZQStore::Has(r.r_item(), "$Folder"))
            r.Push();
    }
    EXPECT_GE(sets, 20);
    EXPECT_GT(shorts, 0);
    const DovraField markup = store.Root().SelectObject("Avalon\\Politics");
    ASSERT_FALSE(markup.IsVoid());
    EXPECT_EQ(ZQStore::KindOf(markup.SelectItem("Elections")), ZQSKind::EventSet);
    EXPECT_EQ(ZQStore::KindOf(markup.SelectItem("Terms")), ZQSKind::TimeSet);
    EXPECT_EQ(ZQStore::KindOf(markup.SelectItem("Recessions")), ZQSKind::ShadeSet);
    EXPECT_FALSE(store.IsChanged()) << "reading the sample changes nothing";
}

} // namespace

TEST(ZQStoreSample, TheBulkStoreKeepsItsBarsInPageFilesOnly)
{
    QTemporaryDir dir;
    // 501 data sets: 250 per market and two markets per country, so the last
    // one opens Country1 with its Market2.
    const QString big = dir.filePath("Big");
    ASSERT_TRUE(ZQStore_WriteBulkStore(big, 501, 0));
    {
        ZQStore store;
        store.Open(big, nullptr);
        EXPECT_EQ(store.Root().GetName(), "Big");
        // Sets count from 0 and market numbers run on across countries: 499 / 250 gives Market1,
        // still in Country0, while 500 / 250 gives Market2, the first of Country1.
        EXPECT_FALSE(store.Root().SelectObject("Country0\\Market1\\SET00499").IsVoid());
        EXPECT_FALSE(store.Root().SelectObject("Country1\\Market2\\SET00500").IsVoid());
        EXPECT_EQ(store.Root().SelectItem("Country0").GetCount(), 2);
    }
    EXPECT_FALSE(QFileInfo::exists(big + "/Country0.Vdeskcountry"));

    // With bars: one page file per data set; the root file holds none.
    const QString small = dir.filePath("Small");
    ASSERT_TRUE(ZQStore_WriteBulkStore(small, 3, 1));
    const QString page = small + "/Country0.Vdeskcountry/Market0.Vdeskmarket/SET00002.VdeskOHLCvs";
    ASSERT_TRUE(QFileInfo(page).isFile());
    ZQStore store;
    store.Open(small, nullptr);
    const DovraField set = store.Root().SelectObject("Country0\\Market0\\SET00002");
    ASSERT_FALSE(set.IsVoid());
    // The node exists after Open but stays empty until PageInDataset fills it from its page file.
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_FALSE(store.IsChanged()) << "after open";
    EXPECT_FALSE(store.Mgr()->IsModified()) << "after open";
    ASSERT_TRUE(store.PageInDataset(set.GetQelpos()));
    EXPECT_FALSE(store.Mgr()->IsModified()) << "after page-in";
    // One year of weekday bars ending 2026-11-30: about 261 bars in two calendar years.
    OHLCvsLimits limits;
    DStoreExtract_OHLCvsLimits(set, limits);
    EXPECT_GE(limits.nItems, 255);
    EXPECT_LE(limits.nItems, 263);
    EXPECT_FALSE(store.IsChanged());
}
