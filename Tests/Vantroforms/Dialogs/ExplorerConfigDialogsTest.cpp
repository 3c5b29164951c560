// The explorer-root, country, folder and workspace configuration dialogs, driven
// through their controls and the scripted prompt.
#include "ExplorerConfigDialogs.h"
#include "WorkspaceConfigDialogs.h"

#include "DovrauiMessage.h"
#include "DialogTestSupport.h"
#include "DovrauiPrompt.h"
#include "DovrauiWeb.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>

namespace ExplorerConfigDialogsTest {

using namespace DialogTest;

// Sends one key press straight to the widget. sendEvent returns only after the event is handled,
// so a caller may check isVisible() on its next line. Qt offers a key event that the widget
// ignores to its parents in turn, which is how a key sent to an edit box can reach the dialog
// around it.
void Press(QWidget& w, int key)
{
    // A stack event is right here because sendEvent does not take ownership; postEvent would
    // delete it later.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
}

// ---- explorer roots

using RootFactory = std::function<std::unique_ptr<ExplorerRootConfigDlg>(const DovraField*)>;

// Builds a factory for one dialog class, so that classes with a common base can sit in a table.
// The lambda captures nothing and passes a null parent, so the returned unique_ptr is the dialog's
// sole owner.
template <class D>
RootFactory Make()
{
    return [](const DovraField* config) { return std::make_unique<D>(config, nullptr); };
}

// One row per root dialog class. The two ids are the controls' object names written as decimal
// numbers, so 2046 is found as the child named "2046".
struct RootRow {
    const char* name;
    RootFactory make;
    const char* caption;
    // The name box, which the test expects to be read-only: the name comes from SetNameText and is
    // not typed.
    int nameId;
    int descriptionId;
};

// The captions stand without the name, because the test appends " - Sample" itself. Each class has
// its own pair of ids, so a new row needs the ids of its own controls.
const RootRow kRoots[] = {
    {"product store", Make<ZQStoreConfigureDlg>(), "Datastore Explorer Configuration Dialog", 2045, 2046},
    {"portfolio", Make<ZQFolioConfigureDlg>(), "Portfolio Explorer Configuration Dialog", 2131, 2132},
    {"modelling book", Make<ZQModelConfigureDlg>(), "Modelstore Explorer Configuration Dialog", 2133, 2134},
    {"advisor map", Make<ZQAdvisorConfigureDlg>(), "Expert Advisors Explorer Configuration Dialog", 2135, 2136},
};

// Opens each root dialog twice on the same config, first cancelling and then confirming. The
// second opening therefore starts from the tree the first one left, with the old attribute gone
// and the description already declared.
TEST(ExplorerConfigDialogs, RootDialogsUpgradeAtOpenAndStoreOnlyTheDescription)
{
    for (const RootRow& r : kRoots) {
        DovraField config(QStringLiteral("Config"), DovraData(0));
        // An attribute that opening must remove. It is planted before the dialog exists, so its
        // absence later shows that the dialog dropped it.
        config.r_Attr().DeclareItem(QStringLiteral("Monitor4Update"), DovraData(1));
        PromptScope p;
        QString caption, shownName, shownDescription;
        bool nameReadOnly = false;
        // The script has to be in place before DoModal, since it acts on the dialog while that
        // call is running. It copies what it sees into locals, which are compared after the dialog
        // has closed.
        p.prompt.AnswerDialog([&](QDialog& d) {
            caption = d.windowTitle();
            shownName = Edit(d, r.nameId)->text();
            nameReadOnly = Edit(d, r.nameId)->isReadOnly();
            shownDescription = Edit(d, r.descriptionId)->text();
            // Leaves a text in the box that differs from the default, so that the check after
            // Cancel can tell a discarded entry from a stored one.
            Edit(d, r.descriptionId)->setText(QStringLiteral("typed, then cancelled"));
            d.reject();
        });
        auto dlg = r.make(&config);
        dlg->SetNameText(QStringLiteral("Sample"));
        EXPECT_EQ(dlg->DoModal(), IDCANCEL) << r.name;
        EXPECT_EQ(caption, QString::fromLatin1(r.caption) + QStringLiteral(" - Sample")) << r.name;
        EXPECT_EQ(shownName, QStringLiteral("Sample")) << r.name;
        EXPECT_TRUE(nameReadOnly) << r.name;
        // The config has no description yet, so the box shows the default that opening declares.
        EXPECT_EQ(shownDescription, QStringLiteral("<Description>")) << r.name;
        // Declared and upgraded although cancelled; the typed text is not kept.
        EXPECT_EQ(Attr(config, "Description"), QStringLiteral("<Description>")) << r.name;
        EXPECT_FALSE(config.r_Attr().Exists(QStringLiteral("Monitor4Update"))) << r.name;

        p.prompt.AnswerDialog([&](QDialog& d) {
            // 127 characters is exactly the box's limit. QLineEdit cuts longer text, so this is
            // the longest entry that can come back whole.
            Edit(d, r.descriptionId)->setText(QString(127, u'd'));
            d.accept();
        });
        auto second = r.make(&config);
        second->SetNameText(QStringLiteral("Sample"));
        EXPECT_EQ(second->DoModal(), IDOK) << r.name;
        EXPECT_EQ(Attr(config, "Description"), QString(127, u'd')) << r.name;
        // The description is the one attribute left: the old key is gone, and the name passed to
        // SetNameText was not stored as an attribute. The next line shows that it did not become a
        // child item either.
        EXPECT_EQ(config.r_Attr().GetCount(), 1) << r.name;
        EXPECT_EQ(config.GetCount(), 0) << r.name;
        EXPECT_EQ(second->findChild<QLineEdit*>(QString::number(r.descriptionId))->maxLength(), 127) << r.name;
    }
}

// Uses show() in place of DoModal, so no script and no nested event loop are involved and the
// result of a key is read from isVisible(). Root and workspace dialogs must stay open on both
// keys, because they have no default way to close by keyboard.
TEST(ExplorerConfigDialogs, EnterAndEscapeNeverCloseRootDialogsButCloseItemDialogs)
{
    DovraField config(QStringLiteral("Config"));
    DovraField root(QStringLiteral("Root"));
    DovraField land = root.r_Desc().PushBack(QStringLiteral("Land1"));
    // Fresh dialogs are made for each key, so the second key does not meet a dialog already
    // changed by the first.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        ZQStoreConfigureDlg rootDlg(&config, nullptr);
        rootDlg.show();
        Press(*Edit(rootDlg, 2046), key);   // from the focused edit up to the dialog
        EXPECT_TRUE(rootDlg.isVisible()) << key;
        rootDlg.hide();
        CWSChartsConfigDlg workspaceDlg(&config, nullptr);
        workspaceDlg.show();
        Press(*Edit(workspaceDlg, 2084), key);
        EXPECT_TRUE(workspaceDlg.isVisible()) << key;
        workspaceDlg.hide();
    }
    // The contrasting case: Escape in the name box of an item dialog closes it. It also shows that
    // a key sent by Press does travel from an edit up to its dialog, without which the checks
    // above would prove little.
    ZQStoreConfigCountryDlg countryDlg(&root, &land, nullptr);
    countryDlg.show();
    Press(*Edit(countryDlg, 2004), Qt::Key_Escape);
    EXPECT_FALSE(countryDlg.isVisible());
}

