#include "DSeries/OverlayBase.h"

#include "CQelpropertiesWnd.h"
#include "DSeries/DSeriesShared.h"
#include "DSeries/IndicatorFamily.h"
#include "DSeries/ReadoutBox.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <climits>
#include <cmath>

// --- OverlayColumns -------------------------------------------------------------------------

OverlayColumns::OverlayColumns(size_t fields) : m_fields(fields)
{
    for (auto& unit : m_out)
        unit.resize(fields);
}

void OverlayColumns::Appended(const GraphDSet& item, const SIndicatorBar& bar)
{
    m_inputs.Append(item, {bar.high, bar.low, bar.close});
    const size_t u = index(item.unit);
    if (u && (item.unitIndex == 0 || m_out[u].empty() || m_out[u][0].size() != size_t(item.unitIndex)))
        for (std::vector<double>& f : m_out[u])
            f.clear();
}

size_t OverlayColumns::Prepare(int unit, const GraphDSetUnitView<OverlayItemBase>& items)
{
    const size_t u = index(unit);
    if (!u)
        return 0;
    m_in[u] = m_inputs.Inputs(unit, items, [](const OverlayItemBase* item, std::array<double, 3>& row) {
        row = {item->high, item->low, item->close};
    });
    for (std::vector<double>& f : m_out[u])
        f.resize(items.size(), kCalcNone);
    return items.size();
}

void OverlayColumns::ClearOut(int unit)
{
    for (std::vector<double>& f : m_out[index(unit)])
        std::fill(f.begin(), f.end(), kCalcNone);
}

double OverlayColumns::Value(const GraphDSet* item, size_t field) const
{
    if (!item || field >= m_fields || item->unitIndex < 0)
        return kCalcNone;
    const size_t u = index(item->unit);
    if (!u)
        return kCalcNone;
    const std::vector<double>& f = m_out[u][field];
    return size_t(item->unitIndex) < f.size() ? f[size_t(item->unitIndex)] : kCalcNone;
}

// --- GraphDSeriesOverlay ------------------------------------------------------------------------

GraphDSeriesOverlay::GraphDSeriesOverlay(const QString& tag, int calcType, int drawStyle, size_t fields)
    : GraphDSeries(tag, calcType, drawStyle, 0), m_columns(fields)
{
}

DovraField GraphDSeriesOverlay::CreateGridProps(GraphObject* parent, DovraField& under)
{
    const SOverlayTraits& t = traits();
    if (!m_item && under) {
        const QString name = QString::fromLatin1(t.classItem);
        for (const char* older : t.olderItems)
            if (!under.Exists(name))
                if (DovraField old = under.SelectItem(QString::fromLatin1(older)))
                    if (old.GetName().compare(QString::fromLatin1(older), Qt::CaseInsensitive) == 0)
                        old.r_name().c_name(name, 0);
        m_item = under.DeclareItem(name);
    }
    DovraField result = GraphDSeries::CreateGridProps(parent, m_item);
    if (DovraField links = CreateGridProps_OHLCvRefURLs(parent ? parent : this, QString::fromLatin1(t.refWord))) {
        // Our own constants: a stored address is kept, and only opened by the links'
        // opener (http and https only).
        DovraField wiki = links.DeclareItem(QString::fromLatin1(t.wikiKey));
        if (wiki.r_data().c_wstr().isEmpty())
            wiki.r_data() = DovraData(QString::fromLatin1(t.wikiDefault));
        if (t.videoDefault) {
            DovraField video = links.DeclareItem(QStringLiteral("UTube1"));
            if (video.r_data().c_wstr().isEmpty())
                video.r_data() = DovraData(QString::fromLatin1(t.videoDefault));
        }
    }
    return result;
}

int GraphDSeriesOverlay::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    return GraphDSeries::UpdateGridProps(edited, flags);
}

int GraphDSeriesOverlay::ObjectEoD(int on)
{
    for (GraphLabel* label : OwnLabels())
        label->ObjectEoD(on);
    return GraphDSeries::ObjectEoD(on);
}

