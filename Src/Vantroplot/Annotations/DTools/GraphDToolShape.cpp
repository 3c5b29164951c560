/*
 * Keeps a circle, ellipse or block as a centre in world coordinates plus sizes in pixels, so the
 * figure follows the axes but keeps its size on screen. DeviceBox combines the two, and drawing,
 * hit tests and edge drags all work from its result. For a drag, EditHitTest chooses the mode,
 * DoMouseMove keeps the device point and MoveTo uses both. DoDraw_Tool records the rectangle that
 * RecordedHit and ContextHitTest in mode 1 look at, so these answer for the figure as last drawn.
 */
#include "Annotations/DTools/GraphDToolShape.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiWeb.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "Qelpevent.h"

#include <QPainter>
#include <algorithm>

using namespace DToolGeometry;

namespace {

// Limits in pixels for radius, width and height alike. SetSize applies them, so 5 becomes 10 and
// 900 becomes 400.
constexpr int kShapeSizeMin = 10;
constexpr int kShapeSizeMax = 400;

const QString kShapeView = QStringLiteral("Shapeview");
const QString kShapeHeight = QStringLiteral("ShapeHeight");
const QString kShapeWidth = QStringLiteral("ShapeWidth");
const QString kShapeRadius = QStringLiteral("ShapeRadius");
const QString kShapeFont = QStringLiteral("FontShape");
const QString kShapeBrush = QStringLiteral("BrushShape");
const QString kShapeText1 = QStringLiteral("ShapeText1");
const QString kShapeText2 = QStringLiteral("ShapeText2");
const QString kShapeBMask = QStringLiteral("ShapeBMask");
const QString kShapeUrl = QStringLiteral("URL");

// Item names match whatever their case, so "fontshape" finds the font item.
bool shapeIs(const QString& name, const QString& key)
{
    return name.compare(key, Qt::CaseInsensitive) == 0;
}

bool shapeSizeKey(const QString& name)
{
    return shapeIs(name, kShapeHeight) || shapeIs(name, kShapeWidth) || shapeIs(name, kShapeRadius);
}

// Whether a value may be stored under a key of the shape's node (the type is checked by
// the caller against the stored item).
bool shapeFits(const QString& key, const DovraData& v)
{
    if (shapeIs(key, kShapeView))
        return DToolDoublesFit<7>(v);
    if (shapeIs(key, kShapeFont))
        return DToolRecordFits<LOGFONTcrx>(v);
    if (shapeIs(key, kShapeBrush))
        return DToolRecordFits<LOGBRUSHcrx>(v);
    // Numbers and texts have no inner layout to check; their type is enough, and sizes are brought
    // into range later by SetSize.
    return true;
}

bool shapeIsInt(const DovraData& v)
{
    return v.c_type() == DovraType_Int;
}
bool shapeIsUInt(const DovraData& v)
{
    return v.c_type() == DovraType_UInt;
}
bool shapeIsText(const DovraData& v)
{
    // Compares with the type of a value built from a QString, so the test follows whatever type
    // that constructor gives.
    return v.c_type() == DovraData(QString()).c_type();
}

int shapeClampSize(int s)
{
    return std::clamp(s, kShapeSizeMin, kShapeSizeMax);
}


} // namespace

GraphDToolShape::GraphDToolShape(const QString& setName, const QString& tag, DToolItem_e kind)
    : GraphDTool(setName, tag, kind),
      m_view(DToolDoublesData<7>({})),
      m_height(30),
      m_width(20),
      m_radius(15),
      m_font(DToolDefaultFontData()),
      m_brush(QByteArray(kLOGBRUSHcrxSize, 0), DovraType_Blob),
      m_text1(QStringLiteral("Bar Message1")),
      m_text2(QStringLiteral("Bar Message2")),
      m_bmask(256u),
      m_url(QString())
{
    // An empty rectangle contains no point, so RecordedHit answers no until the first draw fills
    // it.
    m_rect = RECT{};
}

