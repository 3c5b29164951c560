/*
 * Draws whole families of moving averages over the price pane: two period groups for MMA, a
 * colour-graded range for Rainbow. The shared base GraphDSeriesAverageSet does the calculating and
 * drawing, and each subclass supplies its label through hasLabel and its list of periods and pens
 * through specs. As the number of averages varies, they are kept per unit in m_averages and not in
 * the output columns, which is why the base is built with 0 fields. DoDraw and AverageValue read
 * what the last compute left there.
 */
#include "DSeries/GraphDSeriesMAverages.h"

#include "Calc/AdaptiveAverages.h"
#include "Calc/MovingAverages.h"
#include "Labels/GraphLabelMAverages.h"
#include "Labels/GraphLabelPivotSAR.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"

#include "Qelpevent.h"

namespace GraphDSeriesMAverages_detail {

constexpr char kMMAName[] = "MMA";
constexpr char kRainbowName[] = "Rainbow";

// Gives Averages something to return by reference for a unit outside 1 to 5.
const std::vector<SOverlayAverage> kNoAverages;

// QString::utf16 yields 16-bit units, so the cast changes only the pointer's type; size counts the
// same units.
std::vector<int> PeriodList(const QString& text, int maxPeriods)
{
    return Calc_ParsePeriodList(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()), maxPeriods);
}

}   // namespace GraphDSeriesMAverages_detail

namespace AD = GraphDSeriesMAverages_detail;

// --- GraphDSeriesAverageSet ---------------------------------------------------------------------

GraphDSeriesAverageSet::GraphDSeriesAverageSet(const QString& tag, int drawStyle)
    : GraphDSeriesOverlay(tag, 1, drawStyle, 0)
{
}

void GraphDSeriesAverageSet::makeLabels()
{
    // Passing true makes a missing label; DoDraw passes false, so that painting creates none.
    hasLabel(true);
}

void GraphDSeriesAverageSet::RecalcDSetPUnits(int unit)
{
    if (unit < 1 || unit > 5)
        return;
    prepare(unit);
    compute(unit, nullptr);
}

void GraphDSeriesAverageSet::compute(int unit, GraphLabelIndicator*)
{
    // The list is rebuilt in the storage of the last build: a recalculation writes into
    // memory it has touched before instead of fresh pages for every average.
    std::vector<SOverlayAverage>& list = m_averages[unit];
    size_t built = 0;
    // A failure leaves the averages built so far.
    Qelpevent_Guard(module(), [&] {
        // specs sets this from the label. It stays false when there is no label, but then the list
        // is empty too.
        bool exponential = false;
        const std::vector<SAverageSpec> wanted = specs(exponential);
        const double* close = m_columns.Close(unit);
        const size_t n = UnitItems<OverlayItem>(unit).size();
        for (const SAverageSpec& s : wanted) {
            if (built == list.size())
                list.emplace_back();
            // Taken after emplace_back, which may move the whole list and would leave an earlier
            // reference dangling.
            SOverlayAverage& a = list[built];
            a.group = s.group;
            a.periods = s.periods;
            a.pen = s.pen;
            a.values.resize(n);
            if (exponential)
                Calc_EMASeeded(close, n, s.periods, CalcSkip::NotPositive, a.values.data());
            else
                Calc_SMA(close, n, s.periods, CalcSkip::NotPositive, a.values.data());
            // Counted only once the average is complete, so one interrupted half-way is not
            // included.
            ++built;
        }
    });
    // Cuts off what is left of a longer earlier build, and an entry begun but not finished. If the
    // last build had 12 averages and this one 10, entries 10 and 11 go.
    list.resize(built);
}

const std::vector<SOverlayAverage>& GraphDSeriesAverageSet::Averages(int unit) const
{
    // The reference points at the live list, which the next compute of the unit rewrites in place.
    return unit >= 1 && unit <= 5 ? m_averages[unit] : AD::kNoAverages;
}

double GraphDSeriesAverageSet::AverageValue(const GraphDSet* item, size_t index) const
{
    if (!item || item->unitIndex < 0)
        return kCalcNone;
    const std::vector<SOverlayAverage>& list = Averages(item->unit);
    if (index >= list.size())
        return kCalcNone;
    const std::vector<double>& v = list[index].values;
    // An item added since the last calculation has an index past the end of the values and is
    // answered as none.
    return size_t(item->unitIndex) < v.size() ? v[size_t(item->unitIndex)] : kCalcNone;
}

void GraphDSeriesAverageSet::DoDraw(QPainter& g)
{
    if (!hasLabel(false))
        return;
    GraphDSeries::DoDraw(g);
    if (m_unit < 1 || m_unit > 5 || !m_axisY)
        return;
    const SOverlayPoints pts = points(nullptr, true, true);
    const double ylo = m_axisY->ScaledLimitMin(), yhi = m_axisY->ScaledLimitMax();
    // When either limit is missing or they are reversed, the window opens to the full range of
    // double, so no finite value is shut out.
    const bool limited = Calc_Has(ylo) && Calc_Has(yhi) && ylo <= yhi;
    // Values outside the pane's range, and the nones, are passed over; an average built
    // before items were appended covers only the items it saw.
    const SValueWindow window{limited ? ylo : -DBL_MAX, limited ? yhi : DBL_MAX};
    for (const SOverlayAverage& a : m_averages[m_unit])
        drawLine(g, pts, a.values.data(), a.pen, nullptr, smooth(), &window, a.values.size());
}

QPoint GraphDSeriesAverageSet::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    GraphDSeries::DoDrawLegend(g, at, size);
    // The base's own answer is dropped for a fixed point.
    return QPoint(10, 10);
}

