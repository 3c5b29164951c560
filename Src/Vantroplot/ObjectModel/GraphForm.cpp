/*
 * Holds one chart pane: its four axis sides and its lists of series, markups, shades, labels, tool
 * sets and curve sets, which it finds by tag or point, lays out and paints. Series, markups and
 * shades are stored with their axis tags, which are resolved to axis addresses again as axes
 * change or at painting. RecalcLayout collects the axis depths and settles the margins that give
 * m_clientRect, on which painting and clipping rely. Shared bars are loaded into the series, cut
 * at the replay cursor. DoDraw_All paints from the backdrop upwards and can reuse a kept backdrop.
 */
#include "ObjectModel/GraphForm.h"

#include "ObjectModel/GDIpDirect.h"
#include "ObjectModel/GraphPaintMemo.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphFormDCurves.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphFormShades.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/GraphOHLCvsDSet.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiText.h"
#include "Qelpevent.h"

#include <QPainter>
#include <algorithm>
#include <utility>
#include <cfloat>
#include <climits>

namespace GraphForm_detail {

LOGBRUSHcrx defaultBackgroundBrush()
{
    return MakeLOGBRUSHcrx(BS_SOLID, 0xF4F4F4, 0, 10, 1);
}

// Answers the stored brush, or the default one when the value is not a blob of exactly the
// record's size, so callers get a usable brush whatever the property holds.
LOGBRUSHcrx readBrush(const DovraData& value)
{
    LOGBRUSHcrx brush = defaultBackgroundBrush();
    if (value.c_type() == kDovraBlobType && value.c_size() == kLOGBRUSHcrxSize)
        DovrauiRecord_Decode(value.c_vBlob(), value.c_size(), brush);
    return brush;
}

// Takes entries from the head and appends each non-matching one at the tail until
// the first match, which is taken out: the entries after it come first afterwards.
template <class T, class Match>
T rotateRemove(std::vector<T>& list, Match match, T none)
{
    // The length is taken before the loop because the list shrinks and grows inside it: n turns
    // look at each entry at most once. With a, b, c, d and a match on c, a and b move to the tail,
    // c is taken out and d, a, b remain.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        T entry = list.front();
        list.erase(list.begin());
        if (match(entry))
            return entry;
        list.push_back(entry);
    }
    // Without a match all n entries have gone round once, so the list is back in its former order.
    return none;
}

}   // namespace GraphForm_detail

// Passes the base class's map and no entries of its own. The static is built on the first call and
// shared by all panes, so the returned address stays valid.
const Qelp_SNKMAP* GraphForm::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(GraphObject::QelpeerSnkMap(), {});
    return &map;
}

// The name doubles as object type and unique key. m_backdrop is created here and the paint methods
// use it without a null test, so it must exist for the pane's whole life.
GraphForm::GraphForm(const QString& name, const RECT* rect)
    : GraphObject(nullptr, rect, 0),
      m_name(name),
      m_innerBrush(DovrauiRecord_ToData(GraphForm_detail::defaultBackgroundBrush())),
      m_outerBrush(DovrauiRecord_ToData(GraphForm_detail::defaultBackgroundBrush())),
      m_backdrop(std::make_unique<GraphPaintMemo>())
{
    SetObjectType(name);
    SetUniqueKey(name);
    // Until the first margin layout the client area is the whole pane.
    m_clientRect = m_rect;
}

GraphForm::~GraphForm()
{
    // Members release their references on the pane while it goes: keep the count
    // from reaching zero a second time.
    m_refCount = 1 << 24;
    // The neighbours are joined to each other first, so the chain no longer leads to this pane
    // while its members are let go.
    UnlinkForm();
    DetachAll();
}

// Lets go of everything the pane holds and leaves it empty but usable. The lists are cleared after
// their loops, so a second call, such as the destructor's after an explicit one, finds nothing to
// release twice.
void GraphForm::DetachAll()
{
    // Members drop their references on the pane below: a guard keeps the count off
    // zero meanwhile, while their decrements still count.
    constexpr int kGuard = 1 << 20;
    m_refCount += kGuard;
    for (auto& e : m_series) {
        auto* s = static_cast<GraphDSeries*>(e.object);
        // Unregistering and detaching come before Release, which may destroy the series. The
        // GetForm test leaves alone a series that meanwhile belongs to another pane.
        UnregisterTarget(s);
        if (s->GetForm() == this)
            s->Attach2Form(nullptr);
        s->Release();
    }
    m_series.clear();
    for (auto& e : m_markups) {
        auto* m = static_cast<GraphMarkup*>(e.object);
        // A property page may still show this markup's record, so it is dropped by GUID while the
        // markup can still be asked for it.
        CQelpropertiesWnd::DropDefaultList(m->GetGUID());
        UnregisterTarget(m);
        if (m->GetForm() == this)
            m->Attach2Form(nullptr);
        m->Release();
    }
    m_markups.clear();
    for (GraphLabel* l : m_labels)
        l->Release();
    m_labels.clear();
    for (auto& e : m_shades) {
        auto* set = static_cast<GraphFormShades*>(e.object);
        if (set->GetForm() == this)
            set->Attach2Form(nullptr);
        set->Release();
    }
    m_shades.clear();
    for (GraphFormDTools* set : m_dtools) {
        if (set->GetForm() == this)
            set->Attach2Form(nullptr);
        set->Release();
    }
    m_dtools.clear();
    for (GraphFormDCurves* set : m_dcurves) {
        if (set->GetForm() == this)
            set->Attach2Form(nullptr);
        set->Release();
    }
    m_dcurves.clear();
    // The axes go after the series and markups that are mapped onto them, so those are detached
    // while their axes still exist.
    for (GraphAxis*& axis : m_axes) {
        if (axis)
            axis->Release();
        axis = nullptr;
    }
    if (m_bars)
        m_bars->Release();
    m_bars = nullptr;
    // A plain subtraction: the count ends lower by what the members dropped, and reaching zero
    // here does not by itself destroy the pane.
    m_refCount -= kGuard;
}

// Joins the neighbours to each other and clears both links, so calling it again, or on a pane that
// stands alone, changes nothing.
void GraphForm::UnlinkForm()
{
    if (m_prev)
        m_prev->m_next = m_next;
    if (m_next)
        m_next->m_prev = m_prev;
    m_prev = m_next = nullptr;
}

