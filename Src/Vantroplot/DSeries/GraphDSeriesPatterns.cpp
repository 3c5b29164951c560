/*
 * Computes and paints three price overlays: parabolic SAR circles, a zig-zag line with callouts,
 * and ellipses around bars with a reversal code. Each compute hands the unit's prices to a Calc_
 * kernel and leaves the results in output columns of m_columns, one entry per bar in item order,
 * which painting and value queries read later. The zig-zag and the reversals make a label for the
 * base class and paint in drawOverlay, while the SAR looks up its own label and replaces
 * RecalcDSetPUnits and DoDraw. Painting also serves the read-out: it places the bars through
 * points, and the reversals record there which bars they marked.
 */
#include "DSeries/GraphDSeriesPatterns.h"

#include "Calc/PricePatterns.h"
#include "DSeries/IndicatorFamily.h"
#include "DSeries/ReadoutBox.h"
#include "Labels/GraphLabelPatterns.h"
#include "Labels/GraphLabelPivotSAR.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "DovraPrintf.h"

#include <QPainter>
#include <algorithm>
#include <climits>

namespace GraphDSeriesPatterns_detail {

// The label's value when the pane holds it, else the default.
GraphLabelZigZag* zigZagLabel(GraphLabelIndicator* label)
{
    // A null label or one of another type gives null, so callers need only one test.
    return dynamic_cast<GraphLabelZigZag*>(label);
}
GraphLabelReversals* reversalsLabel(GraphLabelIndicator* label)
{
    return dynamic_cast<GraphLabelReversals*>(label);
}

}   // namespace GraphDSeriesPatterns_detail

namespace PD = GraphDSeriesPatterns_detail;

// --- GraphDSeriesSAR --------------------------------------------------------------------------------

GraphDSeriesSAR::GraphDSeriesSAR(const QString& tag, DrawStyleSAR_e draw) : GraphDSeriesOverlay(tag, 1, draw, SAR_Fields)
{
    m_typeName = QStringLiteral("SAR");
    m_workYMin = -2.0;
    m_workYMax = 2.0;
}

namespace GraphDSeriesPatterns_detail {

const SIndicatorLabelDesc& SARLabelName()
{
    // The SAR label is not an indicator label: only its name is looked up through this.
    static const SGraphSettings none;
    // The label accessor in the traits must return a descriptor, so this one carries the name with
    // empty settings and legend.
    static const SIndicatorLabelDesc d{
        .name = "SAR", .priority = 20070, .marker = "$LabelSAR",
        .settings = [] () -> const SGraphSettings& { return none; }, .legend = {},
    };
    return d;
}

}   // namespace GraphDSeriesPatterns_detail

const SOverlayTraits& GraphDSeriesSAR::traits() const
{
    static const SOverlayTraits t{
        .typeName = "SAR", .classItem = "DSeriesSAR", .olderItems = {"GraphDSeriesSAR"}, .refWord = "SAR",
        .wikiKey = "Wiki", .wikiDefault = "https://en.wikipedia.org/wiki/Parabolic_SAR",
        .videoDefault = "https://www.youtube.com/results?search_query=parabolic+sar", .pageWord = "SAR",
        .pagePeriodKey = "PeriodSAR", .pagePenKey = "LogPenSAR", .pageTitle = "SAR Point Overlays",
        .pageDescription = "SAR data series display management", .label = PD::SARLabelName,
        .values = {{"SAR", SAR_SAR}}, .params = {}, .readout = {}, .rangeLow = SAR_SAR, .rangeHigh = SAR_SAR,
    };
    return t;
}

// Null without a pane, without a label of that name, or when the label found is of another type;
// compute then falls back to 0.02 and 0.2.
GraphLabelSAR* GraphDSeriesSAR::SARLabel() const
{
    return m_form ? dynamic_cast<GraphLabelSAR*>(m_form->SelectLabel(QStringLiteral("SAR"), this)) : nullptr;
}

// The finite test comes first because std::clamp would pass a NaN through. So 0.3 becomes 0.1,
// 0.001 becomes 0.01, and NaN or infinity becomes 0.02.
double GraphDSeriesSAR::KeptAF(double af)
{
    return std::isfinite(af) ? std::clamp(af, 0.01, 0.1) : 0.02;
}

// Same rule with a wider upper bound: 0.8 becomes 0.5, and a value that is not finite becomes 0.2.
double GraphDSeriesSAR::KeptAFmax(double afMax)
{
    return std::isfinite(afMax) ? std::clamp(afMax, 0.01, 0.5) : 0.2;
}