CMFCPropertyGridProperty* GraphDSeriesOverlay::LatchWithQelpropsWnd(CQelpropertiesWnd* wnd,
                                                                    CMFCPropertyGridProperty* group)
{
    const SOverlayTraits& t = traits();
    const QString word = QString::fromLatin1(t.pageWord);
    if (!t.pageTitle || !wnd)
        return DSeries_LatchTemplatePage(wnd, group, m_item, word, QString::fromLatin1(t.pagePeriodKey),
                                         QString::fromLatin1(t.pagePenKey));
    // A first heading of its own; the class item holds none of the page's keys, so the
    // page is its three headings.
    CMFCPropertyGridProperty* first =
        wnd->AddGroup_HEADING(group, QString::fromLatin1(t.pageTitle), QString::fromLatin1(t.pageDescription));
    wnd->AddGroup_HEADING(group, QStringLiteral("%1 Signals").arg(word),
                          QStringLiteral("%1 data series buy and sell signals").arg(word));
    wnd->AddGroup_HEADING(group, QStringLiteral("%1 Smoothing").arg(word), QStringLiteral("%1 display smoothing").arg(word));
    return first;
}

GraphLabelIndicator* GraphDSeriesOverlay::SelectLabel(const QString& tag) const
{
    if (!m_form)
        return nullptr;
    const QString t = tag.isEmpty() ? QString::fromLatin1(traits().label().name) : tag;
    return dynamic_cast<GraphLabelIndicator*>(m_form->SelectLabel(t, this));
}

GraphLabelIndicator* GraphDSeriesOverlay::labelForCalc(const QString& tag,
                                                       const std::function<GraphLabelIndicator*()>& make)
{
    if (!m_form)
        return nullptr;
    if (GraphLabelIndicator* found = SelectLabel(tag))
        return found;
    GraphLabelIndicator* label = make();
    label->CreateGridProps(this, m_item);
    m_form->AttachLabel(label);
    label->Release();
    return label;
}

int GraphDSeriesOverlay::period(GraphLabelIndicator* label, const char* key) const
{
    if (label)
        return label->Period(key);
    const SGraphSetting* s = traits().label().settings().Find(QString::fromLatin1(key));
    return s && s->makeDefault ? std::max(s->makeDefault().c_int(), 1) : 1;
}

double GraphDSeriesOverlay::number(GraphLabelIndicator* label, const char* key) const
{
    if (label)
        return label->DoubleInRange(key);
    const SGraphSetting* s = traits().label().settings().Find(QString::fromLatin1(key));
    return s && s->makeDefault ? s->makeDefault().c_double() : 0.0;
}

GraphDSetUnitView<OverlayItem> GraphDSeriesOverlay::prepare(int unit)
{
    const auto items = UnitItems<OverlayItem>(unit);
    m_columns.Prepare(unit, items);
    return items;
}

const double* GraphDSeriesOverlay::ShownColumn(size_t field)
{
    if (m_unit < 1 || m_unit > 5)
        return nullptr;
    prepare(m_unit);
    return m_columns.Out(m_unit, field);
}

void GraphDSeriesOverlay::RecalcDSetPUnits(int unit)
{
    GraphLabelIndicator* label = labelForCalc(QString(), [this] { return makeLabel(); });
    if (unit < 1 || unit > 5)
        return;
    prepare(unit);
    m_columns.ClearOut(unit);
    compute(unit, label);
}

void GraphDSeriesOverlay::AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close,
                                      double volume)
{
    OverlayItem* item = IndicatorBar_Set(DSeries_NewItem<OverlayItem>(TakeSpareItem()), date,
                                         GraphDSeries_UnitCodeOverlay(unit), open, high, low, close, volume);
    AppendItem(item);
    m_columns.Appended(*item, *item);
}

void GraphDSeriesOverlay::AppendIntoOHLCv(GraphDSeries* target)
{
    if (!target || target == this)
        return;
    DSeries_AppendBarsInto<OverlayItem>(*this, *target);
    target->SetPUnits(m_unit);
}

void GraphDSeriesOverlay::DoDraw(QPainter& g)
{
    GraphLabelIndicator* label = SelectLabel();
    if (!label)
        return;
    label->ClearState();
    GraphDSeries::DoDraw(g);
    drawOverlay(g, *label);
}

