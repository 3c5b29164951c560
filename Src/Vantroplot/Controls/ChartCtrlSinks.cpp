// The chart's sink handlers: modes, cursor, shades and property edits.
#include "Controls/ChartCtrl.h"
#include "Controls/ChartReplayLink.h"

#include "ObjectModel/GraphAnnotationBase.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormShades.h"
#include "ObjectModel/GraphLabel.h"

#include "CQelpropertiesWnd.h"
#include "Qelpevent.h"
#include "Vantrohub.h"

#include <cstring>

// On the UI thread this returns false and leaves `result` alone, so the handler carries on with
// its own default. On another thread it returns true with `result` taken from the context swap,
// and the caller must return that at once without touching the chart.
bool ChartCtrl::RedeliverOffThread(unsigned, DovraField*, WPARAM, LPARAM, int& result)
{
    if (QelpeerContext(VantroUIThreadID()))
        return false;
    result = QelpeerContextSwap(nullptr);
    return true;
}

// `member` holds the id of the sink that drives a mode, 0 while the mode is off. Going from 5 to 7
// cancels the registration with 5 if that sink is still valid, stores 7 and registers with it;
// going from 5 to 0 cancels and stores 0. Repeating the same id does not register twice.
void ChartCtrl::SwitchModeSink(unsigned& member, unsigned code, unsigned id)
{
    if (member && member != id && VantroSinkIsValid(member))
        CancelTargetSinkRegistration(member, code);
    // Taken before the assignment, which makes both sides equal.
    const bool changed = member != id;
    member = id;
    if (id && changed)
        RegisterWithTargetSink(id, code);
}

void ChartCtrl::ReleaseEditTool()
{
    // The member is cleared before Release(), so whatever runs during the release finds no tool in
    // hand.
    if (GraphDItem* tool = m_editTool) {
        m_editTool = nullptr;
        tool->Release();
    }
}

void ChartCtrl::ReleaseEditCurve()
{
    if (GraphDItem* curve = m_editCurve) {
        m_editCurve = nullptr;
        curve->Release();
    }
}

// For the mode codes lParam is the sink id, and 0 leaves the mode; for the two adopt codes it is a
// chart handle. On the UI thread the answer is 1 for any code, unknown ones included.
int ChartCtrl::On_CtrlChart(DovraField* field, WPARAM wParam, LPARAM lParam)
{
    int result = 1;
    if (RedeliverOffThread(SNK_CtrlChart, field, wParam, lParam, result))
        return result;
    Qelpevent_Guard(QStringLiteral("ChartCtrl::On_CtrlChart"), [&] {
        const unsigned id = unsigned(lParam);
        switch (int(wParam)) {
        case CtrlChart_Inspect:
            SwitchModeSink(m_inspectSink, SNK_Cursor, id);
            // The series stop at the replay cursor only while replay is on: switching
            // inspection must not hide the bars.
            if (m_form)
                m_form->SetReplayCursor(m_replaySink ? 1 : 0, GetReplayCursor());
            DoDraw_CursorInspect(QPoint(-1, -1));
            break;
        case CtrlChart_Replay:
            // The switch has to come first: the form's flag and OnReplayMode() both read
            // m_replaySink afterwards.
            SwitchModeSink(m_replaySink, SNK_CtrlReplay, id);
            if (m_form)
                m_form->SetReplayCursor(m_replaySink ? 1 : 0, GetReplayCursor());
            OnReplayMode(m_replaySink != 0);
            InvalidateChart();
            break;
        case CtrlChart_EAdvisor:
            SwitchModeSink(m_eaSink, SNK_CtrlEAdvisor, id);
            // With id 0 the form's limits stay as they are, while the advisor link is still told
            // of the change.
            if (m_form && m_eaSink)
                m_form->SetLimitEA(GetStartEA(), GetStopEA());
            OnEAdvisorMode(m_eaSink != 0);
            InvalidateChart();
            break;
        case CtrlChart_CurveEdit:
            SwitchModeSink(m_dcurveSink, SNK_DCurveItem, id);
            // Leaving the mode puts down the curve in hand. Its focus goes off before the
            // reference does, because that reference may be the last one.
            if (!id && m_editCurve) {
                m_editCurve->FocusEoD(0);
                ReleaseEditCurve();
            }
            InvalidateChart();
            break;
        case CtrlChart_ToolEdit:
            SwitchModeSink(m_dtoolSink, SNK_DToolItem, id);
            if (!id && m_editTool) {
                m_editTool->FocusEoD(0);
                ReleaseEditTool();
            }
            InvalidateChart();
            break;
        case CtrlChart_CurveAdopt:
            // Only the chart the id names adopts its selection; an unknown id names none.
            if (FromHandle(int(lParam)) == this)
                if (GraphDItem* curve = GetSelectedDCurve()) {
                    GraphObject_Assign(m_editCurve, curve);
                    curve->FocusEoD(1);
                    InvalidateChart();
                }
            break;
        case CtrlChart_ToolAdopt:
            if (FromHandle(int(lParam)) == this)
                if (GraphDItem* tool = GetSelectedDTool()) {
                    GraphObject_Assign(m_editTool, tool);
                    tool->FocusEoD(1);
                    InvalidateChart();
                }
            break;
        default:
            break;   // the scan view's 8 and anything else
        }
    });
    return result;
}

