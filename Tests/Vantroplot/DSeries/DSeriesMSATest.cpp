// The momentum-structure pane (MSA) and its label: the worked example of the average's
// window, the changes and run counts, the candle codes and Heikin-Ashi bars of the
// relative prices, the visible range (none when nothing counts), periods below 1, the
// seven draw styles, the legend, value answers; the label's settings, migrations,
// edits, pages, paste rule, menu and commands. The values of the fixture's bars are
// compared with the independent reference in IndicatorReferenceTest.
//
// Expected numbers are worked by hand from the rules of the series: the first close
// only starts, every later close joins a window of the last `period` closes, each price
// minus the window's mean; changes against the previous close; trend codes and
// Heikin-Ashi bars as the price bars define them, over the relative prices.
#include "DSeriesPaneFixture.h"
#include "RangeWalkCases.h"

#include "CQelpropertiesWnd.h"
#include "DSeries/GraphDSeriesMSA.h"
#include "DovrauiCommands.h"
#include "Labels/GraphLabelMSA.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <climits>
#include <gtest/gtest.h>

namespace DSeriesMSATest {

using DSeriesTest::kMon;
constexpr double N = kCalcNone;

// Five bars (open, high, low, close) of the hand-worked example, period 3.
struct Bar
{
    double open, high, low, close;
};
constexpr Bar kBars[] = {
    {9, 11, 8, 10}, {10.5, 12, 10, 11}, {11, 12.5, 11, 12}, {12, 14, 12, 13}, {13, 13, 11, 11},
};

// Day k at x 10 + 10 k; value v at y 150 - (v + 10) * 10 (0 at 50, 1 at 40, -1 at 60).
class MSAPane : public DSeriesTest::IndicatorPane
{
public:
    MSAPane() : IndicatorPane(10, -10, 150, 10) {}
    DSeriesTest::PaneBars DefaultBars() const override { return {}; }

    // The series fed with `bars` (unit 'D'), its label's period set before the
    // calculation when `period` is given.
    GraphDSeriesMSA* MakeMSA(int draw = DrawStyleOHLCv_Lines, int period = 3, const std::vector<Bar>& bars = All())
    {
        trees.emplace_back(QStringLiteral("Chart"));
        if (period != INT_MIN)
            trees.back()
                .DeclareItem(QStringLiteral("DSeriesMSA"))
                .DeclareItem(QStringLiteral("MSA"))
                .DeclareItem(QStringLiteral("PeriodsMSA"), DovraData(period));
        auto* s = new GraphDSeriesMSA(QStringLiteral("MSA"), DrawStyleMSA_e(draw));
        s->CreateGridProps(form, trees.back());
        form->AttachDSeries(s, QStringLiteral("Period"), QStringLiteral("Value"));
        s->SetMapAxisX(x);
        s->SetMapAxisY(y);
        s->SetPUnits(5);
        for (size_t i = 0; i < bars.size(); ++i)
            s->AppendOHLCv(kMon + double(i), u'D', bars[i].open, bars[i].high, bars[i].low, bars[i].close, 100.0);
        s->RecalcDSet(GRM_DSet, 1);
        made.push_back(s);
        return s;
    }
    static std::vector<Bar> All() { return {std::begin(kBars), std::end(kBars)}; }
    GraphLabelMSA* LabelMSA() { return dynamic_cast<GraphLabelMSA*>(form->SelectLabel(QStringLiteral("MSA"))); }
    std::vector<int> Codes(GraphDSeriesMSA* s, size_t code)
    {
        std::vector<int> out;
        for (const GraphDSet* item : s->UnitItems(5))
            out.push_back(s->Code(item, code));
        return out;
    }
    // Stores a colour of a style sub-item (before the label's first latch of that style).
    void SetColour(const char* style, const char* key, COLORREF colour)
    {
        DovraData stored = LabelMSA()->r_GridProps().SelectItem(QString::fromLatin1(style)).SelectItem(QString::fromLatin1(key)).r_data();
        stored = unsigned(colour);
    }
    QImage Paint(GraphDSeriesMSA* s)
    {
        QImage image(400, 300, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter g(&image);
        s->DoDraw(g);
        return image;
    }
    static bool Near(const QImage& image, int x, int y, QRgb colour)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.pixel(x + dx, y + dy) == colour)
                    return true;
        return false;
    }
};