// Prepares the pane's property node and binds the two brushes. The node is declared on the first
// call and reused afterwards; the brushes are bound under the node in m_globals, not under the
// pane's own one.
DovraField GraphForm::CreateGridProps(GraphObject* parent, DovraField& node)
{
    if (!m_formProps)
        m_formProps = node.DeclareItem(QStringLiteral("GraphForm"));
    GraphObject::CreateGridProps(parent, m_formProps);
    m_sharedProps = m_globals.DeclareItem(QStringLiteral("GraphForm"));
    const QString legacy = QStringLiteral("BGBrush");
    DovraField old = m_formProps.SelectItem(legacy);
    // The name is compared once more, so that a field is renamed or dropped only if it really is
    // called BGBrush. An existing IBGBrush wins and the old field goes; otherwise the old field
    // takes the new name and keeps its value.
    if (old && old.GetName().compare(legacy, Qt::CaseInsensitive) == 0) {
        if (m_formProps.Exists(QStringLiteral("IBGBrush")))
            old.Drop();
        else
            old.r_name().c_name(QStringLiteral("IBGBrush"), 0);
    }
    if (m_sharedProps) {
        m_sharedProps.BindItem(QStringLiteral("IBGBrush"), m_innerBrush);
        m_sharedProps.BindItem(QStringLiteral("OBGBrush"), m_outerBrush);
    }
    return m_formProps;
}

// Returns 1 when the field names one of the two brushes, even if its value is refused, and 0 for
// any other field. A refused value leaves the stored brush as it was.
int GraphForm::UpdateGridProps(const DovraField& edited, unsigned)
{
    const QString name = edited.GetName();
    DovraData* target = nullptr;
    if (name.compare(QStringLiteral("IBGBrush"), Qt::CaseInsensitive) == 0)
        target = &m_innerBrush;
    else if (name.compare(QStringLiteral("OBGBrush"), Qt::CaseInsensitive) == 0)
        target = &m_outerBrush;
    if (!target)
        return 0;
    LOGBRUSHcrx brush;
    // An edit of another type or size is refused (recorded as the last error).
    if (DovrauiRecord_FromData(edited.r_data(), brush))
        *target = DovrauiRecord_ToData(brush);
    InvalidateParentWnd();
    return 1;
}

// Clearing is applied after setting, so a bit given in both ends up off: set 3 with clear 1 leaves
// bit 2 on and bit 1 off.
unsigned GraphForm::SetStyle(unsigned set, unsigned clear)
{
    m_style = (m_style | set) & ~clear;
    return m_style;
}

LOGBRUSHcrx GraphForm::GetInnerBrush() const
{
    return GraphForm_detail::readBrush(m_innerBrush);
}

LOGBRUSHcrx GraphForm::GetOuterBrush() const
{
    return GraphForm_detail::readBrush(m_outerBrush);
}

// --- Axes ---------------------------------------------------------------------------------

GraphAxis* GraphForm::axisByTag(const QString& tag) const
{
    // An empty tag means no axis. Without this test an entry stored without a tag would be mapped
    // onto the first axis whose own tag is empty.
    if (tag.isEmpty())
        return nullptr;
    for (GraphAxis* axis : m_axes)
        if (axis && axis->GetTag() == tag)
            return axis;
    return nullptr;
}

// Puts the axis on a side: 0 bottom, 1 left, 2 top, 3 right. No reference is added, so the pane
// takes over the caller's and releases it when the axis is replaced or the pane is emptied. A side
// out of range, or a taken side without replace, raises an event.
GraphAxis* GraphForm::AttachAxis(GraphAxis* axis, int side, int replace)
{
    if (!axis)
        return nullptr;
    if (side < 0 || side > 3)
        Qelpevent::MakeEvent(1).Module_(QStringLiteral("GraphForm::AttachAxis"))
            .Message("Axis side %i out of range (0 to 3)", side).Throw(true);
    if (m_axes[side]) {
        if (!replace)
            Qelpevent::MakeEvent(1).Module_(QStringLiteral("GraphForm::AttachAxis"))
                .Message("Axis already attached to axis %i", side).Throw(true);
        GraphAxis* old = m_axes[side];
        // The slot is emptied before Release, so nothing that looks up an axis during the release
        // finds the old one.
        m_axes[side] = nullptr;
        old->Release();
    }
    // The side is given with zero sizes for now; the real place comes from RecalcLayout_Margins,
    // which the GRM_Margins bit below asks for.
    axis->SetSize(side, 0, 0, 0, 0);
    m_axes[side] = axis;
    axis->CreateGridProps(this, m_formProps);
    // Series mapped by tag onto the side's old axis must not keep its address.
    RemapDSeries();
    SetRecalcMask(GRM_Margins, 0);
    return axis;
}

// Takes the axis out and hands it back unreleased, so the pane's reference passes to the caller.
// The series are mapped again first, which gives null, or another axis of the same tag, in place
// of the removed one.
GraphAxis* GraphForm::RemoveAxis(const QString& tag)
{
    for (GraphAxis*& axis : m_axes) {
        if (axis && axis->GetTag() == tag) {
            GraphAxis* removed = axis;
            axis = nullptr;
            RemapDSeries();
            return removed;
        }
    }
    return nullptr;
}

// Swaps in a new axis for the one with the same tag and keeps its side. Returns null and changes
// nothing if no side carries that tag; if several do, the highest side is taken.
GraphAxis* GraphForm::ReplaceAxis(GraphAxis* axis)
{
    if (!axis)
        return nullptr;
    int side = -1;
    for (int i = 0; i < 4; ++i)
        if (m_axes[i] && m_axes[i]->GetTag() == axis->GetTag())
            side = i;
    if (side < 0)
        return nullptr;
    GraphAxis* old = m_axes[side];
    // With the slot emptied by hand, AttachAxis can be called without replace and does not release
    // the old axis. It has to stay alive through the loop below, which compares addresses with it.
    m_axes[side] = nullptr;
    AttachAxis(axis, side, 0);
    for (auto& e : m_series) {
        auto* s = static_cast<GraphDSeries*>(e.object);
        bool mapped = false;
        if (s->GetMapAxisX() == old || e.xTag == axis->GetTag()) {
            s->SetMapAxisX(axis);
            mapped = true;
        }
        if (s->GetMapAxisY() == old || e.yTag == axis->GetTag()) {
            s->SetMapAxisY(axis);
            mapped = true;
        }
        // Attached once per series, even when both its directions use this axis.
        if (mapped)
            axis->AttachDSeries(s);
    }
    // Released last, when no series of this pane is mapped onto it any more.
    old->Release();
    return axis;
}

