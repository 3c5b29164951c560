/*
 * Computes and draws Kaufman's adaptive moving average of the closes as one line over the price
 * pane. The periods live in the pane's KAMA label, which calculation, drawing and script queries
 * each look up again through KAMALabel instead of keeping a pointer. compute writes the average
 * and a second column, KAMA_ER, while the line, the Y range and the read-out use the average
 * alone.
 */
#include "DSeries/GraphDSeriesKAMA.h"

#include "Calc/AdaptiveAverages.h"
#include "DSeries/IndicatorFamily.h"
#include "DSeries/ReadoutBox.h"
#include "Labels/GraphLabelMAverages.h"
#include "ObjectModel/GraphForm.h"

#include <climits>

namespace GraphDSeriesKAMA_detail {

// The KAMA label is a settings-table label: only its name is looked up through this.
const SIndicatorLabelDesc& KAMALabelName()
{
    // Static, because the settings lambda below hands out a reference to it that must outlive the
    // call.
    static const SGraphSettings none;
    static const SIndicatorLabelDesc d{
        .name = "KAMA", .priority = 20030, .marker = "$LabelKAMA",
        .settings = []() -> const SGraphSettings& { return none; }, .legend = {},
    };
    return d;
}

}   // namespace GraphDSeriesKAMA_detail

namespace KD = GraphDSeriesKAMA_detail;

GraphDSeriesKAMA::GraphDSeriesKAMA(const QString& tag, DrawStyleKAMA_e draw)
    : GraphDSeriesOverlay(tag, 1, draw, KAMA_Fields)
{
    m_typeName = QStringLiteral("KAMA");
    m_workYMin = -2.0;
    m_workYMax = 2.0;
}

const SOverlayTraits& GraphDSeriesKAMA::traits() const
{
    static const SOverlayTraits t{
        .typeName = "KAMA", .classItem = "DSeriesKAMA", .olderItems = {"GraphDSeriesKAMA"}, .refWord = "KAMA",
        .wikiKey = "Wiki", .wikiDefault = "https://en.wikipedia.org/wiki/Moving_average", .videoDefault = nullptr,
        .pageWord = "KAMA", .pagePeriodKey = "PeriodKAMA", .pagePenKey = "LogPenKAMA", .pageTitle = nullptr,
        .pageDescription = nullptr, .label = KD::KAMALabelName, .values = {{"KAMA", KAMA_KAMA}}, .params = {},
        .readout = {}, .rangeLow = KAMA_KAMA, .rangeHigh = KAMA_KAMA,
    };
    return t;
}

GraphDSeries* GraphDSeriesKAMA::OverlayFactory(GraphObject* owner, DovraField& under, GraphForm* form,
                                               const wchar_t* xAxis, const wchar_t* yAxis)
{
    const QString tag = QStringLiteral("Kaufman");
    if (!form)
        return nullptr;
    // A series already in the pane is returned as it is: owner, under and the axis names are then
    // ignored.
    if (GraphDSeries* found = form->SelectDSeries(tag))
        return found;
    auto* series = new GraphDSeriesKAMA(tag, DrawStyleKAMA_Line);
    series->SetasOverlay(1);
    series->CreateGridProps(owner, under);
    form->AttachDSeries(series, QString::fromWCharArray(xAxis), QString::fromWCharArray(yAxis));
    // AttachDSeries has to come before this, since Release gives up the creator's reference and
    // the pane's must keep the object alive. The local pointer is not used again; the answer is
    // looked up by tag.
    series->Release();
    return form->SelectDSeries(tag);
}

GraphLabelKAMA* GraphDSeriesKAMA::KAMALabel() const
{
    // Null without a pane, without a label of that name, or when the label found is of another
    // class, so callers test the result.
    return m_form ? dynamic_cast<GraphLabelKAMA*>(m_form->SelectLabel(QStringLiteral("KAMA"), this)) : nullptr;
}

void GraphDSeriesKAMA::makeLabels()
{
    tableLabel<GraphLabelKAMA>(QStringLiteral("KAMA"), true);
}

void GraphDSeriesKAMA::RecalcDSetPUnits(int unit)
{
    if (unit < 1 || unit > 5)
        return;
    prepare(unit);
    // Cleared after prepare and before compute, so that no value of an earlier calculation remains
    // where the new one gives none.
    m_columns.ClearOut(unit);
    compute(unit, nullptr);
}

void GraphDSeriesKAMA::compute(int unit, GraphLabelIndicator*)
{
    GraphLabelKAMA* label = KAMALabel();
    // Without a label the calculation still runs, on the periods 10, 2 and 30.
    const int er = label ? label->PeriodsER() : 10;
    const int fast = label ? label->PeriodsFast() : 2;
    const int slow = label ? label->PeriodsSlow() : 30;
    const size_t n = UnitItems<OverlayItem>(unit).size();
    Calc_KAMA(m_columns.Close(unit), n, er, fast, slow, m_columns.Out(unit, KAMA_KAMA), m_columns.Out(unit, KAMA_ER));
}

int GraphDSeriesKAMA::GetParam_i(const QString& name)
{
    GraphLabelKAMA* label = KAMALabel();
    // Tested before the name, so without a label an unknown name is answered 0 as well, not
    // INT_MIN.
    if (!label)
        return 0;
    if (DSeries_NameIs(name, "ERperiods"))
        return label->PeriodsER();
    if (DSeries_NameIs(name, "FASTperiods"))
        return label->PeriodsFast();
    if (DSeries_NameIs(name, "SLOWperiods"))
        return label->PeriodsSlow();
    return INT_MIN;
}

void GraphDSeriesKAMA::DoDraw(QPainter& g)
{
    GraphLabelKAMA* label = KAMALabel();
    if (!label)
        return;
    label->ClearState();
    GraphDSeries::DoDraw(g);
    // Every item gets its place first, so the read-out finds the one under the cursor.
    const SOverlayPoints pts = points(nullptr, true, true);
    // drawOverlay is empty in this class, so the line is drawn here. The callback overwrites
    // legend slot 0 at each value, which leaves the last one standing.
    drawLine(g, pts, ShownColumn(KAMA_KAMA), label->PenKAMA(), [label] (double v) { label->SetLegendValue(0, v); });
}

QStringList GraphDSeriesKAMA::KAMAReadoutLines(const QPoint& at)
{
    return ValueReadoutLines(at, KAMA_KAMA);
}

QPoint GraphDSeriesKAMA::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    return DrawValueReadout(g, at, size, KAMA_KAMA);
}
