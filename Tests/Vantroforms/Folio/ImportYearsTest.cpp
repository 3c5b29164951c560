// One year rule for every importer: the same dates, written in the same way,
// through a price file, a short-position report and a broker file. Each row
// gives, worked out by hand from the rule in 2026 (four digits or more: as
// written; fewer, by the value read: 0 to 27 this century, 28 to 99 the last
// ("005" and "099" too), 100 to 999 counted from 1900), each importer's stored
// date or its bad line: a
// year outside 100 to 9999 (the date type's) for prices and short positions,
// outside 1900 to 9999 (the contract rule) for trades.
#include "FolioBrokerImport.h"
#include "ParsingStyles.h"
#include "PriceImport.h"
#include "ShortsReport.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ImportYearsTest {

constexpr int kYear = 2026;   // the clock's year the two-digit years are read against
const QString kModule = QStringLiteral("Test::ImportYears");

struct Row {
    const char* written;    // the year as the files write it, in 15/03/<year>
    int prices;             // the price record's year; 0: a bad line
    int shorts;             // the short-position report's date; 0: the header is a bad line
    int trades;             // the trade's year; 0: a bad line
    const char* priceWhy;   // the bad line's reason (the short-position header's begins alike)
    const char* tradeWhy;
};

const Row kRows[] = {
    {.written = "1896", .prices = 1896, .shorts = 1896, .trades = 0, .priceWhy = "",
     .tradeWhy = "date: year 1896 is outside 1900 to 9999"},
    {.written = "96", .prices = 1996, .shorts = 1996, .trades = 1996, .priceWhy = "", .tradeWhy = ""},
    {.written = "5", .prices = 2005, .shorts = 2005, .trades = 2005, .priceWhy = "", .tradeWhy = ""},
    {.written = "0096", .prices = 0, .shorts = 0, .trades = 0, .priceWhy = "Year 96 is outside 100 to 9999",
     .tradeWhy = "date: year 96 is outside 1900 to 9999"},
    {.written = "005", .prices = 2005, .shorts = 2005, .trades = 2005, .priceWhy = "", .tradeWhy = ""},
    {.written = "099", .prices = 1999, .shorts = 1999, .trades = 1999, .priceWhy = "", .tradeWhy = ""},
    {.written = "124", .prices = 2024, .shorts = 2024, .trades = 2024, .priceWhy = "", .tradeWhy = ""},
    {.written = "1899", .prices = 1899, .shorts = 1899, .trades = 0, .priceWhy = "",
     .tradeWhy = "date: year 1899 is outside 1900 to 9999"},
    {.written = "1900", .prices = 1900, .shorts = 1900, .trades = 1900, .priceWhy = "", .tradeWhy = ""},
    {.written = "2024", .prices = 2024, .shorts = 2024, .trades = 2024, .priceWhy = "", .tradeWhy = ""},
    {.written = "24", .prices = 2024, .shorts = 2024, .trades = 2024, .priceWhy = "", .tradeWhy = ""},
    {.written = "10000", .prices = 0, .shorts = 0, .trades = 0, .priceWhy = "Year 10000 is outside 100 to 9999",
     .tradeWhy = "date: year 10000 is outside 1900 to 9999"},
};

SParseStyle EoDStyle(const char16_t* name)
{
    SParseStyle style;
    for (const SParsingStyleDef& def : ParsingDefs_EoDStyles()) {
        if (QStringView(def.name) == QStringView(name))
            CompileParsingStyle(QString::fromUtf16(def.parse), style);
    }
    return style;
}

// The built-in transaction style with a year of any number of digits (its own
// <YYYY> reads four at most, and "10000" would not fit it).
SParseStyle TradeStyle()
{
    QString parse = QString::fromUtf16(ParsingDefs_TransactionStyle().parse);
    EXPECT_EQ(parse.count(QStringLiteral("<DD>/<MM>/<YYYY>")), 1);
    parse.replace(QStringLiteral("<DD>/<MM>/<YYYY>"), QStringLiteral("<Day>/<Month>/<Year>"));
    SParseStyle style;
    EXPECT_TRUE(CompileTransParsingStyle(parse, style));
    return style;
}

// The one line of a file: its record's date, or its note's text.
struct Outcome {
    QDate date;
    QString note;
};

