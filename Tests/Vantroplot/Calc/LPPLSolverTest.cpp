// The power-law fit: recovery of known parameters from seeded synthetic series, the
// fitted cost against the cost at the true parameters and against a brute-force grid,
// the rules for short windows, candidates the linear solve must refuse, and the texts
// of the property page.
//
// The synthetic series, the cost at given (Tc, z, w) and the brute-force grid are
// written here independently of the solver: the four linear parameters are solved by
// Gaussian elimination with partial pivoting on the 4 x 4 normal equations.
#include "Calc/LPPLSolver.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace LPPLSolverTest {

// ---- a small deterministic random source (splitmix64) ----

class Random
{
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint64_t Next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return double(Next() >> 11) * 0x1.0p-53; }   // [0, 1)
    double Gaussian()                                                // Box-Muller
    {
        const double u = 1.0 - Uniform();
        const double v = Uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * M_PI * v);
    }

private:
    uint64_t m_state;
};

// ---- the model and its cost, written out plainly ----

struct Truth
{
    double A, B, C1, C2, z, w, Tc;
};

double Sign(LPPLKind kind)
{
    return kind == LPPLKind::Bubble ? 1.0 : -1.0;
}

double ModelLog(const Truth& p, LPPLKind kind, double t)
{
    const double x = Sign(kind) * (p.Tc - t);
    const double xz = std::pow(x, p.z);
    return p.A + p.B * xz + p.C1 * xz * std::cos(p.w * std::log(x)) + p.C2 * xz * std::sin(p.w * std::log(x));
}

// Least residual sum of squares of ln p over A, B, C1, C2 at (Tc, z, w): +inf when the
// normal equations have no usable pivot.
double ProfileRSS(const std::vector<double>& t, const std::vector<double>& y, LPPLKind kind, double tc, double z, double w)
{
    const size_t n = t.size();
    std::vector<double> col[4];
    for (auto& c : col)
        c.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double x = Sign(kind) * (tc - t[i]);
        if (!(x > 0.0))
            return std::numeric_limits<double>::infinity();
        const double lx = std::log(x);
        const double xz = std::exp(z * lx);
        col[0][i] = 1.0;
        col[1][i] = xz;
        col[2][i] = xz * std::cos(w * lx);
        col[3][i] = xz * std::sin(w * lx);
    }
    double m[4][5] = {};
    for (size_t i = 0; i < n; ++i)
        for (int a = 0; a < 4; ++a) {
            for (int b = 0; b < 4; ++b)
                m[a][b] += col[a][i] * col[b][i];
            m[a][4] += col[a][i] * y[i];
        }
    for (int c = 0; c < 4; ++c) {
        int p = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[p][c]))
                p = r;
        if (!(std::fabs(m[p][c]) > 1e-14 * std::fabs(m[0][0])))
            return std::numeric_limits<double>::infinity();
        std::swap(m[c], m[p]);
        for (int r = 0; r < 4; ++r) {
            if (r == c)
                continue;
            const double f = m[r][c] / m[c][c];
            for (int k = c; k < 5; ++k)
                m[r][k] -= f * m[c][k];
        }
    }
    double beta[4];
    for (int c = 0; c < 4; ++c)
        beta[c] = m[c][4] / m[c][c];
    double rss = 0.0;
    for (size_t i = 0; i < n; ++i) {
        double r = y[i];
        for (int c = 0; c < 4; ++c)
            r -= beta[c] * col[c][i];
        rss += r * r;
    }
    return rss;
}

// ---- synthetic series ----

constexpr double kMonday = 43472.0;   // 2019-01-07; day 0 (1899-12-30) was a Saturday

std::vector<double> BusinessDays(double first, int count)
{
    std::vector<double> days;
    for (double d = first; int(days.size()) < count; d += 1.0) {
        const int weekday = int(std::fmod(d, 7.0));   // 0 Saturday, 1 Sunday, 2 Monday ...
        if (weekday >= 2)
            days.push_back(d);
    }
    return days;
}

struct Synthetic
{
    Truth truth;
    std::vector<double> t;        // dates
    std::vector<double> price;
    std::vector<double> y;        // ln price
    LPPLLimits limits;
};

