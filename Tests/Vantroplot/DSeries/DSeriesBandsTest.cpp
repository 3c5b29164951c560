// The band and channel overlays of the price pane on their shared base
// (GraphDSeriesOverlay): class item and reference links, the label made when the series
// joins its pane and only looked up afterwards, feeding by the overlay unit rule, values
// of every unit, answers, Y limits, drawing (client x, broken lines, one fill polygon
// per run), the read-out, the template page, show and hide. The kernels' numbers are
// checked in BandKernelsTest; the rows here come from the same hand-worked reference
// (Tests/Vantroplot/Calc/data/band_reference.py).
#include "OverlayPaneFixture.h"
#include "RangeWalkCases.h"

#include "CQelpropertiesWnd.h"
#include "DSeries/GraphDSeriesBands.h"
#include "DSeries/GraphDSeriesIchimoku.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "Labels/GraphLabelBands.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPaintEngine>
#include <QTextStream>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <gtest/gtest.h>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <functional>
#include <map>

namespace DSeriesBandsTest {

// The marker for "no value" in these rows: the lowest finite double, so it is tested by exact
// equality or with "> kNone". It must not go into a minimum or a sum unchecked, because any real
// price is greater and the marker would win.
constexpr double kNone = -DBL_MAX;

// Weekday n from Monday 1 January 2024.
double Weekday(int n)
{
    // Five weekdays take up seven calendar days: n = 4 gives kMon + 4, the first Friday, n = 5
    // gives kMon + 7, the next Monday, and n = 7 gives kMon + 9. Meant for n of 0 or more, since
    // division and remainder truncate toward zero.
    return DSeriesTest::kMon + 7 * (n / 5) + n % 5;
}

// The closes of the Bollinger row of band_reference.py (n = 3, K = 1.5) and its bands.
const std::vector<double> kCloses = {20, 21, 0, 19.5, 22, 23.25, 21, 21, 21, 24};
const std::vector<double> kUpper = {20.0, 21.25, kNone, 21.102081013360152, 22.374436834075578, 23.921869200067047,
                                    23.46400346048174, 23.34099025766973, 21.0, 24.121320343559642};
// The mean of the last three closes above 0. Item 4 takes 21, 19.5 and 22, that is 62.5 / 3 =
// 20.8333; item 9 takes 21, 21 and 24, that is 22.
const std::vector<double> kMiddle = {20.0, 20.5, kNone, 20.166666666666668, 20.833333333333332, 21.583333333333332,
                                     22.083333333333332, 21.75, 21.0, 22.0};
// As far below the mean as the upper band is above it. At item 8 the three closes are all 21, so
// the deviation is 0 and the three lines meet at 21.
const std::vector<double> kLower = {20.0, 19.75, kNone, 19.231252319973184, 19.292229832591087, 19.244797466599618,
                                    20.702663206184923, 20.15900974233027, 21.0, 19.878679656440358};

// Compares a whole column of band values with its reference row. The marker for no value has to
// match exactly, so a number where none is expected fails, and so does the reverse; real values
// may differ by 1e-12 from rounding.
void ExpectRow(const std::vector<double>& got, const std::vector<double>& want, const char* what)
{
    // A size mismatch has to stop here, or the loop would read past the end of the shorter row.
    // The assertion leaves only this helper; the calling test runs on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] == kNone)
            EXPECT_EQ(got[i], kNone) << what << " item " << i;
        else
            EXPECT_NEAR(got[i], want[i], 1e-12) << what << " item " << i;
    }
}

// A price pane (root of a chart tree) with its price series; unit u of the bars holds
// the first 5 + u closes of kCloses (units interleaved in the list, as the shared bars
// replay them), high = close + 1, low = close - 1.
struct OverlayPane : DSeriesTest::OverlayPricePane
{
    OverlayPane() : OverlayPricePane(20, 10) {}
    GraphDSeriesOHLCv* price = nullptr;

    // Builds the source bars that the overlays are later fed from. The base set-up comes first,
    // because the form and its settings are used right below it.
    void SetUp() override
    {
        OverlayPricePane::SetUp();
        price = new GraphDSeriesOHLCv(QStringLiteral("Price"), DrawStyleOHLCv_Candles);
        price->CreateGridProps(form, form->r_Props());
        form->AttachDSeries(price, QStringLiteral("Period"), QStringLiteral("Price"));
        // Gives up the creator's reference once the series is attached. The pointer stays in use
        // in every test, so from here on the series lives by the pane's hold on it.
        price->Release();
        const char16_t letters[] = {u'Y', u'Q', u'M', u'W', u'D'};
        // Items outside, units inside: the list holds Y, Q, M, W, D of day 0, then the same for
        // day 1, and so on. The test i < 5 + u gives unit 1 six bars and unit 5 all ten, so day 9
        // exists as a day bar only. Code that took list neighbours for neighbours of one unit
        // would fail on this order.
        for (size_t i = 0; i < kCloses.size(); ++i)
            for (int u = 1; u <= 5; ++u)
                if (i < size_t(5 + u)) {
                    const double c = kCloses[i];
                    // A close of 0 gets high and low 0 as well. With the plain rule its low would
                    // be -1 and its high 1, and a bar meant to be without a price would carry one.
                    price->AppendOHLCv(Weekday(int(i)), letters[u - 1], c, c > 0 ? c + 1 : c, c > 0 ? c - 1 : c, c,
                                       100);
                }
        form->SetPUnits(5);
    }

    // The overlay as the chart builds it: overlay flag, settings under the chart node,
    // the price bars replayed, attached on "Period"/"Price", on the test axes.
    template <class S>
    S* Attach(S* s)
    {
        // The order matters. The flag and the settings come before the attachment, because joining
        // the pane makes the label only when the class item is already bound. The bars are in
        // before the series joins, and the axes are replaced afterwards with the test's own, so
        // that pixel positions can be worked out by hand.
        s->SetasOverlay(1);
        s->CreateGridProps(form, chart);
        // The price series replays its bars of all five units into the overlay, so an overlay
        // holds 6, 7, 8, 9 and 10 items for units 1 to 5.
        price->AppendIntoOHLCv(s);
        form->AttachDSeries(s, QStringLiteral("Period"), QStringLiteral("Price"));
        s->Release();
        s->SetMapAxisX(&x);
        s->SetMapAxisY(&y);
        s->SetPUnits(5);
        overlays.push_back(s);
        return s;
    }

    // One field of all items of a unit, in the unit's order, ready for ExpectRow. Items without a
    // value stay in the row as kNone, so positions match the reference rows.
    static std::vector<double> Column(GraphDSeriesOverlay& s, int unit, size_t field)
    {
        std::vector<double> out;
        for (GraphDSet* item : s.UnitItems(unit))
            out.push_back(s.Field(item, field));
        return out;
    }

    // Writes straight into the stored setting, as a loaded layout would leave it. Nothing is
    // clamped and nothing is recalculated, unlike an edit through UpdateGridProps, so a test has
    // to call RecalcDSet before it looks at band values. The key must exist in the label, as the
    // returned pointer is used unchecked.
    template <class Setting>
    static void Store(GraphLabelIndicator& label, const char* key, Setting value)
    {
        *label.Setting(key) = DovraData(value);
    }
};

// --- The shared base, through BB ----------------------------------------------------------

TEST_F(OverlayPane, ClassItemTakesTheOlderNameAndReferenceLinksGetDefaults)
{
    DovraField old = chart.DeclareItem(QStringLiteral("GraphDSeriesBB"));
    // The marker tells a renamed item from a new one: only if the old item itself lives on under
    // "DSeriesBB" is the 7 still found there.
    old.DeclareItem(QStringLiteral("Marker"), DovraData(7));
    auto* bb = Attach(new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands));
    EXPECT_FALSE(chart.Exists(QStringLiteral("GraphDSeriesBB")));
    ASSERT_TRUE(chart.Exists(QStringLiteral("DSeriesBB")));
    EXPECT_EQ(bb->ClassItem().GetName(), QStringLiteral("DSeriesBB"));
    EXPECT_EQ(bb->ClassItem().SelectItem(QStringLiteral("Marker")).r_data().c_int(), 7);
    EXPECT_TRUE(bb->ClassItem().Exists(QStringLiteral("DSeries")));
    EXPECT_EQ(bb->GetDSeriesType(), QStringLiteral("BB"));

    DovraField links = bb->CreateGridProps_OHLCvRefURLs(form, QStringLiteral("BB"));
    ASSERT_TRUE(links);
    EXPECT_TRUE(links.SelectItem(QStringLiteral("Wiki")).r_data().c_wstr().startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(links.SelectItem(QStringLiteral("UTube1")).r_data().c_wstr().startsWith(QStringLiteral("https://")));
    // A stored address is kept on the next binding.
    links.SelectItem(QStringLiteral("Wiki")).r_data() = DovraData(QStringLiteral("https://example.org/bb"));
    // A second BB bound under the same chart node meets the class item the first one left. Its
    // binding finds the links already declared and may fill in only what is absent, or an address
    // changed by the user would be lost at each load.
    GraphDSeriesBB again(QStringLiteral("BB2"), DrawStyleBB_Bands);
    again.CreateGridProps(form, chart);
    EXPECT_EQ(links.SelectItem(QStringLiteral("Wiki")).r_data().c_wstr(), QStringLiteral("https://example.org/bb"));
}

