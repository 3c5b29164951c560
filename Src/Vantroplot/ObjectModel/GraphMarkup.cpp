/*
 * Base behaviour for the markups drawn over a chart form: settings, data items with their limits,
 * hit lookup, pixel mapping, menu and property page. Changes don't recalculate at once:
 * RequestRecalc marks the markup pending and repaints, and EnsureCalculated later runs RecalcDSet
 * once for however many changes came before; only the signal counts recalculate directly. Pixel
 * mapping needs the axes, and recalculation needs an attached form. The last part keeps the
 * property pane in step with the selected record, remembering a page lost in LosePage so that
 * FollowPage can reopen it. A registry at file level maps class names to factory functions.
 */
#include "ObjectModel/GraphMarkup.h"

#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphAxisLog10.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"
#include "ObjectModel/VantroplotMenus.h"
#include "ObjectModel/VantroplotUnserved.h"

#include "CQelpropertiesWnd.h"
#include "DovraKindRegistry.h"
#include "DovrauiCommands.h"

#include <QMenu>
#include <QPainter>
#include <atomic>
#include <cmath>
#include <map>

namespace GraphMarkup_detail {

quint32 nextMarkupId()
{
    static std::atomic<quint32> serial{0};
    return ++serial;
}

// A limit pair widened to v (a limit at none takes the first value).
void widen(double& lo, double& hi, double v)
{
    // Two separate tests rather than an else-if, because the first value has to set both ends: 5
    // gives 5..5, then 3 gives 3..5.
    if (lo == kMarkupNone || v < lo)
        lo = v;
    if (hi == kMarkupNone || v > hi)
        hi = v;
}

}   // namespace GraphMarkup_detail

GraphMarkup::GraphMarkup(const QString& tag, int calcType, int drawStyle)
    : m_tag(tag), m_drawStyle(drawStyle), m_calcType(calcType), m_labelTag(tag), m_guid(QUuid::createUuid()),
      m_markupId(GraphMarkup_detail::nextMarkupId())
{
    SetObjectType(QStringLiteral("Markup"));
    SetUniqueTag(tag);
}

GraphMarkup::~GraphMarkup()
{
    delete m_markupMenu;
    // The member is cleared before Release, so code reached from there no longer finds the form
    // through this object.
    GraphForm* form = m_form;
    m_form = nullptr;
    if (form)
        form->Release();
}

DovraField GraphMarkup::CreateGridProps(GraphObject* parent, DovraField& node)
{
    if (!m_markupNode && node)
        m_markupNode = node.DeclareItem(QStringLiteral("Markup"));
    if (m_markupNode) {
        // A node of the old layout keeps nothing of it. Its "Events" item goes only
        // then: in the layout of now, "Events" is the events label's settings item.
        if (m_markupNode.Exists(QStringLiteral("BuySignals"))) {
            // Dropping an entry shortens the list, so the next one is again at index 0; a rising
            // index would skip every second entry.
            const DovraAttr attrs = m_markupNode.r_Attr();
            while (attrs.GetCount() > 0)
                attrs.Item(0).Drop();
            DovraRefactor_Delete(m_markupNode, QStringLiteral("Events"));
        }
        // Binding comes after the purge of the old layout, which would otherwise drop these
        // entries as well.
        m_markupNode.r_Attr().BindItem(QStringLiteral("PlotStyle"), m_drawStyle);
        m_markupNode.r_Attr().BindItem(QStringLiteral("CalcStyle"), m_calcType);
        m_markupNode.r_Attr().BindItem(QStringLiteral("LabelUserTag"), m_labelTag);
    }
    return GraphObject::CreateGridProps(parent, m_markupNode);
}

int GraphMarkup::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    // Of the fields carrying "$Markup", only the label is taken here, and the rest are ignored;
    // fields without it go to the base class. The new label reaches m_tag only when RefreshTag
    // runs.
    if (edited && edited.r_Attr().Exists(QStringLiteral("$Markup"))) {
        if (edited.r_name().c_wcsicmp(QStringLiteral("LabelUserTag")) != 0)
            return 0;
        m_labelTag = DovraData(edited.r_data().c_wstr());
    }
    GraphObject::UpdateGridProps(edited, flags);
    return 0;
}

