// The bulk import's path: lines without a preview row, read by the compiled style's
// flat walk. Records are worked out by hand from the lines; odd lines and other
// fragment shapes are compared with the interpreter, which stays the reference; the
// calendar arithmetic is compared with Qt's own calendar.
#include "EoDImport.h"
#include "ParsingStyles.h"
#include "PriceImport.h"
#include "Qelpevent.h"
#include "StyledLine.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace BulkLineTest {

// The expected tables use this for a price the line never reached. Zero would not do, because a
// zero can be written in a line, as in the "-0" volume, and must stay distinguishable from a
// missing field.
constexpr double M = -DBL_MAX;   // not read
// Passing the year in keeps the expected centuries fixed: 24 reads as 2024 and 00 as 2000 whatever
// the machine's clock says.
constexpr int kYear = 2026;      // the "current year" of these tests
// 1e400 lies beyond the largest double (about 1.8e308), and the tests expect such a number to be
// kept as infinity, not refused or left as M.
const double kInf = std::numeric_limits<double>::infinity();

// The text is taken as a template unless it equals the name of a built-in style, whose own
// template then replaces it. One helper therefore serves both the named styles and the custom
// shapes such as "<Code>,<YY><MM><DD>,<Price>,<Close>".
SParseStyle Style(const char16_t* nameOrTemplate)
{
    QString parse = QString::fromUtf16(nameOrTemplate);
    for (const SParsingStyleDef& d : ParsingDefs_EoDStyles()) {
        // The views compare the characters; comparing the two char16_t pointers directly would
        // compare addresses.
        if (QStringView(d.name) == QStringView(nameOrTemplate))
            parse = QString::fromUtf16(d.parse);
    }
    SParseStyle s;
    CompileParsingStyle(parse, s);
    return s;
}

// Comparing bytes is stricter than == in one way and looser in another: 0.0 and -0.0 differ, while
// a NaN matches a NaN of the same bits. The interpreter comparison feeds in both "-0" and "nan".
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// One line through a parser, as the bulk import hands it over (no preview row).
struct Outcome {
    // Stays false when the parser throws, since the assignment is then never reached; the error
    // text tells a throw from a plain refusal.
    bool kept = false;
    SEoDRecord r;
    QString error;
};

// An error event becomes text in the outcome, so two parsers can be compared on lines they throw
// on as well. The record keeps whatever was stored in it before the throw, and ExpectSame compares
// that too.
Outcome Parse(EoDLineParser& parser, QByteArrayView line, bool wide)
{
    Outcome o;
    try {
        // fromLatin1 turns each byte into the character of the same number, so both entry points
        // see the same text and must give the same record.
        o.kept = wide ? parser.ParseLine(QString::fromLatin1(line), o.r) : parser.ParseLineLatin1(line, o.r);
    } catch (const Qelpevent& e) {
        o.error = e.GetMessage();
    }
    return o;
}

// Every field is compared even when neither parser keeps the line, so the two must also stop at
// the same place and leave the same partial record. The hand cases do not look at nYearDigits; it
// is checked only here.
void ExpectSame(const Outcome& a, const Outcome& b)
{
    EXPECT_EQ(a.error, b.error);
    EXPECT_EQ(a.kept, b.kept);
    EXPECT_EQ(a.r.sCode, b.r.sCode);
    EXPECT_EQ(a.r.nYear, b.r.nYear);
    EXPECT_EQ(a.r.nYearDigits, b.r.nYearDigits);
    EXPECT_EQ(a.r.nMonth, b.r.nMonth);
    EXPECT_EQ(a.r.nDay, b.r.nDay);
    EXPECT_EQ(a.r.date, b.r.date);
    const double av[] = {a.r.dOpen, a.r.dHigh, a.r.dLow, a.r.dClose, a.r.dVolume};
    const double bv[] = {b.r.dOpen, b.r.dHigh, b.r.dLow, b.r.dClose, b.r.dVolume};
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(SameBits(av[k], bv[k])) << "value " << k << ": " << av[k] << " against " << bv[k];
}

// A refused line still has expected fields: month 13 wants 2024, 13, 15 with all five prices,
// although no date can be made of them.
struct HandCase {
    const char* name;
    QByteArray line;
    bool kept;
    const char16_t* code;
    int y, m, d;   // the record's fields as read (the date only when kept)
    double open, high, low, close, volume;
};

