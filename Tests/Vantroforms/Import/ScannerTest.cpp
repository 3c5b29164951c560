// The scan language: directives, fields, choices, failures.
#include "CLParser.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <random>
#include <functional>

namespace ScannerTest {

// What one Scanf call did.
struct Outcome {
    bool raised = false;
    QString message;
    QString module;
    // Stays -1 when Scanf raises, since the assignment never completes; this tells a raised scan
    // from one that returned 0.
    int count = -1;
    qsizetype cursor = -1;
};

// Runs one Scanf and turns a Qelpevent into plain data, so a test can check a failure and carry
// on. The cursor is read after the catch and is therefore recorded for raised scans as well.
// Exceptions of other types pass through to the test framework.
Outcome ScanOnce(CLParser& p, QStringView format, std::initializer_list<ScanArg> args = {})
{
    Outcome o;
    try {
        o.count = p.Scanf(format, args);
    } catch (const Qelpevent& e) {
        o.raised = true;
        o.message = e.GetMessage();
        o.module = e.GetModule();
    }
    o.cursor = p.Cursor();
    return o;
}

// A scan over a fresh parser that must raise message.
struct ScanFailure {
    const char16_t* format;
    const char16_t* line;
    const char* message;
};

// The whole message must match, not just a part of it, and the module must be CLParser::Scanf. The
// caller supplies destinations that fit the format, because a wrong type raises a message of its
// own. What ends up in them is not checked here.
void ExpectScanFailure(const ScanFailure& c, std::initializer_list<ScanArg> args)
{
    SCOPED_TRACE(QString::fromUtf16(c.format).toStdString());
    CLParser p(c.line);
    const Outcome o = ScanOnce(p, c.format, args);
    EXPECT_TRUE(o.raised);
    EXPECT_EQ(o.message, QString::fromLatin1(c.message));
    EXPECT_EQ(o.module, QStringLiteral("CLParser::Scanf"));
}

// ---------------------------------------------------------------------------
// Integer fields, cursor and commit marks.

TEST(ScanFields, IntegerWithOptionalBlanksAndCommit)
{
    // The one blank in the format takes both blanks of the line, %i reads "42" from offset 2, and
    // $C commits offset 4.
    CLParser p(u"  42,x");
    int v = 0;
    const Outcome o = ScanOnce(p, u"[ ]%i$C", {&v});
    EXPECT_FALSE(o.raised);
    EXPECT_EQ(o.count, 1);
    EXPECT_EQ(v, 42);
    EXPECT_EQ(o.cursor, 4);   // at the comma
}

// No digit is found, so the rest of the group, its $C included, has no effect. The start value -7
// shows that the destination is not written either.
TEST(ScanFields, OptionalGroupThatFailsLeavesCursor)
{
    CLParser p(u"abc");
    int v = -7;
    const Outcome o = ScanOnce(p, u"[[ ]%i$C]", {&v});
    EXPECT_FALSE(o.raised);
    EXPECT_EQ(o.count, 0);
    EXPECT_EQ(v, -7);
    EXPECT_EQ(o.cursor, 0);
}

// Only a commit mark moves the cursor for later scans. The first scan reads 12 without one, so the
// second reads 12 again and commits offset 2. The third starts at the blank before "34", which %i
// skips as leading white space.
TEST(ScanFields, WithoutCommitTheNextScanReadsAgain)
{
    CLParser p(u"12 34");
    int a = 0, b = 0;
    EXPECT_EQ(p.Scanf(u"%i", {&a}), 1);
    EXPECT_EQ(p.Cursor(), 0);
    EXPECT_EQ(p.Scanf(u"%i$C", {&b}), 1);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 12);
    EXPECT_EQ(p.Cursor(), 2);
    EXPECT_EQ(p.Scanf(u"%i$S", {&b}), 1);   // $S is $C
    EXPECT_EQ(b, 34);
    EXPECT_TRUE(p.AtEnd());
}

struct IntCase {
    const char16_t* format;
    const char16_t* line;
    int count;
    int value;
    qsizetype cursor;
};

// With %2i on "123" two digits are taken and the 3 stays for the next field. A number too large
// for int is clamped, but all its characters are consumed: eleven nines move the cursor by 11. %a
// gives the code of a letter, the value of a number, and INT_MAX for an asterisk.
TEST(ScanFields, IntegerTable)
{
    const IntCase cases[] = {
        {u"%2i$C", u"123", 1, 12, 2},          // a width counts digits
        {u"%4i$C", u"20240315", 1, 2024, 4},
        {u"%i$C", u"-17x", 1, -17, 3},         // no width: a sign is accepted
        {u"%i$C", u" \t+8", 1, 8, 4},          // and leading white space
        {u"%0i$C", u"-3", 1, -3, 2},           // width 0 is no width
        {u"%i$C", u"99999999999", 1, INT_MAX, 11},   // saturates
        {u"%i$C", u"-99999999999", 1, INT_MIN, 12},
        {u"%a$C", u"*", 1, INT_MAX, 1},
        {u"%a$C", u"A", 1, 65, 1},
        {u"%a$C", u"z9", 1, 122, 1},
        {u"%a$C", u"123b", 1, 123, 3},         // a digit reads a number
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.format).toStdString() + " on " + QString::fromUtf16(c.line).toStdString());
        CLParser p(c.line);
        int v = 0;
        const Outcome o = ScanOnce(p, c.format, {&v});
        EXPECT_FALSE(o.raised) << o.message.toStdString();
        EXPECT_EQ(o.count, c.count);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(o.cursor, c.cursor);
    }
}

