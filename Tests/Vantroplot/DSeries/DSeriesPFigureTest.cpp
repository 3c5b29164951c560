// The point-and-figure series: feeding, the columns of the shown unit per method (the
// worked examples: the close 21.3 is box 58, the manual run 10 .. 9), the mended faults
// (signed percent boxes below a close of 1, GetLastValue of an empty series, a change of
// the shown unit recomputing the columns), the maps between dates, prices, columns and
// boxes, and the drawing checked by its pixels. Expected numbers are worked by hand
// from the method formulas (see Calc/PointFigureKernelsTest.cpp for the script check).
#include "DSeries/GraphDSeriesPFigure.h"
#include "DSeriesTestSupport.h"
#include "Labels/GraphLabelPFigure.h"
#include "Labels/GraphLabelPriceProfile.h"
#include "ObjectModel/GraphForm.h"

#include "Qelpevent.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <climits>
#include <cmath>
#include <vector>

namespace DSeriesPFigureTest {

constexpr double kJan2 = 45293.0;   // Tuesday 2 January 2024
constexpr double kFeb1 = 45323.0;   // Thursday 1 February 2024

std::vector<PFigureItem*> ItemsOf(GraphDSeries& s, int unit)
{
    std::vector<PFigureItem*> out;
    for (PFigureItem* item : s.UnitItems<PFigureItem>(unit))
        out.push_back(item);
    return out;
}

void FeedDays(GraphDSeriesPFigure& s, const std::vector<double>& closes, double first = kJan2)
{
    for (size_t i = 0; i < closes.size(); ++i)
        s.AppendOHLCv(first + double(i), u'D', closes[i], closes[i] + 1, closes[i] - 1, closes[i], 100.0 * double(i + 1));
}

TEST(PFigureSeries, ConstructionAndFeeding)
{
    GraphDSeriesPFigure s(QStringLiteral("Price"), 1);
    EXPECT_EQ(s.GetDSeriesType(), QStringLiteral("PFigure"));
    EXPECT_EQ(s.GetCalcType(), PFigure_Traditional);
    EXPECT_EQ(s.GetDrawStyle(), 1);
    EXPECT_EQ(s.isPFigureDataSet(), 1);
    EXPECT_EQ(s.GetReversals(), 3u);
    EXPECT_EQ(s.GetManualSize(), 1.0);
    EXPECT_EQ(s.GetPercentSize(), 0.5);
    // An empty series answers "no value" instead of failing.
    EXPECT_EQ(s.GetLastValue(QStringLiteral("Close")), -DBL_MAX);
    EXPECT_EQ(s.GetLastValue(QStringLiteral("Date")), -DBL_MAX);

    // Bars arrive in any order of dates: the X range widens both ways.
    s.AppendOHLCv(kJan2 + 5, u'D', 10, 11, 9, 10.5, 1000);
    s.AppendOHLCv(kJan2, u'W', 10, 11, 9, 12.5, 2000);
    s.AppendOHLCv(kJan2 + 9, u'?', 10, 11, 9, -DBL_MAX, 2000);
    EXPECT_EQ(s.ValueXmin(), kJan2);
    EXPECT_EQ(s.ValueXmax(), kJan2 + 9);
    EXPECT_EQ(s.LowestClose(), 10.5);
    EXPECT_EQ(s.HighestClose(), 12.5);
    const std::vector<PFigureItem*> days = ItemsOf(s, 5);
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0]->valueY, -DBL_MAX);
    EXPECT_EQ(days[0]->date, kJan2 + 5);
    EXPECT_EQ(ItemsOf(s, 4).size(), 1u);
    EXPECT_EQ(ItemsOf(s, 0).size(), 1u);   // an unknown letter: unit 0
    // The last item of the list, any unit; names with case.
    EXPECT_EQ(s.GetLastValue(QStringLiteral("Date")), kJan2 + 9);
    EXPECT_EQ(s.GetLastValue(QStringLiteral("Close")), -DBL_MAX);
    EXPECT_EQ(s.GetLastValue(QStringLiteral("close")), 0.0);
}

struct ItemRow
{
    double column;
    double box;
    char16_t glyph;
    double boxPrice;
    double boxSize;
};

