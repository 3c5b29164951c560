#pragma once
// The inner loops of the power-law fit, built with vector maths (glibc's libmvec):
// this one source file is compiled with -fopenmp-simd and -ffast-math, so it assumes
// every input and result is finite. Callers validate inputs before calling and test
// the results after (outside this file, where NaN and infinity tests still work).
//
// Arrays: contiguous, n elements each, owned by the caller; outputs must not alias
// inputs except where noted. Threads: pure functions. No value: none; garbage in
// (non-finite, or a non-positive distance) is garbage out.

#include <cstddef>

// lnx[i] = ln(sign * (tc - t[i])); every distance must be > 0.
void LPPLKernel_LogDistance(const double* t, size_t n, double tc, double sign, double* lnx);

// f[i] = exp(z * lnx[i]), the power x^z.
void LPPLKernel_Power(const double* lnx, size_t n, double z, double* f);

// g[i] = f[i] cos(w lnx[i]), h[i] = f[i] sin(w lnx[i]).
void LPPLKernel_Oscillation(const double* lnx, const double* f, size_t n, double w, double* g, double* h);

// Column means and centred cross-products of the three columns f, g, h and the
// already centred target yc.
struct LPPLMoments
{
    double mean[3];
    double cross[3][3];   // sum (a - mean a)(b - mean b), symmetric
    double target[3];     // sum (a - mean a) yc
};
void LPPLKernel_Moments(const double* f, const double* g, const double* h, const double* yc, size_t n,
                        LPPLMoments* m);

// sum (yc - b0 (f - mean0) - b1 (g - mean1) - b2 (h - mean2))^2.
double LPPLKernel_Residuals(const double* f, const double* g, const double* h, const double* yc, size_t n,
                            const double mean[3], const double b[3]);
