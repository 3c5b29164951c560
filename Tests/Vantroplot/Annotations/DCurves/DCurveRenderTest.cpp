// Each curve kind drawn on the harness's price pane (log price axis, period axis, daily
// candles) and written as a PNG into DCurveRender/ under the test's working folder;
// the images are checked by their properties, not against stored pictures.
#include "Annotations/DCurves/GraphDCurveLPPL.h"
#include "Annotations/DCurves/GraphDCurveRegression.h"
#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphAxis.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphForm.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

namespace DCurveRenderTest {

constexpr double kFirstDay = 45292.0;   // Monday 1 January 2024
constexpr COLORREF kCurveColour = 0xFF00FF;       // magenta
constexpr COLORREF kExtensionColour = 0xFFFF00;   // cyan
const QRgb kCurveRgb = qRgb(255, 0, 255);
const QRgb kExtensionRgb = qRgb(0, 255, 255);

bool near(QRgb p, QRgb rgb)
{
    return std::abs(qRed(p) - qRed(rgb)) < 40 && std::abs(qGreen(p) - qGreen(rgb)) < 40 && std::abs(qBlue(p) - qBlue(rgb)) < 40;
}

// Rows of column x (within the plot) whose pixel has the colour.
std::vector<int> rowsOf(const QImage& image, int x, QRgb rgb)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (near(image.pixel(x, y), rgb))
            rows.push_back(y);
    return rows;
}

bool anyWithin(const std::vector<int>& rows, int y, int slack)
{
    for (int r : rows)
        if (std::abs(r - y) <= slack)
            return true;
    return false;
}

// `count` weekday bars from kFirstDay with close = f(date) (open = close, high and low 0.5 % off).
std::vector<SHarnessBar> barsOf(int count, const std::function<double(double)>& f)
{
    std::vector<SHarnessBar> bars;
    double date = kFirstDay;
    while (int(bars.size()) < count) {
        const int weekday = (int(date) - 2) % 7;   // day 2 (1 Jan 1900) was a Monday
        if (weekday < 5) {
            const double c = f(date);
            bars.push_back({date, c, c * 1.005, c * 0.995, c, 1000, 0});
        }
        date += 1;
    }
    return bars;
}

struct RenderPane
{
    GraphHarness view{1200, 700};
    GraphForm* pane = nullptr;
    GraphFormDCurves* set = nullptr;
    std::vector<SHarnessBar> bars;

    explicit RenderPane(std::vector<SHarnessBar> days) : bars(std::move(days))
    {
        view.LatchBars(GraphHarness::MakeBars(bars));
        PriceChart_Add(view, QStringLiteral("Price"));
        pane = view.Stack().FindGraphForm_(QStringLiteral("Price"));
        set = new GraphFormDCurves(QStringLiteral("DCurves"));
        DovraField node = pane->r_Props();
        set->CreateGridProps(pane, node);
        pane->AttachDCurves(set);
        set->Release();
        view.Paint();   // the series is calculated and the axes are scaled
    }
    double First() const { return bars.front().date; }
    double Last() const { return bars.back().date; }
    GraphAxis* X() { return pane->SelectAxis(QStringLiteral("Period")); }
    GraphAxis* Y() { return pane->SelectAxis(QStringLiteral("Price")); }

