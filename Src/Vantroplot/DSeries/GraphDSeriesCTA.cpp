/*
 * Keeps a series of bars that carry shade bytes, together with a list of tags and a list of
 * modelled trades, and paints all three. Bars arrive through AppendOHLCv; the EA_ methods then set
 * shades and attach tags or trades at the bar they select. DoDraw turns shades into coloured pixel
 * columns and draws boxes for the entries, storing in each entry its rectangle and whether it was
 * drawn. The SelectItem methods rely on those stored rectangles, so a hit needs an earlier draw.
 * The selected id finally decides which property page LatchWithQelpropsWnd builds.
 */
#include "DSeries/GraphDSeriesCTA.h"

#include "CQelpropertiesWnd.h"
#include "Labels/GraphLabelCTA.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "Qelpevent.h"
#include "DovraPrintf.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace GraphDSeriesCTA_detail {

constexpr int kTypes = GraphLabelCTA::kShadeTypes;

// A run of pixel columns with the same set of shades. Because `right` is exclusive, two spans
// touch without overlap when one's `right` equals the other's `left`.
struct ShadeSpan
{
    int left, right;   // pixel columns [left, right)
    uint64_t shades;   // bit (level - 1) * kTypes + type
};

QString Day(DATE date)
{
    return DATE_Format(date, QStringLiteral("%Y-%m-%d"));
}

// The brush colour with its alpha as the box fill: 0 means 40, 256 and above 255.
QBrush BoxBrush(const LOGBRUSHcrx& record)
{
    const int alpha = record.alpha == 0 ? 40 : std::min(record.alpha, 255);
    // A negative alpha passes the min above unchanged and is raised to 0 here, since QColor
    // accepts 0 to 255 only.
    return QBrush(COLORREF_ToQColor(record.lbColor, std::max(alpha, 0)));
}

// Linear search shared by the tag and trade lists. It answers end() for an unknown id, and the
// iterator is lost as soon as the list grows or shrinks.
template <class Entry>
typename std::vector<Entry>::iterator FindId(std::vector<Entry>& list, unsigned id)
{
    return std::find_if(list.begin(), list.end(), [id](const Entry& e) { return e.id == id; });
}


// Paints shade spans by pixel column: each column shows every shade of the bars over it,
// once, composited level by level and shade by shade in the order single fills would
// paint them, and each run of equal columns is one fill. One full-height fill per bar
// would make the raster engine hand thousands of large translucent fills to its thread
// pool on a dense chart.
void DrawShadeSpans(QPainter& g, const std::vector<ShadeSpan>& spans, const QBrush* brushes, int yTop, int yBottom)
{
    if (spans.empty() || yBottom <= yTop)
        return;
    int lo = INT_MAX, hi = INT_MIN;
    for (const ShadeSpan& s : spans) {
        lo = std::min(lo, s.left);
        hi = std::max(hi, s.right);
    }
    // Nothing outside what the painter can reach: the device under the inverse transform.
    if (QPaintDevice* device = g.device()) {
        // The spans are in the painter's logical coordinates, so the device rectangle has to be
        // mapped back through the inverse transform before the two can be compared.
        QRect reach = g.transform().inverted().mapRect(QRect(0, 0, device->width(), device->height()));
        if (g.hasClipping())
            reach &= g.clipBoundingRect().toAlignedRect();
        // QRect::right() is the last column inside, so right() + 1 would be the exclusive end. One
        // spare column is kept on each side: a device 800 wide, untransformed, limits the work to
        // -1 up to 801.
        lo = std::max(lo, reach.left() - 1);
        hi = std::min(hi, reach.right() + 2);
    }
    if (hi <= lo)
        return;
    // Being thread_local, the buffer keeps its capacity from one draw to the next. assign is
    // needed to zero it, because the loop below only adds bits.
    thread_local std::vector<uint64_t> bits;
    bits.assign(size_t(hi - lo), 0);
    // Or-ing the bits makes a shade count once per column, however many bars overlap there.
    // Painting each bar separately would darken translucent shades at every overlap.
    for (const ShadeSpan& s : spans)
        for (int x = std::max(s.left, lo), end = std::min(s.right, hi); x < end; ++x)
            bits[size_t(x - lo)] |= s.shades;
    thread_local std::vector<QRgb> row;   // premultiplied
    row.resize(bits.size());
    uint64_t lastBits = 0;
    QRgb lastColour = 0;
    for (size_t x = 0; x < bits.size(); ++x) {
        // The colour is mixed again only when the set of shades differs from the previous column,
        // so a long run costs one mix.
        if (bits[x] != lastBits) {
            lastBits = bits[x];
            double r = 0, gr = 0, b = 0, a = 0;   // premultiplied, 0..1
            // Ascending bits mean level 1 is painted first and higher levels lie on top, with the
            // shade types in index order within a level.
            for (int bit = 0; bit < 5 * kTypes; ++bit) {
                if (!(lastBits & (uint64_t(1) << bit)))
                    continue;
                const QColor c = brushes[bit % kTypes].color();
                const double sa = c.alphaF();
                // Source-over mixing on premultiplied values. Red at alpha 0.5 gives r 0.5, a 0.5;
                // blue at 0.5 over it gives r 0.25, b 0.5, a 0.75. The alpha must be updated with
                // the same factor as the colours.
                r = c.redF() * sa + r * (1 - sa);
                gr = c.greenF() * sa + gr * (1 - sa);
                b = c.blueF() * sa + b * (1 - sa);
                a = sa + a * (1 - sa);
            }
            auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
            lastColour = qRgba(byte(r), byte(gr), byte(b), byte(a));
        }
        row[x] = lastBits ? lastColour : 0;
    }
    // One fill per run of equal pixel columns.
    g.save();
    g.setPen(Qt::NoPen);
    for (size_t x = 0; x < bits.size();) {
        size_t end = x + 1;
        // Runs are compared by final colour, not by shade set, so different sets that mix to the
        // same colour still share one fill.
        while (end < bits.size() && row[end] == row[x])
            ++end;
        // Zero marks a column without shades and is skipped. The stored colour is premultiplied
        // while QColor expects plain components, hence the conversion back.
        if (row[x])
            g.fillRect(QRect(lo + int(x), yTop, int(end - x), yBottom - yTop), QColor::fromRgba(qUnpremultiply(row[x])));
        x = end;
    }
    g.restore();
}

}   // namespace GraphDSeriesCTA_detail

