// The command walk over the chart windows: with the sample's price chart and its first
// point-and-figure chart open at once, every enabled entry of every popup of the
// chart windows (the plot, each label, each axis, a drawing tool, a fitted curve and a
// markup; the indicator windows', the shades window's and the markups window's) is
// chosen and must show an effect. Entries listed as without behaviour must be disabled.
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"
#include "ChartFactory.h"
#include "TestSupport.h"

#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/GraphMarkup.h"
#include "ObjectModel/VantroplotCodes.h"
#include "ObjectModel/VantroplotUnserved.h"

#include <QMenu>
#include <QPointer>
#include <QtTest/QTest>

using namespace CommandWalkTest;

namespace {

const char* AnyChartUnserved(UINT id) { return Vantroplot_UnservedReason(id, EUnservedMenu::AnyChart); }
const char* MarkupUnserved(UINT id) { return Vantroplot_UnservedReason(id, EUnservedMenu::Markup); }

// Hiding or dropping the chart or the markup takes away what the walk stands on: chosen last.
bool TakesTheChart(UINT id, const QString&)
{
    return id == ID_ChartHide || id == ID_ChartDrop || id == ID_DropEventSeries || id == ID_MarkupDrop;
}

class ChartWalk : public CommandWalk
{
protected:
    // Both chart kinds open; the window walked is the active one.
    void OpenBoth()
    {
        price = OpenSample();
        ASSERT_NE(price, nullptr);
        pfigure = OpenPFigure();
        ASSERT_NE(pfigure, nullptr);
    }
    WalkRules ChartRules(const char* (*unserved)(UINT) = AnyChartUnserved) const
    {
        WalkRules rules;
        rules.last = TakesTheChart;
        rules.unserved = unserved;
        return rules;
    }
    QRect Plot(ChartCtrl* chart) const { return chart->GetGraphForm()->GetClientRectGraph().ToQRect(); }
    // The first point of the plot (a coarse raster) where `hit` is true.
    QPoint Find(ChartCtrl* chart, const std::function<bool(const QPoint&)>& hit) const
    {
        const QRect plot = Plot(chart);
        for (int y = plot.top() + 2; y < plot.bottom(); y += 2)
            for (int x = plot.left() + 2; x < plot.right(); x += 2)
                if (hit(QPoint(x, y)))
                    return QPoint(x, y);
        return QPoint(-1, -1);
    }
    // The popups of every shown label and axis of the chart, then its plot popup.
    int WalkChart(const QString& where, const QPointer<ChartCtrl>& chart, bool plot = true)
    {
        int n = 0;
        QList<QPair<QString, QPoint>> spots;
        GraphForm* form = chart->GetGraphForm();
        for (GraphLabel* label : form->Labels())
            if (label->IsObjectEoD() && !label->GetObjectRect().ToQRect().isEmpty())
                spots.push_back({QStringLiteral("label ") + label->GetName(), label->GetObjectRect().ToQRect().center()});
        for (int side = 0; side < 4; ++side)
            if (GraphAxis* axis = form->SelectAxis(side); axis && axis->IsObjectEoD() && !axis->GetObjectRect().ToQRect().isEmpty())
                spots.push_back({QStringLiteral("axis ") + axis->GetUniqueTag(), axis->GetObjectRect().ToQRect().center()});
        for (const auto& [what, at] : spots)
            if (RightClick(chart, at))   // an axis of some kinds has no popup
                n += WalkPopup(where + u' ' + what, [chart, at = at]() -> QMenu* { return chart ? RightClick(chart, at) : nullptr; },
                           ChartRules());
        if (plot) {
            const QPoint inside = Plot(chart).center();
            n += WalkPopup(where + QStringLiteral(" plot"),
                           [chart, inside]() -> QMenu* { return chart ? RightClick(chart, inside) : nullptr; }, ChartRules());
        }
        return n;
    }
    // Arms a tool or curve button and places it by a drag across the plot.
    void Place(ChartCtrl* chart, int button)
    {
        const QRect plot = Plot(chart);
        const QPoint a(plot.left() + plot.width() / 4, plot.top() + plot.height() * 2 / 3);
        const QPoint b(plot.left() + plot.width() * 3 / 5, plot.top() + plot.height() / 3);
        ASSERT_TRUE(app->MainFrame()->OnCommand(button));
        QTest::mouseMove(chart, a);
        QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, a);
        QTest::mouseMove(chart, (a + b) / 2);
        QTest::mouseMove(chart, b);
        QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, b);
        Settle();
        chart->grab();
    }

    CVantroOHLCvView* price = nullptr;
    CVantroPFigureView* pfigure = nullptr;
};

class WalkPriceChart : public ChartWalk
{
};

TEST_F(WalkPriceChart, PlotLabelAndAxisPopups)
{
    OpenBoth();
    Activate(price);
    const int n = WalkChart(QStringLiteral("price chart"), price->PriceChart());
    EXPECT_GT(n, 40);
    EXPECT_WALK_CLEAN();
}

