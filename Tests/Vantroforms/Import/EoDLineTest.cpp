// Lines of price files through the built-in and custom styles.
#include "EoDImport.h"
#include "ParsingStyles.h"
#include "PriceImport.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cfloat>
#include <cmath>

namespace EoDLineTest {

constexpr double M = -DBL_MAX;   // missing
// Passing a fixed year keeps two-digit years stable whenever the tests run: with 2026, 00 to 27
// fall in the 2000s and 28 to 99 in the 1900s.
constexpr int kYear = 2026;      // the "current year" of these tests

SParseStyle Compiled(const QString& tmpl)
{
    SParseStyle s;
    CompileParsingStyle(tmpl, s);
    return s;
}

// Looks a style up by name, so the order of the table does not matter here. An unknown name
// records a failure and gives back an empty style, because FAIL cannot be used in a function that
// returns a value.
SParseStyle BuiltIn(const char16_t* name)
{
    for (const SParsingStyleDef& d : ParsingDefs_EoDStyles()) {
        // The views compare the characters; comparing the two pointers would only tell whether
        // they are the same literal.
        if (QStringView(d.name) == QStringView(name))
            return Compiled(QString::fromUtf16(d.parse));
    }
    ADD_FAILURE() << "no built-in style";
    return SParseStyle();
}

// M in a price stands for a value the line does not give, either because the style has no such
// field or because the line ends early. Styles without a code column expect an empty code.
struct LineCase {
    const char16_t* style;   // built-in name, or a template when it holds '<'
    const char16_t* line;
    const char16_t* code;
    int y, m, d;
    double open, high, low, close, volume;
};

// Scaled prices such as 4510 divided by 100 need not have the very bits of 45.10, so values may
// differ by about one part in 10^12; for 1234500 that is about 0.0000012. M needs an exact test,
// since the same formula would give it a tolerance of about 1.8e296 and let any ordinary price
// pass as missing.
void ExpectValue(double got, double want, const char* what)
{
    if (want == M)
        EXPECT_EQ(got, M) << what;
    else
        EXPECT_NEAR(got, want, std::fabs(want) * 1e-12 + 1e-12) << what;
}

struct Refusal {
    const char16_t* style;
    const char16_t* line;
};

// Tells the two kinds of text apart by '<', so a built-in style whose name held that character
// could not be reached through here.
SParseStyle StyleOf(const char16_t* nameOrTemplate)
{
    const QString style = QString::fromUtf16(nameOrTemplate);
    return style.contains(u'<') ? Compiled(style) : BuiltIn(nameOrTemplate);
}

// Lines that give no record; whatever they show, the preview keeps the line itself
// under "Original Data".
void RunRefusals(std::initializer_list<Refusal> cases)
{
    for (const Refusal& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.style).toStdString() + " | " + QString::fromUtf16(c.line).toStdString());
        // A new parser for each line, so the HaveRecords() check at the end speaks of this line
        // alone.
        EoDLineParser parser(StyleOf(c.style), SynthAll, kYear);
        SEoDRecord r;
        QStringList cells;
        EXPECT_FALSE(parser.ParseLine(QString::fromUtf16(c.line), r, &cells));
        // Has to stop the function on an empty list, because back() on the next line needs an
        // element.
        ASSERT_FALSE(cells.isEmpty());
        EXPECT_EQ(cells.back(), QString::fromUtf16(c.line));
        // A refused line must not count as a record: that state is what allows Open to be
        // synthesized from Close on later lines.
        EXPECT_FALSE(parser.HaveRecords());
    }
}

