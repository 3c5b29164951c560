/*
 * Implements a drawing tool made of two lines with an optional fill between them, and registers it
 * with the tool kinds. Eight world values, indexed by line and end, are the whole geometry:
 * placing and dragging write them, while hit tests and drawing convert them to device points each
 * time. A press or a hit test first chooses the gripped line and end, and MoveTo then writes the
 * mouse position to that grip. The fill brush takes a separate path from the property rows,
 * through a record check, into the tool's own node. Texts and the reference article are looked up
 * by kind code, so derived kinds can share the code.
 */
#include "Annotations/DTools/GraphDToolChannel.h"

#include "Annotations/DTools/DToolGeometry.h"
#include "CQelpropertiesWnd.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "Qelpevent.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>

namespace {

GraphDToolItem* makeChannel(const QString& set, const QString& tag)
{
    return new GraphDToolChannel(set, tag);
}
// The comma expression makes the registration call an initialiser, so the kind is registered
// during static initialisation; the constant itself carries no information.
[[maybe_unused]] const bool kChannelRegistered =
    (GraphDToolKinds_Register({DToolItem_Channel, QStringLiteral("$DToolChannel"), &makeChannel}), true);

const QString kBrushFill = QStringLiteral("BrushFill");

// Only the fill brush has a record format to check here; a value under another key passes. The key
// is compared without regard to case, as in the update methods below.
bool channelFits(const QString& key, const DovraData& v)
{
    return key.compare(kBrushFill, Qt::CaseInsensitive) != 0 || DToolRecordFits<LOGBRUSHcrx>(v);
}

// Texts of the kinds drawn on a pair of lines: property rows and the reference article.
struct SLinePairTexts
{
    DToolItem_e code;
    const char* caption;
    const char* group;
    const char* drawPen;
    const char* editPen;
    const char* fill;
    const char* wiki;
};
constexpr SLinePairTexts kLinePairTexts[] = {
    {DToolItem_Channel, "Channel Drawing Tool", "Pens colors and associated details",
     "Pen used to draw upper and lower channel lines", "Pen used to edit channel lines",
     "Brush used to fill internal channel space", "https://en.wikipedia.org/wiki/Price_channels"},
    {DToolItem_Wedge, "Wedge Drawing Tool", "Wedge Pens colors and associated details",
     "Pen used to draw upper and lower wedge lines", "Pen used to edit wedge lines",
     "Brush used to fill internal wedge space", "https://en.wikipedia.org/wiki/Wedge_pattern"},
    {DToolItem_Flag, "Flag Drawing Tool", "Flag Pens colors and associated details",
     "Pen used to draw upper and lower flag lines", "Pen used to edit flag lines",
     "Brush used to fill internal flag space", "https://en.wikipedia.org/wiki/Flag_and_pennant_patterns"},
};

// A code without a row falls back to the first entry, the channel's texts, so the result is always
// a valid reference.
const SLinePairTexts& linePairTexts(DToolItem_e code)
{
    for (const SLinePairTexts& t : kLinePairTexts)
        if (t.code == code)
            return t;
    return kLinePairTexts[0];
}

} // namespace

GraphDToolChannel::GraphDToolChannel(const QString& setName, const QString& tag)
    : GraphDToolChannel(setName, tag, DToolItem_Channel)
{
}

// All eight coordinates start at 0.0, the state GeometryIsZero reports as true.
GraphDToolChannel::GraphDToolChannel(const QString& setName, const QString& tag, DToolItem_e kind)
    : GraphDTool(setName, tag, kind),
      m_brush(DovrauiRecord_Encode(MakeLOGBRUSHcrx(BS_SOLID, 0x80FF80, 3, 40, 0)), DovraType_Blob)
{
    for (int l = 0; l < 2; ++l)
        for (int e = 0; e < 2; ++e) {
            m_x[l][e] = DovraData(0.0);
            m_y[l][e] = DovraData(0.0);
        }
}

