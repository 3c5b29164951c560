// The chart's mouse: inspection cursor, picking, placing and editing tools and curves.
#include "Controls/ChartCtrl.h"

#include "ObjectModel/GraphAnnotationBase.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDCurves.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/GraphMarkup.h"
#include "ObjectModel/VantroplotCodes.h"
#include "ObjectModel/VantroplotMenus.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiCommands.h"
#include "Qelpevent.h"
#include "Vantrohub.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace ChartCtrlMouse_detail {

// Tag prefixes of new tools by kind; a kind without a row makes nothing.
QString toolPrefix(unsigned kind)
{
    struct Row {
        unsigned kind;
        const char* prefix;
    };
    // The match is exact equality, not a bit test: kind 4 gives "Fibonacci", while 5 (1 and 4
    // together) finds no row. The null string returned then makes NewEditItem create nothing.
    static const Row rows[] = {
        {1, "TLine"},   {2, "Wedge"},   {4, "Fibonacci"}, {8, "FibiHorz"}, {16, "FibiFans"},
        {32, "SRBar"},  {64, "PBar"},   {128, "Circle"},  {256, "Ellipse"}, {512, "Block"},
        {1024, "Tag"},  {4096, "Flag"}, {0x4000, "Channel"},
    };
    for (const Row& r : rows)
        if (r.kind == kind)
            return QString::fromLatin1(r.prefix);
    return QString();
}

// Follows the rule of toolPrefix with its own numbering: 2 is a line wedge there and a linear
// curve here, so a kind must be passed on with the right family. Kinds without a case, 1 among
// them, give a null string and no curve.
QString curvePrefix(unsigned kind)
{
    switch (kind) {
    case 2:
        return QStringLiteral("DCurveLinear");
    case 4:
        return QStringLiteral("DCurvePolyn");
    case 8:
        return QStringLiteral("DCurveExponential");
    case 16:
        return QStringLiteral("DCurveLPPL");
    case 32:
        return QStringLiteral("DCurveANTIBUBBLE");
    default:
        return QString();
    }
}

// Packs the two modifiers into the flag word the mouse handlers take; Shift with Ctrl gives 0xC.
// The left-button bit 0x1 is not set here: mousePressEvent adds it.
unsigned modifierFlags(Qt::KeyboardModifiers m)
{
    unsigned flags = 0;
    if (m & Qt::ShiftModifier)
        flags |= 0x4;
    if (m & Qt::ControlModifier)
        flags |= 0x8;
    return flags;
}

// The set of the pane that lists `item`, found by the item's set tag.
template <class Set>
Set* setOf(GraphForm* form, GraphDItem* item, Set* (GraphForm::*select)(const QString&) const)
{
    // The select functions are overloaded, and the parameter's type picks the overload that takes
    // a tag. A null form or item gives null, so callers may pass what they hold without testing it
    // first.
    return form && item ? (form->*select)(item->GetSetTag()) : nullptr;
}

}   // namespace ChartCtrlMouse_detail

using namespace ChartCtrlMouse_detail;

// --- Selections: a handle answers only while its object lives and is still in the pane ---------

GraphLabel* ChartCtrl::GetSelectedLabel() const
{
    // The handle gives null once the label is gone. A living label must also be found by address
    // in the pane's list, since it can outlive its place there.
    GraphLabel* label = m_selLabel.Get();
    if (!label || !m_form)
        return nullptr;
    const auto& labels = m_form->Labels();
    return std::find(labels.begin(), labels.end(), label) != labels.end() ? label : nullptr;
}

// The tag is only the way to look the series up; the result must be the same object. If the pane
// now holds another series under that tag, the selection counts as empty.
GraphDSeries* ChartCtrl::GetSelectedDSeries() const
{
    GraphDSeries* s = m_selSeries.Get();
    return s && m_form && m_form->SelectDSeries(s->GetTag()) == s ? s : nullptr;
}

// Two steps are needed: the item's set tag leads to a set in the current pane, then Holds confirms
// that the tool is in it. A set found by tag alone would not prove that.
GraphDItem* ChartCtrl::GetSelectedDTool() const
{
    GraphDItem* tool = m_selTool.Get();
    GraphFormDTools* set = setOf<GraphFormDTools>(m_form, tool, &GraphForm::SelectDTools);
    return set && set->Holds(tool) ? tool : nullptr;
}

GraphDItem* ChartCtrl::GetSelectedDCurve() const
{
    GraphDItem* curve = m_selCurve.Get();
    GraphFormDCurves* set = setOf<GraphFormDCurves>(m_form, curve, &GraphForm::SelectDCurves);
    return set && set->Holds(curve) ? curve : nullptr;
}

GraphMarkup* ChartCtrl::GetSelectedMarkup() const
{
    GraphMarkup* m = m_selMarkup.Get();
    return m && m_form && m_form->SelectMarkup(m->GetTag()) == m ? m : nullptr;
}

// Compares the held axis with those on sides 0 to 3 of the pane; an axis that no side returns
// counts as not selected.
GraphAxis* ChartCtrl::GetSelectedAxis() const
{
    GraphAxis* axis = m_selAxis.Get();
    if (!axis || !m_form)
        return nullptr;
    for (int side = 0; side < 4; ++side)
        if (m_form->SelectAxis(side) == axis)
            return axis;
    return nullptr;
}