// The flag is ignored: the link gets the sink id itself, 0 included, so m_replaySink must already
// hold its new value.
void ChartCtrl::OnReplayMode(bool) { Replay().SetReplaySink(m_replaySink); }

void ChartCtrl::OnEAdvisorMode(bool) { Replay().SetAdvisorSink(m_eaSink); }

int ChartCtrl::On_Period(DovraField*, WPARAM wParam, LPARAM)
{
    m_pUnits = int(wParam);
    return 1;
}

// A single mode gets the cursor. Inspection goes before replay and replay before the advisor, so a
// chart that has both inspection and replay on draws the inspect cursor.
int ChartCtrl::On_Cursor(DovraField* field, WPARAM wParam, LPARAM lParam)
{
    int result = 1;
    if (RedeliverOffThread(SNK_Cursor, field, wParam, lParam, result))
        return result;
    Qelpevent_Guard(QStringLiteral("ChartCtrl::On_Cursor"), [&] {
        // Narrowing to 32 signed bits restores negative coordinates: 0xFFFFFFFF reads as -1, as
        // happens on a screen left of or above the primary one.
        const QPoint screen{int(qint32(wParam)), int(qint32(lParam))};
        if (m_inspectSink)
            DoDraw_CursorInspect(screen);
        else if (m_replaySink)
            OnReplayCursor(screen);
        else if (m_eaSink)
            OnEAdvisorCursor(screen);
    });
    return result;
}

void ChartCtrl::OnReplayCursor(const QPoint&) {}

void ChartCtrl::OnEAdvisorCursor(const QPoint&) {}

int ChartCtrl::On_Inspect(DovraField*, WPARAM wParam, LPARAM)
{
    // The sink id comes in wParam here, not in lParam as in On_CtrlChart. The hold is lifted even
    // when the id is the current one and nothing else changes.
    m_inspectHold = 0;
    const unsigned id = unsigned(wParam);
    if (id == m_inspectSink)
        return 1;
    SwitchModeSink(m_inspectSink, SNK_Cursor, id);
    DoDraw_CursorInspect(QPoint(-1, -1));
    return 1;
}

int ChartCtrl::On_InspectCtrl(DovraField*, WPARAM wParam, LPARAM lParam)
{
    // Other codes are answered with 1 and ignored. The hold stored here lasts until On_Inspect()
    // or an edit notice sets it back to 0.
    if (wParam == 1)
        m_inspectHold = int(lParam);
    return 1;
}

int ChartCtrl::On_CtrlReplay(DovraField*, WPARAM wParam, LPARAM)
{
    if (m_form)
        m_form->SetReplayCursor(m_replaySink ? 1 : 0, GetReplayCursor());
    OnReplayAction(int(wParam));
    InvalidateChart();
    return 1;
}

void ChartCtrl::OnReplayAction(int action) { Replay().On_CtrlReplay(action); }