const QRgb kBlack = QColor(Qt::black).rgb();
const QRgb kRed = QColor(Qt::red).rgb();
const QRgb kGreen = QColor(Qt::green).rgb();
const QRgb kWhite = QColor(Qt::white).rgb();

// --- Calculation ----------------------------------------------------------------------------

TEST_F(MSAPane, AverageWindowAndOffsets)
{
    auto* s = MakeMSA();
    // Windows {11}, {11, 12}, {11, 12, 13}, {12, 13, 11}: the first close only starts.
    EXPECT_EQ(Column(s, MSA_Average), (std::vector<double>{N, 11.0, 11.5, 12.0, 12.0}));
    EXPECT_EQ(Column(s, MSA_Open), (std::vector<double>{N, -0.5, -0.5, 0.0, 1.0}));
    EXPECT_EQ(Column(s, MSA_High), (std::vector<double>{N, 1.0, 1.0, 2.0, 1.0}));
    EXPECT_EQ(Column(s, MSA_Low), (std::vector<double>{N, -1.0, -0.5, 0.0, -1.0}));
    EXPECT_EQ(Column(s, MSA_Close), (std::vector<double>{N, 0.0, 0.5, 1.0, -1.0}));
    EXPECT_EQ(Column(s, MSA_Change), (std::vector<double>{N, 1.0, 1.0, 1.0, -2.0}));
    EXPECT_EQ(Column(s, MSA_Percent)[1], 10.0);
    EXPECT_DOUBLE_EQ(Column(s, MSA_Percent)[4], -2.0 / 13.0 * 100.0);
    // Rises stop at the rise as high just before; the fall of 2 at the first item, which
    // has no change (the deepest fall): 4 back.
    EXPECT_EQ(Codes(s, MSA_Runs), (std::vector<int>{0, 0, 1, 1, 4}));
}

TEST_F(MSAPane, CandleCodesAndHeikinAshiOfTheRelativeBars)
{
    auto* s = MakeMSA();
    // The first relative bar has no code; then up-up (1), up-up, down-down (6).
    EXPECT_EQ(Codes(s, MSA_Trend), (std::vector<int>{0, 0, 1, 1, 6}));
    // Heikin-Ashi from the second relative bar on: close = mean of the four, open = mean
    // of the previous bar's own open and close.
    EXPECT_EQ(Column(s, MSA_HAClose), (std::vector<double>{N, N, 0.125, 0.75, 0.0}));
    EXPECT_EQ(Column(s, MSA_HAOpen), (std::vector<double>{N, N, -0.25, 0.0, 0.5}));
    EXPECT_EQ(Column(s, MSA_HAHigh), (std::vector<double>{N, N, 1.0, 2.0, 1.0}));
    EXPECT_EQ(Column(s, MSA_HALow), (std::vector<double>{N, N, -0.5, 0.0, -1.0}));
    // No code while the previous bar has no Heikin-Ashi close.
    EXPECT_EQ(Codes(s, MSA_HATrend), (std::vector<int>{0, 0, 0, 1, 6}));
}