// The Select methods merely store the handle. They neither redraw nor check that the object is in
// the pane; the matching getter checks that at each reading.
void ChartCtrl::SelectLabel(GraphLabel* label)
{
    m_selLabel.Set(label);
}

void ChartCtrl::SelectDSeries(GraphDSeries* series)
{
    m_selSeries.Set(series);
}

void ChartCtrl::SelectDTool(GraphDItem* tool)
{
    m_selTool.Set(tool);
}

void ChartCtrl::SelectDCurve(GraphDItem* curve)
{
    m_selCurve.Set(curve);
}

void ChartCtrl::SelectMarkup(GraphMarkup* markup)
{
    m_selMarkup.Set(markup);
}

void ChartCtrl::SelectAxis(GraphAxis* axis)
{
    m_selAxis.Set(axis);
}

// --- Placing and ending edits ------------------------------------------------------------------------

bool ChartCtrl::EndEditInHand(GraphDItem*& edited, bool focusOff)
{
    // Works on the caller's member through the reference, so passing m_editTool or m_editCurve
    // empties that member. Returns false if nothing was in hand. An attached item stays in its set
    // and just leaves edit mode; for one not yet attached, focusOff decides whether its focus is
    // taken away too.
    GraphDItem* item = edited;
    if (!item)
        return false;
    item->DoItemEscape();
    if (item->IsAttached()) {
        item->DoItemEdit(0);
        item->FocusEoD(0);
    } else if (focusOff) {
        item->FocusEoD(0);
    }
    // The member is emptied before the reference is given up, so nothing finds the item through it
    // afterwards. ShowPlacingCursor must come later still, because IsPlacing reads these members
    // to choose the cursor.
    edited = nullptr;
    item->Release();
    ShowPlacingCursor();
    InvalidateChart();
    return true;
}

// Makes an item with a tag unique in the set, but does not store it there: that happens when it is
// placed, in OnLButtonUp. The caller takes over the creation reference and must release it. Null
// comes back for a missing set, an empty prefix, an empty tag or a failed NewItem.
GraphDItem* ChartCtrl::NewEditItem(GraphFormDItems* set, unsigned kind, const QString& prefix)
{
    const QString tag = set && !prefix.isEmpty() ? set->GetUniqueItemTag(prefix) : QString();
    GraphDItem* item = tag.isEmpty() ? nullptr : set->NewItem(kind, tag);
    if (!item)
        return nullptr;
    // New items follow the pane's main series.
    if (GraphDSeries* main = GetMainSeries()) {
        // An empty axis tag is written when the main series has no axis mapped in that direction.
        // Without a main series the item keeps the mapping it was created with.
        item->SetMapAxisX(main->GetMapAxisX() ? main->GetMapAxisX()->GetTag() : QString());
        item->SetMapAxisY(main->GetMapAxisY() ? main->GetMapAxisY()->GetTag() : QString());
        item->SetDSeries(main->GetTag());
    }
    item->SetItemPUnits(m_pUnits);
    return item;
}

// Starts placing a tool of this kind, or with kind 0 ends the edit in hand. Returns 1 only when a
// new tool was started: ending an edit, or asking for a kind while a tool is in hand, returns 0.
// The returns inside the guarded lambda leave just the lambda, so result keeps its 0.
int ChartCtrl::DToolItemEoD(unsigned kind)
{
    int result = 0;
    Qelpevent_Guard(QStringLiteral("ChartCtrl::DToolItemEoD"), [&] {
        // Lifts a frozen inspection cursor in this chart, so OnMouseMove posts positions again
        // while the item is being placed.
        m_inspectHold = 0;
        if (m_editTool) {
            if (kind == 0)
                EndEditInHand(m_editTool);
            return;
        }
        if (kind == 0 || !m_form)
            return;
        GraphDItem* tool = NewEditItem(m_form->SelectDTools(QStringLiteral("DTools")), kind, toolPrefix(kind));
        if (!tool)
            return;
        if (auto* t = dynamic_cast<GraphDToolItem*>(tool))
            t->Attach2Form(m_form);
        // The tool starts without focus. It gets it when the pointer moves over the chart or when
        // the first press places its start.
        tool->FocusEoD(0);
        tool->DoItemEdit(1);
        m_editTool = tool;   // the creation reference
        // Clears what a former placement left, so that the next press is taken as the one for the
        // first end.
        m_placing = Placing::None;
        ShowPlacingCursor();
        result = 1;
    });
    return result;
}

// Same contract as DToolItemEoD, but a curve does not go through the m_placing steps: the next
// release of the left button attaches it.
int ChartCtrl::DCurveItemEoD(unsigned kind)
{
    int result = 0;
    Qelpevent_Guard(QStringLiteral("ChartCtrl::DCurveItemEoD"), [&] {
        m_inspectHold = 0;
        if (m_editCurve) {
            if (kind == 0)
                EndEditInHand(m_editCurve);
            return;
        }
        GraphFormDCurves* set = m_form ? m_form->SelectDCurves(QStringLiteral("DCurves")) : nullptr;
        if (kind == 0 || !set)
            return;
        if (GraphDItem* curve = NewEditItem(set, kind, curvePrefix(kind))) {
            // The property list of a curve is opened under this id. Two curves sharing one would
            // look like the same page to openList, which skips a list already shown.
            curve->RenewItemGUID();
            curve->FocusEoD(0);
            curve->DoItemEdit(1);
            m_editCurve = curve;
            ShowPlacingCursor();
            result = 1;
        }
        InvalidateChart();
    });
    return result;
}

