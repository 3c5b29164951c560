// The script editor with real key and mouse input: text round trips byte for
// byte (UTF-8, a byte-order mark, "\r\n" lines, no-break spaces), an empty
// file, the size limit, a file that is not UTF-8 opened read-only, the question
// before overwriting a file changed on disk and before closing a changed
// script, a failed write keeping the editor changed, the title's one "*" and
// the caret's "Ln"/"Col" panes.
#include "VantroScriptView.h"

#include "CWSAdvisorDoc.h"

#include "DovrauiPrompt.h"
#include "Qelpevent.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "WSWorkspace.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <memory>
#include <random>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// An attached advisor map holding one script item "s.pya" whose text is the file.
class ScriptEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("s.pya"));
        m_map.reset(VantroMgr::Factory(m_dir.filePath(QStringLiteral("m.Vdeskpye")), VantroMgr::ModeCreate));
        ASSERT_TRUE(m_map);
        m_item = m_map->GetRoot().DeclareItem(QStringLiteral("s.pya"));
        m_item.r_Attr().DeclareItem(QStringLiteral("$Script"));
        m_item.r_data() = m_file;
        g_lstDStores().append(m_map.get());
    }
    void TearDown() override
    {
        m_view.reset();
        g_lstDStores().removeAll(m_map.get());
    }
    QString DocPath() const { return DocOpenPath(WPARAM(reinterpret_cast<quintptr>(m_map.get())), LPARAM(m_item.GetQelpos())); }
    // Opens an editor on the file holding `bytes`; false when the opening failed.
    bool Open(const QByteArray& bytes)
    {
        WriteAll(m_file, bytes);
        m_view = std::make_unique<VantroScriptView>();
        if (!m_view->OpenDocument(DocPath()))
            return false;
        m_view->resize(400, 300);
        m_view->show();
        m_view->Editor()->setFocus();
        return true;
    }
    QPlainTextEdit* Edit() const { return m_view->Editor(); }
    void Type(const QString& text) { QTest::keyClicks(Edit(), text); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Edit(), key, mods); }
    void CtrlS() { Key(Qt::Key_S, Qt::ControlModifier); }
    QString Pane(const char* name) const { return m_view->findChild<QLabel*>(QString::fromLatin1(name))->text(); }

    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<VantroMgr> m_map;
    DovraField m_item;
    std::unique_ptr<VantroScriptView> m_view;
};

} // namespace

TEST_F(ScriptEditor, TypedTextIsSavedByteForByteInTheFilesOwnForm)
{
    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray nbsp("\xC2\xA0");
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray after;   // after typing "#" at the start and "z" + Return at the end
    } cases[] = {
        {"plain LF", "a = 1\nb = 2\n", "#a = 1\nb = 2\nz\n"},
        {"non-ASCII and a no-break space", "s = 'caf\xC3\xA9" + nbsp + "\xE2\x82\xAC \xF0\x9D\x84\x9E'\n",
         "#s = 'caf\xC3\xA9" + nbsp + "\xE2\x82\xAC \xF0\x9D\x84\x9E'\nz\n"},
        {"CRLF lines", "a\r\nb\r\n", "#a\r\nb\r\nz\r\n"},
        {"byte-order mark", bom + "x\n", bom + "#x\nz\n"},
        {"no final line break", "x", "#xz\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(c.before));
        Type(QStringLiteral("#"));
        Key(Qt::Key_End, Qt::ControlModifier);
        Type(QStringLiteral("z"));
        Key(Qt::Key_Return);
        CtrlS();
        EXPECT_EQ(ReadAll(m_file), c.after);
        EXPECT_FALSE(m_view->Doc().IsModified());
        EXPECT_EQ(m_view->windowTitle(), QStringLiteral("s.pya"));
    }
}

