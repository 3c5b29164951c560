// Fitted curves on the sample's price chart, as a user handles them: each kind placed
// with its ribbon button and the mouse, then clicked on its band and its left limit
// dragged. The checks read the painted picture (the pens' colours where the curve and
// its limit lines lie), the property pane and the stored limits.
#include "CommandWalk.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiDate.h"
#include "CVantroOHLCvView.h"
#include "TestSupport.h"
#include "VantrodeskCodes.h"

#include "Annotations/DCurves/GraphDCurve.h"
#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphAxisPeriod.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDCurves.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QAction>
#include <QDate>
#include <QMenu>
#include <QToolButton>
#include <QtTest/QTest>
#include <cmath>
#include <cstdlib>

namespace {

struct CurveCase
{
    const char* name;
    int button;             // the ribbon's button of the kind
    const char* kindName;   // the curve's kind name
    const char* menuText;   // the first entry of its popup
};

const CurveCase kCurves[] = {
    {.name = "Linear", .button = ChartCmd::CurveLinear, .kindName = "Linear", .menuText = "Linear"},
    {.name = "Polynomial", .button = ChartCmd::CurvePolynomial, .kindName = "Polyn", .menuText = "Polynomial"},
    {.name = "Exponential", .button = ChartCmd::CurveExponential, .kindName = "Exponential", .menuText = "Exponential"},
    {.name = "LPPLBubble", .button = ChartCmd::CurveLPPLBubble, .kindName = "LPPL-SpecBubble",
     .menuText = "LPPL Spec-Bubble"},
    {.name = "LPPLAntiBubble", .button = ChartCmd::CurveLPPLAntiBubble, .kindName = "LPPL-AntiBubble",
     .menuText = "LPPL Anti-Bubble"},
};

void PrintTo(const CurveCase& c, std::ostream* os)
{
    *os << c.name;
}

int Difference(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

class CurvesOnChartBase : public CommandWalkTest::CommandWalk
{
protected:
    // The sample's price chart, active, before any curve.
    void Open()
    {
        price = OpenSample();
        ASSERT_NE(price, nullptr);
        Activate(price);
        chart = price->PriceChart();
        ASSERT_NE(chart, nullptr);
        form = chart->GetGraphForm();
        plot = form->GetClientRectGraph().ToQRect();
        ASSERT_GT(plot.width(), 300);
        ASSERT_GT(plot.height(), 200);
        SettleChart();
        // The pane's placement as the chart stays (the frame's layout may move it once more).
        plot = form->GetClientRectGraph().ToQRect();
        bare = Picture();
    }
    // The chart as it stays: after the window opens, its ribbon tab showing and the
    // frame's layout may still scroll or rescale it. Pictures are taken, a pump apart,
    // until two in a row are the same; only then is anything placed.
    void SettleChart()
    {
        QImage last;
        for (int round = 0; round < 100; ++round) {
            Settle();
            QTest::qWait(20);
            const QImage now = Picture();
            if (now == last)
                return;
            last = now;
        }
        ADD_FAILURE() << "the chart kept changing";
    }
    QImage Picture() { return chart->grab().toImage(); }
    // The kind's ribbon button, then a press, a short move and the release in the plot:
    // the right limit lands under the pointer.
    GraphDCurve* Place(int button)
    {
        QToolButton* b = RibbonButton(button);
        EXPECT_NE(b, nullptr);
        if (!b)
            return nullptr;
        EXPECT_TRUE(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        Settle();
        const QPoint at(plot.left() + plot.width() * 11 / 20, plot.center().y());
        QTest::mouseMove(chart, at);
        QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseMove(chart, at + QPoint(5, 0));
        QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, at + QPoint(5, 0));
        Settle();
        GraphFormDCurves* set = form->SelectDCurves(QStringLiteral("DCurves"));
        EXPECT_NE(set, nullptr);
        if (!set || set->GetCount() != 1)
            return nullptr;
        return dynamic_cast<GraphDCurve*>(set->GetItem(0));
    }
    // The kind placed, then picked by a left click into its band; null when either fails.
    GraphDCurve* PlaceAndPick(int button)
    {
        GraphDCurve* curve = Place(button);
        if (!curve)
            return nullptr;
        const auto [xl, xr, xe] = LimitColumns(curve);
        const QPoint on = IntoBand(Picture(), xl, xr);
        EXPECT_NE(on, QPoint(-1, -1)) << "no band painted between the limits";
        if (on == QPoint(-1, -1))
            return nullptr;
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, on);
        Settle();
        return curve;
    }
    void Drag(const QPoint& from, const QPoint& to)
    {
        QTest::mouseMove(chart, from);
        QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(chart, from + (to - from) * step / 4);
        QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, to);
        Settle();
    }
    // Device x of the stored limits: left, right, extension end.
    std::array<int, 3> LimitColumns(GraphDCurve* curve) const
    {
        const SViewDCurve v = curve->View();
        GraphAxis* ax = curve->GetMapAxisX();
        return {ax->World2devX(v.left, 0), ax->World2devX(v.right, 0), ax->World2devX(v.ExtensionEnd(), 0)};
    }
    // The share of the plot's rows whose pixel in column x (or a neighbour) has the colour:
    // a limit line spans the plot from top to bottom.
    double ColumnShare(const QImage& image, int x, QRgb rgb) const
    {
        return CommandWalk::ColumnShare(image, plot, x, rgb);
    }
    // A point well inside the painted band: the column between the limits where the
    // band reaches highest and lowest (its steepest), a quarter of the way in from its top.
    QPoint IntoBand(const QImage& with, int xl, int xr) const
    {
        QPoint best(-1, -1);
        int widest = 0;
        for (int x = xl + 4; x <= xr - 4; ++x) {
            int top = -1, bottom = -1;
            for (int y = plot.top(); y <= plot.bottom(); ++y)
                if (Difference(with.pixel(x, y), bare.pixel(x, y)) >= 45) {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            if (top >= 0 && bottom - top > widest) {
                widest = bottom - top;
                best = QPoint(x, top + (bottom - top) / 4);
            }
        }
        return best;
    }
    // Rows of column x that hold the colour.
    std::vector<int> RowsOf(const QImage& image, int x, QRgb rgb) const
    {
        std::vector<int> rows;
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            if ((image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF))
                rows.push_back(y);
        return rows;
    }
    QString Errors() const { return ErrorMessages().join(u'\n'); }
    // The least-squares line y = a + b x of the daily closes dated within [from, until],
    // worked out here by centred sums, with its correlation coefficient r.
    struct Line
    {
        double a = 0, b = 0, r = 0;
    };
    Line Fit(double from, double until) const
    {
        GraphDSeries* series = form->SelectDSeries(QStringLiteral("Price"));
        std::vector<std::pair<double, double>> xy;
        if (series)
            for (GraphDSet* item : series->UnitItems(5))
                if (item->date >= from && item->date <= until && item->valueY > -1e300)
                    xy.emplace_back(item->date, item->valueY);
        double mx = 0, my = 0;
        for (const auto& [x, y] : xy) {
            mx += x / double(xy.size());
            my += y / double(xy.size());
        }
        double sxx = 0, sxy = 0, syy = 0;
        for (const auto& [x, y] : xy) {
            sxx += (x - mx) * (x - mx);
            sxy += (x - mx) * (y - my);
            syy += (y - my) * (y - my);
        }
        const double b = sxy / sxx;
        return {my - b * mx, b, sxy / std::sqrt(sxx * syy)};
    }
    // The value the property pane shows in the row of that title, as a number.
    static double PaneNumber(const char* title)
    {
        CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd();
        CMFCPropertyGridProperty* row = pane ? pane->FindRow(QString::fromLatin1(title)) : nullptr;
        bool ok = false;
        const double v = row ? row->GetValueText().toDouble(&ok) : 0.0;
        return ok ? v : std::nan("");
    }
    // The page shows the intercept, gradient and goodness of fit of `line`.
    static void ExpectPageShows(const Line& line)
    {
        EXPECT_NEAR(PaneNumber("A - Intercept"), line.a, 0.0015);
        EXPECT_NEAR(PaneNumber("B - Gradient"), line.b, 0.0015);
        EXPECT_NEAR(PaneNumber("Goodness of Fit"), line.r, 0.0015);
    }

    CVantroOHLCvView* price = nullptr;
    ChartCtrl* chart = nullptr;
    GraphForm* form = nullptr;
    QRect plot;
    QImage bare;
};

class CurvesOnChart : public CurvesOnChartBase, public ::testing::WithParamInterface<CurveCase>
{
};

TEST_P(CurvesOnChart, AClickOnTheBandPicksTheCurveAndShowsItsPens)
{
    const CurveCase& c = GetParam();
    Open();
    GraphDCurve* curve = Place(c.button);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetDCurveType(), QString::fromLatin1(c.kindName));
    const QImage placed = Picture();
    const auto [xl, xr, xe] = LimitColumns(curve);
    ASSERT_LT(plot.left(), xl);
    ASSERT_LT(xl + 40, xr);
    ASSERT_LT(xe, plot.right());
    const QRgb drawPen = COLORREF_ToQColor(curve->DrawPen().lopnColor).rgb();
    const QRgb curvePen = COLORREF_ToQColor(curve->CurvePen().pen.lopnColor).rgb();
    // At rest: a translucent band, no limit line.
    const QPoint on = IntoBand(placed, xl, xr);
    ASSERT_NE(on, QPoint(-1, -1)) << "no band painted between the limits";
    EXPECT_NE(placed.pixel(on) & 0xFFFFFF, curvePen & 0xFFFFFF);
    for (int x : {xl, xe})
        EXPECT_LT(ColumnShare(placed, x, drawPen), 0.5) << x;

