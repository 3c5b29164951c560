#pragma once
// The prompt's interface and answer codes, with Qt Core only: window-free code
// asks its questions and reads the answers through this, and the window library
// (DovrauiPrompt.h) supplies the prompt that shows them.
//
// Every question the program asks goes through Vantro_Prompt(). Threads: the
// user-interface thread asks; installing is atomic. Ownership: the caller keeps
// every prompt it installs. QWidget, QDialog, QMenu and QAction are only named,
// never used here.
#include <QList>
#include <QString>
#include <cstdint>

class QAction;
class QDialog;
class QMenu;
class QObject;
class QPoint;
class QWidget;

// Message-box types and answers, with the numbers the program's callers use
// (0x2023: task-modal question with Yes, No and Cancel).
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr uint32_t MB_TYPEMASK = 0xF;
inline constexpr uint32_t MB_ICONHAND = 0x10;
inline constexpr uint32_t MB_ICONERROR = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
inline constexpr uint32_t MB_ICONWARNING = 0x30;
inline constexpr uint32_t MB_ICONASTERISK = 0x40;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;
inline constexpr uint32_t MB_ICONMASK = 0xF0;
inline constexpr uint32_t MB_DEFBUTTON1 = 0x000;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr uint32_t MB_DEFBUTTON3 = 0x200;
inline constexpr uint32_t MB_DEFMASK = 0xF00;
inline constexpr uint32_t MB_APPLMODAL = 0x0000;
inline constexpr uint32_t MB_SYSTEMMODAL = 0x1000;
inline constexpr uint32_t MB_TASKMODAL = 0x2000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The answers a box of the given type offers, in button order.
QList<int> Vantro_MessageBoxButtons(uint32_t type);
// The answer that stands for "the user closed the box": Cancel where offered,
// else No, else OK (Abort for Abort/Retry/Ignore).
int Vantro_MessageBoxEscapeAnswer(uint32_t type);

// File-chooser flags, with the numbers the program's requests use.
inline constexpr uint32_t OFN_OVERWRITEPROMPT = 0x2;   // an existing file is confirmed before it is taken
inline constexpr uint32_t OFN_HIDEREADONLY = 0x4;      // no read-only box (the chooser never has one)
inline constexpr uint32_t OFN_FILEMUSTEXIST = 0x1000;  // only an existing file is taken

// A file chooser request. The filter is in the program's form:
// "Text files (*.txt)|*.txt|All files (*.*)|*.*||".
struct VantroFileRequest {
    bool open = true;          // Open (true) or Save As (false)
    QString defaultExt;        // appended (with a dot) to a chosen name without suffix
    QString fileName;          // initial name or path
    QString filter;
    QString title;
    uint32_t flags = 0;        // OFN_*
};

// What a chooser answering the request takes:
// - Save As, and an Open with OFN_OVERWRITEPROMPT but without OFN_FILEMUSTEXIST
//   (the New commands' form), take a name that does not exist yet and confirm an
//   existing one before it is taken;
// - any other Open takes an existing file only.
bool Vantro_FileRequestTakesNewName(const VantroFileRequest& request);

// The program's filter turned into Qt's ("Text files (*.txt);;All files (*.*)").
QString Vantro_FileFilterToQt(const QString& filter);
// The chosen path with the default extension added when it has no suffix.
QString Vantro_ApplyDefaultExt(const QString& path, const QString& defaultExt);

class VantroPrompt
{
public:
    virtual ~VantroPrompt() = default;
    // One of the IDxxx answers that the type offers.
    virtual int MessageBox(QWidget* parent, const QString& text, const QString& caption, uint32_t type) = 0;
    // True with the chosen path, false when cancelled.
    virtual bool FileDialog(QWidget* parent, const VantroFileRequest& request, QString& chosen) = 0;
    // True with the chosen folder, false when cancelled.
    virtual bool FolderDialog(QWidget* parent, const QString& title, const QString& startFolder, QString& chosen) = 0;
    // Runs a modal dialog: IDOK when it was accepted, else IDCANCEL.
    virtual int RunDialog(QDialog& dialog) = 0;
    // The colour chooser: true with the chosen colour (0x00BBGGRR, as stored in
    // "Color" attributes), false when cancelled.
    virtual bool ColorDialog(QWidget* parent, uint32_t initial, uint32_t& chosen) = 0;
    // Shows a popup menu for `owner` and returns the entry chosen, null when it was
    // dismissed. A prompt that shows nothing dismisses it (this default).
    virtual QAction* PopupMenu(QMenu& menu, const QPoint& globalPos, QObject* owner);
};

// The prompt in use: the one installed, else the default. The default is the
// widget prompt when the window library (Dovraui) is loaded; without it every
// question is answered as if the user cancelled, and nothing blocks.
VantroPrompt& Vantro_Prompt();
// Installs a prompt (null: the default again); returns the previous one. The
// caller keeps ownership.
VantroPrompt* Vantro_SetPrompt(VantroPrompt* prompt);
// The prompt used when none is installed (null: answer as cancelled). Set once
// by the window library as it loads; the caller keeps ownership.
void Vantro_SetDefaultPrompt(VantroPrompt* prompt);

// Short forms through the prompt in use.
int Vantro_MessageBox(const QString& text, const QString& caption, uint32_t type, QWidget* parent = nullptr);
bool Vantro_FileDialog(const VantroFileRequest& request, QString& chosen, QWidget* parent = nullptr);
bool Vantro_FolderDialog(const QString& title, const QString& startFolder, QString& chosen, QWidget* parent = nullptr);
// Every modal dialog of the program runs through this, so that tests can fill it in.
int RunDialog(QDialog& dialog);
// The colour chooser of the prompt in use (colours 0x00BBGGRR).
bool Vantro_ColorDialog(uint32_t initial, uint32_t& chosen, QWidget* parent = nullptr);

// Installs a prompt for the lifetime of the scope.
class VantroPromptScope
{
public:
    explicit VantroPromptScope(VantroPrompt& prompt) : m_previous(Vantro_SetPrompt(&prompt)) {}
    ~VantroPromptScope() { Vantro_SetPrompt(m_previous); }
    VantroPromptScope(const VantroPromptScope&) = delete;
    VantroPromptScope& operator=(const VantroPromptScope&) = delete;

private:
    VantroPrompt* m_previous;
};
