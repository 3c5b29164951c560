/*
 * Compiles parsing templates into scan fragments and keeps the built-in templates declared in the
 * data tree. A template is cut at its tokens: the literals before a token and the token's own scan
 * field become one item, and whatever follows the last token becomes a closing Original item.
 * End-of-day and transaction styles go through the same compiler and differ only in the token
 * table and the closing kind. The declaring functions write templates under the import-formats
 * item, and the reading functions fetch them back by list and style name as the text that the
 * compilers take.
 */
#include "ParsingStyles.h"

#include <algorithm>

namespace ParsingStyles_detail {

// A null field is what makes Compile look for the «$», «*N» and «/N» options. Closed tokens carry
// their «>» in text, so «<Code*2>» matches no entry and is handled as an unknown token.
struct Token {
    const char16_t* text;   // value tokens are open: no closing «>»
    int kind;
    const char16_t* field;  // appended scan field; null for value tokens
    const char16_t* heading;
    int width;
    unsigned synthBit;      // price whose synthesis box the token disables
};

// The empty first alternative puts Jan at index 1 and Dec at index 12, counted from 0, in line
// with the month numbers that the digit tokens read.
const char16_t* const kMonthField = u"$E{<>|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec}$C]";

// Tried in this order; «<YY>» before «<YYYY>» and «<Month>» before «<Mon>» are safe
// because the closed tokens include their «>».
const Token kDateAndCode[] = {
    {.text = u"<Day>", .kind = ParseKind_Day, .field = u"%i$C]", .heading = u"Day", .width = 35, .synthBit = 0},
    {.text = u"<DD>", .kind = ParseKind_Day, .field = u"%2i$C]", .heading = u"Day", .width = 35, .synthBit = 0},
    {.text = u"<Month>", .kind = ParseKind_Month, .field = u"%i$C]", .heading = u"Month", .width = 45, .synthBit = 0},
    {.text = u"<Mon>", .kind = ParseKind_Month, .field = kMonthField, .heading = u"Month", .width = 45, .synthBit = 0},
    {.text = u"<MM>", .kind = ParseKind_Month, .field = u"%2i$C]", .heading = u"Month", .width = 45, .synthBit = 0},
    {.text = u"<Year>", .kind = ParseKind_Year, .field = u"%i$C]", .heading = u"Year", .width = 40, .synthBit = 0},
    {.text = u"<YY>", .kind = ParseKind_Year, .field = u"%2i$C]", .heading = u"Year", .width = 40, .synthBit = 0},
    {.text = u"<YYYY>", .kind = ParseKind_Year, .field = u"%4i$C]", .heading = u"Year", .width = 40, .synthBit = 0},
    {.text = u"<Code>", .kind = ParseKind_Code, .field = u"%*s[,]$C]", .heading = u"Code", .width = 40, .synthBit = 0},
};

// These tokens match by their beginning alone, so none may be the beginning of one that stands
// later in the table: a «<OpenX» added after «<Open» would never be reached.
const Token kEoDValues[] = {
    {.text = u"<Open", .kind = ParseKind_Open, .field = nullptr, .heading = u"Open", .width = 45,
     .synthBit = SynthOpen},
    {.text = u"<High", .kind = ParseKind_High, .field = nullptr, .heading = u"High", .width = 45,
     .synthBit = SynthHigh},
    {.text = u"<Low", .kind = ParseKind_Low, .field = nullptr, .heading = u"Low", .width = 45, .synthBit = SynthLow},
    {.text = u"<Close", .kind = ParseKind_Close, .field = nullptr, .heading = u"Close", .width = 45,
     .synthBit = SynthClose},
    {.text = u"<Volume", .kind = ParseKind_Volume, .field = nullptr, .heading = u"Volume", .width = 60, .synthBit = 0},
};

// The kinds here reuse numbers of the end-of-day kinds (TransKind_Company and ParseKind_Open are
// both 5), so an item's nKind has a meaning only together with the compiler that made it.
const Token kTransOwn[] = {
    {.text = u"<BoS>", .kind = TransKind_BoS, .field = u"%*s[,]$C]", .heading = u"BoS", .width = 40, .synthBit = 0},
    {.text = u"<ContractNo>", .kind = TransKind_ContractNo, .field = u"%*s[,]$C]", .heading = u"ContractNo",
     .width = 40, .synthBit = 0},
    {.text = u"<Company>", .kind = TransKind_Company, .field = u"%*s[,]$C]", .heading = u"Company", .width = 40,
     .synthBit = 0},
    {.text = u"<UnitPrice", .kind = TransKind_UnitPrice, .field = nullptr, .heading = u"UnitPrice", .width = 45,
     .synthBit = 0},
    {.text = u"<GST", .kind = TransKind_GST, .field = nullptr, .heading = u"GST", .width = 45, .synthBit = 0},
    {.text = u"<Brokerage", .kind = TransKind_Brokerage, .field = nullptr, .heading = u"Brokerage", .width = 45,
     .synthBit = 0},
    {.text = u"<TradeValue", .kind = TransKind_TradeValue, .field = nullptr, .heading = u"TradeValue", .width = 45,
     .synthBit = 0},
    {.text = u"<TotalValue", .kind = TransKind_TotalValue, .field = nullptr, .heading = u"TotalValue", .width = 45,
     .synthBit = 0},
    {.text = u"<Quantity", .kind = TransKind_Quantity, .field = nullptr, .heading = u"Quantity", .width = 60,
     .synthBit = 0},
};

// The list holds pointers into the constant arrays above, which live as long as the program. Date
// and code tokens come first in both tables.
QList<const Token*> Table(bool trans)
{
    QList<const Token*> t;
    for (const Token& k : kDateAndCode)
        t.append(&k);
    if (trans) {
        for (const Token& k : kTransOwn)
            t.append(&k);
    } else {
        for (const Token& k : kEoDValues)
            t.append(&k);
    }
    return t;
}

// The number after «*» or «/»: digits with an optional fraction; 0 when absent.
double ReadScaleNumber(QStringView t, qsizetype& i)
{
    double v = 0;
    // Moves i past the digits and leaves it on the first character that is not part of the number,
    // where the caller goes on. The test against 128 keeps out digits of other scripts, for which
    // subtracting «0» would give a wrong value.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
        v = v * 10 + (t[i++].unicode() - u'0');
    if (i < t.size() && t[i] == u'.') {
        ++i;
        // f is the weight of the next decimal: for «2.25» v goes from 2 to 2.2 and then to 2.25.
        double f = 0.1;
        while (i < t.size() && t[i].unicode() >= u'0' && t[i].unicode() <= u'9') {
            v += (t[i++].unicode() - u'0') * f;
            f /= 10;
        }
    }
    return v;
}

bool Compile(QStringView t, SParseStyle& out, bool trans)
{
    static const QList<const Token*> eod = Table(false);
    static const QList<const Token*> tr = Table(true);
    const QList<const Token*>& table = trans ? tr : eod;

    // Clears what an earlier compilation left, so a caller may use the same SParseStyle again.
    out = SParseStyle();
    SParseItem cur;
    // This bracket is closed by the «$C]» at the end of each scan field. For «[ ]<Code>» the
    // finished fragment is «[[ ]%*s[,]$C]».
    cur.sFragment = QStringLiteral("[");
    int column = 0;
    int lastColumn = 0;
    qsizetype i = 0;
    while (i < t.size()) {
        const QChar c = t[i];
        if (c != u'<') {
            cur.sFragment += c;
            ++i;
            continue;
        }
        const Token* tok = nullptr;
        // The first match wins, so the order of the table matters. Case is ignored: «<open*100>»
        // is the same token as «<Open*100>».
        for (const Token* k : table) {
            if (t.mid(i).startsWith(QStringView(k->text), Qt::CaseInsensitive)) {
                tok = k;
                break;
            }
        }
        if (!tok) {
            // Not a token: the «<» is dropped and the fragment so far becomes an item
            // that abandons every line reaching it.
            ++i;
            cur.nKind = ParseKind_Unknown;
            // An unknown token gets no preview column of its own and points at that of the last
            // good token, or at 0 before the first. Items can therefore outnumber columns: find a
            // column through nColumn, not by the item's position.
            cur.nColumn = lastColumn;
            out.items.append(cur);
            cur = SParseItem();
            cur.sFragment = QStringLiteral("[");
            continue;
        }
        i += QStringView(tok->text).size();
        if (tok->field) {
            cur.sFragment += QStringView(tok->field);
        } else {
            bool money = false;
            if (i < t.size() && t[i] == u'$') {
                money = true;
                ++i;
            }
            // The options have a fixed order, «$» before the scale, and one scale at most:
            // «<Close$*100>» is read as money with a scale, «<Close*100$>» is not.
            if (i < t.size() && (t[i] == u'*' || t[i] == u'/')) {
                const bool times = t[i] == u'*';
                ++i;
                // «*N» says that the file holds the value N times too large, so the factor is the
                // inverse: «<Open*100>» gives 0.01 and turns 1250 into 12.5. «<Volume/100>» gives
                // 100 and turns 30 into 3000. «/0», or a sign with no number after it, leaves 0,
                // which means no scale.
                const double n = ReadScaleNumber(t, i);
                // «*0» would be an infinite factor: it means no scale.
                cur.dScale = times ? (n != 0 ? 1.0 / n : 0.0) : n;
            }
            if (i < t.size())
                ++i;   // the closing character, whatever it is
            cur.sFragment += money ? QStringLiteral("%F$C]") : QStringLiteral("%f$C]");
        }
        cur.nKind = tok->kind;
        cur.nColumn = column;
        out.columns.append({QString::fromUtf16(tok->heading), tok->width});
        // A template that reads only «<Close$>» ends with SynthClose (8); one with all four prices
        // ends with SynthAll (15). Transaction tokens carry no bits, so their styles stay at 0.
        out.nReadPrices |= tok->synthBit;
        lastColumn = column++;
        out.items.append(cur);
        cur = SParseItem();
        cur.sFragment = QStringLiteral("[");
    }
    // Added even for an empty template, so a compiled style has at least one item and one column.
    // The casts are there because the two kinds are different enum types.
    cur.nKind = trans ? int(TransKind_Original) : int(ParseKind_Original);
    cur.nColumn = column;
    out.columns.append({QStringLiteral("Original Data"), 200});
    out.items.append(cur);
    return true;
}

// «[ ]<Code>[,][ ]<YY>...» compiles to a Code item in column 0 and a Year item «[[,][ ]%2i$C]» in
// column 1: separators belong to the token after them. The text after «<Volume>» goes to the
// closing Original item.
const QList<SParsingStyleDef> kEoDStyleDefs = {
    {u"Gold Excel - CSV", u"[ ][,][,][,][,][ ]<Month>[-][/]<Day>[-][/]<Year>[ ][,][ ]<Close$>"},
    {u"Metastock - TXT",
     u"[ ]<Code>[,][ ]<YY><MM><DD>[,][ ]<Open>[,][ ]<High>[,][ ]<Low>[,][ ]<Close>[,][ ]<Volume> [ ]"},
    {u"EzyChart - TXT",
     u"[ ]<Code>[,][ ]<YY><MM><DD>[,][ ]<Open*100>[,][ ]<High*100>[,][ ]<Low*100>[,][ ]<Close*100>[,][ ]<Volume> [ ]"},
    {u"InsightTrader - TXT",
     u"[ ]<Code> <Day>/<Month>/<Year> <Open*100> <High*100> <Low*100> <Close*100> <Volume/100> [ ]"},
    {u"StockEasy - TXT",
     u"[ ]<Code>[,][ ]<YYYY><MM><DD>[,][ ]<Open>[,][ ]<High>[,][ ]<Low>[,][ ]<Close>[,][ ]<Volume> [ ]"},
    {u"MetastockVol(100) - TXT",
     u"[ ]<Code>[,][ ]<YY><MM><DD>[,][ ]<Open>[,][ ]<High>[,][ ]<Low>[,][ ]<Close>[,][ ]<Volume/100> [ ]"},
    {u"CSV - CSV",
     u"[ ]<Code>[,][ ]<DD>[ ][-]<Mon>[ ][-]<YYYY>[,][ ]<Open>[,][ ]<High>[,][ ]<Low>[,][ ]<Close>[,][ ]<Volume> [ ]"},
};

// Holds no «<», so it is plain text to the compiler; it is stored as "Parse" only because
// DeclareStyle treats every definition alike.
const SParsingStyleDef kShortsStyleDef = {u"ASIC - CSV",
                                          u"ASIC - Aggregate shorts per stock per trade day for 12 month period "};

const SParsingStyleDef kTransactionStyleDef = {
    u"Commsec - CSV",
    u"[ ]<Code>[ ][,][ ]<Company>[ ][,][ ]<DD>/<MM>/<YYYY>[ ][,][ ]<BoS>[ ][,][ ]<Quantity>[ ][,][ ]<UnitPrice$>[ ][,]"
    u"[ ]<TradeValue$>[ ][,][ ]<Brokerage$>[ ][,][ ]<GST$>[ ][,][ ]<ContractNo>[ ][,][ ]<TotalValue$>"};

// The flag reaches only the style item's own value. The template is always declared with 1, so a
// "Parse" edited in the store goes back to the built-in text at the next declaration.
void DeclareStyle(const DovraField& list, const SParsingStyleDef& def, int flag)
{
    const DovraField style = list.DeclareItem(QString::fromUtf16(def.name), DovraData(), flag);
    style.r_Attr().DeclareItem(kStyleParseAttr, DovraData(QString::fromUtf16(def.parse)), 1);
}

} // namespace ParsingStyles_detail

