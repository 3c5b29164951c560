// The year-to-date short-position report: reading and writing into bars.
// Shares are the report's percent times 1000 (0.05 % is 50), worked by hand.
#include "ShortsReport.h"

#include "Qelpevent.h"
#include "VantroMgr.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

namespace ShortsReportTest {

// The error test compares this name with the module carried by the raised event, so each parse
// here passes this same constant.
const QString kModule = QStringLiteral("Test::Parse");

// A comma-separated report: lines 1 to 4 begin with an empty cell.
const QByteArray kCsv = ",Short positions report\n"
                        ",,15/03/2019,,2019/03/18\n"                 // day first, then year first
                        ",,Short,% of issue,Short,% of issue\n"
                        ",,,,,\n"
                        "BHP GROUP,BHP,1500000,0.05,,\n"             // 5: a blank second pair
                        "RIO TINTO,RIO,2000,0.57,3000,0.6\n"         // 6
                        "Defective,DEF,100,,200,0.1\n"               // 7: a position without share
                        "Past,PST,1,0.1,2,0.2,3,0.3\n"               // 8: a pair past the last date
                        "Over,OVR,1,3000000,2,0.2\n"                 // 9: share beyond an int
                        ",NODESC,5,0.005\n"                          // 10: no description
                        "BHP again,BHP,9,0.09\n"                     // 11: repeated code
                        "Cut,CUT,7\n";                               // 12: ends after a position

// Parses from memory under a made-up file name, so no disk is involved. The current year is not
// set here, so a header passed to this helper needs four-digit years; the two-digit test sets the
// year itself. An event raised by the parse is not caught here and fails the calling test.
ShortsReport Read(const QByteArray& bytes)
{
    ShortsReport r;
    r.ParseBytes(bytes, QStringLiteral("report.csv"), kModule);
    return r;
}

// Of the twelve lines in kCsv four are header and eight are data: 5, 6 and 10 become rows, 7, 8, 9
// and 12 are bad, and 11 repeats a code. A line added to kCsv shifts the counts and the line
// numbers expected below.
TEST(ShortsReport, ReadsBothHeaderDateFormsAndListsBadRowsByNumber)
{
    const ShortsReport r = Read(kCsv);
    // Both header forms come out as one year-first text: 15/03/2019 and 2019/03/18 differ in field
    // order, not in their headings.
    EXPECT_EQ(r.DateHeadings(), QStringList({"2019-03-15", "2019-03-18"}));
    ASSERT_EQ(r.Dates().size(), 2);
    EXPECT_EQ(r.Dates()[0], QDate(2019, 3, 15));
    EXPECT_EQ(r.Dates()[1], QDate(2019, 3, 18));
    EXPECT_EQ(r.Rows().keys(), QStringList({"BHP", "NODESC", "RIO"}));

    const ShortsRow& bhp = r.Rows()[QStringLiteral("BHP")];
    EXPECT_EQ(bhp.sDescription, QStringLiteral("BHP GROUP"));
    EXPECT_EQ(bhp.shorts, (std::vector<double>{1500000, 0}));
    EXPECT_EQ(bhp.shares, (std::vector<int>{50, 0}));
    const ShortsRow& rio = r.Rows()[QStringLiteral("RIO")];
    EXPECT_EQ(rio.shorts, (std::vector<double>{2000, 3000}));
    EXPECT_EQ(rio.shares, (std::vector<int>{570, 600}));
    EXPECT_TRUE(r.Rows()[QStringLiteral("NODESC")].sDescription.isEmpty());
    EXPECT_EQ(r.Rows()[QStringLiteral("NODESC")].shares, (std::vector<int>{5, 0}));

    const ImportParseSummary& s = r.Summary();
    EXPECT_EQ(s.nLines, 12);
    EXPECT_EQ(s.nRecords, 3);
    // The repeated code is counted apart from the bad lines, but it is noted like them: 4 bad and
    // 1 repeated make the five line numbers listed below.
    EXPECT_EQ(s.nBad, 4);
    EXPECT_EQ(s.nRepeated, 1);
    QList<qsizetype> listed;
    for (const ImportLineNote& n : s.notes)
        listed << n.nLine;
    EXPECT_EQ(listed, (QList<qsizetype>{7, 8, 9, 11, 12}));
    EXPECT_TRUE(s.notes[1].sText.contains(QStringLiteral("past the last date"))) << qPrintable(s.notes[1].sText);
    // Preview: description, code, then "%.0f-%.3f" where a pair was given.
    ASSERT_GE(s.firstRows.size(), 2);
    EXPECT_EQ(s.firstRows[0].nLine, 5);
    // The preview shows the percent as the file gives it, with three decimals, not the stored
    // thousandths: 0.050 here against 50 in shares. The blank second pair stays an empty cell.
    EXPECT_EQ(s.firstRows[0].cells, QStringList({"BHP GROUP", "BHP", "1500000-0.050", ""}));
    EXPECT_EQ(s.firstRows[2].cells, QStringList({"", "", "", ""}));   // the defective row is shown empty
}

// One small table goes through each encoding and line ending, and the same row must come out each
// time; only the Latin-1 flag may differ. The decimal commas are read as points: 0,05 gives 50 and
// 1,5 gives 1500.
TEST(ShortsReport, TabSeparatedWithDecimalCommasAndAnyEncoding)
{
    const QString text = QStringLiteral("Short positions report\n"
                                        "\t\t15/03/2019\t\t18/03/2019\n"
                                        "\t\tShort\t%\tShort\t%\n"
                                        "\n"
                                        "BHP GROUP\tBHP\t1500000\t0,05\t2000\t1,5\n");
    QByteArray utf16le, utf16leMark("\xFF\xFE", 2);
    // Writes the low byte and then a zero high byte for each character. This is right only while
    // the text stays below U+0100; a character above that would lose its high byte.
    for (QChar c : text)
        utf16le.append(char(c.unicode())).append('\0');
    utf16leMark += utf16le;
    // Only the description changes, so the checks on code and numbers in the loop hold for the
    // accented cases too. In Latin-1 the é is the single byte E9, which is not valid UTF-8 before
    // a plain letter or a tab.
    const QString accented = QString(text).replace(QStringLiteral("BHP GROUP"), QStringLiteral("BHP Soci\u00e9t\u00e9"));
    const struct {
        const char* name;
        QByteArray bytes;
        // Defaults to false, so only the last case has to name the flag.
        bool latin1 = false;
    } cases[] = {
        {"utf-8 without mark", text.toUtf8()},
        {"utf-8 with mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"utf-16le with mark", utf16leMark},
        {"utf-16le without mark", utf16le},
        {"crlf", text.toUtf8().replace("\n", "\r\n")},
        {"utf-8 accents", accented.toUtf8()},
        {"latin-1 accents", accented.toLatin1(), true},
    };
    for (const auto& c : cases) {
        const ShortsReport r = Read(c.bytes);
        // This has to be an ASSERT, because first() below needs a table that is not empty. The
        // case name is printed since the line number alone would not tell which encoding failed.
        ASSERT_EQ(r.Rows().size(), 1) << c.name;
        EXPECT_EQ(r.Summary().bLatin1, c.latin1) << c.name;
        const ShortsRow& bhp = r.Rows().first();
        EXPECT_EQ(bhp.sCode, QStringLiteral("BHP")) << c.name;
        EXPECT_EQ(bhp.shorts, (std::vector<double>{1500000, 2000})) << c.name;
        EXPECT_EQ(bhp.shares, (std::vector<int>{50, 1500})) << c.name;
    }
}

// The share is percent times 1000 with the rest cut off: 0.0555 % is 55.5 thousandths and must
// give 55, not 56. Negative percents keep their sign, so -0.25 gives -250.
TEST(ShortsReport, SharesInThousandthsOfAPercent)
{
    const struct {
        double percent;
        int share;
    } cases[] = {{0.05, 50}, {0.57, 570}, {1.5, 1500}, {0.0555, 55}, {-0.25, -250}, {12.345, 12345}};
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a call that returned true without setting the
        // share would be noticed.
        int share = -1;
        EXPECT_TRUE(ShortsReport_ShareOf(c.percent, share)) << c.percent;
        EXPECT_EQ(share, c.share) << c.percent;
    }
    int share = 0;
    EXPECT_FALSE(ShortsReport_ShareOf(3e6, share));
    EXPECT_FALSE(ShortsReport_ShareOf(std::numeric_limits<double>::infinity(), share));
}

// A two-digit header year takes the century as every importer's year does (in
// 2026, 19 is 2019), also when the day is the larger number; the row is kept.
TEST(ShortsReport, TwoDigitYearsAreWidenedAndKeepTheirRows)
{
    ShortsReport r;
    // The year has to be set before the parse, which widens the header dates while reading them. A
    // fixed year also keeps the expected dates the same whenever the test runs.
    r.SetCurrentYear(2026);
    r.ParseBytes(",t\n,,15/03/19,,20/03/15\n,\n,\nBHP GROUP,BHP,1500000,0.05\n", QStringLiteral("report.csv"),
                 kModule);
    // Two-digit dates are read day first: 20/03/15 is 20 March 2015, not 15 March 2020. The dates
    // stay in column order and are not sorted, so 2019 stands before 2015.
    EXPECT_EQ(r.Dates(), (QList<QDate>{QDate(2019, 3, 15), QDate(2015, 3, 20)}));
    EXPECT_EQ(r.DateHeadings(), QStringList({"2019-03-15", "2015-03-20"}));
    EXPECT_EQ(r.Rows().keys(), QStringList({"BHP"}));
    ASSERT_EQ(r.Summary().firstRows.size(), 1);
    EXPECT_EQ(r.Summary().firstRows[0].cells[1], QStringLiteral("BHP"));
}

// One object parses two real files in turn. Rows and dates of the first must be gone after the
// second, or positions would be matched with the wrong header.
TEST(ShortsReport, EachParseStartsFromAnEmptyTable)
{
    QTemporaryDir dir;
    // The file object is local to the lambda, so the file is flushed and closed before Parse opens
    // the returned path. The directory object lives to the end of the test, and the files with it.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    ShortsReport r;
    r.Parse(write(QStringLiteral("a.csv"), ",a\n,,15/03/2019\n,\n,\nBHP GROUP,BHP,1,0.001\n"), kModule);
    // Without this check an empty first parse would let the test pass without showing that
    // anything was cleared.
    ASSERT_TRUE(r.Rows().contains(QStringLiteral("BHP")));
    r.Parse(write(QStringLiteral("b.csv"), ",b\n,,18/03/2019\n,\n,\nRIO TINTO,RIO,2,0.002\n"), kModule);
    EXPECT_EQ(r.Rows().keys(), QStringList({"RIO"}));
    EXPECT_EQ(r.Dates(), QList<QDate>({QDate(2019, 3, 18)}));
}

// A report too broken to read raises an event instead of listing bad lines. The event must carry
// the caller's module, the file's path and the reason. The third case has all four header lines,
// but 15/03 lacks its third number.
TEST(ShortsReport, TruncatedOrUnreadableReportsRaiseNamingTheFile)
{
    const struct {
        const char* name;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"ends before line 4", ",t\n,,15/03/2019\n", "fourth line"},
        {"empty", "", "fourth line"},
        {"header date missing a field", ",t\n,,15/03\n,\n,\n", "Missing integer"},
    };
    for (const auto& c : cases) {
        ShortsReport r;
        try {
            r.ParseBytes(c.bytes, QStringLiteral("/in/report.csv"), kModule);
            // Reached only if the parse raised nothing. It records a failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Qelpevent& e) {
            EXPECT_EQ(e.GetModule(), kModule) << c.name;
            EXPECT_TRUE(e.Text().contains(QStringLiteral("/in/report.csv"))) << c.name << ": " << qPrintable(e.Text());
            EXPECT_TRUE(e.Text().contains(QLatin1String(c.says))) << c.name << ": " << qPrintable(e.Text());
        }
    }
    ShortsReport missing;
    EXPECT_THROW(missing.Parse(QStringLiteral("/nonexistent/report.csv"), kModule), Qelpevent);
}

