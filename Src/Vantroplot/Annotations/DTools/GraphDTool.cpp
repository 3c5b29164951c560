/*
 * Gives the chart's drawing tools their common behaviour: values bound to nodes of a settings
 * tree, drawing, mouse moves, a quick hit check, property edits, and copy and paste.
 * CreateGridProps comes first, because it makes the nodes that painting, the setters and the
 * clipboard then work on. Axes, series and period units are reached through m_bind. The parts that
 * differ between tools (DeclareKind, DoDraw_Tool, MoveTo, StartAt, HitBounds, PasteKind) are
 * called from here at fixed points. Points change between world and pixels through the two mapped
 * axes, so mouse handling tests IsMapped before it converts.
 */
#include "Annotations/DTools/GraphDTool.h"

#include <QApplication>
#include <QWidget>

#include "DovraContent.h"
#include "DovrauiClipboard.h"
#include "DovrauiCommands.h"
#include "DovrauiDC.h"
#include "DovrauiWaitCursor.h"
#include "CQelpropertiesWnd.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"
#include "ObjectModel/VantroplotMenus.h"
#include "Qelpevent.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Stored names, sizes and defaults stay as saved charts have them.
constexpr SDToolKind kToolKinds[] = {
    {.code = DToolItem_Line, .prefix = "TLine", .kindText = "Line", .attribute = "$DToolLine", .copyText = "TLine",
     .popup = 1},
    {.code = DToolItem_Wedge, .prefix = "Wedge", .kindText = "Wedge", .attribute = "$DToolWedge",
     .copyText = "DToolWedge", .popup = 8},
    {.code = DToolItem_FibiVert, .prefix = "Fibonacci", .kindText = "Fibonacci", .attribute = "$Fibonacci",
     .copyText = "Fibonacci", .popup = 2},
    {.code = DToolItem_FibiHorz, .prefix = "FibiHorz", .kindText = "FibiHorz", .attribute = "$FibiHorz",
     .copyText = "FibiHorz", .popup = 3},
    {.code = DToolItem_FibiFans, .prefix = "FibiFans", .kindText = "FibiFans", .attribute = "$FibiFans",
     .copyText = "FibiFans", .popup = 4},
    {.code = DToolItem_SRBar, .prefix = "SRBar", .kindText = "SRBar", .attribute = "$TrendSRBar", .copyText = "SRBar",
     .popup = 5},
    {.code = DToolItem_PBar, .prefix = "PBar", .kindText = "PBar", .attribute = "$TrendPBar", .copyText = "PBar",
     .popup = 6},
    {.code = DToolItem_Circle, .prefix = "Circle", .kindText = "Circle", .attribute = "$DToolCircle",
     .copyText = "Circle", .popup = 11},
    {.code = DToolItem_Ellipse, .prefix = "Ellipse", .kindText = "Ellipse", .attribute = "$DToolEllipse",
     .copyText = "Ellipse", .popup = 12},
    {.code = DToolItem_Block, .prefix = "Block", .kindText = "Block", .attribute = "$DToolBlock", .copyText = "Block",
     .popup = 13},
    {.code = DToolItem_Tag, .prefix = "Tag", .kindText = "Tag", .attribute = "$DToolTag", .copyText = "Tag",
     .popup = 7},
    {.code = DToolItem_Flag, .prefix = "Flag", .kindText = "Flag", .attribute = "$DToolFlag", .copyText = "DToolFlag",
     .popup = 9},
    {.code = DToolItem_Channel, .prefix = "Channel", .kindText = "Channel", .attribute = "$DToolChannel",
     .copyText = "DToolChannel", .popup = 10},
};

// COLORREF keeps red in the low byte and blue in the third, so these read reversed against the
// usual RGB notation.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;

DovraData penData(const LOGPEN& pen)
{
    return DovraData(DovrauiRecord_Encode(pen), DovraType_Blob);
}

