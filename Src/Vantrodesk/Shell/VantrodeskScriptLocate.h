#pragma once
// Test option, part of the script of user steps (VantrodeskScript.h): tells a script
// outside the program where on the screen the things a user points at are, so that
// it can click and type with the real pointer and keys, dialogs and menus included.
//
//   locate <file>   from now on serves questions written to <file>: one line
//                   naming a thing; the answer goes to "<file>.at" as "x y" (its
//                   screen centre) or "none <why>", and the question is removed.
//                   A thing not shown yet is looked for again until it is (20 s).
//
// Things (texts compared without their '&'):
//   tab <text>                    a tab of a shown tab bar by its text or tooltip
//                                 (ribbon categories; docks by their whole caption)
//   button [<panel>/]<text>       a shown button, in the shown widget of that object
//                                 name when given (a ribbon panel, a dialog page)
//   menu <text>                   the entry of the shown popup menu
//   control <name>                the shown control of that object name (a dialog's
//                                 control id)
//   node <pane> <path>            the tree item of the node at path ("Root\A\B") in
//                                 the docked pane of that object name (its ancestors
//                                 expanded, scrolled into view); "WorkspaceView" is
//                                 the Workspace Explorer, where paths start below
//                                 the workspace's root
//   row <name> <n>                row n of the shown list of that object name
//
// The answers are looked up by a timer, so they come while a dialog or menu runs its
// own event loop. Nothing is clicked, typed or changed here: the steps only look and
// tell. A modal dialog, when one is up, is searched before other windows.
// Threads: the user-interface thread.
#include <QString>

class CMainFrame;

// Starts serving the questions of `file`; false with `why` set when it cannot.
bool VantrodeskScript_StartLocator(CMainFrame* frame, const QString& file, QString& why);
