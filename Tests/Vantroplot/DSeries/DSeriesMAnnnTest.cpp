// Moving-average overlays of the price pane and their manager: the averages of every
// unit against independently computed values, the manager's period commands, its
// stored overlays and their recreation, showing and hiding by period, and the price
// series' hooks.
#include "DSeriesTestSupport.h"
#include "RangeWalkCases.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "DSeries/GraphDSeriesxMAnnn.h"
#include "Labels/GraphLabelMAverages.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphSettings.h"

#include <QImage>
#include <QPainter>

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>
#include <cfloat>
#include <climits>
#include <map>

namespace DSeriesMAnnnTest {

constexpr double kNone = -DBL_MAX;

// Closes of each unit, and the averages of period 3 for them, printed by
// Tests/Vantroplot/Calc/data/kernel_reference.py (unit_closes; sma3 and ema3 rows),
// which computes both rules from their wording with exact fractions.
struct UnitCase
{
    const char* name;
    char16_t letter;
    int code;
    std::vector<double> closes;
    std::vector<double> sma3;
    std::vector<double> ema3;
};

const std::vector<UnitCase>& Cases()
{
    static const std::vector<UnitCase> cases = {
        {"Year", u'Y', 1, {50, 60, 55}, {kNone, 55.0, 55.0}, {kNone, 55.0, 55.0}},
        {"Quarter", u'Q', 2, {40, 44, 0, 48, 46}, {kNone, 42.0, kNone, 44.0, 46.0}, {kNone, 42.0, kNone, 44.0, 45.0}},
        {"Month", u'M', 3, {20, 22, 21, 25, 24, 23},
         {kNone, 21.0, 21.0, 22.666666666666668, 23.333333333333332, 24.0},
         {kNone, 21.0, 21.0, 23.0, 23.5, 23.25}},
        {"Week", u'W', 4, {10, 12, -1, 11, 13, 15, 14}, {kNone, 11.0, kNone, 11.0, 12.0, 13.0, 14.0},
         {kNone, 11.0, kNone, 11.0, 12.0, 13.5, 13.75}},
        {"Day", u'D', 5, {5, 6, 7, 8, 0, 9, 10, 12, 11},
         {kNone, 5.5, 6.0, 7.0, kNone, 8.0, 9.0, 10.333333333333334, 11.0},
         {kNone, 5.5, 6.0, 7.0, kNone, 8.0, 9.0, 10.5, 10.75}},
    };
    return cases;
}

// Weekday n from Monday 1 January 2024.
double Weekday(int n)
{
    return DSeriesTest::kMon + 7 * (n / 5) + n % 5;
}

// A price pane (the root of a chart tree) with a price series fed with the bars of
// Cases(), units interleaved in the list.
struct PricePane : ::testing::Test
{
    DovraField chart{QStringLiteral("Chart")};
    GraphForm* form = nullptr;
    GraphDSeriesOHLCv* price = nullptr;

    void SetUp() override
    {
        const RECT r{0, 0, 600, 300};
        form = new GraphForm(QStringLiteral("Price"), &r);
        form->CreateGridProps(nullptr, chart);
        price = new GraphDSeriesOHLCv(QStringLiteral("Price"), DrawStyleOHLCv_Candles);
        price->CreateGridProps(form, form->r_Props());
        form->AttachDSeries(price, QStringLiteral("Period"), QStringLiteral("Price"));
        price->Release();
        size_t longest = 0;
        for (const UnitCase& c : Cases())
            longest = std::max(longest, c.closes.size());
        for (size_t i = 0; i < longest; ++i)
            for (const UnitCase& c : Cases())
                if (i < c.closes.size()) {
                    const double close = c.closes[i];
                    price->AppendOHLCv(Weekday(int(i) * 7 + c.code), c.letter, close, close, close, close, 100);
                }
        form->SetPUnits(5);
    }
    void TearDown() override
    {
        form->DetachAll();
        form->Release();
    }

    ChartxMAnnnMgr* manager(CalcTypeMAnnn_e kind)
    {
        auto* m = new ChartxMAnnnMgr(form, kind);
        m->SetPriceSeries(price);
        m->SetChartCtrl(form);
        m->CreateGridProps(form, chart);
        managers.push_back(m);
        return m;
    }
    std::vector<ChartxMAnnnMgr*> managers;

    ~PricePane() override
    {
        for (ChartxMAnnnMgr* m : managers)
            m->Release();
    }

