/*
 * Computes the MAMA and FAMA averages from the highs and lows, turns their crossings into trade
 * signals, and draws both lines with the area between them. A recalculation runs in a fixed order:
 * compute fills the two average columns, then RecalcDSet_Signals derives codes, ages and signals
 * from them. Drawing, the Y range and the script answers only read these columns. The limits come
 * from the pane's MAMA label, with built-in values when there is none.
 */
#include "DSeries/GraphDSeriesMAMA.h"

#include "Calc/AdaptiveAverages.h"
#include "DSeries/IndicatorFamily.h"
#include "Labels/GraphLabelMAverages.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"

#include <climits>
#include <cstdio>

namespace GraphDSeriesMAMA_detail {

// Has static storage because it is also a template argument of DSeries_TableLabelName, which
// cannot take a string literal directly.
constexpr char kLabelName[] = "MAMA";

// A brush record's fill, or no brush while the record is disabled.
QBrush FillOf(const LOGBRUSHcrx& record)
{
    // A default QBrush paints nothing, so a disabled record leaves its side of the band unfilled
    // while the two lines are still drawn.
    return record.enabled ? DSeries_OverlayBrush(record) : QBrush();
}

}   // namespace GraphDSeriesMAMA_detail

namespace MD = GraphDSeriesMAMA_detail;

GraphDSeriesMAMA::GraphDSeriesMAMA(const QString& tag, DrawStyleMAMA_e draw)
    : GraphDSeriesOverlay(tag, 1, draw, MAMA_Fields)
{
    m_typeName = QStringLiteral("MAMA");
    m_workYMin = -2.0;
    m_workYMax = 2.0;
}

const SOverlayTraits& GraphDSeriesMAMA::traits() const
{
    // No range columns are named, since SummariseLimitsX is overridden to cover both averages. The
    // two limits are doubles and are answered by GetParam_d, so params stays empty.
    static const SOverlayTraits t{
        .typeName = "MAMA", .classItem = "DSeriesMAMA", .olderItems = {}, .refWord = "MAMA", .wikiKey = "Wiki",
        .wikiDefault = "https://en.wikipedia.org/wiki/Moving_average", .videoDefault = nullptr, .pageWord = "MAMA",
        .pagePeriodKey = "PeriodMAMA", .pagePenKey = "LogPenMAMA", .pageTitle = nullptr, .pageDescription = nullptr,
        .label = DSeries_TableLabelName<MD::kLabelName>, .values = {{"MAMA", MAMA_MAMA}, {"FAMA", MAMA_FAMA}},
        .params = {}, .readout = {},
    };
    return t;
}

GraphLabelMAMA* GraphDSeriesMAMA::MAMALabel() const
{
    // tableLabel is not const, hence the cast; with false it only looks the label up and makes
    // none.
    return const_cast<GraphDSeriesMAMA*>(this)->tableLabel<GraphLabelMAMA>(QString::fromLatin1(MD::kLabelName), false);
}

void GraphDSeriesMAMA::makeLabels()
{
    tableLabel<GraphLabelMAMA>(QString::fromLatin1(MD::kLabelName), true);
}

void GraphDSeriesMAMA::RecalcDSetPUnits(int unit)
{
    if (unit < 1 || unit > 5)
        return;
    prepare(unit);
    m_columns.ClearOut(unit);
    compute(unit, nullptr);
    // Has to follow compute, whose MAMA and FAMA columns it reads.
    RecalcDSet_Signals(unit);
}

void GraphDSeriesMAMA::compute(int unit, GraphLabelIndicator*)
{
    GraphLabelMAMA* label = MAMALabel();
    // Without a label the limits are 0.5 and 0.05.
    const double fast = label ? label->FastLimit() : 0.5;
    const double slow = label ? label->SlowLimit() : 0.05;
    const size_t n = UnitItems<OverlayItem>(unit).size();
    Calc_MAMA(m_columns.High(unit), m_columns.Low(unit), n, fast, slow, m_columns.Out(unit, MAMA_MAMA),
              m_columns.Out(unit, MAMA_FAMA));
}

