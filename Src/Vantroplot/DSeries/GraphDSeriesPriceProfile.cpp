/*
 * Sums an amount per bar into price bands and paints each band as two joined horizontal bars
 * starting at the low end of the visible dates. compute() stores the bands in m_binned with the
 * view limits and bar count they were made for; RecalcDSet_Summary() compares these with the
 * present ones, and drawOverlay() bins again when they differ. The derived classes supply the
 * amounts: one copies the volumes, the other calculates the changes of the shorts into a column.
 * Band lengths are kept in date units, so drawing scales them by the date axis and BandTotal()
 * divides by the stored scale to get amounts back.
 */
#include "DSeries/GraphDSeriesPriceProfile.h"

#include "Calc/VolumeFlow.h"
#include "DSeries/DSeriesShared.h"
#include "DSeries/IndicatorFamily.h"
#include "DSeries/ReadoutBox.h"
#include "Labels/GraphLabelPriceProfile.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "DovraPrintf.h"

#include <QPainter>
#include <QPolygon>
#include <cmath>

// --- GraphDSeriesPriceProfile -----------------------------------------------------------------------

GraphDSeriesPriceProfile::GraphDSeriesPriceProfile(const QString& tag, int calcType, int drawStyle,
                                                   CalcHistogramBy by, const char* binsKey)
    : GraphDSeriesOverlay(tag, calcType, drawStyle, PP_Fields), m_by(by), m_binsKey(binsKey)
{
    m_workYMin = -5.0;
    m_workYMax = 5.0;
    m_calcStyle = DovraData(1);
    m_plotStyle = DovraData(1);
}

SCalcHistogramView GraphDSeriesPriceProfile::view() const
{
    // A missing axis leaves its two limits at none, and compute() then makes no bands.
    SCalcHistogramView v;
    v.ymin = v.ymax = v.x0 = v.x1 = kCalcNone;
    if (m_axisY) {
        v.ymin = m_axisY->ScaledLimitMin();
        v.ymax = m_axisY->ScaledLimitMax();
    }
    if (m_axisX) {
        v.x0 = m_axisX->ScaledLimitMin();
        v.x1 = m_axisX->ScaledLimitMax();
    }
    return v;
}

const std::vector<SCalcPriceBin>& GraphDSeriesPriceProfile::Bands(int unit) const
{
    // Units outside 1 to 5 are mapped to slot 0, so the reference returned is valid for whatever
    // unit is asked.
    return m_binned[size_t(unit >= 1 && unit <= 5 ? unit : 0)].bands;
}

int GraphDSeriesPriceProfile::RecalcDSet_Summary()
{
    if (m_unit < 1 || m_unit > 5)
        return 0;
    const Binned& b = m_binned[size_t(m_unit)];
    const SCalcHistogramView v = view();
    // Exact comparison of doubles is enough here, because compute() copied these same numbers from
    // view(). Only the limits and the bar count are compared; the label's band count and extent
    // are not.
    return b.ymin == v.ymin && b.ymax == v.ymax && b.x0 == v.x0 && b.x1 == v.x1 && b.counted == replayShown(m_unit)
               ? 0
               : 1;
}

void GraphDSeriesPriceProfile::compute(int unit, GraphLabelIndicator* label)
{
    const auto items = UnitItems<OverlayItem>(unit);
    const size_t n = items.size();
    Binned& b = m_binned[size_t(unit)];
    SCalcHistogramView v = view();
    // The view is recorded before the early return below, so a view without limits is not taken
    // for a changed one at the next paint.
    b.ymin = v.ymin;
    b.ymax = v.ymax;
    b.x0 = v.x0;
    b.x1 = v.x1;
    // The bars replay hides count for nothing: their prices are not known yet.
    b.counted = replayShown(unit);
    // Emptied first, so that leaving early shows no bands instead of those of an older view.
    b.scale = 0.0;
    b.bands.clear();
    // Called ahead of the limits test, so the shorts changes are brought up to date even when no
    // bands can be made.
    const double* amount = amounts(unit, n);
    if (!Calc_Has(v.ymin) || !Calc_Has(v.ymax) || !Calc_Has(v.x0) || !Calc_Has(v.x1))
        return;
    // Both kept within the label's ranges (stored and pasted values too).
    v.bins = period(label, m_binsKey);
    v.extent = period(label, "Extent");
    // The kernel takes plain arrays, so the dates are copied out in item order to stay parallel to
    // the closes and the amounts.
    m_dates.resize(n);
    for (size_t i = 0; i < n; ++i)
        m_dates[i] = items[i]->ownDate;
    // The kernel writes through a bare pointer, so the bands must have their final size before the
    // call.
    b.bands.resize(size_t(Calc_PriceBins(v.bins)));
    Calc_PriceHistogram(m_dates.data(), m_columns.Close(unit), amount, b.counted, m_by, v, b.bands.data(), &b.scale);
}

