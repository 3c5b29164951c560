#pragma once
// Test option, part of the script of user steps (VantrodeskScript.h): the steps
// that reach the Workspace Explorer and the scan window, so that a run on a
// virtual display can open a scan and run it with the real pointer and keys.
//
//   explorer locate <path> <file>   writes the screen centre "x y" of the
//                                   Explorer's item of the workspace node at
//                                   path (names below the root, "\" between)
//   wait <file>                     serves events until the file exists (60 s):
//                                   the outside's turn with the real input
//   scan open                       waits for a scan window shown (60 s)
//   scan locate <file>              writes the screen centre "x y" of the
//                                   result list's lowest part (no row there yet);
//                                   the next context menu writes the centre of its
//                                   "Run Auto" entry to "<file>.menu" once shown
//   scan end                        waits until the scan window's run ended (60 s)
//   scan report <file>              writes what the scan window shows: its
//                                   status panes, the listed codes, how many rows
//                                   and panes were painted with ink (measured on
//                                   the window's own image, "<file>.png" beside
//                                   it), the screen centre of the first row, the
//                                   list's columns and each row's cells
//                                   ("columns=", "row=", cells joined by '|',
//                                   line breaks in titles as spaces) and the
//                                   ribbon's current tab ("ribbon=")
//   scan ribbon <file>              writes the ribbon's current tab and the
//                                   screen centre of its "Run Auto" button
//                                   ("<tab>" on the first line, "x y" on the
//                                   second; no button: fails)
//
// Nothing here runs a scan or changes a node: the steps only wait, look and tell.
// Threads: the user-interface thread.
#include <QString>

class CMainFrame;

// True when `verb` is one of the steps above.
bool VantrodeskScript_IsScanStep(const QString& verb);
// Runs one; false with `why` set when it failed.
bool VantrodeskScript_ScanStep(CMainFrame* frame, const QString& verb, const QString& arg, QString& why);