TEST_F(MSAPane, MissingClosesTakeNoPartAndPeriodsBelowOneCountAsOne)
{
    std::vector<Bar> bars = All();
    bars[2].close = N;
    auto* s = MakeMSA(DrawStyleOHLCv_Lines, 3, bars);
    EXPECT_EQ(Column(s, MSA_Average), (std::vector<double>{N, 11.0, N, 12.0, 35.0 / 3.0}));
    EXPECT_EQ(Column(s, MSA_Open)[2], N);
    EXPECT_EQ(Column(s, MSA_Change), (std::vector<double>{N, 1.0, N, 2.0, -2.0}));

    for (int period : {0, -4}) {
        SCOPED_TRACE(period);
        form->DropLabel(LabelMSA());   // the pane's label, with its own period, would be found
        auto* one = MakeMSA(DrawStyleOHLCv_Lines, period);
        EXPECT_EQ(Column(one, MSA_Average), (std::vector<double>{N, 11.0, 12.0, 13.0, 11.0}));
        EXPECT_EQ(Column(one, MSA_Close), (std::vector<double>{N, 0.0, 0.0, 0.0, 0.0}));
        form->RemoveDSeries(QStringLiteral("MSA"));
    }
}

// The visible range starts at the first item in view when the unit's dates are in
// order; for every unit's dates and view it must be the walk's from the unit's first
// item (worked out here over the items' relative lows and highs).
class MSARange : public MSAPane, public ::testing::WithParamInterface<size_t>
{
};

TEST_P(MSARange, AnswersAsTheWalkFromTheFirstItem)
{
    const RangeWalkCases::Dates& d = RangeWalkCases::DateRows()[GetParam()];
    auto* s = MakeMSA(DrawStyleOHLCv_Lines, 2, {});
    for (size_t i = 0; i < d.dates.size(); ++i) {
        const double close = 10.0 + double((i * 7) % 5) - 0.75 * double(i);
        s->AppendOHLCv(d.dates[i], u'D', close - 0.5, close + 1.0 + 0.25 * double(i % 3), close - 1.5, close, 100.0);
    }
    s->RecalcDSet(GRM_DSet, 1);
    const auto items = s->UnitItems(5);
    EXPECT_EQ(items.datesInOrder(), d.inOrder);
    for (const RangeWalkCases::View& v : RangeWalkCases::ViewRows()) {
        SCOPED_TRACE(v.name);
        double lo = N, hi = N;
        for (const GraphDSet* item : items) {
            if (!GraphDSeries_IsValidDate(item->date) || item->date < v.from)
                continue;
            if (item->date > v.to)
                break;
            const double low = s->Field(item, MSA_Low), high = s->Field(item, MSA_High);
            if (low > N)
                lo = lo > N ? std::min(lo, low) : low;
            if (high > N)
                hi = hi > N ? std::max(hi, high) : high;
        }
        const double m = std::max(lo > N ? std::abs(lo) : 0.0, hi > N ? std::abs(hi) : 0.0);
        const double wantLo = lo > N || hi > N ? -m : N, wantHi = lo > N || hi > N ? m : N;
        double gotLo = 1.0, gotHi = 1.0;
        s->SummariseLimitsX(v.from, v.to, gotLo, gotHi);
        EXPECT_EQ(gotLo, wantLo);
        EXPECT_EQ(gotHi, wantHi);
        if (d.dates.size() > 4 && std::string(v.name) == "everything")
            EXPECT_GT(gotHi, 0.0);   // values counted: the comparison is not of nones
    }
}

INSTANTIATE_TEST_SUITE_P(Dates, MSARange, ::testing::Range<size_t>(0, RangeWalkCases::DateRows().size()),
                         [](const auto& info) { return RangeWalkCases::DateRowName(info.param); });

TEST_F(MSAPane, VisibleRangeIsSymmetricAndNoneWithoutItems)
{
    auto* s = MakeMSA();
    double lo = 0, hi = 0;
    s->SummariseLimitsX(kMon, kMon + 10, lo, hi);
    EXPECT_EQ(lo, -2.0);   // lows down to -1, highs up to 2
    EXPECT_EQ(hi, 2.0);
    s->SummariseLimitsX(kMon + 4, kMon + 4, lo, hi);
    EXPECT_EQ(lo, -1.0);
    EXPECT_EQ(hi, 1.0);
    s->SummariseLimitsX(kMon + 20, kMon + 30, lo, hi);
    EXPECT_EQ(lo, N);
    EXPECT_EQ(hi, N);
}

