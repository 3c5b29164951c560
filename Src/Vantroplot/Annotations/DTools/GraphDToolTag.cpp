/*
 * Keeps a callout label with a pointer tip, stored as world values in an eight-double view, and
 * paints it in device pixels. Pressing the mouse goes through StartAt or EditHitTest, which choose
 * the drag mode that MoveTo then reads to shift either the label or the tip. SetView stores the
 * result and marks the tag as placed, without which DoDraw_Tool draws nothing. Painting measures
 * the text and records the box in m_rect, and the label hit tests rely on that rectangle, so they
 * follow the last paint and not the current view. Node values from saving, editing and pasting are
 * checked for record size or type and the height is clamped.
 */
#include "Annotations/DTools/GraphDToolTag.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiDC.h"
#include "DovrauiWeb.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "Qelpevent.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

GraphDToolItem* makeTag(const QString& set, const QString& tag)
{
    return new GraphDToolTag(set, tag);
}
// The comma expression runs the registration while statics are initialised and yields true, so the
// constant exists just for that side effect.
[[maybe_unused]] const bool kTagRegistered =
    (GraphDToolKinds_Register({DToolItem_Tag, QStringLiteral("$DToolTag"), &makeTag}), true);

constexpr int kHeightMin = 10;
constexpr int kHeightMax = 400;

// Whether a value may be stored under a key of the tag's node.
bool tagFits(const QString& key, const DovraData& v)
{
    if (key.compare(QLatin1String("TagView"), Qt::CaseInsensitive) == 0)
        return DToolDoublesFit<8>(v);
    if (key.compare(QLatin1String("FontTag"), Qt::CaseInsensitive) == 0)
        return DToolRecordFits<LOGFONTcrx>(v);
    if (key.compare(QLatin1String("BrushTag"), Qt::CaseInsensitive) == 0)
        return DToolRecordFits<LOGBRUSHcrx>(v);
    // Other keys pass unchecked here; UpdateGridProp corrects a height afterwards by clamping it.
    return true;
}

// For example 5 becomes 10, 1000 becomes 400 and 12 stays 12.
int clampHeight(int h)
{
    return std::clamp(h, kHeightMin, kHeightMax);
}

} // namespace

// The defaults are full-size records, since the fit checks and PasteKind compare new values with
// what these members hold. The brush blob must have exactly kLOGBRUSHcrxSize bytes to count as a
// brush record.
GraphDToolTag::GraphDToolTag(const QString& setName, const QString& tag)
    : GraphDTool(setName, tag, DToolItem_Tag),
      m_view(DToolDoublesData<8>({})),
      m_height(12),
      m_font(DToolDefaultFontData()),
      m_text(QStringLiteral("Tag Message")),
      m_brush(QByteArray(kLOGBRUSHcrxSize, 0), DovraType_Blob),
      m_url(QString())
{
    m_penDraw = DovraData(DovrauiRecord_Encode(MakeLOGPEN(0, 1, 0)), DovraType_Blob);
    m_rect = RECT{};
}

// Unfit records are dropped before binding, so that BindItem does not meet a saved blob of the
// wrong size. The height has no such check: a value of another type is replaced by 12 after
// binding, and the clamp then covers integers outside 10..400.
void GraphDToolTag::DeclareKind()
{
    DropUnfit(m_own, QStringLiteral("TagView"), &DToolDoublesFit<8>);
    DropUnfit(m_own, QStringLiteral("FontTag"), &DToolRecordFits<LOGFONTcrx>);
    DropUnfit(m_own, QStringLiteral("BrushTag"), &DToolRecordFits<LOGBRUSHcrx>);
    m_own.BindItem(QStringLiteral("TagView"), m_view);
    m_own.BindItem(QStringLiteral("TagHeight"), m_height);
    if (m_height.c_type() != DovraType_Int)
        m_height = 12;
    m_height = clampHeight(m_height.c_int());
    m_own.BindItem(QStringLiteral("FontTag"), m_font);
    m_own.BindItem(QStringLiteral("TagText"), m_text);
    m_own.BindItem(QStringLiteral("BrushTag"), m_brush);
    m_own.BindItem(QStringLiteral("URL"), m_url);
}

std::array<double, 8> GraphDToolTag::View() const
{
    return DToolDoubles<8>(m_view);
}

// Storing a view also counts as placing the tag, so MoveTo no longer fills in its starting values.
void GraphDToolTag::SetView(const std::array<double, 8>& view)
{
    m_view = DToolDoublesData<8>(view);
    SetPlaced();
}