// The prefix picks the base: 0x1F is 31, 017 is 8 + 7 = 15, and 42 without a prefix is decimal. A
// minus sign wraps, so -1 becomes 4294967295, and the eleven nines saturate at that same value.
TEST(ScanFields, HexAndOctalUnsigned)
{
    struct Case {
        const char16_t* line;
        unsigned value;
        qsizetype cursor;
    } cases[] = {
        {u"0x1F,", 31u, 4}, {u"017", 15u, 3}, {u"42", 42u, 2}, {u"-1", 4294967295u, 2},
        {u"0xg", 0u, 1},   // "0" read, the x stays
        {u"99999999999", 4294967295u, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.line).toStdString());
        CLParser p(c.line);
        // Starts at 7 so that the 0 read from "0xg" can be told from a destination left alone.
        unsigned v = 7;
        const Outcome o = ScanOnce(p, u"%x$C", {&v});
        EXPECT_FALSE(o.raised);
        EXPECT_EQ(o.count, 1);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(o.cursor, c.cursor);
    }
}

TEST(ScanFields, CharacterField)
{
    CLParser p(u"ab");
    // The third character starts as a question mark, so the test can see that the NUL at the end
    // is really stored. That read also counts as a field.
    QChar a, b, end(u'?');
    EXPECT_EQ(p.Scanf(u"%c%c$C", {&a, &b}), 2);
    EXPECT_EQ(a, QChar(u'a'));
    EXPECT_EQ(b, QChar(u'b'));
    EXPECT_EQ(p.Scanf(u"%c$C", {&end}), 1);   // at the end: the closing NUL, no move
    EXPECT_EQ(end, QChar(0));
    EXPECT_EQ(p.Cursor(), 2);
}

// ---------------------------------------------------------------------------
// Floating-point fields.

struct FloatCase {
    const char16_t* format;
    const char16_t* line;
    double value;
    qsizetype cursor;
};

// %f follows the number syntax of C, while %F also takes commas between groups of three digits.
// Quotes around a number count in the cursor: "12.5" with its quotes moves it by 6. A few inputs
// without digits still succeed under %F with the value 0, such as blanks alone or a lone sign, and
// what was read is consumed.
TEST(ScanFloat, ReadsAsExpected)
{
    const FloatCase cases[] = {
        {u"%f$C", u"45.10,", 45.10, 5},
        {u"%f$C", u"  -0.25", -0.25, 7},
        {u"%f$C", u"1.5e3x", 1500.0, 5},       // the C reader takes exponents
        {u"%f$C", u"\"12.5\"", 12.5, 6},       // quotes around a number
        {u"%f$C", u".5", 0.5, 2},
        {u"%F$C", u"1,234,567.25", 1234567.25, 12},
        {u"%F$C", u"\"1,234.5\"", 1234.5, 9},
        {u"%F$C", u"-0.5", -0.5, 4},
        {u"%F$C", u"1.5e3", 1.5, 3},           // the grouped reader stops at «e3»
        {u"%F$C", u"  +12", 12.0, 5},
        {u"%F$C", u"   ", 0.0, 3},             // blanks only: 0, consumed
        {u"%F$C", u"  ;", 0.0, 2},
        {u"%F$C", u"-x", 0.0, 1},              // a sign without digits: 0
        {u"%F$C", u"  \"2,000\"", 2000.0, 9},  // quote after blanks: the reader's own
        {u"%F$C", u"1,000,000", 1000000.0, 9},
        {u"%F$C", u"0.1", 0.1, 3},
        {u"%F$C", u"123.456789", 123.456789, 10},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.format).toStdString() + " on " + QString::fromUtf16(c.line).toStdString());
        CLParser p(c.line);
        // Starts at -1, so the rows that expect 0 prove that a value was stored.
        double v = -1;
        const Outcome o = ScanOnce(p, c.format, {&v});
        EXPECT_FALSE(o.raised) << o.message.toStdString();
        EXPECT_EQ(o.count, 1);
        EXPECT_DOUBLE_EQ(v, c.value);
        EXPECT_EQ(o.cursor, c.cursor);
    }
}

