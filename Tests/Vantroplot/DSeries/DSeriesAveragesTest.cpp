// The MESA adaptive, multiple, rainbow and TD moving-average overlays as series: fed
// with bars, they compute through the kernels with their labels' settings, which a
// series reads within the labels' ranges whatever was stored. Expected numbers come
// from the independent overlay reference (reference/overlays_reference.py, written from
// the overlays' definitions by someone who has not read this code): its worked examples
// under reference/examples and its edge-fixture files under reference/expected, or are
// worked out by hand where a comment says so.
#include "DSeriesPaneFixture.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/IndicatorFixture.h"

#include "Calc/CalcNone.h"
#include "Controls/ChartCtrl.h"
#include "DSeries/GraphDSeriesMAMA.h"
#include "DSeries/GraphDSeriesMAverages.h"
#include "DSeries/GraphDSeriesTDMA.h"
#include "Labels/GraphLabelDemark.h"
#include "Labels/GraphLabelMAverages.h"
#include "Labels/GraphLabelPivotSAR.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>

// The expected-file reader of the catalog comparison and the item comparison of the
// kernels' reference test (same test program).
namespace IndicatorReferenceTest {
using Expected = std::map<QString, std::array<std::vector<double>, 6>>;
Expected ReadExpected(const QString& path);
}   // namespace IndicatorReferenceTest
namespace OverlayKernelsReferenceTest {
int Compare(const std::vector<double>& got, const std::vector<double>& expected, const QString& what);
}   // namespace OverlayKernelsReferenceTest

namespace DSeriesAveragesTest {

using namespace DSeriesTest;

QString ReferenceDir()
{
    return QDir::cleanPath(QStringLiteral(VANTRO_TEST_DATA "/../DSeries/reference"));
}

// A small CSV table: the header's names and the rows' cells (quotes removed; a quoted
// cell may hold commas).
struct Table
{
    QStringList header;
    std::vector<QStringList> rows;
    int col(const char* name) const { return int(header.indexOf(QLatin1String(name))); }
    // The number in a cell; none when empty.
    double number(size_t row, const char* name) const
    {
        const QString& s = rows[row][col(name)];
        return s.isEmpty() ? kCalcNone : s.toDouble();
    }
};

QStringList SplitCsv(const QString& line)
{
    QStringList cells{QString()};
    bool quoted = false;
    for (QChar c : line) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(',') && !quoted)
            cells.append(QString());
        else
            cells.back().append(c);
    }
    return cells;
}

Table ReadTable(const QString& path)
{
    Table t;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return t;
    QTextStream in(&f);
    t.header = SplitCsv(in.readLine());
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.isEmpty())
            t.rows.push_back(SplitCsv(line));
    }
    return t;
}

Table Example(const char* name)
{
    return ReadTable(QDir(ReferenceDir()).filePath(QStringLiteral("examples/%1.csv").arg(QLatin1String(name))));
}

// The bars of an example table (prices may be empty: none).
PaneBars BarsOf(const Table& t)
{
    PaneBars bars;
    for (size_t i = 0; i < t.rows.size(); ++i) {
        bars.high.push_back(t.number(i, "high"));
        bars.low.push_back(t.number(i, "low"));
        bars.close.push_back(t.number(i, "close"));
    }
    return bars;
}

// An expected column: NaN where the reference has no value.
std::vector<double> ColumnOf(const Table& t, const char* name)
{
    std::vector<double> out;
    for (size_t i = 0; i < t.rows.size(); ++i) {
        const double v = t.number(i, name);
        out.push_back(Calc_Has(v) ? v : std::nan(""));
    }
    return out;
}

// Sets an axis' scaled Y limits, as its scaling would.
struct ScaledLimits : GraphAxis
{
    static void Set(GraphAxis& axis, double lo, double hi)
    {
        axis.*(&ScaledLimits::m_scaledLimitMin) = lo;
        axis.*(&ScaledLimits::m_scaledLimitMax) = hi;
    }
};

