#include "StyledLine.h"

#include <QDate>

int ExpandParsedYear(int year, int currentYear)
{
    if (currentYear <= 0)
        currentYear = QDate::currentDate().year();
    if (year >= 0 && year < 100) {
        // Files from this century must not land in the last one: the pivot follows
        // the clock, with one year of slack for files dated ahead.
        const int two = currentYear % 100;
        const int century = currentYear - two;
        return year <= two + 1 ? century + year : century - 100 + year;
    }
    if (year >= 100 && year < 1900)
        return year + 1900;
    return year;
}

namespace StyledLine_detail {

void ResetCells(QStringList& cells, const SParseStyle& style)
{
    cells.clear();
    for (qsizetype i = 0; i < style.columns.size(); ++i)
        cells.append(QString());
}

void SetCell(QStringList& cells, int column, const QString& text)
{
    if (column >= 0 && column < cells.size())
        cells[column] = text;
}

} // namespace StyledLine_detail
