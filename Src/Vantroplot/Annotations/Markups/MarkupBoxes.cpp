/*
 * Draws callout boxes from what successive paints have in common. Update stores the look and
 * raises a serial when it changes; each text compares that serial in Prepare to decide whether to
 * measure and lay itself out again. Draw then puts down a cached shape image, or strokes the
 * outline directly where an image would not land pixel for pixel, and the text last. A paint
 * therefore runs Update, Prepare for its texts, Begin, then Draw for each box.
 */
#include "Annotations/Markups/MarkupBoxes.h"

#include "ObjectModel/GDIpHelpers.h"

#include <QPaintDevice>
#include <QPainter>
#include <array>
#include <cmath>

namespace MarkupBoxes_detail {

// The colour a solid brush leaves over opaque white (the callouts' two layers in one).
QBrush overWhite(const QBrush& brush)
{
    if (brush.style() != Qt::SolidPattern)
        return brush;
    const QColor c = brush.color();
    const int a = c.alpha();
    // Blends one channel with white, the added 127 rounding to nearest: v = 0 at alpha 128 gives
    // (0 + 32385 + 127) / 255 = 127. The resulting colour is opaque.
    const auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
    return QBrush(QColor(mix(c.red()), mix(c.green()), mix(c.blue())));
}

}   // namespace MarkupBoxes_detail

bool MarkupBoxLook::Update(QPainter& g, const QPen& pen, const std::vector<QBrush>& fills, const QFont& font,
                           const QColor& text)
{
    const QPaintDevice* device = g.device();
    const int dpi = device ? device->logicalDpiY() : 0;
    // The given fills are compared, not m_fills, which hold the flattened colours. Resolution
    // counts too, since the same font measures differently on another device.
    if (m_serial != 0 && dpi == m_dpi && pen == m_pen && fills == m_givenFills && font == m_font && text == m_text)
        return false;
    m_pen = pen;
    m_givenFills = fills;
    m_fills.clear();
    for (const QBrush& b : fills)
        m_fills.push_back(MarkupBoxes_detail::overWhite(b));
    // Keeps at least one fill, because Draw falls back to index 0.
    if (m_fills.empty())
        m_fills.push_back(QBrush(Qt::white));
    m_font = font;
    m_text = text;
    m_textPen = QPen(QBrush(text), 1);
    m_dpi = dpi;
    // The cached images contain the old pen and fill colours, so they cannot outlive a change of
    // look.
    m_shapes.clear();
    ++m_serial;
    // Zero marks a text that was never laid out, so a wrapped counter skips it.
    if (m_serial == 0)
        m_serial = 1;
    return true;
}

void MarkupBoxLook::Begin(QPainter& g)
{
    g.setPen(m_textPen);
    g.setFont(m_font);
}

namespace MarkupBoxes_detail {

// The callout's outline: the box from (left, top) to (right, bottom) with a pointer of
// 4 pixels' base at its centre up or down to row `pointerRow`.
int calloutPoints(std::array<QPoint, 9>& pts, int left, int top, int right, int bottom, int pointerRow)
{
    const int mid = (left + right + 1) / 2;
    int n = 0;
    pts[n++] = QPoint(left, top);
    if (pointerRow < top) {
        pts[n++] = QPoint(mid - 2, top);
        pts[n++] = QPoint(mid, pointerRow);
        pts[n++] = QPoint(mid + 2, top);
    }
    pts[n++] = QPoint(right, top);
    pts[n++] = QPoint(right, bottom);
    if (bottom < pointerRow) {
        pts[n++] = QPoint(mid + 2, bottom);
        pts[n++] = QPoint(mid, pointerRow);
        pts[n++] = QPoint(mid - 2, bottom);
    }
    pts[n++] = QPoint(left, bottom);
    return n;
}

}   // namespace MarkupBoxes_detail

void MarkupBoxLook::drawOutline(QPainter& g, int left, int top, int width, int height, int pointerRow, int fill)
{
    // Four corners and at most three pointer points are used, as the tip cannot be both above and
    // below the box.
    std::array<QPoint, 9> pts;
    const int n = MarkupBoxes_detail::calloutPoints(pts, left, top, left + width, top + height, pointerRow);
    const QBrush& brush = m_fills[size_t(fill)];
    // Draw writes the text with the pen set in Begin, so the outline's pen and brush must not
    // remain on the painter.
    g.save();
    if (brush.style() != Qt::SolidPattern) {
        // A patterned fill keeps its two layers.
        g.setPen(Qt::NoPen);
        g.setBrush(Qt::white);
        g.drawPolygon(pts.data(), n, Qt::OddEvenFill);
    }
    g.setPen(m_pen);
    g.setBrush(brush);
    g.drawPolygon(pts.data(), n, Qt::OddEvenFill);
    g.restore();
}