using namespace GraphDSeriesCTA_detail;

GraphDSeriesCTA::GraphDSeriesCTA(const QString& tag, DrawStyleCTA_e drawStyle) : GraphDSeries(tag, 1, drawStyle, 1)
{
    RenderDateSeriesSafe();
}

GraphDSeriesCTA::~GraphDSeriesCTA() = default;

void GraphDSeriesCTA::RenderDateSeriesSafe()
{
    m_workYMin = -2.0;
    m_workYMax = 2.0;
    m_typeName = QStringLiteral("CTA");
    m_calcStyle = 1;
    m_plotStyle = 1;
}

DovraField GraphDSeriesCTA::CreateGridProps(GraphObject* parent, DovraField& under)
{
    // The class item is declared on the first call only; later calls reuse it. The clean-up of the
    // "DSeriesMACD" child is skipped when `under` is itself the MACD item, so that a MACD owner
    // keeps it.
    if (!m_classItem) {
        m_classItem = under.DeclareItem(QStringLiteral("DSeriesCTA"), DovraData(), 0);
        if (under.r_name().c_wcsicmp(QStringLiteral("MACD")) != 0)
            under.Delete(QStringLiteral("DSeriesMACD"));
    }
    DovraField result = GraphDSeries::CreateGridProps(parent, m_classItem);
    for (const char* obsolete : {"BuySignals", "PenBuySignal", "SellSignals", "PenSellSignal", "SignalRadius"})
        m_classItem.Delete(QString::fromLatin1(obsolete));
    // Has to come after m_classItem is set, because OnAttach2Form does nothing without it and the
    // label creates its own properties beneath it.
    OnAttach2Form();
    return result;
}

int GraphDSeriesCTA::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    return GraphDSeries::UpdateGridProps(edited, flags);
}

GraphLabelCTA* GraphDSeriesCTA::SelectLabelCTA() const
{
    // Looked up through the form each time instead of being stored. The result is null without a
    // form, without such a label, or when the label under this tag is of another class, so callers
    // must test it.
    return m_form ? dynamic_cast<GraphLabelCTA*>(m_form->SelectLabel(QStringLiteral("CTA"))) : nullptr;
}

int GraphDSeriesCTA::ObjectEoD(int on)
{
    if (GraphLabelCTA* label = SelectLabelCTA())
        label->ObjectEoD(on);
    return GraphDSeries::ObjectEoD(on);
}

void GraphDSeriesCTA::OnAttach2Form()
{
    // Needs both the form and the class item, whichever arrives last. The test for an existing
    // label makes repeated calls harmless, so the form does not get a second one.
    if (!m_form || !m_classItem || SelectLabelCTA())
        return;
    auto* label = new GraphLabelCTA(this);
    // The properties are created before the label is attached, so the form receives it with its
    // settings in place.
    label->CreateGridProps(this, m_classItem);
    m_form->AttachLabel(label);
    // Gives up the creator's reference. The label is still used on the next line, so the form's
    // own hold from AttachLabel is what keeps it alive.
    label->Release();
    label->ObjectEoD(GetFlags() & (EoD_Shown | EALock_Enabled));
}

void GraphDSeriesCTA::AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close,
                                  double volume)
{
    if (GetGraphDSet().empty())
        m_shadesSet = false;   // a new fill: every shade byte 0
    auto* item = NewItem<CTAItem>();
    item->SetBar(date, GraphDSeries_UnitCode(unit), open, high, low, close, volume);
    AppendItem(item);
}

void GraphDSeriesCTA::SummariseLimitsX(double, double, double& ymin, double& ymax)
{
    // A fixed range, whatever the bars hold: shades fill the full height and boxes stand on the
    // axis origin, so no price is ever placed on this scale.
    ymin = 0.0;
    ymax = 2.0;
}

// --- drawing -----------------------------------------------------------------------------------------