// A pane of 20 pixels a day from x 10 and 10 pixels a price unit from y 250 (price 0).
class AveragePane : public IndicatorPane
{
public:
    AveragePane() : IndicatorPane(20.0, 0.0, 250.0, 10.0) {}
    PaneBars DefaultBars() const override { return BarsOf(Example("tdma-defaults")); }

    template <class S>
    std::vector<double> Averaged(S* s, size_t index)
    {
        std::vector<double> out;
        for (const GraphDSet* item : s->UnitItems(5))
            out.push_back(s->AverageValue(item, index));
        return out;
    }
    template <class L>
    L* TableLabel(const QString& name)
    {
        return dynamic_cast<L*>(form->SelectLabel(name));
    }
    // An edit as the property pane sends it to a settings-table label.
    static int Set(GraphLabel& label, const char* key, const DovraData& value, const char* marker)
    {
        return label.UpdateGridProps(Edit(QString::fromLatin1(key), value, marker), 0);
    }
};

// --- the worked examples ------------------------------------------------------------------------------

TEST_F(AveragePane, MMASimpleAndSeededExponentialAveragesOfTheExample)
{
    const Table t = Example("ma-points-seeds");
    ASSERT_FALSE(t.rows.empty());
    auto* mma = Make(new GraphDSeriesMMA(QStringLiteral("MMA"), DrawStyleMMA_Lines), BarsOf(t));
    auto* label = TableLabel<GraphLabelMMA>(QStringLiteral("MMA"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label, mma->MMALabel());
    EXPECT_EQ(Set(*label, "ShortTerm", DovraData(QStringLiteral("3,5")), "$LabelMMA"), 1);
    EXPECT_EQ(Set(*label, "LongTerm", DovraData(QString()), "$LabelMMA"), 1);
    ASSERT_EQ(mma->Averages(5).size(), 2u);   // an empty list builds no average of its group
    OverlayKernelsReferenceTest::Compare(Averaged(mma, 0), ColumnOf(t, "SMA3"), QStringLiteral("SMA3"));
    OverlayKernelsReferenceTest::Compare(Averaged(mma, 1), ColumnOf(t, "SMA5"), QStringLiteral("SMA5"));
    const std::vector<double> simple3 = Averaged(mma, 0);

    label->OnLabelContextRange(ID_MMAExponential);
    ASSERT_EQ(mma->Averages(5).size(), 2u);
    const std::vector<double> exp3 = Averaged(mma, 0);
    OverlayKernelsReferenceTest::Compare(exp3, ColumnOf(t, "EMA3"), QStringLiteral("EMA3"));
    OverlayKernelsReferenceTest::Compare(Averaged(mma, 1), ColumnOf(t, "EMA5"), QStringLiteral("EMA5"));
    // Seeded as the price chart's EMA overlay (not from 0): no point on the first close,
    // then equal to the simple average up to the third close taken (items 1, 3).
    EXPECT_FALSE(Calc_Has(exp3[0]));
    EXPECT_EQ(exp3[1], simple3[1]);
    EXPECT_EQ(exp3[3], simple3[3]);
    EXPECT_NE(exp3[6], simple3[6]);
}

TEST_F(AveragePane, MMAPeriodListsAsTheLabelHoldsThem)
{
    const Table t = Example("mma-period-lists");
    ASSERT_GE(t.rows.size(), 5u);
    auto* mma = Make(new GraphDSeriesMMA(QStringLiteral("MMA"), DrawStyleMMA_Lines));
    auto* label = mma->MMALabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(Set(*label, "LongTerm", DovraData(QStringLiteral("2")), "$LabelMMA"), 1);
    for (const QStringList& row : t.rows) {
        SCOPED_TRACE(qPrintable(row[0]));
        EXPECT_EQ(Set(*label, "ShortTerm", DovraData(row[0]), "$LabelMMA"), 1);
        std::vector<int> shortTerm;
        for (const SOverlayAverage& a : mma->Averages(5))
            if (a.group == 0)
                shortTerm.push_back(a.periods);
        std::vector<int> expected;
        for (const QString& p : row[1].split(QLatin1Char(' '), Qt::SkipEmptyParts))
            expected.push_back(p.toInt());
        EXPECT_EQ(shortTerm, expected);
        // The long-term group follows the short-term one, in its own pen.
        ASSERT_FALSE(mma->Averages(5).empty());
        EXPECT_EQ(mma->Averages(5).back().group, 1);
        EXPECT_EQ(mma->Averages(5).back().periods, 2);
        EXPECT_EQ(mma->Averages(5).back().pen.lopnColor, label->PenLong().lopnColor);
    }
}

TEST_F(AveragePane, RainbowDefaultAveragesAndTheirColours)
{
    const Table t = Example("rainbow-averages");
    ASSERT_EQ(t.rows.size(), 53u);
    auto* rainbow = Make(new GraphDSeriesRainbow(QStringLiteral("Rainbow"), DrawStyleRainbow_Lines));
    ASSERT_NE(rainbow->RainbowLabel(), nullptr);
    const std::vector<SOverlayAverage>& list = rainbow->Averages(5);
    ASSERT_EQ(list.size(), t.rows.size());
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].periods, t.rows[i][t.col("periods")].toInt());
        EXPECT_EQ(list[i].pen.lopnColor, t.rows[i][t.col("colour")].toUInt(nullptr, 16));
        EXPECT_EQ(list[i].pen.lopnStyle, unsigned(PS_SOLID));
        EXPECT_EQ(list[i].pen.lopnWidth.x, 1);
        EXPECT_EQ(list[i].values.size(), rainbow->UnitItems(5).size());
    }
}

