// What an item keeps besides its value and lists: its name (shared between
// items of the same name), list permissions, paging flags and its position.
#include "DovraField.h"
#include "VantroMgr.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

TEST(DovraItemExtras, RenamingOneItemLeavesItsNamesakesAlone)
{
    DovraField root(QStringLiteral("Root"));
    DovraField a = root.r_Desc().PushBack("Same", 1);
    DovraField b = root.r_Desc().PushBack("Same", 2);
    DovraField c = root.r_Desc().PushBack("same", 3);
    EXPECT_TRUE(a.r_name().c_name(QStringLiteral("Other")));
    EXPECT_EQ(a.GetName(), QStringLiteral("Other"));
    EXPECT_EQ(b.GetName(), QStringLiteral("Same"));
    EXPECT_EQ(c.GetName(), QStringLiteral("same"));   // case kept per item
    EXPECT_EQ(root.SelectItem("OTHER"), a);
    EXPECT_TRUE(b.r_name().c_name(QString()));
    EXPECT_EQ(b.GetName(), QString());
    EXPECT_EQ(c.GetName(), QStringLiteral("same"));
}

TEST(DovraItemExtras, PermissionsAndPagingFlagsAreKeptApartAndCopied)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(dir.filePath("flags.Vdeskroot"), 2, 2048, 0));
    ASSERT_TRUE(mgr);
    DovraField item = mgr->GetRoot().DeclareItem("Item");
    EXPECT_EQ(item.r_Desc().GetPermissions(), 0u);
    EXPECT_EQ(item.r_Attr().GetPermissions(), 0u);
    EXPECT_EQ(mgr->PageFlags(item, 0, 0), 0u);
    EXPECT_EQ(item.r_Desc().SetPermissions(0x84, 0), 0x84u);
    EXPECT_EQ(item.r_Attr().SetPermissions(0x21, 0), 0x21u);
    EXPECT_EQ(mgr->PageFlags(item, 0x12, 0), 0x12u);
    EXPECT_EQ(mgr->PageFlags(item, 0x01, 0x02), 0x11u);
    EXPECT_EQ(item.r_Desc().GetPermissions(), 0x84u);
    EXPECT_EQ(item.r_Attr().GetPermissions(), 0x21u);
    const DovraField copy = item.Clone();
    EXPECT_EQ(copy.r_Desc().GetPermissions(), 0x84u);
    EXPECT_EQ(copy.r_Attr().GetPermissions(), 0x21u);
    EXPECT_EQ(item.r_Desc().SetPermissions(0, 0xff), 0u);
    EXPECT_EQ(copy.r_Desc().GetPermissions(), 0x84u);
    // Kept through an image too, with the children that follow them.
    copy.r_Desc().PushBack("Kid", 5);
    DovraField loaded;
    ASSERT_TRUE(Dovra_Deserialise(Dovra_Serialise(copy), loaded));
    EXPECT_EQ(loaded.r_Desc().GetPermissions(), 0x84u);
    EXPECT_EQ(loaded.r_Attr().GetPermissions(), 0x21u);
    EXPECT_EQ(loaded.Child(0).r_data().c_int(), 5);
}

TEST(DovraItemExtras, PositionsNameTheirItemUntilItIsFreed)
{
    DovraField root(QStringLiteral("Root"));
    DovraField a = root.DeclareItem("A");
    const Qelpos pa = a.GetQelpos();
    const Qelpos pr = root.GetQelpos();
    ASSERT_NE(pa, QelposNone);
    EXPECT_NE(pa, pr);
    a.DeclareItem("Kid", 1);   // lists made after the position: it stays
    EXPECT_EQ(a.GetQelpos(), pa);
    EXPECT_EQ(Qelpos_Resolve(pa), a);
    EXPECT_TRUE(a.Drop());
    EXPECT_EQ(Qelpos_Resolve(pa), a);   // detached, still held
    a = DovraField();
    EXPECT_TRUE(Qelpos_Resolve(pa).IsVoid());
    EXPECT_EQ(Qelpos_Resolve(pr), root);
}

// Trees of the same names built and freed on several threads at once (the
// names are shared records counted across threads).
TEST(DovraItemExtras, SameNamesOnSeveralThreads)
{
    std::vector<std::thread> threads;
    std::vector<int> found(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &found] {
            for (int round = 0; round < 20; ++round) {
                DovraField root(QStringLiteral("Root"));
                for (int i = 0; i < 200; ++i)
                    root.r_Desc().PushBack(QStringLiteral("N%1").arg(i % 10), i);
                DovraField copy = root.Clone();
                root = DovraField();
                found[size_t(t)] += copy.Exists(QStringLiteral("n7")) ? 1 : 0;
                if (copy.Child(199).GetName() != QStringLiteral("N9"))
                    found[size_t(t)] = -1000;
            }
        });
    for (auto& th : threads)
        th.join();
    for (int f : found)
        EXPECT_EQ(f, 20);
}

// A block handed out by c_blob() is a value: writing the item's block later,
// in place or after it was shared, never changes what was handed out.
TEST(DovraItemExtras, WritingABlockLeavesEarlierCopiesAlone)
{
    DovraField item(QStringLiteral("Bars"), DovraData(QByteArray("abcdef"), 34));
    DovraData bound = item.r_data();
    char* p = bound.c_vBlob();
    ASSERT_NE(p, nullptr);
    p[0] = 'X';   // not shared: written in place
    EXPECT_EQ(item.r_data().c_blob(), QByteArray("Xbcdef"));
    const QByteArray before = item.r_data().c_blob();
    p = bound.c_vBlob();
    p[1] = 'Y';
    EXPECT_EQ(before, QByteArray("Xbcdef"));
    EXPECT_EQ(item.r_data().c_blob(), QByteArray("XYcdef"));
    EXPECT_EQ(item.r_data().c_size(), 6);
    // Text values share and compare the same way.
    item.r_data() = DovraData(QStringLiteral("text"));
    const QString t = item.r_data().c_wstr();
    item.r_data() = DovraData(QStringLiteral("other"));
    EXPECT_EQ(t, QStringLiteral("text"));
    EXPECT_EQ(item.r_data().c_size(), 10);
    EXPECT_EQ(item.r_data(), DovraData(QStringLiteral("other")));
    EXPECT_NE(item.r_data(), DovraData(QStringLiteral("othe")));
    // An empty block gives a usable pointer and a size of 0.
    item.r_data() = DovraData(QByteArray(), 32);
    EXPECT_NE(item.r_data().c_vBlob(), nullptr);
    EXPECT_EQ(item.r_data().c_size(), 0);
}
