// Every attachment kind the program registers is offered on the "WS Attachments"
// ribbon: its New button makes a store with the kind's marker and shows its pane;
// its Attach button brings that store back into another workspace. New refuses
// a file a program holds, and a name an attached store has, writing nothing; a
// refused New shows no pane.
#include "CWSExplorerView.h"
#include "ModalDriver.h"
#include "ShellFixture.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "VantrodeskRibbon.h"
#include "WSPaneFrame.h"
#include "WSWorkspace.h"

#include "TestSupport.h"
#include "VantroWriteLock.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTabWidget>
#include <cstdio>
#include <ostream>
#include <unistd.h>

using namespace ShellTest;

namespace {

struct AttachKind {
    const char* name;        // the row's readable name
    const char* listItem;    // the workspace list of the kind
    int newId;
    int attachId;
    const char* store;       // file name, or folder name of a folder store
    bool folder;
    const char* marker;      // root attribute a store of the kind carries
    const char* newTitle;    // the chooser titles the user reads
    const char* attachTitle;
};

const AttachKind kKinds[] = {
    {.name = "ProductStore", .listItem = "ZQStore", .newId = ID_FILE_NEW_ZQStore, .attachId = ID_FILE_OPEN_ZQStore,
     .store = "Prices", .folder = true, .marker = "$ZQStore",
     .newTitle = "New Datastore root folder Name", .attachTitle = "Open ZQStore"},
    {.name = "PersonalStore", .listItem = "ZAZezoz", .newId = ID_FILE_NEW_ZAZEZOZ, .attachId = ID_FILE_OPEN_ZAZEZOZ,
     .store = "Mine.Vdeskpds", .folder = false, .marker = "$ZAZezoz",
     .newTitle = "New PDSpace Name", .attachTitle = "Open PDSpace"},
    {.name = "SqlStore", .listItem = "DEDuviv", .newId = ID_FILE_NEW_DEDUVIV, .attachId = ID_FILE_OPEN_DEDUVIV,
     .store = "Quotes.VdeskSQL", .folder = false, .marker = "$DEDuviv",
     .newTitle = "New SQL Data Service", .attachTitle = "Open SQL Data Service"},
    {.name = "WebStore", .listItem = "WDStore", .newId = ID_FILE_NEW_WDSTORE, .attachId = ID_FILE_OPEN_WDSTORE,
     .store = "Links.VdeskWEB", .folder = false, .marker = "$WDStore",
     .newTitle = "New WEB Data Service", .attachTitle = "Open Web Data Service"},
    {.name = "Portfolio", .listItem = "WSFolio", .newId = ID_FILE_NEW_PORTFOLIO, .attachId = ID_FILE_OPEN_PORTFOLIO,
     .store = "Book.Vdeskpfo", .folder = false, .marker = "$WSFolio",
     .newTitle = "New Portfolio Name", .attachTitle = "Open Portfolio"},
    {.name = "Modelling", .listItem = "WSModel", .newId = ID_FILE_NEW_WSMODEL, .attachId = ID_FILE_OPEN_WSMODEL,
     .store = "Plans.Vdeskpmo", .folder = false, .marker = "$WSModel",
     .newTitle = "New Modelling Name", .attachTitle = "Open Modelling"},
};

void PrintTo(const AttachKind& kind, std::ostream* os)
{
    *os << kind.name;
}

// The button of that id on the attachments page; null when it is not there.
QAction* AttachmentsButton(CVantrodeskApp& app, int id)
{
    QTabWidget* ribbon = app.MainFrame()->Ribbon();
    for (int i = 0; i < ribbon->count(); ++i)
        if (ribbon->tabText(i) == QLatin1String(kRibbonAttachments))
            for (QAction* a : ribbon->widget(i)->actions())
                if (a->data().toInt() == id)
                    return a;
    return nullptr;
}

class AttachCommands : public ShellFixture, public ::testing::WithParamInterface<AttachKind>
{
protected:
    QAction* AttachmentsButton(int id) const { return ::AttachmentsButton(*app, id); }
    QList<CWSExplorerView*> PanesOfKind() const
    {
        QList<CWSExplorerView*> out;
        for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(QString::fromLatin1(GetParam().listItem)))
            if (p)
                out.append(p);
        return out;
    }
    void NewWorkspace(const QString& name)
    {
        prompt.AnswerFile(Path(name));
        app->OnFileNewWorkspace();
        Pump();
        ASSERT_NE(app->m_pWorkspaceMgr, nullptr);
    }
    // Chooses the button as the user does, answering its chooser with path.
    void Choose(int id, const QString& path)
    {
        app->MainFrame()->UpdateCommandUI();
        QAction* button = AttachmentsButton(id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        if (GetParam().folder)
            prompt.AnswerFolder(path);
        else
            prompt.AnswerFile(path);
        button->trigger();
        Pump();
    }
    // The file that carries the store's root.
    QString RootFile(const QString& store) const
    {
        return GetParam().folder ? QDir(store).filePath(QStringLiteral("Vdeskzqs.Vdeskroot")) : store;
    }
    // The one pane of the kind holds the store, is listed and shows beside the explorer.
    void ExpectShownPaneHolding(const QString& store, bool besideExplorer = true)
    {
        const QList<CWSExplorerView*> panes = PanesOfKind();
        ASSERT_EQ(panes.size(), 1);
        CWSExplorerView* pane = panes[0];
        EXPECT_NE(pane->GetVantroMgr(), nullptr);
        EXPECT_EQ(QFileInfo(pane->StoreFilename()).absoluteFilePath(), QFileInfo(RootFile(store)).absoluteFilePath());
        EXPECT_TRUE(pane->isVisible());
        if (besideExplorer)
            EXPECT_TRUE(app->MainFrame()->tabifiedDockWidgets(app->MainFrame()->WorkspaceWnd()).contains(pane));
        EXPECT_GT(WS_FindStoreEntry(app->m_pWorkspaceMgr, QString::fromLatin1(GetParam().listItem), store), 0);
    }
};

TEST_P(AttachCommands, NewMakesTheStoreAndAttachBringsItBack)
{
    const AttachKind& kind = GetParam();
    Start();
    CMainFrame* frame = app->MainFrame();
    frame->Panes()->ShiftDown = [] { return false; };
    frame->UpdateCommandUI();
    ASSERT_NE(AttachmentsButton(kind.newId), nullptr);
    ASSERT_NE(AttachmentsButton(kind.attachId), nullptr);
    EXPECT_FALSE(AttachmentsButton(kind.newId)->isEnabled());      // no workspace yet
    EXPECT_FALSE(AttachmentsButton(kind.attachId)->isEnabled());

    NewWorkspace(QStringLiteral("First.Vdeskws"));
    const QString store = Path(QString::fromLatin1(kind.store));
    Choose(kind.newId, store);
    ASSERT_FALSE(prompt.Questions().isEmpty());
    EXPECT_EQ(prompt.Questions().last().text, QString::fromLatin1(kind.newTitle));
    ExpectShownPaneHolding(store);
    app->OnFileSaveWorkspace();
    app->OnFileCloseWorkspace();
    EXPECT_TRUE(PanesOfKind().isEmpty());

    // The store New made carries its kind's marker.
    {
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(RootFile(store), VantroMgr::ModeOpen));
        ASSERT_TRUE(mgr) << qPrintable(RootFile(store));
        EXPECT_TRUE(mgr->GetRoot().r_Attr().Exists(QString::fromLatin1(kind.marker)));
    }