void ExpectItems(GraphDSeries& s, int unit, const std::vector<ItemRow>& rows)
{
    const std::vector<PFigureItem*> items = ItemsOf(s, unit);
    ASSERT_EQ(items.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "item " << i);
        EXPECT_EQ(items[i]->column, rows[i].column);
        EXPECT_EQ(items[i]->box, rows[i].box);
        EXPECT_EQ(items[i]->glyph, rows[i].glyph);
        EXPECT_EQ(items[i]->boxPrice, rows[i].boxPrice);
        if (rows[i].glyph)
            EXPECT_EQ(items[i]->boxSize, rows[i].boxSize);
        // X value: the column where there is a glyph; y: the box.
        EXPECT_EQ(items[i]->date, rows[i].glyph ? rows[i].column : -DBL_MAX);
        EXPECT_EQ(items[i]->valueY, rows[i].glyph ? rows[i].box : -DBL_MAX);
    }
}

constexpr double N = -DBL_MAX;

TEST(PFigureSeries, ManualRunTenToNine)
{
    GraphDSeriesPFigure s(QStringLiteral("Price"), 1);
    s.SetCalcType(PFigure_Manual);
    s.SetPUnits(5);
    FeedDays(s, {10, 11, 12, 11, 10, 9});
    s.RecalcDSet(GRM_DSet, 1);
    ExpectItems(s, 5,
                {{1, 10, u'X', 10, 1}, {1, 11, u'X', 11, 1}, {1, 12, u'X', 12, 1}, {1, 11, 0, N, 0},
                 {1, 10, 0, N, 0}, {2, 9, u'O', 9, 1}});
    EXPECT_EQ(s.ValueXmin(), 0.0);
    EXPECT_EQ(s.ValueXmax(), 3.0);   // two columns, plus one
    EXPECT_EQ(s.ValueYmin(), 9.0);
    EXPECT_EQ(s.ValueYmax(), 12.0);
    EXPECT_EQ(s.ComputedUnit(), 5);
    // Visible limits of columns 2 .. 2: the boxes drawn there.
    double lo = 0, hi = 0;
    s.SummariseLimitsX(2, 2, lo, hi);
    EXPECT_EQ(lo, 9.0);
    EXPECT_EQ(hi, 9.0);
    s.SummariseLimitsX(5, 9, lo, hi);
    EXPECT_EQ(lo, -DBL_MAX);
    EXPECT_EQ(hi, -DBL_MAX);
}

// The visible limits read only the items of the columns in view (found by binary search
// over the column numbers, which never fall); for every view they must be the walk's
// over every item of the unit (worked out here), also once an item was appended after
// the columns were computed.
TEST(PFigureSeries, VisibleLimitsAnswerAsTheWalkOverEveryItem)
{
    GraphDSeriesPFigure s(QStringLiteral("Price"), 1);
    s.SetCalcType(PFigure_Manual);
    s.SetReversals(2);
    s.SetPUnits(5);
    // A zig-zag of closes with gaps (0: no box), a dozen columns or so.
    std::vector<double> closes;
    for (int i = 0; i < 90; ++i)
        closes.push_back(i % 11 == 4 ? 0.0 : 20.0 + double((i * 7) % 9) + double((i / 10) % 3) * 2.0);
    FeedDays(s, closes);
    s.RecalcDSet(GRM_DSet, 1);
    ASSERT_GT(s.ValueXmax(), 6.0);
    const double views[][2] = {{-1e9, 1e9}, {0, 0},  {1, 1},    {1, 3},   {2.5, 3.5}, {4, 7},  {7, 4},
                               {100, 200},  {-5, 2}, {NAN, 3}, {3, NAN}, {NAN, NAN}, {6, 100}, {2, 2}};
    auto check = [&](const char* when) {
        for (const auto& v : views) {
            SCOPED_TRACE(std::string(when) + " " + std::to_string(v[0]) + " .. " + std::to_string(v[1]));
            double lo = -DBL_MAX, hi = -DBL_MAX;
            for (const PFigureItem* item : s.UnitItems<PFigureItem>(5)) {
                if (!(item->date > -DBL_MAX) || !(item->close > -DBL_MAX) || !(item->valueY > -DBL_MAX))
                    continue;
                if (item->date < v[0] || item->date > v[1])
                    continue;
                lo = lo > -DBL_MAX ? std::min(lo, item->valueY) : item->valueY;
                hi = hi > -DBL_MAX ? std::max(hi, item->valueY) : item->valueY;
            }
            double gotLo = 1.0, gotHi = 1.0;
            s.SummariseLimitsX(v[0], v[1], gotLo, gotHi);
            EXPECT_EQ(gotLo, lo);
            EXPECT_EQ(gotHi, hi);
        }
    };
    check("computed");
    double lo = 0, hi = 0;
    s.SummariseLimitsX(4, 7, lo, hi);
    EXPECT_GT(hi, lo);   // boxes in view: the comparison is not of nones
    // A bar appended after the computation keeps the columns it had until the next one.
    s.AppendOHLCv(kJan2 + 200, u'D', 25, 26, 24, 25, 100);
    check("appended");
}