void RunCases(std::initializer_list<LineCase> cases)
{
    for (const LineCase& c : cases) {
        const QString style = QString::fromUtf16(c.style);
        SCOPED_TRACE(style.toStdString() + " | " + QString::fromUtf16(c.line).toStdString());
        // No synthesis boxes are set, so a price the line lacks stays M instead of being filled
        // from another one.
        EoDLineParser parser(StyleOf(c.style), 0, kYear);
        SEoDRecord r;
        bool got = false;
        try {
            got = parser.ParseLine(QString::fromUtf16(c.line), r);
        } catch (const Qelpevent& e) {
            ADD_FAILURE() << e.GetMessage().toStdString();
        }
        // Ends the whole run at the first line without a record, also after a scanner error
        // reported just above, so the cases behind it are not checked.
        ASSERT_TRUE(got);
        EXPECT_EQ(r.sCode, QString::fromUtf16(c.code));
        EXPECT_EQ(r.date, QDate(c.y, c.m, c.d));
        ExpectValue(r.dOpen, c.open, "open");
        ExpectValue(r.dHigh, c.high, "high");
        ExpectValue(r.dLow, c.low, "low");
        ExpectValue(r.dClose, c.close, "close");
        ExpectValue(r.dVolume, c.volume, "volume");
    }
}

TEST(EoDLines, Metastock)
{
    // The commas are optional in this style, which is why the CBA line works with blanks alone.
    // Text behind the last field is ignored. The years 99, 27 and 28 become 1999, 2027 and 1928
    // against the current year 2026.
    RunCases({
        {u"Metastock - TXT", u"BHP,240315,45.10,45.90,44.80,45.50,1234500", u"BHP", 2024, 3, 15, 45.10, 45.90, 44.80, 45.50, 1234500},
        {u"Metastock - TXT", u" BHP, 240315, 45.10, 45.90, 44.80, 45.50, 1234500", u"BHP", 2024, 3, 15, 45.10, 45.90, 44.80, 45.50, 1234500},
        {u"Metastock - TXT", u"CBA 991231 1.5 1.6 1.4 1.55 100", u"CBA", 1999, 12, 31, 1.5, 1.6, 1.4, 1.55, 100},
        {u"Metastock - TXT", u"XYZ,270101,1,2,0.5,1.5,10", u"XYZ", 2027, 1, 1, 1, 2, 0.5, 1.5, 10},
        {u"Metastock - TXT", u"OLD,280101,1,2,0.5,1.5,10", u"OLD", 1928, 1, 1, 1, 2, 0.5, 1.5, 10},
        {u"Metastock - TXT", u"\"BHP LTD\",240315,1,2,3,4,5", u"BHP LTD", 2024, 3, 15, 1, 2, 3, 4, 5},
        {u"Metastock - TXT", u"BHP,240315,45.10,45.90,44.80,45.50,1234500 and more text", u"BHP", 2024, 3, 15, 45.10, 45.90, 44.80, 45.50, 1234500},
        // A short line leaves its last fields missing.
        {u"Metastock - TXT", u"BHP,240315,45.10", u"BHP", 2024, 3, 15, 45.10, M, M, M, M},
    });
    // A line that ends early is kept once its date is complete, but one with something unreadable
    // where a price belongs is refused: compare "BHP,240315,x" here with "BHP,240315,45.10" above.
    // Month 13 and 30 February are made of good digits and fail as dates.
    RunRefusals({
        {u"Metastock - TXT", u"Code,Date,Open,High,Low,Close,Volume"},
        {u"Metastock - TXT", u"BHP,241315,1,2,3,4,5"},   // month 13
        {u"Metastock - TXT", u"BHP,240230,1,2,3,4,5"},   // 30 February
        {u"Metastock - TXT", u"BHP,24AB15,1,2,3,4,5"},
        {u"Metastock - TXT", u"BHP,240315,x,2,3,4,5"},
        {u"Metastock - TXT", u"BHP"},                    // no year read
        {u"Metastock - TXT", u""},
    });
}

