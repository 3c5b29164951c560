// vplot-indicators: the indicator panes over a daily bar file, without a window.
//
//   vplot-indicators --bars FILE [--series RSI,StochRSI,...] [--units-out FILE] [--png DIR]
//   vplot-indicators --bars FILE --pfigure traditional|manual|percent [--png DIR]
//
// Prints, per indicator, field and unit (1 year .. 5 day), the value of the unit's last
// item ("none" when it has none); --units-out writes the bar set's per-unit replay
// (what every series is fed); --png renders each indicator's pane under the price chart
// into DIR/<indicator>.png through the indicator's chart window. --pfigure prints the
// point-and-figure column table of every unit ("pfigure UNIT DATE CLOSE COLUMN BOX GLYPH
// PRICE", one line per box item) and renders the daily chart into DIR/PFigure.png.
// A malformed bar file: the error naming its line, exit 2.
#include "Vantroplot/IndicatorFixture.h"
#include "Vantroplot/IndicatorWindowFixture.h"
#include "Vantroplot/PFigureChartFixture.h"
#include "Vantroplot/PriceChartFixture.h"

#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphForm.h"

#include <QApplication>
#include <QDir>
#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: vplot-indicators --bars FILE [--series NAME,...] [--units-out FILE] [--png DIR]\n"
                 "       vplot-indicators --bars FILE --pfigure traditional|manual|percent [--png DIR]\n");
    return 2;
}

// The point-and-figure chart of the bars: the column table of each unit, the daily chart's picture.
int pfigure(GraphOHLCvsDSet* bars, int method, const QString& pngDir)
{
    GraphHarness view(1280, 720);
    ChartPFigureCtrl* chart = PFigureChart_Make(view, view.ChartList(), QStringLiteral("PFigure"), view.HostWindow());
    view.AddChart(chart);
    bars->AddRef();
    view.LatchBars(bars);
    chart->SetChartStyle(method);
    chart->SetGridSize(12, MakeLOGFONTW(-11, FW_BOLD, QStringLiteral("DejaVu Sans")));
    GraphDSeriesPFigure* series = chart->PriceSeries();
    for (int unit = 1; unit <= 5; ++unit) {
        series->SetPUnits(unit);
        series->RecalcDSet(GRM_DSet, 1);
        for (const PFigureItem* item : series->UnitItems<PFigureItem>(unit))
            if (item->glyph)
                std::printf("pfigure %d %s %.10g %.0f %.0f %c %.10g\n", unit,
                            qPrintable(DATE_Format(Normalised2DATE(item->ownDate), QStringLiteral("%Y%m%d"))),
                            item->close, item->column, item->box, char(item->glyph), item->boxPrice);
    }
    chart->SetPUnits(EPUnits_Day);
    series->RecalcDSet(GRM_DSet, 1);
    chart->SetZoomPeriod(std::max(0.0, series->ValueXmax() - 60.0), series->ValueXmax(), 0, 0);
    if (pngDir.isEmpty())
        return 0;
    const QString path = QDir(pngDir).filePath(QStringLiteral("PFigure.png"));
    if (!view.Paint().save(path)) {
        std::fprintf(stderr, "vplot-indicators: %s cannot be written\n", qPrintable(path));
        return 1;
    }
    return 0;
}

}   // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString barsPath, unitsOut, pngDir, method;
    QStringList names;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size())
            return usage();
        if (a == QLatin1String("--bars"))
            barsPath = args[++i];
        else if (a == QLatin1String("--series"))
            names = args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (a == QLatin1String("--units-out"))
            unitsOut = args[++i];
        else if (a == QLatin1String("--png"))
            pngDir = args[++i];
        else if (a == QLatin1String("--pfigure"))
            method = args[++i].toLower();
        else
            return usage();
    }
    if (barsPath.isEmpty())
        return usage();
    if (names.isEmpty())
        for (const SIndicatorEntry& e : IndicatorCatalog())
            names << QString::fromLatin1(e.name);
    std::vector<const SIndicatorEntry*> entries;
    for (const QString& n : names) {
        const SIndicatorEntry* e = IndicatorCatalog_Find(n);
        if (!e) {
            std::fprintf(stderr, "vplot-indicators: unknown indicator \"%s\"\n", qPrintable(n));
            return 2;
        }
        entries.push_back(e);
    }

    std::vector<SHarnessBar> days;
    QString error;
    if (!IndicatorFixture_ReadDaily(barsPath, days, error)) {
        std::fprintf(stderr, "vplot-indicators: %s\n", qPrintable(error));
        return 2;
    }
    GraphOHLCvsDSet* bars = GraphHarness::MakeBars(days);
    if (!unitsOut.isEmpty() && !IndicatorFixture_WriteUnits(*bars, unitsOut, error)) {
        std::fprintf(stderr, "vplot-indicators: %s\n", qPrintable(error));
        bars->Release();
        return 1;
    }
    if (!pngDir.isEmpty())
        QDir().mkpath(pngDir);
    if (!method.isEmpty()) {
        const int type = method == QLatin1String("traditional") ? PFigure_Traditional
                         : method == QLatin1String("manual")    ? PFigure_Manual
                         : method == QLatin1String("percent")   ? PFigure_Percent
                                                                : 0;
        const int result = type ? pfigure(bars, type, pngDir) : usage();
        bars->Release();
        return result;
    }

    for (const SIndicatorEntry* e : entries) {
        GraphHarness view(1280, 720);
        PriceChart_Add(view, QStringLiteral("Price"));
        // The pane as its chart window builds it; the harness chart for a name no window has.
        const ChartIndicatorKind* kind = ChartIndicator_FindKind(QString::fromLatin1(e->name));
        ChartCtrl* chart = kind ? IndicatorWindow_Build(view, view.ChartList(), *kind, view.HostWindow(), e->make())
                                : view.AddChart(IndicatorFixture_MakeChart(*e));
        bars->AddRef();
        view.LatchBars(bars);
        GraphDSeries* series = chart->GetGraphForm()->SelectDSeries(QString::fromLatin1(e->name));
        if (!series)
            continue;
        const SIndicatorValues values = IndicatorFixture_Values(*e, *series);
        for (const auto& [field, perUnit] : values.fields) {
            std::printf("%s %s", e->name, qPrintable(field));
            for (int unit = 1; unit <= 5; ++unit) {
                const std::vector<double>& v = perUnit[size_t(unit)];
                if (v.empty() || !(v.back() > -DBL_MAX))
                    std::printf(" %d:none", unit);
                else
                    std::printf(" %d:%.10g", unit, v.back());
            }
            std::printf("\n");
        }
        if (!pngDir.isEmpty()) {
            const QString path = QDir(pngDir).filePath(QString::fromLatin1(e->name) + QStringLiteral(".png"));
            if (!view.Paint().save(path)) {
                std::fprintf(stderr, "vplot-indicators: %s cannot be written\n", qPrintable(path));
                bars->Release();
                return 1;
            }
        }
    }
    bars->Release();
    return 0;
}
