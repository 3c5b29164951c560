#include "RegressionFits.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace RegressionFits_detail {

// A straight line through (x, y) by centred sums: with raw dates the textbook
// n * Sxx - Sx^2 loses most of its digits to cancellation.
struct Line
{
    double intercept = 0.0;
    double slope = 0.0;
    double correlation = 0.0;
    bool singular = true;
};

Line FitLine(const std::vector<double>& x, const std::vector<double>& y)
{
    Line line;
    const size_t n = x.size();
    if (n < 2)
        return line;
    double mx = 0.0;
    double my = 0.0;
    double xmax = 0.0;
    for (size_t i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
        xmax = std::max(xmax, std::fabs(x[i]));
    }
    mx /= double(n);
    my /= double(n);
    double sxx = 0.0;
    double sxy = 0.0;
    double syy = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double dx = x[i] - mx;
        const double dy = y[i] - my;
        sxx += dx * dx;
        sxy += dx * dy;
        syy += dy * dy;
    }
    // All dates equal up to the rounding of the centring: there is no line.
    const double noise = 16.0 * DBL_EPSILON * xmax;
    if (!(sxx > double(n) * noise * noise))
        return line;
    line.slope = sxy / sxx;
    line.intercept = my - line.slope * mx;
    line.correlation = syy > 0.0 ? sxy / std::sqrt(sxx * syy) : 0.0;
    line.singular = !std::isfinite(line.slope) || !std::isfinite(line.intercept);
    return line;
}

double Finite(double v)
{
    return std::isfinite(v) ? v : kCalcNone;
}

// Sum of a[i] * b[i] with eight partial sums, so that the additions do not wait on
// each other (an add takes about four cycles; two can start per cycle).
double Dot(const double* a, const double* b, size_t n)
{
    double s[8] = {};
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (size_t k = 0; k < 8; ++k)
            s[k] += a[i + k] * b[i + k];
    for (; i < n; ++i)
        s[0] += a[i] * b[i];
    return ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
}

// Least squares by QR through modified Gram-Schmidt on the matrix augmented by the
// values (the stable form: the values are orthogonalised like one more column). `a`
// holds p columns of n elements each, column after column, and y the values; both are
// overwritten. False when a diagonal of R is below 1e-10 of its column's norm.
bool SolveLeastSquaresQR(double* a, size_t n, size_t p, double* y, double* beta)
{
    std::vector<double> r(p * p, 0.0);
    std::vector<double> qy(p);
    std::vector<double> original(p);
    for (size_t k = 0; k < p; ++k)
        original[k] = std::sqrt(Dot(a + k * n, a + k * n, n));
    for (size_t k = 0; k < p; ++k) {
        // Column k is already orthogonal to the earlier ones; its length is R's diagonal.
        double* q = a + k * n;
        const double norm = std::sqrt(Dot(q, q, n));
        if (!(norm > 1e-10 * original[k]))
            return false;
        const double inv = 1.0 / norm;
        for (size_t i = 0; i < n; ++i)
            q[i] *= inv;
        r[k * p + k] = norm;
        for (size_t j = k + 1; j < p; ++j) {
            double* col = a + j * n;
            const double rkj = Dot(q, col, n);
            r[k * p + j] = rkj;
            for (size_t i = 0; i < n; ++i)
                col[i] -= rkj * q[i];
        }
        qy[k] = Dot(q, y, n);
        for (size_t i = 0; i < n; ++i)
            y[i] -= qy[k] * q[i];
    }
    for (size_t k = p; k-- > 0;) {
        double s = qy[k];
        for (size_t j = k + 1; j < p; ++j)
            s -= r[k * p + j] * beta[j];
        beta[k] = s / r[k * p + k];
        if (!std::isfinite(beta[k]))
            return false;
    }
    return true;
}

double Horner(const PolynomialFit& fit, double x)
{
    const double t = (x - fit.centre) / fit.scale;
    double s = fit.B[fit.degree];
    for (int k = fit.degree - 1; k >= 0; --k)
        s = s * t + fit.B[k];
    return s;
}

}   // namespace RegressionFits_detail

