/*
 * Fits straight lines, power curves and polynomials to the items of a series and shows their
 * coefficients on a property page. The three classes follow one path: RecalcDSetPUnits clears a
 * unit's fit, collects the items, fits those inside the working limits and records whether the
 * result is usable. Calculate then evaluates the stored fit for drawing, and EncodeParameter
 * formats it for the page. Nothing is refitted on reading, so a change of limits, series or degree
 * shows only after a recalculation. The polynomial alone adds a setting of its own, the degree,
 * which is declared, edited and clamped here.
 */
#include "Annotations/DCurves/GraphDCurveRegression.h"

#include "CQelpropertiesWnd.h"
#include "ObjectModel/EPUnits.h"
#include "ObjectModel/GDIpHelpers.h"
#include "DovraPrintf.h"

#include <cstdio>

namespace {

// The initialisers register the three classes as the program loads; the constants themselves are
// never read.
[[maybe_unused]] const bool kLinearRegistered = GraphDCurve_RegisterKind<GraphDCurveLinear>(DCurveKind_Linear);
[[maybe_unused]] const bool kExponentialRegistered = GraphDCurve_RegisterKind<GraphDCurveExponential>(DCurveKind_Exponential);
[[maybe_unused]] const bool kPolynRegistered = GraphDCurve_RegisterKind<GraphDCurvePolyn>(DCurveKind_Polyn);

QString regressionFixed(double v, int decimals)
{
    return CString_Printf("%.*f", decimals, v);
}

// Guards the per-unit arrays, which are indexed by the unit itself: 1 to 5 are fitted, and 0, the
// value a curve starts with before a unit is set, is not.
bool regressionUnit(int unit)
{
    return unit >= 1 && unit <= 5;
}

// Indexed by the degree, so entry 0 is only a filler. The table ends at 9, and a larger
// kPolynomialMaxDegree would need more entries here.
const char* const kRegressionOrdinals[] = {"", "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th"};

} // namespace

// --- Linear --------------------------------------------------------------------------------

GraphDCurveLinear::GraphDCurveLinear(const QString& setName, const QString& tag)
    : GraphDCurve(setName, tag, DCurveKind_Linear)
{
}

void GraphDCurveLinear::RecalcDSetPUnits(int unit)
{
    if (!regressionUnit(unit))
        return;
    // The old fit is dropped and the unit marked indeterminate before anything can fail, so a
    // curve that has lost its series does not go on drawing a line from earlier data.
    m_fits[unit] = LinearFit();
    m_indeterminate[unit] = 1;
    std::vector<double> x, y;
    if (!UnitArrays(unit, x, y))
        return;
    // UnitArrays delivers all items of the unit, and the window alone decides which of them count.
    // It comes from WorkingLimits, not from the stored view, so that during replay no bar past the
    // cursor enters the fit.
    const SViewDCurve view = WorkingLimits();
    m_fits[unit] = FitLinear(x.data(), y.data(), x.size(), FitWindow{view.left, view.right});
    m_indeterminate[unit] = m_fits[unit].indeterminate ? 1 : 0;
}

double GraphDCurveLinear::Calculate(int unit, double x)
{
    return regressionUnit(unit) ? EvaluateLinear(m_fits[unit], x) : kCalcNone;
}

int GraphDCurveLinear::IsIndeterminate(int unit)
{
    if (unit < 1)
        unit = m_periodUnit;
    if (GraphDCurve::IsIndeterminate(unit))
        return 1;
    // Both coefficients at exactly zero are taken as no fit. A level line elsewhere still counts:
    // A = 5 and B = 0 gives y = 5 and passes.
    return Fit(unit).A == 0.0 && Fit(unit).B == 0.0 ? 1 : 0;
}

QString GraphDCurveLinear::EncodeParameter(const QString& name) const
{
    const LinearFit& f = Fit(m_periodUnit);
    if (name.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0)
        return regressionFixed(f.A, 3);
    if (name.compare(QLatin1String("B"), Qt::CaseInsensitive) == 0)
        return regressionFixed(f.B, 3);
    if (name.compare(QLatin1String("R"), Qt::CaseInsensitive) == 0)
        return regressionFixed(f.R, 3);
    return QStringLiteral("?");
}

