#pragma once
// What every document window of the program tells the frame and the
// application: which kind it is, whether it shows a requested item, and which
// commands it answers. Views are QWidgets inside the frame's document area;
// the frame owns their sub-windows, a view owns its own state.
//
// Threads: user-interface thread only. "No value": a view of a kind that has
// no store compares its store as null.
#include "VantrodeskCodes.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QTableView;
class QWidget;

class CVantroView
{
public:
    virtual ~CVantroView() = default;
    virtual VantroTemplate Kind() const = 0;
    // The view shows what a view-opening message (wParam, lParam) asks for.
    virtual bool Shows(WPARAM wParam, LPARAM lParam) const = 0;
    // Commands the view answers (routed to the active view of each kind first).
    // Returns true when handled; `enabled`/`checked` are filled by the update pass.
    virtual bool OnCommand(int /*id*/) { return false; }
    virtual bool OnUpdateCommand(int /*id*/, bool& /*enabled*/, bool& /*checked*/) { return false; }
    // The text a command's button shows while the view is active; empty: the
    // button keeps its own.
    virtual QString CommandText(int /*id*/) const { return QString(); }
    // The tool tip a command's button shows while the view is active (empty: the
    // button's text); false when the view leaves the button's tip alone.
    virtual bool CommandTip(int /*id*/, QString& /*tip*/) const { return false; }
    // A number typed into a command's edit box; true when taken.
    virtual bool OnCommandEdit(int /*id*/, const QString& /*text*/) { return false; }
    // The entries (command id, text) of a menu button, read as the menu opens.
    virtual QList<QPair<int, QString>> CommandMenu(int /*id*/) const { return {}; }
    // Escape pressed anywhere in the main window; true when the view used it.
    virtual bool OnEscape() { return false; }
    // Unsaved changes the window keeps in the workspace file (a chart's or a scan's
    // "*"): Save writes the workspace for them. A window with a file of its own (the
    // script editor) answers Save (ScriptCmd::FileSave) itself instead.
    virtual bool HoldsWorkspaceChanges() const { return false; }
    // The workspace file was written: the changes the window kept there are saved.
    virtual void WorkspaceSaved() {}
    // The list a list window prints (every row, over as many pages as they need);
    // null: the window prints its picture.
    virtual QTableView* PrintedList() const { return nullptr; }
    // The property dock shows the active window's objects only. The view stopped being
    // the active window, or goes: the dock no longer shows a page of the view or of
    // anything in it.
    virtual void DropPages() {}
    // The view became the active window while the dock shows no page: its own page.
    virtual void ShowOwnPage() {}
    // The view as a widget (the object that implements this interface).
    virtual QWidget* Widget() = 0;
};

// The view inside a document window, or null.
CVantroView* Vantro_ViewOf(QWidget* widget);

// Closes the document window that holds the view (the view itself without one). While
// a dialog or popup of the view is open, that is closed first (a dialog may ask) and the
// window closes once it has been left: never under the view's own call stack. A dialog
// that stays (its question answered Cancel) keeps the window open.
void Vantro_CloseViewWindow(QWidget* view);
// The same for a view whose contents are gone (its item removed from its store): the
// window closes once its dialogs and popups have been left, whatever they answered.
void Vantro_DropViewWindow(QWidget* view);

// A window kind ("document template"): makes a view from a document path
// ("%i:%i", or the address for web pages). Raises an error event on failure.
using VantroViewFactory = std::function<QWidget*(const QString& documentPath)>;

// The document path of a view-opening message: wParam and lParam as signed
// decimals (wParam, a pointer, in 64 bits).
QString DocOpenPath(WPARAM wParam, LPARAM lParam);

// Human name of a window kind, for reports.
QString Vantro_TemplateName(VantroTemplate kind);