void GraphDSeriesSAR::makeLabels()
{
    tableLabel<GraphLabelSAR>(QStringLiteral("SAR"), true);
}

// Passes no label on, since compute finds the SAR label itself. The output columns are cleared
// before compute fills them.
void GraphDSeriesSAR::RecalcDSetPUnits(int unit)
{
    if (unit < 1 || unit > 5)
        return;
    prepare(unit);
    m_columns.ClearOut(unit);
    compute(unit, nullptr);
}

// Runs over all bars of the unit whatever the replay cursor. The kernel writes the SAR straight
// into its column, while the trend and the y values go through member vectors whose storage is
// reused from one unit to the next.
void GraphDSeriesSAR::compute(int unit, GraphLabelIndicator*)
{
    GraphLabelSAR* label = SARLabel();
    const double step = KeptAF(label ? label->AF() : 0.02);
    const double max = KeptAFmax(label ? label->AFmax() : 0.2);
    const auto items = UnitItems<OverlayItem>(unit);
    const size_t n = items.size();
    m_trend.resize(n);
    m_valueY.resize(n);
    double* sar = m_columns.Out(unit, SAR_SAR);
    Calc_SAR(m_columns.High(unit), m_columns.Low(unit), n, step, max, sar, m_trend.data(), m_valueY.data());
    double* trend = m_columns.Out(unit, SAR_Trend);
    for (size_t i = 0; i < n; ++i) {
        // The kernel gives the trend as int, but columns hold doubles, so it is copied entry by
        // entry.
        trend[i] = m_trend[i];
        // The two start bars carry the start SAR but no value y.
        items[i]->valueY = m_valueY[i];
    }
}

// A missing item answers INT_MIN, while an item without a trend value answers 0, so a caller can
// tell the two apart.
int GraphDSeriesSAR::GetValue_i(const QString& name, int unit, int offset)
{
    if (!DSeries_NameIs(name, "AoB"))
        return INT_MIN;
    const GraphDSet* item = CA_SelectDSet(unit, offset);
    return item ? int(Field(item, SAR_Trend) > -DBL_MAX ? Field(item, SAR_Trend) : 0) : INT_MIN;
}

// Answers the label's own values, not the bounded ones used by compute: an AF of 0.3 is returned
// as 0.3 although 0.1 is calculated with. The label is tested first, so without one even an
// unknown name gives 0.0.
double GraphDSeriesSAR::GetParam_d(const QString& name)
{
    GraphLabelSAR* label = SARLabel();
    if (!label)
        return 0.0;
    if (DSeries_NameIs(name, "AF"))
        return label->AF();
    if (DSeries_NameIs(name, "AFmax"))
        return label->AFmax();
    return kCalcNone;
}

void GraphDSeriesSAR::DoDraw(QPainter& g)
{
    GraphLabelSAR* label = SARLabel();
    if (!label)
        return;
    label->ClearState();
    GraphDSeries::DoDraw(g);
    // Every bar in view gets its place (the read-out finds the dot under the cursor).
    const SOverlayPoints pts = points(nullptr, true, true);
    const double* sar = ShownColumn(SAR_SAR);
    if (!sar || !m_axisY)
        return;
    QPen pen;
    GDIp_SetPenFromLogPen(pen, label->PenTrend());
    g.save();
    g.setPen(pen);
    g.setBrush(Qt::NoBrush);
    const int r = label->DotRadius();
    // The points and the SAR column share the bar index. Legend slot 0 is overwritten at each
    // circle and ends with the last one drawn.
    for (size_t i = 0; i < pts.size(); ++i) {
        if (!pts.shown[i] || !Calc_Has(sar[i]))
            continue;
        const int y = m_axisY->Axis2devY(sar[i], 0);
        label->SetLegendValue(0, sar[i]);
        // The box has side 2r around the point: radius 3 at (100, 50) gives a square of 6 from
        // (97, 47).
        g.drawEllipse(QRect(pts.x[i] - r, y - r, 2 * r, 2 * r));
    }
    g.restore();
}

QStringList GraphDSeriesSAR::SARReadoutLines(const QPoint& at)
{
    return ValueReadoutLines(at, SAR_SAR);
}

QPoint GraphDSeriesSAR::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    return DrawValueReadout(g, at, size, SAR_SAR);
}

// --- GraphDSeriesZigZag -----------------------------------------------------------------------------

GraphDSeriesZigZag::GraphDSeriesZigZag(const QString& tag, DrawStyleZigZag_e draw)
    : GraphDSeriesOverlay(tag, 1, draw, ZZ_Fields)
{
    m_typeName = QStringLiteral("ZigZag");
    m_calcStyle = DovraData(1);
    m_plotStyle = DovraData(8);
}