CMFCPropertyGridProperty* GraphDCurveLinear::LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty*)
{
    std::vector<SDCurveRow> rows;
    if (regressionUnit(m_periodUnit))
        rows = {{EPUnits_Name(m_periodUnit), QStringLiteral("Linear curve units"),
                 QStringLiteral("Period units used to calculate linear regression curve")},
                {EncodeParameter(QStringLiteral("A")), QStringLiteral("A - Intercept"), QStringLiteral("Intercept, y = A + B * x")},
                {EncodeParameter(QStringLiteral("B")), QStringLiteral("B - Gradient"), QStringLiteral("Gradient, y = A + B * x")},
                {EncodeParameter(QStringLiteral("R")), QStringLiteral("Goodness of Fit"),
                 QStringLiteral("Goodness of fit calculated using correlation coedfficient")}};
    LatchPage(window,
              {QStringLiteral("Linear Regression Curve"), QStringLiteral("Fitted linear, least squares regression curve parameters"),
               QStringLiteral("Linear regression display cosmetics"), QStringLiteral("Pen used to draw the fitted regression curve"),
               QStringLiteral("Pen used to draw the extended regression curve")},
              rows);
    return nullptr;
}

// --- Exponential -------------------------------------------------------------------------------

GraphDCurveExponential::GraphDCurveExponential(const QString& setName, const QString& tag)
    : GraphDCurve(setName, tag, DCurveKind_Exponential)
{
}

void GraphDCurveExponential::RecalcDSetPUnits(int unit)
{
    if (!regressionUnit(unit))
        return;
    // Reset first, as for the linear curve: the early return below then leaves an empty,
    // indeterminate fit instead of the previous one.
    m_fits[unit] = ExponentialFit();
    m_indeterminate[unit] = 1;
    std::vector<double> x, y;
    if (!UnitArrays(unit, x, y))
        return;
    const SViewDCurve view = WorkingLimits();
    m_fits[unit] = FitExponential(x.data(), y.data(), x.size(), FitWindow{view.left, view.right});
    m_indeterminate[unit] = m_fits[unit].indeterminate ? 1 : 0;
}

double GraphDCurveExponential::Calculate(int unit, double x)
{
    return regressionUnit(unit) ? EvaluateExponential(m_fits[unit], x) : kCalcNone;
}

int GraphDCurveExponential::IsIndeterminate(int unit)
{
    if (unit < 1)
        unit = m_periodUnit;
    if (GraphDCurve::IsIndeterminate(unit))
        return 1;
    const ExponentialFit& f = Fit(unit);
    // All three have to be zero. A fit with B = 0 but C = 4 is still a level line at 4 and counts
    // as determined.
    return f.A == 0.0 && f.B == 0.0 && f.C == 0.0 ? 1 : 0;
}

QString GraphDCurveExponential::EncodeParameter(const QString& name) const
{
    const ExponentialFit& f = Fit(m_periodUnit);
    if (name.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0)
        return regressionFixed(f.A, 3);
    if (name.compare(QLatin1String("B"), Qt::CaseInsensitive) == 0)
        return regressionFixed(f.B, 2);
    if (name.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0)
        return regressionFixed(f.C, 2);
    if (name.compare(QLatin1String("G"), Qt::CaseInsensitive) == 0)
        return regressionFixed(f.G, 3);
    return QStringLiteral("?");
}

