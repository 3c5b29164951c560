// The shape every dialog of the library shares, on a one-node and a two-node
// dialog made for the test.
#include "VantroformsDialog.h"

#include "DovrauiPrompt.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace VantroformsDialogTest {

// A configuration dialog: declares "Description" (placeholder default) and
// "Interval" (30), renames the older "Desc", deletes the obsolete attribute
// "Monitor4Update"; Enter and Escape never close it.
class ConfigDlg : public VantroformsDialog
{
public:
    ConfigDlg(const DovraField* node, QWidget* parent, bool failOpening = false)
        : VantroformsDialog(QStringLiteral("ConfigDlg"), 2035, QStringLiteral("Config Dialog"), parent), m_fail(failOpening)
    {
        // Shares the caller's data: what OnInitDialog changes through m_node shows up in the
        // caller's node. The pointer is used unchecked, so it must not be null.
        m_node = node->r_Object();
        // Under this rule Enter does not press OK although OK is the default button; a click still
        // accepts.
        SetKeyRule(KeyRule::Consume);
        m_edit = SetId(new QLineEdit(this), 1002);
        auto* ok = SetId(new QPushButton(QStringLiteral("OK"), this), 1);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    // Forms the part after the dash in the window title. The text is fixed and does not follow the
    // node's own name.
    QString NameText() const override { return QStringLiteral("Store"); }

protected:
    void OnInitDialog() override
    {
        // Must run before Description is declared, so that DeclareItem finds the old value and
        // keeps it. A node with "Old text" under Desc then shows that text and not the
        // placeholder.
        DovraRefactor_Rename(m_node, QStringLiteral("Desc"), QStringLiteral("Description"));
        DovraRefactor_Delete(m_node.r_Attr(), QStringLiteral("Monitor4Update"));
        // DeclareItem hands back the item whether it was there or has just been made, so one line
        // fills the edit with either the stored text or the default.
        m_edit->setText(m_node.DeclareItem(QStringLiteral("Description"), DovraData(QStringLiteral("<Description>"))).r_data().c_wstr());
        m_node.DeclareItem(QStringLiteral("Interval"), DovraData(30));
        // Thrown once the items are declared and the edit is filled, so the dialog that opens
        // afterwards has its content.
        if (m_fail)
            Qelpevent::MakeEvent(1).Module_(QStringLiteral("Below")).Message(QStringLiteral("broken node")).Throw(true);
    }

private:
    DovraField m_node;
    // Owned by the dialog as its Qt parent, and set in the constructor, before OnInitDialog uses
    // it.
    QLineEdit* m_edit;
    bool m_fail;
};

// A two-node dialog: the name edit 1001; OK names (or creates) the item.
class ItemDlg : public VantroformsItemDialog
{
public:
    // A null item means that a new one is created under parentNode; otherwise the given item is
    // renamed. The message text is the one reported for a taken name.
    ItemDlg(const DovraField* parentNode, const DovraField* item)
        : VantroformsItemDialog(QStringLiteral("ItemDlg"), 2039, QStringLiteral("Item Dialog"),
                                QStringLiteral("Datastore country name already exists"), parentNode, item, nullptr)
    {
        m_name = SetId(new QLineEdit(this), 1001);
    }
    void accept() override
    {
        // The dialog closes only when AcceptName returns true, so a refused name leaves it open
        // for another try. Trimming turns a name of spaces into an empty one. The "OnOK" label
        // comes back in the reported module as "ItemDlg::OnOK".
        Guard("OnOK", [this] {
            if (AcceptName(m_name->text().trimmed()))
                QDialog::accept();
        });
    }

private:
    QLineEdit* m_name;
};

struct PromptScope {
    VantroScriptedPrompt prompt;
    // Relies on the member order: prompt is constructed before its address is passed on. The
    // destructor body runs before the members are destroyed, so the earlier prompt is back in
    // place before this one goes away.
    VantroPrompt* previous = Vantro_SetPrompt(&prompt);
    ~PromptScope() { Vantro_SetPrompt(previous); }
};

TEST(VantroformsDialog, OpeningAndCancellingDeclaresDefaultsKeepsValuesAndRunsUpgrades)
{
    // Built in the outdated shape, with Desc and Monitor4Update, so that opening has both upgrades
    // to carry out.
    DovraField node(QStringLiteral("Store"));
    node.DeclareItem(QStringLiteral("Desc"), DovraData(QStringLiteral("Old text")));
    node.r_Attr().DeclareItem(QStringLiteral("Monitor4Update"), DovraData(1));
    PromptScope p;
    QString seenText, seenTitle;
    // Runs while DoModal has the dialog open, so the text and title are read after OnInitDialog
    // has done its work.
    p.prompt.AnswerDialog([&](QDialog& d) {
        // The object name is the control id in decimal, here the edit that ConfigDlg numbered
        // 1002.
        seenText = d.findChild<QLineEdit*>(QStringLiteral("1002"))->text();
        seenTitle = d.windowTitle();
        d.reject();
    });
    ConfigDlg dlg(&node, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(seenText, QStringLiteral("Old text"));   // the renamed key kept its value
    EXPECT_EQ(seenTitle, QStringLiteral("Config Dialog - Store"));
    // Cancelling does not undo the upgrades: the rename, the deletion and the declared defaults
    // all stay in the node.
    EXPECT_FALSE(node.Exists(QStringLiteral("Desc")));
    EXPECT_FALSE(node.r_Attr().Exists(QStringLiteral("Monitor4Update")));
    EXPECT_EQ(node.SelectItem(QStringLiteral("Interval")).r_data().c_int(), 30);

    // With no Desc to rename, the placeholder itself ends up stored.
    DovraField fresh(QStringLiteral("New"));
    p.prompt.AnswerDialog([](QDialog& d) { d.reject(); });
    ConfigDlg second(&fresh, nullptr);
    second.DoModal();
    EXPECT_EQ(fresh.SelectItem(QStringLiteral("Description")).r_data().c_wstr(), QStringLiteral("<Description>"));
    EXPECT_TRUE(p.prompt.Problems().isEmpty()) << qPrintable(p.prompt.Problems().join('\n'));
}

TEST(VantroformsDialog, AFailureWhileOpeningIsReportedWithItsModuleAndTheDialogStillOpens)
{
    DovraField node(QStringLiteral("Store"));
    PromptScope p;
    // Set only inside the answer, so it proves that the dialog came up and was not skipped after
    // the failure.
    bool opened = false;
    p.prompt.AnswerDialog([&](QDialog& d) {
        opened = true;
        d.accept();
    });
    QelpeventCapture capture;
    ConfigDlg dlg(&node, nullptr, true);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(opened);
    // Stops the test when nothing was captured, because the next line reads the first event.
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetMessage(), QStringLiteral("broken node"));
}

TEST(VantroformsDialog, NewItemOnATakenNameStaysOpenAndSiblingRenamesAreRefused)
{
    DovraField root(QStringLiteral("Root"));
    DovraField land1 = root.r_Desc().PushBack(QStringLiteral("Land1"));
    DovraField land2 = root.r_Desc().PushBack(QStringLiteral("Land2"));
    // Names are compared without regard to case, so "land1" clashes with Land1. An item does not
    // clash with itself, which is why Land2 may become "LAND2".
    const struct {
        const char* name;
        bool existing;      // rename Land2, else create a new item
        const char* typed;
        bool accepted;
    } cases[] = {
        {"new item on a taken name", false, "land1", false},
        {"new item on a free name", false, "Land3", true},
        {"rename onto a sibling", true, "LAND1", false},
        {"rename to its own name in another case", true, "LAND2", true},
        {"empty name", false, "  ", false},
    };
    // All rows work on the same root, so their order counts. Land3 from the second row stays and
    // raises the count from 2 to 3, which is why the count is taken afresh in each turn.
    for (const auto& c : cases) {
        QelpeventCapture capture;
        const int before = root.GetCount();
        ItemDlg dlg(&root, c.existing ? &land2 : nullptr);
        dlg.findChild<QLineEdit*>(QStringLiteral("1001"))->setText(QString::fromLatin1(c.typed));
        // The dialog is never shown here. Starting from Rejected means that Accepted can only come
        // from the accept() call below.
        dlg.setResult(QDialog::Rejected);
        dlg.accept();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted) << c.name;
        EXPECT_EQ(capture.Count(), c.accepted ? 0u : 1u) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("ItemDlg::OnOK")) << c.name;
            EXPECT_EQ(root.GetCount(), before) << c.name;
        }
        // The blank name is refused too, but not for being taken, so the message is checked only
        // when something is left after trimming.
        if (!c.accepted && QByteArray(c.typed).trimmed().size() > 0)
            EXPECT_EQ(capture.Events()[0].GetMessage(), QStringLiteral("Datastore country name already exists")) << c.name;
    }
    EXPECT_EQ(land1.GetName(), QStringLiteral("Land1"));
    // The handle shows the new name because the rename changed the item itself and did not add
    // another. The 3 items are Land1, LAND2 and Land3.
    EXPECT_EQ(land2.GetName(), QStringLiteral("LAND2"));
    EXPECT_EQ(root.GetCount(), 3);
    EXPECT_TRUE(root.Exists(QStringLiteral("Land3")));
}