TEST(EoDLines, OtherBuiltInStyles)
{
    // EzyChart prices are in hundredths, so 4510 gives 45.10. InsightTrader does the same and also
    // counts volume in hundreds, so 12345 gives 1234500, while MetastockVol(100) scales the volume
    // alone. Gold Excel puts the month first, skips leading commas and reads nothing but a date
    // and a close, which may have a thousands comma even without quotes.
    RunCases({
        {u"EzyChart - TXT", u"BHP,240315,4510,4590,4480,4550,1234500", u"BHP", 2024, 3, 15, 45.10, 45.90, 44.80, 45.50, 1234500},
        {u"InsightTrader - TXT", u"BHP 15/03/2024 4510 4590 4480 4550 12345", u"BHP", 2024, 3, 15, 45.10, 45.90, 44.80, 45.50, 1234500},
        {u"InsightTrader - TXT", u"BHP 5/3/24 250 260 240 255 12", u"BHP", 2024, 3, 5, 2.5, 2.6, 2.4, 2.55, 1200},
        {u"StockEasy - TXT", u"BHP,20240315,45.10,45.90,44.80,45.50,1234500", u"BHP", 2024, 3, 15, 45.10, 45.90, 44.80, 45.50, 1234500},
        {u"StockEasy - TXT", u"BHP 19991231 1 2 3 4 5", u"BHP", 1999, 12, 31, 1, 2, 3, 4, 5},
        {u"MetastockVol(100) - TXT", u"BHP,240315,45.10,45.90,44.80,45.50,12345", u"BHP", 2024, 3, 15, 45.10, 45.90, 44.80, 45.50, 1234500},
        {u"CSV - CSV", u"BHP,15-Mar-2024,45.10,45.90,44.80,45.50,1234500", u"BHP", 2024, 3, 15, 45.10, 45.90, 44.80, 45.50, 1234500},
        {u"CSV - CSV", u"bhp, 15 MAR 2024, 1, 2, 3, 4, 5", u"bhp", 2024, 3, 15, 1, 2, 3, 4, 5},
        {u"CSV - CSV", u"BHP,01-dec-1999,1,2,3,4,5", u"BHP", 1999, 12, 1, 1, 2, 3, 4, 5},
        {u"CSV - CSV", u"BHP,07-sEp-2023,1,2,3,4,5", u"BHP", 2023, 9, 7, 1, 2, 3, 4, 5},
        {u"Gold Excel - CSV", u"3/15/2024,\"1,234.50\"", u"", 2024, 3, 15, M, M, M, 1234.5, M},
        {u"Gold Excel - CSV", u",,,,03-15-2024, 1,234.50", u"", 2024, 3, 15, M, M, M, 1234.5, M},
        {u"Gold Excel - CSV", u"3/15/24,12", u"", 2024, 3, 15, M, M, M, 12, M},
    });
    RunRefusals({
        {u"InsightTrader - TXT", u"BHP,15/03/2024 4510 4590 4480 4550 12345"},   // the blank is not optional
        {u"CSV - CSV", u"BHP,15-Foo-2024,1,2,3,4,5"},
        {u"CSV - CSV", u"BHP,15-<>-2024,1,2,3,4,5"},   // month 0
        {u"Gold Excel - CSV", u"Date,Price"},
    });
}