TEST_F(AveragePane, TDMADefaultsExample)
{
    const Table t = Example("tdma-defaults");
    ASSERT_FALSE(t.rows.empty());
    auto* tdma = Make(new GraphDSeriesTDMA(QStringLiteral("TDMA-A"), CalcTypeTDaver_II), BarsOf(t));
    EXPECT_EQ(tdma->GetCalcType(), 1);   // built as type I whatever was passed
    EXPECT_EQ(tdma->GetDrawStyle(), 8);
    GraphLabelTDMA* label = tdma->TDMALabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetUniqueTag(), QStringLiteral("TDMA-A"));
    OverlayKernelsReferenceTest::Compare(Column(tdma, TDMA_Bullish), ColumnOf(t, "Bullish"), QStringLiteral("Bullish"));
    OverlayKernelsReferenceTest::Compare(Column(tdma, TDMA_Bearish), ColumnOf(t, "Bearish"), QStringLiteral("Bearish"));
}

TEST_F(AveragePane, MAMAFirstBarsExample)
{
    const Table t = Example("mama-first-bars");
    ASSERT_FALSE(t.rows.empty());
    auto* mama = Make(new GraphDSeriesMAMA(QStringLiteral("EhlersMAMA"), DrawStyleMAMA_Lines), BarsOf(t));
    ASSERT_NE(mama->MAMALabel(), nullptr);
    for (auto [field, name] : {std::pair{MAMA_MAMA, "MAMA"}, {MAMA_FAMA, "FAMA"}, {MAMA_Code, "SignalCode"},
                               {MAMA_Age, "SignalAge"}})
        OverlayKernelsReferenceTest::Compare(Column(mama, field), ColumnOf(t, name), QString::fromLatin1(name));
}

// --- MAMA: scripts, signals, range --------------------------------------------------------------