bool validPen(const DovraData& value)
{
    // Binding, row edits, UpdateGridProp and paste share this test, so each route refuses the same
    // values. The size is compared exactly: a longer or shorter blob fails before it is decoded.
    LOGPEN pen;
    return value.c_type() == DovraType_Blob && value.c_size() == kLOGPENSize && DovrauiRecord_FromData(value, pen);
}

// Does not return, so a caller may go on after it as if the tested condition held; SetNodeItem
// uses its item that way.
[[noreturn]] void refuse(const QString& module, const QString& message)
{
    Qelpevent::MakeEvent(Qelpevent::QelpeventError)
        .Module_(module)
        .Message(message)
        .Advice(QStringLiteral("The tool keeps its value"))
        .Throw();
}

} // namespace

const SDToolKind* DToolKind_Find(DToolItem_e code)
{
    // The answer points into the static table and stays valid for the whole run; an unknown code
    // gives null.
    for (const SDToolKind& k : kToolKinds)
        if (k.code == code)
            return &k;
    return nullptr;
}

int DToolClampSize(int size)
{
    // A size of 3 becomes 10 and one of 900 becomes 400; both bounds themselves are allowed.
    return std::clamp(size, 10, 400);
}

LOGFONTcrx DToolFontOf(const DovraData& value, const DovraData& fallback)
{
    // The fallback is decoded only when the value itself does not decode, and that second result
    // is not checked: pass a record known to decode, such as the one from DToolDefaultFontData.
    LOGFONTcrx f;
    if (!DovrauiRecord_FromData(value, f))
        DovrauiRecord_FromData(fallback, f);
    return f;
}

// Keeps up to 16 converted fonts so that repeated drawing does not convert the same record each
// time. The reference points into that store, and a later call with a new font may overwrite the
// slot, so use it at once or copy the font.
const QFont& DToolQFont(const LOGFONTW& font)
{
    struct Made
    {
        LOGFONTW record;
        QFont font;
    };
    // Never destroyed: fonts must not outlive the application's font database.
    constexpr size_t kMost = 16;
    // Reserving all 16 slots at the start keeps push_back from moving the elements, so references
    // given out earlier stay valid while the store fills.
    static auto* made = [] {
        auto* v = new std::vector<Made>();
        v->reserve(kMost);
        return v;
    }();
    static size_t next = 0;
    // The whole record is compared byte for byte. Two records that differ only in the bytes behind
    // the end of the face name count as two fonts, which costs a slot but never gives a wrong
    // font.
    for (const Made& m : *made)
        if (std::memcmp(&m.record, &font, sizeof font) == 0)
            return m.font;
    if (made->size() < kMost) {
        made->push_back({font, LOGFONTW_ToQFont(font)});
        return made->back().font;
    }
    // A full store replaces its slots in turn, 0 to 15 and then 0 again, no matter which font was
    // used last.
    Made& m = (*made)[next];
    next = (next + 1) % kMost;
    m = {font, LOGFONTW_ToQFont(font)};
    return m.font;
}

LOGBRUSHcrx DToolBrushOf(const DovraData& value)
{
    // The record starts as all zero; unlike DToolFontOf, there is no fallback for a value that
    // does not decode.
    LOGBRUSHcrx b{};
    DovrauiRecord_FromData(value, b);
    return b;
}

DovraData DToolDefaultFontData()
{
    LOGFONTcrx f = MakeLOGFONTcrx(12, 400, QStringLiteral("Arial"), 0);
    f.font.lfOutPrecision = 7;   // true-type only
    f.font.lfPitchAndFamily = 2; // variable pitch
    return DovraData(DovrauiRecord_Encode(f), DovraType_Blob);
}

// The kind needs an entry in kToolKinds, since m_kind is used later without a null test. The pens
// get their defaults here, before CreateGridProps binds them, so that a node with no usable pen
// has a value to fall back on. The tag is held twice: m_tag names the node, m_tagData is bound to
// its "Tag" row.
GraphDTool::GraphDTool(const QString& setName, const QString& tag, DToolItem_e kind)
    : m_kind(DToolKind_Find(kind)),
      m_guid(QUuid::createUuid()),
      m_setName(setName),
      m_placed(0),
      m_tagData(tag),
      m_penDraw(penData(MakeLOGPEN(0, 2, kRed))),
      m_penEdit(penData(MakeLOGPEN(2, 2, kBlue)))
{
    Q_ASSERT(m_kind);
    m_tag = tag;
    SetObjectType(QStringLiteral("DTool"));
}