// ---------------------------------------------------------------------------
// Writing into bars.

DovraField DayBar(const DovraField& set, int y, int m, int d, int size = 44)
{
    // The padded names must match the paths selected elsewhere, such as Y2019\M03\D18. Only the
    // day item is given a bar; the year and month items are just the way to it.
    DovraField item = set.DeclareItem(QString::asprintf("Y%04d", y)).DeclareItem(QString::asprintf("M%02d", m))
                          .DeclareItem(QString::asprintf("D%02d", d));
    StoredBar bar;
    // The date is one decimal number: 2019 * 10000 + 3 * 100 + 15 = 20190315.
    bar.nDate = y * 10000 + m * 100 + d;
    bar.dClose = 10;
    QByteArray bytes = StoredBar_Encode(bar);
    // A bar without shorts encodes to 44 bytes. A size of 56 adds 12 zero bytes, 8 for the
    // position and 4 for the share, which makes a long record holding a zero position.
    bytes.resize(size, '\0');
    item.r_data() = DovraData(bytes, DovraType_Bars);
    return item;
}

// The size is kept beside the values so that a test can tell a 44-byte record, which has no short
// fields, from a 56-byte one holding zeros.
struct Shorts {
    qsizetype size;
    double shorts;
    int share;
};

// Reads the bytes at fixed offsets instead of calling StoredBar_Decode, so the stored layout
// itself is tested: a little-endian double at 44 and a 32-bit integer at 52. Below 44 + 8 + 4 = 56
// bytes the fields would lie past the end, so zeros are returned.
Shorts ShortsOf(const DovraField& item)
{
    const QByteArray b = item.r_data().c_blob();
    if (b.size() < 56)
        return {b.size(), 0, 0};
    return {b.size(), qFromLittleEndian<double>(b.constData() + 44), qFromLittleEndian<qint32>(b.constData() + 52)};
}