TEST_F(OverlayPane, LabelIsMadeWhenTheSeriesJoinsThePaneAndOnlyLookedUpOtherwise)
{
    // Joined, not yet calculated: the label is there with its defaults.
    auto* bb = Attach(new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands));
    GraphLabelIndicator* label = bb->SelectLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(form->SelectLabel(QStringLiteral("BB")), label);
    EXPECT_EQ(label->GetUniqueTag(), QStringLiteral("BB"));
    EXPECT_EQ(label->LabelPriority(), 20001);
    EXPECT_EQ(label->r_GridProps().GetName(), QStringLiteral("BB"));
    EXPECT_TRUE(bb->ClassItem().Exists(QStringLiteral("BB")));   // the label's item under the class item
    // The name is asked in lower case on purpose: parameter names are matched without regard to
    // case. 20 is the label's default period.
    EXPECT_EQ(bb->GetParam_i(QStringLiteral("smaperiods")), 20);

    // A calculation looks it up: the same label, no second one.
    bb->RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(bb->SelectLabel(), label);
    // Counts the labels by tag, because SelectLabel alone would return one of them and hide a
    // duplicate left by the recalculation.
    EXPECT_EQ(std::count_if(form->Labels().begin(), form->Labels().end(),
                            [](GraphLabel* l) { return l->GetUniqueTag() == QStringLiteral("BB"); }),
              1);

    // Dropped from the pane: a calculation does not make it again; joining again
    // makes it from the stored item.
    Store(*label, "SMAperiods", 7);
    // The 7 was stored before the drop. It lies in the settings item under the class item and not
    // in the label object, so it outlives the label and is found again when a new one is made.
    form->DropLabel(label);
    // Without a label a known parameter answers 0. That differs from an unknown name, which
    // answers INT_MIN.
    EXPECT_EQ(bb->GetParam_i(QStringLiteral("SMAperiods")), 0);
    bb->RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(bb->SelectLabel(), nullptr);
    // The creator's reference went back in Attach, so the pane's may be the only one left. This
    // extra reference keeps the series alive between leaving the pane and joining it again; it is
    // released once the pane holds the series anew.
    bb->AddRef();
    form->RemoveDSeries(QStringLiteral("BB"));
    form->AttachDSeries(bb, QStringLiteral("Period"), QStringLiteral("Price"));
    bb->Release();
    ASSERT_NE(bb->SelectLabel(), nullptr);
    EXPECT_EQ(bb->SelectLabel()->Period("SMAperiods"), 7);   // the stored item is still there

    // Bound after joining: the label is made by the binding.
    auto* late = new GraphDSeriesKeltner(QStringLiteral("KC"), DrawStyleKeltner_Channels);
    late->SetasOverlay(1);
    form->AttachDSeries(late, QStringLiteral("Period"), QStringLiteral("Price"));
    late->Release();
    EXPECT_EQ(late->SelectLabel(), nullptr);   // no class item: nothing made
    // Binding the settings now supplies the class item that was absent when the series joined, and
    // the label is made at this point. Either order of joining and binding ends with a label; only
    // the moment differs.
    late->CreateGridProps(form, chart);
    ASSERT_NE(late->SelectLabel(), nullptr);
    EXPECT_TRUE(late->ClassItem().Exists(late->SelectLabel()->r_GridProps().GetName()));
}

TEST_F(OverlayPane, FeedingKeepsUnitCodesAndTheXRange)
{
    auto* bb = Attach(new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands));
    for (int u = 1; u <= 5; ++u)
        EXPECT_EQ(bb->UnitItems(u).size(), size_t(5 + u)) << u;
    // The X range spans the items of all units. Day 9 comes from the day bars alone, as the other
    // units stop earlier.
    EXPECT_DOUBLE_EQ(bb->ValueXmin(), Weekday(0));
    EXPECT_DOUBLE_EQ(bb->ValueXmax(), Weekday(9));
    // Letters by the overlay rule; any other code stays the code.
    GraphDSeriesBB loose(QStringLiteral("Loose"), DrawStyleBB_Bands);
    // W is the fourth of the letters Y, Q, M, W, D and lands in unit 4. The codes 3 and 9 are no
    // letters and are kept as they are, even 9, which is outside the five units.
    loose.AppendOHLCv(Weekday(0), u'W', 1, 2, 0.5, 1.5, 10);
    loose.AppendOHLCv(Weekday(1), char16_t(3), 1, 2, 0.5, 1.5, 10);
    loose.AppendOHLCv(Weekday(2), char16_t(9), 1, 2, 0.5, 1.5, 10);
    EXPECT_EQ(loose.UnitItems(4).size(), 1u);
    EXPECT_EQ(loose.UnitItems(3).size(), 1u);
    EXPECT_EQ(loose.UnitItems(9).size(), 1u);
    const auto* item = static_cast<const OverlayItem*>(loose.UnitItems(4)[0]);
    // The item carries its bar but no line value of its own: valueY stays at the marker, while
    // date, high and volume come through unchanged.
    EXPECT_EQ(item->valueY, kNone);
    EXPECT_DOUBLE_EQ(item->ownDate, Weekday(0));
    EXPECT_DOUBLE_EQ(item->high, 2.0);
    EXPECT_DOUBLE_EQ(item->volume, 10.0);
    // Replayed into another series: the same bars.
    GraphDSeriesBB copy(QStringLiteral("Copy"), DrawStyleBB_Bands);
    bb->AppendIntoOHLCv(&copy);
    for (int u = 1; u <= 5; ++u)
        EXPECT_EQ(copy.UnitItems(u).size(), size_t(5 + u)) << u;
}

TEST_F(OverlayPane, BollingerBandsOfEveryUnit)
{
    auto* bb = Attach(new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands));
    bb->RecalcDSet(GRM_DSet, 1);
    GraphLabelIndicator* label = bb->SelectLabel();
    ASSERT_NE(label, nullptr);
    Store(*label, "SMAperiods", 3);
    Store(*label, "KValue", 1.5);
    // One call has to compute every unit, although the series is set to show days. The loop below
    // looks at all five.
    bb->RecalcDSet(GRM_DSet, 1);
    for (int u = 1; u <= 5; ++u) {
        SCOPED_TRACE(u);
        const size_t n = size_t(5 + u);
        // A band looks only backwards, so the first 5 + u closes give the first 5 + u reference
        // values. Unit 1 is checked against six of them, unit 5 against all ten.
        auto prefix = [n](const std::vector<double>& v) { return std::vector<double>(v.begin(), v.begin() + long(n)); };
        ExpectRow(Column(*bb, u, BB_Upper), prefix(kUpper), "upper");
        ExpectRow(Column(*bb, u, BB_SMA), prefix(kMiddle), "SMA");
        ExpectRow(Column(*bb, u, BB_Lower), prefix(kLower), "lower");
    }
}

TEST_F(OverlayPane, BollingerAnswersByScriptName)
{
    auto* bb = Attach(new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands));
    bb->RecalcDSet(GRM_DSet, 1);
    GraphLabelIndicator* label = bb->SelectLabel();
    Store(*label, "SMAperiods", 3);
    Store(*label, "KValue", 2.5);
    bb->RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(bb->GetParam_i(QStringLiteral("Kvalue")), 2);   // truncated
    // Stored without a recalculation. GetParam_i reads the setting at once and gives -2, cut
    // toward zero and not rounded down to -3, whereas the band values asked for below still come
    // from the last calculation, made with 2.5.
    Store(*label, "KValue", -2.5);
    EXPECT_EQ(bb->GetParam_i(QStringLiteral("KVALUE")), -2);
    EXPECT_EQ(bb->GetParam_i(QStringLiteral("SMAperiods")), 3);
    // An unknown name answers INT_MIN, which keeps it apart from a real parameter, as those may be
    // 0 or negative.
    EXPECT_EQ(bb->GetParam_i(QStringLiteral("Other")), INT_MIN);
    // The newest day: closes 21 21 24, mean 22, deviation sqrt(2).
    bb->QzPyw_FastForward(5);   // the cursor on the last day
    // The squared distances from 22 are 1, 1 and 4, their mean is 2, hence the deviation sqrt(2).
    // The bands lie at 22 +/- 2.5 * 1.4142, about 25.54 and 18.46.
    EXPECT_NEAR(bb->GetValue_d(QStringLiteral("bbsma"), 5, 0), 22.0, 1e-12);
    EXPECT_NEAR(bb->GetValue_d(QStringLiteral("BB+"), 5, 0), 22.0 + 2.5 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(bb->GetValue_d(QStringLiteral("BB-"), 5, 0), 22.0 - 2.5 * std::sqrt(2.0), 1e-12);
    EXPECT_EQ(bb->GetValue_d(QStringLiteral("Other"), 5, 0), kNone);
    EXPECT_DOUBLE_EQ(bb->GetLastValue(QStringLiteral("Close")), 24.0);
    EXPECT_DOUBLE_EQ(bb->GetLastValue(QStringLiteral("Date")), Weekday(9));
    GraphDSeriesBB empty(QStringLiteral("Empty"), DrawStyleBB_Bands);
    // A series without bars has no last value and gives the marker instead of reading an item that
    // isn't there.
    EXPECT_EQ(empty.GetLastValue(QString()), kNone);
}

