/*
 * Computes pivot-point levels for up to three methods and draws them as horizontal lines.
 * Recalculation enters at RecalcDSetPUnits, which runs recalcMethod for the methods whose bit is
 * set; that fills m_records by method index and unit and notes in m_recordsInOrder whether a
 * binary search may be used on the list. Painting and the Y range later read those records for the
 * methods whose label is shown. The method bit ties the parts together: methodIndex turns it into
 * an array index, tagOf into a label name and levelsOf into a list of levels. The style setter and
 * the replay hook only mark the series for recalculation.
 */
#include "DSeries/GraphDSeriesPIVOT.h"

#include "Labels/GraphLabelPivotSAR.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphAxisScale.h"
#include "ObjectModel/GraphForm.h"

#include <QPainter>
#include <algorithm>

namespace GraphDSeriesPIVOT_detail {

// The pivot labels are settings-table labels: only the first one's name is looked up
// through this.
const SIndicatorLabelDesc& PIVOTLabelName()
{
    static const SGraphSettings none;
    // `none` is static, so the lambda can return a reference to it without a capture.
    static const SIndicatorLabelDesc d{
        .name = "PIVOT-Standard", .priority = 20091, .marker = "$LabelPIVOT",
        .settings = [] () -> const SGraphSettings& { return none; }, .legend = {},
    };
    return d;
}

constexpr int kMethods[] = {PivotMethod_Standard, PivotMethod_Fibonacci, PivotMethod_Demark};

const char* tagOf(int method)
{
    switch (method) {
    case PivotMethod_Standard: return "PIVOT-Standard";
    case PivotMethod_Fibonacci: return "PIVOT-Fibo";
    case PivotMethod_Demark: return "PIVOT-Demark";
    default: return "";
    }
}

// The levels a method draws after P, with their legend slots.
struct Level
{
    double SPivotLevels::*value;
    int slot;
};

// Names the levels by pointer to member, so painting and the Y range share one loop for methods
// with two, four or six of them. P is not in the list: callers handle it themselves.
std::vector<Level> levelsOf(int method)
{
    using L = GraphLabelPIVOT;
    switch (method) {
    case PivotMethod_Standard:
        return {{&SPivotLevels::s1, L::S1}, {&SPivotLevels::s2, L::S2}, {&SPivotLevels::r1, L::R1},
                {&SPivotLevels::r2, L::R2}};
    case PivotMethod_Fibonacci:
        return {{&SPivotLevels::s1, L::S1}, {&SPivotLevels::s2, L::S2}, {&SPivotLevels::s3, L::S3},
                {&SPivotLevels::r1, L::R1}, {&SPivotLevels::r2, L::R2}, {&SPivotLevels::r3, L::R3}};
    case PivotMethod_Demark:
        return {{&SPivotLevels::s1, L::S1}, {&SPivotLevels::r1, L::R1}};
    default:
        return {};
    }
}

}   // namespace GraphDSeriesPIVOT_detail

namespace PV = GraphDSeriesPIVOT_detail;

// The field count of 0 goes with results kept in m_records instead of in the overlay base's value
// columns.
GraphDSeriesPIVOT::GraphDSeriesPIVOT(const QString& tag, DrawStylePIVOT_e draw)
    : GraphDSeriesOverlay(tag, PivotMethod_Standard, draw, 0)
{
    m_typeName = QStringLiteral("PIVOT");
    m_workYMin = -2.0;
    m_workYMax = 2.0;
}

const SOverlayTraits& GraphDSeriesPIVOT::traits() const
{
    static const SOverlayTraits t{
        .typeName = "PIVOT", .classItem = "DSeriesPIVOT", .olderItems = {"GraphDSeriesPIVOT"}, .refWord = "PIVOT",
        .wikiKey = "Wiki", .wikiDefault = "https://en.wikipedia.org/wiki/Pivot_point_(technical_analysis)",
        .videoDefault = "https://www.youtube.com/results?search_query=pivot+points+trading", .pageWord = "PIVOT",
        .pagePeriodKey = "PeriodPIVOT", .pagePenKey = "LogPenPIVOT", .pageTitle = "PIVOT Point Overlays",
        .pageDescription = "PIVOT data series display management", .label = PV::PIVOTLabelName, .values = {},
        .params = {}, .readout = {},
    };
    return t;
}

// Takes one method bit, not a combination: 6 (standard and Fibonacci together) gives -1. Test the
// result before indexing the arrays.
int GraphDSeriesPIVOT::methodIndex(int method)
{
    switch (method) {
    case PivotMethod_Standard: return 0;
    case PivotMethod_Fibonacci: return 1;
    case PivotMethod_Demark: return 2;
    default: return -1;
    }
}

