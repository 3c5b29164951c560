// The price series alone: feeding and recalculating 50 years of bars of every unit,
// and drawing 10,000 daily candles into a full-HD image. The moving-average overlays:
// SMA and EMA of 20 over the same 50 years, every unit, through the kernels and the
// per-unit item view, next to a plain loop over the same closes in flat arrays.
#include "ObjectModel/GraphAxis.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "DSeries/GraphDSeriesxMAnnn.h"
#include "ObjectModel/GraphForm.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace DSeriesBench {

struct Bar {
    double date;
    char16_t unit;
    double open, high, low, close, volume;
};

// Weekday bars from Monday 2 January 1950 as a random walk, followed per week, month,
// quarter and year by a bar of that unit (as the shared bars interleave them).
std::vector<Bar> makeBars(int days)
{
    std::vector<Bar> bars;
    bars.reserve(size_t(days) * 13 / 10);
    double price = 100.0;
    unsigned seed = 12345;
    auto rnd = [&seed] { seed = seed * 1103515245u + 12345u; return double((seed >> 16) & 0x7FFF) / 32768.0; };
    for (int i = 0; i < days; ++i) {
        const double date = 18264.0 + 7 * (i / 5) + i % 5;
        const double open = price;
        price = std::max(1.0, price * (1.0 + (rnd() - 0.5) * 0.04));
        bars.push_back({date, u'D', open, std::max(open, price) * 1.01, std::min(open, price) * 0.99, price, 1000});
        if (i % 5 == 4)
            bars.push_back({date, u'W', open, price * 1.02, price * 0.98, price, 5000});
        if (i % 21 == 20)
            bars.push_back({date, u'M', open, price * 1.03, price * 0.97, price, 21000});
        if (i % 63 == 62)
            bars.push_back({date, u'Q', open, price * 1.05, price * 0.95, price, 63000});
        if (i % 261 == 260)
            bars.push_back({date, u'Y', open, price * 1.1, price * 0.9, price, 261000});
    }
    return bars;
}

class LinearAxis : public GraphAxis
{
public:
    LinearAxis(const QString& tag, double v0, double origin, double ppu) : GraphAxis(tag), m_v0(v0), m_o(origin), m_ppu(ppu) {}
    double Axis2devX_d(double a, int) override { return m_o + (a - m_v0) * m_ppu; }
    int Axis2devX(double a, int) override { return int(std::floor(m_o + (a - m_v0) * m_ppu + 0.4)); }
    int Axis2devY(double a, int) override { return int(m_o - std::floor((a - m_v0) * m_ppu + 0.4)); }
    void Place(int x, int y, int length)
    {
        m_origin.x = x;
        m_origin.y = y;
        m_length = length;
    }

private:
    double m_v0, m_o, m_ppu;
};

void BM_PriceSeriesFeedAndRecalcFiftyYears(benchmark::State& state)
{
    const std::vector<Bar> bars = makeBars(50 * 261);
    GraphDSeriesOHLCv series(QStringLiteral("Price"), DrawStyleOHLCv_Candles);
    for (auto _ : state) {
        series.DeleteAllDSet();
        for (const Bar& b : bars)
            series.AppendOHLCvs(b.date, b.unit, b.open, b.high, b.low, b.close, b.volume, 0, 0);
        series.RecalcDSet(GRM_DSet, 1);
        benchmark::DoNotOptimize(series.ValueYmax(5));
    }
    state.counters["bars"] = double(bars.size());
}
BENCHMARK(BM_PriceSeriesFeedAndRecalcFiftyYears)->Unit(benchmark::kMillisecond);

// The calculation alone: trend and body codes, Heikin-Ashi bars and Y ranges of all
// five units over bars already appended.
void BM_PriceSeriesRecalcFiftyYears(benchmark::State& state)
{
    const std::vector<Bar> bars = makeBars(50 * 261);
    GraphDSeriesOHLCv series(QStringLiteral("Price"), DrawStyleOHLCv_Candles);
    for (const Bar& b : bars)
        series.AppendOHLCvs(b.date, b.unit, b.open, b.high, b.low, b.close, b.volume, 0, 0);
    for (auto _ : state) {
        series.RecalcDSet(GRM_DSet, 1);
        benchmark::DoNotOptimize(series.ValueYmax(5));
    }
    state.counters["bars"] = double(bars.size());
}
BENCHMARK(BM_PriceSeriesRecalcFiftyYears)->Unit(benchmark::kMicrosecond);

