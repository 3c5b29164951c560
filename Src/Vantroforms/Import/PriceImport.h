#pragma once
// The window-free price import: a price file through a parsing style into a compact
// record table, and the table into the bars of a store's data sets. The importer
// dialogs, the download-folder monitors and the benchmarks share it.
//
// Parse: the file is read by ImportTextReader (UTF-8 or UTF-16 with a mark, any
// other bytes as Latin-1, which the summary says; LF, CRLF, CR). A line that gives no record is a bad line: listed with its number and
// counted, and the parse goes on. Keyed tables (the bulk end-of-day import, a file of
// one market on one day) keep the first record of a code; every later line of that
// code is listed as repeated and counted. Records are kept as plain arrays, never as
// one object per line; the summary keeps only the first rows for a preview and the
// listed lines (texts cut to 128 characters, at most kImportMaxNotes of them).
//
// Write: data sets are items below the target carrying "$OHLCvs", "$OHLCv" or
// "OHLCv", reached through items carrying "$Folder". With a store manager, each data
// set written is paged in first and paged out after (unloaded again when it was not
// in memory before), so that the page-out merge never replaces stored values and
// memory holds only the data sets being written. A data set whose page-in fails is
// not written: it is listed with the reason and the rest go on. Each page-out writes
// one page file whole (old or new on disk, never half).
//
// Errors: a file that cannot be opened or decoded raises a Qelpevent with the given
// module and the path; records read before it stay in the table. Threads: any one
// thread per call; the tree must not be changed by another thread meanwhile.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "DovraField.h"
#include "EoDImport.h"

class VantroMgr;

inline constexpr qsizetype kImportMaxNotes = 10000;
// Longest price line read, in characters. A line of 512 characters or more is not
// cut and parsed in part: it is listed as overlong, counted as bad and dropped, and
// reading goes on with the next line (the file's later lines are never lost).
inline constexpr qsizetype kPriceLineMax = 511;

// Progress: done and total in the same unit (bytes while parsing, data sets while
// writing). Called often; must be cheap.
using ImportProgress = std::function<void(qint64 done, qint64 total)>;

// A listed line.
struct ImportLineNote {
    enum Kind { Bad, Repeated, Overlong };
    qsizetype nLine = 0;   // 1-based
    Kind kind = Bad;
    QString sText;         // the line (a bad line: why, then the line), cut to 128 characters
};

// A preview row: the style's columns for a line.
struct ImportPreviewRow {
    qsizetype nLine = 0;
    bool bKept = false;
    QStringList cells;
};

struct ImportParseSummary {
    qsizetype nLines = 0;      // lines read (blank ones included)
    qsizetype nRecords = 0;    // records kept
    qsizetype nBad = 0;        // lines that gave no record (blank lines aside)
    qsizetype nRepeated = 0;   // lines dropped for a code kept before
    bool bLatin1 = false;      // the file is not UTF-8: read as Latin-1, each byte one character
    QList<ImportLineNote> notes;        // bad, repeated and overlong lines in file order
    QList<ImportPreviewRow> firstRows;  // the first lines of the file
};

// Records in file order as arrays: a code table and one packed bar per record.
class EoDRecordTable
{
public:
    // keyed: one record per code (the first stays; Add refuses later ones).
    explicit EoDRecordTable(bool keyed) : m_keyed(keyed) {}

    // False (nothing kept) when keyed and the code is already there.
    bool Add(const SEoDRecord& record);
    void Clear();
    // Room for about `records` more records, so that a large file grows no array
    // while it is read (growth copies and fresh pages cost more than the parse).
    void Reserve(qsizetype records);
    qsizetype Size() const { return qsizetype(m_bars.size()); }
    bool IsEmpty() const { return m_bars.empty(); }
    bool IsKeyed() const { return m_keyed; }