TEST(ScanFloat, AgreesWithTheCLibrary)
{
    // Decimal texts of many shapes: «f» and, without separators, «F» must give
    // exactly the double the C library's reader gives.
    std::mt19937 rng(20240315);
    // A shape uses at most four of the arguments passed to snprintf, which ignores the rest. The
    // loop picks one by i % 8, so that 8 has to follow the number of entries. The longest text is
    // 33 characters, well inside the buffer.
    const char* const shapes[] = {"%u", "%u.%u", "-%u.%02u", "0.%06u", "%u.%u%u%u", ".%u", "+%u.", "%u%u%u.%u"};
    // The reference value is read in an explicit C locale, so the process locale cannot shift its
    // decimal point.
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    for (int i = 0; i < 20000; ++i) {
        char text[96];
        std::snprintf(text, sizeof text, shapes[i % 8], unsigned(rng()), unsigned(rng() % 100), unsigned(rng()),
                      unsigned(rng()));
        const double want = strtod_l(text, nullptr, c);
        double got = 0;
        CLParser p(QString::fromLatin1(text));
        ASSERT_EQ(p.Scanf(u"%f$C", {&got}), 1) << text;
        // Compared bit for bit in effect, with no tolerance: %f must round exactly as strtod_l
        // does.
        ASSERT_EQ(got, want) << text;
        ASSERT_TRUE(p.AtEnd()) << text;
        // Texts that start with a plus or a point, or end with a point, are compared through %f
        // only.
        if (text[0] != '+' && text[0] != '.' && text[std::strlen(text) - 1] != '.') {
            CLParser g(QString::fromLatin1(text));
            double grouped = 0;
            ASSERT_EQ(g.Scanf(u"%F", {&grouped}), 1) << text;
            // Sixteen characters with a point hold at most 15 digits, and any integer of 15 digits
            // fits a double exactly, so equality is demanded there. Longer texts are allowed a
            // relative error of 1e-15.
            if (std::strlen(text) <= 16)
                ASSERT_EQ(grouped, want) << text;
            else
                ASSERT_NEAR(grouped, want, std::fabs(want) * 1e-15) << text;
        }
    }
    freelocale(c);
}

// A comma must be followed by exactly three digits, so "1,23" and "12,3456" are refused whole
// rather than read as 1 or 12. Blanks before a comma are refused too, although blanks before a
// semicolon read as 0 in the table above.
TEST(ScanFloat, GroupedRejections)
{
    // Rejected fields read nothing: at the root that is an error, in an optional
    // group the group fails and the cursor stays.
    for (const char16_t* line : {u"12,34", u"12,3456", u"1,23", u"  ,", u" \"1.5.\"", u" \"1.5,\"", u" \"12", u"abc", u""}) {
        SCOPED_TRACE(QString::fromUtf16(line).toStdString());
        CLParser root(line);
        // Shared by both scans; the final check shows that neither of them wrote to it.
        double v = -1;
        const Outcome o = ScanOnce(root, u"%F", {&v});
        EXPECT_TRUE(o.raised);
        EXPECT_EQ(o.message, QStringLiteral("Missing float data field"));
        CLParser opt(line);
        const Outcome g = ScanOnce(opt, u"[%F$C]", {&v});
        EXPECT_FALSE(g.raised);
        EXPECT_EQ(g.count, 0);
        EXPECT_EQ(g.cursor, 0);
        EXPECT_EQ(v, -1);
    }
}

TEST(ScanFloat, UnmatchedQuoteIsAnError)
{
    // %f does not take commas, so the number ends after the 1, where a comma stands instead of the
    // closing quote.
    CLParser p(u"\"1,234\"");
    double v = 0;
    const Outcome o = ScanOnce(p, u"[%f]", {&v});   // raised even inside a group
    EXPECT_TRUE(o.raised);
    EXPECT_EQ(o.message, QStringLiteral("Miss-matched quotes for float data field"));
}

TEST(ScanFloat, LocaleDoesNotChangeThePoint)
{
    // Whatever locale the process runs in, «.» is the decimal point.
    CLParser p(u"3.75");
    double v = 0;
    EXPECT_EQ(p.Scanf(u"%f", {&v}), 1);
    EXPECT_DOUBLE_EQ(v, 3.75);
}

// ---------------------------------------------------------------------------
// Text fields.

TEST(ScanText, WidthAndQuotes)
{
    struct Case {
        const char16_t* format;
        // Zero marks a row whose width is written in the format; any other value is passed as the
        // argument for the asterisk, ahead of the text destination.
        int width;
        const char16_t* line;
        const char16_t* text;
        qsizetype cursor;
    } cases[] = {
        {u"%*s$C", 5, u"abcd", u"abcd", 4},
        {u"%*s$C", 5, u"\"a b\"c", u"a b", 5},
        {u"%*s$C", 128, u"BHP,1", u"BHP", 3},
        {u"%*s$C", 128, u"BHP 1", u"BHP", 3},
        {u"%*s$C", 128, u"BHP\t1", u"BHP", 3},
        {u"%*s$C", 128, u"ab\"c d\"e", u"abc d", 7},   // a quote inside opens quoting
        {u"%*T$C", 40, u"Big Company Ltd   ,9", u"Big Company Ltd", 18},
        {u"%*T$C", 40, u"\"A, B\"  ,", u"A, B", 6},
        {u"%5s$C", 0, u"abcd", u"abcd", 4},
        {u"%40T$C", 0, u"x y\tz", u"x y", 3},
    };
    // %s stops at a blank, tab or comma, while %T keeps inner blanks and drops trailing ones. In
    // "Big Company Ltd   ,9" the text has 15 characters, yet the cursor goes to 18 because the
    // three dropped blanks are consumed. Blanks after a closing quote are not: the quoted row
    // stops at 6.
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.format).toStdString() + " on " + QString::fromUtf16(c.line).toStdString());
        CLParser p(c.line);
        // Starts with text, so a row fails if the field is appended to the old value or not
        // stored.
        QString t = QStringLiteral("old");
        const Outcome o = c.width ? ScanOnce(p, c.format, {c.width, &t}) : ScanOnce(p, c.format, {&t});
        EXPECT_FALSE(o.raised) << o.message.toStdString();
        EXPECT_EQ(o.count, 1);
        EXPECT_EQ(t, QString::fromUtf16(c.text));
        EXPECT_EQ(o.cursor, c.cursor);
    }
}