TEST_F(OverlayPane, BollingerYLimitsAreTheBandsInView)
{
    auto* bb = Attach(new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands));
    bb->RecalcDSet(GRM_DSet, 1);
    Store(*bb->SelectLabel(), "SMAperiods", 3);
    Store(*bb->SelectLabel(), "KValue", 1.5);
    bb->RecalcDSet(GRM_DSet, 1);
    double lo = 0, hi = 0;
    // Only the bands count, not the bars. The bar of day 5 reaches up to 24.25 and that of day 3
    // down to 18.5, yet the limits are 23.92 and 19.23.
    bb->SummariseLimitsX(Weekday(3), Weekday(5), lo, hi);
    EXPECT_NEAR(lo, kLower[3], 1e-12);   // lowest of days 3..5
    EXPECT_NEAR(hi, kUpper[5], 1e-12);
    // Day 2 is in view but has no bands, so both limits must come back as none and not keep the
    // values of the call before.
    bb->SummariseLimitsX(Weekday(2), Weekday(2), lo, hi);   // only the item without bands
    EXPECT_EQ(lo, kNone);
    EXPECT_EQ(hi, kNone);
}

// The bands' Y range starts at the first item in view when the unit's dates are in
// order; it must be the walk's from the unit's first item (worked out here over the
// items' band fields).
TEST(OverlayRange, BollingerAnswersAsTheWalkFromTheFirstItem)
{
    for (const RangeWalkCases::Dates& d : RangeWalkCases::DateRows()) {
        SCOPED_TRACE(d.name);
        GraphDSeriesBB bb(QStringLiteral("BB"), DrawStyleBB_Bands);
        for (size_t i = 0; i < d.dates.size(); ++i) {
            // An uneven slope: 20, 21.5, 23, 19.5 and so on. The extremes then fall on varying
            // items inside a view, so a walk that starts one item late or stops one early is
            // likely to show.
            const double close = 20.0 + double((i * 7) % 5) - 0.5 * double(i);
            bb.AppendOHLCv(d.dates[i], u'D', close, close + 1, close - 1, close, 100);
        }
        bb.RecalcDSet(GRM_DSet, 1);
        bb.SetPUnits(EPUnits_Day);
        // datesInOrder tells whether a search for the first item in view is allowed. It has to
        // agree with the case table, since a search over unsorted dates could start at the wrong
        // item.
        const auto items = bb.UnitItems<OverlayItem>(EPUnits_Day);
        EXPECT_EQ(items.datesInOrder(), d.inOrder);
        for (const RangeWalkCases::View& v : RangeWalkCases::ViewRows()) {
            SCOPED_TRACE(v.name);
            double wantLo = kNone, wantHi = kNone;
            for (const OverlayItem* item : items) {
                // Items with an invalid date or before the view are passed over, while the first
                // one after the view ends the walk. With unsorted dates this means that later
                // items are ignored even if their dates lie in view; the limits under test have to
                // follow that same rule.
                if (!GraphDSeries_IsValidDate(item->ownDate) || item->ownDate < v.from)
                    continue;
                if (item->ownDate > v.to)
                    break;
                // Each limit starts as none and takes the first real value as it is. Feeding the
                // marker to std::min would leave the lower limit at -DBL_MAX for good.
                const double lower = bb.Field(item, BB_Lower), upper = bb.Field(item, BB_Upper);
                if (lower > kNone)
                    wantLo = wantLo > kNone ? std::min(wantLo, lower) : lower;
                if (upper > kNone)
                    wantHi = wantHi > kNone ? std::max(wantHi, upper) : upper;
            }
            // Started at 1.0 and not at the marker, so that a call which leaves its outputs
            // untouched for an empty view is noticed.
            double lo = 1.0, hi = 1.0;
            bb.SummariseLimitsX(v.from, v.to, lo, hi);
            EXPECT_EQ(lo, wantLo);
            EXPECT_EQ(hi, wantHi);
            if (d.dates.size() > 4 && std::string(v.name) == "everything") {
                EXPECT_GT(hi, kNone);   // the bands have values: the comparison is not of nones
            }
        }
    }
}

TEST_F(OverlayPane, BollingerDrawsBandsFillAndMeanBrokenWhereAnItemHasNone)
{
    auto* bb = Attach(new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands));
    bb->RecalcDSet(GRM_DSet, 1);
    GraphLabelIndicator* label = bb->SelectLabel();
    Store(*label, "SMAperiods", 3);
    Store(*label, "KValue", 1.5);
    *label->Setting("PenBands") = DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0x000000FF));   // red
    *label->Setting("PenSMA") = DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0x00FF0000));     // blue
    *label->Setting("BrushFill") = DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, 0x0000FF00, 3, 255, 1));
    bb->RecalcDSet(GRM_DSet, 1);
    const QImage image = Paint(*bb);
    // Days 0..9 are weekdays: x = 20 + 20 * calendar day + bar centre; y = 290 - 10 v.
    const int c = bb->BarCenterOS();
    // Weekends leave gaps on the axis, so the position follows the calendar date and not the
    // index: day 4 is at 100 + c, while day 5, the next Monday, is at 160 + c.
    auto xOf = [&](int n) { return 20 + int(std::lround((Weekday(n) - DSeriesTest::kMon) * 20)) + c; };
    // The fill test below looks at y = 87, a price of 20.3: inside the bands of both days, and a
    // little under the blue mean line, which passes that column near y = 85. The scan from 60 to
    // 109 covers prices from 23 down to 18.1, more than the bands of days 1 and 3 reach, so a fill
    // bridging day 2 would be hit.
    auto green = [&](int px, int py) {
        const QRgb p = image.pixel(px, py);
        return qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60;
    };
    // Filled between the bands from day 3 to day 4 (both valid) ...
    EXPECT_TRUE(green((xOf(3) + xOf(4)) / 2, 290 - 10 * 20 - 3));
    // ... not from day 1 to day 3: day 2 has no bands.
    for (int py = 60; py < 110; ++py)
        EXPECT_FALSE(green((xOf(1) + xOf(3)) / 2, py)) << py;
    // Client x: every drawn item its bar centre.
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(bb->UnitItems(5)[size_t(n)]->clientX, xOf(n)) << n;
    // Legend values: the newest item drawn.
    EXPECT_NEAR(label->LegendValue(GraphLabelBands::BB_Upper), kUpper[9], 1e-12);
    EXPECT_NEAR(label->LegendValue(GraphLabelBands::BB_SMA), kMiddle[9], 1e-12);
    EXPECT_NEAR(label->LegendValue(GraphLabelBands::BB_Lower), kLower[9], 1e-12);
}

TEST_F(OverlayPane, DrawingFollowsTheViewRangeAndTheReplayDate)
{
    auto* bb = Attach(new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands));
    bb->RecalcDSet(GRM_DSet, 1);
    x.SetViewLimitMin(Weekday(2));
    x.SetViewLimitMax(Weekday(7));
    // The replay date cuts the view short on the right: of the days 2 to 7 in view, only 2 to 6
    // may be drawn.
    bb->SetReplayCursor(1, Weekday(6));
    Paint(*bb);
    // Drawing notes each drawn item's client x; a negative one means not drawn in the last paint.
    // The read-out searches by the same positions.
    const auto items = bb->UnitItems(5);
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(items[size_t(n)]->clientX >= 0, n >= 2 && n <= 6) << n;
    // The newest drawn item is day 6 (replay), though day 7 is in view.
    GraphLabelIndicator* label = bb->SelectLabel();
    EXPECT_DOUBLE_EQ(label->LegendValue(GraphLabelBands::BB_SMA), bb->Field(items[6], BB_SMA));
}

TEST_F(OverlayPane, ReadoutShowsTheDateUpperBandAndCursorHeight)
{
    auto* bb = Attach(new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands));
    bb->RecalcDSet(GRM_DSet, 1);
    Store(*bb->SelectLabel(), "SMAperiods", 3);
    Store(*bb->SelectLabel(), "KValue", 1.5);
    bb->RecalcDSet(GRM_DSet, 1);
    // Painting has to come before the read-out, because the read-out finds its item by the client
    // x that drawing has set.
    Paint(*bb);
    const auto items = bb->UnitItems(5);
    // The item whose centre lies left of the cursor.
    QStringList lines = bb->ReadoutLines(QPoint(items[1]->clientX + 1, 90));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("X: 02 Jan 2024"));
    // The bars' prices would be 22 or 21 here; the line shows the upper band, 21.25, with the six
    // decimals of %f.
    EXPECT_EQ(lines[1], QStringLiteral("U: %1").arg(QString::asprintf("%f", kUpper[1])));
    // The height comes from the cursor and not from the item: y = 90 gives (290 - 90) / 10 = 20.
    EXPECT_EQ(lines[2], QStringLiteral("Y: 20.00"));
    lines = bb->ReadoutLines(QPoint(items[2]->clientX + 1, 90));
    // Day 2 has no bands. The line keeps its heading but shows no number, so the marker is never
    // printed as a price.
    EXPECT_EQ(lines[1], QStringLiteral("U:"));
}

TEST_F(OverlayPane, TemplatePageHasTheWordsHeadings)
{
    auto* bb = Attach(new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands));
    CQelpropertiesWnd pane;
    // With no parent passed in, the headings become top rows of the pane, and the first of them is
    // returned.
    CMFCPropertyGridProperty* first = bb->LatchWithQelpropsWnd(&pane, nullptr);
    ASSERT_NE(first, nullptr);
    QStringList titles;
    for (CMFCPropertyGridProperty* row : pane.GetTopRows()) {
        titles << row->GetName();
        EXPECT_EQ(row->GetSubItemsCount(), 0);   // the class item holds none of the keys
    }
    EXPECT_EQ(titles, (QStringList{"BB Data Series", "BB Signals", "BB Smoothing"}));
}