// --- Window events ------------------------------------------------------------------------------------------

void ChartCtrl::mousePressEvent(QMouseEvent* e)
{
    // Other buttons pass straight to the base class, so only the left one starts a placement or an
    // edit.
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(modifierFlags(e->modifiers()) | 0x1, e->position().toPoint());
    QWidget::mousePressEvent(e);
}

void ChartCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        // The hit test must come first: it renews the selection handles that OnLButtonUp then
        // reads. In the other order, a click would act on the object picked by the click before.
        HitTestLButtonUp(e->position().toPoint());
        OnLButtonUp(modifierFlags(e->modifiers()), e->position().toPoint());
    }
    QWidget::mouseReleaseEvent(e);
}

// Qt reports moves without a pressed button only while mouse tracking is on; following the pointer
// between two placing clicks depends on that.
void ChartCtrl::mouseMoveEvent(QMouseEvent* e)
{
    OnMouseMove(modifierFlags(e->modifiers()), e->position().toPoint());
    QWidget::mouseMoveEvent(e);
}

void ChartCtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDblClk(modifierFlags(e->modifiers()), e->position().toPoint());
    // Qt's base handler passes a double click on to mousePressEvent, so its second press also runs
    // through OnLButtonDown, after the double click has been handled.
    QWidget::mouseDoubleClickEvent(e);
}

void ChartCtrl::leaveEvent(QEvent* e)
{
    OnMouseLeave();
    QWidget::leaveEvent(e);
}

// Offers no popup here; contextMenuEvent does not use the returned pointer.
QMenu* ChartCtrl::OnContextMenu(const QPoint&)
{
    return nullptr;
}

void ChartCtrl::contextMenuEvent(QContextMenuEvent* e)
{
    // A request from the keyboard has no pointer position and is passed as (-1, -1), the value at
    // which RunContextMenu stops before choosing a popup.
    OnContextMenu(e->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : e->globalPos());
    e->accept();
}

void ChartCtrl::keyPressEvent(QKeyEvent* e)
{
    // The keypad flag is masked out so that Delete on the numeric keypad counts as well. With
    // Shift, Ctrl or Alt the key goes on to the base class.
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Delete removes the one object the last click or right click picked (KeepTopPick), a
    // record, curve or tool, asking as its popup's Delete... does.
    if (e->key() == Qt::Key_Delete && plain)
        for (unsigned id : {unsigned(ID_ObjectDelete), unsigned(ID_DCurveDelete), unsigned(ID_DToolDelete)})
            if (Vantro_UpdateCommand(this, id).IsEnabled()) {
                // Stops at the first enabled command, so one key press deletes one object at most.
                Vantro_ExecuteCommand(this, id);
                e->accept();
                return;
            }
    QWidget::keyPressEvent(e);
}

// Shared frame of the context menus: it loads the menu, turns the screen point into a chart point
// and lets `choose` do the picking and name the popup. Returns that popup, or null if the pane is
// missing, the point is (-1, -1) or `choose` found nothing.
QMenu* ChartCtrl::RunContextMenu(const QString& module, unsigned menuId, const QPoint& screenPoint,
                                 const std::function<QMenu*(const QPoint& client)>& choose)
{
    QMenu* shown = nullptr;
    Qelpevent_Guard(module, [&] {
        // Loaded before the early return, so m_chartMenu is renewed even when no popup follows.
        m_chartMenu.reset(Vantroplot_LoadMenu(menuId, this));
        if (!m_form || screenPoint == QPoint(-1, -1))
            return;
        const QPoint client = GetChartWindow() ? mapFromGlobal(screenPoint) : screenPoint;
        // Stored before `choose` runs, so the picking code and the commands of the popup can
        // already refer to this click.
        SetLastRClick(client);
        shown = choose(client);
        // Takes the keyboard focus, so that a Delete pressed after the right click reaches
        // keyPressEvent of this chart.
        if (GetChartWindow())
            setFocus();
        if (shown)
            TrackMenu(shown, screenPoint);
    });
    return shown;
}

void ChartCtrl::HitTestLButtonUp(const QPoint& point)
{
    // Picking on a click serves the property pane. Without one the selections stay untouched, and
    // OnLButtonUp goes on with what was selected before.
    CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd();
    if (!pane || !m_form || point == QPoint(-1, -1))
        return;
    Qelpevent_Guard(QStringLiteral("ChartCtrl::OnLButtonUp"), [&] {
        m_selLabel.Set(m_form->SelectLabel(point));
        // Cleared first because the handle is set again only on a hit; otherwise a click beside
        // the tools would keep the former one.
        m_selTool.Clear();
        if (auto* tool = dynamic_cast<GraphDItem*>(m_form->SelectDTools(0, point, 1)))
            m_selTool.Set(tool);
        m_selMarkup.Set(m_form->SelectMarkup(point, 4));
        m_selAxis.Set(m_form->SelectAxis(point, 4));
        m_selSeries.Set(m_form->SelectDSeries(point, 2));
        // Passes the chart's own page as the fallback for a click inside the plot that hit
        // nothing.
        ShowSelectionPage(point, [this] { OnChartProperties(); });
    });
}

