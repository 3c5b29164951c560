/*
 * Shows one script document in a plain-text edit and carries text, caret position and commands
 * between the two. Text enters the edit through showDocument and returns through EditText, which
 * OnFileSave hands to the document. The edit's modified flag leads: its signal passes each flip to
 * the document, which re-titles the window. The views share one record of how many exist and which
 * was last active, and it feeds the ribbon messages posted to the top window.
 */
#include "VantroScriptView.h"

#include "DovrauiPump.h"
#include "DovrauiMessage.h"
#include "DovrauiPromptCore.h"
#include "Qelpevent.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <memory>

namespace {

// The count follows construction and destruction, so it includes a view whose document was refused
// until that view is deleted.
struct ScriptViewRecord {
    int open = 0;
    QPointer<VantroScriptView> current;
};
ScriptViewRecord g_scriptViews;

} // namespace

VantroScriptView::VantroScriptView(QWidget* parent) : QWidget(parent)
{
    ++g_scriptViews.open;
    setObjectName(QStringLiteral("VantroScriptView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("ScriptEdit"));
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The filter sees the edit's events before the edit does, which lets eventFilter claim a key
    // or notice the focus arriving.
    m_edit->installEventFilter(this);
    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    m_linePane = new QLabel(m_statusBar);
    m_columnPane = new QLabel(m_statusBar);
    m_linePane->setObjectName(QStringLiteral("ScriptLinePane"));
    m_columnPane->setObjectName(QStringLiteral("ScriptColumnPane"));
    m_statusBar->addPermanentWidget(m_linePane);
    m_statusBar->addPermanentWidget(m_columnPane);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_statusBar);
    // Focus given to the view lands in the edit, whose FocusIn then makes this view the current
    // one.
    setFocusProxy(m_edit);
    m_doc.parentWidget = this;
    m_doc.onTitleChanged = [this](const QString& title) { setWindowTitle(title); };
    connect(m_edit, &QPlainTextEdit::cursorPositionChanged, this, &VantroScriptView::readCaret);
    // The signal comes only when the flag flips: the first edit marks the document modified, and
    // undoing back to the last saved state clears it again.
    connect(m_edit->document(), &QTextDocument::modificationChanged, this, [this](bool changed) { m_doc.SetModifiedFlag(changed); });
    readCaret();
}

VantroScriptView::~VantroScriptView()
{
    // Lowered before the message below is posted, so that it carries the views that remain:
    // closing one of three posts 2.
    --g_scriptViews.open;
    // The QPointer clears itself only in the base class destructors; until then CurrentView would
    // hand out a half-destroyed view.
    if (g_scriptViews.current == this)
        g_scriptViews.current = nullptr;
    if (QWidget* top = window(); top && top != this)
        Vantro_PostMessage(top, WM_APP_RIBBONCONTEXT, ID_CONTEXT_VIEW_Script, LPARAM(g_scriptViews.open));
}

int VantroScriptView::OpenViewCount()
{
    return g_scriptViews.open;
}

VantroScriptView* VantroScriptView::CurrentView()
{
    return g_scriptViews.current.data();
}

bool VantroScriptView::OpenDocument(const QString& path)
{
    if (!m_doc.OnOpenDocument(path))
        return false;
    showDocument();
    return true;
}

void VantroScriptView::showDocument()
{
    m_edit->setPlainText(m_doc.Text());
    m_edit->setReadOnly(m_doc.IsReadOnly());
    // Loading is no edit: with the flag clear, Save stays off and closing asks nothing.
    m_edit->document()->setModified(false);
    m_edit->moveCursor(QTextCursor::Start);
    // The title callback follows a change of the modified flag, which a load need not bring, so
    // the title is set directly.
    setWindowTitle(m_doc.GetTitle());
    readCaret();
}

QString VantroScriptView::EditText() const
{
    // The raw text keeps what a plain-text export would change (no-break spaces);
    // its block separators are the file's lines.
    QString text = m_edit->document()->toRawText();
    // Qt separates blocks with U+2029 in the raw text; two blocks "a" and "b" become "a\nb".
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));   // Shift+Return
    return text;
}

void VantroScriptView::readCaret()
{
    const QTextCursor cursor = m_edit->textCursor();
    // Both members count from 0 and the panes from 1: block 0, position 4 shows as "Ln 1" and "Col
    // 5".
    m_line = cursor.blockNumber();
    m_column = cursor.positionInBlock();
    m_linePane->setText(QStringLiteral("Ln %1").arg(m_line + 1));
    m_columnPane->setText(QStringLiteral("Col %1").arg(m_column + 1));
}

bool VantroScriptView::OnFileSave()
{
    if (!m_doc.DoSave(EditText()))
        return false;
    // Cleared only after a successful write; the signal drops the title's star, and a failed save
    // leaves the text marked modified.
    m_edit->document()->setModified(false);
    return true;
}

