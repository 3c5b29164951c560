/*
 * Fits ln p = A + x^z (B + C1 cos(w ln x) + C2 sin(w ln x)) to a price series, x being the
 * distance in time from the critical date Tc. SolveLPPL selects the points, takes logarithms and
 * sets the range for Tc, and Search then looks for the best Tc, z and w. For each trial
 * LPPLProblem::Cost solves the four linear coefficients directly and returns the residual sum of
 * squares. A trial without a usable solution costs infinity, so it loses every comparison with a
 * finite one and needs no separate error path. The finished fit is evaluated by LPPLLogValue and
 * LPPLValue.
 */
#include "LPPLSolver.h"

#include "LPPLKernel.h"
#include "DovraPrintf.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace LPPLSolver_detail {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Smallest pivot of the normalised Cholesky factor (unit diagonal) that still counts
// as independent columns.
constexpr double kMinPivot = 1e-10;
// The coarse grid runs on at most about this many points.
constexpr size_t kCoarsePoints = 256;

// The critical date lies after the points of a bubble and before those of an anti-bubble.
// Multiplying Tc - date by this sign makes the distance positive in both cases.
double Sign(LPPLKind kind)
{
    return kind == LPPLKind::Bubble ? 1.0 : -1.0;
}

// An enum can hold a value outside its named ones, and Sign would treat such a value as an
// anti-bubble, so callers test this first.
bool KnownKind(LPPLKind kind)
{
    return kind == LPPLKind::Bubble || kind == LPPLKind::AntiBubble;
}

// ln p of the model whatever the fit's state; kCalcNone where undefined.
double ModelLog(const LPPLFit& fit, double date)
{
    if (!KnownKind(fit.kind))
        return kCalcNone;
    const double x = Sign(fit.kind) * (fit.Tc - date);
    // The logarithm needs a distance above 0, so dates at or beyond the critical time have no
    // value. The negated comparison also catches NaN.
    if (!(x > 0.0) || !std::isfinite(x))
        return kCalcNone;
    const double lx = std::log(x);
    const double xz = std::exp(fit.z * lx);
    const double v = fit.A + xz * (fit.B + fit.C1 * std::cos(fit.w * lx) + fit.C2 * std::sin(fit.w * lx));
    return std::isfinite(v) ? v : kCalcNone;
}

// Goodness of `fit` over points (t, y = ln p); 0 where any fitted value is undefined.
double Goodness(const LPPLFit& fit, const std::vector<double>& t, const std::vector<double>& y)
{
    std::vector<double> fitted(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        fitted[i] = ModelLog(fit, t[i]);
        if (fitted[i] == kCalcNone)
            return 0.0;
    }
    return FitGoodness(y.data(), fitted.data(), y.size());
}

// The search space in unit coordinates u in [0, 1]^3: u0 the critical time on a log
// scale of its distance from the last point (the cost changes fastest close to the
// data), u1 z, u2 w. A coordinate whose range is empty is fixed.
struct SearchBox
{
    double tcBase = 0.0;    // bubble: the last point
    double logSpan = 0.0;   // bubble: ln(latest Tc - last point)
    double tcFixed = 0.0;   // the critical time when it is not searched
    bool tcFree = false;

    // u = 0 lies one day from the last point and u = 1 at the latest Tc. With a span of 100 days,
    // u = 0.5 gives exp(4.605 / 2) = 10 days.
    double Tc(double u) const { return tcFree ? tcBase + std::exp(u * logSpan) : tcFixed; }
    static double Z(double u) { return kLPPLzMin + u * (kLPPLzMax - kLPPLzMin); }
    static double W(double u) { return kLPPLwMin + u * (kLPPLwMax - kLPPLwMin); }
};

using Point = std::array<double, 3>;

class Search
{
public:
    Search(LPPLProblem& coarse, LPPLProblem& full, const SearchBox& box) : m_coarse(coarse), m_full(full), m_box(box)
    {
        // A fixed critical time is left out of the free coordinates, so the simplex then has two
        // dimensions and three vertices.
        if (box.tcFree)
            m_free.push_back(0);
        m_free.push_back(1);
        m_free.push_back(2);
    }

    // The cost on every point.
    double Cost(const Point& u, LPPLLinear* linear = nullptr)
    {
        // Only evaluations through this method count here; the grid calls its problem directly and
        // has its own counter.
        ++m_evaluations;
        return m_full.Cost(m_box.Tc(u[0]), SearchBox::Z(u[1]), SearchBox::W(u[2]), linear);
    }

