// The inspection read-out in the running program: Inspect chosen on the ribbon, the
// pointer moved with mouse events over a bar of a price chart, a point-and-figure chart
// and indicator windows added from the ribbon; the box beside the cursor shows that
// bar's date and values, and where the pointer left, the chart shows again what it
// showed before. The sample's first price chart (and its point-and-figure chart) show
// bars made for the test, whose values are worked out by hand below.
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"
#include "StoredBar.h"
#include "StoredBarTree.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskRibbon.h"
#include "WSWorkspace.h"
#include "ZQStore.h"

#include "Controls/ChartCtrl.h"
#include "Controls/ChartPFigureCtrl.h"
#include "Controls/ChartReplay.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDCurves.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/GraphLegend.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QCursor>
#include <QToolButton>
#include <QtTest/QTest>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <set>
#include <string>

using namespace CommandWalkTest;
using namespace ShellTest;

namespace {

// The test's bars: the 60 weekdays from Monday 7 September to Friday 27 November
// 2026. Closes rise by 2 from 110.25 (bars 0-24), fall by 2 (bars 25-39) and rise by 2
// again (bars 40-59); a bar opens 1.5 from its close on the side it came from, its high
// and low lie 0.5 beyond its body, and bar i trades 10000 + 100 i.
constexpr int kBars = 60;

double CloseOf(int i)
{
    if (i <= 24)
        return 110.25 + 2.0 * i;
    if (i <= 39)
        return 158.25 - 2.0 * (i - 24);
    return 128.25 + 2.0 * (i - 39);
}

QDate DayOf(int i)
{
    return WeekdayFrom(QDate(2026, 9, 7), i);
}

// A read-out's first line for a day.
QString DateLine(const QDate& day)
{
    return QStringLiteral("X: ") + QLocale::c().toString(day, QStringLiteral("dd MMM yyyy"));
}

// The last bar the replay shows: the last one dated on or before its cursor (days since
// 30 December 1899).
int LastShownBar(double cursor)
{
    int last = -1;
    for (int i = 0; i < kBars; ++i)
        if (double(QDate(1899, 12, 30).daysTo(DayOf(i))) <= cursor)
            last = i;
    return last;
}

StoredBar BarOf(int i)
{
    const bool rising = i <= 24 || i >= 40;
    StoredBar bar;
    bar.nDate = BarPeriodStart(DayOf(i), BarPeriod::Daily);
    bar.dClose = CloseOf(i);
    bar.dOpen = rising ? bar.dClose - 1.5 : bar.dClose + 1.5;
    bar.dHigh = std::max(bar.dOpen, bar.dClose) + 0.5;
    bar.dLow = std::min(bar.dOpen, bar.dClose) - 0.5;
    bar.dVolume = 10000.0 + 100.0 * i;
    return bar;
}

// The longer history of the zoomed charts: 200 bars two weeks apart, the Mondays from 7
// September 2026 on, bar i closing at 100 + i,
// opening 0.5 below, its high 1 above the close and its low 1.5 below, trading 20000 +
// 10 i.
constexpr int kLongBars = 200;
// Bar 184 is missing: the view the zoomed tests scroll to ends in that gap, so that the
// last bar in view is drawn inside the plot and the next one lies beyond the view.
constexpr int kLongGap = 184;

QDate LongDayOf(int i)
{
    return QDate(2026, 9, 7).addDays(14 * i);
}

StoredBar LongBarOf(int i)
{
    return DailyBarClosingAt(LongDayOf(i), 100.0 + i, 20000.0 + 10.0 * i);
}

// What a read-out must say: its lines but the last, which tells the value at the
// pointer's height and is checked by its prefix only (that value is the axis' own).
struct Readout {
    int bar;                      // the bar pointed at (point and figure: the column)
    std::vector<const char*> lines;
    const char* heightPrefix;
};

// One window kind: where it comes from and two places of the pointer in it.
struct WindowCase {
    const char* name;
    const char* added;            // indicator keyword chosen in "Add 2 Stack"; null: none
    bool pfigure;                 // the point-and-figure window
    Readout first, second;
    bool addedWhileInspecting = false;   // the indicator is added once Inspect is on
};

// By hand from the bars above. Bar 30 (Monday 19 October): close 158.25 - 2 * 6 =
// 146.25, open 147.75, high 148.25, low 145.75, volume 13000. Bar 50 (Monday 16
// November): close 128.25 + 2 * 11 = 150.25, open 148.75, high 150.75, low 148.25,
// volume 15000. ROC over 20 bars compares with the close 19 bars back: bar 30 with bar
// 11 (132.25): 14 / 132.25 * 100 = 10.586011...; bar 50 with bar 31 (144.25): 6 / 144.25
// * 100 = 4.159445...
// Point and figure, traditional boxes of 2 between 100 and 200 (box 137 + trunc((close
// - 100) / 2)), reversal 3: bars 0-24 make the X column 1 (boxes 142 .. 166), bar 27 (box
// 163, three down) starts the O column 2 down to box 151 (bar 39), bar 42 (box 154) the X
// column 3 up to box 171 (bar 59). Over column 2 the read-out tells its last boxed bar,
// 39 (Friday 30 October, close 128.25, volume 13900), not bars 40 and 41, which drew no
// box; over column 3 the last bar, 59 (Friday 27 November, close 168.25, volume 15900).
void PrintTo(const WindowCase& c, std::ostream* out)
{
    *out << c.name;
}

const WindowCase kWindows[] = {
    {.name = "price_chart", .added = nullptr, .pfigure = false,
     .first = {30, {"X: 19 Oct 2026", "H: 148.25", "O: 147.75", "C: 146.25", "L: 145.75", "V: 13000"}, "Y: "},
     .second = {50, {"X: 16 Nov 2026", "H: 150.75", "O: 148.75", "C: 150.25", "L: 148.25", "V: 15000"}, "Y: "}},
    {.name = "volume_window", .added = "Volume", .pfigure = false,
     .first = {30, {"X: 19 Oct 2026", "V: 13000"}, "Y: "},
     .second = {50, {"X: 16 Nov 2026", "V: 15000"}, "Y: "}},
    {.name = "roc_window", .added = "ROC", .pfigure = false,
     .first = {30, {"X: 19 Oct 2026", "R: 10.586011"}, "Y: "},
     .second = {50, {"X: 16 Nov 2026", "R: 4.159445"}, "Y: "}},
    {.name = "volume_window_added_while_inspecting", .added = "Volume", .pfigure = false,
     .first = {30, {"X: 19 Oct 2026", "V: 13000"}, "Y: "},
     .second = {50, {"X: 16 Nov 2026", "V: 15000"}, "Y: "}, .addedWhileInspecting = true},
    {.name = "point_and_figure", .added = nullptr, .pfigure = true,
     .first = {2, {"X: 30 Oct 2026", "C: 128.25", "V: 13900"}, "Y: "},
     .second = {3, {"X: 27 Nov 2026", "C: 168.25", "V: 15900"}, "Y: "}},
};

class InspectFixture : public CommandWalk
{
protected:
    // The sample with the test's bars, its first price chart open and active.
    CVantroOHLCvView* OpenPriceChart(int bars = kBars, StoredBar (*barOf)(int) = BarOf, QDate (*dayOf)(int) = DayOf,
                                     int missing = -1)
    {
        CVantroOHLCvView* view = OpenSample([&](const QString& ws) { PutSampleBars(ws, bars, barOf, dayOf, missing); });
        if (HasFatalFailure() || !view)
            return nullptr;
        // The whole window on the frame's surface, so that it shows every pixel of it.
        app->MainFrame()->resize(1800, 1300);
        view->resize(1000, 700);
        Activate(view);
        // Three months in view: every bar a few pixels wide.
        QToolButton* zoom = RibbonButton(ChartCmd::ID_ZOOM_3MONTHS);
        EXPECT_NE(zoom, nullptr);
        if (zoom)
            QTest::mouseClick(zoom, Qt::LeftButton);
        Settle();
        return view;
    }
    // The shown ribbon button that sends `id`.
    QToolButton* RibbonButton(int id) const
    {
        for (QToolButton* b : app->MainFrame()->findChildren<QToolButton*>())
            if (b->isVisible() && b->defaultAction() && b->defaultAction()->data().toInt() == id)
                return b;
        return nullptr;
    }
    // Switches a mode on with its ribbon button.
    void SwitchOn(int id)
    {
        QToolButton* button = RibbonButton(id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
    }
    // Inspect and Replay on; the last bar the replay shows in `chart`, which hides some.
    int InspectUnderReplay(ChartCtrl* chart)
    {
        SwitchOn(ChartBaseCmd::Inspect);
        SwitchOn(ChartBaseCmd::Replay);
        EXPECT_NE(chart->GetInspectSink(), 0u);
        EXPECT_NE(chart->GetReplaySink(), 0u);
        const int last = LastShownBar(chart->Replay().GetReplayCursor());
        EXPECT_GE(last, 1);
        EXPECT_LT(last, kBars - 3) << "the replay hides some bars";
        return last;
    }
    // What the screen shows of a window: the top-level window's painted pixels, strips
    // repainted since included (a grab of the window itself would paint it anew).
    static QImage Shown(QWidget* w)
    {
        QCoreApplication::processEvents();
        QWidget* top = w->window();
        const QPoint at = w->mapTo(top, QPoint(0, 0));
        return top->screen()->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height()).toImage();
    }
    // Moves the pointer to a client point of the chart, as the mouse does.
    void MoveTo(ChartCtrl* chart, const QPoint& point)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(chart->mapToGlobal(point)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(chart, &move);
        Settle();
    }
    // The client x over a bar: right of the middle of its candle, so that it lies over it
    // in every pane of the stack.
    static int BarX(ChartCtrl* chart, int bar)
    {
        GraphForm* form = chart->GetGraphForm();
        GraphDSeries* main = chart->GetMainSeries();
        GraphAxis* period = form->SelectAxis(QStringLiteral("Period"));
        // Dates are days since 30 December 1899.
        return period->Axis2devX(double(QDate(1899, 12, 30).daysTo(DayOf(bar))), 0) + main->BarCenterOS() + 1;
    }
    // The bars 0 .. count-1 (dated by `dayOf`, but `missing`) in view: those dated within
    // the time axis' view, in order.
    static std::vector<int> BarsInView(ChartCtrl* chart, int count, QDate (*dayOf)(int), int missing = -1)
    {
        GraphAxis* period = chart->GetGraphForm()->SelectAxis(QStringLiteral("Period"));
        const double from = period->GetViewLimitMin(), to = period->GetViewLimitMax();
        std::vector<int> bars;
        for (int i = 0; i < count; ++i) {
            const double day = double(QDate(1899, 12, 30).daysTo(dayOf(i)));
            if (i != missing && day >= from && day <= to)
                bars.push_back(i);
        }
        return bars;
    }
    // Inspect on with its ribbon button, and the view painted.
    void InspectPainted(QWidget* view)
    {
        SwitchOn(ChartBaseCmd::Inspect);
        if (HasFatalFailure())
            return;
        view->repaint();
        Settle();
    }
};

class InspectReadout : public InspectFixture, public ::testing::WithParamInterface<WindowCase>
{
};

class InspectReplay : public InspectFixture
{
};

// Checks the chart's read-out against `expected`.
void ExpectReadout(ChartCtrl* chart, const Readout& expected)
{
    const ChartCtrl::SInspectReadout& shown = chart->GetInspectReadout();
    ASSERT_FALSE(shown.box.isEmpty()) << "no read-out at bar " << expected.bar;
    ASSERT_EQ(shown.lines.size(), qsizetype(expected.lines.size() + 1)) << shown.lines.join(u'|').toStdString();
    for (size_t i = 0; i < expected.lines.size(); ++i)
        EXPECT_EQ(shown.lines[qsizetype(i)].toStdString(), std::string(expected.lines[i]));
    const QString height = shown.lines.back();
    EXPECT_TRUE(height.startsWith(QString::fromLatin1(expected.heightPrefix))) << height.toStdString();
}

// The pixels of `box` in `now` that are not inside `except` nor on the cursor's lines
// (column x, row y, a few pixels wide) and differ from `before`.
int ChangedOutside(const QImage& now, const QImage& before, const QRect& box, const QRect& except, const QPoint& cursor)
{
    int changed = 0;
    const QRect area = box.intersected(now.rect()).intersected(before.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (except.contains(x, y) || std::abs(x - cursor.x()) <= 3 || std::abs(y - cursor.y()) <= 3)
                continue;
            changed += now.pixel(x, y) != before.pixel(x, y);
        }
    return changed;
}

// Inside a drawn box: a white ground (most of it) with text in another colour.
void ExpectBoxDrawn(const QImage& now, const QRect& box)
{
    const QRect inner = box.adjusted(2, 2, -2, -2).intersected(now.rect());
    ASSERT_FALSE(inner.isEmpty());
    int white = 0, ink = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            (QColor(now.pixel(x, y)) == QColor(Qt::white) ? white : ink) += 1;
    EXPECT_GT(white, inner.width() * inner.height() / 2) << "the box's white ground";
    EXPECT_GT(ink, 0) << "the box's text";
}

TEST_P(InspectReadout, TheBoxTellsTheBarUnderThePointerAndGoesWhereThePointerLeft)
{
    const WindowCase& c = GetParam();
    CVantroOHLCvView* prices = OpenPriceChart();
    ASSERT_NE(prices, nullptr);
    QWidget* view = prices;
    ChartCtrl* chart = prices->PriceChart();
    if (c.added && !c.addedWhileInspecting) {
        chart = AddedIndicator(prices, c.added);
        if (HasFatalFailure())
            return;
    }
    if (c.pfigure) {
        CVantroPFigureView* pf = OpenPFigure();
        ASSERT_NE(pf, nullptr);
        Activate(pf);
        view = pf;
        chart = pf->Chart();
    }
    // Inspect on the ribbon.
    SwitchOn(ChartBaseCmd::Inspect);
    if (HasFatalFailure())
        return;
    if (c.addedWhileInspecting) {
        chart = AddedIndicator(prices, c.added);
        if (HasFatalFailure())
            return;
    }
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(chart->GetInspectSink(), 0u);
    view->repaint();
    Settle();
    const QRect graph = chart->GetGraphForm()->GetClientRectGraph().ToQRect();
    const QImage before = Shown(chart);
    ASSERT_EQ(before.size(), chart->size());

    // Where the pointer goes: over the bar (a column: its middle), halfway down the plot.
    auto placeOf = [&](const Readout& r) {
        int x = 0;
        if (c.pfigure) {
            GraphAxis* columns = chart->GetGraphForm()->SelectAxis(QStringLiteral("PFigure"));
            const int left = columns->Axis2devX(double(r.bar), 0), right = columns->Axis2devX(double(r.bar + 1), 0);
            x = (left + right) / 2;
        } else {
            x = BarX(chart, r.bar);
            EXPECT_GT(BarX(chart, r.bar + 1) - x, chart->GetMainSeries()->BarCenterOS() + 1) << "bars too narrow";
        }
        return QPoint(x, (graph.top() + graph.bottom()) / 2);
    };

    const QPoint first = placeOf(c.first);
    ASSERT_TRUE(graph.contains(first)) << first.x() << "," << first.y();
    MoveTo(chart, first);
    EXPECT_EQ(chart->GetInspectPosition().x(), first.x());
    EXPECT_EQ(chart->GetInspectPosition().y(), first.y());
    ExpectReadout(chart, c.first);
    if (HasFatalFailure())
        return;
    const QRect firstBox = chart->GetInspectReadout().box;
    ExpectBoxDrawn(Shown(chart), firstBox);
    // From here on the moves repaint strips only: the pixels under a box come back
    // from what it saved, not from painting the chart again.
    const int fullPaints = chart->GetFullPaintCount();

    // The pointer moves on: the box tells the other bar, and the first box is gone.
    const QPoint second = placeOf(c.second);
    ASSERT_TRUE(graph.contains(second));
    MoveTo(chart, second);
    ExpectReadout(chart, c.second);
    if (HasFatalFailure())
        return;
    const QRect secondBox = chart->GetInspectReadout().box;
    QImage now = Shown(chart);
    ExpectBoxDrawn(now, secondBox);
    EXPECT_EQ(ChangedOutside(now, before, firstBox, secondBox.adjusted(-2, -2, 2, 2), second), 0)
        << "the first box left pixels behind";

    // Out of the plot (onto the time axis below it): no box, the chart as it was.
    const QPoint below(second.x(), std::min(graph.bottom() + 6, chart->height() - 2));
    MoveTo(chart, below);
    EXPECT_TRUE(chart->GetInspectReadout().box.isEmpty());
    now = Shown(chart);
    EXPECT_EQ(ChangedOutside(now, before, secondBox, QRect(), QPoint(second.x(), -100)), 0)
        << "the second box left pixels behind";
    EXPECT_EQ(chart->GetFullPaintCount(), fullPaints);
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

// With replay on as well, no read-out tells a bar that the replay hides, in the price
// chart nor in an indicator window: over the last bar shown and over the hidden ones
// the box tells the last bar shown.
TEST_F(InspectReplay, NoReadoutTellsABarTheReplayHides)
{
    CVantroOHLCvView* prices = OpenPriceChart();
    ASSERT_NE(prices, nullptr);
    ChartCtrl* volume = AddedIndicator(prices, "Volume");
    if (HasFatalFailure())
        return;
    ChartCtrl* price = prices->PriceChart();
    const int last = InspectUnderReplay(price);
    if (HasFailure())
        return;
    const QString lastDate = DateLine(DayOf(last));

    for (ChartCtrl* chart : {price, volume}) {
        SCOPED_TRACE(chart->GetChartType().toStdString());
        const QRect graph = chart->GetGraphForm()->GetClientRectGraph().ToQRect();
        const int y = (graph.top() + graph.bottom()) / 2;
        MoveTo(chart, QPoint(BarX(chart, last), y));
        Shown(chart);
        ASSERT_FALSE(chart->GetInspectReadout().box.isEmpty());
        EXPECT_EQ(chart->GetInspectReadout().lines.value(0), lastDate);
        // Over the place of a hidden bar the series ends at the last bar shown, as it
        // ends beyond its last bar without replay.
        for (int hidden : {last + 1, kBars - 1}) {
            MoveTo(chart, QPoint(BarX(chart, hidden), y));
            Shown(chart);
            EXPECT_EQ(chart->GetInspectReadout().lines.value(0).toStdString(), lastDate.toStdString()) << hidden;
        }
    }
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

// The bars of the test's set that draw a point-and-figure box, by the rule: traditional
// boxes of 2 (box 137 + trunc((close - 100) / 2)), reversal 3. The first bar starts a
// rising column; a bar draws a box when its box lies beyond the column's last box in the
// column's direction, or three boxes or more against it (a new column); otherwise none.
std::vector<bool> BoxedBars()
{
    std::vector<bool> boxed(kBars, false);
    int last = 0, direction = 0;
    for (int i = 0; i < kBars; ++i) {
        const int box = 137 + int(std::trunc((CloseOf(i) - 100.0) / 2.0));
        const bool up = box > last;
        if (box == last || (up && direction < 0 && box - last < 3) || (!up && direction > 0 && last - box < 3)
            || (direction == 0 && box - last < 3))
            continue;
        boxed[size_t(i)] = true;
        direction = up ? 1 : -1;
        last = box;
    }
    return boxed;
}

// In the point-and-figure chart with Replay on, right of the last column shown the box
// tells the last bar shown that drew a box, not a bar the replay hides.
TEST_F(InspectReplay, PointAndFigureEndsAtTheLastBoxedBarTheReplayShows)
{
    ASSERT_NE(OpenPriceChart(), nullptr);
    CVantroPFigureView* pf = OpenPFigure();
    ASSERT_NE(pf, nullptr);
    Activate(pf);
    ChartCtrl* chart = pf->Chart();
    SwitchOn(ChartBaseCmd::Inspect);
    SwitchOn(ChartBaseCmd::Replay);
    ASSERT_NE(chart->GetReplaySink(), 0u);
    // The bars the point-and-figure replay shows: those dated up to its cursor, which
    // lies among the bars as the price chart's does (some shown, some hidden).
    const int shown = LastShownBar(chart->Replay().GetReplayCursor());
    ASSERT_GE(shown, 0) << "the replay shows no bar";
    ASSERT_LT(shown, kBars - 1) << "the replay hides some bars";
    const std::vector<bool> boxed = BoxedBars();
    int expected = shown;
    while (expected >= 0 && !boxed[size_t(expected)])
        --expected;
    ASSERT_GE(expected, 0) << "the replay shows no box";
    int lastBoxed = kBars - 1;
    while (!boxed[size_t(lastBoxed)])
        --lastBoxed;
    ASSERT_LT(expected, lastBoxed) << "the replay hides some boxes";
    pf->repaint();
    Settle();
    const QRect graph = chart->GetGraphForm()->GetClientRectGraph().ToQRect();
    MoveTo(chart, QPoint(graph.right() - 2, (graph.top() + graph.bottom()) / 2));
    const ChartCtrl::SInspectReadout& readout = chart->GetInspectReadout();
    ASSERT_GE(readout.lines.size(), 2) << "no read-out";
    EXPECT_EQ(readout.lines[0].toStdString(), DateLine(DayOf(expected)).toStdString());
    EXPECT_EQ(readout.lines[1].toStdString(), QString::asprintf("C: %.2f", CloseOf(expected)).toStdString());
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

// A replay line crossing the box leaves its text readable: the box lies above the line,
// after a move and after a full paint.
TEST_F(InspectReplay, TheBoxLiesAboveTheReplayLine)
{
    CVantroOHLCvView* prices = OpenPriceChart();
    ASSERT_NE(prices, nullptr);
    ChartCtrl* price = prices->PriceChart();
    InspectUnderReplay(price);
    if (HasFailure())
        return;
    prices->repaint();
    Settle();
    const QRect graph = price->GetGraphForm()->GetClientRectGraph().ToQRect();
    const int line = price->GetOverlayLine(ChartLine_ReplayCursor);
    ASSERT_GT(line, graph.left());
    ASSERT_LT(line, graph.right());
    const int y = (graph.top() + graph.bottom()) / 2;
    // A first move tells the box's width; then the pointer goes a box's width right or left
    // of the line, where the box (beside the cursor) lies across it.
    MoveTo(price, QPoint(graph.left() + 5, y));
    const int width = price->GetInspectReadout().box.width();
    ASSERT_GT(width, 0);
    QRect box;
    for (int x : {line + width, line - width}) {
        if (!graph.contains(x, y))
            continue;
        MoveTo(price, QPoint(x, y));
        box = price->GetInspectReadout().box;
        if (box.left() < line && line < box.right())
            break;
        box = QRect();
    }
    ASSERT_FALSE(box.isEmpty()) << "no place of the pointer puts the box over the line at " << line;
    // Down the line's column inside the box: its white ground and the text's ink, no line.
    auto whiteOnLine = [&](const QImage& shown) {
        int white = 0;
        for (int row = box.top() + 2; row <= box.bottom() - 2; ++row)
            white += QColor(shown.pixel(line, row)) == QColor(Qt::white);
        return white;
    };
    const int rows = box.height() - 4;
    EXPECT_GT(whiteOnLine(Shown(price)), rows / 2) << "after the move";
    price->InvalidateChart();
    Settle();
    EXPECT_GT(whiteOnLine(Shown(price)), rows / 2) << "after a full paint";
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

// Zoomed in with bars on both sides of the view (the test's longer history, three months
// in view, one page back): beyond the last bar in view and before the first the box tells
// that bar, never one the chart does not show.
struct EdgeCase {
    const char* name;
    const char* added;   // the indicator window; null: the price chart
    bool right;          // right of the last bar in view; else left of the first
};

void PrintTo(const EdgeCase& c, std::ostream* out)
{
    *out << c.name;
}

// The lines of bar i of the longer history in a window (the cursor's line apart), by
// hand: close 100 + i, high close + 1, open close - 0.5, low close - 1.5, volume 20000 +
// 10 i; ROC over 20 bars compares with the close 19 bars back: 19 / (81 + i) * 100.
QStringList LongLines(const char* added, int i)
{
    const double close = 100.0 + i;
    QStringList lines = {DateLine(LongDayOf(i))};
    const QString kind = QString::fromLatin1(added ? added : "");
    if (kind.isEmpty())
        lines << QString::asprintf("H: %.2f", close + 1.0) << QString::asprintf("O: %.2f", close - 0.5)
              << QString::asprintf("C: %.2f", close) << QString::asprintf("L: %.2f", close - 1.5)
              << QString::asprintf("V: %.0f", 20000.0 + 10.0 * i);
    else if (kind == QLatin1String("Volume"))
        lines << QString::asprintf("V: %.0f", 20000.0 + 10.0 * i);
    else if (kind == QLatin1String("ROC"))
        lines << QString::asprintf("R: %f", 19.0 / (81.0 + i) * 100.0);

    return lines;
}

class InspectZoomed : public InspectFixture, public ::testing::WithParamInterface<EdgeCase>
{
};

TEST_P(InspectZoomed, OverThePlotsEdgesTheBoxTellsTheBarsAtTheEdgesOfTheView)
{
    const EdgeCase& c = GetParam();
    CVantroOHLCvView* prices = OpenPriceChart(kLongBars, LongBarOf, LongDayOf, kLongGap);
    ASSERT_NE(prices, nullptr);
    ChartCtrl* chart = c.added ? AddedIndicator(prices, c.added) : prices->PriceChart();
    ASSERT_NE(chart, nullptr);
    // One page back, as a click on the scroll bar left of its handle.
    prices->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    Settle();
    InspectPainted(prices);
    if (HasFatalFailure())
        return;
    const std::vector<int> inView = BarsInView(chart, kLongBars, LongDayOf, kLongGap);
    ASSERT_FALSE(inView.empty());
    const int first = inView.front(), last = inView.back();
    GraphAxis* period = chart->GetGraphForm()->SelectAxis(QStringLiteral("Period"));
    ASSERT_GT(first, 20) << "bars left of the view";
    ASSERT_LT(last, kLongBars - 1) << "bars right of the view";
    const QRect graph = chart->GetGraphForm()->GetClientRectGraph().ToQRect();
    const QPoint at(c.right ? graph.right() - 1 : graph.left() + 1, (graph.top() + graph.bottom()) / 2);
    // The pointer lies beyond the bar at that edge of the view, a bar's width and more
    // from where it is drawn.
    auto xOf = [&](int i) { return period->Axis2devX(double(QDate(1899, 12, 30).daysTo(LongDayOf(i))), 0); };
    const int margin = 2 * chart->GetMainSeries()->BarCenterOS() + 2;
    if (c.right)
        ASSERT_LT(xOf(last) + margin, at.x()) << "the last bar in view lies right of the pointer";
    else
        ASSERT_GT(xOf(first), at.x()) << "the first bar in view lies left of the pointer";
    MoveTo(chart, at);
    const QStringList expected = LongLines(c.added, c.right ? last : first);
    const ChartCtrl::SInspectReadout& readout = chart->GetInspectReadout();
    ASSERT_EQ(readout.lines.size(), expected.size() + 1) << readout.lines.join(u'|').toStdString();
    EXPECT_EQ(readout.lines.mid(0, expected.size()).join(u'|').toStdString(), expected.join(u'|').toStdString());
    EXPECT_TRUE(readout.lines.back().startsWith(QLatin1String("Y: "))) << readout.lines.back().toStdString();
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

const EdgeCase kEdges[] = {
    {.name = "price_chart_right_of_the_last_bar", .added = nullptr, .right = true},
    {.name = "price_chart_left_of_the_first_bar", .added = nullptr, .right = false},
    {.name = "volume_window_right_of_the_last_bar", .added = "Volume", .right = true},
    {.name = "roc_window_right_of_the_last_bar", .added = "ROC", .right = true},
    {.name = "roc_window_left_of_the_first_bar", .added = "ROC", .right = false},
};

INSTANTIATE_TEST_SUITE_P(Edges, InspectZoomed, ::testing::ValuesIn(kEdges),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// The pointer leaves the chart window without a last step inside it: the crosshair goes
// from every chart of the view and the box from the chart, and a later full paint draws
// neither again.
struct LeaveCase {
    const char* name;
    int how;   // 0: a jump onto the ribbon, 1: a jump out of the program's window, 2: the Leave event
};

void PrintTo(const LeaveCase& c, std::ostream* out)
{
    *out << c.name;
}

class InspectLeave : public InspectFixture, public ::testing::WithParamInterface<LeaveCase>
{
};

TEST_P(InspectLeave, LeavingTakesTheCursorAndTheBoxAway)
{
    const LeaveCase& c = GetParam();
    CVantroOHLCvView* prices = OpenPriceChart();
    ASSERT_NE(prices, nullptr);
    ChartCtrl* volume = AddedIndicator(prices, "Volume");
    if (HasFatalFailure())
        return;
    ChartCtrl* price = prices->PriceChart();
    prices->repaint();
    Settle();
    const QImage before = Shown(price);
    SwitchOn(ChartBaseCmd::Inspect);
    if (HasFatalFailure())
        return;
    const QRect graph = price->GetGraphForm()->GetClientRectGraph().ToQRect();
    const QPoint over(BarX(price, 30), (graph.top() + graph.bottom()) / 2);
    if (c.how == 2)
        MoveTo(price, over);
    else
        QTest::mouseMove(price, over);   // through the window system, which tracks what the pointer is over
    Settle();
    ASSERT_FALSE(price->GetInspectReadout().box.isEmpty()) << "no read-out";
    EXPECT_EQ(volume->GetInspectPosition().x(), over.x()) << "the line across the stack";
    const QRect box = price->GetInspectReadout().box;
    switch (c.how) {
    case 0: {
        QToolButton* ribbon = RibbonButton(ChartBaseCmd::Inspect);
        ASSERT_NE(ribbon, nullptr);
        QTest::mouseMove(ribbon, ribbon->rect().center());
        break;
    }
    case 1: {
        const QRect frame = app->MainFrame()->frameGeometry();
        QCursor::setPos(frame.right() + 200, frame.bottom() + 200);
        break;
    }
    default: {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(price, &leave);
        break;
    }
    }
    Settle();
    for (ChartCtrl* chart : {price, volume}) {
        EXPECT_EQ(chart->GetInspectPosition().x(), -1) << chart->GetChartType().toStdString();
        EXPECT_EQ(chart->GetInspectPosition().y(), -1) << chart->GetChartType().toStdString();
    }
    EXPECT_TRUE(price->GetInspectReadout().box.isEmpty());
    EXPECT_EQ(ChangedOutside(Shown(price), before, box, QRect(), QPoint(-100, -100)), 0) << "the box stayed";
    price->InvalidateChart();
    Settle();
    EXPECT_TRUE(price->GetInspectReadout().box.isEmpty()) << "a full paint drew the box again";
    EXPECT_EQ(ChangedOutside(Shown(price), before, box, QRect(), QPoint(-100, -100)), 0) << "after a full paint";
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    QCursor::setPos(-1000, -1000);
}

const LeaveCase kLeaves[] = {
    {.name = "jump_onto_the_ribbon", .how = 0},
    {.name = "jump_out_of_the_window", .how = 1},
    {.name = "leave_event", .how = 2},
};

INSTANTIATE_TEST_SUITE_P(Ways, InspectLeave, ::testing::ValuesIn(kLeaves),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// A data set of closes only (no open, high or low, as a vendor file of closes gives
// them): the test's bars' closes and volumes. The price chart's line, high-low bars and
// percent view place every bar in view, and so does the MSA window's line of close
// offsets, so the box tells the bar under the pointer; the value axis holds what the
// bars span, so the box's last line tells a value among them at the pointer's height
// (never a number of hundreds of digits, "nan" or "inf"), and the line is drawn.
StoredBar CloseOnlyBarOf(int i)
{
    StoredBar bar;
    bar.nDate = BarPeriodStart(DayOf(i), BarPeriod::Daily);
    bar.dClose = CloseOf(i);
    bar.dVolume = 10000.0 + 100.0 * i;
    return bar;
}

// The close less the mean of the closes of the last 20 bars up to it (fewer at the start).
double CloseOffsetOf(int i)
{
    double sum = 0.0;
    int n = 0;
    for (int j = std::max(0, i - 19); j <= i; ++j, ++n)
        sum += CloseOf(j);
    return CloseOf(i) - sum / n;
}

struct CloseOnlyCase {
    const char* name;
    const char* added;   // the indicator window; null: the price chart
    unsigned style;      // the entry of the price label's popup
    bool drawsLine;
    // The box's lines over bar 30 but the last, by hand: Monday 19 October, close 158.25
    // - 2 * 6 = 146.25, volume 13000, change from bar 29 (148.25): -2.
    std::vector<const char*> lines;
};

void PrintTo(const CloseOnlyCase& c, std::ostream* out)
{
    *out << c.name;
}

class InspectClosesOnly : public InspectFixture, public ::testing::WithParamInterface<CloseOnlyCase>
{
};

// Dark pixels (a line's ink) of `shown` inside `area`.
int DarkPixels(const QImage& shown, const QRect& area)
{
    int dark = 0;
    const QRect r = area.intersected(shown.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            dark += qGray(shown.pixel(x, y)) < 96;
    return dark;
}

TEST_P(InspectClosesOnly, TheBoxTellsAValueAmongTheBarsAtThePointersHeight)
{
    const CloseOnlyCase& c = GetParam();
    CVantroOHLCvView* prices = OpenPriceChart(kBars, CloseOnlyBarOf);
    ASSERT_NE(prices, nullptr);
    ChartCtrl* chart = prices->PriceChart();
    if (c.style) {
        GraphLabel* label = chart->GetGraphForm()->SelectLabel(QStringLiteral("OHLC"));
        ASSERT_NE(label, nullptr);
        ChooseEntry(RightClick(chart, label->GetObjectRect().ToQRect().center()), c.style);
        Settle();
    }
    if (c.added) {
        chart = AddedIndicator(prices, c.added);
        ASSERT_NE(chart, nullptr);
    }
    InspectPainted(prices);
    if (HasFatalFailure())
        return;
    const QRect graph = chart->GetGraphForm()->GetClientRectGraph().ToQRect();
    // What the bars in view span: their closes, or their close offsets about 0.
    const std::vector<int> inView = BarsInView(chart, kBars, DayOf);
    ASSERT_GT(inView.size(), 30u) << "bars in view";
    double lowest = DBL_MAX, highest = -DBL_MAX;
    for (int i : inView) {
        const double low = c.added ? -std::abs(CloseOffsetOf(i)) : CloseOf(i);
        const double high = c.added ? std::abs(CloseOffsetOf(i)) : CloseOf(i);
        lowest = std::min(lowest, low);
        highest = std::max(highest, high);
    }
    if (c.drawsLine) {
        // Between bars 20 and 40, below the legend and the event marks: the line crosses
        // there (before anything else is drawn over the plot).
        const QRect middle(QPoint(BarX(chart, 20), graph.top() + graph.height() / 4),
                           QPoint(BarX(chart, 40), graph.bottom() - 2));
        EXPECT_GT(DarkPixels(Shown(chart), middle), middle.width()) << "no line";
    }

    MoveTo(chart, QPoint(BarX(chart, 30), (graph.top() + graph.bottom()) / 2));
    const ChartCtrl::SInspectReadout& readout = chart->GetInspectReadout();
    QStringList expected;
    for (const char* line : c.lines)
        expected << QString::fromLatin1(line);
    ASSERT_EQ(readout.lines.size(), expected.size() + 1) << readout.lines.join(u'|').toStdString();
    EXPECT_EQ(readout.lines.mid(0, expected.size()).join(u'|').toStdString(), expected.join(u'|').toStdString());
    const QString height = readout.lines.back();
    const QRegularExpressionMatch value =
        QRegularExpression(QStringLiteral("^Y: (-?\\d{1,4}(\\.\\d\\d)?)$")).match(height);
    ASSERT_TRUE(value.hasMatch()) << height.toStdString();
    // Halfway down a plot that holds those values.
    EXPECT_GE(value.captured(1).toDouble(), lowest) << height.toStdString();
    EXPECT_LE(value.captured(1).toDouble(), highest) << height.toStdString();
    ExpectBoxDrawn(Shown(chart), readout.box);
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

const CloseOnlyCase kClosesOnly[] = {
    {.name = "price_line", .added = nullptr, .style = ID_PriceChartsLine, .drawsLine = true,
     .lines = {"X: 19 Oct 2026", "H:", "O:", "C: 146.25", "L:", "V: 13000"}},
    {.name = "price_high_low_bars", .added = nullptr, .style = ID_PriceChartsHL, .drawsLine = false,
     .lines = {"X: 19 Oct 2026", "H:", "O:", "C: 146.25", "L:", "V: 13000"}},
    {.name = "price_percent_view", .added = nullptr, .style = ID_PriceChartsPercent, .drawsLine = false,
     .lines = {"X: 19 Oct 2026", "H:", "O:", "C: 146.25", "L:", "V: 13000"}},
    {.name = "price_candles", .added = nullptr, .style = ID_PriceChartsCandle, .drawsLine = false,
     .lines = {"X: 19 Oct 2026", "H:", "O:", "C: 146.25", "L:", "V: 13000"}},
    {.name = "price_ohlc_bars", .added = nullptr, .style = ID_PriceChartsOHLC, .drawsLine = false,
     .lines = {"X: 19 Oct 2026", "H:", "O:", "C: 146.25", "L:", "V: 13000"}},
    {.name = "price_heikin_ashi", .added = nullptr, .style = ID_PriceChartsHeikinAshi, .drawsLine = false,
     .lines = {"X: 19 Oct 2026", "H:", "O:", "C: 146.25", "L:", "V: 13000"}},
    {.name = "msa_window", .added = "MSA", .style = 0, .drawsLine = true, .lines = {"X: 19 Oct 2026", "V: -2"}},
};

INSTANTIATE_TEST_SUITE_P(Views, InspectClosesOnly, ::testing::ValuesIn(kClosesOnly),
                         [](const ::testing::TestParamInfo<CloseOnlyCase>& info) { return std::string(info.param.name); });

// The same data set of closes only in every style the price label's popup offers (the
// table holds them all: a style added to the popup must be added here). A bar style
// draws each bar's close mark where the bar has no open, high or low, the line its
// line; the percent view draws no bars of any data set. The heading and the label's
// legend value tell the last bar: Friday 27 November (bar 59), close 128.25 + 2 * 20 =
// 168.25, volume 10000 + 100 * 59 = 15900, and no open, high or low.
struct CloseStyleCase {
    const char* name;
    unsigned style;   // the entry of the price label's popup
    bool drawsBars;
};

void PrintTo(const CloseStyleCase& c, std::ostream* out)
{
    *out << c.name;
}

const CloseStyleCase kCloseStyles[] = {
    {.name = "candles", .style = ID_PriceChartsCandle, .drawsBars = true},
    {.name = "ohlc_bars", .style = ID_PriceChartsOHLC, .drawsBars = true},
    {.name = "high_low_bars", .style = ID_PriceChartsHL, .drawsBars = true},
    {.name = "heikin_ashi", .style = ID_PriceChartsHeikinAshi, .drawsBars = true},
    {.name = "line", .style = ID_PriceChartsLine, .drawsBars = true},
    {.name = "percent_view", .style = ID_PriceChartsPercent, .drawsBars = false},
};

class ClosesOnlyStyles : public InspectFixture, public ::testing::WithParamInterface<CloseStyleCase>
{
};

TEST_P(ClosesOnlyStyles, TheStyleDrawsTheClosesAndTheHeadingTellsTheLastBar)
{
    const CloseStyleCase& c = GetParam();
    CVantroOHLCvView* prices = OpenPriceChart(kBars, CloseOnlyBarOf);
    ASSERT_NE(prices, nullptr);
    ChartCtrl* chart = prices->PriceChart();
    GraphForm* form = chart->GetGraphForm();
    GraphLabel* label = form->SelectLabel(QStringLiteral("OHLC"));
    ASSERT_NE(label, nullptr);
    QMenu* popup = RightClick(chart, label->GetObjectRect().ToQRect().center());
    ASSERT_NE(popup, nullptr);
    std::set<UINT> offered, listed;
    // Every entry but the clipboard and properties entries that every label's popup has.
    for (QAction* entry : Commands(popup))
        if (IdOf(entry) != ID_ObjectCopy && IdOf(entry) != ID_ObjectPaste && IdOf(entry) != ID_LabelProperties)
            offered.insert(IdOf(entry));
    for (const CloseStyleCase& row : kCloseStyles)
        listed.insert(row.style);
    EXPECT_EQ(offered, listed) << "the table holds every style the popup offers";
    ChooseEntry(popup, c.style);
    Settle();
    prices->repaint();
    Settle();

    // Ink where the closes of bars in view lie: at each bar's place, at its close's height.
    GraphAxis* price = form->SelectAxis(QStringLiteral("Price"));
    ASSERT_NE(price, nullptr);
    const QImage shown = Shown(chart);
    const QRect graph = form->GetClientRectGraph().ToQRect();
    const int width = int(chart->GetMainSeries()->BarSize());
    for (int i : {30, 45, kBars - 1}) {
        const int x = BarX(chart, i) - chart->GetMainSeries()->BarCenterOS() - 1;
        const int y = price->Axis2devY(CloseOf(i), 0);
        const QRect around = QRect(QPoint(x - 3, y - 2), QPoint(x + width + 3, y + 2)).intersected(graph);
        ASSERT_FALSE(around.isEmpty()) << "bar " << i << " in view";
        if (c.drawsBars)
            EXPECT_GE(DarkPixels(shown, around), 3) << "no close drawn at bar " << i;
    }

    const QStringList heading = Heading(prices);
    const QStringList expected = {QLocale::c().toString(DayOf(kBars - 1), QStringLiteral("dd-MMM-yyyy")),
                                  QStringLiteral("Close"), QString::asprintf("%.2f", CloseOf(kBars - 1)),
                                  QStringLiteral("Volume"), QStringLiteral("15,900")};
    EXPECT_EQ(heading.join(u' ').toStdString(), expected.join(u' ').toStdString());
    chart->repaint();
    Settle();
    EXPECT_EQ(label->GetLegendText().toStdString(), QString::asprintf(" %.2f", CloseOf(kBars - 1)).toStdString());
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Styles, ClosesOnlyStyles, ::testing::ValuesIn(kCloseStyles),
                         [](const ::testing::TestParamInfo<CloseStyleCase>& info) { return std::string(info.param.name); });

// Zoomed into history (a daily history, a zoom chosen on the ribbon, the plot made
// narrower or wider, one page back with the scroll bar): the heading tells the last bar
// drawn, the one the read-out tells at the plot's right edge and whose candle starts
// inside the plot, never a bar dated within the window whose candle lies wholly beyond
// the plot's edge.
constexpr int kDailyBars = 700;

// Weekdays from Monday 2 January 2017, bar i closing at 100 + i % 40, opening 0.5 below,
// its high 1 above the close and its low 1.5 below, trading 30000 + i.
QDate DailyDayOf(int i)
{
    return WeekdayFrom(QDate(2017, 1, 2), i);
}

StoredBar DailyBarOf(int i)
{
    return DailyBarClosingAt(DailyDayOf(i), 100.0 + i % 40, 30000.0 + i);
}

struct ZoomedHeadingCase {
    const char* name;
    int zoom;    // the ribbon's zoom button
    int width;   // the view's width
};

void PrintTo(const ZoomedHeadingCase& c, std::ostream* out)
{
    *out << c.name;
}

const ZoomedHeadingCase kZoomedHeadings[] = {
    {.name = "three_months_wide", .zoom = ChartCmd::ID_ZOOM_3MONTHS, .width = 1000},
    {.name = "three_months_narrow", .zoom = ChartCmd::ID_ZOOM_3MONTHS, .width = 730},
    {.name = "six_months_wide", .zoom = ChartCmd::ID_ZOOM_6MONTHS, .width = 1000},
    {.name = "six_months_narrow", .zoom = ChartCmd::ID_ZOOM_6MONTHS, .width = 810},
    {.name = "one_year_wide", .zoom = ChartCmd::ID_ZOOM_1YEAR, .width = 1000},
    {.name = "one_year_narrow", .zoom = ChartCmd::ID_ZOOM_1YEAR, .width = 870},
};

class ZoomedHeading : public InspectFixture, public ::testing::WithParamInterface<ZoomedHeadingCase>
{
};

TEST_P(ZoomedHeading, TheHeadingTellsTheLastBarDrawn)
{
    const ZoomedHeadingCase& c = GetParam();
    CVantroOHLCvView* prices = OpenPriceChart(kDailyBars, DailyBarOf, DailyDayOf);
    ASSERT_NE(prices, nullptr);
    prices->resize(c.width, 700);
    SwitchOn(c.zoom);
    prices->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    Settle();
    InspectPainted(prices);
    if (HasFatalFailure())
        return;
    ChartCtrl* chart = prices->PriceChart();
    GraphForm* form = chart->GetGraphForm();
    const QRect graph = form->GetClientRectGraph().ToQRect();
    GraphAxis* period = form->SelectAxis(QStringLiteral("Period"));
    const std::vector<int> inView = BarsInView(chart, kDailyBars, DailyDayOf);
    ASSERT_FALSE(inView.empty());
    ASSERT_LT(inView.back(), kDailyBars - 1) << "zoomed into history";
    // The last bar whose place (its candle's left edge) lies inside the plot.
    auto placeOf = [&](int i) { return int(std::ceil(period->Axis2devX_d(double(QDate(1899, 12, 30).daysTo(DailyDayOf(i))), 0) + 0.05)); };
    int drawn = -1;
    for (int i : inView)
        if (placeOf(i) <= graph.right())
            drawn = i;
    ASSERT_GE(drawn, 0);
    // Its candle is painted there.
    const int y = form->SelectAxis(QStringLiteral("Price"))->Axis2devY(100.0 + drawn % 40, 0);
    EXPECT_GT(DarkPixels(Shown(chart), QRect(QPoint(placeOf(drawn), y - 3), QPoint(graph.right(), y + 3))), 0)
        << "bar " << drawn << " drawn at " << placeOf(drawn);

    // The pointer over the plot's last column.
    MoveTo(chart, QPoint(graph.right(), (graph.top() + graph.bottom()) / 2));
    const ChartCtrl::SInspectReadout& readout = chart->GetInspectReadout();
    ASSERT_FALSE(readout.lines.isEmpty()) << "no read-out";
    EXPECT_EQ(readout.lines[0].toStdString(), DateLine(DailyDayOf(drawn)).toStdString());
    EXPECT_EQ(CommandWalk::Heading(prices).value(0).toStdString(),
              QLocale::c().toString(DailyDayOf(drawn), QStringLiteral("dd-MMM-yyyy")).toStdString())
        << "last bar dated in the window: " << DateLine(DailyDayOf(inView.back())).toStdString() << " at "
        << placeOf(inView.back()) << ", plot's right edge " << graph.right();
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Zooms, ZoomedHeading, ::testing::ValuesIn(kZoomedHeadings),
                         [](const ::testing::TestParamInfo<ZoomedHeadingCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Windows, InspectReadout, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// A drawing tool or curve armed on the ribbon while Inspect is on: Escape drops the armed
// tool alone (Inspect and Replay stay on); armed again, the press and release in the plot
// place it as they do without Inspect, and the cursor and the box go when the pointer
// then jumps out of the window. Every tool and curve the ribbon offers, read from the
// ribbon's tables: the price chart's "Drawing Tools" and "Curves" panels and the
// point-and-figure chart's drawing panel.
struct ArmedCase {
    std::string name;
    int button;     // the ribbon's button
    bool curve;     // a curve (else a drawing tool)
    bool pfigure;   // on the point-and-figure chart
};

void PrintTo(const ArmedCase& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<ArmedCase> RibbonTools()
{
    const auto name = [](const char* prefix, const char* text) {
        std::string n = prefix;
        for (const char* p = text; *p; ++p)
            n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    };
    std::vector<ArmedCase> rows;
    for (const VantroRibbonItem& item : kVantroRibbonOHLCv) {
        const std::string panel = item.panel ? item.panel : "";
        if (panel == "Drawing Tools" || panel == "Curves")
            rows.push_back({name(panel == "Curves" ? "curve_" : "tool_", item.text), item.id, panel == "Curves", false});
    }
    for (const VantroRibbonViewItem& v : kVantroRibbonViewItems)
        if (v.kind == VantroTemplate::PFigureChart && std::string(v.item.panel) == "Drawing")
            rows.push_back({name("pfigure_", v.item.text), v.item.id, false, true});
    return rows;
}

class InspectArmed : public InspectFixture, public ::testing::WithParamInterface<ArmedCase>
{
protected:
    // The ribbon's mark of a button, brought up to date first.
    bool Checked(int id)
    {
        app->MainFrame()->UpdateCommandUI();
        QToolButton* b = RibbonButton(id);
        return b && b->isChecked();
    }
    // The objects the chart's set of the kind holds.
    static int Placed(ChartCtrl* chart, bool curve)
    {
        GraphForm* form = chart->GetGraphForm();
        if (curve) {
            GraphFormDCurves* set = form->SelectDCurves(QStringLiteral("DCurves"));
            return set ? set->GetCount() : -1;
        }
        GraphFormDTools* set = form->SelectDTools(QStringLiteral("DTools"));
        return set ? set->GetCount() : -1;
    }
    void PointerOut()
    {
        const QRect frame = app->MainFrame()->frameGeometry();
        QCursor::setPos(frame.right() + 200, frame.bottom() + 200);
        Settle();
    }
};

TEST_P(InspectArmed, EscapeDropsTheArmedToolAloneAndAClickPlacesIt)
{
    const ArmedCase& c = GetParam();
    ChartCtrl* chart = nullptr;
    QWidget* view = OpenChartWindow(c.pfigure, chart);
    ASSERT_TRUE(view && chart);
    app->MainFrame()->resize(1800, 1300);
    view->resize(1000, 700);
    Activate(view);
    ASSERT_EQ(Placed(chart, c.curve), 0);
    PointerOut();

    // Inspect and Replay on, the tool armed, Escape.
    SwitchOn(ChartBaseCmd::Inspect);
    SwitchOn(ChartBaseCmd::Replay);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Checked(ChartBaseCmd::Inspect));
    ASSERT_TRUE(Checked(ChartBaseCmd::Replay));
    SwitchOn(c.button);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Checked(c.button)) << "armed";
    EXPECT_EQ(chart->cursor().shape(), Qt::CrossCursor) << "the placing cursor";
    QTest::keyClick(chart, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(Checked(c.button)) << "Escape dropped the armed tool";
    EXPECT_NE(chart->cursor().shape(), Qt::CrossCursor) << "Escape dropped the armed tool";
    EXPECT_TRUE(Checked(ChartBaseCmd::Inspect)) << "Escape switched Inspect off";
    EXPECT_TRUE(Checked(ChartBaseCmd::Replay)) << "Escape switched Replay off";
    EXPECT_NE(chart->GetInspectSink(), 0u) << "the chart left Inspect";
    EXPECT_NE(chart->GetReplaySink(), 0u) << "the chart left Replay";

    // Replay off again; the chart as it shows with Inspect on and the pointer away.
    if (Checked(ChartBaseCmd::Replay))
        SwitchOn(ChartBaseCmd::Replay);
    if (!Checked(ChartBaseCmd::Inspect))
        SwitchOn(ChartBaseCmd::Inspect);
    if (HasFatalFailure())
        return;
    view->repaint();
    Settle();
    const QImage before = Shown(chart);
    const QRect plot = chart->GetGraphForm()->GetClientRectGraph().ToQRect();

    // Armed again, the pointer over the plot shows the read-out, and a drag places it
    // (a curve: a press, a short move and the release, as its right limit).
    SwitchOn(c.button);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Checked(c.button)) << "armed";
    const QPoint a(plot.left() + plot.width() / 4, plot.top() + plot.height() * 2 / 3);
    const QPoint b = c.curve ? a + QPoint(5, 0) : QPoint(plot.left() + plot.width() * 3 / 5, plot.top() + plot.height() / 3);
    QTest::mouseMove(chart, a);
    Settle();
    EXPECT_FALSE(chart->GetInspectReadout().box.isEmpty()) << "no read-out while armed";
    DragIn(chart, a, b);
    Settle();
    EXPECT_EQ(Placed(chart, c.curve), 1) << "the click placed nothing";
    EXPECT_FALSE(Checked(c.button)) << "still armed after the placement";

    // The pointer jumps out: cursor and box go, the placed object stays painted.
    PointerOut();
    EXPECT_EQ(chart->GetInspectPosition(), QPoint(-1, -1)) << "the cursor stayed";
    EXPECT_TRUE(chart->GetInspectReadout().box.isEmpty()) << "the box stayed";
    chart->InvalidateChart();
    Settle();
    const QImage after = Shown(chart);
    int changed = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x)
            changed += after.pixel(x, y) != before.pixel(x, y);
    EXPECT_GT(changed, 20) << "the placed object is not painted";
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    QCursor::setPos(-1000, -1000);
}

INSTANTIATE_TEST_SUITE_P(RibbonTools, InspectArmed, ::testing::ValuesIn(RibbonTools()),
                         [](const ::testing::TestParamInfo<ArmedCase>& info) { return info.param.name; });

} // namespace
