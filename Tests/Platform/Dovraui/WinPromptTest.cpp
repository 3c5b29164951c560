// Questions and file choosers behind the injectable prompt.
#include "DovrauiPrompt.h"
#include "ModalDriver.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Checks the questions, file, folder and colour choosers that code asks through free functions
// such as Vantro_MessageBox. These go to the current prompt, which a VantroPromptScope replaces
// for as long as it lives. A scripted prompt answers from a queue filled beforehand, and records
// the questions and whatever did not match. The default prompt is a VantroWidgetPrompt, which
// answers as cancelled when there is no display. The first tests cover the plain conversions
// underneath: button sets, filter strings and default extensions.
TEST(WinPrompt, ButtonsAndEscapeAnswers)
{
    struct Case {
        uint32_t type;
        QList<int> buttons;
        // The answer given when the box is dismissed: Cancel where it is offered, otherwise No for
        // Yes/No, Abort for Abort/Retry/Ignore and OK for a lone OK.
        int escape;
    } cases[] = {
        {MB_OK, {IDOK}, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {MB_YESNO, {IDYES, IDNO}, IDNO},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDCANCEL},
        {0x2023, {IDYES, IDNO, IDCANCEL}, IDCANCEL},                  // task-modal question, Yes/No/Cancel
        {MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Only the button part of the type may count. The last row adds an icon and a second
        // default button to MB_YESNO and must still give Yes and No.
        EXPECT_EQ(Vantro_MessageBoxButtons(c.type), c.buttons);
        EXPECT_EQ(Vantro_MessageBoxEscapeAnswer(c.type), c.escape);
    }
    // The values are those of the Win32 API, so code that compares answers with plain numbers
    // keeps working.
    EXPECT_EQ(IDYES, 6);
    EXPECT_EQ(IDNO, 7);
}

TEST(WinPrompt, FileFilters)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Text files (*.txt)|*.txt|Comma Separated Variable files (*.csv)|*.csv|Vantrodesk Dataset Import files (.Vdesk#Dataset)|*.Vdesk#Dataset|All files (*.*)|*.*||",
         "Text files (*.txt);;Comma Separated Variable files (*.csv);;Vantrodesk Dataset Import files (*.Vdesk#Dataset);;All files (*.*)"},
        {"Scripts|*.pya;*.pyw||", "Scripts (*.pya *.pyw)"},
        {"|*.csv||", "*.csv (*.csv)"},
        {"", ""},
        {"Dangling description", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // The input is pairs of description and pattern split by bars. A pattern list goes into
        // parentheses with spaces for semicolons, so "Scripts|*.pya;*.pyw||" gives "Scripts (*.pya
        // *.pyw)". Parentheses already ending the description are replaced, not doubled:
        // "(.Vdesk#Dataset)" becomes "(*.Vdesk#Dataset)". An empty description falls back to the
        // pattern, and a description without a pattern is dropped.
        EXPECT_EQ(Vantro_FileFilterToQt(QString::fromLatin1(c.in)), QString::fromLatin1(c.out));
    }
}