GraphDTool::~GraphDTool() = default;

void GraphDTool::Refuse(const QString& module, const QString& message)
{
    refuse(module, message);
}

// --- Binding -----------------------------------------------------------------------------

void GraphDTool::DropUnfit(const DovraField& node, const QString& key, bool (*fits)(const DovraData&))
{
    // Has to run before the bind of the same key: a stored value the check refuses is deleted, so
    // the bind then finds no item and the member's default counts. A missing item is no error. The
    // event is not thrown, so one bad value does not stop the rest of the tool from being bound.
    const DovraField item = node.SelectItem(key);
    if (!item || fits(item.r_data()))
        return;
    node.Delete(key);
    Qelpevent::MakeEvent(Qelpevent::QelpeventError)
        .Module_(QStringLiteral("GraphDTool::CreateGridProps"))
        .Message(QStringLiteral("Drawing tool %1: \"%2\" holds no valid value").arg(m_tag, key))
        .Advice(QStringLiteral("The default is used"))
        .SetLast();
}

void GraphDTool::BindGeometry(const QString& key, DovraData& member)
{
    // A NaN, an infinity or a value of another type is removed here, before it can reach the axis
    // mapping as a coordinate.
    DropUnfit(m_own, key, [](const DovraData& v) { return v.c_type() == DovraType_Double && std::isfinite(v.c_double()); });
    m_own.BindItem(key, member);
}

bool GraphDTool::ViewMiddle(double& x, double& y)
{
    // Both axes are needed: without either, the answer is false and x and y stay as they were.
    // Limits of 10 and 30 give 20.
    GraphAxis* ax = GetMapAxisX();
    GraphAxis* ay = GetMapAxisY();
    if (!ax || !ay)
        return false;
    x = (ax->GetViewLimitMin() + ax->GetViewLimitMax()) * 0.5;
    y = (ay->GetViewLimitMin() + ay->GetViewLimitMax()) * 0.5;
    return true;
}

DovraField GraphDTool::CreateGridProps(GraphObject* parent, DovraField& node)
{
    // The node is declared on the first call only; a later call keeps m_own and binds the members
    // again. The kind attribute set here is what PasteGridProps looks for to recognise a saved
    // tool.
    if (!m_own) {
        m_own = node.DeclareItem(m_tag, DovraData(m_tag));
        m_own.r_Attr().DeclareItem(QString::fromLatin1(m_kind->attribute), DovraData(1));
    }
    DeclareKind();
    const QString placed = QStringLiteral("Placed");
    // A node with no "Placed" row whose geometry is not all zero counts as placed already. The
    // test has to follow DeclareKind, which sets up the kind's own items, and precede the bind,
    // after which the row can no longer be told to have been missing.
    if (!m_own.Exists(placed) && !GeometryIsZero())
        m_placed = 1;
    m_own.BindItem(placed, m_placed);

    if (!m_common)
        m_common = m_own.DeclareItem(QStringLiteral("TrendItem"), DovraData(QString()));
    m_common.BindItem(QStringLiteral("Tag"), m_tagData);
    m_bind.Bind(m_common);
    DropUnfit(m_common, QStringLiteral("PenDraw"), [](const DovraData& v) { return validPen(v); });
    DropUnfit(m_common, QStringLiteral("PenEdit"), [](const DovraData& v) { return validPen(v); });
    m_common.BindItem(QStringLiteral("PenDraw"), m_penDraw);
    m_common.BindItem(QStringLiteral("PenEdit"), m_penEdit);
    GraphObject::CreateGridProps(parent, m_common);
    // Taken last, so that the copy names all the items bound above; DoItemEscape keeps the items
    // that this copy names.
    m_escape = m_own.Clone();
    return m_own;
}