    static std::vector<double> Averages(GraphDSeriesxMAnnn& s, int unit)
    {
        std::vector<double> out;
        for (SMAnnnItem* item : s.UnitItems<SMAnnnItem>(unit))
            out.push_back(s.Average(item));
        return out;
    }
};

void ExpectAverages(const std::vector<double>& got, const std::vector<double>& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] == kNone)
            EXPECT_EQ(got[i], kNone) << what << " item " << i;
        else
            EXPECT_NEAR(got[i], want[i], 1e-12) << what << " item " << i;
    }
}

// The overlay's Y range starts at the first item in view when the unit's dates are in
// order; for every unit's dates and view it must be the walk's from the unit's first
// item (worked out here over the items' averages, a close of 0 leaving gaps).
TEST(MAnnnRange, AnswersAsTheWalkFromTheFirstItem)
{
    for (const RangeWalkCases::Dates& d : RangeWalkCases::DateRows()) {
        SCOPED_TRACE(d.name);
        GraphDSeriesxMAnnn s(2, CalcTypeMAnnn_SMA);
        for (size_t i = 0; i < d.dates.size(); ++i) {
            const double close = i % 4 == 2 ? 0.0 : 20.0 + double((i * 7) % 5) - 0.5 * double(i);
            s.AppendOHLCv(d.dates[i], u'D', close, close, close, close, 100);
        }
        s.RecalcDSet(GRM_DSet, 1);
        s.SetPUnits(EPUnits_Day);
        const auto items = s.UnitItems<SMAnnnItem>(EPUnits_Day);   // a bar without a date is not kept
        for (const RangeWalkCases::View& v : RangeWalkCases::ViewRows()) {
            SCOPED_TRACE(v.name);
            double lo = kNone, hi = kNone;
            for (const SMAnnnItem* item : items) {
                const double a = s.Average(item);
                if (!GraphDSeries_IsValidDate(item->ownDate) || a == kNone || item->ownDate < v.from)
                    continue;
                if (item->ownDate > v.to)
                    break;
                lo = lo > kNone ? std::min(lo, a) : a;
                hi = hi > kNone ? std::max(hi, a) : a;
            }
            double gotLo = 1.0, gotHi = 1.0;
            s.SummariseLimitsX(v.from, v.to, gotLo, gotHi);
            EXPECT_EQ(gotLo, lo);
            EXPECT_EQ(gotHi, hi);
            if (d.dates.size() > 4 && std::string(v.name) == "everything")
                EXPECT_GT(gotHi, 0.0);   // averages counted: the comparison is not of nones
        }
    }
}

TEST_F(PricePane, SimpleAndExponentialAveragesOfEveryUnit)
{
    ChartxMAnnnMgr* sma = manager(CalcTypeMAnnn_SMA);
    ChartxMAnnnMgr* ema = manager(CalcTypeMAnnn_EMA);
    sma->EnableMovingAverage(3, 1);
    ema->EnableMovingAverage(3, 1);
    GraphDSeriesxMAnnn* s = sma->SelectOverlay(3);
    GraphDSeriesxMAnnn* e = ema->SelectOverlay(3);
    ASSERT_TRUE(s && e);
    EXPECT_EQ(s->GetTag(), QStringLiteral("SMA003"));
    EXPECT_EQ(e->GetTag(), QStringLiteral("EMA003"));
    s->RecalcDSet(GRM_DSet, 1);
    e->RecalcDSet(GRM_DSet, 1);
    for (const UnitCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        ExpectAverages(Averages(*s, c.code), c.sma3, "SMA");
        ExpectAverages(Averages(*e, c.code), c.ema3, "EMA");
    }
    // Each overlay made its own label, tagged like it, holding its period.
    auto* label = dynamic_cast<GraphLabelxMAnnn*>(form->SelectLabel(QStringLiteral("EMA003")));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Periods(), 3u);
    EXPECT_EQ(e->GetParam_i(QStringLiteral("emaPERIODS")), 3);
    EXPECT_EQ(e->GetParam_i(QStringLiteral("Other")), INT_MIN);
}