    // Record i (file order).
    SEoDRecord At(qsizetype i) const;
    QString CodeOf(qsizetype i) const { return CodeText(m_bars[size_t(i)].code); }
    // Keyed tables: the record of a code (exact, case-sensitive), -1 when none.
    qsizetype IndexOf(const QString& code) const;
    // The first non-empty code in file order; empty when none.
    QString FirstCode() const;

private:
    struct Packed {
        int ymd;
        int code;
        double open, high, low, close, volume;
    };
    // Codes live in one character arena with an open-addressed index of code ids:
    // no allocation per code, so the cost per line stays flat however many codes a
    // file holds.
    QStringView CodeView(int id) const;
    QString CodeText(int id) const { return CodeView(id).toString(); }
    int FindCode(QStringView code, size_t hash) const;
    void GrowIndex();

    bool m_keyed;
    std::vector<Packed> m_bars;
    std::vector<char16_t> m_codeChars;
    std::vector<quint32> m_codeStart{0};     // per code id its first character; one more at the end
    std::vector<size_t> m_codeHash;          // per code id
    std::vector<int> m_slots;                // code id + 1, 0 when free; size a power of two
    std::vector<qsizetype> m_firstOfCode;    // per code id: its first record
};

// Reads a price file through the parser into the table. previewRows: how many
// first lines the summary keeps as rows. Returns the summary (also on a raised
// error, through out, which holds what was read before it).
void ParsePriceFile(const QString& path, EoDLineParser& parser, EoDRecordTable& table, const QString& module,
                    ImportParseSummary& out, int previewRows = 50, const ImportProgress& progress = {});

struct ImportWriteSummary {
    qsizetype nDataSets = 0;   // data sets written
    qsizetype nRecords = 0;    // records written
    qsizetype nUnmatched = 0;  // records of the table no data set took (keyed tables)
    QStringList failed;        // data sets not written: "<path>: <reason>"
};

// The data sets below node (the node itself when it is one), depth first.
bool PriceImport_IsDataSet(const DovraField& node);
void PriceImport_ForEachDataSet(const DovraField& node, const std::function<void(const DovraField&)>& visit);

// Bulk end-of-day: every data set below node whose name is a code of the keyed
// table receives that code's record. Sets page flag 1 on each data set written.
// With `batched` the page files are written into one VantroSaveBatch committed
// at the end (one disk sync for all instead of two per data set; until then
// the data sets stay in memory); a commit that fails adds one line to `failed`
// and leaves those data sets changed in memory, their page files as they were.
ImportWriteSummary WriteEoDTableBelow(const DovraField& node, const EoDRecordTable& table, BarPeriod period,
                                      bool overwrite, VantroMgr* mgr, const ImportProgress& progress = {},
                                      bool batched = false);

// Single data set: the first price data set below node whose name equals code
// ignoring case; void when none (or code is empty).
DovraField PriceImport_FindDataSet(const DovraField& node, const QString& code);
// Writes the records of the table whose code is empty or equals stockCode (with
// regard to case) into the data set, in file order, paging it in first and out
// after. A failed page-in raises (nothing written).
ImportWriteSummary WriteEoDTableToDataSet(const DovraField& dataSet, const QString& stockCode,
                                          const EoDRecordTable& table, BarPeriod period, bool overwrite,
                                          VantroMgr* mgr);

// Runs body on a data set paged in for it (PriceImportPage); body returns whether
// it changed the data set, which is then marked changed. A failure (page-in,
// body, page-out) appends "<path>: <reason>" to failed. True when nothing failed.
bool PriceImport_WriteDataSet(VantroMgr* mgr, const DovraField& set, QStringList& failed,
                              const std::function<bool()>& body);

// Pages a data set in for writing and out after (see the header comment). Used by
// every importer that writes bars. Construction raises when the page-in fails.
class PriceImportPage
{
public:
    PriceImportPage(VantroMgr* mgr, const DovraField& dataSet);
    ~PriceImportPage();
    PriceImportPage(const PriceImportPage&) = delete;
    PriceImportPage& operator=(const PriceImportPage&) = delete;
    // Marks the data set changed (page flag 1) and announces the change
    // (VantroMgr::TriggerUPDATE), so the windows that follow it refill.
    void MarkChanged();
    // Pages out now (raises on failure); the destructor then does nothing.
    void Finish();

private:
    VantroMgr* m_mgr;
    DovraField m_set;
    bool m_wasIn = false;
    bool m_done = false;
};
