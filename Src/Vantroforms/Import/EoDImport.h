#pragma once
// End-of-day lines to records, and records to stored bars.
//
// A compiled style (ParsingStyles.h) is applied to each line of a price file: every
// field fragment is scanned in turn; a fragment that does not match abandons the
// line. A line gives a record when it was not abandoned, a year was read (widened
// by ExpandParsedYear, StyledLine.h) within kImportFirstYear to kImportLastYear,
// and its date is a real calendar date. Records become the bar records stored below a data set in the
// stored-bar tree (StoredBarTree.h).
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "CLParser.h"
#include "CompiledScan.h"
#include "DovraField.h"
#include "ParsingStyles.h"
#include "StoredBar.h"
#include "StoredBarTree.h"
#include "StyledLine.h"   // ExpandParsedYear, CalendarDates

// One line's record; values not read hold kStoredBarNoValue.
struct SEoDRecord {
    int nDay = 0;
    int nMonth = 0;
    int nYear = 0;
    QString sCode;
    double dOpen = kStoredBarNoValue;
    double dHigh = kStoredBarNoValue;
    double dLow = kStoredBarNoValue;
    double dClose = kStoredBarNoValue;
    double dVolume = kStoredBarNoValue;
    QDate date;   // valid only on a record the line gave
    int nYearDigits = 0;   // the digits the year was written with; 0 when none was read
};

// Applies one compiled end-of-day style to lines.
class EoDLineParser
{
public:
    // synthChecked: the checked synthesis boxes (SynthOpen ...); a box is used only
    // when the style does not read that price. currentYear 0: this year.
    explicit EoDLineParser(const SParseStyle& style, unsigned synthChecked = 0, int currentYear = 0);

    // Parses one line. True when it gives a record. cells, when given, receives the
    // preview row: one text per column of the style (empty where nothing shows).
    // A scanner error is raised as a Qelpevent and ends the caller's parse.
    bool ParseLine(QStringView line, SEoDRecord& record, QStringList* cells = nullptr);
    bool ParseLineLatin1(QByteArrayView line, SEoDRecord& record, QStringList* cells = nullptr);
    // Why a line gives no record, as the scanner found it: the first field that was not
    // read, by its column heading, and what it expected there ("Open: a number
    // expected"; "Close: the line ends before it"), or the date that is missing, of a
    // year outside the importers' years, or not in the calendar. Empty for a line that gives a record. Parses the line again.
    QString Explain(QStringView line);

    // Whether records were already kept: Open is synthesized from Close only then.
    // Set on every record ParseLine gives; callers that keep records elsewhere may set it.
    void SetHaveRecords(bool have) { m_haveRecords = have; }
    bool HaveRecords() const { return m_haveRecords; }

    const SParseStyle& Style() const { return m_style; }

    // Lines run through the style's compiled form when it has one (Compiled());
    // UseInterpreter(true) scans every fragment's text instead, the reference the
    // compiled form is checked against. Both give the same records and errors.
    bool Compiled() const { return m_compiled.Ready() && !m_interpret; }
    void UseInterpreter(bool on) { m_interpret = on; }

    // What the end-of-day walk passes to an item of that kind.
    static ScanFieldArg FieldArg(int kind);

private:
    template <class Scanner>
    bool Apply(Scanner& scanner, SEoDRecord& record, QStringList* cells);
    // Apply over the compiled form without a preview row: the compiled form's flat
    // walk, each item read straight into its slot.
    bool ApplyFlat(SEoDRecord& record);
    bool Finish(bool abandoned, SEoDRecord& record);
    void Synthesize(SEoDRecord& record) const;

    SParseStyle m_style;
    unsigned m_synth;
    int m_currentYear;
    bool m_haveRecords = false;
    bool m_interpret = false;
    CLParser m_parser;
    CompiledScan m_compiled;
    QString m_code;
    CalendarDates m_dates;
};

// ---------------------------------------------------------------------------
// Stored bars (the tree layout, BarPeriod and the period dates: StoredBarTree.h).

// Writes each of the record's prices and volume that holds a value (StoredBar_IsSet:
// above 1e-07 and at most kStoredBarMaxValue; NaN and infinities are no value) into
// the bar when overwrite is set or the stored value is unset. True when a value changed.
bool MergeRecordIntoBar(const SEoDRecord& record, StoredBar& bar, bool overwrite);

// Writes a record into a data set: finds or declares the period's bar item
// (StoredBar_DeclareItem: new items get a bar with missing values and the period's
// start date; every item passed gets permission 4 on its children), and merges the
// record into the target's bar. A target shorter than 44 bytes gets a new
// bar first; bytes past the 44 (short positions) are kept. False when the record has
// no valid date or the data set is void.
bool WriteRecordToDataSet(const DovraField& dataSet, const SEoDRecord& record, BarPeriod period, bool overwrite);

// The bar item of a date at a period below a data set, without creating anything
// (StoredBar_FindItem); void when a level is missing.
DovraField FindBarItem(const DovraField& dataSet, const QDate& date, BarPeriod period);

// Short positions on a stored bar item: a record of 44 to 55 bytes is first rebuilt
// as 56 (short position 0.0, share 0). Nothing when the record is shorter than 44 or
// shorts is 0, or (without overwrite) when a short position is already stored.
// share is in thousandths of a percent. Returns true when the stored bytes changed.
bool WriteShortsToBarItem(const DovraField& barItem, double shorts, int share, bool overwrite);