TEST_F(ScriptEditor, EmptyFileOpensEmptyAndAnEmptiedEditorWritesAnEmptyFile)
{
    ASSERT_TRUE(Open(QByteArray()));
    EXPECT_TRUE(Edit()->toPlainText().isEmpty());
    EXPECT_EQ(Pane("ScriptLinePane"), QStringLiteral("Ln 1"));
    EXPECT_EQ(Pane("ScriptColumnPane"), QStringLiteral("Col 1"));
    ASSERT_TRUE(Open("abc"));
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_Delete);
    CtrlS();
    EXPECT_EQ(QFileInfo(m_file).size(), 0);
}

TEST_F(ScriptEditor, TheSizeLimitRefusesLongerFilesWithoutTruncating)
{
    {
        QelpeventCapture capture;
        EXPECT_TRUE(Open(QByteArray(CWSAdvisorDoc::kMaxBytes, 'x')));
        EXPECT_EQ(capture.Count(), 0u);
        EXPECT_EQ(Edit()->toPlainText().size(), CWSAdvisorDoc::kMaxBytes);
    }
    QelpeventCapture capture;
    EXPECT_FALSE(Open(QByteArray(CWSAdvisorDoc::kMaxBytes + 1, 'x')));
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_TRUE(capture.Events()[0].GetMessage().contains(QStringLiteral("exceeds the maximum size of 200000 bytes")));
    EXPECT_TRUE(capture.Events()[0].GetMessage().contains(m_file));
    // Typing one character into a full editor cannot be saved over the limit.
    ASSERT_TRUE(Open(QByteArray(CWSAdvisorDoc::kMaxBytes, 'x')));
    capture.Clear();
    Type(QStringLiteral("y"));
    CtrlS();
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_TRUE(m_view->Doc().IsModified());
    EXPECT_EQ(ReadAll(m_file), QByteArray(CWSAdvisorDoc::kMaxBytes, 'x'));
}

TEST_F(ScriptEditor, TextTheEditorCannotKeepOpensReadOnlyAndIsNeverWritten)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"invalid UTF-8", "x = '\xFF\xFE'\n"},
        {"a lone carriage return", "a\rb\n"},
        {"a NUL byte", QByteArray("a\0b\n", 4)},
        {"a paragraph separator", "a\xE2\x80\xA9" "b\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QelpeventCapture capture;
        ASSERT_TRUE(Open(c.bytes));
        EXPECT_EQ(capture.Count(), 1u);   // the read-only message
        EXPECT_TRUE(m_view->Doc().IsReadOnly());
        Type(QStringLiteral("zz"));
        CtrlS();
        EXPECT_TRUE(m_view->OnCommand(ScriptCmd::FileSaveAs));
        EXPECT_FALSE(m_view->Doc().IsModified());
        EXPECT_EQ(ReadAll(m_file), c.bytes);
    }
}

