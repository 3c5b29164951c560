#pragma once
// Test option: a script of user steps that the program runs once its workspace
// is restored, so that a run on a virtual display can drive a pane's command with
// its choosers and dialogs. Set VANTRODESK_SCRIPT to the script's path; without
// it nothing happens. One step per line ('#' starts a comment line):
//
//   pane <name>              the pane the next steps act on ("ZQS1")
//   select <path>            clicks the node "Root\Country\...\Item" in its tree
//   file <path>              answer for the next file chooser (empty: Cancel)
//   message <yes|no|ok|cancel>   answer for the next message box
//   dialog <action> ; ...    how to fill the next dialog: "text <id> <value>",
//                            "combo <id> <item text>", "click <id>", "accept", "reject",
//                            "date <id> <yyyy-mm-dd>", "row <id> <n>" (the list's
//                            current row), "list <id> <file>" (the list's rows,
//                            cells joined by '|')
//                            (an id "<child>/<id>" names the control inside
//                            the child of that object name, e.g. a tab page)
//   command <id>             runs the pane's command on the selection
//   frame <id>               runs the main window's command (New..., Attach...)
//   views <file>             writes each document window's title and its lists' rows
//   properties <file>        writes the property window's rows ("<name>=<value>")
//   datasets <file>          writes the paths of the pane store's price data sets
//   wait <file>              runs the events until the file exists (the outside's
//                            turn: a file it writes from what the program showed);
//                            fails after 60 seconds
//   locate <file>            answers, from now on, where things to point at are
//                            (VantrodeskScriptLocate.h), for clicks and keys
//                            given by the outside
//
// The answers go to a scripted prompt (DovrauiPrompt.h) installed while the
// script runs; the real prompt is back afterwards. Each step prints "script: ok
// <step>" or "script: FAIL <step>: <why>" on standard output and the run ends with
// "script: done" (a failed step ends it early). Nothing is changed by the option
// itself: everything happens through the program's own commands.
//
// Threads: the user-interface thread.
class CMainFrame;

// Starts the script of VANTRODESK_SCRIPT, if set, once the panes are up (polled;
// gives up after 60 seconds with a FAIL line).
void Vantrodesk_StartScript(CMainFrame* frame);