ShapeFigure GraphDToolShape::Figure() const
{
    if (IsCircle())
        return ShapeFigure::Circle;
    if (IsEllipse())
        return ShapeFigure::Ellipse;
    // Block is the fallback: a kind that is neither circle nor ellipse is treated as a block.
    return ShapeFigure::Block;
}

void GraphDToolShape::DeclareKind()
{
    // The older mark of the kind ("$TrendCircle" ...) gives way to the current one.
    const DovraAttr attrs = m_own.r_Attr();
    attrs.DeclareItem(QString::fromLatin1(Kind().attribute), DovraData(1));
    attrs.Delete(QStringLiteral("$Trend") + GetDToolType());

    // Stored items of the wrong type or record size are dropped before the binds below, so that no
    // member is tied to a value it can't read.
    DropUnfit(m_own, kShapeView, &DToolDoublesFit<7>);
    DropUnfit(m_own, kShapeFont, &DToolRecordFits<LOGFONTcrx>);
    DropUnfit(m_own, kShapeBrush, &DToolRecordFits<LOGBRUSHcrx>);
    for (const QString* key : {&kShapeHeight, &kShapeWidth, &kShapeRadius})
        DropUnfit(m_own, *key, &shapeIsInt);
    for (const QString* key : {&kShapeText1, &kShapeText2, &kShapeUrl})
        DropUnfit(m_own, *key, &shapeIsText);
    DropUnfit(m_own, kShapeBMask, &shapeIsUInt);

    m_own.BindItem(kShapeView, m_view);
    m_own.BindItem(kShapeHeight, m_height);
    m_own.BindItem(kShapeWidth, m_width);
    m_own.BindItem(kShapeRadius, m_radius);
    // Runs once all three sizes are bound, because SetSize writes radius, width and height
    // together. A stored height of 3 comes out as 10.
    SetSize(Size());
    m_own.BindItem(kShapeFont, m_font);
    m_own.BindItem(kShapeBrush, m_brush);
    m_own.BindItem(kShapeText1, m_text1);
    m_own.BindItem(kShapeText2, m_text2);
    m_own.BindItem(kShapeBMask, m_bmask);
    m_own.BindItem(kShapeUrl, m_url);
}

std::array<double, 7> GraphDToolShape::View() const
{
    return DToolDoubles<7>(m_view);
}

void GraphDToolShape::SetCentre(double x, double y)
{
    // The whole record is read, changed and written back, so the five doubles after the centre
    // keep their values.
    auto v = View();
    v[0] = x;
    v[1] = y;
    m_view = DToolDoublesData<7>(v);
    SetPlaced();
}

bool GraphDToolShape::GeometryIsZero() const
{
    // Looks at all seven doubles, not just the centre.
    return DToolAllZero(View());
}

SShapeSize GraphDToolShape::Size() const
{
    // The braces fill radius, width and height in this order, which is not the order in which the
    // constructor sets the members.
    return {m_radius.c_int(), m_width.c_int(), m_height.c_int()};
}

void GraphDToolShape::SetSize(const SShapeSize& size)
{
    m_radius = shapeClampSize(size.radius);
    m_width = shapeClampSize(size.width);
    m_height = shapeClampSize(size.height);
}

LOGFONTcrx GraphDToolShape::Font() const
{
    return DToolFontOf(m_font, DToolDefaultFontData());
}

LOGBRUSHcrx GraphDToolShape::Brush() const
{
    return DToolBrushOf(m_brush);
}

SShapeBox GraphDToolShape::DeviceBox()
{
    // Without axes the result is a default box, so callers test IsMapped before they rely on it.
    if (!IsMapped())
        return {};
    const auto v = View();
    const QPoint c = World2device(v[0], v[1]);
    return ShapeBox(Figure(), c.x(), c.y(), Size());
}

double GraphDToolShape::ValueXmin()
{
    // The four limits are worked out from the pixel box, so they change with the axis scale even
    // while the centre stays put. Without axes each gives 0.0.
    return IsMapped() ? GetMapAxisX()->Device2worldX(DeviceBox().xl) : 0.0;
}

double GraphDToolShape::ValueXmax()
{
    return IsMapped() ? GetMapAxisX()->Device2worldX(DeviceBox().xr) : 0.0;
}

