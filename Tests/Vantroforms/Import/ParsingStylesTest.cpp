// Style templates compiled into scan fragments; built-in styles in the data tree.
#include "ParsingStyles.h"

#include <gtest/gtest.h>

namespace ParsingStylesTest {

// One compiled item as a test expects it. A scale of 0 stands for a token without a factor;
// otherwise it is the inverse of a "*" number or the "/" number itself.
struct Expected {
    int kind;
    const char16_t* fragment;
    double scale;
    int column;
};

// Compares the items in order. The size is asserted first because the loop indexes s.items by the
// expected list. A failed ASSERT leaves just this helper, so the calling test goes on with its
// other checks.
void ExpectItems(const SParseStyle& s, std::initializer_list<Expected> items)
{
    ASSERT_EQ(s.items.size(), qsizetype(items.size()));
    int i = 0;
    for (const Expected& e : items) {
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(s.items[i].nKind, e.kind);
        EXPECT_EQ(s.items[i].sFragment, QString::fromUtf16(e.fragment));
        // The scale can come from a division such as 1 / 100, so a difference in the last bits is
        // let through.
        EXPECT_DOUBLE_EQ(s.items[i].dScale, e.scale);
        EXPECT_EQ(s.items[i].nColumn, e.column);
        ++i;
    }
}

// Checked apart from the items, as the two lists can differ in length: an unknown token has an
// item but no column.
void ExpectColumns(const SParseStyle& s, std::initializer_list<std::pair<const char*, int>> cols)
{
    ASSERT_EQ(s.columns.size(), qsizetype(cols.size()));
    int i = 0;
    for (const auto& c : cols) {
        EXPECT_EQ(s.columns[i].sHeading, QString::fromLatin1(c.first)) << i;
        EXPECT_EQ(s.columns[i].nWidth, c.second) << i;
        ++i;
    }
}

// Looks a template up by its exact name, case included. A missing name is recorded as a failure
// and gives an empty string, which still compiles, to a lone closing item.
QString BuiltIn(const char16_t* name)
{
    for (const SParsingStyleDef& d : ParsingDefs_EoDStyles()) {
        if (QStringView(d.name) == QStringView(name))
            return QString::fromUtf16(d.parse);
    }
    // ASSERT and FAIL can't be used here, as they return without a value.
    ADD_FAILURE() << "no built-in style";
    return QString();
}

// What the month token of "CSV - CSV" compiles to: the month is matched as a name from a list in
// calendar order, where the other styles tested here read a number.
const char16_t* const kMon = u"[[ ][-]$E{<>|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec}$C]";

// Shows the general shape of a compiled style. Text in front of a token goes into that token's
// fragment, so "[,][ ]" before the year gives "[[,][ ]%2i$C]". What follows the last token forms a
// closing item, whose fragment has an opening bracket but no closing one.
TEST(CompileStyle, Metastock)
{
    SParseStyle s;
    ASSERT_TRUE(CompileParsingStyle(BuiltIn(u"Metastock - TXT"), s));
    ExpectItems(s, {
                       {ParseKind_Code, u"[[ ]%*s[,]$C]", 0, 0},
                       {ParseKind_Year, u"[[,][ ]%2i$C]", 0, 1},
                       {ParseKind_Month, u"[%2i$C]", 0, 2},
                       {ParseKind_Day, u"[%2i$C]", 0, 3},
                       {ParseKind_Open, u"[[,][ ]%f$C]", 0, 4},
                       {ParseKind_High, u"[[,][ ]%f$C]", 0, 5},
                       {ParseKind_Low, u"[[,][ ]%f$C]", 0, 6},
                       {ParseKind_Close, u"[[,][ ]%f$C]", 0, 7},
                       {ParseKind_Volume, u"[[,][ ]%f$C]", 0, 8},
                       {ParseKind_Original, u"[ [ ]", 0, 9},
                   });
    // The column numbers in the items are positions in this list, which ends with the column for
    // the closing item.
    ExpectColumns(s, {{"Code", 40}, {"Year", 40}, {"Month", 45}, {"Day", 35}, {"Open", 45}, {"High", 45},
                      {"Low", 45}, {"Close", 45}, {"Volume", 60}, {"Original Data", 200}});
    // A bit set of the values the template supplies; a style with fewer value tokens has fewer
    // bits.
    EXPECT_EQ(s.nReadPrices, unsigned(SynthAll));
}

// The slashes of the date belong to the fragments of the month and the year they precede. The
// prices carry the scale that "*100" gives, the volume the one that "/100" gives.
TEST(CompileStyle, InsightTraderScales)
{
    SParseStyle s;
    CompileParsingStyle(BuiltIn(u"InsightTrader - TXT"), s);
    ExpectItems(s, {
                       {ParseKind_Code, u"[[ ]%*s[,]$C]", 0, 0},
                       {ParseKind_Day, u"[ %i$C]", 0, 1},
                       {ParseKind_Month, u"[/%i$C]", 0, 2},
                       {ParseKind_Year, u"[/%i$C]", 0, 3},
                       {ParseKind_Open, u"[ %f$C]", 0.01, 4},
                       {ParseKind_High, u"[ %f$C]", 0.01, 5},
                       {ParseKind_Low, u"[ %f$C]", 0.01, 6},
                       {ParseKind_Close, u"[ %f$C]", 0.01, 7},
                       {ParseKind_Volume, u"[ %f$C]", 100, 8},
                       {ParseKind_Original, u"[ [ ]", 0, 9},
                   });
}

// A style may leave out values: there is no item for open, high, low or volume, and the columns
// still run from 0 to 4 without a gap. Close is read with %F, which is what a "$" after the
// token's name produces.
TEST(CompileStyle, GoldExcelReadsOnlyClose)
{
    SParseStyle s;
    CompileParsingStyle(BuiltIn(u"Gold Excel - CSV"), s);
    ExpectItems(s, {
                       {ParseKind_Month, u"[[ ][,][,][,][,][ ]%i$C]", 0, 0},
                       {ParseKind_Day, u"[[-][/]%i$C]", 0, 1},
                       {ParseKind_Year, u"[[-][/]%i$C]", 0, 2},
                       {ParseKind_Close, u"[[ ][,][ ]%F$C]", 0, 3},
                       {ParseKind_Original, u"[", 0, 4},
                   });
    ExpectColumns(s, {{"Month", 45}, {"Day", 35}, {"Year", 40}, {"Close", 45}, {"Original Data", 200}});
    EXPECT_EQ(s.nReadPrices, unsigned(SynthClose));
}

// Looks at the date items alone: a two-digit number, the month by name, then a four-digit year.
TEST(CompileStyle, CsvMonthNames)
{
    SParseStyle s;
    CompileParsingStyle(BuiltIn(u"CSV - CSV"), s);
    ASSERT_EQ(s.items.size(), 10);
    EXPECT_EQ(s.items[1].sFragment, QStringLiteral("[[,][ ]%2i$C]"));
    EXPECT_EQ(s.items[2].nKind, ParseKind_Month);
    EXPECT_EQ(s.items[2].sFragment, QString::fromUtf16(kMon));
    EXPECT_EQ(s.items[3].sFragment, QStringLiteral("[[ ][-]%4i$C]"));
}

// A "$" right after the name changes %f to %F, and "*n" or "/n" may follow it. "*4" gives 1 / 4 =
// 0.25 and "/2.5" gives 2.5, while "*0" gives 0, the same as no factor. In "<Open*100$>" the "$"
// comes too late to be an option and ends the token, so the ">" is left over for the closing item.
TEST(CompileStyle, ValueTokenOptions)
{
    struct Case {
        const char16_t* tmpl;
        const char16_t* fragment;
        double scale;
        const char16_t* closing;   // fragment of the closing item
    } cases[] = {
        {u"<Close$>", u"[%F$C]", 0, u"["},
        {u"<Open*100>", u"[%f$C]", 0.01, u"["},
        {u"<Volume/100>", u"[%f$C]", 100, u"["},
        {u"<Open$*100>", u"[%F$C]", 0.01, u"["},
        {u"<Open*100$>", u"[%f$C]", 0.01, u"[>"},   // «$» taken as the closing character
        {u"<Open*4>", u"[%f$C]", 0.25, u"["},
        {u"<Volume/2.5>", u"[%f$C]", 2.5, u"["},
        {u"<Open*0>", u"[%f$C]", 0, u"["},           // no infinite factor
        {u"<open>", u"[%f$C]", 0, u"["},             // tokens ignore case
        {u"<HIGH]", u"[%f$C]", 0, u"["},             // any closing character
        {u"<Low", u"[%f$C]", 0, u"["},               // template ends inside the token
        {u"x<Close> y", u"[x%f$C]", 0, u"[ y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.tmpl).toStdString());
        SParseStyle s;
        CompileParsingStyle(QString::fromUtf16(c.tmpl), s);
        // One token always gives two items here, its own and the closing one, even where the text
        // ends inside the token.
        ASSERT_EQ(s.items.size(), 2);
        // The cases don't say which value is meant, so a range is checked. This relies on the
        // kinds from Open to Volume being numbered in a row.
        EXPECT_GE(s.items[0].nKind, ParseKind_Open);
        EXPECT_LE(s.items[0].nKind, ParseKind_Volume);
        EXPECT_EQ(s.items[0].sFragment, QString::fromUtf16(c.fragment));
        EXPECT_DOUBLE_EQ(s.items[0].dScale, c.scale);
        EXPECT_EQ(s.items[1].sFragment, QString::fromUtf16(c.closing));
        EXPECT_EQ(s.items[1].nKind, ParseKind_Original);
    }
}

// The word forms read a number of free length with %i. The letter forms fix the width by their
// letter count: "dd" gives %2i and "yyyy" gives %4i. Both forms share the kind, heading and width
// of their column.
TEST(CompileStyle, DateTokens)
{
    struct Case {
        const char16_t* tmpl;
        int kind;
        const char16_t* fragment;
        const char* heading;
        int width;
    } cases[] = {
        {u"<Day>", ParseKind_Day, u"[%i$C]", "Day", 35},       {u"<dd>", ParseKind_Day, u"[%2i$C]", "Day", 35},
        {u"<Month>", ParseKind_Month, u"[%i$C]", "Month", 45}, {u"<MM>", ParseKind_Month, u"[%2i$C]", "Month", 45},
        {u"<Year>", ParseKind_Year, u"[%i$C]", "Year", 40},    {u"<YY>", ParseKind_Year, u"[%2i$C]", "Year", 40},
        {u"<yyyy>", ParseKind_Year, u"[%4i$C]", "Year", 40},   {u"<Code>", ParseKind_Code, u"[%*s[,]$C]", "Code", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.tmpl).toStdString());
        SParseStyle s;
        CompileParsingStyle(QString::fromUtf16(c.tmpl), s);
        ASSERT_EQ(s.items.size(), 2);
        EXPECT_EQ(s.items[0].nKind, c.kind);
        EXPECT_EQ(s.items[0].sFragment, QString::fromUtf16(c.fragment));
        EXPECT_EQ(s.columns[0].sHeading, QString::fromLatin1(c.heading));
        EXPECT_EQ(s.columns[0].nWidth, c.width);
        // Code and date tokens add no bit to the set of values read.
        EXPECT_EQ(s.nReadPrices, 0u);
    }
}

// The text before the unknown token goes into an item of its own, "[,". Compiling then goes on
// right behind the "<", so "Foo>," becomes plain text in front of Close. The unknown item takes no
// column: Close gets 1, the next after Code, and the item's own number stays 0.
TEST(CompileStyle, UnknownTokenMakesAnAbandoningItem)
{
    SParseStyle s;
    CompileParsingStyle(u"<Code>,<Foo>,<Close>", s);
    ExpectItems(s, {
                       {ParseKind_Code, u"[%*s[,]$C]", 0, 0},
                       {ParseKind_Unknown, u"[,", 0, 0},
                       {ParseKind_Close, u"[Foo>,%f$C]", 0, 1},
                       {ParseKind_Original, u"[", 0, 2},
                   });
    ExpectColumns(s, {{"Code", 40}, {"Close", 45}, {"Original Data", 200}});
}

// Even without a token there is the closing item and its column, so items[0] and columns[0] exist.
TEST(CompileStyle, EmptyTemplate)
{
    SParseStyle s;
    CompileParsingStyle(u"", s);
    ExpectItems(s, {{ParseKind_Original, u"[", 0, 0}});
    ExpectColumns(s, {{"Original Data", 200}});
}

// Transactions have a compile function and value tokens of their own, but share the kinds for
// code, day, month and year with the end-of-day styles. The list ends with TransKind_Original as
// its closing item.
TEST(CompileStyle, TransactionStyle)
{
    SParseStyle s;
    CompileTransParsingStyle(QString::fromUtf16(ParsingDefs_TransactionStyle().parse), s);
    ExpectItems(s, {
                       {ParseKind_Code, u"[[ ]%*s[,]$C]", 0, 0},
                       {TransKind_Company, u"[[ ][,][ ]%*s[,]$C]", 0, 1},
                       {ParseKind_Day, u"[[ ][,][ ]%2i$C]", 0, 2},
                       {ParseKind_Month, u"[/%2i$C]", 0, 3},
                       {ParseKind_Year, u"[/%4i$C]", 0, 4},
                       {TransKind_BoS, u"[[ ][,][ ]%*s[,]$C]", 0, 5},
                       {TransKind_Quantity, u"[[ ][,][ ]%f$C]", 0, 6},
                       {TransKind_UnitPrice, u"[[ ][,][ ]%F$C]", 0, 7},
                       {TransKind_TradeValue, u"[[ ][,][ ]%F$C]", 0, 8},
                       {TransKind_Brokerage, u"[[ ][,][ ]%F$C]", 0, 9},
                       {TransKind_GST, u"[[ ][,][ ]%F$C]", 0, 10},
                       {TransKind_ContractNo, u"[[ ][,][ ]%*s[,]$C]", 0, 11},
                       {TransKind_TotalValue, u"[[ ][,][ ]%F$C]", 0, 12},
                       {TransKind_Original, u"[", 0, 13},
                   });
    ExpectColumns(s, {{"Code", 40}, {"Company", 40}, {"Day", 35}, {"Month", 45}, {"Year", 40}, {"BoS", 40},
                      {"Quantity", 60}, {"UnitPrice", 45}, {"TradeValue", 45}, {"Brokerage", 45}, {"GST", 45},
                      {"ContractNo", 40}, {"TotalValue", 45}, {"Original Data", 200}});
    // End-of-day value tokens mean nothing to transactions, and the reverse.
    SParseStyle t;
    CompileTransParsingStyle(u"<Open>", t);
    EXPECT_EQ(t.items[0].nKind, ParseKind_Unknown);
    CompileParsingStyle(u"<GST>", t);
    EXPECT_EQ(t.items[0].nKind, ParseKind_Unknown);
}

// ---------------------------------------------------------------------------

TEST(BuiltInStyles, ExactTexts)
{
    const QList<SParsingStyleDef>& defs = ParsingDefs_EoDStyles();
    ASSERT_EQ(defs.size(), 7);
    // The order counts too: the stored list has its children in this order, and the redeclaring
    // test takes Metastock as number 1.
    const char* names[] = {"Gold Excel - CSV", "Metastock - TXT", "EzyChart - TXT", "InsightTrader - TXT",
                           "StockEasy - TXT", "MetastockVol(100) - TXT", "CSV - CSV"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(QString::fromUtf16(defs[i].name), QString::fromLatin1(names[i]));
    EXPECT_EQ(QString::fromUtf16(defs[2].parse),
              QStringLiteral("[ ]<Code>[,][ ]<YY><MM><DD>[,][ ]<Open*100>[,][ ]<High*100>[,][ ]<Low*100>[,][ ]<Close*100>[,][ ]<Volume> [ ]"));
    // This text holds no token at all, and the space at its end is part of it.
    EXPECT_EQ(QString::fromUtf16(ParsingDefs_ShortsStyle().name), QStringLiteral("ASIC - CSV"));
    EXPECT_EQ(QString::fromUtf16(ParsingDefs_ShortsStyle().parse),
              QStringLiteral("ASIC - Aggregate shorts per stock per trade day for 12 month period "));
    EXPECT_EQ(QString::fromUtf16(ParsingDefs_TransactionStyle().name), QStringLiteral("Commsec - CSV"));
}

// Declares into an empty tree and reads the list back twice: directly as a child node, and through
// ParsingStyles_List, which must agree in order, names and templates.
TEST(StyleStore, DeclaresTheEndOfDayList)
{
    DovraField formats(QStringLiteral("ImportFormats"));
    ParsingDefs4EoD(formats, 1);
    // The name is written out here, while the call below uses kStyleListEoD. Changing the constant
    // alone would break this test, as data already stored under the old name would no longer be
    // found.
    const DovraField list = formats.SelectItem(QStringLiteral("OHLCvEoD"));
    ASSERT_TRUE(bool(list));
    ASSERT_EQ(list.GetCount(), 7);
    const QList<SParsingStyleEntry> entries = ParsingStyles_List(formats, kStyleListEoD);
    ASSERT_EQ(entries.size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(entries[i].sName, QString::fromUtf16(ParsingDefs_EoDStyles()[i].name));
        EXPECT_EQ(entries[i].sParse, QString::fromUtf16(ParsingDefs_EoDStyles()[i].parse));
        EXPECT_NE(entries[i].position, QelposNone);
        // An entry's position leads back to the node it was read from.
        EXPECT_EQ(Qelpos_Resolve(entries[i].position), list.Child(i));
    }
}

// Declares the list, then adds a style, edits a built-in one and fills another importer's list,
// before declaring a second time. The user's styles must survive, and the edited template must be
// back to its built-in text.
TEST(StyleStore, RedeclaringKeepsUserStylesAndResetsBuiltIns)
{
    DovraField formats(QStringLiteral("ImportFormats"));
    ParsingDefs4EoD(formats, 1);
    const DovraField list = formats.SelectItem(kStyleListEoD);
    list.DeclareItem(QStringLiteral("My Broker - TXT"))
        .r_Attr()
        .DeclareItem(kStyleParseAttr, DovraData(QStringLiteral("<Code>;<Close>")), 1);
    list.SelectItem(QStringLiteral("Metastock - TXT")).r_Attr().SelectItem(kStyleParseAttr).r_data() =
        QStringLiteral("edited");
    // Another importer's list, with a style of the user's, is left alone as well.
    ParsingDefs4Trades(formats);
    formats.SelectItem(kStyleListTrades)
        .DeclareItem(QStringLiteral("Mine"))
        .r_Attr()
        .DeclareItem(kStyleParseAttr, DovraData(QStringLiteral("<Code>")), 1);

    ParsingDefs4EoD(formats, 1);

    QString t;
    // Asked for in lower case on purpose: the lookup by name ignores case.
    ASSERT_TRUE(ParsingStyles_Template(formats, kStyleListEoD, QStringLiteral("my broker - txt"), t));
    EXPECT_EQ(t, QStringLiteral("<Code>;<Close>"));
    ASSERT_TRUE(ParsingStyles_Template(formats, kStyleListEoD, QStringLiteral("Metastock - TXT"), t));
    EXPECT_EQ(t, QString::fromUtf16(ParsingDefs_EoDStyles()[1].parse));
    // Seven built-in styles and the user's one. Had the second call added nodes instead of reusing
    // them, there would be 15.
    EXPECT_EQ(formats.SelectItem(kStyleListEoD).GetCount(), 8);
    ASSERT_TRUE(ParsingStyles_Template(formats, kStyleListTrades, QStringLiteral("Mine"), t));
    EXPECT_EQ(t, QStringLiteral("<Code>"));
    // This list starts with seven styles as well, and "Mine" is the eighth.
    EXPECT_EQ(formats.SelectItem(kStyleListTrades).GetCount(), 8);
}

// Each importer has a list of its own under the same parent, so declaring one must not hide the
// other.
TEST(StyleStore, ShortsAndTransactionLists)
{
    DovraField formats(QStringLiteral("ImportFormats"));
    ParsingDefs4Shorts(formats, 1);
    ParsingDefs4Transactions(formats);
    QString t;
    ASSERT_TRUE(ParsingStyles_Template(formats, kStyleListShorts, QStringLiteral("ASIC - CSV"), t));
    EXPECT_EQ(t, QStringLiteral("ASIC - Aggregate shorts per stock per trade day for 12 month period "));
    ASSERT_TRUE(ParsingStyles_Template(formats, kStyleListTransactions, QStringLiteral("Commsec - CSV"), t));
    EXPECT_TRUE(t.startsWith(QStringLiteral("[ ]<Code>[ ][,][ ]<Company>")));
    // An empty name finds nothing, just like an unknown one; it does not fall back to the first
    // style.
    EXPECT_FALSE(ParsingStyles_Template(formats, kStyleListShorts, QString(), t));
    EXPECT_FALSE(ParsingStyles_Template(formats, kStyleListShorts, QStringLiteral("Nope"), t));
}

// A child counts as a style by its parse attribute, so "Notes", declared without one, is passed
// over. A list that isn't there, or an empty parent, gives an empty result instead of a failure.
TEST(StyleStore, ChildrenWithoutParseAreNotStyles)
{
    DovraField formats(QStringLiteral("ImportFormats"));
    ParsingDefs4Shorts(formats, 1);
    formats.SelectItem(kStyleListShorts).DeclareItem(QStringLiteral("Notes"));
    const QList<SParsingStyleEntry> entries = ParsingStyles_List(formats, kStyleListShorts);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].sName, QStringLiteral("ASIC - CSV"));
    EXPECT_TRUE(ParsingStyles_List(formats, QStringLiteral("Missing")).isEmpty());
    EXPECT_TRUE(ParsingStyles_List(DovraField(), kStyleListShorts).isEmpty());
}

