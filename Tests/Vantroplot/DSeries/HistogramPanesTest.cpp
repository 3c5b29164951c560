// The histogram panes (volume and shorts bars, price changes, an oscillator's
// histogram) painted against a bar-by-bar painting written here as each bar is placed
// (start right of the previous bar's end and gap, from the zero row to the value's row,
// GDIp_DrawRect with the pen and brush of its colour): the same picture pixel for pixel
// on dense, mixed and sparse views, linear and log value axes.
#include "DSeriesTestSupport.h"
#include "LineAgreement.h"
#include "PixelDifference.h"

#include "DSeries/GraphDSeriesMACD.h"
#include "DSeries/GraphDSeriesPriceChange.h"
#include "DSeries/GraphDSeriesVolume.h"
#include "DSeries/IndicatorBarWalk.h"
#include "DSeries/IndicatorHistogram.h"
#include "Labels/GraphLabelVolumeFlow.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxisLog10.h"
#include "ObjectModel/GraphForm.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <random>

namespace HistogramPanesTest {

using DSeriesTest::kMon;
using DSeriesTest::LinearTestAxis;

struct Bar
{
    double date, close, volume, shorts;
};

// Daily bars (weekends left out) with random closes, volumes and shorts; every
// `noneEvery`-th volume none (0: none).
std::vector<Bar> makeBars(int count, unsigned seed, int noneEvery)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> step(0.0, 1.0);
    std::uniform_real_distribution<double> volume(2e4, 1e6);
    std::vector<Bar> bars;
    double close = 100.0, date = kMon;
    for (int i = 0; i < count; ++i) {
        close = std::max(1.0, close + step(rng));
        const bool none = noneEvery && i % noneEvery == noneEvery - 1;
        bars.push_back({date, std::round(close * 4.0) / 4.0, none ? kCalcNone : std::round(volume(rng)),
                        i % 3 ? std::round(volume(rng) / 3.0) : 0.0});
        date += (i % 5 == 4) ? 3.0 : 1.0;
    }
    return bars;
}

// A pane of 400 by 300 pixels, its plot below row 30: X `pixelsPerDay` from x 10; Y linear (value 0 at row 150,
// `yPixels` a unit) or, with `logRange`, a decimal log axis over it.
class Pane
{
public:
    Pane(double pixelsPerDay, double yPixels, std::pair<double, double> logRange = {0.0, 0.0})
    {
        const RECT rect{0, 0, 400, 300};
        form = new GraphForm(QStringLiteral("Pane"), &rect);
        form->SetPUnits(5);
        form->CreateGridProps(nullptr, chart);
        x = new LinearTestAxis(QStringLiteral("Period"), kMon, 10, pixelsPerDay);
        y = new LinearTestAxis(QStringLiteral("Value"), 0.0, 150, yPixels);
        form->AttachAxis(x, GraphSide_Bottom);
        form->AttachAxis(y, GraphSide_Left);
        // The series clip to rows 30..299 (the log axis: 20..299): tall bars are cut.
        x->Place(0, 300, 400);
        y->Place(0, 300, 270);
        if (logRange.second > 0.0) {
            log.reset(new GraphAxisLog10(QStringLiteral("Log")));
            log->Log10Subclass(1);
            log->SetScale(0, logRange.first, logRange.second);
            log->SetSize(1, 40, 290, 280, 40);
        }
    }
    ~Pane()
    {
        for (GraphDSeries* s : made) {
            form->RemoveDSeries(s->GetTag());
            s->Release();
        }
        form->Release();
    }
    GraphAxis* Y() { return log ? static_cast<GraphAxis*>(log.get()) : y; }
    template <class S>
    S* Attach(S* s, const std::vector<Bar>& bars, unsigned size, unsigned gap)
    {
        trees.emplace_back(QStringLiteral("Chart"));
        s->CreateGridProps(form, trees.back());
        form->AttachDSeries(s, QStringLiteral("Period"), QStringLiteral("Value"));
        s->SetMapAxisX(x);
        s->SetMapAxisY(Y());
        s->SetPUnits(5);
        s->BarSize() = size;
        s->BarGap() = gap;
        for (const Bar& b : bars)
            s->AppendOHLCvs(b.date, u'D', b.close, b.close, b.close, b.close, b.volume, b.shorts, 0);
        s->RecalcDSet(GRM_DSet, 1);
        made.push_back(s);
        return s;
    }

