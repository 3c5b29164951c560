// The command walk over the chart windows: with the sample's price chart and its first
// point-and-figure chart open at once, every enabled entry of every popup of the
// chart windows (the plot, each label, each axis, a drawing tool, a fitted curve, a
// record of every markup kind; the indicator windows', the shades window's and its
// bands') is chosen and must show an effect, and so are the replay's entries as a user
// plays the replay from a plot's popup. Entries listed as without behaviour must be
// disabled.
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"
#include "ChartFactory.h"
#include "FolioRecords.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "ZQStoreView.h"
#include "TestSupport.h"

#include "Controls/ChartCtrl.h"
#include "Controls/ChartShadesCtrl.h"
#include "Controls/GraphCStack.h"
#include "Annotations/Markups/GraphMarkupPositions.h"
#include "Annotations/Markups/GraphMarkupSpans.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormShades.h"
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
           || id == ID_SignalLine || id == ID_ObjectDelete || id == ID_DToolDelete;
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
        // A window moved in its stack offers the move back.
        rules.listAgainAfter = [](UINT id) { return id == ID_ChartShuffleUp || id == ID_ChartShuffleDown; };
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
        n += WalkReplay(where + QStringLiteral(" plot"), openPlot);
        ShowEveryLabel(chart, openPlot);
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
    // The replay's entries as a user plays it, in order: the popup walk chooses what the
    // popup offers in each state it reaches (Step, Move and Stop once its Play turned the
    // replay on), each once. From the state the walk left: Stop when replaying, then Play,
    // Step, Move (back from a step past the date under the pointer, where the popup offers
    // it: over the bars drawn; then another Step), Rewind (the cursor a step past where it
    // began) and Stop, each offered and each showing an effect.
    int WalkReplay(const QString& where, const std::function<QMenu*()>& openPlot)
    {
        const auto entry = [&openPlot](UINT id) -> QAction* {
            QMenu* popup = openPlot();
            for (QAction* a : popup ? Commands(popup) : QList<QAction*>())
                if (IdOf(a) == id)
                    return a;
            return nullptr;
        };
        if (!entry(ID_ReplayPlay))
            return 0;   // a window without replay
        QList<UINT> order{ID_ReplayPlay, ID_ReplayStep, ID_ReplayMove, ID_ReplayRewind, ID_ReplayStop};
        if (QAction* stop = entry(ID_ReplayStop); stop && stop->isEnabled())
            order.prepend(ID_ReplayStop);
        const int chosenBefore = chosen, judgedBefore = judged;
        int n = 0;
        for (qsizetype i = 0; i < order.size(); ++i) {
            const UINT id = order[i];
            QAction* a = entry(id);
            const QString name = QStringLiteral("%1 replay: %2 (%3)").arg(where, a ? a->text() : QString()).arg(id);
            if (id == ID_ReplayMove && a && !a->isEnabled())
                continue;   // no bar under the pointer, or the cursor at its date
            // Move may take the cursor back to where the replay began: a step on leaves it.
            if (id == ID_ReplayMove)
                order.insert(i + 1, ID_ReplayStep);
            if (!a || !a->isEnabled()) {
                ADD_FAILURE() << qPrintable(name) << ": not offered";
                break;
            }
            SCOPED_TRACE(name.toStdString());
            Choose(name, [a] { a->trigger(); });
            ++n;
        }
        Tally(where + QStringLiteral(" replay"), chosenBefore, judgedBefore);
        return n;
    }
    // Every label the plot popup can show, shown: a switch the walk left off (chosen
    // once more after what it switches, as the "EoD" of each list of averages) is
    // turned on again, and kept on when that shows a label not shown before.
    void ShowEveryLabel(const QPointer<ChartCtrl>& chart, const std::function<QMenu*()>& openPlot)
    {
        QMenu* popup = openPlot();
        QList<QPair<UINT, QString>> off;
        for (QAction* a : popup ? Commands(popup) : QList<QAction*>())
            if (a->isEnabled() && a->isCheckable() && !a->isChecked() && !a->actionGroup() && !TakesTheChart(IdOf(a)))
                off.push_back({IdOf(a), a->text()});
        const auto entry = [&](const QPair<UINT, QString>& e) -> QAction* {
            for (QAction* a : chart ? Commands(openPlot()) : QList<QAction*>())
                if (IdOf(a) == e.first && a->text() == e.second)
                    return a;
            return nullptr;
        };
        for (const auto& e : off) {
            QAction* a = entry(e);
            if (!a || !a->isEnabled() || a->isChecked())
                continue;
            chart->grab();
            const QList<LabelKey> before = ShownLabels(chart);
            a->trigger();
            Settle();
            chart->grab();
            bool added = false;
            for (const LabelKey& key : ShownLabels(chart))
                added = added || !before.contains(key);
            if (added)
                continue;
            if (QAction* back = entry(e); back && back->isChecked()) {
                back->trigger();
                Settle();
            }
        }
        chart->grab();   // the added labels laid out
    }
    // Arms a tool or curve button and places it by a drag across the plot.
    void Place(ChartCtrl* chart, int button)
    {
        const QRect plot = Plot(chart);
        const QPoint a(plot.left() + plot.width() / 4, plot.top() + plot.height() * 2 / 3);
        const QPoint b(plot.left() + plot.width() * 3 / 5, plot.top() + plot.height() / 3);
        ASSERT_TRUE(app->MainFrame()->OnCommand(button));
        DragIn(chart, a, b);
        Settle();
        chart->grab();
    }

    // A shades window's bands: the sample's shade set loaded with its "Load...", and
    // the popup of a band, selected by a click as the user does.
    int WalkBands(const QString& where, const QPointer<ChartCtrl>& chart)
    {
        auto* shades = dynamic_cast<ChartShadesCtrl*>(chart.data());
        ZQStoreView* pane = ProductStorePane();
        VantroMgr* store = pane ? pane->GetVantroMgr() : nullptr;
        if (!shades || !store) {
            ADD_FAILURE() << "no shades window or product store";
            return 0;
        }
        DovraField set;
        for (VantroRecurs r(store->GetRoot()); !r.IsEoRecurs() && !set; ++r) {
            if (r.r_item().r_Attr().Exists(QStringLiteral("$ShadeSet")))
                set = r.r_item();
            r.Push();
        }
        EXPECT_TRUE(set);
        const QPoint centre = Plot(chart).center();
        ChooseWithPicker(chart, centre, ID_ShadesLoad, store, set);
        GraphFormShades* bands = chart->GetGraphForm()->SelectShades(QStringLiteral("Private"));
        EXPECT_NE(bands, nullptr);
        QPoint band(-1, -1);
        VantroTest::PumpUntil([&] {
            chart->grab();
            band = bands ? Find(chart, [&](const QPoint& p) { return bands->GetItem(p) != nullptr; }) : QPoint(-1, -1);
            return band.x() >= 0;
        }, 10000);
        if (band.x() < 0) {
            ADD_FAILURE() << qPrintable(where) << ": no band shown after Load";
            return 0;
        }
        // The window's own popup stays in reach at its centre.
        EXPECT_EQ(bands->GetItem(centre), nullptr);
        const auto open = [chart, band]() -> QMenu* {
            if (!chart)
                return nullptr;
            QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, band);
            return RightClick(chart, band);
        };
        return WalkPopup(where + QStringLiteral(" band"), open, ChartRules());
    }
    // The position markups shown on the price chart with a record each among its last
    // bars, as a user makes them: a portfolio holding a buy and a dividend of the chart's
    // stock and a modelling book holding a modelled buy, attached from the ribbon, and
    // each kind loaded from the chart's Markups entries with the store's folder picked.
    // (The sample's time line, event and announcement are in view already.)
    void ShowPositions()
    {
        ChartCtrl* chart = price->PriceChart();
        ASSERT_NE(chart, nullptr);
        GraphForm* form = chart->GetGraphForm();
        const double last = price->Model().LastDate(5);
        GraphAxis* axis = form->SelectAxis(QStringLiteral("Price"));
        ASSERT_NE(axis, nullptr);
        // Each record at its own height, so that no box hides another: a dividend box
        // stands at its unit dividend on the price axis, so the walk's dividend is a
        // large one, within the prices in view.
        const auto priceAt = [axis](double share) {
            return axis->GetViewLimitMin() + share * (axis->GetViewLimitMax() - axis->GetViewLimitMin());
        };
        const auto account = [](VantroMgr* mgr, const char* marker) {
            const DovraField root = mgr->GetRoot();
            root.r_Attr().DeclareItem(QString::fromLatin1(marker));
            const DovraField acc = root.r_Desc().PushBack(QStringLiteral("Acc"), DovraData(0));
            FolioDeclareAccountSkeleton(acc);
            return acc;
        };
        const auto buy = [&](const QString& id, double date, double unitPrice) {
            return ShellTest::BuyOf200(id, price->StockCode(), date, unitPrice);
        };
        const QString folio = Path(QStringLiteral("Holdings.Vdeskpfo")), book = Path(QStringLiteral("Plans.Vdeskpmo"));
        {
            std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(folio, VantroMgr::ModeCreate));
            ASSERT_TRUE(mgr);
            const DovraField acc = account(mgr.get(), "$WSFolio");
            ASSERT_TRUE(FolioInsertContract(acc[QStringLiteral("Transactions")], buy(QStringLiteral("T1"), last - 28, priceAt(0.5))));
            SFolioPayment p;
            p.code = price->StockCode();
            p.reference = QStringLiteral("D1");
            p.exDate = p.payDate = last - 14;
            p.qty = 200;
            p.unitDivn = priceAt(0.25);
            p.total = 200 * p.unitDivn;
            ASSERT_TRUE(FolioInsertPayment(acc[QStringLiteral("Dividends")], p));
            ASSERT_TRUE(mgr->Save());
        }
        {
            std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(book, VantroMgr::ModeCreate));
            ASSERT_TRUE(mgr);
            const DovraField acc = account(mgr.get(), "$WSModel");
            ASSERT_TRUE(FolioInsertContract(acc[QStringLiteral("Transactions")], buy(QStringLiteral("M1"), last - 21, priceAt(0.75))));
            ASSERT_TRUE(mgr->Save());
        }
        VantroPromptScope answers(prompt);
        const auto attach = [&](const QString& file, int command, const QString& kind) -> VantroMgr* {
            prompt.AnswerFile(file);
            EXPECT_TRUE(app->MainFrame()->OnCommand(command));
            VantroMgr* mgr = nullptr;
            VantroTest::PumpUntil([&] { return (mgr = PaneOf(kind) ? PaneOf(kind)->GetVantroMgr() : nullptr) != nullptr; }, 10000);
            return mgr;
        };
        VantroMgr* folioStore = attach(folio, ID_FILE_OPEN_PORTFOLIO, QStringLiteral("WSFolio"));
        VantroMgr* bookStore = attach(book, ID_FILE_OPEN_WSMODEL, QStringLiteral("WSModel"));
        ASSERT_TRUE(folioStore && bookStore) << qPrintable(ErrorMessages().join(u'\n'));
        // Loaded from the plot's popup, clear of every record and label.
        const QPoint clear = Find(chart, [&](const QPoint& p) { return !form->SelectMarkup(p, 4) && !form->SelectLabel(p); });
        ASSERT_NE(clear, QPoint(-1, -1));
        struct Load {
            UINT entry;
            VantroMgr* store;
            const char* folder;
        };
        for (const Load& l : {Load{ID_TradePositionsLoad, folioStore, "Transactions"}, Load{ID_DivnPaymentsLoad, folioStore, "Dividends"},
                              Load{ID_ModelPositionsLoad, bookStore, "Transactions"}}) {
            SCOPED_TRACE(l.entry);
            ChooseWithPicker(chart, clear, l.entry, l.store,
                             l.store->GetRoot()[QStringLiteral("Acc")][QString::fromLatin1(l.folder)]);
        }
        // Each kind shows its record.
        for (EPositionKind kind : {EPositionKind::Trades, EPositionKind::Divns, EPositionKind::Models}) {
            const auto drawn = [&] {
                chart->grab();
                for (int pos = form->EnumMarkups(); pos;)
                    if (auto* m = dynamic_cast<GraphMarkupPositions*>(form->GetNextMarkup(pos)); m && m->Desc().kind == kind)
                        return m->GetCount() == 1 && m->Items().At(0).drawn;
                return false;
            };
            EXPECT_TRUE(VantroTest::PumpUntil(drawn, 10000)) << int(kind);
        }
        EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join(u'\n'));
        Settle();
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
    ASSERT_NO_FATAL_FAILURE(ShowPositions());
    const int n = WalkChart(QStringLiteral("price chart"), price->PriceChart());
    EXPECT_GT(n, 40);
    EXPECT_WALK_CLEAN();
}