// Looks the label up by name on each call and keeps no pointer. The result is null without a pane,
// for an unknown method or when the label found is of another type, so callers test it.
GraphLabelPIVOT* GraphDSeriesPIVOT::MethodLabel(int method) const
{
    if (!m_form || methodIndex(method) < 0)
        return nullptr;
    return dynamic_cast<GraphLabelPIVOT*>(m_form->SelectLabel(QString::fromLatin1(PV::tagOf(method)), this));
}

// The reference is to the live list, which recalcMethod clears and refills, so don't keep
// iterators into it across a recalculation. Index 0 of the unit dimension stays unused.
const std::vector<SPivotRecord>& GraphDSeriesPIVOT::Records(int method, int unit) const
{
    static const std::vector<SPivotRecord> none;
    const int m = methodIndex(method);
    return m >= 0 && unit >= 1 && unit <= 5 ? m_records[m][unit] : none;
}

// With `on` 6 the standard label gets 2, the Fibonacci label 4 and the Demark label 0, so the last
// is hidden.
int GraphDSeriesPIVOT::ObjectEoD(int on)
{
    for (int method : PV::kMethods)
        if (GraphLabelPIVOT* label = MethodLabel(method))
            label->ObjectEoD(on & method);
    GraphDSeries::ObjectEoD(on);
    if (on)
        SetRecalcMask(GRM_DSet, 0);
    return on;
}

// Dividing by a method's bit moves that bit to the lowest place: for style 6, 6/2 = 3 and 6/4 = 1
// are odd (shown), 6/8 = 0 is not. The labels are set even when the style is unchanged.
int GraphDSeriesPIVOT::SetDrawStyle(int style)
{
    for (int method : PV::kMethods)
        if (GraphLabelPIVOT* label = MethodLabel(method))
            label->ObjectEoD((style / method) & 1);
    if (style != GetDrawStyle()) {
        m_plotStyle = style;
        SetRecalcMask(GRM_DSet, 0);
    }
    return GetDrawStyle();
}

// Methods that already have a label are skipped, so a repeated call adds no duplicates.
void GraphDSeriesPIVOT::makeLabels()
{
    if (!m_form || !m_item)
        return;
    for (int method : PV::kMethods)
        if ((GetCalcType() & method) && !MethodLabel(method)) {
            auto* label = new GraphLabelPIVOT(this, method);
            label->CreateGridProps(this, m_item);
            // Attach before Release: the pane then holds the label by the time the creator's own
            // hold is given up.
            m_form->AttachLabel(label);
            label->Release();
        }
}

void GraphDSeriesPIVOT::RecalcDSetPUnits(int unit)
{
    const int bits = GetCalcType();
    if (bits & PivotMethod_Standard)
        RecalcDSet_Standard(unit);
    if (bits & PivotMethod_Fibonacci)
        RecalcDSet_Fibonacci(unit);
    if (bits & PivotMethod_Demark)
        RecalcDSet_Demark(unit);
}

void GraphDSeriesPIVOT::RecalcDSet_Standard(int unit)
{
    recalcMethod(PivotMethod_Standard, unit);
}

void GraphDSeriesPIVOT::RecalcDSet_Fibonacci(int unit)
{
    recalcMethod(PivotMethod_Fibonacci, unit);
}

void GraphDSeriesPIVOT::RecalcDSet_Demark(int unit)
{
    recalcMethod(PivotMethod_Demark, unit);
}

// Rebuilds one method's records for one shown unit from the bars of the longer unit. The label is
// shown first, even when the unit is then refused.
void GraphDSeriesPIVOT::recalcMethod(int method, int unit)
{
    const int m = methodIndex(method);
    if (m < 0)
        return;
    if (GraphLabelPIVOT* label = MethodLabel(method))
        label->ObjectEoD(1);
    if (unit < 1 || unit > 5)
        return;
    std::vector<SPivotRecord>& records = m_records[m][unit];
    // Clearing before the level test leaves a unit that has no longer unit with an empty list
    // instead of old records.
    records.clear();
    const int level = Calc_PivotLevelOfUnit(unit);
    if (!level)
        return;
    const auto items = prepare(level);
    const double* high = m_columns.High(level);
    const double* low = m_columns.Low(level);
    const double* close = m_columns.Close(level);
    // Under replay a period after the cursor has no levels yet: none is drawn or labelled.
    const size_t shown = replayShown(level);
    for (size_t i = 0; i < shown; ++i) {
        // A bar lacking a price gives no record, so an index into the records is not an index into
        // the bars.
        if (!Calc_Has(high[i]) || !Calc_Has(low[i]) || !Calc_Has(close[i]))
            continue;
        const OverlayItem* item = items[i];
        records.push_back({item->ownDate, GraphAxisPeriod_EndOf(level, item->ownDate),
                           Calc_PivotLevels(method, item->open, high[i], low[i], close[i])});
    }
    // A NaN end differs from itself and so fails the test. Equal neighbours pass: ends 10, 20, 20
    // are in order, 10, 30, 20 are not.
    bool inOrder = true;
    for (size_t i = 0; i < records.size() && inOrder; ++i)
        inOrder = records[i].to == records[i].to && (i == 0 || records[i].to >= records[i - 1].to);
    m_recordsInOrder[m][unit] = inOrder;
}