// A width of n admits at most n - 1 characters: %4s refuses "abcd", which %5s accepts in the table
// above. The text is refused and not cut short. At the root, a field that finds no text is an
// error as well.
TEST(ScanText, OverrunAndMissing)
{
    const ScanFailure cases[] = {
        {u"%4s", u"abcd", "Attempted buffer overrun (<4 chars)"},
        {u"%s", u"a", "Attempted buffer overrun (<0 chars)"},   // no width admits nothing
        {u"%1s", u"a", "Attempted buffer overrun (<1 chars)"},
        {u"%5s", u",abc", "Missing string in command line"},
        {u"$E{%5s|x}", u"", "Missing string in command line"},   // an alternative does not excuse it
    };
    QString t;
    int r = 0;
    for (const ScanFailure& c : cases) {
        // A choice takes an int for its index before the fields inside it take theirs, so this row
        // needs two destinations.
        if (QStringView(c.format).startsWith(u"$E"))
            ExpectScanFailure(c, {&r, &t});
        else
            ExpectScanFailure(c, {&t});
    }
}

// Inside a group an empty text is no failure, unlike at the root. The field stores "", counts as
// 1, and the scan goes on to take the comma and commit offset 1.
TEST(ScanText, OptionalEmptyTextIsStoredAndCounted)
{
    CLParser p(u",next");
    QString t = QStringLiteral("old");
    EXPECT_EQ(p.Scanf(u"[%*s[,]$C]", {128, &t}), 1);
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(p.Cursor(), 1);
}

TEST(ScanText, LongTextStaysWithinItsWidth)
{
    const QString line(5000, QChar(u'x'));
    CLParser p(line);
    QString t;
    const Outcome o = ScanOnce(p, u"%*s", {128, &t});
    EXPECT_TRUE(o.raised);
    // The overrun raises, and whatever part of the text was stored by then must still respect the
    // limit of 128 - 1 characters.
    EXPECT_LE(t.size(), 127);
}

// ---------------------------------------------------------------------------
// Literals, blanks, escapes.