// Three sets cover the cases: BHP has a 44-byte bar to lengthen, RIO has one empty and one filled
// long bar, and "bhp" differs from a reported code only in case.
TEST(ShortsReport, WritesIntoExistingBarsOnlyAndRebuildsShortRecords)
{
    const ShortsReport r = Read(kCsv);
    DovraField market(QStringLiteral("XYZ"));
    // $OHLCvs is put on each set before the writer runs, while $SHORTS is left out, so finding it
    // later shows that the writer added it.
    auto set = [&](const QString& name) {
        DovraField s = market.r_Desc().PushBack(name);
        s.r_Attr().DeclareItem(QStringLiteral("$OHLCvs"));
        return s;
    };
    const DovraField bhp = set(QStringLiteral("BHP")), rio = set(QStringLiteral("RIO")), lower = set(QStringLiteral("bhp"));
    // These items are handles: the tests write through the market and then read the new bytes
    // through the handle taken here.
    const DovraField bhp15 = DayBar(bhp, 2019, 3, 15);
    const DovraField rio15 = DayBar(rio, 2019, 3, 15, 56);
    const DovraField rio18 = DayBar(rio, 2019, 3, 18, 56);
    const DovraField lower15 = DayBar(lower, 2019, 3, 15);
    // A stored position on RIO's 18th stays without Overwrite.
    QByteArray held = rio18.r_data().c_blob();
    // Changes a copy of the record, at the offsets ShortsOf reads, so it takes effect only once it
    // is assigned back to the item.
    qToLittleEndian<double>(444.0, held.data() + 44);
    qToLittleEndian<qint32>(4, held.data() + 52);
    rio18.r_data() = DovraData(held, DovraType_Bars);

    const ShortsWriteSummary w = WriteShortsReportBelow(market, r, BarPeriod::Daily, false, nullptr);
    EXPECT_TRUE(w.failed.isEmpty());
    EXPECT_EQ(w.nDataSets, 2);
    const Shorts b = ShortsOf(bhp15);
    EXPECT_EQ(b.size, 56);   // the 44-byte record rebuilt
    EXPECT_EQ(b.shorts, 1500000.0);
    EXPECT_EQ(b.share, 50);
    StoredBar kept;
    // The bar's old part must survive the lengthening: the close of 10 set by DayBar is still
    // there.
    ASSERT_TRUE(StoredBar_Decode(bhp15.r_data().c_blob(), kept));
    EXPECT_EQ(kept.dClose, 10.0);
    EXPECT_TRUE(bhp.SelectObject(QStringLiteral("Y2019\\M03\\D18")).IsVoid());   // nothing created
    EXPECT_TRUE(bhp.r_Attr().Exists(QStringLiteral("$SHORTS")));
    // This record was already 56 bytes long, but its position was zero. Zero counts as nothing
    // stored, so it is filled even without overwrite.
    EXPECT_EQ(ShortsOf(rio15).share, 570);
    EXPECT_EQ(ShortsOf(rio18).shorts, 444.0);
    EXPECT_EQ(ShortsOf(lower15).size, 44);   // "bhp" is not "BHP"
    EXPECT_FALSE(lower.r_Attr().Exists(QStringLiteral("$SHORTS")));

    WriteShortsReportBelow(market, r, BarPeriod::Daily, true, nullptr);
    EXPECT_EQ(ShortsOf(rio18).shorts, 3000.0);
    EXPECT_EQ(ShortsOf(rio18).share, 600);
}