    // A left click on the band: the property pane shows the curve, which is drawn
    // opaque in its regression pen with its limit lines in the draw pen.
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, on);
    Settle();
    CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->IsPropList(curve->GetGUID())) << pane->GetComboTag().toStdString();
    const QImage picked = Picture();
    EXPECT_EQ(picked.pixel(on) & 0xFFFFFF, curvePen & 0xFFFFFF);
    const QRgb editPen = COLORREF_ToQColor(curve->EditPen().lopnColor).rgb();
    for (int x : {xl, xr, xe})
        EXPECT_GT(ColumnShare(picked, x, drawPen) + ColumnShare(picked, x, editPen), 0.3) << x;
    // The line under the placing pointer is the one the mouse moved last (edit pen); the others are in the draw pen.
    for (int x : {xl, xe})
        EXPECT_GT(ColumnShare(picked, x, drawPen), 0.8) << x;

    // A right click on the same spot offers the curve's own popup.
    QMenu* menu = RightClick(chart, on);
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().front()->text(), QString::fromLatin1(c.menuText));
    menu->hide();

    // A click beside the curve lets it go: the band is pale again, the lines gone.
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, QPoint((plot.left() + xl) / 2, plot.top() + 5));
    Settle();
    const QImage dropped = Picture();
    EXPECT_NE(dropped.pixel(on) & 0xFFFFFF, curvePen & 0xFFFFFF);
    for (int x : {xl, xe})
        EXPECT_LT(ColumnShare(dropped, x, drawPen), 0.5) << x;

    // Picked again and deleted from its popup (answered Yes): neither band nor lines stay.
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, on);
    Settle();
    EXPECT_GT(ColumnShare(Picture(), xl, drawPen), 0.8);
    QMenu* again = RightClick(chart, on);
    ASSERT_NE(again, nullptr);
    QAction* remove = nullptr;
    for (QAction* a : again->actions())
        if (a->text() == QStringLiteral("Delete..."))
            remove = a;
    ASSERT_NE(remove, nullptr);
    cancelScope.reset();   // the scripted prompt answers from here on
    prompt.AnswerMessage(IDYES);
    remove->trigger();
    again->hide();
    Settle();
    EXPECT_EQ(prompt.PendingAnswers(), 0);
    EXPECT_EQ(form->SelectDCurves(QStringLiteral("DCurves"))->GetCount(), 0);
    // The property pane no longer shows the curve that went.
    EXPECT_TRUE(pane->GetPropListGUID().isNull()) << pane->GetComboTag().toStdString();
    EXPECT_TRUE(pane->GetTopRows().isEmpty());
    const QImage gone = Picture();
    EXPECT_LT(Difference(gone.pixel(on), bare.pixel(on)), 20);
    for (int x : {xl, xr, xe}) {
        EXPECT_LT(ColumnShare(gone, x, drawPen), 0.5) << x;
        EXPECT_LT(ColumnShare(gone, x, editPen), 0.3) << x;
    }
    // A click where it lay picks nothing and leaves the picture as it is.
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, on);
    Settle();
    EXPECT_EQ(Picture(), gone);
    EXPECT_EQ(Errors(), QString());
}