TEST_F(AveragePane, MAMAScriptAnswersAndSignals)
{
    const Table t = Example("mama-first-bars");
    auto* mama = Make(new GraphDSeriesMAMA(QStringLiteral("EhlersMAMA"), DrawStyleMAMA_Lines), BarsOf(t));
    const auto items = mama->UnitItems(5);
    ASSERT_GT(items.size(), 3u);
    // A fresh cursor: offset k is the unit's k-th item.
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const double m = t.number(i, "MAMA"), f = t.number(i, "FAMA");
        const int bos = mama->GetValue_i(QStringLiteral("bos"), 5, int(i));
        EXPECT_EQ(bos, m > f ? 1 : m < f ? -1 : int(t.number(i, "SignalCode")));
        EXPECT_EQ(mama->GetValue_i(QStringLiteral("BoSage"), 5, int(i)), int(t.number(i, "SignalAge")));
        EXPECT_NEAR(mama->GetValue_d(QStringLiteral("FAMA"), 5, int(i)), f, 1e-9 * std::abs(f));
    }
    EXPECT_EQ(mama->GetValue_i(QStringLiteral("BoS"), 5, int(items.size())), INT_MIN);
    EXPECT_EQ(mama->GetValue_i(QStringLiteral("Other"), 5, 0), INT_MIN);
    EXPECT_DOUBLE_EQ(mama->GetParam_d(QStringLiteral("FASTLIMIT")), 0.5);
    EXPECT_DOUBLE_EQ(mama->GetParam_d(QStringLiteral("SlowLimit")), 0.05);
    EXPECT_EQ(mama->GetParam_d(QStringLiteral("Other")), -DBL_MAX);
    EXPECT_EQ(mama->GetParam_i(QStringLiteral("FastLimit")), INT_MIN);

    // One signal per code, at the middle of the item and its predecessor.
    size_t buys = 0, sells = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const int code = int(t.number(i, "SignalCode"));
        buys += code > 0;
        sells += code < 0;
    }
    ASSERT_EQ(mama->BuySignals().size(), buys);
    ASSERT_EQ(mama->SellSignals().size(), sells);
    ASSERT_GE(buys, 1u);
    // The example's first buy is on item 1.
    ASSERT_EQ(int(t.number(1, "SignalCode")), 1);
    const STradeSignal& first = mama->BuySignals().front();
    EXPECT_EQ(first.unit, 5);
    EXPECT_DOUBLE_EQ(first.date, kMon + 0.5);
    EXPECT_NEAR(first.y, (t.number(0, "MAMA") + t.number(1, "MAMA")) / 2.0, 1e-9);

    // The Y range spans both lines of the items in view.
    double lo = 0.0, hi = 0.0;
    mama->SummariseLimitsX(kMon, kMon + 2.0, lo, hi);
    double want_lo = DBL_MAX, want_hi = -DBL_MAX;
    for (size_t i = 0; i <= 2; ++i)
        for (const char* name : {"MAMA", "FAMA"}) {
            want_lo = std::min(want_lo, t.number(i, name));
            want_hi = std::max(want_hi, t.number(i, name));
        }
    EXPECT_NEAR(lo, want_lo, 1e-9 * want_lo);
    EXPECT_NEAR(hi, want_hi, 1e-9 * want_hi);
}