// Each row on the single-byte line and on the same line widened.
void RunHandCases(const char16_t* style, std::initializer_list<HandCase> cases)
{
    // One parser serves all the rows in both widths, so anything carried over from the previous
    // line would show up as a wrong field in the next.
    EoDLineParser parser(Style(style), 0, kYear);
    // Without this the rows could pass through the interpreter and prove nothing about the
    // compiled walk.
    ASSERT_TRUE(parser.Compiled());
    for (const HandCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int wide = 0; wide < 2; ++wide) {
            SCOPED_TRACE(wide ? "wide" : "bytes");
            const Outcome o = Parse(parser, c.line, wide);
            EXPECT_EQ(o.error, QString());
            EXPECT_EQ(o.kept, c.kept);
            EXPECT_EQ(o.r.sCode, QString::fromUtf16(c.code));
            EXPECT_EQ(o.r.nYear, c.y);
            EXPECT_EQ(o.r.nMonth, c.m);
            EXPECT_EQ(o.r.nDay, c.d);
            // A refused line must carry a null date even if its year, month and day are good:
            // "BHP,240315,1,,3,4,5" reads 2024, 3, 15 and is then abandoned at the empty field.
            EXPECT_EQ(o.r.date, c.kept ? QDate(c.y, c.m, c.d) : QDate());
            const double got[] = {o.r.dOpen, o.r.dHigh, o.r.dLow, o.r.dClose, o.r.dVolume};
            // These are compared with ==, under which infinity equals itself and -0.0 equals 0.0.
            // The sign of a zero is covered by the bitwise comparison with the interpreter.
            const double want[] = {c.open, c.high, c.low, c.close, c.volume};
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(got[k], want[k]) << "value " << k;
        }
    }
}

// Values are the decimal numbers of the line as C++ literals: both are correctly
// rounded to the nearest double.
TEST(BulkLines, MetastockByHand)
{
    // The date is read two digits at a time: 240315 gives 24, 3 and 15, and 24 becomes 2024. In
    // the short date 2403 the day meets the comma, stays 0 and ends the walk, so all prices remain
    // M. Month 13 or day 0 does not end it: the prices are read and the record is refused
    // afterwards. Running out of text after a good date is no failure, and the line is kept.
    RunHandCases(u"Metastock - TXT", {
        {"plain line", "BHP,240315,45.10,45.90,44.80,45.50,1234500", true, u"BHP", 2024, 3, 15, 45.10, 45.90, 44.80, 45.50, 1234500},
        {"carriage return left on the line", "BHP,240315,1,2,3,4,5\r", true, u"BHP", 2024, 3, 15, 1, 2, 3, 4, 5},
        {"extra fields are ignored", "BHP,240315,1,2,3,4,5,6,7", true, u"BHP", 2024, 3, 15, 1, 2, 3, 4, 5},
        {"line ends after the date", "BHP,240315", true, u"BHP", 2024, 3, 15, M, M, M, M, M},
        {"empty field abandons the line", "BHP,240315,1,,3,4,5", false, u"BHP", 2024, 3, 15, 1, M, M, M, M},
        {"month 13", "BHP,241315,1,2,3,4,5", false, u"BHP", 2024, 13, 15, 1, 2, 3, 4, 5},
        {"29 February of a leap year", "BHP,240229,1,2,3,4,5", true, u"BHP", 2024, 2, 29, 1, 2, 3, 4, 5},
        {"29 February of a common year", "BHP,230229,1,2,3,4,5", false, u"BHP", 2023, 2, 29, 1, 2, 3, 4, 5},
        {"29 February 2000", "BHP,000229,1,2,3,4,5", true, u"BHP", 2000, 2, 29, 1, 2, 3, 4, 5},
        {"day zero", "BHP,240300,1,2,3,4,5", false, u"BHP", 2024, 3, 0, 1, 2, 3, 4, 5},
        {"short date: the day finds a comma", "BHP,2403,1,2,3,4,5", false, u"BHP", 2024, 3, 0, M, M, M, M, M},
        {"letters in the date", "BHP,24AB15,1,2,3,4,5", false, u"BHP", 2024, 0, 0, M, M, M, M, M},
        {"fifteen digits, and a fraction of sixteen", "BHP,240315,123456789012.345,0.000000000000001,1,1,1", true, u"BHP", 2024, 3, 15, 123456789012.345, 0.000000000000001, 1, 1, 1},
        {"sixteen significant digits", "BHP,240315,1234567890.123456,0000000000000001.5,1,1,1", true, u"BHP", 2024, 3, 15, 1234567890.123456, 1.5, 1, 1, 1},
        // Mantissas past 2^53, where one division after the conversion would round
        // twice and miss (rows found by a short Python search comparing
        // float(mantissa) / 10**k with float(text)).
        {"sixteen and seventeen digits past 2^53", "BHP,240315,97.87374139710449,813.99717223787401,955430966832521.1,1,1", true, u"BHP", 2024, 3, 15, 97.87374139710449, 813.99717223787401, 955430966832521.1, 1, 1},
        {"exponent and hexadecimal", "BHP,240315,1.5e3,0x1A,2E-2,1,1", true, u"BHP", 2024, 3, 15, 1500, 26, 0.02, 1, 1},
        {"out of range is infinite", "BHP,240315,1,1,1,1,1e400", true, u"BHP", 2024, 3, 15, 1, 1, 1, 1, kInf},
        {"signs and bare points", "BHP,240315,-1.5,+2,.5,5.,-0", true, u"BHP", 2024, 3, 15, -1.5, 2, 0.5, 5, -0.0},
        {"quoted price", "BHP,240315,\"45.10\",1,1,1,1", true, u"BHP", 2024, 3, 15, 45.10, 1, 1, 1, 1},
        {"blanks and tabs before fields", " BHP, 240315, \t1.5,\t2,3,4,5", true, u"BHP", 2024, 3, 15, 1.5, 2, 3, 4, 5},
        {"blank before a comma abandons the line", "BHP ,240315,1,2,3,4,5", false, u"BHP", 0, 0, 0, M, M, M, M, M},
        {"Latin-1 code", "\xc9LAN,240315,1,2,3,4,5", true, u"\u00c9LAN", 2024, 3, 15, 1, 2, 3, 4, 5},
        {"quoted code with a blank", "\"BHP LTD\",240315,1,2,3,4,5", true, u"BHP LTD", 2024, 3, 15, 1, 2, 3, 4, 5},
        {"comma only", ",", false, u"", 0, 0, 0, M, M, M, M, M},
        {"empty line", "", false, u"", 0, 0, 0, M, M, M, M, M},
    });
}

