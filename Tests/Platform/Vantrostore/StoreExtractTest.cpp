// Bar extraction from a data set: the expected bars below were worked out by
// hand from the daily table (dates as days since 30 Dec 1899, checked with
// Python's datetime).
#include "DovraField.h"
#include "StoreExtract.h"
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

namespace StoreExtractTest_ns {

constexpr double NA = -DBL_MAX;

struct Rec {
    const char* name;
    int32_t ymd;
    double o, h, l, c, v;
    double shorts = -1;   // < 0: a 44-byte record
    int32_t share = 1234; // share of the total issue, thousandths of a percent
};

QByteArray Record(const Rec& r)
{
    StoredBar b = StoredBar_Make(r.ymd, r.o, r.h, r.l, r.c, r.v);
    if (r.shorts >= 0) {
        b.bHasShorts = true;
        b.dShorts = r.shorts;
        b.nShortsShare = r.share;
    }
    return StoredBar_Encode(b);
}

DovraField Add(const DovraField& parent, const Rec& r)
{
    return parent.r_Desc().PushBack(QString::fromLatin1(r.name), DovraData(Record(r), DovraType_Bars));
}

// A placeholder item as the importer creates on the way: all values missing.
DovraField AddEmpty(const DovraField& parent, const char* name, int32_t ymd)
{
    return Add(parent, {name, ymd, NA, NA, NA, NA, NA});
}

// The data set used by most tests. Items are deliberately out of order, and
// mixed with items that are not bars or name no real day.
DovraField MakeDataset()
{
    DovraField ds(QStringLiteral("ABC"));
    ds.r_Attr().DeclareItem(QStringLiteral("$OHLCvs"), DovraData(0));
    ds.DeclareItem(QStringLiteral("Description"), DovraData(QStringLiteral("Test stock")));

    DovraField y2020 = AddEmpty(ds, "Y2020", 20200101);
    DovraField jan = Add(y2020, {"M01", 20200101, 99, 99, 99, 99, 99});   // own record: days win
    Add(jan, {"D06", 20200106, 9.5, 11, 9, 10, 600});
    Add(jan, {"D02", 20200102, NA, 14.5, 8, 9, 400});
    Add(jan, {"D03", 20200103, 9, 10, 7, 9.5, NA});
    AddEmpty(jan, "D05", 20200105);                                        // no price: no bar
    AddEmpty(y2020, "M02", 20200201);                                      // placeholder month
    DovraField mar = AddEmpty(y2020, "M03", 20200301);
    Add(mar, {"D30", 20200330, 20, 21, 19, 20.5, 50});
    Add(mar, {"D31", 20200331, 21, 22, 18, 19, 70});
    DovraField apr = AddEmpty(y2020, "M04", 20200401);
    Add(apr, {"D01", 20200401, 30, 31, 29, 30, 10, 5000});

    DovraField y2019 = AddEmpty(ds, "Y2019", 20190101);
    DovraField dec = AddEmpty(y2019, "M12", 20191201);
    Add(dec, {"D27", 20191227, 10, 12, 9, 11, 100});
    Add(dec, {"D30", 20191230, 11, 13, 10, 12, 200});
    Add(dec, {"D31", 20191231, 12, 15, 11, 14, 300, 1500});
    dec.r_Desc().PushBack(QStringLiteral("D29"), DovraData(QByteArray(40, '\x01'), DovraType_Bars));   // too short
    DovraField feb = AddEmpty(y2019, "M02", 20190201);
    Add(feb, {"D30", 20190230, 1, 1, 1, 1, 1});                               // 30 February
    Add(y2019, {"M13", 20191301, 1, 1, 1, 1, 1});                             // month 13
    Add(ds, {"Y20x1", 20010101, 1, 1, 1, 1, 1});                              // not a year

    DovraField y2018 = Add(ds, {"Y2018", 20180101, 7, 8, 3, 7.5, 2});     // own record: months win
    Add(y2018, {"M06", 20180601, 5, 6, 4, 5.5, 1000});                    // month without days
    Add(ds, {"Y2017", 20170101, 1, 2, 0.5, 1.5, 10000});                  // year without months
    return ds;
}

struct Bar {
    char16_t unit;
    double date, o, h, l, c, v, s;
};

// Worked out by hand from MakeDataset (see the comments for the sources).
const Bar kExpected[] = {
    {u'Y', 42736, 1, 2, 0.5, 1.5, 10000, 0},        // 2017: its own record
    {u'Y', 43101, 5, 6, 4, 5.5, 1000, 0},           // 2018: from June, not its own record
    {u'Y', 43466, 10, 15, 9, 14, 600, 1500},        // 2019: December's days
    {u'Y', 43831, 9, 31, 7, 30, 1130, 5000},        // 2020: Jan, Mar, Apr
    {u'Q', 43191, 5, 6, 4, 5.5, 1000, 0},           // Q2 2018
    {u'Q', 43739, 10, 15, 9, 14, 600, 1500},        // Q4 2019
    {u'Q', 43831, 9, 22, 7, 19, 1120, 0},           // Q1 2020: Jan and Mar
    {u'Q', 43922, 30, 31, 29, 30, 10, 5000},        // Q2 2020
    {u'M', 43252, 5, 6, 4, 5.5, 1000, 0},           // Jun 2018: own record
    {u'M', 43800, 10, 15, 9, 14, 600, 1500},        // Dec 2019
    {u'M', 43831, 9, 14.5, 7, 10, 1000, 0},         // Jan 2020: first set open is 3 Jan's
    {u'M', 43891, 20, 22, 18, 19, 120, 0},          // Mar 2020
    {u'M', 43922, 30, 31, 29, 30, 10, 5000},        // Apr 2020
    {u'W', 43821, 10, 12, 9, 11, 100, 0},           // week of Sun 22 Dec 2019
    {u'W', 43828, 11, 15, 7, 9.5, 900, 1500},       // Sun 29 Dec 2019 .. Sat 4 Jan 2020
    {u'W', 43835, 9.5, 11, 9, 10, 600, 0},          // Sun 5 Jan 2020
    {u'W', 43919, 20, 31, 18, 30, 130, 5000},       // Sun 29 Mar 2020, across month and quarter
    {u'D', 43826, 10, 12, 9, 11, 100, 0},
    {u'D', 43829, 11, 13, 10, 12, 200, 0},
    {u'D', 43830, 12, 15, 11, 14, 300, 1500},
    {u'D', 43832, NA, 14.5, 8, 9, 400, 0},
    {u'D', 43833, 9, 10, 7, 9.5, NA, 0},
    {u'D', 43836, 9.5, 11, 9, 10, 600, 0},
    {u'D', 43920, 20, 21, 19, 20.5, 50, 0},
    {u'D', 43921, 21, 22, 18, 19, 70, 0},
    {u'D', 43922, 30, 31, 29, 30, 10, 5000},
};

void ExpectBars(const OHLCvsPeriodList& got, const Bar* want, size_t n)
{
    ASSERT_EQ(size_t(got.size()), n);
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(testing::Message() << "bar " << i << " unit " << char(want[i].unit) << " date " << want[i].date);
        const OHLCvsPeriod& g = got[qsizetype(i)];
        EXPECT_EQ(g.unit, want[i].unit);
        EXPECT_EQ(g.date, want[i].date);
        EXPECT_DOUBLE_EQ(g.open, want[i].o);
        EXPECT_DOUBLE_EQ(g.high, want[i].h);
        EXPECT_DOUBLE_EQ(g.low, want[i].l);
        EXPECT_DOUBLE_EQ(g.close, want[i].c);
        EXPECT_DOUBLE_EQ(g.volume, want[i].v);
        EXPECT_DOUBLE_EQ(g.shorts, want[i].s);
        // Every record of MakeDataset with a short position reports the share 1234.
        EXPECT_EQ(g.flags, want[i].s > 0 ? 1234 : 0);
    }
}


