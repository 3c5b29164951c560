#pragma once
// A headless stand-in for the chart view: the root object with its data tree, the
// chart stack with its shared bars, the view's "ChartCtrl_Sink" answering the
// stack's chart requests through a factory, and painting of the whole stack into an
// image (charts one under another, left and right margins synchronised).
//
//   GraphHarness view(1280, 720);
//   view.LatchBars(GraphHarness::MakeBars(bars));     // every unit derived from days
//   PriceChart_Add(view, QStringLiteral("Price"));     // Vantroplot/PriceChartFixture.h
//   QImage image = view.Paint();
//
// Charts built for the harness are child windows of its host window, which is never
// shown; the harness lays their panes out and paints them itself.
// Test equipment: used by the chart library's tests and benchmarks only. Needs a
// QApplication once a chart is built.
#include "DovrauiDate.h"
#include "ObjectModel/GraphObject.h"
#include "ObjectModel/GraphOHLCvsDSet.h"

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

class ChartCtrl;
class GraphForm;
class GraphCStack;
class GraphLegend;
class QWidget;

// One daily bar given to MakeBars.
struct SHarnessBar
{
    DATE date;
    double open, high, low, close, volume, shorts;
};

class GraphHarness : public GraphObject
{
    QELP_DECLARE_SNKMAP()

public:
    using ChartFactory = std::function<ChartCtrl*(const QString& name)>;

    GraphHarness(int width, int height);
    ~GraphHarness() override;
    GraphHarness(const GraphHarness&) = delete;
    GraphHarness& operator=(const GraphHarness&) = delete;

    // Sink SNK_ChartCtrl of "ChartCtrl_Sink": builds each "CreateChartCtrl" through the factory,
    // adds it to the stack and marks it created by a script (0x100); "RecalcLayout"
    // reorders the stack.
    int On_ChartCtrl(DovraField* field, WPARAM wParam, LPARAM lParam);

    DovraField& Tree() { return m_tree; }
    // The saved chart list, under which AddChart binds charts.
    DovraField& ChartList() { return m_chartList; }
    // The parent window of the charts built for the harness (made on first use).
    QWidget* HostWindow();
    GraphCStack& Stack() { return *m_stack; }
    unsigned ChartSink() const { return m_sink; }
    void SetFactory(ChartFactory factory) { m_factory = std::move(factory); }
    void Resize(int width, int height);

    // Takes the caller's reference.
    void LatchBars(GraphOHLCvsDSet* bars);
    // The heading strip: placed full width above the charts with their common left and
    // right margins, painted after them (when the last-bar records of the price
    // series have reached it). The harness owns it. Needs a QApplication.
    GraphLegend* SetLegend(GraphLegend* legend);
    GraphLegend* Legend() const { return m_legend; }
    // Binds the chart under the tree's chart list (a chart already bound keeps its node)
    // and adds it at the tail of the stack.
    ChartCtrl* AddChart(ChartCtrl* chart);

    // Places every shown chart (equal heights), lays the panes out and synchronises
    // their left and right margins. Returns the common (left, right) margins.
    QPair<int, int> Layout();
    void PaintInto(QImage& image);
    QImage Paint();

    // A bar set of every unit as the store makes it (Vantrostore_BuildPeriods): the
    // daily bars as given and the weeks (Sunday to Saturday), months, quarters and
    // years made from them, each dated by the start of its period; years first, days
    // last. Without `derive` only the days. Prices of 1e-07 or less count as missing,
    // as in the store.
    static GraphOHLCvsDSet* MakeBars(const std::vector<SHarnessBar>& days, bool derive = true);
    // A price-chart pane without a series: "Period" below, a log10 axis named
    // `valueAxis` on the left, plain "Top" and "Right"; unit Day. One reference.
    static GraphForm* MakePane(const QString& valueAxis);
    // Weekday bars from `first` on: a deterministic random walk around `start`.
    static std::vector<SHarnessBar> MakeWalk(DATE first, int count, double start = 100.0, unsigned seed = 7);

private:
    int m_width;
    int m_height;
    DovraField m_tree;
    DovraField m_chartList;
    GraphCStack* m_stack = nullptr;
    GraphLegend* m_legend = nullptr;
    unsigned m_sink = 0;
    ChartFactory m_factory;
    std::unique_ptr<QWidget> m_host;   // goes after the stack, which deletes the charts
};