TEST_F(ScriptEditor, AFileChangedOnDiskIsOverwrittenOnlyAfterYes)
{
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    ASSERT_TRUE(Open("mine\n"));
    Type(QStringLiteral("#"));
    WriteAll(m_file, "theirs\n");
    prompt.AnswerMessage(IDNO);
    CtrlS();
    EXPECT_EQ(ReadAll(m_file), QByteArray("theirs\n"));
    EXPECT_TRUE(m_view->Doc().IsModified());
    ASSERT_EQ(prompt.Questions().size(), 1);
    EXPECT_TRUE(prompt.Questions()[0].text.contains(QStringLiteral("changed on disk")));
    prompt.AnswerMessage(IDYES);
    CtrlS();
    EXPECT_EQ(ReadAll(m_file), QByteArray("#mine\n"));
    // Once written, the file is ours again: the next save asks nothing.
    Type(QStringLiteral("!"));
    CtrlS();
    EXPECT_EQ(ReadAll(m_file), QByteArray("#!mine\n"));
    EXPECT_EQ(prompt.Questions().size(), 2);
    EXPECT_TRUE(prompt.Problems().isEmpty()) << prompt.Problems().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ScriptEditor, ClosingAChangedScriptAsksAndAFailedSaveKeepsItOpen)
{
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    ASSERT_TRUE(Open("v = 1\n"));
    EXPECT_TRUE(m_view->close());   // unchanged: no question
    ASSERT_TRUE(Open("v = 1\n"));
    Type(QStringLiteral("#"));
    prompt.AnswerMessage(IDCANCEL);
    EXPECT_FALSE(m_view->close());
    prompt.AnswerMessage(IDNO);
    EXPECT_TRUE(m_view->close());
    EXPECT_EQ(ReadAll(m_file), QByteArray("v = 1\n"));

    ASSERT_TRUE(Open("v = 1\n"));
    Type(QStringLiteral("#"));
    prompt.AnswerMessage(IDYES);
    EXPECT_TRUE(m_view->close());
    EXPECT_EQ(ReadAll(m_file), QByteArray("#v = 1\n"));

    // The file's place taken by a folder: the write fails, the text stays.
    ASSERT_TRUE(Open("v = 1\n"));
    Type(QStringLiteral("#"));
    ASSERT_TRUE(QFile::remove(m_file));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("s.pya")));
    QelpeventCapture capture;
    prompt.AnswerMessage(IDYES);   // save before closing
    prompt.AnswerMessage(IDYES);   // write although it cannot be read
    EXPECT_FALSE(m_view->close());
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_TRUE(m_view->Doc().IsModified());
    EXPECT_EQ(Edit()->toPlainText(), QStringLiteral("#v = 1\n"));
    EXPECT_TRUE(QFileInfo(m_file).isDir());
    EXPECT_TRUE(prompt.Problems().isEmpty()) << prompt.Problems().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ScriptEditor, SaveAsWritesTheSameFileAndKeepsItsPermissions)
{
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    ASSERT_TRUE(Open("a\n"));
    const QFileDevice::Permissions perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(m_file, perms));
    bool enabled = true, checked = false;
    ASSERT_TRUE(m_view->OnUpdateCommand(ScriptCmd::FileSave, enabled, checked));
    EXPECT_FALSE(enabled);
    Type(QStringLiteral("b"));
    ASSERT_TRUE(m_view->OnUpdateCommand(ScriptCmd::FileSave, enabled, checked));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(m_view->CommandText(ScriptCmd::FileSave), QStringLiteral("&Save s.pya*"));
    EXPECT_TRUE(m_view->OnCommand(ScriptCmd::FileSaveAs));
    EXPECT_EQ(ReadAll(m_file), QByteArray("ba\n"));
    EXPECT_EQ(QFile::permissions(m_file) & 0x7077, perms & 0x7077);
    // No temporary file is left beside the script.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("s.pya*")}, QDir::AllEntries | QDir::Hidden), QStringList{QStringLiteral("s.pya")});
    EXPECT_TRUE(prompt.Questions().isEmpty());
}

TEST_F(ScriptEditor, TheTitleCarriesOneStarAndTheCaretPanesFollowKeysAndMouse)
{
    ASSERT_TRUE(Open("first\nsecond\n"));
    EXPECT_EQ(m_view->windowTitle(), QStringLiteral("s.pya"));
    Type(QStringLiteral("x"));
    Type(QStringLiteral("y"));
    m_view->Doc().SetModifiedFlag(true);
    EXPECT_EQ(m_view->windowTitle(), QStringLiteral("s.pya*"));
    Key(Qt::Key_Down);
    Key(Qt::Key_Home);
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Right);
    EXPECT_EQ(Pane("ScriptLinePane"), QStringLiteral("Ln 2"));
    EXPECT_EQ(Pane("ScriptColumnPane"), QStringLiteral("Col 4"));
    EXPECT_EQ(m_view->CaretLine(), 1);
    // A click at the top left corner of the text puts the caret at the start.
    QTest::mouseClick(Edit()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_EQ(Pane("ScriptLinePane"), QStringLiteral("Ln 1"));
    EXPECT_EQ(Pane("ScriptColumnPane"), QStringLiteral("Col 1"));
}

