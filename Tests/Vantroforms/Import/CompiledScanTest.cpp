// Compiled styles: which fragments compile, what a compiled fragment reads on
// single-byte and wide lines, and that whole styles give the interpreter's records.
#include "CLParser.h"
#include "CompiledScan.h"
#include "EoDImport.h"
#include "ParsingStyles.h"
#include "Qelpevent.h"
#include "TransImport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

namespace CompiledScanTest {

// CompiledScan takes a function that names the destination type for an item. These three ignore
// their argument, since the styles built by OneItem hold a single item. The Errors test also
// compares against their addresses to choose the scan call that fits.
ScanFieldArg ArgInt(int) { return ScanFieldArg::Int; }
ScanFieldArg ArgDouble(int) { return ScanFieldArg::Double; }
ScanFieldArg ArgText(int) { return ScanFieldArg::Text; }

// Puts the fragment into the item as written, without the template compiler, so a test can give
// the scanner fragments of its own. The tests then address it as item 0.
SParseStyle OneItem(const QString& fragment)
{
    SParseStyle s;
    SParseItem item;
    item.nKind = 1;
    item.sFragment = fragment;
    s.items.append(item);
    return s;
}

// Unlike OneItem, this starts from a template with tokens such as <Code>, so the scanner gets the
// fragments that CompileParsingStyle derives from them.
SParseStyle Compiled(const char16_t* tmpl)
{
    SParseStyle s;
    CompileParsingStyle(QString::fromUtf16(tmpl), s);
    return s;
}

// ---------------------------------------------------------------------------
// Which styles compile.

TEST(CompiledStyles, EveryBuiltInStyleCompiles)
{
    // Asking for the interpreter must turn Compiled() false even on a style that does compile.
    // SameRecordsAsTheInterpreter depends on this switch to get its reference parser.
    for (const SParsingStyleDef& def : ParsingDefs_EoDStyles()) {
        SCOPED_TRACE(QString::fromUtf16(def.name).toStdString());
        EoDLineParser parser(Compiled(def.parse), 0, 2026);
        EXPECT_TRUE(parser.Compiled());
        parser.UseInterpreter(true);
        EXPECT_FALSE(parser.Compiled());
    }
    // The transaction style has its own template compiler and its own line parser, so the loop
    // over the price styles does not reach it.
    SParseStyle trans;
    CompileTransParsingStyle(QString::fromUtf16(ParsingDefs_TransactionStyle().parse), trans);
    EXPECT_TRUE(TransLineParser(trans, 2026).Compiled());
}

struct FallbackCase {
    const char* name;
    const char16_t* tmpl;
};

// Templates whose fragments hold directives the compiled form leaves to the
// interpreter: the style is then interpreted, and still parses.
TEST(CompiledStyles, OtherDirectivesStayWithTheInterpreter)
{
    // Each template is a working code and date with one foreign directive put in, so a parser that
    // reports itself compiled has let that directive through.
    const FallbackCase cases[] = {
        {"end-of-line test", u"<Code>$N,<YY><MM><DD>"},
        {"jump", u"$J{;}<Code>,<YY><MM><DD>"},
        {"second field", u"<Code>,%i<YY><MM><DD>"},
        {"group closed early", u"<Code>],<YY><MM><DD>"},
        {"choice separator outside a choice", u"<Code>|<YY><MM><DD>"},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        EoDLineParser parser(Compiled(c.tmpl), 0, 2026);
        EXPECT_FALSE(parser.Compiled());
    }
    // The interpreted style still reads what it can: «$N» is a no-op mid-line.
    EoDLineParser parser(Compiled(u"<Code>$N,<YY><MM><DD>"), 0, 2026);
    // Falling back must not cost the record. The interpreter reads 24, 03 and 15 from the line,
    // and with 2026 as the current year 24 becomes 2024.
    SEoDRecord r;
    EXPECT_TRUE(parser.ParseLineLatin1("BHP,,240315", r));
    EXPECT_EQ(r.date, QDate(2024, 3, 15));
    EXPECT_EQ(r.sCode, QStringLiteral("BHP"));
}

TEST(CompiledStyles, FragmentShapes)
{
    // The result depends on the fragment and the destination together: %i compiles for Int, while
    // %f with the same destination is refused.
    struct Shape {
        const char* name;
        const char16_t* fragment;
        ScanFieldArg arg;
        bool compiles;
    };
    // The rows that compile are one closed group holding one value that fits the destination. A
    // choice counts as an Int value, its result being the number of the alternative. A text has to
    // take its width as an argument, so %*s passes and %5s does not, although a fixed width is
    // fine for digits, as in %2i.
    const Shape shapes[] = {
        {"integer", u"[[ ]%i$C]", ScanFieldArg::Int, true},
        {"digits in nested groups", u"[[[,] ]x%2i$C]", ScanFieldArg::Int, true},
        {"escaped directive characters", u"[\\$\\%\\[%i$C]", ScanFieldArg::Int, true},
        {"month choice", u"[$E{<>|Jan|Feb}$C]", ScanFieldArg::Int, true},
        {"text with a width argument", u"[%*s[,]$C]", ScanFieldArg::Text, true},
        {"grouped number", u"[%F$C]", ScanFieldArg::Double, true},
        {"no field", u"[abc$C]", ScanFieldArg::Int, false},
        {"field of another type", u"[%f$C]", ScanFieldArg::Int, false},
        {"text with a fixed width", u"[%5s$C]", ScanFieldArg::Text, false},
        {"not inside a group", u"%i$C", ScanFieldArg::Int, false},
        {"group left open", u"[[%i$C]", ScanFieldArg::Int, false},
        {"caret in a choice", u"[$E{a|^}$C]", ScanFieldArg::Int, false},
        {"field in a choice", u"[$E{%i|a}$C]", ScanFieldArg::Int, false},
        {"lone closing backslash", u"[%i$C]\\", ScanFieldArg::Int, false},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        // A new program for each row, so nothing left by a refused fragment can affect the next
        // one.
        CompiledScan::Program program;
        EXPECT_EQ(CompiledScan::CompileFragment(QString::fromUtf16(s.fragment), s.arg, program), s.compiles);
    }
}

// The shape every built-in style's fields have (literals and literal runs, the
// field, «$C») runs on its own short path; the fragment rows below and the style
// comparisons check that path against the interpreter.
TEST(CompiledFragments, SimpleShapeIsRecognised)
{
    struct Shape {
        const char* name;
        const char16_t* fragment;
        ScanFieldArg arg;
        bool simple;
    };
    // These fragments all compile; the flag tells which route they run on. Optional runs side by
    // side before the field are still simple, but a group within a group, a choice, anything after
    // the field other than «$C», or a missing «$C» sends the fragment to the general route.
    const Shape shapes[] = {
        {"blank run and field", u"[[ ]%*s$C]", ScanFieldArg::Text, true},
        {"comma and blank runs", u"[[,][ ]%f$C]", ScanFieldArg::Double, true},
        {"required literal", u"[-%2i$C]", ScanFieldArg::Int, true},
        {"bare field", u"[%i$C]", ScanFieldArg::Int, true},
        {"nested group", u"[[[,] ]x%2i$C]", ScanFieldArg::Int, false},
        {"choice", u"[$E{<>|Jan|Feb}$C]", ScanFieldArg::Int, false},
        {"run after the field", u"[%*s[,]$C]", ScanFieldArg::Text, false},
        {"literal after the mark", u"[%i$Cx]", ScanFieldArg::Int, false},
        {"no mark", u"[%i]", ScanFieldArg::Int, false},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        CompiledScan::Program program;
        ASSERT_TRUE(CompiledScan::CompileFragment(QString::fromUtf16(s.fragment), s.arg, program));
        // fieldAt doubles as the marker of the short path: zero or more for a simple shape,
        // negative for a program that takes the general route.
        EXPECT_EQ(program.fieldAt >= 0, s.simple);
    }
}

// ---------------------------------------------------------------------------
// Compiled fragments. Expected values are worked out by hand from the scan
// language's rules (optional groups fail quietly and keep what they matched, a
// blank takes every blank and tab, «$C» moves the cursor only when its level
// holds); each row runs on the single-byte line and on the same line widened.

struct FragmentCase {
    // count is what the scan call returns and cursor is where the next scan would start. One
    // cursor value serves both forms of the line because each Latin-1 byte widens to exactly one
    // character. Int rows leave d at 0 and double rows leave i at 0, as those are not compared.
    const char* name;
    const char16_t* fragment;
    QByteArray line;   // Latin-1
    int count;
    qsizetype cursor;
    int i;             // int rows: value stored (kUnset: none)
    double d;          // double rows
};

// Lets a row tell "nothing was stored" from a stored 0 or -1, both of which are real results of a
// month choice.
constexpr int kUnset = 0x5a5a5a5a;

// The same scanner object reads both forms of the line, so the wide pass also shows that setting a
// line starts again from its beginning: a cursor left over from the byte pass would make the
// expected values fail.
void RunIntAndDouble(const FragmentCase& c, bool isInt)
{
    SCOPED_TRACE(c.name);
    CompiledScan scan(OneItem(QString::fromUtf16(c.fragment)), isInt ? ArgInt : ArgDouble);
    ASSERT_TRUE(scan.Ready());
    for (int wide = 0; wide < 2; ++wide) {
        SCOPED_TRACE(wide ? "wide" : "bytes");
        if (wide)
            scan.SetLine(QString::fromLatin1(c.line));
        else
            scan.SetLineLatin1(c.line);
        // Both destinations start with a value that a failed scan has to leave alone: kUnset here
        // and 0.25 below. Rows that expect no number name these same values.
        int i = kUnset;
        double d = 0.25;
        const int n = isInt ? scan.ScanInt(0, i) : scan.ScanDouble(0, d);
        EXPECT_EQ(n, c.count);
        EXPECT_EQ(scan.Cursor(), c.cursor);
        if (isInt)
            EXPECT_EQ(i, c.i);
        else
            EXPECT_DOUBLE_EQ(d, c.d);
    }
}

TEST(CompiledFragments, Integers)
{
    // The value of a choice is the position of the matching alternative, counted from 0. With «<>»
    // in front, Jan is 1 and Feb is 2, so "FEB 2019" gives 2 and leaves the cursor at 3, after the
    // name.
    const char16_t* month = u"[$E{<>|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec}$C]";
    // In the "ab7" row the optional group takes a and b, fails on c and keeps both, so %i starts
    // at 7 and the cursor ends at 3. A choice that is reached but matches nothing stores -1, while
    // one behind a failed literal is not reached and leaves kUnset. The literal "\xc9" "7" is
    // split in two because the 7 would otherwise be read as a further digit of the hexadecimal
    // escape.
    const FragmentCase cases[] = {
        {"blanks then a number", u"[[ ]%i$C]", "  42,x", 1, 4, 42, 0},
        {"not a number: cursor stays", u"[[ ]%i$C]", "abc", 0, 0, kUnset, 0},
        {"C-library integer takes a sign", u"[%i$C]", " -17x", 1, 4, -17, 0},
        {"two digits of three", u"[%2i$C]", "123", 1, 2, 12, 0},
        {"digits take no sign", u"[%2i$C]", "-5", 0, 0, kUnset, 0},
        {"failed group keeps what it matched", u"[[abc]%i$C]", "ab7", 1, 3, 7, 0},
        {"literal mismatch fails the field", u"[x%i$C]", "y7", 0, 0, kUnset, 0},
        {"literals ignore case", u"[ab%i$C]", "AB9", 1, 3, 9, 0},
        {"a blank takes blanks and tabs", u"[ x%i$C]", "\t x5", 1, 4, 5, 0},
        {"a blank needs one", u"[ x%i$C]", "x5", 0, 0, kUnset, 0},
        {"raw blanks after a blank are one", u"[   x%i$C]", " x5", 1, 3, 5, 0},
        {"Latin-1 letters fold too", u"[\u00e9%i$C]", "\xc9" "7", 1, 2, 7, 0},
        {"escaped percent sign", u"[\\%%i$C]", "%3", 1, 2, 3, 0},
        {"month in another case", month, "FEB 2019", 1, 3, 2, 0},
        {"month zero is its first alternative", month, "<>", 1, 2, 0, 0},
        {"no month: result -1, cursor stays", month, "Foo", 0, 0, -1, 0},
        {"a choice after a failed literal stores nothing", u"[x$E{a|b}$C]", "yb", 0, 0, kUnset, 0},
    };
    for (const FragmentCase& c : cases)
        RunIntAndDouble(c, true);
}

TEST(CompiledFragments, Numbers)
{
    // %f takes what the C library reads as a number, including exponents and hexadecimal, whereas
    // %F takes commas between groups of three digits and stops at an exponent. Quotes count in the
    // cursor: "1,234.5" is seven characters plus two quotes, hence 9. In the last row the optional
    // group does take the comma, but the field then fails before «$C», so the cursor stays at 0.
    const FragmentCase cases[] = {
        {"C-library number with an exponent", u"[%f$C]", "1.5e3x", 1, 5, 0, 1500},
        {"C-library number in quotes", u"[%f$C]", "\"2.5\",", 1, 5, 0, 2.5},
        {"C-library hexadecimal", u"[%f$C]", "0x1A,", 1, 4, 0, 26},
        {"negative fraction", u"[%f$C]", "-.5", 1, 3, 0, -0.5},
        {"grouped thousands", u"[%F$C]", "1,234,567.25", 1, 12, 0, 1234567.25},
        {"grouped in quotes", u"[%F$C]", "\"1,234.5\"", 1, 9, 0, 1234.5},
        {"grouped stops before an exponent", u"[%F$C]", "1.5e3", 1, 3, 0, 1.5},
        {"two digits after a comma are refused", u"[%F$C]", "12,34", 0, 0, 0, 0.25},
        {"nothing to read", u"[[,]%f$C]", ",x", 0, 0, 0, 0.25},
    };
    for (const FragmentCase& c : cases)
        RunIntAndDouble(c, false);
}

// width is the buffer size handed to ScanText for the * in the fragment. A text has to be shorter
// than it, as the Errors test shows.
struct TextCase {
    const char* name;
    const char16_t* fragment;
    QByteArray line;
    int width;
    const char16_t* text;
    qsizetype cursor;
};

TEST(CompiledFragments, Texts)
{
    // The quoted row has width 5 and five characters with its quotes, yet it passes, since only
    // the three between the quotes count. In the %T row the cursor is 19: fifteen characters of
    // name, three blanks that are cut from the text, and the comma. For "ab cd" the optional comma
    // is not there, so the cursor stays on the blank at 2.
    const TextCase cases[] = {
        {"code up to a comma, which is taken", u"[%*s[,]$C]", "BHP,240315", 128, u"BHP", 4},
        {"a quoted text keeps its blank", u"[%*s[,]$C]", "\"a b\"c", 5, u"a b", 5},
        {"text ends at a blank", u"[%*s[,]$C]", "ab cd", 128, u"ab", 2},
        {"T keeps inner blanks and cuts trailing ones", u"[%*T[,]$C]", "Big Company Ltd   ,9", 40,
         u"Big Company Ltd", 19},
        {"empty text is stored and counted", u"[%*s$C]", ",x", 8, u"", 0},
        {"Latin-1 text", u"[%*s$C]", "Soci\xe9t\xe9 x", 16, u"Soci\u00e9t\u00e9", 7},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        CompiledScan scan(OneItem(QString::fromUtf16(c.fragment)), ArgText);
        ASSERT_TRUE(scan.Ready());
        for (int wide = 0; wide < 2; ++wide) {
            if (wide)
                scan.SetLine(QString::fromLatin1(c.line));
            else
                scan.SetLineLatin1(c.line);
            // Starts with some text so that the empty-text row proves that an empty string was
            // really stored.
            QString text = QStringLiteral("unset");
            EXPECT_EQ(scan.ScanText(0, c.width, text), 1);
            EXPECT_EQ(text, QString::fromUtf16(c.text));
            EXPECT_EQ(scan.Cursor(), c.cursor);
        }
    }
}

// The errors a compiled fragment raises are the interpreter's, with its module;
// the cursor stays where the scan began.
TEST(CompiledFragments, Errors)
{
    struct ErrorCase {
        const char* name;
        const char16_t* fragment;
        ScanFieldArg (*arg)(int);
        QByteArray line;
        const char16_t* message;
    };
    // In the first row %f reads 1 and then finds a comma where the closing quote should be. In the
    // second, four characters do not fit width 4, because the limit is one less. In the third,
    // both a and ab begin the rest of the line, and a choice accepts one match at most.
    const ErrorCase cases[] = {
        {"quote not closed after a C-library number", u"[%f$C]", ArgDouble, "\"1,234\"",
         u"Miss-matched quotes for float data field"},
        {"text as long as its width", u"[%*s$C]", ArgText, "abcd", u"Attempted buffer overrun (<4 chars)"},
        {"two alternatives match", u"[$E{a|ab}$C]", ArgInt, "abc", u"Command sequence (abc) is not unique"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        CompiledScan scan(OneItem(QString::fromUtf16(c.fragment)), c.arg);
        ASSERT_TRUE(scan.Ready());
        scan.SetLineLatin1(c.line);
        int i = 0;
        double d = 0;
        QString t;
        try {
            // The function that set the item's destination also selects the scan call, so the two
            // cannot disagree. The width of 4 for texts is the one quoted in the expected message.
            if (c.arg == ArgInt)
                scan.ScanInt(0, i);
            else if (c.arg == ArgDouble)
                scan.ScanDouble(0, d);
            else
                scan.ScanText(0, 4, t);
            // Records the failure without leaving the test, unlike FAIL, so the cursor check below
            // and the remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const Qelpevent& e) {
            EXPECT_EQ(e.GetMessage(), QString::fromUtf16(c.message));
            EXPECT_EQ(e.GetModule(), QStringLiteral("CLParser::Scanf"));
        }
        EXPECT_EQ(scan.Cursor(), 0);
    }
}

// A scanner asked for a destination its item was not compiled for reads nothing.
TEST(CompiledFragments, WrongDestinationReadsNothing)
{
    CompiledScan scan(OneItem(QStringLiteral("[%i$C]")), ArgInt);
    scan.SetLineLatin1("12");
    double d = 0.25;
    EXPECT_EQ(scan.ScanDouble(0, d), 0);
    EXPECT_EQ(d, 0.25);
    EXPECT_EQ(scan.Cursor(), 0);
    int i = 0;
    // The style has just item 0, so index 1 is past its end and has to give 0 instead of a value.
    EXPECT_EQ(scan.ScanInt(1, i), 0);
}

// ---------------------------------------------------------------------------
// Whole styles: compiled and interpreted give the same records, preview rows and
// errors, line after line (the interpreter being the reference).

bool SameBits(double a, double b)
{
    // Comparing with == would call two identical NaNs different and would not tell 0.0 from -0.0.
    // One of the lines below holds both nan and -1e-400, so the bytes are compared instead.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(CompiledStyles, SameRecordsAsTheInterpreter)
{
    // Each line goes through each built-in style, whether or not it was written for it, so
    // refusals, short lines and scanner errors are compared as well as good records. No results
    // are listed here: the interpreter supplies them.
    const QByteArray lines[] = {
        "BHP,240315,45.10,45.90,44.80,45.50,1234500",
        " BHP, 240315, 45.10, 45.90, 44.80, 45.50, 1234500 ",
        "\"BHP LTD\",240315,1,2,3,4,5",
        "BHP,15-Mar-2024,45.10,45.90,44.80,45.50,1234500",
        "bhp, 15 MAR 2024, 1, 2, 3, 4, 5",
        "BHP,15-Foo-2024,1,2,3,4,5",
        "BHP 15/03/2024 4510 4590 4480 4550 12345",
        "BHP,20240315,45.10,45.90,44.80,45.50,1234500",
        "3/15/2024,\"1,234.50\"",
        ",,,,03-15-2024, 1,234.50",
        "BHP,240315,45.10",
        "BHP,240315,\"45.1,2,3",
        "BHP,241315,1,2,3,4,5",
        "Code,Date,Open,High,Low,Close,Volume",
        "BHP,240315,1e400,-1e-400,0x10,inf,nan",
        "\xc9LAN,240315,1,2,3,4,5",
        "A\tB,240315,1,2,3,4,5",
        "",
        ",",
        "\"",
    };
    for (const SParsingStyleDef& def : ParsingDefs_EoDStyles()) {
        SCOPED_TRACE(QString::fromUtf16(def.name).toStdString());
        const SParseStyle style = Compiled(def.parse);
        // Both parsers live through all the lines of a style. Whether a record has been kept
        // decides if Open may be synthesized later, so the two must agree on each line to stay in
        // step on the following ones.
        EoDLineParser compiled(style, SynthAll, 2026);
        EoDLineParser interpreted(style, SynthAll, 2026);
        interpreted.UseInterpreter(true);
        // Without this check a style that fell back would be compared with itself and pass.
        ASSERT_TRUE(compiled.Compiled());
        for (const QByteArray& line : lines) {
            SCOPED_TRACE(line.toStdString());
            // Without a preview row the compiled form takes its own walk.
            for (int run = 0; run < 4; ++run) {
                // Bit 0 of run selects the wide line and bit 1 drops the preview, so runs 0 to 3
                // cover the four combinations.
                const bool wide = run & 1;
                SCOPED_TRACE(run & 2 ? "without preview" : "with preview");
                SEoDRecord a, b;
                QStringList ca, cb;
                QStringList* const pa = run & 2 ? nullptr : &ca;
                QStringList* const pb = run & 2 ? nullptr : &cb;
                // An empty message stands for "no error". When both parsers raise, ka and kb stay
                // false and the messages are compared.
                QString ea, eb;
                bool ka = false, kb = false;
                try {
                    ka = wide ? compiled.ParseLine(QString::fromLatin1(line), a, pa) : compiled.ParseLineLatin1(line, a, pa);
                } catch (const Qelpevent& e) {
                    ea = e.GetMessage();
                }
                try {
                    kb = wide ? interpreted.ParseLine(QString::fromLatin1(line), b, pb)
                              : interpreted.ParseLineLatin1(line, b, pb);
                } catch (const Qelpevent& e) {
                    eb = e.GetMessage();
                }
                EXPECT_EQ(ea, eb);
                EXPECT_EQ(ka, kb);
                // The fields are compared even after a refusal or an error, so both forms must
                // also leave the same partly filled record behind.
                EXPECT_EQ(a.sCode, b.sCode);
                EXPECT_EQ(a.date, b.date);
                EXPECT_EQ(a.nYear, b.nYear);
                EXPECT_EQ(a.nMonth, b.nMonth);
                EXPECT_EQ(a.nDay, b.nDay);
                EXPECT_TRUE(SameBits(a.dOpen, b.dOpen));
                EXPECT_TRUE(SameBits(a.dHigh, b.dHigh));
                EXPECT_TRUE(SameBits(a.dLow, b.dLow));
                EXPECT_TRUE(SameBits(a.dClose, b.dClose));
                EXPECT_TRUE(SameBits(a.dVolume, b.dVolume));
                EXPECT_EQ(ca, cb);
            }
        }
    }
}

// A price file read through the compiled Metastock style: the records worked out
// by hand from the lines.
TEST(CompiledStyles, MetastockLinesByHand)
{
    // Picks the Metastock style by its place in the table, so reordering the built-in styles
    // changes what this test reads.
    EoDLineParser parser(Compiled(ParsingDefs_EoDStyles()[1].parse), 0, 2026);
    ASSERT_TRUE(parser.Compiled());
    struct Row {
        QByteArray line;
        bool kept;
        const char16_t* code;
        QDate date;
        double open, close, volume;
    };
    const double M = -DBL_MAX;
    // With 2026 as the current year, 27 is still next year and gives 2027, while 28 goes back to
    // 1928. The refused row shows that the code, read before the line failed, stays in the record
    // while the date is null.
    const Row rows[] = {
        {"CBA 991231 1.5 1.6 1.4 1.55 100", true, u"CBA", QDate(1999, 12, 31), 1.5, 1.55, 100},
        {"XYZ,270101,1,2,0.5,1.5,10", true, u"XYZ", QDate(2027, 1, 1), 1, 1.5, 10},
        {"OLD,280101,1,2,0.5,1.5,10", true, u"OLD", QDate(1928, 1, 1), 1, 1.5, 10},
        {"BHP,240315,45.10", true, u"BHP", QDate(2024, 3, 15), 45.10, M, M},
        {"BHP,24AB15,1,2,3,4,5", false, u"BHP", QDate(), M, M, M},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line.toStdString());
        SEoDRecord r;
        EXPECT_EQ(parser.ParseLineLatin1(row.line, r), row.kept);
        EXPECT_EQ(r.sCode, QString::fromUtf16(row.code));
        EXPECT_EQ(r.date, row.date);
        // A refused record is checked for its code and date alone; the prices in its row are not
        // compared.
        if (!row.kept)
            continue;
        EXPECT_DOUBLE_EQ(r.dOpen, row.open);
        EXPECT_DOUBLE_EQ(r.dClose, row.close);
        EXPECT_DOUBLE_EQ(r.dVolume, row.volume);
    }
}

} // namespace CompiledScanTest