// Bands hold lengths in date units, and dividing by the scale turns them into amounts: up 3 and
// down 1 with scale 0.5 give 8. A scale of 0 answers 0, which also avoids the division.
double GraphDSeriesPriceProfile::BandTotal(double price) const
{
    if (m_unit < 1 || m_unit > 5 || !Calc_Has(price))
        return kCalcNone;
    const Binned& b = m_binned[size_t(m_unit)];
    // The low edge belongs to a band and the high edge does not. With bands 10 to 11 and 11 to 12,
    // a price of 11 falls in the second and 12 in neither.
    for (const SCalcPriceBin& band : b.bands)
        if (price >= band.low && price < band.high)
            return b.scale > 0.0 ? (band.up + band.down) / b.scale : 0.0;
    return kCalcNone;
}

void GraphDSeriesPriceProfile::SummariseLimitsX(double, double, double& ymin, double& ymax)
{
    // The bands are made from the view itself: they never drive it.
    ymin = ymax = kCalcNone;
}

QPoint GraphDSeriesPriceProfile::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    const QPoint point = GraphDSeries::DoDrawLegend(g, at, size);
    if (!m_axisX || !m_axisY)
        return point;
    // The cursor's height picks the band; where there is none, the base class's result is returned
    // without the extra read-out.
    const double total = BandTotal(m_axisY->Dev2ValueY(point.y()));
    if (!Calc_Has(total))
        return point;
    const QStringList lines = {DSeries_ReadoutDate(m_axisX->Dev2ValueX(point.x())),
                               DSeries_ReadoutLine("R: %f", "R:", total),
                               DSeries_ReadoutHeight("Y: %.2f", m_axisY->Dev2ValueY(point.y()))};
    return DSeries_DrawReadout(*this, g, point, lines);
}

void GraphDSeriesPriceProfile::drawOverlay(QPainter& g, GraphLabelIndicator& label)
{
    if (m_unit < 1 || m_unit > 5 || !m_axisX || !m_axisY)
        return;
    // The shown unit follows the view: binned again when the view moved.
    if (RecalcDSet_Summary()) {
        // prepare() has to come before compute(), which reads the unit's close column.
        prepare(m_unit);
        compute(m_unit, &label);
    }
    const Binned& b = m_binned[size_t(m_unit)];
    const double x0 = m_axisX->ScaledLimitMin();
    const double w = m_axisX->ScaledLimitMax() - x0;
    const int width = m_axisX->GetLength();
    // A date span that is not above 0 is refused, because the lengths below are divided by it.
    if (b.bands.empty() || !(w > 0.0))
        return;
    QBrush buy, sell;
    GDIp_SetBrushFromLogBrushCrx(buy, label.Brush("BrushBuy"));
    GDIp_SetBrushFromLogBrushCrx(sell, label.Brush("BrushSell"));
    const bool byVolume = m_by == CalcHistogramBy::Volume;
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(Qt::NoPen);
    const int x = m_axisX->Axis2devX(x0, 0);
    for (const SCalcPriceBin& band : b.bands) {
        const int yH = m_axisY->Axis2devY(band.high, 0);
        const int yL = m_axisY->Axis2devY(band.low, 0);
        // The first segment takes the buy brush. For volume that is the up part, for shorts the
        // down part, since a decrease counts as buying.
        const double a = byVolume ? band.up : band.down;
        const double c = byVolume ? band.down : band.up;
        // Converts date units to pixels. With 600 pixels for 120 days, a = 30 gives 150 and c = 15
        // gives 75, so the second segment runs from x + 150 to x + 225. It starts exactly at x1,
        // which leaves no gap between the two.
        const int x1 = x + int(a * width / w);
        const int x2 = x1 + int(c * width / w);
        g.setBrush(buy);
        g.drawPolygon(QPolygon({QPoint(x, yL), QPoint(x, yH), QPoint(x1, yH), QPoint(x1, yL), QPoint(x, yL)}),
                      Qt::OddEvenFill);
        g.setBrush(sell);
        g.drawPolygon(QPolygon({QPoint(x1, yL), QPoint(x1, yH), QPoint(x2, yH), QPoint(x2, yL), QPoint(x1, yL)}),
                      Qt::OddEvenFill);
    }
    g.restore();
}

// --- GraphDSeriesPBV --------------------------------------------------------------------------------

GraphDSeriesPBV::GraphDSeriesPBV(const QString& tag, CalcTypePBV_e calc, DrawStylePBV_e draw)
    : GraphDSeriesPriceProfile(tag, calc, draw, CalcHistogramBy::Volume, "PeriodsPBV")
{
    m_typeName = QStringLiteral("PBV");
}