const SOverlayTraits& GraphDSeriesZigZag::traits() const
{
    static const SOverlayTraits t{
        .typeName = "ZigZag", .classItem = "DSeriesZigZag", .olderItems = {}, .refWord = "ZigZag", .wikiKey = "Wiki",
        .wikiDefault = "https://en.wikipedia.org/wiki/Zigzag_indicator", .videoDefault = nullptr, .pageWord = "ZigZag",
        .pagePeriodKey = "PeriodZigZag", .pagePenKey = "LogPenZigZag", .pageTitle = nullptr, .pageDescription = nullptr,
        .label = GraphLabelZigZag::Desc, .values = {{"ZigZag", ZZ_Value}}, .params = {},
        .readout = {{"R: %f", "R:", ZZ_Value}}, .rangeLow = ZZ_Value, .rangeHigh = ZZ_Value,
    };
    return t;
}

GraphLabelIndicator* GraphDSeriesZigZag::makeLabel()
{
    return new GraphLabelZigZag(this);
}

// Without a zig-zag label the default percentage is used, so the column is filled either way.
void GraphDSeriesZigZag::compute(int unit, GraphLabelIndicator* label)
{
    GraphLabelZigZag* zz = PD::zigZagLabel(label);
    const double percent = zz ? zz->Percent() : GraphLabelZigZag::kDefaultPercent;
    const size_t n = UnitItems<OverlayItem>(unit).size();
    // A turning point shows only once a later close confirms it: under replay the
    // zig-zag of the bars shown (drawn, read out and answered alike).
    const size_t shown = replayShown(unit);
    double* out = m_columns.Out(unit, ZZ_Value);
    Calc_ZigZag(m_columns.Close(unit), shown, percent, out);
    // The kernel saw only the first `shown` bars, so the rest are set to no value here: with 100
    // bars and 60 shown, entries 60 to 99.
    std::fill(out + shown, out + n, kCalcNone);
}

// The turning points were computed from the bars up to the old cursor, so a repaint alone would
// show outdated ones.
void GraphDSeriesZigZag::OnReplayCursor()
{
    SetRecalcMask(GRM_DSet, 0);
}

// Equal closes count as a trough. The sign comes from the direction and the number is measured
// from the opposite extreme: a high of 100 after a low of 80 gives (100 - 80) / 80, "+25.0pc"; a
// low of 90 after a high of 100 gives "-10.0pc".
QString GraphDSeriesZigZag::CalloutText(const SIndicatorBar& n, const SIndicatorBar& v, unsigned options, bool& peak)
{
    peak = n.close > v.close;
    const double price = peak ? n.high : n.low;
    if (!(options & ZigZagOption_Percentage))
        return CString_Printf("%.2f", price);
    const double base = peak ? v.low : v.high;
    const double percent = peak ? (n.high - base) / base * 100.0 : (base - n.low) / base * 100.0;
    return CString_Printf("%c%.1fpc", peak ? '+' : '-', percent);
}