TEST(EoDLines, CustomTemplates)
{
    // The scale in a token says how the file wrote the number, and reading undoes it: <Close$*100>
    // turns 123,450 into 1234.5, <Close*1000> turns 4550 into 4.55, and <Volume/1000> turns 7 into
    // 7000. In "2024-03-159.5" <DD> stops after two digits, so 15 is the day and 9.5 the close,
    // with the optional blank absent. Unquoted "1,234.50,12,345,678" splits after the fraction,
    // where the first number cannot go on.
    RunCases({
        // Money fields with thousands separators, quoted or not.
        {u"[ ]<Code>[,][ ]<YYYY><MM><DD>[,][ ]<Close$>[,][ ]<Volume$>", u"BHP,20240315,\"1,234.50\",\"12,345,678\"", u"BHP", 2024, 3, 15, M, M, M, 1234.5, 12345678},
        {u"[ ]<Code>[,][ ]<YYYY><MM><DD>[,][ ]<Close$>[,][ ]<Volume$>", u"BHP,20240315,1,234.50,12,345,678", u"BHP", 2024, 3, 15, M, M, M, 1234.5, 12345678},
        // Scale and money together.
        {u"<Code>[,]<YYYY><MM><DD>,<Close$*100>", u"BHP,20240315,\"123,450\"", u"BHP", 2024, 3, 15, M, M, M, 1234.5, M},
        {u"<Code>[,]<YYYY><MM><DD>,<Close*1000>,<Volume/1000>", u"BHP,20240315,4550,7", u"BHP", 2024, 3, 15, M, M, M, 4.55, 7000},
        // Optional blanks versus a bare blank.
        {u"<Code> <Year>-<MM>-<DD>[ ]<Close>", u"BHP 2024-03-15 9.5", u"BHP", 2024, 3, 15, M, M, M, 9.5, M},
        {u"<Code> <Year>-<MM>-<DD>[ ]<Close>", u"BHP 2024-03-159.5", u"BHP", 2024, 3, 15, M, M, M, 9.5, M},
        // Month names in any case.
        {u"<DD> <Mon> <YYYY>,<Close>", u"05 aug 2021,3", u"", 2021, 8, 5, M, M, M, 3, M},
        {u"<DD> <Mon> <YYYY>,<Close>", u"05 AUG 2021,3", u"", 2021, 8, 5, M, M, M, 3, M},
        {u"<DD> <Mon> <YYYY>,<Close>", u"05 Aug 2021,3", u"", 2021, 8, 5, M, M, M, 3, M},
        // An unknown token abandons every line at that point.
        // Quoted text keeps blanks and commas.
        {u"<Code>[,]<YYYY><MM><DD>,<Close>", u"\"A, B\",20240315,5", u"A, B", 2024, 3, 15, M, M, M, 5, M},
    });
    RunRefusals({
        {u"[ ]<Code>[,][ ]<YYYY><MM><DD>[,][ ]<Close$>[,][ ]<Volume$>", u"BHP,20240315,12,34,5"},
        {u"<Code>;<Year>-<MM>-<DD> <Close>", u"BHP;2024-03-15,9.5"},
        {u"<DD> <Mon> <YYYY>,<Close>", u"05 August 2021,3"},   // «ust» where the blank should be
        {u"<Code>[,]<YYYY><MM><DD>,<Foo>,<Close>", u"BHP,20240315,x,5"},
    });
}

TEST(EoDLines, PreviewCells)
{
    // The cells come in a fixed order: code, year, month, day, open, high, low, close, volume and
    // then the line itself, ten in all. One parser, record and list serve several lines, so each
    // call has to replace the cells of the one before.
    EoDLineParser p(BuiltIn(u"Metastock - TXT"), 0, kYear);
    SEoDRecord r;
    QStringList cells;
    const QString line = QStringLiteral("BHP,240315,45.1,45.9,44.8,45.5,1234500");
    ASSERT_TRUE(p.ParseLine(line, r, &cells));
    // Cells show values as understood, not as typed: the year is expanded from 24 to 2024, the
    // month loses its leading zero and 45.1 becomes 45.10, while the volume has no decimals. The
    // last cell keeps the text unchanged.
    EXPECT_EQ(cells, QStringList({"BHP", "2024", "3", "15", "45.10", "45.90", "44.80", "45.50", "1234500", line}));

    // An abandoned line only shows itself under "Original Data".
    const QString bad = QStringLiteral("BHP,24AB15,1,2,3,4,5");
    EXPECT_FALSE(p.ParseLine(bad, r, &cells));
    // The code had been read before the line failed, yet its cell is blank too: an abandoned line
    // shows none of its fields.
    EXPECT_EQ(cells, QStringList({"", "", "", "", "", "", "", "", "", bad}));

    // A short line shows what it had.
    EXPECT_TRUE(p.ParseLine(u"BHP,240315,45.10", r, &cells));
    EXPECT_EQ(cells, QStringList({"BHP", "2024", "3", "15", "45.10", "", "", "", "", "BHP,240315,45.10"}));

    EoDLineParser ins(BuiltIn(u"InsightTrader - TXT"), 0, kYear);
    ASSERT_TRUE(ins.ParseLine(u"BHP 5/3/24 250 260 240 255 12", r, &cells));
    // The five cells from index 4 are open to volume. They show the values after scaling: 250
    // gives 2.50 and a volume of 12 gives 1200.
    EXPECT_EQ(cells.mid(4, 5), QStringList({"2.50", "2.60", "2.40", "2.55", "1200"}));
}