TEST(PFigureSeries, TraditionalBoxesOfTheWorkedExample)
{
    GraphDSeriesPFigure s(QStringLiteral("Price"), 1);
    s.SetPUnits(5);
    // 21.3 is box 57 + trunc(1.3 / 1) = 58, priced at 21; 24.5 is box 61 (a new X box).
    FeedDays(s, {21.3, 24.5, 150});
    s.RecalcDSet(GRM_DSet, 1);
    // Box size: 1 % of the highest close fed (150).
    ExpectItems(s, 5, {{1, 58, u'X', 21, 1.5}, {1, 61, u'X', 24, 1.5}, {1, 162, u'X', 150, 1.5}});
}

TEST(PFigureSeries, PercentBelowOneHasSignedBoxes)
{
    GraphDSeriesPFigure s(QStringLiteral("Price"), 1);
    s.SetCalcType(PFigure_Percent);
    s.SetPercentSize(5.0);
    s.SetPUnits(5);
    FeedDays(s, {0.9, 0.5, 0.3, 0.6});
    s.RecalcDSet(GRM_DSet, 1);
    const std::vector<PFigureItem*> items = ItemsOf(s, 5);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1]->box, -6);
    EXPECT_EQ(items[1]->glyph, u'O');
    EXPECT_EQ(items[2]->box, -10);
    EXPECT_EQ(items[3]->box, -4);
    EXPECT_EQ(items[3]->glyph, u'X');
    EXPECT_EQ(s.ValueYmin(), -10.0);
    EXPECT_EQ(s.ValueYmax(), -4.0);
    // The price axis maps back and forth in signed boxes.
    EXPECT_EQ(s.Preworld2WorldY(0.5), -6.0);
    EXPECT_NEAR(s.World2PreworldY(-6.7), std::pow(10.0, -0.3), 1e-12);
    // A box outside the int range counts as the smallest int (a price of about 0).
    EXPECT_EQ(s.World2PreworldY(1e300), PFigure_BoxPrice(s.Boxing(PFigure_Percent), double(INT_MIN)));
}

TEST(PFigureSeries, ChangeOfTheShownUnitRecomputesTheColumns)
{
    GraphDSeriesPFigure s(QStringLiteral("Price"), 1);
    s.SetCalcType(PFigure_Manual);
    s.SetPUnits(5);
    FeedDays(s, {10, 11, 12});
    s.AppendOHLCv(kJan2, u'W', 0, 0, 0, 20, 0);
    s.AppendOHLCv(kJan2 + 7, u'W', 0, 0, 0, 30, 0);
    s.RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(s.ComputedUnit(), 5);
    EXPECT_EQ(ItemsOf(s, 4)[0]->glyph, 0);   // only the shown unit is computed

    s.SetPUnits(4);
    double lo = 0, hi = 0;
    s.SummariseLimitsX(0, 10, lo, hi);   // any query of the shown unit follows it
    EXPECT_EQ(s.ComputedUnit(), 4);
    ExpectItems(s, 4, {{1, 20, u'X', 20, 1}, {1, 30, u'X', 30, 1}});
    EXPECT_EQ(lo, 20.0);
    EXPECT_EQ(hi, 30.0);
    EXPECT_EQ(s.ValueYmax(), 30.0);
}

TEST(PFigureSeries, SizeSettersRecalculateAndClamp)
{
    GraphDSeriesPFigure s(QStringLiteral("Price"), 1);
    s.SetCalcType(PFigure_Manual);
    s.SetPUnits(5);
    FeedDays(s, {10, 11, 12});
    s.RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(ItemsOf(s, 5)[0]->box, 10);
    EXPECT_EQ(s.SetManualSize(2.0), 2.0);   // recalculated at once
    EXPECT_EQ(ItemsOf(s, 5)[0]->box, 5);
    EXPECT_EQ(ItemsOf(s, 5)[0]->glyph, u'X');
    EXPECT_EQ(s.SetManualSize(0.0), 0.01);   // the label's edit range
    EXPECT_EQ(s.SetParam_d(QStringLiteral("BoxPercent"), 7.0), 5.0);
    EXPECT_EQ(s.GetParam_d(QStringLiteral("boxsize")), 0.01);
    s.SetReversals(1);
    EXPECT_EQ(s.GetReversals(), 1u);
}