// ---- named items: country, folder, workspace folder

using ItemFactory =
    std::function<std::unique_ptr<NamedItemConfigDlg>(const DovraField* parent, const DovraField* item)>;

// The item counterpart of Make. The second argument decides the dialog's job: an existing item is
// edited, while null asks for a new item under the parent.
template <class D>
ItemFactory MakeItem()
{
    return [](const DovraField* parent, const DovraField* item) { return std::make_unique<D>(parent, item, nullptr); };
}

// One row per item dialog class. There are no id columns as in RootRow, because these dialogs
// share 2004 for the name and 2000 for the description.
struct ItemKind {
    const char* name;
    ItemFactory make;
    const char* caption;
    // The module text expected on the event when a taken name is refused. It is compared as a
    // plain string, so it does not follow a renamed class or method.
    const char* module;
    const char* nameExists;
};

const ItemKind kItems[] = {
    {"country", MakeItem<ZQStoreConfigCountryDlg>(), "Datastore Explorer Country Configuration Dialog",
     "ZQStoreConfigCountryDlg::OnOK", "Datastore country name already exists"},
    {"store folder", MakeItem<ZQStoreConfigFolderDlg>(), "Datastore Explorer Folder Configuration Dialog",
     "ZQStoreConfigFolderDlg::OnOK", "Datastore folder name already exists"},
    {"workspace folder", MakeItem<CWSChartsConfigFolderDlg>(), "Workspace Explorer Folder Configuration Dialog",
     "CWSChartsConfigFolderDlg::OnOK", "Workspace folder name already exists"},
};

