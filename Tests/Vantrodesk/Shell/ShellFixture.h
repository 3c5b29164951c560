#pragma once
// A whole program in the test process: the real start-up with arguments, a
// private program folder (bin/ beside "WS&Attachments"), cleared settings, a
// scripted prompt and captured error events.
#include "CMainFrame.h"
#include "CWSChartsView.h"
#include "CVantrodeskApp.h"
#include "DovrauiPrompt.h"
#include "Qelpevent.h"
#include "TestSupport.h"
#include "ZQStoreCommands.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class QImage;
class QMenu;
class QTabBar;
class QToolButton;
class QTreeWidgetItem;

class CWSExplorerView;
class CVantroTreeCtrl;
class CVantroOHLCvView;
class DovraField;
struct SFolioContract;
class VantroMgr;
class ZQStoreView;

namespace ShellTest {

QByteArray Bytes(const QString& path);
// A buy of 200 units of `code` at `unitPrice` (total 200 x price), contract `id`.
SFolioContract BuyOf200(const QString& id, const QString& code, double date, double unitPrice);
// Writes the generated sample workspace to path, with its stores beside it.
void WriteSample(const QString& path);
// The sample shipped with the program.
QString ShippedSample();
// Copies the shipped sample to path and writes its stores beside it.
void CopySample(const QString& path);
// The same with the full product store the program ships (DNJ: 2002-2026).
void CopyFullSample(const QString& path);
// Writes the product store (a small one: a year of bars per data set), the
// personal store and the advisor map the workspace at path lists; existing ones are kept.
void WriteSampleStore(const QString& workspacePath);
// An importer's dialog answered as a user does: the file and the parsing style
// chosen, Parse, Save, then OK; `summary` (may be null) gets the summary line.
VantroScriptedPrompt::DialogFill ImportFile(const QString& file, const QString& style, QString* summary = nullptr);
// The data-item picker answered as a user does: the store chosen in its list, the item
// picked in the store's tree, OK.
VantroScriptedPrompt::DialogFill PickItem(VantroMgr* store, const DovraField& item);
// The product store folder beside a sample workspace.
QString SampleStoreFolder(const QString& workspacePath);
// Every file under a folder (relative path -> bytes), to see that nothing changed.
QMap<QString, QByteArray> FolderBytes(const QString& folder);
// The shown tab bar of stacked docks that holds the Workspace Explorer's tab, or null.
QTabBar* ExplorerTabs(CMainFrame* frame);
// What the screen shows of a window: its pixels in the top-level window's last
// painted image, after the posted events ran (a grab of the window itself would
// paint it anew).
QImage Shown(QWidget* w);
// The window painted anew from what it holds now.
QImage Fresh(QWidget* w);
// Two document windows in full view, one above the other in the main window.
bool ShowAboveAndBelow(CMainFrame* frame, QWidget* above, QWidget* below);

// A store file to make (empty, its root marked as its kind's) and attach with a command.
struct StoreToAttach
{
    int command;          // the kind's Attach command
    const char* file;     // name in the test folder
    const char* marker;   // the kind's root marker
};

class ShellFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program with these arguments (after the program name).
    void Start(const QStringList& arguments = {});
    // Lets posted messages (refresh, commands) and the hub's traffic run: the event loop
    // runs until the hub carries nothing and what was posted before, and what that
    // posted, has been delivered (RunMsgPump2Completion). No fixed time: for a check that
    // something did not happen, the program has had its chance. A program that does not
    // settle within VantroTest::kSoonMs fails the test, naming what was pending. Effects
    // of other threads or timers need a wait for the effect itself (EXPECT_SOON_EQ).
    void Pump();
    // Makes each store and attaches it as the user does (the command, the file chosen).
    void AttachStores(const std::vector<StoreToAttach>& stores);
    // Leaves through Exit; true when the program left.
    bool Exit();
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString Title() const { return app->MainFrame()->windowTitle(); }
    QStringList ErrorMessages() const;
    // The first price chart window among the main window's document windows; null when none.
    CVantroOHLCvView* PriceWindow() const;
    // The ribbon's button of a command on a shown tab, that tab made the current one
    // by a click on it as the user does; null while no shown tab has it.
    QToolButton* RibbonButton(int id);
    // The button of a command, its state brought up to date first: enabled or not.
    bool RibbonOffers(int id);
    // A left click on the button of a command, as the user's; false when not shown.
    bool ClickRibbon(int id);
    // The text typed over a ribbon field's and Enter pressed, as the user's.
    void TypeInRibbon(int id, const QString& text);
    // Right-clicks the item in the pane's tree and chooses the entry `id` of the
    // popup shown; false when the entry is not there or not enabled.
    bool ChooseInPane(CWSExplorerView* pane, QTreeWidgetItem* item, int id);
    // Chooses the popup's entry `id` and lets it run; false when the entry is not there or
    // not enabled.
    bool ChooseOffered(QMenu* popup, int id);
    // Chooses the pane's entry `id` (its Rename) on the item, types `name` over the label
    // in the tree and presses Enter, as the user renames; false when the entry was not
    // offered or the tree's editor did not show, or did not close.
    bool RenameInPane(CWSExplorerView* pane, QTreeWidgetItem* item, int id, const QString& name);
    // Types `text` into the label editor a Rename opened in `tree` (all of the old label
    // replaced; any characters) and presses Enter; false when no editor shows or the
    // edit does not end.
    static bool TypeTreeLabel(CVantroTreeCtrl* tree, const QString& text);
    // Writes `lines` of "code,yyyymmdd,open,high,low,close,volume" to the file `name`
    // in the test folder and imports it into the item with the pane's entry `id`, the
    // importer's dialog answered with the file and "StockEasy - TXT" (ImportFile); false
    // when the file could not be written or the entry was not offered.
    bool ImportInPane(CWSExplorerView* pane, QTreeWidgetItem* item, int id, const QString& name,
                      const QByteArray& lines, QString* summary = nullptr);
    // The pane of the first attached product store; null when none.
    ZQStoreView* ProductStorePane() const;
    // The item of that menu kind and name in the tree of that pane (expanded); null when none.
    static QTreeWidgetItem* ProductStoreItem(ZQStoreView* pane, ZQStoreMenu kind, const QString& name);

    QTemporaryDir m_dir;
    std::unique_ptr<CVantrodeskApp> app;
    VantroScriptedPrompt prompt;
    std::unique_ptr<VantroPromptScope> promptScope;
    std::unique_ptr<QelpeventCapture> capture;
};

} // namespace ShellTest
