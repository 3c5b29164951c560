/*
 * Keeps the attachment panes of a main window: it creates them, docks them, gives them their
 * stores and takes them away again. The kind registry supplies texts, commands, limits and a
 * factory, so one path serves the kinds alike. CreatePane puts a pane in a free slot of m_slots, a
 * hold function or RestoreStoreMgr opens its store, and DockAsTab places it; RemovePane undoes
 * this. Restore and close walk KindOrder, while New, Attach and the drop messages deal with one
 * kind. Failures travel as error events: a null pane means that the reason was recorded, and the
 * caller decides when it is reported.
 */
#include "WSPaneFrame.h"

#include "DovrauiPrompt.h"
#include "DovrauiWaitCursor.h"
#include "Qelpevent.h"
#include "QelpeerTarget.h"
#include "VantroMgr.h"
#include "WSWorkspace.h"

#include <QDir>
#include <QMainWindow>
#include <QStyle>
#include <QDockWidget>
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <cstdio>

namespace {

// Records the failure without reporting it, so that CreatePane can return null and leave the
// choice to its caller: RefreshWorkspace and OnAttach call ReportLast, InNewPane throws the event
// on.
bool Recorded(const QString& module, const QString& message)
{
    return Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(module).Message(message).SetLast();
}

QString CreateModule(const WSPaneKind& kind)
{
    return QStringLiteral("CMainFrame::Create%1Pane").arg(kind.listItem);
}

// Kinds in the order the frame restores and closes them: the workspace's
// seven lists first, then any other registered kind.
QStringList KindOrder()
{
    QStringList order;
    for (const WSStoreList& list : WS_StoreLists())
        order.append(list.attribute);
    // A kind already taken from the workspace's lists is skipped here. A second entry would make
    // AllPanes return its panes twice, and the destructor would delete them twice.
    for (const WSPaneKind* kind : WS_PaneKinds())
        if (!order.contains(kind->listItem))
            order.append(kind->listItem);
    return order;
}

// Does nothing when no event was recorded; otherwise Cancel finishes the event left by Recorded,
// so it must follow the failed call directly, before another event replaces it.
void ReportLast()
{
    if (Qelpevent* last = GetQelpevent())
        last->Cancel();
}
} // namespace

WSPaneFrame::WSPaneFrame(QMainWindow* frame, QelpeerTarget* hub, QDockWidget* explorer,
                         std::function<VantroMgr*()> workspace)
    : QObject(frame), m_frame(frame), m_hub(hub), m_explorer(explorer), m_workspace(std::move(workspace))
{
    // queryKeyboardModifiers asks for the keys held at this moment; keyboardModifiers would give
    // the state as of the last input event Qt received, which can lag behind.
    ShiftDown = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); };
    m_frame->installEventFilter(this);
}

bool WSPaneFrame::eventFilter(QObject* watched, QEvent* e)
{
    // Only a message that belongs to a registered kind is swallowed, with result 1; other messages
    // and events go on to the frame window as if no filter were installed.
    if (watched == m_frame && e->type() == VantroMessageEvent::Type()) {
        auto* m = static_cast<VantroMessageEvent*>(e);
        if (OnDropMessage(m->message(), m->wParam(), m->lParam())) {
            m->result = 1;
            return true;
        }
    }
    return QObject::eventFilter(watched, e);
}

WSPaneFrame::~WSPaneFrame()
{
    // Normally empty after CloseWorkspace; what is left goes as at a release
    // that keeps its entry (changed stores are saved by their panes).
    for (CWSExplorerView* pane : AllPanes())
        delete pane;
}

QObject* WSPaneFrame::FrameWindow() const
{
    return m_frame;
}