TEST(ScanLiterals, BlankRule)
{
    // A run of blanks in the format stands for one or more blanks or tabs in the line. Where the
    // blank may be absent, the format has to say so with a group, as the first two rows show on
    // the same line "7".
    struct Case {
        const char16_t* format;
        const char16_t* line;
        bool raised;
        int value;
    } cases[] = {
        {u" %i", u"7", true, 0},           // a bare blank needs a blank
        {u"[ ]%i", u"7", false, 7},
        {u"a b%i", u"a \t  b9", false, 9},  // blanks and tabs of the line
        {u"a   b%i", u"a b3", false, 3},    // several blanks of the format as one
        {u"a\\ b%i", u"a\tb4", false, 4},   // an escaped blank is still a blank
        {u"x%i", u"X5", false, 5},          // case is ignored
        {u"\\[%i\\]", u"[6]", false, 6},
        {u"\\%%i", u"%8", false, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.format).toStdString() + " on " + QString::fromUtf16(c.line).toStdString());
        CLParser p(c.line);
        int v = 0;
        const Outcome o = ScanOnce(p, c.format, {&v});
        EXPECT_EQ(o.raised, c.raised) << o.message.toStdString();
        // Rows that raise have no value to compare, so the 0 in their value column is only a
        // filler.
        if (!c.raised) {
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST(ScanLiterals, MismatchAtRootNamesTheText)
{
    CLParser p(u"7");
    // No destination is passed, yet the mismatch is what gets reported: the blank fails at the
    // root before the scan reaches %i.
    const Outcome o = ScanOnce(p, u" %i");
    ASSERT_TRUE(o.raised);
    EXPECT_EQ(o.message, QStringLiteral("Invalid command sequence (7)"));

    CLParser q(u"abcdefghijklmnopqrstuvwxyz");
    // The mismatch is at "c", but the message quotes the line from offset 0, where the scan began,
    // and cuts it after twelve characters.
    const Outcome r = ScanOnce(q, u"abX");
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.message, QStringLiteral("Invalid command sequence (abcdefghijkl)"));   // at most 12
}

// The group fails at "c" but does not give back "ab", so the $C after it commits offset 2. A
// format that relies on a failed group leaving the position alone would go wrong here.
TEST(ScanLiterals, FailedGroupKeepsWhatItMatched)
{
    CLParser p(u"abx");
    const Outcome o = ScanOnce(p, u"[abc]$C");
    EXPECT_FALSE(o.raised);
    EXPECT_EQ(o.count, 0);
    EXPECT_EQ(o.cursor, 2);
}

// The first field is stored and committed at offset 1 before the comma fails to match the
// semicolon. From there to the end of the group nothing is stored or committed, and the earlier
// work is not undone.
TEST(ScanLiterals, FieldsAfterAMismatchAreNotStored)
{
    CLParser p(u"5;6");
    int a = 0, b = -1;
    const Outcome o = ScanOnce(p, u"[%i$C,%i$C]", {&a, &b});
    EXPECT_EQ(o.count, 1);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(o.cursor, 1);
}

// A backslash with nothing after it to escape is ignored at the end of a format.
TEST(ScanLiterals, LoneBackslashEndsNothing)
{
    CLParser p(u"a");
    const Outcome o = ScanOnce(p, u"a$C\\");
    EXPECT_FALSE(o.raised);
    EXPECT_EQ(o.cursor, 1);
}

TEST(ScanControl, EndOfLineTest)
{
    CLParser p(u"5");
    int a = 0, b = -1;
    // The line is used up after "5", so $N ends the scan with success and the missing comma is
    // never tested. In the second scan text remains, $N does nothing, and the second field is
    // read.
    Outcome o = ScanOnce(p, u"%i$C$N,%i$C", {&a, &b});
    EXPECT_FALSE(o.raised);
    EXPECT_EQ(o.count, 1);
    EXPECT_EQ(b, -1);

    CLParser q(u"5,6");
    o = ScanOnce(q, u"%i$C$N,%i$C", {&a, &b});
    EXPECT_EQ(o.count, 2);
    EXPECT_EQ(b, 6);

    // $N closes open levels too.
    CLParser r(u"");
    // Without $N these two open groups would raise the error for a level that did not return to
    // zero.
    o = ScanOnce(r, u"[[$N");
    EXPECT_FALSE(o.raised);
    EXPECT_EQ(o.count, 0);
}

// ---------------------------------------------------------------------------
// Enumerations.

const char16_t* const kMonths = u"[$E{<>|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec}$C]";

// The stored index counts the alternatives from 0. The placeholder «<>» takes the 0, which makes
// Jan 1 and Dec 12. Text after the name stays unread.
TEST(ScanEnum, MonthNamesInAnyCase)
{
    struct Case {
        const char16_t* line;
        int index;
    } cases[] = {{u"FEB 2019", 2}, {u"feb", 2}, {u"Dec", 12}, {u"jAN", 1}, {u"<>", 0}, {u"sEp-", 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.line).toStdString());
        CLParser p(c.line);
        // Starts at a number that no alternative has, so an index that was not stored shows up.
        int m = 99;
        const Outcome o = ScanOnce(p, kMonths, {&m});
        EXPECT_FALSE(o.raised);
        EXPECT_EQ(o.count, 1);
        EXPECT_EQ(m, c.index);
        // Month names are three characters long and «<>» is two.
        EXPECT_EQ(o.cursor, 3 - (c.index == 0 ? 1 : 0));
    }
}

// A choice that finds nothing in a group raises no error and counts nothing, yet it overwrites its
// destination with -1. A caller cannot keep a default value there.
TEST(ScanEnum, NoMatchInAGroup)
{
    CLParser p(u"c");
    int r = 5;
    const Outcome o = ScanOnce(p, u"[$E{a|b}]", {&r});
    EXPECT_FALSE(o.raised);
    EXPECT_EQ(o.count, 0);
    EXPECT_EQ(r, -1);
}

// All alternatives are tried from the same position, and two that match are an error: "abc" fits
// both «ab» and «abc», and neither the first nor the longer one wins. For a choice later in the
// format the message quotes the line from where the choice began, so "xyz" is reported as "yz".
TEST(ScanEnum, Failures)
{
    const ScanFailure cases[] = {
        {u"$E{ab|abc}", u"abc", "Command sequence (abc) is not unique"},
        {u"$E{a|b}", u"c", "Cannot enumerate sequence (c)"},
        {u"x$E{a|b}", u"xyz", "Cannot enumerate sequence (yz)"},
        {u"$E(a)", u"a", "Enumerated format must start with '$E{'"},
        {u"$E", u"a", "Enumerated format must start with '$E{'"},
        {u"a|b", u"a", "| and } only valid in $E and $F field types"},
        {u"}", u"", "| and } only valid in $E and $F field types"},
    };
    int r = 0;
    for (const ScanFailure& c : cases)
        ExpectScanFailure(c, {&r});
}

TEST(ScanEnum, CaretEndsTheScanQuietly)
{
    CLParser p(u"c5");
    int r = 0, n = -1;
    // Neither «a» nor «b» matches "c", so the scan reaches the caret with no match and stops
    // there: no error, no count, and %i is not tried.
    const Outcome o = ScanOnce(p, u"$E{a|b|^}%i$C", {&r, &n});
    EXPECT_FALSE(o.raised);
    EXPECT_EQ(o.count, 0);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(o.cursor, 0);

    // After a match the caret only fails its own alternative.
    CLParser q(u"a5");
    const Outcome m = ScanOnce(q, u"$E{a|^}%i$C", {&r, &n});
    EXPECT_FALSE(m.raised);
    EXPECT_EQ(m.count, 2);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(n, 5);
}

