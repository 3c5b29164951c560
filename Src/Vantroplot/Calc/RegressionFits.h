#pragma once
// Least-squares fits of the regression curves over one period unit: a straight line,
// an exponential growth curve (a line through ln y) and a polynomial of degree 2 to 9.
//
// Input: the unit's items (dates, values) and the fit window, as CurveFitItems.h
// describes; each fit picks its own items. x is the date exactly as the series holds
// it (no shift), so the parameters A, B, C refer to x itself.
// Output: a plain struct per kind, parameters reset on every fit. `indeterminate`
// set means no curve is drawn for the unit; what the property page still shows is
// told per kind below.
// Threads: pure functions, callable from any thread.
// No value: the Evaluate functions return kCalcNone for an indeterminate fit and for any
// result that is not finite, so that a drawn line breaks there.
#include "CurveFitItems.h"

#include <cstddef>

// y = A + B * x. Needs 2 items with different dates; R is the correlation coefficient
// with its sign (+1 or -1 through two items), 0 when every value is equal. Fewer items,
// or items that all share one date, leave the fit indeterminate with A = B = R = 0.
struct LinearFit
{
    double A = 0.0;
    double B = 0.0;
    double R = 0.0;
    int count = 0;               // items fitted
    bool indeterminate = true;
};

LinearFit FitLinear(const double* dates, const double* values, size_t n, FitWindow window);
double EvaluateLinear(const LinearFit& fit, double x);

// The base of the exponential curve's power. The fit takes natural logarithms but the
// curve is drawn with this constant, as the program always has; the two differ by less
// than 7e-7 in the exponent, far below a pixel.
inline constexpr double kExponentialBase = 2.71828;

// y = C * 2.71828^(A * x), fitted as the line ln y = B + A * x through the items whose
// value is above 0 (others are skipped: their logarithm is undefined). Needs 3 such
// items with different dates. C = 2.71828^B; with raw dates B is far from 0 and C may
// underflow to 0 or overflow, which is why the curve is evaluated as 2.71828^(B + A * x).
// G = 1 - RSS / TSS over the kept items, in y (FitGoodness).
struct ExponentialFit
{
    double A = 0.0;   // exponent (slope of ln y per day)
    double B = 0.0;   // intercept of ln y at x = 0
    double C = 0.0;   // multiplier
    double G = 0.0;   // goodness of fit
    int count = 0;
    bool indeterminate = true;
};

ExponentialFit FitExponential(const double* dates, const double* values, size_t n, FitWindow window);
double EvaluateExponential(const ExponentialFit& fit, double x);

// Polynomial of degree d (2..9) in the centred, scaled variable
//     t = (x - centre) / scale,   centre and scale chosen so that the items span t in [-1, 1],
// y = B[0] + B[1] t + ... + B[d] t^d. Raw dates (about 45,000) would make the powers of x
// useless in double precision; the coefficients are therefore those of this basis, and a
// page that shows them must say so.
// Solved by QR (modified Gram-Schmidt) of the n x (d+1) design matrix; a diagonal of R
// below 1e-10 of its column's norm (too few distinct dates for the degree, or a
// condition number past any meaningful fit) counts as singular.
// - n <= d, or singular: indeterminate, no coefficients (all 0, hasCoefficients false).
// - d + 1 <= n <= d + 3: coefficients computed (hasCoefficients), still indeterminate,
//   R = 0: shown on the page, not drawn.
// - n >= d + 4: coefficients, R = 1 - RSS / TSS (FitGoodness), determinate.
inline constexpr int kPolynomialMinDegree = 2;
inline constexpr int kPolynomialMaxDegree = 9;

struct PolynomialFit
{
    int degree = kPolynomialMinDegree;
    double centre = 0.0;
    double scale = 1.0;
    double B[kPolynomialMaxDegree + 1] = {};
    double R = 0.0;
    int count = 0;
    bool hasCoefficients = false;
    bool indeterminate = true;
};

// The degree held between 2 and 9 (12 gives 9, 0 or 1 give 2).
int ClampPolynomialDegree(long long degree);

// `degree` is clamped first; the fit reports the degree it used.
PolynomialFit FitPolynomial(const double* dates, const double* values, size_t n, FitWindow window,
                            long long degree);
double EvaluatePolynomial(const PolynomialFit& fit, double x);