// Looks at the whole record, so one nonzero double among the unused last three also makes the
// geometry nonzero.
bool GraphDToolTag::GeometryIsZero() const
{
    return DToolAllZero(View());
}

LOGFONTcrx GraphDToolTag::Font() const
{
    return DToolFontOf(m_font, DToolDefaultFontData());
}

LOGBRUSHcrx GraphDToolTag::Brush() const
{
    return DToolBrushOf(m_brush);
}

// A name found in the tag's own node is stored there, after tagFits has judged the value; other
// names go to the base class. The height is clamped after the store because the new value arrives
// through the bound member, and a new view marks the tag as placed just as SetView does.
void GraphDToolTag::UpdateGridProp(const QString& name, const DovraData& value)
{
    // The common keys ("PenDraw", "PenEdit", ...) live in "TrendItem".
    if (!m_own.Exists(name)) {
        GraphDTool::UpdateGridProp(name, value);
        return;
    }
    SetNodeItem(m_own, QStringLiteral("GraphDToolTag::UpdateGridProp"), name, value, &tagFits);
    if (name.compare(QLatin1String("TagHeight"), Qt::CaseInsensitive) == 0)
        m_height = clampHeight(m_height.c_int());
    if (name.compare(QLatin1String("TagView"), Qt::CaseInsensitive) == 0)
        SetPlaced();
}

// Rows are told apart by the "$DToolTag" attribute that LatchWithQelpropsWnd attaches; the pen
// rows lack it and reach the base class. A marked row outside the list returns 0, which keeps
// "TagView" from being edited this way.
int GraphDToolTag::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    if (!edited.r_Attr().Exists(QStringLiteral("$DToolTag")))
        return GraphDTool::UpdateGridProps(edited, flags);
    const QString name = edited.GetName();
    const QStringList keys = {QStringLiteral("FontTag"), QStringLiteral("TagText"), QStringLiteral("BrushTag"),
                              QStringLiteral("URL"), QStringLiteral("TagHeight")};
    const bool known = std::any_of(keys.begin(), keys.end(),
                                   [&](const QString& k) { return k.compare(name, Qt::CaseInsensitive) == 0; });
    if (!known)
        return 0;
    return UpdateEditedItem(QStringLiteral("GraphDToolTag::UpdateGridProps"), edited);
}

// The first loop only checks and the assignments follow it, so a throw leaves height, font and
// brush as they were. A key absent from the node is skipped and keeps the tag's value. The type
// must equal that of the tag's own item, and the two records must also have the right size.
void GraphDToolTag::PasteKind(const DovraField& node)
{
    const QString module = QStringLiteral("GraphDToolTag::PasteGridProps");
    // Checked first, all or nothing.
    for (const char* key : {"TagHeight", "FontTag", "BrushTag"}) {
        const QString name = QString::fromLatin1(key);
        const DovraField item = node.SelectItem(name);
        if (!item)
            continue;
        const DovraData own = m_own.SelectItem(name).r_data();
        if (item.r_data().c_type() != own.c_type() || !tagFits(name, item.r_data()))
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(module)
                .Message(QStringLiteral("\"%1\" of the pasted tag holds no valid value").arg(name))
                .Advice(QStringLiteral("The tool keeps its value"))
                .Throw();
    }
    if (const DovraField h = node.SelectItem(QStringLiteral("TagHeight")))
        m_height = clampHeight(h.r_data().c_int());
    if (const DovraField f = node.SelectItem(QStringLiteral("FontTag")))
        m_font = f.r_data();
    if (const DovraField b = node.SelectItem(QStringLiteral("BrushTag")))
        m_brush = b.r_data();
}

// PasteKind runs before the text changes, so a rejected record leaves the text alone as well. The
// suffix goes onto this tag's own text, not the copied one: a new tag ends up with "Tag
// Message(Pasted)".
int GraphDToolTag::Clipboard2Paste(DovraField& node)
{
    if (!node.r_Attr().Exists(QStringLiteral("$DToolTag")))
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("GraphDToolTag::Clipboard2Paste"))
            .Message(QStringLiteral("Attempt to paste non-tag object"))
            .Advice(QStringLiteral("Corrupted paste object"))
            .Throw();
    PasteKind(node);
    m_text = Text() + QStringLiteral("(Pasted)");
    return 1;
}