    // The best point found: the grid seeds the local searches, which run on every point.
    Point Run()
    {
        // Neighbouring Tc levels are at most 0.35 apart in the logarithm, a factor of about 1.42
        // in distance, until the cap of 12 widens them. A 10-day span gives ceil(2.303 / 0.35) + 1
        // = 8 levels; a 100-day span would need 15 and gets 12.
        const int tcLevels = m_box.tcFree ? std::clamp(int(std::ceil(m_box.logSpan / 0.35)) + 1, 3, 12) : 1;
        const int zLevels = 5;     // z 0.1, 0.3 .. 0.9
        const int wLevels = 11;    // w 5, 6 .. 15
        struct Node
        {
            double cost;
            int i, j, k;
        };
        std::vector<Node> grid;
        grid.reserve(size_t(tcLevels) * zLevels * wLevels);
        auto level = [](int i, int levels) { return levels > 1 ? double(i) / (levels - 1) : 0.0; };
        // The nesting order matters for speed: Cost keeps the logarithms while Tc stays and the
        // powers while z stays too. With 12 Tc levels the 660 trials need 12 logarithm passes and
        // 60 power passes.
        for (int i = 0; i < tcLevels; ++i)
            for (int j = 0; j < zLevels; ++j)
                for (int k = 0; k < wLevels; ++k) {
                    const Point u{level(i, tcLevels), level(j, zLevels), level(k, wLevels)};
                    ++m_gridEvaluations;
                    grid.push_back({m_coarse.Cost(m_box.Tc(u[0]), SearchBox::Z(u[1]), SearchBox::W(u[2])), i, j, k});
                }
        // The stable sort keeps grid order among equal costs, so the choice of seeds is
        // repeatable. Infinite costs end up last, which lets the seed loop stop at the first one.
        std::stable_sort(grid.begin(), grid.end(), [](const Node& a, const Node& b) { return a.cost < b.cost; });

        // Up to four seeds, each at least two grid steps from the others in some
        // direction, so that they start in different valleys.
        std::vector<Node> seeds;
        for (const Node& node : grid) {
            if (!std::isfinite(node.cost) || seeds.size() == 4)
                break;
            // The largest index difference decides. With a seed at (3, 2, 4), the node (4, 3, 5)
            // is refused and (3, 2, 6) is taken.
            const bool distinct = std::all_of(seeds.begin(), seeds.end(), [&](const Node& s) {
                return std::max({std::abs(s.i - node.i), std::abs(s.j - node.j), std::abs(s.k - node.k)}) >= 2;
            });
            if (distinct)
                seeds.push_back(node);
        }
        // No grid trial had a solution. The returned corner is only a placeholder, and SolveLPPL
        // judges success by the cost it computes there.
        if (seeds.empty())
            return {0.0, 0.0, 0.0};

        const Point gridStep{tcLevels > 1 ? 1.0 / (tcLevels - 1) : 0.0, 1.0 / (zLevels - 1), 1.0 / (wLevels - 1)};
        Point best{};
        double bestCost = kInf;
        for (const Node& s : seeds) {
            const Point start{level(s.i, tcLevels), level(s.j, zLevels), level(s.k, wLevels)};
            // Half a grid step keeps the first simplex near its seed, away from the neighbouring
            // nodes.
            const Point step{gridStep[0] * 0.5, gridStep[1] * 0.5, gridStep[2] * 0.5};
            double cost = kInf;
            const Point u = NelderMead(start, step, 150, 1e-9, 1e-3, &cost);
            if (cost < bestCost) {
                bestCost = cost;
                best = u;
            }
        }
        // A seed that was finite on the thinned points can still fail on the full series, and then
        // there is nothing to polish.
        if (!std::isfinite(bestCost))
            return best;
        // A restart from the best point: a simplex that has flattened against a valley
        // wall stops short; a fresh one does not.
        double polished = kInf;
        const Point u = NelderMead(best, {0.02, 0.02, 0.02}, 200, 1e-13, 1e-7, &polished);
        return polished <= bestCost ? u : best;
    }