LinearFit FitLinear(const double* dates, const double* values, size_t n, FitWindow window)
{
    using namespace RegressionFits_detail;
    LinearFit fit;
    const FitItems items = SelectFitItems(dates, values, n, window, false);
    fit.count = int(items.x.size());
    const Line line = FitLine(items.x, items.y);
    if (line.singular)
        return fit;
    fit.A = line.intercept;
    fit.B = line.slope;
    fit.R = line.correlation;
    fit.indeterminate = false;
    return fit;
}

double EvaluateLinear(const LinearFit& fit, double x)
{
    using namespace RegressionFits_detail;
    return fit.indeterminate ? kCalcNone : Finite(fit.A + fit.B * x);
}

ExponentialFit FitExponential(const double* dates, const double* values, size_t n, FitWindow window)
{
    using namespace RegressionFits_detail;
    ExponentialFit fit;
    FitItems items = SelectFitItems(dates, values, n, window, true);
    fit.count = int(items.x.size());
    if (items.x.size() < 3)
        return fit;
    std::vector<double> logs(items.y.size());
    std::transform(items.y.begin(), items.y.end(), logs.begin(), [](double v) { return std::log(v); });
    const Line line = FitLine(items.x, logs);
    if (line.singular)
        return fit;
    fit.A = line.slope;
    fit.B = line.intercept;
    fit.C = std::pow(kExponentialBase, fit.B);
    fit.indeterminate = false;
    std::vector<double> fitted(items.x.size());
    for (size_t i = 0; i < items.x.size(); ++i)
        fitted[i] = EvaluateExponential(fit, items.x[i]);
    fit.G = FitGoodness(items.y.data(), fitted.data(), items.y.size());
    return fit;
}

double EvaluateExponential(const ExponentialFit& fit, double x)
{
    using namespace RegressionFits_detail;
    return fit.indeterminate ? kCalcNone : Finite(std::pow(kExponentialBase, fit.B + fit.A * x));
}

int ClampPolynomialDegree(long long degree)
{
    return int(std::clamp<long long>(degree, kPolynomialMinDegree, kPolynomialMaxDegree));
}

PolynomialFit FitPolynomial(const double* dates, const double* values, size_t n, FitWindow window,
                            long long degree)
{
    using namespace RegressionFits_detail;
    PolynomialFit fit;
    fit.degree = ClampPolynomialDegree(degree);
    const FitItems items = SelectFitItems(dates, values, n, window, false);
    const size_t count = items.x.size();
    const size_t p = size_t(fit.degree) + 1;
    fit.count = int(count);
    if (count < p)
        return fit;
    const auto [lo, hi] = std::minmax_element(items.x.begin(), items.x.end());
    const double centre = 0.5 * (*lo + *hi);
    const double scale = 0.5 * (*hi - *lo);
    if (!(scale > 0.0) || !std::isfinite(centre) || !std::isfinite(scale))
        return fit;

    std::vector<double> a(count * p);   // column j holds t^j
    std::vector<double> y(items.y);
    for (size_t i = 0; i < count; ++i) {
        const double t = (items.x[i] - centre) / scale;
        double power = 1.0;
        for (size_t j = 0; j < p; ++j) {
            a[j * count + i] = power;
            power *= t;
        }
    }
    double beta[kPolynomialMaxDegree + 1] = {};
    if (!SolveLeastSquaresQR(a.data(), count, p, y.data(), beta))
        return fit;
    fit.centre = centre;
    fit.scale = scale;
    std::copy(beta, beta + p, fit.B);
    fit.hasCoefficients = true;
    if (count < p + 3)
        return fit;

    std::vector<double> fitted(count);
    for (size_t i = 0; i < count; ++i)
        fitted[i] = Horner(fit, items.x[i]);
    fit.R = FitGoodness(items.y.data(), fitted.data(), count);
    fit.indeterminate = false;
    return fit;
}

double EvaluatePolynomial(const PolynomialFit& fit, double x)
{
    using namespace RegressionFits_detail;
    return fit.indeterminate ? kCalcNone : Finite(Horner(fit, x));
}