void GraphDSeriesCTA::DoDraw(QPainter& g)
{
    // Brushes, pens, fonts and display switches all come from the label, so nothing can be drawn
    // without it.
    GraphLabelCTA* label = SelectLabelCTA();
    if (!label)
        return;
    GraphDSeries::DoDraw(g);
    label->ClearState();
    if (!m_axisX || !m_axisY)
        return;
    const unsigned options = label->Options(m_unit);
    QBrush brushes[kTypes];
    for (int t = 0; t < kTypes; ++t) {
        LOGBRUSHcrx record = label->ShadeBrush(t);
        record.enabled = 1;   // the shades' fill switch is not consulted
        GDIp_SetBrushFromLogBrushCrx(brushes[t], record);
    }
    const int bottom = m_axisY->GetOriginY();
    const int top = bottom - m_axisY->GetLength();
    // Bar plus gap, so that the shades of neighbouring bars meet without a stripe between them.
    const int width = int(m_barSize + m_barGap);
    const double vmin = m_axisX->GetViewLimitMin();
    const double vmax = m_axisX->GetViewLimitMax();
    // The latest shade values met for each unit, indexed by unit number 1 to 5; row 0 stays
    // unused. A bar of a lower-numbered unit leaves its shades here, and they colour the following
    // bars of the current unit until the next bar of that unit replaces them.
    signed char remembered[6][kTypes] = {};
    int lastRight = 0;
    static_assert(5 * kTypes <= 64, "one bit per level and shade");
    // The shades of every bar as pixel spans; a bar's span starts where its left
    // neighbour's ends, and a bar hidden under its neighbour (a dense zoom) adds its
    // shades to the pixels of its own place.
    thread_local std::vector<ShadeSpan> spans;
    spans.clear();
    for (GraphDSet* base : GetGraphDSet()) {
        auto* item = static_cast<CTAItem*>(base);
        const int u = item->unit;
        if (u < 1 || u > m_unit)
            continue;
        // Bit 8 + u of the options switches unit u on, so unit 3 is bit 11. A hidden unit stores
        // zeros and contributes nothing.
        const bool shown = options & (1u << (8 + u));
        for (int t = 0; t < kTypes; ++t)
            remembered[u][t] = shown ? item->shade[t] : 0;
        // Only bars of the current unit get a pixel column. This test and the view test below must
        // stay after the update of `remembered`, or a shade set left of the view would be missing
        // from the first visible bars.
        if (u != m_unit)
            continue;
        if ((vmin > -DBL_MAX && item->ownDate < vmin) || (vmax > -DBL_MAX && item->ownDate > vmax))
            continue;
        // Leaves the loop instead of skipping the bar, which relies on the items being in date
        // order.
        if (m_replayOn && item->ownDate > m_replayDate)
            break;
        RECT column{m_axisX->Axis2devX(item->ownDate, 0), top, 0, bottom};
        column.right = column.left + width;
        column.NormalizeRect();
        const int left = std::max(column.left, lastRight);
        // Set before the test for empty shades, so an unshaded bar also claims its columns. With
        // bars at 10 to 16 and 15 to 21 the second span starts at 16.
        lastRight = column.right;
        uint64_t shades = 0;
        // Collects the remembered shades of all units up to the current one. The low option bits
        // switch each shade type on or off for all of them alike.
        for (int level = 1; level <= m_unit; ++level)
            for (int t = 0; t < kTypes; ++t)
                if (remembered[level][t] != 0 && (options & (1u << t)))
                    shades |= uint64_t(1) << ((level - 1) * kTypes + t);
        if (shades == 0)
            continue;
        // Three cases: a bar fully under its neighbour keeps its own place, a bar that continues
        // the last span with the same shades extends it, and anything else opens a new span.
        // Extending keeps the list short when many bars share a shade.
        if (column.right <= left)
            spans.push_back({int(column.left), int(column.right), shades});
        else if (!spans.empty() && spans.back().right == left && spans.back().shades == shades)
            spans.back().right = column.right;
        else
            spans.push_back({left, int(column.right), shades});
    }
    const int yTop = std::min(top, bottom), yBottom = std::max(top, bottom);
    DrawShadeSpans(g, spans, brushes, yTop, yBottom);
    // Tags and trades stand on the plot's bottom edge: their boxes are not clipped.
    g.save();
    g.setClipping(false);
    if (!m_tags.empty())
        DoDrawEAtags(g, label);
    if (!m_model.empty())
        DoDrawModelItems(g, label);
    g.restore();
}

