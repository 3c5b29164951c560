#pragma once
// The web page windows as a library of their own, so the browser engine is
// loaded only when the first web page window opens (start-up stays quick).
// The shell finds the library by path and calls VantrodeskWeb_Open.
//
// Threads: user-interface thread only. Ownership: the caller (the frame's
// document area) owns the window returned.
class QString;
class QWidget;

// Opens a web page window on the address; a refused address raises an error event.
extern "C" QWidget* VantrodeskWeb_Open(const QString* address);