TEST(BulkLines, CsvByHand)
{
    // The year field takes up to four digits. "24" is read by the two-digit rule as 2024, while
    // "20245" is cut after 2024 and the left-over 5 becomes the open, moving each price along by
    // one: high 1, low 2, close 3, volume 4. An unknown month ends the walk with only the day
    // read, whereas "<>" counts as month 0, so the walk goes on and the record is refused at the
    // end.
    RunHandCases(u"CSV - CSV", {
        {"plain line", "BHP,15-Mar-2024,45.10,45.90,44.80,45.50,1234500", true, u"BHP", 2024, 3, 15, 45.10, 45.90, 44.80, 45.50, 1234500},
        {"month in lower case", "BHP,15-mar-2024,1,2,3,4,5", true, u"BHP", 2024, 3, 15, 1, 2, 3, 4, 5},
        {"blank separated date", "BHP, 15 Mar 2024, 1, 2, 3, 4, 5", true, u"BHP", 2024, 3, 15, 1, 2, 3, 4, 5},
        {"two-digit year in the four-digit field", "BHP,15-Mar-24,1,2,3,4,5", true, u"BHP", 2024, 3, 15, 1, 2, 3, 4, 5},
        {"unknown month", "BHP,15-Foo-2024,1,2,3,4,5", false, u"BHP", 0, 0, 15, M, M, M, M, M},
        {"31 April", "BHP,31-Apr-2024,1,2,3,4,5", false, u"BHP", 2024, 4, 31, 1, 2, 3, 4, 5},
        {"the first alternative is month zero", "BHP,15-<>-2024,1,2,3,4,5", false, u"BHP", 2024, 0, 15, 1, 2, 3, 4, 5},
        {"five-digit year: four are read", "BHP,15-Mar-20245,1,2,3,4,5", true, u"BHP", 2024, 3, 15, 5, 1, 2, 3, 4},
    });
}