TEST(StoreExtract, AllUnitsFromMixedDataset)
{
    OHLCvsPeriodList list;
    const int n = DStoreExtract_OHLCvsItems(MakeDataset(), list);
    EXPECT_EQ(n, int(std::size(kExpected)));
    ExpectBars(list, kExpected, std::size(kExpected));
}

// The share of the total issue reaches the bars as their flags: a day its own, a longer
// bar the last share reported within it (like the short position; a record without a
// share, or a 44-byte one, keeps the earlier one). Dates: 6 Jan 2020 is day 43836 (a
// Monday, week from Sun 5 Jan, 43835); 1 Feb 43862, Sun 2 Feb 43863, Mon 3 Feb 43864;
// Sun 29 Mar 43919; 1 Apr 43922; 1 May 43952.
TEST(StoreExtract, ShareOfTheTotalIssueReachesEveryUnit)
{
    DovraField ds(QStringLiteral("SHR"));
    DovraField y2020 = AddEmpty(ds, "Y2020", 20200101);
    DovraField jan = AddEmpty(y2020, "M01", 20200101);
    Add(jan, {"D06", 20200106, 1, 2, 0.5, 1.5, 100, 5000, 2500});
    Add(jan, {"D07", 20200107, 1.5, 2.5, 1, 2, 200, 6000, 3000});
    Add(jan, {"D08", 20200108, 2, 3, 1.5, 2.5, 300});                  // no report (44 bytes)
    DovraField feb = AddEmpty(y2020, "M02", 20200201);
    Add(feb, {"D03", 20200203, 3, 4, 2.5, 3.5, 400, 7000, 0});         // a position without a share
    DovraField apr = AddEmpty(y2020, "M04", 20200401);
    Add(apr, {"D01", 20200401, 4, 5, 3.5, 4.5, 500, 8000, 1750});
    Add(y2020, {"M05", 20200501, 5, 6, 4.5, 5.5, 600, 9000, 1900});   // a month's own record

    struct Want {
        char16_t unit;
        double date;
        int32_t flags;
    };
    const Want want[] = {
        {u'Y', 43831, 1900},                                              // May's, the last of the year
        {u'Q', 43831, 3000}, {u'Q', 43922, 1900},                         // Q1: 7 Jan's; Q2: May's
        {u'M', 43831, 3000}, {u'M', 43862, 0}, {u'M', 43922, 1750}, {u'M', 43952, 1900},
        {u'W', 43835, 3000}, {u'W', 43863, 0}, {u'W', 43919, 1750},
        {u'D', 43836, 2500}, {u'D', 43837, 3000}, {u'D', 43838, 0}, {u'D', 43864, 0}, {u'D', 43922, 1750},
    };
    OHLCvsPeriodList list;
    ASSERT_EQ(DStoreExtract_OHLCvsItems(ds, list), int(std::size(want)));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(testing::Message() << "bar " << i << " unit " << char(want[i].unit) << " date " << want[i].date);
        EXPECT_EQ(list[qsizetype(i)].unit, want[i].unit);
        EXPECT_EQ(list[qsizetype(i)].date, want[i].date);
        EXPECT_EQ(list[qsizetype(i)].flags, want[i].flags);
    }
}