void GraphDTool::Attach2Form(GraphForm* form)
{
    m_bind.Attach(form);
}

void GraphDTool::SetMapAxisX(const QString& tag)
{
    m_bind.SetMapAxisX(tag);
}

void GraphDTool::SetMapAxisY(const QString& tag)
{
    m_bind.SetMapAxisY(tag);
}

GraphAxis* GraphDTool::GetMapAxisX()
{
    return m_bind.AxisX();
}

GraphAxis* GraphDTool::GetMapAxisY()
{
    return m_bind.AxisY();
}

void GraphDTool::SetDSeries(const QString& tag)
{
    m_bind.SetDSeries(tag);
}

GraphDSeries* GraphDTool::GetDSeries()
{
    return m_bind.Series();
}

// --- States and drawing --------------------------------------------------------------------

int GraphDTool::FocusEoD(int on)
{
    // Losing the focus also drops the saved picture and ends the edit, so that a later undo cannot
    // paint back an outdated background. Turning the focus on changes neither.
    if (!on) {
        GraphDItemBinding::DropImage(m_save);
        m_edit = 0;
    }
    m_focusEoD = on;
    return on;
}

int GraphDTool::DoItemEscape()
{
    // Keeps the items the copy names with the values the edit left.
    VantroField_AND(m_own, m_escape);
    // Attachment is asked again after the focus is dropped, so DoItemEdit runs only on a tool that
    // is still attached.
    if (IsAttached()) {
        FocusEoD(0);
        if (IsAttached())
            DoItemEdit(0);
    }
    return m_edit;
}

bool GraphDTool::Visible()
{
    // ShowsKept may change the stamp it is given. That change is of no interest here, while
    // AppendPaintKey compares the stamp before and after.
    quint32 stamp = m_own.ChangeStamp();
    return m_bind.ShowsKept(m_periodUnit, m_own, stamp);
}

void GraphDTool::DoDraw(QPainter& g)
{
    // Cleared before the tests, so a tool that is skipped does not keep the flag of an earlier
    // paint; it is set again only after the tool has been drawn.
    m_visible = 0;
    // A tool being placed shows from its first end on, while the mouse is over the chart.
    if (!Visible() || (!IsAttached() && !(IsPlaced() && IsFocusEoD())))
        return;
    // The clip is set between save and restore, so it does not carry over to whatever the same
    // painter draws next.
    g.save();
    g.setClipRect(PlotRect());
    DoDraw_Tool(g);
    g.restore();
    m_visible = 1;
}

