#include "DovrauiPrompt.h"
#include <QAtomicPointer>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <cstdio>

namespace DovrauiPrompt_detail {

VantroWidgetPrompt& DefaultPrompt()
{
    static VantroWidgetPrompt prompt;
    return prompt;
}

QAtomicPointer<VantroPrompt> g_prompt;

QString KindName(VantroScriptedPrompt::Kind kind)
{
    switch (kind) {
    case VantroScriptedPrompt::Kind::Message: return QStringLiteral("message box");
    case VantroScriptedPrompt::Kind::File: return QStringLiteral("file chooser");
    case VantroScriptedPrompt::Kind::Folder: return QStringLiteral("folder chooser");
    case VantroScriptedPrompt::Kind::Dialog: return QStringLiteral("dialog");
    case VantroScriptedPrompt::Kind::Color: return QStringLiteral("colour chooser");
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
    return QMessageBox::NoButton;
}

} // namespace DovrauiPrompt_detail

QList<int> Vantro_MessageBoxButtons(uint32_t type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

int Vantro_MessageBoxEscapeAnswer(uint32_t type)
{
    const QList<int> buttons = Vantro_MessageBoxButtons(type);
    if (buttons.contains(IDCANCEL))
        return IDCANCEL;
    if (buttons.contains(IDNO))
        return IDNO;
    return buttons.first();
}

QString Vantro_FileFilterToQt(const QString& filter)
{
    // Pairs of description and pattern list; the description's own "(...)" is
    // only for show, so Qt is given the real patterns instead.
    const QStringList parts = filter.split(QLatin1Char('|'));
    static const QRegularExpression trailingParens(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        const QString patterns = parts[i + 1].trimmed();
        if (desc.isEmpty() && patterns.isEmpty())
            break;
        desc.remove(trailingParens);
        QString list = patterns;
        list.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(desc.isEmpty() ? patterns : desc, list.simplified());
    }
    return out.join(QStringLiteral(";;"));
}

QString Vantro_ApplyDefaultExt(const QString& path, const QString& defaultExt)
{
    QString ext = defaultExt;
    while (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    if (path.isEmpty() || ext.isEmpty())
        return path;
    if (!QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + ext;
}

VantroPrompt& Vantro_Prompt()
{
    VantroPrompt* p = DovrauiPrompt_detail::g_prompt.loadAcquire();
    return p ? *p : DovrauiPrompt_detail::DefaultPrompt();
}

VantroPrompt* Vantro_SetPrompt(VantroPrompt* prompt)
{
    VantroPrompt* previous = DovrauiPrompt_detail::g_prompt.fetchAndStoreOrdered(prompt);
    return previous;
}

int Vantro_MessageBox(const QString& text, const QString& caption, uint32_t type, QWidget* parent)
{
    return Vantro_Prompt().MessageBox(parent, text, caption, type);
}

bool Vantro_FileDialog(const VantroFileRequest& request, QString& chosen, QWidget* parent)
{
    return Vantro_Prompt().FileDialog(parent, request, chosen);
}

bool Vantro_FolderDialog(const QString& title, const QString& startFolder, QString& chosen, QWidget* parent)
{
    return Vantro_Prompt().FolderDialog(parent, title, startFolder, chosen);
}

int RunDialog(QDialog& dialog)
{
    return Vantro_Prompt().RunDialog(dialog);
}

int VantroPrompt::RunDialog(QDialog& dialog)
{
    if (VantroWidgetPrompt::Headless()) {
        std::fprintf(stderr, "Dialog not shown (no display): %s\n", qPrintable(dialog.windowTitle()));
        return IDCANCEL;
    }
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool Vantro_ColorDialog(uint32_t initial, uint32_t& chosen, QWidget* parent)
{
    return Vantro_Prompt().ColorDialog(parent, initial, chosen);
}

bool VantroPrompt::ColorDialog(QWidget* parent, uint32_t initial, uint32_t& chosen)
{
    if (VantroWidgetPrompt::Headless()) {
        std::fprintf(stderr, "Colour chooser not shown (no display)\n");
        return false;
    }
    // Stored colours are 0x00BBGGRR.
    const QColor start(int(initial & 0xFF), int((initial >> 8) & 0xFF), int((initial >> 16) & 0xFF));
    const QColor colour = QColorDialog::getColor(start, parent);
    if (!colour.isValid())
        return false;
    chosen = uint32_t(colour.red()) | (uint32_t(colour.green()) << 8) | (uint32_t(colour.blue()) << 16);
    return true;
}

// ---- default prompt

bool VantroWidgetPrompt::Headless()
{
    const QString platform = QGuiApplication::platformName();
    return platform.isEmpty() || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

int VantroWidgetPrompt::MessageBox(QWidget* parent, const QString& text, const QString& caption, uint32_t type)
{
    using namespace DovrauiPrompt_detail;
    if (Headless()) {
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
    const QList<int> ids = Vantro_MessageBoxButtons(type);
    for (int id : ids)
        box.addButton(ToStandard(id));
    const int def = int((type & MB_DEFMASK) >> 8);
    if (def < ids.size())
        box.setDefaultButton(ToStandard(ids[def]));
    box.setEscapeButton(box.button(ToStandard(Vantro_MessageBoxEscapeAnswer(type))));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (int id : ids)
        if (clicked && clicked == box.button(ToStandard(id)))
            return id;
    return Vantro_MessageBoxEscapeAnswer(type);
}

bool VantroWidgetPrompt::FileDialog(QWidget* parent, const VantroFileRequest& request, QString& chosen)
{
    if (Headless())
        return false;
    const QString filter = Vantro_FileFilterToQt(request.filter);
    QString path = request.open
        ? QFileDialog::getOpenFileName(parent, request.title, request.fileName, filter)
        : QFileDialog::getSaveFileName(parent, request.title, request.fileName, filter);
    if (path.isEmpty())
        return false;
    chosen = Vantro_ApplyDefaultExt(path, request.defaultExt);
    return true;
}

bool VantroWidgetPrompt::FolderDialog(QWidget* parent, const QString& title, const QString& startFolder, QString& chosen)
{
    if (Headless())
        return false;
    const QString path = QFileDialog::getExistingDirectory(parent, title, startFolder);
    if (path.isEmpty())
        return false;
    chosen = path;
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

QStringList VantroScriptedPrompt::Problems() const
{
    QStringList all = m_problems;
    for (const Answer& a : m_answers)
        all << QStringLiteral("Answer for a %1 was never asked for").arg(DovrauiPrompt_detail::KindName(a.kind));
    return all;
}

void VantroScriptedPrompt::Problem(const QString& text)
{
    m_problems << text;
    if (OnProblem)
        OnProblem(text);
}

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
    m_questions.append({Kind::Message, text, caption, type, {}});
    Answer a;
    if (!Take(Kind::Message, text, a))
        return Vantro_MessageBoxEscapeAnswer(type);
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
    if (!Take(Kind::File, request.title, a) || a.path.isEmpty())
        return false;
    chosen = Vantro_ApplyDefaultExt(a.path, request.defaultExt);
    return true;
}

bool VantroScriptedPrompt::FolderDialog(QWidget*, const QString& title, const QString& startFolder, QString& chosen)
{
    VantroFileRequest req;
    req.title = title;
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
    dialog.setResult(QDialog::Rejected);
    if (a.fill)
        a.fill(dialog);
    return dialog.result() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool VantroScriptedPrompt::ColorDialog(QWidget*, uint32_t initial, uint32_t& chosen)
{
    m_questions.append({Kind::Color, QString(), QString(), initial, {}});
    Answer a;
    if (!Take(Kind::Color, QStringLiteral("colour"), a) || a.id != IDOK)
        return false;
    chosen = a.colour;
    return true;
}