TEST_F(ScriptEditor, TheEditorShowsOnlyItsOwnScriptAndRefusesUnknownPaths)
{
    ASSERT_TRUE(Open("a\n"));
    const WPARAM map = WPARAM(reinterpret_cast<quintptr>(m_map.get()));
    EXPECT_TRUE(m_view->Shows(map, LPARAM(m_item.GetQelpos())));
    EXPECT_FALSE(m_view->Shows(map, LPARAM(m_item.GetQelpos() + 1)));
    EXPECT_FALSE(m_view->Shows(map + 8, LPARAM(m_item.GetQelpos())));
    QelpeventCapture capture;
    VantroScriptView other;
    // A manager that is not an attached store is never dereferenced.
    EXPECT_FALSE(other.OpenDocument(QStringLiteral("12345:%1").arg(m_item.GetQelpos())));
    EXPECT_FALSE(other.OpenDocument(QStringLiteral("garbage")));
    m_item.r_data() = m_dir.filePath(QStringLiteral("missing.pya"));
    EXPECT_FALSE(other.OpenDocument(DocPath()));
    EXPECT_EQ(capture.Count(), 3u);
}

// A script of a map whose file is a link: opened only when the link leads
// inside the mapped folder; a save writes the file the link led to when it was
// checked and never writes through a link that now leads out.
TEST_F(ScriptEditor, AScriptLinkOutOfItsMapIsNeitherOpenedNorWrittenThrough)
{
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    const QString mapped = m_dir.filePath(QStringLiteral("mapped"));
    ASSERT_TRUE(QDir().mkpath(mapped));
    const QString victim = m_dir.filePath(QStringLiteral("victim.txt"));   // beside the map, not in it
    WriteAll(victim, "precious\n");
    const QString real = mapped + QStringLiteral("/real.pya");
    WriteAll(real, "r\n");
    DovraField map = m_map->GetRoot().DeclareItem(QStringLiteral("Charts"));
    map.r_Attr().DeclareItem(QStringLiteral("$EAMap"));
    map.r_data() = mapped;
    DovraField script = map.DeclareItem(QStringLiteral("x.pya"));
    script.r_Attr().DeclareItem(QStringLiteral("$Script"));
    const QString link = mapped + QStringLiteral("/x.pya");
    const QString doc = DocOpenPath(WPARAM(reinterpret_cast<quintptr>(m_map.get())), LPARAM(script.GetQelpos()));
    script.r_data() = link;

    struct Case {
        const char* name;
        QString target;
        bool opens;
    } cases[] = {
        {"a link out of the map", victim, false},
        {"a link to a FIFO in the map", mapped + QStringLiteral("/pipe.pya"), false},
        {"a link to /dev/zero", QStringLiteral("/dev/zero"), false},
        {"a link inside the map", real, true},
    };
    ASSERT_EQ(::mkfifo(QFile::encodeName(mapped + QStringLiteral("/pipe.pya")).constData(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(c.target, link));
        QelpeventCapture capture;
        m_view = std::make_unique<VantroScriptView>();
        EXPECT_EQ(m_view->OpenDocument(doc), c.opens);
        EXPECT_EQ(capture.Count(), c.opens ? 0u : 1u);
    }
    // Opened through the inside link: the save writes the file it leads to.
    m_view->show();
    m_view->Editor()->setFocus();
    Type(QStringLiteral("#"));
    CtrlS();
    EXPECT_EQ(ReadAll(real), QByteArray("#r\n"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The link turned to lead out while the editor is open: the save is refused.
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(victim, link));
    Type(QStringLiteral("!"));
    QelpeventCapture capture;
    prompt.AnswerMessage(IDYES);   // "changed on disk": write anyway
    CtrlS();
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_TRUE(m_view->Doc().IsModified());
    EXPECT_EQ(ReadAll(victim), QByteArray("precious\n"));
    EXPECT_EQ(ReadAll(real), QByteArray("#r\n"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), victim);
    EXPECT_TRUE(prompt.Problems().isEmpty()) << prompt.Problems().join(QLatin1Char('\n')).toStdString();
}

// A script opened by its file is kept to the folder its opener names, never to the
// folder a link in it points at: map/link.pya -> outside/x.pya is not opened, and
// nothing outside the map is written.
TEST(ScriptEditorFile, AFileOpenedDirectlyIsKeptToTheFolderItsOpenerNames)
{
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    QTemporaryDir dir;
    const QString map = dir.filePath(QStringLiteral("map")), outside = dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(map));
    ASSERT_TRUE(QDir().mkpath(outside));
    WriteAll(outside + QStringLiteral("/x.pya"), "precious\n");
    WriteAll(map + QStringLiteral("/own.pya"), "own\n");
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/x.pya"), map + QStringLiteral("/link.pya")));

    {
        QelpeventCapture capture;
        CWSAdvisorDoc doc;
        EXPECT_FALSE(doc.OpenFile(map + QStringLiteral("/link.pya"), map));
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_TRUE(capture.Events()[0].Text().contains(QStringLiteral("The script is not opened")))
            << qPrintable(capture.Events()[0].Text());
    }
    EXPECT_EQ(ReadAll(outside + QStringLiteral("/x.pya")), QByteArray("precious\n"));
    EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden), QStringList({"x.pya"}));

    // A script inside the folder opens and saves as before.
    CWSAdvisorDoc own;
    ASSERT_TRUE(own.OpenFile(map + QStringLiteral("/own.pya"), map));
    own.SetModifiedFlag(true);
    EXPECT_TRUE(own.DoSave(QStringLiteral("changed\n")));
    EXPECT_EQ(ReadAll(map + QStringLiteral("/own.pya")), QByteArray("changed\n"));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << prompt.Problems().join(QLatin1Char('\n')).toStdString();
}