double GraphDToolShape::ValueYmin()
{
    // Device rows grow downwards, so the lower edge yb gives the smallest value on an axis that
    // rises upwards.
    return IsMapped() ? GetMapAxisY()->Device2worldY(DeviceBox().yb) : 0.0;
}

double GraphDToolShape::ValueYmax()
{
    return IsMapped() ? GetMapAxisY()->Device2worldY(DeviceBox().yt) : 0.0;
}

// --- Properties and clipboard ----------------------------------------------------------------

void GraphDToolShape::UpdateGridProp(const QString& name, const DovraData& value)
{
    const QString* keys[] = {&kShapeView, &kShapeHeight, &kShapeWidth, &kShapeRadius, &kShapeFont, &kShapeBrush, &kShapeText1, &kShapeText2, &kShapeBMask, &kShapeUrl};
    // Names that are not the shape's own, such as the pens, go on to the base class.
    if (std::none_of(std::begin(keys), std::end(keys), [&](const QString* k) { return shapeIs(name, *k); })) {
        GraphDTool::UpdateGridProp(name, value);
        return;
    }
    SetNodeItem(m_own, QStringLiteral("GraphDToolShape::UpdateGridProp"), name, value, &shapeFits);
    // The item has been written as given, so the sizes are clamped straight afterwards; an entered
    // width of 900 ends as 400.
    if (shapeSizeKey(name))
        SetSize(Size());
    // A view written from outside brings a centre with it, so the shape counts as placed from then
    // on.
    if (shapeIs(name, kShapeView))
        SetPlaced();
}

int GraphDToolShape::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    // The rows made by LatchWithQelpropsWnd carry this mark; a field without it is not one of them
    // and goes to the base class.
    if (!edited.r_Attr().Exists(QStringLiteral("$DToolShape")))
        return GraphDTool::UpdateGridProps(edited, flags);
    const QString name = edited.GetName();
    // The view item is missing on purpose of this list: its name yields 0, so the position can't
    // be changed through a marked row. The two pens are included because their rows carry the mark
    // too.
    const QString keys[] = {kShapeFont, kShapeText1, kShapeText2, kShapeBMask, kShapeBrush, QStringLiteral("PenDraw"), QStringLiteral("PenEdit"),
                            kShapeUrl, kShapeHeight, kShapeWidth, kShapeRadius};
    if (std::none_of(std::begin(keys), std::end(keys), [&](const QString& k) { return shapeIs(name, k); }))
        return 0;
    return UpdateEditedItem(QStringLiteral("GraphDToolShape::UpdateGridProps"), edited);
}

bool GraphDToolShape::AcceptsPaste(const QString& value) const
{
    // Any of the three figures may be pasted onto any other, as they share the same item names.
    return shapeIs(value, QStringLiteral("Circle")) || shapeIs(value, QStringLiteral("Block")) || shapeIs(value, QStringLiteral("Ellipse"));
}

void GraphDToolShape::PasteGridProps(DovraField& node, int flag)
{
    // PasteKind has no parameter for the flag, so it is left here before the base class carries
    // out the paste.
    m_pasteSizes = flag;
    GraphDTool::PasteGridProps(node, flag);
}