    DovraField chart{QStringLiteral("Chart")};
    GraphForm* form = nullptr;
    LinearTestAxis* x = nullptr;
    LinearTestAxis* y = nullptr;
    std::unique_ptr<GraphAxisLog10, void (*)(GraphAxis*)> log{nullptr, [](GraphAxis* a) { a->Release(); }};
    std::vector<GraphDSeries*> made;
    std::list<DovraField> trees;
};

// The bar-by-bar painting: each bar placed as the panes place them.
struct Placer
{
    GraphDSeries& s;
    int next = 0;     // the previous bar's end and gap
    int before = 0;   // the one before it
    // `again`: a second bar in the place of the last one.
    void draw(QPainter& g, double date, double value, const QPen& pen, const QBrush* brush, bool again = false)
    {
        const int x = int(std::ceil(s.GetMapAxisX()->Axis2devX_d(date, 0) + 0.05));
        const int end = again ? before : next;
        const int left = x > end ? x : end + 1;
        GDIp_DrawRect(g, pen, left, s.GetMapAxisY()->Axis2devY(value, 0), x + int(s.BarSize()),
                      s.GetMapAxisY()->Axis2devY(0.0, 0), brush);
        if (!again) {
            before = next;
            next = x + int(s.BarSize()) + int(s.BarGap());
        }
    }
};

// The volume label's up and down pens, and brushes where their record fills.
struct UpDown
{
    QPen pen[2];
    QBrush brush[2];
    bool fills[2];
    explicit UpDown(GraphLabelIndicator* label)
    {
        const char* pens[] = {"PenBarsDown", "PenBarsUp"};
        const char* brushes[] = {"BrushDown", "BrushUp"};
        for (int up = 0; up < 2; ++up) {
            GDIp_SetPenFromLogPen(pen[up], label->Pen(pens[up]));
            GDIp_SetBrushFromLogBrushCrx(brush[up], label->Brush(brushes[up]));
            fills[up] = label->Brush(brushes[up]).enabled != 0;
        }
    }
    const QBrush* fill(bool up) const { return fills[up] ? &brush[up] : nullptr; }
};

void volumeByBar(GraphDSeriesVolume& s, QPainter& g, bool opposing)
{
    GraphLabelVolume* label = s.SelectLabel();
    const UpDown paint(label);
    s.GDIp_SetClip(g);   // as the series' own painting clips
    Placer placer{s};
    double previousClose = kCalcNone;
    IndicatorBars_WalkDrawn<VolumeItem>(s, [&](VolumeItem* item) {
        if (!Calc_Has(item->volume))
            return;
        const bool up = !Calc_Has(previousClose) || item->close >= previousClose;
        previousClose = item->close;
        const double sign = opposing && !up ? -1.0 : 1.0;
        placer.draw(g, item->ownDate, sign * item->volume, paint.pen[up], paint.fill(up));
        if (label->ShortsOn() && item->shorts > 0.0)
            placer.draw(g, item->ownDate, sign * item->shorts, paint.pen[up], paint.fill(up), true);
    });
}

void pbarsByBar(GraphDSeriesPBars& s, QPainter& g, size_t field)
{
    GraphLabelIndicator* label = s.SelectLabel();
    QPen up, down;
    GDIp_SetPenFromLogPen(up, label->Pen("PenUp"));
    GDIp_SetPenFromLogPen(down, label->Pen("PenDown"));
    s.GDIp_SetClip(g);
    Placer placer{s};
    IndicatorBars_WalkDrawn<PBarsItem>(s, [&](PBarsItem* item) {
        const double v = s.Field(item, field);
        if (Calc_Has(v))
            placer.draw(g, item->ownDate, v, v >= 0.0 ? up : down, nullptr);
    });
}

void shortsByBar(GraphDSeriesShorts& s, QPainter& g, bool opposing)
{
    const UpDown paint(s.SelectLabel());
    s.GDIp_SetClip(g);
    Placer placer{s};
    IndicatorBars_WalkDrawn<ShortsItem>(s, [&](ShortsItem* item) {
        const double change = s.Change(item);
        const bool up = change < 0.0;   // a rising short position draws "down"
        if (change != 0.0)
            placer.draw(g, item->ownDate, opposing ? change : std::abs(change), paint.pen[up], paint.fill(up));
    });
}