TEST_F(PricePane, ThePeriodComesFromTheLabelAndBelowOneGivesNothing)
{
    ChartxMAnnnMgr* sma = manager(CalcTypeMAnnn_SMA);
    sma->EnableMovingAverage(3, 1);
    GraphDSeriesxMAnnn* s = sma->SelectOverlay(3);
    auto* label = s->SelectLabel();
    ASSERT_NE(label, nullptr);   // made when the overlay joined the pane
    s->RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(s->SelectLabel(), label);
    // A stored period of 0 is clamped to 1 when the label binds again.
    DovraData stored = label->r_GridProps().SelectItem(QStringLiteral("Periods")).r_data();
    stored = 0u;
    label->CreateGridProps(s, s->r_Properties());
    EXPECT_EQ(label->Periods(), 1u);
    // Period 1: the first valid close has none, every later one is its own average.
    s->RecalcDSet(GRM_DSet, 1);
    const std::vector<double> days = Averages(*s, 5);
    EXPECT_EQ(days[0], kNone);
    EXPECT_DOUBLE_EQ(days[1], 6.0);
    EXPECT_DOUBLE_EQ(days[8], 11.0);

    // Without a label the overlay's own period counts: 0 gives no value anywhere.
    GraphDSeriesxMAnnn bare(0, CalcTypeMAnnn_EMA);
    price->AppendIntoOHLCv(&bare);
    bare.RecalcDSet_SMA(5);
    for (double v : Averages(bare, 5))
        EXPECT_EQ(v, kNone);
}

TEST_F(PricePane, AveragesFollowAReloadOfTheBars)
{
    GraphDSeriesxMAnnn overlay(3, CalcTypeMAnnn_SMA);
    auto feed = [&](std::initializer_list<double> closes) {
        overlay.DeleteAllDSet();
        int day = 0;
        for (double c : closes)
            overlay.AppendOHLCv(Weekday(day++), u'D', c, c, c, c, 1);
        overlay.RecalcDSet_SMA(5);
    };
    feed({1, 2, 3});
    ExpectAverages(Averages(overlay, 5), {kNone, 1.5, 2.0}, "first fill");
    feed({10, 20, 30});   // as many bars again, other closes
    ExpectAverages(Averages(overlay, 5), {kNone, 15.0, 20.0}, "second fill");
    feed({10, 20, 30, 40});
    ExpectAverages(Averages(overlay, 5), {kNone, 15.0, 20.0, 30.0}, "longer fill");
}

