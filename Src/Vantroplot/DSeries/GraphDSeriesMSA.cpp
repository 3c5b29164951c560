/*
 * Draws price bars as offsets from their own moving average of closes, as a line, bars or candles.
 * AppendOHLCv stores a bar as an item and as a row of input columns; RecalcDSetPUnits runs the
 * kernels over one unit's columns, and drawing, range and answers read the results back per item
 * through Field and Code. A bar therefore has to be appended and its unit recalculated before its
 * offsets can be drawn. The pane's label supplies the period and pens, and the style drawing hands
 * the last item back to DoDraw for the label's legend value.
 */
#include "DSeries/GraphDSeriesMSA.h"

#include "Calc/DeviationSlope.h"
#include "Calc/PriceBars.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "DSeries/IndicatorBarWalk.h"
#include "DSeries/IndicatorFamily.h"
#include "DSeries/ReadoutBox.h"
#include "Labels/GraphLabelMSA.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "DovraPrintf.h"

#include <QPainter>
#include <climits>
#include <cmath>

GraphDSeriesMSA::GraphDSeriesMSA(const QString& tag, DrawStyleMSA_e draw) : GraphDSeries(tag, 2, draw, 0)
{
    m_typeName = QStringLiteral("MSA");
}

DovraField GraphDSeriesMSA::CreateGridProps(GraphObject* parent, DovraField& under)
{
    // The class item is looked up once and then kept. It has to be there before OnAttach2Form runs
    // below, since the label's own settings lie under it.
    if (!m_item && under)
        m_item = DSeries_ClassItem(under, QStringLiteral("DSeriesMSA"), QString());
    DovraField result = GraphDSeries::CreateGridProps(parent, m_item);
    OnAttach2Form();
    return result;
}

void GraphDSeriesMSA::OnAttach2Form()
{
    IndicatorLabel_FindOrMake<GraphLabelMSA>(m_form, QStringLiteral("MSA"), this, m_item,
                                             [this] { return new GraphLabelMSA(this); });
}

CMFCPropertyGridProperty* GraphDSeriesMSA::LatchWithQelpropsWnd(CQelpropertiesWnd*, CMFCPropertyGridProperty* group)
{
    return group;
}

void GraphDSeriesMSA::AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close,
                                  double volume)
{
    auto* item = IndicatorBar_Make(NewItem<MSAItem>(), date, unit, open, high, low, close, volume);
    // valueY carries the volume. The offsets from the average are not in the item; they live in
    // m_columns.
    item->valueY = volume;
    AppendItem(item);
    // The row is in the order of EMSAInput, the same order the lambda in RecalcDSetPUnits uses.
    // The two must change together, or the kernels would read one price for another.
    m_columns.Append(*item, {open, high, low, close});
}

GraphLabelMSA* GraphDSeriesMSA::SelectLabelMSA() const
{
    GraphForm* form = GetForm();
    // Null also when the label of that name is of another class, so callers need just the one
    // test.
    return form ? dynamic_cast<GraphLabelMSA*>(form->SelectLabel(QStringLiteral("MSA"))) : nullptr;
}

void GraphDSeriesMSA::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    const GraphLabelMSA* label = SelectLabelMSA();
    // Without a label the unit is still calculated, over 20 bars.
    const int period = label ? label->Period() : 20;
    m_workYMin = 0.0;
    m_workYMax = 100.0;
    // m_yMin and m_yMax are indexed by unit 1 to 5. The working range above is set before this
    // test, so it becomes 0 to 100 even for a unit outside them.
    if (unit < 1 || unit > 5)
        return;
    m_yMin[unit] = 0.0;
    m_yMax[unit] = 100.0;
    const auto items = UnitItems<MSAItem>(unit);
    const size_t count = items.size();
    const auto in = m_columns.Inputs(unit, items, [](const MSAItem* i, std::array<double, MSA_Inputs>& row) {
        row = {i->open, i->high, i->low, i->close};
    });
    auto out = [&](size_t k) { return m_columns.Output(unit, k); };
    // Has to run first: the offsets it writes are the input of the trend codes and Heikin-Ashi
    // bars below. With an average of 50, a close of 53 is stored as 3.
    Calc_AverageRelative(in[MSA_InOpen], in[MSA_InHigh], in[MSA_InLow], in[MSA_InClose], count, period,
                         {out(MSA_Average), out(MSA_Open), out(MSA_High), out(MSA_Low), out(MSA_Close)});
    // These come from the raw closes, not the offsets: closes of 50 and then 53 give a change of 3
    // and 6 percent, whatever the average is.
    Calc_PriceChanges(in[MSA_InClose], count, out(MSA_Change), out(MSA_Percent), m_columns.IntOutput(unit, MSA_Runs));
    // Candle codes and Heikin-Ashi bars of the relative prices, as the price series
    // makes them of the raw ones.
    const CalcBars relative{out(MSA_Open), out(MSA_High), out(MSA_Low), out(MSA_Close), count};
    Calc_TrendCodes(relative, m_columns.IntOutput(unit, MSA_Trend));
    // Sized before data() is taken below, since the kernel writes one code per bar.
    m_bodies.resize(count);
    Calc_HeikinAshi(relative, {out(MSA_HAOpen), out(MSA_HAHigh), out(MSA_HALow), out(MSA_HAClose),
                               m_columns.IntOutput(unit, MSA_HATrend), m_bodies.data()});
}