TEST(BulkLines, FourDigitYearsByHand)
{
    // Four written digits are never moved to another century: 0099 is the year 99, not 1999, and
    // is refused, while 0100 is accepted. 1900 divides by 100 but not by 400 and has no 29
    // February; 2000 divides by 400 and has one.
    RunHandCases(u"StockEasy - TXT", {
        {"29 February 1900 (a common year)", "BHP,19000229,1,2,3,4,5", false, u"BHP", 1900, 2, 29, 1, 2, 3, 4, 5},
        {"29 February 2000", "BHP,20000229,1,2,3,4,5", true, u"BHP", 2000, 2, 29, 1, 2, 3, 4, 5},
        {"year 0100 is taken as written", "BHP,01000115,1,2,3,4,5", true, u"BHP", 100, 1, 15, 1, 2, 3, 4, 5},
        {"year 0099 is before the years a date holds", "BHP,00990115,1,2,3,4,5", false, u"BHP", 99, 1, 15, 1, 2, 3, 4, 5},
        {"31 December 9999", "BHP,99991231,1,2,3,4,5", true, u"BHP", 9999, 12, 31, 1, 2, 3, 4, 5},
    });
}

// Lines at the edges of every field, through every built-in style, with fragments of
// other shapes (nested groups, longer optional runs, a choice between literals, a
// field the walk does not read) in custom templates.
TEST(BulkLines, SameAsTheInterpreter)
{
    // The later entries are templates, not names, and Style compiles them as they stand. The one
    // with $N is the only style allowed to go without a compiled walk; its results must match all
    // the same.
    const char16_t* const styles[] = {
        u"Metastock - TXT",
        u"CSV - CSV",
        u"InsightTrader - TXT",
        u"Gold Excel - CSV",
        u"EzyChart - TXT",
        u"<Code>[[,] ]<YY><MM><DD>[[,] ]<Open>[ab]<Close>",
        u"<Code>,[x[-]]<Day>/<Mon>/<Year>,<Volume$>",
        u"<Code>,<YY><MM><DD>,<Price>,<Close>",
        u"<Code>$N,<YY><MM><DD>,<Close>",
    };
    // Each line goes through every style, including those it was not written for, so the places
    // where a walk gives up are compared as well as the successes. The year 99999999999 does not
    // fit an int.
    const QByteArray lines[] = {
        "BHP,240315,45.10,45.90,44.80,45.50,1234500",
        "BHP,240315,1,2,3,4,5\r",
        "BHP 15/03/2024 4510 4590 4480 4550 12345",
        "BHP 15/03/99999999999 1 2 3 4 5",
        "BHP 15/-3/2024 1 2 3 4 5",
        "BHP 15/03/1896 1 2 3 4 5",
        "BHP 15/03/0096 1 2 3 4 5",
        "BHP 15/03/+096 1 2 3 4 5",
        "3/15/2024,\"1,234.50\"",
        ",,,,03-15-2024, 1,234.50",
        "BHP, 240315, ab1, 2",
        "BHP,,240315,,1,a2",
        "BHP,x-15/Mar/2024,\"1,234\"",
        "BHP,x15/mar/2024,12",
        "BHP,240315,99999999999999999999,1e-400,1e400,-0,+.5",
        "BHP,240315,\"45.1\"\",2,3",
        "BHP,240315,\"\"45.1\"\"",
        "BHP,240315,0x,0x1p3,inf,nan,1e",
        "\xc9LAN,240315,1,2,3,4,5",
        "A\tB,240315,1,2,3,4,5",
        "BHP\t240315\t1\t2\t3\t4\t5",
        "BHP,240315,1.2.3,4,5",
        "BHP,240315,1,2,3,4,5,",
        "BHP,240315, ",
        "BHP,",
        "",
        "\"",
    };
    for (const char16_t* style : styles) {
        SCOPED_TRACE(QString::fromUtf16(style).toStdString());
        // Both parsers are built from the same compiled style, so a difference can only come from
        // how they read the line.
        const SParseStyle s = Style(style);
        EoDLineParser compiled(s, SynthAll, kYear);
        EoDLineParser interpreted(s, SynthAll, kYear);
        interpreted.UseInterpreter(true);
        // A style that quietly lost its compiled walk would make this test compare the interpreter
        // with itself.
        ASSERT_TRUE(compiled.Compiled() || QStringView(style).contains(u"$N"));
        for (const QByteArray& line : lines) {
            SCOPED_TRACE(line.toStdString());
            for (int wide = 0; wide < 2; ++wide)
                ExpectSame(Parse(compiled, line, wide), Parse(interpreted, line, wide));
        }
    }
}