unsigned GraphMarkup::RecalcLayout(unsigned flags)
{
    if ((flags & GRM_Reload) && m_form)
        RequestRecalc();
    // Read and clear: the caller gets the collected mask once, and a second call returns 0 unless
    // something set it again in between.
    const unsigned mask = m_recalcMask;
    m_recalcMask = 0;
    return mask;
}

int GraphMarkup::ObjectEoD(int on)
{
    GraphObject::ObjectEoD(on);
    if (on)
        RequestRecalc();
    return on;
}

void GraphMarkup::Attach2Form(GraphForm* form)
{
    GraphObject_Assign(m_form, form);
}

const QString& GraphMarkup::RefreshTag()
{
    m_tag = m_labelTag.c_wstr();
    return m_tag;
}

GraphObject* GraphMarkup::SelectItem(const QPoint&, int)
{
    return nullptr;
}

void GraphMarkup::DoDraw(QPainter&) {}

void GraphMarkup::SetReplayCursor(int index, double date)
{
    m_replayIndex = index;
    m_replayDate = date;
}

int GraphMarkup::SetPUnits(int units)
{
    if (units != m_pUnits) {
        m_pUnits = units;
        RequestRecalc();
    }
    return m_pUnits;
}

CMFCPropertyGridProperty* GraphMarkup::LatchWithQelpropsWnd(CQelpropertiesWnd*, CMFCPropertyGridProperty*)
{
    return nullptr;
}

QMenu* GraphMarkup::DoContextMenu(QWidget* window, QPoint&)
{
    return MarkupPopup(window, 0);
}

QMenu* GraphMarkup::MarkupPopup(QWidget* window, int position)
{
    // A menu without its chart as owner would drop every command chosen in it.
    if (!m_markupMenu || m_menuOwner != window) {
        delete m_markupMenu;
        m_markupMenu = Vantroplot_LoadMenu(IDR_MARKUPS_MENU, window);
        m_menuOwner = window;
    }
    // The resource's positions count its plain entry too (a popups-only count would
    // hand every kind its neighbour's popup).
    const QList<QAction*> entries = m_markupMenu ? m_markupMenu->actions() : QList<QAction*>();
    // Null for a position out of range, for a plain entry without a popup and when the menu could
    // not be loaded.
    return position >= 0 && position < entries.size() ? entries[position]->menu() : nullptr;
}

void GraphMarkup::AppendDSet(double date, bool dateValid, double value, bool valueValid)
{
    SMarkupItem item;
    item.date = date;
    item.dateValid = dateValid;
    item.value = value;
    item.valueValid = valueValid;
    // Units must fit -128..127: Client2DSetItem compares this narrowed value with the full
    // m_pUnits, and an item that wrapped would never match.
    item.pUnits = static_cast<signed char>(m_pUnits);
    m_values.push_back(item);
    // The item is stored even when its date or value is invalid; such parts merely stay out of the
    // limits, where a NaN or infinity would spoil the range.
    if (dateValid && std::isfinite(date))
        GraphMarkup_detail::widen(m_xMin, m_xMax, date);
    if (valueValid && std::isfinite(value))
        GraphMarkup_detail::widen(m_yMin, m_yMax, value);
}

void GraphMarkup::SummariseLimitsX(double, double, double&, double&) {}

void GraphMarkup::OnUpdateObjectCopy(VantroCmdUI& ui)
{
    ui.Enable(!Vantroplot_UnservedReason(ID_ObjectCopy, EUnservedMenu::Markup));
}

void GraphMarkup::OnUpdateObjectPaste(VantroCmdUI& ui)
{
    ui.Enable(!Vantroplot_UnservedReason(ID_ObjectPaste, EUnservedMenu::Markup));
}

void GraphMarkup::OnUpdateObjectDelete(VantroCmdUI& ui)
{
    ui.Enable(false);
}

void GraphMarkup::OnUpdateObjectEdit(VantroCmdUI& ui)
{
    ui.Enable(false);
}

int GraphMarkup::SetDrawStyle(int style)
{
    if (style != m_drawStyle.c_int()) {
        m_drawStyle = DovraData(style);
        RequestRecalc();
    }
    return m_drawStyle.c_int();
}

int GraphMarkup::SetCalcType(int type)
{
    if (type != m_calcType.c_int()) {
        m_calcType = DovraData(type);
        RequestRecalc();
    }
    return m_calcType.c_int();
}

