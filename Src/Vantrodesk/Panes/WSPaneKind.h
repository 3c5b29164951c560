#pragma once
// One registration per attachment-pane kind: everything the frame needs to
// create, restore, close, attach and release panes of the kind, so that the
// frame side (WSPaneFrame) and the shell hold no code of any particular kind.
// A kind adds its pane class (derived from CWSExplorerView) in its own folder
// and registers itself there while its library loads:
//
//   [[maybe_unused]] const bool kMyKindRegistered = (MyKind_RegisterKind(), true);
//
// The workspace list it keeps its stores in, the message its panes post when
// released and its panel of New/Attach/Release buttons on the "WS Attachments"
// ribbon tab are fields of the registration; the ids come from the program's
// id table (VantrodeskCodes.h). The kind's library is listed once, with
// vantro_pane_kind() in its CMakeLists.txt: the shell links every library so
// listed without naming it (a library nobody references would otherwise be
// left out, and its registration with it).
//
// Threads: static initialisation and the user-interface thread (the registry is
// not locked). Ownership: the registry keeps copies of the registrations; the
// factory's pane belongs to whoever called it (the frame). "No value": an empty
// text skips what it stands for (no root marker checked, no redirect, ...); a
// zero command id or message means the kind has none.
#include "DovrauiMessage.h"
#include "VantrodeskCodes.h"

#include <QList>
#include <QString>
#include <QStyle>
#include <Qt>
#include <functional>
#include <span>

class CWSExplorerView;

struct WSPaneKind {
    // Key of the kind: its workspace key, the list item (a root attribute) of its stores.
    QString listItem;
    // Name of each entry of that list ("ZQS"); registering the kind declares the
    // list with it (WS_RegisterStoreList). Empty: entries are named after the key.
    QString listChild;
    // Panel of the kind's New, Attach and Release buttons on the "WS Attachments" tab.
    QString ribbonPanel;
    // Word naming the kind in the pane ("ZQStore"); also the pane's class label.
    QString classLabel;
    // Caption of a new pane: the format filled with the slot number from 1 ("ZQS%1").
    QString captionFormat;
    // Control ids of slots 1..n; their number is the kind's limit.
    QList<int> slotIds;
    Qt::DockWidgetArea dockArea = Qt::LeftDockWidgetArea;
    // Icon of its panes' tabs, which show the store's name beside it.
    QStyle::StandardPixmap tabIcon = QStyle::SP_DirIcon;
    // Posted by a pane's Release: wParam the pane (WSPane_Handle), lParam non-zero to save first.
    UINT dropMessage = 0;

    // The kind's own command context in the id table (XCmd::kIds): the pane's
    // commands, its Release among them.
    std::span<const VantroIdName> commandIds;

    // New and Attach commands and their chooser.
    int newCommand = 0;
    int attachCommand = 0;
    // The ribbon's Release button of the kind and the pane's own Release command it
    // runs (on the pane with the focus, else the one shown, else the first).
    int ribbonReleaseCommand = 0;
    int paneReleaseCommand = 0;
    bool folderChooser = false;     // a folder (true) or a file (false)
    QString defaultExt;             // files only, without the dot
    QString newFilter;              // program-form filters ("...|*.x|All Files (*.*)|*.*||")
    QString attachFilter;
    QString newTitle;
    QString attachTitle;

    // Root attribute a store of this kind carries ("$ZQStore"); Open and
    // Restore refuse a root without it before anything is written.
    QString rootMarker;
    // Folder kinds: whether a folder holds a store of the kind already. New
    // takes a missing or empty folder and refuses one holding a store ("use
    // Attach") or other files; without this test any content is "other files".
    std::function<bool(const QString& folder)> holdsStore;

    // Texts.
    QString limitMessage;           // "%1" is the limit
    QString createFailedMessage;
    QString corruptQuestion;        // empty: the frame neither asks nor saves at close
    QString alreadyListedMessage;
    QString newModule;              // handler names, also the module of their errors
    QString attachModule;
    QString dropModule;
    // The pane's Release: asked when the store changed (Yes/No/Cancel), then
    // the removal question (Yes releases); both captioned with the store's file.
    QString releaseSaveQuestion;
    QString releaseQuestion;

    // Attach hands the path to another kind's Attach when Shift is down or
    // the path contains the marker (ignoring case).
    QString attachRedirectKind;
    QString attachRedirectMarker;

    // Builds a new, window-less pane of the kind (the pane class's constructor).
    std::function<CWSExplorerView*()> factory;

    int Limit() const { return int(slotIds.size()); }
};

// Registers a kind and declares its workspace list (with a listChild); a
// registration with the same listItem is replaced. A kind without listItem or
// factory, or with no slot, is refused (false).
bool WS_RegisterPaneKind(const WSPaneKind& kind);
// Removes a kind (tests); false when it was not registered.
bool WS_UnregisterPaneKind(const QString& listItem);
// The registered kind of that list item, of that New/Attach command or of that
// drop message; null when none.
const WSPaneKind* WS_FindPaneKind(const QString& listItem);
const WSPaneKind* WS_FindPaneKindByCommand(int commandId);
const WSPaneKind* WS_FindPaneKindByDropMessage(UINT message);
// Every registered kind in the order of the workspace's store lists
// (WS_StoreLists), which is the order the frame restores them and the ribbon
// shows their panels.
QList<const WSPaneKind*> WS_PaneKinds();