GraphAxis* GraphForm::SelectAxis(const QString& tag) const
{
    return axisByTag(tag);
}

GraphAxis* GraphForm::SelectAxis(int side) const
{
    return side >= 0 && side < 4 ? m_axes[side] : nullptr;
}

// Axes for which IsObjectEoD() is false are passed over, so they cannot be hit. Where rectangles
// overlap, the lowest side number wins.
GraphAxis* GraphForm::SelectAxis(const QPoint& point, int) const
{
    for (GraphAxis* axis : m_axes)
        if (axis && axis->IsObjectEoD() && axis->GetObjectRect().PtInRect(point))
            return axis;
    return nullptr;
}

// Steps through the sides with a position from 1 to 4, starting at 1 and set to 0 after the last.
// A null result with a position other than 0 is just an empty side, so a loop must end on the
// position and not on the pointer.
GraphAxis* GraphForm::GetNextAxis(int& pos) const
{
    if (pos < 1 || pos > 4) {
        pos = 0;
        return nullptr;
    }
    GraphAxis* axis = m_axes[pos - 1];
    pos = pos == 4 ? 0 : pos + 1;
    return axis;
}

// --- Series -------------------------------------------------------------------------------

void GraphForm::remapEntry(MappedEntry& entry)
{
    auto* s = static_cast<GraphDSeries*>(entry.object);
    s->SetMapAxisX(axisByTag(entry.xTag));
    s->SetMapAxisY(axisByTag(entry.yTag));
}

void GraphForm::RemapDSeries()
{
    for (auto& e : m_series)
        remapEntry(e);
}

// Takes a reference of its own, links the series to the pane and brings it up to the pane's state:
// axes, units, replay cursor and bars. Null is passed through. The same series is not looked for,
// so attaching it twice makes two entries.
GraphDSeries* GraphForm::AttachDSeries(GraphDSeries* series, const QString& xTag, const QString& yTag)
{
    if (!series)
        return nullptr;
    m_series.push_back(MappedEntry{series, xTag, yTag});
    series->AddRef();
    series->Attach2Form(this);
    // Must come before the units are compared, since the recalculation bits below go to the axes
    // that this call finds.
    remapEntry(m_series.back());
    if (series->GetPUnits() != m_pUnits) {
        series->SetPUnits(m_pUnits);
        if (series->GetMapAxisX())
            series->GetMapAxisX()->SetRecalcMask(GRM_Scale | GRM_Labels, 0);
        if (series->GetMapAxisY())
            series->GetMapAxisY()->SetRecalcMask(GRM_Scale | GRM_Labels, 0);
    }
    RegisterTarget(series, QELP_REGID);
    series->SetReplayCursor(m_replayIndex, m_replayDate);
    // The first series attached gives the main tag; later ones leave it alone.
    if (m_mainSeriesTag.isEmpty())
        m_mainSeriesTag = series->GetTag();
    // Only an empty series is filled from the shared bars, so one that brings its own data keeps
    // it. During a replay it gets the bars as they stood at the cursor.
    if (m_bars && series->isEmpty())
        m_bars->LoadOHLCvsDSet(series, barsCursor());
    return series;
}

GraphDSeries* GraphForm::SelectDSeries(const QString& tag) const
{
    for (const auto& e : m_series) {
        auto* s = static_cast<GraphDSeries*>(e.object);
        if (s->GetTag() == tag)
            return s;
    }
    return nullptr;
}

// Asks the series in list order, so the earliest one wins where several lie under the point. Tool
// and curve sets are asked in the opposite order.
GraphDSeries* GraphForm::SelectDSeries(const QPoint& point, int flag) const
{
    for (const auto& e : m_series) {
        auto* s = static_cast<GraphDSeries*>(e.object);
        if (s->SelectItem(point, flag))
            return s;
    }
    return nullptr;
}

GraphDSeries* GraphForm::SelectDSeries(unsigned id) const
{
    for (const auto& e : m_series)
        if (e.object->GetObjectID() == id)
            return static_cast<GraphDSeries*>(e.object);
    return nullptr;
}

// Removal goes through rotateRemove, so the series after the removed one now come first. Drawing
// order and the positions of GetNextDSeries change with it.
GraphDSeries* GraphForm::RemoveDSeries(const QString& tag)
{
    MappedEntry none{nullptr, QString(), QString()};
    MappedEntry e = GraphForm_detail::rotateRemove(
        m_series, [&](const MappedEntry& x) { return static_cast<GraphDSeries*>(x.object)->GetTag() == tag; }, none);
    auto* s = static_cast<GraphDSeries*>(e.object);
    if (!s)
        return nullptr;
    // The axis addresses are cleared because the pane will no longer remap this series when an
    // axis goes.
    s->SetMapAxisX(nullptr);
    s->SetMapAxisY(nullptr);
    UnregisterTarget(s);
    // Once the pane lets go, a series that lives on must not keep it alive or point at it.
    if (s->GetRefCount() > 1 && s->GetForm() == this)
        s->Attach2Form(nullptr);
    s->Release();
    return s;
}

// Walks the list with a position that starts at 1: three series give 1, 2, 3 and then 0. The
// position becomes 0 together with the last series, so that series is still to be handled. An
// empty list gives null at once.
GraphDSeries* GraphForm::GetNextDSeries(int& pos) const
{
    if (pos < 1 || pos > int(m_series.size())) {
        pos = 0;
        return nullptr;
    }
    auto* s = static_cast<GraphDSeries*>(m_series[size_t(pos - 1)].object);
    pos = pos == int(m_series.size()) ? 0 : pos + 1;
    return s;
}

// --- Markups ------------------------------------------------------------------------------

GraphMarkup* GraphForm::AttachMarkup(GraphMarkup* markup, const QString& xTag, const QString& yTag)
{
    if (!markup)
        return nullptr;
    m_markups.push_back(MappedEntry{markup, xTag, yTag});
    markup->AddRef();
    markup->Attach2Form(this);
    markup->SetMapAxisX(axisByTag(xTag));
    markup->SetMapAxisY(axisByTag(yTag));
    RegisterTarget(markup, QELP_REGID);
    markup->SetReplayCursor(m_replayIndex, m_replayDate);
    if (m_mainMarkupTag.isEmpty())
        m_mainMarkupTag = markup->GetTag();
    return markup;
}

// Compares what RefreshTag() returns and not a tag read with GetTag(), as RemoveMarkup does, so
// both find the same markup for a given tag.
GraphMarkup* GraphForm::SelectMarkup(const QString& tag) const
{
    for (const auto& e : m_markups) {
        auto* m = static_cast<GraphMarkup*>(e.object);
        if (m->RefreshTag() == tag)
            return m;
    }
    return nullptr;
}

