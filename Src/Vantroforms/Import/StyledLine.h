#pragma once
// The walk every line importer makes through a compiled style: the preview row, the
// date fields and the rule that a failed field abandons the line. The importers only
// say where their own fields go. The pieces on the per-field path are inline: the
// bulk import runs them for every field of every line.
#include <QString>
#include <QStringList>

#include "CLParser.h"
#include "ParsingStyles.h"

// A year as read to a full year: two-digit years up to the current two-digit year
// plus one fall in the current century, the others in the previous one; 100 to
// 1899 get 1900 added (100 is 2000); other years stay. currentYear 0: this year.
int ExpandParsedYear(int year, int currentYear = 0);

// A value field: scaled by the item's factor and written to value only when read;
// its preview text (when cell is given) uses format. Returns the scanner's count.
inline int ScanStyledNumber(CLParser& parser, const SParseItem& item, double& value, const char* format, QString* cell)
{
    double v = 0;
    const int n = parser.Scanf(item.sFragment, {&v});
    if (n >= 1) {
        if (item.dScale != 0)
            v *= item.dScale;
        value = v;
        if (cell)
            *cell = QString::asprintf(format, v);
    }
    return n;
}

// A text field of at most maxLength characters into text (emptied first).
inline int ScanStyledText(CLParser& parser, const SParseItem& item, int maxLength, QString& text, QString* cell)
{
    text.truncate(0);
    const int n = parser.Scanf(item.sFragment, {maxLength, &text});
    if (n >= 1 && cell)
        *cell = text;
    return n;
}

namespace StyledLine_detail {
// cells: one empty text per column of the style.
void ResetCells(QStringList& cells, const SParseStyle& style);
void SetCell(QStringList& cells, int column, const QString& text);
} // namespace StyledLine_detail

// Walks the style's items over the line the parser holds. Day, month and year go to
// day, month and year (years widened by ExpandParsedYear); items of originalKind show
// the whole line; every other item goes to readField(item, QString* cell), which
// returns the scanner's count (below 1 fails the line) and, when cell is given, sets
// the field's preview text. After the first failure the preview row is cleared and
// only originalKind items still run. cells, when given, gets one text per column of
// the style. True when no field failed.
template <class ReadField>
bool ScanStyledLine(CLParser& parser, const SParseStyle& style, int originalKind, int currentYear, int& day,
                    int& month, int& year, QStringList* cells, ReadField&& readField)
{
    using namespace StyledLine_detail;
    if (cells)
        ResetCells(*cells, style);
    QString cell;
    bool abandoned = false;
    for (const SParseItem& item : style.items) {
        if (item.nKind != originalKind && (abandoned || parser.AtEnd()))
            continue;
        int n = 1;
        if (item.nKind == originalKind) {
            if (cells)
                SetCell(*cells, item.nColumn, parser.Line().toString());
        } else if (item.nKind == ParseKind_Day || item.nKind == ParseKind_Month || item.nKind == ParseKind_Year) {
            int v = 0;
            n = parser.Scanf(item.sFragment, {&v});
            if (n >= 1) {
                if (item.nKind == ParseKind_Day)
                    day = v;
                else if (item.nKind == ParseKind_Month)
                    month = v;
                else
                    year = v = ExpandParsedYear(v, currentYear);
                if (cells)
                    SetCell(*cells, item.nColumn, QString::number(v));
            }
        } else {
            n = readField(item, cells ? &cell : nullptr);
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
