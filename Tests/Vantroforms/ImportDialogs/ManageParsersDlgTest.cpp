// The parsing-style manager, driven headless through its controls and commands.
#include "ImportDialogs.h"
#include "ManageParsersDlg.h"

#include "DovrauiPrompt.h"
#include "ParsingStyles.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace ManageParsersDlgTest {

// Drives the dialog that adds, renames, copies and deletes parsing styles, and checks the style
// tree behind it. The fixture declares the built-in end-of-day styles and keeps them as
// "name=template" strings. Run then opens the manager on the list and hands it to a function that
// fills the fields, enters a mode and presses the action button. Edits reach the tree at once,
// whether the dialog ends with OK or Cancel, so tests compare the tree with that snapshot
// afterwards. Refusals arrive as events, which need a QelpeventCapture made before Run. The last
// test opens the manager from within an importer, with one queued answer for each.
struct PromptScope {
    VantroScriptedPrompt prompt;
    // Keeps the prompt that was installed before, so the destructor can put it back. It relies on
    // prompt being declared, and so constructed, first.
    VantroPrompt* previous = Vantro_SetPrompt(&prompt);
    ~PromptScope() { Vantro_SetPrompt(previous); }
};

template <class W>
W* Find(QDialog& d, int id)
{
    // Controls are named by their decimal id. A wrong id is recorded as a failure, but null is
    // still returned.
    W* w = d.findChild<W*>(QString::number(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// The names shown in a list view, in row order.
QStringList Rows(QDialog& d, int id)
{
    // Used for two lists: 2030 holds the styles being edited, 2015 the built-in ones offered for
    // copying.
    QStringList out;
    QTreeWidget* t = Find<QTreeWidget>(d, id);
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        out << t->topLevelItem(i)->text(0);
    return out;
}

// The style list's children that carry "Parse", in tree order, as "name=template".
QStringList Styles(const DovraField& list)
{
    QStringList out;
    // Reads the stored tree and not the dialog, so it shows what was really written. The list is
    // looked up through its parent, so it needs to be a child of the formats node.
    for (const SParsingStyleEntry& e : ParsingStyles_List(list.GetParent(), list.GetName()))
        out << e.sName + u'=' + e.sParse;
    return out;
}

QString EoDTemplate(const char16_t* name)
{
    for (const SParsingStyleDef& d : ParsingDefs_EoDStyles()) {
        if (QStringView(d.name) == QStringView(name))
            return QString::fromUtf16(d.parse);
    }
    return QString();
}

class ManageParsers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_formats = DovraField(QStringLiteral("ImportFormats"));
        ParsingDefs4EoD(m_formats, 1);
        // Selected only after the styles are declared, as that call creates the list.
        m_list = m_formats.SelectItem(kStyleListEoD);
        // The seven built-in styles take rows 0 to 6, which is why a user's style added by a test
        // is row 7.
        m_builtIns = Styles(m_list);
    }
    // Opens the manager on the list; the fill runs inside it.
    int Run(const std::function<void(CManageParsersOHLCvDlg&)>& fill)
    {
        // The cast relies on the manager being the next dialog to open, and so the one that takes
        // this answer.
        m_p.prompt.AnswerDialog([&](QDialog& d) { fill(static_cast<CManageParsersOHLCvDlg&>(d)); });
        // The dialog is gone when Run returns. A test that needs something from its controls must
        // copy it out inside the fill function.
        CManageParsersOHLCvDlg dlg(&m_formats, &m_list, nullptr);
        return dlg.DoModal();
    }
    // Only fills the two fields, tag and definition. Nothing is written until the action button
    // 2020 is pressed.
    static void Type(CManageParsersOHLCvDlg& d, const QString& tag, const QString& definition)
    {
        Find<QLineEdit>(d, 2019)->setText(tag);
        Find<QLineEdit>(d, 2098)->setText(definition);
    }

    PromptScope m_p;
    DovraField m_formats, m_list;
    QStringList m_builtIns;
};

TEST_F(ManageParsers, OpensOnTheFirstStyleAndListsOnlyStylesWithATemplate)
{
    // A child without the Parse attribute is not a style. It must appear neither in the rows nor
    // in the count of seven.
    m_list.r_Desc().PushBack(QStringLiteral("NoTemplate"));
    QStringList rows, selection;
    QString caption, tag, definition;
    bool editEnabled = false, moveEnabled = true;
    Run([&](CManageParsersOHLCvDlg& d) {
        rows = Rows(d, 2030);
        selection = Rows(d, 2015);
        caption = Find<QPushButton>(d, 2020)->text();
        tag = Find<QLineEdit>(d, 2019)->text();
        definition = Find<QLineEdit>(d, 2098)->text();
        editEnabled = d.CommandEnabled(CManageParsersOHLCvDlg::CmdEdit);
        // The two are joined by "or", so the flag is false only if both moves are disabled, even
        // though the first row has others below it.
        moveEnabled = d.CommandEnabled(CManageParsersOHLCvDlg::CmdMoveUp) || d.CommandEnabled(CManageParsersOHLCvDlg::CmdMoveDown);
        d.reject();
    });
    ASSERT_EQ(rows.size(), 7);
    EXPECT_FALSE(rows.contains(QStringLiteral("NoTemplate")));
    EXPECT_EQ(selection, rows);   // the built-ins of "OHLCvEoD"
    EXPECT_EQ(caption, QStringLiteral("Save"));
    EXPECT_EQ(tag, rows[0]);
    // section from 1 on cuts at the first equals sign only, so a template that contains one itself
    // stays whole.
    EXPECT_EQ(definition, m_builtIns[0].section(u'=', 1));
    EXPECT_TRUE(editEnabled);
    EXPECT_FALSE(moveEnabled);
    // Opening declared the list's texts, keeping what was there.
    EXPECT_EQ(m_list.r_Attr().SelectItem(QStringLiteral("Description")).r_data().c_wstr(), QStringLiteral("Description"));
    EXPECT_TRUE(m_list.r_Attr().SelectItem(QStringLiteral("WebRef")).r_data().c_wstr().startsWith(QStringLiteral("https://")));
}

TEST_F(ManageParsers, TheShortsListShowsItsOneStyle)
{
    ParsingDefs4Shorts(m_formats, 1);
    // Run opens the manager on m_list, so pointing it at another list is enough to manage that
    // one.
    m_list = m_formats.SelectItem(kStyleListShorts);
    QStringList rows;
    Run([&](CManageParsersOHLCvDlg& d) {
        rows = Rows(d, 2030);
        d.reject();
    });
    EXPECT_EQ(rows, QStringList({QStringLiteral("ASIC - CSV")}));
}

TEST_F(ManageParsers, InsertAndAppendBothAddAtTheEndAndTheCurrentRowStays)
{
    int current = -1;
    QString openTag;
    Run([&](CManageParsersOHLCvDlg& d) {
        d.SelectRow(2);
        // Despite the mode's name and the current row 2, the new style goes to the end of the
        // list, just as Append does.
        d.RunCommand(CManageParsersOHLCvDlg::CmdInsert);
        EXPECT_EQ(Find<QPushButton>(d, 2020)->text(), QStringLiteral("Insert"));
        Type(d, QStringLiteral("Mine A"), QStringLiteral("<Code>,<YYYY><MM><DD>,<Close>"));
        Find<QPushButton>(d, 2020)->click();
        d.RunCommand(CManageParsersOHLCvDlg::CmdAppend);
        // Append starts from the last style's definition and keeps the tag typed.
        EXPECT_EQ(Find<QLineEdit>(d, 2098)->text(), QStringLiteral("<Code>,<YYYY><MM><DD>,<Close>"));
        // Only the tag is changed, so "Mine B" is saved with the definition carried over from
        // "Mine A", by then the last style.
        Find<QLineEdit>(d, 2019)->setText(QStringLiteral("Mine B"));
        // Enter in Append mode runs the action and does not close the dialog.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent delivers the key before it returns, so the style is already written when the
        // current row is read.
        QCoreApplication::sendEvent(&d, &enter);
        current = d.CurrentRow();
        openTag = Find<QLineEdit>(d, 2019)->text();
        d.reject();
    });
    QStringList expected = m_builtIns;
    expected << QStringLiteral("Mine A=<Code>,<YYYY><MM><DD>,<Close>") << QStringLiteral("Mine B=<Code>,<YYYY><MM><DD>,<Close>");
    // Written at once: Cancel keeps them.
    EXPECT_EQ(Styles(m_list), expected);
    EXPECT_EQ(current, 2);
    // After adding, the fields go back to the style of the current row, not to the one just added.
    EXPECT_EQ(openTag, m_builtIns[2].section(u'=', 0, 0));
}

// Entries the action refuses: an event, nothing changed, the fields kept.
struct RefusalCase {
    const char* name;
    // -1 stands for the last row, the user's own style that the test adds.
    int row;            // row opened first
    int command;        // mode to enter (0: stay in Save)
    // Null leaves the field as the dialog filled it, whereas an empty string clears it. The same
    // goes for the definition.
    const char* tag;
    const char* definition;
    const char* message;   // what the event's message contains
};

// Joins the fixture with the parameter interface, so that the TEST_P body can use Run and m_list
// as well as GetParam.
class ManageParsersRefusal : public ManageParsers, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(ManageParsersRefusal, IsReportedAndChangesNothing)
{
    const RefusalCase& c = GetParam();
    // A style of the user's own, last in the list.
    const DovraField mine = m_list.r_Desc().PushBack(QStringLiteral("Mine"));
    mine.r_Attr().DeclareItem(kStyleParseAttr, DovraData(QStringLiteral("<Code>,<Close>")));
    const QStringList before = Styles(m_list);
    QelpeventCapture capture;
    QString tagAfter;
    Run([&](CManageParsersOHLCvDlg& d) {
        // With seven built-in styles and "Mine" there are 8 rows, so -1 turns into row 7.
        d.SelectRow(c.row < 0 ? Rows(d, 2030).size() - 1 : c.row);
        if (c.command)
            d.RunCommand(c.command);
        if (c.tag)
            Find<QLineEdit>(d, 2019)->setText(QString::fromUtf8(c.tag));
        if (c.definition)
            Find<QLineEdit>(d, 2098)->setText(QString::fromUtf8(c.definition));
        Find<QPushButton>(d, 2020)->click();
        tagAfter = Find<QLineEdit>(d, 2019)->text();
        d.accept();
    });
    // The dialog was closed with OK, so a refused entry must not be written on closing either.
    EXPECT_EQ(Styles(m_list), before);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("CManageParsersOHLCvDlg::OnBtnClickedAction"));
    EXPECT_TRUE(capture.Events()[0].GetMessage().contains(QString::fromUtf8(c.message))) << qPrintable(capture.Events()[0].GetMessage());
    // Where the case typed no tag, there is no typed text that could have been kept.
    if (c.tag) {
        EXPECT_EQ(tagAfter, QString::fromUtf8(c.tag));
    }
}