// Appends the bytes that describe what the tool would paint, so that a caller can compare them
// with those of an earlier paint. Without a node the answer is false and the key is untouched. A
// hidden tool adds one bool and leaves the reach alone. Whatever new state DoDraw comes to depend
// on must be put in here too, or a change of it leaves the key the same.
bool GraphDTool::AppendPaintKey(QByteArray& key, QRect& reach, const SPaintKeyScope& scope)
{
    if (!m_own)
        return false;
    // A write under the node renews the stamp of every node above it: while the node
    // lies right under the set's and the set's stamp is what it was, so is the node's.
    const void* own = m_own.node();
    SStampSeen& seen = m_stampSeen;
    quint32 stamp = 0;
    if (scope.stamp && seen.scope == scope.node && seen.scopeStamp == scope.stamp && seen.node == own) {
        stamp = seen.stamp;
    } else {
        // The remembered stamp is cleared first and kept again only when both stamps are nonzero
        // and the node's parent is the scope's node. A node further down asks for its stamp on
        // each call.
        seen = SStampSeen{};
        stamp = m_own.ChangeStamp();
        if (scope.stamp && stamp && m_own.GetParent().node() == scope.node)
            seen = SStampSeen{.scope = scope.node, .scopeStamp = scope.stamp, .node = own, .stamp = stamp};
    }
    // Written into one record and appended once: a set asks a thousand tools per paint.
    char record[sizeof(bool) + sizeof(int) * 4 + sizeof(void*) * 3 + sizeof(SAxisMappingKey) * 2 + sizeof(double) * 4
                + sizeof(QRect) + sizeof(quint32)];
    qsizetype size = 0;
    // Copies raw bytes without a bounds check. The array above is the exact sum of what the
    // longest path puts in: one bool, four ints, three pointers, two mapping keys, four doubles, a
    // rectangle and a stamp. Another put needs its size added there.
    const auto put = [&](const auto& v) {
        std::memcpy(record + size, &v, sizeof v);
        size += qsizetype(sizeof v);
    };
    const quint32 before = stamp;
    const bool shown = m_bind.ShowsKept(m_periodUnit, m_own, stamp) && (IsAttached() || (IsPlaced() && IsFocusEoD()));
    // The rule latched a value: the set's stamp passed in is out of date.
    if (stamp != before)
        seen = SStampSeen{};
    put(shown);
    if (!shown) {
        key.append(record, size);
        return true;
    }
    const int states[] = {m_periodUnit, m_edit, IsFocusEoD(), int(IsAttached())};
    put(states);
    GraphAxis* x = m_bind.AxisX();
    GraphAxis* y = m_bind.AxisY();
    // The pointers go in even when null, so gaining, losing or swapping an axis changes the key
    // although no mapping follows.
    put(x);
    put(y);
    if (x && y) {
        put(x->MappingKey());
        put(y->MappingKey());
        // Kinds reach to the ends of the view.
        const double limits[] = {x->GetViewLimitMin(), x->GetViewLimitMax(), y->GetViewLimitMin(), y->GetViewLimitMax()};
        put(limits);
    }
    // DoDraw clips to the plot.
    const QRect plot = PlotRect();
    put(plot);
    // Widened by the whole plot rather than by the tool's own outline, because the clip is the
    // only limit known here for every kind.
    reach |= plot;
    // The node's change stamp stands for its content (every write through the tree
    // renews it: setters, edits of its rows, undo, paste, a direct write); a node that
    // cannot tell is described value by value.
    if (stamp) {
        put(own);
        put(stamp);
        key.append(record, size);
    } else {
        key.append(record, size);
        Dovra_AppendContent(m_own, key);
    }
    return true;
}

void GraphDTool::DoDraw_Save(QPainter& g, const RECT*)
{
    // A device that is no image keeps the copy saved before.
    if (dynamic_cast<QImage*>(g.device()))
        GraphDItemBinding::SaveImage(g, m_save);
}

void GraphDTool::DoDraw_Undo(QPainter& g)
{
    // The restored picture was saved without the tool's current drawing, so the tool no longer
    // counts as visible.
    GraphDItemBinding::RestoreImage(g, m_save);
    m_visible = 0;
}

void GraphDTool::DoMouseMove(QPainter& g, const QPoint& point)
{
    if (!m_edit && !IsVisibleDragDrop())
        return;
    // Device2world below uses both axes without a null test, so a tool that is not mapped has to
    // stop here.
    if (!IsMapped())
        return;
    // The order matters: the geometry moves first, then the saved picture wipes the old drawing,
    // then the tool is drawn at its new place. Restoring after the drawing would wipe the new one.
    // Without the focus, the tool is moved and wiped but not drawn again.
    MoveTo(Device2world(point));
    DoDraw_Undo(g);
    if (IsFocusEoD()) {
        g.save();
        g.setClipRect(PlotRect());
        DoDraw_Tool(g);
        g.restore();
    }
}

bool GraphDTool::PlaceStart(const QPoint& point)
{
    // Evaluated from left to right: StartAt gets a world point, which can be worked out only once
    // IsMapped has answered true. The tool is marked as placed only after StartAt accepts, and
    // from then on DoDraw may show it while it has the focus but is not attached.
    if (IsAttached() || !IsMapped() || !StartAt(Device2world(point)))
        return false;
    SetPlaced();
    return true;
}