// The child half of the killed-save test: saves two different texts in turn, as
// fast as it can, until it is killed. Run only by AKilledSaveLeavesTheOldOrTheNewScript.
TEST(ScriptEditorSaveChild, DISABLED_SaveLoop)
{
    const QString path = qEnvironmentVariable("VANTRO_SCRIPT_FILE");
    ASSERT_FALSE(path.isEmpty());
    CWSAdvisorDoc doc;
    ASSERT_TRUE(doc.OpenFile(path, QFileInfo(path).absolutePath()));
    const QString a(190000, QLatin1Char('a')), b(120000, QLatin1Char('b'));
    for (int n = 0; n < 100000; ++n) {
        doc.SetModifiedFlag(true);
        ASSERT_TRUE(doc.DoSave(n % 2 ? b : a));
        std::printf("saved %d\n", n);
        std::fflush(stdout);
    }
}

TEST(ScriptEditorSave, AKilledSaveLeavesTheOldOrTheNewScript)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("k.pya"));
    WriteAll(path, "start\n");
    std::mt19937 rng(20261215);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        ASSERT_TRUE(VantroTest::StartChildTest(child, "ScriptEditorSaveChild.DISABLED_SaveLoop", {{"VANTRO_SCRIPT_FILE", path}}));
        QByteArray out;
        ASSERT_TRUE(VantroTest::ReadUntil(child, out, "saved 0\n")) << out.toStdString();
        QThread::usleep(rng() % 20000);
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        const QByteArray bytes = ReadAll(path);
        EXPECT_TRUE(bytes == QByteArray(190000, 'a') || bytes == QByteArray(120000, 'b')) << bytes.size();
    }
}
