// Merging the bar items of a data set into another (paging in and out).
#include "DovraField.h"
#include "StoreMerge.h"
#include "StoredBar.h"
#include <gtest/gtest.h>
#include <cfloat>

namespace StoreMergeTest_ns {

// Builds small trees of encoded bar records, merges one into another with ZQStore_MergeOHLCvsItems
// and checks what the target then holds. Bar encodes a record, Put appends it under a parent and
// returns the new field, so a year, month and day chain is built from the top down, and Read
// decodes a field again for comparison. NA marks a value the record does not have, where the
// target's own value is expected to stay. The expected return value counts merged or copied items,
// a copied subtree counting once, with -1 for a refusal.
constexpr double NA = -DBL_MAX;

// A negative shorts, the default, skips the short fields, and share is then ignored. Zero does not
// skip them: it sets bHasShorts with a position of 0.
QByteArray Bar(int32_t ymd, double o, double h, double l, double c, double v, double shorts = -1, int share = 0)
{
    StoredBar b = StoredBar_Make(ymd, o, h, l, c, v);
    if (shorts >= 0) {
        b.bHasShorts = true;
        b.dShorts = shorts;
        b.nShortsShare = share;
    }
    return StoredBar_Encode(b);
}

// Tags the bytes as DovraType_Bars without looking at them. The returned field serves as the
// parent for the next level.
DovraField Put(const DovraField& parent, const char* name, const QByteArray& rec)
{
    return parent.r_Desc().PushBack(QString::fromLatin1(name), DovraData(rec, DovraType_Bars));
}

StoredBar Read(const DovraField& item)
{
    StoredBar b;
    // gtest's ASSERT macros need a function returning void, so a failed decode is only recorded
    // here, with the item's path, and the bar is returned all the same.
    EXPECT_TRUE(StoredBar_Decode(item.r_data().c_blob(), b)) << qPrintable(Dovra_GetPath(item));
    return b;
}


TEST(StoreMerge, MissingItemsAreCopiedWithTheirSubtree)
{
    DovraField file(QStringLiteral("ABC"));
    DovraField node(QStringLiteral("ABC"));
    DovraField y = Put(node, "Y2021", Bar(20210101, NA, NA, NA, NA, NA));
    DovraField m = Put(y, "M03", Bar(20210301, NA, NA, NA, NA, NA));
    Put(m, "D15", Bar(20210315, 1, 2, 0.5, 1.5, 100));
    node.DeclareItem(QStringLiteral("Description"), DovraData(QStringLiteral("not a bar")));

    // Y2021 is missing as a whole, so it counts as one item although three records arrive.
    // Description is no bar name and stays behind.
    EXPECT_EQ(ZQStore_MergeOHLCvsItems(file, node, u'Y'), 1);
    EXPECT_FALSE(file.SelectObject(QStringLiteral("Y2021\\M03\\D15")).IsVoid());
    EXPECT_DOUBLE_EQ(Read(file.SelectObject(QStringLiteral("Y2021\\M03\\D15"))).dClose, 1.5);
    EXPECT_FALSE(file.Exists(QStringLiteral("Description")));
    // The source keeps its items.
    EXPECT_FALSE(node.SelectObject(QStringLiteral("Y2021\\M03\\D15")).IsVoid());
}

TEST(StoreMerge, SourceValuesWinWhereSet)
{
    DovraField file(QStringLiteral("ABC"));
    DovraField fy = Put(file, "Y2021", Bar(20210101, NA, NA, NA, NA, NA));
    DovraField fm = Put(fy, "M03", Bar(20210301, NA, NA, NA, NA, NA));
    Put(fm, "D15", Bar(20210315, 10, 12, 9, 11, 500));
    Put(fm, "D16", Bar(20210316, 20, 22, 19, 21, 600));   // only in the file

    DovraField node(QStringLiteral("ABC"));
    DovraField ny = Put(node, "y2021", Bar(20210101, NA, NA, NA, NA, NA));   // name case differs
    DovraField nm = Put(ny, "M03", Bar(20210301, NA, NA, NA, NA, NA));
    // Open 10.5 and volume 700 replace 10 and 500. High and close are NA and low is 0, so 12, 11
    // and 9 have to survive.
    Put(nm, "D15", Bar(20210315, 10.5, NA, 0.0, NA, 700));                 // low 0 is unset
    Put(nm, "D17", Bar(20210317, 30, 31, 29, 30, 50));

    // Y2021 and M03 are merged, D15 updated, D17 appended: four source items.
    EXPECT_EQ(ZQStore_MergeOHLCvsItems(file, node, u'Y'), 4);
    // A match that minded case would have appended y2021 as a second year, giving 2.
    ASSERT_EQ(file.GetCount(), 1);
    const StoredBar d15 = Read(file.SelectObject(QStringLiteral("Y2021\\M03\\D15")));
    EXPECT_DOUBLE_EQ(d15.dOpen, 10.5);
    EXPECT_DOUBLE_EQ(d15.dHigh, 12);
    EXPECT_DOUBLE_EQ(d15.dLow, 9);
    EXPECT_DOUBLE_EQ(d15.dClose, 11);
    EXPECT_DOUBLE_EQ(d15.dVolume, 700);
    EXPECT_EQ(d15.nDate, 20210315);
    EXPECT_DOUBLE_EQ(Read(file.SelectObject(QStringLiteral("Y2021\\M03\\D16"))).dOpen, 20);
    EXPECT_DOUBLE_EQ(Read(file.SelectObject(QStringLiteral("Y2021\\M03\\D17"))).dClose, 30);
    EXPECT_EQ(file.SelectObject(QStringLiteral("Y2021\\M03")).GetCount(), 3);
}

TEST(StoreMerge, ShortPositionsWidenTheRecord)
{
    DovraField file(QStringLiteral("ABC"));
    // fy refers to the item inside file, so reads through it after the merge see the merged
    // record.
    DovraField fy = Put(file, "Y2021", Bar(20210101, 1, 2, 1, 2, 3));
    DovraField node(QStringLiteral("ABC"));
    Put(node, "Y2021", Bar(20210101, NA, NA, NA, NA, NA, 25000, 1750));

    // The target starts in the smaller form, without short fields, so the size checked after the
    // merge proves that the record grew.
    ASSERT_EQ(fy.r_data().c_size(), kStoredBarSize);
    EXPECT_EQ(ZQStore_MergeOHLCvsItems(file, node), 1);
    EXPECT_EQ(fy.r_data().c_size(), kStoredBarShortsSize);
    const StoredBar b = Read(fy);
    EXPECT_DOUBLE_EQ(b.dOpen, 1);
    EXPECT_DOUBLE_EQ(b.dVolume, 3);
    EXPECT_TRUE(b.bHasShorts);
    EXPECT_DOUBLE_EQ(b.dShorts, 25000);
    EXPECT_EQ(b.nShortsShare, 1750);

    // A source without a short position leaves the target's alone.
    DovraField node2(QStringLiteral("ABC"));
    // Only the open is set. Bar still marks the short fields as present for 0, so this checks that
    // a zero position does not overwrite 25000.
    Put(node2, "Y2021", Bar(20210101, 5, NA, NA, NA, NA, 0, 0));
    ZQStore_MergeOHLCvsItems(file, node2);
    const StoredBar c = Read(fy);
    EXPECT_DOUBLE_EQ(c.dOpen, 5);
    EXPECT_DOUBLE_EQ(c.dShorts, 25000);
    EXPECT_EQ(c.nShortsShare, 1750);
}

TEST(StoreMerge, BrokenTargetRecordTakesTheSourceRecord)
{
    DovraField file(QStringLiteral("ABC"));
    // The name fits a year but the data is text, so there are no values to merge into and both
    // record and type must come from the source.
    DovraField fy = file.r_Desc().PushBack(QStringLiteral("Y2021"), DovraData(QStringLiteral("junk")));
    DovraField node(QStringLiteral("ABC"));
    Put(node, "Y2021", Bar(20210101, 4, 5, 3, 4.5, 9));
    ZQStore_MergeOHLCvsItems(file, node);
    EXPECT_EQ(fy.r_data().c_type(), int(DovraType_Bars));
    EXPECT_DOUBLE_EQ(Read(fy).dClose, 4.5);

    // A broken source record changes nothing.
    DovraField bad(QStringLiteral("ABC"));
    // The type says bars but the bytes must fail to decode, so the type alone is not enough to
    // accept a record.
    bad.r_Desc().PushBack(QStringLiteral("Y2021"), DovraData(QByteArray(20, '\x7f'), DovraType_Bars));
    ZQStore_MergeOHLCvsItems(file, bad);
    EXPECT_DOUBLE_EQ(Read(fy).dClose, 4.5);
}

TEST(StoreMerge, StartsAtTheLevelOfTheLetter)
{
    DovraField fileYear(QStringLiteral("Y2021"));
    DovraField nodeYear(QStringLiteral("Y2021"));
    DovraField m = Put(nodeYear, "M05", Bar(20210501, NA, NA, NA, NA, NA));
    Put(m, "D03", Bar(20210503, 1, 1, 1, 1, 1));
    Put(nodeYear, "Y2022", Bar(20220101, 1, 1, 1, 1, 1));   // not a month name at this level
    // The roots are years themselves, so the merge starts at the months. M05 arrives with its day
    // as one item.
    EXPECT_EQ(ZQStore_MergeOHLCvsItems(fileYear, nodeYear, u'M'), 1);
    EXPECT_FALSE(fileYear.SelectObject(QStringLiteral("M05\\D03")).IsVoid());
    EXPECT_FALSE(fileYear.Exists(QStringLiteral("Y2022")));
}

TEST(StoreMerge, Refusals)
{
    DovraField a(QStringLiteral("A"));
    DovraField b(QStringLiteral("B"));
    Put(b, "Y2020", Bar(20200101, 1, 1, 1, 1, 1));
    EXPECT_EQ(ZQStore_MergeOHLCvsItems(a, b, u'Q'), -1);
    EXPECT_EQ(ZQStore_MergeOHLCvsItems(DovraField(), b), -1);
    EXPECT_EQ(ZQStore_MergeOHLCvsItems(a, DovraField()), -1);
    // A field merged into itself gives 0, not -1: there is nothing to do, and Y2020 must not be
    // doubled.
    EXPECT_EQ(ZQStore_MergeOHLCvsItems(b, b), 0);
    EXPECT_EQ(b.GetCount(), 1);
    EXPECT_EQ(a.GetCount(), 0);
}

TEST(StoreMerge, TargetInsideSourceIsMergedOnce)
{
    DovraField src(QStringLiteral("S"));
    Put(src, "Y2020", Bar(20200101, 1, 1, 1, 1, 1));
    DovraField inner = src.r_Desc().PushBack(QStringLiteral("Inner"));
    // The target is a child of the source, so the copy of Y2020 lands inside the tree being read.
    // Inner must not be copied into itself: it ends with one child, and src keeps its two.
    EXPECT_EQ(ZQStore_MergeOHLCvsItems(inner, src), 1);
    EXPECT_EQ(inner.GetCount(), 1);
    EXPECT_EQ(src.GetCount(), 2);
}

} // namespace StoreMergeTest_ns
