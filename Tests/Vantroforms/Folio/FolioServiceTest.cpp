// What markups receive (wildcard, changed-since, copies with the account's
// names, payments under trade names) and the checked modelled-trade post.
#include "FolioRecords.h"
#include "FolioService.h"

#include <gtest/gtest.h>

namespace FolioServiceTest {

// Builds a store with one account in memory and drives it from two sides. On the way out, records
// are walked below the account's Transactions field, chosen by code and stamp, and handed as
// copies to a callback. On the way in, a posted modelled trade is first checked and then filed as
// a contract in its year folder. Both work on the same field, and stamps decide what counts as
// changed.
constexpr double k2Jan2015 = 42006;   // 1899-12-30 + 42006 days

// The tree is Folio, Acc, Transactions; "trans" refers to the field inside that tree, so records
// added through it are found under the root's path. The account's id and name are attributes of
// Transactions, from where each published copy must get them.
struct Book
{
    DovraField root{QStringLiteral("Folio")};
    DovraField trans;
    Book()
    {
        DovraField account = root.DeclareItem("Acc");
        trans = account.DeclareItem("Transactions");
        trans.r_Attr().DeclareItem("$Transaction", DovraData(0));
        trans.r_Attr().DeclareItem("AccId", DovraData(QStringLiteral("ID7")));
        trans.r_Attr().DeclareItem("AccNam", DovraData(QStringLiteral("Jones")));
    }
    DovraField Trade(const QString& id, const QString& code, double date = k2Jan2015)
    {
        SFolioContract c;
        c.code = code;
        c.contractNo = id;
        c.date = date;
        c.qty = 100;
        c.unitPrice = 2;
        return FolioInsertContract(trans, c);
    }
    // Returns the names of the sent records in the order of the walk and checks on each copy that
    // the account's id and name came along. "wrote" receives the publication's own result: whether
    // it had to change stored records.
    QStringList Sent(FolioRecordKind kind, const QString& wildcard, double since, bool* wrote = nullptr) const
    {
        QStringList names;
        const bool w = FolioPublish(trans, kind, wildcard, since, [&](const DovraField& copy) {
            names.append(copy.GetName());
            EXPECT_EQ(copy.r_Attr().SelectItem("AccId").r_data().c_wstr(), QStringLiteral("ID7"));
            EXPECT_EQ(copy.r_Attr().SelectItem("AccNam").r_data().c_wstr(), QStringLiteral("Jones"));
        });
        if (wrote)
            *wrote = w;
        return names;
    }
};

TEST(FolioPublish, WildcardSelectsByCodeAtAnyDepth)
{
    Book b;
    b.Trade("1", "BHP");
    b.Trade("2", "BHPX", k2Jan2015 + 400);   // another year folder
    b.Trade("3", "CBA");
    // The order is that of the folders, not of insertion: "3" lies beside "1" in Y2015, while "2",
    // dated 400 days later, is in Y2016.
    EXPECT_EQ(b.Sent(FolioRecordKind::Trade, "", -1), (QStringList{"1", "3", "2"}));
    EXPECT_EQ(b.Sent(FolioRecordKind::Trade, "BHP", -1), (QStringList{"1"}));
    EXPECT_EQ(b.Sent(FolioRecordKind::Trade, "BHP*", -1), (QStringList{"1", "2"}));
    EXPECT_EQ(b.Sent(FolioRecordKind::Trade, "?BA", -1), (QStringList{"3"}));
}

// The publication time is taken from the same stamp source as the records. Both trades were
// stamped before it and stay out; only the touched one moves past it.
TEST(FolioPublish, OnlyRecordsChangedAfterThePublicationAreSentAgain)
{
    Book b;
    const DovraField one = b.Trade("1", "BHP");
    b.Trade("2", "BHP");
    const double published = FolioStampNow();
    EXPECT_TRUE(b.Sent(FolioRecordKind::Trade, "", published).isEmpty());
    // An edit in the same millisecond as the publication still gets a later stamp.
    FolioTouch(one);
    EXPECT_EQ(b.Sent(FolioRecordKind::Trade, "", published), (QStringList{"1"}));
}

// A record may lack a numeric stamp or the "QtyBkd" item. Publishing repairs both in the stored
// record and reports that it wrote.
TEST(FolioPublish, StampsAndCompletesRecordsWithoutThem)
{
    Book b;
    const DovraField one = b.Trade("1", "BHP");
    // Starts as true so that the false expected below must come from the call.
    bool wrote = true;
    b.Sent(FolioRecordKind::Trade, "", -1, &wrote);
    EXPECT_FALSE(wrote);
    // Text in place of the stamp leaves nothing to compare with the publication time. The record
    // must get a fresh stamp, which is later than "before", and so is sent.
    one.r_data() = QStringLiteral("old text value");
    one.Delete("QtyBkd");
    const double before = FolioStampNow();
    EXPECT_EQ(b.Sent(FolioRecordKind::Trade, "", before, &wrote), (QStringList{"1"}));
    EXPECT_TRUE(wrote);
    EXPECT_EQ(one.r_data().c_type(), DovraType_Double);
    EXPECT_GT(one.r_data().c_double(), before);
    EXPECT_TRUE(one.Exists("QtyBkd"));
    // A modelling book's contracts get no "QtyBkd".
    one.Delete("QtyBkd");
    b.Sent(FolioRecordKind::Model, "", -1);
    EXPECT_FALSE(one.Exists("QtyBkd"));
}

// Markups read payments under the names of trade items: the payment date as "Dte", the unit
// dividend as "UntPrc". These names are added to the copy alone; in the stored payment they would
// be a second set of the same values.
TEST(FolioPublish, PaymentCopyCarriesTradeNamesButTheRecordDoesNot)
{
    Book b;
    SFolioPayment p;
    p.code = QStringLiteral("CBA");
    p.payDate = k2Jan2015;
    p.qty = 2000;
    p.unitDivn = 0.125;
    const DovraField stored = FolioInsertPayment(b.trans, p);
    DovraField seen;
    // The clone keeps the items for the checks below, independent of the copy that was lent to the
    // callback.
    FolioPublish(b.trans, FolioRecordKind::Payment, "", -1, [&](const DovraField& copy) { seen = copy.Clone(); });
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen["Dte"].r_data().c_double(), k2Jan2015);
    EXPECT_EQ(seen["UntPrc"].r_data().c_double(), 0.125);
    EXPECT_EQ(seen["TrdVal"].r_data().c_double(), 250.0);   // 2000 x 0.125
    EXPECT_EQ(seen["TotVal"].r_data().c_double(), 250.0);
    EXPECT_EQ(seen["TrdTyp"].r_data().c_wstr(), QStringLiteral("B"));
    EXPECT_FALSE(stored.Exists("Dte"));
    EXPECT_FALSE(stored.Exists("TrdTyp"));
}