// One parser over many lines: what one line leaves behind (a longer line's bytes, the
// last date, the code's buffer, a code the caller kept) never shows in the next.
TEST(BulkLines, LineAfterLine)
{
    EoDLineParser parser(Style(u"Metastock - TXT"), 0, kYear);
    struct Step {
        QByteArray line;
        bool kept;
        const char16_t* code;
        QDate date;
        double open, volume;
    };
    // Each step could be spoilt by the one before it. "AB,240315" reuses the date but must not
    // show the earlier open 1 and volume 5; 230229 is impossible and must not leave 240316
    // standing; "C" has no date and must not inherit one. In the first line the volume stops at
    // the blank after 5, and the tail is ignored.
    const Step steps[] = {
        {"LONGCODE,240315,1,2,3,4,5 and a long tail of text after the fields", true, u"LONGCODE", QDate(2024, 3, 15), 1, 5},
        {"AB,240315", true, u"AB", QDate(2024, 3, 15), M, M},
        {"AB,240315,7", true, u"AB", QDate(2024, 3, 15), 7, M},
        {"AB,240316,8", true, u"AB", QDate(2024, 3, 16), 8, M},
        {"AB,230229,8", false, u"AB", QDate(), 8, M},
        {"AB,240315,9", true, u"AB", QDate(2024, 3, 15), 9, M},
        {"C", false, u"C", QDate(), M, M},
        {"", false, u"", QDate(), M, M},
        {"XYZW,240101,1.25,2,3,4,100", true, u"XYZW", QDate(2024, 1, 1), 1.25, 100},
    };
    // The record is declared outside the loop on purpose: the parser itself has to reset the
    // fields that a shorter line does not reach.
    SEoDRecord r;
    QStringList keptCodes;
    QStringList wantCodes;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.line.toStdString());
        EXPECT_EQ(parser.ParseLineLatin1(s.line, r), s.kept);
        EXPECT_EQ(r.sCode, QString::fromUtf16(s.code));
        EXPECT_EQ(r.date, s.date);
        EXPECT_EQ(r.dOpen, s.open);
        EXPECT_EQ(r.dVolume, s.volume);
        // QString copies share one buffer until a writer detaches. If the parser wrote the next
        // code into that buffer in place, the codes already collected here would change.
        keptCodes << r.sCode;   // shares the record's text, as a caller keeping codes does
        wantCodes << QString::fromUtf16(s.code);
    }
    // Checked only after the last line, because damage to a kept code comes from the lines that
    // follow it.
    EXPECT_EQ(keptCodes, wantCodes);
}

// Wide lines (characters past Latin-1) take the same walk over UTF-16.
TEST(BulkLines, WideLines)
{
    EoDLineParser parser(Style(u"<Code>\u00e9<YY><MM><DD>,<Close>"), 0, kYear);
    EoDLineParser reference(Style(u"<Code>\u00e9<YY><MM><DD>,<Close>"), 0, kYear);
    reference.UseInterpreter(true);
    struct WideCase {
        const char* name;
        const char16_t* line;
        bool kept;
        const char16_t* code;
    };
    // The literal é must also match É, so case is ignored beyond ASCII. When the literal is
    // missing the line is refused but the code read before it stays, which is why the code is
    // checked in every row and the date and close only in the kept ones.
    const WideCase cases[] = {
        {"code past Latin-1", u"\u682a\u5f0f,\u00e9240315,1.5", true, u"\u682a\u5f0f"},
        {"literal in the other case", u"BHP,\u00c9240315,1.5", true, u"BHP"},
        {"literal missing", u"BHP,240315,1.5", false, u"BHP"},
    };
    for (const WideCase& c : cases) {
        SCOPED_TRACE(c.name);
        SEoDRecord a, b;
        const QString line = QString::fromUtf16(c.line);
        EXPECT_EQ(parser.ParseLine(line, a), c.kept);
        EXPECT_EQ(a.sCode, QString::fromUtf16(c.code));
        if (c.kept) {
            EXPECT_EQ(a.date, QDate(2024, 3, 15));
            EXPECT_EQ(a.dClose, 1.5);
        }
        EXPECT_EQ(reference.ParseLine(line, b), c.kept);
        EXPECT_EQ(b.sCode, a.sCode);
        EXPECT_EQ(b.date, a.date);
        EXPECT_TRUE(SameBits(b.dClose, a.dClose));
    }
}

