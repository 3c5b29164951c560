#include "Annotations/DCurves/DCurveStrokes.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Larger boxes are stroked directly: the image would cost more memory than it saves.
constexpr qint64 kMostPixels = 1 << 20;

void strokeDirect(QPainter& g, const SDCurveRun& run)
{
    g.setPen(run.pen);
    g.drawPolyline(run.points);
}

} // namespace

bool DCurveStrokes::Keepable(QPainter& g)
{
    QPaintDevice* device = g.device();
    if (!device || device->devType() != QInternal::Image || device->devicePixelRatioF() != 1.0)
        return false;
    const auto* image = static_cast<const QImage*>(device);
    return image->format() == QImage::Format_ARGB32_Premultiplied && g.deviceTransform().isIdentity()
           && g.opacity() == 1.0 && g.compositionMode() == QPainter::CompositionMode_SourceOver;
}

void DCurveStrokes::Keep(SKept& kept)
{
    // The band reaches half the pen's width beyond the line, a miter joint up to twice that.
    const int reach = int(std::ceil(std::max<qreal>(kept.run.pen.widthF(), 1))) * 2 + 2;
    kept.box = kept.run.points.boundingRect().adjusted(-reach, -reach, reach, reach) & kept.clip;
    if (kept.box.isEmpty() || qint64(kept.box.width()) * kept.box.height() > kMostPixels)
        return;
    kept.image = QImage(kept.box.size(), QImage::Format_ARGB32_Premultiplied);
    kept.image.fill(Qt::transparent);
    QPainter layer(&kept.image);
    layer.setRenderHint(QPainter::Antialiasing, true);
    layer.setClipRect(kept.clip.translated(-kept.box.topLeft()));
    layer.setPen(kept.run.pen);
    layer.drawPolyline(kept.run.points.translated(-kept.box.topLeft()));
}

void DCurveStrokes::Draw(QPainter& g, const QRect& clip, const std::vector<SDCurveRun>& runs)
{
    g.save();
    g.setClipRect(clip);
    g.setRenderHint(QPainter::Antialiasing, true);
    const bool keepable = Keepable(g);
    std::vector<SKept> kept;
    kept.reserve(runs.size());
    for (const SDCurveRun& run : runs) {
        if (run.points.size() < 2)
            continue;
        auto same = !keepable ? m_kept.end() : std::find_if(m_kept.begin(), m_kept.end(), [&](const SKept& k) {
            return !k.taken && k.clip == clip && k.run.points == run.points && k.run.pen == run.pen;
        });
        if (same == m_kept.end()) {
            // A run met for the first time is stroked directly: while a curve is dragged,
            // zoomed or scrolled it changes at every paint, and keeping it would only cost.
            strokeDirect(g, run);
            if (keepable)
                kept.push_back({run, clip, QRect(), QImage(), false, false});
            continue;
        }
        kept.push_back(*same);
        same->taken = true;
        SKept& k = kept.back();
        if (!k.made) {
            Keep(k);
            k.made = true;
        }
        if (!k.image.isNull())
            g.drawImage(k.box.topLeft(), k.image);
        else if (!k.box.isEmpty())
            strokeDirect(g, run);
    }
    m_kept.swap(kept);
    g.restore();
}
