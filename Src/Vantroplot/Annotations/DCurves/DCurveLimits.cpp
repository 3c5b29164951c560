/*
 * Stores a curve's left limit, right limit and extension as bytes, and moves them with the mouse.
 * EditHitTest chooses the limit under the pointer, and DoMouseMove then shifts it while DoItemEdit
 * has editing on or the caller is placing the curve. Distances are tested in pixels, but the view
 * keeps world values.
 */
#include "Annotations/DCurves/DCurveLimits.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int BlobType = 32;
constexpr qsizetype ViewBytes = 3 * qsizetype(sizeof(double));
}

QByteArray DCurveView_Pack(const SViewDCurve& view)
{
    // The order must match DCurveView_Unpack; the doubles are written in the machine's own byte
    // order.
    const double values[3] = {view.left, view.right, view.extension};
    return QByteArray(reinterpret_cast<const char*>(values), ViewBytes);
}

// The view is assigned only after every check has passed, so refused bytes leave the caller's view
// untouched. The reason is optional.
bool DCurveView_Unpack(int type, const QByteArray& bytes, SViewDCurve& view, QString* why)
{
    auto refuse = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    if (type != BlobType)
        return refuse(QStringLiteral("ViewDCurve: type %1, expected %2").arg(type).arg(BlobType));
    if (bytes.size() != ViewBytes)
        return refuse(QStringLiteral("ViewDCurve: %1 bytes, expected %2").arg(bytes.size()).arg(ViewBytes));
    double values[3];
    // Copied because the byte array need not be aligned for doubles.
    std::memcpy(values, bytes.constData(), size_t(ViewBytes));
    for (double v : values)
        if (!std::isfinite(v))
            return refuse(QStringLiteral("ViewDCurve: a limit is not a finite number"));
    if (values[2] < 0.0)
        return refuse(QStringLiteral("ViewDCurve: negative extension"));
    view = SViewDCurve{values[0], values[1], values[2]};
    return true;
}

int DCurve_HitTolerance(int penWidth)
{
    // A width of 12 gives 6, while 11 still gives the fixed slack.
    return penWidth >= 12 ? penWidth / 2 : DCurveLimitSlack;
}

bool DCurveLimitEditor::EditHitTest(const SMapping& map, int px)
{
    const double limits[3] = {m_view.left, m_view.right, m_view.ExtensionEnd()};
    const int targets[3] = {DCurveTarget_Left, DCurveTarget_Right, DCurveTarget_ExtEnd};
    // Where limits lie close together the first match wins: left, then right, then the extension's
    // end. A miss keeps the earlier target.
    for (int i = 0; i < 3; ++i)
        if (std::abs(px - map.world2dev(limits[i])) <= DCurveLimitSlack) {
            m_target = targets[i];
            return true;
        }
    return false;
}

bool DCurveLimitEditor::DoMouseMove(const SMapping& map, int px, bool placing)
{
    if (!m_editing && !placing)
        return false;
    const int xl = map.world2dev(m_view.left);
    const int xr = map.world2dev(m_view.right);
    const double wx = map.dev2world(px);
    switch (m_target) {
    case DCurveTarget_Place: {
        // With a view from 0 to 100 and the pointer at 60, left becomes 35, right 60 and the
        // extension 25.
        const double d = (map.viewMax - map.viewMin) * 0.25;
        m_view = SViewDCurve{wx - d, wx, d};
        return true;
    }
    case DCurveTarget_Left:
        // A move that would bring the limits within the slack of each other is ignored, so
        // dragging cannot make them cross.
        if (px + DCurveLimitSlack >= xr)
            return false;
        m_view.left = wx;
        return true;
    case DCurveTarget_Right:
        if (px - DCurveLimitSlack <= xl)
            return false;
        m_view.right = wx;
        return true;
    case DCurveTarget_ExtEnd:
        if (px - DCurveLimitSlack <= xr)
            return false;
        // Stored as a length from the right limit, not as a position.
        m_view.extension = std::fabs(wx - m_view.right);
        return true;
    default:
        return false;
    }
}

int DCurveLimitEditor::DoItemEdit(int on)
{
    // Refits only when editing really ends; a repeated call with 0 does nothing more.
    if (m_editing && !on && m_refit)
        m_refit();
    m_editing = on != 0;
    return on;
}