    NewWorkspace(QStringLiteral("Second.Vdeskws"));
    Choose(kind.attachId, store);
    EXPECT_EQ(prompt.Questions().last().text, QString::fromLatin1(kind.attachTitle));
    ExpectShownPaneHolding(store);
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, AttachCommands, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<AttachKind>& info) { return std::string(info.param.name); });

// New through the real chooser (Qt's own, headless), as a user makes a store:
// the name typed without its extension does not exist yet, and is taken.
class NewThroughTheChooser : public AttachCommands
{
};

TEST_P(NewThroughTheChooser, TakesATypedNameThatDoesNotExistYet)
{
    const AttachKind& kind = GetParam();
    Start();
    app->MainFrame()->Panes()->ShiftDown = [] { return false; };
    NewWorkspace(QStringLiteral("First.Vdeskws"));
    const QString store = Path(QString::fromLatin1(kind.store));
    ASSERT_FALSE(QFileInfo::exists(store));
    app->MainFrame()->UpdateCommandUI();
    QAction* button = AttachmentsButton(kind.newId);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    {
        VantroWidgetPrompt shown(true);
        VantroPromptScope scope(shown);
        VantroTest::ModalDriver user(QFileInfo(store).completeBaseName(), QMessageBox::No);
        // The chooser starts in the program's folder: the user types the full path's folder first.
        user.typedPrefix = QFileInfo(store).absolutePath() + QLatin1Char('/');
        button->trigger();
        Pump();
        EXPECT_FALSE(user.timedOut);
        EXPECT_EQ(user.choosers, QStringList{QString::fromLatin1(kind.newTitle)});
        EXPECT_TRUE(user.questions.isEmpty()) << qPrintable(user.questions.join('|'));
    }
    EXPECT_TRUE(QFileInfo::exists(store));
    ExpectShownPaneHolding(store, kind.newId != ID_FILE_NEW_WSADVISOR);   // the map docks on the right
    {
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(store, VantroMgr::ModeOpen));
        ASSERT_TRUE(mgr);
        EXPECT_TRUE(mgr->GetRoot().r_Attr().Exists(QString::fromLatin1(kind.marker)));
    }
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

