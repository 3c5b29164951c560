#pragma once
// The program's entry: makes the QApplication, runs the application object's
// start-up, the event loop and its shut-down, and returns the exit code.
int VantrodeskMain(int argc, char** argv);