// Destinations are taken in format order for failed alternatives too. «n=%i» does not match but
// still uses up a, so the 12 read by «v=%i» goes to b. A caller has to pass one destination for
// each field of every alternative.
TEST(ScanEnum, FieldsInsideAlternatives)
{
    CLParser p(u"v=12;");
    int r = 0, a = -1, b = -1;
    const Outcome o = ScanOnce(p, u"$E{n=%i|v=%i}[;]$C", {&r, &a, &b});
    EXPECT_FALSE(o.raised);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(b, 12);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(o.count, 2);   // the field and the match
    EXPECT_EQ(o.cursor, 5);
}

// The caret has its special meaning only inside an enumeration; here it has to stand in the line.
TEST(ScanEnum, CaretIsALiteralElsewhere)
{
    CLParser p(u"^7");
    int v = 0;
    EXPECT_EQ(p.Scanf(u"^%i", {&v}), 1);
    EXPECT_EQ(v, 7);
}

// ---------------------------------------------------------------------------
// Jumps.

TEST(ScanJump, FindsTheFirstPosition)
{
    CLParser p(u"12;34");
    int r = 9, n = 0;
    // The search moves ahead until an alternative matches and goes on behind it: the semicolon is
    // at offset 2, so %i starts at 3. The jump counts as one, like a field.
    const Outcome o = ScanOnce(p, u"$J{;}%i$C", {&r, &n});
    EXPECT_FALSE(o.raised);
    EXPECT_EQ(o.count, 2);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(n, 34);
    EXPECT_EQ(o.cursor, 5);
}

TEST(ScanJump, AlternativesAndTheirIndex)
{
    CLParser p(u"ab:cd;ef");
    int r = 9;
    QString rest;
    // The earliest position in the line decides, not the order of the alternatives: the colon is
    // at offset 2 and the semicolon at 5. The 16 is the width for the asterisk, which is why it
    // stands between the two destinations.
    const Outcome o = ScanOnce(p, u"$J{;|:}%*s$C", {&r, 16, &rest});
    EXPECT_FALSE(o.raised);
    EXPECT_EQ(r, 1);   // the colon comes first
    EXPECT_EQ(rest, QStringLiteral("cd;ef"));
}

TEST(ScanJump, FieldsInsideASearchAreTakenOncePerPosition)
{
    // The search tries «x%i» at every position; each try takes the same destination.
    CLParser p(u"aax42");
    int r = 0, n = -1;
    // The tries at offsets 0 and 1 fail on «x», and the one at 2 reads 42. The failed tries add
    // nothing to the count, which is one for the field and one for the jump.
    const Outcome o = ScanOnce(p, u"$J{x%i}$C", {&r, &n});
    EXPECT_FALSE(o.raised) << o.message.toStdString();
    EXPECT_EQ(r, 0);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(o.count, 2);
    EXPECT_EQ(o.cursor, 5);
}

// The search for the semicolon runs to the end of the line before it gives up, so there is no text
// left to quote and the parentheses stay empty. Two alternatives that match at the same position
// are refused, as in an enumeration.
TEST(ScanJump, Failures)
{
    const ScanFailure cases[] = {
        {u"$J{;}", u"1234", "Cannot jump to sequence ()"},
        {u"$J{a|a}", u"xa", "Jump sequence (a) is not unique"},
        {u"$J;", u"", "Jump sequence must start with '$J{'"},
        {u"$Q", u"", "Unknown format logic control field ($Q)"},
    };
    int r = 0;
    for (const ScanFailure& c : cases)
        ExpectScanFailure(c, {&r});
}

// The failed search leaves the position at the end of the line, not where it began, so the $C
// after the group commits offset 2. The destination receives -1.
TEST(ScanJump, OptionalSearchStopsAtTheEnd)
{
    CLParser p(u"12");
    int r = 0;
    const Outcome o = ScanOnce(p, u"[$J{;}]$C", {&r});
    EXPECT_FALSE(o.raised);
    EXPECT_EQ(o.count, 0);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(o.cursor, 2);
}

TEST(ScanJump, CaretIsALiteralInAJump)
{
    CLParser p(u"ab^c");
    int r = 0;
    QChar c;
    // The jump lands behind the caret at offset 2, so %c reads the "c" after it.
    EXPECT_EQ(p.Scanf(u"$J{^}%c$C", {&r, &c}), 2);
    EXPECT_EQ(c, QChar(u'c'));
}

TEST(ScanChoices, ChoicesInsideAFailedAlternativeStaySilent)
{
    // An enumeration or a jump opened where the scan has already failed neither
    // searches nor raises; the alternative after it still gets its turn.
    struct Case {
        const char16_t* format;
        const char16_t* line;
    } cases[] = {
        {u"$E{x$E{a|b}|y}$C", u"y"},
        {u"$E{x$J{;}|y}$C", u"y"},
        {u"$E{x^|y}$C", u"y"},   // a caret on a failed alternative is skipped too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.format).toStdString());
        CLParser p(c.line);
        // Both start at 7, a value a choice would replace: a match stores its index and a failed
        // choice stores -1.
        int outer = 7, inner = 7;
        // More than two dollar signs means that the format has a second choice inside the first,
        // which needs a destination of its own.
        const Outcome o = QStringView(c.format).count(u'$') > 2 ? ScanOnce(p, c.format, {&outer, &inner})
                                                                 : ScanOnce(p, c.format, {&outer});
        EXPECT_FALSE(o.raised) << o.message.toStdString();
        EXPECT_EQ(o.count, 1);
        EXPECT_EQ(outer, 1);
        // Not even the -1 of a failed choice is written, because the inner choice was never run.
        EXPECT_EQ(inner, 7);
        EXPECT_EQ(o.cursor, 1);
    }
}

