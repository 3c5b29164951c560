#pragma once
// VantroScriptView: the script editor window (template 6). It shows one script
// of an advisor map (CWSAdvisorDoc) as plain text in a monospace edit with a
// status bar of the caret's line and column ("Ln %i", "Col %i", from 1). Typing
// marks the document modified (title "name*"); Save (Ctrl+S, the File commands
// routed to the active script view) writes the script's own file, Save As the
// same file; closing a modified editor asks Yes/No/Cancel first, and a failed
// save keeps it open. The Python Experts pane opens an editor with
// WS_OpenScriptEditor; a second request for the same script activates the open
// one (the application compares Shows()).
//
// Ownership: the view owns its document and edit. Threads: user-interface
// thread. "No value": a view whose document did not open is never shown.
#include "CVantroView.h"
#include "CWSAdvisorDoc.h"
#include "VantrodeskCodes.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QStatusBar;

class VantroScriptView : public QWidget, public CVantroView
{
    Q_OBJECT
public:
    explicit VantroScriptView(QWidget* parent = nullptr);
    ~VantroScriptView() override;

    // Opens the document ("%i:%i") and shows its text; false when refused (reported).
    bool OpenDocument(const QString& path);

    static int OpenViewCount();
    static VantroScriptView* CurrentView();

    // CVantroView
    VantroTemplate Kind() const override { return VantroTemplate::Script; }
    bool Shows(WPARAM wParam, LPARAM lParam) const override { return m_doc.Shows(wParam, lParam); }
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, bool& enabled, bool& checked) override;
    QString CommandText(int id) const override;
    QWidget* Widget() override { return this; }

    CWSAdvisorDoc& Doc() { return m_doc; }
    QPlainTextEdit* Editor() const { return m_edit; }
    QStatusBar* StatusBar() const { return m_statusBar; }
    // The edit's whole text as the file holds it in lines ("\n").
    QString EditText() const;
    // The caret's line and column, counted from 0.
    int CaretLine() const { return m_line; }
    int CaretColumn() const { return m_column; }

    // Save (and Save As, the same file); false when not written.
    bool OnFileSave();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;

private:
    void showDocument();
    void readCaret();
    void becomeCurrent();

    CWSAdvisorDoc m_doc;
    QPlainTextEdit* m_edit = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_linePane = nullptr;
    QLabel* m_columnPane = nullptr;
    int m_line = 0;
    int m_column = 0;
};

// Template 6's factory: an editor on "%i:%i" (advisor map, script item).
QWidget* ScriptEditor_OpenScriptView(const QString& documentPath);

// Asks the application to show a map's script in the editor: posts
// WM_APP_VIEWSCRIPT (map manager, script position) to the application thread,
// which activates the editor already showing it or opens one.
void WS_OpenScriptEditor(VantroMgr* advisorMap, Qelpos script);