// The same path as HitTestLButtonUp with the hit test and the fallback page supplied by the
// caller. hitTest has to fill the selection handles, since ShowSelectionPage reads its pick from
// them.
void ChartCtrl::ShowClickedPage(const QPoint& point, const QString& module, const std::function<void()>& hitTest,
                                const std::function<void()>& plotPage)
{
    if (!CQelpropertiesWnd::GetDefaultWnd() || !GetGraphForm() || point == QPoint(-1, -1))
        return;
    Qelpevent_Guard(module, [&] {
        hitTest();
        ShowSelectionPage(point, plotPage);
    });
}

void ChartCtrl::KeepTopPick()
{
    // One pick: the first hit in this order; the others hit under it are let go, so that
    // the page, the popup, the object drawn picked and Delete are about the same object.
    GraphLabel* label = GetSelectedLabel();
    // Each line asks for its kind only if nothing before it answered. With an axis and a series
    // both hit, axis is set and series becomes null, so the writes below empty m_selSeries.
    // Reading through the getters also drops objects that have left the pane.
    GraphMarkup* markup = label ? nullptr : GetSelectedMarkup();
    GraphAxis* axis = label || markup ? nullptr : GetSelectedAxis();
    GraphDItem* tool = label || markup || axis ? nullptr : GetSelectedDTool();
    GraphDItem* curve = label || markup || axis || tool ? nullptr : GetSelectedDCurve();
    GraphDSeries* series = label || markup || axis || tool || curve ? nullptr : GetSelectedDSeries();
    m_selLabel.Set(label);
    m_selMarkup.Set(markup);
    m_selAxis.Set(axis);
    m_selTool.Set(tool);
    m_selCurve.Set(curve);
    m_selSeries.Set(series);
}

// Shows the page of the one remaining pick. With none, a point inside the graph rectangle gets
// plotPage, and a point outside it empties the pane.
void ChartCtrl::ShowSelectionPage(const QPoint& point, const std::function<void()>& plotPage)
{
    // Must precede the chain, whose page methods fetch the selection again through the getters.
    // The order below is the order of KeepTopPick.
    KeepTopPick();
    if (GraphLabel* label = GetSelectedLabel())
        label->DoLabelProperties(this, SNK_Properties, false);
    else if (GetSelectedMarkup())
        OnMarkupProperties();
    else if (GetSelectedAxis())
        OnAxisContextProperties();
    else if (GetSelectedDTool())
        OnDToolItemProperties();
    else if (GetSelectedDCurve())
        OnDCurveItemProperties();
    else if (GetSelectedDSeries())
        OnDSeriesItemProperties();
    else if (m_form && m_form->GetClientRectGraph().PtInRect(point))
        plotPage();
    else
        CQelpropertiesWnd::EmptyDefaultWnd();
}

void ChartCtrl::SettleContextPick()
{
    // Done during a placement too, so that the popup is still about a single object. Only the
    // drawing is held back then, as DrawPicked could let go of the unattached curve in hand.
    KeepTopPick();
    // A right click while a tool or curve is being placed leaves what is drawn alone.
    if (!IsPlacing())
        DrawPicked(GetSelectedDTool(), GetSelectedDCurve());
}

// Returns which kind of object answered, even if its menu is null, so the caller can tell an
// object without a popup from no object. Labels are not asked here: with a label picked the result
// is None.
ChartCtrl::PickedPopup ChartCtrl::PickedObjectPopup(const QPoint& client, QPoint& at, QMenu*& menu)
{
    menu = nullptr;
    if (GraphMarkup* markup = GetSelectedMarkup()) {
        menu = markup->DoContextMenu(this, at);
        return PickedPopup::Markup;
    }
    if (GraphAxis* axis = GetSelectedAxis()) {
        // The axis gets the clicked point itself, where the other objects get `at`.
        menu = axis->DoContextMenu(this, client);
        return PickedPopup::Axis;
    }
    if (GraphDItem* tool = GetSelectedDTool()) {
        menu = tool->DoContextMenu(this, at);
        return PickedPopup::Tool;
    }
    if (GraphDItem* curve = GetSelectedDCurve()) {
        menu = curve->DoContextMenu(this, at);
        return PickedPopup::Curve;
    }
    if (GraphDSeries* series = GetSelectedDSeries()) {
        menu = series->DoContextMenu(this, at);
        return PickedPopup::Series;
    }
    return PickedPopup::None;
}