QStringList GraphDSeriesOverlay::ReadoutLines(const QPoint& at)
{
    const auto* item = static_cast<const OverlayItem*>(Client2DSetItem(at.x()));
    if (!item)
        return {};
    QStringList lines = {DSeries_ReadoutDate(item->ownDate)};
    for (const SOverlayTraits::Readout& r : traits().readout)
        lines.append(DSeries_ReadoutLine(r.format, r.bare, Field(item, r.field)));
    lines.append(QString::asprintf("Y: %.2f", m_axisY ? m_axisY->Dev2ValueY(at.y()) : 0.0));
    return lines;
}

QPoint GraphDSeriesOverlay::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    const QPoint point = GraphDSeries::DoDrawLegend(g, at, size);
    const QStringList lines = ReadoutLines(point);
    return lines.isEmpty() ? point : DSeries_DrawReadout(*this, g, point, lines);
}

double GraphDSeriesOverlay::GetValue_d(const QString& name, int unit, int offset)
{
    for (const SOverlayTraits::Value& v : traits().values)
        if (DSeries_NameIs(name, v.name)) {
            const GraphDSet* item = CA_SelectDSet(unit, offset);
            return item ? Field(item, v.field) : kCalcNone;
        }
    return kCalcNone;
}

int GraphDSeriesOverlay::GetParam_i(const QString& name)
{
    GraphLabelIndicator* label = SelectLabel();
    if (!label)
        return 0;
    for (const SOverlayTraits::Param& p : traits().params)
        if (DSeries_NameIs(name, p.name))
            return p.truncated ? int(std::trunc(std::clamp(number(label, p.key), double(INT_MIN), double(INT_MAX))))
                               : label->Period(p.key);
    return INT_MIN;
}

double GraphDSeriesOverlay::GetLastValue(const QString& code)
{
    const auto items = UnitItems<OverlayItem>(m_unit);
    return items.size() ? IndicatorBar_LastValue(items[items.size() - 1], code) : kCalcNone;
}

SOverlayPoints GraphDSeriesOverlay::points(const std::function<double(double)>& shift, bool own, bool allWhenUnset)
{
    const auto items = UnitItems<OverlayItem>(m_unit);
    SOverlayPoints pts;
    pts.x.assign(items.size(), 0);
    pts.shown.assign(items.size(), 0);
    if (own)
        for (OverlayItem* item : items)
            item->clientX = -1;
    if (!m_axisX || !m_axisY)
        return pts;
    const double vmin = m_axisX->GetViewLimitMin();
    const double vmax = m_axisX->GetViewLimitMax();
    const bool limited = Calc_Has(vmin) && Calc_Has(vmax);
    if (!limited && !allWhenUnset)
        return pts;
    const int centre = BarCenterOS();
    for (size_t i = 0; i < items.size(); ++i) {
        OverlayItem* item = items[i];
        if (!GraphDSeries_IsValidDate(item->ownDate))
            continue;
        const double d = shift ? shift(item->ownDate) : item->ownDate;
        if (!GraphDSeries_IsValidDate(d) || (limited && (d < vmin || d > vmax)))
            continue;
        if (own && m_replayOn && d > m_replayDate)
            continue;
        pts.x[i] = m_axisX->Axis2devX(d, 0) + centre;
        pts.shown[i] = 1;
        if (own)
            item->clientX = pts.x[i];
    }
    return pts;
}

void GraphDSeriesOverlay::drawLine(QPainter& g, GraphLabelIndicator& label, const SOverlayPoints& pts,
                                   const double* values, const LOGPEN& pen, int slot)
{
    if (!values || !m_axisY)
        return;
    QPen qpen;
    GDIp_SetPenFromLogPen(qpen, pen);
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(qpen);
    QPolygon line;
    auto flush = [&] {
        if (line.size() > 1)
            g.drawPolyline(line);
        line.clear();
    };
    for (size_t i = 0; i < pts.size(); ++i) {
        if (!pts.shown[i])
            continue;
        const double v = values[i];
        if (!Calc_Has(v)) {
            flush();
            continue;
        }
        line.append(QPoint(pts.x[i], m_axisY->Axis2devY(v, 0)));
        label.SetLegendValue(slot, v);
    }
    flush();
    g.restore();
}

