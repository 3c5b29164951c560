/*
 * Answers the program's modal questions in two ways. The widget prompt runs a Qt box, chooser or
 * menu inside a VantroModalLoop scope and turns the outcome into an id, path, colour or action;
 * where nothing may be shown it gives the cancelling answer instead. The scripted prompt logs the
 * question and takes the next entry from a first-in, first-out queue, checking that its kind fits.
 * Output parameters are written only on success, so callers keep their earlier value after a
 * cancel.
 */
#include "DovrauiPrompt.h"
#include "DovrauiModal.h"
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace DovrauiPrompt_detail {

// The widget prompt becomes the default as this library loads.
const struct InstallDefault {
    InstallDefault()
    {
        // Static, so the pointer handed over stays valid after this constructor returns.
        static VantroWidgetPrompt prompt;
        Vantro_SetDefaultPrompt(&prompt);
    }
} g_installDefault;

QString KindName(VantroScriptedPrompt::Kind kind)
{
    switch (kind) {
    case VantroScriptedPrompt::Kind::Message: return QStringLiteral("message box");
    case VantroScriptedPrompt::Kind::File: return QStringLiteral("file chooser");
    case VantroScriptedPrompt::Kind::Folder: return QStringLiteral("folder chooser");
    case VantroScriptedPrompt::Kind::Dialog: return QStringLiteral("dialog");
    case VantroScriptedPrompt::Kind::Color: return QStringLiteral("colour chooser");
    case VantroScriptedPrompt::Kind::Popup: return QStringLiteral("popup menu");
    }
    return QString();
}

QMessageBox::StandardButton ToStandard(int id)
{
    switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    }
    // An id outside the seven above has no Qt counterpart here.
    return QMessageBox::NoButton;
}

} // namespace DovrauiPrompt_detail

// ---- default prompt