void GraphDSeriesCTA::drawBoxes(QPainter& g, const LOGPEN& penRecord, const LOGFONTcrx& fontRecord, bool model,
                                GraphLabelCTA* label)
{
    // Starting pen, to which the label's pen record is then applied.
    QPen pen = GDIp_Pen(0xFF00FF00u, 1.0);
    GDIp_SetPenFromLogPen(pen, penRecord);
    const QFont font = LOGFONTW_ToQFont(fontRecord.font);
    const QBrush text(COLORREF_ToQColor(fontRecord.crText, 255));
    // Offset from a bar's left edge to its middle, rounded up: a bar of 5 with a gap of 2 gives 4.
    const int centre = int((m_barSize + m_barGap + 1) / 2);
    const int baseLine = m_axisY->GetOriginY();
    // Half the pen width. The box grows by this on each side so that a thick outline does not run
    // into the text; a pen of width 4 adds 2.
    const int widen = penRecord.lopnWidth.x / 2;
    const double vmin = m_axisX->GetViewLimitMin();
    const double vmax = m_axisX->GetViewLimitMax();
    // Decides by unit, view range and replay date. Entries of a unit numbered below the current
    // one are left out, and a view limit of -DBL_MAX counts as not set.
    auto visible = [&](int unit, DATE date) {
        if (unit < m_unit)
            return false;
        if ((vmin > -DBL_MAX && date < vmin) || (vmax > -DBL_MAX && date > vmax))
            return false;
        return !(m_replayOn && date > m_replayDate);
    };
    // Centres the caption's box over the bar with its foot on the axis origin, draws it and the
    // text, and hands the widened rectangle back through `hit`. That is the area the hit tests
    // compare with, so any change to the box must be made before it is stored.
    auto draw = [&](const QString& caption, DATE date, const QBrush& box, RECT& hit) {
        const QRect r = GDIp_GetStringRect(g, caption, font).normalized();
        RECT b;
        b.left = m_axisX->Axis2devX(date, 0) + centre - r.width() / 2;
        b.right = b.left + r.width();
        b.top = baseLine - r.height();
        b.bottom = baseLine;
        b.left -= widen;
        b.top -= widen;
        b.right += widen;
        b.bottom += widen;
        GDIp_DrawCalloutAt(g, pen, b.left, b.top, b.right, b.bottom, (b.left + b.right) / 2, b.top - 8, &box);
        GDIp_DrawString(g, caption, font, QPointF(b.left, b.top), text, 0);
        hit = b;
    };
    if (!model) {
        const QBrush box = BoxBrush(label->BrushEntry());
        for (GraphTagEA& tag : m_tags) {
            // Reset before the visibility test. Otherwise an entry that has scrolled out could
            // still be hit through the rectangle of an earlier draw.
            tag.drawn = 0;
            if (!visible(tag.unit, tag.date))
                continue;
            draw(tag.caption.isEmpty() ? QStringLiteral("?") : tag.caption, tag.date, box, tag.hit);
            tag.drawn = 1;
        }
        return;
    }
    const QBrush buy = BoxBrush(label->BrushModelBuy());
    const QBrush sell = BoxBrush(label->BrushModelSell());
    for (ModelItemCTA& entry : m_model) {
        entry.drawn = 0;
        // Trades must also lie within the model limits, a condition tags do not have. A trade
        // outside them is neither drawn nor selectable.
        if (!visible(entry.unit, entry.date) || !withinLimits(entry.date))
            continue;
        draw(ModelText(entry), entry.date, entry.kind == u'S' ? sell : buy, entry.hit);
        entry.drawn = 1;
    }
}

void GraphDSeriesCTA::DoDrawEAtags(QPainter& g, GraphLabelCTA* label)
{
    if (label && m_axisX && m_axisY)
        drawBoxes(g, label->PenTag(), label->FontTag(), false, label);
}

void GraphDSeriesCTA::DoDrawModelItems(QPainter& g, GraphLabelCTA* label)
{
    if (label && m_axisX && m_axisY)
        drawBoxes(g, label->PenModel(), label->FontModel(), true, label);
}

QPoint GraphDSeriesCTA::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    GraphDSeries::DoDrawLegend(g, at, size);
    return QPoint(0, 0);
}

QString GraphDSeriesCTA::ModelText(const ModelItemCTA& entry)
{
    return QString(QChar(entry.kind)) + CString_Printf("%.0f@%.02f", std::abs(entry.quantity), entry.tradePrice);
}

// --- hit test ----------------------------------------------------------------------------------------

unsigned GraphDSeriesCTA::SelectItem_EAtags(const QPoint& point, int)
{
    // A series that is neither shown nor enabled offers no hits, although the rectangles of its
    // last draw may still be stored.
    if (!(GetFlags() & (EoD_Shown | EALock_Enabled)))
        return 0;
    // Searched backwards because later tags are drawn over earlier ones, so the one on top wins.
    // The id found is kept in m_selectedTag and also returned; 0 means no hit.
    for (auto it = m_tags.rbegin(); it != m_tags.rend(); ++it)
        if (it->drawn && it->hit.PtInRect(point)) {
            m_selectedTag = it->id;
            RenderSeriesSafe();
            return it->id;
        }
    return 0;
}

unsigned GraphDSeriesCTA::SelectItem_EAModelTrade(const QPoint& point, int)
{
    if (!(GetFlags() & (EoD_Shown | EALock_Enabled)))
        return 0;
    // Same backward search as for tags, keeping its result in m_selectedModel instead.
    for (auto it = m_model.rbegin(); it != m_model.rend(); ++it)
        if (it->drawn && it->hit.PtInRect(point)) {
            m_selectedModel = it->id;
            RenderSeriesSafe();
            return it->id;
        }
    return 0;
}

GraphDSet* GraphDSeriesCTA::SelectItem(const QPoint& point, int flag)
{
    // Both selections are dropped first, so a click on empty space deselects. The trades are tried
    // only if no tag was hit, which means at most one of the two ids is set afterwards.
    m_selectedTag = 0;
    m_selectedModel = 0;
    if (!SelectItem_EAtags(point, flag) && !SelectItem_EAModelTrade(point, flag))
        return nullptr;
    // The pane only tests for a hit; the entry itself is the selection kept here.
    return GetGraphDSet().empty() ? nullptr : GetGraphDSet().front();
}

void GraphDSeriesCTA::SelectEntry(unsigned id)
{
    // Selects by id without a point. Tags are searched before trades, and an id found in neither
    // list clears both selections.
    m_selectedTag = FindId(m_tags, id) != m_tags.end() ? id : 0;
    m_selectedModel = !m_selectedTag && FindId(m_model, id) != m_model.end() ? id : 0;
}

