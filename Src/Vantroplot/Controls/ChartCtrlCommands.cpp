// The chart's object commands: copy and paste through the selection of the last click,
// pasting drawing tools and labels.
#include "Controls/ChartCtrl.h"

#include "ObjectModel/GraphAnnotationBase.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/GraphLabel.h"

#include "DovrauiClipboard.h"
#include "Qelpevent.h"
#include "Vantrohub.h"

#include <QApplication>
#include <QPainter>
#include <functional>
#include <optional>

namespace ChartCtrlCommands_detail {

// Shows the wait cursor for the life of the object.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}   // namespace ChartCtrlCommands_detail

using namespace ChartCtrlCommands_detail;

namespace ChartCtrlCommands_detail {

// The object commands of whatever the last click selected.
struct SelectionCmds
{
    std::function<void()> copy, paste;
    std::function<void(VantroCmdUI&)> updateCopy, updatePaste;
};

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

// By the first that exists: label, axis, tool, curve. A selected markup takes its own
// menu's commands, so it stops the search with none.
static std::optional<SelectionCmds> selectionCmds(const ChartCtrl& c)
{
    if (auto cmds = cmdsOf(c.GetSelectedLabel()))
        return cmds;
    if (auto cmds = cmdsOf(c.GetSelectedAxis()))
        return cmds;
    if (auto cmds = cmdsOf(c.GetSelectedDTool()))
        return cmds;
    if (c.GetSelectedMarkup())
        return SelectionCmds{[] {}, [] {}, [](VantroCmdUI&) {}, [](VantroCmdUI&) {}};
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
    if (auto cmds = selectionCmds(*this))
        cmds->updateCopy(ui);
}

void ChartCtrl::OnObjectPaste()
{
    Qelpevent_Guard(QStringLiteral("ChartCtrl::OnObjectPaste"), [&] {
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
    if (auto cmds = selectionCmds(*this))
        cmds->updatePaste(ui);
    else if (LastCopiedKind() == QStringLiteral("GraphDTools"))
        OnUpdateObjectPasteDTools(ui);
    else if (LastCopiedKind() == QStringLiteral("GraphLabel"))
        OnUpdateObjectLabelPaste(ui);
}

int ChartCtrl::PasteDTools(const DovraField& field)
{
    int pasted = 0;
    if (field.GetName() != QStringLiteral("GraphDTools") || !m_form)
        return 0;
    for (int i = 0; i < field.GetCount(); ++i) {
        DovraField child = field.Child(i);
        // The kind is the first registered kind attribute the child carries; a child of
        // no registered kind is skipped and the rest still pasted.
        const SDToolKindEntry* kind = nullptr;
        for (const SDToolKindEntry& e : GraphDToolKinds_All())
            if (child.r_Attr().Exists(e.attribute)) {
                kind = &e;
                break;
            }
        if (!kind || !DToolItemEoD(kind->code) || !m_editTool)
            continue;
        GraphDItem* tool = m_editTool;
        GraphFormDTools* set = m_form->SelectDTools(tool->GetSetTag());
        if (!set || !set->AttachPlacedItem(tool)) {
            DToolItemEoD(0);
            continue;
        }
        tool->PasteGridProps(child, 0);
        if (!m_lastPaint.isNull() && m_lastRClick.x() >= 0) {
            QPainter g(&m_lastPaint);
            tool->DoMouseMove(g, m_lastRClick);
        }
        tool->DoItemEdit(0);
        tool->FocusEoD(0);
        ReleaseEditTool();
        ++pasted;
        if (m_chartSink)
            PostQelpeerSnc(m_chartSink, SNK_DToolItem, 0, 0);
    }
    InvalidateChart();
    return pasted;
}

void ChartCtrl::OnObjectDToolsPaste()
{
    WaitCursor wait;
    Qelpevent_Guard(QStringLiteral("ChartCtrl::OnObjectDToolsPaste"), [&] {
        if (LastCopiedKind() != QStringLiteral("GraphDTools"))
            return;
        DToolItemEoD(0);
        const DovraField field =
            Vantro_Clipboard2Paste(this, Vantro_RegisterClipboardFormat(ClipboardFormatName()));
        if (!field)
            return;
        const int pasted = PasteDTools(field);
        ShowStatusPrompt(QStringLiteral("%1 drawing tool(s) pasted").arg(pasted));
    });
    DToolItemEoD(0);
}

void ChartCtrl::OnUpdateObjectPasteDTools(VantroCmdUI& ui)
{
    ui.Enable(LastCopiedKind() == QStringLiteral("GraphDTools") && !LastCopiedText().isEmpty() && m_form &&
              m_form->SelectDTools(LastCopiedText()));
}

void ChartCtrl::OnObjectLabelPaste()
{
    WaitCursor wait;
    Qelpevent_Guard(QStringLiteral("ChartCtrl::OnObjectLabelPaste"), [&] {
        if (LastCopiedKind() != QStringLiteral("GraphLabel"))
            return;
        DToolItemEoD(0);
        DovraField field = Vantro_Clipboard2Paste(this, Vantro_RegisterClipboardFormat(ClipboardFormatName()));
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
    ui.Enable(LastCopiedKind() == QStringLiteral("GraphLabel") && !LastCopiedText().isEmpty() && m_form &&
              m_form->SelectLabel(LastCopiedText()));
}
