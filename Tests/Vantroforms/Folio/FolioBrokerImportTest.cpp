// Broker lines through the default transaction style into an account: which
// lines give trades and why the others do not, what is written, Overwrite.
#include "FolioBrokerImport.h"
#include "FolioRecords.h"
#include "ParsingStyles.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace FolioBrokerImportTest {

SParseStyle DefaultStyle()
{
    SParseStyle style;
    CompileTransParsingStyle(QString::fromUtf16(ParsingDefs_TransactionStyle().parse), style);
    return style;
}

constexpr double k15Mar2017 = 42809;   // 1899-12-30 + 42809 days, by hand

TEST(FolioBrokerImport, LinesAsATable)
{
    const struct {
        const char* name;
        const char* line;
        const char* outcome;   // "kept", "repeated", "" (blank) or the start of the reason
    } cases[] = {
        {"header", "Code,Company,Date,Type,Quantity,Price,Value,Brokerage,GST,Contract,Total", "does not fit"},
        {"buy", "ABC,Abc,15/03/2017,Buy,600,2.50,1500.00,19.95,1.99,C1,1521.94", "kept"},
        {"SELL in capitals", "ABC,Abc,16/03/2017,SELL,100,2.60,260.00,19.95,1.99,C2,241.94", "kept"},
        {"quoted company with blank and grouped money", "ABC,\"Abc Holdings Ltd\",17/03/2017,b,1000,\"1,234.50\",\"1,234,500.00\",0.00,0.00,C3,\"1,234,500.00\"", "kept"},
        {"unquoted company with blank", "ABC,Abc Holdings,17/03/2017,Buy,1,1.00,1.00,0.00,0.00,C4,1.00", "does not fit"},
        {"hold is neither", "ABC,Abc,17/03/2017,hold,1,1.00,1.00,0.00,0.00,C5,1.00", "buy-or-sell"},
        {"no calendar date", "ABC,Abc,31/02/2017,Buy,1,1.00,1.00,0.00,0.00,C6,1.00", "no calendar date"},
        {"code too long", "ABCDEFGHIJKLMNOP,Abc,17/03/2017,Buy,1,1.00,1.00,0.00,0.00,C7,1.00", "stock code longer"},
        {"repeated contract, other case", "ABC,Abc,18/03/2017,Buy,5,1.00,5.00,0.00,0.00,c1,5.00", "repeated"},
        // The contract rule, as for every other road a contract comes in by.
        {"negative quantity", "ABC,Abc,17/03/2017,Sell,-100,1.00,100.00,0.00,0.00,C10,100.00", "quantity -100"},
        {"half a unit", "ABC,Abc,17/03/2017,Buy,0.5,1.00,0.50,0.00,0.00,C11,0.50", "quantity 0.5"},
        {"negative price", "ABC,Abc,17/03/2017,Buy,10,-1.00,10.00,0.00,0.00,C12,10.00", "unit price -1"},
        {"year 0000", "ABC,Abc,17/03/0000,Buy,10,1.00,10.00,0.00,0.00,C13,10.00", "date: year 0 is outside 1900 to 9999"},
        {"year 1850 as written", "ABC,Abc,17/03/1850,Buy,10,1.00,10.00,0.00,0.00,C14,10.00", "date: year 1850"},
        // What the scanner raises on is the line's reason, named by its field.
        {"quoted quantity for a plain number field", "ABC,Abc,17/03/2017,Buy,\"1,000\",1.00,10.00,0.00,0.00,C15,10.00",
         "Quantity: Miss-matched quotes for float data field"},
        {"text where the quantity goes", "ABC,Abc,17/03/2017,Buy,many,1.00,10.00,0.00,0.00,C16,10.00",
         "does not fit the style: Quantity: a number expected"},
        {"ends after the contract number", "XYZ,Xyz,18/03/2017,Sell,5,1.00,5.00,0.00,0.00,C8", "kept"},
        {"blank", "   ", ""},
    };
    FolioBrokerParse parse(DefaultStyle(), 2024);
    for (const auto& c : cases) {
        SFolioTrade t;
        QString why;
        bool repeated = false;
        const bool kept = parse.ParseLine(QString::fromLatin1(c.line), t, &why, &repeated);
        const QString outcome = kept ? QStringLiteral("kept") : repeated ? QStringLiteral("repeated") : why;
        if (QByteArray(c.outcome).isEmpty())
            EXPECT_TRUE(outcome.isEmpty()) << c.name << ": " << outcome.toStdString();
        else
            EXPECT_TRUE(outcome.startsWith(QString::fromLatin1(c.outcome))) << c.name << ": " << outcome.toStdString();
    }
    const QList<SFolioTrade>& trades = parse.Trades();
    ASSERT_EQ(trades.size(), 4);
    EXPECT_EQ(trades[0].tradeType, QChar(u'B'));
    EXPECT_EQ(trades[0].date, k15Mar2017);
    EXPECT_EQ(trades[0].brokerage, 19.95);
    EXPECT_EQ(trades[1].tradeType, QChar(u'S'));
    EXPECT_EQ(trades[2].tradeType, QChar(u'B'));
    EXPECT_EQ(trades[2].company, QStringLiteral("Abc Holdings Ltd"));
    EXPECT_EQ(trades[2].unitPrice, 1234.5);
    EXPECT_EQ(trades[3].totalValue, kStoredBarNoValue);   // read as missing...
}

