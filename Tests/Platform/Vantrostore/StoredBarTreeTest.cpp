// The stored-bar tree layout: item names, and finding or declaring a period's bar item.
#include "DovraField.h"
#include "StoredBar.h"
#include "StoredBarTree.h"
#include <gtest/gtest.h>

namespace StoredBarTreeTest_ns {

// Checks how a date and a period map to item names such as Y2024, M03 and D09, and how a bar item
// is found or declared along that path. Declaring adds the missing levels from the year down and
// reuses those present, while finding must leave the tree as it was. Failure shows as an empty
// name or a field that tests false. Read decodes an item's record for comparison; a failed decode
// is recorded with the item's path and the bar is returned regardless.
StoredBar Read(const DovraField& item)
{
    StoredBar b;
    EXPECT_TRUE(StoredBar_Decode(item.r_data().c_blob(), b)) << qPrintable(Dovra_GetPath(item));
    return b;
}

TEST(StoredBarTree, ItemNamesPerPeriod)
{
    struct Row {
        const char* name;
        QDate date;
        BarPeriod period;
        QString expected;
    };
    // QDate has no year 0, so the year before 1 is written -1. That date and the one in year 10000
    // are valid for QDate and must be refused for their year alone, unlike the default QDate,
    // which is invalid.
    const Row rows[] = {
        {"year pads to four digits", QDate(987, 5, 6), BarPeriod::Yearly, QStringLiteral("Y0987")},
        {"month pads to two", QDate(2024, 3, 9), BarPeriod::Monthly, QStringLiteral("M03")},
        {"day pads to two", QDate(2024, 3, 9), BarPeriod::Daily, QStringLiteral("D09")},
        {"last storable day", QDate(9999, 12, 31), BarPeriod::Daily, QStringLiteral("D31")},
        {"year 10000 is not storable", QDate(10000, 1, 1), BarPeriod::Yearly, QString()},
        {"year 0 is not storable", QDate(-1, 1, 1), BarPeriod::Yearly, QString()},
        {"invalid date", QDate(), BarPeriod::Daily, QString()},
    };
    for (const Row& r : rows)
        EXPECT_EQ(StoredBar_ItemName(r.date, r.period), r.expected) << r.name;
}

TEST(StoredBarTree, BarItemNamesAtEachLevel)
{
    struct Row {
        const char* name;
        QString item;
        char16_t unit;
        bool expected;
    };
    // The non-ASCII row uses an Arabic-Indic three, which QChar::isDigit accepts, so the name
    // check has to be limited to 0 to 9. Description starts with D like a day, so the first letter
    // alone cannot decide either.
    const Row rows[] = {
        {"year", QStringLiteral("Y2024"), u'Y', true},
        {"year in lower case", QStringLiteral("y2024"), u'Y', true},
        {"unit letter in lower case", QStringLiteral("Y2024"), u'y', true},
        {"month", QStringLiteral("M12"), u'M', true},
        {"day", QStringLiteral("D01"), u'D', true},
        {"year at the month level", QStringLiteral("Y2024"), u'M', false},
        {"three-digit year", QStringLiteral("Y202"), u'Y', false},
        {"non-ASCII digit", QStringLiteral("D0\u0663"), u'D', false},
        {"letter among the digits", QStringLiteral("M1x"), u'M', false},
        {"a quarter is no stored level", QStringLiteral("Q01"), u'Q', false},
        {"a data set's own item", QStringLiteral("Description"), u'D', false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ZQStore_IsBarItemName(r.item, r.unit), r.expected) << r.name;
    EXPECT_EQ(StoredBar_LevelBelow(u'Y'), u'M');
    EXPECT_EQ(StoredBar_LevelBelow(u'm'), u'D');
    // Nothing is stored below a day, and 0 tells a walk down the levels to stop.
    EXPECT_EQ(StoredBar_LevelBelow(u'D'), 0);
}

TEST(StoredBarTree, DeclaringADayMakesItsYearAndMonthOnce)
{
    DovraField ds(QStringLiteral("ABC"));
    // An item that is no bar shares the data set, so the count further down also shows that it was
    // left in place.
    ds.DeclareItem(QStringLiteral("Description"));
    const DovraField day = StoredBar_DeclareItem(ds, QDate(2024, 3, 9), BarPeriod::Daily);
    ASSERT_TRUE(bool(day));
    EXPECT_EQ(Dovra_GetPath(day), QStringLiteral("ABC\\Y2024\\M03\\D09"));
    // Every level holds a whole record dated by its period's start, with missing values.
    const DovraField month = day.GetParent();
    const DovraField year = month.GetParent();
    EXPECT_EQ(Read(year).nDate, 20240101);
    EXPECT_EQ(Read(month).nDate, 20240301);
    EXPECT_EQ(Read(day).nDate, 20240309);
    // Compared exactly, because the marker for a missing value has to come back unchanged from
    // encoding and decoding.
    EXPECT_EQ(Read(day).dClose, kStoredBarNoValue);
    EXPECT_EQ(day.r_data().c_type(), DovraType_Bars);

    // A second day of the month joins the same year and month; the first is found again.
    const DovraField next = StoredBar_DeclareItem(ds, QDate(2024, 3, 11), BarPeriod::Daily);
    // 9 and 11 March share Y2024 and M03, so only D11 is new.
    EXPECT_EQ(next.GetParent(), month);
    EXPECT_EQ(StoredBar_DeclareItem(ds, QDate(2024, 3, 9), BarPeriod::Daily), day);
    EXPECT_EQ(ds.GetCount(), 2);      // Description and Y2024
    EXPECT_EQ(month.GetCount(), 2);   // D09 and D11
}

TEST(StoredBarTree, FindingCreatesNothing)
{
    DovraField ds(QStringLiteral("ABC"));
    // Declaring stops at the level of the period, so the day of the date creates no D09 here.
    const DovraField month = StoredBar_DeclareItem(ds, QDate(2024, 3, 9), BarPeriod::Monthly);
    EXPECT_EQ(month.GetCount(), 0);
    // For a monthly bar only year and month matter, so the 30th finds the item declared with the
    // 9th.
    EXPECT_EQ(StoredBar_FindItem(ds, QDate(2024, 3, 30), BarPeriod::Monthly), month);
    // Here the year and month exist and only the day is missing; the next lookup already fails at
    // the year. The counts afterwards show that neither added an item.
    EXPECT_FALSE(bool(StoredBar_FindItem(ds, QDate(2024, 3, 9), BarPeriod::Daily)));
    EXPECT_FALSE(bool(StoredBar_FindItem(ds, QDate(2023, 3, 9), BarPeriod::Yearly)));
    EXPECT_EQ(month.GetCount(), 0);
    EXPECT_EQ(ds.GetCount(), 1);
}

TEST(StoredBarTree, NoDataSetOrUnstorableDateGivesNothing)
{
    DovraField ds(QStringLiteral("ABC"));
    EXPECT_FALSE(bool(StoredBar_DeclareItem(DovraField(), QDate(2024, 3, 9), BarPeriod::Daily)));
    EXPECT_FALSE(bool(StoredBar_DeclareItem(ds, QDate(10000, 1, 1), BarPeriod::Daily)));
    EXPECT_FALSE(bool(StoredBar_DeclareItem(ds, QDate(), BarPeriod::Yearly)));
    // Zero also rules out a year left behind by a declaration that failed at a lower level.
    EXPECT_EQ(ds.GetCount(), 0);
}

} // namespace StoredBarTreeTest_ns