struct Shape
{
    const char* name;
    int n;
    double tcAfter;   // bubble: calendar days from the last point to Tc
    double z, w;
    double oscillation;   // C amplitude as a share of |B|
    double rise;          // ln p gained (bubble) or lost (anti-bubble) over the window
    uint64_t seed;
};

void PrintTo(const Shape& s, std::ostream* out)
{
    *out << s.name;
}

Synthetic Make(const Shape& s, LPPLKind kind, double sigma, uint64_t seed)
{
    Synthetic out;
    out.t = BusinessDays(kMonday, s.n);
    const double first = out.t.front(), last = out.t.back();
    Random rnd(seed);
    const double phase = 2.0 * M_PI * rnd.Uniform();
    Truth& p = out.truth;
    p.z = s.z;
    p.w = s.w;
    if (kind == LPPLKind::Bubble) {
        p.Tc = last + s.tcAfter;
        out.limits = {first, last, last + 90.0};
    } else {
        p.Tc = first - 1.0;
        out.limits = {first, last, last + 30.0};
    }
    const double xFirst = Sign(kind) * (p.Tc - first), xLast = Sign(kind) * (p.Tc - last);
    // The power term moves ln p by `rise`: up towards a bubble's Tc, down away from an
    // anti-bubble's.
    p.B = -s.rise / std::fabs(std::pow(xFirst, p.z) - std::pow(xLast, p.z));
    p.C1 = s.oscillation * std::fabs(p.B) * std::cos(phase);
    p.C2 = s.oscillation * std::fabs(p.B) * std::sin(phase);
    p.A = std::log(100.0) - p.B * std::pow(kind == LPPLKind::Bubble ? xFirst : xLast, p.z);
    for (double t : out.t) {
        const double y = ModelLog(p, kind, t) + sigma * rnd.Gaussian();
        out.y.push_back(y);
        out.price.push_back(std::exp(y));
    }
    return out;
}

LPPLFit Solve(const Synthetic& s, LPPLKind kind)
{
    return SolveLPPL(kind, s.t.data(), s.price.data(), s.t.size(), s.limits);
}

// Bubbles: business days, N 250 to 1,000, Tc 10 to 60 calendar days after the last
// point (inside the 90-day extension), z 0.2 to 0.8, w 6 to 13, oscillation 5 to 20 %
// of |B|.
const Shape kBubbles[] = {
    {"n250_tc10_z02_w6", 250, 10, 0.2, 6.0, 0.10, 0.8, 11},
    {"n250_tc45_z05_w9", 250, 45, 0.5, 9.0, 0.20, 1.0, 12},
    {"n300_tc25_z08_w13", 300, 25, 0.8, 13.0, 0.10, 1.0, 13},
    {"n400_tc60_z03_w11", 400, 60, 0.3, 11.0, 0.15, 1.2, 14},
    {"n500_tc15_z06_w7", 500, 15, 0.6, 7.0, 0.10, 0.9, 15},
    {"n500_tc35_z04_w12", 500, 35, 0.4, 12.0, 0.08, 1.0, 16},
    {"n650_tc20_z07_w8", 650, 20, 0.7, 8.0, 0.20, 0.8, 17},
    {"n750_tc50_z025_w10", 750, 50, 0.25, 10.0, 0.12, 1.1, 18},
    {"n800_tc30_z055_w6", 800, 30, 0.55, 6.5, 0.18, 0.9, 19},
    {"n900_tc12_z035_w13", 900, 12, 0.35, 12.5, 0.06, 1.0, 20},
    {"n1000_tc40_z065_w9", 1000, 40, 0.65, 9.5, 0.14, 1.2, 21},
    {"n1000_tc55_z045_w7", 1000, 55, 0.45, 7.5, 0.10, 1.0, 22},
};

std::string ShapeName(const testing::TestParamInfo<Shape>& info)
{
    return info.param.name;
}

class BubbleRecovery : public testing::TestWithParam<Shape>
{
};