TEST(FolioBrokerImport, WritesMissingAmountsNeverAndOverwritesOnlyWhenAsked)
{
    DovraField account(QStringLiteral("Transactions"));
    account.r_Attr().DeclareItem(QStringLiteral("$Transaction"), DovraData(0));
    FolioBrokerParse first(DefaultStyle(), 2024);
    first.ParseBytes("ABC,Abc,15/03/2017,Buy,600,2.50,1500.00,19.95,1.99,C1,1521.94\n"
                     "XYZ,Xyz,02/01/2018,Sell,5,1.00,5.00,0.00,0.00,C8\n",
                     QStringLiteral("test"));
    const FolioBrokerWrite w1 = FolioWriteTrades(account, first.Trades(), false);
    EXPECT_EQ(w1.nNew, 2);
    const DovraField c1 = account[QStringLiteral("Y2017")][QStringLiteral("C1")];
    const DovraField c8 = account[QStringLiteral("Y2018")][QStringLiteral("C8")];
    ASSERT_TRUE(c1 && c8);
    EXPECT_TRUE(FolioIsContract(c1));
    EXPECT_EQ(c1[QStringLiteral("TrdTyp")].r_data().c_wstr(), QStringLiteral("B"));
    EXPECT_EQ(c1[QStringLiteral("TotVal")].r_data().c_double(), 1521.94);
    EXPECT_FALSE(c8.Exists(QStringLiteral("TotVal")));   // ...and never written

    // Book part of C1, then import changed values: without Overwrite nothing
    // changes but the stamp; with it a line that would change the booked
    // record's type and quantity is refused whole.
    SFolioContract sell;
    sell.code = QStringLiteral("ABC");
    sell.contractNo = QStringLiteral("S1");
    sell.tradeType = u'S';
    sell.qty = 400;
    sell.date = k15Mar2017 + 1;
    ASSERT_EQ(FolioAllocate(account, FolioInsertContract(account, sell), c1), 400);
    FolioBrokerParse second(DefaultStyle(), 2024);
    second.ParseBytes("ABC,Abc,15/03/2017,Sell,300,2.75,825.00,9.95,0.99,C1,834.94\n", QStringLiteral("test"));
    const double stamp = c1.r_data().c_double();
    FolioWriteTrades(account, second.Trades(), false);
    EXPECT_EQ(c1[QStringLiteral("UntPrc")].r_data().c_double(), 2.5);
    EXPECT_GT(c1.r_data().c_double(), stamp);
    const FolioBrokerWrite w3 = FolioWriteTrades(account, second.Trades(), true);
    EXPECT_EQ(w3.nExisting, 0);
    EXPECT_EQ(c1[QStringLiteral("UntPrc")].r_data().c_double(), 2.5);
    EXPECT_EQ(c1[QStringLiteral("TrdTyp")].r_data().c_wstr(), QStringLiteral("B"));
    EXPECT_EQ(c1[QStringLiteral("Qty")].r_data().c_double(), 600);
    ASSERT_EQ(w3.refused.size(), 1);
    EXPECT_EQ(w3.refused[0], QStringLiteral("C1: booked, its type, quantity cannot change (undo its bookings first)"));
    QString fault;
    EXPECT_TRUE(FolioCheckBookings(account, &fault)) << fault.toStdString();
}

