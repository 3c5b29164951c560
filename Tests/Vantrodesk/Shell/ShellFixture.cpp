/*
 * Runs the whole desktop program inside a gtest process and works it through key presses, clicks,
 * context menus and answered dialogs. SetUp installs the error capture and the scripted prompt,
 * Start builds the application, and TearDown ends it while both are still in place. A command that
 * asks for a file or opens a dialog needs its answer queued in prompt beforehand. Pump then lets
 * hub jobs and posted work finish before a test looks at the result. The free functions write
 * sample workspaces with their stores, and read back files and pixels for comparison.
 */
#include "ShellFixture.h"
#include "CVantroOHLCvView.h"
#include "CVantroTreeCtrl.h"
#include "CWSExplorerView.h"
#include "DovrauiCommands.h"
#include "DovrauiPump.h"
#include "HubSettled.h"
#include "PumpSettled.h"
#include "FolioRecords.h"
#include "ImportDialogs.h"
#include "PStoreSample.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "Vantrohub.h"
#include "WSAdvisorSample.h"
#include "WSSample.h"
#include "WSPaneFrame.h"
#include "ZQStoreSample.h"
#include "ZQStoreView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QScreen>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest/QTest>
#include <QTreeWidgetItemIterator>

namespace {
// The browser engine runs as root here only without its sandbox, and needs
// shared contexts set before the application exists (static initialisation).
const bool g_webEngineReady = [] {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();
} // namespace

namespace ShellTest {

// A file that cannot be opened reads as an empty array, so the result alone does not tell a
// missing file from an empty one.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT here or in the other void helpers returns from that helper only. A caller that
// must stop as well wraps the call in ASSERT_NO_FATAL_FAILURE.
void WriteSample(const QString& path)
{
    ASSERT_TRUE(WS_WriteSample(path));
    WriteSampleStore(path);
}

QString ShippedSample()
{
    return QStringLiteral(VANTRO_SOURCE_DIR "/Samples/Sample.Vdeskws");
}

void CopySample(const QString& path)
{
    ASSERT_TRUE(QFile::copy(ShippedSample(), path));
    WriteSampleStore(path);
}

void CopyFullSample(const QString& path)
{
    ASSERT_TRUE(QFile::copy(ShippedSample(), path));
    ASSERT_TRUE(ZQStore_WriteSample(path));
    ASSERT_TRUE(PStore_WriteSample(path, true));
    ASSERT_TRUE(WS_WriteAdvisorSample(path, true));
}

void WriteSampleStore(const QString& workspacePath)
{
    ZQStoreSampleShape shape;
    // Equal bounds leave no range for the length of history: one year throughout, which keeps the
    // store small.
    shape.minYears = shape.maxYears = shape.firstChartYears = 1;
    ASSERT_TRUE(ZQStore_WriteSample(workspacePath, shape, true));
    ASSERT_TRUE(PStore_WriteSample(workspacePath, true));
    ASSERT_TRUE(WS_WriteAdvisorSample(workspacePath, true));
}

// The returned function runs later, when the dialog opens. It holds its own copy of item but only
// the pointer to store, so the store must still exist then.
VantroScriptedPrompt::DialogFill PickItem(VantroMgr* store, const DovraField& item)
{
    return [store, item](QDialog& d) {
        auto* stores = d.findChild<QListWidget*>(QStringLiteral("2035"));
        ASSERT_NE(stores, nullptr);
        // Each row carries its store's address as user data, so the match does not depend on the
        // name shown. The store is chosen before the tree is asked to select the item's position.
        for (int i = 0; i < stores->count(); ++i)
            if (stores->item(i)->data(Qt::UserRole).value<quintptr>() == quintptr(store))
                stores->setCurrentRow(i);
        ASSERT_TRUE(d.findChild<CVantroTreeCtrl*>(QStringLiteral("2001"))->SelectQelpos(item.GetQelpos()));
        d.findChild<QPushButton*>(QString::number(IDOK))->click();
    };
}

// summary is written when the dialog is answered, not when this function is called, so what it
// points to must live until then.
VantroScriptedPrompt::DialogFill ImportFile(const QString& file, const QString& style, QString* summary)
{
    return [file, style, summary](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("1009"))->setText(file);
        auto* styles = d.findChild<QComboBox*>(QStringLiteral("1016"));
        styles->setCurrentIndex(styles->findText(style));
        // The handler is called directly once the style is set. The cast is unchecked, so this
        // answer fits only a dialog that is an ImportDialogFrame.
        static_cast<ImportDialogFrame&>(d).OnCboSelChangeImportFormat();
        d.findChild<QPushButton*>(QStringLiteral("1013"))->click();   // Parse
        d.findChild<QPushButton*>(QStringLiteral("1018"))->click();   // Save
        // The line is read before OK is clicked, while the dialog still shows the result of the
        // parse and save.
        if (auto* line = d.findChild<QLabel*>(QStringLiteral("Summary")); line && summary)
            *summary = line->text();
        d.findChild<QPushButton*>(QString::number(IDOK))->click();
    };
}

SFolioContract BuyOf200(const QString& id, const QString& code, double date, double unitPrice)
{
    SFolioContract c;
    c.contractNo = id;
    c.code = code;
    c.tradeType = u'B';
    c.qty = 200;
    c.unitPrice = unitPrice;
    // No fees are added: a unit price of 12.5 gives a total of 2500.
    c.totalValue = 200 * unitPrice;
    c.date = date;
    return c;
}

QImage Shown(QWidget* w)
{
    QCoreApplication::processEvents();
    QWidget* top = w->window();
    const QPoint at = w->mapTo(top, QPoint(0, 0));
    return top->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Uses the same pixel format as Shown, so the two images can be compared directly.
QImage Fresh(QWidget* w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool ShowAboveAndBelow(CMainFrame* frame, QWidget* above, QWidget* below)
{
    auto frameOf = [](QWidget* w) {
        while (w && !qobject_cast<QMdiSubWindow*>(w))
            w = w->parentWidget();
        return qobject_cast<QMdiSubWindow*>(w);
    };
    QMdiSubWindow* top = frameOf(above);
    QMdiSubWindow* bottom = frameOf(below);
    if (!top || !bottom)
        return false;
    frame->resize(1400, 1100);
    // The new frame size has to reach the document area before its viewport is measured for the
    // split.
    QCoreApplication::processEvents();
    const int width = frame->MdiArea()->viewport()->width(), height = frame->MdiArea()->viewport()->height();
    top->showNormal();
    bottom->showNormal();
    // The upper window gets two thirds and the lower one third, in whole pixels: a height of 1000
    // gives 666 and 333, leaving one row free at the bottom.
    top->setGeometry(0, 0, width, height * 2 / 3);
    bottom->setGeometry(0, height * 2 / 3, width, height / 3);
    QCoreApplication::processEvents();
    return true;
}

QString SampleStoreFolder(const QString& workspacePath)
{
    return QFileInfo(workspacePath).absoluteDir().filePath(QStringLiteral("SampleStore"));
}

QMap<QString, QByteArray> FolderBytes(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files count too, so a stray dot file shows up as a difference. Keys are relative to
    // the folder, which lets copies in different places be compared.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), Bytes(path));
    }
    return files;
}

QTabBar* ExplorerTabs(CMainFrame* frame)
{
    // Qt makes the tab bars of stacked docks direct children of the main window, so tab bars
    // deeper inside panes are not considered. Bars it no longer uses may remain hidden, hence the
    // visibility test.
    for (QTabBar* bar : frame->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabToolTip(i) == frame->WorkspaceWnd()->windowTitle() && bar->isVisible())
                return bar;
    return nullptr;
}

void ShellFixture::SetUp()
{
    ASSERT_TRUE(g_webEngineReady);
    QSettings().clear();
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("bin"));
    // Capture and prompt are in place before Start, so errors and questions during start-up are
    // already caught.
    capture = std::make_unique<QelpeventCapture>();
    promptScope = std::make_unique<VantroPromptScope>(prompt);
}

void ShellFixture::TearDown()
{
    // The program leaves first, while the prompt can still answer and errors are still captured.
    // The test is empty-safe because a test may end without having called Start.
    if (app) {
        app->ExitInstance();
        app.reset();
    }
    promptScope.reset();
    capture.reset();
    EXPECT_TRUE(prompt.Problems().isEmpty()) << prompt.Problems().join('\n').toStdString();
    QSettings().clear();
}

void ShellFixture::Start(const QStringList& arguments)
{
    app = std::make_unique<CVantrodeskApp>();
    // The program folder must be set before InitInstance runs; SetUp has already made the
    // directory.
    app->SetProgramDir(m_dir.filePath("bin"));
    ASSERT_TRUE(app->InitInstance(QStringList{QStringLiteral("Vantrodesk")} + arguments));
    Pump();
}

void ShellFixture::Pump()
{
    // The hub's traffic between the panes, then the work it posted and what that posted
    // in turn (RunMsgPump2Completion's markers); a few rounds, as each may start the
    // other. A program that does not settle within the bound fails the test, saying what
    // was still pending: a check that nothing more happened would otherwise pass on a
    // program still busy.
    for (int round = 0; round < 3; ++round) {
        if (!VantroTest::PumpUntil([] { return VantroTest::HubPending() == 0; }, VantroTest::kSoonMs)) {
            ADD_FAILURE() << "the hub still carried " << VantroTest::HubPending() << " jobs after "
                          << VantroTest::kSoonMs << " ms";
            return;
        }
        if (!VantroTest::PumpSettled())
            return;
    }
}

void ShellFixture::AttachStores(const std::vector<StoreToAttach>& stores)
{
    for (const StoreToAttach& a : stores) {
        const QString path = Path(QString::fromLatin1(a.file));
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeCreate));
        ASSERT_TRUE(mgr);
        mgr->GetRoot().r_Attr().DeclareItem(QString::fromLatin1(a.marker));
        ASSERT_TRUE(mgr->Save());
        // The manager is released before the command attaches the same file, so the program does
        // not meet it still held here.
        mgr.reset();
        prompt.AnswerFile(path);
        app->MainFrame()->OnCommand(a.command);
        Pump();
    }
}

