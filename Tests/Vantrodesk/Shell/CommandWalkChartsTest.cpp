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

#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <cstdio>
#include <QtTest/QTest>

using namespace CommandWalkTest;

namespace {

const char* AnyChartUnserved(UINT id) { return Vantroplot_UnservedReason(id, EUnservedMenu::AnyChart); }
const char* MarkupUnserved(UINT id) { return Vantroplot_UnservedReason(id, EUnservedMenu::Markup); }

// Hiding or dropping the chart takes away what the walk stands on: after every other
// popup of the chart.
bool TakesTheChart(UINT id)
{
    return id == ID_ChartHide || id == ID_ChartDrop;
}

// Entries that take away what their popup was opened on (the chart, a markup, an event
// series, an overlay, a label): last in their popup.
bool TakesItsObject(UINT id, const QString&)
{
    return TakesTheChart(id) || id == ID_DropEventSeries || id == ID_MarkupDrop || id == ID_MarkupHide
           || id == ID_DropOverlay || id == ID_PFigureDropOverlay || id == ID_SMALabelShow || id == ID_EMALabelShow
           || id == ID_SignalLine;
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
        rules.last = TakesItsObject;
        rules.unserved = unserved;
        rules.mustJudge = true;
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
    // A label of the chart, told by its tag and, among labels of the same tag, its place.
    struct LabelKey {
        QString tag;
        int nth = 0;
        bool operator==(const LabelKey&) const = default;
    };
    static QList<LabelKey> ShownLabels(ChartCtrl* chart)
    {
        QList<LabelKey> keys;
        for (GraphLabel* label : chart->GetGraphForm()->Labels()) {
            if (!label->IsObjectEoD() || label->GetObjectRect().ToQRect().isEmpty())
                continue;
            LabelKey key{.tag = label->GetUniqueTag()};
            while (keys.contains(key))
                ++key.nth;
            keys << key;
        }
        return keys;
    }
    // A point from which a right-click reaches the label itself: labels may overlap, and a
    // click is taken by the first label of the chart that holds the point. (-1, -1): the
    // label is not shown, or lies wholly under others.
    static QPoint SpotOf(ChartCtrl* chart, const LabelKey& key)
    {
        GraphForm* form = chart->GetGraphForm();
        int nth = 0;
        for (GraphLabel* label : form->Labels()) {
            if (!label->IsObjectEoD() || label->GetObjectRect().ToQRect().isEmpty() || label->GetUniqueTag() != key.tag
                || nth++ != key.nth)
                continue;
            const QRect r = label->GetObjectRect().ToQRect();
            if (form->SelectLabel(r.center()) == label)
                return r.center();
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (form->SelectLabel(QPoint(x, y)) == label)
                        return QPoint(x, y);
        }
        return QPoint(-1, -1);
    }
    // The popup of each label in `keys` (skipping those in `walked`, which it extends).
    // An overlay's own switch, which the plot popup offers too (`plotIds`), takes the label
    // away with the overlay: after the label's other entries.
    int WalkLabels(const QString& where, const QPointer<ChartCtrl>& chart, const QList<LabelKey>& keys,
                   QList<LabelKey>& walked, const QSet<UINT>& plotIds)
    {
        int n = 0;
        WalkRules rules = ChartRules();
        rules.last = [plotIds](UINT id, const QString& text) { return TakesItsObject(id, text) || plotIds.contains(id); };
        for (const LabelKey& key : keys) {
            if (walked.contains(key))
                continue;
            walked << key;
            const QString name = where + QStringLiteral(" label ") + key.tag + (key.nth ? QStringLiteral(" #%1").arg(key.nth + 1) : QString());
            if (!chart || !ShownLabels(chart).contains(key)) {
                std::printf("[walk] %s: taken away by an earlier choice\n", qPrintable(name));
                continue;
            }
            const auto open = [chart, key]() -> QMenu* {
                if (!chart)
                    return nullptr;
                const QPoint at = SpotOf(chart, key);
                return at.x() < 0 ? nullptr : RightClick(chart, at);
            };
            if (SpotOf(chart, key).x() < 0) {
                ADD_FAILURE() << qPrintable(name) << ": lies wholly under other labels, no right-click reaches it";
                continue;
            }
            if (open())   // a label of some kinds has no popup
                n += WalkPopup(name, open, rules);
        }
        return n;
    }
    // The popups of every shown label and axis of the chart, then its plot popup, then the
    // labels of what the plot popup added (overlays), and at last the plot popup's entries
    // that hide or drop the chart.
    int WalkChart(const QString& where, const QPointer<ChartCtrl>& chart, bool plot = true)
    {
        int n = 0;
        const QPoint inside = Plot(chart).center();
        const auto openPlot = [chart, inside]() -> QMenu* { return chart ? RightClick(chart, inside) : nullptr; };
        QSet<UINT> plotIds;
        if (QMenu* popup = plot ? openPlot() : nullptr)
            for (QAction* a : Commands(popup))
                plotIds << IdOf(a);
        QList<LabelKey> walked;
        n += WalkLabels(where, chart, ShownLabels(chart), walked, plotIds);
        GraphForm* form = chart->GetGraphForm();
        for (int side = 0; side < 4; ++side) {
            GraphAxis* axis = form->SelectAxis(side);
            if (!axis || !axis->IsObjectEoD() || axis->GetObjectRect().ToQRect().isEmpty())
                continue;
            const QPoint at = axis->GetObjectRect().ToQRect().center();
            if (RightClick(chart, at))   // an axis of some kinds has no popup
                n += WalkPopup(where + QStringLiteral(" axis ") + axis->GetUniqueTag(),
                               [chart, at]() -> QMenu* { return chart ? RightClick(chart, at) : nullptr; }, ChartRules());
        }
        if (!plot)
            return n;
        WalkRules rules = ChartRules();
        rules.skip = [](UINT id, QAction*) { return TakesTheChart(id); };
        n += WalkPopup(where + QStringLiteral(" plot"), openPlot, rules);
        if (!chart)
            return n;
        chart->grab();   // the added labels laid out
        n += WalkLabels(where, chart, ShownLabels(chart), walked, plotIds);
        bool takers = false;
        if (QMenu* popup = openPlot())
            for (QAction* a : Commands(popup))
                takers = takers || (a->isEnabled() && TakesTheChart(IdOf(a)));
        if (takers) {
            rules.skip = [](UINT id, QAction*) { return !TakesTheChart(id); };
            n += WalkPopup(where + QStringLiteral(" plot (hiding or dropping the chart)"), openPlot, rules);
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
    // The sample's events and time lines are markups of this chart: a point on a record of
    // each, clear of the tool, the curve and the labels.
    QMap<QString, QPoint> markups;
    const QRect plot = Plot(chart);
    for (int y = plot.top() + 2; y < plot.bottom(); y += 2)
        for (int x = plot.left() + 2; x < plot.right(); x += 2) {
            const QPoint p(x, y);
            GraphMarkup* m = form->SelectMarkup(p, 4);
            if (m && !markups.contains(m->GetTag()) && !form->SelectDTools(0, p, 1) && !form->SelectDCurves(0, p, 1)
                && !form->SelectLabel(p))
                markups.insert(m->GetTag(), p);
        }
    ASSERT_FALSE(markups.isEmpty());
    int n = 0;
    for (auto it = markups.constBegin(); it != markups.constEnd(); ++it) {
        const QPoint at = it.value();
        // The user picks the record with a click, then asks for its popup there.
        const auto open = [&chart, at]() -> QMenu* {
            if (!chart)
                return nullptr;
            QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, at);
            return RightClick(chart, at);
        };
        n += WalkPopup(QStringLiteral("price chart markup ") + it.key(), open, ChartRules(MarkupUnserved));
    }
    n += WalkPopup(QStringLiteral("price chart curve"), [&]() -> QMenu* { return chart ? RightClick(chart, curve) : nullptr; },
                   ChartRules());
    n += WalkPopup(QStringLiteral("price chart tool"), [&]() -> QMenu* { return chart ? RightClick(chart, tool) : nullptr; },
                   ChartRules());
    EXPECT_GT(n, 8);
    EXPECT_WALK_CLEAN();
}

// The overlay labels' own entries reach the label right-clicked: each is offered, and once
// chosen its mark has turned when the label's popup shows again (an option out of force
// is then in force, a switch has flipped).
struct LabelEntryCase {
    const char* name;
    UINT overlay;            // the plot popup's entry that shows the overlay
    const char* labelStart;  // the start of the label's tag
    const char* entry;       // the entry chosen
};
const LabelEntryCase kLabelEntryCases[] = {
    {.name = "volume drawn as a line", .overlay = ID_VolumeOverlay, .labelStart = "Volume", .entry = "Line"},
    {.name = "volume with shorts", .overlay = ID_VolumeOverlay, .labelStart = "Volume", .entry = "Shorts"},
    {.name = "DeMark counts as sequential", .overlay = ID_TDemark, .labelStart = "TDemark", .entry = "Sequential"},
    {.name = "DeMark tags", .overlay = ID_TDemark, .labelStart = "TDemark", .entry = "Tags"},
    {.name = "TDMA of type II", .overlay = ID_TDemarkAverageA, .labelStart = "TDMA-A", .entry = "Type II"},
    // The first period (5 bars) of the simple averages' submenu.
    {.name = "a simple average over weeks", .overlay = ID_SMAnnnManageList + 2, .labelStart = "SMA", .entry = "Weekly"},
};

class OverlayLabelEntries : public ChartWalk
{
};

TEST_F(OverlayLabelEntries, ReachTheLabelRightClicked)
{
    OpenBoth();
    Activate(price);
    QPointer<ChartCtrl> chart = price->PriceChart();
    const QPoint inside = Plot(chart).center();
    for (const LabelEntryCase& c : kLabelEntryCases) {
        SCOPED_TRACE(c.name);
        const auto label = [&]() -> LabelKey {
            for (const LabelKey& key : ShownLabels(chart))
                if (key.tag.startsWith(QString::fromLatin1(c.labelStart)))
                    return key;
            return {};
        };
        if (label().tag.isEmpty()) {
            QAction* on = nullptr;
            for (QAction* a : Commands(RightClick(chart, inside)))
                if (IdOf(a) == c.overlay)
                    on = a;
            ASSERT_NE(on, nullptr);
            on->trigger();
            Settle();
            chart->grab();
        }
        const LabelKey key = label();
        ASSERT_FALSE(key.tag.isEmpty());
        const auto entry = [&]() -> QAction* {
            const QPoint at = SpotOf(chart, key);
            if (at.x() < 0)
                return nullptr;
            for (QAction* a : Commands(RightClick(chart, at)))
                if (a->text() == QString::fromLatin1(c.entry))
                    return a;
            return nullptr;
        };
        QAction* a = entry();
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled());
        const bool before = a->isChecked();
        a->trigger();
        Settle();
        chart->grab();
        a = entry();
        ASSERT_NE(a, nullptr);
        EXPECT_NE(a->isChecked(), before);
    }
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join(u'\n'));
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