bool CompileParsingStyle(QStringView parseTemplate, SParseStyle& out)
{
    return ParsingStyles_detail::Compile(parseTemplate, out, false);
}

bool CompileTransParsingStyle(QStringView parseTemplate, SParseStyle& out)
{
    return ParsingStyles_detail::Compile(parseTemplate, out, true);
}

const QList<SParsingStyleDef>& ParsingDefs_EoDStyles()
{
    return ParsingStyles_detail::kEoDStyleDefs;
}

const SParsingStyleDef& ParsingDefs_ShortsStyle()
{
    return ParsingStyles_detail::kShortsStyleDef;
}

const SParsingStyleDef& ParsingDefs_TransactionStyle()
{
    return ParsingStyles_detail::kTransactionStyleDef;
}

// Must name the same definitions as the ParsingDefs4 functions declare for each list; a list added
// there needs its case here too. List names are compared without regard to case.
QList<SParsingStyleDef> ParsingDefs_BuiltIns(const QString& listName)
{
    if (listName.compare(kStyleListEoD, Qt::CaseInsensitive) == 0
        || listName.compare(kStyleListTrades, Qt::CaseInsensitive) == 0)
        return ParsingDefs_EoDStyles();
    if (listName.compare(kStyleListShorts, Qt::CaseInsensitive) == 0)
        return {ParsingDefs_ShortsStyle()};
    if (listName.compare(kStyleListTransactions, Qt::CaseInsensitive) == 0)
        return {ParsingDefs_TransactionStyle()};
    return {};
}

