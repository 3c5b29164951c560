// Market replay in the running program shows nothing the replay cursor hides: with
// Replay chosen on the ribbon, what a fitted curve or an overlay paints right of the
// cursor is only what its bars up to the cursor tell (the Ichimoku cloud reaches its
// 26 periods further), and a chart script run from the Python Experts pane steps over
// the bars up to the cursor and no further, and the zig-zag and Chikou it reads are
// those of the bars it met; the heading tells the last bar shown. Kinds added while
// replay is on hide the same from the start, the price histograms bin only the bars up
// to the cursor, and a span or shade band running past the cursor ends there.
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"
#include "CMainFrame.h"
#include "CWSExplorerView.h"
#include "StoredBar.h"
#include "StoredBarTree.h"
#include "ZQStoreView.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSAdvisorSample.h"
#include "WSWorkspace.h"

#include "Annotations/Markups/GraphMarkupSpans.h"
#include "Controls/ChartCtrl.h"
#include "Controls/ChartPFigureCtrl.h"
#include "Controls/ChartReplay.h"
#include "DSeries/GraphDSeriesPFigure.h"
#include "DSeries/GraphDSeriesPriceProfile.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormShades.h"
#include "ObjectModel/GraphFormDCurves.h"
#include "ObjectModel/GraphLegend.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSet>
#include <QToolButton>
#include <QtTest/QTest>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <QScrollBar>
#include <climits>
#include <map>

using namespace CommandWalkTest;
using namespace ShellTest;

namespace {

class ReplayHidesBase : public CommandWalk
{
public:
    // An overlay switched on from the popup of the plot's empty top-right corner.
    template <unsigned Id>
    void AddOverlay()
    {
        QMenu* menu = RightClick(chart, QPoint(plot.right() - 15, plot.top() + 15));
        ASSERT_NE(menu, nullptr);
        ChooseEntry(menu, Id);
        menu->hide();
    }
    // A linear curve placed with its ribbon button and the mouse: its right limit a tenth
    // of the plot right of the middle, its extension beyond.
    void AddCurve()
    {
        ASSERT_TRUE(ClickRibbon(ChartCmd::CurveLinear));
        QCoreApplication::processEvents();
        const QPoint at(plot.left() + plot.width() * 6 / 10, plot.center().y());
        QTest::mouseMove(chart, at);
        QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseMove(chart, at + QPoint(5, 0));
        QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, at + QPoint(5, 0));
    }
    // A volume window added from the ribbon's "Add 2 Stack" menu: the window checked.
    void AddVolumeWindow()
    {
        checked = AddedIndicator(price, "Volume");
        ASSERT_NE(checked, nullptr);
    }

protected:
    // The sample's first price chart, active, six months in view; `prepare` as OpenSample's.
    void Open(const std::function<void(const QString&)>& prepare = {})
    {
        price = OpenSample(prepare);
        ASSERT_NE(price, nullptr);
        app->MainFrame()->resize(1800, 1300);
        price->resize(1000, 700);
        Activate(price);
        ASSERT_TRUE(ClickRibbon(ChartCmd::ID_ZOOM_6MONTHS));
        Settle();
        chart = price->PriceChart();
        ASSERT_NE(chart, nullptr);
        form = chart->GetGraphForm();
        plot = form->GetClientRectGraph().ToQRect();
        checked = chart;
    }
    // Replay chosen on the ribbon (on or off again).
    void ToggleReplay()
    {
        ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
        Settle();
    }
    // The replay cursor moved to `date` with "Market Replay > Move" of the price chart's
    // popup; the move reaches `window` through the view's posted messages, past `after`.
    void MoveReplayCursor(double date, ChartCtrl* window, double after)
    {
        QMenu* menu = RightClick(chart, QPoint(XOf(date), plot.center().y()));
        ASSERT_NE(menu, nullptr);
        ChooseEntry(menu, ID_ReplayMove);
        menu->hide();
        VantroTest::PumpUntil([&] { return window->GetReplayCursor() > after; }, 10000);
        Settle();
    }
    QImage Picture() { return chart->grab().toImage(); }
    // The client x of a date on the time axis.
    int XOf(double date) const { return form->SelectAxis(QStringLiteral("Period"))->Axis2devX(date, 0); }
    // The bars of a day's unit dated up to `date`.
    std::vector<GraphDSet*> DaysUpTo(double date) const
    {
        std::vector<GraphDSet*> days;
        for (GraphDSet* item : chart->GetMainSeries()->UnitItems(5))
            if (item->date <= date)
                days.push_back(item);
        return days;
    }

    CVantroOHLCvView* price = nullptr;
    ChartCtrl* chart = nullptr;
    // The window a case checks: the price chart, or the window it added.
    ChartCtrl* checked = nullptr;
    GraphForm* form = nullptr;
    QRect plot;
};

// One drawn kind: how the user adds it, and how far past the replay cursor its bars up
// to the cursor may reach (days).
struct DrawnKind
{
    const char* name;
    void (ReplayHidesBase::*add)();
    double reach;
};

// A kind, and whether it is added while replay is off (then replay switched on) or
// while replay is on.
struct DrawnCase
{
    DrawnKind kind;
    bool duringReplay;
};

void PrintTo(const DrawnCase& c, std::ostream* os)
{
    *os << c.kind.name << (c.duringReplay ? " added during replay" : " added before replay");
}

// Ichimoku: a bar's cloud stands 26 of its units on, a day's 5 weeks and 1 day.
const DrawnKind kDrawn[] = {
    {.name = "fitted_curve", .add = &ReplayHidesBase::AddCurve, .reach = 0.0},
    {.name = "bollinger_bands", .add = &ReplayHidesBase::AddOverlay<ID_BollingerBands>, .reach = 0.0},
    {.name = "ichimoku_cloud", .add = &ReplayHidesBase::AddOverlay<ID_IchimokuCloud>, .reach = 5 * 7 + 1},
    {.name = "volume_window", .add = &ReplayHidesBase::AddVolumeWindow, .reach = 0.0},
};

class ReplayHides : public ReplayHidesBase, public ::testing::WithParamInterface<DrawnCase>
{
};

