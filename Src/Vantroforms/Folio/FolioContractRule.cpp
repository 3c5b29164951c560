/*
 * Tests a contract's three figures in a fixed order, quantity, price, date, and words the first
 * fault found; an empty string means all three pass.
 */
#include "FolioContractRule.h"

#include <QDate>
#include <QLocale>

#include <cmath>

namespace FolioContractRule_detail {

QString Number(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// Day numbers of 1900-01-01 and 10000-01-01: the window is [first, end).
constexpr double kWindowFirstDay = 2;
// Exclusive, so the last day keeps its time of day: 2958465.99 passes, 2958466 does not.
constexpr double kWindowEndDay = 2958466;

} // namespace FolioContractRule_detail

using namespace FolioContractRule_detail;

QString FolioYearFault(int year)
{
    if (year >= kFolioFirstYear && year <= kFolioLastYear)
        return QString();
    return QStringLiteral("year %1 is outside %2 to %3").arg(year).arg(kFolioFirstYear).arg(kFolioLastYear);
}

QString FolioContractFault(double qty, double unitPrice, double date)
{
    // Written as a negated "in range" so that NaN, which fails every comparison, is a fault too;
    // 100.5 fails on trunc.
    if (qty != kFolioNoValue && !(qty >= 0 && qty <= kFolioQtyMax && qty == std::trunc(qty)))
        return QStringLiteral("quantity %1 is not a whole number of units from 0 to %2").arg(Number(qty), Number(kFolioQtyMax));
    if (unitPrice != kFolioNoValue && !(std::isfinite(unitPrice) && unitPrice >= 0))
        return QStringLiteral("unit price %1 is not a number of 0 or more").arg(Number(unitPrice));
    // Day 1.5 floors to 1899-12-31 and is reported as year 1899.
    if (date != kFolioNoValue && !(date >= kWindowFirstDay && date < kWindowEndDay)) {
        // The year when the day number has one, else the number itself.
        if (std::isfinite(date) && std::fabs(date) < 1e9)
            return QStringLiteral("date: ") + FolioYearFault(QDate(1899, 12, 30).addDays(qint64(std::floor(date))).year());
        // Left for NaN, infinities and magnitudes of 1e9 or more.
        return QStringLiteral("date %1 is not a day of the years %2 to %3")
            .arg(Number(date)).arg(kFolioFirstYear).arg(kFolioLastYear);
    }
    return QString();
}
