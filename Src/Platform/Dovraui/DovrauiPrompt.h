#pragma once
// Modal questions, file/folder choosers and the colour chooser on widgets. The
// interface and answer codes are in DovrauiPromptCore.h; here are the widget
// prompt, which this library makes the default as it loads (it shows QMessageBox
// / QFileDialog; on a display-less platform (offscreen, minimal) it never blocks
// and answers as if the user cancelled), and the scripted prompt that tests
// install with the answers they expect to give. Both register each dialog, question
// and popup they run as a nested loop for its parent window (DovrauiModal.h).
#include "DovrauiPromptCore.h"

#include <QStringList>
#include <functional>

class QFileDialog;

// Sets a file chooser up for the request (Vantro_FileRequestTakesNewName says
// whether it takes a new name; an existing one is then confirmed before it is
// taken). The caller runs it and applies the default extension to the choice.
void Vantro_SetUpFileDialog(QFileDialog& dialog, const VantroFileRequest& request);

// The default prompt on QMessageBox and QFileDialog.
class VantroWidgetPrompt : public VantroPrompt
{
public:
    // showWithoutDisplay: shows its dialogs on display-less platforms too, the
    // file choosers as Qt's own widgets, for tests that drive them with real input.
    explicit VantroWidgetPrompt(bool showWithoutDisplay = false) : m_showWithoutDisplay(showWithoutDisplay) {}
    int MessageBox(QWidget* parent, const QString& text, const QString& caption, uint32_t type) override;
    bool FileDialog(QWidget* parent, const VantroFileRequest& request, QString& chosen) override;
    bool FolderDialog(QWidget* parent, const QString& title, const QString& startFolder, QString& chosen) override;
    // exec(); without a display it shows nothing and answers IDCANCEL.
    int RunDialog(QDialog& dialog) override;
    // QColorDialog; without a display it shows nothing and answers as cancelled.
    bool ColorDialog(QWidget* parent, uint32_t initial, uint32_t& chosen) override;
    // QMenu::exec; without a display (whatever showWithoutDisplay says) it shows
    // nothing and answers as dismissed.
    QAction* PopupMenu(QMenu& menu, const QPoint& globalPos, QObject* owner) override;
    // True on platforms without a display, where nothing is shown.
    static bool Headless();

private:
    bool Hidden() const { return !m_showWithoutDisplay && Headless(); }
    bool m_showWithoutDisplay;
};

// A prompt that gives queued answers, for tests. Each question takes the next
// answer, which must be of the same kind and (for boxes) one the box offers.
// Anything else is a problem: it is recorded, passed to OnProblem when set, and
// answered as a cancel, so nothing ever blocks. A popup menu is no question: it takes
// an answer only when the next one is a popup's, else it is dismissed quietly.
class VantroScriptedPrompt : public VantroPrompt
{
public:
    enum class Kind { Message, File, Folder, Dialog, Color, Popup };
    // Fills in a dialog and accepts (or rejects) it; the dialog is not shown.
    using DialogFill = std::function<void(QDialog& dialog)>;
    // Acts while a popup menu is open and returns the entry chosen (null: dismissed).
    using PopupChoice = std::function<QAction*(QMenu& menu)>;
    struct Question {
        Kind kind;
        QString text;      // box text, or the chooser's title
        QString caption;   // box caption
        uint32_t type = 0; // box type; the colour chooser's initial colour
        VantroFileRequest file;
    };

    void AnswerMessage(int answer);
    void AnswerFile(const QString& path);      // an empty path answers Cancel
    void AnswerFolder(const QString& path);    // an empty path answers Cancel
    // The next dialog is handed to fill; the answer is IDOK when fill left it
    // accepted, else IDCANCEL (a dialog that refuses its input stays unaccepted).
    void AnswerDialog(DialogFill fill);
    // The next colour chooser returns colour (0x00BBGGRR), or is cancelled.
    void AnswerColor(uint32_t colour);
    void CancelColor();
    // The next popup menu is handed to choose while it is open (the code that opened it
    // waits below); the entry returned is the one chosen.
    void AnswerPopup(PopupChoice choose);

    const QList<Question>& Questions() const { return m_questions; }
    // Unexpected questions and wrong answers so far, plus answers never asked for.
    QStringList Problems() const;
    int PendingAnswers() const { return int(m_answers.size()); }

    std::function<void(const QString& problem)> OnProblem;

    int MessageBox(QWidget* parent, const QString& text, const QString& caption, uint32_t type) override;
    bool FileDialog(QWidget* parent, const VantroFileRequest& request, QString& chosen) override;
    bool FolderDialog(QWidget* parent, const QString& title, const QString& startFolder, QString& chosen) override;
    int RunDialog(QDialog& dialog) override;
    bool ColorDialog(QWidget* parent, uint32_t initial, uint32_t& chosen) override;
    QAction* PopupMenu(QMenu& menu, const QPoint& globalPos, QObject* owner) override;

private:
    struct Answer {
        Kind kind;
        int id = 0;        // message: the answer; colour: IDOK with the colour in `colour`, else IDCANCEL
        QString path;
        DialogFill fill;
        PopupChoice choose;
        uint32_t colour = 0;
    };
    bool Take(Kind kind, const QString& what, Answer& answer);
    void Problem(const QString& text);

    QList<Answer> m_answers;
    QList<Question> m_questions;
    QStringList m_problems;
};