int ChartCtrl::On_CtrlEAdvisor(DovraField*, WPARAM wParam, LPARAM)
{
    return Replay().On_CtrlEAdvisor(int(wParam));
}

// Shared by the tool and curve notices, with `edited` being the chart's own member. Any notice
// lifts the inspect hold, but ending the edit takes wParam 0 and an item in hand; the order of the
// tests keeps a null item from reaching EndEditInHand().
bool ChartCtrl::EndEditByNotice(GraphDItem*& edited, WPARAM wParam)
{
    m_inspectHold = 0;
    // A placed item keeps its focus state until it is stored.
    return edited && wParam == 0 && EndEditInHand(edited, false);
}

int ChartCtrl::On_DToolItem(DovraField* field, WPARAM wParam, LPARAM lParam)
{
    int result = 1;
    if (RedeliverOffThread(SNK_DToolItem, field, wParam, lParam, result))
        return result;
    Qelpevent_Guard(QStringLiteral("ChartCtrl::On_DToolItem"), [&] { EndEditByNotice(m_editTool, wParam); });
    return result;
}

int ChartCtrl::On_DCurveItem(DovraField* field, WPARAM wParam, LPARAM lParam)
{
    int result = 1;
    if (RedeliverOffThread(SNK_DCurveItem, field, wParam, lParam, result))
        return result;
    Qelpevent_Guard(QStringLiteral("ChartCtrl::On_DCurveItem"), [&] { EndEditByNotice(m_editCurve, wParam); });
    return result;
}

// lParam and the field's name together identify a shade item, and the field's value carries its
// record. An action outside the known range is refused with 0; the later exits answer 1, even when
// no shade was changed.
int ChartCtrl::On_CtrlShades(DovraField* field, WPARAM wParam, LPARAM lParam)
{
    const int action = int(wParam);
    if (action < CtrlShades_Append || action > CtrlShades_Replace)
        return 0;
    // Asked for before the field is looked at, because a bare request is nothing but a redraw.
    InvalidateChart();
    if (action == CtrlShades_Request || !field || !m_form)
        return 1;
    // The "Private" set is preferred; the set under the chart's own tag serves when there is none.
    GraphFormShades* shades = m_form->SelectShades(QStringLiteral("Private"));
    if (!shades)
        shades = m_form->SelectShades(GetUniqueTag());
    if (!shades)
        return 1;
    const unsigned key = unsigned(lParam);
    const QString name = field->GetName();
    // Replace passes through both this step and the append below, so the old item is gone before
    // the new one is added under the same key and name.
    if (action == CtrlShades_Remove || action == CtrlShades_Replace)
        shades->RemoveItem(key, name);
    if (action == CtrlShades_Append || action == CtrlShades_Replace) {
        ShadeItemBlob blob{};
        const DovraData& value = field->r_data();
        // A record of another size is no shade item: nothing is appended.
        if (value.c_type() != DovraType_Blob || value.c_size() != int(sizeof blob))
            return 1;
        // Copied rather than cast, since the blob's storage need not be aligned for the struct.
        // The size test above keeps the copy inside the blob.
        std::memcpy(&blob, value.c_vBlob(), sizeof blob);
        shades->AppendItem(key, name, blob.x0, blob.x1, 0.0, 0.0, blob.colour, blob.enabled);
    }
    return 1;
}

int ChartCtrl::On_SyncPropsChart(DovraField* item, WPARAM, LPARAM)
{
    // Synchronised items are applied with 2 where edits from the property pane use 1. A missing
    // item or one the chart does not take is reported as an error event, yet the sender still gets
    // 1.
    Qelpevent_Guard(QStringLiteral("ChartCtrl::On_SyncPropsChart"), [&] {
        if (item && UpdateGridProps(*item, 2))
            return;
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module(QStringLiteral("ChartCtrl::On_SyncPropsChart"))
            .Message(QStringLiteral("Unknown Chart axis synchronisation item"))
            .Cancel();
    });
    return 1;
}