// A page file: the data set's items below the file's root, in the bytes a store saves.
QString WritePageFile(const QTemporaryDir& dir, const DovraField& dataset, const char* name = "ABC.VdeskOHLCvs")
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(Dovra_Serialise(dataset, true)) < 0)
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// The test data set with what only a file walk could mistake for bars: attributes
// (with items below them) named like years, months and days on every level, a null
// day record, a day under a year item directly, and items of other types.
DovraField MakeDatasetWithDecoys()
{
    DovraField ds = MakeDataset();
    const QByteArray bar = Record({"D15", 20200115, 1, 1, 1, 1, 1});
    ds.r_Attr().DeclareItem(QStringLiteral("Y2021"), DovraData(bar, DovraType_Bars))
        .r_Desc().PushBack(QStringLiteral("M01"), DovraData(bar, DovraType_Bars));
    DovraField jan = ds.SelectObject(QStringLiteral("Y2020\\M01"));
    EXPECT_FALSE(jan.IsVoid());
    jan.r_Attr().DeclareItem(QStringLiteral("D15"), DovraData(bar, DovraType_Bars));
    jan.SelectItem(QStringLiteral("D06")).r_Attr().DeclareItem(QStringLiteral("Note"), DovraData(QStringLiteral("x")));
    DovraField nullDay = jan.r_Desc().PushBack(QStringLiteral("D20"), DovraData(bar, DovraType_Bars));
    nullDay.Nullify();
    jan.r_Desc().PushBack(QStringLiteral("D21"), DovraData(QStringLiteral("a text")));
    jan.r_Desc().PushBack(QStringLiteral("D22"), DovraData(2.5));
    ds.SelectItem(QStringLiteral("Y2020")).r_Desc().PushBack(QStringLiteral("D09"), DovraData(bar, DovraType_Bars));
    return ds;
}