// --- values ------------------------------------------------------------------------------------------

int GraphDSeriesCTA::GetParam_i(const QString&)
{
    return SelectLabelCTA() ? INT_MIN : 0;
}

double GraphDSeriesCTA::GetLastValue(const QString& code)
{
    const GraphDSetUnitView<CTAItem> items = UnitItems<CTAItem>(m_unit);
    const CTAItem* item = items.back();
    // Without a bar in the current unit there is no last value, which is reported as -DBL_MAX.
    if (!item)
        return -DBL_MAX;
    // Only the first letter counts: "Close" or an empty code gives the close, "Date" the bar's
    // date, and anything else 0.
    if (code.isEmpty() || code.startsWith(u'C'))
        return item->close;
    if (code.startsWith(u'D'))
        return item->ownDate;
    return 0.0;
}

double GraphDSeriesCTA::MapDate2value(double date, const QString& code)
{
    const auto* item = static_cast<const CTAItem*>(Date2DSetItem(date));
    // No bar for the date gives -DBL_MAX, while a found bar with a code other than "D..." gives 0,
    // so the two cases can be told apart.
    if (!item)
        return -DBL_MAX;
    return code.startsWith(u'D') ? item->ownDate : 0.0;
}

// --- shade bars --------------------------------------------------------------------------------------

void GraphDSeriesCTA::checkShadeArgs(const char* module, int unit, unsigned type) const
{
    // `type` is unsigned, so a negative argument turns into a huge number and is caught by this
    // one comparison. The message casts it back to show the number as it was passed. The callers
    // use `type` as an array index straight afterwards and depend on this check.
    if (type >= unsigned(kTypes))
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QString::fromLatin1(module))
            .Message(QString::asprintf("Shade bar type (%i) out of range (0 to %i)", int(type), kTypes - 1))
            .Advice(QStringLiteral("Nothing was stored"))
            .Throw(true);
    if (unit < 1 || unit > 5)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QString::fromLatin1(module))
            .Message(QString::asprintf("Shade bar period unit (%i) out of range (1 to 5)", unit))
            .Advice(QStringLiteral("Nothing was stored"))
            .Throw(true);
}

int GraphDSeriesCTA::EA_SetShadeBar(int unit, int offset, unsigned type, int value)
{
    checkShadeArgs("GraphDSeriesCTA::EA_SetShadeBar", unit, type);
    if (auto* item = static_cast<CTAItem*>(CA_SelectDSet(unit, offset))) {
        // Only the low 8 bits are kept, and they are stored signed: 255 reads back as -1, and 256
        // becomes 0, which means no shade. If the script has no such bar, nothing is stored and
        // the result is still 0.
        item->shade[type] = static_cast<signed char>(static_cast<unsigned char>(value & 0xFF));
        m_shadesSet = true;
    }
    return 0;
}

int GraphDSeriesCTA::EA_GetShadeBar(int unit, int offset, unsigned type)
{
    checkShadeArgs("GraphDSeriesCTA::EA_GetShadeBar", unit, type);
    const auto* item = static_cast<const CTAItem*>(CA_SelectDSet(unit, offset));
    // A missing bar answers 0, the same as a bar without that shade.
    return item ? int(item->shade[type]) : 0;
}

int GraphDSeriesCTA::EA_ClearShadeBar(int unit)
{
    for (GraphDSet* base : GetGraphDSet())
        if (unit == 0 || base->unit == unit)
            std::fill(std::begin(static_cast<CTAItem*>(base)->shade), std::end(static_cast<CTAItem*>(base)->shade), 0);
    return 0;
}

unsigned GraphDSeriesCTA::CA_MaskShadeBars(int unit, unsigned mask)
{
    GraphLabelCTA* label = SelectLabelCTA();
    if (!label)
        return 1;
    // Unit 0 is allowed here, unlike in the shade setters, and stands for all five units. A result
    // of 1 means that no mask was changed, 0 that it was.
    if (unit < 0 || unit > 5) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("GraphDSeriesCTA::CA_MaskShadeBars"))
            .Message(QString::asprintf("Shade bar period unit (%i) out of range (0 to 5)", unit))
            .Advice(QStringLiteral("The display masks keep their values"))
            .Cancel(true);
        return 1;
    }
    for (int u = unit == 0 ? 1 : unit; u <= (unit == 0 ? 5 : unit); ++u)
        label->SetOptions(u, (label->Options(u) & 0x3E00u) | (mask & 0x3Fu));
    return 0;
}

// --- tags and model trades -----------------------------------------------------------------------------

CTAItem* GraphDSeriesCTA::scriptBar(int unit) const
{
    // A script position past the last bar has no bar to attach to. The attach and sell methods
    // answer 0 in that case.
    if (m_caState == CA_PastLast)
        return nullptr;
    return static_cast<CTAItem*>(CA_SelectDSet(unit, 0));
}

bool GraphDSeriesCTA::withinLimits(DATE date) const
{
    // Both ends are inclusive. Limits of 0 and 0 mean that none are set, and then no date is
    // inside, so no trade is drawn, sold or counted.
    return date >= m_limitEALow && date <= m_limitEAHigh && !(m_limitEALow == 0.0 && m_limitEAHigh == 0.0);
}