TEST_F(AveragePane, MAMAFillsBetweenItsLinesInTheBrushOfTheSide)
{
    const Table t = Example("mama-first-bars");
    // The example's bars moved down by 40, into the pane's view (the fill only needs two
    // lines apart).
    PaneBars bars = BarsOf(t);
    for (std::vector<double>* v : {&bars.high, &bars.low, &bars.close})
        for (double& p : *v)
            p -= 40.0;
    auto* mama = Make(new GraphDSeriesMAMA(QStringLiteral("EhlersMAMA"), DrawStyleMAMA_Lines), bars);
    GraphLabelMAMA* label = mama->MAMALabel();
    ASSERT_NE(label, nullptr);
    auto paint = [mama] {
        QImage image(400, 300, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter g(&image);
        mama->DoDraw(g);
        return image;
    };
    // Midway between two items whose lines lie at least 6 pixels apart on both, half
    // way down between the lines.
    const std::vector<double> m = Column(mama, MAMA_MAMA), f = Column(mama, MAMA_FAMA);
    size_t at = 0;
    for (size_t i = 1; i < m.size() && !at; ++i)
        if (std::abs(m[i] - f[i]) * 10.0 >= 6.0 && std::abs(m[i - 1] - f[i - 1]) * 10.0 >= 6.0 &&
            (m[i] > f[i]) == (m[i - 1] > f[i - 1]))
            at = i;
    ASSERT_NE(at, 0u);
    const int px = (x->Axis2devX(kMon + double(at - 1), 0) + x->Axis2devX(kMon + double(at), 0)) / 2 + mama->BarCenterOS();
    const double mid = (m[at - 1] + m[at] + f[at - 1] + f[at]) / 4.0;
    const int py = y->Axis2devY(mid, 0);
    const QColor filled = paint().pixelColor(px, py);
    EXPECT_NE(filled, QColor(Qt::white));
    // "BrushLong" (a green) where MAMA lies above, "BrushShort" (a red) where FAMA does.
    if (m[at] > f[at])
        EXPECT_GT(filled.green(), filled.red());
    else
        EXPECT_GT(filled.red(), filled.green());
    EXPECT_TRUE(Calc_Has(label->LegendValue(0)));
    EXPECT_TRUE(Calc_Has(label->LegendValue(1)));

    // Disabled brushes fill nothing.
    for (const char* key : {"BrushLong", "BrushShort"}) {
        LOGBRUSHcrx off = label->BrushLong();
        off.enabled = 0;
        EXPECT_EQ(Set(*label, key, DovrauiRecord_ToData(off), "$LabelMAMA"), 1);
    }
    EXPECT_EQ(paint().pixelColor(px, py), QColor(Qt::white));
}

TEST(GraphDSeriesMAMA, WithoutAPaneAnswersNothing)
{
    GraphDSeriesMAMA& series = *new GraphDSeriesMAMA(QStringLiteral("EhlersMAMA"), DrawStyleMAMA_Lines);
    EXPECT_EQ(series.MAMALabel(), nullptr);
    EXPECT_EQ(series.GetParam_d(QStringLiteral("FastLimit")), 0.0);
    EXPECT_EQ(series.GetValue_d(QStringLiteral("MAMA"), 5, 0), kCalcNone);
    EXPECT_EQ(series.GetValue_i(QStringLiteral("BoS"), 5, 0), INT_MIN);
    double ymin = 0.0, ymax = 0.0;
    series.SummariseLimitsX(0.0, 1e9, ymin, ymax);
    EXPECT_EQ(ymin, kCalcNone);
    EXPECT_EQ(ymax, kCalcNone);
    series.Release();
}

// --- TDMA: types, stored settings, drawing ------------------------------------------------------

TEST_F(AveragePane, TDMATypeIIKeepsTheValuesAndLaterBarsShowNothing)
{
    auto* tdma = Make(new GraphDSeriesTDMA(QStringLiteral("TDMA-B"), CalcTypeTDaver_I));
    const std::vector<double> typeI = Column(tdma, TDMA_Bullish);
    ASSERT_TRUE(Calc_Has(typeI[11]));
    GraphLabelTDMA* label = tdma->TDMALabel();
    ASSERT_NE(label, nullptr);
    label->OnLabelContextRange(ID_TDMATypeII);
    EXPECT_EQ(tdma->GetCalcType(), 2);
    EXPECT_EQ(Column(tdma, TDMA_Bullish), typeI);
    // A new bar whose low tops the look-back would start the average under type I.
    tdma->AppendOHLCvs(kMon + 17.0, u'D', 13.0, 14.0, 13.0, 13.0, 100.0, 0, 0);
    tdma->RecalcDSet(GRM_DSet, 1);
    EXPECT_FALSE(Calc_Has(Column(tdma, TDMA_Bullish).back()));
    // Back to type I; a stray type is taken as type I.
    tdma->SetCalcType(7);
    tdma->RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(tdma->GetCalcType(), 1);
    EXPECT_TRUE(Calc_Has(Column(tdma, TDMA_Bullish).back()));
    EXPECT_EQ(tdma->GetParam_i(QStringLiteral("PeriodILB")), INT_MIN);
    double lo = 0.0, hi = 0.0;
    tdma->SummariseLimitsX(0.0, 1e9, lo, hi);
    EXPECT_EQ(lo, kCalcNone);
    EXPECT_EQ(hi, kCalcNone);
}

TEST_F(AveragePane, TDMAStoredSettingsUsedWithinRangeAndItsItemInsideTDMA)
{
    DovraField tree(QStringLiteral("Chart"));
    tree.DeclareItem(QStringLiteral("DSeriesTDMA"));   // an older layout's item
    // Stored: an average of 0 bars (kept as 1) and an extension far beyond the range.
    DovraField stored = tree.DeclareItem(QStringLiteral("TDMA")).DeclareItem(QStringLiteral("TDMA-C")).DeclareItem(
        QStringLiteral("TDMA-C"));
    stored.DeclareItem(QStringLiteral("PeriodIaverage"), DovraData(0u));
    stored.DeclareItem(QStringLiteral("PeriodIExtend"), DovraData(4000000000u));
    auto* tdma = Make(new GraphDSeriesTDMA(QStringLiteral("TDMA-C"), CalcTypeTDaver_I), DefaultBars(), &tree);
    EXPECT_FALSE(tree.Exists(QStringLiteral("DSeriesTDMA")));
    EXPECT_EQ(tdma->ClassItem().GetName(), QStringLiteral("TDMA-C"));
    ASSERT_NE(tdma->TDMALabel(), nullptr);
    EXPECT_EQ(tdma->TDMALabel()->PeriodIaverage(), 1u);
    EXPECT_EQ(tdma->TDMALabel()->PeriodIExtend(), GraphLabelTDMA::kMaxPeriods);
    // By hand from the example's bars: bar 11 (low 11.0) is the highest low of the last
    // 12 and starts the bullish average, here of one bar: its own low; no bar after it
    // meets either condition, so it runs on (the extension is long) at lows 10.5.
    const std::vector<double> bull = Column(tdma, TDMA_Bullish);
    for (size_t i = 0; i < 11; ++i)
        EXPECT_FALSE(Calc_Has(bull[i])) << i;
    EXPECT_DOUBLE_EQ(bull[11], 11.0);
    for (size_t i = 12; i < bull.size(); ++i)
        EXPECT_DOUBLE_EQ(bull[i], 10.5) << i;
}

TEST_F(AveragePane, TDMADrawsOnlyWithAViewRangeAtTheItemsOwnX)
{
    auto* tdma = Make(new GraphDSeriesTDMA(QStringLiteral("TDMA-A"), CalcTypeTDaver_I));
    tdma->BarSize() = 5;   // a bar centre 3 pixels right of the date
    auto paint = [tdma] {
        QImage image(400, 300, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter g(&image);
        tdma->DoDraw(g);
        return image;
    };
    QImage blank(400, 300, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(paint(), blank);   // no view range: nothing
    x->SetViewLimitMin(kMon);
    x->SetViewLimitMax(kMon + 16.0);
    const QImage drawn = paint();
    EXPECT_NE(drawn, blank);
    const auto items = tdma->UnitItems(5);
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->clientX, x->Axis2devX(kMon + double(i), 0)) << i;
    // The bullish line (navy) lies at the average's height, from bar 11 to bar 14.
    const double avg = Column(tdma, TDMA_Bullish)[12];
    const int yLine = y->Axis2devY(avg, 0);
    const int xMid = x->Axis2devX(kMon + 12.5, 0);
    bool found = false;
    for (int dy = -1; dy <= 1; ++dy) {
        const QRgb p = drawn.pixel(xMid, yLine + dy);
        found = found || qBlue(p) > qRed(p) + 30;
    }
    EXPECT_TRUE(found);
}

// --- MMA and Rainbow: drawing and stored limits --------------------------------------------------

TEST_F(AveragePane, RainbowStoredLimitsAreUsedWithinRangeAndInOrder)
{
    struct Case
    {
        const char* name;
        int storedMin, storedMax;
        std::vector<int> periods;   // by hand: steps of trunc(p * 0.05 + 0.4), at least 1
    };
    const Case cases[] = {
        {"a zero minimum counts as 1", 0, 5, {1, 2, 3, 4, 5}},
        {"limits the other way round", 7, 3, {3, 4, 5, 6, 7}},
        {"a negative maximum counts as 1", 2, -4, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DovraField tree(QStringLiteral("Chart"));
        DovraField stored = tree.DeclareItem(QStringLiteral("DSeriesRainbow")).DeclareItem(QStringLiteral("Rainbow"));
        stored.DeclareItem(QStringLiteral("PeriodsMin"), DovraData(c.storedMin));
        stored.DeclareItem(QStringLiteral("PeriodsMax"), DovraData(c.storedMax));
        auto* rainbow = Make(new GraphDSeriesRainbow(QStringLiteral("Rainbow"), DrawStyleRainbow_Lines), DefaultBars(),
                             &tree);
        std::vector<int> periods;
        for (const SOverlayAverage& a : rainbow->Averages(5))
            periods.push_back(a.periods);
        EXPECT_EQ(periods, c.periods);
        form->RemoveDSeries(rainbow->GetTag());
        made.pop_back();
        rainbow->Release();
    }
}

TEST_F(AveragePane, MMADrawsEachAverageInItsPenAndAnswersNoRange)
{
    auto* mma = Make(new GraphDSeriesMMA(QStringLiteral("MMA"), DrawStyleMMA_Lines));
    GraphLabelMMA* label = mma->MMALabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(Set(*label, "ShortTerm", DovraData(QStringLiteral("2")), "$LabelMMA"), 1);
    EXPECT_EQ(Set(*label, "LongTerm", DovraData(QStringLiteral("6")), "$LabelMMA"), 1);
    // Pens wide enough that the line's centre pixel has the pen's own colour.
    EXPECT_EQ(Set(*label, "PenShort", DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 3, 0x000000FF)), "$LabelMMA"), 1);
    EXPECT_EQ(Set(*label, "PenLong", DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 3, 0x00FF0000)), "$LabelMMA"), 1);
    ASSERT_EQ(mma->Averages(5).size(), 2u);
    EXPECT_EQ(mma->Averages(5)[0].pen.lopnColor, 0x000000FFu);
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter g(&image);
        mma->DoDraw(g);
    }
    // Each line crosses the column of bar 12 (where the closes part: the short average
    // 11.75, the long one 11.25) at its own value, in its own pen's colour.
    const int column = x->Axis2devX(kMon + 12.0, 0) + mma->BarCenterOS();
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const SOverlayAverage& a = mma->Averages(5)[k];
        const int yAt = y->Axis2devY(a.values[12], 0);
        const QColor want(int(a.pen.lopnColor & 0xFF), int((a.pen.lopnColor >> 8) & 0xFF),
                          int((a.pen.lopnColor >> 16) & 0xFF));
        int best = INT_MAX;
        for (int dy = -2; dy <= 2; ++dy) {
            const QColor c = image.pixelColor(column, yAt + dy);
            best = std::min(best, std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                                      std::abs(c.blue() - want.blue()));
        }
        EXPECT_LT(best, 30);
    }
    double lo = 0.0, hi = 0.0;
    mma->SummariseLimitsX(0.0, 1e9, lo, hi);
    EXPECT_EQ(lo, kCalcNone);
    EXPECT_EQ(hi, kCalcNone);
    EXPECT_EQ(mma->GetParam_i(QStringLiteral("ShortTerm")), INT_MIN);

    // Values outside the Y axis' scaled limits are passed over: with the limits at
    // 11.45 .. 20 the short average (2) is taken from bar 11 on (11.5, 11.75, 11.5, ...)
    // and the long one (6) only from bar 15 on (11.5, 11.583...; by hand from the
    // closes 11 x 11, 12, 11.5 x 5).
    ScaledLimits::Set(*y, 11.45, 20.0);
    image.fill(Qt::white);
    {
        QPainter g(&image);
        mma->DoDraw(g);
    }
    int red = 0, blue = 0, anyBeforeBar11 = 0, blueBeforeBar15 = 0;
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px) {
            const QColor c = image.pixelColor(px, py);
            red += c == QColor(255, 0, 0);
            blue += c == QColor(0, 0, 255);
            anyBeforeBar11 += c != QColor(Qt::white) && px < x->Axis2devX(kMon + 10.5, 0);
            blueBeforeBar15 += c.blue() > c.red() + 30 && px < x->Axis2devX(kMon + 14.5, 0);
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(blue, 5);
    EXPECT_EQ(anyBeforeBar11, 0);
    EXPECT_EQ(blueBeforeBar15, 0);
}

