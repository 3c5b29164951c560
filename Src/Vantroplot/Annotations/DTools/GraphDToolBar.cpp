#include "Annotations/DTools/GraphDToolBar.h"

#include "DovrauiDC.h"
#include "DovrauiWeb.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GDIpTextLayouts.h"
#include "ObjectModel/GraphAxis.h"
#include "Qelpevent.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

using namespace DToolGeometry;

namespace {

QString barKey(const char* key)
{
    return QString::fromLatin1(key);
}

bool barIs(const QString& name, const char* key)
{
    return key && name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
}

} // namespace

GraphDToolBar::GraphDToolBar(const QString& setName, const QString& tag, DToolItem_e kind, const SDToolBarKeys& keys)
    : GraphDTool(setName, tag, kind),
      m_keys(keys),
      m_view(DToolDoublesData<8>({})),
      m_height(12),
      m_font(DToolDefaultFontData()),
      m_bmask(256u),
      m_brush(QByteArray(kLOGBRUSHcrxSize, 0), DovraType_Blob),
      m_url(QString())
{
    for (int i = 0; i < 2; ++i)
        m_text[i] = DovraData(QString::fromLatin1(keys.textDefault[i] ? keys.textDefault[i] : ""));
    m_rect = RECT{};
}

void GraphDToolBar::DeclareKind()
{
    DropUnfit(m_own, barKey(m_keys.view), &DToolDoublesFit<8>);
    DropUnfit(m_own, barKey(m_keys.height), &DToolIsInt);
    DropUnfit(m_own, barKey(m_keys.font), &DToolRecordFits<LOGFONTcrx>);
    DropUnfit(m_own, barKey(m_keys.bmask), &DToolIsUInt);
    DropUnfit(m_own, barKey(m_keys.brush), &DToolRecordFits<LOGBRUSHcrx>);
    m_own.BindItem(barKey(m_keys.view), m_view);
    m_own.BindItem(barKey(m_keys.height), m_height);
    m_height = DToolClampSize(m_height.c_int());
    m_own.BindItem(barKey(m_keys.font), m_font);
    for (int i = 0; i < 2; ++i)
        if (m_keys.text[i]) {
            DropUnfit(m_own, barKey(m_keys.text[i]), &DToolIsText);
            m_own.BindItem(barKey(m_keys.text[i]), m_text[i]);
        }
    m_own.BindItem(barKey(m_keys.bmask), m_bmask);
    m_own.BindItem(barKey(m_keys.brush), m_brush);
    if (m_keys.url) {
        DropUnfit(m_own, barKey(m_keys.url), &DToolIsText);
        m_own.BindItem(barKey(m_keys.url), m_url);
    }
}

std::array<double, 8> GraphDToolBar::View() const
{
    return DToolDoubles<8>(m_view);
}

void GraphDToolBar::SetView(double x1, double x2, double y)
{
    auto v = View();
    v[0] = x1;
    v[1] = x2;
    v[2] = y;
    m_view = DToolDoublesData<8>(v);
    SetPlaced();
}

bool GraphDToolBar::GeometryIsZero() const
{
    return DToolAllZero(View());
}

LOGFONTcrx GraphDToolBar::Font() const
{
    return DToolFontOf(m_font, DToolDefaultFontData());
}

LOGBRUSHcrx GraphDToolBar::Brush() const
{
    return DToolBrushOf(m_brush);
}

// --- Properties and clipboard ----------------------------------------------------------------

QString GraphDToolBar::Module(const char* operation) const
{
    return QString::fromLatin1(m_keys.className) + QStringLiteral("::") + QString::fromLatin1(operation);
}

bool GraphDToolBar::IsOwnKey(const QString& name) const
{
    for (const char* key : {m_keys.view, m_keys.height, m_keys.font, m_keys.text[0], m_keys.text[1], m_keys.bmask,
                            m_keys.brush, m_keys.url})
        if (barIs(name, key))
            return true;
    return false;
}

