// Chart windows following their data set's store in the running program: later bars
// imported through the product store pane (its menu's Import and Period Update, the
// importer's dialog answered with a real file) reach a chart at its end, which stays at
// its end, heading and candles, however many trading days the import adds; and a chart
// window (the price chart, the point-and-figure chart) closes when the store removes
// its data set or the market holding it, as a list window does, while the removal of
// another data set leaves it open. A removal or an import that comes while a chart's
// popup menu is open leaves the chart under the menu alone: the window closes, or its
// charts are rebuilt on the new bars, once the menu has been left.
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"
#include "StoredBar.h"
#include "StoredBarTree.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSWorkspace.h"
#include "ZQStoreView.h"

#include "Controls/ChartCtrl.h"
#include "Controls/ChartPFigureCtrl.h"
#include "Controls/ChartReplay.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLegend.h"
#include "ObjectModel/GraphOHLCvsDSet.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDate>
#include <QMenu>
#include <QLocale>
#include <QPointer>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace CommandWalkTest;
using namespace ShellTest;

namespace {

// The chart's bars: the 60 weekdays from Monday 7 September to Friday 27 November 2026,
// bar i closing at 100 + i, opening 0.5 below, its high 1 above the close and its low
// 1.5 below, trading 10000 + 100 i.
constexpr int kBars = 60;

QDate DayOf(int i)
{
    return WeekdayFrom(QDate(2026, 9, 7), i);
}

StoredBar BarOf(int i)
{
    return DailyBarClosingAt(DayOf(i), 100.0 + i, 10000.0 + 100.0 * i);
}

// Days since 30 December 1899, as the charts count them.
double Serial(const QDate& day)
{
    return double(QDate(1899, 12, 30).daysTo(day));
}

class ChartFollowsStore : public CommandWalk
{
protected:
    void SetUp() override
    {
        CommandWalk::SetUp();
        // The importer's dialogs and the removal's question are answered by the script.
        cancelScope.reset();
    }
    // The sample with the test's bars, its first price chart open, three months in view
    // (at its end, as a chart opens).
    CVantroOHLCvView* Open()
    {
        CVantroOHLCvView* view = OpenSample([](const QString& ws) { PutSampleBars(ws, kBars, BarOf, DayOf); });
        if (!view)
            return nullptr;
        app->MainFrame()->resize(1800, 1300);
        view->resize(1000, 700);
        Activate(view);
        EXPECT_TRUE(ClickRibbon(ChartCmd::ID_ZOOM_3MONTHS));
        Settle();
        return view;
    }
    // The price chart (Open) and, with `pfigure`, the point-and-figure window as well;
    // the window asked for, active; null when one did not open.
    CVantroChartView* OpenWindow(bool pfigure)
    {
        CVantroChartView* view = Open();
        if (view && pfigure)
            view = OpenPFigure();
        if (view)
            Activate(view);
        return view;
    }
    // `count` weekdays after the last bar as a price file's lines for `code`, each closing
    // at 200; `last` gets the last of them.
    static QByteArray LaterDays(const QString& code, int count, QDate& last)
    {
        QByteArray text;
        last = DayOf(kBars - 1);
        for (int k = 0; k < count; ++k) {
            do
                last = last.addDays(1);
            while (last.dayOfWeek() > 5);
            text += QStringLiteral("%1,%2,199.50,201.00,198.50,200.00,5000\n")
                        .arg(code, last.toString(QStringLiteral("yyyyMMdd")))
                        .toLatin1();
        }
        return text;
    }
    // The pane's item of the data set (or the market holding it) that `view` shows.
    QTreeWidgetItem* StoreItemOf(CVantroChartView* view, bool market)
    {
        ZQStoreView* pane = ProductStorePane();
        const DovraField set = view->Doc().GetOHLCvsDSet_r();
        if (!pane || !set)
            return nullptr;
        return market ? ProductStoreItem(pane, ZQStoreMenu::Market, set.GetParent().GetName())
                      : ProductStoreItem(pane, ZQStoreMenu::OHLCvs, set.GetName());
    }
};

// --- Imports --------------------------------------------------------------------------------------

struct ImportCase {
    const char* name;
    int days;   // trading days the import adds after the chart's last bar
    int road;   // the pane's entry on the data set
    int unit = ChartCmd::PeriodDaily;   // the chart's unit, as the ribbon sets it
};

// The date of the chart's bar holding `day` in the unit: the day itself, its week's
// Sunday or its month's first.
QDate UnitBarDate(const QDate& day, int unit)
{
    if (unit == ChartCmd::PeriodWeekly)
        return day.addDays(-(day.dayOfWeek() % 7));
    if (unit == ChartCmd::PeriodMonthly)
        return QDate(day.year(), day.month(), 1);
    return day;
}

void PrintTo(const ImportCase& c, std::ostream* out)
{
    *out << c.name;
}

const ImportCase kImports[] = {
    {.name = "next_day_by_period_update", .days = 1, .road = ZQStoreCmd::PeriodUpdate},
    {.name = "two_days_by_period_update", .days = 2, .road = ZQStoreCmd::PeriodUpdate},
    {.name = "a_week_by_period_update", .days = 5, .road = ZQStoreCmd::PeriodUpdate},
    {.name = "twelve_days_by_period_update", .days = 12, .road = ZQStoreCmd::PeriodUpdate},
    // Months: the chart's three months (September to November) and the next month's
    // first days; the window ends at the month after the last bar.
    {.name = "months_a_week_by_period_update", .days = 5, .road = ZQStoreCmd::PeriodUpdate, .unit = ChartCmd::PeriodMonthly},
    {.name = "months_twelve_days_by_period_update", .days = 12, .road = ZQStoreCmd::PeriodUpdate, .unit = ChartCmd::PeriodMonthly},
};

class ChartFollowsImports : public ChartFollowsStore, public ::testing::WithParamInterface<ImportCase>
{
};

TEST_P(ChartFollowsImports, AChartAtItsEndStaysAtItsEnd)
{
    const ImportCase& c = GetParam();
    CVantroOHLCvView* view = Open();
    ASSERT_NE(view, nullptr);
    ChartCtrl* chart = view->PriceChart();
    ASSERT_NE(chart, nullptr);
    if (c.unit != ChartCmd::PeriodDaily) {
        ASSERT_TRUE(ClickRibbon(c.unit));
        Settle();
        ASSERT_TRUE(ClickRibbon(ChartCmd::ID_ZOOM_3MONTHS));
        Settle();
    }
    ASSERT_EQ(Heading(view).value(0).toStdString(), HeadingDate(UnitBarDate(DayOf(kBars - 1), c.unit)).toStdString())
        << "at its end";

    // The next trading days after Friday 27 November, closing at 200 + k (k from 0).
    std::vector<QDate> added;
    for (QDate d = DayOf(kBars - 1).addDays(1); int(added.size()) < c.days; d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            added.push_back(d);
    QByteArray text;
    for (size_t k = 0; k < added.size(); ++k) {
        const double close = 200.0 + double(k);
        text += QStringLiteral("%1,%2,%3,%4,%5,%6,5000\n")
                    .arg(view->StockCode(), added[k].toString(QStringLiteral("yyyyMMdd")))
                    .arg(close - 0.5, 0, 'f', 2)
                    .arg(close + 1.0, 0, 'f', 2)
                    .arg(close - 1.5, 0, 'f', 2)
                    .arg(close, 0, 'f', 2)
                    .toLatin1();
    }
    ZQStoreView* pane = ProductStorePane();
    ASSERT_NE(pane, nullptr);
    QTreeWidgetItem* set = StoreItemOf(view, false);
    ASSERT_NE(set, nullptr);
    QString summary;
    ASSERT_TRUE(ImportInPane(pane, set, c.road, QStringLiteral("newer.txt"), text, &summary));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return prompt.PendingAnswers() == 0; }, 20000)) << "no importer's dialog";
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return view->Model().LastDate(5) == Serial(added.back()); }, 20000))
        << summary.toStdString() << " last bar " << view->Model().LastDate(5);
    Settle();

    // The heading tells the new last bar; its candle stands in the plot.
    const QDate last = UnitBarDate(added.back(), c.unit);
    const QStringList heading = Heading(view);
    EXPECT_EQ(heading.value(0).toStdString(), HeadingDate(last).toStdString()) << heading.join(u' ').toStdString();
    const qsizetype close = heading.indexOf(QStringLiteral("Close"));
    ASSERT_GE(close, 0) << heading.join(u' ').toStdString();
    EXPECT_EQ(heading.value(close + 1).toStdString(), QString::asprintf("%.2f", 200.0 + c.days - 1).toStdString());
    GraphForm* form = chart->GetGraphForm();
    const QRect graph = form->GetClientRectGraph().ToQRect();
    const int x = form->SelectAxis(QStringLiteral("Period"))->Axis2devX(Serial(last), 0);
    EXPECT_GT(x, graph.left());
    EXPECT_LE(x + int(chart->GetMainSeries()->BarSize()), graph.right()) << "the last candle stands in the plot";
    // The window keeps its three months: the bars of three months before it are in view.
    GraphAxis* period = form->SelectAxis(QStringLiteral("Period"));
    EXPECT_EQ(period->GetViewLimitMax() - period->GetViewLimitMin(), 90.0);
    if (c.unit == ChartCmd::PeriodDaily)
        EXPECT_LE(period->GetViewLimitMin(), std::max(Serial(DayOf(0)), Serial(last.addMonths(-3)) + 7.0));
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Gaps, ChartFollowsImports, ::testing::ValuesIn(kImports),
                         [](const ::testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

// --- Removal --------------------------------------------------------------------------------------

struct RemovalCase {
    const char* name;
    bool pfigure;   // the point-and-figure window, else the price chart
    bool market;    // the market holding the data set is removed, else the data set
};

void PrintTo(const RemovalCase& c, std::ostream* out)
{
    *out << c.name;
}

const RemovalCase kRemovals[] = {
    {.name = "price_chart_its_data_set", .pfigure = false, .market = false},
    {.name = "price_chart_its_market", .pfigure = false, .market = true},
    {.name = "point_and_figure_its_data_set", .pfigure = true, .market = false},
    {.name = "point_and_figure_its_market", .pfigure = true, .market = true},
};

class ChartClosesWithItsDataSet : public ChartFollowsStore, public ::testing::WithParamInterface<RemovalCase>
{
};

TEST_P(ChartClosesWithItsDataSet, TheWindowClosesWhenTheStoreRemovesWhatItShows)
{
    const RemovalCase& c = GetParam();
    CVantroChartView* view = OpenWindow(c.pfigure);
    ASSERT_NE(view, nullptr);
    CVantroOHLCvView* prices = PriceWindow();
    ASSERT_NE(prices, nullptr);
    QPointer<QWidget> window(view);
    ZQStoreView* pane = ProductStorePane();
    ASSERT_NE(pane, nullptr);
    const DovraField shown = view->Doc().GetOHLCvsDSet_r();
    ASSERT_TRUE(shown);

    // Another data set of the store goes (no chart shows it): the window stays.
    const DovraField priceSet = prices->Doc().GetOHLCvsDSet_r();
    QTreeWidgetItem* other = nullptr;
    pane->TreeCtrl()->expandAll();
    for (QTreeWidgetItemIterator it(pane->TreeCtrl()); *it && !other; ++it)
        if (pane->PopupFor(*it) == ZQStoreMenu::OHLCvs && pane->StoreNode(*it) != shown
            && pane->StoreNode(*it) != priceSet)
            other = *it;
    ASSERT_NE(other, nullptr) << "another data set";
    ASSERT_TRUE(ShellFixture::ChooseInPane(pane, other, ZQStoreCmd::Remove));
    Settle();
    ASSERT_TRUE(window) << "closed on another data set's removal";

    QTreeWidgetItem* item = StoreItemOf(view, c.market);
    ASSERT_NE(item, nullptr);
    if (c.market)
        prompt.AnswerMessage(IDYES);   // "Are you sure you wish to remove a NON-empty Market folder?"
    ASSERT_TRUE(ShellFixture::ChooseInPane(pane, item, ZQStoreCmd::Remove));
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return window.isNull(); }, 10000)) << "the window stays open on bars gone";
    EXPECT_TRUE(pane->GetVantroMgr()->Qelpos2Object(shown.GetQelpos()).IsVoid()) << "the data set went";
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Windows, ChartClosesWithItsDataSet, ::testing::ValuesIn(kRemovals),
                         [](const ::testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

// --- Replay ---------------------------------------------------------------------------------------

// Replay switched on with the ribbon's Replay, no replay limit kept, in a view whose
// first window is hidden (an indicator window moved above the price chart with its
// popup's "Move up", hidden in the ribbon's "EoD Stack Items" and the chart opened
// again), before and after an import: the replay starts among the bars in view, its
// limit at their middle and its cursor two days on, so the heading tells a bar up to
// the cursor, never a bar of 30 December 1899 with zeros.
struct ReplayCase {
    const char* name;
    bool imported;
};

void PrintTo(const ReplayCase& c, std::ostream* out)
{
    *out << c.name;
}

const ReplayCase kReplays[] = {
    {.name = "before_an_import", .imported = false},
    {.name = "after_an_import", .imported = true},
};

class ReplayWithAHiddenWindow : public ChartFollowsStore, public ::testing::WithParamInterface<ReplayCase>
{
protected:
    // Chooses the entry of the pane's own popup that sends `id`, right-clicked over its plot.
    void ChooseInPlot(ChartCtrl* pane, unsigned id)
    {
        const QRect plot = pane->GetGraphForm()->GetClientRectGraph().ToQRect();
        for (int fy = 1; fy < 8; ++fy)
            for (int fx = 1; fx < 8; ++fx) {
                QMenu* popup = RightClick(pane, QPoint(plot.left() + plot.width() * fx / 8, plot.top() + plot.height() * fy / 8));
                for (QAction* a : popup ? Commands(popup) : QList<QAction*>())
                    if (IdOf(a) == id) {
                        ChooseEntry(popup, id);
                        Settle();
                        return;
                    }
            }
        ADD_FAILURE() << "no popup offers " << id;
    }
};

TEST_P(ReplayWithAHiddenWindow, ReplayStartsAmongTheBarsInView)
{
    CVantroOHLCvView* view = Open();
    ASSERT_NE(view, nullptr);
    ChartCtrl* roc = AddedIndicator(view, "ROC");
    ASSERT_NE(roc, nullptr);
    ChooseInPlot(roc, ID_ChartShuffleUp);
    ASSERT_EQ(view->Stack().GetHeadChartCtrl(), roc) << "the window above the price chart";
    ChooseStackItem(QStringLiteral("ROC"));
    ASSERT_FALSE(roc->IsObjectEoD()) << "hidden";
    // The chart opened again from the Workspace Explorer: the hidden window is made hidden.
    app->MainFrame()->CloseAllDocuments(true);
    Settle();
    OpenNode(WSKey::Charts, WM_APP_VIEWOHLCVCHART);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return ViewOf(int(VantroTemplate::PriceChart)) != nullptr; }, 10000));
    view = qobject_cast<CVantroOHLCvView*>(ViewOf(int(VantroTemplate::PriceChart)));
    ASSERT_NE(view, nullptr);
    view->resize(1000, 700);
    Activate(view);
    ASSERT_TRUE(ClickRibbon(ChartCmd::ID_ZOOM_3MONTHS));
    Settle();
    ASSERT_FALSE(view->Stack().GetHeadChartCtrl()->IsObjectEoD());
    ChartCtrl* chart = view->PriceChart();
    double first = Serial(DayOf(0)), last = Serial(DayOf(kBars - 1));
    if (GetParam().imported) {
        QDate day;
        const QByteArray text = LaterDays(view->StockCode(), 3, day);
        ASSERT_TRUE(ImportInPane(ProductStorePane(), StoreItemOf(view, false), ZQStoreCmd::PeriodUpdate,
                                 QStringLiteral("newer.txt"), text));
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return view->Model().LastDate(5) == Serial(day); }, 20000));
        last = Serial(day);
        Settle();
    }
    ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
    Settle();
    ASSERT_NE(chart->GetReplaySink(), 0u);
    GraphAxis* period = chart->GetGraphForm()->SelectAxis(QStringLiteral("Period"));
    const double from = std::max(first, period->GetViewLimitMin()), to = std::min(last, period->GetViewLimitMax());
    const double limit = chart->Replay().GetReplayLimit(), cursor = chart->GetReplayCursor();
    EXPECT_GE(limit, from) << "the limit among the bars in view";
    EXPECT_LE(limit, to);
    EXPECT_EQ(cursor, limit + 2.0);
    // The heading tells the last weekday up to the cursor.
    QDate shown = QDate(1899, 12, 30).addDays(qint64(std::floor(cursor)));
    while (shown.dayOfWeek() > 5)
        shown = shown.addDays(-1);
    const QStringList heading = Heading(view);
    EXPECT_EQ(heading.value(0).toStdString(), HeadingDate(shown).toStdString()) << heading.join(u' ').toStdString();
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Imports, ReplayWithAHiddenWindow, ::testing::ValuesIn(kReplays),
                         [](const ::testing::TestParamInfo<ReplayCase>& info) { return std::string(info.param.name); });