// --- the edge fixture ---------------------------------------------------------------------------

// Every field of every unit of the catalog entry against the reference's edge file: the
// units of the edge fixture are independent paths, fed to the series unit by unit.
class AverageOverlaysEdge : public ::testing::TestWithParam<const char*>
{
};

TEST_P(AverageOverlaysEdge, EveryItemOfEveryUnit)
{
    const SIndicatorEntry* entry = IndicatorCatalog_Find(QString::fromLatin1(GetParam()));
    ASSERT_NE(entry, nullptr);
    const Table bars = ReadTable(QDir(ReferenceDir()).filePath(QStringLiteral("fixture_units_edge.csv")));
    ASSERT_GT(bars.rows.size(), 100u);
    const IndicatorReferenceTest::Expected expected = IndicatorReferenceTest::ReadExpected(
        QDir(ReferenceDir()).filePath(QStringLiteral("expected/%1-edge.csv").arg(QLatin1String(GetParam()))));
    ASSERT_FALSE(expected.empty());

    GraphHarness view(800, 600);
    ChartCtrl* chart = view.AddChart(IndicatorFixture_MakeChart(*entry));
    GraphDSeries* series = chart->GetGraphForm()->SelectDSeries(QString::fromLatin1(entry->name));
    ASSERT_NE(series, nullptr);
    const QDate epoch(1899, 12, 30);
    for (size_t i = 0; i < bars.rows.size(); ++i) {
        const DATE date = double(epoch.daysTo(QDate::fromString(bars.rows[i][bars.col("date")], Qt::ISODate)));
        const int unit = bars.rows[i][bars.col("unit")].toInt();
        series->AppendOHLCvs(date, char16_t(unit), bars.number(i, "open"), bars.number(i, "high"), bars.number(i, "low"),
                             bars.number(i, "close"), bars.number(i, "volume"), 0, 0);
    }
    const SIndicatorValues got = IndicatorFixture_Values(*entry, *series);
    ASSERT_EQ(got.fields.size(), expected.size());
    for (const auto& [field, perUnit] : got.fields) {
        const auto want = expected.find(field);
        ASSERT_NE(want, expected.end()) << qPrintable(field);
        for (int unit = 1; unit <= 5; ++unit) {
            ASSERT_FALSE(perUnit[size_t(unit)].empty()) << qPrintable(field) << " unit " << unit;
            OverlayKernelsReferenceTest::Compare(perUnit[size_t(unit)], want->second[size_t(unit)],
                                                 QStringLiteral("%1 unit %2").arg(field).arg(unit));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Overlays, AverageOverlaysEdge, ::testing::Values("MAMA", "MMA", "MMA-EMA", "Rainbow", "TDMA"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}   // namespace DSeriesAveragesTest