unsigned GraphDSeriesCTA::EA_AttachTag(int unit, const QString& caption, const QString& message)
{
    const CTAItem* bar = scriptBar(unit);
    if (!bar)
        return 0;
    GraphTagEA tag;
    // Tags and trades draw their ids from the same counter. An id therefore belongs to one entry
    // in either list, which SelectEntry depends on.
    tag.id = m_nextId++;
    tag.unit = unit;
    tag.date = bar->ownDate;
    tag.value = bar->valueY;
    tag.caption = caption;
    tag.message = message;
    m_tags.push_back(tag);
    RecalcDSet_ModelT();
    return tag.id;
}

unsigned GraphDSeriesCTA::EA_RemoveTags(unsigned id)
{
    // Id 0 removes all tags and returns how many there were; any other id returns 1 if found and 0
    // if not. The selection is cleared along with its tag so that no page is built for a removed
    // one.
    if (id == 0) {
        const unsigned n = unsigned(m_tags.size());
        m_tags.clear();
        m_selectedTag = 0;
        return n;
    }
    auto it = FindId(m_tags, id);
    if (it == m_tags.end())
        return 0;
    m_tags.erase(it);
    if (m_selectedTag == id)
        m_selectedTag = 0;
    return 1;
}

unsigned GraphDSeriesCTA::EA_AttachModelBuy(int unit, const QString& title, const QString& message, double amount)
{
    const CTAItem* bar = scriptBar(unit);
    if (!bar)
        return 0;
    ModelItemCTA e;
    e.id = m_nextId++;
    e.unit = unit;
    e.date = bar->ownDate;
    e.kind = u'B';
    e.state = u'O';
    e.tradePrice = bar->close;
    // `amount` is money, and the quantity follows from the close: 1000 at a close of 2.50 buys
    // 400. A price below 0.001 gives quantity 0, which avoids dividing by zero.
    e.quantity = e.tradePrice >= 0.001 ? amount / e.tradePrice : 0.0;
    e.tradeValue = amount;
    e.cost = amount;
    e.title = title;
    e.message = message;
    m_model.push_back(e);
    RecalcDSet_ModelT();
    return e.id;
}

unsigned GraphDSeriesCTA::EA_ModelTradeSell(int unit, const QString& title, const QString& message, unsigned id)
{
    const CTAItem* bar = scriptBar(unit);
    if (!bar)
        return 0;
    // Gathers the sums of all buys it closes; it enters the list only if there was something to
    // sell.
    ModelItemCTA sell;
    sell.unit = unit;
    sell.date = bar->ownDate;
    sell.kind = u'S';
    sell.state = u'C';
    sell.tradePrice = bar->close;
    sell.title = title;
    sell.message = message;
    const double p = sell.tradePrice;
    const QByteArray day = Day(sell.date).toLatin1();
    std::fprintf(stdout, "Sell Trade %s\n", day.constData());
    for (ModelItemCTA& buy : m_model) {
        // Only open buys inside the model limits with some quantity left can be sold. With id 0
        // all of them are closed by this one sell, otherwise just the buy with that id.
        if (!withinLimits(buy.date) || buy.kind != u'B' || buy.state != u'O' || !(buy.quantitySold < buy.quantity))
            continue;
        if (id != 0 && buy.id != id)
            continue;
        std::fprintf(stdout, "Consume Trade %s\n", day.constData());
        // The whole buy is valued at the sale price. The 400 bought for 1000 and sold at 3.00 give
        // a closed value of 1200 and a profit of 200.
        buy.marketValue = buy.quantity * p;
        buy.closedValue = buy.quantity * p;
        buy.profitLoss = buy.closedValue - buy.tradeValue;
        sell.quantity += buy.quantity - buy.quantitySold;
        buy.quantitySold = buy.quantity;
        // Changing the state takes the buy out of reach of later sells and moves it from the open
        // to the closed totals.
        buy.state = u'C';
        sell.tradeValue += buy.tradeValue;
        sell.closedValue += buy.closedValue;
        sell.profitLoss += buy.profitLoss;
    }
    // Nothing was consumed, so no sell is recorded and no id is used up.
    if (!(sell.quantity > 0.0))
        return 0;
    sell.marketValue = sell.quantity * p;
    sell.id = m_nextId++;
    // The sell may be added only after the loop, because growing the list would invalidate the
    // references the loop holds.
    m_model.push_back(sell);
    RecalcDSet_ModelT();
    return sell.id;
}

int GraphDSeriesCTA::EA_RemoveModelTrade(unsigned id)
{
    int removed = 0;
    if (id == 0) {
        removed = int(m_model.size());
        m_model.clear();
        m_selectedModel = 0;
    } else if (auto it = FindId(m_model, id); it != m_model.end()) {
        // Only the entry itself goes. Buys that a removed sell had closed remain closed.
        m_model.erase(it);
        if (m_selectedModel == id)
            m_selectedModel = 0;
        removed = 1;
    }
    // The totals follow every change of the list.
    RecalcDSet_ModelT();
    return removed;
}

