/*
 * Routes command ids from menus and buttons to handlers and brings the state of their actions up
 * to date. A triggered action posts WM_COMMAND to its owner; the owner's event handling passes it
 * to the target, which tries its own map and then the targets after it. The update pass takes the
 * same route with a VantroCmdUI, which collects the state and then writes it into the action. The
 * id stored as a property on each action ties the two paths together, and id 0 means "no command"
 * throughout.
 */
#include "DovrauiCommands.h"
#include "DovrauiPrompt.h"
#include "Qelpevent.h"
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPointer>

namespace DovrauiCommands_detail {

const char* const kIdProperty = "vantroCommandId";

bool IsCommandMessage(QEvent* e, VantroMessageEvent** out)
{
    // The type must be confirmed before the static_cast; `out` is written only for a command.
    if (e->type() != VantroMessageEvent::Type())
        return false;
    auto* msg = static_cast<VantroMessageEvent*>(e);
    if (msg->message() != WM_COMMAND)
        return false;
    *out = msg;
    return true;
}

void UpdateOne(QAction* action, VantroCmdTarget* target)
{
    const UINT id = VantroAction_Id(action);
    // Separators and actions that were never bound carry no id and keep their state.
    if (id == 0)
        return;
    Vantro_UpdateCommand(target, id).ApplyTo(action);
}

void UpdateMenuTree(QMenu* menu, VantroCmdTarget* target)
{
    for (QAction* action : menu->actions()) {
        // The action that opens a submenu is not updated itself, only the commands inside it.
        if (QMenu* sub = action->menu())
            UpdateMenuTree(sub, target);
        else
            UpdateOne(action, target);
    }
}

void AddItems(QMenu* menu, const std::vector<VantroMenuItem>& items, QObject* owner)
{
    for (const VantroMenuItem& item : items) {
        // The id decides first: an entry with both an id and a popup list becomes a command and
        // its list is not used. Text without id or list gives an empty submenu.
        if (item.id != 0) {
            QAction* action = menu->addAction(item.text);
            VantroAction_Bind(action, item.id, owner);
        } else if (!item.popup.empty() || !item.text.isEmpty()) {
            QMenu* sub = menu->addMenu(item.text);
            AddItems(sub, item.popup, owner);
        } else {
            menu->addSeparator();
        }
    }
}

} // namespace DovrauiCommands_detail

void VantroCmdUI::Enable(bool on)
{
    m_enabled = on;
    m_enableChanged = true;
}

void VantroCmdUI::SetCheck(int check)
{
    m_check = check;
    // The later of SetCheck and SetRadio wins, since each sets the radio flag its own way.
    m_radio = false;
    m_checkChanged = true;
}

void VantroCmdUI::SetRadio(bool on)
{
    m_check = on ? 1 : 0;
    m_radio = true;
    m_checkChanged = true;
}

void VantroCmdUI::SetText(const QString& text)
{
    m_text = text;
    m_textChanged = true;
}

void VantroCmdUI::ApplyTo(QAction* action) const
{
    if (!action)
        return;
    if (m_enableChanged)
        action->setEnabled(m_enabled);
    if (m_checkChanged) {
        // Qt shows a check only on a checkable action, so this comes before the check itself.
        action->setCheckable(true);
        action->setChecked(m_check != 0);
        // Option marks come from an exclusive group in Qt; a lone group is enough.
        if (m_radio && !action->actionGroup()) {
            // Owned by the action. The test for an existing group keeps repeated update passes
            // from making another one.
            auto* group = new QActionGroup(action);
            // The optional policy lets the only member of the group go back to unchecked.
            group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            group->addAction(action);
        }
    }
    if (m_textChanged)
        action->setText(m_text);
}

void VantroCommandMap::On(UINT id, std::function<void()> handler)
{
    // Wraps the handler to drop the id, so single ids and ranges share one entry type. An entry
    // holds a handler or an update handler, not both.
    m_entries.push_back({id, id, [h = std::move(handler)](UINT) { h(); }, {}});
}

void VantroCommandMap::OnRange(UINT first, UINT last, Handler handler)
{
    // Both ends belong to the range: 33581 to 33588 covers eight ids.
    m_entries.push_back({first, last, std::move(handler), {}});
}