    int Evaluations() const { return m_evaluations; }
    int GridEvaluations() const { return m_gridEvaluations; }

private:
    // Nelder-Mead over the free coordinates, every point clamped into the unit box. Stops
    // when the costs agree within ftol (relative) and the simplex is within xtol, or
    // after maxEvals evaluations.
    Point NelderMead(const Point& start, const Point& step, int maxEvals, double ftol, double xtol, double* bestCost)
    {
        const size_t m = m_free.size();
        // All vertices begin as copies of the start, so a coordinate that is not free is the same
        // in each and no later combination moves it.
        std::vector<Point> v(m + 1, start);
        std::vector<double> f(m + 1);
        for (size_t i = 0; i < m; ++i) {
            const int c = m_free[i];
            // A step that would pass 1 goes the other way. Clamped instead, a start at 1 would
            // give a vertex equal to the start and a simplex without extent in that direction.
            v[i + 1][size_t(c)] = start[size_t(c)] + step[size_t(c)] <= 1.0 ? start[size_t(c)] + step[size_t(c)]
                                                                              : start[size_t(c)] - step[size_t(c)];
        }
        int evals = 0;
        // The clamped point is returned with its cost, so the stored vertex is the one that was
        // evaluated.
        auto eval = [&](Point p) {
            for (double& c : p)
                c = std::clamp(c, 0.0, 1.0);
            ++evals;
            return std::pair<Point, double>(p, Cost(p));
        };
        for (size_t i = 0; i <= m; ++i)
            std::tie(v[i], f[i]) = eval(v[i]);

        std::vector<size_t> order(m + 1);
        // The steps below rely on this order: f[0] is the best, f[m - 1] the second worst and f[m]
        // the worst, the vertex to be replaced.
        auto sortSimplex = [&] {
            for (size_t i = 0; i <= m; ++i)
                order[i] = i;
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return f[a] < f[b]; });
            std::vector<Point> vs(m + 1);
            std::vector<double> fs(m + 1);
            for (size_t i = 0; i <= m; ++i) {
                vs[i] = v[order[i]];
                fs[i] = f[order[i]];
            }
            v.swap(vs);
            f.swap(fs);
        };
        auto combine = [](const Point& a, const Point& b, double t) {   // a + t (b - a)
            return Point{a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
        };

        while (true) {
            sortSimplex();
            // An infinite best cost means that no vertex has a solution to descend from. The limit
            // is tested once per round, and a round takes at most m + 2 evaluations, so 150 can
            // end at 154 with three free coordinates.
            if (!std::isfinite(f[0]) || evals >= maxEvals)
                break;
            double size = 0.0;
            for (size_t i = 1; i <= m; ++i)
                for (size_t c = 0; c < 3; ++c)
                    size = std::max(size, std::fabs(v[i][c] - v[0][c]));
            // Both tests are needed: vertices on opposite sides of a valley can have equal costs
            // while still far apart. The tiny constant keeps the bound above 0 when the best cost
            // is 0.
            if (f[m] - f[0] <= ftol * std::fabs(f[0]) + 1e-300 && size <= xtol)
                break;

            Point centroid{0.0, 0.0, 0.0};
            // The worst vertex is left out, so the centroid is that of the face it is reflected
            // through.
            for (size_t i = 0; i < m; ++i)
                for (size_t c = 0; c < 3; ++c)
                    centroid[c] += v[i][c] / double(m);
            const auto [r, fr] = eval(combine(centroid, v[m], -1.0));
            // A new best point suggests that the direction is good, so a point twice as far from
            // the centroid is tried and the better of the two is kept.
            if (fr < f[0]) {
                const auto [e, fe] = eval(combine(centroid, r, 2.0));
                std::tie(v[m], f[m]) = fe < fr ? std::pair(e, fe) : std::pair(r, fr);
                continue;
            }
            if (fr < f[m - 1]) {
                std::tie(v[m], f[m]) = std::pair(r, fr);
                continue;
            }
            // The reflected point would still be the worst of the new simplex. If it beats the old
            // worst, a point halfway out on its side is tried, otherwise one halfway in on the old
            // side.
            if (fr < f[m]) {
                const auto [c, fc] = eval(combine(centroid, r, 0.5));
                if (fc <= fr) {
                    std::tie(v[m], f[m]) = std::pair(c, fc);
                    continue;
                }
            } else {
                const auto [c, fc] = eval(combine(centroid, v[m], 0.5));
                if (fc < f[m]) {
                    std::tie(v[m], f[m]) = std::pair(c, fc);
                    continue;
                }
            }
            // Neither move helped, so all vertices are pulled halfway towards the best. That one
            // stays in place, so the best cost cannot rise.
            for (size_t i = 1; i <= m; ++i)
                std::tie(v[i], f[i]) = eval(combine(v[0], v[i], 0.5));
        }
        *bestCost = f[0];
        // Both exits follow directly after a sort, so vertex 0 is the lowest found.
        return v[0];
    }

    // Both references point to locals of SolveLPPL, and to the same problem when the series is not
    // thinned.
    LPPLProblem& m_coarse;
    LPPLProblem& m_full;
    SearchBox m_box;
    std::vector<int> m_free;
    int m_evaluations = 0;
    int m_gridEvaluations = 0;
};