TEST(EoDLines, ScannerErrorsEndTheParse)
{
    EoDLineParser p(BuiltIn(u"Metastock - TXT"), 0, kYear);
    SEoDRecord r;
    // A code of 200 characters cannot fit the limit of 128. This raises an error instead of merely
    // refusing the line, so ParseLine has two ways to fail and its callers must handle both.
    const QString longCode = QString(200, QChar(u'A')) + QStringLiteral(",240315,1,2,3,4,5");
    try {
        p.ParseLine(longCode, r);
        FAIL() << "no error";
    } catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetMessage(), QStringLiteral("Attempted buffer overrun (<128 chars)"));
    }
    // A code of 127 characters still fits.
    const QString code127(127, QChar(u'B'));
    // This is the longest code that passes, one less than the limit in the message. It goes
    // through the parser that has just raised, which shows that an error leaves it usable.
    EXPECT_TRUE(p.ParseLine(code127 + QStringLiteral(",240315,1,2,3,4,5"), r));
    EXPECT_EQ(r.sCode, code127);
}

TEST(EoDSynthesis, OnlyCloseReadAllBoxesChecked)
{
    EoDLineParser p(BuiltIn(u"Gold Excel - CSV"), SynthAll, kYear);
    SEoDRecord r;
    // The style reads a date and a close only. High and Low are filled from Close at once, but
    // Open waits until a record exists, and Volume is not synthesized at all.
    ASSERT_TRUE(p.ParseLine(u"3/15/2024,10.5", r));
    EXPECT_EQ(r.dOpen, M);   // no record yet: Open stays missing
    EXPECT_EQ(r.dHigh, 10.5);
    EXPECT_EQ(r.dLow, 10.5);
    EXPECT_EQ(r.dClose, 10.5);
    EXPECT_EQ(r.dVolume, M);
    // The first line counted as a record without any call to SetHaveRecords, so Open is now
    // filled. It takes the close of its own line, 11, not the 10.5 of the line before.
    ASSERT_TRUE(p.ParseLine(u"3/18/2024,11", r));
    EXPECT_EQ(r.dOpen, 11);
    EXPECT_EQ(r.dHigh, 11);
    EXPECT_EQ(r.dLow, 11);
}

TEST(EoDSynthesis, BoxesOfPricesTheStyleReadsAreIgnored)
{
    EoDLineParser p(BuiltIn(u"Metastock - TXT"), SynthAll, kYear);
    // With records present, a missing price cannot be put down to the first-record rule. High and
    // Low stay missing because the style has fields for them, even though this line ends before
    // reaching them: a box fills only what the style does not read at all.
    p.SetHaveRecords(true);
    SEoDRecord r;
    ASSERT_TRUE(p.ParseLine(u"BHP,240315,45.10", r));
    EXPECT_EQ(r.dOpen, 45.10);
    EXPECT_EQ(r.dHigh, M);
    EXPECT_EQ(r.dLow, M);
}