void GraphDSeriesCTA::RecalcDSet_ModelT()
{
    // The totals are rebuilt from scratch on each call, so calling this again does not count
    // anything twice.
    m_open = ModelItemCTA();
    m_closed = ModelItemCTA();
    for (ModelItemCTA& e : m_model) {
        // Sells are left out because their sums were copied from the buys they closed; counting
        // both would double the closed totals.
        if (!withinLimits(e.date) || e.kind != u'B')
            continue;
        if (e.state == u'O') {
            e.cost = e.tradeValue;
            // Open buys are revalued at the last close of the current unit, so their profit
            // changes with new bars. Closed buys keep the figures fixed at the sale.
            e.lastClose = GetLastValue(QStringLiteral("Close"));
            e.marketValue = e.quantity * e.lastClose;
            e.profitLoss = e.marketValue - e.cost;
            m_open.quantity += e.quantity;
            m_open.tradeValue += e.tradeValue;
            m_open.marketValue += e.marketValue;
            m_open.profitLoss += e.profitLoss;
        } else if (e.state == u'C') {
            m_closed.quantity += e.quantity;
            m_closed.tradeValue += e.tradeValue;
            m_closed.closedValue += e.closedValue;
            m_closed.profitLoss += e.profitLoss;
        }
    }
}

// --- property pages ----------------------------------------------------------------------------------

QString GraphDSeriesCTA::MoneyText(double value)
{
    // Losses appear in brackets without a minus sign: -12.5 becomes "(12.50)".
    return value >= 0.0 ? CString_Printf("%.2f", value) : CString_Printf("(%.2f)", -value);
}

QString GraphDSeriesCTA::PercentText(double profit, double base)
{
    // A base of 0.001 or less counts as no investment and gives 0, which avoids dividing by zero.
    // A profit of 200 on 1000 is "20.0%".
    const double p = base > 0.001 ? profit / base * 100.0 : 0.0;
    return p >= 0.0 ? CString_Printf("%.1f%%", p) : CString_Printf("(%.2f)", -p);
}

std::vector<SCTAPageRow> GraphDSeriesCTA::TagPageRows() const
{
    // Searches directly because this method is const and FindId takes a list it could change.
    auto it = std::find_if(m_tags.begin(), m_tags.end(), [&](const GraphTagEA& t) { return t.id == m_selectedTag; });
    if (m_selectedTag == 0 || it == m_tags.end())
        return {};
    return {
        {true, QStringLiteral("Expert Advisor Tag - %1").arg(it->caption), {}, QStringLiteral("Expert Advisor Tag details")},
        {false, QStringLiteral("Tag Date"), Day(it->date), QStringLiteral("Date to which tag assigned")},
        {false, QStringLiteral("Message"), it->message, QStringLiteral("Expert Advisor tag message")},
    };
}