TEST_F(MSAPane, ValueAnswers)
{
    auto* s = MakeMSA();
    EXPECT_EQ(s->GetValue_d(QStringLiteral("pc"), 5, 0), N);   // the first item: no change
    EXPECT_EQ(s->GetValue_i(QStringLiteral("PBage"), 5, 0), 0);
    ASSERT_EQ(s->QzPyw_FastForward(5), 1);
    EXPECT_EQ(s->GetValue_d(QStringLiteral("PD"), 5, 0), -2.0);
    EXPECT_EQ(s->GetValue_d(QStringLiteral("pd"), 5, -1), 1.0);
    EXPECT_EQ(s->GetValue_i(QStringLiteral("pbage"), 5, 0), 4);
    EXPECT_EQ(s->GetValue_d(QStringLiteral("Other"), 5, 0), N);
    EXPECT_EQ(s->GetValue_i(QStringLiteral("Other"), 5, 0), INT_MIN);
    EXPECT_EQ(s->GetParam_i(QStringLiteral("PeriodsMSA")), INT_MIN);
    EXPECT_EQ(s->GetParam_d(QStringLiteral("PeriodsMSA")), N);
    EXPECT_EQ(s->GetLastValue(QString()), N);
    EXPECT_EQ(s->MapDate2value(kMon + 1, QString()), N);
    EXPECT_EQ(s->GetCalcType(), 2);
    EXPECT_EQ(s->SignalsEnabled(), 0);
}

// --- Drawing --------------------------------------------------------------------------------

TEST_F(MSAPane, LineOfTheCloseOffsetInTheUpAndDownPens)
{
    auto* s = MakeMSA(DrawStyleOHLCv_Lines);
    SetColour("Lines", "ColorUp", 0x00FF00);
    SetColour("Lines", "ColorDown", 0x0000FF);
    const QImage image = Paint(s);
    // Points at x 10 + 10 k + 3: (23, 50), (33, 45), (43, 40), (53, 60).
    EXPECT_TRUE(Near(image, 28, 47, kGreen));   // rising
    EXPECT_TRUE(Near(image, 48, 50, kRed));     // falling
    EXPECT_FALSE(Near(image, 13, 50, kGreen) || Near(image, 13, 50, kRed));   // the first item has no value
    const auto items = s->UnitItems(5);
    EXPECT_EQ(items[0]->clientX, 13);   // still placed
    EXPECT_EQ(items[4]->clientX, 53);
    EXPECT_EQ(LabelMSA()->LegendValue(), -1.0);
}

TEST_F(MSAPane, OHLCAndHighLowBars)
{
    auto* s = MakeMSA(DrawStyleOHLCv_OHLC);
    QImage image = Paint(s);
    // Day 4 (close -1 below open 1, red) at x 50: 40 .. 60, open tick left at 40, close
    // tick right at 60; day 3 (black) at x 40: 30 .. 50.
    EXPECT_TRUE(Near(image, 50, 50, kRed));
    EXPECT_TRUE(Near(image, 48, 40, kRed));
    EXPECT_TRUE(Near(image, 52, 60, kRed));
    EXPECT_TRUE(Near(image, 40, 35, kBlack));
    EXPECT_EQ(s->UnitItems(5)[0]->clientX, -1);   // no relative high or low: not drawn
    EXPECT_EQ(s->UnitItems(5)[4]->clientX, 50);

    s->SetDrawStyle(DrawStyleOHLCv_HL);
    image = Paint(s);
    EXPECT_TRUE(Near(image, 50, 50, kRed));
    EXPECT_EQ(image.pixel(53, 60), kWhite);   // no ticks
    EXPECT_EQ(image.pixel(47, 40), kWhite);
}