TEST(EoDSynthesis, OrderAndUncheckedBoxes)
{
    // boxes holds the Synth flags combined as bits, and haveRecords stands for whether earlier
    // lines gave a record. The High-only row expects a missing Open although records exist,
    // because Open is filled from Close and there is none.
    struct Case {
        const char16_t* tmpl;
        const char16_t* line;
        unsigned boxes;
        bool haveRecords;
        double open, high, low, close;
    } cases[] = {
        // Open only: High and Low take Open; the Close box computes nothing.
        {u"<YYYY><MM><DD>,<Open>", u"20240315,7", SynthAll, true, 7, 7, 7, M},
        // Low and Close: High takes Close before Low.
        {u"<YYYY><MM><DD>,<Low>,<Close>", u"20240315,4,6", SynthAll, false, M, 6, 4, 6},
        // High only: Low takes the High.
        {u"<YYYY><MM><DD>,<High>", u"20240315,9", SynthAll, true, M, 9, 9, M},
        // Unchecked boxes synthesize nothing.
        {u"<YYYY><MM><DD>,<Close>", u"20240315,5", SynthHigh, true, M, 5, M, 5},
        {u"<YYYY><MM><DD>,<Close>", u"20240315,5", 0, true, M, M, M, 5},
        // Open from Close only once records exist.
        {u"<YYYY><MM><DD>,<Close>", u"20240315,5", SynthOpen, true, 5, M, M, 5},
        {u"<YYYY><MM><DD>,<Close>", u"20240315,5", SynthOpen, false, M, M, M, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.tmpl).toStdString() + " boxes " + std::to_string(c.boxes));
        EoDLineParser p(Compiled(QString::fromUtf16(c.tmpl)), c.boxes, kYear);
        // Set before the line is parsed, because the parse itself looks at this state when it
        // decides about Open.
        p.SetHaveRecords(c.haveRecords);
        SEoDRecord r;
        ASSERT_TRUE(p.ParseLine(QString::fromUtf16(c.line), r));
        EXPECT_EQ(r.dOpen, c.open);
        EXPECT_EQ(r.dHigh, c.high);
        EXPECT_EQ(r.dLow, c.low);
        EXPECT_EQ(r.dClose, c.close);
    }
}

