/*
 * Formats figures for display, testing Calc_Has before any formatting so that a missing value
 * never reaches the printf call and both functions share one placeholder.
 */
#include "ObjectModel/LegendFigures.h"

#include "DovraPrintf.h"
#include "DovrauiText.h"

namespace {
const QString& noValue()
{
    static const QString text = QStringLiteral("n/a");
    return text;
}
}   // namespace

QString Legend_Figure(double value, int decimals)
{
    return Calc_Has(value) ? CString_Printf("%.*f", decimals, value) : noValue();
}

QString Legend_WholeWithCommas(double value)
{
    return Calc_Has(value) ? CString_FormatwithCommas(CString_Printf("%.0f", value)) : noValue();
}
