#pragma once
// Command routing: command ids bound to handlers and to update handlers, menus
// built from tables, and the update pass that runs before a menu or toolbar shows.
//
// A window that takes commands derives from VantroCmdTarget besides its Qt
// base, binds its ids in its constructor and forwards its message events:
//
//   CMyView::CMyView() {
//       CommandMap().On(33182, [this] { OnObjectCopy(); });
//       CommandMap().OnUpdate(33183, [this](VantroCmdUI& ui) { OnUpdateObjectPaste(ui); });
//       CommandMap().OnRange(33581, 33588, [this](UINT id) { OnDAxisContextRange(id); });
//   }
//   bool CMyView::event(QEvent* e) {
//       return Vantro_HandleCommandEvent(e, *this) || QWidget::event(e);
//   }
//
// A command is a WM_COMMAND message whose wParam carries the id (low 16 bits)
// and the notification code (high 16 bits; 0 for menus, 1 for accelerators).
// A target tries its own map first and then the targets of NextCmdTargets()
// (a frame lists its active views first, and so on).
#include "DovrauiMessage.h"
#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class QAction;
class QMenu;
class QPoint;
class QWidget;

inline constexpr UINT WM_COMMAND = 0x0111;

// The state a command's update handler gives to its menu item or button.
class VantroCmdUI
{
public:
    explicit VantroCmdUI(UINT id) : m_nID(id) {}

    void Enable(bool on = true);
    void SetCheck(int check = 1);   // 0 unchecked, 1 checked, 2 indeterminate (shown checked)
    void SetRadio(bool on = true);  // a checked item drawn as an option
    void SetText(const QString& text);

    UINT m_nID;
    bool IsEnabled() const { return m_enabled; }
    int GetCheck() const { return m_check; }
    bool IsRadio() const { return m_radio; }
    const QString& GetText() const { return m_text; }
    bool EnableChanged() const { return m_enableChanged; }
    bool CheckChanged() const { return m_checkChanged; }
    bool TextChanged() const { return m_textChanged; }

    // Writes what the handler set into the action (nothing it did not touch).
    void ApplyTo(QAction* action) const;

private:
    bool m_enabled = true;
    bool m_enableChanged = false;
    int m_check = 0;
    bool m_radio = false;
    bool m_checkChanged = false;
    QString m_text;
    bool m_textChanged = false;
};

// One class's bindings of command ids.
class VantroCommandMap
{
public:
    using Handler = std::function<void(UINT id)>;
    using UpdateHandler = std::function<void(VantroCmdUI& ui)>;

    void On(UINT id, std::function<void()> handler);
    void OnRange(UINT first, UINT last, Handler handler);
    void OnUpdate(UINT id, UpdateHandler handler);
    void OnUpdateRange(UINT first, UINT last, UpdateHandler handler);

    // The first binding that covers the id runs; false when none does.
    bool Execute(UINT id) const;
    bool Update(VantroCmdUI& ui) const;
    bool HasHandler(UINT id) const;
    bool HasUpdateHandler(UINT id) const;

private:
    struct Entry {
        UINT first;
        UINT last;
        Handler handler;
        UpdateHandler update;
    };
    std::vector<Entry> m_entries;
};

class VantroCmdTarget
{
public:
    virtual ~VantroCmdTarget() = default;

    VantroCommandMap& CommandMap() { return m_commands; }
    const VantroCommandMap& CommandMap() const { return m_commands; }

    // Runs the command (ui null) or its update handler (ui given) through the
    // route; true when some target handled it.
    virtual bool OnCmdMsg(UINT id, VantroCmdUI* ui);

    // True when some target along the route has a handler for the id.
    virtual bool HasCommand(UINT id) const;

protected:
    // Targets tried after this one's own map, in order. Null entries are skipped.
    virtual QList<VantroCmdTarget*> NextCmdTargets() const { return {}; }

private:
    VantroCommandMap m_commands;
};

// Runs the command on the target; an exception a handler lets out is reported
// (module "VantroCmdTarget::OnCmdMsg"). True when a handler ran to its end.
bool Vantro_ExecuteCommand(VantroCmdTarget* target, UINT id);

// Brings one command's state up to date on the target: the update handler when
// there is one; otherwise enabled exactly when a handler exists (an item that
// nothing handles is greyed).
VantroCmdUI Vantro_UpdateCommand(VantroCmdTarget* target, UINT id);

// For a window's event(): a WM_COMMAND message event is routed to the target
// (result 1 when handled); returns false for any other event.
bool Vantro_HandleCommandEvent(QEvent* event, VantroCmdTarget& target);

// Posts / sends a command to a window (wParam = id, lParam = 0).
bool Vantro_PostCommand(QObject* window, UINT id);
LRESULT Vantro_SendCommand(QObject* window, UINT id);

// Menus built from tables. An entry with an id is a command; one without id but
// with a popup list is a submenu; one with neither is a separator.
struct VantroMenuItem {
    UINT id = 0;
    QString text;
    std::vector<VantroMenuItem> popup;
};

// Builds the menu: commands carry their id (VantroAction_Id) and, when
// triggered, post WM_COMMAND to the owner window. Submenus are owned by their
// parent menu; the caller owns the returned menu.
QMenu* VantroMenu_Build(std::initializer_list<VantroMenuItem> items, QObject* owner, QWidget* parent = nullptr);
QMenu* VantroMenu_Build(const std::vector<VantroMenuItem>& items, QObject* owner, QWidget* parent = nullptr);

// The id a command action carries; 0 for separators, submenus and foreign actions.
UINT VantroAction_Id(const QAction* action);
// Makes an action a command of the owner window (toolbar buttons).
void VantroAction_Bind(QAction* action, UINT id, QObject* owner);

// The index-th submenu of the menu (counting only entries that are submenus).
QMenu* VantroMenu_SubMenu(QMenu* menu, int index);
// The action of the id anywhere in the menu and its submenus; null when none.
QAction* VantroMenu_FindCommand(QMenu* menu, UINT id);
bool CMenu_ItemExists(QMenu* menu, UINT id);

// Runs the update handlers of every command of the menu, submenus included,
// against the owner's route (the owner must be a VantroCmdTarget; others leave
// the menu as it is).
void CMenu_OnInitPopupMenu(QMenu* menu, QObject* owner);
// The same for a list of actions (a toolbar's, on idle).
void VantroActions_Update(const QList<QAction*>& actions, QObject* owner);

// Prepares and shows the menu at the global point through the prompt in use; the
// chosen command is posted to the owner. Returns the chosen id, 0 when none. Blocks
// while the menu is open (a nested loop for the owner, DovrauiModal.h); on a platform
// without a display it only runs the update pass.
UINT Vantro_TrackPopupMenu(QMenu* menu, const QPoint& globalPos, QObject* owner);
