// Records written as bar items below a data set.
#include "EoDImport.h"

#include <gtest/gtest.h>

#include <QtEndian>
#include <cfloat>

namespace StoredBarsTest {

// The value of a price or volume that is not set. It is stored and copied unchanged, so exact
// comparison with it is right.
constexpr double M = -DBL_MAX;

// Fills the separate year, month and day as well as the QDate, so the two always agree here. Pass
// M for a price the record should lack.
SEoDRecord Record(int y, int m, int d, double o, double h, double l, double c, double v)
{
    SEoDRecord r;
    r.nYear = y;
    r.nMonth = m;
    r.nDay = d;
    r.date = QDate(y, m, d);
    r.dOpen = o;
    r.dHigh = h;
    r.dLow = l;
    r.dClose = c;
    r.dVolume = v;
    return r;
}

// A failed decode is reported but does not stop the test, so the checks after it then see a
// default bar.
StoredBar Bar(const DovraField& item)
{
    StoredBar b;
    EXPECT_TRUE(StoredBar_Decode(item.r_data().c_blob(), b));
    return b;
}

// A period's start is a yyyymmdd number, with the parts below the period set to 01.
TEST(StoredBars, PeriodStarts)
{
    const QDate d(2019, 3, 15);
    EXPECT_EQ(BarPeriodStart(d, BarPeriod::Yearly), 20190101);
    EXPECT_EQ(BarPeriodStart(d, BarPeriod::Monthly), 20190301);
    EXPECT_EQ(BarPeriodStart(d, BarPeriod::Daily), 20190315);
}

// A year field read leniently ("%i") can give years QDate accepts but no bar can hold:
// such records are refused and write nothing; the edges of the range are kept.
TEST(StoredBars, YearsOutsideFourDigitsAreRefused)
{
    for (int year : {2147483647, 10000, 0, -1}) {
        SCOPED_TRACE(year);
        // Starts from a good record and changes only the year, so nothing else can be the reason
        // for the refusal.
        SEoDRecord r = Record(2019, 3, 15, 1, 2, 0.5, 1.5, 10);
        r.nYear = year;
        r.date = QDate(year, 3, 15);
        DovraField ds(QStringLiteral("BHP"));
        // 0 means that the date has no bar number. Year 10000 would need nine digits, and
        // 2147483647 * 10000 does not fit an int. The refusal must come before any item is
        // created, hence the count of 0 below.
        EXPECT_EQ(BarPeriodStart(r.date, BarPeriod::Daily), 0);
        EXPECT_FALSE(WriteRecordToDataSet(ds, r, BarPeriod::Daily, false));
        EXPECT_EQ(ds.GetCount(), 0);
    }
    DovraField ds(QStringLiteral("BHP"));
    EXPECT_TRUE(WriteRecordToDataSet(ds, Record(9999, 12, 31, 1, 2, 0.5, 1.5, 10), BarPeriod::Daily, false));
    EXPECT_TRUE(WriteRecordToDataSet(ds, Record(1, 1, 1, 1, 2, 0.5, 1.5, 10), BarPeriod::Daily, false));
    EXPECT_EQ(BarPeriodStart(QDate(9999, 12, 31), BarPeriod::Monthly), 99991201);
    EXPECT_EQ(BarPeriodStart(QDate(1, 1, 1), BarPeriod::Daily), 10101);   // 1 * 10000 + 1 * 100 + 1
}

// One daily record creates three levels. The year and month bars get the first day of their period
// as date and no prices; only the day bar takes the record's values.
TEST(StoredBars, DailyBarCreatesItsYearAndMonth)
{
    DovraField ds(QStringLiteral("BHP"));
    ASSERT_TRUE(WriteRecordToDataSet(ds, Record(2019, 3, 15, 10.5, 11, 10, 10.75, 5000), BarPeriod::Daily, false));
    const DovraField y = ds.SelectItem(QStringLiteral("Y2019"));
    const DovraField m = y.SelectItem(QStringLiteral("M03"));
    const DovraField d = m.SelectItem(QStringLiteral("D15"));
    ASSERT_TRUE(bool(y) && bool(m) && bool(d));
    EXPECT_EQ(y.GetName(), QStringLiteral("Y2019"));
    EXPECT_EQ(y.r_data().c_type(), int(DovraType_Bars));
    // 44 bytes is the record without short fields; a price write does not add them.
    EXPECT_EQ(y.r_data().c_size(), 44);

    const StoredBar yb = Bar(y), mb = Bar(m), db = Bar(d);
    EXPECT_EQ(yb.nDate, 20190101);
    EXPECT_EQ(yb.dOpen, M);
    EXPECT_EQ(yb.dClose, M);
    EXPECT_EQ(yb.dVolume, M);
    EXPECT_EQ(mb.nDate, 20190301);
    EXPECT_EQ(mb.dHigh, M);
    EXPECT_EQ(db.nDate, 20190315);
    EXPECT_EQ(db.dOpen, 10.5);
    EXPECT_EQ(db.dHigh, 11);
    EXPECT_EQ(db.dLow, 10);
    EXPECT_EQ(db.dClose, 10.75);
    EXPECT_EQ(db.dVolume, 5000);
    // Every level passed gets permission 4 on its children.
    EXPECT_TRUE(y.r_Desc().GetPermissions() & DovraPerm_Items);
    EXPECT_TRUE(m.r_Desc().GetPermissions() & DovraPerm_Items);
    EXPECT_TRUE(d.r_Desc().GetPermissions() & DovraPerm_Items);

    // A second day of the month reuses the year and month items.
    WriteRecordToDataSet(ds, Record(2019, 3, 18, 1, 1, 1, 1, 1), BarPeriod::Daily, false);
    // One year, one month and two days: the second write went down the existing items instead of
    // adding a second Y2019 or M03.
    EXPECT_EQ(ds.GetCount(), 1);
    EXPECT_EQ(y.GetCount(), 1);
    EXPECT_EQ(m.GetCount(), 2);
    EXPECT_EQ(m.Child(1).GetName(), QStringLiteral("D18"));
}

TEST(StoredBars, OverwriteRule)
{
    DovraField ds(QStringLiteral("BHP"));
    // Leaves open 10.5 and close 10.0 stored and the other three unset, so the next write meets
    // both kinds of field.
    WriteRecordToDataSet(ds, Record(2019, 3, 15, 10.5, M, M, 10.0, M), BarPeriod::Daily, false);
    const DovraField d = ds.SelectObject(QStringLiteral("Y2019\\M03\\D15"));
    ASSERT_TRUE(bool(d));

    // Without overwrite a stored value stays; unset ones are filled; zero is never written.
    WriteRecordToDataSet(ds, Record(2019, 3, 15, 11, 12, 9, 0, 0), BarPeriod::Daily, false);
    StoredBar b = Bar(d);
    EXPECT_EQ(b.dOpen, 10.5);
    EXPECT_EQ(b.dHigh, 12);
    EXPECT_EQ(b.dLow, 9);
    EXPECT_EQ(b.dClose, 10.0);
    // The zero volume is not written even though the field was unset, so it stays unset and does
    // not become 0.
    EXPECT_EQ(b.dVolume, M);

    // With overwrite the file's values win, except values that are unset or missing.
    WriteRecordToDataSet(ds, Record(2019, 3, 15, 11, 1e-8, 8, M, 700), BarPeriod::Daily, true);
    b = Bar(d);
    EXPECT_EQ(b.dOpen, 11);
    // The 1e-8 in the record counts as unset, so the high of 12 stays. An exact test for zero
    // would let such a value through.
    EXPECT_EQ(b.dHigh, 12);
    EXPECT_EQ(b.dLow, 8);
    EXPECT_EQ(b.dClose, 10.0);
    EXPECT_EQ(b.dVolume, 700);
}

TEST(StoredBars, MergeRuleOnItsOwn)
{
    StoredBar bar;
    bar.dOpen = 5;
    bar.dHigh = 1e-7;   // unset
    // The result says whether the bar changed. Here high and volume are filled, while 5 stays as
    // open and the zero close is ignored. The same call again finds nothing to fill and returns
    // false; with overwrite it puts 6 over 5 and returns true.
    EXPECT_TRUE(MergeRecordIntoBar(Record(2020, 1, 1, 6, 7, M, 0, 3), bar, false));
    EXPECT_EQ(bar.dOpen, 5);
    EXPECT_EQ(bar.dHigh, 7);
    EXPECT_EQ(bar.dLow, M);
    EXPECT_EQ(bar.dClose, M);
    EXPECT_EQ(bar.dVolume, 3);
    EXPECT_FALSE(MergeRecordIntoBar(Record(2020, 1, 1, 6, 7, M, 0, 3), bar, false));
    EXPECT_TRUE(MergeRecordIntoBar(Record(2020, 1, 1, 6, 7, M, 0, 3), bar, true));
    EXPECT_EQ(bar.dOpen, 6);
}

// Records of different days in one month share a single bar, Y2019\M03, dated the 1st. With
// overwrite the second record replaces the first; values are not combined into a highest high or a
// summed volume.
TEST(StoredBars, MonthlyAndYearlyTargets)
{
    DovraField ds(QStringLiteral("BHP"));
    WriteRecordToDataSet(ds, Record(2019, 3, 15, 1, 2, 0.5, 1.5, 10), BarPeriod::Monthly, true);
    WriteRecordToDataSet(ds, Record(2019, 3, 20, 1.1, 2.1, 0.6, 1.6, 11), BarPeriod::Monthly, true);
    const DovraField m = ds.SelectObject(QStringLiteral("Y2019\\M03"));
    ASSERT_TRUE(bool(m));
    EXPECT_EQ(m.GetCount(), 0);   // no day items
    const StoredBar mb = Bar(m);
    EXPECT_EQ(mb.nDate, 20190301);
    EXPECT_EQ(mb.dClose, 1.6);   // the later record with overwrite
    // The year item was only created on the way to the month, so its prices stay unset.
    EXPECT_EQ(Bar(ds.SelectItem(QStringLiteral("Y2019"))).dClose, M);

    WriteRecordToDataSet(ds, Record(2020, 7, 4, 3, 4, 2, 3.5, 20), BarPeriod::Yearly, false);
    const DovraField y = ds.SelectItem(QStringLiteral("Y2020"));
    EXPECT_EQ(y.GetCount(), 0);
    EXPECT_EQ(Bar(y).nDate, 20200101);
    EXPECT_EQ(Bar(y).dClose, 3.5);
    EXPECT_TRUE(bool(FindBarItem(ds, QDate(2019, 3, 1), BarPeriod::Monthly)));
    // The lookup goes down to the level of the period asked for. The month bar above the missing
    // day is not returned in its place.
    EXPECT_FALSE(bool(FindBarItem(ds, QDate(2019, 3, 15), BarPeriod::Daily)));
    EXPECT_FALSE(bool(FindBarItem(ds, QDate(2021, 1, 1), BarPeriod::Yearly)));
}

// Ten bytes are too few for a bar, so nothing in them counts as stored: a new bar with its own
// date takes their place, even without overwrite.
TEST(StoredBars, ShortOrForeignDataIsReplaced)
{
    DovraField ds(QStringLiteral("BHP"));
    ds.DeclareItem(QStringLiteral("Y2019"), DovraData(QByteArray(10, 'x'), DovraType_Bars));
    WriteRecordToDataSet(ds, Record(2019, 6, 1, 1, 2, 3, 4, 5), BarPeriod::Yearly, false);
    const StoredBar b = Bar(ds.SelectItem(QStringLiteral("Y2019")));
    EXPECT_EQ(b.nDate, 20190101);
    EXPECT_EQ(b.dOpen, 1);
    EXPECT_EQ(b.dVolume, 5);
}

TEST(StoredBars, ShortPositionsStayWhenPricesAreWritten)
{
    DovraField ds(QStringLiteral("BHP"));
    StoredBar old;
    old.nDate = 20190315;
    old.dShorts = 123456;
    old.nShortsShare = 789;
    // This flag decides the length: with it the record is encoded to 56 bytes, without it, as for
    // the year and month here, to 44.
    old.bHasShorts = true;
    ds.DeclareItem(QStringLiteral("Y2019"), DovraData(StoredBar_Encode({.nDate = 20190101}), DovraType_Bars))
        .DeclareItem(QStringLiteral("M03"), DovraData(StoredBar_Encode({.nDate = 20190301}), DovraType_Bars))
        .DeclareItem(QStringLiteral("D15"), DovraData(StoredBar_Encode(old), DovraType_Bars));
    WriteRecordToDataSet(ds, Record(2019, 3, 15, 1, 2, 0.5, 1.5, 10), BarPeriod::Daily, false);
    const DovraField d = ds.SelectObject(QStringLiteral("Y2019\\M03\\D15"));
    // The price write must carry the last 12 bytes along; a record cut back to 44 would lose the
    // short position.
    EXPECT_EQ(d.r_data().c_size(), 56);
    const StoredBar b = Bar(d);
    EXPECT_TRUE(b.bHasShorts);
    EXPECT_EQ(b.dShorts, 123456);
    EXPECT_EQ(b.nShortsShare, 789);
    EXPECT_EQ(b.dClose, 1.5);
}

TEST(StoredBars, InvalidRecordsWriteNothing)
{
    DovraField ds(QStringLiteral("BHP"));
    SEoDRecord r;   // no date
    EXPECT_FALSE(WriteRecordToDataSet(ds, r, BarPeriod::Daily, true));
    EXPECT_EQ(ds.GetCount(), 0);
    // A void data set is refused as well, although the record itself is good.
    EXPECT_FALSE(WriteRecordToDataSet(DovraField(), Record(2019, 1, 1, 1, 1, 1, 1, 1), BarPeriod::Daily, true));
}

TEST(StoredBars, ShortsOnABar)
{
    DovraField item(QStringLiteral("D15"), DovraData(StoredBar_Encode({.nDate = 20190315, .dClose = 4.0}), DovraType_Bars));
    ASSERT_EQ(item.r_data().c_size(), 44);

    // True means that the stored record changed. Here it grows by 12 bytes and takes both values.
    EXPECT_TRUE(WriteShortsToBarItem(item, 1500000, 2345, false));
    ASSERT_EQ(item.r_data().c_size(), 56);
    const QByteArray bytes = item.r_data().c_blob();
    EXPECT_EQ(qFromLittleEndian<double>(bytes.constData() + 44), 1500000.0);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 52), 2345);
    EXPECT_EQ(Bar(item).dClose, 4.0);   // the first 44 bytes unchanged

    // Without overwrite a stored short position stays; with it, it is replaced.
    EXPECT_FALSE(WriteShortsToBarItem(item, 99, 1, false));
    EXPECT_EQ(Bar(item).dShorts, 1500000.0);
    EXPECT_TRUE(WriteShortsToBarItem(item, 99, 1, true));
    EXPECT_EQ(Bar(item).dShorts, 99.0);
    EXPECT_EQ(Bar(item).nShortsShare, 1);
    EXPECT_FALSE(WriteShortsToBarItem(item, 99, 1, true));   // same values: no change

    // A zero short position only lengthens the record.
    DovraField other(QStringLiteral("D16"), DovraData(StoredBar_Encode({.nDate = 20190316}), DovraType_Bars));
    // True because the record grew from 44 to 56 bytes. The share of 5 is dropped together with
    // the zero position, so both new fields hold 0.
    EXPECT_TRUE(WriteShortsToBarItem(other, 0, 5, true));
    EXPECT_EQ(other.r_data().c_size(), 56);
    EXPECT_EQ(Bar(other).dShorts, 0.0);
    EXPECT_EQ(Bar(other).nShortsShare, 0);

    DovraField tiny(QStringLiteral("D17"), DovraData(QByteArray(20, '\0'), DovraType_Bars));
    // Twenty bytes hold no bar to add to, so the item is refused and left as it is. A price write,
    // by contrast, replaces such data with a new bar.
    EXPECT_FALSE(WriteShortsToBarItem(tiny, 5, 5, true));
    EXPECT_EQ(tiny.r_data().c_size(), 20);
}

} // namespace StoredBarsTest
