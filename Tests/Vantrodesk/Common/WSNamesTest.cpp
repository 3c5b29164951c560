// The one rule of the characters an item's name may hold: each refused
// character is named, with what it stands for, and every other character,
// '&' and letters of any script included, is taken.
#include "WSNames.h"

#include "Qelpevent.h"

#include <gtest/gtest.h>

namespace {

// Name and expected text are plain bytes that the test decodes with QString::fromUtf8, so a row
// may mix scripts; an empty expected text means the name is accepted.
struct NameCase {
    const char* row;
    const char* name;
    // The set handed to WS_NameRefusal. An item kind that refuses more appends to the base set, as
    // in WSName::Refused + WSName::Dot, and the message then lists the longer set in that order,
    // ending "^ ." or "^ . @".
    QString refused;
    const char* expected;   // the refusal, by hand; empty: taken
};

// The first line of a message gives the whole refused set, the name and the characters found; then
// comes one line for each reason. Characters follow the order of the set, not of the name: "*x/y"
// reports "/ *". A repeated character is reported once, so the two quotes around q give a single
// one, and characters that share a reason share a line.
const NameCase kCases[] = {
    {"less than", "a<b", WSName::Refused,
     "A name may not hold < > \" / \\ | ? * ^; [a<b] holds <\n"
     "<: kept out of file names (a name becomes a file or folder name of its store)"},
    {"greater than", "a>b", WSName::Refused,
     "A name may not hold < > \" / \\ | ? * ^; [a>b] holds >\n"
     ">: kept out of file names (a name becomes a file or folder name of its store)"},
    {"double quote", "a\"b", WSName::Refused,
     "A name may not hold < > \" / \\ | ? * ^; [a\"b] holds \"\n"
     "\": kept out of file names (a name becomes a file or folder name of its store)"},
    {"slash", "a/b", WSName::Refused,
     "A name may not hold < > \" / \\ | ? * ^; [a/b] holds /\n"
     "/: separators of the steps of an item's path"},
    {"backslash", "a\\b", WSName::Refused,
     "A name may not hold < > \" / \\ | ? * ^; [a\\b] holds \\\n"
     "\\: separators of the steps of an item's path"},
    {"bar", "a|b", WSName::Refused,
     "A name may not hold < > \" / \\ | ? * ^; [a|b] holds |\n"
     "|: kept out of file names (a name becomes a file or folder name of its store)"},
    {"question mark", "a?b", WSName::Refused,
     "A name may not hold < > \" / \\ | ? * ^; [a?b] holds ?\n"
     "?: wildcards of the item lookups"},
    {"asterisk", "a*b", WSName::Refused,
     "A name may not hold < > \" / \\ | ? * ^; [a*b] holds *\n"
     "*: wildcards of the item lookups"},
    {"caret", "a^b", WSName::Refused,
     "A name may not hold < > \" / \\ | ? * ^; [a^b] holds ^\n"
     "^: kept out of file names (a name becomes a file or folder name of its store)"},
    {"several, each named once", "XQK renamed «ä» & <x> \"q\" 日本", WSName::Refused,
     "A name may not hold < > \" / \\ | ? * ^; [XQK renamed «ä» & <x> \"q\" 日本] holds < > \"\n"
     "< > \": kept out of file names (a name becomes a file or folder name of its store)"},
    {"groups in their order", "*x/y", WSName::Refused,
     "A name may not hold < > \" / \\ | ? * ^; [*x/y] holds / *\n"
     "/: separators of the steps of an item's path\n"
     "*: wildcards of the item lookups"},
    {"a dot where a kind refuses it", "a.b", WSName::Refused + WSName::Dot,
     "A name may not hold < > \" / \\ | ? * ^ .; [a.b] holds .\n"
     ".: the start of a file name's extension"},
    {"an at sign where a kind refuses it", "a@b", WSName::Refused + WSName::Dot + WSName::At,
     "A name may not hold < > \" / \\ | ? * ^ . @; [a@b] holds @\n"
     "@: the mark of an attribute in an item's path"},
    {"a dot elsewhere", "a.b", WSName::Refused, ""},
    {"an ampersand", "Mining & Metals", WSName::Refused, ""},
    {"letters of other scripts", "Ünïcode «ä» 日本-name_1 (2024)", WSName::Refused, ""},
};

} // namespace

// Whole messages are compared, so a change of wording, order or line break in WS_NameRefusal needs
// the table changed by hand too.
TEST(WSNames, EachRefusedCharacterIsNamedWithWhy)
{
    for (const NameCase& c : kCases) {
        // EXPECT_EQ lets the loop run on after a mismatch; the trace tells which row failed.
        SCOPED_TRACE(c.row);
        EXPECT_EQ(WS_NameRefusal(QString::fromUtf8(c.name), c.refused), QString::fromUtf8(c.expected));
    }
}

// WS_CheckName throws what WS_NameRefusal would return as text. Its second argument, the old name,
// goes into the advice, and its third becomes the module of the event.
TEST(WSNames, ARefusalIsTheProgramsErrorEventKeepingTheOldName)
{
    try {
        WS_CheckName(QStringLiteral("S & <x> q"), QStringLiteral("XQK"), QStringLiteral("Pane::OnTvnEndLabelEditTree"));
        FAIL() << "not refused";
    } catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetSeverity(), int(Qelpevent::QelpeventError));
        EXPECT_EQ(e.GetModule(), QStringLiteral("Pane::OnTvnEndLabelEditTree"));
        // The '&' passes, and '<' and '>' share one reason, so a single line explains both.
        EXPECT_EQ(e.GetMessage(), QStringLiteral("A name may not hold < > \" / \\ | ? * ^; [S & <x> q] holds < >\n"
                                                 "< >: kept out of file names (a name becomes a file or folder name of its store)"));
        EXPECT_EQ(e.GetAdvice(), QStringList{QStringLiteral("The name [XQK] stays.")});
    }
    // An accepted name must return without throwing, even though it differs from the old one.
    EXPECT_NO_THROW(WS_CheckName(QStringLiteral("XQK «ä» & 日本"), QStringLiteral("XQK"), QStringLiteral("m")));
}