// The state of a unit that has no fit: the resets of a solve that could not complete.
void ResetUnsolved(LPPLFit& fit)
{
    // The coefficients and Tc keep their earlier values; the indeterminate flag is what keeps
    // LPPLLogValue from using them.
    fit.z = kLPPLzStart;
    fit.w = fit.kind == LPPLKind::AntiBubble ? kLPPLwStartAntiBubble : kLPPLwStartBubble;
    fit.R = 0.0;
    fit.indeterminate = true;
}

}   // namespace LPPLSolver_detail

LPPLProblem::LPPLProblem(LPPLKind kind, const double* t, const double* y, size_t n)
    : m_kind(kind), m_t(t, t + n), m_yc(y, y + n), m_lnx(n), m_f(n), m_g(n), m_h(n)
{
    if (n == 0)
        return;
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += y[i];
    m_meanY = sum / double(n);
    for (double& v : m_yc)
        v -= m_meanY;
    // The extremes are searched for, so the distance checks in Cost do not depend on the order of
    // the points.
    const auto [lo, hi] = std::minmax_element(m_t.begin(), m_t.end());
    m_first = *lo;
    m_last = *hi;
}

// For fixed tc, z and w the model is linear in A, B, C1 and C2, so these follow from one 3 x 3
// system after centring. `linear` is written only when the returned cost is finite.
double LPPLProblem::Cost(double tc, double z, double w, LPPLLinear* linear)
{
    using namespace LPPLSolver_detail;
    const size_t n = m_t.size();
    if (n == 0 || !KnownKind(m_kind) || !std::isfinite(tc) || !std::isfinite(z) || !std::isfinite(w))
        return kInf;
    // Every distance must be positive and finite before the vector maths sees it.
    const double sign = Sign(m_kind);
    // If the nearest point has a positive distance, so have the others. For points from 100 to
    // 140, a bubble with tc = 141 and an anti-bubble with tc = 99 both have 1 as nearest and 41 as
    // farthest distance.
    const double nearest = m_kind == LPPLKind::Bubble ? tc - m_last : m_first - tc;
    const double farthest = m_kind == LPPLKind::Bubble ? tc - m_first : m_last - tc;
    if (!(nearest > 0.0) || !std::isfinite(farthest))
        return kInf;

    // New logarithms make the stored powers stale even when z is unchanged, so the power flag is
    // cleared with them.
    if (!m_lnxValid || tc != m_cachedTc) {
        LPPLKernel_LogDistance(m_t.data(), n, tc, sign, m_lnx.data());
        m_cachedTc = tc;
        m_lnxValid = true;
        m_fValid = false;
    }
    if (!m_fValid || z != m_cachedZ) {
        LPPLKernel_Power(m_lnx.data(), n, z, m_f.data());
        m_cachedZ = z;
        m_fValid = true;
    }
    LPPLKernel_Oscillation(m_lnx.data(), m_f.data(), n, w, m_g.data(), m_h.data());
    LPPLMoments mo;
    LPPLKernel_Moments(m_f.data(), m_g.data(), m_h.data(), m_yc.data(), n, &mo);

    // Normalise the centred columns to unit length (the intercept is taken out by the
    // centring), then solve by LDL^T; a small pivot means nearly dependent columns.
    double s[3];
    for (int k = 0; k < 3; ++k) {
        const double v = mo.cross[k][k];
        const double m2 = mo.mean[k] * mo.mean[k];
        // v + n m2 is the column's sum of squares before centring. A centred part below 1e-10 of
        // it means the column is practically constant and cannot be told from the intercept; with
        // n = 100 and a mean of 5 the bound is about 2.5e-7.
        if (!(v > 0.0) || !std::isfinite(v) || !std::isfinite(m2) || v < kMinPivot * (v + double(n) * m2))
            return kInf;
        s[k] = std::sqrt(v);
    }
    double r[3][3];
    double b[3];
    for (int j = 0; j < 3; ++j) {
        // This gives the columns' correlations with 1 on the diagonal, so one pivot threshold fits
        // whatever the size of the powers.
        for (int k = 0; k < 3; ++k)
            r[j][k] = mo.cross[j][k] / (s[j] * s[k]);
        b[j] = mo.target[j] / s[j];
    }
    const double d0 = r[0][0];
    const double l10 = r[1][0] / d0;
    const double l20 = r[2][0] / d0;
    // d1 is the part of the second column that the first does not explain: a correlation of 0.6
    // leaves 1 - 0.36 = 0.64. d2 is the same for the third column against both others.
    const double d1 = r[1][1] - l10 * l10 * d0;
    if (!(d1 >= kMinPivot))
        return kInf;
    const double l21 = (r[2][1] - l20 * l10 * d0) / d1;
    const double d2 = r[2][2] - l20 * l20 * d0 - l21 * l21 * d1;
    if (!(d2 >= kMinPivot))
        return kInf;
    // Forward substitution gives u, backward substitution from x2 to x0 the solution, and dividing
    // by s returns it to the scale of the original columns.
    const double u0 = b[0];
    const double u1 = b[1] - l10 * u0;
    const double u2 = b[2] - l20 * u0 - l21 * u1;
    const double x2 = u2 / d2;
    const double x1 = u1 / d1 - l21 * x2;
    const double x0 = u0 / d0 - l10 * x1 - l20 * x2;
    const double beta[3] = {x0 / s[0], x1 / s[1], x2 / s[2]};
    if (!std::isfinite(beta[0]) || !std::isfinite(beta[1]) || !std::isfinite(beta[2]))
        return kInf;

    // Summing the squared residuals themselves means that rounding cannot make the cost negative.
    const double rss = LPPLKernel_Residuals(m_f.data(), m_g.data(), m_h.data(), m_yc.data(), n, mo.mean, beta);
    if (!std::isfinite(rss))
        return kInf;
    if (linear) {
        // The least-squares fit passes through the column means, which gives back the intercept
        // that centring removed.
        linear->A = m_meanY - beta[0] * mo.mean[0] - beta[1] * mo.mean[1] - beta[2] * mo.mean[2];
        linear->B = beta[0];
        linear->C1 = beta[1];
        linear->C2 = beta[2];
    }
    return rss;
}

