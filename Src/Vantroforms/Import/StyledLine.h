#pragma once
// The walk every line importer makes through a compiled style: the preview row, the
// date fields and the rule that a failed field abandons the line. The importers only
// say where their own fields go. The pieces on the per-field path are inline: the
// bulk import runs them for every field of every line.
//
// The walk runs over either scanner of a line: the interpreter (CLParser, through
// InterpretedLine) or a style's compiled form (CompiledScan, through CompiledLine).
// Both answer the same for every line; the interpreter is the reference.
#include <QDate>
#include <QString>
#include <QStringList>

#include "CLParser.h"
#include "CompiledScan.h"
#include "ParsingStyles.h"

// The one year rule of every importer: a year as read, with the number of digits
// it was written with, to a full year. Four digits or more: the year as written
// ("1896" is 1896, "0096" is 96, "10000" is 10000). Fewer digits: the value
// decides, not how it was written. 0 to 99 up to the current two-digit year plus
// one fall in the current century, higher ones in the previous ("24" is 2024 and
// "96" is 1996 in 2026; "005" is the value 5, so 2005 like "05"); 100 to 999 get
// 1900 added ("124" is 2024); other values (a sign read) stay. currentYear 0:
// this year.
int ExpandParsedYear(int year, int digits, int currentYear = 0);

// The years an imported date may have: those the framework's date type holds
// (DovrauiDate.h). A line dated outside them is a listed bad line, whose reason
// is ImportYearFault ("Year 96 is outside 100 to 9999").
inline constexpr int kImportFirstYear = 100;
inline constexpr int kImportLastYear = 9999;
bool ImportYearHeld(int year);
QString ImportYearFault(int year);

// How many digits end at the scanner's cursor, looking back no further than from:
// the digits of a number field the scanner has just read from from (a date field
// ends its fragment, so its digits are the last ones read).
template <class Scanner>
inline int DigitsReadSince(const Scanner& scanner, qsizetype from)
{
    int digits = 0;
    for (qsizetype i = scanner.Cursor(); i > from && scanner.At(i - 1) >= u'0' && scanner.At(i - 1) <= u'9'; --i)
        ++digits;
    return digits;
}

// The date QDate(year, month, day) gives (invalid when the calendar has no such
// day), worked out by arithmetic for years from 1 on, and remembered: price files
// sorted by date repeat one date line after line.
class CalendarDates
{
public:
    QDate operator()(int year, int month, int day)
    {
        if (year != m_year || month != m_month || day != m_day) {
            m_date = Of(year, month, day);
            m_year = year;
            m_month = month;
            m_day = day;
        }
        return m_date;
    }
    static QDate Of(int year, int month, int day);

private:
    int m_year = 0, m_month = 0, m_day = 0;
    QDate m_date;   // the date of year 0, month 0, day 0: none
};

// The interpreter as a line scanner: each item's fragment text is scanned anew.
struct InterpretedLine {
    CLParser& parser;
    bool AtEnd() const { return parser.AtEnd(); }
    QString LineText() const { return parser.Line().toString(); }
    qsizetype Cursor() const { return parser.Cursor(); }
    char16_t At(qsizetype i) const { return i >= 0 && i < parser.Line().size() ? parser.Line()[i].unicode() : 0; }
    int ScanInt(qsizetype, const SParseItem& item, int& v) { return parser.Scanf(item.sFragment, {&v}); }
    int ScanDouble(qsizetype, const SParseItem& item, double& v) { return parser.Scanf(item.sFragment, {&v}); }
    int ScanText(qsizetype, const SParseItem& item, int width, QString& text)
    {
        return parser.Scanf(item.sFragment, {width, &text});
    }
};

// A compiled style as a line scanner: items are run by their index in the style.
struct CompiledLine {
    CompiledScan& scan;
    bool AtEnd() const { return scan.AtEnd(); }
    QString LineText() const { return scan.LineText(); }
    qsizetype Cursor() const { return scan.Cursor(); }
    char16_t At(qsizetype i) const { return scan.At(i); }
    int ScanInt(qsizetype index, const SParseItem&, int& v) { return scan.ScanInt(index, v); }
    int ScanDouble(qsizetype index, const SParseItem&, double& v) { return scan.ScanDouble(index, v); }
    int ScanText(qsizetype index, const SParseItem&, int width, QString& text)
    {
        return scan.ScanText(index, width, text);
    }
};