void ChartCtrl::DrawPicked(GraphDItem* tool, GraphDItem* curve)
{
    // The picked tool shows its handles; the one shown before lets them go (a tool in
    // hand for Adjust Limits keeps its own).
    GraphDItem* shown = m_shownTool.Get();
    bool changed = false;
    if (shown && shown != tool && shown != m_editTool) {
        shown->FocusEoD(0);
        changed = true;
    }
    // Remembered even when null or equal to the tool in hand, so the next call knows whose handles
    // to take away.
    m_shownTool.Set(tool);
    // Picking a tool that already has the focus changes nothing and costs no repaint.
    if (tool && tool != m_editTool && !tool->IsFocusEoD()) {
        tool->FocusEoD(1);
        changed = true;
    }
    // The picked curve is taken in hand with the focus: opaque, its limit lines shown;
    // another in hand lets go (the curve-limits mode keeps its curve).
    if (curve != m_editCurve && (!m_editCurve || !m_dcurveSink)) {
        // The old curve loses its focus before it is released; afterwards the pointer may no
        // longer be used. With `curve` null this simply empties the hand.
        if (m_editCurve) {
            m_editCurve->FocusEoD(0);
            ReleaseEditCurve();
        }
        if (curve) {
            GraphObject_Assign(m_editCurve, curve);
            curve->FocusEoD(1);
        }
        changed = true;
    }
    if (changed)
        InvalidateChart();
}

// Tries in turn: the ends of a new tool, a Shift or Ctrl press that takes up an existing tool, the
// handles of the tool in hand, then the same for curves. A tool and a curve are not edited by the
// same press. What begins here is finished in OnLButtonUp.
void ChartCtrl::OnLButtonDown(unsigned flags, const QPoint& point)
{
    Qelpevent_Guard(QStringLiteral("ChartCtrl::OnLButtonDown"), [&] {
        if (GetChartWindow())
            setFocus();
        // Kept before the test for a pane; PickDCurveAt later measures from it whether the button
        // went up where it went down.
        m_pressPoint = point;
        const bool modifier = (flags & (0x4 | 0x8)) != 0;
        if (!m_form)
            return;
        // A new tool starts under the press; a click leaves its other end to the next click.
        if (m_editTool && !m_editTool->IsAttached() && !m_editCurve) {
            // If PlaceStart refuses, m_placing stays None and the press goes on to the tests
            // below.
            if (m_placing == Placing::None && m_editTool->PlaceStart(point)) {
                m_placing = Placing::Pressed;
                m_placeDown = point;
                m_editTool->FocusEoD(1);
                DrawEditItem(m_editTool, point);
            } else if (m_placing == Placing::Clicked) {
                // The second press of a placement by two clicks. From Closing, the release
                // attaches the tool wherever it happens, because the test for a small movement
                // applies to Pressed alone.
                m_placing = Placing::Closing;
            }
            if (m_placing != Placing::None)
                return;
        }
        if (!m_editTool && !m_editCurve && modifier)
            if (auto* tool = dynamic_cast<GraphDItem*>(m_form->SelectDTools(0, point, 0))) {
                // Assigns to the member first, so the hit test further down already sees this
                // tool, and the search for a curve is skipped: where both lie under the pointer,
                // the tool wins.
                GraphObject_Assign(m_editTool, tool);
                // Edit mode lasts for this drag; OnLButtonUp turns it off again, and the tool
                // stays in hand.
                tool->DoItemEdit(1);
                // Tells the chart's sink which kind was taken up; a kind of 0 is not reported. The
                // counterpart with two zeros is posted once a new item is placed.
                if (m_chartSink && tool->GetItemKind())
                    PostQelpeerSnc(m_chartSink, SNK_DToolItem, 1, LPARAM(tool->GetItemKind()));
            }
        if (m_editTool && !m_editCurve && m_editTool->EditHitTest(flags | 0x1000, point))
            m_editTool->DoItemEdit(1);
        if (!m_editCurve && !m_editTool && modifier)
            if (auto* curve = dynamic_cast<GraphDItem*>(m_form->SelectDCurves(0, point, 0))) {
                GraphObject_Assign(m_editCurve, curve);
                curve->DoItemEdit(1);
                InvalidateChart();
                if (m_chartSink && curve->GetItemKind())
                    PostQelpeerSnc(m_chartSink, SNK_DCurveItem, 1, LPARAM(curve->GetItemKind()));
            }
        // Also covers the curve taken up just above, which may already be in edit mode from there.
        if (m_editCurve && !m_editTool && m_editCurve->EditHitTest(flags | 0x1000, point)) {
            m_editCurve->DoItemEdit(1);
            InvalidateChart();
        }
    });
}

