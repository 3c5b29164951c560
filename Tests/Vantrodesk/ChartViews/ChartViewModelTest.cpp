// The view state kept in a chart node: defaults, stored values checked on
// load, legacy layouts migrated, and values surviving a close and reopen.
#include "ChartViewModel.h"

#include "ObjectModel/GraphOHLCvsDSet.h"

#include "VantroMgr.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace {

// Bars of two units: days 2000-01-03 (36528) .. 2000-01-07 (36532) and one
// month 2000-01-01 (36526); the first and last dates per unit follow directly.
GraphOHLCvsDSet* TwoUnits()
{
    auto* set = new GraphOHLCvsDSet(QStringLiteral("DSet"));
    set->AppendOHLCvsDSet(36526, u'M', 1, 2, 0.5, 1.5, 10, 0, 0);
    for (int d = 36528; d <= 36532; ++d)
        set->AppendOHLCvsDSet(d, u'D', 1, 2, 0.5, 1.5, 10, 0, 0);
    return set;
}

DovraField StateOf(const DovraField& chart)
{
    return chart.r_Attr().SelectItem(ChartViewKey::ViewState);
}

} // namespace

TEST(ChartViewModel, ANewNodeGetsTheDefaults)
{
    DovraField chart(QStringLiteral("Chart"));
    ChartViewModel m;
    m.Bind(chart);
    EXPECT_EQ(m.BarSize(), 5u);
    EXPECT_EQ(m.BarGap(), 1u);
    EXPECT_EQ(m.DaysinWeek(), 5u);
    EXPECT_EQ(m.StackType(), 33001u);
    EXPECT_EQ(m.StackHeight(), 1080u);
    EXPECT_EQ(m.PeriodUnits(), 5);
    const DovraField state = StateOf(chart);
    ASSERT_TRUE(state);
    EXPECT_EQ(state.SelectItem(QStringLiteral("BarSize")).r_data().c_uint(), 5u);
    EXPECT_EQ(state.r_Attr().SelectItem(ChartViewKey::BaseState).r_Attr().SelectItem(ChartViewKey::PeriodUnits).r_data().c_int(), 5);
}

struct CorruptRow {
    const char* name;
    const char* key;
    DovraData stored;
    double expected;
};

class ChartViewModelCorrupt : public ::testing::TestWithParam<CorruptRow> {};

