// Every attachment kind the program registers is offered on the "WS Attachments"
// ribbon: its New button makes a store with the kind's marker and shows its pane;
// its Attach button brings that store back into another workspace.
#include "CWSExplorerView.h"
#include "ModalDriver.h"
#include "ShellFixture.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "VantrodeskRibbon.h"
#include "WSPaneFrame.h"
#include "WSWorkspace.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <ostream>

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

class AttachCommands : public ShellFixture, public ::testing::WithParamInterface<AttachKind>
{
protected:
    // The button of that id on the attachments page; null when it is not there.
    QAction* AttachmentsButton(int id) const
    {
        QTabWidget* ribbon = app->MainFrame()->Ribbon();
        for (int i = 0; i < ribbon->count(); ++i)
            if (ribbon->tabText(i) == QLatin1String(kRibbonAttachments))
                for (QAction* a : ribbon->widget(i)->actions())
                    if (a->data().toInt() == id)
                        return a;
        return nullptr;
    }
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

} // namespace