GraphMarkup* GraphForm::SelectMarkup(const QPoint& point, int flag) const
{
    for (const auto& e : m_markups) {
        auto* m = static_cast<GraphMarkup*>(e.object);
        // The hit test needs the markup's current shape, and a point may be asked for before the
        // next paint has worked it out.
        m->EnsureCalculated();
        if (m->SelectItem(point, flag))
            return m;
    }
    return nullptr;
}

// The markup is returned with the reference taken by AttachMarkup still counted; no Release is
// made here. As in RemoveDSeries, the remaining entries may change their order.
GraphMarkup* GraphForm::RemoveMarkup(const QString& tag)
{
    MappedEntry none{nullptr, QString(), QString()};
    MappedEntry e = GraphForm_detail::rotateRemove(
        m_markups, [&](const MappedEntry& x) { return static_cast<GraphMarkup*>(x.object)->RefreshTag() == tag; }, none);
    auto* m = static_cast<GraphMarkup*>(e.object);
    if (m) {
        // A property page showing the markup's record goes with it.
        CQelpropertiesWnd::DropDefaultList(m->GetGUID());
        // A removed markup is no longer remapped at painting, so it must not keep the address of
        // an axis that may go before it does.
        m->SetMapAxisX(nullptr);
        m->SetMapAxisY(nullptr);
        UnregisterTarget(m);
    }
    return m;
}

GraphMarkup* GraphForm::GetNextMarkup(int& pos) const
{
    if (pos < 1 || pos > int(m_markups.size())) {
        pos = 0;
        return nullptr;
    }
    auto* m = static_cast<GraphMarkup*>(m_markups[size_t(pos - 1)].object);
    pos = pos == int(m_markups.size()) ? 0 : pos + 1;
    return m;
}

// --- Tool and curve sets ------------------------------------------------------------------

GraphFormDTools* GraphForm::AttachDTools(GraphFormDTools* set, const QString&, const QString&)
{
    if (!set)
        return nullptr;
    m_dtools.push_back(set);
    set->AddRef();
    set->Attach2Form(this);
    return set;
}

GraphFormDCurves* GraphForm::AttachDCurves(GraphFormDCurves* set, const QString&, const QString&)
{
    if (!set)
        return nullptr;
    m_dcurves.push_back(set);
    set->AddRef();
    set->Attach2Form(this);
    return set;
}

GraphFormDTools* GraphForm::SelectDTools(const QString& tag) const
{
    for (GraphFormDTools* set : m_dtools)
        if (set->GetTag() == tag)
            return set;
    return nullptr;
}

GraphFormDCurves* GraphForm::SelectDCurves(const QString& tag) const
{
    for (GraphFormDCurves* set : m_dcurves)
        if (set->GetTag() == tag)
            return set;
    return nullptr;
}

GraphObject* GraphForm::SelectDTools(int kind, const QPoint& point, int flag) const
{
    // A later set is drawn over an earlier one.
    for (auto it = m_dtools.rbegin(); it != m_dtools.rend(); ++it)
        if (GraphObject* hit = (*it)->SelectItem(kind, point, flag))
            return hit;
    return nullptr;
}

// Searched from the last set to the first, because later sets are drawn over earlier ones and the
// topmost hit should win.
GraphObject* GraphForm::SelectDCurves(int kind, const QPoint& point, int flag) const
{
    for (auto it = m_dcurves.rbegin(); it != m_dcurves.rend(); ++it)
        if (GraphObject* hit = (*it)->SelectItem(kind, point, flag))
            return hit;
    return nullptr;
}

// Returns the set without a Release, so the reference taken at attaching goes along with the
// pointer. Null means no set has that tag, and the order is then unchanged.
GraphFormDTools* GraphForm::RemoveDTools(const QString& tag)
{
    return GraphForm_detail::rotateRemove(
        m_dtools, [&](GraphFormDTools* x) { return x->GetTag() == tag; }, static_cast<GraphFormDTools*>(nullptr));
}

GraphFormDCurves* GraphForm::RemoveDCurves(const QString& tag)
{
    return GraphForm_detail::rotateRemove(
        m_dcurves, [&](GraphFormDCurves* x) { return x->GetTag() == tag; }, static_cast<GraphFormDCurves*>(nullptr));
}

// --- Shades -------------------------------------------------------------------------------

GraphFormShades* GraphForm::AttachShades(GraphFormShades* set, const QString& xTag, const QString& yTag)
{
    if (!set)
        return nullptr;
    for (auto& e : m_shades) {
        if (e.object == set) {
            e.xTag = xTag;
            e.yTag = yTag;
            return set;
        }
    }
    m_shades.push_back(MappedEntry{set, xTag, yTag});
    set->AddRef();
    set->Attach2Form(this);
    return set;
}

void GraphForm::DetachShades(GraphFormShades* set)
{
    for (auto it = m_shades.begin(); it != m_shades.end();) {
        if (it->object == set) {
            // The entry leaves the list before Release, which may destroy the set. erase returns
            // the next position, so the walk goes on with a valid iterator.
            it = m_shades.erase(it);
            if (set->GetForm() == this && set->GetRefCount() > 1)
                set->Attach2Form(nullptr);
            set->Release();
        } else {
            ++it;
        }
    }
}

GraphFormShades* GraphForm::SelectShades(const QString& tag) const
{
    for (const auto& e : m_shades) {
        auto* set = static_cast<GraphFormShades*>(e.object);
        if (set->GetTag() == tag)
            return set;
    }
    return nullptr;
}

GraphFormShades* GraphForm::SelectShades(const QPoint& point) const
{
    for (const auto& e : m_shades) {
        auto* set = static_cast<GraphFormShades*>(e.object);
        if (set->GetItem(point))
            return set;
    }
    return nullptr;
}

// --- Labels -------------------------------------------------------------------------------

GraphLabel* GraphForm::AttachLabel(GraphLabel* label)
{
    if (!label)
        return nullptr;
    // After the last label of lower priority: before the first one that is not lower.
    auto it = std::find_if(m_labels.begin(), m_labels.end(),
                           [&](GraphLabel* l) { return l->LabelPriority() >= label->LabelPriority(); });
    m_labels.insert(it, label);
    label->AddRef();
    return label;
}