TEST_P(BubbleRecovery, CriticalTimeIsFoundAndTheCostIsNoWorseThanTheTruth)
{
    const Shape& shape = GetParam();
    struct Noise
    {
        double sigma;
        double tcTolerance;
    };
    for (const Noise& noise : {Noise{0.01, 10.0}, Noise{0.02, 15.0}}) {
        SCOPED_TRACE(testing::Message() << "sigma " << noise.sigma);
        const Synthetic s = Make(shape, LPPLKind::Bubble, noise.sigma, shape.seed * 1000 + uint64_t(noise.sigma * 100));
        const LPPLFit fit = Solve(s, LPPLKind::Bubble);
        ASSERT_FALSE(fit.indeterminate);
        EXPECT_LE(std::fabs(fit.Tc - s.truth.Tc), noise.tcTolerance) << "Tc " << fit.Tc - s.t.back() << " days after the last point, true " << shape.tcAfter;
        const double atTruth = ProfileRSS(s.t, s.y, LPPLKind::Bubble, s.truth.Tc, s.truth.z, s.truth.w);
        const double atFit = ProfileRSS(s.t, s.y, LPPLKind::Bubble, fit.Tc, fit.z, fit.w);
        EXPECT_LE(atFit, atTruth * (1.0 + 1e-9));
        EXPECT_NEAR(fit.rss, atFit, 1e-9 * atFit);   // the reported cost is the cost of the reported parameters
        // Inside the bounds.
        EXPECT_GE(fit.z, kLPPLzMin);
        EXPECT_LE(fit.z, kLPPLzMax);
        EXPECT_GE(fit.w, kLPPLwMin);
        EXPECT_LE(fit.w, kLPPLwMax);
        EXPECT_GE(fit.Tc, s.t.back() + 1.0);
        EXPECT_LE(fit.Tc, s.limits.extension);
        // Goodness from observed values; the drawn value is the model's.
        double tss = 0.0;
        for (double y : s.y)
            tss += (y - fit.mean) * (y - fit.mean);
        EXPECT_NEAR(fit.R, 1.0 - atFit / tss, 1e-9);
        EXPECT_NEAR(std::log(LPPLValue(fit, s.t[100])), LPPLLogValue(fit, s.t[100]), 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BubbleRecovery, testing::ValuesIn(kBubbles), ShapeName);

// Anti-bubbles: Tc one day before the window, z and w searched.
const Shape kAntiBubbles[] = {
    {"n250_z03_w7", 250, 0, 0.3, 7.0, 0.15, 0.8, 31},
    {"n400_z06_w10", 400, 0, 0.6, 10.0, 0.10, 1.0, 32},
    {"n500_z045_w12", 500, 0, 0.45, 12.0, 0.20, 0.9, 33},
    {"n700_z075_w6", 700, 0, 0.75, 6.5, 0.08, 1.1, 34},
    {"n1000_z025_w9", 1000, 0, 0.25, 9.0, 0.12, 1.0, 35},
    {"n800_z05_w13", 800, 0, 0.5, 12.8, 0.05, 0.8, 36},
};

class AntiBubbleRecovery : public testing::TestWithParam<Shape>
{
};

TEST_P(AntiBubbleRecovery, ExponentAndFrequencyAreFound)
{
    const Shape& shape = GetParam();
    for (double sigma : {0.01, 0.02}) {
        SCOPED_TRACE(testing::Message() << "sigma " << sigma);
        const Synthetic s = Make(shape, LPPLKind::AntiBubble, sigma, shape.seed * 1000 + uint64_t(sigma * 100));
        const LPPLFit fit = Solve(s, LPPLKind::AntiBubble);
        ASSERT_FALSE(fit.indeterminate);
        EXPECT_EQ(fit.Tc, s.t.front() - 1.0);
        EXPECT_NEAR(fit.z, shape.z, 0.1);
        EXPECT_NEAR(fit.w, shape.w, 0.5);
        const double atTruth = ProfileRSS(s.t, s.y, LPPLKind::AntiBubble, s.truth.Tc, s.truth.z, s.truth.w);
        EXPECT_LE(ProfileRSS(s.t, s.y, LPPLKind::AntiBubble, fit.Tc, fit.z, fit.w), atTruth * (1.0 + 1e-9));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AntiBubbleRecovery, testing::ValuesIn(kAntiBubbles), ShapeName);

TEST(LPPLSolver, NoWorseThanTheBestOfABruteForceGrid)
{
    // Tc in 1-day steps over the whole box (30 days here), z in steps of 0.02, w in
    // steps of 0.1, the linear parameters solved at every point.
    const Shape shape{"small", 250, 18, 0.5, 8.0, 0.15, 0.9, 41};
    Synthetic s = Make(shape, LPPLKind::Bubble, 0.02, 4141);
    s.limits.extension = s.t.back() + 30.0;
    double best = std::numeric_limits<double>::infinity();
    for (int day = 1; day <= 30; ++day)
        for (int iz = 0; iz <= 40; ++iz)
            for (int iw = 0; iw <= 100; ++iw)
                best = std::min(best, ProfileRSS(s.t, s.y, LPPLKind::Bubble, s.t.back() + day, 0.1 + 0.02 * iz, 5.0 + 0.1 * iw));
    const LPPLFit fit = Solve(s, LPPLKind::Bubble);
    ASSERT_FALSE(fit.indeterminate);
    EXPECT_LE(ProfileRSS(s.t, s.y, LPPLKind::Bubble, fit.Tc, fit.z, fit.w), best * (1.0 + 1e-9));
}

TEST(LPPLSolver, ARefitOfUnchangedDataGivesTheSameCurve)
{
    const Synthetic s = Make(kBubbles[4], LPPLKind::Bubble, 0.01, 77);
    const LPPLFit a = Solve(s, LPPLKind::Bubble);
    const LPPLFit b = SolveLPPL(LPPLKind::Bubble, s.t.data(), s.price.data(), s.t.size(), s.limits, a);
    EXPECT_EQ(a.Tc, b.Tc);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(a.w, b.w);
    EXPECT_EQ(a.A, b.A);
    EXPECT_EQ(a.C2, b.C2);
    EXPECT_EQ(a.evaluations, b.evaluations);
}

TEST(LPPLSolver, PricesBelowOneKeepTheirGoodness)
{
    // Dividing every price by 1,000 shifts ln p (and A) only; the mean of ln p turns
    // negative, which must not zero the goodness.
    const Synthetic s = Make(kBubbles[1], LPPLKind::Bubble, 0.01, 5);
    std::vector<double> small(s.price);
    for (double& p : small)
        p /= 1000.0;
    const LPPLFit big = Solve(s, LPPLKind::Bubble);
    const LPPLFit low = SolveLPPL(LPPLKind::Bubble, s.t.data(), small.data(), small.size(), s.limits);
    ASSERT_FALSE(low.indeterminate);
    EXPECT_LT(low.mean, 0.0);
    EXPECT_GT(low.R, 0.9);
    EXPECT_NEAR(low.R, big.R, 1e-6);
    EXPECT_NEAR(low.Tc, big.Tc, 0.5);
    EXPECT_NEAR(low.A, big.A - std::log(1000.0), 1e-3);
}

TEST(LPPLSolver, ItemsOutsideTheWindowOrWithoutAPositiveValueAreLeftOut)
{
    const Synthetic s = Make(kBubbles[0], LPPLKind::Bubble, 0.01, 9);
    std::vector<double> t = s.t, p = s.price;
    // Before the window, a zero, a negative value, a NaN.
    t.insert(t.begin(), s.t.front() - 10.0);
    p.insert(p.begin(), 1e6);
    for (size_t i : {size_t(40), size_t(80), size_t(120)}) {
        t.insert(t.begin() + long(i), s.t[i] + 0.5);
        p.insert(p.begin() + long(i), i == 40 ? 0.0 : i == 80 ? -3.0 : std::nan(""));
    }
    const LPPLFit clean = Solve(s, LPPLKind::Bubble);
    const LPPLFit dirty = SolveLPPL(LPPLKind::Bubble, t.data(), p.data(), t.size(), s.limits);
    EXPECT_EQ(dirty.points, int(s.t.size()));
    EXPECT_EQ(clean.Tc, dirty.Tc);
    EXPECT_EQ(clean.rss, dirty.rss);
}

TEST(LPPLSolver, ShortBubbleWindowResetsTheSearchedValues)
{
    const Synthetic s = Make(kBubbles[0], LPPLKind::Bubble, 0.01, 3);
    const LPPLFit before = Solve(s, LPPLKind::Bubble);
    ASSERT_FALSE(before.indeterminate);
    const LPPLLimits five{s.t[10], s.t[14], s.t[14] + 30.0};
    const LPPLFit after = SolveLPPL(LPPLKind::Bubble, s.t.data(), s.price.data(), s.t.size(), five, before);
    EXPECT_TRUE(after.indeterminate);
    EXPECT_EQ(after.points, 5);
    EXPECT_EQ(after.z, 0.33);
    EXPECT_EQ(after.w, 8.36);
    EXPECT_EQ(after.mean, 0.0);
    EXPECT_EQ(after.R, 0.0);
    EXPECT_EQ(after.A, before.A);
    EXPECT_EQ(after.Tc, before.Tc);
    EXPECT_EQ(LPPLValue(after, s.t[12]), kCalcNone);
    EXPECT_EQ(LPPLEncodeParameter(after, "z"), "0.33");
    EXPECT_EQ(LPPLEncodeParameter(after, "w"), "8.360");
    EXPECT_EQ(LPPLEncodeParameter(after, "R"), "0.000");
}

TEST(LPPLSolver, ShortAntiBubbleWindowKeepsItsFitAndRecomputesGoodness)
{
    const Synthetic s = Make(kAntiBubbles[0], LPPLKind::AntiBubble, 0.01, 4);
    const LPPLFit before = Solve(s, LPPLKind::AntiBubble);
    ASSERT_FALSE(before.indeterminate);
    const LPPLLimits five{s.t[20], s.t[24], s.t[24] + 30.0};
    const LPPLFit after = SolveLPPL(LPPLKind::AntiBubble, s.t.data(), s.price.data(), s.t.size(), five, before);
    EXPECT_TRUE(after.indeterminate);
    EXPECT_EQ(after.z, before.z);
    EXPECT_EQ(after.w, before.w);
    EXPECT_EQ(after.Tc, before.Tc);
    EXPECT_EQ(after.mean, before.mean);
    // R of the kept parameters over the five remaining points.
    double mean = 0.0;
    for (int i = 20; i < 25; ++i)
        mean += s.y[size_t(i)] / 5.0;
    double rss = 0.0, tss = 0.0;
    const Truth kept{before.A, before.B, before.C1, before.C2, before.z, before.w, before.Tc};
    for (int i = 20; i < 25; ++i) {
        rss += std::pow(ModelLog(kept, LPPLKind::AntiBubble, s.t[size_t(i)]) - s.y[size_t(i)], 2);
        tss += std::pow(s.y[size_t(i)] - mean, 2);
    }
    EXPECT_NEAR(after.R, 1.0 - rss / tss, 1e-9);

    // A unit that never had a fit shows R 0.
    const LPPLFit fresh = SolveLPPL(LPPLKind::AntiBubble, s.t.data(), s.price.data(), s.t.size(), five);
    EXPECT_TRUE(fresh.indeterminate);
    EXPECT_EQ(fresh.R, 0.0);
}

TEST(LPPLSolver, DegenerateInputsAreIndeterminate)
{
    struct Case
    {
        const char* name;
        std::vector<double> t, p;
        LPPLLimits limits;
    };
    const std::vector<Case> cases = {
        {"six points on one date", std::vector<double>(6, kMonday), {1, 2, 3, 4, 5, 6}, {kMonday, kMonday, kMonday + 30}},
        {"no points", {}, {}, {kMonday, kMonday + 10, kMonday + 30}},
        {"limit not finite", BusinessDays(kMonday, 20), std::vector<double>(20, 5.0), {kMonday, std::nan(""), kMonday + 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LPPLFit fit = SolveLPPL(LPPLKind::Bubble, c.t.data(), c.p.data(), c.t.size(), c.limits);
        EXPECT_TRUE(fit.indeterminate);
        EXPECT_EQ(fit.z, 0.33);
        EXPECT_EQ(fit.w, 8.36);
        EXPECT_EQ(fit.R, 0.0);
    }
}

TEST(LPPLSolver, CriticalTimeStaysAfterTheDataWhenTheExtensionIsShort)
{
    // An extension limit before the last point leaves one Tc: a day after it.
    Synthetic s = Make(kBubbles[2], LPPLKind::Bubble, 0.01, 6);
    s.limits.extension = s.t.back() - 20.0;
    const LPPLFit fit = Solve(s, LPPLKind::Bubble);
    ASSERT_FALSE(fit.indeterminate);
    EXPECT_EQ(fit.Tc, s.t.back() + 1.0);
    EXPECT_GE(fit.z, kLPPLzMin);
    EXPECT_LE(fit.w, kLPPLwMax);
}

TEST(LPPLProblem, SingularAndIllConditionedCandidatesCostInfinity)
{
    const std::vector<double> t = BusinessDays(kMonday, 8);
    std::vector<double> y;
    for (size_t i = 0; i < t.size(); ++i)
        y.push_back(std::log(100.0 + double(i * i)));
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        LPPLKind kind;
        std::vector<double> t;
        double tc;
    };
    const std::vector<Case> cases = {
        {"Tc on the last point", LPPLKind::Bubble, t, t.back()},
        {"Tc before the last point", LPPLKind::Bubble, t, t.back() - 3.0},
        {"anti-bubble Tc on the first point", LPPLKind::AntiBubble, t, t.front()},
        {"Tc so far that the columns are nearly constant", LPPLKind::Bubble, t, t.back() + 1e7},
        {"every point on one date", LPPLKind::Bubble, std::vector<double>(8, kMonday), kMonday + 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LPPLProblem problem(c.kind, c.t.data(), y.data(), y.size());
        LPPLLinear linear{1, 2, 3, 4};
        EXPECT_EQ(problem.Cost(c.tc, 0.5, 8.0, &linear), inf);
        EXPECT_EQ(linear.A, 1.0);   // left alone
    }
    // The same points with a sensible candidate do get a finite cost, equal to the
    // plain solve above.
    LPPLProblem problem(LPPLKind::Bubble, t.data(), y.data(), y.size());
    const double cost = problem.Cost(t.back() + 10.0, 0.5, 8.0);
    EXPECT_NEAR(cost, ProfileRSS(t, y, LPPLKind::Bubble, t.back() + 10.0, 0.5, 8.0), 1e-12);
}

TEST(LPPLEvaluation, NoValuePastTheCriticalTimeOrWithoutAFit)
{
    LPPLFit fit;
    fit.kind = LPPLKind::Bubble;
    fit.A = 5.0;
    fit.B = -0.1;
    fit.C1 = 0.01;
    fit.z = 0.5;
    fit.w = 8.0;
    fit.Tc = kMonday + 100.0;
    fit.indeterminate = false;
    // ln p at Tc - 16: 5 - 0.1 * 4 + 0.01 * 4 cos(8 ln 16).
    EXPECT_NEAR(LPPLLogValue(fit, kMonday + 84.0), 5.0 - 0.4 + 0.04 * std::cos(8.0 * std::log(16.0)), 1e-12);
    EXPECT_EQ(LPPLValue(fit, fit.Tc), kCalcNone);
    EXPECT_EQ(LPPLValue(fit, fit.Tc + 5.0), kCalcNone);
    fit.kind = LPPLKind::AntiBubble;
    EXPECT_EQ(LPPLValue(fit, fit.Tc - 5.0), kCalcNone);
    EXPECT_GT(LPPLValue(fit, fit.Tc + 16.0), 0.0);
    fit.indeterminate = true;
    EXPECT_EQ(LPPLValue(fit, fit.Tc + 16.0), kCalcNone);
}

TEST(LPPLEvaluation, PageTexts)
{
    LPPLFit fit;
    EXPECT_EQ(LPPLEncodeParameter(fit, "Tc"), "1899-12-30");   // a solver that never solved
    fit.Tc = 45000.75;
    fit.z = 0.456;
    fit.w = 7.12345;
    fit.R = 0.98765;
    struct Case
    {
        const char* name;
        const char* text;
    };
    for (const Case& c : {Case{"Tc", "2023-03-15"}, Case{"tc", "2023-03-15"}, Case{"TC", "2023-03-15"}, Case{"z", "0.46"},
                          Case{"W", "7.123"}, Case{"r", "0.988"}, Case{"phi", "?"}, Case{"", "?"}})
        EXPECT_EQ(LPPLEncodeParameter(fit, c.name), c.text) << c.name;
}

}   // namespace LPPLSolverTest