void GraphDTool::DoDraw_GHandle(QPainter& g, int x, int y, int r)
{
    CDC_Circle(&g, x, y, r <= 0 ? 5 : r);
}

bool GraphDTool::MayHit(const QPoint& point)
{
    // A cheap test ahead of the exact one: a point outside the kept box cannot hit the tool. The
    // box is worked out again only when the tool's inputs or an axis mapping have changed, so
    // mouse moves over a still chart cost one comparison per tool.
    if (!IsMapped())
        return false;
    if (RecordedHit(point))
        return true;
    // HitInputs must write no more than kHitInputs values. Its count is compared too, since the
    // byte comparison covers only that many values and would accept a shorter list that matches
    // the start of the kept one.
    double inputs[kHitInputs];
    const int count = HitInputs(inputs);
    const SAxisMappingKey x = m_bind.AxisX()->MappingKey(), y = m_bind.AxisY()->MappingKey();
    // Values compared bit for bit: the same bits map to the same pixels.
    if (!m_hit.valid || count != m_hit.count || std::memcmp(inputs, m_hit.inputs, sizeof(double) * size_t(count)) != 0
        || !(x == m_hit.x) || !(y == m_hit.y)) {
        // HitBounds may depend on nothing but the inputs and the two mappings compared above; a
        // box that used anything else would go stale unnoticed.
        m_hit.box = HitBounds();
        m_hit.count = count;
        std::memcpy(m_hit.inputs, inputs, sizeof(double) * size_t(count));
        m_hit.x = x;
        m_hit.y = y;
        m_hit.valid = true;
    }
    return m_hit.box.Contains(point);
}

QRect GraphDTool::PlotRect()
{
    return m_bind.PlotRect();
}

QPointF GraphDTool::Device2world(const QPoint& p)
{
    // Both axes must be mapped. The x goes through the axis's place conversion and y through its
    // world conversion; World2device uses the matching pair, so a change to one of the two needs
    // the same change in the other.
    return QPointF(m_bind.AxisX()->Device2placeX(p.x()), m_bind.AxisY()->Device2worldY(p.y()));
}

QPoint GraphDTool::World2device(double x, double y)
{
    return QPoint(m_bind.AxisX()->Place2devX(x), m_bind.AxisY()->World2devY(y, 0));
}

LOGPEN GraphDTool::DrawPen() const
{
    // Starts from the constructor's default, because the result of the decode is not checked;
    // EditPen does the same with its own default.
    LOGPEN pen = MakeLOGPEN(0, 2, kRed);
    DovrauiRecord_FromData(m_penDraw, pen);
    return pen;
}

LOGPEN GraphDTool::EditPen() const
{
    LOGPEN pen = MakeLOGPEN(2, 2, kBlue);
    DovrauiRecord_FromData(m_penEdit, pen);
    return pen;
}

QPen GraphDTool::LinePen() const
{
    return LOGPEN_ToQPen(m_edit ? EditPen() : DrawPen());
}

// --- Properties and clipboard ----------------------------------------------------------------

int GraphDTool::UpdateGridProps(const DovraField& edited, unsigned)
{
    // Answers 1 when the row is one of the two pens, also when its value is refused, and 0 for
    // another row, which is only printed. A derived kind can therefore handle its own rows and
    // leave the rest to this method. Names are compared without regard to case.
    const QString name = edited.GetName();
    DovraData* pen = name.compare(QLatin1String("PenDraw"), Qt::CaseInsensitive) == 0 ? &m_penDraw
                     : name.compare(QLatin1String("PenEdit"), Qt::CaseInsensitive) == 0 ? &m_penEdit
                                                                                         : nullptr;
    if (!pen) {
        edited.Print(stdout);
        return 0;
    }
    const DovraData value = edited.r_data();
    if (!validPen(value)) {
        // Ends in Cancel and not in Throw: the refusal is dealt with here and the member keeps its
        // old pen.
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("GraphDTool::UpdateGridProps"))
            .Message(QStringLiteral("\"%1\" holds no pen record").arg(name))
            .Advice(QStringLiteral("The tool keeps its value"))
            .Cancel();
        return 1;
    }
    *pen = value;
    InvalidateParentWnd();
    return 1;
}