TEST_F(WalkPriceChart, ToolCurveAndMarkupPopups)
{
    OpenBoth();
    Activate(price);
    ASSERT_NO_FATAL_FAILURE(ShowPositions());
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
    // Markups told apart by kind and tag (a portfolio's trades and dividends are both
    // named after the account).
    const auto kindOf = [](GraphMarkup* m) {
        const char* kind = "GraphMarkupEvents";
        if (auto* p = dynamic_cast<GraphMarkupPositions*>(m))
            kind = p->Desc().className;
        else if (auto* s = dynamic_cast<GraphMarkupSpans*>(m))
            kind = s->Desc().className;
        return QStringLiteral("%1 %2").arg(QString::fromLatin1(kind), m->GetTag());
    };
    // A point on a record of each markup, clear of the tool, the curve and the labels.
    QMap<QString, QPoint> markups;
    const QRect plot = Plot(chart);
    for (int y = plot.top() + 2; y < plot.bottom(); y += 2)
        for (int x = plot.left() + 2; x < plot.right(); x += 2) {
            const QPoint p(x, y);
            GraphMarkup* m = form->SelectMarkup(p, 4);
            const QString key = m ? kindOf(m) : QString();
            if (m && !markups.contains(key) && !form->SelectDTools(0, p, 1) && !form->SelectDCurves(0, p, 1)
                && !form->SelectLabel(p))
                markups.insert(key, p);
        }
    // Every kind the chart shows has a record in reach.
    QStringList kinds;
    for (int pos = form->EnumMarkups(); pos;)
        if (GraphMarkup* m = form->GetNextMarkup(pos))
            kinds << kindOf(m);
    kinds.sort();
    EXPECT_EQ(kinds.size(), 6);
    EXPECT_EQ(QStringList(markups.keys()).join(u'|').toStdString(), kinds.join(u'|').toStdString());
    int n = 0;
    for (auto it = markups.constBegin(); it != markups.constEnd(); ++it) {
        const QPoint at = it.value();
        // A dividend's pane keeps no edit or delete for it: its record offers no popup
        // (a left click shows its page).
        if (it.key().startsWith(QStringLiteral("GraphMarkupDivns "))) {
            QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, at);
            EXPECT_EQ(RightClick(chart, at), nullptr) << qPrintable(it.key());
            continue;
        }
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
            const QString where = QStringLiteral("%1 window").arg(QString::fromLatin1(k.keyword));
            if (dynamic_cast<ChartShadesCtrl*>(added))
                n += WalkBands(where, added);
            n += WalkChart(where, added);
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
