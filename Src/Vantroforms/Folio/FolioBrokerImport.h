#pragma once
// Broker transaction files into a portfolio account, without any window: lines
// read by a transaction style (TransLineParser) from the importers' text-file
// reader, then written as contract records into year folders below the target
// (the transactions folder, or a dividends folder: both keep contract records).
//
// A line gives a trade only when it fits the style and is sound: a calendar
// date; a buy-or-sell text "Buy", "Sell", "B" or "S" in any case (stored 'B'
// or 'S'); a contract number of 1 to 127 characters; a code of 1 to 15; a
// company of at most 127. Any other line (blank lines aside) is a bad line,
// listed with its number and the reason. A contract number read before (its
// case ignored) drops the later line, listed as repeated.
//
// Amounts a line lacks hold kStoredBarNoValue in the trade and are never
// written. Values are stored as read, never rounded.
//
// Ownership: the parse keeps its trades; writes go through handles into the
// caller's tree. Threads: one thread per object; the tree's own rule. Errors:
// a file that cannot be opened or decoded raises a Qelpevent under the given
// module, trades read before it stay.
#include "FolioRecords.h"
#include "PriceImport.h"
#include "TransImport.h"

#include <QHash>
#include <QList>
#include <QString>

class ImportTextReader;

struct SFolioTrade {
    QString code, company, contractNo;
    double date = 0;   // day number, midnight
    QChar tradeType;   // 'B' or 'S'
    double qty = kStoredBarNoValue, unitPrice = kStoredBarNoValue, tradeValue = kStoredBarNoValue;
    double brokerage = kStoredBarNoValue, gst = kStoredBarNoValue, totalValue = kStoredBarNoValue;
};

class FolioBrokerParse
{
public:
    // currentYear 0: this year (for two-digit years).
    explicit FolioBrokerParse(const SParseStyle& style, int currentYear = 0);

    // Reads a file (or bytes standing for one) after what was read before.
    void ParseFile(const QString& path, const QString& module, int previewRows = 50,
                   const ImportProgress& progress = {});
    void ParseBytes(const QByteArray& bytes, const QString& module, int previewRows = 50);

    // One line: true when it gave a trade (appended); otherwise `why` says why
    // (empty for a blank line or a repeated contract, see `repeated`).
    bool ParseLine(QStringView line, SFolioTrade& trade, QString* why, bool* repeated, QStringList* cells = nullptr);

    const QList<SFolioTrade>& Trades() const { return m_trades; }
    const ImportParseSummary& Summary() const { return m_summary; }
    void Clear();

private:
    bool Take(bool parsed, QStringView line, const STransRecord& r, SFolioTrade& t, QString* why, bool* repeated);
    void Read(ImportTextReader& reader, const QString& module, int previewRows, const ImportProgress& progress);

    TransLineParser m_parser;
    QList<SFolioTrade> m_trades;
    QHash<QString, qsizetype> m_contracts;   // lower-case contract number -> trade index
    ImportParseSummary m_summary;
};

struct FolioBrokerWrite {
    qsizetype nNew = 0;       // records made
    qsizetype nExisting = 0;  // records already there (kept, or overwritten)
    QStringList refused;      // lines not written to keep the bookings sound: "<contract>: <why>"
};

// Writes the trades below target: each into the record of its contract number
// wherever it lies in the account (the target's subtree), or a new record in the
// year folder "Y%04d" of its date. Every record written takes the save's stamp.
// With overwrite an existing record's items take the trade's values; a record
// in the year folder of its old date moves to its new date's. A booked record
// ("QtyBkd" above 0 or naming a counterpart) whose code (case aside), type,
// date or quantity the line would change is left whole, the line listed in
// `refused` and not counted. Without overwrite only missing items are added.
FolioBrokerWrite FolioWriteTrades(const DovraField& target, const QList<SFolioTrade>& trades, bool overwrite);
