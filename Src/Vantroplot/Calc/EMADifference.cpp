#include "EMADifference.h"

#include <algorithm>

namespace EMADifference_detail {

inline void put(double* out, size_t i, double v)
{
    if (out)
        out[i] = v;
}

}   // namespace EMADifference_detail

void Calc_EMADifference(const double* close, size_t count, int fastPeriod, int slowPeriod, int signalPeriod,
                        bool percent, const CalcEMADiff& out)
{
    using EMADifference_detail::put;
    const double n1 = double(std::max(fastPeriod, 1));
    const double n2 = double(std::max(slowPeriod, 1));
    const double a1 = 2.0 / (n1 + 1.0);
    const double a2 = 2.0 / (n2 + 1.0);
    const double a3 = 2.0 / (double(std::max(signalPeriod, 1)) + 1.0);
    double fast = 0.0, slow = 0.0, signal = 0.0;
    double i = 0.0;
    for (size_t k = 0; k < count; ++k) {
        const double c = close[k];
        if (!(c > 0.0)) {
            for (double* o : {out.fast, out.slow, out.line, out.signal})
                put(o, k, kCalcNone);
            continue;
        }
        i += 1.0;
        const double h = 2.0 / (i + 1.0);
        fast = i == 1.0 ? c : i <= n1 ? fast * (1.0 - h) + c * h : fast * (1.0 - a1) + c * a1;
        slow = i == 1.0 ? c : i <= n2 ? slow * (1.0 - h) + c * h : slow * (1.0 - a2) + c * a2;
        const double value = percent ? (fast - slow) / slow * 100.0 : fast - slow;
        signal = i <= n2 ? signal * (1.0 - h) + value * h : signal * (1.0 - a3) + value * a3;
        put(out.fast, k, fast);
        put(out.slow, k, slow);
        const bool alike = i <= std::min(n1, n2);
        put(out.line, k, alike ? kCalcNone : value);
        put(out.signal, k, alike ? kCalcNone : signal);
    }
}

void Calc_SmoothedLine(const double* line, const double* signal, size_t count, double alpha, double* smoothed)
{
    for (size_t k = 0; k < count; ++k) {
        if (k == 0 || !Calc_Has(line[k - 1]) || !Calc_Has(signal[k - 1]))
            smoothed[k] = line[k];
        else if (Calc_Has(smoothed[k - 1]) && Calc_Has(line[k]))
            smoothed[k] = line[k] * alpha + smoothed[k - 1] * (1.0 - alpha);
        else
            smoothed[k] = kCalcNone;
    }
}

void Calc_Crossovers(const double* line, const double* signal, size_t count, bool countAge, const CalcCrossings& out)
{
    bool seen = false;
    int age = 0;
    for (size_t q = 0; q < count; ++q) {
        out.bos[q] = 0;
        out.age[q] = 0;
        EMADifference_detail::put(out.where, q, kCalcNone);
        EMADifference_detail::put(out.at, q, kCalcNone);
        if (q == 0)
            continue;
        const size_t p = q - 1;
        if (!Calc_Has(line[p]) || !Calc_Has(signal[p]))
            continue;
        if (seen)
            ++age;
        if (Calc_Has(line[q]) && Calc_Has(signal[q])) {
            const bool buy = line[p] < signal[p] && line[q] > signal[q];
            const bool sell = line[p] > signal[p] && signal[q] > line[q];
            const double l = line[q] - line[p];
            const double m = signal[q] - signal[p];
            if ((buy || sell) && l != m) {
                const double t = (signal[p] - line[p]) / (l - m);
                if (t >= 0.0 && t <= 1.0) {
                    out.bos[q] = buy ? 1 : -1;
                    age = 0;
                    seen = true;
                    EMADifference_detail::put(out.where, q, t);
                    EMADifference_detail::put(out.at, q, line[p] + l * t);
                }
            }
        }
        out.age[q] = countAge ? age : 0;
    }
}