TEST(StoreExtractPageFile, GivesTheBarsOfTheDataSetItHolds)
{
    QTemporaryDir dir;
    const DovraField ds = MakeDatasetWithDecoys();
    const QString path = WritePageFile(dir, ds);
    OHLCvsPeriodList list;
    QString why;
    ASSERT_EQ(DStoreExtract_OHLCvsPageFile(path, list, &why), int(std::size(kExpected))) << why.toStdString();
    ExpectBars(list, kExpected, std::size(kExpected));
    // And what the tree of the same file gives, bar for bar, byte for byte.
    DovraField loaded;
    ASSERT_TRUE(Dovra_Deserialise(Dovra_Serialise(ds, true), loaded));
    OHLCvsPeriodList fromTree;
    DStoreExtract_OHLCvsItems(loaded, fromTree);
    ASSERT_EQ(fromTree.size(), list.size());
    EXPECT_EQ(std::memcmp(fromTree.constData(), list.constData(), size_t(list.size()) * sizeof(OHLCvsPeriod)), 0);
}

TEST(StoreExtractPageFile, AFileALoadRefusesGivesNothing)
{
    QTemporaryDir dir;
    const QString good = WritePageFile(dir, MakeDataset());
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray image = in.readAll();
    const struct {
        const char* name;
        std::function<QByteArray(QByteArray)> spoil;
    } cases[] = {
        {"a byte of the content changed", [](QByteArray b) { b[b.size() - 30] = char(b[b.size() - 30] ^ 1); return b; }},
        {"cut short", [](QByteArray b) { return b.left(b.size() - 8); }},
        {"only a header", [](QByteArray b) { return b.left(32); }},
        {"not a store file", [](QByteArray) { return QByteArray("not a page file"); }},
        {"empty", [](QByteArray) { return QByteArray(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("spoilt"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.spoil(image));
        out.close();
        DovraField tree;
        QString loadWhy, why;
        ASSERT_FALSE(Dovra_Deserialise(c.spoil(image), tree, &loadWhy));
        OHLCvsPeriodList list(1);
        EXPECT_EQ(DStoreExtract_OHLCvsPageFile(path, list, &why), -1);
        EXPECT_EQ(list.size(), 1);
        EXPECT_EQ(why, loadWhy);
    }
    OHLCvsPeriodList list;
    EXPECT_EQ(DStoreExtract_OHLCvsPageFile(dir.filePath(QStringLiteral("missing")), list), -1);
    EXPECT_EQ(DStoreExtract_OHLCvsPageFile(dir.path(), list), -1);   // a folder
    EXPECT_TRUE(list.isEmpty());
}

TEST(StoreExtract, AppendsToExistingList)
{
    OHLCvsPeriodList list;
    OHLCvsPeriod first;
    first.unit = u'X';
    list.append(first);
    DStoreExtract_OHLCvsItems(MakeDataset(), list);
    ASSERT_EQ(list.size(), qsizetype(std::size(kExpected)) + 1);
    EXPECT_EQ(list.front().unit, u'X');
    EXPECT_EQ(list[1].date, 42736.0);
}

TEST(StoreExtract, VoidOrEmptyDatasetGivesNothing)
{
    OHLCvsPeriodList list;
    EXPECT_EQ(DStoreExtract_OHLCvsItems(DovraField(), list), 0);
    DovraField empty(QStringLiteral("Empty"));
    AddEmpty(empty, "Y2020", 20200101);
    EXPECT_EQ(DStoreExtract_OHLCvsItems(empty, list), 0);
    EXPECT_TRUE(list.isEmpty());
}

TEST(StoreExtract, FirstRecordOfADuplicateDayCounts)
{
    VantroStoredBars stored;
    StoredBar a, b;
    a.dOpen = a.dHigh = a.dLow = a.dClose = 5;
    a.dVolume = 1;
    b.dOpen = b.dHigh = b.dLow = b.dClose = 7;
    b.dVolume = 2;
    stored.days.push_back({20210105, a});
    stored.days.push_back({20210104, b});
    stored.days.push_back({20210105, b});   // same day again: dropped
    OHLCvsPeriodList list;
    ASSERT_EQ(Vantrostore_BuildPeriods(stored, list), 4 + 2);   // Y Q M W, two days
    // Monday 4 Jan 2021 (44200), Tuesday 5 Jan (44201); their week starts Sun 3 Jan (44199).
    EXPECT_EQ(list[3].unit, u'W');
    EXPECT_EQ(list[3].date, 44199.0);
    EXPECT_DOUBLE_EQ(list[3].open, 7);
    EXPECT_DOUBLE_EQ(list[3].close, 5);
    EXPECT_DOUBLE_EQ(list[3].volume, 3);
    EXPECT_EQ(list[4].date, 44200.0);
    EXPECT_EQ(list[5].date, 44201.0);
    EXPECT_DOUBLE_EQ(list[5].close, 5);
}

TEST(StoreExtract, ValuesAtOrBelowTheUnsetMarkAreMissing)
{
    VantroStoredBars stored;
    StoredBar a;
    a.dOpen = 0.0;          // unset
    a.dHigh = 3;
    a.dLow = 1e-8;          // unset
    a.dClose = 2;
    a.dVolume = 0.0;        // unset
    stored.days.push_back({20210104, a});
    OHLCvsPeriodList list;
    ASSERT_EQ(Vantrostore_BuildPeriods(stored, list), 5);
    for (const OHLCvsPeriod& p : list) {
        EXPECT_EQ(p.open, NA);
        EXPECT_EQ(p.low, NA);
        EXPECT_EQ(p.volume, NA);
        EXPECT_DOUBLE_EQ(p.high, 3);
        EXPECT_DOUBLE_EQ(p.close, 2);
    }
}

TEST(StoreExtract, WeekBoundariesAcrossTheEpochAndLeapDays)
{
    // Days checked by hand: 31 Dec 1899 (day 1) is a Sunday; 29 Feb 2000 (36585)
    // a Tuesday whose week starts Sun 27 Feb 2000 (36583); 1 Mar 2000 (36586)
    // falls in the same week; Sat 4 Mar 2000 (36589) too; Sun 5 Mar (36590) not.
    VantroStoredBars stored;
    StoredBar b;
    b.dOpen = b.dHigh = b.dLow = b.dClose = 1;
    for (int32_t ymd : {18991231, 20000229, 20000301, 20000304, 20000305})
        stored.days.push_back({ymd, b});
    OHLCvsPeriodList list;
    Vantrostore_BuildPeriods(stored, list);
    QList<double> weeks;
    for (const OHLCvsPeriod& p : list)
        if (p.unit == u'W')
            weeks << p.date;
    EXPECT_EQ(weeks, (QList<double>{1, 36583, 36590}));
}

TEST(StoreExtract, DateHelpers)
{
    struct {
        int32_t ymd;
        bool valid;
        double ole;
    } cases[] = {
        {18991230, true, 0}, {18991229, true, -1}, {19000301, true, 61}, {20000229, true, 36585},
        {20190228, true, 43524}, {20190229, false, 0}, {20191301, false, 0}, {20190100, false, 0},
        {991231, false, 0}, {1000101, true, -657434}, {99991231, true, 2958465},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ymd);
        EXPECT_EQ(Vantrostore_IsValidYmd(c.ymd), c.valid);
        if (c.valid) {
            EXPECT_EQ(Vantrostore_DateFromYmd(c.ymd), c.ole);
        }
    }
}

TEST(StoreExtractLimits, MixedDataset)
{
    OHLCvsLimits limits;
    // Priced records: years 2017 and 2018, months Jun 2018 and Jan 2020, nine days.
    EXPECT_EQ(DStoreExtract_OHLCvsLimits(MakeDataset(), limits), 13);
    EXPECT_EQ(limits.nItems, 13);
    EXPECT_EQ(limits.dFirst, 42736.0);   // 1 Jan 2017
    EXPECT_EQ(limits.dLast, 43922.0);    // 1 Apr 2020
    EXPECT_EQ(limits.units, QStringLiteral("Year, Quarter, Month, Week & Day"));
}

TEST(StoreExtractLimits, UnitsByStoredLevel)
{
    struct Case {
        const char* what;
        bool year, month, day;
        int items;
        const char* units;
    } cases[] = {
        {"nothing", false, false, false, 0, ""},
        {"year only", true, false, false, 1, "Year"},
        {"month only", false, true, false, 1, "Year, Quarter & Month"},
        {"day only", false, false, true, 1, "Year, Quarter, Month, Week & Day"},
        {"year and month", true, true, false, 2, "Year, Quarter & Month"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DovraField ds(QStringLiteral("DS"));
        DovraField y = c.year ? Add(ds, {"Y2015", 20150101, 1, 2, 1, 2, 5}) : AddEmpty(ds, "Y2015", 20150101);
        DovraField m = c.month ? Add(y, {"M07", 20150701, 1, 2, 1, 2, 5}) : AddEmpty(y, "M07", 20150701);
        if (c.day)
            Add(m, {"D14", 20150714, 1, 2, 1, 2, 5});
        OHLCvsLimits limits;
        EXPECT_EQ(DStoreExtract_OHLCvsLimits(ds, limits), c.items);
        EXPECT_EQ(limits.units, QString::fromLatin1(c.units));
        if (c.items == 0) {
            EXPECT_EQ(limits.dFirst, 0.0);
            EXPECT_EQ(limits.dLast, 0.0);
        }
    }
}

TEST(StoreExtractLimits, VoidField)
{
    OHLCvsLimits limits;
    limits.nItems = 7;
    EXPECT_EQ(DStoreExtract_OHLCvsLimits(DovraField(), limits), 0);
    EXPECT_EQ(limits.nItems, 0);
    EXPECT_TRUE(limits.units.isEmpty());
}

// The bars as they stood at the end of a day: the list built from every record, with
// the cut of the periods holding the day applied, must be, up to that day, what the
// extraction builds from the records up to it (the days up to it, the own records of
// months before its month). The records: every weekday from 15 December 2025 to
// 30 April 2026 (close rising by 0.5 a day, a short position reported every fifth
// day), January's own record (its days win) and May 2026 with its own record only.
VantroStoredBars CutRecords(int32_t untilYmd)
{
    VantroStoredBars stored;
    const auto add = [&](std::vector<VantroStoredPeriod>& level, int32_t ymd, StoredBar bar) {
        if (ymd <= untilYmd)
            level.push_back({ymd, bar});
    };
    int n = 0;
    for (QDate d(2025, 12, 15); d <= QDate(2026, 4, 30); d = d.addDays(1)) {
        if (d.dayOfWeek() > 5)
            continue;
        const double c = 50.0 + 0.5 * n;
        StoredBar bar = StoredBar_Make(0, c - 0.25, c + 1.0 + (n % 3), c - 1.0 - (n % 2), c, 100.0 + n);
        if (n % 5 == 0) {
            bar.bHasShorts = true;
            bar.dShorts = 1000.0 + n;
            bar.nShortsShare = 100 + n;
        }
        const int32_t ymd = d.year() * 10000 + d.month() * 100 + d.day();
        add(stored.days, ymd, bar);
        ++n;
    }
    add(stored.months, 20260101, StoredBar_Make(0, 1, 2, 0.5, 1.5, 7));
    add(stored.months, 20260501, StoredBar_Make(0, 70, 75, 65, 72, 900));
    return stored;
}

struct CutCase {
    const char* name;
    int32_t ymd;
    double hours;
    int cuts;   // coarse bars the day cuts or drops
};

void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoreExtractCut : public ::testing::TestWithParam<CutCase>
{
};

TEST_P(StoreExtractCut, TheListUpToTheDayIsWhatItsRecordsBuild)
{
    const CutCase& c = GetParam();
    OHLCvsPeriodList all;
    Vantrostore_BuildPeriods(CutRecords(99991231), all);
    const double cursor = Vantrostore_DateFromYmd(c.ymd) + c.hours / 24.0;
    const std::vector<OHLCvsPeriodCut> cuts = Vantrostore_CutPeriodsAt(all.constData(), size_t(all.size()), cursor);
    EXPECT_EQ(int(cuts.size()), c.cuts);
    // The extraction's list is one dated run per unit: the cut read near the cursor only
    // is the same.
    OHLCvsUnitRuns runs;
    ASSERT_TRUE(Vantrostore_UnitRuns(all.constData(), size_t(all.size()), runs));
    EXPECT_TRUE(Vantrostore_CutPeriodsAtRuns(all.constData(), size_t(all.size()), runs, cursor) == cuts);

    OHLCvsPeriodList shown;
    size_t next = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (next < cuts.size() && cuts[next].index == size_t(i)) {
            EXPECT_NE(all[i].unit, u'D');
            if (!cuts[next].dropped)
                shown.append(cuts[next].bar);
            ++next;
        } else if (all[i].date <= cursor) {
            shown.append(all[i]);
        }
    }
    EXPECT_EQ(next, cuts.size()) << "cuts in list order";
    // Own records of the cursor's month tell the whole month: they do not count.
    OHLCvsPeriodList want;
    VantroStoredBars upTo = CutRecords(c.ymd);
    std::erase_if(upTo.months, [&](const VantroStoredPeriod& m) { return m.ymd / 100 >= c.ymd / 100; });
    Vantrostore_BuildPeriods(upTo, want);
    ASSERT_EQ(shown.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].unit, want[i].unit);
        EXPECT_EQ(shown[i].date, want[i].date);
        EXPECT_EQ(shown[i].open, want[i].open);
        EXPECT_EQ(shown[i].high, want[i].high);
        EXPECT_EQ(shown[i].low, want[i].low);
        EXPECT_EQ(shown[i].close, want[i].close);
        EXPECT_EQ(shown[i].volume, want[i].volume);
        EXPECT_EQ(shown[i].shorts, want[i].shorts);
        EXPECT_EQ(shown[i].flags, want[i].flags);
    }
}