int GraphDTool::UpdateEditedItem(const QString& module, const DovraField& edited)
{
    // The setter refuses by throwing. The error is captured here, so a refused edit ends quietly
    // and only an accepted one redraws the window. The answer is 1 in both cases, as the row has
    // been dealt with.
    const std::optional<Qelpevent> refused = Qelpevent_Capture(module, [&] { UpdateGridProp(edited.GetName(), edited.r_data()); });
    if (refused)
        refused->Cancel();
    else
        InvalidateParentWnd();
    return 1;
}

void GraphDTool::SetNodeItem(const DovraField& node, const QString& module, const QString& name,
                             const DovraData& value, bool (*fits)(const QString&, const DovraData&))
{
    const DovraField item = node.SelectItem(name);
    if (!item)
        refuse(module, QStringLiteral("%1 grid property does not exist").arg(name));
    // Types must match exactly, with no conversion: an integer offered to an item that holds a
    // double is refused.
    const int stored = item.r_data().c_type();
    if (stored != value.c_type())
        refuse(module, QStringLiteral("%1 grid property type mismatch [%2 vs %3]").arg(name).arg(stored).arg(value.c_type()));
    if (fits && !fits(item.GetName(), value))
        refuse(module, QStringLiteral("%1 grid property holds no valid record").arg(name));
    // Reached only after the item has been found and its type and record checked, so a refused
    // value leaves it as it was.
    DovraData bound = item.r_data();
    bound = value;
}

void GraphDTool::UpdateGridProp(const QString& name, const DovraData& value)
{
    SetNodeItem(m_common, QStringLiteral("GraphDTool::UpdateGridProp"), name, value,
                [](const QString& key, const DovraData& v) {
                    // Only the two pens get a record check; the other items under "TrendItem" need
                    // to exist and match in type.
                    const bool pen = key.compare(QLatin1String("PenDraw"), Qt::CaseInsensitive) == 0
                                     || key.compare(QLatin1String("PenEdit"), Qt::CaseInsensitive) == 0;
                    return !pen || validPen(v);
                });
}

bool GraphDTool::AcceptsPaste(const QString& value) const
{
    return value.compare(GetDToolType(), Qt::CaseInsensitive) == 0;
}

void GraphDTool::PasteGridProps(DovraField& node, int flag)
{
    const QString module = QStringLiteral("GraphDTool::PasteGridProps");
    // A copy of one tool comes as "GraphDTools" holding the kind's text; a tool of a
    // copied set comes as its saved node, known by its kind attribute.
    const bool copied = node.r_name().c_wcsicmp(QStringLiteral("GraphDTools")) == 0 && AcceptsPaste(node.r_data().c_wstr());
    // The attribute is the one CreateGridProps puts on the node, so a saved line is taken by a
    // line tool and not by a wedge.
    const bool saved = m_kind->attribute && node.r_Attr().Exists(QString::fromLatin1(m_kind->attribute));
    // A node of another kind is printed and ignored, not refused, so pasting it raises no error.
    if (!copied && !saved) {
        node.Print(stdout, 0);
        return;
    }
    // Every value is checked before any is taken: a refused paste changes nothing.
    const DovraField common = node.SelectItem(QStringLiteral("TrendItem"));
    for (const char* key : {"PenDraw", "PenEdit"})
        if (const DovraField pen = common.SelectItem(QString::fromLatin1(key)); pen && !validPen(pen.r_data()))
            refuse(module, QStringLiteral("\"%1\" of the pasted %2 holds no pen record").arg(QString::fromLatin1(key), GetDToolType()));
    // Runs before the pens are taken, so if the kind refuses by throwing, the pens are still the
    // old ones.
    PasteKind(node);
    if (common) {
        // A pen missing from the pasted node leaves the tool's present pen in place.
        if (const DovraField pen = common.SelectItem(QStringLiteral("PenDraw")))
            m_penDraw = pen.r_data();
        if (const DovraField pen = common.SelectItem(QStringLiteral("PenEdit")))
            m_penEdit = pen.r_data();
        // Only a nonzero flag takes over the series. OnObjectPaste passes 0, so a tool that is
        // pasted onto stays with its own series.
        if (flag)
            if (const DovraField series = common.SelectItem(QStringLiteral("DSeriesTag")))
                SetDSeries(series.r_data().c_wstr());
    }
    InvalidateParentWnd();
}