// Finds the edit's target by matching the list in the pane against the selected axis, tool, curve
// and markup, then against the chart's two own lists; the first match takes it. The pane is then
// emptied and the matching page opened again, so its rows are rebuilt after the edit. For a
// selected object the result is 1 even if UpdateGridProps() refuses the value.
int ChartCtrl::On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam)
{
    int result = 0;
    if (RedeliverOffThread(SNK_Properties, edited, wParam, lParam, result))
        return result;
    Qelpevent_Guard(QStringLiteral("ChartCtrl::On_VantroProperties"), [&] {
        InvalidateChart();
        CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd();
        if (!pane || !edited)
            return;
        // The list the pane shows names whose edit it is.
        if (GraphAxis* axis = GetSelectedAxis(); axis && pane->IsPropList(axis->GetGUID())) {
            axis->UpdateGridProps(*edited, 1);
            pane->EmptyDefaultWnd();
            OnAxisContextProperties();
            result = 1;
        } else if (GraphDItem* tool = GetSelectedDTool(); tool && pane->IsPropList(tool->GetItemGUID())) {
            tool->UpdateGridProps(*edited, 1);
            pane->EmptyDefaultWnd();
            OnDToolItemProperties();
            result = 1;
        } else if (GraphDItem* curve = GetSelectedDCurve(); curve && pane->IsPropList(curve->GetItemGUID())) {
            curve->UpdateGridProps(*edited, 1);
            pane->EmptyDefaultWnd();
            OnDCurveItemProperties();
            result = 1;
        } else if (GraphMarkup* markup = GetSelectedMarkup(); markup && pane->IsPropList(markup->GetGUID())) {
            markup->UpdateGridProps(*edited, 1);
            pane->EmptyDefaultWnd();
            OnMarkupProperties();
            result = 1;
        } else if (pane->IsPropList(m_axisListId)) {
            // This list belongs to no selection, so the axis is looked up by its tag. Without that
            // axis the edit is dropped, but the page is still rebuilt.
            if (m_form)
                if (GraphAxis* period = m_form->SelectAxis(QStringLiteral("Period")))
                    period->UpdateGridProps(*edited, 1);
            pane->EmptyDefaultWnd();
            OnPeriodAxisProperties();
            result = 1;
        } else if (pane->IsPropList(m_chartListId)) {
            // Here the result does tell whether the edit was taken; the page is reopened either
            // way.
            result = UpdateGridProps(*edited, 1) ? 1 : 0;
            pane->EmptyDefaultWnd();
            OnChartProperties();
        }
        if (result)
            InvalidateChart();
    });
    return result;
}

int ChartCtrl::HandlePageEdit(DovraField* edited, WPARAM wParam, LPARAM lParam, const QUuid& pageId,
                              const QString& module, const std::function<int(DovraField& edited)>& ownPage)
{
    // An edit is tried against the window's own page, then the selected label's list, then the
    // lists ChartCtrl knows. `ownPage` runs without a guard or redraw from here, and its return
    // value goes straight back to the sender.
    int result = 0;
    if (RedeliverOffThread(SNK_Properties, edited, wParam, lParam, result))
        return result;
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    if (!wnd || !edited)
        return 0;
    if (wnd->IsPropList(pageId))
        return ownPage(*edited);
    if (ApplySelectedLabelEdit(wnd, *edited, module))
        return 1;
    // The qualified name runs the base handler itself and no override of it, so a derived handler
    // that called this is not entered again.
    return ChartCtrl::On_VantroProperties(edited, wParam, lParam);
}

// False means the list is not the selected label's and nothing was touched, so the caller may try
// elsewhere. True means the list matched, whether or not the label took the value.
bool ChartCtrl::ApplySelectedLabelEdit(CQelpropertiesWnd* wnd, const DovraField& edited, const QString& module)
{
    GraphLabel* label = GetSelectedLabel();
    if (!wnd || !label || !wnd->IsPropList(label->GetGUID()))
        return false;
    Qelpevent_Guard(module, [&] {
        label->UpdateGridProps(edited, 1);
        CQelpropertiesWnd::EmptyDefaultWnd();
        label->DoLabelProperties(this, SNK_Properties, false);
    });
    InvalidateChart();
    return true;
}