void GraphDSeriesMSA::SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    ymin = ymax = kCalcNone;
    const auto items = UnitItems(m_unit);
    const auto passedOver = [xmin](const GraphDSet* item) {
        return !GraphDSeries_IsValidDate(item->date) || item->date < xmin;
    };
    // WalkStart gets the same test as the loop, to start past the leading items that do not count.
    // The loop repeats it because an item without a valid date may also stand further in.
    for (size_t i = items.WalkStart(passedOver); i < items.size(); ++i) {
        const GraphDSet* item = items[i];
        if (passedOver(item))
            continue;
        // Ending here rather than skipping relies on the items being in date order.
        if (item->date > xmax)
            break;
        double high, low;
        if (!Calc_BarSpan(Field(item, MSA_Open), Field(item, MSA_High), Field(item, MSA_Low), Field(item, MSA_Close),
                          high, low))
            continue;
        if (Calc_Has(low))
            ymin = Calc_Has(ymin) ? std::min(ymin, low) : low;
        if (Calc_Has(high))
            ymax = Calc_Has(ymax) ? std::max(ymax, high) : high;
    }
    // Symmetric about 0; with nothing counted the range stays none (not the largest double).
    if (!Calc_Has(ymin) && !Calc_Has(ymax))
        return;
    // A side without a value counts as 0. Lows down to -3 and highs up to 5 give m = 5 and the
    // range -5 to 5, which keeps the average, at 0, in the middle.
    const double m = std::max(Calc_Has(ymin) ? std::abs(ymin) : 0.0, Calc_Has(ymax) ? std::abs(ymax) : 0.0);
    ymin = -m;
    ymax = m;
}

MSAItem* GraphDSeriesMSA::drawLine(QPainter& g, GraphLabelMSA& label)
{
    const QPen pens[2] = {LOGPEN_ToQPen(label.DownPen()), LOGPEN_ToQPen(label.UpPen())};
    // Moves the points from the bar's left edge to about its middle: a bar size of 5 gives 3.
    const int half = int((m_barSize + 1) / 2);
    MSAItem* last = nullptr;
    bool segment = false;
    QPoint previous;
    double previousValue = kCalcNone;
    IndicatorBars_WalkDrawn<MSAItem>(*this, [&](MSAItem* item) {
        const int x = m_axisX->Axis2devX(item->ownDate, 0) + half;
        item->clientX = x;
        last = item;
        const double v = Field(item, MSA_Close);
        if (!Calc_Has(v)) {
            segment = false;   // a missing value breaks the line
            return;
        }
        const QPoint point(x, m_axisY->Axis2devY(v, 0));
        if (segment) {
            // The segment is coloured by its direction, not by its side of the average: from -3 to
            // -1 takes the up pen, and so do equal values.
            g.setPen(pens[v >= previousValue ? 1 : 0]);
            g.drawLine(previous, point);
        }
        previous = point;
        previousValue = v;
        segment = true;
    });
    return last;
}

MSAItem* GraphDSeriesMSA::drawBars(QPainter& g, GraphLabelMSA& label, bool ticks)
{
    QPen up, down;
    if (ticks) {
        GDIp_SetPenFromLogPen(up, label.UpPen());
        GDIp_SetPenFromLogPen(down, label.DownPen());
        up.setJoinStyle(Qt::MiterJoin);
        down.setJoinStyle(Qt::MiterJoin);
    } else {
        up = LOGPEN_ToQPen(label.UpPen());
        down = LOGPEN_ToQPen(label.DownPen());
    }
    MSAItem* last = nullptr;
    IndicatorBars_WalkDrawn<MSAItem>(*this, [&](MSAItem* item) {
        const double high = Field(item, MSA_High);
        const double low = Field(item, MSA_Low);
        // High and low are enough for a bar, so open or close may still be none here. None is the
        // lowest double: a missing close beside an existing open takes the down pen, and two
        // missing ones compare equal and take the up pen.
        if (!Calc_Has(high) || !Calc_Has(low))
            return;
        const double open = Field(item, MSA_Open);
        const double close = Field(item, MSA_Close);
        const int x = m_axisX->Axis2devX(item->ownDate, 0);
        GraphDSeriesOHLCv::DrawBar(g, close >= open ? up : down, m_axisY, x, open, high, low, close, ticks);
        item->clientX = x;
        last = item;
    });
    return last;
}