void GraphDToolChannel::DeclareKind()
{
    // The stored brush is checked before it is bound, so the check must stay ahead of BindItem.
    DropUnfit(m_own, kBrushFill, &DToolRecordFits<LOGBRUSHcrx>);
    m_own.BindItem(kBrushFill, m_brush);
    // Nodes of the older form kept line A under the trend line's keys.
    for (const char* old : {"X1", "Y1", "X2", "Y2"}) {
        const QString from = QString::fromLatin1(old);
        // Inserting at index 1 turns "X1" into "XA1" and "Y2" into "YA2". An item already present
        // under the new key wins, and the old one is then left alone. The renaming has to precede
        // the BindGeometry calls below, which look for the new keys.
        const QString to = QString(from).insert(1, QLatin1Char('A'));
        if (DovraField item = m_own.SelectItem(from); item && !m_own.Exists(to))
            item.r_name().c_name(to, 1);
    }
    const char* keys[2][2][2] = {{{"XA1", "YA1"}, {"XA2", "YA2"}}, {{"XB1", "YB1"}, {"XB2", "YB2"}}};
    for (int l = 0; l < 2; ++l)
        for (int e = 0; e < 2; ++e) {
            BindGeometry(QString::fromLatin1(keys[l][e][0]), m_x[l][e]);
            BindGeometry(QString::fromLatin1(keys[l][e][1]), m_y[l][e]);
        }
}

// The comparison with zero is exact, and a single nonzero coordinate among the eight is enough to
// return false.
bool GraphDToolChannel::GeometryIsZero() const
{
    for (int l = 0; l < 2; ++l)
        for (int e = 0; e < 2; ++e)
            if (X(l, e) != 0 || Y(l, e) != 0)
                return false;
    return true;
}

// Setting one anchor already marks the whole tool as placed, so a caller that builds a channel
// should set all four; the others keep their previous values.
void GraphDToolChannel::SetAnchor(int line, int end, double x, double y)
{
    m_x[line][end] = x;
    m_y[line][end] = y;
    SetPlaced();
}

LOGBRUSHcrx GraphDToolChannel::FillBrush() const
{
    return DToolBrushOf(m_brush);
}

void GraphDToolChannel::MoveTo(const QPointF& world)
{
    // Read once at the top, because SetPlaced further down changes the answer while both halves of
    // the first placement depend on it.
    const bool first = !IsPlaced();
    double mx = 0, my = 0;
    if (first) {
        ViewMiddle(mx, my);
        m_x[0][0] = mx;
        m_y[0][0] = my * 0.9;
    }
    // The gripped end of line A is written before line B is derived from it. With a view middle of
    // (40, 100), the default grip on A2 and the mouse at X 50, A1 becomes (40, 90), B1 (40, 110)
    // and B2 (50, 110).
    if (m_line == 0) {
        m_x[0][m_anchor] = world.x();
        m_y[0][m_anchor] = world.y();
    }
    if (first) {
        m_x[1][0] = mx;
        m_y[1][0] = my * 1.1;
        // Line B starts horizontal, as long as line A.
        m_x[1][1] = X(0, 1);
        m_y[1][1] = Y(1, 0);
        SetPlaced();
    }
    // Comes after the defaults for line B, so that a grip on B overrides them instead of being
    // overwritten.
    if (m_line == 1) {
        m_x[1][m_anchor] = world.x();
        m_y[1][m_anchor] = world.y();
    }
    // During the opening stroke only the X of B2 follows the mouse; its Y stays at B1's level,
    // which keeps line B horizontal even when A slopes. A later hit on a handle or line ends this
    // coupling.
    if (m_starting && m_line == 0 && m_anchor == 1)
        m_x[1][1] = world.x();
}