void GraphDSeriesPIVOT::OnReplayCursor()
{
    SetRecalcMask(GRM_DSet, 0);
}

void GraphDSeriesPIVOT::SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    // Both limits stay kCalcNone when no shown method has a record overlapping the range; the
    // first level taken sets both.
    ymin = ymax = kCalcNone;
    auto take = [&](double v) {
        if (!Calc_Has(ymin) || v < ymin)
            ymin = v;
        if (!Calc_Has(ymax) || v > ymax)
            ymax = v;
    };
    for (int method : PV::kMethods) {
        GraphLabelPIVOT* label = MethodLabel(method);
        if (!label || !label->IsObjectEoD())
            continue;
        const std::vector<PV::Level> levels = PV::levelsOf(method);
        const std::vector<SPivotRecord>& records = Records(method, m_unit);
        const int m = methodIndex(method);
        const bool inOrder = m >= 0 && m_unit >= 1 && m_unit <= 5 && m_recordsInOrder[m][m_unit];
        // The binary search needs the passed-over records to be one run at the front. With ends
        // 10, 20, 30 and xmin 15 it starts at the second record; a list not in order is walked
        // from its first record, and the test in the loop skips the early ones.
        const auto passedOver = [xmin](const SPivotRecord& r) { return r.to < xmin; };
        const auto start = inOrder ? std::partition_point(records.begin(), records.end(), passedOver) : records.begin();
        for (auto it = start; it != records.end(); ++it) {
            const SPivotRecord& r = *it;
            if (passedOver(r))
                continue;
            // Stopping here relies on the records' start dates rising, as the bars they came from
            // do.
            if (r.from > xmax)
                break;
            take(r.levels.p);
            for (const PV::Level& l : levels)
                take(r.levels.*l.value);
        }
    }
}

void GraphDSeriesPIVOT::DoDraw(QPainter& g)
{
    for (int method : PV::kMethods)
        drawMethod(g, method);
}

// The label's state is cleared before the lines are drawn, because drawing fills its legend slots
// again.
void GraphDSeriesPIVOT::drawMethod(QPainter& g, int method)
{
    GraphLabelPIVOT* label = MethodLabel(method);
    if (!label || !label->IsObjectEoD())
        return;
    label->ClearState();
    GraphDSeries::DoDraw(g);
    if (!m_axisX || !m_axisY)
        return;
    const double vmin = m_axisX->ScaledLimitMin();
    const double vmax = m_axisX->ScaledLimitMax();
    if (!Calc_Has(vmin) || !Calc_Has(vmax))
        return;
    QPen levelPen;
    GDIp_SetPenFromLogPen(levelPen, label->MethodPen());
    // The copy keeps the recorded colour and width and changes only the dash style, so P stands
    // out from the other levels.
    QPen pivotPen = levelPen;
    pivotPen.setStyle(Qt::SolidLine);
    const std::vector<PV::Level> levels = PV::levelsOf(method);
    // Carries each line past its period's end by one bar and its gap: a bar of 6 and a gap of 2
    // add 8 pixels.
    const int extra = int(BarSize() + BarGap());
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    for (const SPivotRecord& r : Records(method, m_unit)) {
        if (r.to < vmin)
            continue;
        if (r.from > vmax)
            break;
        const int x1 = m_axisX->Axis2devX(r.from, 0);
        const int x2 = m_axisX->Axis2devX(r.to, 0) + extra;
        auto line = [&](const QPen& pen, double value, int slot) {
            const int y = m_axisY->Axis2devY(value, 0);
            g.setPen(pen);
            g.drawLine(x1, y, x2, y);
            label->SetLegendValue(slot, value);
        };
        line(pivotPen, r.levels.p, GraphLabelPIVOT::P);
        for (const PV::Level& l : levels)
            line(levelPen, r.levels.*l.value, l.slot);
    }
    g.restore();
}

// The qualified call goes straight to GraphDSeries and passes over any read-out of the overlay
// base between them.
QPoint GraphDSeriesPIVOT::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    return GraphDSeries::DoDrawLegend(g, at, size);
}