void ChartCtrl::OnLButtonUp(unsigned, const QPoint& point)
{
    Qelpevent_Guard(QStringLiteral("ChartCtrl::OnLButtonUp"), [&] {
        // A click in a chart showing the cursor freezes it everywhere, or releases it there;
        // with a tool or curve being placed the click is the placement's.
        if (m_inspectSink && (m_inspect.x() >= 0 || m_inspect.y() >= 0) && !IsPlacing()) {
            // A hold of 0 means the cursor follows the pointer, so the click posts 1 to freeze it;
            // any other value posts 0 to release it.
            const int hold = m_inspectHold;
            PostQelpeerSnc(m_inspectSink, SNK_InspectCtrl, 1, hold == 0 ? 1 : 0);
            // On release the clicked position is posted after the state, so the cursor jumps there
            // at once and does not wait for the next move. A pane without a Period axis skips
            // this.
            if (hold && m_form && m_form->SelectAxis(QStringLiteral("Period"))) {
                const QPoint screen = GetChartWindow() ? mapToGlobal(point) : point;
                PostQelpeerSnc(m_inspectSink, SNK_Cursor, WPARAM(screen.x()), LPARAM(screen.y()));
            }
            return;
        }
        // One row for tools and one for curves, so both run through the same steps. `edited` is a
        // reference to the member: emptying s.edited empties m_editTool or m_editCurve.
        struct Side {
            GraphDItem*& edited;
            GraphDItem* selected;
            unsigned sink;
            unsigned code;
            GraphFormDItems* set;
        };
        GraphFormDItems* toolSet = m_editTool ? static_cast<GraphFormDItems*>(setOf<GraphFormDTools>(
                                                    m_form, m_editTool, &GraphForm::SelectDTools))
                                              : nullptr;
        GraphFormDItems* curveSet = m_editCurve ? static_cast<GraphFormDItems*>(setOf<GraphFormDCurves>(
                                                      m_form, m_editCurve, &GraphForm::SelectDCurves))
                                                : nullptr;
        Side sides[] = {
            {m_editTool, GetSelectedDTool(), m_dtoolSink, SNK_DToolItem, toolSet},
            {m_editCurve, GetSelectedDCurve(), m_dcurveSink, SNK_DCurveItem, curveSet},
        };
        // The tool's row comes first, and the first step that applies ends the click.
        for (Side& s : sides) {
            GraphDItem* edited = s.edited;
            if (edited && !edited->IsAttached() && edited == m_editTool && m_placing != Placing::None) {
                // A click (no drag) on the first end: the next click gives the other end.
                const QPoint moved = point - m_placeDown;
                if (m_placing == Placing::Pressed && std::abs(moved.x()) <= 2 && std::abs(moved.y()) <= 2) {
                    m_placing = Placing::Clicked;
                    return;
                }
                // The other end lies where the button went up, moved there or not.
                DrawEditItem(edited, point);
                m_placing = Placing::None;
            }
            if (edited && !edited->IsAttached()) {
                // Placed: the set stores it.
                if (s.set)
                    s.set->AttachPlacedItem(edited);
                // The set has been given the item before this; releasing our reference first could
                // destroy it. The member is emptied before ShowPlacingCursor, which would
                // otherwise still show the cross.
                edited->DoItemEdit(0);
                edited->FocusEoD(0);
                s.edited = nullptr;
                edited->Release();
                if (m_chartSink)
                    PostQelpeerSnc(m_chartSink, s.code, 0, 0);
                ShowPlacingCursor();
                InvalidateChart();
                return;
            }
            // Ends a drag that OnLButtonDown began on an attached item. The item remains in hand,
            // and the click picks nothing else.
            if (edited && edited->IsItemEdit()) {
                edited->DoItemEdit(0);
                InvalidateChart();
                return;
            }
            // While the limits mode is on (the sink is set), clicking another item passes the edit
            // to it. The old one loses its focus before the member changes.
            if (edited && s.selected && s.selected != edited && s.sink) {
                edited->FocusEoD(0);
                GraphObject_Assign(s.edited, s.selected);
                s.selected->FocusEoD(1);
                InvalidateChart();
                return;
            }
            // Limits mode with nothing in hand yet: the picked item is taken up.
            if (!edited && s.selected && s.sink) {
                GraphObject_Assign(s.edited, s.selected);
                s.selected->FocusEoD(1);
                InvalidateChart();
                return;
            }
        }
        // Reached when neither row used the click, for instance with no item being edited and the
        // limits mode off.
        PickDCurveAt(point);
    });
}

void ChartCtrl::PickDCurveAt(const QPoint& point)
{
    // Only a click: the end of a drag, a tool in hand or a curve being placed keep things as they are.
    const QPoint moved = point - m_pressPoint;
    // The same tolerance of 2 pixels in x and y as for placing, measured here from m_pressPoint. A
    // movement of 3 in one direction is already a drag.
    if (std::abs(moved.x()) > 2 || std::abs(moved.y()) > 2 || !m_form || m_editTool
        || (m_editCurve && !m_editCurve->IsAttached()))
        return;
    if (CQelpropertiesWnd::GetDefaultWnd()) {
        // The click's one pick (ShowSelectionPage) is what is drawn picked.
        DrawPicked(GetSelectedDTool(), GetSelectedDCurve());
        return;
    }
    // Without the property pane a click picks nothing else: the curve as drawn is taken in
    // hand, a click on the limit lines of the one in hand keeps it.
    GraphFormDCurves* set = m_form->SelectDCurves(QStringLiteral("DCurves"));
    GraphDItem* hit = set ? set->SelectItem(0, point, 4) : nullptr;
    if (!hit && m_editCurve && m_editCurve->EditHitTest(0, point))
        return;
    // A hit is handed on even in limits mode, where DrawPicked keeps the curve it has in hand. A
    // miss lets the curve go only outside that mode.
    if (hit || !m_dcurveSink)
        DrawPicked(nullptr, hit);
}