TEST_F(OverlayPane, ShowAndHideCarryTheLabel)
{
    auto* bb = Attach(new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands));
    bb->ObjectEoD(1);
    bb->RecalcDSet(GRM_DSet, 1);
    GraphLabelIndicator* label = bb->SelectLabel();
    ASSERT_NE(label, nullptr);
    // The label is shown by its own call first, so that the hiding checked next has something to
    // change.
    label->ObjectEoD(1);
    EXPECT_EQ(bb->ObjectEoD(0), 0);
    EXPECT_FALSE(bb->GetFlags() & EoD_Shown);
    EXPECT_FALSE(label->IsObjectEoD());
    EXPECT_EQ(bb->ObjectEoD(1), 1);
    EXPECT_TRUE(bb->GetFlags() & EoD_Shown);
    EXPECT_TRUE(label->IsObjectEoD());
    // Showing an overlay leaves a recalculation pending in its mask, as its values may be out of
    // date after the time it was hidden.
    EXPECT_TRUE(bb->GetRecalcMask() & GRM_DSet);
}

// --- The BB label ---------------------------------------------------------------------------

// An edit as the property pane sends it, with the label's marker when given.
DovraField Edit(const QString& key, const DovraData& value, const char* marker)
{
    DovraField edited(key, value);
    // A label takes an edit only if the field carries that label's marker as an attribute. Passing
    // null builds an edit that has to be refused, as the KValue of 9.0 further down shows.
    if (marker)
        edited.r_Attr().DeclareItem(QString::fromLatin1(marker));
    return edited;
}

std::vector<unsigned> MenuIds(QMenu* menu)
{
    // The ids of the menu's entries from top to bottom. Separators appear as 0, which is why the
    // expected lists hold zeros between the groups.
    std::vector<unsigned> out;
    for (QAction* a : menu->actions())
        out.push_back(VantroAction_Id(a));
    return out;
}

TEST_F(OverlayPane, BBLabelDefaultsLegendAndMenu)
{
    auto* bb = Attach(new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands));
    bb->RecalcDSet(GRM_DSet, 1);
    GraphLabelIndicator* label = bb->SelectLabel();
    ASSERT_NE(label, nullptr);
    // Keys stored under the label's item, with their defaults.
    for (const char* key : {"KValue", "SMAperiods", "BrushFill", "PenBands", "PenSMA"}) {
        DovraField item = label->r_GridProps().SelectItem(QString::fromLatin1(key));
        ASSERT_TRUE(item) << key;
        // The marker attribute on each key is what later lets an edited field be recognised as
        // belonging to this label.
        EXPECT_TRUE(item.r_Attr().Exists(QStringLiteral("$LabelBB"))) << key;
    }
    EXPECT_EQ(label->Period("SMAperiods"), 20);
    EXPECT_DOUBLE_EQ(label->Double("KValue"), 2.0);
    EXPECT_EQ(label->Pen("PenBands").lopnColor, 0x00FF00u);
    EXPECT_EQ(label->Pen("PenBands").lopnStyle, PS_SOLID);
    EXPECT_EQ(label->Pen("PenSMA").lopnColor, 0x00FF00u);
    EXPECT_EQ(label->Pen("PenSMA").lopnStyle, PS_DOT);
    EXPECT_EQ(label->Brush("BrushFill").lbColor, 0x80FF80u);
    EXPECT_EQ(label->Brush("BrushFill").alpha, 40);
    EXPECT_TRUE(label->IsOverlay());

    // Legend: title with the periods, then lower, SMA, upper in their pens' colours.
    label->SetLegendValue(GraphLabelBands::BB_Upper, 23.456);
    label->SetLegendValue(GraphLabelBands::BB_SMA, 21.5);
    label->SetLegendValue(GraphLabelBands::BB_Lower, 19.544);
    // The title is put together from the settings when asked for, so the new multiplier shows at
    // once, without a recalculation.
    Store(*label, "KValue", 2.5);
    const auto pieces = label->LegendPieces();
    ASSERT_EQ(pieces.size(), 4u);
    // The numbers follow the periods as lower, SMA, upper, each with two decimals: 19.544 becomes
    // 19.54 and 23.456 becomes 23.46.
    EXPECT_EQ(pieces[0].text, QStringLiteral("BB  (20,2.5) "));
    EXPECT_EQ(pieces[1].text, QStringLiteral("19.54, "));
    EXPECT_EQ(pieces[2].text, QStringLiteral("21.50, "));
    EXPECT_EQ(pieces[3].text, QStringLiteral("23.46"));
    EXPECT_EQ(pieces[1].colour, 0x00FF00u);
    EXPECT_EQ(pieces[2].colour, 0x00FF00u);
    // The clear before drawing leaves no value: no number shown.
    label->ClearState();
    EXPECT_EQ(label->LegendValue(GraphLabelBands::BB_Upper), kCalcNone);
    EXPECT_EQ(label->LegendPieces()[3].text, QStringLiteral("n/a"));

    QPoint at;
    QMenu* menu = label->DoContextMenu(nullptr, at);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuIds(menu), (std::vector<unsigned>{ID_BollingerBands, 0, ID_ObjectCopy, ID_ObjectPaste, 0,
                                                    ID_LabelProperties}));
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Bollinger Bands (BB)"));
}

TEST_F(OverlayPane, BBLabelEditsAreStoredWithoutBoundsAndRecalculate)
{
    auto* bb = Attach(new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands));
    bb->RecalcDSet(GRM_DSet, 1);
    GraphLabelIndicator* label = bb->SelectLabel();
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("SMAperiods"), DovraData(3), "$LabelBB"), 0), 1);
    EXPECT_EQ(label->Setting("SMAperiods")->c_int(), 3);
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("KValue"), DovraData(1.5), "$LabelBB"), 0), 1);
    // The edit recalculated the overlay with the new parameters.
    ExpectRow(Column(*bb, 5, BB_Upper), kUpper, "upper after the edits");
    // Neither key of this label has bounds: a period of 500 over ten bars and a negative
    // multiplier are stored just as typed.
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("SMAperiods"), DovraData(500), "$LabelBB"), 0), 1);
    EXPECT_EQ(label->Setting("SMAperiods")->c_int(), 500);
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("KValue"), DovraData(-7.25), "$LabelBB"), 0), 1);
    EXPECT_DOUBLE_EQ(label->Double("KValue"), -7.25);
    // A key the label doesn't know is refused even with the right marker, and a known key is
    // refused without it. Both return 0 and leave the settings alone.
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("Nonsense"), DovraData(1), "$LabelBB"), 0), 0);
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("KValue"), DovraData(9.0), nullptr), 0), 0);
    EXPECT_DOUBLE_EQ(label->Double("KValue"), -7.25);
}

TEST_F(OverlayPane, BBPeriodFromStoredSettingsIsUsedAtOneOrMore)
{
    auto* bb = Attach(new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands));
    bb->RecalcDSet(GRM_DSet, 1);
    GraphLabelIndicator* label = bb->SelectLabel();
    // A stored (or pasted) period of 0 or less is used as 1: every band is the close.
    Store(*label, "SMAperiods", -4);
    bb->RecalcDSet(GRM_DSet, 1);
    // The setting still holds -4; the lift to 1 happens when it is read, so the script sees the
    // period that the calculation uses.
    EXPECT_EQ(bb->GetParam_i(QStringLiteral("SMAperiods")), 1);
    const auto items = bb->UnitItems<OverlayItem>(5);
    for (size_t i = 0; i < items.size(); ++i) {
        // The bar without a price has no bands to compare. For the others a window of one close
        // has deviation 0, so upper and lower band both equal that close.
        if (!(items[i]->close > 0.0))
            continue;
        EXPECT_DOUBLE_EQ(bb->Field(items[i], BB_Upper), items[i]->close) << i;
        EXPECT_DOUBLE_EQ(bb->Field(items[i], BB_Lower), items[i]->close) << i;
    }
}

TEST_F(OverlayPane, BBPasteTakesCosmeticsAndPeriodsOnlyWhenAsked)
{
    auto* bb = Attach(new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands));
    bb->RecalcDSet(GRM_DSet, 1);
    GraphLabelIndicator* label = bb->SelectLabel();
    // The shape of a copied label: the item's own value names the kind of label it came from, and
    // its children are the settings. That name decides whether a paste is accepted.
    DovraField item(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("BB")));
    item.DeclareItem(QStringLiteral("SMAperiods"), DovraData(9));
    item.DeclareItem(QStringLiteral("KValue"), DovraData(3.5));
    item.DeclareItem(QStringLiteral("PenBands"), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 2, 0x0000AA)));
    item.DeclareItem(QStringLiteral("PenSMA"), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 3, 0x00AA00)));
    item.DeclareItem(QStringLiteral("BrushFill"), DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, 0x123456, 3, 90, 1)));
    // With 0 as second argument only pens and brush are taken over, so copying a look doesn't
    // change the calculation. With 1 the periods and the multiplier come along too.
    label->PasteGridProps(item, 0);
    EXPECT_EQ(label->Pen("PenBands").lopnColor, 0x0000AAu);
    EXPECT_EQ(label->Pen("PenSMA").lopnColor, 0x00AA00u);
    EXPECT_EQ(label->Brush("BrushFill").lbColor, 0x123456u);
    EXPECT_EQ(label->Period("SMAperiods"), 20);
    EXPECT_DOUBLE_EQ(label->Double("KValue"), 2.0);
    label->PasteGridProps(item, 1);
    EXPECT_EQ(label->Period("SMAperiods"), 9);
    EXPECT_DOUBLE_EQ(label->Double("KValue"), 3.5);
    // Another label's settings are refused.
    DovraField other(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("Keltner")));
    other.DeclareItem(QStringLiteral("SMAperiods"), DovraData(4));
    // The item names Keltner while the label is a BB. Even with the periods asked for, nothing is
    // taken, though the key "SMAperiods" exists in both.
    label->PasteGridProps(other, 1);
    EXPECT_EQ(label->Period("SMAperiods"), 9);
}