TEST_P(ReplayHides, NothingIsPaintedPastWhatTheBarsUpToTheCursorTell)
{
    const DrawnKind& c = GetParam().kind;
    Open();
    if (HasFatalFailure())
        return;
    // Replay on: the price bars end at the cursor; what lies right of it is the bare plot.
    ToggleReplay();
    const double cursor = chart->GetReplayCursor();
    ASSERT_GT(cursor, 0.01);
    const QImage bare = Picture();
    QSet<QRgb> ground;
    const int bareFrom = XOf(cursor) + chart->GetMainSeries()->BarCenterOS() + 12;
    for (int y = plot.top() + 1; y < plot.bottom(); ++y)
        for (int x = bareFrom; x < plot.right(); ++x)
            ground.insert(bare.pixel(x, y));

    if (GetParam().duringReplay) {
        // Added while replay is on: it hides what the cursor hides from the start.
        (this->*c.add)();
        if (HasFatalFailure())
            return;
        Settle();
    } else {
        // Off, the kind added, on again: the same cursor.
        ToggleReplay();
        (this->*c.add)();
        if (HasFatalFailure())
            return;
        Settle();
        ToggleReplay();
    }
    ASSERT_EQ(checked->GetReplayCursor(), cursor);
    const QImage picture = checked->grab().toImage();
    GraphForm* pane = checked->GetGraphForm();
    const QRect area = pane->GetClientRectGraph().ToQRect();
    const auto xOf = [pane](double date) { return pane->SelectAxis(QStringLiteral("Period"))->Axis2devX(date, 0); };
    const int from = xOf(cursor + c.reach) + checked->GetMainSeries()->BarCenterOS() + 12;
    ASSERT_LT(from + 40, area.right()) << "the view shows too little after the cursor";
    // Left of the cursor the kind is there (it changed the price chart's picture, or
    // the window it added shows more than a bare plot) ...
    int drawnLeft = 0;
    const int cursorX = xOf(cursor);
    for (int y = area.top() + 1; y < area.bottom(); ++y)
        for (int x = area.left() + 1; x < cursorX - 6; ++x)
            drawnLeft += checked == chart ? picture.pixel(x, y) != bare.pixel(x, y) : !ground.contains(picture.pixel(x, y));
    EXPECT_GT(drawnLeft, 50) << "the kind drew nothing at all";
    // ... right of it only colours the bare plot has there (its ground and grid, which
    // a rescaled value axis may move): no pen or fill of the kind.
    int foreign = 0;
    QPoint first(-1, -1);
    for (int y = area.top() + 1; y < area.bottom(); ++y)
        for (int x = from; x < area.right(); ++x)
            if (!ground.contains(picture.pixel(x, y)) && ++foreign == 1)
                first = QPoint(x, y);
    EXPECT_EQ(foreign, 0) << "painted after the cursor, first at " << first.x() << "," << first.y()
                          << " (cursor at x " << cursorX << ", checked from x " << from << ")";
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

std::vector<DrawnCase> DrawnCases()
{
    std::vector<DrawnCase> cases;
    for (bool during : {false, true})
        for (const DrawnKind& kind : kDrawn)
            cases.push_back({kind, during});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReplayHides, ::testing::ValuesIn(DrawnCases()), [](const ::testing::TestParamInfo<DrawnCase>& info) {
    return std::string(info.param.kind.name) + (info.param.duringReplay ? "_added_during_replay" : "");
});

// The bars of the scale tests: the 130 weekdays from Monday 7 September 2026. Up to bar
// 79 a bar closes at 100 + i % 7 and trades 1000 + 10 i; from bar 80 on it closes at
// 400 + i and trades 90000, far above everything before. A bar opens 0.25 below its
// close, its high lies 0.5 above the close and its low 0.5 below.
constexpr int kScaleBars = 130;
constexpr int kJump = 80;

QDate ScaleDayOf(int i)
{
    return WeekdayFrom(QDate(2026, 9, 7), i);
}
double ScaleDateOf(int i)
{
    return DayNumberOf(ScaleDayOf(i));
}
double ScaleCloseOf(int i)
{
    return i < kJump ? 100.0 + i % 7 : 400.0 + i;
}
double ScaleHighOf(int i)
{
    return ScaleCloseOf(i) + 0.5;
}
double ScaleVolumeOf(int i)
{
    return i < kJump ? 1000.0 + 10.0 * i : 90000.0;
}
StoredBar ScaleBarOf(int i)
{
    StoredBar bar;
    bar.nDate = BarPeriodStart(ScaleDayOf(i), BarPeriod::Daily);
    bar.dClose = ScaleCloseOf(i);
    bar.dOpen = bar.dClose - 0.25;
    bar.dHigh = ScaleHighOf(i);
    bar.dLow = bar.dClose - 0.5;
    bar.dVolume = ScaleVolumeOf(i);
    return bar;
}

// One value axis: the window it belongs to (an indicator keyword chosen in "Add 2
// Stack"; null: the price chart) and the value of a bar it is fitted to (its top).
struct ScaleCase
{
    const char* name;
    const char* added;
    double (*top)(int);
};

void PrintTo(const ScaleCase& c, std::ostream* os)
{
    *os << c.name;
}

const ScaleCase kScales[] = {
    {.name = "price_chart", .added = nullptr, .top = ScaleHighOf},
    {.name = "volume_window", .added = "Volume", .top = ScaleVolumeOf},
};

class ReplayScale : public ReplayHidesBase, public ::testing::WithParamInterface<ScaleCase>
{
};

// With Replay on, a value axis is fitted to the bars in view up to the cursor, as if
// the data ended there: the later bars, far higher, move its top by nothing. Replay off
// again, they count again.
TEST_P(ReplayScale, TheValueAxisIsFittedToTheBarsUpToTheCursorOnly)
{
    const ScaleCase& c = GetParam();
    Open([](const QString& workspace) { PutSampleBars(workspace, kScaleBars, ScaleBarOf, ScaleDayOf); });
    if (HasFatalFailure())
        return;
    ChartCtrl* shown = c.added ? AddedIndicator(price, c.added) : chart;
    ASSERT_NE(shown, nullptr);
    GraphAxis* axis = shown->GetMainSeries()->GetMapAxisY();
    ASSERT_NE(axis, nullptr);
    // The largest value of the bars in view dated up to `until`.
    const auto topInView = [&](double until) {
        double top = -DBL_MAX;
        for (int i = 0; i < kScaleBars; ++i)
            if (ScaleDateOf(i) >= shown->GetZoomLower() && ScaleDateOf(i) <= std::min(until, shown->GetZoomUpper()))
                top = std::max(top, c.top(i));
        return top;
    };
    const auto axisTop = [&] {
        shown->repaint();
        Settle();
        return axis->GetViewLimitMax();
    };

    ToggleReplay();
    const double cursor = chart->GetReplayCursor();
    ASSERT_GE(cursor, std::max(ScaleDateOf(0), shown->GetZoomLower())) << "the replay shows bars in view";
    ASSERT_LT(cursor, ScaleDateOf(kJump)) << "the replay hides the high bars";
    ASSERT_GE(shown->GetZoomUpper(), ScaleDateOf(kJump + 5)) << "the high bars are in view";
    EXPECT_DOUBLE_EQ(axisTop(), topInView(cursor));
    EXPECT_LT(axisTop(), c.top(kJump));

    ToggleReplay();
    EXPECT_DOUBLE_EQ(axisTop(), topInView(DBL_MAX));
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

INSTANTIATE_TEST_SUITE_P(Axes, ReplayScale, ::testing::ValuesIn(kScales),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

// The bars of the coarse-unit tests: the 260 weekdays from Monday 5 January 2026, each
// a price made by one of the shapes below; a bar opens 0.25 below its close, its high
// lies 0.5 to 1.25 above it and its low 0.5 to 1 below, by the bar's number.
struct DayPrice
{
    double open, high, low, close, volume;
};

constexpr int kCoarseBars = 260;

QDate CoarseDayOf(int i)
{
    return WeekdayFrom(QDate(2026, 1, 5), i);
}
double CoarseDateOf(int i)
{
    return double(QDate(1899, 12, 30).daysTo(CoarseDayOf(i)));
}
DayPrice AroundClose(double close, int i)
{
    return {close - 0.25, close + 0.5 + 0.25 * (i % 4), close - 0.5 - 0.25 * (i % 3), close, 1000.0 + 10.0 * i};
}
// Every day above the one before: a later day of a period holds its high.
DayPrice Rising(int i)
{
    return AroundClose(100.0 + i, i);
}
// Every day below the one before: a later day of a period holds its low.
DayPrice Falling(int i)
{
    return AroundClose(400.0 - i, i);
}
// Up and down in a seven-day round across the five-day weeks.
DayPrice Zigzag(int i)
{
    return AroundClose(150.0 + 4.0 * ((i * 3) % 7) - 0.5 * (i % 2), i);
}
template <DayPrice (*Price)(int)>
StoredBar CoarseBarOf(int i)
{
    const DayPrice p = Price(i);
    return StoredBar_Make(BarPeriodStart(CoarseDayOf(i), BarPeriod::Daily), p.open, p.high, p.low, p.close, p.volume);
}

// One coarse unit: its ribbon button, the first day of the period a day lies in, and
// the days of a period on which the cursor is placed (later days of the period follow
// it, also after one more step).
struct CoarseUnit
{
    const char* name;
    int button;
    QDate (*periodStart)(const QDate&);
    bool (*midPeriod)(const QDate&);
};

const CoarseUnit kWeekly{
    .name = "weekly",
    .button = ChartCmd::PeriodWeekly,
    .periodStart = [](const QDate& d) { return d.addDays(-(d.dayOfWeek() % 7)); },   // back to Sunday
    .midPeriod = [](const QDate& d) { return d.dayOfWeek() >= Qt::Tuesday && d.dayOfWeek() <= Qt::Wednesday; },
};
const CoarseUnit kMonthly{
    .name = "monthly",
    .button = ChartCmd::PeriodMonthly,
    .periodStart = [](const QDate& d) { return QDate(d.year(), d.month(), 1); },
    .midPeriod = [](const QDate& d) { return d.day() >= 8 && d.day() <= 15; },
};

struct CoarseCase
{
    const char* name;
    const CoarseUnit* unit;
    DayPrice (*price)(int);
    StoredBar (*bar)(int);
    bool pfigure = false;   // the point-and-figure chart (boxes of 0.5) in place of the price chart
};

void PrintTo(const CoarseCase& c, std::ostream* os)
{
    *os << c.name;
}

const CoarseCase kCoarse[] = {
    {.name = "weekly_later_high", .unit = &kWeekly, .price = Rising, .bar = CoarseBarOf<Rising>},
    {.name = "weekly_later_low", .unit = &kWeekly, .price = Falling, .bar = CoarseBarOf<Falling>},
    {.name = "weekly_up_and_down", .unit = &kWeekly, .price = Zigzag, .bar = CoarseBarOf<Zigzag>},
    {.name = "monthly_later_high", .unit = &kMonthly, .price = Rising, .bar = CoarseBarOf<Rising>},
    {.name = "monthly_later_low", .unit = &kMonthly, .price = Falling, .bar = CoarseBarOf<Falling>},
    {.name = "monthly_up_and_down", .unit = &kMonthly, .price = Zigzag, .bar = CoarseBarOf<Zigzag>},
    {.name = "pfigure_weekly_later_high", .unit = &kWeekly, .price = Rising, .bar = CoarseBarOf<Rising>, .pfigure = true},
    {.name = "pfigure_monthly_later_low", .unit = &kMonthly, .price = Falling, .bar = CoarseBarOf<Falling>,
     .pfigure = true},
};

// A whole number with a comma between groups of three digits.
QString WithCommas(double v)
{
    QString digits = QString::number(qint64(std::llround(v)));
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return digits;
}

class ReplayCoarseBars : public ReplayHidesBase, public ::testing::WithParamInterface<CoarseCase>
{
protected:
    // The cursor's day.
    QDate CursorDay() const
    {
        return QDate(1899, 12, 30).addDays(qint64(std::floor(chart->GetReplayCursor())));
    }
    // One replay step, chosen in the chart's "Market Replay" popup.
    void Step()
    {
        QMenu* menu = RightClick(chart, QPoint(plot.right() - 15, plot.top() + 15));
        ASSERT_NE(menu, nullptr);
        ChooseEntry(menu, ID_ReplayStep);
        menu->hide();
        Settle();
    }
    // The chart's bar unit chosen on the ribbon.
    void ShowUnit(int button)
    {
        ASSERT_TRUE(ClickRibbon(button));
        Settle();
    }
    // The values the heading shows, by their label (short or long), as drawn.
    std::map<QString, QString> Heading()
    {
        chart->repaint();
        Settle();
        legend->repaint();
        std::vector<GraphLegend::DrawnText> texts = legend->LastDrawnTexts();
        std::erase_if(texts, [](const GraphLegend::DrawnText& t) { return t.line != 1; });
        std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.box.left() < b.box.left(); });
        static const std::map<QString, QString> names = {
            {"Open", "Open"},   {"O", "Open"},  {"High", "High"}, {"H", "High"},    {"Low", "Low"},
            {"L", "Low"},       {"Close", "Close"}, {"C", "Close"}, {"Volume", "Volume"}, {"Vol", "Volume"}};
        std::map<QString, QString> shown;
        if (!texts.empty())
            shown["Date"] = texts.front().text;
        for (size_t k = 0; k + 1 < texts.size(); ++k)
            if (const auto it = names.find(texts[k].text); it != names.end())
                shown[it->second] = texts[k + 1].text;
        return shown;
    }
    // The period's bar as the days of the period up to `until` make it (first open,
    // highest high, lowest low, last close, sum of volumes), as the heading writes it.
    std::map<QString, QString> PeriodUpTo(const QDate& until) const
    {
        const CoarseCase& c = GetParam();
        const QDate start = c.unit->periodStart(until);
        DayPrice bar{0.0, -DBL_MAX, DBL_MAX, 0.0, 0.0};
        int days = 0;
        for (int i = 0; i < kCoarseBars; ++i) {
            if (CoarseDayOf(i) < start || CoarseDayOf(i) > until)
                continue;
            const DayPrice p = c.price(i);
            if (days++ == 0)
                bar.open = p.open;
            bar.high = std::max(bar.high, p.high);
            bar.low = std::min(bar.low, p.low);
            bar.close = p.close;
            bar.volume += p.volume;
        }
        EXPECT_GT(days, 0);
        return {{"Date", QLocale::c().toString(start, QStringLiteral("dd-MMM-yyyy"))},
                {"Open", QString::number(bar.open, 'f', 2)},
                {"High", QString::number(bar.high, 'f', 2)},
                {"Low", QString::number(bar.low, 'f', 2)},
                {"Close", QString::number(bar.close, 'f', 2)},
                {"Volume", WithCommas(bar.volume)}};
    }
    // The point-and-figure chart shown in place of the price chart, with manual boxes of
    // `boxSize` typed into the ribbon.
    void ShowPFigure(const char* boxSize)
    {
        CVantroPFigureView* view = OpenPFigure();
        ASSERT_NE(view, nullptr);
        Activate(view);
        ASSERT_TRUE(ClickRibbon(PFigureCmd::Manual));
        Settle();
        TypeInRibbon(PFigureCmd::BoxSize, QString::fromLatin1(boxSize));
        Settle();
        ASSERT_FALSE(view->Charts().empty());
        chart = view->Charts().front();
        legend = view->Legend();
        form = chart->GetGraphForm();
        plot = form->GetClientRectGraph().ToQRect();
    }
    // The last day of the period that holds `day`.
    QDate PeriodEnd(const QDate& day) const
    {
        QDate last = day;
        for (int i = 0; i < kCoarseBars; ++i)
            if (GetParam().unit->periodStart(CoarseDayOf(i)) == GetParam().unit->periodStart(day))
                last = std::max(last, CoarseDayOf(i));
        return last;
    }

    GraphLegend* legend = nullptr;
};

// With Replay on, the weekly or monthly bar that holds the replay cursor is the bar its
// days up to the cursor make: the heading tells its open, high, low, close and volume,
// none of a later day of the period; a step of one day grows it by that day. So in the
// point-and-figure chart, where each bar moves the column by boxes.
TEST_P(ReplayCoarseBars, TheBarHoldingTheCursorIsMadeOfItsDaysUpToTheCursor)
{
    const CoarseCase& c = GetParam();
    Open([&c](const QString& workspace) { PutSampleBars(workspace, kCoarseBars, c.bar, CoarseDayOf); });
    if (HasFatalFailure())
        return;
    legend = price->Legend();
    if (c.pfigure)
        ShowPFigure("0.5");
    if (HasFatalFailure())
        return;
    ShowUnit(ChartCmd::PeriodDaily);
    ToggleReplay();
    ASSERT_GT(chart->GetReplayCursor(), CoarseDateOf(0));
    // Day steps until the cursor lies amid a period, with later days of it to come.
    for (int steps = 0; !c.unit->midPeriod(CursorDay()) && steps < 31; ++steps)
        Step();
    ASSERT_TRUE(c.unit->midPeriod(CursorDay())) << CursorDay().toString(Qt::ISODate).toStdString();
    ASSERT_LT(CursorDay(), CoarseDayOf(kCoarseBars - 30)) << "the data go on after the cursor";

    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step == 0 ? "cursor placed" : "one day on");
        if (step == 1) {
            ShowUnit(ChartCmd::PeriodDaily);
            Step();
            ShowUnit(c.unit->button);
        } else {
            ShowUnit(c.unit->button);
        }
        const QDate cursor = CursorDay();
        const std::map<QString, QString> want = PeriodUpTo(cursor);
        // The whole period tells another close: the bar shown must not be that one.
        ASSERT_NE(PeriodUpTo(PeriodEnd(cursor)).at("Close"), want.at("Close"));
        const std::map<QString, QString> shown = Heading();
        for (const auto& [label, text] : want)
            EXPECT_EQ(shown.count(label) ? shown.at(label).toStdString() : std::string("(none)"), text.toStdString())
                << label.toStdString() << " with the cursor on " << cursor.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

INSTANTIATE_TEST_SUITE_P(Units, ReplayCoarseBars, ::testing::ValuesIn(kCoarse),
                         [](const ::testing::TestParamInfo<CoarseCase>& info) { return std::string(info.param.name); });

class ReplayHistogram : public ReplayHidesBase
{
};

// With Replay on, the price-by-volume histogram switched on from the plot's popup bins
// only the bars up to the cursor: each band's buy and sell lengths are those its rule
// gives over those bars (a bar counts when an earlier bar exists, into band
// floor((close - low) / height + 0.01), as a buy when it closed at or above the bar
// before, the largest band total drawn at the default 40 % of the dates in view). The
// later bars, far above and trading far more, neither fill a band nor shrink the others.
TEST_F(ReplayHistogram, PriceByVolumeBinsTheBarsUpToTheCursorOnly)
{
    Open([](const QString& workspace) { PutSampleBars(workspace, kScaleBars, ScaleBarOf, ScaleDayOf); });
    if (HasFatalFailure())
        return;
    ToggleReplay();
    const double cursor = chart->GetReplayCursor();
    ASSERT_LT(cursor, ScaleDateOf(kJump)) << "the replay hides the high bars";
    ASSERT_GE(chart->GetZoomUpper(), ScaleDateOf(kJump + 5)) << "the high bars are in view";
    AddOverlay<ID_PricebyVolume>();
    if (HasFatalFailure())
        return;
    Settle();
    chart->repaint();
    Settle();
    GraphDSeriesPriceProfile* pbv = nullptr;
    for (int pos = form->EnumDSeries(); pos && !pbv;)
        pbv = dynamic_cast<GraphDSeriesPriceProfile*>(form->GetNextDSeries(pos));
    ASSERT_NE(pbv, nullptr);
    const std::vector<SCalcPriceBin>& bands = pbv->Bands(5);
    ASSERT_EQ(bands.size(), 20u) << "the default band count";
    const double x0 = pbv->GetMapAxisX()->ScaledLimitMin(), x1 = pbv->GetMapAxisX()->ScaledLimitMax();
    const double low = bands.front().low, height = (bands.back().high - low) / 20.0;
    std::vector<double> up(20, 0.0), down(20, 0.0);
    double most = 0.0;
    for (int i = 1; i < kScaleBars && ScaleDateOf(i) <= cursor; ++i) {
        if (ScaleDateOf(i) < x0 || ScaleDateOf(i) > x1)
            continue;
        const int k = int(std::floor((ScaleCloseOf(i) - low) / height + 0.01));
        ASSERT_TRUE(k >= 0 && k < 20) << "bar " << i << " lies within the bands";
        (ScaleCloseOf(i) >= ScaleCloseOf(i - 1) ? up : down)[size_t(k)] += ScaleVolumeOf(i);
        most = std::max(most, up[size_t(k)] + down[size_t(k)]);
    }
    ASSERT_GT(most, 0.0);
    const double unit = 0.40 * (x1 - x0) / most;
    for (size_t k = 0; k < 20; ++k) {
        EXPECT_NEAR(bands[k].up, up[k] * unit, 1e-6 * (x1 - x0)) << "buy length of band " << k;
        EXPECT_NEAR(bands[k].down, down[k] * unit, 1e-6 * (x1 - x0)) << "sell length of band " << k;
    }
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

// With Replay on in the point-and-figure chart, its price-by-volume histogram (switched
// on from the plot's popup) counts only the bars up to the cursor: each box row's buy
// and sell lengths are those its rule gives over those bars (a bar counts when an
// earlier bar exists and its column is in view, into the row of its box, as a buy when
// it closed at or above the bar before; the largest row total drawn at the default 40 %
// of the columns in view).
TEST_F(ReplayHistogram, PointAndFigureHistogramCountsTheBarsUpToTheCursorOnly)
{
    Open([](const QString& workspace) { PutSampleBars(workspace, kScaleBars, ScaleBarOf, ScaleDayOf); });
    if (HasFatalFailure())
        return;
    CVantroPFigureView* pf = OpenPFigure();
    ASSERT_NE(pf, nullptr);
    Activate(pf);
    ChartCtrl* pfChart = pf->Chart();
    ASSERT_NE(pfChart, nullptr);
    ToggleReplay();
    const double cursor = pfChart->GetReplayCursor();
    ASSERT_GT(cursor, ScaleDateOf(10));
    ASSERT_LT(cursor, ScaleDateOf(kScaleBars - 10)) << "the replay hides some bars";
    GraphForm* pane = pfChart->GetGraphForm();
    const QRect area = pane->GetClientRectGraph().ToQRect();
    QMenu* menu = RightClick(pfChart, QPoint(area.right() - 15, area.top() + 15));
    ASSERT_NE(menu, nullptr);
    ChooseEntry(menu, ID_PFigurePricebyVolume);
    menu->hide();
    Settle();
    pfChart->repaint();
    Settle();
    auto* series = dynamic_cast<GraphDSeriesPFigure*>(pfChart->GetMainSeries());
    ASSERT_NE(series, nullptr);
    const std::vector<PFigurePBVItem>& rows = series->PBVItems();
    ASSERT_FALSE(rows.empty()) << "the histogram was drawn";
    GraphAxis* columns = pane->SelectAxis(QStringLiteral("PFigure"));
    ASSERT_NE(columns, nullptr);
    const double x0 = columns->GetViewLimitMin(), x1 = columns->GetViewLimitMax();
    // The columns and boxes the chart placed its bars in; the bars' closes, volumes and
    // dates are those of the fixture.
    const auto items = series->UnitItems<PFigureItem>(5);
    ASSERT_EQ(items.size(), size_t(kScaleBars));
    std::vector<double> up(rows.size(), 0.0), down(rows.size(), 0.0);
    double most = 0.0;
    for (int i = 1; i < kScaleBars && ScaleDateOf(i) <= cursor; ++i) {
        if (items[size_t(i)]->column > x1)
            break;
        if (items[size_t(i)]->column < x0)
            continue;
        const size_t k = size_t(std::trunc(items[size_t(i)]->box));
        ASSERT_LT(k, rows.size());
        (ScaleCloseOf(i) >= ScaleCloseOf(i - 1) ? up : down)[k] += ScaleVolumeOf(i);
        most = std::max(most, up[k] + down[k]);
    }
    ASSERT_GT(most, 0.0);
    const double unit = 0.40 * (x1 - x0) / most;
    for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_NEAR(rows[k].upLength, up[k] * unit, 1e-9 * (x1 - x0)) << "buy length of row " << k;
        EXPECT_NEAR(rows[k].downLength, down[k] * unit, 1e-9 * (x1 - x0)) << "sell length of row " << k;
    }
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

class ReplayBands : public ReplayHidesBase
{
};

// A shade band running past the replay cursor ends there: the sample's shade set loaded
// into a shades window with its "Load...", Replay switched on, and the cursor moved into
// the band with "Market Replay > Move" of the price chart's popup. Left of the cursor the
// band's fill is painted; right of it, where it is painted with replay off, it is not.
TEST_F(ReplayBands, AShadeBandEndsAtTheReplayCursor)
{
    Open();
    if (HasFatalFailure())
        return;
    ChartCtrl* shades = AddedIndicator(price, "Shades");
    ASSERT_NE(shades, nullptr);
    ZQStoreView* pane = ProductStorePane();
    ASSERT_NE(pane, nullptr);
    DovraField set;
    for (VantroRecurs r(pane->GetVantroMgr()->GetRoot()); !r.IsEoRecurs() && !set; ++r) {
        if (r.r_item().r_Attr().Exists(QStringLiteral("$ShadeSet")))
            set = r.r_item();
        r.Push();
    }
    ASSERT_TRUE(set);
    GraphForm* bandPane = shades->GetGraphForm();
    const QRect area = bandPane->GetClientRectGraph().ToQRect();
    ChooseWithPicker(shades, area.center(), ID_ShadesLoad, pane->GetVantroMgr(), set);
    GraphFormShades* bands = bandPane->SelectShades(QStringLiteral("Private"));
    ASSERT_NE(bands, nullptr);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return bands->GetCount() > 0; }, 10000));
    GraphShadeItem* band = bands->GetItemAt(0);
    const double begin = band->ValueXmin(), end = band->ValueXmax();
    ASSERT_GT(XOf(end) - XOf(begin), 40) << "the band is wide enough to be cut";

    ToggleReplay();
    // The cursor moved to the band's middle.
    MoveReplayCursor((begin + end) / 2, shades, begin);
    if (HasFatalFailure())
        return;
    const double cursor = shades->GetReplayCursor();
    ASSERT_GT(cursor, begin);
    ASSERT_LT(cursor, end);
    const auto xOf = [bandPane](double date) { return bandPane->SelectAxis(QStringLiteral("Period"))->Axis2devX(date, 0); };
    const int cursorX = xOf(cursor), endX = xOf(end), beginX = xOf(begin);
    ASSERT_GT(endX - cursorX, 12);
    shades->repaint();
    Settle();
    const QImage replayed = shades->grab().toImage();
    ToggleReplay();
    shades->repaint();
    Settle();
    const QImage whole = shades->grab().toImage();
    // The band's fill: what it paints right of the cursor with replay off, counted over
    // the upper half of the plot (the band's name is written along its foot, from its
    // start on).
    const QRgb fill = whole.pixel((cursorX + endX) / 2, area.top() + area.height() / 4);
    const auto count = [&](const QImage& image, int from, int to) {
        int n = 0;
        for (int y = area.top() + 1; y < area.center().y(); ++y)
            for (int x = from; x < to; ++x)
                n += image.pixel(x, y) == fill;
        return n;
    };
    ASSERT_GT(count(whole, cursorX + 4, endX - 4), 100) << "the band's fill is painted past the cursor with replay off";
    EXPECT_GT(count(replayed, beginX + 4, cursorX - 4), 100) << "the band is painted up to the cursor";
    EXPECT_EQ(count(replayed, cursorX + 4, endX - 4), 0) << "the band is painted past the cursor (at x " << cursorX << ")";
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