// Rows built from own() carry the mark in attrs, which is how UpdateGridProps recognises an edit
// as the tag's. The pens live in the common node and are added without it.
CMFCPropertyGridProperty* GraphDToolTag::LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty*)
{
    if (!window)
        return nullptr;
    const DovraField mark = RowMark(QStringLiteral("$DToolTag"));
    const QelpropsAttrList attrs(mark.r_Attr());
    const auto own = [&](const char* key) { return m_own.SelectItem(QString::fromLatin1(key)); };
    CMFCPropertyGridProperty* look =
        LatchCosmetics(window, QStringLiteral("Tag Drawing Tool"), QStringLiteral("Pens colors and associated details"));
    window->AddItem(look, own("TagHeight"), QStringLiteral("Height"), QStringLiteral("Fixed height of the tag"), attrs);
    window->AddItem_PEN(look, CommonItem("PenEdit"), QStringLiteral("Edit Pen"), QStringLiteral("Pen used to draw edit tag boundary"));
    window->AddItem_PEN(look, CommonItem("PenDraw"), QStringLiteral("Draw Pen"), QStringLiteral("Pen used to draw tag boundary"));
    window->AddItem_BRUSHcrx(look, own("BrushTag"), QStringLiteral("Fill Brush"), QStringLiteral("Brush used to fill the tag"), attrs);
    window->AddItem_FONTcrx(look, own("FontTag"), QStringLiteral("Text Font"), QStringLiteral("Font used to generate tag text"), attrs);
    CMFCPropertyGridProperty* content =
        window->AddGroup_HEADING(nullptr, QStringLiteral("Content"), QStringLiteral("Tag contents and associated URL"));
    window->AddItem(content, own("TagText"), QStringLiteral("Text"), QStringLiteral("Tag labeling text"), attrs);
    window->AddItem_URL(content, own("URL"), QStringLiteral("Reference URL"),
                        QStringLiteral("Reference URL with direct relationship to chart tag"), attrs);
    return nullptr;
}

// --- Mouse and hits ---------------------------------------------------------------------------

void GraphDToolTag::MoveTo(const QPointF& world)
{
    GraphAxis* ax = GetMapAxisX();
    GraphAxis* ay = GetMapAxisY();
    auto v = View();
    const double xmin = ax->GetViewLimitMin(), xmax = ax->GetViewLimitMax();
    const double ymin = ay->GetViewLimitMin(), ymax = ay->GetViewLimitMax();
    if (!IsPlaced()) {
        // With an X view of 0..100, dx / 5 is 20 and the label spans 30..70 around the middle.
        const double dx = xmax - xmin, dy = ymax - ymin;
        v[0] = (xmin + xmax) * 0.5 - dx / 5;
        v[1] = v[0] + 2 * dx / 5;
        v[2] = ymax + 0.75 * dy;
        v[3] = xmin - 1;
        v[4] = ymin;
    }
    // Mode 1 moves the label by its middle and keeps its span: 30..70 with the mouse at 60 shifts
    // by 10 to 40..80. The top takes the mouse's Y directly.
    if (m_dragMode == 1) {
        const double lo = std::min(v[0], v[1]), hi = std::max(v[0], v[1]);
        const double shift = world.x() - (lo + hi) / 2;
        v[0] += shift;
        v[1] += shift;
        v[2] = world.y();
        if (v[3] < xmin)
            v[3] = xmin - 1;
        if (v[4] < ymin)
            v[4] = ymin;
    }
    else {
        v[3] = world.x();
        v[4] = world.y();
    }
    SetView(v);
}

// Passes on the two view values that HitBounds depends on, the tip's X and Y; out must have room
// for both.
int GraphDToolTag::HitInputs(double* out)
{
    const auto v = View();
    out[0] = v[3];
    out[1] = v[4];
    return 2;
}

DToolGeometry::SHitBox GraphDToolTag::HitBounds()
{
    // The tip's handle; the label box is the one the last paint recorded.
    const auto v = View();
    DToolGeometry::SHitBox box;
    box.AddPoint(World2device(v[3], v[4]), 3);
    return box;
}

bool GraphDToolTag::RecordedHit(const QPoint& point) const
{
    return m_rect.PtInRect(point);
}