TEST_P(CurvesOnChart, DraggingThePickedCurvesLeftLimitMovesItAndRefits)
{
    const CurveCase& c = GetParam();
    Open();
    GraphDCurve* curve = PlaceAndPick(c.button);
    ASSERT_NE(curve, nullptr);
    const auto [xl, xr, xe] = LimitColumns(curve);
    const QImage before = Picture();
    const SViewDCurve was = curve->View();

    // The left limit line, pressed half way down the plot and dragged 40 pixels right.
    const int to = xl + 40;
    Drag(QPoint(xl, plot.center().y()), QPoint(to, plot.center().y()));
    const SViewDCurve now = curve->View();
    EXPECT_EQ(now.left, curve->GetMapAxisX()->Device2worldX(to));
    EXPECT_GT(now.left, was.left);
    EXPECT_EQ(now.right, was.right);
    EXPECT_EQ(now.extension, was.extension);

    // The moved line is drawn where it was let go, in the edit pen (dotted), and no
    // line is left where it was; the band, refitted, runs elsewhere right of it.
    const QImage after = Picture();
    const QRgb drawPen = COLORREF_ToQColor(curve->DrawPen().lopnColor).rgb();
    const QRgb editPen = COLORREF_ToQColor(curve->EditPen().lopnColor).rgb();
    const QRgb curvePen = COLORREF_ToQColor(curve->CurvePen().pen.lopnColor).rgb();
    // The time axis puts a date on its bar's column: the line lands within a bar of the pointer.
    const int landed = curve->GetMapAxisX()->World2devX(now.left, 0);
    EXPECT_LE(std::abs(landed - to), 6);
    EXPECT_GT(ColumnShare(after, landed, editPen), 0.3);
    EXPECT_LT(ColumnShare(after, xl, drawPen), 0.5);
    EXPECT_LT(ColumnShare(after, xl, editPen), 0.3);
    int moved = 0;
    for (int x = to + 10; x <= xr - 5; ++x)
        moved += RowsOf(after, x, curvePen) != RowsOf(before, x, curvePen);
    EXPECT_GT(moved, (xr - to) / 4) << "columns whose band changed";
    EXPECT_EQ(Errors(), QString());
}