TEST(PFigureSeries, StoredSizesThatAreNotPositiveNumbersGetTheirDefaults)
{
    DovraField chart(QStringLiteral("Chart"));
    DovraField node = chart.DeclareItem(QStringLiteral("DSeriesPFigure"));
    node.DeclareItem(QStringLiteral("BoxSize"), DovraData(-4.0));
    node.DeclareItem(QStringLiteral("BoxPercent"), DovraData(QStringLiteral("wide")));
    GraphDSeriesPFigure s(QStringLiteral("Price"), 1);
    s.CreateGridProps(nullptr, chart);
    EXPECT_EQ(s.GetManualSize(), 1.0);
    EXPECT_EQ(s.GetPercentSize(), 0.5);
    // A sound stored value wins and stays bound.
    DovraField chart2(QStringLiteral("Chart"));
    chart2.DeclareItem(QStringLiteral("DSeriesPFigure")).DeclareItem(QStringLiteral("BoxSize"), DovraData(2.5));
    GraphDSeriesPFigure t(QStringLiteral("Price"), 1);
    t.CreateGridProps(nullptr, chart2);
    EXPECT_EQ(t.GetManualSize(), 2.5);
    t.SetManualSize(4.0);
    EXPECT_EQ(chart2.SelectObject(QStringLiteral("DSeriesPFigure\\BoxSize")).r_data().c_double(), 4.0);
}

TEST(PFigureSeries, DateAndColumnMaps)
{
    GraphDSeriesPFigure s(QStringLiteral("Price"), 1);
    s.SetCalcType(PFigure_Manual);
    s.SetPUnits(5);
    // Nothing of the shown unit yet: the first column's place.
    EXPECT_EQ(s.Preworld2WorldX(kJan2), 0.0);
    FeedDays(s, {10, 11, 12, 11, 10, 9});
    s.RecalcDSet(GRM_DSet, 1);
    // An item's own date: its column; a date between two items: the column of the one
    // before (the column being drawn then), whatever column the next one opens.
    EXPECT_EQ(s.Preworld2WorldX(kJan2 + 1), 1.0);
    EXPECT_EQ(s.Preworld2WorldX(kJan2 + 4.5), 1.0);
    EXPECT_EQ(s.Preworld2WorldX(kJan2 + 5), 2.0);
    EXPECT_EQ(s.Preworld2WorldX(kJan2 + 40), 102.0);   // past the last: its column + 100
    EXPECT_EQ(s.Preworld2WorldX(kJan2), 1.0);          // the first bar's own day: its column
    EXPECT_EQ(s.Preworld2WorldX(kJan2 - 3), -1.0);     // before the first bar: left of every column
    EXPECT_EQ(s.World2PreworldX(2.0), kJan2 + 5);
    EXPECT_EQ(s.World2PreworldX(7.0), kJan2 + 6);       // past the last: its date + 1
    EXPECT_EQ(s.Preworld2WorldY(10.5), 10.5);          // manual: not rounded
    EXPECT_EQ(s.World2PreworldY(9.0), 9.0);
    s.SetCalcType(PFigure_Traditional);
    EXPECT_EQ(s.Preworld2WorldY(21.3), 58.0);
    EXPECT_EQ(s.World2PreworldY(58.9), 21.0);
    s.SetCalcType(3);   // another method: the identity
    EXPECT_EQ(s.Preworld2WorldY(21.3), 21.3);
}