// --- A store change while a chart's popup is open ----------------------------------------------------

struct PopupCase {
    const char* name;
    bool pfigure;   // the point-and-figure window's chart, else the price chart
    bool removed;   // the data set is removed, else three later days are imported into it
};

void PrintTo(const PopupCase& c, std::ostream* out)
{
    *out << c.name;
}

const PopupCase kPopups[] = {
    {.name = "price_chart_its_data_set_removed", .pfigure = false, .removed = true},
    {.name = "price_chart_bars_imported", .pfigure = false, .removed = false},
    {.name = "point_and_figure_its_data_set_removed", .pfigure = true, .removed = true},
    {.name = "point_and_figure_bars_imported", .pfigure = true, .removed = false},
};

class StoreChangeUnderAPopup : public ChartFollowsStore, public ::testing::WithParamInterface<PopupCase>
{
};

TEST_P(StoreChangeUnderAPopup, TheChartUnderTheMenuStaysUntilTheMenuIsLeft)
{
    const PopupCase& c = GetParam();
    CVantroChartView* view = OpenWindow(c.pfigure);
    ASSERT_NE(view, nullptr);
    ChartCtrl* chart = c.pfigure ? static_cast<ChartCtrl*>(static_cast<CVantroPFigureView*>(view)->Chart())
                                 : static_cast<CVantroOHLCvView*>(view)->PriceChart();
    ASSERT_NE(chart, nullptr);
    QPointer<QWidget> window(view);
    ZQStoreView* pane = ProductStorePane();
    ASSERT_NE(pane, nullptr);
    QTreeWidgetItem* item = StoreItemOf(view, false);
    ASSERT_NE(item, nullptr);
    const DovraField shown = view->Doc().GetOHLCvsDSet_r();
    // The last day of the bars the view's charts are built on.
    auto lastDay = [&] {
        double last = 0.0;
        if (GraphOHLCvsDSet* set = view->Stack().GetOHLCvsDSet())
            for (const OHLCvsDSet& bar : set->GetOHLCvsDataset())
                if (bar.unit == u'D')
                    last = std::max(last, bar.date);
        return last;
    };
    ASSERT_EQ(lastDay(), Serial(DayOf(kBars - 1)));

    // Three weekdays after the last bar, as a period update brings them.
    QDate day;
    const QByteArray text = LaterDays(view->StockCode(), 3, day);

    // A right-click in the chart's plot opens its popup; while it is open the store
    // changes through the store pane and what that announces is delivered.
    QPointer<ChartCtrl> underMenu(chart);
    bool opened = false, aliveWhileOpen = false, changedWhileOpen = false;
    prompt.AnswerPopup([&](QMenu&) -> QAction* {
        opened = true;
        if (c.removed) {
            EXPECT_TRUE(ShellFixture::ChooseInPane(pane, item, ZQStoreCmd::Remove));
            changedWhileOpen = VantroTest::PumpUntil(
                [&] { return pane->GetVantroMgr()->Qelpos2Object(shown.GetQelpos()).IsVoid(); }, 10000);
        } else {
            EXPECT_TRUE(ImportInPane(pane, item, ZQStoreCmd::PeriodUpdate, QStringLiteral("newer.txt"), text));
            changedWhileOpen = VantroTest::PumpUntil([&] { return prompt.PendingAnswers() == 0; }, 20000);
        }
        Settle();
        aliveWhileOpen = !underMenu.isNull() && !window.isNull();
        return nullptr;   // the menu is left without a choice
    });
    const QPoint at = chart->GetGraphForm()->GetClientRectGraph().ToQRect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, chart->mapToGlobal(at));
    QApplication::sendEvent(chart, &click);
    ASSERT_TRUE(opened) << "no popup";
    ASSERT_TRUE(changedWhileOpen) << "the store changed while the popup was open";
    EXPECT_TRUE(aliveWhileOpen) << "the chart under the open popup was deleted";

    if (c.removed) {
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return window.isNull(); }, 10000)) << "the window closes after the menu";
    } else {
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return !window.isNull() && lastDay() == Serial(day); }, 20000))
            << "the charts take the three new bars after the menu";
        Settle();
        ASSERT_FALSE(window.isNull());
        EXPECT_EQ(view->Doc().GetOHLCvsDSet_r(), shown);
    }
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Windows, StoreChangeUnderAPopup, ::testing::ValuesIn(kPopups),
                         [](const ::testing::TestParamInfo<PopupCase>& info) { return std::string(info.param.name); });

} // namespace