void GraphDToolShape::PasteKind(const DovraField& node)
{
    // Everything is checked before anything is taken.
    std::vector<const QString*> keys = {&kShapeFont, &kShapeBrush};
    if (m_pasteSizes)
        keys.insert(keys.end(), {&kShapeHeight, &kShapeWidth, &kShapeRadius});
    for (const QString* key : keys) {
        const DovraField item = node.SelectItem(*key);
        // An item the pasted node lacks is no error; the shape keeps its own value for it.
        if (!item)
            continue;
        const DovraData own = m_own.SelectItem(*key).r_data();
        // The type must equal that of the shape's own item, and font and brush must also have the
        // right record size. Since the sizes, font and brush are assigned further down, an error
        // here leaves them all as they were.
        if (item.r_data().c_type() != own.c_type() || !shapeFits(*key, item.r_data()))
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(QStringLiteral("GraphDToolShape::PasteGridProps"))
                .Message(QStringLiteral("\"%1\" of the pasted %2 holds no valid value").arg(*key, node.r_data().c_wstr()))
                .Advice(QStringLiteral("The tool keeps its value"))
                .Throw();
    }
    if (m_pasteSizes) {
        // Starts from the current sizes, so one that is missing in the node stays. Going through
        // SetSize clamps the pasted ones as well.
        SShapeSize size = Size();
        if (const DovraField h = node.SelectItem(kShapeHeight))
            size.height = h.r_data().c_int();
        if (const DovraField w = node.SelectItem(kShapeWidth))
            size.width = w.r_data().c_int();
        if (const DovraField r = node.SelectItem(kShapeRadius))
            size.radius = r.r_data().c_int();
        SetSize(size);
    }
    if (const DovraField f = node.SelectItem(kShapeFont))
        m_font = f.r_data();
    if (const DovraField b = node.SelectItem(kShapeBrush))
        m_brush = b.r_data();
}

namespace {

// Texts of a figure's property rows.
struct SShapeTexts
{
    ShapeFigure figure;
    const char* caption;
    const char* group;
    const char* name;   // in the pens', fill's, font's and address' descriptions
    const char* radius; // the radius row (circle) or none
    // Height and width are either both set or both null; the row code tests the height alone
    // before it uses the two.
    const char* height;
    const char* width;
};
// Each ShapeFigure needs a row here, because LatchWithQelpropsWnd uses the row it looks up without
// a fallback.
constexpr SShapeTexts kShapeTexts[] = {
    {ShapeFigure::Circle, "Circle Drawing Tool", "Radius, Pens, Brushes and associated details", "circular shape",
     "Fixed radius of cicular shape", nullptr, nullptr},
    {ShapeFigure::Ellipse, "Ellipse Drawing Tool", "Width, Height, Pens, Brushes and associated details", "ellipse shape",
     nullptr, "Fixed height of ellipse shape", "Fixed width of ellipse shape"},
    {ShapeFigure::Block, "Block Drawing Tool", "Width, Height, Pens, Brushes and associated details", "block shape",
     nullptr, "Fixed height of block shape", "Fixed width of block shape"},
};

} // namespace

CMFCPropertyGridProperty* GraphDToolShape::LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty*)
{
    if (!window)
        return nullptr;
    const SShapeTexts* t = std::find_if(std::begin(kShapeTexts), std::end(kShapeTexts),
                                        [&](const SShapeTexts& r) { return r.figure == Figure(); });
    // The attributes of this field are handed to each row below; the mark among them is what
    // UpdateGridProps looks for when an edit comes back.
    const DovraField mark = RowMark(QStringLiteral("$DToolShape"));
    const QelpropsAttrList attrs(mark.r_Attr());
    const QString name = QString::fromLatin1(t->name);
    CMFCPropertyGridProperty* look = LatchCosmetics(window, QString::fromLatin1(t->caption), QString::fromLatin1(t->group));
    if (t->radius)
        window->AddItem(look, m_own.SelectItem(kShapeRadius), QStringLiteral("Radius"), QString::fromLatin1(t->radius), attrs);
    if (t->height) {
        window->AddItem(look, m_own.SelectItem(kShapeHeight), QStringLiteral("Height"), QString::fromLatin1(t->height), attrs);
        window->AddItem(look, m_own.SelectItem(kShapeWidth), QStringLiteral("Width"), QString::fromLatin1(t->width), attrs);
    }
    window->AddItem_PEN(look, CommonItem("PenDraw"), QStringLiteral("Draw Pen"),
                        QStringLiteral("Pen used to draw %1 boundary").arg(name), attrs);
    window->AddItem_PEN(look, CommonItem("PenEdit"), QStringLiteral("Edit Pen"),
                        QStringLiteral("Pen used to draw %1 edit annotations").arg(name), attrs);
    window->AddItem_BRUSHcrx(look, m_own.SelectItem(kShapeBrush), QStringLiteral("Fill Brush"),
                             QStringLiteral("Brush used to fill the %1").arg(name), attrs);
    window->AddItem_FONTcrx(look, m_own.SelectItem(kShapeFont), QStringLiteral("Text Font"),
                            QStringLiteral("Font used to generate %1 text").arg(name), attrs);
    window->AddItem(look, m_own.SelectItem(kShapeText1), QStringLiteral("Shape Text"), QStringLiteral("Internal shape labeling text"),
                    attrs);
    window->AddItem_URL(look, m_own.SelectItem(kShapeUrl), QStringLiteral("Reference URL"),
                        QStringLiteral("Reference URL with direct relationship to %1").arg(name), attrs);
    return nullptr;
}