// The indexes below refer to the sorted list, not to the order of declaration, so the sorting is
// asserted first.
TEST(StyleStore, SelectionByPrefix)
{
    DovraField formats(QStringLiteral("ImportFormats"));
    ParsingDefs4EoD(formats, 1);
    QStringList names;
    for (const SParsingStyleEntry& e : ParsingStyles_SortedList(formats, kStyleListEoD))
        names << e.sName;
    ASSERT_EQ(names, QStringList({"CSV - CSV", "EzyChart - TXT", "Gold Excel - CSV", "InsightTrader - TXT",
                                  "Metastock - TXT", "MetastockVol(100) - TXT", "StockEasy - TXT"}));
    // "Metastock" fits two names and gets the first, index 4; the longer "MetastockVol" gets 5.
    // Case is ignored, and a whole name counts as its own prefix. An empty prefix would fit all
    // names but gives -1, like one that fits none.
    struct Case {
        const char16_t* prefix;
        int index;
    } cases[] = {{u"Metastock", 4}, {u"MetastockVol", 5}, {u"stockeasy", 6}, {u"StockEasy - TXT", 6},
                 {u"csv", 0},   // found after wrapping round
                 {u"ASIC", -1}, {u"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(ParsingStyles_FindByPrefix(names, c.prefix), c.index) << QString::fromUtf16(c.prefix).toStdString();
}

} // namespace ParsingStylesTest