INSTANTIATE_TEST_SUITE_P(Kinds, CurvesOnChart, ::testing::ValuesIn(kCurves),
                         [](const ::testing::TestParamInfo<CurveCase>& info) { return std::string(info.param.name); });

class LinearCurveOnChart : public CurvesOnChartBase
{
protected:
    // The chart opened and a linear curve placed and picked, its page in the property
    // pane (`pane`); null when any of it fails.
    GraphDCurve* PickedWithPage()
    {
        Open();
        GraphDCurve* curve = PlaceAndPick(ChartCmd::CurveLinear);
        pane = CQelpropertiesWnd::GetDefaultWnd();
        EXPECT_NE(curve, nullptr);
        EXPECT_NE(pane, nullptr);
        if (!curve || !pane)
            return nullptr;
        EXPECT_TRUE(pane->IsPropList(curve->GetGUID()));
        return curve;
    }
    CQelpropertiesWnd* pane = nullptr;
};

// The refit after a drag, against the least-squares line of the closes between the new
// limits worked out here: the band's painted rows, column by column, where that line lies.
TEST_F(LinearCurveOnChart, AfterALimitDragTheBandFollowsTheLeastSquaresLineOfTheNewWindow)
{
    Open();
    GraphDCurve* curve = PlaceAndPick(ChartCmd::CurveLinear);
    ASSERT_NE(curve, nullptr);
    const auto [xl, xr, xe] = LimitColumns(curve);
    const SViewDCurve was = curve->View();
    const int to = xl + (xr - xl) / 2;
    Drag(QPoint(xl, plot.top() + 20), QPoint(to, plot.top() + 20));
    const SViewDCurve view = curve->View();

    // y = a + b x over the daily closes dated within [left, right].
    ASSERT_NE(form->SelectDSeries(QStringLiteral("Price")), nullptr);
    const auto [a, b, r] = Fit(view.left, view.right);
    const auto [a0, b0, r0] = Fit(was.left, was.right);
    auto* ax = dynamic_cast<GraphAxisPeriod*>(curve->GetMapAxisX());
    ASSERT_NE(ax, nullptr);
    GraphAxis* ay = curve->GetMapAxisY();
    // The pointer moved off the line: the chart paints anew over the axes the refit rescaled.
    QTest::mouseMove(chart, QPoint(plot.left() + 5, plot.bottom() - 5));
    SettleChart();
    const QImage after = Picture();
    const QRgb curvePen = COLORREF_ToQColor(curve->CurvePen().pen.lopnColor).rgb();
    // A column stands for its exact moment: the day of its slot and the part of that day
    // it lies into (a weekday's slot is one day wide; Friday's also carries the weekend).
    ASSERT_EQ(ax->DaysinWeek(), 5u);
    auto onFriday = [&](int x) {
        const QDate day = QDate(1899, 12, 30).addDays(qint64(std::floor(Normalised2DATE(ax->Device2placeX(x)))));
        return day.dayOfWeek() >= Qt::Friday;
    };
    // The exact device y of a price: the value axis is linear, read back from two rows.
    const double w0 = ay->Device2worldY(plot.top()), w1 = ay->Device2worldY(plot.bottom());
    ASSERT_NEAR(ay->Device2worldY(plot.center().y()),
                w0 + (w1 - w0) * (plot.center().y() - plot.top()) / double(plot.bottom() - plot.top()), 1e-9 * std::abs(w1 - w0));
    auto devY = [&](double price) { return plot.top() + (price - w0) * (plot.bottom() - plot.top()) / (w1 - w0); };
    // The band is the regression pen (flat ends, mitred joints) stroked through the fit's
    // value at each midnight. Across Friday's slot it runs on to Monday's value, three days'
    // rise in one slot: that steeper stretch widens the band in the columns it reaches, up
    // to half the pen's width (and its joints' miter) beside the slot, so those are left out.
    const int reach = int(curve->CurvePen().pen.lopnWidth.x) / 2 + 2;
    int checked = 0, apart = 0;
    for (int x = to + 8; x <= xr - 8; ++x) {
        bool nearFriday = false;
        for (int dx = -reach; dx <= reach && !nearFriday; ++dx)
            nearFriday = onFriday(x + dx);
        if (nearFriday)
            continue;
        const std::vector<int> rows = RowsOf(after, x, curvePen);
        ASSERT_FALSE(rows.empty()) << x;
        // Pixel (x, y) covers [x, x + 1] x [y, y + 1]: the whole rows of a straight band are
        // those wholly inside it across the column, an even stretch about the line at the
        // column's middle, whose middle they give to within half a row.
        const double centre = (rows.front() + rows.back()) / 2.0 + 0.5;
        const double at = (ax->Device2placeX(x) + ax->Device2placeX(x + 1)) / 2.0;
        const double expected = devY(a + b * at);
        const double rise = devY(a + b * ax->Device2placeX(x + 1)) - devY(a + b * ax->Device2placeX(x));
        // The points the band goes through are whole pixels, each within 0.6 px of its
        // exact place down the column and 0.6 px along the axis (floor(v + 0.4)); along the
        // axis that moves the line by 0.6 px times its rise per column. Between two points
        // the band is straight, as the line is within a weekday, so no column strays more.
        const double bound = 0.5 + 0.6 + 0.6 * std::abs(rise);
        EXPECT_LE(std::abs(centre - expected), bound)
            << "column " << x << ": band at " << centre << ", line at " << expected << ", rising " << rise;
        // The old window's line lies elsewhere: the band shows the refit, not the first fit.
        apart += std::abs(devY(a0 + b0 * at) - expected) > 4;
        ++checked;
    }
    EXPECT_GE(checked, 10);
    EXPECT_GT(apart, 0);
    EXPECT_EQ(Errors(), QString());
}

