#include "StyledLine.h"

#include <QDate>

int ExpandParsedYear(int year, int digits, int currentYear)
{
    // Four digits or more name the year itself: "1896" is 1896, "0096" the year 96.
    if (digits >= 4)
        return year;
    if (currentYear <= 0)
        currentYear = QDate::currentDate().year();
    if (year >= 0 && year < 100) {
        // Files from this century must not land in the last one: the pivot follows
        // the clock, with one year of slack for files dated ahead.
        const int two = currentYear % 100;
        const int century = currentYear - two;
        return year <= two + 1 ? century + year : century - 100 + year;
    }
    // A value of 100 to 999 counts from 1900, as C's broken-down time writes a year (124 is 2024).
    if (year >= 100 && year < 1900)
        return year + 1900;
    return year;
}

bool ImportYearHeld(int year) { return year >= kImportFirstYear && year <= kImportLastYear; }

QString ImportYearFault(int year)
{
    return QStringLiteral("Year %1 is outside %2 to %3").arg(year).arg(kImportFirstYear).arg(kImportLastYear);
}

QDate CalendarDates::Of(int year, int month, int day)
{
    if (year < 1)
        return QDate(year, month, day);
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return QDate();
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    if (day > kDays[month - 1] + (month == 2 && leap))
        return QDate();
    // Days from the start of the Julian period, counting years from March so the
    // leap day comes last; every quotient here is of a positive number.
    const int march = month < 3 ? 1 : 0;
    const qint64 y = qint64(year) + 4800 - march;
    const int m = month + 12 * march - 3;
    return QDate::fromJulianDay(day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045);
}

QString StyleItemHeading(const SParseStyle& style, qsizetype index)
{
    const int column = index >= 0 && index < style.items.size() ? style.items[index].nColumn : -1;
    if (column >= 0 && column < style.columns.size() && !style.columns[column].sHeading.isEmpty())
        return style.columns[column].sHeading;
    return QStringLiteral("Field %1").arg(index + 1);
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