int GraphMarkup::SetBuySignals(int n)
{
    // Recalculates the signals at once and even for an unchanged count, unlike the style setters,
    // which wait for the next EnsureCalculated.
    m_buySignals = n;
    RecalcDSet_Signals();
    return n;
}

int GraphMarkup::SetSellSignals(int n)
{
    m_sellSignals = n;
    RecalcDSet_Signals();
    return n;
}

// Finds the last stored item strictly left of x, or the first usable one when none is. With items
// at 10, 20 and 30, x = 25 gives 20, x = 20 gives 10 and x = 5 gives 10. This is the nearest item
// to the left only while m_values runs in rising clientX. The result points into m_values, so use
// it before the list changes.
const SMarkupItem* GraphMarkup::Client2DSetItem(int x) const
{
    const SMarkupItem* found = nullptr;
    for (const SMarkupItem& item : m_values) {
        // INT_MIN must be skipped explicitly, since it would count as left of nearly every x.
        if (item.pUnits != m_pUnits || item.clientX == INT_MIN)
            continue;
        if (item.clientX < x)
            found = &item;
        else if (!found)
            return &item;
    }
    return found;
}

double GraphMarkup::Client2valueY(int y) const
{
    return m_axisY ? m_axisY->Dev2ValueY(y) : kMarkupNone;
}

void GraphMarkup::RequestRecalc()
{
    // One repaint request per pending recalculation, however many replies ask.
    if (m_recalcPending)
        return;
    // Set before the repaint, so a request raised while repainting returns early instead of
    // recursing.
    m_recalcPending = true;
    RepaintShown();
}

void GraphMarkup::BarsLatched()
{
    RequestRecalc();
    if (!PageRecordKey().isEmpty())
        CQelpropertiesWnd::RenewDefaultList(GetGUID(),
                                            [this](CQelpropertiesWnd* pane) { LatchWithQelpropsWnd(pane, nullptr); });
}

void GraphMarkup::RepaintShown()
{
    InvalidateParentWnd();
    // The root window is invalidated only when it differs from the parent, which was just done.
    if (GetRootWnd() != GetParentWnd())
        InvalidateRootWnd();
}

bool GraphMarkup::EnsureCalculated()
{
    if (!m_recalcPending || !m_form)
        return false;
    // Cleared before RecalcDSet, so a request made during the calculation stays pending for
    // another pass. Without a form the flag is left set, and the work waits until one is attached.
    m_recalcPending = false;
    RecalcDSet();
    return true;
}

// Fails without touching out when a needed axis is absent or the point has no place on it. With
// needValue false only the date counts, no Y axis is needed and y comes out as 0.
bool GraphMarkup::MarkupPoint(double date, double value, QPoint& out, bool needValue) const
{
    if (!m_axisX || !std::isfinite(date))
        return false;
    if (needValue) {
        if (!m_axisY || !std::isfinite(value) || value == kMarkupNone)
            return false;
        // Zero and negative values have no logarithm, so they are refused while the axis is in log
        // scale.
        const auto* log = dynamic_cast<const GraphAxisLog10*>(m_axisY);
        if (log && log->IsLogScale() && value <= 0.0)
            return false;
    }
    out.setX(m_axisX->Axis2devX(date, 0));
    out.setY(needValue ? m_axisY->Axis2devY(value, 0) : 0);
    return true;
}

bool GraphMarkup::GDIp_SetClip(QPainter& g) const
{
    if (!m_axisX || !m_axisY)
        return false;
    // The axis origin is the bottom left corner, so the top is found by going up the Y length:
    // origin (50, 300) with lengths 400 and 200 clips to y 100..300.
    g.setClipRect(QRect(m_axisX->GetOriginX(), m_axisX->GetOriginY() - m_axisY->GetLength(), m_axisX->GetLength(),
                        m_axisY->GetLength()));
    return true;
}