bool ShellFixture::Exit()
{
    // The answer is taken before pumping. The application object itself stays until TearDown, so a
    // test can still query it.
    const bool left = app->OnAppExit();
    Pump();
    return left;
}

CVantroOHLCvView* ShellFixture::PriceWindow() const
{
    for (QMdiSubWindow* sub : app->MainFrame()->MdiArea()->subWindowList())
        if (auto* view = qobject_cast<CVantroOHLCvView*>(sub->widget()))
            return view;
    return nullptr;
}

bool ShellFixture::TypeTreeLabel(CVantroTreeCtrl* tree, const QString& text)
{
    QLineEdit* editor = nullptr;
    // The editor may appear only after further events, so it is polled for up to ten seconds.
    // Hidden line edits left in the viewport are passed over.
    const bool shown = VantroTest::PumpUntil([&] {
        for (QLineEdit* e : tree->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        return editor != nullptr;
    }, 10000);
    if (!shown)
        return false;
    // With everything selected, the first character typed replaces the old label. An empty text
    // types nothing, so Enter then confirms the old label unchanged.
    editor->selectAll();
    // Characters beyond ASCII have no key of their own: they come as a key's text.
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(editor, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    // The tree is asked rather than the editor, which may already be deleted once the edit ends.
    return VantroTest::PumpUntil([&] { return !tree->IsEditingLabel(); }, 10000);
}

bool ShellFixture::ChooseInPane(CWSExplorerView* pane, QTreeWidgetItem* item, int id)
{
    if (!item)
        return false;
    CVantroTreeCtrl* tree = pane->TreeCtrl();
    // An item scrolled out of view has its rectangle outside the viewport, and the click position
    // would miss it.
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    // sendEvent delivers at once, so LastPopup is read after the pane has handled this right
    // click.
    QApplication::sendEvent(tree->viewport(), &e);
    return ChooseOffered(pane->LastPopup(), id);
}

bool ShellFixture::ChooseOffered(QMenu* popup, int id)
{
    QAction* entry = popup ? VantroMenu_FindCommand(popup, UINT(id)) : nullptr;
    // Triggering a disabled action does nothing, so it is reported as false instead of passing for
    // a command that ran.
    if (!entry || !entry->isEnabled())
        return false;
    entry->trigger();
    Pump();
    return true;
}

bool ShellFixture::RenameInPane(CWSExplorerView* pane, QTreeWidgetItem* item, int id, const QString& name)
{
    if (!ChooseInPane(pane, item, id))
        return false;
    const bool closed = TypeTreeLabel(pane->TreeCtrl(), name);
    Pump();
    return closed;
}

bool ShellFixture::ImportInPane(CWSExplorerView* pane, QTreeWidgetItem* item, int id, const QString& name,
                                const QByteArray& lines, QString* summary)
{
    const QString file = Path(name);
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(lines) != lines.size())
            return false;
    }
    // The answer is queued first because the dialog opens while ChooseInPane runs. A true result
    // says the entry was chosen; how the import went is read from summary.
    prompt.AnswerDialog(ImportFile(file, QStringLiteral("StockEasy - TXT"), summary));
    return ChooseInPane(pane, item, id);
}