bool GraphDToolChannel::StartAt(const QPointF& world)
{
    // Line B stands a tenth of the plot's height above A (below when above would leave
    // the plot), measured on the screen: an offset taken as a share of the price put it
    // anywhere from beside A to the plot's far edge, apart from the stroke the user drew.
    GraphAxis* ay = GetMapAxisY();
    const QRect plot = PlotRect();
    // Without a Y axis or a plot height, line B keeps the level of the press and coincides with A.
    double b = world.y();
    if (ay && plot.height() > 0) {
        const int y = ay->World2devY(world.y(), 0);
        // Device Y grows downwards, so subtracting goes up. In a plot with top 0 and height 300
        // the step is 30: a press at 120 puts B at 90, one at 20 would reach -10 and puts B at 50
        // instead. The minimum of 1 keeps a step in plots under ten pixels high.
        const int step = std::max(1, plot.height() / 10);
        b = ay->Device2worldY(y - step >= plot.top() ? y - step : y + step);
    }
    for (int end = 0; end < 2; ++end) {
        m_x[0][end] = world.x();
        m_y[0][end] = world.y();
        m_x[1][end] = world.x();
        m_y[1][end] = b;
    }
    // Grips A2, so the moves that follow stretch line A away from the press point.
    SetGrip(0, 1);
    m_starting = true;
    SetPlaced();
    return true;
}

std::vector<QPoint> GraphDToolChannel::PlacedEnds()
{
    if (!IsMapped())
        return {};
    return {World2device(X(0, 0), Y(0, 0)), World2device(X(0, 1), Y(0, 1))};
}

int GraphDToolChannel::HitInputs(double* out)
{
    // Each line takes four slots, X before Y for each end: A1 is at 0 and 1, B2 at 6 and 7. The
    // caller's array must hold at least the 8 values returned as the count.
    for (int line = 0; line < 2; ++line)
        for (int end = 0; end < 2; ++end) {
            out[4 * line + 2 * end] = X(line, end);
            out[4 * line + 2 * end + 1] = Y(line, end);
        }
    return 8;
}

DToolGeometry::SHitBox GraphDToolChannel::HitBounds()
{
    // The handles; the context test stays within the box of the four ends.
    DToolGeometry::SHitBox box;
    for (int line = 0; line < 2; ++line)
        for (int end = 0; end < 2; ++end)
            box.AddPoint(World2device(X(line, end), Y(line, end)), DToolGeometry::kGrab);
    return box;
}

int GraphDToolChannel::EditHitTest(unsigned, const QPoint& point)
{
    if (!IsMapped())
        return 0;
    const QPoint handles[4] = {World2device(X(0, 0), Y(0, 0)), World2device(X(1, 0), Y(1, 0)),
                               World2device(X(0, 1), Y(0, 1)), World2device(X(1, 1), Y(1, 1))};
    const int hit = DToolGeometry::LinePairAnchorHit(point, handles);
    if (hit < 0)
        return 0;
    m_starting = false;
    SetGrip(hit % 2, hit / 2);
    return 1;
}

int GraphDToolChannel::ContextHitTest(unsigned, const QPoint& point, int)
{
    if (!IsMapped())
        return 0;
    const int hit = DToolGeometry::LinePairContextHit(point, World2device(X(0, 0), Y(0, 0)), World2device(X(0, 1), Y(0, 1)),
                                                      World2device(X(1, 0), Y(1, 0)), World2device(X(1, 1), Y(1, 1)));
    if (hit == 0)
        return 0;
    m_starting = false;
    // The hit is 1 for line A and 2 for line B, with 0 kept for a miss. The end index is left as
    // it was, since a line and not an end was hit.
    m_line = hit - 1;
    return 1;
}

void GraphDToolChannel::DoDraw_Tool(QPainter& g)
{
    if (!IsMapped())
        return;
    const QPoint a1 = World2device(X(0, 0), Y(0, 0)), a2 = World2device(X(0, 1), Y(0, 1));
    const QPoint b1 = World2device(X(1, 0), Y(1, 0)), b2 = World2device(X(1, 1), Y(1, 1));
    if (IsFocusEoD())
        for (const QPoint& h : {a1, b1, a2, b2})
            DoDraw_GHandle(g, h.x(), h.y(), 5);
    g.setPen(LinePen());
    g.drawLine(a1, a2);
    g.drawLine(b1, b2);
    DrawFill(g, a1, a2, b1, b2);
}