const AttachKind kFileKinds[] = {
    kKinds[1], kKinds[2], kKinds[3], kKinds[4], kKinds[5],
    {.name = "AdvisorMap", .listItem = "WSAdvisor", .newId = ID_FILE_NEW_WSADVISOR, .attachId = ID_FILE_OPEN_WSADVISOR,
     .store = "Scripts.Vdeskpye", .folder = false, .marker = "$WSAdvisors",
     .newTitle = "New Advisors Map Name", .attachTitle = "Open Advisors"},
};

INSTANTIATE_TEST_SUITE_P(EveryFileKind, NewThroughTheChooser, ::testing::ValuesIn(kFileKinds),
                         [](const ::testing::TestParamInfo<AttachKind>& info) { return std::string(info.param.name); });

// ---- New refused: over a file a program holds, and named like an attached store

// The sample open in the program, which holds its workspace, product store,
// personal store and advisor map; a portfolio, a modelling book, an SQL store
// and a web store made by New join them, so every kind of file it holds is held.
class NewRefusals : public ShellFixture
{
protected:
    void StartOnSample()
    {
        WriteSample(ws);
        Start({ws});
        app->MainFrame()->Panes()->ShiftDown = [] { return false; };
        ASSERT_EQ(app->MainFrame()->Panes()->AllPanes().size(), 3);
    }
    // The sample without its advisor map (released unchanged): a workspace has one
    // map, so that New of a map is offered too.
    void StartWithoutAdvisorMap()
    {
        StartOnSample();
        prompt.AnswerMessage(IDYES);
        EXPECT_TRUE(app->MainFrame()->OnCommand(ID_EADVISORS_RELEASE));
        ASSERT_SOON_EQ(app->MainFrame()->Panes()->AllPanes().size(), 2);
        ASSERT_EQ(WS_SelectDStore(QStringLiteral("SampleAdvisors")), nullptr);
    }
    void HoldEveryOtherKind()
    {
        const struct {
            int newId;
            const char* store;
        } made[] = {{ID_FILE_NEW_PORTFOLIO, "Book.Vdeskpfo"}, {ID_FILE_NEW_WSMODEL, "Plans.Vdeskpmo"},
                    {ID_FILE_NEW_DEDUVIV, "Quotes.VdeskSQL"}, {ID_FILE_NEW_WDSTORE, "Links.VdeskWEB"}};
        for (const auto& m : made) {
            prompt.AnswerFile(Path(QString::fromLatin1(m.store)));
            EXPECT_TRUE(app->MainFrame()->OnCommand(m.newId));
            Pump();
        }
        ASSERT_EQ(app->MainFrame()->Panes()->AllPanes().size(), 7);
        ASSERT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    }

    const QString ws = Path(QStringLiteral("Sample.Vdeskws"));
};

QString HostName()
{
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return QString::fromLatin1(host);
}

