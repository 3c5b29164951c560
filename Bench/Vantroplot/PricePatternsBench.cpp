// The price-pattern and price-histogram kernels over 50 years of bars of all five units
// (the same shape as the indicator floors: SMA(20) and EMA(20) over one contiguous close
// array in IndicatorsBench.cpp, run in the same program); compare the items per second.
// The histograms are timed as a view change asks for them: 10,000 bars in view, the
// price range moved on every iteration.
#include "Calc/PriceHistogram.h"
#include "Calc/PricePatterns.h"
#include "Calc/VolumeFlow.h"
#include "DSeries/GraphDSeriesPriceProfile.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace PricePatternsBench {

// Parallel arrays in which index i is the same bar throughout. Callers take the length from close
// alone and pass raw pointers, so a bar must add one value to each array.
struct Columns
{
    std::vector<double> date, open, high, low, close, volume, shorts;
};

// Weekday bars from 1950 (a random walk); 261 a year.
const Columns& columns()
{
    // Built once, at the first call, and shared by the benchmarks here; the fixed seed gives them
    // the same bars in each run.
    static const Columns c = [] {
        Columns out;
        double price = 100.0;
        unsigned seed = 12345;
        auto rnd = [&seed] {
            seed = seed * 1103515245u + 12345u;
            // Takes 15 bits above the low 16 of the state, giving 0 up to 32767/32768, so never 1.
            return double((seed >> 16) & 0x7FFF) / 32768.0;
        };
        for (int i = 0; i < 50 * 261; ++i) {
            const double previous = price;
            // A step lies between -2% and just under +2%; the floor of 1.0 keeps the price
            // positive however long the walk falls.
            price = std::max(1.0, price * (1.0 + (rnd() - 0.5) * 0.04));
            // Five bars to a seven-day week, skipping two days: i = 7 gives 18264 + 7 + 2 = 18273.
            // Dates rise strictly.
            out.date.push_back(18264.0 + 7 * (i / 5) + i % 5);
            out.open.push_back(previous);
            out.close.push_back(price);
            // High and low start from the larger and smaller of open and close, so they enclose
            // both. The draws share one seed, so reordering these lines changes the data.
            out.high.push_back(std::max(previous, price) * (1.0 + 0.01 * rnd()));
            out.low.push_back(std::min(previous, price) * (1.0 - 0.01 * rnd()));
            out.volume.push_back(1000.0 + 500.0 * rnd());
            out.shorts.push_back(10000.0 + 1000.0 * rnd());
        }
        return out;
    }();
    return c;
}