// Besides testing, this sets the mode for the MoveTo calls that follow. The label is tried first,
// so a tip lying under the label box cannot be grabbed.
int GraphDToolTag::EditHitTest(unsigned, const QPoint& point)
{
    if (!IsMapped())
        return 0;
    if (m_rect.PtInRect(point)) {
        m_dragMode = 1;
        return 1;
    }
    const auto v = View();
    const QPoint p = World2device(v[3], v[4]);
    // The upper bounds are exclusive: a tip at x 100 is hit from 97 to 102.
    if (point.x() >= p.x() - 3 && point.x() < p.x() + 3 && point.y() >= p.y() - 3 && point.y() < p.y() + 3) {
        m_dragMode = 2;
        return 1;
    }
    return 0;
}

// Only the label box counts here, not the tip, and the drag mode is left alone.
int GraphDToolTag::ContextHitTest(unsigned, const QPoint& point, int)
{
    return IsMapped() && m_rect.PtInRect(point) ? 1 : 0;
}

int GraphDToolTag::OpenLink()
{
    const QString url = Url();
    if (url.isEmpty())
        return 0;
    return CWndApp_PostHtmlURL(url, 0) ? 1 : 0;
}

// --- Drawing ------------------------------------------------------------------------------

void GraphDToolTag::DoDraw_Tool(QPainter& g)
{
    if (!IsMapped() || !IsPlaced())
        return;
    const auto v = View();
    // The box takes its width from the text; the two X values serve only for their midpoint, yet
    // an equal pair draws nothing.
    if (v[0] == v[1])
        return;
    LOGFONTcrx font = Font();
    const uint8_t underline = Url().isEmpty() ? 0 : 1;
    // The underline follows the address, so it also goes away once the address is emptied. The
    // font is encoded and stored only when the flag differs, which spares a write on each paint.
    if (font.font.lfUnderline != underline) {
        font.font.lfUnderline = underline;
        m_font = DovraData(DovrauiRecord_Encode(font), DovraType_Blob);
    }
    const QFont qfont = DToolQFont(font.font);
    const int xc = (World2device(v[0], v[2]).x() + World2device(v[1], v[2]).x()) / 2;
    const int yt = World2device(v[0], v[2]).y();
    const QPoint tip = World2device(v[3], v[4]);
    const QString text = Text().isEmpty() ? QStringLiteral("?") : Text();

    const QPen pen = LinePen();
    // The box grows by the pen width in whole pixels, at least 1: a width of 2.7 gives 2, a width
    // of 0 gives 1. The text is later inset by the same amount.
    const int grow = std::max(1, int(pen.widthF()));
    QRect box = GDIp_GetStringRect(g, text, qfont);
    box.moveTopLeft(QPoint(xc, yt));
    box = box.normalized().adjusted(-grow, -grow, grow, grow);
    // This is what the hit tests will use until the next paint.
    m_rect = RECT::FromQRect(box);

    const LOGBRUSHcrx brush = Brush();
    // The fill goes down before the outline and the text, which it would otherwise cover.
    if (brush.enabled) {
        QBrush fill;
        GDIp_SetBrushFromLogBrushCrx(fill, brush);
        g.fillRect(box, fill);
    }
    GDIp_DrawCalloutAt(g, pen, m_rect.left, m_rect.top, m_rect.right, m_rect.bottom, tip.x(), tip.y());
    GDIp_DrawString(g, text, qfont, QPointF(m_rect.left + grow, m_rect.top + grow), QBrush(COLORREF_ToQColor(font.crText)), 2);
    if (IsFocusEoD()) {
        DoDraw_GHandle(g, tip.x(), tip.y(), 5);
        DoDraw_GHandle(g, (m_rect.left + m_rect.right) / 2, (m_rect.top + m_rect.bottom) / 2, 5);
    }
}

// The label reaches a fifth of the view to each side of the press: in a view of 0..100, a press at
// 40 gives 20..60. Mode 1 makes the following moves carry the label while the tip stays at the
// press. Needs both axes.
bool GraphDToolTag::StartAt(const QPointF& world)
{
    GraphAxis* ax = GetMapAxisX();
    const double half = (ax->GetViewLimitMax() - ax->GetViewLimitMin()) / 5;
    auto v = View();
    v[0] = world.x() - half;
    v[1] = world.x() + half;
    v[2] = world.y();
    v[3] = world.x();
    v[4] = world.y();
    SetView(v);
    m_dragMode = 1;
    return true;
}

// Without a mapping there are no device positions, hence the empty list.
std::vector<QPoint> GraphDToolTag::PlacedEnds()
{
    if (!IsMapped())
        return {};
    const auto v = View();
    return {World2device(v[3], v[4]), World2device((v[0] + v[1]) / 2, v[2])};
}