const SOverlayTraits& GraphDSeriesPBV::traits() const
{
    // The readout list is empty; the lines at the cursor are put together in
    // GraphDSeriesPriceProfile::DoDrawLegend.
    static const SOverlayTraits t{
        .typeName = "PBV", .classItem = "DSeriesPBV", .olderItems = {"GraphDSeriesPBV"}, .refWord = "PBV",
        .wikiKey = "Wiki", .wikiDefault = "",
        .videoDefault = "https://www.youtube.com/results?search_query=price+by+volume", .pageWord = "PBV",
        .pagePeriodKey = "PeriodPBV", .pagePenKey = "LogPenPBV", .pageTitle = "PBV Data Series",
        .pageDescription = "PBV data series display management", .label = GraphLabelPBV::Desc, .values = {},
        .params = {}, .readout = {},
    };
    return t;
}

GraphLabelIndicator* GraphDSeriesPBV::makeLabel()
{
    return new GraphLabelPBV(this, 1);
}

// The pointer returned refers to m_amounts and holds only until the next call, which fills the
// same vector again.
const double* GraphDSeriesPBV::amounts(int unit, size_t n)
{
    const auto items = UnitItems<OverlayItem>(unit);
    m_amounts.resize(n);
    for (size_t i = 0; i < n; ++i)
        m_amounts[i] = items[i]->volume;
    return m_amounts.data();
}


// --- GraphDSeriesPBS --------------------------------------------------------------------------------

GraphDSeriesPBS::GraphDSeriesPBS(const QString& tag, CalcTypePBS_e calc, DrawStylePBS_e draw)
    : GraphDSeriesPriceProfile(tag, calc, draw, CalcHistogramBy::Change, "PeriodsPBS")
{
    m_typeName = QStringLiteral("PBS");
}

const SOverlayTraits& GraphDSeriesPBS::traits() const
{
    static const SOverlayTraits t{
        .typeName = "PBS", .classItem = "DSeriesPBS", .olderItems = {"GraphDSeriesPBS"}, .refWord = "PBS",
        .wikiKey = "Wiki", .wikiDefault = "",
        .videoDefault = "https://www.youtube.com/results?search_query=price+by+short+interest", .pageWord = "PBS",
        .pagePeriodKey = "PeriodPBS", .pagePenKey = "LogPenPBS", .pageTitle = "PBS Data Series",
        .pageDescription = "PBS data series display management", .label = GraphLabelPBS::Desc, .values = {},
        .params = {}, .readout = {},
    };
    return t;
}

GraphLabelIndicator* GraphDSeriesPBS::makeLabel()
{
    return new GraphLabelPBS(this, 1);
}

void GraphDSeriesPBS::AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close,
                                  double volume)
{
    // A bar given without shorts takes the same path with -DBL_MAX, which RecalcDSet_Deltas treats
    // as no report.
    AppendOHLCvs(date, unit, open, high, low, close, volume, -DBL_MAX, 0);
}

void GraphDSeriesPBS::AppendOHLCvs(DATE date, char16_t unit, double open, double high, double low, double close,
                                   double volume, double shorts, int flags)
{
    auto* item = IndicatorBar_Set(NewItem<PBSItem>(), date, GraphDSeries_UnitCodeOverlay(unit),
                                  open, high, low, close, volume);
    item->shorts = shorts;
    item->flags = flags;
    AppendItem(item);
    m_columns.Appended(*item, *item);
}

void GraphDSeriesPBS::AppendIntoOHLCv(GraphDSeries* target)
{
    // The series itself is refused as target, since appending would change the list being walked.
    if (!target || target == this)
        return;
    for (GraphDSet* base : GetGraphDSet()) {
        // The cast relies on the items being PBSItem, as AppendOHLCvs makes them.
        const auto* item = static_cast<const PBSItem*>(base);
        // Going through uint8_t keeps the unit code within 0 to 255 when it is widened to
        // char16_t.
        target->AppendOHLCvs(item->ownDate, char16_t(uint8_t(item->unit)), item->open, item->high, item->low,
                             item->close, item->volume, item->shorts, item->flags);
    }
    target->SetPUnits(m_unit);
}

void GraphDSeriesPBS::RecalcDSet_Deltas(int unit)
{
    if (unit < 1 || unit > 5)
        return;
    const auto items = UnitItems<PBSItem>(unit);
    const size_t n = items.size();
    // The method is public and can be called without a paint or a calculation before it, so it
    // prepares the unit itself before writing to the column.
    prepare(unit);
    m_close.resize(n);
    m_shorts.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // A reported 0 is kept as a real position; the -DBL_MAX default becomes none along with
        // other negatives.
        m_close[i] = items[i]->close;
        // Shorts below 0 are no report.
        m_shorts[i] = items[i]->shorts >= 0.0 ? items[i]->shorts : kCalcNone;
    }
    Calc_ShortsDelta(m_close.data(), m_shorts.data(), n, m_columns.Out(unit, PP_Change));
}

// Calculates the changes again on each call and returns the column itself, not a copy. The count
// is not needed, as RecalcDSet_Deltas takes it from the same items.
const double* GraphDSeriesPBS::amounts(int unit, size_t)
{
    RecalcDSet_Deltas(unit);
    return m_columns.Out(unit, PP_Change);
}