std::vector<SCTAPageRow> GraphDSeriesCTA::ModelPageRows()
{
    // Recalculated first, so that the selected trade and the totals on the page reflect the latest
    // close even if bars arrived after the last trade.
    RecalcDSet_ModelT();
    auto it = FindId(m_model, m_selectedModel);
    if (m_selectedModel == 0 || it == m_model.end())
        return {};
    const ModelItemCTA& e = *it;
    auto f2 = [](double v) { return CString_Printf("%.2f", v); };
    const QString pct = QStringLiteral("Percentage modelled trade profit or (loss) based on last closing price");
    const QString diff = QStringLiteral("Modelled raw price difference based on last closing price");
    // Money put in against present worth, over closed and open buys together. With 1000 closed at
    // 1200 and 500 open now worth 450, these are 1500 and 1650, a profit of 150 or "10.0%".
    const double buys = m_closed.tradeValue + m_open.tradeValue;
    const double value = m_closed.closedValue + m_open.marketValue;
    // Each row holds the heading flag, caption, value and description. The order matters, because
    // AddRows puts a plain row under the heading that came last before it.
    return {
        {true, QStringLiteral("Expert Advisor Model Trade - %1").arg(e.title), {}, QStringLiteral("Expert Advisor Model Trade details")},
        {false, QStringLiteral("Trade Date"), Day(e.date), QStringLiteral("Date to which Buy-Sell trade assigned")},
        {false, QStringLiteral("Code"), e.code, QStringLiteral("Stock Code")},
        {false, QStringLiteral("Description"), e.description, QStringLiteral("Stock Description")},
        {false, QStringLiteral("Quantity"), f2(e.quantity), QStringLiteral("Modelled Trade Buy-Sell Quantity")},
        {false, QStringLiteral("Trade Price"), f2(e.tradePrice), QStringLiteral("Modelled Trade Price, based on modelled trade date")},
        {false, QStringLiteral("Trade Value"), f2(e.tradeValue), QStringLiteral("Modelled Trade value, exclusive of brokerage and taxes")},
        {false, QStringLiteral("Web reference"), e.webReference, QStringLiteral("Contract note web reference")},
        {false, QStringLiteral("Message"), e.message, QStringLiteral("Expert Advisor tag message")},
        {true, QStringLiteral("Model Trade Statistics"), {}, QStringLiteral("Modelled trade markup statistics (synthetic contract ID)")},
        {false, QStringLiteral("Market Value"), f2(e.marketValue), QStringLiteral("Total modelled trade market value")},
        {false, QStringLiteral("Profit or (Loss)"), MoneyText(e.profitLoss), QStringLiteral("Modelled trade profit or (loss) based on last closing price")},
        {false, QStringLiteral("Percentage"), PercentText(e.profitLoss, e.cost), pct},
        {false, QStringLiteral("Price difference"), MoneyText(e.lastClose - e.tradePrice), diff},
        {true, QStringLiteral("Open Model Trades"), {}, QStringLiteral("Open Modelled trades")},
        {false, QStringLiteral("Quantity"), f2(m_open.quantity), QStringLiteral("Open Modelled Trade Buy Quantity")},
        {false, QStringLiteral("Trade Value (Buy)"), f2(m_open.tradeValue), QStringLiteral("Open modelled trade purchase value")},
        {false, QStringLiteral("Market Value (Open)"), f2(m_open.marketValue), QStringLiteral("Open modelled trade market value")},
        {false, QStringLiteral("Profit or (Loss)"), MoneyText(m_open.profitLoss), QStringLiteral("Modelled trade profit or (loss) based on last closing price")},
        {false, QStringLiteral("Percentage"), PercentText(m_open.profitLoss, m_open.tradeValue), pct},
        {false, QStringLiteral("Price difference"), f2(0.0), diff},
        {true, QStringLiteral("Closed Model Trades"), {}, QStringLiteral("Closed Modelled trade summary, exclusive of open trades")},
        {false, QStringLiteral("Quantity"), f2(m_closed.quantity), QStringLiteral("Closed Modelled Trade Sell Quantity")},
        {false, QStringLiteral("Trade Value (Buy)"), f2(m_closed.tradeValue), QStringLiteral("Closed modelled trade value")},
        {false, QStringLiteral("Trade Value (Closed)"), f2(m_closed.closedValue), QStringLiteral("Closed modelled trade market value")},
        {false, QStringLiteral("Profit or (Loss)"), MoneyText(m_closed.profitLoss), QStringLiteral("Modelled trade profit or (loss) based on trade price")},
        {false, QStringLiteral("Percentage"), PercentText(m_closed.profitLoss, m_closed.tradeValue), pct},
        {false, QStringLiteral("Price difference"), f2(0.0), diff},
        {true, QStringLiteral("Model Summary [%1]- [%2]").arg(Day(m_limitEALow), Day(m_limitEAHigh)), {},
         QStringLiteral("Modelled trade markup statistics (synthetic contract ID)")},
        {false, QStringLiteral("Trade Value (Buy)"), f2(buys), QStringLiteral("Modelled purchase Trade value, exclusive of brokerage and taxes")},
        {false, QStringLiteral("Open & Closed Value"), f2(value), QStringLiteral("Modelled open and closed Trade value, exclusive of brokerage and taxes")},
        {false, QStringLiteral("Profit or (Loss)"), MoneyText(value - buys), QStringLiteral("Modelling profit or (loss) based on last closing price")},
        {false, QStringLiteral("Percentage"), PercentText(value - buys, buys), pct},
        {false, QStringLiteral("Price difference"), f2(0.0), QStringLiteral("Modelled average raw price difference based on last closing price")},
        {false, QStringLiteral("Quantity"), f2(m_closed.quantity + m_open.quantity), QStringLiteral("Modelled Trade Quantity")},
    };
}

namespace GraphDSeriesCTA_detail {

// Adds the rows under `group`; the first heading of the page is returned.
CMFCPropertyGridProperty* AddRows(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group,
                                  const std::vector<SCTAPageRow>& rows)
{
    CMFCPropertyGridProperty* first = nullptr;
    // Plain rows before any heading would go straight under `group`.
    CMFCPropertyGridProperty* heading = group;
    for (const SCTAPageRow& row : rows) {
        if (row.heading) {
            // Headings are all added to `group` itself, side by side, and are not nested in each
            // other.
            heading = wnd->AddGroup_HEADING(group, row.caption, row.description);
            if (!first)
                first = heading;
            continue;
        }
        wnd->AddItem(heading, DovraField(row.caption, DovraData(row.value)), row.caption, row.description);
    }
    return first;
}

}   // namespace GraphDSeriesCTA_detail

CMFCPropertyGridProperty* GraphDSeriesCTA::LatchWithQelpropsWnd_EAtags(CQelpropertiesWnd* wnd,
                                                                      CMFCPropertyGridProperty* group)
{
    // Null without a window, and also when no tag is selected, since an empty row list yields no
    // heading.
    return wnd ? AddRows(wnd, group, TagPageRows()) : nullptr;
}

CMFCPropertyGridProperty* GraphDSeriesCTA::LatchWithQelpropsWnd_ModelTrade(CQelpropertiesWnd* wnd,
                                                                          CMFCPropertyGridProperty* group)
{
    // The heading returned by AddRows is not used; the caller gets `group` back whether or not
    // rows were added.
    if (wnd)
        AddRows(wnd, group, ModelPageRows());
    return group;
}

CMFCPropertyGridProperty* GraphDSeriesCTA::LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group)
{
    // The tag page comes before the trade page. With nothing selected `group` is returned and
    // nothing is added to it.
    if (m_selectedTag)
        return LatchWithQelpropsWnd_EAtags(wnd, group);
    if (m_selectedModel)
        return LatchWithQelpropsWnd_ModelTrade(wnd, group);
    return group;
}

CMFCPropertyGridProperty* GraphDSeriesCTA::LatchWithQelpropsWnd_OHLCvStack(CQelpropertiesWnd*,
                                                                          CMFCPropertyGridProperty* group)
{
    return group;
}