TEST_F(MSAPane, CandlesAndHeikinAshiFromTheRelativePrices)
{
    auto* s = MakeMSA(DrawStyleOHLCv_Candles);
    QImage image = Paint(s);
    // Day 4: code 6, body 40 .. 60 filled red from x 51 to 57; day 3: code 1, hollow
    // black body 40 .. 50 from x 41 to 47.
    EXPECT_EQ(image.pixel(54, 50), kRed);
    EXPECT_EQ(image.pixel(44, 45), kWhite);
    EXPECT_EQ(image.pixel(41, 45), kBlack);
    EXPECT_EQ(s->UnitItems(5)[4]->clientX, 51);
    EXPECT_EQ(LabelMSA()->LegendValue(), -1.0);

    s->SetDrawStyle(DrawStyleOHLCv_HeikinAshi);
    image = Paint(s);
    // Day 4: open 0.5 (45), close 0 (50), code 6: filled red; day 2 has Heikin-Ashi
    // values but no code (down pen, hollow); day 1 has none.
    EXPECT_EQ(image.pixel(54, 47), kRed);
    EXPECT_EQ(s->UnitItems(5)[1]->clientX, -1);
    EXPECT_EQ(s->UnitItems(5)[2]->clientX, 31);
    EXPECT_EQ(LabelMSA()->LegendValue(), 0.0);   // the last Heikin-Ashi close
}

TEST_F(MSAPane, PercentAndBarsStylesAndNoLabelDrawNothing)
{
    auto* s = MakeMSA(DrawStyleOHLCv_Lines);
    Paint(s);
    EXPECT_TRUE(Calc_Has(LabelMSA()->LegendValue()));
    for (int style : {int(DrawStyleOHLCv_Percent), int(DrawStyleOHLCv_Bars), 9}) {
        SCOPED_TRACE(style);
        s->SetDrawStyle(style);
        const QImage image = Paint(s);
        QImage blank(400, 300, QImage::Format_ARGB32);
        blank.fill(Qt::white);
        EXPECT_EQ(image, blank);
        for (const GraphDSet* item : s->UnitItems(5))
            EXPECT_EQ(item->clientX, -1);
        EXPECT_EQ(LabelMSA()->LegendValue(), kCalcNone);   // nothing drawn: no value in the legend
    }
    // A series that never calculated has no label and draws nothing.
    GraphDSeriesMSA lone(QStringLiteral("Lone"), DrawStyleOHLCv_Lines);
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    lone.DoDraw(g);
    g.end();
    EXPECT_EQ(image.pixel(50, 50), kWhite);
}

// --- Label ----------------------------------------------------------------------------------

TEST_F(MSAPane, LabelIsMadeOnceWithItsSettingsInOrder)
{
    auto* s = MakeMSA(DrawStyleOHLCv_Lines, INT_MIN);
    GraphLabelMSA* label = LabelMSA();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetOwnerSeries(), s);
    EXPECT_EQ(label->GetName(), QStringLiteral("MSA"));
    EXPECT_EQ(label->LabelPriority(), 2000);
    s->RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(LabelMSA(), label);
    const DovraField own = trees.back().SelectObject(QStringLiteral("DSeriesMSA\\MSA"));
    ASSERT_TRUE(own);
    EXPECT_EQ(label->r_GridProps(), own);
    QStringList names;
    for (int i = 0; i < own.GetCount(); ++i)
        names << own.Child(i).GetName();
    EXPECT_EQ(names, (QStringList{"PeriodsMSA", "OHLC", "HL", "Candles", "Heikin-Ashi", "Lines", "Bars", "Percent"}));
    EXPECT_EQ(own.SelectItem(QStringLiteral("PeriodsMSA")).r_data().c_int(), 20);
    EXPECT_EQ(label->Period(), 20);
    // The style sets carry the price label's defaults.
    EXPECT_EQ(own.SelectObject(QStringLiteral("OHLC\\ColorDown")).r_data().c_uint(), 0x0000FFu);
    EXPECT_EQ(own.SelectObject(QStringLiteral("Lines\\LineWidth")).r_data().c_int(), 2);
    EXPECT_FALSE(own.SelectObject(QStringLiteral("Bars\\LineWidth")));
    EXPECT_EQ(Column(s, MSA_Average)[4], 47.0 / 4.0);   // the window grows up to 20
}