// Runs every kind through every case, twelve runs in all, each on a newly built tree so that no
// run sees names left by another.
TEST(ExplorerConfigDialogs, ItemDialogsNameNewAndExistingItemsAndRefuseSiblingNames)
{
    // "FIRST" and "first" differ from the sibling "First" in case only, so both refusals depend on
    // names being compared without regard to case.
    const struct {
        const char* name;
        bool existing;   // edit "Second", else create a new item
        const char* typed;
        bool accepted;
    } cases[] = {
        {"new item on a free name", false, "Third", true},
        {"new item on a taken name", false, "FIRST", false},
        {"rename to a free name", true, "Renamed", true},
        {"rename onto a sibling's name", true, "first", false},
    };
    for (const ItemKind& k : kItems) {
        for (const auto& c : cases) {
            // Names kind and case in each failure message, since the same checks run for all
            // twelve combinations.
            const std::string row = std::string(k.name) + ": " + c.name;
            DovraField parent(QStringLiteral("Parent"));
            parent.r_Desc().PushBack(QStringLiteral("First"));
            DovraField second = parent.r_Desc().PushBack(QStringLiteral("Second"));
            // A description set beforehand, so that a refused edit which still wrote the typed
            // text would show up as "entered" in place of "kept".
            second.r_Attr().DeclareItem(QStringLiteral("Description"), DovraData(QStringLiteral("kept")));
            PromptScope p;
            QelpeventCapture capture;
            p.prompt.AnswerDialog([&](QDialog& d) {
                Edit(d, 2004)->setText(QString::fromLatin1(c.typed));
                Edit(d, 2000)->setText(QStringLiteral("entered"));
                // Runs the dialog's own OK handling. On a taken name the result does not become
                // Accepted, and the typed name must still be in its box for the user to correct.
                d.accept();
                // A refusal leaves the dialog open with the entries.
                EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted) << row;
                EXPECT_EQ(Edit(d, 2004)->text(), QString::fromLatin1(c.typed)) << row;
            });
            auto dlg = k.make(&parent, c.existing ? &second : nullptr);
            EXPECT_EQ(dlg->DoModal(), c.accepted ? IDOK : IDCANCEL) << row;
            // Only an accepted new item adds a child: "Third" makes three, while "FIRST" is
            // refused and "Renamed" changes an item in place, so both leave two.
            EXPECT_EQ(parent.GetCount(), c.accepted && !c.existing ? 3 : 2) << row;
            // A DovraField refers to a node in the tree, so second still reaches the same item
            // after its rename. A new item has no such handle and is looked up by the typed name;
            // after a refusal the lookup's result is not used.
            const DovraField edited = c.existing ? second : parent.SelectItem(QString::fromLatin1(c.typed));
            if (c.accepted) {
                EXPECT_EQ(edited.GetName(), QString::fromLatin1(c.typed)) << row;
                EXPECT_EQ(Attr(edited, "Description"), QStringLiteral("entered")) << row;
                EXPECT_EQ(capture.Count(), 0u) << row;
            } else {
                EXPECT_EQ(second.GetName(), QStringLiteral("Second")) << row;
                EXPECT_EQ(Attr(second, "Description"), QStringLiteral("kept")) << row;
                // ASSERT and not EXPECT, because the next lines read the first event and need it
                // to exist.
                ASSERT_EQ(capture.Count(), 1u) << row;
                EXPECT_EQ(capture.Events()[0].GetModule(), QString::fromLatin1(k.module)) << row;
                EXPECT_EQ(capture.Events()[0].GetMessage(), QString::fromLatin1(k.nameExists)) << row;
            }
        }
    }
}

