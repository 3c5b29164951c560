// Compiled with -fopenmp-simd -ffast-math (see the chart library's CMakeLists): the
// loops below call libmvec's vector log, exp, sin and cos. Nothing here may test for
// NaN or infinity; the callers do.
#include "LPPLKernel.h"

#include <cmath>

void LPPLKernel_LogDistance(const double* t, size_t n, double tc, double sign, double* lnx)
{
#pragma omp simd
    for (size_t i = 0; i < n; ++i)
        lnx[i] = std::log(sign * (tc - t[i]));
}

void LPPLKernel_Power(const double* lnx, size_t n, double z, double* f)
{
#pragma omp simd
    for (size_t i = 0; i < n; ++i)
        f[i] = std::exp(z * lnx[i]);
}

void LPPLKernel_Oscillation(const double* lnx, const double* f, size_t n, double w, double* g, double* h)
{
    // Two loops: with cos and sin of one argument in the same loop GCC fuses them into a
    // complex exponential, which it cannot vectorise.
#pragma omp simd
    for (size_t i = 0; i < n; ++i)
        g[i] = f[i] * std::cos(w * lnx[i]);
#pragma omp simd
    for (size_t i = 0; i < n; ++i)
        h[i] = f[i] * std::sin(w * lnx[i]);
}

void LPPLKernel_Moments(const double* f, const double* g, const double* h, const double* yc, size_t n,
                        LPPLMoments* m)
{
    double sf = 0.0, sg = 0.0, sh = 0.0;
#pragma omp simd reduction(+ : sf, sg, sh)
    for (size_t i = 0; i < n; ++i) {
        sf += f[i];
        sg += g[i];
        sh += h[i];
    }
    const double inv = 1.0 / double(n);
    const double mf = sf * inv, mg = sg * inv, mh = sh * inv;
    double ff = 0.0, fg = 0.0, fh = 0.0, gg = 0.0, gh = 0.0, hh = 0.0, fy = 0.0, gy = 0.0, hy = 0.0;
#pragma omp simd reduction(+ : ff, fg, fh, gg, gh, hh, fy, gy, hy)
    for (size_t i = 0; i < n; ++i) {
        const double a = f[i] - mf, b = g[i] - mg, c = h[i] - mh, y = yc[i];
        ff += a * a;
        fg += a * b;
        fh += a * c;
        gg += b * b;
        gh += b * c;
        hh += c * c;
        fy += a * y;
        gy += b * y;
        hy += c * y;
    }
    m->mean[0] = mf;
    m->mean[1] = mg;
    m->mean[2] = mh;
    m->cross[0][0] = ff;
    m->cross[0][1] = m->cross[1][0] = fg;
    m->cross[0][2] = m->cross[2][0] = fh;
    m->cross[1][1] = gg;
    m->cross[1][2] = m->cross[2][1] = gh;
    m->cross[2][2] = hh;
    m->target[0] = fy;
    m->target[1] = gy;
    m->target[2] = hy;
}

double LPPLKernel_Residuals(const double* f, const double* g, const double* h, const double* yc, size_t n,
                            const double mean[3], const double b[3])
{
    const double m0 = mean[0], m1 = mean[1], m2 = mean[2];
    const double b0 = b[0], b1 = b[1], b2 = b[2];
    const double offset = b0 * m0 + b1 * m1 + b2 * m2;
    double rss = 0.0;
#pragma omp simd reduction(+ : rss)
    for (size_t i = 0; i < n; ++i) {
        const double r = yc[i] + offset - b0 * f[i] - b1 * g[i] - b2 * h[i];
        rss += r * r;
    }
    return rss;
}