Outcome OneLine(const ImportParseSummary& s, qsizetype records, const QDate& date)
{
    if (records == 1 && s.notes.isEmpty())
        return {date, QString()};
    return {QDate(), s.notes.isEmpty() ? QStringLiteral("(no note)") : s.notes[0].sText};
}

// A price file of one line through the bulk import's built-in "InsightTrader"
// style (<Year> reads any number of digits); previewRows 0 reads it as the bulk
// import does, 1 as the dialog's preview does.
Outcome PriceFile(const QString& year, int previewRows, QString* yearCell)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prices.txt"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("BHP 15/03/%1 4510 4590 4480 4550 12345\n").arg(year).toLatin1());
    f.close();
    EoDLineParser parser(EoDStyle(u"InsightTrader - TXT"), 0, kYear);
    EoDRecordTable table(true);
    ImportParseSummary s;
    ParsePriceFile(path, parser, table, kModule, s, previewRows);
    if (yearCell && !s.firstRows.isEmpty() && s.firstRows[0].cells.size() > 3)
        *yearCell = s.firstRows[0].cells[3];   // Code, Day, Month, Year, ...
    return OneLine(s, table.Size(), table.IsEmpty() ? QDate() : table.At(0).date);
}

Outcome ShortsFile(const QString& year, QDate* column)
{
    ShortsReport r;
    r.SetCurrentYear(kYear);
    r.ParseBytes(QStringLiteral(",Short positions\n,,15/03/%1\n,\n,\nBHP GROUP,BHP,1500000,0.05\n").arg(year).toLatin1(),
                 QStringLiteral("report.csv"), kModule);
    *column = r.Dates().value(0);
    // The row is kept either way: an undated column only receives nothing.
    EXPECT_EQ(r.Rows().keys(), QStringList({"BHP"}));
    return OneLine(r.Summary(), 1, r.Dates().value(0));
}

Outcome BrokerFile(const QString& year)
{
    FolioBrokerParse parse(TradeStyle(), kYear);
    parse.ParseBytes(QStringLiteral("ABC,Abc,15/03/%1,Buy,10,1.00,10.00,0.00,0.00,C1,10.00\n").arg(year).toLatin1(),
                     kModule);
    const QDate date = parse.Trades().isEmpty() ? QDate() : QDate(1899, 12, 30).addDays(qint64(parse.Trades()[0].date));
    return OneLine(parse.Summary(), parse.Trades().size(), date);
}

QDate On15March(int year) { return year ? QDate(year, 3, 15) : QDate(); }

TEST(ImportYears, EveryImporterReadsAYearByTheOneRule)
{
    for (const Row& row : kRows) {
        const QString written = QString::fromLatin1(row.written);
        SCOPED_TRACE("15/03/" + written.toStdString());

        for (int previewRows : {0, 1}) {
            SCOPED_TRACE(previewRows ? "price file, previewed" : "price file");
            QString cell;
            const Outcome price = PriceFile(written, previewRows, &cell);
            EXPECT_EQ(price.date, On15March(row.prices));
            if (row.prices) {
                EXPECT_EQ(price.note, QString());
                if (previewRows)
                    EXPECT_EQ(cell, QString::number(row.prices));   // the preview shows the year stored
            } else {
                EXPECT_EQ(price.note, QStringLiteral("%1: BHP 15/03/%2 4510 4590 4480 4550 12345")
                                          .arg(QLatin1String(row.priceWhy), written));
            }
        }

        {
            SCOPED_TRACE("short-position report");
            QDate column;
            const Outcome shorts = ShortsFile(written, &column);
            EXPECT_EQ(column, On15March(row.shorts));
            if (row.shorts)
                EXPECT_EQ(shorts.note, QString());
            else
                EXPECT_EQ(shorts.note, QStringLiteral("%1 (%2-03-15): ,,15/03/%3")
                                           .arg(QLatin1String(row.priceWhy),
                                                written.rightJustified(4, u'0'), written));
        }

        {
            SCOPED_TRACE("broker file");
            const Outcome trade = BrokerFile(written);
            EXPECT_EQ(trade.date, On15March(row.trades));
            if (row.trades)
                EXPECT_EQ(trade.note, QString());
            else
                EXPECT_TRUE(trade.note.startsWith(QLatin1String(row.tradeWhy))) << trade.note.toStdString();
        }
    }
}

} // namespace ImportYearsTest