TEST_F(MSAPane, StoredItemsOfTheOlderLayoutAreDropped)
{
    DovraField tree(QStringLiteral("Chart"));
    DovraField own = tree.DeclareItem(QStringLiteral("DSeriesMSA")).DeclareItem(QStringLiteral("MSA"));
    for (const char* older : {"LineWidth", "DSeriesBars", "DSeriesOpMSA", "DSeriesLines", "PenUp", "PenDown", "PenMSA"})
        own.DeclareItem(QString::fromLatin1(older), DovraData(1));
    own.DeclareItem(QStringLiteral("LineWidth"), DovraData(2));
    own.DeclareItem(QStringLiteral("PeriodsMSA"), DovraData(QStringLiteral("many")));
    GraphDSeriesMSA series(QStringLiteral("MSA"), DrawStyleOHLCv_Lines);
    series.CreateGridProps(nullptr, tree);
    GraphLabelMSA label(&series);
    label.CreateGridProps(&series, series.ClassItem());
    EXPECT_EQ(label.r_GridProps(), own);
    for (const char* older : {"LineWidth", "DSeriesBars", "DSeriesOpMSA", "DSeriesLines", "PenUp", "PenDown", "PenMSA"})
        EXPECT_FALSE(own.SelectItem(QString::fromLatin1(older))) << older;
    // A stored period of the wrong type falls back to the default.
    EXPECT_EQ(label.Period(), 20);
    EXPECT_EQ(own.SelectItem(QStringLiteral("PeriodsMSA")).r_data().c_int(), 20);
}

TEST_F(MSAPane, MarkedEditsReachTheCurrentValuesAndThePeriodRecalculates)
{
    auto* s = MakeMSA(DrawStyleOHLCv_OHLC);
    GraphLabelMSA* label = LabelMSA();
    label->LatchDrawStyle();
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("ColorUp"), DovraData(0x00AA00u), "$LabelMSA"), 1), 1);
    EXPECT_EQ(label->ColorUp(), 0x00AA00u);
    EXPECT_EQ(label->UpPen().lopnColor, 0x000000u);   // pens follow at the next style change
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("LineWidth"), DovraData(4), "$LabelMSA"), 1), 1);
    EXPECT_EQ(label->LineWidth(), 4);
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("PeriodsMSA"), DovraData(1), "$LabelMSA"), 1), 1);
    EXPECT_EQ(label->Period(), 1);
    EXPECT_EQ(Column(s, MSA_Average), (std::vector<double>{N, 11.0, 12.0, 13.0, 11.0}));
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("Other"), DovraData(1), "$LabelMSA"), 1), 0);
    // Unmarked and percent-page edits are the base's: no current value changes.
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("ColorDown"), DovraData(0x111111u), nullptr), 1), 0);
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("ColorDown"), DovraData(0x111111u), "$PERCENT"), 1), 0);
    EXPECT_EQ(label->ColorDown(), 0x0000FFu);
}

