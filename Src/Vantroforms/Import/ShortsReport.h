#pragma once
// The year-to-date short-position report and its writing into stored bars.
//
// Layout: line 1 a title, line 2 the date header (one date per pair of columns,
// day first "15/03/2019" or year first "2019-03-15": the first number is the
// year when written with three digits or more and the last is shorter or
// smaller; the year is widened by the importers' year rule, ExpandParsedYear in
// StyledLine.h, so "15/03/19" is 2019-03-15), lines 3 and 4 ignored, then
// one row per stock: description, code, and per date a pair (shares reported short,
// their share of the issue in percent). A report whose first lines do not begin
// with ',' is tab-separated with decimal commas and is read as if converted.
//
// Bounds: the date table is as long as the header; each row has one slot per
// date. A row is a bad line (listed with its number and reason; the parse goes on)
// when a pair has only one value, a non-empty pair lies past the last date, a
// share does not fit its integer in thousandths of a percent, a value is not
// finite, a position lies beyond kStoredBarMaxValue (StoredBar.h), a text field is 128 characters or longer, or the scanner refuses it.
// Lines are read by ImportTextReader (at most 65536 characters each); UTF-16LE
// without a mark is taken only when the bytes show it (zero high bytes); a file
// that is not UTF-8 is read as Latin-1 (the summary's bLatin1).
//
// Every Parse starts from an empty row table. A code seen again keeps its first
// row (the later line is listed as repeated).
//
// Errors: a file that cannot be opened or decoded, one that ends before line 4,
// and a header the scanner refuses raise a Qelpevent (the given module, the path);
// rows read before stay. Threads: any one thread; the tree as for PriceImport.h.
#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "CLParser.h"
#include "DovraField.h"
#include "EoDImport.h"
#include "PriceImport.h"

class VantroMgr;
class ImportTextReader;

inline constexpr qsizetype kShortsLineMax = 65536;

struct ShortsRow {
    QString sDescription;
    QString sCode;
    std::vector<double> shorts;   // per date: shares reported short (0: none)
    std::vector<int> shares;      // per date: thousandths of a percent
};

class ShortsReport
{
public:
    // Parses a file; the row table is emptied first.
    void Parse(const QString& path, const QString& module, int previewRows = 50, const ImportProgress& progress = {});
    // The same on bytes in memory (name stands in for the path).
    void ParseBytes(const QByteArray& bytes, const QString& name, const QString& module, int previewRows = 50);
    void Clear();
    // The year two-digit header years are widened against; 0 (the default): this year.
    void SetCurrentYear(int year) { m_currentYear = year; }

    // The header's dates in column order; an invalid QDate where the header's
    // date is no calendar date or its year lies outside the importers' years
    // (nothing is written for it; the header is then a listed bad line).
    const QList<QDate>& Dates() const { return m_dates; }
    // The column headings of the dates ("%04i-%02i-%02i", the year widened).
    const QStringList& DateHeadings() const { return m_headings; }
    // Rows by code (exact, case-sensitive).
    const QMap<QString, ShortsRow>& Rows() const { return m_rows; }
    const ImportParseSummary& Summary() const { return m_summary; }
    bool HasRows() const { return !m_rows.isEmpty(); }

private:
    void Read(ImportTextReader& reader, const QString& module, int previewRows, const ImportProgress& progress);
    // Reads the dates; returns why dates of the header give no date (empty: none).
    QString ReadHeader(QString& line);
    // A row's outcome: empty when kept (or defective pair), else the reason.
    QString ReadRow(QString& line, ShortsRow& row, QStringList* cells);

    QList<QDate> m_dates;
    QStringList m_headings;
    QMap<QString, ShortsRow> m_rows;
    ImportParseSummary m_summary;
    bool m_decimalComma = false;
    int m_currentYear = 0;
    std::unique_ptr<CLParser> m_parser;   // one for every row: its buffers are reused
};

// Shares of a report value: percent to thousandths of a percent, truncated toward
// zero after undoing the binary rounding of the multiplication (0.57 gives 570).
// False when the result does not fit an int or the value is not finite.
bool ShortsReport_ShareOf(double percent, int& share);

struct ShortsWriteSummary {
    qsizetype nDataSets = 0;   // data sets whose bars changed
    qsizetype nBars = 0;       // bars whose record changed
    QStringList failed;        // data sets not written: "<path>: <reason>"
};

// Writes the report into the bars of every data set below node whose name is a
// row's code (exact case): "$SHORTS" (int 0) is declared on the data set, then per
// date the existing bar item of the period receives the pair (WriteShortsToBarItem:
// nothing for 0 shorts, nothing over a stored value without overwrite; no item is
// created). Data sets are paged in first and out after, as in PriceImport.h.
ShortsWriteSummary WriteShortsReportBelow(const DovraField& node, const ShortsReport& report, BarPeriod period,
                                          bool overwrite, VantroMgr* mgr, const ImportProgress& progress = {});