// Makes a complete request that passes the check, as a base for the tests to use or spoil.
DovraField Post(double date, double qty, double price, double brokerage, double gst, const QString& type = "B")
{
    DovraField r(QStringLiteral("WSModelTradePost"));
    r.DeclareItem("WSMStore", DovraData(QStringLiteral("Book")));
    r.DeclareItem("WSMStoreAccount", DovraData(QStringLiteral("Acc")));
    r.DeclareItem("Cde", DovraData(QStringLiteral("BHP")));
    r.DeclareItem("CpyDsc", DovraData(QStringLiteral("BHP Group")));
    r.DeclareItem("CntNum", DovraData(QString()));
    r.DeclareItem("Dte", DovraData(date));
    r.DeclareItem("TrdTyp", DovraData(type));
    r.DeclareItem("Brkage", DovraData(brokerage));
    // Deliberately wrong, so that the filed total shows whether it was computed anew or taken from
    // the request.
    r.DeclareItem("TotVal", DovraData(1.0));
    r.DeclareItem("TrdVal", DovraData(qty * price));
    r.DeclareItem("UntPrc", DovraData(price));
    r.DeclareItem("Qty", DovraData(qty));
    r.DeclareItem("GST", DovraData(gst));
    r.DeclareItem("WebRef", DovraData(QString()));
    r.DeclareItem("Comments", DovraData(QStringLiteral("c")));
    return r;
}