TEST(WinPrompt, DefaultExtension)
{
    struct Case {
        const char* path;
        const char* ext;
        const char* out;
    } cases[] = {
        {"/data/prices", "txt", "/data/prices.txt"},
        {"/data/prices.csv", "txt", "/data/prices.csv"},
        {"/data/export", ".Vdesk#Dataset", "/data/export.Vdesk#Dataset"},
        {"/data.d/export", "Vdeskws", "/data.d/export.Vdeskws"},
        {"/data/prices", "", "/data/prices"},
        {"", "txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The extension is added only if the file name has none, and its leading dot is optional.
        // A dot in a folder does not count: "/data.d/export" still gets ".Vdeskws". An empty path
        // stays empty rather than turning into ".txt".
        EXPECT_EQ(Vantro_ApplyDefaultExt(QString::fromLatin1(c.path), QString::fromLatin1(c.ext)), QString::fromLatin1(c.out));
    }
}

TEST(WinPrompt, ScriptedAnswersInOrder)
{
    VantroScriptedPrompt prompt;
    // Declared after the prompt, so it is destroyed first and the prompt is never current after
    // its own end.
    VantroPromptScope scope(prompt);
    // Answers form one queue across all kinds, so they must be queued in the order in which the
    // questions below are asked.
    prompt.AnswerMessage(IDNO);
    prompt.AnswerFile(QStringLiteral("/tmp/export"));
    prompt.AnswerFolder(QStringLiteral("/tmp/store"));
    prompt.AnswerFile(QString());   // Cancel

    EXPECT_EQ(Vantro_MessageBox(QStringLiteral("Save workspace changes?"), QStringLiteral("Vantrodesk"), 0x2023), IDNO);
    VantroFileRequest req;
    req.open = false;
    req.defaultExt = QStringLiteral("Vdesk#Dataset");
    req.title = QStringLiteral("Export Dataset");
    QString chosen;
    EXPECT_TRUE(Vantro_FileDialog(req, chosen));
    // The scripted answer was "/tmp/export": the default extension is added to scripted answers
    // too, so tests see the path that a caller would get.
    EXPECT_EQ(chosen, QStringLiteral("/tmp/export.Vdesk#Dataset"));
    QString folder;
    EXPECT_TRUE(Vantro_FolderDialog(QStringLiteral("Store folder"), QStringLiteral("/tmp"), folder));
    EXPECT_EQ(folder, QStringLiteral("/tmp/store"));
    // Cleared so that the check after the cancelled chooser does not see the earlier path.
    chosen.clear();
    EXPECT_FALSE(Vantro_FileDialog(req, chosen));
    EXPECT_TRUE(chosen.isEmpty());

    ASSERT_EQ(prompt.Questions().size(), 4);
    EXPECT_EQ(prompt.Questions()[0].kind, VantroScriptedPrompt::Kind::Message);
    EXPECT_EQ(prompt.Questions()[0].text, QStringLiteral("Save workspace changes?"));
    EXPECT_EQ(prompt.Questions()[0].caption, QStringLiteral("Vantrodesk"));
    EXPECT_EQ(prompt.Questions()[0].type, 0x2023u);
    // For a file chooser the recorded text is the title of the request.
    EXPECT_EQ(prompt.Questions()[1].text, QStringLiteral("Export Dataset"));
    EXPECT_FALSE(prompt.Questions()[1].file.open);
    EXPECT_EQ(prompt.Questions()[2].kind, VantroScriptedPrompt::Kind::Folder);
    EXPECT_TRUE(prompt.Problems().isEmpty());
    EXPECT_EQ(prompt.PendingAnswers(), 0);
}

TEST(WinPrompt, ScriptedPromptFlagsWhatItWasNotToldAbout)
{
    VantroScriptedPrompt prompt;
    QStringList seen;
    // Called as each mismatch happens, whereas Problems() can be asked at the end.
    prompt.OnProblem = [&](const QString& p) { seen << p; };
    VantroPromptScope scope(prompt);

    // Nothing queued: answered as a cancel, flagged.
    EXPECT_EQ(Vantro_MessageBox(QStringLiteral("Delete?"), QString(), MB_YESNO), IDNO);
    // Wrong kind: the queued file answer is kept for later.
    prompt.AnswerFile(QStringLiteral("/tmp/a.txt"));
    // The head of the queue is a file answer, so the box gets its escape answer and the queue
    // stays as it is.
    EXPECT_EQ(Vantro_MessageBox(QStringLiteral("Overwrite?"), QString(), MB_YESNOCANCEL), IDCANCEL);
    // An answer the box does not offer.
    VantroFileRequest req;
    QString chosen;
    // Takes the file answer that the message box above left in the queue.
    EXPECT_TRUE(Vantro_FileDialog(req, chosen));
    prompt.AnswerMessage(IDYES);
    // IDYES is used up but not returned, because MB_OK offers just OK; the caller gets the escape
    // answer IDOK.
    EXPECT_EQ(Vantro_MessageBox(QStringLiteral("Done"), QString(), MB_OK), IDOK);
    // An answer never asked for.
    prompt.AnswerFolder(QStringLiteral("/tmp"));

    const QStringList problems = prompt.Problems();
    // Three mismatches during the calls plus the folder answer still in the queue.
    ASSERT_EQ(problems.size(), 4);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("Unexpected message box: Delete?")));
    EXPECT_TRUE(problems[1].contains(QStringLiteral("Expected a file chooser")));
    EXPECT_TRUE(problems[2].contains(QStringLiteral("not offered")));
    EXPECT_TRUE(problems[3].contains(QStringLiteral("never asked for")));
    EXPECT_EQ(seen.size(), 3);   // the leftover answer is found by Problems() only
}

