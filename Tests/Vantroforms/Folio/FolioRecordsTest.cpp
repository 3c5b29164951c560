// Contract and payment records: amounts, status, keys, folders and stamps.
#include "FolioRecords.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QTime>

namespace FolioRecordsTest {

// Day numbers counted from 1899-12-30.
constexpr double k15Mar2017 = 42809;
// This is 291 days after 15 March (42809 + 291), the last day of its year: adding 0.99 must stay
// in 2017 and adding 1 must reach 2018.
constexpr double k31Dec2017 = 43100;
constexpr double k27Feb2018 = 43158;
constexpr double k15Mar2018 = 43174;

// An entered amount wins only while it is above 0. Otherwise the amount is the size of the
// quantity times the unit value, so -100 at 2.5 gives 250, and an entered -5 is replaced by the
// same 250. If either factor is 0, the result is 0.
TEST(FolioAmounts, ComputedOnlyWhileNotPositive)
{
    const struct
    {
        const char* name;
        // Trade value and total dividend take the same three arguments and follow the same rule,
        // so a function pointer lets them share one table.
        double (*fn)(double, double, double);
        double qty, unit, entered, expected;
    } rows[] = {
        {.name = "trade value computed", .fn = FolioTradeValue, .qty = 100, .unit = 2.5, .entered = 0, .expected = 250},
        {.name = "trade value entered kept", .fn = FolioTradeValue, .qty = 100, .unit = 2.5, .entered = 240, .expected = 240},
        {.name = "negative trade value replaced", .fn = FolioTradeValue, .qty = 100, .unit = 2.5, .entered = -5, .expected = 250},
        {.name = "negative quantity counts its size", .fn = FolioTradeValue, .qty = -100, .unit = 2.5, .entered = 0, .expected = 250},
        {.name = "no price, nothing computed", .fn = FolioTradeValue, .qty = 100, .unit = 0, .entered = 0, .expected = 0},
        {.name = "no quantity, nothing computed", .fn = FolioTradeValue, .qty = 0, .unit = 2.5, .entered = 0, .expected = 0},
        {.name = "dividend computed", .fn = FolioTotalDividend, .qty = 2000, .unit = 0.125, .entered = 0, .expected = 250},
        {.name = "dividend entered kept", .fn = FolioTotalDividend, .qty = 2000, .unit = 0.125, .entered = 248.5, .expected = 248.5},
    };
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(row.fn(row.qty, row.unit, row.entered), row.expected) << row.name;
    // A modelled trade: 100 x 2.5 + 19.95 brokerage; the 1.81 tax is not added.
    EXPECT_DOUBLE_EQ(FolioModelTotal(100, 2.5, 19.95), 269.95);
}

// The type picks the pair of words and the booked quantity picks one of the two. A buy is OPEN
// until booked in full, a sell PENDING. The comparison is not rounded: 999.9 of 1000 is still
// PENDING. A stored -500 counts as 500. A type other than B or S stays PENDING even when booked
// equals quantity.
TEST(FolioStatus, ByTypeAndBooking)
{
    const struct
    {
        const char* name;
        QChar type;
        double qty, booked;
        const char* status;
    } rows[] = {
        {.name = "buy fully sold", .type = u'B', .qty = 1000, .booked = 1000, .status = "CLOSED"},
        {.name = "buy partly sold", .type = u'B', .qty = 1000, .booked = 400, .status = "OPEN"},
        {.name = "sell fully matched", .type = u'S', .qty = 1000, .booked = 1000, .status = "MATCHED"},
        {.name = "sell partly matched", .type = u'S', .qty = 1000, .booked = 999.9, .status = "PENDING"},
        {.name = "stored negative quantity", .type = u'B', .qty = -500, .booked = 500, .status = "CLOSED"},
        {.name = "unknown type", .type = u'X', .qty = 10, .booked = 10, .status = "PENDING"},
        {.name = "no type", .type = QChar(), .qty = 10, .booked = 0, .status = "PENDING"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FolioContractStatus(row.type, row.qty, row.booked), QString::fromLatin1(row.status)) << row.name;
}

// Year folders and payment names use the whole day of a date. A model key joins the trade's day
// with the thousandth of the day at which it was posted, cut and not rounded: 46000.5 gives 0500,
// and 46000.0009 is nine tenths of the first thousandth and gives 0000.
TEST(FolioKeys, NamesFromDates)
{
    EXPECT_EQ(FolioYearFolderName(k15Mar2017 + 0.75), "Y2017");
    EXPECT_EQ(FolioYearFolderName(k31Dec2017 + 0.99), "Y2017");
    EXPECT_EQ(FolioYearFolderName(k31Dec2017 + 1), "Y2018");
    EXPECT_EQ(FolioPaymentBaseName(k15Mar2018, "ABC"), "0315-ABC");
    // 2 January 2015 posted at noon; and just before the end of a thousandth.
    EXPECT_EQ(FolioModelBaseKey(42006, 46000.5), "M42006o0500");
    EXPECT_EQ(FolioModelBaseKey(42006, 46000.0009), "M42006o0000");
    EXPECT_EQ(FolioModelBaseKey(42006, 46000.999), "M42006o0999");
    // A trade date with its hour keeps its day (printf would round 42809.5 up).
    EXPECT_EQ(FolioModelBaseKey(42809.5, 46000.5), "M42809o0500");
    EXPECT_EQ(FolioModelBaseKey(42809.99, 46000.5), "M42809o0500");

    // Same-thousandth posts: the first free name, never the existing record.
    DovraField folder(QStringLiteral("Y2015"));
    // The base name is used while it is free; after that a number in brackets is added, starting
    // at 0 and not at 1.
    const QString base = FolioModelBaseKey(42006, 46000.5);
    EXPECT_EQ(FolioFreeName(folder, base), "M42006o0500");
    folder.r_Desc().PushBack(base);
    EXPECT_EQ(FolioFreeName(folder, base), "M42006o0500(0)");
    folder.r_Desc().PushBack("m42006O0500(0)");   // names ignore case
    EXPECT_EQ(FolioFreeName(folder, base), "M42006o0500(1)");
}

// Supplies an empty Transactions field and a contract that differs only in identification and
// date. No trade value is given, so the insert has to compute it.
struct Account
{
    DovraField account{QStringLiteral("Transactions")};
    SFolioContract Contract(const QString& id, double date) const
    {
        SFolioContract c;
        c.code = QStringLiteral("ABC");
        c.company = QStringLiteral("ABC LTD");
        c.contractNo = id;
        c.date = date;
        // Negative on purpose: the stored record must show 500, and its trade value must come out
        // as 1250, not -1250.
        c.qty = -500;
        c.unitPrice = 2.5;
        c.brokerage = 19.95;
        c.gst = 1.81;
        // Adds up as 500 x 2.5 + 19.95 + 1.81, so here the tax is part of the total, unlike in a
        // modelled trade.
        c.totalValue = 1271.76;
        return c;
    }
};

// The first contract of a year creates the folder and gives it its own date as value; a later one
// of that year only joins it. The second contract is dated 31 December so that the same folder
// must serve the whole year.
TEST(FolioContracts, InsertMakesThenReusesTheYearFolder)
{
    Account a;
    const DovraField first = FolioInsertContract(a.account, a.Contract("C1", k15Mar2017 + 0.25));
    const DovraField folder = a.account["Y2017"];
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder.r_data().c_double(), k15Mar2017 + 0.25);
    EXPECT_EQ(folder.r_Attr().SelectItem("$Folder").r_data().c_type(), 5);
    EXPECT_EQ(folder.r_Desc().GetPermissions() & 4u, 4u);
    EXPECT_EQ(first.GetParent(), folder);

    const DovraField second = FolioInsertContract(a.account, a.Contract("C2", k31Dec2017));
    EXPECT_EQ(second.GetParent(), folder);
    EXPECT_EQ(folder.r_data().c_double(), k15Mar2017 + 0.25);   // the first contract's date stays
    EXPECT_EQ(a.account.GetCount(), 1);

    // The stored record: quantity as a whole positive count, the computed trade value.
    EXPECT_TRUE(FolioIsContract(first));
    // A new record carries the same number as its own value and as the value of its "$Contract"
    // attribute.
    EXPECT_EQ(first.r_data().c_double(), first.r_Attr().SelectItem("$Contract").r_data().c_double());
    const struct
    {
        const char* item;
        QString text;
    } texts[] = {{"Cde", "ABC"}, {"CpyDsc", "ABC LTD"}, {"CntNum", "C1"}, {"TrdTyp", "B"}, {"Bkd", ""}};
    for (const auto& t : texts)
        EXPECT_EQ(first[t.item].r_data().c_wstr(), t.text) << t.item;
    const struct
    {
        const char* item;
        double value;
    } numbers[] = {{"Dte", k15Mar2017 + 0.25}, {"Qty", 500},   {"UntPrc", 2.5}, {"TrdVal", 1250},
                   {"Brkage", 19.95},          {"GST", 1.81},  {"TotVal", 1271.76}, {"QtyBkd", 0}};
    // "TrdVal" is 500 x 2.5, and "QtyBkd" is there from the start with 0, as nothing is booked
    // yet.
    for (const auto& n : numbers)
        EXPECT_EQ(first[n.item].r_data().c_double(), n.value) << n.item;
}

// An identification is unique in the whole account, not just in its year folder, and case does not
// make it different. An empty one is refused with a message of its own.
TEST(FolioContracts, InsertRefusesAnExistingIdentification)
{
    Account a;
    const DovraField c1 = FolioInsertContract(a.account, a.Contract("C1", k15Mar2017));
    // A booking of 200 makes an overwrite visible: a contract inserted anew would start at 0
    // again.
    c1["QtyBkd"].r_data() = 200.0;
    // The printed tree is compared after each row, so a refusal that had already made a folder,
    // such as Y2018 for the row of another year, would be noticed.
    const QString before = a.account.PrintText(1, 1);
    const struct
    {
        const char* name;
        QString id;
        double date;
        const char* message;
    } rows[] = {
        {.name = "same year", .id = "C1", .date = k15Mar2017, .message = "Contract Identification already exists"},
        {.name = "another year", .id = "C1", .date = k15Mar2018, .message = "Contract Identification already exists"},
        {.name = "other case", .id = "c1", .date = k15Mar2017, .message = "Contract Identification already exists"},
        {.name = "empty", .id = "", .date = k15Mar2017, .message = "stock code and a contract identification"},
    };
    for (const auto& row : rows) {
        try {
            FolioInsertContract(a.account, a.Contract(row.id, row.date));
            // Reached only if the insert did not throw; without it a missing refusal could pass
            // unnoticed.
            ADD_FAILURE() << row.name << ": not refused";
        } catch (const Qelpevent& e) {
            EXPECT_TRUE(e.GetMessage().contains(QString::fromLatin1(row.message))) << row.name;
        }
        EXPECT_EQ(a.account.PrintText(1, 1), before) << row.name;   // the booking is not reset
    }
}

// One payment structure is changed and inserted three times. Equal date and code give equal base
// names, so the later records get (0) and (1), and the first must keep its own reference.
TEST(FolioPayments, NamedByPaymentDateWithoutOverwriting)
{
    DovraField account(QStringLiteral("Dividends"));
    SFolioPayment p;
    p.code = QStringLiteral("ABC");
    p.reference = QStringLiteral("D-1");
    p.exDate = k27Feb2018;
    p.payDate = k15Mar2018;
    p.qty = 2000;
    p.unitDivn = 0.125;
    const DovraField first = FolioInsertPayment(account, p);
    EXPECT_EQ(first.GetName(), "0315-ABC");
    EXPECT_EQ(first.GetParent(), account["Y2018"]);   // the payment date's year, not the ex-date's
    EXPECT_TRUE(FolioIsPayment(first));
    // No total was entered, so it is computed as 2000 x 0.125.
    EXPECT_EQ(first["AmtTot"].r_data().c_double(), 250);
    EXPECT_FALSE(first["DivnTyp"]);   // no type chosen, none stored
    EXPECT_EQ(first["DteExDivn"].r_data().c_double(), k27Feb2018);

    p.reference = QStringLiteral("D-2");
    // An entered total wins over the computed 250.
    p.total = 248.5;
    p.divnType = u'F';
    const DovraField second = FolioInsertPayment(account, p);
    const DovraField third = FolioInsertPayment(account, p);
    EXPECT_EQ(second.GetName(), "0315-ABC(0)");
    EXPECT_EQ(third.GetName(), "0315-ABC(1)");
    EXPECT_EQ(second["AmtTot"].r_data().c_double(), 248.5);
    EXPECT_EQ(second["DivnTyp"].r_data().c_wstr(), "F");
    EXPECT_EQ(first["DCRNo"].r_data().c_wstr(), "D-1");   // the first one is untouched
    EXPECT_EQ(account["Y2018"].GetCount(), 3);
}

// The loop asks for stamps faster than a clock of milliseconds moves on, so each one must be
// pushed past the one before. Publications rely on this: a record changed after a stamp was taken
// must compare as later.
TEST(FolioStamps, NeverRepeatAndFollowTheClock)
{
    QSet<double> seen;
    double last = 0;
    for (int i = 0; i < 5000; ++i) {
        const double s = FolioStampNow();
        EXPECT_GT(s, last);
        last = s;
        seen.insert(s);
    }
    EXPECT_EQ(seen.size(), 5000);
    // Milliseconds of a local date-time counted from 1899-12-30.
    const QDateTime now = QDateTime::currentDateTime();
    // Whole days since 1899-12-30 plus the part of the day gone by; noon adds 43200000 / 86400000
    // = 0.5.
    const double days = QDate(1899, 12, 30).daysTo(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0;
    // The tolerance is one minute, written in days. It leaves room for stamps that have run a
    // little ahead of the clock in the loop above.
    EXPECT_NEAR(FolioStampNow(), days, 60.0 / 86400);

    DovraField record(QStringLiteral("C1"));
    // The returned stamp is the very value written to the record, so a caller can keep it for
    // comparison.
    const double t = FolioTouch(record);
    EXPECT_EQ(record.r_data().c_double(), t);
    EXPECT_GT(FolioTouch(record), t);
}

} // namespace FolioRecordsTest