// The check comes first, then the post, which takes the time of posting as an argument; a fixed
// time makes the key predictable.
TEST(FolioModelPost, FilesUnderYearAndKeyWithRecomputedTotal)
{
    Book b;
    const DovraField req = Post(k2Jan2015, 100, 2.5, 19.95, 1.81);
    QString fault;
    ASSERT_TRUE(FolioModelPostCheck(req, &fault)) << fault.toStdString();
    // Posted at noon: 0.5 of the day is thousandth 500.
    const DovraField c = FolioModelPost(b.trans, req, 45000.5);
    EXPECT_EQ(Dovra_GetPath(c), QStringLiteral("Folio\\Acc\\Transactions\\Y2015\\M42006o0500"));
    EXPECT_TRUE(c.r_Attr().Exists("$Contract"));
    EXPECT_EQ(c.r_data().c_type(), DovraType_Double);
    EXPECT_DOUBLE_EQ(c["TotVal"].r_data().c_double(), 269.95);   // 100 x 2.5 + 19.95, GST not added
    QStringList order;
    for (int i = 0; i < c.GetCount(); ++i)
        order.append(c.Child(i).GetName());
    // The two "WSMStore" items only address the account and are not filed. "TotVal" moves from
    // before "TrdVal" in the request to after "GST".
    EXPECT_EQ(order, (QStringList{"Cde", "CpyDsc", "CntNum", "Dte", "TrdTyp", "Brkage", "TrdVal", "UntPrc", "Qty",
                                  "GST", "TotVal", "WebRef", "Comments"}));
    // A second post in the same thousandth of the day gets its own record.
    const DovraField again = FolioModelPost(b.trans, Post(k2Jan2015, 7, 1, 0, 0, "S"), 45000.5004);
    EXPECT_EQ(again.GetName(), QStringLiteral("M42006o0500(0)"));
    EXPECT_EQ(c["Qty"].r_data().c_double(), 100);
    EXPECT_EQ(again["Qty"].r_data().c_double(), 7);
}

// Every row breaks one thing in an otherwise good request, so a refusal can only come from that. A
// date as text is refused even though "42006" reads as a valid day: the item's type counts, not
// just its content.
TEST(FolioModelPost, MalformedPostsAreRefused)
{
    struct Case {
        const char* name;
        std::function<void(DovraField&)> spoil;
    };
    const Case cases[] = {
        {"no date", [](DovraField& r) { r.Delete("Dte"); }},
        {"date as text", [](DovraField& r) { r["Dte"].r_data() = QStringLiteral("42006"); }},
        {"date before 1900", [](DovraField& r) { r["Dte"].r_data() = -5.0; }},
        {"date past 9999", [](DovraField& r) { r["Dte"].r_data() = 3e6; }},
        {"infinite price", [](DovraField& r) { r["UntPrc"].r_data() = std::numeric_limits<double>::infinity(); }},
        {"NaN brokerage", [](DovraField& r) { r["Brkage"].r_data() = std::nan(""); }},
        {"negative quantity", [](DovraField& r) { r["Qty"].r_data() = -100.0; }},
        {"fractional quantity", [](DovraField& r) { r["Qty"].r_data() = 10.5; }},
        {"negative price", [](DovraField& r) { r["UntPrc"].r_data() = -2.5; }},
        {"no trade type", [](DovraField& r) { r.Delete("TrdTyp"); }},
        {"trade type X", [](DovraField& r) { r["TrdTyp"].r_data() = QStringLiteral("X"); }},
        {"code of 16", [](DovraField& r) { r["Cde"].r_data() = QString(16, u'A'); }},
        {"empty code", [](DovraField& r) { r["Cde"].r_data() = QString(); }},
        {"company of 128", [](DovraField& r) { r["CpyDsc"].r_data() = QString(128, u'a'); }},
    };
    for (const Case& c : cases) {
        // A new request for each row keeps one row's damage out of the next.
        DovraField r = Post(k2Jan2015, 100, 2.5, 19.95, 1.81);
        c.spoil(r);
        QString fault;
        EXPECT_FALSE(FolioModelPostCheck(r, &fault)) << c.name;
        EXPECT_FALSE(fault.isEmpty()) << c.name;
    }
    // The other side of the limits: 15 characters of code and 127 of company name pass, where 16
    // and 128 were refused. A quantity of 0 passes too, and the fault pointer may be null.
    DovraField longest = Post(k2Jan2015, 0, 2.5, 0, 0, "S");
    longest["Cde"].r_data() = QString(15, u'A');
    longest["CpyDsc"].r_data() = QString(127, u'a');
    EXPECT_TRUE(FolioModelPostCheck(longest, nullptr));
}

} // namespace FolioServiceTest