TEST_F(MSAPane, PagesByStyle)
{
    auto* s = MakeMSA();
    GraphLabelMSA* label = LabelMSA();
    struct Case
    {
        int style;
        const char* references;
        const char* cosmetics;
        const char* item;   // the sub-item the colour rows edit
        int rows;
    };
    const Case cases[] = {
        {1, "Momentum Structural Analysis (MSA) Line Chart, reference URL's", "Line chart display cosmetics", "Lines", 3},
        {2, "Momentum Structural Analysis (MSA) OHLC Chart, reference URL's",
         "Open, High, Low, Close (OHLC) display cosmetics", "OHLC", 3},
        {3, "Momentum Structural Analysis (MSA) Candle Chart, reference URL's",
         "Open, High, Low, Close (Candles) display cosmetics", "Candles", 3},
        {5, "Momentum Structural Analysis (MSA) High-Low Chart, reference URL's", "High, Low (HL) display cosmetics",
         "HL", 3},
        // The "Bars" page edits the colours the style latches (the set has no width).
        {6, "Momentum Structural Analysis (MSA) Bars Chart, reference URL's", "High, Low (Bars) display cosmetics",
         "Bars", 2},
        {7, "Momentum Structural Analysis (MSA) Heikin-Ashi Chart, reference URL's",
         "Open, High, Low, Close (Candles) display cosmetics", "Heikin-Ashi", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        CQelpropertiesWnd pane;
        s->SetDrawStyle(c.style);
        label->DoLabelProperties(s, SNK_Properties, true);
        EXPECT_EQ(label->LatchedDrawStyle(), c.style);   // latched before the page
        const auto rows = pane.GetTopRows();
        ASSERT_EQ(rows.size(), 4);
        EXPECT_EQ(rows[0]->GetName(), QStringLiteral("External (MSA) web references"));
        EXPECT_EQ(rows[0]->GetDescription(), QString::fromLatin1(c.references));
        EXPECT_EQ(rows[1]->GetName(), QStringLiteral("Calculations"));
        EXPECT_EQ(rows[1]->GetDescription(), QStringLiteral("Momentum Structure Analysis calculation parameters"));
        ASSERT_EQ(rows[1]->GetSubItemsCount(), 1);
        EXPECT_EQ(rows[1]->GetSubItem(0)->GetName(), QStringLiteral("Periods MSA"));
        EXPECT_EQ(rows[1]->GetSubItem(0)->GetBoundField(), label->r_GridProps().SelectItem(QStringLiteral("PeriodsMSA")));
        EXPECT_EQ(rows[2]->GetName(), QStringLiteral("Cosmetics"));
        EXPECT_EQ(rows[2]->GetDescription(), QString::fromLatin1(c.cosmetics));
        ASSERT_EQ(rows[2]->GetSubItemsCount(), c.rows);
        const DovraField up = label->r_GridProps().SelectItem(QString::fromLatin1(c.item)).SelectItem(QStringLiteral("ColorUp"));
        EXPECT_EQ(rows[2]->GetSubItem(0)->GetBoundField(), up);
        EXPECT_TRUE(up.r_Attr().Exists(QStringLiteral("$LabelMSA")));
    }
    // Draw style 4: the price label's percent page.
    CQelpropertiesWnd pane;
    s->SetDrawStyle(DrawStyleOHLCv_Percent);
    label->DoLabelProperties(s, SNK_Properties, true);
    ASSERT_EQ(pane.GetTopRows().size(), 2);
    EXPECT_EQ(pane.GetTopRows()[0]->GetName(), QStringLiteral("OHLC Data Series (Percent)"));
}

TEST_F(MSAPane, PasteTakesOnlyItsOwnNameAndChangesNoSetting)
{
    MakeMSA();
    GraphLabelMSA* label = LabelMSA();
    const int period = label->Period();
    DovraField own(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("MSA")));
    own.DeclareItem(QStringLiteral("PeriodsMSA"), DovraData(9));
    label->PasteGridProps(own, 1);
    EXPECT_EQ(label->Period(), period);
    DovraField other(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("PBars")));
    other.DeclareItem(QStringLiteral("PeriodsMSA"), DovraData(9));
    testing::internal::CaptureStdout();
    label->PasteGridProps(other, 1);
    const std::string dumped = testing::internal::GetCapturedStdout();
    EXPECT_NE(dumped.find("PBars"), std::string::npos);
    EXPECT_EQ(label->Period(), period);
}