void ChartCtrl::OnMouseMove(unsigned, const QPoint& point)
{
    Qelpevent_Guard(QStringLiteral("ChartCtrl::OnMouseMove"), [&] {
        // Positions are posted in screen coordinates, because the cursor is shown in every chart
        // of the view and their client coordinates differ.
        const QPoint screen = GetChartWindow() ? mapToGlobal(point) : point;
        if ((m_inspectSink && m_inspectHold == 0) || m_replaySink)
            PostQelpeerSnc(m_inspectSink ? m_inspectSink : m_replaySink, SNK_Cursor, WPARAM(screen.x()),
                           LPARAM(screen.y()));
        for (GraphDItem* item : {m_editTool, m_editCurve}) {
            if (!item)
                continue;
            // OnMouseLeave hides an item that is still being placed; the first move back over the
            // chart brings it up again.
            if (!item->IsAttached() && !item->IsVisibleDragDrop()) {
                item->FocusEoD(1);
                InvalidateChart();
            }
            DrawEditItem(item, point);
        }
    });
}

void ChartCtrl::DrawEditItem(GraphDItem* item, const QPoint& point)
{
    // The item draws itself over the last full paint; the window shows it next paint.
    if (m_lastPaint.isNull())
        m_lastPaint = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
    // Painting needs an image that is not null, which is why the one made above is at least 1 by 1
    // even for a chart without size.
    QPainter g(&m_lastPaint);
    item->DoMouseMove(g, point);
    // The image now carries the item on top of the last full paint, so it no longer equals that
    // paint.
    m_paintStale = true;
    if (GetChartWindow())
        update();
}

// In hand and not yet attached means being placed. An attached item in hand is merely being edited
// and does not count.
bool ChartCtrl::IsPlacing() const
{
    return (m_editTool && !m_editTool->IsAttached()) || (m_editCurve && !m_editCurve->IsAttached());
}