bool VantroWidgetPrompt::Headless()
{
    // The name is empty while no QGuiApplication exists, which counts as having no display.
    const QString platform = QGuiApplication::platformName();
    return platform.isEmpty() || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

int VantroWidgetPrompt::MessageBox(QWidget* parent, const QString& text, const QString& caption, uint32_t type)
{
    using namespace DovrauiPrompt_detail;
    if (Hidden()) {
        std::fprintf(stderr, "Question not shown (no display): %s: %s\n", qPrintable(caption), qPrintable(text));
        return Vantro_MessageBoxEscapeAnswer(type);
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONASTERISK: icon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, parent);
    // Messages carry names, paths and addresses as typed ("<stockcode>"): never markup.
    box.setTextFormat(Qt::PlainText);
    const QList<int> ids = Vantro_MessageBoxButtons(type);
    for (int id : ids)
        box.addButton(ToStandard(id));
    // The default button is a zero-based index kept from bit 8 up: a masked value of 0x100 shifts
    // to 1, the second button. An index past the last button sets no default.
    const int def = int((type & MB_DEFMASK) >> 8);
    if (def < ids.size())
        box.setDefaultButton(ToStandard(ids[def]));
    // Escape and the title bar's close box then give the same answer as a box that could not be
    // shown.
    box.setEscapeButton(box.button(ToStandard(Vantro_MessageBoxEscapeAnswer(type))));
    {
        VantroModalLoop running(parent, &box);
        box.exec();
    }
    // The result is found by comparing buttons, which turns Qt's button back into the id the
    // caller knows; with no clicked button the escape answer is returned.
    QAbstractButton* clicked = box.clickedButton();
    for (int id : ids)
        if (clicked && clicked == box.button(ToStandard(id)))
            return id;
    return Vantro_MessageBoxEscapeAnswer(type);
}

void Vantro_SetUpFileDialog(QFileDialog& dialog, const VantroFileRequest& request)
{
    dialog.setWindowTitle(request.title);
    const QString filter = Vantro_FileFilterToQt(request.filter);
    if (!filter.isEmpty())
        dialog.setNameFilter(filter);
    if (!request.fileName.isEmpty()) {
        // The request's name may be a folder or a file. An existing folder /data/out opens there
        // with no name filled in; /data/out/list.txt opens /data/out with list.txt selected,
        // whether or not that file exists.
        const QFileInfo start(request.fileName);
        if (start.isDir()) {
            dialog.setDirectory(start.absoluteFilePath());
        } else {
            dialog.setDirectory(start.absolutePath());
            dialog.selectFile(start.fileName());
        }
    }
    // The suffix is added before the chooser tests the name, so the file asked
    // about is the one that will be written.
    QString ext = request.defaultExt;
    // Both ".txt" and "..txt" become "txt"; an empty extension stays empty and adds no suffix.
    while (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    dialog.setDefaultSuffix(ext);
    if (Vantro_FileRequestTakesNewName(request)) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Limits the choice to one file that exists, so the first selected entry is the whole
        // answer.
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
}

bool VantroWidgetPrompt::FileDialog(QWidget* parent, const VantroFileRequest& request, QString& chosen)
{
    if (Hidden())
        return false;
    QFileDialog dialog(parent);
    if (m_showWithoutDisplay)
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    Vantro_SetUpFileDialog(dialog, request);
    // Declared outside the scope below so that the loop is unregistered before the choice is read.
    int result = QDialog::Rejected;
    {
        VantroModalLoop running(parent, &dialog);
        result = dialog.exec();
    }
    if (result != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return false;
    // The scripted prompt applies the same step, so a caller gets its path in the same form from
    // either.
    chosen = Vantro_ApplyDefaultExt(files.first(), request.defaultExt);
    return true;
}

bool VantroWidgetPrompt::FolderDialog(QWidget* parent, const QString& title, const QString& startFolder, QString& chosen)
{
    if (Hidden())
        return false;
    QString path;
    {
        // The static chooser creates its own dialog, so there is no window to register. While it
        // runs, Vantro_EndModalLoopsUnder reports false for the parent, and a close asked for
        // through Vantro_AfterEndingModalLoops is dropped.
        VantroModalLoop running(parent, nullptr);
        path = QFileDialog::getExistingDirectory(parent, title, startFolder);
    }
    if (path.isEmpty())
        return false;
    chosen = path;
    return true;
}

int VantroWidgetPrompt::RunDialog(QDialog& dialog)
{
    if (Hidden()) {
        std::fprintf(stderr, "Dialog not shown (no display): %s\n", qPrintable(dialog.windowTitle()));
        return IDCANCEL;
    }
    // A dialog without a parent registers a null owner, so only a check for every loop sees it.
    // The scope lasts until exec() has returned and its result is turned into an id.
    VantroModalLoop running(dialog.parent(), &dialog);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

QAction* VantroWidgetPrompt::PopupMenu(QMenu& menu, const QPoint& globalPos, QObject* owner)
{
    // Without a display nobody could close the menu.
    if (Headless())
        return nullptr;
    VantroModalLoop running(owner, &menu);
    return menu.exec(globalPos);
}

bool VantroWidgetPrompt::ColorDialog(QWidget* parent, uint32_t initial, uint32_t& chosen)
{
    if (Hidden()) {
        std::fprintf(stderr, "Colour chooser not shown (no display)\n");
        return false;
    }
    // Stored colours are 0x00BBGGRR.
    const QColor start(int(initial & 0xFF), int((initial >> 8) & 0xFF), int((initial >> 16) & 0xFF));
    QColor colour;
    {
        VantroModalLoop running(parent, nullptr);
        colour = QColorDialog::getColor(start, parent);
    }
    // A cancelled chooser returns an invalid colour.
    if (!colour.isValid())
        return false;
    // Packs in the order the start colour was unpacked: red 0x40, green 0x80 and blue 0xC0 give
    // 0x00C08040. Alpha is not kept.
    chosen = uint32_t(colour.red()) | (uint32_t(colour.green()) << 8) | (uint32_t(colour.blue()) << 16);
    return true;
}

// ---- scripted prompt

void VantroScriptedPrompt::AnswerMessage(int answer)
{
    m_answers.append({Kind::Message, answer, QString()});
}

void VantroScriptedPrompt::AnswerFile(const QString& path)
{
    m_answers.append({Kind::File, 0, path});
}

void VantroScriptedPrompt::AnswerFolder(const QString& path)
{
    m_answers.append({Kind::Folder, 0, path});
}

void VantroScriptedPrompt::AnswerDialog(DialogFill fill)
{
    m_answers.append({Kind::Dialog, 0, QString(), std::move(fill)});
}

void VantroScriptedPrompt::AnswerColor(uint32_t colour)
{
    Answer a;
    a.kind = Kind::Color;
    // The id marks a real choice, since the colour alone could not: 0 is black, a valid answer.
    a.id = IDOK;
    a.colour = colour;
    m_answers.append(a);
}

void VantroScriptedPrompt::CancelColor()
{
    Answer a;
    a.kind = Kind::Color;
    a.id = IDCANCEL;
    m_answers.append(a);
}

void VantroScriptedPrompt::AnswerPopup(PopupChoice choose)
{
    Answer a;
    a.kind = Kind::Popup;
    a.choose = std::move(choose);
    m_answers.append(a);
}

QStringList VantroScriptedPrompt::Problems() const
{
    // Works on a copy, so asking does not record the leftover answers as problems. An answer
    // reported here while still pending is no longer listed once it has been taken.
    QStringList all = m_problems;
    for (const Answer& a : m_answers)
        all << QStringLiteral("Answer for a %1 was never asked for").arg(DovrauiPrompt_detail::KindName(a.kind));
    return all;
}

void VantroScriptedPrompt::Problem(const QString& text)
{
    // Recorded before the callback runs, so a handler that calls Problems() already finds it
    // there.
    m_problems << text;
    if (OnProblem)
        OnProblem(text);
}

// Fills answer and returns true only when the front of the queue has the asked kind. On a mismatch
// the front entry stays: with a file answer followed by a message answer, a message box is
// reported and cancelled, and the file answer still waits for the next file chooser.
bool VantroScriptedPrompt::Take(Kind kind, const QString& what, Answer& answer)
{
    if (m_answers.isEmpty()) {
        Problem(QStringLiteral("Unexpected %1: %2").arg(DovrauiPrompt_detail::KindName(kind), what));
        return false;
    }
    if (m_answers.first().kind != kind) {
        Problem(QStringLiteral("Expected a %1, was asked a %2: %3")
                    .arg(DovrauiPrompt_detail::KindName(m_answers.first().kind),
                         DovrauiPrompt_detail::KindName(kind), what));
        return false;
    }
    answer = m_answers.takeFirst();
    return true;
}

int VantroScriptedPrompt::MessageBox(QWidget*, const QString& text, const QString& caption, uint32_t type)
{
    // Logged before an answer is looked for, so an unexpected question shows up in Questions() as
    // well.
    m_questions.append({Kind::Message, text, caption, type, {}});
    Answer a;
    if (!Take(Kind::Message, text, a))
        return Vantro_MessageBoxEscapeAnswer(type);
    // The answer has already left the queue here, so one the box does not offer is used up and the
    // next question gets the entry after it.
    if (!Vantro_MessageBoxButtons(type).contains(a.id)) {
        Problem(QStringLiteral("Answer %1 is not offered by the box: %2").arg(a.id).arg(text));
        return Vantro_MessageBoxEscapeAnswer(type);
    }
    return a.id;
}

bool VantroScriptedPrompt::FileDialog(QWidget*, const VantroFileRequest& request, QString& chosen)
{
    m_questions.append({Kind::File, request.title, QString(), 0, request});
    Answer a;
    // Take runs first, so an empty path still uses up its queue entry before it counts as a
    // cancel.
    if (!Take(Kind::File, request.title, a) || a.path.isEmpty())
        return false;
    chosen = Vantro_ApplyDefaultExt(a.path, request.defaultExt);
    return true;
}

bool VantroScriptedPrompt::FolderDialog(QWidget*, const QString& title, const QString& startFolder, QString& chosen)
{
    VantroFileRequest req;
    req.title = title;
    // The question log has no field for a start folder; it is kept as the request's file name.
    req.fileName = startFolder;
    m_questions.append({Kind::Folder, title, QString(), 0, req});
    Answer a;
    if (!Take(Kind::Folder, title, a) || a.path.isEmpty())
        return false;
    chosen = a.path;
    return true;
}

int VantroScriptedPrompt::RunDialog(QDialog& dialog)
{
    m_questions.append({Kind::Dialog, dialog.windowTitle(), QString(), 0, {}});
    Answer a;
    if (!Take(Kind::Dialog, dialog.windowTitle(), a))
        return IDCANCEL;
    // Clears what an earlier run may have left, so a missing fill, or one that neither accepts nor
    // rejects, answers IDCANCEL.
    dialog.setResult(QDialog::Rejected);
    // The fill stands for the dialog's loop: the caller waits below it.
    VantroModalLoop running(dialog.parent(), &dialog);
    if (a.fill)
        a.fill(dialog);
    // Nothing was executed, so the answer comes from the result that accept() or reject() stored
    // during the fill.
    return dialog.result() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool VantroScriptedPrompt::ColorDialog(QWidget*, uint32_t initial, uint32_t& chosen)
{
    m_questions.append({Kind::Color, QString(), QString(), initial, {}});
    Answer a;
    // A queued cancel is taken like a colour and then turned away by its id, without being
    // recorded as a problem.
    if (!Take(Kind::Color, QStringLiteral("colour"), a) || a.id != IDOK)
        return false;
    chosen = a.colour;
    return true;
}

QAction* VantroScriptedPrompt::PopupMenu(QMenu& menu, const QPoint&, QObject* owner)
{
    // Tested here rather than through Take, which would record a problem. A menu dismissed this
    // way is not logged as a question either.
    if (m_answers.isEmpty() || m_answers.first().kind != Kind::Popup)
        return nullptr;
    m_questions.append({Kind::Popup, menu.title(), QString(), 0, {}});
    // Taken off the queue before choose runs, so choose may queue further answers or open another
    // prompt that takes the next one.
    const Answer a = m_answers.takeFirst();
    VantroModalLoop running(owner, &menu);
    // While choose runs the menu counts as an open loop of its owner, so work deferred for that
    // owner waits as it would under a real menu.
    return a.choose ? a.choose(menu) : nullptr;
}