// A value field: scaled by the item's factor and written to value only when read;
// its preview text (when cell is given) uses format. Returns the scanner's count.
template <class Scanner>
inline int ScanStyledNumber(Scanner& scanner, qsizetype index, const SParseItem& item, double& value,
                            const char* format, QString* cell)
{
    double v = 0;
    const int n = scanner.ScanDouble(index, item, v);
    if (n >= 1) {
        if (item.dScale != 0)
            v *= item.dScale;
        value = v;
        if (cell)
            *cell = QString::asprintf(format, v);
    }
    return n;
}

inline int ScanStyledNumber(CLParser& parser, const SParseItem& item, double& value, const char* format, QString* cell)
{
    InterpretedLine line{parser};
    return ScanStyledNumber(line, 0, item, value, format, cell);
}

// A text field of at most maxLength characters into text (emptied first).
template <class Scanner>
inline int ScanStyledText(Scanner& scanner, qsizetype index, const SParseItem& item, int maxLength, QString& text,
                          QString* cell)
{
    text.truncate(0);
    const int n = scanner.ScanText(index, item, maxLength, text);
    if (n >= 1 && cell)
        *cell = text;
    return n;
}

inline int ScanStyledText(CLParser& parser, const SParseItem& item, int maxLength, QString& text, QString* cell)
{
    InterpretedLine line{parser};
    return ScanStyledText(line, 0, item, maxLength, text, cell);
}

// The column heading of the style's item index, or "Field <index + 1>" when it
// shows in no column with a heading: how a bad line names the field at fault.
QString StyleItemHeading(const SParseStyle& style, qsizetype index);

namespace StyledLine_detail {
// cells: one empty text per column of the style.
void ResetCells(QStringList& cells, const SParseStyle& style);
void SetCell(QStringList& cells, int column, const QString& text);
} // namespace StyledLine_detail

// Walks the style's items over the line the scanner holds. Day, month and year go
// to day, month and year (years widened by ExpandParsedYear; yearDigits gets the
// digits the year was written with, 0 when no year was read); items of originalKind
// show the whole line; every other item goes to readField(index, item, QString*
// cell), which returns the scanner's count (below 1 fails the line) and, when cell
// is given, sets the field's preview text. After the first failure the preview row
// is cleared and only originalKind items still run. cells, when given, gets one text
// per column of the style. True when no field failed.
template <class Scanner, class ReadField>
bool ScanStyledLineWith(Scanner& scanner, const SParseStyle& style, int originalKind, int currentYear, int& day,
                        int& month, int& year, int& yearDigits, QStringList* cells, ReadField&& readField)
{
    using namespace StyledLine_detail;
    if (cells)
        ResetCells(*cells, style);
    yearDigits = 0;
    QString cell;
    bool abandoned = false;
    for (qsizetype index = 0; index < style.items.size(); ++index) {
        const SParseItem& item = style.items[index];
        if (item.nKind != originalKind && (abandoned || scanner.AtEnd()))
            continue;
        int n = 1;
        if (item.nKind == originalKind) {
            if (cells)
                SetCell(*cells, item.nColumn, scanner.LineText());
        } else if (item.nKind == ParseKind_Day || item.nKind == ParseKind_Month || item.nKind == ParseKind_Year) {
            int v = 0;
            const qsizetype from = scanner.Cursor();
            n = scanner.ScanInt(index, item, v);
            if (n >= 1) {
                if (item.nKind == ParseKind_Day) {
                    day = v;
                } else if (item.nKind == ParseKind_Month) {
                    month = v;
                } else {
                    yearDigits = DigitsReadSince(scanner, from);
                    year = v = ExpandParsedYear(v, yearDigits, currentYear);
                }
                if (cells)
                    SetCell(*cells, item.nColumn, QString::number(v));
            }
        } else {
            n = readField(index, item, cells ? &cell : nullptr);
            if (n >= 1 && cells)
                SetCell(*cells, item.nColumn, cell);
        }
        if (n < 1) {
            abandoned = true;
            if (cells) {
                for (QString& c : *cells)
                    c.clear();
            }
        }
    }
    return !abandoned;
}

// The same walk over the interpreter, readField(item, QString* cell).
template <class ReadField>
bool ScanStyledLine(CLParser& parser, const SParseStyle& style, int originalKind, int currentYear, int& day,
                    int& month, int& year, int& yearDigits, QStringList* cells, ReadField&& readField)
{
    InterpretedLine line{parser};
    return ScanStyledLineWith(line, style, originalKind, currentYear, day, month, year, yearDigits, cells,
                              [&](qsizetype, const SParseItem& item, QString* cell) { return readField(item, cell); });
}
