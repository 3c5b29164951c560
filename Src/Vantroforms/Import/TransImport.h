#pragma once
// Broker transaction lines through a compiled transaction style
// (CompileTransParsingStyle): one trade per line.
//
// Years: widened by the importers' one rule, ExpandParsedYear (StyledLine.h): one
// written with four digits or more is taken as written, so "0000" stays 0 for
// the caller's date rule to refuse instead of becoming 2000; fewer digits follow
// the pivot (in 2026, 20 is 2020 and 95 is 1995) or count from 1900 (124 is 2024).
//
// After a line that gave no trade, or whose scan raised, the parser tells which
// field it was at (FailedField, LastField), so a caller can list the line with
// its reason and go on with the next one.
#include <QByteArrayView>
#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

#include "CLParser.h"
#include "CompiledScan.h"
#include "ParsingStyles.h"
#include "StoredBar.h"
#include "StyledLine.h"

// One line's trade; values not read hold kStoredBarNoValue ("no value"). The
// parser reads into the record's own texts: a caller that keeps them beyond the
// next line takes copies, or the next line allocates them anew.
struct STransRecord {
    int nDay = 0;
    int nMonth = 0;
    int nYear = 0;
    QString sCode;
    QString sCompany;
    QString sContractNo;
    QChar cTradeType;   // first character of the buy-or-sell text, NUL when none
    QString sBoS;       // the buy-or-sell text as read
    double dQuantity = kStoredBarNoValue;
    double dUnitPrice = kStoredBarNoValue;
    double dTradeValue = kStoredBarNoValue;
    double dBrokerage = kStoredBarNoValue;
    double dGST = kStoredBarNoValue;
    double dTotalValue = kStoredBarNoValue;
    QDate date;   // invalid when day, month and year are no calendar date
    int nYearDigits = 0;   // the digits the year was written with; 0 when none was read
};

class TransLineParser
{
public:
    // currentYear 0: this year (for two-digit years).
    explicit TransLineParser(const SParseStyle& style, int currentYear = 0);

    // True when the line gives a trade: no field failed and a year was read (the
    // date itself may still be invalid or out of any range). cells, when given,
    // receives the preview row. Scanner errors are raised as Qelpevent.
    bool ParseLine(QStringView line, STransRecord& record, QStringList* cells = nullptr);
    bool ParseLineLatin1(QByteArrayView line, STransRecord& record, QStringList* cells = nullptr);

    // Of the last line: the first field that read nothing, by its column heading,
    // and what it expected there ("Quantity: a number expected"); empty when every
    // field was read (a line without a year then).
    QString FailedField() const;
    // Of the last line: the heading of the field the scan was reading last (the
    // one a scanner error stopped at).
    QString LastField() const { return StyleItemHeading(m_style, m_item); }

    // As EoDLineParser: the compiled form when the style has one, else (or with
    // UseInterpreter(true)) the interpreter; both give the same trades and errors.
    bool Compiled() const { return m_compiled.Ready() && !m_interpret; }
    void UseInterpreter(bool on) { m_interpret = on; }

    // What the transaction walk passes to an item of that kind.
    static ScanFieldArg FieldArg(int kind);

private:
    template <class Scanner>
    bool Apply(Scanner& scanner, STransRecord& record, QStringList* cells);

    SParseStyle m_style;
    int m_currentYear;
    qsizetype m_item = -1;         // the item being read
    qsizetype m_failedItem = -1;   // the first that read nothing
    ScanFieldArg m_failedArg = ScanFieldArg::None;
    bool m_interpret = false;
    CLParser m_parser;
    CompiledScan m_compiled;
};