CMFCPropertyGridProperty* GraphDCurveExponential::LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty*)
{
    std::vector<SDCurveRow> rows;
    // With an exponent of 0 the term x ** A is 1 for any positive date and the curve shrinks to
    // the constant B + C, for example 3 + 2 = 5 everywhere. The parameter rows are left out then,
    // while the pens remain on the page.
    if (regressionUnit(m_periodUnit) && Fit(m_periodUnit).A != 0.0)
        rows = {{EPUnits_Name(m_periodUnit), QStringLiteral("Exponential curve units"),
                 QStringLiteral("Period units used to calculate exponential regression curve")},
                {EncodeParameter(QStringLiteral("A")), QStringLiteral("A - Exponent"), QStringLiteral("Exponent, y = B * x ** A + C")},
                {EncodeParameter(QStringLiteral("B")), QStringLiteral("B - Multiplier"), QStringLiteral("Multiplier, y = B * x ** A + C")},
                {EncodeParameter(QStringLiteral("C")), QStringLiteral("C - Intercept"), QStringLiteral("Intercept, y = B * x ** A + C")},
                {EncodeParameter(QStringLiteral("G")), QStringLiteral("Goodness of Fit"),
                 QStringLiteral("Goodness of fit calculated using 1.0 - RSS / TSS")}};
    LatchPage(window,
              {QStringLiteral("Exponential Regression Curve"), QStringLiteral("Fitted exponential curve, least squares regression parameters"),
               QStringLiteral("Exponential regression display cosmetics"),
               QStringLiteral("Pen used to draw the fitted Exponential regression curve"),
               QStringLiteral("Pen used to draw the extended Exponential regression curve")},
              rows);
    return nullptr;
}

// --- Polynomial -----------------------------------------------------------------------------------

GraphDCurvePolyn::GraphDCurvePolyn(const QString& setName, const QString& tag)
    : GraphDCurve(setName, tag, DCurveKind_Polyn), m_degree(unsigned(kPolynomialMinDegree))
{
}

void GraphDCurvePolyn::DeclareKind()
{
    const QString key = QStringLiteral("PolynDegree");
    // A stored degree of another type (or out of range) is brought to a valid one.
    if (const DovraField stored = m_own.SelectItem(key); stored && stored.r_data().c_type() != DovraType_UInt)
        m_own.Delete(key);
    // The wrong type is removed before the bind so that it cannot meet the unsigned m_degree. The
    // clamp has to follow the bind, because that is where a stored degree comes in.
    m_own.BindItem(key, m_degree);
    m_degree = unsigned(ClampPolynomialDegree(m_degree.c_uint()));
}

void GraphDCurvePolyn::RecalcDSetPUnits(int unit)
{
    if (!regressionUnit(unit))
        return;
    m_fits[unit] = PolynomialFit();
    m_indeterminate[unit] = 1;
    std::vector<double> x, y;
    if (!UnitArrays(unit, x, y))
        return;
    const SViewDCurve view = WorkingLimits();
    // The degree is read at the moment of the fit and is shared by all units, so a new degree
    // leaves every stored fit out of date until the units are recalculated.
    m_fits[unit] = FitPolynomial(x.data(), y.data(), x.size(), FitWindow{view.left, view.right}, Degree());
    m_indeterminate[unit] = m_fits[unit].indeterminate ? 1 : 0;
}

double GraphDCurvePolyn::Calculate(int unit, double x)
{
    return regressionUnit(unit) ? EvaluatePolynomial(m_fits[unit], x) : kCalcNone;
}

int GraphDCurvePolyn::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    // Only the degree is handled here; the pens and any other name go on to the base.
    if (edited.GetName().compare(QLatin1String("PolynDegree"), Qt::CaseInsensitive) != 0)
        return GraphDCurve::UpdateGridProps(edited, flags);
    const DovraData& v = edited.r_data();
    // The wide signed type keeps a negative entry negative until it is clamped: -1 converted to
    // unsigned first would become a huge number and end at the highest degree instead of the
    // lowest. A value of any other type falls back to the minimum degree.
    long long degree = kPolynomialMinDegree;
    if (v.c_type() == DovraType_UInt)
        degree = v.c_uint();
    else if (v.c_type() == DovraType_Int)
        degree = v.c_int();
    m_degree = unsigned(ClampPolynomialDegree(degree));
    // The refit is forced because the stored coefficients belong to the old degree. It has to come
    // before the repaint, which draws from the stored fits.
    RecalcDSet(GRM_Curves, 1);
    InvalidateParentWnd();
    return 1;
}