// Opens each item dialog on an item without a description and cancels. What opening declares must
// remain, while what was typed must not.
TEST(ExplorerConfigDialogs, ItemDialogsDeclareTheDescriptionAtOpenAndTheCaptionFollowsTheName)
{
    for (const ItemKind& k : kItems) {
        DovraField parent(QStringLiteral("Parent"));
        DovraField item = parent.r_Desc().PushBack(QStringLiteral("Land1"));
        PromptScope p;
        QString opened, typed;
        int limit = 0;
        p.prompt.AnswerDialog([&](QDialog& d) {
            opened = d.windowTitle();
            limit = Edit(d, 2000)->maxLength();
            // setText signals textChanged but not textEdited, and the title is read on the next
            // line. The caption therefore has to follow every change of the text, at once, and not
            // just keystrokes.
            Edit(d, 2004)->setText(QStringLiteral("La"));
            typed = d.windowTitle();
            d.reject();
        });
        // The dialog is a temporary, destroyed at the end of this statement. The checks below read
        // the item from the tree that parent holds.
        EXPECT_EQ(k.make(&parent, &item)->DoModal(), IDCANCEL) << k.name;
        EXPECT_EQ(opened, QString::fromLatin1(k.caption) + QStringLiteral(" - Land1")) << k.name;
        EXPECT_EQ(typed, QString::fromLatin1(k.caption) + QStringLiteral(" - La")) << k.name;
        // Item descriptions may hold 255 characters, against 127 in the root dialogs.
        EXPECT_EQ(limit, 255) << k.name;
        // Cancel drops the typed "La", so only the title had followed it.
        EXPECT_EQ(item.GetName(), QStringLiteral("Land1")) << k.name;
        // The default here is the plain word, without the angle brackets that the root dialogs
        // use.
        EXPECT_EQ(Attr(item, "Description"), QStringLiteral("Description")) << k.name;
    }
}

// A store whose items own files renames through its own rename; its refusal or
// failure leaves the item and the dialog as they were.
TEST(ExplorerConfigDialogs, RenamesGoThroughTheCallersRename)
{
    // The last case leaves the name as it is and sets an outcome that would refuse. If the dialog
    // called the renamer anyway, the run would end in IDCANCEL and an event, so the mistake could
    // not pass unnoticed.
    const struct {
        const char* name;
        const char* typed;
        int outcome;   // 0 renames, 1 answers false, 2 raises
        bool called;
        bool accepted;
    } cases[] = {
        {"the caller renames", "Land2", 0, true, true},
        {"the caller refuses", "Land2", 1, true, false},
        {"the caller's rename fails", "Land2", 2, true, false},
        {"an unchanged name is not renamed", "Land1", 1, false, true},
    };
    for (const auto& c : cases) {
        DovraField root(QStringLiteral("Root"));
        DovraField land = root.r_Desc().PushBack(QStringLiteral("Land1"));
        // Declared before dlg, so the list that the renamer captures by reference outlives the
        // dialog holding it.
        QStringList calls;
        ZQStoreConfigCountryDlg dlg(&root, &land, nullptr);
        // The renamer does the renaming itself and answers whether it succeeded; the dialog
        // depends on that answer before it stores anything.
        dlg.SetRenamer([&](const DovraField& node, const QString& name) {
            // Logged before the node changes. Taken after the rename, the entry would read
            // "Land2->Land2" and the old name would be lost.
            calls << node.GetName() + QStringLiteral("->") + name;
            // Raises an event that leaves the lambda here, so neither the rename nor the return
            // below runs. Its module is set to "Rename" to tell it from an event raised by the
            // dialog.
            if (c.outcome == 2)
                Qelpevent::MakeEvent(1).Module_(QStringLiteral("Rename")).Message(QStringLiteral("disk refused")).Throw(true);
            if (c.outcome == 0)
                node.r_name().c_name(name);
            return c.outcome == 0;
        });
        PromptScope p;
        QelpeventCapture capture;
        p.prompt.AnswerDialog([&](QDialog& d) {
            Edit(d, 2004)->setText(QString::fromLatin1(c.typed));
            Edit(d, 2000)->setText(QStringLiteral("entered"));
            d.accept();
        });
        EXPECT_EQ(dlg.DoModal(), c.accepted ? IDOK : IDCANCEL) << c.name;
        EXPECT_EQ(calls.size(), c.called ? 1 : 0) << c.name;
        if (c.called)
            EXPECT_EQ(calls[0], QStringLiteral("Land1->Land2")) << c.name;
        EXPECT_EQ(land.GetName(), QString::fromLatin1(c.accepted ? c.typed : "Land1")) << c.name;
        // Name and description are stored together or not at all. A refused rename leaves the
        // default that opening declared, although "entered" was typed.
        EXPECT_EQ(Attr(land, "Description"), QString::fromLatin1(c.accepted ? "entered" : "Description")) << c.name;
        // One event for either kind of failure: the dialog reports a false answer itself, but adds
        // no second report to an event the renamer raised.
        EXPECT_EQ(capture.Count(), c.accepted ? 0u : 1u) << c.name;
        // A refusal is reported by the dialog; a raised event keeps the raiser's module.
        if (!c.accepted && capture.Count() == 1)
            EXPECT_EQ(capture.Events()[0].GetModule(),
                      c.outcome == 2 ? QStringLiteral("Rename") : QStringLiteral("ZQStoreConfigCountryDlg::OnOK"))
                << c.name;
    }
}

