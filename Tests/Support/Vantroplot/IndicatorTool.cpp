// vplot-indicators: the indicator panes over a daily bar file, without a window.
//
//   vplot-indicators --bars FILE [--series RSI,StochRSI,...] [--units-out FILE] [--png DIR]
//   vplot-indicators --bars FILE --pfigure traditional|manual|percent [--png DIR]
//   vplot-indicators --bars FILE --overlay BB,Ichimoku,TDemark,... [--png DIR]
//   vplot-indicators --bars FILE --shades [--png DIR]
//
// Prints, per indicator, field and unit (1 year .. 5 day), the value of the unit's last
// item ("none" when it has none); --units-out writes the bar set's per-unit replay
// (what every series is fed); --png renders each indicator's pane under the price chart
// into DIR/<indicator>.png through the indicator's chart window. --pfigure prints the
// point-and-figure column table of every unit ("pfigure UNIT DATE CLOSE COLUMN BOX GLYPH
// PRICE", one line per box item) and renders the daily chart into DIR/PFigure.png.
// --overlay switches the named overlays on in a price chart window through its commands
// (a name is a kind's switch key, script name or label tag, case ignored: "BB",
// "Ichimoku", "PIVOTS", "PIVOT-Fibo", "TDemark", ...), prints the last values of each
// one the catalog knows for every unit, and renders the price pane without them into
// DIR/Price.png and with them into DIR/Overlays.png. --shades renders a shades window
// with a band over every second year of the bars, under a price chart that takes the
// bands too, into DIR/Shades.png.
// A malformed bar file: the error naming its line, exit 2.
#include "Vantroplot/IndicatorFixture.h"
#include "Vantroplot/IndicatorWindowFixture.h"
#include "Vantroplot/PFigureChartFixture.h"
#include "Vantroplot/PriceChartFixture.h"

#include "Controls/ChartCtrl.h"
#include "Controls/ChartShadesCtrl.h"
#include "Controls/PriceOverlays.h"
#include "ObjectModel/GraphForm.h"

#include "DovrauiCommands.h"
#include "DovrauiPump.h"
#include "Vantrohub.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: vplot-indicators --bars FILE [--series NAME,...] [--units-out FILE] [--png DIR]\n"
                 "       vplot-indicators --bars FILE --pfigure traditional|manual|percent [--png DIR]\n"
                 "       vplot-indicators --bars FILE --overlay NAME,... [--png DIR]\n"
                 "       vplot-indicators --bars FILE --shades [--png DIR]\n");
    return 2;
}

// "NAME FIELD 1:v 2:v ... 5:v", each unit's last value ("none" when it has none).
void printLast(const char* name, const QString& field, const std::array<double, 6>& last)
{
    std::printf("%s %s", name, qPrintable(field));
    for (int unit = 1; unit <= 5; ++unit) {
        const double v = last[size_t(unit)];
        if (!(v > -DBL_MAX))
            std::printf(" %d:none", unit);
        else
            std::printf(" %d:%.10g", unit, v);
    }
    std::printf("\n");
}

bool savePng(GraphHarness& view, const QString& dir, const char* file)
{
    if (dir.isEmpty())
        return true;
    const QString path = QDir(dir).filePath(QString::fromLatin1(file));
    if (view.Paint().save(path))
        return true;
    std::fprintf(stderr, "vplot-indicators: %s cannot be written\n", qPrintable(path));
    return false;
}

// The command of an overlay name: a registered row's switch key (its first variant), a
// variant's script name or label tag; 0 when none matches.
unsigned overlayCommand(const QString& name, const PriceOverlayRow** row)
{
    auto is = [&name](const char* s) { return s && name.compare(QLatin1String(s), Qt::CaseInsensitive) == 0; };
    const std::vector<PriceOverlayRow>& rows = PriceOverlays_Table();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!PriceOverlays_IsRegistered(int(r)) || rows[r].kind == PriceOverlayKind::Result || rows[r].variants.empty())
            continue;
        for (const PriceOverlayVariant& v : rows[r].variants)
            if (is(rows[r].switchKey) || is(v.script) || is(v.label)) {
                *row = &rows[r];
                return is(rows[r].switchKey) ? rows[r].variants.front().command : v.command;
            }
    }
    return 0;
}