// Creates the kind's table on first use and only ever lengthens it, since cutting it could lose
// panes still held. Added slots are null, that is free: a table of 2 under a limit of 5 gains
// three. The reference points into m_slots and should not be kept while another kind is inserted.
QVector<CWSExplorerView*>& WSPaneFrame::Table(const WSPaneKind& kind)
{
    QVector<CWSExplorerView*>& table = m_slots[kind.listItem];
    if (table.size() < kind.Limit())
        table.resize(kind.Limit());
    return table;
}

// Returns a copy, so a caller can walk it while RemovePane clears slots in the real table. Unlike
// Table, value() adds no entry for an unknown kind.
QVector<CWSExplorerView*> WSPaneFrame::Panes(const QString& kind) const
{
    return m_slots.value(kind);
}

QList<CWSExplorerView*> WSPaneFrame::AllPanes() const
{
    QList<CWSExplorerView*> out;
    for (const QString& kind : KindOrder())
        for (CWSExplorerView* pane : m_slots.value(kind))
            if (pane)
                out.append(pane);
    return out;
}

// ---- factory, docking, remover ---------------------------------------------------

CWSExplorerView* WSPaneFrame::CreatePane(const QString& kindName, bool* placed)
{
    // Set before the first early return, so a caller reads a defined value even when no pane comes
    // back.
    if (placed)
        *placed = false;
    const WSPaneKind* kind = WS_FindPaneKind(kindName);
    if (!kind) {
        Recorded(QStringLiteral("CMainFrame::CreatePane"),
                 QStringLiteral("Attachment pane kind [%1] is not available").arg(kindName));
        return nullptr;
    }
    QVector<CWSExplorerView*>& table = Table(*kind);
    // Only the kind's own table count: a longer table left by an earlier
    // registration of the same kind is not used beyond the limit.
    int slot = -1;
    // The lowest free slot wins. After the pane in slot 0 of three is released, the next one
    // created takes slot 0 again, and with it the same caption and control id.
    for (int i = 0; i < kind->Limit(); ++i)
        if (!table[i]) {
            slot = i;
            break;
        }
    if (slot < 0) {
        Recorded(CreateModule(*kind), kind->limitMessage.arg(kind->Limit()));
        return nullptr;
    }
    CWSExplorerView* pane = kind->factory();
    if (!pane) {
        Recorded(CreateModule(*kind), kind->createFailedMessage);
        return nullptr;
    }
    // Captions count from 1, slots from 0: slot 2 puts 3 into the format.
    const QString caption = kind->captionFormat.arg(slot + 1);
    pane->setParent(m_frame);
    pane->setWindowTitle(caption);
    // Qt finds a dock's remembered place by its object name, so the name has to be set before
    // restoreDockWidget and stay the same for a slot from one run to the next.
    pane->setObjectName(caption);
    pane->setWindowIcon(m_frame->style()->standardIcon(kind->tabIcon));
    pane->SetHost(this);
    pane->SetKind(kind->listItem);
    pane->SetClassLabel(kind->classLabel);
    // Indexed by slot, so a kind must supply an id for every slot below its limit.
    pane->SetControlId(kind->slotIds[slot]);
    pane->SetRootMarker(kind->rootMarker);
    pane->SetDropMessage(kind->dropMessage);
    pane->SetReleaseQuestions(kind->releaseSaveQuestion, kind->releaseQuestion);
    if (m_hub)
        m_hub->RegisterTarget(pane, QELP_REGID);
    // From here the frame owns the pane: RemovePane can clear its slot and the destructor will
    // delete it.
    table[slot] = pane;
    pane->setAllowedAreas(Qt::AllDockWidgetAreas);
    // The layout keeps a place by caption for a pane it does not hold (restored
    // window state, removed pane); adding the pane anew would drop that place.
    const bool kept = m_frame->restoreDockWidget(pane);
    if (!kept)
        m_frame->addDockWidget(kind->dockArea, pane);
    if (placed)
        *placed = kept;
    // A remembered place also remembers whether the dock was hidden, and RemovePane hides a pane
    // before taking it out, so a restored pane has to be shown explicitly.
    pane->show();
    return pane;
}