TEST_F(PricePane, PeriodCommandTwiceAddsThenRemoves)
{
    ChartxMAnnnMgr* sma = manager(CalcTypeMAnnn_SMA);
    sma->ObjectEoD(1);
    sma->OnDSeriesRange(ID_SMA020);
    GraphDSeries* overlay = form->SelectDSeries(QStringLiteral("SMA020"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->GetObjectID(), unsigned(ID_SMA020));
    VantroCmdUI ui(ID_SMA020);
    sma->OnUpdateDSeriesRange(ui);
    EXPECT_EQ(ui.GetCheck(), 1);
    EXPECT_TRUE(ui.IsEnabled());
    sma->OnDSeriesRange(ID_SMA020);
    EXPECT_EQ(form->SelectDSeries(QStringLiteral("SMA020")), nullptr);
    VantroCmdUI after(ID_SMA020);
    sma->OnUpdateDSeriesRange(after);
    EXPECT_EQ(after.GetCheck(), 0);
    // An id outside the table does nothing.
    const int before = form->GetDSeriesCount();
    sma->OnDSeriesRange(ID_SMA200 + 1);
    EXPECT_EQ(form->GetDSeriesCount(), before);
}

TEST_F(PricePane, StoredOverlaysAreRecreatedByTable)
{
    // The manager item as an earlier session left it (older name, then renamed).
    DovraField old = chart.DeclareItem(QStringLiteral("DSeriesEMA"));
    struct Row { const char* name; DovraData value; bool kept; bool attached; };
    const Row rows[] = {
        {"DSeriesEMA020", DovraData(20u), true, true},
        {"DSeriesEMA050", DovraData(21u), false, false},     // name and period disagree
        {"DSeriesEMA1000", DovraData(1000u), false, false},  // period out of range
        {"DSeriesEMA005", DovraData(QStringLiteral("five")), false, false},   // unreadable
        {"DSeriesEMA010", DovraData(10u), true, false},      // stored hidden
        {"Unrelated", DovraData(7u), true, false},           // not an overlay item: left alone
    };
    for (const Row& r : rows)
        old.DeclareItem(QString::fromLatin1(r.name), r.value);
    old.SelectItem(QStringLiteral("DSeriesEMA010")).DeclareItem(QStringLiteral("EoD"), DovraData(0));
    ChartxMAnnnMgr* ema = manager(CalcTypeMAnnn_EMA);
    EXPECT_FALSE(chart.Exists(QStringLiteral("DSeriesEMA")));
    ASSERT_TRUE(chart.Exists(QStringLiteral("DSeriesMgrEMA")));
    ema->RecreateEMAaverages();
    const DovraField item = ema->r_Properties();
    for (const Row& r : rows) {
        EXPECT_EQ(item.Exists(QString::fromLatin1(r.name)), r.kept) << r.name;
        const QString tag = QString::fromLatin1(r.name).mid(7);
        EXPECT_EQ(form->SelectDSeries(tag) != nullptr, r.attached) << r.name;
    }
    EXPECT_EQ(ema->GetMAverState(20), EoD_Shown);
    EXPECT_EQ(ema->GetMAverState(10), 0);
}

TEST_F(PricePane, SwitchedOffOverlayIsNotRecreated)
{
    ChartxMAnnnMgr* sma = manager(CalcTypeMAnnn_SMA);
    sma->OnDSeriesRange(ID_SMA050);
    sma->OnDSeriesRange(ID_SMA040);
    sma->OnDSeriesRange(ID_SMA050);   // off again
    form->RemoveDSeries(QStringLiteral("SMA040"));
    sma->RecreateSMAaverages();
    EXPECT_NE(form->SelectDSeries(QStringLiteral("SMA040")), nullptr);
    EXPECT_EQ(form->SelectDSeries(QStringLiteral("SMA050")), nullptr);
}

TEST_F(PricePane, DisableByPeriodHidesThatOverlayAndItsLabelOnly)
{
    ChartxMAnnnMgr* sma = manager(CalcTypeMAnnn_SMA);
    sma->EnableMovingAverage(20, 1);
    sma->EnableMovingAverage(50, 1);
    for (unsigned p : {20u, 50u})
        sma->SelectOverlay(p)->RecalcDSet(GRM_DSet, 1);
    GraphLabel* l20 = form->SelectLabel(QStringLiteral("SMA020"));
    GraphLabel* l50 = form->SelectLabel(QStringLiteral("SMA050"));
    ASSERT_TRUE(l20 && l50);
    sma->DisableMovingAverage(20);
    EXPECT_EQ(sma->GetMAverState(20), 0);
    EXPECT_EQ(l20->IsObjectEoD(), 0);
    EXPECT_EQ(sma->GetMAverState(50), EoD_Shown);
    EXPECT_NE(l50->IsObjectEoD(), 0);
    // Through the label, as a click on the legend does: shows it again.
    EXPECT_EQ(sma->MAnnnEoD(l20), 1);
    EXPECT_EQ(sma->GetMAverState(20), EoD_Shown);
    EXPECT_NE(l20->IsObjectEoD(), 0);
    // Period 0 hides every label of the kind, the overlays stay shown.
    sma->DisableMovingAverage(0);
    EXPECT_EQ(l20->IsObjectEoD(), 0);
    EXPECT_EQ(l50->IsObjectEoD(), 0);
    EXPECT_EQ(sma->GetMAverState(50), EoD_Shown);
}

TEST_F(PricePane, PriceSeriesHooksReachTheManagers)
{
    ChartxMAnnnMgr* sma = manager(CalcTypeMAnnn_SMA);
    ChartxMAnnnMgr* ema = manager(CalcTypeMAnnn_EMA);
    sma->EnableMovingAverage(10, 1);
    ema->EnableMovingAverage(10, 1);
    for (ChartxMAnnnMgr* m : {sma, ema})
        m->SelectOverlay(10)->RecalcDSet(GRM_DSet, 1);
    GraphLabel* emaLabel = form->SelectLabel(QStringLiteral("EMA010"));
    ASSERT_NE(emaLabel, nullptr);
    EXPECT_EQ(price->MAnnnEoD_(emaLabel), 1);   // the EMA manager hides it
    EXPECT_EQ(ema->GetMAverState(10), 0);
    EXPECT_EQ(sma->GetMAverState(10), EoD_Shown);
    EXPECT_EQ(price->MAnnnEoD_(form->SelectLabel(QStringLiteral("OHLC"))), 0);
    price->DisableMovingAverage_(10);
    EXPECT_EQ(sma->GetMAverState(10), 0);
    price->EnableMovingAverage_(10, 1);
    EXPECT_EQ(sma->GetMAverState(10), EoD_Shown);
    EXPECT_EQ(ema->GetMAverState(10), EoD_Shown);
}

TEST_F(PricePane, MenuItemsGoBeforeTheAnchor)
{
    ChartxMAnnnMgr* ema = manager(CalcTypeMAnnn_EMA);
    QMenu menu;
    auto* anchor = new QAction(QStringLiteral("Moving averages"), &menu);
    VantroAction_Bind(anchor, ID_EMAAnchor, nullptr);
    menu.addAction(anchor);
    EXPECT_EQ(ema->AddMenuItems(&menu), 1);
    QStringList texts;
    for (QAction* a : menu.actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"EMA005", "EMA010", "EMA020", "EMA040", "EMA050", "EMA100", "EMA200", "-",
                                  "Moving averages"}));
    QMenu empty;
    EXPECT_EQ(ema->AddMenuItems(&empty), 0);
}