LPPLFit SolveLPPL(LPPLKind kind, const double* dates, const double* values, size_t n, const LPPLLimits& limits,
                  const LPPLFit& previous)
{
    using namespace LPPLSolver_detail;
    // Starting from the previous fit lets its coefficients survive a failed solve. The flag is set
    // first and cleared only at the very end, so each early return leaves it set.
    LPPLFit fit = previous;
    fit.kind = kind;
    fit.limits = limits;
    fit.indeterminate = true;
    fit.evaluations = 0;
    fit.gridEvaluations = 0;

    const bool limitsFinite = std::isfinite(limits.left) && std::isfinite(limits.right) && std::isfinite(limits.extension);
    FitItems items = SelectFitItems(dates, values, n, {limits.left, limits.right}, true);
    for (double& v : items.y)
        v = std::log(v);
    fit.points = int(items.x.size());

    if (!KnownKind(kind) || !limitsFinite || items.x.size() < size_t(kLPPLMinPoints)) {
        if (kind == LPPLKind::AntiBubble) {
            // An anti-bubble with too few points keeps its earlier curve and only rates it against
            // the present points. Goodness goes through ModelLog because LPPLLogValue gives no
            // value while the fit is indeterminate.
            fit.R = fit.fitted ? Goodness(fit, items.x, items.y) : 0.0;
        } else {
            ResetUnsolved(fit);
            fit.mean = 0.0;
        }
        return fit;
    }

    const size_t count = items.x.size();
    LPPLProblem full(kind, items.x.data(), items.y.data(), count);
    fit.mean = full.MeanY();

    SearchBox box;
    if (kind == LPPLKind::Bubble) {
        box.tcBase = full.LastDate();
        // The latest Tc is at least one day after the last point. An extension 100 days on gives a
        // log span of 4.605; one at or before the last point gives 0, and Tc is then fixed at one
        // day after it.
        const double latest = std::max(box.tcBase + 1.0, limits.extension);
        box.logSpan = std::log(latest - box.tcBase);
        box.tcFree = box.logSpan > 0.0 && std::isfinite(box.logSpan);
        box.tcFixed = box.tcBase + 1.0;
    } else {
        // The limits may come in either order; Tc is one day before the earlier one.
        box.tcFixed = std::min(limits.left, limits.right) - 1.0;
    }

    // The grid only chooses starting points: a thinned copy of long series serves.
    const size_t stride = (count + kCoarsePoints - 1) / kCoarsePoints;
    std::vector<double> ct, cy;
    // The stride is count / 256 rounded up: 256 points stay whole, 257 give stride 2 and 129
    // points, 1000 give stride 4 and 250 points.
    for (size_t i = 0; i < count; i += stride) {
        ct.push_back(items.x[i]);
        cy.push_back(items.y[i]);
    }
    LPPLProblem coarseCopy(kind, ct.data(), cy.data(), stride > 1 ? ct.size() : 0);
    // Without thinning the copy is built empty and the grid uses the full problem, whose cached
    // arrays the later searches then share.
    LPPLProblem& coarse = stride > 1 ? coarseCopy : full;

    Search search(coarse, full, box);
    const Point best = search.Run();
    LPPLLinear linear;
    // The search returns only a position, so one more evaluation fetches the linear coefficients.
    // The counters are read after it and include it.
    const double cost = search.Cost(best, &linear);
    fit.evaluations = search.Evaluations();
    fit.gridEvaluations = search.GridEvaluations();
    // The fixed critical time is known without a solution, so it is stored before the failure
    // check.
    if (kind == LPPLKind::AntiBubble)
        fit.Tc = box.tcFixed;
    if (!std::isfinite(cost)) {
        ResetUnsolved(fit);
        return fit;
    }
    fit.A = linear.A;
    fit.B = linear.B;
    fit.C1 = linear.C1;
    fit.C2 = linear.C2;
    fit.Tc = box.Tc(best[0]);
    fit.z = SearchBox::Z(best[1]);
    fit.w = SearchBox::W(best[2]);
    fit.rss = cost;
    double tss = 0.0;
    for (double y : items.y)
        tss += (y - fit.mean) * (y - fit.mean);
    // R is the explained share of the variation about the mean: a cost of 0.02 against a total of
    // 0.5 gives 0.96. Equal values leave no variation to explain and get 0.
    fit.R = tss > 0.0 ? 1.0 - cost / tss : 0.0;
    fit.indeterminate = false;
    // Nothing here clears this flag again, so a later call that receives this fit as `previous`
    // knows that there is a curve to rate.
    fit.fitted = true;
    return fit;
}

