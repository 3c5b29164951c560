#pragma once
// Titles of the document windows in the frame's tabbed document area. A title is
// text: chart and store names may hold '&' ("XQK 1 P&F"), which a tab, like a menu
// entry or a button, would take for a mnemonic and hide. User-interface thread only;
// owns nothing.
#include <QString>

class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

// `text` with every '&' doubled, for captions that read '&' as a mnemonic.
QString MdiTitles_Literal(const QString& text);

// Gives `sub` the title of `view` now and whenever it changes, and shows it in the
// area's tab literally.
void MdiTitles_Follow(QMdiArea* area, QMdiSubWindow* sub, QWidget* view);

// Shows the titles of the window's docked panes literally in the tabs of docks
// stacked together, now and whenever the window's layout sets a tab's text again
// (it copies the dock's title as it is). The window owns what this installs.
void MdiTitles_FollowDockTabs(QMainWindow* window);