// A bar of a coarse unit is dated by its period's start and stands for every day of it:
// the data set's first and last day lie in the first and the last bar's column, in
// every unit and box method; a day past the last bar's period lies beyond the columns.
// Closes 100, 110, 95, 120 (one per period) turn three times with boxes of 1 and of 2
// and with percent boxes: columns 1 (X), 2 (O), 3 (X) by the box rule, worked out by
// hand (the traditional boxes at 2 from 100 to 200, below 100 at 1).
TEST(PFigureSeries, TheFirstAndLastDayLieInTheirBarsColumns)
{
    struct UnitRow {
        const char* name;
        char16_t letter;
        int unit;
        double starts[4];   // the four periods' starts
        double lastDay;     // a weekday inside the last period, after its start
        double after;       // the first day past the last period
    };
    // 2024: Sunday 7 January starts a week; 1 January, 1 April, 1 July, 1 October start
    // the quarters; years from 2021.
    const double jan1 = kJan2 - 1;
    const UnitRow units[] = {
        {"days", u'D', 5, {kJan2, kJan2 + 1, kJan2 + 2, kJan2 + 3}, kJan2 + 3, kJan2 + 4},
        {"weeks", u'W', 4, {jan1 + 6, jan1 + 13, jan1 + 20, jan1 + 27}, jan1 + 31, jan1 + 34},
        {"months", u'M', 3, {jan1, jan1 + 31, jan1 + 60, jan1 + 91}, jan1 + 119, jan1 + 121},
        {"quarters", u'Q', 2, {jan1, jan1 + 91, jan1 + 182, jan1 + 274}, jan1 + 364, jan1 + 366},
        {"years", u'Y', 1, {jan1 - 1095, jan1 - 730, jan1 - 365, jan1}, jan1 + 364, jan1 + 366},
    };
    const int methods[] = {PFigure_Traditional, PFigure_Manual, PFigure_Percent};
    const double closes[] = {100, 110, 95, 120};
    for (const UnitRow& u : units) {
        for (const int method : methods) {
            SCOPED_TRACE(std::string(u.name) + " method " + std::to_string(method));
            GraphDSeriesPFigure s(QStringLiteral("Price"), 1);
            s.SetCalcType(method);
            s.SetManualSize(2.0);
            s.SetPercentSize(1.0);
            for (int i = 0; i < 4; ++i)
                s.AppendOHLCv(u.starts[i], u.letter, closes[i], closes[i] + 1, closes[i] - 1, closes[i], 100);
            s.SetPUnits(u.unit);
            s.RecalcDSet(GRM_DSet, 1);
            const auto items = ItemsOf(s, u.unit);
            ASSERT_EQ(items.size(), 4u);
            ASSERT_EQ(items[0]->column, 1.0);
            ASSERT_EQ(items[3]->column, 3.0);
            EXPECT_EQ(s.Preworld2WorldX(u.starts[0]), 1.0) << "the first day";
            EXPECT_EQ(s.Preworld2WorldX(u.lastDay), 3.0) << "the last day";
            EXPECT_EQ(s.Preworld2WorldX(u.starts[3]), 3.0) << "the last bar's own date";
            EXPECT_EQ(s.Preworld2WorldX(u.after), 103.0) << "past the last period";
            EXPECT_EQ(s.Preworld2WorldX(u.starts[0] - 1), -1.0) << "before the first bar";
        }
    }
}

// The series in a pane with plain linear axes: column c at x = 20 + 60 c, box b at
// y = 290 - 20 b; a 12-pixel glyph font and a 20-pixel grid.
class PFigureDrawing : public testing::Test
{
protected:
    void SetUp() override
    {
        const RECT rect{0, 0, 400, 300};
        form = new GraphForm(QStringLiteral("PFigure"), &rect);
        form->SetPUnits(5);
        x = new DSeriesTest::LinearTestAxis(QStringLiteral("PFigure"), 0, 20, 60);
        y = new DSeriesTest::LinearTestAxis(QStringLiteral("Price"), 0, 290, 20);
        form->AttachAxis(x, GraphSide_Bottom);
        form->AttachAxis(y, GraphSide_Left);
        x->Place(0, 300, 400);
        y->Place(0, 300, 300);
        series = new GraphDSeriesPFigure(QStringLiteral("Price"), 1);
        series->CreateGridProps(nullptr, chart);
        form->AttachDSeries(series, QStringLiteral("PFigure"), QStringLiteral("Price"));
        series->SetMapAxisX(x);
        series->SetMapAxisY(y);
        series->SetPUnits(5);
        series->SetCalcType(PFigure_Manual);
        series->SetGridSize(20, MakeLOGFONTW(-12, FW_BOLD, QStringLiteral("DejaVu Sans")));
        x->ViewLimitMin() = 0;
        x->ViewLimitMax() = 6;
        y->ViewLimitMin() = 0;
        y->ViewLimitMax() = 14;
        image = QImage(400, 300, QImage::Format_ARGB32);
        image.fill(Qt::white);
    }
    void TearDown() override
    {
        form->RemoveDSeries(QStringLiteral("Price"));
        series->Release();
        form->Release();
    }
    void Paint()
    {
        QPainter g(&image);
        series->DoDraw(g);
    }
    // The glyph cell of box b in column c.
    QImage Cell(int c, int b) const { return image.copy(20 + 60 * c + 10 - 9, 290 - 20 * b - 15, 18, 16); }
    int CountIn(const QImage& cell, QRgb colour) const
    {
        int n = 0;
        for (int py = 0; py < cell.height(); ++py)
            for (int px = 0; px < cell.width(); ++px)
                n += cell.pixel(px, py) == colour;
        return n;
    }

