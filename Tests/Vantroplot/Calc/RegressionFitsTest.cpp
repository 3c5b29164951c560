// Regression fits on real dates (days since 1899-12-30, about 45,000): lines through two
// items, hand-worked goodness values, the items a fit skips, the item counts that
// leave a unit undrawn, singular and badly scaled systems, and the degree clamps.
//
// Reference values come from a short Python script written from the formulas (not
// from this code): exact rational sums (fractions.Fraction) for the line, the
// exponential's line through ln y and the polynomial's normal equations; then the
// goodness 1 - RSS / TSS with TSS of the observed values. Its output is pasted below.
#include "Calc/RegressionFits.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

namespace RegressionFitsTest {

constexpr double kDay0 = 45000.0;   // 2023-03-15

struct Series
{
    std::vector<double> dates;
    std::vector<double> values;
};

Series Daily(const std::vector<double>& values, double first = kDay0)
{
    Series s;
    for (size_t i = 0; i < values.size(); ++i) {
        s.dates.push_back(first + double(i));
        s.values.push_back(values[i]);
    }
    return s;
}

// `count` daily items from kDay0 with the values f(date).
template <class F>
Series DailyOf(int count, F f)
{
    Series s;
    for (int i = 0; i < count; ++i) {
        s.dates.push_back(kDay0 + i);
        s.values.push_back(f(kDay0 + i));
    }
    return s;
}

FitWindow Around(const Series& s)
{
    return {s.dates.back() + 0.5, s.dates.front() - 0.5};   // limits in either order
}

LinearFit Linear(const Series& s)
{
    return FitLinear(s.dates.data(), s.values.data(), s.dates.size(), Around(s));
}

ExponentialFit Exponential(const Series& s)
{
    return FitExponential(s.dates.data(), s.values.data(), s.dates.size(), Around(s));
}

PolynomialFit Polynomial(const Series& s, long long degree)
{
    return FitPolynomial(s.dates.data(), s.values.data(), s.dates.size(), Around(s), degree);
}

void ExpectRelative(double actual, double expected, double tolerance, const std::string& what)
{
    EXPECT_LE(std::fabs(actual - expected), tolerance * std::fabs(expected)) << what << ": " << actual << " vs " << expected;
}

// ---- linear ----

TEST(LinearFit, TwoItemsGiveTheLineThroughBothWithUnitCorrelation)
{
    struct Case
    {
        const char* name;
        double y0, y1, r;
    };
    for (const Case& c : {Case{"rising", 10.0, 12.5, 1.0}, Case{"falling", 7.0, 3.0, -1.0}}) {
        SCOPED_TRACE(c.name);
        const LinearFit fit = Linear(Daily({c.y0, c.y1}));
        ASSERT_FALSE(fit.indeterminate);
        EXPECT_EQ(fit.count, 2);
        EXPECT_DOUBLE_EQ(fit.R, c.r);
        EXPECT_NEAR(fit.B, c.y1 - c.y0, 1e-9);
        EXPECT_NEAR(EvaluateLinear(fit, kDay0), c.y0, 1e-9);
        EXPECT_NEAR(EvaluateLinear(fit, kDay0 + 1.0), c.y1, 1e-9);
    }
}

TEST(LinearFit, CorrelationAgainstHandWorkedValues)
{
    // Python: A -85498.1, B 1.9, R 0.9811557810392123 for y = 2, 4, 5, 8 on four days.
    const LinearFit fit = Linear(Daily({2, 4, 5, 8}));
    ASSERT_FALSE(fit.indeterminate);
    ExpectRelative(fit.A, -85498.1, 1e-12, "A");
    ExpectRelative(fit.B, 1.9, 1e-10, "B");
    ExpectRelative(fit.R, 0.9811557810392123, 1e-12, "R");
}

TEST(LinearFit, TooFewOrCoincidentDatesAreIndeterminate)
{
    struct Case
    {
        const char* name;
        Series s;
    };
    const std::vector<Case> cases = {
        {"one item", Daily({5.0})},
        {"no item", Series{}},
        {"three items on one date", Series{{kDay0, kDay0, kDay0}, {1.0, 2.0, 3.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LinearFit fit = FitLinear(c.s.dates.data(), c.s.values.data(), c.s.dates.size(), {kDay0 - 1, kDay0 + 1});
        EXPECT_TRUE(fit.indeterminate);
        EXPECT_EQ(fit.A, 0.0);
        EXPECT_EQ(fit.B, 0.0);
        EXPECT_EQ(EvaluateLinear(fit, kDay0), kCalcNone);
    }
}

TEST(LinearFit, OnlyItemsInsideTheWindowWithAValueCount)
{
    // Outside the window, no value, NaN: none of them may move the line y = x - kDay0.
    const Series s{{kDay0 - 5, kDay0, kDay0 + 1, kDay0 + 2, kDay0 + 3, kDay0 + 9},
                   {100.0, 0.0, kCalcNone, 2.0, std::nan(""), -50.0}};
    const LinearFit fit = FitLinear(s.dates.data(), s.values.data(), s.dates.size(), {kDay0, kDay0 + 3});
    ASSERT_FALSE(fit.indeterminate);
    EXPECT_EQ(fit.count, 2);
    EXPECT_NEAR(fit.B, 1.0, 1e-12);
    EXPECT_NEAR(EvaluateLinear(fit, kDay0 + 10.0), 10.0, 1e-9);
}

TEST(LinearFit, ConstantValuesGiveAFlatLineWithZeroCorrelation)
{
    const LinearFit fit = Linear(Daily({4, 4, 4}));
    ASSERT_FALSE(fit.indeterminate);
    EXPECT_EQ(fit.R, 0.0);
    EXPECT_NEAR(EvaluateLinear(fit, kDay0 + 50), 4.0, 1e-9);
}

// ---- exponential ----

TEST(ExponentialFit, GoodnessAgainstHandWorkedValues)
{
    // Python, exact sums over the float logarithms: A 0.71954373514339187,
    // B -32379.350524119654, fitted 1.1247460242025074, 2.309660409946059,
    // 4.742876253378717, 9.739472979661583, G 0.97529178274865358.
    const ExponentialFit fit = Exponential(Daily({1, 3, 4, 10}));
    ASSERT_FALSE(fit.indeterminate);
    ExpectRelative(fit.A, 0.71954373514339187, 1e-12, "A");
    ExpectRelative(fit.B, -32379.350524119654, 1e-13, "B");
    ExpectRelative(EvaluateExponential(fit, kDay0 + 3), 9.739472979661583, 1e-10, "y(3)");
    ExpectRelative(EvaluateExponential(fit, kDay0), 1.1247460242025074, 1e-10, "y(0)");
    ExpectRelative(fit.G, 0.97529178274865358, 1e-10, "G");
    EXPECT_EQ(fit.C, std::pow(kExponentialBase, fit.B));   // underflows to 0 on raw dates
}

TEST(ExponentialFit, ValuesOfZeroOrLessAreSkipped)
{
    const Series clean = Daily({1, 3, 4, 10});
    Series dirty = clean;
    dirty.dates.insert(dirty.dates.begin() + 2, {kDay0 + 1.5, kDay0 + 2.5});
    dirty.values.insert(dirty.values.begin() + 2, {0.0, -7.0});
    const ExponentialFit a = Exponential(clean);
    const ExponentialFit b = Exponential(dirty);
    ASSERT_FALSE(b.indeterminate);
    EXPECT_EQ(b.count, 4);
    EXPECT_DOUBLE_EQ(a.A, b.A);
    EXPECT_DOUBLE_EQ(a.B, b.B);
    EXPECT_DOUBLE_EQ(a.G, b.G);
}

TEST(ExponentialFit, FewerThanThreePositiveItemsOrOneDateAreIndeterminate)
{
    struct Case
    {
        const char* name;
        Series s;
    };
    const std::vector<Case> cases = {
        {"two items", Daily({2, 5})},
        {"two positive of four", Daily({2, -1, 5, 0})},
        {"four items on one date", Series{{kDay0, kDay0, kDay0, kDay0}, {1, 2, 3, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExponentialFit fit = FitExponential(c.s.dates.data(), c.s.values.data(), c.s.dates.size(), {kDay0 - 1, kDay0 + 9});
        EXPECT_TRUE(fit.indeterminate);
        EXPECT_EQ(fit.A, 0.0);
        EXPECT_EQ(fit.B, 0.0);
        EXPECT_EQ(fit.C, 0.0);
        EXPECT_EQ(EvaluateExponential(fit, kDay0), kCalcNone);
    }
}

TEST(ExponentialFit, ExactGrowthIsRecoveredAndItsGoodnessIsJustBelowOne)
{
    // y = e^(a + b u), u = days from kDay0: the slope is b; the drawn base 2.71828
    // differs from e, so the goodness is close to but below 1.
    auto growth = [](double x) { return std::exp(3.0 + 0.01 * (x - kDay0)); };
    const ExponentialFit fit = Exponential(DailyOf(60, growth));
    ASSERT_FALSE(fit.indeterminate);
    ExpectRelative(fit.A, 0.01, 1e-9, "A");
    EXPECT_LT(fit.G, 1.0);
    EXPECT_GT(fit.G, 0.9999);
    ExpectRelative(EvaluateExponential(fit, kDay0 + 30), growth(kDay0 + 30), 1e-5, "y(30)");
}

TEST(ExponentialFit, SteepDeclineOnRawDatesStaysFinite)
{
    // A 5 % daily decline: C = 2.71828^B overflows on raw dates, the curve must not.
    auto decline = [](double x) { return 100.0 * std::pow(0.95, x - kDay0); };
    const ExponentialFit fit = Exponential(DailyOf(20, decline));
    ASSERT_FALSE(fit.indeterminate);
    EXPECT_TRUE(std::isinf(fit.C));
    ExpectRelative(EvaluateExponential(fit, kDay0 + 10), decline(kDay0 + 10), 1e-4, "y(10)");
}

// ---- polynomial ----

TEST(PolynomialFit, ExactCubicOnRealDatesIsRecovered)
{
    // y = 100 + 2u - 0.05u^2 + 0.001u^3, u = x - 45000, 120 daily items. In the basis
    // t = (x - 45059.5) / 59.5 the coefficients are (exact rationals, Python):
    // 252.632375, 396.909625, 454.922125, 210.644875.
    auto cubic = [](double x) {
        const double u = x - kDay0;
        return 100.0 + 2.0 * u - 0.05 * u * u + 0.001 * u * u * u;
    };
    const PolynomialFit fit = Polynomial(DailyOf(120, cubic), 3);
    ASSERT_FALSE(fit.indeterminate);
    EXPECT_EQ(fit.degree, 3);
    EXPECT_DOUBLE_EQ(fit.centre, 45059.5);
    EXPECT_DOUBLE_EQ(fit.scale, 59.5);
    const double expected[4] = {252.632375, 396.909625, 454.922125, 210.644875};
    for (int k = 0; k < 4; ++k)
        ExpectRelative(fit.B[k], expected[k], 1e-9, "B" + std::to_string(k));
    for (double x = kDay0; x <= kDay0 + 119; x += 0.5)
        ExpectRelative(EvaluatePolynomial(fit, x), cubic(x), 1e-9, "y(" + std::to_string(x) + ")");
    EXPECT_NEAR(fit.R, 1.0, 1e-12);
}

TEST(PolynomialFit, DegreeNineOnRawDatesIsWellConditioned)
{
    // The powers of raw dates (x^18 about 1e84 in the normal equations) would be
    // hopeless; in the scaled basis a degree-9 polynomial through 40 items comes back.
    auto p9 = [](double x) {
        const double t = (x - (kDay0 + 19.5)) / 19.5;
        double s = 0.0;
        for (int k = 9; k >= 0; --k)
            s = s * t + (k % 2 ? -1.0 : 1.0) * (k + 1);
        return s;
    };
    const PolynomialFit fit = Polynomial(DailyOf(40, p9), 9);
    ASSERT_FALSE(fit.indeterminate);
    for (int k = 0; k <= 9; ++k)
        EXPECT_NEAR(fit.B[k], (k % 2 ? -1.0 : 1.0) * (k + 1), 1e-7) << "B" << k;
}

TEST(PolynomialFit, GoodnessAgainstHandWorkedValues)
{
    // Python, exact normal equations: fitted 10.58030303030303, 11.081818181818182,
    // 12.366666666666667, 13.15, 14.998484848484848, 19.822727272727274;
    // R 0.88522727272727275.
    const Series s{{45000, 45001, 45003, 45004, 45006, 45010}, {10, 12, 11, 15, 14, 20}};
    const PolynomialFit fit = Polynomial(s, 2);
    ASSERT_FALSE(fit.indeterminate);
    const double fitted[6] = {10.58030303030303, 11.081818181818182, 12.366666666666667,
                              13.15, 14.998484848484848, 19.822727272727274};
    for (int i = 0; i < 6; ++i)
        ExpectRelative(EvaluatePolynomial(fit, s.dates[size_t(i)]), fitted[i], 1e-11, "fitted " + std::to_string(i));
    ExpectRelative(fit.R, 0.88522727272727275, 1e-11, "R");
}

TEST(PolynomialFit, ItemCountsDecideWhatIsShownAndDrawn)
{
    struct Case
    {
        const char* name;
        int items;
        bool coefficients;
        bool drawn;
    };
    // Degree 2: up to 2 items nothing, 3 to 5 coefficients only, from 6 a drawn curve.
    const Case cases[] = {
        {"two items", 2, false, false},  {"three items", 3, true, false}, {"five items", 5, true, false},
        {"six items", 6, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> v;
        for (int i = 0; i < c.items; ++i)
            v.push_back(1.0 + 0.5 * i + 0.25 * i * i + (i % 2) * 0.1);
        const PolynomialFit fit = Polynomial(Daily(v), 2);
        EXPECT_EQ(fit.hasCoefficients, c.coefficients);
        EXPECT_EQ(!fit.indeterminate, c.drawn);
        EXPECT_EQ(fit.B[0] != 0.0, c.coefficients);
        if (!c.drawn) {
            EXPECT_EQ(fit.R, 0.0);
            EXPECT_EQ(EvaluatePolynomial(fit, kDay0), kCalcNone);
        }
    }
}

TEST(PolynomialFit, TooFewDistinctDatesIsSingular)
{
    // Eight items but only two dates: no parabola is determined.
    const Series s{{kDay0, kDay0, kDay0, kDay0, kDay0 + 1, kDay0 + 1, kDay0 + 1, kDay0 + 1},
                   {1, 2, 3, 4, 5, 6, 7, 8}};
    const PolynomialFit fit = Polynomial(s, 2);
    EXPECT_TRUE(fit.indeterminate);
    EXPECT_FALSE(fit.hasCoefficients);
    for (double b : fit.B)
        EXPECT_EQ(b, 0.0);
}

TEST(PolynomialFit, DegreeIsHeldBetweenTwoAndNine)
{
    struct Case
    {
        long long asked;
        int used;
    };
    for (const Case& c : {Case{12, 9}, Case{0, 2}, Case{1, 2}, Case{-5, 2}, Case{2, 2}, Case{9, 9}, Case{5, 5}}) {
        EXPECT_EQ(ClampPolynomialDegree(c.asked), c.used) << c.asked;
        EXPECT_EQ(Polynomial(Daily({1, 2, 3}), c.asked).degree, c.used) << c.asked;
    }
}

}   // namespace RegressionFitsTest