TEST(ShortsReport, ZeroPositionsNeverOverwriteAndMissingMonthsAreSkipped)
{
    const ShortsReport r = Read(",t\n,,15/03/2019\n,\n,\nBHP GROUP,BHP,0,0.05\n");
    DovraField bhp(QStringLiteral("BHP"));
    bhp.r_Attr().DeclareItem(QStringLiteral("$OHLCvs"));
    const DovraField d = DayBar(bhp, 2019, 3, 15, 56);
    QByteArray held = d.r_data().c_blob();
    qToLittleEndian<double>(777.0, held.data() + 44);
    d.r_data() = DovraData(held, DovraType_Bars);
    // The report's position is 0 although its share is 0.05 %. The position decides, so even with
    // overwrite the stored 777 stays. The data set itself is passed as the root here, not a market
    // above it.
    WriteShortsReportBelow(bhp, r, BarPeriod::Daily, true, nullptr);
    EXPECT_EQ(ShortsOf(d).shorts, 777.0);

    // Monthly: the year is there, the month of another date is not.
    const ShortsReport april = Read(",t\n,,15/04/2019\n,\n,\nBHP GROUP,BHP,5,0.05\n");
    // DayBar made only M03 below Y2019, so the April date finds its year but no month bar. The
    // writer must skip it and not create M04.
    const ShortsWriteSummary w = WriteShortsReportBelow(bhp, april, BarPeriod::Monthly, true, nullptr);
    EXPECT_EQ(w.nBars, 0);
    EXPECT_TRUE(bhp.SelectObject(QStringLiteral("Y2019\\M04")).IsVoid());
}