// "METASTOCK - TXT" clashes with "Metastock - TXT" because tags are compared without regard to
// case, and a definition of one space counts as empty. The case names are run together because
// GoogleTest allows no spaces or dashes in them.
INSTANTIATE_TEST_SUITE_P(Cases, ManageParsersRefusal, ::testing::Values(
    RefusalCase{"EmptyTag", 0, CManageParsersOHLCvDlg::CmdAppend, "", "<Code>", "must not be empty"},
    RefusalCase{"EmptyDefinition", 0, CManageParsersOHLCvDlg::CmdInsert, "New", " ", "must not be empty"},
    RefusalCase{"TagOfABuiltInInAnotherCase", 0, CManageParsersOHLCvDlg::CmdAppend, "METASTOCK - TXT", "<Code>", "already exists"},
    RefusalCase{"RenameOntoAnotherStyle", -1, 0, "Metastock - TXT", "<Code>", "already exists"},
    RefusalCase{"ChangedBuiltInUnderItsOwnName", 0, 0, nullptr, "<Code>", "cannot be changed"},
    RefusalCase{"DeleteABuiltIn", 0, CManageParsersOHLCvDlg::CmdDelete, nullptr, nullptr, "cannot be deleted"}),
    [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

TEST_F(ManageParsers, ABuiltInChangedUnderItsOwnNameIsRefusedAndUnderANewNameCopied)
{
    const QString name = m_builtIns[0].section(u'=', 0, 0);
    const QString original = m_builtIns[0].section(u'=', 1);
    QelpeventCapture capture;
    Run([&](CManageParsersOHLCvDlg& d) {
        d.SelectRow(0);
        EXPECT_FALSE(Find<QLabel>(d, 2025)->text().isEmpty());   // says it is read-only
        // Adding "[ ]" is enough to make the definition differ from the built-in one while the tag
        // stays the same.
        Find<QLineEdit>(d, 2098)->setText(original + QStringLiteral("[ ]"));
        Find<QPushButton>(d, 2020)->click();
        Find<QLineEdit>(d, 2019)->setText(QStringLiteral("My copy"));
        // Still in Save mode on the built-in row, but with a new tag: this adds a style instead of
        // renaming the built-in one.
        Find<QPushButton>(d, 2020)->click();
        d.accept();
    });
    // One event for two presses: the first was refused, the second went through.
    EXPECT_EQ(capture.Count(), 1u);
    QString kept, copy;
    ASSERT_TRUE(ParsingStyles_Template(m_formats, kStyleListEoD, name, kept));
    ASSERT_TRUE(ParsingStyles_Template(m_formats, kStyleListEoD, QStringLiteral("My copy"), copy));
    EXPECT_EQ(kept, original);
    EXPECT_EQ(copy, original + QStringLiteral("[ ]"));
    // The next importer opening resets built-ins, and the copy survives it.
    ParsingDefs4EoD(m_formats, 1);
    ASSERT_TRUE(ParsingStyles_Template(m_formats, kStyleListEoD, QStringLiteral("My copy"), copy));
    EXPECT_EQ(copy, original + QStringLiteral("[ ]"));
}

TEST_F(ManageParsers, SaveRenamesAUsersStyleAndEditClearsAMissingDefinition)
{
    const DovraField mine = m_list.r_Desc().PushBack(QStringLiteral("Mine"));
    mine.r_Attr().DeclareItem(kStyleParseAttr, DovraData(QStringLiteral("<Code>,<Close>")));
    QString shownAfterEmptyStyle;
    Run([&](CManageParsersOHLCvDlg& d) {
        // Row 7 is "Mine", right after the seven built-in styles.
        d.SelectRow(7);
        Type(d, QStringLiteral("Mine renamed"), QStringLiteral("<Code>;<Close>"));
        Find<QPushButton>(d, 2020)->click();
        // A style whose template is empty shows an empty definition, not the last one's.
        mine.r_Attr().DeclareItem(kStyleParseAttr, DovraData(QString()), 1);
        // The template was changed in the tree behind the dialog's back, so the rows have to be
        // read again before the style is selected.
        d.PopulateList();
        d.SelectRow(7);
        shownAfterEmptyStyle = Find<QLineEdit>(d, 2098)->text();
        d.accept();
    });
    // The handle taken before the rename shows the new name, so the node was renamed in place and
    // not replaced by another.
    EXPECT_EQ(mine.GetName(), QStringLiteral("Mine renamed"));
    EXPECT_EQ(shownAfterEmptyStyle, QString());
}

TEST_F(ManageParsers, DeleteTakesTwoStepsAndDropsNothingWithoutACurrentRow)
{
    const DovraField mine = m_list.r_Desc().PushBack(QStringLiteral("Mine"));
    mine.r_Attr().DeclareItem(kStyleParseAttr, DovraData(QStringLiteral("<Code>,<Close>")));
    bool enterDeleted = true;
    Run([&](CManageParsersOHLCvDlg& d) {
        d.SelectRow(7);
        // The first step only switches the mode and the button's caption; the style is dropped by
        // pressing the button.
        d.RunCommand(CManageParsersOHLCvDlg::CmdDelete);
        EXPECT_EQ(Find<QPushButton>(d, 2020)->text(), QStringLiteral("Delete"));
        // Enter in Delete mode does nothing.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&d, &enter);
        // Checked between the key and the button press, since afterwards the style is gone in any
        // case.
        enterDeleted = !m_list.Exists(QStringLiteral("Mine"));
        Find<QPushButton>(d, 2020)->click();
        // The last row was deleted: the new last row is current.
        EXPECT_EQ(d.CurrentRow(), 6);
        // Delete mode without a current row drops nothing.
        d.SelectRow(-1);
        // Called directly rather than through RunCommand, to enter Delete mode while no row is
        // current.
        d.OnItemDelete();
        Find<QPushButton>(d, 2020)->click();
        d.accept();
    });
    EXPECT_FALSE(enterDeleted);
    EXPECT_FALSE(m_list.Exists(QStringLiteral("Mine")));
    // All seven built-in styles are left, so the press without a current row took nothing with it.
    EXPECT_EQ(Styles(m_list), m_builtIns);
}

TEST_F(ManageParsers, EscapeDoesNotCloseTheManager)
{
    bool rejected = false;
    const int answer = Run([&](CManageParsersOHLCvDlg& d) {
        // QDialog answers Escape with reject by default, which emits this signal, so the flag
        // would show a close at once.
        QObject::connect(&d, &QDialog::rejected, [&] { rejected = true; });
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&d, &esc);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&d, &enter);
        EXPECT_FALSE(rejected);
        d.accept();
    });
    EXPECT_FALSE(rejected);
    // IDOK comes from the accept above, which shows that neither key had ended the dialog before.
    EXPECT_EQ(answer, IDOK);
}