void items(benchmark::State& state, size_t n)
{
    // Both factors are widened to 64 bits before multiplying, so long runs do not overflow an int.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

void BM_KernelSAR(benchmark::State& state)
{
    const Columns& c = columns();
    const size_t n = c.close.size();
    // The output buffers are allocated before the loop, which keeps allocation out of the timing.
    std::vector<double> sar(n), y(n);
    std::vector<int> trend(n);
    for (auto _ : state) {
        Calc_SAR(c.high.data(), c.low.data(), n, 0.02, 0.2, sar.data(), trend.data(), y.data());
        benchmark::DoNotOptimize(sar.data());
    }
    items(state, n);
}
BENCHMARK(BM_KernelSAR)->Unit(benchmark::kMicrosecond);

void BM_KernelZigZag(benchmark::State& state)
{
    const Columns& c = columns();
    const size_t n = c.close.size();
    std::vector<double> zz(n);
    for (auto _ : state) {
        Calc_ZigZag(c.close.data(), n, 7.5, zz.data());
        benchmark::DoNotOptimize(zz.data());
    }
    items(state, n);
}
BENCHMARK(BM_KernelZigZag)->Unit(benchmark::kMicrosecond);

void BM_KernelReversals(benchmark::State& state)
{
    const Columns& c = columns();
    const size_t n = c.close.size();
    std::vector<int> pattern(n), bullish(n);
    std::vector<double> body(n), upper(n), lower(n), range(n);
    // Holds bare pointers into the six vectors, which must neither be resized nor go away while it
    // is in use.
    const SCalcReversalsOut out{pattern.data(), bullish.data(), body.data(), upper.data(), lower.data(), range.data()};
    for (auto _ : state) {
        Calc_Reversals(c.open.data(), c.high.data(), c.low.data(), c.close.data(), n, out);
        benchmark::DoNotOptimize(pattern.data());
    }
    items(state, n);
}
BENCHMARK(BM_KernelReversals)->Unit(benchmark::kMicrosecond);

// 10,000 bars in view (the newest), 20 bands; the price range moves every iteration.
template <CalcHistogramBy By>
void histogram(benchmark::State& state)
{
    const Columns& c = columns();
    const size_t n = c.close.size();
    std::vector<double> change(n);
    Calc_ShortsDelta(c.close.data(), c.shorts.data(), n, change.data());
    // Chosen by the template argument; the change array is filled in either case, outside the
    // timed loop.
    const double* amount = By == CalcHistogramBy::Volume ? c.volume.data() : change.data();
    std::vector<SCalcPriceBin> bins(kCalcPriceBins);
    SCalcHistogramView view;
    // Needs at least 10,000 bars, or the unsigned index wraps. With 13,050 bars the view runs from
    // index 3050 to 13049, both included.
    view.x0 = c.date[n - 10000];
    view.x1 = c.date[n - 1];
    view.bins = 20;
    int step = 0;
    for (auto _ : state) {
        // The range slides through eight positions, 1 to 400 up to 8 to 407, then repeats. Its
        // width stays 399, so only the position differs between iterations.
        view.ymin = 1.0 + (step & 7);
        view.ymax = 400.0 + (step & 7);
        ++step;
        benchmark::DoNotOptimize(
            Calc_PriceHistogram(c.date.data(), c.close.data(), amount, n, By, view, bins.data()));
    }
    // Counts the bars in view, although the kernel is handed all n.
    items(state, 10000);
}
void BM_KernelPBVViewChange(benchmark::State& state)
{
    histogram<CalcHistogramBy::Volume>(state);
}
void BM_KernelPBSViewChange(benchmark::State& state)
{
    histogram<CalcHistogramBy::Change>(state);
}
BENCHMARK(BM_KernelPBVViewChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KernelPBSViewChange)->Unit(benchmark::kMicrosecond);

// An axis of a plain linear mapping whose shown limits are set directly.
class ShownAxis : public GraphAxis
{
public:
    ShownAxis(const QString& tag, double v0, double origin, double ppu) : GraphAxis(tag), m_v0(v0), m_o(origin), m_ppu(ppu)
    {
    }
    int Axis2devX(double a, int) override { return int(std::floor(m_o + (a - m_v0) * m_ppu + 0.4)); }
    // Pixels count down from the origin as values grow: with v0 0, origin 1080 and 2 pixels per
    // unit, 100 maps to 1080 - 200 = 880.
    int Axis2devY(double a, int) override { return int(m_o - std::floor((a - m_v0) * m_ppu + 0.4)); }
    // Changes only the shown limits and length; the value-to-pixel mapping stays as constructed.
    void Show(double lo, double hi, int length)
    {
        m_scaledLimitMin = lo;
        m_scaledLimitMax = hi;
        m_length = length;
    }

private:
    double m_v0, m_o, m_ppu;
};

// The overlay series in a pane with 50 years of daily bars, 10,000 of them in view; each
// iteration moves the price view and paints (the paint bins the shown unit again).
template <class Series>
void seriesViewChange(benchmark::State& state, Series* series)
{
    const Columns& c = columns();
    const size_t n = c.close.size();
    const RECT rect{0, 0, 1920, 1080};
    GraphForm* form = new GraphForm(QStringLiteral("Price"), &rect);
    DovraField chart(QStringLiteral("Chart"));
    form->CreateGridProps(nullptr, chart);
    series->SetasOverlay(1);
    series->CreateGridProps(form, chart);
    for (size_t i = 0; i < n; ++i)
        series->AppendOHLCvs(c.date[i], u'D', c.open[i], c.high[i], c.low[i], c.close[i], c.volume[i], c.shorts[i], 0);
    form->AttachDSeries(series, QStringLiteral("Period"), QStringLiteral("Price"));
    // Drops the creator's reference. The series is used until the end of the function, so from
    // here it depends on the form's attachment.
    series->Release();
    // Pixels per day are chosen so that the first bar in view lands on 0 and the last on 1920.
    ShownAxis x(QStringLiteral("Period"), c.date[n - 10000], 0, 1920.0 / (c.date[n - 1] - c.date[n - 10000]));
    ShownAxis y(QStringLiteral("Price"), 0, 1080, 2);
    x.Show(c.date[n - 10000], c.date[n - 1], 1920);
    series->SetMapAxisX(&x);
    series->SetMapAxisY(&y);
    series->SetPUnits(5);
    y.Show(1, 400, 1080);
    // Calculated once before the loop, so the timing covers the view change and paint only.
    series->RecalcDSet(GRM_DSet, 1);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        y.Show(1.0 + (step & 7), 400.0 + (step & 7), 1080);
        ++step;
        // The painter lives for one iteration, so its setup and end are timed too, and it is gone
        // before the image.
        QPainter g(&image);
        series->DoDraw(g);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
    // The axes are locals of this function, so the series must let go of them while it is still
    // attached and alive.
    series->SetMapAxisX(nullptr);
    series->SetMapAxisY(nullptr);
    form->DetachAll();
    form->Release();
}

void BM_SeriesPBVViewChange(benchmark::State& state)
{
    // The new series is handed over with its reference, which seriesViewChange releases.
    seriesViewChange(state, new GraphDSeriesPBV(QStringLiteral("PBV"), CalcTypePBV_Volume, DrawStylePBV_Bars));
}
void BM_SeriesPBSViewChange(benchmark::State& state)
{
    seriesViewChange(state, new GraphDSeriesPBS(QStringLiteral("PBS"), CalcTypePBS_Shorts, DrawStylePBS_Bars));
}
BENCHMARK(BM_SeriesPBVViewChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SeriesPBSViewChange)->Unit(benchmark::kMicrosecond);

}   // namespace PricePatternsBench