void GraphDSeriesAverageSet::SummariseLimitsX(double, double, double& ymin, double& ymax)
{
    // Both none: the averages ask for no Y range of their own, which fits DoDraw's skipping of
    // values outside the pane's.
    ymin = ymax = kCalcNone;
}

// --- GraphDSeriesMMA ----------------------------------------------------------------------------

GraphDSeriesMMA::GraphDSeriesMMA(const QString& tag, DrawStyleMMA_e draw) : GraphDSeriesAverageSet(tag, draw)
{
    m_typeName = QStringLiteral("MMA");
}

const SOverlayTraits& GraphDSeriesMMA::traits() const
{
    // values and params are empty because no average has a column of its own to name here.
    static const SOverlayTraits t{
        .typeName = "MMA", .classItem = "DSeriesMMA", .olderItems = {"GraphDSeriesMMA"}, .refWord = "MMA",
        .wikiKey = "Wiki", .wikiDefault = "https://en.wikipedia.org/wiki/Moving_average",
        .videoDefault = "https://www.youtube.com/results?search_query=multiple+moving+averages", .pageWord = "MMA",
        .pagePeriodKey = "PeriodMMA", .pagePenKey = "LogPenMMA", .pageTitle = nullptr, .pageDescription = nullptr,
        .label = DSeries_TableLabelName<AD::kMMAName>, .values = {}, .params = {}, .readout = {},
    };
    return t;
}

GraphLabelMMA* GraphDSeriesMMA::MMALabel() const
{
    return const_cast<GraphDSeriesMMA*>(this)->tableLabel<GraphLabelMMA>(QString::fromLatin1(AD::kMMAName), false);
}

// Called with make set to true it may add the label to the pane; otherwise it only reports whether
// one is there.
bool GraphDSeriesMMA::hasLabel(bool make)
{
    return tableLabel<GraphLabelMMA>(QString::fromLatin1(AD::kMMAName), make) != nullptr;
}

std::vector<GraphDSeriesAverageSet::SAverageSpec> GraphDSeriesMMA::specs(bool& exponential)
{
    std::vector<SAverageSpec> out;
    GraphLabelMMA* label = MMALabel();
    if (!label)
        return out;
    // Any type other than 0 selects the seeded exponential average, and 0 the simple one; it
    // applies to both groups.
    exponential = label->MAType() != 0;
    // Short periods go in first, as group 0, and long ones as group 1. This is also the order of
    // drawing and of AverageValue's index: with six short periods, index 6 is the first long
    // average.
    for (int p : AD::PeriodList(label->ShortTerm(), kMaxPeriods))
        out.push_back({0, p, label->PenShort()});
    for (int p : AD::PeriodList(label->LongTerm(), kMaxPeriods))
        out.push_back({1, p, label->PenLong()});
    return out;
}

// --- GraphDSeriesRainbow ------------------------------------------------------------------------

GraphDSeriesRainbow::GraphDSeriesRainbow(const QString& tag, DrawStyleRainbow_e draw)
    : GraphDSeriesAverageSet(tag, draw)
{
    m_typeName = QStringLiteral("Rainbow");
}

const SOverlayTraits& GraphDSeriesRainbow::traits() const
{
    static const SOverlayTraits t{
        .typeName = "Rainbow", .classItem = "DSeriesRainbow", .olderItems = {"GraphDSeriesRainbow"},
        .refWord = "Rainbow", .wikiKey = "Wiki", .wikiDefault = "https://en.wikipedia.org/wiki/Moving_average",
        .videoDefault = "https://www.youtube.com/results?search_query=rainbow+moving+averages", .pageWord = "Rainbow",
        .pagePeriodKey = "PeriodRainbow", .pagePenKey = "LogPenRainbow", .pageTitle = nullptr,
        .pageDescription = nullptr, .label = DSeries_TableLabelName<AD::kRainbowName>, .values = {}, .params = {},
        .readout = {},
    };
    return t;
}

GraphLabelRainbow* GraphDSeriesRainbow::RainbowLabel() const
{
    return const_cast<GraphDSeriesRainbow*>(this)->tableLabel<GraphLabelRainbow>(QString::fromLatin1(AD::kRainbowName),
                                                                                 false);
}

bool GraphDSeriesRainbow::hasLabel(bool make)
{
    return tableLabel<GraphLabelRainbow>(QString::fromLatin1(AD::kRainbowName), make) != nullptr;
}

std::vector<GraphDSeriesAverageSet::SAverageSpec> GraphDSeriesRainbow::specs(bool& exponential)
{
    std::vector<SAverageSpec> out;
    GraphLabelRainbow* label = RainbowLabel();
    if (!label)
        return out;
    exponential = label->MAType() != 0;
    // The label keeps both limits within its period range, whatever was stored or pasted.
    const int lo = std::clamp(label->PeriodsMin(), GraphLabelRainbow::kMinPeriods, GraphLabelRainbow::kMaxPeriods);
    const int hi = std::clamp(label->PeriodsMax(), GraphLabelRainbow::kMinPeriods, GraphLabelRainbow::kMaxPeriods);
    const std::vector<int> periods = Calc_RainbowPeriods(lo, hi, label->PeriodsInc());
    // The two limits are clamped separately and may still be reversed. The gradient needs the
    // larger one, so 10 and 50 give 50 in either order.
    const int top = std::max(lo, hi);
    for (int p : periods) {
        // A fresh record for each period, so style and width are set here; only the colour depends
        // on the period.
        LOGPEN pen;
        pen.lopnStyle = PS_SOLID;
        pen.lopnWidth.x = 1;
        pen.lopnColor = Calc_RainbowColour(p, top, label->ColorGradMin(), label->ColorGradMax());
        // Rainbow has a single group, always 0.
        out.push_back({0, p, pen});
    }
    return out;
}