// sendEvent delivers the key straight to w, whatever has the focus, and returns once it is
// handled, so the effect can be checked at once. It does not take ownership, so the event can live
// on the stack.
void Press(QWidget& w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
}

// Two buttons tell the effects of a key apart: Action only counts, while OK closes the dialog.
class EditorDlg : public VantroformsDialog
{
public:
    explicit EditorDlg(VantroformsDialog::KeyRule rule)
        : VantroformsDialog(QStringLiteral("EditorDlg"), 2011, QStringLiteral("Editor"), nullptr)
    {
        SetKeyRule(rule);
        auto* action = SetId(new QPushButton(QStringLiteral("Action"), this), 2020);
        connect(action, &QPushButton::clicked, this, [this] { ++actions; });
        auto* ok = SetId(new QPushButton(QStringLiteral("OK"), this), 1);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    int actions = 0;
};

TEST(VantroformsDialog, EnterAndEscapeNeverCloseRuleBoundDialogs)
{
    using R = VantroformsDialog::KeyRule;
    // Both Enter keys appear: Key_Return is the main one and Key_Enter the one on the keypad. In
    // the list editor, Enter acts with edit mode 2 and does nothing with 0.
    const struct {
        const char* name;
        R rule;
        int editMode;
        int key;
        bool stillOpen;
        int actions;
    } cases[] = {
        {"base: Escape cancels", R::Base, 0, Qt::Key_Escape, false, 0},
        {"base: Enter presses the default button", R::Base, 0, Qt::Key_Return, false, 0},
        {"consume: Escape", R::Consume, 0, Qt::Key_Escape, true, 0},
        {"consume: Enter", R::Consume, 0, Qt::Key_Return, true, 0},
        {"list editor: Enter with an item open acts", R::ListEditor, 2, Qt::Key_Enter, true, 1},
        {"list editor: Enter without an item", R::ListEditor, 0, Qt::Key_Return, true, 0},
        {"list editor: Escape", R::ListEditor, 1, Qt::Key_Escape, true, 0},
    };
    for (const auto& c : cases) {
        // A new dialog for each row starts the counter at 0 and keeps a closed one from affecting
        // the next row.
        EditorDlg dlg(c.rule);
        dlg.SetEditMode(c.editMode);
        // Shown without a modal loop. The check reads isVisible(), and a dialog that was never
        // shown would look as if the key had closed it.
        dlg.show();
        Press(dlg, c.key);
        EXPECT_EQ(dlg.isVisible(), c.stillOpen) << c.name;
        EXPECT_EQ(dlg.actions, c.actions) << c.name;
        dlg.hide();
    }
}

} // namespace VantroformsDialogTest