bool VantroScriptView::OnCommand(int id)
{
    switch (id) {
    case ScriptCmd::FileSave:
    // True means the command was taken, even when the save failed; false would let the frame offer
    // it to the next view.
    case ScriptCmd::FileSaveAs: OnFileSave(); return true;
    case ScriptCmd::FileClose: Vantro_CloseViewWindow(this); return true;
    case ID_EDIT_CUT: m_edit->cut(); return true;
    case ID_EDIT_COPY: m_edit->copy(); return true;
    case ID_EDIT_PASTE: m_edit->paste(); return true;
    case ID_EDIT_SELECT_ALL: m_edit->selectAll(); return true;
    default: return false;
    }
}

bool VantroScriptView::OnUpdateCommand(int id, bool& enabled, bool& checked)
{
    checked = false;
    const bool selection = m_edit->textCursor().hasSelection();
    switch (id) {
    // While this is off, the frame's own Save command turns to the workspace instead.
    case ScriptCmd::FileSave: enabled = m_doc.IsModified() && !m_doc.IsReadOnly(); return true;
    case ScriptCmd::FileSaveAs: enabled = !m_doc.IsReadOnly(); return true;
    case ScriptCmd::FileClose: enabled = true; return true;
    case ID_EDIT_CUT: enabled = selection && !m_edit->isReadOnly(); return true;
    case ID_EDIT_COPY: enabled = selection; return true;
    case ID_EDIT_PASTE: enabled = !m_edit->isReadOnly() && m_edit->canPaste(); return true;
    case ID_EDIT_SELECT_ALL: enabled = !m_edit->document()->isEmpty(); return true;
    default: return false;
    }
}

QString VantroScriptView::CommandText(int id) const
{
    if (id == ScriptCmd::FileSave)
        return QStringLiteral("&Save ") + m_doc.GetTitle();
    return QString();
}

void VantroScriptView::closeEvent(QCloseEvent* e)
{
    if (m_doc.IsModified()) {
        // No falls through to accept and drops the edits; Yes closes only once the save has
        // succeeded.
        const int answer = Vantro_MessageBox(QStringLiteral("Save changes to %1?").arg(m_doc.GetPathName()), m_doc.GetTitle(),
                                             MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL, this);
        // A save that did not write keeps the window and the text.
        if (answer == IDCANCEL || (answer == IDYES && !OnFileSave())) {
            e->ignore();
            return;
        }
    }
    e->accept();
}

bool VantroScriptView::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_edit) {
        if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(e);
            // Ctrl+S is the editor's own, whatever the frame binds it to.
            if (key->matches(QKeySequence::Save)) {
                // Accepting the ShortcutOverride makes Qt deliver the key as a KeyPress instead of
                // firing the frame's shortcut. Saving waits for that KeyPress, so one stroke does
                // not save twice.
                e->accept();
                if (e->type() == QEvent::KeyPress)
                    OnFileSave();
                return true;
            }
        }
        if (e->type() == QEvent::FocusIn)
            becomeCurrent();
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::ContextMenu)
            readCaret();
    }
    return QWidget::eventFilter(watched, e);
}

bool VantroScriptView::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        becomeCurrent();
    return QWidget::event(e);
}

void VantroScriptView::becomeCurrent()
{
    // Focus coming back to the view already current posts and broadcasts nothing.
    if (g_scriptViews.current == this)
        return;
    g_scriptViews.current = this;
    if (QWidget* top = window(); top && top != this)
        Vantro_PostMessage(top, WM_APP_RIBBONCONTEXT, ID_CONTEXT_VIEW_Script, LPARAM(g_scriptViews.open));
    // The Python Experts pane bolds the script's item.
    if (m_doc.Manager())
        CWnd_BCastMessage(WM_APP_BOLDACTIVEITEM, WPARAM(reinterpret_cast<quintptr>(m_doc.Manager())), LPARAM(m_doc.ScriptPosition()));
    readCaret();
}

QWidget* ScriptEditor_OpenScriptView(const QString& documentPath)
{
    // A refused document deletes the view on return; otherwise release passes ownership to the
    // caller, as the view has no parent yet.
    auto view = std::make_unique<VantroScriptView>();
    if (!view->OpenDocument(documentPath))
        return nullptr;
    return view.release();
}

void WS_OpenScriptEditor(VantroMgr* advisorMap, Qelpos script)
{
    // The call returns before an editor opens, so the caller learns nothing of the outcome here.
    Vantro_PostThreadMessage(WM_APP_VIEWSCRIPT, WPARAM(reinterpret_cast<quintptr>(advisorMap)), LPARAM(script));
}
