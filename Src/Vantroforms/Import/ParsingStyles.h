#pragma once
// Parsing styles: a template of scan-language text with field tokens ("<Code>",
// "<YY>", "<Mon>", "<Open*100>", "<Close$>" ...), kept in the data tree under an
// import-formats item and compiled into one scan fragment per field.
//
// Store layout: importFormats / <style list> / <style name> @ "Parse" = template.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "DovraField.h"

// Kinds of a compiled end-of-day field.
enum ParseKind : int {
    ParseKind_Unknown = 0,
    ParseKind_Day = 1,
    ParseKind_Month = 2,
    ParseKind_Year = 3,
    ParseKind_Code = 4,
    ParseKind_Open = 5,
    ParseKind_High = 6,
    ParseKind_Low = 7,
    ParseKind_Close = 8,
    ParseKind_Volume = 9,
    ParseKind_Original = 10
};

// Kinds of a compiled transaction field (day, month, year and code as above).
enum TransKind : int {
    TransKind_Company = 5,
    TransKind_BoS = 6,
    TransKind_Quantity = 7,
    TransKind_UnitPrice = 8,
    TransKind_TradeValue = 9,
    TransKind_Brokerage = 10,
    TransKind_GST = 11,
    TransKind_ContractNo = 12,
    TransKind_TotalValue = 13,
    TransKind_Original = 14
};

// One compiled field.
struct SParseItem {
    int nKind = ParseKind_Unknown;
    QString sFragment;     // «[», the literals since the previous token, the field, «$C]»
    double dScale = 0.0;   // factor applied to a value; 0 when none
    int nColumn = 0;       // preview column of the field
};

struct SParseColumn {
    QString sHeading;
    int nWidth = 0;
};

// Bits of the prices a style reads: their synthesis boxes are disabled.
enum : unsigned { SynthOpen = 1, SynthHigh = 2, SynthLow = 4, SynthClose = 8, SynthAll = 15 };

// A compiled style: its fields in template order, the preview columns in order
// (each item's nColumn indexes them) and the prices it reads.
struct SParseStyle {
    QList<SParseItem> items;
    QList<SParseColumn> columns;
    unsigned nReadPrices = 0;
};

// End-of-day compiler: tokens Day DD Month Mon MM Year YY YYYY Code and the value
// tokens Open High Low Close Volume (with «$», «*N», «/N»). Always true.
bool CompileParsingStyle(QStringView parseTemplate, SParseStyle& out);
// Transaction compiler: the date and code tokens plus BoS ContractNo Company and the
// value tokens UnitPrice GST Brokerage TradeValue TotalValue Quantity. Always true.
bool CompileTransParsingStyle(QStringView parseTemplate, SParseStyle& out);

// ---------------------------------------------------------------------------
// Built-in styles.
struct SParsingStyleDef {
    const char16_t* name;
    const char16_t* parse;
};
// The seven end-of-day styles, in declaration order.
const QList<SParsingStyleDef>& ParsingDefs_EoDStyles();
// "ASIC - CSV" (a description, never compiled).
const SParsingStyleDef& ParsingDefs_ShortsStyle();
// "Commsec - CSV".
const SParsingStyleDef& ParsingDefs_TransactionStyle();

// Style list names.
inline const QString kStyleListEoD = QStringLiteral("OHLCvEoD");
inline const QString kStyleListTrades = QStringLiteral("Trades");
inline const QString kStyleListShorts = QStringLiteral("ShortsY2Date");
inline const QString kStyleListTransactions = QStringLiteral("Transactions");
inline const QString kStyleParseAttr = QStringLiteral("Parse");

// The built-in styles a list is declared with (none for an unknown list). Their
// templates are set again at every declaration, so they are read-only to users.
QList<SParsingStyleDef> ParsingDefs_BuiltIns(const QString& listName);

// Declaring a list: the list and each built-in style are declared keeping what
// exists (flag 0) or storing an empty value (flag 1); every built-in "Parse" is
// reset to its built-in template. Other lists and styles the user added are kept.
void ParsingDefs4EoD(const DovraField& importFormats, int flag);
void ParsingDefs4Shorts(const DovraField& importFormats, int flag);
// The single data-set importer's list "Trades" (the seven end-of-day styles).
void ParsingDefs4Trades(const DovraField& importFormats);
// The transaction and dividend importers' list "Transactions".
void ParsingDefs4Transactions(const DovraField& importFormats);

// ---------------------------------------------------------------------------
// Reading styles.
struct SParsingStyleEntry {
    QString sName;
    QString sParse;
    Qelpos position = QelposNone;
};
// Every child of the list that carries "Parse", in tree order; empty when the list
// is missing.
QList<SParsingStyleEntry> ParsingStyles_List(const DovraField& importFormats, const QString& listName);
// The same, sorted by name without regard to case (the order of the style boxes).
QList<SParsingStyleEntry> ParsingStyles_SortedList(const DovraField& importFormats, const QString& listName);
// Template of a style by its exact name (ignoring case); false when there is none.
bool ParsingStyles_Template(const DovraField& importFormats, const QString& listName, const QString& styleName,
                            QString& parseTemplate);
// Selection by a name's beginning, as the style boxes do it: the first entry,
// searching from the second and wrapping round, whose name begins with prefix
// (ignoring case). -1 when none matches or prefix is empty.
int ParsingStyles_FindByPrefix(const QStringList& names, QStringView prefix);