// New of another kind over a file this program holds: refused before anything
// is read or written, told that the file is open here (never by this
// program's own process id) and advised to close it here first.
TEST_F(NewRefusals, OverAFileThisProgramHoldsSaysItIsOpenInThisProgram)
{
    StartOnSample();
    HoldEveryOtherKind();
    const QString storeRoot = Path(QStringLiteral("SampleStore/Vdeskzqs.Vdeskroot"));
    const QString here = QStringLiteral("it is open in this program");
    const struct {
        const char* name;
        const char* held;   // the file New is answered with
        int newId;          // a kind that does not list the file, so New reaches its lock
                            // (not the advisor map: the sample's is the one allowed)
        QString why;
    } rows[] = {
        {"Workspace", "Sample.Vdeskws", ID_FILE_NEW_ZAZEZOZ, here},
        {"ProductStore", "SampleStore/Vdeskzqs.Vdeskroot", ID_FILE_NEW_PORTFOLIO, here},
        {"InsideTheProductStore", "SampleStore/Extra.Vdeskpfo", ID_FILE_NEW_PORTFOLIO,
         QStringLiteral("it belongs to the store \"%1\", which is open in this program").arg(storeRoot)},
        {"PersonalStore", "SamplePDS.Vdeskpds", ID_FILE_NEW_WSMODEL, here},
        {"AdvisorMap", "SampleAdvisors.Vdeskpye", ID_FILE_NEW_WDSTORE, here},
        {"Portfolio", "Book.Vdeskpfo", ID_FILE_NEW_DEDUVIV, here},
        {"ModellingBook", "Plans.Vdeskpmo", ID_FILE_NEW_PORTFOLIO, here},
        {"SqlStore", "Quotes.VdeskSQL", ID_FILE_NEW_WSMODEL, here},
        {"WebStore", "Links.VdeskWEB", ID_FILE_NEW_ZAZEZOZ, here},
    };
    const QString ownProcess = QStringLiteral("process %1 ").arg(QCoreApplication::applicationPid());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString held = Path(QString::fromLatin1(row.held));
        const auto before = FolderBytes(m_dir.path());
        capture->Clear();
        prompt.AnswerFile(held);
        EXPECT_TRUE(app->MainFrame()->OnCommand(row.newId));
        Pump();
        const std::vector<Qelpevent> events = capture->Events();
        ASSERT_EQ(events.size(), 1u) << qPrintable(ErrorMessages().join('\n'));
        const Qelpevent& e = events[0];
        EXPECT_TRUE(e.GetMessage().section('\n', 0, 0).endsWith(" cannot be opened for writing: " + row.why))
            << qPrintable(e.Text());
        EXPECT_EQ(e.GetMessage().section('\n', 1), held);
        EXPECT_EQ(e.GetAdvice(), (QStringList{"Close it in this program first, then try again", "Nothing was changed"}));
        EXPECT_FALSE(e.Text().contains(ownProcess)) << qPrintable(e.Text());
        EXPECT_EQ(FolderBytes(m_dir.path()), before);
        EXPECT_EQ(app->MainFrame()->Panes()->AllPanes().size(), 7);
    }
}