TEST(ScanChoices, OnlyAnAlternativeClosesItsChoice)
{
    // A group left open inside an alternative must not be taken for the
    // alternative: once that made a search restart itself at every position.
    struct Case {
        const char16_t* format;
        const char* message;
    } cases[] = {
        {u"$J{[x}", "| and } only valid in $E and $F field types"},
        {u"$E{[a|b}", "| and } only valid in $E and $F field types"},
        {u"[$E{a]|b}]", "Decode format ] mismatch"},
        {u"[[\\0]$J{[\\0\\$J{}%f^}%f^]", "| and } only valid in $E and $F field types"},
    };
    int r1 = 0, r2 = 0;
    double d = 0;
    for (const auto& c : cases)
        ExpectScanFailure({c.format, u"BHP,32-1>", c.message}, {&r1, &r2, &d, &d});
}

TEST(ScanChoices, RunawayNestedSearchesAreGivenUp)
{
    const QString line(500, QChar(u'a'));
    int r1 = 0, r2 = 0, r3 = 0;
    // Two nested searches over 500 characters finish (and find nothing).
    CLParser two(line);
    // The outer search starts the inner one at each position, and each inner search runs to the
    // end of the line: about 500 + 499 + ... + 1, or some 125,000 tries, which must stay within
    // the limit.
    Outcome o = ScanOnce(two, u"[$J{$J{x}y}]$C", {&r1, &r2});
    EXPECT_FALSE(o.raised) << o.message.toStdString();
    EXPECT_EQ(o.count, 0);
    // Three would take billions of steps: the scan is given up with an error.
    CLParser three(line);
    o = ScanOnce(three, u"[$J{$J{$J{x}y}y}]$C", {&r1, &r2, &r3});
    // Giving up raises even though the searches stand in an optional group, so it cannot be
    // mistaken for a search that found nothing.
    EXPECT_TRUE(o.raised);
    EXPECT_EQ(o.message, QStringLiteral("Scan format too complex for the line (aaaaaaaaaaaa)"));
}

TEST(ScanChoices, FailedGroupKeepsItsInputPastAChoice)
{
    // «[a?$E{x|y}]» fails at «?»; the enumeration after it must not move the group
    // back to its commit point, so «a» stays consumed.
    CLParser p(u"ab");
    int r = 0;
    QChar c;
    // «a» is consumed and «?» fails against "b" at offset 1. The position stays there, so %c reads
    // "b" and $C commits 2.
    const Outcome o = ScanOnce(p, u"[a?$E{x|y}]%c$C", {&r, &c});
    EXPECT_FALSE(o.raised);
    EXPECT_EQ(c, QChar(u'b'));
    EXPECT_EQ(o.cursor, 2);
}

// ---------------------------------------------------------------------------
// Structure errors and destinations.

TEST(ScanStructure, Errors)
{
    // Errors in the format itself raise inside groups as well: «[x%q]» fails at «x» on this line,
    // and the unknown field is still reported. With a width the sign is not accepted, so %2i finds
    // no integer in "-5". An unclosed group is noticed only when the format ends.
    const ScanFailure cases[] = {
        {u"[%i", u"5", "Command level(1) did not return to zero"},
        {u"[[x]", u"x", "Command level(1) did not return to zero"},
        {u"%i]", u"5", "Decode format ] mismatch"},
        {u"%q", u"5", "Valid data control fields %(i,x,f,s,a or c) not [q]\nADVICE\t: Bug(SNHappen)"},
        {u"[x%q]", u"5", "Valid data control fields %(i,x,f,s,a or c) not [q]\nADVICE\t: Bug(SNHappen)"},
        {u"%i", u"x", "Missing integer data field"},
        {u"%2i", u"-5", "Missing integer data field"},
        {u"%x", u"", "Missing integer data field"},
        {u"%f", u"", "Missing float data field"},
        {u"%a", u"#", "Invalid integer-ascii field (#)"},
        {u"[%a]", u"#", "Invalid integer-ascii field (#)"},   // no missing rule for «a»
    };
    int i = 0;
    unsigned u = 0;
    double d = 0;
    // The destination must fit the field, or the scan would raise a type error in place of the
    // message under test. Rows that reach no valid field take the int.
    for (const ScanFailure& c : cases) {
        const QStringView f(c.format);
        if (f.contains(u"%x"))
            ExpectScanFailure(c, {&u});
        else if (f.contains(u"%f"))
            ExpectScanFailure(c, {&d});
        else
            ExpectScanFailure(c, {&i});
    }
}