// Walks the turning points in date order, keeping the previous one in v, and draws the segment
// from v to n together with the callout at n. The first turning point has no predecessor and so
// gets no callout.
void GraphDSeriesZigZag::drawOverlay(QPainter& g, GraphLabelIndicator& base)
{
    auto* label = PD::zigZagLabel(&base);
    const auto items = UnitItems<OverlayItem>(m_unit);
    // Every bar in view gets its place (the others -1), so the read-out finds the bar
    // under the cursor and reads its drawn turning point.
    points(nullptr, true, false);
    if (!label || !m_axisX || !m_axisY)
        return;
    const double vmin = m_axisX->GetViewLimitMin();
    const double vmax = m_axisX->GetViewLimitMax();
    if (!Calc_Has(vmin) || !Calc_Has(vmax))
        return;
    const unsigned options = label->Options();
    const double* zz = ShownColumn(ZZ_Value);
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    QPen line, box;
    GDIp_SetPenFromLogPen(line, label->Pen("PenZigZag"));
    GDIp_SetPenFromLogPen(box, label->Pen("PenLimits"));
    const LOGFONTcrx fontRecord = label->FontLimits();
    const QFont font = LOGFONTW_ToQFont(fontRecord.font);
    const QBrush text(COLORREF_ToQColor(fontRecord.crText));
    // White serves only when there is no pane to give its inner brush.
    QBrush background(Qt::white);
    if (m_form)
        GDIp_SetBrushFromLogBrushCrx(background, m_form->GetInnerBrush());
    const int centre = BarCenterOS();
    const OverlayItem* v = nullptr;
    // A null column ends the loop before its first step.
    for (size_t i = 0; zz && i < items.size(); ++i) {
        OverlayItem* n = items[i];
        if (!GraphDSeries_IsValidDate(n->ownDate) || !Calc_Has(zz[i]) || (m_replayOn && n->ownDate > m_replayDate))
            continue;
        // Tests the segment's ends instead of each point, so segments crossing an edge of the view
        // are drawn. With turning points at 10, 20, 30, 40 and a view of 15 to 25, the segments
        // 10-20 and 20-30 are drawn and the loop stops at 40, because v is then 30.
        if (v && n->ownDate > vmin) {
            if (v->ownDate > vmax)
                break;
            const int xv = m_axisX->Axis2devX(v->ownDate, 0) + centre;
            const int xn = m_axisX->Axis2devX(n->ownDate, 0) + centre;
            if (options & ZigZagOption_Line) {
                g.setPen(line);
                g.drawLine(xv, m_axisY->Axis2devY(Field(v, ZZ_Value), 0), xn,
                           m_axisY->Axis2devY(Field(n, ZZ_Value), 0));
            }
            bool peak = false;
            const QString callout = CalloutText(*n, *v, options, peak);
            // The line joins the closes, but the callout is anchored at the high of a peak or the
            // low of a trough. Each side has its own option bit.
            if (options & (peak ? ZigZagOption_LimitHigh : ZigZagOption_LimitLow))
                GDIp_DrawCalloutString(g, box, font, callout, xn, m_axisY->Axis2devY(peak ? n->high : n->low, 0),
                                       peak ? 1 : -1, text, &background);
        }
        // Also reached when nothing was drawn, so the last turning point before the view still
        // starts the first visible segment.
        v = n;
    }
    g.restore();
}

// --- GraphDSeriesReversals --------------------------------------------------------------------------

GraphDSeriesReversals::GraphDSeriesReversals(const QString& tag, DrawStyleReversals_e draw)
    : GraphDSeriesOverlay(tag, 1, draw, RV_Fields)
{
    m_typeName = QStringLiteral("Reversals");
    m_calcStyle = DovraData(1);
    m_plotStyle = DovraData(8);
}

const SOverlayTraits& GraphDSeriesReversals::traits() const
{
    static const SOverlayTraits t{
        .typeName = "Reversals", .classItem = "DSeriesReversals", .olderItems = {}, .refWord = "Reversals",
        .wikiKey = "Wiki", .wikiDefault = "", .videoDefault = nullptr, .pageWord = "Reversals",
        .pagePeriodKey = "PeriodReversals", .pagePenKey = "LogPenReversals", .pageTitle = nullptr,
        .pageDescription = nullptr, .label = GraphLabelReversals::Desc, .values = {}, .params = {},
        .readout = {{"R: %.0f", "R:", RV_Drawn}},
    };
    return t;
}

GraphLabelIndicator* GraphDSeriesReversals::makeLabel()
{
    return new GraphLabelReversals(this);
}

// Without the label the mask is 0, which matches no code, so the Y range then finds no bar.
unsigned GraphDSeriesReversals::mask() const
{
    auto* label = PD::reversalsLabel(SelectLabel());
    return label ? label->Mask() : 0u;
}

// The kernel wants the opens as one array, so they are gathered from the items first. Body,
// shadows and range go straight into their columns; the int codes pass through member vectors and
// are copied into double columns below. RV_Drawn is left to the painting.
void GraphDSeriesReversals::compute(int unit, GraphLabelIndicator*)
{
    const auto items = UnitItems<OverlayItem>(unit);
    const size_t n = items.size();
    m_open.resize(n);
    m_pattern.resize(n);
    m_bullish.resize(n);
    for (size_t i = 0; i < n; ++i)
        m_open[i] = items[i]->open;
    SCalcReversalsOut out;
    out.pattern = m_pattern.data();
    out.bullish = m_bullish.data();
    out.body = m_columns.Out(unit, RV_Body);
    out.upper = m_columns.Out(unit, RV_Upper);
    out.lower = m_columns.Out(unit, RV_Lower);
    out.range = m_columns.Out(unit, RV_Range);
    Calc_Reversals(m_open.data(), m_columns.High(unit), m_columns.Low(unit), m_columns.Close(unit), n, out);
    double* pattern = m_columns.Out(unit, RV_Pattern);
    double* bullish = m_columns.Out(unit, RV_Bullish);
    for (size_t i = 0; i < n; ++i) {
        pattern[i] = m_pattern[i];
        bullish[i] = m_bullish[i];
    }
}