const MarkupBoxLook::Shape& MarkupBoxLook::shape(int width, int height, int pointerDy, int fill)
{
    // Four 16-bit fields make the key; the offset by 32768 makes a pointer going up positive, so
    // -80 is stored as 32688. Draw's limit of 4096 keeps the values within their fields.
    const quint64 key = quint64(quint16(width)) | quint64(quint16(height)) << 16
                        | quint64(quint16(pointerDy + 32768)) << 32 | quint64(quint16(fill)) << 48;
    auto it = m_shapes.find(key);
    if (it != m_shapes.end())
        return *it;
    // Clearing invalidates references returned earlier, so a caller must finish with one shape
    // before asking for another.
    if (m_shapes.size() > 1024)
        m_shapes.clear();
    // Room for the pen's half width and its antialiased edge around the outline.
    const int margin = int(std::ceil(std::max<qreal>(m_pen.widthF(), 1.0) / 2.0)) + 2;
    // Rows are relative to the box's top. A box 40 wide and 14 high with pointerDy -80 and margin
    // 3 runs from y0 = -83 to y1 = 17, which makes 101 image rows.
    const int y0 = std::min(0, pointerDy) - margin;
    const int y1 = std::max(height, pointerDy) + margin;
    QImage whole(width + 2 * margin + 1, y1 - y0 + 1, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    {
        QPainter p(&whole);
        p.setRenderHint(QPainter::Antialiasing, true);
        drawOutline(p, margin, -y0, width, height, pointerDy - y0, fill);
    }
    // The box's rows with the outline's margin; the pointer's rows beyond them hold only
    // the pointer, a few columns round the box's middle.
    const int boxFirst = -y0 - margin;
    // In that example the box image takes rows 80 to 100, and the tip takes rows 0 to 79 of
    // columns 18 to 28 only.
    const int boxLast = -y0 + height + margin;
    Shape made;
    made.box = whole.copy(0, boxFirst, whole.width(), boxLast - boxFirst + 1);
    made.boxOffset = QPoint(-margin, -margin);
    const int mid = (2 * margin + width + 1) / 2;
    const int tipLeft = std::max(0, mid - 2 - margin);
    const int tipRight = std::min(whole.width() - 1, mid + 2 + margin);
    if (pointerDy < 0 && boxFirst > 0) {
        made.tip = whole.copy(tipLeft, 0, tipRight - tipLeft + 1, boxFirst);
        made.tipOffset = QPoint(tipLeft - margin, y0);
    } else if (pointerDy > height && boxLast + 1 < whole.height()) {
        made.tip = whole.copy(tipLeft, boxLast + 1, tipRight - tipLeft + 1, whole.height() - boxLast - 1);
        made.tipOffset = QPoint(tipLeft - margin, y0 + boxLast + 1);
    }
    return *m_shapes.insert(key, std::move(made));
}

void MarkupBoxLook::Draw(QPainter& g, int left, int top, const QSize& size, int pointerRow, int fill,
                         const MarkupBoxText& text)
{
    if (fill < 0 || size_t(fill) >= m_fills.size())
        fill = 0;
    const int width = size.width();
    const int height = size.height();
    const QTransform& t = g.transform();
    // An image matches the drawn outline only when it lands on whole device pixels: no scaling or
    // rotation, no fractional offset, and a pixel ratio of 1.
    const bool whole = t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx())
                       && t.dy() == std::floor(t.dy()) && g.device() && g.device()->devicePixelRatio() == 1.0;
    // Any tip row inside the box gives no pointer, so all such rows pass 0 and share one cached
    // shape.
    const bool pointer = pointerRow < top || pointerRow > top + height;
    if (whole && width < 4096 && height < 4096 && std::abs(pointerRow - top) < 4096) {
        const Shape& s = shape(width, height, pointer ? pointerRow - top : 0, fill);
        g.drawImage(QPoint(left, top) + s.boxOffset, s.box);
        if (!s.tip.isNull())
            g.drawImage(QPoint(left, top) + s.tipOffset, s.tip);
    } else {
        drawOutline(g, left, top, width, height, pointerRow, fill);
    }
    if (!text.IsEmpty())
        g.drawStaticText(QPoint(left, top), text.Laid());
}

const QSize& MarkupBoxText::Prepare(QPainter& g, const MarkupBoxLook& look, const QString& text)
{
    if (m_serial == look.Serial() && text == m_text)
        return m_size;
    m_serial = look.Serial();
    m_text = text;
    if (text.isEmpty()) {
        m_size = QSize();
        m_laid = QStaticText();
        return m_size;
    }
    const GDIp_TextBox box = GDIp_MeasureText(g, text, look.Font());
    m_size = QSize(int(box.exactWidth), int(box.exactHeight));
    m_laid = QStaticText(text);
    // Without this, Qt would guess the format and could read a tag that looks like markup as rich
    // text.
    m_laid.setTextFormat(Qt::PlainText);
    m_laid.prepare(g.transform(), look.Font());
    return m_size;
}