// A line the scanner raises an error on is listed with its field and text; the
// lines after it are read as any other.
TEST(FolioBrokerImport, AScannerErrorIsABadLineAndTheReadGoesOn)
{
    FolioBrokerParse parse(DefaultStyle(), 2024);
    parse.ParseBytes("ABC,Abc,15/03/2017,Buy,600,2.50,1500.00,19.95,1.99,C1,1521.94\n"
                     "ABC,Abc,16/03/2017,Buy,\"1,000\",2.50,2500.00,19.95,1.99,C2,2521.94\n"
                     "ABC,Abc,17/03/2017,Sell,100,2.60,260.00,19.95,1.99,C3,238.06\n",
                     QStringLiteral("test"));
    const ImportParseSummary& s = parse.Summary();
    EXPECT_EQ(s.nLines, 3);
    EXPECT_EQ(s.nRecords, 2);
    EXPECT_EQ(s.nBad, 1);
    ASSERT_EQ(s.notes.size(), 1);
    EXPECT_EQ(s.notes[0].nLine, 2);
    EXPECT_EQ(s.notes[0].kind, ImportLineNote::Bad);
    EXPECT_TRUE(s.notes[0].sText.startsWith(QStringLiteral("Quantity: Miss-matched quotes for float data field: "
                                                           "ABC,Abc,16/03/2017")))
        << s.notes[0].sText.toStdString();
    ASSERT_EQ(parse.Trades().size(), 2);
    EXPECT_EQ(parse.Trades()[1].contractNo, QStringLiteral("C3"));
    EXPECT_EQ(parse.Trades()[1].qty, 100);
    ASSERT_EQ(s.firstRows.size(), 3);
    EXPECT_FALSE(s.firstRows[1].bKept);
    EXPECT_TRUE(s.firstRows[2].bKept);
}

// Years as a broker writes them: one or two digits take the century from the
// clock (one year of slack), three or more are taken as written.
TEST(FolioBrokerImport, YearsAsWritten)
{
    const struct {
        const char* name;
        const char* date;
        int year;   // 0: refused
    } cases[] = {
        {"20 in 2024 is 2020", "15/03/20", 2020},
        {"25, a year ahead, is 2025", "15/03/25", 2025},
        {"26 is 1926", "15/03/26", 1926},
        {"95 is 1995", "15/03/95", 1995},
        {"00 is 2000", "15/03/00", 2000},
        {"2020 as written", "15/03/2020", 2020},
        {"0000 is no year", "15/03/0000", 0},
        {"0020 is the year 20", "15/03/0020", 0},
    };
    for (const auto& c : cases) {
        FolioBrokerParse parse(DefaultStyle(), 2024);
        SFolioTrade t;
        QString why;
        bool repeated = false;
        const QString line = QStringLiteral("ABC,Abc,%1,Buy,10,1.00,10.00,0.00,0.00,C1,10.00").arg(QLatin1String(c.date));
        const bool kept = parse.ParseLine(line, t, &why, &repeated);
        EXPECT_EQ(kept, c.year != 0) << c.name << ": " << why.toStdString();
        if (kept)
            EXPECT_EQ(t.date, double(QDate(1899, 12, 30).daysTo(QDate(c.year, 3, 15)))) << c.name;
        else
            EXPECT_TRUE(why.startsWith(QStringLiteral("date: year"))) << c.name << ": " << why.toStdString();
    }
}