// The other half of OverAFileAnotherProcessHoldsNamesThatProcess: holds the
// lock of the file in VANTRO_LOCK_FILE until it is killed.
TEST(NewRefusalsChild, DISABLED_Hold)
{
    QString why;
    std::unique_ptr<VantroWriteLock> lock =
        VantroWriteLock::Take(qEnvironmentVariable("VANTRO_LOCK_FILE"), VantroWriteLock::Covers::File, why);
    ASSERT_TRUE(lock) << why.toStdString();
    std::printf("holding\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// A file another program writes is still refused by that program's process and
// host, with the advice to close it there.
TEST_F(NewRefusals, OverAFileAnotherProcessHoldsNamesThatProcess)
{
    StartOnSample();
    const QString file = Path(QStringLiteral("Elsewhere.Vdeskpfo"));
    QProcess child;
    ASSERT_TRUE(VantroTest::StartChildTest(child, "NewRefusalsChild.DISABLED_Hold", {{"VANTRO_LOCK_FILE", file}}));
    QByteArray out;
    ASSERT_TRUE(VantroTest::ReadUntil(child, out, "holding\n")) << out.toStdString();
    const qint64 holder = child.processId();
    prompt.AnswerFile(file);
    EXPECT_TRUE(app->MainFrame()->OnCommand(ID_FILE_NEW_PORTFOLIO));
    Pump();
    const std::vector<Qelpevent> events = capture->Events();
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_EQ(events.size(), 1u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(events[0].GetMessage().section('\n', 0, 0).endsWith(
        QStringLiteral(" cannot be opened for writing: it is open for writing in process %1 on host %2")
            .arg(holder).arg(HostName())))
        << qPrintable(events[0].Text());
    EXPECT_EQ(events[0].GetAdvice().value(0),
              "A store is written by one program at a time; close it there and attach it again");
    EXPECT_FALSE(QFileInfo::exists(file));
}

// New of every kind, through its ribbon button and the real chooser, named like
// a store the sample has attached: refused with the attached list's message
// before anything is written; no file or folder is made, nothing stored
// changes, no pane or workspace entry is added.
TEST_F(NewRefusals, NamedLikeAnAttachedStoreIsRefusedBeforeAnythingIsWritten)
{
    StartWithoutAdvisorMap();
    const struct {
        const char* name;
        int newId;
        const char* listItem;
        const char* title;   // the chooser the user sees; null: the folder chooser (scripted)
        const char* typed;   // the name the user gives
        const char* clash;   // the attached store's name, as the message gives it
    } rows[] = {
        {"Portfolio", ID_FILE_NEW_PORTFOLIO, "WSFolio", "New Portfolio Name", "SampleStore.Vdeskpfo", "SampleStore"},
        {"PortfolioOtherCase", ID_FILE_NEW_PORTFOLIO, "WSFolio", "New Portfolio Name", "SAMPLESTORE.Vdeskpfo",
         "SAMPLESTORE"},
        {"ModellingBook", ID_FILE_NEW_WSMODEL, "WSModel", "New Modelling Name", "SamplePDS.Vdeskpmo", "SamplePDS"},
        {"PersonalStore", ID_FILE_NEW_ZAZEZOZ, "ZAZezoz", "New PDSpace Name", "SampleStore.Vdeskpds", "SampleStore"},
        {"SqlStore", ID_FILE_NEW_DEDUVIV, "DEDuviv", "New SQL Data Service", "SamplePDS.VdeskSQL", "SamplePDS"},
        {"WebStore", ID_FILE_NEW_WDSTORE, "WDStore", "New WEB Data Service", "SampleStore.VdeskWEB", "SampleStore"},
        {"AdvisorMap", ID_FILE_NEW_WSADVISOR, "WSAdvisor", "New Advisors Map Name", "SamplePDS.Vdeskpye", "SamplePDS"},
        {"ProductStore", ID_FILE_NEW_ZQStore, "ZQStore", nullptr, "SamplePDS", "SamplePDS"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = Path(QString::fromLatin1(row.typed));
        const QString clash = QString::fromLatin1(row.clash);
        VantroMgr* attached = WS_SelectDStore(clash);
        ASSERT_NE(attached, nullptr);
        const QString attachedFile = attached->GetFilename();
        const QStringList entries = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const auto before = FolderBytes(m_dir.path());
        capture->Clear();
        app->MainFrame()->UpdateCommandUI();
        QAction* button = AttachmentsButton(*app, row.newId);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        if (row.title) {
            VantroWidgetPrompt shown(true);
            VantroPromptScope scope(shown);
            VantroTest::ModalDriver user(QString::fromLatin1(row.typed), QMessageBox::No);
            user.typedPrefix = m_dir.path() + QLatin1Char('/');
            button->trigger();
            Pump();
            EXPECT_FALSE(user.timedOut);
            EXPECT_EQ(user.choosers, QStringList{QString::fromLatin1(row.title)});
            EXPECT_TRUE(user.questions.isEmpty()) << qPrintable(user.questions.join('|'));
        } else {
            prompt.AnswerFolder(path);
            button->trigger();
            Pump();
        }
        const std::vector<Qelpevent> events = capture->Events();
        ASSERT_EQ(events.size(), 1u) << qPrintable(ErrorMessages().join('\n'));
        EXPECT_EQ(events[0].GetMessage(), QStringLiteral("Application data store [%1] already exists").arg(clash));
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), entries);
        EXPECT_EQ(FolderBytes(m_dir.path()), before);
        EXPECT_EQ(app->MainFrame()->Panes()->AllPanes().size(), 2);
        EXPECT_EQ(WS_FindStoreEntry(app->m_pWorkspaceMgr, QString::fromLatin1(row.listItem), path), 0);
        EXPECT_EQ(WS_SelectDStore(clash), attached);
        EXPECT_EQ(attached->GetFilename(), attachedFile);
    }
}

// While alive, every reported event first runs `seen`, then goes where it went.
class ReportWatch
{
public:
    explicit ReportWatch(std::function<void()> seen)
    {
        m_previous = Qelpevent_SetReporter([this, seen = std::move(seen)](const Qelpevent& e) {
            seen();
            if (m_previous)
                m_previous(e);
        });
    }
    ~ReportWatch() { Qelpevent_SetReporter(std::move(m_previous)); }
    ReportWatch(const ReportWatch&) = delete;
    ReportWatch& operator=(const ReportWatch&) = delete;

private:
    QelpeventReporter m_previous;
};

// New of every kind, through its ribbon button, at a place where no store can be
// made (below a plain file): refused, and no pane of the kind shows at any time,
// not even behind the refusal's message while the user reads it.
TEST_F(NewRefusals, WhereNoStoreCanBeMadeNoPaneShowsBehindTheRefusal)
{
    StartWithoutAdvisorMap();
    const QString plain = Path(QStringLiteral("plain.txt"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a folder\n");
    }
    // The docks the user sees, by caption.
    const auto shownDocks = [this] {
        QStringList shown;
        for (QDockWidget* dock : app->MainFrame()->findChildren<QDockWidget*>())
            if (dock->isVisible())
                shown << dock->windowTitle();
        shown.sort();
        return shown;
    };
    const struct {
        const char* name;
        int newId;
        const char* listItem;
        const char* typed;   // the store's name below the plain file
        bool folder;         // chosen with the folder chooser
    } rows[] = {
        {"ProductStore", ID_FILE_NEW_ZQStore, "ZQStore", "Prices", true},
        {"PersonalStore", ID_FILE_NEW_ZAZEZOZ, "ZAZezoz", "Mine.Vdeskpds", false},
        {"SqlStore", ID_FILE_NEW_DEDUVIV, "DEDuviv", "Quotes.VdeskSQL", false},
        {"WebStore", ID_FILE_NEW_WDSTORE, "WDStore", "Links.VdeskWEB", false},
        {"Portfolio", ID_FILE_NEW_PORTFOLIO, "WSFolio", "Book.Vdeskpfo", false},
        {"ModellingBook", ID_FILE_NEW_WSMODEL, "WSModel", "Plans.Vdeskpmo", false},
        {"AdvisorMap", ID_FILE_NEW_WSADVISOR, "WSAdvisor", "Maps.Vdeskpye", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = plain + u'/' + QString::fromLatin1(row.typed);
        const QStringList before = shownDocks();
        ASSERT_TRUE(before.contains(app->MainFrame()->WorkspaceWnd()->windowTitle())) << qPrintable(before.join('|'));
        QStringList shownAtReports;   // the docks shown at each report, "|"-joined
        ReportWatch watch([&] { shownAtReports << shownDocks().join(u'|'); });
        capture->Clear();
        app->MainFrame()->UpdateCommandUI();
        QAction* button = AttachmentsButton(*app, row.newId);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        if (row.folder)
            prompt.AnswerFolder(path);
        else
            prompt.AnswerFile(path);
        button->trigger();
        Pump();
        ASSERT_EQ(capture->Count(), 1u) << qPrintable(ErrorMessages().join('\n'));
        EXPECT_EQ(shownAtReports.join(u'\n').toStdString(), before.join(u'|').toStdString());
        EXPECT_EQ(shownDocks().join(u'|').toStdString(), before.join(u'|').toStdString());
        EXPECT_EQ(app->MainFrame()->Panes()->AllPanes().size(), 2);
        EXPECT_EQ(WS_FindStoreEntry(app->m_pWorkspaceMgr, QString::fromLatin1(row.listItem), path), 0);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

} // namespace