QImage blank()
{
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The volume line segment by segment as worked out here: each drawn item at its date's
// column and the bars' centre, a none volume breaking the volume line and no shorts the
// shorts line, each segment in the up or down colour of its later item (its close
// against the close of the last item with a volume), drawn as a Qt line.
void volumeLineBySegment(GraphDSeriesVolume& s, QPainter& g, bool smooth)
{
    GraphLabelVolume* label = s.SelectLabel();
    const UpDown paint(label);
    s.GDIp_SetClip(g);
    g.setRenderHint(QPainter::Antialiasing, smooth);
    double previousClose = kCalcNone;
    QPoint at[2] = {{-1, 0}, {-1, 0}};
    IndicatorBars_WalkDrawn<VolumeItem>(s, [&](VolumeItem* item) {
        const bool up = !Calc_Has(previousClose) || item->close >= previousClose;
        const int x = s.GetMapAxisX()->Axis2devX(item->ownDate, 0) + int((s.BarSize() + 1 + s.BarGap()) / 2);
        const double values[2] = {item->volume, label->ShortsOn() && item->shorts > 0.0 ? item->shorts : kCalcNone};
        if (Calc_Has(item->volume))
            previousClose = item->close;
        for (int line = 0; line < 2; ++line) {
            if (!Calc_Has(values[line])) {
                at[line] = QPoint(-1, 0);
                continue;
            }
            const QPoint p(x, s.GetMapAxisY()->Axis2devY(values[line], 0));
            if (at[line].x() > 0) {
                g.setPen(paint.pen[up]);
                g.drawLine(at[line], p);
            }
            at[line] = p;
        }
    });
}

// The series' painting and the bar-by-bar one on the same pane, and how many pixels
// the bars took (a picture of nothing would pass).
template <class Own, class ByBar>
void expectSamePicture(Own own, ByBar byBar)
{
    QImage painted = blank(), expected = blank();
    {
        QPainter g(&painted);
        own(g);
    }
    {
        QPainter g(&expected);
        byBar(g);
    }
    EXPECT_TRUE(painted == expected) << DSeriesTest::FirstDifference(painted, expected).toStdString();
    int inked = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            inked += expected.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(inked, 500);
}

struct ViewCase
{
    const char* name;
    double pixelsPerDay;
    unsigned size, gap;
    bool overlapping;   // some bar shares a pixel column with the one before
};

// Five and more bars to a column; one or two; one bar over several columns; the bar
// size the views set at density (1, gap 0) and the series' own (6, gap 1).
const ViewCase kViews[] = {
    {"dense, about seven bars to a column", 0.2, 1, 0, true},
    {"mixed, one or two bars to a column", 0.7, 1, 0, true},
    {"dense, the default bar size 6 and gap 1", 0.2, 6, 1, true},
    {"mixed, the default bar size 6 and gap 1", 0.7, 6, 1, true},
    {"sparse, a bar over five columns", 6.0, 4, 1, false},
};

TEST(HistogramPanes, VolumeBarsAsBarByBar)
{
    const std::vector<Bar> bars = makeBars(1400, 7, 11);
    for (const ViewCase& v : kViews)
        for (const bool opposing : {false, true})
            for (const bool shorts : {false, true}) {
                SCOPED_TRACE(::testing::Message() << v.name << (opposing ? ", opposing" : "") << (shorts ? ", shorts" : ""));
                Pane pane(v.pixelsPerDay, 140.0 / 1e6);
                auto* volume = pane.Attach(
                    new GraphDSeriesVolume(QStringLiteral("Volume"), opposing ? DrawStyleVolume_OppBars : DrawStyleVolume_Bars),
                    bars, v.size, v.gap);
                *volume->SelectLabel()->Setting("Shorts") = shorts ? 1 : 0;
                expectSamePicture([&](QPainter& g) { volume->DoDraw(g); },
                                  [&](QPainter& g) { volumeByBar(*volume, g, opposing); });
            }
}

TEST(HistogramPanes, VolumeBarsOnALogAxisAsBarByBar)
{
    // The zero line of a log axis lies far below the pane: every bar reaches past it.
    const std::vector<Bar> bars = makeBars(1400, 8, 0);
    for (const ViewCase& v : kViews) {
        SCOPED_TRACE(v.name);
        Pane pane(v.pixelsPerDay, 1.0, {1e4, 2e6});
        auto* volume = pane.Attach(new GraphDSeriesVolume(QStringLiteral("Volume"), DrawStyleVolume_Bars), bars,
                                   v.size, v.gap);
        ASSERT_GT(pane.Y()->Axis2devY(0.0, 0), 300);
        expectSamePicture([&](QPainter& g) { volume->DoDraw(g); }, [&](QPainter& g) { volumeByBar(*volume, g, false); });
    }
}

TEST(HistogramPanes, PriceChangesAsBarByBar)
{
    const std::vector<Bar> bars = makeBars(1400, 9, 0);
    for (const ViewCase& v : kViews)
        for (const DrawStylePBars_e style : {DrawStylePBars_Price, DrawStylePBars_Percent}) {
            SCOPED_TRACE(::testing::Message() << v.name << (style == DrawStylePBars_Price ? ", price" : ", percent"));
            Pane pane(v.pixelsPerDay, style == DrawStylePBars_Price ? 40.0 : 30.0);
            auto* pbars = pane.Attach(new GraphDSeriesPBars(QStringLiteral("PBars"), style), bars, v.size, v.gap);
            expectSamePicture([&](QPainter& g) { pbars->DoDraw(g); },
                              [&](QPainter& g) {
                                  pbarsByBar(*pbars, g, style == DrawStylePBars_Price ? PB_Change : PB_Percent);
                              });
        }
}

TEST(HistogramPanes, ShortsBarsAsBarByBar)
{
    const std::vector<Bar> bars = makeBars(1400, 10, 0);
    for (const ViewCase& v : kViews)
        for (const bool opposing : {false, true}) {
            SCOPED_TRACE(::testing::Message() << v.name << (opposing ? ", opposing" : ""));
            Pane pane(v.pixelsPerDay, 140.0 / 1e6);
            auto* shorts = pane.Attach(
                new GraphDSeriesShorts(QStringLiteral("Shorts"), opposing ? DrawStyleShorts_OppBars : DrawStyleShorts_Bars),
                bars, v.size, v.gap);
            expectSamePicture([&](QPainter& g) { shorts->DoDraw(g); }, [&](QPainter& g) { shortsByBar(*shorts, g, opposing); });
        }
}

TEST(HistogramPanes, OscillatorHistogramAsBarByBar)
{
    // Differences of both signs, runs of zero and single zeros, on the MACD label's colours.
    std::mt19937 rng(12);
    std::normal_distribution<double> step(0.0, 0.4);
    std::vector<SHistogramBar> diffs;
    double d = 0.0;
    for (int i = 0; i < 1400; ++i) {
        d = std::clamp(d + step(rng), -3.0, 3.0);
        diffs.push_back({kMon + i, (i % 97 < 6 || i % 13 == 0) ? 0.0 : d});
    }
    // The oscillators paint under anti-aliasing. Where the bars overlap, the histogram
    // is drawn without it (as a dense line is): the bar-by-bar painting it equals is the
    // plain one, and the smoothed one differs by the half-tone edges of each outline,
    // lost among the overlapping bars. A sparse view stays smoothed.
    for (const ViewCase& v : kViews)
        for (const bool smoothed : {false, true}) {
            SCOPED_TRACE(::testing::Message() << v.name << (smoothed ? ", smoothed" : ""));
            Pane pane(v.pixelsPerDay, 40.0);
            auto* macd = pane.Attach(
                GraphDSeriesMACD::Factory(pane.form, pane.chart, pane.form, QStringLiteral("Period"), QStringLiteral("Value")),
                makeBars(10, 1, 0), v.size, v.gap);
            pane.made.pop_back();   // the pane's own: released with the form
            GraphLabelIndicator* label = macd->SelectLabel();
            ASSERT_NE(label, nullptr);
            const QPen pen =
                GDIp_Pen(GDIp_ColorRef2ARGB(label->Setting("HistogramColor")->c_uint()) | 0xFF000000u, 1.0);
            QBrush brush(Qt::SolidPattern);
            GDIp_SetBrushFromLogBrushCrx(brush, label->Brush("HistogramBrush"));
            auto byBar = [&](QPainter& g, bool smooth) {
                g.setRenderHint(QPainter::Antialiasing, smooth);
                Placer placer{*macd};
                for (const SHistogramBar& b : diffs)
                    placer.draw(g, b.date, b.difference, pen, &brush);
            };
            double last = kCalcNone;
            auto own = [&](QPainter& g) {
                g.setRenderHint(QPainter::Antialiasing, smoothed);
                last = IndicatorHistogram_Draw(*macd, g, *label, diffs);
                EXPECT_EQ(g.testRenderHint(QPainter::Antialiasing), smoothed);   // left as it came
            };
            expectSamePicture(own, [&](QPainter& g) { byBar(g, smoothed && !v.overlapping); });
            EXPECT_EQ(last, diffs.back().difference);
            if (smoothed && v.overlapping) {
                QImage painted = blank(), smooth = blank();
                {
                    QPainter g(&painted);
                    own(g);
                }
                {
                    QPainter g(&smooth);
                    byBar(g, true);
                }
                EXPECT_FALSE(painted == smooth);
            }
        }
}

struct LineViewCase
{
    const char* name;
    double pixelsPerDay;
    bool dense;   // some pixel column holds two items or more
};

const LineViewCase kLineViews[] = {
    {"dense, about seven bars to a column", 0.2, true},
    {"mixed, one or two bars to a column", 0.7, true},
    {"sparse, a bar every six columns", 6.0, false},
};

QImage paintedBy(const std::function<void(QPainter&)>& paint)
{
    QImage image = blank();
    QPainter g(&image);
    paint(g);
    return image;
}

// Where a column holds more than one bar the volume line is drawn without
// anti-aliasing, as column spans that agree with the segments drawn as plain lines
// (LineAgreement.h: only the pens' colours, run ends within a pixel); a sparse line is
// today's smoothed segments exactly.
TEST(HistogramPanes, VolumeLineAsItsSegments)
{
    for (const LineViewCase& v : kLineViews)
        for (const bool shorts : {false, true})
            for (const int noneEvery : {0, 11}) {
                SCOPED_TRACE(::testing::Message() << v.name << (shorts ? ", shorts" : "") << (noneEvery ? ", gaps" : ""));
                Pane pane(v.pixelsPerDay, 140.0 / 1e6);
                auto* volume = pane.Attach(new GraphDSeriesVolume(QStringLiteral("Volume"), DrawStyleVolume_Line),
                                           makeBars(1400, 21, noneEvery), 1, 0);
                *volume->SelectLabel()->Setting("Shorts") = shorts ? 1 : 0;
                const UpDown paint(volume->SelectLabel());
                const QImage own = paintedBy([&](QPainter& g) { volume->DoDraw(g); });
                const QImage smooth = paintedBy([&](QPainter& g) { volumeLineBySegment(*volume, g, true); });
                EXPECT_FALSE(own == blank());
                if (!v.dense) {
                    EXPECT_TRUE(own == smooth) << DSeriesTest::FirstDifference(own, smooth).toStdString();
                    continue;
                }
                const QImage plain = paintedBy([&](QPainter& g) { volumeLineBySegment(*volume, g, false); });
                const std::vector<QRgb> colours = {paint.pen[0].color().rgb(), paint.pen[1].color().rgb()};
                const QString differs = DSeriesTest::LineDisagreement(own, plain, qRgb(255, 255, 255), colours);
                EXPECT_TRUE(differs.isEmpty()) << differs.toStdString();
                // Up and down within one column, each colour where it was painted last.
                int bothColours = 0;
                for (int x = 0; x < own.width(); ++x) {
                    bool seen[2] = {false, false};
                    for (int y = 0; y < own.height(); ++y)
                        for (int c = 0; c < 2; ++c)
                            seen[c] = seen[c] || own.pixel(x, y) == colours[size_t(c)];
                    bothColours += seen[0] && seen[1];
                }
                EXPECT_GT(bothColours, 20);
            }
}

// A painter that does not map pixels one to one keeps the smoothed segments on a dense
// view; an integer translation moves the spans' picture.
TEST(HistogramPanes, VolumeLineThroughOtherPainters)
{
    Pane pane(0.2, 140.0 / 1e6);
    auto* volume = pane.Attach(new GraphDSeriesVolume(QStringLiteral("Volume"), DrawStyleVolume_Line),
                               makeBars(1400, 22, 11), 1, 0);
    *volume->SelectLabel()->Setting("Shorts") = 1;
    struct Case
    {
        const char* name;
        void (*setup)(QPainter&);
    };
    const Case cases[] = {
        {"translated by part of a pixel", [](QPainter& g) { g.translate(0.5, 0.0); }},
        {"scaled", [](QPainter& g) { g.scale(1.25, 1.0); }},
        {"half opaque", [](QPainter& g) { g.setOpacity(0.5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage own = paintedBy([&](QPainter& g) {
            c.setup(g);
            volume->DoDraw(g);
        });
        const QImage smooth = paintedBy([&](QPainter& g) {
            c.setup(g);
            volumeLineBySegment(*volume, g, true);
        });
        EXPECT_TRUE(own == smooth) << DSeriesTest::FirstDifference(own, smooth).toStdString();
    }
    const QImage still = paintedBy([&](QPainter& g) { volume->DoDraw(g); });
    const QImage moved = paintedBy([&](QPainter& g) {
        g.translate(3, 2);
        volume->DoDraw(g);
    });
    for (int y = 2; y < 300; ++y)
        for (int x = 3; x < 400; ++x)
            ASSERT_EQ(moved.pixel(x, y), still.pixel(x - 3, y - 2)) << x << ", " << y;
}

}   // namespace HistogramPanesTest