int GraphDTool::Copy2Clipboard()
{
    // Labels the copy with the table's copyText, while OnObjectCopy uses GetDToolType, the text
    // that AcceptsPaste compares with. For some kinds copyText differs from kindText, as with
    // "DToolWedge" and "Wedge".
    GraphObject::Copy2Clipboard(QStringLiteral("GraphDTools"), QString::fromLatin1(m_kind->copyText), m_own);
    return 1;
}

void GraphDTool::OnObjectCopy()
{
    GraphObject::Copy2Clipboard(QStringLiteral("GraphDTools"), GetDToolType(), m_own);
}

void GraphDTool::OnObjectPaste()
{
    // Runs inside the guard because PasteGridProps refuses a bad pen by throwing, and this is a
    // command handler.
    Qelpevent_Guard(QStringLiteral("GraphDTool::OnObjectPaste"), [&] {
        DovraField field = GraphDItemBinding::ClipboardField(GetParentWnd());
        if (!field)
            return;
        if (field.r_name().c_wcsicmp(QStringLiteral("GraphDTools")) != 0 && field.r_data().c_wcsicmp(GetDToolType()) != 0)
            return;
        PasteGridProps(field, 0);
    });
}

void GraphDTool::OnUpdateObjectPaste(VantroCmdUI& ui)
{
    const QString kind = LastCopiedKind();
    const QString text = LastCopiedText();
    // Enabled only when the last copy is a drawing tool of exactly this type. The caption is set
    // after any copy that has a text, so the entry can name what was copied even while it is
    // disabled.
    ui.Enable(kind == QLatin1String("GraphDTools") && text == GetDToolType());
    if (!text.isEmpty())
        ui.SetText(PasteCommandText());
}

QMenu* GraphDTool::DoContextMenu(QWidget* window, QPoint&)
{
    // Loaded on first use and then kept; if loading fails, the next call tries again and this one
    // answers null. A line has popup 1 and gets submenu 0, a wedge has popup 8 and gets submenu 7.
    if (!m_menu)
        m_menu = Vantroplot_LoadMenu(IDR_DTOOLS_MENU, window);
    // Position 0 of the resource is a plain entry: position p is the (p - 1)th popup.
    return m_menu && m_kind->popup >= 1 ? VantroMenu_SubMenu(m_menu, m_kind->popup - 1) : nullptr;
}

CMFCPropertyGridProperty* GraphDTool::LatchCosmetics(CQelpropertiesWnd* window, const QString& caption,
                                                     const QString& description)
{
    window->SetComboTag(caption);
    return window->AddGroup_HEADING(nullptr, QStringLiteral("Cosmetics"), description);
}

DovraField GraphDTool::RowMark(const QString& attribute)
{
    // The holder is a free-standing field, not part of the tool's node, so marking rows with it
    // adds nothing to what the tool stores.
    DovraField holder(QStringLiteral("Rows"));
    holder.r_Attr().DeclareItem(attribute, DovraData(1));
    return holder;
}

void GraphDTool::OnDToolContextRange(unsigned command)
{
    // The command is read relative to ID_DToolShowYearly. OnUpdateDToolContextRange has to pass
    // the same base, or the entry shown as checked would not be the unit that is toggled.
    m_bind.ToggleUnit(command, ID_DToolShowYearly);
    InvalidateParentWnd();
}

void GraphDTool::OnUpdateDToolContextRange(VantroCmdUI& ui)
{
    m_bind.UpdateUnitCommand(ui, ID_DToolShowYearly);
}