TEST_F(ManageParsers, SelectCopiesABuiltInIntoTheFieldsForAppending)
{
    Run([&](CManageParsersOHLCvDlg& d) {
        QTreeWidget* sel = Find<QTreeWidget>(d, 2015);
        // The copy list has the built-in styles in the same order as the snapshot, so item 3
        // matches m_builtIns[3].
        sel->setCurrentItem(sel->topLevelItem(3));
        // Copies the definition into the fields and switches to Append, so the next press adds a
        // style and leaves the built-in one alone.
        Find<QPushButton>(d, 2111)->click();
        EXPECT_EQ(Find<QPushButton>(d, 2020)->text(), QStringLiteral("Append"));
        EXPECT_EQ(Find<QLineEdit>(d, 2098)->text(), m_builtIns[3].section(u'=', 1));
        Find<QLineEdit>(d, 2019)->setText(QStringLiteral("Variant"));
        Find<QPushButton>(d, 2020)->click();
        // Button 2112 clears the choice in the copy list, which is why no item is current
        // afterwards.
        Find<QPushButton>(d, 2112)->click();
        EXPECT_EQ(sel->currentItem(), nullptr);
        d.accept();
    });
    QString variant;
    ASSERT_TRUE(ParsingStyles_Template(m_formats, kStyleListEoD, QStringLiteral("Variant"), variant));
    EXPECT_EQ(variant, m_builtIns[3].section(u'=', 1));
}