// The property page of the picked curve follows the refit: after the drag it shows the
// intercept, gradient and goodness of fit of the closes between the new limits, as
// worked out here, under the id the curve answers to now (so its pen rows still edit it).
TEST_F(LinearCurveOnChart, AfterALimitDragThePropertyPageShowsTheRefit)
{
    GraphDCurve* curve = PickedWithPage();
    ASSERT_NE(curve, nullptr);
    const SViewDCurve was = curve->View();
    const Line first = Fit(was.left, was.right);
    ExpectPageShows(first);

    const auto [xl, xr, xe] = LimitColumns(curve);
    Drag(QPoint(xl, plot.top() + 20), QPoint(xl + (xr - xl) / 2, plot.top() + 20));
    const SViewDCurve view = curve->View();
    ASSERT_GT(view.left, was.left);
    const Line now = Fit(view.left, view.right);
    // The two windows' lines differ in what the page shows.
    ASSERT_GT(std::abs(now.b - first.b) + std::abs(now.r - first.r), 0.002);
    EXPECT_TRUE(pane->IsPropList(curve->GetGUID())) << pane->GetComboTag().toStdString();
    EXPECT_EQ(pane->GetComboTag(), QStringLiteral("Linear Regression Curve"));
    ExpectPageShows(now);
    EXPECT_EQ(Errors(), QString());
}