void GraphDToolChannel::DrawFill(QPainter& g, const QPoint& a1, const QPoint& a2, const QPoint& b1, const QPoint& b2)
{
    // The corners run round the outline, along A and back along B. Listing B1 before B2 would make
    // the sides cross for an ordinary channel.
    if (!IsEditEoD())
        DrawFillPolygon(g, QPolygon({a1, a2, b2, b1}));
}

// Leaves the painter without a pen and without a brush, so code that draws outlines afterwards has
// to set its own pen again.
void GraphDToolChannel::DrawFillPolygon(QPainter& g, const QPolygon& outline)
{
    const LOGBRUSHcrx brush = FillBrush();
    if (!brush.enabled)
        return;
    QBrush fill;
    GDIp_SetBrushFromLogBrushCrx(fill, brush);
    g.setPen(Qt::NoPen);
    g.setBrush(fill);
    g.drawPolygon(outline, Qt::OddEvenFill);
    g.setBrush(Qt::NoBrush);
}

void GraphDToolChannel::UpdateGridProp(const QString& name, const DovraData& value)
{
    if (name.compare(kBrushFill, Qt::CaseInsensitive) == 0)
        SetNodeItem(m_own, QStringLiteral("GraphDToolChannel::UpdateGridProp"), name, value, &channelFits);
    else
        GraphDTool::UpdateGridProp(name, value);
}

DovraField GraphDToolChannel::CreateGridProps(GraphObject* parent, DovraField& node)
{
    DovraField own = GraphDTool::CreateGridProps(parent, node);
    const DovraField links = CreateGridProps_OHLCvRefURLs(this, GetDToolType());
    // The article is filled in only when the item exists and its text is empty, so an address
    // already entered is kept.
    if (DovraField wiki = links ? links.SelectItem(QStringLiteral("Wiki")) : DovraField(); wiki && wiki.r_data().c_wstr().isEmpty()) {
        DovraData value = wiki.r_data();
        value = QString::fromLatin1(linePairTexts(Kind().code).wiki);
    }
    return own;
}

CMFCPropertyGridProperty* GraphDToolChannel::LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty*)
{
    if (!window)
        return nullptr;
    const SLinePairTexts& t = linePairTexts(Kind().code);
    CMFCPropertyGridProperty* look =
        LatchCosmetics(window, QString::fromLatin1(t.caption), QString::fromLatin1(t.group));
    window->AddItem_PEN(look, CommonItem("PenDraw"), QStringLiteral("Draw Pen"), QString::fromLatin1(t.drawPen));
    window->AddItem_PEN(look, CommonItem("PenEdit"), QStringLiteral("Edit Pen"), QString::fromLatin1(t.editPen));
    // The mark travels with the fill row and is what UpdateGridProps looks for to recognise an
    // edit of this tool's own item. The pen rows are added without it.
    const DovraField mark = RowMark(QString::fromLatin1(Kind().attribute));
    window->AddItem_BRUSHcrx(look, m_own.SelectItem(kBrushFill), QStringLiteral("Fill Brush"), QString::fromLatin1(t.fill),
                             QelpropsAttrList(mark.r_Attr()));
    if (const DovraField links = CreateGridProps_OHLCvRefURLs(this, GetDToolType()))
        window->SetLinkFields(links.SelectItem(QStringLiteral("Wiki")), links.SelectItem(QStringLiteral("UTube1")));
    return nullptr;
}

int GraphDToolChannel::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    // Rows without this kind's mark belong to the base class. A marked row other than the fill
    // brush returns 1 with nothing stored.
    if (!edited.r_Attr().Exists(QString::fromLatin1(Kind().attribute)))
        return GraphDTool::UpdateGridProps(edited, flags);
    if (edited.GetName().compare(kBrushFill, Qt::CaseInsensitive) != 0)
        return 1;
    return UpdateEditedItem(QStringLiteral("GraphDToolChannel::UpdateGridProps"), edited);
}