// --- Mouse and hits ---------------------------------------------------------------------------

void GraphDToolShape::DoMouseMove(QPainter& g, const QPoint& point)
{
    // MoveTo receives world coordinates only, while the new size of an edge drag is worked out in
    // pixels, so the device point is kept before the base class handles the move.
    m_mouse = point;
    GraphDTool::DoMouseMove(g, point);
}

void GraphDToolShape::MoveTo(const QPointF& world)
{
    if (!IsPlaced()) {
        // The first move puts the centre under the mouse in the starting size.
        SShapeSize size = Size();
        // Width and height are reset to the starting 20 by 30 pixels; the radius stays as stored,
        // since size was filled from the current values.
        size.width = 20;
        size.height = 30;
        SetSize(size);
        SetCentre(world.x(), world.y());
    }
    // Read after the block above, so that a centre placed a moment ago is included.
    auto v = View();
    if (m_dragMode == ShapeDrag_Move) {
        SetCentre(world.x(), world.y());
        return;
    }
    // Takes the box and sizes as they are before this move. When the drag is not accepted, both
    // centre and size stay untouched.
    const SShapeEdgeDrag d = ShapeEdgeDrag(m_dragMode, Figure(), DeviceBox(), Size(), m_mouse);
    if (!d.accepted)
        return;
    // The centre goes half-way between the edge that stays and the mouse.
    if (m_dragMode == ShapeDrag_Left || m_dragMode == ShapeDrag_Right)
        v[0] = (GetMapAxisX()->Device2worldX(d.fixedEdge) + world.x()) * 0.5;
    else
        v[1] = (GetMapAxisY()->Device2worldY(d.fixedEdge) + world.y()) * 0.5;
    // One coordinate has changed and the other is as before: with the fixed edge at world 10 and
    // the mouse at 16, the centre goes to 13. Centre and size must change together, or the
    // opposite edge would wander during the drag.
    SetCentre(v[0], v[1]);
    SetSize(d.size);
}

int GraphDToolShape::HitInputs(double* out)
{
    const auto v = View();
    const SShapeSize size = Size();
    // These values, together with the axes, decide where the box lies. Being placed counts as an
    // input too, because HitBounds returns an empty box until then. The buffer needs room for six
    // doubles.
    out[0] = v[0];
    out[1] = v[1];
    out[2] = size.radius;
    out[3] = size.width;
    out[4] = size.height;
    out[5] = IsPlaced() ? 1 : 0;
    return 6;
}

DToolGeometry::SHitBox GraphDToolShape::HitBounds()
{
    // The handles lie on the box's edges; the context test grows the box by the grab.
    DToolGeometry::SHitBox box;
    if (!IsPlaced())
        return box;
    const SShapeBox d = DeviceBox();
    // The edges are widened to long long before the grab is added, so device coordinates near the
    // limits of int don't overflow. The min and max allow for edges in either order.
    box.Add(std::min(d.xl, d.xr) - (long long)kShapeGrab, std::min(d.yt, d.yb) - (long long)kShapeGrab,
            std::max(d.xl, d.xr) + (long long)kShapeGrab, std::max(d.yt, d.yb) + (long long)kShapeGrab);
    return box;
}

bool GraphDToolShape::RecordedHit(const QPoint& point) const
{
    return m_rect.PtInRect(point);
}