// The count of cuts worked out from the calendar: a week, month, quarter and year
// whose last record lies after the day are cut; one without a record up to the day
// is dropped; one the day ends with its last record stays as it is.
const CutCase kCutCases[] = {
    {"wednesday_mid_month", 20260114, 0, 4},
    {"fractional_day", 20260211, 12, 4},
    {"sunday_before_the_week_trades", 20260111, 0, 4},     // the week dropped
    {"friday_ends_the_week", 20260116, 0, 3},
    {"last_weekday_of_march", 20260331, 0, 2},             // week and year; month and quarter whole
    {"first_weekday_of_april", 20260401, 0, 4},
    {"may_has_only_its_own_record", 20260515, 0, 3},       // month dropped; quarter and year cut
    {"month_before_its_first_record", 20251201, 0, 3},    // month, quarter and year dropped
    {"before_every_record", 20240603, 0, 0},
    {"after_every_record", 20270104, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Days, StoreExtractCut, ::testing::ValuesIn(kCutCases),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// One list read near cursor after cursor, as replay steps do (its search starts where the
// last one's was): day by day forward and back, and jumps far either way, before the
// first bar and after the last, each cut the full walk's.
TEST(StoreExtractCutSteps, EachCursorAfterAnotherCutsAsTheFullWalk)
{
    OHLCvsPeriodList all;
    Vantrostore_BuildPeriods(CutRecords(99991231), all);
    OHLCvsUnitRuns runs;
    ASSERT_TRUE(Vantrostore_UnitRuns(all.constData(), size_t(all.size()), runs));
    const double first = Vantrostore_DateFromYmd(20251201), last = Vantrostore_DateFromYmd(20260531);
    std::vector<double> cursors;
    for (double d = first; d <= last; d += 1.0)
        cursors.push_back(d + 0.5);
    for (double d = last; d >= first; d -= 1.0)
        cursors.push_back(d);
    for (double d : {20260415, 20251215, 20260530, 20260101, 20250101, 20270101, 20260227, 20260102})
        cursors.push_back(Vantrostore_DateFromYmd(int32_t(d)));
    for (double cursor : cursors) {
        const std::vector<OHLCvsPeriodCut> want = Vantrostore_CutPeriodsAt(all.constData(), size_t(all.size()), cursor);
        ASSERT_TRUE(Vantrostore_CutPeriodsAtRuns(all.constData(), size_t(all.size()), runs, cursor) == want)
            << "cursor " << cursor;
    }
}

// A list is read near the cursor only when it is one dated run per unit; the extraction's
// list is, and each of these changes to it makes one that is not.
struct RunsCase {
    const char* name;
    void (*spoil)(OHLCvsPeriodList& list);
};

void PrintTo(const RunsCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoreExtractRuns : public ::testing::TestWithParam<RunsCase>
{
};

TEST_P(StoreExtractRuns, OnlyAListOfOneDatedRunPerUnitIsReadNearTheCursor)
{
    OHLCvsPeriodList list;
    Vantrostore_BuildPeriods(CutRecords(99991231), list);
    OHLCvsUnitRuns runs;
    ASSERT_TRUE(Vantrostore_UnitRuns(list.constData(), size_t(list.size()), runs));
    EXPECT_EQ(runs.begin[0], 0u);                     // years first
    EXPECT_EQ(runs.end[4], size_t(list.size()));      // days last
    GetParam().spoil(list);
    EXPECT_FALSE(Vantrostore_UnitRuns(list.constData(), size_t(list.size()), runs));
}

const RunsCase kRunsCases[] = {
    {"a_unit_in_two_runs", [](OHLCvsPeriodList& l) { const OHLCvsPeriod year = l.first(); l.append(year); }},
    {"a_date_below_the_one_before", [](OHLCvsPeriodList& l) { std::swap(l[l.size() - 1], l[l.size() - 2]); }},
    {"a_date_that_is_no_number", [](OHLCvsPeriodList& l) { l[l.size() - 3].date = std::nan(""); }},
    {"another_unit_letter", [](OHLCvsPeriodList& l) { l[0].unit = u'X'; }},
};

INSTANTIATE_TEST_SUITE_P(Lists, StoreExtractRuns, ::testing::ValuesIn(kRunsCases),
                         [](const ::testing::TestParamInfo<RunsCase>& info) { return std::string(info.param.name); });

} // namespace StoreExtractTest_ns