    DovraField chart{QStringLiteral("Chart")};
    GraphForm* form = nullptr;
    DSeriesTest::LinearTestAxis* x = nullptr;
    DSeriesTest::LinearTestAxis* y = nullptr;
    GraphDSeriesPFigure* series = nullptr;
    QImage image;
};

TEST_F(PFigureDrawing, ManualRunDrawsBothColumnsInTheirColours)
{
    FeedDays(*series, {10, 11, 12, 11, 10, 9});
    series->RecalcDSet(GRM_DSet, 1);
    GraphLabelPFigure* label = series->SelectLabelPFigure();
    ASSERT_NE(label, nullptr);
    const QRgb up = COLORREF_ToQColor(label->BoxColorUp()).rgba();
    const QRgb down = COLORREF_ToQColor(label->BoxColorDown()).rgba();
    Paint();
    // Column 1: boxes 10 .. 12 in the up colour; column 2: boxes 11 .. 9 drawn down from
    // the last box of column 1 in the down colour; nothing at box 12 of column 2.
    for (int b : {10, 11, 12}) {
        EXPECT_GT(CountIn(Cell(1, b), up), 3) << "column 1 box " << b;
        EXPECT_EQ(CountIn(Cell(1, b), down), 0) << "column 1 box " << b;
    }
    for (int b : {9, 10, 11}) {
        EXPECT_GT(CountIn(Cell(2, b), down), 3) << "column 2 box " << b;
        EXPECT_EQ(CountIn(Cell(2, b), up), 0) << "column 2 box " << b;
    }
    EXPECT_EQ(CountIn(Cell(2, 12), down), 0);
    EXPECT_EQ(CountIn(Cell(1, 9), up) + CountIn(Cell(1, 13), up), 0);
    // The first box drawn is written with its glyph; the first box stepped over in a new
    // month (January) is its month character; later boxes their glyph again.
    EXPECT_EQ(Cell(1, 10), Cell(1, 12));
    EXPECT_NE(Cell(1, 11), Cell(1, 12));
    EXPECT_EQ(Cell(2, 10), Cell(2, 9));
    // Drawn items got their client x; the last drawn box went to the legend record.
    const std::vector<PFigureItem*> items = ItemsOf(*series, 5);
    EXPECT_EQ(items[0]->clientX, 80);
    EXPECT_EQ(items[3]->clientX, -1);
    EXPECT_EQ(items[5]->clientX, 140);
    EXPECT_EQ(series->LastBoxRecord().close, 9.0);
    EXPECT_EQ(series->LastBoxRecord().date, kJan2 + 5);
    EXPECT_EQ(label->LegendValue(), 9.0);
    // The series maps both axes while it draws.
    EXPECT_EQ(x->GetDSeriesPretrans(), series);
    EXPECT_EQ(y->GetDSeriesPretrans(), series);
}

TEST_F(PFigureDrawing, ANewMonthMarksItsFirstBox)
{
    // Boxes 10, 11 in January; 12, 13 in February: box 12 shows February's character.
    series->AppendOHLCv(kJan2, u'D', 0, 0, 0, 10, 1);
    series->AppendOHLCv(kJan2 + 1, u'D', 0, 0, 0, 11, 1);
    series->AppendOHLCv(kFeb1, u'D', 0, 0, 0, 12, 1);
    series->AppendOHLCv(kFeb1 + 1, u'D', 0, 0, 0, 13, 1);
    series->RecalcDSet(GRM_DSet, 1);
    Paint();
    EXPECT_NE(Cell(1, 11), Cell(1, 10));   // '1' for January
    EXPECT_NE(Cell(1, 12), Cell(1, 10));   // '2' for February
    EXPECT_NE(Cell(1, 12), Cell(1, 11));
    EXPECT_EQ(Cell(1, 13), Cell(1, 10));   // 'X' again
}