void GraphDToolBar::UpdateGridProp(const QString& name, const DovraData& value)
{
    if (!IsOwnKey(name)) {
        GraphDTool::UpdateGridProp(name, value);
        return;
    }
    const SDToolBarKeys& k = m_keys;
    // Every kind names its view "...view", its font "Font..." and its fill "Brush...".
    SetNodeItem(m_own, Module("UpdateGridProp"), name, value, [](const QString& key, const DovraData& v) {
                    if (key.endsWith(QLatin1String("view"), Qt::CaseInsensitive))
                        return DToolDoublesFit<8>(v);
                    if (key.startsWith(QLatin1String("Font"), Qt::CaseInsensitive))
                        return DToolRecordFits<LOGFONTcrx>(v);
                    if (key.startsWith(QLatin1String("Brush"), Qt::CaseInsensitive))
                        return DToolRecordFits<LOGBRUSHcrx>(v);
                    return true;
                });
    if (barIs(name, k.height))
        m_height = DToolClampSize(m_height.c_int());
    if (barIs(name, k.view))
        SetPlaced();
}

int GraphDToolBar::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    if (!edited.r_Attr().Exists(QString::fromLatin1(Kind().attribute)))
        return GraphDTool::UpdateGridProps(edited, flags);
    const QString name = edited.GetName();
    // The geometry is the mouse's; the draw pen only where the kind draws with it.
    const bool taken = (IsOwnKey(name) && !barIs(name, m_keys.view)) || barIs(name, "PenEdit")
                       || (m_keys.drawPen && barIs(name, "PenDraw"));
    if (!taken)
        return 0;
    return UpdateEditedItem(Module("UpdateGridProps"), edited);
}

void GraphDToolBar::CheckPasted(const DovraField& node, std::initializer_list<const char*> keys, const QString& module) const
{
    for (const char* key : keys) {
        if (!key)
            continue;
        const DovraField item = node.SelectItem(barKey(key));
        if (!item)
            continue;
        const DovraData& v = item.r_data();
        const DovraData own = m_own.SelectItem(barKey(key)).r_data();
        bool fits = v.c_type() == own.c_type();
        if (fits && barIs(barKey(key), m_keys.font))
            fits = DToolRecordFits<LOGFONTcrx>(v);
        if (fits && barIs(barKey(key), m_keys.brush))
            fits = DToolRecordFits<LOGBRUSHcrx>(v);
        if (!fits)
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(module)
                .Message(QStringLiteral("\"%1\" of the pasted %2 holds no valid value").arg(barKey(key), GetDToolType()))
                .Advice(QStringLiteral("The tool keeps its value"))
                .Throw();
    }
}

void GraphDToolBar::PasteGridProps(DovraField& node, int flag)
{
    m_pasteHeight = flag;
    GraphDTool::PasteGridProps(node, flag);
}

void GraphDToolBar::PasteKind(const DovraField& node)
{
    // The items lie directly under the copied node, as every copy writes them.
    CheckPasted(node, {m_pasteHeight ? m_keys.height : nullptr, m_keys.font, m_keys.brush}, Module("PasteGridProps"));
    if (m_pasteHeight)
        if (const DovraField h = node.SelectItem(barKey(m_keys.height)))
            m_height = DToolClampSize(h.r_data().c_int());
    if (const DovraField f = node.SelectItem(barKey(m_keys.font)))
        m_font = f.r_data();
    if (const DovraField b = node.SelectItem(barKey(m_keys.brush)))
        m_brush = b.r_data();
}

int GraphDToolBar::Clipboard2Paste(DovraField& node)
{
    const QString module = Module("Clipboard2Paste");
    if (!node.r_Attr().Exists(QString::fromLatin1(Kind().attribute)))
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(module)
            .Message(QString::fromLatin1(m_keys.pasteMessage))
            .Advice(QStringLiteral("Corrupted paste object"))
            .Throw();
    CheckPasted(node, {m_keys.height, m_keys.font, m_keys.bmask, m_keys.brush}, module);
    if (const DovraField h = node.SelectItem(barKey(m_keys.height)))
        m_height = DToolClampSize(h.r_data().c_int());
    if (const DovraField f = node.SelectItem(barKey(m_keys.font)))
        m_font = f.r_data();
    for (int i = 0; i < 2; ++i)
        if (m_keys.text[i])
            m_text[i] = Text(i) + QStringLiteral("(Pasted)");
    if (const DovraField m = node.SelectItem(barKey(m_keys.bmask)))
        m_bmask = m.r_data();
    if (const DovraField b = node.SelectItem(barKey(m_keys.brush)))
        m_brush = b.r_data();
    return 1;
}