TEST_F(WalkPriceChart, ToolCurveAndMarkupPopups)
{
    OpenBoth();
    Activate(price);
    QPointer<ChartCtrl> chart = price->PriceChart();
    GraphForm* form = chart->GetGraphForm();
    Place(chart, ChartCmd::ToolLine);
    const QPoint tool = Find(chart, [&](const QPoint& p) { return form->SelectDTools(0, p, 1) != nullptr; });
    ASSERT_NE(tool, QPoint(-1, -1));
    Place(chart, ChartCmd::CurveLinear);
    const QPoint curve = Find(chart, [&](const QPoint& p) {
        return form->SelectDCurves(0, p, 1) != nullptr && !form->SelectDTools(0, p, 1);
    });
    ASSERT_NE(curve, QPoint(-1, -1));
    // The sample's events and time lines are markups of this chart.
    const QPoint markup = Find(chart, [&](const QPoint& p) {
        return form->SelectMarkup(p, 4) != nullptr && !form->SelectDTools(0, p, 1) && !form->SelectDCurves(0, p, 1)
               && !form->SelectLabel(p);
    });
    ASSERT_NE(markup, QPoint(-1, -1));
    int n = 0;
    n += WalkPopup(QStringLiteral("price chart markup"), [&]() -> QMenu* { return chart ? RightClick(chart, markup) : nullptr; },
                   ChartRules(MarkupUnserved));
    n += WalkPopup(QStringLiteral("price chart curve"), [&]() -> QMenu* { return chart ? RightClick(chart, curve) : nullptr; },
                   ChartRules());
    n += WalkPopup(QStringLiteral("price chart tool"), [&]() -> QMenu* { return chart ? RightClick(chart, tool) : nullptr; },
                   ChartRules());
    EXPECT_GT(n, 8);
    EXPECT_WALK_CLEAN();
}

class WalkPFigureChart : public ChartWalk
{
};

TEST_F(WalkPFigureChart, PlotLabelAndAxisPopups)
{
    OpenBoth();
    Activate(pfigure);
    ASSERT_NE(pfigure->Chart(), nullptr);
    pfigure->Chart()->grab();
    const int n = WalkChart(QStringLiteral("point-and-figure chart"), pfigure->Chart());
    EXPECT_GT(n, 10);
    EXPECT_WALK_CLEAN();
}

TEST_F(WalkPFigureChart, ToolPopup)
{
    OpenBoth();
    Activate(pfigure);
    ASSERT_NE(pfigure->Chart(), nullptr);
    QPointer<ChartCtrl> chart = pfigure->Chart();
    GraphForm* form = chart->GetGraphForm();
    Place(chart, ChartBaseCmd::ToolLine);
    const QPoint tool = Find(chart, [&](const QPoint& p) { return form->SelectDTools(0, p, 1) != nullptr; });
    ASSERT_NE(tool, QPoint(-1, -1));
    const int n = WalkPopup(QStringLiteral("point-and-figure tool"),
                            [&]() -> QMenu* { return chart ? RightClick(chart, tool) : nullptr; }, ChartRules());
    EXPECT_GT(n, 2);
    EXPECT_WALK_CLEAN();
}

// The windows the price view adds below its price chart, in eight groups (suites of
// their own, so that ctest runs them side by side and none nears its time limit on a
// loaded machine): each added, its labels', axes' and
// plot's popups walked (Hide last, which leaves the stack as it was for the next).
class IndicatorWalk : public ChartWalk
{
protected:
    static constexpr int kGroups = 8;
    void WalkGroup(int group)
    {
        OpenBoth();
        Activate(price);
        std::vector<const ChartKindInfo*> kinds;
        for (const ChartKindInfo& k : ChartFactory_Kinds())
            if (k.addId && ChartFactory_IsRegistered(QString::fromLatin1(k.keyword)))
                kinds.push_back(&k);
        ASSERT_GT(kinds.size(), 30u);
        int n = 0;
        for (size_t i = group; i < kinds.size(); i += kGroups) {
            const ChartKindInfo& k = *kinds[i];
            SCOPED_TRACE(k.keyword);
            price->OnChartAdd(int(k.addId));
            Settle();
            price->grab();
            ChartCtrl* added = nullptr;
            for (ChartCtrl* c : price->Stack().GetShownCharts())
                if (c->GetKey() == k.addId)
                    added = c;
            ASSERT_NE(added, nullptr);
            added->grab();
            n += WalkChart(QStringLiteral("%1 window").arg(QString::fromLatin1(k.keyword)), added);
            Settle();
        }
        EXPECT_GT(n, 20);
        EXPECT_WALK_CLEAN();
    }
};

class WalkIndicatorWindows1 : public IndicatorWalk
{
};
TEST_F(WalkIndicatorWindows1, EveryPopupOfEachWindow)
{
    WalkGroup(0);
}

class WalkIndicatorWindows2 : public IndicatorWalk
{
};
TEST_F(WalkIndicatorWindows2, EveryPopupOfEachWindow)
{
    WalkGroup(1);
}

class WalkIndicatorWindows3 : public IndicatorWalk
{
};
TEST_F(WalkIndicatorWindows3, EveryPopupOfEachWindow)
{
    WalkGroup(2);
}

class WalkIndicatorWindows4 : public IndicatorWalk
{
};
TEST_F(WalkIndicatorWindows4, EveryPopupOfEachWindow)
{
    WalkGroup(3);
}

class WalkIndicatorWindows5 : public IndicatorWalk
{
};
TEST_F(WalkIndicatorWindows5, EveryPopupOfEachWindow)
{
    WalkGroup(4);
}

class WalkIndicatorWindows6 : public IndicatorWalk
{
};
TEST_F(WalkIndicatorWindows6, EveryPopupOfEachWindow)
{
    WalkGroup(5);
}

class WalkIndicatorWindows7 : public IndicatorWalk
{
};
TEST_F(WalkIndicatorWindows7, EveryPopupOfEachWindow)
{
    WalkGroup(6);
}

class WalkIndicatorWindows8 : public IndicatorWalk
{
};
TEST_F(WalkIndicatorWindows8, EveryPopupOfEachWindow)
{
    WalkGroup(7);
}

} // namespace