void VantroCommandMap::OnUpdate(UINT id, UpdateHandler handler)
{
    m_entries.push_back({id, id, {}, std::move(handler)});
}

void VantroCommandMap::OnUpdateRange(UINT first, UINT last, UpdateHandler handler)
{
    m_entries.push_back({first, last, {}, std::move(handler)});
}

bool VantroCommandMap::Execute(UINT id) const
{
    // Binding order decides. After OnRange(10, 20) a later On(15) is not reached, so bind the
    // single id before the range. Entries with only an update handler are passed over and hide
    // nothing.
    for (const Entry& e : m_entries)
        if (e.handler && id >= e.first && id <= e.last) {
            e.handler(id);
            return true;
        }
    return false;
}

bool VantroCommandMap::Update(VantroCmdUI& ui) const
{
    // Matches on the id inside `ui`, so it must be the id being routed.
    for (const Entry& e : m_entries)
        if (e.update && ui.m_nID >= e.first && ui.m_nID <= e.last) {
            e.update(ui);
            return true;
        }
    return false;
}

bool VantroCommandMap::HasHandler(UINT id) const
{
    for (const Entry& e : m_entries)
        if (e.handler && id >= e.first && id <= e.last)
            return true;
    return false;
}

bool VantroCommandMap::HasUpdateHandler(UINT id) const
{
    for (const Entry& e : m_entries)
        if (e.update && id >= e.first && id <= e.last)
            return true;
    return false;
}

bool VantroCmdTarget::OnCmdMsg(UINT id, VantroCmdUI* ui)
{
    // Own map first, then each next target with its whole route, depth first, until one takes the
    // id. The test against `this` stops only a target that lists itself; routes must not form
    // longer loops.
    if (ui ? m_commands.Update(*ui) : m_commands.Execute(id))
        return true;
    for (VantroCmdTarget* next : NextCmdTargets())
        if (next && next != this && next->OnCmdMsg(id, ui))
            return true;
    return false;
}

bool VantroCmdTarget::HasCommand(UINT id) const
{
    // Walks the same route as OnCmdMsg without running anything. An override of one needs a
    // matching override of the other, or items would be greyed wrongly.
    if (m_commands.HasHandler(id))
        return true;
    for (VantroCmdTarget* next : NextCmdTargets())
        if (next && next != this && next->HasCommand(id))
            return true;
    return false;
}

bool Vantro_ExecuteCommand(VantroCmdTarget* target, UINT id)
{
    if (!target)
        return false;
    bool handled = false;
    // If the handler throws, the assignment is never reached and the result stays false.
    Qelpevent_Guard(QStringLiteral("VantroCmdTarget::OnCmdMsg"), [&] { handled = target->OnCmdMsg(id, nullptr); });
    return handled;
}

VantroCmdUI Vantro_UpdateCommand(VantroCmdTarget* target, UINT id)
{
    VantroCmdUI ui(id);
    if (!target) {
        ui.Enable(false);
        return ui;
    }
    bool updated = false;
    Qelpevent_Guard(QStringLiteral("VantroCmdTarget::OnCmdMsg"), [&] { updated = target->OnCmdMsg(id, &ui); });
    // An update handler that set only a text leaves the item enabled. With no update handler, the
    // item is enabled exactly when HasCommand finds a handler.
    if (!updated || !ui.EnableChanged()) {
        // No update handler, or one that left the enabling alone.
        if (!updated)
            ui = VantroCmdUI(id);
        // The fresh object above discards whatever a handler set before it threw.
        ui.Enable(updated ? true : target->HasCommand(id));
    }
    return ui;
}

bool Vantro_HandleCommandEvent(QEvent* event, VantroCmdTarget& target)
{
    VantroMessageEvent* msg = nullptr;
    if (!event || !DovrauiCommands_detail::IsCommandMessage(event, &msg))
        return false;
    // Drops the notification code: an accelerator's 0x1819E gives 0x819E, which is 33182.
    const UINT id = UINT(msg->wParam() & 0xFFFF);
    msg->result = Vantro_ExecuteCommand(&target, id) ? 1 : 0;
    // The event counts as consumed even if no target took the command; only `result` tells the
    // difference.
    return true;
}