    // A curve of the kind over [left, right] with `extension` days, opaque thin pens.
    GraphDCurve* Add(unsigned code, double left, double right, double extension)
    {
        auto* curve = static_cast<GraphDCurve*>(set->CreateItem(code, 5));
        curve->SetView(SViewDCurve{left, right, extension});
        set->AttachItem(curve);
        curve->UpdateGridProp(QStringLiteral("PenCurve"), DovrauiRecord_ToData(MakeLOGPENcrx(0, 2, kCurveColour, 255, 1)));
        curve->UpdateGridProp(QStringLiteral("PenCextn"), DovrauiRecord_ToData(MakeLOGPENcrx(0, 2, kExtensionColour, 255, 1)));
        curve->DoItemEdit(0);
        curve->FocusEoD(0);
        curve->Release();
        return curve;
    }
    QImage Paint(const char* name)
    {
        const QImage image = view.Paint();
        const QString dir = QDir::current().filePath(QStringLiteral("DCurveRender"));
        QDir().mkpath(dir);
        image.save(QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
        return image;
    }
};

struct SKindCase
{
    const char* name;
    unsigned code;
    std::function<double(double)> price;   // close of a date
    int leftOffset;                         // days after the first bar
    double extension;
    double tolerance;                       // relative, fitted against price()
};

// Model prices: a line, an exponential, a parabola, and LPPL series with z 0.5, w 8.
double bubblePrice(double t, double tc)
{
    const double x = std::max(tc - t, 1.0);   // bars past the window: any positive price
    return std::exp(5.0 - 0.1 * std::pow(x, 0.5) + 0.01 * std::pow(x, 0.5) * std::cos(8.0 * std::log(x)));
}
double antiBubblePrice(double t, double tc)
{
    const double x = std::max(t - tc, 1.0);   // bars before the window: any positive price
    return std::exp(5.0 - 0.1 * std::pow(x, 0.5) + 0.01 * std::pow(x, 0.5) * std::cos(8.0 * std::log(x)));
}

class EachKind : public ::testing::TestWithParam<SKindCase> {};

TEST_P(EachKind, IsDrawnOnItsFitAndItsExtensionAndNowhereElse)
{
    const SKindCase& c = GetParam();
    RenderPane r(barsOf(250, c.price));
    const double left = r.First() + c.leftOffset;
    const double right = r.Last() - 60;   // the extension lies inside the view
    GraphDCurve* curve = r.Add(c.code, left, right, c.extension);
    const QImage image = r.Paint(c.name);
    ASSERT_TRUE(curve->IsVisibleCurve());
    GraphAxis* x = r.X();
    GraphAxis* y = r.Y();
    // Samples inside the fit: the curve's pixels lie within 2 px of the fitted value,
    // which lies close to the model.
    int checked = 0;
    for (double d = left + 15; d < right - 5; d += 23) {
        SCOPED_TRACE(d);
        const double fitted = curve->Calculate(5, d);
        EXPECT_NEAR(fitted, c.price(d), c.tolerance * c.price(d));
        const int px = x->World2devX(d, 0);
        EXPECT_TRUE(anyWithin(rowsOf(image, px, kCurveRgb), y->World2devY(fitted, 0), 2));
        EXPECT_TRUE(rowsOf(image, px, kExtensionRgb).empty());
        ++checked;
    }
    EXPECT_GE(checked, 8);
    // The extension pen after the right limit, nothing before the left limit.
    const int pxExt = x->World2devX(right + c.extension / 4, 0);
    EXPECT_FALSE(rowsOf(image, pxExt, kExtensionRgb).empty());
    EXPECT_TRUE(rowsOf(image, pxExt, kCurveRgb).empty());
    EXPECT_TRUE(rowsOf(image, x->World2devX(left - 10, 0), kCurveRgb).empty());
}

INSTANTIATE_TEST_SUITE_P(
    DCurveRender, EachKind,
    ::testing::Values(
        SKindCase{"linear", DCurveItem_Linear, [](double t) { return 50.0 + 0.1 * (t - kFirstDay); }, 20, 30, 1e-9},
        SKindCase{"exponential", DCurveItem_Exponential, [](double t) { return 20.0 * std::exp(0.004 * (t - kFirstDay)); }, 20,
                  30, 1e-5},
        SKindCase{"polynomial", DCurveItem_Polyn,
                  [](double t) { return 50.0 + 0.002 * (t - kFirstDay - 175) * (t - kFirstDay - 175); }, 20, 30, 1e-9},
        SKindCase{"bubble", DCurveItem_Bubble, [](double t) { return bubblePrice(t, kFirstDay + 307); }, 20, 40, 0.01},
        SKindCase{"antibubble", DCurveItem_AntiBubble, [](double t) { return antiBubblePrice(t, kFirstDay + 20 - 1); }, 20, 30,
                  0.01}),
    [](const ::testing::TestParamInfo<SKindCase>& info) { return std::string(info.param.name); });

TEST(DCurveRender, ABubbleDrawsNothingPastItsCriticalTime)
{
    // 250 weekdays end on day 347; the window ends 60 days earlier, Tc lies 20 days after it.
    RenderPane r(barsOf(250, [](double t) { return bubblePrice(t, kFirstDay + 307); }));
    const double right = r.Last() - 60;
    auto* curve = static_cast<GraphDCurveLPPL*>(r.Add(DCurveItem_Bubble, r.First() + 20, right, 55));
    const QImage image = r.Paint("bubble-past-tc");
    const double tc = curve->Fit(5).Tc;
    ASSERT_GT(tc, right);
    ASSERT_LT(tc, right + 55);
    EXPECT_NEAR(tc, kFirstDay + 307, 10);
    GraphAxis* x = r.X();
    const int pxTc = x->World2devX(tc, 0);
    int after = 0;
    for (int px = pxTc + 3; px < x->World2devX(right + 60, 0); ++px)
        after += int(rowsOf(image, px, kExtensionRgb).size() + rowsOf(image, px, kCurveRgb).size());
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(rowsOf(image, x->World2devX(right + 5, 0), kExtensionRgb).empty());
}

TEST(DCurveRender, AUnitWithoutAFitShowsProjectionBarsAtTheFootOfThePlot)
{
    RenderPane r(barsOf(120, [](double t) { return 50.0 + 0.1 * (t - kFirstDay); }));
    // The window holds one bar: the fit is indeterminate.
    GraphDCurve* curve = r.Add(DCurveItem_Linear, r.First() + 40.2, r.First() + 41.1, 30);
    const QImage image = r.Paint("projection-bars");
    EXPECT_FALSE(curve->IsVisibleCurve());
    EXPECT_TRUE(curve->IsIndeterminate(5));
    GraphAxis* x = r.X();
    const int b = r.Y()->GetOriginY();
    const int x1 = x->World2devX(r.First() + 40.2, 0), x3 = x->World2devX(r.First() + 71.1, 0);
    const int xm = (x->World2devX(r.First() + 41.1, 0) + x3) / 2;
    EXPECT_FALSE(rowsOf(image, xm, kExtensionRgb).empty());
    for (int row : rowsOf(image, xm, kExtensionRgb)) {
        EXPECT_GE(row, b - 6);
        EXPECT_LE(row, b - 1);
    }
    EXPECT_TRUE(rowsOf(image, x1 - 3, kCurveRgb).empty());
    EXPECT_EQ(curve->ContextHitTest(0, QPoint(xm, b - 3), 1), 1);
}

} // namespace DCurveRenderTest
