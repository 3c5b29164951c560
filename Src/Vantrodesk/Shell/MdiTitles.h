#pragma once
// Titles of the document windows in the frame's tabbed document area. A title is
// text: chart and store names may hold '&' ("XQK 1 P&F"), which a tab, like a menu
// entry or a button, would take for a mnemonic and hide. User-interface thread only;
// owns nothing.
#include <QFontMetrics>
#include <QList>
#include <QString>

class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QTabBar;
class QWidget;

// `text` with every '&' doubled, for captions that read '&' as a mnemonic.
QString MdiTitles_Literal(const QString& text);

// Gives `sub` the title of `view` now and whenever it changes, and shows it in the
// area's tab literally.
void MdiTitles_Follow(QMdiArea* area, QMdiSubWindow* sub, QWidget* view);

// Fewest characters of a dock's name that its tab shows before the ellipsis.
constexpr int kDockTabMinChars = 6;

// The name a dock's tab shows for its title: an attachment pane's store name (the
// part after the last " - ", "Portfolio Attachment - Book" -> "Book"), else the
// whole title. Its kind is told by the tab's icon, the whole title by its tooltip.
QString MdiTitles_DockTabName(const QString& title);

// The name as shown in `room` pixels: whole, or its longest start that fits with an
// ellipsis, but never fewer than kDockTabMinChars characters.
QString MdiTitles_ElideName(const QString& name, const QFontMetrics& fm, int room);

// Text room per tab (pixels) for names `widths` wide in `budget` pixels of the bar:
// every name in full when they fit, else the widest cut first down to a common cap,
// none below its floor (the bar then scrolls).
QList<int> MdiTitles_DockTabRooms(const QList<int>& widths, const QList<int>& floors, int budget);

// The tabs of docks stacked together show each dock's name (above) literally; along
// the window's sides elided by the room their bar has but never below
// kDockTabMinChars characters (a bar across elides as it paints); with the
// dock's window icon and its whole title as tooltip; now and whenever the window's
// layout sets a tab's text again (it copies the dock's title as it is). The bar's
// texts stay those titles (the layout would set them back, asking for another pass):
// a style installed on each bar draws and sizes the tabs for the names. The window
// owns what this installs.
void MdiTitles_FollowDockTabs(QMainWindow* window);

// The text a stacked-dock tab shows (mnemonics escaped; a bar across the window
// elides it further as it paints): the name chosen for it, else the bar's own text.
QString MdiTitles_DockTabShown(const QTabBar* bar, int index);