QString GraphDCurvePolyn::EncodeParameter(int unit, const QString& name) const
{
    const PolynomialFit& f = Fit(unit);
    if (name.compare(QLatin1String("R"), Qt::CaseInsensitive) == 0)
        return FormatValue_SigDigits(3, f.R);
    // Accepts B and a single digit in either case: "b3" gives B[3], "B12" gives "?". Any digit
    // from 0 to 9 is used as an index without a look at the fitted degree, so the array B must
    // hold ten entries.
    if (name.size() == 2 && name[0].toUpper() == QLatin1Char('B') && name[1].isDigit()) {
        const int k = name[1].digitValue();
        return FormatValue_SigDigits(k == 0 ? 4 : 3, f.B[k]);
    }
    return QStringLiteral("?");
}

CMFCPropertyGridProperty* GraphDCurvePolyn::LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty*)
{
    const int unit = m_periodUnit;
    const PolynomialFit& f = Fit(unit);
    std::vector<SDCurveRow> rows;
    // Tests for coefficients, not for the indeterminate flag, since the rows print the
    // coefficients, the centre and the scale. With a centre of 45000 and a scale of 100, the date
    // 45050 gives t = 0.5, the number to put into the formulas of the rows below.
    if (regressionUnit(unit) && f.hasCoefficients) {
        rows.push_back({EPUnits_Name(unit), QStringLiteral("Polynomial curve units"),
                        QStringLiteral("Period units used to calculate polynomial regression curve")});
        // The coefficients belong to the centred, scaled date, not to the raw date.
        rows.push_back({QStringLiteral("t = (x - %1) / %2").arg(regressionFixed(f.centre, 2), FormatValue_SigDigits(4, f.scale)),
                        QStringLiteral("Polynomial Basis"),
                        QStringLiteral("Coefficients are those of t, the date x centred and scaled to [-1, 1] over the "
                                       "fitted items; raw dates would lose the higher powers to rounding")});
        rows.push_back({EncodeParameter(unit, QStringLiteral("B0")), QStringLiteral("B0 - Intercept"),
                        QStringLiteral("Intercept, y = B0 + B1 * t + ...")});
        rows.push_back({EncodeParameter(unit, QStringLiteral("B1")), QStringLiteral("B1 - 1st Degree Poly"),
                        QStringLiteral("Intercept, y = ... + B1 * t + ...")});
        // B0 and B1 have their own rows above, so degree 3 adds B2 and B3 here, the latter titled
        // "B3 - 3rd Degree Poly". The bound by kPolynomialMaxDegree keeps k inside the ordinals
        // table and to the one digit EncodeParameter understands.
        for (int k = 2; k <= kPolynomialMaxDegree && k <= Degree(); ++k)
            rows.push_back({EncodeParameter(unit, QStringLiteral("B%1").arg(k)),
                            QStringLiteral("B%1 - %2 Degree Poly").arg(k).arg(QLatin1String(kRegressionOrdinals[k])),
                            QStringLiteral("Intercept, y = ... + B%1 * t ** %1 + ...").arg(k)});
        rows.push_back({EncodeParameter(unit, QStringLiteral("R")), QStringLiteral("Goodness of Fit"),
                        QStringLiteral("Goodness of fit calculated using 1.0 - RSS / TSS")});
    }
    LatchPage(
        window,
        {QStringLiteral("Polynomial Regression Curve"), QStringLiteral("Polynomial regression least squares curve fitting"),
         QStringLiteral("Polynomial regression display cosmetics"),
         QStringLiteral("Pen used to draw the fitted polynomial regression curve"),
         QStringLiteral("Pen used to draw the extended polynomial regression curve")},
        rows,
        [&](CMFCPropertyGridProperty* calc) {
            // Added whether or not the unit has a fit, so the degree can still be changed when the
            // rows are empty. The item's name must stay the one UpdateGridProps compares with, or
            // an edit would pass to the base as an unknown name.
            window->AddItem(calc, m_own.SelectItem(QStringLiteral("PolynDegree")), QStringLiteral("Polynomial Degree"),
                            QStringLiteral("Regressed polynomial degree, Quadratic=2, Cubic=3, Quartic=4, Quintic=5, etc=9"));
        });
    return nullptr;
}