// Event, announcement and time-line spans end at the replay cursor: with the cursor
// moved a quarter into the sample's time line ("Market Replay > Move" of the price
// chart's popup), its label stands over the part up to the cursor, and the later
// spans show none; so the strip along the plot's top where the labels stand holds,
// right of the cursor, only the colours the empty plot below it has there.
TEST_F(ReplayBands, SpansEndAtTheReplayCursor)
{
    Open();
    if (HasFatalFailure())
        return;
    const SSpanItem* term = nullptr;
    for (int pos = form->EnumMarkups(); pos && !term;)
        if (auto* spans = dynamic_cast<GraphMarkupSpans*>(form->GetNextMarkup(pos)))
            for (int i = 0; i < spans->Items().Count() && !term; ++i)
                if (spans->Items().At(i).x2 > spans->Items().At(i).x1 + 20)
                    term = &spans->Items().At(i);
    ASSERT_NE(term, nullptr) << "the sample's time line";
    const double begin = term->x1, end = term->x2;
    ToggleReplay();
    MoveReplayCursor(begin + (end - begin) / 4, chart, begin);
    if (HasFatalFailure())
        return;
    const double cursor = chart->GetReplayCursor();
    ASSERT_GT(cursor, begin);
    ASSERT_LT(cursor, begin + (end - begin) / 2);
    chart->repaint();
    Settle();
    const QImage replayed = Picture();
    const int from = XOf(cursor) + chart->GetMainSeries()->BarCenterOS() + 12;
    const int strip = plot.top() + plot.height() / 6;
    QSet<QRgb> ground;
    for (int y = plot.center().y(); y < plot.bottom(); ++y)
        for (int x = from; x < plot.right(); ++x)
            ground.insert(replayed.pixel(x, y));
    int foreign = 0;
    QPoint first(-1, -1);
    for (int y = plot.top() + 1; y < strip; ++y)
        for (int x = from; x < plot.right(); ++x)
            if (!ground.contains(replayed.pixel(x, y)) && ++foreign == 1)
                first = QPoint(x, y);
    EXPECT_EQ(foreign, 0) << "a span's label right of the cursor, first at " << first.x() << "," << first.y();
    // Left of the cursor the time line's label stands in the strip.
    int left = 0;
    for (int y = plot.top() + 1; y < strip; ++y)
        for (int x = XOf(begin); x < XOf(cursor); ++x)
            left += !ground.contains(replayed.pixel(x, y));
    EXPECT_GT(left, 20) << "the time line's label is shown up to the cursor";
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

// The point-and-figure bars: the scale tests' weekdays, 120 of them. Closes rise by 5
// from 100 (bars 0-9), fall by 6 (bars 10-15) and rise by 3 (bars 16-89); from bar 90 on
// a bar closes at 2000 + 10 i, far above everything before. Every close is whole.
constexpr int kBoxBars = 120;
constexpr int kBoxJump = 90;

double BoxCloseOf(int i)
{
    if (i < 10)
        return 100.0 + 5.0 * i;
    if (i < 16)
        return 145.0 - 6.0 * (i - 9);
    if (i < kBoxJump)
        return 109.0 + 3.0 * (i - 15);
    return 2000.0 + 10.0 * i;
}
StoredBar BoxBarOf(int i)
{
    StoredBar bar;
    bar.nDate = BarPeriodStart(ScaleDayOf(i), BarPeriod::Daily);
    bar.dClose = BoxCloseOf(i);
    bar.dOpen = bar.dClose - 0.25;
    bar.dHigh = bar.dClose + 0.5;
    bar.dLow = bar.dClose - 0.5;
    bar.dVolume = 1000.0;
    return bar;
}

// A bar that draws a point-and-figure box: its box and column.
struct BoxedBar
{
    int bar;
    int box;
    int column;
};

// The boxes by the rule, worked out here: manual boxes of 1 (a whole close is its own
// box), three boxes against a column to turn it. The first column rises and starts once
// a close lies three boxes above box 0; a bar moving fewer boxes against its column, or
// none, draws nothing.
std::vector<BoxedBar> ManualBoxedBars()
{
    std::vector<BoxedBar> boxed;
    int last = 0, direction = 0, column = 0;
    for (int i = 0; i < kBoxBars; ++i) {
        const int box = int(std::floor(BoxCloseOf(i) + 0.01));
        if (box == last)
            continue;
        const int to = box > last ? 1 : -1;
        if (to != direction) {
            if (std::abs(box - last) < 3)
                continue;
            ++column;
        }
        direction = to;
        last = box;
        boxed.push_back({i, box, column});
    }
    return boxed;
}

class ReplayPFigure : public CommandWalk
{
};

// With Replay on, the point-and-figure chart's box axis ends at the highest box of the
// bars up to the cursor (or one row above it): the later bars, whose boxes lie far
// higher, widen it by nothing, and its scroll bar reaches no higher than the highest
// box shown. A step of the cursor moves the top with the boxes it brings in or takes
// away; Replay off, the whole range is back.
TEST_F(ReplayPFigure, TheBoxWindowEndsAtTheBoxesUpToTheCursor)
{
    ASSERT_NE(OpenSample([](const QString& ws) { PutSampleBars(ws, kBoxBars, BoxBarOf, ScaleDayOf); }), nullptr);
    CVantroPFigureView* pf = OpenPFigure();
    ASSERT_NE(pf, nullptr);
    Activate(pf);
    ASSERT_TRUE(ClickRibbon(PFigureCmd::PeriodDaily));
    ASSERT_TRUE(ClickRibbon(PFigureCmd::Manual));
    Settle();
    ChartPFigureCtrl* chart = pf->Chart();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(pf->Series()->GetManualSize(), 1.0) << "boxes of 1";
    GraphForm* form = chart->GetGraphForm();
    GraphAxis* boxAxis = form->SelectAxis(QStringLiteral("Price"));
    GraphAxis* columnAxis = form->SelectAxis(QStringLiteral("PFigure"));
    ASSERT_NE(boxAxis, nullptr);
    ASSERT_NE(columnAxis, nullptr);

    const std::vector<BoxedBar> boxed = ManualBoxedBars();
    ASSERT_EQ(boxed.back().column, 3);
    // The lowest and highest box drawn by the bars dated up to `until`.
    const auto boxRange = [&](double until) {
        std::pair<int, int> range{INT_MAX, INT_MIN};
        for (const BoxedBar& b : boxed)
            if (ScaleDateOf(b.bar) <= until)
                range = {std::min(range.first, b.box), std::max(range.second, b.box)};
        return range;
    };
    const auto highest = [&](double until) { return boxRange(until).second; };
    const auto shownBars = [&](double until) {
        int n = 0;
        while (n < kBoxBars && ScaleDateOf(n) <= until)
            ++n;
        return n;
    };
    // The window as painted now: its rows run from the axis' lower to its upper limit.
    const auto painted = [&] {
        pf->repaint();
        Settle();
        return std::pair{boxAxis->GetViewLimitMin(), boxAxis->GetViewLimitMax()};
    };
    const auto cursor = [&] { return chart->Replay().GetReplayCursor(); };
    const auto replay = [&] {
        ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
        Settle();
    };
    const auto chooseReplayEntry = [&](UINT id) {
        const QRect plot = form->GetClientRectGraph().ToQRect();
        QMenu* menu = RightClick(chart, plot.center());
        ASSERT_NE(menu, nullptr);
        ChooseEntry(menu, id);
        menu->hide();
        Settle();
    };
    // The vertical scroll bar taken to its far end (End on it), towards the higher boxes.
    const auto scrollToTop = [&] {
        QTest::keyClick(pf->verticalScrollBar(), Qt::Key_End);
        Settle();
    };

    // Replay off: the latest columns, every column in view, the highest box of all
    // below the top row.
    const auto [low0, top0] = painted();
    EXPECT_LE(columnAxis->GetViewLimitMin(), 1.0);
    EXPECT_GE(columnAxis->GetViewLimitMax(), 3.0);
    // The top row holds the highest box of those shown, or lies one row above it where the
    // view's window of whole boxes places the rows: never higher.
    const auto endsAt = [&](double top, double until) {
        return top == highest(until) || top == highest(until) + 1.0;
    };
    EXPECT_PRED2(endsAt, top0, DBL_MAX);
    const double rows = top0 - low0;

    replay();
    const double c1 = cursor();
    ASSERT_GE(shownBars(c1), 30) << "the replay shows bars";
    ASSERT_LT(shownBars(c1), kBoxJump - 2) << "the replay hides the high bars and more";
    ASSERT_GT(highest(c1) - boxRange(c1).first + 1, rows) << "the boxes shown fill more than the window";
    {
        SCOPED_TRACE("replay on");
        const auto [low, top] = painted();
        EXPECT_PRED2(endsAt, top, c1) << "highest box up to the cursor " << highest(c1);
        EXPECT_GE(low, boxRange(c1).first - 1.0);
        // The boxes up to the cursor are drawn: the plot shows the rising columns' colour.
        const QImage image = chart->grab().toImage();
        const QRect plot = form->GetClientRectGraph().ToQRect().intersected(image.rect());
        int ink = 0;
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            for (int x = plot.left(); x <= plot.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                ink += qGreen(p) > 180 && qRed(p) < 80 && qBlue(p) < 80;
            }
        EXPECT_GT(ink, 20) << "no box drawn";
    }

    chooseReplayEntry(ID_ReplayStep);
    const double c2 = cursor();
    ASSERT_EQ(shownBars(c2), shownBars(c1) + 1);
    ASSERT_GT(highest(c2), highest(c1)) << "the step brings in a higher box";
    EXPECT_PRED2(endsAt, painted().second, c2) << "after a step";

    chooseReplayEntry(ID_ReplayRewind);
    const double c3 = cursor();
    ASSERT_LT(shownBars(c3), shownBars(c1));
    EXPECT_PRED2(endsAt, painted().second, c3) << "rewound";

    replay();
    EXPECT_PRED2(endsAt, painted().second, DBL_MAX) << "replay off";

    replay();
    ASSERT_EQ(cursor(), c3);
    EXPECT_PRED2(endsAt, painted().second, c3) << "replay on again";
    scrollToTop();
    EXPECT_EQ(painted().second, double(highest(c3))) << "scrolled to the top under replay";

    replay();
    scrollToTop();
    EXPECT_EQ(painted().second, double(highest(DBL_MAX))) << "scrolled to the top, replay off";
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

class ReplayedScript : public ReplayHidesBase
{
};

// The sample chart script replaced by one that steps over the day bars and notes how
// many it met, the close of the last, and where the zig-zag's and the Chikou's answers
// differ from what the closes it met tell by their rules (worked out in the script): the
// zig-zag of 7.5 % over those closes, and the Chikou of a bar the close 25 bars on, none
// where that bar was not met.
TEST_F(ReplayedScript, AChartScriptStepsOverTheBarsUpToTheCursorOnly)
{
    const QString seen = Path(QStringLiteral("seen.txt"));
    Open([&seen](const QString& workspace) {
        const QString script = QFileInfo(workspace).dir().filePath(WSAdvisorSample::Folder + u'/'
                                                                    + WSAdvisorSample::ChartScript);
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << script.toStdString();
        f.write("import QzRoot, QzStack, QzChart, QzSeries\n"
                "h = QzRoot.StackOpen('this')\n"
                "chart = QzStack.ChartOpen(h, 'OHLCv')\n"
                "price = QzChart.DSeriesOpen(chart, 'OHLC')\n"
                "zigzag = QzChart.DSeriesOpen(chart, 'ZigZag')\n"
                "ichimoku = QzChart.DSeriesOpen(chart, 'Ichimoku')\n"
                "QzStack.Rewind(h)\n"
                "closes, zz, chikou = [], [], []\n"
                "while QzStack.Step(h, 5, 1):\n"
                "    closes.append(QzSeries.GetValue_d(price, 'Close', 5, 0))\n"
                "    zz.append(QzSeries.GetValue_d(zigzag, 'ZigZag', 5, 0))\n"
                "    chikou.append(QzSeries.GetValue_d(ichimoku, 'Chikou', 5, 0))\n"
                "def turns(c, pc):\n"
                "    out, t, cand = [None] * len(c), None, None\n"
                "    for k, x in enumerate(c):\n"
                "        if x is None:\n"
                "            continue\n"
                "        if t is None:\n"
                "            t, out[k] = k, x\n"
                "        if cand is None:\n"
                "            if abs(x - c[t]) >= c[t] * pc:\n"
                "                cand = k\n"
                "            continue\n"
                "        d = c[cand]\n"
                "        up = d > c[t]\n"
                "        if (x > d) if up else (x < d):\n"
                "            cand = k\n"
                "        elif (d - x if up else x - d) >= d * pc:\n"
                "            out[cand], t, cand = d, cand, k\n"
                "    if cand is not None:\n"
                "        out[cand] = c[cand]\n"
                "    return out\n"
                "want = turns(closes, 0.075)\n"
                "zzOff = sum(1 for a, b in zip(zz, want) if (a is None) != (b is None) or (a is not None and abs(a - b) > 1e-9))\n"
                "n = len(closes)\n"
                "later = [closes[j + 25] if j + 25 < n else None for j in range(n)]\n"
                "chOff = sum(1 for a, b in zip(chikou, later) if (a is None) != (b is None) or (a is not None and abs(a - b) > 1e-9))\n"
                "open(r'" + seen.toUtf8() + "', 'w').write('%d %r %d %d %d' % (n, closes[-1] if closes else None, zzOff, chOff,\n"
                "    sum(1 for v in want if v is not None)))\n");
    });
    if (HasFatalFailure())
        return;
    // The zig-zag and the Ichimoku switched on from the chart's popup.
    AddOverlay<ID_ZigZag>();
    AddOverlay<ID_IchimokuCloud>();
    Settle();
    if (HasFatalFailure())
        return;
    ToggleReplay();
    const double cursor = chart->GetReplayCursor();
    const std::vector<GraphDSet*> days = DaysUpTo(cursor);
    ASSERT_GE(days.size(), 20u);
    ASSERT_LT(days.size() + 20, chart->GetMainSeries()->UnitItems(5).size()) << "the replay hides some bars";
    // The heading tells the last bar shown: its date and close.
    price->Legend()->repaint();
    QStringList heading;
    for (const GraphLegend::DrawnText& t : price->Legend()->LastDrawnTexts())
        heading << t.text;
    const QDate lastDay = QDate(1899, 12, 30).addDays(qint64(std::floor(days.back()->date)));
    EXPECT_TRUE(heading.contains(QLocale::c().toString(lastDay, QStringLiteral("dd-MMM-yyyy"))))
        << heading.join(u'|').toStdString();
    EXPECT_TRUE(heading.contains(QString::number(days.back()->valueY, 'f', 2))) << heading.join(u'|').toStdString();

    // The script chosen in the Python Experts pane and run on the active chart.
    ASSERT_NO_FATAL_FAILURE(ChooseOnSampleScript(WSAdvisorSample::ChartScript, ExpertsCmd::RunLocal));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return QFileInfo(seen).size() > 0; }, 30000)) << "the script did not run";
    QFile f(seen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList got = QString::fromUtf8(f.readAll()).split(u' ');
    ASSERT_EQ(got.size(), 5) << got.join(u' ').toStdString();
    EXPECT_EQ(got[0].toInt(), int(days.size())) << "the day bars the script met";
    EXPECT_NEAR(got[1].toDouble(), days.back()->valueY, 1e-9) << "the last close it met: " << got[1].toStdString();
    EXPECT_EQ(got[2].toInt(), 0) << "bars whose zig-zag answer the closes met do not tell";
    EXPECT_EQ(got[3].toInt(), 0) << "bars whose Chikou answer the closes met do not tell";
    EXPECT_GE(got[4].toInt(), 3) << "turning points among the closes met";
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

} // namespace