// The price chart with the named overlays switched on by their commands.
int overlays(GraphOHLCvsDSet* bars, const QStringList& names, const QString& pngDir)
{
    struct Chosen
    {
        QString name;
        unsigned command;
        const PriceOverlayRow* row;
    };
    std::vector<Chosen> chosen;
    for (const QString& n : names) {
        const PriceOverlayRow* row = nullptr;
        const unsigned command = overlayCommand(n, &row);
        if (!command) {
            std::fprintf(stderr, "vplot-indicators: unknown overlay \"%s\"\n", qPrintable(n));
            return 2;
        }
        chosen.push_back({n, command, row});
    }
    GraphHarness view(1280, 720);
    ChartOHLCCtrl* chart = PriceChart_Add(view, QStringLiteral("Price"));
    bars->AddRef();
    view.LatchBars(bars);
    if (!savePng(view, pngDir, "Price.png"))
        return 1;
    for (const Chosen& c : chosen)
        Vantro_ExecuteCommand(chart, c.command);
    if (!savePng(view, pngDir, "Overlays.png"))
        return 1;
    // The last values of every overlay the catalog compares, as the chart computed them.
    for (const Chosen& c : chosen) {
        const char* tag = c.row->seriesTag;
        GraphDSeries* series = tag ? chart->Overlays().SelectOverlay(QString::fromLatin1(tag)) : nullptr;
        const SIndicatorEntry* entry = tag ? IndicatorCatalog_Find(QString::fromLatin1(tag)) : nullptr;
        for (const PriceOverlayVariant& v : c.row->variants)
            if (!entry && v.label)
                entry = IndicatorCatalog_Find(QString::fromLatin1(v.label));
        if (!series || !entry)
            continue;
        for (const SIndicatorField& f : entry->fields) {
            std::array<double, 6> last;
            last.fill(-DBL_MAX);
            for (int unit = 1; unit <= 5; ++unit) {
                const auto items = series->UnitItems(unit);
                if (!items.empty()) {
                    const GraphDSet* item = items[items.size() - 1];
                    last[size_t(unit)] = f.named ? f.named(*series, item, f.name) : f.value(item);
                }
            }
            printLast(entry->name, QString::fromLatin1(f.name), last);
        }
    }
    return 0;
}

// A shades window under a price chart: a band over every second year of the bars.
int shades(GraphOHLCvsDSet* bars, const QString& pngDir)
{
    StartupVantro(64);
    int result = 0;
    {
        GraphHarness view(1280, 720);
        ChartOHLCCtrl* price = PriceChart_Add(view, QStringLiteral("Price"));
        auto* chart = new ChartShadesCtrl(QStringLiteral("Shades"));
        view.RegisterTarget(chart);
        chart->CreateGridProps(&view, view.ChartList());
        chart->Create(ChartCtrl::Style_Child | ChartCtrl::Style_Visible, MakeRECT(0, 0, 1280, 200),
                      view.HostWindow(), 2);
        chart->EoDShades(1, QStringLiteral("Period"), QStringLiteral("Shades"));
        view.AddChart(chart);
        bars->AddRef();
        view.LatchBars(bars);
        SYSTEMTIME first{}, last{};
        const GraphDSeries* days = price->GetGraphForm()->SelectDSeries(QStringLiteral("Price"));
        const DATE from = days ? Normalised2DATE(days->ValueXmin()) : 0.0;
        const DATE to = days ? Normalised2DATE(days->ValueXmax()) : 0.0;
        int count = 0;
        if (VariantTimeToSystemTime(from, &first) && VariantTimeToSystemTime(to, &last))
            for (int year = first.wYear; year <= last.wYear; year += 2) {
                const DATE begin = DATE(COleDateTime(year, 1, 1, 0, 0, 0));
                const DATE end = DATE(COleDateTime(year, 12, 31, 0, 0, 0));
                count = chart->AppendItem(QString::number(year), begin, end, 0, 0, count % 2 ? 0xFFC000 : 0x00C0FF);
            }
        RunMsgPump2Completion(500);
        QCoreApplication::processEvents();
        // The shades window holds no series of its own: it shows the bars' span.
        chart->SetZoomPeriod(DATE2Normalised(from), DATE2Normalised(to));
        std::printf("shades %d\n", count);
        if (!savePng(view, pngDir, "Shades.png"))
            result = 1;
    }
    CleanupVantro();
    return result;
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
    QStringList names, overlayNames;
    bool shadesWindow = false;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--shades")) {
            shadesWindow = true;
            continue;
        }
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
        else if (a == QLatin1String("--overlay"))
            overlayNames = args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts);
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
    if (!overlayNames.isEmpty() || shadesWindow) {
        int result = shadesWindow ? shades(bars, pngDir) : 0;
        if (!result && !overlayNames.isEmpty())
            result = overlays(bars, overlayNames, pngDir);
        bars->Release();
        return result;
    }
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
            std::array<double, 6> last;
            last.fill(-DBL_MAX);
            for (int unit = 1; unit <= 5; ++unit)
                if (!perUnit[size_t(unit)].empty())
                    last[size_t(unit)] = perUnit[size_t(unit)].back();
            printLast(e->name, field, last);
        }
        if (!savePng(view, pngDir, qPrintable(QString::fromLatin1(e->name) + QStringLiteral(".png")))) {
            bars->Release();
            return 1;
        }
    }
    bars->Release();
    return 0;
}