// A header date that names no day (a year the importers hold, but no such day in
// it) is a listed bad line naming its place in the header and its text; the other
// columns are read and written as before, the undated one receives nothing.
TEST(ShortsReport, AHeaderDateThatIsNoDayIsListedAndTheOtherColumnsAreKept)
{
    // The leap-year cases differ by the century rule: 1900 divides by 100 but not by 400 and has
    // no 29 February, while 2000 divides by 400 and has one. Both field orders are tried because
    // each must be refused in the same way.
    const struct {
        const char* name;
        const char* written;   // the middle date of three
        QDate date;            // its column's date; invalid: listed
        const char* heading;
    } cases[] = {
        {"1900 is no leap year", "29/02/1900", QDate(), "1900-02-29"},
        {"1900 is no leap year, year first", "1900-02-29", QDate(), "1900-02-29"},
        {"April has 30 days", "31/04/2019", QDate(), "2019-04-31"},
        {"April has 30 days, year first", "2019/04/31", QDate(), "2019-04-31"},
        {"month 13", "15/13/2019", QDate(), "2019-13-15"},
        {"day 0", "00/03/2019", QDate(), "2019-03-00"},
        {"2000 is a leap year", "29/02/2000", QDate(2000, 2, 29), "2000-02-29"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray header = QByteArray(",,15/03/2019,,") + c.written + ",,18/03/2019";
        const ShortsReport r = Read(",t\n" + header + "\n,\n,\nBHP GROUP,BHP,100,0.1,200,0.2,300,0.3\n");
        // The bad column keeps its place as an invalid date. If it were dropped, the 18th would
        // move to index 1 and receive the 200 that belongs to the undated column.
        EXPECT_EQ(r.Dates(), (QList<QDate>{QDate(2019, 3, 15), c.date, QDate(2019, 3, 18)}));
        // The heading only reorders the written fields and does not need a real day: 31/04/2019
        // becomes 2019-04-31.
        EXPECT_EQ(r.DateHeadings(), QStringList({"2019-03-15", c.heading, "2019-03-18"}));
        ASSERT_EQ(r.Rows().keys(), QStringList({"BHP"}));
        EXPECT_EQ(r.Rows().first().shorts, (std::vector<double>{100, 200, 300}));
        const ImportParseSummary& s = r.Summary();
        // The valid 2000 case ends here; the checks below are about a listed header date.
        if (c.date.isValid()) {
            EXPECT_EQ(s.nBad, 0);
            EXPECT_TRUE(s.notes.isEmpty());
            continue;
        }
        EXPECT_EQ(s.nBad, 1);
        ASSERT_EQ(s.notes.size(), 1);
        EXPECT_EQ(s.notes[0].nLine, 2);
        EXPECT_EQ(s.notes[0].sText, QStringLiteral("Date 2 of the header, \"%1\", is no calendar day (%2): %3")
                                        .arg(QLatin1String(c.written), QLatin1String(c.heading),
                                             QString::fromLatin1(header)));

        // Into bars: the 15th and the 18th take their positions; nothing is dated by the bad column.
        DovraField bhp(QStringLiteral("BHP"));
        bhp.r_Attr().DeclareItem(QStringLiteral("$OHLCvs"));
        const DovraField d15 = DayBar(bhp, 2019, 3, 15), d18 = DayBar(bhp, 2019, 3, 18);
        const ShortsWriteSummary w = WriteShortsReportBelow(bhp, r, BarPeriod::Daily, false, nullptr);
        // Three positions were read, but only two have a date, so two bars are written and the 200
        // goes nowhere.
        EXPECT_EQ(w.nBars, 2);
        EXPECT_EQ(ShortsOf(d15).shorts, 100.0);
        EXPECT_EQ(ShortsOf(d18).shorts, 300.0);
        EXPECT_EQ(ShortsOf(d18).share, 300);
    }
}

} // namespace ShortsReportTest