TEST_F(OverlayPane, BBLabelPageHeadingsAndRows)
{
    auto* bb = Attach(new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands));
    bb->RecalcDSet(GRM_DSet, 1);
    CQelpropertiesWnd pane;
    EXPECT_EQ(bb->SelectLabel()->LatchWithQelpropsWnd(&pane, nullptr), nullptr);   // the parent passed in
    // Flattens the page to one list, with sub-rows indented by two spaces, so that headings and
    // rows can be compared in a single step.
    QStringList titles;
    for (CMFCPropertyGridProperty* row : pane.GetTopRows()) {
        titles << row->GetName();
        for (int i = 0; i < row->GetSubItemsCount(); ++i)
            titles << QStringLiteral("  ") + row->GetSubItem(i)->GetName();
    }
    ASSERT_GE(titles.size(), 8);
    EXPECT_EQ(titles[0], QStringLiteral("External BB web references"));
    // The headings are looked up by name, since the number of reference rows above them is not
    // part of what is checked.
    const int calc = int(titles.indexOf(QStringLiteral("Calculations")));
    ASSERT_GE(calc, 0);
    EXPECT_EQ(titles.mid(calc, 7), (QStringList{"Calculations", "  SMA Periods", "  K Value", "Cosmetics",
                                                "  Bands Pen", "  Fill Brush", "  SMA Pen"}));
}

// --- Worked examples of the overlay reference (reference/examples/*.csv) ----------------------

// The rows of a worked example: "date" as text, every other column as a number (empty:
// none).
struct Example
{
    // Row i of each column belongs to dates[i], so all vectors have one length. Readers index them
    // side by side without checking.
    std::vector<QString> dates;
    std::map<QString, std::vector<double>> columns;
};

Example ReadExample(const QString& name)
{
    Example e;
    QFile f(QDir::cleanPath(QStringLiteral(VANTRO_TEST_DATA "/../DSeries/reference/examples/")) + QLatin1Char('/') +
            name + QStringLiteral(".csv"));
    // A file that can't be opened gives an empty example and no failure. Callers therefore assert
    // on the number of dates first, or their comparisons would run over nothing and pass.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return e;
    QTextStream in(&f);
    const QStringList header = in.readLine().split(QLatin1Char(','));
    while (!in.atEnd()) {
        const QStringList cells = in.readLine().split(QLatin1Char(','));
        // A line with another number of cells, such as a blank last one, is dropped as a whole, so
        // the columns can't shift against each other. Cells are split at each comma; quoted text
        // is not supported.
        if (cells.size() != header.size())
            continue;
        for (qsizetype k = 0; k < header.size(); ++k) {
            if (header[k] == QStringLiteral("date"))
                e.dates.push_back(cells[k]);
            else
                e.columns[header[k]].push_back(cells[k].isEmpty() ? kNone : cells[k].toDouble());
        }
    }
    return e;
}

double DateOf(const QString& iso)
{
    // Dates count days from 30 December 1899, the zero day of the Windows date format: 1 January
    // 2024 is 45292. Text that is no ISO date gives 0, as daysTo answers 0 for an invalid date.
    const QDate d = QDate::fromString(iso, Qt::ISODate);
    return double(QDate(1899, 12, 30).daysTo(d));
}

// Feeds the example's bars as day bars.
void Feed(GraphDSeries& s, const Example& e)
{
    // Needs the columns open, high, low and close; a missing one makes at() throw and fails the
    // test. The volume is a fixed 100.
    for (size_t i = 0; i < e.dates.size(); ++i)
        s.AppendOHLCv(DateOf(e.dates[i]), u'D', e.columns.at("open")[i], e.columns.at("high")[i],
                      e.columns.at("low")[i], e.columns.at("close")[i], 100);
}

// A pane-less overlay fed with an example, computed for the day unit with its label in
// a pane of its own.
struct ExamplePane : OverlayPane
{
    template <class S>
    S* FedWith(S* s, const Example& e)
    {
        // The same order as in Attach, but the bars come from the example instead of the pane's
        // price series, and the values are calculated before it returns. A test that changes
        // settings afterwards has to recalculate once more.
        s->SetasOverlay(1);
        s->CreateGridProps(form, chart);
        Feed(*s, e);
        form->AttachDSeries(s, QStringLiteral("Period"), QStringLiteral("Price"));
        s->Release();
        s->SetMapAxisX(&x);
        s->SetMapAxisY(&y);
        s->SetPUnits(5);
        overlays.push_back(s);
        s->RecalcDSet(GRM_DSet, 1);
        return s;
    }
    void ExpectColumn(GraphDSeriesOverlay& s, size_t field, const Example& e, const char* column)
    {
        // Checked before at() is used, so a misspelt column is reported by name instead of as an
        // exception.
        ASSERT_TRUE(e.columns.count(column)) << column;
        ExpectRow(Column(s, 5, field), e.columns.at(column), column);
    }
};

TEST_F(ExamplePane, BollingerOnFiveItemsAndACloseOfZero)
{
    const Example e = ReadExample(QStringLiteral("bb-5items"));
    ASSERT_FALSE(e.dates.empty());
    auto* bb = FedWith(new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands), e);
    ExpectColumn(*bb, BB_Upper, e, "BB+");
    ExpectColumn(*bb, BB_SMA, e, "BBsma");
    ExpectColumn(*bb, BB_Lower, e, "BB-");
}

TEST_F(ExamplePane, KeltnerStoredPeriodBelowItsRangeIsUsedAsFive)
{
    // keltner-n3 worked with n = 3; the label keeps "PeriodsEMA" within 5..50, so a
    // stored 3 is used as 5: no channel before the fifth bar, whose average is the mean
    // of the five closes (76.5 / 5) and whose ATR is the example's (m = 10).
    const Example e = ReadExample(QStringLiteral("keltner-n3"));
    // Exactly five rows are needed: the ATR of the fifth is read by index below, and the expected
    // rows are written out with five entries.
    ASSERT_EQ(e.dates.size(), 5u);
    auto* k = FedWith(new GraphDSeriesKeltner(QStringLiteral("Keltner"), DrawStyleKeltner_Channels), e);
    // The ATR is compared before the settings are changed, that is, with the label's default
    // periods.
    ExpectColumn(*k, Keltner_ATR, e, "ATR");
    Store(*k->SelectLabel(), "PeriodsEMA", 3);
    Store(*k->SelectLabel(), "OffsetsATR", 7.5);   // used as 5.0
    k->RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(k->GetParam_i(QStringLiteral("EMAperiods")), 5);
    EXPECT_EQ(k->GetParam_i(QStringLiteral("ATRperiods")), 10);
    const double atr5 = e.columns.at("ATR")[4];
    ExpectRow(Column(*k, 5, Keltner_EMA), {kNone, kNone, kNone, kNone, 15.3}, "EMA");
    // The multiplier in use is 5.0, the top of its range, and not the stored 7.5. Only the fifth
    // bar has an average, so only there do upper and lower lie 5 * ATR from 15.3.
    ExpectRow(Column(*k, 5, Keltner_Upper), {kNone, kNone, kNone, kNone, 15.3 + 5.0 * atr5}, "upper");
    ExpectRow(Column(*k, 5, Keltner_Lower), {kNone, kNone, kNone, kNone, 15.3 - 5.0 * atr5}, "lower");
    // This field belongs to the item but is never filled; all five entries have to stay none.
    EXPECT_EQ(Column(*k, 5, Keltner_Reserved), std::vector<double>(5, kNone));
}

TEST_F(ExamplePane, ChandelierWithPeriodTwo)
{
    const Example e = ReadExample(QStringLiteral("chandelier-p2"));
    ASSERT_FALSE(e.dates.empty());
    auto* ch = FedWith(new GraphDSeriesChandelier(QStringLiteral("Chandelier"), CalcTypeChandelier_Both,
                                                  CalcTypeChandelier_Both),
                       e);
    // There is one label for each exit, found by its own tag. Both periods are stored through both
    // labels, so each label in turn holds a period of 2 whichever of them the calculation asks.
    for (const char* tag : {"Chandelier-Short", "Chandelier-Long"}) {
        auto* label = dynamic_cast<GraphLabelIndicator*>(form->SelectLabel(QString::fromLatin1(tag)));
        ASSERT_NE(label, nullptr) << tag;
        Store(*label, "PeriodsShort", 2);
        Store(*label, "PeriodsLong", 2);
    }
    ch->RecalcDSet(GRM_DSet, 1);
    ExpectColumn(*ch, Chandelier_TR, e, "TR");
    ExpectColumn(*ch, Chandelier_ATRLong, e, "ATR");
    ExpectColumn(*ch, Chandelier_Long, e, "Long");
    ExpectColumn(*ch, Chandelier_Short, e, "Short");
}

