// The price chart of a data set of closes only (no open, high or low), as the user
// meets it: every style of the price label's popup that draws, at bar widths from wide
// to a pixel or two (the ribbon's zooms and, under the automatic zoom, the bar size
// typed into the ribbon). Each bar's place (where the read-out names it) shows that
// bar's own close: the mark at its close's height, and in the candle styles, whose mark
// is a dash of the bar's width, not its neighbours' marks.
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "StoredBar.h"
#include "StoredBarTree.h"
#include "TestSupport.h"
#include "VantrodeskCodes.h"

#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QImage>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace CommandWalkTest;
using namespace ShellTest;

namespace {

// 280 weekdays from Monday 1 September 2025, closing at 100 + 6 k with k = 7 i mod 11:
// 100, 142, 118, 160, 136, 112, ... neighbours 24 apart or more, so each close has a
// row of its own far from the next one's.
constexpr int kMarkBars = 280;

QDate MarkDayOf(int i)
{
    return WeekdayFrom(QDate(2025, 9, 1), i);
}
double MarkCloseOf(int i)
{
    return 100.0 + 6.0 * ((7 * i) % 11);
}
StoredBar MarkBarOf(int i)
{
    StoredBar bar;
    bar.nDate = BarPeriodStart(MarkDayOf(i), BarPeriod::Daily);
    bar.dClose = MarkCloseOf(i);
    bar.dVolume = 1000.0 + i;
    return bar;
}

struct MarkStyle
{
    const char* name;
    unsigned entry;     // the price label's popup entry
    bool candle;        // placed and drawn as a candle: a dash from the bar's place
    bool onlyItsOwn;    // the mark is all the place shows (a dash of the bar's width)
    int rows;           // the mark's rows about the close's (its pen's width)
};

void PrintTo(const MarkStyle& s, std::ostream* out)
{
    *out << s.name;
}

const MarkStyle kMarkStyles[] = {
    {.name = "candles", .entry = ID_PriceChartsCandle, .candle = true, .onlyItsOwn = true, .rows = 0},
    {.name = "heikin_ashi", .entry = ID_PriceChartsHeikinAshi, .candle = true, .onlyItsOwn = true, .rows = 0},
    {.name = "ohlc_bars", .entry = ID_PriceChartsOHLC, .candle = false, .onlyItsOwn = false, .rows = 1},
    {.name = "high_low_bars", .entry = ID_PriceChartsHL, .candle = false, .onlyItsOwn = false, .rows = 1},
    {.name = "line", .entry = ID_PriceChartsLine, .candle = false, .onlyItsOwn = false, .rows = 1},
    // The percentage change only places its bars and draws nothing: no marks to look at.
};

// A width the user picks: a ribbon zoom, or the automatic zoom with a bar size typed.
struct Width
{
    const char* name;
    int zoom;            // ribbon button
    const char* typed;   // bar size typed under the automatic zoom (null: none)
};

const Width kWidths[] = {
    {"three_months", ChartCmd::ID_ZOOM_3MONTHS, nullptr},
    {"six_months", ChartCmd::ID_ZOOM_6MONTHS, nullptr},
    {"one_year", ChartCmd::ID_ZOOM_1YEAR, nullptr},
    {"two_years", ChartCmd::ID_ZOOM_2YEARS, nullptr},
    {"automatic_size_6", ChartCmd::ID_ZOOM_AUTO, "6"},
    {"automatic_size_4", ChartCmd::ID_ZOOM_AUTO, "4"},
    {"automatic_size_2", ChartCmd::ID_ZOOM_AUTO, "2"},
    {"automatic_size_1", ChartCmd::ID_ZOOM_AUTO, "1"},
};

class PriceMarks : public CommandWalk, public ::testing::WithParamInterface<MarkStyle>
{
protected:
    QToolButton* RibbonButton(int id) const
    {
        for (QToolButton* b : app->MainFrame()->findChildren<QToolButton*>())
            if (b->isVisible() && b->defaultAction() && b->defaultAction()->data().toInt() == id)
                return b;
        return nullptr;
    }
    void Pick(const Width& w)
    {
        QToolButton* zoom = RibbonButton(w.zoom);
        ASSERT_NE(zoom, nullptr) << w.name;
        QTest::mouseClick(zoom, Qt::LeftButton);
        Settle();
        if (!w.typed)
            return;
        QLineEdit* edit = app->MainFrame()->CommandEdit(ChartCmd::BarSize);
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(w.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        Settle();
    }
};

// The label's up and down colours (black and red): a mark's ink.
bool Ink(QRgb p)
{
    const bool black = qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80;
    const bool red = qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
    return black || red;
}

TEST_P(PriceMarks, EachBarsPlaceShowsItsOwnClose)
{
    const MarkStyle& style = GetParam();
    CVantroOHLCvView* view = OpenSample([](const QString& ws) { PutSampleBars(ws, kMarkBars, MarkBarOf, MarkDayOf); });
    ASSERT_NE(view, nullptr);
    app->MainFrame()->resize(1800, 1300);
    view->resize(1200, 700);
    Activate(view);
    Settle();
    ChartCtrl* chart = view->PriceChart();
    ASSERT_NE(chart, nullptr);
    GraphForm* form = chart->GetGraphForm();
    GraphLabel* label = form->SelectLabel(QStringLiteral("OHLC"));
    ASSERT_NE(label, nullptr);
    ChooseEntry(RightClick(chart, label->GetObjectRect().ToQRect().center()), style.entry);
    Settle();
    GraphAxis* period = form->SelectAxis(QStringLiteral("Period"));
    GraphAxis* price = form->SelectAxis(QStringLiteral("Price"));
    ASSERT_NE(period, nullptr);
    ASSERT_NE(price, nullptr);

    for (const Width& w : kWidths) {
        SCOPED_TRACE(w.name);
        ASSERT_NO_FATAL_FAILURE(Pick(w));
        view->repaint();
        Settle();
        const QImage image = chart->grab().toImage();
        const QRect plot = form->GetClientRectGraph().ToQRect();
        // A bar's place: from its x to the next bar's (a candle's x is its date's real x
        // plus 0.05, rounded up).
        const auto placeOf = [&](int i) {
            const double day = DayNumberOf(MarkDayOf(i));
            return style.candle ? int(std::ceil(period->Axis2devX_d(day, 0) + 0.05)) : period->Axis2devX(day, 0);
        };
        std::vector<int> inView;
        for (int i = 0; i < kMarkBars; ++i) {
            const double day = DayNumberOf(MarkDayOf(i));
            if (day >= period->GetViewLimitMin() && day <= period->GetViewLimitMax())
                inView.push_back(i);
        }
        ASSERT_GT(inView.size(), 40u) << "bars in view";
        // The rows looked at: the plot below the legend line and the sample's event
        // marks under it, clear of the edges (where the value axis puts the highest and
        // lowest close; their bars are passed over).
        const int top = std::max(plot.top(), label->GetObjectRect().ToQRect().bottom()) + 40;
        const int bottom = plot.bottom() - 4;
        ASSERT_LT(top + 100, bottom);
        int missing = 0, foreign = 0, checked = 0;
        std::string firstMissing, firstForeign;
        for (size_t k = 1; k + 1 < inView.size(); ++k) {
            const int i = inView[k];
            const int x0 = placeOf(i), x1 = std::min(placeOf(inView[k + 1]), plot.right());
            if (x0 >= x1)
                continue;   // no pixel of its own (more bars than pixels)
            const int y = price->Axis2devY(MarkCloseOf(i), 0);
            if (y - style.rows < top || y + style.rows > bottom)
                continue;
            ++checked;
            // The rows of the neighbours' closes (a markup's ink elsewhere is no mark).
            const int before = price->Axis2devY(MarkCloseOf(i - 1), 0), after = price->Axis2devY(MarkCloseOf(i + 1), 0);
            bool own = false;
            int other = -1;
            for (int x = x0; x < x1; ++x)
                for (int row = top; row <= bottom; ++row) {
                    if (!Ink(image.pixel(x, row)))
                        continue;
                    if (std::abs(row - y) <= style.rows)
                        own = true;
                    else if (other < 0 && (row == before || row == after))   // a neighbour's mark
                        other = row;
                }
            if (!own && missing++ == 0)
                firstMissing = "bar " + std::to_string(i) + " (close " + std::to_string(MarkCloseOf(i)) + ", row " +
                               std::to_string(y) + ") at x " + std::to_string(x0) + ".." + std::to_string(x1 - 1);
            if (style.onlyItsOwn && other >= 0 && foreign++ == 0)
                firstForeign = "bar " + std::to_string(i) + " (row " + std::to_string(y) + ") at x " +
                               std::to_string(x0) + ".." + std::to_string(x1 - 1) + " shows row " + std::to_string(other) +
                               (other == before ? ", the close before" : ", the close after");
        }
        ASSERT_GT(checked, 30) << "places of a pixel or more";
        EXPECT_EQ(missing, 0) << missing << " of " << checked << " places lack their close, the first: " << firstMissing;
        EXPECT_EQ(foreign, 0) << foreign << " of " << checked << " places show another close, the first: " << firstForeign;
    }
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

INSTANTIATE_TEST_SUITE_P(Styles, PriceMarks, ::testing::ValuesIn(kMarkStyles),
                         [](const ::testing::TestParamInfo<MarkStyle>& info) { return std::string(info.param.name); });

} // namespace