TEST_P(ChartViewModelCorrupt, StoredValuesAreClampedOnLoad)
{
    const CorruptRow& r = GetParam();
    DovraField chart(QStringLiteral("Chart"));
    chart.r_Attr().DeclareItem(ChartViewKey::ViewState).DeclareItem(QString::fromLatin1(r.key), r.stored);
    ChartViewModel m;
    m.Bind(chart);
    const double got = StateOf(chart).SelectItem(QString::fromLatin1(r.key)).r_data().c_double();
    EXPECT_EQ(got, r.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ChartViewModelCorrupt,
    ::testing::Values(CorruptRow{"BarSizeZero", "BarSize", DovraData(0u), 1},
                      CorruptRow{"BarSizeHuge", "BarSize", DovraData(100000u), 99},
                      CorruptRow{"BarSizeNegative", "BarSize", DovraData(-4), 1},
                      CorruptRow{"BarSizeNaN", "BarSize", DovraData(std::nan("")), 5},
                      CorruptRow{"BarSizeText", "BarSize", DovraData(QStringLiteral("wide")), 5},
                      CorruptRow{"BarGapHuge", "BarGap", DovraData(1000u), 99},
                      CorruptRow{"DaysInWeekZero", "DaysinWeek", DovraData(0u), 1},
                      CorruptRow{"DaysInWeekNine", "DaysinWeek", DovraData(9u), 7},
                      CorruptRow{"StackHeightZero", "StackHeight", DovraData(0u), 20},
                      CorruptRow{"StackTypeUnknown", "StackTypeID", DovraData(5u), 33003}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChartViewModel, CorruptZoomKeysOfAUnitAreReplacedWhenTheUnitIsBound)
{
    DovraField chart(QStringLiteral("Chart"));
    ChartViewModel first;
    first.Bind(chart);
    first.SetPeriodUnits(5);
    DovraField day = StateOf(chart).r_Attr().SelectItem(ChartViewKey::BaseState).r_Attr()
                         .SelectItem(ChartViewKey::PeriodUnits).r_Attr().SelectItem(QStringLiteral("Day"));
    ASSERT_TRUE(day);
    day.SelectItem(ChartViewKey::ZPmin).r_data() = std::nan("");
    day.SelectItem(ChartViewKey::ZPmax).r_data() = 1e300;
    day.SelectItem(ChartViewKey::ZPeriod).r_data() = -30.0;
    day.SelectItem(ChartViewKey::ZTypeID).r_data() = 5u;

    std::unique_ptr<GraphOHLCvsDSet, void (*)(GraphOHLCvsDSet*)> bars(TwoUnits(), [](GraphOHLCvsDSet* s) { s->Release(); });
    ChartViewModel m;
    m.Bind(chart);
    m.SetDateLimits(bars.get());
    m.SetPeriodUnits(5);
    EXPECT_EQ(m.ZPmin(), 36532);            // non-finite: the default, the unit's last bar
    EXPECT_EQ(m.ZPmax(), 2958466.0);        // beyond the date range: its end
    EXPECT_EQ(m.ZPeriod(), 1.0);            // negative: the shortest window
    // The scroll sync of such a window ends inside the data, on the last bar.
    const ChartZoom::ScrollSync s = m.SyncScroll(1000, 0);
    EXPECT_EQ(s.zpMin, 36532);
    EXPECT_EQ(s.zpMax, 36533);
    m.SetZoomType(m.ZTypeID(), 1000);       // an unknown zoom id is five years
    EXPECT_EQ(m.ZTypeID(), 32835u);
}

TEST(ChartViewModel, LegacyLayoutsAreMigrated)
{
    DovraField chart(QStringLiteral("Chart"));
    DovraField legacy = chart.r_Attr().DeclareItem(QStringLiteral("COHLCvChartView"));
    legacy.DeclareItem(QStringLiteral("BarSize"), DovraData(7u));
    legacy.DeclareItem(QStringLiteral("RSI"));
    legacy.DeclareItem(QStringLiteral("Williams"));
    legacy.DeclareItem(QStringLiteral("Keep"));
    legacy.r_Attr().DeclareItem(QStringLiteral("OHLCv"));
    legacy.r_Attr().DeclareItem(QStringLiteral("PeriodUnits"), DovraData(int(3)));
    ChartViewModel m;
    m.Bind(chart);
    EXPECT_FALSE(chart.r_Attr().Exists(QStringLiteral("COHLCvChartView")));
    const DovraField state = StateOf(chart);
    EXPECT_EQ(m.BarSize(), 7u);
    EXPECT_FALSE(state.Exists(QStringLiteral("RSI")));
    EXPECT_FALSE(state.Exists(QStringLiteral("Williams")));
    EXPECT_TRUE(state.Exists(QStringLiteral("Keep")));
    EXPECT_FALSE(state.r_Attr().Exists(QStringLiteral("OHLCv")));
    EXPECT_FALSE(state.r_Attr().Exists(QStringLiteral("PeriodUnits")));
    EXPECT_EQ(m.PeriodUnits(), 3);
}

TEST(ChartViewModel, UnitsOutsideTheListBecomeWeek)
{
    DovraField chart(QStringLiteral("Chart"));
    ChartViewModel m;
    m.Bind(chart);
    for (int bad : {7, 0, -3, 99}) {
        EXPECT_EQ(m.SetPeriodUnits(bad), 4) << bad;
        EXPECT_EQ(m.PeriodUnits(), 4);
    }
    EXPECT_EQ(m.SetPeriodUnits(2), 2);
}

TEST(ChartViewModel, ThreeMonthsFromBeforeTheFirstBarStartAtTheFirstBar)
{
    DovraField chart(QStringLiteral("Chart"));
    std::unique_ptr<GraphOHLCvsDSet, void (*)(GraphOHLCvsDSet*)> bars(TwoUnits(), [](GraphOHLCvsDSet* s) { s->Release(); });
    ChartViewModel m;
    m.Bind(chart);
    m.SetDateLimits(bars.get());
    m.SetPeriodUnits(5);
    m.SetZPmin(30000);
    m.SetZoomType(32831, 1000);
    EXPECT_EQ(m.ZPmin(), 36528);
    EXPECT_EQ(m.ZPmax(), 36528 + 90);
    EXPECT_FALSE(m.ZAuto());
}

TEST(ChartViewModel, AUnitWithoutAZoomNodeStartsAtItsLastBar)
{
    DovraField chart(QStringLiteral("Chart"));
    std::unique_ptr<GraphOHLCvsDSet, void (*)(GraphOHLCvsDSet*)> bars(TwoUnits(), [](GraphOHLCvsDSet* s) { s->Release(); });
    ChartViewModel m;
    m.Bind(chart);
    m.SetDateLimits(bars.get());
    m.SetZoomType(32833, 1000);
    const double period = m.ZPeriod();
    m.SetPeriodUnits(3);
    EXPECT_EQ(m.ZPmin(), 36526);
    EXPECT_EQ(m.ZPFocus(), 36526);
    EXPECT_EQ(m.ZPeriod(), period);   // the period carries over from the unit left
    // Days 36528 .. 36532: the window starts at the last; the scroll sync moves it back
    // so that it ends one day after the last bar.
    m.SetPeriodUnits(5);
    EXPECT_EQ(m.ZPmin(), 36532);
    EXPECT_EQ(m.SyncScroll(1000, 0).zpMin, 36528);   // a year's window is longer than the data: from the first
}

TEST(ChartViewModel, RibbonValuesOutsideTheirRangesAreIgnored)
{
    DovraField chart(QStringLiteral("Chart"));
    ChartViewModel m;
    m.Bind(chart);
    EXPECT_FALSE(m.SetBarSize(0));
    EXPECT_FALSE(m.SetBarSize(100));
    EXPECT_TRUE(m.SetBarSize(99));
    EXPECT_TRUE(m.SetBarGap(0));
    EXPECT_FALSE(m.SetBarGap(100));
    EXPECT_EQ(m.BarSize(), 99u);
    EXPECT_EQ(m.BarGap(), 0u);
}

TEST(ChartViewModel, StateIsSavedInTheWorkspaceAndRestoredAfterReopen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ws.Vdeskws"));
    {
        std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(path, VantroMgr::ModeCreate));
        ASSERT_TRUE(ws);
        DovraField chart = ws->GetRoot().DeclareItem(QStringLiteral("Chart"));
        std::unique_ptr<GraphOHLCvsDSet, void (*)(GraphOHLCvsDSet*)> bars(TwoUnits(), [](GraphOHLCvsDSet* s) { s->Release(); });
        ChartViewModel m;
        m.Bind(chart);
        m.SetDateLimits(bars.get());
        m.SetPeriodUnits(3);
        m.SetZoomType(32834, 1000);
        m.SetBarSize(9);
        m.SetBarGap(2);
        m.SetStackType(33002);
        m.SetDaysinWeek(7);
        ASSERT_TRUE(ws->Save());
    }
    std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(path, VantroMgr::ModeOpen));
    ASSERT_TRUE(ws);
    ChartViewModel m;
    m.Bind(ws->GetRoot().SelectItem(QStringLiteral("Chart")));
    EXPECT_EQ(m.PeriodUnits(), 3);
    m.SetPeriodUnits(m.PeriodUnits());
    EXPECT_EQ(m.ZTypeID(), 32834u);
    EXPECT_FALSE(m.ZAuto());
    EXPECT_EQ(m.ZPeriod(), 730.0);
    EXPECT_EQ(m.ZPmin(), 36526);
    EXPECT_EQ(m.BarSize(), 9u);
    EXPECT_EQ(m.BarGap(), 2u);
    EXPECT_EQ(m.StackType(), 33002u);
    EXPECT_EQ(m.DaysinWeek(), 7u);
}

