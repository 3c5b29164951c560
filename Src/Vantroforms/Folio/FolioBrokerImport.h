#pragma once
// Broker transaction files into a portfolio account, without any window: lines
// read by a transaction style (TransLineParser) from the importers' text-file
// reader, then written as contract records into year folders below the target
// (the transactions folder, or a dividends folder: both keep contract records).
//
// A line gives a trade only when it fits the style and is sound: a calendar
// date; a buy-or-sell text "Buy", "Sell", "B" or "S" in any case (stored 'B'
// or 'S'; brokers' exports write either); a contract number of 1 to 127
// characters; a code of 1 to 15; a company of at most 127; a quantity, unit
// price and date by the contract rule (FolioContractRule.h: whole units of 0
// or more, a price of 0 or more, the years 1900 to 9999). Any other line (blank
// lines aside) is a bad line, listed with its number and the reason, and the
// read goes on with the next line: that includes a line the scanner raises an
// error on (a quoted "1,000" read by a plain number field), listed as
// "<field>: <the scanner's text>". A contract number read before (its case
// ignored) drops the later line, listed as repeated.
//
// Years: the importers' one rule (ExpandParsedYear, StyledLine.h). A year
// written with four digits or more is taken as written, so "0000" and "1896"
// are refused by the date rule, never filed as 2000 or 3796; one written with
// one or two digits takes the century from the clock, with one year of slack
// for files dated ahead (in 2026: 00 to 27 are 2000 to 2027, 28 to 99 are 1928
// to 1999); three digits count from 1900 (124 is 2024).
//
// Files: read by ImportTextReader; a file that is not UTF-8 is read as
// Latin-1, each byte one character, and the summary says so (bLatin1).
//
// Amounts a line lacks hold kStoredBarNoValue in the trade and are never
// written. Values are stored as read, never rounded.
//
// Ownership: the parse keeps its trades; writes go through handles into the
// caller's tree. A trade list larger than kFolioHugeTradeBytes asks for huge
// pages, so a large file does not fault its room in 4 KB at a time. Threads:
// one thread per object; the tree's own rule. Errors:
// a file that cannot be opened, or that holds NUL bytes without a UTF-16 mark,
// raises a Qelpevent under the given module, trades read before it stay.
#include "FolioRecords.h"
#include "PriceImport.h"
#include "TransImport.h"

#include <QHash>
#include <QList>
#include <QString>
#include <unordered_set>
#include <vector>

class ImportTextReader;

struct SFolioTrade {
    QString code, company, contractNo;
    double date = 0;   // day number, midnight
    QChar tradeType;   // 'B' or 'S'
    double qty = kStoredBarNoValue, unitPrice = kStoredBarNoValue, tradeValue = kStoredBarNoValue;
    double brokerage = kStoredBarNoValue, gst = kStoredBarNoValue, totalValue = kStoredBarNoValue;
};

// Contract numbers compare as their lower case (QString::toLower); an ASCII
// one is hashed and compared without a lower-case copy.
struct FolioContractHash {
    size_t operator()(const QString& s) const;
};
struct FolioContractEq {
    bool operator()(const QString& a, const QString& b) const;
};

// Indices by contract number (FolioContractHash/Eq) in an open-addressed
// table, no allocation per entry; the numbers stay with the caller, who
// reads them by index.
class FolioContractSlots
{
public:
    static quint32 Hash(const QString& number) { return quint32(FolioContractHash()(number)); }
    void Reserve(qsizetype n);                 // room for n entries
    void Clear() { m_slots.clear(); m_count = 0; }
    // The index entered under that number, or -1.
    template <class NumberAt>
    qint32 Find(const QString& number, quint32 hash, const NumberAt& numberAt) const
    {
        if (m_slots.empty())
            return -1;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask; m_slots[i].index >= 0; i = (i + 1) & mask) {
            const Slot& s = m_slots[i];
            if (s.hash == hash && FolioContractEq()(numberAt(s.index), number))
                return s.index;
        }
        return -1;
    }
    void Insert(quint32 hash, qint32 index);   // a number Find does not know

private:
    struct Slot {
        qint32 index = -1;
        quint32 hash = 0;
    };
    std::vector<Slot> m_slots;
    qsizetype m_count = 0;
};

// A trade list's room above which it asks for huge pages.
constexpr qsizetype kFolioHugeTradeBytes = qsizetype(4) << 20;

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
    // The parser over one line (the ASCII bytes, or the text); a scanner error is
    // the line's reason in `why` ("Quantity: <the scanner's text>"), the read goes on.
    bool Scan(bool isAscii, QStringView text, QByteArrayView ascii, STransRecord& r, QStringList* cells, QString* why);
    // The trade kept is appended; copied to `t` as well when given.
    bool Take(bool parsed, QStringView line, const STransRecord& r, SFolioTrade* t, QString* why, bool* repeated);
    void Read(ImportTextReader& reader, const QString& module, int previewRows, const ImportProgress& progress);
    // One shared copy of a text many lines repeat (codes, companies).
    QString Shared(QStringView text);

    struct TextHash {
        using is_transparent = void;
        size_t operator()(QStringView s) const { return qHash(s); }
    };
    struct TextEq {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const { return a == b; }
    };

    TransLineParser m_parser;
    QList<SFolioTrade> m_trades;
    // False when a trade holds that contract number already; otherwise the
    // trade about to be appended is entered under it.
    bool EnterContract(const QString& contractNo);
    FolioContractSlots m_contracts;   // the trades' indices
    std::unordered_set<QString, TextHash, TextEq> m_texts;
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
// A write that took any line is announced once at the target (FolioAnnounce).
FolioBrokerWrite FolioWriteTrades(const DovraField& target, const QList<SFolioTrade>& trades, bool overwrite);