TEST_F(PFigureDrawing, AFarJumpIsDrawnOnlyWithinTheView)
{
    // A column from box 10 to box 2000000 with the view on boxes 0 .. 14: the walk
    // starts and ends at the view, and the boxes in view are drawn.
    series->AppendOHLCv(kJan2, u'D', 0, 0, 0, 10, 1);
    series->AppendOHLCv(kJan2 + 1, u'D', 0, 0, 0, 2000000, 1);
    series->RecalcDSet(GRM_DSet, 1);
    const QRgb up = COLORREF_ToQColor(series->SelectLabelPFigure()->BoxColorUp()).rgba();
    Paint();
    EXPECT_GT(CountIn(Cell(1, 13), up), 3);
    EXPECT_GT(CountIn(Cell(1, 10), up), 3);
}

TEST_F(PFigureDrawing, NothingWithoutTheLabel)
{
    FeedDays(*series, {10, 11, 12});
    series->RecalcDSet(GRM_DSet, 1);
    form->DropLabel(series->SelectLabelPFigure());
    ASSERT_EQ(series->SelectLabelPFigure(), nullptr);
    Paint();
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px)
            ASSERT_EQ(image.pixel(px, py), QColor(Qt::white).rgba());
}

TEST_F(PFigureDrawing, PriceByVolumeRowsAndBars)
{
    FeedDays(*series, {10, 11, 12, 11, 10, 9});
    series->SetPricebyVolume(1);
    series->RecalcDSet(GRM_DSet, 1);
    // Volumes 100 .. 600: rows 11 and 12 up (200, 300), 11, 10, 9 down (400, 500, 600);
    // the longest row (11: 600) reaches "Extent" 40 % of the 6 columns in view.
    const std::vector<PFigurePBVItem>& rows = series->PBVItems();
    ASSERT_EQ(rows.size(), size_t(kPFigureBins));
    EXPECT_EQ(rows[11].lowBox, 11.0);
    EXPECT_EQ(rows[11].highBox, 12.0);
    const double e = 40.0 * (6.0 / 600.0) / 100.0;
    EXPECT_DOUBLE_EQ(rows[11].upLength, 200 * e);
    EXPECT_DOUBLE_EQ(rows[11].downLength, 400 * e);
    EXPECT_DOUBLE_EQ(rows[9].downLength, 600 * e);
    EXPECT_EQ(rows[13].upLength + rows[13].downLength, 0.0);
    EXPECT_NE(form->SelectLabel(QStringLiteral("PBV")), nullptr);
    Paint();
    // Row 9's bar is drawn from column 0 (x = 20) in the sell colour at alpha 40.
    const QRgb at = image.pixel(30, 290 - 20 * 9 - 10);
    EXPECT_NE(at, QColor(Qt::white).rgba());
}

// The histogram's label is the price-by-volume label in its point-and-figure form (no
// band count: the bands are the boxes), and its extension is what the rows use.
TEST_F(PFigureDrawing, PriceByVolumeTakesTheBoxFormOfThePBVLabel)
{
    FeedDays(*series, {10, 11, 12, 11, 10, 9});
    series->SetPricebyVolume(1);
    series->RecalcDSet(GRM_DSet, 1);
    auto* label = dynamic_cast<GraphLabelPBV*>(form->SelectLabel(QStringLiteral("PBV")));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->PeriodsFlag(), 0);
    EXPECT_EQ(label->LabelPriority(), 20190);
    EXPECT_EQ(label->LegendPieces()[0].text, QStringLiteral("PBV "));
    // Extension 80 (twice the default 40): the longest row (box 9, 600) reaches 80 % of
    // the 6 columns in view, 4.8 columns.
    *label->Setting("Extent") = DovraData(80);
    series->RecalcDSet(GRM_DSet, 1);
    ASSERT_EQ(series->PBVItems().size(), size_t(kPFigureBins));
    EXPECT_DOUBLE_EQ(series->PBVItems()[9].downLength, 600 * (80.0 * (6.0 / 600.0) / 100.0));
    // A stored extension beyond the label's range is used as its bound (100).
    *label->Setting("Extent") = DovraData(1000);
    series->RecalcDSet(GRM_DSet, 1);
    EXPECT_DOUBLE_EQ(series->PBVItems()[9].downLength, 6.0);
}

}   // namespace DSeriesPFigureTest