// ---- the workspace's settings

// Collects the page requests posted to the application's message target.
class PageRequests : public QObject
{
public:
    // Filled in step with external: the entry at one index in each list comes from the same
    // message.
    QStringList urls;
    QList<LPARAM> external;
    // Picks out the program's own message events and hands all others to QObject. The page request
    // is the one recorded; a message with another number is accepted without effect.
    bool event(QEvent* e) override
    {
        if (e->type() != VantroMessageEvent::Type())
            return QObject::event(e);
        // The cast relies on the type check above, as QEvent itself carries no message number or
        // parameters.
        auto* m = static_cast<VantroMessageEvent*>(e);
        // wParam carries a string on the heap. Taking it into the unique_ptr makes this handler
        // its owner, so it is freed on leaving the block. A null result adds nothing to either
        // list, which keeps them in step.
        if (m->message() == g_uiWM_PostHtmlURL)
            if (std::unique_ptr<QString> url = Vantro_TakeHtmlURL(m->wParam())) {
                urls << *url;
                external << m->lParam();
            }
        return true;
    }
};

// Opens the dialog on a config holding two old keys and one current setting, then cancels. The
// tree must be tidied and completed all the same, and the current setting must keep its value.
TEST(WorkspaceConfigDialog, OpeningDropsObsoleteKeysAndDeclaresTheSettings)
{
    DovraField config(QStringLiteral("Config"));
    config.r_Attr().DeclareItem(QStringLiteral("Monitor4Update"), DovraData(1));
    // One old key is an attribute and this one is a child item, so both places have to be cleaned.
    config.DeclareItem(QStringLiteral("CustomTA2"), DovraData(QStringLiteral("old")));
    config.DeclareItem(QStringLiteral("NewsFeedURL3"), DovraData(QStringLiteral("https://three.example.org/")));
    PromptScope p;
    QString caption, trading, news1, news3;
    p.prompt.AnswerDialog([&](QDialog& d) {
        caption = d.windowTitle();
        trading = Edit(d, 2081)->text();
        news1 = Edit(d, 2084)->text();
        news3 = Edit(d, 2088)->text();
        d.reject();
    });
    CWSChartsConfigDlg dlg(&config, nullptr);
    dlg.SetNameText(QStringLiteral("Desk"));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(caption, QStringLiteral("Workspace Explorer Configuration Dialog - Desk"));
    EXPECT_EQ(trading, QString::fromLatin1(kWSDefaultTradingURL));
    // A feed address has no default, unlike the trading address, so its setting is declared with
    // an empty text.
    EXPECT_TRUE(news1.isEmpty());
    EXPECT_EQ(news3, QStringLiteral("https://three.example.org/"));
    // The settings are children of "Config", where the main frame reads them.
    const struct {
        const char* key;
        QString value;
    } expected[] = {
        {"Description", QStringLiteral("<Description>")},
        {"StockTradingURL", QString::fromLatin1(kWSDefaultTradingURL)},
        {"NewsFeedURL1", QString()},
        {"NewsFeedURL2", QString()},
        {"NewsFeedURL3", QStringLiteral("https://three.example.org/")},
    };
    for (const auto& e : expected)
        EXPECT_EQ(config.SelectItem(QString::fromLatin1(e.key)).r_data().c_wstr(), e.value) << e.key;
    // The five settings listed above and nothing more, which also means that CustomTA2 was removed
    // and not merely emptied.
    EXPECT_EQ(config.GetCount(), 5);
    EXPECT_FALSE(config.Exists(QStringLiteral("CustomTA2")));
    // This dialog keeps its description as a child item too, so removing Monitor4Update leaves no
    // attribute. The root dialogs keep theirs as an attribute.
    EXPECT_EQ(config.r_Attr().GetCount(), 0);
}

