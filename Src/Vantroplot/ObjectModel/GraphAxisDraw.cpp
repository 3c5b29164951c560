/*
 * Paints an axis and manages the value labels that go with it. Values are turned into positions
 * along the axis with Transform and Scale2axis, then into device points with AxisPos2devX and
 * AxisPos2devY, where negative offsets lead to the label side and positive ones to the grid side.
 * Labels passed to DoLabel are not drawn at once: they wait in a process-wide queue, where
 * crowding is settled by level, and DoDrawBase draws the survivors at its end through
 * DoLabelFlush. Labels must therefore be queued before DoDrawBase is called. DoLabelGDI bypasses
 * the queue and draws straight away.
 */
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GDIpDirect.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxisScale.h"

#include "DovrauiDC.h"
#include "Qelpevent.h"

#include <QByteArray>
#include <QPainter>
#include <algorithm>
#include <cmath>

// Painting of the axis: title, base line, annotations and the value-label queue.

namespace GraphAxis_detail {

// The label queue of the process (user-interface thread only), and what the last
// flush drew. Never destroyed: the labels hold fonts.
std::vector<SAxisLabel>& queue()
{
    static auto* q = new std::vector<SAxisLabel>;
    return *q;
}

std::vector<SAxisLabel>& flushed()
{
    static auto* f = new std::vector<SAxisLabel>;
    return *f;
}

// Edges that only touch do not count: a box ending at 10 and one starting at 10 do not overlap.
bool overlaps(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Whether a queued label's box `a` and a new one `b` are too close: overlapping once
// `b` is widened along the axis by the separation on both ends.
bool crowds(const RECT& a, RECT b, int separation, bool horizontal)
{
    // `b` is a copy, so the caller's box keeps its size. With a separation of 5, a box ending at
    // 100 crowds one at the same height starting at 104, since 104 - 5 = 99 lies inside it; one
    // starting at 105 is far enough away.
    if (horizontal) {
        b.left -= separation;
        b.right += separation;
    } else {
        b.top -= separation;
        b.bottom += separation;
    }
    return overlaps(a, b);
}

} // namespace GraphAxis_detail

// ---------------------------------------------------------------------------
// Drawing

void GraphAxis::DoDraw(QPainter& g)
{
    DoDrawBase(g);
}

// Copies raw bytes, zeros included; `size` counts bytes, not elements.
void GraphAxis::appendKeyBytes(QByteArray& key, const void* data, size_t size)
{
    key.append(static_cast<const char*>(data), qsizetype(size));
}

// Gathers the state that painting depends on into one byte string, so that a change in the picture
// shows as a change of the key. A member newly read by the painting code has to be added here as
// well, or a change of it would go unnoticed.
bool GraphAxis::AppendPaintKey(QByteArray& key)
{
    const auto put = [&](const auto& v) { appendKey(key, v); };
    put(GetType());
    put(m_side);
    put(m_length);
    put(m_percentEffective);
    put(m_angle);
    put(m_start);
    put(m_end);
    put(m_origin);
    put(m_geometry);
    put(m_scaledLimitMin);
    put(m_scaledLimitMax);
    put(m_viewLimitMin);
    put(m_viewLimitMax);
    put(m_scaleStep);
    put(m_unitsPerPixel);
    put(m_gridWidth);
    put(m_digits);
    put(m_digitsMin);
    put(IsObjectEoD());
    // Only whether there are series enters the key, not how many.
    put(m_series.empty());
    put(GetStyle());
    put(GetAnnotations());
    put(GetLabellings());
    put(GetTicAnno1());
    put(GetTicAnno2());
    const SAxisMappingKey mapping = MappingKey();
    put(mapping);
    const QString title = GetTitle();
    // The length goes in ahead of the text, so that the end of the title cannot be mistaken for
    // the start of what follows. UTF-16 takes two bytes a unit, hence the factor below.
    put(title.size());
    appendKeyBytes(key, title.utf16(), size_t(title.size()) * 2);
    key.append(DovrauiRecord_Encode(GetFontTitle()));
    for (int level = 1; level <= 5; ++level)
        key.append(DovrauiRecord_Encode(GetFontLabel(level)));
    for (const LOGPEN& pen : {GetPenAxis(), GetPenAnno1(), GetPenAnno2()})
        key.append(DovrauiRecord_Encode(pen));
    return true;
}

// Draws the title if layout gave it room and IsObjectEoD holds, then the base line, then the
// queued labels on top. The line and the labels are drawn even when the title is left out.
void GraphAxis::DoDrawBase(QPainter& g)
{
    const unsigned style = GetStyle();
    const QString title = GetTitle();
    if (m_geometry.titleDepth > 0 && !title.isEmpty() && IsObjectEoD()) {
        const LOGFONTcrx tf = GetFontTitle();
        const QFont font = MakeFont(tf, false);
        const QBrush brush(COLORREF_ToQColor(tf.crText));
        const int width = int(GDIp_GetStringWidth(g, title, font));
        const int eff = GetLengthEffective();
        // The start bit wins over the end bit; with neither, the title is centred. For an
        // effective length of 400 and a title 100 wide the positions are 0, 300 and 150. A title
        // longer than the axis gets a negative position when centred or set to the end.
        int pos = (style & GAS_TitleStart) ? 0 : (style & GAS_TitleEnd) ? eff - width : (eff - width) / 2;
        // If the margin leaves some of the available depth unused, the title goes against the
        // outer edge: with 60 available and a title 12 high, m is 48. Otherwise the offset from
        // the layout is taken as it is.
        const int m = m_geometry.marginDepth < m_geometry.availableDepth
                          ? m_geometry.availableDepth - m_geometry.titleHeight
                          : m_geometry.titleOffset;
        switch (m_side) {
        case 0:
            GDIp_DrawString(g, title, font, QPointF(AxisPos2devX(pos, -m), AxisPos2devY(pos, -m)), brush, 0);
            break;
        case 2: {
            // Text hangs down from its point, so on this side the point lies one title height
            // further out: 48 and 12 give -60.
            const int off = -(m + m_geometry.titleHeight);
            GDIp_DrawString(g, title, font, QPointF(AxisPos2devX(pos, off), AxisPos2devY(pos, off)), brush, 0);
            break;
        }
        case 1:
        case 3: {
            // Portrait text extends to the right of its point, so here it is side 1 that needs the
            // extra title height.
            const int off = m_side == 1 ? -(m + m_geometry.titleHeight) : -m;
            try {
                GDIp_DrawStringPortrait(g, title, font, QPointF(AxisPos2devX(pos, off), AxisPos2devY(pos, off)), brush, 0);
            } catch (const Qelpevent&) {
                // An inactive painter draws nothing; the title is not worth a report.
            }
            break;
        }
        default:
            break;
        }
    }
    const QPen axisPen = MakePen(GetPenAxis());
    // Saved around the one line, so that the axis pen does not stay set on the painter.
    g.save();
    g.setPen(axisPen);
    g.drawLine(QPoint(AxisPos2devX(0, 0), AxisPos2devY(0, 0)), QPoint(AxisPos2devX(m_length, 0), AxisPos2devY(m_length, 0)));
    g.restore();

    // The corners are the start of the base line and its end at the full available depth. On some
    // sides they come in reversed order, so the rectangle is normalised before it is kept.
    RECT hit{AxisPos2devX(0, 0), AxisPos2devY(0, 0), AxisPos2devX(m_length, -m_geometry.availableDepth),
             AxisPos2devY(m_length, -m_geometry.availableDepth)};
    hit.NormalizeRect();
    m_rect = hit;
    DoLabelFlush(g);
}

// The mark can cross the base line: `inner` is its reach on the label side and `outer` its reach
// on the grid side, and a reach of 0 stops it at the line. The pen stays set on the painter
// afterwards.
void GraphAxis::DoAnnotation(QPainter& g, double value, int inner, int outer, const QPen& pen)
{
    const double a = Scale2axis(Transform(value));
    // Marks come by the hundred: the pen is set, not saved and restored.
    if (g.pen() != pen)
        g.setPen(pen);
    GDIp_DrawLine(g, pen, QPoint(AxisPos2devX(a, -inner), AxisPos2devY(a, -inner)),
                  QPoint(AxisPos2devX(a, outer), AxisPos2devY(a, outer)));
}

// Runs from the base line across the whole grid width and, like DoAnnotation, leaves its pen set.
void GraphAxis::DrawGridLine(QPainter& g, double value, const QPen& pen)
{
    const double a = Scale2axis(Transform(value));
    if (g.pen() != pen)
        g.setPen(pen);
    GDIp_DrawLine(g, pen, QPoint(AxisPos2devX(a, 0), AxisPos2devY(a, 0)),
                  QPoint(AxisPos2devX(a, m_gridWidth), AxisPos2devY(a, m_gridWidth)));
}

// Each style has one byte of the mask and each level one bit in it: level 2 uses 0x2 for a grid
// line, 0x200 for a tic to the grid side, 0x20000 for one to the label side and 0x2000000 for
// both. The first match in that order wins. The level must be 1 to 8, or its bit runs into the
// next byte. False means that the level has no style set and nothing was drawn.
bool GraphAxis::DoAnnotationLevel(QPainter& g, double value, unsigned mask, int level, const QPen& pen, int tic)
{
    const unsigned bit = 1u << (level - 1);
    if (mask & bit)
        DrawGridLine(g, value, pen);
    else if (mask & (bit << 8))
        DoAnnotation(g, value, 0, tic, pen);
    else if (mask & (bit << 16))
        DoAnnotation(g, value, tic, 0, pen);
    else if (mask & (bit << 24))
        DoAnnotation(g, value, tic, tic, pen);
    else
        return false;
    return true;
}

// The three out pointers may be null. DoLabel asks for them because the queued label keeps its
// anchor and code, from which the flush places the text again.
RECT GraphAxis::labelBox(double value, int width, int height, int spacing, int* anchorX, int* anchorY, unsigned* code)
{
    const SLabelPoint p = labelPoint(Scale2axis(Transform(value)));
    if (anchorX)
        *anchorX = p.x;
    if (anchorY)
        *anchorY = p.y;
    if (code)
        *code = p.code;
    return labelBoxAt(p, width, height, spacing);
}

// Takes a position along the axis, not a value, so callers apply Transform and Scale2axis first.
// The point lies labelGap out from the base line, moved by the anchor's own offset.
GraphAxis::SLabelPoint GraphAxis::labelPoint(double a) const
{
    const unsigned style = GetStyle();
    const SAxisAnchor anchor = GraphAxis_LabelAnchor(m_side, style, m_geometry.labelHeight);
    return SLabelPoint{AxisPos2devX(a, -m_geometry.labelGap) + anchor.dx, AxisPos2devY(a, -m_geometry.labelGap) + anchor.dy,
                       anchor.code, !(style & GAS_Portrait)};
}

// Works out the box from the anchor code: 1 centres the text on the point, 2 starts it there and 4
// ends it there; across the text, 0x20 centres it and 0x40 puts its bottom there. That shift uses
// one line's spacing, while the box takes the full height. At (100, 50) with width 40, height and
// spacing 12 and code 0x41, the box spans 80 to 120 and 38 to 50. DoLabelFlush has to follow the
// same rules, or crowding would be judged on boxes other than those drawn.
RECT GraphAxis::labelBoxAt(const SLabelPoint& p, int width, int height, int spacing)
{
    const int x = p.x, y = p.y;
    const unsigned code = p.code;
    const int w = width;
    const int h = spacing;
    if (p.landscape) {
        int left = x, top = y;
        if (code & 1)
            left -= w / 2;
        else if (!(code & 2) && (code & 4))
            left -= w;
        if (code & 0x20)
            top -= h / 2;
        else if (code & 0x40)
            top -= h;
        return RECT{left, top, left + w, top + height};
    }
    // Turned text reads upwards from its point: it covers h across and w along.
    int left = x, top = y - w;
    // At y = 200 with a width of 40 the top is 160 for text starting at the point, 180 when
    // centred and 200 when ending there.
    if (code & 1)
        top += w / 2;
    else if (!(code & 2) && (code & 4))
        top += w;
    if (code & 0x20)
        left -= h / 2;
    else if (code & 0x40)
        left -= h;
    return RECT{left, top, left + height, top + w};
}

int GraphAxis::LabelLineSpacing(QPainter& g, const QFont& font)
{
    return GDIp_MeasureText(g, QString(), font).lineSpacing;
}

// A cheap test that needs no label text: true means that DoLabel would refuse the label because of
// the last one queued, false only that this is not certain. `minWidth` must not exceed the width
// of the real text.
bool GraphAxis::DoLabelTurnedAway(int lineSpacing, double value, int level, int minWidth)
{
    const auto& q = GraphAxis_detail::queue();
    // Tested before the position is worked out, since an empty queue or a less important last
    // label already settles the answer.
    if (q.empty() || q.back().level > level)
        return false;
    return DoLabelTurnedAwayAt(lineSpacing, labelPoint(Scale2axis(Transform(value))), level, minWidth);
}

// For callers that already hold the label point. Only the last queued label is looked at, so an
// earlier one may still turn the label away in DoLabel.
bool GraphAxis::DoLabelTurnedAwayAt(int lineSpacing, const SLabelPoint& p, int level, int minWidth)
{
    const auto& q = GraphAxis_detail::queue();
    if (q.empty() || q.back().level > level)
        return false;
    // A one-line text is as high as the font's line spacing, whatever it says, and its
    // box holds the one of the shortest text at its anchor: crowding that, it crowds too.
    return GraphAxis_detail::crowds(q.back().rect,
                                    labelBoxAt(p, std::max(minWidth, 0), lineSpacing, lineSpacing),
                                    GraphAxis_LabelSeparation(lineSpacing), IsHorz());
}

// Tells whether a label of `width` at `value` is crowded by one-line labels that begin at `from`
// and move towards it, by trying just the one at `from`. This holds on horizontal axes with `from`
// not beyond `value`; in other cases the answer is false, meaning not judged.
bool GraphAxis::DoLabelCrowdsFrom(double value, int width, int textSpacing, double from, int lineSpacing, int minWidth)
{
    if (!IsHorz() || from > value)
        return false;
    return DoLabelCrowdsFromAt(value, labelPoint(Scale2axis(Transform(value))), width, textSpacing, from,
                               labelPoint(Scale2axis(Transform(from))), lineSpacing, minWidth);
}

bool GraphAxis::DoLabelCrowdsFromAt(double value, const SLabelPoint& p, int width, int textSpacing, double from,
                                    const SLabelPoint& fromP, int lineSpacing, int minWidth)
{
    if (!IsHorz() || from > value)
        return false;
    // The label at `value` plays the part of the new one, so its own spacing sets the separation,
    // as in DoLabel.
    const RECT r = labelBoxAt(p, width, textSpacing, textSpacing);
    // The earliest of them holds the shortest box at `from`; later ones only come closer.
    return GraphAxis_detail::crowds(labelBoxAt(fromP, std::max(minWidth, 0), lineSpacing, lineSpacing),
                                    r, GraphAxis_LabelSeparation(textSpacing), true);
}

// Queues a label if it finds room. A lower level number is more important: a level 1 label removes
// a level 2 label it crowds, while a second level 1 label in the same place is dropped, so among
// equals the first one stays. An empty text or `measureOnly` leaves the queue alone. The result is
// false in each case and does not tell whether the label was kept.
bool GraphAxis::DoLabel(QPainter& g, const QFont& font, double value, const QString& text, int level, bool measureOnly)
{
    const QString t = GraphAxis_Abbreviate(text);
    const bool landscape = !(GetStyle() & GAS_Portrait);
    // The box the text will cover once drawn with this anchor code.
    const GDIp_TextBox tb = GDIp_MeasureText(g, t, font);
    int x = 0, y = 0;
    unsigned code = 0;
    const RECT r = labelBox(value, tb.width, tb.height, tb.lineSpacing, &x, &y, &code);

    if (!measureOnly && !t.isEmpty()) {
        auto& q = GraphAxis_detail::queue();
        const int separation = GraphAxis_LabelSeparation(tb.lineSpacing);
        bool keep = true;
        // Goes from the newest back, so that erasing an entry does not shift those still to be
        // looked at.
        for (int i = int(q.size()) - 1; i >= 0; --i) {
            if (!GraphAxis_detail::crowds(q[size_t(i)].rect, r, separation, IsHorz()))
                continue;
            if (level >= q[size_t(i)].level) {
                keep = false;
                break;
            }
            q.erase(q.begin() + i);
        }
        if (keep) {
            const COLORREF colour = GetFontLabel(level >= 2 && level <= 5 ? level : 1).crText;
            q.push_back(SAxisLabel{t, r, landscape, level, font, float(x), float(y), code, colour});
        }
    }
    // Set also for labels that were refused or only measured.
    m_lastLabelRect = r;
    m_lastLabelLevel = level;
    return false;
}

// Picks the font by level, falling back to level 1 outside 1 to 4. The level itself is passed on
// unchanged, so it still ranks the label in the queue.
bool GraphAxis::DoLabel(QPainter& g, double value, const QString& text, int level, bool measureOnly)
{
    const int lv = (level >= 1 && level <= 4) ? level : 1;
    return DoLabel(g, MakeFont(GetFontLabel(lv), (GetStyle() & GAS_Portrait) != 0), value, text, level, measureOnly);
}

// Draws the label at once, with GDI text alignment looked up by side, orientation and label
// offset. Without a queue, it can only be weighed against the label handled just before it.
bool GraphAxis::DoLabelGDI(QPainter& dc, const QFont& font, double value, const QString& text, int level, bool measureOnly)
{
    const QString t = GraphAxis_Abbreviate(text);
    const unsigned style = GetStyle();
    const bool landscape = !(style & GAS_Portrait);
    // Index into the tables below: 0 for left, 1 for right and 2, the centred case, when neither
    // bit is set.
    const int offset = (style & GAS_LabelsLeft) ? 0 : (style & GAS_LabelsRight) ? 1 : 2;
    // lfHeight may be negative, as GDI uses the sign to tell character height from cell height, so
    // only its size is taken. Half of it moves a bottom-aligned label to the middle of its value:
    // 12 gives a shift of 6.
    const int h1 = std::abs(GetFontLabel(1).font.lfHeight);
    unsigned align = 0;
    int dx = 0, dy = 0;
    switch (m_side) {
    case 1: {
        static const unsigned land[3] = {TA_RIGHT, TA_RIGHT | TA_BOTTOM, TA_RIGHT | TA_BOTTOM};
        static const unsigned port[3] = {TA_BOTTOM, TA_BOTTOM, TA_CENTER | TA_BOTTOM};
        align = landscape ? land[offset] : port[offset];
        if (landscape && offset == 2)
            dy = h1 / 2;
        break;
    }
    case 2: {
        static const unsigned both[3] = {TA_BOTTOM, TA_RIGHT | TA_BOTTOM, TA_CENTER | TA_BOTTOM};
        align = both[offset];
        break;
    }
    case 3: {
        static const unsigned land[3] = {TA_LEFT, TA_BOTTOM, TA_BOTTOM};
        static const unsigned port[3] = {TA_LEFT, TA_BOTTOM, TA_CENTER};
        align = landscape ? land[offset] : port[offset];
        if (landscape && offset == 2)
            dy = h1 / 2;
        break;
    }
    default: {
        static const unsigned land[3] = {TA_BOTTOM, TA_RIGHT | TA_BOTTOM, TA_CENTER | TA_BOTTOM};
        static const unsigned port[3] = {TA_RIGHT, TA_RIGHT, TA_RIGHT | TA_BOTTOM};
        align = landscape ? land[offset] : port[offset];
        if (landscape)
            dy = m_geometry.labelExtent;
        else if (offset == 2)
            dx = h1 / 2;
        break;
    }
    }
    const double a = Scale2axis(Transform(value));
    const int x = AxisPos2devX(a, -m_geometry.labelGap) + dx;
    const int y = AxisPos2devY(a, -m_geometry.labelGap) + dy;

    dc.save();
    dc.setFont(font);
    const QRect box = CDC_GetStringRect(&dc, t);
    int left = x, top = y;
    // TA_CENTER includes the TA_RIGHT bit, so it is compared as a whole and tested first;
    // otherwise centred text would count as right-aligned.
    if ((align & TA_CENTER) == TA_CENTER)
        left -= box.width() / 2;
    else if (align & TA_RIGHT)
        left -= box.width();
    if (align & TA_BOTTOM)
        top -= box.height();
    RECT r{left, top, left + box.width(), top + box.height()};
    if (GraphAxis_detail::overlaps(r, m_lastLabelRect) && level < m_lastLabelLevel) {
        // The more important label wins: wipe the one drawn before.
        const QRect old = m_lastLabelRect.ToQRect();
        dc.fillRect(old, dc.background());
        m_lastLabelRect = RECT{};
    }
    if (!measureOnly && !t.isEmpty()) {
        const int lv = (level >= 2 && level <= 5) ? level : 1;
        const COLORREF colour = GetFontLabel(lv).crText;
        if (landscape) {
            CDC_TextOut(&dc, x, y, t, align, colour);
        } else {
            // The origin moves to the anchor first, so that the turn is made about it and the text
            // reads upwards. The restore below undoes both.
            dc.translate(x, y);
            dc.rotate(270.0);
            CDC_TextOut(&dc, 0, 0, t, align, colour);
        }
    }
    dc.restore();
    m_lastLabelRect = r;
    m_lastLabelLevel = level;
    return false;
}

// Levels outside 1 to 4 draw nothing here, whereas the matching DoLabel falls back to the level 1
// font.
bool GraphAxis::DoLabelGDI(QPainter& dc, double value, const QString& text, int level, bool measureOnly)
{
    if (level < 1 || level > 4)
        return false;
    return DoLabelGDI(dc, MakeFont(GetFontLabel(level), (GetStyle() & GAS_Portrait) != 0), value, text, level, measureOnly);
}

// Drops the labels not yet drawn; the record of the last flush stays.
bool GraphAxis::DoLabelReset()
{
    GraphAxis_detail::queue().clear();
    return true;
}

// This is the live queue, so iterators into it do not survive the next DoLabel, reset or flush.
const std::vector<SAxisLabel>& GraphAxis::LabelQueue()
{
    return GraphAxis_detail::queue();
}

bool GraphAxis::DoLabelFlush(QPainter& g)
{
    // Placed and drawn as GDIp_DrawString and GDIp_DrawStringPortrait do, with the
    // metrics kept and the painter's state saved once rather than per label.
    auto& q = GraphAxis_detail::queue();
    // With an inactive painter nothing is drawn, yet the queue is still emptied below, so its
    // labels cannot turn up in a later painting.
    if (g.isActive() && !q.empty()) {
        g.save();
        const QFont* font = nullptr;
        COLORREF colour = 0;
        // Colour 0 is black and may be a label's real colour, so a flag tells whether a pen has
        // been set yet.
        bool penSet = false;
        for (const SAxisLabel& label : q) {
            const GDIp_TextBox tb = GDIp_MeasureText(g, label.text, label.font);
            const QSizeF box(tb.exactWidth, tb.exactHeight);
            const qreal height = tb.exactSpacing;
            if (!font || !(*font == label.font)) {
                g.setFont(label.font);
                font = &label.font;
            }
            if (!penSet || colour != label.colour) {
                g.setPen(QPen(QBrush(COLORREF_ToQColor(label.colour)), 1));
                colour = label.colour;
                penSet = true;
            }
            qreal x = label.x, y = label.y;
            const unsigned align = label.code;
            const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
            if (label.horizontal) {
                if (align & GDIp_AlignCenter)
                    x -= box.width() / 2;
                else if (!(align & GDIp_AlignLeft) && (align & GDIp_AlignRight))
                    x -= box.width();
                if (align & GDIp_AlignMiddle)
                    y -= height / 2;
                else if (align & GDIp_AlignBottom)
                    y -= height;
                g.drawText(QRectF(QPointF(x, y), box), flags, label.text);
            } else {
                // Turned text runs up the page, so a shift back along it is added to y, and a
                // shift across it is taken from x.
                if (align & GDIp_AlignCenter)
                    y += box.width() / 2;
                else if ((align & GDIp_AlignRight) && !(align & GDIp_AlignLeft))
                    y += box.width();
                if (align & GDIp_AlignMiddle)
                    x -= height / 2;
                else if (align & GDIp_AlignBottom)
                    x -= height;
                // Put back after each turned label, or the moves and turns would add up from one
                // to the next.
                const QTransform saved = g.worldTransform();
                g.translate(x, y);
                g.rotate(270);
                g.drawText(QRectF(QPointF(0, 0), box), flags, label.text);
                g.setWorldTransform(saved);
            }
        }
        g.restore();
    }
    // The swap makes the drawn labels the last flushed ones without copying them; the queue is
    // left with the older list, which is then cleared.
    GraphAxis_detail::flushed().swap(q);
    q.clear();
    return true;
}

// The contents hold until the next flush replaces them.
const std::vector<SAxisLabel>& GraphAxis::LastFlushedLabels()
{
    return GraphAxis_detail::flushed();
}