TEST_F(ExamplePane, IchimokuRampChikouIsTheClose25BarsLater)
{
    const Example e = ReadExample(QStringLiteral("ichimoku-ramp"));
    // The tail loop further down subtracts 25 from the item count, an unsigned number, so a short
    // example would wrap round to a huge index. This check rules that out.
    ASSERT_GT(e.dates.size(), 52u);
    auto* ich = FedWith(new GraphDSeriesIchimoku(QStringLiteral("Ichimoku"), DrawStyleIchimoku_Cloud), e);
    ExpectColumn(*ich, Ichimoku_Tenkan, e, "TenkanSen");
    ExpectColumn(*ich, Ichimoku_Kijun, e, "KijunSen");
    ExpectColumn(*ich, Ichimoku_Chikou, e, "Chikou");
    ExpectColumn(*ich, Ichimoku_SenkouA, e, "SenkouA");
    ExpectColumn(*ich, Ichimoku_SenkouB, e, "SenkouB");
    const auto items = ich->UnitItems<OverlayItem>(5);
    EXPECT_DOUBLE_EQ(ich->Field(items[0], Ichimoku_Chikou), items[25]->close);
    // The last 25 items have no bar 25 places later, so no Chikou value exists for them. With 60
    // items these would be 35 to 59.
    for (size_t i = items.size() - 25; i < items.size(); ++i)
        EXPECT_EQ(ich->Field(items[i], Ichimoku_Chikou), kNone) << i;
}

TEST(IchimokuCloud, DrawnTwentySixUnitsAhead)
{
    // reference/examples/ichimoku-cloud-date.csv: a Day bar dated D is drawn at D + 36 days.
    const Example e = ReadExample(QStringLiteral("ichimoku-cloud-date"));
    ASSERT_EQ(e.dates.size(), 15u);
    // Read a second time as plain text, because ReadExample turns every column but "date" into
    // numbers and the target dates would be lost. Each row holds the unit code, the bar's date and
    // the date it is drawn at.
    QFile f(QDir::cleanPath(QStringLiteral(VANTRO_TEST_DATA "/../DSeries/reference/examples/ichimoku-cloud-date.csv")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&f);
    in.readLine();
    int rows = 0;
    while (!in.atEnd()) {
        const QStringList c = in.readLine().split(QLatin1Char(','));
        ASSERT_EQ(c.size(), 3);
        EXPECT_DOUBLE_EQ(Ichimoku_CloudDate(DateOf(c[1]), c[0].toInt()), DateOf(c[2])) << qPrintable(c.join(' '));
        ++rows;
    }
    // Proves that the loop went through the whole file; an empty one would pass without a single
    // comparison.
    EXPECT_EQ(rows, 15);
    // From a Monday, 26 weekdays are five weeks and one day, that is 5 * 7 + 1 = 36 calendar days.
    EXPECT_DOUBLE_EQ(Ichimoku_CloudDate(DSeriesTest::kMon, 5), DSeriesTest::kMon + 36);
    EXPECT_DOUBLE_EQ(Ichimoku_CloudDate(DSeriesTest::kMon, 9), DSeriesTest::kMon);   // another code stays
}

// --- Keltner ----------------------------------------------------------------------------------

TEST_F(OverlayPane, KeltnerLabelClampsEditsAndKeepsItsLegendBetweenPaints)
{
    auto* k = Attach(new GraphDSeriesKeltner(QStringLiteral("Keltner"), DrawStyleKeltner_Channels));
    k->RecalcDSet(GRM_DSet, 1);
    GraphLabelIndicator* label = k->SelectLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->LabelPriority(), 20040);
    struct Row
    {
        const char* key;
        double typed;
        double stored;
    };
    // Pairs of a typed value and the value kept: one below and one above the range of each key.
    // Periods end at 5 or 50, the multiplier at 0.5 or 5.0.
    for (const Row& r : {Row{"PeriodsEMA", 3, 5}, Row{"PeriodsEMA", 60, 50}, Row{"PeriodsATR", 4, 5},
                         Row{"PeriodsATR", 51, 50}, Row{"OffsetsATR", 0.1, 0.5}, Row{"OffsetsATR", 7.5, 5.0}}) {
        SCOPED_TRACE(std::string(r.key) + " " + std::to_string(r.typed));
        // The edit has to carry the type of the setting: a whole number for the periods, a double
        // for the multiplier. The stored value is read back by the same choice.
        const bool isInt = std::string(r.key) != "OffsetsATR";
        const DovraData typed = isInt ? DovraData(int(r.typed)) : DovraData(r.typed);
        // A clamped edit still counts as accepted and returns 1; only the stored value differs
        // from what was typed.
        EXPECT_EQ(label->UpdateGridProps(Edit(QString::fromLatin1(r.key), typed, "$LabelKeltner"), 0), 1);
        EXPECT_DOUBLE_EQ(isInt ? double(label->Setting(r.key)->c_int()) : label->Setting(r.key)->c_double(), r.stored);
    }
    // Legend: periods, multiplier, then lower and upper in the channel pen.
    label->SetLegendValue(GraphLabelBands::Keltner_Upper, 30.125);
    label->SetLegendValue(GraphLabelBands::Keltner_Lower, 20.5);
    const auto pieces = label->LegendPieces();
    ASSERT_EQ(pieces.size(), 3u);
    // The last edit of each key in the table shows here: EMA period 50, multiplier 5.0, ATR period
    // 50, in that order.
    EXPECT_EQ(pieces[0].text, QStringLiteral("Keltner  (50,5.0,50) "));
    // 30.125 is exact in binary and lies midway between two hundredths; it is shown as 30.12,
    // rounded to the even digit.
    EXPECT_EQ(pieces[1].text + pieces[2].text, QStringLiteral("20.50, 30.12 "));
    EXPECT_EQ(pieces[1].colour, 0x00C000u);
    // The clear before drawing leaves no value: no number shown.
    label->ClearState();
    EXPECT_EQ(label->LegendValue(GraphLabelBands::Keltner_Upper), kCalcNone);
    const auto cleared = label->LegendPieces();
    ASSERT_EQ(cleared.size(), 3u);
    EXPECT_EQ(cleared[1].text + cleared[2].text, QStringLiteral("n/a, n/a "));
}

TEST_F(OverlayPane, KeltnerDrawsNothingWithoutAViewRangeAndReadsOutItsDrawnLine)
{
    auto* k = Attach(new GraphDSeriesKeltner(QStringLiteral("Keltner"), DrawStyleKeltner_Channels));
    k->RecalcDSet(GRM_DSet, 1);
    // The shortest period the label allows, so that ten day bars are enough for a channel at the
    // end.
    Store(*k->SelectLabel(), "PeriodsEMA", 5);
    k->RecalcDSet(GRM_DSet, 1);
    Paint(*k);
    // Without view limits on the X axis this overlay draws no item and marks each with -1. BB
    // behaves differently: the drawing test above paints all its items without any limits set.
    for (GraphDSet* item : k->UnitItems(5))
        EXPECT_EQ(item->clientX, -1);
    x.SetViewLimitMin(Weekday(0));
    x.SetViewLimitMax(Weekday(9));
    Paint(*k);
    const auto items = k->UnitItems<OverlayItem>(5);
    EXPECT_GE(items[9]->clientX, 0);
    EXPECT_DOUBLE_EQ(k->SelectLabel()->LegendValue(GraphLabelBands::Keltner_Upper), k->Field(items[9], Keltner_Upper));
    // The read-out and the Y limits come from the channel lines, never the reserved field.
    const QStringList lines = k->ReadoutLines(QPoint(items[9]->clientX + 1, 90));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], QString::asprintf("U: %f", k->Field(items[9], Keltner_Upper)));
    double lo = 0, hi = 0;
    // With a view of a single day, the limits have to be exactly that day's two channel lines.
    k->SummariseLimitsX(Weekday(9), Weekday(9), lo, hi);
    EXPECT_DOUBLE_EQ(lo, k->Field(items[9], Keltner_Lower));
    EXPECT_DOUBLE_EQ(hi, k->Field(items[9], Keltner_Upper));
}

// --- Donchian ---------------------------------------------------------------------------------