int GraphDToolShape::EditHitTest(unsigned, const QPoint& point)
{
    if (!IsMapped() || !IsPlaced())
        return 0;
    // The result is both the answer and the drag mode: 0 means no handle was hit, and then the
    // mode of the last grab stays.
    const int mode = ShapeHandleHit(DeviceBox(), point);
    if (!mode)
        return 0;
    m_dragMode = mode;
    return 1;
}

int GraphDToolShape::ContextHitTest(unsigned, const QPoint& point, int mode)
{
    if (!IsMapped() || !IsPlaced())
        return 0;
    // Mode 1 asks for the rectangle recorded by the last draw; other modes work out the box afresh
    // from the current centre and axes.
    if (mode == 1)
        return m_rect.PtInRect(point) ? 1 : 0;
    return ShapeContextHit(DeviceBox(), point) ? 1 : 0;
}

int GraphDToolShape::OpenLink()
{
    const QString url = Url();
    // Without an address nothing is posted and the caller gets 0, the same answer as for a failed
    // post.
    if (url.isEmpty())
        return 0;
    return CWndApp_PostHtmlURL(url, 0) ? 1 : 0;
}

// --- Drawing ------------------------------------------------------------------------------

void GraphDToolShape::DoDraw_Tool(QPainter& g)
{
    if (!IsMapped() || !IsPlaced())
        return;
    // The rectangle recorded from this box ends one pixel beyond xr and yb, because PtInRect
    // leaves out the right and bottom edges: with xr = 120 it ends at 121, and column 120 still
    // counts as a hit.
    const SShapeBox box = DeviceBox();
    // Recorded so that the address click lands on the figure.
    m_rect = RECT{box.xl, box.yt, box.xr + 1, box.yb + 1};
    const QPen pen = LinePen();
    const LOGBRUSHcrx record = Brush();
    QBrush fill;
    // A disabled brush leaves fill at its default, and the drawing below then passes no brush at
    // all.
    if (record.enabled)
        GDIp_SetBrushFromLogBrushCrx(fill, record);
    const SShapeSize size = Size();
    const int xm = box.XM(), ym = box.YM();

    g.save();
    switch (Figure()) {
    case ShapeFigure::Circle:
    case ShapeFigure::Ellipse: {
        // Both rectangles are centred on xm, ym. A radius of 15 at xm = 100 starts at 85 and is 30
        // wide; an ellipse 21 wide starts at 90, since 21 / 2 gives 10.
        const QRect oval = Figure() == ShapeFigure::Circle
                               ? QRect(xm - size.radius, ym - size.radius, 2 * size.radius, 2 * size.radius)
                               : QRect(xm - size.width / 2, ym - size.height / 2, size.width, size.height);
        // A filled figure has no outline.
        g.setPen(record.enabled ? QPen(Qt::NoPen) : pen);
        g.setBrush(record.enabled ? fill : QBrush(Qt::NoBrush));
        g.drawEllipse(oval);
        break;
    }
    case ShapeFigure::Block:
        // Unlike the ovals, a block hands over its outline pen even when it is filled; a null
        // pointer stands for no fill.
        GDIp_DrawRect(g, pen, box.xl, box.yb, box.xr, box.yt, record.enabled ? &fill : nullptr);
        break;
    }
    g.restore();

    // Drawn after the figure so that a fill can't cover the handles. They sit at the middle of the
    // four edges and at the centre, from the same box the handle test uses.
    if (IsFocusEoD()) {
        g.save();
        g.setPen(pen);
        g.setBrush(Qt::NoBrush);
        const QPoint handles[] = {{xm, box.yb}, {box.xr, ym}, {xm, ym}, {xm, box.yt}, {box.xl, ym}};
        for (const QPoint& h : handles)
            DoDraw_GHandle(g, h.x(), h.y(), 5);
        g.restore();
    }
}

std::vector<QPoint> GraphDToolShape::PlacedEnds()
{
    // The shape has a single placed point, its centre; the edges are left out because they follow
    // from pixel sizes.
    if (!IsMapped() || !IsPlaced())
        return {};
    const auto v = View();
    return {World2device(v[0], v[1])};
}