// An error does not roll back what was stored before it: the 5 is already in v when the stray
// bracket raises. After a failed scan a caller cannot assume that its variables are unchanged.
TEST(ScanStructure, FieldsStoredBeforeAnErrorKeepTheirValues)
{
    CLParser p(u"5");
    int v = 0;
    const Outcome o = ScanOnce(p, u"%i]", {&v});
    EXPECT_TRUE(o.raised);
    EXPECT_EQ(o.message, QStringLiteral("Decode format ] mismatch"));
    EXPECT_EQ(v, 5);
}

TEST(ScanStructure, ParserIsUsableAfterAnError)
{
    CLParser p(u"1,2");
    int a = 0, b = 0;
    EXPECT_EQ(p.Scanf(u"%i$C", {&a}), 1);
    // This scan starts at the comma and raises; the parser keeps the commit of the scan before it,
    // so the last scan can read «,2» from offset 1.
    EXPECT_TRUE(ScanOnce(p, u"[[%i").raised);
    EXPECT_EQ(p.Cursor(), 1);   // back where the failed scan began
    EXPECT_EQ(p.Scanf(u",%i$C", {&b}), 1);
    EXPECT_EQ(b, 2);
}

TEST(ScanDestinations, WrongOrMissingDestinationsAreRefused)
{
    CLParser p(u"12 abc");
    double d = 0;
    int i = 0;
    // A double for %i is refused by its type and not written through. The message numbers
    // destinations from 1.
    Outcome o = ScanOnce(p, u"%i", {&d});
    EXPECT_TRUE(o.raised);
    EXPECT_EQ(o.message, QStringLiteral("Destination 1 does not fit data field (%i)"));
    // The report names the first field that has no destination, here %i and not %s.
    o = ScanOnce(p, u"%i%s");
    EXPECT_TRUE(o.raised);
    EXPECT_EQ(o.message, QStringLiteral("No destination for data field (%i)"));
    // The asterisk takes the next argument, and the address of an int is not accepted as a width.
    o = ScanOnce(p, u"%*s", {&i});   // the width must be a width
    EXPECT_TRUE(o.raised);
    o = ScanOnce(p, u"$E{a}", {&d});
    EXPECT_TRUE(o.raised);
    // Arguments are taken even on a failed level, so they are checked there too.
    o = ScanOnce(p, u"[x%i]", {&d});
    EXPECT_TRUE(o.raised);
}

TEST(ScanDestinations, NullDestinationsDiscard)
{
    CLParser p(u"12 abc 3.5");
    // The fields are read, consumed and counted as usual, and only the storing is left out. The
    // casts give each null a destination type, which a bare nullptr would not carry.
    const Outcome o = ScanOnce(p, u"%i$C %*s$C %f$C", {static_cast<int*>(nullptr), 8, static_cast<QString*>(nullptr),
                                                static_cast<double*>(nullptr)});
    EXPECT_FALSE(o.raised);
    EXPECT_EQ(o.count, 3);
    EXPECT_TRUE(p.AtEnd());
}

TEST(ScanLine, ResetLineAndEmbeddedNul)
{
    CLParser p(u"first");
    int v = 0;
    // Returns the old line and starts the new one at its beginning, so the next scan reads the 7.
    EXPECT_EQ(p.ResetLine(u"7 rest"), QStringLiteral("first"));
    EXPECT_EQ(p.Scanf(u"%i$C", {&v}), 1);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(p.Rest(), QStringLiteral(" rest"));

    const QString withNul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    // The line ends at the first NUL, so "cd" is dropped even though the string is five characters
    // long.
    p.SetLine(withNul);
    EXPECT_EQ(p.Line(), QStringLiteral("ab"));

    p.SetLineLatin1(QByteArrayView("\xe9t\xe9", 3));
    EXPECT_EQ(p.Line(), QString::fromUtf16(u"\u00e9t\u00e9"));
    // The format has capitals where the line has small letters. The count is 0 because literals
    // are not fields, and reaching the end shows that all three matched.
    EXPECT_EQ(p.Scanf(u"\u00c9T\u00c9$C"), 0);   // folds Latin-1 letters as well
    EXPECT_TRUE(p.AtEnd());
}

// ---------------------------------------------------------------------------

TEST(ExtractDomain, SiteNames)
{
    struct Case {
        const char16_t* address;
        const char16_t* name;
    } cases[] = {
        {u"https://www.marketindex.com/asx/bhp", u"marketindex"},
        {u"http://www.hotcopper.com.au/asx/bhp/", u"hotcopper"},
        {u"https://en.wikipedia.org/wiki/BHP", u"Wikipedia"},
        {u"https://au.finance.yahoo.com/quote/BHP.AX", u"Yahoo"},
        {u"https://search.asx.com.au/s/search.html?query=bhp", u"ASX"},
        {u"quotes", u"quotes"},                    // no scheme and no path: the word
        {u"hobart", u"obart"},                     // «[http]» keeps the «h» it matched
        {u"https://www.ab.com/x", u"ab.com"},      // a «.com» at 2 or less stays
        {u"ftp.site.net:8080/x", u"ftp.site"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.address).toStdString());
        EXPECT_EQ(CLParser_ExtractDomain(QString::fromUtf16(c.address)), QString::fromUtf16(c.name));
    }
}

} // namespace ScannerTest