ZQStoreView* ShellFixture::ProductStorePane() const
{
    for (CWSExplorerView* pane : app->MainFrame()->Panes()->AllPanes())
        if (auto* store = qobject_cast<ZQStoreView*>(pane))
            return store;
    return nullptr;
}

QTreeWidgetItem* ShellFixture::ProductStoreItem(ZQStoreView* pane, ZQStoreMenu kind, const QString& name)
{
    CVantroTreeCtrl* tree = pane->TreeCtrl();
    tree->expandAll();
    // Kind and name must both match, so an item of another kind with the same name is not
    // returned.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (pane->PopupFor(*it) == kind && pane->StoreNode(*it).GetName() == name)
            return *it;
    return nullptr;
}

QStringList ShellFixture::ErrorMessages() const
{
    QStringList messages;
    for (const Qelpevent& e : capture->Events())
        messages << e.GetMessage();
    return messages;
}

// Pages are searched in tab order from the first, not from the current one. If a command is on
// pages 0 and 2 while 2 is current, page 0 is clicked and its button returned. Even a mere lookup
// can therefore change the current tab.
QToolButton* ShellFixture::RibbonButton(int id)
{
    QTabWidget* ribbon = app->MainFrame()->Ribbon();
    // Only the ribbon's own tab bar is a direct child; one nested inside a page must not be taken
    // for it.
    auto* tabs = ribbon->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!tabs)
        return nullptr;
    // Categories share ids: each page has its own action of a command.
    for (int i = 0; i < ribbon->count(); ++i) {
        QWidget* page = ribbon->widget(i);
        if (!ribbon->isTabVisible(i))
            continue;
        QAction* action = nullptr;
        for (QAction* a : page->actions())
            if (a->data().toInt() == id)
                action = a;
        if (!action)
            continue;
        // A category's buttons are made when it is first shown.
        if (ribbon->currentIndex() != i)
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        for (QToolButton* b : page->findChildren<QToolButton*>())
            if (b->defaultAction() == action && b->isVisible())
                return b;
    }
    return nullptr;
}

bool ShellFixture::RibbonOffers(int id)
{
    // Enabled states are refreshed here, so the answer reflects the program as it is now and not
    // its last update.
    app->MainFrame()->UpdateCommandUI();
    QToolButton* b = RibbonButton(id);
    return b && b->isEnabled();
}

// True means the click was sent, not that the command ran: a disabled button is not refused here,
// so ask RibbonOffers first. Nothing is pumped afterwards; the caller waits for the effect.
bool ShellFixture::ClickRibbon(int id)
{
    QToolButton* b = RibbonButton(id);
    if (!b)
        return false;
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    return true;
}

// Like ClickRibbon, it returns without pumping, so work the command posts may still be pending.
void ShellFixture::TypeInRibbon(int id, const QString& text)
{
    QLineEdit* edit = app->MainFrame()->CommandEdit(id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace ShellTest