// --- Mouse and hits ---------------------------------------------------------------------------

void GraphDToolBar::DoMouseMove(QPainter& g, const QPoint& point)
{
    m_mouse = point;
    GraphDTool::DoMouseMove(g, point);
}

void GraphDToolBar::MoveTo(const QPointF& world)
{
    auto v = View();
    if (!IsPlaced()) {
        // A new bar spans the middle fifth either side of the X view's middle.
        GraphAxis* ax = GetMapAxisX();
        const double dx = (ax->GetViewLimitMax() - ax->GetViewLimitMin()) / 5.0;
        const double mid = (ax->GetViewLimitMin() + ax->GetViewLimitMax()) * 0.5;
        v[0] = mid - dx;
        v[1] = v[0] + 2 * dx;
    }
    switch (m_dragMode) {
    case BarDrag_Move: {
        const double shift = world.x() - (std::min(v[0], v[1]) + std::max(v[0], v[1])) / 2;
        v[0] += shift;
        v[1] += shift;
        v[2] = world.y();
        break;
    }
    case BarDrag_First:
        if (BarEndDragAccepted(m_mouse.x(), World2device(v[1], v[2]).x()))
            v[0] = world.x();
        break;
    case BarDrag_Second:
        if (BarEndDragAccepted(m_mouse.x(), World2device(v[0], v[2]).x()))
            v[1] = world.x();
        break;
    }
    SetView(v[0], v[1], v[2]);
}

bool GraphDToolBar::DeviceBand(int h, SBarBand& band)
{
    if (!IsMapped() || !IsPlaced())
        return false;
    const auto v = View();
    if (v[0] == v[1])
        return false;
    const QPoint l = World2device(v[0], v[2]), r = World2device(v[1], v[2]);
    band = BarBand(l.x(), r.x(), l.y(), h);
    return true;
}

int GraphDToolBar::HitInputs(double* out)
{
    const auto v = View();
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
    out[3] = Height();
    out[4] = IsPlaced() ? 1 : 0;
    return 5;
}

DToolGeometry::SHitBox GraphDToolBar::HitBounds()
{
    // The handles sit on the band's middle row; the edge test reaches kBarGrab beyond
    // the band on every side.
    DToolGeometry::SHitBox box;
    if (!IsPlaced())
        return box;
    const auto v = View();
    const QPoint l = World2device(v[0], v[2]), r = World2device(v[1], v[2]);
    const SBarBand band = BarBand(l.x(), r.x(), l.y(), Height());
    box.Add(std::min(band.xl, band.xr) - (long long)kBarGrab, band.top - (long long)kBarGrab,
            std::max(band.xl, band.xr) + (long long)kBarGrab, band.bottom + (long long)kBarGrab);
    return box;
}

bool GraphDToolBar::RecordedHit(const QPoint& point) const
{
    return m_rect.PtInRect(point);
}

int GraphDToolBar::EditHitTest(unsigned, const QPoint& point)
{
    // Also on a bar whose ends coincide, so that an end can be pulled out again.
    if (!IsMapped() || !IsPlaced())
        return 0;
    const auto v = View();
    const QPoint l = World2device(v[0], v[2]), r = World2device(v[1], v[2]);
    const int mode = BarHandleHit(BarBand(l.x(), r.x(), l.y(), Height()), point);
    if (!mode)
        return 0;
    m_dragMode = mode;
    return 1;
}

int GraphDToolBar::ContextHitTest(unsigned, const QPoint& point, int mode)
{
    if (mode == 1 && m_keys.url)
        return IsMapped() && IsPlaced() && m_rect.PtInRect(point) ? 1 : 0;
    SBarBand band;
    return DeviceBand(Height(), band) && BarContextHit(band, point) ? 1 : 0;
}