TEST(BulkFiles, CarriageReturnsAndAMissingLastLineFeed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("eod.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Mixes both line endings, adds an empty line and ends without a line feed. That makes five
    // lines and four records; DDD has only an open, so its volume is expected as M.
    f.write("AAA,240315,1,2,0.5,1.5,100\r\nBBB,240318,3,4,2.5,3.5,200\nCCC,240319,5,6,4.5,5.5,300\r\n\r\nDDD,240320,7");
    // Closing flushes the buffered bytes to disk before ParsePriceFile reads the file by its path.
    f.close();
    EoDLineParser parser(Style(u"Metastock - TXT"), 0, kYear);
    EoDRecordTable table(false);
    ImportParseSummary s;
    ParsePriceFile(path, parser, table, QStringLiteral("Test::Parse"), s);
    QStringList codes;
    QList<QDate> dates;
    QList<double> volumes;
    for (qsizetype i = 0; i < table.Size(); ++i) {
        const SEoDRecord r = table.At(i);
        codes << r.sCode;
        dates << r.date;
        volumes << r.dVolume;
    }
    EXPECT_EQ(s.nLines, 5);
    EXPECT_EQ(s.nBad, 0);   // the empty line is no bad line
    EXPECT_EQ(codes, QStringList({"AAA", "BBB", "CCC", "DDD"}));
    EXPECT_EQ(dates, QList<QDate>({QDate(2024, 3, 15), QDate(2024, 3, 18), QDate(2024, 3, 19), QDate(2024, 3, 20)}));
    EXPECT_EQ(volumes, QList<double>({100, 200, 300, M}));
}

// ---------------------------------------------------------------------------
// Calendar dates by arithmetic, against QDate.

TEST(CalendarDates, AgreeWithQDate)
{
    // The range crosses year 0, which QDate does not have, and covers several full 400-year leap
    // cycles. Months 0 and 13 lie just outside the valid ones, and days 28 to 32 fall on both
    // sides of every month's end.
    for (int year = -3; year <= 3000; ++year) {
        for (int month = 0; month <= 13; ++month) {
            for (int day : {-1, 0, 1, 15, 28, 29, 30, 31, 32}) {
                const QDate want(year, month, day);
                const QDate got = CalendarDates::Of(year, month, day);
                if (got != want || got.isValid() != want.isValid()) {
                    ADD_FAILURE() << year << "-" << month << "-" << day;
                    // Stops at the first mismatch, since one arithmetic slip could otherwise
                    // report a large share of some 378,000 combinations.
                    return;
                }
            }
        }
    }
    // The day count of a year near INT_MAX does not fit an int, so these rows catch arithmetic
    // done too narrowly. 1000000 divides by 400 and INT_MAX - 3 by 4 but not by 100, so both have
    // a 29 February.
    const int extremes[][3] = {{9999, 12, 31}, {10000, 1, 1}, {1000000, 2, 29}, {1000000, 3, 1},
                               {INT_MAX, 12, 31}, {INT_MAX - 3, 2, 29}, {INT_MIN, 1, 1}, {2024, INT_MAX, 1},
                               {2024, 1, INT_MAX}, {2024, INT_MIN, INT_MIN}};
    for (const auto& e : extremes) {
        SCOPED_TRACE(QStringLiteral("%1-%2-%3").arg(e[0]).arg(e[1]).arg(e[2]).toStdString());
        EXPECT_EQ(CalendarDates::Of(e[0], e[1], e[2]), QDate(e[0], e[1], e[2]));
        EXPECT_EQ(CalendarDates::Of(e[0], e[1], e[2]).isValid(), QDate(e[0], e[1], e[2]).isValid());
    }
}

TEST(CalendarDates, RemembersTheLastDate)
{
    CalendarDates dates;
    // Asked first, while nothing has been remembered: a memory that starts as zeros must not pass
    // for a valid date.
    EXPECT_FALSE(dates(0, 0, 0).isValid());
    EXPECT_EQ(dates(2024, 3, 15), QDate(2024, 3, 15));
    EXPECT_EQ(dates(2024, 3, 15), QDate(2024, 3, 15));
    // Only the day changes here, and further down only the year (29 February 2023, then 2024), so
    // a match on part of the date would return a stale answer.
    EXPECT_EQ(dates(2024, 3, 16), QDate(2024, 3, 16));
    EXPECT_FALSE(dates(2023, 2, 29).isValid());
    // Repeating an impossible date checks that a remembered refusal remains a refusal.
    EXPECT_FALSE(dates(2023, 2, 29).isValid());
    EXPECT_EQ(dates(2024, 2, 29), QDate(2024, 2, 29));
    EXPECT_FALSE(dates(0, 0, 0).isValid());
}

} // namespace BulkLineTest