// Under Market Replay a curve whose window reaches past the replay cursor is fitted to
// the closes dated from its left limit up to the cursor only: the picked curve's page
// shows that line, worked out here, after Replay is switched on from the ribbon and its
// cursor moved into the window from the chart's popup; Replay off, the whole window again.
TEST_F(LinearCurveOnChart, UnderReplayTheFitTakesTheBarsUpToTheCursorOnly)
{
    GraphDCurve* curve = PickedWithPage();
    ASSERT_NE(curve, nullptr);
    const SViewDCurve view = curve->View();
    const Line whole = Fit(view.left, view.right);

    ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
    Settle();
    ASSERT_NE(chart->GetReplaySink(), 0u);
    // The cursor moved to the middle of the window: "Market Replay" > "Move" of the
    // chart's popup at the top of the plot there.
    const auto [xl, xr, xe] = LimitColumns(curve);
    QMenu* menu = RightClick(chart, QPoint((xl + xr) / 2, plot.top() + 5));
    ASSERT_NE(menu, nullptr);
    ChooseEntry(menu, ID_ReplayMove);
    menu->hide();
    Settle();
    const double cursor = chart->GetReplayCursor();
    ASSERT_GT(cursor, view.left);
    ASSERT_LT(cursor, view.right);
    const Line shown = Fit(view.left, cursor);
    ASSERT_GT(std::abs(shown.a - whole.a) + std::abs(shown.b - whole.b) + std::abs(shown.r - whole.r), 0.002)
        << "the later closes change the line";
    ASSERT_TRUE(pane->IsPropList(curve->GetGUID())) << pane->GetComboTag().toStdString();
    ExpectPageShows(shown);

    ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
    Settle();
    ASSERT_EQ(chart->GetReplaySink(), 0u);
    ASSERT_TRUE(pane->IsPropList(curve->GetGUID())) << pane->GetComboTag().toStdString();
    ExpectPageShows(whole);
    EXPECT_EQ(Errors(), QString());
}

} // namespace