// A broker export in Latin-1 ("Soci\xE9t\xE9") is read, each byte one character,
// and the summary says how.
TEST(FolioBrokerImport, ALatin1FileIsReadAndTheSummarySaysSo)
{
    FolioBrokerParse parse(DefaultStyle(), 2024);
    parse.ParseBytes("ABC,Abc,15/03/2017,Buy,600,2.50,1500.00,19.95,1.99,C1,1521.94\n"
                     "SGE,\"Soci\xE9t\xE9 G\xE9n\xE9rale\",16/03/2017,Buy,10,30.00,300.00,9.95,0.99,C2,310.94\n",
                     QStringLiteral("test"));
    EXPECT_TRUE(parse.Summary().bLatin1);
    ASSERT_EQ(parse.Trades().size(), 2);
    EXPECT_EQ(parse.Trades()[1].company, QStringLiteral("Soci\u00e9t\u00e9 G\u00e9n\u00e9rale"));

    FolioBrokerParse utf8(DefaultStyle(), 2024);
    utf8.ParseBytes(QStringLiteral("SGE,\"Soci\u00e9t\u00e9\",16/03/2017,Buy,10,30.00,300.00,9.95,0.99,C2,310.94\n").toUtf8(),
                    QStringLiteral("test"));
    EXPECT_FALSE(utf8.Summary().bLatin1);
    ASSERT_EQ(utf8.Trades().size(), 1);
    EXPECT_EQ(utf8.Trades()[0].company, QStringLiteral("Soci\u00e9t\u00e9"));
}

// Files read one after another on a thread, each by a parse of its own: the
// later parse holds only its file's trades (none of the earlier file's, and
// no contract number of it counts as repeated), and a copy of an earlier
// parse's trades taken before it was let go stays whole.
TEST(FolioBrokerImport, AFileReadAfterAnotherHoldsOnlyItsOwnTrades)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    const QString first = write(QStringLiteral("first.csv"), "ABC,Abc,15/03/2017,Buy,600,2.50,1500.00,19.95,1.99,C1,1521.94\n"
                                                             "DEF,Def,16/03/2017,Sell,10,1.00,10.00,0.00,0.00,C2,10.00\n"
                                                             "GHI,Ghi,17/03/2017,Buy,20,2.00,40.00,0.00,0.00,C3,40.00\n");
    const QString second = write(QStringLiteral("second.csv"), "XYZ,Xyz,02/01/2018,Sell,5,1.00,5.00,0.00,0.00,C2,5.00\n"
                                                               "JKL,Jkl,03/01/2018,Buy,7,3.00,21.00,0.00,0.00,C9,21.00\n");
    QList<SFolioTrade> copied;
    {
        FolioBrokerParse parse(DefaultStyle(), 2024);
        parse.ParseFile(first, QStringLiteral("test"));
        copied = parse.Trades();
    }
    {
        FolioBrokerParse parse(DefaultStyle(), 2024);
        parse.ParseFile(first, QStringLiteral("test"));
        ASSERT_EQ(parse.Trades().size(), 3);
    }
    FolioBrokerParse parse(DefaultStyle(), 2024);
    parse.ParseFile(second, QStringLiteral("test"));
    EXPECT_EQ(parse.Summary().nRecords, 2);
    EXPECT_EQ(parse.Summary().nRepeated, 0);
    ASSERT_EQ(parse.Trades().size(), 2);
    EXPECT_EQ(parse.Trades()[0].contractNo, QStringLiteral("C2"));
    EXPECT_EQ(parse.Trades()[0].code, QStringLiteral("XYZ"));
    EXPECT_EQ(parse.Trades()[1].contractNo, QStringLiteral("C9"));
    EXPECT_EQ(parse.Trades()[1].qty, 7);
    ASSERT_EQ(copied.size(), 3);
    EXPECT_EQ(copied[0].contractNo, QStringLiteral("C1"));
    EXPECT_EQ(copied[1].code, QStringLiteral("DEF"));
    EXPECT_EQ(copied[2].contractNo, QStringLiteral("C3"));
    EXPECT_EQ(copied[2].qty, 20);
}

} // namespace FolioBrokerImportTest

