#pragma once
// A price chart for the subscribed markups' tests: the harness with 130 weekday bars
// closing at `close` from 2017-01-02, its "Price" chart and pane, registered on a hub
// that the caller owns (the panes answering the markups sit on the same hub). Also
// the helpers that attach a markup the way the loaders do and read it back.
// Test equipment.
#include "Annotations/Markups/GraphMarkupPositions.h"
#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "Labels/GraphLabelMarkups.h"
#include "ObjectModel/GraphForm.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include "QelpeerHub.h"
#include "TestSupport.h"
#include "Vantrohub.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace MarkupChart {

constexpr double kJan02_2017 = 42737;

inline bool Drained()
{
    return VantroTest::PumpUntil([] { return GetVantroCount(-1) == 0; }, 5000);
}

inline std::vector<SHarnessBar> Weekdays(double first, int count, double close = 10.0)
{
    std::vector<SHarnessBar> bars;
    for (double d = first; int(bars.size()) < count; d += 1)
        if ((int(d) - 2) % 7 < 5)
            bars.push_back({d, close, close + 0.5, close - 0.5, close, 1000, 0});
    return bars;
}

struct Chart {
    std::unique_ptr<GraphHarness> view;
    ChartCtrl* chart = nullptr;
    GraphForm* form = nullptr;

    void Open(QelpeerHub& hub, double close = 10.0)
    {
        view = std::make_unique<GraphHarness>(800, 500);
        hub.RegisterTarget(view.get());
        view->LatchBars(GraphHarness::MakeBars(Weekdays(kJan02_2017, 130, close)));
        chart = PriceChart_Add(*view, QStringLiteral("Price"));
        form = view->Stack().FindGraphForm_(QStringLiteral("Price"));
        view->Paint();
    }
    // A position markup made, bound under the chart's `group` and attached as the loaders
    // do, with its path and wildcard set (not registered).
    template <class T>
    T* AddPositions(const char* group, const QString& tag, const QString& path, const QString& wildcard)
    {
        DovraField node = chart->r_GridProps().DeclareItem(QString::fromLatin1(group));
        auto* m = new T(tag);
        m->CreateGridProps(chart, node);
        chart->AttachMarkups(m, QStringLiteral("Period"), QStringLiteral("Price"));
        m->Release();
        m->SetDataPath(path);
        m->SetStockCodeWildcard(wildcard);
        return m;
    }
    GraphLabelPositions* Label(GraphMarkupPositions* m) const
    {
        return dynamic_cast<GraphLabelPositions*>(
            form->SelectLabel(QString::fromLatin1(m->Desc().labelTag), static_cast<GraphMarkup*>(m)));
    }
};

inline QStringList Keys(const GraphMarkupPositions* m)
{
    QStringList keys;
    for (int i = 0; i < m->GetCount(); ++i)
        keys << m->Items().At(i).tag;
    return keys;
}

}   // namespace MarkupChart
