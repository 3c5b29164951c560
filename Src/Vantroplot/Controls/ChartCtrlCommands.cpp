// The chart's object commands: copy and paste through the selection of the last click,
// pasting drawing tools and labels.
#include "Controls/ChartCtrl.h"
#include "Controls/ChartPrompts.h"
#include "Controls/ChartRequestReceivers.h"
#include "FolioKeys.h"
#include "ObjectModel/VantroplotUnserved.h"

#include "ObjectModel/GraphAnnotationBase.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDCurves.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/GraphLabel.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiClipboard.h"
#include "DovrauiPrompt.h"
#include "ObjectModel/VantroplotMenus.h"
#include "Qelpevent.h"
#include "Vantrohub.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <functional>
#include <optional>

namespace ChartCtrlCommands_detail {

// Shows the wait cursor for the life of the object.
struct WaitCursor
{
    // Qt keeps override cursors on a stack, so each push here needs exactly one pop. Leaving it to
    // the destructor keeps the pair matched on early returns and exceptions too.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would pop the cursor stack a second time for a single push and could remove a cursor
    // set by an outer WaitCursor.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}   // namespace ChartCtrlCommands_detail

using namespace ChartCtrlCommands_detail;

namespace ChartCtrlCommands_detail {

// The object commands of whatever the last click selected.
struct SelectionCmds
{
    // The closures hold a raw pointer to the selected object, so a SelectionCmds is meant to be
    // built, used and dropped within one command, not stored across a change of selection.
    std::function<void()> copy, paste;
    std::function<void(VantroCmdUI&)> updateCopy, updatePaste;
};

// Works for any class that has the four object command methods, so the selectable kinds need no
// common base here. A null pointer gives nullopt, which is what lets selectionCmds move on to the
// next kind.
template <class T>
std::optional<SelectionCmds> cmdsOf(T* o)
{
    if (!o)
        return std::nullopt;
    return SelectionCmds{[o] { o->OnObjectCopy(); }, [o] { o->OnObjectPaste(); },
                         [o](VantroCmdUI& ui) { o->OnUpdateObjectCopy(ui); },
                         [o](VantroCmdUI& ui) { o->OnUpdateObjectPaste(ui); }};
}

}   // namespace ChartCtrlCommands_detail

// By the first that exists: label, axis, tool, markup, curve. A selected markup answers
// for itself (its kinds have no clipboard form and disable both).
static std::optional<SelectionCmds> selectionCmds(const ChartCtrl& c)
{
    // The first selected object ends the search even if it then disables the command. With a label
    // and a curve both selected, the curve is not asked.
    if (auto cmds = cmdsOf(c.GetSelectedLabel()))
        return cmds;
    if (auto cmds = cmdsOf(c.GetSelectedAxis()))
        return cmds;
    if (auto cmds = cmdsOf(c.GetSelectedDTool()))
        return cmds;
    if (auto cmds = cmdsOf(c.GetSelectedMarkup()))
        return cmds;
    // The last kind needs no test of its own: with no curve selected cmdsOf returns nullopt, which
    // the callers read as nothing selected.
    return cmdsOf(c.GetSelectedDCurve());
}

void ChartCtrl::OnObjectCopy()
{
    Qelpevent_Guard(QStringLiteral("ChartCtrl::OnObjectCopy"), [&] {
        if (auto cmds = selectionCmds(*this))
            cmds->copy();
    });
}

void ChartCtrl::OnUpdateObjectCopy(VantroCmdUI& ui)
{
    // Nothing selected: nothing to copy.
    if (auto cmds = selectionCmds(*this))
        cmds->updateCopy(ui);
    else
        ui.Enable(false);
}

void ChartCtrl::OnObjectPaste()
{
    Qelpevent_Guard(QStringLiteral("ChartCtrl::OnObjectPaste"), [&] {
        // A selection outranks the last copied kind. With a label selected and drawing tools
        // copied last, the label's own OnObjectPaste runs and PasteDTools is not reached.
        if (auto cmds = selectionCmds(*this))
            cmds->paste();
        else if (LastCopiedKind() == QStringLiteral("GraphDTools"))
            OnObjectDToolsPaste();
        else if (LastCopiedKind() == QStringLiteral("GraphLabel"))
            OnObjectLabelPaste();
    });
}

void ChartCtrl::OnUpdateObjectPaste(VantroCmdUI& ui)
{
    // The branches follow the order of OnObjectPaste. Keep the two in step, or the menu would be
    // enabled by one handler and the command carried out by another.
    if (auto cmds = selectionCmds(*this))
        cmds->updatePaste(ui);
    else if (LastCopiedKind() == QStringLiteral("GraphDTools"))
        OnUpdateObjectPasteDTools(ui);
    else if (LastCopiedKind() == QStringLiteral("GraphLabel"))
        OnUpdateObjectLabelPaste(ui);
    else
        ui.Enable(false);   // nothing selected and nothing the chart itself takes
}

// Returns how many tools were placed. Each one goes through the chart's edit tool: it is started
// by its kind code, attached to its set, given the copied properties, moved to the click and
// released before the next one starts.
int ChartCtrl::PasteDTools(const DovraField& field)
{
    int pasted = 0;
    if (field.GetName() != QStringLiteral("GraphDTools") || !m_form)
        return 0;
    const auto kindOf = [](const DovraField& node) -> const SDToolKindEntry* {
        // The table order decides when a node carries more than one kind attribute, as the first
        // match is returned. Null means no registered kind.
        for (const SDToolKindEntry& e : GraphDToolKinds_All())
            if (node.r_Attr().Exists(e.attribute))
                return &e;
        return nullptr;
    };
    // A copy of one tool carries the tool's kind attribute itself; a copied set holds
    // one child per tool.
    const bool single = kindOf(field) != nullptr;
    // A single tool takes one pass with the field itself as the child; a set of three takes passes
    // 0 to 2 over its children. A field with neither a kind attribute nor children takes none, and
    // the result is 0.
    for (int i = 0; i < (single ? 1 : field.GetCount()); ++i) {
        DovraField child = single ? field : field.Child(i);
        // The kind is the first registered kind attribute the child carries; a child of
        // no registered kind is skipped and the rest still pasted.
        const SDToolKindEntry* kind = kindOf(child);
        // The order of the tests matters: an unregistered kind must not start a tool, and
        // m_editTool is read only after DToolItemEoD has run, because the tool used below is the
        // one in hand after that call.
        if (!kind || !DToolItemEoD(kind->code) || !m_editTool)
            continue;
        GraphDItem* tool = m_editTool;
        GraphFormDTools* set = m_form->SelectDTools(tool->GetSetTag());
        // A tool whose set is not found, or that the set does not accept, is put down with
        // DToolItemEoD(0), so the next child does not start with it in hand. It is not counted.
        if (!set || !set->AttachPlacedItem(tool)) {
            DToolItemEoD(0);
            continue;
        }
        // The properties are applied before the move, so the click has the last word on where the
        // tool ends up. Pasting them afterwards could bring the copied position back.
        tool->PasteGridProps(child, 0);
        // The tool moves to where the menu was opened, drawn over the last full paint.
        if (m_lastPaint.isNull())
            m_lastPaint = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
        {
            // The image made above is at least 1 by 1 because a QImage with a zero side is null
            // and cannot be painted on. The inner block ends the painter as soon as the move is
            // done, before the tool's editing is closed.
            QPainter g(&m_lastPaint);
            tool->DoMouseMove(g, m_lastRClick);
        }
        // Editing and focus are ended while the tool is still in hand. ReleaseEditTool comes last,
        // and the local pointer is not used after it.
        tool->DoItemEdit(0);
        tool->FocusEoD(0);
        ReleaseEditTool();
        ++pasted;
        // The view is told once per tool, so pasting three tools posts three SNK_DToolItem
        // messages.
        if (m_chartSink)
            PostQelpeerSnc(m_chartSink, SNK_DToolItem, 0, 0);
    }
    // One repaint serves the whole paste, including a paste in which no tool could be placed.
    InvalidateChart();
    return pasted;
}

void ChartCtrl::OnObjectDToolsPaste()
{
    // Declared outside the guarded block, so the wait cursor also covers the final
    // DToolItemEoD(0).
    WaitCursor wait;
    Qelpevent_Guard(QStringLiteral("ChartCtrl::OnObjectDToolsPaste"), [&] {
        // The clipboard is read only if the last copied kind is drawing tools. The same test
        // stands in the update handler, but this method can also be called without it.
        if (LastCopiedKind() != QStringLiteral("GraphDTools"))
            return;
        // Puts down a tool the user may still have in hand, since PasteDTools works through the
        // same m_editTool.
        DToolItemEoD(0);
        const DovraField field =
            Vantro_Clipboard2Paste(this, Vantro_RegisterClipboardFormat(ClipboardFormatName()));
        if (!field)
            return;
        const int pasted = PasteDTools(field);
        // The count covers the tools actually placed, so a set of three with one unregistered kind
        // reports 2.
        ShowStatusPrompt(QStringLiteral("%1 drawing tool(s) pasted").arg(pasted));
    });
    // Stands after the guarded block so that the early returns inside it also leave the chart with
    // no tool in hand.
    DToolItemEoD(0);
}

void ChartCtrl::OnUpdateObjectPasteDTools(VantroCmdUI& ui)
{
    // The last copied text is used as the tag of a tool set, and that set must be in this chart's
    // form. The entry is therefore greyed on a chart that has no set of that tag.
    ui.Enable(LastCopiedKind() == QStringLiteral("GraphDTools") && !LastCopiedText().isEmpty() && m_form &&
              m_form->SelectDTools(LastCopiedText()));
}

// Pasting a label here creates nothing: the label named by the field's data must already be in the
// form, and it takes over the copied settings. If there is no such label, the paste does nothing.
void ChartCtrl::OnObjectLabelPaste()
{
    WaitCursor wait;
    Qelpevent_Guard(QStringLiteral("ChartCtrl::OnObjectLabelPaste"), [&] {
        if (LastCopiedKind() != QStringLiteral("GraphLabel"))
            return;
        DToolItemEoD(0);
        DovraField field = Vantro_Clipboard2Paste(this, Vantro_RegisterClipboardFormat(ClipboardFormatName()));
        // The last copied kind and the clipboard content are separate sources, so the name of the
        // field actually read is checked as well.
        if (!field || field.GetName() != QStringLiteral("GraphLabel"))
            return;
        // At chart level a label's settings go to the label of that name.
        if (m_form)
            if (GraphLabel* label = m_form->SelectLabel(field.r_data().c_wstr()))
                label->PasteGridProps(field, 0);
    });
    DToolItemEoD(0);
}

void ChartCtrl::OnUpdateObjectLabelPaste(VantroCmdUI& ui)
{
    // As with the tools, the copied text must name something in this form, here a label, before
    // the entry is offered.
    ui.Enable(LastCopiedKind() == QStringLiteral("GraphLabel") && !LastCopiedText().isEmpty() && m_form &&
              m_form->SelectLabel(LastCopiedText()));
}

// --- The chart's command map ------------------------------------------------------------------------

namespace ChartCtrlCommands_detail {

// The markup groups of the chart menu: command, last item id, settings group item, load
// request, and whether loaded markups toggle (time lines and announcements always ask).
struct MarkupGroup
{
    // The group's first id is its load entry. The ids after it, up to and including last, go to
    // named markups, so a group ending at command + 4 has room for four.
    unsigned command;
    unsigned last;
    // Name of the group's field inside m_markupProps, whose children give the markup names for the
    // menu.
    const char* item;
    // Serves two ends: it is the request posted to the view, and the code tested to see whether
    // the view takes that request at all.
    unsigned loadCode;
    bool toggles;
};

// In the order the chart menu is prepared: events, trades, models, dividends, time lines,
// announcements.
constexpr MarkupGroup kMarkupGroups[] = {
    {ID_EventSeriesLoad, ID_EventSeriesLoad + 4, "MarkupEvents", SNK_CtrlEventsLoad, true},
    {ID_TradePositionsLoad, ID_TradePositionsLoad + 4, "MarkupTrades", SNK_CtrlTPositionsLoad, true},
    {ID_ModelPositionsLoad, ID_ModelPositionsLoad + 4, "MarkupModels", SNK_CtrlModellingLoad, true},
    {ID_DivnPaymentsLoad, ID_DivnPaymentsLoad + 4, "MarkupDivns", SNK_CtrlDivnPaymentsLoad, true},
    {ID_TimelinesLoad, ID_TimelinesLoad + 4, "MarkupTimelines", SNK_CtrlTimelinesLoad, false},
    {ID_AnnouncementsLoad, ID_AnnouncementsLoad + 5, "MarkupAnnouncements", SNK_CtrlAnnouncementsLoad, false},
};

// Label command ranges passed to the selected label.
constexpr std::pair<unsigned, unsigned> kLabelRanges[] = {
    {ID_ReversalsLabelFirst, ID_ReversalsLabelLast}, {ID_PatternLabelFirst, ID_PatternLabelLast},
    {ID_RainbowLabelFirst, ID_RainbowLabelLast},     {ID_MMALabelFirst, ID_MMALabelLast},
    {ID_ZigZagLabelFirst, ID_ZigZagLabelLast},       {ID_EALabelFirst, ID_EALabelLast},
    {ID_CTALabelFirst, ID_CTALabelLast},
};

// The "Properties..." commands of the indicator labels' menus.
constexpr unsigned kIndicatorLabelProperties[] = {
    ID_RSIProperties,   ID_StochRSIProperties, ID_MACDProperties, ID_PPOProperties, ID_PVOProperties,
    ID_PMOProperties,   ID_TSIProperties,      ID_TRIXProperties, ID_ROCProperties, ID_KSTProperties,
    ID_RatioProperties, ID_CoppockProperties,
};

}   // namespace ChartCtrlCommands_detail

// The label is looked up each time a command or update runs, not at registration, so one
// registration serves whichever label is selected at the time.
void ChartCtrl::RouteToContextLabel(unsigned first, unsigned last)
{
    VantroCommandMap& map = CommandMap();
    map.OnRange(first, last, [this](UINT id) {
        if (GraphLabel* label = GetSelectedLabel())
            label->OnLabelContextRange(id);
    });
    map.OnUpdateRange(first, last, [this](VantroCmdUI& ui) {
        if (GraphLabel* label = GetSelectedLabel())
            label->OnUpdateLabelContextRange(ui);
        else
            ui.Enable(false);
    });
}

void ChartCtrl::RegisterCommands()
{
    VantroCommandMap& map = CommandMap();
    const auto always = [](VantroCmdUI& ui) { ui.Enable(true); };
    // The stack's head is drawn at the top: up is toward the head.
    map.On(ID_ChartShuffleUp, [this] {
        // The neighbour is tested again here, so the top chart posts no request even if the
        // command arrives without its update having run.
        if (ShownNeighbourAbove())
            PostStackRequest(QStringLiteral("ShuffleUp"));
    });
    map.OnUpdate(ID_ChartShuffleUp, [this](VantroCmdUI& ui) { ui.Enable(ShownNeighbourAbove() != nullptr); });
    map.On(ID_ChartShuffleDown, [this] {
        if (ShownNeighbourBelow())
            PostStackRequest(QStringLiteral("ShuffleDown"));
    });
    map.OnUpdate(ID_ChartShuffleDown, [this](VantroCmdUI& ui) { ui.Enable(ShownNeighbourBelow() != nullptr); });
    map.On(ID_ChartHide, [this] { PostStackRequest(QStringLiteral("Hide")); });
    map.OnUpdate(ID_ChartHide, [this](VantroCmdUI& ui) { ui.Enable(IsObjectEoD() != 0); });
    map.On(ID_ChartDrop, [this] {
        // A chart an advisor opened, created or enabled is not the user's to drop.
        if (!(GetFlags() & (EALock_Opened | EALock_Created | EALock_Enabled)))
            PostStackRequest(QStringLiteral("Drop"));
    });
    // Tests the same three flags as the command above. One of them being set is enough to grey the
    // entry, so a change to the mask has to be made in both places.
    map.OnUpdate(ID_ChartDrop, [this](VantroCmdUI& ui) {
        ui.Enable(!(GetFlags() & (EALock_Opened | EALock_Created | EALock_Enabled)));
    });
    map.On(ID_CopyImage, [this] { OnCopyImage2Clipboard(); });
    map.OnUpdate(ID_CopyImage, always);
    map.On(ID_ObjectCopy, [this] { OnObjectCopy(); });
    map.OnUpdate(ID_ObjectCopy, [this](VantroCmdUI& ui) { OnUpdateObjectCopy(ui); });
    map.On(ID_ObjectPaste, [this] { OnObjectPaste(); });
    map.OnUpdate(ID_ObjectPaste, [this](VantroCmdUI& ui) { OnUpdateObjectPaste(ui); });
    map.On(ID_ObjectDelete, [this] {
        if (GraphMarkup* m = GetSelectedMarkup())
            m->OnObjectDelete();
    });
    map.OnUpdate(ID_ObjectDelete, [this](VantroCmdUI& ui) {
        if (GraphMarkup* m = GetSelectedMarkup())
            m->OnUpdateObjectDelete(ui);
        else
            ui.Enable(false);
    });
    // A markup's "Properties...": the page of its selected record.
    map.On(ID_MarkupProperties, [this] { OnMarkupProperties(); });
    map.OnUpdate(ID_MarkupProperties, [this](VantroCmdUI& ui) {
        ui.Enable(GetSelectedMarkup() && CQelpropertiesWnd::GetDefaultWnd());
    });
    map.On(ID_ObjectEdit, [this] {
        if (GraphMarkup* m = GetSelectedMarkup())
            m->OnObjectEdit();
    });
    map.OnUpdate(ID_ObjectEdit, [this](VantroCmdUI& ui) {
        if (GraphMarkup* m = GetSelectedMarkup())
            m->OnUpdateObjectEdit(ui);
        else
            ui.Enable(false);
    });
    for (auto [first, last] : kLabelRanges)
        RouteToContextLabel(first, last);
    // Shared by ID_LabelProperties and the indicator ids. The update of ID_LabelProperties looks
    // only at the properties window, so it is here that a missing label is caught.
    const auto labelProperties = [this] {
        if (GraphLabel* label = GetSelectedLabel(); label && CQelpropertiesWnd::GetDefaultWnd())
            label->DoLabelProperties(this, SNK_Properties, false);
    };
    map.On(ID_LabelProperties, labelProperties);
    map.OnUpdate(ID_LabelProperties, [](VantroCmdUI& ui) { ui.Enable(CQelpropertiesWnd::GetDefaultWnd() != nullptr); });
    // The indicator labels' own "Properties..." ids open the list of the label whose menu it is.
    for (unsigned id : kIndicatorLabelProperties) {
        map.On(id, labelProperties);
        map.OnUpdate(id, [this](VantroCmdUI& ui) {
            ui.Enable(GetSelectedLabel() != nullptr && CQelpropertiesWnd::GetDefaultWnd() != nullptr);
        });
    }
    for (const MarkupGroup& g : kMarkupGroups) {
        // Capturing g by reference is sound because it refers to an element of the namespace-level
        // kMarkupGroups, which outlives the handlers. A table local to this function would leave
        // the reference dangling.
        map.OnRange(g.command, g.last, [this, &g](UINT id) { OnMarkupGroupCommand(g.command, id); });
        // A loaded markup's item toggles it; every other entry asks the view, and is
        // offered only while this chart's own view takes that request.
        map.OnUpdateRange(g.command, g.last, [this, &g](VantroCmdUI& ui) {
            // For trades, ID_TradePositionsLoad itself falls through to the receiver test, while
            // ID_TradePositionsLoad + 2 is enabled only if a markup is found for that id, and
            // checked if that markup is shown.
            if (g.toggles && ui.m_nID != g.command) {
                GraphMarkup* m = MarkupOfCommand(g.command, ui.m_nID);
                ui.Enable(m != nullptr);
                ui.SetCheck(m && m->IsObjectEoD() ? 1 : 0);
                return;
            }
            ui.Enable(ChartRequests_HasReceiver(m_chartSink, g.loadCode));
        });
    }
    // Being a label is not enough: one that belongs to no markup leaves the drop commands
    // disabled.
    const auto markupLabel = [this](VantroCmdUI& ui) {
        GraphLabel* label = GetSelectedLabel();
        ui.Enable(label && label->GetOwnerMarkup());
    };
    // Both drop commands share one method; the argument decides whether the user is asked first.
    map.On(ID_DropEventSeries, [this] { DropSelectedMarkup(false); });
    map.OnUpdate(ID_DropEventSeries, markupLabel);
    map.On(ID_MarkupDrop, [this] { DropSelectedMarkup(true); });
    map.OnUpdate(ID_MarkupDrop, markupLabel);
    map.On(ID_MarkupHide, [this] {
        GraphLabel* label = GetSelectedLabel();
        if (GraphMarkup* m = label ? label->GetOwnerMarkup() : nullptr) {
            m->ObjectEoD(0);
            // The selected label belongs to the markup just hidden. Left selected, it would go on
            // receiving label commands and pastes while out of sight.
            m_selLabel.Clear();
            InvalidateChart();
        }
    });
    map.OnUpdate(ID_MarkupHide, [this](VantroCmdUI& ui) {
        GraphLabel* label = GetSelectedLabel();
        ui.Enable(label && label->GetOwnerMarkup());
        ui.SetCheck(label && label->GetOwnerMarkup() ? 1 : 0);
    });
    map.On(ID_ChartModelTrade, [this] { OnChartModelTrade(); });
    map.OnUpdate(ID_ChartModelTrade, [this](VantroCmdUI& ui) { ui.Enable(ChartRequests_HasReceiver(m_chartSink, SNK_CtrlModelTrade)); });
    // The selected tool's and curve's own ranges.
    map.OnRange(ID_DToolRangeFirst, ID_DToolRangeLast, [this](UINT id) {
        if (GraphDItem* t = GetSelectedDTool())
            t->OnDToolContextRange(id);
    });
    map.OnRange(ID_DToolShowYearly, ID_DToolShowDaily, [this](UINT id) {
        if (GraphDItem* t = GetSelectedDTool())
            t->OnDToolContextRange(id);
    });
    // Shared by both tool ranges, so the ids from ID_DToolShowYearly to ID_DToolShowDaily follow
    // the same rule as the general range.
    const auto toolRangeUpdate = [this](VantroCmdUI& ui) {
        if (GraphDItem* t = GetSelectedDTool())
            t->OnUpdateDToolContextRange(ui);
        else
            ui.Enable(false);
    };
    map.OnUpdateRange(ID_DToolRangeFirst, ID_DToolRangeLast, toolRangeUpdate);
    map.OnUpdateRange(ID_DToolShowYearly, ID_DToolShowDaily, toolRangeUpdate);
    map.On(ID_DToolAdjustLimits, [this] { OnDToolAdjustLimits(); });
    map.OnUpdate(ID_DToolAdjustLimits, [this](VantroCmdUI& ui) { OnUpdateDToolAdjustLimits(ui); });
    map.On(ID_DToolDelete, [this] { OnDItemDelete(false); });
    map.OnUpdate(ID_DToolDelete, [this](VantroCmdUI& ui) {
        GraphDItem* t = GetSelectedDTool();
        ui.Enable(t && t->IsAttached());
    });
    map.On(ID_DToolCopy, [this] {
        if (GraphDItem* t = GetSelectedDTool(); t && t->IsAttached()) {
            // Scoped to the test, so the wait cursor appears only when there is an attached tool
            // to copy and goes once Copy2Clipboard returns.
            WaitCursor wait;
            t->Copy2Clipboard();
        }
    });
    map.OnUpdate(ID_DToolCopy, [this](VantroCmdUI& ui) {
        GraphDItem* t = GetSelectedDTool();
        ui.Enable(t && t->IsAttached());
    });
    const auto paneExists = [](VantroCmdUI& ui) { ui.Enable(CQelpropertiesWnd::GetDefaultWnd() != nullptr); };
    map.On(ID_DToolProperties, [this] { OnDToolItemProperties(); });
    map.OnUpdate(ID_DToolProperties, paneExists);
    map.On(ID_DCurveDelete, [this] { OnDItemDelete(true); });
    map.OnUpdate(ID_DCurveDelete, [this](VantroCmdUI& ui) {
        GraphDItem* c = GetSelectedDCurve();
        ui.Enable(c && c->IsAttached());
    });
    map.On(ID_DCurveShow, [this] {
        if (GraphDItem* c = GetSelectedDCurve(); c && c->IsAttached()) {
            c->ObjectEoD(c->IsObjectEoD() ? 0 : 1);
            if (QWidget* p = parentWidget())
                p->update();
            InvalidateChart();
        }
    });
    map.OnUpdate(ID_DCurveShow, [this](VantroCmdUI& ui) {
        GraphDItem* c = GetSelectedDCurve();
        ui.Enable(c && c->IsAttached());
        ui.SetCheck(c && c->IsAttached() && c->IsObjectEoD() ? 1 : 0);
    });
    map.On(ID_DCurveAdjustLimits, [this] { OnDCurveAdjustLimits(); });
    map.OnUpdate(ID_DCurveAdjustLimits, [this](VantroCmdUI& ui) { OnUpdateDCurveAdjustLimits(ui); });
    map.On(ID_DCurveProperties, [this] { OnDCurveItemProperties(); });
    map.OnUpdate(ID_DCurveProperties, paneExists);
    map.OnRange(ID_DCurveYearly, ID_DCurveDaily, [this](UINT id) {
        if (GraphDItem* c = GetSelectedDCurve())
            c->OnDCurveContextRange(id);
    });
    map.OnUpdateRange(ID_DCurveYearly, ID_DCurveDaily, [this](VantroCmdUI& ui) {
        if (GraphDItem* c = GetSelectedDCurve())
            c->OnUpdateDCurveContextRange(ui);
        else
            ui.Enable(false);
    });
    map.OnRange(ID_AxisRangeFirst, ID_AxisRangeLast, [this](UINT id) {
        if (GraphAxis* a = GetSelectedAxis())
            a->OnDAxisContextRange(id);
    });
    map.OnUpdateRange(ID_AxisRangeFirst, ID_AxisRangeLast, [this](VantroCmdUI& ui) {
        if (GraphAxis* a = GetSelectedAxis())
            a->OnUpdateDAxisContextRange(ui);
        else
            ui.Enable(false);
    });
    map.On(ID_PeriodProperties, [this] { OnPeriodAxisProperties(); });
    map.OnUpdate(ID_PeriodProperties, always);
}

void ChartCtrl::RegisterAxisCommands()
{
    VantroCommandMap& map = CommandMap();
    map.On(ID_PeriodAxis, [this] {
        if (GraphAxis* period = m_form ? m_form->SelectAxis(QStringLiteral("Period")) : nullptr) {
            // The entry toggles style bit 0x20 of the Period axis. If the bit is set it is passed
            // as the second argument, otherwise as the first. The update below shows the check
            // mark while the bit is set.
            if (period->GetStyle() & 0x20)
                period->SetStyle(0, 0x20);
            else
                period->SetStyle(0x20, 0);
            InvalidateChart();
        }
    });
    map.OnUpdate(ID_PeriodAxis, [this](VantroCmdUI& ui) {
        GraphAxis* period = m_form ? m_form->SelectAxis(QStringLiteral("Period")) : nullptr;
        ui.Enable(period != nullptr);
        ui.SetCheck(period && (period->GetStyle() & 0x20) ? 1 : 0);
    });
    // Entries shown without behaviour behind them are never offered.
    for (const SUnservedEntry& row : Vantroplot_UnservedEntries())
        if (row.menu == EUnservedMenu::AnyChart)
            map.OnUpdate(row.id, [](VantroCmdUI& ui) { ui.Enable(false); });
}

void ChartCtrl::OnCopyImage2Clipboard()
{
    Qelpevent_Guard(QStringLiteral("ChartCtrl::OnCopyImage2Clipboard"), [&] {
        if (GetChartWindow())
            CWnd_CopyImage2Clipboard(this, 1);
    });
}

// Resolves in two steps: the id gives the name that PrepareMarkupMenu stored, and the name gives
// the markup now in the form. Null means there is no form, the group was never prepared, the id
// has no name, or no markup of that name is found.
GraphMarkup* ChartCtrl::MarkupOfCommand(unsigned groupCommand, unsigned id) const
{
    // Looked up with find, since operator[] would add an empty group and is not available in a
    // const method.
    auto group = m_markupMenus.find(groupCommand);
    if (group == m_markupMenus.end() || !m_form)
        return nullptr;
    auto name = group->second.find(id);
    return name == group->second.end() ? nullptr : m_form->SelectMarkup(name->second);
}

void ChartCtrl::OnMarkupGroupCommand(unsigned groupCommand, unsigned id)
{
    for (const MarkupGroup& g : kMarkupGroups) {
        if (g.command != groupCommand)
            continue;
        // ID_EventSeriesLoad + 2 toggles the second named event markup. ID_TimelinesLoad + 2 does
        // not pass this test, because its group does not toggle, and goes to the view as a
        // request.
        if (g.toggles && id != g.command) {
            // A loaded markup's item: shown or hidden; an id without an entry does nothing.
            if (GraphMarkup* m = MarkupOfCommand(g.command, id)) {
                m->ObjectEoD(m->IsObjectEoD() ? 0 : 1);
                InvalidateChart();
            }
            return;
        }
        // The receiver gets the chart's handle and the exact id chosen, so it can tell the load
        // entry from the numbered entries after it.
        if (m_chartSink)
            PostVantroSink(m_chartSink, g.loadCode, nullptr, WPARAM(GetHandle()), LPARAM(id));
        return;
    }
}

// Adds an entry for each named markup just above its group's load entry and returns how many were
// added. The names are also kept in m_markupMenus, which MarkupOfCommand needs to turn an id back
// into a markup.
int ChartCtrl::PrepareMarkupMenu(QMenu* menu)
{
    int inserted = 0;
    if (!menu || !m_markupProps)
        return 0;
    for (const MarkupGroup& g : kMarkupGroups) {
        const QString item = QString::fromLatin1(g.item);
        // The load entry marks the place to insert at, so a menu without it gets nothing for that
        // group, even if settings exist.
        QAction* before = VantroMenu_FindCommand(menu, g.command);
        if (!before || !m_markupProps.Exists(item))
            continue;
        DovraField group = m_markupProps.SelectItem(item);
        auto& names = m_markupMenus[g.command];
        unsigned id = g.command;
        for (int i = 0; i < group.GetCount(); ++i) {
            // Raised before use, so the first child gets command + 1 and the load entry keeps its
            // own id. With last at command + 4, a fifth child would reach command + 5 and ends the
            // loop.
            if (++id > g.last)
                break;
            const QString name = group.Child(i).GetName();
            names.emplace(id, name);   // an id keeps its first name
            QAction* action = new QAction(name, before->parentWidget());
            VantroAction_Bind(action, id, this);
            action->setCheckable(true);
            // The load entry may sit in a submenu, so the new action goes into the menu that owns
            // it. Inserting each one before the same entry keeps the children in their stored
            // order.
            if (auto* parentMenu = qobject_cast<QMenu*>(before->parent()))
                parentMenu->insertAction(before, action);
            else
                menu->insertAction(before, action);
            ++inserted;
        }
    }
    return inserted;
}

// Lets callers outside the class prepare a menu without checking the chart first; a null chart
// inserts nothing.
int ChartCtrl_MarkupMenu(ChartCtrl* chart, QMenu* menu)
{
    return chart ? chart->PrepareMarkupMenu(menu) : 0;
}

void ChartCtrl::DropSelectedMarkup(bool ask)
{
    Qelpevent_Guard(ask ? QStringLiteral("ChartCtrl::OnMarkupDrop") : QStringLiteral("ChartCtrl::OnDropEventSeries"), [&] {
        GraphLabel* label = GetSelectedLabel();
        GraphMarkup* markup = label ? label->GetOwnerMarkup() : nullptr;
        if (!markup || !m_form)
            return;
        if (ask) {
            const int answer = Vantro_MessageBox(
                QStringLiteral("Are you sure you wish to permently remove these Trade markups from the Chart?\n"
                               "Alternatively you could toggle the 'Trade' menu item and recover it later\n"
                               "NOTES: Dropped trade markups may be re-established later for chart."),
                QStringLiteral("Trade Positions = ") + markup->GetUniqueTag(), MB_YESNOCANCEL | MB_TASKMODAL, this);
            // No and Cancel both leave the markup untouched, as nothing has been changed up to
            // this point.
            if (answer != IDYES)
                return;
        }
        // The selected label belongs to the markup about to go, so the selection is cleared before
        // it can refer to a removed object.
        m_selLabel.Clear();
        // The settings and the tag are taken while the markup is still in the form; after the
        // Release below it may no longer exist.
        DovraField saved = markup->r_Props();
        const QString tag = markup->RefreshTag();
        if (GraphMarkup* removed = m_form->RemoveMarkup(tag))
            removed->Release();
        if (saved) {
            // Child 0 is dropped each time because the rest move down. Counting up instead would
            // skip entries: of three, dropping 0 and then 1 leaves one behind. The loop ends only
            // because each Drop lowers the count.
            while (saved.GetCount() > 0)
                saved.Child(0).Drop();
            saved.Drop();
        }
        InvalidateChart();
    });
}

void ChartCtrl::OnDItemDelete(bool curve)
{
    const QString module = curve ? QStringLiteral("ChartCtrl::OnDCurveItemDelete") : QStringLiteral("ChartCtrl::OnDToolItemDelete");
    Qelpevent_Guard(module, [&] {
        GraphDItem* item = curve ? GetSelectedDCurve() : GetSelectedDTool();
        if (!item || !item->IsAttached() || !m_form)
            return;
        // The two set classes are different types, so both arms are cast to the shared
        // GraphFormDItems, which is all the removal below needs.
        GraphFormDItems* set = curve ? static_cast<GraphFormDItems*>(m_form->SelectDCurves(item->GetSetTag()))
                                     : static_cast<GraphFormDItems*>(m_form->SelectDTools(item->GetSetTag()));
        // Checked before the user is asked. The code below uses set without another test, so it
        // relies on Throw leaving this block.
        if (!set)
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(module)
                .Message(QStringLiteral("Orphaned item [%1], cannot isolate parent[%2]").arg(item->GetTag(), item->GetSetTag()))
                .Throw(true);
        const QString text =
            curve ? QStringLiteral("Are you sure you wish to permently remove this regression curve from the Chart?\n"
                                   "Alternatively you could toggle the menu item for curve type and recover it later\n"
                                   "NOTES: Dropped regression curves may be re-established later for chart.")
                  : QStringLiteral("Are you sure you wish to permently remove this drawing item from the Chart?\n"
                                   "NOTES: Dropped Drawing items may be re-established later for chart.");
        const QString caption = (curve ? QStringLiteral("Regression Curve = ") : QStringLiteral("Drawing Tool = ")) + item->GetTag();
        if (Vantro_MessageBox(text, caption, MB_YESNOCANCEL | MB_TASKMODAL, this) != IDYES)
            return;
        // A copy of the tag, since it is still needed for RemoveItem after the selection and the
        // edit reference have been given up.
        const QString tag = item->GetTag();
        if (curve)
            m_selCurve.Clear();
        else
            m_selTool.Clear();
        // The item in hand goes with it (the set's reference still holds it here).
        if (item == (curve ? m_editCurve : m_editTool)) {
            item->FocusEoD(0);
            if (curve)
                ReleaseEditCurve();
            else
                ReleaseEditTool();
        }
        // Done last, because the set's reference may be the one keeping the item alive. The item
        // must not be used after this call.
        set->RemoveItem(tag);
        InvalidateChart();
    });
}

void ChartCtrl::OnChartModelTrade()
{
    Qelpevent_Guard(QStringLiteral("ChartCtrl::OnChartModelTrade"), [&] {
        if (!m_chartSink)
            return;
        DovraField trade(QStringLiteral("ModelTrade"));
        // The click is passed in chart pixels, and its x is also turned into a value on the Period
        // axis below. Without that axis the date goes out as 0.0.
        trade.DeclareItem(QStringLiteral("CPointx"), DovraData(m_lastRClick.x()));
        trade.DeclareItem(QStringLiteral("CPointy"), DovraData(m_lastRClick.y()));
        GraphAxis* period = m_form ? m_form->SelectAxis(QStringLiteral("Period")) : nullptr;
        trade.DeclareItem(QStringLiteral("TrdDte"), DovraData(period ? period->Device2worldX(m_lastRClick.x()) : 0.0));
        trade.DeclareItem(FolioKey::UntPrc, DovraData(1.234));
        PostQelpeerSnc(m_chartSink, SNK_CtrlModelTrade, trade, WPARAM(GetHandle()), 0);
    });
}

void ChartCtrl::OnMenuSelect(unsigned id, unsigned flags)
{
    // Most ids are their own prompt. From 61440 to 61935 each block of 16 shares one: 61440 to
    // 61455 give 61184, 61456 gives 61185 and 61935 gives 61214. Ids from 65280 up all use 61215,
    // the next one after that range.
    unsigned prompt = id;
    // Flags of 0xFFFF report that the menu has closed. Otherwise either bit of 0x810 blanks the
    // prompt; TrackMenu passes 0x10 for an entry that opens a submenu.
    if (flags == 0xFFFF || id == 0 || (flags & 0x810))
        prompt = 0;
    else if (id >= 61440 && id <= 61935)
        prompt = 0xEF00 + (id - 61440) / 16;
    else if (id >= 65280)
        prompt = 61215;
    // A prompt of 0 shows an empty text, which clears what the previous entry left on the status
    // line.
    ShowStatusPrompt(prompt ? PromptText(prompt) : QString());
}

// A text without a line feed comes back whole, since section then has just one part.
QString ChartCtrl::PromptText(unsigned id)
{
    // The prompt of the library's string table, cut at the line feed before its tooltip.
    return ChartPrompts_Text(id).section(u'\n', 0, 0);
}

void ChartCtrl::TrackMenu(QMenu* menu, const QPoint& screenPoint)
{
    if (!menu)
        return;
    // Each submenu reports its own highlighted item; a menu shown again is wired once.
    static const char* const kWired = "chartPrompts";
    // The mark is kept on the menu itself. Without it, each showing would connect the signals
    // again and one hover would be reported several times. Submenus must be in place before the
    // first showing, as they are collected only then.
    if (!menu->property(kWired).toBool()) {
        menu->setProperty(kWired, true);
        QList<QMenu*> menus = menu->findChildren<QMenu*>();
        // findChildren returns descendants at every depth but not the menu itself, so it is added
        // here.
        menus.prepend(menu);
        for (QMenu* m : menus) {
            connect(m, &QMenu::hovered, this, [this](QAction* a) {
                OnMenuSelect(a->menu() || a->isSeparator() ? 0 : VantroAction_Id(a), a->menu() ? 0x10 : 0);
            });
        }
        // Connected for the top menu only, so closing a submenu does not blank the prompt while
        // the user is still in the menu.
        connect(menu, &QMenu::aboutToHide, this, [this] { OnMenuSelect(0, 0xFFFF); });
    }
    // Comes after the wiring, so that the first showing already reports its highlighted entries.
    Vantro_TrackPopupMenu(menu, screenPoint, this);
}