// Under automatic zoom a window that shows the last bar keeps it at the right edge
// when the plot narrows (the stack's value labels widen a margin after the first
// layout); a window elsewhere keeps its start.
TEST(ChartViewModel, AutomaticZoomAtTheEndKeepsTheLastBarWhenThePlotNarrows)
{
    DovraField chart(QStringLiteral("Chart"));
    auto* set = new GraphOHLCvsDSet(QStringLiteral("DSet"));
    // 300 weekdays from Monday 2000-01-03 (36528).
    for (int d = 36528, n = 0; n < 300; ++d)
        if ((d - 36528) % 7 < 5) {
            set->AppendOHLCvsDSet(d, u'D', 1, 2, 0.5, 1.5, 10, 0, 0);
            ++n;
        }
    std::unique_ptr<GraphOHLCvsDSet, void (*)(GraphOHLCvsDSet*)> bars(set, [](GraphOHLCvsDSet* s) { s->Release(); });
    ChartViewModel m;
    m.Bind(chart);
    m.SetDateLimits(bars.get());
    m.SetPeriodUnits(5);
    m.SetZoomType(32874, 600);
    ASSERT_TRUE(m.ZAuto());
    struct Row
    {
        const char* name;
        int from, to;   // plot widths
    };
    const Row rows[] = {
        {.name = "narrower by a bar", .from = 600, .to = 594},
        {.name = "narrower by many bars", .from = 600, .to = 420},
        {.name = "wider", .from = 420, .to = 600},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        m.AutoZoom(r.from);
        m.SetZPmin(m.LastDate(5));   // opened on its latest bars
        m.SyncScroll(1000, 0);
        const double end = m.ZPmax();
        ASSERT_GE(end, m.LastDate(5));
        m.AutoZoom(r.to);
        m.SyncScroll(1000, 0);
        EXPECT_EQ(m.ZPmax(), end) << "the window still ends after the last bar";
        EXPECT_GE(m.ZPmax(), m.LastDate(5) + 1);
    }
    {
        SCOPED_TRACE("in the middle");
        m.AutoZoom(600);
        m.SetZPmin(36528 + 100);
        m.SyncScroll(1000, 0);
        const double start = m.ZPmin();
        m.AutoZoom(420);
        m.SyncScroll(1000, 0);
        EXPECT_EQ(m.ZPmin(), start);
        EXPECT_LT(m.ZPmax(), m.LastDate(5));
    }
}