// The importer's "Manage..." runs the manager on its own list, and a style added
// there is offered at once and kept through the importer's next opening.
TEST_F(ManageParsers, TheImportersManageButtonRunsItAndNewStylesSurvive)
{
    DovraField market(QStringLiteral("XYZ"));
    // Another list's style stays too.
    m_formats.DeclareItem(kStyleListShorts).DeclareItem(QStringLiteral("Other")).r_Attr()
        .DeclareItem(kStyleParseAttr, DovraData(QStringLiteral("x")));
    QStringList offered;
    bool manageEnabled = false;
    // Answers are used in the order the dialogs open: this one by the importer, the next by the
    // manager that the importer starts.
    m_p.prompt.AnswerDialog([&](QDialog& d) {
        manageEnabled = Find<QPushButton>(d, 2011)->isEnabled();
        // Returns only when the manager has closed, so the style box read below must already offer
        // the new style.
        Find<QPushButton>(d, 2011)->click();
        QComboBox* styles = Find<QComboBox>(d, 1016);
        for (int i = 0; i < styles->count(); ++i)
            offered << styles->itemText(i);
        d.accept();
    });
    m_p.prompt.AnswerDialog([&](QDialog& d) {
        auto& m = static_cast<CManageParsersOHLCvDlg&>(d);
        // Shows that the importer passed on its own list and not the shorts list, which is also
        // present.
        EXPECT_EQ(m.ListName(), kStyleListEoD);
        m.RunCommand(CManageParsersOHLCvDlg::CmdAppend);
        Type(m, QStringLiteral("Added"), QStringLiteral("<Code>,<YYYY><MM><DD>,<Open>,<High>,<Low>,<Close>"));
        Find<QPushButton>(d, 2020)->click();
        d.accept();
    });
    {
        // The block destroys the first importer before another one opens on the same formats and
        // market.
        CZAZezozParseBulkOHLCvDlg importer(&m_formats, &market, nullptr);
        importer.DoModal(nullptr);
    }
    EXPECT_TRUE(manageEnabled);
    EXPECT_TRUE(offered.contains(QStringLiteral("Added")));
    // Seven built-in styles and "Added" make 8; "Other" from the shorts list is not among them.
    EXPECT_EQ(offered.size(), 8);
    // The next opening keeps it, and the other list's style.
    m_p.prompt.AnswerDialog([](QDialog& d) { d.reject(); });
    CZAZezozParseBulkOHLCvDlg again(&m_formats, &market, nullptr);
    again.DoModal(nullptr);
    QString added;
    EXPECT_TRUE(ParsingStyles_Template(m_formats, kStyleListEoD, QStringLiteral("Added"), added));
    EXPECT_TRUE(m_formats.SelectObject(QStringLiteral("ShortsY2Date\\Other")));
    EXPECT_TRUE(m_p.prompt.Problems().isEmpty()) << qPrintable(m_p.prompt.Problems().join(u'\n'));
}

} // namespace ManageParsersDlgTest