// A pane docked at start takes a pane's usual width, not its widest content's.
static void WSPaneFrame_UsualWidth(QMainWindow* frame, QDockWidget* pane)
{
    // The width is in pixels and is a wish: Qt keeps to the docks' minimum and maximum sizes and
    // does not resize the window itself.
    frame->resizeDocks({pane}, {280}, Qt::Horizontal);
}

// Picks a dock to join, then puts the pane in front of that dock's tabs. With no suitable dock the
// pane stays where CreatePane put it.
void WSPaneFrame::DockAsTab(CWSExplorerView* pane)
{
    if (!pane)
        return;
    QDockWidget* target = nullptr;
    const WSPaneKind* kind = WS_FindPaneKind(pane->Kind());
    if (kind && kind->dockArea == Qt::RightDockWidgetArea) {
        // A kind docked on the right (the advisor map) joins the window there (the
        // property window), so the left tab group stays as narrow as its tabs allow.
        for (QDockWidget* dock : m_frame->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
            if (dock != pane && !dock->isFloating() && m_frame->dockWidgetArea(dock) == Qt::RightDockWidgetArea)
                target = dock;
    } else {
        for (QDockWidget* dock : m_frame->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
            auto* other = qobject_cast<CWSExplorerView*>(dock);
            if (other && other != pane && other->Kind() == pane->Kind())
                target = other;   // the last of its kind wins
        }
        // m_explorer is a QPointer: once the explorer dock is deleted it reads as null, and the
        // test below then leaves the pane alone.
        if (!target)
            target = m_explorer;
    }
    if (target && m_frame->dockWidgetArea(target) != Qt::NoDockWidgetArea) {
        m_frame->tabifyDockWidget(target, pane);
        pane->show();
        pane->raise();
        WSPaneFrame_UsualWidth(m_frame, pane);
    }
}

CWSExplorerView* WSPaneFrame::RemovePane(CWSExplorerView* pane, bool keep)
{
    if (!pane)
        return nullptr;
    pane->hide();
    m_frame->removeDockWidget(pane);
    pane->close();
    // The slot is found by pointer in all tables, not through the pane's kind, and is freed before
    // the deletion so that no table keeps a dangling pointer.
    for (QVector<CWSExplorerView*>& table : m_slots)
        for (CWSExplorerView*& slot : table)
            if (slot == pane)
                slot = nullptr;
    // The workspace entry is written or dropped through the pane itself, so this has to come
    // before the delete.
    if (keep)
        pane->SaveCustomState();
    else
        pane->DropCustomState();
    delete pane;
    return nullptr;
}

// ---- workspace messages ----------------------------------------------------------

bool WSPaneFrame::RefreshWorkspace()
{
    // Having no open workspace counts as success: there is nothing to restore.
    VantroMgr* ws = Workspace();
    if (!ws)
        return true;
    CWaitCursor wait;
    CWSExplorerView* halfMade = nullptr;
    const bool ok = Qelpevent_Guard(QStringLiteral("CMainFrame::OnRefreshWorkspace"), [&] {
        DovraAttr attrs = ws->GetRoot().r_Attr();
        for (const QString& kindName : KindOrder()) {
            if (!WS_FindPaneKind(kindName)) {
                const DovraField list = attrs.SelectItem(kindName);
                if (list && list.GetCount() > 0)
                    std::fprintf(stderr, "Vantrodesk: %d %s entries kept; no pane of that kind is available\n",
                                 list.GetCount(), qPrintable(kindName));
                continue;
            }
            // A missing list is an empty one; creating it would only mark the
            // workspace changed (and ask about saving at close).
            DovraField list = attrs.SelectItem(kindName);
            if (!list)
                continue;
            // An entry deleted at i brings the next one to i: advance only past kept ones.
            for (int i = 0; i < list.GetCount();) {
                const QString path = WS_ResolveStoreEntry(ws, list.Child(i).r_data().c_wstr());
                bool placed = false;
                CWSExplorerView* pane = CreatePane(kindName, &placed);
                if (!pane) {
                    ReportLast();
                    // An entry without a pane is dropped and the workspace marked changed. With a
                    // limit of 2 and three entries, the call at i = 2 finds no slot, the third
                    // entry goes, the count falls to 2 and the loop ends.
                    list.Child(i).Drop();
                    ws->SetModified();
                    continue;
                }
                // Marks the pane as unfinished until it is docked. A store that fails to open is
                // caught by the inner guard, whose result is ignored, so its pane is still docked
                // and its entry kept; only an error outside that guard leaves halfMade set.
                halfMade = pane;
                Qelpevent_Guard(QStringLiteral("CMainFrame::OnRefreshWorkspace"), [&] { pane->RestoreStoreMgr(path); });
                if (!placed)
                    DockAsTab(pane);
                halfMade = nullptr;
                ++i;
            }
        }
    });
    // Only the pane the failure left half-made goes; its entry stays listed.
    if (!ok && halfMade)
        RemovePane(halfMade, true);
    return ok;
}

void WSPaneFrame::CloseWorkspace()
{
    for (const QString& kindName : KindOrder()) {
        const WSPaneKind* kind = WS_FindPaneKind(kindName);
        // A copy, because RemovePane below writes null into the table being closed.
        QVector<CWSExplorerView*> panes = m_slots.value(kindName);
        for (CWSExplorerView* pane : panes) {
            if (!pane)
                continue;
            CWaitCursor wait;
            pane->SaveCustomState();
            // Only kinds with a corrupted-store question are checked and saved here, and only when
            // the pane holds a store. Panes of other kinds go straight to RemovePane.
            if (kind && !kind->corruptQuestion.isEmpty() && pane->GetVantroMgr()) {
                if (!pane->IsStoreValid()) {
                    const int answer = Vantro_MessageBox(kind->corruptQuestion, pane->GetVantroMgr()->GetFilename(),
                                                         MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL);
                    // Any answer but Yes sets the discard mark before SaveIfModified runs, so the
                    // corrupted store is not written over its file.
                    if (answer != IDYES)
                        pane->SetDiscardChanges(true);
                }
                pane->SaveIfModified(QStringLiteral("CMainFrame::OnCloseWorkspace"));
                // Whatever came of it, the pane's deletion writes nothing more.
                pane->SetDiscardChanges(true);
            }
            RemovePane(pane, true);
        }
    }
}

// ---- commands --------------------------------------------------------------------

bool WSPaneFrame::HandlesCommand(int id) const
{
    return WS_FindPaneKindByCommand(id) != nullptr;
}

bool WSPaneFrame::IsCommandEnabled(int id) const
{
    const WSPaneKind* kind = WS_FindPaneKindByCommand(id);
    // Release depends on an open pane, not on the workspace. An id that belongs to no kind has a
    // null kind and ends as disabled below.
    if (kind && id == kind->ribbonReleaseCommand)
        return ReleaseTarget(*kind) != nullptr;
    return kind && Workspace() != nullptr;
}

// Prefers the pane holding the keyboard focus, then the first one really on screen, then the first
// open one. With pane 1 tabbed behind pane 2 and the focus elsewhere, the result is pane 2.
CWSExplorerView* WSPaneFrame::ReleaseTarget(const WSPaneKind& kind) const
{
    CWSExplorerView* shown = nullptr;
    CWSExplorerView* first = nullptr;
    const QWidget* focus = QApplication::focusWidget();
    for (CWSExplorerView* pane : Panes(kind.listItem)) {
        if (!pane)
            continue;
        if (focus && pane->isAncestorOf(focus))
            return pane;
        // A dock tabbed behind another can still count as visible, but its visible region is
        // empty, so both tests are needed.
        if (!shown && pane->isVisible() && !pane->visibleRegion().isEmpty())
            shown = pane;
        if (!first)
            first = pane;
    }
    return shown ? shown : first;
}

bool WSPaneFrame::OnCommand(int id)
{
    const WSPaneKind* kind = WS_FindPaneKindByCommand(id);
    // Handled before the workspace test, in step with IsCommandEnabled. Without a pane to act on,
    // the command is reported as not handled.
    if (kind && id == kind->ribbonReleaseCommand) {
        CWSExplorerView* pane = ReleaseTarget(*kind);
        return pane && Vantro_ExecuteCommand(pane, UINT(kind->paneReleaseCommand));
    }
    if (!kind || !Workspace())
        return false;
    const QString name = kind->listItem;
    // Release is already dealt with, so whatever other id the kind answers to means Attach.
    if (id == kind->newCommand)
        OnNew(name);
    else
        OnAttach(name);
    return true;
}

void WSPaneFrame::CheckNewFolder(const WSPaneKind& kind, const QString& path) const
{
    const QDir dir(path);
    if (!dir.exists())
        return;
    // Hidden and system files count as content too, so a folder that merely looks empty is
    // refused.
    if (dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return;
    // Tested before the general refusal, so that a folder with a store gets the message pointing
    // to Attach. The store test is optional for a kind.
    if (kind.holdsStore && kind.holdsStore(path))
        WSPane_Refuse(path, QStringLiteral("The folder holds a data store already: use Attach"));
    WSPane_Refuse(path, QStringLiteral("The folder is not empty: choose an empty or a new folder"));
}

void WSPaneFrame::OnNew(const QString& kindName)
{
    const WSPaneKind* kind = WS_FindPaneKind(kindName);
    if (!kind)
        return;
    const QString path = ChoosePath(*kind, true);
    if (!path.isEmpty())
        InNewPane(*kind, kind->newModule, [&](CWSExplorerView* pane) { pane->NewStoreMgr(path); });
}

QString WSPaneFrame::ChoosePath(const WSPaneKind& kind, bool forNew)
{
    QString path;
    const QString module = forNew ? kind.newModule : kind.attachModule;
    const QString title = forNew ? kind.newTitle : kind.attachTitle;
    // The guard covers the dialog and the checks for New, so a refusal raised in either is
    // reported here and the caller just sees an empty path.
    const bool ok = Qelpevent_Guard(module, [&] {
        bool chosen;
        if (kind.folderChooser) {
            chosen = Vantro_FolderDialog(title, QString(), path, m_frame);
        } else {
            VantroFileRequest request;
            request.open = true;
            request.defaultExt = kind.defaultExt;
            request.filter = forNew ? kind.newFilter : kind.attachFilter;
            request.title = title;
            // New takes a name that does not exist yet; an existing file is confirmed first.
            request.flags = forNew ? OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT : 0;
            chosen = Vantro_FileDialog(request, path, m_frame);
        }
        if (!chosen || path.isEmpty()) {
            path.clear();
            return;
        }
        // Normalised before the comparison with listed entries: "D:/Data//Old/../Book/" becomes
        // "D:/Data/Book".
        path = QDir::cleanPath(path);
        if (!forNew)
            return;
        if (WS_FindStoreEntry(Workspace(), kind.listItem, path))
            WSPane_Refuse(path, kind.alreadyListedMessage);
        if (kind.folderChooser)
            CheckNewFolder(kind, path);
    });
    // A refused path is still in the variable at this point, so the guard's result decides, not
    // whether the path is empty.
    return ok ? path : QString();
}

void WSPaneFrame::InNewPane(const WSPaneKind& kind, const QString& module,
                            const std::function<void(CWSExplorerView*)>& hold)
{
    CWSExplorerView* pane = nullptr;
    // The pane stays out of sight until it holds its store, and a refusal is shown
    // only once the pane has gone: a refused store shows no empty pane at any time.
    std::optional<Qelpevent> failed = Qelpevent_Capture(module, [&] {
        pane = CreatePane(kind.listItem);
        // CreatePane has recorded the reason already; throwing it leaves the capture, so the limit
        // or factory message is the one shown.
        if (!pane)
            ThrowQelpevent();
        // CreatePane ends by showing the pane, so it is hidden again before the store is opened.
        pane->hide();
        hold(pane);
        // Runs only after the store was taken, since a throw in hold skips it: a refused store is
        // not listed.
        pane->SaveCustomState();
        DockAsTab(pane);
        pane->show();
        // Null marks success. If anything above throws, the pointer is still set and the pane is
        // removed below.
        pane = nullptr;
    });
    // Whatever failed after the factory, no half-made pane or entry remains.
    if (pane)
        RemovePane(pane, false);
    if (failed)
        failed->Cancel(true);
}

void WSPaneFrame::OnAttach(const QString& kindName)
{
    const WSPaneKind* kind = WS_FindPaneKind(kindName);
    if (!kind)
        return;
    const WSPaneKind* redirect = nullptr;
    auto redirectOrRefuse = [&] {
        redirect = WS_FindPaneKind(kind->attachRedirectKind);
        if (!redirect)
            Recorded(kind->attachModule,
                     QStringLiteral("Attachment pane kind [%1] is not available").arg(kind->attachRedirectKind));
        return redirect;
    };
    // Shift sends Attach to the other kind before a path is asked for, so that kind's own chooser
    // appears. The nested call sees Shift still down, so redirects must not lead round in a
    // circle.
    if (!kind->attachRedirectKind.isEmpty() && ShiftDown && ShiftDown()) {
        if (redirectOrRefuse())
            OnAttach(redirect->listItem);
        else
            ReportLast();
        return;
    }
    const QString path = ChoosePath(*kind, false);
    if (path.isEmpty())
        return;
    CWaitCursor wait;
    const WSPaneKind* target = kind;
    // The marker may stand anywhere in the path, folder names included, and in either case: a
    // marker ".abc" also matches "D:/Books/X.ABC". Only the kind of pane changes; the path already
    // chosen is used as it is.
    if (!kind->attachRedirectKind.isEmpty() && !kind->attachRedirectMarker.isEmpty()
        && path.contains(kind->attachRedirectMarker, Qt::CaseInsensitive)) {
        if (!redirectOrRefuse()) {
            ReportLast();
            return;
        }
        target = redirect;
    }
    InNewPane(*target, target->attachModule, [&](CWSExplorerView* pane) { pane->OpenStoreMgr(path); });
}

bool WSPaneFrame::OnDropMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const WSPaneKind* kind = WS_FindPaneKindByDropMessage(message);
    if (!kind)
        return false;
    // The message counts as taken even when no pane matches the handle, so the frame window does
    // not see it a second time.
    OnDrop(kind->listItem, wParam, lParam);
    return true;
}

LRESULT WSPaneFrame::OnDrop(const QString& kindName, WPARAM wParam, LPARAM lParam)
{
    const WSPaneKind* kind = WS_FindPaneKind(kindName);
    if (!kind)
        return 1;
    CWaitCursor wait;
    // wParam carries the pane's window handle and lParam whether to save. The loop walks a copy,
    // since RemovePane clears the slot; a handle that matches no pane changes nothing.
    for (CWSExplorerView* pane : m_slots.value(kindName)) {
        if (!pane || WSPane_Handle(pane) != wParam)
            continue;
        if (lParam != 0)
            pane->SaveIfModified(kind->dropModule);
        // "No" (lParam 0) writes nothing; after a save attempt nothing is written again.
        pane->SetDiscardChanges(true);
        // The entry is dropped, not kept, so a released store does not come back at the next
        // restore.
        RemovePane(pane, false);
    }
    return 1;
}