GraphLabel* GraphForm::SelectLabel(const QString& tag, const GraphObject* owner) const
{
    for (GraphLabel* l : m_labels)
        if (l->GetUniqueTag() == tag && (!owner || l->IsOwnedBy(owner)))
            return l;
    return nullptr;
}

GraphLabel* GraphForm::SelectLabel(const QPoint& point) const
{
    for (GraphLabel* l : m_labels)
        if (l->IsObjectEoD() && l->GetObjectRect().PtInRect(point))
            return l;
    return nullptr;
}

// Drops the labels whose unique tag fits the wildcard pattern and returns how many went. A null
// owner matches labels of any owner.
int GraphForm::DropLabel(QString pattern, const GraphObject* owner)
{
    int dropped = 0;
    for (auto it = m_labels.begin(); it != m_labels.end();) {
        GraphLabel* l = *it;
        if (CString_Wildcard(l->GetUniqueTag(), pattern) && (!owner || l->IsOwnedBy(owner))) {
            // Out of the list first, then released: the release may destroy the label, and the
            // list must not hold its address by then.
            it = m_labels.erase(it);
            l->Release();
            ++dropped;
            InvalidateParentWnd();
        } else {
            ++it;
        }
    }
    return dropped;
}

// The pointer is only compared with the list until it is found, so a label that is not held here
// is not touched and gives 0.
int GraphForm::DropLabel(GraphLabel* label)
{
    auto it = std::find(m_labels.begin(), m_labels.end(), label);
    if (it == m_labels.end())
        return 0;
    m_labels.erase(it);
    label->Release();
    return 1;
}

// Returns the number of labels that fit the pattern, including those that already had the wanted
// state.
int GraphForm::EoDLabel(int on, const QString& pattern)
{
    int count = 0;
    for (GraphLabel* l : m_labels) {
        if (CString_Wildcard(l->GetUniqueTag(), pattern)) {
            l->ObjectEoD(on);
            ++count;
        }
    }
    return count;
}

// --- Layout -------------------------------------------------------------------------------

unsigned GraphForm::RecalcLayout(unsigned flags)
{
    // The pane's own bits count as found even when the margin layout consumes them.
    unsigned found = m_recalcMask | RecalcLayout_DSeries(flags);
    // Starts from zero margins, so a side that has lost its axis gives its space back to the
    // client area.
    m_calcGeometry = SFormGeometry();
    // Both tables follow the side numbers 0 bottom, 1 left, 2 top, 3 right, which differs from the
    // left, top, right, bottom order of SFormGeometry.
    int* depthBySide[4] = {&m_calcGeometry.bottom, &m_calcGeometry.left, &m_calcGeometry.top, &m_calcGeometry.right};
    const int syncBySide[4] = {m_syncGeometry.bottom, m_syncGeometry.left, m_syncGeometry.top, m_syncGeometry.right};
    for (int side = 0; side < 4; ++side) {
        GraphAxis* axis = m_axes[side];
        if (!axis)
            continue;
        found |= axis->RecalcLayout(flags);
        *depthBySide[side] = axis->GetAvailableDepth();
        // A rescale changes the labels' width: the margins follow at once, or the
        // labels of the new scale would be cut.
        const int need = std::max(axis->GetMarginDepth(), syncBySide[side]);
        if (need != 0 && need != *depthBySide[side])
            SetRecalcMask(GRM_Margins, 0);
    }
    RecalcLayout_Margins();
    // Bits set during this call, by the loop or the margin layout, are collected before the mask
    // is cleared; otherwise the caller would not hear of them.
    found |= m_recalcMask;
    m_recalcMask = 0;
    return found;
}

unsigned GraphForm::RecalcLayout_DSeries(unsigned flags)
{
    unsigned found = 0;
    for (auto& e : m_series)
        found |= e.object->RecalcLayout(flags);
    for (GraphFormDCurves* set : m_dcurves)
        found |= set->RecalcLayout(flags);
    return found;
}

// Settles how deep each axis margin must be and derives m_clientRect. The sides depend on each
// other: a wider left margin shortens the bottom axis, which may then need another depth. Rounds
// are therefore repeated until none asks for a change. Returns whether a margin changed.
bool GraphForm::RecalcLayout_Margins()
{
    // Nothing was asked for, so the margins stay and only the client rectangle is derived again
    // from the current pane rectangle. This makes the repeated calls from the paint methods cheap.
    if (!(m_recalcMask & (GRM_Client | GRM_Margins))) {
        m_clientRect = RECT{m_rect.left + m_calcGeometry.left, m_rect.top + m_calcGeometry.top,
                            m_rect.right - m_calcGeometry.right, m_rect.bottom - m_calcGeometry.bottom};
        return false;
    }
    m_recalcMask &= ~unsigned(GRM_Client | GRM_Margins);
    int L = m_calcGeometry.left, T = m_calcGeometry.top, R = m_calcGeometry.right, B = m_calcGeometry.bottom;
    bool changed = false;
    auto client = [&] { return RECT{m_rect.left + L, m_rect.top + T, m_rect.right - R, m_rect.bottom - B}; };
    // One side: places the axis, answers whether its margin had to change.
    auto negotiate = [](GraphAxis* axis, int sync, int& margin) {
        // The larger of the axis's own need and the depth asked for by SynchroniseStack counts.
        // With a margin of 40, a need of 55 and a sync of 50, the margin becomes 55 and another
        // round follows. A need of 0 leaves the margin alone.
        const int need = std::max(axis->GetMarginDepth(), sync);
        if (need != 0 && need != margin) {
            margin = need;
            return true;
        }
        return false;
    };
    // The limit ends the search if two sides keep changing each other's need; the margins of the
    // last round then stand.
    for (int round = 0; round < kMaxMarginRounds; ++round) {
        const RECT c = client();
        const int width = c.Width();
        const int height = c.Height();
        bool again = false;
        if (m_axes[0] && width > 0) {
            m_axes[0]->SetSize(0, c.left, c.bottom, width, B);
            again = negotiate(m_axes[0], m_syncGeometry.bottom, B);
        }
        // After a change the rectangle of this round is out of date, so the remaining sides wait
        // for the next round instead of being placed with old edges.
        if (!again && m_axes[2] && width > 0) {
            m_axes[2]->SetSize(2, c.left, c.top, width, T);
            again = negotiate(m_axes[2], m_syncGeometry.top, T);
        }
        if (!again && m_axes[1] && height > 0) {
            m_axes[1]->SetSize(1, c.left, c.bottom, height, L);
            again = negotiate(m_axes[1], m_syncGeometry.left, L);
        }
        if (!again && m_axes[3] && height > 0) {
            m_axes[3]->SetSize(3, c.right, c.bottom, height, R);
            again = negotiate(m_axes[3], m_syncGeometry.right, R);
        }
        if (!again)
            break;
        changed = true;
    }
    // Computed again from the final margins, since the last round may have changed one after its
    // own rectangle was made.
    m_clientRect = client();
    // Grid lines run across the pane from their axis: those of the bottom and top axes are as long
    // as the client area is high, those of the left and right axes as long as it is wide.
    if (m_axes[0])
        m_axes[0]->SetGridWidth(m_clientRect.Height());
    if (m_axes[2])
        m_axes[2]->SetGridWidth(m_clientRect.Height());
    if (m_axes[1])
        m_axes[1]->SetGridWidth(m_clientRect.Width());
    if (m_axes[3])
        m_axes[3]->SetGridWidth(m_clientRect.Width());
    m_calcGeometry = SFormGeometry{L, T, R, B};
    return changed;
}