// The lists are never emptied here: styles a user added to them stay.
void ParsingDefs4EoD(const DovraField& importFormats, int flag)
{
    if (!importFormats)
        return;
    // The list itself is declared with 0 whatever the caller's flag is; the flag applies to the
    // styles below it.
    const DovraField list = importFormats.DeclareItem(kStyleListEoD, DovraData(), 0);
    for (const SParsingStyleDef& def : ParsingDefs_EoDStyles())
        ParsingStyles_detail::DeclareStyle(list, def, flag);
}

void ParsingDefs4Shorts(const DovraField& importFormats, int flag)
{
    if (!importFormats)
        return;
    const DovraField list = importFormats.DeclareItem(kStyleListShorts, DovraData(), 0);
    ParsingStyles_detail::DeclareStyle(list, ParsingDefs_ShortsStyle(), flag);
}

void ParsingDefs4Trades(const DovraField& importFormats)
{
    if (!importFormats)
        return;
    const DovraField list = importFormats.DeclareItem(kStyleListTrades, DovraData(), 0);
    // Shares the definitions of the end-of-day list, so a style added to them appears in both
    // lists.
    for (const SParsingStyleDef& def : ParsingDefs_EoDStyles())
        ParsingStyles_detail::DeclareStyle(list, def, 0);
}