void GraphDSeriesMAMA::RecalcDSet_Signals(int unit)
{
    // The base call comes before the unit test and before any push_back: it removes the unit's old
    // signals, which would otherwise pile up with each recalculation.
    GraphDSeries::RecalcDSet_Signals(unit);
    if (unit < 1 || unit > 5)
        return;
    const auto items = prepare(unit);
    const size_t n = items.size();
    const double* mama = m_columns.Out(unit, MAMA_MAMA);
    const double* fama = m_columns.Out(unit, MAMA_FAMA);
    // Sized to the items and set to zero, as these buffers still hold the codes of the last unit
    // calculated.
    m_code.assign(n, 0);
    m_age.assign(n, 0);
    Calc_MAMASignals(mama, fama, n, m_code.data(), m_age.data());
    double* code = m_columns.Out(unit, MAMA_Code);
    double* age = m_columns.Out(unit, MAMA_Age);
    for (size_t i = 0; i < n; ++i) {
        code[i] = m_code[i];
        age[i] = m_age[i];
        // The first item has no predecessor to take a midpoint with, so it keeps its code but
        // gives no signal.
        if (!m_code[i] || i == 0)
            continue;
        const double before = items[i - 1]->ownDate, at = items[i]->ownDate;
        STradeSignal s;
        s.unit = unit;
        // For items dated 100 and 101 with MAMAs of 10 and 12, the signal lies at date 100.5 and
        // height 11.
        s.date = (before + at) / 2.0;
        // The midpoint is taken between the transformed positions, which on a non-linear axis is
        // not the position of the middle date. Without an X axis the date itself serves.
        s.x = m_axisX ? (m_axisX->Transform(before) + m_axisX->Transform(at)) / 2.0 : s.date;
        s.y = (mama[i - 1] + mama[i]) / 2.0;
        (m_code[i] > 0 ? m_buySignals : m_sellSignals).push_back(s);
    }
}

void GraphDSeriesMAMA::SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    double lo = kCalcNone, hi = kCalcNone;
    visibleRange(MAMA_MAMA, MAMA_MAMA, xmin, xmax, ymin, ymax);
    visibleRange(MAMA_FAMA, MAMA_FAMA, xmin, xmax, lo, hi);
    // FAMA widens the range only where it has values, and replaces a missing MAMA limit. MAMA 10
    // to 20 and FAMA 8 to 19 give 8 to 20.
    if (Calc_Has(lo) && (!Calc_Has(ymin) || lo < ymin))
        ymin = lo;
    if (Calc_Has(hi) && (!Calc_Has(ymax) || hi > ymax))
        ymax = hi;
}

int GraphDSeriesMAMA::GetValue_i(const QString& name, int unit, int offset)
{
    const bool bos = DSeries_NameIs(name, "BoS");
    if (!bos && !DSeries_NameIs(name, "BoSage"))
        return GraphDSeries::GetValue_i(name, unit, offset);
    const GraphDSet* item = CA_SelectDSet(unit, offset);
    if (!item)
        return INT_MIN;
    const int age = int(Field(item, MAMA_Age));
    if (!bos)
        return age;
    const double mama = Field(item, MAMA_MAMA), fama = Field(item, MAMA_FAMA);
    // Same sign as the answer returned below, but 0 when the averages are equal; it is used for
    // the printed line only.
    const int fromFama = fama > mama ? -1 : fama < mama ? 1 : 0;
    const QString date = DATE_Format(static_cast<const OverlayItem*>(item)->ownDate,
                                     QStringLiteral("COleDateTime=%Y-%m-%d %H:%M:%S\n"));
    std::printf("SelectPUnits[%i,%i,%i]=%s\n", unit, fromFama, age, date.toUtf8().constData());
    std::fflush(stdout);
    // Equal averages give no side, so the item's stored crossing code decides.
    return mama > fama ? 1 : mama < fama ? -1 : int(Field(item, MAMA_Code));
}

double GraphDSeriesMAMA::GetParam_d(const QString& name)
{
    const bool fast = DSeries_NameIs(name, "FastLimit");
    if (!fast && !DSeries_NameIs(name, "SlowLimit"))
        return GraphDSeries::GetParam_d(name);
    GraphLabelMAMA* label = MAMALabel();
    return !label ? 0.0 : fast ? label->FastLimit() : label->SlowLimit();
}

void GraphDSeriesMAMA::DoDraw(QPainter& g)
{
    GraphLabelMAMA* label = MAMALabel();
    if (!label)
        return;
    label->ClearState();
    GraphDSeries::DoDraw(g);
    // Every item gets its place first, so the read-out finds the one under the cursor.
    const SOverlayPoints pts = points(nullptr, true, true);
    const double* mama = ShownColumn(MAMA_MAMA);
    const double* fama = ShownColumn(MAMA_FAMA);
    SOverlayBand band{mama,
                      fama,
                      label->PenMAMA(),
                      label->PenFAMA(),
                      {MD::FillOf(label->BrushLong()), MD::FillOf(label->BrushShort())},
                      [mama, fama](size_t i) { return fama[i] > mama[i] ? 1 : 0; }};
    // Called with both values of an item, so legend slots 0 and 1 end up showing the same item.
    drawBand(g, pts, band, [label](double m, double f) {
        label->SetLegendValue(0, m);
        label->SetLegendValue(1, f);
    });
}

QStringList GraphDSeriesMAMA::MAMAReadoutLines(const QPoint& at)
{
    return ValueReadoutLines(at, MAMA_MAMA);
}

QPoint GraphDSeriesMAMA::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    return DrawValueReadout(g, at, size, MAMA_MAMA);
}