TEST(EoDYears, PivotFollowsTheCurrentYear)
{
    // Each year with the digits it is written with.
    struct Case {
        // One or two digits are put into the century of the current year, and go back 100 years if
        // that lies more than one year ahead. For 2050, 51 gives 2051 and 52 gives 1952; for 2100,
        // 1 gives 2101 but 2 gives 2002 instead of 2102. Three digits count from 1900, so 119 is
        // 2019. Four digits and negative values come back unchanged.
        int year;
        int digits;
        int current;
        int full;
    } cases[] = {
        {0, 2, 2026, 2000},    {19, 2, 2026, 2019},   {20, 2, 2026, 2020},    {26, 2, 2026, 2026},
        {27, 2, 2026, 2027},   {28, 2, 2026, 1928},   {99, 2, 2026, 1999},    {51, 2, 2050, 2051},
        {52, 2, 2050, 1952},   {99, 2, 2099, 2099},   {1, 1, 2100, 2101},     {2, 1, 2100, 2002},
        {100, 3, 2026, 2000},  {119, 3, 2026, 2019},  {1900, 4, 2026, 1900},  {2024, 4, 2026, 2024},
        {-5, 1, 2026, -5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandParsedYear(c.year, c.digits, c.current), c.full) << c.year << " in " << c.current;
    // Without an injected year the clock's is used.
    const int now = QDate::currentDate().year();
    EXPECT_EQ(ExpandParsedYear(now % 100, 2), now);
}

TEST(EoDYears, LinesUseTheInjectedYear)
{
    SEoDRecord r;
    // The same text gives two dates: 30 lies beyond 2027 and falls back to 1930, but it is within
    // reach of 2041 and stays 2030. The year is given to the constructor and holds for the
    // parser's life.
    EoDLineParser in2026(BuiltIn(u"Metastock - TXT"), 0, 2026);
    ASSERT_TRUE(in2026.ParseLine(u"A,300101,1,1,1,1,1", r));
    EXPECT_EQ(r.date.year(), 1930);
    EoDLineParser in2040(BuiltIn(u"Metastock - TXT"), 0, 2040);
    ASSERT_TRUE(in2040.ParseLine(u"A,300101,1,1,1,1,1", r));
    EXPECT_EQ(r.date.year(), 2030);
}

// ---------------------------------------------------------------------------
// Whole files, read as the import dialogs read them (ParsePriceFile).

struct TempFile {
    // Owns a directory that is deleted together with the object, so path is good only while the
    // TempFile lives. The file is closed when the constructor ends, which puts its bytes on disk
    // before a test reads them.
    QTemporaryDir dir;
    QString path;
    explicit TempFile(const QByteArray& bytes)
    {
        path = dir.filePath(QStringLiteral("prices.txt"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
};

// The codes of the records a file gives through the Metastock style, in file order.
QStringList Codes(const EoDRecordTable& table)
{
    QStringList codes;
    for (qsizetype i = 0; i < table.Size(); ++i)
        codes << table.CodeOf(i);
    return codes;
}

TEST(EoDFiles, LongLinesAreListedAndDoNotEndTheImport)
{
    QByteArray bytes = "AAA,240315,1,2,0.5,1.5,100\r\n";
    // The fields at the start of this line would make a good record, yet BBB is not kept: length
    // alone rules the line out, not its content.
    bytes += "BBB,240315,3,4,2.5,3.5,200 " + QByteArray(5000, 'x') + "\r\n";   // far past 511 characters
    bytes += QByteArray(3000, ' ') + "\r\n";
    bytes += "CCC,240315,5,6,4.5,5.5,300\r\n";
    TempFile file(bytes);
    EoDLineParser p(BuiltIn(u"Metastock - TXT"), 0, kYear);
    EoDRecordTable table(false);
    ImportParseSummary s;
    ParsePriceFile(file.path, p, table, QStringLiteral("Test::Parse"), s);
    // Overlong lines are included in the count, so the total is four although two records were
    // kept.
    EXPECT_EQ(s.nLines, 4);
    EXPECT_EQ(Codes(table), QStringList({"AAA", "CCC"}));
    // Index 1 is the second record kept, CCC, and not the second line of the file.
    EXPECT_EQ(table.At(1).dClose, 5.5);
    ASSERT_EQ(s.notes.size(), 2);
    EXPECT_EQ(s.notes[0].nLine, 2);
    EXPECT_EQ(s.notes[0].kind, ImportLineNote::Overlong);
    EXPECT_EQ(s.notes[1].nLine, 3);
    EXPECT_EQ(s.notes[1].kind, ImportLineNote::Overlong);
}

// Codes are text: UTF-8 gives its characters; a file that is not UTF-8 is read
// as Latin-1, each byte one character, and the summary says so.
TEST(EoDFiles, CodesAreUtf8TextOrElseLatin1)
{
    TempFile utf8(QStringLiteral("\u00c9TE,240315,1,2,3,4,5\n").toUtf8());
    EoDLineParser p(BuiltIn(u"Metastock - TXT"), 0, kYear);
    EoDRecordTable table(false);
    ImportParseSummary s;
    ParsePriceFile(utf8.path, p, table, QStringLiteral("Test::Parse"), s);
    EXPECT_EQ(Codes(table), QStringList({QString::fromUtf16(u"\u00c9TE")}));

    EXPECT_FALSE(s.bLatin1);

    // The byte c9 opens a two-byte UTF-8 character, but the T after it cannot complete one. That
    // single place decides for the whole file, including the first line, which is plain ASCII.
    TempFile latin1(QByteArray("AAA,240315,1,2,3,4,5\n\xc9TE,240315,1,2,3,4,5\n"));
    EoDRecordTable kept(false);
    ImportParseSummary l;
    ParsePriceFile(latin1.path, p, kept, QStringLiteral("Test::Parse"), l);
    EXPECT_EQ(Codes(kept), QStringList({"AAA", QString::fromUtf16(u"\u00c9TE")}));
    EXPECT_TRUE(l.bLatin1);
}

TEST(EoDFiles, MissingFileRaisesWithPathAndCode)
{
    QTemporaryDir dir;
    // The directory exists but the file is never created, so opening it fails with "no such file".
    const QString path = dir.filePath(QStringLiteral("absent.txt"));
    EoDLineParser p(BuiltIn(u"Metastock - TXT"), 0, kYear);
    EoDRecordTable table(true);
    ImportParseSummary s;
    try {
        ParsePriceFile(path, p, table, QStringLiteral("CZAZezozParseBulkOHLCvDlg::OnBnClickedParse"), s);
        FAIL() << "no error";
    } catch (const Qelpevent& e) {
        // The module is the text the caller passed in, handed back unchanged. The message is the
        // bare path, and the reason travels separately as the error code.
        EXPECT_EQ(e.GetModule(), QStringLiteral("CZAZezozParseBulkOHLCvDlg::OnBnClickedParse"));
        EXPECT_EQ(e.GetMessage(), path);
        EXPECT_TRUE(e.HasHResult());
        EXPECT_EQ(e.GetHResult(), 2);   // ENOENT
    }
}

TEST(EoDFiles, ScannerErrorKeepsEarlierRecords)
{
    QByteArray bytes = "AAA,240315,1,2,0.5,1.5,100\n";
    // With 300 letters and the fields behind them this line has 317 characters, short enough not
    // to be set aside as overlong. It therefore reaches the scanner, where the code breaks the 128
    // limit and raises.
    bytes += QByteArray(300, 'Z') + ",240315,1,2,3,4,5\n";
    bytes += "CCC,240315,5,6,4.5,5.5,300\n";
    TempFile file(bytes);
    EoDLineParser p(BuiltIn(u"Metastock - TXT"), 0, kYear);
    EoDRecordTable table(false);
    ImportParseSummary s;
    bool raised = false;
    try {
        ParsePriceFile(file.path, p, table, QStringLiteral("Test::Parse"), s);
    } catch (const Qelpevent& e) {
        raised = true;
        EXPECT_EQ(e.GetMessage(), QStringLiteral("Attempted buffer overrun (<128 chars)"));
    }
    EXPECT_TRUE(raised);
    // Records go into the table while the file is being read, so AAA is there when the error
    // comes. Reading stops at that point, and the good CCC line after it is not reached.
    EXPECT_EQ(Codes(table), QStringList({"AAA"}));
}

} // namespace EoDLineTest

namespace EoDLineTest {

TEST(EoDLine, ARefusedLineIsExplainedByItsFieldAndReason)
{
    struct Row {
        const char* name;
        const char16_t* style;
        const char16_t* line;
        const char* why;   // empty: the line gives a record
    };
    // A field that cannot be read is named together with what was expected there. When the fields
    // were read but make no date, the text shows the date as understood, with the year expanded:
    // 191315 gives 2019-13-15. The word "garbage" is taken as a code and the line ends there, so
    // the missing year is the reason given.
    const Row rows[] = {
        {"a letter where the open is", u"Metastock - TXT", u"ABC,190315,x,11,10,10.75,5000", "Open: a number expected"},
        {"a letter where the close is", u"Metastock - TXT", u"ABC,190315,10,11,10,zz,5000", "Close: a number expected"},
        // The walk stops at the end of the line; what it never reached gives no year.
        {"no date at all", u"Metastock - TXT", u"garbage", "No year read"},
        {"a date the calendar lacks", u"Metastock - TXT", u"ABC,191315,10,11,10,10.75,5000", "No such date: 2019-13-15"},
        {"a day out of its month", u"<Code> <Day>/<Month>/<Year> <Close>", u"ABC 31/2/2019 10", "No such date: 2019-2-31"},
        {"a good line has nothing to explain", u"Metastock - TXT", u"ABC,190315,10.5,11,10,10.75,5000", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EoDLineParser parser(StyleOf(row.style), SynthAll, kYear);
        SEoDRecord r;
        const QString line = QString::fromUtf16(row.line);
        // An empty why means the line is good, so the one column sets the expected result, the
        // explanation and the record state.
        EXPECT_EQ(parser.ParseLine(line, r), *row.why == 0);
        // Explain is given the line again after ParseLine has dealt with it, and has to return an
        // empty text when there was nothing wrong.
        EXPECT_EQ(parser.Explain(line), QString::fromLatin1(row.why));
        // Explaining keeps no record.
        EXPECT_EQ(parser.HaveRecords(), *row.why == 0);
    }
}

} // namespace EoDLineTest