int GraphDToolBar::OpenLink()
{
    const QString url = Url();
    if (!m_keys.url || url.isEmpty())
        return 0;
    return CWndApp_PostHtmlURL(url, 0) ? 1 : 0;
}

// --- Drawing ------------------------------------------------------------------------------

void GraphDToolBar::DrawBandFrame(QPainter& g, const SBarBand& band)
{
    const QRect box(QPoint(std::min(band.xl, band.xr), band.top), QPoint(std::max(band.xl, band.xr) - 1, band.bottom - 1));
    const LOGBRUSHcrx brush = Brush();
    if (brush.enabled) {
        QBrush fill;
        GDIp_SetBrushFromLogBrushCrx(fill, brush);
        g.fillRect(box, fill);
    }
    if (IsEditEoD()) {
        g.setPen(LOGPEN_ToQPen(EditPen()));
        g.setBrush(Qt::NoBrush);
        g.drawRect(QRect(QPoint(box.left(), box.top()), QPoint(box.right() + 1, box.bottom() + 1)));
    }
}

QRect GraphDToolBar::DrawBarText(QPainter& g, const QString& text, const SBarBand& band, int top)
{
    if (text.isEmpty())
        return QRect();
    const LOGFONTcrx font = Font();
    const QFont& qfont = DToolQFont(font.font);
    g.setFont(qfont);
    const QRect extent = BarTextRect(g, text);
    const int x = BarTextX(BMask(), band.xl, band.xr, extent.width());
    // Top-aligned: the baseline one ascent below the top.
    GDIp_DrawTextLine(g, text, qfont, QPointF(x, top + QFontMetricsF(g.font(), g.device()).ascent()),
                      QBrush(COLORREF_ToQColor(font.crText)));
    return QRect(x, top, extent.width(), extent.height());
}

QRect GraphDToolBar::BarTextRect(QPainter& g, const QString& text)
{
    if (text.isEmpty())
        return QRect();
    // The widest line from the kept widths; the first line's height and the spacing of
    // the others.
    const QFontMetricsF fm(g.font(), g.device());
    const qreal width = GDIp_GetStringWidth(g, text, g.font());
    const qreal height = fm.height() + text.count(QLatin1Char('\n')) * fm.lineSpacing();
    return QRect(0, 0, int(std::ceil(width)), int(std::ceil(height)));
}

void GraphDToolBar::DrawBarHandles(QPainter& g, const SBarBand& band)
{
    if (!IsFocusEoD())
        return;
    g.setPen(LinePen());
    g.setBrush(Qt::NoBrush);
    const int m = band.Middle();
    DoDraw_GHandle(g, band.xr, m, 5);
    DoDraw_GHandle(g, band.xl, m, 5);
    DoDraw_GHandle(g, band.XM(), m, 5);
}

void GraphDToolBar::RecordBox(const QRect& box)
{
    m_rect = RECT::FromQRect(box);
}

void GraphDToolBar::AddTitleOffsetRow(CQelpropertiesWnd* window, CMFCPropertyGridProperty* group, const QString& title,
                                      const QString& description)
{
    CMFCPropertyGridBnumProperty* row = window->AddItem_BNUM(group, OwnItem(m_keys.bmask), title, description, RowAttrs());
    if (!row)
        return;
    row->AddOptionBMask(QStringLiteral("Left"), kBarTextLeft);
    row->AddOptionBMask(QStringLiteral("Center"), kBarTextCentre);
    row->AddOptionBMask(QStringLiteral("Right"), kBarTextRight);
    row->SetBMask(BMask());
}

bool GraphDToolBar::StartAt(const QPointF& world)
{
    SetView(world.x(), world.x(), world.y());
    m_dragMode = DToolGeometry::BarDrag_Second;
    return true;
}

std::vector<QPoint> GraphDToolBar::PlacedEnds()
{
    if (!IsMapped())
        return {};
    const auto v = View();
    return {World2device(v[0], v[2]), World2device(v[1], v[2])};
}