// Walks from the first bar that may be in range to the first one past xmax and widens the limits
// by the whole low to high of each bar whose code is in the mask. Both limits stay kCalcNone if
// none qualifies.
void GraphDSeriesReversals::SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    ymin = ymax = kCalcNone;
    const unsigned m = mask();
    const auto items = UnitItems<OverlayItem>(m_unit);
    const auto passedOver = [xmin](const OverlayItem* item) {
        return !GraphDSeries_IsValidDate(item->ownDate) || item->ownDate < xmin;
    };
    // WalkStart only gives the place to begin, so the same test is repeated in the loop for
    // undated or early bars further on.
    for (size_t i = items.WalkStart(passedOver); i < items.size(); ++i) {
        const OverlayItem* item = items[i];
        if (passedOver(item))
            continue;
        if (item->ownDate > xmax)
            break;
        const int code = int(Field(item, RV_Pattern));
        if (!code || !(unsigned(code) & m))
            continue;
        if (!Calc_Has(ymin) || item->low < ymin)
            ymin = item->low;
        if (!Calc_Has(ymax) || item->high > ymax)
            ymax = item->high;
    }
}

// The code is answered whatever the label's mask, so a bar that is not marked can still give one.
int GraphDSeriesReversals::GetValue_i(const QString& name, int unit, int offset)
{
    if (!DSeries_NameIs(name, "All"))
        return INT_MIN;
    const GraphDSet* item = CA_SelectDSet(unit, offset);
    if (!item)
        return INT_MIN;
    const double code = Field(item, RV_Pattern);
    return Calc_Has(code) ? int(code) : 0;
}

// Reads the mask back after storing it, so the answer is what the label holds. The label is tested
// before the name: without one, any name gives 0.
int GraphDSeriesReversals::SetParam_i(const QString& name, int value)
{
    auto* label = PD::reversalsLabel(SelectLabel());
    if (!label)
        return 0;
    if (!DSeries_NameIs(name, "RTYPE-Mask"))
        return INT_MIN;
    label->SetMask(unsigned(value));
    return int(label->Mask());
}

void GraphDSeriesReversals::drawOverlay(QPainter& g, GraphLabelIndicator& base)
{
    const auto items = UnitItems<OverlayItem>(m_unit);
    // Every bar in view gets its place (the others -1); the read-out reads the code of
    // the bars marked below.
    points(nullptr, true, false);
    // The unit selects the columns used below, so one outside 1 to 5 must stop here.
    if (m_unit < 1 || m_unit > 5)
        return;
    prepare(m_unit);
    double* drawn = m_columns.Out(m_unit, RV_Drawn);
    // Clearing comes before the later returns, so a paint that marks nothing leaves no codes of an
    // earlier paint for the read-out.
    std::fill(drawn, drawn + items.size(), kCalcNone);
    auto* label = PD::reversalsLabel(&base);
    if (!label || !m_axisX || !m_axisY)
        return;
    if (!Calc_Has(m_axisX->GetViewLimitMin()) || !Calc_Has(m_axisX->GetViewLimitMax()))
        return;
    const unsigned m = label->Mask();
    const double* pattern = m_columns.Out(m_unit, RV_Pattern);
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    QBrush brush;
    GDIp_SetBrushFromLogBrushCrx(brush, label->Brush("BrushBox"));
    g.setPen(Qt::NoPen);
    g.setBrush(brush);
    const int centre = BarCenterOS();
    const int b = int(BarSize());
    for (size_t i = 0; i < items.size(); ++i) {
        OverlayItem* item = items[i];
        const int code = Calc_Has(pattern[i]) ? int(pattern[i]) : 0;
        // The code must share a bit with the mask: code 4 passes mask 6 but not mask 3.
        if (!GraphDSeries_IsValidDate(item->ownDate) || !code || !(unsigned(code) & m) ||
            (m_replayOn && item->ownDate > m_replayDate))
            continue;
        const int x = m_axisX->Axis2devX(item->ownDate, 0) + centre;
        const int yH = m_axisY->Axis2devY(item->high, 0);
        const int yL = m_axisY->Axis2devY(item->low, 0);
        // Device y grows downward, so yL - yH is the bar's height, and 2b extends the ellipse by b
        // at both ends. With b 6, yH 100 and yL 140, h is 52 and the box runs from 94 to 146, 18
        // wide and centred on the bar.
        const int h = 2 * b + (yL - yH);
        g.drawEllipse(QRect(x - (3 * b) / 2, (yL + yH) / 2 - h / 2, 3 * b, h));
        // Set only for bars that got an ellipse, which keeps the read-out in step with the
        // picture.
        drawn[i] = code;
    }
    g.restore();
}