TEST_F(OverlayPane, DonchianChannelIncludesTheBarAndItsOlderItemsAreKept)
{
    DovraField old = chart.DeclareItem(QStringLiteral("GraphDSeriesPChan"));
    old.DeclareItem(QStringLiteral("Marker"), DovraData(3));
    // A name close to the overlay's, but an item with a meaning of its own under the chart. Taking
    // over the old class item must not rename or remove it.
    DovraField sw = chart.DeclareItem(QStringLiteral("PriceChannels"), DovraData(1));   // the chart's switch
    auto* d = Attach(new GraphDSeriesDonchian(QStringLiteral("Donchian"), DrawStyleDonchian_Channel));
    EXPECT_EQ(d->ClassItem().GetName(), QStringLiteral("Donchian"));
    EXPECT_EQ(d->ClassItem().SelectItem(QStringLiteral("Marker")).r_data().c_int(), 3);
    EXPECT_TRUE(chart.Exists(QStringLiteral("PriceChannels")));
    d->RecalcDSet(GRM_DSet, 1);
    // Third day: highs 21 22 -, lows 19 20 - (close 0 has none): 22 and 19; "DC" their mean.
    const auto items = d->UnitItems<OverlayItem>(5);
    // Item 1 is the second day. Its window holds the two bars so far, itself included: highs 21
    // and 22, lows 19 and 20. A channel therefore exists before 20 bars are there.
    EXPECT_DOUBLE_EQ(d->Field(items[1], Donchian_Upper), 22.0);
    EXPECT_DOUBLE_EQ(d->Field(items[1], Donchian_Lower), 19.0);
    d->QzPyw_FastForward(5);
    // The period of 20 covers all ten bars. The highest high is 24 + 1 = 25, the lowest low is the
    // 0 of the bar without a price, and the middle is (25 + 0) / 2 = 12.5. Unlike BB, this channel
    // doesn't leave that bar out.
    EXPECT_DOUBLE_EQ(d->GetValue_d(QStringLiteral("DChi"), 5, 0), 25.0);   // highest high of all ten
    EXPECT_DOUBLE_EQ(d->GetValue_d(QStringLiteral("DClo"), 5, 0), 0.0);    // the bar of price 0 counts
    EXPECT_DOUBLE_EQ(d->GetValue_d(QStringLiteral("dc"), 5, 0), 12.5);
    EXPECT_EQ(d->GetParam_i(QStringLiteral("DCperiods")), 20);
    // The page's first heading is its own.
    CQelpropertiesWnd pane;
    EXPECT_EQ(d->LatchWithQelpropsWnd(&pane, nullptr)->GetName(), QStringLiteral("CHAR - Price Channels Overlay"));
    EXPECT_EQ(pane.GetTopRows()[1]->GetName(), QStringLiteral("PChan Signals"));
    // Label: clamps and legend.
    GraphLabelIndicator* label = d->SelectLabel();
    EXPECT_EQ(label->LabelPriority(), 20100);
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("PeriodsPC"), DovraData(2), "$LabelDonchian"), 0), 1);
    EXPECT_EQ(label->Setting("PeriodsPC")->c_int(), 5);
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("PeriodsPC"), DovraData(70), "$LabelDonchian"), 0), 1);
    EXPECT_EQ(label->Setting("PeriodsPC")->c_int(), 50);
    label->SetLegendValue(GraphLabelBands::Donchian_Upper, 25);
    label->SetLegendValue(GraphLabelBands::Donchian_Mean, 22);
    label->SetLegendValue(GraphLabelBands::Donchian_Lower, 19);
    QString text;
    for (const auto& p : label->LegendPieces())
        text += p.text;
    // The title shows 50, the clamped result of the last edit. The values follow as lower, mean,
    // upper.
    EXPECT_EQ(text, QStringLiteral("Donchian  (50)  19.00, 22.00 25.00"));
}

// --- Chandelier -------------------------------------------------------------------------------

TEST_F(OverlayPane, ChandelierStopsForEveryUnitOfTheSetBitsOnly)
{
    auto* ch = Attach(new GraphDSeriesChandelier(QStringLiteral("Chandelier"), CalcTypeChandelier_Long,
                                                 CalcTypeChandelier_Long));
    ch->RecalcDSet(GRM_DSet, 1);
    // The set bits decide which labels are made: with the long bit alone there is a long label and
    // no short one.
    EXPECT_NE(form->SelectLabel(QStringLiteral("Chandelier-Long")), nullptr);
    EXPECT_EQ(form->SelectLabel(QStringLiteral("Chandelier-Short")), nullptr);
    for (int u = 1; u <= 5; ++u) {
        SCOPED_TRACE(u);
        for (GraphDSet* item : ch->UnitItems(u)) {
            EXPECT_TRUE(ch->Field(item, Chandelier_Long) > kNone);   // every bar has a high or its neighbours'
            // The exit that isn't asked for stays none in every unit, so nothing later can draw it
            // or read it as a price.
            EXPECT_EQ(ch->Field(item, Chandelier_Short), kNone);
        }
    }
    ch->QzPyw_FastForward(5);
    EXPECT_EQ(ch->GetValue_d(QStringLiteral("Short"), 5, 0), kNone);
    EXPECT_GT(ch->GetValue_d(QStringLiteral("long"), 5, 0), kNone);
    // "PeriodsLong" is a setting of the label but no parameter of the overlay, so the script gets
    // the answer for an unknown name.
    EXPECT_EQ(ch->GetParam_i(QStringLiteral("PeriodsLong")), INT_MIN);

    // Both bits: the short stops appear in every unit too; the long bit off clears its stops.
    ch->SetCalcType(CalcTypeChandelier_Both);
    ch->RecalcDSet(GRM_DSet, 1);
    for (int u = 1; u <= 5; ++u)
        EXPECT_GT(ch->Field(ch->UnitItems(u)[0], Chandelier_Short), kNone) << u;
    // Changing the type only sets the bits. It takes the recalculation to overwrite the long stops
    // of the earlier run with none; otherwise old values would remain beside the new ones.
    ch->SetCalcType(CalcTypeChandelier_Short);
    ch->RecalcDSet(GRM_DSet, 1);
    for (int u = 1; u <= 5; ++u)
        EXPECT_EQ(ch->Field(ch->UnitItems(u)[0], Chandelier_Long), kNone) << u;
    const QStringList lines = ch->ReadoutLines(QPoint(0, 90));
    // Four lines instead of three, as both exits have their own. The long line stays as a bare
    // heading, because its stops were just cleared.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], QStringLiteral("L:"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("S: ")));
}

TEST_F(OverlayPane, ChandelierLabelsPerExitShareOneSettingsItem)
{
    auto* ch = Attach(new GraphDSeriesChandelier(QStringLiteral("Chandelier"), CalcTypeChandelier_Both,
                                                 CalcTypeChandelier_Both));
    ch->ObjectEoD(1);
    ch->RecalcDSet(GRM_DSet, 1);
    auto* shortLabel = dynamic_cast<GraphLabelChandelier*>(form->SelectLabel(QStringLiteral("Chandelier-Short")));
    auto* longLabel = dynamic_cast<GraphLabelChandelier*>(form->SelectLabel(QStringLiteral("Chandelier-Long")));
    ASSERT_TRUE(shortLabel && longLabel);
    EXPECT_EQ(shortLabel->LabelPriority(), 20011);
    EXPECT_EQ(longLabel->LabelPriority(), 20012);
    EXPECT_EQ(shortLabel->r_GridProps().GetName(), QStringLiteral("Chandelier"));
    // Not just equal names but one and the same node: what one label stores is the other's setting
    // as well.
    EXPECT_EQ(shortLabel->r_GridProps().node(), longLabel->r_GridProps().node());
    // Clamped edits on the short page; the long label sees them once it binds again.
    EXPECT_EQ(shortLabel->UpdateGridProps(Edit(QStringLiteral("PeriodsShort"), DovraData(0), "$LabelChandelier"), 0), 1);
    // The periods are kept within 1 to 99, so 0 becomes 1 and 150 becomes 99. The multiplier typed
    // next has no such lower bound and stays at -4.5.
    EXPECT_EQ(shortLabel->Setting("PeriodsShort")->c_int(), 1);
    EXPECT_EQ(shortLabel->UpdateGridProps(Edit(QStringLiteral("PeriodsShort"), DovraData(150), "$LabelChandelier"), 0), 1);
    EXPECT_EQ(shortLabel->Setting("PeriodsShort")->c_int(), 99);
    EXPECT_EQ(shortLabel->UpdateGridProps(Edit(QStringLiteral("ATRmultShort"), DovraData(-4.5), "$LabelChandelier"), 0), 1);
    EXPECT_EQ(longLabel->Period("PeriodsLong"), 22);
    longLabel->CreateGridProps(ch, ch->ClassItem());
    EXPECT_EQ(longLabel->Period("PeriodsShort"), 99);
    EXPECT_DOUBLE_EQ(longLabel->Double("ATRmultShort"), -4.5);

    // Menus: each its own exit's command; another exit neither.
    QPoint at;
    EXPECT_EQ(MenuIds(shortLabel->DoContextMenu(nullptr, at)),
              (std::vector<unsigned>{ID_ChandelierShort, 0, ID_ObjectCopy, ID_ObjectPaste, 0, ID_LabelProperties}));
    EXPECT_EQ(MenuIds(longLabel->DoContextMenu(nullptr, at)),
              (std::vector<unsigned>{ID_ChandelierLong, 0, ID_ObjectCopy, ID_ObjectPaste, 0, ID_LabelProperties}));
    // An exit code that is neither short nor long gives a label with the plain tag, a priority
    // just below the other two and a menu without a command of its own.
    GraphLabelChandelier other(ch, 7);
    EXPECT_EQ(other.GetUniqueTag(), QStringLiteral("Chandelier"));
    EXPECT_EQ(other.LabelPriority(), 20010);
    EXPECT_EQ(MenuIds(other.DoContextMenu(nullptr, at)),
              (std::vector<unsigned>{ID_ObjectCopy, ID_ObjectPaste, 0, ID_LabelProperties}));

    // Legends: the lock marker on the short entry only.
    ch->SetEALocks(EALock_Opened | EALock_Created | EALock_Enabled, 0);
    shortLabel->SetLegendValue(GraphLabelChandelier::LegendShort, 12.5);
    longLabel->SetLegendValue(GraphLabelChandelier::LegendLong, 8.25);
    const auto s = shortLabel->LegendPieces();
    const auto l = longLabel->LegendPieces();
    ASSERT_EQ(s.size(), 2u);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(s[0].text, QString(QStringLiteral("Chandelier")) + QChar(0x2020) + QLatin1Char(' '));
    // The title gives period, multiplier with one decimal, and side. The short label shows its
    // edits, the long one its defaults of 22 and 3.0.
    EXPECT_EQ(s[1].text, QStringLiteral("(99,-4.5,short) 12.50"));
    EXPECT_EQ(s[1].colour, 0x0000FFu);
    EXPECT_EQ(l[0].text, QStringLiteral("Chandelier "));
    EXPECT_EQ(l[1].text, QStringLiteral("(22,3.0,long) 8.25"));
    EXPECT_EQ(l[1].colour, 0xFF0000u);

    // Draw style bits show one label each (unlocked: a lock keeps a label shown).
    ch->SetEALocks(0, EALock_Opened | EALock_Created | EALock_Enabled);
    // Labels hold locks of their own besides the series'. All three have to be cleared, or a label
    // would stay shown and the checks on hiding would fail.
    shortLabel->SetEALocks(0, EALock_Opened | EALock_Created | EALock_Enabled);
    longLabel->SetEALocks(0, EALock_Opened | EALock_Created | EALock_Enabled);
    EXPECT_EQ(ch->SetDrawStyle(CalcTypeChandelier_Long), 1);
    EXPECT_FALSE(shortLabel->IsObjectEoD());
    EXPECT_TRUE(longLabel->IsObjectEoD());
    // Hiding takes the shown label along. Showing again must bring back only the label whose draw
    // style bit is set, not both.
    ch->ObjectEoD(0);
    EXPECT_FALSE(longLabel->IsObjectEoD());
    ch->ObjectEoD(1);
    EXPECT_TRUE(longLabel->IsObjectEoD());
    EXPECT_FALSE(shortLabel->IsObjectEoD());
}

