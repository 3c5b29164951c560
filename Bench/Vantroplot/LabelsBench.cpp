// Legend drawing: the price label's entry (latched style unchanged, as on every
// paint) and the legend window's price heading on a full-HD strip (the application
// is made by BenchMain.cpp).
#include "DovrauiDC.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "ObjectModel/GraphForm.h"
#include "Labels/GraphLabelOHLC.h"
#include "ObjectModel/GraphLegend.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace LabelsBench {

// Times one legend entry through the form's own series drawing. The form, series and label are
// built by hand, without a chart or window, and all of that set-up stays outside the timed loop.
void PriceLabelEntry(benchmark::State& state)
{
    DovraField chart(QStringLiteral("Chart"));
    const RECT r{0, 0, 1920, 1080};
    auto* form = new GraphForm(QStringLiteral("Price"), &r);
    form->CreateGridProps(nullptr, chart);
    auto* series = new GraphDSeriesOHLCv(QStringLiteral("OHLCv"), DrawStyleOHLCv_Candles);
    series->CreateGridProps(form, form->r_Props());
    auto* label = new GraphLabelOHLC(series);
    label->CreateGridProps(series, series->r_Properties());
    form->AttachLabel(label);
    // Drops only this function's reference: the attachment above keeps the label alive, so the
    // loop can go on using the pointer.
    label->Release();
    QImage image = Dovraui_CreateImage(1920, 1080);
    QPainter g(&image);
    for (auto _ : state) {
        // Clearing, latching and setting the value are timed with the drawing, so the result is
        // the cost of all four calls.
        label->ClearState();
        label->LatchDrawStyle();
        label->SetLegendValue(0, 1234.5);
        form->DoDraw_Series(g);
        benchmark::DoNotOptimize(label->GetObjectRect());
    }
    g.end();
    // The label was built on the series, so the form lets go of it first and the series is
    // released last.
    form->DetachAll();
    form->Release();
    series->Release();
}
BENCHMARK(PriceLabelEntry)->Unit(benchmark::kMicrosecond);

void LegendPriceHeading(benchmark::State& state)
{
    GraphLegend legend(LegendMODE_OHLCvs);
    legend.Create(0, RECT{0, 0, 1920, 48}, nullptr, 1);
    DovraField node(QStringLiteral("View"));
    legend.CreateGridProps(nullptr, node);
    legend.SetMargins(60, 2, 70, 0);
    legend.Code() = QStringLiteral("ABC");
    legend.StockName() = QStringLiteral("Abacus Holdings");
    legend.Exchange() = QStringLiteral("XASX");
    legend.CopyrightStamp() = QStringLiteral("2024");
    // Static, so the address passed below as an LPARAM stays valid for as long as the legend
    // exists.
    static SLegendBar bar{0.0, 10.5, 11.75, 12.0, 9.25, 1234567.0, 45366.0};
    // Called directly and once, before the loop, so no message delivery is timed, only repeated
    // drawing of the same bar.
    legend.On_VantroChartNotn(nullptr, 0, LPARAM(&bar));
    QImage image = Dovraui_CreateImage(1920, 48);
    QPainter g(&image);
    for (auto _ : state) {
        legend.DoDraw(g);
        benchmark::DoNotOptimize(legend.LastDrawnTexts().size());
    }
}
BENCHMARK(LegendPriceHeading)->Unit(benchmark::kMicrosecond);

}   // namespace LabelsBench