// Two openings on one config. The first tries the test buttons and cancels, so nothing typed may
// be stored; the second confirms, and the texts must arrive in the tree.
TEST(WorkspaceConfigDialog, TestButtonsPostTheTypedWebAddressOnlyAndOkStoresTheTexts)
{
    PageRequests requests;
    QObject* previousTarget = Vantro_ThreadMessageTarget();
    // Points the application's messages at the local recorder. Everything up to the restoring call
    // uses EXPECT, which does not return on failure, so the old target is put back even when a
    // check fails.
    Vantro_SetThreadMessageTarget(&requests);
    DovraField config(QStringLiteral("Config"));
    // The stored address differs from the one typed below, which shows that the button sends the
    // box's text and not the setting.
    config.DeclareItem(QStringLiteral("NewsFeedURL2"), DovraData(QStringLiteral("https://stored.example.org/")));
    {
        PromptScope p;
        QelpeventCapture capture;
        p.prompt.AnswerDialog([&](QDialog& d) {
            Edit(d, 2086)->setText(QStringLiteral("https://typed.example.org/feed"));
            d.findChild<QPushButton*>(QStringLiteral("2077"))->click();
            Edit(d, 2081)->setText(QStringLiteral("file:///etc/passwd"));
            d.findChild<QPushButton*>(QStringLiteral("2075"))->click();   // refused: no web address
            d.reject();
        });
        CWSChartsConfigDlg dlg(&config, nullptr);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // The requests are posted, not sent, so some may still be queued when the dialog closes.
        // Delivering them here makes the lists complete before they are compared.
        QCoreApplication::sendPostedEvents(&requests);
        EXPECT_EQ(requests.urls, QStringList{QStringLiteral("https://typed.example.org/feed")});
        EXPECT_EQ(requests.external, QList<LPARAM>{0});   // the program's own web view
        // The one event belongs to the refused file address; the web address was posted without a
        // report.
        EXPECT_EQ(capture.Count(), 1u);
        EXPECT_EQ(config.SelectItem(QStringLiteral("NewsFeedURL2")).r_data().c_wstr(),
                  QStringLiteral("https://stored.example.org/"));
    }
    {
        PromptScope p;
        // 22 characters of address plus 233 times x make 255, the size checked below. A stored
        // text that equals this one shows that neither the box nor the tree cut it.
        const QString longAddress = QStringLiteral("https://a.example.org/") + QString(233, u'x');
        p.prompt.AnswerDialog([&](QDialog& d) {
            Edit(d, 2046)->setText(QStringLiteral("Miners"));
            Edit(d, 2081)->setText(longAddress);
            Edit(d, 2088)->setText(QStringLiteral("https://news3.example.org/"));
            d.accept();
        });
        CWSChartsConfigDlg dlg(&config, nullptr);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(longAddress.size(), 255);
        EXPECT_EQ(config.SelectItem(QStringLiteral("Description")).r_data().c_wstr(), QStringLiteral("Miners"));
        EXPECT_EQ(config.SelectItem(QStringLiteral("StockTradingURL")).r_data().c_wstr(), longAddress);
        EXPECT_EQ(config.SelectItem(QStringLiteral("NewsFeedURL3")).r_data().c_wstr(), QStringLiteral("https://news3.example.org/"));
    }
    // The recorder is a local and is destroyed on return, so later messages must no longer be
    // directed at it.
    Vantro_SetThreadMessageTarget(previousTarget);
}

} // namespace ExplorerConfigDialogsTest