// Later bars move a window that showed the last bar to end after the new last bar (the
// next weekday after it), whatever the number of days added; a window back in history
// stays where it is.
TEST(ChartViewModel, AWindowAtTheEndFollowsLaterBars)
{
    // Weekdays from Monday 2000-01-03 (36528) up to the n-th.
    auto weekdays = [](int n) {
        auto* set = new GraphOHLCvsDSet(QStringLiteral("DSet"));
        for (int d = 36528, k = 0; k < n; ++d)
            if ((d - 36528) % 7 < 5) {
                set->AppendOHLCvsDSet(d, u'D', 1, 2, 0.5, 1.5, 10, 0, 0);
                ++k;
            }
        return std::unique_ptr<GraphOHLCvsDSet, void (*)(GraphOHLCvsDSet*)>(set, [](GraphOHLCvsDSet* s) { s->Release(); });
    };
    struct Row
    {
        const char* name;
        int added;          // weekdays added after the 100th (Friday 2000-05-19, 36665)
        double newLast;     // the new last weekday, by hand
        double nextAfter;   // the weekday after it, where the window ends
    };
    const Row rows[] = {
        {.name = "one day", .added = 1, .newLast = 36668, .nextAfter = 36669},       // Mon 22 May, Tue 23
        {.name = "two days", .added = 2, .newLast = 36669, .nextAfter = 36670},
        {.name = "a week", .added = 5, .newLast = 36672, .nextAfter = 36675},        // Fri 26 May, Mon 29
        {.name = "twelve days", .added = 12, .newLast = 36683, .nextAfter = 36684},  // Tue 6 Jun, Wed 7
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DovraField chart(QStringLiteral("Chart"));
        ChartViewModel m;
        m.Bind(chart);
        auto before = weekdays(100);
        m.SetDateLimits(before.get());
        m.SetPeriodUnits(5);
        m.SetZoomType(32831, 1000);   // three months
        m.SetZPmin(m.LastDate(5));
        m.SyncScroll(1000, 0);
        ASSERT_EQ(m.ZPmax(), 36668);   // after Friday 19 May: Monday 22 May
        auto after = weekdays(100 + r.added);
        m.SetDateLimits(after.get());
        EXPECT_EQ(m.LastDate(5), r.newLast);
        EXPECT_EQ(m.ZPmax(), r.nextAfter);
        EXPECT_EQ(m.ZPmin(), r.nextAfter - 90);
    }
    // A window in history stays.
    DovraField chart(QStringLiteral("Chart"));
    ChartViewModel m;
    m.Bind(chart);
    auto before = weekdays(100);
    m.SetDateLimits(before.get());
    m.SetPeriodUnits(5);
    m.SetZoomType(32831, 1000);
    m.SetZPmin(36528);
    m.SyncScroll(1000, 0);
    const double end = m.ZPmax();
    ASSERT_LT(end, 36665);
    auto after = weekdays(112);
    m.SetDateLimits(after.get());
    EXPECT_EQ(m.ZPmin(), 36528);
    EXPECT_EQ(m.ZPmax(), end);
}