// Derives the cursor from IsPlacing, so it has to be called after m_editTool or m_editCurve has
// changed, not before.
void ChartCtrl::ShowPlacingCursor()
{
    if (!GetChartWindow())
        return;
    if (IsPlacing())
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

void ChartCtrl::OnMouseLeave()
{
    // A pointer that leaves, by a jump as well as by a step, takes the inspection cursor
    // with it, in every chart of the view: (-1, -1) lies outside every window. A held
    // cursor stays where it was held.
    if (m_inspectSink && m_inspectHold == 0 && (m_inspect.x() >= 0 || m_inspect.y() >= 0))
        PostQelpeerSnc(m_inspectSink, SNK_Cursor, WPARAM(-1), LPARAM(-1));
    // An item still being placed is hidden but stays in hand, so the placement goes on when the
    // pointer returns. Any item in hand causes the repaint.
    bool repaint = false;
    for (GraphDItem* item : {m_editTool, m_editCurve}) {
        if (!item)
            continue;
        if (!item->IsAttached())
            item->FocusEoD(0);
        repaint = true;
    }
    if (repaint)
        InvalidateChart();
}

void ChartCtrl::OnLButtonDblClk(unsigned flags, const QPoint& point)
{
    Qelpevent_Guard(QStringLiteral("ChartCtrl::OnLButtonDblClk"), [&] {
        // A markup under the point takes precedence: a tool beneath it does not open its link.
        if (!m_form || m_form->SelectMarkup(point, 1))
            return;
        // Only a double click opens a tool's address (through the checked page request).
        if (auto* tool = dynamic_cast<GraphDItem*>(m_form->SelectDTools(int(flags), point, 1)))
            tool->OpenLink();
    });
}

// Toggles a limits mode. The first post ends it in the charts; the second asks them to adopt this
// chart's selection, and is sent only if the mode was off here (`before` is 0) and the selected
// item is attached. Choosing the command with the mode on therefore just ends it.
void ChartCtrl::AdjustLimits(const QString& module, unsigned mode, int adopt, GraphDItem* selected, unsigned before)
{
    Qelpevent_Guard(module, [&] {
        if (!m_chartSink)
            return;
        // Every chart drops the mode; the post is handled later, so `before` is still ours.
        PostQelpeerSnc(m_chartSink, SNK_CtrlChart, WPARAM(mode), 0);
        if (before == 0 && selected && selected->IsAttached())
            PostQelpeerSnc(m_chartSink, SNK_CtrlChart, WPARAM(adopt), LPARAM(GetHandle()));
    });
}

// The sink is passed by value as it stands before the toggle; AdjustLimits needs that earlier
// state.
void ChartCtrl::OnDToolAdjustLimits()
{
    AdjustLimits(QStringLiteral("ChartCtrl::OnDToolAdjustLimits"), CtrlChart_ToolEdit, CtrlChart_ToolAdopt,
                 GetSelectedDTool(), m_dtoolSink);
}

void ChartCtrl::OnDCurveAdjustLimits()
{
    AdjustLimits(QStringLiteral("ChartCtrl::OnDCurveAdjustLimits"), CtrlChart_CurveEdit, CtrlChart_CurveAdopt,
                 GetSelectedDCurve(), m_dcurveSink);
}

// Enabling follows the selection and the check mark follows the mode, so the entry can be checked
// and disabled at once, when the mode is on and no tool is selected.
void ChartCtrl::OnUpdateDToolAdjustLimits(VantroCmdUI& ui)
{
    GraphDItem* tool = GetSelectedDTool();
    ui.Enable(tool && tool->IsAttached());
    ui.SetCheck(m_dtoolSink ? 1 : 0);
}

void ChartCtrl::OnUpdateDCurveAdjustLimits(VantroCmdUI& ui)
{
    GraphDItem* curve = GetSelectedDCurve();
    ui.Enable(curve && curve->IsAttached());
    ui.SetCheck(m_dcurveSink ? 1 : 0);
}

// --- Property lists ------------------------------------------------------------------------------------------

void ChartCtrl::DropPages()
{
    CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd();
    // Asks whose page the pane shows, since charts share one pane: a page belonging to anything
    // outside this chart is left as it is.
    const QelpeerTarget* owner = pane ? pane->GetPropListOwner() : nullptr;
    if (!owner)
        return;
    // The owners the chart's pages are given: the chart itself (its elements' pages),
    // its pane, its axes and labels (their own pages). Only compared, never reached.
    std::vector<const QelpeerTarget*> mine{static_cast<const GraphObject*>(this)};
    if (m_form) {
        mine.push_back(m_form);
        for (int side = 0; side < 4; ++side)
            if (GraphAxis* axis = m_form->SelectAxis(side))
                mine.push_back(axis);
        for (GraphLabel* label : m_form->Labels())
            mine.push_back(label);
        // GetNextMarkup moves `pos` on itself, which is why the loop has no step of its own; a
        // position of 0 ends it.
        for (int pos = m_form->EnumMarkups(); pos;)
            if (GraphMarkup* markup = m_form->GetNextMarkup(pos))
                mine.push_back(markup);
    }
    // The chart is listed through its GraphObject base, the same one openList hands over as owner;
    // the comparison is by address and relies on both using the same base.
    if (std::find(mine.begin(), mine.end(), owner) != mine.end())
        pane->EmptyPropList();
}

namespace ChartCtrlMouse_detail {

// Opens a list for the chart with the object's id unless the pane shows it already.
template <class Latch>
void openList(ChartCtrl& chart, const QUuid& id, Latch latch)
{
    CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd();
    // Skipping a list already shown keeps the page as the user left it when the same object is
    // clicked again. A null id cannot identify a list and opens nothing.
    if (!pane || id.isNull() || pane->IsPropList(id))
        return;
    if (!pane->CreatePropList(static_cast<GraphObject*>(&chart), id, SNK_Properties))
        return;
    // The object adds its rows once the list exists, and expanding comes last so that it reaches
    // them.
    latch(pane);
    pane->ExpandAll(true);
}

}   // namespace ChartCtrlMouse_detail

void ChartCtrl::OnAxisContextProperties()
{
    Qelpevent_Guard(QStringLiteral("ChartCtrl::OnAxisContextProperties"), [&] {
        // The axis opens its own page here instead of going through openList; DropPages therefore
        // counts axes among the owners.
        if (GraphAxis* axis = GetSelectedAxis(); axis && CQelpropertiesWnd::GetDefaultWnd())
            axis->OnDAxisProperties();
    });
}

void ChartCtrl::OnDToolItemProperties()
{
    Qelpevent_Guard(QStringLiteral("ChartCtrl::OnDToolItemProperties"), [&] {
        if (GraphDItem* tool = GetSelectedDTool())
            openList(*this, tool->GetItemGUID(), [&](CQelpropertiesWnd* pane) { tool->LatchWithQelpropsWnd(pane, nullptr); });
    });
}

void ChartCtrl::OnDCurveItemProperties()
{
    Qelpevent_Guard(QStringLiteral("ChartCtrl::OnDCurveItemProperties"), [&] {
        if (GraphDItem* curve = GetSelectedDCurve())
            openList(*this, curve->GetItemGUID(),
                     [&](CQelpropertiesWnd* pane) { curve->LatchWithQelpropsWnd(pane, nullptr); });
    });
}

void ChartCtrl::OnMarkupProperties()
{
    GraphMarkup* markup = GetSelectedMarkup();
    if (!markup)
        return;
    // One latch serves both ways: renewing the page already shown for this markup, or filling a
    // newly opened one.
    const auto latch = [&](CQelpropertiesWnd* pane) { markup->LatchWithQelpropsWnd(pane, nullptr); };
    // A markup's one list shows whichever of its records is selected: another record
    // picked renews the page shown.
    if (!CQelpropertiesWnd::RenewDefaultList(markup->GetGUID(), latch))
        openList(*this, markup->GetGUID(), latch);
}

void ChartCtrl::OnDSeriesItemProperties()
{
    if (GraphDSeries* series = GetSelectedDSeries())
        openList(*this, series->GetGUID(), [&](CQelpropertiesWnd* pane) { series->LatchWithQelpropsWnd(pane, nullptr); });
}

void ChartCtrl::OnPeriodAxisProperties()
{
    // The list has an id held by the chart, not one of the axis. It opens even if the pane has no
    // Period axis; the latch then adds nothing.
    openList(*this, m_axisListId, [&](CQelpropertiesWnd* pane) {
        if (m_form)
            if (GraphAxis* period = m_form->SelectAxis(QStringLiteral("Period")))
                period->LatchWithQelpropsWnd(pane, nullptr);
    });
}

// The page of the chart as a whole, and the fallback HitTestLButtonUp gives for a click in the
// plot that picks no object.
void ChartCtrl::OnChartProperties()
{
    openList(*this, m_chartListId, [&](CQelpropertiesWnd* pane) { LatchWithQelpropsWnd(pane, nullptr); });
}