// --- Ichimoku ---------------------------------------------------------------------------------

TEST_F(OverlayPane, IchimokuLabelClampsMigratesAndShowsThreePeriods)
{
    // An older layout: the Chikou pen stored as "PenBands".
    DovraField item = chart.DeclareItem(QStringLiteral("DSeriesIchimoku"));
    DovraField labelItem = item.DeclareItem(QStringLiteral("Ichimoku"));
    // Declared before the overlay is bound, so that binding meets it as stored settings of an
    // earlier layout. The unusual colour shows that the pen was carried over and not replaced by a
    // default.
    labelItem.DeclareItem(QStringLiteral("PenBands"), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 3, 0x123456)));
    auto* ich = Attach(new GraphDSeriesIchimoku(QStringLiteral("Ichimoku"), DrawStyleIchimoku_Cloud));
    EXPECT_EQ(ich->GetCalcType(), 1);
    EXPECT_EQ(ich->GetDrawStyle(), 8);
    ich->RecalcDSet(GRM_DSet, 1);
    GraphLabelIndicator* label = ich->SelectLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->LabelPriority(), 20020);
    EXPECT_EQ(label->Pen("PenChikou").lopnColor, 0x123456u);
    // The old key has to go after the move, or the next binding would find it again and could
    // overwrite a newer Chikou pen.
    EXPECT_FALSE(label->r_GridProps().Exists(QStringLiteral("PenBands")));
    struct Row
    {
        const char* key;
        int typed;
        int stored;
    };
    // The bounds differ by key: Tenkan 2 to 30, Kijun 10 to 50, Senkou up to 104, Chikou from 10.
    // The last edit of each key stays in force for the parameter and legend checks below.
    for (const Row& r : {Row{"PeriodsTenkan", 1, 2}, Row{"PeriodsTenkan", 40, 30}, Row{"PeriodsKijun", 5, 10},
                         Row{"PeriodsKijun", 60, 50}, Row{"PeriodsSenkou", 200, 104}, Row{"PeriodsChikou", 3, 10}}) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(label->UpdateGridProps(Edit(QString::fromLatin1(r.key), DovraData(r.typed), "$LabelIchimoku"), 0), 1);
        EXPECT_EQ(label->Setting(r.key)->c_int(), r.stored);
    }
    EXPECT_EQ(ich->GetParam_i(QStringLiteral("tenkanperiods")), 30);
    EXPECT_EQ(ich->GetParam_i(QStringLiteral("Chikouperiods")), 10);
    // Each slot gets a number that names it, 10 for slot 0 up to 14 for slot 4, so the legend text
    // shows the order. Slot 2, the Chikou line, has 12.00 and comes last.
    for (int slot = 0; slot < 5; ++slot)
        label->SetLegendValue(slot, 10.0 + slot);
    QString text;
    for (const auto& p : label->LegendPieces())
        text += p.text;
    // Tenkan, Kijun, Senkou A, Senkou B, then Chikou; the Chikou period is not shown.
    EXPECT_EQ(text, QStringLiteral("Ichimoku  (30,50,104) 10.00, 11.00, 13.00, 14.00, 12.00 "));
    // A stored period outside the range is used clamped.
    Store(*label, "PeriodsSenkou", 5000);
    // The stored 5000 got past the clamp for edits, so the range is applied again on reading and
    // gives 104.
    EXPECT_EQ(ich->GetParam_i(QStringLiteral("Senkouperiods")), 104);
}

// A paint device that counts the fills (polygons, or batches of rectangles, drawn with
// a brush, or images of a fill's area) and the polylines drawn on it.
class CountingEngine : public QPaintEngine
{
public:
    // Claims all features, so that the painter hands its shapes over whole. With features missing
    // it would emulate them in smaller steps, and the counts would no longer match the calls of
    // the overlay.
    CountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        // The painter reports only what has changed, so the brush is kept until the next change
        // and consulted by each shape drawn in between.
        if (state.state() & QPaintEngine::DirtyBrush)
            brush = state.brush();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { ++fills; }
    void drawPolygon(const QPointF*, int, PolygonDrawMode mode) override
    {
        // A polyline is counted as a line whatever brush is set. A closed polygon counts as a fill
        // only with a brush; without one it is a mere outline.
        if (mode == PolylineMode)
            ++polylines;
        else if (brush.style() != Qt::NoBrush)
            ++fills;
    }
    void drawPolygon(const QPoint* p, int n, PolygonDrawMode mode) override
    {
        // The base class converts the whole-number points and calls the overload above, so such a
        // shape is counted there, once. Counting here too would double it.
        QPaintEngine::drawPolygon(p, n, mode);
    }
    void drawRects(const QRect*, int) override
    {
        // One call counts as one fill, however many rectangles it brings, since a batch stands for
        // a single filled area.
        if (brush.style() != Qt::NoBrush)
            ++fills;
    }
    void drawRects(const QRectF*, int) override
    {
        if (brush.style() != Qt::NoBrush)
            ++fills;
    }
    Type type() const override { return QPaintEngine::User; }
    QBrush brush;
    int fills = 0;
    int polylines = 0;
};

class CountingDevice : public QPaintDevice
{
public:
    // The method is const but has to return a changeable engine, which is why the member is
    // mutable.
    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override
    {
        // The painter asks for these before it draws. The scaled pixel ratio has to be the ratio
        // times Qt's own factor; a 0 there would make the device's scale 0.
        switch (m) {
        case PdmWidth: return 400;
        case PdmHeight: return 300;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }
    mutable CountingEngine engine;
};

TEST_F(OverlayPane, IchimokuCloudIsOneFillPerRunOfTheSameSide)
{
    // Ramp bars: Senkou A above B from the tenth bar on; the first nine equal (A = B:
    // the "B above A" brush by the rule). Two runs: one fill each, not one per segment.
    const Example e = ReadExample(QStringLiteral("ichimoku-ramp"));
    auto* ich = Attach(new GraphDSeriesIchimoku(QStringLiteral("Ichimoku"), DrawStyleIchimoku_Cloud));
    // Attach has already replayed the pane's bars. They are removed so that only the ramp counts;
    // the bar without a price would break lines and add runs.
    ich->DeleteAllDSet();
    Feed(*ich, e);
    ich->RecalcDSet(GRM_DSet, 1);
    CountingDevice device;
    {
        // The inner block ends the painter before the counters are read, so all drawing has
        // reached the engine and the device outlives its painter.
        QPainter g(&device);
        ich->DoDraw(g);
    }
    EXPECT_EQ(device.engine.fills, 2);
    // Two span polylines and three lines at their own dates.
    EXPECT_EQ(device.engine.polylines, 5);
    // BB: one band, one fill.
    auto* bb = Attach(new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands));
    bb->DeleteAllDSet();
    Feed(*bb, e);
    bb->RecalcDSet(GRM_DSet, 1);
    CountingDevice bbDevice;
    {
        QPainter g(&bbDevice);
        bb->DoDraw(g);
    }
    EXPECT_EQ(bbDevice.engine.fills, 1);
    // The upper band, the lower band and the mean, each in one piece, as the ramp has no bar
    // without a value to break them.
    EXPECT_EQ(bbDevice.engine.polylines, 3);
}

}   // namespace DSeriesBandsTest