double LPPLLogValue(const LPPLFit& fit, double date)
{
    using namespace LPPLSolver_detail;
    return fit.indeterminate ? kCalcNone : ModelLog(fit, date);
}

double LPPLValue(const LPPLFit& fit, double date)
{
    const double l = LPPLLogValue(fit, date);
    if (l == kCalcNone)
        return kCalcNone;
    // A finite logarithm above about 709.78 overflows the exponential, and such a price counts as
    // no value.
    const double p = std::exp(l);
    return std::isfinite(p) ? p : kCalcNone;
}

QString LPPLEncodeParameter(const LPPLFit& fit, const QString& name)
{
    if (name.compare(QLatin1String("w"), Qt::CaseInsensitive) == 0)
        return CString_Printf("%.3f", fit.w);
    if (name.compare(QLatin1String("z"), Qt::CaseInsensitive) == 0)
        return CString_Printf("%.2f", fit.z);
    if (name.compare(QLatin1String("R"), Qt::CaseInsensitive) == 0)
        return CString_Printf("%.3f", fit.R);
    if (name.compare(QLatin1String("Tc"), Qt::CaseInsensitive) == 0) {
        // The whole part of a date value is its day (also before 1899-12-30).
        if (!(std::fabs(fit.Tc) < 3.0e6))
            return QStringLiteral("?");
        // Truncation goes towards 0, so 2.75 gives two days after the base date and -1.25 the day
        // before it.
        const QDate day = QDate(1899, 12, 30).addDays(qint64(std::trunc(fit.Tc)));
        if (!day.isValid() || day.year() < 100 || day.year() > 9999)
            return QStringLiteral("?");
        return day.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return QStringLiteral("?");
}