TEST_F(PricePane, ValuesForScripts)
{
    ChartxMAnnnMgr* sma = manager(CalcTypeMAnnn_SMA);
    sma->EnableMovingAverage(3, 1);
    GraphDSeriesxMAnnn* s = sma->SelectOverlay(3);
    s->RecalcDSet(GRM_DSet, 1);
    s->QzPyw_FastForward(5);   // the cursor on the last day
    EXPECT_DOUBLE_EQ(s->GetValue_d(QStringLiteral("sma"), 5, 0), 11.0);
    EXPECT_EQ(s->GetValue_d(QStringLiteral("EMA"), 5, 0), kNone);
    EXPECT_DOUBLE_EQ(s->GetLastValue(QStringLiteral("Close")), 11.0);   // the last day is the last item
    EXPECT_EQ(s->GetLastValue(QStringLiteral("close")), 0.0);
    GraphDSeriesxMAnnn empty(5, CalcTypeMAnnn_SMA);
    EXPECT_EQ(empty.GetLastValue(QStringLiteral("Close")), kNone);
}

TEST_F(PricePane, ManagerCopiesHoldTheirOwnPaneReference)
{
    const int before = form->GetRefCount();
    ChartxMAnnnMgr* sma = manager(CalcTypeMAnnn_SMA);
    EXPECT_EQ(form->GetRefCount(), before + 1);
    {
        ChartxMAnnnMgr copy(*sma);
        EXPECT_EQ(form->GetRefCount(), before + 2);
        EXPECT_EQ(copy.Kind(), CalcTypeMAnnn_SMA);
        EXPECT_EQ(copy.GetPriceSeries(), price);
    }
    EXPECT_EQ(form->GetRefCount(), before + 1);
    EXPECT_EQ(sma->RecalcLayout(0), 0u);
}

// The overlay drawn on linear test axes (a day 20 pixels from x = 20 at Monday 1
// January 2024, a price unit 10 pixels up from y = 250 at 0): a line in the label's
// pen through the averages, broken where an item has none.
TEST_F(PricePane, OverlayDrawsItsLineInTheLabelPen)
{
    GraphDSeriesxMAnnn overlay(2, CalcTypeMAnnn_SMA);
    overlay.CreateGridProps(form, chart);
    const double closes[] = {10, 12, 14, 0, 16, 18};
    for (int day = 0; day < 6; ++day)
        overlay.AppendOHLCv(Weekday(day), u'D', closes[day], closes[day], closes[day], closes[day], 1);
    form->AttachDSeries(&overlay, QStringLiteral("Period"), QStringLiteral("Price"));
    DSeriesTest::LinearTestAxis x(QStringLiteral("Period"), DSeriesTest::kMon, 20, 20);
    DSeriesTest::LinearTestAxis y(QStringLiteral("Price"), 0, 250, 10);
    x.Place(0, 300, 400);   // the plot the drawing is clipped to
    y.Place(0, 300, 300);
    overlay.SetMapAxisX(&x);
    overlay.SetMapAxisY(&y);
    overlay.SetPUnits(5);
    overlay.RecalcDSet(GRM_DSet, 1);
    GraphLabelxMAnnn* label = overlay.SelectLabel();
    ASSERT_NE(label, nullptr);
    label->Settings().Find(QStringLiteral("PenMAnnn"))->member(*label) =
        DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0x000000FF));
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter g(&image);
        overlay.DoDraw(g);
    }
    // Averages by hand (window of 2, the 0 passed over): none, 11, 13, none, 15, 17, at
    // the weekdays Mon..Fri and the next Monday: x = 20 + 20 * calendar day + centre.
    const int c = overlay.BarCenterOS();
    auto reddish = [&](int px, int py) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QRgb p = image.pixel(px + dx, py + dy);
                if (qRed(p) - qGreen(p) > 60)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(reddish(50 + c, 130));    // halfway from 11 (Tue) to 13 (Wed): 12
    EXPECT_TRUE(reddish(130 + c, 90));    // halfway from 15 (Fri) to 17 (Monday after): 16
    for (int py = 60; py < 160; ++py)     // Thursday has none: no line from Wednesday to Friday
        EXPECT_FALSE(reddish(80 + c, py)) << py;
    EXPECT_DOUBLE_EQ(label->LegendValue(), 17.0);
    overlay.SetMapAxisX(nullptr);
    overlay.SetMapAxisY(nullptr);
    form->RemoveDSeries(overlay.GetTag());
}

}   // namespace DSeriesMAnnnTest
