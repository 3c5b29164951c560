// Market replay in the running program shows nothing the replay cursor hides: with
// Replay chosen on the ribbon, what a fitted curve or an overlay paints right of the
// cursor is only what its bars up to the cursor tell (the Ichimoku cloud reaches its
// 26 periods further), and a chart script run from the Python Experts pane steps over
// the bars up to the cursor and no further, and the zig-zag and Chikou it reads are
// those of the bars it met; the heading tells the last bar shown.
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"
#include "CMainFrame.h"
#include "CWSExplorerView.h"
#include "StoredBar.h"
#include "StoredBarTree.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSAdvisorSample.h"
#include "WSWorkspace.h"

#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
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
    }
    // Replay chosen on the ribbon (on or off again).
    void ToggleReplay()
    {
        ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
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
    GraphForm* form = nullptr;
    QRect plot;
};

// One drawn kind: how the user adds it, and how far past the replay cursor its bars up
// to the cursor may reach (days).
struct DrawnCase
{
    const char* name;
    void (ReplayHidesBase::*add)();
    double reach;
};

void PrintTo(const DrawnCase& c, std::ostream* os)
{
    *os << c.name;
}

// Ichimoku: a bar's cloud stands 26 of its units on, a day's 5 weeks and 1 day.
const DrawnCase kDrawn[] = {
    {.name = "fitted_curve", .add = &ReplayHidesBase::AddCurve, .reach = 0.0},
    {.name = "bollinger_bands", .add = &ReplayHidesBase::AddOverlay<ID_BollingerBands>, .reach = 0.0},
    {.name = "ichimoku_cloud", .add = &ReplayHidesBase::AddOverlay<ID_IchimokuCloud>, .reach = 5 * 7 + 1},
};

class ReplayHides : public ReplayHidesBase, public ::testing::WithParamInterface<DrawnCase>
{
};

TEST_P(ReplayHides, NothingIsPaintedPastWhatTheBarsUpToTheCursorTell)
{
    const DrawnCase& c = GetParam();
    Open();
    if (HasFatalFailure())
        return;
    // Replay on: the price bars end at the cursor; what lies right of it is the bare plot.
    ToggleReplay();
    const double cursor = chart->GetReplayCursor();
    ASSERT_GT(cursor, 0.01);
    const QImage bare = Picture();
    const int from = XOf(cursor + c.reach) + chart->GetMainSeries()->BarCenterOS() + 12;
    ASSERT_LT(from + 40, plot.right()) << "the view shows too little after the cursor";

    // Off, the kind added, on again: the same cursor.
    ToggleReplay();
    (this->*c.add)();
    if (HasFatalFailure())
        return;
    Settle();
    ToggleReplay();
    ASSERT_EQ(chart->GetReplayCursor(), cursor);
    const QImage shown = Picture();
    // Left of the cursor the kind is there (it changed the picture) ...
    int changedLeft = 0;
    const int cursorX = XOf(cursor);
    for (int y = plot.top() + 1; y < plot.bottom(); ++y)
        for (int x = plot.left() + 1; x < cursorX - 6; ++x)
            changedLeft += shown.pixel(x, y) != bare.pixel(x, y);
    EXPECT_GT(changedLeft, 50) << "the kind drew nothing at all";
    // ... right of it only colours the bare plot has there (its ground and grid, which
    // a rescaled price axis may move): no pen or fill of the kind.
    QSet<QRgb> ground;
    for (int y = plot.top() + 1; y < plot.bottom(); ++y)
        for (int x = from; x < plot.right(); ++x)
            ground.insert(bare.pixel(x, y));
    int foreign = 0;
    QPoint first(-1, -1);
    for (int y = plot.top() + 1; y < plot.bottom(); ++y)
        for (int x = from; x < plot.right(); ++x)
            if (!ground.contains(shown.pixel(x, y)) && ++foreign == 1)
                first = QPoint(x, y);
    EXPECT_EQ(foreign, 0) << "painted after the cursor, first at " << first.x() << "," << first.y()
                          << " (cursor at x " << cursorX << ", checked from x " << from << ")";
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReplayHides, ::testing::ValuesIn(kDrawn),
                         [](const ::testing::TestParamInfo<DrawnCase>& info) { return std::string(info.param.name); });

// The bars of the scale tests: the 130 weekdays from Monday 7 September 2026. Up to bar
// 79 a bar closes at 100 + i % 7 and trades 1000 + 10 i; from bar 80 on it closes at
// 400 + i and trades 90000, far above everything before. A bar opens 0.25 below its
// close, its high lies 0.5 above the close and its low 0.5 below.
constexpr int kScaleBars = 130;
constexpr int kJump = 80;

QDate ScaleDayOf(int i)
{
    return QDate(2026, 9, 7).addDays(7 * (i / 5) + i % 5);
}
// Days since 30 December 1899.
double ScaleDateOf(int i)
{
    return double(QDate(1899, 12, 30).daysTo(ScaleDayOf(i)));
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
    return QDate(2026, 1, 5).addDays(7 * (i / 5) + i % 5);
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
    CWSExplorerView* pane = PaneOf(WSKey::WSAdvisor);
    ASSERT_NE(pane, nullptr);
    const DovraField script = pane->GetVantroMgr()->GetRoot().SelectObject(
        WSAdvisorSample::MapRoot + u'\\' + WSAdvisorSample::MapName + u'\\' + WSAdvisorSample::ChartScript);
    ASSERT_TRUE(script);
    ChooseInPane(pane, script.GetQelpos(), ExpertsCmd::RunLocal);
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
