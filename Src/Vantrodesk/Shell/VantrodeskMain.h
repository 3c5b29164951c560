#pragma once
// The program's entry: makes the QApplication, runs the application object's
// start-up, the event loop and its shut-down, and returns the exit code.
//
// Environment: VANTRODESK_TRACE_STARTUP=1 prints the times (from the start of
// main) when the application object is made, when start-up is done and
// "first paint <ms> ms" when the main window first paints, and then quits
// (for the start-up benchmark); with VANTRODESK_OPEN_CHART it quits instead
// after "chart paint <ms> ms", the chart's first paint that drew its data. VANTRODESK_TRACE_PANES=1 prints one line per
// attachment pane after each workspace refresh: "pane <caption>: <title> [<store>]"
// (the store empty when the pane holds none).
#include <QString>

int VantrodeskMain(int argc, char** argv);

// Reports every error event as a line on standard error and, with a display,
// in a message box. Installed by VantrodeskMain.
void Vantrodesk_InstallReporter();