void BM_PriceSeriesDrawTenThousandCandles(benchmark::State& state)
{
    const std::vector<Bar> all = makeBars(10000);
    const RECT rect{0, 0, 1920, 1080};
    auto* form = new GraphForm(QStringLiteral("Price"), &rect);
    form->SetPUnits(5);
    auto* series = new GraphDSeriesOHLCv(QStringLiteral("Price"), DrawStyleOHLCv_Candles);
    form->AttachDSeries(series, QStringLiteral("Period"), QStringLiteral("Price"));
    series->SetPUnits(5);
    for (const Bar& b : all)
        series->AppendOHLCvs(b.date, b.unit, b.open, b.high, b.low, b.close, b.volume, 0, 0);
    series->RecalcDSet(GRM_DSet, 1);

    // All 10,000 days across 1900 pixels; prices across 1000 pixels.
    const double firstDay = series->ValueXmin();
    const double span = series->ValueXmax() - firstDay;
    const double lo = series->ValueYmin(5), hi = series->ValueYmax(5);
    LinearAxis x(QStringLiteral("Period"), firstDay, 10, 1900.0 / span);
    LinearAxis y(QStringLiteral("Price"), lo, 1040, 1000.0 / (hi - lo));
    x.Place(10, 1040, 1900);
    y.Place(10, 1040, 1000);
    series->SetMapAxisX(&x);
    series->SetMapAxisY(&y);

    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter g(&image);
        series->DoDraw(g);
    }
    state.counters["candles"] = 10000;
    series->SetMapAxisX(nullptr);
    series->SetMapAxisY(nullptr);
    form->RemoveDSeries(QStringLiteral("Price"));
    series->Release();
    form->Release();
}
BENCHMARK(BM_PriceSeriesDrawTenThousandCandles)->Unit(benchmark::kMillisecond);

// An overlay filled once with 50 years of bars of every unit (it recalculates from its
// own period: no pane, no label).
GraphDSeriesxMAnnn& fiftyYearOverlay(CalcTypeMAnnn_e kind)
{
    static GraphDSeriesxMAnnn* overlays[3] = {nullptr, nullptr, nullptr};
    GraphDSeriesxMAnnn*& o = overlays[kind];
    if (!o) {
        o = new GraphDSeriesxMAnnn(20, kind);
        for (const Bar& b : makeBars(50 * 261))
            o->AppendOHLCv(b.date, b.unit, b.open, b.high, b.low, b.close, b.volume);
    }
    return *o;
}

void averagesThroughSeries(benchmark::State& state, CalcTypeMAnnn_e kind)
{
    GraphDSeriesxMAnnn& overlay = fiftyYearOverlay(kind);
    for (auto _ : state) {
        for (int unit = 1; unit <= 5; ++unit)
            overlay.RecalcDSet_SMA(unit);
        benchmark::DoNotOptimize(overlay.Average(overlay.UnitItems<SMAnnnItem>(5).back()));
    }
    state.counters["bars"] = double(overlay.GetCount_());
}

// The same closes per unit in flat arrays, and the plainest loops over them: the
// running-sum window, and the growing mean then the recursion.
void averagesPlain(benchmark::State& state, CalcTypeMAnnn_e kind)
{
    std::vector<std::vector<double>> closes(6);
    for (const Bar& b : makeBars(50 * 261))
        closes[size_t(GraphDSeries_UnitCode(b.unit))].push_back(b.close);
    std::vector<std::vector<double>> out(6);
    for (int unit = 1; unit <= 5; ++unit)
        out[size_t(unit)].resize(closes[size_t(unit)].size());
    const size_t n = 20;
    for (auto _ : state) {
        for (int unit = 1; unit <= 5; ++unit) {
            const std::vector<double>& in = closes[size_t(unit)];
            double* o = out[size_t(unit)].data();
            double sum = 0.0;
            if (kind == CalcTypeMAnnn_SMA) {
                for (size_t i = 0; i < in.size(); ++i) {
                    sum += in[i];
                    if (i >= n)
                        sum -= in[i - n];
                    o[i] = sum / double(i < n ? i + 1 : n);
                }
            } else {
                const double alpha = 2.0 / double(n + 1);
                double value = 0.0;
                for (size_t i = 0; i < in.size(); ++i) {
                    if (i < n) {
                        sum += in[i];
                        value = sum / double(i + 1);
                    } else {
                        value += alpha * (in[i] - value);
                    }
                    o[i] = value;
                }
            }
            benchmark::DoNotOptimize(o);
        }
        benchmark::ClobberMemory();
    }
}

void BM_SMAOverlayFiftyYearsAllUnits(benchmark::State& state)
{
    averagesThroughSeries(state, CalcTypeMAnnn_SMA);
}
BENCHMARK(BM_SMAOverlayFiftyYearsAllUnits)->Unit(benchmark::kMicrosecond);

void BM_SMAPlainLoopFiftyYearsAllUnits(benchmark::State& state)
{
    averagesPlain(state, CalcTypeMAnnn_SMA);
}
BENCHMARK(BM_SMAPlainLoopFiftyYearsAllUnits)->Unit(benchmark::kMicrosecond);

void BM_EMAOverlayFiftyYearsAllUnits(benchmark::State& state)
{
    averagesThroughSeries(state, CalcTypeMAnnn_EMA);
}
BENCHMARK(BM_EMAOverlayFiftyYearsAllUnits)->Unit(benchmark::kMicrosecond);

void BM_EMAPlainLoopFiftyYearsAllUnits(benchmark::State& state)
{
    averagesPlain(state, CalcTypeMAnnn_EMA);
}
BENCHMARK(BM_EMAPlainLoopFiftyYearsAllUnits)->Unit(benchmark::kMicrosecond);

} // namespace DSeriesBench