TEST_F(MSAPane, MenuAndCommands)
{
    auto* s = MakeMSA(DrawStyleOHLCv_Lines);
    GraphLabelMSA* label = LabelMSA();
    QPoint at;
    QMenu* menu = label->DoContextMenu(nullptr, at);
    ASSERT_NE(menu, nullptr);
    QStringList lines;
    for (QAction* a : menu->actions())
        lines << (a->isSeparator() ? QStringLiteral("-") : QStringLiteral("%1 %2").arg(VantroAction_Id(a)).arg(a->text()));
    EXPECT_EQ(lines, (QStringList{"33552 Simple Moving Average", "33551 Exponential Moving Average", "-",
                                  "33553 Price offsets", "33554 Percent offsets", "-", "33556 Hi Lo",
                                  "33555 Open Hi Lo Close", "33560 Candles", "33562 Heikin-Ashi", "33561 Line",
                                  "33563 Bars", "-", "33182 Copy", "33183 Paste", "-", "32991 Properties..."}));

    // Draw styles: set and radio-marked.
    const std::pair<unsigned, int> styles[] = {{33556, 5}, {33555, 2}, {33560, 3}, {33562, 7}, {33561, 1}, {33563, 6}};
    for (const auto& [id, style] : styles) {
        SCOPED_TRACE(id);
        label->OnLabelContextRange(id);
        EXPECT_EQ(s->GetDrawStyle(), style);
        VantroCmdUI ui(id);
        label->OnUpdateLabelContextRange(ui);
        EXPECT_TRUE(ui.IsEnabled());
        EXPECT_EQ(ui.GetCheck(), 1);
        VantroCmdUI other(id == 33561 ? 33556 : 33561);
        label->OnUpdateLabelContextRange(other);
        EXPECT_EQ(other.GetCheck(), 0);
    }
    // The average's kind: bit 4 or 8, the other cleared; the offsets' commands change nothing.
    const struct
    {
        unsigned id;
        int before, after;
    } kinds[] = {{33552, 8, 4}, {33552, 11, 7}, {33551, 4, 8}, {33551, 7, 11}, {33553, 5, 5}, {33554, 6, 6}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.id);
        s->SetCalcType(k.before);
        label->OnLabelContextRange(k.id);
        EXPECT_EQ(s->GetCalcType(), k.after);
    }
    // Bits 4, 8, 2, 1 are shown by their commands; the offsets' commands, which change
    // nothing, are shown but not offered.
    s->SetCalcType(4 | 1);
    for (const auto& [id, on] : std::initializer_list<std::pair<unsigned, int>>{{33552, 1}, {33551, 0}, {33553, 0}, {33554, 1}}) {
        VantroCmdUI ui(id);
        label->OnUpdateLabelContextRange(ui);
        EXPECT_EQ(ui.IsEnabled(), id != 33553 && id != 33554) << id;
        EXPECT_EQ(ui.GetCheck(), on) << id;
    }
    // The calculation reads none of the bits.
    EXPECT_EQ(Column(s, MSA_Average)[3], 12.0);
    // A command of the range with no action is disabled.
    VantroCmdUI spare(33557);
    label->OnUpdateLabelContextRange(spare);
    EXPECT_FALSE(spare.IsEnabled());
}

TEST_F(MSAPane, LegendNamesTheStyleAndShowsTheLastOffset)
{
    const std::pair<int, const char*> names[] = {{1, "MSA(Line) "}, {2, "MSA(OHLC) "},     {3, "MSA(Candle) "},
                                                 {4, "MSA(Percent) "}, {5, "MSA(HL) "},    {6, "MSA(Bars) "},
                                                 {7, "MSA(Heikin-Ashi) "}, {0, "MSA(Unknown) "}, {8, "MSA(Unknown) "}};
    for (const auto& [style, text] : names)
        EXPECT_EQ(GraphLabelMSA::EntryText(style), QString::fromLatin1(text)) << style;

    auto* s = MakeMSA(DrawStyleOHLCv_Lines);
    Paint(s);
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    LabelMSA()->DoDraw(g);
    g.end();
    EXPECT_EQ(LabelMSA()->GetLegendText(), QStringLiteral("-1.00"));
    EXPECT_GT(LabelMSA()->GetObjectRect().Width(), 40);
}

}   // namespace DSeriesMSATest
