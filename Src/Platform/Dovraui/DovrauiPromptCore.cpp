/*
 * Sends the program's questions to one replaceable prompt object and holds the rules for reading a
 * request. The short forms at the end look the prompt up afresh on each call through
 * Vantro_Prompt(), which tries the installed pointer, then the default one, then a built-in object
 * that cancels. Those two atomic pointers are the state that installer and asker share, and
 * nothing here deletes what they point to. The helpers in between turn box types, filters and file
 * names into the form a prompt works with.
 */
#include "DovrauiPromptCore.h"
#include <QAtomicPointer>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

namespace DovrauiPromptCore_detail {

QAtomicPointer<VantroPrompt> g_prompt;
QAtomicPointer<VantroPrompt> g_default;

// Without the window library nothing can be shown: every question is answered
// as the user closing it would be, and said on standard error.
class CancellingPrompt : public VantroPrompt
{
public:
    int MessageBox(QWidget*, const QString& text, const QString& caption, uint32_t type) override
    {
        std::fprintf(stderr, "Question not shown (no window library): %s: %s\n", qPrintable(caption), qPrintable(text));
        return Vantro_MessageBoxEscapeAnswer(type);
    }
    bool FileDialog(QWidget*, const VantroFileRequest&, QString&) override { return false; }
    bool FolderDialog(QWidget*, const QString&, const QString&, QString&) override { return false; }
    int RunDialog(QDialog&) override { return IDCANCEL; }
    bool ColorDialog(QWidget*, uint32_t, uint32_t&) override { return false; }
};

} // namespace DovrauiPromptCore_detail

QAction* VantroPrompt::PopupMenu(QMenu&, const QPoint&, QObject*)
{
    return nullptr;
}

QList<int> Vantro_MessageBoxButtons(uint32_t type)
{
    // Icon, default-button and modality bits are masked off: 0x2023 & 0xF is 3, so Yes, No and
    // Cancel. MB_OK and unlisted values get OK alone, so the list is never empty.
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
    // Cancel is tested before No because MB_YESNOCANCEL offers both.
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
    // The header's sample filter splits into six parts, the last two empty: that pair ends the
    // loop. A lone part left at the end is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        const QString patterns = parts[i + 1].trimmed();
        if (desc.isEmpty() && patterns.isEmpty())
            break;
        desc.remove(trailingParens);
        QString list = patterns;
        list.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Both values go into one arg() call, so a "%2" inside a description is kept as text.
        out << QStringLiteral("%1 (%2)").arg(desc.isEmpty() ? patterns : desc, list.simplified());
    }
    return out.join(QStringLiteral(";;"));
}

bool Vantro_FileRequestTakesNewName(const VantroFileRequest& request)
{
    if (!request.open)
        return true;
    return (request.flags & OFN_OVERWRITEPROMPT) && !(request.flags & OFN_FILEMUSTEXIST);
}

QString Vantro_ApplyDefaultExt(const QString& path, const QString& defaultExt)
{
    QString ext = defaultExt;
    while (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    if (path.isEmpty() || ext.isEmpty())
        return path;
    // Only dots in the file name count: "a.b/report" gets the extension, "report.v2" stays as it
    // is.
    if (!QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + ext;
}

VantroPrompt& Vantro_Prompt()
{
    using namespace DovrauiPromptCore_detail;
    // Test and use share a single load, so a prompt removed in between cannot turn into a null
    // reference.
    if (VantroPrompt* p = g_prompt.loadAcquire())
        return *p;
    if (VantroPrompt* p = g_default.loadAcquire())
        return *p;
    static CancellingPrompt cancelling;
    return cancelling;
}

VantroPrompt* Vantro_SetPrompt(VantroPrompt* prompt)
{
    // Swaps in one step; VantroPromptScope puts the returned pointer back, so nested scopes must
    // end in reverse order.
    return DovrauiPromptCore_detail::g_prompt.fetchAndStoreOrdered(prompt);
}

void Vantro_SetDefaultPrompt(VantroPrompt* prompt)
{
    DovrauiPromptCore_detail::g_default.storeRelease(prompt);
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

bool Vantro_ColorDialog(uint32_t initial, uint32_t& chosen, QWidget* parent)
{
    return Vantro_Prompt().ColorDialog(parent, initial, chosen);
}