// A fitted curve whose window lies wholly after the replay cursor shows nothing under
// replay, so it takes no click or right click where its strip lay at the foot of the
// plot (the strip a curve shows while hidden; shown again, or still hidden): the pane
// does not show it, nothing is picked and the popup there is the chart's.
namespace CurveAfterTheCursorTest {

enum class Strip { Hidden, HiddenThenShown };

struct StripCase
{
    const char* name;
    Strip how;   // hidden, or hidden and shown again before replay
};

void PrintTo(const StripCase& c, std::ostream* os)
{
    *os << c.name;
}

const StripCase kStrips[] = {
    {.name = "hidden", .how = Strip::Hidden},
    {.name = "hidden_then_shown", .how = Strip::HiddenThenShown},
};

class CurveAfterTheCursor : public CurvesOnChartBase, public ::testing::WithParamInterface<StripCase>
{
protected:
    // The entry `id` of the popup at `at`.
    void ChooseAt(const QPoint& at, UINT id)
    {
        QMenu* menu = RightClick(chart, at);
        ASSERT_NE(menu, nullptr);
        ChooseEntry(menu, id);
        menu->hide();
        Settle();
    }
    // A point of the curve's strip: in the foot rows of the plot, from half way between
    // columns xl and xr leftwards, where the curve's own hit test finds it and no markup
    // lies over it; (-1, -1) when none.
    QPoint StripOf(GraphDCurve* curve, int xl, int xr) const
    {
        for (int x = (xl + xr) / 2; x >= xl - 2; --x) {
            int first = -1, last = -1;
            for (int y = plot.bottom() - 12; y <= plot.bottom(); ++y)
                if (curve->ContextHitTest(0, QPoint(x, y), 4) && !form->SelectMarkup(QPoint(x, y), 2)) {
                    first = first < 0 ? y : first;
                    last = y;
                }
            if (first >= 0)
                return QPoint(x, (first + last) / 2);
        }
        return QPoint(-1, -1);
    }
};

TEST_P(CurveAfterTheCursor, TakesNoClickWhereItsStripWas)
{
    const StripCase& c = GetParam();
    Open();
    if (HasFatalFailure())
        return;
    GraphDCurve* curve = Place(ChartCmd::CurveLinear);
    ASSERT_NE(curve, nullptr);
    const auto [xl, xr, xe] = LimitColumns(curve);
    // Away from the curve: nothing in hand.
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, QPoint((plot.left() + xl) / 2, plot.top() + 5));
    Settle();
    const QImage placed = Picture();
    // The curve's band, found by its own hit test where nothing else of the chart lies
    // over it (a label, a markup's record or line): its popup opens there.
    QPoint on(-1, -1);
    for (int x = xl + 4; x <= xr - 4 && on.x() < 0; ++x)
        for (int y = plot.top(); y <= plot.bottom() && on.y() < 0; ++y) {
            const QPoint p(x, y);
            if (curve->ContextHitTest(0, p, 4) && !form->SelectLabel(p) && !form->SelectMarkup(p, 2))
                on = p;
        }
    ASSERT_NE(on, QPoint(-1, -1)) << "no band between the limits";
    // Hidden from its popup: the strip shows where it lies.
    ChooseAt(on, ID_DCurveShow);
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(curve->IsObjectEoD());
    SettleChart();
    const auto [ml, mr, me] = LimitColumns(curve);
    const QPoint strip = StripOf(curve, ml, mr);
    CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(strip, QPoint(-1, -1)) << "no strip at the foot of the plot";
    ASSERT_GE(Difference(Picture().pixel(strip), placed.pixel(strip)), 20) << "the strip is not painted";
    // Before replay the strip takes the click: the curve's page.
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, strip);
    Settle();
    ASSERT_TRUE(pane->IsPropList(curve->GetGUID())) << "the strip does not take the click before replay";
    if (c.how == Strip::HiddenThenShown) {
        ChooseAt(strip, ID_DCurveShow);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(curve->IsObjectEoD());
    }
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, QPoint((plot.left() + ml) / 2, plot.top() + 5));
    Settle();

    // Replay on from the ribbon, its cursor moved before the curve's window.
    ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
    Settle();
    ASSERT_NE(chart->GetReplaySink(), 0u);
    // The chart's popup at an empty place of the plot left of the window.
    QPoint empty(-1, -1);
    for (int y = plot.top() + 5; y <= plot.bottom() - 20 && empty.x() < 0; y += 5)
        for (int x = plot.left() + 5; x < ml - 10 && empty.x() < 0; x += 5) {
            const QPoint p(x, y);
            if (!form->SelectLabel(p) && !form->SelectMarkup(p, 2) && !form->SelectDSeries(p, 2)
                && !form->SelectAxis(p, 2))
                empty = p;
        }
    ASSERT_NE(empty, QPoint(-1, -1)) << "no empty place left of the curve";
    ChooseAt(empty, ID_ReplayMove);
    if (HasFatalFailure())
        return;
    ASSERT_LT(chart->GetReplayCursor(), std::min(curve->View().left, curve->View().right));
    SettleChart();

    // A click where the strip was: nothing picked, the pane does not show the curve.
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, strip);
    Settle();
    EXPECT_FALSE(pane->IsPropList(curve->GetGUID())) << "the curve after the cursor took the click";
    EXPECT_EQ(chart->GetSelectedDCurve(), nullptr);
    EXPECT_FALSE(curve->IsFocusEoD()) << "the curve after the cursor is drawn picked";
    // A right click there: the chart's popup, not the curve's.
    QMenu* menu = RightClick(chart, strip);
    ASSERT_NE(menu, nullptr);
    bool curvePopup = false;
    for (QAction* a : Commands(menu))
        curvePopup = curvePopup || IdOf(a) == ID_DCurveDelete;
    menu->hide();
    Settle();
    EXPECT_FALSE(curvePopup) << "the right click there is the curve's";
    EXPECT_EQ(chart->GetSelectedDCurve(), nullptr);
    EXPECT_EQ(Errors(), QString());
}

INSTANTIATE_TEST_SUITE_P(Strips, CurveAfterTheCursor, ::testing::ValuesIn(kStrips),
                         [](const ::testing::TestParamInfo<StripCase>& info) { return std::string(info.param.name); });

} // namespace CurveAfterTheCursorTest
