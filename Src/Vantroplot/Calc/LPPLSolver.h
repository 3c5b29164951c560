#pragma once
// The log-periodic power-law (LPPL) fit of one period unit:
//     ln p(t) = A + B x^z + C1 x^z cos(w ln x) + C2 x^z sin(w ln x)
// with x = Tc - t for a bubble (critical time after the data) and x = t - Tc for an
// anti-bubble (critical time before the data); t and Tc are dates in days.
//
// Input: the unit's items as parallel contiguous arrays (dates, values), any order, and
// the fit limits. SolveLPPL takes the items dated within [min(left, right),
// max(left, right)] whose value is finite and above 0 (y = ln p); others are skipped.
// Output: a plain LPPLFit. A refit starts from the unit's previous result, because a
// window with too few points keeps some of the old values (see SolveLPPL).
// Threads: SolveLPPL and the evaluation functions are pure and callable from any
// thread. An LPPLProblem holds scratch arrays: one thread at a time per object.
// No value: LPPLValue and LPPLLogValue return kCalcNone where the model is undefined
// (at or past Tc, an indeterminate fit, a result that is not finite), so a drawn curve
// breaks there. A candidate the solver cannot use costs +infinity.
#include "CurveFitItems.h"

#include <QString>

#include <cstddef>
#include <vector>

// The curve kinds' own codes.
enum class LPPLKind : unsigned
{
    Bubble = 16,
    AntiBubble = 32,
};

// Search box of the nonlinear parameters. The bubble's Tc runs from one day after the
// last point to max(that, extension limit); the anti-bubble's Tc is one day before the
// window's left limit and is not searched.
inline constexpr double kLPPLzMin = 0.1;
inline constexpr double kLPPLzMax = 0.9;
inline constexpr double kLPPLwMin = 5.0;
inline constexpr double kLPPLwMax = 15.0;
// Fewer points than this leave the unit indeterminate.
inline constexpr int kLPPLMinPoints = 6;
// Values the bubble's z and w are reset to when a solve starts (the anti-bubble's w
// starts at 6.36); shown on the page while a unit has no fit.
inline constexpr double kLPPLzStart = 0.33;
inline constexpr double kLPPLwStartBubble = 8.36;
inline constexpr double kLPPLwStartAntiBubble = 6.36;

// The fit limits of one solve (dates). `extension` is the absolute extension limit,
// right limit + extension length: the latest critical time a bubble may have.
struct LPPLLimits
{
    double left = 0.0;
    double right = 0.0;
    double extension = 0.0;
};

// One unit's result. A new (never solved) unit holds zeros and is indeterminate.
struct LPPLFit
{
    LPPLKind kind = LPPLKind::Bubble;
    double A = 0.0, B = 0.0, C1 = 0.0, C2 = 0.0;
    double z = 0.0, w = 0.0, Tc = 0.0;
    double mean = 0.0;   // mean of ln p over the points of the last completed solve
    double R = 0.0;      // 1 - RSS / TSS in ln p, TSS about the observed mean
    double rss = 0.0;    // residual sum of squares of the last completed solve
    LPPLLimits limits;   // limits given with the last solve
    int points = 0;      // points used by the last solve
    int evaluations = 0;     // cost evaluations on every point by the last solve
    int gridEvaluations = 0; // and on the thinned points of its starting grid
    bool indeterminate = true;
    bool fitted = false; // the parameters come from a completed solve (this or an earlier one)
};

// Fits one unit.
// - Under 6 usable points (or a limit that is not finite): indeterminate. A bubble
//   resets z to 0.33, w to 8.36, mean and R to 0 and keeps A, B, C1, C2 and Tc; an
//   anti-bubble keeps every value and recomputes R from them over the points now in
//   the window (0 if it never had a fit).
// - Otherwise A, B, C1, C2 are solved by linear least squares for every candidate
//   (Tc, z, w); a candidate whose linear system is singular or ill-conditioned, or
//   whose cost is not finite, costs +infinity. The cost is the plain residual sum of
//   squares. The candidates are searched within the box above by a coarse grid, then
//   Nelder-Mead from the best few distinct grid points and a polish of the best; the
//   search is deterministic, so a refit of unchanged data gives the same curve.
// - A best cost that is not finite (every candidate refused) leaves the unit
//   indeterminate: z 0.33, w 8.36 (anti-bubble 6.36), R 0, mean of the points' ln p,
//   A, B, C1, C2 kept, Tc kept (anti-bubble: one day before the window).
LPPLFit SolveLPPL(LPPLKind kind, const double* dates, const double* values, size_t n,
                  const LPPLLimits& limits, const LPPLFit& previous = LPPLFit());

// The model's ln p, and p, at a date; kCalcNone as described above.
double LPPLLogValue(const LPPLFit& fit, double date);
double LPPLValue(const LPPLFit& fit, double date);

// The property page's text of one parameter, the name compared without regard to case:
// "w" as "%.3f", "z" as "%.2f", "Tc" as the date "%Y-%m-%d" (day 0 is 1899-12-30),
// "R" as "%.3f"; any other name (or a date out of range) gives "?".
QString LPPLEncodeParameter(const LPPLFit& fit, const QString& name);

// The linear parameters at one candidate.
struct LPPLLinear
{
    double A = 0.0, B = 0.0, C1 = 0.0, C2 = 0.0;
};

// The profile cost of one point set: for a candidate (Tc, z, w), the least residual sum
// of squares over A, B, C1, C2. Built once per solve; kept apart so that the cost of a
// single evaluation can be measured and checked on its own.
class LPPLProblem
{
public:
    // t: dates, y: ln p, both finite (the caller validates them); copied.
    LPPLProblem(LPPLKind kind, const double* t, const double* y, size_t n);

    // +infinity for a candidate with a distance x <= 0 at some point, a singular or
    // ill-conditioned linear system (a pivot of the normalised Cholesky factor below
    // 1e-10, about a condition number of 1e5 for the design matrix), or a non-finite
    // result. `linear`, when given, receives the parameters of a finite cost.
    double Cost(double tc, double z, double w, LPPLLinear* linear = nullptr);

    size_t Size() const { return m_t.size(); }
    double MeanY() const { return m_meanY; }
    double FirstDate() const { return m_first; }
    double LastDate() const { return m_last; }

private:
    LPPLKind m_kind;
    std::vector<double> m_t, m_yc, m_lnx, m_f, m_g, m_h;
    double m_meanY = 0.0;
    double m_first = 0.0, m_last = 0.0;
    double m_cachedTc = 0.0, m_cachedZ = 0.0;
    bool m_lnxValid = false, m_fValid = false;
};