// Sets the pane's outer rectangle m_rect, not m_clientRect, which follows in the next
// RecalcLayout_Margins. An unchanged rectangle asks for no new margin layout.
void GraphForm::SetClientRect(const RECT& rect)
{
    if (!(rect == m_rect))
        SetRecalcMask(GRM_Client, 0);
    m_rect = rect;
}

// Stores the least margins wanted for this pane, so that stacked panes can line up. They act as
// lower limits in the margin layout; repeating the same values does not trigger a new one.
int GraphForm::SynchroniseStack(int left, int top, int right, int bottom)
{
    const SFormGeometry g{left, top, right, bottom};
    if (!(g == m_syncGeometry)) {
        m_syncGeometry = g;
        SetRecalcMask(GRM_Margins, 0);
    }
    return 1;
}

// Puts the caller's rectangle in normal order in place and returns its overlap with the client
// area. For a client area from 10 to 100 and a rectangle from 120 to 150, left becomes 120 and
// right 100, which is then raised to 120: a width of 0 and not a negative one.
RECT GraphForm::ClipClientRect(RECT& rect) const
{
    rect.NormalizeRect();
    RECT r{std::max(rect.left, m_clientRect.left), std::max(rect.top, m_clientRect.top),
           std::min(rect.right, m_clientRect.right), std::min(rect.bottom, m_clientRect.bottom)};
    // No overlap gives an empty rectangle at the nearest corner.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

// --- Shared bars and scripts --------------------------------------------------------------

GraphOHLCvsDSet* GraphForm::LatchOHLCvsDSet(GraphOHLCvsDSet* set)
{
    GraphObject_Assign(m_bars, set);
    // The cuts belong to the former set, so they must not be compared with those of the new one.
    m_barCuts.clear();
    if (!set)
        return nullptr;
    RemapDSeries();
    reloadSharedBars();
    for (auto& e : m_markups)
        static_cast<GraphMarkup*>(e.object)->BarsLatched();
    return set;
}

// A replay index of 0 means no replay, and so no cursor; the date counts only with another index.
std::optional<double> GraphForm::barsCursor() const
{
    return m_replayIndex ? std::optional<double>(m_replayDate) : std::nullopt;
}

// Loads the shared bars into all series anew. m_bars must be set. The cuts and the set's revision
// are recorded with the load, so that remakeCutBars can tell later whether the series still match.
void GraphForm::reloadSharedBars()
{
    const std::optional<double> cursor = barsCursor();
    m_barCuts = cursor ? m_bars->ReplayCuts(*cursor) : std::vector<OHLCvsPeriodCut>();
    m_barCutsRevision = m_bars->Revision();
    for (auto& e : m_series)
        m_bars->LoadOHLCvsDSet(static_cast<GraphDSeries*>(e.object), cursor);
}

// The short way when the cursor moves: replaces just the bars whose cut changed. Returns false
// when a full load is needed instead, because the set has another revision, a bar was or is
// dropped, or an index lies beyond the list.
bool GraphForm::remakeCutBars(const std::vector<OHLCvsPeriodCut>& cuts)
{
    // A dropped bar changes how many items a unit holds: only a load gives that.
    const auto dropped = [](const OHLCvsPeriodCut& c) { return c.dropped; };
    if (m_barCutsRevision != m_bars->Revision() || std::any_of(cuts.begin(), cuts.end(), dropped)
        || std::any_of(m_barCuts.begin(), m_barCuts.end(), dropped))
        return false;
    // Each bar cut before or now, as it now stands: its cut, or the list's bar again.
    const GraphOHLCvsDSet::List& list = std::as_const(*m_bars).GetOHLCvsDataset();   // not the writable one
    std::vector<OHLCvsDSet> changed;
    for (const OHLCvsPeriodCut& c : cuts)
        changed.push_back(c.bar);
    // A bar that was cut before and no longer is must become whole again. If bar 7 was cut and now
    // bar 9 is, the changed bars are the cut form of 9 and the list's own bar 7.
    for (const OHLCvsPeriodCut& c : m_barCuts)
        if (std::none_of(cuts.begin(), cuts.end(), [&c](const OHLCvsPeriodCut& now) { return now.index == c.index; })) {
            if (c.index >= list.size())
                return false;
            changed.push_back(list[c.index]);
        }
    const std::optional<double> cursor = barsCursor();
    for (auto& e : m_series) {
        auto* series = static_cast<GraphDSeries*>(e.object);
        // A series that cannot replace these bars is loaded in full by itself; the others keep the
        // short way.
        if (!series->ReplaceBars(changed.data(), changed.size()))
            m_bars->LoadOHLCvsDSet(series, cursor);
    }
    m_barCuts = cuts;
    return true;
}

// Moves the replay cursor for the whole pane; index 0 ends the replay. The comparison for the
// curves has to come first, as it needs the old index and date.
void GraphForm::SetReplayCursor(int index, double date)
{
    // The fitted curves take only the bars up to the cursor: they refit when it moves.
    if ((index != 0) != (m_replayIndex != 0) || (index != 0 && date != m_replayDate))
        for (GraphFormDCurves* set : m_dcurves)
            set->RefitItems();
    // Stored before the bars are handled, because barsCursor() reads these two members for both
    // the short way and the full load.
    m_replayIndex = index;
    m_replayDate = date;
    // The bar holding the cursor tells only its days up to it: the series take the
    // coarse bars as they stood then whenever those are not the ones they hold.
    if (m_bars) {
        static const std::vector<OHLCvsPeriodCut> none;
        const std::vector<OHLCvsPeriodCut>& cuts = index ? m_bars->ReplayCuts(date) : none;
        if (cuts != m_barCuts && !remakeCutBars(cuts))
            reloadSharedBars();
    }
    // The series get their cursor after their bars have been brought to it, and the markups follow
    // the series.
    for (auto& e : m_series)
        static_cast<GraphDSeries*>(e.object)->SetReplayCursor(index, date);
    for (auto& e : m_markups)
        static_cast<GraphMarkup*>(e.object)->SetReplayCursor(index, date);
}

// A limit of -DBL_MAX means that each series keeps its own value on that side, so one side can be
// changed alone.
void GraphForm::SetLimitEA(double low, double high)
{
    for (auto& e : m_series) {
        auto* s = static_cast<GraphDSeries*>(e.object);
        s->SetLimitEA(low == -DBL_MAX ? s->LimitEALow() : low, high == -DBL_MAX ? s->LimitEAHigh() : high);
    }
}

// The results are joined with |=, which still calls CA_Step on each series after one has answered
// nonzero; a logical or would stop there.
int GraphForm::CustomAnalyzer(int unit, int step)
{
    int result = 0;
    for (auto& e : m_series)
        result |= static_cast<GraphDSeries*>(e.object)->CA_Step(unit, step);
    return result;
}

int GraphForm::QzPyw_FastForward(int unit)
{
    int result = 0;
    for (auto& e : m_series)
        result |= static_cast<GraphDSeries*>(e.object)->QzPyw_FastForward(unit);
    return result;
}

// The shade bars live in the series tagged CTA. The cast covers both a missing series and one of
// another type, and the answer is then 0.
int GraphForm::EA_SetShadeBars(int unit, int offset, unsigned type, int value)
{
    auto* cta = dynamic_cast<GraphEAShadeBars*>(SelectDSeries(QStringLiteral("CTA")));
    return cta ? cta->EA_SetShadeBar(unit, offset, type, value) : 0;
}

int GraphForm::EA_ClearShadeBar(int key)
{
    if (auto* cta = dynamic_cast<GraphEAShadeBars*>(SelectDSeries(QStringLiteral("CTA"))))
        cta->EA_ClearShadeBar(key);
    return 0;
}

unsigned GraphForm::CA_MaskShadeBars(int unit, unsigned mask)
{
    auto* cta = dynamic_cast<GraphEAShadeBars*>(SelectDSeries(QStringLiteral("CTA")));
    return cta ? cta->CA_MaskShadeBars(unit, mask) : 0;
}

// --- Painters -----------------------------------------------------------------------------

namespace {

// A solid colour's rectangle set straight into the painter's image where it allows
// (the pixels fillRect gives), through the painter otherwise.
void fillBackground(QPainter& g, const QRect& r, const QBrush& brush)
{
    if (brush.style() == Qt::SolidPattern && r.isValid()
        && GDIp_FillRectsDirect(g, qPremultiply(brush.color().rgba()), &r, 1))
        return;
    g.fillRect(r, brush);
}

}   // namespace

// No value means that the brush is switched off and nothing is to be painted, which the callers
// must tell apart from a brush.
std::optional<QBrush> GraphForm::innerBrush() const
{
    const LOGBRUSHcrx inner = GetInnerBrush();
    if (!inner.enabled)
        return std::nullopt;
    QBrush brush;
    GDIp_SetBrushFromLogBrushCrx(brush, inner);
    return brush;
}

void GraphForm::DoDraw_Bckground(QPainter& g)
{
    // Brings m_clientRect and m_calcGeometry up to date before the fills below use them.
    RecalcLayout_Margins();
    if (const std::optional<QBrush> inner = innerBrush())
        fillBackground(g, m_clientRect.ToQRect(), *inner);
    const LOGBRUSHcrx outer = GetOuterBrush();
    if (!outer.enabled)
        return;
    QBrush brush;
    GDIp_SetBrushFromLogBrushCrx(brush, outer);
    const int L = m_calcGeometry.left, T = m_calcGeometry.top, R = m_calcGeometry.right, B = m_calcGeometry.bottom;
    const RECT& o = m_rect;
    const RECT& c = m_clientRect;
    // The strips share out the lower corners. In a pane 400 wide and 300 high with L 40 and B 20,
    // the left strip reaches down to 300 and the bottom strip starts at 40, so they do not
    // overlap. A margin of 1 pixel or less gets no strip.
    if (L > 1)
        fillBackground(g, QRect(o.left, c.top, L, o.bottom - c.top), brush);
    if (B > 1)
        fillBackground(g, QRect(c.left, o.bottom - B, o.right - c.left, B), brush);
    if (R > 1)
        fillBackground(g, QRect(o.right - R, o.top, R, c.bottom - o.top), brush);
    if (T > 1)
        fillBackground(g, QRect(c.left, o.top, o.right - c.left, T), brush);
}

void GraphForm::DoDraw_Form(QPainter& g)
{
    for (GraphAxis* axis : m_axes)
        if (axis)
            axis->DoDraw(g);
}

// The tags are resolved at each paint because RemapDSeries covers only the series; a replaced axis
// is picked up here.
void GraphForm::DoDraw_Shades(QPainter& g)
{
    for (auto& e : m_shades) {
        auto* set = static_cast<GraphFormShades*>(e.object);
        set->SetMapAxisX(axisByTag(e.xTag));
        set->SetMapAxisY(axisByTag(e.yTag));
        set->DoDraw(g);
    }
}

void GraphForm::DoDraw_Series(QPainter& g)
{
    // Done at each paint, so that a change of an axis's tag since the last mapping also takes
    // effect.
    RemapDSeries();
    for (auto& e : m_series) {
        auto* s = static_cast<GraphDSeries*>(e.object);
        if (!s->IsObjectEoD())
            continue;
        // A legend shows what this paint draws: a value of an earlier paint (other bars,
        // another view) would tell what is no longer in view.
        for (GraphLabel* l : s->OwnLabels())
            l->ClearState();
        s->DoDraw(g);
    }
    // The labels lie over the series, each on the pane's background as
    // DoDraw_Bckground paints it over the chart window's white.
    std::vector<QBrush> backing{QBrush(Qt::white)};
    if (const std::optional<QBrush> inner = innerBrush())
        backing.push_back(*inner);
    // Labels are stacked from 4 pixels inside the client area's top left corner. With the top at
    // 20 and labels 15 and 18 high, they stand at 24 and 39, and the next one at 57.
    int y = m_clientRect.top + 4;
    for (GraphLabel* l : m_labels) {
        if (!l->IsObjectEoD())
            continue;
        l->SetLegendBacking(backing);
        const RECT& r = l->GetObjectRect();
        const RECT moved{m_clientRect.left + 4, y, m_clientRect.left + 4 + r.Width(), y + r.Height()};
        l->MoveObject(&moved);
        l->DoDraw(g);
        // The height is read after drawing, so a label that takes another size while it draws
        // still moves the next one by its present height.
        y += l->GetObjectRect().Height();
    }
}

void GraphForm::DoDraw_DTools(QPainter& g)
{
    for (GraphFormDTools* set : m_dtools)
        set->DoDraw(g);
}

void GraphForm::DoDraw_Markups(QPainter& g)
{
    for (auto& e : m_markups) {
        auto* m = static_cast<GraphMarkup*>(e.object);
        m->SetMapAxisX(axisByTag(e.xTag));
        m->SetMapAxisY(axisByTag(e.yTag));
        // After the axes are set and before the IsObjectEoD test, so a markup that is not drawn is
        // brought up to date as well.
        m->EnsureCalculated();
        if (m->IsObjectEoD())
            m->DoDraw(g);
    }
}

void GraphForm::DoDraw_DCurves(QPainter& g)
{
    for (GraphFormDCurves* set : m_dcurves)
        set->DoDraw(g);
}

// Draws the focused items a second time, after everything else, so they lie on top of what covers
// them in the ordinary order.
void GraphForm::DoDraw_Focus(QPainter& g)
{
    for (GraphFormDCurves* set : m_dcurves) {
        if (GraphDItem* item = set->GetFocusItem()) {
            item->DoDraw_Save(g, nullptr);
            item->DoDraw(g);
        }
    }
    for (GraphFormDTools* set : m_dtools) {
        if (GraphDItem* item = set->GetFocusItem()) {
            item->DoDraw_Save(g, nullptr);
            item->DoDraw(g);
        }
    }
}

// Collects what decides the look of the backdrop: rectangles, margins, brushes and the axes' own
// keys. Returns false when the backdrop must not be kept; the key may then be half filled and is
// not to be used. Anything new that is drawn into the backdrop has to be added here, or an old
// image would be shown.
bool GraphForm::backdropKey(QByteArray& key)
{
    // Bands are drawn between the background and the axes: only an empty set keeps.
    for (const MappedEntry& e : m_shades)
        if (static_cast<GraphFormShades*>(e.object)->GetCount() != 0)
            return false;
    const int rects[12] = {m_rect.left, m_rect.top, m_rect.right, m_rect.bottom,
                           m_clientRect.left, m_clientRect.top, m_clientRect.right, m_clientRect.bottom,
                           m_calcGeometry.left, m_calcGeometry.top, m_calcGeometry.right, m_calcGeometry.bottom};
    key.append(reinterpret_cast<const char*>(rects), qsizetype(sizeof rects));
    key.append(DovrauiRecord_Encode(GetInnerBrush()));
    key.append(DovrauiRecord_Encode(GetOuterBrush()));
    for (GraphAxis* axis : m_axes) {
        // The mark tells an empty side from a used one, so the same axis on another side does not
        // give the same key.
        key.append(axis ? '1' : '0');
        if (axis && !axis->AppendPaintKey(key))
            return false;
    }
    return true;
}

// Paints background, shades and axes, from the memo where the key allows. The margins are settled
// first because the key contains the client rectangle and the margins.
void GraphForm::DoDraw_Backdrop(QPainter& g)
{
    RecalcLayout_Margins();
    // The axes leave their last pen set: the painter is restored, so that what is
    // drawn next finds it alike whether the backdrop was drawn or written back.
    QByteArray key;
    if (!backdropKey(key)) {
        // A kept image no longer fits once something is in it that the key cannot describe, so it
        // is dropped and all three layers are drawn directly.
        m_backdrop->Clear();
        g.save();
        DoDraw_Bckground(g);
        DoDraw_Shades(g);
        DoDraw_Form(g);
        g.restore();
        return;
    }
    const bool kept = m_backdrop->Paint(g, key, [&](QPainter& p) {
        p.save();
        DoDraw_Bckground(p);
        DoDraw_Form(p);
        p.restore();
        // Records the state in which drawing leaves each axis, because a later paint from the memo
        // does not run the axes' own drawing.
        m_backdropStates.assign(4, SAxisPaintState{});
        for (int i = 0; i < 4; ++i)
            if (m_axes[i])
                m_backdropStates[size_t(i)] = m_axes[i]->GetPaintState();
    });
    // The axes are left as drawing them would leave them.
    if (kept && m_backdropStates.size() == 4)
        for (int i = 0; i < 4; ++i)
            if (m_axes[i])
                m_axes[i]->RestorePaintState(m_backdropStates[size_t(i)]);
}

int GraphForm::BackdropDraws() const
{
    return m_backdrop->Draws();
}

int GraphForm::BackdropReuses() const
{
    return m_backdrop->Reuses();
}

void GraphForm::ForgetBackdrop()
{
    m_backdrop->Clear();
}

// Gives back the memory held for faster painting; the next paint builds it again.
void GraphForm::ReleasePaintMemos()
{
    m_backdrop->Release();
    // Assigning a new vector gives up the storage, where clear() would keep it. The size test in
    // DoDraw_Backdrop then finds no states to restore.
    m_backdropStates = std::vector<SAxisPaintState>();
    for (GraphFormDTools* set : m_dtools)
        set->ReleasePaint();
    for (const MappedEntry& e : m_markups)
        static_cast<GraphMarkup*>(e.object)->ReleasePaint();
}

qsizetype GraphForm::PaintMemoBytes() const
{
    qsizetype bytes = m_backdrop->HeldBytes();
    for (const GraphFormDTools* set : m_dtools)
        bytes += set->PaintHeldBytes();
    for (const MappedEntry& e : m_markups)
        bytes += static_cast<const GraphMarkup*>(e.object)->PaintHeldBytes();
    return bytes;
}

// The order is the stacking order: each layer covers the ones before it. The backdrop must come
// first since it fills the pane, and the focus last so that it stays visible.
void GraphForm::DoDraw_All(QPainter& g)
{
    DoDraw_Backdrop(g);
    DoDraw_Series(g);
    DoDraw_DTools(g);
    DoDraw_Markups(g);
    DoDraw_DCurves(g);
    DoDraw_Focus(g);
}