bool Vantro_PostCommand(QObject* window, UINT id)
{
    // The mask keeps the high word 0, the notification code of a menu.
    return Vantro_PostMessage(window, WM_COMMAND, WPARAM(id & 0xFFFF), 0);
}

LRESULT Vantro_SendCommand(QObject* window, UINT id)
{
    return Vantro_SendMessage(window, WM_COMMAND, WPARAM(id & 0xFFFF), 0);
}

QMenu* VantroMenu_Build(std::initializer_list<VantroMenuItem> items, QObject* owner, QWidget* parent)
{
    // The explicit vector selects the other overload.
    return VantroMenu_Build(std::vector<VantroMenuItem>(items), owner, parent);
}

QMenu* VantroMenu_Build(const std::vector<VantroMenuItem>& items, QObject* owner, QWidget* parent)
{
    // `parent` is the Qt parent of the menu, while `owner` only receives the commands.
    auto* menu = new QMenu(parent);
    DovrauiCommands_detail::AddItems(menu, items, owner);
    return menu;
}

UINT VantroAction_Id(const QAction* action)
{
    if (!action)
        return 0;
    const QVariant v = action->property(DovrauiCommands_detail::kIdProperty);
    return v.isValid() ? v.toUInt() : 0;
}

void VantroAction_Bind(QAction* action, UINT id, QObject* owner)
{
    if (!action)
        return;
    action->setProperty(DovrauiCommands_detail::kIdProperty, id);
    // The action may outlive its owner; the guarded pointer then turns null and a trigger posts
    // nothing. Bind an action once, because a second call adds a connection beside the first.
    QPointer<QObject> target(owner);
    QObject::connect(action, &QAction::triggered, action, [target, id] {
        if (target)
            Vantro_PostCommand(target.data(), id);
    });
}

QMenu* VantroMenu_SubMenu(QMenu* menu, int index)
{
    if (!menu || index < 0)
        return nullptr;
    int n = 0;
    for (QAction* action : menu->actions())
        if (QMenu* sub = action->menu()) {
            // For a command, submenu A, a separator and submenu B, index 1 gives B.
            if (n == index)
                return sub;
            ++n;
        }
    return nullptr;
}

QAction* VantroMenu_FindCommand(QMenu* menu, UINT id)
{
    // Separators also report id 0, so searching for it would find one of them.
    if (!menu || id == 0)
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            if (QAction* found = VantroMenu_FindCommand(sub, id))
                return found;
        } else if (VantroAction_Id(action) == id) {
            return action;
        }
    }
    return nullptr;
}

bool CMenu_ItemExists(QMenu* menu, UINT id)
{
    return VantroMenu_FindCommand(menu, id) != nullptr;
}

void CMenu_OnInitPopupMenu(QMenu* menu, QObject* owner)
{
    // A cross-cast: the window derives from both QObject and VantroCmdTarget. A null owner gives
    // null and the menu stays as it is.
    auto* target = dynamic_cast<VantroCmdTarget*>(owner);
    if (!menu || !target)
        return;
    DovrauiCommands_detail::UpdateMenuTree(menu, target);
}

void VantroActions_Update(const QList<QAction*>& actions, QObject* owner)
{
    auto* target = dynamic_cast<VantroCmdTarget*>(owner);
    if (!target)
        return;
    for (QAction* action : actions)
        DovrauiCommands_detail::UpdateOne(action, target);
}

UINT Vantro_TrackPopupMenu(QMenu* menu, const QPoint& globalPos, QObject* owner)
{
    if (!menu)
        return 0;
    // Must run before the menu shows, so that it opens with current states.
    CMenu_OnInitPopupMenu(menu, owner);
    // The prompt shows it (not at all without a display) and registers its loop for
    // the owner. The actions post their command themselves when triggered.
    QAction* chosen = Vantro_Prompt().PopupMenu(*menu, globalPos, owner);
    // For information only: the chosen action has already posted its command, so a caller that
    // also ran this id would run it twice.
    return VantroAction_Id(chosen);
}