TEST(WinPrompt, ScopeRestoresThePreviousPrompt)
{
    VantroScriptedPrompt outer, inner;
    {
        VantroPromptScope a(outer);
        {
            VantroPromptScope b(inner);
            // Compares addresses: the scope installs the given object itself, not a copy.
            EXPECT_EQ(&Vantro_Prompt(), &inner);
        }
        EXPECT_EQ(&Vantro_Prompt(), &outer);
    }
    // With both scopes gone, the current prompt is the default one again.
    EXPECT_NE(dynamic_cast<VantroWidgetPrompt*>(&Vantro_Prompt()), nullptr);
}

TEST(WinPrompt, DefaultPromptNeverBlocksWithoutADisplay)
{
    // A precondition of the test. With a display, the calls below would open real dialogs and wait
    // for a user, so it stops here.
    ASSERT_TRUE(VantroWidgetPrompt::Headless());
    VantroWidgetPrompt prompt;
    EXPECT_EQ(prompt.MessageBox(nullptr, QStringLiteral("Really?"), QStringLiteral("Test"), 0x2023), IDCANCEL);
    EXPECT_EQ(prompt.MessageBox(nullptr, QStringLiteral("Note"), QStringLiteral("Test"), MB_OK), IDOK);
    // A marker: a cancelled chooser must leave the caller's variable alone.
    QString chosen = QStringLiteral("unchanged");
    EXPECT_FALSE(prompt.FileDialog(nullptr, VantroFileRequest(), chosen));
    EXPECT_FALSE(prompt.FolderDialog(nullptr, QStringLiteral("Folder"), QString(), chosen));
    EXPECT_EQ(chosen, QStringLiteral("unchanged"));
}

TEST(WinPrompt, ScriptedColourChooserAnswersAColourOrACancel)
{
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    prompt.AnswerColor(0x00FF8040u);
    prompt.CancelColor();
    // A value that differs from both colours, so a write to it or the lack of one shows.
    uint32_t chosen = 7;
    EXPECT_TRUE(Vantro_ColorDialog(0xE1E1E1u, chosen));
    EXPECT_EQ(chosen, 0x00FF8040u);
    chosen = 7;
    EXPECT_FALSE(Vantro_ColorDialog(0x00FF8040u, chosen));
    EXPECT_EQ(chosen, 7u);   // a cancel leaves the colour as it was
    // A colour chooser where a message box was expected is a problem, answered as cancelled.
    prompt.AnswerMessage(IDOK);
    EXPECT_FALSE(Vantro_ColorDialog(0, chosen));
    // The IDOK answer was kept when the colour chooser did not match it, so it is used here and
    // only one problem is left to report.
    EXPECT_EQ(Vantro_MessageBox(QStringLiteral("Done"), QString(), MB_OK), IDOK);
    ASSERT_EQ(prompt.Questions().size(), 4);
    EXPECT_EQ(prompt.Questions()[0].kind, VantroScriptedPrompt::Kind::Color);
    EXPECT_EQ(prompt.Questions()[0].type, 0xE1E1E1u);   // the initial colour
    EXPECT_EQ(prompt.Questions()[1].type, 0x00FF8040u);
    ASSERT_EQ(prompt.Problems().size(), 1);
    EXPECT_TRUE(prompt.Problems()[0].contains(QStringLiteral("was asked a colour chooser")));
}