void ParsingDefs4Transactions(const DovraField& importFormats)
{
    if (!importFormats)
        return;
    const DovraField list = importFormats.DeclareItem(kStyleListTransactions, DovraData(), 0);
    ParsingStyles_detail::DeclareStyle(list, ParsingDefs_TransactionStyle(), 0);
}

// Children without "Parse" are left out, so an index into the result is not a child index: if the
// second of three children lacks it, the third becomes entry 1. Use the entry's position to get
// back to the tree.
QList<SParsingStyleEntry> ParsingStyles_List(const DovraField& importFormats, const QString& listName)
{
    QList<SParsingStyleEntry> out;
    const DovraField list = importFormats.SelectItem(listName);
    if (!list)
        return out;
    const int n = list.GetCount();
    for (int i = 0; i < n; ++i) {
        const DovraField style = list.Child(i);
        const DovraField parse = style.r_Attr().SelectItem(kStyleParseAttr);
        if (!parse)
            continue;
        out.append({style.GetName(), parse.r_data().c_wstr(), style.GetQelpos()});
    }
    return out;
}

QList<SParsingStyleEntry> ParsingStyles_SortedList(const DovraField& importFormats, const QString& listName)
{
    QList<SParsingStyleEntry> out = ParsingStyles_List(importFormats, listName);
    // Stable, so names that differ only in case keep their tree order and the boxes show them the
    // same way each time.
    std::stable_sort(out.begin(), out.end(), [](const SParsingStyleEntry& a, const SParsingStyleEntry& b) {
        return a.sName.compare(b.sName, Qt::CaseInsensitive) < 0;
    });
    return out;
}

bool ParsingStyles_Template(const DovraField& importFormats, const QString& listName, const QString& styleName,
                            QString& parseTemplate)
{
    if (styleName.isEmpty())
        return false;
    const DovraField style = importFormats.SelectItem(listName).SelectItem(styleName);
    // Only this last step is tested; a missing list or style has to show up as a null parse. On
    // false, parseTemplate keeps what the caller had in it.
    const DovraField parse = style.r_Attr().SelectItem(kStyleParseAttr);
    if (!parse)
        return false;
    parseTemplate = parse.r_data().c_wstr();
    return true;
}

int ParsingStyles_FindByPrefix(const QStringList& names, QStringView prefix)
{
    if (prefix.isEmpty() || names.isEmpty())
        return -1;
    const qsizetype n = names.size();
    // Counts from 1 to n and takes the remainder: with three names it visits 1, 2, 0, so the first
    // entry is tried last. With a single name it visits 0 at once.
    for (qsizetype k = 1; k <= n; ++k) {
        const qsizetype i = k % n;
        if (QStringView(names[i]).startsWith(prefix, Qt::CaseInsensitive))
            return int(i);
    }
    return -1;
}