namespace FolioBrokerImportTest {

// Every item below `node` as "path type value", attributes as "path@name ...",
// child-list permissions as "path perm N"; the records' stamps as "stamp".
void Dump(const DovraField& node, const QString& path, QStringList& out)
{
    const auto value = [](const DovraField& item) {
        const DovraData v = item.r_data();
        if (FolioIsContract(item))
            return QStringLiteral("%1 stamp").arg(v.c_type());
        return QStringLiteral("%1 %2").arg(v.c_type()).arg(v.c_wstr());
    };
    for (int i = 0; i < node.r_Attr().GetCount(); ++i) {
        const DovraField a = node.r_Attr().Item(i);
        out << path + u'@' + a.GetName() + u' ' + value(a);
    }
    if (node.r_Desc().GetPermissions())
        out << path + QStringLiteral(" perm %1").arg(node.r_Desc().GetPermissions());
    for (int i = 0; i < node.GetCount(); ++i) {
        const DovraField c = node.Child(i);
        out << path + u'/' + c.GetName() + u' ' + value(c);
        Dump(c, path + u'/' + c.GetName(), out);
    }
}

// What the import writes, item by item and in order: a year folder the
// account has already (in another case) is used; a new one takes the first
// trade's date; a record's items come in the book's order, amounts a line
// lacks left out. Day numbers by hand: 2017-03-15 is 42809, 2018-01-02 43102.
TEST(FolioBrokerImport, WrittenRecordsItemByItem)
{
    DovraField account(QStringLiteral("Transactions"));
    account.r_Attr().DeclareItem(QStringLiteral("$Transaction"), DovraData(0));
    account.r_Desc().PushBack(QStringLiteral("y2017"), DovraData(QStringLiteral("mine")));
    FolioBrokerParse parse(DefaultStyle(), 2024);
    parse.ParseBytes("ABC,Abc,15/03/2017,Buy,600,2.50,1500.00,19.95,1.99,C1,1521.94\n"
                     "XYZ,Xyz,02/01/2018,Sell,5,1.00,5.00,0.00,0.00,C8\n"
                     "DEF,Def,03/01/2018,B,10,1.50,15.00,1.00,0.10,C9,16.10\n",
                     QStringLiteral("test"));
    ASSERT_EQ(FolioWriteTrades(account, parse.Trades(), false).nNew, 3);
    QStringList got;
    Dump(account, QString(), got);
    QStringList want = {
        "@$Transaction 5 0",
        "/y2017 26 mine", "/y2017@$Folder 5 0", "/y2017 perm 4",
        "/y2017/C1 10 stamp", "/y2017/C1@$Contract 5 0", "/y2017/C1/Cde 26 ABC", "/y2017/C1/CpyDsc 26 Abc",
        "/y2017/C1/CntNum 26 C1", "/y2017/C1/Dte 10 42809", "/y2017/C1/TrdTyp 26 B", "/y2017/C1/Brkage 10 19.95",
        "/y2017/C1/TotVal 10 1521.94", "/y2017/C1/TrdVal 10 1500", "/y2017/C1/UntPrc 10 2.5", "/y2017/C1/Qty 10 600",
        "/y2017/C1/GST 10 1.99",
        "/Y2018 10 43102", "/Y2018@$Folder 5 0", "/Y2018 perm 4",
        "/Y2018/C8 10 stamp", "/Y2018/C8@$Contract 5 0", "/Y2018/C8/Cde 26 XYZ", "/Y2018/C8/CpyDsc 26 Xyz",
        "/Y2018/C8/CntNum 26 C8", "/Y2018/C8/Dte 10 43102", "/Y2018/C8/TrdTyp 26 S", "/Y2018/C8/Brkage 10 0",
        "/Y2018/C8/TrdVal 10 5", "/Y2018/C8/UntPrc 10 1", "/Y2018/C8/Qty 10 5", "/Y2018/C8/GST 10 0",
        "/Y2018/C9 10 stamp", "/Y2018/C9@$Contract 5 0", "/Y2018/C9/Cde 26 DEF", "/Y2018/C9/CpyDsc 26 Def",
        "/Y2018/C9/CntNum 26 C9", "/Y2018/C9/Dte 10 43103", "/Y2018/C9/TrdTyp 26 B", "/Y2018/C9/Brkage 10 1",
        "/Y2018/C9/TotVal 10 16.1", "/Y2018/C9/TrdVal 10 15", "/Y2018/C9/UntPrc 10 1.5", "/Y2018/C9/Qty 10 10",
        "/Y2018/C9/GST 10 0.1",
    };
    EXPECT_EQ(got.join(u'\n').toStdString(), want.join(u'\n').toStdString());
}

} // namespace FolioBrokerImportTest