// The real chooser, driven with typed names: what each kind of request takes.
TEST(WinPrompt, RealChooserTakesANewNameOnlyWhereTheRequestAsksForOne)
{
    // Flags that let an open request take a name that does not exist yet. Adding OFN_FILEMUSTEXIST
    // takes this away again, and an open request with flags 0 refuses new names as well.
    const uint32_t newFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    struct Case {
        const char* name;
        bool open;
        uint32_t flags;
        bool fileExists;                      // the typed name is an existing file
        QMessageBox::StandardButton answer;   // to a replace question
        bool taken;
        bool asked;                           // a replace question was shown
    } cases[] = {
        {.name = "New: a new name", .open = true, .flags = newFlags, .fileExists = false, .answer = QMessageBox::Yes,
         .taken = true, .asked = false},
        {.name = "New: an existing file, replace", .open = true, .flags = newFlags, .fileExists = true,
         .answer = QMessageBox::Yes, .taken = true, .asked = true},
        {.name = "New: an existing file, keep", .open = true, .flags = newFlags, .fileExists = true,
         .answer = QMessageBox::No, .taken = false, .asked = true},
        {.name = "New with file-must-exist: a new name", .open = true, .flags = newFlags | OFN_FILEMUSTEXIST,
         .fileExists = false, .answer = QMessageBox::Yes, .taken = false, .asked = false},
        {.name = "Attach: a new name", .open = true, .flags = 0, .fileExists = false, .answer = QMessageBox::Yes,
         .taken = false, .asked = false},
        {.name = "Attach: an existing file", .open = true, .flags = 0, .fileExists = true, .answer = QMessageBox::Yes,
         .taken = true, .asked = false},
        {.name = "Save As: a new name", .open = false, .flags = 0, .fileExists = false, .answer = QMessageBox::Yes,
         .taken = true, .asked = false},
        {.name = "Save As: an existing file, keep", .open = false, .flags = 0, .fileExists = true,
         .answer = QMessageBox::No, .taken = false, .asked = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so a file made for one row cannot exist in the next.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("MyFolio.Vdeskpfo"));
        if (c.fileExists) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("kept");
        }
        VantroFileRequest req;
        req.open = c.open;
        req.defaultExt = QStringLiteral("Vdeskpfo");
        req.filter = QStringLiteral("Workspace Portfolio Files (Vdeskpfo)|*.Vdeskpfo|All Files (*.*)|*.*||");
        req.title = QStringLiteral("New Portfolio Name");
        req.flags = c.flags;
        // The folder alone, without a file name; the typed name is expected to end up inside it.
        req.fileName = dir.path();
        // Built with true, the prompt shows its chooser, where the default-built one in the test
        // above answers as cancelled.
        VantroWidgetPrompt prompt(true);
        // Must exist before FileDialog is called, because that call does not return until someone
        // has answered the chooser.
        VantroTest::ModalDriver user(QStringLiteral("MyFolio"), c.answer);   // typed without its extension
        QString chosen;
        EXPECT_EQ(prompt.FileDialog(nullptr, req, chosen), c.taken);
        EXPECT_FALSE(user.timedOut);
        EXPECT_EQ(user.choosers, QStringList{QStringLiteral("New Portfolio Name")});
        // Looks for the wording, not just for any question, so that a different message about a
        // refused name is not taken for a replace question.
        EXPECT_EQ(!user.questions.isEmpty() && user.questions[0].contains(QStringLiteral("already exists")), c.asked)
            << qPrintable(user.questions.join('|'));
        if (c.taken)
            EXPECT_EQ(QFileInfo(chosen).absoluteFilePath(), QFileInfo(path).absoluteFilePath());
        else
            EXPECT_TRUE(chosen.isEmpty());
        // A refused or accepted name leaves the disk as it was: a new name creates no file, and
        // agreeing to replace does not delete the old one.
        EXPECT_EQ(QFileInfo::exists(path), c.fileExists);   // the chooser itself writes nothing
    }
}