// Returns the centre of the box, placed towards the middle of the pane from p and then pushed
// inside the edges. For a 400 x 300 pane at (0, 0), p = (300, 50) and a 100 x 40 box, x = 300 -
// 100 = 200 and y = 50 + 40 = 90, so the box covers 150..250 by 70..110.
QPoint GraphMarkup::LegendBoxPlace(const QRect& pane, const QPoint& p, const QSize& box)
{
    const int w = box.width();
    const int h = box.height();
    const int left = pane.left();
    const int top = pane.top();
    const int right = pane.left() + pane.width();
    const int bottom = pane.top() + pane.height();
    int x = p.x() > (left + right) / 2 ? p.x() - w : p.x() + w;
    int y = p.y() > (top + bottom) / 2 ? p.y() - h : p.y() + h;
    const int e = w / 2;
    if (x - e <= left)
        x = left + e;
    else if (x + e > right)
        x = right - e;
    const int gy = h / 2;
    if (y - gy <= top)
        y = top + gy;
    else if (y + gy > bottom)
        y = bottom - gy;
    return {x, y};
}

namespace GraphMarkup_detail {
struct SMarkupKindEntry {
    QString className;
    FMarkupMake make = nullptr;
};

DovraKindRegistry<SMarkupKindEntry>& markupKinds()
{
    // Built on first use, so kinds can register during static initialisation of other source
    // files. Two entries count as equal by class name alone.
    static DovraKindRegistry<SMarkupKindEntry> kinds(
        [](const SMarkupKindEntry& a, const SMarkupKindEntry& b) { return a.className == b.className; });
    return kinds;
}
}   // namespace GraphMarkup_detail

void GraphMarkupKinds_Register(const QString& className, FMarkupMake make)
{
    GraphMarkup_detail::markupKinds().Register({.className = className, .make = make});
}

FMarkupMake GraphMarkupKinds_Find(const QString& className)
{
    const auto* kind = GraphMarkup_detail::markupKinds().FindIf(
        [&](const GraphMarkup_detail::SMarkupKindEntry& e) { return e.className == className; });
    return kind ? kind->make : nullptr;
}

// --- The selected record's page ----------------------------------------------------------------

void GraphMarkup::LosePage()
{
    CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd();
    const QString key = PageRecordKey();
    if (key.isEmpty() || !pane || !pane->IsPropList(GetGUID()))
        return;
    // Key, owner and code are saved before the list is emptied, while the pane can still report
    // them.
    m_lostPage = key;
    m_lostOwner = pane->GetPropListOwner();
    m_lostCode = pane->GetPropListCode();
    pane->EmptyPropList();
}

void GraphMarkup::RenewGUID()
{
    // The pane still knows the page under the old GUID, so that one is needed to drop the list or
    // move it to the new GUID.
    const QUuid shown = m_guid;
    m_guid = QUuid::createUuid();
    if (PageRecordKey().isEmpty())
        CQelpropertiesWnd::DropDefaultList(shown);
    else
        CQelpropertiesWnd::RenewDefaultList(shown, [this](CQelpropertiesWnd* pane) { LatchWithQelpropsWnd(pane, nullptr); },
                                            m_guid);
}

// An empty name concerns every record. A selected record has its page renewed; only without one is
// the lost page tried, and it stays remembered until SelectPageRecord succeeds.
void GraphMarkup::FollowPage(const QString& changed)
{
    const auto latch = [this](CQelpropertiesWnd* pane) { LatchWithQelpropsWnd(pane, nullptr); };
    const auto concerns = [&](const QString& key) { return changed.isEmpty() || key.compare(changed, Qt::CaseInsensitive) == 0; };
    if (const QString shown = PageRecordKey(); !shown.isEmpty()) {
        if (concerns(shown))
            CQelpropertiesWnd::RenewDefaultList(GetGUID(), latch);
        return;
    }
    if (m_lostPage.isEmpty() || !concerns(m_lostPage) || !SelectPageRecord(m_lostPage))
        return;
    m_lostPage.clear();
    // The owner is the chart above this markup (so alive) or nobody.
    bool ours = false;
    // The saved owner is only compared as an address, never dereferenced, as it may be gone by
    // now. A null owner matches nothing, so no page is reopened for it.
    for (const GraphObject* o = this; o && !ours; o = o->GetParentObject())
        ours = static_cast<const QelpeerTarget*>(o) == m_lostOwner;
    CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd();
    // A pane that already shows another list is left alone; the record stays selected, but its
    // page is no longer remembered.
    if (!ours || !pane || !pane->GetPropListGUID().isNull())
        return;
    if (pane->CreatePropList(m_lostOwner, GetGUID(), m_lostCode)) {
        latch(pane);
        pane->ExpandAll(true);
    }
}
