// Broker transaction lines through the built-in transaction style.
#include "ParsingStyles.h"
#include "TransImport.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace TransLineTest {

// What a number field of a trade holds when the line did not give it.
constexpr double M = -DBL_MAX;

// Compiles the program's own transaction style instead of a copy, so a change to that definition
// shows up in these tests.
SParseStyle Commsec()
{
    SParseStyle s;
    CompileTransParsingStyle(QString::fromUtf16(ParsingDefs_TransactionStyle().parse), s);
    return s;
}

TEST(TransLines, QuotedCompanyAndMoney)
{
    TransLineParser p(Commsec(), 2026);
    STransRecord r;
    QStringList cells;
    const QString line = QStringLiteral(
        "BHP,\"BHP GROUP LTD\",15/03/2024,Buy,100,45.10,\"4,510.00\",19.95,1.81,C123456,\"4,531.76\"");
    ASSERT_TRUE(p.ParseLine(line, r, &cells));
    EXPECT_EQ(r.sCode, QStringLiteral("BHP"));
    EXPECT_EQ(r.sCompany, QStringLiteral("BHP GROUP LTD"));
    EXPECT_EQ(r.date, QDate(2024, 3, 15));
    // Only the first letter of the trade word is kept.
    EXPECT_EQ(r.cTradeType, QChar(u'B'));
    EXPECT_DOUBLE_EQ(r.dQuantity, 100);
    EXPECT_DOUBLE_EQ(r.dUnitPrice, 45.10);
    EXPECT_DOUBLE_EQ(r.dTradeValue, 4510);
    EXPECT_DOUBLE_EQ(r.dBrokerage, 19.95);
    EXPECT_DOUBLE_EQ(r.dGST, 1.81);
    EXPECT_EQ(r.sContractNo, QStringLiteral("C123456"));
    EXPECT_DOUBLE_EQ(r.dTotalValue, 4531.76);
    EXPECT_EQ(cells, QStringList({"BHP", "BHP GROUP LTD", "15", "3", "2024", "Buy", "100", "45.10", "4510.00", "19.95",
                                  "1.81", "C123456", "4531.76", line}));
}

TEST(TransLines, OptionalBlanksAroundCommas)
{
    TransLineParser p(Commsec(), 2026);
    STransRecord r;
    ASSERT_TRUE(p.ParseLine(u"BHP , \"BHP GROUP\" , 15/03/2024 , buy , 100 , 45.10 , 4510 , 19.95 , 1.81 , C1 , 4531.76", r));
    EXPECT_EQ(r.sCompany, QStringLiteral("BHP GROUP"));
    EXPECT_EQ(r.cTradeType, QChar(u'b'));   // not upper-cased
    EXPECT_EQ(r.sContractNo, QStringLiteral("C1"));
    EXPECT_DOUBLE_EQ(r.dTotalValue, 4531.76);
}

TEST(TransLines, Refusals)
{
    TransLineParser p(Commsec(), 2026);
    STransRecord r;
    QStringList cells;
    for (const char16_t* line : {
             u"BHP,BHP GROUP LTD,15/03/2024,Buy,100,45.10,4510,19.95,1.81,C1,4531.76",   // blank ends the name
             u"Code,Company,Date,Type,Quantity,Price,Value,Brokerage,GST,Contract,Total",
             u"BHP,X,15-03-2024,Buy,1,1,1,1,1,C1,1",
             u"BHP,X,15/03/2024,Buy,1,12,34,1,1,C1,1",   // «12,34» is no money field here
             u""}) {
        SCOPED_TRACE(QString::fromUtf16(line).toStdString());
        EXPECT_FALSE(p.ParseLine(QString::fromUtf16(line), r, &cells));
        // The full line is the last cell even after a refusal, and also when the line is empty, so
        // a caller can still show what was refused.
        EXPECT_EQ(cells.back(), QString::fromUtf16(line));
    }
}

// The line stops after the contract number, the tenth of eleven fields. It still counts as a
// trade, and the missing total is left unset instead of zero.
TEST(TransLines, ShortLineStillGivesATrade)
{
    TransLineParser p(Commsec(), 2026);
    STransRecord r;
    ASSERT_TRUE(p.ParseLine(u"BHP,\"X\",15/03/2024,Sell,100,45.10,\"4,510.00\",19.95,1.81,C1", r));
    EXPECT_EQ(r.cTradeType, QChar(u'S'));
    EXPECT_EQ(r.sContractNo, QStringLiteral("C1"));
    EXPECT_EQ(r.dTotalValue, M);
}

TEST(TransLines, DatesAndYears)
{
    SParseStyle s;
    // A short style of its own, because the built-in lines above have four-digit years and this
    // test needs two-digit ones.
    CompileTransParsingStyle(u"<Code>[,]<DD>/<MM>/<YY>[,]<ContractNo>", s);
    STransRecord r;
    // The year passed here sets the century: seen from 2026, 20 is read as 2020 and 95 as 1995.
    TransLineParser in2026(s, 2026);
    ASSERT_TRUE(in2026.ParseLine(u"BHP,15/03/20,C9", r));
    EXPECT_EQ(r.date, QDate(2020, 3, 15));
    ASSERT_TRUE(in2026.ParseLine(u"BHP,15/03/95,C9", r));
    EXPECT_EQ(r.date, QDate(1995, 3, 15));
    // Not a calendar date: still a trade, without a date (the store then skips it).
    ASSERT_TRUE(in2026.ParseLine(u"BHP,31/02/24,C9", r));
    // The record still held the 1995 date of the line before, so this also shows that a parse does
    // not leave an old date behind. The widened year is kept although the date is not valid.
    EXPECT_FALSE(r.date.isValid());
    EXPECT_EQ(r.nYear, 2024);
}

} // namespace TransLineTest