MSAItem* GraphDSeriesMSA::drawCandles(QPainter& g, GraphLabelMSA& label, bool heikinAshi)
{
    // Both candle styles share this walk and differ in the five columns they read. The candles are
    // gathered first and painted by one call of the price series' routine.
    const size_t open = heikinAshi ? MSA_HAOpen : MSA_Open;
    const size_t close = heikinAshi ? MSA_HAClose : MSA_Close;
    const size_t high = heikinAshi ? MSA_HAHigh : MSA_High;
    const size_t low = heikinAshi ? MSA_HALow : MSA_Low;
    const size_t code = heikinAshi ? MSA_HATrend : MSA_Trend;
    std::vector<GraphDSeriesOHLCv::SCandle> candles;
    MSAItem* last = nullptr;
    IndicatorBars_WalkDrawn<MSAItem>(*this, [&](MSAItem* item) {
        const GraphDSeriesOHLCv::SCandle c{GraphDSeriesOHLCv::CandleX(m_axisX, item->ownDate), Field(item, open),
                                           Field(item, close), Field(item, high), Field(item, low), Code(item, code)};
        // A candle needs its open and close, where drawBars asks for high and low. An item passed
        // over keeps the clientX of -1 set in DoDraw.
        if (!Calc_Has(c.open) || !Calc_Has(c.close))
            return;
        candles.push_back(c);
        item->clientX = c.x;
        last = item;
    });
    GraphDSeriesOHLCv::DrawCandles(g, &label, m_barSize, m_barGap, m_axisY, candles);
    return last;
}

void GraphDSeriesMSA::DoDraw(QPainter& g)
{
    GraphDSeries::DoDraw(g);
    GraphLabelMSA* label = SelectLabelMSA();
    if (!label)
        return;
    label->ClearState();
    // Latched before the style routines run, because they read their pens and colours from the
    // label's latched style.
    label->LatchDrawStyle();
    // -1 marks an item as not placed. This is done before the axes are tested, so a draw without
    // axes leaves no positions from an earlier one.
    for (GraphDSet* item : GetGraphDSet())
        item->clientX = -1;
    if (!m_axisX || !m_axisY)
        return;
    const int style = GetDrawStyle();
    MSAItem* last = nullptr;
    g.save();
    switch (style) {
    case DrawStyleOHLCv_Lines: last = drawLine(g, *label); break;
    case DrawStyleOHLCv_OHLC: last = drawBars(g, *label, true); break;
    case DrawStyleOHLCv_HL: last = drawBars(g, *label, false); break;
    case DrawStyleOHLCv_Candles: last = drawCandles(g, *label, false); break;
    case DrawStyleOHLCv_HeikinAshi: last = drawCandles(g, *label, true); break;
    default: break;   // 4 and 6 draw nothing
    }
    g.restore();
    if (last) {
        // The legend shows the close that was painted, hence the Heikin-Ashi close for that style.
        const double legend = Field(last, style == DrawStyleOHLCv_HeikinAshi ? MSA_HAClose : MSA_Close);
        if (Calc_Has(legend))
            label->SetLegendValue(0, legend);
    }
}

QPoint GraphDSeriesMSA::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    const QPoint point = GraphDSeries::DoDrawLegend(g, at, size);
    const GraphDSet* item = Client2DSetItem(point.x());
    if (!item)
        return point;
    // "V:" is the raw price change of the item under the cursor, while "Y:" is the axis value at
    // the cursor's height, so the two need not agree.
    const QStringList lines = {DSeries_ReadoutDate(item->date), DSeries_ReadoutLine("V: %.0f", "V:", Field(item, MSA_Change)),
                               DSeries_ReadoutHeight("Y: %.0f", Client2valueY(point.y()))};
    return DSeries_DrawReadout(*this, g, point, lines);
}

double GraphDSeriesMSA::GetValue_d(const QString& name, int unit, int offset)
{
    // MSA_Fields, one past the last column, stands for a name not known here.
    const size_t field = DSeries_NameIs(name, "PC") ? MSA_Percent : DSeries_NameIs(name, "PD") ? MSA_Change : MSA_Fields;
    if (field == MSA_Fields)
        return kCalcNone;
    const GraphDSet* item = CA_SelectDSet(unit, offset);
    return item ? Field(item, field) : kCalcNone;
}

int GraphDSeriesMSA::GetValue_i(const QString& name, int unit, int offset)
{
    if (!DSeries_NameIs(name, "PBage"))
        return INT_MIN;
    const GraphDSet* item = CA_SelectDSet(unit, offset);
    return item ? Code(item, MSA_Runs) : INT_MIN;
}
