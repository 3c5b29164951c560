#pragma once
// Broker transaction lines through a compiled transaction style
// (CompileTransParsingStyle): one trade per line.
#include <QByteArrayView>
#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

#include "CLParser.h"
#include "CompiledScan.h"
#include "ParsingStyles.h"
#include "StoredBar.h"

// One line's trade; values not read hold kStoredBarNoValue ("no value").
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
};

class TransLineParser
{
public:
    // currentYear 0: this year (for two-digit years).
    explicit TransLineParser(const SParseStyle& style, int currentYear = 0);

    // True when the line gives a trade: no field failed and the year, after
    // widening, is above 100 (the date itself may still be invalid). cells, when
    // given, receives the preview row. Scanner errors are raised as Qelpevent.
    bool ParseLine(QStringView line, STransRecord& record, QStringList* cells = nullptr);
    bool ParseLineLatin1(QByteArrayView line, STransRecord& record, QStringList* cells = nullptr);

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
    bool m_interpret = false;
    CLParser m_parser;
    CompiledScan m_compiled;
    QString m_text;
};