void GraphDSeriesOverlay::drawBand(QPainter& g, GraphLabelIndicator& label, const SOverlayPoints& pts,
                                   const SOverlayBand& band)
{
    if (!band.upper || !band.lower || !m_axisY)
        return;
    QPen upperPen, lowerPen;
    GDIp_SetPenFromLogPen(upperPen, band.upperPen);
    GDIp_SetPenFromLogPen(lowerPen, band.lowerPen);
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    // A run: consecutive drawn items with both edges valid. Its edges are two
    // polylines; its area is cut where the brush changes, each piece one polygon that
    // starts at the point before its first item (as the segment leading to an item
    // takes that item's brush), upper edge forward and lower edge back.
    QPolygon upper, lower;
    QPolygon fillUpper, fillLower;
    int fillBrush = -1;
    auto flushFill = [&] {
        if (fillUpper.size() > 1 && band.brushes[fillBrush > 0 ? 1 : 0].style() != Qt::NoBrush) {
            QPolygon area = fillUpper;
            for (qsizetype k = fillLower.size(); k-- > 0;)
                area.append(fillLower[k]);
            g.setPen(Qt::NoPen);
            g.setBrush(band.brushes[fillBrush > 0 ? 1 : 0]);
            g.drawPolygon(area, Qt::OddEvenFill);
            g.setBrush(Qt::NoBrush);
        }
        fillUpper.clear();
        fillLower.clear();
    };
    auto flushRun = [&] {
        if (upper.size() > 1) {
            g.setPen(upperPen);
            g.drawPolyline(upper);
            g.setPen(lowerPen);
            g.drawPolyline(lower);
        }
        flushFill();
        upper.clear();
        lower.clear();
        fillBrush = -1;
    };
    for (size_t i = 0; i < pts.size(); ++i) {
        if (!pts.shown[i])
            continue;
        const double u = band.upper[i], l = band.lower[i];
        if (!Calc_Has(u) || !Calc_Has(l)) {
            flushRun();
            continue;
        }
        const QPoint pu(pts.x[i], m_axisY->Axis2devY(u, 0));
        const QPoint pl(pts.x[i], m_axisY->Axis2devY(l, 0));
        if (!upper.isEmpty()) {
            const int brush = band.brushOf ? band.brushOf(i) : 0;
            if (brush != fillBrush) {
                flushFill();
                fillUpper.append(upper.back());
                fillLower.append(lower.back());
                fillBrush = brush;
            }
            fillUpper.append(pu);
            fillLower.append(pl);
        }
        upper.append(pu);
        lower.append(pl);
        label.SetLegendValue(band.upperSlot, u);
        label.SetLegendValue(band.lowerSlot, l);
    }
    flushRun();
    g.restore();
}

void GraphDSeriesOverlay::visibleRange(size_t lowField, size_t highField, double from, double to, double& ymin,
                                       double& ymax, bool anyDate) const
{
    ymin = ymax = kCalcNone;
    for (const OverlayItem* item : UnitItems<OverlayItem>(m_unit)) {
        if ((!anyDate && !(item->ownDate > 0.0)) || item->ownDate < from)
            continue;
        if (item->ownDate > to)
            break;
        const double lo = Field(item, lowField), hi = Field(item, highField);
        if (Calc_Has(lo) && (!Calc_Has(ymin) || lo < ymin))
            ymin = lo;
        if (Calc_Has(hi) && (!Calc_Has(ymax) || hi > ymax))
            ymax = hi;
    }
}

QBrush DSeries_OverlayBrush(const LOGBRUSHcrx& record, int alpha)
{
    QBrush brush;
    GDIp_SetBrushFromLogBrushCrx(brush, record);
    if (alpha >= 0) {
        QColor c = brush.color();
        c.setAlpha(alpha);
        brush.setColor(c);
    }
    return brush;
}
